#pragma once

#include "fiscal/rules/FormTributacao.h"

// "Tributação de Entrada" (form key "formtribentr"): the entry rules (tribentr) of the current
// company by supplier and product. The twin of the rules by product with its differences: the
// master list is the suppliers; the rule rows are each supplier's products (`fpe` × `est`),
// one per operation the pair has a rule for, one red row for a pair without any; a rule holds
// seven values (operation, ICMS, benefit and ST aliquots, IVA, CFOP, CST), of which F7/F8
// repeat the ICMS aliquot, the CFOP and the CST. The goods-receipt entry items read and write
// the same rules. One instance (FormTribEntrada).
class TFormTribEntrada : public TFormTributacao
{
    Q_OBJECT
public:
    explicit TFormTribEntrada(QWidget *parent = nullptr);

    TDBGrid *DBGridTribEntr() const { return DBGridTribUF; }

    void RepeteValoresEntradaEstados(bool sobrescreve) { RepeteGrupoEstados(sobrescreve); }
    void RepeteValoresEntradaTodos(bool sobrescreve) { RepeteGrupoTodos(sobrescreve); }
    void QTribUFBeforePost(TDataSet &dataSet) override; // QTribEntrBeforePost
    // GravaLinhaEntrada: the rule as loaded (company, product, supplier and operation) is
    // deleted and the row's values inserted under its operation; another rule of the pair
    // under that operation, or another station's, is replaced.
    void GravaLinhaTributacao(TCommandBatch &lote) override;
};

extern QPointer<TFormTribEntrada> FormTribEntrada;
