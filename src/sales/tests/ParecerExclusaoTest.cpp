/*
 * Runs discount opinions and order deletions against the test database and reads the stored rows
 * back to see what changed. The fixture saves blocked orders with deliberately wrong totals, so a
 * recomputed order can be told from an untouched one. Opinions take the ids of requests made
 * beforehand and update each order those requests belong to. Deletion has a check that the screen
 * calls first and an operation that must decide again on its own. Failures are forced through a
 * temporary constraint and trigger, to show that either operation is written whole or not at all.
 */
#include "RegrasPedidoTestSupport.h"

#include "platform/rtl/Exceptions.h"
#include "sales/ParecerDesconto.h"
#include "sales/ServicoAutorizacaoDesconto.h"
#include "sales/ServicoExclusaoPV.h"

namespace {

using Servico = TServicoAutorizacaoDesconto;

class ParecerExclusaoTest : public RegrasPedidoTest
{
protected:
    void SetUp() override
    {
        RegrasPedidoTest::SetUp();
        // User 100 starts without special rights, so a test grants just those it needs. The same
        // code is expected later as the author of each opinion.
        ExecutaSQL(QStringLiteral("delete from privesp where privespusucod = 100"));
        ExecutaSQL(QStringLiteral("delete from tme"));
        Sessao.CodigoUsuario = 100;
        Sessao.Login = QStringLiteral("autorizador");
        un10_ = Produto(10, {1})[0];
        un11_ = Produto(11, {1})[0];
        Estoque(10, 100);
        Estoque(11, 100);
        Cliente(5100);
    }

    // An order saved blocked, with two lines (10 × 5,00 attended 8; 2 × 20,00) and freight 7.
    void PedidoBloqueado(int pvcod, const QString &sta, const QString &canal)
    {
        Pedido(pvcod, sta, OpnfGerencial, 5100);
        // The totals are set to 1 as a marker: 1.00 in a later check means the order was not
        // recomputed. Recomputed, the order comes to 10 × 5 + 2 × 20 + 7 freight = 97, and the
        // attended quantities to 8 × 5 + 2 × 20 = 80. The insurance of 3 enters neither figure.
        ExecutaSQL(QStringLiteral("update pv set pvbloq = 'S', pvcanal = :0, pvvlfrete = 7, "
                                  "pvvlseguro = 3, pvvltotal = 1, pvvltotalate = 1, "
                                  "pvvltotalatecar = 1 where pvcod = :1"),
                   VarArrayOf({Variant(canal), Variant(pvcod)}));
        Item(pvcod, 1, 10, un10_, 1, 10, 8, 5);
        Item(pvcod, 2, 11, un11_, 1, 2, 2, 20);
        ExecutaSQL(QStringLiteral("update pvi set pvivlven = pvivv where pvipvcod = :0"), pvcod);
        // What a stored order holds counts in the kept reservation.
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(1, null)"));
    }

    // Joins the fields an opinion may change into one text, so a single comparison covers them
    // all. concat_ws skips nulls, so without the coalesce an order with no block note would lose a
    // position and shift the totals.
    static QString EstadoPedido(int pvcod)
    {
        return Texto(QStringLiteral(
                         "select concat_ws('|', pvsta, pvbloq, coalesce(pvbloqobs, ''), pvvltotal, "
                         "pvvltotalate, pvvltotalatecar) from pv where pvcod = :0"),
                     pvcod);
    }

    int un10_ = 0;
    int un11_ = 0;
};

} // namespace

// The opinion sets block, status and totals of every order of the list from what remains open;
// the channel decides the status, and an order deleted, loaded or billed keeps everything but
// the opinion.
TEST_F(ParecerExclusaoTest, ParecerAtualizaCadaPedidoDaLista)
{
    struct Caso
    {
        const char *nome;
        const char *sta;
        const char *canal;
        bool aprovar;
        const char *parecer;
        const char *esperado;
    };
    // On channel BL the order goes to MP whether approved or denied, and on TL an approval gives
    // AA; the block flag alone carries the answer. The note of a denied order request starts with
    // a bare dash because no product goes before it. The last three statuses keep their block and
    // the marker totals.
    for (const Caso &c : {
             Caso{"balcão aprovado", "AB", "BL", true, "", "MP|N||97.00|80.00|80.00"},
             Caso{"balcão negado", "AB", "BL", false, "MUITO DESCONTO",
                  "MP|S| - MUITO DESCONTO|97.00|80.00|80.00"},
             Caso{"telemarketing aprovado", "AB", "TL", true, "", "AA|N||97.00|80.00|80.00"},
             Caso{"pedido excluído", "EX", "TL", true, "", "EX|S||1.00|1.00|1.00"},
             Caso{"pedido faturado", "FT", "TL", true, "", "FT|S||1.00|1.00|1.00"},
             Caso{"pedido carregado", "MT", "BL", false, "NAO", "MT|S||1.00|1.00|1.00"},
         }) {
        SCOPED_TRACE(c.nome);
        // Each case reuses order 900, and the query on descpv below has no filter, so a request
        // left by the previous case could be read in place of the new one.
        ExecutaSQL(QStringLiteral("delete from descpv"));
        ExecutaSQL(QStringLiteral("delete from pvi"));
        ExecutaSQL(QStringLiteral("delete from pv"));
        PedidoBloqueado(900, QString::fromLatin1(c.sta), QString::fromLatin1(c.canal));
        const int req = Servico::RequisitarDescontoPedido(900, 5, 9, 0, 0);
        RegistraParecerDesconto({req}, c.aprovar, QString::fromUtf8(c.parecer));
        EXPECT_EQ(EstadoPedido(900), QString::fromUtf8(c.esperado));
        // Checked for the untouched orders too: the opinion, its author and its text are stored
        // whatever the order's status.
        EXPECT_EQ(Texto(QStringLiteral("select concat_ws('|', descpvparecer, "
                                       "descpvparecerusuparcod, descpvparecerobs) from descpv")),
                  QStringLiteral("%1|100|%2")
                      .arg(c.aprovar ? QStringLiteral("A") : QStringLiteral("N"),
                           QString::fromUtf8(c.parecer)));
    }
    EXPECT_FALSE(dbvux().InTransaction());
}

// Item requests of two orders marked together: both orders are recomputed; a pending request of
// another item keeps an order blocked; an approved order now holds stock.
TEST_F(ParecerExclusaoTest, ItensDeDoisPedidos)
{
    PedidoBloqueado(900, QStringLiteral("AP"), QStringLiteral("TL"));
    PedidoBloqueado(901, QStringLiteral("AB"), QStringLiteral("FV"));
    const int a = Servico::RequisitarDescontoItem(900, 10, 1, 3, 6);
    const int b = Servico::RequisitarDescontoItem(901, 10, 1, 3, 6);
    // Left out of the first opinion on purpose, so order 901 still has one request waiting.
    const int c = Servico::RequisitarDescontoItem(901, 11, 2, 3, 6);
    RegistraParecerDesconto({a, b}, true, QString());
    // Order 900 has nothing left open and is released. Order 901 also moves to AA but stays
    // blocked by the request on product 11.
    EXPECT_EQ(EstadoPedido(900), QStringLiteral("AA|N||97.00|80.00|80.00"));
    EXPECT_EQ(EstadoPedido(901), QStringLiteral("AA|S||97.00|80.00|80.00"));
    EXPECT_EQ(Servico::SituacaoAutorizacao(900), 0);
    EXPECT_EQ(Reservado(10), 16); // both orders now hold 8 units
    // For an item request the note names the product before the text.
    RegistraParecerDesconto({c}, false, QStringLiteral("ACIMA DO LIMITE"));
    EXPECT_EQ(EstadoPedido(901),
              QStringLiteral("AA|S|PRODUTO 11 - ACIMA DO LIMITE|97.00|80.00|80.00"));
    // An opinion can be given again on the same request: the approval replaces the denial, clears
    // the note and lifts the block.
    RegistraParecerDesconto({c}, true, QString());
    EXPECT_EQ(EstadoPedido(901), QStringLiteral("AA|N||97.00|80.00|80.00"));
}

// A denial without text is refused before anything is written; a failure inside rolls the whole
// opinion back.
TEST_F(ParecerExclusaoTest, ParecerRecusadoNaoGravaNada)
{
    PedidoBloqueado(900, QStringLiteral("AB"), QStringLiteral("TL"));
    const int req = Servico::RequisitarDescontoPedido(900, 5, 9, 0, 0);
    // Spaces alone count as no text.
    for (const char *texto : {"", "   "}) {
        try {
            RegistraParecerDesconto({req}, false, QString::fromLatin1(texto));
            ADD_FAILURE() << "negação sem texto aceita";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Informe uma observação do parecer"));
        }
    }
    // Makes the approval fail midway: on channel TL it has to write AA, which the constraint
    // forbids. "Not valid" makes PostgreSQL skip the rows already stored, while new writes are
    // still checked.
    ExecutaSQL(QStringLiteral("alter table pv add constraint pv_teste_parecer check (pvsta <> "
                              "'AA') not valid"));
    EXPECT_ANY_THROW(RegistraParecerDesconto({req}, true, QString()));
    // Reached even if nothing was thrown, because EXPECT does not end the test; left in place, the
    // constraint would break later tests that write AA.
    ExecutaSQL(QStringLiteral("alter table pv drop constraint pv_teste_parecer"));
    // The request is pending again and the order still has its marker totals, so neither half of
    // the opinion survived.
    EXPECT_EQ(Servico::SituacaoAutorizacao(900), 2);
    EXPECT_EQ(EstadoPedido(900), QStringLiteral("AB|S||1.00|1.00|1.00"));
    EXPECT_FALSE(dbvux().InTransaction());
}

// The refusals on the stored status, with and without the rights.
TEST_F(ParecerExclusaoTest, RecusasDaExclusao)
{
    const QString separado =
        QStringLiteral("Pedido já foi Separado. Solicite ao supervisor a exclusão do pedido.");
    const QString carregado =
        QStringLiteral("Pedido já foi Carregado. Solicite ao supervisor a exclusão do pedido.");
    const QString faturado = QStringLiteral("Pedido já foi Faturado.");
    const QString nenhum;
    struct Caso
    {
        const char *sta;
        const char *direito;
        const QString *erro;
    };
    // The right for mapped orders opens MP but not MT, which needs the right for assembled ones.
    // No right opens FT, and AA needs none.
    for (const Caso &c :
         {Caso{"MP", nullptr, &separado}, Caso{"MP", "ALTERAR_PEDIDO_MAPEADO", &nenhum},
          Caso{"MT", nullptr, &carregado}, Caso{"MT", "ALTERAR_PEDIDO_MAPEADO", &carregado},
          Caso{"MT", "ALTERAR_PEDIDO_MONTADO", &nenhum}, Caso{"FT", nullptr, &faturado},
          Caso{"FT", "ALTERAR_PEDIDO_MONTADO", &faturado}, Caso{"AA", nullptr, &nenhum}}) {
        SCOPED_TRACE(std::string(c.sta) + " " + (c.direito ? c.direito : "-"));
        // Rights granted for the previous case would otherwise add up and hide a refusal.
        ExecutaSQL(QStringLiteral("delete from privesp where privespusucod = 100"));
        if (c.direito)
            ExecutaSQL(QStringLiteral("insert into privesp (privespusucod, privespacao) values "
                                      "(100, :0)"),
                       QString::fromLatin1(c.direito));
        ExecutaSQL(QStringLiteral("delete from pv"));
        Pedido(900, QString::fromLatin1(c.sta));
        // Stays empty when the check passes, which is what the cases without a refusal compare
        // with.
        QString erro;
        try {
            TServicoExclusaoPV::VerificaExclusao(900, 1);
        } catch (const Exception &e) {
            erro = e.Message();
        }
        EXPECT_EQ(erro, *c.erro);
    }
    ExecutaSQL(QStringLiteral("delete from pv"));
    Pedido(900, QStringLiteral("AA"));
    Pedido(901, QStringLiteral("AA"));
    // Order 901 now points to 900, so 900 may not go first.
    ExecutaSQL(QStringLiteral("update pv set pvrefpvcod = 900 where pvcod = 901"));
    // EXPECT_THROW looks at the type alone, so the inner catch compares the text and throws the
    // exception on.
    EXPECT_THROW(
        {
            try {
                TServicoExclusaoPV::VerificaExclusao(900, 1);
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Este pedido esta referenciado ao pedido: "
                                                      "901\r\nÉ necessário primeiro excluir o "
                                                      "pedido referenciado."));
                throw;
            }
        },
        Exception);
    // A deleted order no longer counts as a reference, and the same check passes.
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'EX' where pvcod = 901"));
    EXPECT_NO_THROW(TServicoExclusaoPV::VerificaExclusao(900, 1));
}

// A deletion marks the order, drops its requests, recomputes the client's last order and
// releases what it held; billed on another workstation after the check, or failing inside, it
// leaves everything as it was.
TEST_F(ParecerExclusaoTest, ExclusaoEmUmaTransacao)
{
    ExecutaSQL(QStringLiteral("insert into tme (tmecod, tmedes, tmettme) values (1, 'DESISTIU', "
                              "'P')"));
    // An earlier order of the same client, which has to become the client's last one when 900 is
    // deleted.
    Pedido(899, QStringLiteral("AA"), OpnfGerencial, 5100);
    PedidoBloqueado(900, QStringLiteral("AA"), QStringLiteral("TL"));
    ExecutaSQL(QStringLiteral("update cli set cliultpvcod = 900 where cliparcod = 5100"));
    Servico::RequisitarDescontoPedido(900, 5, 9, 0, 0);
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1)"));
    ASSERT_EQ(Reservado(10), 8);

    // Billed by another workstation after the screen's check.
    TServicoExclusaoPV::VerificaExclusao(900, 1);
    // Written through a second connection after the check has passed, so the deletion can refuse
    // only if it reads the status again itself.
    TestDatabase::OutraEstacao().Execute(
        QStringLiteral("update pv set pvsta = 'FT' where pvcod = 900"));
    EXPECT_THROW(
        TServicoExclusaoPV::Excluir(900, 1, 1, QStringLiteral("CLIENTE DESISTIU DA COMPRA")),
        Exception);
    // Back to a status that may be deleted, so the next failure can come only from the trigger.
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'AA' where pvcod = 900"));

    // A failure forced after the order was marked.
    ExecutaSQL(QStringLiteral("create function f_teste_falha() returns trigger language plpgsql "
                              "as $$ begin raise exception 'falha forçada'; end $$"));
    // Recomputing the client's last order updates cli, so the trigger fires when the order is
    // already marked and the rollback has something to undo.
    ExecutaSQL(QStringLiteral("create trigger t_teste_falha before update on cli for each row "
                              "execute function f_teste_falha()"));
    EXPECT_THROW(
        TServicoExclusaoPV::Excluir(900, 1, 1, QStringLiteral("CLIENTE DESISTIU DA COMPRA")),
        Exception);
    // The trigger goes before the function it depends on, and both before the deletion that must
    // succeed.
    ExecutaSQL(QStringLiteral("drop trigger t_teste_falha on cli"));
    ExecutaSQL(QStringLiteral("drop function f_teste_falha()"));
    // Status, pending request and the 8 reserved units are all as before the failed attempts.
    EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = 900")),
              QStringLiteral("AA"));
    EXPECT_EQ(Servico::RequisicaoPendentePedido(900) > 0, true);
    EXPECT_EQ(Reservado(10), 8);

    TServicoExclusaoPV::Excluir(900, 1, 1, QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
    // The reason code is stored with the order, and the typed text follows a fixed prefix in
    // pvacao.
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws('|', pvsta, pvtmecod, pvacao) from pv where "
                                   "pvcod = 900")),
              QStringLiteral("EX|1|EXCLUSAO DE PEDIDO - CLIENTE DESISTIU DA COMPRA"));
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from descpv where descpvpvcod = 900")),
              QStringLiteral("0"));
    // Falls back from 900 to 899, the client's remaining order.
    EXPECT_EQ(Texto(QStringLiteral("select cliultpvcod from cli where cliparcod = 5100")),
              QStringLiteral("899"));
    EXPECT_EQ(Reservado(10), 0);
    EXPECT_FALSE(dbvux().InTransaction());
}
