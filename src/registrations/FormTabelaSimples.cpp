#include "registrations/FormTabelaSimples.h"

#include "core/controls/UtilTela.h"
#include "core/data/AtualizacoesCache.h"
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
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Keys.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"

#include <QVBoxLayout>

namespace {

void AtualizaTela(const TTelaTabelaSimples &tela)
{
    if (TFormTabelaSimples *form = tela ? tela() : nullptr)
        form->AtualizaToolbar();
}

} // namespace

void LigaEventosTabelaSimples(TQuery *dados, TDataSource *fonte, const TTabelaSimples &tabela,
                              TTelaTabelaSimples tela)
{
    dados->OnNewRecord = [tabela](TDataSet &d) {
        if (!tabela.Sequencia.isEmpty())
            d.FieldByName(tabela.Chave).SetAsInteger(0);
        FocaCampoCodigo(d.FindField(tabela.PrimeiroCampo));
    };
    dados->BeforePost = [fonte, tabela](TDataSet &d) {
        MontaSQLGravacao(fonte, tabela.Tabela, Variant(tabela.Chave));
        const bool inserindo = d.State() == dsInsert || d.UpdateStatus() == usInserted;
        TField &chave = d.FieldByName(tabela.Chave);
        if (!tabela.MensagemChaveRepetida.isEmpty() &&
            (inserindo || !SameFieldValue(chave.Value(), chave.OldValue())) &&
            ExisteRegistroSQL(QStringLiteral("select 1 from ") + tabela.Tabela +
                                  QStringLiteral(" where ") + tabela.Chave +
                                  QStringLiteral(" = :0"),
                              chave.Value())) {
            MostraMensagem(tabela.MensagemChaveRepetida, MENS_ADVERTENCIA);
            Abort();
        }
        if (inserindo && !tabela.Sequencia.isEmpty() && chave.AsInteger() == 0)
            chave.SetValue(RetornaValorSQL(QStringLiteral("select nextval ('") + tabela.Sequencia +
                                           QStringLiteral("')")));
    };
    dados->AfterPost = [fonte](TDataSet &) { AplicaAtualizacoesPendentes(*fonte, true); };
    dados->AfterDelete = [fonte, tela](TDataSet &d) {
        AplicaExclusaoCadastro(*fonte, d, [tela] { AtualizaTela(tela); });
    };
    dados->AfterCancel = [tela](TDataSet &d) {
        // Every post is written at once: what is still pending after a cancel is a row whose
        // write failed, which never reached the database.
        if (d.UpdatesPending())
            d.CancelUpdates();
        AtualizaTela(tela);
    };
    dados->AfterScroll = [tela](TDataSet &d) {
        if (TFormTabelaSimples *form = tela ? tela() : nullptr)
            MostraCodigoPainel(form, &d);
    };
    fonte->OnStateChange = [tela](QObject *) { AtualizaTela(tela); };
}

void DesligaEventosTabelaSimples(TQuery *dados, TDataSource *fonte)
{
    dados->OnNewRecord = nullptr;
    dados->BeforePost = nullptr;
    dados->AfterPost = nullptr;
    dados->AfterDelete = nullptr;
    dados->AfterCancel = nullptr;
    dados->AfterScroll = nullptr;
    fonte->OnStateChange = nullptr;
}

TFormTabelaSimples::TFormTabelaSimples(QWidget *parent) : TFormBase(parent)
{
    SetKeyPreview(true);
}

TFormTabelaSimples::~TFormTabelaSimples() = default;

void TFormTabelaSimples::Configura(TQuery *dados, TDataSource *fonte,
                                   const TConfiguracao &configuracao)
{
    dados_ = dados;
    fonte_ = fonte;
    configuracao_ = configuracao;

    if (!configuracao.Titulo.isEmpty()) {
        PanelTitulo = CriaPainelTitulo(this, configuracao.Titulo);
        AdicionaBarraTopo(PanelTitulo);
    }
    ToolBar1 = CriaBarraBotoes(this);
    AdicionaBotoesEdicao(ToolBar1, tbNovo, tbAlterar, tbGravar, tbExcluir, tbBuscar);
    tbListagem = AdicionaBotao(ToolBar1, QStringLiteral("tbListagem"), QStringLiteral("&Listar"),
                               configuracao.DicaListagem, 7);
    ToolBar1->AddSeparator();
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    AdicionaBarraTopo(ToolBar1);
    if (configuracao.PainelCodigo) {
        PanelCodigo = CriaPainelTitulo(this, QString(), QStringLiteral("PanelCodigo"));
        AdicionaBarraTopo(PanelCodigo);
    }

    LigaBotoesEdicao(this);
    tbListagem->OnClick = [this](QObject *s) { tbListagemClick(s); };
    LigaBotoesSaida(this);
}

TTabSheet *TFormTabelaSimples::CriaPagina(const QString &caption)
{
    if (!paginas_) {
        paginas_ = new TPageControl(Cliente());
        paginas_->setObjectName(QStringLiteral("PageControl1"));
        auto *layout = new QVBoxLayout(Cliente());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(paginas_);
    }
    return paginas_->AddPage(caption);
}

void TFormTabelaSimples::AtualizaToolbar()
{
    if (fonte_)
        AtualizaBotoesToolbarPermissoes(fonte_, this, incluir_, excluir_, alterar_);
}

void TFormTabelaSimples::FormCreate(QObject *sender)
{
    CriaTelaCadastro(this, sender, incluir_, alterar_, excluir_);
}

void TFormTabelaSimples::FormShow(QObject *sender)
{
    MostraTelaCadastro(this, sender, fonte_);
    AtualizaToolbar();
}

void TFormTabelaSimples::FormClose(QObject *sender, TCloseAction &action)
{
    // The save question comes first: a screen kept open stays in the list of open screens.
    FechaTelaCadastro(this, sender, action, dados_);
}

void TFormTabelaSimples::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // Esc and F1 follow the screen's own rules (give-up question while editing, its help).
    TrataTeclasCadastro(this, sender, key, shift, fonte_, configuracao_.ContextoAjuda);
}

void TFormTabelaSimples::tbNovoClick(QObject *)
{
    if (!dados_->Active())
        dados_->Open();
    dados_->Insert();
}

void TFormTabelaSimples::tbAlterarClick(QObject *)
{
    if (dados_->Active() && !dados_->IsEmpty())
        dados_->Edit();
}

void TFormTabelaSimples::tbGravarClick(QObject *)
{
    try {
        // What is typed in the focused edit counts too.
        RegistraDigitado(dados_);
        dados_->Post();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        // Posted but not written: the row goes back to edit with what was typed, to be saved
        // again or given up.
        VoltaEdicaoAposFalha(dados_);
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

void TFormTabelaSimples::tbExcluirClick(QObject *)
{
    if (!dados_->Active() || dados_->IsEmpty() || dados_->State() != dsBrowse)
        return;
    const Variant chave = dados_->FieldByName(configuracao_.CampoChave).Value();
    for (const TVerificacaoExclusao &verificacao : configuracao_.VerificacoesExclusao) {
        if (ExisteRegistroSQL(verificacao.SQL, chave)) {
            MostraMensagem(verificacao.Mensagem, MENS_INFORMACAO);
            return;
        }
    }
    try {
        ConfirmaExcluiRegistro(fonte_, dados_->FieldByName(configuracao_.CampoDescricao).AsString(),
                               configuracao_.ObjetoExclusao);
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

void TFormTabelaSimples::tbBuscarClick(QObject *)
{
    PesquisaRegistro(configuracao_.SQLBusca, fonte_,
                     dados_->FindField(configuracao_.CampoFocoBusca), true);
}

void TFormTabelaSimples::tbListagemClick(QObject *)
{
    VisualizaListagem(fonte_, configuracao_.TituloListagem, configuracao_.SQLListagem);
}

void TFormTabelaSimples::tbAjudaClick(QObject *)
{
    if (configuracao_.AjudaNoBotao)
        AbreAjuda(configuracao_.ContextoAjuda);
}

void TFormTabelaSimples::tbSairClick(QObject *)
{
    Close();
}
