/*
 * Keeps one company's `conf` row in a cached-update query whose select, insert and update texts
 * all derive from a single column table, so a column added there reaches the three together. The
 * constructor only wires the query, its update object and the data source; CarregarEmpresa has to
 * run before there is a row to read or edit.
 */
#include "invoicing/nfe/DMConfig.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "platform/db/DBTypes.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Variant.h"

#include <QStringList>

TDMConfig::TDMConfig(QObject *owner) : QObject(owner), QConf(std::make_unique<TQuery>(&dbvux()))
{
    // The names go into the SQL text as they stand and also serve as parameter names, so they must
    // be the table's real column names.
    const struct
    {
        const char *nome;
        TFieldType tipo;
        int tamanho;
    } campos[] = {
        {"confempparcod", ftInteger, 0},     {"conf_dir_arq_xml", ftString, 254},
        {"conf_dir_arq_pdf", ftString, 254}, {"conf_cert_num_serie", ftString, 254},
        {"conf_nfe_uf", ftString, 2},        {"conf_arq_logo", ftString, 254},
        {"conf_grava_xml_bd", ftString, 1},  {"confdirinst", ftString, 100},
    };
    QStringList colunas, valores, atribuicoes;
    for (const auto &c : campos) {
        const QString nome = QString::fromLatin1(c.nome);
        QConf->AddField(nome, c.tipo, c.tamanho);
        colunas << nome;
        // For conf_nfe_uf the three lists receive "conf_nfe_uf", ":conf_nfe_uf" and "conf_nfe_uf =
        // :conf_nfe_uf".
        valores << u':' + nome;
        atribuicoes << nome + QStringLiteral(" = :") + nome;
    }
    QConf->setObjectName(QStringLiteral("QConf"));
    QConf->SQL().SetText(QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) +
                         QStringLiteral(" from conf where confempparcod =:0"));
    QConf->SetCachedUpdates(true);
    UsConf = new TUpdateSQL(this);
    UsConf->setObjectName(QStringLiteral("UsConf"));
    UsConf->InsertSQL().SetText(
        QStringLiteral("insert into conf (%1) values (%2)")
            .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
    // The key is itself among the assigned columns, so the row is found by its value from before
    // the edit.
    UsConf->ModifySQL().SetText(
        QStringLiteral("update conf set %1 where confempparcod = :OLD_confempparcod")
            .arg(atribuicoes.join(QStringLiteral(", "))));
    UsConf->DeleteSQL().SetText(
        QStringLiteral("delete from conf where confempparcod = :OLD_confempparcod"));
    QConf->SetUpdateObject(UsConf);
    DsConf = new TDataSource(this);
    DsConf->setObjectName(QStringLiteral("DsConf"));
    DsConf->SetDataSet(QConf.get());
    DsConf->SetAutoEdit(false);
    QConf->OnNewRecord = {
        this, [](TDataSet &d) {
            d.FieldByName(QStringLiteral("confempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
        }};
    QConf->BeforePost = {this, [this](TDataSet &) { VerificaCamposObrigatorios(*DsConf); }};
}

TDMConfig::~TDMConfig()
{
    // The data source and the update object (children) go after QConf is gone otherwise.
    delete DsConf;
    // UsConf is still alive at this point, since QObject deletes the children after this body has
    // run.
    QConf.reset();
}

void TDMConfig::CarregarEmpresa(int empresa)
{
    // The parameter is set while the query is closed, so that Open reads the new company. A
    // company without a row leaves the query open and empty.
    QConf->Close();
    QConf->Params().SetValues(Variant(empresa));
    QConf->Open();
}
