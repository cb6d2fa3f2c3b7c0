/*
 * Settles the marked instalments of a loading in one of two ways, chosen by whether any document
 * was typed. A single pass over `parcelas` adds up the marked value, collects the keys to lock and
 * keeps the first marked key; the refusals for a missing instalment, loading or cash register come
 * next, before anything is written. With no typed document the finance service settles the
 * instalments directly. Otherwise the locks, the guarantor update, the return-credit check and the
 * renegotiation follow in that order, and an exception in any of them cancels the lot and goes on
 * to the caller.
 */
#include "transport/effectivation/EfetivacaoParcelas.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "finance/receivables/ServicoEfetivacao.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <QList>

#include <algorithm>
#include <optional>
#include <tuple>

namespace {

bool Marcada(TDataSet &parcelas)
{
    // The stored mark may carry padding, so it is trimmed; an empty or null mark reads as not
    // marked.
    return parcelas.FieldByName(QStringLiteral("check")).AsString().trimmed() == QLatin1String("X");
}

} // namespace

void EfetivarParcelasCarregamento(int tipo, int caixa, int carregamento, TDataSet &parcelas,
                                  TDataSet &documentos, double diferencaDevolucao)
{
    double totalMarcado = 0;
    std::optional<Variant> primeira;
    QList<std::tuple<int, int, int>> chaves;
    for (parcelas.First(); !parcelas.Eof(); parcelas.Next()) {
        if (!Marcada(parcelas))
            continue;
        totalMarcado += parcelas.FieldByName(QStringLiteral("cprpgv")).AsFloat();
        chaves.append({parcelas.FieldByName(QStringLiteral("cprpgcprempparcod")).AsInteger(),
                       parcelas.FieldByName(QStringLiteral("cprpgcprcod")).AsInteger(),
                       parcelas.FieldByName(QStringLiteral("cprpgcod")).AsInteger()});
        // Kept as variants in grid order, apart from `chaves`, because sorting the keys for the
        // locks would lose which instalment was marked first.
        if (!primeira)
            primeira =
                VarArrayOf({parcelas.FieldByName(QStringLiteral("cprpgcprempparcod")).Value(),
                            parcelas.FieldByName(QStringLiteral("cprpgcprcod")).Value(),
                            parcelas.FieldByName(QStringLiteral("cprpgcod")).Value()});
    }
    if (!primeira)
        throw Exception(QStringLiteral("Selecione pelo menos uma parcela."));
    if (carregamento <= 0)
        throw Exception(QStringLiteral("Selecione o Carregamento."));
    if (caixa <= 0)
        throw Exception(QStringLiteral("Selecione o Caixa."));
    TServicoEfetivacaoComContas servico(tipo);
    if (documentos.IsEmpty()) {
        servico.EfetivarPorTipoCobranca(caixa, carregamento, parcelas);
        return;
    }
    // The address of this static is the owner token: Iniciar, Confirmar and Cancelar must receive
    // the same one.
    static const char dono = 0;
    TControleTransacao::Iniciar(&dono);
    try {
        // Instalments before documents: the marked instalments are locked in key order before
        // the guarantor is written on their documents.
        std::sort(chaves.begin(), chaves.end());
        // Keys compare by company, then account, then instalment, so (1, 20, 2) is locked before
        // (1, 30, 1). Two stations that marked the same instalments in different orders therefore
        // wait for each other instead of deadlocking.
        for (const auto &[empresa, conta, parcela] : chaves)
            RetornaValorSQL(QStringLiteral("select 1 from cprpg where cprpgcprempparcod = :0 and "
                                           "cprpgcprcod = :1 and cprpgcod = :2 for update"),
                            VarArrayOf({Variant(empresa), Variant(conta), Variant(parcela)}));
        // The documents already linked to the first marked instalment: the company guarantees
        // them, in the renegotiation's transaction.
        ExecutaSQL(QStringLiteral("update doc set docavalistaparcod = :0 where doccod in (select "
                                  "cdedoccod from cde where cdecprpgcprempparcod = :1 and "
                                  "cdecprpgcprcod = :2 and cdecprpgcod = :3)"),
                   VarArrayOf({Variant(Sessao.CodigoEmpresa), (*primeira)[0], (*primeira)[1],
                               (*primeira)[2]}));
        // For invoices the marked value must cover the return credit still to unfold: 100.00
        // marked against 150.00 is refused, 150.00 against 150.00 passes. The throw also undoes
        // the guarantor update above.
        if (tipo == 0 && totalMarcado < diferencaDevolucao) {
            const QString formato = QStringLiteral("#,##0.00");
            throw Exception(
                QStringLiteral(
                    "O valor restante das parcelas não efetivadas é menor que o valor "
                    "da devolução que ainda deve ser desdobrada.\r\nVl não efetivada: ") +
                FormatFloat(formato, totalMarcado) + QStringLiteral("\r\n") +
                QStringLiteral("Vl devolução    : ") + FormatFloat(formato, diferencaDevolucao));
        }
        servico.EfetivarComRenegociacao(caixa, carregamento, parcelas, documentos);
        TControleTransacao::Confirmar(&dono);
    } catch (...) {
        TControleTransacao::Cancelar(&dono);
        throw;
    }
}
