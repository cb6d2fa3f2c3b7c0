/*
 * Lets the user print sales invoices for the first time or print them again, chosen by load, order
 * or invoice number formulas. ModoImpressao decides which: 'I' is a first print, other values a
 * reprint that demands a reason. ValidaFiltrosReimpressao checks the fields and turns the formulas
 * into lists, MontaFiltrosReimpressao turns the lists into SQL conditions, and
 * ReImprimeNotasFiscais finds the layout, settles the destination and starts the printing.
 * ModoImpressao must be set before the form is shown, because FormShow adapts the screen to it.
 */
#include "printing/invoice_layouts/FormImprNF.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/Teclado.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/FormImpressoras.h"
#include "core/system/Ajuda.h"
#include "core/text/ValoresSQL.h"
#include "core/validation/Documentos.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "printing/invoice_layouts/ImprimeNotasFiscais.h"

#include <QGridLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

QPointer<TFormImprNF> FormImprNF;

namespace {

const QString Todas = QStringLiteral("Todas");

} // namespace

// Builds the screen in its reprint wording; FormShow rewrites it for a first print.
TFormImprNF::TFormImprNF(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormImprNF"));
    SetCaption(QStringLiteral("ReImprimir Notas Fiscais de Venda"));
    SetKeyPreview(true);
    resize(560, 420);

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = CriaBarraBotoes(Cliente());
    tbImprimir =
        AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&ReImprimir"),
                      QStringLiteral("Reimprime Notas Fiscais"), 5);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    v->addWidget(ToolBar1);
    Panel5 = CriaPainelTitulo(Cliente(), QStringLiteral("REIMPRESSÃO DE NOTAS FISCAIS"),
                              QStringLiteral("Panel5"));
    v->addWidget(Panel5);

    Panel1 = new TPanel(Cliente());
    Panel1->SetName(QStringLiteral("Panel1"));
    v->addWidget(Panel1);
    auto *g = new QGridLayout(Panel1);
    CheckTodas = new TCheckBox(Todas, Panel1);
    CheckTodas->SetName(QStringLiteral("CheckTodas"));
    // Hidden until FormShow finds a first print. Validation and filters also ask for its
    // visibility, so a reprint cannot select everything with it.
    CheckTodas->SetVisible(false);
    g->addWidget(CheckTodas, 0, 0, 1, 3);
    // Hidden field that receives the code chosen in a lookup before ListagemClick appends it to
    // the visible formula.
    EditAux = new TEdit(Panel1);
    EditAux->SetName(QStringLiteral("EditAux"));
    EditAux->SetVisible(false);
    // Adds one row of label, edit and optional lookup button. The button's name swaps the four
    // letters of "Edit" for "bbL": EditCar gives bbLCar.
    const auto linha = [&](int l, const QString &rotulo, const QString &nome, TEdit *&edit,
                           TSpeedButton **botao) {
        g->addWidget(new TLabel(rotulo, Panel1), l, 0);
        edit = new TEdit(Panel1);
        edit->SetName(nome);
        g->addWidget(edit, l, 1);
        if (botao) {
            *botao = new TSpeedButton(Panel1);
            (*botao)->SetName(QStringLiteral("bbL") + nome.mid(4));
            (*botao)->SetCaption(QStringLiteral("..."));
            g->addWidget(*botao, l, 2);
        }
    };
    linha(1, QStringLiteral("Carregamento"), QStringLiteral("EditCar"), EditCar, &bbLCar);
    linha(2, QStringLiteral("Pedido"), QStringLiteral("EditPed"), EditPed, &bbLPed);
    linha(3, QStringLiteral("Nota Fiscal"), QStringLiteral("EditNum"), EditNum, &bbLNum);
    linha(4, QStringLiteral("Série"), QStringLiteral("EditSerie"), EditSerie, nullptr);
    // Same limit as the pattern that validation applies to the series.
    EditSerie->SetMaxLength(4);
    Label1 = new TLabel(QStringLiteral("Separe com ponto-e-vírgula os números e/ou intervalos a "
                                       "serem impressos. Ex.: ?-4; 6; 12-20; 25-?"),
                        Panel1);
    Label2 = new TLabel(QStringLiteral("Assim o sistema selecionará os menores que 4, igual a 6, "
                                       "entre 12 e 20 e os maiores que 25."),
                        Panel1);
    g->addWidget(Label1, 5, 0, 1, 3);
    g->addWidget(Label2, 6, 0, 1, 3);

    GroupMemo = new TGroupBox(QStringLiteral("Motivo da Reimpressão"), Cliente());
    GroupMemo->SetName(QStringLiteral("GroupMemo"));
    auto *m = new QVBoxLayout(GroupMemo);
    Memo1 = new TMemo(GroupMemo);
    Memo1->SetName(QStringLiteral("Memo1"));
    m->addWidget(Memo1);
    v->addWidget(GroupMemo, 1);
    // The reason is kept in the invoice's history row, 254 characters: no more is taken.
    Memo1->OnChange = {this, [this](QObject *) {
                           constexpr int tamanho = 254;
                           QString texto = Memo1->Text();
                           // Texts within the limit return here, which also stops a second pass
                           // should SetText raise OnChange again.
                           if (texto.size() <= tamanho)
                               return;
                           texto.truncate(tamanho);
                           // A cut between carriage return and line feed would leave a lone return
                           // at the end, so it is dropped and 253 characters remain.
                           if (texto.endsWith(QLatin1Char('\r')))
                               texto.chop(1);
                           Memo1->SetText(texto);
                           Memo1->SetSelStart(texto.size());
                       }};

    // EditSerie is left out because a series may hold letters, which this key filter rejects.
    for (TEdit *e : {EditCar, EditPed, EditNum})
        e->OnKeyPress = {this, &TFormImprNF::EditCarKeyPress};
    for (TControl *c :
         std::initializer_list<TControl *>{EditCar, EditPed, EditNum, EditSerie, Memo1}) {
        c->OnEnter = [](QObject *s) { DestacaControle(s); };
        c->OnExit = [](QObject *s) { RestauraCorControle(s); };
    }
    for (TSpeedButton *b : {bbLCar, bbLPed, bbLNum})
        b->OnClick = {this, &TFormImprNF::ListagemClick};
    CheckTodas->OnClick = {this, &TFormImprNF::CheckTodasClick};
    tbImprimir->OnClick = {this, &TFormImprNF::tbImprimirClick};
    tbAjuda->OnClick = {this, [this](QObject *) { AbreAjuda(ContextoAjuda()); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
}

void TFormImprNF::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    if (ModoImpressao != QLatin1Char('I'))
        return;
    SetCaption(QStringLiteral("Imprimir Notas Fiscais de Venda"));
    Panel5->SetCaption(QStringLiteral("IMPRIMIR NOTAS FISCAIS"));
    tbImprimir->SetCaption(QStringLiteral("&Imprimir"));
    tbImprimir->SetHint(QStringLiteral("Imprimir Notas Fiscais"));
    // No reason is asked for on a first print, so the window can be lowered to 300 further down.
    GroupMemo->SetVisible(false);
    CheckTodas->SetVisible(true);
    resize(width(), 300);
}

void TFormImprNF::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // The base handler is passed on as a callback with key captured by reference, so a change it
    // makes to the key reaches the caller.
    TrataTeclasCadastro(nullptr, key, ContextoAjuda(), nullptr, this, [this, sender, &key, shift] {
        TFormBase::FormKeyDown(sender, key, shift);
    });
}

void TFormImprNF::FormKeyPress(QObject *sender, QChar &key)
{
    // While EditSerie has the focus, Enter is not turned into Tab and goes straight to the base
    // handler.
    if (ActiveControl() != EditSerie)
        EnterComoTab(this, key);
    TFormBase::FormKeyPress(sender, key);
}

void TFormImprNF::FormDestroy(QObject *sender)
{
    TFormBase::FormDestroy(sender);
    // Cleared only when it points to this form, so destroying one instance does not drop the
    // reference to another.
    if (FormImprNF == this)
        FormImprNF = nullptr;
}

void TFormImprNF::EditCarKeyPress(QObject *sender, QChar &key)
{
    const ushort c = key.unicode();
    // Besides digits and the formula signs, the control codes of backspace, tab, Enter, copy,
    // paste and undo pass. Pasted text is not filtered here; ValidaFormula checks the formula as a
    // whole before printing.
    const bool aceita = key.isDigit() || QStringLiteral("-;? ").contains(key) || c == 8 || c == 9 ||
                        c == 13 || c == 3 || c == 22 || c == 26;
    if (!aceita) {
        key = QChar();
        return;
    }
    // Space passes the filter because it also serves to open the lookup belonging to the field
    // being typed in.
    QObject *botao = sender == EditCar   ? static_cast<QObject *>(bbLCar)
                     : sender == EditPed ? static_cast<QObject *>(bbLPed)
                                         : static_cast<QObject *>(bbLNum);
    EspacoAbreListagem(sender, key, nullptr, botao);
}

// Gives 'AT' when the company's confportaria is 'S' and 'EF' for other values. The load lookup and
// the print selection both take the status from here, so they agree.
QString TFormImprNF::StatusCarregamentoExcluido()
{
    return RetornaValorSQL(QStringLiteral("select confportaria from conf where confempparcod=:0"),
                           Sessao.CodigoEmpresa)
                       .AsString() == QLatin1String("S")
               ? QStringLiteral("AT")
               : QStringLiteral("EF");
}

// Builds the statement behind the lookup button pressed. In all three :0 is a LIKE pattern, which
// is why the number is cast to text.
QString TFormImprNF::MontaSQLListagemImprNF(QObject *botao) const
{
    const QString empresa = QString::number(Sessao.CodigoEmpresa);
    // Loads of the company with at least one cars row in 'FT' and none in the excluded status,
    // highest code first.
    if (botao == bbLCar)
        return QStringLiteral("select distinct carcod,carempparcod,carsta from car where "
                              "cast(carcod as varchar(254)) like :0 and carsta <> 'EX' and "
                              "carempparcod = ") +
               empresa +
               QStringLiteral(" and ((Select count(carscarsta) from cars where carscarcod = "
                              "carcod and carscarempparcod = carempparcod and (carscarsta = "
                              "'FT')) > 0) and ((Select count (carscarsta) from cars where "
                              "carscarcod = carcod and carscarempparcod = carempparcod and "
                              "(carscarsta = '") +
               StatusCarregamentoExcluido() + QStringLiteral("')) = 0) order by carcod desc;");
    // Orders in 'FN' whose load is in neither 'EF' nor 'EX'.
    if (botao == bbLPed)
        return QStringLiteral(
            "select pvcod,pvempparcod,pvsta from pv join car on cast(pvcod as varchar(254)) like "
            ":0 and pvsta = 'FN' and pvcarcod = carcod and carsta not in ('EF','EX') order by "
            "pvcod,pvempparcod;");
    // An 'IM' row in nfs marks an invoice as printed: a first print lists those with none, a
    // reprint those with one or more.
    return QStringLiteral("select distinct nfnum,nfserie,nfpvcarcod,nfempparcod,nfdlan,nfvc,"
                          "nfparcod,pardes as descricao from nf join opnf on nfopnfcod = opnfcod "
                          "and opnfnat = 'S' and ((Select count(nfsnfsta) from nfs where "
                          "nfsnfempparcod = nfempparcod and nfsnfnum = nfnum and nfsnfserie = "
                          "nfserie and nfsnfparcod = nfparcod and nfsnfsta = 'IM')") +
           (ModoImpressao == QLatin1Char('I') ? QStringLiteral("=0") : QStringLiteral(">0")) +
           QStringLiteral(") join par on parcod = nfparcod  and cast(nfnum as varchar(254)) like "
                          ":0 and (nfsta <> 'EX')  and nfcod > 0 and nfempparcod = ") +
           empresa + QStringLiteral(" order by nfnum,nfserie,nfparcod,nfempparcod");
}

void TFormImprNF::ListagemClick(QObject *sender)
{
    TEdit *formula = sender == bbLCar ? EditCar : sender == bbLPed ? EditPed : EditNum;
    // Emptied first, so that closing the lookup without a choice leaves nothing to append.
    EditAux->Clear();
    QList<QWidget *> codigos{EditAux};
    // nfserie is the second column of the invoice statement, so the series field is handed over
    // second, after the number.
    if (sender == bbLNum)
        codigos << EditSerie;
    MostraListagem(nullptr, codigos, false, true, false, MontaSQLListagemImprNF(sender), {});
    // The code extends the formula instead of replacing it: "4;" and a chosen 12 give "4;12".
    if (!EditAux->Text().isEmpty())
        formula->SetText(formula->Text() + EditAux->Text());
    // Focus goes first so that the End key lands in the formula field and typing continues after
    // the new code.
    formula->SetFocus();
    PressionaTeclas(Qt::Key_End);
}

void TFormImprNF::CheckTodasClick(QObject *)
{
    // The series field stays enabled, because its condition applies even when everything is
    // selected.
    const bool todas = CheckTodas->Checked();
    for (TEdit *e : {EditCar, EditPed, EditNum}) {
        e->SetEnabled(!todas);
        e->SetColor(todas ? clBtnFace : clWindow);
    }
    for (TSpeedButton *b : {bbLCar, bbLPed, bbLNum})
        b->SetEnabled(!todas);
    // Done after enabling, since a disabled field cannot take the focus.
    if (!todas)
        EditCar->SetFocus();
}

void TFormImprNF::tbImprimirClick(QObject *)
{
    Panel1->SetEnabled(false);
    tbImprimir->SetEnabled(false);
    tbSair->SetEnabled(false);
    // The destructor re-enables the controls however the handler ends, including by an exception
    // from a query or the printing.
    struct Reabilita
    {
        TFormImprNF *f;
        ~Reabilita()
        {
            f->Panel1->SetEnabled(true);
            f->tbImprimir->SetEnabled(true);
            f->tbSair->SetEnabled(true);
        }
    } reabilita{this};
    if (ValidaFiltrosReimpressao())
        ReImprimeNotasFiscais();
}

bool TFormImprNF::ValidaFiltrosReimpressao()
{
    const bool reimpressao = ModoImpressao != QLatin1Char('I');
    // Spaces alone do not count as a reason.
    if (reimpressao && Memo1->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Para reimprimir as notas fiscais é necessário informar o "
                                      "motivo da reimpressão."),
                       MENS_INFORMACAO);
        return false;
    }
    // The series is demanded only with a number formula; loads and orders can be reprinted without
    // it.
    if (reimpressao && !EditNum->Text().trimmed().isEmpty() &&
        EditSerie->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Para reimprimir as notas fiscais pelo nº é necessário "
                                      "informar a série"),
                       MENS_INFORMACAO);
        return false;
    }
    // the series goes into the statement as a literal: letters and digits, the column's width
    static const QRegularExpression serie(QStringLiteral("^[A-Za-z0-9]{1,4}$"));
    // MontaFiltrosReimpressao trims the field in the same way, so the text checked here is the
    // text that enters the statement. An empty series passes and adds no condition.
    const QString s = EditSerie->Text().trimmed();
    if (!s.isEmpty() && !serie.match(s).hasMatch()) {
        MostraMensagem(QStringLiteral("Série inválida."), MENS_ADVERTENCIA);
        return false;
    }
    // Emptied before the early return below, so no codes of an earlier run remain when everything
    // is selected.
    listaCar_.clear();
    listaPed_.clear();
    listaNum_.clear();
    if (CheckTodas->isVisible() && CheckTodas->Checked())
        return true;
    // The normalised text is written back to the field, so what the user sees is what gets
    // checked.
    for (TEdit *e : {EditCar, EditPed, EditNum})
        e->SetText(NormalizaFormula(e->Text()));
    // A series alone is not enough: at least one formula is needed unless everything is selected.
    if (EditCar->Text().isEmpty() && EditPed->Text().isEmpty() && EditNum->Text().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe a fórmula corretamente."), MENS_ADVERTENCIA);
        return false;
    }
    const std::pair<TEdit *, QStringList *> formulas[] = {
        {EditCar, &listaCar_}, {EditPed, &listaPed_}, {EditNum, &listaNum_}};
    // Blank fields are skipped and their lists stay empty; the first formula refused ends the
    // validation.
    for (const auto &[edit, lista] : formulas)
        if (!edit->Text().isEmpty() && !ValidaFormula(edit->Text(), *lista))
            return false;
    return true;
}

void TFormImprNF::MontaFiltrosReimpressao()
{
    const bool todas = CheckTodas->isVisible() && CheckTodas->Checked();
    filtroCar_ = !todas && !listaCar_.isEmpty()
                     ? MontaCondicaoFaixas(QStringLiteral("nfpvcarcod"), listaCar_)
                     : QString();
    // Order codes are compared with nfippcod, a column of the invoice's items, whereas loads and
    // numbers use columns of the invoice itself.
    filtroPed_ = !todas && !listaPed_.isEmpty()
                     ? MontaCondicaoFaixas(QStringLiteral("nfippcod"), listaPed_)
                     : QString();
    filtroNum_ = !todas && !listaNum_.isEmpty()
                     ? MontaCondicaoFaixas(QStringLiteral("nfnum"), listaNum_)
                     : QString();
    const QString serie = EditSerie->Text().trimmed();
    filtroSerie_ =
        serie.isEmpty() ? QString() : QStringLiteral("nfserie = '") + serie + QLatin1Char('\'');
    // 'N' goes with a first print and 'S' with a reprint.
    situacao_ = ModoImpressao == QLatin1Char('I') ? QStringLiteral("N") : QStringLiteral("S");
    statusCar_ = StatusCarregamentoExcluido();
}

void TFormImprNF::ReImprimeNotasFiscais()
{
    MontaFiltrosReimpressao();
    const int empresa = Sessao.CodigoEmpresa;
    // MontaSelecaoNotas supplies the rest of the statement. Min picks the lowest layout code in
    // the selection, and this one layout decides the destination for the run.
    const int codigo =
        RetornaValorSQL(QStringLiteral("Select Min(eollaycod) ") +
                        MontaSelecaoNotas(empresa, filtroCar_, filtroPed_, filtroNum_, filtroSerie_,
                                          QStringLiteral("S"), situacao_, statusCar_))
            .AsInteger();
    // A selection without invoices has no minimum, so no positive code comes back.
    if (codigo <= 0) {
        MostraMensagem(QStringLiteral("Não existe nada a ser impresso."), MENS_INFORMACAO);
        return;
    }
    const QString login =
        RetornaValorSQL(QStringLiteral("select usulogin from usu where usufunparcod=:0"),
                        Sessao.CodigoUsuario)
            .AsString();
    const auto layout =
        AbreConsultaSQL(QStringLiteral("select laycod,laydes from lay where laycod=:0"), codigo);
    const bool regraSerieG =
        RetornaValorSQL(
            QStringLiteral("select conf_ImprimeNotaG from conf where confempparcod =:0"), empresa)
            .AsString() == QLatin1String("N");
    // the current company's row of the layout
    const auto el = AbreConsultaSQL(QStringLiteral("select elserie,ellaycod from el where "
                                                   "ellaycod =:0 and elempparcod = :1 limit 1"),
                                    VarArrayOf({codigo, empresa}));
    const QString serieLayout = el->FieldByName(QStringLiteral("elserie")).AsString().trimmed();
    const int codigoEl = el->FieldByName(QStringLiteral("ellaycod")).AsInteger();

    QString destino;
    // Tested first, so a series G layout goes to file even when its code is 16, 41 or 42. The rule
    // holds where conf_ImprimeNotaG is 'N'.
    if (regraSerieG && serieLayout.toUpper() == QLatin1String("G")) {
        destino = QStringLiteral("<Arquivo>");
    } else if (codigoEl == 16 || codigoEl == 41 || codigoEl == 42) {
        // These layouts get a fixed destination, without asking the user for a printer and its
        // form.
        destino = QStringLiteral("<Impressora>");
    } else {
        Variant escolha;
        EscolheImpressora(QString(),
                          login.toUpper() +
                              QStringLiteral(", prepare a impressora com o formulário: ") +
                              QString::number(codigo) + QLatin1Char('-') +
                              layout->FieldByName(QStringLiteral("laydes")).AsString(),
                          escolha);
        // A cancelled or blank choice ends the run before anything is printed, and the reason
        // typed stays in the memo. The array tests come first because escolha[0] needs an element.
        if (!escolha.IsArray() || escolha.ArrayLength() == 0 ||
            escolha[0].AsString().trimmed().isEmpty())
            return;
        destino = escolha[0].AsString().trimmed();
    }
    {
        TAguardeEscopo aguarde(1);
        // The filters are the ones used to find the layout, so the printing works on the same
        // selection.
        ImprimeNotasFiscais(empresa, filtroCar_, filtroPed_, filtroNum_, filtroSerie_,
                            QStringLiteral("S"), destino, Memo1->Text(), situacao_, statusCar_,
                            true, false);
    }
    // GroupMemo is hidden on a first print. Clearing the memo makes the next reprint ask for its
    // own reason.
    if (GroupMemo->isVisible())
        Memo1->Clear();
}
