#pragma once

#include <QObject>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// What the small fleet registers (fleet categories, trip commission regions) share: one row of
// one table by its key, kept in cache and written by the screen's store.
// - New row: key 0.
// - Before post: the required fields, the register's own check (AntesGravar), then on insert
//   the key from the table's sequence.
// - Before delete: refused with the register's text when a trip commission uses the row.
// - After delete: written and committed at once; when the database refuses, the row comes
//   back and the refusal goes on.
class TDMRegistroFrota : public QObject
{
    Q_OBJECT
public:
    struct Definicao
    {
        QString Tabela;
        QString CampoChave;
        QString Sequencia;
        QString SQLUso; // ":0" the key; a row found refuses the deletion
        QString RecusaExclusao;
        QStringList Colunas; // written by the insert and the update, key first
    };

    TDMRegistroFrota(const Definicao &definicao, QObject *owner);
    ~TDMRegistroFrota() override;

    TDataSource *Ds = nullptr;
    TQuery *Q = nullptr;
    TUpdateSQL *Us = nullptr;

    void QNewRecord(TDataSet &dataSet);
    void QBeforePost(TDataSet &dataSet);
    void QBeforeDelete(TDataSet &dataSet);
    void QAfterDelete(TDataSet &dataSet);

    const Definicao &Def() const { return def_; }

protected:
    virtual void AntesGravar(TDataSet &) {}

private:
    Definicao def_;
};
