#include "sales/GravacaoPVVarejo.h"

#include "core/text/Texto.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

TAtendimentoPedidoPV CalculaAtendimentoItensPV(std::vector<TItemAtendimentoPV> &itens,
                                               const QString &statusOperacao,
                                               const QString &statusPedido, bool travaSemEstoque,
                                               const ListaReservaPV &reserva,
                                               const ListaAtendimentoPV &atendimento)
{
    TAtendimentoPedidoPV r;
    const bool reserva_ = PedidoReservaEstoque(statusOperacao, statusPedido);
    for (TItemAtendimentoPV &i : itens) {
        bool atendido = false;
        if (reserva_) {
            if (travaSemEstoque) {
                const double disponivel = CalculaDisponivelItemPV(
                    statusOperacao, statusPedido, reserva, atendimento, i.Produto, i.Embalagem,
                    i.Multiplicador, std::max(0.0, i.Disponivel));
                i.QtdeAtendida = std::max(0.0, std::min(i.Qtde, disponivel));
                atendido = disponivel > 0;
            } else {
                i.QtdeAtendida = i.Qtde;
                atendido = true;
            }
        } else if (statusOperacao == QLatin1String("C")) {
            i.QtdeAtendida = i.Qtde;
            atendido = i.Qtde > 0;
        } else {
            i.QtdeAtendida = 0;
        }
        if (atendido)
            ++r.ItensAtendidos;
        r.TotalAtendido += i.QtdeAtendida * i.VlVenda;
    }
    return r;
}

TRelatorioCortesPV RelatorioCortesPV(bool orcamento, const std::vector<TLinhaCortePV> &linhas,
                                     double total, double totalAtendido)
{
    TRelatorioCortesPV r;
    if (orcamento)
        return r;
    QStringList &m = r.Linhas;
    if (!(totalAtendido > 0))
        m << QString() << QStringLiteral("Pedido Recusado.") << QString();
    auto coluna = [](const QString &texto, int largura) {
        return AlinhaTexto(texto, largura, QLatin1Char('e'), false);
    };
    for (const TLinhaCortePV &l : linhas) {
        if (std::round(l.QtdeAtendida) == l.Qtde)
            continue;
        if (m.isEmpty())
            m << QString() << QStringLiteral("Este pedido apresentou o(s) seguinte(s) corte(s) :")
              << QString()
              << coluna(QStringLiteral("Cod."), 10) + coluna(QStringLiteral("Descrição"), 42) +
                     coluna(QStringLiteral("Qtde.Pedida"), 12) +
                     coluna(QStringLiteral("Qtde.Atend."), 12)
              << QString();
        m << coluna(QString::number(l.Produto), 10) + coluna(l.Descricao, 42) +
                 coluna(FloatToStr(l.Qtde), 12) + coluna(FloatToStr(l.QtdeAtendida), 12);
    }
    if (total > totalAtendido) {
        m << QString()
          << coluna(QStringLiteral("Valor Atendido : "), 30) +
                 coluna(FormatFloat(QStringLiteral("#,##0.00"), totalAtendido), 25);
        r.Mostra = true;
    }
    return r;
}
