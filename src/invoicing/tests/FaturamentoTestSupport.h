#pragma once

// Shared set-up of the invoicing database tests: dbvux() on this process's database, a company
// (with its configuration), a client, a user and the session set to them, and row builders for
// products with stock rows, lots, fiscal operations with their number sequence, invoices and
// titles. Every test starts from no invoices, stock rows, lots or titles of its own.
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/tests/EstacaoTestSupport.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/ValoresLidos.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

namespace faturamento_teste {

// The first value of a statement's first row, on dbvux() or on another connection.
using teste::Inteiro;
using teste::Numero;
using teste::Texto;

inline Variant Valor(TDatabase &db, const QString &sql, const Variant &p = Variant())
{
    TQuery q(&db);
    q.SQL().SetText(sql);
    if (!p.IsEmpty())
        q.Params().SetValues(p);
    q.Open();
    return q.Eof() ? Variant::Null() : q.Fields(0).Value();
}

// The message of the exception the call raises; empty when it raises none.
inline QString MensagemDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

// A second workstation: its own connection to this process's database.
inline std::unique_ptr<TDatabase> OutraConexao(int lockTimeout = 5000)
{
    auto db = std::make_unique<TDatabase>();
    db->SetConnectionString(TestDatabase::ConnectionString());
    db->SetLockTimeout(lockTimeout);
    db->Open();
    return db;
}

class FaturamentoTest : public ::testing::Test
{
public:
    // In a workstation process of a concurrency test: dbvux() on the parent's database `banco`,
    // transactions on it, the fixture's company and the user ORVALEK_ESTACAO_USUARIO.
    static void ConectaEstacao(const QByteArray &banco);

protected:
    static constexpr int Empresa = 7001;
    static constexpr int Cliente = 7002;
    static constexpr int Usuario = 7003;
    static constexpr int Venda = 7101; // exit, status "GC", species "NF", own issue
    static constexpr int Layout = 71;  // its layout, series "1"

    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from emp where empparcod = :0"), Empresa)) {
            ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (:0, 'EMPRESA "
                                      "FATURAMENTO'), (:1, 'CLIENTE FATURAMENTO'), (:2, "
                                      "'USUARIO FATURAMENTO')"),
                       VarArrayOf({Empresa, Cliente, Usuario}));
            ExecutaSQL(QStringLiteral("insert into emp (empparcod) values (:0)"), Empresa);
            ExecutaSQL(QStringLiteral("insert into conf (confempparcod, conf_usa_nfe) values "
                                      "(:0, 'N')"),
                       Empresa);
            ExecutaSQL(QStringLiteral("insert into cli (cliparcod) values (:0)"), Cliente);
            ExecutaSQL(QStringLiteral("insert into lay (laycod, laydes, laymodelo) values (:0, "
                                      "'NF-E', '55')"),
                       Layout);
            ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                                      "opnfsta, opnfesp, opnftipoemissaonf) values (:0, 'VENDA', "
                                      "'S', 'VE', 'GC', 'NF', 'P')"),
                       Venda);
        }
        DefineEmpresaSessao(Empresa);
        Sessao.CodigoUsuario = Usuario;
    }

    void SetUp() override
    {
        if (dbvux().InTransaction())
            dbvux().Rollback();
        for (const char *sql :
             {"delete from docs",      "delete from cde",           "delete from doc",
              "delete from cprpg",     "delete from cpr",           "delete from nfs",
              "delete from nf",        "delete from eol",           "delete from el",
              "delete from estmv",     "delete from estpendmv",     "delete from estreprocessomv",
              "delete from estlotemv", "delete from estlotependmv", "delete from estlote",
              "delete from estcli",    "delete from est",           "delete from lote",
              "delete from uve_base",  "delete from tribpro",       "delete from pro"})
            ExecutaSQL(QString::fromLatin1(sql));
        ExecutaSQL(QStringLiteral("update conf set conf_usa_nfe = 'N' where confempparcod = :0"),
                   Empresa);
        Sequencia(Venda, 100);
    }

    void TearDown() override
    {
        if (dbvux().InTransaction())
            dbvux().Rollback();
    }

    // A product with one packaging per multiplier (the first main) and a stock row in the
    // company holding `estoque` base units in both stocks; returns the packaging codes.
    static std::vector<int> Produto(int procod, std::initializer_list<double> multiplicadores,
                                    double estoque = 1000)
    {
        ExecutaSQL(QStringLiteral("insert into pro (procod, prodes) values (:0, :1)"),
                   VarArrayOf({procod, QStringLiteral("PRODUTO %1").arg(procod)}));
        std::vector<int> embalagens;
        for (double mult : multiplicadores)
            embalagens.push_back(Inteiro(
                QStringLiteral("insert into uve_base (uveprocod, uvetipo, uvedes, uveun, uvemult) "
                               "values (:0, :1, :2, 'UN', :3) returning uvecod"),
                VarArrayOf({procod, QString::fromLatin1(embalagens.empty() ? "P" : "A"),
                            QStringLiteral("EMB %1").arg(mult), mult})));
        ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estqtde, estqtdecont) "
                                  "values (:0, :1, :2, :2)"),
                   VarArrayOf({Empresa, procod, estoque}));
        return embalagens;
    }

    // A lot of the product expiring on `validade`, with `qtde` base units in the company.
    static void Lote(int lotecod, int procod, const QString &numero, const QString &validade,
                     double qtde)
    {
        ExecutaSQL(QStringLiteral("insert into lote (lotecod, loteprocod, lotedes, lotedtvenc) "
                                  "values (:0, :1, :2, cast(:3 as date))"),
                   VarArrayOf({lotecod, procod, numero, validade}));
        ExecutaSQL(QStringLiteral("insert into estlote (estloteempparcod, estloteprocod, "
                                  "estlotelotecod, estloteqtde) values (:0, :1, :2, :3)"),
                   VarArrayOf({Empresa, procod, lotecod, qtde}));
    }

    // The company's sequence of `Layout` at `numero` (series "1"), used by the operation.
    static void Sequencia(int operacao, int numero)
    {
        ExecutaSQL(QStringLiteral("insert into el (elempparcod, ellaycod, elnfnum, elnfserie) "
                                  "values (:0, :1, :2, '1') on conflict (elempparcod, ellaycod) "
                                  "do update set elnfnum = excluded.elnfnum"),
                   VarArrayOf({Empresa, Layout, numero}));
        ExecutaSQL(QStringLiteral("insert into eol (eolempparcod, eolopnfcod, eollaycod) values "
                                  "(:0, :1, :2) on conflict do nothing"),
                   VarArrayOf({Empresa, operacao, Layout}));
    }

    // A fiscal operation of the given nature, status and type, with extra columns set by
    // `extras` ("opnfestpend = 'S'" …, fixed texts of the tests).
    static void Operacao(int codigo, const char *natureza, const char *status,
                         const char *extras = nullptr)
    {
        ExecutaSQL(
            QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                           "opnfsta, opnfesp) values (:0, 'OPERACAO', :1, 'VE', :2, 'NF') "
                           "on conflict (opnfcod) do update set opnfnat = excluded.opnfnat, "
                           "opnfsta = excluded.opnfsta, opnf_nao_mov_est = null, "
                           "opnfestpend = null, opnfbloqest = null"),
            VarArrayOf({codigo, QString::fromLatin1(natureza), QString::fromLatin1(status)}));
        if (extras)
            ExecutaSQL(QStringLiteral("update opnf set ") + QString::fromLatin1(extras) +
                           QStringLiteral(" where opnfcod = :0"),
                       codigo);
    }

    // An invoice of the client under the operation, written in the newer vocabulary; its code.
    static int Nota(int numero, int operacao = Venda, const char *status = "FT")
    {
        return Inteiro(
            QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                           "nfopnfcod, nfsta, nfdtemi) values (:0, :1, :2, '1', :3, "
                           ":4, now()) returning nfcod"),
            VarArrayOf({Empresa, Cliente, numero, operacao, QString::fromLatin1(status)}));
    }

    // An item of an invoice (line `seq`): `qtde` packages of `uvecod` (`mult` units each).
    static void Item(int nfcod, int seq, int procod, int uvecod, double mult, double qtde,
                     double valor = 100)
    {
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, "
                                  "nfiuvemult, nfiuveun, nfiuvedes, nfiqtde, nfivl) values (:0, "
                                  ":1, :2, :3, :4, 'UN', 'EMB', :5, :6)"),
                   VarArrayOf({nfcod, seq, procod, uvecod, mult, qtde, valor}));
    }

    // Tax data enough for items of the products to pass the tax-data check: the company and
    // the client in GO under regime 7301, the company's price lists for GO and SP, and the NCM
    // rule 12345678 from GO to GO and to SP (group 7321: 18 %, CFOP 5102).
    static void TributacaoBasica(std::initializer_list<int> produtos)
    {
        for (const char *sql :
             {"delete from trib where tribregtribcod = 7301",
              "delete from lp where lpempparcod = 7001",
              "insert into mun (muncod, mundes, munufsigla) values (5208707, 'GOIANIA', 'GO'), "
              "(3550308, 'SAO PAULO', 'SP') on conflict do nothing",
              "update par set parmuncod = 5208707 where parcod = 7001 or (parcod = 7002 and "
              "parmuncod is null)",
              "insert into regtrib (regtribcod, regtribdes) values (7301, 'NORMAL') on conflict "
              "do nothing",
              "update emp set empregtribcod = 7301 where empparcod = 7001",
              "insert into cfop (cfopcod, cfopnat, cfopdes) values (5102, 'S', 'V') on conflict "
              "do nothing",
              "insert into gt (gtcod, gtdes, gtaliqicms, gtcfopcod, gtcst) values (7321, "
              "'INTERNA', 18, 5102, '00') on conflict (gtcod) do update set gtaliqicms = "
              "excluded.gtaliqicms, gtcfopcod = excluded.gtcfopcod",
              "insert into lp (lpdes, lpuf, lpempparcod) values ('GO', 'GO', 7001), ('SP', 'SP', "
              "7001)",
              "insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) "
              "values (7301, 'GO', 'GO', '12345678', 7321), (7301, 'GO', 'SP', '12345678', "
              "7321)"})
            ExecutaSQL(QString::fromLatin1(sql));
        for (int p : produtos)
            ExecutaSQL(QStringLiteral("update pro set proncm = '12345678' where procod = :0"), p);
    }

    static double Estoque(int procod, const char *coluna = "estqtde")
    {
        return Numero(QStringLiteral("select ") + QString::fromLatin1(coluna) +
                          QStringLiteral(" from est where estempparcod = :0 and estprocod = :1"),
                      VarArrayOf({Empresa, procod}));
    }

    static double EstoqueLote(int lotecod, const char *coluna = "estloteqtde")
    {
        return Numero(QStringLiteral("select ") + QString::fromLatin1(coluna) +
                          QStringLiteral(" from estlote where estloteempparcod = :0 and "
                                         "estlotelotecod = :1"),
                      VarArrayOf({Empresa, lotecod}));
    }
};

// The fixture's company, client and user, for the workstation processes.
struct DadosFaturamento : FaturamentoTest
{
    using FaturamentoTest::Cliente;
    using FaturamentoTest::Empresa;
    using FaturamentoTest::Usuario;
};

inline void FaturamentoTest::ConectaEstacao(const QByteArray &banco)
{
    estacoes_teste::ConectaEstacao(banco);
    DefineEmpresaSessao(Empresa);
    Sessao.CodigoUsuario = qgetenv("ORVALEK_ESTACAO_USUARIO").toInt();
}

} // namespace faturamento_teste
