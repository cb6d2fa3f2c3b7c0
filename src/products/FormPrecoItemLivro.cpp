/*
 * Builds the price dialog, fills it from a price-book row and recalculates it as its edits change.
 * The edits' text is the shared state: PreencheDoLivro writes the row into them, CompletaPares
 * runs their exit handlers, and Calcula reads them back as numbers, runs the cost policy and then
 * the retail policy, and writes the results as text again. The order is fixed, because the retail
 * policy starts from the two costs that the cost policy yields. porMarkup_ carries the direction
 * of the calculation into Calcula, and percSTP_ and percMargem_ carry its shares out to
 * PintaComparacao, which feeds the chart.
 */
#include "products/FormPrecoItemLivro.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBChart.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/RadioGroup.h"
#include "products/PoliticaCusto.h"
#include "products/PoliticaPrecoVarejo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// The edits must exist before MontaLayout places them and before the handlers are tied to them, so
// creation comes first, layout second and events last. The chart's table is likewise filled before
// the chart is built on its data source. Edits created by the base class are only renamed or
// switched between typed and read-only here.
TFormPrecoItemLivro::TFormPrecoItemLivro(QWidget *parent) : TFormPrecoItemBase(TTipo::Livro, parent)
{
    setObjectName(QStringLiteral("FormPrecoItemLivro"));
    SetCaption(QStringLiteral("Preficificar Item [v19.09.17.01]"));
    CriaPrecos();
    EditVlPMZ = Ed("EditVlPMZ", etValor, true);
    // The last entry's box under this dialog's names.
    EditDtUltEntr->SetName(QStringLiteral("EditUltEntrData"));
    EditNFUltEntr->SetName(QStringLiteral("EditUltEntrNFNum"));
    EditSerieUltEntr->SetName(QStringLiteral("EditUltEntrNFSerie"));
    EditForParCodUltEntr->SetName(QStringLiteral("EditUltEntrNFParCod"));
    EditForDesUltEntr->SetName(QStringLiteral("EditUltEntrPardes"));
    // The ideal markup is typed here; the sale expenses' values and the fixed expense's follow
    // the reference price.
    EditPercMarkupIdeal->SetReadOnly(false);
    EditPercMarkupIdeal->SetColor(clWindow);
    EditPercMarkupIdeal->SetTabStop(true);
    for (TEdit *e : {EditVlFreteSaida, EditVlICMS, EditVlPis, EditVlCofins, EditVlDespFixa}) {
        e->SetReadOnly(true);
        e->SetColor(clInfoBk);
        e->SetTabStop(false);
    }
    cbAproveitaCred->SetCaption(QStringLiteral("Aproveita Crédito ICMS"));
    cbAproveitaCred->SetChecked(true);
    cbAproveitaCredPisCofins->SetCaption(QStringLiteral("Aproveita Crédito Pis/Cofins"));
    cbAproveitaCredPisCofins->SetChecked(true);
    for (const char *item : {"Preço Ideal", "Preço Futuro", "Preço Atual"})
        rgAprValores->Items().Add(QString::fromUtf8(item));
    rgAprValores->SetItemIndex(0);

    QChart = new TMemTable(this);
    QChart->setObjectName(QStringLiteral("QChart"));
    QChart->AddField(QStringLiteral("custo"), ftFloat);
    QChart->AddField(QStringLiteral("margem"), ftFloat);
    QChart->AddField(QStringLiteral("stp"), ftFloat);
    QChart->AddField(QStringLiteral("descri"), ftString, 20);
    QChart->Open();
    // The single row is created here with its description, so AtualizaGrafico later finds the
    // table filled, edits this row and leaves descri alone. The call below passes margin 10, STP
    // 40 and cost 50, which together make 100.
    QChart->Append();
    QChart->FieldByName(QStringLiteral("descri")).SetAsString(QStringLiteral("Preço Atual"));
    QChart->Post();
    AtualizaGrafico(10, 40, 50);
    DsChart = new TDataSource(this);
    DsChart->setObjectName(QStringLiteral("DsChart"));
    DsChart->SetDataSet(QChart);
    DBChart1 = CriaGraficoDistribuicao(DsChart);
    MontaLayout();

    // The thirteen pairs: the entry values and credits on the purchase value, the sale
    // expenses and the ideal margin on the ideal price.
    ParesCompraEVenda();
    // These edits recalculate on their own exit instead of through a pair. EditPercMarkupIdeal
    // belongs here because EditVendaExit must recognise it: leaving it is what makes the margin
    // follow the markup, while leaving one of the others keeps the margin and derives the markup.
    for (TEdit *e : {EditPercICMS, EditPercPis, EditPercCofins, EditPercFreteSaida,
                     EditPercDespFixa, EditPercIRPJ, EditPercCSLL, EditVlPrecoAtual,
                     EditVlPrecoFuturo, EditPercDesc, EditPercAum, EditPercMarkupIdeal}) {
        e->OnEnter = {this, [this](QObject *s) { EditVendaEnter(s); }};
        e->OnExit = {this, [this](QObject *s) { EditVendaExit(s); }};
    }
    for (TEdit *e :
         {EditPercICMS, EditPercPis, EditPercCofins, EditPercFreteSaida, EditPercDespFixa,
          EditPercIRPJ, EditPercCSLL, EditVlPrecoAtual, EditVlPrecoFuturo, EditPercDesc,
          EditPercAum, EditPercMarkupIdeal, EditPercComissao, EditPercComercial,
          EditPercOutrasDespVenda, EditPercMargemIdeal})
        e->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
    LigaEventos();
    rgAprValores->OnClick = {this, [this](QObject *s) { rgAprValoresClick(s); }};
    FiltrosDecimais();
}

// Grupo hands back the grid of the box it has just created through g, so the Linha calls that
// follow land in the latest box. Moving a Linha call past the next Grupo moves its row to another
// box.
void TFormPrecoItemLivro::MontaLayout()
{
    QBoxLayout *esq = nullptr, *meio = nullptr, *dir = nullptr;
    QBoxLayout *raiz = MontaColunas(esq, meio, dir);

    MontaCabecalho(this, esq);
    QGridLayout *g = nullptr;
    esq->addWidget(Grupo(this, QStringLiteral("Custos/Créditos ( Entrada )"), g));
    g->addWidget(new TLabel(QStringLiteral("%"), g->parentWidget()), 0, 1);
    g->addWidget(new TLabel(QStringLiteral("R$"), g->parentWidget()), 0, 2);
    MontaEntradas(g);
    Linha(g, QStringLiteral("- Desconto"), {EditPercNFDesc, EditVlNFDesc});
    Linha(g, QStringLiteral("- Créd ICMS"),
          {EditFinalPercCredICMS, EditFinalVlCredICMS, cbAproveitaCred});
    Linha(g, QStringLiteral("- Créd Pis/Cofins"),
          {EditPercCredPisCofins, EditVlCredPisCofins, cbAproveitaCredPisCofins});
    Linha(g, QStringLiteral("Custo Compra"), {nullptr, EditCustoCompra});
    Linha(g, QStringLiteral("Custo Contábil"), {nullptr, EditCustoContabil});
    esq->addStretch(1);

    meio->addWidget(Grupo(this, QStringLiteral("Custo de Comercialização"), g));
    rgAprValores->setParent(g->parentWidget());
    g->addWidget(rgAprValores, 0, 0, 1, 3);
    Linha(g, QStringLiteral("STP"), {EditPercSTP, EditVlSTP},
          QStringLiteral("Soma Total dos Percentuais"));
    meio->addWidget(Grupo(this, QStringLiteral("Impostos"), g));
    Linha(g, QStringLiteral("+ ICMS"), {EditPercICMS, EditVlICMS});
    MontaImpostosVenda(g);
    meio->addWidget(Grupo(this, QStringLiteral("Despesas de Vendas"), g));
    MontaDespesasVenda(g);
    meio->addWidget(Grupo(this, QStringLiteral("Previsão"), g));
    Linha(g, QStringLiteral("+ Desp. Fixa"), {EditPercDespFixa, EditVlDespFixa});
    Linha(g, QStringLiteral("+ IRPJ"), {EditPercIRPJ, EditVlIRPJ});
    Linha(g, QStringLiteral("+ CSLL"), {EditPercCSLL, EditVlCSLL});
    meio->addStretch(1);

    MontaPrecosFlexivel(dir, EditVlPMZ);
    dir->addWidget(Grupo(this, QStringLiteral("Distribuição"), g), 1);
    g->addWidget(DBChart1, 0, 0);
    DBChart1->setMinimumSize(240, 180);

    raiz->addWidget(MontaBotoes(QStringLiteral("**** SIMULAÇÃO ****")));
}

// ---- filling

void TFormPrecoItemLivro::PreencheDoLivro(TDataSet &l)
{
    // The row's numbers reach the calculation only through the formatted text of the edits, so
    // digits that the two masks round off here take no part in the results.
    auto F = [&l](const char *c) { return l.FieldByName(QString::fromLatin1(c)).AsFloat(); };
    auto S = [&l](const char *c) { return l.FieldByName(QString::fromLatin1(c)).AsString(); };
    auto V4 = [](TEdit *e, double v) { e->SetText(FormatFloat(MascaraValor, v)); };
    auto P2 = [](TEdit *e, double v) { e->SetText(FormatFloat(MascaraPerc, v)); };

    EditProcod->SetText(S("procod"));
    EditProDes->SetText(S("prodes"));
    EditUveDes->SetText(S("uvedes"));
    EditLPCod->SetText(S("lpcod"));
    EditLPDes->SetText(S("lpdes"));
    EditLPUF->SetText(S("lpuf"));
    // The last entry of the row's stock row, which may be another company's.
    EmpresaEstoque = l.FieldByName(QStringLiteral("estempparcod")).AsInteger();
    CarregaUltimaEntrada();

    V4(EditVlCompra, F("estvlnfultentr"));
    cbAproveitaCred->SetChecked(S("estaprovcredicms") == QLatin1String("S"));
    V4(EditVlFreteNFEntrada, F("estvlfreteultentr"));
    V4(EditVlIPIEntrada, F("estvlipiultentr"));
    V4(EditVlST, F("estvlstultentr"));
    V4(EditVlOutrasDespEntrada, F("estvloutrosultentr"));
    V4(EditVlOutrasDespCompra, F("estvloutrosdespfornultentr"));
    V4(EditVlNFDesc, F("estvldescultentr"));
    PreencheBotoesTipo(l);
    V4(EditCustoCompra, F("estcustocompra"));
    V4(EditVlCredICMS, F("estvlcredicmsultentr"));
    P2(EditPercCredICMS, F("estperccredicmsultentr"));
    P2(EditPercBenefICMS, F("gtperccredicmsbenef"));
    SaidaPercBenefICMS();
    // A benefit worth more than 0 replaces the entry's ICMS credit, percentage and value together,
    // so the two final boxes come from the same source. With a benefit value of 12 and an entry
    // credit of 18 the boxes show the benefit's 12; with a benefit value of 0 they show 18.
    // SaidaPercBenefICMS has to run first, since no line here fills EditVlBenefICMS from the row.
    const bool beneficio = ExtraiValor(EditVlBenefICMS->Text()) > 0;
    EditFinalPercCredICMS->SetText((beneficio ? EditPercBenefICMS : EditPercCredICMS)->Text());
    EditFinalVlCredICMS->SetText((beneficio ? EditVlBenefICMS : EditVlCredICMS)->Text());
    PreencheDespesasDaLinha(l, MascaraValor, MascaraPerc);
    P2(EditPercPis, F("cstpiscofins_aliq_pis"));
    P2(EditPercCofins, F("cstpiscofins_aliq_cofins"));
    P2(EditPercIRPJ, F("emppercirpj"));
    P2(EditPercCSLL, F("empperccsll"));
    P2(EditPercDespFixa, F("precopercdespfixa"));
    V4(EditPercMargemIdeal, F("precomargideal"));
    V4(EditPercMarkupIdeal, F("precomarkupideal"));
    V4(EditVlPrecoIdealMG, F("vlvendaideal"));
    V4(EditVlPrecoFuturo, F("precovlvendafuturo"));
    V4(EditVlPrecoAtual, F("precovlvendaatual"));
    P2(EditPercDesc, F("precodesc"));
    P2(EditPercAum, F("precoaum"));

    CompletaPares(true);
    Recalcula(true);
}

// Runs the handlers as if the user had left each edit, skipping an edit that has none. The ideal
// markup or margin goes first: the pairs after it recalculate from the margin, so with porMarkup
// the margin must already have been derived from the stored markup. PreencheDoLivro ends with
// Recalcula(true) so that the markup has the last word.
void TFormPrecoItemLivro::CompletaPares(bool porMarkup)
{
    for (TEdit *e :
         {porMarkup ? EditPercMarkupIdeal : EditPercMargemIdeal, EditVlIPIEntrada, EditVlST,
          EditVlOutrasDespEntrada, EditVlOutrasDespCompra, EditVlNFDesc, EditPercComissao,
          EditPercComercial, EditVlFreteNFEntrada, EditPercOutrasDespVenda})
        if (e->OnExit)
            e->OnExit(e);
}

// ---- calculation

void TFormPrecoItemLivro::Recalcula(bool porMarkup)
{
    // Calcula takes no argument, so the direction travels in this member for the length of one
    // call. The guard sets it back to false even if the calculation throws; otherwise the next
    // plain recalculation, such as one started by a percent-and-value pair, would still take the
    // markup as the typed figure.
    porMarkup_ = porMarkup;
    struct TRestaura
    {
        bool &v;
        ~TRestaura() { v = false; }
    } restaura{porMarkup_};
    TFormPrecoItemBase::Recalcula();
}

// Reads each input from the edits, so it can be run again at any time. EscreveCustos returns the
// two costs in local variables, and these numbers, not the text written for them, go on to the
// retail policy.
void TFormPrecoItemLivro::Calcula()
{
    TPoliticaCusto custo(0, 0);
    PreencheCusto(custo, EditVlCredICMS);
    double custoCompra = 0, custoContabil = 0;
    EscreveCustos(custo, custoCompra, custoContabil);

    // No IBS nor CBS here.
    TPoliticaPrecoVarejo p;
    p.VlCustoContabil = custoContabil;
    p.VlCustoCompra = custoCompra;
    p.DespesasVenda() = {N(EditPercComissao), N(EditPercFreteSaida), N(EditPercComercial),
                         N(EditPercOutrasDespVenda)};
    Varejo::TImpostos &impostos = p.Impostos();
    impostos.PercICMS = N(EditPercICMS);
    impostos.PercPis = N(EditPercPis);
    impostos.PercCofins = N(EditPercCofins);
    p.Previsao() = {N(EditPercIRPJ), N(EditPercCSLL), N(EditPercDespFixa)};
    // One of the two ideal figures is the input and the other is derived from it. Further down
    // only the derived one is written, so the text the user typed keeps its digits. After
    // SetMarkupIdeal the resulting margin is read from PercMargemIdeal.
    if (porMarkup_)
        p.SetMarkupIdeal(N(EditPercMarkupIdeal));
    else
        p.PercMargemIdeal = N(EditPercMargemIdeal);
    p.VlPrecoFuturo = N(EditVlPrecoFuturo);
    p.VlPrecoAtual = N(EditVlPrecoAtual);

    PoePc(EditPercSTP, p.PercSTP());
    PoeVl(EditVlPMZ, p.VlPMZ());
    PoeVl(EditVlPrecoIdealMG, p.VlPrecoIdeal());
    if (porMarkup_)
        PoeVl4(EditPercMargemIdeal, p.PercMargemIdeal);
    else
        PoePc(EditPercMarkupIdeal, p.PercMarkupIdeal());
    PoeMargensFuturaAtual(p);

    // The values on the reference price of rgAprValores.
    ValoresNaReferencia(PrecoReferencia(), nullptr, nullptr);
    percSTP_ = p.PercSTP();
    percMargem_ = p.PercMargemIdeal;
}

void TFormPrecoItemLivro::PintaComparacao(TEdit *edit, TEdit *referencia)
{
    Pinta(edit, ExtraiValor(referencia->Text()));
}

// Depends on the shares that Calcula stored last. The cost is what remains of 100: STP 40 and
// margin 10 leave 50, so the three parts of the chart add up to 100 whatever the prices are.
void TFormPrecoItemLivro::PintaComparacao()
{
    PintaComparacao(EditPercMargemFuturo, EditPercMargemIdeal);
    PintaComparacao(EditPercMargemAtual, EditPercMargemIdeal);
    PintaComparacao(EditPercMarkupFuturo, EditPercMarkupIdeal);
    PintaComparacao(EditPercMarkupAtual, EditPercMarkupIdeal);
    PintaComparacao(EditVlPrecoFuturo, EditVlPrecoIdealMG);
    PintaComparacao(EditVlPrecoAtual, EditVlPrecoIdealMG);
    AtualizaGrafico(percMargem_, percSTP_, 100 - percSTP_ - percMargem_);
}

void TFormPrecoItemLivro::AtualizaGrafico(double margem, double stp, double custo)
{
    if (!QChart->Active())
        QChart->Open();
    if (QChart->IsEmpty())
        QChart->Append();
    else
        QChart->Edit();
    QChart->FieldByName(QStringLiteral("custo")).SetAsFloat(custo);
    QChart->FieldByName(QStringLiteral("margem")).SetAsFloat(margem);
    QChart->FieldByName(QStringLiteral("stp")).SetAsFloat(stp);
    QChart->Post();
}

// ---- handlers

void TFormPrecoItemLivro::EditVendaEnter(QObject *sender)
{
    // The colour is kept before DestacaControle runs; taken afterwards it could be the highlight,
    // which EditVendaExit would then put back as the normal colour.
    if (auto *e = qobject_cast<TEdit *>(sender)) {
        CorAnterior = e->Color();
        TextoAnterior = e->Text();
    }
    DestacaControle(sender);
}

// The guard puts the colour kept on entering back at the very end, after the recalculation and
// also when that throws. Text equal to the text on entry recalculates nothing, so tabbing through
// the edits does not rewrite the derived figures.
void TFormPrecoItemLivro::EditVendaExit(QObject *sender)
{
    RestauraCorControle(sender);
    auto *e = qobject_cast<TEdit *>(sender);
    if (!e)
        return;
    struct TRestauraCor
    {
        TEdit *e;
        TColor cor;
        ~TRestauraCor() { e->SetColor(cor); }
    } restaura{e, CorAnterior};
    if (e->Text() != TextoAnterior)
        Recalcula(e == EditPercMarkupIdeal);
}

// Changing the reference price recalculates from the markup on screen, so the ideal margin is
// derived anew from it.
void TFormPrecoItemLivro::rgAprValoresClick(QObject *)
{
    Recalcula(true);
}
