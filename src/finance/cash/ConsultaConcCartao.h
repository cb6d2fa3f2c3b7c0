#pragma once

#include "core/printing/ListagemRelatorio.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The two lists of the card reconciliation (TFormConcCartao) as one statement builder, read by
// the screen's pages and by their reports ("ov_ext_conc_cartao_nao_conciliado",
// "ov_ext_conc_cartao_conciliado"), so both always select the same documents.

// What narrows a list: the screen's filter boxes, or the parameters of a report request.
struct TFiltroConcCartao
{
    // The reconciled documents (settled card documents of any company); otherwise the pending
    // ones of `Empresa` and of the kind chosen.
    bool Conciliados = false;
    std::optional<qint64> Empresa;
    // Pending only: the factoring documents instead of the card ones.
    bool Factory = false;
    // The date kind (0 issue, 1 due, 2 reconciliation) and its period, unless any date.
    bool QualquerData = true;
    int TipoData = 0;
    QDate De, Ate;
    // Parts of the invoice and document numbers.
    QString NotaFiscal, Documento;
    std::optional<qint64> Cliente, GrupoCliente, TipoCobranca;
    // Reconciled only: the settlement's register and employee.
    std::optional<qint64> CaixaBaixa, FuncionarioBaixa;
};

// The list's statement with its conditions bound; order it with OrdemConcCartao.
TConsultaRelatorio ConsultaConcCartao(const TFiltroConcCartao &filtro);
// The orderings of "Ordenação" ("Dt.Vencimento", "Dt.Emissão", "Nota Fiscal", "Nº Documento",
// "Cliente"): their titles, and the ordering of an index (the first for one out of range).
const QStringList &OrdensConcCartao();
QString OrdemConcCartao(int indice);
