#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TDBEdit;
class TDBRadioGroup;
class TLabel;
class TPanel;
class TToolBar;
class TToolButton;

// "Manutenção de Proteções ao Crédito": the credit-protection bodies (pcred) on the shared
// sales data module's QueryPCred, which writes each save at once and keeps this screen's
// toolbar by the rights it read at creation. Bodies are not deleted here: the delete button
// does nothing. Opened by the form key "formpcred"; one instance (FormPCred).
class TFormPCred : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormPCred(QWidget *parent = nullptr);
    ~TFormPCred() override;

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
    TLabel *LabelDes;
    TDBEdit *DBEdit1;
    TDBRadioGroup *DBRadioGroupOrg;

    bool DireitoIncluirTela() const { return incluir_; }
    bool DireitoAlterarTela() const { return alterar_; }
    bool DireitoExcluirTela() const { return excluir_; }

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbListagemClick(QObject *sender);
    void ToolButton1Click(QObject *sender);
    void tbAjudaClick(QObject *sender);
    void tbSairClick(QObject *sender);

private:
    bool incluir_ = false;
    bool alterar_ = false;
    bool excluir_ = false;
};

extern QPointer<TFormPCred> FormPCred;
