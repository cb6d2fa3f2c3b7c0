/*
 * Keeps one gate occurrence in a cached query and refuses to change or delete it once a gate
 * record uses it. The use check runs when an edit begins, again under a row lock when the edit is
 * posted, and before a delete. Two values travel beside the row rather than in it: the action, set
 * by each accepted post, and the observation, reloaded at each scroll. GravarAcaoObservacao writes
 * both with a statement of its own, so a save takes two steps: the row first, then these two
 * columns.
 */
#include "transport/gate/DMPortariaOcorr.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ModeloBase.h"
#include "core/data/Sessao.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/EstadoLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "transport/ComandosTabela.h"

namespace {

QString ColunaOcorr(const char *nome)
{
    return QString::fromLatin1(nome);
}

} // namespace

TDMPortariaOcorr::TDMPortariaOcorr(QObject *owner) : QObject(owner)
{
    QPortariaOcorr = new TQuery(&dbvux(), this);
    QPortariaOcorr->setObjectName(QStringLiteral("QPortariaOcorr"));
    // The left join keeps an occurrence that has no service; its servport columns then come back
    // null. An inner join would drop the row and the occurrence could not be opened.
    QPortariaOcorr->SQL().SetText(QStringLiteral(
        "select o.portocorrcod, o.portocorrdes, o.portocorrcadusuparcod, o.portocorrcadhorario, "
        "o.portocorraltusuparcod, o.portocorralthorario, o.portocorrempparcod, o.portocorrsta, "
        "o.portocorrveicod, o.portocorrmotparcod, o.portocorrservportcod, "
        "o.portocorrservportvl, s.servportcod, s.servportdes, s.servportvl from portariaocorr o "
        "left join servicoportaria s on o.portocorrservportcod = s.servportcod where "
        "o.portocorrcod = :0"));
    // The fields are declared before the query is opened, so labels, formats and required flags
    // hold for each opening. VerificaCamposObrigatorios in the before-post event depends on those
    // flags.
    QPortariaOcorr->AddField(ColunaOcorr("portocorrcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QPortariaOcorr->AddField(ColunaOcorr("portocorrdes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QPortariaOcorr->AddField(ColunaOcorr("portocorrcadusuparcod"), ftInteger);
    QPortariaOcorr->AddField(ColunaOcorr("portocorrcadhorario"), ftDateTime);
    QPortariaOcorr->AddField(ColunaOcorr("portocorraltusuparcod"), ftInteger);
    QPortariaOcorr->AddField(ColunaOcorr("portocorralthorario"), ftDateTime);
    QPortariaOcorr->AddField(ColunaOcorr("portocorrempparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Empresa"))
        .SetRequired(true);
    QPortariaOcorr->AddField(ColunaOcorr("portocorrsta"), ftString, 1)
        .SetDisplayLabel(QStringLiteral("Status"))
        .SetRequired(true);
    QPortariaOcorr->AddField(ColunaOcorr("portocorrveicod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Veículo"))
        .SetRequired(true);
    QPortariaOcorr->AddField(ColunaOcorr("portocorrmotparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Motorista"))
        .SetRequired(true);
    QPortariaOcorr->AddField(ColunaOcorr("portocorrservportcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Serviço"));
    QPortariaOcorr->AddField(ColunaOcorr("portocorrservportvl"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Valor do Serviço"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    QPortariaOcorr->AddField(ColunaOcorr("servportcod"), ftInteger);
    QPortariaOcorr->AddField(ColunaOcorr("servportdes"), ftString, 200);
    QPortariaOcorr->AddField(ColunaOcorr("servportvl"), ftFloat);
    QPortariaOcorr->SetCachedUpdates(true);

    // Only the occurrence's own columns are listed: the servport fields come from the joined table
    // and have no place in statements on portariaocorr. The action and observation are absent
    // because GravarAcaoObservacao writes them.
    const QStringList colunas = {
        ColunaOcorr("portocorrcod"),         ColunaOcorr("portocorrcadusuparcod"),
        ColunaOcorr("portocorrcadhorario"),  ColunaOcorr("portocorraltusuparcod"),
        ColunaOcorr("portocorralthorario"),  ColunaOcorr("portocorrempparcod"),
        ColunaOcorr("portocorrdes"),         ColunaOcorr("portocorrsta"),
        ColunaOcorr("portocorrveicod"),      ColunaOcorr("portocorrmotparcod"),
        ColunaOcorr("portocorrservportcod"), ColunaOcorr("portocorrservportvl")};
    USPortariaOcorr = new TUpdateSQL(this);
    USPortariaOcorr->setObjectName(QStringLiteral("USPortariaOcorr"));
    DefineComandosTabela(*USPortariaOcorr, QStringLiteral("portariaocorr"), colunas,
                         QStringLiteral("portocorrcod"));
    QPortariaOcorr->SetUpdateObject(USPortariaOcorr);

    DsPortariaOcorr = CriaFonteCadastro(this, QStringLiteral("DsPortariaOcorr"), QPortariaOcorr);

    QPortariaOcorr->OnNewRecord = {this, [this](TDataSet &d) { QPortariaOcorrNewRecord(d); }};
    QPortariaOcorr->BeforePost = {this, [this](TDataSet &d) { QPortariaOcorrBeforePost(d); }};
    QPortariaOcorr->BeforeEdit = {this, [this](TDataSet &d) { QPortariaOcorrBeforeEdit(d); }};
    QPortariaOcorr->BeforeDelete = {this, [this](TDataSet &d) { QPortariaOcorrBeforeDelete(d); }};
    QPortariaOcorr->AfterDelete = {this, [this](TDataSet &d) { QPortariaOcorrAfterDelete(d); }};
    QPortariaOcorr->AfterScroll = {this, [this](TDataSet &d) { QPortariaOcorrAfterScroll(d); }};
}

TDMPortariaOcorr::~TDMPortariaOcorr() = default;

// Stops at the first match, since a single gate record is enough to block a change. It needs just
// the code, not an open query, and so can be static.
bool TDMPortariaOcorr::EmUsoNaPortaria(int portocorrcod)
{
    return ExisteRegistroSQL(QStringLiteral("select portportocorrcod from portaria where "
                                            "portportocorrcod = :0 limit 1"),
                             portocorrcod);
}

// Takes the code from the row the query is on, so it must run after the post has given a new row
// its key and after that row is in the table; before that the update finds nothing to change. The
// action is the one left by the latest accepted post.
void TDMPortariaOcorr::GravarAcaoObservacao()
{
    ExecutaSQL(QStringLiteral("update portariaocorr set portocorracao =:0, portocorrobs = :1 "
                              "where portocorrcod =:2 "),
               VarArrayOf({acao_, observacao_,
                           QPortariaOcorr->FieldByName(ColunaOcorr("portocorrcod")).Value()}));
}

void TDMPortariaOcorr::QPortariaOcorrNewRecord(TDataSet &dataSet)
{
    // The 0 marks a code not yet assigned; QPortariaOcorrBeforePost tests for it.
    dataSet.FieldByName(ColunaOcorr("portocorrcod")).SetAsInteger(0);
    dataSet.FieldByName(ColunaOcorr("portocorrempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    dataSet.FieldByName(ColunaOcorr("portocorrsta")).SetAsString(QStringLiteral("A"));
    FocaCampoCodigo(dataSet.FindField(ColunaOcorr("portocorrdes")));
}

void TDMPortariaOcorr::QPortariaOcorrBeforePost(TDataSet &dataSet)
{
    VerificaCamposObrigatorios(*DsPortariaOcorr);
    const QDateTime agora = DataHoraServidor();
    if (dataSet.State() == dsInsert) {
        dataSet.FieldByName(ColunaOcorr("portocorrcadusuparcod"))
            .SetAsInteger(Sessao.CodigoUsuario);
        dataSet.FieldByName(ColunaOcorr("portocorrcadhorario")).SetAsDateTime(agora);
        TField &codigo = dataSet.FieldByName(ColunaOcorr("portocorrcod"));
        // Only a code of 0 or less draws from the sequence. A new row at 0 may get 57; if the
        // insert then fails and is posted again, 57 is kept and no second number is used up.
        if (codigo.AsInteger() <= 0)
            codigo.SetValue(
                ProximoValorSequencia(QStringLiteral("portariaocorr_portocorrcod_seq")));
        acao_ = QStringLiteral("INSERCAO");
        // The lock and the use check below concern rows already in the table, so an insert leaves
        // here.
        return;
    }
    const int codigo = dataSet.FieldByName(ColunaOcorr("portocorrcod")).AsInteger();
    // Under the row's lock (the gate's exit takes it too), so a trip that left meanwhile is
    // seen.
    ExisteRegistroSQL(
        QStringLiteral("select portocorrcod from portariaocorr where portocorrcod = :0 for update"),
        codigo);
    // Repeats the test of QPortariaOcorrBeforeEdit, whose answer may be old by now. It has to come
    // after the lock: asked earlier, a gate exit could still take the occurrence between the
    // answer and the lock.
    if (EmUsoNaPortaria(codigo))
        throw Exception(QStringLiteral(
            "Alteração Rejeitada. Ocorrência de Portaria está sendo utilizada em Portaria!"));
    dataSet.FieldByName(ColunaOcorr("portocorraltusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    dataSet.FieldByName(ColunaOcorr("portocorralthorario")).SetAsDateTime(agora);
    // Set only once the check has passed, so a refused edit leaves the earlier action in place.
    acao_ = QStringLiteral("ALTERACAO");
}

void TDMPortariaOcorr::QPortariaOcorrBeforeEdit(TDataSet &dataSet)
{
    // Raising here stops the edit before anything is typed; the post makes the binding check.
    if (EmUsoNaPortaria(dataSet.FieldByName(ColunaOcorr("portocorrcod")).AsInteger()))
        throw Exception(QStringLiteral(
            "Alteração Rejeitada. Ocorrência de Portaria está sendo utilizada em Portaria!"));
}

void TDMPortariaOcorr::QPortariaOcorrBeforeDelete(TDataSet &dataSet)
{
    // Raising before the delete keeps the row in the set, with nothing pending in the cache.
    if (EmUsoNaPortaria(dataSet.FieldByName(ColunaOcorr("portocorrcod")).AsInteger()))
        throw Exception(QStringLiteral(
            "Exclusão Rejeitada. Ocorrência de Portaria está sendo utilizada em Portaria!"));
}

void TDMPortariaOcorr::QPortariaOcorrAfterDelete(TDataSet &dataSet)
{
    AplicaExclusaoCadastro(*DsPortariaOcorr, dataSet, [] {});
}

void TDMPortariaOcorr::QPortariaOcorrAfterScroll(TDataSet &dataSet)
{
    // Cleared first, so the previous occurrence's text cannot be carried over to a new or missing
    // one. Text given to SetObservacao is lost at the next scroll, so it must be set once the row
    // is in place.
    observacao_.clear();
    const int codigo =
        dataSet.IsEmpty() ? 0 : dataSet.FieldByName(ColunaOcorr("portocorrcod")).AsInteger();
    // The main select leaves portocorrobs out, so it takes a query of its own. An empty set or a
    // new row gives code 0 and keeps the text empty.
    if (codigo > 0)
        observacao_ = RetornaValorSQL(QStringLiteral("select portocorrobs from portariaocorr "
                                                     "where portocorrcod = :0"),
                                      codigo)
                          .AsString();
}
