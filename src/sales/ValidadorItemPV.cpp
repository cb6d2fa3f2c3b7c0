/*
 * Judges one order line as typed and returns a verdict: accepted, refused with a message and
 * sometimes the field at fault, or a discount authorisation to be requested. Valida runs the
 * required fields, the flexible balance, the store stock and the quantity, stopping at the first
 * verdict that does not pass, and then compares the applied percentage with the limits. Negative
 * percentages are increases and positive ones discounts. The checks read only the line they
 * receive, so the caller must fill in stock, balance and limits beforehand.
 */
#include "sales/ValidadorItemPV.h"
#include "core/text/Valores.h"

#include "core/text/Texto.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace {

TVereditoItemPV Recusa(const QString &mensagem, TCampoItemPV campo = TCampoItemPV::Nenhum)
{
    TVereditoItemPV v;
    v.Tipo = TVereditoItemPV::Recusado;
    v.Mensagem = mensagem;
    v.Campo = campo;
    return v;
}

// A verdict that asks instead of refusing; the optional text is the refusal that goes with the
// question.
TVereditoItemPV Solicita(TVereditoItemPV::TTipo tipo, const QString &recusa = QString())
{
    TVereditoItemPV v;
    v.Tipo = tipo;
    v.Mensagem = recusa;
    return v;
}

// The seller's flexible balance must cover the line's discount plus the order's.
TVereditoItemPV VerificaSaldoFlexivel(const TLinhaItemPV &l)
{
    // Any one of these conditions skips the balance check. An applied percentage of zero or less
    // skips it too, so an order discount alone is not tested here.
    if (l.DescQtdeCod > 0 || l.Promocao > 0 || !l.ClienteUsaFlexivel || !l.VendedorUsaFlexivel ||
        !l.CalculaDebCred || l.PercDescAplicado() <= 0)
        return {};
    // 10 units at 45 instead of 50, plus an order discount of 20, need 10 * 5 + 20 = 70: a balance
    // of 70 passes and 69 is refused.
    const double d = l.Qtde() * (l.VlProduto - l.VlVenda) + l.ValorDescontoPedido;
    if (d > 0 && d > l.SaldoFlexivel)
        return Recusa(QStringLiteral("Saldo flexível insuficiente para incluir o item."),
                      TCampoItemPV::PercDescAplicado);
    return {};
}

// The stock of the operation's store ("G" Loja I, "C" Loja II, "GC" both), quotations apart.
TVereditoItemPV VerificaEstoqueOperacao(const TLinhaItemPV &l)
{
    if (l.StatusPedido == QLatin1String("AP"))
        return {};
    // Only the quantity beyond the reserved one must be in stock: 12 typed with 5 reserved needs
    // 7, so a stock of 7 passes and 6 is refused.
    const double a = l.Qtde() - l.EstoqueReservado;
    const bool g =
        l.StatusOperacao == QLatin1String("G") || l.StatusOperacao == QLatin1String("GC");
    const bool c =
        l.StatusOperacao == QLatin1String("C") || l.StatusOperacao == QLatin1String("GC");
    if (g && l.TravaSemEstoque && a > l.EstoqueGerencial)
        return Recusa(
            QStringLiteral("Estoque Loja I insuficiente \r\n(REGRA VERIFICAR ESTOQUE ATIVADA)."));
    if (c && l.TravaSemEstoqueCont && l.EstoqueContabil < a)
        return Recusa(
            QStringLiteral("Estoque Loja II insuficiente \r\n(REGRA VERIFICAR ESTOQUE ATIVADA)."));
    return {};
}

TVereditoItemPV VerificaQuantidade(const TLinhaItemPV &l)
{
    // The typed text is tested, not its value, so "2,0" is refused as well when fractions are off.
    if (!l.VendaFracionada && l.QtdeTexto.contains(u','))
        return Recusa(TValidadorItemPV::TextoQtdeFracionada, TCampoItemPV::Qtde);
    const double qtde = l.Qtde();
    if (qtde <= 0)
        return Recusa(QStringLiteral("A quantidade deve ser maior que zero!"), TCampoItemPV::Qtde);
    // With cuts in use a shortage is not refused here. Without them the whole quantity must be in
    // stock, with nothing taken off for what is reserved; a stock of zero or less gets its own
    // message first.
    if (!l.UsaCortes && l.StatusPedido != QLatin1String("AP")) {
        if (l.EstoqueGerencial <= 0)
            return Recusa(QStringLiteral("Este produto precisa ter estoque!"), TCampoItemPV::Qtde);
        if (l.EstoqueGerencial < qtde)
            return Recusa(QStringLiteral("Estoque insuficiente!"), TCampoItemPV::Qtde);
    }
    return {};
}

// A line that carries a quantity-discount table: the band of the typed quantity sets the limit.
TVereditoItemPV VerificaFaixaQuantidade(const TLinhaItemPV &l)
{
    // The line names a table, so a quantity outside all its bands is refused rather than treated
    // as having no limit.
    const TFaixaDescontoQtde *faixa = TValidadorItemPV::FaixaDaQuantidade(l.Faixas, l.Qtde());
    if (!faixa)
        return Recusa(QStringLiteral(
            "Promoção Desconto por Quantidade informado, mas dados não foram encontrados."));
    // A band with a Valor passes without comparing percentages. Otherwise the rate is the
    // inclusive limit: with a Taxa of 5, an applied 5 passes and 6 goes on to the request or the
    // refusal.
    if (faixa->Valor > 0 || faixa->Taxa >= l.PercDescAplicado())
        return {};
    if (l.UsaSolicitacaoDesconto)
        return Solicita(TVereditoItemPV::SolicitarAutorizacao);
    return Recusa(QStringLiteral("Promoção Desconto por Quantidade.\r\n"
                                 "Desconto informado maior que o desconto da promoção para essa "
                                 "quatidade.\r\nDesconto informado   : ") +
                  l.PercDescAplicadoTexto + QStringLiteral("\r\nQuantidade informada : ") +
                  l.QtdeTexto + QStringLiteral("\r\nDesc/Qtde : de ") + FloatToStr(faixa->De) +
                  QStringLiteral(" à ") + FloatToStr(faixa->Ate) + QStringLiteral(" ") +
                  FloatToStr(faixa->Taxa) + QStringLiteral("% de desconto."));
}

// A discount above the permitted one.
TVereditoItemPV VerificaDescontoPermitido(const TLinhaItemPV &l)
{
    // Without a header request the excess can still be authorised: the verdict carries the refusal
    // text along with the question, or is that refusal when requests are not in use.
    if (l.RequisicaoCabecalho <= 0) {
        const QString recusa =
            QStringLiteral("Desconto não permitido.\r\n") + TValidadorItemPV::DetalhesDesconto(l);
        if (l.UsaSolicitacaoDesconto)
            return Solicita(TVereditoItemPV::PerguntarAutorizacao, recusa);
        return Recusa(recusa);
    }
    // With a header request open, only a line already on the order, at its stored sale price
    // or above.
    if (l.VlVendaGravado <= 0)
        return Recusa(QStringLiteral("Não é permitido dar um desconto no item maior que o permtido "
                                     "se o pedido já possui requisição de desconto para o "
                                     "cabeçalho"));
    // The stored price is the floor: with 90 stored, a sale at 90 or more passes and 89 is
    // refused.
    if (l.VlVendaGravado > l.VlVenda)
        return Recusa(QStringLiteral("Não é permitido dar um desconto maior que o existente para "
                                     "esse item se o pedido já possui requisição de desconto "
                                     "para o cabeçalho"));
    return {};
}

} // namespace

const QString TValidadorItemPV::TextoQtdeFracionada = QStringLiteral(
    "O sistema está configurado para utilizar somente quantidades inteiras nas vendas.\r\n"
    "Não é permitido inserir valores fracionados!\r\n"
    "Se você deseja trabalhar com quantidades fracionadas vá no cadastro de produtos e altere a "
    "opção: \r\n\"Vende quantidade fracionada.\" ");

// Gives callers the balance check alone, without the rest of Valida.
TVereditoItemPV TValidadorItemPV::ValidaSaldoFlexivel(const TLinhaItemPV &linha)
{
    return VerificaSaldoFlexivel(linha);
}

const QString TValidadorItemPV::TextoSolicitaAutorizacao =
    QStringLiteral("Não é possível inserir este item com o desconto informado.\r\n"
                   "Gostaria de solicitar uma autorização de desconto para esse produto?");

// Parsed from the text at each call, so the number follows what is typed at that moment.
double TLinhaItemPV::Qtde() const
{
    return ExtraiValor(QtdeTexto);
}

double TLinhaItemPV::PercDescAplicado() const
{
    return ExtraiValor(PercDescAplicadoTexto);
}

const TFaixaDescontoQtde *
TValidadorItemPV::FaixaDaQuantidade(const std::vector<TFaixaDescontoQtde> &faixas, double qtde)
{
    // Both limits are inclusive and the first match wins: with bands 1 to 10 and 10 to 20, a
    // quantity of 10 gets the first. The result points into the caller's vector, so it is valid
    // only while that vector stays unchanged.
    for (const TFaixaDescontoQtde &f : faixas)
        if (f.De <= qtde && f.Ate >= qtde)
            return &f;
    return nullptr;
}

QString TValidadorItemPV::DetalhesDesconto(const TLinhaItemPV &l)
{
    const double aplicado = l.PercDescAplicado();
    // The sign picks the wording. For a discount the lowest price comes from PercDesc: 200 with 10
    // permitted gives 200 * 0.9 = 180.
    if (aplicado >= 0)
        return QStringLiteral("\r\n%Desc.Permitido: ") + FormataValor(l.PercDesc) +
               QStringLiteral("\r\n%Desc.Aplicado : ") + FormataValor(aplicado) +
               QStringLiteral("\r\nVl.Produto : ") + FormataValor(l.VlProduto) +
               QStringLiteral("\r\nVl.Venda : ") + FormataValor(l.VlVenda) +
               QStringLiteral("\r\nVl.Mín : ") + FormataValor(l.VlProduto * (1 - l.PercDesc / 100));
    // An increase is shown without its sign, -8 as 8, and with the highest price: 200 with 5
    // permitted gives 200 * 1.05 = 210.
    return QStringLiteral("\r\n%Aum.Permitido: ") + FormataValor(l.PercAum) +
           QStringLiteral("\r\n%Aum.Aplicado : ") + FormataValor(std::fabs(aplicado)) +
           QStringLiteral("\r\nVl.Produto : ") + FormataValor(l.VlProduto) +
           QStringLiteral("\r\nVl.Venda : ") + FormataValor(l.VlVenda) +
           QStringLiteral("\r\nVl.Máx : ") + FormataValor(l.VlProduto * (l.PercAum / 100 + 1));
}

TVereditoItemPV TValidadorItemPV::ValidaObrigatorios(const TLinhaItemPV &l)
{
    if (l.Produto <= 0)
        return Recusa(QStringLiteral("Informe o produto."), TCampoItemPV::Produto);
    if (l.Embalagem <= 0)
        return Recusa(QStringLiteral("Informe a embalagem de venda."), TCampoItemPV::Embalagem);
    if (l.VlVenda <= 0)
        return Recusa(QStringLiteral("Este produto está sem valor."), TCampoItemPV::VlVenda);
    return {};
}

TVereditoItemPV TValidadorItemPV::Valida(const TLinhaItemPV &l)
{
    // The sequence decides which message appears when several checks fail. Required fields come
    // first, so the later checks work on a line with a product, a packaging and a price above
    // zero.
    for (auto verificacao : {&ValidaObrigatorios, &VerificaSaldoFlexivel, &VerificaEstoqueOperacao,
                             &VerificaQuantidade}) {
        TVereditoItemPV v = verificacao(l);
        if (!v.Passa())
            return v;
    }
    const double aplicado = l.PercDescAplicado();
    // With a PercAum of 5, an applied -5 passes and -8 is refused. PermiteDescontoMax lifts this
    // limit and the one on ordinary discounts below.
    if (!l.PermiteDescontoMax && aplicado < 0 && std::fabs(aplicado) > l.PercAum)
        return Recusa(QStringLiteral("Aumento não permitido.\r\n") + DetalhesDesconto(l),
                      TCampoItemPV::PercDescAplicado);
    // From here the band alone decides: neither PercDesc nor PermiteDescontoMax is consulted for a
    // line with a quantity table.
    if (l.DescQtdeCod > 0)
        return VerificaFaixaQuantidade(l);
    // A discount equal to PercDesc is still permitted; only one above it needs the further
    // decision.
    if (l.PercDesc < aplicado && !l.PermiteDescontoMax)
        return VerificaDescontoPermitido(l);
    return {};
}
