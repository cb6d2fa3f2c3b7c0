/*
 * Decides whether the logged user may perform a named action by looking for that user's row in
 * privesp. The named functions hand their own key to PossuiAcao, which lets the support login
 * through and otherwise falls to PossuiAcaoRegistrada. A caller with a batch of its own splits the
 * same test in two: AdicionaLeituraAcao before the batch is read, PossuiAcaoLida after it. Both
 * ways use one SQL text and must keep giving the same answer.
 */
#include "shell/ModeloPrivAcaoUsuario.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/rtl/Variant.h"

bool ModeloPrivAcaoUsuario::PossuiAcao(const QString &acao)
{
    // The support test comes first, so that login gets its answer without the privesp query.
    return UsuarioSuporte() || PossuiAcaoRegistrada(acao);
}

namespace {

// Both the stored key and the argument are trimmed, so padding does not matter, but letter case is
// not folded. A row found yields the constant 1, a non-null value, which PossuiAcaoLida relies on.
const QString SqlAcaoRegistradaUsuario = QStringLiteral(
    "select 1 from privesp where privespusucod = :0 and trim(privespacao) = trim(:1)");

} // namespace

bool ModeloPrivAcaoUsuario::PossuiAcaoRegistrada(const QString &acao)
{
    return ExisteRegistroSQL(SqlAcaoRegistradaUsuario, VarArrayOf({Sessao.CodigoUsuario, acao}));
}

int ModeloPrivAcaoUsuario::AdicionaLeituraAcao(TCommandBatch &lote, const QString &acao)
{
    // The caller must pass this -1 on to PossuiAcaoLida unchanged, as a negative index there means
    // the right is held.
    if (UsuarioSuporte())
        return -1;
    return lote.Add(SqlAcaoRegistradaUsuario, VarArrayOf({Sessao.CodigoUsuario, acao}));
}

bool ModeloPrivAcaoUsuario::PossuiAcaoLida(const TCommandBatch &lote, int indice)
{
    // The sign is tested first so that -1 is not used as a position in the batch. For a real
    // index, Null means the right is not held.
    return indice < 0 || !lote.Value(indice).IsNull();
}

bool ModeloPrivAcaoUsuario::VisualizarVendaDeOutrasEmpresasCaixa()
{
    return PossuiAcao(AcaoVisualizarVendaDeOutrasEmpresasCaixa);
}

bool ModeloPrivAcaoUsuario::PermiteDesconciliarCxmv()
{
    return PossuiAcao(AcaoPermiteDesconciliarCxmv);
}

bool ModeloPrivAcaoUsuario::PermiteDescontoPVMax()
{
    return PossuiAcao(AcaoPermiteDescontoPVMax);
}

bool ModeloPrivAcaoUsuario::AlterarPedidoMapeado()
{
    return PossuiAcao(AcaoAlterarPedidoMapeado);
}

bool ModeloPrivAcaoUsuario::AlterarPedidoMontado()
{
    return PossuiAcao(AcaoAlterarPedidoMontado);
}

bool ModeloPrivAcaoUsuario::AlterarDadoGerencialCliente()
{
    return PossuiAcao(AcaoAlterarDadoGerencialCliente);
}

bool ModeloPrivAcaoUsuario::PermitirSelecionarCaixaEfetivacao()
{
    return PossuiAcao(AcaoPermitirSelecionarCaixaEfetivacao);
}

bool ModeloPrivAcaoUsuario::DesbloquearMotEfetPendente()
{
    return PossuiAcao(AcaoDesbloquearMotEfetPendente);
}

bool ModeloPrivAcaoUsuario::VisualizarVendaDeTerceiros()
{
    if (PossuiAcao(AcaoVisualizarVendaDeTerceiros))
        return true;
    // Without the right, only a user listed in rca is refused: user 12 gets false when a row has
    // rcaparcod 12, and true when none has.
    return !ExisteRegistroSQL(QStringLiteral("select rcaparcod from rca where rcaparcod = :0"),
                              Sessao.CodigoUsuario);
}

bool ModeloPrivAcaoUsuario::AlterarClienteCaixaBalcao()
{
    return PossuiAcao(AcaoAlterarClienteCaixaBalcao);
}

bool ModeloPrivAcaoUsuario::AlterarPlpgCaixaBalcao()
{
    return PossuiAcao(AcaoAlterarPlpgCaixaBalcao);
}

bool ModeloPrivAcaoUsuario::AlterarCobrancaCaixaBalcao()
{
    return PossuiAcao(AcaoAlterarCobrancaCaixaBalcao);
}

bool ModeloPrivAcaoUsuario::AlterarOpnfCaixaBalcao()
{
    return PossuiAcao(AcaoAlterarOpnfCaixaBalcao);
}

bool ModeloPrivAcaoUsuario::PermitirAlterarCobrancaEfetivacao()
{
    return PossuiAcao(AcaoPermitirAlterarCobrancaEfetivacao);
}

bool ModeloPrivAcaoUsuario::NaoRecalcularPrecoTrocaPlano()
{
    return PossuiAcao(AcaoNaoRecalcularPrecoTrocaPlano);
}

bool ModeloPrivAcaoUsuario::PermitirCancelarNF()
{
    return PossuiAcao(AcaoPermitirCancelarNF);
}

bool ModeloPrivAcaoUsuario::PermitirRenegociarContasReceberAcimaPrazoMaximoCliente()
{
    return PossuiAcao(AcaoPermitirRenegociarContasReceberAcimaPrazoMaximoCliente);
}

bool ModeloPrivAcaoUsuario::PermitirAcessoDadosFolhaPagamento()
{
    return PossuiAcao(AcaoPermitirAcessoDadosFolhaPagamento);
}

bool ModeloPrivAcaoUsuario::PermitirLancarContasAPagarPendente()
{
    return PossuiAcao(AcaoPermitirLancarContasAPagarPendente);
}

bool ModeloPrivAcaoUsuario::PermitirAutorizarContasAPagarPendente()
{
    return PossuiAcao(AcaoPermitirAutorizarContasAPagarPendente);
}

bool ModeloPrivAcaoUsuario::PermiteEscolherSimNaoAtualizacaoCustoNaEntrada()
{
    return PossuiAcao(AcaoPermiteEscolherSimNaoAtualizacaoCustoNaEntrada);
}

bool ModeloPrivAcaoUsuario::PermitirVerCustoProduto()
{
    return PossuiAcao(AcaoPermitirVerCustoProduto);
}
