/*
 * Recalculates an item's costs, ideal price, margins and sale values from the text of its edits
 * and shows how the price divides into cost, STP and margin. The constructor creates the edits and
 * ties the percent-and-value pairs to their base price, purchase or ideal. Calcula then runs the
 * cost policy, feeds its two costs to the price policy and writes the results back into the edits.
 * It leaves percSTP_ and percMargem_ for PintaComparacao, which colours the comparisons and
 * rewrites the chart's single row.
 */
#include "products/FormPrecoItemold.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBChart.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/RadioGroup.h"
#include "products/PoliticaCusto.h"
#include "products/PoliticaPreco.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// The sale IPI edits and EditVlPMZ are created before MontaLayout, which places them, and before
// the pairs and events are connected. The order in which the items enter rgAprValores matters too,
// because Calcula chooses the reference price by their index: 0 ideal, 1 future, 2 current.
TFormPrecoItemold::TFormPrecoItemold(QWidget *parent) : TFormPrecoItemBase(TTipo::Old, parent)
{
    setObjectName(QStringLiteral("FormPrecoItemold"));
    SetCaption(QStringLiteral("Preficificar Item [v19.09.17.01]"));
    CriaPrecos();
    EditPercIPISaida = Ed("EditPercIPISaida", etPerc);
    EditVlIPISaida = Ed("EditVlIPISaida", etValor, true);
    EditVlPMZ = Ed("EditVlPMZ", etValor, true);
    cbAproveitaCred->SetCaption(QStringLiteral("Aproveita Crédito ICMS"));
    cbAproveitaCredPisCofins->SetCaption(QStringLiteral("Aproveita Crédito Pis/Cofins"));
    cbAproveitaCredPisCofins->SetEnabled(false);
    cbAproveitaCredIPI->SetCaption(QStringLiteral("Aproveita Crédito IPI"));
    for (const char *item : {"Preço Ideal", "Preço Futuro", "Preço Atual"})
        rgAprValores->Items().Add(QString::fromUtf8(item));
    rgAprValores->SetItemIndex(0);

    QueryDistribuicao = new TMemTable(this);
    QueryDistribuicao->setObjectName(QStringLiteral("QueryDistribuicao"));
    QueryDistribuicao->AddField(QStringLiteral("custo"), ftFloat);
    QueryDistribuicao->AddField(QStringLiteral("stp"), ftFloat);
    QueryDistribuicao->AddField(QStringLiteral("margem"), ftFloat);
    QueryDistribuicao->AddField(QStringLiteral("descri"), ftString, 80);
    DsDistribuicao = new TDataSource(this);
    DsDistribuicao->SetDataSet(QueryDistribuicao);
    DBChart1 = CriaGraficoDistribuicao(DsDistribuicao);
    MontaLayout();

    // Purchase percentages are tied to the purchase value and sale percentages to the ideal price,
    // so the two sides of a pair agree only against that base. The edits in the list further down
    // have no such pair and just recalculate.
    for (const auto &[perc, valor] : ParesCompra())
        Par(perc, valor, EditVlCompra);
    for (const auto &[perc, valor] : {std::pair{EditPercComissao, EditVlComissao},
                                      {EditPercComercial, EditVlComercial},
                                      {EditPercOutrasDespVenda, EditVlOutrasDespVenda},
                                      {EditPercMargemIdeal, EditVlMargemIdeal}})
        Par(perc, valor, EditVlPrecoIdealMG);
    EntradaRecalcula({EditPercICMS, EditPercPis, EditPercCofins, EditPercIPISaida,
                      EditPercFreteSaida, EditPercIRPJ, EditPercCSLL, EditPercDespFixa,
                      EditVlPrecoAtual, EditVlPrecoFuturo, EditPercDesc, EditPercAum});
    LigaEventos();
}

// Each Grupo call points g at the grid of the new box, and the rows added next go there; the calls
// must stay in the order in which the boxes are filled.
void TFormPrecoItemold::MontaLayout()
{
    QBoxLayout *esq = nullptr, *meio = nullptr, *dir = nullptr;
    QBoxLayout *raiz = MontaColunas(esq, meio, dir);

    MontaCabecalho(this, esq);
    QGridLayout *g = nullptr;
    esq->addWidget(Grupo(this, QStringLiteral("Custos/Créditos ( Entrada )"), g));
    MontaEntradas(g);
    MontaCreditos(g, QStringLiteral("Custo Compra"));
    esq->addStretch(1);

    meio->addWidget(Grupo(this, QStringLiteral("Custo de Comercialização"), g));
    MontaSTPICMS(g);
    MontaImpostosVenda(g);
    Linha(g, QStringLiteral("+ IPI"), {EditPercIPISaida, EditVlIPISaida});
    MontaDespesasVenda(g);
    meio->addWidget(Grupo(this, QStringLiteral("IRPJ/CSLL"), g));
    Linha(g, QStringLiteral("+ IRPJ"), {EditPercIRPJ, EditVlIRPJ});
    Linha(g, QStringLiteral("+ CSLL"), {EditPercCSLL, EditVlCSLL});
    meio->addWidget(Grupo(this, QStringLiteral("Despesa Operacionais"), g));
    Linha(g, QStringLiteral("+ Desp. Fixa"), {EditPercDespFixa, EditVlDespFixa});
    rgAprValores->setParent(this);
    meio->addWidget(rgAprValores);
    meio->addStretch(1);

    MontaPrecosFlexivel(dir, EditVlPMZ);
    TGroupBox *distribuicao = Grupo(this, QStringLiteral("Distribuição"), g);
    g->addWidget(DBChart1, 0, 0);
    DBChart1->setMinimumSize(260, 200);
    dir->addWidget(distribuicao, 1);

    raiz->addWidget(MontaBotoes(QStringLiteral("**** SIMULAÇÃO ****")));
}

// Inputs come from the edits at each run. The costs are written first, then the price results, and
// only then the values by percentage, because these may be based on the ideal price just written.
void TFormPrecoItemold::Calcula()
{
    TPoliticaCusto custo(0, 0);
    PreencheCusto(custo, EditVlCredICMS);
    double custoCompra = 0, custoContabil = 0;
    EscreveCustos(custo, custoCompra, custoContabil);

    // The accounting cost as computed (not the 4-decimal text), no IBS/CBS.
    TPoliticaPreco p;
    p.VlCustoContabil = custoContabil;
    p.VlCustoCompra = custoCompra;
    PreenchePolitica(p, EditPercIPISaida);
    const double ideal = p.VlPrecoIdealMG();

    PoePc(EditPercSTP, p.PercSTP());
    PoeVl(EditVlPMZ, p.VlPMZ());
    PoeVl(EditVlPrecoIdealMG, ideal);
    PoeMargensMarkups(p);

    // b is the price on which the values in the loop are based. With index 1 and a future price of
    // 250, the commission, the taxes, the STP and the margin are all valued on 250; with index 0
    // they use the ideal price as it reads on screen, rounded by its format.
    double b = N(EditVlPrecoIdealMG);
    if (rgAprValores->ItemIndex() == 1)
        b = N(EditVlPrecoFuturo);
    else if (rgAprValores->ItemIndex() == 2)
        b = N(EditVlPrecoAtual);
    for (const auto &[perc, valor] : {std::pair{EditPercComissao, EditVlComissao},
                                      {EditPercFreteSaida, EditVlFreteSaida},
                                      {EditPercComercial, EditVlComercial},
                                      {EditPercOutrasDespVenda, EditVlOutrasDespVenda},
                                      {EditPercICMS, EditVlICMS},
                                      {EditPercIPISaida, EditVlIPISaida},
                                      {EditPercPis, EditVlPis},
                                      {EditPercCofins, EditVlCofins},
                                      {EditPercIRPJ, EditVlIRPJ},
                                      {EditPercCSLL, EditVlCSLL},
                                      {EditPercDespFixa, EditVlDespFixa},
                                      {EditPercSTP, EditVlSTP},
                                      {EditPercMargemIdeal, EditVlMargemIdeal}})
        VlPorPerc(perc, valor, b);
    // Discount and increase stay on the current price whichever reference the radio group selects.
    VlPorPerc(EditPercDesc, EditVlDesc, N(EditVlPrecoAtual));
    VlPorPerc(EditPercAum, EditVlAum, N(EditVlPrecoAtual));
    percSTP_ = p.PercSTP();
    percMargem_ = p.PercMargemIdeal;
}

// Needs the shares left by Calcula. The row is appended the first time and edited afterwards, so
// the table holds one row. Cost is the remainder, so STP 35 and margin 15 give 50. The product
// description is cut to 80 characters, the size given to the descri field.
void TFormPrecoItemold::PintaComparacao()
{
    PintaMargensPrecos();

    // The chart's row (nothing is saved).
    if (!QueryDistribuicao->Active())
        QueryDistribuicao->Open();
    if (QueryDistribuicao->IsEmpty())
        QueryDistribuicao->Append();
    else
        QueryDistribuicao->Edit();
    QueryDistribuicao->FieldByName(QStringLiteral("custo"))
        .SetValue(Variant(100 - percSTP_ - percMargem_));
    QueryDistribuicao->FieldByName(QStringLiteral("stp")).SetValue(Variant(percSTP_));
    QueryDistribuicao->FieldByName(QStringLiteral("margem")).SetValue(Variant(percMargem_));
    QueryDistribuicao->FieldByName(QStringLiteral("descri"))
        .SetValue(Variant(EditProDes->Text().left(80)));
    QueryDistribuicao->Post();
}
