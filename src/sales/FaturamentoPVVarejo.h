#pragma once

#include <QString>

#include <functional>
#include <vector>

// An invoice by its key (number, series, issuer party, company); Numero 0 for none.
struct TChaveNotaPV
{
    int Numero = 0;
    QString Serie;
    int Parceiro = 0;
    int Empresa = 0;
    bool Existe() const { return Numero > 0; }
};

// The printouts the order screens start after a billing, written by later libraries (the invoice
// and draft layouts, the separation map, the bank slips), which fill them from their start-up
// registration. One not registered raises "Função ainda não disponível: " + its name. The
// invoices are handed by their keys (never as statement text).
struct TImpressoesVendas
{
    // The invoices on their pre-printed layout (the printer asked when the company says so).
    std::function<void(const std::vector<TChaveNotaPV> &notas, int empresa)> ImprimeNFBalcao;
    // The draft of the invoices on the port, with the company's draft layout; `mostraTotal`
    // ends with the count of invoices printed, `imprimeAutorizacao` adds the authorization
    // copies (the sales screens: no count, with copies; goods receipt: the count, no copies).
    std::function<void(const std::vector<TChaveNotaPV> &notas, const QString &impressora,
                       bool mostraTotal, bool imprimeAutorizacao)>
        ImprimeRascunhoNF;
    // The text separation map of a loading (code above 0) or of the orders, to the port.
    std::function<void(int empresa, int carregamento, const std::vector<int> &pedidos,
                       const QString &impressora, bool mensagens)>
        ImprimeMapaSeparacaoLayout0;
    // The bank slips of the open instalments of a loading's invoices; with `notas` not empty,
    // only of those invoices.
    std::function<void(int carregamento, const QString &impressora, bool mensagens,
                       const std::vector<TChaveNotaPV> &notas)>
        ImprimeBoletosCarregamento;
    // The invoice through the company's invoice layouts, with its nature ("S" or "E") and the
    // port chosen.
    std::function<void(const TChaveNotaPV &nota, const QString &natureza, const QString &porta)>
        ImprimeNotasFiscais;
};

// The registered printouts; each call raises while its slot is empty.
void ImprimeNFBalcao(const std::vector<TChaveNotaPV> &notas, int empresa);
void ImprimeRascunhoNF(const std::vector<TChaveNotaPV> &notas, const QString &impressora,
                       bool mostraTotal = false, bool imprimeAutorizacao = true);
void ImprimeMapaSeparacaoLayout0(int empresa, int carregamento, const std::vector<int> &pedidos,
                                 const QString &impressora, bool mensagens);
void ImprimeBoletosCarregamento(int carregamento, const QString &impressora, bool mensagens,
                                const std::vector<TChaveNotaPV> &notas);
void ImprimeNotasFiscais(const TChaveNotaPV &nota, const QString &natureza, const QString &porta);
// Sets the slots given in `impressoes`; the others stay as they were.
void RegistrarImpressoesVendas(const TImpressoesVendas &impressoes);
// Empties every slot (tests).
void LimpaImpressoesVendas();

// The text shown when the invoice print of a billing fails, followed by the error's own text.
inline const QString TextoErroImpressaoNF =
    QStringLiteral("Erro na Impressão!\r\n1 - Verifique se a impressora está on-line.\r\n2 - "
                   "Utilize o ambiente de ReImpressão da Nota Fiscal.");

// What a billing tells the clerk it made: "Pedido " + code + " faturado.", then "Nota fiscal: " +
// number + " Série: " + series on the next line when an invoice was made.
QString TextoFaturamentoPV(int pedido, const TChaveNotaPV &nota);

// The billing origin of a counter/wholesale order by its operation's document kind.
QString OrigemFaturamentoPVVarejo(const QString &especie);

// "FN" for an order saved approved, with its history ("Pedido Finalizado"), in one transaction
// of its own committed before the billing: the order's row locked and its status read under
// the lock. False (nothing written) when it is no longer "AA" (another workstation moved it).
bool FinalizaPedidoPV(int empresa, int pedido, int usuario, int tipoCobranca, int plano);
// Back to "AA" after a billing that failed, with its history, in one transaction.
void RetornaPedidoAAPV(int empresa, int pedido, int usuario, int tipoCobranca, int plano);
// The newest invoice of the order that is not deleted (none: Numero 0).
TChaveNotaPV NotaDoPedidoPV(int pedido, int empresa);
// Marks the invoice printed ("IM") with its status history, unless it already is; in one
// transaction (joining the caller's).
void MarcaNotasImpressasPV(const TChaveNotaPV &nota);

// What the counter/wholesale screen bills after a save.
struct TPedidoFaturamentoPVVarejo
{
    int Empresa = 0;
    int Pedido = 0;
    int Cliente = 0;
    int TipoCobranca = 0;
    int Plano = 0;
    int Usuario = 0;
    QString Status;          // pvsta after the save
    QString StatusOperacao;  // opnfsta
    QString EspecieOperacao; // opnfesp

    // The coupon sale's differences (TFormECF): its own billing origin (empty: by the
    // operation's kind, OrigemFaturamentoPVVarejo), the immediate effectivation left as the
    // session has it (the invoice's titles effectivated at billing when the company says so),
    // and neither the automatic map, bank slips and draft nor the message telling the numbers.
    QString Origem;
    bool SuspendeEfetivacao = true;
    bool ImpressoesAutomaticas = true;
    bool InformaFaturamento = true;
};

struct TResultadoFaturamentoPVVarejo
{
    bool Finalizado = false; // went to "FN"
    bool Faturado = false;
    TChaveNotaPV Nota;
    bool NotaMarcadaImpressa = false;
};

// The billing of a counter/wholesale order right after its save committed, and the printouts
// that follow: only an "AA" order is finalised and billed (FaturaPedidos with the immediate
// effectivation switch off unless the order says otherwise, back as the session had it whatever
// the outcome; a failure brings it back to "AA");
// then the invoice printed or marked printed, the screen cleared (`LimpaTela`), the order and
// invoice numbers told (TextoFaturamentoPV), the automatic map, bank slips and draft by the
// company's configuration, the client's automatic block. A failing printout is shown and the
// next steps still run; a printout whose layout this version lacks is told once
// (AvisoImpressaoIndisponivel), never as a printer error. GUI-free but for the messages and
// the printer question (`EscolhePorta`, the printer dialog by default).
class TFaturamentoPVVarejo
{
public:
    explicit TFaturamentoPVVarejo(const TPedidoFaturamentoPVVarejo &pedido);

    // After a successful billing, before the printouts (the screen's settlement page).
    std::function<void(const TChaveNotaPV &nota)> AoFaturar;
    // After the invoice print block, whatever its outcome.
    std::function<void()> LimpaTela;
    std::function<void(QString &porta)> EscolhePorta;

    TResultadoFaturamentoPVVarejo Executa();

private:
    // The printer of the service in `esi`, else the user's choice.
    QString Impressora(const QString &servico);
    TPedidoFaturamentoPVVarejo p_;
};
