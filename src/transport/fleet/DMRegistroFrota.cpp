#include "transport/fleet/DMRegistroFrota.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ModeloBase.h"
#include "core/forms/RotinasCadastro.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

TDMRegistroFrota::TDMRegistroFrota(const Definicao &definicao, QObject *owner)
    : QObject(owner), def_(definicao)
{
    // Any number of screens may hold one.
    setObjectName(QString());

    Q = new TQuery(&dbvux(), this);
    Q->SQL().SetText(
        QStringLiteral("select * from %1 where %2 = :0").arg(def_.Tabela, def_.CampoChave));
    Q->SetCachedUpdates(true);

    QStringList parametros, atribuicoes;
    for (const QString &c : def_.Colunas) {
        parametros << u':' + c;
        atribuicoes << c + QStringLiteral(" = :") + c;
    }
    Us = new TUpdateSQL(this);
    Us->InsertSQL().SetText(QStringLiteral("insert into %1 (%2) values (%3)")
                                .arg(def_.Tabela, def_.Colunas.join(u','), parametros.join(u',')));
    Us->ModifySQL().SetText(QStringLiteral("update %1 set %2 where %3 = :OLD_%3")
                                .arg(def_.Tabela, atribuicoes.join(u','), def_.CampoChave));
    Us->DeleteSQL().SetText(
        QStringLiteral("delete from %1 where %2 = :OLD_%2").arg(def_.Tabela, def_.CampoChave));
    Q->SetUpdateObject(Us);

    Ds = new TDataSource(this);
    Ds->SetDataSet(Q);

    Q->OnNewRecord = {this, [this](TDataSet &d) { QNewRecord(d); }};
    Q->BeforePost = {this, [this](TDataSet &d) { QBeforePost(d); }};
    Q->BeforeDelete = {this, [this](TDataSet &d) { QBeforeDelete(d); }};
    Q->AfterDelete = {this, [this](TDataSet &d) { QAfterDelete(d); }};
}

TDMRegistroFrota::~TDMRegistroFrota() = default;

void TDMRegistroFrota::QNewRecord(TDataSet &dataSet)
{
    dataSet.FieldByName(def_.CampoChave).SetAsInteger(0);
}

void TDMRegistroFrota::QBeforePost(TDataSet &dataSet)
{
    VerificaCamposObrigatorios(*Ds);
    AntesGravar(dataSet);
    if (dataSet.State() == dsInsert)
        dataSet.FieldByName(def_.CampoChave).SetValue(ProximoValorSequencia(def_.Sequencia));
}

void TDMRegistroFrota::QBeforeDelete(TDataSet &dataSet)
{
    if (ExisteRegistroSQL(def_.SQLUso, dataSet.FieldByName(def_.CampoChave).Value()))
        throw Exception(def_.RecusaExclusao);
}

void TDMRegistroFrota::QAfterDelete(TDataSet &dataSet)
{
    AplicaExclusaoCadastro(*Ds, dataSet, [] {});
}
