/*
 * Builds the maintenance screen for the rows of distri, with the query, its update statements and
 * the data source all created in the constructor as children of the form. The parts are joined
 * from the inside out: fields and statements go onto QueryDistri, DsDistri is pointed at it, and
 * Configura then receives both with the screen's texts and queries. LigaEventosTabelaSimples comes
 * last and ties the dataset's events to the table, key and sequence named in TTabelaSimples.
 */
#include "registrations/FormDistr.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"

#include <QGridLayout>

QPointer<TFormDistr> FormDistr;

TFormDistr::TFormDistr(QWidget *parent) : TFormTabelaSimples(parent)
{
    setObjectName(QStringLiteral("FormDistr"));
    SetCaption(QStringLiteral("Manutenção de distribuições"));
    resize(600, 220);

    QueryDistri = new TQuery(&dbvux(), this);
    QueryDistri->setObjectName(QStringLiteral("QueryDistri"));
    QueryDistri->SQL().SetText(QStringLiteral("select * from distri where distri_cod = :0"));
    QueryDistri->AddField(QStringLiteral("distri_cod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryDistri->AddField(QStringLiteral("distri_des"), ftString, 80)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    // With cached updates a posted row waits in the dataset and reaches the table through the
    // statements of UsDistri when the updates are applied. That is why the query needs an update
    // object.
    QueryDistri->SetCachedUpdates(true);

    // The insert and update statements are rebuilt from the changed fields before each post.
    UsDistri = new TUpdateSQL(this);
    UsDistri->setObjectName(QStringLiteral("UsDistri"));
    UsDistri->InsertSQL().SetText(QStringLiteral(
        "insert into distri (distri_cod, distri_des) values (:distri_cod, :distri_des)"));
    // The OLD_ parameter carries the value the key had before the edit, so the statement finds the
    // row as it stands in the table.
    UsDistri->ModifySQL().SetText(
        QStringLiteral("update distri set distri_des = :distri_des where distri_cod = "
                       ":OLD_distri_cod"));
    UsDistri->DeleteSQL().SetText(
        QStringLiteral("delete from distri where distri_cod = :OLD_distri_cod"));
    QueryDistri->SetUpdateObject(UsDistri);

    DsDistri = new TDataSource(this);
    DsDistri->setObjectName(QStringLiteral("DsDistri"));
    DsDistri->SetDataSet(QueryDistri);

    TConfiguracao configuracao;
    configuracao.Titulo = QStringLiteral("DISTRIBUIÇÕES");
    configuracao.DicaListagem = QStringLiteral("Listagem de Distribuições");
    configuracao.ContextoAjuda = 38;
    configuracao.CampoChave = QStringLiteral("distri_cod");
    configuracao.CampoDescricao = QStringLiteral("distri_des");
    configuracao.ObjetoExclusao = QStringLiteral("a Distribuição");
    // One supplier is enough to refuse the delete: for distribution 3, the first forn row with
    // forn_distri_cod 3 brings up the message.
    configuracao.VerificacoesExclusao = {
        {QStringLiteral("select forn_distri_cod from forn where forn_distri_cod = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Distribuição está sendo utilizada em Fornecedor!")}};
    configuracao.SQLBusca = QStringLiteral(
        "select distri_cod, distri_des from distri where distri_des like :0 order by distri_des");
    configuracao.CampoFocoBusca = QStringLiteral("distri_des");
    configuracao.TituloListagem = QStringLiteral("Distribuições");
    configuracao.SQLListagem =
        QStringLiteral("select distri_cod, distri_des from distri order by distri_des");
    Configura(QueryDistri, DsDistri, configuracao);

    auto *grade = new QGridLayout(Cliente());
    LabelDistriDes = new TLabel(QStringLiteral("Descrição"), Cliente());
    LabelDistriDes->SetName(QStringLiteral("LabelDistriDes"));
    grade->addWidget(LabelDistriDes, 0, 0);
    DBEditDistriDes = new TDBEdit(Cliente());
    DBEditDistriDes->SetName(QStringLiteral("DBEditDistriDes"));
    DBEditDistriDes->SetDataSource(DsDistri);
    DBEditDistriDes->SetDataField(QStringLiteral("distri_des"));
    // The limit equals the size declared for distri_des above; change the two together, or typed
    // text may not fit the field.
    DBEditDistriDes->SetMaxLength(80);
    DBEditDistriDes->SetCharCase(ecUpperCase);
    grade->addWidget(DBEditDistriDes, 0, 1);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(1, 1);
    // The two handlers form a pair: the colour set on entering is undone on leaving, so neither
    // should be replaced alone.
    DBEditDistriDes->OnEnter = [](QObject *s) { DestacaControle(s); };
    DBEditDistriDes->OnExit = [](QObject *s) { RestauraCorControle(s); };

    TTabelaSimples tabela;
    tabela.Tabela = QStringLiteral("distri");
    tabela.Chave = QStringLiteral("distri_cod");
    tabela.Sequencia = QStringLiteral("seq_distri");
    tabela.PrimeiroCampo = QStringLiteral("distri_des");
    // The form is passed as a function, so the event code obtains it at the moment it calls that
    // function.
    LigaEventosTabelaSimples(this, QueryDistri, DsDistri, tabela,
                             [this]() -> TFormTabelaSimples * { return this; });
}

TFormDistr::~TFormDistr() = default;
