/*
 * Saves a counter order by translating it into the request of TServicoGravacaoPV, which does the
 * checks and the writes. Verificar builds that service from p_ and returns the questions for the
 * user; Gravar hands the answers to the same service and reshapes its result for the counter
 * screen. servico_ links the two calls, so Verificar has to come first.
 */
#include "sales/GravacaoPVBalcao.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

TServicoGravacaoPVBalcao::TServicoGravacaoPVBalcao(TPedidoGravacaoPVBalcao pedido, TDatabase *banco)
    : p_(std::move(pedido)), banco_(banco)
{
}

TServicoGravacaoPVBalcao::~TServicoGravacaoPVBalcao() = default;

TPerguntasGravacaoPVBalcao TServicoGravacaoPVBalcao::Verificar()
{
    // Each call builds a new service, so a repeated Verificar does not carry over the state of the
    // earlier one.
    servico_ = std::make_unique<TServicoGravacaoPV>(PedidoDesk(), banco_);
    const TPerguntasGravacaoPV p = servico_->Verificar();
    TPerguntasGravacaoPVBalcao perguntas;
    perguntas.LimiteCredito = p.LimiteCredito;
    perguntas.RecusaLimiteCredito = p.RecusaLimiteCredito;
    perguntas.BloqueioSeparacao = p.BloqueioSeparacao;
    return perguntas;
}

TResultadoGravacaoPVBalcao
TServicoGravacaoPVBalcao::Gravar(const TRespostasGravacaoPVBalcao &respostas, const void *dono)
{
    if (!servico_)
        throw Exception(QStringLiteral("Verifique o pedido antes de gravá-lo."));
    TRespostasGravacaoPV r;
    r.RequisitarAutorizacao = respostas.RequisitarAutorizacao;
    r.BloquearSeparacao = respostas.BloquearSeparacao;
    const TResultadoGravacaoPV g = servico_->Gravar(r, dono);

    TResultadoGravacaoPVBalcao resultado;
    resultado.StatusGravado = g.Status;
    // StatusGravado above keeps what the save wrote, while this one shows the move to separation:
    // an order written as "AA" and then sent gives "AA" there and "MP" here.
    resultado.Status = g.EnviadoSeparacao ? QStringLiteral("MP") : g.Status;
    resultado.Situacao = g.Situacao;
    resultado.Bloqueio = g.Bloqueio;
    resultado.ValorTotal = g.ValorTotal;
    resultado.ValorTotalAtendido = g.ValorTotalAtendido;
    resultado.ValorTotalAtendidoCarga = g.ValorTotalAtendidoCarga;
    resultado.Itens = g.Itens;
    resultado.Carregamento = g.Carregamento;
    resultado.NumeroCarregamento = g.NumeroCarregamento;
    resultado.EnviadoSeparacao = g.EnviadoSeparacao;
    resultado.AvisoSeparacao = g.AvisoSeparacao;
    resultado.AvisoRestricao = g.AvisoRestricao;
    resultado.AvisoBloqueio = g.AvisoBloqueio;
    // A line the stock served short of its quantity (the restriction's cuts have their own
    // notice).
    for (const TAtendimentoGravacaoPV &i : g.Itens)
        if (!i.CortadoRestricao && i.Atendido < i.Quantidade)
            resultado.AvisoCortes = AvisoCortes();
    // The map of an order saved and not blocked, which is the order moved to separation.
    resultado.ImprimeMapa = g.EnviadoSeparacao;
    return resultado;
}

quint64 TServicoGravacaoPVBalcao::ViagensVerificacao() const
{
    // Reads 0 until Verificar has built the service.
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
    TPedidoGravacaoPV e;
    // Tells the shared service that this request comes from the counter.
    e.Balcao = true;
    e.Pedido = p_.Pedido;
    e.Empresa = p_.Empresa;
    e.Canal = p_.Canal;
    e.PedidoNovo = p_.PedidoNovo;
    e.StatusEscolhido = p_.StatusEscolhido;
    e.StatusInicial = p_.StatusInicial;
    e.Vendedor = p_.Vendedor;
    e.Cliente = p_.Cliente;
    e.Operacao = p_.Operacao;
    e.Plano = p_.Plano;
    e.TipoCobranca = p_.TipoCobranca;
    e.ValorTotal = p_.ValorTotal;
    e.ValorTotalAtendido = p_.ValorTotalAtendido;
    e.ValorDesconto = p_.ValorDesconto;
    e.ValorFrete = p_.ValorFrete;
    e.ValorSeguro = p_.ValorSeguro;
    e.Indice = p_.Indice;
    e.Subtotal = p_.Subtotal;
    // The displayed total takes the subtotal, not ValorTotal.
    e.TotalExibido = p_.Subtotal;
    e.NomeConsumidor = p_.NomeConsumidor;
    e.CnpjCpfConsumidor = p_.CnpjCpfConsumidor;
    e.DescontoPreAutorizado = p_.DescontoPreAutorizado;
    e.MediaDescontoFlexivel = p_.MediaDescontoFlexivel;
    // The observations are kept without accents; the cash register's goes with the columns.
    for (int k = 0; k < 3; ++k) {
        // Positions 0 to 2 have their own fields in the request; position 3 is handled below. The
        // loaded text is passed on as it was, without removing accents.
        e.Observacoes[k] = RemoveAcentos(p_.Observacoes[k]);
        e.ObservacoesCarregadas[k] = p_.ObservacoesCarregadas[k];
    }
    // Has to come before the cash register's text is added, because this assignment replaces the
    // whole list.
    e.Colunas = p_.Colunas;
    // The text is compared after its accents are removed, and it joins the columns only when it
    // differs from the one last written, so an equal text causes no write.
    const QString caixa = RemoveAcentos(p_.Observacoes[3]);
    if (caixa != p_.ObservacoesCarregadas[3])
        e.Colunas.emplace_back(QStringLiteral("pvobscx"), caixa);
    // The item's values go in by position, so their order must follow the fields of the target
    // type. The captured lines are keyed by Sequencia, which therefore has to be unique in the
    // order: of two lines with the same number, the later one would replace the earlier.
    for (const TItemGravacaoPVBalcao &i : p_.Itens) {
        e.Itens.push_back({i.Sequencia, i.Produto, i.Embalagem, i.Quantidade, i.ValorVenda,
                           i.Promocao, i.DescontoQuantidade});
        // What the line attends as stored is what it holds.
        e.LinhasCapturadas[i.Sequencia] = {i.Produto, i.Embalagem, i.Atendido};
    }
    e.CabecalhoCarregado = p_.CabecalhoCarregado;
    e.UsaSolicitacaoDesconto = p_.UsaSolicitacaoDesconto;
    e.AlterarPedidoMapeado = p_.AlterarPedidoMapeado;
    e.AutorizadorDesconto = p_.AutorizadorDesconto;
    e.Usuario = p_.Usuario;
    return e;
}
