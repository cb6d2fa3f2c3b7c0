/*
 * Computes the movable feasts from Easter, stores them per year, and answers which dates are
 * holidays or working days. FeriadosPeriodo holds the single holiday query; DiaFeriado, DiaUtil,
 * ProximoDiaUtil and DiasUteisMes build on it, adding their own weekend rules in C++. The movable
 * feasts count as holidays only once GeraFeriadosMoveis has written them to the table, since the
 * query does not compute Easter. The overloads without a database argument forward to the shared
 * connection.
 */
#include "shell/Feriados.h"

#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTransactionScope.h"
#include "platform/db/TUpdateSQL.h" // TQuery.h needs it complete
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <QSet>

namespace {

// The holiday rule, as one statement over the days of a period. The texts of `feriados` are
// read through CASE so that a row holding something other than a number is simply not a
// holiday instead of making the cast fail for every caller.
const char *const kSqlFeriadosPeriodo =
    "with fer as (\n"
    "    select case when fer_dia ~ '^ *[0-9]{1,2} *$' then cast(trim(fer_dia) as integer) end as "
    "dia,\n"
    "           coalesce(upper(trim(fer_dia)) = '2D', false) as segundo_domingo,\n"
    "           case when fer_mes ~ '^ *[0-9]{1,2} *$' then cast(trim(fer_mes) as integer) end as "
    "mes,\n"
    "           nullif(trim(fer_ano), '') is null as todos_anos,\n"
    "           case when fer_ano ~ '^ *[0-9]{1,4} *$' then cast(trim(fer_ano) as integer) end as "
    "ano\n"
    "    from feriados\n"
    "), dias as (\n"
    "    select cast(g as date) as dia\n"
    "    from generate_series(cast(:inicio as date), cast(:fim as date), interval '1 day') as g\n"
    ")\n"
    "select dias.dia\n"
    "from dias\n"
    "where exists (select 1 from fer\n"
    "              where fer.mes = extract(month from dias.dia)\n"
    "                and (fer.todos_anos or fer.ano = extract(year from dias.dia))\n"
    "                and (fer.dia = extract(day from dias.dia)\n"
    "                     or (fer.segundo_domingo and extract(isodow from dias.dia) = 7\n"
    "                         and extract(day from dias.dia) between 8 and 14)))\n"
    "   or exists (select 1 from feriadosmv\n"
    "              where fermv_data >= dias.dia and fermv_data < dias.dia + 1)\n"
    "order by dias.dia";

// Longest stretch ProximoDiaUtil looks ahead before it gives up on the holiday table.
constexpr int kJanelaBusca = 62;
// Number of consecutive windows tried: 12 of 62 days cover 744 days from the starting date.
constexpr int kJanelasMaximas = 12;

bool FimDeSemana(const QDate &data)
{
    const int dia = data.dayOfWeek(); // Monday 1 … Sunday 7
    return dia == 6 || dia == 7;
}

} // namespace

// Works in truncating integer divisions, so the order of operations matters. For 2024: a = 10, b =
// 20, c = 24, h = 4, l = 5, m = 0, which gives n = 123; 123 / 31 = 3 and 123 % 31 + 1 = 31, that
// is March 31.
QDate DataPascoa(int ano)
{
    const int a = ano % 19;
    const int b = ano / 100;
    const int c = ano % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    // h is at most 29 and k at most 3, so the 32 keeps the dividend from going negative and l
    // stays within 0 to 6.
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    // 114 is 3 * 31 + 21, which stands for March 22, the earliest Easter. From 124 on the division
    // gives month 4, so 124 is April 1.
    const int n = h + l - 7 * m + 114;
    return EncodeDate(ano, n / 31, n % 31 + 1);
}

// For 2024, with Easter on March 31, the results are February 13, March 29, March 31 and May 30;
// addDays takes care of month ends and leap years.
QDate DataFeriadoMovel(int tipo, int ano)
{
    switch (tipo) {
    case fmCarnaval:
        return DataPascoa(ano).addDays(-47);
    case fmSextaFeiraSanta:
        return DataPascoa(ano).addDays(-2);
    case fmPascoa:
        return DataPascoa(ano);
    case fmCorpusChristi:
        return DataPascoa(ano).addDays(60);
    default:
        return QDate();
    }
}

void GeraFeriadosMoveis(TDatabase &database, int ano)
{
    static const struct
    {
        int tipo;
        const char *descricao;
    } kMoveis[] = {{fmCarnaval, "CARNAVAL"},
                   {fmSextaFeiraSanta, "SEXTA-FEIRA SANTA"},
                   {fmPascoa, "PASCOA"},
                   {fmCorpusChristi, "CORPUS CRISTI"}};

    // Compute first: a year the computus cannot take raises before anything is touched.
    QList<QDate> datas;
    for (const auto &movel : kMoveis)
        datas.append(DataFeriadoMovel(movel.tipo, ano));

    const QString anoTexto = QString::number(ano);
    TTransactionScope transacao(database);
    // Workstations starting together would both find the year empty: the check and the
    // inserts run under a lock of the year, held until the transaction ends.
    database.Execute(QStringLiteral("select pg_advisory_xact_lock(hashtext('feriados_moveis'), "
                                    "cast(:0 as integer))"),
                     Variant(ano));

    // One "N" row of the year is enough to skip all four inserts, so generating a year again
    // requires deleting its rows first.
    TQuery existe(&database);
    existe.SQL().Add(
        QStringLiteral("select fer_id from feriados where fer_fixo ='N' and fer_ano =:0 limit 1"));
    existe.Params()[0].SetAsString(anoTexto);
    existe.Open();
    if (existe.IsEmpty()) {
        // datas was filled in the order of kMoveis, so index i pairs each description with its
        // date. Carnival of 2024 is stored as day "13", month "2", year "2024".
        for (int i = 0; i < int(datas.size()); ++i) {
            database.Execute(
                QStringLiteral("insert into feriados (fer_id, fer_desc, fer_fixo, fer_dia, "
                               "fer_mes, fer_ano) values (nextval('seq_feriados'), :0, :1, "
                               ":2, :3, :4)"),
                VarArrayOf({Variant(QString::fromLatin1(kMoveis[i].descricao)),
                            Variant(QStringLiteral("N")), Variant(QString::number(datas[i].day())),
                            Variant(QString::number(datas[i].month())), Variant(anoTexto)}));
        }
    }
    existe.Close();
    transacao.Commit();
}

// Matches the year as text. Rows without a year, which apply to every year, stay, and so do those
// of `feriadosmv`.
int ApagaFeriadosAno(TDatabase &database, int ano)
{
    return database.Execute(QStringLiteral("delete from feriados where fer_ano = :0"),
                            Variant(QString::number(ano)));
}

QList<QDate> FeriadosPeriodo(TDatabase &database, const QDate &inicio, const QDate &fim)
{
    QList<QDate> feriados;
    // An invalid or reversed period gives an empty list without a query, so DiaFeriado answers
    // false for an invalid date.
    if (!inicio.isValid() || !fim.isValid() || fim < inicio)
        return feriados;
    TQuery query(&database);
    // The statement walks the days and tests each with exists, so a day matched by several rows
    // comes back once. A "2D" row for month 5 yields May 12 in 2024: the Sunday whose day lies
    // between 8 and 14.
    query.SQL().SetText(QString::fromLatin1(kSqlFeriadosPeriodo));
    query.ParamByName(QStringLiteral("inicio")).SetAsDate(inicio);
    query.ParamByName(QStringLiteral("fim")).SetAsDate(fim);
    query.Open();
    for (query.First(); !query.Eof(); query.Next())
        feriados.append(query.Fields(0).AsDate());
    query.Close();
    return feriados;
}

bool DiaFeriado(TDatabase &database, const QDate &data)
{
    return !FeriadosPeriodo(database, data, data).isEmpty();
}

bool DiaUtil(TDatabase &database, bool comFeriado, const QDate &data)
{
    // The weekend test comes first and spares the query. Saturday is not a working day here
    // whatever the company's flag says; only DiasUteisMes takes that flag into account.
    if (FimDeSemana(data))
        return false;
    return !comFeriado || !DiaFeriado(database, data);
}

// Reads the holidays one window at a time instead of one query per day; without comFeriado it
// reads none. From Good Friday, March 29, 2024, stored as a holiday, it passes the weekend and
// returns Monday, April 1, unless that is a holiday too.
QDate ProximoDiaUtil(TDatabase &database, bool comFeriado, const QDate &data)
{
    QDate dia = data;
    for (int janela = 0; janela < kJanelasMaximas; ++janela) {
        // Both ends belong to the window, hence the minus one: dia to dia + 61 is 62 days.
        const QDate fim = dia.addDays(kJanelaBusca - 1);
        QSet<QDate> feriados;
        if (comFeriado) {
            const QList<QDate> lista = FeriadosPeriodo(database, dia, fim);
            feriados = QSet<QDate>(lista.begin(), lista.end());
        }
        // dia is not reset: when the loop runs out it stands on the day after fim, where the next
        // window starts.
        for (; dia <= fim; dia = dia.addDays(1)) {
            if (!FimDeSemana(dia) && !feriados.contains(dia))
                return dia;
        }
    }
    // Only a holiday table that covers every weekday of years ends here.
    throw Exception(QStringLiteral("Não foi encontrado um dia útil a partir de %1.")
                        .arg(FormatDateTime(QStringLiteral("dd/mm/yyyy"), data)));
}

bool EmpresaTrabalhaSabado(TDatabase &database, int codigoEmpresa)
{
    TQuery query(&database);
    query.SQL().Add(QStringLiteral("select conf_trab_sabado from conf where confempparcod =:0"));
    query.Params()[0].SetAsInteger(codigoEmpresa);
    query.Open();
    // A company without a `conf` row counts as not working on Saturdays, as does any value other
    // than "S".
    return !query.IsEmpty() && query.Fields(0).AsString() == QLatin1String("S");
}

QList<int> DiasUteisMes(TDatabase &database, int codigoEmpresa, int ano, int mes,
                        bool *trabalhaSabado)
{
    const QDate inicio = EncodeDate(ano, mes, 1);
    const QDate fim = EncodeDate(ano, mes, DaysInAMonth(ano, mes));

    const bool sabado = EmpresaTrabalhaSabado(database, codigoEmpresa);
    if (trabalhaSabado)
        *trabalhaSabado = sabado;

    // One query covers the whole month; the set then makes the test for each day a lookup.
    const QList<QDate> lista = FeriadosPeriodo(database, inicio, fim);
    const QSet<QDate> feriados(lista.begin(), lista.end());

    QList<int> dias;
    for (QDate dia = inicio; dia <= fim; dia = dia.addDays(1)) {
        const int semana = dia.dayOfWeek();
        // With only Good Friday and Easter stored as holidays, March 2024 has 20 working days, or
        // 25 when the company works on Saturdays. Easter changes nothing, as Sundays are left out
        // anyway.
        if (semana == 7 || (semana == 6 && !sabado) || feriados.contains(dia))
            continue;
        dias.append(dia.day());
    }
    return dias;
}

void GeraFeriadosMoveis(int ano)
{
    GeraFeriadosMoveis(dbvux(), ano);
}

int ApagaFeriadosAno(int ano)
{
    return ApagaFeriadosAno(dbvux(), ano);
}

bool DiaFeriado(const QDate &data)
{
    return DiaFeriado(dbvux(), data);
}

bool DiaUtil(bool comFeriado, const QDate &data)
{
    return DiaUtil(dbvux(), comFeriado, data);
}

QDate ProximoDiaUtil(bool comFeriado, const QDate &data)
{
    return ProximoDiaUtil(dbvux(), comFeriado, data);
}

QList<int> DiasUteisMes(int ano, int mes)
{
    bool sabado = false;
    QList<int> dias = DiasUteisMes(dbvux(), Sessao.CodigoEmpresa, ano, mes, &sabado);
    // Set only after the call has returned, so a database error leaves the session's flag as it
    // was.
    Sessao.TrabalhaSabado = sabado;
    return dias;
}

QString TMesUtil::NomeMes(int mes)
{
    static const char *const kNomes[] = {"Janeiro",  "Fevereiro", "Março",    "Abril",
                                         "Maio",     "Junho",     "Julho",    "Agosto",
                                         "Setembro", "Outubro",   "Novembro", "Dezembro"};
    // Must come before the lookup, since mes - 1 indexes the array directly.
    if (mes < 1 || mes > 12)
        return QString();
    // The names are decoded as UTF-8 because "Março" holds a character outside ASCII.
    return QString::fromUtf8(kNomes[mes - 1]);
}
