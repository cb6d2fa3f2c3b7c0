#pragma once

#include "platform/rtl/Variant.h"

#include <QDateTime>
#include <QList>
#include <QString>

class TDatabase;

// A loading built by order: what the loading-by-order screen hands the save.
struct TDadosCarregamento
{
    int Empresa = 0;
    Variant Veiculo = Variant::Null();    // vei, Null: none
    Variant Motorista = Variant::Null();  // mot, Null: none
    Variant Conferente = Variant::Null(); // conferente, Null: none
    QString Observacao;
    QDateTime Cadastro; // the workstation's date and time (carcadhorario, the orders' pvalthorario)
};

struct TCarregamentoMontado
{
    int Codigo = 0;
    int Numero = 0;
    int Pedidos = 0;
};

// What makes an order free for a loading, checked under the orders' locks: in no loading (NULL
// or 0), not blocked, and
struct TRegraPedidosLivres
{
    Variant Empresa = Variant::Null(); // of this company only (Null: of any)
    // The status its own company's loading mode admits ('A' "AA", 'M' "MP", 'F' "FT", other
    // none); false: "AA".
    bool StatusDoModo = false;
    // Released by the order's blind check, unless its operation moves the book stock only.
    bool ConferenciaCega = false;
};

// The conditions of TRegraPedidosLivres as SQL over pv and opnf columns named with `prefixo`
// (e.g. "t."): the status its company's loading mode admits, and the blind check by order.
QString CondicaoStatusCarregavel(const QString &prefixo = QString());
QString CondicaoConferenciaCega(const QString &prefixo = QString());

// Loadings of orders, GUI-free, on any workstation's connection (`banco`; the shared one when
// null). Every transaction takes its rows in the program's lock order: the loading, then its
// orders (code order), then their invoices.
class TServicoCarregamento
{
public:
    TServicoCarregamento(int carregamento, int empresa);

    // Removes the loading with the reason: in one transaction, the loading row is locked and its
    // availability decided under the lock (the loading's company's confexccarmap "S": only "FT"
    // refuses, else "FT" and "MP"; a loading already removed or unknown refuses too) with
    // "Exclusão Cancelada! Este carregamento não mais está disponível para exclusão."; its orders
    // are locked, then their invoices; the loading takes "EX" with the reason, the user and the
    // action "EXCLUSÃO"; each order takes the status of its company's confcarregpvsta ('A' "AA",
    // 'M' "MP", 'F' "FT", else "AB" when the user's company blocks orders, "AA" when not), keeps
    // the loading in pvcarcodorig and leaves it (pvcarcod null); the invoices of its orders that
    // were billed leave it (nfcarcod null). Raises on refusal or database error; writes nothing
    // then.
    void ExcluirCarregamento(int motivo, TDatabase *banco = nullptr) const;

    // The save of a loading by order: in one transaction, a new loading row (code from
    // car_carcod_seq, number from the company's series, status "MT", cartf "F", action
    // "CARREGAMENTO VIA PEDIDO BALCAO", the user and dados.Cadastro); then the orders of the
    // list, locked in code order, must still be "AA", in no loading and not blocked, else
    // "Pedidos não mais disponíveis para o carregamento: " + their codes and nothing is written;
    // they take "MT", the loading, the value of their quantities to load, the user and
    // dados.Cadastro (the server's time, as the screen reads it).
    static TCarregamentoMontado MontarCarregamento(const TDadosCarregamento &dados,
                                                   const QList<int> &pedidos,
                                                   TDatabase *banco = nullptr);

    // The counter order's deletion with a reason: in one transaction, its loading row locked
    // first, then the order's deletion (TServicoExclusaoPV: the order, its client and stock
    // locks), then, when no other live order (not "EX") of the company is in that loading, the
    // loading removed
    // ("EX", the reason, the user, "EXCLUSÃO").
    // The counter's rule on the stored status (RecusaStatusPedidoBalcao), checked under the
    // order's lock: an order at the cash register's loading ("MT") may go.
    static void ExcluirPedidoBalcao(int pedido, int empresa, int motivo, const QString &texto,
                                    TDatabase *banco = nullptr);

    // Locks the orders (code order) inside the caller's transaction on `banco` and returns the
    // codes, ascending, of those that no longer exist or are no longer free by `regra`.
    static QList<int> TravarPedidosLivres(TDatabase &banco, const QList<int> &pedidos,
                                          const TRegraPedidosLivres &regra);

private:
    int carregamento_;
    int empresa_;
};

// The counter order screen's refusal of an alteration or deletion (`acao`: "alteração" or
// "exclusão") on the stored status: "MP" unless the user may alter mapped orders, "CX", "FT";
// empty when the status allows it.
QString RecusaStatusPedidoBalcao(const QString &sta, const QString &acao, bool podeAlterarMapeado);
