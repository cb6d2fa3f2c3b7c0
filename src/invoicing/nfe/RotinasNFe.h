#pragma once

// Small routines of the NF-e work of invoicing: the access-key check, the "NFe" prefix of an
// infNFe identifier, the authorisation protocol of an invoice in table `nfe`, and the DANFE of
// a saved XML file (printed or saved as PDF).

#include <QDateTime>
#include <QString>

class TFisNFe;

// True when the key has exactly 44 digits and the last one is the check digit of the others.
// Any other text (a letter among the digits too) is simply invalid: never raises.
bool ValidaChaveNFe(const QString &chave);

// The text from its fourth character on ("NFe" + key gives the key); empty for three
// characters or fewer.
QString RetiraPrefixoChave(const QString &texto);

// The situation the invoice query colours by (`nfesituacao`), written with each protocol the
// sender records: "AUTORIZADO", "REJEITADO" (the authority's refusal, the note still pending),
// "DENEGADO", "CANCELADO", "INUTILIZADO". An authorisation learnt after the note's cancellation
// (a situation query) leaves it cancelled: the assignment below, for an update of `nfe`.
inline const QString SqlSituacaoAutorizacaoNFe =
    QStringLiteral("nfesituacao = case when coalesce(nfe_infcanc_nprot, '') <> '' then "
                   "'CANCELADO' else 'AUTORIZADO' end");

// Writes the authorisation protocol into the `nfe` row of the invoice `nfcod` (only that row),
// with its situation (SqlSituacaoAutorizacaoNFe). `nfe_infprot_id` and `nfe_infprot_recibo` are
// left as they are. Database errors reach the caller.
void AtualizaProtocoloNFe(int nfcod, const QString &tpAmb, const QString &verAplic,
                          const QDateTime &dhRecbto, const QString &digVal, const QString &cStat,
                          const QString &nProt, const QString &xMotivo);

// Reads the status of the invoice of the party, number, series and company; gives nothing
// back (kept for its callers).
void NotaExcluida(int numero, const QString &serie, int parceiro, int empresa);

// The NF-e of the XML file (bare or inside nfeProc) printed through the component's DANFE, or
// saved as PDF into the DANFE's PDF folder. The component's own note list is not touched.
// Raises when the file cannot be read, holds no NF-e, or the component has no DANFE.
void ImprimeDANFEArquivo(TFisNFe &componente, const QString &arquivo);
void SalvaPDFArquivo(TFisNFe &componente, const QString &arquivo);

// The NF-e payment form (tPag) of a collection type's kind (`tc.tctipo`, upper case): DINHEIRO
// "01", CHEQUE "02", CARTAO_CREDITO "03", CARTAO_DEBITO "04", BOLETO "15", PIX "17", any other
// "99" (described by the type's name).
QString CodigoFormaPagamentoNFe(const QString &tipoCobranca);

// The Portuguese name of the month (1-12) of the NF-e files' folders ("Janeiro" … "Dezembro");
// empty for any other number.
QString NomeMesNFe(int mes);
