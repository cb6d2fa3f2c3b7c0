#pragma once

#include <QObject>
#include <QPointer>

class TDataSource;
class TQuery;

// The counter product search keeps its result here between searches: QueryPro (its statement
// is built by TFormPVBalcaoBuscaPro), its source DsPro and the grid column selected when the
// search last closed. Created once at start-up, alive until the program ends.
class TDMPVBalcaoBuscaPro : public QObject
{
    Q_OBJECT
public:
    explicit TDMPVBalcaoBuscaPro(QObject *parent = nullptr);
    ~TDMPVBalcaoBuscaPro() override;

    TQuery *QueryPro;
    TDataSource *DsPro;
    int UltimaColuna = 0;
};

// The module while it exists.
extern QPointer<TDMPVBalcaoBuscaPro> DMPVBalcaoBuscaPro;

// DMPVBalcaoBuscaPro, created (owned by the application object) when there is none.
TDMPVBalcaoBuscaPro &DMPVBalcaoBuscaProCompartilhado();
