// "Incluir Cesta" from the desk order's basket button, offscreen against PostgreSQL with the sales
// fixture: the checks, the marks, the column search, the lines a basket adds (and those of an
// earlier basket it removes) with the running weight, and the order saved with its basket.
#include "FormPVTestSupport.h"

#include "platform/ui/DBGridColumns.h"
#include "platform/ui/SpeedButton.h"
#include "sales/FormAddCesta.h"

#include <functional>

namespace {

using Fx = TFixtureVendas;

// These codes tie the fixture to the expected strings below. Each product's packaging code is the
// product code times ten plus one, so 140 goes with 1401, and the basket rows and expected lines
// spell those numbers out by hand.
constexpr int ProdutoA = 140; // 10,00
constexpr int ProdutoB = 141; // 15,00
// Set up with price 0, so that basket 2 holds one product that can be sold and one that cannot.
constexpr int ProdutoSemPrecoCesta = 150;

// Products, user and baskets are written once for the suite, while orders are wiped before each
// test. The helpers drive the open basket dialog (Escolhe, AlternaProduto, Marcas) or read the
// database behind it (Linhas), so a case can compare what the screen shows with what was stored.
class FormAddCestaTest : public TelaPVTest
{
protected:
    static void SetUpTestSuite()
    {
        ConectaBancoVendas();
        Fx fixture(dbvux());
        fixture.Monta();
        for (const auto &[codigo, descricao, preco] :
             {std::tuple<int, const char *, double>{ProdutoA, "MACARRAO 500G", 10},
              std::tuple<int, const char *, double>{ProdutoB, "MOLHO DE TOMATE 340G", 15},
              std::tuple<int, const char *, double>{ProdutoSemPrecoCesta, "SAL REFINADO 1KG", 0}})
            fixture.Produto({codigo,
                             QString::fromLatin1(descricao),
                             QStringLiteral("R%1").arg(codigo),
                             QStringLiteral("15079011"),
                             preco,
                             0,
                             0,
                             100,
                             0,
                             {{codigo * 10 + 1, QStringLiteral("UNIDADE"), 1, 0, QString()}}});
        // The gross weights set here feed the "peso" column of the cases, and the cesta_item
        // quantities feed the expected lines. Changing either means reworking those figures.
        // Packaging 1501 falls to the else branch, but its product never reaches an order.
        for (const char *sql : {
                 "update uve_base set uvepesobruto = case uvecod when 1001 then 5.1 when 1011 "
                 "then 1.05 when 1021 then 0.9 when 1401 then 2 when 1411 then 3 else 1 end",
                 "update cli set clilim = 100000",
                 "update tc set tcpzmediomin = 0, tcpzmediomax = 999",
                 "insert into par (parcod, pardes, parsit) values (30, 'VENDEDORA ANA', 'A')",
                 "insert into usu (usulogin, ususenha, usufunparcod) values ('ANA', md5('1'), 30)",
                 "insert into usuemp values (30, 1)",
                 "insert into priv (privusulogin, priva, privi, prive, privmenuform) values "
                 "('ANA', 'S', 'S', 'S', 'formpvtl')",
                 "insert into conf (confempparcod) values (1)",
                 "insert into cesta (cesta_id, cesta_descricao) values (1, 'CESTA FAMILIA'), "
                 "(2, 'CESTA DO MES')",
                 "insert into cesta_item (ci_cesta_id, ci_pro_id, ci_sseg_id, ci_qtde) values "
                 "(1, 100, 1001, 2), (1, 101, 1011, 1), (1, 102, 1021, 3), (1, 140, 1401, 1), "
                 "(1, 141, 1411, 2), (2, 100, 1001, 1), (2, 150, 1501, 2)",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        TelaPVTest::SetUp();
        // Lines go before their orders, since pvi rows point to pv through pvipvcod.
        Executa({"delete from descpv", "delete from pvi", "delete from pvplpg", "delete from pv"});
    }

    static TFormPV &NovoPedido() { return NovoPedidoNosItens(); }

    // The basket's code typed and left, the number of baskets typed.
    static void Escolhe(TFrmAddCesta &d, const QString &cesta, const QString &qtde)
    {
        d.EditCestaCod->SetText(cesta);
        // The exit handler is called directly because no focus moves here. Setting the text alone
        // stands for a code still being typed.
        d.EditCestaCod->OnExit(d.EditCestaCod);
        d.EditQtde->SetText(qtde);
    }

    // The double click acts on the current row, so the row has to be located first. A failed
    // ASSERT leaves only this helper, and the calling case goes on.
    static void AlternaProduto(TFrmAddCesta &d, int produto)
    {
        ASSERT_TRUE(d.QCesta->Locate(QStringLiteral("ci_pro_id"), produto));
        d.DBGrid1DblClick(d.DBGrid1);
    }

    // Gives one "product=mark" pair per row, such as "100=X 101=", with blank marks trimmed to
    // nothing. It walks QCesta to its end, so a caller that needs a given row must locate it again
    // afterwards.
    static QString Marcas(TFrmAddCesta &d)
    {
        QStringList marcas;
        for (d.QCesta->First(); !d.QCesta->Eof(); d.QCesta->Next())
            marcas << d.QCesta->FieldByName(QStringLiteral("ci_pro_id")).AsString() + u'=' +
                          d.QCesta->FieldByName(QStringLiteral("chk")).AsString().trimmed();
        return marcas.join(u' ');
    }

    // The stored lines: product/packaging:quantity x price #basket.
    static QString Linhas(int pvcod)
    {
        // A line of four units at 20.00 from basket 1 reads "100/1001:4x20.00#1". A null basket
        // reads as #0, and an order without lines gives an empty string rather than null. Sorting
        // by pviseq makes the text depend on the order in which lines were added.
        return Texto(QStringLiteral("select coalesce(string_agg(pviprocod||'/'||pviuvecod||':'||"
                                    "pviqtde||'x'||round(pvivlven,2)||'#'||coalesce(pvi_cesta_id,"
                                    "0), ' ' order by pviseq),'') from pvi where pvipvcod = :0"),
                     pvcod);
    }
};

} // namespace

// One order through the cases: each refused check changes nothing; the title of "X" clicked
// twice leaves every row blank; two of five products unmarked and two baskets give three lines
// of twice their quantity; a second basket answered No changes nothing, answered Yes removes
// every line of the first (the typed line stays) before adding its own; a product without a
// price is named and left out. Weight, total and the order's basket follow every change.
TEST_F(FormAddCestaTest, CasosDaInclusao)
{
    TFormPV &tela = NovoPedido();
    const int pvcod = tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
    // A typed line first: one unit of the first product.
    {
        TScriptedDialogs dialogs;
        tela.EditProCod->SetText(QString::number(Fx::ProdutoST));
        tela.EditUVECod->SetText(QStringLiteral("1001"));
        tela.EditProCodExit(tela.EditProCod);
        tela.EditQtde->SetText(QStringLiteral("1"));
        tela.IncluirItem();
    }
    // "#0" marks a line that came from no basket. It must stay first and unchanged in every case,
    // including those that replace a basket.
    const QString digitada = QStringLiteral("100/1001:1x20.00#0");
    ASSERT_EQ(Linhas(pvcod), digitada);

    // Basket 1 holds 2, 3 and 1 units of products 100, 102 and 140, doubled here for two baskets.
    // Products 101 and 141 are missing because the case unmarks them.
    const QString familiaDuas =
        QStringLiteral("100/1001:4x20.00#1 102/1021:6x7.90#1 140/1401:2x10.00#1");
    const QString familiaUma = QStringLiteral("100/1001:2x20.00#1 101/1011:1x8.50#1 "
                                              "102/1021:3x7.90#1 140/1401:1x10.00#1 "
                                              "141/1411:2x15.00#1");
    struct Caso
    {
        const char *nome;
        std::function<void(TFrmAddCesta &)> acao;
        QList<std::pair<QString, TModalResult>> mensagens; // in order
        // Empty when only the typed line is expected.
        QString linhas;                                    // after the digitada line
        const char *cestas;                                // pv_qtde_cestas
        // The weight is compared with the status bar and uses a decimal comma. The total comes
        // from SQL and uses a point.
        const char *peso;
        const char *total;
    };
    // The cases share one order and each starts from what the one before left. The No answer, for
    // example, needs the two baskets of the fourth case already in the order, so cases cannot be
    // moved or run alone.
    const QList<Caso> casos = {
        {"código 0",
         [](TFrmAddCesta &d) {
             d.EditCestaCod->SetText(QStringLiteral("0"));
             // A valid quantity leaves the basket code as the only reason to refuse.
             d.EditQtde->SetText(QStringLiteral("2"));
             d.bbIncluir->Click();
         },
         {{QStringLiteral("Escolha uma cesta."), mrOk}},
         QString(),
         "",
         "5,100",
         "20.00"},
        {"quantidade vazia",
         [](TFrmAddCesta &d) {
             Escolhe(d, QStringLiteral("1"), QString());
             EXPECT_EQ(d.EditCestaDes->Text(), QStringLiteral("CESTA FAMILIA"));
             d.bbIncluir->Click();
         },
         {{QStringLiteral("Informe quantas cestas deseja incluir."), mrOk}},
         QString(),
         "",
         "5,100",
         "20.00"},
        {"título duas vezes",
         [](TFrmAddCesta &d) {
             Escolhe(d, QStringLiteral("1"), QStringLiteral("1"));
             TColumn *x = d.DBGrid1->Columns()[0];
             // Rows arrive already marked, as the next case shows by only unmarking two of them.
             // The first click therefore leaves every row at X and the second one clears them.
             d.DBGrid1TitleClick(x);
             EXPECT_EQ(Marcas(d), QStringLiteral("100=X 101=X 102=X 140=X 141=X"));
             d.DBGrid1TitleClick(x);
             EXPECT_EQ(Marcas(d), QStringLiteral("100= 101= 102= 140= 141="));
             EXPECT_EQ(x->Title().Caption(), QString());
             d.bbIncluir->Click();
         },
         {{QStringLiteral("Marque os produtos que compõem a cesta."), mrOk}},
         QString(),
         "",
         "5,100",
         "20.00"},
        {"duas desmarcadas, duas cestas",
         [](TFrmAddCesta &d) {
             // Total: 20 typed + 4 × 20 + 6 × 7.90 + 2 × 10 = 167.40.
             Escolhe(d, QStringLiteral("1"), QStringLiteral("2"));
             AlternaProduto(d, Fx::ProdutoSemGrupo);
             AlternaProduto(d, ProdutoB);
             EXPECT_EQ(Marcas(d), QStringLiteral("100=X 101= 102=X 140=X 141="));
             d.show();
             SalvaImagem(d, QStringLiteral("FrmAddCesta.png"));
             d.bbIncluir->Click();
         },
         {},
         familiaDuas,
         "2",
         "34,900", // 5,1 + 4 × 5,1 + 6 × 0,9 + 2 × 2
         "167.40"},
        {"segunda cesta, Não",
         [](TFrmAddCesta &d) {
             Escolhe(d, QStringLiteral("1"), QStringLiteral("1"));
             d.bbIncluir->Click();
         },
         {{QStringLiteral("Uma Cesta já foi lançada deseja substituir?"), mrNo}},
         familiaDuas,
         "2",
         "34,900",
         "167.40"},
        {"segunda cesta, Sim",
         [](TFrmAddCesta &d) {
             // The lines of the two earlier baskets are gone before the new ones count, so product
             // 100 shows 2 units and not 6. Total: 20 + 40 + 8.50 + 23.70 + 10 + 30 = 132.20.
             Escolhe(d, QStringLiteral("1"), QStringLiteral("1"));
             d.bbIncluir->Click();
         },
         {{QStringLiteral("Uma Cesta já foi lançada deseja substituir?"), mrYes}},
         familiaUma,
         "1",
         "27,050", // 5,1 + 2 × 5,1 + 1,05 + 3 × 0,9 + 2 + 2 × 3
         "132.20"},
        {"produto sem preço",
         [](TFrmAddCesta &d) {
             // Only product 100 is added, 3 × 1 unit, giving 20 + 60 = 80.00. The order still
             // counts three baskets although product 150 was left out of them.
             Escolhe(d, QStringLiteral("2"), QStringLiteral("3"));
             d.bbIncluir->Click();
         },
         {{QStringLiteral("Uma Cesta já foi lançada deseja substituir?"), mrYes},
          {QStringLiteral("150 - SAL REFINADO 1KG"), mrOk}},
         QStringLiteral("100/1001:3x20.00#2"),
         "3",
         "20,400",
         "80.00"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        {
            // A fresh script for each case keeps an unused answer from being taken by the next
            // one.
            TScriptedDialogs dialogs;
            dialogs.AnswerForm("TFrmAddCesta", [&c](TForm &f) {
                auto &d = dynamic_cast<TFrmAddCesta &>(f);
                c.acao(d);
                // A refused or declined action leaves the dialog open with no result, so it is
                // cancelled here. When the inclusion has already set a result, mrNone lets that
                // result stand.
                return d.ModalResult() == mrNone ? mrCancel : mrNone;
            });
            // All answers are queued before the click, because the dialog and its messages run
            // inside Click() and it returns only when they are closed.
            for (const auto &[texto, resposta] : c.mensagens)
                RespondeMensagemContendo(dialogs, texto, resposta);
            tela.sbCesta->Click();
            // An answer left over means that an expected message never came up.
            EXPECT_EQ(dialogs.PendingAnswers(), 0);
        }
        EXPECT_EQ(Linhas(pvcod), c.linhas.isEmpty() ? digitada : digitada + u' ' + c.linhas);
        // concat_ws skips a null basket count, so an order without baskets gives just "20.00".
        // Trimming the expected text removes the leading space that an empty "cestas" would leave.
        EXPECT_EQ(Texto(QStringLiteral("select concat_ws(' ', pv_qtde_cestas, pvvltotal) from pv "
                                       "where pvcod = :0"),
                        pvcod)
                      .trimmed(),
                  (QString::fromLatin1(c.cestas) + u' ' + QString::fromLatin1(c.total)).trimmed());
        EXPECT_EQ(tela.StatusBar1->Panels()[2].Text(),
                  QStringLiteral("PESO TOTAL: ") + QString::fromLatin1(c.peso));
        EXPECT_TRUE(tela.Editando());
    }
    // The typed line and the single line of basket 2.
    EXPECT_EQ(tela.EditQtdeItens->Text(), QStringLiteral("2"));

    // The order saved: its lines keep their basket and book prices, the header its baskets.
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs, QStringLiteral("Tem certeza que deseja gravar este pedido?"), mrYes);
        tela.tbGravar->Click();
    }
    EXPECT_FALSE(tela.Editando());
    EXPECT_EQ(
        Texto(QStringLiteral("select concat_ws(' ', pvsit, pv_qtde_cestas, pvvltotal) from pv "
                             "where pvcod = :0"),
              pvcod),
        QStringLiteral("APROVADO 3 80.00"));
    // Saving must neither merge the two lines of product 100 nor drop the basket number from the
    // second.
    EXPECT_EQ(Linhas(pvcod), digitada + QStringLiteral(" 100/1001:3x20.00#2"));
}

// The column search of the titles other than "X": "Busca de Produtos" with the column's label;
// the first row whose value starts with the text, whatever the case; "Produto não encontrado."
TEST_F(FormAddCestaTest, BuscaPorColuna)
{
    TFormPV &tela = NovoPedido();
    TScriptedDialogs dialogs;
    dialogs.AnswerForm("TFrmAddCesta", [](TForm &f) {
        auto &d = dynamic_cast<TFrmAddCesta &>(f);
        Escolhe(d, QStringLiteral("1"), QStringLiteral("1"));
        // "macarrao" in lower case has to reach "MACARRAO 500G", product 140, which is not the
        // first row of the basket.
        d.DBGrid1TitleClick(d.DBGrid1->Columns()[2]);
        EXPECT_EQ(d.QCesta->FieldByName(QStringLiteral("ci_pro_id")).AsInteger(), ProdutoA);
        // No value in this column starts with "99", so the message appears and the cursor stays on
        // the row found by the previous search.
        d.DBGrid1TitleClick(d.DBGrid1->Columns()[1]);
        EXPECT_EQ(d.QCesta->FieldByName(QStringLiteral("ci_pro_id")).AsInteger(), ProdutoA);
        return mrCancel;
    });
    // The inputs are taken in the order of the title clicks: the first for column 2, the second
    // for column 1.
    dialogs.AnswerInput(QStringLiteral("macarrao"));
    dialogs.AnswerInput(QStringLiteral("99"));
    RespondeMensagemContendo(dialogs, QStringLiteral("Produto não encontrado."));
    tela.sbCesta->Click();
    // Stops the test before the indexes below could run past the end. Record 0 belongs to the
    // basket dialog itself, and records 1 and 2 to the two searches.
    ASSERT_GE(dialogs.Records().size(), 3);
    EXPECT_EQ(dialogs.Records()[1].Caption, QStringLiteral("Busca de Produtos"));
    EXPECT_EQ(dialogs.Records()[1].Text, QStringLiteral("Informe (o/a) .."));
    EXPECT_EQ(dialogs.Records()[2].Text, QStringLiteral("Informe (o/a) Produto."));
}
