#pragma once

#include "finance/receivables/FormRenDoc.h"

#include <QPointer>
#include <QString>

// "Renegociação de Títulos" / "RENEGOCIAÇÃO DE VALES" (classic item "FinCRManValeRen", form key
// "formrendocvale"): the open vouchers ("CRV" of a collection type of kind "VL") of the company
// paid back by new documents, on the renegotiation base. A changed debtor selects at once; the
// new rows need the document number of a cheque, bill, promissory note or bank slip and a
// cheque's bank, agency and account; the save compares the totals alone, writes the values as
// typed, moves no client credit, empties a bank slip's own number and posts the money of a
// document settled at once to the "RETORNO DE VALE" account.
class TFormRenDocVale : public TFormRenDoc
{
    Q_OBJECT
public:
    explicit TFormRenDocVale(QWidget *parent = nullptr);

    void FormCreate(QObject *sender) override;

protected:
    QString TituloJanela() const override;
    QString TituloPainel() const override;
    QString TipoConta() const override { return QStringLiteral("RECEBER"); }
    QString TiposDocumento() const override { return QStringLiteral("('CRV')"); }
    QStringList StatusRecusados() const override;
    TRegrasRenegociacao Regras() const override;
    QString TipoNovoDocumento() const override { return QStringLiteral("CRV"); }
    QString CondicaoSelecao() const override { return QStringLiteral(" and tc.tctdoc = 'VL'"); }
    void FiltroValor(TFiltroSelecao &filtro, const QString &coluna,
                     const QString &texto) const override;
    void VerificaNovoDocumento(TDataSet &linha) override;

private:
    QString parceiroSelecionado_;
};

extern QPointer<TFormRenDocVale> FormRenDocVale;
