/*
 * Runs a statement and loads its result into the dataset's store, or sends cached edits back
 * through an update object. An SQL change only marks the parse stale; EnsureParsed renews the text
 * and parameters before their next use. Opening maps result columns to fields, installs the field
 * list, and then copies the rows cell by cell. ForEachPendingUpdate is the path shared by
 * ApplyUpdates, which sends the changes in its own batch and transaction scope, and AddUpdatesTo,
 * which leaves the sending to the caller.
 */
#include "platform/db/TQuery.h"
#include "platform/db/ParamOrder.h"
#include "platform/db/TQueryPreparada.h"

#include "platform/db/PgLink.h"

#include "platform/db/PgValues.h"
#include "platform/db/RowStore.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TTransactionScope.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

#include <QHash>

TQuery::TQuery(QObject *parent) : TDataSet(parent)
{
    // Parsing is put off until the parameters or the statement are needed, so SQL built with
    // several Add calls is parsed once.
    sql_.OnChange = {this, [this] {
                         Close();
                         parsedValid_ = false;
                     }};
}

TQuery::TQuery(TDatabase *database, QObject *parent) : TQuery(parent)
{
    database_ = database;
}

TQuery::~TQuery()
{
    // The update object may have been given to another query since; its back pointer is cleared
    // only while it still points here.
    if (updateObject_ && updateObject_->dataSet_ == this)
        updateObject_->dataSet_ = nullptr;
}

void TQuery::SetDatabase(TDatabase *database)
{
    if (database == database_)
        return;
    Close();
    database_ = database;
}

void TQuery::SetUpdateObject(TUpdateSQL *updateObject)
{
    if (updateObject_ && updateObject_->dataSet_ == this)
        updateObject_->dataSet_ = nullptr;
    updateObject_ = updateObject;
    if (updateObject_)
        updateObject_->dataSet_ = this;
}

void TQuery::EnsureParsed()
{
    if (parsedValid_)
        return;
    parsed_ = ParseSqlParams(sql_.Text());
    CheckParamOrder(parsed_, sql_.Text());
    params_.Rebuild(parsed_.Names);
    // Set last, so that a step above that raises leaves the parse stale and the next call starts
    // over.
    parsedValid_ = true;
}

TParams &TQuery::Params()
{
    EnsureParsed();
    return params_;
}

TDatabase &TQuery::CheckDatabase() const
{
    if (!database_)
        DatabaseError(QStringLiteral("Nenhum banco de dados foi associado à consulta."));
    return *database_;
}

TBoundStatement::TBoundStatement() = default;
TBoundStatement::~TBoundStatement() = default;
TBoundStatement::TBoundStatement(const TBoundStatement &) = default;
TBoundStatement &TBoundStatement::operator=(const TBoundStatement &) = default;

TPgResult TBoundStatement::Run(TDatabase &database) const
{
    if (text_.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("No SQL statement available"));
    TPgResult r = database.Exec(text_, params_ ? *params_ : TPgParams());
    // A command that returns no rows has already run when this raises; the check looks at the
    // result, not at the text.
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throw EDatabaseError(QStringLiteral("A instrução não devolve linhas; use ExecSQL."));
    return r;
}

TBoundStatement TQuery::BoundStatement()
{
    EnsureParsed();
    // Copies of the bound statement share this one set of parameters, which is const once stored
    // in it.
    auto bound = std::make_shared<TPgParams>();
    bound->AddAll(params_);
    TBoundStatement s;
    s.text_ = parsed_.Text;
    s.params_ = std::move(bound);
    return s;
}

void TQuery::SetNextResult(std::function<TPgResult()> result)
{
    nextResult_ = std::move(result);
}

void TQuery::ExecSQL()
{
    TDatabase &db = CheckDatabase();
    EnsureParsed();
    if (parsed_.Text.trimmed().isEmpty())
        DatabaseError(QStringLiteral("No SQL statement available"));
    TPgParams bound;
    bound.AddAll(params_);
    // The class alone selects the prepared path: TQueryPreparada adds no members, and this cast is
    // what gives it its effect. InternalOpen makes the same choice.
    TPgResult r = dynamic_cast<const TQueryPreparada *>(this) ? db.ExecCached(parsed_.Text, bound)
                                                              : db.Exec(parsed_.Text, bound);
    // PQcmdTuples gives an empty string for commands without a row count, such as CREATE TABLE,
    // and toInt turns that into 0.
    rowsAffected_ = QByteArray(PQcmdTuples(r.get())).toInt();
}

void TQuery::InternalOpen()
{
    EnsureParsed();
    TPgResult r;
    if (nextResult_) {
        // The rows of a run made elsewhere, used once.
        const std::function<TPgResult()> resultado = std::move(nextResult_);
        // Cleared before the call, so a function that raises is used up too and the following Open
        // runs the statement again.
        nextResult_ = nullptr;
        r = resultado();
    } else {
        TDatabase &db = CheckDatabase();
        if (parsed_.Text.trimmed().isEmpty())
            DatabaseError(QStringLiteral("No SQL statement available"));
        TPgParams bound;
        bound.AddAll(params_);
        r = dynamic_cast<const TQueryPreparada *>(this) ? db.ExecCached(parsed_.Text, bound)
                                                        : db.Exec(parsed_.Text, bound);
    }
    PGresult *res = r.get();
    if (PQresultStatus(res) != PGRES_TUPLES_OK)
        DatabaseError(QStringLiteral("A instrução não devolve linhas; use ExecSQL."));

    // Columns and their fields.
    const int ncols = PQnfields(res);
    std::vector<TField *> columnField(static_cast<size_t>(ncols), nullptr);
    std::vector<TFieldType> columnType(static_cast<size_t>(ncols));
    QHash<QString, int> seen;
    std::vector<TField *> resultOrder;
    const std::vector<TField *> &declared = DeclaredFields();
    std::vector<bool> declaredUsed(declared.size(), false);
    for (int c = 0; c < ncols; ++c) {
        QString name = QString::fromUtf8(PQfname(res, c));
        const QString key = name.toLower();
        const int count = seen.value(key, 0);
        seen[key] = count + 1;
        // Later repeats get a suffix that starts at the number of earlier occurrences and skips
        // names already seen. Columns id, id, id become id, id_1, id_2; columns id, id_1, id
        // become id, id_1, id_2, because id_1 is taken.
        if (count > 0) {
            QString candidate;
            int n = count;
            do {
                candidate = name + QLatin1Char('_') + QString::number(n++);
            } while (seen.contains(candidate.toLower()));
            seen[candidate.toLower()] = 1;
            name = candidate;
        }
        int size = 0;
        const TFieldType type = FieldTypeFromOid(PQftype(res, c), PQfmod(res, c), size);
        columnType[size_t(c)] = type;
        TField *field = nullptr;
        // Matching uses the name after any suffix, so a declared field id_1 can receive the second
        // id column. Calculated fields are passed over, as they take no column.
        for (size_t d = 0; d < declared.size(); ++d) {
            if (!declaredUsed[d] && declared[d]->FieldKind() == fkData &&
                declared[d]->FieldName().compare(name, Qt::CaseInsensitive) == 0) {
                field = declared[d];
                declaredUsed[d] = true;
                break;
            }
        }
        if (field) {
            if (!FieldTypeAccepts(field->DataType(), type)) {
                DatabaseError(
                    QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                        .arg(field->FieldName(), FieldTypeName(field->DataType()),
                             FieldTypeName(type)));
            }
        } else {
            field = CreateDynamicField(name, type, size);
        }
        // The origin is the table's OID and the column number in that table, such as "16402.3". It
        // is empty for a column that is not a plain table column, for example an expression.
        const Oid tabela = PQftable(res, c);
        field->SetOrigin(tabela == InvalidOid ? QString()
                                              : QString::number(tabela) + QLatin1Char('.') +
                                                    QString::number(PQftablecol(res, c)));
        columnField[size_t(c)] = field;
        resultOrder.push_back(field);
    }
    bool allDeclared = true;
    for (size_t d = 0; d < declared.size(); ++d) {
        if (declared[d]->FieldKind() == fkData && !declaredUsed[d])
            DatabaseError(QStringLiteral("Field '%1' not found").arg(declared[d]->FieldName()));
    }
    // A single column without a declared field is enough to switch the whole list to result order.
    for (TField *f : resultOrder) {
        if (!f->Persistent())
            allDeclared = false;
    }
    if (allDeclared && !declared.empty()) {
        SetFieldList(declared);
    } else {
        for (TField *f : declared) {
            if (f->Calculated())
                resultOrder.push_back(f);
        }
        SetFieldList(resultOrder);
    }

    // Rows, built in field order: each field's value comes from its column (or is Null for a
    // calculated field).
    const int nrows = PQntuples(res);
    const size_t nfields = size_t(FieldCount());
    // Same parses the text by the column's own type; RawText keeps the server's text for a text
    // field over a column of another type; Converted parses by the column's type and then lets the
    // field convert the value; NoColumn leaves the cell Null.
    enum Mode { Same, RawText, Converted, NoColumn };
    struct Slot
    {
        int column = -1;
        Mode mode = NoColumn;
        TFieldType parseAs = ftUnknown;
        TField *field = nullptr;
    };
    std::vector<Slot> plan(nfields);
    for (int c = 0; c < ncols; ++c) {
        TField *f = columnField[size_t(c)];
        // Slots follow the field's index, not the column's: with fields declared a, b and a result
        // of b, a, column 0 fills slot 1. This needs the final field list, so it comes after
        // SetFieldList.
        Slot &s = plan[size_t(f->Index())];
        s.column = c;
        s.field = f;
        const TFieldType ct = columnType[size_t(c)];
        if (f->DataType() == ct) {
            s.mode = Same;
            s.parseAs = ct;
        } else if (IsTextFieldType(f->DataType())) {
            s.mode = RawText;
            s.parseAs = f->DataType() == ftFixedChar ? ftFixedChar : ftString;
        } else {
            s.mode = Converted;
            s.parseAs = ct;
        }
    }
    ReserveRecords(size_t(nrows));
    TRowStore &store = Store();
    for (int row = 0; row < nrows; ++row) {
        TRecordData *rec = AppendFetchedRecord();
        for (size_t i = 0; i < nfields; ++i) {
            const Slot &s = plan[i];
            if (s.mode == NoColumn || PQgetisnull(res, row, s.column))
                continue; // cells start Null
            // Points into memory owned by the result, which r keeps alive until the function
            // returns.
            const char *p = PQgetvalue(res, row, s.column);
            const int len = PQgetlength(res, row, s.column);
            if (s.mode == Converted)
                store.Set(rec->values[i], s.field->Convert(ParsePgText(p, len, s.parseAs)));
            else
                store.SetPgText(rec->values[i], p, len, s.parseAs);
        }
    }
}

void TQuery::ForEachPendingUpdate(const std::function<void(TUpdateKind, const TRecordData &)> &add)
{
    CheckActive();
    if (!CachedUpdates())
        DatabaseError(QStringLiteral("Not in cached update mode"));
    // Posted before the pending check, so that an edit still open counts as a pending change.
    if (State() == dsEdit || State() == dsInsert)
        Post();
    if (!UpdatesPending())
        return;
    // Comes after the pending check: a query without an update object raises only when there is
    // something to write.
    if (!updateObject_)
        DatabaseError(QStringLiteral("Não há objeto de atualização para gravar as alterações."));
    // With deletions first, a new row can reuse the key of a deleted one without a duplicate key
    // error.
    for (const auto &rec : DeletedRecords())
        add(ukDelete, *rec);
    for (const auto &rec : Records()) {
        if (rec->status == usModified)
            add(ukModify, *rec);
        else if (rec->status == usInserted)
            add(ukInsert, *rec);
    }
}

void TQuery::ApplyUpdates()
{
    CheckActive();
    TDatabase &db = CheckDatabase();
    // Each row's values are bound as the batch sends it (the cache does not change meanwhile):
    // the server works on the first rows while the next are bound, and no copy of the values
    // is kept in between.
    TCommandBatch batch(db);
    ForEachPendingUpdate([&](TUpdateKind kind, const TRecordData &record) {
        TUpdateSQL *us = updateObject_;
        // The statement is chosen now, since its text can depend on which fields the row changed;
        // only the binding of values waits. The lambda holds the record by reference, so the
        // cached rows must stay in place until Execute returns.
        std::shared_ptr<const TUpdateStatement> statement = us->Statement(kind, *this, record);
        // Stays valid after the move below, which hands over the shared pointer but leaves the
        // statement where it is.
        const QByteArray &text = statement->parsed.Text;
        batch.AddDeferred(
            text,
            [&record, statement = std::move(statement)](TPgParams &params) {
                TUpdateSQL::Bind(*statement, record, params);
            },
            us->NoRowsMessage(kind));
    });
    // Returns before the scope is built, so an apply with no changes starts no transaction.
    if (batch.Count() == 0)
        return;
    // Every pending row goes in one pipelined batch, deletions first. The first refusal
    // (a server error, or a modify or delete that touched no row) raises; the batch never lets
    // the rows after it stand, and without a transaction of the caller the scope undoes all.
    TTransactionScope transaction(db);
    batch.Execute();
    // Reached only if Execute did not raise. If the scope joined the caller's transaction, this
    // does nothing and the caller decides the outcome.
    transaction.Commit();
}

void TQuery::AddUpdatesTo(TCommandBatch &batch)
{
    // AddRecord binds each row's values at once, unlike the deferred binding in ApplyUpdates, so
    // the batch keeps no reference to the records.
    ForEachPendingUpdate([&](TUpdateKind kind, const TRecordData &record) {
        updateObject_->AddRecord(kind, *this, record, batch);
    });
}
