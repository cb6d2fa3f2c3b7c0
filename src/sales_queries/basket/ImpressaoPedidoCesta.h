#pragma once

#include <QString>
#include <QStringList>

class TDataSet;

// The basket order's print datasets and its text layout for dot-matrix printers.

// QAuxPV: the order (:0) of the company (:1) with its seller, collection type, operation,
// client, locality and city.
QString SQLImpressaoPedidoCesta();
// QAuxPVI: the order's items (:0, company :1); the unit value of a packaging without a
// multiplier is the line's sale value.
QString SQLImpressaoItensPedidoCesta();

// The layout's lines: the shared order text (LinhasPedidoTexto, sales/ImpressaoPedido.h) over
// the two datasets above. `data` is the "Data" text (city and date in words), `formaPag` the
// payment plan shown.
QStringList LinhasPedidoTextoCesta(TDataSet &pedido, TDataSet &itens, const QString &data,
                                   const QString &formaPag, bool porta);

// The ESC/P sequences written first on a printer port: draft, 12 cpi, condensed, 1/6",
// skip-over-perforation off, 66/360".
QByteArray ControlePedidoTextoCesta();
