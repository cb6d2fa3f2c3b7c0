/*
 * Lets the user choose a report and a layout and carries out the comparison with the stored notes.
 * A click goes through Executa, which guards the screen and catches errors, to one of the three
 * Confronta methods; these pick the variant, the reader and the loader and leave the steps to
 * Confronta. The whole run happens inside the click, with messages processed in between, so the
 * screen can receive events while it works. The disabled state of tbSair doubles as the sign that
 * a run is going on.
 */
#include "FormConfrontoFiscal.h"

#include "BancoConfronto.h"
#include "CriticaConfronto.h"
#include "LeitoresConfronto.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/system/Arquivos.h"
#include "fiscal/ControlesTelaFiscal.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroWindows.h"

#include <QGridLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself once the form is destroyed, so it does not dangle.
QPointer<TFrmConfrontoFiscal> FrmConfrontoFiscal;

namespace {

const QString ChaveArqConfronto = QStringLiteral("ArqConfronto");
const QString ChaveLayConfronto = QStringLiteral("LayConfronto");

} // namespace

TFrmConfrontoFiscal::TFrmConfrontoFiscal(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FrmConfrontoFiscal"));
    SetCaption(QStringLiteral("Confronto Fiscal"));
    resize(420, 210);
    SetKeyPreview(true);
    // The controls must exist before the handlers can run, as FormCreate writes to EditArq and
    // ComboLay.
    MontaTela();
    OnCreate = {this, &TFrmConfrontoFiscal::FormCreate};
    OnDestroy = {this, &TFrmConfrontoFiscal::FormDestroy};
    OnShow = {this, [this](QObject *) { IniciaFormulario(this); }};
    LigaEventosTelaArquivo(this);
    OnClose = {this, &TFrmConfrontoFiscal::FormClose};
}

TFrmConfrontoFiscal::~TFrmConfrontoFiscal() = default;

void TFrmConfrontoFiscal::MontaTela()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = CriaBarraBotoes(this);
    tbEntradas = AdicionaBotao(ToolBar1, QStringLiteral("tbEntradas"), QStringLiteral("Entradas"),
                               QStringLiteral("Entradas"), 7);
    tbSaidas = AdicionaBotao(ToolBar1, QStringLiteral("tbSaidas"), QStringLiteral("Saidas"),
                             QStringLiteral("Saidas"), 7);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbAjuda->SetHint(QStringLiteral("Conteúdo de Ajudas"));
    tbSair = saida.Sair;
    v->addWidget(ToolBar1);
    tbEntradas->OnClick = {this, &TFrmConfrontoFiscal::tbEntradasClick};
    tbSaidas->OnClick = {this, &TFrmConfrontoFiscal::tbSaidasClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("CONFRONTO FISCAL"));
    v->addWidget(PanelTitulo);

    auto *corpo = new QWidget(this);
    auto *g = new QGridLayout(corpo);
    ComboLay = ControleRotulado<TComboBox>(corpo, g, 0, "ComboLay", "Layout");
    ComboLay->SetStyle(csDropDownList);
    // The position of an item is its meaning: 0 selects PRN and 2 selects RTF by items in the code
    // below, and the index is also what the registry keeps. Reordering the items would change the
    // sense of settings already stored.
    ComboLay->addItems({QStringLiteral("Escritório ZORVI PRN"),
                        QStringLiteral("Escritório ZORVI RTF por cabeçalho"),
                        QStringLiteral("Escritório ZORVI RTF por itens")});
    ComboLay->SetItemIndex(2);
    EditArq = ControleRotulado<TEdit>(corpo, g, 1, "EditArq", "Arquivo");
    // The path is not typed: it comes from the file dialog or from the stored setting.
    EditArq->SetReadOnly(true);
    EditArq->SetColor(clInfoBk);
    SbArq = new TBitBtn(corpo);
    SbArq->SetName(QStringLiteral("SbArq"));
    SbArq->SetCaption(QStringLiteral("..."));
    SbArq->setFixedWidth(25);
    SbArq->OnClick = {this, &TFrmConfrontoFiscal::SbArqClick};
    g->addWidget(SbArq, 1, 2);
    g->setColumnStretch(1, 1);
    g->setRowStretch(2, 1);
    v->addWidget(corpo, 1);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    // The run's progress and FinalizaProcessamento address these panels by index, 0 to 2.
    for (int largura : {140, 190, 50})
        StatusBar1->Panels().Add().SetWidth(largura);
    v->addWidget(StatusBar1);
}

void TFrmConfrontoFiscal::FormCreate(QObject *)
{
    TRegistroWindows registro;
    if (registro.Existe(ChaveArqConfronto))
        EditArq->SetText(registro.LerString(ChaveArqConfronto));
    // A missing value leaves the default set in MontaTela. A stored index outside the list is
    // brought to its nearest end: 7 becomes 2 and -1 becomes 0.
    if (registro.Existe(ChaveLayConfronto))
        ComboLay->SetItemIndex(qBound(0, registro.LerInteiro(ChaveLayConfronto), 2));
}

// Closing can be requested in the middle of a run, because the run processes messages. Freeing the
// form then would destroy the object whose methods are still executing.
void TFrmConfrontoFiscal::FormClose(QObject *, TCloseAction &acao)
{
    // A run is going on.
    if (!tbSair->Enabled()) {
        acao = caNone;
        return;
    }
    RegistraFormFechado(ListaFormsAbertos, this);
    acao = caFree;
}

void TFrmConfrontoFiscal::FormDestroy(QObject *)
{
    // The test keeps the destruction of another instance from clearing the pointer to the current
    // one.
    if (FrmConfrontoFiscal == this)
        FrmConfrontoFiscal = nullptr;
}

void TFrmConfrontoFiscal::SbArqClick(QObject *)
{
    // Both RTF layouts look for *.TXT files. The filter follows the layout alone, since the
    // direction is chosen only later by the button.
    SelecionaArquivo(EditArq,
                     QStringLiteral("Arquivos de movimento|") + (ComboLay->ItemIndex() == 0
                                                                     ? QStringLiteral("*.PRN")
                                                                     : QStringLiteral("*.TXT")),
                     QStringLiteral("Escolha o Arquivo"));
}

void TFrmConfrontoFiscal::tbEntradasClick(QObject *)
{
    Executa([this](const QString &arquivo) { ConfrontaEntradas(arquivo); });
}

void TFrmConfrontoFiscal::tbSaidasClick(QObject *)
{
    // Read before Executa processes messages, so a change in the list after the click does not
    // alter this run.
    const int layout = ComboLay->ItemIndex();
    Executa([this, layout](const QString &arquivo) {
        if (layout == 0)
            ConfrontaSaidasPRN(arquivo);
        else
            ConfrontaSaidasRTF(arquivo, layout == 2);
    });
}

void TFrmConfrontoFiscal::IniciaProcessamento()
{
    for (TToolButton *b : {tbEntradas, tbSaidas, tbSair})
        b->SetEnabled(false);
    StatusBar1->Panels()[0].SetText(QStringLiteral("Aguarde..."));
    // Paints the waiting text before the run occupies the thread. The buttons are disabled first,
    // otherwise a click already queued could start a second run inside this one.
    Application().ProcessMessages();
}

void TFrmConfrontoFiscal::FinalizaProcessamento()
{
    for (TToolButton *b : {tbEntradas, tbSaidas, tbSair})
        b->SetEnabled(true);
    for (int painel = 0; painel < 3; ++painel)
        StatusBar1->Panels()[painel].SetText(QString());
    Application().ProcessMessages();
}

void TFrmConfrontoFiscal::GravaPreferencias()
{
    TRegistroWindows registro;
    registro.GravarString(ChaveArqConfronto, EditArq->Text());
    registro.GravarInteiro(ChaveLayConfronto, ComboLay->ItemIndex());
}

void TFrmConfrontoFiscal::Executa(const std::function<void(const QString &arquivo)> &run)
{
    // Copied before any messages are processed, so the run keeps the file that was shown at the
    // click.
    const QString arquivo = EditArq->Text();
    if (arquivo.trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o arquivo a ser confrontado."), MENS_ADVERTENCIA);
        return;
    }
    IniciaProcessamento();
    QString erro;
    // An EAbort leaves `erro` empty and so ends the run without a message, while any other
    // standard exception only has its text kept for later.
    try {
        run(arquivo);
        // Reached only when the run returned normally, so a failed or aborted one leaves the
        // earlier settings. A registry error at this point is shown like an error of the run,
        // although the critique is already written.
        GravaPreferencias();
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        erro = MensagemExcecao(e);
    }
    // Comes before the message, so that the toolbar is enabled and the panels are empty while the
    // error is displayed.
    FinalizaProcessamento();
    if (!erro.isEmpty())
        MostraMensagem(erro, MENS_ADVERTENCIA);
}

QString TFrmConfrontoFiscal::Confronta(TConfrontoFiscal &c,
                                       const std::function<void(TConfrontoFiscal &)> &leArquivo,
                                       const std::function<void(TConfrontoFiscal &)> &leBanco)
{
    // The callback keeps `this`, which holds because FormClose refuses to close during a run and
    // `c` lives only as long as the method that started it.
    c.Progresso.Mostra = [this](int painel, const QString &texto) {
        StatusBar1->Panels()[painel].SetText(texto);
    };
    c.Progresso.ProcessaMensagens = [] { Application().ProcessMessages(); };
    // The destructor releases the notes on every way out, including an exception from a reader or
    // the loader. On a normal return it runs after the critique has been written, which still
    // needs `c`.
    struct TLibera
    {
        TConfrontoFiscal &c;
        ~TLibera() { LiberaNotas(c); }
    } libera{c};
    // The file must be read first: its header sets the period that the database statements are
    // bound to. Swapping the two calls would load notes for a period not yet taken from the
    // report.
    leArquivo(c);
    leBanco(c);
    if (VarianteRTF(c.Variante)) {
        ComparaNotasRTF(c);
        return GravaCriticaRTF(c);
    }
    ComparaNotas(c);
    return GravaCritica(c);
}

QString TFrmConfrontoFiscal::ConfrontaEntradas(const QString &arquivo)
{
    // Every layout's entries are the printed report; the label follows the layout chosen.
    TConfrontoFiscal c(TVarianteConfronto::Entradas, ComboLay->ItemIndex() == 0);
    // The lambda supplies the path, so that the reader fits the one-argument form Confronta
    // expects.
    return Confronta(
        c, [&](TConfrontoFiscal &r) { LeArquivoEntradas(r, arquivo); }, LeBancoEntradas);
}

QString TFrmConfrontoFiscal::ConfrontaSaidasPRN(const QString &arquivo)
{
    TConfrontoFiscal c(TVarianteConfronto::SaidasPRN);
    return Confronta(
        c, [&](TConfrontoFiscal &r) { LeArquivoSaidasPRN(r, arquivo); }, LeBancoSaidasPRN);
}

QString TFrmConfrontoFiscal::ConfrontaSaidasRTF(const QString &arquivo, bool porItens)
{
    // Both RTF layouts use the same reader and loader. Only the variant stored in `c` differs, and
    // the steps after loading receive it from there.
    TConfrontoFiscal c(porItens ? TVarianteConfronto::SaidasRTFItens
                                : TVarianteConfronto::SaidasRTFCabecalho);
    return Confronta(
        c, [&](TConfrontoFiscal &r) { LeArquivoSaidasRTF(r, arquivo); }, LeBancoSaidasRTF);
}
