#include "platform/db/TUpdateSQL.h"

#include "platform/db/PgLink.h"
#include "platform/db/PgValues.h"

#include "platform/db/RowStore.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Exceptions.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <QStringView>

#include <charconv>

// Where the parts of a modify or delete statement are: its "column = :field" assignments and
// its condition. Found at the top level of the text only (not inside parentheses, literals or
// comments); anything unusual leaves the statement as written.
struct TUpdateStatementShape
{
    struct Assignment
    {
        QString text;   // as written, trimmed
        QString column; // empty: an assignment of another expression
        QString field;  // the parameter's name
    };
    qsizetype setBegin = -1; // the assignments lie in [setBegin, setEnd)
    qsizetype setEnd = -1;
    std::vector<Assignment> assignments;
    qsizetype whereBegin = -1; // the condition lies in [whereBegin, whereEnd)
    qsizetype whereEnd = -1;
};

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Whether the lines of a statement, each followed by a line break, make up text: compared in
// place, so that checking the parsed statement for every row bound joins nothing.
bool updateSqlLinesMake(const QStringList &lines, const QString &text)
{
    const QStringView all(text);
    qsizetype at = 0;
    for (const QString &line : lines) {
        const qsizetype end = at + line.size();
        if (end >= all.size() || all.mid(at, line.size()) != line || all[end] != QLatin1Char('\n'))
            return false;
        at = end + 1;
    }
    return at == all.size();
}

std::unique_ptr<TUpdateStatementShape> analyse(const QString &sql, TUpdateKind kind)
{
    struct Word
    {
        qsizetype begin;
        qsizetype end;
        QString text;
    };
    std::vector<Word> words;
    std::vector<qsizetype> commas;
    const qsizetype n = sql.size();
    qsizetype end = 0; // just past the last character that is not a blank or a comment
    int depth = 0;
    qsizetype i = 0;
    while (i < n) {
        const qsizetype skipped = SkipSqlLiteral(sql, i);
        if (skipped != i) {
            if (sql[i] != QLatin1Char('-') && sql[i] != QLatin1Char('/'))
                end = skipped;
            i = skipped;
            continue;
        }
        const QChar c = sql[i];
        if (c == QLatin1Char(';') && depth == 0)
            break;
        if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            const QChar before = i > 0 ? sql[i - 1] : QLatin1Char(' ');
            if (depth == 0 && before != QLatin1Char(':') && before != QLatin1Char('.'))
                words.push_back({i, j, sql.mid(i, j - i).toLower()});
            end = j;
            i = j;
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0)
            commas.push_back(i);
        if (!c.isSpace())
            end = i + 1;
        ++i;
    }
    auto shape = std::make_unique<TUpdateStatementShape>();
    auto find = [&words](const char *word, qsizetype from) -> const Word * {
        for (const Word &w : words) {
            if (w.begin >= from && w.text == QLatin1String(word))
                return &w;
        }
        return nullptr;
    };
    const Word *where = find("where", 0);
    if (!where)
        return shape;
    shape->whereBegin = where->end;
    const Word *returning = find("returning", where->end);
    shape->whereEnd = returning ? returning->begin : end;
    if (kind != ukModify)
        return shape;
    const Word *set = find("set", 0);
    if (!set || set->begin > where->begin)
        return shape;
    const Word *from = find("from", set->end);
    shape->setBegin = set->end;
    shape->setEnd = from && from->begin < where->begin ? from->begin : where->begin;
    static const QRegularExpression simple(
        QStringLiteral("^(\"[^\"]+\"|[A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*:([A-Za-z_][A-Za-z0-9_]*)$"));
    qsizetype start = shape->setBegin;
    std::vector<qsizetype> cuts;
    for (qsizetype c : commas) {
        if (c > shape->setBegin && c < shape->setEnd)
            cuts.push_back(c);
    }
    cuts.push_back(shape->setEnd);
    for (qsizetype cut : cuts) {
        TUpdateStatementShape::Assignment a;
        a.text = sql.mid(start, cut - start).trimmed();
        const QRegularExpressionMatch m = simple.match(a.text);
        if (m.hasMatch() && !m.captured(2).startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
            a.column = m.captured(1);
            a.field = m.captured(2);
        }
        shape->assignments.push_back(a);
        start = cut + 1;
    }
    return shape;
}

// The row changed this field: its value differs from the one read.
bool changedField(const TRecordData &record, int index)
{
    return (record.status == usModified || record.status == usDeleted) &&
           !SameFieldValue(record.OldValue(index), record.Value(index));
}

} // namespace

TUpdateSQL::TUpdateSQL(QObject *parent) : QObject(parent) {}

TUpdateSQL::~TUpdateSQL() = default;

QString TUpdateSQL::RecordChangedMessage()
{
    return QStringLiteral("Registro alterado por outro usuário. Feche e abra novamente o registro "
                          "antes de gravar.");
}

QString TUpdateSQL::NoRowsMessage(TUpdateKind kind) const
{
    if (!checkRowsAffected_)
        return QString();
    return kind == ukInsert ? QStringLiteral("Update failed") : RecordChangedMessage();
}

namespace {

// Finds the statement's parameters in the dataset's fields (again only when the dataset or its
// field list changed since the last time).
void resolveParams(TUpdateStatement &statement, const TDataSet &dataSet)
{
    if (statement.dataSet == &dataSet && statement.fieldList == dataSet.FieldListStamp())
        return;
    std::vector<TUpdateStatement::Param> params;
    params.reserve(size_t(statement.parsed.Names.size()));
    for (const QString &name : statement.parsed.Names) {
        const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        const QString fieldName = old ? name.mid(4) : name;
        const TField *field = dataSet.FindField(fieldName);
        if (!field)
            throw EDatabaseError(
                QStringLiteral("Field '%1' not found (parâmetro :%2 da instrução de atualização)")
                    .arg(fieldName, name));
        params.push_back({field->Index(), old});
    }
    statement.params = std::move(params);
    statement.dataSet = &dataSet;
    statement.fieldList = dataSet.FieldListStamp();
}

} // namespace

std::shared_ptr<const TUpdateStatement> TUpdateSQL::Statement(TUpdateKind kind, TDataSet &dataSet,
                                                              const TRecordData &record)
{
    // The statement is parsed once for the rows of an apply: its lines are compared with the
    // text parsed, and joined again only when they changed.
    if (!shape_[kind] || !updateSqlLinesMake(sql_[kind].Lines(), parsedText_[kind])) {
        const QString changed = sql_[kind].Text();
        if (changed.trimmed().isEmpty()) {
            static const char *const names[] = {"alteração", "inclusão", "exclusão"};
            throw EDatabaseError(QStringLiteral("O objeto de atualização não tem instrução de %1.")
                                     .arg(QString::fromUtf8(names[kind])));
        }
        parsedText_[kind] = changed;
        shape_[kind] = analyse(changed, kind);
        variants_[kind].clear();
    }
    const QString text = parsedText_[kind];
    if (kind == ukDelete &&
        (!shape_[ukModify] || !updateSqlLinesMake(sql_[ukModify].Lines(), parsedText_[ukModify]))) {
        // A delete learns the columns of its fields from the modify's assignments.
        parsedText_[ukModify] = sql_[ukModify].Text();
        shape_[ukModify] = analyse(parsedText_[ukModify], ukModify);
        variants_[ukModify].clear();
    }
    const TUpdateStatementShape &shape = *shape_[kind];

    // The columns to check: for a modify its assignments of fields this row changed (the
    // others are not written), for a delete the changed fields the modify assigns.
    std::vector<const TUpdateStatementShape::Assignment *> checked;
    std::vector<bool> kept;
    QString key;
    if (kind != ukInsert && shape.whereBegin >= 0) {
        const std::vector<TUpdateStatementShape::Assignment> &assignments =
            kind == ukModify ? shape.assignments : shape_[ukModify]->assignments;
        for (const TUpdateStatementShape::Assignment &a : assignments) {
            bool changed = false;
            if (!a.field.isEmpty()) {
                const TField *field = dataSet.FindField(a.field);
                changed = !field || field->Calculated() || changedField(record, field->Index());
                if (field && !field->Calculated() && changed)
                    checked.push_back(&a);
            }
            kept.push_back(a.field.isEmpty() || changed);
            key += changed ? QLatin1Char('1') : QLatin1Char('0');
        }
        // A modify whose changed fields it does not assign stays as written.
        if (kind == ukModify && checked.empty()) {
            checked.clear();
            key.clear();
        }
    }
    auto found = variants_[kind].constFind(key);
    if (found != variants_[kind].constEnd()) {
        resolveParams(*found.value(), dataSet);
        return found.value();
    }

    QString sql = text;
    if (!key.isEmpty() && (kind == ukDelete ? !checked.empty() : true)) {
        QStringList conditions;
        for (const TUpdateStatementShape::Assignment *a : checked) {
            const TField *field = dataSet.FindField(a->field);
            const QString column =
                field->DataType() == ftDateTime
                    ? QStringLiteral("date_trunc('milliseconds', %1)").arg(a->column)
                    : a->column;
            conditions << column + QStringLiteral(" is not distinct from :OLD_") + a->field;
        }
        QString out;
        qsizetype from = 0;
        if (kind == ukModify) {
            QStringList assignments;
            for (size_t i = 0; i < shape.assignments.size(); ++i) {
                if (kept[i])
                    assignments << shape.assignments[i].text;
            }
            out = text.left(shape.setBegin) + QLatin1Char(' ') +
                  assignments.join(QStringLiteral(", ")) + QLatin1Char(' ');
            from = shape.setEnd;
        }
        out += text.mid(from, shape.whereBegin - from);
        out += QStringLiteral(" (") +
               text.mid(shape.whereBegin, shape.whereEnd - shape.whereBegin) +
               QStringLiteral(") and ") + conditions.join(QStringLiteral(" and ")) +
               QLatin1Char(' ') + text.mid(shape.whereEnd);
        sql = out;
    }
    auto statement = std::make_shared<TUpdateStatement>();
    statement->parsed = ParseSqlParams(sql);
    resolveParams(*statement, dataSet);
    variants_[kind].insert(key, statement);
    return statement;
}

namespace {

// A stored value written straight into the text the server reads, without making a Variant
// of it (a row of an apply binds every one of its values): texts are already UTF-8 in the
// store. False for the kinds left to TPgParams::Add (times, date-times, bytes, arrays,
// unassigned values and dates outside the years 1–9999), which give the same texts.
bool updateSqlBindCell(const TCell &cell, TPgParams &params)
{
    char buffer[32];
    switch (VarType(cell.kind)) {
    case VarType::Null:
        params.AddNull();
        return true;
    case VarType::Boolean:
        if (cell.i)
            params.AddText("true", 4);
        else
            params.AddText("false", 5);
        return true;
    case VarType::Integer: {
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, cell.i);
        params.AddText(buffer, r.ptr - buffer);
        return true;
    }
    case VarType::Double:
        params.AddText(buffer, WritePgDouble(cell.d, buffer));
        return true;
    case VarType::String:
        // A null text is sent as an empty one, as its QString would be.
        params.AddText(cell.p ? cell.p : "", cell.p ? qsizetype(cell.size) : 0);
        return true;
    case VarType::Date: {
        int year = 0, month = 0, day = 0;
        const QDate date = QDate::fromJulianDay(cell.i);
        date.getDate(&year, &month, &day);
        if (!date.isValid() || year < 1 || year > 9999)
            return false;
        const int digits[] = {year / 1000, year / 100 % 10, year / 10 % 10, year % 10,
                              -1,          month / 10,      month % 10,     -1,
                              day / 10,    day % 10};
        for (int k = 0; k < 10; ++k)
            buffer[k] = digits[k] < 0 ? '-' : char('0' + digits[k]);
        params.AddText(buffer, 10);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

void TUpdateSQL::Bind(const TUpdateStatement &statement, const TRecordData &record,
                      TPgParams &params)
{
    static const TCell nullCell;
    for (size_t k = 0; k < statement.params.size(); ++k) {
        const TUpdateStatement::Param &p = statement.params[k];
        // The value as read for OLD_ (as TRecordData::OldValue gives it), else the row's.
        const TCell &cell = !p.old                        ? record.values[p.index]
                            : record.original             ? record.original[p.index]
                            : record.status == usInserted ? nullCell
                                                          : record.values[p.index];
        if (!updateSqlBindCell(cell, params))
            params.Add(statement.parsed.Names[qsizetype(k)], cell.ToVariant());
    }
}

void TUpdateSQL::ApplyRecord(TUpdateKind kind, TDataSet &dataSet, const TRecordData &record,
                             TDatabase &database)
{
    TCommandBatch batch(database);
    AddRecord(kind, dataSet, record, batch);
    batch.Execute();
}

void TUpdateSQL::AddRecord(TUpdateKind kind, TDataSet &dataSet, const TRecordData &record,
                           TCommandBatch &batch)
{
    const auto statement = Statement(kind, dataSet, record);
    TPgParams params;
    Bind(*statement, record, params);
    batch.Add(statement->parsed.Text, std::move(params), NoRowsMessage(kind));
}
