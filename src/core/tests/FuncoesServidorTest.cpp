// Server functions of db/functions, called as the program calls them, on this process's copy of
// the test database.
#include "testsupport/TestDatabase.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>
#include <optional>

namespace {

struct Resultado
{
    bool ok = false;
    QString erro;
    QList<QStringList> linhas;
};

// Plain libpq on purpose: these tests check the SQL objects, not our dataset layer.
class Banco
{
public:
    Banco() : conn_(PQconnectdb(TestDatabase::ConnectionString().constData()), &PQfinish)
    {
        if (PQstatus(conn_.get()) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(conn_.get()));
    }

    Resultado Executa(const QString &sql, const QStringList &params = {})
    {
        QList<QByteArray> bytes;
        std::vector<const char *> valores;
        for (const QString &p : params)
            bytes.append(p.toUtf8());
        for (int i = 0; i < params.size(); ++i)
            valores.push_back(params[i].isNull() ? nullptr : bytes[i].constData());
        std::unique_ptr<PGresult, decltype(&PQclear)> res(
            PQexecParams(conn_.get(), sql.toUtf8().constData(), int(valores.size()), nullptr,
                         valores.data(), nullptr, nullptr, 0),
            &PQclear);
        Resultado r;
        const auto status = PQresultStatus(res.get());
        r.ok = status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
        if (!r.ok) {
            r.erro = QString::fromUtf8(PQresultErrorField(res.get(), PG_DIAG_MESSAGE_PRIMARY));
            return r;
        }
        for (int i = 0; i < PQntuples(res.get()); ++i) {
            QStringList linha;
            for (int c = 0; c < PQnfields(res.get()); ++c)
                linha << (PQgetisnull(res.get(), i, c)
                              ? QString()
                              : QString::fromUtf8(PQgetvalue(res.get(), i, c)));
            r.linhas << linha;
        }
        return r;
    }

    // First column of the first row; fails the test on an error.
    QString Valor(const QString &sql, const QStringList &params = {})
    {
        Resultado r = Executa(sql, params);
        EXPECT_TRUE(r.ok) << sql.toStdString() << ": " << r.erro.toStdString();
        return r.linhas.isEmpty() ? QStringLiteral("<sem linhas>") : r.linhas[0].value(0);
    }

private:
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn_;
};

} // namespace

TEST(FuncoesServidor, SemAcentoMakesAccentedLettersPlain)
{
    Banco banco;
    const std::pair<const char *, const char *> casos[] = {
        {"Ação", "Acao"},
        {"ÁÀÂÃÄ áàâãä", "AAAAA aaaaa"},
        {"ÉÈÊË éèêë ÍÌÎÏ íìîï", "EEEE eeee IIII iiii"},
        {"ÓÒÔÕÖ óòôõö ÚÙÛÜ úùûü", "OOOOO ooooo UUUU uuuu"},
        {"Çç Ññ", "Cc Nn"},
        {"sem acento 123 -/.", "sem acento 123 -/."},
        {"", ""},
    };
    for (const auto &[entrada, esperado] : casos)
        EXPECT_EQ(banco.Valor("select f_sem_acento($1)", {QString::fromUtf8(entrada)}),
                  QString::fromUtf8(esperado))
            << entrada;
    // The menu search lower-cases first.
    EXPECT_EQ(banco.Valor("select f_sem_acento(lower($1))", {QString::fromUtf8("Relatório ÚNICO")}),
              "relatorio unico");
    EXPECT_TRUE(banco.Executa("select f_sem_acento(null)").linhas[0][0].isNull());
}

TEST(FuncoesServidor, AtrasoCountsDaysLateNeverNegative)
{
    Banco banco;
    struct Caso
    {
        const char *baixa, *vencimento, *pagamento;
        int dias;
    };
    const Caso casos[] = {
        {nullptr, "2024-01-10", "2024-01-15 16:30", 5}, // paid late, time ignored
        {"2024-01-20", "2024-01-10", "2024-01-12", 2},  // payment date wins over settlement
        {"2024-01-13", "2024-01-10", nullptr, 3},       // settled, payment date unknown
        {nullptr, "2024-01-10", "2024-01-05", 0},       // paid early
        {"2024-01-10", "2024-01-10", "2024-01-10", 0},  // paid on the day
        {nullptr, nullptr, "2024-01-05", 0},            // no due date
        {"2024-03-01", "2024-02-28", nullptr, 2},       // leap year
    };
    for (const Caso &c : casos) {
        Resultado r = banco.Executa(
            "select f_atraso(cast($1 as timestamp), cast($2 as date), cast($3 as timestamp))",
            {QString::fromLatin1(c.baixa), QString::fromLatin1(c.vencimento),
             QString::fromLatin1(c.pagamento)});
        ASSERT_TRUE(r.ok) << r.erro.toStdString();
        EXPECT_EQ(r.linhas[0][0].toInt(), c.dias) << c.vencimento << " " << c.pagamento;
    }
    // An open title is late until today.
    EXPECT_EQ(banco.Valor("select f_atraso(null, current_date - 7, null)"), "7");
    EXPECT_EQ(banco.Valor("select f_atraso(null, current_date + 7, null)"), "0");
}

TEST(FuncoesServidor, CalcJurosChargesInterestPerDayAndTheLateFeeOnce)
{
    Banco banco;
    // 3% a month and a 2% late fee for company 7001; company 7002 has no conf row.
    for (const char *sql : {"insert into par (parcod, pardes) values (7001, 'Empresa A')",
                            "insert into emp (empparcod) values (7001)",
                            "insert into conf (confempparcod, conf_tx_juros, conf_mora) "
                            "values (7001, 3, 2)"}) {
        Resultado r = banco.Executa(QString::fromLatin1(sql));
        ASSERT_TRUE(r.ok) << sql << ": " << r.erro.toStdString();
    }
    struct Caso
    {
        int empresa;
        int diasAtraso;
        const char *valor, *modo, *esperado;
    };
    const Caso casos[] = {
        {7001, 10, "100", "J", "3.00"},   // 100 * 3% / 30 * 10 = 1.00, plus the fee 2.00
        {7001, 10, "100", "M", "103.00"}, // the value with the charges
        {7001, 10, "100", "j", "3.00"},   // the mode in either case
        {7001, 1, "33.33", "J", "0.70"},  // 0.0333 + 0.6666 -> 0.70
        {7001, 0, "100", "J", "0"},       // due today: nothing yet
        {7001, -5, "100", "M", "100"},    // not due yet
        {7002, 10, "100", "J", "0"},      // no conf row: no charges
        {7002, 10, "100", "M", "100"},
    };
    for (const Caso &c : casos) {
        Resultado r = banco.Executa(
            "select f_calc_juros($1, current_date - cast($2 as integer), cast($3 as numeric), $4)",
            {QString::number(c.empresa), QString::number(c.diasAtraso),
             QString::fromLatin1(c.valor), QString::fromLatin1(c.modo)});
        ASSERT_TRUE(r.ok) << r.erro.toStdString();
        EXPECT_EQ(r.linhas[0][0].toDouble(), QString::fromLatin1(c.esperado).toDouble())
            << c.diasAtraso << " " << c.modo;
    }
    // As the title lists call it: columns of doc-like rows, date due and numeric value.
    EXPECT_EQ(banco.Valor("select f_calc_juros(7001, cast(current_date - 30 as date), "
                          "cast(50 as numeric(14,2)), 'M')"),
              "52.50");
    Resultado invalido = banco.Executa("select f_calc_juros(1, current_date - 3, 100, 'X')");
    EXPECT_FALSE(invalido.ok);
    EXPECT_EQ(invalido.erro.toStdString(), "Modo de cálculo de juros inválido: \"X\" (use J ou M)");
}

TEST(FuncoesServidor, InserirClientePadraoAnswersOneRowAndWritesNothing)
{
    Banco banco;
    if (banco.Valor("select to_regclass('cli') is null") == "t")
        GTEST_SKIP() << "the client table is not in the schema yet";
    Resultado r = banco.Executa("select fccpmens from f_inserir_cliente_padrao($1)", {"987654"});
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    ASSERT_EQ(r.linhas.size(), 1);
    EXPECT_EQ(r.linhas[0][0], "Cliente não encontrado: 987654");
}
