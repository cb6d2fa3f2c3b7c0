#include "ConsultasTestSupport.h"

#include "sales_queries/Pedido.h"
#include "sales_queries/TipoOpnf.h"

namespace {

class PedidoTest : public ConsultasTest
{
};

} // namespace

// Every column lands in its field; flags only for exactly "S"; texts as stored; a code without a
// row keeps the code and reads empty.
TEST_F(PedidoTest, TipoOpnfLeAOperacao)
{
    ExecutaSQL(QStringLiteral("insert into cfop (cfopcod, cfopdes) values (5102, 'VENDA'), "
                              "(6102, 'VENDA FORA'), (6108, 'VENDA NAO CONTRIB') "
                              "on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into conta (conta_id, conta_descricao, conta_tipo) values "
                              "(31, 'VENDAS', 'R') on conflict do nothing"));
    ExecutaSQL(QStringLiteral(
        "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, opnfcpr, "
        "opnf_conta_id, opnfgt, opnfgtcode, opnfgtcodi, opnfcfop, opnfcfopcode, opnfcfopcodi, "
        "opnfcfopcodincontricms, opnfcv, opnftrat, opnfcped, opnfpiscofins, opnf_cc_id, "
        "opnftipoemissaonf) values (9100, 'COMPLETA', 'E', 'DC', 'GC', 'NF', 'S', 31, 'S', 1, 2, "
        "'S', 5102, 6102, 6108, 'S', 'P', 'S', 'S', 41, 'T'), (9101, 'MINUSCULAS', 'S', 'VE', "
        "'C', 'CT', 's', null, 'N', null, null, 'x', null, null, null, 'N', null, 'n', null, "
        "null, null)"));

    const auto completa = TipoOpnf::Carregar(9100);
    EXPECT_EQ(completa->Codigo, 9100);
    EXPECT_EQ(QStringList({completa->Status, completa->TipoOperacao, completa->Especie,
                           completa->Rateio, completa->Natureza, completa->TipoEmissao})
                  .join(QLatin1Char('|')),
              QStringLiteral("GC|DC|NF|P|E|T"));
    EXPECT_TRUE(completa->GeraConta && completa->UsaGrupoTributacao && completa->UsaCFOP &&
                completa->ConsistePedido && completa->CalculaCusto && completa->UsaPisCofins);
    EXPECT_EQ((std::vector<int>{completa->ContaContabil, completa->CentroCusto,
                                completa->GrupoTributacaoEstadual,
                                completa->GrupoTributacaoInterestadual, completa->CFOPEstadual,
                                completa->CFOPInterestadual, completa->CFOPNaoContribuinte}),
              (std::vector<int>{31, 41, 1, 2, 5102, 6102, 6108}));

    struct Caso
    {
        const char *nome;
        int codigo;
        const char *textos;
    };
    for (const Caso &c : {Caso{"flags que não são exatamente S", 9101, "C|VE|CT||S|"},
                          Caso{"código sem linha", 987654, "|||||"}}) {
        SCOPED_TRACE(c.nome);
        const auto opnf = TipoOpnf::Carregar(c.codigo);
        EXPECT_EQ(opnf->Codigo, c.codigo);
        EXPECT_EQ(QStringList({opnf->Status, opnf->TipoOperacao, opnf->Especie, opnf->Rateio,
                               opnf->Natureza, opnf->TipoEmissao})
                      .join(QLatin1Char('|')),
                  QString::fromLatin1(c.textos));
        EXPECT_FALSE(opnf->GeraConta || opnf->UsaGrupoTributacao || opnf->UsaCFOP ||
                     opnf->ConsistePedido || opnf->CalculaCusto || opnf->UsaPisCofins);
        EXPECT_EQ(opnf->ContaContabil + opnf->CentroCusto + opnf->GrupoTributacaoEstadual +
                      opnf->GrupoTributacaoInterestadual + opnf->CFOPEstadual +
                      opnf->CFOPInterestadual + opnf->CFOPNaoContribuinte,
                  0);
    }

    // The record form: the code kept without a row, everything else empty.
    RegistroOpnf registro;
    registro.Status = QStringLiteral("GC");
    registro.GeraConta = true;
    registro.CFOPEstadual = 5102;
    CarregaRegistroOpnf(987654, registro);
    EXPECT_EQ(registro.Codigo, 987654);
    EXPECT_TRUE(registro.Status.isEmpty() && registro.Especie.isEmpty());
    EXPECT_FALSE(registro.GeraConta);
    EXPECT_EQ(registro.CFOPEstadual, 0);
    CarregaRegistroOpnf(9100, registro);
    EXPECT_EQ(registro.Status + registro.Especie, QStringLiteral("GCNF"));
}

// Whether an order may be re-used: only with a code above 0; a sale of a "C" operation that is
// itself a copy may not; any other operation does not look at the reference.
TEST_F(PedidoTest, PodeReaproveitar)
{
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                              "opnfsta, opnfesp) values (9102, 'BONIF C', 'S', 'BO', 'C', 'NF') "
                              "on conflict do nothing"));
    struct Caso
    {
        const char *nome;
        int pvcod;
        int opnf;
        int referencia;
        bool pode;
    };
    for (const Caso &c : {
             Caso{"venda C, cópia do pedido 15", 501, OpnfVendaC, 15, false},
             Caso{"venda GC, cópia do pedido 15", 502, OpnfVendaGC, 15, true},
             Caso{"venda C sem referência", 503, OpnfVendaC, 0, true},
             Caso{"bonificação C, cópia", 504, 9102, 15, false},
             Caso{"transferência C, cópia", 505, OpnfTransfC, 15, true},
             Caso{"código 0", 0, OpnfVendaGC, 0, false},
             Caso{"código negativo", -3, OpnfVendaGC, 0, false},
         }) {
        SCOPED_TRACE(c.nome);
        Pedido(c.pvcod, c.opnf, c.referencia);
        EXPECT_EQ(TPedido::Create(c.pvcod, Empresa)->PodeReaproveitar(), c.pode);
    }
    // An order of another company is not found: an empty operation, nothing to look at.
    const TPedido outraEmpresa(501, TFixtureVendas::Empresa2);
    EXPECT_EQ(outraEmpresa.Opnf->Codigo, 0);
    EXPECT_TRUE(outraEmpresa.Opnf->Status.isEmpty());
    EXPECT_TRUE(outraEmpresa.PodeReaproveitar());
}

// Re-using an order: not found (the trailing blank kept), a copy (nothing called), the copy made,
// a second copy refused with the order that holds it, and a function that answers 0 without a
// text.
TEST_F(PedidoTest, Reaproveitar)
{
    auto pedidos = [] { return Texto(QStringLiteral("select count(*) from pv")).toInt(); };
    QString mensagem = QStringLiteral("antes");
    TPedido(123, Empresa).Reaproveitar(mensagem);
    EXPECT_EQ(mensagem, QStringLiteral("Pedido 123 não encontrado "));

    Pedido(700, OpnfVendaC);
    Item(700, 1, TFixtureVendas::ProdutoST, 1001, 4, 10);
    Pedido(701, OpnfVendaC, 700);
    TPedido(701, Empresa).Reaproveitar(mensagem);
    EXPECT_EQ(mensagem, QString());
    EXPECT_EQ(pedidos(), 2);
    // Another company's order of the same code is not this one.
    TPedido(700, TFixtureVendas::Empresa2).Reaproveitar(mensagem);
    EXPECT_EQ(mensagem, QStringLiteral("Pedido 700 não encontrado "));

    ExecutaSQL(QStringLiteral("delete from pv where pvcod = 701"));
    TPedido(700, Empresa).Reaproveitar(mensagem);
    const int novo = Texto(QStringLiteral("select pvcod from pv where pvrefpvcod = 700")).toInt();
    ASSERT_GT(novo, 701);
    EXPECT_EQ(mensagem, QStringLiteral("Pedido 700 reaproveitado - Novo pedido: %1").arg(novo));
    EXPECT_EQ(Texto(QStringLiteral("select pvcadusuparcod from pv where pvcod = :0"), novo),
              QString::number(Usuario));

    TPedido(700, Empresa).Reaproveitar(mensagem);
    EXPECT_EQ(mensagem, QStringLiteral("Pedido já reaproveitado no pedido: %1").arg(novo));
    EXPECT_EQ(pedidos(), 2);

    // A function that answers 0 and no text: nothing to show. (Replaced inside a transaction
    // rolled back below.)
    dbvux().StartTransaction();
    ExecutaSQL(QStringLiteral(
        "create or replace function f_pedido_salvar_como(p_pedido integer, p_usuario integer) "
        "returns table (fpscpvcod integer, fpscmens text) language sql as $$ select 0, "
        "null::text $$"));
    TPedido(700, Empresa).Reaproveitar(mensagem);
    EXPECT_EQ(mensagem, QString());
    dbvux().Rollback();
}
