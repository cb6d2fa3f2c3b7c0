#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

// The statement callback of the lookups: tipo 1 asks for the statement that reads the
// descriptions of a code (the code as :0), tipo 2 for the listing statement (one condition
// "like :0" and an ORDER BY after it). Any other tipo leaves sql as it is.
using TSQLLookupEvent = std::function<void(QObject *sender, int tipo, QString &sql)>;

// Both statements of a lookup built from a table, its code column and its description
// columns, so that most screens need no callback of their own:
//   TCriadorSQL *sqlMarca = TCriadorSQL::Create("marcas", "marcascod",
//                                               "marcasdes as descricao", this);
//   TCriadorLookup::Create(EditMarcaCod, {EditMarcaDes}, bbMarca, sqlMarca->Callback());
// The names are the program's own, never typed text.
class TCriadorSQL : public QObject
{
    Q_OBJECT
public:
    TCriadorSQL(const QString &tabela, const QString &campoCodigo, const QString &camposDescricao,
                QObject *parent = nullptr);

    static TCriadorSQL *Create(const QString &tabela, const QString &campoCodigo,
                               const QString &camposDescricao, QObject *parent = nullptr);
    // Both statements from a complete SELECT whose first item is the code and whose other
    // items are the descriptions. Keywords and names are upper-cased; quoted literals and
    // quoted names keep their case. Statements with ORDER BY or GROUP BY are not supported.
    static TCriadorSQL *CreatePorSQL(const QString &sql, QObject *parent = nullptr);

    QString Tabela() const { return tabela_; }
    void SetTabela(const QString &tabela) { tabela_ = tabela; }
    QString CampoCodigo() const { return campoCodigo_; }
    void SetCampoCodigo(const QString &campo) { campoCodigo_ = campo; }
    QString CamposDescricao() const { return camposDescricao_; }
    void SetCamposDescricao(const QString &campos) { camposDescricao_ = campos; }

    // The kind-1 statement (descriptions by code) and the kind-2 statement (listing).
    QString SQLCodigo() const { return sqlCodigo_; }
    QString SQLListagem() const { return sqlListagem_; }

    // Rebuilds both statements from the table, code and description names.
    void MontaSQL();
    // The lookup callback: tipo 1 SQLCodigo, tipo 2 SQLListagem, others leave sql unchanged.
    void RetornaSQL(QObject *sender, int tipo, QString &sql) const;
    // RetornaSQL as a callback for the lookups; it does nothing once this object is gone.
    TSQLLookupEvent Callback() const;

private:
    explicit TCriadorSQL(QObject *parent) : QObject(parent) {}

    QString tabela_;
    QString campoCodigo_;
    QString camposDescricao_;
    QString sqlCodigo_;
    QString sqlListagem_;
};
