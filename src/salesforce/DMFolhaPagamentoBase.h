#pragma once

#include "salesforce/FolhaPagamento.h"

#include <QObject>
#include <QString>

#include <functional>

class TDataSet;
class TDataSource;
class TField;
class TQuery;

// What the data modules of both payroll screens share: one payroll of the screen's kind
// (`folhatipo`), its header (QFolha, by folhacod) and its employee list (QIFolha).
// - QFolha: the header's columns the screen gives; a new header has code 0, "A" and the screen's
//   kind. Its cache is never applied: the save (Gravar) writes the header and every row of the
//   list in one transaction (GravarCabecalhoFolha), then reads the header again; a refusal
//   leaves the header in edit as typed. A delete writes at once (ExcluirFolhaPagamento) and a
//   refused one brings the row back.
// - QIFolha: the screen's list statement, cached; rows are edited in the grid and never written
//   through the dataset; a new row is refused silently.
class TDMFolhaPagamentoBase : public QObject
{
    Q_OBJECT
public:
    ~TDMFolhaPagamentoBase() override;

    TQuery *QFolha;
    TDataSource *dsFolha;
    TQuery *QIFolha;
    TDataSource *dsIFolha;

    QString TipoFolha() const { return tipoFolha_; }
    int CodigoFolha() const;

    // Reopens QFolha on that payroll (another kind's payroll, or none, shows no row).
    void AbrirFolha(int folhacod);
    // Reopens QIFolha for the current header: the payroll month and the year.
    virtual void CarregarFuncionarios(int mes, int ano);

    // Writes the header being inserted or altered and the list; on success the header is read
    // again (browse) and its code returned. The required fields are tested first.
    int Gravar();

protected:
    // `colunasFolha` the header's columns ("*" or a list), `sqlLista` the list's statement
    // (parameters as ParametrosFuncionariosFolha). The header's shared fields are declared here;
    // the screen's module declares the rest and the list's fields.
    TDMFolhaPagamentoBase(QObject *owner, const QString &tipoFolha, const QString &colunasFolha,
                          const QString &sqlLista);

    // The list's fields both lists have: chk (the mark, "X"), funparcod, pardes,
    // funcentrocustocod, folhaivalida; the mark field is returned.
    TField &AdicionaCamposLista();

    // `linha` on every row of the list, the controls frozen, the current row kept.
    void PercorrerLista(const std::function<void()> &linha);

    // The screen's part of the save: its header values into `cabecalho`, then
    // GravarCabecalhoFolha with its rows.
    virtual int GravarCabecalho(TCabecalhoFolha &cabecalho) = 0;

private:
    void QFolhaNewRecord(TDataSet &dataSet);
    void QFolhaBeforeDelete(TDataSet &dataSet);
    void QFolhaAfterDelete(TDataSet &dataSet);

    QString tipoFolha_;
    int excluindo_ = 0;
};
