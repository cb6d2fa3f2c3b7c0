#pragma once

#include "finance/documents/FormEstornoDocumentos.h"

#include <QPointer>
#include <QString>

// "Estorno de Custódia de cheque a Receber" (classic item "Finestcustche", form key
// "formestcustcheque"; one instance, a plain form with its own taskbar button): the receivable
// cheques in custody of every company listed, ticked, and taken out of custody one by one by
// TServicoCustodia, each with its own company; the ones left in custody are named at the end
// with their reason. A collection type found selects at once.
class TFormEstCustCheque : public TFormEstornoDocumentos
{
    Q_OBJECT
public:
    explicit TFormEstCustCheque(QWidget *parent = nullptr);
    ~TFormEstCustCheque() override;

    void FormCreate(QObject *sender) override;
    void FormDestroy(QObject *sender);
    void tbGravarClick(QObject *sender) override;

    // The checks before the reversal over the ticked rows; true to go on.
    bool ValidaEstorno();

    // The selection statement of the cheques in custody, before the filters' conditions.
    static QString SQLDocumentos();

protected:
    QString SQLPesquisa(const QString &tabela, int tipo) const override;
};

extern QPointer<TFormEstCustCheque> FormEstCustCheque;
