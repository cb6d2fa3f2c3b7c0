#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class TCommandBatch;
class TDatabase;

// One line of the order as the screen holds it.
struct TItemGravacaoPV
{
    int Sequencia = 0;          // pviseq
    int Produto = 0;            // pviprocod
    int Embalagem = 0;          // pviuvecod
    double Quantidade = 0;      // pviqtde (ordered)
    double ValorVenda = 0;      // pvivlven
    int Promocao = 0;           // pvipromcod
    int DescontoQuantidade = 0; // pvidescqtdecod (quantity band)
};

// A line as it stood when the order was loaded or put into alteration.
struct TLinhaCapturadaPV
{
    int Produto = 0;
    int Embalagem = 0;
    double Atendido = 0; // pviqtdeate then
};

// One negotiated instalment as typed.
struct TParcelaGravacaoPV
{
    int Numero = 0;       // pvplpgparc
    int TipoCobranca = 0; // pvplpgtccod (0: none)
    QDate Vencimento;     // pvplpgdtvenc (invalid: none)
    double Valor = 0;     // pvplpgv
};

// Everything the save of a desk order needs, as plain values (the screen fills it from its
// datasets and state; tests build it by hand).
struct TPedidoGravacaoPV
{
    int Pedido = 0;  // pvcod
    int Empresa = 0; // pvempparcod
    QString Canal;   // pvcanal
    // The order row is being inserted (the screen posts new orders at "&Novo", so normally
    // not), and the order is new on this screen and never saved (PedidoNovo).
    bool Inserindo = false;
    bool PedidoNovo = false;
    QString StatusEscolhido; // the status radio group's choice, else pvsta
    QString StatusInicial;   // pvsta when loaded, created or put into alteration

    int Vendedor = 0;     // pvrcaparcod
    int Cliente = 0;      // pvcliparcod
    int Operacao = 0;     // pvopnfcod
    int Plano = 0;        // pvplpgcod
    int TipoCobranca = 0; // pvtccod
    QString RotuloVendedor = QStringLiteral("Vendedor");

    double ValorTotal = 0;         // pvvltotal as on screen
    double ValorTotalAtendido = 0; // pvvltotalate as on screen
    double ValorDesconto = 0;      // pvvldesc
    double ValorFrete = 0;         // pvvlfrete
    double ValorSeguro = 0;        // pvvlseguro
    double Indice = 0;             // pvindice
    double Subtotal = 0;           // table value less the discount, as the screen shows it
    double TotalExibido = 0;       // the order total of the totals strip (two decimals)
    QString CnpjCpfConsumidor;     // pvecfcpf
    int DescontoPreAutorizado = 0; // pvdescpvcod (descontopv consumed by the order)

    // The observations in the order "nota fiscal", "pedido", "mapa": as typed and as loaded.
    QString Observacoes[3];
    QString ObservacoesCarregadas[3];

    // Other header columns the user changed since the last header write (column, value), in
    // the order dataset's names; the save writes them with its own.
    std::vector<std::pair<QString, Variant>> Colunas;

    std::vector<TItemGravacaoPV> Itens;
    // The lines by sequence when the order was loaded or put into alteration (none for a new
    // order), and the products they held (lines removed since included).
    std::map<int, TLinhaCapturadaPV> LinhasCapturadas;

    std::vector<TParcelaGravacaoPV> Parcelas;

    // The header as this workstation last read or wrote it (the order dataset's old values),
    // for the columns of TServicoGravacaoPV::ColunasConferidas(): the save refuses an order
    // another workstation changed since. A column left out is not compared.
    std::map<QString, Variant> CabecalhoCarregado;

    bool UsaSolicitacaoDesconto = false; // confusasolicitautorizdesc
    bool AlterarPedidoMapeado = false;   // the user's ALTERAR_PEDIDO_MAPEADO
    int Usuario = 0;                     // the logged user's party code

    // The counter order's rules (TServicoGravacaoPVBalcao), false for the desk: no negotiated
    // instalments; credit, consumer and index checked only for an order (not "AP"), credit also
    // skipped for the document kinds "DEB", "PIX", "POSD", "POSC" and for a discount
    // authoriser, and with discount requests asked about (TPerguntasGravacaoPV::LimiteCredito)
    // rather than refused; the counter client's consumer name (conf_apel_obrig_pvvarejo); the
    // NFC-e state rule of the header; what a line holds is what it attends as stored
    // (LinhasCapturadas) unless a stored quotation is approved; the loading by the chosen status
    // (also when the block question made it "AB"); an order stored "CX" refused; the order moved
    // to "MP" in the same transaction unless blocked; the client's automatic block not re-armed.
    bool Balcao = false;
    QString NomeConsumidor;           // pvnomecliente (counter)
    bool AutorizadorDesconto = false; // the user authorises discounts (counter)
    double MediaDescontoFlexivel = 0; // the credit request's allowed percentage (counter)
};

// A refused save: the message, and where the screen takes the user.
class TRecusaGravacaoPV : public Exception
{
public:
    enum TAlvo {
        alNenhum,         // only the message
        alPlanoNegociado, // the page "Plano Negociado"
        alParcela,        // an instalment's field on that page (Campo, Parcela)
        alCampo           // a field of the order (Campo)
    };

    TRecusaGravacaoPV(const QString &mensagem, TAlvo alvo = alNenhum,
                      const QString &campo = QString(), int parcela = 0);
    QString ClassName() const override { return QStringLiteral("TRecusaGravacaoPV"); }

    TAlvo Alvo() const { return alvo_; }
    QString Campo() const { return campo_; }
    int Parcela() const { return parcela_; }
    // The field is to be set to 0 before the message (the price index of check 11).
    bool ZeraCampo() const { return zeraCampo_; }
    void SetZeraCampo(bool zera) { zeraCampo_ = zera; }

private:
    TAlvo alvo_;
    QString campo_;
    int parcela_;
    bool zeraCampo_ = false;
};

// The questions of a save, asked by the screen between the checks and the transaction, so that
// no dialog is ever open while the save holds its locks.
struct TPerguntasGravacaoPV
{
    // The order is below the client's minimum value and discount requests are configured: the
    // question (yes/no) whose No refuses with RecusaValorMinimo.
    QString ValorMinimo;
    QString RecusaValorMinimo;
    // conf_usa_bloq_pv: "Deseja gravar pedido de venda bloqueado para separação?"
    bool BloqueioSeparacao = false;
    // Counter: the order is above the client's available credit and discount requests are
    // configured: the question (yes/no) whose No refuses with RecusaLimiteCredito.
    QString LimiteCredito;
    QString RecusaLimiteCredito;
};

struct TRespostasGravacaoPV
{
    bool RequisitarDesconto = false;    // Yes to the minimum-value question
    bool BloquearSeparacao = false;     // Yes to the separation block
    bool RequisitarAutorizacao = false; // Yes to the credit question (counter)
};

// What the save decided for one line.
struct TAtendimentoGravacaoPV
{
    int Sequencia = 0;
    double Quantidade = 0;
    double Atendido = 0;
    double AtendidoCarga = 0;
    bool CortadoRestricao = false;
};

struct TResultadoGravacaoPV
{
    QString Status;   // pvsta saved ("AB" when the separation block was answered Yes)
    QString Situacao; // pvsit saved
    QString Bloqueio; // pvbloq saved
    double ValorTotal = 0;
    double ValorTotalAtendido = 0;
    double ValorTotalAtendidoCarga = 0;
    std::vector<TAtendimentoGravacaoPV> Itens;
    // The notices the screen shows after the commit (empty when none).
    QString AvisoRestricao;
    QString AvisoBloqueio;
    // The counter loading the save gave the order (0: none given by this save) and its number.
    int Carregamento = 0;
    int NumeroCarregamento = 0;
    // Counter: the order was moved to "MP"; else why not (empty when it was not to be moved).
    bool EnviadoSeparacao = false;
    QString AvisoSeparacao;
};

// The save of a desk order ("&Gravar"), without the screen.
//
//     TServicoGravacaoPV servico(pedido);
//     TPerguntasGravacaoPV perguntas = servico.Verificar(); // the checks, in order
//     ... ask perguntas, fill respostas ...
//     TResultadoGravacaoPV r = servico.Gravar(respostas, dono); // one transaction
//
// Verificar runs the checks in their order and raises TRecusaGravacaoPV at the first that
// fails; it writes nothing and reads in one round trip. Gravar writes the order in one
// transaction sent as one batch, one round trip whatever the number of lines: the begin, the
// locks (the order row, its lines, the client's and the seller's rows when their checks apply),
// the checks again under those locks (status, credit and flexible balance, the stale order
// below: f_recusa_gravacao_pv raises on the server, so nothing sent behind it runs), the stock
// cut (f_corte_estoque_pv) on the stock as committed, the writes of the order, then the stock
// rows of the order's products — present and removed — in ascending product order, the cut
// again under them (the lines and attended totals written again only when it differs), the kept
// reservation's adjustment and the commit: other workstations saving the same products wait
// only for that last part. The screen's pending line writes and
// the minimum-value discount request split it in two round trips (the client decides on their
// outcome before the writes). Any refusal or error rolls everything back and raises (nothing of
// the save stays).
//
// The save refuses a stale order ("Registro alterado por outro usuário…", nothing written):
// under the locks the order's lines must be the ones handed in (sequence, product, packaging,
// quantity, sale value; none more, none less) and its header must hold CabecalhoCarregado, so
// a second workstation (the same user's included) never overwrites what the first saved.
// Deadlocks and serialization refusals of the server repeat the whole save once when the
// transaction is the save's own.
//
// The stock cut (on the server) serves each line from the free stock of its product: the stock less
// the reservation of the other orders (the kept est.estqtderes less this order's own share, as
// f_tratar_reserva counts them) and less what this order's lines held when it was loaded; a line
// keeps what it held and takes the rest from that pool in line order, so two lines of one
// product, or two orders saved at once, never share the same units. Attended never exceeds
// ordered. The kept reservation of the products moves by the order's change inside the
// transaction (AdicionaAjusteReservaPedido): the save's cost does not depend on the other open
// orders holding its products.
class TServicoGravacaoPV
{
public:
    // Works on `banco` (the shared connection when null).
    explicit TServicoGravacaoPV(TPedidoGravacaoPV pedido, TDatabase *banco = nullptr);

    TPerguntasGravacaoPV Verificar();
    // After Verificar. `dono` owns the transaction (TControleTransacao) when the shared
    // connection has none open; inside an open transaction the save joins it and neither
    // commits nor rolls back.
    TResultadoGravacaoPV Gravar(const TRespostasGravacaoPV &respostas, const void *dono = nullptr);

    // The line writes the screen still holds (its item dataset's cached updates): Gravar adds
    // them to its first batch, after the locks and before the reads taken under them, so that
    // they are written inside the save's transaction and never before its locks. A refusal of
    // one of them (another workstation changed the line) rolls the save back.
    void SetEscritasPendentes(std::function<void(TCommandBatch &)> escritas)
    {
        escritasPendentes_ = std::move(escritas);
    }

    // The header columns the save compares with TPedidoGravacaoPV::CabecalhoCarregado.
    static QStringList ColunasConferidas();

    // The rehearsal of the save (after Verificar): Gravar's statements, as this order would send
    // them, run on keys no row holds (order, client, seller and products -1; no instalments, no
    // pre-authorised discount, no pending line writes, no questions) in a transaction of their
    // own that is rolled back. It locks no row and writes nothing (the server gives the
    // transaction no id: when it does, the rehearsal raises); the refusal under the locks is
    // silenced for it. What it leaves is what a server session pays once: the catalogue loaded,
    // the functions compiled, the statements prepared with their generic plans, so that the
    // first Gravar of a connection does not plan while holding its locks (the other
    // workstations saving the same products would wait for that planning). Does nothing inside
    // an open transaction. Verificar runs it once per server session of the connection (and kind
    // of order, desk or counter), ignoring a failure; called here, a failure raises.
    void Ensaiar();
    // Whether the connection's current server session has rehearsed this kind of save.
    static bool GravacaoEnsaiada(TDatabase &banco, bool balcao = false);

    // Round trips of the last Verificar and Gravar.
    quint64 ViagensVerificacao() const { return viagensVerificacao_; }
    quint64 ViagensGravacao() const { return viagensGravacao_; }

    // The counter loading of an order without one (pvcarcod NULL or 0): a loading "MT" of the
    // company ("Carregamento Balcão", numbered by the company's series) and the order's
    // pvcarcod; the counter passes its user and action. Joins an open transaction, else runs
    // in its own. Returns the order's loading (the one it had when it had one); a failure
    // raises "Erro ao recuperar recuperar carregamento do pedido.\r\n" followed by the error's
    // text.
    static int CriaCarregamentoBalcao(int pedido, int empresa, int usuario = 0,
                                      const QString &acao = QString());
    // The statement of CriaCarregamentoBalcao: :0 company, :1 order, :2 action (or null), :3
    // user (or null); one row: the order's loading code and its number (nulls without order).
    static QString SqlCarregamentoBalcao();

    static QString AvisoRestricaoVenda();
    static QString AvisoBloqueioDesconto();

private:
    struct Leituras;
    void VerificaParcelas(const Leituras &l) const;
    QString TextoLimiteCredito(double disponivel) const;
    void VerificaCredito(double disponivel) const;
    void VerificaSaldoFlexivel(double saldo, double descontoGravado) const;
    bool AplicaCredito(const Leituras &l) const;
    bool AplicaSaldoFlexivel(const Leituras &l) const;
    std::vector<int> Produtos() const;
    TResultadoGravacaoPV GravarUmaVez(const TRespostasGravacaoPV &respostas, const void *dono);
    void EnsaiaUmaVezNaSessao();
    struct ParametrosSQL;
    // Conditions true when the order's lines / compared header columns stored now differ from
    // what this workstation loaded or last wrote.
    QString SqlLinhasAlteradas(ParametrosSQL &parametro) const;
    QString SqlCabecalhoAlterado(ParametrosSQL &parametro) const;
    // Raises the refusal of f_recusa_gravacao_pv's message (returns for another text).
    void Recusa(const QString &mensagem) const;

    TPedidoGravacaoPV p_;
    TDatabase &banco_;
    bool verificado_ = false;
    TPerguntasGravacaoPV perguntas_;
    std::shared_ptr<Leituras> leituras_;
    std::function<void(TCommandBatch &)> escritasPendentes_;
    bool ensaio_ = false; // this copy is the rehearsal (Ensaiar)
    quint64 viagensVerificacao_ = 0;
    quint64 viagensGravacao_ = 0;
};
