#include "sales/GravacaoPVBalcao.h"

#include "platform/rtl/Exceptions.h"

TServicoGravacaoPVBalcao::TServicoGravacaoPVBalcao(TPedidoGravacaoPVBalcao pedido, TDatabase *banco)
    : p_(std::move(pedido)), banco_(banco)
{
}

TServicoGravacaoPVBalcao::~TServicoGravacaoPVBalcao() = default;

TPerguntasGravacaoPVBalcao TServicoGravacaoPVBalcao::Verificar()
{
    throw Exception(QStringLiteral("Função ainda não disponível: TServicoGravacaoPVBalcao"));
}

TResultadoGravacaoPVBalcao TServicoGravacaoPVBalcao::Gravar(const TRespostasGravacaoPVBalcao &,
                                                            const void *)
{
    throw Exception(QStringLiteral("Função ainda não disponível: TServicoGravacaoPVBalcao"));
}

quint64 TServicoGravacaoPVBalcao::ViagensVerificacao() const
{
    return servico_ ? servico_->ViagensVerificacao() : 0;
}

quint64 TServicoGravacaoPVBalcao::ViagensGravacao() const
{
    return servico_ ? servico_->ViagensGravacao() : 0;
}

QString TServicoGravacaoPVBalcao::AvisoCortes()
{
    return QStringLiteral(
        "Houve cortes em alguns produtos, verifique a guia de itens para mais informações.");
}

QString TServicoGravacaoPVBalcao::PerguntaConfirmacao()
{
    return QStringLiteral("Tem certeza que deseja gravar este pedido?");
}

QString TServicoGravacaoPVBalcao::PerguntaBloqueio()
{
    return QStringLiteral("Deseja gravar pedido de venda bloqueado para separação?");
}

TPedidoGravacaoPV TServicoGravacaoPVBalcao::PedidoDesk() const
{
    return {};
}
