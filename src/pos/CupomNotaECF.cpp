/*
 * Builds the SQL for choosing invoices that still have no coupon, for totalling them and for
 * listing the items of one, and works out the tax code of a coupon item. The selection is a fixed
 * statement to which each filled-in filter adds a condition and its parameter, with the grouping
 * closing it. The totals wrap that finished text, so they must run with the same parameter list.
 */
#include "pos/CupomNotaECF.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Ends inside the where clause, so that filters can be appended as further conditions. Items are
// left-joined, which keeps an invoice without items in the list with null sums. The CPF comes from
// the order, or from the partner's document when the order's is blank.
const char *const kSelecao =
    "select cast('X' as varchar(1)) as \"check\", nf.nfcod, nf.nfnum, nf.nfempparcod, "
    "nf.nfserie, nf.nfparcod, nf.nfsta, nf.nfdtemi, nf.nfdtsai, nf.nfcadhorario, nf.nfopnfcod, "
    "nf.nfvl, sum(nfi.nfibcicms) as bcicms, sum(nfi.nfivlicms) as vlicms, "
    "sum(nfi.nfibcicmsst) as bcicmsst, sum(nfi.nfivlicmsst) as vlicmsst, "
    "sum(nfi.nfivlfrete) as frete, sum(nfi.nfivlseguro) as seguro, "
    "sum(nfi.nfivloutrasdesp) as outrasdesp, sum(nfi.nfivlipi) as vlipi, "
    "sum(nfi.nfivlisento) as isento, sum(nfi.nfivloutros) as outros, nf.nfvldesc as \"desc\", "
    "nf.nfvlpro, nf.nftipofrete, nf.nfpesobruto, nf.nfpesoliq, nf.nfvol, nf.nfcadusuparcod, "
    "opnf.opnftopnfcod, cast(substr(nf.nfobs, 1, 254) as varchar(254)) as nfobs, opnf.opnfdes, "
    "par.parierg, par.parcnpjcpf, par.parfan, par.pardes, tc.tccod, tc.tcdes, plpg.plpgcod, "
    "plpg.plpgdes, nf.nfcarcod, nf.nfpvcod, nf.nfpccod, mot.pardes as motpardes, "
    "nf.nfmotparcod, pv.pvnomecliente, pv.pvcod, "
    "coalesce(nullif(trim(pv.pvecfcpf), ''), par.parcnpjcpf) as pvecfcpf "
    "from nf "
    "join nfecf on nfecf.nfecfnfcod = nf.nfcod and nfecf.nfecfcupom is null "
    "join opnf on opnf.opnfcod = nf.nfopnfcod and opnf.opnftopnfcod <> 'AJ' "
    "and opnf.opnfnat = 'S' "
    "join par on par.parcod = nf.nfparcod "
    "left join nfi on nfi.nfinfcod = nf.nfcod "
    "left join pv on pv.pvcod = nf.nfpvcod and pv.pvempparcod = nf.nfempparcod "
    "left join tc on tc.tccod = nf.nftccod "
    "left join plpg on plpg.plpgcod = nf.nfplpgcod "
    "left join par mot on mot.parcod = nf.nfmotparcod "
    "where nf.nfserie = 'ECF' and nf.nfempparcod = :0 and nf.nfsta <> 'EX'";

// Grouping gives one row per invoice while its items are summed. PostgreSQL accepts the other
// selected columns ungrouped only because the primary keys of their tables are listed here, so a
// new joined table needs its key added.
const char *const kAgrupamento =
    " group by nf.nfcod, opnf.opnfcod, par.parcod, tc.tccod, plpg.plpgcod, mot.parcod, "
    "pv.pvempparcod, pv.pvcod order by nf.nfcadhorario";

// A typed whole number, or a refusal naming the box.
Variant Inteiro(const QString &texto, const QString &recusa)
{
    int valor = 0;
    if (!TryStrToInt(texto.trimmed(), valor))
        throw Exception(recusa + texto.trimmed());
    return Variant(valor);
}

} // namespace

// Refills parametros from scratch, with the company as :0. A number box that cannot be read raises
// an exception and leaves the list partly filled.
QString SQLSelecaoNotasECF(const TFiltroNotasECF &filtro, int empresa, QList<Variant> &parametros)
{
    parametros.clear();
    parametros << Variant(empresa);
    QString sql = QString::fromLatin1(kSelecao);
    // Stores the value and returns its placeholder in one step, which keeps numbers and positions
    // aligned. With only the company in the list, the first call returns :1.
    const auto proximo = [&](const Variant &valor) {
        parametros << valor;
        return QStringLiteral(":") + QString::number(parametros.size() - 1);
    };
    if (!filtro.Parceiro.trimmed().isEmpty())
        sql += QStringLiteral(" and nf.nfparcod = ") +
               proximo(Inteiro(filtro.Parceiro, QStringLiteral("Código de parceiro inválido: ")));
    if (!filtro.QualquerData) {
        // The chosen day range as a range of the column, so an index on it can serve.
        static const char *const colunas[] = {"nf.nfcadhorario", "nf.nfdtemi", "nf.nfdtsai"};
        // ColunaData indexes the array above, so it must be 0, 1 or 2. The name goes in as text
        // because a parameter cannot stand for a column.
        const QString coluna = QString::fromLatin1(colunas[filtro.ColunaData]);
        sql += QStringLiteral(" and ") + coluna + QStringLiteral(" >= ") +
               proximo(Variant(QDateTime(filtro.Inicio, QTime(0, 0))));
        // The upper limit is midnight after the last day, exclusive: a range ending on 31 March
        // tests for less than 1 April 00:00 and so takes in the whole of the 31st.
        sql += QStringLiteral(" and ") + coluna + QStringLiteral(" < ") +
               proximo(Variant(QDateTime(filtro.Fim.addDays(1), QTime(0, 0))));
    }
    const bool entre = filtro.Condicao == TFiltroNotasECF::Entre;
    // The second box counts only for a range. If it alone is filled, the range starts at 0: a
    // blank first box and 100 give between 0 and 100.
    if (!filtro.Valor1.trimmed().isEmpty() || (entre && !filtro.Valor2.trimmed().isEmpty())) {
        const QString valor = QStringLiteral(" coalesce(nf.nfvl, 0) ");
        // Text that is not a number becomes 0 here, whereas the partner and number boxes refuse
        // it.
        const double v1 = StrToFloatDef(filtro.Valor1.trimmed(), 0);
        switch (filtro.Condicao) {
        case TFiltroNotasECF::MaiorOuIgual:
            sql += QStringLiteral(" and") + valor + QStringLiteral(">= ") + proximo(Variant(v1));
            break;
        case TFiltroNotasECF::Inferior:
            sql += QStringLiteral(" and") + valor + QStringLiteral("< ") + proximo(Variant(v1));
            break;
        case TFiltroNotasECF::Entre:
            sql +=
                QStringLiteral(" and") + valor + QStringLiteral("between ") + proximo(Variant(v1));
            sql += QStringLiteral(" and ") +
                   proximo(Variant(StrToFloatDef(filtro.Valor2.trimmed(), 0)));
            break;
        }
    }
    if (!filtro.Numero.trimmed().isEmpty())
        sql += QStringLiteral(" and nf.nfnum = ") +
               proximo(Inteiro(filtro.Numero, QStringLiteral("Número de nota inválido: ")));
    return sql + QString::fromLatin1(kAgrupamento);
}

// Summing over the grouped rows counts nfvl once per invoice; summed directly over the item join,
// it would be repeated for every item.
QString SQLTotaisNotasECF(const QString &selecao)
{
    return QStringLiteral("select sum(nfvlpro), sum(isento), sum(outros), sum(nfvl) from ( ") +
           selecao + QStringLiteral(" ) as t ");
}

// Parameter :0 is the invoice and :1 the company whose stock costs are shown. An item without a
// stock row still appears, with null costs but a custofuturo of 0.
QString SQLItensNotaECF()
{
    return QStringLiteral(
        "select pro.proref, nfi.nfiprocod, nfi.nfiuvecod, pro.prodes, uve.uvedes, nfi.nfivl, "
        "nfi.nfiqtde, nfi.nfiuvemult, nfi.nfivlunit, est.estvlnfultentr, est.estcustocompra, "
        "est.estvlcredicmsultentr, "
        "coalesce(est.estcustocompra, 0) - coalesce(est.estvlcredicmsultentr, 0) as custofuturo, "
        "est.estcustoreal, nfi.nfialiqicms, nfi.nfiuveun, nfi.nficstcod "
        "from (select * from nfi where nfinfcod = :0) nfi "
        "join pro on pro.procod = nfi.nfiprocod "
        "left join uve_base uve on uve.uvecod = nfi.nfiuvecod "
        "left join est on est.estprocod = nfi.nfiprocod and est.estempparcod = :1 "
        "order by nfi.nfiseq");
}

// A positive rate wins over the CST: 18 with CST 060 gives the formatted rate, not FF. At rate
// zero the trimmed CST must match a listed three-digit code exactly, so 060 gives FF, 040 gives
// II, and 000 or a two-digit 40 gives an empty string, meaning that no code applies.
QString CodigoAliquotaCupomECF(double aliquotaICMS, const QString &cst)
{
    if (aliquotaICMS > 0)
        return FormatFloat(QStringLiteral("#,##0.00"), aliquotaICMS);
    static const QStringList isentos = {QStringLiteral("040"), QStringLiteral("041"),
                                        QStringLiteral("140"), QStringLiteral("141"),
                                        QStringLiteral("240"), QStringLiteral("241")};
    static const QStringList substituicao = {QStringLiteral("060"), QStringLiteral("160"),
                                             QStringLiteral("260")};
    const QString codigo = cst.trimmed();
    if (isentos.contains(codigo))
        return QStringLiteral("II");
    if (substituicao.contains(codigo))
        return QStringLiteral("FF");
    return QString();
}

QString TextoItemSemAliquotaECF(const QString &produto)
{
    return QStringLiteral("Item sem alíquota de ICMS para o cupom fiscal: ") + produto;
}
