#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TDateTimePicker;
class TLabel;
class TPageControl;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Imprimir Relatório de Faturamento Diário" (menu key "formrelfatdia"): the invoicing period
// of the daily billing report and its print.
class TFormRelFatDia : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormRelFatDia(QWidget *parent = nullptr);

    TToolBar *ToolBar1;
    TToolButton *tbImprimir, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabSheet1;
    TLabel *Label1, *Label2;
    TDateTimePicker *Dinicio, *Dfim;

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormDestroy(QObject *sender) override;
    void tbImprimirClick(QObject *sender);

    // Its help topic.
    static constexpr int ContextoAjuda = 125;
};

extern QPointer<TFormRelFatDia> FormRelFatDia;
