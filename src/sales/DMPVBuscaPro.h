#pragma once

#include "platform/db/DBTypes.h"

#include <QObject>
#include <QPointer>

#include <initializer_list>

class TDataSource;
class TQuery;

// What a product search of the order screens keeps between searches: the query QueryPro (its
// statement is built by the search dialog), its source DsPro and the grid column that was
// selected when the search last closed. Each search's module names its fields; created once at
// start-up, alive until the program ends.
class TDMBuscaProdutoPV : public QObject
{
    Q_OBJECT
public:
    ~TDMBuscaProdutoPV() override;

    TQuery *QueryPro;
    TDataSource *DsPro;
    int UltimaColuna = 0;

protected:
    // A field of QueryPro, in its order: name, type, size (text fields) and label (null: none).
    struct TCampo
    {
        const char *Nome;
        TFieldType Tipo;
        int Tamanho;
        const char *Rotulo;
    };
    // The module named `nome` with QueryPro's fields; `dinheiro` shown as "#,##0.00" (edited so
    // too with `edicao`).
    TDMBuscaProdutoPV(QObject *parent, const QString &nome, std::initializer_list<TCampo> campos,
                      std::initializer_list<const char *> dinheiro, bool edicao);
};

// The product search of the sales order.
class TDMPVBuscaPro : public TDMBuscaProdutoPV
{
    Q_OBJECT
public:
    explicit TDMPVBuscaPro(QObject *parent = nullptr);
    ~TDMPVBuscaPro() override;
};

// The module while it exists.
extern QPointer<TDMPVBuscaPro> DMPVBuscaPro;

// DMPVBuscaPro, created (owned by the application object) when there is none.
TDMPVBuscaPro &DMPVBuscaProCompartilhado();

// Registers the shared data modules of the sales orders with start-up (TDMPVBuscaPro,
// TDMPVBalcaoBuscaPro).
void RegistrarDataModulesVendas();
