#pragma once

#include <QObject>

#include <QMap>
#include <QPair>

class TDataSource;
class TForm;
class TQuery;
class TUpdateSQL;

// The datasets of one import proposal, on the shared connection with cached updates: the header
// (pi, by picod), its items (pii, with the product's description and reference and the
// packaging's description) and its other expenses (piod). The rules run at every post of the
// header: items required, the status, the FOB rate with the PTAX spread, the key of a new
// proposal, and the items' freight, discount and share of the other expenses. The proposal
// screen creates one; TServicoPropImportacao saves and deletes through it.
class TDMPropImportacao : public QObject
{
    Q_OBJECT
public:
    explicit TDMPropImportacao(QObject *parent = nullptr);

    TQuery *QPI = nullptr, *QPII = nullptr, *QPIOD = nullptr;
    TUpdateSQL *UsPI = nullptr, *UsPII = nullptr, *UsPIOD = nullptr;
    TDataSource *DsPI = nullptr, *DsPII = nullptr, *DsPIOD = nullptr;

    // The screen whose code panel shows the current proposal (none: nothing shown).
    TForm *Tela = nullptr;
    // Whether the current proposal's supplier is outside Brazil (country not 1058, or none);
    // set at every scroll of the header, read by the screen.
    bool FornecedorEstrangeiro = false;

    // The items' freight (the header's per unit when the item has none), discount (the unit
    // discount typed, times the quantity, once) and share of the other expenses (the expense
    // rows plus the header's, by the items' value, in cents, the remainder on the first item).
    void DistribuiDespesasItens();

    void QPINewRecord();
    void QPIBeforePost();
    void QPIAfterScroll();
    void QPIAfterDelete();
    void QPIINewRecord();
    void QPIICalcFields();
    void QPIODNewRecord();
    void QPIODCalcFields();

private:
    // The line discount each item's piivldesc held after its last product (key: product and
    // packaging): a value still equal to it is not multiplied again.
    QMap<QPair<int, int>, double> descontosLinha_;
    void GuardaDescontosLinha();
};
