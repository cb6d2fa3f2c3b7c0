#pragma once

#include "platform/ui/Form.h"

#include <QPointer>
#include <QString>

class TCheckBox;
class TColumn;
class TComboBox;
class TCriadorLookup;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TQuery;
class TSpeedButton;
class TStatusBar;
class TToolBar;
class TToolButton;

// "Imprimir Listagem de boletos" (classic item "venfatlistbol"): the company's open documents to
// be collected by slip ("LA", a collection type of document "BO"), printed or not yet, every row
// marked. "&Imprimir" lists the marked documents ("ListBolDoc.RAV") and, once the listing was
// produced, records them as printed (`docimpresso` "S") in one transaction. A document never
// listed (no mark) counts as not printed. A plain form that keeps the base form's window
// behaviour itself.
class TFrmRelBol : public TForm
{
    Q_OBJECT
public:
    explicit TFrmRelBol(QWidget *parent = nullptr);
    ~TFrmRelBol() override;

    TToolBar *ToolBar1;
    TToolButton *tbImprimir, *tbAjuda, *tbSair;
    TGroupBox *GroupBoxParametros;
    TEdit *EditCar;
    TSpeedButton *bbCar;
    TEdit *EditDev, *EditDevDes;
    TSpeedButton *bbDev;
    TDateTimePicker *Dti, *Dtf;
    TCheckBox *CheckQualquerData;
    TComboBox *ComboImpresso; // "Impressos" / "Não Impressos"
    TQuery *QBolDoc;          // mark "check"
    TDataSource *DsBolDoc;
    TDBGrid *DBGrid1;
    TGridCustomizado *GradeBolDoc;
    TStatusBar *StatusBar1;

    void FormCreate(QObject *sender);
    void FormShow(QObject *sender);
    void FormKeyPress(QObject *sender, QChar &key);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormDestroy(QObject *sender);
    void FormPaint(QObject *sender);
    void EditCarExit(QObject *sender);
    void bbCarClick(QObject *sender);
    void EditDevExit(QObject *sender);
    void bbDevClick(QObject *sender);
    void DBGrid1DblClick(QObject *sender);
    void DBGrid1TitleClick(TColumn *coluna);
    void tbImprimirClick(QObject *sender);

    void RetornaSQL(QObject *sender, int tipo, QString &sql) const;
    void SelecionaDocumentos();

private:
    void MontaTela();

    TCriadorLookup *lookupCar_ = nullptr;
    TCriadorLookup *lookupDev_ = nullptr;
    bool montado_ = false;
};

extern QPointer<TFrmRelBol> FrmRelBol;
