#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class TDataSet;
class TDataSource;
class TField;
class TQuery;
class TUpdateSQL;

// The data of a purchase order (TFormPedCompra): the header QueryPC (`pc`, with the order's
// gross weight `pesototal`), its items QueryPCI (`pci`, with the product's description, the
// line's weight, IPI total and the calculated `vltotal`) and its instalments QueryPCPg (`pcpg`
// with the charge type's description), all cached until the order is saved.
class TDMPC : public QObject
{
    Q_OBJECT
public:
    explicit TDMPC(QObject *parent = nullptr);
    ~TDMPC() override;

    static inline const QString Banner = QStringLiteral("PEDIDO DE COMPRA [v25.05.26.01]");
    static inline const QString MensagemPedidoFechado =
        QStringLiteral("Este pedido não está mais aberto para alteração.");
    static inline const QString MensagemPedidoAlterado =
        QStringLiteral("Este pedido foi alterado por outro usuário. Busque-o novamente.");
    static inline const QString MensagemExclusaoCancelada =
        QStringLiteral("Exclusão Cancelada! Este pedido não mais está disponível para exclusão.");

    TQuery *QueryPC = nullptr;
    TUpdateSQL *UsPC = nullptr;
    TDataSource *DsPC = nullptr;
    TQuery *QueryPCI = nullptr;
    TUpdateSQL *USPCI = nullptr;
    TDataSource *DsPCI = nullptr;
    TQuery *QueryPCPg = nullptr;
    TUpdateSQL *UsPCPg = nullptr;
    TDataSource *DsPCPg = nullptr;

    // Run when a new order begins (the screen focuses the operation).
    std::function<void()> AoNovoPedido;

    void DataModuleCreate(QObject *sender);
    void QueryPCNewRecord(TDataSet &dataSet);
    void QueryPCBeforePost(TDataSet &dataSet);
    void QueryPCAfterScroll(TDataSet &dataSet);
    void QueryPCINewRecord(TDataSet &dataSet);
    void QueryPCPgNewRecord(TDataSet &dataSet);
    void QueryPCICalcFields(TDataSet &dataSet);

    // Loads an order by its number (closed when there is none).
    void AbrePedido(int pccod);

    // The amount the order's instalments must add up to: the products value plus the IPI.
    double ValorAPagar() const;
    // The instalments' values added up.
    double SomaParcelas() const;

    // Locates the instalment by its number and edits it, or appends one; writes charge type,
    // its description, value and due date; posts.
    void GravaParcela(int numero, int tipoCobranca, const QDate &vencimento, double valor,
                      const QString &descricaoCobranca);
    // Rebuilds the instalments from the order's plan for the payable amount (the saved ones of
    // the order first, then one per term of the plan over them). Nothing when the order has no
    // value.
    void GeraParcelasPlano(const QString &descricaoCobranca);

    // The save, one transaction owned by `dono` (joining one already open): the order's row
    // locked first and refused (MensagemPedidoFechado, MensagemPedidoAlterado) when it is no
    // longer open or another save changed it since it was loaded; then header, items,
    // instalments, the observation (when `gravaObservacao`) and the on-order stock of the
    // order's products (those removed too; stock rows last) in one batch. Any failure rolls all
    // of it back and leaves the caches as they were. The header must be posted already.
    void Gravar(const void *dono, bool gravaObservacao, const QString &observacao);

    // The logical deletion: one transaction that sets "EX" only while the order is still "AA"
    // (else MensagemExclusaoCancelada) and recomputes its products' on-order stock.
    void Exclui(const void *dono);

    // Adds (sinal 1) or subtracts (-1) the current item's contribution to the order's totals
    // and its weight to the order's gross weight.
    void MoveTotaisItem(double sinal);
    // Removes the current item from the order's cached items, its contribution taken out of
    // the totals first.
    void RemoveItem();

    // The products of the order's items (cache), ascending.
    std::vector<int> ProdutosDoPedido() const;

private:
    void ReabreDetalhes();
    std::vector<int> produtosCarregados_; // as saved, so that removed lines are recomputed too
    QDateTime alteracaoCarregada_;        // pcalthorario as loaded
    bool gravando_ = false;
};
