/*
 * Gives a screen the query, write statements and data source for editing one product brand.
 * Posting requires a description that no other brand has and then numbers a new row, leaving the
 * change cached for the caller to apply. Deleting is refused while a product uses the brand, and
 * otherwise reaches the database at once.
 */
#include "products/DMMarcas.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/EstadoLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

TDMMarcas::TDMMarcas(QObject *owner) : QObject(owner)
{
    setObjectName(QString());

    QMarcas = new TQuery(&dbvux(), this);
    QMarcas->setObjectName(QStringLiteral("QMarcas"));
    QMarcas->SQL().SetText(QStringLiteral("select * from marcas where marcascod = :0"));
    QMarcas->AddField(QStringLiteral("marcascod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QMarcas->AddField(QStringLiteral("marcasdes"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QMarcas->SetCachedUpdates(true);

    UsMarcas = new TUpdateSQL(this);
    UsMarcas->setObjectName(QStringLiteral("UsMarcas"));
    UsMarcas->InsertSQL().SetText(QStringLiteral(
        "insert into marcas (marcascod, marcasdes) values (:marcascod, :marcasdes)"));
    // The code is left out of the set list, so an edit can change only the description.
    UsMarcas->ModifySQL().SetText(QStringLiteral("update marcas set marcasdes = :marcasdes where "
                                                 "marcascod = :OLD_marcascod"));
    UsMarcas->DeleteSQL().SetText(
        QStringLiteral("delete from marcas where marcascod = :OLD_marcascod"));
    QMarcas->SetUpdateObject(UsMarcas);

    DsMarcas = CriaFonteCadastro(this, QStringLiteral("DsMarcas"), QMarcas);

    // The zero set here stands until the post, and it also serves as the code to exclude in the
    // duplicate check.
    QMarcas->OnNewRecord = {this, [](TDataSet &d) {
                                d.FieldByName(QStringLiteral("marcascod")).SetAsInteger(0);
                                FocaCampoCodigo(d.FindField(QStringLiteral("marcasdes")));
                            }};
    QMarcas->BeforePost = {this, [this](TDataSet &d) { QMarcasBeforePost(d); }};
    QMarcas->BeforeDelete = {this, [this](TDataSet &d) { QMarcasBeforeDelete(d); }};
    QMarcas->AfterDelete = {this, [this](TDataSet &d) { QMarcasAfterDelete(d); }};
}

TDMMarcas::~TDMMarcas() = default;

void TDMMarcas::QMarcasBeforePost(TDataSet &dataSet)
{
    VerificaCamposObrigatorios(*DsMarcas);
    TField &codigo = dataSet.FieldByName(QStringLiteral("marcascod"));
    // The brand's own row is left out of the search. Saving brand 5 with its description unchanged
    // passes, while giving it the description of brand 9 is refused. A new brand searches with
    // code 0 and is therefore compared with every numbered brand.
    if (ExisteRegistroSQL(
            QStringLiteral(
                "select marcascod from marcas where marcascod <> :0 and marcasdes = :1 "),
            VarArrayOf({Variant(codigo.AsInteger()),
                        dataSet.FieldByName(QStringLiteral("marcasdes")).Value()})))
        throw Exception(QStringLiteral("A descrição dessa marca está cadastrada"));
    // The number is drawn last, so neither a missing nor a duplicate description uses one up. An
    // edited brand keeps its code.
    if (dataSet.State() == dsInsert)
        codigo.SetValue(RetornaValorSQL(QStringLiteral("select nextval ('seq_marcas')")));
}

void TDMMarcas::QMarcasBeforeDelete(TDataSet &dataSet)
{
    // The exception stops the delete while the row is still in the dataset, so there is nothing to
    // restore.
    if (ExisteRegistroSQL(QStringLiteral("select procod from pro where promarcascod=:0 limit 1"),
                          dataSet.FieldByName(QStringLiteral("marcascod")).Value()))
        throw Exception(
            QStringLiteral("Exclusão Rejeitada. Marca está sendo utilizada em Produtos!"));
}

void TDMMarcas::QMarcasAfterDelete(TDataSet &dataSet)
{
    // The deletion is still only cached here. When writing it fails, the cache is cancelled so the
    // brand shows again, and the same exception goes on to the caller.
    try {
        AplicaAtualizacoesTransacao(*DsMarcas);
    } catch (...) {
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        throw;
    }
}
