#pragma once

#include <QPointer>

class TDataSet;
class TDataSource;

// The dataset commands of a CRUD screen, on the dataset of one data source. Screens whose
// record is not a dataset row derive from it and override what differs.
class TControleCRUD
{
public:
    explicit TControleCRUD(TDataSource *dataSource);
    virtual ~TControleCRUD();
    TControleCRUD(const TControleCRUD &) = delete;
    TControleCRUD &operator=(const TControleCRUD &) = delete;

    TDataSource *DataSource() const;
    TDataSet *DataSet() const;

    // Insert on the dataset.
    virtual void Incluir();
    // Edit on the dataset.
    virtual void Alterar();
    // Post; pending cached updates are applied to the database and committed in the dataset;
    // then the dataset's AfterScroll runs. When applying fails the row goes back to editing
    // (the typed data stays on screen) and the error goes on to the caller.
    virtual void Gravar();
    // Cancel; then the dataset's AfterScroll runs (also when no row is left, so what the screen
    // shows beside the fields follows). After a failed apply, the changes that never reached the
    // database are dropped too.
    virtual void Cancelar();
    // Cancel, then close the dataset.
    virtual void CancelarEFechar();
    // Closes the dataset when open, sets every parameter to 0 and opens it (a query selecting
    // by key shows no record).
    virtual void Reabrir();
    // The dataset is open and its first field is neither NULL nor ''.
    virtual bool PossuiRegistro() const;

private:
    // Cancel, dropping what a failed apply left pending; the dataset (nullptr when none).
    TDataSet *CancelaDescartando();

    QPointer<QObject> dataSource_; // TDataSource
    bool aplicacaoFalhou_ = false;
};
