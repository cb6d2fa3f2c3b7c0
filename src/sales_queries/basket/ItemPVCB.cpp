/*
 * Carries a basket item from typed text to a priced order line. BuscaProdutoCesta turns a code,
 * barcode or reference into a product and packaging, whose codes are what CarregaPrecoCesta and
 * CarregaEmbalagemCesta need to read price, stock and cost. ValidaItemCesta then checks the typed
 * fields against the company's rules, and RateiaDescontoPedidoCesta spreads an order discount over
 * the lines. The lookups signal failure through Encontrado, and the validation through the refusal
 * it returns.
 */
#include "sales_queries/basket/ItemPVCB.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <QStringList>

#include <cmath>
#include <cstdlib>

namespace {

// The factor sets the decimals kept: 10000 keeps four, so 1.23456 becomes 1.2346. Halves round
// away from zero.
double Arredonda(double v, double fator)
{
    return std::round(v * fator) / fator;
}

} // namespace

// Builds the query text to suit the search mode, then binds just the parameters that text
// contains. Blank input, an unusable code or no matching row returns the default result with
// Encontrado unset.
TProdutoCestaBuscado BuscaProdutoCesta(const QString &modo, const QString &texto, int empresa,
                                       int restricaoRCA)
{
    TProdutoCestaBuscado r;
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return r;
    const bool porCodigo = modo == QLatin1String("Pro.");
    const bool porBarras = modo == QLatin1String("C.B.");
    bool numero = false;
    const qint64 codigo = t.toLongLong(&numero);
    // The upper bound is the largest 32-bit integer, which keeps the later cast to int from
    // changing the code.
    if (porCodigo && (!numero || codigo <= 0 || codigo > 2147483647))
        return r; // no product has that code
    QStringList l;
    // The subquery counts the product's packagings on sale, narrowed in barcode mode to those
    // bearing the typed barcode. A count above 1 tells the caller that the single row returned is
    // one of several choices.
    l << QStringLiteral("select prodes,uvecod,uvedes,") << QStringLiteral("(")
      << QStringLiteral("select cast(count(u.uvecod) as integer)")
      << QStringLiteral("from uve as u")
      << QStringLiteral("where u.uveprocod = procod and") +
             (porBarras ? QStringLiteral(" u.uvecodbar = cast(:texto as varchar(254)) and")
                        : QString())
      << QStringLiteral("u.uvedispven = 'S'") << QStringLiteral(") as qtde,")
      << QStringLiteral("procod,proembmaster,uveun") << QStringLiteral("from pro")
      << QStringLiteral("join uve on uveprocod    = procod and")
      << QStringLiteral("uvedispven   = 'S'")
      << QStringLiteral("join est on estprocod    = uveprocod and")
      << QStringLiteral("estempparcod = :emp and") << QStringLiteral("estdispven   = 'S'");
    // A restriction above zero limits the search to products linked to that seller in rcapro; zero
    // or less searches them all. The same test guards the binding of :rca below.
    if (restricaoRCA > 0)
        l << QStringLiteral("join rcapro on rcaproprocod = procod and rcaprorcaparcod = :rca");
    if (porCodigo)
        l << QStringLiteral("where procod=:texto");
    else if (porBarras)
        l << QStringLiteral("where uvecodbar= Cast(:texto as VarChar(254)) ");
    else
        l << QStringLiteral("where proref = Cast(:texto as VarChar(254)) ");
    // There is no order by, so which packaging comes back when several match is up to the
    // database.
    l << QStringLiteral("limit 1");
    TQuery q(&dbvux());
    q.SQL().SetText(l.join(QLatin1Char('\n')));
    if (porCodigo)
        q.ParamByName(QStringLiteral("texto")).SetAsInteger(static_cast<int>(codigo));
    else
        q.ParamByName(QStringLiteral("texto")).SetAsString(t);
    q.ParamByName(QStringLiteral("emp")).SetAsInteger(empresa);
    if (restricaoRCA > 0)
        q.ParamByName(QStringLiteral("rca")).SetAsInteger(restricaoRCA);
    q.Open();
    if (q.Eof() || q.FieldByName(QStringLiteral("procod")).AsInteger() == 0)
        return r;
    r.Encontrado = true;
    r.Produto = q.FieldByName(QStringLiteral("procod")).AsInteger();
    r.Descricao = q.FieldByName(QStringLiteral("prodes")).AsString();
    r.Embalagem = q.FieldByName(QStringLiteral("uvecod")).AsInteger();
    r.DescricaoEmbalagem = q.FieldByName(QStringLiteral("uvedes")).AsString();
    r.Unidade = q.FieldByName(QStringLiteral("uveun")).AsString();
    r.Master = q.FieldByName(QStringLiteral("proembmaster")).AsInteger();
    r.QtdeEmbalagens = q.FieldByName(QStringLiteral("qtde")).AsInteger();
    return r;
}

// Joins the price function f_preco to the product's stock and packaging rows for one company. A
// product without a stock row there, or a packaging not on sale, comes back as not found even if
// it has a price.
TPrecoCesta CarregaPrecoCesta(int livro, int rca, int cliente, int plano, int tipoCobranca,
                              int empresa, int produto, int embalagem)
{
    TPrecoCesta p;
    if (livro <= 0 || produto <= 0 || embalagem <= 0)
        return p;
    // Fields are read by position below, so a column added or moved here must be matched there.
    // Stock is converted to packagings: 100 on hand less 10 blocked, with a multiplier of 12,
    // gives 7.5. A null deduction counts as zero, and a null stock quantity makes the result zero.
    const auto q = AbreConsultaSQL(
        QStringLiteral(
            "select round(fprvltab,2), fprpercdesctab, round(fprvlven,2), fprpercdesc, "
            "fprpercaumtab, fprpromcod, fprmens, "
            "coalesce((estqtde-coalesce(estqtdebloq,0)-coalesce(estqtderes,0)-"
            "coalesce(estqtdediverg,0)-coalesce(estqtdepend,0)),0)/uvemult as estqtdedisp, "
            "uvedivunit, uvemult, estcustocompra, estcustoreal, fprvltab, appsigla "
            "from pro join est on procod = estprocod and estempparcod = :0 "
            "join uve on procod=uveprocod and uvedispven='S' "
            "join app on estappcod = appcod "
            "join f_preco(:1,:2,:3,:4,:5) as preco on procod=fprprocod and uvecod=fprembcod "
            "where fprprocod = :6 and fprembcod = :7"),
        VarArrayOf({empresa, livro, rca, cliente, plano, tipoCobranca, produto, embalagem}));
    if (q->Eof())
        return p;
    p.Encontrado = true;
    p.VlTabela = q->Fields(0).AsFloat();
    p.PercDescTabela = q->Fields(1).AsFloat();
    p.VlVenda = q->Fields(2).AsFloat();
    p.PercDesc = q->Fields(3).AsFloat();
    p.PercAum = q->Fields(4).AsFloat();
    p.Promocao = q->Fields(5).AsInteger();
    p.Mensagem = q->Fields(6).AsString();
    p.Estoque = q->Fields(7).AsFloat();
    p.DivUnit = q->Fields(8).AsFloat();
    p.Mult = q->Fields(9).AsFloat();
    p.CustoCompra = q->Fields(10).AsFloat();
    p.CustoReal = q->Fields(11).AsFloat();
    // This is the same fprvltab as VlTabela, without the rounding to two decimals.
    p.VlTabelaBruto = q->Fields(12).AsFloat();
    p.Aplicacao = q->Fields(13).AsString();
    return p;
}

// Reads packaging and cost data without prices or stock, which keep their defaults. It does not
// require uvedispven, so a packaging no longer on sale is still found.
TPrecoCesta CarregaEmbalagemCesta(int empresa, int produto, int embalagem)
{
    TPrecoCesta p;
    const auto q = AbreConsultaSQL(
        QStringLiteral("select uvedivunit, uvemult, estcustocompra, estcustoreal, uvedes, uveun "
                       "from est join uve on estprocod = uveprocod where estprocod=:0 and "
                       "estempparcod =:1 and uvecod = :2"),
        VarArrayOf({produto, empresa, embalagem}));
    if (q->Eof())
        return p;
    p.Encontrado = true;
    p.DivUnit = q->Fields(0).AsFloat();
    p.Mult = q->Fields(1).AsFloat();
    p.CustoCompra = q->Fields(2).AsFloat();
    p.CustoReal = q->Fields(3).AsFloat();
    // Aplicacao receives the packaging description here, whereas CarregaPrecoCesta fills it with
    // appsigla.
    p.Aplicacao = q->Fields(4).AsString();
    p.Unidade = q->Fields(5).AsString();
    return p;
}

// Checks run in order and the first failure returns its message and the field to focus. The item
// is changed along the way: a blank discount or quantity becomes "0", and that stays in the
// caller's item even when a later check refuses it.
TRecusaItemCesta ValidaItemCesta(TItemCestaDigitado &item, const TRegrasItemCesta &r)
{
    auto recusa = [](const QString &texto, TFocoItemCesta foco) {
        TRecusaItemCesta x;
        x.Texto = texto;
        x.Foco = foco;
        return x;
    };
    // 1. Product, packaging and a value to sell at.
    if (ExtraiValor(item.Produto) <= 0)
        return recusa(QStringLiteral("Informe o produto."), TFocoItemCesta::Produto);
    if (ExtraiValor(item.Embalagem) <= 0)
        return recusa(QStringLiteral("Informe a embalagem de venda."), TFocoItemCesta::Produto);
    const double vlProduto = ExtraiValor(item.VlProduto);
    if (vlProduto <= 0)
        return recusa(QStringLiteral("Este produto está sem valor para venda. Escolha outro "
                                     "produto."),
                      TFocoItemCesta::Produto);
    // 2., 3. The sale value or the discount.
    if (item.VlVenda.trimmed().isEmpty() && item.DescAplicado.trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o valor ou o desconto do produto."),
                      TFocoItemCesta::Venda);
    if (item.DescAplicado.trimmed().isEmpty())
        item.DescAplicado = QStringLiteral("0");
    // 4. An increase within the largest allowed.
    const double desconto = ExtraiValor(item.DescAplicado);
    const double aumento = ExtraiValor(item.PercAum);
    // A negative discount is an increase. With a product value of 100, PercDesc 10 and PercAum 3,
    // a discount of -5 is refused and the message shows 90.00 to 103.00.
    if (desconto < 0 && std::abs(desconto) > aumento) {
        const QString f = QStringLiteral("#,##0.00");
        return recusa(QStringLiteral("Aumento não permitido.\r\nVl. Min. : ") +
                          FormatFloat(f, vlProduto * (1 - ExtraiValor(item.PercDesc) / 100)) +
                          QStringLiteral("\r\nVl. Max. : ") +
                          FormatFloat(f, vlProduto * (1 + aumento / 100)),
                      TFocoItemCesta::Desconto);
    }
    // 5. The company's stock lock.
    const double estoque = ExtraiValor(item.Estoque);
    // Status "C" is exempt from this lock but not from the stock check in step 9, which looks at
    // UsaCortes alone.
    if (r.StatusOperacao != QLatin1String("C") && ExtraiValor(item.Qtde) > estoque &&
        r.TravaSemEstoque)
        return recusa(QStringLiteral("Essa quantidade é maior que a quantidade disponivel."),
                      TFocoItemCesta::Nenhum);
    // 6.–8. The quantity.
    if (item.Qtde.trimmed().isEmpty())
        item.Qtde = QStringLiteral("0");
    // The test looks for the comma itself, so "2,0" is refused although its value is whole.
    if (!r.QtdeFracionada && item.Qtde.contains(QLatin1Char(',')))
        return recusa(
            QStringLiteral("O sistema está configurado para utilizar somente quantidades "
                           "inteiras.\r\nNão é permitido inserir valores fracionados!\r\nSe você "
                           "deseja trabalhar com quantidades fracionadas vá em: \r\nParâmetros -> "
                           "Parâmetros, na aba Pedidos de venda e marque a opção \"usar "
                           "quantidade fracionada.\" "),
            TFocoItemCesta::Qtde);
    const double qtde = ExtraiValor(item.Qtde);
    if (qtde <= 0)
        return recusa(QStringLiteral("A quantidade deve ser maior que zero!"),
                      TFocoItemCesta::Qtde);
    // 9. Stock, unless the company sells short.
    if (!r.UsaCortes) {
        if (estoque <= 0)
            return recusa(QStringLiteral("Este produto precisa ter estoque!"),
                          TFocoItemCesta::Qtde);
        if (estoque < qtde)
            return recusa(QStringLiteral("Estoque insuficiente!"), TFocoItemCesta::Qtde);
    }
    // 10. One basket per order.
    if (r.TemLinha && !r.LinhaDoMesmoItem)
        return recusa(QStringLiteral("O pedido cesta Básica pode possuir apenas uma cesta."),
                      TFocoItemCesta::Produto);
    // A default-constructed refusal means the item was accepted.
    return {};
}

// Rewrites each line's sale value from its table value, then puts the rounding difference on the
// first line. Working from pvivltab means a second run does not compound the discount. The caller
// must pass a valor and percentual that describe the same discount, since one sets the total and
// the other the lines.
double RateiaDescontoPedidoCesta(TDataSet &linhas, double subtotal, double valor, double percentual)
{
    const double total = subtotal - valor;
    auto c = [&linhas](const char *nome) -> TField & {
        return linhas.FieldByName(QString::fromLatin1(nome));
    };
    double soma = 0;
    for (linhas.First(); !linhas.Eof(); linhas.Next()) {
        const double tabela = c("pvivltab").AsFloat();
        linhas.Edit();
        c("pvivlven").SetAsFloat(Arredonda(tabela - tabela * percentual / 100, 10000.0));
        linhas.Post();
        // Summing the value after Post includes the four-decimal rounding, so the difference found
        // below is the real one.
        soma += c("pvivlven").AsFloat() * c("pviqtde").AsFloat();
    }
    const QString f = QStringLiteral("#,##0.00");
    linhas.First();
    // Comparing formatted text ignores differences that vanish at two decimals. The quantity test
    // prevents a division by zero; the difference then remains on the order.
    if (!linhas.Eof() && FormatFloat(f, total) != FormatFloat(f, soma) &&
        c("pviqtde").AsFloat() != 0) {
        linhas.Edit();
        // The difference is divided by the quantity because pvivlven is a unit value. For 3 units
        // at 33.33, subtotal 99.99, valor 9.99 and 10 percent, the line becomes 29.997 and the sum
        // 89.991 against a total of 90; adding 0.009 / 3 brings it to 30.
        c("pvivlven")
            .SetAsFloat(Arredonda(c("pvivlven").AsFloat() + (total - soma) / c("pviqtde").AsFloat(),
                                  10000.0));
        linhas.Post();
    }
    // The result is the target total, not the sum of the lines, and is returned even when there
    // are no lines.
    return total;
}
