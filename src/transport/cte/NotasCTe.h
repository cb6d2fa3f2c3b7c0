#pragma once

#include "platform/rtl/Variant.h"

#include <QDate>
#include <QList>
#include <QString>

class TDMCTe;
class TQuery;

// What the CT-e screen decides without widgets: the tax group of its operation for its client,
// its ICMS, the invoices its picker offers and the attachment of those invoices at the save.

// The tax group a CT-e takes from its operation: the state group (`opnfgtcode`) when the
// client's delivery state is the company's, else the interstate group (`opnfgtcodi`).
struct TTributacaoCTe
{
    QString Grupo; // gtdes
    int CST = 0;   // gtcst as a number ("00" is 0)
    int CFOP = 0;
    double AliqICMS = 0;
    double PercRedBC = 0;
};

// Raises "Essa Operação não possui Grupo de Tributação Estadual/InterEstadual configurado.",
// "O Grupo de Tributação <name> não possui CST." (an empty or non-numeric CST; "00" is valid)
// and "O Grupo de Tributação <name> não possui CFOP.". The company is the session's.
TTributacaoCTe TributacaoCTe(int opnfcod, int cliente);

// The ICMS of a service value: the base is the value; the taxed amount is the base reduced to
// `percRedBC` % when above 0; the ICMS is `aliq` % of it, rounded to cents.
struct TICMSCTe
{
    double Base = 0;
    double Valor = 0;
};
TICMSCTe CalculaICMSCTe(double valorServico, double percRedBC, double aliq);

// The same on the CT-e's row in editing (QCTe): the group of its operation and client into
// `ctecstcod`, `ctecfopcod`, `ctealiqicms`, `ctepercredbcicms`; the ICMS of `ctevl` into
// `ctebcicms` and `ctevlicms`. A refusal of the group leaves the row as it was.
void AplicaTributacaoCTe(TQuery &cte);
void AplicaICMSCTe(TQuery &cte);

// The picker's filter. The date column: 0 emission, 1 entry, 2 departure.
struct TFiltroNotasCTe
{
    int CTe = 0; // the CT-e being edited (0 when new): its own invoices stay offered
    int Cliente = 0;
    QString StatusOperacao; // the CT-e operation's opnfsta
    QList<int> Anexadas;    // invoices already listed on the screen
    bool QualquerData = false;
    int ColunaData = 0;
    QDate De;
    QDate Ate;
    int NumeroDe = 0;
    int NumeroAte = 0;
    QString Carregamento; // digits or empty
};

// The picker's statement and its bound parameters: the company's own outgoing invoices of the
// client, not deleted, of "G" operations when the CT-e's operation is "G" (authorised or not),
// otherwise authorised NF-e of "GC"/"C" operations without voiding or denial; never an
// invoice of another CT-e that is not "EX". Columns: nfcod, nfnum, nfserie, nfdtemi, nfparcod,
// pardes, nfempparcod, nfvl, nfe_infprot_nprot, nfechave, check (empty), jaSelecionada
// ("S" for the listed ones). Raises "Carregamento inválido: " for a loading that is no number.
struct TSelecaoNotasCTe
{
    QString Sql;
    QList<Variant> Parametros;
};
TSelecaoNotasCTe SelecaoNotasCTe(const TFiltroNotasCTe &filtro);

// Inside the save's transaction, before anything is written: a saved CT-e's row is locked and
// must still be "AA" without authorisation protocol ("Este CT-e não pode mais ser alterado.").
void TravaCTeParaGravar(int ctecod);

// Inside the save's transaction, after TravaCTeParaGravar: the listed invoices are locked in
// code order; any attached meanwhile to another CT-e that is not "EX" refuses the whole save
// ("Nota(s) já vinculada(s) a outro CT-e: " + their numbers); otherwise the CT-e's other
// invoices are freed (NULL) and the listed ones attached.
void VinculaNotasCTe(int ctecod, const QList<int> &notas);

// The save's check of the instalments against the service value, both formatted "#,##0.00":
// unequal raises "O valor do Conhecimento difere do somatório das parcelas lançadas nas
// condições de pagamento" with both values on lines of their own.
void ConfereParcelasCTe(double valorCTe, double somaParcelas);

// The save of a CT-e whose row is posted in `dm` (its code drawn): in one transaction the CT-e's
// row locked and checked (TravaCTeParaGravar), the row written; when the operation generates
// titles the instalments take the CT-e's code and are written, otherwise the pending ones are
// dropped; its `ctexml` row (made when missing) written; the invoices attached
// (VinculaNotasCTe). Any failure rolls the whole save back and leaves the caches pending.
void GravaCTe(TDMCTe &dm, const QList<int> &notas, bool geraTitulos);

// The instalments of a payment plan (TParcelamentoPlano) for the service value, appended to the
// CT-e's instalment rows with the collection type, only while it has none and the value is
// above 0 (false otherwise). A failure drops the rows just added and passes on.
bool GeraParcelasPlanoCTe(TQuery &parcelas, int plano, int cobranca, double valor);
