#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TEdit;
class TLabel;
class TPanel;
class TToolBar;
class TToolButton;

// "Atualização de Preços": copies the sale price of every row of tabelas_preco into its counter,
// sales-force and telesales prices wherever they differ, in one transaction. The channel prices
// are read through the price views, where they are the sale price by construction, so the check
// on showing finds nothing and "&Atualizar" stays disabled; the screen keeps the whole path (a
// failing update is rolled back and shown, the connection stays usable). Opened by the form key
// "formatupre"; one instance (FormAtuPre).
class TFormAtuPre : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAtuPre(QWidget *parent = nullptr);
    ~TFormAtuPre() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbAtualizar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelCodigo;
    TLabel *Label1;
    TEdit *EditEmpDes;

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void tbAtualizarClick(QObject *sender);

private:
    void AtualizaBotao();
};

extern QPointer<TFormAtuPre> FormAtuPre;
