#pragma once

#include "fiscal/rules/FormTributacao.h"

// "Tributação de Transferência entre Filiais" (form key "formtribtransf"): the operations
// (tribtransf) a transfer from one company to another uses, a main one and two alternatives.
// The twin of the rules by benefit with its differences: no filters; the master list is the
// active companies ("Empresa de Origem"), the rule rows every other company as destination,
// queried for the current origin; three code columns, each with its lookup of the origin's
// active exit transfer operations; every post written at once. One instance
// (FormTribEmpTransf).
class TFormTribEmpTransf : public TFormTributacao
{
    Q_OBJECT
public:
    explicit TFormTribEmpTransf(QWidget *parent = nullptr);

    TDBGrid *DBGridEmpTransf() const { return DBGridTribUF; }

    bool OperacoesVazias() const;
    void tbBuscarClick(QObject *sender) override;
    void QMestreAfterScroll(TDataSet &dataSet) override; // QEmpAfterScroll
    void QTribUFBeforePost(TDataSet &dataSet) override;  // QTribTransfBeforePost
    // ExcluiTributacaoTransf and, unless the three operations are empty,
    // InsereTributacaoTransf.
    void GravaLinhaTributacao(TCommandBatch &lote) override;

protected:
    QList<Variant> ParametrosLookupGrade() const override;
};

extern QPointer<TFormTribEmpTransf> FormTribEmpTransf;
