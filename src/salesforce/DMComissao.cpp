/*
 * Prepares a dataset of commission rules together with the statements that write its changes back.
 * One list of column names feeds the select, the field declarations, the insert and the update,
 * which keeps the four in step. The constructor builds everything without opening the query;
 * AbreComissoes then supplies the category and opens it. Edits stay in the dataset's cache until
 * they are applied through UsComissao.
 */
#include "salesforce/DMComissao.h"

#include "core/data/Conexao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QStringList>

namespace {

// The rule's own columns, written back by the update object (comisscod apart).
const QStringList &ColunasComissao()
{
    // A column added here reaches the select, the insert and the update at once. Its field type is
    // worked out from its name in the constructor, so a new name must fit one of the patterns
    // there or be an integer.
    static const QStringList colunas = {
        QStringLiteral("comisscadusuparcod"), QStringLiteral("comisscadhorario"),
        QStringLiteral("comissaltusuparcod"), QStringLiteral("comissalthorario"),
        QStringLiteral("comisssta"),          QStringLiteral("comisstipo"),
        QStringLiteral("comisscatcomcod"),    QStringLiteral("comisscecod"),
        QStringLiteral("comissempparcod"),    QStringLiteral("comissplpgcod"),
        QStringLiteral("comissgrupoclicod"),  QStringLiteral("comissgrupoclisigla"),
        QStringLiteral("comissperccom"),      QStringLiteral("comisspercdesc"),
        QStringLiteral("comisspercded"),      QStringLiteral("comisspercinter"),
        QStringLiteral("comisspercmin"),      QStringLiteral("comisspercmax"),
    };
    return colunas;
}

} // namespace

TDMComissao::TDMComissao(QObject *owner) : QObject(owner)
{
    setObjectName(QString());

    QComissao = new TQuery(&dbvux(), this);
    QComissao->setObjectName(QStringLiteral("QComissao"));
    // The key is put in front by hand, as the column list leaves it out. The left joins keep a
    // rule whose category, plan, group or company is not found; an inner join would hide it from
    // the screen.
    QComissao->SQL().SetText(
        QStringLiteral("select comisscod, ") + ColunasComissao().join(QStringLiteral(", ")) +
        QStringLiteral(", coalesce(cedes, '') as cedes, coalesce(plpgdes, '') as plpgdes, "
                       "coalesce(cg_descricao, '') as gcdes, coalesce(pardes, '') as empdes "
                       "from comissao "
                       "left join ce on cecod = comisscecod "
                       "left join plpg on plpgcod = comissplpgcod "
                       "left join cliente_grupo on cg_codigo = comissgrupoclicod "
                       "left join par on parcod = comissempparcod "
                       "where comisscatcomcod = :0 and comisssta = 'A' "
                       "order by comisscecod, comissempparcod"));
    // Declared although it is never written: the update and the delete find their row through its
    // old value.
    QComissao->AddField(QStringLiteral("comisscod"), ftInteger);
    // The type follows from the name, integer being the default: comisscadhorario ends in
    // "horario" and becomes a date and time, comisspercmin starts with "comissperc" and becomes a
    // float, comisscecod matches nothing and stays an integer.
    for (const QString &coluna : ColunasComissao()) {
        TFieldType tipo = ftInteger;
        int tamanho = 0;
        if (coluna.endsWith(QLatin1String("horario")))
            tipo = ftDateTime;
        else if (coluna == QLatin1String("comisssta"))
            tipo = ftString, tamanho = 1;
        else if (coluna == QLatin1String("comisstipo") ||
                 coluna == QLatin1String("comissgrupoclisigla"))
            tipo = ftString, tamanho = 10;
        else if (coluna.startsWith(QLatin1String("comissperc")))
            tipo = ftFloat;
        QComissao->AddField(coluna, tipo, tamanho);
    }
    const struct
    {
        const char *Campo;
        const char *Rotulo;
    } percentuais[] = {{"comissperccom", "%Comissão"}, {"comisspercdesc", "%Desconto"},
                       {"comisspercded", "%Dedução"},  {"comisspercinter", "%Intervalo"},
                       {"comisspercmin", "%Mínimo"},   {"comisspercmax", "%Máximo"}};
    // FieldByName needs the fields to exist already, so this comes after the loop that declares
    // them. The labels are read as UTF-8 for their accents; the column names are plain ASCII.
    for (const auto &p : percentuais) {
        TField &campo = QComissao->FieldByName(QString::fromLatin1(p.Campo));
        campo.SetDisplayLabel(QString::fromUtf8(p.Rotulo));
        campo.SetDisplayFormat(QStringLiteral("#,##0.00"));
    }
    // These four come from the joined tables and are not in ColunasComissao, so neither the insert
    // nor the update writes them.
    for (const char *descricao : {"cedes", "plpgdes", "gcdes", "empdes"})
        QComissao->AddField(QString::fromLatin1(descricao), ftString, 254)
            .SetDisplayLabel(QStringLiteral("Descrição"));
    QComissao->SetCachedUpdates(true);

    UsComissao = new TUpdateSQL(this);
    UsComissao->setObjectName(QStringLiteral("UsComissao"));
    QStringList atribuicoes;
    QStringList parametros;
    // Each parameter bears its column's name, which is how the update object matches it to a
    // field: comisstipo gives "comisstipo = :comisstipo" for the update and ":comisstipo" for the
    // insert.
    for (const QString &coluna : ColunasComissao()) {
        atribuicoes << coluna + QStringLiteral(" = :") + coluna;
        parametros << u':' + coluna;
    }
    // The OLD_ prefix asks for the value the field had before the edit, so the row is found by the
    // key it was read with.
    UsComissao->ModifySQL().SetText(QStringLiteral("update comissao set ") +
                                    atribuicoes.join(QStringLiteral(", ")) +
                                    QStringLiteral(" where comisscod = :OLD_comisscod"));
    // Columns and parameters are joined from the same list, so the nth value belongs to the nth
    // column.
    UsComissao->InsertSQL().SetText(
        QStringLiteral("insert into comissao (") + ColunasComissao().join(QStringLiteral(", ")) +
        QStringLiteral(") values (") + parametros.join(QStringLiteral(", ")) + u')');
    UsComissao->DeleteSQL().SetText(
        QStringLiteral("delete from comissao where comisscod = :OLD_comisscod"));
    QComissao->SetUpdateObject(UsComissao);

    DsComissao = new TDataSource(this);
    DsComissao->setObjectName(QStringLiteral("DsComissao"));
    DsComissao->SetDataSet(QComissao);
    // Typing in a bound control does not put the row in edit; the edit has to be started
    // explicitly.
    DsComissao->SetAutoEdit(false);
}

TDMComissao::~TDMComissao() = default;

void TDMComissao::AbreComissoes(int categoria)
{
    // The category is the query's only parameter, and it takes effect when the query is opened
    // again, hence the close first.
    QComissao->Close();
    QComissao->Params()[0].SetValue(Variant(categoria));
    QComissao->Open();
}
