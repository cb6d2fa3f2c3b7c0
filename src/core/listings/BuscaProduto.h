#pragma once

#include <QList>
#include <QString>

class QObject;
class QWidget;
class TField;

// The product of an order or invoice line is typed in one edit as its code, its reference or
// the barcode of a packaging; the caption of a mode button next to it says which: "Pro." the
// product code, "Ref." the reference, anything else a barcode. A product counts only when it
// is saleable in the session's company (a stock row with estdispven 'S' and a sold sale unit,
// uvecom 'S').

// Resolves the typed product into product code, sale unit (edits[0] and edits[1]) and the
// description (descricoes[0]: section, brand and packaging). One sold sale unit fills
// everything; several open the packaging listing; nothing found opens the product listing
// sqlLista. The order's context (contexto, flag, plano, cliente) does not change the search.
// True when a product was resolved. A sale unit or product code that is not a whole number
// raises EConvertError.
bool BuscaProdutoEmbalagem(const QString &contexto, bool flag, int plano, int cliente,
                           const QList<QWidget *> &edits, QObject *botaoModo,
                           const QString &sqlLista, const QList<QWidget *> &descricoes);

// Replaces a known product reference typed in the edit (or held by the field) with the
// product code: among the products of the supplier in the company when parceiro > 0,
// otherwise among all products. An unknown reference that is a whole number stays, for the
// code lookup that follows; any other unknown text shows "Refência não cadastrada." and is
// cleared.
void ResolveReferenciaProduto(QWidget *edit, int parceiro, int empresa);
void ResolveReferenciaProduto(TField *campo, int parceiro, int empresa);
