#pragma once

#include "core/data/DataModuleBase.h"
#include "platform/rtl/Variant.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>

class TDataSet;

// One document (doc), opened by code (parameter 0) and company (parameter 1). The update
// object writes every column but the effectivation columns (docefetcxcod, docefetusuparcod,
// docefetdt), doccarcod, docparc, docbolimpresso and doctroco.
// - Before post (after the base): docfunparcod := the logged user; docdsta := server now
//   unless this edit changed it.
// - After post: the status history row in docs (GravaHistoricoStatus).
// The operations act on the loaded document; those that write more than the document run in
// one TControleTransacao transaction owned by the module (or by the caller's, when open).
class TDMDoc : public TDataModuleBase
{
    Q_OBJECT
public:
    explicit TDMDoc(QObject *parent = nullptr);
    ~TDMDoc() override;

    // Reversal kinds of LancaEstornoCaixa.
    static constexpr int EstornoBaixa = 2;
    static constexpr int EstornoAntecipacao = 3;
    static constexpr int EstornoCustodia = 4;

    // What the caller's grid gives for the settlement of one document.
    struct TValoresBaixa
    {
        QString Observacao;
        QString NotaFiscal;
        double ValorPago = 0;
        int TipoCobranca = 0;
        Variant CentroCusto;
        int Conta = 0;
        int Banco = 0;
        double Juros = 0;
        double Desconto = 0;
        QString ContaCorrente;
        QString Agencia;
        QString Numero;
        QDateTime DataPagamento;
    };
    // The values of the grid's current row (valor_pag, docobs, doc_notafiscal, doctccod …).
    static TValoresBaixa ValoresDaLinha(TDataSet &linha);

    // The statuses a settlement takes by default: every open one ("BA", "RN" and "EX" never).
    static QStringList StatusBaixaveis();

    // The checks before a settlement, over the grid's rows; false when the user declined a
    // question or a cash register is closed (the warning was shown); refusals raise.
    bool ValidarBaixaDocumentos(TDataSet &documentos, int caixa, bool agrupa,
                                bool permiteTiposDistintos);
    // Settles every row of the grid in one transaction owned by the module (or the caller's):
    // each document (its title's instalments, then the documents in code order) is locked and
    // its status read again; "BA" refuses with "O Documento: N já foi baixado anteriormente",
    // any status not in `aceitos` with "O Documento: N está com a situação S e não pode ser
    // baixado.", and nothing of the run is written.
    bool BaixarDocumentos(TDataSet &documentos, int caixa, const QString &natureza,
                          bool descontoCheque, bool agrupa, bool semCaixa,
                          const QStringList &aceitos = StatusBaixaveis());
    // Settles the loaded document ("BA") and, unless `semCaixa`, posts its money
    // (LancaMovimentoBaixa, before the document's save, which keeps it in doccxmvcod).
    bool BaixarDocumento(const TValoresBaixa &valores, int caixa, int agrupamento,
                         const QString &natureza, bool semCaixa, bool descontoCheque,
                         const QDateTime &agora);
    // For a collection type that posts to cash and a document that was not "AN" or "CS": the
    // earlier movements of the document become legacy and one "BR" credit (receivable) or "BP"
    // debit is posted; its code, 0 when nothing is posted.
    int LancaMovimentoBaixa(int caixa, const QString &natureza, double valor,
                            const QString &statusAnterior, const QDateTime &dataPagamento);
    // Reverses the money of the loaded document (LancaEstornoCaixa with the amount the
    // document's movement carried, or for an anticipation `valor`, the amount the user gave, and
    // a card reconciliation's fee debit) and takes it back to its
    // status before the settlement or anticipation ("LA" when none): docdbai NULL, docjurosb and
    // docdescb 0.
    bool EstornarDocumento(int tipoEstorno, bool usaDataMovimento, const QDateTime &data,
                           const QString &natureza, double valor);
    // The settlement ("BA") or anticipation ("AN") reversal of every row, in one transaction,
    // each document locked and its status read again first.
    bool EstornarBaixas(TDataSet &documentos, const QString &natureza);
    bool EstornarAntecipacoes(TDataSet &documentos, bool usaDataMovimento, const QDateTime &data);

    // "insert into docs values (...)": company, code, status, docdsta and the user.
    void GravaHistoricoStatus();
    // The latest history status different from the current one; empty when none.
    QString RetornaStatusAnterior();
    // Reverses the cash of an "AN", "CS" or "BA" document, then "EX"; the save's result.
    bool ExcluirDocumento();
    // Undoes a deletion: back to the status before "EX", and its movements reposted.
    // False when the document is not deleted.
    bool ReativarDocumento();
    // Posts the reversal of the document's live posted movement on its register ("EL"
    // movement, status "B"). Nothing when the document has no posted movement. A custody's
    // reversal notes "Lançamento de Estorno referente ao movimento N" and, in its history,
    // "Movimento referente a Estorno no Caixa.". `estorno` receives the new movement's code (0
    // when none).
    bool LancaEstornoCaixa(int tipoEstorno, bool usaDataMovimento, const QDateTime &data,
                           const QString &natureza, double valor, int *estorno = nullptr);
    // A new movement of the loaded document; returns its cxmvcod. The history row notes
    // `observacaoHistorico`, the observation when empty.
    int LancaMovimentoCaixa(int caixa, int empresa, const QString &status,
                            const QString &observacao, const QString &tipo, double valor,
                            const QDateTime &dataConciliacao, const QDateTime &dataLancamento,
                            int conta, int tipoMovimento,
                            const QString &observacaoHistorico = QString());

    // The loaded document's movement by the rule of MovimentoLancado (below): its code, value
    // date and register, and whether it belongs to a group (its cxmvdoccod is not this
    // document) and what it carried for this document. False when the document has none.
    struct TMovimentoBaixa
    {
        int Codigo = 0;
        QDateTime DataConciliacao;
        int Caixa = 0;
        bool Agrupado = false;
        double Valor = 0;
    };
    bool MovimentoDaBaixa(TMovimentoBaixa &movimento);

    // The code of the movement type with the sigla (the lowest code when several types share
    // it); raises "Não existe um tipo de movimentação com a sigla \"XX\"." when there is none.
    static int TipoMovimentoPelaSigla(const QString &sigla);

    // The status and number of a locked document.
    struct TSituacaoDocumento
    {
        QString Status;
        QString Numero;
        bool Baixado = false; // docdbai set
    };
    // Inside the caller's transaction: locks the instalments of the documents' titles, then the
    // documents (code order), the program's lock order, and returns each document's status and
    // number (and whether docdbai is set) by code (a code not found is absent).
    static QHash<int, TSituacaoDocumento> TravaDocumentos(const QList<int> &codigos);
    // The status of a locked document read again before its settlement: "BA" raises "O
    // Documento: N já foi baixado anteriormente"; "EX", "RN" and any status not in `aceitos`
    // raise "O Documento: N está com a situação S e não pode ser baixado."; a document not
    // found (deleted meanwhile) "O Documento: C não existe mais (foi excluído em outra estação)
    // e não pode ser baixado." (C its code: the settlement over a grid names it by the grid's
    // number). N is the number, the code when the number is empty. Returns the status.
    static QString VerificaSituacaoBaixa(const QHash<int, TSituacaoDocumento> &situacao, int codigo,
                                         const QStringList &aceitos);

private:
    void QBeforePostDoc(TDataSet &dataSet);
    void QAfterPostDoc(TDataSet &dataSet);
    // The document's movement: the one its settlement kept in doccxmvcod when it is live
    // (status "B", not legacy) and of type "BR" or "BP"; else its latest live, non-legacy,
    // non-"EL" movement by cxmvdoccod; never half of a transfer. A document in custody ("CS")
    // has only the live "CR" movement its custody kept in doccxmvcod, an anticipated one ("AN")
    // only the live "ANCH", "ANBO" or "ANCR" credit kept there. `valor` is what the movement
    // carried for this document (its share, docv + docjurosb - docdescb, of a grouped one).
    bool MovimentoLancado(int &codigo, QDateTime &dataConciliacao, int &caixa, double &valor);
    // Counter-posts ("EL", on its own account) the live fee debit a card reconciliation wrote
    // beside the document's credit `movimento`, so the settlement's reversal takes back what the
    // account received.
    void EstornaTaxaConciliacao(int movimento, const QDateTime &dataEstorno);
    void EstornaLinhas(TDataSet &documentos, const QString &status,
                       const std::function<void(TDataSet &)> &estorna);
    // Looked up once per settlement run (BaixarDocumentos), else every time.
    bool LancaCaixa(int tipoCobranca);
    int TipoMovimentoDaRodada(const QString &sigla);

    struct TCacheBaixa
    {
        bool Ativo = false;
        QDateTime Agora;
        QHash<int, bool> LancaCaixa;
        QHash<QString, int> TiposMovimento;
    };
    TCacheBaixa cacheBaixa_;
};
