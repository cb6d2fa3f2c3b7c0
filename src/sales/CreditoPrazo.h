#pragma once

#include <QString>

// The credit, term and person-billing checks an order must pass before it is accepted. Each
// answers and leaves the message to the caller; a lookup without a row reads as 0 or the empty
// text, so absent configuration never fails a check by itself.

// Average term of the plan (pp_pz_medio); 0 for an unknown plan.
int RetornaPrazoMedioPP(int plano);
// The client's maximum term in days (clipz); 0 when unset.
int RetornaPrazoMaximoCliente(int cliente);

// The plan's average term is within the company's maximum for credit sales
// (confchlimcredpzmaior, 0 when not an integer), and then within the client's term rule.
bool ValidaPrazoMedioCredito(int plano, int cliente);
// The client's term rule the company chose: confclipz "X" compares with the client's special
// condition for the plan, anything else with the plan's average term.
bool ValidaTipoPrazoCliente(int plano, int cliente);
// The client's maximum term is at least the plan's average term.
bool ValidaPrazoMedioPlanoCliente(int plano, int cliente);
// The client's maximum term is at least the term of its special condition for the plan, or of
// the plan itself when it has none (0 when the condition's or plan's price column is unknown).
bool ValidaPrazoPlanoEspecialCliente(int plano, int cliente);

// A cash plan (term 0 or less) always; otherwise when the available limit is above 0.
bool ClienteTemCreditoPlano(int plano, int cliente, int representante);
// Available credit limit (f_calc_clilimdisp) of the representative when its code is above 0,
// else of the client; 0 for a party without a row.
double CalculaLimiteCreditoDisponivel(int cliente, int representante);

// The verdict of the person-billing check: refused with the text the screen shows as a warning
// before it aborts.
struct ResultadoValidacao
{
    bool Aceito = true;
    QString Mensagem;
    explicit operator bool() const { return Aceito; }
};

// Billing to persons (CPF clients) would stay within the company's share conf_perc_fat_CPF with
// this order's value: only for operations "GC" and "C", CPF clients (11 digits or fewer) and a
// share above 0. Refused: "Pedido não aceito! Este pedido totalizaria : " share "% de
// Faturamento para CPF" CR LF "O LIMITE ATUAL É DE : " limit "%", both "#,##0.00".
ResultadoValidacao ValidaLimiteFaturamentoCPF(const QString &statusOperacao, int cliente,
                                              int empresa, double valorPedido);

// A CNPJ (more than 11 digits) always; a CPF only when the operation's eol_vende_cpf is 'S' in
// the current company.
bool OperacaoPermiteVendaCPF(const QString &cnpjCpf, int operacao);

// A representative paid by collection type (rca_tipo_comissao "C") needs a commission row of its
// category for the collection type in the current company; any other kind passes.
bool RcaTemComissaoTipoCobranca(int representante, int tipoCobranca);
