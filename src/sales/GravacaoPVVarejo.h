#pragma once

#include "platform/rtl/Exceptions.h"
#include "sales/ReservaEstoque.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class FiscalPrinter;
class TCommandBatch;
class TDatabase;

// The counter/wholesale order's save (TServicoGravacaoPVVarejo) and its pieces that the approval
// screen's save shares: the served quantities of the lines, the commissions of the lines and the
// report of the cut lines.

// A line as the served quantities see it; QtdeAtendida is the result.
struct TItemAtendimentoPV
{
    int Produto = 0;
    int Embalagem = 0;
    double Qtde = 0;
    double Multiplicador = 0;
    double VlVenda = 0;    // pvivvate
    double Disponivel = 0; // the free stock in packages (QtdeDisponivelItem), read by the caller
    double QtdeAtendida = 0;
};

struct TAtendimentoPedidoPV
{
    int ItensAtendidos = 0;
    double TotalAtendido = 0;
};

// The served quantity of every line: when the order holds stock (PedidoReservaEstoque), with the
// stock lock the least of the ordered quantity and what is available to this order
// (CalculaDisponivelItemPV over the free stock, a negative one as 0; what an earlier line of the
// same product took in this pass counts as taken, so two packagings of one product never share
// the same units), without it the whole quantity; an order that holds nothing under a "C" operation
// serves everything; any other (a budget) serves nothing. A line counts as served when its
// available quantity (with the lock) or its quantity is above 0.
TAtendimentoPedidoPV CalculaAtendimentoItensPV(std::vector<TItemAtendimentoPV> &itens,
                                               const QString &statusOperacao,
                                               const QString &statusPedido, bool travaSemEstoque,
                                               const ListaReservaPV &reserva,
                                               const ListaAtendimentoPV &atendimento);

// A line of the cut report.
struct TLinhaCortePV
{
    int Produto = 0;
    QString Descricao;
    double Qtde = 0;
    double QtdeAtendida = 0;
};

struct TRelatorioCortesPV
{
    QStringList Linhas;
    bool Mostra = false; // false: the memo hidden and "Pedido gravado com sucesso." shown
};

// The report of a saved order: nothing for a budget; for an order, "Pedido Recusado." when
// nothing was served, then every line whose served quantity rounded to a whole number differs
// from the ordered one (the heading block first when the report is still empty — or, with
// `cabecalhoAposRecusa`, the approval screen's report, before the first cut line whatever came
// before it), and the served value when it is below the order's total (only then is the report
// shown). Columns are padded, never cut. Without `arredondaAtendida` a line is a cut whenever its
// served quantity differs from the ordered one (a fractional line served in full is no cut).
TRelatorioCortesPV RelatorioCortesPV(bool orcamento, const std::vector<TLinhaCortePV> &linhas,
                                     double total, double totalAtendido,
                                     bool cabecalhoAposRecusa = false,
                                     bool arredondaAtendida = true);

// The free stock of every line in packages (f_qtdedisp; 0 when not stocked) as one JSON array in
// the lines' order: ":0" company, ":1" products, ":2" packagings (integer arrays), ":3" the
// fiscal operation whose status and type count.
QString SqlDisponivelItensPV();

// The commissions of an order's products, one row per product of the array ":0" in its order:
// "p" the product, then the line's columns of ColunasComissaoPV() under their names — the
// principal representative's (":2") by the product's commission category in the company
// (":1"), the alternative representative's (":3"), the principal's by the collection type
// (":4"); a missing row reads 0.
QString SqlComissoesProdutosPV();
// The 18 commission columns of a line, in the statement's order.
const QStringList &ColunasComissaoPV();

// A line of the counter/wholesale order as the save sees it.
struct TItemGravacaoPVVarejo
{
    int Produto = 0;          // pviprocod
    int Embalagem = 0;        // pviuvessegcod
    double Qtde = 0;          // pviqtde
    double Multiplicador = 1; // pviuvemult
    double ValorVenda = 0;    // pvivv
    double ValorAtendido = 0; // pvivvate (the served unit value)
    QString Descricao;        // for the cut report
};

// Everything the save needs, as plain values (the screen fills it from its datasets and state).
struct TPedidoGravacaoPVVarejo
{
    int Pedido = 0; // pvcod; 0 for a new order until the save draws it
    int Empresa = 0;
    int Usuario = 0;        // the logged user (history, removed lines, the in-use mark)
    bool Inserindo = false; // a new order (the header row is inserted)
    bool Orcamento = false; // RGSituacao on "Orçamento(Pendente)"

    // When the order was put into editing (empty and 0 for a new order).
    QString StatusAnterior;
    QString StatusOperacaoAnterior;
    double TotalAtendidoAnterior = 0;
    ListaReservaPV Reserva;
    ListaAtendimentoPV Atendimento;
    ListaItensPV ItensAnteriores;

    int Rca = 0;            // pvparcod
    int RcaAlternativo = 0; // pvrcaaltparcod
    int Cliente = 0;        // pvcliparcod
    int Plano = 0;          // pvppcod
    int TipoCobranca = 0;   // pvtccod
    int Operacao = 0;       // pvopnfcod
    int LivroPreco = 0;     // the client's book, for the plan's column
    double ValorTotal = 0;  // pvvt
    QDateTime DataProgramada;
    bool OperacaoManifesto = false;
    QString UfManifesto;            // pvufmf
    QString Apelido;                // pv_apelido
    QString CnpjCpfCliente;         // the client's document as shown
    QString CnpjCpfECF;             // pv_cnpjcpf_ecf
    double SomaDiferencaPrecos = 0; // sold less list unit values of the lines
    bool ObservacaoAlterada = false;
    QString Observacao;
    // The coupon sale's bank-slip check: with a collection type whose document is a boleto
    // ("BO"), the served value must reach the client's boleto charges (clidespbol) times the
    // plan's instalments. The counter/wholesale save leaves it off.
    bool MinimoBoleto = false;

    std::vector<TItemGravacaoPVVarejo> Itens;
};

// A refused save: the message with its kind (MostraMensagem's flag) and the field the screen
// focuses.
class TRecusaGravacaoPVVarejo : public Exception
{
public:
    enum TAlvo { alNenhum, alValorAtendido, alApelido, alUFManifesto, alTipoCobranca };
    TRecusaGravacaoPVVarejo(const QString &mensagem, int tipo, TAlvo alvo = alNenhum)
        : Exception(mensagem), tipo_(tipo), alvo_(alvo)
    {
    }
    QString ClassName() const override { return QStringLiteral("TRecusaGravacaoPVVarejo"); }
    int Tipo() const { return tipo_; }
    TAlvo Alvo() const { return alvo_; }

private:
    int tipo_;
    TAlvo alvo_;
};

// The refusal of a fiscal-coupon sale on a workstation without a fiscal printer.
inline const QString TextoSemImpressoraFiscal = QStringLiteral(
    "Esta estação não tem impressora fiscal configurada: o cupom fiscal não pode ser "
    "emitido.\r\nConfigure a impressora fiscal da estação ou use uma operação de NFC-e.");

// What the checks decided, for the screen to show in its fields before the transaction, and
// what it has to ask.
struct TVerificacaoPVVarejo
{
    int Pedido = 0; // the new order's code, drawn from the company's series
    QString Status; // "AP", "AA" or "RE" (or the order's own when it already held stock)
    QString StatusOperacao, TipoOperacao, EspecieOperacao; // the operation reloaded
    TAtendimentoPedidoPV Atendimento;
    std::vector<double> Atendidas; // per line
    int ColunaPlano = 0;           // pvclpcod
    int ColunaAtendimento = 0;     // pvclpcodate
    int Prorrogacao = 0;           // pvclippprorrog (when the plan's column came from the client)
    bool DefineProrrogacao = false;
    // A new order's sales area, client group and supervisor (0: none).
    int Area = 0, GrupoCliente = 0, Supervisor = 0;
    // A fiscal coupon: the printer's serial number is read before the transaction, and without
    // the consumer's document the screen asks whether to type it. An NFC-e coupon sale (the
    // operation's layout model "65", not "G", the company on NF-e) has no printer and no serial.
    bool CupomFiscal = false;
    bool CupomNFCe = false;
    bool PerguntaCnpjCpf = false;
};

struct TResultadoGravacaoPVVarejo
{
    int Pedido = 0;
    QString Status;
    int ItensAtendidos = 0;
    double TotalAtendido = 0;
    std::vector<double> Atendidas;
    bool Recusado = false; // an order with nothing served ("RE")
    TRelatorioCortesPV Cortes;
};

// The save of a counter/wholesale order, without the screen.
//
//     TServicoGravacaoPVVarejo servico(pedido);
//     TVerificacaoPVVarejo v = servico.Verificar(); // the checks and completions, in order
//     ... the screen shows v, asks its question, reads the printer's serial number ...
//     TResultadoGravacaoPVVarejo r = servico.Gravar(serie, escritas, dono); // one transaction
//
// Verificar raises TRecusaGravacaoPVVarejo at the first check that fails and writes nothing
// (its reads go in one round trip; a second one only for the share of billing to persons).
// Gravar takes, with the begin, the locks in the program's order (the order row and its lines,
// the client's row for an order, the stock rows of the products present and stored) and reads
// under them the status, the client's credit and the free stock; the order moved meanwhile is
// refused, the credit checked again, and the served quantities worked out again (with the stock
// lock on, a line cut to what is still free). The writes then go in one batch with the commit:
// the screen's own writes (`escritas`, its header and lines), the decided columns of the header
// and of every line (served quantities and, for an order, the commissions), the history, the
// client, the over-reservation trace, the removed lines, the observation and the kept
// reservation moved by the order's difference. Any refusal or failure rolls everything back and
// raises; nothing of the save stays.
class TServicoGravacaoPVVarejo
{
public:
    explicit TServicoGravacaoPVVarejo(TPedidoGravacaoPVVarejo pedido, TDatabase *banco = nullptr);

    TVerificacaoPVVarejo Verificar();
    // `escritas` adds the screen's writes of its header and lines to the batch (the order's code
    // given); null when the rows are already stored (the service's tests).
    TResultadoGravacaoPVVarejo Gravar(const QString &numeroSerieECF,
                                      const std::function<void(TCommandBatch &, int)> &escritas,
                                      const void *dono = nullptr);

    const TPedidoGravacaoPVVarejo &Pedido() const { return p_; }
    quint64 Viagens() const { return viagens_; }

private:
    TResultadoGravacaoPVVarejo
    GravarUmaVez(const QString &numeroSerieECF,
                 const std::function<void(TCommandBatch &, int)> &escritas, const void *dono);
    std::vector<TItemAtendimentoPV> ItensAtendimento(const std::vector<double> &disponivel) const;

    TPedidoGravacaoPVVarejo p_;
    TDatabase &banco_;
    bool verificado_ = false;
    TVerificacaoPVVarejo v_;
    bool travaSemEstoque_ = false;
    bool aplicaCredito_ = false;
    double minimoBoleto_ = 0; // the served value a boleto sale must reach (0: no check)
    quint64 viagens_ = 0;
};

// The fiscal printer's serial number (15 characters as the printer library hands it) into
// `serie`; false after TrataRetornoBematech showed a refused return code.
bool LeNumeroSerieECF(FiscalPrinter &ecf, QString &serie);
