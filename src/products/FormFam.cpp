/*
 * Sets up the screen that registers rows of the table fam, where a row is a numeric code and a
 * description. The constructor does the work: it builds a cached query that reads one row by its
 * code, the delete statement and the data source, then hands them to the base class with the
 * texts, checks and searches of this table. The edit bound to famdes comes after that.
 * LigaEventosTabelaSimples closes the sequence, since it needs the query and the data source in
 * place.
 */
#include "products/FormFam.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "products/CamposCadastroProduto.h"

#include <QGridLayout>

QPointer<TFormFam> FormFam;

TFormFam::TFormFam(QWidget *parent) : TFormTabelaSimples(parent)
{
    setObjectName(QStringLiteral("FormFam"));
    SetCaption(QStringLiteral("Família de Aplicações de Produtos"));
    resize(560, 200);

    QueryFam = new TQuery(&dbvux(), this);
    QueryFam->setObjectName(QStringLiteral("QueryFam"));
    // Filtering on the key keeps at most the current family in the dataset; search and listing
    // have their own statements below.
    QueryFam->SQL().SetText(QStringLiteral("select famcod, famdes from fam where famcod = :0"));
    QueryFam->AddField(QStringLiteral("famcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryFam->AddField(QStringLiteral("famdes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    // Posting changes the row in memory; the table changes when the cached updates are applied.
    QueryFam->SetCachedUpdates(true);

    UsFam = new TUpdateSQL(this);
    UsFam->setObjectName(QStringLiteral("UsFam"));
    // The OLD_ prefix takes the code as it was loaded, so the delete finds the stored row even if
    // the field was changed since.
    UsFam->DeleteSQL().SetText(QStringLiteral("delete from fam where famcod = :OLD_famcod"));
    QueryFam->SetUpdateObject(UsFam);

    DsFam = new TDataSource(this);
    DsFam->setObjectName(QStringLiteral("DsFam"));
    // With this off, typing in DBEdit1 does not put the query in edit state by itself.
    DsFam->SetAutoEdit(false);
    DsFam->SetDataSet(QueryFam);

    TConfiguracao configuracao;
    configuracao.Titulo = QStringLiteral("FAMÍLIA DO PRODUTO [v13.12.13.1]");
    configuracao.DicaListagem = QStringLiteral("Listagem de Famílias");
    configuracao.ContextoAjuda = 38;
    configuracao.CampoChave = QStringLiteral("famcod");
    configuracao.CampoDescricao = QStringLiteral("famdes");
    configuracao.ObjetoExclusao = QStringLiteral("a Família");
    configuracao.ExclusaoMostraFalha = false;
    // One product row is enough to refuse the deletion, hence the limit 1. The statement has no
    // company condition.
    configuracao.VerificacoesExclusao = {
        {QStringLiteral("select profamcod from pro where profamcod= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Família está sendo utilizada em Produto!")}};
    configuracao.SQLBusca =
        QStringLiteral("select Famcod, Famdes from Fam where Famdes like :0 order by Famdes");
    configuracao.CampoFocoBusca = QStringLiteral("famdes");
    configuracao.TituloListagem = QStringLiteral("Famílias");
    configuracao.SQLListagem = QStringLiteral("select Famcod,Famdes from Fam order by Famdes");
    Configura(QueryFam, DsFam, configuracao);

    auto *grade = new QGridLayout(Cliente());
    LabelDescricao =
        CriaRotuloGrade(grade, 0, QStringLiteral("LabelDescricao"), QStringLiteral("Descrição"));
    DBEdit1 =
        CriaDBEditCampo(Cliente(), DsFam, QStringLiteral("DBEdit1"), QStringLiteral("famdes"), 40);
    DBEdit1->SetCharCase(ecUpperCase);
    grade->addWidget(DBEdit1, 0, 1);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(1, 1);
    DBEdit1->OnEnter = [](QObject *s) { DestacaControle(s); };
    DBEdit1->OnExit = [](QObject *s) { RestauraCorControle(s); };

    TTabelaSimples tabela;
    tabela.Tabela = QStringLiteral("fam");
    tabela.Chave = QStringLiteral("famcod");
    tabela.Sequencia = QStringLiteral("seq_fam");
    tabela.PrimeiroCampo = QStringLiteral("famdes");
    LigaEventosTabelaSimples(this, QueryFam, DsFam, tabela,
                             [this]() -> TFormTabelaSimples * { return this; });
}

TFormFam::~TFormFam() = default;
