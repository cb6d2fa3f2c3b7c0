/*
 * Builds the maintenance screen of the unidade table in one constructor: the dataset and its write
 * statements, the settings given to the base class, the two entry fields and the events. A row
 * travels from QueryUnidade through DsUnidade to the edits, and its changes go back through the
 * statements of UsUnidade. Order matters here: dataset and source exist before Configura receives
 * them, and the description check goes on BeforePost last, wrapped around the handler already
 * there.
 */
#include "products/FormUnidade.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "products/CamposCadastroProduto.h"

#include <QGridLayout>

// A QPointer turns null by itself when the form is destroyed, so code that holds on to this global
// can test it instead of keeping a dangling pointer.
QPointer<TFormUnidade> FormUnidade;

TFormUnidade::TFormUnidade(QWidget *parent) : TFormTabelaSimples(parent)
{
    setObjectName(QStringLiteral("FormUnidade"));
    SetCaption(QStringLiteral("Manutenção de Unidades"));
    resize(560, 220);

    QueryUnidade = new TQuery(&dbvux(), this);
    QueryUnidade->setObjectName(QStringLiteral("QueryUnidade"));
    QueryUnidade->SQL().Add(QStringLiteral("select uncod,undes"));
    QueryUnidade->SQL().Add(QStringLiteral("from unidade"));
    QueryUnidade->SQL().Add(QStringLiteral("where uncod  = :0"));
    // The sizes 2 and 40 are repeated as the limits of DBEdit2 and DBEdit1 below; a change to a
    // column width has to be made in both places.
    QueryUnidade->AddField(QStringLiteral("uncod"), ftString, 2)
        .SetDisplayLabel(QStringLiteral("Sigla"))
        .SetRequired(true);
    QueryUnidade->AddField(QStringLiteral("undes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    // With cached updates a post stays in memory until the updates are applied, and the statements
    // of UsUnidade then do the writing.
    QueryUnidade->SetCachedUpdates(true);

    UsUnidade = new TUpdateSQL(this);
    UsUnidade->setObjectName(QStringLiteral("UsUnidade"));
    UsUnidade->InsertSQL().SetText(
        QStringLiteral("insert into unidade (uncod, undes) values (:uncod, :undes)"));
    // The OLD_ parameter carries the code as it was read. When "CX" is changed to "UN", the
    // statement sets uncod to 'UN' where uncod is still 'CX'; with :uncod in the condition it
    // would look for the new code and miss the row.
    UsUnidade->ModifySQL().SetText(QStringLiteral(
        "update unidade set uncod = :uncod, undes = :undes where uncod = :OLD_uncod"));
    UsUnidade->DeleteSQL().SetText(QStringLiteral("delete from unidade where uncod = :OLD_uncod"));
    QueryUnidade->SetUpdateObject(UsUnidade);

    DsUnidade = new TDataSource(this);
    DsUnidade->setObjectName(QStringLiteral("DsUnidade"));
    // Without automatic edit, typing in a field does not open the record for change; the dataset
    // must first be put in edit or insert state.
    DsUnidade->SetAutoEdit(false);
    DsUnidade->SetDataSet(QueryUnidade);

    TConfiguracao configuracao;
    configuracao.Titulo = QStringLiteral("UNIDADES");
    // The code is the two letters themselves: no numeric code panel.
    configuracao.PainelCodigo = pcNenhum;
    configuracao.DicaListagem = QStringLiteral("Listagem de Condições de Pagamento");
    configuracao.CampoChave = QStringLiteral("uncod");
    configuracao.CampoDescricao = QStringLiteral("undes");
    configuracao.ObjetoExclusao = QStringLiteral("a Unidade");
    // A pair of query and message: one row of uve with this code is enough to refuse the delete,
    // hence "limit 1".
    configuracao.VerificacoesExclusao = {
        {QStringLiteral("select uveun from uve where uveun = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Unidade está sendo utilizada em Embalagem de "
                        "Produto!")}};
    configuracao.SQLBusca =
        QStringLiteral("select uncod,undes from unidade where undes like :0 order by undes");
    configuracao.CampoFocoBusca = QStringLiteral("uncod");
    configuracao.TituloListagem = QStringLiteral("Unidades de Embalagem");
    // The listing orders by the code (the table has no other key).
    configuracao.SQLListagem = QStringLiteral("select uncod,undes from unidade order by uncod");
    Configura(QueryUnidade, DsUnidade, configuracao);

    auto *grade = new QGridLayout(Cliente());
    LabelSigla = CriaRotuloGrade(grade, 0, QStringLiteral("LabelSigla"), QStringLiteral("Sigla"));
    DBEdit2 = CriaDBEditCampo(Cliente(), DsUnidade, QStringLiteral("DBEdit2"),
                              QStringLiteral("uncod"), 2);
    DBEdit2->SetCharCase(ecUpperCase);
    DBEdit2->setMaximumWidth(60);
    grade->addWidget(DBEdit2, 0, 1, Qt::AlignLeft);
    LabelDescricao =
        CriaRotuloGrade(grade, 1, QStringLiteral("LabelDescricao"), QStringLiteral("Descrição"));
    DBEdit1 = CriaDBEditCampo(Cliente(), DsUnidade, QStringLiteral("DBEdit1"),
                              QStringLiteral("undes"), 40);
    DBEdit1->SetCharCase(ecUpperCase);
    grade->addWidget(DBEdit1, 1, 1);
    // Spare width goes to the column of the fields, and the empty row 2 takes the spare height, so
    // the two lines stay together at the top.
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(2, 1);
    for (TDBEdit *edit : {DBEdit2, DBEdit1}) {
        edit->OnEnter = [](QObject *s) { DestacaControle(s); };
        edit->OnExit = [](QObject *s) { RestauraCorControle(s); };
    }

    TTabelaSimples tabela;
    tabela.Tabela = QStringLiteral("unidade");
    tabela.Chave = QStringLiteral("uncod");
    tabela.PrimeiroCampo = QStringLiteral("uncod");
    LigaEventosTabelaSimples(this, QueryUnidade, DsUnidade, tabela,
                             [this]() -> TFormTabelaSimples * { return this; });

    // A new unit may not repeat another's description; checked before the statements are built.
    auto antesGravar = QueryUnidade->BeforePost;
    // This assignment replaces the handler, so the one in place after LigaEventosTabelaSimples was
    // copied first and is called at the end. Dropping the copy would lose that earlier step.
    QueryUnidade->BeforePost = {
        this, [antesGravar](TDataSet &d) {
            // Limited to inserts: when an existing unit is edited, its own row would match its
            // unchanged description and block the post.
            if (d.State() == dsInsert) {
                const QString descricao = d.FieldByName(QStringLiteral("undes")).AsString();
                if (ExisteRegistroSQL(QStringLiteral("select uncod from unidade "
                                                     "where undes = :0"),
                                      Variant(descricao))) {
                    MostraMensagem(QStringLiteral("Já existe uma unidade com a descrição ") +
                                       descricao,
                                   MENS_ADVERTENCIA);
                    // Abort leaves the handler at once, so antesGravar does not run and the record
                    // is not posted; the user can correct the description and try again.
                    Abort();
                }
            }
            antesGravar(d);
        }};
}

TFormUnidade::~TFormUnidade() = default;
