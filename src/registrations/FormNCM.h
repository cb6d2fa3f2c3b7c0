#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TDataSet;
class TDataSource;
class TDBEdit;
class TLabel;
class TPanel;
class TQuery;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// "Manutenção de NCM": the NCM codes (Mercosur goods classification) that products carry, one
// number at a time through the screen's own QueryNCM. Opened by the form key "formncm" and the
// classic menu's "Cadastro de NCM"; one instance (FormNCM), cleared when it goes.
// - A number must have exactly eight characters (digits are not required) and be new.
// - A number a product uses (pro.proncm) can be neither altered nor deleted.
// - Saves and deletes are written and committed at once; a save the database refused keeps the
//   row in edit with what was typed.
class TFormNCM : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormNCM(QWidget *parent = nullptr);
    ~TFormNCM() override;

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
    TLabel *Label1;
    TDBEdit *DBEdit1; // ncmnum
    TLabel *Label2;
    TDBEdit *DBEdit2; // ncmdes

    TQuery *QueryNCM;
    TUpdateSQL *UsNCM;
    TDataSource *DsNCM;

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

    void DsNCMStateChange(QObject *sender);
    void QueryNCMNewRecord(TDataSet &dataSet);
    void QueryNCMBeforePost(TDataSet &dataSet);
    void QueryNCMAfterPost(TDataSet &dataSet);
    void QueryNCMAfterDelete(TDataSet &dataSet);
    void QueryNCMAfterCancel(TDataSet &dataSet);

private:
    // True (and the refusal shown) when a product uses the current row's number.
    bool NCMEmUsoPorProduto();
    // Posts the row; a save the database refused goes back to edit and the error goes on.
    void GravaRegistro();
    void AtualizaToolbar();

    bool incluir_ = false;
    bool alterar_ = false;
    bool excluir_ = false;
    bool gravacaoFalhou_ = false;
};

extern QPointer<TFormNCM> FormNCM;
