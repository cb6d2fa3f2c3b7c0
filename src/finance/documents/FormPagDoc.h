#pragma once

#include "core/forms/FormBase.h"
#include "platform/rtl/Variant.h"

#include <QDateTime>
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
class TLabel;
class TMarcacaoBaixa;
class TMaskEdit;
class TProgressBar;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// "Busca de Documentos": the filters of one list of TFormPagDoc. "Selecionar" reopens the list
// with the open documents of the list's kinds that match (every filter a bound parameter) and
// closes with OK; the payables' search needs a supplier, the cheques' takes the first
// collection type of kind "CH".
class TFormBuscaDoc : public TForm
{
    Q_OBJECT
public:
    // `documentos`: the list to reopen; `tipoParceiro`: "FORNECEDOR" (payables) or "CLIENTE"
    // (cheques).
    TFormBuscaDoc(QWidget *parent, TQuery *documentos, const QString &tipoParceiro);
    ~TFormBuscaDoc() override;

    TEdit *EditParCod, *EditParDes, *EditParFan;
    TSpeedButton *bbPar;
    TEdit *EditTCCod, *EditTCDes;
    TSpeedButton *bbTC;
    TComboBox *ComboSituacao, *ComboData;
    TDateTimePicker *DTPIni, *DTPFim;
    TCheckBox *CheckQData;
    TEdit *EditDoc, *EditNF, *EditNN, *EditValor;
    TToolButton *tbSelecionar;

    void FormShow();
    void tbSelecionarClick(QObject *sender);
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;

    bool Cheques() const { return tipoParceiro_ == QStringLiteral("CLIENTE"); }

private:
    TQuery *documentos_;
    QString tipoParceiro_;
};

// "Pagamento com Cheque" / "PAGAMENTO COM CHEQUE DE TERCEIROS" (classic item
// "finpagdocterceiros"): a supplier's payables (upper list) paid with clients' cheques (lower
// list) as one batch of TServicoPagDoc; the difference of the marked totals becomes a new
// document whose data the group "Diferença" collects.
class TFormPagDoc : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormPagDoc(QWidget *parent = nullptr);
    ~TFormPagDoc() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbAjuda, *tbSair;
    TLabel *LabelTitulo;
    TQuery *QDocPag, *QDocRec;
    TUpdateSQL *UsDocPag, *UsDocRec;
    TDataSource *DsDocPag, *DsDocRec;
    TDBGrid *DBGrid1, *DBGrid2;
    TGradeBaixa *GradePag, *GradeRec;
    TProgressBar *Prgss;
    TLabel *LabelDocPagDocV, *LabelDocPagDocValorPago, *LabelDocRecDocV, *LabelDocRecDocValorPago;
    TSpeedButton *bbSelPag, *bbSelRec;
    TEdit *EditPagCxCod, *EditPagCxDes, *EditRecCxCod, *EditRecCxDes;
    TSpeedButton *bbPagCx, *bbRecCx;
    TCheckBox *CheckPagAgrupLanc, *CheckRecAgrupLanc;
    TGroupBox *GBDiferenca;
    TEdit *Editvalor, *EditTCCod, *EditTCDes, *EditConta, *EditContaDes, *EditDifCxCod,
        *EditDifCxDes, *EditBanco, *EditAgencia, *EditContaCorrente, *EditDocCheque, *EditCC_id,
        *EditCCDes;
    TSpeedButton *bbTC, *bbConta, *bbDifCx, *bbCC;
    TMaskEdit *MEditVenc;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    void LimpaTela();
    void tbNovoClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void bbSelPagClick(QObject *) { AbreBuscaDocumentos(QDocPag); }
    void bbSelRecClick(QObject *) { AbreBuscaDocumentos(QDocRec); }
    // The search dialog for the list; after a search its totals start from zero.
    void AbreBuscaDocumentos(TQuery *lista);
    void ConfiguraGradeDocumentos(TQuery *lista);
    // A double click: the current row marked or unmarked.
    void MarcaDocumento(TQuery *lista);
    // A title click: the mark column marks or unmarks every row, another column searches.
    void MarcaTodosOuLocaliza(TQuery *lista, TColumn *coluna);
    void RecalculaDiferenca();
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;

    bool ValidaPagamento(const QDateTime &momento);
    bool ValidaDocumentosSelecionados(TQuery *lista, TEdit *caixa, bool agrupa,
                                      const QDateTime &momento);

    // The marked totals of each side and the difference kept for saving ("CPF", "CRO" or
    // empty), in cents where compared.
    double TotalPago(TQuery *lista) const;
    QString TipoDiferenca() const { return tipoDiferenca_; }
    double ValorDiferenca() const { return valorDiferenca_; }
    bool SugereVencimento() const { return sugVenc_; }

private:
    void MontaTela();
    TMarcacaoBaixa &Marcacao(TQuery *lista) const;
    TLabel *LabelValor(TQuery *lista) const;
    TLabel *LabelPago(TQuery *lista) const;
    void MostraTotais(TQuery *lista);
    // The totals of the list back to "0,00", nothing marked.
    void ZeraTotais(TQuery *lista);
    QDateTime DataPagamento(TQuery *lista) const;
    void Habilita(bool preparado);
    void AtualizaBotoes(TQuery *lista);

    std::unique_ptr<TMarcacaoBaixa> marcacaoPag_, marcacaoRec_;
    bool sugVenc_ = false;
    bool preparado_ = false;
    QString tipoDiferenca_;
    double valorDiferenca_ = 0;
};

extern QPointer<TFormPagDoc> FormPagDoc;
