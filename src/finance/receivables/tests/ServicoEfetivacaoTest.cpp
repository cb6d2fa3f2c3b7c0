#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/Sessao.h"
#include "finance/receivables/ServicoEfetivacao.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/rtl/DateUtils.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/ValoresLidos.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

namespace {

constexpr int Usuario = 5301;
constexpr int Cliente = 5302;
constexpr int Caixa = 7201; // closed up to 2026-03-15

using teste::Inteiro;

class ServicoEfetivacaoTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        for (const char *sql : {
                 "insert into par (parcod, pardes, parcnpjcpf) values (5302, 'CLIENTE', "
                 "'11144477735'), (5301, 'USUARIO', null) on conflict do nothing",
                 "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (7201, 5001, "
                 "'CAIXA LOJA', 'A') on conflict do nothing",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        ExecutaSQL(QStringLiteral("delete from cxf where cxfcxcod = 7201"));
        ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values "
                                  "(5001, 7201, '2026-03-14'), (5001, 7201, '2026-03-15')"));
    }
};

} // namespace

TEST_F(ServicoEfetivacaoTest, ClosedRegisterRefusesWithBothDates)
{
    const QList<std::tuple<int, QDateTime, QString>> casos = {
        {Caixa, MakeDateTime(QDate(2026, 3, 15), QTime(23, 0)),
         QStringLiteral("Data de Lançamento não permitida. Caixa fechado.\r\nUltimo "
                        "Fechamento:15/03/2026\r\nData Lançamento  :15/03/2026")},
        {Caixa, MakeDateTime(QDate(2026, 3, 2), QTime(8, 0)),
         QStringLiteral("Data de Lançamento não permitida. Caixa fechado.\r\nUltimo "
                        "Fechamento:15/03/2026\r\nData Lançamento  :02/03/2026")},
        {Caixa, MakeDateTime(QDate(2026, 3, 16), QTime(0, 0)), QString()},
        {0, MakeDateTime(QDate(2026, 3, 16), QTime(0, 0)), QStringLiteral("Informe o Caixa.")},
    };
    for (const auto &[caixa, data, mensagem] : casos) {
        SCOPED_TRACE(data.toString().toStdString());
        // The closing day comes from core's rule, read once (not read again for the message).
        const quint64 antes = dbvux().RoundTrips();
        try {
            VerificaCaixaFechado(caixa, data);
            EXPECT_TRUE(mensagem.isEmpty());
        } catch (const TExcecaoCaixaFechado &e) {
            EXPECT_EQ(e.Message(), mensagem);
            EXPECT_EQ(e.DataUltimoFechamento().date(), QDate(2026, 3, 15));
            EXPECT_EQ(e.DataLancamento(), data);
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), mensagem);
        }
        EXPECT_EQ(dbvux().RoundTrips() - antes, caixa > 0 ? 1u : 0u);
    }
}

TEST_F(ServicoEfetivacaoTest, KindFromItsText)
{
    const QList<std::tuple<QString, bool, int>> casos = {
        {"NF", true, 0}, {"se", true, 1}, {"Ct", true, 2}, {"NFE", false, 0}, {"", false, 0},
    };
    for (const auto &[texto, achou, tipo] : casos) {
        bool encontrado = !achou;
        EXPECT_EQ(static_cast<int>(RetornaTipoEfetivacao(encontrado, texto)), tipo)
            << texto.toStdString();
        EXPECT_EQ(encontrado, achou) << texto.toStdString();
    }
}

TEST_F(ServicoEfetivacaoTest, OriginMarkedWhenItsLastOpenInstalmentIsEffectivated)
{
    struct Caso
    {
        int tipo;
        const char *origem;
        const char *colunaConta;
        const char *consulta;
    };
    const QList<Caso> casos = {
        {0, "insert into nf (nfempparcod, nfparcod) values (5001, 5302) returning nfcod",
         "cprnfcod", "select coalesce(nfefetusuparcod, 0) from nf where nfcod = :0"},
        {1, "insert into serv (servempparcod) values (5001) returning servcod", "cprservcod",
         "select coalesce(servefetusuparcod, 0) from serv where servcod = :0"},
        {2, "insert into cte (cteempparcod) values (5001) returning ctecod", "cprctecod",
         "select coalesce(cteefetusuparcod, 0) from cte where ctecod = :0"},
    };
    const QDateTime data = MakeDateTime(QDate(2026, 3, 20), QTime(10, 0));
    int conta = 900;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.colunaConta);
        const int origem = Inteiro(QString::fromLatin1(caso.origem));
        // Two accounts of the origin, one instalment each, both open.
        const int primeira = ++conta;
        const int segunda = ++conta;
        for (int c : {primeira, segunda}) {
            ExecutaSQL(
                QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, ") +
                    QString::fromLatin1(caso.colunaConta) +
                    QStringLiteral(") values (5001, :0, 'CRC', 5302, :1)"),
                VarArrayOf({Variant(c), Variant(origem)}));
            ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, "
                                      "cprpgcod, cprpgv, cprpgsta) values (5001, :0, 1, 50, 'A')"),
                       Variant(c));
        }
        ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'E' where cprpgcprcod = :0"),
                   Variant(primeira));
        TServicoMarcarComoEfetivada::MarcarSeTodasEfetivadas(caso.tipo, primeira, EmpresaTeste,
                                                             data);
        EXPECT_EQ(Inteiro(QString::fromLatin1(caso.consulta), Variant(origem)), 0);
        ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'E' where cprpgcprcod = :0"),
                   Variant(segunda));
        TServicoMarcarComoEfetivada::MarcarSeTodasEfetivadas(caso.tipo, segunda, EmpresaTeste,
                                                             data);
        EXPECT_EQ(Inteiro(QString::fromLatin1(caso.consulta), Variant(origem)), Usuario);
    }
    for (int tipo : {3, -1}) {
        try {
            TServicoMarcarComoEfetivada::Marcar(tipo, 1, data);
            ADD_FAILURE() << tipo;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Não foi possível encontrar o tipo de efetivação"));
        }
    }
}

namespace {

// A grid of instalments as the callers show it: every row ticked.
void Grade(TMemTable &g, int conta, int parcelas, int tipoCobranca)
{
    g.AddField(QStringLiteral("check"), ftString, 1);
    g.AddField(QStringLiteral("cprpgcprempparcod"), ftInteger, 0);
    g.AddField(QStringLiteral("cprpgcprcod"), ftInteger, 0);
    g.AddField(QStringLiteral("cprpgcod"), ftInteger, 0);
    g.AddField(QStringLiteral("cprpgtccod"), ftInteger, 0);
    g.Open();
    for (int i = 1; i <= parcelas; ++i) {
        g.Append();
        g.FieldByName(QStringLiteral("check")).SetAsString(QStringLiteral("X"));
        g.FieldByName(QStringLiteral("cprpgcprempparcod")).SetAsInteger(EmpresaTeste);
        g.FieldByName(QStringLiteral("cprpgcprcod")).SetAsInteger(conta);
        g.FieldByName(QStringLiteral("cprpgcod")).SetAsInteger(i);
        g.FieldByName(QStringLiteral("cprpgtccod")).SetAsInteger(tipoCobranca);
        g.Post();
    }
}

} // namespace

TEST_F(ServicoEfetivacaoTest, EffectivationByCollectionType)
{
    ExecutaSQL(QStringLiteral("delete from cxmvs where cxmvscxmvcod in (select cxmvcod from cxmv "
                              "where cxmvcxcod = 7201)"));
    ExecutaSQL(QStringLiteral("delete from cxmv where cxmvcxcod = 7201"));
    ExecutaSQL(QStringLiteral("delete from cxf where cxfcxcod = 7201"));
    ExecutaSQL(QStringLiteral("insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9201, "
                              "'EFETIVACAO', 'EF') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tcbaidoc, tccancdoc, tclancx) "
                              "values (601, 'CARTEIRA', 'N', 'N', 'N'), (602, 'CANCELA', 'N', "
                              "'S', 'N'), (603, 'DINHEIRO', 'S', 'N', 'S'), (604, 'DEPOSITO', "
                              "'S', 'N', 'N') on conflict do nothing"));
    struct Caso
    {
        int modo;
        int tipoCobranca;
        QString historico; // of each document
        int movimentos;
    };
    const QList<Caso> casos = {
        {1, 601, "LA", 0},    {1, 602, "LA,EX", 0}, {1, 603, "LA,BA", 2},
        {1, 604, "LA,BA", 0}, {0, 602, "LA,EX", 0}, {0, 603, "LA", 0},
    };
    int conta = 950;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(caso.modo).arg(caso.tipoCobranca).toStdString());
        const int nf =
            Inteiro(QStringLiteral("insert into nf (nfempparcod, nfparcod) values (5001, "
                                   "5302) returning nfcod"));
        ++conta;
        ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                                  "cprnfcod, cprdocnum) values (5001, :0, 'CRC', 5302, :1, 77)"),
                   VarArrayOf({Variant(conta), Variant(nf)}));
        ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                                  "cprpgv, cprpgsta, cprpgtccod) values (5001, :0, 1, 40, 'A', "
                                  ":1), (5001, :0, 2, 60, 'A', :1)"),
                   VarArrayOf({Variant(conta), Variant(caso.tipoCobranca)}));
        TMemTable grade;
        Grade(grade, conta, 2, caso.tipoCobranca);
        TServicoEfetivacaoComContas servico(0);
        if (caso.modo == 1)
            servico.EfetivarPorTipoCobranca(Caixa, 0, grade);
        else
            servico.EfetivarSemRegrasCobranca(Caixa, 0, grade);
        EXPECT_EQ(RetornaValorSQL("select string_agg(cprpgsta, '' order by cprpgcod) from cprpg "
                                  "where cprpgcprcod = :0",
                                  Variant(conta))
                      .AsString(),
                  QStringLiteral("EE"));
        EXPECT_EQ(Inteiro("select count(distinct cdedoccod) from cde where cdecprpgcprcod = :0",
                          Variant(conta)),
                  2);
        EXPECT_EQ(
            Inteiro("select count(*) from cde join doc on doccod = cdedoccod where "
                    "cdecprpgcprcod = :0 and (select string_agg(docsdocsta, ',' order by "
                    "docsd, docsdocsta = 'LA' desc) from docs where docsdoccod = doccod) = :1 "
                    "and docsta = right(:1, 2) and doc_notafiscal = '77'",
                    VarArrayOf({Variant(conta), Variant(caso.historico)})),
            2);
        EXPECT_EQ(
            Inteiro("select count(*) from cxmv join cde on cdedoccod = cxmvdoccod join doc on "
                    "doccod = cxmvdoccod and doccxmvcod = cxmvcod where cdecprpgcprcod = :0 "
                    "and cxmvsta = 'B' and cxmvcxcod = 7201 and cxmvtcxmvcod = 9201",
                    Variant(conta)),
            caso.movimentos);
        EXPECT_EQ(Inteiro("select count(*) from nf where nfcod = :0 and nfefetusuparcod = 5301",
                          Variant(nf)),
                  1);
        // A second run over linked instalments creates nothing more.
        servico.EfetivarPorTipoCobranca(Caixa, 0, grade);
        EXPECT_EQ(Inteiro("select count(*) from cde where cdecprpgcprcod = :0", Variant(conta)), 2);
    }
}

TEST_F(ServicoEfetivacaoTest, EffectivationRefusalsWriteNothing)
{
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tcbaidoc, tccancdoc, tclancx) "
                              "values (605, 'DINHEIRO', 'S', 'N', 'S') on conflict do nothing"));
    const int nf = Inteiro(QStringLiteral("insert into nf (nfempparcod, nfparcod) values (5001, "
                                          "5302) returning nfcod"));
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                              "cprnfcod) values (5001, 990, 'CRC', 5302, :0)"),
               Variant(nf));
    ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                              "cprpgv, cprpgsta, cprpgtccod) values (5001, 990, 1, 40, 'A', 605), "
                              "(5001, 990, 2, 60, 'X', 605)"));
    struct Caso
    {
        const char *nome;
        const char *preparo;
        int caixa;
        QString mensagem;
    };
    const QList<Caso> casos = {
        {"cancelled instalment", "", Caixa, "A parcela 2 da conta 990 está cancelada."},
        {"no register", "", 0, "Informe o Caixa para Efetivação"},
        {"pending return credit", "update nf set nfvlcreddevol = 1234.5 where nfcod = %1", Caixa,
         "É necessário primeiramente fazer o desdobramento da devolução.\r\nValor Dev.:1.234,50"},
        {"closed today",
         "update nf set nfvlcreddevol = 0 where nfcod = %1; insert into cxf "
         "(cxfcxempparcod, cxfcxcod, cxfdfech) values (5001, 7201, current_date)",
         Caixa, QString()},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (*caso.preparo)
            for (const QString &sql : QString::fromUtf8(caso.preparo).split(QLatin1Char(';')))
                ExecutaSQL(QString(sql).replace(QStringLiteral("%1"), QString::number(nf)));
        TMemTable grade;
        Grade(grade, 990, 2, 605);
        TServicoEfetivacaoComContas servico(0);
        try {
            servico.EfetivarPorTipoCobranca(caso.caixa, 0, grade);
            ADD_FAILURE() << "no exception";
        } catch (const TExcecaoCaixaFechado &e) {
            EXPECT_EQ(e.DataLancamento().date(), QDate::currentDate());
            EXPECT_EQ(e.DataUltimoFechamento().date(), QDate::currentDate());
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), caso.mensagem);
        }
        EXPECT_FALSE(grade.Filtered());
        EXPECT_EQ(Inteiro("select count(*) from cde where cdecprpgcprcod = 990"), 0);
        EXPECT_EQ(Inteiro("select count(*) from cprpg where cprpgcprcod = 990 and cprpgsta = 'E'"),
                  0);
        EXPECT_FALSE(dbvux().InTransaction());
    }
}

TEST_F(ServicoEfetivacaoTest, TwoStationsEffectivatingTheSameInstalment)
{
    ExecutaSQL(QStringLiteral("insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9201, "
                              "'EFETIVACAO', 'EF') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tcbaidoc, tccancdoc, tclancx) "
                              "values (606, 'DINHEIRO', 'S', 'N', 'S') on conflict do nothing"));
    const int nf = Inteiro(QStringLiteral("insert into nf (nfempparcod, nfparcod) values (5001, "
                                          "5302) returning nfcod"));
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                              "cprnfcod) values (5001, 995, 'CRC', 5302, :0)"),
               Variant(nf));
    ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                              "cprpgv, cprpgsta, cprpgtccod) values (5001, 995, 1, 80, 'A', 606)"));

    const int docAntes = Inteiro(QStringLiteral("select coalesce(max(doccod), 0) from doc"));
    const int mvAntes = Inteiro(QStringLiteral("select coalesce(max(cxmvcod), 0) from cxmv"));
    // The other cashier's effectivation holds the instalment and writes its document, link and
    // movement; it commits while this station's run waits for the instalment.
    TDatabase &outra = TestDatabase::OutraEstacao();
    outra.Execute(QStringLiteral("begin"));
    outra.Execute(QStringLiteral("select 1 from cprpg where cprpgcprempparcod = 5001 and "
                                 "cprpgcprcod = 995 and cprpgcod = 1 for update"));
    outra.Execute(QStringLiteral("insert into doc (doccod, docempparcod, doctipo, docsta, docv) "
                                 "values (nextval('seq_doc'), 5001, 'CRC', 'BA', 80)"));
    outra.Execute(QStringLiteral("insert into cde values (5001, 995, 1, currval('seq_doc'))"));
    outra.Execute(QStringLiteral("insert into cxmv (cxmvcod, cxmvempparcod, cxmvtcxmvcod, "
                                 "cxmvsta, cxmvtipo, cxmvcxcod, cxmvdlanc, cxmv_d_conc, cxmvv, "
                                 "cxmvdoccod) values (nextval('seq_cxmv'), 5001, 9201, 'B', 'C', "
                                 "7201, now(), current_date, 80, currval('seq_doc'))"));
    outra.Execute(QStringLiteral("update cprpg set cprpgsta = 'E' where cprpgcprcod = 995"));
    std::thread confirma([&outra] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        outra.Execute(QStringLiteral("commit"));
    });
    TMemTable grade;
    Grade(grade, 995, 1, 606);
    QElapsedTimer relogio;
    relogio.start();
    try {
        TServicoEfetivacaoComContas(0).EfetivarPorTipoCobranca(Caixa, 0, grade);
    } catch (...) {
        confirma.join();
        throw;
    }
    const qint64 espera = relogio.elapsed();
    confirma.join();
    EXPECT_GE(espera, 400); // it did wait for the other station
    EXPECT_EQ(Inteiro("select count(*) from cde where cdecprpgcprcod = 995"), 1);
    EXPECT_EQ(Inteiro("select count(*) from doc where doccod > :0", Variant(docAntes)), 1);
    EXPECT_EQ(Inteiro("select count(*) from cxmv where cxmvcod > :0", Variant(mvAntes)), 1);
    EXPECT_EQ(Inteiro("select count(*) from cprpg where cprpgcprcod = 995 and cprpgsta = 'E'"), 1);
    EXPECT_EQ(
        Inteiro("select count(*) from nf where nfcod = :0 and nfefetusuparcod = 5301", Variant(nf)),
        1);
}
