#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The data module of a register of the CRUD chain kept by customer relations: one cached query
// of its table by key ("select * from <table> where <key> = :0") with an update object keyed by
// the key (the insert and the update built from the fields before each post, the delete by the
// old key). One instance per open screen, owned by it (the name is cleared so that several exist).
// - New row: the key 0 and the focus field's control focused.
// - Before post: the required fields and the write statements; when inserting, the key the register
// gives (ChaveNova).
// - Before delete: the register's guard (AntesExcluir), which raises its text. The foreign keys
//   are the guarantee; their refusals read as the guards' texts.
// - After delete: written and committed at once; when writing fails the row comes back and the
//   error goes on.
class TDMCadastroCRM : public QObject
{
    Q_OBJECT
public:
    struct TConfiguracao
    {
        QString Tabela;
        QString Chave;
        QString CampoFoco; // focused on a new row
        QString NomeQuery;
        QString NomeFonte;
        QString NomeUpdate;
        std::function<void(TQuery &)> DeclaraCampos;
        std::function<void(TDataSet &)> ChaveNova;
        std::function<void(TDataSet &)> AntesExcluir;
    };

    TDMCadastroCRM(const TConfiguracao &configuracao, QObject *owner);
    ~TDMCadastroCRM() override;

    TQuery *Query;
    TUpdateSQL *Update;
    TDataSource *Fonte;

private:
    void QueryNewRecord(TDataSet &dataSet);
    void QueryBeforePost(TDataSet &dataSet);
    void QueryAfterDelete(TDataSet &dataSet);

    TConfiguracao configuracao_;
};
