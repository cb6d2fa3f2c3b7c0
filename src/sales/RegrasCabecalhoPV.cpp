/*
 * Decides whether an order header may go ahead, and supplies the SQL that reprices an item. Plan,
 * collection type and delivery state are judged by queries; the required fields and the NF-e
 * delivery data are judged on values the caller passes in. A refusal comes back as text, or as
 * text with the field it concerns, while an empty string or nullopt means accepted. No state is
 * kept between calls.
 */
#include "sales/RegrasCabecalhoPV.h"

#include "core/data/ConsultaSQL.h"
#include "platform/rtl/Variant.h"

#include <utility>

// The between includes both ends: a plan averaging 30 days suits a type accepting 30 to 60. An
// unknown plan or type produces no joined row, so the answer is false.
bool CobrancaValidaParaPlano(int tipoCobranca, int plano)
{
    return ExisteRegistroSQL(QStringLiteral("select tccod from plpg join tc on tccod = :0 and "
                                            "plpgpzmedio between tcpzmediomin and tcpzmediomax "
                                            "where plpgcod = :1 "),
                             VarArrayOf({tipoCobranca, plano}));
}

QString CobrancaInvalidaParaPlano()
{
    return QStringLiteral("Cobrança inválida para esse plano de pagamento");
}

QString RecusaUFLivro(int cliente, int livro)
{
    const QString ufLivro =
        RetornaValorSQL(QStringLiteral("select lpuf from lp where lpcod = :0"), livro).AsString();
    const QString ufVenda =
        RetornaValorSQL(QStringLiteral("select munufsigla from cli join mun on muncod = "
                                       "climuncodent where cliparcod = :0"),
                        cliente)
            .AsString();
    // The comparison is exact, so a difference in case or a stray space already counts as a
    // different state.
    if (ufVenda == ufLivro)
        return QString();
    return QStringLiteral("UF Venda difere da UF Livro de Preço.\r\nUF Venda: ") + ufVenda +
           QStringLiteral("\r\n") + QStringLiteral("UF Livro: ") + ufLivro +
           QStringLiteral("\r\n") +
           QStringLiteral("Informar Livro de Preço correto no cadastro de cliente em dados "
                          "gerenciais.");
}

QString SQLPrecoItemRecalculo()
{
    // f_preco searches by text and may match other products, hence the filter on product and
    // packaging. The left join keeps the price row when f_retornar_st yields none. With table
    // price 10.00, ratio 0.9 and quantity 3, the ST is asked on 27.0000; the result goes back to
    // numeric because PostgreSQL rounds to a number of places only in that type.
    return QStringLiteral(
        "select round(p.fprvltab,2), p.fprpercdesctab, round(p.fprvlven,2), p.fprpercdesc, "
        "p.fprpercaumtab, p.fprpromcod, p.fprmens, p.fprindicest, p.fprindiceipi, st.frrstvlst "
        "from f_preco(:0,:1,:2,:3,:4,:5,null) p "
        "left join lateral f_retornar_st(:6, :0, :7, round(cast(cast(:8 as float8) * "
        "(cast(round(p.fprvltab,2) as float8) * cast(:9 as float8)) as numeric), 4), "
        "round(cast(:8 as numeric), 4)) st on true "
        "where p.fprprocod = :7 and p.fprembcod = :10");
}

std::optional<TRecusaCabecalhoPV> RecusaCamposCabecalhoPV(int vendedor, int cliente, int operacao,
                                                          int plano, int tipoCobranca,
                                                          const QString &rotuloVendedor)
{
    // The array order is the order of refusal, and the first code not above 0 ends the check: with
    // both client and plan at 0, only the client is reported.
    const std::pair<int, TRecusaCabecalhoPV> exigidos[] = {
        {vendedor,
         {QStringLiteral("Informe o ") + rotuloVendedor + QStringLiteral("."),
          QStringLiteral("pvrcaparcod")}},
        {cliente, {QStringLiteral("Informe o Cliente."), QStringLiteral("pvcliparcod")}},
        {operacao,
         {QStringLiteral("Informe a Operação da Nota Fiscal."), QStringLiteral("pvopnfcod")}},
        {plano, {QStringLiteral("Informe o Plano de Pagamento."), QStringLiteral("pvplpgcod")}},
        {tipoCobranca, {QStringLiteral("Informe a Cobrança."), QStringLiteral("pvtccod")}}};
    for (const auto &[valor, recusa] : exigidos)
        if (valor <= 0)
            return recusa;
    return std::nullopt;
}

std::optional<TRecusaCabecalhoPV> RecusaEntregaNFePV(const QString &rua, const QString &bairro,
                                                     const QString &cnpjCpf)
{
    const QString cliente = QStringLiteral("pvcliparcod");
    if (rua.trimmed().isEmpty())
        return TRecusaCabecalhoPV{QStringLiteral("Cliente não possui Endereço de Entrega."),
                                  cliente};
    if (bairro.trimmed().isEmpty())
        return TRecusaCabecalhoPV{QStringLiteral("Cliente não possui Bairro de Entrega."), cliente};
    // The whole trimmed value is compared, so an asterisk surrounded by spaces is refused too.
    if (cnpjCpf.trimmed() == QLatin1String("*"))
        return TRecusaCabecalhoPV{
            QStringLiteral("Cliente não possui um CNPJ/CPF válido para NF-e."), cliente};
    return std::nullopt;
}
