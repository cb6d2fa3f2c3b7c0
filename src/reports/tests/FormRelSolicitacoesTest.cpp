// The payables, sales-list and trip-commission request screens as a user drives them: the
// parameters each sends, in order, as a table of cases.
#include "reports/tests/FiscalTestSupport.h"
#include "reports/tests/TelasRelatorioTestSupport.h"

#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "reports/FormRelSolicitacoes.h"

namespace {

// Each test opens a screen by its key, sets its controls as a user would, and checks what comes
// out of the print request. The first test builds expected parameter strings from templates and
// hands them, with the adjustment to make, to ConferePedidos as one list. The production-order
// test works by hand instead: it seeds its own orders, registers a report that writes into
// pedidos, and clicks through the refusals before the one request that succeeds. The last test
// prints nothing and only asks the screen which report it would use.
class FormRelSolicitacoesTest : public TelasRelatorioTest<FiscalTest>
{
};

// Defaults and the choices that change what is sent: the date type's index, the value as a
// pattern with its comma turned into a point, the collection kind as its text ("Todos" 0), the
// operations as a quoted list ("0" for none), orderings sent as index + 1.
TEST_F(FormRelSolicitacoesTest, PedidosDasTelas)
{
    // The screens are expected to open with today at both ends of the period, so arg(h) fills both
    // %1 markers of periodo with the same day.
    const QString h = Hoje().toString(QStringLiteral("yyyy-MM-dd"));
    const QString periodo = QStringLiteral("P_DTDE=%1 P_DTATE=%1").arg(h);
    const QString cpagFim = QStringLiteral(
        "P_AGRUP=0 P_CLASSIF=0 P_CLASSIFORDEM=D P_SITCONTA=0 P_CC=0 P_GRUPOCLI=0 P_TCTDOC=%5");
    // periodo is already filled, so the only markers left are %1 to %5, and each case fills them
    // in a single five-argument arg call. That matters for P_VL: the value "%10.5%" looks like a
    // marker itself, and chained arg calls could replace part of it.
    const QString cpag = QStringLiteral("P_DTQD=N P_TPDT=%1 ") + periodo +
                         QStringLiteral(" P_EMP=0 P_PAR=0 P_USUFUN=0 P_SIT=0 P_CONTA=0 P_COB=0 "
                                        "P_NF=X%2 P_DOCNUM=X P_VL=%3 P_OBS=%4 ") +
                         cpagFim;
    // The second date type and period stay at their defaults in every sales case, so only the
    // first type, the operations and the ordering are arguments. h goes in twice through %3.
    const auto venda = [&](const QString &tpdt, const QString &opnf, const QString &classif) {
        return QStringLiteral("P_DTQD=N P_DTQD2=N P_TPDT=%1 %2 P_TPDT2=1 P_DTDE2=%3 P_DTATE2=%3 "
                              "P_EMP=0 P_CLI=0 P_LOC=0 P_DEPP=0 P_PRO=0 P_RCA=0 P_MOT=0 "
                              "P_PLACA=0 P_GRUPOCLI=0 P_STA=0 P_STANF=0 P_OPNF=%4 P_AGRUP=0 "
                              "P_CLASSIF=%5 P_VL=0")
            .arg(tpdt, periodo, h, opnf, classif);
    };
    const QList<TCasoPedidoRel> casos = {
        {"formrelcpagaberto", "Relatório de Contas a Pagar em Aberto", [](TFormRelBase *) {},
         cpag.arg(QStringLiteral("0"), QString(), QStringLiteral("0"), QStringLiteral("0"),
                  QStringLiteral("0"))},
        {"formrelcpagaberto", "Relatório de Contas a Pagar em Aberto",
         [](TFormRelBase *f) {
             // The cast is unchecked, so the key of the case and the class named here must belong
             // together.
             auto *c = static_cast<TFormRelCPagAberto *>(f);
             // Here the index goes out as it is, 1 as P_TPDT=1, while in the sales list below the
             // same index 1 goes out as 2.
             c->Periodo.Tipo->SetItemIndex(1);
             c->EditValor->SetText(QStringLiteral("10,5"));
             // Setting the text from code does not take the user out of the field, so the exit
             // handler is called directly. "10,5" is then expected as %10.5%.
             TFormRelBase::EditValorExit(c->EditValor);
             // The blanks around the number must not reach the request: after the fixed X only 123
             // is expected, giving P_NF=X123.
             c->EditNF->SetText(QStringLiteral(" 123 "));
             // Looked up by text, so the case does not depend on the position of CART in the list.
             c->cbTipoCobranca->SetItemIndex(c->cbTipoCobranca->Items().IndexOf("CART"));
         },
         cpag.arg(QStringLiteral("1"), QStringLiteral("123"), QStringLiteral("%10.5%"),
                  QStringLiteral("0"), QStringLiteral("CART"))},
        {"formrelrelacaovenda", "Relação de Vendas", [](TFormRelBase *) {},
         venda(QStringLiteral("3"), QStringLiteral("'VE','BO','TR','DC'"), QStringLiteral("1"))},
        {"formrelrelacaovenda", "Relação de Vendas",
         [](TFormRelBase *f) {
             auto *v = static_cast<TFormRelRelacaoVenda *>(f);
             v->Periodo.Tipo->SetItemIndex(1);
             // With bonuses and returns off, the four default operations shrink to 'VE','TR',
             // still in their original order.
             v->chkBonif->SetChecked(false);
             v->chkDevol->SetChecked(false);
             v->cbOrdem->SetItemIndex(2);
         },
         venda(QStringLiteral("2"), QStringLiteral("'VE','TR'"), QStringLiteral("3"))},
        {"formrelrelacaovenda", "Relação de Vendas",
         [](TFormRelBase *f) {
             auto *v = static_cast<TFormRelRelacaoVenda *>(f);
             for (TCheckBox *c : {v->chkVenda, v->chkBonif, v->chkTroca, v->chkDevol})
                 c->SetChecked(false);
         },
         venda(QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("1"))},
        {"formrelcomissaoviag", "Relatório Comissão Por Viagem",
         [](TFormRelBase *f) { static_cast<TFormRelComissaoViag *>(f)->cbOrdem->SetItemIndex(4); },
         periodo + QStringLiteral(" P_EMP=0 P_MOT=0 P_CLASSIF=5")},
    };
    ConferePedidos(casos);
}

// The production orders: nothing listed, or none marked, says so and requests nothing; the
// voided and produced orders are not listed; marking twice unmarks; 15 and 17 marked send
// "0,15,17" with the company.
TEST_F(FormRelSolicitacoesTest, OrdensDeProducaoMarcadas)
{
    // Two orders per outcome: 15 and 17 are 'AA' and must be listed, 16 ('EX') and 18 ('PD') must
    // not, hence the record count of 2 below.
    ExecutaSQL(
        QStringLiteral("insert into op (opcod, opempparcod, opsta, opcadhorario) values "
                       "(15, 7600, 'AA', now()), (16, 7600, 'EX', now()), (17, 7600, 'AA', now()), "
                       "(18, 7600, 'PD', now())"));
    RegistrarRelatorioJasper(QStringLiteral("ov_ord_prod_cb_consolidado"),
                             std::make_shared<TRelatorioQueAnota>(&pedidos));
    auto *o = static_cast<TFormRelOrdProdCBConsolidado *>(
        Abre(QStringLiteral("formrelordprodcbconsolidado")));
    ASSERT_TRUE(o);
    const QString falta = QStringLiteral("Selecione ao menos uma Ordem de Produção.");
    // The message comes up during Click(), so it has to be announced beforehand. At this point no
    // company is set and no order has been listed.
    EsperaMensagem(falta, MENS_INFORMACAO);
    o->bbImprimir->Click();
    o->EditEmp->SetText(QStringLiteral("7600"));
    o->SelecionarOrdens();
    ASSERT_EQ(o->QueryOP->RecordCount(), 2);
    // The same message is expected for a different reason: two orders are now listed, but neither
    // is marked.
    EsperaMensagem(falta, MENS_INFORMACAO);
    o->bbImprimir->Click();
    EXPECT_TRUE(pedidos.isEmpty());
    // A double click acts on the current row, so the cursor is moved through the query and each
    // row is marked in turn.
    for (o->QueryOP->First(); !o->QueryOP->Eof(); o->QueryOP->Next())
        o->DbGridDblClick(o->DbGrid);
    // Back on order 15, the first double click unmarks it and the second marks it again, so both
    // orders are marked when printing.
    o->QueryOP->First();
    o->DbGridDblClick(o->DbGrid);
    o->DbGridDblClick(o->DbGrid);
    o->bbImprimir->Click();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].Bruto(QStringLiteral("P_OPCOD")), QStringLiteral("0,15,17"));
    EXPECT_EQ(pedidos[0].Bruto(QStringLiteral("P_EMP")), QStringLiteral("7600"));
    // Printing must leave no filter on the query, or the grid would go on showing only part of the
    // orders.
    EXPECT_FALSE(o->QueryOP->Filtered());
    SalvaImagem(*o, QStringLiteral("FormRelOrdProdCBConsolidado.png"));
    ExecutaSQL(QStringLiteral("delete from op where opcod between 15 and 18"));
    Fecha(o);
}

// The sales list's "Visão" chooses its report.
TEST_F(FormRelSolicitacoesTest, RelacaoVendaEscolheRelatorioPelaVisao)
{
    auto *f = static_cast<TFormRelRelacaoVenda *>(Abre(QStringLiteral("formrelrelacaovenda")));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->NomeRelatorio(), QStringLiteral("ov_relacao_venda_financeiro"));
    f->cbVisao->SetItemIndex(1);
    // The name follows the current index of the combo at each call, so no print is needed to see
    // the change.
    EXPECT_EQ(f->NomeRelatorio(), QStringLiteral("ov_relacao_venda_carregamento"));
    Fecha(f);
}

} // namespace
