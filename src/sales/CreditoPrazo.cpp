/*
 * Decides whether an order's plan, client, operation and value meet the company's rules, reading
 * single values from the database at each call and keeping no state. ValidaPrazoMedioCredito is
 * the outer term check: it applies the company's cap and then ValidaTipoPrazoCliente, which picks
 * one of the two client rules. Credit, person billing and commission are separate checks that the
 * caller combines. The company comes from Sessao, except in ValidaLimiteFaturamentoCPF, which
 * receives it.
 */
#include "sales/CreditoPrazo.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/text/Texto.h"
#include "core/text/ValoresSQL.h"
#include "platform/rtl/SysUtils.h"

int RetornaPrazoMedioPP(int plano)
{
    return RetornaValorSQL(QStringLiteral("select pp_pz_medio from pp where ppcod=:0"), plano)
        .AsInteger();
}

int RetornaPrazoMaximoCliente(int cliente)
{
    return RetornaValorSQL(QStringLiteral("select clipz from cli where cliparcod=:0"), cliente)
        .AsInteger();
}

bool ValidaPrazoMedioCredito(int plano, int cliente)
{
    const int prazo = RetornaPrazoMedioPP(plano);
    int maximo = 0;
    // The cap is read as text and trimmed, so " 30 " counts as 30. Empty or non-numeric text
    // becomes 0, which lets through just the plans with a term of 0 or less.
    if (!TryStrToInt(RetornaValorSQL(QStringLiteral("select confchlimcredpzmaior from conf where "
                                                    "confempparcod=:0"),
                                     Sessao.CodigoEmpresa)
                         .AsString()
                         .trimmed(),
                     maximo))
        maximo = 0;
    // The client is consulted only after the company's cap passes: with a cap of 30, a plan of 28
    // goes on to the client's rule and one of 35 is refused at once.
    return maximo >= prazo && ValidaTipoPrazoCliente(plano, cliente);
}

bool ValidaTipoPrazoCliente(int plano, int cliente)
{
    const QString tipo =
        RetornaValorSQL(QStringLiteral("select confclipz from conf where confempparcod=:0"),
                        Sessao.CodigoEmpresa)
            .AsString();
    // Only the exact text "X" selects the special rule; an empty setting or a lowercase "x" falls
    // to the plain comparison.
    return tipo == QLatin1String("X") ? ValidaPrazoPlanoEspecialCliente(plano, cliente)
                                      : ValidaPrazoMedioPlanoCliente(plano, cliente);
}

bool ValidaPrazoMedioPlanoCliente(int plano, int cliente)
{
    // Equal terms pass. A client with no term reads as 0 and is limited to plans of 0 days.
    return RetornaPrazoMaximoCliente(cliente) >= RetornaPrazoMedioPP(plano);
}

bool ValidaPrazoPlanoEspecialCliente(int plano, int cliente)
{
    int prazo = 0;
    // Existence is tested apart from the term, so a special condition whose clp join finds nothing
    // yields 0 instead of falling back to the plan's term. Mind the parameters: here :0 is the
    // client and :1 the plan, in the next statement the reverse.
    if (ExisteRegistroSQL(QStringLiteral("select clippppcod from clipp where clippcliparcod=:0 "
                                         "and clippppcod=:1"),
                          VarArrayOf({Variant(cliente), Variant(plano)})))
        prazo = RetornaValorSQL(QStringLiteral("select clipp_pp_pz_medio from clipp join clp on "
                                               "clippppcod=:0 and clippclpcod=clpcod and "
                                               "clippcliparcod=:1"),
                                VarArrayOf({Variant(plano), Variant(cliente)}))
                    .AsInteger();
    else
        prazo = RetornaValorSQL(QStringLiteral("select pp_pz_medio from pp join clp on "
                                               "ppclpcod=clpcod and ppcod=:0"),
                                plano)
                    .AsInteger();
    return RetornaPrazoMaximoCliente(cliente) >= prazo;
}

bool ClienteTemCreditoPlano(int plano, int cliente, int representante)
{
    // A cash plan skips the limit query. For other plans a limit of exactly 0 refuses.
    return RetornaPrazoMedioPP(plano) <= 0 ||
           CalculaLimiteCreditoDisponivel(cliente, representante) > 0;
}

double CalculaLimiteCreditoDisponivel(int cliente, int representante)
{
    // The representative's limit replaces the client's. A code above 0 without an rca row gives 0
    // and does not fall back to the client.
    if (representante > 0)
        return RetornaValorSQL(QStringLiteral("Select f_calc_clilimdisp(:0,rcaparcod) from rca "
                                              "where rcaparcod=:1"),
                               VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(representante)}))
            .AsFloat();
    return RetornaValorSQL(QStringLiteral("Select f_calc_clilimdisp(:0,cliparcod) from cli where "
                                          "cliparcod=:1"),
                           VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(cliente)}))
        .AsFloat();
}

// Each early return is a default result, which means accepted; the share is computed once no
// exemption applies.
ResultadoValidacao ValidaLimiteFaturamentoCPF(const QString &statusOperacao, int cliente,
                                              int empresa, double valorPedido)
{
    if (statusOperacao != QLatin1String("GC") && statusOperacao != QLatin1String("C"))
        return {};
    // Measures the text as stored, punctuation included, so the test relies on parcnpjcpf holding
    // bare digits.
    if (RetornaValorSQL(QStringLiteral("select length(parcnpjcpf) from par where parcod=:0"),
                        cliente)
            .AsInteger() > 11)
        return {};
    const double limite =
        RetornaValorSQL(QStringLiteral("select conf_perc_fat_CPF from conf where confempparcod=:0"),
                        empresa)
            .AsFloat();
    // A limit of 0 switches the rule off; it does not forbid sales to CPF clients.
    if (!(limite > 0))
        return {};
    // The value goes as the four-decimal figure the rule reads, bound rather than written in.
    const double percentual =
        RetornaValorSQL(QStringLiteral("select f_perc_fatcpf(:0, cast(:1 as numeric))"),
                        VarArrayOf({Variant(empresa), Variant(FormataValorSQL(valorPedido))}))
            .AsFloat();
    // Reaching the limit exactly is accepted: with a limit of 40, a share of 40 passes and 40.5 is
    // refused.
    if (limite >= percentual)
        return {};
    return {false, QStringLiteral("Pedido não aceito! Este pedido totalizaria : ") +
                       FormatFloat(QStringLiteral("#,##0.00"), percentual) +
                       QStringLiteral("% de Faturamento para CPF\r\nO LIMITE ATUAL É DE : ") +
                       FormatFloat(QStringLiteral("#,##0.00"), limite) + QStringLiteral("%")};
}

bool OperacaoPermiteVendaCPF(const QString &cnpjCpf, int operacao)
{
    // Punctuation is dropped before counting, so a CPF typed with dots and dash, 14 characters
    // long, still counts as 11 digits.
    if (ExtraiDigitos(cnpjCpf).length() > 11)
        return true;
    // An operation without an eol row in this company reads as empty text and is refused.
    return RetornaValorSQL(QStringLiteral("select eol_vende_cpf from eol where eolempparcod = :0 "
                                          "and eolopnfcod=:1"),
                           VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(operacao)}))
               .AsString() == QLatin1String("S");
}

bool RcaTemComissaoTipoCobranca(int representante, int tipoCobranca)
{
    if (RetornaValorSQL(QStringLiteral("select rca_tipo_comissao from rca where rcaparcod=:0"),
                        representante)
            .AsString() != QLatin1String("C"))
        return true;
    // The row's existence is enough; the value of crtcperccom is not examined, so a commission of
    // 0 also passes.
    return ExisteRegistroSQL(
        QStringLiteral("Select crtcperccom from rca join crtc on rcaparcod=:0 and "
                       "crtccrcod=rcacrcod join tc on tccod=:1 and crtctccod=tccod and "
                       "crtcempparcod=:2"),
        VarArrayOf({Variant(representante), Variant(tipoCobranca), Variant(Sessao.CodigoEmpresa)}));
}
