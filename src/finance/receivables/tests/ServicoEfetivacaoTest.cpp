#include "core/tests/ValidacaoTestSupport.h"

#include "core/Sessao.h"
#include "finance/receivables/ServicoEfetivacao.h"
#include "platform/rtl/DateUtils.h"

namespace {

constexpr int Usuario = 5301;
constexpr int Cliente = 5302;
constexpr int Caixa = 7201; // closed up to 2026-03-15

int Conta(const QString &sql, const Variant &params = Variant())
{
    return RetornaValorSQL(sql, params).AsInteger();
}

class ServicoEfetivacaoTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        for (const char *sql : {
                 "insert into par (parcod, pardes, parcnpjcpf) values (5302, 'CLIENTE', "
                 "'11144477735') on conflict do nothing",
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
        const int origem = Conta(QString::fromLatin1(caso.origem));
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
        EXPECT_EQ(Conta(QString::fromLatin1(caso.consulta), Variant(origem)), 0);
        ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'E' where cprpgcprcod = :0"),
                   Variant(segunda));
        TServicoMarcarComoEfetivada::MarcarSeTodasEfetivadas(caso.tipo, segunda, EmpresaTeste,
                                                             data);
        EXPECT_EQ(Conta(QString::fromLatin1(caso.consulta), Variant(origem)), Usuario);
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
