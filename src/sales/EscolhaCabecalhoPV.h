#pragma once

#include <QString>

// The header choices the counter orders typed by hand share (the telesales approval screen and
// the coupon sale): the client with his blocks, limits, first collection type and main
// representative; the plan against the client's term and credit; the collection type against
// the representative's commission. The rules read and answer; the screens show, clear and
// focus.

// A client chosen on the order. `Recusa` empty: he passes, and the rest is what the header
// takes from him.
struct TClienteCabecalhoPV
{
    QString Recusa;                  // the refusal's text, empty when he passes
    bool BloqueioAutomatico = false; // refused by the automatic block (else a manual block)
    QString CnpjCpf;                 // as stored (not formatted), also when refused
    QString Fantasia;
    double Limite = 0;           // clilim, or the guarantor's rcalim
    double LimiteDisponivel = 0; // f_calc_clilimdisp of the client
    int TipoCobranca = 0;        // the client's first collection type (clitcseq 1), 0 for none
    QString DescricaoTipoCobranca;
    int RCA = 0; // his active main representative, 0 for none
    QString NomeRCA;
    double DescontoCategoriaRCA = 0; // crdesc of that representative's category
    explicit operator bool() const { return Recusa.isEmpty(); }
};

// The client `cliente` of an order whose guarantor is `avalista` (0 for none), in `empresa`.
// With automatic blocking the debtor checked is the guarantor when there is one, else the
// client: a returned cheque, else an instalment overdue for the company's confdiasatraso days
// ("CRC" titles), refuses him with its text. A client blocked by hand is refused with
// "Cliente Bloqueado.".
TClienteCabecalhoPV LeClienteCabecalhoPV(int cliente, int avalista, int empresa);

// Shows a refusal of LeClienteCabecalhoPV: the automatic block's text as a warning followed by
// the client's statement ("Análise do Cliente" on `cliente`), the manual block's as
// information.
void MostraRecusaClienteCabecalhoPV(const TClienteCabecalhoPV &c, int cliente);

// "Não existe RCA configurado para este cliente. Informe um!": the client chosen has no active
// main representative.
QString TextoClienteSemRCA();

// The plan chosen for the client: "Prazo maior que o permitido." when the plan's term exceeds
// the company's or the client's rule, "Sem crédito disponível para compra." when a term plan
// finds no credit left; empty when it passes.
QString RecusaPlanoCliente(int plano, int cliente);

// The collection type chosen for the representative: refused when he is paid by collection type
// and his category has no commission for it; empty when it passes.
QString RecusaComissaoTipoCobranca(int rca, int tipoCobranca);

// The discount of the representative's category (crdesc), 0 for none.
double DescontoCategoriaDoRCA(int rca);
