#include "platform/db/TUpdateSQL.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Exceptions.h"

TUpdateSQL::TUpdateSQL(QObject *parent) : QObject(parent) {}

void TUpdateSQL::ApplyRecord(TUpdateKind kind, TDataSet &dataSet, const TRecordData &record,
                             TDatabase &database)
{
    const QString text = sql_[kind].Text();
    if (text.trimmed().isEmpty()) {
        static const char *const names[] = {"alteração", "inclusão", "exclusão"};
        throw EDatabaseError(QStringLiteral("O objeto de atualização não tem instrução de %1.")
                                 .arg(QString::fromUtf8(names[kind])));
    }
    if (text != parsedText_[kind]) {
        parsed_[kind] = ParseSqlParams(text);
        parsedText_[kind] = text;
    }
    const TParsedSql &parsed = parsed_[kind];
    TPgParams params;
    for (const QString &name : parsed.Names) {
        const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        const QString fieldName = old ? name.mid(4) : name;
        TField *field = dataSet.FindField(fieldName);
        if (!field) {
            throw EDatabaseError(
                QStringLiteral("Field '%1' not found (parâmetro :%2 da instrução de atualização)")
                    .arg(fieldName, name));
        }
        const size_t index = size_t(field->Index());
        if (old)
            params.Add(name, record.OldValue(int(index)));
        else
            params.Add(name, record.values[index]);
    }
    TPgResult r = database.ExecCached(parsed.Text, params);
    if (checkRowsAffected_ && QByteArray(PQcmdTuples(r.get())).toLongLong() == 0)
        throw EDatabaseError(QStringLiteral("Update failed"));
}
