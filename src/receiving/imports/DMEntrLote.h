#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <vector>

class TDataSet;
class TDataSource;
class TQuery;

// One stored batch row of an entry, as the screen reads it when it moves to the entry.
struct TNFILote
{
    int Produto = 0;
    int Lote = 0;
    double Quantidade = 0;
    double QuantidadePendente = 0;
    int Embalagem = 0;
    QString EmbalagemDescricao;
    QString EmbalagemUnidade;
    double EmbalagemMultiplo = 0;
};

// The batch entry of a stored goods entry (TFormEntrLote): the entry QueryNF, its items of
// batch-controlled products QueryNFI, and its batch rows QueryNFILote, filtered to the current
// item. Rows are typed in the cache; the save checks each item's sums and then, in one
// transaction with the entry's row locked (still "NA") and its products' stock rows locked in
// product order, takes the stored distribution out of the batch stock, replaces the entry's batch
// rows by the typed ones and puts them in.
class TDMEntrLote : public QObject
{
    Q_OBJECT
public:
    explicit TDMEntrLote(QObject *parent = nullptr);
    ~TDMEntrLote() override;

    // The origin of every batch movement.
    static inline const QString Banner = QStringLiteral("ENTRADA DE LOTE [v15.02.06.01]");

    TQuery *QueryNF = nullptr;
    TDataSource *DsNF = nullptr;
    TQuery *QueryNFI = nullptr;
    TDataSource *DsNFI = nullptr;
    TQuery *QueryNFILote = nullptr;
    TDataSource *DSNFILote = nullptr;

    // The entry's batch rows as stored when the screen moved to it.
    std::vector<TNFILote> DistribuicaoAnterior;

    // The entries offered ("Nova Entrada"): the company's entries not yet updated ("NA") of an
    // entry operation other than "AJ", issued by third parties or imports, with an item of a
    // batch-controlled product; ":0" the typed pattern of the code.
    static QString SQLPesquisa();
    // The batches of `produto`: kind 1 by code (":0"), kind 2 the listing (":0" the description
    // pattern).
    static QString SQLLote(int tipo, int produto);
    // The current item's product (0: none).
    int ProdutoAtual() const;
    static QString ChaveFiltro(int seq);

    // Moves to the entry `nfcod` (0: none): items, batch rows, the stored distribution.
    void Carrega(int nfcod);
    int CodigoNota() const;
    // The operation type of the shown entry; "DC" shows the pending quantities.
    QString TipoOperacao() const { return tipoOperacao_; }
    bool Devolucao() const { return tipoOperacao_ == QLatin1String("DC"); }
    // The entry is in editing while its header is (Edita, until saved or given up).
    bool Editando() const;
    void Edita();
    // Gives up the editing: the entry is read again as stored.
    void Cancela();
    // The batch rows follow the current item.
    void FiltraItem();

    // Enter in the quantity: the current item's row of `lote` edited, or inserted. Raises the
    // checks' texts ("Informe o Lote.", "Informe a Quantidade.", "A quantidade pendente não pode
    // ser maior do que a quantidade.") with nothing posted.
    void LancaLote(int lote, double quantidade, double pendente);
    // The current item's row of `lote` deleted from the cache; false when it has none.
    bool ExcluiLote(int lote);
    // True when the current item has a row of `lote`, then current.
    bool LocalizaLote(int lote);

    // The save; raises the sum checks' texts or the failure's; the entry is read again after a
    // failure in the transaction as after success (the edit ends either way once writing began).
    void Gravar(const void *dono);

    // The two exit-date warnings (leaving the exit date), or ''.
    QString ConfereSaida() const;

private:
    void ConfereSomas();
    void QueryNFILoteCalcFields(TDataSet &d);
    QString tipoOperacao_;
};
