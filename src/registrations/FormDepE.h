#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

#include <functional>

class TDataSet;
class TDBEdit;
class TLabel;
class TPanel;
class TToolBar;
class TToolButton;

// "Manutenção de Departamentos de Empresas": the departments of a company (table depe), one at
// a time, edited through the department datasets of the main data module (QueryDepE, DsDepE),
// which number new departments and write them. Opened by the form key "formdepe"; one instance
// (FormDepE), cleared when it goes.
//
// The main data module cannot name this screen, so while the screen lives it hooks itself
// onto that module's department dataset (state change, after scroll, after cancel, after
// delete), running the module's own handlers first, and puts them back when it goes.
// A save or a delete the database refuses keeps what the user typed or the row in place.
class TFormDepE : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormDepE(QWidget *parent = nullptr);
    ~TFormDepE() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbListagem;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelCodigo;
    TLabel *LabelDesc;
    TDBEdit *DBEditDesc;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbListagemClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbAjudaClick(QObject *sender);
    void tbSairClick(QObject *sender);

    // The screen's part of the department dataset's events.
    void AtualizaBotoes();
    void QueryDepEAfterScroll(TDataSet &dataSet);
    void QueryDepEAfterCancel(TDataSet &dataSet);
    void QueryDepEAfterDelete(TDataSet &dataSet);

private:
    void MontaTela();
    void LigaDataModule();
    void DesligaDataModule();

    bool incluir_ = false;
    bool alterar_ = false;
    bool excluir_ = false;
    bool gravacaoFalhou_ = false;

    // The module's handlers found when the screen hooked itself on.
    std::function<void(QObject *)> stateChangeModulo_;
    std::function<void(TDataSet &)> afterScrollModulo_;
    std::function<void(TDataSet &)> afterCancelModulo_;
    std::function<void(TDataSet &)> afterDeleteModulo_;
    bool ligado_ = false;
};

extern QPointer<TFormDepE> FormDepE;
