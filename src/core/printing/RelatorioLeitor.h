#pragma once

#include "core/printing/RelatorioPrograma.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The companion report reader: the reports whose address the server builds
// ("f_retornar_url_jasperreader": "…?relatorio=<name>&NAME=value…") and that the program draws
// itself, in the preview, instead of sending the address to the system's browser
// (AbreLeitorRelatorio, AbreRelatorioNavegador in RelatorioJasper.h).

// The address's pairs as the report reads them: the callers of the reader may send a contract of
// their own (other choice numbers, say); empty: the pairs as they came.
using TTraducaoLeitor = std::function<QStringList(const QStringList &pecas)>;

// Registers a report for the reader under its name (as NomeRelatorioPrograma writes it);
// registering null takes the name out.
void RegistrarRelatorioLeitor(const QString &nome,
                              std::shared_ptr<const TRelatorioPrograma> projeto,
                              TTraducaoLeitor traducao = {});
bool RelatorioLeitorRegistrado(const QString &nome);
// Every name registered for the reader, sorted.
QStringList RelatoriosLeitorRegistrados();

// The report named by an address and its other pairs, decoded, as "NAME=value" in their order;
// false when the address names no report ("relatorio" missing or empty).
bool LeEnderecoLeitor(const QString &endereco, QString &relatorio, QStringList &pecas);

// Draws a report registered for the reader into the preview with those pairs (translated by its
// registration). False when the name is not registered for the reader, or when drawing failed
// (shown as GeraRelatorioPrograma shows it).
bool DesenhaRelatorioLeitor(const QString &relatorio, const QStringList &pecas);
