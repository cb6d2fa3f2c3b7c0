#pragma once

#include "salesforce/DMFolhaPagamentoBase.h"

#include <QList>
#include <QStringList>

// The data of one simple payroll (TDMFolhaPagamentoBase): QFolha every column of the header, the
// charge type required; QIFolha the simple list (SQLFuncionariosFolha), salarioLiq calculated
// from the five values (TPoliticaFolhaPagamento). Its save takes the payroll account from the
// configuration (GravarFolhaPagamento). Owned by the screen.
class TDMFolhaPagamento : public TDMFolhaPagamentoBase
{
    Q_OBJECT
public:
    explicit TDMFolhaPagamento(QObject *owner = nullptr,
                               const QString &tipoFolha = QStringLiteral("S"));
    ~TDMFolhaPagamento() override;

    // The list's rows as they stand (unsaved edits and marks included).
    QList<TItemFolha> Itens();

    // `percentual` % on the field of every row of the list (rounded to the cent, halves away from
    // zero), the controls frozen meanwhile.
    void AjustarPercentual(TField &campo, double percentual);

    // The five money fields of the list, in the grid's order.
    static QStringList CamposValores();

protected:
    int GravarCabecalho(TCabecalhoFolha &cabecalho) override;

private:
    void QIFolhaCalcFields(TDataSet &dataSet);

    TField *valores_[5] = {}; // the list's five money fields, in CamposValores' order
    TField *liquido_ = nullptr;
};
