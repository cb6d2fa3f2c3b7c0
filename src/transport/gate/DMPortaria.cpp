/*
 * Holds one gate record in a cached query and fills in what a save needs. Abrir loads the row by
 * key; the query's events, wired in the constructor, give a new row its defaults, check and stamp
 * a row before it is posted, and write a delete. Posting leaves an insert or edit in the cache, so
 * the caller still has to apply it. The observation columns stay outside that path:
 * GravarObservacao updates them straight in the table, for the row the query is on.
 */
#include "transport/gate/DMPortaria.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/ModeloBase.h"
#include "core/data/Sessao.h"
#include "core/listings/EstadoLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "transport/ComandosTabela.h"

#include <QPointer>
#include <QStringList>

namespace {

// Written by the update object; the observations go through GravarObservacao.
const QStringList ColunasPortaria = {
    QStringLiteral("portcod"),
    QStringLiteral("portcadusuparcod"),
    QStringLiteral("portcadhorario"),
    QStringLiteral("portaltusuparcod"),
    QStringLiteral("portalthorario"),
    QStringLiteral("portempparcod"),
    QStringLiteral("portdes"),
    QStringLiteral("portsta"),
    QStringLiteral("porttipooper"),
    QStringLiteral("portcarcod"),
    QStringLiteral("portportocorrcod"),
    QStringLiteral("portveicod"),
    QStringLiteral("portmotparcod"),
    QStringLiteral("portsaidahorariolan"),
    QStringLiteral("portsaidahorario"),
    QStringLiteral("portsaidausuparcod"),
    QStringLiteral("portsaidakm"),
    QStringLiteral("portentradahorariolan"),
    QStringLiteral("portentradahorario"),
    QStringLiteral("portentradausuparcod"),
    QStringLiteral("portentradakm"),
};

} // namespace

TDMPortaria::TDMPortaria(QObject *owner) : QObject(owner)
{
    QPortaria = new TQuery(&dbvux(), this);
    QPortaria->setObjectName(QStringLiteral("QPortaria"));
    QPortaria->SQL().SetText(QStringLiteral("select * from portaria where portcod = :0"));
    // With cached updates a post or delete changes only the local copy until ApplyUpdates runs the
    // statements of USPortaria.
    QPortaria->SetCachedUpdates(true);

    USPortaria = new TUpdateSQL(this);
    USPortaria->setObjectName(QStringLiteral("USPortaria"));
    DefineComandosTabela(*USPortaria, QStringLiteral("portaria"), ColunasPortaria,
                         QStringLiteral("portcod"));
    QPortaria->SetUpdateObject(USPortaria);

    DsPortaria = new TDataSource(this);
    DsPortaria->setObjectName(QStringLiteral("DsPortaria"));
    DsPortaria->SetAutoEdit(false);
    DsPortaria->SetDataSet(QPortaria);

    QPortaria->OnNewRecord = {this, [this](TDataSet &d) { QPortariaNewRecord(d); }};
    QPortaria->BeforePost = {this, [this](TDataSet &d) { QPortariaBeforePost(d); }};
    QPortaria->AfterDelete = {this, [this](TDataSet &d) { QPortariaAfterDelete(d); }};
}

TDMPortaria::~TDMPortaria() = default;

void TDMPortaria::Abrir(int portcod)
{
    QPortaria->Close();
    QPortaria->Params()[0].SetAsInteger(portcod);
    QPortaria->Open();
    // The constructor declares no fields, so the two required flags are set on the fields present
    // once the query is open, again at each opening. QPortariaBeforePost relies on them.
    QPortaria->FieldByName(QStringLiteral("portempparcod"))
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Empresa"));
    QPortaria->FieldByName(QStringLiteral("porttipooper"))
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Tipo de Operação"));
}

void TDMPortaria::GravarObservacao(const QString &coluna, const QString &observacao)
{
    if (coluna != QLatin1String("portsaidaobs") && coluna != QLatin1String("portentradaobs"))
        throw Exception(QStringLiteral("Coluna de observação inválida: ") + coluna);
    // A column name cannot be a bound parameter, so it is joined into the text after the check
    // above: "portsaidaobs" gives "update portaria set portsaidaobs = :0 where portcod =:1 ". The
    // update reaches only a row already in the table, so a new record must be written first.
    ExecutaSQL(QStringLiteral("update portaria set ") + coluna +
                   QStringLiteral(" = :0 where portcod =:1 "),
               VarArrayOf({observacao, QPortaria->FieldByName(QStringLiteral("portcod")).Value()}));
}

void TDMPortaria::QPortariaNewRecord(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("portcod")).SetAsInteger(0);
    dataSet.FieldByName(QStringLiteral("portempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    FocaCampoCodigo(&dataSet.FieldByName(QStringLiteral("portveicod")));
}

void TDMPortaria::QPortariaBeforePost(TDataSet &dataSet)
{
    // Checked first, so a refused post takes no number from the sequence and leaves the stamps as
    // they were.
    VerificaCamposObrigatorios(*DsPortaria);
    const QDateTime agora = DataHoraServidor();
    if (dataSet.State() == dsInsert) {
        dataSet.FieldByName(QStringLiteral("portcadusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
        dataSet.FieldByName(QStringLiteral("portcadhorario")).SetAsDateTime(agora);
        // Replaces the provisional 0 from QPortariaNewRecord, so the key is known before the row
        // reaches the table.
        dataSet.FieldByName(QStringLiteral("portcod"))
            .SetValue(ProximoValorSequencia(QStringLiteral("portaria_portcod_seq")));
    } else {
        dataSet.FieldByName(QStringLiteral("portaltusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
        dataSet.FieldByName(QStringLiteral("portalthorario")).SetAsDateTime(agora);
    }
}

void TDMPortaria::QPortariaAfterDelete(TDataSet &)
{
    // Inside the gate service's transaction the delete is written with it; on its own it is
    // written and committed at once.
    if (!dbvux().InTransaction()) {
        AplicaAtualizacoesTransacao(*DsPortaria);
        return;
    }
    QPortaria->ApplyUpdates();
    // The cached delete is settled only after the commit, so a rollback does not lose it. The
    // guarded pointer turns null if the query is destroyed first, and the callback then does
    // nothing.
    QPointer<TQuery> q(QPortaria);
    TControleTransacao::AposConfirmar([q] {
        if (q)
            q->CommitUpdates();
    });
}
