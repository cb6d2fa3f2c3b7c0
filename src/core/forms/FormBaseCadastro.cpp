/*
 * Forms the base of screens that edit one table through a query with cached updates, while an
 * optional model supplies the table and key names, the rules and the SELECT texts. The buttons
 * mostly start a dataset operation, and the dataset's events do the rest. A save runs the model's
 * rules and builds the SQL before the post, then writes the cache to the database after it; a
 * delete is split in the same way. When a save fails, tbGravarClick puts the row back in edit and
 * gravacaoFalhou_ carries that fact to QueryCadastroAfterCancel. The constructor must create the
 * controller before it touches the toolbar.
 */
#include "core/forms/FormBaseCadastro.h"

#include "core/controls/UtilTela.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/EstadoGravacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/EstadoLookup.h"
#include "core/printing/Listagem.h"
#include "core/system/Ajuda.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

#include <QVBoxLayout>

namespace {

// "delete from <tabela>" with the key condition of the generated update statement.
QString SQLExclusao(const QString &tabela, const Variant &nomesChave)
{
    // The model may give its key as one name or as an array of names; both end up in this list.
    QStringList chaves;
    if (nomesChave.IsArray()) {
        for (int i = 0; i < nomesChave.ArrayLength(); ++i)
            chaves << VarToStr(nomesChave[i]);
    } else if (!VarToStr(nomesChave).isEmpty()) {
        chaves << VarToStr(nomesChave);
    }
    // With no table or no key the result is empty, so a delete without a condition is never built.
    if (tabela.isEmpty() || chaves.isEmpty())
        return QString();
    // For table T with keys A and B the lines are "delete from T", " where ", "A = :OLD_A" and "
    // and B = :OLD_B". The OLD_ parameters take the values the row had when it was read, so the
    // row is found even if its key was changed.
    QStringList linhas{QStringLiteral("delete from ") + tabela, QStringLiteral(" where ")};
    for (qsizetype i = 0; i < chaves.size(); ++i)
        linhas << (i == 0 ? QString() : QStringLiteral(" and ")) + chaves[i] +
                      QStringLiteral(" = :OLD_") + chaves[i];
    return linhas.join(u'\n');
}

} // namespace

TFormBaseCadastro::TFormBaseCadastro(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormBaseCadastro"));
    SetCaption(QStringLiteral("FormBaseCadastro"));
    SetClientSize(677, 193);
    // The typing rules and the Esc and F1 keys of TFormBase are handled at form level, so the form
    // has to see the keys before the focused control does.
    SetKeyPreview(true);
    StatusBar1->Panels()[0].SetWidth(150);
    StatusBar1->Panels()[1].SetWidth(150);
    StatusBar1->Panels()[2].SetWidth(50);

    auto *layoutCliente = new QVBoxLayout(Cliente());
    layoutCliente->setContentsMargins(0, 0, 0, 0);
    PageControl2 = new TPageControl(Cliente());
    PageControl2->SetName(QStringLiteral("PageControl2"));
    layoutCliente->addWidget(PageControl2);
    TabSheet2 = PageControl2->AddPage(QStringLiteral("Cadastro"));
    TabSheet2->SetName(QStringLiteral("TabSheet2"));
    auto *layoutPagina = new QVBoxLayout(TabSheet2);
    layoutPagina->setContentsMargins(2, 2, 2, 2);
    GroupBoxCadastro = new TGroupBox(TabSheet2);
    GroupBoxCadastro->SetName(QStringLiteral("GroupBoxCadastro"));
    layoutPagina->addWidget(GroupBoxCadastro);
    auto *layoutGrupo = new QVBoxLayout(GroupBoxCadastro);
    layoutGrupo->setContentsMargins(4, 4, 4, 4);
    campos_ = new QWidget(GroupBoxCadastro);
    campos_->setObjectName(QStringLiteral("CamposCadastro"));
    layoutGrupo->addWidget(campos_, 1);

    QueryCadastro = new TQuery(&dbvux(), this);
    QueryCadastro->setObjectName(QStringLiteral("QueryCadastro"));
    // With cached updates Post only stores the row in memory; QueryCadastroAfterPost is what sends
    // it to the database.
    QueryCadastro->SetCachedUpdates(true);
    USCadastro = new TUpdateSQL(this);
    USCadastro->setObjectName(QStringLiteral("USCadastro"));
    QueryCadastro->SetUpdateObject(USCadastro);
    DsCadastro = new TDataSource(this);
    DsCadastro->setObjectName(QStringLiteral("DsCadastro"));
    // Typing in a field does not start an edit by itself; the user has to go through tbAlterar or
    // tbNovo.
    DsCadastro->SetAutoEdit(false);
    DsCadastro->SetDataSet(QueryCadastro);

    TConfiguracaoCadastro configuracao;
    configuracao.Fonte = DsCadastro;
    configuracao.Titulo = QStringLiteral("FORM BASE CADASTRO");
    configuracao.Botoes = bcPadrao | bcAtualizar | bcCopiar;
    configuracao.ContextoAjuda = 38;
    configuracao.Paginas = PageControl2;
    // The screen's own handlers below keep the toolbar (with "&Copiar") and the code panel.
    configuracao.LigaEstado = false;
    configuracao.LigaCodigo = false;
    // This has to come before the lines below, which use tbCopiar, PanelCodigo and the other
    // buttons; nothing earlier in this constructor sets them.
    new TControladorCadastro(this, configuracao);
    // Copying is off unless a screen shows the button; AtualizaToolbar enables it only while it is
    // visible.
    tbCopiar->SetVisible(false);
    // Index 0 puts the code panel above the fields, which were added to this layout earlier.
    layoutGrupo->insertWidget(0, PanelCodigo);

    tbNovo->OnClick = {this, [this](QObject *s) { tbNovoClick(s); }};
    tbAlterar->OnClick = {this, [this](QObject *s) { tbAlterarClick(s); }};
    tbGravar->OnClick = {this, [this](QObject *s) { tbGravarClick(s); }};
    tbExcluir->OnClick = {this, [this](QObject *s) { tbExcluirClick(s); }};
    tbListagem->OnClick = {this, [this](QObject *s) { tbListagemClick(s); }};
    tbBuscar->OnClick = {this, [this](QObject *s) { tbBuscarClick(s); }};
    tbAtualizar->OnClick = {this, [this](QObject *s) { tbAtualizarClick(s); }};
    tbAjuda->OnClick = {this, [this](QObject *s) { tbAjudaClick(s); }};
    tbSair->OnClick = {this, [this](QObject *s) { tbSairClick(s); }};
    OnKeyUp = {this, &TFormBaseCadastro::FormKeyUp};

    DsCadastro->OnStateChange = {this, [this](QObject *s) { DsCadastroStateChange(s); }};
    QueryCadastro->AfterCancel = {this, [this](TDataSet &d) { QueryCadastroAfterCancel(d); }};
    QueryCadastro->AfterPost = {this, [this](TDataSet &d) { QueryCadastroAfterPost(d); }};
    QueryCadastro->AfterScroll = {this, [this](TDataSet &d) { QueryCadastroAfterScroll(d); }};
    QueryCadastro->OnNewRecord = {this, [this](TDataSet &d) { QueryCadastroNewRecord(d); }};
    QueryCadastro->AfterDelete = {this, [this](TDataSet &d) { QueryCadastroAfterDelete(d); }};
    QueryCadastro->BeforePost = {this, [this](TDataSet &d) { QueryCadastroBeforePost(d); }};
    QueryCadastro->AfterEdit = {this, [this](TDataSet &d) { QueryCadastroAfterEdit(d); }};
    QueryCadastro->BeforeDelete = {this, [this](TDataSet &d) { QueryCadastroBeforeDelete(d); }};
}

TFormBaseCadastro::~TFormBaseCadastro()
{
    // The query and the data source go after this part of the screen: they must not call it.
    modelo_.reset();
}

// Takes ownership, and a model set before is destroyed. A screen may also go without one: the
// handlers test for null and then do the plain dataset work.
void TFormBaseCadastro::DefineModelo(std::unique_ptr<ModeloBase> modelo)
{
    modelo_ = std::move(modelo);
}

void TFormBaseCadastro::DefinePrivilegios(bool incluir, bool alterar, bool excluir)
{
    Cadastro()->DefinePrivilegios(incluir, alterar, excluir);
    AtualizaToolbar();
}

// An empty name gives null without a search, so callers can pass an empty name when there is no
// model and test only the result.
TField *TFormBaseCadastro::CampoModelo(const QString &nome) const
{
    return nome.isEmpty() ? nullptr : QueryCadastro->FindField(nome);
}

void TFormBaseCadastro::AtualizaToolbar()
{
    // The controller sets the buttons it knows by its own rules; only tbCopiar is worked out here,
    // and it needs a record to copy and no edit under way.
    Cadastro()->AtualizaToolbar();
    const TDataSetState estado = QueryCadastro->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    // Active is tested first, so a closed query counts as empty without being asked for its rows.
    const bool vazio = !QueryCadastro->Active() || QueryCadastro->IsEmpty();
    tbCopiar->SetEnabled(tbCopiar->Visible() && !editando && !vazio);
}

void TFormBaseCadastro::FormKeyUp(QObject *, int &key, TShiftState)
{
    SoltaTeclaCtrl(key);
}

void TFormBaseCadastro::tbNovoClick(QObject *)
{
    // A screen may start with its query closed, and Insert needs an open dataset. The insert then
    // raises OnNewRecord, where the model fills in its defaults.
    if (!QueryCadastro->Active())
        QueryCadastro->Open();
    QueryCadastro->Insert();
}

void TFormBaseCadastro::tbAlterarClick(QObject *)
{
    QueryCadastro->Edit();
}

void TFormBaseCadastro::tbGravarClick(QObject *)
{
    try {
        // What is typed in the focused control counts for the model's checks too.
        RegistraDigitado(QueryCadastro);
        if (!modelo_) {
            QueryCadastro->Post();
        } else if (!modelo_->Gravar()) {
            // A refusal that comes back as false is not an exception: the first message is shown,
            // if there is one, and the method returns with gravacaoFalhou_ as it was.
            const QStringList mensagens = modelo_->ExtraiMensagens();
            if (!mensagens.isEmpty())
                MostraMensagem(mensagens.first(), MENS_ADVERTENCIA);
            return;
        }
    } catch (...) {
        // Posted but not written: the row goes back to edit, so the user corrects it and
        // saves again, or gives it up.
        VoltaEdicaoAposFalha(QueryCadastro, &gravacaoFalhou_);
        // Thrown again so that the error still reaches the application's handler. An Abort from
        // QueryCadastroBeforePost during the Post above takes this path too.
        throw;
    }
    // Reached only when the save neither threw nor was refused, so a later cancel has no failed
    // write to clear.
    gravacaoFalhou_ = false;
}

void TFormBaseCadastro::tbExcluirClick(QObject *)
{
    // With no model, or no such field in the query, the confirmation gets an empty description.
    const TField *descricao = CampoModelo(modelo_ ? modelo_->CampoDescricao() : QString());
    ConfirmaExcluiRegistro(DsCadastro, descricao ? descricao->AsString() : QString(),
                           modelo_ ? modelo_->DescricaoRegistro() : QString());
}

void TFormBaseCadastro::tbListagemClick(QObject *)
{
    const QString sql = modelo_ ? modelo_->SQLListagem() : QString();
    if (sql.isEmpty()) {
        MostraMensagem(QStringLiteral("Não foi definido uma select para listagem!"),
                       MENS_ADVERTENCIA);
        // Abort leaves the handler by exception, so the listing is never opened with an empty
        // statement.
        Abort();
    }
    VisualizaListagem(DsCadastro, PanelTitulo->Caption(), sql);
}

void TFormBaseCadastro::tbBuscarClick(QObject *)
{
    const QString sql = modelo_ ? modelo_->SQLPesquisa() : QString();
    if (sql.isEmpty()) {
        MostraMensagem(QStringLiteral("Não foi definido uma select para Busca!"), MENS_ADVERTENCIA);
        Abort();
    }
    // modelo_ can be used without a test here: with no model the statement is empty and the Abort
    // above has already left.
    PesquisaRegistroBase(sql, DsCadastro, CampoModelo(modelo_->CampoDescricao()), true);
}

void TFormBaseCadastro::tbAtualizarClick(QObject *)
{
    if (!QueryCadastro->Active())
        return;
    // Closing and opening again runs the SELECT anew, which brings in rows changed elsewhere. A
    // query that was not open is left closed.
    QueryCadastro->Close();
    QueryCadastro->Open();
}

void TFormBaseCadastro::tbAjudaClick(QObject *)
{
    AbreAjuda(38);
}

void TFormBaseCadastro::tbSairClick(QObject *)
{
    Close();
}

void TFormBaseCadastro::DsCadastroStateChange(QObject *)
{
    // Insert, Edit, Post, Cancel, Open and Close all change the state, so the button handlers need
    // not refresh the toolbar themselves.
    AtualizaToolbar();
}

void TFormBaseCadastro::QueryCadastroAfterCancel(TDataSet &dataSet)
{
    if (gravacaoFalhou_) {
        // What the failed save left in the cache never reached the database.
        gravacaoFalhou_ = false;
        // A row left in the cache would go to the database with the next save, although the user
        // has given it up. CancelUpdates drops all that is pending, not just this row.
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
    }
    Cadastro()->AtualizaToolbar();
    const bool editando = dataSet.State() == dsEdit || dataSet.State() == dsInsert;
    tbCopiar->SetEnabled(!editando && !dataSet.IsEmpty());
}

void TFormBaseCadastro::QueryCadastroAfterPost(TDataSet &dataSet)
{
    // An exception here skips AposGravar and travels back through Post to tbGravarClick, which
    // returns the row to edit. The model's step after saving thus runs only once the write has
    // gone through.
    AplicaAtualizacoesPendentes(*DsCadastro, true);
    if (modelo_)
        modelo_->AposGravar(dataSet);
}

void TFormBaseCadastro::QueryCadastroAfterScroll(TDataSet &dataSet)
{
    MostraCodigoPainel(this, &dataSet);
}

void TFormBaseCadastro::QueryCadastroNewRecord(TDataSet &dataSet)
{
    if (!modelo_)
        return;
    FocaCampoCodigo(CampoModelo(modelo_->CampoDescricao()));
    // The key holds 0 until GeraChave is called in QueryCadastroBeforePost. NovoRegistro comes
    // last, so the model can replace this value and set other defaults.
    if (TField *chave = CampoModelo(modelo_->CampoChave()))
        chave->SetAsInteger(0);
    modelo_->NovoRegistro(dataSet);
}

void TFormBaseCadastro::QueryCadastroAfterDelete(TDataSet &dataSet)
{
    // The row has only left the cache's view at this point; this call carries the delete on to the
    // database and is handed the toolbar refresh to run as a callback.
    AplicaExclusaoCadastro(*DsCadastro, dataSet, [this] { AtualizaToolbar(); });
}

void TFormBaseCadastro::QueryCadastroBeforePost(TDataSet &dataSet)
{
    if (modelo_) {
        // Throws away messages left over from an earlier attempt, so that the list read below
        // holds only what AntesGravar reports for this row.
        modelo_->ExtraiMensagens();
        modelo_->AntesGravar(dataSet);
        const QStringList mensagens = modelo_->ExtraiMensagens();
        if (!mensagens.isEmpty()) {
            // A rule that refused the row stops the save.
            MostraMensagem(mensagens.first(), MENS_ADVERTENCIA);
            Abort();
        }
        // Statement and key come after the refusal test, so GeraChave is not called for a row that
        // the rules turned down.
        MontaSQLGravacao(DsCadastro, modelo_->NomeTabela(), modelo_->NomesChave());
        modelo_->GeraChave();
    }
    // A new row whose write failed is back in dsEdit but still marked usInserted, so it is
    // recorded as dsInsert. A row read from the database and then changed is recorded as dsEdit.
    EstadoGravacao = dataSet.State() == dsEdit && dataSet.UpdateStatus() == usInserted
                         ? dsInsert
                         : dataSet.State();
}

void TFormBaseCadastro::QueryCadastroAfterEdit(TDataSet &)
{
    const TField *chave = CampoModelo(modelo_ ? modelo_->CampoChave() : QString());
    valorChave_ = chave ? chave->Value() : Variant();
}

void TFormBaseCadastro::QueryCadastroBeforeDelete(TDataSet &dataSet)
{
    if (!modelo_)
        return;
    // The model's rules come first: an exception from them stops the delete before the statement
    // is touched.
    modelo_->AntesExcluir(dataSet);
    // A screen that gave no delete statement of its own deletes by the model's key.
    if (USCadastro->DeleteSQL().Text().trimmed().isEmpty())
        USCadastro->DeleteSQL().SetText(SQLExclusao(modelo_->NomeTabela(), modelo_->NomesChave()));
}
