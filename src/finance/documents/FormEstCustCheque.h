#pragma once

#include "platform/ui/Form.h"

#include <QPointer>
#include <QString>

class TCheckBox;
class TColumn;
class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TPanel;
class TProgressBar;
class TQuery;
class TSpeedButton;
class TStatusBar;
class TToolBar;
class TToolButton;

// "Estorno de Custódia de cheque a Receber" (classic item "Finestcustche", form key
// "formestcustcheque"; one instance, a plain form with its own taskbar button): the receivable
// cheques in custody of every company listed, ticked, and taken out of custody one by one by
// TServicoCustodia, each with its own company; the ones left in custody are named at the end
// with their reason.
class TFormEstCustCheque : public TForm
{
    Q_OBJECT
public:
    explicit TFormEstCustCheque(QWidget *parent = nullptr);
    ~TFormEstCustCheque() override;

    TToolBar *ToolBar1;
    TToolButton *tbGravar;    // "&Estornar"
    TToolButton *ToolButton3; // "&Selecionar"
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TStatusBar *StatusBar1;

    TGroupBox *GroupBoxFiltro;
    TComboBox *ComboData;
    TDateTimePicker *DTPVenc1, *DTPVenc2;
    TCheckBox *CheckQData;
    TEdit *EditDoc, *EditNF, *EditValor;
    TEdit *EditTCCod, *EditTCDes;
    TSpeedButton *bbTC;
    TEdit *EditDev, *EditDevDes;
    TSpeedButton *bbDev;
    TGroupBox *GroupBoxDadosEstorno; // "Dados do Estorno"
    TDateTimePicker *DTPcompetencia;
    TCheckBox *CBCompetencia; // "Mesma da Antecipação"

    TGroupBox *GroupBoxDocumentos; // "Documentos a Baixar"
    TQuery *QueryDoc;
    TDataSource *DsDoc;
    TDBGrid *DBGrid1;
    TGridCustomizado *GradeDoc;
    TStatusBar *StatusBar2; // panel 1: the total of the ticked rows
    TProgressBar *Prgss;

    void FormCreate(QObject *sender);
    void FormShow(QObject *sender);
    void FormKeyPress(QObject *sender, QChar &key);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormDestroy(QObject *sender);
    void FormPaint(QObject *sender);
    void CBCompetenciaClick(QObject *sender);
    void DBGrid1TitleClick(TColumn *coluna);
    void tbGravarClick(QObject *sender);

    // "&Selecionar": the cheques in custody by the filters (every company).
    void SelecionaDocumentos();
    // The checks before the reversal over the ticked rows; true to go on.
    bool ValidaEstorno();

    double TotalMarcados() const;

    // The selection statement of the cheques in custody, before the filters' conditions.
    static QString SQLDocumentos();

private:
    void MontaTela();
    void ConfiguraGrade();
    void AtualizaTotal();
    void RetornaSQLPesquisa(QObject *sender, int tipo, QString &sql) const;
};

extern QPointer<TFormEstCustCheque> FormEstCustCheque;
