/*
 * Builds the maintenance screen for cost items on top of TFormTabelaSimples, with nearly all the
 * work in the constructor. A query that selects one record by key feeds a data source, which feeds
 * a single edit box for the description. Configura receives the texts, the search and listing SQL
 * and the delete checks; LigaEventosTabelaSimples then gets the table, key and sequence. The query
 * and data source must exist before either call, as both take them.
 */
#include "stock/FormICustoPro.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "products/CamposCadastroProduto.h"

#include <QGridLayout>

// A QPointer goes back to null by itself when the form is destroyed, so code that uses it must
// test it first.
QPointer<TFormICustoPro> FormICustoPro;

TFormICustoPro::TFormICustoPro(QWidget *parent) : TFormTabelaSimples(parent)
{
    setObjectName(QStringLiteral("FormICustoPro"));
    SetCaption(QStringLiteral("Manutenção de Ítens de Custo"));
    resize(560, 200);

    QueryICP = new TQuery(&dbvux(), this);
    QueryICP->setObjectName(QStringLiteral("QueryICP"));
    // Selecting by key keeps the query to the item being worked on; searching and listing use the
    // separate statements set below.
    QueryICP->SQL().SetText(QStringLiteral("select icpcod, icpdes from icp where icpcod = :0"));
    QueryICP->AddField(QStringLiteral("icpcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryICP->AddField(QStringLiteral("icpdes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    // With cached updates a change stays in memory until the updates are applied; the update
    // object below supplies the delete statement for that moment.
    QueryICP->SetCachedUpdates(true);

    UsICP = new TUpdateSQL(this);
    UsICP->setObjectName(QStringLiteral("UsICP"));
    // The OLD_ prefix binds the key as it was read, before any change to the record.
    UsICP->DeleteSQL().SetText(QStringLiteral("delete from icp where icpcod = :OLD_icpcod"));
    QueryICP->SetUpdateObject(UsICP);

    DsICP = new TDataSource(this);
    DsICP->setObjectName(QStringLiteral("DsICP"));
    // Typing in the edit box does not open the record for editing by itself; the query must be put
    // into edit or insert state first.
    DsICP->SetAutoEdit(false);
    DsICP->SetDataSet(QueryICP);

    TConfiguracao configuracao;
    configuracao.Titulo = QStringLiteral("ÍTEM DE CUSTO DE PRODUÇÃO");
    configuracao.DicaListagem = QStringLiteral("Listagem de Ítens de Custo");
    configuracao.ContextoAjuda = 38;
    configuracao.CampoChave = QStringLiteral("icpcod");
    configuracao.CampoDescricao = QStringLiteral("icpdes");
    configuracao.ObjetoExclusao = QStringLiteral("o ítem de custo.");
    // The keys of proicp and opiicp are the guarantee; these give the reason.
    configuracao.VerificacoesExclusao = {
        {QStringLiteral("select proicpicpcod from proicp where proicpicpcod= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Ítem de Custo está sendo utilizado em Composição "
                        "de Produto!")},
        {QStringLiteral("select opiicpicpcod from opiicp where opiicpicpcod= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Ítem de Custo está sendo utilizado em Ordem de "
                        "Produção!")}};
    configuracao.SQLBusca =
        QStringLiteral("select icpcod, icpdes from icp where icpdes like :0 order by icpdes");
    configuracao.CampoFocoBusca = QStringLiteral("icpdes");
    configuracao.TituloListagem = QStringLiteral("Ítens de Custo");
    configuracao.SQLListagem = QStringLiteral("select icpcod,icpdes from icp order by icpdes");
    Configura(QueryICP, DsICP, configuracao);

    auto *grade = new QGridLayout(Cliente());
    LabelDescricao =
        CriaRotuloGrade(grade, 0, QStringLiteral("LabelDescricao"), QStringLiteral("Descrição"));
    // The 40 matches the size given to the icpdes field above; change the two together.
    DBEdit1 =
        CriaDBEditCampo(Cliente(), DsICP, QStringLiteral("DBEdit1"), QStringLiteral("icpdes"), 40);
    DBEdit1->SetCharCase(ecUpperCase);
    grade->addWidget(DBEdit1, 0, 1);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(1, 1);
    DBEdit1->OnEnter = [](QObject *s) { DestacaControle(s); };
    DBEdit1->OnExit = [](QObject *s) { RestauraCorControle(s); };

    TTabelaSimples tabela;
    tabela.Tabela = QStringLiteral("icp");
    tabela.Chave = QStringLiteral("icpcod");
    tabela.Sequencia = QStringLiteral("seq_icp");
    tabela.PrimeiroCampo = QStringLiteral("icpdes");
    LigaEventosTabelaSimples(this, QueryICP, DsICP, tabela,
                             [this]() -> TFormTabelaSimples * { return this; });
}

TFormICustoPro::~TFormICustoPro() = default;
