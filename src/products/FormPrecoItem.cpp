/*
 * Drives a pricing dialog in which leaving an edit reruns the whole calculation. The constructor
 * creates the edits, lays them out, ties percentages to values and then attaches the handlers, in
 * that order, because the later steps use controls made by the earlier ones. On a recalculation
 * the base calls Calcula, which turns the entry costs into a cost policy, feeds that into a price
 * policy and queues the results. The base then writes the queue to the screen and calls
 * PintaComparacao.
 */
#include "products/FormPrecoItem.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/RadioGroup.h"
#include "products/PoliticaCusto.h"
#include "products/PoliticaPreco.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

TFormPrecoItem::TFormPrecoItem(QWidget *parent) : TFormPrecoItemBase(TTipo::Item, parent)
{
    setObjectName(QStringLiteral("FormPrecoItem"));
    SetCaption(QStringLiteral("Preficificar Item [v25.08.20.01]"));
    CriaComposicao(true);
    CriaPrecos();
    cbCalcIBS->SetChecked(true);
    cbCalcCBS->SetChecked(true);
    rgAprValores->Items().Add(QStringLiteral("Preço Ideal"));
    rgAprValores->Items().Add(QStringLiteral("Preço Atual"));
    rgAprValores->SetItemIndex(0);
    MontaLayout();

    // The 24 percent-and-value pairs.
    for (const auto &[perc, valor] : ParesCompra())
        Par(perc, valor, EditVlCompra);
    const std::pair<TEdit *, TEdit *> venda[] = {
        {EditPercComissao, EditVlComissao},   {EditPercFreteSaida, EditVlFreteSaida},
        {EditPercComercial, EditVlComercial}, {EditPercOutrasDespVenda, EditVlOutrasDespVenda},
        {EditPercICMS, EditVlICMS},           {EditPercPis, EditVlPis},
        {EditPercCofins, EditVlCofins},       {EditPercIBSMun, EditVlIBSMun},
        {EditPercIBSUF, EditVlIBSUF},         {EditPercCBS, EditVlCBS},
        {EditPercDespFixa, EditVlDespFixa},   {EditPercMargemIdeal, EditVlMargemIdeal}};
    // The sale pairs convert against the ideal price, while the purchase pairs above and the
    // credits below convert against the purchase value.
    for (const auto &[perc, valor] : venda)
        Par(perc, valor, EditVlPrecoIdealMG);
    Par(EditPercCredIBSMun, EditVlCredIBSMun, EditVlCompra);
    Par(EditPercCredIBSUF, EditVlCredIBSUF, EditVlCompra);
    Par(EditPercCredCBS, EditVlCredCBS, EditVlCompra);

    // These edits have no partner to convert, so leaving one just recalculates. The call also
    // gives them a key filter, and FiltrosDecimais below skips edits that already have one, so it
    // has to stay last.
    EntradaRecalcula({EditVlPrecoAtual, EditPercIRPJ, EditPercCSLL, EditPercIRPJAtual,
                      EditPercCSLLAtual, EditPIPercIPIVenda, EditPIPercSTVenda});
    LigaEventos();
    FiltrosDecimais();
}

void TFormPrecoItem::MontaLayout()
{
    QBoxLayout *esq = nullptr, *meio = nullptr, *dir = nullptr;
    QGridLayout *g = nullptr;
    QBoxLayout *raiz = MontaColunaEntradas(esq, meio, dir, g, QStringLiteral("Custo Compra (CMV)"));

    meio->addWidget(Grupo(this, QStringLiteral("Custo de Comercialização"), g));
    MontaSTPICMS(g);
    Linha(g, QStringLiteral("ICMS Efetivo"), {EditPercICMSEfet, EditVlICMSEfet, bbInfoICMSEfet});
    MontaImpostosVenda(g);
    MontaDespesasVenda(g);
    MontaProvisoesEPreco(meio, dir, raiz);
}

void TFormPrecoItem::Calcula()
{
    // Costs: every component from the edits, per unit.
    TPoliticaCusto custo(0, 0);
    PreencheCusto(custo, EditFinalVlCredICMS);
    double custoCompra = 0, custoContabil = 0;
    EscreveCustos(custo, custoCompra, custoContabil);

    // The price policy on the accounting cost as the edit shows it (four decimals).
    TPoliticaPreco p;
    // N finds the text that EscreveCustos has just queued, so a cost of 10.123456 enters the price
    // as 10.1235 and the price agrees with the cost on screen.
    p.VlCustoContabil = N(EditCustoContabil);
    p.VlCustoCompra = custoCompra;
    PreenchePolitica(p, EditPIPercIPIVenda);
    CalculaComposicao(p, p.VlPrecoIdealMG()); // a 100 % total raises here, before any write
}

void TFormPrecoItem::PintaComparacao()
{
    PintaMargensPrecos();
}
