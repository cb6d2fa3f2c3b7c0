#include "VendasTestSupport.h"

#include "platform/rtl/Exceptions.h"
#include "sales/TravaEstoque.h"

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

class ReservaVendasTest : public VendasTest
{
protected:
    // Product 10 with packagings of 1 and 12 units, stock rows in both companies.
    std::vector<int> PreparaProduto()
    {
        const auto emb = Produto(10, {1, 12});
        ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estqtde, estqtderes, "
                                  "estqtdebloq, estqtdepend, estqtdediverg, estqtdecont) values "
                                  "(1, 10, 100, 7, 1, 1, 1, 48), (2, 10, 10, 0, 0, 0, 0, 0)"));
        ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                                  "opnfsta) values (9001, 'VENDA', 'S', 'VE', 'G'), (9002, "
                                  "'VENDA CONTABIL', 'S', 'VE', 'C') on conflict do nothing"));
        return emb;
    }
};

} // namespace

// Free packages by operation status, for two packagings of one product.
TEST_F(ReservaVendasTest, QuantidadeDisponivel)
{
    const auto emb = PreparaProduto();
    struct Caso
    {
        const char *sta;
        int embalagem;
        const char *esperado;
    };
    for (const Caso &c : {Caso{"G", 0, "90"}, Caso{"G", 1, "7.5"}, Caso{"C", 0, "48"},
                          Caso{"C", 1, "4"}, Caso{"GC", 0, "48"}, Caso{"GC", 1, "4"}}) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2").arg(QString::fromLatin1(c.sta)).arg(c.embalagem).toStdString());
        EXPECT_EQ(
            Texto(QStringLiteral("select round(f_qtdedisp(10, :0, 1, :1, 'VE'), 4)::float8::text"),
                  VarArrayOf({Variant(emb[c.embalagem]), Variant(QString::fromLatin1(c.sta))})),
            QString::fromLatin1(c.esperado));
    }
    // Unknown product or a packaging of another product: no quantity.
    EXPECT_TRUE(
        RetornaValorSQL(QStringLiteral("select f_qtdedisp(99, :0, 1, 'G', 'VE') is null"), emb[0])
            .AsBoolean());
    EXPECT_TRUE(RetornaValorSQL(QStringLiteral("select f_qtdedisp(10, -1, 1, 'G', 'VE') is null"))
                    .AsBoolean());
}

// The recompute over statuses x operation status, lines in two packagings of one product. An
// order being typed holds what its lines held when its typing began: nothing here.
TEST_F(ReservaVendasTest, RecalculoDaReserva)
{
    const auto emb = PreparaProduto();
    struct Caso
    {
        const char *sta;
        const char *sit;
        int opnf;
        bool reserva;
    };
    const Caso casos[] = {{"AA", "APROVADO", 9001, true},  {"AB", "APROVADO", 9001, true},
                          {"MP", "APROVADO", 9001, true},  {"MT", "APROVADO", 9001, true},
                          {"FN", "APROVADO", 9001, true},  {"AP", "DIGITANDO", 9001, false},
                          {"AA", "APROVADO", 9002, false}, {"AP", "BLOQUEADO", 9001, false},
                          {"FT", "APROVADO", 9001, false}, {"EX", "APROVADO", 9001, false}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                         .arg(QString::fromLatin1(c.sta), QString::fromLatin1(c.sit))
                         .arg(c.opnf)
                         .toStdString());
        ExecutaSQL(QStringLiteral("delete from pv"));
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvopnfcod) "
                                  "values (1, 500, :0, :1, :2), (2, 501, 'AA', 'APROVADO', 9001)"),
                   VarArrayOf({Variant(QString::fromLatin1(c.sta)),
                               Variant(QString::fromLatin1(c.sit)), Variant(c.opnf)}));
        ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                                  "pviuvecod, pviuvemult, pviqtde, pviqtdeate) values "
                                  "(1, 500, 1, 10, :0, 1, 5, 3), (1, 500, 2, 10, :1, 12, 2, 2), "
                                  "(2, 501, 1, 10, :0, 1, 4, 4)"),
                   VarArrayOf({Variant(emb[0]), Variant(emb[1])}));
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(1)"));
        EXPECT_EQ(Texto(QStringLiteral("select estqtderes::text from est where estprocod = 10 "
                                       "order by estempparcod")),
                  QString::fromLatin1(c.reserva ? "27" : "0"));
        // The other company is untouched; the product form gives the same figure.
        EXPECT_EQ(Texto(QStringLiteral("select estqtderes::text from est where estprocod = 10 and "
                                       "estempparcod = 2")),
                  QStringLiteral("0"));
        EXPECT_EQ(
            RetornaValorSQL(QStringLiteral("select f_tratar_reserva(1, array[10])")).AsInteger(),
            0);
    }
    try {
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(null)"));
        ADD_FAILURE() << "empresa nula aceita";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Informe a empresa")));
    }
}

// The reservation lock holds the product's stock row of the company until the transaction ends;
// another product, or the same product in another company, does not wait.
TEST_F(ReservaVendasTest, TravaDoEstoqueDosProdutos)
{
    PreparaProduto();
    Produto(11, {1});
    ExecutaSQL(
        QStringLiteral("insert into est (estempparcod, estprocod, estqtde) values (1, 11, 5)"));
    TDatabase outra;
    outra.SetConnectionString(TestDatabase::ConnectionString());
    outra.Open();
    dbvux().StartTransaction();
    TravaEstoqueProdutos(Empresa, {10});
    EXPECT_THROW(outra.Execute(QStringLiteral("select 1 from est where estempparcod = 1 and "
                                              "estprocod = 10 for update nowait")),
                 EDatabaseError);
    EXPECT_NO_THROW(outra.Execute(QStringLiteral("select 1 from est where estempparcod = 1 and "
                                                 "estprocod = 11 for update nowait")));
    EXPECT_NO_THROW(outra.Execute(QStringLiteral("select 1 from est where estempparcod = 2 and "
                                                 "estprocod = 10 for update nowait")));
    dbvux().Rollback();
    EXPECT_NO_THROW(outra.Execute(QStringLiteral("select 1 from est where estempparcod = 1 and "
                                                 "estprocod = 10 for update nowait")));
}

// Freight spread by attended value in cents, the remainder on the first line; 0 clears it.
TEST_F(ReservaVendasTest, RateioDoFrete)
{
    const auto emb = PreparaProduto();
    struct Caso
    {
        const char *frete;
        const char *esperado;
    };
    for (const Caso &c : {Caso{"10", "3.34 3.33 3.33 0.00"}, Caso{"0.01", "0.01 0.00 0.00 0.00"},
                          Caso{"0", "0.00 0.00 0.00 0.00"}}) {
        SCOPED_TRACE(c.frete);
        ExecutaSQL(QStringLiteral("delete from pv"));
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvvlfrete) values (1, 700, "
                                  "cast(:0 as numeric))"),
                   QString::fromLatin1(c.frete));
        ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                                  "pviuvecod, pviqtdeate, pvivlven) values (1, 700, 1, 10, :0, 1, "
                                  "5), (1, 700, 2, 10, :0, 5, 1), (1, 700, 3, 10, :0, 1, 5), "
                                  "(1, 700, 4, 10, :0, 0, 5)"),
                   emb[0]);
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select f_ratear_frete_pedido(700)")).AsInteger(),
                  4);
        EXPECT_EQ(Texto(QStringLiteral("select string_agg(pvivlfrete::text, ' ' order by pviseq) "
                                       "from pvi where pvipvcod = 700")),
                  QString::fromLatin1(c.esperado));
    }
    EXPECT_TRUE(
        RetornaValorSQL(QStringLiteral("select f_ratear_frete_pedido(99999) is null")).AsBoolean());
}

// Share of billing to persons this month: issued exit invoices only, the value added.
TEST_F(ReservaVendasTest, PercentualFaturadoParaPessoaFisica)
{
    PreparaProduto();
    ExecutaSQL(QStringLiteral("delete from nf where nfempparcod = 1"));
    ExecutaSQL(
        QStringLiteral("insert into par (parcod, pardes, parcnpjcpf) values (8001, 'PESSOA', "
                       "'12345678901'), (8002, 'EMPRESA', '12345678000199') on conflict do "
                       "nothing"));
    ExecutaSQL(QStringLiteral(
        "insert into nf (nfempparcod, nfparcod, nfopnfcod, nfsta, nfdtemi, nfvl) values "
        "(1, 8001, 9001, 'FT', now(), 100), (1, 8002, 9001, 'FT', now(), 300), "
        "(1, 8001, 9001, 'EX', now(), 1000), (1, 8001, 9001, 'FT', now() - interval '2 months', "
        "1000), (2, 8001, 9001, 'FT', now(), 1000)"));
    struct Caso
    {
        const char *valor;
        const char *esperado;
    };
    for (const Caso &c : {Caso{"0", "25.00"}, Caso{"100", "40.00"}}) {
        EXPECT_EQ(Texto(QStringLiteral("select f_perc_fatcpf(1, cast(:0 as numeric))::text"),
                        QString::fromLatin1(c.valor)),
                  QString::fromLatin1(c.esperado));
    }
    EXPECT_EQ(Texto(QStringLiteral("select f_perc_fatcpf(3, 0)::text")), QStringLiteral("0"));
    EXPECT_THROW(ExecutaSQL(QStringLiteral("select f_perc_fatcpf(null, 1)")), EDatabaseError);
}

namespace {

// One workstation saving a reserving order of 5 units of product 10 in company 1: it takes the
// reservation lock, reads the free stock and writes the order only when 5 are free, then
// recomputes. Returns whether it wrote. `antesDeGravar` runs after the write, before the
// recompute and the commit.
bool ReservaCincoUnidades(TDatabase &db, int pvcod, const std::function<void()> &antesDeGravar)
{
    db.StartTransaction();
    db.Execute(QStringLiteral("select 1 from est where estempparcod = 1 and estprocod = any "
                              "(array[10]) order by estprocod for update"));
    const bool grava =
        db.Execute(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvopnfcod) "
                                  "select 1, :0, 'AA', 'APROVADO', 9001 from est where "
                                  "estempparcod = 1 and estprocod = 10 and estqtde - estqtderes "
                                  "- estqtdebloq - estqtdepend - estqtdediverg >= 5"),
                   pvcod) == 1;
    if (grava)
        db.Execute(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, "
                                  "pviuvecod, pviuvemult, pviqtde, pviqtdeate) select 1, :0, 10, "
                                  "min(uvecod), 1, 5, 5 from uve_base where uveprocod = 10"),
                   pvcod);
    if (antesDeGravar)
        antesDeGravar();
    db.Execute(QStringLiteral("select f_tratar_reserva(1, array[10])"));
    db.Commit();
    return grava;
}

// Waits until `pronto` is set, at most two seconds.
bool Aguarda(const std::atomic<bool> &pronto)
{
    for (int i = 0; i < 200 && !pronto; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return pronto;
}

} // namespace

// Two workstations race for the last 5 free units: the second waits for the first's lock, then
// finds nothing free; exactly one line is written and the reservation is 5.
TEST_F(ReservaVendasTest, DuasEstacoesDisputamAsUltimasCincoUnidades)
{
    PreparaProduto();
    ExecutaSQL(QStringLiteral("update est set estqtde = 5, estqtderes = 0, estqtdebloq = 0, "
                              "estqtdepend = 0, estqtdediverg = 0 where estempparcod = 1"));
    TDatabase &outra = TestDatabase::OutraEstacao();
    std::atomic<bool> terminou{false};
    bool outraGravou = true;
    std::thread segunda;
    const bool primeiraGravou = ReservaCincoUnidades(dbvux(), 601, [&] {
        segunda = std::thread([&] {
            try {
                outraGravou = ReservaCincoUnidades(outra, 602, nullptr);
            } catch (const std::exception &) {
                outra.Rollback();
            }
            terminou = true;
        });
        // The second station is held at the lock while the first has not committed.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(terminou.load());
    });
    ASSERT_TRUE(Aguarda(terminou));
    segunda.join();
    EXPECT_TRUE(primeiraGravou);
    EXPECT_FALSE(outraGravou);
    EXPECT_EQ(Texto(QStringLiteral("select count(*)::text from pvi")), QStringLiteral("1"));
    EXPECT_EQ(Texto(QStringLiteral("select estqtderes::text from est where estempparcod = 1 and "
                                   "estprocod = 10")),
              QStringLiteral("5"));
}

// A recompute started while a relative reservation update is uncommitted waits for it and
// counts it; a recompute of another product does not wait.
TEST_F(ReservaVendasTest, RecalculoAguardaAlteracaoRelativa)
{
    const auto emb = PreparaProduto();
    Produto(11, {1});
    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estqtde, estqtderes) "
                              "values (1, 11, 5, 0)"));
    ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvopnfcod) values "
                              "(1, 610, 'AA', 'APROVADO', 9001)"));
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvecod, "
                              "pviuvemult, pviqtde, pviqtdeate) values (1, 610, 10, :0, 1, 5, 5)"),
               emb[0]);
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1)"));
    ExecutaSQL(QStringLiteral("update est set estqtderes = 4 where estempparcod = 1 and estprocod "
                              "= 11"));

    // The counter screen's relative update: lock, line of 3 more, estqtderes + 3, uncommitted.
    dbvux().StartTransaction();
    TravaEstoqueProdutos(Empresa, {10});
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvecod, "
                              "pviuvemult, pviqtde, pviqtdeate) values (1, 610, 10, :0, 1, 3, 3)"),
               emb[0]);
    ExecutaSQL(QStringLiteral("update est set estqtderes = estqtderes + 3 where estempparcod = 1 "
                              "and estprocod = 10"));

    TDatabase &outra = TestDatabase::OutraEstacao();
    // Another product: no wait (its stock row had no reserving line: 4 becomes 0).
    QElapsedTimer relogio;
    relogio.start();
    outra.Execute(QStringLiteral("select f_tratar_reserva(1, array[11])"));
    EXPECT_LT(relogio.elapsed(), 2000);
    EXPECT_EQ(Texto(QStringLiteral("select estqtderes::text from est where estempparcod = 1 and "
                                   "estprocod = 11")),
              QStringLiteral("0"));

    std::atomic<bool> terminou{false};
    std::thread recalculo([&] {
        try {
            outra.Execute(QStringLiteral("select f_tratar_reserva(1)"));
        } catch (const std::exception &) {
        }
        terminou = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(terminou.load());
    dbvux().Commit();
    EXPECT_TRUE(Aguarda(terminou));
    recalculo.join();
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(estqtderes::text, ' ' order by estprocod) "
                                   "from est where estempparcod = 1")),
              QStringLiteral("8 0"));
}
