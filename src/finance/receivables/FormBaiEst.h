#pragma once

#include "core/forms/FormBase.h"
#include "finance/receivables/MontagemBaixa.h"

#include <QList>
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

// "Estorno de baixas": the settled documents ("BA") of the current company, listed with the
// filter box, marked in the grid and reversed together by TDMDoc::EstornarBaixas (one
// transaction: each document locked and read again, an "EL" counter-movement on the row's
// "Dt. Estorno", the status before the settlement). TipoConta ("RECEBER" or "PAGAR") is set by
// the opener. One instance (FormBaiEst), opened by AbreEstornoBaixa.
//
// The reversal screens of the financial documents (TFormBaiEstCR, TFormBaiEstCP) share this
// screen's filter box, grid, marking and selection and replace its reversal.
class TFormBaiEst : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormBaiEst(QWidget *parent = nullptr);
    ~TFormBaiEst() override;

    QString TipoConta = QStringLiteral("RECEBER");

    TToolBar *ToolBar1;
    TToolButton *tbGravar;
    TToolButton *bbSelecionar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TGroupBox *GroupBoxFiltro;
    TEdit *EditTCCod, *EditTCDes;
    TSpeedButton *bbTC;
    TEdit *Editnn;
    TEdit *EditObs;
    TEdit *EditDev, *EditDevDes;
    TSpeedButton *bbDev;
    TEdit *EditDoc;
    TEdit *EditNF;
    TEdit *EditValor;
    TDateTimePicker *DTPVenc1, *DTPVenc2;
    TCheckBox *CheckQData;
    TComboBox *ComboData;
    TGroupBox *GroupBoxDocumentos;
    TQuery *QueryDoc;
    TDataSource *DsDoc;
    TDBGrid *DBGrid1;
    TGridCustomizado *GradeDoc;
    TProgressBar *Prgss;
    TStatusBar *StatusBar2;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;

    void bbSelecionarClick(QObject *sender);
    // The list rebuilt from the filters; the marks and totals start again.
    void SelecionaDocumentos();
    // With rows the grid edits cell by cell and the mark column is white; without rows it is
    // read-only with whole-row selection and the mark column in the info colour. The reversal
    // button only while there are rows.
    void ConfiguraGrade();
    // The second panel of StatusBar2: the marked rows' total ("##,#00.00").
    void AtualizaTotalMarcados();
    double TotalMarcados() const;
    void DBGrid1TitleClick(TColumn *coluna);
    virtual void tbGravarClick(QObject *sender);

    // The selection statement: the settled documents (:empresa) of the kinds given, with the
    // grid's columns; the invoice column joins number and instalment when `notaComParcela`.
    // The screen adds its filters and the order after it.
    static QString SQLDocumentos(const QString &tipos, bool notaComParcela);
    // The kinds of the mode: "('CRC','CRO','CRV')" for "RECEBER", "('CPF','CPO')" otherwise.
    static QString TiposEstorno(const QString &tipoConta);

protected:
    // A twin screen gives its own grid columns.
    TFormBaiEst(QWidget *parent, const QList<TColunaGradeBaixa> &colunas);

    // What the selection lists and how the marked total is counted.
    virtual QString TiposDocumento() const { return TiposEstorno(TipoConta); }
    virtual bool NotaComParcela() const { return true; }
    // 0: value - discount + interest of the marked rows; 1: their value.
    virtual int ModoTotal() const { return 0; }
    // Runs after the list is opened (a twin re-enables its grid …).
    virtual void AposSelecao() {}

    // Leaves the marked rows only (filter "check = 'X'") / every row again.
    void FiltraMarcados();
    void RemoveFiltro();

private:
    void MontaTela(const QList<TColunaGradeBaixa> &colunas);
    void PreparaCampos();

    QList<TColunaGradeBaixa> colunas_;
};

extern QPointer<TFormBaiEst> FormBaiEst;

// The classic items "fin_estbairc" / "fin_estbaicp": an open screen is brought to front with
// the mode it has; a new one is created with the item's mode. The receivables item runs the
// show handler once more either way.
TFormBaiEst *AbreEstornoBaixa(const QString &tipoConta);

// The grid columns of TFormBaiEst.
const QList<TColunaGradeBaixa> &ColunasEstornoBaixa();
