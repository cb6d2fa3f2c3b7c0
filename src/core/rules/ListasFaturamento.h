#pragma once

#include <QDate>
#include <QString>

#include <list>
#include <map>
#include <set>

// Balance of one stock batch during an invoicing run; `quantidade` starts at the batch's stock
// and the run subtracts what it allocates, so later items see what was already taken.
struct NoLote
{
    int ltid = 0;
    QString ltnumero;
    int ltprocod = 0;
    double quantidade = 0; // remaining quantity
    QDate ltvalidade;
    QString ltclassificacao;
    int ltempparcod = 0;
};

// A group of order items that go onto one invoice line. Equal nodes: same order, product,
// fiscal operation, plan, charge type, extension, guarantor, party and destination UF (the tax
// group, the CFOP and the operation species are carried, not compared).
struct NoPro
{
    int pvipvcod = 0;
    int pviprocod = 0;
    int pvopnfcod = 0;
    int gtcod = 0; // tax group read for the item
    int pvppcod = 0;
    int pvtccod = 0;
    int pvclippprorrog = 0;
    int pvavalparcod = 0;
    int pvparcod = 0;
    int cfopcod = 0; // CFOP chosen for the item
    QString uf;      // destination UF, up to 2 characters
    QString opnfesp; // species of the fiscal operation
};

// A group of orders that go onto one invoice: as NoPro without the product.
struct NoGN
{
    int pvipvcod = 0;
    int pvopnfcod = 0;
    int pvppcod = 0;
    int pvtccod = 0;
    int pvclippprorrog = 0;
    int pvavalparcod = 0;
    int pvparcod = 0;
    double pv_indice = 0;
    QString uf;
    QString opnfesp;
};

// The six work lists of one invoicing run from orders. Created empty when the run starts and
// released by it. Node lists are searched from the newest node (the head) and the first equal
// node is taken; returned nodes stay valid until their list is released.
class ListasFaturamento
{
public:
    // Batch balances, keyed by batch id.
    NoLote *InsereNoLote(int ltid, const QString &ltnumero, int ltprocod, double quantidade,
                         const QDate &ltvalidade, const QString &ltclassificacao, int ltempparcod);
    NoLote *LocalizaNoLote(int ltid);
    void LiberaListaNoLote();

    // Invoice-line groups. InsereNoPro adds `no` at the head unless an equal node exists, in
    // which case the order is registered as having a repeated item group. Returns the node in
    // the list (the new one or the equal one found).
    NoPro *InsereNoPro(const NoPro &no);
    NoPro *LocalizaNoPro(int pvipvcod, int pviprocod, int pvopnfcod, int pvppcod, int pvtccod,
                         int pvclippprorrog, int pvavalparcod, int pvparcod, const QString &uf,
                         bool registra);
    void LiberaListaNoPro();

    // Invoice groups.
    NoGN *InsereNoGN(const NoGN &no);
    NoGN *LocalizaNoGN(int pvipvcod, int pvopnfcod, int pvppcod, int pvtccod, int pvclippprorrog,
                       int pvavalparcod, int pvparcod, const QString &uf);
    void LiberaListaNoGN();
    // Nodes from the head (newest first), for the run's passes over the groups.
    const std::list<NoGN> &ListaNoGN() const { return noGN_; }
    const std::list<NoPro> &ListaNoPro() const { return noPro_; }

    // Orders with a repeated item group (each once, in the order registered).
    void RegistraPedidoItemRepetido(int pvipvcod);
    bool LocalizaPedidoItemRepetido(int pvipvcod) const;
    const std::list<int> &PedidosItemRepetido() const { return pedidosItemRepetido_; }
    void LiberaListaPedidosItemRepetido();

    // Orders whose notes were already copied to an invoice.
    void RegistraPedidoComObservacao(int pvipvcod);
    bool PedidoComObservacao(int pvipvcod) const;
    void LiberaListaPedidosComObservacao();

    // Destination UF of each order: the first UF registered stays.
    void RegistraUFPedido(int pvipvcod, const QString &uf);
    bool RetornaUFPedido(int pvipvcod, QString &uf) const; // '' and false when absent
    void LiberaListaUFPedidos();

private:
    std::list<NoLote> noLote_;
    std::list<NoPro> noPro_;
    std::list<NoGN> noGN_;
    std::list<int> pedidosItemRepetido_;
    std::multiset<int> pedidosComObservacao_;
    std::map<int, QString> ufPedidos_;
};
