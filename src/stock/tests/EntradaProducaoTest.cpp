#include "ProducaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/tests/EstacaoTestSupport.h"
#include "platform/rtl/Exceptions.h"
#include "stock/EntradaProducao.h"
#include "stock/OrdemProducao.h"
#include "testsupport/EstacoesConcorrentes.h"

using namespace producao_teste;

namespace {

constexpr int BarreiraEntradaProducao = 81502;

// Flour 8401 (100 kg, real cost 1.5, purchase cost 2); the bread 8410 (2 kg of flour per batch,
// yield 12, costs 0.5) and the cake 8411 (1 kg of flour per batch, yield 1, kept by lote, lotes
// 84111 and 84112).
class EntradaProducaoTest : public ProducaoTest
{
protected:
    static constexpr int Farinha = 8401, Pao = 8410, Bolo = 8411;
    static constexpr int LoteA = 84111, LoteB = 84112, LoteFarinha = 84011;

    void SetUp() override
    {
        ProducaoTest::SetUp();
        ProdutoProducao(Farinha, "PR", AppMateriaPrima, 1.5, 100);
        ExecutaSQL(QStringLiteral("update est set estcustocompra = 2 where estprocod = :0"),
                   Farinha);
        ProdutoProducao(Pao, "PR", AppRevenda, 0.5, 0);
        ProdutoProducao(Bolo, "PR", AppRevenda, 0, 0);
        ExecutaSQL(QStringLiteral("update est set estusacontrolelote = 'S' where estprocod = :0"),
                   Bolo);
        ExecutaSQL(QStringLiteral("insert into proacabado values (:0, 12), (:1, 1)"),
                   VarArrayOf({Pao, Bolo}));
        ExecutaSQL(QStringLiteral("insert into promp values (:0, :1, 2), (:2, :1, 1)"),
                   VarArrayOf({Pao, Farinha, Bolo}));
        ExecutaSQL(QStringLiteral("insert into lote (lotecod, loteprocod, lotedes, lotepartida) "
                                  "values (:0, :1, 'LOTE A', 'P1'), (:2, :1, 'LOTE B', 'P2'), "
                                  "(:3, :4, 'LOTE FARINHA', 'F1')"),
                   VarArrayOf({LoteA, Bolo, LoteB, LoteFarinha, Farinha}));
        ExecutaSQL(QStringLiteral("delete from priv where privmenuform = 'formnfep'"));
    }

    // An open order saved by the order screen's service: `pao` batches of bread and `bolo` of
    // cake (0: no such item).
    static int Ordem(double pao, double bolo = 0)
    {
        TOrdemProducao op;
        op.Novo();
        for (auto [produto, qtde, rendimento] :
             {std::tuple{Pao, pao, 12.0}, std::tuple{Bolo, bolo, 1.0}}) {
            if (qtde <= 0)
                continue;
            op.AbreComposicao(produto);
            op.IncluiItem(produto, QStringLiteral("PRODUTO %1").arg(produto),
                          QStringLiteral("EMB 1"), QString(), rendimento, qtde, 0);
        }
        return op.Gravar(QString());
    }

    static TItemEntradaProducao Item(int produto, double qtde, double perda,
                                     std::vector<TLoteEntradaProducao> lotes = {})
    {
        return {produto, qtde, perda, std::move(lotes)};
    }

    static QString Texto(const char *sql, const Variant &p = Variant())
    {
        return faturamento_teste::Texto(QString::fromUtf8(sql), p);
    }

    // Everything an entry or reversal writes, for "nothing written" checks.
    static QString Estado(int opcod)
    {
        return Texto("select (select string_agg(estprocod || ':' || estqtde || ':' || estqtderes "
                     "|| ':' || coalesce(estcustoreal, 0) || ':' || coalesce(estcustocompramedio, "
                     "0), ' ' order by estprocod) from est) || '|' || (select string_agg(opiprocod "
                     "|| ':' || coalesce(opiqtdeate, 0) || ':' || coalesce(opiqtdeperda, 0), ' ' "
                     "order by opiprocod) from opi where opiopcod = :0) || '|' || (select opsta "
                     "|| coalesce(opobsentrada, '') from op where opcod = :0) || '|' || (select "
                     "count(*) from opmv) || '|' || (select count(*) from estmv) || '|' || (select "
                     "count(*) from estlotemv) || '|' || (select coalesce(sum(opiloteqtde), 0) "
                     "from opilote)",
                     opcod);
    }

    static QString Movimentos(int opcod)
    {
        return Texto("select string_agg(opmvprocod || ':' || opmvqtde || ':' || opmvqtdeperda, ' "
                     "' order by opmvcod) from opmv where opmvopcod = :0",
                     opcod);
    }

    // The message of the refusal `grava` raises ("" when it passes).
    template <class F> static QString Recusa(F grava)
    {
        try {
            grava();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }
};

} // namespace

// The bread of 10 batches, yield 12, 2 kg of flour a batch, entered in two entries: 4 batches,
// then 5 and a loss of 1. Each step's stock, reservation, items, movement rows and status.
TEST_F(EntradaProducaoTest, DuasEntradasAteProduzir)
{
    const int opcod = Ordem(10);
    EXPECT_DOUBLE_EQ(Estoque(Farinha, "estqtderes"), 20);
    // Another document's movement of the flour stays as it was.
    ExecutaSQL(QStringLiteral("select f_insert_estmv(:0, :1, null, 'EMB', 'UN', 1, 'E', 'G', 0, "
                              "'OUTRA TELA', 'OUTRA', 999, :2)"),
               VarArrayOf({Empresa, Farinha, Usuario}));
    const struct
    {
        double qtde, perda;
        bool produzida;
        double pao, farinha, reservada, ate;
        const char *status, *movimentos;
    } passos[] = {
        {4, 0, false, 48, 92, 12, 4, "AA", "8410:4:0"},
        {5, 1, true, 108, 80, 0, 9, "PD", "8410:4:0 8410:5:1"},
    };
    for (const auto &p : passos) {
        SCOPED_TRACE(p.qtde);
        EXPECT_EQ(GravaEntradaProducao(opcod, {Item(Pao, p.qtde, p.perda)}), p.produzida);
        EXPECT_DOUBLE_EQ(Estoque(Pao), p.pao);
        EXPECT_DOUBLE_EQ(Estoque(Farinha), p.farinha);
        EXPECT_DOUBLE_EQ(Estoque(Farinha, "estqtderes"), p.reservada);
        EXPECT_DOUBLE_EQ(
            Numero(QStringLiteral("select opiqtdeate from opi where opiopcod = :0"), opcod), p.ate);
        EXPECT_EQ(Texto("select opsta from op where opcod = :0", opcod),
                  QString::fromLatin1(p.status));
        EXPECT_EQ(Movimentos(opcod), QString::fromLatin1(p.movimentos));
    }
    // The raw materials of the second entry: 10 kg for the 5 batches, 2 kg for the lost one.
    EXPECT_EQ(Texto("select string_agg(estmvprocod || ':' || estmvnatcod || ':' || estmvqtde, ' ' "
                    "order by estmvcod) from estmv where estmvdoccod = :0",
                    opcod),
              QStringLiteral("8410:E:48 8401:S:8 8410:E:60 8401:S:10 8401:S:2"));
    // Costs of the completed item: the planned cost over 9 produced batches (r = 10/9), per
    // unit of yield; averaged with the 48 units in stock at 0.5.
    EXPECT_EQ(Texto("select estcustocompra || ' ' || estcustoreal || ' ' || estvlnfultentr || ' "
                    "' || estcustocompramedio || ' ' || estcustorealmedio || ' ' || "
                    "estqtdeultentr || ' ' || estnfultentr || ' ' || estserieultentr || ' ' || "
                    "estforparcodultentr || ' ' || (estdtultentr = current_date) from est where "
                    "estprocod = :0",
                    Pao),
              QStringLiteral("0.3704 0.2778 0.2778 0.3765 0.3765 5 %1 OP %2 true")
                  .arg(opcod)
                  .arg(Empresa));
    // Only the movements of this order's entries are released.
    EXPECT_EQ(Texto("select string_agg(coalesce(estmvbloqest, '-'), '' order by estmvcod) from "
                    "estmv"),
              QStringLiteral("-NNNNN"));
}

// Refusals leave nothing written; the checks use what is stored; a failure in the middle of the
// writes undoes the whole entry.
TEST_F(EntradaProducaoTest, RecusasNaoGravamNada)
{
    const int opcod = Ordem(10, 2);
    ASSERT_FALSE(GravaEntradaProducao(opcod, {Item(Pao, 4, 1)}));
    const QString antes = Estado(opcod);
    const QString pao = QStringLiteral("PRODUTO 8410");
    const QString bolo = QStringLiteral("PRODUTO 8411");
    const struct
    {
        const char *caso;
        std::vector<TItemEntradaProducao> itens;
        QString mensagem;
    } casos[] = {
        {"acima do restante", {Item(Pao, 6, 1)}, MensagemQtdeAcimaRestante(pao + " - EMB 1")},
        {"perda aumentada acima do restante",
         {Item(Pao, 4, 3)},
         MensagemQtdeAcimaRestante(pao + " - EMB 1")},
        {"perda diminuida", {Item(Pao, 1, 0)}, MensagemPerdaDiminuida(pao, 1, 0)},
        {"quantidade negativa", {Item(Pao, -1, 1)}, MensagemQtdeNegativa(pao + " - EMB 1")},
        {"lote negativo",
         {Item(Bolo, 1, 0, {{LoteA, 2}, {LoteB, -1}})},
         MensagemQtdeNegativa(bolo + " - EMB 1")},
        {"lotes diferentes", {Item(Bolo, 2, 0, {{LoteA, 1}})}, MensagemLotesDiferentes(bolo, 2, 1)},
        {"sem lotes", {Item(Bolo, 1, 0)}, MensagemLotesDiferentes(bolo, 1, 0)},
        {"lote de outro produto",
         {Item(Pao, 1, 1), Item(Bolo, 1, 0, {{LoteFarinha, 1}})},
         QStringLiteral("O lote %1 não é do produto %2.").arg(LoteFarinha).arg(Bolo)},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_TRUE(Recusa([&] { GravaEntradaProducao(opcod, c.itens); }).contains(c.mensagem))
            << Recusa([&] { GravaEntradaProducao(opcod, c.itens); }).toStdString();
        EXPECT_FALSE(dbvux().InTransaction());
        EXPECT_EQ(Estado(opcod), antes);
    }
    // Produced or deleted meanwhile: refused under the order's lock.
    for (const char *status : {"PD", "EX"}) {
        ExecutaSQL(QStringLiteral("update op set opsta = :0 where opcod = :1"),
                   VarArrayOf({QString::fromLatin1(status), opcod}));
        EXPECT_EQ(Recusa([&] { GravaEntradaProducao(opcod, {Item(Pao, 1, 1)}); }),
                  QStringLiteral("Esta Ordem de Produção não está mais disponível para entrada "
                                 "de produção."));
    }
}

// Every batch of an item lost: the raw materials leave, nothing enters, the costs stay.
TEST_F(EntradaProducaoTest, TudoPerdidoMantemOsCustos)
{
    const int opcod = Ordem(3);
    const QString custos = Texto("select estcustocompra || ' ' || estcustoreal || ' ' || "
                                 "coalesce(estcustorealmedio, 0) from est where estprocod = :0",
                                 Pao);
    EXPECT_TRUE(GravaEntradaProducao(opcod, {Item(Pao, 0, 3)}));
    EXPECT_EQ(Texto("select estcustocompra || ' ' || estcustoreal || ' ' || "
                    "coalesce(estcustorealmedio, 0) from est where estprocod = :0",
                    Pao),
              custos);
    EXPECT_DOUBLE_EQ(Estoque(Pao), 0);
    EXPECT_DOUBLE_EQ(Estoque(Farinha), 94);
    EXPECT_DOUBLE_EQ(Estoque(Farinha, "estqtderes"), 0);
}

// The reversal of a produced order with lotes: stocks, lote stocks, order lotes and reservation
// back to what they were before the entries; its movement rows; a second reversal refused.
TEST_F(EntradaProducaoTest, EstornoDesfazAsEntradas)
{
    const int opcod = Ordem(10, 2);
    const double farinhaAntes = Estoque(Farinha), reservaAntes = Estoque(Farinha, "estqtderes");
    ASSERT_EQ(reservaAntes, 22);
    ASSERT_FALSE(GravaEntradaProducao(opcod, {Item(Pao, 4, 0), Item(Bolo, 1, 0, {{LoteA, 1}})}));
    ASSERT_TRUE(GravaEntradaProducao(
        opcod, {Item(Pao, 5, 1), Item(Bolo, 1, 0, {{LoteA, 0.5}, {LoteB, 0.5}})}));
    EXPECT_EQ(Texto("select string_agg(opilotelotecod || ':' || opiloteqtde, ' ' order by "
                    "opilotelotecod) from opilote where opiloteopcod = :0",
                    opcod),
              QStringLiteral("84111:1.5 84112:0.5"));
    EXPECT_DOUBLE_EQ(EstoqueLote(LoteA), 1.5);
    const QString custos = Texto("select string_agg(estcustoreal || '/' || estcustorealmedio, ' ' "
                                 "order by estprocod) from est");

    EstornaEntradaProducao(opcod);
    EXPECT_DOUBLE_EQ(Estoque(Pao), 0);
    EXPECT_DOUBLE_EQ(Estoque(Bolo), 0);
    EXPECT_DOUBLE_EQ(Estoque(Farinha), farinhaAntes);
    EXPECT_DOUBLE_EQ(Estoque(Farinha, "estqtderes"), reservaAntes);
    EXPECT_DOUBLE_EQ(EstoqueLote(LoteA), 0);
    EXPECT_DOUBLE_EQ(EstoqueLote(LoteB), 0);
    EXPECT_EQ(Texto("select string_agg(cast(opiloteqtde as text), ' ') from opilote where "
                    "opiloteopcod = :0",
                    opcod),
              QStringLiteral("0 0"));
    EXPECT_EQ(Texto("select opsta || ' ' || opacao from op where opcod = :0", opcod),
              QStringLiteral("AA TELA DE ENTRADA DE PRODUÇÃO - Ordem de Produção Estornada"));
    EXPECT_EQ(Texto("select string_agg(opiqtdeate || ':' || opiqtdeperda, ' ') from opi where "
                    "opiopcod = :0",
                    opcod),
              QStringLiteral("0:0 0:0"));
    EXPECT_EQ(Movimentos(opcod),
              QStringLiteral("8410:4:0 8411:1:0 8410:5:1 8411:1:0 8410:-9:0 8411:-2:0"));
    EXPECT_EQ(Texto("select string_agg(estcustoreal || '/' || estcustorealmedio, ' ' order by "
                    "estprocod) from est"),
              custos);
    const QString depois = Estado(opcod);
    EXPECT_EQ(Recusa([&] { EstornaEntradaProducao(opcod); }),
              QStringLiteral("Ordem de Produção já estornada"));
    EXPECT_EQ(Estado(opcod), depois);
    // Produced again from the start, the order counts each batch once.
    EXPECT_TRUE(GravaEntradaProducao(opcod, {Item(Pao, 10, 0), Item(Bolo, 2, 0, {{LoteA, 2}})}));
    EXPECT_DOUBLE_EQ(Estoque(Pao), 120);
    EXPECT_DOUBLE_EQ(Estoque(Farinha), farinhaAntes - 22);
}

// The finished bread sold meanwhile, or an order no entry produced: the reversal is refused and
// nothing is written.
TEST_F(EntradaProducaoTest, EstornoRecusadoSemEstoqueDoProduto)
{
    const int opcod = Ordem(2);
    ASSERT_TRUE(GravaEntradaProducao(opcod, {Item(Pao, 2, 0)}));
    ExecutaSQL(QStringLiteral("update est set estqtderes = 1 where estprocod = :0"), Pao);
    const QString antes = Estado(opcod);
    EXPECT_EQ(Recusa([&] { EstornaEntradaProducao(opcod); }),
              QStringLiteral("Estoque disponível insuficiente para estornar o produto: 8410."));
    EXPECT_EQ(Estado(opcod), antes);
    EXPECT_FALSE(dbvux().InTransaction());
    // An order born produced (a stock conversion) was never entered: nothing to reverse.
    const int convertida = ProducaoTest::Ordem(Pao, "PD", 2);
    ExecutaSQL(QStringLiteral("update opi set opiqtdeate = 2 where opiopcod = :0"), convertida);
    const QString conversao = Estado(convertida);
    EXPECT_EQ(Recusa([&] { EstornaEntradaProducao(convertida); }),
              QStringLiteral("Esta Ordem de Produção não foi produzida pela entrada de produção e "
                             "não pode ser estornada."));
    EXPECT_EQ(Estado(convertida), conversao);
}

// A workstation of the two-station test: on the parent's database it waits at the barrier,
// then enters the whole order ORVALEK_ESTACAO_OP and prints "ok" or the refusal.
TEST(EntradaProducaoEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "uma estação do teste de duas estações, executada por ele";
    estacoes_teste::ConectaEstacao(banco);
    DefineEmpresaSessao(7001); // the test company (FaturamentoTest)
    Sessao.CodigoUsuario = 7003;
    const int opcod = qEnvironmentVariableIntValue("ORVALEK_ESTACAO_OP");
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraEntradaProducao);
    try {
        GravaEntradaProducao(opcod, {{8410, 6, 0, {}}});
        estacoes_teste::InformaResultado(QStringLiteral("ok"));
    } catch (const Exception &e) {
        estacoes_teste::InformaResultado(e.Message());
    }
}

// Two workstations entering 6 of the same 10 batches at once: one saves, the other is refused
// by what the first stored; the stock moved once.
TEST_F(EntradaProducaoTest, DuasEstacoesNaMesmaOrdem)
{
    const int opcod = Ordem(10);
    const QMap<QString, QString> ambiente = {
        {QStringLiteral("ORVALEK_ESTACAO_OP"), QString::number(opcod)}};
    QStringList r = estacoes_teste::RodaEstacoes(QStringLiteral("EntradaProducaoEstacao.Estacao"),
                                                 BarreiraEntradaProducao, {ambiente, ambiente});
    r.sort();
    EXPECT_EQ(r, QStringList({MensagemQtdeAcimaRestante(QStringLiteral("PRODUTO 8410 - EMB 1")),
                              QStringLiteral("ok")}));
    EXPECT_DOUBLE_EQ(Estoque(Pao), 72);
    EXPECT_DOUBLE_EQ(Estoque(Farinha), 88);
    EXPECT_DOUBLE_EQ(Estoque(Farinha, "estqtderes"), 8);
}
