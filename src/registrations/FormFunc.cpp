/*
 * Maintains the job functions of table func: code, description, abbreviation, occupation code
 * (CBO) and discount. The constructor wires a cached one-row query, its update statements, a
 * registration controller and the data-bound edits, and the dataset's events carry the rest of the
 * work. A post is prepared in BeforePost, which also draws a new row's code, and reaches the
 * database from AfterPost; a deletion is applied from AfterDelete. The occupation's description
 * belongs to table cbo, so it is looked up and shown again whenever the current row changes.
 */
#include "registrations/FormFunc.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/ControladorCadastro.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so code testing it does not meet a
// dangling pointer.
QPointer<TFormFunc> FormFunc;

namespace {

// Help contexts: 29 serves the whole screen through the controller, 27 only the occupation code's
// edit.
constexpr int AjudaFuncoes = 29;
constexpr int AjudaCBO = 27;

} // namespace

// The order of construction matters: the query and its fields come first, then the data source
// over them, then the controller and the edits, which both need DsFunc. The dataset events are
// connected last because their handlers write to EditCboDes, which exists only after MontaTela.
TFormFunc::TFormFunc(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormFunc"));
    SetCaption(QStringLiteral("Manutenção de Funções"));
    SetKeyPreview(true);
    resize(560, 260);

    QueryFunc = new TQuery(&dbvux(), this);
    QueryFunc->setObjectName(QStringLiteral("QueryFunc"));
    QueryFunc->SQL().Add(
        QStringLiteral("select funccod, funcdes, funcsigla, funccbocod, func_desconto from func"));
    // The query is keyed by code, so the dataset holds at most the one function asked for; finding
    // others goes through SQLBusca below.
    QueryFunc->SQL().Add(QStringLiteral("where funccod = :0"));
    QueryFunc->SQL().Add(QStringLiteral("order by funccod desc"));
    QueryFunc->AddField(QStringLiteral("funccod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryFunc->AddField(QStringLiteral("funcdes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QueryFunc->AddField(QStringLiteral("funcsigla"), ftFixedChar, 2)
        .SetDisplayLabel(QStringLiteral("Sigla"))
        .SetRequired(true);
    QueryFunc->AddField(QStringLiteral("funccbocod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("CBO"))
        .SetRequired(true);
    QueryFunc->AddField(QStringLiteral("func_desconto"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Desconto"));
    // With cached updates a post or a delete changes only the memory copy; the AfterPost and
    // AfterDelete handlers have to send it to the database.
    QueryFunc->SetCachedUpdates(true);

    // The insert and modify statements are rebuilt before every post; the delete stays.
    UsFunc = new TUpdateSQL(this);
    UsFunc->setObjectName(QStringLiteral("UsFunc"));
    UsFunc->InsertSQL().SetText(QStringLiteral(
        "insert into func (funccod, funcdes, funcsigla, funccbocod, func_desconto) values "
        "(:funccod, :funcdes, :funcsigla, :funccbocod, :func_desconto)"));
    // OLD_funccod is the key as it was read, so the update finds the stored row by its original
    // code, and the code itself is not among the columns set.
    UsFunc->ModifySQL().SetText(QStringLiteral(
        "update func set funcdes = :funcdes, funcsigla = :funcsigla, funccbocod = :funccbocod, "
        "func_desconto = :func_desconto where funccod = :OLD_funccod"));
    UsFunc->DeleteSQL().SetText(QStringLiteral("delete from func where funccod = :OLD_funccod"));
    QueryFunc->SetUpdateObject(UsFunc);

    DsFunc = CriaFonteCadastro(this, QStringLiteral("DsFunc"), QueryFunc);

    TConfiguracaoCadastro c;
    c.Fonte = DsFunc;
    c.Titulo = QStringLiteral("FUNÇÕES [v17.02.10.01]");
    c.Botoes = bcEdicao | bcSair;
    c.ContextoAjuda = AjudaFuncoes;
    c.LigaCodigo = false; // the code and the occupation's description, below
    c.Gravacao = gvAplicacao;
    c.CampoDescricao = QStringLiteral("funcdes");
    c.ObjetoExclusao = QStringLiteral("a função");
    c.ExclusaoMostraFalha = false;
    c.SQLBusca = QStringLiteral(
        "select funccod, funcdes, funcsigla from func where funcdes like :0 order by funcdes");
    new TControladorCadastro(this, c);

    MontaTela();

    // The description is the first value to type in a new function, since its code is not typed
    // but drawn from a sequence in QueryFuncBeforePost.
    tbNovo->OnClick = {this, [this](QObject *) {
                           DBEditDesc->SetFocus();
                           Cadastro()->Novo();
                       }};

    QueryFunc->OnNewRecord = {this, [this](TDataSet &d) { QueryFuncNewRecord(d); }};
    QueryFunc->BeforePost = {this, [this](TDataSet &d) { QueryFuncBeforePost(d); }};
    QueryFunc->AfterPost = {this, [this](TDataSet &d) { QueryFuncAfterPost(d); }};
    QueryFunc->AfterScroll = {this, [this](TDataSet &d) { QueryFuncAfterScroll(d); }};
    QueryFunc->AfterDelete = {this, [this](TDataSet &d) { QueryFuncAfterDelete(d); }};
    QueryFunc->AfterCancel = {this, [this](TDataSet &d) { QueryFuncAfterCancel(d); }};
}

TFormFunc::~TFormFunc() = default;

void TFormFunc::MontaTela()
{
    auto *coluna = new QVBoxLayout(Cliente());
    coluna->addWidget(PanelCodigo);

    // The grid has four columns: labels in column 0, the long rows spanning columns 1 to 3. Column
    // 3 takes the spare width, so the short edits stay at the left next to their labels.
    auto *grade = new QGridLayout;
    coluna->addLayout(grade);
    coluna->addStretch(1);

    auto rotulo = [this](const QString &nome, const QString &caption) {
        auto *label = new TLabel(caption, Cliente());
        label->SetName(nome);
        return label;
    };
    // Builds an edit bound to one field of DsFunc, so DsFunc must exist before this runs. The
    // lengths 40 and 2 passed below repeat the sizes given to funcdes and funcsigla in the
    // constructor; change them together.
    auto edit = [this](const QString &nome, const QString &campo, int tamanho) {
        auto *e = new TDBEdit(Cliente());
        e->SetName(nome);
        e->SetDataSource(DsFunc);
        e->SetDataField(campo);
        e->SetMaxLength(tamanho);
        return e;
    };

    LabelDesc = rotulo(QStringLiteral("LabelDesc"), QStringLiteral("Descrição"));
    DBEditDesc = edit(QStringLiteral("DBEditDesc"), QStringLiteral("funcdes"), 40);
    grade->addWidget(LabelDesc, 0, 0);
    grade->addWidget(DBEditDesc, 0, 1, 1, 3);

    LabelSigla = rotulo(QStringLiteral("LabelSigla"), QStringLiteral("Sigla"));
    DBEditSigla = edit(QStringLiteral("DBEditSigla"), QStringLiteral("funcsigla"), 2);
    DBEditSigla->setMaximumWidth(40);
    grade->addWidget(LabelSigla, 1, 0);
    grade->addWidget(DBEditSigla, 1, 1, Qt::AlignLeft);

    LabelCBO = rotulo(QStringLiteral("LabelCBO"), QStringLiteral("CBO"));
    DBEditCBOCod = edit(QStringLiteral("DBEditCBOCod"), QStringLiteral("funccbocod"), 6);
    DBEditCBOCod->SetHelpContext(AjudaCBO);
    DBEditCBOCod->setMaximumWidth(70);
    bbCBO = new TBitBtn(Cliente());
    bbCBO->SetName(QStringLiteral("bbCBO"));
    bbCBO->setText(QStringLiteral("..."));
    bbCBO->SetHint(QStringLiteral("Listagem de Códigos Brasileiros de Ocupações"));
    // The button and the description are left out of the tab order, so Tab goes from the
    // occupation code straight to the discount.
    bbCBO->SetTabStop(false);
    EditCboDes = new TEdit(Cliente());
    EditCboDes->SetName(QStringLiteral("EditCboDes"));
    // Display only: this text comes from cbo and has no field in QueryFunc, so nothing typed here
    // could be saved.
    EditCboDes->SetReadOnly(true);
    EditCboDes->SetTabStop(false);
    auto *linhaCBO = new QHBoxLayout;
    linhaCBO->addWidget(DBEditCBOCod);
    linhaCBO->addWidget(bbCBO);
    linhaCBO->addWidget(EditCboDes, 1);
    grade->addWidget(LabelCBO, 2, 0);
    grade->addLayout(linhaCBO, 2, 1, 1, 3);

    LabelDesconto = rotulo(QStringLiteral("LabelDesconto"), QStringLiteral("Desconto"));
    DBEditDesconto = edit(QStringLiteral("DBEditDesconto"), QStringLiteral("func_desconto"), 0);
    DBEditDesconto->setMaximumWidth(90);
    grade->addWidget(LabelDesconto, 3, 0);
    grade->addWidget(DBEditDesconto, 3, 1, Qt::AlignLeft);
    grade->setColumnStretch(3, 1);

    // The abbreviation and the discount change colour on enter and exit.
    TCompCtrl::Cria(DBEditSigla);
    TCompCtrl::Cria(DBEditDesconto);
}

// Kind 1 gives the description of one code, kind 2 the list filtered by description; with another
// kind sql is left as it came. The sender is ignored because the screen has a single lookup, which
// lets MostraDescricaoCBO call this with the form itself.
void TFormFunc::MontaSQLLookup(QObject *, int tipo, QString &sql)
{
    if (tipo == 1)
        sql = QStringLiteral("select cbodes as Descrição from cbo where cbocod =:0 ");
    else if (tipo == 2)
        sql = QStringLiteral("select cbocod as Código, cbodes as Descrição from cbo where "
                             "cast(cbodes as varchar(254)) like :0 order by cbodes");
}

// The lookup is tied to the edit, button and description built by MontaTela in the constructor, so
// they already exist here. It asks MontaSQLLookup for its statements on demand.
void TFormFunc::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    lookupCBO_ = TCriadorLookup::Create(
        DBEditCBOCod, {EditCboDes}, bbCBO,
        [this](QObject *s, int tipo, QString &sql) { MontaSQLLookup(s, tipo, sql); });
}

// Shows the description of the current row's occupation code, using the same kind 1 statement as
// the lookup. A null code runs no query and blanks the edit, so the previous row's description
// does not linger.
void TFormFunc::MostraDescricaoCBO()
{
    const TField &cbo = QueryFunc->FieldByName(QStringLiteral("funccbocod"));
    QString descricao;
    if (!cbo.IsNull()) {
        QString sql;
        MontaSQLLookup(this, 1, sql);
        descricao = VarToStr(RetornaValorSQL(sql, cbo.Value()));
    }
    EditCboDes->SetText(descricao);
}

void TFormFunc::QueryFuncNewRecord(TDataSet &dataSet)
{
    FocaCampoCodigo(&dataSet.FieldByName(QStringLiteral("funccod")));
    // Zero only holds the place of the code until QueryFuncBeforePost replaces it with the next
    // sequence number.
    dataSet.FieldByName(QStringLiteral("funccod")).SetAsInteger(0);
    EditCboDes->SetText(QString());
}

// Rebuilds the write statements for table func with key funccod, then completes the row. Only an
// insert draws a code: a new row goes from 0 to, say, 57 if the sequence gives 57, while an edited
// function 12 stays 12. The required fields are checked last, when the code is already filled. A
// sequence number drawn for a post that then fails is not given back, so codes may have gaps.
void TFormFunc::QueryFuncBeforePost(TDataSet &dataSet)
{
    MontaSQLGravacao(DsFunc, QStringLiteral("func"), Variant(QStringLiteral("funccod")));
    if (dataSet.State() == dsInsert)
        dataSet.FieldByName(QStringLiteral("funccod"))
            .SetAsInteger(RetornaValorSQL(QStringLiteral("select nextval ('seq_func')"), QString())
                              .AsInteger());
    VerificaCamposObrigatorios(*DsFunc);
}

// The post has only reached the cache at this point; this sends it to the database, and does
// nothing when no change is pending.
void TFormFunc::QueryFuncAfterPost(TDataSet &dataSet)
{
    if (dataSet.UpdatesPending())
        AplicaAtualizacoesTransacao(*DsFunc);
}

// Keeps the code panel and the occupation's description in step with the current row;
// QueryFuncAfterCancel calls it too.
void TFormFunc::QueryFuncAfterScroll(TDataSet &dataSet)
{
    MostraCodigoPainel(this, &dataSet);
    MostraDescricaoCBO();
}

// The row has left only the cached dataset when this runs, and the helper carries the deletion to
// the database. The toolbar refresh is handed over as a callback.
void TFormFunc::QueryFuncAfterDelete(TDataSet &dataSet)
{
    // The database may keep the function (an employee holds it): so does the screen then.
    AplicaExclusaoCadastro(*DsFunc, dataSet, [this] { Cadastro()->AtualizaToolbar(); });
}

void TFormFunc::QueryFuncAfterCancel(TDataSet &dataSet)
{
    // The controller's own handling comes first, so the test below sees the dataset as it ends up.
    // Cancelling a new function may leave no row, and then there is no code to look up.
    Cadastro()->AposCancelar(dataSet);
    // The occupation code's description follows the row the cancel left.
    if (dataSet.IsEmpty())
        EditCboDes->SetText(QString());
    else
        QueryFuncAfterScroll(dataSet);
    // Refreshed last, once the row and its description are settled.
    Cadastro()->AtualizaToolbar();
}
