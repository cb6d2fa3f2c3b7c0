#pragma once

#include "core/forms/FormBase.h"
#include "platform/rtl/Variant.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QPointer>

class TColumn;
class TComboBox;
class TDateTimePicker;
class TLabel;
class TDataSource;
class TDataSet;
class TDBGrid;
class TEdit;
class TGroupBox;
class TMemTable;
class TPageControl;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Caixa Varejo" (classic item "fincxvarejo"): the counter channel's cash desk. Tab
// "Recebimento": the company's counter invoices with open instalments marked, one payment line
// per open instalment, lines changed or added, and the receipt written through the effectivation's
// document writer (GravaDocumentosEfetivacao): each line a document linked to every instalment
// paid, settled and posted to cash ("EF", on the line's account) as its collection type says.
class TFrmCxVarejo : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmCxVarejo(QWidget *parent = nullptr);
    ~TFrmCxVarejo() override;

    TToolBar *ToolBar1;
    TToolButton *tbReceber, *tbGravar, *tbSelecionar, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabRecebimento;
    TGroupBox *GroupCaixa, *GroupCliente, *GroupPagamento;
    TEdit *EditCxCod, *EditCxDes;
    TSpeedButton *bbCx;
    TQuery *QCliNota, *QCPRPG;
    TDataSource *DsCliNota, *DSCPRPG, *DSDocEf;
    TMemTable *QDocEf;
    TDBGrid *DBGridCli, *DBGridDoc;
    TEdit *EditValor, *EditValorLan, *EditDesc, *EditDif, *EditValorPago, *EditTroco;

    // Tab "Resumo": the counter channel's pending instalments, received documents and the
    // received total by collection type in a period, every company's.
    TTabSheet *TabResumo;
    TEdit *EditRCACod, *EditRCADes, *EditResGCxCod, *EditResGCxDes, *EditFunCod, *EditFunDes;
    TSpeedButton *bbRCA, *bbResGCx, *BBFun;
    TDateTimePicker *DTPI, *DTPF;
    TComboBox *CBDataAb;
    TToolButton *BitBtn2, *BbResImpr, *BitBtn4;
    TQuery *QueryNef, *QueryEf, *QueryRes;
    TDataSource *DsNef, *DsEf, *dsRes;
    TDBGrid *DBGrid4, *DBGrid3, *DBGridDocAb;
    TLabel *LbResEf, *LbResNef, *LbTotal;

    void BitBtn2Click(QObject *sender);
    // "EfRes.RAV" over the three lists and the totals of the last selection.
    void BbResImprClick(QObject *sender);
    // The three lists exported, one after the other, to the desktop.
    void BitBtn4Click(QObject *sender);
    void MontaNaoEfetivadas();
    void MontaEfetivadas();
    void MontaResumo();
    double TotalNaoEfetivado();
    double TotalEfetivado();
    // The summary filters' lookups: tipo 1 the description by code, otherwise the listing.
    QString RetornaSQLPesquisa(QObject *controle, int tipo) const;

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    void tbSelecionarClick(QObject *sender);
    void tbReceberClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void DBGridCliDblClick(QObject *sender);
    void DBGridCliTitleClick(TColumn *coluna);
    void DBGridDocColEnter(QObject *sender);
    void DBGridDocColExit(QObject *sender);
    void DBGridDocKeyPress(QObject *sender, QChar &key);

    // The payment lines of the marked invoices' open instalments; with no invoice marked the
    // lines and values are cleared.
    void CarregaParcelas();
    bool EfetivaRecebimento();
    bool ValidaValores();
    bool ValidaDocumentos();
    void EfetivaDocumentos();
    // The due date of the current line: before today asks to continue; No aborts.
    void VerificaVencimento();
    static QString RetornaSQLPesquisaGrid(int coluna, int tipo);

    QDateTime DataTrabalho() const { return dataTrabalho_; }

private:
    void MontaTela();
    void MontaTelaResumo();
    // The summary's bound values: register, employee, representative, period.
    QList<QPair<QString, Variant>> ParametrosResumo() const;
    void QDocEfNewRecord(TDataSet &d);
    void QDocEfBeforePost(TDataSet &d);
    void QDocEfCalcula();
    void Recalcula(bool diferenca, bool troco);
    void EstadoRecebendo(bool recebendo);
    void LimpaValores();
    double Valor(TEdit *edit) const;
    void DefineValor(TEdit *edit, double valor);

    QDateTime dataTrabalho_;
    double totalEfetivado_ = 0;
    double totalNaoEfetivado_ = 0;
    bool lancando_ = false;
    QString codigoCelula_;
};

extern QPointer<TFrmCxVarejo> FrmCxVarejo;

// "EfRes.RAV", the summary's printout (our layout): the finance header with the period's
// totals, then the pending instalments, the received documents and the summary by collection
// type, each from its connection ("RvQueryNef", "RvQEf", "RvQRes").
void RegistrarProjetoEfRes();
