#pragma once

#include "platform/ui/Form.h"

class TBitBtn;
class TDataSource;
class TDBGrid;
class TEdit;
class TGroupBox;
class TMemo;
class TQuery;

// "Impressão de Etiqueta": labels of a basket proposal on the label printer. The proposal
// screen's "Etiquetas" puts the proposal's code into EditCBProCod and shows it modally; the
// user picks a layout (the one printed last is chosen at opening) and the number of copies.
// Printing goes through the print manager's label engine (ImprimirEtiquetas); the layout is
// remembered ("cesta_prop_etiq_lecod") only once it printed.
class TFormCestaPropEtiq : public TForm
{
    Q_OBJECT
public:
    explicit TFormCestaPropEtiq(QWidget *parent = nullptr);
    ~TFormCestaPropEtiq() override;

    TGroupBox *GroupBox1;
    TQuery *QueryItens;
    TDataSource *DsItens;
    TDBGrid *DBGrid1;
    TEdit *EditQt;
    TEdit *EditCBProCod;
    TMemo *Memo1;
    TBitBtn *bbImpr;

    void FormCreate(QObject *sender);
    void FormShow(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormClose(QObject *sender, TCloseAction &action);
    void bbImprClick(QObject *sender);
};
