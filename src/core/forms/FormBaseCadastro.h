#pragma once

#include "core/data/ModeloBase.h"
#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"
#include "platform/rtl/Variant.h"

#include <memory>

class TDataSet;
class TDataSource;
class TGroupBox;
class TPageControl;
class TPanel;
class TQuery;
class TTabSheet;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// The simple registration screen of one table: a title, the toolbar, the page "Cadastro" with a
// group box for the fields and the row's code in PanelCodigo, one cached query (QueryCadastro,
// on the shared connection) written through USCadastro, whose statements are rebuilt from the
// fields before every post (only changed columns on update, only filled columns on insert), and
// a model (ModeloBase) with the table's names, SQL texts and rules.
//
// A screen derived from it: sets PanelTitulo's caption and its own, gives QueryCadastro its SQL
// (a select by key, ":0") and its fields, lays out its data-aware controls in CamposCadastro()
// and, in its FormCreate override (after the inherited one), creates its model:
//     DefineModelo(ModeloBase::Criar<ModeloSecaoProduto>(DsCadastro));
//
// The flow of a save: tbGravar → the model's required-field check (its first message shown as a
// warning, nothing posted) → new key from the model's sequence when it is 0 → post → the model's
// AntesGravar (a message it adds is shown and refuses the save) → statements rebuilt → the row
// applied in a transaction of its own → the model's AposGravar. A save whose writing failed
// keeps the row in edit with the typed data; giving it up then drops what never reached the
// database.
class TFormBaseCadastro : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormBaseCadastro(QWidget *parent = nullptr);
    ~TFormBaseCadastro() override;

    TPageControl *PageControl2;
    TTabSheet *TabSheet2;
    TGroupBox *GroupBoxCadastro;
    TQuery *QueryCadastro;
    TUpdateSQL *USCadastro;
    TDataSource *DsCadastro;

    // Where the screen lays out its fields (inside GroupBoxCadastro, under PanelCodigo).
    QWidget *CamposCadastro() const { return campos_; }

    ModeloBase *Modelo() const { return modelo_.get(); }
    void DefineModelo(std::unique_ptr<ModeloBase> modelo);

    // Replaces the screen's rights and updates the toolbar.
    void DefinePrivilegios(bool incluir, bool alterar, bool excluir);
    // The key of the row when it was put into edit.
    Variant ValorChaveEdicao() const { return valorChave_; }

    virtual void FormKeyUp(QObject *sender, int &key, TShiftState shift);

    virtual void tbNovoClick(QObject *sender);
    virtual void tbAlterarClick(QObject *sender);
    virtual void tbGravarClick(QObject *sender);
    virtual void tbExcluirClick(QObject *sender);
    virtual void tbListagemClick(QObject *sender);
    virtual void tbBuscarClick(QObject *sender);
    virtual void tbAtualizarClick(QObject *sender);
    virtual void tbAjudaClick(QObject *sender);
    virtual void tbSairClick(QObject *sender);

    virtual void DsCadastroStateChange(QObject *sender);
    virtual void QueryCadastroAfterCancel(TDataSet &dataSet);
    virtual void QueryCadastroAfterPost(TDataSet &dataSet);
    virtual void QueryCadastroAfterScroll(TDataSet &dataSet);
    virtual void QueryCadastroNewRecord(TDataSet &dataSet);
    virtual void QueryCadastroAfterDelete(TDataSet &dataSet);
    virtual void QueryCadastroBeforePost(TDataSet &dataSet);
    virtual void QueryCadastroAfterEdit(TDataSet &dataSet);
    virtual void QueryCadastroBeforeDelete(TDataSet &dataSet);

private:
    TField *CampoModelo(const QString &nome) const;
    void AtualizaToolbar();

    QWidget *campos_;
    std::unique_ptr<ModeloBase> modelo_;
    Variant valorChave_;
    bool gravacaoFalhou_ = false;
};
