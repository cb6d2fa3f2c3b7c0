/*
 * Keeps a party and its checker row in step while both are edited. The module creates its own
 * TDMPar, builds the checker query beside it and ties the two through dataset events: the party's
 * post carries the checker's post, and cancelling the checker cancels the party. The shared link
 * is the party's code, copied into conferenteparcod when a checker row is started, so the party
 * must be in place before that row is created.
 */
#include "transport/fleet/DMConferente.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/forms/RotinasCadastro.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registrations/DMPar.h"
#include "registrations/MontagemTela.h"
#include "registrations/TelaPapelParceiro.h"

TDMConferente::TDMConferente(QObject *owner) : QObject(owner)
{
    setObjectName(QString());
    // Created before the handlers below, which reach into DMPar->QPar.
    DMPar = new TDMPar(this);

    QueryConferente =
        NovaQueryCadastro(this, QStringLiteral("QueryConferente"),
                          QStringLiteral("select * from conferente where conferenteparcod = :0"));
    NovoCampo(QueryConferente, "conferenteparcod", ftInteger, 0, QStringLiteral("Código"));
    NovoCampo(QueryConferente, "conferentecrcod", ftInteger, 0, QStringLiteral("Categoria"))
        .SetRequired(true);
    // The fields are added before this call finishes the query, and only the delete command is
    // given here; the other write commands are built at each post.
    DsConferente =
        ConcluiQueryCadastro(this, QueryConferente, USConferente, QStringLiteral("USConferente"),
                             QStringLiteral("DsConferente"),
                             QStringLiteral("delete from conferente where conferenteparcod = "
                                            ":OLD_conferenteparcod"));

    QueryConferente->OnNewRecord = {this, [this](TDataSet &d) { QueryConferenteNewRecord(d); }};
    QueryConferente->BeforePost = {this, [this](TDataSet &d) { QueryConferenteBeforePost(d); }};
    QueryConferente->AfterCancel = {this, [this](TDataSet &d) { QueryConferenteAfterCancel(d); }};
    QueryConferente->AfterDelete = {this, [this](TDataSet &d) { QueryConferenteAfterDelete(d); }};
    // The party's post carries the checker's row with it.
    DMPar->QPar->BeforePost = {this, [this](TDataSet &d) {
                                   // This assignment replaces the handler QPar had, so the party's
                                   // own before-post step must be called explicitly. It runs
                                   // first: if it throws, the checker's row is not posted.
                                   DMPar->QParBeforePost(d);
                                   // Only a row in edit or insert can be posted; with the checker
                                   // merely being browsed, the party is saved alone.
                                   if (EditandoOuInserindo(QueryConferente))
                                       QueryConferente->Post();
                               }};
}

TDMConferente::~TDMConferente() = default;

void TDMConferente::QueryConferenteNewRecord(TDataSet &dataSet)
{
    // The party's code: 0 for a new party, the code of a party taken into the registration by
    // its document (whose save does not draw a code).
    const TField &parcod = DMPar->QPar->FieldByName(QStringLiteral("parcod"));
    // With an open party query whose parcod is 57 the new row gets 57; with the query closed or
    // parcod null it gets 0. Active() is tested first, so the null test matters only for an open
    // query.
    dataSet.FieldByName(QStringLiteral("conferenteparcod"))
        .SetAsInteger(DMPar->QPar->Active() && !parcod.IsNull() ? parcod.AsInteger() : 0);
}

void TDMConferente::QueryConferenteBeforePost(TDataSet &)
{
    VerificaCamposObrigatorios(*DsConferente);
    // Built after the required-field check, so a row without a category stops before any command
    // is prepared.
    MontaComandosGravacao(DsConferente, QStringLiteral("conferente"),
                          Variant(QStringLiteral("conferenteparcod")));
}

// Undoing the checker alone would leave the party's edits pending, so both are dropped together.
void TDMConferente::QueryConferenteAfterCancel(TDataSet &)
{
    CancelaEdicao(DMPar->QPar);
}

void TDMConferente::QueryConferenteAfterDelete(TDataSet &dataSet)
{
    // A delete the database refuses (a loading names the checker) brings the row back.
    AplicaExclusaoCadastro(*DsConferente, dataSet, [] {});
}
