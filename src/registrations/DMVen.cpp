#include "registrations/DMVen.h"

#include "core/AtualizacoesCache.h"
#include "core/Conexao.h"
#include "core/ConsultaSQL.h"
#include "core/EstadoLookup.h"
#include "core/MontaSQLGravacao.h"
#include "core/RotinasCadastro.h"
#include "core/UtilTela.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registrations/FormPCred.h"
#include "shell/Inicializacao.h"

#include <QCoreApplication>

QPointer<TDMVen> DMVen;

TDMVen::TDMVen(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DMVen"));
    DMVen = this;

    QueryPCred = new TQuery(&dbvux(), this);
    QueryPCred->setObjectName(QStringLiteral("QueryPCred"));
    QueryPCred->SQL().SetText(QStringLiteral("select * from pcred where pcredcod = :0"));
    QueryPCred->AddField(QStringLiteral("pcredcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryPCred->AddField(QStringLiteral("pcreddes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QueryPCred->AddField(QStringLiteral("pcredorg"), ftString, 2)
        .SetDisplayLabel(QStringLiteral("Órgão"));
    QueryPCred->SetCachedUpdates(true);

    UsPCred = new TUpdateSQL(this);
    UsPCred->setObjectName(QStringLiteral("UsPCred"));
    UsPCred->ModifySQL().SetText(QStringLiteral(
        "update pcred set pcredcod = :pcredcod, pcreddes = :pcreddes, pcredorg = :pcredorg "
        "where pcredcod = :OLD_pcredcod"));
    UsPCred->InsertSQL().SetText(QStringLiteral("insert into pcred (pcredcod, pcreddes, pcredorg) "
                                                "values (:pcredcod, :pcreddes, :pcredorg)"));
    UsPCred->DeleteSQL().SetText(
        QStringLiteral("delete from pcred where pcredcod = :OLD_pcredcod"));
    QueryPCred->SetUpdateObject(UsPCred);

    DsPCred = new TDataSource(this);
    DsPCred->setObjectName(QStringLiteral("DsPCred"));
    DsPCred->SetDataSet(QueryPCred);

    QueryPCred->OnNewRecord = [this](TDataSet &d) { QueryPCredNewRecord(d); };
    QueryPCred->BeforePost = [this](TDataSet &d) { QueryPCredBeforePost(d); };
    QueryPCred->AfterPost = [this](TDataSet &d) { QueryPCredAfterPost(d); };
    QueryPCred->AfterDelete = [this](TDataSet &d) { QueryPCredAfterDelete(d); };
    QueryPCred->AfterCancel = [this](TDataSet &d) { QueryPCredAfterCancel(d); };
    QueryPCred->AfterScroll = [this](TDataSet &d) { QueryPCredAfterScroll(d); };
    DsPCred->OnStateChange = [this](QObject *s) { DsPCredStateChange(s); };
}

TDMVen::~TDMVen()
{
    QueryPCred->OnNewRecord = nullptr;
    QueryPCred->BeforePost = nullptr;
    QueryPCred->AfterPost = nullptr;
    QueryPCred->AfterDelete = nullptr;
    QueryPCred->AfterCancel = nullptr;
    QueryPCred->AfterScroll = nullptr;
    DsPCred->OnStateChange = nullptr;
}

void TDMVen::AtualizaBotoesPCred()
{
    if (FormPCred)
        AtualizaBotoesToolbarPermissoes(DsPCred, FormPCred, FormPCred->DireitoIncluirTela(),
                                        FormPCred->DireitoExcluirTela(),
                                        FormPCred->DireitoAlterarTela());
}

void TDMVen::QueryPCredNewRecord(TDataSet &dataSet)
{
    FocaCampoCodigo(dataSet.FindField(QStringLiteral("pcreddes")));
    dataSet.FieldByName(QStringLiteral("pcredcod")).SetAsInteger(0);
}

void TDMVen::QueryPCredBeforePost(TDataSet &dataSet)
{
    MontaSQLGravacao(DsPCred, QStringLiteral("pcred"), Variant("pcredcod"));
    if (dataSet.State() == dsInsert)
        dataSet.FieldByName(QStringLiteral("pcredcod"))
            .SetValue(RetornaValorSQL(QStringLiteral("select nextval ('seq_pcred')")));
}

void TDMVen::QueryPCredAfterPost(TDataSet &)
{
    AplicaAtualizacoesPendentes(*DsPCred, true);
}

void TDMVen::QueryPCredAfterDelete(TDataSet &dataSet)
{
    try {
        AplicaAtualizacoesTransacao(*DsPCred);
    } catch (...) {
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        throw;
    }
    AtualizaBotoesPCred();
}

void TDMVen::QueryPCredAfterCancel(TDataSet &dataSet)
{
    // Every post is written at once: what is still pending after a cancel is a row whose
    // write failed, which never reached the database.
    if (dataSet.UpdatesPending())
        dataSet.CancelUpdates();
    AtualizaBotoesPCred();
}

void TDMVen::QueryPCredAfterScroll(TDataSet &dataSet)
{
    if (FormPCred)
        MostraCodigoPainel(FormPCred, &dataSet);
}

void TDMVen::DsPCredStateChange(QObject *)
{
    AtualizaBotoesPCred();
}

TDMVen *ObtemDMVen()
{
    if (!DMVen)
        new TDMVen(QCoreApplication::instance());
    return DMVen;
}

void RegistrarDataModulesCadastros()
{
    RegistrarDataModuleInicial(QStringLiteral("TDMVen"),
                               [](QObject *dono) -> QObject * { return new TDMVen(dono); });
}
