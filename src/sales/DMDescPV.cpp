/*
 * Sets up the cached query, update statements and data source through which a screen edits one row
 * of descontopv, and holds the rules applied while that row is edited. A new row starts with code
 * 0 and status "D"; posting checks the percentage and stamps who wrote the row, when and with
 * which action. Editing, posting an existing row and deleting each ask the database for the stored
 * status and raise an exception unless the discount is still available.
 */
#include "sales/DMDescPV.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

TDMDescPV::TDMDescPV(QObject *owner) : QObject(owner)
{
    setObjectName(QString());

    QueryDescPV = new TQuery(&dbvux(), this);
    QueryDescPV->setObjectName(QStringLiteral("QueryDescPV"));
    QueryDescPV->SQL().SetText(QStringLiteral("select * from descontopv where descpvcod = :0"));
    QueryDescPV->AddField(QStringLiteral("descpvcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryDescPV->AddField(QStringLiteral("descpvrcaparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("RCA"))
        .SetRequired(true);
    QueryDescPV->AddField(QStringLiteral("descpvcliparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Cliente"))
        .SetRequired(true);
    QueryDescPV->AddField(QStringLiteral("descpvplpgcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Plano"))
        .SetRequired(true);
    LimitaPercentualDesconto(QueryDescPV->AddField(QStringLiteral("descpvperc"), ftFloat)
                                 .SetDisplayLabel(QStringLiteral("% Desconto"))
                                 .SetRequired(true));
    QueryDescPV->AddField(QStringLiteral("descpvsta"), ftString, 1);
    QueryDescPV->AddField(QStringLiteral("descpvcadusuparcod"), ftInteger);
    QueryDescPV->AddField(QStringLiteral("descpvcadhorario"), ftDateTime);
    QueryDescPV->AddField(QStringLiteral("descpvaltusuparcod"), ftInteger);
    QueryDescPV->AddField(QStringLiteral("descpvalthorario"), ftDateTime);
    QueryDescPV->AddField(QStringLiteral("descpvacao"), ftString, 200);
    // With cached updates a post changes only the local row; the statements of UsDescPV run later,
    // when the updates are applied.
    QueryDescPV->SetCachedUpdates(true);

    UsDescPV = new TUpdateSQL(this);
    UsDescPV->setObjectName(QStringLiteral("UsDescPV"));
    UsDescPV->InsertSQL().SetText(QStringLiteral(
        "insert into descontopv (descpvcod, descpvrcaparcod, descpvcliparcod, descpvplpgcod, "
        "descpvperc, descpvsta, descpvcadusuparcod, descpvcadhorario, descpvaltusuparcod, "
        "descpvalthorario, descpvacao) values (:descpvcod, :descpvrcaparcod, :descpvcliparcod, "
        ":descpvplpgcod, :descpvperc, :descpvsta, :descpvcadusuparcod, :descpvcadhorario, "
        ":descpvaltusuparcod, :descpvalthorario, :descpvacao)"));
    // The creation stamp (descpvcadusuparcod, descpvcadhorario) is left out, so an alteration
    // keeps who entered the discount and when. The row is found by :OLD_descpvcod, the code as it
    // was read.
    UsDescPV->ModifySQL().SetText(QStringLiteral(
        "update descontopv set descpvrcaparcod = :descpvrcaparcod, descpvcliparcod = "
        ":descpvcliparcod, descpvplpgcod = :descpvplpgcod, descpvperc = :descpvperc, descpvsta = "
        ":descpvsta, descpvaltusuparcod = :descpvaltusuparcod, descpvalthorario = "
        ":descpvalthorario, descpvacao = :descpvacao where descpvcod = :OLD_descpvcod"));
    UsDescPV->DeleteSQL().SetText(
        QStringLiteral("delete from descontopv where descpvcod = :OLD_descpvcod"));
    QueryDescPV->SetUpdateObject(UsDescPV);

    DsDescPV = new TDataSource(this);
    DsDescPV->setObjectName(QStringLiteral("DsDescPV"));
    DsDescPV->SetDataSet(QueryDescPV);
}

TDMDescPV::~TDMDescPV() = default;

namespace {

// Anything but "D" counts as used: a row holding "U" gives true, and so does one with a null
// status, which the inner coalesce turns into ''. A code with no row gives null from the subquery,
// which the outer coalesce turns into "D", so the answer is false.
bool Utilizado(TDataSet &dataSet)
{
    // The stored status: another workstation may have used it since the row was read.
    return RetornaValorSQL(QStringLiteral("select coalesce((select coalesce(descpvsta, '') from "
                                          "descontopv where descpvcod = :0), 'D')"),
                           dataSet.FieldByName(QStringLiteral("descpvcod")).Value())
               .AsString() != QLatin1String("D");
}

} // namespace

void TDMDescPV::QueryDescPVNewRecord(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("descpvcod")).SetAsInteger(0);
    dataSet.FieldByName(QStringLiteral("descpvsta")).SetAsString(QStringLiteral("D"));
}

void TDMDescPV::QueryDescPVBeforeEdit(TDataSet &dataSet)
{
    if (Utilizado(dataSet))
        throw Exception(QStringLiteral(
            "Alteração Rejeitada. Este Desconto já foi utilizado em pedido de venda!"));
}

void TDMDescPV::QueryDescPVBeforePost(TDataSet &dataSet)
{
    TField &perc = dataSet.FieldByName(QStringLiteral("descpvperc"));
    // A null percentage passes here, since the field is already marked as required. Of the filled
    // values, 0 and -5 are refused and 0.5 goes on to the next check; the exception carries the
    // field it concerns.
    if (!perc.IsNull() && !(perc.AsFloat() > 0))
        throw TExcecaoDataSet(QStringLiteral("O Percentual de Desconto deve ser maior que Zero."),
                              true, &perc);
    Validar::CampoPercentualDesconto(perc);
    // Read once, before the branch, so insert and alteration both take their time from the server
    // and not from the workstation.
    const QDateTime agora = DataHoraServidor();
    // An insert skips the status check because it has no stored row yet; its code is still the 0
    // given by QueryDescPVNewRecord.
    if (dataSet.State() == dsInsert) {
        dataSet.FieldByName(QStringLiteral("descpvcadusuparcod"))
            .SetAsInteger(Sessao.CodigoUsuario);
        dataSet.FieldByName(QStringLiteral("descpvcadhorario")).SetAsDateTime(agora);
        dataSet.FieldByName(QStringLiteral("descpvacao"))
            .SetAsString(QStringLiteral("LANÇAMENTO DE DESCONTO DE PEDIDO DE VENDA"));
    } else {
        // Asked again although QueryDescPVBeforeEdit already did: an order may have consumed the
        // discount while the row was open for editing.
        if (Utilizado(dataSet))
            throw Exception(QStringLiteral(
                "Alteração Rejeitada. Este Desconto já foi utilizado em pedido de venda!"));
        dataSet.FieldByName(QStringLiteral("descpvaltusuparcod"))
            .SetAsInteger(Sessao.CodigoUsuario);
        dataSet.FieldByName(QStringLiteral("descpvalthorario")).SetAsDateTime(agora);
        // Replaces the text written at insertion, so descpvacao holds just the latest action,
        // while the creation user and time stay untouched.
        dataSet.FieldByName(QStringLiteral("descpvacao"))
            .SetAsString(QStringLiteral("ALTERAÇÃO DE DESCONTO DE PEDIDO DE VENDA"));
    }
}

void TDMDescPV::QueryDescPVBeforeDelete(TDataSet &dataSet)
{
    if (Utilizado(dataSet))
        throw Exception(QStringLiteral(
            "Exclusão Rejeitada. Este Desconto já foi utilizado em pedido de venda!"));
}
