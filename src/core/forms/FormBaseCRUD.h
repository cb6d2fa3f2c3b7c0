#pragma once

#include "core/forms/FormBaseEstado.h"
#include "platform/ui/Control.h"

#include <QObject>
#include <functional>
#include <memory>

class TControleCRUD;
class TDataSet;

using TMudarEstadoEvento = std::function<void(TEstadoTela p_estado)>;
using TMudarDeRegistro = std::function<void(TDataSet &sender)>;

// The state events of a CRUD screen (component EstadoCRUD1): aoMudarDeEstado after every state
// change with the new state; aoMudarDeRegistro after every scroll of the main dataset.
class TEstadoCRUD : public QObject, public TComponent
{
    Q_OBJECT
public:
    explicit TEstadoCRUD(QObject *owner = nullptr);

    TMudarEstadoEvento aoMudarDeEstado;
    TMudarDeRegistro aoMudarDeRegistro;
};

// A screen with the three-state machine (consulting, inserting, altering), the toolbar enabled
// by state, record and rights, and the questions before an edit is lost:
// - Esc while editing asks "Deseja realmente desistir da operação?" (Sim cancels the edit);
//   while consulting it closes the screen.
// - Closing while editing asks "Deseja salvar alterações antes de sair?": Cancelar keeps the
//   screen open in its edit; Sim clicks tbGravar and closes only when the save left the edit;
//   Não cancels the edit and closes the dataset.
// The rights are read at creation (LePrivilegiosTela with RestricoesPrivilegios()).
class TFormBaseCRUD : public TFormBaseEstado
{
    Q_OBJECT
public:
    explicit TFormBaseCRUD(QWidget *parent = nullptr);
    ~TFormBaseCRUD() override;

    TEstadoCRUD *EstadoCRUD1;

    TEstadoTela EstadoAtual() const { return estadoAtual_; }
    bool Editando() const { return estadoAtual_ != tetConsulta; }
    TControleCRUD *Controle() const { return controle_.get(); }

    bool DireitoIncluirTela() const { return incluir_; }
    bool DireitoAlterarTela() const { return alterar_; }
    bool DireitoExcluirTela() const { return excluir_; }
    // Replaces the screen's rights and updates the toolbar.
    void DefinePrivilegios(bool incluir, bool alterar, bool excluir);

    // Gives up the current edit (asking first), or closes the screen when not editing.
    virtual void Desistir();
    // True when a record is shown.
    virtual bool PossuiRegistro() = 0;
    // The controller of the screen's record.
    virtual std::unique_ptr<TControleCRUD> CriaControle() = 0;
    // Letters of the rights the screen never grants ("i", "a", "e"); none by default.
    virtual QString RestricoesPrivilegios() const { return QString(); }

    void MudarEstado(TEstadoTela estado) override;
    virtual void EntraInsercao();
    virtual void EntraAlteracao();
    virtual void EntraConsulta();
    virtual void AtualizaBotoes(TEstadoTela estado);
    virtual void MostraEstadoBarra(TEstadoTela estado);
    // Clears the plain edits and puts the plain combo boxes on their first item.
    virtual void LimpaControles();
    // Asks before leaving an edit; aborts silently (EAbort) when the screen must stay open.
    virtual bool ConfirmaSaida();

    void FormCreate(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    virtual void tbSairClick(QObject *sender);
    virtual void tbAjudaClick(QObject *sender);

private:
    std::unique_ptr<TControleCRUD> controle_;
    TEstadoTela estadoAtual_ = tetConsulta;
    bool incluir_ = false;
    bool alterar_ = false;
    bool excluir_ = false;
};
