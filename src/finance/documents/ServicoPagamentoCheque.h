#pragma once

#include <QList>
#include <QString>

// The payment of open payables with one cheque of the company and its cancellation. Each runs
// in the caller's transaction when one is open, else in one of its own, and writes nothing when
// it refuses.
class TServicoPagamentoCheque
{
public:
    // A listed document to pay: its key and the value the list showed.
    struct TDocumento
    {
        int Codigo = 0;
        double Valor = 0;
    };

    // The cheque as the screen gives it: the register it is drawn on, the number (digits), value
    // and interest, branch, account, issuer and payee.
    struct TPagamento
    {
        int Caixa = 0;
        QString Numero;
        double Valor = 0;
        double Juros = 0;
        QString Agencia;
        QString Conta;
        QString Emitente;
        QString Nominal;
        QList<TDocumento> Documentos;
    };

    // Each document's share of the interest in proportion to its value, in cents, the remainder
    // on the last one, so that the shares add up to `juros` (rounded to cents).
    static QList<double> RateiaJuros(const QList<double> &valores, double juros);

    // The register's lock and the cheque (the cash book's EmiteChequeCaixa: a number already
    // issued on the account refuses), then the documents under their locks (the titles'
    // instalments first, then the documents in code order): each must still be an open payable
    // (not "RN", "BA", "EX", "AC", not settled), else "O Documento: N está com a situação S e não
    // pode ser baixado.". Each becomes "AC" at the server's moment with the cheque's number,
    // the cheque collection type and the register's bank, branch and account, its value plus
    // its interest share and that share as its interest, and one "AC" history row. A missing
    // cheque collection type refuses before anything is written. Returns the cheque's key.
    static int Pagar(const TPagamento &pagamento);

    // The open payables a cheque may pay (not settled, not "RN", "BA", "EX", "AC"), of every
    // company; the screen adds its filters and order.
    static QString SQLSelecao();

    // The documents the cheque paid: payables ("CPF", "CPO") of a cheque collection type whose
    // number is the cheque's and whose bank, branch and account are the cheque's; in "AC" only
    // (`pagos`: those the cancellation takes back) or in any status but "RN" and "EX". The
    // list's statement takes the cheque's key as :0.
    static QString SQLDocumentosDoCheque(bool pagos = true);
    static QList<int> DocumentosDoCheque(int cheque);

    // Deletes the cheque and returns each of its documents (`documentos`, else all of them) to
    // its latest status before "AC" with that status's moment ("LA" at its launch moment when it
    // has none), without the cheque's number and bank data, its value less its interest and its
    // interest 0, and deletes its "AC" history. The cheque and the documents are locked first;
    // a cheque no longer there refuses with "Cheque não encontrado.", a document no longer "AC"
    // of this cheque as in Pagar.
    static void Cancelar(int cheque, const QList<int> &documentos = {});
};
