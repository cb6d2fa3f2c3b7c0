/*
 * Queries one sales order with its client and payment data, then its items, and turns both into
 * text lines for a printer or a file. A layout key decides whether the product reference is shown,
 * the user picks the printer, and ImprimePedidoVendaEm does the rest. The order has to be opened
 * first because the item query takes its keys from that row.
 */
#include "printing/orders/ImpressaoPedidoVenda.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/printing/FormImpressoras.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/Variant.h"
#include "sales/ImpressaoPedido.h"

namespace {

// The print manager's order and item columns.
TColunasPedidoTexto ColunasPedidoVenda(bool comReferencia)
{
    TColunasPedidoTexto c;
    c.DataLancamento = QStringLiteral("pvcadhorario");
    c.Observacao = QStringLiteral("pvobsped");
    c.Total = QStringLiteral("pvvltotal");
    c.TotalAtendido = QStringLiteral("pvvltotalate");
    c.Codigo = QStringLiteral("procod");
    // Without the reference this field keeps its default, which is the whole difference between
    // the two layouts.
    if (comReferencia)
        c.Referencia = QStringLiteral("proref");
    c.Descricao = QStringLiteral("prodes");
    c.Complemento = QStringLiteral("pviuvedes");
    c.Unidade = QStringLiteral("pviuveun");
    c.ValorUnitario = QStringLiteral("pvivlven");
    c.Quantidade = QStringLiteral("pviqtde");
    c.QuantidadeAtendida = QStringLiteral("pviqtdeate");
    c.TotalItem = QStringLiteral("pvivltotal");
    return c;
}

// A cancelled choice returns before any query runs. The result of the print call is dropped
// because that call already tells the user when nothing was found.
void ImprimeComEscolha(const QString &condicoes, bool comReferencia)
{
    TImpressoraEscolhida escolha;
    if (!EscolheImpressora(escolha))
        return;
    ImprimePedidoVendaEm(escolha.Porta, condicoes, comReferencia);
}

} // namespace

// The conditions land right after "where 1 = 1 ", so they must start with "and" and keep any "or"
// in parentheses, or the company filter behind them would not cover every branch. Only the first
// P_PVCOD, seven characters long, is replaced: " and P_PVCOD = 12" becomes " and pvcod = 12".
QString SqlPedidoVenda(const QString &condicoes)
{
    QString filtro = condicoes;
    const qsizetype nome = filtro.indexOf(QStringLiteral("P_PVCOD"));
    if (nome >= 0)
        filtro.replace(nome, 7, QStringLiteral("pvcod"));
    // Joined left: an order whose client lacks a locality or a delivery city, or that has no
    // collection type or plan yet, still prints with those fields empty.
    return QStringLiteral(
               "select pv.*, (select pardes from par where parcod = pvrcaparcod) as vendedor, "
               "tc.*, plpg.*, parcod, pardes as cliente, parcnpjcpf, parfan, parierg, "
               "cliloccod, locdes, mundes, munufsigla, opnfcod, opnfdes from pv "
               "left join opnf on opnfcod = pvopnfcod "
               "join par on parcod = pvcliparcod "
               "left join cli on cliparcod = pvcliparcod "
               "left join mun on muncod = climuncodent "
               "left join loc on loccod = cliloccod "
               "left join tc on tccod = pvtccod "
               "left join plpg on plpgcod = pvplpgcod "
               "where 1 = 1 ") +
           filtro + QStringLiteral(" and pvempparcod = :0 order by pvcod");
}

// The inner join leaves out an item whose product is not in pro.
QString SqlItensPedidoVenda()
{
    return QStringLiteral("select * from pvi join pro on procod = pviprocod where pvipvcod = :0 "
                          "and pvipvempparcod = :1 order by pviseq");
}

bool ImprimePedidoVendaEm(const QString &destino, const QString &condicoes, bool comReferencia)
{
    const auto pedido = AbreConsultaSQL(SqlPedidoVenda(condicoes), Variant(Sessao.CodigoEmpresa));
    if (pedido->IsEmpty()) {
        MostraMensagem(QStringLiteral("Não existe nada a ser impresso."), MENS_INFORMACAO);
        return false;
    }
    // Rows come ordered by pvcod, so with several matches the lowest code is the one printed.
    pedido->First();
    const auto itens = AbreConsultaSQL(
        SqlItensPedidoVenda(),
        VarArrayOf({pedido->FieldByName(QStringLiteral("pvcod")).AsInteger(),
                    pedido->FieldByName(QStringLiteral("pvempparcod")).AsInteger()}));
    const QString formaPagamento = pedido->FieldByName(QStringLiteral("plpgcod")).AsString() +
                                   QLatin1Char(' ') +
                                   pedido->FieldByName(QStringLiteral("plpgdes")).AsString();
    const TColunasPedidoTexto colunas = ColunasPedidoVenda(comReferencia);
    // The lambda holds references to locals of this method, so it must not be kept and called
    // after the method returns.
    ImprimePedidoTexto(destino, [&](TRawPrinter &saida, bool porta, const QString &dataLocal) {
        if (porta)
            saida.Write(ControlePedidoTexto());
        for (const QString &linha :
             LinhasPedidoTexto(*pedido, *itens, dataLocal, formaPagamento, porta, colunas))
            saida.WriteLine(linha);
    });
    // True says that an order was found and handed on, not that the printer finished.
    return true;
}

void ImprimePedidoVendaLayout1(const QString &condicoes)
{
    ImprimeComEscolha(condicoes, false);
}

void ImprimePedidoVendaLayout2(const QString &condicoes)
{
    ImprimeComEscolha(condicoes, true);
}

void ImprimePedidoVenda(const QString &layout, const QString &condicoes)
{
    // The comparison is case-sensitive: "LAY0002" gets layout 1.
    if (layout == QLatin1String("lay0002"))
        ImprimePedidoVendaLayout2(condicoes);
    else
        ImprimePedidoVendaLayout1(condicoes);
}
