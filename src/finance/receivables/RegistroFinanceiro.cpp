/*
 * Hands core a set of callbacks, so that core can effect, renegotiate, cancel or restore accounts
 * without including this library. The effectivation entries build a service from tipo for a single
 * call; the two account entries go through NaConta, which opens the account in a TDMCPR that lives
 * only for that operation.
 */
#include "finance/receivables/RegistroFinanceiro.h"

#include "core/rules/ServicosFinanceiros.h"
#include "finance/receivables/DMCPR.h"
#include "finance/receivables/ServicoEfetivacao.h"
#include "platform/db/TQuery.h"

namespace {

// The account opened in a module of its own, for one operation.
template <typename Acao> void NaConta(int conta, int empresa, Acao acao)
{
    TDMCPR modulo;
    modulo.Abrir(VarArrayOf({Variant(conta), Variant(empresa)}));
    // An account that is not found stops here with an exception, so acao does not run on an empty
    // dataset.
    if (modulo.Q().IsEmpty())
        throw Exception(QStringLiteral("Conta ") + QString::number(conta) +
                        QStringLiteral(" não encontrada."));
    acao(modulo);
}

} // namespace

void RegistrarServicosContasReceber()
{
    TServicosFinanceiros s;
    s.EfetivarPorTipoCobranca = [](int tipo, int caixa, int carregamento, TDataSet &parcelas) {
        TServicoEfetivacaoComContas(tipo).EfetivarPorTipoCobranca(caixa, carregamento, parcelas);
    };
    s.EfetivarSemRegrasCobranca = [](int tipo, int caixa, int carregamento, TDataSet &parcelas) {
        TServicoEfetivacaoComContas(tipo).EfetivarSemRegrasCobranca(caixa, carregamento, parcelas);
    };
    s.EfetivarComRenegociacao = [](int tipo, int caixa, int carregamento, TDataSet &documentos,
                                   TDataSet &parcelas) {
        // The service takes parcelas before documentos, the reverse of this callback's order; both
        // are TDataSet, so the compiler would not notice a swap.
        TServicoEfetivacaoComContas(tipo).EfetivarComRenegociacao(caixa, carregamento, parcelas,
                                                                  documentos);
    };
    s.MarcarComoEfetivada = [](int tipo, int codigo, const QDateTime &data) {
        TServicoMarcarComoEfetivada::Marcar(tipo, codigo, data);
    };
    s.CancelarConta = [](int conta, int empresa) {
        NaConta(conta, empresa, [](TDMCPR &m) { m.CancelarConta(); });
    };
    s.EstornarCancelamentoConta = [](int conta, int empresa) {
        NaConta(conta, empresa, [](TDMCPR &m) { m.EstornarCancelamentoConta(); });
    };
    RegistrarServicosFinanceiros(s);
}
