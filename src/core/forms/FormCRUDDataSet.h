#pragma once

#include "core/forms/FormBaseCRUD.h"

#include <QPointer>

class TControladorCadastro;
class TDataSet;
class TTelaCadastro;
struct TConfiguracaoCadastro;
class TDataSource;

// A CRUD screen on one main dataset: the dataset's state drives the screen's state (insert →
// inserting, edit → altering, browse → consulting), re-derived after every scroll. The screen
// supplies the data source (ObtemDataSource); the main query opens with every parameter 0 at
// creation and again on show. The dataset's AfterScroll and the data source's OnStateChange
// that the screen set before creation are kept and run first; they are put back when the
// screen goes (the dataset may belong to a data module that outlives it).
class TFormCRUDDataSet : public TFormBaseCRUD
{
    Q_OBJECT
public:
    explicit TFormCRUDDataSet(QWidget *parent = nullptr);
    ~TFormCRUDDataSet() override;

    virtual TDataSource *ObtemDataSource() = 0;
    TDataSource *DataSourcePrincipal() const;

    std::unique_ptr<TControleCRUD> CriaControle() override;
    bool PossuiRegistro() override;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;

    // Runs the kept AfterScroll, fires aoMudarDeRegistro, shows " Código => " and the first
    // field's value in a component named PanelCodigo, and re-derives the state.
    void DataSetAfterScroll(TDataSet &dataSet);
    // Runs the kept OnStateChange, then enters the state matching the dataset's.
    void DataSourceStateChange(QObject *sender);

protected:
    // The registration controller's title, toolbar and code panel for a screen of this chain,
    // whose create, show, close, keys, rights and toolbar states stay the chain's: Novo, Alterar
    // and Gravar go through the record's controller (a save failure shown as a warning), Ajuda
    // and Sair through tbAjudaClick and tbSairClick; delete, search and listing as configured.
    TControladorCadastro *MontaCadastro(TTelaCadastro &tela, TConfiguracaoCadastro configuracao);

private:
    void RestauraEventos();

    QPointer<QObject> dataSource_; // TDataSource
    QPointer<QObject> dataSet_;    // TDataSet
    std::function<void(TDataSet &dataSet)> afterScrollAnterior_;
    std::function<void(QObject *sender)> stateChangeAnterior_;
    bool eventosInstalados_ = false;
};
