/*
 * Finds the products and packagings of an entry's items, reads and records their tax rules, and
 * computes their ICMS and ST amounts. The methods are static and keep nothing between calls, so
 * each result rests on the arguments and the database. The reads for posting and the PIS/COFINS
 * rules come in a single and a many-product form; both forms share one SQL builder and one row
 * reader, which keeps their values alike. The ST sums build on each other: BaseST takes the ICMS
 * base, and ValorST takes that base and the ICMS value already computed.
 */
#include "receiving/ItensEntradaNF.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QStringList>

#include <cmath>
#include <set>

bool TServicoItensEntradaNF::RestringeFornecedor(const QString &tipoOperacao)
{
    // The comparison is exact and case-sensitive, so an empty or unlisted type counts as
    // restricted.
    static const QStringList livres{QStringLiteral("DC"), QStringLiteral("TR"),
                                    QStringLiteral("AJ"), QStringLiteral("PA"),
                                    QStringLiteral("EF"), QStringLiteral("SR")};
    return !livres.contains(tipoOperacao);
}

TProdutoEncontradoNF TServicoItensEntradaNF::BuscaProduto(const QString &modo,
                                                          const QString &codigo,
                                                          const QString &tipoOperacao, int parceiro,
                                                          int empresa)
{
    TProdutoEncontradoNF r;
    Variant valor;
    QString condicao;
    // The mode fixes both the value and the column compared. Whatever is neither "Pro." nor "Ref."
    // is searched as a bar code. Only the code mode trims and converts to a number; the other two
    // compare the text as typed.
    if (ModoCodigo(modo)) {
        bool ok = false;
        const int produto = codigo.trimmed().toInt(&ok);
        if (!ok)
            return r; // not a product code: nothing found
        valor = produto;
        condicao = QStringLiteral("procod = ");
    } else if (ModoReferencia(modo)) {
        valor = codigo;
        condicao = QStringLiteral("proref = ");
    } else {
        valor = codigo;
        condicao = QStringLiteral("uvecodbar = ");
    }
    // Parameters numbered as they appear in the text.
    QList<Variant> valores;
    // Appends the value and returns its placeholder, so a number is right only if the calls run in
    // the order of the text. A bar code under a restricted operation gives :0 bar code, :1
    // company, :2 partner, :3 company, :4 bar code; a product code without restriction gives just
    // :0 company and :1 code. A value used twice is bound twice.
    auto parametro = [&valores](const Variant &v) {
        valores << v;
        return QStringLiteral(":") + QString::number(valores.size() - 1);
    };
    // The column order is read by position below: description, packaging, packaging description,
    // count, product. Adding a column anywhere but at the end shifts those indexes.
    QString sql = QStringLiteral("select prodes, uvecod, uvedes, (select cast(count(u.uvecod) as "
                                 "integer) from uve as u where u.uveprocod = procod and ");
    // The bar-code mode counts the packaging of that bar code only.
    if (!ModoCodigo(modo) && !ModoReferencia(modo)) {
        sql += QStringLiteral("u.uvecodbar = ");
        sql += parametro(valor);
        sql += QStringLiteral(" and ");
    }
    // These inner joins also filter: a product without a marcas row, a packaging open for entry or
    // a stock row in the company is not found.
    sql += QStringLiteral("u.uvedispentr = 'S') as qtde, procod from pro join marcas on "
                          "marcascod = promarcascod join uve on procod = uveprocod and "
                          "uvedispentr = 'S' join est on estprocod = uveprocod and estempparcod "
                          "= ");
    sql += parametro(empresa);
    if (RestringeFornecedor(tipoOperacao)) {
        // One parameter per statement line: the numbers follow the text.
        sql += QStringLiteral(" join (select fpeprocod, fpeempparcod from fpe where fpeforparcod "
                              "= ");
        sql += parametro(parceiro);
        sql += QStringLiteral(" and fpeempparcod = ");
        sql += parametro(empresa);
        sql += QStringLiteral(") as produto on produto.fpeprocod = procod and "
                              "produto.fpeempparcod = estempparcod");
    }
    sql += QStringLiteral(" where ") + condicao;
    sql += parametro(valor);
    // Several packagings can match, and the lowest packaging code wins. A product code with
    // packagings 1 and 3 open for entry returns Embalagem 1 and Embalagens 2, from which a caller
    // can tell that there was a choice.
    sql += QStringLiteral(" order by uvecod limit 1");
    const Variant linha = RetornaValorSQL(sql, Variant(valores));
    // Product 0 stands for nothing found; the other fields then keep their defaults.
    r.Produto = linha[4].AsInteger();
    if (r.Produto == 0)
        return r;
    r.Descricao = linha[0].AsString();
    r.Embalagem = linha[1].AsInteger();
    r.EmbalagemDescricao = linha[2].AsString();
    r.Embalagens = linha[3].AsInteger();
    return r;
}

QString TServicoItensEntradaNF::SQLEmbalagensProduto(int produto, const QString &tipoOperacao,
                                                     int parceiro, int empresa)
{
    QString restricao;
    // Both placeholders take integers, so the text needs no quoting. The fragment ends in a space
    // because "where" is appended straight after it; without a restriction it stays empty and the
    // preceding literal supplies the space.
    if (RestringeFornecedor(tipoOperacao))
        restricao = QStringLiteral(" join (select fpeprocod, fpeempparcod from fpe where "
                                   "fpeforparcod = %1 and fpeempparcod = %2) as produto on "
                                   "produto.fpeprocod = procod and produto.fpeempparcod = "
                                   "estempparcod ")
                        .arg(parceiro)
                        .arg(empresa);
    // "is distinct from" keeps stock rows whose estforalinha is null, which a plain <> would drop.
    // The caller still has to bind :0, the only parameter left in the text.
    return QStringLiteral("select procod as Código,uvecod as Embalagem,prodes as Descrição,uvedes "
                          "as EmbDes,uveun as UN,uvemult as Mult,proref as Referência,uvecodbar "
                          "as Código_Barras from pro join est on estprocod = procod and "
                          "estforalinha is distinct from 'S' and estempparcod = ") +
           QString::number(empresa) +
           QStringLiteral(" join uve on estprocod = uveprocod and uvedispentr = 'S' join marcas "
                          "on marcascod = promarcascod ") +
           restricao + QStringLiteral("where prodes like :0 and procod = ") +
           QString::number(produto) + QStringLiteral(" order by Descrição");
}

double TServicoItensEntradaNF::PercentualOutrasDespesas(int empresa, int produto, int fornecedor)
{
    return RetornaValorSQL(QStringLiteral("select fpepercoutrasdespforn from fpe where "
                                          "fpeempparcod = :0 and fpeprocod = :1 and "
                                          "fpeforparcod = :2"),
                           VarArrayOf({empresa, produto, fornecedor}))
        .AsFloat();
}

double TServicoItensEntradaNF::Arredonda(double valor)
{
    // Halves decided on the decimal value: 0.025 (0.02500000000000000139 in binary) is a half.
    const double centavos = valor * 100;
    // Working from the floor also serves negative values: -0.025 becomes -2.5 cents with floor -3,
    // which is odd, so the result is -0.02, the even neighbour again.
    const double piso = std::floor(centavos);
    // The tolerance, in cents, catches halves that binary arithmetic leaves slightly off. 0.025
    // gives 2.5 with the even floor 2, hence 0.02; 0.035 gives 3.5 with the odd floor 3, hence
    // 0.04. Anything else, such as 0.126, goes to the nearest cent, 0.13.
    if (std::abs(centavos - piso - 0.5) < 1e-7)
        return (std::fmod(piso, 2) == 0 ? piso : piso + 1) / 100;
    return std::round(centavos) / 100;
}

double TServicoItensEntradaNF::ValorICMS(double quantidade, double pauta, double base,
                                         double aliquota)
{
    // A pauta above 0 leaves base and rate out altogether: quantity 10 with pauta 250 gives 25.00.
    // Without one, a base of 200 at 18 gives 36.00.
    return Arredonda(pauta > 0 ? quantidade * pauta / 100 : base * aliquota / 100);
}

double TServicoItensEntradaNF::ValorOutros(double valor, double desconto, double base)
{
    // The result is not rounded here, unlike the ICMS and ST sums. A value of 100 with discount 10
    // and base 80 gives 10.
    return valor - base < 0 ? 0 : valor - desconto - base;
}

double TServicoItensEntradaNF::BaseST(double baseICMS, double iva)
{
    // A base of 200 with a margin of 40 gives 280.00.
    return Arredonda(baseICMS * (1 + iva / 100));
}

double TServicoItensEntradaNF::ValorST(double baseST, double aliquotaST, double valorICMS)
{
    // The ICMS value is subtracted before the single rounding. Base 280 at 18 is 50.40; less an
    // ICMS value of 36 that leaves 14.40.
    return Arredonda(baseST * aliquotaST / 100 - valorICMS);
}

TRegraEntradaNF TServicoItensEntradaNF::LeRegra(int empresa, int produto, int fornecedor,
                                                int operacao)
{
    TRegraEntradaNF r;
    std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select tribentraliqicms, tribentrcfopcod, tribentrcsticms, "
                       "tribentraliqicmsst, tribentriva, tribentraliqicmsenef from tribentr "
                       "where tribentrempparcod = :0 and tribentrprocod = :1 and "
                       "tribentrforparcod = :2 and tribentropnfcod = :3"),
        VarArrayOf({empresa, produto, fornecedor, operacao}));
    // Existe stays false here, which lets a caller tell a missing rule from a recorded one whose
    // rates are all 0.
    if (q->IsEmpty())
        return r;
    r.Existe = true;
    r.AliqICMS = q->FieldByName(QStringLiteral("tribentraliqicms")).AsFloat();
    r.CFOP = q->FieldByName(QStringLiteral("tribentrcfopcod")).AsInteger();
    r.CST = q->FieldByName(QStringLiteral("tribentrcsticms")).AsString();
    r.AliqICMSST = q->FieldByName(QStringLiteral("tribentraliqicmsst")).AsFloat();
    r.IVA = q->FieldByName(QStringLiteral("tribentriva")).AsFloat();
    r.AliqICMSEfetiva = q->FieldByName(QStringLiteral("tribentraliqicmsenef")).AsFloat();
    return r;
}

namespace {

// What an item's post reads for each code of `codigos` (a row source of codes c.procod; :1 its
// parameter): the stock row's credit flag, the product's text (null without a product row) and
// the rule (tribentr, null without one); the company :0 and :2, supplier :3, operation :4.
QString SQLPostagem(const QString &codigos)
{
    // The left joins keep a row for every code, even one without a product or a rule, and the
    // scalar subquery gives null without a stock row. The company is bound twice, as :0 and :2,
    // because :1 belongs to `codigos`, which stands between them in the text.
    return QStringLiteral(
               "select c.procod as codigo, (select estaprovcredicms from est where estprocod = "
               "c.procod and estempparcod = :0) as aprov, cast(p.prodes || ' (cod:' || p.procod "
               "|| ')' as varchar(254)) as produto, r.tribentrprocod, r.tribentraliqicms, "
               "r.tribentrcfopcod, r.tribentrcsticms, r.tribentraliqicmsst, r.tribentriva, "
               "r.tribentraliqicmsenef from ") +
           codigos +
           QStringLiteral(" left join pro as p on p.procod = c.procod left join tribentr as r "
                          "on r.tribentrempparcod = :2 and r.tribentrprocod = c.procod and "
                          "r.tribentrforparcod = :3 and r.tribentropnfcod = :4");
}

TPostagemItemNF PostagemDaLinha(TQuery &q)
{
    TPostagemItemNF d;
    auto campo = [&q](const char *c) -> TField & { return q.FieldByName(QString::fromLatin1(c)); };
    d.AprovCredICMS = campo("aprov").AsString();
    d.TextoProduto = campo("produto").AsString();
    TRegraEntradaNF &r = d.Regra;
    // The product column is part of the join condition, so it is null exactly when no rule
    // matched; the rates could not tell, since a recorded rule may hold nulls or zeros.
    r.Existe = !campo("tribentrprocod").IsNull();
    r.AliqICMS = campo("tribentraliqicms").AsFloat();
    r.CFOP = campo("tribentrcfopcod").AsInteger();
    r.CST = campo("tribentrcsticms").AsString();
    r.AliqICMSST = campo("tribentraliqicmsst").AsFloat();
    r.IVA = campo("tribentriva").AsFloat();
    r.AliqICMSEfetiva = campo("tribentraliqicmsenef").AsFloat();
    return d;
}

} // namespace

TPostagemItemNF TServicoItensEntradaNF::LePostagem(int empresa, int produto, int fornecedor,
                                                   int operacao)
{
    // The one-row source always yields a row, which is why the reader is called without an
    // emptiness test. The cast gives the bare parameter its type.
    std::unique_ptr<TQuery> q =
        AbreConsultaSQL(SQLPostagem(QStringLiteral("(select cast(:1 as integer) as procod) as c")),
                        VarArrayOf({empresa, produto, empresa, fornecedor, operacao}));
    return PostagemDaLinha(*q);
}

QHash<int, TPostagemItemNF> TServicoItensEntradaNF::LePostagens(int empresa,
                                                                const std::vector<int> &produtos,
                                                                int fornecedor, int operacao)
{
    QHash<int, TPostagemItemNF> postagens;
    QStringList codigos;
    // The set drops repeated products, so unnest does not return a product once per item line.
    // Items 7, 3, 7 become the array text {3,7}; an empty list becomes {} and yields no rows.
    for (int p : std::set<int>(produtos.begin(), produtos.end()))
        codigos << QString::number(p);
    std::unique_ptr<TQuery> q = AbreConsultaSQL(
        SQLPostagem(QStringLiteral("unnest(cast(:1 as integer[])) as c(procod)")),
        VarArrayOf({empresa, QLatin1Char('{') + codigos.join(QLatin1Char(',')) + QLatin1Char('}'),
                    empresa, fornecedor, operacao}));
    // Each requested product gets an entry, even without a rule; Regra.Existe tells the two cases
    // apart.
    for (; !q->Eof(); q->Next())
        postagens.insert(q->FieldByName(QStringLiteral("codigo")).AsInteger(), PostagemDaLinha(*q));
    return postagens;
}

bool TServicoItensEntradaNF::RegistraRegra(int empresa, int produto, int fornecedor, int operacao,
                                           double aliquota, int cfop, const QString &cst,
                                           double aliquotaST)
{
    // The attempt and the test are one statement, so no other station can slip in between them.
    // "returning 1" gives a row only when the insert took place; a conflict gives none. The margin
    // and the effective rate are not listed, so they take the table's defaults. The operation is
    // bound last, unlike its place in the argument list.
    std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("insert into tribentr (tribentrempparcod, tribentrprocod, "
                       "tribentrforparcod, tribentraliqicms, tribentrcfopcod, tribentrcsticms, "
                       "tribentraliqicmsst, tribentropnfcod) values (:0, :1, :2, :3, "
                       "nullif(:4, 0), :5, :6, :7) on conflict do nothing returning 1"),
        VarArrayOf({empresa, produto, fornecedor, aliquota, cfop, cst, aliquotaST, operacao}));
    return !q->IsEmpty();
}

namespace {

// The PIS/COFINS rule of the products of `produtos` (an integer[] expression of parameter :2),
// one row per product and rule, its code last.
QString SQLRegraPisCofins(const QString &produtos)
{
    // The stock row's code and the company's tax regime select the product's rule, and that rule
    // names the entry code: cstcompra for CO and IM, cstdevol for DC. For another type the case is
    // null, cstentrada matches nothing and the CST is null unless the operation fixes it. The
    // joins to est and emp are inner, so a product whose stock row names no rule of the regime
    // returns no row, even when the operation fixes the rates.
    return QStringLiteral(
               "select distinct case when opnfpiscofins='S' then opnfpis_cst else "
               "cstentrada.cstpiscofinscod end as piscst, case when opnfpiscofins='S' then opnfpis "
               "else cstentrada.cstpiscofins_aliq_pis end as pisaliq, case when opnfpiscofins='S' "
               "then opnfcofins else cstentrada.cstpiscofins_aliq_cofins end as cofinsaliq, "
               "est.estprocod as codigo from cstpiscofins join opnf on opnfcod = :0 join regtrib "
               "on regtribcod = cstpiscofins.cstpiscofins_regtribcod join emp on empparcod = :1 "
               "and empregtribcod = cstpiscofins.cstpiscofins_regtribcod join est on estprocod = "
               "any(") +
           produtos +
           QStringLiteral(
               ") and estempparcod = empparcod and estcstpiscofinscod = "
               "cstpiscofins.cstpiscofinscod left join cstpiscofins as cstentrada on "
               "cstentrada.cstpiscofins_regtribcod = cstpiscofins.cstpiscofins_regtribcod and "
               "cstentrada.cstpiscofinscod = case when opnftopnfcod in ('CO','IM') then "
               "cstpiscofins.cstpiscofins_cstcompra when opnftopnfcod='DC' then "
               "cstpiscofins.cstpiscofins_cstdevol end");
}

TRegraPisCofinsNF RegraPisCofinsDaLinha(TQuery &q)
{
    TRegraPisCofinsNF r;
    // Read by position, so the first three columns of SQLRegraPisCofins must keep their order.
    r.CST = q.Fields(0).AsString().trimmed();
    r.AliqPis = q.Fields(1).AsFloat();
    r.AliqCofins = q.Fields(2).AsFloat();
    return r;
}

} // namespace

TRegraPisCofinsNF TServicoItensEntradaNF::RegraPisCofins(int operacao, int empresa, int produto)
{
    std::unique_ptr<TQuery> q =
        AbreConsultaSQL(SQLRegraPisCofins(QStringLiteral("array[cast(:2 as integer)]")),
                        VarArrayOf({operacao, empresa, produto}));
    // Without a row the result has an empty CST and zero rates.
    return q->IsEmpty() ? TRegraPisCofinsNF() : RegraPisCofinsDaLinha(*q);
}

QHash<int, TRegraPisCofinsNF>
TServicoItensEntradaNF::RegrasPisCofins(int operacao, int empresa, const std::vector<int> &produtos)
{
    QStringList codigos;
    for (int p : std::set<int>(produtos.begin(), produtos.end()))
        codigos << QString::number(p);
    std::unique_ptr<TQuery> q = AbreConsultaSQL(
        SQLRegraPisCofins(QStringLiteral("cast(:2 as integer[])")),
        VarArrayOf({operacao, empresa,
                    QLatin1Char('{') + codigos.join(QLatin1Char(',')) + QLatin1Char('}')}));
    QHash<int, TRegraPisCofinsNF> regras;
    for (; !q->Eof(); q->Next()) {
        const int produto = q->FieldByName(QStringLiteral("codigo")).AsInteger();
        // Keeps the first row of a product, as the single form reads only its first; a plain
        // insert would replace it with the last.
        if (!regras.contains(produto))
            regras.insert(produto, RegraPisCofinsDaLinha(*q));
    }
    return regras;
}
