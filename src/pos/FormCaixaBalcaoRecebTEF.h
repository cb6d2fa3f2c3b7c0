#pragma once

#include "core/forms/FormBase.h"
#include "invoicing/nfe/IObserverNFE.h"
#include "sales/DesdobramentoParcelas.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTextBrowser;
class TBitBtn;
class TColumn;
class TCriadorLookup;
class TDataSet;
class TDataSource;
class TDBGrid;
class TDMNFe;
class TEdit;
class TGroupBox;
class TLabel;
class TLineClient;
class TMaskEdit;
class TMemo;
class TPageControl;
class TPanel;
class TQuery;
class TSpeedButton;
class TTabSheet;

// The order the counter receipt works on, as its list hands it over: the order's number and
// company, and the refresh of the list once the order was finished with.
struct TPedidoRecebimentoBalcao
{
    int Pedido = 0;
    int Empresa = 0;
    std::function<void()> AtualizarLista;
};

// "Recebimento Caixa Balcão": the cashier's screen for one counter order, opened modally by the
// counter receipt's list (TFormCaixaBalcaoTEF). Its pages, reached only by the program:
// "Faturamento" (how the order is invoiced: "1-&NF" invoice and draft print, "2-&NFe" invoice
// issued here as NF-e, "3-&Cupom Fiscal" the order handed to the counter order terminal),
// "Progresso" (the NF-e's issue and its send panel), "Recebimento" (the invoice's open
// instalments paid by collection documents and settled through the finance effectivation with
// documents) and "Parcelas Efetivadas" (the documents that settled the invoice; only
// "&Concluir" is left there).
//
// The billing is TServicoFaturamentoBalcao's: the question first, then the operation and the
// invoice in one transaction. The screen writes no document itself: the settlement service is
// the one writer; the instalment marks and the documents typed live in the lists' memory until
// it runs.
class TFormCaixaBalcaoRecebTEF : public TFormBase, public IObserverNFE
{
    Q_OBJECT
public:
    TFormCaixaBalcaoRecebTEF(const TPedidoRecebimentoBalcao &pedido, QWidget *parent = nullptr);
    ~TFormCaixaBalcaoRecebTEF() override;

    // The fixed operations of the three ways out of "Faturamento".
    static constexpr int OperacaoNF = 211;
    static constexpr int OperacaoNFe = 213;
    static constexpr int OperacaoCupom = 214;
    // The waits of the NF-e module's DefinirTela (tests set 0).
    static inline int EsperaModuloNFeMs = 200;
    // The counter order terminal: the wait of each read, and the bound of the whole exchange
    // (an installation may lower or raise it; tests lower it).
    static inline int EsperaLeituraPDVMs = 2000;
    static inline int LimiteTrocaPDVMs = 60000;
    // The bound in force: the installation's setting ([PDV] LimiteTrocaSegundos of the
    // program's .ini) when given, else LimiteTrocaPDVMs.
    static int LimiteTrocaPDV();

    TPanel *PanelTitulo;
    // "Dados da Venda".
    TGroupBox *GroupDadosVenda;
    TEdit *EditPvCod, *EditCliente, *EditVendedor, *EditPlano, *EditOpnf, *EditNFNum, *EditNFCod;

    TPageControl *PageControl1;
    TTabSheet *TabFaturamento, *TabProgresso, *TabRecebimento, *TabEfetivadas;

    // "Faturamento".
    TBitBtn *bbNF, *bbNFE, *bbECF, *bbCancelar1;
    TGroupBox *GroupECF; // "Configurações ECF"
    TEdit *EditHost, *EditPorta;
    TMemo *MemoPDV;

    // "Progresso": the NF-e's log and the send panel.
    QTextBrowser *WebProgresso;
    TPanel *PanelEnvioNFe;
    TBitBtn *bbNFEEnviar, *bbNFEConsultar, *bbNFEProximo, *bbCancelar2;

    // "Recebimento".
    TGroupBox *GroupCaixa, *GroupParcelas, *GroupEfetivacao, *GroupDocumentos, *GroupTotais;
    TEdit *EditCxCod, *EditCxDes;
    TSpeedButton *bbCx;
    TQuery *QueryCprpg, *QueryDoc;
    TDataSource *DsCprpg, *DsDoc;
    TDBGrid *DBGridCprpg, *DBGridDoc;
    TLabel *LabelTotalParcelas, *LabelTotalDocumentos;
    TMaskEdit *EditDocDVenc;
    TEdit *EditTCCod, *EditTCDes, *EditDocV;
    TSpeedButton *bbTC;
    TBitBtn *BitBtn7; // "Cheque CMC7 (F2)"
    // The cheque's data, filled by the proposals and the cheque dialog; never shown.
    TEdit *EditDocNum, *EditBanCod, *EditDocAg, *EditDocCC;
    TEdit *EditTotal, *EditTotalPago, *EditResta, *EditTroco;
    TBitBtn *bbVoltar, *bbCancelar5;

    // "Parcelas Efetivadas".
    TQuery *QueryEfetivadas;
    TDataSource *DsEfetivadas;
    TDBGrid *DBGridEfetivadas;
    TEdit *EditTotal2, *EditTotalPago2, *EditResta2, *EditTroco2;
    TBitBtn *BitBtn9; // "&Concluir"

    // The order and its invoice.
    const TPedidoRecebimentoBalcao &Pedido() const { return pedido_; }
    int NotaFiscal() const;
    TDMNFe *DMNFe() const { return dmNFe_.get(); }

    // The running totals: the marked instalments, the documents entered on the page.
    const TParcelasMarcadas &Marcadas() const { return marcadas_; }
    double TotalDocumentos() const { return totalDocumentos_; }
    // The four boxes of "Totais" (TOTAL, TOTAL PAGO, RESTA, TROCO), as numbers.
    struct TTotaisRecebimento
    {
        double Total = 0, Pago = 0, Resta = 0, Troco = 0;
    };
    const TTotaisRecebimento &Totais() const { return totais_; }

    void FormCreate(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    // Enter moves to the next control, except in "Valor", where it adds the payment.
    void FormKeyPress(QObject *sender, QChar &key) override;

    // Page moves: the guard (no move once "Parcelas Efetivadas" is shown) and the loading of
    // the page entered. MudaPagina runs both; false when the guard refused.
    void PageControl1Changing(QObject *sender, bool &allowChange);
    void PageControl1Change(QObject *sender);
    bool MudaPagina(TTabSheet *pagina);
    bool AvancaPaginas(int quantas);

    // "Faturamento".
    void bbNFClick(QObject *sender);
    void bbNFEClick(QObject *sender);
    void bbECFClick(QObject *sender);
    // Asks, then bills the order with `operacao` (written with the billing, in one
    // transaction); true when an invoice was made. A refusal raises "Erro no Faturamento do
    // Pedido: " + order + " - " + the server's text.
    bool RealizaFaturamento(int operacao);

    // "Progresso": the NF-e's issue and its send panel.
    void EmitirNFe();
    void ConsultarNFe();
    void bbNFEProximoClick(QObject *sender);
    void bbCancelar2Click(QObject *sender);
    bool PainelEnvioNFeVisivel() const;
    // One line of the progress log, shown as text (escaped), the view scrolled to its end.
    void AdicionaLinhaProgresso(const QString &texto);

    // "3-&Cupom Fiscal": the exchange with the counter order terminal. True when it ended with
    // "fim".
    bool EnviaPedidoPDV();
    bool IdTCPClient1Connected(TLineClient &cliente);

    // "Recebimento".
    void EntraRecebimento();
    void CarregaRecebimento(int nota);
    void PropoeParcela();
    void DBGridCprpgDblClick(QObject *sender);
    void DBGridCprpgKeyPress(QObject *sender, QChar &key);
    void DBGridCprpgTitleClick(TColumn *coluna);
    void MarcaParcelaAtual();
    void VerificaCobrancaCheque();
    void EditDocVKeyPress(QObject *sender, QChar &key);
    void AdicionaCobranca();
    bool ValidaCobranca();
    void LancaCobranca();
    void InsereDocumento();
    // Clears what the entry panel proposes: due date, collection type, bank and value.
    void LimpaCobranca();
    void DBGridDocDblClick(QObject *sender);
    void QueryDocBeforeDelete(TDataSet &dataSet);
    void BitBtn7Click(QObject *sender);
    void bbCancelar5Click(QObject *sender);
    void bbVoltarClick(QObject *sender);

    // "Parcelas Efetivadas".
    void CarregaParcelasEfetivadas();
    void BitBtn9Click(QObject *sender);

    void bbCancelar1Click(QObject *sender);

    // What the NF-e module reports.
    int Mensagem(const QString &texto, int botoes, int situacao) override;
    void Informar(const QString &texto) override;
    void SelecionarNota(const QString &numero) override;
    void Progresso(const QString &texto) override;
    void ResultadoDPEC(const QString &numero, const QString &chave, const QString &status,
                       const QString &motivo) override;
    void ResultadoEnvio(const QString &numero, const QString &chave, const QString &status,
                        const QString &motivo, int cStat) override;
    void RegistrarLog(const QString &texto) override;
    void ResultadoConsulta(const QString &numero, const QString &chave, const QString &status,
                           const QString &motivo, const QString &protocolo, const QString &data,
                           const QString &retorno) override;

private:
    void MontaTela();
    void MontaCabecalho(QWidget *pai);
    void MontaPaginaFaturamento();
    void MontaPaginaProgresso();
    void MontaPaginaRecebimento();
    void MontaPaginaEfetivadas();
    void CriaDados();
    void LigaEventos();
    void CarregaDadosVenda();
    QString RetornaSQLLookup(QObject *sender, int tipo) const;
    // The cash register or collection type looked up as on leaving its edit (sender the edit)
    // or listed (sender the list button); the collection type then applies the cheque rule.
    void bbCxClick(QObject *sender);
    void bbTCClick(QObject *sender);
    void MostraTotais();
    void MostraTotaisCorrentes();
    // After the documents total changed: the rest of the marked instalments proposed as the
    // next value, with the current instalment's due date and bank.
    void PropoeRestante();
    void Foca(QWidget *controle);
    // The move of the buttons that bill: a failure shown as a warning, the screen stays.
    void ExecutaBotao(const std::function<void()> &acao);
    // EmitirNFe and ConsultarNFe: the invoice generated again, then `operacao` (send or query);
    // "Recebimento" once the protocol is recorded, the send panel otherwise.
    void ProcessaNFe(const std::function<bool(TDataSet &)> &operacao);
    // A result block of the log: the colour of the situation and its four labelled lines.
    void AdicionaBlocoResultado(const QString &situacao, const QStringList &linhas);

    TPedidoRecebimentoBalcao pedido_;
    std::unique_ptr<TDMNFe> dmNFe_;
    TCriadorLookup *lookupCx_ = nullptr;
    TCriadorLookup *lookupTC_ = nullptr;
    TParcelasMarcadas marcadas_;
    double totalDocumentos_ = 0;
    TTotaisRecebimento totais_;
    bool removendoDocumento_ = false;
    bool conectado_ = false; // the terminal's connection was made (EnviaPedidoPDV)
};

extern QPointer<TFormCaixaBalcaoRecebTEF> FormCaixaBalcaoRecebTEF;
