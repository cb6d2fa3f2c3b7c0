/*
 * Builds the screen that edits one row of tforn at a time, with its own query, update statements
 * and data source instead of a data module's. The constructor does all the work: it declares the
 * dataset, gives Configura the search, listing and delete texts, lays the two inputs in the client
 * area and hands the dataset's events to LigaEventosTabelaSimples. Typed values go from the inputs
 * through DsTipoForn into the query's cache, and from there to tforn.
 */
#include "registrations/FormTipoForn.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"

#include <QGridLayout>

QPointer<TFormTipoForn> FormTipoForn;

TFormTipoForn::TFormTipoForn(QWidget *parent) : TFormTabelaSimples(parent)
{
    setObjectName(QStringLiteral("FormTipoForn"));
    SetCaption(QStringLiteral("Tipo de Fornecedor"));
    resize(520, 200);

    QueryTipoForn = new TQuery(&dbvux(), this);
    QueryTipoForn->setObjectName(QStringLiteral("QueryTipoForn"));
    QueryTipoForn->SQL().SetText(QStringLiteral("select * from tforn where tforcod = :0"));
    // The sizes 2 and 40 of these fields are repeated in SetMaxLength on the inputs; change both
    // together.
    QueryTipoForn->AddField(QStringLiteral("tforcod"), ftFixedChar, 2)
        .SetDisplayLabel(QStringLiteral("Cod"))
        .SetRequired(true);
    QueryTipoForn->AddField(QStringLiteral("tfordes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    // A post changes the cache alone; the row reaches tforn when the cached updates are applied,
    // which the events wired at the end take care of.
    QueryTipoForn->SetCachedUpdates(true);

    // The insert and update statements are rebuilt from the changed fields before each post.
    UsTipoForn = new TUpdateSQL(this);
    UsTipoForn->setObjectName(QStringLiteral("UsTipoForn"));
    UsTipoForn->InsertSQL().SetText(
        QStringLiteral("insert into tforn (tforcod, tfordes) values (:tforcod, :tfordes)"));
    // The code itself can be edited, so the row is found by the value it had before: changing AB
    // to AC sends tforcod = 'AC' where tforcod = 'AB'. With :tforcod in the condition the old row
    // would not match.
    UsTipoForn->ModifySQL().SetText(QStringLiteral(
        "update tforn set tforcod = :tforcod, tfordes = :tfordes where tforcod = :OLD_tforcod"));
    UsTipoForn->DeleteSQL().SetText(
        QStringLiteral("delete from tforn where tforcod = :OLD_tforcod"));
    QueryTipoForn->SetUpdateObject(UsTipoForn);

    DsTipoForn = new TDataSource(this);
    DsTipoForn->setObjectName(QStringLiteral("DsTipoForn"));
    DsTipoForn->SetDataSet(QueryTipoForn);

    TConfiguracao configuracao;
    configuracao.DicaListagem = QStringLiteral("Listagem de Tipos de Fornecedor");
    // Replaces the pcBarra default of TConfiguracao, as the code has an input of its own below.
    configuracao.PainelCodigo = pcNenhum;
    configuracao.ContextoAjuda = 68;
    configuracao.CampoChave = QStringLiteral("tforcod");
    configuracao.CampoDescricao = QStringLiteral("tfordes");
    configuracao.ObjetoExclusao = QStringLiteral("Tipo de Fornecedor");
    // The search text is matched against the code, though the rows found come sorted by
    // description.
    configuracao.SQLBusca =
        QStringLiteral("select * from tforn where tforcod like :0 order by tfordes");
    configuracao.CampoFocoBusca = QStringLiteral("tforcod");
    configuracao.TituloListagem = QStringLiteral("Tipo de Fornecedor");
    configuracao.SQLListagem = QStringLiteral("select * from tforn order by tforcod");
    Configura(QueryTipoForn, DsTipoForn, configuracao);

    auto *grade = new QGridLayout(Cliente());
    LabelTForCod = new TLabel(QStringLiteral("Cod"), Cliente());
    LabelTForCod->SetName(QStringLiteral("LabelTForCod"));
    grade->addWidget(LabelTForCod, 0, 0);
    DBEditTForCod = new TDBEdit(Cliente());
    DBEditTForCod->SetName(QStringLiteral("DBEditTForCod"));
    DBEditTForCod->SetDataSource(DsTipoForn);
    DBEditTForCod->SetDataField(QStringLiteral("tforcod"));
    DBEditTForCod->SetMaxLength(2);
    DBEditTForCod->SetCharCase(ecUpperCase);
    DBEditTForCod->setMaximumWidth(50);
    grade->addWidget(DBEditTForCod, 0, 1, Qt::AlignLeft);
    LabelTForDes = new TLabel(QStringLiteral("Descrição"), Cliente());
    LabelTForDes->SetName(QStringLiteral("LabelTForDes"));
    grade->addWidget(LabelTForDes, 1, 0);
    DBEditTForDes = new TDBEdit(Cliente());
    DBEditTForDes->SetName(QStringLiteral("DBEditTForDes"));
    DBEditTForDes->SetDataSource(DsTipoForn);
    DBEditTForDes->SetDataField(QStringLiteral("tfordes"));
    DBEditTForDes->SetMaxLength(40);
    DBEditTForDes->SetCharCase(ecUpperCase);
    grade->addWidget(DBEditTForDes, 1, 1);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(2, 1);
    for (TDBEdit *edit : {DBEditTForCod, DBEditTForDes}) {
        edit->OnEnter = [](QObject *s) { DestacaControle(s); };
        edit->OnExit = [](QObject *s) { RestauraCorControle(s); };
    }

    // Sequencia stays empty because the code is typed, and ChavesGravacao because tforcod alone
    // finds the row.
    TTabelaSimples tabela;
    tabela.Tabela = QStringLiteral("tforn");
    tabela.Chave = QStringLiteral("tforcod");
    tabela.PrimeiroCampo = QStringLiteral("tforcod");
    tabela.MensagemChaveRepetida = QStringLiteral("Tipo de Fornecedor já cadastrado.");
    // The screen owns the query, so it is both the owner of the handlers and the screen the
    // callback returns.
    LigaEventosTabelaSimples(this, QueryTipoForn, DsTipoForn, tabela,
                             [this]() -> TFormTabelaSimples * { return this; });
}

TFormTipoForn::~TFormTipoForn() = default;
