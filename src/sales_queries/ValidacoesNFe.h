#pragma once

#include <QDateTime>
#include <QString>

class TipoOpnf;

// The checks that guard a change to, or the cancellation of, an invoice. The first three show
// their refusal themselves (a warning) and answer false; DentroPrazo24Horas only computes. Reads
// run on the shared connection, so inside any open transaction; database errors reach the caller.

// Whether invoices of the operation go out as NF-e for the company: not for a "G" operation nor
// for a species other than "NF" (neither reads the configuration), else conf_usa_nfe = "S".
bool OperacaoUsaNFe(const TipoOpnf &opnf, int empresa);

// Whether an invoice of the operation went out as an electronic note: OperacaoUsaNFe, or a coupon
// sale (species "CF") that no fiscal printer documented (`serieECF`, the invoice's
// nf_numserieecf, empty), which the NF-e sender issues as an NFC-e under the same rule.
bool NotaUsaNFe(const TipoOpnf &opnf, int empresa, const QString &serieECF);

// Whether the invoice may still be edited: always for an invoice that went out as no electronic
// note (NotaUsaNFe false: no NF-e operation of its company, or a fiscal printer's coupon);
// otherwise only while its NF-e or NFC-e has no authorisation, cancellation, voiding or denial
// protocol (tested in that order, the first found shown).
bool ValidaAlteracaoNFe(int nfcod);
// The same check without the warning: its text, or empty when the invoice may be edited.
QString RecusaAlteracaoNFe(int nfcod);

// Whether a return invoice of value `valor` may be cancelled: its return credit still available
// (nfvlcreddevol) must cover the value, compared in cents; otherwise the warning shows both.
bool ValidaCreditoDevolucaoNF(int nfcod, double valor);

// Whether a document sent at `envio` is within the 24-hour cancellation limit by the database
// server's clock: `limite` := 24, `horas` := the hours elapsed (fractional); exactly 24 passes.
bool DentroPrazo24Horas(double &limite, double &horas, const QDateTime &envio);
