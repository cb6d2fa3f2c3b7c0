#pragma once

#include "salesforce/FolhaPagamento.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class TDataSet;
class TDataSource;
class TField;
class TQuery;

// The data of one payroll of one screen (`folhatipo`): its header (QFolha, by folhacod) and its
// employee list (QIFolha). Owned by the screen.
// - QFolha: a new header has code 0, "A" and the screen's kind. Its cache is never applied: the
//   save (Gravar) writes the header and every row of the list in one transaction
//   (GravarFolhaPagamento), then reads the header again; a delete writes at once
//   (ExcluirFolhaPagamento) and a refused one brings the row back.
// - QIFolha: the list's statement (SQLFuncionariosFolha), cached; rows are edited in the grid and
//   never written through the dataset; a new row is refused silently. salarioLiq is calculated
//   from the five values (TPoliticaFolhaPagamento).
class TDMFolhaPagamento : public QObject
{
    Q_OBJECT
public:
    explicit TDMFolhaPagamento(QObject *owner = nullptr,
                               const QString &tipoFolha = QStringLiteral("S"));
    ~TDMFolhaPagamento() override;

    TQuery *QFolha;
    TDataSource *dsFolha;
    TQuery *QIFolha;
    TDataSource *dsIFolha;

    QString TipoFolha() const { return tipoFolha_; }
    int CodigoFolha() const;

    // Reopens QFolha on that payroll (another kind's payroll, or none, shows no row).
    void AbrirFolha(int folhacod);
    // Reopens QIFolha for the current header: the payroll month and the year.
    void CarregarFuncionarios(int mes, int ano);
    // The list's rows as they stand (unsaved edits and marks included).
    QList<TItemFolha> Itens();

    // Writes the header being inserted or altered and the list; on success the header is read
    // again (browse) and its code returned. The required fields are tested first. A refusal goes
    // on to the caller with the header still in edit as typed.
    int Gravar();

    // `percentual` % on the field of every row of the list (rounded to the cent, halves away from
    // zero), the controls frozen meanwhile.
    void AjustarPercentual(TField &campo, double percentual);

    // The five money fields of the list, in the grid's order.
    static QStringList CamposValores();

private:
    // `linha` on every row of the list, the controls frozen, the current row kept.
    void PercorrerLista(const std::function<void()> &linha);
    void QFolhaNewRecord(TDataSet &dataSet);
    void QFolhaBeforeDelete(TDataSet &dataSet);
    void QFolhaAfterDelete(TDataSet &dataSet);
    void QIFolhaCalcFields(TDataSet &dataSet);

    QString tipoFolha_;
    int excluindo_ = 0;
    TField *valores_[5] = {}; // the list's five money fields, in CamposValores' order
    TField *liquido_ = nullptr;
};
