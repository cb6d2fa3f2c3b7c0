#pragma once

#include <QString>

class TCommandBatch;

// Action rights: named permissions for single operations inside screens, held in privesp (user
// party code, action key) over the catalogue privacao. Read from the database at every call, so a
// right granted from another workstation applies at once. The support login holds every one.
// No instances: every operation is a class function.
class ModeloPrivAcaoUsuario
{
public:
    ModeloPrivAcaoUsuario() = delete;

    // True when the logged user holds the action (its stored key compared after trimming).
    static bool PossuiAcao(const QString &acao);
    // The same test without the support login's exemption: whether the logged user's own rows
    // of privesp hold the action.
    static bool PossuiAcaoRegistrada(const QString &acao);
    // PossuiAcao read together with a caller's other statements in one round trip: the read of
    // the user's row added to the caller's batch (its index; -1, nothing added, for the support
    // login), then the answer once the batch has been read.
    static int AdicionaLeituraAcao(TCommandBatch &lote, const QString &acao);
    static bool PossuiAcaoLida(const TCommandBatch &lote, int indice);

    // The action keys of the functions below.
    static inline const QString AcaoVisualizarVendaDeOutrasEmpresasCaixa =
        QStringLiteral("VISUALIZAR_VENDA_DE_OUTRAS_EMPRESAS_CAIXA");
    static inline const QString AcaoPermiteDesconciliarCxmv =
        QStringLiteral("PERMITE_DESCONCILIAR_CXMV");
    static inline const QString AcaoPermiteDescontoPVMax =
        QStringLiteral("PERMITE_DESCONTO_PV_MAX");
    static inline const QString AcaoAlterarPedidoMapeado = QStringLiteral("ALTERAR_PEDIDO_MAPEADO");
    static inline const QString AcaoAlterarPedidoMontado = QStringLiteral("ALTERAR_PEDIDO_MONTADO");
    static inline const QString AcaoAlterarDadoGerencialCliente =
        QStringLiteral("ALTERAR_DADO_GERENCIAL_CLIENTE");
    static inline const QString AcaoPermitirSelecionarCaixaEfetivacao =
        QStringLiteral("PERMITIR_SELECIONAR_CAIXA_EFETIVACAO");
    static inline const QString AcaoDesbloquearMotEfetPendente =
        QStringLiteral("DESBLOQUEAR_MOT_EFET_PENDENTE");
    static inline const QString AcaoVisualizarVendaDeTerceiros =
        QStringLiteral("VISUALIZAR_VENDA_DE_TERCEIROS");
    static inline const QString AcaoAlterarClienteCaixaBalcao =
        QStringLiteral("ALTERAR_CLIENTE_CAIXA_BALCAO");
    static inline const QString AcaoAlterarPlpgCaixaBalcao =
        QStringLiteral("ALTERAR_PLPG_CAIXA_BALCAO");
    static inline const QString AcaoAlterarCobrancaCaixaBalcao =
        QStringLiteral("ALTERAR_COBRANCA_CAIXA_BALCAO");
    static inline const QString AcaoAlterarOpnfCaixaBalcao =
        QStringLiteral("ALTERAR_OPNF_CAIXA_BALCAO");
    static inline const QString AcaoPermitirAlterarCobrancaEfetivacao =
        QStringLiteral("PERMITIR_ALTERAR_COBRANCA_EFETIVACAO");
    static inline const QString AcaoNaoRecalcularPrecoTrocaPlano =
        QStringLiteral("NAO_RECALCULAR_PRECO_TROCA_PLANO");
    static inline const QString AcaoPermitirCancelarNF = QStringLiteral("PERMITIR_CANCELAR_NF");
    static inline const QString AcaoPermitirRenegociarContasReceberAcimaPrazoMaximoCliente =
        QStringLiteral("PERMITIR_RENEGOCIAR_CONTAS_RECEBER_ACIMA_PRAZO_MAXIMO_CLIENTE");
    static inline const QString AcaoPermitirAcessoDadosFolhaPagamento =
        QStringLiteral("PERMITIR_ACESSO_DADOS_FOLHA_PAGAMENTO");
    static inline const QString AcaoPermitirLancarContasAPagarPendente =
        QStringLiteral("PERMITIR_LANCAR_CONTAS_A_PAGAR_PENDENTE");
    static inline const QString AcaoPermitirAutorizarContasAPagarPendente =
        QStringLiteral("PERMITIR_AUTORIZAR_CONTAS_A_PAGAR_PENDENTE");
    static inline const QString AcaoPermiteEscolherSimNaoAtualizacaoCustoNaEntrada =
        QStringLiteral("PERMITE_ESCOLHER_SIM_NAO_ATUALIZACAO_CUSTO_NA_ENTRADA");
    static inline const QString AcaoPermitirVerCustoProduto =
        QStringLiteral("PERMITIR_VER_CUSTO_PRODUTO");

    static bool VisualizarVendaDeOutrasEmpresasCaixa();
    static bool PermiteDesconciliarCxmv();
    static bool PermiteDescontoPVMax();
    static bool AlterarPedidoMapeado();
    static bool AlterarPedidoMontado();
    static bool AlterarDadoGerencialCliente();
    static bool PermitirSelecionarCaixaEfetivacao();
    static bool DesbloquearMotEfetPendente();
    // Also true for a user who is not a sales representative (no rca row of the user).
    static bool VisualizarVendaDeTerceiros();
    static bool AlterarClienteCaixaBalcao();
    static bool AlterarPlpgCaixaBalcao();
    static bool AlterarCobrancaCaixaBalcao();
    static bool AlterarOpnfCaixaBalcao();
    static bool PermitirAlterarCobrancaEfetivacao();
    static bool NaoRecalcularPrecoTrocaPlano();
    static bool PermitirCancelarNF();
    static bool PermitirRenegociarContasReceberAcimaPrazoMaximoCliente();
    static bool PermitirAcessoDadosFolhaPagamento();
    static bool PermitirLancarContasAPagarPendente();
    static bool PermitirAutorizarContasAPagarPendente();
    static bool PermiteEscolherSimNaoAtualizacaoCustoNaEntrada();
    static bool PermitirVerCustoProduto();
};
