/*
 * Lets the user price one product of a purchase order, compares its cost, margin and sale price
 * with the current ones and writes it as a line of the order. The text boxes hold the working
 * state: handlers read numbers out of them and write formatted results back, and politica_ holds
 * the product's pricing data between recalculations. The product's boxes must be filled and
 * CarregaDadosFiscaisPreco run before the dialog is shown, since FormShow starts from the package
 * price and the policy. A price change passes through the percentage lines in Linhas and then
 * RecalculaCustos, which needs their unit values. IncluiItem checks the entry and has GravaItem
 * post it to the order's item dataset.
 */
#include "stock/FormPedCompraIncluiPCI.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "products/PercValorEdits.h"
#include "products/PoliticaCusto.h"
#include "products/PoliticaPreco.h"
#include "stock/DMPC.h"
#include "stock/FormPedCompra.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Two decimals serve package amounts and percentages; four serve unit amounts, which come from
// dividing a package price and would lose too much at two.
const QString MascaraDuas = QStringLiteral("#,##0.00");
const QString MascaraQuatro = QStringLiteral("#,##0.0000");

// A text box of the dialog under its caption, read-only (button-face) when asked.
TEdit *CaixaItemPC(QWidget *pai, QGridLayout *grade, int linha, int coluna, const char *rotulo,
                   const char *nome, bool somenteLeitura, int largura = 90)
{
    // The caption takes row linha and the box the row below it, so callers advance linha by two
    // for each band of boxes. An empty caption leaves its cell blank, as for a description box
    // next to its code.
    if (rotulo && *rotulo)
        grade->addWidget(new TLabel(QString::fromUtf8(rotulo), pai), linha, coluna);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->setMaximumWidth(largura);
    if (somenteLeitura) {
        e->SetReadOnly(true);
        e->SetColor(clBtnFace);
        // Without a focus policy the box is skipped by Tab and by the arrow keys, which
        // FormKeyDown turns into focus moves.
        e->setFocusPolicy(Qt::NoFocus);
    }
    grade->addWidget(e, linha + 1, coluna);
    return e;
}

// The boxes are filled through masks with a thousands separator, so their text goes through
// ExtraiValor instead of a plain conversion.
double NumeroItemPC(const TEdit *e)
{
    return ExtraiValor(e->Text());
}

} // namespace

// Builds the whole screen in code, then the percentage lines, then the event handlers, in that
// order because the lines and handlers use the boxes. The order form is kept in pedido_ and must
// outlive the dialog, since GravaItem reaches the datasets through it.
TFormPedCompraIncluiPCI::TFormPedCompraIncluiPCI(TFormPedCompra *pedido)
    : TFormBase(pedido), pedido_(pedido)
{
    setObjectName(QStringLiteral("FormPedCompraIncluiPCI"));
    // With a parent, a Qt widget would otherwise be embedded in it; the flag gives the dialog a
    // window of its own.
    setWindowFlag(Qt::Window);
    SetCaption(QStringLiteral("Incluir Item no Pedido [v19.02.21.01]"));
    // The form has to see keys before the focused box does, or Escape and the arrows would not
    // reach FormKeyDown.
    SetKeyPreview(true);
    resize(1000, 760);
    QWidget *p = Cliente();
    auto *v = new QVBoxLayout(p);

    auto *gProduto = new TGroupBox(p);
    gProduto->SetName(QStringLiteral("GroupProduto"));
    gProduto->SetCaption(QStringLiteral("Produto"));
    auto *gp = new QGridLayout(gProduto);
    EditProcod = CaixaItemPC(gProduto, gp, 0, 0, "Produto", "EditProcod", true, 80);
    EditProDes = CaixaItemPC(gProduto, gp, 0, 1, "", "EditProDes", true, 320);
    // Holds the packaging code, hidden from the user. GravaItem stores it in pciuvecod and looks
    // up the weight with it.
    EditEmb = CaixaItemPC(gProduto, gp, 0, 2, "", "EditEmb", true, 60);
    EditEmb->setVisible(false);
    EditUveDes = CaixaItemPC(gProduto, gp, 0, 3, "Embalagem", "EditUveDes", true, 140);
    EditFPECodProForn =
        CaixaItemPC(gProduto, gp, 0, 4, "Código do Fornecedor", "EditFPECodProForn", true, 120);
    EditMult = CaixaItemPC(gProduto, gp, 0, 5, "Mult", "EditMult", true, 60);
    EditUN = CaixaItemPC(gProduto, gp, 0, 6, "UN", "EditUN", true, 50);
    EditNCM = CaixaItemPC(gProduto, gp, 2, 0, "NCM", "EditNCM", true, 90);
    EditAliq = CaixaItemPC(gProduto, gp, 2, 1, "Alíq.", "EditAliq", true, 60);
    EditCST = CaixaItemPC(gProduto, gp, 2, 2, "CST", "EditCST", true, 50);
    EditPercRed = CaixaItemPC(gProduto, gp, 2, 3, "(%) Redução", "EditPercRed", true, 60);
    EditGTCod = CaixaItemPC(gProduto, gp, 2, 4, "Tributação", "EditGTCod", true, 60);
    EditGTDes = CaixaItemPC(gProduto, gp, 2, 5, "", "EditGTDes", true, 200);
    EditUltData = CaixaItemPC(gProduto, gp, 4, 0, "Última Entrada: Data", "EditUltData", true);
    EditUltQtde = CaixaItemPC(gProduto, gp, 4, 1, "Qtde", "EditUltQtde", true);
    EditUltValor = CaixaItemPC(gProduto, gp, 4, 2, "Valor", "EditUltValor", true);
    EditUltCusto = CaixaItemPC(gProduto, gp, 4, 3, "Custo de Compra", "EditUltCusto", true);
    v->addWidget(gProduto);

    auto *meio = new QHBoxLayout;
    auto *gCustos = new TGroupBox(p);
    gCustos->SetName(QStringLiteral("GroupCustos"));
    gCustos->SetCaption(QStringLiteral("Custos"));
    auto *gc = new QGridLayout(gCustos);
    gc->addWidget(new TLabel(QStringLiteral("%"), gCustos), 0, 1);
    gc->addWidget(new TLabel(QStringLiteral("R$ (Fornec)"), gCustos), 0, 2);
    gc->addWidget(new TLabel(QStringLiteral("R$ (Embal.)"), gCustos), 0, 3);
    // One row of the cost grid: its label, the object names of its boxes and the addresses of the
    // members that receive them. A null perc marks a row without a percentage, and its ePerc is
    // null too. The package amount (forn) goes to column 2 and the unit amount (emb) to column 3.
    struct TLinhaCusto
    {
        const char *rotulo;
        const char *perc, *forn, *emb;
        TEdit **ePerc, **eForn, **eEmb;
        bool somenteLeitura;
    };
    // The two cost rows are read-only because RecalculaCustos computes them; the others take
    // input.
    const TLinhaCusto linhas[] = {
        {"Valor Compra", nullptr, "EditVlCompra", "EditVlUnCompra", nullptr, &EditVlCompra,
         &EditVlUnCompra, false},
        {"+Frete", "EditPercFrete", "EditVlFrete", "EditVlUnFrete", &EditPercFrete, &EditVlFrete,
         &EditVlUnFrete, false},
        {"+IPI", "EditPercIPI", "EditVlIPI", "EditVlUnIPI", &EditPercIPI, &EditVlIPI, &EditVlUnIPI,
         false},
        {"+Substituição", "EditPercST", "EditVlST", "EditVlUnST", &EditPercST, &EditVlST,
         &EditVlUnST, false},
        {"+Outras Desp.", "EditPercOutrasDesp", "EditVlOutrasDesp", "EditVlUnOutrasDesp",
         &EditPercOutrasDesp, &EditVlOutrasDesp, &EditVlUnOutrasDesp, false},
        {"+Desp. Forn.", "EditPercDespForn", "EditVlDespForn", "EditVlUnDespForn",
         &EditPercDespForn, &EditVlDespForn, &EditVlUnDespForn, false},
        {"-Desconto", "EditPercDesc", "EditVlDesc", "EditVlUnDesc", &EditPercDesc, &EditVlDesc,
         &EditVlUnDesc, false},
        {"Custo Compra", nullptr, "EditTotCustoCompra", "EditCustoCompra", nullptr,
         &EditTotCustoCompra, &EditCustoCompra, true},
        {"-Cred ICMS", "EditPercCredICMS", "EditVlCredICMS", "EditVlUnCredICMS", &EditPercCredICMS,
         &EditVlCredICMS, &EditVlUnCredICMS, false},
        {"-Cred Pis/Cofins", "EditPercCredPisCofins", "EditVlCredPisCofins",
         "EditVlUnCredPisCofins", &EditPercCredPisCofins, &EditVlCredPisCofins,
         &EditVlUnCredPisCofins, false},
        {"Custo Contabil", nullptr, "EditTotCustoContabil", "EditCustoContabil", nullptr,
         &EditTotCustoContabil, &EditCustoContabil, true}};
    // Row 0 holds the column headings.
    int l = 1;
    for (const TLinhaCusto &c : linhas) {
        gc->addWidget(new TLabel(QString::fromUtf8(c.rotulo), gCustos), l, 0);
        auto caixa = [&](const char *nome, int coluna) {
            auto *e = new TEdit(gCustos);
            e->SetName(QString::fromLatin1(nome));
            e->setMaximumWidth(110);
            if (c.somenteLeitura) {
                e->SetReadOnly(true);
                e->SetColor(clBtnFace);
                e->setFocusPolicy(Qt::NoFocus);
            }
            gc->addWidget(e, l, coluna);
            return e;
        };
        // This test also protects the dereference, as ePerc is null in rows without a percentage.
        if (c.perc)
            *c.ePerc = caixa(c.perc, 1);
        *c.eForn = caixa(c.forn, 2);
        *c.eEmb = caixa(c.emb, 3);
        ++l;
    }
    cbAproveitaCred = new TCheckBox(gCustos);
    cbAproveitaCred->SetName(QStringLiteral("cbAproveitaCred"));
    cbAproveitaCred->SetCaption(QStringLiteral("Aproveita Crédito ICMS"));
    // Starts checked, which matches the credit boxes being created editable. The click handler is
    // attached further down, so this call cannot start a recalculation while the form is half
    // built.
    cbAproveitaCred->SetChecked(true);
    gc->addWidget(cbAproveitaCred, l++, 0, 1, 4);
    gc->addWidget(new TLabel(QStringLiteral("Quantidade"), gCustos), l, 0);
    EditQtde = new TEdit(gCustos);
    EditQtde->SetName(QStringLiteral("EditQtde"));
    EditQtde->setMaximumWidth(110);
    gc->addWidget(EditQtde, l, 1);
    gc->addWidget(new TLabel(QStringLiteral("Qtde. Unit."), gCustos), l, 2);
    // Quantity in units, filled by EditQtdeKeyUp from the quantity in packages. IncluiItem refuses
    // the item while it is blank.
    EditQtdeUnit = new TEdit(gCustos);
    EditQtdeUnit->SetName(QStringLiteral("EditQtdeUnit"));
    EditQtdeUnit->SetReadOnly(true);
    EditQtdeUnit->SetColor(clBtnFace);
    EditQtdeUnit->setMaximumWidth(110);
    gc->addWidget(EditQtdeUnit, l, 3);
    meio->addWidget(gCustos);

    auto *direita = new QVBoxLayout;
    // In the first three columns each band reads as simulated, current and difference.
    // CarregaDadosFiscaisPreco fills the current and ideal figures, and RecalculaCustos the
    // simulated ones and the differences.
    auto *gSim = new TGroupBox(p);
    gSim->SetName(QStringLiteral("GroupSimulacao"));
    gSim->SetCaption(QStringLiteral("Simulação"));
    auto *gs = new QGridLayout(gSim);
    EditPMZ = CaixaItemPC(gSim, gs, 0, 0, "PMZ Compra", "EditPMZ", true);
    EditPMZAtual = CaixaItemPC(gSim, gs, 0, 1, "PMZ Atual", "EditPMZAtual", true);
    EditPMZDif = CaixaItemPC(gSim, gs, 0, 2, "(%) Dif.", "EditPMZDif", true);
    EditSTP = CaixaItemPC(gSim, gs, 0, 3, "STP", "EditSTP", true);
    EditMarg = CaixaItemPC(gSim, gs, 2, 0, "Marg. Compra", "EditMarg", true);
    EditMargAtual = CaixaItemPC(gSim, gs, 2, 1, "Marg. Atual", "EditMargAtual", true);
    EditMargDif = CaixaItemPC(gSim, gs, 2, 2, "(%) Dif.", "EditMargDif", true);
    EditMargIdeal = CaixaItemPC(gSim, gs, 2, 3, "Marg. Ideal", "EditMargIdeal", true);
    EditPreco = CaixaItemPC(gSim, gs, 4, 0, "Preço Compra", "EditPreco", true);
    EditPrecoAtual = CaixaItemPC(gSim, gs, 4, 1, "Preço Atual", "EditPrecoAtual", true);
    EditPrecoDif = CaixaItemPC(gSim, gs, 4, 2, "(%) Dif.", "EditPrecoDif", true);
    EditPrecoIdeal = CaixaItemPC(gSim, gs, 4, 3, "Preço Ideal", "EditPrecoIdeal", true);
    EditLPCod = CaixaItemPC(gSim, gs, 6, 0, "Livro", "EditLPCod", true);
    EditLPDes = CaixaItemPC(gSim, gs, 6, 1, "", "EditLPDes", true, 200);
    direita->addWidget(gSim);
    auto *gComp = new TGroupBox(p);
    gComp->SetName(QStringLiteral("GroupComparativo"));
    gComp->SetCaption(QStringLiteral("Comparativo"));
    auto *gk = new QGridLayout(gComp);
    // The two current-cost boxes are inputs of RecalculaCustos, which reads them as the reference
    // for the differences.
    EditCompCustoCompra = CaixaItemPC(gComp, gk, 0, 0, "Custo Compra", "EditCompCustoCompra", true);
    EditCustoCompraAtual =
        CaixaItemPC(gComp, gk, 0, 1, "Custo Atual", "EditCustoCompraAtual", true);
    EditCustoCompraDif = CaixaItemPC(gComp, gk, 0, 2, "(%) Dif.", "EditCustoCompraDif", true);
    EditCompCustoContabil =
        CaixaItemPC(gComp, gk, 2, 0, "Custo Contábil", "EditCompCustoContabil", true);
    EditCustoContabilAtual =
        CaixaItemPC(gComp, gk, 2, 1, "Custo Atual", "EditCustoContabilAtual", true);
    EditCustoContabilDif = CaixaItemPC(gComp, gk, 2, 2, "(%) Dif.", "EditCustoContabilDif", true);
    direita->addWidget(gComp);
    auto *gEst = new TGroupBox(p);
    gEst->SetName(QStringLiteral("GroupEstoque"));
    gEst->SetCaption(QStringLiteral("Estoque"));
    auto *ge = new QGridLayout(gEst);
    EditEstFisico = CaixaItemPC(gEst, ge, 0, 0, "Físico", "EditEstFisico", true);
    EditEstDias = CaixaItemPC(gEst, ge, 0, 1, "Dias", "EditEstDias", true);
    EditEstIdeal = CaixaItemPC(gEst, ge, 0, 2, "Ideal", "EditEstIdeal", true);
    EditEstSugestao = CaixaItemPC(gEst, ge, 0, 3, "Sugestao", "EditEstSugestao", true);
    direita->addWidget(gEst);
    direita->addStretch(1);
    meio->addLayout(direita, 1);
    v->addLayout(meio, 1);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    bbIncluirItem = new TButton(QStringLiteral("&Incluir"), p);
    bbIncluirItem->SetName(QStringLiteral("bbIncluirItem"));
    bbCancelar = new TButton(QStringLiteral("&Cancelar"), p);
    bbCancelar->SetName(QStringLiteral("bbCancelar"));
    botoes->addWidget(bbIncluirItem);
    botoes->addWidget(bbCancelar);
    v->addLayout(botoes);

    // Handed to each percentage line as its callback, so that a change in a line can refresh the
    // costs.
    auto recalcula = [this] { RecalculaCustos(); };
    // Each tuple is percentage, unit amount, package amount, which is not the order of the grid
    // columns. PIS/COFINS must stay last, because CarregaCreditoPisCofins reaches its line through
    // Linhas.back().
    for (const auto &[perc, un, forn] :
         std::initializer_list<std::tuple<TEdit *, TEdit *, TEdit *>>{
             {EditPercFrete, EditVlUnFrete, EditVlFrete},
             {EditPercIPI, EditVlUnIPI, EditVlIPI},
             {EditPercST, EditVlUnST, EditVlST},
             {EditPercOutrasDesp, EditVlUnOutrasDesp, EditVlOutrasDesp},
             {EditPercDespForn, EditVlUnDespForn, EditVlDespForn},
             {EditPercDesc, EditVlUnDesc, EditVlDesc},
             {EditPercCredICMS, EditVlUnCredICMS, EditVlCredICMS},
             {EditPercCredPisCofins, EditVlUnCredPisCofins, EditVlCredPisCofins}})
        Linhas.push_back(
            new TPercValorEditsTotal(perc, un, forn, EditVlUnCompra, EditVlCompra, recalcula));

    bbIncluirItem->OnClick = {this, &TFormPedCompraIncluiPCI::bbIncluirItemClick};
    bbCancelar->OnClick = {this, &TFormPedCompraIncluiPCI::bbCancelarClick};
    EditVlUnCompra->OnExit = {this, &TFormPedCompraIncluiPCI::EditVlUnCompraExit};
    EditVlCompra->OnExit = {this, &TFormPedCompraIncluiPCI::EditVlCompraExit};
    // Despite their names, the EditQtdeUnit handlers serve EditQtde, the box the user types in.
    EditQtde->OnEnter = {this, &TFormPedCompraIncluiPCI::EditQtdeUnitEnter};
    EditQtde->OnExit = {this, &TFormPedCompraIncluiPCI::EditQtdeUnitExit};
    EditQtde->OnKeyUp = {this, &TFormPedCompraIncluiPCI::EditQtdeKeyUp};
    cbAproveitaCred->OnClick = {this, &TFormPedCompraIncluiPCI::cbAproveitaCredClick};
    for (TEdit *e : {EditVlCompra, EditVlUnCompra, EditPercCredICMS, EditVlUnCredICMS, EditQtde})
        e->OnKeyPress = [e](QObject *, QChar &key) {
            FiltraTeclaDecimal(key, e->Text(), false, false);
        };
    // Closing only hides the dialog, so the same object and its boxes serve the next item. The
    // unit price is cleared here and derived again from the package price in FormShow.
    OnClose = [this](QObject *, TCloseAction &action) {
        action = caHide;
        EditVlUnCompra->Clear();
    };
}

// Defined here because destroying politica_ needs the complete TPoliticaPreco type, which this
// unit includes.
TFormPedCompraIncluiPCI::~TFormPedCompraIncluiPCI() = default;

// Units per package. A multiplier that does not read as positive counts as 1, so callers can
// divide by the result and GravaItem stores no zero multiplier.
double TFormPedCompraIncluiPCI::Mult() const
{
    const double m = NumeroItemPC(EditMult);
    return m > 0 ? m : 1;
}

// Empties every text box of the dialog except those that identify the product and its packaging
// and those of its last purchase. The list names the boxes to keep, so a box added to the form is
// cleared unless it is added here.
void TFormPedCompraIncluiPCI::LimpaCampos()
{
    for (TEdit *e : findChildren<TEdit *>()) {
        if (e == EditProcod || e == EditProDes || e == EditEmb || e == EditUveDes ||
            e == EditMult || e == EditUN || e == EditFPECodProForn || e == EditUltData ||
            e == EditUltQtde || e == EditUltValor || e == EditUltCusto)
            continue;
        e->Clear();
        // Undoes the colour MostraDiferenca may have left on a difference box.
        e->Font().SetColor(clBlack);
    }
    // The policy goes with the figures it was shown in; until another is loaded, RecalculaCustos
    // stops after the costs.
    politica_.reset();
}

// Loads the product's tax data and prices for the session's company, shows the current figures and
// leaves politica_ ready for the simulation. The texts are set before any simulated cost enters
// the policy, so this must run ahead of RecalculaCustos.
void TFormPedCompraIncluiPCI::CarregaDadosFiscaisPreco(int produto)
{
    // The inner joins need a stock row of the product in the company, or nothing comes back; the
    // left joins let tax, price book and price be absent. The tax group set for the product itself
    // wins over the one of its NCM: with tribprogtcod 7 and tribgtcod 3, coalesce picks 7, and
    // without a tribpro row it picks 3.
    std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral(
            "select proncm, gtcod, gtdes, gtaliqefet, gtcst, gtpercredbc, lpcod, lpdes, "
            "estcustoreal, precoperccom, lppercfrete, precoperccomercial, "
            "cstpiscofins_aliq_pis, cstpiscofins_aliq_cofins, emppercirpj, empperccsll, "
            "emppercdespfixa, precomargideal, precovlvendafuturo, precovlvendaatual from pro "
            "join est on estprocod = procod and estempparcod = :0 join emp on empparcod = "
            "estempparcod join par on parcod = empparcod left join mun on muncod = parmuncod "
            "left join conf on confempparcod = empparcod left join regtrib on regtribcod = "
            "empregtribcod left join lp on lpcod = conflpcod left join preco on precolpcod = "
            "lpcod and precoprocod = procod left join cstpiscofins on cstpiscofinscod = "
            "estcstpiscofinscod and cstpiscofins_regtribcod = empregtribcod left join trib on "
            "tribregtribcod = empregtribcod and tribncm = proncm and tribufdest = munufsigla left "
            "join "
            "tribpro on tribproprocod = procod and tribproregtribcod = empregtribcod and "
            "tribproufdest = munufsigla left join gt on gtcod = coalesce(tribprogtcod, tribgtcod) "
            "where procod = :1"),
        VarArrayOf({Sessao.CodigoEmpresa, produto}));
    // Dropped before the test for an empty result, so that a product without data is not simulated
    // with the previous product's prices and taxes.
    politica_.reset();
    if (q->IsEmpty())
        return;
    auto n = [&q](const char *c) { return q->FieldByName(QString::fromLatin1(c)).AsFloat(); };
    EditNCM->SetText(q->FieldByName(QStringLiteral("proncm")).AsString());
    EditGTCod->SetText(q->FieldByName(QStringLiteral("gtcod")).AsString());
    EditGTDes->SetText(q->FieldByName(QStringLiteral("gtdes")).AsString());
    EditAliq->SetText(FormatFloat(MascaraDuas, n("gtaliqefet")));
    EditCST->SetText(q->FieldByName(QStringLiteral("gtcst")).AsString());
    EditPercRed->SetText(FormatFloat(MascaraDuas, n("gtpercredbc")));
    EditLPCod->SetText(q->FieldByName(QStringLiteral("lpcod")).AsString());
    EditLPDes->SetText(q->FieldByName(QStringLiteral("lpdes")).AsString());
    politica_ = std::make_unique<TPoliticaPreco>();
    TPoliticaPreco &p = *politica_;
    // For now the policy carries the current cost from stock, which makes the results shown below
    // the current ones. RecalculaCustos later replaces this value with the cost of the purchase
    // being typed.
    p.VlCustoContabil = n("estcustoreal");
    p.DespesasVenda().PercComissao = n("precoperccom");
    p.DespesasVenda().PercFreteSaida = n("lppercfrete");
    p.DespesasVenda().PercComercial = n("precoperccomercial");
    p.Impostos().PercICMS = n("gtaliqefet");
    p.Impostos().PercPis = n("cstpiscofins_aliq_pis");
    p.Impostos().PercCofins = n("cstpiscofins_aliq_cofins");
    p.Previsao().PercIRPJ = n("emppercirpj");
    p.Previsao().PercCSLL = n("empperccsll");
    p.Previsao().PercDespFixa = n("emppercdespfixa");
    p.PercMargemIdeal = n("precomargideal");
    p.VlPrecoFuturo = n("precovlvendafuturo");
    p.VlPrecoAtual = n("precovlvendaatual");
    EditPMZAtual->SetText(FormatFloat(MascaraDuas, p.VlPMZ()));
    EditSTP->SetText(FormatFloat(MascaraDuas, p.PercSTP()));
    EditMargAtual->SetText(FormatFloat(MascaraDuas, p.PercMargemAtual()));
    EditMargIdeal->SetText(FormatFloat(MascaraDuas, p.PercMargemIdeal));
    EditPrecoAtual->SetText(FormatFloat(MascaraDuas, p.VlPrecoAtual));
    // The ideal price can fail to compute with some percentages; the box then shows zero and the
    // dialog stays usable.
    try {
        EditPrecoIdeal->SetText(FormatFloat(MascaraDuas, p.VlPrecoIdealMG()));
    } catch (const Exception &) {
        EditPrecoIdeal->SetText(FormatFloat(MascaraDuas, 0));
    }
}

// Sets the PIS/COFINS credit percentage for the entry operation. An operation with opnfpiscofins
// 'S' imposes its own rates; otherwise the rates come from cc, the row for the purchase CST that
// the product's own row c points to. EditProcod must already hold the product.
void TFormPedCompraIncluiPCI::CarregaCreditoPisCofins(int operacao)
{
    const Variant v = RetornaValorSQL(
        QStringLiteral(
            "select case when opnfpiscofins = 'S' then opnfpis_cst else c.cstpiscofins_cstcompra "
            "end, case when opnfpiscofins = 'S' then opnfpis else cc.cstpiscofins_aliq_pis end, "
            "case when opnfpiscofins = 'S' then opnfcofins else cc.cstpiscofins_aliq_cofins end "
            "from opnf join emp on empparcod = :0 join est on estempparcod = empparcod and "
            "estprocod = :1 left join cstpiscofins c on c.cstpiscofinscod = estcstpiscofinscod and "
            "c.cstpiscofins_regtribcod = empregtribcod left join cstpiscofins cc on "
            "cc.cstpiscofinscod = c.cstpiscofins_cstcompra and cc.cstpiscofins_regtribcod = "
            "empregtribcod where opnfcod = :2"),
        // Bound in the order the placeholders appear.
        VarArrayOf({Sessao.CodigoEmpresa, EditProcod->Text().toInt(), operacao}));
    // Elements 1 and 2 are the PIS and COFINS rates, added into one percentage: 1.65 and 7.6 give
    // 9.25. A result that is not an array means no row, and the credit is zero.
    const double perc = v.IsArray() ? v[1].AsFloat() + v[2].AsFloat() : 0;
    EditPercCredPisCofins->SetText(FloatToStr(perc));
    // The last line is the PIS/COFINS one; this turns the new percentage into its amounts.
    Linhas.back()->AplicaPercentual();
}

void TFormPedCompraIncluiPCI::FormShow(QObject *)
{
    EditVlUnCompra->SetText(FormatFloat(MascaraQuatro, NumeroItemPC(EditVlCompra) / Mult()));
    RecalculaPercentuais();
    RecalculaCustos();
    if (EditVlCompra->isVisible())
        EditVlCompra->SetFocus();
}

// Escape asks before closing, and plain Up and Down move between boxes. Setting key to 0 marks it
// as handled. Of the remaining keys, F1 alone is passed on to the base form.
void TFormPedCompraIncluiPCI::FormKeyDown(QObject *, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        key = 0;
        if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                           MENS_CONFIRMACAO) == mrYes)
            Close();
    } else if ((key == VK_UP || key == VK_DOWN) && shift == TShiftState()) {
        // The direction is taken from key, so the move has to come before key is zeroed.
        focusNextPrevChild(key == VK_DOWN);
        key = 0;
    } else if (key == VK_F1) {
        TFormBase::FormKeyDown(this, key, shift);
    }
}

// Counterpart of EditVlCompraExit: whichever price the user leaves rewrites the other. Four
// decimals keep the pair consistent for ordinary multipliers: 10.00 for 12 units gives 0.8333, and
// 0.8333 × 12 = 9.9996 is shown as 10.00.
void TFormPedCompraIncluiPCI::EditVlUnCompraExit(QObject *)
{
    EditVlCompra->SetText(FormatFloat(MascaraDuas, NumeroItemPC(EditVlUnCompra) * Mult()));
    RecalculaPercentuais();
    RecalculaCustos();
    // Leaving a price goes straight to the quantity, past the cost boxes in between. Focus moves
    // only if the box is on screen.
    if (EditQtde->isVisible())
        EditQtde->SetFocus();
}

void TFormPedCompraIncluiPCI::EditVlCompraExit(QObject *)
{
    EditVlUnCompra->SetText(FormatFloat(MascaraQuatro, NumeroItemPC(EditVlCompra) / Mult()));
    RecalculaPercentuais();
    RecalculaCustos();
    if (EditQtde->isVisible())
        EditQtde->SetFocus();
}

// Reapplies the percentage of each line to the current purchase price. The lines are marked as
// changed by hand because it was the price that moved, not one of their own boxes. Callers follow
// with RecalculaCustos, which reads the amounts produced here.
void TFormPedCompraIncluiPCI::RecalculaPercentuais()
{
    for (TPercValorEditsTotal *l : Linhas) {
        l->Alterado = true;
        l->AplicaPercentual();
    }
}

void TFormPedCompraIncluiPCI::EditQtdeUnitEnter(QObject *sender)
{
    // Remembered so that EditQtdeKeyUp can tell typing from keys that leave the text alone, such
    // as arrows or the release of the Tab that entered the box.
    qtdeEntrada_ = EditQtde->Text();
    DestacaControle(sender);
}

void TFormPedCompraIncluiPCI::EditQtdeUnitExit(QObject *sender)
{
    RestauraCorControle(sender);
    RecalculaPercentuais();
    RecalculaCustos();
}

void TFormPedCompraIncluiPCI::EditQtdeKeyUp(QObject *, int &, TShiftState)
{
    if (EditQtde->Text() == qtdeEntrada_)
        return;
    // Units: packages × multiplier, rounded to the nearest whole number, halves to even.
    EditQtdeUnit->SetText(
        FormatFloat(QStringLiteral("#,##0"), std::nearbyint(Mult() * NumeroItemPC(EditQtde))));
    qtdeEntrada_ = EditQtde->Text();
}

void TFormPedCompraIncluiPCI::cbAproveitaCredClick(QObject *)
{
    // Without the credit its three boxes are read-only, in the button-face colour.
    const bool aproveita = cbAproveitaCred->Checked();
    for (TEdit *e : {EditPercCredICMS, EditVlCredICMS, EditVlUnCredICMS}) {
        e->SetReadOnly(!aproveita);
        e->SetColor(aproveita ? clWindow : clBtnFace);
    }
    // The amounts stay in the boxes when the credit is turned off. RecalculaCustos passes the
    // check box to the cost policy separately, so checking it again brings the same credit back.
    RecalculaCustos();
}

// Shows the gap as a percentage of the larger value, without a sign; the colour tells the
// direction. New 12 against current 10 gives 2 / 12 = 16.67 in corMaior, and 10 against 12 gives
// 16.67 in corMenor. Equal values, or a larger value that is not positive, give 0.00 in black, so
// there is no division by zero.
void TFormPedCompraIncluiPCI::MostraDiferenca(double novo, double atual, TEdit *diferenca,
                                              TColor corMaior, TColor corMenor)
{
    double d = 0;
    TColor cor = clBlack;
    if (novo > atual && novo > 0) {
        d = (novo - atual) / novo * 100;
        cor = corMaior;
    } else if (novo < atual && atual > 0) {
        d = (atual - novo) / atual * 100;
        cor = corMenor;
    }
    diferenca->SetText(FormatFloat(MascaraDuas, d));
    diferenca->Font().SetColor(cor);
}

// Rebuilds both costs from the unit amounts on screen, then the comparison and, when a policy is
// loaded, the simulated price. It reads the boxes afresh on each call, so it can be repeated
// freely but must run after whatever changes them.
void TFormPedCompraIncluiPCI::RecalculaCustos()
{
    TPoliticaCusto custo(0, 0);
    custo.VlMercadoria = NumeroItemPC(EditVlUnCompra);
    custo.VlFrete = NumeroItemPC(EditVlUnFrete);
    custo.VlIPI = NumeroItemPC(EditVlUnIPI);
    custo.VlST = NumeroItemPC(EditVlUnST);
    custo.VlOutrasDesp = NumeroItemPC(EditVlUnOutrasDesp);
    custo.VlOutrasDespForn = NumeroItemPC(EditVlUnDespForn);
    custo.VlDesconto = NumeroItemPC(EditVlUnDesc);
    custo.SetVlCredICMS(NumeroItemPC(EditVlUnCredICMS));
    custo.SetVlCredPisCofins(NumeroItemPC(EditVlUnCredPisCofins));
    custo.SetAproveitaCredICMS(cbAproveitaCred->Checked());
    const double compra = custo.CustoCompra();
    const double contabil = custo.CustoContabil();
    EditCustoCompra->SetText(FormatFloat(MascaraQuatro, compra));
    EditCustoContabil->SetText(FormatFloat(MascaraQuatro, contabil));
    // The package totals multiply the computed cost, not the four-decimal text shown, so display
    // rounding is not magnified by the multiplier.
    EditTotCustoCompra->SetText(FormatFloat(MascaraDuas, compra * Mult()));
    EditTotCustoContabil->SetText(FormatFloat(MascaraDuas, contabil * Mult()));
    EditCompCustoCompra->SetText(FormatFloat(MascaraQuatro, compra));
    EditCompCustoContabil->SetText(FormatFloat(MascaraQuatro, contabil));
    // A higher cost than the current one shows in red, a lower one in green.
    MostraDiferenca(compra, NumeroItemPC(EditCustoCompraAtual), EditCustoCompraDif, clRed, clGreen);
    MostraDiferenca(contabil, NumeroItemPC(EditCustoContabilAtual), EditCustoContabilDif, clRed,
                    clGreen);
    // With no policy loaded, the costs are still valid and the simulation boxes are left as they
    // are.
    if (!politica_)
        return;
    // Overwrites the current cost in the policy. The current results survive only as text in the
    // "Atual" boxes, which is why the comparisons below read them from there.
    politica_->VlCustoContabil = contabil;
    EditPMZ->SetText(FormatFloat(MascaraDuas, politica_->VlPMZ()));
    // Black both ways: for this figure and the margin, the difference carries no colour of its
    // own.
    MostraDiferenca(politica_->VlPMZ(), NumeroItemPC(EditPMZAtual), EditPMZDif, clBlack, clBlack);
    EditMarg->SetText(FormatFloat(MascaraDuas, politica_->PercMargemAtual()));
    MostraDiferenca(politica_->PercMargemAtual(), NumeroItemPC(EditMargAtual), EditMargDif, clBlack,
                    clBlack);
    double preco = 0;
    // When the ideal price cannot be computed, preco stays 0 and the simulation goes on.
    try {
        preco = politica_->VlPrecoIdealMG();
    } catch (const Exception &) {
    }
    EditPreco->SetText(FormatFloat(MascaraDuas, preco));
    MostraDiferenca(preco, NumeroItemPC(EditPrecoAtual), EditPrecoDif, clRed, clGreen);
}

// Writes the boxes as the order's line for the product, inserting it or replacing the existing
// one, and keeps the order's totals in step. It checks nothing itself: IncluiItem validates first.
// The order itself is saved elsewhere, by the order form.
void TFormPedCompraIncluiPCI::GravaItem()
{
    TDMPC *dm = pedido_->DM();
    TDataSet *pc = dm->QueryPC;
    TDataSet *pci = dm->QueryPCI;
    const int produto = EditProcod->Text().toInt();
    const int embalagem = EditEmb->Text().toInt();
    // The header is opened for editing before the item is touched, so it is already in edit mode
    // when MoveTotaisItem runs.
    if (!pc->EmEdicao())
        pc->Edit();
    // One line per product: the product's line is replaced, whatever its packaging was.
    const QDateTime agora = DataHoraServidor();
    if (pci->Locate(QStringLiteral("pciprocod"), Variant(produto))) {
        // Takes the old line out of the totals while the dataset still holds its old values; the
        // call after Post adds the new ones. Replacing a line of 100.00 with one of 120.00 thus
        // moves the total by 20.00. Done after the fields are overwritten, it would subtract the
        // wrong amounts.
        dm->MoveTotaisItem(-1);
        pci->Edit();
        // A replaced line gets only the change stamp and keeps its original inclusion time and
        // user.
        pci->FieldByName(QStringLiteral("pcialthorario")).SetAsDateTime(agora);
        pci->FieldByName(QStringLiteral("pcialtusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    } else {
        pci->Append();
        pci->FieldByName(QStringLiteral("pcicadhorario")).SetAsDateTime(agora);
        pci->FieldByName(QStringLiteral("pcicadusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    }
    const double mult = Mult();
    const double qtde = NumeroItemPC(EditQtde);
    auto grava = [pci](const char *coluna, const Variant &valor) {
        pci->FieldByName(QString::fromLatin1(coluna)).SetValue(valor);
    };
    grava("pciprocod", produto);
    grava("prodes", EditProDes->Text());
    grava("pciuvecod", embalagem);
    grava("pciuvedes", EditUveDes->Text());
    grava("pciuveun", EditUN->Text());
    grava("pciuvemult", mult);
    grava("pcimultentr", mult);
    grava("pciqtde", qtde);
    grava("pcivlun", NumeroItemPC(EditVlUnCompra));
    grava("pcivl", NumeroItemPC(EditVlCompra));
    grava("pcivlvensug", NumeroItemPC(EditVlCompra));
    // Each entry pairs a column with its box: percentage, package amount, unit amount. The values
    // come from the text, so what is stored is what the user saw, rounding included.
    const std::tuple<const char *, TEdit *, const char *, TEdit *, const char *, TEdit *>
        colunas[] = {
            {"pcipercfrete", EditPercFrete, "pcivlfrete", EditVlFrete, "pcivlunfrete",
             EditVlUnFrete},
            {"pcipercipi", EditPercIPI, "pcivlipi", EditVlIPI, "pcivlunipi", EditVlUnIPI},
            {"pcipercst", EditPercST, "pcivlst", EditVlST, "pcivlunst", EditVlUnST},
            {"pcipercoutrasdesp", EditPercOutrasDesp, "pcivloutrasdesp", EditVlOutrasDesp,
             "pcivlunoutrasdesp", EditVlUnOutrasDesp},
            {"pcipercoutrasdespforn", EditPercDespForn, "pcivloutrasdespforn", EditVlDespForn,
             "pcivlunoutrasdespforn", EditVlUnDespForn},
            {"pcipercdesc", EditPercDesc, "pcivldesc", EditVlDesc, "pcivlundesc", EditVlUnDesc},
            {"pciperccredicms", EditPercCredICMS, "pcivlcredicms", EditVlCredICMS,
             "pcivluncredicms", EditVlUnCredICMS},
            {"pciperccredpiscofins", EditPercCredPisCofins, "pcivlcredpiscofins",
             EditVlCredPisCofins, "pcivluncredpiscofins", EditVlUnCredPisCofins}};
    for (const auto &[cp, ep, cf, ef, cu, eu] : colunas) {
        grava(cp, NumeroItemPC(ep));
        grava(cf, NumeroItemPC(ef));
        grava(cu, NumeroItemPC(eu));
    }
    // Both costs are stored per unit, from the four-decimal boxes, not from the package totals.
    grava("pcicustocompra", NumeroItemPC(EditCustoCompra));
    grava("pcicustoreal", NumeroItemPC(EditCustoContabil));
    // Gross weight of the chosen packaging, used as a weight per unit: 2 packages × 12 units × 0.5
    // gives 12 for the line.
    const double peso =
        RetornaValorSQL(QStringLiteral("select uvepesobruto from uve where uveprocod     = :0   "
                                       "    and uvecod    = :1"),
                        VarArrayOf({produto, embalagem}))
            .AsFloat();
    grava("pesototal", qtde * mult * peso);
    pci->Post();
    // Must follow Post and stay paired with the subtraction above, so that the line counts once in
    // the totals.
    dm->MoveTotaisItem(1);
    pedido_->AtualizaProdutosDoPedido();
}

// Validates and records the item; true means it was written and the boxes were cleared for
// another. On refusal it shows one message, writes nothing and leaves the boxes as typed.
bool TFormPedCompraIncluiPCI::IncluiItem()
{
    const int produto = EditProcod->Text().toInt();
    // A product flagged 'S' in pronaocompra is refused before anything else is looked at.
    if (RetornaValorSQL(QStringLiteral("select pronaocompra from pro where procod = :0"), produto)
            .AsString() == QLatin1String("S")) {
        MostraMensagem(QStringLiteral("Produto bloqueado para compra."), MENS_INFORMACAO);
        return false;
    }
    const bool temValor = !EditVlUnCompra->Text().trimmed().isEmpty();
    if (temValor && !EditQtdeUnit->Text().trimmed().isEmpty() &&
        !EditQtde->Text().trimmed().isEmpty() && produto > 0) {
        // GravaItem reads the boxes, so it has to run before LimpaCampos empties them. The
        // product's row in the suggestion list is marked last, using the code kept in produto.
        GravaItem();
        pedido_->HabilitaFornecedorOperacao(true);
        LimpaCampos();
        pedido_->MarcaPresente(produto, true);
        return true;
    }
    // Names one problem at a time: the product first, then the price, then the quantity. With a
    // product and a price present, only a blank quantity can have led here.
    if (produto <= 0)
        MostraMensagem(QStringLiteral("Selecione o Produto."), MENS_ADVERTENCIA);
    else if (temValor)
        MostraMensagem(QStringLiteral("O campo Qt.Compra precisa ser prenchido"), MENS_ADVERTENCIA);
    else
        MostraMensagem(QStringLiteral("O campo Pr.Compra precisa ser prenchido"), MENS_ADVERTENCIA);
    return false;
}

void TFormPedCompraIncluiPCI::bbIncluirItemClick(QObject *)
{
    // The dialog stays open after a refusal, so the user can correct the entry.
    if (IncluiItem())
        Close();
}

// Closes without the question Escape asks. Nothing has to be undone, since the order is only
// touched by GravaItem.
void TFormPedCompraIncluiPCI::bbCancelarClick(QObject *)
{
    Close();
}
