/*
 * Holds the edits, events, loading and arithmetic that the pricing dialogs share. PreencheDaLinha
 * fills the edits from a dataset row, Recalcula reruns the derived dialog's Calcula, and
 * RetornaValores writes the edits back to a row once PodeRetornar agrees. During a calculation
 * results go into a queue that N reads before the screen, so later steps see earlier results and a
 * failure leaves the screen untouched. The edits themselves hold the state between calculations,
 * so the precision of their text is part of the result. Derived constructors must create their
 * optional controls before laying out and before LigaEventos.
 */
#include "products/FormPrecoItemBase.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBChart.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ScrollBox.h"
#include "products/PercValorEdits.h"
#include "products/PoliticaCusto.h"
#include "products/PoliticaPreco.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <utility>

// Masks for calculated results. PoeVl and PoePc format with them and N parses the text back, so
// they set the precision carried between steps: four decimals for values, two for percentages.
const QString TFormPrecoItemBase::MascaraValor = QStringLiteral("#,##0.0000");
const QString TFormPrecoItemBase::MascaraPerc = QStringLiteral("#,##0.00");

namespace {

// Masks for loading a row: the same decimals as above but without the thousands separator, so
// 1234.5 loads as 1234.5000 and becomes 1,234.5000 in the other mask's pattern.
const QString MascaraFill4 = QStringLiteral("0.0000");
const QString MascaraFill2 = QStringLiteral("0.00");

} // namespace

TFormPrecoItemBase::TFormPrecoItemBase(TTipo tipo, QWidget *parent) : TForm(parent), tipo_(tipo)
{
    // Hidden parent for the controls until a layout places them. It must exist before the first
    // Ed, Botao or Caixa call, and a control that no layout uses simply stays invisible here.
    reserva_ = new QWidget(this);
    reserva_->setObjectName(QStringLiteral("PanelOculto"));
    reserva_->hide();
    // Lets the form see keys before the focused edit does, which FormKeyDown and FormKeyPress need
    // for Escape and Enter.
    SetKeyPreview(true);
    SetPosition(poScreenCenter);
    SetBorderStyle(bsDialog);

    EditProcod = Ed("EditProcod", etTexto, true);
    EditProDes = Ed("EditProDes", etTexto, true);
    EditUveDes = Ed("EditUveDes", etTexto, true);
    EditLPCod = Ed("EditLPCod", etTexto, true);
    EditLPDes = Ed("EditLPDes", etTexto, true);
    EditLPUF = Ed("EditLPUF", etTexto, true);
    EditDtUltEntr = Ed("EditDtUltEntr", etTexto, true);
    EditNFUltEntr = Ed("EditNFUltEntr", etTexto, true);
    EditSerieUltEntr = Ed("EditSerieUltEntr", etTexto, true);
    EditForParCodUltEntr = Ed("EditForParCodUltEntr", etTexto, true);
    EditForDesUltEntr = Ed("EditForDesUltEntr", etTexto, true);
    EditVlCompra = Ed("EditVlCompra", etValor);
    // The addresses of the members are passed because CriaPares assigns them. A mode of
    // lpEditaveis leaves both edits open, lpValorLido closes the value, and lpLidos closes both.
    CriaPares(
        {{&EditPercFreteNFEntrada, &EditVlFreteNFEntrada, "", "FreteNFEntrada", lpEditaveis},
         {&EditPercIPIEntrada, &EditVlIPIEntrada, "", "IPIEntrada", lpEditaveis},
         {&EditPercST, &EditVlST, "", "ST", lpEditaveis},
         {&EditPercOutrasDespEntrada, &EditVlOutrasDespEntrada, "", "OutrasDespEntrada",
          lpEditaveis},
         {&EditPercOutrasDespCompra, &EditVlOutrasDespCompra, "", "OutrasDespCompra", lpEditaveis},
         {&EditPercNFDesc, &EditVlNFDesc, "", "NFDesc", lpEditaveis},
         {&EditPercCredICMS, &EditVlCredICMS, "", "CredICMS", lpEditaveis},
         {&EditPercBenefICMS, &EditVlBenefICMS, "", "BenefICMS", lpEditaveis},
         {&EditPercCredPisCofins, &EditVlCredPisCofins, "", "CredPisCofins", lpEditaveis},
         {&EditPercCredIPI, &EditVlCredIPI, "", "CredIPI", lpLidos},
         {&EditFinalPercCredICMS, &EditFinalVlCredICMS, "Final", "CredICMS", lpLidos}});
    bbValorFPEFrete = Botao("bbValorFPEFrete", QStringLiteral("$"), 24);
    bbValorFPEIPI = Botao("bbValorFPEIPI", QStringLiteral("$"), 24);
    bbValorFPEST = Botao("bbValorFPEST", QStringLiteral("$"), 24);
    bbValorFPEOutrasDesp = Botao("bbValorFPEOutrasDesp", QStringLiteral("$"), 24);
    bbValorFPEOutrasDespCompra = Botao("bbValorFPEOutrasDespCompra", QStringLiteral("$"), 24);
    cbAproveitaCred = Caixa("cbAproveitaCred", QString());
    cbAproveitaCredPisCofins = Caixa("cbAproveitaCredPisCofins", QString());
    cbAproveitaCredIPI = Caixa("cbAproveitaCredIPI", QString());
    EditCustoContabil = Ed("EditCustoContabil", etValor);
    EditCustoCompra = Ed("EditCustoCompra", etValor);
    CriaPares(
        {{&EditPercSTP, &EditVlSTP, "", "STP", lpLidos},
         {&EditPercICMS, &EditVlICMS, "", "ICMS", lpEditaveis},
         {&EditPercPis, &EditVlPis, "", "Pis", lpEditaveis},
         {&EditPercCofins, &EditVlCofins, "", "Cofins", lpEditaveis},
         {&EditPercComissao, &EditVlComissao, "", "Comissao", lpEditaveis},
         {&EditPercFreteSaida, &EditVlFreteSaida, "", "FreteSaida", lpEditaveis},
         {&EditPercComercial, &EditVlComercial, "", "Comercial", lpEditaveis},
         {&EditPercOutrasDespVenda, &EditVlOutrasDespVenda, "", "OutrasDespVenda", lpEditaveis},
         {&EditPercDespFixa, &EditVlDespFixa, "", "DespFixa", lpEditaveis},
         {&EditPercMargemIdeal, &EditVlMargemIdeal, "", "MargemIdeal", lpEditaveis},
         {&EditPercMarkupIdeal, &EditVlMarkupIdeal, "", "MarkupIdeal", lpLidos},
         {&EditPercIRPJ, &EditVlIRPJ, "", "IRPJ", lpValorLido},
         {&EditPercCSLL, &EditVlCSLL, "", "CSLL", lpValorLido}});
    EditVlPrecoAtual = Ed("EditVlPrecoAtual", etValor);
    CriaPares({{&EditPercDesc, &EditVlDesc, "", "Desc", lpValorLido},
               {&EditPercAum, &EditVlAum, "", "Aum", lpValorLido}});

    // Created without items: the derived constructors add their own, and the meaning of an index
    // depends on that list.
    rgAprValores = new TRadioGroup(reserva_);
    rgAprValores->SetName(QStringLiteral("rgAprValores"));
    rgAprValores->SetCaption(QStringLiteral("Apresentar valores para STP em relação:"));

    lbSimulacao = new TLabel(reserva_);
    lbSimulacao->SetName(QStringLiteral("lbSimulacao"));
    lbSimulacao->Font().SetColor(clRed);
    lbSimulacao->Font().SetStyle(fsBold);
    bbOK = Botao("bbOK", QStringLiteral("OK"), 90);
    BitBtn1 = Botao("BitBtn1", QStringLiteral("&Cancelar"), 90);
}

TFormPrecoItemBase::~TFormPrecoItemBase() = default;

// ---- building ----

TEdit *TFormPrecoItemBase::Ed(const char *nome, TTipoEdit tipo, bool somenteLeitura)
{
    auto *e = new TEdit(reserva_);
    e->SetName(QString::fromLatin1(nome));
    // Numeric edits are also remembered in numericos_, the list from which FiltrosDecimais later
    // picks those that still need a key filter.
    if (tipo != etTexto) {
        e->SetAlignment(taRightJustify);
        e->SetWidth(tipo == etPerc ? 62 : 90);
        numericos_ << e;
    }
    // Read-only edits get the info background and leave the tab order. Habilita uses the same
    // colour for them, so switching them off and on does not make them look editable.
    if (somenteLeitura) {
        e->SetReadOnly(true);
        e->SetColor(clInfoBk);
        e->SetTabStop(false);
    }
    return e;
}

// Creates both edits of each entry and stores them through the given pointers. The object names
// are built from the parts: group "Final" with name "CredICMS" gives EditFinalPercCredICMS and
// EditFinalVlCredICMS.
void TFormPrecoItemBase::CriaPares(std::initializer_list<TParEdits> pares)
{
    for (const TParEdits &p : pares) {
        // Has to be a QByteArray, so that the sums below build temporary strings that live until
        // Ed has copied the name.
        const QByteArray grupo = QByteArray("Edit") + p.Grupo;
        *p.Perc = Ed((grupo + "Perc" + p.Nome).constData(), etPerc, p.Leitura == lpLidos);
        *p.Valor = Ed((grupo + "Vl" + p.Nome).constData(), etValor, p.Leitura != lpEditaveis);
    }
}

// A width of zero or less keeps the button's default width.
TBitBtn *TFormPrecoItemBase::Botao(const char *nome, const QString &caption, int largura)
{
    auto *b = new TBitBtn(reserva_);
    b->SetName(QString::fromLatin1(nome));
    b->SetCaption(caption);
    if (largura > 0)
        b->SetWidth(largura);
    return b;
}

TCheckBox *TFormPrecoItemBase::Caixa(const char *nome, const QString &caption)
{
    auto *c = new TCheckBox(reserva_);
    c->SetName(QString::fromLatin1(nome));
    c->SetCaption(caption);
    return c;
}

// Besides returning the box, it points the caller's grid reference at the new box's grid. Layout
// code therefore reuses one variable, and the Linha calls after a Grupo call land in the latest
// group.
TGroupBox *TFormPrecoItemBase::Grupo(QWidget *pai, const QString &caption, QGridLayout *&grade)
{
    auto *g = new TGroupBox(pai);
    g->SetCaption(caption);
    grade = new QGridLayout(g);
    grade->setContentsMargins(6, 4, 6, 4);
    grade->setHorizontalSpacing(4);
    grade->setVerticalSpacing(2);
    return g;
}

// Appends one row: the caption in column 0 and the widgets from column 1 on. A null widget still
// uses up its column, which keeps values aligned under each other and lets optional controls be
// passed without a test.
void TFormPrecoItemBase::Linha(QGridLayout *grade, const QString &caption,
                               std::initializer_list<QWidget *> widgets, const QString &hint)
{
    // An empty QGridLayout already reports one row, so the first line lands in row 1 and row 0
    // stays free. MontaBlocoPreco puts its column headings there.
    const int linha = grade->rowCount();
    auto *rotulo = new TLabel(caption, grade->parentWidget());
    if (!hint.isEmpty())
        rotulo->SetHint(hint);
    grade->addWidget(rotulo, linha, 0);
    int coluna = 1;
    for (QWidget *w : widgets) {
        if (w)
            grade->addWidget(w, linha, coluna);
        ++coluna;
    }
}

// Ties a percentage to its value over the given base edit and hands the pair Recalcula as its
// callback, so a change in one edit refreshes the rest of the dialog.
TPercValorEdits *TFormPrecoItemBase::Par(TEdit *perc, TEdit *valor, TEdit *base)
{
    return new TPercValorEdits(perc, valor, base, [this] { Recalcula(); });
}

// For edits without a pair: highlights on entry, recalculates on exit and filters the keys. Null
// entries are skipped, so a dialog may list edits it did not create.
void TFormPrecoItemBase::EntradaRecalcula(std::initializer_list<TEdit *> edits)
{
    for (TEdit *e : edits) {
        if (!e)
            continue;
        // The colour is saved before the highlight is applied; the other way round, the highlight
        // itself would be restored on exit. One member is enough because a single control has the
        // focus at a time.
        e->OnEnter = {this, [this](QObject *s) {
                          if (auto *c = dynamic_cast<TControl *>(s))
                              corAnterior_ = c->Color();
                          DestacaControle(s);
                      }};
        e->OnExit = {this, [this](QObject *s) {
                         RestauraCorControle(s);
                         auto *c = dynamic_cast<TControl *>(s);
                         // Puts the saved colour back when the handler ends, also when Recalcula
                         // raises. It runs after Recalcula, so the colour is right even if the
                         // recalculation recoloured the edit.
                         struct TRestauraCor
                         {
                             TControl *c;
                             TColor cor;
                             ~TRestauraCor()
                             {
                                 if (c)
                                     c->SetColor(cor);
                             }
                         } restaura{c, corAnterior_};
                         Recalcula();
                     }};
        e->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
    }
}

// For edits that take the focus highlight but start no calculation when left. Unlike
// EntradaRecalcula it does not test for null, so the edits must exist.
void TFormPrecoItemBase::SomenteDestaque(std::initializer_list<TEdit *> edits)
{
    for (TEdit *e : edits) {
        e->OnEnter = [](QObject *s) { DestacaControle(s); };
        e->OnExit = [](QObject *s) { RestauraCorControle(s); };
    }
}

// Gives a decimal filter to the editable numeric edits that have no key handler yet. Call it after
// the handlers are attached, since an edit filtered here first would have its handler replaced by
// EntradaRecalcula.
void TFormPrecoItemBase::FiltrosDecimais()
{
    for (TEdit *e : numericos_)
        if (!e->ReadOnly() && !e->OnKeyPress)
            TCompCtrl::Cria(e)->AceitarDecimal();
}

QWidget *TFormPrecoItemBase::MontaBotoes(const QString &textoSimulacao)
{
    auto *painel = new QWidget(this);
    auto *l = new QHBoxLayout(painel);
    l->setContentsMargins(4, 2, 4, 2);
    lbSimulacao->SetCaption(textoSimulacao);
    // Stays hidden until SetPodeGravar(false) puts the dialog into simulation.
    lbSimulacao->SetVisible(false);
    l->addWidget(lbSimulacao);
    l->addStretch(1);
    l->addWidget(bbOK);
    l->addWidget(BitBtn1);
    return painel;
}

// Attaches the handlers of the edits, buttons, boxes and keys. It dereferences controls made by
// the base constructor directly, but tests those from CriaComposicao, so that method must run
// first in a dialog that wants them.
void TFormPrecoItemBase::LigaEventos()
{
    EditVlCompra->OnEnter = {this, [this](QObject *s) { EditVlCompraEnter(s); }};
    EditVlCompra->OnExit = {this, [this](QObject *s) { EditVlCompraExit(s); }};
    // The five type buttons share one handler, which finds out from the sender which caption to
    // flip.
    for (TBitBtn *b : {bbValorFPEFrete, bbValorFPEIPI, bbValorFPEST, bbValorFPEOutrasDesp,
                       bbValorFPEOutrasDespCompra})
        b->OnClick = {this, [this](QObject *s) { bbValorFPEFreteClick(s); }};
    // The IBS and CBS boxes are null in a dialog that skipped CriaComposicao, hence the test in
    // the loop. The member pointer is copied into the lambda because the loop variable is gone
    // when the click arrives.
    for (const auto &[caixa, tratador] :
         {std::pair{cbAproveitaCred, &TFormPrecoItemBase::finallick},
          std::pair{cbAproveitaCredPisCofins, &TFormPrecoItemBase::cbAproveitaCredPisCofinsClick},
          std::pair{cbAproveitaCredIPI, &TFormPrecoItemBase::cbAproveitaCredIPIClick},
          std::pair{cbCalcIBS, &TFormPrecoItemBase::cbCalcIBSClick},
          std::pair{cbCalcCBS, &TFormPrecoItemBase::cbCalcCBSClick}})
        if (caixa)
            caixa->OnClick = {this, [this, t = tratador](QObject *s) { (this->*t)(s); }};
    rgAprValores->OnClick = {this, [this](QObject *s) { rgAprValoresClick(s); }};
    LigaInfo(bbInfoCredICMSEfet, QStringLiteral("** Valor referente ao Cred. de ICMS:"),
             EditFinalPercCredICMSEfet, EditFinalVlCredICMSEfet);
    LigaInfo(bbInfoICMSEfet,
             QStringLiteral("** Valores efetivos considerando beneficios e descontando o "
                            "crédito de ICMS"),
             EditPercICMSEfet, EditVlICMSEfet);
    LigaInfo(bbInfoICMSOrig, QStringLiteral("** Valor referente ao ICMS de:"), EditPercICMSOrig,
             EditVlICMSOrig);
    bbOK->OnClick = {this, [this](QObject *s) { bbOKClick(s); }};
    BitBtn1->OnClick = {this, [this](QObject *s) { BitBtn1Click(s); }};
    OnKeyDown = {this, [this](QObject *s, int &k, TShiftState sh) { FormKeyDown(s, k, sh); }};
    OnKeyPress = {this, [this](QObject *s, QChar &k) { FormKeyPress(s, k); }};
}

// Creates the controls for the IBS/CBS figures and the two-column price block. With comST false
// the ST edits are not created; MontaBlocoPreco then leaves out their row.
void TFormPrecoItemBase::CriaComposicao(bool comST)
{
    CriaPares(
        {{&EditFinalPercCredICMSEfet, &EditFinalVlCredICMSEfet, "Final", "CredICMSEfet", lpLidos},
         {&EditPercICMSEfet, &EditVlICMSEfet, "", "ICMSEfet", lpLidos},
         {&EditPercICMSOrig, &EditVlICMSOrig, "", "ICMSOrig", lpLidos},
         {&EditPercIBSMun, &EditVlIBSMun, "", "IBSMun", lpEditaveis},
         {&EditPercCredIBSMun, &EditVlCredIBSMun, "", "CredIBSMun", lpEditaveis},
         {&EditPercIBSUF, &EditVlIBSUF, "", "IBSUF", lpEditaveis},
         {&EditPercCredIBSUF, &EditVlCredIBSUF, "", "CredIBSUF", lpEditaveis},
         {&EditPercCBS, &EditVlCBS, "", "CBS", lpEditaveis},
         {&EditPercCredCBS, &EditVlCredCBS, "", "CredCBS", lpEditaveis},
         {&EditPercCMV, &EditVlCMV, "", "CMV", lpLidos},
         {&EditPercProv, &EditVlProv, "", "Prov", lpLidos}});
    // Receives the same ideal price as EditVlPrecoIdealMG in CalculaComposicao, which then reads
    // it back from here as the base of the ideal column.
    EditPIVl = Ed("EditPIVl", etValor, true);
    CriaPares({{&EditPAPercMargem, &EditPAVlMargem, "PA", "Margem", lpLidos},
               {&EditPIPercIPIVenda, &EditPIVlIPIVenda, "PI", "IPIVenda", lpValorLido},
               {&EditPAPercIPIVenda, &EditPAVlIPIVenda, "PA", "IPIVenda", lpLidos}});
    if (comST) {
        CriaPares({{&EditPIPercSTVenda, &EditPIVlSTVenda, "PI", "STVenda", lpValorLido},
                   {&EditPAPercSTVenda, &EditPAVlSTVenda, "PA", "STVenda", lpLidos}});
    }
    EditPIVlPrecoFinal = Ed("EditPIVlPrecoFinal", etValor, true);
    EditPAVlPrecoFinal = Ed("EditPAVlPrecoFinal", etValor, true);
    CriaPares(
        {{&EditPAPercMark, &EditPAVlMark, "PA", "Mark", lpLidos},
         {&EditPercMargemFinalIdeal, &EditVlMargemFinalIdeal, "", "MargemFinalIdeal", lpLidos},
         {&EditPAPercMargemFinal, &EditPAVlMargemFinal, "PA", "MargemFinal", lpLidos},
         {&EditPercIRPJAtual, &EditVlIRPJAtual, "", "IRPJAtual", lpValorLido},
         {&EditPercCSLLAtual, &EditVlCSLLAtual, "", "CSLLAtual", lpValorLido}});
    cbCalcIBS = Caixa("cbCalcIBS", QStringLiteral("IBS"));
    cbCalcCBS = Caixa("cbCalcCBS", QStringLiteral("CBS"));
    CriaPares({{&EditPIPercIBSMun, &EditPIVlIBSMun, "PI", "IBSMun", lpLidos},
               {&EditPIPercIBSUF, &EditPIVlIBSUF, "PI", "IBSUF", lpLidos},
               {&EditPIPercCBS, &EditPIVlCBS, "PI", "CBS", lpLidos},
               {&EditPAPercIBSMun, &EditPAVlIBSMun, "PA", "IBSMun", lpLidos},
               {&EditPAPercIBSUF, &EditPAVlIBSUF, "PA", "IBSUF", lpLidos},
               {&EditPAPercCBS, &EditPAVlCBS, "PA", "CBS", lpLidos}});
    EditPICustoContabil = Ed("EditPICustoContabil", etValor, true);
    EditPIPercCustoContabil = Ed("EditPIPercCustoContabil", etPerc, true);
    CriaPares({{&EditPIPercCCom, &EditPIVlCCom, "PI", "CCom", lpLidos}});
    EditPICMV = Ed("EditPICMV", etValor, true);
    CriaPares({{&EditPIPercProv, &EditPIVlProv, "PI", "Prov", lpLidos}});
    EditPIPMZ = Ed("EditPIPMZ", etValor, true);
    bbInfoCredICMSEfet = Botao("bbInfoCredICMSEfet", QStringLiteral("?"), 24);
    bbInfoICMSEfet = Botao("bbInfoICMSEfet", QStringLiteral("?"), 24);
    bbInfoICMSOrig = Botao("bbInfoICMSOrig", QStringLiteral("?"), 24);
}

// Creates the ideal and future prices with their margins and markups. The current price already
// comes from the base constructor.
void TFormPrecoItemBase::CriaPrecos()
{
    EditVlPrecoIdealMG = Ed("EditVlPrecoIdealMG", etValor, true);
    EditVlPrecoFuturo = Ed("EditVlPrecoFuturo", etValor);
    CriaPares({{&EditPercMargemAtual, &EditVlMargemAtual, "", "MargemAtual", lpLidos},
               {&EditPercMarkupAtual, &EditVlMarkupAtual, "", "MarkupAtual", lpLidos},
               {&EditPercMargemFuturo, &EditVlMargemFuturo, "", "MargemFuturo", lpLidos},
               {&EditPercMarkupFuturo, &EditVlMarkupFuturo, "", "MarkupFuturo", lpLidos}});
}

// ---- caller's contract ----

void TFormPrecoItemBase::SetPodeGravar(bool podeGravar)
{
    // The state of the OK button doubles as the dialog's permission flag: bbOKClick and
    // FormKeyDown both test it, so it must not be switched for other reasons.
    bbOK->SetEnabled(podeGravar);
    lbSimulacao->SetVisible(!podeGravar);
}

// Fills the header with the last entry of the product in the stock company. PreencheDaLinha calls
// it after the product code and the company are in place, because both are its search keys.
void TFormPrecoItemBase::CarregaUltimaEntrada()
{
    // Falls back to the session's company when the row brought no stock company.
    const int empresa = EmpresaEstoque > 0 ? EmpresaEstoque : Sessao.CodigoEmpresa;
    bool ok = false;
    const int produto = EditProcod->Text().trimmed().toInt(&ok);
    // The left join keeps the entry even when its supplier has no par record; the supplier name is
    // then blank. A product code that is not a number searches for product 0.
    auto q = AbreConsultaSQL(
        QStringLiteral("select estdtultentr, estqtdeultentr, estnfultentr, estserieultentr, "
                       "estforparcodultentr, estvlnfultentr, pardes "
                       "from est left join par on parcod = estforparcodultentr "
                       "where estempparcod = :0 and estprocod = :1"),
        VarArrayOf({Variant(empresa), Variant(ok ? produto : 0)}));
    auto texto = [&q](const char *campo) {
        TField &f = q->FieldByName(QString::fromLatin1(campo));
        return f.IsNull() ? QString() : f.AsString();
    };
    const TField &data = q->FieldByName(QStringLiteral("estdtultentr"));
    // Tests for an empty result before converting, so a product without an entry shows a blank
    // date and not a default one.
    EditDtUltEntr->SetText(q->IsEmpty() || data.IsNull()
                               ? QString()
                               : data.AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));
    EditNFUltEntr->SetText(texto("estnfultentr"));
    EditSerieUltEntr->SetText(texto("estserieultentr"));
    EditForParCodUltEntr->SetText(texto("estforparcodultentr"));
    EditForDesUltEntr->SetText(texto("pardes"));
}

void TFormPrecoItemBase::CompletaPares()
{
    // Loading filled one side of these pairs, the value for the purchase edits and the percentage
    // for the sale edits. Calling the exit handler by hand completes the other side as if the user
    // had left the edit.
    for (TEdit *e : {EditVlFreteNFEntrada, EditVlIPIEntrada, EditVlST, EditVlOutrasDespEntrada,
                     EditVlOutrasDespCompra, EditVlNFDesc, EditPercComissao, EditPercComercial,
                     EditPercMargemIdeal, EditPercOutrasDespVenda})
        if (e->OnExit)
            e->OnExit(e);
}

void TFormPrecoItemBase::SaidaPercBenefICMS()
{
    // Kept apart from CompletaPares because PreencheDaLinha needs the benefit value early, before
    // it can choose the final ICMS credit.
    if (EditPercBenefICMS->OnExit)
        EditPercBenefICMS->OnExit(EditPercBenefICMS);
}

// Runs one complete pass: empty the queue, calculate, write the queue to the edits, then colour
// and enable. The last two steps parse the edits' text, so they must come after AplicaPendentes.
void TFormPrecoItemBase::Recalcula()
{
    pendentes_.clear();
    ordemPendentes_.clear();
    // When Calcula raises, for instance on percentages that leave no room for a price, the queued
    // results are dropped and the edits keep the figures of the previous pass. The exception still
    // reaches the caller.
    try {
        Calcula();
    } catch (...) {
        pendentes_.clear();
        ordemPendentes_.clear();
        throw;
    }
    AplicaPendentes();
    PintaComparacao();
    HabilitaCreditoICMS();
}

void TFormPrecoItemBase::AplicaPendentes()
{
    // The queue is moved into locals before the first SetText. Should a SetText lead to another
    // Recalcula, that pass fills fresh containers and does not disturb the loop.
    const auto ordem = std::move(ordemPendentes_);
    const auto textos = std::move(pendentes_);
    ordemPendentes_.clear();
    pendentes_.clear();
    // Writes in the order in which the edits were first queued, each with its last text.
    for (TCustomEdit *e : ordem)
        e->SetText(textos.value(e));
}

// Loads the whole dialog from one row and then calculates it. The order matters: the company
// before the last entry, the purchase value before the benefit percentage, and the ideal price
// before CompletaPares, since each is used by the step after it.
void TFormPrecoItemBase::PreencheDaLinha(TDataSet &l, const QString &embalagem)
{
    auto F = [&l](const char *c) { return l.FieldByName(QString::fromLatin1(c)).AsFloat(); };
    auto S = [&l](const char *c) { return l.FieldByName(QString::fromLatin1(c)).AsString(); };
    // This helper and the next skip null edits, so one list of assignments serves dialogs with
    // different controls.
    auto V4 = [](TEdit *e, double v) {
        if (e)
            e->SetText(FormatFloat(MascaraFill4, v));
    };
    auto P2 = [](TEdit *e, double v) {
        if (e)
            e->SetText(FormatFloat(MascaraFill2, v));
    };
    const bool anterior = tipo_ == TTipo::Anterior, dre = tipo_ == TTipo::DRE;

    EditProcod->SetText(S("procod"));
    EditProDes->SetText(S("prodes"));
    EditUveDes->SetText(embalagem);
    EditLPCod->SetText(S("lpcod"));
    EditLPDes->SetText(S("lpdes"));
    EditLPUF->SetText(S("lpuf"));

    // The field is optional. Without it, or when it is null, EmpresaEstoque keeps the value it
    // had.
    if (TField *f = l.FindField(QStringLiteral("estempparcod")); f && !f->IsNull())
        EmpresaEstoque = f->AsInteger();
    CarregaUltimaEntrada();

    // These edits are not members of the base, so they are looked up by object name. The first is
    // the entry value plus the II value: 100 and 14 show 114.0000.
    if (dre) {
        V4(Component<TEdit>(QStringLiteral("EditBCIPI")),
           F("estvlnfultentr") + F("estvliiultentr"));
        V4(Component<TEdit>(QStringLiteral("EditAliqICMS")), F("estperccredicmsultentr"));
    }
    V4(EditVlCompra, F("estvlnfultentr"));
    cbAproveitaCred->SetChecked(S("estaprovcredicms") == QLatin1String("S"));
    cbAproveitaCredPisCofins->SetChecked(S("empaprovcredpiscofins") == QLatin1String("S"));
    cbAproveitaCredIPI->SetChecked(S("estaprovcredipi") == QLatin1String("S"));
    V4(EditVlFreteNFEntrada, F("estvlfreteultentr"));
    V4(EditVlIPIEntrada, F("estvlipiultentr"));
    V4(EditVlST, F("estvlstultentr"));
    V4(EditVlOutrasDespEntrada, F("estvloutrosultentr"));
    V4(EditVlOutrasDespCompra, F("estvloutrosdespfornultentr"));
    if (dre) {
        const std::pair<const char *, const char *> importacao[] = {
            {"EditVlSiscomex", "estvlsiscomexultentr"},
            {"EditVlMarMerc", "estvlmarmercultentr"},
            {"EditVlII", "estvliiultentr"},
            {"EditVlImpPis", "estvlcredpisultentr"},
            {"EditVlImpCofins", "estvlcredcofinsultentr"},
            {"EditVlImpICMS", "estvlicmsultentr"}};
        for (const auto &[edit, campo] : importacao)
            V4(Component<TEdit>(QString::fromLatin1(edit)), F(campo));
    }
    V4(EditVlNFDesc, F("estvldescultentr"));
    PreencheBotoesTipo(l);
    V4(EditCustoCompra, F("estcustocompra"));
    // The mask decides more than the look, because calculations parse the text: a credit of 1.2345
    // stays 1.2345 on the earlier dialog and reads back as 1.23 on the others.
    if (anterior)
        V4(EditVlCredICMS, F("estvlcredicmsultentr"));
    else
        P2(EditVlCredICMS, F("estvlcredicmsultentr"));
    // Except on the earlier dialog, the edit shows perccredicmsefet and not the stored percentage.
    // RetornaValores therefore writes this field only when the text was changed.
    P2(EditPercCredICMS, anterior ? F("estperccredicmsultentr") : F("perccredicmsefet"));
    V4(EditVlCredIPI, F("estvlcredipiultentr"));
    P2(EditPercCredIPI, F("estperccredipiultentr"));
    P2(EditPercBenefICMS, F("gtperccredicmsbenef"));

    // Turns the benefit percentage into a value, which the next test reads.
    SaidaPercBenefICMS();
    // A positive benefit takes the place of the ICMS credit. On a purchase of 200, a benefit of 5
    // % gives 10, and 5 % and 10 become the final credit; the row's effective credit then goes to
    // the second pair for information.
    if (ExtraiValor(EditVlBenefICMS->Text()) > 0) {
        EditFinalPercCredICMS->SetText(EditPercBenefICMS->Text());
        EditFinalVlCredICMS->SetText(EditVlBenefICMS->Text());
        P2(EditFinalPercCredICMSEfet, F("perccredicmsefet"));
        V4(EditFinalVlCredICMSEfet, F("vlcredicmsefet"));
    } else {
        // Without a benefit the final credit is the last entry's own credit on the earlier dialog
        // and the effective one on the others.
        if (anterior) {
            EditFinalPercCredICMS->SetText(EditPercCredICMS->Text());
            EditFinalVlCredICMS->SetText(EditVlCredICMS->Text());
        } else {
            P2(EditFinalPercCredICMS, F("perccredicmsefet"));
            V4(EditFinalVlCredICMS, F("vlcredicmsefet"));
        }
        P2(EditFinalPercCredICMSEfet, F("estperccredicmsultentr"));
        V4(EditFinalVlCredICMSEfet, F("estvlcredicmsultentr"));
    }

    PreencheDespesasDaLinha(l, MascaraFill4, MascaraFill2);
    if (tipo_ == TTipo::Item)
        P2(EditPercICMSOrig, F("gtaliqefetorig"));
    // One stored rate fills both the ideal and the current column, as with IRPJ and CSLL below;
    // the user may then change the ideal side alone.
    P2(EditPIPercIPIVenda, F("estaliqipi"));
    P2(EditPAPercIPIVenda, F("estaliqipi"));
    P2(EditPercPis, F("cstpiscofins_aliq_pis"));
    P2(EditPercCofins, F("cstpiscofins_aliq_cofins"));
    P2(EditPercIBSMun, F("gtibsaliqmun"));
    P2(EditPercCredIBSMun, F("gtibspercredmun"));
    P2(EditPercIBSUF, F("gtibsaliquf"));
    P2(EditPercCredIBSUF, F("gtibspercreduf"));
    P2(EditPercCBS, F("gtcbsaliq"));
    P2(EditPercCredCBS, F("gtcbspercred"));
    P2(EditPercIRPJ, F("emppercirpj"));
    P2(EditPercCSLL, F("empperccsll"));
    P2(EditPercIRPJAtual, F("emppercirpj"));
    P2(EditPercCSLLAtual, F("empperccsll"));
    P2(EditPercDespFixa, F("precopercdespfixa"));
    P2(EditPercMargemIdeal, F("precomargideal"));
    // The DRE dialog takes its loaded ideal price in EditPIVl. Elsewhere it goes to
    // EditVlPrecoIdealMG, the base on which the sale pairs convert in CompletaPares.
    V4(dre ? EditPIVl : EditVlPrecoIdealMG, F("vlvendaideal"));
    V4(EditVlPrecoFuturo, F("precovlvendafuturo"));
    V4(EditVlPrecoAtual, F("precovlvendaatual"));
    P2(EditPercDesc, F("precodesc"));
    P2(EditPercAum, F("precoaum"));

    CompletaPares();
    // The final pass starts with both sides of the pairs filled, so the costs it reads are
    // complete.
    Recalcula();
}

// Copies the edits into the dataset's current row. percCredICMSAberto is the text EditPercCredICMS
// had when the dialog opened, which the caller must have kept.
void TFormPrecoItemBase::RetornaValores(TDataSet &q, const QString &percCredICMSAberto) const
{
    // Skips a field the dataset lacks and an edit the dialog lacks, so one list serves the
    // different grids and dialogs.
    auto numero = [&q](const char *campo, const TEdit *edit) {
        TField *f = q.FindField(QString::fromLatin1(campo));
        if (f && edit)
            f->SetValue(Variant(ExtraiValor(edit->Text())));
    };
    auto sn = [&q](const char *campo, bool sim) {
        if (TField *f = q.FindField(QString::fromLatin1(campo)))
            f->SetAsString(sim ? QStringLiteral("S") : QStringLiteral("N"));
    };
    q.DisableControls();
    struct TReabilita
    {
        // Restores the dataset on the way out. If a step raises before Post, the row is still in
        // edit state and its changes are cancelled; the controls are enabled again in both cases,
        // or the grid would stay frozen.
        TDataSet &q;
        ~TReabilita()
        {
            if (q.State() == dsEdit)
                q.Cancel();
            q.EnableControls();
        }
    } reabilita{q};
    q.Edit();
    numero("estvlnfultentr", EditVlCompra);
    sn("estaprovcredicms", cbAproveitaCred->Checked());
    sn("empaprovcredpiscofins", cbAproveitaCredPisCofins->Checked());
    sn("estaprovcredipi", cbAproveitaCredIPI->Checked());
    numero("estvlfreteultentr", EditVlFreteNFEntrada);
    numero("estvlipiultentr", EditVlIPIEntrada);
    numero("estvlstultentr", EditVlST);
    numero("estvloutrosultentr", EditVlOutrasDespEntrada);
    numero("estvloutrosdespfornultentr", EditVlOutrasDespCompra);
    numero("estvldescultentr", EditVlNFDesc);
    numero("estcustocompra", EditCustoCompra);
    numero("estvlcredicmsultentr", EditVlCredICMS);
    // Unchanged text is not stored, because it may be the effective percentage and would overwrite
    // the one from the entry. If the dialog opened with 12.00 and still shows 12.00, the field
    // keeps its own value.
    if (EditPercCredICMS->Text() != percCredICMSAberto)
        numero("estperccredicmsultentr", EditPercCredICMS);
    numero("estvlcredpiscofinsultentr", EditVlCredPisCofins);
    numero("estperccredpiscofinsultentr", EditPercCredPisCofins);
    numero("estvlcredipiultentr", EditVlCredIPI);
    numero("estperccredipiultentr", EditPercCredIPI);
    numero("estcustoreal", EditCustoContabil);
    numero("precoperccom", EditPercComissao);
    numero("precoperccomercial", EditPercComercial);
    numero("precopercoutrasdespvenda", EditPercOutrasDespVenda);
    numero("precomargideal", EditPercMargemIdeal);
    numero("precomarkupideal", EditPercMarkupIdeal);
    numero("precovlvendafuturo", EditVlPrecoFuturo); // not on the DRE dialog
    numero("precovlvendaatual", EditVlPrecoAtual);
    numero("precopercdespfixa", EditPercDespFixa);
    numero("precodesc", EditPercDesc);
    numero("precoaum", EditPercAum);
    // The reverse of PreencheBotoesTipo: a button showing "%" stores S and one showing "$" stores
    // N.
    for (const auto &[botao, campo] : BotoesTipo())
        sn(campo, botao->Caption() != QLatin1String("$"));
    q.Post();
}

bool TFormPrecoItemBase::PodeRetornar(TDataSet &linha) const
{
    // Tested first, so a cancelled dialog ends without the warning about taxation.
    if (!Confirmado)
        return false;
    if (linha.FieldByName(QStringLiteral("tem_trib")).AsString() == QLatin1String("N")) {
        MostraMensagem(QStringLiteral("Não é possível aplicar alterações à esse livro pois esse "
                                      "produto não possui tributação"),
                       MENS_ADVERTENCIA);
        return false;
    }
    return true;
}

// The one mapping between the type buttons and their fields. Loading and returning both walk it,
// so a button added here is handled in both directions, though LigaEventos lists the buttons
// separately.
std::array<std::pair<TBitBtn *, const char *>, 5> TFormPrecoItemBase::BotoesTipo() const
{
    return {{{bbValorFPEFrete, "chkGravaPercFrete"},
             {bbValorFPEIPI, "chkGravaPercIPI"},
             {bbValorFPEST, "chkGravaPercST"},
             {bbValorFPEOutrasDesp, "chkGravaPercOutrasDesp"},
             {bbValorFPEOutrasDespCompra, "chkGravaPercOutrasDespForn"}}};
}

void TFormPrecoItemBase::PreencheBotoesTipo(TDataSet &linha)
{
    // Only S selects "%"; N, a blank or another text gives "$".
    for (const auto &[botao, campo] : BotoesTipo())
        botao->SetCaption(linha.FieldByName(QString::fromLatin1(campo)).AsString() ==
                                  QLatin1String("S")
                              ? QStringLiteral("%")
                              : QStringLiteral("$"));
}

// Builds the stacked chart over the given source. Its dataset must offer the fields custo, stp,
// margem and descri, because the series are bound to them by name.
TDBChart *TFormPrecoItemBase::CriaGraficoDistribuicao(TDataSource *dados)
{
    auto *grafico = new TDBChart(this);
    grafico->SetName(QStringLiteral("DBChart1"));
    grafico->SetMultiBar(mbStacked);
    grafico->AddBarSeries(QStringLiteral("Custo"), QStringLiteral("custo"), clRed);
    grafico->AddBarSeries(QStringLiteral("STP"), QStringLiteral("stp"), clYellow);
    grafico->AddBarSeries(QStringLiteral("Margem"), QStringLiteral("margem"), clGreen);
    grafico->SetLabelField(QStringLiteral("descri"));
    grafico->SetDataSource(dados);
    return grafico;
}

// ---- pending writes ----

double TFormPrecoItemBase::N(const TCustomEdit *e) const
{
    // A control the dialog does not have counts as 0, so shared formulas need no test for it.
    if (!e)
        return 0;
    // A queued text wins over the one on screen. After PoeVl(EditVlICMS, 36), a later step reads
    // 36 although the edit still shows the old figure. It also means results are read back rounded
    // to their mask.
    const auto i = pendentes_.constFind(e);
    return ExtraiValor(i != pendentes_.cend() ? *i : e->Text());
}

// Queues a text for an edit, ignoring null edits. Writing the same edit twice replaces the text
// but keeps its first place in the order.
void TFormPrecoItemBase::Poe(TCustomEdit *e, const QString &texto)
{
    if (!e)
        return;
    if (!pendentes_.contains(e))
        ordemPendentes_.push_back(e);
    pendentes_.insert(e, texto);
}

void TFormPrecoItemBase::PoeVl(TCustomEdit *e, double v)
{
    Poe(e, FormatFloat(MascaraValor, v));
}

void TFormPrecoItemBase::PoePc(TCustomEdit *e, double v)
{
    // Two decimals are kept, so a percentage of 12.3456 is used by later steps as 12.35.
    Poe(e, FormatFloat(MascaraPerc, v));
}

// Has the same four decimals as PoeVl. It is called for percentages that two decimals would cut
// too short, such as the share of the accounting cost and the ST percentage.
void TFormPrecoItemBase::PoeVl4(TCustomEdit *e, double v)
{
    PoeVl(e, v);
}

// Queues a value from a percentage: 18 % on a base of 200 gives 36.0000.
void TFormPrecoItemBase::VlPorPerc(TCustomEdit *perc, TCustomEdit *valor, double base)
{
    PoeVl(valor, base * N(perc) / 100);
}

// The reverse of VlPorPerc: 36 on a base of 200 gives 18.00. A base of zero or less gives 0 and
// avoids the division.
void TFormPrecoItemBase::PercPorVl(TCustomEdit *perc, TCustomEdit *valor, double base)
{
    PoePc(perc, base > 0 ? N(valor) / base * 100 : 0);
}

// Red means below the reference; an equal figure stays black. It parses the edit itself and not
// the queue, so it belongs after AplicaPendentes.
void TFormPrecoItemBase::Pinta(TEdit *e, double referencia)
{
    if (e)
        e->Font().SetColor(referencia > ExtraiValor(e->Text()) ? clRed : clBlack);
}

int TFormPrecoItemBase::RegimeTributario()
{
    // A company whose regime is null counts as regime 1. The query runs again on each call, so a
    // change made in the company's record is picked up by the next recalculation.
    return RetornaValorSQL(
               QStringLiteral("select coalesce(empregtribcod, 1) from emp where empparcod = :0"),
               Variant(Sessao.CodigoEmpresa))
        .AsInteger();
}

void TFormPrecoItemBase::Habilita(const QList<TEdit *> &edits, bool habilitado)
{
    // The edits are handled one at a time because the background depends on each: info colour for
    // read-only ones, window colour for the rest.
    for (TEdit *e : edits)
        if (e)
            HabilitaControlesCor({e}, habilitado, e->ReadOnly() ? clInfoBk : clWindow);
}

// Common body of the box handlers: the box switches its edits, then the dialog is recalculated
// with the new state. The box must not be null.
void TFormPrecoItemBase::HabilitaPelaCaixa(const TCheckBox *caixa, const QList<TEdit *> &edits)
{
    Habilita(edits, caixa->Checked());
    Recalcula();
}

void TFormPrecoItemBase::LigaInfo(TBitBtn *botao, const QString &titulo, const TEdit *perc,
                                  const TEdit *valor)
{
    // The lambda keeps the pointers and not the texts, so the message shows what the edits hold
    // when the button is pressed. A null button is left alone.
    if (botao)
        botao->OnClick = {this,
                          [titulo, perc, valor](QObject *) { MostraInfo(titulo, perc, valor); }};
}

// The credit edits are open while the credit is used and no benefit replaces it. Recalcula calls
// this at its end, so a benefit typed a moment ago closes them at once.
void TFormPrecoItemBase::HabilitaCreditoICMS()
{
    Habilita({EditPercCredICMS, EditVlCredICMS},
             cbAproveitaCred->Checked() && !(ExtraiValor(EditPercBenefICMS->Text()) > 0));
}

void TFormPrecoItemBase::MostraInfo(const QString &titulo, const TEdit *perc, const TEdit *valor)
{
    MostraMensagem(titulo + QStringLiteral("\n - Aliq.: ") + (perc ? perc->Text() : QString()) +
                       QStringLiteral("\n - Vl.: ") + (valor ? valor->Text() : QString()),
                   MENS_INFORMACAO);
}

// The pairs whose percentages refer to the purchase value. The same list creates the pair objects
// and rescales the values, so a pair added here gets both. The IPI credit is not in it; its edits
// are read-only.
std::vector<std::pair<TEdit *, TEdit *>> TFormPrecoItemBase::ParesCompra() const
{
    return {{EditPercFreteNFEntrada, EditVlFreteNFEntrada},
            {EditPercIPIEntrada, EditVlIPIEntrada},
            {EditPercST, EditVlST},
            {EditPercOutrasDespEntrada, EditVlOutrasDespEntrada},
            {EditPercOutrasDespCompra, EditVlOutrasDespCompra},
            {EditPercNFDesc, EditVlNFDesc},
            {EditPercCredICMS, EditVlCredICMS},
            {EditPercBenefICMS, EditVlBenefICMS},
            {EditPercCredPisCofins, EditVlCredPisCofins}};
}

// Keeps the percentages and moves the values to the new purchase value: freight of 5 % goes from
// 10 to 15 when the purchase goes from 200 to 300. It writes to the edits directly, since it runs
// before the calculation and not inside it.
void TFormPrecoItemBase::ReescalaParesCompra()
{
    const double compra = ExtraiValor(EditVlCompra->Text());
    for (const auto &[perc, valor] : ParesCompra())
        valor->SetText(FormatFloat(MascaraValor, ExtraiValor(perc->Text()) / 100 * compra));
}

// ---- handlers ----

void TFormPrecoItemBase::EditVlCompraEnter(QObject *sender)
{
    DestacaControle(sender);
    // Remembered so that the exit handler can tell a changed value from a visit that changed
    // nothing.
    VlCompraAnterior = EditVlCompra->Text();
}

void TFormPrecoItemBase::EditVlCompraExit(QObject *sender)
{
    RestauraCorControle(sender);
    // Rescaling without a change would lose precision, because the percentages are rounded. A
    // credit of 1 on a purchase of 300 is held as 0.33 %, and rescaling would turn it into 0.99.
    if (EditVlCompra->Text() != VlCompraAnterior)
        ReescalaParesCompra();
    Recalcula();
}

void TFormPrecoItemBase::bbValorFPEFreteClick(QObject *sender)
{
    // Flips the caption of the button that was pressed. The caption is the stored choice itself:
    // RetornaValores reads it back as S or N.
    if (auto *b = qobject_cast<TBitBtn *>(sender))
        b->SetCaption(b->Caption() == QLatin1String("%") ? QStringLiteral("$")
                                                         : QStringLiteral("%"));
    // Brings the credit edits in line with their boxes. The Recalcula below ends in
    // HabilitaCreditoICMS, which closes the first two again when there is a benefit.
    Habilita({EditPercCredICMS, EditVlCredICMS, EditPercBenefICMS, EditVlBenefICMS},
             cbAproveitaCred->Checked());
    Habilita({EditPercCredPisCofins, EditVlCredPisCofins}, cbAproveitaCredPisCofins->Checked());
    Habilita({EditPercCredIPI, EditVlCredIPI}, cbAproveitaCredIPI->Checked());
    Recalcula();
}

// Switches the final credit pair with the box; the pair EditPercCredICMS and EditVlCredICMS
// follows through the recalculation.
void TFormPrecoItemBase::finallick(QObject *)
{
    HabilitaPelaCaixa(cbAproveitaCred, {EditFinalPercCredICMS, EditFinalVlCredICMS});
}

void TFormPrecoItemBase::cbAproveitaCredPisCofinsClick(QObject *)
{
    HabilitaPelaCaixa(cbAproveitaCredPisCofins, {EditPercCredPisCofins, EditVlCredPisCofins});
}

void TFormPrecoItemBase::cbAproveitaCredIPIClick(QObject *)
{
    // These edits are read-only, so the box changes their enabled look and whether the credit
    // counts in the cost, not whether they can be typed in.
    HabilitaPelaCaixa(cbAproveitaCredIPI, {EditPercCredIPI, EditVlCredIPI});
}

void TFormPrecoItemBase::cbCalcIBSClick(QObject *)
{
    // Covers the four municipal and state edits in both price columns. The rates typed in the sale
    // tax rows stay open, whatever the box says.
    HabilitaPelaCaixa(cbCalcIBS,
                      {EditPIPercIBSMun, EditPIVlIBSMun, EditPIPercIBSUF, EditPIVlIBSUF,
                       EditPAPercIBSMun, EditPAVlIBSMun, EditPAPercIBSUF, EditPAVlIBSUF});
}

void TFormPrecoItemBase::cbCalcCBSClick(QObject *)
{
    HabilitaPelaCaixa(cbCalcCBS, {EditPIPercCBS, EditPIVlCBS, EditPAPercCBS, EditPAVlCBS});
}

void TFormPrecoItemBase::rgAprValoresClick(QObject *)
{
    Recalcula();
}

void TFormPrecoItemBase::bbOKClick(QObject *)
{
    // The handler checks the permission itself, so a call that does not come from a click cannot
    // confirm a simulation.
    if (!bbOK->Enabled())
        return;
    // PodeRetornar reads this flag, so it is set before the form closes.
    Confirmado = true;
    SetModalResult(mrOk);
    // The modal result closes a modal form; one shown without ShowModal has to be closed by hand.
    if (!IsModal())
        Close();
}

void TFormPrecoItemBase::BitBtn1Click(QObject *)
{
    Confirmado = false;
    Close();
}

void TFormPrecoItemBase::FormKeyDown(QObject *, int &key, TShiftState)
{
    // Any key other than Escape counts as typing, cursor keys included.
    if (key != VK_ESCAPE) {
        digitou_ = true;
        return;
    }
    // Clears the key so that Escape goes no further than this form.
    key = 0;
    if (!bbOK->Enabled() && digitou_ &&
        MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    Confirmado = false;
    Close();
}

void TFormPrecoItemBase::FormKeyPress(QObject *, QChar &key)
{
    EnterComoTab(this, key);
}

// ---- the composition of the item and DRE dialogs ----

TSTVenda RetornaSTVenda(int livro, int produto, double preco)
{
    // Asks the database for the ST of one product in one price book at the given price, which is
    // rounded by ArredondaPreco first. The casts give the function numeric arguments.
    const Variant st = RetornaValorSQL(
        QStringLiteral("select frrstvlst, frrstpercst from f_retornar_st(:0, :1, :2, "
                       "cast(:3 as numeric), cast(:4 as numeric))"),
        VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(livro), Variant(produto),
                    Variant(ArredondaPreco(preco)), Variant(1.0)}));
    // Read by position, so the order of the selected columns matters: the value first, then the
    // percentage.
    return {st[0].AsFloat(), st[1].AsFloat()};
}

// Queues the composition from a filled policy. The steps depend on each other through N: policy
// results first, then values on the chosen base, then IRPJ and CSLL on the margins, and the net
// profit last. Moving a step above one it reads would make it use the figures of the previous
// pass.
void TFormPrecoItemBase::CalculaComposicao(const TPoliticaPreco &p, double ideal)
{
    const bool dre = tipo_ == TTipo::DRE;

    // Results of the policy.
    PoePc(EditPercSTP, p.PercSTP());
    PoePc(EditPercCMV, p.PercCCom());
    PoePc(EditPIPercCCom, p.PercCCom());
    PoeVl(EditVlPrecoIdealMG, ideal);
    PoeVl(EditPIVl, ideal);
    PoeMargensMarkups(p);
    PoePc(EditPAPercMargem, p.PercMargemAtual());
    PoeVl(EditPAVlMargem, p.VlMargemAtual());
    PoePc(EditPAPercMark, p.PercMarkupAtual());
    PoeVl(EditPAVlMark, p.VlMarkupAtual());
    PoePc(EditPercProv, p.PercProv());
    PoePc(EditPIPercProv, p.PercProv());
    // Four decimals here, where the other percentages from the policy keep two.
    PoeVl4(EditPIPercCustoContabil, p.PercCustoContabil());

    // Values on the presentation base: the ideal or the current price.
    const bool baseIdeal = rgAprValores->ItemIndex() != 1;
    const double atual = N(EditVlPrecoAtual);
    // Reads back the ideal price queued above, so the values derive from the price with four
    // decimals that the user will see.
    const double precoIdeal = N(EditPIVl);
    // The base b follows the radio group, while precoIdeal and atual stay fixed for the figures
    // that belong to one column.
    const double b = baseIdeal ? precoIdeal : atual;
    for (const auto &[perc, valor] : {std::pair{EditPercComissao, EditVlComissao},
                                      {EditPercFreteSaida, EditVlFreteSaida},
                                      {EditPercComercial, EditVlComercial},
                                      {EditPercOutrasDespVenda, EditVlOutrasDespVenda},
                                      {EditPercICMS, EditVlICMS}})
        VlPorPerc(perc, valor, b);
    // The effective ICMS is the tax on the sale less the final credit, and never below zero: 36
    // less 24 shows 12, and 36 less 40 shows 0. It needs EditVlICMS, queued by the loop above.
    const double icmsEfet = N(EditVlICMS) - N(EditFinalVlCredICMS);
    PoeVl(EditVlICMSEfet, icmsEfet > 0 ? icmsEfet : 0);
    PoeVl(EditVlICMSOrig, b * N(EditPercICMSOrig) / 100);
    // The percentage is worked back from the value just queued: 12 on a base of 200 gives 6.00.
    PercPorVl(EditPercICMSEfet, EditVlICMSEfet, b);
    VlPorPerc(EditPercPis, EditVlPis, b);
    VlPorPerc(EditPercCofins, EditVlCofins, b);

    // IBS and CBS: the values on the base and the credits on the purchase value. The item
    // dialog always computes them on the ideal price and follows its boxes on the current
    // one; the DRE dialog follows its boxes on both, the columns' figures included.
    const double compra = N(EditVlCompra);
    // One row per tax, so the three share the same rules: the edits of the tax section, of the
    // credit and of the two price columns, with the box that governs them.
    struct TImpostoIBS
    {
        TEdit *perc, *valor, *percCred, *valorCred, *piPerc, *piValor, *paPerc, *paValor;
        bool calcula;
    };
    const bool ibs = cbCalcIBS->Checked(), cbs = cbCalcCBS->Checked();
    const TImpostoIBS impostos[] = {
        {EditPercIBSMun, EditVlIBSMun, EditPercCredIBSMun, EditVlCredIBSMun, EditPIPercIBSMun,
         EditPIVlIBSMun, EditPAPercIBSMun, EditPAVlIBSMun, ibs},
        {EditPercIBSUF, EditVlIBSUF, EditPercCredIBSUF, EditVlCredIBSUF, EditPIPercIBSUF,
         EditPIVlIBSUF, EditPAPercIBSUF, EditPAVlIBSUF, ibs},
        {EditPercCBS, EditVlCBS, EditPercCredCBS, EditVlCredCBS, EditPIPercCBS, EditPIVlCBS,
         EditPAPercCBS, EditPAVlCBS, cbs}};
    for (const TImpostoIBS &i : impostos) {
        // With the box off, the item dialog still fills these values while the ideal price is the
        // base, and shows 0 when the current price is. The DRE dialog shows 0 on both.
        if (i.calcula || (baseIdeal && !dre)) {
            VlPorPerc(i.perc, i.valor, b);
            VlPorPerc(i.percCred, i.valorCred, compra);
        } else {
            PoeVl(i.valor, 0);
            PoeVl(i.valorCred, 0);
        }
        if (i.calcula || !dre) {
            // The rate is taken from its edit and copied to both columns first, because the two
            // values below are computed from the copies. A rate of 10 % with prices of 200 and 180
            // gives 20 and 18.
            Poe(i.piPerc, i.perc->Text());
            Poe(i.paPerc, i.perc->Text());
            VlPorPerc(i.piPerc, i.piValor, precoIdeal);
            VlPorPerc(i.paPerc, i.paValor, atual);
        } else {
            PoePc(i.piPerc, 0);
            PoePc(i.paPerc, 0);
            PoeVl(i.piValor, 0);
            PoeVl(i.paValor, 0);
        }
    }

    VlPorPerc(EditPercDespFixa, EditVlDespFixa, b);
    VlPorPerc(EditPercSTP, EditVlSTP, b);
    // EditPercCMV was queued at the top with the policy's PercCCom, so this is the selling cost on
    // the base.
    VlPorPerc(EditPercCMV, EditVlCMV, b);
    VlPorPerc(EditPercMargemIdeal, EditVlMargemIdeal, b);
    VlPorPerc(EditPIPercIPIVenda, EditPIVlIPIVenda, precoIdeal);
    VlPorPerc(EditPAPercIPIVenda, EditPAVlIPIVenda, atual);
    // IRPJ and CSLL: on the gross margin under regime 1, on the price under the others.
    const bool sobreMargem = RegimeTributario() == 1;
    // Under regime 1 a rate of 15 % on a margin of 40 gives 6; under the others the same rate on a
    // price of 200 gives 30. The margin value must already be queued.
    VlPorPerc(EditPercIRPJ, EditVlIRPJ, sobreMargem ? N(EditVlMargemIdeal) : precoIdeal);
    VlPorPerc(EditPercCSLL, EditVlCSLL, sobreMargem ? N(EditVlMargemIdeal) : precoIdeal);
    // The current column uses the policy's current margin or the current price in the same way.
    VlPorPerc(EditPercIRPJAtual, EditVlIRPJAtual, sobreMargem ? N(EditPAVlMargem) : atual);
    VlPorPerc(EditPercCSLLAtual, EditVlCSLLAtual, sobreMargem ? N(EditPAVlMargem) : atual);
    // These two amounts come ready from the policy, which holds one version for the ideal price
    // and one for the current, so the radio group picks between them.
    PoeVl(EditPICMV, baseIdeal ? p.VlCMV() : p.VlCMVAtual());
    PoeVl(EditPIPMZ, baseIdeal ? p.VlPMZ() : p.VlPMZAtual());
    VlPorPerc(EditPIPercCCom, EditPIVlCCom, b);
    VlPorPerc(EditPIPercProv, EditPIVlProv, b);
    VlPorPerc(EditPercProv, EditVlProv, b);

    // ST of the sale (item dialog) at the ideal and at the current price.
    TSTVenda stIdeal, stAtual;
    // The two queries run on each recalculation of the item dialog; the DRE dialog makes none. A
    // blank or non-numeric code is sent as 0.
    if (!dre) {
        const int livro = EditLPCod->Text().trimmed().toInt();
        const int produto = EditProcod->Text().trimmed().toInt();
        stIdeal = RetornaSTVenda(livro, produto, ideal);
        stAtual = RetornaSTVenda(livro, produto, p.VlPrecoAtual);
        PoeVl(EditPIVlSTVenda, stIdeal.Valor);
        // Uses four decimals, unlike the other percentages in this column.
        PoeVl4(EditPIPercSTVenda, stIdeal.Perc);
        PoeVl(EditPAVlSTVenda, stAtual.Valor);
        PoeVl4(EditPAPercSTVenda, stAtual.Perc);
    }
    // The ST is added here because the policy's final price does not receive it.
    PoeVl(EditPIVlPrecoFinal, p.VlPrecoFinalIdeal() + stIdeal.Valor);
    PoeVl(EditPAVlPrecoFinal, p.VlPrecoFinalAtual() + stAtual.Valor);

    // Flexible.
    VlPorPerc(EditPercDesc, EditVlDesc, atual);
    // Discount and increase refer to the current price whatever the radio group says: 10 % on 200
    // is 20.
    VlPorPerc(EditPercAum, EditVlAum, atual);

    // Net profit.
    PoeVl(EditVlMargemFinalIdeal, N(EditVlMargemIdeal) - N(EditVlIRPJ) - N(EditVlCSLL));
    PoeVl(EditPAVlMargemFinal, p.VlMargemAtual() - N(EditVlIRPJAtual) - N(EditVlCSLLAtual));
    // The net margin is measured on the price left after both taxes. With a price of 200, a margin
    // of 40 and taxes of 6 and 3.6, the profit is 30.4 on 190.4, which gives 15.97 %. A divisor of
    // zero or less gives 0.
    const double divIdeal = N(EditPIVl) - N(EditVlIRPJ) - N(EditVlCSLL);
    PoePc(EditPercMargemFinalIdeal, divIdeal > 0 ? N(EditVlMargemFinalIdeal) / divIdeal * 100 : 0);
    const double divAtual = atual - N(EditVlIRPJAtual) - N(EditVlCSLLAtual);
    PoePc(EditPAPercMargemFinal, divAtual > 0 ? N(EditPAVlMargemFinal) / divAtual * 100 : 0);
}

// ---- shared layout and policy filling ----

void TFormPrecoItemBase::MontaCabecalho(QWidget *pai, QBoxLayout *coluna)
{
    QGridLayout *g = nullptr;
    coluna->addWidget(Grupo(pai, QStringLiteral("Produto"), g));
    Linha(g, QStringLiteral("Código"), {EditProcod});
    Linha(g, QStringLiteral("Descrição"), {EditProDes});
    Linha(g, QStringLiteral("Embalagem"), {EditUveDes});
    // Kept in a variable because the box itself takes a hint, unlike its neighbours.
    TGroupBox *livro = Grupo(pai, QStringLiteral("Livro"), g);
    livro->SetHint(QStringLiteral("Preço Ideal: é o preço sugerido pelo sistema."));
    coluna->addWidget(livro);
    Linha(g, QStringLiteral("Código"), {EditLPCod});
    Linha(g, QStringLiteral("Descrição"), {EditLPDes});
    Linha(g, QStringLiteral("UF"), {EditLPUF});
    coluna->addWidget(Grupo(pai, QStringLiteral("Dados Última Entrada"), g));
    Linha(g, QStringLiteral("Dt. Nota"), {EditDtUltEntr});
    Linha(g, QStringLiteral("Número"), {EditNFUltEntr});
    Linha(g, QStringLiteral("Série"), {EditSerieUltEntr});
    Linha(g, QStringLiteral("Fornecedor"), {EditForParCodUltEntr, EditForDesUltEntr});
}

// Lays out the entry costs. A null extra leaves an empty cell at the end of the other-expenses
// row, and a null depoisFrete drops the customs value row altogether.
void TFormPrecoItemBase::MontaEntradas(QGridLayout *g, QWidget *extra, QWidget *depoisFrete)
{
    // The leading null leaves the percentage column empty, so the purchase value stands above the
    // values of the rows below.
    Linha(g, QStringLiteral("Valor Compra"), {nullptr, EditVlCompra});
    Linha(g, QStringLiteral("+Frete NF"),
          {EditPercFreteNFEntrada, EditVlFreteNFEntrada, bbValorFPEFrete});
    if (depoisFrete)
        Linha(g, QStringLiteral("Valor Aduaneiro"), {nullptr, depoisFrete});
    Linha(g, QStringLiteral("+IPI"), {EditPercIPIEntrada, EditVlIPIEntrada, bbValorFPEIPI});
    Linha(g, QStringLiteral("+Substituição"), {EditPercST, EditVlST, bbValorFPEST});
    Linha(g, QStringLiteral("+Outras Desp."),
          {EditPercOutrasDespEntrada, EditVlOutrasDespEntrada, bbValorFPEOutrasDesp, extra});
    const QString hint = QStringLiteral("Outras Despesas de Fornecedor; ICMS de Importação");
    Linha(g, QStringLiteral("+Outras Desp. Compra"),
          {EditPercOutrasDespCompra, EditVlOutrasDespCompra, bbValorFPEOutrasDespCompra}, hint);
    EditPercOutrasDespCompra->SetHint(hint);
    EditVlOutrasDespCompra->SetHint(hint);
}

void TFormPrecoItemBase::MontaBlocoPreco(QBoxLayout *dir)
{
    QGridLayout *g = nullptr;
    dir->addWidget(Grupo(this, QStringLiteral("Preço"), g));
    // Row 0 is free because Linha starts at row 1. Each heading spans the percentage and value
    // columns of its price: 1 and 2 for the ideal, 3 and 4 for the current.
    g->addWidget(new TLabel(QStringLiteral("Informações sobre o Preço Ideal"), g->parentWidget()),
                 0, 1, 1, 2);
    g->addWidget(new TLabel(QStringLiteral("Informações sobre o Preço Atual"), g->parentWidget()),
                 0, 3, 1, 2);
    Linha(g, QStringLiteral("Preço"), {nullptr, EditPIVl, nullptr, EditVlPrecoAtual});
    EditPIVl->SetHint(QStringLiteral("PMZ + Margem"));
    Linha(g, QStringLiteral("IRPJ"),
          {EditPercIRPJ, EditVlIRPJ, EditPercIRPJAtual, EditVlIRPJAtual});
    Linha(g, QStringLiteral("CSLL"),
          {EditPercCSLL, EditVlCSLL, EditPercCSLLAtual, EditVlCSLLAtual});
    Linha(g, QStringLiteral("+ Lucro Bruto"),
          {EditPercMargemIdeal, EditVlMargemIdeal, EditPAPercMargem, EditPAVlMargem});
    Linha(g, QStringLiteral("+ IPI"),
          {EditPIPercIPIVenda, EditPIVlIPIVenda, EditPAPercIPIVenda, EditPAVlIPIVenda});
    // The ST row exists only where CriaComposicao was asked for it.
    if (EditPIPercSTVenda)
        Linha(g, QStringLiteral("+ ST"),
              {EditPIPercSTVenda, EditPIVlSTVenda, EditPAPercSTVenda, EditPAVlSTVenda});
    Linha(g, QStringLiteral("Preço Final"),
          {nullptr, EditPIVlPrecoFinal, nullptr, EditPAVlPrecoFinal});
    Linha(g, QStringLiteral("Markup"),
          {EditPercMarkupIdeal, EditVlMarkupIdeal, EditPAPercMark, EditPAVlMark});
    Linha(g, QStringLiteral("Lucro liquido"),
          {EditPercMargemFinalIdeal, EditVlMargemFinalIdeal, EditPAPercMargemFinal,
           EditPAVlMargemFinal});

    // From here g refers to the IBS/CBS box, so the order of the Grupo and Linha calls decides
    // which box a row joins.
    dir->addWidget(Grupo(this, QStringLiteral(" IBS / CBS "), g));
    Linha(g, QString(), {cbCalcIBS, nullptr, cbCalcCBS});
    Linha(g, QStringLiteral("+ IBS Mun"),
          {EditPIPercIBSMun, EditPIVlIBSMun, EditPAPercIBSMun, EditPAVlIBSMun});
    Linha(g, QStringLiteral("+ IBS UF"),
          {EditPIPercIBSUF, EditPIVlIBSUF, EditPAPercIBSUF, EditPAVlIBSUF});
    Linha(g, QStringLiteral("+ CBS"), {EditPIPercCBS, EditPIVlCBS, EditPAPercCBS, EditPAVlCBS});

    // The lower part is split in two: the discount and the radio group on the left, the cost
    // breakdown on the right.
    auto *baixo = new QHBoxLayout;
    dir->addLayout(baixo);
    auto *flexivel = new QVBoxLayout;
    baixo->addLayout(flexivel);
    flexivel->addWidget(Grupo(this, QStringLiteral("Flexível"), g));
    Linha(g, QStringLiteral("Desconto"), {EditPercDesc, EditVlDesc});
    Linha(g, QStringLiteral("Aumento"), {EditPercAum, EditVlAum});
    rgAprValores->setParent(this);
    flexivel->addWidget(rgAprValores);
    baixo->addWidget(Grupo(this, QString(), g));
    Linha(g, QStringLiteral("Custo Contábil"), {EditPIPercCustoContabil, EditPICustoContabil});
    Linha(g, QStringLiteral("+ Custo Com."), {EditPIPercCCom, EditPIVlCCom},
          QStringLiteral("Custo de Comercialização"));
    Linha(g, QStringLiteral("Valor Com."), {nullptr, EditPICMV},
          QStringLiteral("Custo da Mercadoria Vendida"));
    EditPICMV->SetHint(QStringLiteral("Custo Contábil + Custo de Comercialização"));
    Linha(g, QStringLiteral("+ Provisões"), {EditPIPercProv, EditPIVlProv});
    EditPIVlProv->SetHint(QStringLiteral("Despesas Operacionais + IRPJ/CSLL"));
    Linha(g, QStringLiteral("PMZ"), {nullptr, EditPIPMZ}, QStringLiteral("Produto Margem Zero"));
    EditPIPMZ->SetHint(QStringLiteral("Custo Contabil + Custo Com. + Provisões"));
    dir->addStretch(1);
}

// Copies the edits into the cost policy. The caller names the edit that holds the ICMS credit,
// since the item dialog uses the final credit and the earlier one the entry's own.
void TFormPrecoItemBase::PreencheCusto(TPoliticaCusto &custo, const TEdit *credICMS) const
{
    custo.SetVlCredICMS(N(credICMS));
    custo.SetVlCredICMSEfet(N(EditVlBenefICMS));
    custo.SetVlCredPisCofins(N(EditVlCredPisCofins));
    custo.SetVlCredIPI(N(EditVlCredIPI));
    custo.VlMercadoria = N(EditVlCompra);
    custo.VlIPI = N(EditVlIPIEntrada);
    custo.VlFrete = N(EditVlFreteNFEntrada);
    custo.VlOutrasDesp = N(EditVlOutrasDespEntrada);
    custo.VlOutrasDespForn = N(EditVlOutrasDespCompra);
    custo.VlDesconto = N(EditVlNFDesc);
    custo.VlST = N(EditVlST);
    // The credits above are passed whether or not they are used; these flags tell the policy which
    // to take.
    custo.SetAproveitaCredICMS(cbAproveitaCred->Checked());
    custo.SetAproveitaCredPisCofins(cbAproveitaCredPisCofins->Checked());
    custo.SetAproveitaCredIPI(cbAproveitaCredIPI->Checked());
}

// Fills the percentages and the current and future prices. The two costs are left to the caller,
// who must set them before asking the policy for a price.
void TFormPrecoItemBase::PreenchePolitica(TPoliticaPreco &p, const TEdit *ipiVenda) const
{
    p.DespesasVenda().PercComissao = N(EditPercComissao);
    p.DespesasVenda().PercFreteSaida = N(EditPercFreteSaida);
    p.DespesasVenda().PercComercial = N(EditPercComercial);
    p.DespesasVenda().PercOutrasDespVenda = N(EditPercOutrasDespVenda);
    TImpostos &imp = p.Impostos();
    imp.PercICMS = N(EditPercICMS);
    imp.PercPis = N(EditPercPis);
    imp.PercCofins = N(EditPercCofins);
    imp.PercIPIVenda = N(ipiVenda);
    // The test for null serves the dialog without these boxes. When a box is missing or off, the
    // rates are not passed and the policy keeps its initial ones.
    if (cbCalcIBS && cbCalcIBS->Checked()) {
        imp.PercIBSMun = N(EditPercIBSMun);
        imp.PercRedIBSMun = N(EditPercCredIBSMun);
        imp.PercIBSUF = N(EditPercIBSUF);
        imp.PercRedIBSUF = N(EditPercCredIBSUF);
    }
    if (cbCalcCBS && cbCalcCBS->Checked()) {
        imp.PercCBS = N(EditPercCBS);
        imp.PercRedCBS = N(EditPercCredCBS);
    }
    p.Previsao().PercIRPJ = N(EditPercIRPJ);
    p.Previsao().PercCSLL = N(EditPercCSLL);
    p.Previsao().PercDespFixa = N(EditPercDespFixa);
    p.PercMargemIdeal = N(EditPercMargemIdeal);
    // Reads as 0 on a dialog that has no future price edit.
    p.VlPrecoFuturo = N(EditVlPrecoFuturo);
    p.VlPrecoAtual = N(EditVlPrecoAtual);
}

// Lays out the current, future and ideal prices with their margins. The PMZ edit comes from the
// caller because it belongs to the derived dialog.
void TFormPrecoItemBase::MontaPrecosFlexivel(QBoxLayout *coluna, TEdit *pmz)
{
    QGridLayout *g = nullptr;
    coluna->addWidget(Grupo(this, QStringLiteral("Preços"), g));
    Linha(g, QStringLiteral("Preço Atual"), {nullptr, EditVlPrecoAtual});
    Linha(g, QStringLiteral("Markup Atual"), {EditPercMarkupAtual, EditVlMarkupAtual});
    Linha(g, QStringLiteral("Margem Atual"), {EditPercMargemAtual, EditVlMargemAtual});
    Linha(g, QStringLiteral("Preço Futuro"), {nullptr, EditVlPrecoFuturo});
    Linha(g, QStringLiteral("Mark. Futuro"), {EditPercMarkupFuturo, EditVlMarkupFuturo});
    Linha(g, QStringLiteral("Marg. Futuro"), {EditPercMargemFuturo, EditVlMargemFuturo});
    Linha(g, QStringLiteral("PMZ"), {nullptr, pmz});
    Linha(g, QStringLiteral("Preço Ideal"), {nullptr, EditVlPrecoIdealMG});
    Linha(g, QStringLiteral("+ Marg. Ideal"), {EditPercMargemIdeal, EditVlMargemIdeal});
    Linha(g, QStringLiteral("+ Mark. Ideal"), {EditPercMarkupIdeal, EditVlMarkupIdeal});
    coluna->addWidget(Grupo(this, QStringLiteral("Flexível"), g));
    Linha(g, QStringLiteral("Desconto"), {EditPercDesc, EditVlDesc});
    Linha(g, QStringLiteral("Aumento"), {EditPercAum, EditVlAum});
}

void TFormPrecoItemBase::PoeMargensMarkups(const TPoliticaPreco &p)
{
    PoePc(EditPercMarkupIdeal, p.PercMarkupIdeal());
    PoeMargensFuturaAtual(p);
}

// Turns the radio index into a price; with nothing selected the index is -1 and the ideal price is
// taken. Inside Calcula it sees the ideal price just queued, so that must be written first.
double TFormPrecoItemBase::PrecoReferencia() const
{
    const int item = rgAprValores->ItemIndex();
    return N(item == 1 ? EditVlPrecoFuturo : item == 2 ? EditVlPrecoAtual : EditVlPrecoIdealMG);
}

// Spreads the percentages over one reference price b: with b at 200, an ICMS of 18 % shows 36. The
// IPI edits come from the caller because their names differ between dialogs.
void TFormPrecoItemBase::ValoresNaReferencia(double b, TEdit *percIPI, TEdit *vlIPI)
{
    const std::pair<TEdit *, TEdit *> pares[] = {{EditPercComissao, EditVlComissao},
                                                 {EditPercFreteSaida, EditVlFreteSaida},
                                                 {EditPercComercial, EditVlComercial},
                                                 {EditPercOutrasDespVenda, EditVlOutrasDespVenda},
                                                 {EditPercICMS, EditVlICMS},
                                                 {percIPI, vlIPI},
                                                 {EditPercPis, EditVlPis},
                                                 {EditPercCofins, EditVlCofins},
                                                 {EditPercIRPJ, EditVlIRPJ},
                                                 {EditPercCSLL, EditVlCSLL},
                                                 {EditPercDespFixa, EditVlDespFixa},
                                                 {EditPercSTP, EditVlSTP},
                                                 {EditPercMargemIdeal, EditVlMargemIdeal}};
    for (const auto &[perc, valor] : pares)
        if (perc)
            VlPorPerc(perc, valor, b);
    // These two stay on the current price even when b is another one, since they are the room to
    // move around the price in force.
    VlPorPerc(EditPercDesc, EditVlDesc, N(EditVlPrecoAtual));
    VlPorPerc(EditPercAum, EditVlAum, N(EditVlPrecoAtual));
}

void TFormPrecoItemBase::ParesCompraEVenda()
{
    for (const auto &[perc, valor] : ParesCompra())
        Par(perc, valor, EditVlCompra);
    // Four sale percentages whose values the user may also type, so they need a pair that converts
    // in both directions over the ideal price.
    for (const auto &[perc, valor] : {std::pair{EditPercComissao, EditVlComissao},
                                      {EditPercComercial, EditVlComercial},
                                      {EditPercOutrasDespVenda, EditVlOutrasDespVenda},
                                      {EditPercMargemIdeal, EditVlMargemIdeal}})
        Par(perc, valor, EditVlPrecoIdealMG);
}

// Builds the left column whole and hands back the other two still empty. On return g is the grid
// of the entry costs, so the caller must call Grupo before adding rows of its own.
QBoxLayout *TFormPrecoItemBase::MontaColunaEntradas(QBoxLayout *&esq, QBoxLayout *&meio,
                                                    QBoxLayout *&dir, QGridLayout *&g,
                                                    const QString &custoCompra)
{
    QBoxLayout *raiz = MontaColunas(esq, meio, dir);
    MontaCabecalho(this, esq);
    esq->addWidget(Grupo(this, QStringLiteral("Custos/Créditos ( Entrada )"), g));
    MontaEntradas(g);
    MontaCreditos(g, custoCompra);
    esq->addStretch(1);
    return raiz;
}

// Finishes the middle column, fills the right one and puts the buttons under all three. Call it
// last, as the stretch it adds closes the middle column.
void TFormPrecoItemBase::MontaProvisoesEPreco(QBoxLayout *meio, QBoxLayout *dir, QBoxLayout *raiz)
{
    QGridLayout *g = nullptr;
    meio->addWidget(Grupo(this, QStringLiteral("Provisões"), g));
    Linha(g, QStringLiteral("+ Desp. Fixa"), {EditPercDespFixa, EditVlDespFixa});
    Linha(g, QStringLiteral("Total de provisões"), {EditPercProv, EditVlProv});
    meio->addStretch(1);
    MontaBlocoPreco(dir);
    raiz->addWidget(MontaBotoes(QStringLiteral("**** MODO DE SIMULAÇÃO ****")));
}

void TFormPrecoItemBase::PreencheDespesasDaLinha(TDataSet &l, const QString &mascaraValor,
                                                 const QString &mascaraPerc)
{
    // Does not test for null: the edits below are created by the base constructor and so exist in
    // every dialog.
    auto v = [&](TEdit *e, const char *campo, const QString &mascara) {
        e->SetText(FormatFloat(mascara, l.FieldByName(QString::fromLatin1(campo)).AsFloat()));
    };
    v(EditVlCredPisCofins, "estvlcredpiscofinsultentr", mascaraValor);
    v(EditPercCredPisCofins, "estperccredpiscofinsultentr", mascaraPerc);
    v(EditCustoContabil, "estcustoreal", mascaraValor);
    v(EditPercComissao, "precoperccom", mascaraPerc);
    v(EditPercFreteSaida, "lppercfrete", mascaraPerc);
    v(EditPercComercial, "precoperccomercial", mascaraPerc);
    v(EditPercOutrasDespVenda, "precopercoutrasdespvenda", mascaraPerc);
    v(EditPercICMS, "gtaliqefet", mascaraPerc);
}

void TFormPrecoItemBase::PintaMargensPrecos()
{
    // The three references are the ideal margin, markup and price. With an ideal margin of 20, a
    // current margin of 18 turns red and one of 20 stays black.
    const double margem = N(EditPercMargemIdeal), markup = N(EditPercMarkupIdeal),
                 ideal = N(EditVlPrecoIdealMG);
    Pinta(EditPercMargemFuturo, margem);
    Pinta(EditPercMargemAtual, margem);
    Pinta(EditPercMarkupFuturo, markup);
    Pinta(EditPercMarkupAtual, markup);
    Pinta(EditVlPrecoFuturo, ideal);
    Pinta(EditVlPrecoAtual, ideal);
}

// Creates the form's main layout with three columns side by side and returns the outer one, to
// which the button row is added later. When conteudoRolavel is given, the left column goes inside
// a scroll box and the pointer receives its content widget.
QBoxLayout *TFormPrecoItemBase::MontaColunas(QBoxLayout *&esq, QBoxLayout *&meio, QBoxLayout *&dir,
                                             QWidget **conteudoRolavel)
{
    // Passing this installs the layout on the form, and a widget holds one layout, so the method
    // runs once per dialog.
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    auto *colunas = new QHBoxLayout;
    raiz->addLayout(colunas, 1);
    if (conteudoRolavel) {
        auto *rolagem = new TScrollBox(this);
        rolagem->SetName(QStringLiteral("ScrollBox1"));
        rolagem->setWidgetResizable(true);
        rolagem->setMinimumWidth(430);
        *conteudoRolavel = new QWidget;
        // The scroll box takes ownership of the content widget, which was created without a
        // parent.
        rolagem->setWidget(*conteudoRolavel);
        esq = new QVBoxLayout(*conteudoRolavel);
        colunas->addWidget(rolagem);
    } else {
        esq = new QVBoxLayout;
        colunas->addLayout(esq);
    }
    meio = new QVBoxLayout;
    dir = new QVBoxLayout;
    colunas->addLayout(meio);
    colunas->addLayout(dir);
    return raiz;
}

void TFormPrecoItemBase::MontaDespesasVenda(QGridLayout *g)
{
    Linha(g, QStringLiteral("+ Comissão"), {EditPercComissao, EditVlComissao});
    Linha(g, QStringLiteral("+ Frete (Livro)"), {EditPercFreteSaida, EditVlFreteSaida});
    Linha(g, QStringLiteral("+ Comercial"), {EditPercComercial, EditVlComercial});
    Linha(g, QStringLiteral("+ Outras Desp. Venda"),
          {EditPercOutrasDespVenda, EditVlOutrasDespVenda});
}

void TFormPrecoItemBase::MontaImpostosVenda(QGridLayout *g)
{
    Linha(g, QStringLiteral("+ PIS"), {EditPercPis, EditVlPis});
    Linha(g, QStringLiteral("+ COFINS"), {EditPercCofins, EditVlCofins});
    // Without CriaComposicao the IBS edits are null, and the group ends after PIS and COFINS. The
    // hint below also relies on EditVlCMV, made by the same method.
    if (!EditPercIBSMun)
        return;
    Linha(g, QStringLiteral("+ IBS Mun"),
          {EditPercIBSMun, EditVlIBSMun, EditPercCredIBSMun, EditVlCredIBSMun});
    Linha(g, QStringLiteral("+ IBS UF"),
          {EditPercIBSUF, EditVlIBSUF, EditPercCredIBSUF, EditVlCredIBSUF});
    Linha(g, QStringLiteral("+ CBS"), {EditPercCBS, EditVlCBS, EditPercCredCBS, EditVlCredCBS});
    Linha(g, QStringLiteral("Custo de Com."), {EditPercCMV, EditVlCMV});
    EditVlCMV->SetHint(QStringLiteral("Despesas de venda + Impostos"));
}

// Lays out the deductions and the two resulting costs. The caption of the purchase cost comes from
// the caller because the dialogs word it differently.
void TFormPrecoItemBase::MontaCreditos(QGridLayout *g, const QString &custoCompra)
{
    Linha(g, QStringLiteral("- Desconto"), {EditPercNFDesc, EditVlNFDesc});
    Linha(g, QStringLiteral("- Créd ICMS"),
          {EditFinalPercCredICMS, EditFinalVlCredICMS, cbAproveitaCred});
    // The effective credit row belongs to the composition dialogs; where its edits are null the
    // row is left out.
    if (EditFinalPercCredICMSEfet)
        Linha(g, QStringLiteral("Créd ICMS Efet."),
              {EditFinalPercCredICMSEfet, EditFinalVlCredICMSEfet, bbInfoCredICMSEfet});
    Linha(g, QStringLiteral("- Créd Pis/Cofins"),
          {EditPercCredPisCofins, EditVlCredPisCofins, cbAproveitaCredPisCofins});
    Linha(g, QStringLiteral("- Créd IPI"), {EditPercCredIPI, EditVlCredIPI, cbAproveitaCredIPI});
    Linha(g, custoCompra, {nullptr, EditCustoCompra});
    Linha(g, QStringLiteral("Custo Contábil"), {nullptr, EditCustoContabil});
}

void TFormPrecoItemBase::MontaSTPICMS(QGridLayout *g)
{
    const QString hint = QStringLiteral("Soma Total dos Percentuais");
    Linha(g, QStringLiteral("STP"), {EditPercSTP, EditVlSTP}, hint);
    EditPercSTP->SetHint(hint);
    EditVlSTP->SetHint(QStringLiteral("Despesas de Venda + Impostos + Provisões"));
    // The info button may be null, in which case Linha just leaves its cell empty.
    Linha(g, QStringLiteral("+ ICMS"), {EditPercICMS, EditVlICMS, bbInfoICMSOrig});
}

// Queues the two costs and also returns them unrounded, so the caller can choose between full
// precision and the four decimals that N would read back. The last edit is null on the earlier
// dialog, where Poe ignores it.
void TFormPrecoItemBase::EscreveCustos(TPoliticaCusto &custo, double &compra, double &contabil)
{
    compra = custo.CustoCompra();
    contabil = custo.CustoContabil();
    PoeVl(EditCustoCompra, compra);
    PoeVl(EditCustoContabil, contabil);
    PoeVl(EditPICustoContabil, contabil);
}
