#pragma once

#include "core/data/DataModuleBase.h"

#include <QDateTime>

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
    // movement, status "B"). Nothing when the document has no posted movement.
    bool LancaEstornoCaixa(int tipoEstorno, bool usaDataMovimento, const QDateTime &data,
                           const QString &natureza, double valor);
    // A new movement of the loaded document; returns its cxmvcod.
    int LancaMovimentoCaixa(int caixa, int empresa, const QString &status,
                            const QString &observacao, const QString &tipo, double valor,
                            const QDateTime &dataConciliacao, const QDateTime &dataLancamento,
                            int conta, int tipoMovimento);

    // The code of the movement type with the sigla (the lowest code when several types share
    // it); raises "Não existe um tipo de movimentação com a sigla \"XX\"." when there is none.
    static int TipoMovimentoPelaSigla(const QString &sigla);

private:
    void QBeforePostDoc(TDataSet &dataSet);
    void QAfterPostDoc(TDataSet &dataSet);
    // The document's live posted movement: status "B", not legacy, not a reversal ("EL"),
    // not half of a transfer; the latest when several. False when none.
    bool MovimentoLancado(int &codigo, QDateTime &dataConciliacao, int &caixa, double &valor);
};
