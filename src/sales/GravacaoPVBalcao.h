#pragma once

#include "platform/rtl/Variant.h"
#include "sales/ServicoGravacaoPV.h"

#include <QString>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class TDatabase;

// One line of the counter order as the screen holds it (the lines are written as they are
// typed, so these are the stored values).
struct TItemGravacaoPVBalcao
{
    int Sequencia = 0;          // pviseq
    int Produto = 0;            // pviprocod
    int Embalagem = 0;          // pviuvecod
    double Quantidade = 0;      // pviqtde
    double Atendido = 0;        // pviqtdeate as stored
    double ValorVenda = 0;      // pvivlven
    int Promocao = 0;           // pvipromcod
    int DescontoQuantidade = 0; // pvidescqtdecod
};

// Everything the save of a counter order needs, as plain values (the screen fills it from its
// datasets and state; tests and the benchmark build it by hand).
struct TPedidoGravacaoPVBalcao
{
    int Pedido = 0;  // pvcod
    int Empresa = 0; // pvempparcod
    QString Canal = QStringLiteral("BL");
    // The order was created on this screen and never saved.
    bool PedidoNovo = false;
    QString StatusEscolhido; // the "Situação" choice, else pvsta
    QString StatusInicial;   // pvsta when the order was created or put into alteration

    int Vendedor = 0;     // pvrcaparcod
    int Cliente = 0;      // pvcliparcod
    int Operacao = 0;     // pvopnfcod
    int Plano = 0;        // pvplpgcod
    int TipoCobranca = 0; // pvtccod

    double ValorTotal = 0;            // pvvltotal as on screen
    double ValorTotalAtendido = 0;    // pvvltotalate as on screen
    double ValorDesconto = 0;         // pvvldesc
    double ValorFrete = 0;            // pvvlfrete
    double ValorSeguro = 0;           // pvvlseguro
    double Indice = 0;                // pvindice
    double Subtotal = 0;              // "Sub-Total" as the screen shows it
    double MediaDescontoFlexivel = 0; // the lines' average flexible discount (the request's)
    QString NomeConsumidor;           // pvnomecliente
    QString CnpjCpfConsumidor;        // pvecfcpf
    int DescontoPreAutorizado = 0;    // pvdescpvcod

    // The observations "nota fiscal", "pedido", "mapa", "caixa": as typed and as last written.
    QString Observacoes[4];
    QString ObservacoesCarregadas[4];

    // Other header columns the user changed since the last header write (column, value).
    std::vector<std::pair<QString, Variant>> Colunas;

    std::vector<TItemGravacaoPVBalcao> Itens;

    // The header as this workstation last read or wrote it, for the columns of
    // TServicoGravacaoPV::ColunasConferidas() (an order another workstation changed since is
    // refused). A column left out is not compared.
    std::map<QString, Variant> CabecalhoCarregado;

    bool UsaSolicitacaoDesconto = false; // confusasolicitautorizdesc
    bool AlterarPedidoMapeado = false;   // the user's ALTERAR_PEDIDO_MAPEADO
    bool AutorizadorDesconto = false;    // the user authorises discounts (no credit check)
    int Usuario = 0;                     // the logged user's party code
};

// The questions of a counter save, asked by the screen after Verificar and before Gravar, so no
// dialog is open while the save holds its locks.
struct TPerguntasGravacaoPVBalcao
{
    // The order is above the client's available credit and discount requests are configured:
    // the yes/no question; No refuses with RecusaLimiteCredito (on the field pvvltotal).
    QString LimiteCredito;
    QString RecusaLimiteCredito;
    // conf_usa_bloq_pv: "Deseja gravar pedido de venda bloqueado para separação?"
    bool BloqueioSeparacao = false;
};

struct TRespostasGravacaoPVBalcao
{
    bool RequisitarAutorizacao = false; // Yes to the credit question
    bool BloquearSeparacao = false;     // Yes to the separation block
};

struct TResultadoGravacaoPVBalcao
{
    QString StatusGravado; // pvsta the save wrote ("AA", "AB" or "AP")
    QString Status;        // pvsta at the commit ("MP" when moved to separation)
    QString Situacao;      // pvsit
    QString Bloqueio;      // pvbloq ("S" while a discount request is open; empty when unused)
    double ValorTotal = 0;
    double ValorTotalAtendido = 0;
    double ValorTotalAtendidoCarga = 0;
    std::vector<TAtendimentoGravacaoPV> Itens;
    int Carregamento = 0;       // pvcarcod (0: none)
    int NumeroCarregamento = 0; // its carnum
    bool EnviadoSeparacao = false;
    // The separation map is to be printed ("MAPA_SEP_PED"): saved as an order, not blocked.
    bool ImprimeMapa = false;
    // The notices the screen shows after the commit, in this order (empty when none).
    QString AvisoCortes;    // a line cut by the stock
    QString AvisoRestricao; // a line cut by the sale restriction
    QString AvisoBloqueio;  // discount requests still open
    QString AvisoSeparacao; // why the order was not moved to separation
};

// The save of a counter order ("&Gravar" of the counter screen), without the screen.
//
//     TServicoGravacaoPVBalcao servico(pedido);
//     TPerguntasGravacaoPVBalcao perguntas = servico.Verificar(); // the checks, in order
//     ... ask perguntas, fill respostas ...
//     TResultadoGravacaoPVBalcao r = servico.Gravar(respostas, dono); // one transaction
//     ... r.ImprimeMapa: the screen asks the print manager for the separation map ...
//
// Verificar raises TRecusaGravacaoPV at the first check that fails (reads in one round trip,
// writes nothing). Gravar runs the desk save's transaction (TServicoGravacaoPV: the locks, the
// checks again under them, the stock cut, every write) and inside it the counter's own steps:
// the counter loading of an approved order without one, the products' reservation and the move
// to "MP"; one batch, one round trip whatever the number of lines. Any refusal or failure rolls
// everything back and raises: nothing of the save stays.
class TServicoGravacaoPVBalcao
{
public:
    // Works on `banco` (the shared connection when null).
    explicit TServicoGravacaoPVBalcao(TPedidoGravacaoPVBalcao pedido, TDatabase *banco = nullptr);
    ~TServicoGravacaoPVBalcao();

    TPerguntasGravacaoPVBalcao Verificar();
    // After Verificar. `dono` owns the transaction (TControleTransacao) when the shared
    // connection has none open; inside an open transaction the save joins it.
    TResultadoGravacaoPVBalcao Gravar(const TRespostasGravacaoPVBalcao &respostas,
                                      const void *dono = nullptr);

    // Round trips of the last Verificar and Gravar.
    quint64 ViagensVerificacao() const;
    quint64 ViagensGravacao() const;

    static QString AvisoCortes();
    static QString PerguntaConfirmacao(); // "Tem certeza que deseja gravar este pedido?"
    static QString PerguntaBloqueio();    // the separation-block question

private:
    TPedidoGravacaoPV PedidoDesk() const;

    TPedidoGravacaoPVBalcao p_;
    TDatabase *banco_;
    std::unique_ptr<TServicoGravacaoPV> servico_;
};
