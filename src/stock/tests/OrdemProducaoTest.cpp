/*
 * Tests the production-order rules on three levels: the quantity policy and the raw-material
 * ledger as plain objects, the order object against a PostgreSQL database, and the stock
 * reservation that the database recounts. The fixture builds two raw materials, two finished
 * products and three users; the tests then drive Novo or Alterar, the items, and Gravar, Exclui or
 * Cancela, and read the saved rows back with SQL. Flour is the shared resource: its 25 kg bound
 * what the items of one order, or the orders of two stations, can take together.
 */
#include "ProducaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "stock/OrdemProducao.h"
#include "stock/PoliticaProducao.h"

using namespace producao_teste;

// The raw-material quantity is the quantity per batch times the batches, whatever the yield.
TEST(PoliticaProducaoTest, QuantidadeMateriaPrima)
{
    const struct
    {
        // The first three cases differ in the yield alone and expect the same 20 (10 batches × 2);
        // the last has a fractional order, 0.5 × 4 = 2.
        double rendimento, ordem, materia, esperado;
    } casos[] = {{12, 10, 2, 20}, {0, 10, 2, 20}, {-3, 10, 2, 20}, {1, 0.5, 4, 2}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.rendimento);
        TPoliticaProducao p(c.rendimento, c.ordem, c.materia);
        EXPECT_DOUBLE_EQ(p.QuantidadeMateriaPrima(), c.esperado);
        // Checked for the yields 0 and -3 too: the finished quantity must stay above 0 even when
        // the registered yield is not.
        EXPECT_GT(p.QtdeProdutoAcabado(), 0);
    }
}

// Flour 25 available: item A takes 20; item B would need 10 with 5 available; A re-entered at
// 12 sees 25; A removed gives the flour back.
TEST(PoliticaProducaoTest, ConsumoMateriaPrima)
{
    // These are plain keys of the ledger, with no database rows behind them; this flour is 10, not
    // the fixture's 8201.
    constexpr int A = 1, B = 2, Farinha = 10;
    ConsumoMateriaPrima c;
    EXPECT_DOUBLE_EQ(c.Disponivel(25, A, Farinha), 25);
    // The ledger takes batches and quantity per batch: 10 × 2 = 20 is charged to A, which leaves
    // 25 - 20 = 5 for any other item.
    c.Registrar(A, Farinha, 10, 2);
    EXPECT_DOUBLE_EQ(c.Disponivel(25, B, Farinha), 5);
    EXPECT_GT(TPoliticaProducao(1, 10, 1).QuantidadeMateriaPrima(), c.Disponivel(25, B, Farinha));
    // An item's own charge does not count against it, so A can be entered again with the full 25
    // in view.
    EXPECT_DOUBLE_EQ(c.Disponivel(25, A, Farinha), 25);
    // Registering the same item and material again replaces the charge: the total becomes 12 × 2 =
    // 24, not 20 + 24 = 44.
    c.Registrar(A, Farinha, 12, 2);
    EXPECT_DOUBLE_EQ(c.Total(Farinha), 24);
    c.ZerarItem(A);
    EXPECT_DOUBLE_EQ(c.Disponivel(25, B, Farinha), 25);
    EXPECT_DOUBLE_EQ(c.DoItem(B, Farinha), 0);
}

namespace {

// Flour 8201 (25 kg available, costs 2 / 1.5), sugar 8202 (100), the bread 8210 (2 kg of flour
// and 1 of sugar per batch, yield 12, cost items 1 and 2) and the cake 8211 (1 kg of flour,
// cost item 3).
class OrdemProducaoTest : public ProducaoTest
{
protected:
    static constexpr int Farinha = 8201, Acucar = 8202, Pao = 8210, Bolo = 8211;
    static constexpr int OutroUsuario = 7004, TerceiroUsuario = 7005;

    // The base fixture is set up first, since the rows below build on it. Products come before the
    // compositions that name them, and users before the rights selected from them.
    void SetUp() override
    {
        ProducaoTest::SetUp();
        ProdutoProducao(Farinha, "PR", AppMateriaPrima, 1.5, 25);
        // Purchase cost 2 against real cost 1.5 keeps the two costs of an order item apart; with
        // equal figures a test could not tell if they had been swapped.
        ExecutaSQL(QStringLiteral("update est set estcustocompra = 2 where estprocod = :0"),
                   Farinha);
        ProdutoProducao(Acucar, "PR", AppMateriaPrima, 3, 100);
        ProdutoProducao(Pao, "PR", AppRevenda, 0, 0);
        ProdutoProducao(Bolo, "PR", AppRevenda, 0, 0);
        ExecutaSQL(QStringLiteral("insert into icp (icpcod, icpdes) values (1, 'MAO DE OBRA'), "
                                  "(2, 'ENERGIA'), (3, 'FORNO')"));
        ExecutaSQL(QStringLiteral("insert into proacabado values (:0, 12), (:1, 1)"),
                   VarArrayOf({Pao, Bolo}));
        ExecutaSQL(QStringLiteral("insert into promp values (:0, :1, 2), (:0, :2, 1), (:3, :1, 1)"),
                   VarArrayOf({Pao, Farinha, Acucar, Bolo}));
        ExecutaSQL(QStringLiteral("insert into proicp values (:0, 1, 0.5), (:0, 2, 0.25), (:1, 3, "
                                  "1)"),
                   VarArrayOf({Pao, Bolo}));
        // The notice goes to holders of this right, so rights left from elsewhere are removed and
        // the recipients are exactly those granted below.
        ExecutaSQL(QStringLiteral("delete from priv where privmenuform = 'formnfep'"));
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (:0, 'OUTRO'), (:1, "
                                  "'TERCEIRO') on conflict do nothing"),
                   VarArrayOf({OutroUsuario, TerceiroUsuario}));
        // A user is added when neither the login nor the person code is taken. An existing user of
        // that person therefore stays, perhaps under another login, which is why the session login
        // is read back further down.
        ExecutaSQL(QStringLiteral("insert into usu (usulogin, usufunparcod) select v.l, v.p from "
                                  "(values ('PRODUTOR', cast(:0 as integer)), ('OUTROPROD', "
                                  "cast(:1 as integer)), ('TERCEIROPROD', cast(:2 as integer))) "
                                  "v (l, p) where not exists (select 1 from usu where "
                                  "usulogin = v.l or usufunparcod = v.p)"),
                   VarArrayOf({Usuario, OutroUsuario, TerceiroUsuario}));
        // The saver and another user have a right on the production entry; a third has none.
        ExecutaSQL(QStringLiteral("insert into priv (privusulogin, privmenuform) select usulogin, "
                                  "'formnfep' from usu where usufunparcod in (:0, :1)"),
                   VarArrayOf({Usuario, OutroUsuario}));
        Sessao.Login = faturamento_teste::Texto(
            QStringLiteral("select usulogin from usu where usufunparcod = :0"), Usuario);
        // The tests read these two tables without a filter, so rows left by earlier work would
        // change their counts and texts.
        ExecutaSQL(QStringLiteral("delete from mens_para"));
        ExecutaSQL(QStringLiteral("delete from mensagem"));
    }

    // Enters an item in two steps: the composition of the product is opened, then the item is
    // included with that composition. The last argument, 0, is the quantity already produced; a
    // test that needs another value makes both calls itself.
    static void Item(TOrdemProducao &op, int produto, double qtde, double rendimento = 12)
    {
        op.AbreComposicao(produto);
        op.IncluiItem(produto, QStringLiteral("PRODUTO %1").arg(produto), QStringLiteral("EMB 1"),
                      QString(), rendimento, qtde, 0);
    }

    // This member hides the function of the same name in faturamento_teste, so calls that pass
    // something other than an order code, or a QString, have to be qualified.
    static QString Texto(const char *sql, int opcod)
    {
        return faturamento_teste::Texto(QString::fromLatin1(sql), opcod);
    }

    // Gives the order's cost items as "product:cost item" pairs in a fixed order, such as "8210:1
    // 8210:2 8211:3", so that one comparison finds missing, extra and misplaced rows.
    static QString CustosItens(int opcod)
    {
        return Texto("select string_agg(opiicpopiprocod || ':' || opiicpicpcod, ' ' order by "
                     "opiicpopiprocod, opiicpicpcod) from opiicp where opiicpopiopcod = :0",
                     opcod);
    }

    static double Reservado(int procod) { return Estoque(procod, "estqtderes"); }
};

} // namespace

// A new order of two items: one op, two opi with their costs, their opimp rows with per-batch
// costs, one opiicp per cost item, the raw materials reserved, one notice per production-entry
// user but the saver.
TEST_F(OrdemProducaoTest, NovaOrdemDeDoisItens)
{
    TOrdemProducao op;
    op.Novo();
    Item(op, Pao, 5);     // 10 kg of flour
    Item(op, Bolo, 4, 1); // 4 kg more
    const int opcod = op.Gravar(QStringLiteral("URGENTE"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from op")), 1);
    EXPECT_EQ(
        Texto("select opsta || '/' || opacao || '/' || opobs from op where opcod = :0", opcod),
        QStringLiteral("AA/TELA DE ORDEM DE PRODUÇÃO - INSERÇÃO DE ORDEM/URGENTE"));
    // Costs are per batch. Bread by purchase cost: 2 × 2 + 1 × 3 + 0.50 + 0.25 = 7.75; by real
    // cost the flour counts 1.5, giving 6.75. Cake: 1 × 2 + 1 = 3.00 and 1 × 1.5 + 1 = 2.50.
    EXPECT_EQ(Texto("select string_agg(opiprocod || ':' || opiqtde || ':' || opiproacabqtde || "
                    "':' || opicustocompra || ':' || opicustoreal, ' ' order by opiprocod) from "
                    "opi where opiopcod = :0",
                    opcod),
              QStringLiteral("8210:5:12:7.7500:6.7500 8211:4:1:3.0000:2.5000"));
    // The rows keep the quantity of one batch, 2 for the bread's flour and not 2 × 5 = 10; the
    // batches are multiplied in when stock is reserved. The cost is that quantity times the
    // purchase cost, 2 × 2 = 4.
    EXPECT_EQ(Texto("select string_agg(opimpopiprocod || '/' || opimpprocod || ':' || opimpqtde || "
                    "':' || opimpreprocesso || ':' || opimpcustocompra, ' ' order by "
                    "opimpopiprocod, opimpprocod) from opimp where opimpopiopcod = :0",
                    opcod),
              QStringLiteral("8210/8201:2:S:4.0000 8210/8202:1:S:3.0000 8211/8201:1:S:2.0000"));
    EXPECT_EQ(CustosItens(opcod), QStringLiteral("8210:1 8210:2 8211:3"));
    // Both items draw on the flour: 5 × 2 for the bread plus 4 × 1 for the cake.
    EXPECT_DOUBLE_EQ(Reservado(Farinha), 14);
    EXPECT_DOUBLE_EQ(Reservado(Acucar), 5);
    // A further recount finds nothing to correct, so the save itself already brought the
    // reservation up to date.
    EXPECT_EQ(Inteiro(QStringLiteral("select f_tratar_reserva(:0)"), Empresa), 0); // nothing left
    // Two users hold the right, but the saver is left out; the third has no right. One recipient
    // remains.
    EXPECT_EQ(faturamento_teste::Texto(
                  QStringLiteral("select string_agg(menspara_para::text, ' ') from mens_para")),
              QString::number(OutroUsuario));
    EXPECT_EQ(faturamento_teste::Texto(
                  QStringLiteral("select mens_texto1 || '|' || mens_texto2 from mensagem")),
              QStringLiteral("Existe uma nova Ordem de Produção.|Aguardando a impressão do mapa "
                             "de separação:Ordem Numero ") +
                  QString::number(opcod));
}

// The item's checks: quantity below what was produced, not above 0, flour insufficient; the
// ledger lets the same item be entered again.
TEST_F(OrdemProducaoTest, SuficienciaNaInclusao)
{
    TOrdemProducao op;
    op.Novo();
    // 10 batches × 2 kg leave 5 kg, while the cake below needs 10 × 1.
    Item(op, Pao, 10); // 20 kg of the 25
    try {
        Item(op, Bolo, 10);
        ADD_FAILURE() << "item aceito";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Não existe Matéria-Prima sufuciente para produzir "
                                              "essa quantidade de produto\r\nMatéria-Prima: "
                                              "PRODUTO 8201\r\n Qtde Disp: 5\r\n Qtde Final:10"));
    }
    Item(op, Pao, 12); // 24: 25 + 20 - 20 available
    EXPECT_DOUBLE_EQ(op.Consumo.Total(Farinha), 24);
    op.ExcluiItem(Pao);
    EXPECT_DOUBLE_EQ(op.Consumo.Total(Farinha), 0);
    // Exactly the 25 kg available: using up the stock is accepted, since the check refuses only a
    // need above it.
    Item(op, Bolo, 25);
    const struct
    {
        // The first case asks for 2 with 3 already produced. In the second the produced quantity
        // is 0, so 0 passes that comparison and reaches the check for a quantity above zero.
        double qtde, ate;
        const char *texto;
    } casos[] = {{2, 3,
                  "A quantidade informada deve ser maior/igual à quantidade já atendida na "
                  "entrada de produção!"},
                 {0, 0, "A quantidade deve ser maior que zero!"}};
    for (const auto &c : casos) {
        op.AbreComposicao(Pao);
        try {
            // The cake still holds all 25 kg here, and 2 batches of bread would need 4. That the
            // first case reports the produced quantity shows that this check runs ahead of the
            // flour check.
            op.IncluiItem(Pao, QString(), QString(), QString(), 12, c.qtde, c.ate);
            ADD_FAILURE() << c.texto;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.texto));
        }
    }
}

// Altering: the bread removed and the cake added; the bread's cost items go, the cake's come,
// and an untouched item keeps its cost items even after its composition changed.
TEST_F(OrdemProducaoTest, AlteracaoTrocaItensDeCusto)
{
    // A third product made of sugar alone, so it leaves the flour figures as they are; its one
    // cost item is number 3, the same as the cake's.
    ProdutoProducao(8212, "PR", AppRevenda, 0, 0);
    ExecutaSQL(QStringLiteral("insert into promp values (8212, :0, 1)"), Acucar);
    ExecutaSQL(QStringLiteral("insert into proicp values (8212, 3, 2)"));
    TOrdemProducao op;
    op.Novo();
    Item(op, Pao, 2);
    Item(op, 8212, 1);
    const int opcod = op.Gravar(QString());
    // Removed after the first save and before the change: the pair 8212:3 expected below can then
    // come only from the order's stored rows, not from a fresh copy of the composition.
    ExecutaSQL(QStringLiteral("delete from proicp where proicpprocod = 8212"));
    op.Alterar();
    op.ExcluiItem(Pao);
    Item(op, Bolo, 3);
    op.Gravar(QString());
    EXPECT_EQ(CustosItens(opcod), QStringLiteral("8211:3 8212:3"));
    EXPECT_EQ(Texto("select opacao from op where opcod = :0", opcod),
              QStringLiteral("TELA DE ORDEM DE PRODUÇÃO - ALTERAÇÃO DE ORDEM"));
    // The bread's 2 × 2 = 4 kg are given back and the cake's 3 × 1 kg taken.
    EXPECT_DOUBLE_EQ(Reservado(Farinha), 3);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from mensagem")), 1); // new orders only
}

// A produced order is neither altered nor deleted; deleting sets "EX" and frees the flour; an
// item with produced quantity stays.
TEST_F(OrdemProducaoTest, StatusExclusaoEItemProduzido)
{
    TOrdemProducao op;
    op.Novo();
    Item(op, Pao, 5);
    const int opcod = op.Gravar(QString());
    // The produced quantity is written behind the order object's back, so the order has to be
    // opened again for the object to know of it.
    ExecutaSQL(QStringLiteral("update opi set opiqtdeate = 2 where opiopcod = :0"), opcod);
    op.Abre(opcod);
    op.Alterar();
    try {
        op.ExcluiItem(Pao);
        ADD_FAILURE() << "item excluído";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Não é possível excluir esse item pois já teve "
                                              "quantidade produzida.\r\nQtde. Atendida: 2,00"));
    }
    // Cancelling ends the alteration, and the stored item is still there after the refused
    // removal.
    op.Cancela();
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from opi")), 1);

    ExecutaSQL(QStringLiteral("update op set opsta = 'PD' where opcod = :0"), opcod);
    // a produced order's items leave the reservation's index, and come back when it reopens
    const QString abertos =
        QStringLiteral("select count(*) from opimp where opimpopiopcod = :0 and opimpopaberto");
    // No program code ran since the status changed, so the database itself keeps the open flag of
    // these rows in step with the order's status.
    EXPECT_EQ(Inteiro(abertos, opcod), 0);
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(:0)"), Empresa);
    EXPECT_DOUBLE_EQ(Reservado(Farinha), 0);
    // The object loaded this order while it was still open; the refusal therefore rests on the
    // status now in the database.
    EXPECT_THROW(op.Alterar(), Exception);
    try {
        op.Exclui();
        ADD_FAILURE() << "ordem excluída";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Esta Ordem de Produção não pode mais ser excluída "
                                              "pois já foi produzida."));
    }
    ExecutaSQL(QStringLiteral("update op set opsta = 'AA' where opcod = :0"), opcod);
    EXPECT_GT(Inteiro(abertos, opcod), 0);
    ExecutaSQL(
        QStringLiteral("select f_tratar_reserva(cast(:0 as integer), array[cast(:1 as integer)])"),
        VarArrayOf({Variant(Empresa), Variant(Farinha)}));
    EXPECT_DOUBLE_EQ(Reservado(Farinha), 6); // 3 batches left × 2
    // The item has 2 batches produced and could not be removed above, yet the whole order can be
    // deleted: that depends on the order's status. No recount is called here, so the deletion
    // frees the flour itself.
    op.Exclui();
    EXPECT_EQ(Texto("select opsta || '/' || opacao from op where opcod = :0", opcod),
              QStringLiteral("EX/TELA DE ORDEM DE PRODUÇÃO - EXCLUIR ORDEM"));
    EXPECT_DOUBLE_EQ(Reservado(Farinha), 0);
    // A deleted order is refused with a message of its own, distinct from the one for a produced
    // order.
    try {
        op.Exclui();
        ADD_FAILURE() << "ordem excluída";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Esta Ordem de Produção não pode mais ser excluída "
                                              "pois já está excluída."));
    }
}

// Two stations: the other saves an order taking the flour after this one's items passed the
// screen's check; this save is refused under the stock locks, nothing written. An order
// completed by the production entry while altered is refused at the save.
TEST_F(OrdemProducaoTest, DuasEstacoes)
{
    TOrdemProducao op;
    op.Novo();
    Item(op, Pao, 10); // 20 of the 25 kg, checked on screen
    {
        // The second connection has its own transaction and must commit before this station saves,
        // or its order would not be visible here. It takes 10 × 1 kg of flour, and 10 + 20 exceeds
        // the 25.
        auto outra = OutraConexao();
        outra->StartTransaction();
        const int outraOp =
            Valor(*outra,
                  QStringLiteral("insert into op (opempparcod, opsta) values (:0, 'AA') "
                                 "returning opcod"),
                  Empresa)
                .AsInteger();
        // The "returning 1" gives Valor a value to read from an insert.
        Valor(*outra,
              QStringLiteral("insert into opi (opiopcod, opiprocod, opiqtde) values (:0, "
                             ":1, 10) returning 1"),
              VarArrayOf({outraOp, Bolo}));
        Valor(*outra,
              QStringLiteral("insert into opimp (opimpopiopcod, opimpopiprocod, "
                             "opimpprocod, opimpqtde) values (:0, :1, :2, 1) returning 1"),
              VarArrayOf({outraOp, Bolo, Farinha}));
        // Recounted inside the other station's transaction, so its order and its reservation
        // become visible together.
        Valor(*outra, QStringLiteral("select f_tratar_reserva(:0)"), Empresa);
        outra->Commit();
    }
    EXPECT_THROW(op.Gravar(QString()), Exception);
    // The refused save has to roll back and leave no transaction open on the main connection, or
    // the statements below would run inside it.
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from op")), 1); // the other's
    EXPECT_DOUBLE_EQ(Reservado(Farinha), 10);

    // Clears the other station's order and recounts, so the second scenario starts with all the
    // flour free.
    ExecutaSQL(QStringLiteral("delete from opimp"));
    ExecutaSQL(QStringLiteral("delete from opi"));
    ExecutaSQL(QStringLiteral("delete from op"));
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(:0)"), Empresa);
    TOrdemProducao nova;
    nova.Novo();
    Item(nova, Pao, 2);
    const int opcod = nova.Gravar(QString());
    nova.Alterar();
    Item(nova, Pao, 3);
    // The status changes after Alterar accepted the order, so the save has to check it again; the
    // quantity stays 2, not 3.
    ExecutaSQL(QStringLiteral("update op set opsta = 'PD' where opcod = :0"), opcod);
    try {
        nova.Gravar(QString());
        ADD_FAILURE() << "ordem gravada";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Esta Ordem de Produção já não está mais diponivel "
                                              "para alteração."));
    }
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select opiqtde from opi where opiopcod = :0"), opcod),
                     2);
}

// An open order reserves its remaining batches, neither the produced nor the lost ones, never
// below 0, by both forms of the recount; a produced order reserves nothing.
TEST_F(OrdemProducaoTest, ReservaDosLotesRestantes)
{
    // Expected is max(0, 10 - produced - lost) × 2 for an open order. Nulls count as 0 and give
    // 20; 4 and 1 give 5 × 2 = 10; 9 and 2 would give -1 and stop at 0. The "PD" case repeats 4
    // and 1 to show that the status alone brings it to 0.
    const struct
    {
        Variant ate, perda;
        const char *status;
        double reservada;
    } casos[] = {{Variant::Null(), Variant::Null(), "AA", 20},
                 {4, 0, "AA", 12},
                 {4, 1, "SP", 10},
                 {9, 2, "AA", 0},
                 {4, 1, "PD", 0}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.status + std::to_string(c.reservada));
        ExecutaSQL(QStringLiteral("delete from op"));
        const int opcod = Ordem(Pao, c.status, 10);
        ExecutaSQL(QStringLiteral("update opi set opiqtdeate = :0, opiqtdeperda = :1 where "
                                  "opiopcod = :2"),
                   VarArrayOf({c.ate, c.perda, opcod}));
        ExecutaSQL(QStringLiteral("insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, "
                                  "opimpqtde) values (:0, :1, :2, 2)"),
                   VarArrayOf({opcod, Pao, Farinha}));
        // A wrong figure is planted before each recount. Without it, a recount that wrote nothing
        // could pass on the value left by the previous step.
        ExecutaSQL(QStringLiteral("update est set estqtderes = 99 where estprocod = :0"), Farinha);
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(:0)"), Empresa);
        EXPECT_DOUBLE_EQ(Estoque(Farinha, "estqtderes"), c.reservada);
        ExecutaSQL(QStringLiteral("update est set estqtderes = 99 where estprocod = :0"), Farinha);
        // The form with a product list gets it as array text, "{8201}", and must reach the same
        // figure as the full recount.
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(:0, cast(:1 as integer[]))"),
                   VarArrayOf({Empresa, QStringLiteral("{%1}").arg(Farinha)}));
        EXPECT_DOUBLE_EQ(Estoque(Farinha, "estqtderes"), c.reservada);
    }
}
