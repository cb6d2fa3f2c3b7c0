#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TDateTimePicker;
class TGroupBox;
class TMemo;
class TPanel;
class TToolBar;
class TToolButton;

// "Recalcular Comissões": recalculates the commission copies of the current company's orders and
// invoices of a period from the rules in force, through the server function
// f_recalcular_comissao, and shows its answer in MemoRetorno. The company and the dates are bound
// values; an end before the start is refused before anything runs; an answer whose code is not
// above 0 is a warning with its text, never a success. Opened by the form key "formrecalccom";
// one instance (FormReCalcCom).
class TFormReCalcCom : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormReCalcCom(QWidget *parent = nullptr);
    ~TFormReCalcCom() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbCalcular;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TGroupBox *GroupBox1;
    TDateTimePicker *Dtinicio;
    TDateTimePicker *Dtfim;
    TGroupBox *GroupBox2;
    TMemo *MemoRetorno;

    void FormShow(QObject *sender) override;
    void tbCalcularClick(QObject *sender);
};

extern QPointer<TFormReCalcCom> FormReCalcCom;
