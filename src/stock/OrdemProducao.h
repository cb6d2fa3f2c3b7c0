#pragma once

#include "stock/PoliticaProducao.h"

#include <QObject>
#include <QString>

#include <vector>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The production order the order screen edits: its header (op), items (opi) and the raw
// materials of each item (opimp, with their per-batch costs), cached on the shared connection;
// the composition of the product being entered (QueryProMP, never written); the consumption
// ledger of the items written during the edit and the snapshot of the order's items taken when
// an alteration begins. GUI-free: refusals are raised as exceptions with their texts.
class TOrdemProducao : public QObject
{
    Q_OBJECT
public:
    explicit TOrdemProducao(QObject *parent = nullptr);
    ~TOrdemProducao() override;

    static const QString TextoInsercao;
    static const QString TextoAlteracao;
    static const QString TextoExclusao;

    TQuery *QueryOP;
    TDataSource *DsOP;
    TQuery *QueryOPI;
    TUpdateSQL *UsOPI;
    TDataSource *DsOPI;
    TQuery *QOpiMp;
    TUpdateSQL *UsOpiMp;
    TDataSource *DsOpiMp;
    TQuery *QueryProMP;
    TDataSource *DsProMP;

    ConsumoMateriaPrima Consumo;

    // The order of the current company (0: none), with its items and raw materials.
    void Abre(int opcod);
    int Codigo() const;
    bool EmEdicao() const;
    // A new order in insert.
    void Novo();
    // The status read again: "PD" (or anything but an open order) refuses; else the snapshot
    // and the edit.
    void Alterar();
    // Gives up the edit: caches, ledger and snapshot dropped, the order read again.
    void Cancela();

    // The composition of the product (its raw materials with their availability) for the item
    // panel.
    void AbreComposicao(int produto);
    // The item's checks (quantity not below what was produced, above 0, every raw material
    // sufficient) and, while editing, the item with its raw-material rows written.
    void IncluiItem(int produto, const QString &prodes, const QString &uvedes,
                    const QString &proref, double rendimento, double qtde, double qtdeAte);
    // Removes the item and its raw materials; an item with produced quantity is refused.
    void ExcluiItem(int produto);
    // Recomputes qtdeFin of the composition rows for the typed quantity.
    void CalculaComposicao(double rendimento, double qtde);
    // True when the open composition has the product as one of its own raw materials (not a
    // reprocessing row).
    bool FazParteDaComposicao(int materiaPrima) const;
    // A reprocessing raw material in the open composition: its row edited, or one appended,
    // with the reprocessing quantity available, the quantity per batch and the purchase cost.
    void IncluiReprocesso(int materiaPrima, const QString &prodes, const QString &uvedes,
                          const QString &proref, double disponivel, double qtde,
                          double custoCompra);
    // The reprocessing row of that raw material taken out of the open composition.
    void RemoveReprocesso(int materiaPrima);

    // The save (see the .cpp); returns the order's number.
    int Gravar(const QString &observacao);
    // Logical deletion ("EX") with the reservation released.
    void Exclui();
    // The status of the order in the database ("" when it has none).
    QString StatusGravado() const;

private:
    struct TItemAnterior
    {
        int Produto;
        int MateriaPrima;
    };
    void QueryOPNewRecord(TDataSet &d);
    void QueryOPBeforePost(TDataSet &d);
    void QueryOPIAfterScroll(TDataSet &d);
    void QOpiMpCalcFields(TDataSet &d);
    void QueryProMPCalcFields(TDataSet &d);
    void FiltraMateriasPrimas(int produto);
    void EnviaAviso(int opcod, const QString &observacao);
    int GravaPostada(bool novo, const QString &observacao);

    std::vector<TItemAnterior> anterior_;
    int produtoComposicao_ = 0;
};
