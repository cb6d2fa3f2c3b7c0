#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TBitBtn;
class TCriadorLookup;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPanel;
class TToolBar;
class TToolButton;

// "Atualizar Custo": one product, a new cost and a period handed to the server function
// "f_atualizar_custo", which sets the real unit cost of the company's order and outgoing invoice
// lines of the product in the period; its answer is shown in MemoRetorno. Every value is bound;
// "Custo Atualizado." only when the function answered (codigo above 0), a refusal shown as a
// warning with the memo empty. Opened by the form key "formatualcusto"; one instance.
class TFormAtualCusto : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAtualCusto(QWidget *parent = nullptr);
    ~TFormAtualCusto() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbCalcular;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TLabel *Label1;
    TEdit *EditProCod;
    TBitBtn *bbPro;
    TEdit *EditProDes;
    TLabel *Label2;
    TEdit *EditCusto;
    TLabel *Label3;
    TDateTimePicker *Dtinicio;
    TLabel *Label4;
    TDateTimePicker *Dtfim;
    TGroupBox *GroupBox1;
    TMemo *MemoRetorno;

    void FormShow(QObject *sender) override;
    void tbCalcularClick(QObject *sender);

private:
    TCriadorLookup *lookupPro_ = nullptr;
};

extern QPointer<TFormAtualCusto> FormAtualCusto;
