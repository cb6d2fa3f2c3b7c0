/*
 * Turns the SQL resources into a loaded database over a libpq connection that the caller opens and
 * closes. Script text goes from readResource through SplitStatements to exec, which sends one
 * statement at a time so that an error can name its file and line. LoadAll, LoadDemo and the first
 * part of GrantReportReading do their work inside inTransaction, and refused statements come out
 * as LoadError. LoadAll stores SchemaHash in the database, where StoredHash finds it again for
 * comparison.
 */
#include "app/SchemaLoader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>
#include <cstdlib>
#include <libpq-fe.h>

namespace SchemaLoader {

LoadError::LoadError(const QString &f, int l, const QString &m)
    : std::runtime_error(QStringLiteral("%1:%2: %3").arg(f).arg(l).arg(m).toStdString())
    , file(f)
    , line(l)
    , message(m)
{
}

QList<Statement> SplitStatements(const QString &s)
{
    QList<Statement> out;
    QString current;
    int line = 1;
    // Zero means that the current statement has no visible character yet; real lines count from 1.
    int startLine = 0;
    const int n = s.size();
    // Copied text goes through here so that the line count stays right. The start line is taken
    // before a newline is counted, and leading blanks do not set it.
    auto append = [&](QChar c) {
        if (startLine == 0 && !c.isSpace())
            startLine = line;
        current += c;
        if (c == QLatin1Char('\n'))
            ++line;
    };
    // Blank text yields no statement, so ";;" or a script ending in ";" adds nothing empty to the
    // list. The start line is reset even then.
    auto flush = [&]() {
        const QString t = current.trimmed();
        if (!t.isEmpty())
            out.append({t, startLine});
        current.clear();
        startLine = 0;
    };
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i; // comments are dropped; the newline is kept by the next loop
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            int depth = 0;
            while (i < n) {
                if (s[i] == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
                    ++depth;
                    i += 2;
                    continue;
                }
                if (s[i] == QLatin1Char('*') && i + 1 < n && s[i + 1] == QLatin1Char('/')) {
                    i += 2;
                    if (--depth == 0)
                        break;
                    continue;
                }
                // These characters bypass append, so the line is counted by hand, or later
                // statements would report too low a line. The space keeps the words on both sides
                // of the comment apart.
                if (s[i] == QLatin1Char('\n'))
                    ++line, current += QLatin1Char(' ');
                ++i;
            }
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Only a string with the E prefix treats a backslash as an escape. The character
            // before the E is checked so that an E ending a longer word does not count as the
            // prefix.
            const bool escapes = c == QLatin1Char('\'') && i > 0 &&
                                 (s[i - 1] == QLatin1Char('E') || s[i - 1] == QLatin1Char('e')) &&
                                 (i < 2 || !s[i - 2].isLetterOrNumber());
            append(c);
            ++i;
            while (i < n) {
                // The backslash and the character after it are copied as a pair, so in E'a\';b'
                // the escaped quote does not close the string and the ';' stays inside.
                if (escapes && s[i] == QLatin1Char('\\') && i + 1 < n) {
                    append(s[i]);
                    append(s[i + 1]);
                    i += 2;
                    continue;
                }
                append(s[i]);
                if (s[i] == c) {
                    // A doubled quote stands for one quote within the text: in 'it''s' both are
                    // copied and the scan goes on. The same holds for names in double quotes.
                    if (i + 1 < n && s[i + 1] == c) {
                        append(s[i + 1]);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            continue;
        }
        // Looks for an opening tag such as $$ or $fn$. A '$' within an identifier or a parameter
        // such as $1 opens no quoting and is copied as an ordinary character further down.
        if (c == QLatin1Char('$')) {
            int j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')))
                ++j;
            const bool prevIdent =
                i > 0 && (s[i - 1].isLetterOrNumber() || s[i - 1] == QLatin1Char('_'));
            if (!prevIdent && j < n && s[j] == QLatin1Char('$') &&
                !(j > i + 1 && s[i + 1].isDigit())) {
                const QString tag = s.mid(i, j - i + 1);
                // The body ends only at the identical tag, so a $$ inside $fn$ ... $fn$ is plain
                // text. With no closing tag the rest of the script belongs to the statement.
                const int end = s.indexOf(tag, j + 1);
                const int stop = end < 0 ? n : end + tag.size();
                for (int k = i; k < stop; ++k)
                    append(s[k]);
                i = stop;
                continue;
            }
        }
        if (c == QLatin1Char(';')) {
            flush();
            ++i;
            continue;
        }
        append(c);
        ++i;
    }
    // The last statement may lack its ';'.
    flush();
    return out;
}

// File names decide the load order, and they compare as text: "10.sql" comes before "9.sql". The
// paths returned leave out ":/db/", which readResource puts back. A folder without SQL files gives
// an empty list, not an error.
QStringList Files(const QString &folder)
{
    QDir dir(QStringLiteral(":/db/") + folder);
    QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    QStringList paths;
    for (const QString &name : names)
        paths << folder + QLatin1Char('/') + name;
    return paths;
}

static QString readResource(const QString &path)
{
    QFile f(QStringLiteral(":/db/") + path);
    if (!f.open(QIODevice::ReadOnly))
        throw LoadError(path, 0, QStringLiteral("arquivo não encontrado"));
    return QString::fromUtf8(f.readAll());
}

// Rows are accepted and discarded, so a script may contain a SELECT. COPY ... FROM STDIN is not
// possible here, since its result status is neither of the two accepted. The message is copied
// before PQclear because it belongs to the result.
static void exec(PGconn *conn, const QString &file, int line, const QString &sql)
{
    PGresult *r = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        QString msg = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        throw LoadError(file, line, msg);
    }
    PQclear(r);
}

// Opens no transaction itself: called outside one, the statements that ran before a failure stay
// in effect.
void RunScript(PGconn *conn, const QString &fileName, const QString &script)
{
    for (const Statement &st : SplitStatements(script))
        exec(conn, fileName, st.line, st.text);
}

static void runFolder(PGconn *conn, const QString &folder)
{
    for (const QString &path : Files(folder))
        RunScript(conn, path, readResource(path));
}

// The order matters twice: LoadAll runs the folders in it and SchemaHash reads them in it. Adding
// or moving a folder therefore changes the hash, and databases loaded before no longer match. The
// demo folder is left out, so editing it leaves the hash alone.
static QStringList loadedFolders()
{
    return {QStringLiteral("schema"), QStringLiteral("functions"), QStringLiteral("views"),
            QStringLiteral("seed")};
}

QByteArray SchemaHash()
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString &folder : loadedFolders()) {
        for (const QString &path : Files(folder)) {
            // The path is hashed along with the content, so renaming a file changes the hash too.
            h.addData(path.toUtf8());
            h.addData(readResource(path).toUtf8());
        }
    }
    h.addData(readResource(MunicipiosResource).toUtf8());
    return h.result().toHex();
}

QList<Municipio> ReadMunicipios(const QString &text)
{
    QList<Municipio> out;
    QSet<int> seen;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        bool okUf = false, okCod = false;
        // value() gives an empty string for a missing field, so a short line fails the number
        // conversion instead of reading past the list.
        const int uf = f.value(0).toInt(&okUf);
        const int cod = f.value(2).toInt(&okCod);
        // The field count is tested before at(2) and at(3) are used. Exactly five characters keep
        // the municipality's part below 100000, so it cannot spill into the state's digits. The
        // state name in the second field is not checked.
        if (f.size() != 4 || !okUf || !okCod || uf < 10 || uf > 99 || f.at(2).size() != 5 ||
            cod < 0 || f.at(3).trimmed().isEmpty())
            throw LoadError(MunicipiosResource, i + 1, QStringLiteral("linha inválida"));
        // State 35 with municipality 50308 gives 35 * 100000 + 50308 = 3550308; dividing by 100000
        // gives the 35 back, which the insert's join relies on.
        const int codigo = uf * 100000 + cod;
        if (seen.contains(codigo))
            continue; // the file repeats some lines
        seen.insert(codigo);
        out.append({codigo, uf, f.at(3).trimmed()});
    }
    return out;
}

// Sends the whole list in one INSERT as two parallel arrays, which unnest pairs up again by
// position. The states must already be in uf, because the join takes each abbreviation from there.
static void loadMunicipios(PGconn *conn)
{
    const QList<Municipio> municipios = ReadMunicipios(readResource(MunicipiosResource));
    QStringList codigos, nomes;
    for (const Municipio &m : municipios) {
        codigos << QString::number(m.codigo);
        QString nome = m.nome;
        // Backslashes are doubled first; done after the quotes, this would also double the
        // backslashes added for them. The surrounding quotes let a name contain commas or braces
        // within the array literal.
        nome.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        nome.replace(QLatin1Char('"'), QLatin1String("\\\""));
        nomes << QLatin1Char('"') + nome + QLatin1Char('"');
    }
    const QByteArray a =
        (QLatin1Char('{') + codigos.join(QLatin1Char(',')) + QLatin1Char('}')).toUtf8();
    const QByteArray b =
        (QLatin1Char('{') + nomes.join(QLatin1Char(',')) + QLatin1Char('}')).toUtf8();
    const char *values[] = {a.constData(), b.constData()};
    // The state comes from the seeded states by their IBGE code (the code's first two digits).
    PGresult *r = PQexecParams(conn,
                               "INSERT INTO mun (muncod, mundes, munufsigla, muncodibge) "
                               "SELECT m.cod, m.nome, uf.ufsigla, m.cod FROM unnest($1::int[], "
                               "$2::text[]) AS m(cod, nome) "
                               "JOIN uf ON uf.ufcodibge = m.cod / 100000 AND uf.ufpaiscod = 1",
                               2, nullptr, values, nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const QString msg = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    const long inserted = ok ? std::atol(PQcmdTuples(r)) : 0;
    PQclear(r);
    if (!ok)
        throw LoadError(MunicipiosResource, 0, msg);
    // The join silently drops a municipality whose state is not in uf, so the counts are compared:
    // 10 read and 8 inserted reports 2 and fails the load.
    if (inserted != municipios.size())
        throw LoadError(MunicipiosResource, 0,
                        QStringLiteral("%1 municípios sem estado cadastrado")
                            .arg(municipios.size() - inserted));
}

// Runs `load` in one transaction of its own: a failure rolls back everything it created, so
// a database is either fully loaded or left as it was. Inside a transaction the caller opened,
// the caller's transaction decides.
template <typename F> static void inTransaction(PGconn *conn, F load)
{
    // A second BEGIN would not nest, and the COMMIT below would end the caller's transaction, so
    // the work runs directly inside it.
    if (PQtransactionStatus(conn) != PQTRANS_IDLE) {
        load();
        return;
    }
    exec(conn, QStringLiteral("(loader)"), 0, QStringLiteral("BEGIN"));
    try {
        load();
        exec(conn, QStringLiteral("(loader)"), 0, QStringLiteral("COMMIT"));
    } catch (...) {
        // Sent without exec, so that a failing ROLLBACK cannot throw and replace the error being
        // passed on.
        PQclear(PQexec(conn, "ROLLBACK"));
        throw;
    }
}

void LoadAll(PGconn *conn)
{
    // Silences notices for the session; being set before BEGIN, it outlasts a rollback of the
    // load.
    exec(conn, QStringLiteral("(loader)"), 0, QStringLiteral("SET client_min_messages = warning"));
    inTransaction(conn, [conn] {
        for (const QString &folder : loadedFolders()) {
            runFolder(conn, folder);
            // The municipalities join the states that the seed scripts insert, so they wait until
            // that folder is done.
            if (folder == QLatin1String("seed"))
                loadMunicipios(conn);
        }
        exec(conn, QStringLiteral("(loader)"), 0,
             QStringLiteral("CREATE TABLE IF NOT EXISTS orvalek_schema (hash text NOT NULL, "
                            "loaded_at timestamp NOT NULL DEFAULT now())"));
        // Clearing the table first leaves a single row, the one StoredHash reads.
        exec(conn, QStringLiteral("(loader)"), 0, QStringLiteral("DELETE FROM orvalek_schema"));
        exec(conn, QStringLiteral("(loader)"), 0,
             QStringLiteral("INSERT INTO orvalek_schema (hash) VALUES ('%1')")
                 .arg(QString::fromLatin1(SchemaHash())));
    });
}

// One statement with text parameters; its rows' first column.
static QStringList queryTexts(PGconn *conn, const char *sql, const QList<QByteArray> &params)
{
    // The array holds bare pointers into the caller's byte arrays, which must live until the query
    // has run.
    QList<const char *> values;
    for (const QByteArray &p : params)
        values.append(p.constData());
    PGresult *r = PQexecParams(conn, sql, int(values.size()), nullptr, values.constData(), nullptr,
                               nullptr, 0);
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        const QString msg = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        throw LoadError(QStringLiteral("(loader)"), 0, msg);
    }
    QStringList texts;
    for (int i = 0; i < PQntuples(r); ++i)
        texts.append(QString::fromUtf8(PQgetvalue(r, i, 0)));
    PQclear(r);
    return texts;
}

void LoadDemo(PGconn *conn, const QString &programFolder)
{
    // The cleaned path has no trailing slash, so "/opt/x/" becomes "/opt/x" and the pattern below
    // "/opt/x/%", which does not match "/opt/x2/a".
    const QString folder = programFolder.isEmpty() ? QString() : QDir::cleanPath(programFolder);
    inTransaction(conn, [&] {
        // The third argument, true, limits the setting to the current transaction, so it must be
        // made inside it and before the demo scripts run.
        if (!folder.isEmpty())
            queryTexts(conn, "SELECT set_config('orvalek.pasta_programa', $1, true)",
                       {folder.toUtf8()});
        runFolder(conn, QStringLiteral("demo"));
        if (folder.isEmpty())
            return;
        // The folders the demo named under the program folder exist from the start.
        const QStringList named =
            queryTexts(conn,
                       "SELECT DISTINCT p FROM conf, unnest(ARRAY[confdirinst, conf_dir_arq_xml, "
                       "conf_dir_arq_pdf]) AS p WHERE p LIKE $1 || '/%'",
                       {folder.toUtf8()});
        // Creates missing parents as well and accepts folders that already exist. A failure rolls
        // back the demo's rows, but folders made before it stay on disk.
        for (const QString &p : named)
            if (!QDir().mkpath(p))
                throw LoadError(QStringLiteral("(loader)"), 0,
                                QStringLiteral("could not create the folder %1").arg(p));
    });
}

// Throws nothing: a database without the table gives an empty hash, which never equals SchemaHash.
// Within an open transaction the failed query would abort that transaction.
QByteArray StoredHash(PGconn *conn)
{
    PGresult *r = PQexec(conn, "SELECT hash FROM orvalek_schema LIMIT 1");
    QByteArray hash;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
        hash = PQgetvalue(r, 0, 0);
    PQclear(r);
    return hash;
}

// The values of a one-column query.
static QList<QByteArray> column(PGconn *conn, const char *sql)
{
    PGresult *r = PQexec(conn, sql);
    QList<QByteArray> values;
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    const QString msg = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    for (int i = 0; ok && i < PQntuples(r); ++i)
        values << QByteArray(PQgetvalue(r, i, 0));
    PQclear(r);
    if (!ok)
        throw LoadError(QStringLiteral("(report role)"), 0, msg);
    return values;
}

// Whether a database of that name is still there (bound: the name comes from the catalogue, but
// may hold any character).
static bool databaseExists(PGconn *conn, const QByteArray &name)
{
    const char *values[] = {name.constData()};
    PGresult *r = PQexecParams(conn, "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr,
                               values, nullptr, nullptr, 0);
    const bool exists = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0;
    PQclear(r);
    return exists;
}

// Names cannot be bound as parameters in GRANT or REVOKE, so they are quoted here: a"b becomes
// "a""b". The libpq buffer is copied and then released with PQfreemem.
static QByteArray identifier(PGconn *conn, const QByteArray &name)
{
    char *quoted = PQescapeIdentifier(conn, name.constData(), size_t(name.size()));
    if (!quoted)
        throw LoadError(QStringLiteral("(report role)"), 0,
                        QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    const QByteArray out(quoted);
    PQfreemem(quoted);
    return out;
}

// The role must already exist, since nothing here creates it and the first GRANT to it would be
// refused.
void GrantReportReading(PGconn *conn, const QByteArray &role, bool ownCluster)
{
    const QString where = QStringLiteral("(report role)");
    const QByteArray r = identifier(conn, role);
    // Default privileges apply to objects created by one given role, so the owner's name is needed
    // for the statements below.
    const QList<QByteArray> owner = column(
        conn, "SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = current_database()");
    const QByteArray db = identifier(conn, column(conn, "SELECT current_database()").value(0));
    const QByteArray o = identifier(conn, owner.value(0));
    inTransaction(conn, [&] {
        // Every schema of the database (public belongs to pg_database_owner, the others to the
        // program's role), every table and view in it, and those the owner creates later.
        for (const QByteArray &schema :
             column(conn, "SELECT nspname FROM pg_namespace WHERE nspname !~ '^pg_' "
                          "AND nspname <> 'information_schema' ORDER BY 1")) {
            const QByteArray s = identifier(conn, schema);
            exec(conn, where, 0, QString::fromUtf8("GRANT USAGE ON SCHEMA " + s + " TO " + r));
            exec(conn, where, 0,
                 QString::fromUtf8("GRANT SELECT ON ALL TABLES IN SCHEMA " + s + " TO " + r));
        }
        // The grants above reach only tables that exist now; this covers the ones the owner adds
        // later.
        exec(conn, where, 0,
             QString::fromUtf8("ALTER DEFAULT PRIVILEGES FOR ROLE " + o +
                               " GRANT SELECT ON TABLES TO " + r));
        exec(conn, where, 0,
             QString::fromUtf8("ALTER DEFAULT PRIVILEGES FOR ROLE " + o +
                               " GRANT USAGE ON SCHEMAS TO " + r));
        // Connecting to this database is given by name, never to everyone (and no temporary
        // tables for others).
        exec(conn, where, 0, QString::fromUtf8("REVOKE ALL ON DATABASE " + db + " FROM PUBLIC"));
        exec(conn, where, 0, QString::fromUtf8("GRANT CONNECT ON DATABASE " + db + " TO " + r));
    });
    // What follows runs after the commit, one statement at a time, so an error here leaves the
    // earlier grants in place. Retrying depends on this, as PostgreSQL refuses further statements
    // in a transaction after an error.
    if (!ownCluster)
        return;
    // A cluster of the installation's own: no other database admits any role that was not
    // given it by name (the superuser still enters). A database dropped meanwhile is skipped;
    // one whose row another session changed at the same moment ("tuple concurrently updated")
    // is tried again.
    for (const QByteArray &other :
         column(conn, "SELECT datname FROM pg_database WHERE datname <> current_database() "
                      "AND datallowconn ORDER BY 1")) {
        const QByteArray d = identifier(conn, other);
        // Two statements are needed: taking the right from PUBLIC does not remove one granted
        // directly to the report role.
        for (const QByteArray &sql : {"REVOKE CONNECT, TEMPORARY ON DATABASE " + d + " FROM PUBLIC",
                                      "REVOKE ALL ON DATABASE " + d + " FROM " + r}) {
            for (int tentativa = 1;; ++tentativa) {
                PGresult *res = PQexec(conn, sql.constData());
                const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
                const QByteArray state =
                    ok ? QByteArray() : QByteArray(PQresultErrorField(res, PG_DIAG_SQLSTATE));
                const QString msg = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
                PQclear(res);
                if (ok || state == "3D000" || !databaseExists(conn, other))
                    break;
                // XX000 is PostgreSQL's general internal error, so the message must also match
                // before a retry. The fifth failed attempt throws, which keeps the loop finite.
                if (state != "XX000" || !msg.contains(QLatin1String("concurrently")) ||
                    tentativa == 5)
                    throw LoadError(where, 0, msg);
            }
        }
    }
}

} // namespace SchemaLoader
