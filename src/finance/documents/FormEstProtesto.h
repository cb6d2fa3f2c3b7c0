#pragma once

#include "finance/documents/TelaProtesto.h"

#include <QPointer>

// "Estorno de Protestos" (classic item "FinRecEstprotesto", tree key "formestprotesto"; kind "CR"
// receivables, any other payables): the open documents in a protest status ("EP", "PT", "NE"),
// marked and taken back to "LA" by EstornaSituacoesProtesto, with the protest value and office
// edited in their rows.
class TFormEstProtesto : public TTelaProtesto
{
    Q_OBJECT
public:
    explicit TFormEstProtesto(QWidget *parent = nullptr);
    ~TFormEstProtesto() override;

    QString TipoConta = QStringLiteral("CR");

    void FormShow(QObject *sender) override;

    void ToolButton3Click(QObject *sender);
    void tbGravarClick(QObject *sender);
    void Seleciona();
};

extern QPointer<TFormEstProtesto> FormEstProtesto;
