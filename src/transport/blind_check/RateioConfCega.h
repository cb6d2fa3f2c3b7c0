#pragma once

#include <QList>
#include <QString>

#include <optional>

// The quantity counted of one product and packaging spread over the order lines that asked for
// it, as the quantities to load. `atendidas` are the lines' attended quantities in order and
// `separada` the count. Each line keeps its attended quantity less the same share of the
// difference (cut towards zero); what the shares miss of the count goes to the first line, and
// as far as that would take a line below zero, to the next lines in order, so no line is left
// negative. Nothing is spread (nullopt) when the lines ask for nothing or for less than the
// count.
std::optional<QList<double>> RatearProduto(const QList<double> &atendidas, double separada);

// The check of one product's spread before the release: the count must not exceed what the
// lines ask for (`romaneio`) and the quantities to load must add up to the count. Empty when it
// holds, else the warning with the product named ("<code> - <description> <packaging>").
QString ValidarRateioProduto(double separada, double romaneio, double somaCarregar,
                             const QString &produto);
