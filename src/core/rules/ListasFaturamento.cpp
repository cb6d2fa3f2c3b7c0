/*
 * Holds the work lists of an invoicing run in memory: batch balances, line and invoice groups, and
 * marks kept per order. The insert methods search first and return the equal node when there is
 * one, so callers share and update a single node per key. UFs are cut to two characters on storing
 * and on searching, which keeps the comparisons consistent. Each list has its own release, and
 * releasing one leaves the others filled.
 */
#include "core/rules/ListasFaturamento.h"

#include <algorithm>

namespace {

// The lists keep the destination UF in two characters, as the run's records do.
QString UF2(const QString &uf)
{
    return uf.left(2);
}

// Compares the key fields alone; pv_indice and opnfesp may differ. The UFs are compared as they
// stand, so both must already be cut by UF2.
bool MesmoGrupo(const NoGN &a, const NoGN &b)
{
    return a.pvipvcod == b.pvipvcod && a.pvopnfcod == b.pvopnfcod && a.pvppcod == b.pvppcod &&
           a.pvtccod == b.pvtccod && a.pvclippprorrog == b.pvclippprorrog &&
           a.pvavalparcod == b.pvavalparcod && a.pvparcod == b.pvparcod && a.uf == b.uf;
}

} // namespace

NoLote *ListasFaturamento::InsereNoLote(int ltid, const QString &ltnumero, int ltprocod,
                                        double quantidade, const QDate &ltvalidade,
                                        const QString &ltclassificacao, int ltempparcod)
{
    // An existing batch is returned untouched and `quantidade` is ignored, so its running balance
    // survives: inserted with 10 and reduced by 4, it still holds 6 after a second insert with 10.
    if (NoLote *existente = LocalizaNoLote(ltid))
        return existente;
    // A std::list does not move its nodes, so pointers handed out earlier survive later
    // insertions.
    noLote_.push_front(
        NoLote{ltid, ltnumero, ltprocod, quantidade, ltvalidade, ltclassificacao, ltempparcod});
    return &noLote_.front();
}

NoLote *ListasFaturamento::LocalizaNoLote(int ltid)
{
    auto it = std::find_if(noLote_.begin(), noLote_.end(),
                           [ltid](const NoLote &no) { return no.ltid == ltid; });
    return it == noLote_.end() ? nullptr : &*it;
}

void ListasFaturamento::LiberaListaNoLote()
{
    noLote_.clear();
}

NoPro *ListasFaturamento::InsereNoPro(const NoPro &no)
{
    // Passing true marks the order as repeated when an equal node is found. That node keeps its
    // own gtcod, cfopcod and opnfesp; those in `no` are dropped.
    if (NoPro *igual =
            LocalizaNoPro(no.pvipvcod, no.pviprocod, no.pvopnfcod, no.pvppcod, no.pvtccod,
                          no.pvclippprorrog, no.pvavalparcod, no.pvparcod, no.uf, true))
        return igual;
    noPro_.push_front(no);
    // Without this cut, a longer UF would be stored whole and LocalizaNoPro, which compares two
    // characters, would not find it again.
    noPro_.front().uf = UF2(no.uf);
    return &noPro_.front();
}

NoPro *ListasFaturamento::LocalizaNoPro(int pvipvcod, int pviprocod, int pvopnfcod, int pvppcod,
                                        int pvtccod, int pvclippprorrog, int pvavalparcod,
                                        int pvparcod, const QString &uf, bool registra)
{
    const QString uf2 = UF2(uf);
    auto it = std::find_if(noPro_.begin(), noPro_.end(), [&](const NoPro &no) {
        return no.pvipvcod == pvipvcod && no.pviprocod == pviprocod && no.pvopnfcod == pvopnfcod &&
               no.pvppcod == pvppcod && no.pvtccod == pvtccod &&
               no.pvclippprorrog == pvclippprorrog && no.pvavalparcod == pvavalparcod &&
               no.pvparcod == pvparcod && no.uf == uf2;
    });
    if (it == noPro_.end())
        return nullptr;
    // Marks the order just when a node was found; with false the search changes nothing.
    if (registra)
        RegistraPedidoItemRepetido(pvipvcod);
    return &*it;
}

void ListasFaturamento::LiberaListaNoPro()
{
    noPro_.clear();
}

NoGN *ListasFaturamento::InsereNoGN(const NoGN &no)
{
    // On a match the first node's pv_indice and opnfesp stand, and no repetition is recorded,
    // unlike InsereNoPro.
    if (NoGN *igual = LocalizaNoGN(no.pvipvcod, no.pvopnfcod, no.pvppcod, no.pvtccod,
                                   no.pvclippprorrog, no.pvavalparcod, no.pvparcod, no.uf))
        return igual;
    noGN_.push_front(no);
    noGN_.front().uf = UF2(no.uf);
    return &noGN_.front();
}

NoGN *ListasFaturamento::LocalizaNoGN(int pvipvcod, int pvopnfcod, int pvppcod, int pvtccod,
                                      int pvclippprorrog, int pvavalparcod, int pvparcod,
                                      const QString &uf)
{
    // A temporary node carries the key to MesmoGrupo; its remaining fields keep their defaults
    // because they are not compared.
    NoGN chave;
    chave.pvipvcod = pvipvcod;
    chave.pvopnfcod = pvopnfcod;
    chave.pvppcod = pvppcod;
    chave.pvtccod = pvtccod;
    chave.pvclippprorrog = pvclippprorrog;
    chave.pvavalparcod = pvavalparcod;
    chave.pvparcod = pvparcod;
    chave.uf = UF2(uf);
    auto it = std::find_if(noGN_.begin(), noGN_.end(),
                           [&](const NoGN &no) { return MesmoGrupo(no, chave); });
    return it == noGN_.end() ? nullptr : &*it;
}

void ListasFaturamento::LiberaListaNoGN()
{
    noGN_.clear();
}

void ListasFaturamento::RegistraPedidoItemRepetido(int pvipvcod)
{
    // The search before adding keeps each order once while the list preserves the order of
    // registration, which a set would lose.
    if (!LocalizaPedidoItemRepetido(pvipvcod))
        pedidosItemRepetido_.push_back(pvipvcod);
}

bool ListasFaturamento::LocalizaPedidoItemRepetido(int pvipvcod) const
{
    return std::find(pedidosItemRepetido_.begin(), pedidosItemRepetido_.end(), pvipvcod) !=
           pedidosItemRepetido_.end();
}

void ListasFaturamento::LiberaListaPedidosItemRepetido()
{
    pedidosItemRepetido_.clear();
}

void ListasFaturamento::RegistraPedidoComObservacao(int pvipvcod)
{
    // Repeated calls for an order add further entries, which does not matter to
    // PedidoComObservacao: it asks whether there is at least one.
    pedidosComObservacao_.insert(pvipvcod);
}

bool ListasFaturamento::PedidoComObservacao(int pvipvcod) const
{
    return pedidosComObservacao_.count(pvipvcod) > 0;
}

void ListasFaturamento::LiberaListaPedidosComObservacao()
{
    pedidosComObservacao_.clear();
}

void ListasFaturamento::RegistraUFPedido(int pvipvcod, const QString &uf)
{
    ufPedidos_.emplace(pvipvcod, UF2(uf)); // keeps the first UF of the order
}

bool ListasFaturamento::RetornaUFPedido(int pvipvcod, QString &uf) const
{
    auto it = ufPedidos_.find(pvipvcod);
    // `uf` is overwritten even when the order is absent. The return value tells an absent order
    // from one registered with an empty UF.
    uf = it == ufPedidos_.end() ? QString() : it->second;
    return it != ufPedidos_.end();
}

// Afterwards the next RegistraUFPedido for an order sets its UF afresh.
void ListasFaturamento::LiberaListaUFPedidos()
{
    ufPedidos_.clear();
}
