/*
 * Builds the bars of a registration screen and sends its clicks, form events and dataset events
 * through one controller. The constructor makes the bars, hooks the buttons that exist, then wraps
 * the form's handlers and sets those of the source and dataset as the configuration allows. The
 * actions on a row fetch the dataset anew from the configured source and do nothing when there is
 * none. A refused write leaves its mark in gravacaoFalhou_, which a later cancel reads to decide
 * whether pending updates are dropped.
 */
#include "core/forms/ControladorCadastro.h"

#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormBase.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/Listagens.h"
#include "core/printing/Listagem.h"
#include "core/system/Ajuda.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"

// Answers false while no controller is attached, so a screen that asks early is denied the right
// instead of following a null pointer; the next two work alike.
bool TTelaCadastro::DireitoIncluirTela() const
{
    return cadastro_ && cadastro_->DireitoIncluir();
}

bool TTelaCadastro::DireitoAlterarTela() const
{
    return cadastro_ && cadastro_->DireitoAlterar();
}

bool TTelaCadastro::DireitoExcluirTela() const
{
    return cadastro_ && cadastro_->DireitoExcluir();
}

// The order matters: LigaBotoes skips null buttons, so the bars must exist before it, and
// LigaFormulario copies the handlers the form has at this moment. A handler assigned to the form's
// OnCreate, OnShow, OnClose or OnKeyDown afterwards replaces the wrapper and loses what it adds.
TControladorCadastro::TControladorCadastro(TFormBase *tela, TTelaCadastro &membros,
                                           const TConfiguracaoCadastro &configuracao)
    : QObject(tela), tela_(tela), membros_(membros), configuracao_(configuracao)
{
    setObjectName(QStringLiteral("ControladorCadastro"));
    membros_.cadastro_ = this;
    tela_->SetKeyPreview(true);
    MontaBarras(tela);
    LigaBotoes();
    if (configuracao_.LigaFormulario)
        LigaFormulario(tela);

    TDataSource *fonte = configuracao_.Fonte;
    if (fonte && configuracao_.LigaEstado)
        fonte->OnStateChange = {tela_, [this](QObject *) { AtualizaToolbar(); }};
    // Both handlers go on the dataset the source has now; one given to the source later gets
    // neither. With LigaCodigo false AfterCancel is not set here, so AposCancelar runs only when
    // other code calls it.
    if (TDataSet *dataSet = DataSet(); dataSet && configuracao_.LigaCodigo) {
        dataSet->AfterScroll = {this, [this](TDataSet &d) { MostraCodigoPainel(tela_, &d); }};
        // AposCancelar comes first because dropping pending updates can take the row away; only
        // then does IsEmpty tell whether a code is left to show.
        dataSet->AfterCancel = {tela_, [this](TDataSet &d) {
                                    AposCancelar(d);
                                    if (!d.IsEmpty())
                                        MostraCodigoPainel(tela_, &d);
                                }};
    }
}

TControladorCadastro::~TControladorCadastro()
{
    membros_.cadastro_ = nullptr;
}

TDataSet *TControladorCadastro::DataSet() const
{
    return configuracao_.Fonte ? configuracao_.Fonte->DataSet() : nullptr;
}

void TControladorCadastro::MontaBarras(TFormBase *tela)
{
    const unsigned b = configuracao_.Botoes;
    if (!configuracao_.Titulo.isEmpty()) {
        membros_.PanelTitulo = CriaPainelTitulo(tela, configuracao_.Titulo);
        tela->AdicionaBarraTopo(membros_.PanelTitulo);
    }

    auto *barra = CriaBarraBotoes(tela);
    membros_.ToolBar1 = barra;
    // The first argument is the masked bit, not a bool: any value but 0 makes the button, and 0
    // leaves the screen's member null.
    auto botao = [barra](unsigned presente, const char *nome, const char *caption,
                         const QString &dica, int imagem) -> TToolButton * {
        if (!presente)
            return nullptr;
        return AdicionaBotao(barra, QLatin1String(nome), QString::fromUtf8(caption), dica, imagem);
    };
    const TBotoesEdicao edicao = AdicionaBotoesEdicao(barra, b & bcNovo, b & bcAlterar,
                                                      b & bcGravar, b & bcExcluir, b & bcBuscar);
    membros_.tbNovo = edicao.Novo;
    membros_.tbAlterar = edicao.Alterar;
    membros_.tbGravar = edicao.Gravar;
    membros_.tbExcluir = edicao.Excluir;
    membros_.tbBuscar = edicao.Buscar;
    membros_.tbAtualizar = botao(b & bcAtualizar, "tbAtualizar", "&Atualizar", QString(), 25);
    membros_.tbListagem =
        botao(b & bcListagem, "tbListagem", "&Listar", configuracao_.DicaListagem, 7);
    membros_.tbCopiar = botao(b & bcCopiar, "tbCopiar", "&Copiar", QString(), 12);
    // The separator is added only after a middle group. bcPadrao is 0x35F, and 0x35F & 0x0E0 gives
    // 0x040 ("&Listar"), so one is added; bcEdicao with bcSair is 0x21F, which gives 0, and the
    // separator after "&Buscar" already serves.
    if (b & (bcAjuda | bcSair)) {
        if (b & (bcAtualizar | bcListagem | bcCopiar))
            barra->AddSeparator();
        if ((b & bcAjuda) && (b & bcSair)) {
            AdicionaBotoesSaida(barra, membros_.tbAjuda, membros_.tbSair);
        } else {
            membros_.tbAjuda = botao(b & bcAjuda, "tbAjuda", "A&juda", QString(), 20);
            membros_.tbSair = botao(b & bcSair, "tbSair", "&Sair", QStringLiteral("Retorna"), 3);
        }
    }
    tela->AdicionaBarraTopo(barra);

    switch (configuracao_.PainelCodigo) {
    case pcBarra:
        membros_.PanelCodigo = CriaPainelTitulo(tela, QString(), QStringLiteral("PanelCodigo"));
        tela->AdicionaBarraTopo(membros_.PanelCodigo);
        break;
    case pcCliente:
        membros_.PanelCodigo = CriaPainelCodigo(tela->Cliente());
        break;
    case pcNenhum:
        break;
    }
}

// Absent buttons are null and skipped. tbAtualizar and tbCopiar get no click here, so a screen
// that asks for them assigns OnClick itself.
void TControladorCadastro::LigaBotoes()
{
    auto liga = [this](TToolButton *botao, void (TControladorCadastro::*acao)()) {
        if (botao)
            botao->OnClick = {tela_, [this, acao](QObject *) { (this->*acao)(); }};
    };
    liga(membros_.tbNovo, &TControladorCadastro::Novo);
    liga(membros_.tbAlterar, &TControladorCadastro::Alterar);
    liga(membros_.tbGravar, &TControladorCadastro::Grava);
    liga(membros_.tbExcluir, &TControladorCadastro::Exclui);
    liga(membros_.tbBuscar, &TControladorCadastro::Busca);
    liga(membros_.tbListagem, &TControladorCadastro::Lista);
    liga(membros_.tbAjuda, &TControladorCadastro::Ajuda);
    liga(membros_.tbSair, &TControladorCadastro::Sai);
}

void TControladorCadastro::LigaFormulario(TFormBase *tela)
{
    // Around the screen's own handlers (its overrides of the base form's), which stay
    // in force.
    TNotifyEvent criacao = tela->OnCreate;
    // The rights are read before the screen's own handler, which can therefore already ask for
    // them; until this event all three are false unless DefinePrivilegios set them.
    tela->OnCreate = {tela_, [this, criacao](QObject *sender) {
                          LePrivilegiosTela(incluir_, alterar_, excluir_);
                          criacao(sender);
                      }};
    TNotifyEvent exibicao = tela->OnShow;
    // The toolbar is updated last so that it reflects the state left by both the opening and the
    // screen's own handler.
    tela->OnShow = {tela_, [this, exibicao](QObject *sender) {
                        IniciaFormulario(tela_, configuracao_.Fonte);
                        exibicao(sender);
                        if (configuracao_.LigaEstado)
                            AtualizaToolbar();
                    }};
    TCloseEvent fechamento = tela->OnClose;
    tela->OnClose = {tela_, [this, fechamento](QObject *sender, TCloseAction &action) {
                         FechaFormularioDataSet(tela_, DataSet());
                         fechamento(sender, action);
                     }};
    TKeyEvent teclas = tela->OnKeyDown;
    tela->OnKeyDown = {tela_, [this, teclas](QObject *sender, int &key, TShiftState shift) {
                           if (!configuracao_.TeclasProprias) {
                               teclas(sender, key, shift);
                               return;
                           }
                           // Paginas is read at each key press, not copied when the handler is
                           // made, so DefinePaginas still works after construction. The screen's
                           // own key handler goes along as a callback and runs when
                           // TrataTeclasCadastro calls it.
                           TrataTeclasCadastro(configuracao_.Fonte, key,
                                               configuracao_.ContextoAjuda, configuracao_.Paginas,
                                               tela_, [&] { teclas(sender, key, shift); });
                       }};
}

// With LigaFormulario the OnCreate wrapper reads the rights again, so values set here before that
// event are overwritten.
void TControladorCadastro::DefinePrivilegios(bool incluir, bool alterar, bool excluir)
{
    incluir_ = incluir;
    alterar_ = alterar;
    excluir_ = excluir;
    AtualizaToolbar();
}

void TControladorCadastro::AtualizaToolbar()
{
    AtualizaBotoesToolbarPermissoes(configuracao_.Fonte, tela_, incluir_, excluir_, alterar_);
}

// Opens a closed dataset first, since a row can only be inserted into an open one; Alterar does
// not, as it needs a row already there.
void TControladorCadastro::Novo()
{
    TDataSet *dataSet = DataSet();
    if (!dataSet)
        return;
    if (!dataSet->Active())
        dataSet->Open();
    dataSet->Insert();
}

void TControladorCadastro::Alterar()
{
    TDataSet *dataSet = DataSet();
    if (dataSet && dataSet->Active() && !dataSet->IsEmpty())
        dataSet->Edit();
}

// gvAplicacao lets a failure out through Posta; the other two modes end it here with a message.
// RegistraDigitado must precede the post, or text still held by a control would be missing from
// the saved row.
void TControladorCadastro::Grava()
{
    TDataSet *dataSet = DataSet();
    if (!dataSet)
        return;
    if (configuracao_.Gravacao == gvAplicacao) {
        Posta();
        return;
    }
    RegistraDigitado(dataSet);
    // EAbort is a silent stop: it is caught ahead of the general handler, so no message appears
    // and the row is not put back in edit here.
    try {
        dataSet->Post();
        MostraChaveGravada();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        // Nothing reached the database: the row goes back to editing with what was typed.
        VoltaEdicaoAposFalha(dataSet, &gravacaoFalhou_);
        if (configuracao_.Gravacao == gvMostraMensagem)
            MostraTextoExcecao(e);
        else
            MostraFalhaGravacao(e, configuracao_.Paginas);
    }
}

// The key is read from the current row at the time of the call. With key 12 the statement runs
// with :0 = 12, and any row found refuses the delete. Without a dataset or fields there is no key
// to check, and the answer is false.
bool TControladorCadastro::ExclusaoRejeitada(const QString &sql, const QString &mensagem)
{
    TDataSet *dataSet = DataSet();
    if (!dataSet || dataSet->FieldCount() == 0)
        return false;
    const Variant chave = configuracao_.CampoChave.isEmpty()
                              ? dataSet->Fields(0).Value()
                              : dataSet->FieldByName(configuracao_.CampoChave).Value();
    if (!ExisteRegistroSQL(sql, chave))
        return false;
    MostraMensagem(mensagem, MENS_INFORMACAO);
    return true;
}

// Only a row at rest can be deleted: in insert or edit the state is not dsBrowse and the click
// does nothing. The checks stop at the first refusal, so the user sees one message and no
// question.
void TControladorCadastro::Exclui()
{
    TDataSet *dataSet = DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty() || dataSet->State() != dsBrowse)
        return;
    // as_const keeps the loop from detaching the QList, which a non-const range-for may copy when
    // it is shared.
    for (const TVerificacaoExclusao &v : std::as_const(configuracao_.VerificacoesExclusao))
        if (ExclusaoRejeitada(v.SQL, v.Mensagem))
            return;
    const QString descricao = configuracao_.CampoDescricao.isEmpty()
                                  ? QString()
                                  : dataSet->FieldByName(configuracao_.CampoDescricao).AsString();
    if (configuracao_.ExclusaoMostraFalha)
        ExcluiComConfirmacao(configuracao_.Fonte, descricao, configuracao_.ObjetoExclusao);
    else
        ConfirmaExcluiRegistro(configuracao_.Fonte, descricao, configuracao_.ObjetoExclusao);
}

// The focus field is optional: an empty CampoFocoBusca or a missing dataset passes nullptr, and
// the search is still started.
void TControladorCadastro::Busca()
{
    TDataSet *dataSet = DataSet();
    PesquisaRegistro(configuracao_.SQLBusca, configuracao_.Fonte,
                     dataSet && !configuracao_.CampoFocoBusca.isEmpty()
                         ? dataSet->FindField(configuracao_.CampoFocoBusca)
                         : nullptr,
                     configuracao_.LimitarBusca);
}

void TControladorCadastro::Lista()
{
    VisualizaListagem(configuracao_.Fonte, configuracao_.TituloListagem, configuracao_.SQLListagem);
}

void TControladorCadastro::Ajuda()
{
    if (configuracao_.AjudaNoBotao)
        AbreAjuda(configuracao_.ContextoAjuda);
}

// Goes through the form's Close, so the OnClose chain with its question about an unsaved row also
// applies to this button.
void TControladorCadastro::Sai()
{
    tela_->Close();
}

void TControladorCadastro::Posta()
{
    TDataSet *dataSet = DataSet();
    if (!dataSet)
        return;
    RegistraDigitado(dataSet);
    PostaVoltandoAEditar(dataSet, &gravacaoFalhou_);
    // Reached only when the post went through. On a refused write the exception skips this line,
    // and the mark stays for GravacaoFalhou and AposCancelar.
    gravacaoFalhou_ = false;
    MostraChaveGravada();
}

// A post need not move the current row, so the panel cannot count on AfterScroll. Nothing is shown
// when the screen has no panel (pcNenhum) or the row is still in edit.
void TControladorCadastro::MostraChaveGravada()
{
    // The key drawn while saving is the one shown, not the 0 the new row started with.
    TDataSet *dataSet = DataSet();
    if (membros_.PanelCodigo && dataSet && dataSet->State() == dsBrowse && !dataSet->IsEmpty())
        MostraCodigoPainel(tela_, dataSet);
}

// After an ordinary cancel the pending updates stay, as they may belong to other rows. The mark is
// cleared before CancelUpdates, so an AfterCancel raised from within would return at once.
void TControladorCadastro::AposCancelar(TDataSet &dataSet)
{
    if (!gravacaoFalhou_)
        return;
    gravacaoFalhou_ = false;
    if (dataSet.UpdatesPending())
        dataSet.CancelUpdates();
}
