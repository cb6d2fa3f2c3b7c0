#pragma once

#include "printing/layouts/DescricaoLayout.h"
#include "printing/layouts/MotorLayout.h"

#include "platform/rtl/Variant.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TDataSet;
class TQuery;

// The draft frame: what every draft layout shares (the run over the selection, the draft pass
// and the authorization pass, the per-invoice steps, the page break of the items, the payment
// block) around the layout's description and its queries.

// A draft layout as the frame runs it: its description, its numbers and its queries. Every
// query takes the invoice's number key by position (:0 nfnum, :1 nfserie, :2 nfparcod,
// :3 nfempparcod), except the client query (:0 the party).
struct TQuadroRascunho
{
    TDescricaoLayout Descricao;
    // Items a page holds before the page break rule (0: no break of its own).
    int ItensPorPagina = 0;
    // Width of the "=" and "-" rules.
    int LarguraRegra = 0;
    // Width of the "-" rule of the item page break (0: LarguraRegra).
    int LarguraRegraQuebra = 0;
    // The draft pass's set-up bytes when they differ from the page's (the authorization copies
    // always get the page's).
    std::optional<QByteArray> ControleRascunho;
    // One blank line between the header and the item titles.
    bool BrancoAntesTitulos = true;
    // NovaPaginaRascunho after every invoice, the last one too, instead of a form feed between
    // invoices; a printer then gets no closing form feed.
    bool NovaPaginaAposNota = false;
    QString SqlCliente;
    QString SqlParcelas;
    QString SqlItens;
    QString SqlQtdeItens;
    QString SqlPedido;
    // The observation's text as "pvobsnf" (empty: the order of the invoice's `nfpvcod`).
    QString SqlObservacao;
    // The layout's own values of an invoice (its number key as the queries take it), after the
    // frame's data are loaded.
    std::function<void(TMotorLayout &motor, const Variant &chave)> AoCarregarDados;
};

// A draft layout's frame numbers with the queries every layout shares: the client (delivery
// address, locality), the instalments (with the payment plan's `plpgdes`), the item count by
// the invoice's number key, and the order of the invoice's `nfpvcod` with its seller and
// guarantor.
TQuadroRascunho QuadroRascunho(TDescricaoLayout descricao, int itensPorPagina, int larguraRegra);

// The first order of the invoice's items (`nfippcod`) with its seller (`pvrcaparcod`,
// `pardes`), and the guarantor of an order of the invoice; 0 and empty texts when none.
QString SqlPedidoItensRascunho();
// The observation of the order of the invoice's first item (in description order).
QString SqlObservacaoItensRascunho();

// The digit after "OPERACAO : " for an operation's status: 'GC' 1, 'C' 2, 'G' 3, none for any
// other status.
QString DigitoOperacao(const QString &status);
// Whether the company prints the responsible-for-supply line (conf_usa_abastecimento 'S').
bool UsaAbastecimento(int empresa);
// That line for the client row (clirespabas 0 the client, 1 the deliverer, else the employee
// clirespabasfunparcod with his name).
QString ResponsavelAbastecimento(TDataSet &cliente);
// The rule in a layout's wording: `rotulo` and the client's or the deliverer's text, else the
// employee's (`funcionario`, read only then).
QString ResponsavelAbastecimento(int codigo, const QString &rotulo, const QString &cliente,
                                 const QString &entregador,
                                 const std::function<QString()> &funcionario);

enum class TModoRascunho { Rascunho, Autorizacao };

// One run of a draft layout. The steps are members; a layout with rules of its own reaches them
// through its description (conditions and values the frame defines) and never writes bytes by
// itself.
class TRascunhoLayout
{
public:
    explicit TRascunhoLayout(TQuadroRascunho quadro);
    ~TRascunhoLayout();

    // The run: the selection (SQL text and its bound parameters) opened once, the drafts to
    // `porta` ("<Arquivo>": "Rascunho.txt" on the desktop), then, when asked, the authorization
    // copies to the company's 'AU' printer; the count message when `mostraTotal`.
    void Executa(const QString &selecao, const Variant &parametros, const QString &porta,
                 bool mostraTotal, bool imprimeAutorizacao);

    void ImprimeNotaRascunho(TModoRascunho modo);
    void CarregaDadosRascunho();
    void ImprimeCabecalhoRascunho();
    void ImprimeCondicaoPagamentoRascunho();
    void FormataParcelaRascunho(QString &linha, int &celulas);
    void ImprimeItemRascunho();
    void ImprimeTotaisRascunho();
    void ImprimeObservacaoRascunho();
    void ImprimeLinhaRascunho(const QString &texto, int alvo);
    void NovaPaginaRascunho();

private:
    int Passe(TImpressaoMatricial &saida, TModoRascunho modo);
    std::unique_ptr<TImpressaoMatricial> AbreSaida(const QString &porta, TModoRascunho modo);
    void PreparaMotor(TImpressaoMatricial &saida);
    QString Regra(QChar caractere) const;
    Variant ChaveNota() const;
    std::unique_ptr<TQuery> Consulta(const QString &sql, const Variant &parametros) const;

    TQuadroRascunho quadro_;
    QString arquivo_;
    QString hora_;
    bool abastecimento_ = false;
    TModoRascunho modo_ = TModoRascunho::Rascunho;
    std::unique_ptr<TMotorLayout> motor_;
    TImpressaoMatricial *saida_ = nullptr;

    std::unique_ptr<TQuery> selecao_;
    std::unique_ptr<TQuery> cliente_;
    int clienteAberto_ = -1;
    std::unique_ptr<TQuery> parcelas_;
    std::unique_ptr<TQuery> itens_;
    std::unique_ptr<TQuery> pedido_;
    std::unique_ptr<TQuery> operacao_;
    std::unique_ptr<TQuery> tipoCobranca_;
    std::unique_ptr<TQuery> observacao_;
    QStringList linhasObservacao_;
    int qtdeItens_ = 0;
    int itensNaPagina_ = 0;
};

// A draft layout's entry: selection, port, count message, authorization copies, and the
// selection's bound parameters.
using TImprimeRascunho =
    std::function<void(const QString &selecao, const QString &porta, bool mostraTotal,
                       bool imprimeAutorizacao, const Variant &parametros)>;

// The print manager's selection for the conditions it made of the parameter text (" and
// P_CARCOD = 12 " ...): every column a draft layout reads, under both names of the invoice's
// twin columns, of the current company's invoices that are neither cancelled ('EX') nor work
// copies. The company is the parameter :0 (bound by the caller).
QString MontaSQLRascunho(const QString &condicoes);

// The print manager's draft entry ("RASCUNHO_NF"): printer choice, wait window, the selection
// with the current company bound, and the layout of key `chave` (compared exactly).
void ImprimeRascunhoLayout(const QString &chave, const QString &condicoes);

// The draft entry by number: the layout of the current company's `conf.conflayrascunho` (1
// "lay0001", 2 MERIDALE, 3 CARVU, 4 KALPERIS, 5 "lay0003", 6 VIRONEZA, 7 TESMORAL, which prints no
// authorization copies) with the caller's selection (number-keyed columns, its bound parameters
// in `parametros`) and flags; any other number prints nothing. `quinto` is read by no layout.
void ImprimeRascunhoNF(const QString &selecao, const QString &porta, bool mostraTotal,
                       bool imprimeAutorizacao, bool quinto = false,
                       const Variant &parametros = Variant());

// Fills the layout of one of the eight draft keys; until filled it says "Função ainda não
// disponível: " + its routine's name. An unknown key is refused (Exception).
void RegistrarLayoutRascunho(const QString &chave, TImprimeRascunho imprime);

// Registers the draft layouts built here and routes "RASCUNHO_NF" of the print manager.
void RegistrarRascunhos();
