#pragma once

#include "finance/receivables/DMDoc.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The conventions every screen of the financial documents follows when it settles documents:
// the status history, the cash posting of a settled document or group of documents, the
// settlement itself and the automatic settlement of a new document. The operations run in the
// caller's transaction when one is open, else in one of their own; money is written through
// TDMCxmv, the one movement writer.
class TServicoDocumento
{
public:
    // What the user confirmed for one document.
    struct TBaixa
    {
        int Documento = 0;
        QDateTime DataPagamento;
        double Desconto = 0;
        double Juros = 0;
    };

    // "insert into docs values (...)": the document's company, code and current status, the
    // moment given and the logged user.
    static void RegistraHistoricoDocumento(int documento, const QDateTime &momento);

    // Posts one cash movement for the settled documents, when the collection type of the last
    // one posts to cash (tclancx "S") and `statusAnterior` (that document's status before the
    // settlement) is neither "AN" nor "CS"; otherwise nothing (0). Value: the sum of docv +
    // docjurosb - docdescb; number, account, cost centre, collection type and payment date
    // (cxmv_d_conc) of the last document; "BR" credit for a receivable ("CRC", "CRO"), else
    // "BP" debit; launched at `momento`. One document without `agrupado`: cxmvdoccod is it;
    // grouped: cxmvdoccod NULL and the observation lists the codes, each followed by ",". The
    // history row notes "Movimento referente a Baixa de Títulos."; every document keeps the
    // movement in doccxmvcod. Checks the register first (launch and payment dates, core's
    // ValidaDataLancamentoCaixaExcecao: "Informe o Caixa.", "Data de Lançamento não permitida.
    // Caixa fechado."). Returns the movement's code.
    static int LancaMovimentoCaixaDocumento(const QList<int> &documentos, int caixa,
                                            const QDateTime &momento, bool agrupado,
                                            const QString &statusAnterior);

    // What a posting other than a settlement's changes in the movement above.
    struct TLancamento
    {
        // The movement type, asked only when something is posted; empty: "BR" or "BP".
        std::function<int()> TipoMovimento;
        // "C" or "D"; empty: by the documents' side.
        QString Tipo;
        // The document whose number, account, cost centre, collection type and payment date
        // the movement takes (and whose type decides whether it posts); 0: the last one.
        int Referencia = 0;
        // A group's observation; empty: the codes, each followed by ",".
        QString ObservacaoGrupo;
    };
    static int LancaMovimentoCaixaDocumento(const QList<int> &documentos, int caixa,
                                            const QDateTime &momento, bool agrupado,
                                            const QString &statusAnterior,
                                            const TLancamento &lancamento);

    // Settles the documents at the server's moment: each one ("BA", docdbai and docdsta the
    // moment, docfunparcod the user, docdpag, docdescb and docjurosb as confirmed), its "BA"
    // history row and, one by one or as one group, its cash. Under each document's lock (the
    // program's lock order) its status is read again (TDMDoc::VerificaSituacaoBaixa): a
    // document settled, deleted or renegotiated meanwhile refuses the run by its number, and
    // nothing of it is written.
    static void BaixarDocumentos(const QList<TBaixa> &baixas, int caixa, bool agrupa,
                                 const QStringList &aceitos = TDMDoc::StatusBaixaveis());

    // The automatic settlement of a document the program has just created: when its collection
    // type settles at once (tcbaidoc "S") it becomes "BA" at `momento` (also its payment date),
    // with its history row and, when the type posts to cash, its movement into `caixa`. False
    // when the type does not settle at once (nothing written).
    static bool BaixaAutomatica(int documento, int caixa, const QDateTime &momento);
};
