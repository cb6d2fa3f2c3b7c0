#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

class TCommandBatch;
class TDMImportacao;

// The service behind the import invoice screen: a new invoice, an unnumbered one opened for
// alteration, and the save. The importer issues the entry invoice itself: the save numbers it
// from the operation's own series, and a saved invoice is no longer altered. Everything goes
// through the data module (its datasets and operation record), which it does not own.
class TServicoNFImportacao
{
public:
    // `versao`: the screen's title, the origin of every stock movement.
    TServicoNFImportacao(const QString &versao, TDMImportacao *dm);

    // A new invoice in the header dataset (its defaults are the data module's).
    void Novo();
    // The current invoice in edit; a numbered one refuses: "Não é possível alterar essa Nota
    // Fiscal".
    void Alterar();
    // Checks and saves the current invoice, its payables under `conta` and `centroCusto`:
    // - the checks, in order (nothing written when one refuses): the header's required columns;
    //   instalments of an operation that generates payables; the emission and exit dates
    //   against each other and the server's date; the volume columns; the expenses not
    //   apportioned; the instalments' total; the header's totals against the items (the
    //   TExcecaoDataSet of the column); a FOB invoice of a "G"/"GC" operation needs a freight
    //   bill ("CT") when the company's configuration asks for it ("Lance a despesa com o
    //   frete!");
    // - an adjustment ("AJ") takes the server's date and the items' total, its other totals 0; a
    //   customer return ("DC") the representative's supervisor; the invoice becomes own issue;
    // - one transaction, in the program's lock order: a return's returned invoice, the number
    //   and series of the operation's numbering ("f_seqnf": "Layout de impressão não informado
    //   na operação." without one), the stock rows of the items' products; then the header
    //   (its rules and apportionment), the items keyed and costed with one price suggestion
    //   each (the costs before this entry), every item's stock ("EF" none) and last entry, the
    //   other documents with their titles, the NF-e row, the invoice's title with one document
    //   per instalment, a return's credit on the returned invoice, the blocked stock of the
    //   items' products recomputed — written together, then committed. Any failure rolls
    //   everything back (the number included) and reaches the caller; the datasets keep what
    //   was typed, and saving again stores the invoice once, with the same number.
    // After the commit the caches are cleared and the details reloaded.
    void Gravar(int conta, int centroCusto);
    // Cancels the current saved invoice through the goods receipt's deletion
    // (TServicoExclusaoEntrada::ExcluiNota with the import invoice's rules: own issue accepted
    // unless its NF-e stands authorised and not cancelled, the stock of every operation but "EF"
    // given back, the last entry among entries of every type but "AJ"): one transaction, the
    // invoice "EX" with its rows kept. A refusal or failure changes nothing and is shown as a
    // warning (false); afterwards the header and its details are read again.
    bool Excluir();

    // The pending import invoice of `usuario` in `empresa` (entered, never numbered: nfnum 0,
    // own issue, an entry operation, not "EX"), the newest; 0 when none. Another user's is
    // never offered.
    static int NotaPendente(int empresa, int usuario);
    // The refusal of a DI file already used by invoice `numero` of the company.
    static QString MensagemArquivoUtilizado(const QString &arquivo, const QString &numero);
    // Deletes a pending invoice with its items and NF-e row in one transaction, its row locked
    // and still unnumbered (a numbered or vanished one is left alone).
    static void ExcluiNotaPendente(int nfcod);

    QString Versao;
    TDMImportacao *DM;

private:
    void VerificaCamposObrigatorios();
    void ValidaDatas(const QDateTime &agora);
    void ValidaVolumes();
    void ValidaDespesasNaoRateadas();
    void ValidaParcelas();
    void ValidaTotais();
    void ValidaFrete();
    void ZeraTotaisAjuste();
    void NumeraNota();
    std::vector<int> ProdutosItens() const;
    void PreparaItens(TCommandBatch &lote);
    void LancaEstoque(TCommandBatch &lote, const QDateTime &agora);
    void LancaOutrosDocumentos(TCommandBatch &lote, const QDateTime &agora);
    void LancaContasPagar(TCommandBatch &lote, int conta, int centroCusto, const QDateTime &agora);
    void ConfirmaCaches();
};
