#pragma once

#include "platform/ui/Form.h"

#include <QPointer>

class TCheckBox;
class TColumn;
class TComboBox;
class TDBGrid;
class TDataSource;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TLabel;
class TQuery;
class TRadioGroup;
class TSpeedButton;
class TSQLParametrizado;
class TStatusBar;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// "Consultar Nota Fiscal" (form key "formcontrcob"): lists the invoices of entry or exit of
// every company by its filters, lets the user mark some of them (by the mark column's title,
// all; by double click, one) and writes one collection contract code into the marked ones.
class TFormContrCob : public TForm
{
    Q_OBJECT
public:
    explicit TFormContrCob(QWidget *parent = nullptr);
    ~TFormContrCob() override;

    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbSelecionar = nullptr;
    TToolButton *tbGravar = nullptr;
    TToolButton *tbSair = nullptr;
    TGroupBox *GroupFiltros = nullptr;
    TRadioGroup *rdNatureza = nullptr;
    TEdit *Editnfnum = nullptr;
    TEdit *EditSerie = nullptr;
    TEdit *Editpar = nullptr;
    TSpeedButton *bbpar = nullptr;
    TEdit *EditparDes = nullptr;
    TEdit *Edit2 = nullptr; // species
    TEdit *EditOpnfCod = nullptr;
    TSpeedButton *bbOPNF = nullptr;
    TEdit *EditOPNFDes = nullptr;
    TEdit *EditCarCod = nullptr;
    TSpeedButton *bbCar = nullptr;
    TComboBox *ComboData = nullptr;
    TDateTimePicker *Dti = nullptr;
    TDateTimePicker *Dtf = nullptr;
    TCheckBox *CheckQData = nullptr;
    TRadioGroup *RGEx = nullptr;
    TComboBox *ComboFlagV = nullptr;
    TEdit *Edit1 = nullptr;
    TLabel *LabelE = nullptr;
    TEdit *Edit3 = nullptr;
    TComboBox *ComboSit = nullptr;
    TComboBox *ComboBox1 = nullptr;
    TCheckBox *CheckBox1 = nullptr;
    TGroupBox *GroupNotas = nullptr;
    TDBGrid *DBGrid2 = nullptr;
    TGroupBox *GroupContrato = nullptr;
    TEdit *EditContrato = nullptr;
    TStatusBar *StatusBar1 = nullptr;

    TQuery *QueryNF = nullptr;
    TUpdateSQL *UsNF = nullptr;
    TDataSource *DsNF = nullptr;

    // "E" or "S", as rdNatureza.
    QString Natureza() const;
    // The selection of the filters (step 1), every typed value bound.
    void MontaSQLSelecao(TSQLParametrizado &sql) const;

    void tbSelecionarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void DBGrid2TitleClick(TColumn *column);
    void DBGrid2DblClick(QObject *sender);
    void bbCarClick(QObject *sender);
    // The lookups' statements (TCriadorLookup): tipo 1 the code's, 2 the listing's.
    void SqlLookup(QObject *sender, int tipo, QString &sql) const;

private:
    void FormShow(QObject *sender);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormKeyPress(QObject *sender, QChar &key);
    void MostraFiguras(int quantidade, double soma, const QString &formatoSoma);
    int quantidade_ = 0;
    double soma_ = 0;
};

extern QPointer<TFormContrCob> FormContrCob;
