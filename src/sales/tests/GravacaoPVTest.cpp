#include "sales/ServicoGravacaoPV.h"

#include "GravacaoPVTestSupport.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registrations/RegistroEmEdicao.h"
#include "sales/RotinasPedido.h"
#include "sales/ServicoExclusaoPV.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int UsuarioGravacao = 30;
constexpr int Empresa = TFixtureVendas::Empresa;
constexpr int Cliente = TFixtureVendas::Cliente;
constexpr int OutroCliente = 21;
constexpr int PlanoNegociado = 3;
constexpr int CobrancaDinheiro = 2;
constexpr int CobrancaBoleto = 3;
constexpr int OperacaoContabil = 2;

struct Linha
{
    int Produto;
    int Embalagem;
    double Quantidade;
    double Preco;
};

class GravacaoPVTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        PreparaBancoGravacaoPV();
        PreparaCadastrosGravacaoPV();
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parsit) values (32, "
                                  "'SUPERVISOR', 'A')"));
    }

    void SetUp() override
    {
        DescartaTransacaoGravacaoPV();
        for (const char *sql :
             {"delete from descpv", "delete from descontopv", "delete from pvplpg",
              "delete from pvi", "delete from pv", "delete from restrvenda", "delete from car",
              "update est set estqtde = 500, estqtderes = 0, estqtdecont = 500, "
              "estcalcdebcred = 'N'",
              "update conf set conftravaprodutosemestoque = 'N', "
              "conftravaprodutosemestoquecont = 'N', conf_usavalminped_desk = 'N', "
              "conf_usa_bloq_pv = 'N', confusasolicitautorizdesc = 'N', conf_usa_nfe = 'N'",
              "update cli set clilim = 100000, cli_valorminped = 0, clibloqauto = 'N', "
              "clicalcdebcred = 'N', cliruaent = 'RUA A', clibaient = 'CENTRO'",
              "update rca set rcausadebcred = 'N', rcasupparcod = null"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override { DescartaTransacaoGravacaoPV(); }

    // An order of the fixture's client, seller, operation and cash plan, with its lines typed
    // (attended = ordered, as the line writes store them).
    // The kept reservation recounted from the stored orders (after rows written by hand).
    static void Recontagem() { ExecutaSQL(QStringLiteral("select f_tratar_reserva(1, null)")); }

    static int Pedido(const QString &sta, const QString &sit, const std::vector<Linha> &linhas,
                      int cliente = Cliente, const QString &horario = QStringLiteral("now()"))
    {
        const int pvcod =
            RetornaValorSQL(QStringLiteral("select nextval('pv_pvcod_seq')")).AsInteger();
        double total = 0;
        for (const Linha &l : linhas)
            total += l.Quantidade * l.Preco;
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, "
                                  "pvcanal, pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod, "
                                  "pvtccod, pvcadusuparcod, pvcadhorario, pvvltotal, "
                                  "pvvltotalate, pvvltotalatecar, pvvldesc, pvvlfrete, "
                                  "pvvlseguro, pvbloq, pvusuparcodalterando, pvdtprog) values "
                                  "(1, :0, :0, :1, :2, 'TL', :3, 10, 1, 1, 1, 30, ") +
                       horario + QStringLiteral(", :4, :4, :4, 0, 0, 0, 'N', :5, now())"),
                   VarArrayOf({pvcod, sta, sit, cliente, total, UsuarioGravacao}));
        int seq = 0;
        for (const Linha &l : linhas)
            ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, "
                                      "pviprocod, pviuvecod, pviuvemult, pviqtde, pviqtdeate, "
                                      "pviqtdeatecar, pvivltab, pvivlven, pvivltotal, pvicanal) "
                                      "select 1, :0, :1, :2, uvecod, uvemult, :3, :3, :3, :4, "
                                      ":4, :5, 'TL' from uve_base where uvecod = :6"),
                       VarArrayOf({pvcod, ++seq, l.Produto, l.Quantidade, l.Preco,
                                   l.Quantidade * l.Preco, l.Embalagem}));
        // What a stored order holds counts in the kept reservation, as every writer of orders
        // leaves it.
        Recontagem();
        return pvcod;
    }

    // What the screen hands the save for a stored order: its header and lines as stored, the
    // lines captured when it was loaded (none when new).
    static TPedidoGravacaoPV Entrada(int pvcod, bool novo = true)
    {
        auto pv = AbreConsultaSQL(QStringLiteral("select * from pv where pvcod = :0"), pvcod);
        TPedidoGravacaoPV e;
        e.Pedido = pvcod;
        e.Empresa = Empresa;
        e.Canal = pv->FieldByName(QStringLiteral("pvcanal")).AsString();
        e.PedidoNovo = novo;
        CabecalhoArmazenadoGravacaoPV(e, *pv);
        e.Usuario = UsuarioGravacao;
        auto pvi = AbreConsultaSQL(QStringLiteral("select * from pvi where pvipvcod = :0 order by "
                                                  "pviseq"),
                                   pvcod);
        double total = 0;
        for (pvi->First(); !pvi->Eof(); pvi->Next()) {
            TItemGravacaoPV i;
            i.Sequencia = pvi->FieldByName(QStringLiteral("pviseq")).AsInteger();
            i.Produto = pvi->FieldByName(QStringLiteral("pviprocod")).AsInteger();
            i.Embalagem = pvi->FieldByName(QStringLiteral("pviuvecod")).AsInteger();
            i.Quantidade = pvi->FieldByName(QStringLiteral("pviqtde")).AsFloat();
            i.ValorVenda = pvi->FieldByName(QStringLiteral("pvivlven")).AsFloat();
            total += i.Quantidade * i.ValorVenda;
            e.Itens.push_back(i);
            if (!novo)
                e.LinhasCapturadas[i.Sequencia] = {
                    i.Produto, i.Embalagem,
                    pvi->FieldByName(QStringLiteral("pviqtdeate")).AsFloat()};
        }
        e.ValorTotal = e.ValorTotalAtendido = e.Subtotal = e.TotalExibido = total;
        return e;
    }

    // Checks, questions answered, transaction.
    static TResultadoGravacaoPV Grava(const TPedidoGravacaoPV &e,
                                      TRespostasGravacaoPV respostas = {})
    {
        return GravaPedidoGravacaoPV<TServicoGravacaoPV>(e, respostas);
    }

    // Everything the save writes of an order, as text.
    static QString Estado(int pvcod)
    {
        return Texto(
            QStringLiteral(
                "select concat_ws(' | ', (select concat_ws(' ', pvsta, pvsit, pvbloq, "
                "pvvltotal, pvvltotalate, pvusuparcodalterando, pvobsped) from pv where pvcod = "
                ":0), (select string_agg(concat_ws(' ', pviseq, pviqtde, pviqtdeate, "
                "pviqtdeatecar), ',' order by pviseq) from pvi where pvipvcod = :0), (select "
                "string_agg(concat_ws(' ', pvplpgparc, pvplpgv), ',' order by pvplpgparc) from "
                "pvplpg "
                "where pvplpgpvcod = :0), (select string_agg(estprocod || ':' || estqtderes, ',' "
                "order by estprocod) from est where estqtderes <> 0), (select clibloqauto from cli "
                "join pv on pvcliparcod = cliparcod where pvcod = :0))"),
            pvcod);
    }

    static double Atendido(int pvcod, int seq = 1) { return AtendidoGravacaoPV(pvcod, seq); }
};

void Parcelas(TPedidoGravacaoPV &e, std::initializer_list<TParcelaGravacaoPV> parcelas)
{
    e.Plano = PlanoNegociado;
    e.Parcelas = parcelas;
}

} // namespace

// A saved order: approved, attended, reserved, instalments written, mark cleared, client
// re-armed, freight spread; the header columns the screen changed written with it.
TEST_F(GravacaoPVTest, GravaPedidoAprovadoComParcelas)
{
    const int pvcod = Pedido(QStringLiteral("AA"), QStringLiteral("DIGITANDO"),
                             {{100, 1001, 10, 20}, {102, 1021, 5, 8}});
    ExecutaSQL(QStringLiteral("update pv set pvvlfrete = 10 where pvcod = :0"), pvcod);
    TPedidoGravacaoPV e = Entrada(pvcod);
    e.ValorFrete = 10;
    e.ValorTotal = e.ValorTotalAtendido = e.Subtotal = e.TotalExibido = 250;
    const QDate hoje = QDate::currentDate();
    Parcelas(e, {{1, 1, hoje.addDays(30), 83.34},
                 {2, 1, hoje.addDays(60), 83.33},
                 {3, CobrancaBoleto, hoje.addDays(90), 83.33}});
    e.Observacoes[1] = QStringLiteral("ENTREGAR CEDO");
    e.Colunas = {{QStringLiteral("pvpedcli"), Variant(QStringLiteral("PC-77"))},
                 {QStringLiteral("pvdprog"), Variant(QDate(2030, 1, 2))}};
    const TResultadoGravacaoPV r = Grava(e);
    EXPECT_EQ(r.Status, QStringLiteral("AA"));
    EXPECT_EQ(r.Situacao, QStringLiteral("APROVADO"));
    EXPECT_TRUE(r.AvisoRestricao.isEmpty());
    EXPECT_EQ(Estado(pvcod), QStringLiteral("AA APROVADO N 250.00 250.00 0 ENTREGAR CEDO | "
                                            "1 10 10 10,2 5 5 5 | 1 83.34,2 83.33,3 83.33 | "
                                            "100:10,102:5 | S"));
    EXPECT_EQ(Texto(QStringLiteral("select pvpedcli || ' ' || pvdtprog::date || ' ' || "
                                   "pvaltusuparcod || ' ' || pvvltotalatecar from pv where pvcod "
                                   "= :0"),
                    pvcod),
              QStringLiteral("PC-77 2030-01-02 30 250.00"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pvivlfrete::text, ',' order by pviseq) "
                                   "from pvi where pvipvcod = :0"),
                    pvcod),
              QStringLiteral("8.34,1.66"));

    // Saved again with the freight changed on the screen: the lines' shares follow the freight
    // the header now holds.
    TPedidoGravacaoPV de = Entrada(pvcod, false);
    de.Colunas = {{QStringLiteral("pvvlfrete"), Variant(20.0)}};
    de.ValorFrete = 20;
    de.ValorTotal = de.ValorTotalAtendido = de.Subtotal = de.TotalExibido = 260;
    Parcelas(de, {{1, 1, hoje.addDays(30), 86.68},
                  {2, 1, hoje.addDays(60), 86.66},
                  {3, CobrancaBoleto, hoje.addDays(90), 86.66}});
    Grava(de);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pvivlfrete::text, ',' order by pviseq) "
                                   "from pvi where pvipvcod = :0"),
                    pvcod),
              QStringLiteral("16.67,3.33"));
}

// The checks, each refused with its text, in their order; nothing is written by a refusal.
TEST_F(GravacaoPVTest, VerificacoesRecusamSemGravar)
{
    ExecutaSQL(QStringLiteral("update cli set clilim = 50 where cliparcod = 20"));
    const QDate hoje = QDate::currentDate();
    struct Caso
    {
        const char *nome;
        std::function<void(TPedidoGravacaoPV &)> prepara;
        const char *mensagem;
        TRecusaGravacaoPV::TAlvo alvo;
        const char *campo;
    };
    const std::vector<Caso> casos = {
        {"parcelas sem plano negociado",
         [&](TPedidoGravacaoPV &e) {
             e.Parcelas = {{1, 1, hoje.addDays(30), 100}};
         },
         "Este pedido não tem um plano negociado mas há valores lançados na aba de plano "
         "negociado.",
         TRecusaGravacaoPV::alPlanoNegociado, ""},
        {"plano negociado sem parcelas", [](TPedidoGravacaoPV &e) { e.Plano = PlanoNegociado; },
         "Este pedido possui um plano negociado mas nao há valores lançados nas parcelas do "
         "plano.",
         TRecusaGravacaoPV::alPlanoNegociado, ""},
        {"total lançado diferente",
         [&](TPedidoGravacaoPV &e) {
             Parcelas(e, {{1, 1, hoje.addDays(30), 60}, {2, 1, hoje.addDays(60), 39.99}});
         },
         "Este pedido tem um plano negociado mas o valor lançado difere do valor do "
         "pedido.\r\nValor Lançado: 99,99\r\nValor Pedido : 100,00",
         TRecusaGravacaoPV::alPlanoNegociado, ""},
        {"parcela sem cobrança",
         [&](TPedidoGravacaoPV &e) {
             Parcelas(e, {{1, 0, hoje.addDays(30), 100}});
         },
         "Informe a Cobrança.", TRecusaGravacaoPV::alParcela, "pvplpgtccod"},
        {"parcela sem vencimento",
         [&](TPedidoGravacaoPV &e) {
             Parcelas(e, {{1, 1, {}, 100}});
         },
         "Informe a Data de Vencimento.", TRecusaGravacaoPV::alParcela, "pvplpgdtvenc"},
        {"vencimento passado",
         [&](TPedidoGravacaoPV &e) {
             Parcelas(e, {{1, 1, hoje.addDays(-1), 100}});
         },
         "O vencimento não pode ser anterior à data de hoje.", TRecusaGravacaoPV::alParcela,
         "pvplpgdtvenc"},
        {"DH amanhã",
         [&](TPedidoGravacaoPV &e) {
             Parcelas(e, {{1, CobrancaDinheiro, hoje.addDays(1), 100}});
         },
         "Pagamentos em Dinheiro(DH) têm que ser à vista.", TRecusaGravacaoPV::alParcela,
         "pvplpgdtvenc"},
        {"BO hoje",
         [&](TPedidoGravacaoPV &e) {
             Parcelas(e, {{1, CobrancaBoleto, hoje, 100}});
         },
         "Pagamentos em Boleto(BO) têm que ser à prazo.", TRecusaGravacaoPV::alParcela,
         "pvplpgdtvenc"},
        {"parcela sem valor",
         [&](TPedidoGravacaoPV &e) {
             Parcelas(e, {{1, 1, hoje.addDays(30), 100}, {2, 1, hoje.addDays(60), 0}});
         },
         "Informe o Valor da Parcela.", TRecusaGravacaoPV::alParcela, "pvplpgv"},
        {"cobrança fora do prazo do plano",
         [](TPedidoGravacaoPV &) {
             ExecutaSQL(QStringLiteral("update tc set tcpzmediomin = 10 where tccod = 1"));
         },
         "Cobrança inválida para esse plano de pagamento", TRecusaGravacaoPV::alNenhum, ""},
        {"faturado na alteração",
         [](TPedidoGravacaoPV &e) { e.StatusEscolhido = QStringLiteral("FT"); },
         "Este pedido não pode ter seu Status mudado para \"Faturado\".",
         TRecusaGravacaoPV::alNenhum, ""},
        {"faturado na inclusão",
         [](TPedidoGravacaoPV &e) {
             e.Inserindo = true;
             e.StatusEscolhido = QStringLiteral("FT");
         },
         "O pedido não pode ter seu Status inicial como \"Faturado\".", TRecusaGravacaoPV::alNenhum,
         ""},
        {"já mapeado",
         [](TPedidoGravacaoPV &e) {
             ExecutaSQL(QStringLiteral("update pv set pvsta = 'MP' where pvcod = :0"), e.Pedido);
         },
         "Este pedido não está mais disponível para alteração.", TRecusaGravacaoPV::alNenhum, ""},
        {"sem vendedor", [](TPedidoGravacaoPV &e) { e.Vendedor = 0; }, "Informe o Vendedor (RCA).",
         TRecusaGravacaoPV::alCampo, "pvrcaparcod"},
        {"sem operação", [](TPedidoGravacaoPV &e) { e.Operacao = 0; },
         "Informe a operação de venda.", TRecusaGravacaoPV::alCampo, "pvopnfcod"},
        {"sem itens", [](TPedidoGravacaoPV &e) { e.Itens.clear(); },
         "Um Pedido deve ter ao menos um Item lançado.", TRecusaGravacaoPV::alNenhum, ""},
        {"valor zero", [](TPedidoGravacaoPV &e) { e.ValorTotalAtendido = 0; },
         "O valor do pedido deve ser maior que zero.", TRecusaGravacaoPV::alCampo, "pvvltotal"},
        {"limite de crédito", [](TPedidoGravacaoPV &e) { e.Plano = TFixtureVendas::PlanoColuna3; },
         "Valor ultrapassa o limite de crédito disponível do cliente ou o cliente não possui "
         "nenhum limite disponível.\r\nValor:  100,00\r\nLimite: 50,00\r\n",
         TRecusaGravacaoPV::alCampo, "pvvltotal"},
        {"saldo flexível",
         [](TPedidoGravacaoPV &e) {
             e.Plano = TFixtureVendas::PlanoColuna3;
             ExecutaSQL(QStringLiteral("update cli set clilim = 1000, clicalcdebcred = 'S'"));
             ExecutaSQL(QStringLiteral("update rca set rcausadebcred = 'S'"));
             ExecutaSQL(QStringLiteral("update est set estcalcdebcred = 'S' where estprocod = "
                                       "100"));
             e.ValorDesconto = 5;
         },
         "Saldo flexível RCA insuficiente!", TRecusaGravacaoPV::alCampo, "pvvldesc"},
        {"CPF do consumidor",
         [](TPedidoGravacaoPV &e) { e.CnpjCpfConsumidor = QStringLiteral("123.456.789-00"); },
         "CNPJ/CPF - Consumidor Final Inválido.", TRecusaGravacaoPV::alCampo, "pvecfcpf"},
        {"índice fora da gerencial",
         [](TPedidoGravacaoPV &e) {
             e.Indice = 1.5;
             e.Operacao = OperacaoContabil;
         },
         "Não é permitido aplicar índice para o tipo de operação informado.",
         TRecusaGravacaoPV::alCampo, "pvindice"},
        {"NF-e sem bairro de entrega",
         [](TPedidoGravacaoPV &e) {
             ExecutaSQL(QStringLiteral("update conf set conf_usa_nfe = 'S'"));
             ExecutaSQL(QStringLiteral("update opnf set opnfesp = 'NF' where opnfcod = 2"));
             ExecutaSQL(QStringLiteral("update cli set clibaient = ''"));
             e.Operacao = OperacaoContabil;
         },
         "Cliente não possui Bairro de Entrega.", TRecusaGravacaoPV::alCampo, "pvcliparcod"},
        {"valor mínimo sem requisições",
         [](TPedidoGravacaoPV &) {
             ExecutaSQL(QStringLiteral("update conf set conf_usavalminped_desk = 'S'"));
             ExecutaSQL(QStringLiteral("update cli set cli_valorminped = 150"));
         },
         "Esse pedido deve ter o valor total maior ou igual ao valor mínimo para pedido, "
         "definido nos Dados Gerenciais desse cliente .\r\nValor Mínimo para Pedido "
         "atual:150,00.",
         TRecusaGravacaoPV::alNenhum, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        ExecutaSQL(QStringLiteral("update cli set clilim = 50 where cliparcod = 20"));
        const int pvcod =
            Pedido(QStringLiteral("AA"), QStringLiteral("DIGITANDO"), {{100, 1001, 10, 10}});
        TPedidoGravacaoPV e = Entrada(pvcod, false);
        c.prepara(e);
        const QString antes = Estado(pvcod);
        try {
            Grava(e);
            ADD_FAILURE() << "gravou";
        } catch (const TRecusaGravacaoPV &r) {
            EXPECT_EQ(r.Message(), QString::fromUtf8(c.mensagem));
            EXPECT_EQ(r.Alvo(), c.alvo);
            EXPECT_EQ(r.Campo(), QString::fromLatin1(c.campo));
            EXPECT_EQ(r.ZeraCampo(), QByteArray(c.campo) == "pvindice");
        }
        EXPECT_EQ(Estado(pvcod), antes);
        EXPECT_FALSE(dbvux().InTransaction());
        ExecutaSQL(QStringLiteral("update tc set tcpzmediomin = 0"));
        ExecutaSQL(QStringLiteral("update opnf set opnfesp = null"));
    }
}

// Status, credit and discounts: a quotation skips credit and minimum and is saved "BLOQUEADO";
// the separation block question; an index under a management operation; an open item request
// blocks the order with its note; the minimum-value question asks for a header request.
TEST_F(GravacaoPVTest, StatusBloqueiosEIndice)
{
    ExecutaSQL(QStringLiteral("update cli set clilim = 0, cli_valorminped = 1000"));
    ExecutaSQL(QStringLiteral("update conf set conf_usavalminped_desk = 'S'"));
    int pvcod = Pedido(QStringLiteral("AP"), QStringLiteral("DIGITANDO"), {{100, 1001, 10, 10}});
    TPedidoGravacaoPV e = Entrada(pvcod);
    e.Plano = TFixtureVendas::PlanoColuna3;
    ExecutaSQL(QStringLiteral("update pv set pvplpgcod = 2 where pvcod = :0"), pvcod);
    TResultadoGravacaoPV r = Grava(e);
    EXPECT_EQ(r.Status + u' ' + r.Situacao, QStringLiteral("AP BLOQUEADO"));
    EXPECT_EQ(Texto(QStringLiteral("select pvsta || pvsit from pv where pvcod = :0"), pvcod),
              QStringLiteral("APBLOQUEADO"));

    // The minimum value asks when requests are configured; Yes files a header request and the
    // order is saved blocked with the note; No refuses with the minimum's text.
    ExecutaSQL(QStringLiteral("update cli set clilim = 100000"));
    ExecutaSQL(QStringLiteral("update conf set confusasolicitautorizdesc = 'S', "
                              "conf_usa_bloq_pv = 'S'"));
    for (const bool sim : {false, true}) {
        SCOPED_TRACE(sim ? "sim" : "não");
        pvcod = Pedido(QStringLiteral("AA"), QStringLiteral("DIGITANDO"), {{100, 1001, 10, 10}});
        e = Entrada(pvcod);
        e.UsaSolicitacaoDesconto = true;
        TServicoGravacaoPV servico(e);
        const TPerguntasGravacaoPV p = servico.Verificar();
        EXPECT_EQ(p.ValorMinimo, QStringLiteral("Valor do pedido menor que o valor minimo.\r\n"
                                                "Valor do pedido: 100,00\r\nValor Minimo: "
                                                "1.000,00\r\nDeseja requisitar autorização de "
                                                "desconto para esse pedido?"));
        EXPECT_TRUE(p.BloqueioSeparacao);
        if (!sim) {
            try {
                servico.Gravar({false, true});
                ADD_FAILURE() << "gravou";
            } catch (const TRecusaGravacaoPV &recusa) {
                EXPECT_EQ(recusa.Message(), p.RecusaValorMinimo);
            }
            EXPECT_EQ(Texto(QStringLiteral("select pvsit from pv where pvcod = :0"), pvcod),
                      QStringLiteral("DIGITANDO"));
            continue;
        }
        r = servico.Gravar({true, true});
        EXPECT_EQ(r.Status + u' ' + r.Bloqueio, QStringLiteral("AB S"));
        EXPECT_EQ(r.AvisoBloqueio, TServicoGravacaoPV::AvisoBloqueioDesconto());
        EXPECT_EQ(Texto(QStringLiteral("select pvsta || pvsit || pvbloq from pv where pvcod = :0"),
                        pvcod),
                  QStringLiteral("ABAPROVADOS"));
        EXPECT_EQ(Texto(QStringLiteral("select descpvtipo || ' ' || descpvvlmin || ' ' || "
                                       "descpvvlminsolicitado from descpv where descpvpvcod = "
                                       ":0"),
                        pvcod),
                  QStringLiteral("P 1000.00 100.00"));
    }

    // An open item request blocks; without one the order is unblocked; the block question
    // answered No keeps the status.
    ExecutaSQL(QStringLiteral("update cli set cli_valorminped = 0"));
    for (const bool requisicao : {true, false}) {
        SCOPED_TRACE(requisicao ? "requisição aberta" : "sem requisição");
        pvcod = Pedido(QStringLiteral("AA"), QStringLiteral("DIGITANDO"), {{100, 1001, 10, 10}});
        if (requisicao)
            ExecutaSQL(QStringLiteral("insert into descpv (descpvtipo, descpvpvcod, "
                                      "descpvpviprocod, descpvpviseq, descpvparecerusuparcod, "
                                      "descpvparecer) values ('I', :0, 100, 1, 32, 'N')"),
                       pvcod);
        e = Entrada(pvcod);
        e.UsaSolicitacaoDesconto = true;
        r = Grava(e, {false, false});
        EXPECT_EQ(r.Status + u' ' + r.Bloqueio,
                  requisicao ? QStringLiteral("AA S") : QStringLiteral("AA N"));
        EXPECT_EQ(r.AvisoBloqueio.isEmpty(), !requisicao);
        EXPECT_EQ(Texto(QStringLiteral("select pvbloq from pv where pvcod = :0"), pvcod),
                  requisicao ? QStringLiteral("S") : QStringLiteral("N"));
    }

    // An index is accepted under a management operation (and written), refused under another.
    ExecutaSQL(QStringLiteral("update conf set confusasolicitautorizdesc = 'N', "
                              "conf_usa_bloq_pv = 'N'"));
    pvcod = Pedido(QStringLiteral("AA"), QStringLiteral("DIGITANDO"), {{100, 1001, 10, 10}});
    e = Entrada(pvcod);
    e.Indice = 1.5;
    e.Colunas = {{QStringLiteral("pvindice"), Variant(1.5)}};
    Grava(e);
    EXPECT_EQ(Numero(QStringLiteral("select pv_indice from pv where pvcod = :0"), pvcod), 1.5);
    e.Operacao = OperacaoContabil;
    EXPECT_THROW(Grava(e), TRecusaGravacaoPV);
}

// The stock cut: with and without the stock lock, from the free stock of the product (the
// other orders' reservation out, the order's own held quantity in); 10 raised to 15 with 3 free
// saves 13; an operation "C" reads the accounting stock; a sales restriction cuts what the
// client ordered beyond it and tells once.
TEST_F(GravacaoPVTest, CorteDeEstoqueERestricao)
{
    struct Caso
    {
        const char *nome;
        bool trava;
        double estoque;
        double outros; // another approved order's line of the product
        double esperado;
    };
    for (const Caso &c :
         {Caso{"trava, sem estoque", true, 0, 0, 0}, Caso{"trava, 4 livres", true, 4, 0, 4},
          Caso{"sem trava, sem estoque", false, 0, 0, 10},
          Caso{"sem trava, 4 livres", false, 4, 0, 4},
          Caso{"trava, 9 com 5 de outro pedido", true, 9, 5, 4}}) {
        SCOPED_TRACE(c.nome);
        SetUp();
        ExecutaSQL(QStringLiteral("update conf set conftravaprodutosemestoque = :0"),
                   QString::fromLatin1(c.trava ? "S" : "N"));
        ExecutaSQL(QStringLiteral("update est set estqtde = :0 where estprocod = 101"), c.estoque);
        if (c.outros > 0)
            Pedido(QStringLiteral("AA"), QStringLiteral("APROVADO"), {{101, 1011, c.outros, 8}},
                   OutroCliente);
        const int pvcod =
            Pedido(QStringLiteral("AA"), QStringLiteral("DIGITANDO"), {{101, 1011, 10, 8}});
        const TResultadoGravacaoPV r = Grava(Entrada(pvcod));
        EXPECT_EQ(Atendido(pvcod), c.esperado);
        EXPECT_EQ(r.ValorTotalAtendido, c.esperado * 8);
        EXPECT_EQ(Numero(QStringLiteral("select pvvltotalate from pv where pvcod = :0"), pvcod),
                  c.esperado * 8);
        EXPECT_EQ(Numero(QStringLiteral("select estqtderes from est where estprocod = 101")),
                  c.esperado + c.outros);
    }

    // An approved order altered without changing its status: 10 attended raised to 15 with 3
    // free saves 13; two lines of one product share the free stock.
    SetUp();
    ExecutaSQL(QStringLiteral("update conf set conftravaprodutosemestoque = 'S'"));
    ExecutaSQL(QStringLiteral("update est set estqtde = 13 where estprocod = 101"));
    int pvcod = Pedido(QStringLiteral("AA"), QStringLiteral("APROVADO"), {{101, 1011, 10, 8}});
    TPedidoGravacaoPV e = Entrada(pvcod, false);
    ExecutaSQL(QStringLiteral("update pvi set pviqtde = 15, pviqtdeate = 15 where pvipvcod = :0"),
               pvcod);
    // The line written as the screen writes it: the kept reservation follows.
    Recontagem();
    e.Itens[0].Quantidade = 15;
    e.ValorTotal = e.ValorTotalAtendido = e.Subtotal = e.TotalExibido = 120;
    Grava(e);
    EXPECT_EQ(Atendido(pvcod), 13);
    ExecutaSQL(QStringLiteral("update est set estqtde = 30 where estprocod = 100"));
    pvcod = Pedido(QStringLiteral("AA"), QStringLiteral("DIGITANDO"),
                   {{100, 1002, 3, 50}, {100, 1001, 20, 10}});
    Grava(Entrada(pvcod));
    EXPECT_EQ(Atendido(pvcod, 1), 3);
    EXPECT_EQ(Atendido(pvcod, 2), 12);
    EXPECT_EQ(Numero(QStringLiteral("select estqtderes from est where estprocod = 100")), 30);

    // An operation "C" serves from the accounting stock, whatever the reservation.
    SetUp();
    ExecutaSQL(QStringLiteral("update conf set conftravaprodutosemestoquecont = 'S'"));
    ExecutaSQL(QStringLiteral("update est set estqtde = 0, estqtdecont = 6 where estprocod = "
                              "101"));
    pvcod = Pedido(QStringLiteral("AA"), QStringLiteral("DIGITANDO"), {{101, 1011, 10, 8}});
    e = Entrada(pvcod);
    e.Operacao = OperacaoContabil;
    ExecutaSQL(QStringLiteral("update pv set pvopnfcod = 2 where pvcod = :0"), pvcod);
    Grava(e);
    EXPECT_EQ(Atendido(pvcod), 6);

    // A restriction of 20 in 30 days: the client ordered 15 five days ago; 10 more are cut by 5.
    SetUp();
    ExecutaSQL(QStringLiteral("insert into restrvenda (restrvendaempparcod, restrvendaprocod, "
                              "restrvendauvecod, restrvendaqtde, restrvendadias) values (1, 100, "
                              "1001, 20, 30)"));
    Pedido(QStringLiteral("AA"), QStringLiteral("APROVADO"), {{100, 1001, 15, 10}}, Cliente,
           QStringLiteral("now() - interval '5 days'"));
    Pedido(QStringLiteral("AA"), QStringLiteral("APROVADO"), {{100, 1001, 40, 10}}, Cliente,
           QStringLiteral("now() - interval '40 days'"));
    pvcod = Pedido(QStringLiteral("AA"), QStringLiteral("DIGITANDO"),
                   {{100, 1001, 10, 10}, {102, 1021, 2, 5}});
    const TResultadoGravacaoPV r = Grava(Entrada(pvcod));
    EXPECT_EQ(Atendido(pvcod, 1), 5);
    EXPECT_EQ(Atendido(pvcod, 2), 2);
    EXPECT_TRUE(r.Itens[0].CortadoRestricao);
    EXPECT_FALSE(r.Itens[1].CortadoRestricao);
    EXPECT_EQ(r.AvisoRestricao, TServicoGravacaoPV::AvisoRestricaoVenda());
}

// The lines the screen still holds unwritten (a line deleted, another raised during an
// alteration) are written by the save after its locks: what the deleted line held is free again
// for the raised one, and the kept reservation ends as the recount of the orders. A pending
// write refused (the line changed elsewhere) rolls the whole save back.
TEST_F(GravacaoPVTest, EscritasPendentesDentroDaGravacao)
{
    ExecutaSQL(QStringLiteral("update conf set conftravaprodutosemestoque = 'S'"));
    ExecutaSQL(QStringLiteral("update est set estqtde = 20 where estprocod = 101"));
    const int pvcod = Pedido(QStringLiteral("AA"), QStringLiteral("APROVADO"),
                             {{101, 1011, 10, 8}, {101, 1011, 5, 8}});
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1)"));
    TPedidoGravacaoPV e = Entrada(pvcod, false);
    e.Itens.pop_back();
    e.Itens[0].Quantidade = 18;
    e.ValorTotal = e.ValorTotalAtendido = e.Subtotal = e.TotalExibido = 144;
    auto grava = [&](const QString &condicao) {
        TServicoGravacaoPV servico(e);
        servico.SetEscritasPendentes([&](TCommandBatch &lote) {
            lote.Add(QStringLiteral("delete from pvi where pvipvcod = :0 and pviseq = 2 and ") +
                         condicao,
                     pvcod, TUpdateSQL::RecordChangedMessage());
            lote.Add(QStringLiteral("update pvi set pviqtde = 18 where pvipvcod = :0 and pviseq "
                                    "= 1"),
                     pvcod);
        });
        servico.Verificar();
        servico.Gravar({});
    };
    EXPECT_THROW(grava(QStringLiteral("pviqtde = 4")), Exception);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(concat_ws(' ', pviseq, pviqtde, "
                                   "pviqtdeate), ',' order by pviseq) || ' ' || (select "
                                   "estqtderes from est where estprocod = 101) from pvi where "
                                   "pvipvcod = :0"),
                    pvcod),
              QStringLiteral("1 10 10,2 5 5 15"));
    grava(QStringLiteral("pviqtde = 5"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(concat_ws(' ', pviseq, pviqtde, "
                                   "pviqtdeate), ',' order by pviseq) || ' ' || (select "
                                   "estqtderes from est where estprocod = 101) from pvi where "
                                   "pvipvcod = :0"),
                    pvcod),
              QStringLiteral("1 18 18 18"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select f_tratar_reserva(1)")).AsInteger(), 0);
}

// A failure before the commit undoes every write of the save (the cut included); the retry
// writes the order once.
TEST_F(GravacaoPVTest, FalhaAntesDoCommitDesfazTudo)
{
    ExecutaSQL(QStringLiteral("update conf set conftravaprodutosemestoque = 'S'"));
    ExecutaSQL(QStringLiteral("update est set estqtde = 4 where estprocod = 101"));
    ExecutaSQL(QStringLiteral("create table if not exists falha_gravacao (x integer)"));
    ExecutaSQL(QStringLiteral(
        "create or replace function f_falha_gravacao() returns trigger language plpgsql as $$ "
        "begin if exists (select 1 from falha_gravacao) then raise exception 'falha forçada'; "
        "end if; return new; end $$"));
    ExecutaSQL(QStringLiteral("create trigger falha_gravacao before insert on pvplpg for each "
                              "row execute function f_falha_gravacao()"));
    ExecutaSQL(QStringLiteral("insert into falha_gravacao values (1)"));
    const int pvcod = Pedido(QStringLiteral("AA"), QStringLiteral("DIGITANDO"),
                             {{101, 1011, 10, 8}, {102, 1021, 5, 4}});
    TPedidoGravacaoPV e = Entrada(pvcod);
    Parcelas(e, {{1, 1, QDate::currentDate().addDays(30), 100}});
    const QString antes = Estado(pvcod);
    EXPECT_THROW(Grava(e), EDatabaseError);
    EXPECT_EQ(Estado(pvcod), antes);
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);

    ExecutaSQL(QStringLiteral("delete from falha_gravacao"));
    Grava(e);
    EXPECT_EQ(Estado(pvcod), QStringLiteral("AA APROVADO N 100.00 52.00 0 | 1 10 4 4,2 5 5 5 | "
                                            "1 100.00 | 101:4,102:5 | S"));
    ExecutaSQL(QStringLiteral("drop trigger falha_gravacao on pvplpg"));
}

// The commit itself refused (a deferred check of the instalments fails there): the server's
// error reaches the caller, nothing of the save stands and no transaction stays open.
TEST_F(GravacaoPVTest, CommitRecusadoNaoGravaNada)
{
    ExecutaSQL(QStringLiteral(
        "create or replace function f_falha_commit() returns trigger language plpgsql as $$ "
        "begin raise exception 'falha no commit'; end $$"));
    ExecutaSQL(QStringLiteral("create constraint trigger falha_commit after insert on pvplpg "
                              "deferrable initially deferred for each row execute function "
                              "f_falha_commit()"));
    const int pvcod = Pedido(QStringLiteral("AA"), QStringLiteral("DIGITANDO"),
                             {{101, 1011, 10, 8}, {102, 1021, 5, 4}});
    TPedidoGravacaoPV e = Entrada(pvcod);
    Parcelas(e, {{1, 1, QDate::currentDate().addDays(30), 100}});
    const QString antes = Estado(pvcod);
    try {
        Grava(e);
        ADD_FAILURE() << "gravou";
    } catch (const EDatabaseError &x) {
        EXPECT_TRUE(x.Message().contains(QStringLiteral("falha no commit")))
            << x.Message().toStdString();
    }
    ExecutaSQL(QStringLiteral("drop trigger falha_commit on pvplpg"));
    EXPECT_EQ(Estado(pvcod), antes);
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
}

// Two workstations: two orders for the last 5 units are served one after the other (the second
// waits for the first's locks), nothing oversold; two orders of one client within the limit
// alone but not together: the second is refused; an order billed, or a line of it removed,
// between the checks and the transaction is refused; orders with no product in common never
// wait on each other.
TEST_F(GravacaoPVTest, DuasEstacoes)
{
    TDatabase &outra = TestDatabase::OutraEstacao();
    // Runs `acao` on the other workstation while this one holds the save's transaction open,
    // and tells whether the other finished before this one committed.
    auto concorrente = [&](const std::function<void()> &aqui, const std::function<void()> &la,
                           int esperaMs) {
        std::atomic<bool> terminou{false};
        TEscopoTransacao transacao;
        aqui();
        std::thread segunda([&] {
            la();
            terminou = true;
        });
        for (int i = 0; i < esperaMs / 10 && !terminou; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const bool antes = terminou.load();
        transacao.Confirmar();
        segunda.join();
        return antes;
    };

    // The last 5 units.
    ExecutaSQL(QStringLiteral("update conf set conftravaprodutosemestoque = 'S'"));
    ExecutaSQL(QStringLiteral("update est set estqtde = 5 where estprocod = 101"));
    const int p1 = Pedido(QStringLiteral("AA"), QStringLiteral("DIGITANDO"), {{101, 1011, 5, 8}});
    const int p2 = Pedido(QStringLiteral("AA"), QStringLiteral("DIGITANDO"), {{101, 1011, 5, 8}},
                          OutroCliente);
    TServicoGravacaoPV s1(Entrada(p1));
    TServicoGravacaoPV s2(Entrada(p2), &outra);
    s1.Verificar();
    s2.Verificar();
    QString erro;
    const bool esperou = !concorrente([&] { s1.Gravar({}); },
                                      [&] {
                                          try {
                                              s2.Gravar({});
                                          } catch (const std::exception &x) {
                                              erro = QString::fromUtf8(x.what());
                                          }
                                      },
                                      300);
    EXPECT_TRUE(esperou);
    EXPECT_EQ(erro, QString());
    EXPECT_EQ(Atendido(p1) + Atendido(p2), 5);
    EXPECT_EQ(Atendido(p1) * Atendido(p2), 0);
    EXPECT_EQ(Numero(QStringLiteral("select estqtderes from est where estprocod = 101")), 5);
    // The second save cut first on the stock as committed (the 5 units still free) and wrote its
    // order from it, then cut again under the stock row's lock: its line and its attended totals
    // are the second cut's, not the first's.
    for (const int p : {p1, p2}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(Numero(QStringLiteral("select count(*) from pv join pvi on pvipvempparcod = "
                                        "pvempparcod and pvipvcod = pvcod where pvcod = :0 and "
                                        "pvivltotal = pviqtdeate * pvivlven and pvvltotalate = "
                                        "pvivltotal + coalesce(pvvlfrete, 0) and pvvltotalatecar = "
                                        "pvvltotalate + coalesce(pvvlseguro, 0)"),
                         p),
                  1);
    }

    // Credit: 600 and 500 against a limit of 1.000, two quotations approved at once.
    SetUp();
    ExecutaSQL(QStringLiteral("update cli set clilim = 1000 where cliparcod = 20"));
    const int c1 = Pedido(QStringLiteral("AP"), QStringLiteral("DIGITANDO"), {{100, 1001, 60, 10}});
    const int c2 = Pedido(QStringLiteral("AP"), QStringLiteral("DIGITANDO"), {{100, 1001, 50, 10}});
    ExecutaSQL(QStringLiteral("update pv set pvplpgcod = 2"));
    auto aprovado = [](int pvcod) {
        TPedidoGravacaoPV e = Entrada(pvcod);
        e.Plano = TFixtureVendas::PlanoColuna3;
        e.StatusEscolhido = QStringLiteral("AA");
        return e;
    };
    TServicoGravacaoPV sc1(aprovado(c1));
    TServicoGravacaoPV sc2(aprovado(c2), &outra);
    sc1.Verificar();
    sc2.Verificar();
    erro.clear();
    EXPECT_FALSE(concorrente([&] { sc1.Gravar({}); },
                             [&] {
                                 try {
                                     sc2.Gravar({});
                                 } catch (const TRecusaGravacaoPV &x) {
                                     erro = x.Message();
                                 }
                             },
                             300));
    EXPECT_EQ(erro, QStringLiteral("Valor ultrapassa o limite de crédito disponível do cliente ou "
                                   "o cliente não possui nenhum limite disponível.\r\nValor:  "
                                   "500,00\r\nLimite: 400,00\r\n"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pvsta || pvsit, ',' order by pvcod) from "
                                   "pv")),
              QStringLiteral("AAAPROVADO,APDIGITANDO"));

    // Changed on the other workstation after the checks (billed; a line removed): refused,
    // nothing written, no transaction left open.
    const struct
    {
        const char *mudanca;
        QString mensagem;
    } mudancas[] = {
        {"update pv set pvsta = 'FT' where pvcod = :0",
         QStringLiteral("Este pedido não está mais disponível para alteração.")},
        {"delete from pvi where pvipvcod = :0 and pviseq = 2", TUpdateSQL::RecordChangedMessage()},
    };
    for (const auto &m : mudancas) {
        SCOPED_TRACE(m.mudanca);
        SetUp();
        const int f = Pedido(QStringLiteral("AA"), QStringLiteral("DIGITANDO"),
                             {{100, 1001, 5, 10}, {102, 1021, 5, 10}});
        TServicoGravacaoPV sf(Entrada(f));
        sf.Verificar();
        outra.Execute(QString::fromLatin1(m.mudanca), f);
        const QString antes = Estado(f);
        try {
            sf.Gravar({});
            ADD_FAILURE() << "gravou";
        } catch (const TRecusaGravacaoPV &x) {
            EXPECT_EQ(x.Message(), m.mensagem);
        }
        EXPECT_EQ(Estado(f), antes);
        EXPECT_FALSE(dbvux().InTransaction());
    }

    // No product in common (and one client, whose automatic block is armed as every save
    // leaves it): neither waits.
    SetUp();
    ExecutaSQL(QStringLiteral("update cli set clibloqauto = 'S'"));
    const int d1 = Pedido(QStringLiteral("AA"), QStringLiteral("DIGITANDO"), {{100, 1001, 5, 10}});
    const int d2 = Pedido(QStringLiteral("AA"), QStringLiteral("DIGITANDO"), {{102, 1021, 5, 10}});
    TServicoGravacaoPV sd1(Entrada(d1));
    TServicoGravacaoPV sd2(Entrada(d2), &outra);
    sd1.Verificar();
    sd2.Verificar();
    erro.clear();
    EXPECT_TRUE(concorrente([&] { sd1.Gravar({}); },
                            [&] {
                                try {
                                    sd2.Gravar({});
                                } catch (const std::exception &x) {
                                    erro = QString::fromUtf8(x.what());
                                }
                            },
                            3000));
    EXPECT_EQ(erro, QString());
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pvsit, ',') from pv")),
              QStringLiteral("APROVADO,APROVADO"));
}

// The seller's flexible balance is checked again under the seller's lock: spent elsewhere
// between the checks and the save, it refuses there with the checks' message and field, and
// nothing is written.
TEST_F(GravacaoPVTest, SaldoFlexivelConferidoSobTrava)
{
    ExecutaSQL(QStringLiteral("update cli set clilim = 1000, clicalcdebcred = 'S'"));
    ExecutaSQL(QStringLiteral("update rca set rcausadebcred = 'S', rcadclimite = 100, "
                              "rca_d_debcred = current_date - 30"));
    ExecutaSQL(QStringLiteral("update est set estcalcdebcred = 'S' where estprocod = 100"));
    const int pvcod =
        Pedido(QStringLiteral("AA"), QStringLiteral("DIGITANDO"), {{100, 1001, 10, 10}});
    TPedidoGravacaoPV e = Entrada(pvcod, false);
    e.Plano = TFixtureVendas::PlanoColuna3;
    e.ValorDesconto = 5;
    TServicoGravacaoPV servico(e);
    servico.Verificar();
    TestDatabase::OutraEstacao().Execute(QStringLiteral("update rca set rcadclimite = 0"));
    const QString antes = Estado(pvcod);
    try {
        servico.Gravar({});
        ADD_FAILURE() << "gravou";
    } catch (const TRecusaGravacaoPV &r) {
        EXPECT_EQ(r.Message(), QStringLiteral("Saldo flexível RCA insuficiente!"));
        EXPECT_EQ(r.Alvo(), TRecusaGravacaoPV::alCampo);
        EXPECT_EQ(r.Campo(), QStringLiteral("pvvldesc"));
    }
    EXPECT_EQ(Estado(pvcod), antes);
    EXPECT_FALSE(dbvux().InTransaction());
}

// An order of 50 lines in two round trips, as many as for one line: the checks in one, the save
// in one (the begin, the locks, the checks under them, the stock cut, the writes, the commit).
TEST_F(GravacaoPVTest, CinquentaLinhasEmDuasViagens)
{
    TFixtureVendas fixture(dbvux());
    std::vector<Linha> linhas;
    for (int k = 0; k < 50; ++k) {
        TProdutoFixture p;
        p.Codigo = 5000 + k;
        p.Descricao = QStringLiteral("PRODUTO %1").arg(k);
        p.Preco = 10;
        p.Estoque = 100;
        p.Embalagens = {{5000 + k, QStringLiteral("UN"), 1, 0, QString(), true}};
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from pro where procod = :0"), p.Codigo))
            fixture.Produto(p);
        linhas.push_back({p.Codigo, p.Codigo, 3, 10});
    }
    for (const size_t n : {size_t(1), size_t(50)}) {
        SCOPED_TRACE(n);
        const int pvcod =
            Pedido(QStringLiteral("AA"), QStringLiteral("DIGITANDO"),
                   std::vector<Linha>(linhas.begin(), linhas.begin() + std::ptrdiff_t(n)));
        TPedidoGravacaoPV e = Entrada(pvcod);
        Parcelas(e, {{1, 1, QDate::currentDate().addDays(30), 30.0 * double(n)}});
        TServicoGravacaoPV servico(e);
        servico.Verificar();
        servico.Gravar({});
        EXPECT_EQ(servico.ViagensVerificacao(), 1u);
        EXPECT_EQ(servico.ViagensGravacao(), 1u);
        EXPECT_FALSE(dbvux().InTransaction());
        EXPECT_EQ(
            Numero(QStringLiteral("select sum(pviqtdeate) from pvi where pvipvcod = :0"), pvcod),
            3.0 * double(n));
    }
}

// The counter loading of a counter order saved approved: a loading "MT" of the company and the
// order's pvcarcod, in one transaction; a failure says so and writes nothing.
TEST_F(GravacaoPVTest, CarregamentoBalcao)
{
    const int pvcod =
        Pedido(QStringLiteral("AA"), QStringLiteral("APROVADO"), {{100, 1001, 1, 10}});
    const int car = TServicoGravacaoPV::CriaCarregamentoBalcao(pvcod, Empresa);
    EXPECT_GT(car, 0);
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(' ', carempparcod, carsta, cartf, "
                                   "car_conf_cega_liberado, carobs, pvcarcod = carcod) from car "
                                   "join pv on pvcod = :0 where carcod = :1"),
                    VarArrayOf({pvcod, car})),
              QStringLiteral("1 MT F N Carregamento Balcão t"));
    try {
        TServicoGravacaoPV::CriaCarregamentoBalcao(pvcod, 999);
        ADD_FAILURE() << "criou";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Erro ao recuperar recuperar carregamento do pedido.\r\n")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from car")).AsInteger(), 1);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select pvcarcod from pv where pvcod = :0"), pvcod)
                  .AsInteger(),
              car);
}

namespace {

// A workstation of its own: a connection to this process's database with the session's company.
std::unique_ptr<TDatabase> Estacao()
{
    auto banco = std::make_unique<TDatabase>();
    banco->SetConnectionString(TestDatabase::ConnectionString());
    banco->Open();
    AplicaEmpresaSessao(*banco);
    return banco;
}

// The header as a workstation holds it after loading the order.
void CarregaCabecalho(TPedidoGravacaoPV &e)
{
    for (const QString &coluna : TServicoGravacaoPV::ColunasConferidas()) {
        auto q = AbreConsultaSQL(QStringLiteral("select ") + coluna +
                                     QStringLiteral(" from pv where pvcod = :0"),
                                 e.Pedido);
        e.CabecalhoCarregado[coluna] = q->Fields(0).Value();
    }
}

// How many operations a workstation makes in the test of several at once (more with
// ORVALEK_RODADAS_ESTACOES, as a load probe).
int RodadasEstacoes(int padrao)
{
    const int n = qEnvironmentVariableIntValue("ORVALEK_RODADAS_ESTACOES");
    return n > 0 ? n : padrao;
}

} // namespace

// Four workstations save orders of one client while four delete other orders of that client,
// all on the same products, with the credit check locking the client: the locks come in one
// order (order, lines, client, stock rows), so no operation fails, no deadlock text reaches
// anybody, and the reservation equals the recount of the orders.
TEST_F(GravacaoPVTest, EstacoesGravandoEExcluindoSemImpasse)
{
    const int rodadas = RodadasEstacoes(5);
    ExecutaSQL(QStringLiteral("update cli set clilim = 100000000"));
    ExecutaSQL(QStringLiteral("insert into tme (tmecod, tmedes, tmettme) values (901, "
                              "'DESISTENCIA', 'P') on conflict do nothing"));
    const std::vector<Linha> linhas = {{100, 1001, 2, 10}, {101, 1011, 2, 8}, {102, 1021, 2, 5}};
    std::vector<std::vector<TPedidoGravacaoPV>> gravacoes(4);
    std::vector<std::vector<int>> exclusoes(4);
    for (int estacao = 0; estacao < 4; ++estacao)
        for (int r = 0; r < rodadas; ++r) {
            // Each order lists the products in another order, as clerks type them.
            std::vector<Linha> minhas = linhas;
            std::rotate(minhas.begin(), minhas.begin() + (estacao + r) % 3, minhas.end());
            const int novo = Pedido(QStringLiteral("AA"), QStringLiteral("DIGITANDO"), minhas);
            const int salvo = Pedido(QStringLiteral("AA"), QStringLiteral("APROVADO"), minhas);
            ExecutaSQL(QStringLiteral("update pv set pvplpgcod = :0 where pvcod in (:1, :2)"),
                       VarArrayOf({TFixtureVendas::PlanoColuna3, novo, salvo}));
            TPedidoGravacaoPV e = Entrada(novo);
            e.Plano = TFixtureVendas::PlanoColuna3;
            gravacoes[size_t(estacao)].push_back(e);
            exclusoes[size_t(estacao)].push_back(salvo);
        }
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1)"));

    std::vector<std::unique_ptr<TDatabase>> estacoes;
    for (int k = 0; k < 8; ++k)
        estacoes.push_back(Estacao());
    std::mutex guarda;
    QStringList erros;
    std::atomic<bool> largada{false};
    std::vector<std::thread> threads;
    for (int k = 0; k < 8; ++k)
        threads.emplace_back([&, k] {
            while (!largada)
                std::this_thread::yield();
            TDatabase &banco = *estacoes[size_t(k)];
            for (int r = 0; r < rodadas; ++r) {
                try {
                    if (k < 4) {
                        TServicoGravacaoPV servico(gravacoes[size_t(k)][size_t(r)], &banco);
                        servico.Verificar();
                        servico.Gravar({});
                    } else {
                        TServicoExclusaoPV::Excluir(exclusoes[size_t(k - 4)][size_t(r)], Empresa,
                                                    901, QStringLiteral("TESTE"), &banco);
                    }
                } catch (const Exception &e) {
                    std::lock_guard<std::mutex> trava(guarda);
                    erros << TextoExcecao(e);
                }
            }
        });
    largada = true;
    for (std::thread &t : threads)
        t.join();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pv where pvsit = 'APROVADO' "
                                             "and pvsta = 'AA'"))
                  .AsInteger(),
              4 * rodadas);
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select count(*) from pv where pvsta = 'EX'")).AsInteger(),
        4 * rodadas);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select f_tratar_reserva(1)")).AsInteger(), 0);
    EXPECT_EQ(Numero(QStringLiteral("select estqtderes from est where estprocod = 100")),
              8.0 * rodadas);
}

// Orders being typed hold no stock: eight typed orders of 5 units with 20 free reserve nothing,
// and saved one after the other the first four get 5 each and the others nothing; saved at once
// on eight workstations, four get 5 and four nothing, and the reservation never passes the free
// stock meanwhile.
TEST_F(GravacaoPVTest, PedidosDigitadosNaoReservam)
{
    ExecutaSQL(QStringLiteral("update conf set conftravaprodutosemestoque = 'S'"));
    for (const bool juntos : {false, true}) {
        SCOPED_TRACE(juntos ? "juntos" : "em sequência");
        SetUp();
        ExecutaSQL(QStringLiteral("update conf set conftravaprodutosemestoque = 'S'"));
        ExecutaSQL(QStringLiteral("update est set estqtde = 20 where estprocod = 101"));
        std::vector<TPedidoGravacaoPV> pedidos;
        for (int k = 0; k < 8; ++k)
            pedidos.push_back(Entrada(
                Pedido(QStringLiteral("AA"), QStringLiteral("DIGITANDO"), {{101, 1011, 5, 8}})));
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(1)"));
        EXPECT_EQ(Numero(QStringLiteral("select estqtderes from est where estprocod = 101")), 0);

        std::vector<double> atendidos;
        if (!juntos) {
            for (const TPedidoGravacaoPV &e : pedidos) {
                Grava(e);
                atendidos.push_back(Atendido(e.Pedido));
            }
            EXPECT_EQ(atendidos, (std::vector<double>{5, 5, 5, 5, 0, 0, 0, 0}));
        } else {
            std::vector<std::unique_ptr<TDatabase>> estacoes;
            for (int k = 0; k < 8; ++k)
                estacoes.push_back(Estacao());
            auto vigia = Estacao();
            std::atomic<bool> largada{false};
            std::atomic<int> prontos{0};
            std::atomic<double> maior{0};
            std::mutex guarda;
            QStringList erros;
            std::thread observa([&] {
                while (prontos < 8) {
                    TQuery q(vigia.get());
                    q.SQL().SetText(QStringLiteral("select estqtderes from est where estprocod = "
                                                   "101 and estempparcod = 1"));
                    q.Open();
                    maior = std::max(maior.load(), q.Fields(0).AsFloat());
                }
            });
            std::vector<std::thread> threads;
            for (int k = 0; k < 8; ++k)
                threads.emplace_back([&, k] {
                    while (!largada)
                        std::this_thread::yield();
                    try {
                        TServicoGravacaoPV servico(pedidos[size_t(k)], estacoes[size_t(k)].get());
                        servico.Verificar();
                        servico.Gravar({});
                    } catch (const Exception &e) {
                        std::lock_guard<std::mutex> trava(guarda);
                        erros << TextoExcecao(e);
                    }
                    ++prontos;
                });
            largada = true;
            for (std::thread &t : threads)
                t.join();
            observa.join();
            EXPECT_TRUE(erros.isEmpty()) << erros.join(QStringLiteral(" / ")).toStdString();
            EXPECT_LE(maior.load(), 20);
            for (const TPedidoGravacaoPV &e : pedidos)
                atendidos.push_back(Atendido(e.Pedido));
            std::sort(atendidos.begin(), atendidos.end());
            EXPECT_EQ(atendidos, (std::vector<double>{0, 0, 0, 0, 5, 5, 5, 5}));
        }
        EXPECT_EQ(Numero(QStringLiteral("select estqtderes from est where estprocod = 101")), 20);
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select f_tratar_reserva(1)")).AsInteger(), 0);
    }
}

// A saved order put into alteration holds what it held while it is typed: a raised quantity or a
// new line takes nothing more until the save; giving the alteration up brings the lines back to
// what they held, and the reservation with them.
TEST_F(GravacaoPVTest, AlteracaoDigitadaSeguraOQueTinha)
{
    const int pvcod =
        Pedido(QStringLiteral("AA"), QStringLiteral("APROVADO"), {{101, 1011, 10, 8}});
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1)"));
    {
        TEscopoTransacao transacao;
        ExecutaSQL(QStringLiteral("update pv set pvsit = 'DIGITANDO' where pvcod = :0"), pvcod);
        IniciaDigitacaoPedido(pvcod, Empresa);
        transacao.Confirmar();
    }
    // What the screen writes while the clerk types.
    ExecutaSQL(QStringLiteral("update pvi set pviqtde = 15, pviqtdeate = 15, pviqtdeatecar = 15 "
                              "where pvipvcod = :0"),
               pvcod);
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, "
                              "pvivltab, pvivlven, pvivltotal) values (1, :0, 2, 100, 1001, 1, 4, "
                              "4, 4, 10, 10, 40)"),
               pvcod);
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1)"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(estprocod || ':' || estqtderes, ',' order "
                                   "by estprocod) from est where estprocod in (100, 101)")),
              QStringLiteral("100:0,101:10"));
    DesisteAlteracaoPedido(pvcod, Empresa);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(concat_ws(' ', pviseq, pviqtde, pviqtdeate, "
                                   "pviqtdeatecar), ',' order by pviseq) || ' ' || (select pvsit "
                                   "|| ' ' || pvvltotalate from pv where pvcod = :0) from pvi "
                                   "where pvipvcod = :0"),
                    pvcod),
              QStringLiteral("1 15 10 10,2 4 0 0 APROVADO 80.00"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(estprocod || ':' || estqtderes, ',' order "
                                   "by estprocod) from est where estprocod in (100, 101)")),
              QStringLiteral("100:0,101:10"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select f_tratar_reserva(1)")).AsInteger(), 0);
}

// A second workstation, the same user's or another's, never overwrites an order the first saved
// since it loaded it: a line changed, a line added or the freight changed there refuse the save
// here with "Registro alterado por outro usuário…", and nothing of it is written.
TEST_F(GravacaoPVTest, SegundaEstacaoNaoSobrescrevePedido)
{
    TDatabase &outra = TestDatabase::OutraEstacao();
    const struct
    {
        const char *nome;
        const char *mudanca; // what the first workstation wrote and saved
    } casos[] = {
        {"linha 1 alterada", "update pvi set pviqtde = 7, pviqtdeate = 7 where pvipvcod = :0 and "
                             "pviseq = 1"},
        {"linha acrescentada",
         "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvemult, "
         "pviqtde, pviqtdeate, pviqtdeatecar, pvivltab, pvivlven, pvivltotal) values (1, :0, 3, "
         "101, 1011, 1, 7, 7, 7, 8, 8, 56)"},
        {"frete alterado", "update pv set pvvlfrete = 12 where pvcod = :0"},
    };
    for (const auto &c : casos) {
        for (const int usuarioB : {UsuarioGravacao, 31}) {
            SCOPED_TRACE(std::string(c.nome) +
                         (usuarioB == UsuarioGravacao ? ", mesmo usuário" : ""));
            SetUp();
            const int pvcod = Pedido(QStringLiteral("AA"), QStringLiteral("APROVADO"),
                                     {{100, 1001, 5, 10}, {102, 1021, 5, 10}});
            // The second workstation loads the order first.
            TPedidoGravacaoPV b = Entrada(pvcod, false);
            CarregaCabecalho(b);
            b.Usuario = usuarioB;
            // The first changes it and saves.
            ExecutaSQL(QString::fromLatin1(c.mudanca), pvcod);
            TPedidoGravacaoPV a = Entrada(pvcod, false);
            CarregaCabecalho(a);
            a.ValorFrete =
                Numero(QStringLiteral("select pvvlfrete from pv where pvcod = :0"), pvcod);
            Grava(a);
            const QString salvo = Estado(pvcod);
            // The second changes line 2 (its own line write) and saves.
            outra.Execute(QStringLiteral("update pvi set pviqtde = 9, pviqtdeate = 9 where "
                                         "pvipvcod = :0 and pviseq = 2"),
                          pvcod);
            b.Itens[1].Quantidade = 9;
            TServicoGravacaoPV servico(b, &outra);
            try {
                servico.Verificar();
                servico.Gravar({});
                ADD_FAILURE() << "gravou";
            } catch (const TRecusaGravacaoPV &x) {
                EXPECT_EQ(x.Message(), TUpdateSQL::RecordChangedMessage());
            }
            EXPECT_FALSE(outra.InTransaction());
            outra.Execute(QStringLiteral("update pvi set pviqtde = 5, pviqtdeate = 5 where "
                                         "pvipvcod = :0 and pviseq = 2"),
                          pvcod);
            EXPECT_EQ(Estado(pvcod), salvo);
        }
    }

    // Loaded, written and saved by one workstation alone: saved.
    SetUp();
    const int pvcod = Pedido(QStringLiteral("AA"), QStringLiteral("APROVADO"),
                             {{100, 1001, 5, 10}, {102, 1021, 5, 10}});
    TPedidoGravacaoPV e = Entrada(pvcod, false);
    CarregaCabecalho(e);
    EXPECT_NO_THROW(Grava(e));
}

// One user on two workstations is two holders of an order's in-use mark: while the workstation
// that took it is connected, the other sees it held; once that one lets it go (or its connection
// ends) a mark left behind lets the user in again.
TEST_F(GravacaoPVTest, MarcaDeEdicaoPorEstacao)
{
    TDatabase &outra = TestDatabase::OutraEstacao();
    const int pvcod =
        Pedido(QStringLiteral("AA"), QStringLiteral("APROVADO"), {{100, 1001, 5, 10}});
    ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando = 0 where pvcod = :0"), pvcod);
    const QString emOutra = QStringLiteral(
        "select count(*) from pg_locks where locktype = 'advisory' and classid = 5005 and objid = "
        "cast(:0 as integer) and pid <> pg_backend_pid() and database = (select oid from "
        "pg_database where datname = current_database())");
    auto estacoesComAMarca = [&](TDatabase &banco) {
        TQuery q(&banco);
        q.SQL().SetText(emOutra);
        q.Params()[0].SetAsInteger(pvcod);
        q.Open();
        return q.Fields(0).AsInteger();
    };
    // This workstation takes the mark: held here, seen from the other.
    ASSERT_TRUE(MarcaRegistroEmEdicao(true, QStringLiteral("pedido"), pvcod, UsuarioGravacao));
    EXPECT_FALSE(PedidoEmEdicaoEmOutraEstacao(pvcod));
    EXPECT_EQ(estacoesComAMarca(outra), 1);
    // Taking it again holds it once.
    ASSERT_TRUE(MarcaRegistroEmEdicao(true, QStringLiteral("pedido"), pvcod, UsuarioGravacao));
    // Let go: nobody holds it.
    EXPECT_TRUE(MarcaRegistroEmEdicao(false, QStringLiteral("pedido"), pvcod, UsuarioGravacao));
    EXPECT_EQ(estacoesComAMarca(outra), 0);

    // The same user's other workstation holds it: this one sees it held by another.
    outra.Execute(QStringLiteral("update pv set pvusuparcodalterando = 30 where pvcod = :0"),
                  pvcod);
    outra.Execute(QStringLiteral("select pg_advisory_lock(5005, cast(:0 as integer))"), pvcod);
    EXPECT_TRUE(PedidoEmEdicaoEmOutraEstacao(pvcod));
    // Its connection ends (here: it lets go): the mark left behind does not lock the user out.
    outra.Execute(QStringLiteral("select pg_advisory_unlock(5005, cast(:0 as integer))"), pvcod);
    EXPECT_FALSE(PedidoEmEdicaoEmOutraEstacao(pvcod));
    EXPECT_TRUE(MarcaRegistroEmEdicao(true, QStringLiteral("pedido"), pvcod, UsuarioGravacao));
    // The save clears the mark and lets go of it.
    TPedidoGravacaoPV e = Entrada(pvcod, false);
    Grava(e);
    EXPECT_EQ(estacoesComAMarca(outra), 0);
    EXPECT_EQ(UsuarioEditandoRegistro(QStringLiteral("pedido"), pvcod), 0);
}

// Every line keeps a copy of the commissions in force when the order is saved (the seller's by
// the product's commission category, by the collection type; none found reads 0); a quotation
// ("AP") writes none.
TEST_F(GravacaoPVTest, CopiaDasComissoesNasLinhas)
{
    ConfereCopiaComissoesGravacaoPV([](const QString &status) {
        const int pvcod =
            Pedido(status, QStringLiteral("DIGITANDO"), {{100, 1001, 2, 20}, {102, 1021, 1, 8}});
        Grava(Entrada(pvcod));
        return pvcod;
    });
}

// The first check of a connection's server session rehearses the save on keys no row holds:
// another workstation holding the order, its lines, the client, the seller and the products'
// stock rows locked does not hold the rehearsal up (it would time out on a lock), the rehearsal
// is given no transaction id (it raises when it is) and nothing stored changes; the save that
// follows on that connection writes what it always writes.
TEST_F(GravacaoPVTest, EnsaioNaoTravaNemEscreve)
{
    ExecutaSQL(QStringLiteral("update cli set clilim = 1000, clicalcdebcred = 'S'"));
    ExecutaSQL(QStringLiteral("update rca set rcausadebcred = 'S', rcadclimite = 100, "
                              "rca_d_debcred = current_date - 30"));
    ExecutaSQL(QStringLiteral("update est set estcalcdebcred = 'S' where estprocod = 100"));
    const int pvcod = Pedido(QStringLiteral("AA"), QStringLiteral("DIGITANDO"),
                             {{100, 1001, 10, 10}, {101, 1011, 2, 8}});
    TPedidoGravacaoPV e = Entrada(pvcod, false);
    e.Plano = TFixtureVendas::PlanoColuna3;
    e.ValorDesconto = 5;
    e.Observacoes[1] = QStringLiteral("ENSAIO");
    CarregaCabecalho(e);
    auto armazenado = [&] {
        return Estado(pvcod) + QStringLiteral(" / ") +
               Texto(QStringLiteral("select concat_ws(' ', (select count(*) from car), (select "
                                    "count(*) from pvplpg), (select count(*) from descontopv), "
                                    "(select last_value from car_carcod_seq), (select "
                                    "string_agg(estprocod || ':' || estqtderes, ',' order by "
                                    "estprocod) from est))"));
    };
    const QString antes = armazenado();

    auto estacao = Estacao();
    estacao->Execute(QStringLiteral("set lock_timeout = 500"));
    EXPECT_FALSE(TServicoGravacaoPV::GravacaoEnsaiada(*estacao));
    TDatabase &outra = TestDatabase::OutraEstacao();
    outra.StartTransaction();
    for (const char *sql :
         {"select 1 from pv where pvcod = :0 for update",
          "select 1 from pvi where pvipvcod = :0 for update",
          "select 1 from cli where cliparcod = (select pvcliparcod from pv where pvcod = :0) for "
          "update",
          "select 1 from rca where rcaparcod = (select pvrcaparcod from pv where pvcod = :0) for "
          "update",
          "select 1 from est where estprocod in (select pviprocod from pvi where pvipvcod = :0) "
          "for update"})
        outra.Execute(QString::fromLatin1(sql), pvcod);

    TServicoGravacaoPV servico(e, estacao.get());
    servico.Verificar();
    EXPECT_TRUE(TServicoGravacaoPV::GravacaoEnsaiada(*estacao));
    EXPECT_FALSE(TServicoGravacaoPV::GravacaoEnsaiada(*estacao, true));
    EXPECT_NO_THROW(servico.Ensaiar());
    EXPECT_FALSE(estacao->InTransaction());
    outra.Rollback();
    EXPECT_EQ(armazenado(), antes);

    // A connection of its own is a session of its own.
    EXPECT_FALSE(TServicoGravacaoPV::GravacaoEnsaiada(*Estacao()));

    servico.Gravar({});
    EXPECT_EQ(Estado(pvcod).toStdString(), "AA APROVADO N 116.00 116.00 0 ENSAIO | 1 10 10 10,2 2 "
                                           "2 2 | 100:10,101:2 | S");
}
