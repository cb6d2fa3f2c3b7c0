#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TDataSet;
class TField;

// What a renegotiation screen decides about its save: the receivable one moves client credit and
// writes the new documents' net value; the payable one stores what was typed.
struct TRegrasRenegociacao
{
    // The statuses the selection leaves out, checked again under the lock at the save.
    QStringList StatusRecusados{QStringLiteral("RN"), QStringLiteral("BA"), QStringLiteral("EX"),
                                QStringLiteral("AN")};
    // Refuses a new document with a value not above 0 or an account 0.
    bool RecusaValorEConta = true;
    // The credit columns move the client's credit (cli.clicred and its ledger).
    bool MoveCredito = true;
    // docv written as docv + docdesc - docjuros (otherwise as typed).
    bool ValorLiquido = true;
    // The nature of the cash movement of a new document settled at once.
    QString NaturezaMovimento = QStringLiteral("C");
    // The totals' refusal and its questions: with a text of its own the totals that differ are
    // refused with it alone, and neither the discount or interest allowance nor the documents
    // sent to the bank are asked about (the vouchers' renegotiation).
    QString TextoTotaisDiferentes;
    // The account of a new document's cash movement: empty, the document's; otherwise the
    // account of that description, refused with "É necessário configurar uma conta '…' " when
    // there is none and a movement is due.
    QString ContaMovimento;
    // A new document of a bank-slip type ("BO") leaves the own number empty.
    bool EsvaziaNossoNumeroBoleto = false;
};

// A refusal of the save, with the flag of its message (MostraMensagem).
class TExcecaoRenegociacao : public Exception
{
public:
    TExcecaoRenegociacao(const QString &mensagem, int flag) : Exception(mensagem), flag_(flag) {}
    QString ClassName() const override { return QStringLiteral("TExcecaoRenegociacao"); }
    int Flag() const { return flag_; }

private:
    int flag_;
};

// The save of a renegotiation screen over its two datasets: the list of documents (`documentos`,
// the rows whose "check" holds "X" are the ticked ones) and the new documents (`novos`). Nothing
// of either dataset is changed by the save except the credit cells S3 empties on a missing field:
// the values a save prepares (keys, statuses, net value, dates) go only into the rows written, so
// a failed save leaves the grid as the user typed it and a retry prepares them once.
class TServicoRenegociacao
{
public:
    TServicoRenegociacao(TDataSet &documentos, TDataSet &novos, TRegrasRenegociacao regras);

    // The checks before anything is written, with their messages; false stops the save.
    bool ValidaRenegociacao();
    // The warning about ticked documents already sent to the bank; false when the user said No.
    bool ConfirmaRemessa();
    // Everything in one transaction (its own, or the caller's): the clients of credit used locked
    // and their balances checked, the ticked documents locked (their titles' instalments, then the
    // documents) and read again, the ticked ones closed "RN", the new documents written with their
    // history, credit, cash movement and instalment links. A refusal raises TExcecaoRenegociacao
    // (nothing written); a database error raises as it is. `caixa` is the register typed on the
    // screen; `agora` the save's moment T.
    void Gravar(int caixa, const QDateTime &agora);

    // The history rows of a new document: "LA" first when its status is another, then its status.
    static void GravaHistoricoDoc(int empresa, int documento, const QString &status,
                                  const QDateTime &quando);
    // The cash movement of a new document settled at once when its collection type posts to cash
    // (tclancx "S"): the "RN" type, the document's value, account, cost centre and code; the
    // document keeps it in doccxmvcod. Returns its code, 0 when nothing is posted.
    static int LancaMovimentoCaixa(int caixa, int tipoMovimento, const QString &natureza,
                                   int documento, const QList<QPair<QString, Variant>> &colunas,
                                   const QDateTime &agora);

    // The amounts of the balance check, in cents: R(x) is exact on them.
    struct TTotais
    {
        int Quantidade = 0;
        qint64 LiquidoAntigo = 0;
        qint64 BrutoAntigo = 0;
        qint64 LiquidoNovo = 0;
        qint64 BrutoNovo = 0;
    };
    const TTotais &Totais() const { return totais_; }

    // The share (larger - smaller) / base * 100 in hundredths of a percent, halves to the even
    // hundredth; a base of 0 counts as 100 %.
    static qint64 PercentualCentesimos(qint64 diferenca, qint64 base);

private:
    bool ValidaCamposNovos();
    bool ConfirmaQuantidade();
    bool VerificaMargem(bool desconto);
    QList<int> CodigosMarcados();

    TDataSet &documentos_;
    TDataSet &novos_;
    TRegrasRenegociacao regras_;
    TTotais totais_;
};
