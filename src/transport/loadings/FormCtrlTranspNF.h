#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TCheckBox;
class TColumn;
class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TQuery;
class TSpeedButton;
class TStatusBar;

// "Controle do Transporte de Notas Fiscais" (form key "formctrltranspnf", classic item
// "venfatctrltranspnf"): sale invoices found by the filters (ConsultaControleTransporte),
// marked by row (double click) or all by the mark column's title, the count of marked ones in
// the status bar; "&aplicar" gives the marked invoices the new driver in one transaction
// (AlterarMotoristaNotas): on success the list is closed and "Notas alteradas com sucesso"
// shown, on a failure nothing changed, the error is shown and the list stays with its marks.
class TFormCtrlTranspNF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCtrlTranspNF(QWidget *parent = nullptr);
    ~TFormCtrlTranspNF() override;

    TEdit *Editnfnum, *EditSerie, *Editpar, *EditparDes, *EditCarCod, *EditMot, *EditMotDes, *Edit1,
        *Edit3, *EditAltMot, *EditAltMotDes;
    TSpeedButton *bbpar, *bbCar, *bbMot, *bbAltMot, *bbSelQui, *BitBtn2;
    TComboBox *ComboFlagV, *ComboData, *ComboBox1;
    TDateTimePicker *Dti, *Dtf;
    TCheckBox *CheckQualquerData, *CheckCrescente;
    TQuery *QNF;
    TDataSource *DsNF;
    TDBGrid *DBGrid2;
    TGridCustomizado *Grade;
    TStatusBar *StatusBar1;

    void FormShow(QObject *sender) override;
    void bbSelQuiClick(QObject *sender);
    void bbCarClick(QObject *sender);
    void BitBtn2Click(QObject *sender);
    void DBGrid2DblClick(QObject *sender);
    void DBGrid2TitleClick(TColumn *coluna);
    void ComboFlagVChange(QObject *sender);

private:
    void DefineSelecionadas(int quantidade);
    int selecionadas_ = 0;
};

extern QPointer<TFormCtrlTranspNF> FormCtrlTranspNF;
