#pragma once

#include "platform/rtl/Variant.h"

#include <QObject>
#include <QString>
#include <QStringList>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// Told of the moments of a data module's dataset (attached by whoever wants to follow it).
class IObservadorDataModule
{
public:
    virtual ~IObservadorDataModule() = default;
    virtual void EstadoMudou(QObject *sender) = 0;
    virtual void AposCancelar(TDataSet &dataSet) = 0;
    virtual void AposExcluir(TDataSet &dataSet) = 0;
    virtual void AposEditar(TDataSet &dataSet) = 0;
    virtual void AposGravar(TDataSet &dataSet) = 0;
    virtual void AposRolar(TDataSet &dataSet) = 0;
    virtual void AntesExcluir(TDataSet &dataSet) = 0;
    virtual void AntesGravar(TDataSet &dataSet) = 0;
};

// Base of the data modules of one table: a query Q (cached updates, on dbvux), its update
// object US and a data source Ds (auto-edit off). A descendant designs Q (SQL and persistent
// fields, key first and description second) and US in its constructor, then calls
// DataModuleCreate(), which learns the table (from US's insert statement), the key names
// (the ":OLD_" parameters of US's modify statement), the sequence ("seq_" + table), the key and
// description fields and the listing and search statements.
class TDataModuleBase : public QObject
{
    Q_OBJECT
public:
    explicit TDataModuleBase(QObject *parent = nullptr);
    ~TDataModuleBase() override;

    TQuery &Q() const { return *q_; }
    TUpdateSQL &US() const { return *us_; }
    TDataSource &Ds() const { return *ds_; }

    // Restores the designed SQL and opens Q with the parameters.
    void Abrir(const Variant &params = Variant());
    // The designed SQL up to its first lower-case "where" (accents ignored), then " where " and
    // the condition; opened with the parameters.
    void AbrirComFiltro(const QString &condicao, const Variant &params = Variant());
    // Closes Q when open, assigns the parameters by position and opens it.
    void AbrirComParametros(const Variant &params = Variant());
    void Incluir(); // opens Q when closed, then inserts
    void Alterar(); // edits, unless already editing or inserting

    bool ValidarObrigatorios();
    // Validates, posts a pending edit and applies pending updates in a TControleTransacao
    // transaction owned by this module (the post's handlers and GravaDetalhes inside it; a
    // caller's open transaction is joined), tells the observer and, when
    // disparaAfterScroll, runs Q's AfterScroll. False when a required field is missing.
    bool Gravar(bool disparaAfterScroll);
    void AplicaAtualizacoes();

    void SetObservador(IObservadorDataModule *observador) { observador_ = observador; }
    IObservadorDataModule *Observador() const { return observador_; }

    QString NomeTabela() const { return nomeTabela_; }
    Variant NomesChave() const { return nomesChave_; }
    QString NomeSequencia() const { return nomeSequencia_; }
    QString CampoChave() const { return campoChave_; }
    QString CampoDescricao() const { return campoDescricao_; }
    QString SQLListagem() const { return sqlListagem_; }
    QString SQLPesquisa() const { return sqlPesquisa_; }
    QString SQLProjetado() const { return sqlProjetado_; }
    const QStringList &Mensagens() const { return mensagens_; }
    // Short noun of the module's record for messages ("o Caixa "), as the module names it.
    QString NomeRegistro() const { return nomeRegistro_; }

protected:
    // Learns the members from US and Q (see the class comment).
    void DataModuleCreate();
    void SetNomeRegistro(const QString &nome) { nomeRegistro_ = nome; }
    // Columns that name a row of another table, NULL for none (their foreign keys refuse 0): a
    // new row starts them NULL where the other numeric columns start at 0.
    void SetReferenciasOpcionais(const QStringList &campos) { referenciasOpcionais_ = campos; }

    // Q's AfterScroll handler; tells the observer.
    virtual void QAfterScroll(TDataSet &dataSet);
    // Runs inside the save transaction, after Q's updates were applied.
    virtual void GravaDetalhes();

private:
    void QBeforePost(TDataSet &dataSet);
    void QNewRecord(TDataSet &dataSet);

    TQuery *q_;
    TUpdateSQL *us_;
    TDataSource *ds_;
    IObservadorDataModule *observador_ = nullptr;
    QString nomeTabela_;
    Variant nomesChave_;
    QString nomeSequencia_;
    QString campoChave_;
    QString campoDescricao_;
    QString sqlListagem_;
    QString sqlPesquisa_;
    QString sqlProjetado_;
    QStringList mensagens_;
    QString nomeRegistro_;
    QStringList referenciasOpcionais_;
};
