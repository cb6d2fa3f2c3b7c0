/*
 * Builds the fiscal printer's utility screen in code, keeps its port, model and speed from one use
 * to the next, and turns its buttons into printer commands. The stored settings are loaded in
 * FormCreate and written back in FormDestroy; in between, the controls themselves hold them.
 * Commands take two routes: readings and registrations go through FisECF1 after AtivaImpressora
 * has handed it the settings, while the partial totals and the tape download call the printer
 * library directly through ChamadaBiblioteca, which opens the port if needed. The lists of rates
 * and payment methods are read again from the printer when their tab opens and after a
 * registration attempt.
 */
#include "pos/FormECFUtil.h"
#include "pos/FormECFUtilControles.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/system/UtilSistema.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/devices/FisECF.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/Paths.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "sales/FormCat52.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <functional>

// A QPointer turns null by itself when the form is destroyed, so a test on it is valid even after
// the window is gone.
QPointer<TFormECFUtil> FormECFUtil;

namespace ecfutil {

// A width of zero or less sets no maximum and leaves the size to the layout. The edit belongs to
// its parent widget, which deletes it.
TEdit *Edit(QWidget *pai, const char *nome, int largura)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    if (largura > 0)
        e->setMaximumWidth(largura);
    return e;
}

TEdit *CaixaLeitura(QWidget *pai, const char *nome)
{
    TEdit *e = Edit(pai, nome);
    e->SetReadOnly(true);
    return e;
}

TLabel *Rotulo(QWidget *pai, const QString &texto)
{
    auto *l = new TLabel(pai);
    l->SetCaption(texto);
    return l;
}

TComboBox *Combo(QWidget *pai, const char *nome, const QStringList &itens)
{
    auto *c = new TComboBox(pai);
    c->SetName(QString::fromLatin1(nome));
    // The list style accepts only the given items, so callers can rely on the index as the value.
    c->SetStyle(csDropDownList);
    for (const QString &item : itens)
        c->Items().Add(item);
    // Selected after the items are in, since the first one must exist to be chosen.
    c->SetItemIndex(0);
    return c;
}

// The months stay in calendar order because the index is used as the month number less one: March
// is index 2. The names go through UTF-8 for the sake of the accent in "Março".
TComboBox *ComboMeses(QWidget *pai, const char *nome)
{
    static const char *const meses[] = {"Janeiro",  "Fevereiro", "Março",    "Abril",
                                        "Maio",     "Junho",     "Julho",    "Agosto",
                                        "Setembro", "Outubro",   "Novembro", "Dezembro"};
    QStringList itens;
    for (const char *mes : meses)
        itens << QString::fromUtf8(mes);
    return Combo(pai, nome, itens);
}

TMemo *Memo(QWidget *pai, const char *nome)
{
    auto *m = new TMemo(pai);
    m->SetName(QString::fromLatin1(nome));
    m->SetReadOnly(true);
    return m;
}

TDateTimePicker *Data(QWidget *pai, const char *nome)
{
    auto *d = new TDateTimePicker(pai);
    d->SetName(QString::fromLatin1(nome));
    return d;
}

} // namespace ecfutil

using namespace ecfutil;

// The order of construction matters: the bars first, then the pages, then the controls placed on
// those pages. The settings are outside the page control, so they stay in view on every tab.
TFormECFUtil::TFormECFUtil(QWidget *parent) : TFormBase(parent), FisECF1(new TFisECF)
{
    setObjectName(QStringLiteral("FormECFUtil"));
    SetCaption(QStringLiteral("Utilitário ECF"));
    SetBorderStyle(bsToolWindow);
    SetPosition(poScreenCenter);
    // With key preview the form receives keys ahead of the focused control, which is why
    // FormKeyDown has to let the arrows through.
    SetKeyPreview(true);

    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("UTILITÁRIO ECF [17.01.05.01]"));
    AdicionaBarraTopo(PanelTitulo);
    ToolBar1 = CriaBarraBotoes(this);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    saida.Ajuda->setVisible(false); // the screen has no help page of its own (F1: the general one)
    tbSair = saida.Sair;
    tbSair->OnClick = {this, &TFormECFUtil::tbSairClick};
    AdicionaBarraTopo(ToolBar1);

    auto *coluna = new QVBoxLayout(Cliente());
    GroupConfiguracoes = new TGroupBox(Cliente());
    GroupConfiguracoes->SetName(QStringLiteral("GroupConfiguracoes"));
    GroupConfiguracoes->SetCaption(QStringLiteral("Configurações da Impressora"));
    auto *config = new QHBoxLayout(GroupConfiguracoes);
    EditPorta = Edit(GroupConfiguracoes, "EditPorta", 90);
    // This port and the speed below are only starting texts; FormCreate replaces them with the
    // stored values.
    EditPorta->SetText(QStringLiteral("COM3"));
    // The order of the two models is fixed: their index is what gets stored and what
    // AtivaImpressora compares, so swapping them would change the meaning of settings already
    // saved.
    cbTipo =
        Combo(GroupConfiguracoes, "cbTipo", {QStringLiteral("Daruma"), QStringLiteral("Bematech")});
    EditBaud = Edit(GroupConfiguracoes, "EditBaud", 90);
    EditBaud->SetText(QStringLiteral("9600"));
    config->addWidget(Rotulo(GroupConfiguracoes, QStringLiteral("Porta")));
    config->addWidget(EditPorta);
    config->addWidget(Rotulo(GroupConfiguracoes, QStringLiteral("Tipo")));
    config->addWidget(cbTipo);
    config->addWidget(Rotulo(GroupConfiguracoes, QStringLiteral("Velocidade")));
    config->addWidget(EditBaud);
    config->addStretch(1);
    coluna->addWidget(GroupConfiguracoes);

    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    TabCupom = PageControl1->AddPage(QStringLiteral("Impressão de Cupom"));
    TabCancelamento = PageControl1->AddPage(QStringLiteral("Cancelamento de Cupom"));
    TabRelatorios = PageControl1->AddPage(QStringLiteral("Relatórios Fiscais"));
    TabSPED = PageControl1->AddPage(QStringLiteral("SPED"));
    TabSintegra = PageControl1->AddPage(QStringLiteral("Sintegra"));
    TabMFD = PageControl1->AddPage(QStringLiteral("Download MFD"));
    TabAliquotas = PageControl1->AddPage(QStringLiteral("Alíquotas"));
    TabCobrancas = PageControl1->AddPage(QStringLiteral("Cobranças"));
    // Linked only after the pages are added, so building them cannot start a conversation with the
    // printer.
    PageControl1->OnChange = {this, &TFormECFUtil::PageControl1Change};
    coluna->addWidget(PageControl1, 1);

    // These need the tabs created above, which are the parents of their controls.
    CriaAbaCupom();
    CriaAbaCancelamento();
    CriaAbasImpressora();
    CriaAbasArquivos();
    // Lines added to the printer's paper roll arrive through this callback and are handed to the
    // form, so the commands themselves do not have to collect them.
    FisECF1->OnBobinaAdicionaLinhas = [this](const QStringList &linhas) {
        FisECF1BobinaAdicionaLinhas(linhas);
    };

    StatusBar1->Panels()[0].SetWidth(420);
    StatusBar1->Panels()[1].SetWidth(10);
    StatusBar1->Panels()[2].SetWidth(360);
    resize(900, 640);
}

TFormECFUtil::~TFormECFUtil() = default;

// Fills the four tabs that talk to the device: reports, memory tape, rates and payment methods.
// The controls have their tab as parent, which frees them with it.
void TFormECFUtil::CriaAbasImpressora()
{
    // Fiscal reports.
    auto *relatorios = new QGridLayout(TabRelatorios);
    Button1 = new TButton(QStringLiteral("Totalizadores Parciais"), TabRelatorios);
    Button1->SetName(QStringLiteral("Button1"));
    bbLeituraX = new TBitBtn(QStringLiteral("Leitura X"), TabRelatorios);
    bbLeituraX->SetName(QStringLiteral("bbLeituraX"));
    bbReducaoZ = new TBitBtn(QStringLiteral("Redução Z"), TabRelatorios);
    bbReducaoZ->SetName(QStringLiteral("bbReducaoZ"));
    bbCat52 = new TBitBtn(QStringLiteral("CAT52"), TabRelatorios);
    bbCat52->SetName(QStringLiteral("bbCat52"));
    // Shared output: besides the partial totals it receives the messages of the tape download,
    // whose button is on another tab.
    Memo1 = Memo(TabRelatorios, "Memo1");
    relatorios->addWidget(Button1, 0, 0);
    relatorios->addWidget(bbLeituraX, 0, 1);
    relatorios->addWidget(bbReducaoZ, 0, 2);
    relatorios->addWidget(bbCat52, 0, 3);
    // The memo spans five columns, one more than there are buttons. The empty fifth takes the
    // spare width, so the buttons stay together on the left.
    relatorios->addWidget(Memo1, 1, 0, 1, 5);
    relatorios->setColumnStretch(4, 1);
    Button1->OnClick = {this, &TFormECFUtil::Button1Click};
    bbLeituraX->OnClick = {this, &TFormECFUtil::bbLeituraXClick};
    bbReducaoZ->OnClick = {this, &TFormECFUtil::bbReducaoZClick};
    bbCat52->OnClick = {this, &TFormECFUtil::bbCat52Click};

    // Memory tape.
    auto *mfd = new QHBoxLayout(TabMFD);
    dtiMFD = Data(TabMFD, "dtiMFD");
    dtfMFD = Data(TabMFD, "dtfMFD");
    Button4 = new TButton(QStringLiteral("Download MFD"), TabMFD);
    Button4->SetName(QStringLiteral("Button4"));
    mfd->addWidget(Rotulo(TabMFD, QStringLiteral("Inicio")));
    mfd->addWidget(dtiMFD);
    mfd->addWidget(Rotulo(TabMFD, QStringLiteral("Fim")));
    mfd->addWidget(dtfMFD);
    mfd->addWidget(Button4);
    mfd->addStretch(1);
    Button4->OnClick = {this, &TFormECFUtil::Button4Click};

    // Rates.
    auto *aliquotas = new QGridLayout(TabAliquotas);
    MemoAliq = Memo(TabAliquotas, "MemoAliq");
    EditAliq = Edit(TabAliquotas, "EditAliq", 90);
    EditAliqTipo = Edit(TabAliquotas, "EditAliqTipo", 40);
    // The same type that Button3Click assumes when this field is blank.
    EditAliqTipo->SetText(QStringLiteral("T"));
    Button3 = new TButton(QStringLiteral("Cadastrar Aliq"), TabAliquotas);
    Button3->SetName(QStringLiteral("Button3"));
    aliquotas->addWidget(MemoAliq, 0, 0, 1, 6);
    aliquotas->addWidget(Rotulo(TabAliquotas, QStringLiteral("Alíquota")), 1, 0);
    aliquotas->addWidget(EditAliq, 1, 1);
    aliquotas->addWidget(Rotulo(TabAliquotas, QStringLiteral("Tipo")), 1, 2);
    aliquotas->addWidget(EditAliqTipo, 1, 3);
    aliquotas->addWidget(Button3, 1, 4);
    aliquotas->setColumnStretch(5, 1);
    Button3->OnClick = {this, &TFormECFUtil::Button3Click};

    // Payment methods.
    auto *cobrancas = new QGridLayout(TabCobrancas);
    MemoCob = Memo(TabCobrancas, "MemoCob");
    EditCob = Edit(TabCobrancas, "EditCob", 200);
    Button5 = new TButton(QStringLiteral("Cadastrar Cobrança"), TabCobrancas);
    Button5->SetName(QStringLiteral("Button5"));
    cobrancas->addWidget(MemoCob, 0, 0, 1, 4);
    cobrancas->addWidget(Rotulo(TabCobrancas, QStringLiteral("Cobrança")), 1, 0);
    cobrancas->addWidget(EditCob, 1, 1);
    cobrancas->addWidget(Button5, 1, 2);
    cobrancas->setColumnStretch(3, 1);
    Button5->OnClick = {this, &TFormECFUtil::Button5Click};
}

// The base class runs first, then the controls get their starting values.
void TFormECFUtil::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    // The dates come from the server, so the proposed period does not depend on the workstation's
    // clock.
    const QDateTime agora = DataHoraServidor();
    // Qt counts months from 1 and the combo from 0: May, month 5, is index 4.
    ComboMesSPED->SetItemIndex(agora.date().month() - 1);
    EditAnoSPED->SetText(QString::number(agora.date().year()));
    ComboMesSintegra->SetItemIndex(agora.date().month() - 1);
    EditAnoSintegra->SetText(QString::number(agora.date().year()));
    // The first page has no branch in PageControl1Change, so opening the screen does not reach the
    // printer.
    PageControl1->SetActivePageIndex(0);
    PageControl2->SetActivePageIndex(0);
    EditPorta->SetText(LeRegistro(QStringLiteral("ecf_porta")));
    int tipo = 0;
    // A stored type that is missing, not a number or outside 0 and 1 falls back to the first
    // model; "2" and a blank both become 0.
    if (!TryStrToInt(LeRegistro(QStringLiteral("ecf_tipo")), tipo) || tipo < 0 || tipo > 1)
        tipo = 0;
    cbTipo->SetItemIndex(tipo);
    EditBaud->SetText(LeRegistro(QStringLiteral("ecf_velocidade")));
    for (TDateTimePicker *data : {Dti, Dtf, dtiMFD, dtfMFD})
        data->SetDateTime(agora);
}

void TFormECFUtil::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
}

// The settings are stored whenever the form is destroyed, with no save button and no check of the
// texts. They are read before the base class does its own part, while the controls are certainly
// still there.
void TFormECFUtil::FormDestroy(QObject *sender)
{
    GravaRegistro(QStringLiteral("ecf_porta"), EditPorta->Text());
    GravaRegistro(QStringLiteral("ecf_tipo"), QString::number(cbTipo->ItemIndex()));
    GravaRegistro(QStringLiteral("ecf_velocidade"), EditBaud->Text());
    TFormBase::FormDestroy(sender);
    FormECFUtil = nullptr;
}

void TFormECFUtil::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_UP || key == VK_DOWN)
        return; // the focused control's own
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormECFUtil::tbSairClick(QObject *)
{
    Close();
}

// Can be called before any command: the settings are copied each time, so a change on screen
// reaches FisECF1, but the activation and the first load happen only while the printer is
// inactive.
void TFormECFUtil::AtivaImpressora()
{
    if (cbTipo->ItemIndex() == 0)
        FisECF1->SetModelo(TFisECF::ecfDaruma);
    else if (cbTipo->ItemIndex() == 1)
        FisECF1->SetModelo(TFisECF::ecfBematech);
    FisECF1->SetPorta(EditPorta->Text());
    int velocidade = 0;
    // Surrounding spaces are accepted, so " 9600 " reads as 9600; a text that is not a whole
    // number becomes 0.
    if (!TryStrToInt(EditBaud->Text().trimmed(), velocidade))
        velocidade = 0;
    FisECF1->SetVelocidade(velocidade);
    FisECF1->SetIntervaloAposComando(10);
    // Whoever reads the roll must know which device printed it.
    StatusBar1->Panels()[0].SetText(QStringLiteral("Impressora fiscal: ") + FisECF1->Dispositivo());
    if (!FisECF1->Ativo()) {
        FisECF1->Ativar();
        // Both tables are loaded right after the activation; ListaAliquotas and ListaCobrancas
        // refresh them later.
        FisECF1->CarregaAliquotas();
        FisECF1->CarregaFormasPagamento();
    }
}

// Asks the printer again instead of showing what was loaded at activation, so a rate just
// registered can appear. The printer must already be active, which both callers see to.
void TFormECFUtil::ListaAliquotas()
{
    MemoAliq->Clear();
    FisECF1->CarregaAliquotas();
    QStringList linhas;
    for (const AliquotaECF &a : FisECF1->Aliquotas())
        linhas << QStringLiteral("Indice: ") + a.Indice + QStringLiteral(" - ") +
                      QStringLiteral("Tipo  : ") + QString(a.Tipo) + QStringLiteral(" - ") +
                      QStringLiteral("Aliq  : ") + FormatFloat(QStringLiteral("#,##0.00"), a.Valor);
    // The lines are gathered first and enter the memo in a single call.
    MemoAliq->Lines().AddStrings(linhas);
}

// The counterpart of ListaAliquotas for payment methods, with the same need for an active printer;
// the description is shown under the "Tipo" label.
void TFormECFUtil::ListaCobrancas()
{
    MemoCob->Clear();
    FisECF1->CarregaFormasPagamento();
    QStringList linhas;
    for (const FormaPagamentoECF &f : FisECF1->FormasPagamento())
        linhas << QStringLiteral("Indice: ") + f.Indice + QStringLiteral(" - ") +
                      QStringLiteral("Tipo  : ") + f.Descricao;
    MemoCob->Lines().AddStrings(linhas);
}

// Opening the rates or payment methods tab activates the printer and reads from it, in that order.
// The cancellation tab loads the last coupon, and the remaining tabs need nothing here.
void TFormECFUtil::PageControl1Change(QObject *)
{
    if (PageControl1->ActivePage() == TabCancelamento) {
        CarregaUltimoCupom();
    } else if (PageControl1->ActivePage() == TabAliquotas) {
        AtivaImpressora();
        ListaAliquotas();
    } else if (PageControl1->ActivePage() == TabCobrancas) {
        AtivaImpressora();
        ListaCobrancas();
    }
}

// An open port is used as it is. If it has to be opened and that fails, the call is not made and
// the opening's code is returned in its place, so callers handle both failures with a single test.
// The port is not closed afterwards.
int ecfutil::ChamadaBiblioteca(FiscalPrinter &ecf, const std::function<int()> &chamada)
{
    const int porta = ecf.PortaAberta() ? RetornoECF::Ok : ecf.AbrePorta();
    return porta == RetornoECF::Ok ? chamada() : porta;
}

void TFormECFUtil::Button1Click(QObject *)
{
    Memo1->Clear();
    // The string is given its full length before the call because the library receives it by
    // reference and the totals come back in it.
    QString totais = QString(445, QLatin1Char(' '));
    FiscalPrinter &ecf = FisECF1->Impressora();
    // The string is shown only after a return the handler accepts; otherwise the fixed message
    // replaces it, and the blanks it started with are not mistaken for totals.
    if (TrataRetornoBematech(
            ChamadaBiblioteca(ecf, [&] { return ecf.VerificaTotalizadoresParciais(totais); })))
        Memo1->SetText(totais);
    else
        Memo1->SetText(QStringLiteral("Erro ao obter Totalizadores"));
}

void TFormECFUtil::bbLeituraXClick(QObject *)
{
    AtivaImpressora();
    FisECF1->LeituraX();
}

void TFormECFUtil::bbReducaoZClick(QObject *)
{
    // The question comes before the activation, so any answer but yes leaves the printer
    // untouched. A Z reduction closes the fiscal day and cannot be undone.
    if (MostraMensagem(QStringLiteral("A Redução Z impossibilitará novas impressões\r\nde Cupons "
                                      "Fiscais nas próximas 12Horas!\r\n\r\nContinuar ?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    AtivaImpressora();
    FisECF1->ReducaoZ();
}

void TFormECFUtil::bbCat52Click(QObject *)
{
    // The smart pointer deletes the dialog as soon as it closes, instead of leaving it to pile up
    // under the form until that is destroyed.
    auto dialogo = std::make_unique<TFormCat52>(this);
    dialogo->ShowModal();
}

// The name is kept in one place because the download writes this file and the formatting step then
// reads it.
QString TFormECFUtil::ArquivoDownloadMFD()
{
    return ProgramFile(QStringLiteral("DOWNLOAD.MFD"));
}

QString TFormECFUtil::ArquivoSaidaMFD()
{
    return ProgramFile(QStringLiteral("SAIDA.TXT"));
}

// Works in two stages, each with its own message: the tape is downloaded to one file, then
// converted into another. The second depends on the first one's file, so a failed download ends
// the method.
void TFormECFUtil::Button4Click(QObject *)
{
    Memo1->Clear();
    FiscalPrinter &ecf = FisECF1->Impressora();
    const int download = ChamadaBiblioteca(
        ecf, [&] { return ecf.DownloadMFD(ArquivoDownloadMFD(), TipoDownloadMFD::Total); });
    // Both tests are required: the handler must accept the code and the code must be exactly Ok.
    // The number is shown with the message to help the diagnosis.
    if (!TrataRetornoBematech(download) || download != RetornoECF::Ok) {
        Memo1->SetText(QString::number(download) + QStringLiteral(" Erro ao gerar MFD."));
        return;
    }
    // Added as a line, not set as the whole text, so the result of the formatting appears below
    // it.
    Memo1->Lines().Add(QString::number(download) + QStringLiteral(" MFD gerado com sucesso"));
    const int formato = ecf.FormatoDadosMFD(ArquivoDownloadMFD(), ArquivoSaidaMFD());
    if (TrataRetornoBematech(formato) && formato == RetornoECF::Ok)
        Memo1->Lines().Add(QString::number(formato) + QStringLiteral(" MFD Formatado com sucesso"));
    else
        Memo1->Lines().Add(QString::number(formato) + QStringLiteral(" Erro ao formataar MFD"));
}

void TFormECFUtil::Button3Click(QObject *)
{
    const double aliquota = StrToFloat(EditAliq->Text().trimmed());
    const QString tipoTexto = EditAliqTipo->Text().trimmed();
    // Only the first letter counts, in upper case: "servico" gives S, and a blank gives T.
    const QChar tipo = tipoTexto.isEmpty() ? QLatin1Char('T') : tipoTexto.at(0).toUpper();
    AtivaImpressora();
    // The rate is looked up first so that one already in the printer is not registered again. An
    // entry found without an index counts as absent.
    const auto achada = FisECF1->AchaICMSAliquota(aliquota, QLatin1Char(' '));
    if (!achada || achada->Indice.isEmpty()) {
        FisECF1->ProgramaAliquota(aliquota, tipo);
        // The fields are emptied only after a registration; a rate that already existed stays
        // typed.
        EditAliq->SetText(QString());
        EditAliqTipo->SetText(QString());
    }
    // Listed in both cases, so the user sees the rate whether it was just registered or already
    // there.
    ListaAliquotas();
}

// Follows the steps of Button3Click with the description as the key. It is used exactly as typed,
// spaces included, both in the search and in the registration.
void TFormECFUtil::Button5Click(QObject *)
{
    const QString descricao = EditCob->Text();
    AtivaImpressora();
    const auto achada = FisECF1->AchaFPGDescricao(descricao);
    if (!achada || achada->Indice.isEmpty()) {
        FisECF1->ProgramaFormaPagamento(descricao, true);
        EditCob->SetText(QString());
    }
    ListaCobrancas();
}
