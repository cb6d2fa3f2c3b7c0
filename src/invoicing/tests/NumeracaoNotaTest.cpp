#include "FaturamentoTestSupport.h"

#include "core/validation/Excecoes.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <thread>

using namespace faturamento_teste;

namespace {

class NumeracaoNotaTest : public FaturamentoTest
{
protected:
    static QString Sorteio()
    {
        return Texto(QStringLiteral("select empresa || ':' || layout || ':' || numero || ':' || "
                                    "serie from f_seqnf(:0, :1)"),
                     VarArrayOf({Empresa, Venda}));
    }

    static int UltimoNumero()
    {
        return Inteiro(QStringLiteral("select elnfnum from el where elempparcod = :0 and "
                                      "ellaycod = :1"),
                       VarArrayOf({Empresa, Layout}));
    }
};

} // namespace

// The sequence at 100 gives 101 and 102 (by either function); a draw rolled back is not used;
// an operation without a layout in the company gets zeros from f_seqnf and a refusal from
// f_elseqserie.
TEST_F(NumeracaoNotaTest, NumerosDaSequencia)
{
    EXPECT_EQ(Sorteio(), QStringLiteral("7001:71:101:1"));
    EXPECT_EQ(Texto(QStringLiteral("select f_elseqserie(:0, :1)"), VarArrayOf({Empresa, Venda})),
              QStringLiteral("102;1"));
    dbvux().StartTransaction();
    EXPECT_EQ(Sorteio(), QStringLiteral("7001:71:103:1"));
    dbvux().Rollback();
    EXPECT_EQ(UltimoNumero(), 102);
    EXPECT_EQ(Sorteio(), QStringLiteral("7001:71:103:1"));

    Operacao(7199, "S", "G");
    EXPECT_EQ(Texto(QStringLiteral("select empresa || ':' || layout || ':' || numero || ':' || "
                                   "serie from f_seqnf(:0, 7199)"),
                    Empresa),
              QStringLiteral("0:0:0:"));
    try {
        ExecutaSQL(QStringLiteral("select f_elseqserie(:0, 7199)"), Empresa);
        ADD_FAILURE() << "número sem sequência";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Nenhuma sequência de nota fiscal para a operação 7199 na "
                                 "empresa 7001."));
    }
}

// Two workstations drawing 500 numbers each from one sequence at once get 1,000 distinct
// consecutive numbers.
TEST_F(NumeracaoNotaTest, DuasEstacoesSemRepetirNemPular)
{
    std::vector<int> numeros[2];
    std::string erros[2];
    std::thread estacoes[2];
    for (int e = 0; e < 2; ++e)
        estacoes[e] = std::thread([e, &numeros, &erros] {
            try {
                auto db = OutraConexao();
                for (int i = 0; i < 500; ++i)
                    numeros[e].push_back(Valor(*db,
                                               QStringLiteral("select numero from f_seqnf(:0, :1)"),
                                               VarArrayOf({Empresa, Venda}))
                                             .AsInteger());
            } catch (const Exception &x) {
                erros[e] = x.Message().toStdString();
            }
        });
    for (auto &t : estacoes)
        t.join();
    EXPECT_EQ(erros[0], std::string());
    EXPECT_EQ(erros[1], std::string());
    std::vector<int> todos = numeros[0];
    todos.insert(todos.end(), numeros[1].begin(), numeros[1].end());
    std::sort(todos.begin(), todos.end());
    ASSERT_EQ(todos.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(todos[i], 101 + i);
    EXPECT_EQ(UltimoNumero(), 1100);
}

// A draw holds its sequence row until its transaction ends: another workstation reads the
// sequences meanwhile without waiting, and a draw of its own waits (here past its lock
// time-out, the refusal the user reads as "in use by another workstation").
TEST_F(NumeracaoNotaTest, SorteioNaoBloqueiaLeitura)
{
    auto outra = OutraConexao(300);
    dbvux().StartTransaction();
    EXPECT_EQ(Sorteio(), QStringLiteral("7001:71:101:1"));
    outra->Execute(QStringLiteral("set statement_timeout = '2s'"));
    EXPECT_EQ(
        Valor(*outra, QStringLiteral("select elnfnum from el where elempparcod = :0"), Empresa)
            .AsInteger(),
        100);
    try {
        Valor(*outra, QStringLiteral("select numero from f_seqnf(:0, :1)"),
              VarArrayOf({Empresa, Venda}));
        ADD_FAILURE() << "dois sorteios simultâneos";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(TextoRecusaBanco(e),
                  QStringLiteral("Registro em uso por outra estação. Tente novamente."));
    }
    dbvux().Commit();
    EXPECT_EQ(Valor(*outra, QStringLiteral("select numero from f_seqnf(:0, :1)"),
                    VarArrayOf({Empresa, Venda}))
                  .AsInteger(),
              102);
}

// An own-issue number is used once per company, model and series, whatever the party; the
// refusal names the number. Third-party invoices (typed numbers) are not bound by it.
TEST_F(NumeracaoNotaTest, NumeroProprioRepetidoRecusado)
{
    Nota(101);
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (7450, 'OUTRO CLIENTE') on "
                              "conflict do nothing"));
    try {
        ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie) values "
                                  "(:0, 7450, 101, '1')"),
                   Empresa);
        ADD_FAILURE() << "número repetido aceito";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(TextoRecusaBanco(e),
                  QStringLiteral("Número de nota fiscal já utilizado nesta série: 101"));
    }
    ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                              "nftipoemissao) values (:0, 7450, 101, '1', 'T')"),
               Empresa);
    ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie) values "
                              "(:0, 7450, 101, '2')"),
               Empresa);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfnum = 101")), 3);
}
