#pragma once

#include <QString>

#include <deque>

// One product grouping of an invoice (est_agrupamento = agrupamento.agr_id) as a grouped item
// line prints it: the grouping's reference, description, packaging and unit, the legend, CFOP,
// CST, unit value and ICMS rate of its first item, and the summed quantity and total.
struct TRegistroAgrupamento
{
    int Codigo = 0;
    QString Referencia;
    QString Descricao;
    QString Embalagem;
    QString Legenda;
    QString Cfop;
    QString Cst;
    QString Unidade;
    double Quantidade = 0;
    double ValorUnitario = 0;
    double ValorTotal = 0;
    double AliquotaIcms = 0;
};

// The grouped items of one invoice: one record per grouping id. Items arrive by id descending
// and each new record goes to the front, so the list runs by id ascending. The grouping row is
// read once per id change.
class TAgrupamentosNota
{
public:
    // Adds an item to its grouping's record; true when the record is new (one more line).
    bool AcumulaAgrupamento(int codigo, const QString &legenda, const QString &cfop,
                            const QString &cst, double quantidade, double valorUnitario,
                            double valorTotal, double aliquotaIcms);
    // The record of a grouping id, or none.
    TRegistroAgrupamento *LocalizaAgrupamento(int codigo);
    void LiberaAgrupamentos();

    const std::deque<TRegistroAgrupamento> &Registros() const { return registros_; }

private:
    std::deque<TRegistroAgrupamento> registros_;
    // the grouping row last read
    TRegistroAgrupamento lido_;
    bool temLido_ = false;
};
