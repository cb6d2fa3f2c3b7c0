#include "CaixaBalcaoTestSupport.h"

#include "platform/ui/Memo.h"
#include "pos/ServicoFaturamentoBalcao.h"

namespace caixa_balcao_teste {
namespace {

class SelecaoCaixaBalcaoTest : public CaixaBalcaoTest
{
protected:
    void FechaTela()
    {
        if (FormCaixaBalcao) {
            FormCaixaBalcao->Close();
            ProcessaLiberacoes();
            delete FormCaixaBalcao.data();
        }
    }
};

// Which orders the list shows: the counter channels by the company's setting (only "N" leaves
// the order-taking channel out), the other companies only with the privilege, the blocked
// counter orders but never blocked ones of the order-taking channel, never an order without
// items or an approved one.
TEST_F(SelecaoCaixaBalcaoTest, PedidosListadosPorConfiguracaoEPrivilegio)
{
    const std::vector<TLinhaBalcao> itens{{10, emb10[0], 1, 10, 10}, {12, emb12[0], 2, 5, 5}};
    PedidoBalcao(9001, itens);
    PedidoBalcao(9002, itens, "BR");
    PedidoBalcao(9003, itens, "FV");
    PedidoBalcao(9004, itens, "BL", "AA", Empresa, "S");
    PedidoBalcao(9005, itens, "FV", "AA", Empresa, "S");
    PedidoBalcao(9006, {});
    PedidoBalcao(9007, itens, "BL", "MP", Empresa2);
    PedidoBalcao(9008, itens, "BL", "AA");
    PedidoBalcao(9009, itens, "FV", "MP", Empresa2);

    struct Caso
    {
        const char *usaFV; // nullptr: NULL
        bool outrasEmpresas;
        QList<int> listados;
    };
    const Caso casos[] = {
        {"N", false, {9004, 9002, 9001}},      {nullptr, false, {9004, 9003, 9002, 9001}},
        {"", false, {9004, 9003, 9002, 9001}}, {"S", false, {9004, 9003, 9002, 9001}},
        {"N", true, {9007, 9004, 9002, 9001}}, {"S", true, {9009, 9007, 9004, 9003, 9002, 9001}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.usaFV ? c.usaFV : "null") + (c.outrasEmpresas ? " +" : ""));
        ExecutaSQL(QStringLiteral("update conf set confusafvnocaixabalcao = :0 where "
                                  "confempparcod = 7001"),
                   c.usaFV ? Variant(QString::fromLatin1(c.usaFV)) : Variant::Null());
        ExecutaSQL(QStringLiteral("delete from privesp where privespusucod = 7003"));
        if (c.outrasEmpresas)
            Privilegio(QStringLiteral("VISUALIZAR_VENDA_DE_OUTRAS_EMPRESAS_CAIXA"));
        TFormCaixaBalcao &tela = Abre();
        EXPECT_EQ(PedidosListados(tela), c.listados);
        // The items of the orders waiting at the counter, each order's own; none for a
        // blocked order.
        Posiciona(tela, 9001);
        EXPECT_EQ(tela.QPvi->RecordCount(), 2);
        EXPECT_EQ(tela.CorPedido(), clGreen);
        Posiciona(tela, 9004);
        EXPECT_TRUE(tela.QPvi->IsEmpty());
        EXPECT_EQ(tela.CorPedido(), clRed);
        FechaTela();
    }
}

// Moving in the list costs one statement (the cashier's observation) and reads no item: the
// items of every listed order came with the selection and are filtered in memory.
TEST_F(SelecaoCaixaBalcaoTest, RolarCustaSoAObservacao)
{
    PedidoBalcao(9011, {{10, emb10[0], 1, 10, 10}});
    PedidoBalcao(9012, {{11, emb11[0], 3, 4, 4}, {12, emb12[0], 1, 2, 2}, {10, emb10[0], 1, 1, 1}});
    TFormCaixaBalcao &tela = Abre();
    Posiciona(tela, 9012);
    EXPECT_EQ(tela.QPvi->RecordCount(), 3);
    const qint64 antes = dbvux().RoundTrips();
    tela.QueryPV->Next();
    EXPECT_EQ(dbvux().RoundTrips() - antes, 1);
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), 9011);
    ASSERT_EQ(tela.QPvi->RecordCount(), 1);
    EXPECT_EQ(tela.QPvi->FieldByName(QStringLiteral("pviprocod")).AsInteger(), 10);
    // Accents become plain letters; "%" stays.
    EXPECT_EQ(tela.MemoObs->Text(), QStringLiteral("PAGAR NO CARTAO 50%"));
}

// The overdue check: an open receivable title of the client due at least the company's
// tolerance ago stops the billing, unless the order's collection type is of an exempt kind,
// the title's is, the title is settled or the client is the final consumer.
TEST_F(SelecaoCaixaBalcaoTest, ParcelaEmAtraso)
{
    for (const char *sql : {
             "insert into tc (tccod, tcdes, tctipo) values (7202, 'PEDIDO', null), (7203, "
             "'CARTAO', 'CARTAO_DEBITO') on conflict (tccod) do update set tctipo = "
             "excluded.tctipo",
         })
        ExecutaSQL(QString::fromLatin1(sql));
    struct Caso
    {
        const char *nome;
        const char *tipoPedido; // tctipo of the order's collection type
        int diasAtraso;         // the title fell due this many days ago
        int tolerancia;         // confdiasatraso
        int cobrancaTitulo;
        const char *situacaoTitulo;
        const char *cliente;
        bool atrasado;
    };
    const Caso casos[] = {
        {"no limite", "", 5, 5, 7202, "LA", "CLIENTE FATURAMENTO", true},
        {"dentro da tolerância", "", 5, 6, 7202, "LA", "CLIENTE FATURAMENTO", false},
        {"outro tipo de pedido", "PIX", 5, 5, 7202, "LA", "CLIENTE FATURAMENTO", true},
        {"dinheiro", "DINHEIRO", 30, 0, 7202, "LA", "CLIENTE FATURAMENTO", false},
        {"cartão de crédito", "CARTAO_CREDITO", 30, 0, 7202, "LA", "CLIENTE FATURAMENTO", false},
        {"cartão de débito", "CARTAO_DEBITO", 30, 0, 7202, "LA", "CLIENTE FATURAMENTO", false},
        {"outro", "OUTRO", 30, 0, 7202, "LA", "CLIENTE FATURAMENTO", false},
        {"título em cartão", "", 30, 0, 7203, "LA", "CLIENTE FATURAMENTO", false},
        {"título baixado", "", 30, 0, 7202, "BA", "CLIENTE FATURAMENTO", false},
        {"consumidor final", "", 30, 0, 7202, "LA", "CONSUMIDOR FINAL", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaSQL(QStringLiteral("delete from doc where docdevparcod = 7002"));
        ExecutaSQL(QStringLiteral("update tc set tctipo = nullif(:0, '') where tccod = 7201"),
                   QString::fromLatin1(c.tipoPedido));
        ExecutaSQL(QStringLiteral("update conf set confdiasatraso = :0 where confempparcod = "
                                  "7001"),
                   c.tolerancia);
        ExecutaSQL(QStringLiteral("update par set pardes = :0 where parcod = 7002"),
                   QString::fromUtf8(c.cliente));
        ExecutaSQL(
            QStringLiteral("insert into doc (docempparcod, doctipo, docsta, docdvenc, "
                           "docv, doctccod, docdevparcod) values (7001, 'CRC', :0, "
                           "current_date - cast(:1 as integer), 10, :2, 7002)"),
            VarArrayOf({QString::fromLatin1(c.situacaoTitulo), c.diasAtraso, c.cobrancaTitulo}));
        EXPECT_EQ(TServicoFaturamentoBalcao::ClienteComParcelaEmAtraso(Cobranca, Cliente, Empresa),
                  c.atrasado);
    }
}

} // namespace
} // namespace caixa_balcao_teste
