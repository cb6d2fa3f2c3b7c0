#pragma once

#include "platform/ui/Form.h"

#include <QPointer>
#include <QString>

class TCheckBox;
class TColumn;
class TComboBox;
class TDataSet;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TPanel;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Imprimir Duplicatas": the receivable instalments of the company (open ones, or the documents
// that settled them), all marked after a selection, printed one duplicata per marked row in the
// grid's order: in text mode on a dot-matrix printer or into "Duplicata.txt" (layouts 0 to 3,
// the choice stored per company in `conflayduplicata`), or through "Duplicata.RAV" (layout 4,
// "Layout Jato-Tinta"). Printing changes no document.
class TFormImprDP : public TForm
{
    Q_OBJECT
public:
    explicit TFormImprDP(QWidget *parent = nullptr);
    ~TFormImprDP() override;

    TToolBar *ToolBar1;
    TToolButton *ToolButton3; // "&Selecionar"
    TToolButton *tbImprimir;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TEdit *EditCar;
    TSpeedButton *bbCar;
    TComboBox *ComboLay;
    TEdit *Editnfnum, *EditSerie;
    TEdit *Editpar, *EditparDes;
    TSpeedButton *bbpar;
    TEdit *EditOpnfCod, *EditOPNFDes;
    TSpeedButton *bbOPNF;
    TDateTimePicker *Dti, *Dtf;
    TCheckBox *CheckQData;
    TComboBox *ComboData;
    TCheckBox *ChkCob;
    TComboBox *cbEf;
    TComboBox *CBOrd;
    TCheckBox *CBCresc;
    TQuery *QDP;
    TDataSource *DsDP;
    TDBGrid *DBGrid1;
    TGridCustomizado *GradeDP;

    void FormShow(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormKeyPress(QObject *sender, QChar &key);
    void FormPaint(QObject *sender);
    void FormCloseQuery(QObject *sender, bool &canClose);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormDestroy(QObject *sender);
    void ToolButton3Click(QObject *sender);
    void QDPAfterOpen(TDataSet &dataSet);
    void QDPCalcFields(TDataSet &dataSet);
    void DBGrid1TitleClick(TColumn *coluna);
    void tbImprimirClick(QObject *sender);

    void RetornaSQL(QObject *sender, int tipo, QString &sql) const;
    void SelecionaDocumentos();
    // The marked rows onto `destino` on a text layout (0 to 3).
    void ImprimeDuplicatasArquivo(int layout, const QString &destino);

private:
    void MontaTela();
    void ImprimeJatoTinta();
};

extern QPointer<TFormImprDP> FormImprDP;

// The layout of "Duplicata.RAV": the company's heading from the parameters "EmpParDes",
// "EmpParFan", "EmpParRua", "EmpParBai", "EmpMunDes", "EmpMunUfSigla", "EmpParCnpjCpf" and
// "EmpParIERG", then one framed bill per row of the connection "RvQDP", three to an A4 page.
void RegistrarProjetoDuplicata();
