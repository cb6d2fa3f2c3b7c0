#pragma once

#include "core/forms/FormBase.h"
#include "finance/receivables/MontagemBaixa.h"

#include <QPointer>
#include <QString>

#include <memory>

class TCheckBox;
class TColumn;
class TComboBox;
class TDataSet;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGradeBaixa;
class TGroupBox;
class TProgressBar;
class TQuery;
class TSpeedButton;
class TStatusBar;
class TToolBar;
class TToolButton;

// "Baixa de Vales" (classic item "finrecvalebai", form key "formbaivale"): the open voucher
// documents ("CRV", "LA") of the company listed, ticked and settled into a cash register with
// the account typed, through the documents' settlement (TDMDoc::ValidarBaixaDocumentos and
// TDMDoc::BaixarDocumentos, which lock the documents and read them again). The grid is the
// settlement screens' (TGradeBaixa: F9 "Mesmo valor" on the ticked rows, Enter to the next
// editable column) and its ticks are theirs (TMarcacaoBaixa).
class TFormBaiVale : public TFormBase, public TTelaMarcacaoBaixa
{
    Q_OBJECT
public:
    explicit TFormBaiVale(QWidget *parent = nullptr);
    ~TFormBaiVale() override;

    TToolBar *ToolBar1;
    TToolButton *tbGravar;
    TToolButton *ToolButton3; // "&Selecionar"
    TToolButton *tbSair;

    // "Filtro".
    TGroupBox *GroupBoxFiltro;
    TEdit *EditTCCod, *EditTCDes;
    TSpeedButton *bbTC;
    TEdit *EditDev, *EditDevDes;
    TSpeedButton *bbDev;
    TEdit *EditValor;
    TCheckBox *CheckQData;
    TComboBox *ComboData; // "Dt. Lançamento", "Dt. Vencimento"
    TDateTimePicker *DTPVenc1;
    TDateTimePicker *DTPVenc2;
    // "Dados da Baixa".
    TGroupBox *GroupBoxBaixa;
    TEdit *EditCxCod, *EditCxDes;
    TSpeedButton *bbCx;
    TEdit *Editconta, *EditContaDes;
    TSpeedButton *bbConta;

    TGroupBox *GroupBoxVales; // "Vales a Baixar"
    TQuery *QueryDoc;
    TDataSource *DsDoc;
    TDBGrid *DBGrid1;
    TGradeBaixa *GradeDoc;
    TProgressBar *Prgss;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    void ToolButton3Click(QObject *sender);
    void DBGrid1DblClick(QObject *sender);
    void DBGrid1TitleClick(TColumn *coluna);
    void tbGravarClick(QObject *sender);

    // The selection statement of the company's (:empresa) open voucher documents with an
    // account; the filters' conditions follow it.
    static QString SQLVales();

private:
    void MontaTela();
    void CriaLookups();
    void ConfiguraGrade();
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;
};

extern QPointer<TFormBaiVale> FormBaiVale;
