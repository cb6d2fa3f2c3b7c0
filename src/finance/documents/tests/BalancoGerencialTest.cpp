/*
 * Fills a company with a few registers, documents, orders, invoices and stock rows, then opens the
 * management balance screen and compares its lists, totals and charts with figures worked out by
 * hand. SetUpTestSuite inserts the fixed registers once, and the helpers add the rows that depend
 * on the day, dated relative to today so the figures hold on whatever day the test runs. The test
 * then walks the tabs in turn. Some tabs share a query, so each list has to be checked before the
 * next tab is shown.
 */
#include "core/tests/ValidacaoTestSupport.h"

#include "finance/documents/DMBG.h"
#include "finance/documents/FormBalanco_Gerencial.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBChart.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "shell/Inicializacao.h"
#include "shell/RegistroTelas.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Its one stock row is 5 units at cost 0, which gives a list whose total is 0.
constexpr int OutraBalanco = 5002;

// The session's company with two registers (7801 never closed, 7802 closed yesterday at
// 500,00), receivables and payables around today, the stock of three products and the day's
// sales of two representatives; another company whose stock costs nothing.
class BalancoGerencialTest : public ValidacaoTest
{
protected:
    // Rows that others refer to are inserted first, such as `par` before `forn` and `depp` before
    // `pro`. For company 5001 the stock is worth 10 × 2,555 = 25,55 in BEBIDAS and 3 × 10 = 30,00
    // in LIMPEZA; product 9103 would add 100,00 but has estdispven 'N' and must stay out.
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        for (const char *sql : {
                 "insert into par (parcod, pardes) values (5002, 'OUTRA'), (9201, 'FORNECEDOR "
                 "BG'), (9301, 'ANA'), (9302, 'BRUNO'), (9401, 'CLIENTE BG')",
                 "insert into emp (empparcod) values (5002)",
                 "insert into rca (rcaparcod) values (9301), (9302)",
                 "insert into tforn (tforcod, tfordes) values ('DI', 'DISTRIBUIDOR')",
                 "insert into forn (forparcod, fortforcod) values (9201, 'DI')",
                 "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (7801, 5001, 'CAIXA "
                 "BG', 'A'), (7802, 5001, 'BANCO BG', 'A')",
                 "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9801, 'LANCAMENTO', "
                 "'LM')",
                 "insert into conta (conta_id, conta_descricao, conta_tipo) values (8801, "
                 "'RECEITAS', 'R'), (8802, 'DESPESAS GERAIS', 'D')",
                 "insert into tc (tccod, tcdes, tctdoc) values (801, 'DUPLICATA', 'DP'), (802, "
                 "'BOLETO', 'BO')",
                 "insert into depp (deppcod, deppdes) values (901, 'BEBIDAS'), (902, 'LIMPEZA')",
                 "insert into pro (procod, prodes, prodeppcod) values (9101, 'SUCO', 901), "
                 "(9102, 'SABAO', 902), (9103, 'AGUA', 901)",
                 "insert into uve_base (uvecod, uveprocod) values (9101, 9101)",
                 "insert into est (estempparcod, estprocod, estqtde, estcre, estdispven) values "
                 "(5001, 9101, 10, 2.555, 'S'), (5001, 9102, 3, 10, 'S'), (5001, 9103, 100, 1, "
                 "'N'), (5002, 9101, 5, 0, 'S')",
                 "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod) values (5001, 9201, "
                 "9101), (5001, 9201, 9102)",
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta) values "
                 "(9501, 'VENDA', 'S', 'VE', 'A'), (9502, 'BONIFICACAO', 'S', 'BO', 'A'), (9503, "
                 "'DEVOLUCAO', 'E', 'DC', 'A'), (9504, 'VENDA CANCELADA', 'S', 'VE', 'C')",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // `dias` shifts cxmv_d_conc from today, while the launch date is now for each movement, so the
    // cases differ by cxmv_d_conc alone. `valor` is given positive and `tipo` tells a credit "C"
    // from a debit "D".
    static void Movimento(int caixa, const char *tipo, double valor, int dias, int conta,
                          const char *sta = "B")
    {
        ExecutaSQL(QStringLiteral("insert into cxmv (cxmvempparcod, cxmvcxcod, cxmvtipo, cxmvv, "
                                  "cxmvsta, cxmvdlanc, cxmv_d_conc, cxmv_conta_id, "
                                  "cxmvtcxmvcod, cxmvparcod) values (5001, :0, :1, :2, :3, now(), "
                                  "current_date + cast(:4 as integer), :5, 9801, 9401)"),
                   VarArrayOf({Variant(caixa), Variant(QString::fromLatin1(tipo)), Variant(valor),
                               Variant(QString::fromLatin1(sta)), Variant(dias), Variant(conta)}));
    }

    // `dias` is the distance of the due date from today: negative is overdue, 0 is due today. The
    // party defaults to the client 9401, so a payable has to pass its supplier.
    static void Documento(const char *tipo, const char *sta, int dias, double valor, int tc,
                          int devedor = 9401)
    {
        ExecutaSQL(
            QStringLiteral("insert into doc (docempparcod, doctipo, docsta, docdvenc, "
                           "docv, doctccod, docdevparcod, docdlan) values (5001, :0, :1, "
                           "current_date + cast(:2 as integer), :3, :4, :5, now())"),
            VarArrayOf({Variant(QString::fromLatin1(tipo)), Variant(QString::fromLatin1(sta)),
                        Variant(dias), Variant(valor), Variant(tc), Variant(devedor)}));
    }

    // Writes an order with a single item of product 9101. With qtde 10, atendida 8 and valor 5,
    // the served value is 8 × 5 = 40 and the cut is 2 × 5 = 10.
    static void Pedido(int codigo, int rca, int operacao, const char *sta, int dias, double qtde,
                       double atendida, double valor)
    {
        ExecutaSQL(
            QStringLiteral("insert into pv (pvempparcod, pvcod, pvopnfcod, pvsta, "
                           "pvrcaparcod, pvdlanc) values (5001, :0, :1, :2, :3, now() + cast("
                           ":4 as integer) * interval '1 day')"),
            VarArrayOf({Variant(codigo), Variant(operacao), Variant(QString::fromLatin1(sta)),
                        Variant(rca), Variant(dias)}));
        ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                                  "pviuvecod, pviqtde, pviqtdeate, pvivlven) values (5001, :0, 1, "
                                  "9101, 9101, :1, :2, :3)"),
                   VarArrayOf({Variant(codigo), Variant(qtde), Variant(atendida), Variant(valor)}));
    }

    // The item has a fixed quantity of 8, so the expected cost is 8 × custo: 24 for a cost of 3
    // and 16 for a cost of 2. `valor` goes to both the invoice and its item, and `codigo` serves
    // as code and number.
    static void Nota(int codigo, int rca, int operacao, const char *sta, double valor, double custo)
    {
        ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                                  "nfopnfcod, nfrcaparcod, nfsta, nfdemi, nfvc) values (:0, 5001, "
                                  "9401, :0, '1', :1, :2, :3, now(), :4)"),
                   VarArrayOf({Variant(codigo), Variant(operacao), Variant(rca),
                               Variant(QString::fromLatin1(sta)), Variant(valor)}));
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, nfivl, "
                                  "nficre, nfipuvemult) values (:0, 1, 9101, 8, :1, :2, 1)"),
                   VarArrayOf({Variant(codigo), Variant(valor), Variant(custo)}));
    }

    // The rows of a query as "a|b|…" of the fields named.
    static QStringList Linhas(TQuery *q, std::initializer_list<const char *> campos)
    {
        // Compares the displayed text, so number formats are checked too and a null gives an empty
        // piece. An empty query gives an empty list.
        QStringList linhas;
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList l;
            for (const char *c : campos)
                l << q->FieldByName(QString::fromLatin1(c)).DisplayText();
            linhas << l.join(u'|');
        }
        // Leaves the query on its first row, so a check that needs another row must locate it
        // afterwards.
        q->First();
        return linhas;
    }
};

} // namespace

// Every query of the module against the hand-written figures, through the screen's tabs, with
// their totals, colours and charts (a PNG of each tab).
TEST_F(BalancoGerencialTest, AbasConsultasTotaisEGraficos)
{
    // 7801, never closed: its movements before today count, today's and a reversed one not.
    Movimento(7801, "C", 100, -1, 8801);
    // 100 less 30 leaves the 70,00 expected for 7801.
    Movimento(7801, "D", 30, -2, 8802);
    Movimento(7801, "C", 50, 0, 8801);
    Movimento(7801, "C", 999, -1, 8801, "X");
    // 7802, closed yesterday at 500: the day before does not count, today's do; a credit on an
    // expense account raises the balance.
    Movimento(7802, "C", 1000, -1, 8801);
    // The closing balance already covers yesterday, which is why the 1000 dated that day must not
    // be added to the 500.
    ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech, cxfsaldo) "
                              "values (5001, 7802, current_date - 1, 500)"));
    Movimento(7802, "C", 40, 0, 8802);
    // The accounts are crossed on purpose, an expense account for the credit and a revenue account
    // for the debit, so a sign taken from the account type would fail. The balance runs 500, 540,
    // 525.
    Movimento(7802, "D", 15, 0, 8801);

    // Due today are 100 and 300 of kind "CRC", 400 in all; the "BA" title of 50 is left out and
    // the "CRO" one of 70 belongs to its own tab.
    Documento("CRC", "LA", 0, 100, 801);
    Documento("CRC", "LA", 0, 300, 802);
    Documento("CRC", "BA", 0, 50, 801);
    Documento("CRO", "LA", 0, 70, 801);
    Documento("CRC", "LA", 1, 40, 801); // not yet due: "30 Dias", not overdue
    // Overdue and counted are 20, 30 and 60, which make 110; the "RN" title of 35 is not.
    Documento("CRC", "LA", -10, 20, 801);
    Documento("CRC", "LA", -45, 30, 801);
    Documento("CRC", "RN", -45, 35, 801);
    Documento("CRC", "LA", -90, 60, 802);
    Documento("CPF", "LA", 0, 200, 802, 9201);

    Pedido(9601, 9301, 9501, "AA", 0, 10, 8, 5);   // served 40, cut 10
    Pedido(9602, 9301, 9504, "AA", 0, 10, 10, 5);  // cancelled operation
    Pedido(9603, 9301, 9501, "AA", -1, 10, 10, 5); // yesterday's
    // For ANA each invoice feeds a different column: 40 invoiced, 12 cancelled through status
    // "EX", 6 as bonus through operation 9502 and 9 returned through 9503.
    Nota(9701, 9301, 9501, "FT", 40, 3);
    Nota(9702, 9301, 9501, "EX", 12, 0);
    Nota(9703, 9301, 9502, "FT", 6, 0);
    Nota(9704, 9301, 9503, "FT", 9, 0);
    Nota(9705, 9302, 9501, "FT", 100, 2);

    // Removes any module left by earlier code, so the one checked below comes from this
    // registration. Deleting a null pointer does nothing.
    delete DMBG.data();
    RegistrarDataModuleBalancoGerencial();
    QObject dono;
    EXPECT_TRUE(CriaDataModulesIniciais(&dono).contains(DMBG.data()));
    TDMBG *dm = DMBG;
    ASSERT_TRUE(dm);
    TFormBalanco_Gerencial *tela = MostrarForm(FormBalanco_Gerencial);
    ASSERT_TRUE(tela);
    // Takes the server's day, because the rows were dated with the database's current_date and the
    // local clock could differ.
    const QString hoje = DataHoraServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(tela->Panel1->Caption(), QStringLiteral("  Data: ") + hoje);
    const QString pasta = QDir(QCoreApplication::applicationDirPath()).path();
    // Calls the change handler itself after setting the page, then saves a picture beside the test
    // program, replacing that of an earlier run.
    const auto mostra = [&](TTabSheet *aba, const char *png) {
        tela->PageControl1->SetActivePage(aba);
        tela->PageControl1Change(tela->PageControl1);
        tela->grab().save(pasta + u'/' + QString::fromLatin1(png));
    };

    mostra(tela->TabVendas, "FormBalanco_Gerencial_vendas.png");
    EXPECT_EQ(Linhas(dm->QueryVen, {"rca", "atendido", "faturado", "custo", "bonificado",
                                    "cancelado", "devolvido", "corte"}),
              (QStringList{"BRUNO|0,00|100,00|16,00|0,00|0,00|0,00|0,00",
                           "ANA|40,00|40,00|24,00|6,00|12,00|9,00|10,00"}));
    // The total adds the served column, 0 + 40, and not the 140 invoiced.
    EXPECT_EQ(tela->PanelTotalVen->Caption(), QStringLiteral("Total: 40,00"));
    EXPECT_EQ(tela->DBChartVendas->Labels(), (QStringList{"BRUNO", "ANA"}));

    mostra(tela->TabCaixas, "FormBalanco_Gerencial_caixas.png");
    // 7801 has no closing, so its previous balance is empty and not 0,00.
    EXPECT_EQ(Linhas(dm->QueryCaixa, {"cxcod", "saldo_anterior", "saldo"}),
              (QStringList{"7801||70,00", "7802|500,00|525,00"}));
    EXPECT_EQ(tela->PanelTotalCaixa->Caption(), QStringLiteral("Total: 595,00"));
    // Linhas left the query on 7801; the statement and its title follow the current register, so
    // 7802 has to be selected first.
    ASSERT_TRUE(dm->QueryCaixa->Locate(QStringLiteral("cxcod"), Variant(7802)));
    const QString ontem =
        DataHoraServidor().date().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(tela->GroupBoxExtrato->title(),
              QStringLiteral("Extrato do Caixa BANCO BG Saldo em ") + ontem +
                  QStringLiteral(": 500,00"));
    // The running balance starts from the closing of 500,00, and the debit is shown as a negative
    // value.
    EXPECT_EQ(Linhas(dm->QueryExtrato, {"conta_descricao", "pardes", "cxmvv", "acumulado"}),
              (QStringList{"DESPESAS GERAIS|CLIENTE BG|40,00|540,00",
                           "RECEITAS|CLIENTE BG|-15,00|525,00"}));
    EXPECT_EQ(tela->DBChartCaixa->Slices(tela->DBChartCaixa->size()).size(), 2);

    mostra(tela->TabCR, "FormBalanco_Gerencial_receber.png");
    // The shares are of the 400 due today: 300 / 400 = 75 % and 100 / 400 = 25 %.
    EXPECT_EQ(Linhas(dm->QueryCR, {"tcdes", "tctdoc", "valor", "part"}),
              (QStringList{"BOLETO|BO|300,00|75,00", "DUPLICATA|DP|100,00|25,00"}));
    EXPECT_EQ(Linhas(dm->QueryCR_Det, {"docv", "atraso", "juros", "pardes"}),
              (QStringList{"100,00|0|0,00|CLIENTE BG", "300,00|0|0,00|CLIENTE BG"}));
    EXPECT_EQ(tela->PanelTotalCR->Caption(), QStringLiteral("Total: 400,00"));
    mostra(tela->TabCRO, "FormBalanco_Gerencial_receber_outras.png");
    // The same QueryCR now holds the other kind of receivable, so the earlier rows are gone.
    EXPECT_EQ(Linhas(dm->QueryCR, {"tcdes", "valor", "part"}),
              (QStringList{"DUPLICATA|70,00|100,00"}));
    EXPECT_EQ(tela->PanelTotalCRO->Caption(), QStringLiteral("Total: 70,00"));

    mostra(tela->TabInad, "FormBalanco_Gerencial_inadimplencia.png");
    // By type, 60 / 110 gives 54,55 and (20 + 30) / 110 gives 45,45.
    EXPECT_EQ(Linhas(dm->QueryInad, {"tcdes", "valor", "part"}),
              (QStringList{"BOLETO|60,00|54,55", "DUPLICATA|50,00|45,45"}));
    EXPECT_EQ(Linhas(dm->QueryInad_Det, {"atraso", "docv"}),
              (QStringList{"90|60,00", "45|30,00", "10|20,00"}));
    // The chart covers more than the overdue list: its first band adds 100 + 300 + 70 + 40 + 20 =
    // 530, taking in the titles due today, the one due tomorrow and the "CRO" one.
    EXPECT_EQ(Linhas(dm->QueryInad_Grafico, {"atraso", "valor"}),
              (QStringList{"30 Dias|530,00", "60 Dias|30,00", "Mais de 60 Dias|60,00"}));
    EXPECT_EQ(tela->PanelTotalInad->Caption(), QStringLiteral("Total: 110,00"));
    // Checks both sides of each limit: day 30 still has the first colour and 31 the second, day 60
    // still the second and 61 the third.
    for (const auto &[dias, cor] : std::initializer_list<std::pair<int, TColor>>{
             {1, clRed}, {30, clRed}, {31, clGreen}, {60, clGreen}, {61, RGB(0xFF, 0x80, 0)}})
        EXPECT_EQ(TFormBalanco_Gerencial::CorAtraso(dias), cor) << dias;

    mostra(tela->TabEstoque, "FormBalanco_Gerencial_estoque.png");
    // Of 55,55 in all, 30,00 is 54,0054 % and 25,55 is 45,9946 %, shown as 54,01 and 45,99.
    EXPECT_EQ(Linhas(dm->QueryEst_Dep, {"deppdes", "custo", "part"}),
              (QStringList{"LIMPEZA|30,00|54,01", "BEBIDAS|25,55|45,99"}));
    // Both counted products are linked to the one supplier, so it carries the whole 55,55.
    EXPECT_EQ(Linhas(dm->QueryEst_Forn, {"pardes", "custo", "part"}),
              (QStringList{"FORNECEDOR BG|55,55|100,00"}));
    EXPECT_EQ(tela->PanelTotalEstDep->Caption(), QStringLiteral("Total: 55,55"));
    EXPECT_EQ(tela->PanelTotalEstForn->Caption(), QStringLiteral("Total: 55,55"));

    mostra(tela->TabCPF, "FormBalanco_Gerencial_pagar.png");
    EXPECT_EQ(Linhas(dm->QueryCP_Det, {"pardes", "fortforcod", "docv"}),
              (QStringList{"FORNECEDOR BG|DI|200,00"}));
    EXPECT_EQ(tela->PanelTotalCPF->Caption(), QStringLiteral("Total: 200,00"));
    // A day without documents of the kind: empty lists, "Total: 0,00".
    mostra(tela->TabCPO, "FormBalanco_Gerencial_pagar_outras.png");
    EXPECT_TRUE(dm->QueryCP->IsEmpty());
    EXPECT_TRUE(dm->QueryCP_Det->IsEmpty());
    EXPECT_EQ(tela->PanelTotalCPO->Caption(), QStringLiteral("Total: 0,00"));

    // A list adding up to 0 shows 0 as each row's share.
    TDMBG::Abre(dm->QueryEst_Dep, OutraBalanco);
    // 5 units at cost 0 add up to 0, so the share cannot come from dividing by the total.
    EXPECT_EQ(Linhas(dm->QueryEst_Dep, {"deppdes", "custo", "part"}),
              (QStringList{"BEBIDAS|0,00|0,00"}));
    // The screen goes before `dono`, which is destroyed when the test's scope ends.
    delete tela;
}
