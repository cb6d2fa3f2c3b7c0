#pragma once

#include <QString>
#include <QStringList>

// The order printout of the customer-service screen ("&Pedido"): the report project
// "Pedido.RAV", drawn by the program from its data connections ("RvQPV" the order, "RvQPVI" its
// items, "RvQCli" the client, "RvQPar" his party, "RvQCliR" and "RvQCliBan" his references) and
// its parameters (ParametrosPedidoApoio).

extern const QString ProjetoPedidoApoio; // "Pedido.RAV"

// Registers "Pedido.RAV" with the print module (from RegistrarTelasCRM).
void RegistrarProjetoPedidoApoio();

// The project's parameters for an order of a company, names and values in the same order:
// "Data" (the company's city and the long date), the descriptions of the representative, plan
// and collection type, the company header "Daravovo1" … "Daravovo4", the client's three
// municipalities with the delivery and billing references, the operation, the five notes, the
// activity and `beneficio` (the fiscal benefit as the screen shows it). No such order: no rows
// to read, every value from the order empty.
struct TParametrosPedidoApoio
{
    QStringList Nomes;
    QStringList Valores;
    QString Valor(const QString &nome) const { return Valores.value(Nomes.indexOf(nome)); }
};
TParametrosPedidoApoio ParametrosPedidoApoio(int pedido, int empresa, const QString &beneficio);

// The statement of the printout's items (:0 the order, :1 its company).
QString SQLItensPedidoApoio();
