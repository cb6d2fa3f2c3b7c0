/*
 * Runs an editing screen as a machine of three states. Every Entra method goes through
 * MudarEstado, which stores the state, sets the toolbar and the status bar by it and then tells
 * the listener in EstadoCRUD1. The buttons and the status bar are looked up by component name, so
 * a screen may lack some of them. The controller made in FormCreate says whether there is a record
 * and carries out the cancelling. Esc and closing go through the questions in Desistir and
 * ConfirmaSaida, and the latter keeps the screen open by raising an abort.
 */
#include "core/forms/FormBaseCRUD.h"

#include "core/forms/ControleCRUD.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/system/Ajuda.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/StatusBar.h"

TEstadoCRUD::TEstadoCRUD(QObject *owner) : QObject(owner), TComponent(this) {}

TFormBaseCRUD::TFormBaseCRUD(QWidget *parent) : TFormBaseEstado(parent)
{
    EstadoCRUD1 = new TEstadoCRUD(this);
    EstadoCRUD1->SetName(QStringLiteral("EstadoCRUD1"));
}

// Defined here because the header only declares TControleCRUD, and the unique_ptr needs the
// complete type to delete it.
TFormBaseCRUD::~TFormBaseCRUD() = default;

void TFormBaseCRUD::DefinePrivilegios(bool incluir, bool alterar, bool excluir)
{
    incluir_ = incluir;
    alterar_ = alterar;
    excluir_ = excluir;
    AtualizaBotoes(estadoAtual_);
}

void TFormBaseCRUD::FormCreate(QObject *sender)
{
    TFormBaseEstado::FormCreate(sender);
    // CriaControle is pure virtual here, so the constructor could not call it. Until this line has
    // run, AtualizaBotoes counts the screen as having no record.
    controle_ = CriaControle();
    LePrivilegiosTela(incluir_, alterar_, excluir_, RestricoesPrivilegios());
}

void TFormBaseCRUD::MudarEstado(TEstadoTela estado)
{
    TFormBaseEstado::MudarEstado(estado);
    // Stored before the buttons and the listener run, so a listener that asks Editando() gets the
    // new state.
    estadoAtual_ = estado;
    AtualizaBotoes(estado);
    if (EstadoCRUD1->aoMudarDeEstado)
        EstadoCRUD1->aoMudarDeEstado(estadoAtual_);
}

void TFormBaseCRUD::EntraInsercao()
{
    MudarEstado(tetInsercao);
    LimpaControles();
}

void TFormBaseCRUD::EntraAlteracao()
{
    MudarEstado(tetAlteracao);
}

void TFormBaseCRUD::EntraConsulta()
{
    MudarEstado(tetConsulta);
}

void TFormBaseCRUD::AtualizaBotoes(TEstadoTela estado)
{
    // While altering, only tbGravar is enabled. While consulting without a record, tbNovo (given
    // the right), tbBuscar and tbSair are.
    const bool editando = estado != tetConsulta;
    const bool registro = controle_ && controle_->PossuiRegistro();
    auto habilita = [this](const char *nome, bool habilitado) {
        if (TControl *botao = ControlOf(FindComponent(QLatin1String(nome))))
            botao->SetEnabled(habilitado);
    };
    habilita("tbNovo", !editando && incluir_);
    habilita("tbAlterar", !editando && registro && alterar_);
    habilita("tbGravar", editando);
    habilita("tbExcluir", !editando && registro && excluir_);
    habilita("tbBuscar", !editando);
    habilita("tbImprimir", !editando && registro);
    habilita("tbSair", !editando);
    MostraEstadoBarra(estado);
}

void TFormBaseCRUD::MostraEstadoBarra(TEstadoTela estado)
{
    auto *barra = dynamic_cast<TStatusBar *>(FindComponent(QStringLiteral("StatusBar1")));
    if (!barra || barra->Panels().Count() < 2)
        return;
    // Editing empties panel 0, while consulting leaves its text alone.
    switch (estado) {
    case tetConsulta:
        barra->Panels()[1].SetText(QStringLiteral("Consultando"));
        break;
    case tetInsercao:
        barra->Panels()[1].SetText(QStringLiteral("Incluindo"));
        barra->Panels()[0].SetText(QString());
        break;
    case tetAlteracao:
        barra->Panels()[1].SetText(QStringLiteral("Alterando"));
        barra->Panels()[0].SetText(QString());
        break;
    }
}

void TFormBaseCRUD::LimpaControles()
{
    const QList<QObject *> componentes = Components();
    // Data-bound combos are skipped, since their value belongs to the record and not to the
    // screen. An empty combo has no first item to select.
    for (auto it = componentes.crbegin(); it != componentes.crend(); ++it) {
        if (auto *edit = dynamic_cast<TEdit *>(*it))
            edit->Clear();
        else if (auto *combo = dynamic_cast<TComboBox *>(*it);
                 combo && !dynamic_cast<TDBComboBox *>(combo) &&
                 !dynamic_cast<TDBLookupComboBox *>(combo) && combo->count() > 0)
            combo->SetItemIndex(0);
    }
}

void TFormBaseCRUD::Desistir()
{
    if (!Editando()) {
        Close();
        return;
    }
    if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                       MENS_CONFIRMACAO) == mrYes &&
        controle_)
        controle_->Cancelar();
}

bool TFormBaseCRUD::ConfirmaSaida()
{
    if (!Editando())
        return true;
    switch (
        MostraMensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), MENS_GRAVACAO)) {
    case mrCancel:
        // Abort leaves by exception, so control does not fall into the mrYes case.
        Abort();
    case mrYes:
        // The click runs the screen's own save with its checks. With no tbGravar the state stays
        // in edit, and the test below keeps the screen open.
        if (TControl *gravar = ControlOf(FindComponent(QStringLiteral("tbGravar"))))
            gravar->Click();
        // The save handler reports its own failure; a save that failed leaves the edit, and
        // the screen stays open with the typed data.
        if (Editando())
            Abort();
        break;
    case mrNo:
        if (controle_)
            controle_->CancelarEFechar();
        break;
    default:
        break;
    }
    return true;
}

void TFormBaseCRUD::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // Esc is handled before the inherited method, which would call Close and so ask the closing
    // question instead of the one in Desistir.
    if (key == VK_ESCAPE) {
        key = 0;
        Desistir();
        return;
    }
    TFormBaseEstado::FormKeyDown(sender, key, shift);
}

void TFormBaseCRUD::FormClose(QObject *sender, TCloseAction &action)
{
    // This must come before the inherited call: an abort here skips it, so the screen stays in the
    // list of open screens and is not freed.
    ConfirmaSaida();
    // The controller goes with the form (a descendant may still keep the form alive).
    TFormBaseEstado::FormClose(sender, action);
}

void TFormBaseCRUD::tbSairClick(QObject *)
{
    Close();
}

void TFormBaseCRUD::tbAjudaClick(QObject *)
{
    AbreAjuda(63);
}
