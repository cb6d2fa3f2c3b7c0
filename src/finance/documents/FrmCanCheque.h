#pragma once

#include "finance/documents/FrmChequeBase.h"

#include <QPointer>

// "Pagamento com Cheque" / "CANCELAMENTO DE CHEQUE": a payment made with one cheque of the
// company found with the documents it paid and undone (TServicoPagamentoCheque::Cancelar). One
// instance (FrmCanCheque), classic item "fincpcancpagcheque".
class TFrmCanCheque : public TFrmChequeBase
{
    Q_OBJECT
public:
    explicit TFrmCanCheque(QWidget *parent = nullptr);
    ~TFrmCanCheque() override;

    TToolButton *tbCancelar;

    void FormShow(QObject *sender) override;

    void tbBuscarClick(QObject *sender) override;
    void tbCancelarClick(QObject *sender);

    // The statement of the cheques offered: with documents, none of which is renegotiated,
    // settled or excluded; the number searched with "like" (:0).
    static QString SQLBuscaCheque();
};

extern QPointer<TFrmCanCheque> FrmCanCheque;
