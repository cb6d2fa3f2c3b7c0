/*
 * Exercises the discount authorisation requests kept in descpv against a real database: how they
 * are filed and replaced, how their opinions add up to the order's situation, and how a concession
 * closes them. The tests share order 900 with lines for products 10 and 11, file requests through
 * the service and then read the table or ask the service again. In the situations expected here, 2
 * means a request still awaits an opinion, 1 that one was denied and 0 that nothing stands in the
 * way.
 */
#include "RegrasPedidoTestSupport.h"

#include "sales/ServicoAutorizacaoDesconto.h"

namespace {

using Servico = TServicoAutorizacaoDesconto;

class AutorizacaoDescontoTest : public RegrasPedidoTest
{
protected:
    void SetUp() override
    {
        RegrasPedidoTest::SetUp();
        // The service takes the requesting user from the session, which is why the expected texts
        // carry 100 as descpvcadusuparcod.
        Sessao.CodigoUsuario = 100;
        const int un10 = Produto(10, {1})[0];
        const int un11 = Produto(11, {1})[0];
        // Product 12 exists but gets no line on the order; SituacaoDaAutorizacao relies on that.
        Produto(12, {1});
        Pedido(900, QStringLiteral("AB"));
        Item(900, 1, 10, un10, 1, 1, 1);
        Item(900, 2, 11, un11, 1, 1, 1);
    }

    // Writes the opinion straight into the table, standing in for the supervisor's answer: "A"
    // approves, "N" denies.
    static void Parecer(int descpvcod, const char *parecer)
    {
        ExecutaSQL(QStringLiteral("update descpv set descpvparecer = :0, descpvparecerusuparcod = "
                                  "100 where descpvcod = :1"),
                   VarArrayOf({Variant(QString::fromLatin1(parecer)), Variant(descpvcod)}));
    }

    static QString Requisicoes()
    {
        // concat_ws leaves out null columns, so the zeros in the expected text also prove that
        // unused columns are stored as 0 and not as null. Ordering by code keeps the rows in the
        // order they were filed.
        return Texto(QStringLiteral(
            "select string_agg(concat_ws(' ', descpvtipo, descpvpviprocod, descpvpviseq, "
            "descpvdesctab, descpvdescsolicitado, descpvvlmin, descpvvlminsolicitado, "
            "descpvcadusuparcod, descpvparecerusuparcod, descpvacao), ' | ' order by descpvcod) "
            "from descpv where descpvpvcod = 900"));
    }
};

} // namespace

// Each request replaces the earlier one of its kind (the item's by product and sequence); the
// action text tells what it is for.
TEST_F(AutorizacaoDescontoTest, RequisicoesSubstituemAAnterior)
{
    const int primeira = Servico::RequisitarDescontoPedido(900, 5, 8, 0, 0);
    const int segunda = Servico::RequisitarDescontoPedido(900, 5, 9, 0, 0);
    // The higher code shows that a replacement is a new row, so a code kept from the earlier
    // request no longer finds it.
    EXPECT_GT(segunda, primeira);
    Servico::RequisitarDescontoItem(900, 10, 1, 3, 4);
    Servico::RequisitarDescontoItem(900, 10, 1, 3, 6);
    Servico::RequisitarDescontoItem(900, 11, 2, 3, 7);
    // Five requests leave three rows: 9 replaced 8 on the order, 6 replaced 4 on product 10, and
    // product 11 kept its own.
    EXPECT_EQ(Requisicoes(),
              QStringLiteral("P 0 0 5 9 0.00 0.00 100 0 REQUISICAO DE AUTORIZACAO DE PEDIDO | "
                             "I 10 1 3 6 0.00 0.00 100 0 REQUISICAO DE AUTORIZACAO DE PEDIDO POR "
                             "PRODUTO | "
                             "I 11 2 3 7 0.00 0.00 100 0 REQUISICAO DE AUTORIZACAO DE PEDIDO POR "
                             "PRODUTO"));
    EXPECT_EQ(Servico::RequisicaoPendentePedido(900), segunda);

    // A minimum value makes it a request for the order's value.
    Servico::RequisitarDescontoPedido(900, 0, 0, 500, 450);
    EXPECT_EQ(Texto(QStringLiteral("select descpvacao || ' ' || descpvvlminsolicitado from descpv "
                                   "where descpvtipo = 'P'")),
              QStringLiteral("REQUISICAO DE AUTORIZACAO DE PEDIDO POR PEDIDO 450.00"));

    Servico::ExcluirRequisicoesItem(900, 10);
    // What remains is the order's request and that of product 11.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from descpv")).AsInteger(), 2);
    Servico::ExcluirRequisicoesPedido(900);
    // Removing by order takes the item requests too, so product 11's goes along with the order's
    // own.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from descpv")).AsInteger(), 0);
    EXPECT_EQ(Servico::TipoAutorizacaoParaTexto(0), QStringLiteral("P"));
    EXPECT_EQ(Servico::TipoAutorizacaoParaTexto(1), QStringLiteral("I"));
}

// The order's situation and the save-time block from the requests' opinions; an item request
// whose product left the order does not count.
TEST_F(AutorizacaoDescontoTest, SituacaoDaAutorizacao)
{
    const int item10 = Servico::RequisitarDescontoItem(900, 10, 1, 3, 6);
    const int item11 = Servico::RequisitarDescontoItem(900, 11, 2, 3, 7);
    const int item12 = Servico::RequisitarDescontoItem(900, 12, 3, 3, 7); // line never written
    Parecer(item10, "A");
    struct Caso
    {
        const char *nome;
        const char *parecer11; // "" pending
        int situacao;
        bool pendenteItem;
    };
    // The cases run on the same rows, each building on the one before: the request of product 11
    // is pending, then denied, then approved, while product 10 stays approved. A denied item still
    // counts as pending for ExisteRequisicaoPendenteItem, and only the approval clears it.
    for (const Caso &c :
         {Caso{"um aprovado e um pendente", "", 2, true}, Caso{"o pendente negado", "N", 1, true},
          Caso{"o pendente aprovado", "A", 0, false}}) {
        SCOPED_TRACE(c.nome);
        if (*c.parecer11)
            Parecer(item11, c.parecer11);
        EXPECT_EQ(Servico::SituacaoAutorizacao(900), c.situacao);
        EXPECT_EQ(Servico::ExisteRequisicaoPendenteItem(900), c.pendenteItem);
        // Item requests are not reported as a request of the order itself.
        EXPECT_EQ(Servico::RequisicaoPendentePedido(900), 0);
    }
    // The request of product 12 counts once its line exists.
    const int un12 = RetornaValorSQL(QStringLiteral("select uvecod from uve_base where uveprocod "
                                                    "= 12"))
                         .AsInteger();
    Item(900, 3, 12, un12, 1, 1, 1);
    // Products 10 and 11 are approved by now, so the 2 can only come from product 12, whose
    // request had been ignored until its line was written.
    EXPECT_EQ(Servico::SituacaoAutorizacao(900), 2);
    EXPECT_TRUE(Servico::ExisteRequisicaoPendenteItem(900));
    Parecer(item12, "N");
    EXPECT_EQ(Servico::SituacaoAutorizacao(900), 1);

    // An order request: denied still open, approved not.
    const int pedido = Servico::RequisitarDescontoPedido(900, 5, 9, 0, 0);
    Parecer(pedido, "N");
    EXPECT_EQ(Servico::RequisicaoPendentePedido(900), pedido);
    Parecer(pedido, "A");
    EXPECT_EQ(Servico::RequisicaoPendentePedido(900), 0);
    EXPECT_EQ(Servico::SituacaoAutorizacao(901), 0); // no order, no requests
}

// A supervisor's concession closes every request of the order.
TEST_F(AutorizacaoDescontoTest, Concessao)
{
    Servico::RequisitarDescontoPedido(900, 5, 9, 0, 0);
    Servico::RequisitarDescontoItem(900, 10, 1, 3, 6);
    // A second order with its own request shows that the concession is limited to the order it
    // names.
    Pedido(901, QStringLiteral("AB"));
    Servico::RequisitarDescontoPedido(901, 5, 9, 0, 0);
    ASSERT_EQ(Servico::SituacaoAutorizacao(900), 2);
    Servico::Conceder(900, 100);
    // A concession records the action, the user and the time but leaves the opinion null, shown as
    // "-". The checks below must therefore treat such a request as closed even though it has no
    // "A".
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(descpvacao || ' ' || descpvparecerusuparcod "
                                   "|| ' ' || (descpvparecerhorario is not null) || ' ' || "
                                   "coalesce(descpvparecer, '-'), ' | ') from descpv where "
                                   "descpvpvcod = 900")),
              QStringLiteral("CONCESSAO 100 true - | CONCESSAO 100 true -"));
    EXPECT_EQ(Servico::SituacaoAutorizacao(900), 0);
    EXPECT_EQ(Servico::RequisicaoPendentePedido(900), 0);
    EXPECT_FALSE(Servico::ExisteRequisicaoPendenteItem(900));
    EXPECT_EQ(Servico::SituacaoAutorizacao(901), 2); // another order's request is untouched
}
