/*
 * Runs SQL statements given as text and hands back values, rows, open queries or a yes or no. A
 * call builds its own query, either plain or of the prepared kind. RetornaValorSQL, its prepared
 * twin and RetornaLinhaSQL open it through AbreTabela, which shows the hourglass, logs failures
 * and rewords them for the user; existence tests, the AbreConsulta functions and executed
 * statements use Open or ExecSQL directly, so their errors arrive unchanged. AbreQuery also goes
 * through AbreTabela, but on the connection of TControleTransacao instead of the shared one.
 */
#include "core/data/ConsultaSQL.h"
#include "core/data/ArraySQL.h"
#include "core/data/ConsultaPreparada.h"

#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TQueryPreparada.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLocale>

#include <utility>

namespace {

std::unique_ptr<TQuery> NovaQuery(TDatabase &banco, const QString &sql, const Variant &params)
{
    auto query = std::make_unique<TQuery>(&banco);
    query->SQL().SetText(sql);
    query->Params().SetValues(params);
    return query;
}

// Turns NULL into the empty value of the field's kind: a NULL integer reads 0, a NULL text the
// empty string, a NULL date the day of DataNula.
Variant ValorPadrao(const TField &campo)
{
    if (!campo.IsNull())
        return campo.Value();
    switch (campo.DataType()) {
    case ftString:
    case ftFixedChar:
    case ftMemo:
    case ftBlob:
        return Variant(QString());
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return Variant(0);
    case ftFloat:
    case ftCurrency:
        return Variant(0.0);
    case ftBoolean:
        return Variant(false);
    case ftDate:
        return Variant(DataNula().date());
    case ftTime:
        return Variant(QTime(0, 0));
    case ftDateTime:
        return Variant(DataNula());
    default:
        return Variant(); // unassigned, as for kinds without a default
    }
}

// The hourglass while a dataset opens; the previous cursor comes back in every case.
class CursorEspera
{
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; nested openings
    // unwind in turn.
    CursorEspera() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~CursorEspera() { QGuiApplication::restoreOverrideCursor(); }
};

QString TextoSQL(TDataSet &dataSet)
{
    if (auto *query = qobject_cast<TQuery *>(&dataSet))
        return query->SQL().Text();
    return QString();
}

} // namespace

namespace {

// The first row of an opened query as RetornaValorSQL gives it: the value, or an array of the
// values when the statement returns more than one column.
Variant ValoresPrimeiraLinhaSQL(TQuery &query)
{
    query.First();
    const int colunas = query.FieldCount();
    if (colunas == 1)
        return ValorPadrao(query.Fields(0));
    // The array keeps the column order: a NULL integer followed by the text A gives 0, A.
    QList<Variant> valores;
    for (int i = 0; i < colunas; ++i)
        valores << ValorPadrao(query.Fields(i));
    return VarArrayOf(valores);
}

std::unique_ptr<TQuery> NovaQueryPreparada(const QString &sql, const Variant &params)
{
    std::unique_ptr<TQuery> query = std::make_unique<TQueryPreparada>(&dbvux());
    query->SQL().SetText(sql);
    query->Params().SetValues(params);
    return query;
}

} // namespace

Variant RetornaValorSQL(const QString &sql, const Variant &params)
{
    auto query = NovaQuery(dbvux(), sql, params);
    AbreTabela(*query);
    return ValoresPrimeiraLinhaSQL(*query);
}

std::optional<Variant> RetornaLinhaSQL(const QString &sql, const Variant &params)
{
    auto query = NovaQuery(dbvux(), sql, params);
    AbreTabela(*query);
    // No row gives nullopt, so the caller can tell it from a row whose value is NULL. NULLs are
    // not replaced here: a NULL integer stays NULL, where RetornaValorSQL gives 0.
    if (query->IsEmpty())
        return std::nullopt;
    query->First();
    const int colunas = query->FieldCount();
    if (colunas == 1)
        return query->Fields(0).Value();
    QList<Variant> valores;
    for (int i = 0; i < colunas; ++i)
        valores << query->Fields(i).Value();
    return VarArrayOf(valores);
}

Variant RetornaValorSQLPreparado(const QString &sql, const Variant &params)
{
    auto query = NovaQueryPreparada(sql, params);
    AbreTabela(*query);
    return ValoresPrimeiraLinhaSQL(*query);
}

void ExecutaSQLPreparado(const QString &sql, const Variant &params)
{
    NovaQueryPreparada(sql, params)->ExecSQL();
}

bool ExisteRegistroSQLPreparado(const QString &sql, const Variant &params)
{
    auto query = NovaQueryPreparada(sql, params);
    query->Open();
    return !query->IsEmpty();
}

bool ExisteRegistroSQL(const QString &sql, const Variant &params)
{
    auto query = NovaQuery(dbvux(), sql, params);
    query->Open();
    return !query->IsEmpty();
}

std::unique_ptr<TQuery> AbreConsultaSQL(const QString &sql, const Variant &params)
{
    auto query = NovaQuery(dbvux(), sql, params);
    query->Open();
    return query;
}

std::unique_ptr<TQuery> AbreConsultaPreparada(const QString &sql, const Variant &params)
{
    auto query = NovaQueryPreparada(sql, params);
    query->Open();
    return query;
}

void ExecutaSQL(const QString &sql, const Variant &params)
{
    auto query = NovaQuery(dbvux(), sql, params);
    query->ExecSQL();
}

namespace {

// A lost connection as the clerk reads it.
const QString MensagemConexaoPerdida = QStringLiteral("Perda de conexão com o servidor.");

} // namespace

bool AbreTabela(TDataSet &dataSet)
{
    // An open dataset is left as it is, without a refresh or a change of cursor.
    if (dataSet.Active())
        return true;
    // The statement never reaches the user: it goes to the log with the error.
    const auto mensagem = [&dataSet](const QString &erro, const QString &texto) {
        qWarning("Erro na abertura da tabela: %s\n%s", qUtf8Printable(erro),
                 qUtf8Printable(TextoSQL(dataSet)));
        return texto;
    };
    const auto abertura = [](const QString &erro) {
        return QStringLiteral("Erro na abertura da tabela\r\r") + erro;
    };
    // The clerk's failures: the Portuguese text alone; a refusal the program names (a number
    // beyond its column …) in its Portuguese text.
    const auto mensagemBanco = [&mensagem, &abertura](const EDatabaseError &e, bool doServidor) {
        // A lost connection is tested first, so its text wins over any refusal the same error
        // might match.
        if (e.ConnectionLost())
            return mensagem(e.Message(), MensagemConexaoPerdida);
        // doServidor is false for errors that are not an EDBEngineError; with state 22021 their
        // own message is shown, without the prefix.
        if (!doServidor && e.SqlState() == QLatin1String("22021"))
            return mensagem(e.Message(), e.Message());
        // When recusa is empty, the error's own message follows the prefix instead.
        const QString recusa = TextoRecusaBanco(e);
        return mensagem(e.Message(), abertura(recusa.isEmpty() ? e.Message() : recusa));
    };
    CursorEspera espera;
    try {
        // The catches run from special to general: an EDBEngineError is also an EDatabaseError and
        // would lose its type in the later one.
        dataSet.Open();
    } catch (const EAbort &) {
        throw; // a handler that aborted on purpose stays silent
    } catch (const EDBEngineError &e) {
        EDBEngineError novo(mensagemBanco(e, true), e.SqlState(), e.ConnectionLost());
        // The new exception keeps the type, state and diagnostics of the old one, so callers can
        // still inspect them; only the message changes.
        novo.SetDiagnostics(e.TableName(), e.ConstraintName(), e.ColumnName(), e.Detail(),
                            e.Command());
        throw novo;
    } catch (const EDatabaseError &e) {
        EDatabaseError novo(mensagemBanco(e, false), e.SqlState(), e.ConnectionLost());
        novo.SetDiagnostics(e.TableName(), e.ConstraintName(), e.ColumnName(), e.Detail(),
                            e.Command());
        throw novo;
    } catch (const Exception &e) {
        throw Exception(mensagem(e.Message(), abertura(e.Message())));
    }
    return dataSet.Active();
}

std::unique_ptr<TQuery> AbreQuery(const QString &sql)
{
    TDatabase *banco = TControleTransacao::Banco();
    if (!banco)
        throw Exception(QStringLiteral("Banco de dados das transações não definido."));
    auto query = std::make_unique<TQuery>(banco);
    query->SQL().SetText(sql);
    AbreTabela(*query);
    return query;
}

namespace {
// Returns a reference to the one stored clock, so that DefineRelogioServidor can replace it in
// place.
TRelogioServidor &RelogioServidor()
{
    static TRelogioServidor relogio;
    return relogio;
}
} // namespace

TRelogioServidor DefineRelogioServidor(TRelogioServidor relogio)
{
    // Gives back the previous clock, so a caller can restore it with a second call.
    return std::exchange(RelogioServidor(), std::move(relogio));
}

QDateTime DataHoraServidor()
{
    // A clock that was set answers alone, with no query.
    if (RelogioServidor())
        return RelogioServidor()();
    auto query = NovaQueryPreparada(QStringLiteral("select now() as data;"), Variant());
    query->Open();
    return query->FieldByName(QStringLiteral("data")).AsDateTime();
}

QString ArrayValoresSQL(const QList<Variant> &valores)
{
    QStringList elementos;
    for (const Variant &v : valores) {
        // NULL stays outside quotes: within quotes it would be a four-letter text.
        if (v.IsNull()) {
            elementos << QStringLiteral("NULL");
            continue;
        }
        // Writes the shortest digits that read back as the same double: 0.1 is written 0.1, with
        // no rounding tail.
        QString texto = v.Type() == VarType::Double
                            ? QString::number(v.AsFloat(), 'g', QLocale::FloatingPointShortest)
                            : v.AsString();
        // Backslashes go first; done second, this step would double the ones added before quotes.
        // The text a"b becomes a\"b.
        texto.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        texto.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        elementos << QLatin1Char('"') + texto + QLatin1Char('"');
    }
    // An empty list gives {}; the integer 7, a null and the text x give {"7",NULL,"x"}.
    return QLatin1Char('{') + elementos.join(QLatin1Char(',')) + QLatin1Char('}');
}
