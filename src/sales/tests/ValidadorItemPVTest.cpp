// The checks of a desk-order line, without screen or database: one table of lines and the
// verdict each gets.
#include "sales/ValidadorItemPV.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A line of product 100 at its book price 20,00, quantity 1, no discount; the book permits 5 %
// off and 2 % up; 100 packagings in each store; an approved order under a "G" operation.
TLinhaItemPV Linha()
{
    // The starting line is accepted as it stands, and each case changes only what it tests. Its
    // limits are 20 less 5 % = 19,00 and 20 plus 2 % = 20,40.
    TLinhaItemPV l;
    l.Produto = 100;
    l.Embalagem = 1001;
    l.VlProduto = 20;
    l.VlVenda = 20;
    // Quantity and applied percentage are text, as typed on the screen with a decimal comma, so
    // reading them is part of what is tested.
    l.QtdeTexto = QStringLiteral("1");
    l.PercDescAplicadoTexto = QStringLiteral("0,00");
    l.PercDesc = 5;
    l.PercAum = 2;
    l.EstoqueGerencial = 100;
    l.EstoqueContabil = 100;
    l.StatusPedido = QStringLiteral("AA");
    l.StatusOperacao = QStringLiteral("G");
    return l;
}

// The line priced `venda` (the applied percentage follows, as the screen shows it).
void Preco(TLinhaItemPV &l, double venda, const char *percentual)
{
    // The validator gets the percentage as its own input, so the caller must keep it in step with
    // the price. Against 20, a price of 18 is "10,00" and 21 is "-5,00": an increase is a negative
    // discount.
    l.VlVenda = venda;
    l.PercDescAplicadoTexto = QString::fromLatin1(percentual);
}

// One row of the table: how to change the starting line, and the verdict, field and message
// expected for it.
struct Caso
{
    const char *nome;
    std::function<void(TLinhaItemPV &)> prepara;
    TVereditoItemPV::TTipo tipo;
    TCampoItemPV campo;
    const char *inicio; // the message starts with it ('' for none)
    const char *contem; // and holds it
};

// The table checks only how this message begins. The whole text is compared once, after the loop.
const QString Fracionada = QStringLiteral(
    "O sistema está configurado para utilizar somente quantidades inteiras nas vendas.\r\n"
    "Não é permitido inserir valores fracionados!\r\n"
    "Se você deseja trabalhar com quantidades fracionadas vá no cadastro de produtos e altere a "
    "opção: \r\n\"Vende quantidade fracionada.\" ");

} // namespace

TEST(ValidadorItemPV, VereditosDaLinha)
{
    using V = TVereditoItemPV;
    using C = TCampoItemPV;
    // Settings a case doesn't touch keep the values of the starting line or the defaults of the
    // type, so what a row changes is what decides its verdict.
    const Caso casos[] = {
        {"linha em ordem", [](TLinhaItemPV &) {}, V::Aceito, C::Nenhum, "", ""},
        {"sem produto", [](TLinhaItemPV &l) { l.Produto = 0; }, V::Recusado, C::Produto,
         "Informe o produto.", ""},
        {"sem preço", [](TLinhaItemPV &l) { l.VlVenda = 0; }, V::Recusado, C::VlVenda,
         "Este produto está sem valor.", ""},
        {"2,5 sem venda fracionada", [](TLinhaItemPV &l) { l.QtdeTexto = QStringLiteral("2,5"); },
         V::Recusado, C::Qtde, "O sistema está configurado", ""},
        {"2,5 com venda fracionada",
         [](TLinhaItemPV &l) {
             l.QtdeTexto = QStringLiteral("2,5");
             // Same quantity as the case before. The setting alone turns the refusal into an
             // acceptance.
             l.VendaFracionada = true;
         },
         V::Aceito, C::Nenhum, "", ""},
        {"quantidade 0", [](TLinhaItemPV &l) { l.QtdeTexto = QStringLiteral("0"); }, V::Recusado,
         C::Qtde, "A quantidade deve ser maior que zero!", ""},
        {"desconto acima sem solicitação", [](TLinhaItemPV &l) { Preco(l, 18, "10,00"); },
         V::Recusado, C::Nenhum, "Desconto não permitido.\r\n\r\n%Desc.Permitido: 5,00",
         "\r\nVl.Venda : 18,00\r\nVl.Mín : 19,00"},
        {"desconto acima com solicitação",
         [](TLinhaItemPV &l) {
             // 18 is below the lowest price of 19,00. With discount requests in use the verdict
             // becomes a question to the user instead of a refusal.
             Preco(l, 18, "10,00");
             l.UsaSolicitacaoDesconto = true;
         },
         V::PerguntarAutorizacao, C::Nenhum, "Desconto não permitido.", ""},
        {"desconto acima com o privilégio",
         [](TLinhaItemPV &l) {
             Preco(l, 18, "10,00");
             // The privilege lifts the 5 % limit, so the same 10 % is accepted without a question.
             l.PermiteDescontoMax = true;
         },
         V::Aceito, C::Nenhum, "", ""},
        {"aumento além do permitido", [](TLinhaItemPV &l) { Preco(l, 21, "-5,00"); }, V::Recusado,
         C::PercDescAplicado,
         "Aumento não permitido.\r\n\r\n%Aum.Permitido: 2,00\r\n%Aum.Aplicado : 5,00",
         "\r\nVl.Máx : 20,40"},
        {"aumento dentro do permitido", [](TLinhaItemPV &l) { Preco(l, 20.2, "-1,00"); }, V::Aceito,
         C::Nenhum, "", ""},
        {"requisição do cabeçalho: linha existente mais barata",
         [](TLinhaItemPV &l) {
             // Under a header requisition the price is compared with the one already saved for the
             // line: 18 is below 19, so the discount would grow and is refused.
             Preco(l, 18, "10,00");
             l.RequisicaoCabecalho = 7;
             l.VlVendaGravado = 19;
         },
         V::Recusado, C::Nenhum,
         "Não é permitido dar um desconto maior que o existente para esse item", ""},
        {"requisição do cabeçalho: linha existente ao mesmo preço",
         [](TLinhaItemPV &l) {
             // The saved price is also 18, so nothing gets cheaper. The line is accepted with no
             // question, although 10 % is over the limit of 5 %.
             Preco(l, 18, "10,00");
             l.RequisicaoCabecalho = 7;
             l.VlVendaGravado = 18;
             l.UsaSolicitacaoDesconto = true;
         },
         V::Aceito, C::Nenhum, "", ""},
        {"requisição do cabeçalho: produto novo além do limite",
         [](TLinhaItemPV &l) {
             // No saved price is set, so the line counts as a new product and the normal limit
             // applies. Under a header requisition it is refused outright, even with discount
             // requests in use.
             Preco(l, 18, "10,00");
             l.RequisicaoCabecalho = 7;
             l.UsaSolicitacaoDesconto = true;
         },
         V::Recusado, C::Nenhum, "Não é permitido dar um desconto no item maior que o permtido",
         ""},
        {"saldo flexível 100 contra 150",
         [](TLinhaItemPV &l) {
             // The line gives away 50 x (20 - 19) = 50, which with the order's 100 makes 150
             // against a balance of 100. The price of 19 is exactly the lowest permitted, so the
             // discount check passes and the balance decides.
             Preco(l, 19, "5,00");
             l.QtdeTexto = QStringLiteral("50");
             l.ValorDescontoPedido = 100;
             l.SaldoFlexivel = 100;
             l.ClienteUsaFlexivel = l.VendedorUsaFlexivel = true;
         },
         V::Recusado, C::PercDescAplicado, "Saldo flexível insuficiente para incluir o item.", ""},
        {"saldo flexível: produto fora do flexível",
         [](TLinhaItemPV &l) {
             Preco(l, 19, "5,00");
             l.QtdeTexto = QStringLiteral("50");
             l.ValorDescontoPedido = 100;
             l.SaldoFlexivel = 100;
             l.ClienteUsaFlexivel = l.VendedorUsaFlexivel = true;
             // Same figures as the case before, but this product takes no part in the balance, so
             // the missing 50 doesn't matter.
             l.CalculaDebCred = false;
         },
         V::Aceito, C::Nenhum, "", ""},
        {"GC com a primeira loja curta",
         [](TLinhaItemPV &l) {
             // Under "GC" the first store's 5 units can't cover 10, and the 500 in the second
             // store don't make up for it.
             l.StatusOperacao = QStringLiteral("GC");
             l.TravaSemEstoque = l.TravaSemEstoqueCont = true;
             l.UsaCortes = true;
             l.EstoqueGerencial = 5;
             l.EstoqueContabil = 500;
             l.QtdeTexto = QStringLiteral("10");
         },
         V::Recusado, C::Nenhum,
         "Estoque Loja I insuficiente \r\n(REGRA VERIFICAR ESTOQUE ATIVADA).", ""},
        {"C com a segunda loja curta",
         [](TLinhaItemPV &l) {
             // Under "C" the second store is the one checked: 5 units can't cover 10 even before
             // the 2 reserved, and the 100 in the first store don't help.
             l.StatusOperacao = QStringLiteral("C");
             l.TravaSemEstoqueCont = true;
             l.UsaCortes = true;
             l.EstoqueContabil = 5;
             l.EstoqueReservado = 2;
             l.QtdeTexto = QStringLiteral("10");
         },
         V::Recusado, C::Nenhum, "Estoque Loja II insuficiente", ""},
        {"sem cortes: aprovado acima do estoque",
         [](TLinhaItemPV &l) {
             // An approved order asking for 6 with 5 in stock is refused on the quantity field.
             l.EstoqueGerencial = 5;
             l.QtdeTexto = QStringLiteral("6");
         },
         V::Recusado, C::Qtde, "Estoque insuficiente!", ""},
        {"sem cortes: orçamento acima do estoque",
         [](TLinhaItemPV &l) {
             l.EstoqueGerencial = 5;
             l.QtdeTexto = QStringLiteral("6");
             // Same shortage, but the order is still pending, and going over the stock is allowed
             // at that stage.
             l.StatusPedido = QStringLiteral("AP");
         },
         V::Aceito, C::Nenhum, "", ""},
        {"sem cortes: sem estoque", [](TLinhaItemPV &l) { l.EstoqueGerencial = 0; }, V::Recusado,
         C::Qtde, "Este produto precisa ter estoque!", ""},
        {"faixa de quantidade excedida",
         [](TLinhaItemPV &l) {
             Preco(l, 18, "10,00");
             l.QtdeTexto = QStringLiteral("12");
             l.DescQtdeCod = 1;
             // The band covers quantities 10 to 20 at 5 % off, and its last value of 0 means no
             // fixed price. Quantity 12 falls inside it, so the 10 % applied is over the band's
             // limit.
             l.Faixas = {{1, 10, 20, 5, 0}};
         },
         V::Recusado, C::Nenhum, "Promoção Desconto por Quantidade.\r\n",
         "Desconto informado   : 10,00\r\nQuantidade informada : 12\r\nDesc/Qtde : de 10 à 20 5% "
         "de desconto."},
        {"faixa de quantidade excedida com solicitação",
         [](TLinhaItemPV &l) {
             Preco(l, 18, "10,00");
             l.QtdeTexto = QStringLiteral("12");
             l.DescQtdeCod = 1;
             l.Faixas = {{1, 10, 20, 5, 0}};
             // With requests in use the verdict is to request authorization, not to ask the user
             // first as in the plain discount case.
             l.UsaSolicitacaoDesconto = true;
             l.PermiteDescontoMax = true; // the privilege does not lift the band
         },
         V::SolicitarAutorizacao, C::Nenhum, "", ""},
        {"faixa de preço fixo",
         [](TLinhaItemPV &l) {
             Preco(l, 15, "25,00");
             l.QtdeTexto = QStringLiteral("12");
             l.DescQtdeCod = 1;
             // Here the band carries a fixed price of 15. Selling at exactly that price is
             // accepted, although it is 25 % off and the band's percentage is 5.
             l.Faixas = {{1, 10, 20, 5, 15}};
         },
         V::Aceito, C::Nenhum, "", ""},
        {"faixa de quantidade sem faixa para a quantidade",
         [](TLinhaItemPV &l) {
             // Quantity 9 is just below the band's start of 10. A line tied to a quantity
             // promotion with no matching band is refused, even with no discount applied.
             l.QtdeTexto = QStringLiteral("9");
             l.DescQtdeCod = 1;
             l.Faixas = {{1, 10, 20, 5, 0}};
         },
         V::Recusado, C::Nenhum,
         "Promoção Desconto por Quantidade informado, mas dados não foram encontrados.", ""},
    };
    for (const Caso &c : casos) {
        // Names the case in any failure message, since all the cases share the same checks.
        SCOPED_TRACE(c.nome);
        // Each case starts from a fresh line, so no change carries over into the next one.
        TLinhaItemPV l = Linha();
        c.prepara(l);
        const TVereditoItemPV v = TValidadorItemPV::Valida(l);
        EXPECT_EQ(v.Tipo, c.tipo) << v.Mensagem.toStdString();
        EXPECT_EQ(v.Campo, c.campo);
        // With no expected beginning, only an accepted line has to have an empty message. Other
        // verdicts may carry text that the table leaves unchecked.
        if (*c.inicio == 0)
            EXPECT_TRUE(v.Mensagem.isEmpty() || v.Tipo != V::Aceito) << v.Mensagem.toStdString();
        else
            EXPECT_TRUE(v.Mensagem.startsWith(QString::fromUtf8(c.inicio)))
                << v.Mensagem.toStdString();
        // Every string contains the empty string, so rows that expect no particular text pass
        // here.
        EXPECT_TRUE(v.Mensagem.contains(QString::fromUtf8(c.contem))) << v.Mensagem.toStdString();
    }
    TLinhaItemPV l = Linha();
    l.QtdeTexto = QStringLiteral("2,5");
    EXPECT_EQ(TValidadorItemPV::Valida(l).Mensagem, Fracionada);
    // The price refusal ends on the lowest price.
    Preco(l = Linha(), 18, "10,00");
    // The line was reset just before the new price was set, so the quantity 2,5 no longer
    // interferes. Checking the end of the text shows that nothing follows the lowest price, which
    // the table's "contains" check can't tell.
    EXPECT_TRUE(TValidadorItemPV::Valida(l).Mensagem.endsWith(QStringLiteral("Vl.Mín : 19,00")));
}
