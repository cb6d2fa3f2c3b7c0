#pragma once

#include <QObject>
#include <QPointer>

class TDataSource;
class TQuery;

// The product search of the sales order keeps its result here between searches: the query
// QueryPro (its statement is built by TFormPVBuscaPro), its source DsPro and the grid column
// that was selected when the search last closed. Created once at start-up, alive until the
// program ends.
class TDMPVBuscaPro : public QObject
{
    Q_OBJECT
public:
    explicit TDMPVBuscaPro(QObject *parent = nullptr);
    ~TDMPVBuscaPro() override;

    TQuery *QueryPro;
    TDataSource *DsPro;
    int UltimaColuna = 0;
};

// The module while it exists.
extern QPointer<TDMPVBuscaPro> DMPVBuscaPro;

// DMPVBuscaPro, created (owned by the application object) when there is none.
TDMPVBuscaPro &DMPVBuscaProCompartilhado();

// Registers the shared data modules of the sales orders with start-up (TDMPVBuscaPro,
// TDMPVBalcaoBuscaPro).
void RegistrarDataModulesVendas();
