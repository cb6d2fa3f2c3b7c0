/*
 * Edits NCM rows through a cached query whose writes are driven by dataset events. A save passes
 * through QueryNCMBeforePost, which refuses bad numbers, rebuilds the statements and draws the
 * key, and then through QueryNCMAfterPost, which sends the cached row to the database. Alteration
 * and deletion share one product-usage check, kept in the controller's configuration. Two
 * identifiers are in play: ncmcod is the internal key used in the updates, while ncmnum is the
 * number users type and products refer to.
 */
#include "registrations/FormNCM.h"

#include "core/controls/CompCtrl.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/Listagem.h"
#include "core/system/Ajuda.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>

QPointer<TFormNCM> FormNCM;

namespace {

constexpr int ContextoAjudaNCM = 68;

} // namespace

TFormNCM::TFormNCM(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormNCM"));
    SetCaption(QStringLiteral("Manutenção de NCM"));
    SetKeyPreview(true);
    resize(600, 220);

    QueryNCM = new TQuery(&dbvux(), this);
    QueryNCM->setObjectName(QStringLiteral("QueryNCM"));
    // The row is opened by its number, not by ncmcod, which matches CampoChave and the first
    // column of the search and listing statements below.
    QueryNCM->SQL().SetText(QStringLiteral("select *\nfrom ncm\nwhere ncmnum = :0"));
    QueryNCM->AddField(QStringLiteral("ncmcod"), ftInteger).SetDisplayLabel(QStringLiteral("ID"));
    QueryNCM->AddField(QStringLiteral("ncmnum"), ftString, 10)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryNCM->AddField(QStringLiteral("ncmdes"), ftString, 150)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    // With cached updates a post changes just the local buffer; nothing reaches the database until
    // the after-post or after-delete handler applies it.
    QueryNCM->SetCachedUpdates(true);

    // The statements are rebuilt from the changed fields before each post.
    UsNCM = new TUpdateSQL(this);
    UsNCM->setObjectName(QStringLiteral("UsNCM"));
    UsNCM->InsertSQL().SetText(QStringLiteral(
        "insert into ncm (ncmcod, ncmnum, ncmdes) values (:ncmcod, :ncmnum, :ncmdes)"));
    // The row is found by :OLD_ncmcod, the key as it was read, so ncmnum can be changed without
    // losing track of the row.
    UsNCM->ModifySQL().SetText(
        QStringLiteral("update ncm set ncmnum = :ncmnum, ncmdes = :ncmdes where ncmcod = "
                       ":OLD_ncmcod"));
    UsNCM->DeleteSQL().SetText(QStringLiteral("delete from ncm where ncmcod = :OLD_ncmcod"));
    QueryNCM->SetUpdateObject(UsNCM);

    // Editing starts only through "&Alterar", which refuses a number in use.
    DsNCM = CriaFonteCadastro(this, QStringLiteral("DsNCM"), QueryNCM);

    TConfiguracaoCadastro c;
    c.Fonte = DsNCM;
    c.Titulo = QStringLiteral("NCM [V13.06.25.1]");
    c.DicaListagem = QStringLiteral("Listagem de NCM");
    c.PainelCodigo = pcNenhum;
    c.ContextoAjuda = ContextoAjudaNCM;
    c.LigaCodigo = false;
    c.Gravacao = gvMostraMensagem;
    // The number is the key here because pro.proncm holds the number, and the usage check below
    // compares against it.
    c.CampoChave = QStringLiteral("ncmnum");
    c.CampoDescricao = QStringLiteral("ncmdes");
    c.ObjetoExclusao = QStringLiteral("NCM");
    // This list also serves alteration: NCMEmUsoPorProduto takes its first entry. Keep the product
    // check first and the list non-empty, or altering will test the wrong thing or read from an
    // empty list.
    c.VerificacoesExclusao = {
        {QStringLiteral("select procod from pro where proncm = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. NCM está sendo utilizado em Produto!")}};
    c.SQLBusca = QStringLiteral("select ncmnum,ncmdes,ncmcod from ncm             where "
                                "ncmdes like :0 order by ncmdes");
    c.CampoFocoBusca = QStringLiteral("ncmdes");
    c.TituloListagem = QStringLiteral("NCM");
    c.SQLListagem = QStringLiteral("select ncmnum,ncmdes from ncm order by ncmdes");
    // Created before the controls and handlers below, which use Cliente() and tbAlterar; later the
    // controller is reached through Cadastro().
    new TControladorCadastro(this, c);

    auto *grade = new QGridLayout(Cliente());
    Label1 = new TLabel(QStringLiteral("Código"), Cliente());
    Label1->SetName(QStringLiteral("Label1"));
    grade->addWidget(Label1, 0, 0);
    DBEdit1 = new TDBEdit(Cliente());
    DBEdit1->SetName(QStringLiteral("DBEdit1"));
    DBEdit1->SetDataSource(DsNCM);
    DBEdit1->SetDataField(QStringLiteral("ncmnum"));
    DBEdit1->SetMaxLength(10);
    DBEdit1->setMaximumWidth(110);
    grade->addWidget(DBEdit1, 0, 1, Qt::AlignLeft);
    Label2 = new TLabel(QStringLiteral("Descrição"), Cliente());
    Label2->SetName(QStringLiteral("Label2"));
    grade->addWidget(Label2, 1, 0);
    DBEdit2 = new TDBEdit(Cliente());
    DBEdit2->SetName(QStringLiteral("DBEdit2"));
    DBEdit2->SetDataSource(DsNCM);
    DBEdit2->SetDataField(QStringLiteral("ncmdes"));
    DBEdit2->SetMaxLength(150);
    grade->addWidget(DBEdit2, 1, 1);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(2, 1);
    for (TDBEdit *edit : {DBEdit1, DBEdit2}) {
        edit->OnEnter = [](QObject *s) { DestacaControle(s); };
        edit->OnExit = [](QObject *s) { RestauraCorControle(s); };
    }

    // No alteration while a product uses the number.
    tbAlterar->OnClick = {this, &TFormNCM::tbAlterarClick};

    QueryNCM->OnNewRecord = {this, [this](TDataSet &d) { QueryNCMNewRecord(d); }};
    QueryNCM->BeforePost = {this, [this](TDataSet &d) { QueryNCMBeforePost(d); }};
    QueryNCM->AfterPost = {this, [this](TDataSet &d) { QueryNCMAfterPost(d); }};
    QueryNCM->AfterDelete = {this, [this](TDataSet &d) { QueryNCMAfterDelete(d); }};
    QueryNCM->AfterCancel = {this, [this](TDataSet &d) { QueryNCMAfterCancel(d); }};
}

TFormNCM::~TFormNCM() = default;

// Reuses the deletion check, with its message, for the current row. A closed or empty query counts
// as not in use, so callers must test for a row themselves before acting on false.
bool TFormNCM::NCMEmUsoPorProduto()
{
    if (!QueryNCM->Active() || QueryNCM->IsEmpty())
        return false;
    const TVerificacaoExclusao &uso = Cadastro()->Configuracao().VerificacoesExclusao.first();
    return Cadastro()->ExclusaoRejeitada(uso.SQL, uso.Mensagem);
}

void TFormNCM::tbAlterarClick(QObject *)
{
    // The row tests are repeated because NCMEmUsoPorProduto answers false when there is no row,
    // which alone would let Edit run on an empty query. They also come first, so the usage query
    // is not run for nothing.
    if (!QueryNCM->Active() || QueryNCM->IsEmpty() || NCMEmUsoPorProduto())
        return;
    QueryNCM->Edit();
}

void TFormNCM::QueryNCMNewRecord(TDataSet &dataSet)
{
    FocaCampoCodigo(dataSet.FindField(QStringLiteral("ncmdes")));
    // Zero is a placeholder; QueryNCMBeforePost replaces it with a sequence value once the row has
    // passed its checks.
    dataSet.FieldByName(QStringLiteral("ncmcod")).SetAsInteger(0);
}

void TFormNCM::QueryNCMBeforePost(TDataSet &dataSet)
{
    // A row whose first save failed is still a new row.
    const bool inserindo = dataSet.State() == dsInsert || dataSet.UpdateStatus() == usInserted;
    const TField &numero = dataSet.FieldByName(QStringLiteral("ncmnum"));
    const QString texto = numero.AsString();
    // A number changed on alteration must not be another row's either.
    const bool numeroAlterado = !inserindo && !SameFieldValue(numero.Value(), numero.OldValue());
    // A new row clashes with whatever row has its number. An altered row must leave itself out: if
    // row 7 changes from 12345678 to 87654321, the query looks for 87654321 where ncmcod <> 7. An
    // alteration that keeps the number runs neither query.
    const bool repetido =
        (inserindo && ExisteRegistroSQL(QStringLiteral("select ncmcod from ncm where ncmnum = :0"),
                                        Variant(texto))) ||
        (numeroAlterado &&
         ExisteRegistroSQL(
             QStringLiteral("select ncmcod from ncm where ncmnum = :0 and ncmcod <> :1"),
             VarArrayOf({Variant(texto), dataSet.FieldByName(QStringLiteral("ncmcod")).Value()})));
    if (repetido) {
        MostraMensagem(QStringLiteral("NCM ") + texto + QStringLiteral(" já cadastrado."),
                       MENS_ADVERTENCIA);
        // Abort raises the quiet exception, so the post stops after the message already shown and
        // the row stays in edit.
        Abort();
    }
    // The edit takes up to 10 characters, so this is where the length is settled: 12345678 passes,
    // while 1234.56.78 has 10 characters and is refused. An empty number, of length 0, is stopped
    // here too.
    if (texto.length() != 8) {
        MostraMensagem(QStringLiteral("O código deve possuir 8 dígitos."), MENS_ADVERTENCIA);
        Abort();
    }
    MontaSQLGravacao(DsNCM, QStringLiteral("ncm"), Variant(QStringLiteral("ncmcod")));
    // The key is drawn after the checks, so a refused row uses up no sequence value. A row whose
    // first save failed still counts as inserted and draws a fresh value on the next try.
    if (inserindo)
        dataSet.FieldByName(QStringLiteral("ncmcod"))
            .SetValue(RetornaValorSQL(QStringLiteral("select nextval ('ncm_codigo_seq')")));
}

void TFormNCM::QueryNCMAfterPost(TDataSet &)
{
    // This is the step that turns the local post into a database write; without it the row would
    // remain in the cache.
    AplicaAtualizacoesPendentes(*DsNCM, false);
}

void TFormNCM::QueryNCMAfterDelete(TDataSet &dataSet)
{
    // The toolbar refresh is handed over as a callback, since the deletion may leave the query
    // without a row and the buttons have to follow.
    AplicaExclusaoCadastro(*DsNCM, dataSet, [this] { Cadastro()->AtualizaToolbar(); });
}

void TFormNCM::QueryNCMAfterCancel(TDataSet &dataSet)
{
    // The controller's own work after a cancel runs first, so the toolbar is then set from the
    // state it leaves behind.
    Cadastro()->AposCancelar(dataSet);
    Cadastro()->AtualizaToolbar();
}
