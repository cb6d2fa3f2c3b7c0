// TFormNF: the small handlers of the entry screen's editors and buttons — the tax values
// computed when a rate, base or pauta is left, the header total rebuilt from its parts, the
// Enter keys that add an item, an instalment or an other document, the product-search mode,
// and the buttons that open the entry update and the freight-bill screen.
#include "receiving/FormNF.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "receiving/FormAtuEntr.h"
#include "receiving/ItensEntradaNF.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace {

// The header value editors with the column each edits; DBEdit2 is the entry's total.
const char *const EditoresValoresNF[][3] = {
    {"DBEdit2", "nfvl", "Valor Total"},         {"DBEdit5", "nfvlpro", "Valor Produtos"},
    {"DBEdit10", "nfbcicms", "Base ICMS"},      {"DBEdit11", "nfvlicms", "Valor ICMS"},
    {"DBEdit12", "nfbcicmsst", "Base ICMS ST"}, {"DBEdit13", "nfvlicmsst", "Valor ICMS ST"},
    {"DBEdit14", "nfvlfrete", "Frete"},         {"DBEdit15", "nfvlseguro", "Seguro"},
    {"DBEdit16", "nfvldesc", "Desconto"},       {"DBEdit17", "nfvloutrasdesp", "Outras Desp."},
    {"DBEdit18", "nfvlipi", "Valor IPI"},       {"DBEdit19", "nfvlisento", "Isento"}};

// The item editors that only restore their colour when left.
const char *const EditoresSoCor[] = {
    "EditVLICMS",   "EditPercRedBCicms",   "EditVlFCP",    "EditVlFCPST",  "EditQtde",
    "EditMult",     "EditVlOutros",        "EditVlIsento", "EditDesc",     "EditVLIPI",
    "EditVlPis",    "EditVlCofins",        "EditVlCredSN", "EditVLICMSST", "EditPercRedBCST",
    "EditQtdePend", "EditVlOutrasDespForn"};

// Shared by the Enter keys of the instalment's and the other document's due dates, which both need
// an operation first.
const QString TextoCamposSemOperacao =
    QStringLiteral("Informe a operação da nota fiscal de compra.");

// A failure of an Enter key as a warning; a silent abort shows nothing.
void MostraFalhaCampo(const Exception &e)
{
    // The test works on the exception's real type, so callers must catch by reference; a copy made
    // as Exception would no longer be recognised as EAbort. A failure without text is silent too,
    // as an empty warning would tell nothing.
    if (dynamic_cast<const EAbort *>(&e) || e.Message().isEmpty())
        return;
    MostraMensagem(e.Message(), MENS_ADVERTENCIA);
}

} // namespace

// Creates the group of header values from the table above and keeps each editor in editsValores_
// under its name. LigaEditoresCampos binds events by walking that map, so this has to run before
// it does.
void TFormNF::MontaValoresCabecalho()
{
    // The group is a child of the page and the editors are children of the group, so Qt destroys
    // them with their parents and nothing here deletes them.
    auto *grupo = new TGroupBox(TabSheet1);
    grupo->setObjectName(QStringLiteral("GroupValoresNF"));
    grupo->SetCaption(QStringLiteral("Valores da Nota"));
    auto *g = new QGridLayout(grupo);
    int i = 0;
    for (const auto &e : EditoresValoresNF) {
        auto *edit = new TDBEdit(grupo);
        edit->SetName(QString::fromLatin1(e[0]));
        edit->SetDataSource(DsNF);
        edit->SetDataField(QString::fromLatin1(e[1]));
        edit->SetWidth(90);
        editsValores_.insert(QString::fromLatin1(e[0]), edit);
        // Each band of six columns takes two grid rows, label above editor. The eighth entry has i
        // = 7: 7 / 6 * 2 gives row 2 for its label, row 3 for its editor, and 7 % 6 gives column
        // 1.
        g->addWidget(new TLabel(QString::fromUtf8(e[2]), grupo), (i / 6) * 2, i % 6);
        g->addWidget(edit, (i / 6) * 2 + 1, i % 6);
        ++i;
    }
    // The group goes below the last row the page already has and spans its whole width. A page
    // whose layout is not a grid skips this step.
    if (auto *pagina = qobject_cast<QGridLayout *>(TabSheet1->layout()))
        pagina->addWidget(grupo, pagina->rowCount(), 0, 1, pagina->columnCount());
    // These names must match the table's first column: a name absent from the map would leave the
    // member null.
    DBEdit2 = editsValores_.value(QStringLiteral("DBEdit2"));
    DBEdit5 = editsValores_.value(QStringLiteral("DBEdit5"));

    bbseta = new TSpeedButton(PanelProduto);
    bbseta->SetName(QStringLiteral("bbseta"));
    bbseta->SetCaption(QStringLiteral(">"));
    bbseta->setToolTip(QStringLiteral("Modo de pesquisa do produto"));
    if (auto *painel = qobject_cast<QGridLayout *>(PanelProduto->layout()))
        painel->addWidget(bbseta, 1, 0);
}

// Binds the specific handlers first and then fills gaps: the later steps test whether an enter or
// exit is already set and leave it alone. An editor needing behaviour of its own should be bound
// before those tests.
void TFormNF::LigaEditoresCampos()
{
    MontaValoresCabecalho();
    for (auto it = editsValores_.cbegin(); it != editsValores_.cend(); ++it) {
        it.value()->OnEnter = {this, &TFormNF::DBEdit2Enter};
        // Leaving a part of the total rebuilds it; leaving the total itself only restores the
        // colour. If DBEdit2 used the same exit, a total typed by hand would be replaced as soon
        // as the user left it.
        it.value()->OnExit = {this, it.key() == QLatin1String("DBEdit2") ? &TFormNF::DBEdit2Exit
                                                                         : &TFormNF::DBEdit5Exit};
    }
    // The editor found is dereferenced at once, so every name used with this helper has to exist
    // among the item editors.
    auto ed = [this](const char *nome) { return EditoItem(QString::fromLatin1(nome)); };
    ed("EditAliqCredSN")->OnExit = {this, &TFormNF::EditAliqCredSNExit};
    // The tax value depends on rate, base and pauta, so leaving any of the three computes it
    // again. The groups below do the same with rate and pauta.
    for (const char *nome : {"EditAliqICMSST", "EditBCST", "EditPautaICMSST"})
        ed(nome)->OnExit = {this, &TFormNF::EditAliqICMSSTExit};
    for (const char *nome : {"EditAliqIPI", "EditPautaIPI"})
        ed(nome)->OnExit = {this, &TFormNF::EditAliqIPIExit};
    for (const char *nome : {"EditAliqPis", "EditPautaPis"})
        ed(nome)->OnExit = {this, &TFormNF::EditAliqPisExit};
    for (const char *nome : {"EditAliqCofins", "EditPautaCofins"})
        ed(nome)->OnExit = {this, &TFormNF::EditAliqCofinsExit};
    for (const char *nome : EditoresSoCor)
        if (!ed(nome)->OnExit)
            ed(nome)->OnExit = {this, [](QObject *s) { RestauraCorControle(s); }};
    // Every item editor without an enter of its own takes the highlight on entering and, when
    // it has no exit of its own either, gives it back on leaving; the product's and packaging's
    // descriptions keep their own colour.
    for (auto it = editsItem_.cbegin(); it != editsItem_.cend(); ++it) {
        TEdit *e = it.value();
        if (!e || e->OnEnter || it.key() == QLatin1String("EditProDes") ||
            it.key() == QLatin1String("EditUveDes") || it.key() == QLatin1String("EditUN"))
            continue;
        e->OnEnter = {this, &TFormNF::DBEdit2Enter};
        if (!e->OnExit)
            e->OnExit = {this, &TFormNF::DBEdit2Exit};
    }
    ed("EditDespNRat")->OnKeyPress = {this, &TFormNF::EditDespNRatKeyPress};
    ed("EditDespNRat")->OnExit = {this, [](QObject *s) { RestauraCorControle(s); }};
    // Enter on the quantity adds an adjustment's item (the key goes through the same handler).
    ed("EditQtde")->OnKeyPress = {this, [this](QObject *s, QChar &key) {
                                      if (key == QChar(13))
                                          EditDespNRatKeyPress(s, key);
                                  }};
    MkVenc->OnKeyPress = {this, &TFormNF::MkVencKeyPress};
    MKVencDesp->OnKeyPress = {this, &TFormNF::MKVencDespKeyPress};
    TabSheet4->OnExit = {this, &TFormNF::TabSheet4Exit};
    bbseta->OnClick = {this, &TFormNF::bbsetaClick};
    bbPro->OnClick = {this, &TFormNF::bbProClick};
    BitBtn2->OnClick = {this, &TFormNF::BitBtn2Click};
    tbAtualizar->OnClick = {this, &TFormNF::tbAtualizarClick};
    tbEntradaFrete->OnClick = {this, &TFormNF::EntradaFreteClick};
    OnPaint = {this, &TFormNF::FormPaint};
    // The highlight of the editors that have no enter or exit of their own.
    for (QWidget *w :
         std::initializer_list<QWidget *>{DBEditNFNum, DBEditNFCadHorario, EditNFODObs}) {
        // The three editors have different classes and meet in the list as QWidget, so the cast is
        // what gives access to OnEnter.
        auto *c = dynamic_cast<TControl *>(w);
        if (c && !c->OnEnter)
            c->OnEnter = {this, &TFormNF::DBEdit2Enter};
    }
    // DBEditNFCadHorario needs no such fallback, because LigaEditores gives it an exit that
    // already restores the colour.
    if (!DBEditNFNum->OnExit)
        DBEditNFNum->OnExit = {this, &TFormNF::DBEdit2Exit};
    if (!EditNFODObs->OnExit)
        EditNFODObs->OnExit = {this, &TFormNF::DBEdit2Exit};
}

// --- Tax values --------------------------------------------------------------------------

double TFormNF::ValorEditorItem(const char *nome) const
{
    // The tax calculations take their numbers from the text on the screen, so they use what the
    // user sees, including values not yet added as an item.
    return ExtraiValor(EditoItem(QString::fromLatin1(nome))->Text());
}

// A pauta above zero takes precedence, and then base and rate are ignored: quantity 10 with pauta
// 25 gives 10 * 25 / 100 = 2.50. Without one, base 200 at rate 18 gives 200 * 18 / 100 = 36.00.
// The result is rounded by the item service's own function.
double TFormNF::ValorTributoItem(const char *aliquota, const char *pauta, double base) const
{
    const double valorPauta = ValorEditorItem(pauta);
    const double valor = valorPauta > 0 ? ValorEditorItem("EditQtde") * valorPauta / 100
                                        : base * ValorEditorItem(aliquota) / 100;
    return TServicoItensEntradaNF::Arredonda(valor);
}

// This credit has no pauta, so it is computed here instead of in ValorTributoItem: value 100,
// discount 10 and rate 3 give 90 * 3 / 100 = 2.70.
void TFormNF::EditAliqCredSNExit(QObject *sender)
{
    RestauraCorControle(sender);
    const double valor = (ValorEditorItem("EditValor") - ValorEditorItem("EditDesc")) *
                         ValorEditorItem("EditAliqCredSN") / 100;
    EditoItem(QStringLiteral("EditVlCredSN"))
        ->SetText(
            FormatFloat(QStringLiteral("#,##0.00"), TServicoItensEntradaNF::Arredonda(valor)));
}

// Unlike the other taxes, the base is not value less discount but what stands in EditBCST, which
// is why leaving that editor also comes here.
void TFormNF::EditAliqICMSSTExit(QObject *sender)
{
    RestauraCorControle(sender);
    EditoItem(QStringLiteral("EditVLICMSST"))
        ->SetText(FormatFloat(
            QStringLiteral("#0.00"),
            ValorTributoItem("EditAliqICMSST", "EditPautaICMSST", ValorEditorItem("EditBCST"))));
}

void TFormNF::EditAliqIPIExit(QObject *sender)
{
    RestauraCorControle(sender);
    // The discount leaves the base before the rate applies: 500 less 50 at 10 percent gives 45.00.
    // With a pauta filled, this base is passed but has no effect.
    const double base = ValorEditorItem("EditValor") - ValorEditorItem("EditDesc");
    EditoItem(QStringLiteral("EditVLIPI"))
        ->SetText(FormatFloat(QStringLiteral("#0.00"),
                              ValorTributoItem("EditAliqIPI", "EditPautaIPI", base)));
}

void TFormNF::EditAliqPisExit(QObject *sender)
{
    RestauraCorControle(sender);
    // Same base as the IPI's: a value of 400 without discount at rate 1.65 gives 6.60.
    const double base = ValorEditorItem("EditValor") - ValorEditorItem("EditDesc");
    EditoItem(QStringLiteral("EditVlPis"))
        ->SetText(FormatFloat(QStringLiteral("#0.00"),
                              ValorTributoItem("EditAliqPis", "EditPautaPis", base)));
}

void TFormNF::EditAliqCofinsExit(QObject *sender)
{
    RestauraCorControle(sender);
    // Computed apart from the PIS, with its own rate and pauta: 400 at rate 7.6 gives 30.40.
    const double base = ValorEditorItem("EditValor") - ValorEditorItem("EditDesc");
    EditoItem(QStringLiteral("EditVlCofins"))
        ->SetText(FormatFloat(QStringLiteral("#0.00"),
                              ValorTributoItem("EditAliqCofins", "EditPautaCofins", base)));
}

// --- Header values -----------------------------------------------------------------------

void TFormNF::DBEdit5Exit(QObject *sender)
{
    RestauraCorControle(sender);
    // Outside insertion and editing the record does not accept a new total, so merely walking
    // through the editors must not try to set one.
    if (QueryNF->State() != dsInsert && QueryNF->State() != dsEdit)
        return;
    // Starts from the negative discount and adds the parts: products 1000, freight 50, insurance
    // 10, ICMS ST 100, IPI 20, no other expenses and discount 80 give 1100. The plain ICMS, the
    // two bases and the exempt value stay out of the sum.
    double total = -CampoNF("nfvldesc").AsFloat();
    for (const char *c :
         {"nfvlpro", "nfvlfrete", "nfvlseguro", "nfvlicmsst", "nfvlipi", "nfvloutrasdesp"})
        total += CampoNF(c).AsFloat();
    // The sum goes to the field, and DBEdit2, bound to the same column, displays it in place of
    // any total typed before.
    CampoNF("nfvl").SetAsFloat(TServicoItensEntradaNF::Arredonda(total));
}

// This enter and DBEdit2Exit serve as the plain highlight pair of many editors, not just the
// total's. Anything specific to the total added to them would run for all of those.
void TFormNF::DBEdit2Enter(QObject *sender)
{
    DestacaControle(sender);
}

void TFormNF::DBEdit2Exit(QObject *sender)
{
    RestauraCorControle(sender);
}

// --- Enter keys --------------------------------------------------------------------------

void TFormNF::EditDespNRatKeyPress(QObject *sender, QChar &key)
{
    TEdit *despesas = EditoItem(QStringLiteral("EditDespNRat"));
    // Keys other than Enter in the expenses editor go through the decimal filter and end here;
    // from the quantity they are ignored by the next test.
    if (sender == despesas && key != QChar(13)) {
        FiltraTeclaDecimal(key, despesas->Text(), false, false);
        return;
    }
    if (key != QChar(13))
        return;
    try {
        // The type of operation decides below which kind of item is added, so an entry without an
        // operation stops first.
        Validar::CampoPreenchidoMaiorQueZero(CampoNF("nfopnfcod"),
                                             QStringLiteral("Informe a operação da nota fiscal."));
        // In an adjustment (AJ) Enter adds the item from the quantity and does nothing in the
        // expenses. In the other types it is the reverse, with BO taking the bonus routine and the
        // rest the order one.
        if (opnf_.TipoOperacao == QLatin1String("AJ")) {
            if (sender == EditoItem(QStringLiteral("EditQtde")))
                IncluiItemPedido();
        } else if (sender == despesas) {
            if (opnf_.TipoOperacao == QLatin1String("BO"))
                IncluiItemBonificacao();
            else
                IncluiItemPedido();
        }
    } catch (const Exception &e) {
        MostraFalhaCampo(e);
    }
}

void TFormNF::MkVencKeyPress(QObject *, QChar &key)
{
    if (key != QChar(13))
        return;
    try {
        Validar::CampoPreenchidoMaiorQueZero(CampoNF("nfopnfcod"), TextoCamposSemOperacao);
        // A date editor left blank may still hold its separators, so the text is searched for a
        // digit: "  /  /    " is refused, while "15/" passes here and is left to IncluiCondicoes.
        bool digito = false;
        for (QChar c : MkVenc->Text())
            digito = digito || c.isDigit();
        if (!digito)
            throw TExcecaoEdit(QStringLiteral("Informe uma data de vencimento válida"), true,
                               MkVenc);
        IncluiCondicoes();
    } catch (const Exception &e) {
        MostraFalhaCampo(e);
    }
}

void TFormNF::MKVencDespKeyPress(QObject *sender, QChar &key)
{
    if (key != QChar(13))
        return;
    // The same requirement as for an instalment, tested directly instead of by exception, so the
    // message is followed by a plain return.
    if (CampoNF("nfopnfcod").AsInteger() <= 0) {
        MostraMensagem(TextoCamposSemOperacao, MENS_ADVERTENCIA);
        return;
    }
    if (sender == MKVencDesp)
        IncluiOutroDocumento();
}

// An instalment typed but not added is discarded on leaving the sheet, so the next visit starts
// with empty editors.
void TFormNF::TabSheet4Exit(QObject *)
{
    for (TEdit *e : {EditCprpgCod, EditTCCod, EditTCDes, EditCprpgValor, MkVenc})
        e->SetText(QString());
}

// --- Buttons -----------------------------------------------------------------------------

void TFormNF::bbsetaClick(QObject *)
{
    // The search mode is kept in the caption of bbPro itself, with no separate variable. It turns
    // from "Pro." to "Ref.", then "C.B.", then back; an unexpected caption also returns to "Pro.".
    const QString modo = bbPro->Caption();
    bbPro->SetCaption(modo == QLatin1String("Pro.")   ? QStringLiteral("Ref.")
                      : modo == QLatin1String("Ref.") ? QStringLiteral("C.B.")
                                                      : QStringLiteral("Pro."));
}

void TFormNF::bbProClick(QObject *)
{
    if (!Editando())
        return;
    TEdit *codigo = EditoItem(QStringLiteral("Edit10"));
    try {
        Validar::CampoPreenchidoMaiorQueZero(
            CampoNF("nfparcod"), QStringLiteral("Informe o fornecedor desta nota fiscal."));
    } catch (const Exception &e) {
        // The code takes the focus before the message appears; afterwards the focus moves on to
        // the supplier if the exception carries its field.
        codigo->SetFocus();
        MostraFalhaCampo(e);
        if (const auto *d = dynamic_cast<const TExcecaoDataSet *>(&e); d && d->Campo())
            d->Campo()->FocusControl();
        return;
    }
    TEdit *embalagem = EditoItem(QStringLiteral("EditUveCod"));
    QString sql;
    RetornaSQLPesquisa(bbPro, 2, sql);
    // The packaging belongs to the product being replaced, so it is emptied before the listing
    // puts the chosen one in.
    embalagem->SetText(QString());
    if (!MostraListagemSemDataSource({codigo, embalagem}, false, true, false, sql,
                                     {EditoItem(QStringLiteral("EditProDes"))}))
        return;
    // The product chosen is the code's own now: leaving its editor (the quantity takes the
    // focus next) keeps its description and packaging instead of the ones it had on entering.
    CodigoLookupAtual = RemoveZerosEsquerda(codigo->Text().trimmed());
    MemorizaDescricoes({EditoItem(QStringLiteral("EditProDes")), embalagem}, QLatin1Char('r'));
    // These steps follow the listing because they concern the product just chosen: first a
    // possible item already on the entry, then its packaging, then its last entries.
    TrataItemExistente();
    CarregaEmbalagemProduto();
    AbreUltimasEntradas();
}

void TFormNF::BitBtn2Click(QObject *)
{
    try {
        VerificaPedidoCompra();
    } catch (const Exception &e) {
        MostraFalhaCampo(e);
    }
}

void TFormNF::tbAtualizarClick(QObject *)
{
    // The order of the tests matters: a closed or empty query is ruled out before its field is
    // read.
    if (!QueryNF->Active() || QueryNF->IsEmpty() || CampoNF("nfcod").AsInteger() <= 0) {
        MostraMensagem(QStringLiteral("Selecione uma NFe."), MENS_ADVERTENCIA);
        return;
    }
    const QString status = CampoNF("nfsta").AsString();
    if (status == QLatin1String("SA")) {
        MostraMensagem(QStringLiteral("NFe já atualizada anteriormente."), MENS_ADVERTENCIA);
        return;
    }
    // SA has been answered above and only NA goes on; any other status ends without a message.
    if (status != QLatin1String("NA"))
        return;
    if (MostraMensagem(QStringLiteral("Deseja abrir a rotina de atualização de NFe?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    const QString parceiro = CampoNF("nfparcod").AsString();
    TFormAtuEntr *tela = MostrarForm(FormAtuEntr);
    // The screen may not open, in which case there is nothing to fill in.
    if (!tela)
        return;
    tela->cbQualquerdata->SetChecked(true);
    // Typed as the user would: entering and leaving the code shows the partner's name.
    tela->EditForCod->OnEnter(tela->EditForCod);
    tela->EditForCod->SetText(parceiro);
    tela->EditForCod->OnExit(tela->EditForCod);
    // The selection runs last, after the date option and the partner are in place, since it is
    // meant to use both.
    tela->tbSelecionar->Click();
}

void TFormNF::EntradaFreteClick(QObject *)
{
    // The screen is opened by its registered name through the menu's dispatcher, so this form does
    // not need to know its class.
    AbrirTelaPorMenuForm(QStringLiteral("frmcfrete_ent"));
}

void TFormNF::FormPaint(QObject *)
{
    // Runs at every repaint of the form, so whatever is added here must stay light and must not
    // cause another repaint.
    TrazFormsAuxiliaresFrente(this);
}
