/*
 * Reverses a list of cash movements as one unit of work. Estornar opens a transaction scope, has
 * VerificaMovimentoDeBaixa refuse a movement tied to a settled document, and hands the rest one by
 * one to TServicoEstornoLancamentoMovCaixa. Confirmar is reached only when the whole list went
 * through, since a refusal leaves by exception.
 */
#include "finance/cash/ServicoEstornoCaixa.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "sales/EstornoMovimentoCaixa.h"

#include <QSet>

void TServicoEstornoCaixa::VerificaMovimentoDeBaixa(int empresa, int movimento)
{
    // The document's movement as the settlement keeps it (doccxmvcod), or one of its live
    // movements by cxmvdoccod that is not half of a transfer nor a legacy or "EL" row.
    const bool deBaixa = ExisteRegistroSQL(
        QStringLiteral(
            "select d.doccod from doc d where d.docempparcod = :0 and d.docsta = 'BA' and "
            "(d.doccxmvcod = :1 or exists (select 1 from cxmv m left join tcxmv t on "
            "t.tcxmvcod = m.cxmvtcxmvcod where m.cxmvempparcod = :0 and m.cxmvcod = :1 and "
            "m.cxmvdoccod = d.doccod and m.cxmv_legado is null and "
            "coalesce(m.cxmv_cheq_id_transf, 0) = 0 and coalesce(t.tcxmvsigla, '') not in "
            "('TR', 'EL')))"),
        VarArrayOf({Variant(empresa), Variant(movimento)}));
    if (deBaixa)
        throw Exception(QStringLiteral("O movimento ") + QString::number(movimento) +
                        QStringLiteral(" pertence a um lançamento de contas a pagar/receber. Se "
                                       "necessário faça o estorno de baixa."));
}

int TServicoEstornoCaixa::Estornar(int empresa, const QList<int> &movimentos)
{
    TEscopoTransacao escopo;
    // Holds listed movements and their pairs alike. With 10 and 11 as the halves of one transfer,
    // the list 10, 11 reverses both on the first turn, skips 11 on the second and returns 2.
    QSet<int> estornados;
    for (int movimento : movimentos) {
        if (estornados.contains(movimento))
            continue;
        VerificaMovimentoDeBaixa(empresa, movimento);
        int par = 0;
        try {
            par = TServicoEstornoLancamentoMovCaixa::Estornar(
                empresa, movimento, QStringLiteral("Estorno"), Variant::Null());
        } catch (const EDatabaseError &) {
            // Handlers are tried in order, so this one must stay ahead of the general one, which
            // would replace a database error with a plain Exception.
            throw;
        } catch (const Exception &e) {
            throw Exception(QStringLiteral("Movimento ") + QString::number(movimento) +
                            QStringLiteral(": ") + e.Message());
        }
        estornados.insert(movimento);
        if (par > 0)
            estornados.insert(par);
    }
    escopo.Confirmar();
    return int(estornados.size());
}
