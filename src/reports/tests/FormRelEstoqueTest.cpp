// The stock request screens as a user drives them: the parameters each sends, the position's
// print-manager string and its three report buttons, and each report printed from its screen
// to PDF and to a workbook.
#include "reports/tests/EstoqueTestSupport.h"
#include "reports/tests/TelasRelatorioTestSupport.h"

#include "core/data/Sessao.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "reports/FormRelEstoque.h"

namespace {

class FormRelEstoqueTest : public TelasRelatorioTest<EstoqueTest>
{
};

// The position blank: to the print manager every filter "0", the day as dd/mm/yyyy, the
// principal supplier kind preselected (1), the order counted from 1; the three report buttons
// the same filters in their order with the day as yyyy-mm-dd, only "&Contabil" adding one to
// the grouping; each button reaches its own report.
TEST_F(FormRelEstoqueTest, PedidosDaPosicao)
{
    const QDate hoje = Hoje();
    // The cast is unchecked, so the key has to open exactly this class; the assertion after it
    // catches a screen that did not open, not one of another type.
    auto *f = static_cast<TFormRelPosicaoEstoque *>(Abre(QStringLiteral("formrelposicaoestoque")));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Caption(), QStringLiteral("Relatório Posição de Estoque"));
    EXPECT_EQ(f->rgSitEstoque->ItemIndex(), 0);
    f->bbImprimir->Click();
    ASSERT_EQ(gerenciador.size(), 1);
    // The entry is one string cut at "|": the first piece is the report's name and all the rest
    // are its parameters, which the next check turns into name=value pairs.
    EXPECT_EQ(gerenciador[0].section(QLatin1Char('|'), 0, 0), QStringLiteral("POSICAO_ESTOQUE"));
    EXPECT_EQ(Pares(gerenciador[0].section(QLatin1Char('|'), 1)).join(QLatin1Char(' ')),
              QStringLiteral("P_FORN=0 P_DTDE=%1 P_EMP=0 P_DEPP=0 P_SECP=0 P_CAT=0 P_SCAT=0 "
                             "P_MARCA=0 P_FAM=0 P_PRO=0 P_APP=0 P_UVE=0 P_AGRUP=0 P_ORDEM=1 "
                             "P_TIPOFORN=1 P_FORADELINHA=0 P_SITEST=0")
                  .arg(hoje.toString(QStringLiteral("dd/MM/yyyy"))));
    // The order differs from the print manager's: the day comes before the supplier and P_APP
    // before P_PRO. The whole text is compared, so a swapped pair fails even when both values are
    // right. %2 keeps the grouping open, the one value that changes between buttons.
    const QString jasper = QStringLiteral(
        "P_DTDE=%1 P_EMP=0 P_FORN=0 P_DEPP=0 P_SECP=0 P_CAT=0 P_SCAT=0 P_MARCA=0 P_FAM=0 "
        "P_APP=0 P_PRO=0 P_AGRUP=%2 P_ORDEM=1 P_TIPOFORN=1 P_FORADELINHA=0 P_SITEST=0");
    const QString dia = hoje.toString(QStringLiteral("yyyy-MM-dd"));
    // The argument of PedidoRelatorio is added to the grouping: with the combo at 0, passing 0
    // sends P_AGRUP=0 and passing 1 sends P_AGRUP=1.
    EXPECT_EQ(Juntos(f->PedidoRelatorio(0).Pares()), jasper.arg(dia, "0"));
    EXPECT_EQ(Juntos(f->PedidoRelatorio(1).Pares()), jasper.arg(dia, "1"));

    // From here on the three names lead to recorders that append to pedidos, so the clicks below
    // can be checked without printing. This has to come before the first of those clicks.
    for (const char *nome :
         {"ov_posicao_estoque_lote", "ov_posicao_estoque_cont", "ov_posicao_estoque_broker"})
        RegistrarRelatorioJasper(QString::fromLatin1(nome),
                                 std::make_shared<TRelatorioQueAnota>(&pedidos));
    // Values other than the defaults show that the controls are really read. Grouping 8 must
    // arrive as 8 from two buttons and as 8 + 1 = 9 from the accounting one, while supplier kind 2
    // goes as its plain index. The packaging is also set, so its absence from the request is not
    // just a blank filter being dropped.
    f->Filtros.EditForn->SetText(QStringLiteral("7550"));
    f->cbAgrup->SetItemIndex(8);
    f->cbTipoForn->SetItemIndex(2);
    f->ComboUve->SetItemIndex(2);
    const struct
    {
        TBitBtn *Botao;
        const char *Relatorio, *Agrup;
    } botoes[] = {{f->bbImprimirLote, "ov_posicao_estoque_lote", "8"},
                  {f->bbImprimirCont, "ov_posicao_estoque_cont", "9"},
                  {f->bbImpBroker, "ov_posicao_estoque_broker", "8"}};
    for (const auto &b : botoes) {
        SCOPED_TRACE(b.Relatorio);
        // Emptied for each button, so that a size of 1 proves this click sent a single request and
        // index 0 is the one it sent.
        pedidos.clear();
        b.Botao->Click();
        ASSERT_EQ(pedidos.size(), 1);
        EXPECT_EQ(pedidos[0].Relatorio(), QString::fromLatin1(b.Relatorio));
        EXPECT_EQ(pedidos[0].Bruto("P_AGRUP"), QString::fromLatin1(b.Agrup));
        EXPECT_EQ(pedidos[0].Bruto("P_FORN"), QStringLiteral("7550"));
        EXPECT_EQ(pedidos[0].Bruto("P_TIPOFORN"), QStringLiteral("2"));
        // The packaging reaches the print manager only.
        EXPECT_FALSE(pedidos[0].Presente("P_UVE"));
    }
    Fecha(f);
}

// Every other screen blank (and with a few choices), its parameters in the order sent.
TEST_F(FormRelEstoqueTest, PedidosDasTelas)
{
    const QString hoje = Hoje().toString(QStringLiteral("yyyy-MM-dd"));
    // The run of product filters shared by several screens, always in this order. It holds no
    // placeholder and is joined after arg() has filled the dates or the company in the text before
    // it.
    const QString produto = QStringLiteral("P_FORN=0 P_DEPP=0 P_SECP=0 P_CAT=0 P_SCAT=0 "
                                           "P_MARCA=0 P_FAM=0");
    // Blank does not mean the same on each screen: the stock value screen keeps the fixed day
    // 2001-10-08 in its pickers where others send today, and the turnover screen starts on the
    // session's company where others send 0.
    const QList<TCasoPedidoRel> casos = {
        {"formrelvalorestoque", "Relatório Valor de Estoque", [](TFormRelBase *) {},
         QStringLiteral("P_DTDE=2001-10-08 P_DTATE=2001-10-08 P_EMP=0 ") + produto +
             " P_APP=0 P_AGRUP=1 P_ORDEM=4"},
        {"formrelgiroestoque", "Relatório Giro de Estoque", [](TFormRelBase *) {},
         QStringLiteral("P_EMP=%1 ").arg(Sessao.CodigoEmpresa) + produto +
             " P_PRO=0 P_APP=0 P_CONDICAO=0 P_ORDEM=0"},
        {"formrelgiroestoque", "Relatório Giro de Estoque",
         [](TFormRelBase *f) {
             // With several companies the code box holds the word "VÁRIOS" and the list sits in
             // the description box, so P_EMP must carry "7100,7101" and not the word. Condition
             // and order go as their index here, 2 staying 2.
             auto *g = static_cast<TFormRelGiroEstoque *>(f);
             g->EditEmp->SetText(QStringLiteral("VÁRIOS"));
             g->EditEmpDes->SetText(QStringLiteral("7100,7101"));
             g->cbCondicao->SetItemIndex(2);
             g->cbOrdem->SetItemIndex(2);
         },
         QStringLiteral("P_EMP=7100,7101 ") + produto + " P_PRO=0 P_APP=0 P_CONDICAO=2 P_ORDEM=2"},
        {"formrelsaldoprodarmaz", "Relatório Saldo Armazenagem", [](TFormRelBase *) {},
         QStringLiteral("P_TPDT=1 P_DTDE=%1 P_DTATE=%1 P_EMP=0 ").arg(hoje) + produto +
             " P_APP=0 P_AGRUP=0 P_ORDEM=1 P_SALDOPOSITIVO=S"},
        {"formrelsaldoprodarmaz", "Relatório Saldo Armazenagem",
         [](TFormRelBase *f) {
             // Date type and order are sent as index plus one: 1 becomes P_TPDT=2 and 4 becomes
             // P_ORDEM=5. Clearing the check box turns P_SALDOPOSITIVO from S to N.
             auto *s = static_cast<TFormRelSaldoProdArmaz *>(f);
             s->Periodo.Tipo->SetItemIndex(1);
             s->cbOrdem->SetItemIndex(4);
             s->chkEstPositivo->SetChecked(false);
         },
         QStringLiteral("P_TPDT=2 P_DTDE=%1 P_DTATE=%1 P_EMP=0 ").arg(hoje) + produto +
             " P_APP=0 P_AGRUP=0 P_ORDEM=5 P_SALDOPOSITIVO=N"},
        {"formrelcontrolearmaz", "Relatório Controle de Armazenagem",
         [](TFormRelBase *f) {
             auto *c = static_cast<TFormRelControleArmaz *>(f);
             c->EditQtDias->SetText(QStringLiteral("30"));
             c->EditNF->SetText(QStringLiteral("9001"));
         },
         QStringLiteral("P_EMP=0 P_QTDIAS=30 P_NF=9001 ") + produto + " P_APP=0 P_AGRUP=0"},
        {"formrelcorteproduto", "Relatório de Corte de Produto", [](TFormRelBase *) {},
         QStringLiteral("P_DTDE=%1 P_DTATE=%1 P_EMP=0 P_SUP=0 P_RCA=0 ").arg(hoje) + produto +
             " P_ORDEM=1"},
        {"formrelmovproduto", "Relatório Movimentação de Produto",
         [](TFormRelBase *f) {
             static_cast<TFormRelMovProduto *>(f)->EditPro->SetText(QStringLiteral("7502"));
         },
         QStringLiteral("P_DTDE=%1 P_DTATE=%1 P_EMP=0 P_MOVPROCOD=7502").arg(hoje)},
        {"formrelproconvert", "Relatório de Conversão de Estoque", [](TFormRelBase *) {},
         QStringLiteral("P_DTDE=%1 P_DTATE=%1 P_QDT=N P_EMP=0 P_OPCOD=0").arg(hoje)},
        {"formrelproconvert", "Relatório de Conversão de Estoque",
         [](TFormRelBase *f) {
             // Ticking "any date" changes P_QDT to S but does not remove the dates, which are
             // still sent.
             auto *c = static_cast<TFormRelProConvert *>(f);
             c->cbQualquerdata->SetChecked(true);
             c->EditOp->SetText(QStringLiteral("7581"));
         },
         QStringLiteral("P_DTDE=%1 P_DTATE=%1 P_QDT=S P_EMP=0 P_OPCOD=7581").arg(hoje)},
    };
    ConferePedidos(casos);
}

// As a user: the position through the real print manager on its seeded layout, its three
// report buttons, and every other screen's report, each to PDF and to a workbook.
TEST_F(FormRelEstoqueTest, ImprimeComoUsuario)
{
    const QDate hoje = Hoje();
    const auto posicao = [](TFormRelBase *f) {
        auto *p = static_cast<TFormRelPosicaoEstoque *>(f);
        p->EditEmp->SetText(QStringLiteral("7100"));
        p->Filtros.Classif.EditDepp->SetText(QStringLiteral("7501"));
        p->cbTipoForn->SetItemIndex(0);
    };
    // Needed by the stock value screen, whose pickers do not start on today; without it the report
    // would be asked for 2001-10-08.
    const auto periodo = [hoje](TGrupoDataRel &g) {
        g.De->SetDate(hoje);
        g.Ate->SetDate(hoje);
    };
    // The first row alone goes through the print manager, marked by true; the other position rows
    // name the button to press in their last value. The texts are fragments the output has to
    // contain, with numbers in Brazilian format, such as "144,00".
    const QList<TCasoImpressaoRel> casos = {
        {"formrelposicaoestoque",
         posicao,
         "ov_posicao_estoque",
         {"ARROZ E", "Posição de Estoque", "60,00", "144,00"},
         true},
        {"formrelposicaoestoque",
         posicao,
         "ov_posicao_estoque_lote",
         {"L-UM", "Posição de Estoque por Lote", "L-DOIS", "31/01/2027"},
         false,
         "bbImprimirLote"},
        {"formrelposicaoestoque",
         posicao,
         "ov_posicao_estoque_cont",
         {"ARROZ E", "Posição de Estoque Contábil", "42,00"},
         false,
         "bbImprimirCont"},
        {"formrelposicaoestoque",
         posicao,
         "ov_posicao_estoque_broker",
         {"ARZ-01", "Posição de Estoque - Broker", "FORNECEDOR E"},
         false,
         "bbImpBroker"},
        {"formrelvalorestoque",
         [&](TFormRelBase *f) {
             // This lambda holds periodo by reference, so the cases have to run before the test
             // body ends, as ImprimeCasos does.
             auto *v = static_cast<TFormRelValorEstoque *>(f);
             periodo(v->Periodo);
             v->EditEmp->SetText(QStringLiteral("7100"));
             v->cbAgrup->SetItemIndex(1);
         },
         "ov_valor_estoque",
         {"MERCEARIA E", "Valor de Estoque"}},
        {"formrelgiroestoque",
         [](TFormRelBase *f) {
             auto *g = static_cast<TFormRelGiroEstoque *>(f);
             g->EditEmp->SetText(QStringLiteral("7100"));
             g->EditPro->SetText(QStringLiteral("7501"));
         },
         "ov_giro_estoque",
         {"ARROZ E", "Giro de Estoque", "3,33", "33,000"}},
        {"formrelsaldoprodarmaz",
         [](TFormRelBase *f) {
             // The period can be left alone, since this screen already opens on today.
             static_cast<TFormRelSaldoProdArmaz *>(f)->EditEmp->SetText(QStringLiteral("7100"));
         },
         "ov_saldo_prod_armaz",
         {"FEIJAO E", "Saldo Armazenagem", "36,00"}},
        {"formrelcontrolearmaz",
         [](TFormRelBase *f) {
             // The invoice filter stays empty, so the "9001" expected below has to come from the
             // report's rows and not from a filter typed here.
             auto *c = static_cast<TFormRelControleArmaz *>(f);
             c->EditEmp->SetText(QStringLiteral("7100"));
             c->EditQtDias->SetText(QStringLiteral("30"));
         },
         "ov_controle_armazenagem",
         {"ARROZ E", "Controle de Armazenagem", "9001"}},
        {"formrelcorteproduto",
         [](TFormRelBase *f) {
             static_cast<TFormRelCorteProduto *>(f)->EditEmp->SetText(QStringLiteral("7100"));
         },
         "ov_corte_produto",
         {"ARROZ E", "Corte de Produto", "10,00", "12,00"}},
        {"formrelmovproduto",
         [](TFormRelBase *f) {
             auto *m = static_cast<TFormRelMovProduto *>(f);
             m->EditEmp->SetText(QStringLiteral("7100"));
             m->EditPro->SetText(QStringLiteral("7502"));
         },
         "ov_mov_produto",
         {"ENTRADA NF", "Movimentação de Produto", "7502 - FEIJAO E", "12,000"}},
        {"formrelproconvert",
         [](TFormRelBase *f) {
             static_cast<TFormRelProConvert *>(f)->EditOp->SetText(QStringLiteral("7581"));
         },
         "ov_conversao_estoque",
         {"OLEO E", "Conversão de Estoque", "FEIJAO E", "OP 7581"}},
    };
    ImprimeCasos(casos);
}

} // namespace
