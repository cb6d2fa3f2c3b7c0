/*
 * Turns the state of the invoice query's filter tab into one parametrised PostgreSQL statement,
 * and wraps that statement for its totals. The build runs in a fixed order: select list, joins, an
 * opened where clause, the filter lines, then the sort. The helpers share only the
 * TSQLParametrizado passed along, and an empty field adds no condition. Typed values go through
 * Parametro, while combo items pick fixed text by index. A value that fails conversion throws
 * midway, leaving the statement half built.
 */
#include "sales_queries/FiltrosConsultaNF.h"

#include "platform/rtl/Exceptions.h"
#include "products/FrameFormPrecoFiltros.h"
#include "sales_queries/FiltrosConsultaPV.h"

#include <QStringList>

namespace {

const QString VariosFiltroNF = QStringLiteral("VÁRIOS");

// Position is the meaning in these arrays: the item number of the combo or radio group indexes
// them directly, so a line inserted or moved changes what an existing choice selects.
const char *const LinhasNatureza[] = {"and opnfnat in  ('E') ", "and opnfnat in  ('S') ",
                                      "and opnfnat in  ('E','S') "};
const char *const ColunasData[] = {"nf.nfcadhorario", "nf.nfdtemi", "nf.nfdtsai"};
const char *const LinhasMostrar[] = {"and nf.nfsta <> 'EX' ", "and nf.nfsta='EX' ", "and 1=1 "};
// Item 1 tests each column for '' and for null, because a comparison with null is never true;
// without the null tests, invoices whose columns were never filled would be missed.
const char *const LinhasSituacaoReceita[] = {
    "",
    " and ((nfe_infprot_nprot = '' or nfe_infprot_nprot is null) and ( nfe_infinut_nprot = '' or "
    "nfe_infinut_nprot is null) and ( nfe_infdeneg_nprot = '' or nfe_infdeneg_nprot is null)) ",
    " and (nfe_infprot_nprot <> '') and (nfe_infcanc_nprot = '' or nfe_infcanc_nprot is null ) ",
    " and (nfe_infcanc_nprot <> '') ",
    " and (nfe_infdeneg_nprot <> '') ",
    " and (nfe_infinut_nprot <> '') ",
    " and (nfe_infprot_nprot = '' and nfechave_fsda <> '' ) ",
    " and (nfe_infprot_nprot = '' and nfe_dpec_nregdpec <> '') "};
// Work copies (a key of 0 or less) are no returned invoices either.
const char *const LinhasNfDevolvida[] = {
    " and 1=1",
    " and nf.nfcod in (SELECT d.nfdevolnfcod FROM nf d where d.nfdevolnfcod is not null and "
    "d.nfcod > 0) ",
    " and nf.nfcod not in (SELECT d.nfdevolnfcod FROM nf d where d.nfdevolnfcod is not null and "
    "d.nfcod > 0) "};
// Each column here is also in the select list, as PostgreSQL requires of an order by under select
// distinct. The trailing space is needed because "desc" is appended directly.
const char *const Ordens[] = {"order by nf.nfcadhorario ", "order by nf.nfdtemi      ",
                              "order by nf.nfdtsai      ", "order by nf.nfparcod     ",
                              "order by nf.nfcarcod     "};

// N is deduced from the array, so the bound follows each table's length. An item outside 0 to N -
// 1, such as -1, gives an empty string instead of a read past the array.
template <size_t N> QString ItemNF(const char *const (&linhas)[N], int item)
{
    return item >= 0 && item < int(N) ? QLatin1String(linhas[item]) : QString();
}

bool VazioNF(const QString &texto)
{
    return texto.trimmed().isEmpty();
}

// " and coluna = :p" for a code, or "= any(:p)" over the list of "VÁRIOS".
void FiltroCodigosConsultaNF(TSQLParametrizado &sql, const QString &codigo, const QString &lista,
                             const QString &coluna, const QString &nome)
{
    // The list is bound under the name with an "s" added ("emp" becomes "emps"), as a single array
    // value, so the statement keeps its shape whatever the number of codes.
    if (codigo.trimmed() == VariosFiltroNF)
        sql.Add(QStringLiteral(" and %1 = any(cast(%2 as integer[])) ")
                    .arg(coluna, sql.Parametro(nome + QLatin1Char('s'), ArrayInteiros(lista))));
    else if (!VazioNF(codigo))
        sql.Add(QStringLiteral(" and %1 = %2")
                    .arg(coluna, sql.Parametro(nome, CodigoFiltroConsulta(codigo))));
}

void FiltroNumeroConsultaNF(TSQLParametrizado &sql, const QString &texto, const QString &linha,
                            const QString &nome)
{
    if (!VazioNF(texto))
        sql.Add(linha.arg(sql.Parametro(nome, NumeroFiltroConsultaNF(texto))));
}

// Nothing is trimmed here, so a lone space is a real value to compare; a caller that wants
// trimming does it first, as the operation type does.
void FiltroTextoConsultaNF(TSQLParametrizado &sql, const QString &texto, const QString &linha,
                           const QString &nome)
{
    if (!texto.isEmpty())
        sql.Add(linha.arg(sql.Parametro(nome, texto)));
}

// The client's registered addresses: "Todos" or nothing filters nothing; otherwise the text
// anywhere in the column, its own "%", "_" and "\" taken literally.
void FiltroCliendConsultaNF(TSQLParametrizado &sql, const QString &texto, const QString &coluna,
                            const QString &nome)
{
    if (texto.isEmpty() || texto == QLatin1String("Todos"))
        return;
    sql.Add(QStringLiteral("and cast(trim(%1) as varchar) ilike %2")
                .arg(coluna, sql.Parametro(nome, PadraoContem(texto))));
}

// Invoice number range. In "between" mode one filled end is enough to enter, but both are then
// converted, so a missing end throws instead of being taken as open. In the other two modes Notas2
// is ignored: item 1 with 500 in Notas1 gives nf.nfnum < 500.
void FiltroNotasConsultaNF(const TFiltrosConsultaNF &f, TSQLParametrizado &sql)
{
    const bool entre = f.ItemNotas == 2;
    if (VazioNF(f.Notas1) && !(entre && !VazioNF(f.Notas2)))
        return;
    const QString inicio =
        sql.Parametro(QStringLiteral("notas1"), NumeroFiltroConsultaNF(f.Notas1));
    if (f.ItemNotas == 0)
        sql.Add(QStringLiteral(" and nf.nfnum >=") + inicio);
    else if (f.ItemNotas == 1)
        sql.Add(QStringLiteral(" and nf.nfnum < ") + inicio);
    else
        sql.Add(QStringLiteral(" and nf.nfnum between ") + inicio + QStringLiteral(" and ") +
                sql.Parametro(QStringLiteral("notas2"), NumeroFiltroConsultaNF(f.Notas2)));
}

// Appends conditions that begin with "and", so the caller must have opened the where clause and
// joined the item, operation, client, address and lot tables whose columns are named here.
void MontaFiltrosConsultaNF(const TFiltrosConsultaNF &f, TSQLParametrizado &sql)
{
    FiltroCodigosConsultaNF(sql, f.Empresa, f.EmpresaLista, QStringLiteral("nf.nfempparcod"),
                            QStringLiteral("emp"));
    sql.Add(ItemNF(LinhasNatureza, f.Natureza));
    // The cast to date drops the time of day, so an invoice entered at 18:30 on the final day is
    // still within the range; both ends are inclusive.
    if (!f.QualquerData && f.ItemData >= 0 && f.ItemData <= 2)
        sql.Add(QStringLiteral("and (Cast(%1 as date) between cast(%2 as date) and cast(%3 as "
                               "date)) ")
                    .arg(QLatin1String(ColunasData[f.ItemData]),
                         sql.Parametro(QStringLiteral("dti"), f.DataInicial),
                         sql.Parametro(QStringLiteral("dtf"), f.DataFinal)));
    FiltroValorConsulta(sql, QStringLiteral("nf.nfvl"), f.ItemValor, f.Valor1, f.Valor2);
    sql.Add(ItemNF(LinhasMostrar, f.Mostrar));
    FiltroCodigoConsulta(sql, f.Carregamento, "and nf.nfcarcod       = %1", "carcod");
    FiltroNumeroConsultaNF(sql, f.Numero, QStringLiteral("and nf.nfnum          = %1"),
                           QStringLiteral("nfnum"));
    FiltroTextoConsultaNF(sql, f.Serie, QStringLiteral("and nf.nfserie        = %1"),
                          QStringLiteral("serie"));
    FiltroCodigoConsulta(sql, f.Parceiro, "and nf.nfparcod       = %1", "parcod");
    FiltroCodigosConsultaNF(sql, f.Opnf, f.OpnfLista, QStringLiteral("nf.nfopnfcod"),
                            QStringLiteral("opnf"));
    if (f.TipoOpnf.trimmed() == VariosFiltroNF)
        sql.Add(QStringLiteral(" and opnftopnfcod = any(cast(%1 as varchar[])) ")
                    .arg(sql.Parametro(QStringLiteral("topnfs"), ArrayTextos(f.TipoOpnfLista))));
    else
        FiltroTextoConsultaNF(sql, f.TipoOpnf.trimmed(), QStringLiteral(" and opnftopnfcod = %1 "),
                              QStringLiteral("topnf"));
    FiltroTextoConsultaNF(sql, f.Especie, QStringLiteral("and nf.nfespecie      = %1"),
                          QStringLiteral("especie"));
    FiltroCodigoConsulta(sql, f.GrupoCliente, "and cli_cg_codigo  = %1", "grupocli");
    FiltroCodigoConsulta(sql, f.AreaVenda, "and cli_av_codigo  = %1", "areavenda");
    FiltroCodigoConsulta(sql, f.Pedido, "and nf.nfpvcod        = %1", "pvcod");
    FiltroCodigoConsulta(sql, f.Rca, "and nf.nfrcaparcod    = %1", "rca");
    FiltroCodigoConsulta(sql, f.RcaAlt, "and nf.nfrcaauxparcod = %1", "rcaalt");
    FiltroCodigoConsulta(sql, f.Produto, "and nfiprocod      = %1", "procod");
    FiltroCodigoConsulta(sql, f.Embalagem, "and nfiuvecod      = %1", "uvecod");
    FiltroCodigoConsulta(sql, f.Lote, "and lotecod      = %1", "lotecod");
    FiltroNumeroConsultaNF(sql, f.NumeroDevolvida, QStringLiteral("and nf.nfdevolnum     = %1"),
                           QStringLiteral("devnum"));
    FiltroTextoConsultaNF(sql, f.SerieDevolvida, QStringLiteral("and nf.nfdevolserie   = %1"),
                          QStringLiteral("devserie"));
    FiltroCodigoConsulta(sql, f.TipoCobranca, "and nf.nftccod        = %1", "tccod");
    FiltroCodigoConsulta(sql, f.Plano, "and nf.nfplpgcod      = %1", "plpgcod");
    FiltroCodigoConsulta(sql, f.Cfop, "and nficfopcod   = %1", "cfopcod");
    FiltroCliendConsultaNF(sql, f.Instituicao, QStringLiteral("cliendinstituicao"),
                           QStringLiteral("instituicao"));
    FiltroCliendConsultaNF(sql, f.Investidor, QStringLiteral("cliendinvestidor"),
                           QStringLiteral("investidor"));
    FiltroCodigoConsulta(sql, f.Transportadora, "and nf.nftranspcod    = %1", "transp");
    const QString situacao = ItemNF(LinhasSituacaoReceita, f.SituacaoReceita);
    if (!situacao.isEmpty())
        sql.Add(situacao);
    // Item 0 still restricts the operations to three statuses, whereas in the order query item 0
    // adds no condition.
    sql.Add(f.StatusOperacao == 0 ? QStringLiteral(" and opnfsta in ('GC','C','G') ")
                                  : LinhaStatusOperacao(f.StatusOperacao));
    // The "not returned" line relies on its "is not null": a single null in the subquery would
    // keep "not in" from being true for any invoice.
    sql.Add(ItemNF(LinhasNfDevolvida, f.NfDevolvida));
    FiltroNotasConsultaNF(f, sql);
}

} // namespace

// Accepts surrounding spaces (" 123 " gives 123) and throws for an empty text, letters, decimals
// or a number beyond the int range; the message shows the text as typed.
int NumeroFiltroConsultaNF(const QString &texto)
{
    bool ok = false;
    const int numero = texto.trimmed().toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("Número inválido: ") + texto);
    return numero;
}

// The list 'VE', 'DV' becomes {"VE","DV"}. The split is on every comma, so a comma inside a quoted
// code would divide it. An empty list gives {}, which "= any" matches with no row.
QString ArrayTextos(const QString &codigos)
{
    QStringList itens;
    for (const QString &item : codigos.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString limpo = item.trimmed();
        if (limpo.size() >= 2 && limpo.startsWith(QLatin1Char('\'')) &&
            limpo.endsWith(QLatin1Char('\'')))
            limpo = limpo.mid(1, limpo.size() - 2);
        if (limpo.isEmpty())
            continue;
        // Backslashes must be doubled before the quotes are escaped; otherwise the backslash put
        // before each quote would be doubled too and the quote would end the item.
        limpo.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        limpo.replace(QLatin1Char('"'), QLatin1String("\\\""));
        itens.append(QLatin1Char('"') + limpo + QLatin1Char('"'));
    }
    return QLatin1Char('{') + itens.join(QLatin1Char(',')) + QLatin1Char('}');
}

void MontaSQLConsultaNF(const TFiltrosConsultaNF &f, TSQLParametrizado &sql)
{
    sql.Limpa();
    // Joining items, lots and addresses multiplies the rows: an invoice with 3 items and 2 client
    // addresses comes out 6 times. distinct folds them back because no item, lot or address column
    // is selected; adding one would split invoices and inflate SQLTotaisConsultaNF.
    sql.Add(QStringLiteral(
        "select  distinct nf.nfcod,nf.nfnum,nf.nfempparcod,nf.nfserie,nf.nfparcod,nf.nfsta,"
        "nf.nfdtemi,nf.nfdtsai,nf.nfcadhorario,nf.nfopnfcod,nf.nfvl,nf.nfbcicms as bcicms,"
        "nf.nfvlicms as vlicms,nf.nfbcicmsst as bcicmsst,nf.nfvlicmsst as vlicmsst,nf.nfvlpro,"
        "nf.nfvlfrete as frete,nf.nfvlseguro as seguro,nf.nfvloutrasdesp as outrasdesp,"
        "nf.nfvlipi as vlipi,nf.nfvlisento as isento,nf.nfvloutros as outros,nf.nftipofrete,"
        "nf.nfpesobruto,nf.nfpesoliq,nf.nfvol,nf.nfcadusuparcod,"
        "(select pardes from par p where p.parcod = nf.nfcadusuparcod) as cadusupardes,"
        "nf.nfvldesc as desc,opnftopnfcod,cast(nf.nfobs as varchar(254))as nfobs,opnfdes,"
        "par.parierg,par.parcnpjcpf,par.parfan,par.pardes,tccod,tcdes,plpgcod,plpgdes,"
        "nf.nfcarcod,nf.nfpvcod,nf.nfpccod,"
        "(select pardes from par p where p.parcod = nf.nfmotparcod) as motpardes,"
        "nf.nfmotparcod,nfe.nfechave,nf.nfrcaparcod,nf.nftranspcod,"
        "(select pardes from par p where p.parcod = nf.nfrcaparcod) as rca_des,"
        "(select pardes from par p where p.parcod = nf.nftranspcod) as transp_des,"
        "nfe.nfecancusuparcod,"
        "(select pardes from par p where p.parcod = nfe.nfecancusuparcod) as cancpardes,"
        "nfe.nfecancdthorario,nfe.nfecancmotivo,nf_dev.notas_devolvidas,nfe.nfesituacao"));
    sql.Add(QStringLiteral("from nf"));
    sql.Add(QStringLiteral("join nfi on nfinfcod = nf.nfcod"));
    sql.Add(QStringLiteral("join opnf on nf.nfopnfcod = opnfcod and (opnftopnfcod <> 'AJ')"));
    sql.Add(QStringLiteral("join par on par.parcod = nf.nfparcod"));
    // An inner join on the supplier's products keeps invoices with at least one item of that
    // supplier; an invoice that also holds other products keeps its full totals.
    if (!VazioNF(f.Fornecedor)) {
        sql.Add(QStringLiteral("join ("));
        sql.Add(QStringLiteral("         select fpeprocod "));
        sql.Add(QStringLiteral("         from fpe "));
        sql.Add(
            QStringLiteral("         where fpeforparcod = %1")
                .arg(sql.Parametro(QStringLiteral("forn"), CodigoFiltroConsulta(f.Fornecedor))));
        sql.Add(QStringLiteral("   and fpetipo = %1")
                    .arg(sql.Parametro(QStringLiteral("fpetipo"),
                                       QString::fromLatin1(f.TipoFornecedor == 1 ? "A" : "P"))));
        sql.Add(QStringLiteral(") as forn on forn.fpeprocod = nfiprocod "));
    }
    sql.Add(
        QStringLiteral("left join nfilote on nfilotenfcod = nf.nfcod and nfiloteprocod = nfiprocod "
                       "left join lote on lotecod = nfilotelotecod "
                       "left join nfe on nfe.nfenfcod = nf.nfcod "
                       "left join cli on cliparcod = nf.nfparcod "
                       "left join cliend on cliparcod = cliendcliparcod"));
    // The grouping leaves one row per returned invoice, so this join cannot multiply rows. Returns
    // numbered 12 and 15 show as "12, 15"; the cast cuts a longer list at 254 characters.
    sql.Add(QStringLiteral(
        "left join (select d.nfdevolnfcod, CAST(array_to_string(array_agg(CAST(d.nfnum AS text) "
        "ORDER BY d.nfnum),', ') AS VARCHAR(254)) AS notas_devolvidas from nf d where "
        "d.nfdevolnfcod is not null and d.nfcod > 0 group by d.nfdevolnfcod) as nf_dev on "
        "nf_dev.nfdevolnfcod = nf.nfcod"));
    const QString uf = f.UF.trimmed().toUpper();
    // Without a state the join is left out, because an inner join on mun drops invoices whose
    // municipality is missing, as it does even for "different from". It can read a client column,
    // so it has to follow the join to cli.
    if (f.ItemUF > 0 && !uf.isEmpty()) {
        // Outgoing invoices by the client's delivery municipality, the others by the party's.
        const QString municipio = QLatin1String(f.Natureza == 1 ? "climuncodent" : "par.parmuncod");
        sql.Add(QStringLiteral(" join mun on %1 = muncod and munufsigla %2 %3 ")
                    .arg(municipio, QLatin1String(f.ItemUF == 2 ? "<>" : "="),
                         sql.Parametro(QStringLiteral("uf"), uf)));
    }
    sql.Add(QStringLiteral("left join tc on tccod = nf.nftccod "
                           "left join plpg on plpgcod = nf.nfplpgcod"));
    sql.Add(QStringLiteral("where 1=1 and nf.nfcod > 0 "));
    MontaFiltrosConsultaNF(f, sql);
    sql.Add(ItemNF(Ordens, f.Ordem) + QLatin1String(f.Crescente ? "" : "desc"));
}

// Wraps the statement's text, so it carries the same placeholders and must run with the values
// bound in consulta. It depends on the select list keeping nfvlpro and nfvl. With no invoice
// found, coalesce turns the null sums into 0.
QString SQLTotaisConsultaNF(const TSQLParametrizado &consulta)
{
    return QStringLiteral("select count(*), round(coalesce(sum(nfvlpro), 0), 2), "
                          "coalesce(sum(nfvl), 0) from (") +
           consulta.Texto() + QStringLiteral(") as q");
}
