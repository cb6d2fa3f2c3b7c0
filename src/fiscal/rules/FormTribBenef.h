#pragma once

#include "fiscal/rules/FormTributacao.h"

// "Tributação por Benefício" (form key "formtribbenef"): the rules by product and benefit
// (tribbenef). The twin of the rules by product with its differences: every combination of
// regime and states is multiplied by every benefit of the register; the rule rows are queried
// for the current product only and split into one tab per regime (a local filter); there is no
// editing mode and no "&Gravar": each posted row is written at once, its delete and insert in
// one transaction. One instance (FormTribBenef).
class TFormTribBenef : public TFormTributacao
{
    Q_OBJECT
public:
    explicit TFormTribBenef(QWidget *parent = nullptr);

    TPageControl *PageControl2; // one tab per regime: "1 - Lucro Real" …
    QList<TDBGrid *> GradesRegime;

    void tbBuscarClick(QObject *sender) override;
    void QMestreAfterScroll(TDataSet &dataSet) override;
    void QTribUFBeforePost(TDataSet &dataSet) override;
    void PageControl2Change(QObject *sender);

private:
    QString sqlRegras_;
    QHash<QString, Variant> valores_;
};

extern QPointer<TFormTribBenef> FormTribBenef;
