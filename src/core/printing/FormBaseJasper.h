#pragma once

#include "core/forms/FormBase.h"

class TComboBox;
class TRadioGroup;
class TToolBar;
class TToolButton;

// The base of the screens that ask a report of the report web page: the output format
// (RGFormato: "HTML (Visualizar)", "PDF (Acrobat)", "XLS (Excel)", "TXT(Texto)"), the layout
// (cbLayout, the single item "Padrão") and "&Gerar",
// which starts ParametrosURL with the format and the logged user; the screen then appends its
// own pairs (MontaParametroURL) and calls AbreRelatorioNavegador.
class TFormBaseJasper : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormBaseJasper(QWidget *parent = nullptr);

    // "name=value&" pairs of the request, percent-encoded.
    QString ParametrosURL;

    void FormCreate(QObject *sender) override;
    // "formato=<html|pdf|xls|txt>&" then "P_USU=<trade name of the logged user's party>&" (a
    // pair whose value is empty is left out). Screens call it first, then add their pairs.
    virtual void tbImprimirClick(QObject *sender);
    void tbAjudaClick(QObject *sender);
    void tbSairClick(QObject *sender);

    TToolBar *ToolBar1;
    TToolButton *tbImprimir;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TRadioGroup *RGFormato;
    TComboBox *cbLayout;
};
