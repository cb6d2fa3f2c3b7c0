#pragma once

#include "core/forms/FormBase.h"
#include "finance/receivables/FiltroDocumentos.h"
#include "finance/receivables/ServicoRenegociacao.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class TCheckBox;
class TColumn;
class TComboBox;
class TDataSet;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TField;
class TFiltroSelecao;
class TGroupBox;
class TLabel;
class TPanel;
class TQuery;
class TSpeedButton;
class TStatusBar;
class TToolBar;
class TToolButton;

// The renegotiation of open documents, shared by the receivable and payable screens: the filter
// box, the list of documents to renegotiate (ticked one by one or all), the grid of new
// documents with its proposal, checks, lookups and credit, the three status bars, the save
// through TServicoRenegociacao and the shortcut to the settlement screen. A twin gives its
// captions, kinds and the differences of its rules through the virtual members below.
class TFormRenDoc : public TFormBase, public TFiltroDocumentos
{
    Q_OBJECT
public:
    explicit TFormRenDoc(QWidget *parent = nullptr);
    ~TFormRenDoc() override;

    TToolBar *ToolBar1;
    TToolButton *tbGravar;
    TToolButton *tbSelecionar;
    TToolButton *ToolButton4; // "&Baixar"
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelTitulo;

    // The filter box (TFiltroDocumentos) with the register and the slip's observation.
    TEdit *EditCxCod, *EditCxDes;
    TSpeedButton *bbCx;
    TEdit *EditObsBoleto;

    TGroupBox *GroupBoxDocumentos; // "Documentos a Renegociar"
    TQuery *QueryDoc;
    TDataSource *DsDoc;
    TDBGrid *DBGrid1;
    TStatusBar *StatusSelect;

    TGroupBox *GroupBoxNovos; // "Documentos"
    TLabel *LabelAjuda;
    TQuery *QueryDocRen;
    TDataSource *DsDocRen;
    TDBGrid *DBGrid2;
    TStatusBar *StatusLanc;
    TStatusBar *StatusBar4;

    // The columns of DBGrid2 by position (the cell actions go by position).
    enum ColunaNovo {
        ColVencimento = 0,
        ColCobranca = 1,
        ColValor = 3,
        ColCreditoLancado = 4,
        ColCreditoBaixado = 5,
        ColBanco = 9,
        ColNumero = 13,
        ColConta = 20,
        ColCentroCusto = 22,
        ColCarteira = 24,
    };

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;

    void tbSelecionarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void ToolButton4Click(QObject *sender);
    void DBGrid1DblClick(QObject *sender);
    void DBGrid1KeyPress(QObject *sender, QChar &key);
    void DBGrid1KeyDown(QObject *sender, int &key, TShiftState shift);
    void DBGrid1TitleClick(TColumn *coluna);
    void DBGrid2Enter(QObject *sender);
    void DBGrid2Exit(QObject *sender);
    void DBGrid2KeyPress(QObject *sender, QChar &key);
    void DBGrid2ColEnter(QObject *sender);
    void DBGrid2ColExit(QObject *sender);
    void QueryDocRenBeforeInsert(TDataSet &d);
    void QueryDocRenNewRecord(TDataSet &d);
    void QueryDocRenBeforePost(TDataSet &d);
    void QueryDocRendocdvencValidate(TField &campo);

    // Totals and panels.
    void ZeraTotais();
    void StatusSelectAtualiza();
    void TotalizaLancados();
    void AtualizaDiferencas();
    double CreditoDisponivel();
    // After a credit cell was left: false (and the cell emptied) when the credit used passes
    // the client's balance.
    bool VerificaCredito();

    int QuantidadeSelecionados() const { return qtdSel_; }
    double ValorSelecionados() const { return valorSel_; }
    double DescontoSelecionados() const { return descSel_; }
    double JurosSelecionados() const { return jurosSel_; }
    int QuantidadeLancados() const { return qtdLanc_; }
    double ValorLancados() const { return valorLanc_; }

    // The opener's preset: party, number, the entry date into both dates, then "&Selecionar".
    void Preajusta(int parceiro, const QString &numero, const QDate &lancamento);
    // The same for a party, of any date ("Qualquer Data" ticked), then "&Selecionar".
    void PreajustaParceiro(int parceiro);

    // The selection statement of the open documents of the twin's kinds for the company
    // (:empresa), with the columns of the list; the filters are added after it.
    static QString SQLSelecao(const QString &tipos, const QStringList &recusados);

protected:
    // What a twin gives.
    virtual QString TituloJanela() const = 0;
    virtual QString TituloPainel() const = 0;
    // "RECEBER" or "PAGAR": the settlement screen's mode and the question of "&Baixar".
    virtual QString TipoConta() const = 0;
    // The kinds listed, as an SQL list ("('CRC','CRO')"), and the statuses left out.
    virtual QString TiposDocumento() const = 0;
    virtual QStringList StatusRecusados() const = 0;
    // The rules of the save (the statuses are StatusRecusados()).
    virtual TRegrasRenegociacao Regras() const = 0;
    // doctipo of a row created in the new-document grid.
    virtual QString TipoNovoDocumento() const = 0;
    // docparc of the next proposed row, taken before the row's values (a refused proposal
    // leaves its number used); empty leaves it empty.
    virtual QString ProximaParcela() { return QString(); }
    // Before a new row, with the list still as the user left it.
    virtual void PreparaNovaLinha() {}
    // The due-date checks beyond the 1900 one; raise to refuse the value.
    virtual void VerificaPrazoVencimento(TDataSet &) {}
    // A condition the selection adds to the kinds (" and …"); empty for none.
    virtual QString CondicaoSelecao() const { return QString(); }
    // The checks of a new row after its due date and collection type; raise to refuse it.
    virtual void VerificaNovoDocumento(TDataSet &) {}
    // "&Baixar" on an empty list.
    virtual void BaixarSemDocumento() {}
    // Opens the settlement screen preset to the document.
    virtual void AbreBaixa(int parceiro, const QString &numero, const QDate &lancamento);

    // Runs `acao` on each ticked document of the list, in list order, whatever the list's
    // filter; the current document stays current and the list's scroll handler waits.
    void PercorreDocumentosMarcados(const std::function<void(TDataSet &)> &acao);

    int contadorParcelas_ = 0;

private:
    void MontaTela();
    void CriaQueryDoc();
    void CriaQueryDocRen();
    void PreparaCamposDoc();
    void PreparaCamposDocRen();
    QString RetornaSQLColunaGrade(int coluna, int tipo) const;
    QList<Variant> ParametrosColunaGrade(int coluna) const;
    TField *CampoDescricao(int coluna) const;
    void MarcaLinha(bool marcar);
    void MostraCredito();
    bool Marcado() const;
    void FiltraMarcados(bool filtrar);
    double TotalCreditoUsado();
    int ParceiroUltimaLinha();

    int qtdSel_ = 0;
    double valorSel_ = 0, descSel_ = 0, jurosSel_ = 0;
    int qtdLanc_ = 0;
    double valorLanc_ = 0, descLanc_ = 0, jurosLanc_ = 0;
    bool insercaoPelaLista_ = false;
    bool percorrendo_ = false;      // the list walked by code: its scroll handler waits
    bool nossoNumeroVazio_ = false; // conf_esv_docnn "S": no own number copied
    QString textoCelula_;
};
