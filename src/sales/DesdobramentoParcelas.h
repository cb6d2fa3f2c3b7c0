#pragma once

#include <QDateTime>
#include <QString>

class TDataSet;
class TField;

// What the settlement pages share (the counter order's "Efetivação" and the loading
// effectivation's "Desdobramento"): open instalments marked in memory ("check" 'X', the payment
// date set on marking) and the documents (`doc` rows) typed to replace them.

// The running count and total of the marked instalments.
struct TParcelasMarcadas
{
    int Quantidade = 0;
    double Total = 0;
};

bool ParcelaMarcada(TDataSet &parcelas);
// A list whose rows are marked in memory ("check" 'X'): the field whose value a marked row adds
// to the running total, and the date field that takes the marking moment (none: nullptr).
struct TCamposMarcacao
{
    const char *Valor;
    const char *Data;
};
// The instalments': their value, and their payment date.
inline constexpr TCamposMarcacao CamposMarcacaoParcela{"cprpgv", "cprpgdpag"};
// Marks or unmarks the current row (nothing when it already is so): the date field is `data` on
// marking and cleared on unmarking, the row posted, `marcadas` moved by its value.
void MarcaRegistro(TDataSet &lista, bool marca, TCamposMarcacao campos, const QDateTime &data,
                   TParcelasMarcadas &marcadas);
// Every row marked or unmarked from the first; unmarking all leaves the count and the total at 0
// whatever was unmarked by hand before. The cursor ends on the first row.
void MarcaTodosRegistros(TDataSet &lista, bool marca, TCamposMarcacao campos, const QDateTime &data,
                         TParcelasMarcadas &marcadas);
// The instalments, their payment date `pagamento`.
inline void MarcaParcela(TDataSet &parcelas, bool marca, const QDateTime &pagamento,
                         TParcelasMarcadas &marcadas)
{
    MarcaRegistro(parcelas, marca, CamposMarcacaoParcela, pagamento, marcadas);
}
inline void MarcaTodasParcelas(TDataSet &parcelas, bool marca, const QDateTime &pagamento,
                               TParcelasMarcadas &marcadas)
{
    MarcaTodosRegistros(parcelas, marca, CamposMarcacaoParcela, pagamento, marcadas);
}

// Before an instalment row is posted: an empty document number (cprpgnumdoc) and an empty title
// number (cprdocnum) take the title's invoice text (cpr_notafiscal).
void CompletaNumerosParcela(TDataSet &parcela);

// The documents' totals, read row by row without moving the cursor (a document being typed
// counts with what it holds now): how many, the sum of docv − doclanccredcli + docbaicredcli
// (less the change handed back, doctroco, with `descontaTroco`), the client credit used
// (docbaicredcli) and the return credit launched (docv of the documents whose collection type is
// of kind "DC", read from `tc`).
struct TTotaisDocumentos
{
    int Quantidade = 0;
    double Total = 0;
    double CreditoBaixado = 0;
    double DevolucaoLancada = 0;
    bool TemDevolucao = false; // some document is of kind "DC"
};
TTotaisDocumentos TotaisDocumentos(TDataSet &documentos, bool descontaTroco = false);

// The debtor's client credit (`cli.clicred` of the current document's docdevparcod) less the
// credit the documents use; 0 without documents.
double CreditoDisponivelCliente(TDataSet &documentos);
// The check of a document's credit cells: when the documents use more than the debtor's client
// credit, "Crédito insuficiente para esse cliente. " as a warning, the value `editado` holds
// cleared and false; true when the credit suffices.
bool ValidaCreditoCliente(TDataSet &documentos, TField &editado);

// The kind (`tc.tctdoc`) of a collection type, trimmed; empty when unknown.
QString TipoDocumentoCobranca(int tipoCobranca);

// The defaults of a new document that both pages take from the current instalment: code 0,
// status "LA", the debtor, representative, account, cost centre, portfolio, invoice text, due
// and competence dates, the user, no discounts or interest.
void DocumentoDaParcela(TDataSet &documento, TDataSet &parcela, int usuario);

// A new document needs a marked instalment under the cursor (its partner is the document's):
// otherwise "Indique o Parceiro padrão para a renegociação posicionando o cursor no registro
// desejado." and EAbort.
void ExigeParcelaPadrao(TDataSet &parcelas);

// The document's field `destino` takes the instalment's `origem`.
void CopiaCampoDaParcela(TDataSet &documento, TDataSet &parcela, const char *destino,
                         const char *origem);

// A due date before 01/01/1900 refused ("Data de Vencimento não pode ser INFERIOR ao ano de
// 1900." as a warning, then EAbort): the documents' docdvenc OnValidate.
void ValidaVencimentoDocumento(TField &vencimento);
// A due date before the server's day asks "Data de Vencimento INFERIOR a data de hoje (" + that
// day as dd/mm/yyyy + "). Continuar mesmo assim?"; anything but yes raises EAbort (the cell is
// not left).
void ConfirmaVencimentoDocumento(TField &vencimento);

// The checks of a document before its post, in order: due date, collection type, with
// `cheque` the bank, agency, account and number of a cheque ("CH"), the account, and with
// `completo` the cost centre and a value above 0. Returns the refusal text (empty: passes).
// When it passes: an empty docdvenco takes docdvenc and a bank slip ("BO") without number takes
// doc_notafiscal.
QString RecusaDocumento(TDataSet &documento, bool completo, bool cheque = false);
