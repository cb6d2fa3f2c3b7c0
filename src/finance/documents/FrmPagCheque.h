#pragma once

#include "finance/documents/FrmChequeBase.h"

#include <QPointer>
#include <QString>

class TCheckBox;
class TColumn;
class TDateTimePicker;
class TGridCustomizado;
class TRadioGroup;

// "Pagamento com Cheque": open payables paid with one cheque of the company drawn on a
// register's account (TServicoPagamentoCheque::Pagar), an issued cheque found again with its
// documents ("&Buscar"), and the cheque printed on the bank's form or as a copy. One instance
// (FrmPagCheque), classic item "finpagcheque".
class TFrmPagCheque : public TFrmChequeBase
{
    Q_OBJECT
public:
    explicit TFrmPagCheque(QWidget *parent = nullptr);
    ~TFrmPagCheque() override;

    TToolButton *tbGravar, *tbSelecionar;
    TGroupBox *GroupBoxFiltro;
    TEdit *EditDev, *EditDevDes;
    TSpeedButton *bbDev;
    TDateTimePicker *dti, *dtf;
    TCheckBox *ChkQdata;
    TGridCustomizado *GradeDoc;
    TPanel *PanelImpressao;
    TSpeedButton *sbImprimirCheque, *sbCopia;
    TRadioGroup *TipoImpressao;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;

    void tbSelecionarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbBuscarClick(QObject *sender) override;
    void DBGrid1DblClick(QObject *sender);
    void DBGrid1TitleClick(TColumn *coluna);
    void DsChequeStateChange();
    void QChequeNewRecord(TDataSet &dataSet);
    void QChequeBeforePost(TDataSet &dataSet);
    void EditValorExit();
    void EditJurosExit();
    void sbImprimirChequeClick(QObject *sender);
    void sbCopiaClick(QObject *sender);

    // The total of the marked rows as StatusBar2 shows it.
    double TotalMarcado() const;

private:
    void MontaTela();
    void RetornaSQLPesquisa(QObject *sender, int tipo, QString &sql) const;
    void PreparaListaPagamento();
    void MostraTotal(double total);
    void AbreCheque(int cheque);
};

extern QPointer<TFrmPagCheque> FrmPagCheque;
