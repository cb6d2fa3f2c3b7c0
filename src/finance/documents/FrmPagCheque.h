#pragma once

#include "core/forms/FormBase.h"
#include "finance/receivables/MontagemBaixa.h"

#include <QPointer>
#include <QString>

class TCheckBox;
class TColumn;
class TDataSet;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TPanel;
class TQuery;
class TRadioGroup;
class TSpeedButton;
class TStatusBar;
class TToolBar;
class TToolButton;

// "Pagamento com Cheque": open payables paid with one cheque of the company drawn on a
// register's account (TServicoPagamentoCheque::Pagar), an issued cheque found again with its
// documents ("&Buscar"), and the cheque printed on the bank's form or as a copy. One instance
// (FrmPagCheque), classic item "finpagcheque".
class TFrmPagCheque : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmPagCheque(QWidget *parent = nullptr);
    ~TFrmPagCheque() override;

    TToolBar *ToolBar1;
    TToolButton *tbGravar, *tbSelecionar, *tbBuscar, *tbAjuda, *tbSair;
    TPanel *PanelTitulo;
    TGroupBox *GroupBoxFiltro;
    TEdit *EditDev, *EditDevDes;
    TSpeedButton *bbDev;
    TDateTimePicker *dti, *dtf;
    TCheckBox *ChkQdata;
    TGroupBox *GroupBoxDocumentos;
    TQuery *QueryDoc;
    TDataSource *DsDoc;
    TDBGrid *DBGrid1;
    TGridCustomizado *GradeDoc;
    TStatusBar *StatusBar2;
    TGroupBox *GroupBoxCheque;
    TEdit *EditCxCod, *EditCxDes, *EditNCheque, *EditAg, *EditCC, *EditEmitente, *EditNominal,
        *EditValor, *EditJuros;
    TSpeedButton *bbCx;
    TPanel *PanelImpressao;
    TSpeedButton *sbImprimirCheque, *sbCopia;
    TRadioGroup *TipoImpressao;
    TQuery *QCheque;
    TDataSource *DsCheque;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    void tbSelecionarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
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

    // The statement of QCheque (the cheque by :0).
    static QString SQLCheque();

private:
    void MontaTela();
    void RetornaSQLPesquisa(QObject *sender, int tipo, QString &sql) const;
    void LimpaDadosCheque();
    void PreparaLista();
    void MostraTotal(double total);
    void AbreCheque(int cheque);
};

extern QPointer<TFrmPagCheque> FrmPagCheque;

// What the payment and the cancellation screens share: the documents' columns (the payment's
// with the mark and the observation), the list's labels and formats, the cheque shown in the
// edits (the number in `formatoNumero`, as stored when empty) and the register of the cheque's
// bank, account and branch.
const QList<TColunaGradeBaixa> &ColunasDocumentosCheque(bool pagamento);
void FormataListaCheque(TDataSet &documentos, const QList<TColunaGradeBaixa> &colunas);
void MostraChequeNasEdits(const TDataSet &cheque, TEdit *valor, TEdit *juros, TEdit *numero,
                          TEdit *agencia, TEdit *conta, TEdit *emitente, TEdit *nominal,
                          const QString &formatoNumero);
QString CaixaDoCheque(const TDataSet &cheque);
