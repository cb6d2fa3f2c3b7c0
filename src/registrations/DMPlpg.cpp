/*
 * Keeps one payment plan of plpg in a cached dataset and applies its rules through dataset and
 * field events. The condition text drives two other fields: a new value is validated first, then
 * the change handler puts it in order and derives the instalment count and the average term from
 * it. A post checks the row and gives a new plan its code, but leaves the writing to whoever
 * applies the cache. A delete is checked against the tables that use the plan and then written at
 * once, and a failed write restores the row.
 */
#include "registrations/DMPlpg.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/EstadoLookup.h"
#include "core/text/Valores.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "registrations/PrazoMedioDias.h"

namespace {

// Shared by the field declaration and the lookup that attaches the two field handlers, so both
// name the same column.
const QString CampoCondicao = QStringLiteral("plpgcondicao");
// The longest term of one instalment, in days.
constexpr qlonglong MaximoDiasParcela = 999;

} // namespace

TDMPlpg::TDMPlpg(QObject *owner) : QObject(owner)
{
    // Any number of screens may hold one.
    setObjectName(QString());

    QPlpg = new TQuery(&dbvux(), this);
    QPlpg->setObjectName(QStringLiteral("QPlpg"));
    QPlpg->SQL().Add(QStringLiteral("select *"));
    QPlpg->SQL().Add(QStringLiteral("from plpg"));
    QPlpg->SQL().Add(QStringLiteral("where plpgcod=:0"));
    QPlpg->AddField(QStringLiteral("plpgcod"), ftInteger).SetDisplayLabel(QStringLiteral("Código"));
    QPlpg->AddField(QStringLiteral("plpgdes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QPlpg->AddField(CampoCondicao, ftString, 254)
        .SetDisplayLabel(QStringLiteral("Condição"))
        .SetRequired(true);
    QPlpg->AddField(QStringLiteral("plpgnumparc"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Número Parc."))
        .SetRequired(true);
    QPlpg->AddField(QStringLiteral("plpgpzmedio"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Prazo médio"))
        .SetRequired(true);
    QPlpg->AddField(QStringLiteral("plpgcol"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Coluna"))
        .SetRequired(true);
    QPlpg->AddField(QStringLiteral("plpgtipo"), ftString, 1)
        .SetDisplayLabel(QStringLiteral("Tipo"))
        .SetRequired(true);
    QPlpg->AddField(QStringLiteral("plpgpercfin"), ftFloat)
        .SetDisplayLabel(QStringLiteral("%Fin."))
        .SetRequired(true);
    QPlpg->AddField(QStringLiteral("plpgdisp"), ftString, 1)
        .SetDisplayLabel(QStringLiteral("Disponível"));
    QPlpg->AddField(QStringLiteral("plpgnegociado"), ftString, 1)
        .SetDisplayLabel(QStringLiteral("Negociado"));
    QPlpg->AddField(QStringLiteral("plpgdispfv"), ftString, 1)
        .SetDisplayLabel(QStringLiteral("Disp. F.V."));
    QPlpg->SetCachedUpdates(true);

    USPlpg = new TUpdateSQL(this);
    USPlpg->setObjectName(QStringLiteral("USPlpg"));
    // The new key is in the set list and the key as read is in the where, so the row is found by
    // the value it had when it was loaded.
    USPlpg->ModifySQL().SetText(QStringLiteral(
        "update plpg set plpgcod = :plpgcod, plpgdes = :plpgdes, plpgcondicao = :plpgcondicao, "
        "plpgnumparc = :plpgnumparc, plpgpzmedio = :plpgpzmedio, plpgcol = :plpgcol, "
        "plpgtipo = :plpgtipo, plpgpercfin = :plpgpercfin, plpgdisp = :plpgdisp, "
        "plpgnegociado = :plpgnegociado, plpgdispfv = :plpgdispfv where plpgcod = :OLD_plpgcod"));
    USPlpg->InsertSQL().SetText(QStringLiteral(
        "insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgnumparc, plpgpzmedio, plpgcol, "
        "plpgtipo, plpgpercfin, plpgdisp, plpgnegociado, plpgdispfv) values (:plpgcod, "
        ":plpgdes, :plpgcondicao, :plpgnumparc, :plpgpzmedio, :plpgcol, :plpgtipo, "
        ":plpgpercfin, :plpgdisp, :plpgnegociado, :plpgdispfv)"));
    USPlpg->DeleteSQL().SetText(QStringLiteral("delete from plpg where plpgcod = :OLD_plpgcod"));
    QPlpg->SetUpdateObject(USPlpg);

    DsPlpg = CriaFonteCadastro(this, QStringLiteral("DsPlpg"), QPlpg);

    QPlpg->OnNewRecord = {this, [this](TDataSet &d) { QPlpgNewRecord(d); }};
    QPlpg->BeforePost = {this, [this](TDataSet &d) { QPlpgBeforePost(d); }};
    QPlpg->BeforeDelete = {this, [this](TDataSet &d) { QPlpgBeforeDelete(d); }};
    QPlpg->AfterDelete = {this, [this](TDataSet &d) { QPlpgAfterDelete(d); }};
    TField &condicao = QPlpg->FieldByName(CampoCondicao);
    // The handlers sit on the field itself, so they run for a value assigned by code as well as
    // for a typed one. Validation comes before the value is accepted, the change handler after it.
    condicao.OnValidate = {this, [this](TField &f) { QPlpgplpgcondicaoValidate(f); }};
    condicao.OnChange = {this, [this](TField &f) { QPlpgplpgcondicaoChange(f); }};
}

TDMPlpg::~TDMPlpg() = default;

void TDMPlpg::QPlpgNewRecord(TDataSet &dataSet)
{
    FocaCampoCodigo(dataSet.FindField(QStringLiteral("plpgdes")));
    // Stands for "no code yet" until QPlpgBeforePost draws one.
    dataSet.FieldByName(QStringLiteral("plpgcod")).SetAsInteger(0);
    dataSet.FieldByName(QStringLiteral("plpgdisp")).SetAsString(QStringLiteral("S"));
    dataSet.FieldByName(QStringLiteral("plpgdispfv")).SetAsString(QStringLiteral("N"));
    dataSet.FieldByName(QStringLiteral("plpgnegociado")).SetAsString(QStringLiteral("N"));
    // Description, condition and column get no default here; they are required, so the user has to
    // fill them before the post. The instalment count and the average term follow from the
    // condition.
    dataSet.FieldByName(QStringLiteral("plpgtipo")).SetAsString(QStringLiteral("P"));
    dataSet.FieldByName(QStringLiteral("plpgpercfin")).SetAsFloat(0);
}

void TDMPlpg::QPlpgBeforePost(TDataSet &dataSet)
{
    // Runs before the sequence is touched, so a post refused here draws no number.
    VerificaCamposObrigatorios(*DsPlpg);
    // Only a row being inserted draws a code: a new plan whose first write failed and is saved
    // again keeps the code it drew.
    if (dataSet.State() == dsInsert)
        dataSet.FieldByName(QStringLiteral("plpgcod"))
            .SetValue(RetornaValorSQL(QStringLiteral("select nextval ('plpg_plpgcod_seq')")));
}

// Looks for a use of the plan in three places, in turn: the client's own plan, the client's
// special plans and the sales orders. The first hit throws, which stops the delete before the row
// is removed. Each query ends at its first match (limit 1), as only the existence matters.
void TDMPlpg::QPlpgBeforeDelete(TDataSet &dataSet)
{
    const Variant codigo = dataSet.FieldByName(QStringLiteral("plpgcod")).Value();
    if (ExisteRegistroSQL(QStringLiteral("select cli_plano_pagamento from cli where "
                                         "cli_plano_pagamento = :0 limit 1"),
                          codigo))
        throw Exception(QStringLiteral(
            "Exclusão Rejeitada. Plano de Pagamento está sendo utilizado em Cliente!"));
    // A client's special plan counts as the client's use.
    if (ExisteRegistroSQL(QStringLiteral("select cliplpgcliparcod from cliplpg where "
                                         "cliplpgplpgcod = :0 limit 1"),
                          codigo))
        throw Exception(QStringLiteral(
            "Exclusão Rejeitada. Plano de Pagamento está sendo utilizado em Cliente!"));
    if (ExisteRegistroSQL(QStringLiteral("select pvplpgcod from pv where pvplpgcod = :0 limit 1"),
                          codigo))
        throw Exception(QStringLiteral(
            "Exclusão Rejeitada. Plano de Pagamento está sendo utilizado em Pedidos de Venda!"));
}

void TDMPlpg::QPlpgAfterDelete(TDataSet &dataSet)
{
    try {
        AplicaAtualizacoesTransacao(*DsPlpg);
    } catch (...) {
        // The failed delete may still sit in the cache. Cancelling it brings the row back, so the
        // screen shows again what the table still holds.
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        // Passed on unchanged, so the caller learns that the plan was not deleted.
        throw;
    }
}

void TDMPlpg::QPlpgplpgcondicaoValidate(TField &field)
{
    // The edit takes digits and ";" only, but a pasted or assigned text may hold anything:
    // such a condition is refused and the previous one stays.
    QString condicao;
    try {
        // Run here for its refusal alone; the ordered result is used for the check below and is
        // stored later by the change handler.
        condicao = OrdenaListaInteiros(field.AsString());
    } catch (const EConvertError &) {
        throw Exception(
            QStringLiteral("Condição inválida. Informe os dias das parcelas separados por \";\"."));
    }
    // "30/60/90" typed where the edit drops the "/" would be one instalment of 306090 days.
    const QStringList dias = condicao.split(u';', Qt::SkipEmptyParts);
    // Each term is checked by itself, and the limit is inclusive. "30;60;90" gives 30, 60 and 90,
    // which pass; "999" passes too, while "1000" is refused.
    for (const QString &dia : dias) {
        if (dia.trimmed().toLongLong() > MaximoDiasParcela)
            throw Exception(QStringLiteral("Condição inválida: ") + dia.trimmed() +
                            QStringLiteral(" dias passam do máximo de ") +
                            QString::number(MaximoDiasParcela) +
                            QStringLiteral(" dias por parcela. Informe os dias das parcelas "
                                           "separados por \";\" (ex.: 30;60;90)."));
    }
}

// Brings the text to its ordered form and then derives the two dependent fields. For "90; 30;60"
// the first run stores "30;60;90"; that assignment starts a second run, which finds the text
// already in order and fills the count and the average.
void TDMPlpg::QPlpgplpgcondicaoChange(TField &field)
{
    // A null condition has no terms to count, so the handler ends without touching the dependent
    // fields.
    if (field.IsNull())
        return;
    const QString condicao = OrdenaListaInteiros(field.AsString());
    if (condicao != field.AsString()) {
        // Stored in order; this handler runs again for the ordered text.
        field.SetAsString(condicao);
        // The nested run has already filled both fields for the ordered text, so the outer one
        // must not go on.
        return;
    }
    TDataSet &dados = *field.DataSet();
    // The database splits the ordered text at ";" and counts the pieces: "30;60;90" gives 3.
    dados.FieldByName(QStringLiteral("plpgnumparc"))
        .SetValue(RetornaValorSQL(
            QStringLiteral("select count(*) from (select regexp_split_to_table(:0::text, ';'))a "),
            condicao));
    dados.FieldByName(QStringLiteral("plpgpzmedio")).SetAsInteger(CalculaPrazoMedioDias(condicao));
}
