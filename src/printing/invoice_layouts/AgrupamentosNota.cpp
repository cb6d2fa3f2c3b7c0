/*
 * Merges invoice items that share a grouping id into one record. AcumulaAgrupamento keeps the
 * grouping row last read in lido_, then either adds to the record found or puts a filled copy of
 * lido_ at the front. LiberaAgrupamentos has to run between invoices, or the next one would add to
 * the previous sums.
 */
#include "printing/invoice_layouts/AgrupamentosNota.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

bool TAgrupamentosNota::AcumulaAgrupamento(int codigo, const QString &legenda, const QString &cfop,
                                           const QString &cst, double quantidade,
                                           double valorUnitario, double valorTotal,
                                           double aliquotaIcms)
{
    // temLido_ is tested as well because a blank lido_ has Codigo 0 and would match id 0 unread.
    if (!temLido_ || lido_.Codigo != codigo) {
        auto q = AbreConsultaSQL(QStringLiteral("select agr_id,agr_ref,agr_prodes,agr_embalagem,"
                                                "agr_un from agrupamento where agr_id=:0"),
                                 codigo);
        lido_ = TRegistroAgrupamento();
        lido_.Codigo = codigo;
        lido_.Referencia = q->FieldByName(QStringLiteral("agr_ref")).AsString();
        lido_.Descricao = q->FieldByName(QStringLiteral("agr_prodes")).AsString();
        lido_.Embalagem = q->FieldByName(QStringLiteral("agr_embalagem")).AsString();
        lido_.Unidade = q->FieldByName(QStringLiteral("agr_un")).AsString();
        temLido_ = true;
    }
    if (TRegistroAgrupamento *registro = LocalizaAgrupamento(codigo)) {
        // Quantities 2 and 3 give 5; unit value, rate and codes stay those of the first item.
        registro->Quantidade += quantidade;
        registro->ValorTotal += valorTotal;
        return false;
    }
    TRegistroAgrupamento novo = lido_;
    novo.Legenda = legenda;
    novo.Cfop = cfop;
    novo.Cst = cst;
    novo.Quantidade = quantidade;
    novo.ValorUnitario = valorUnitario;
    novo.ValorTotal = valorTotal;
    novo.AliquotaIcms = aliquotaIcms;
    registros_.push_front(novo);
    return true;
}

TRegistroAgrupamento *TAgrupamentosNota::LocalizaAgrupamento(int codigo)
{
    // The pointer returned survives a push_front on the deque, but not LiberaAgrupamentos.
    for (TRegistroAgrupamento &registro : registros_)
        if (registro.Codigo == codigo)
            return &registro;
    return nullptr;
}

void TAgrupamentosNota::LiberaAgrupamentos()
{
    registros_.clear();
    temLido_ = false;
}
