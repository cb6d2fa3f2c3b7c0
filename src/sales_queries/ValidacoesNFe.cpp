/*
 * Answers whether an invoice can still be changed or cancelled. RecusaAlteracaoNFe loads the
 * invoice's operation, asks NotaUsaNFe whether an electronic note applies, and only then reads the
 * protocols; ValidaAlteracaoNFe turns its text into a warning and a yes or no. The credit and
 * 24-hour checks stand apart and share no state with it.
 */
#include "sales_queries/ValidacoesNFe.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/text/Valores.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "sales/OperacaoNFe.h"
#include "sales_queries/TipoOpnf.h"

#include <cmath>

bool OperacaoUsaNFe(const TipoOpnf &opnf, int empresa)
{
    return OperacaoEmiteNFe(opnf.Status, opnf.Especie, empresa);
}

bool NotaUsaNFe(const TipoOpnf &opnf, int empresa, const QString &serieECF)
{
    // The species goes on as "NF" because OperacaoEmiteNFe would refuse "CF". A serial made only
    // of spaces counts as empty.
    if (opnf.Especie == QLatin1String("CF") && serieECF.trimmed().isEmpty())
        return OperacaoEmiteNFe(opnf.Status, QStringLiteral("NF"), empresa);
    return OperacaoUsaNFe(opnf, empresa);
}

QString RecusaAlteracaoNFe(int nfcod)
{
    // The result is read by position below, so the column order must stay: operation, company,
    // fiscal printer serial.
    const Variant nota = RetornaValorSQL(
        QStringLiteral("select nfopnfcod,nfempparcod,nf_numserieecf from nf where nfcod =:0"),
        nfcod);
    const std::unique_ptr<TipoOpnf> opnf = TipoOpnf::Carregar(nota[0].AsInteger());
    // An NFC-e (a coupon sale without a fiscal printer's serial) is held like an NF-e.
    if (!NotaUsaNFe(*opnf, nota[1].AsInteger(), nota[2].IsNull() ? QString() : nota[2].AsString()))
        return QString();

    const Variant protocolos = RetornaValorSQL(
        QStringLiteral("select nfe_infprot_nprot,nfe_infcanc_nprot,nfe_infinut_nprot,"
                       "nfe_infdeneg_nprot from nfe where nfenfcod =:0"),
        nfcod);
    // Entry i explains column i of the select above; reorder both together. A protocol holding
    // only spaces counts as missing.
    static const char *const motivos[] = {
        "Essa nota já foi enviada para receita.", "Essa nota já foi cancelada na receita.",
        "Essa nota já foi inutilizada na receita.", "Essa nota já foi denegada receita."};
    for (int i = 0; i < 4; ++i)
        if (!Trim(protocolos[i].AsString()).isEmpty())
            return QStringLiteral("Não é possível alterar a nota.\r\n") +
                   QString::fromUtf8(motivos[i]);
    return QString();
}

bool ValidaAlteracaoNFe(int nfcod)
{
    const QString recusa = RecusaAlteracaoNFe(nfcod);
    if (recusa.isEmpty())
        return true;
    MostraMensagem(recusa, MENS_ADVERTENCIA);
    return false;
}

bool ValidaCreditoDevolucaoNF(int nfcod, double valor)
{
    // With a credit of 149.90, a value of 149.90 passes (14990 against 14990 cents) and 149.91 is
    // refused.
    const double credito =
        RetornaValorSQL(QStringLiteral("select nfvlcreddevol from nf where nfcod = :0"), nfcod)
            .AsFloat();
    // Money in cents: a value computed by the caller never loses to a binary remainder.
    if (std::llround(credito * 100) >= std::llround(valor * 100))
        return true;
    MostraMensagem(QStringLiteral("Não é possível cancelar essa nota pois o valor da mesma já foi "
                                  "utilizado no abatimento na efetivação de carregamento.\r\n"
                                  "Vl Cred. Devolução: ") +
                       FormataValor(credito) + QStringLiteral("\r\nVl Nota Fiscal    : ") +
                       FormataValor(valor),
                   MENS_ADVERTENCIA);
    return false;
}

bool DentroPrazo24Horas(double &limite, double &horas, const QDateTime &envio)
{
    limite = 24;
    // Wall-clock values on both sides, as the database keeps them.
    horas = double(NaiveDateTime(envio).msecsTo(NaiveDateTime(DataHoraServidor()))) / 3600000.0;
    // For example, 84600000 ms elapsed gives 23.5 hours and passes, while one millisecond over 24
    // hours fails.
    return horas <= limite;
}
