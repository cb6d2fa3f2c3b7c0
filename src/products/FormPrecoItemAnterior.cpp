/*
 * Runs a pricing dialog that shares the base's edits and recalculation but shows one reference
 * price at a time and adds a stacked chart. Calcula builds the cost and price policies, queues the
 * results and spreads the percentages over the chosen reference price. It also leaves the total
 * percentage and the margin in two members, which PintaComparacao later turns into the chart's
 * single row. The base calls the two in that order, so the chart follows the latest calculation
 * that succeeded.
 */
#include "products/FormPrecoItemAnterior.h"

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

TFormPrecoItemAnterior::TFormPrecoItemAnterior(QWidget *parent)
    : TFormPrecoItemBase(TTipo::Anterior, parent)
{
    // The form key of this dialog as the screens and their answers know it.
    setObjectName(QStringLiteral("FormPrecoItemold"));
    SetCaption(QStringLiteral("Preficificar Item [v19.09.17.01]"));
    // CriaComposicao is not called here, so the IBS/CBS boxes and edits stay null, and the shared
    // code that tests for them leaves out their rows, handlers and rates.
    CriaPrecos();
    EditPercIPISaida = Ed("EditPercIPISaida", etPerc);
    EditVlIPISaida = Ed("EditVlIPISaida", etValor, true);
    EditVlPMZ = Ed("EditVlPMZ", etValor, true);
    cbAproveitaCred->SetCaption(QStringLiteral("Aproveita Crédito ICMS"));
    cbAproveitaCredPisCofins->SetCaption(QStringLiteral("Aproveita Crédito Pis/Cofins"));
    cbAproveitaCredPisCofins->SetEnabled(false);
    cbAproveitaCredIPI->SetCaption(QStringLiteral("Aproveita Crédito IPI"));
    // The order is fixed by PrecoReferencia, which takes index 1 as the future price, 2 as the
    // current one and anything else as the ideal.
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

    ParesCompraEVenda();
    // Most of these percentages have no pair object, so their values are refreshed by
    // ValoresNaReferencia during the recalculation that leaving the edit starts.
    EntradaRecalcula({EditPercICMS, EditPercPis, EditPercCofins, EditPercIPISaida,
                      EditPercFreteSaida, EditPercIRPJ, EditPercCSLL, EditPercDespFixa,
                      EditVlPrecoAtual, EditVlPrecoFuturo, EditPercDesc, EditPercAum});
    LigaEventos();
}

void TFormPrecoItemAnterior::MontaLayout()
{
    QBoxLayout *esq = nullptr, *meio = nullptr, *dir = nullptr;
    QGridLayout *g = nullptr;
    QBoxLayout *raiz = MontaColunaEntradas(esq, meio, dir, g, QStringLiteral("Custo Compra"));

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
    // The radio group was created under the hidden holder and has to move to the form to be seen.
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

void TFormPrecoItemAnterior::Calcula()
{
    TPoliticaCusto custo(0, 0);
    PreencheCusto(custo, EditVlCredICMS);
    double custoCompra = 0, custoContabil = 0;
    EscreveCustos(custo, custoCompra, custoContabil);

    // The accounting cost as computed (not the 4-decimal text), no IBS/CBS.
    TPoliticaPreco p;
    // Unrounded cost goes in here: 10.123456 stays as it is, where the text would give 10.1235.
    p.VlCustoContabil = custoContabil;
    p.VlCustoCompra = custoCompra;
    PreenchePolitica(p, EditPercIPISaida);
    const double ideal = p.VlPrecoIdealMG();

    PoePc(EditPercSTP, p.PercSTP());
    PoeVl(EditVlPMZ, p.VlPMZ());
    PoeVl(EditVlPrecoIdealMG, ideal);
    PoeMargensMarkups(p);

    // Has to follow the writes above: the reference may be the ideal price just queued, and the
    // STP value is derived from the queued STP percentage. With an ideal price of 200, a
    // commission of 3 % shows 6.
    ValoresNaReferencia(PrecoReferencia(), EditPercIPISaida, EditVlIPISaida);
    percSTP_ = p.PercSTP();
    percMargem_ = p.PercMargemIdeal;
}

void TFormPrecoItemAnterior::PintaComparacao()
{
    PintaMargensPrecos();

    // The chart's row (nothing is saved).
    if (!QueryDistribuicao->Active())
        QueryDistribuicao->Open();
    // The table holds one row: the first pass appends it and later passes edit it, so the chart
    // does not gain a bar per recalculation.
    if (QueryDistribuicao->IsEmpty())
        QueryDistribuicao->Append();
    else
        QueryDistribuicao->Edit();
    // The cost is what remains of 100 %, so the three parts fill the bar: a total percentage of 35
    // and a margin of 20 leave 45.
    QueryDistribuicao->FieldByName(QStringLiteral("custo"))
        .SetValue(Variant(100 - percSTP_ - percMargem_));
    QueryDistribuicao->FieldByName(QStringLiteral("stp")).SetValue(Variant(percSTP_));
    QueryDistribuicao->FieldByName(QStringLiteral("margem")).SetValue(Variant(percMargem_));
    // Cut to the 80 characters the field was declared with.
    QueryDistribuicao->FieldByName(QStringLiteral("descri"))
        .SetValue(Variant(EditProDes->Text().left(80)));
    QueryDistribuicao->Post();
}
