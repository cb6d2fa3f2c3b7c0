/*
 * Decides whether a counter order line may carry its discount, increase and quantity, and words
 * the refusals. Everything works on the values already gathered in the line, except the lookup of
 * a pre-authorised discount, which queries the database and whose result the caller hands to the
 * discount check. The three stock checks differ in what they compare: one takes off what the order
 * already serves and reads the store rules from the line, one ignores the rules and tests the
 * whole quantity, one tests the whole quantity under rules given by the caller. A line whose order
 * status is "AP" skips all three.
 */
#include "sales/ValidadorItemPVBalcao.h"

#include "core/data/ConsultaSQL.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <algorithm>
#include <cmath>

namespace {

bool OperacaoLoja1Balcao(const TLinhaItemPV &l)
{
    return l.StatusOperacao == QLatin1String("G") || l.StatusOperacao == QLatin1String("GC");
}

bool OperacaoLoja2Balcao(const TLinhaItemPV &l)
{
    return l.StatusOperacao == QLatin1String("C") || l.StatusOperacao == QLatin1String("GC");
}

bool OrcamentoBalcao(const TLinhaItemPV &l)
{
    return l.StatusPedido == QLatin1String("AP");
}

} // namespace

const QString TValidadorItemPVBalcao::TextoLoja1 =
    QStringLiteral("Estoque Loja I insuficiente \r\n(REGRA VERIFICAR ESTOQUE ATIVADA).");
const QString TValidadorItemPVBalcao::TextoLoja2 =
    QStringLiteral("Estoque Loja II insuficiente \r\n(REGRA VERIFICAR ESTOQUE ATIVADA).");

TDescontoEspecialPV DescontoEspecialDisponivel(int cliente, int vendedor, int plano)
{
    // A restriction that is null or 0 lets the row through for everyone. The sum in the order by
    // counts how many of the three a row names, so a row naming client and plan (2) comes before a
    // newer one naming only the client (1); date and then code decide between equal counts.
    const Variant linha = RetornaValorSQL(
        QStringLiteral(
            "select descpvcod, descpvperc from descontopv where coalesce(descpvsta,'') = 'D' "
            "and (coalesce(descpvcliparcod,0) <= 0 or descpvcliparcod = :0) "
            "and (coalesce(descpvrcaparcod,0) <= 0 or descpvrcaparcod = :1) "
            "and (coalesce(descpvplpgcod,0) <= 0 or descpvplpgcod = :2) "
            "order by (case when coalesce(descpvcliparcod,0) > 0 then 1 else 0 end + "
            "case when coalesce(descpvrcaparcod,0) > 0 then 1 else 0 end + "
            "case when coalesce(descpvplpgcod,0) > 0 then 1 else 0 end) desc, "
            "descpvcadhorario desc nulls last, descpvcod desc limit 1"),
        VarArrayOf({cliente, vendedor, plano}));
    TDescontoEspecialPV d;
    // Without an array the defaults stay, and a code of 0 makes DescontoNaoPermitido ignore the
    // special discount.
    if (linha.IsArray()) {
        d.Codigo = linha[0].AsInteger();
        d.Percentual = linha[1].AsFloat();
    }
    return d;
}

TDescontoItemBalcao
TValidadorItemPVBalcao::DescontoNaoPermitido(const TLinhaItemPV &l,
                                             const TDescontoEspecialPV &especial)
{
    TDescontoItemBalcao r;
    const double aplicado = l.PercDescAplicado();
    if (l.DescQtdeCod < 1) {
        // An increase is a negative applied discount, so it passes here when the permitted
        // discount is 0 or more; AumentoNaoPermitido is the check that limits it.
        if (aplicado <= l.PercDesc)
            return r;
        // With 5 permitted and a special discount of 10, an applied 8 passes and returns the
        // special code so the caller can record it, while 12 is refused. An applied 4 has already
        // returned above without using up the special discount.
        if (especial.Codigo > 0 && aplicado <= especial.Percentual) {
            r.DescontoEspecial = especial.Codigo;
            return r;
        }
        r.NaoPermitido = true;
        return r;
    }
    const double qtde = l.Qtde();
    const TFaixaDescontoQtde *faixa = TValidadorItemPV::FaixaDaQuantidade(l.Faixas, qtde);
    // A line that names a quantity table but has no band for its quantity is refused whatever its
    // discount, even 0.
    if (!faixa) {
        r.NaoPermitido = true;
        r.Aviso = QStringLiteral(
            "Promoção Desconto por Quantidade informado, mas dados não foram encontrados.");
        return r;
    }
    // The band's rate takes the place of PercDesc here; a discount equal to the rate still passes.
    if (faixa->Taxa >= aplicado)
        return r;
    r.NaoPermitido = true;
    r.Aviso = QStringLiteral("\r\nPromoção Desconto por Quantidade.\r\n"
                             "Desconto informado maior que o desconto da promoção para essa "
                             "quatidade.\r\nDesconto informado   : ") +
              FloatToStr(aplicado) + QStringLiteral("\r\nQuantidade informada : ") +
              FloatToStr(qtde) + QStringLiteral("\r\nDesc/Qtde : de ") + FloatToStr(faixa->De) +
              QStringLiteral(" à ") + FloatToStr(faixa->Ate) + QStringLiteral(" ") +
              FloatToStr(faixa->Taxa) + QStringLiteral("% de desconto.");
    return r;
}

bool TValidadorItemPVBalcao::AumentoNaoPermitido(const TLinhaItemPV &l)
{
    const double aplicado = l.PercDescAplicado();
    // With PercAum 5, an applied -7 is refused and -5 passes.
    return aplicado < 0 && std::fabs(aplicado) > l.PercAum;
}

QString TValidadorItemPVBalcao::TextoLimitesDesconto(const TLinhaItemPV &l)
{
    // Both limits start from the reference price, not the sale price: for 200.00 with 10 permitted
    // as discount and 5 as increase, the minimum is 180.00 and the maximum 210.00.
    return QStringLiteral("\r\n%Desc.Permitido: ") + FormataValor(l.PercDesc) +
           QStringLiteral("\r\n%Desc.Aplicado : ") + FormataValor(l.PercDescAplicado()) +
           QStringLiteral("\r\nVl.Produto : ") + FormataValor(l.VlProduto) +
           QStringLiteral("\r\nVl.Venda : ") + FormataValor(l.VlVenda) +
           QStringLiteral("\r\nVl.Mín : ") + FormataValor(l.VlProduto * (1 - l.PercDesc / 100)) +
           QStringLiteral("\r\nVl.Máx : ") + FormataValor(l.VlProduto * (1 + l.PercAum / 100));
}

QString TValidadorItemPVBalcao::VerificaRegraEstoqueLoja(const TLinhaItemPV &l)
{
    if (OrcamentoBalcao(l))
        return QStringLiteral("OK");
    // Only what the order does not yet serve has to come from stock: a quantity of 10 with 4
    // already served needs 6, so a free stock of exactly 6 is enough.
    const double necessario = l.Qtde() - l.EstoqueReservado;
    QString texto = QStringLiteral("OK");
    // With both stores the later refusal wins.
    if (OperacaoLoja1Balcao(l) && l.TravaSemEstoque && necessario > l.EstoqueGerencial)
        texto = TextoLoja1;
    if (OperacaoLoja2Balcao(l) && l.TravaSemEstoqueCont && l.EstoqueContabil < necessario)
        texto = TextoLoja2;
    return texto;
}

QString TValidadorItemPVBalcao::VerificaEstoqueDisponivel(const TLinhaItemPV &l)
{
    if (l.UsaCortes || OrcamentoBalcao(l))
        return QString();
    // An operation status other than the three below leaves 0 and is therefore reported as having
    // no stock.
    double estoque = 0;
    if (l.StatusOperacao == QLatin1String("C"))
        estoque = l.EstoqueContabil;
    else if (l.StatusOperacao == QLatin1String("G"))
        estoque = l.EstoqueGerencial;
    else if (l.StatusOperacao == QLatin1String("GC"))
        estoque = std::min(l.EstoqueGerencial, l.EstoqueContabil);
    if (estoque <= 0)
        return QStringLiteral("Este produto precisa ter estoque!");
    if (estoque < l.Qtde())
        return QStringLiteral("Estoque insuficiente!");
    return QString();
}

QString TValidadorItemPVBalcao::ValidaEstoqueLoja(const TLinhaItemPV &l, bool regraLoja1,
                                                  bool regraLoja2)
{
    if (OrcamentoBalcao(l))
        return QString();
    const double qtde = l.Qtde();
    // The first store that falls short decides, so when both do the answer is TextoLoja1, whereas
    // VerificaRegraEstoqueLoja answers TextoLoja2.
    if (OperacaoLoja1Balcao(l) && regraLoja1 && qtde > l.EstoqueGerencial)
        return TextoLoja1;
    if (OperacaoLoja2Balcao(l) && regraLoja2 && l.EstoqueContabil < qtde)
        return TextoLoja2;
    return QString();
}
