#pragma once

#include "core/printing/ImpressaoEtiquetas.h"
#include "platform/print/TFisETQ.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

// The label-printing module: the label printer FisETQ1 (EPL2 on "LPT1", inactive, until a
// layout says otherwise) and ImprimirEtiquetas. Start-up creates one (DMEtiqueta, registered as
// "TDMEtiqueta"); callers may create their own for a print.
class TDMEtiqueta : public QObject
{
    Q_OBJECT
public:
    explicit TDMEtiqueta(QObject *parent = nullptr);
    ~TDMEtiqueta() override;

    // Replaceable, so that a test can record the device's calls.
    std::unique_ptr<TFisETQ> FisETQ1;

    // Prints the labels of the layout `lecod` (layetiq, its texts, barcodes and boxes of the
    // current company) for the products, each as many times as its copies (the last entry of
    // a code counts; 1 for a product the list does not give), `lecolunas` labels a row, one
    // delivery per row, writing its progress through `memo`. `intervalo` is the device's
    // interval between deliveries during the run (0 afterwards).
    // - No layout (below 1) or no products: an information message, nothing else.
    // - Refused before anything is sent (Exception): a layout that does not exist, fewer than
    //   one column, a model other than ZPL II or EPL2, a view that ResolveViewEtiqueta refuses.
    // - A view that answers none of the products: a warning, then EAbort (the caller's code
    //   after the call does not run). Codes that are not numbers never reach the view.
    // Errors of the port raise to the caller; the device is deactivated all the same.
    void ImprimirEtiquetas(int lecod, const QList<TZebraItem> &produtos, int intervalo,
                           const TLogEtiquetas &memo);
};

// The module start-up created; null before it and after it is gone.
extern QPointer<TDMEtiqueta> DMEtiqueta;

// The layout's view name as the statements use it: it must name a table or view of the
// database (an optional schema, then the name, letters, digits and "_", case ignored as in an
// unquoted name) that has a column procod; the result is quoted as identifiers ("public"."x").
// Anything else raises Exception "View " + name + " não existe." (a quote or a semicolon never
// reaches a statement). The label printer and the layout editor both take the name from here.
QString ResolveViewEtiqueta(const QString &nome);
