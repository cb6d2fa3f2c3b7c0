/*
 * Carries one record of a small table from creation to deletion, driven by a Definicao instead of
 * by code for each table. The constructor builds the query and commands from it and hooks the
 * dataset events, while derived classes add the fields and may override AntesGravar.
 */
#include "transport/fleet/DMRegistroFrota.h"

#include "transport/ComandosTabela.h"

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
    // For the zona register this gives "select * from zona where zonacod = :0".
    Q->SQL().SetText(
        QStringLiteral("select * from %1 where %2 = :0").arg(def_.Tabela, def_.CampoChave));
    Q->SetCachedUpdates(true);

    Us = new TUpdateSQL(this);
    DefineComandosTabela(*Us, def_.Tabela, def_.Colunas, def_.CampoChave);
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
    // Drawn last, so a row refused by either check uses up no sequence value; an edited row keeps
    // its key.
    if (dataSet.State() == dsInsert)
        dataSet.FieldByName(def_.CampoChave).SetValue(ProximoValorSequencia(def_.Sequencia));
}

void TDMRegistroFrota::QBeforeDelete(TDataSet &dataSet)
{
    // Throwing before the delete leaves the row in the dataset.
    if (ExisteRegistroSQL(def_.SQLUso, dataSet.FieldByName(def_.CampoChave).Value()))
        throw Exception(def_.RecusaExclusao);
}

void TDMRegistroFrota::QAfterDelete(TDataSet &dataSet)
{
    AplicaExclusaoCadastro(*Ds, dataSet, [] {});
}
