/*
 * Turns the state of a sales order screen into search statements, and keeps the typed items and
 * the order's totals consistent. A search picks a template from a constant table by lookup kind
 * and context, then fills its marks with numbers and fixed fragments, leaving only the code or
 * pattern to bind. An item is found first, then its stock, cost and price data are loaded, and its
 * typed texts are checked against rules that the caller collected. The totals functions walk the
 * item dataset and write into the order's fields, reading stored values back where rounding
 * matters.
 */
#include "sales/ItemPVVarejo.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/rules/RegrasNegocio.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "products/EstoqueDisponivel.h"
#include "products/PrecoTabelaCanal.h"
#include "sales/FormPVLinhas.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {
namespace itemvarejo {

// When a statement applies.
enum class Variante {
    // Used by the lookups that have a single form, whatever the context says.
    Sempre,
    // The two RCA variants exclude each other. The client's own list needs both the flag and a
    // client code above zero, so before a client is chosen the search still offers every active
    // RCA.
    RCAsDoCliente,
    TodosOsRCAs,
    TiposDoCliente,
    TodosOsTipos,
    // Only the product listing depends on the layout. Layout 1 adds a price column and the join
    // that feeds it.
    Layout0,
    Layout1,
};

// One row of the template table: a lookup, the condition under which it applies and its two
// statements. The texts are UTF-8 literals, since some column aliases carry accents.
struct Entrada
{
    TLookupVarejo lookup;
    Variante variante;
    // Finds one record by its code, bound as :0. It is empty for the product and packaging
    // lookups, and SQLBuscaVarejo then returns an empty string.
    const char *codigo;
    // Lists the records whose description matches the pattern bound as :0. The code comes first in
    // the select list, the description after it.
    const char *listagem;
};

// Marks: {EMP} company, {CLI} client, {LIVRO} the order's book, {LIVROCLI} the client's book,
// {STA} the operation statuses, {CPF} the CPF condition, {PRO} the product, {PROMO} the
// promotion join, {DISP} the available quantity, {VALOR} the layout-1 price, {COLUNAS} the
// channel table's column rows.
#define BOLETO_DA_EMPRESA                                                                          \
    " case when tctdoc = 'BO' then (select tbebolcod from tbe where tbetccod = tccod and "         \
    "tbeempparcod = {EMP} limit 1) > 0 else true end "
// {PP} stands inside the join condition so that one fragment serves both statements: it becomes a
// test on the plan's code or on its description. The join with cli drops the plans whose average
// term exceeds the client's clipz.
#define PLANOS_DO_LIVRO                                                                            \
    "from lpclp join pp on {PP} and (ppcom='S') and lpclplpcod={LIVROCLI} and "                    \
    "lpclpclpcod=ppclpcod join cli on cliparcod = {CLI} and pp_pz_medio <= clipz "
// The listing repeats this expression in its where clause because a select alias cannot be used
// there. The pattern is therefore matched against the same text that is displayed, status
// included.
#define OPERACAO_DESCRICAO                                                                         \
    "Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254))"
// {CPF} continues the condition of the join with eol, so whatever replaces it must begin with
// "and" or be empty.
#define OPERACOES_DA_EMPRESA                                                                       \
    "from opnf join eol on eolopnfcod = opnfcod and eolempparcod={EMP}{CPF} "
// The first select names the columns of the union, so the outer statements can use CPF and STA for
// both halves. An RCA who is both the client's principal and an alternative appears twice, because
// STA differs and union removes only identical rows.
#define RCAS_DO_CLIENTE                                                                            \
    "select rcaparcod,pardes,parcnpjcpf as CPF,cast('PRINCIPAL' as varchar(11)) as STA from cli "  \
    "join rca on cliparcod={CLI} and clircaparcod=rcaparcod join par on parcod=rcaparcod and "     \
    "parsit='A' union select rcaparcod,pardes,parcnpjcpf,cast('ALTERNATIVO' as varchar(11)) "      \
    "from clirca join rca on clircacliparcod={CLI} and clircarcaparcod=rcaparcod join par on "     \
    "parcod=rcaparcod and parsit='A'"
#define DESCRICAO_PRODUTO "cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254))"
// All joins are inner: a product disappears when its packaging is not sold, its stock record is
// not released for sale, or the order's book lacks it or does not have it available. Statements
// built on this fragment need no further test for those cases.
#define PRODUTOS_VENDAVEIS                                                                         \
    "from pro join uve on procod=uveestprocod and uveestempparcod={EMP} and uvecom='S' join est "  \
    "on estprocod=uveestprocod and estempparcod=uveestempparcod and estdispven='S' join "          \
    "tabelas_preco on tp_lp_codigo={LIVRO} and tp_pro_codigo=estprocod and tp_disp = 'S' "
// Relies on pro and uve being joined already, so it must follow PRODUTOS_VENDAVEIS in a statement.
#define SEGMENTOS                                                                                  \
    "join seg on segcod=prosegcod join sseg on ssegcod=uvessegcod join marcas on "                 \
    "marcascod=promarcascod "
// Ends in a comma: each layout must go on with at least one more column.
#define PRIMEIRA_LINHA_PRODUTOS                                                                    \
    "select procod as Código,uvessegcod as Embalagem," DESCRICAO_PRODUTO                           \
    " as Descrição,proref as Referência,estqtde as qtde,estqtderes as qtderes,estqtdebloq as "  \
    "qtdebloq, estqtdediverg as qtdediverg,"

// SQLBuscaVarejo takes the first row whose lookup and variant fit. Variants of the same lookup
// exclude each other, so their order does not matter now, but a new overlapping variant would be
// hidden by an earlier one.
const Entrada Tabela[] = {
    {TLookupVarejo::RCA, Variante::RCAsDoCliente,
     "select pardes,CPF,STA from (" RCAS_DO_CLIENTE ") as r where rcaparcod = :0",
     "select rcaparcod,pardes as Descrição,CPF,STA from (" RCAS_DO_CLIENTE
     ") as r where Cast(pardes as VarChar(254)) like :0 order by pardes"},
    {TLookupVarejo::RCA, Variante::TodosOsRCAs,
     "select pardes from par join rca on parcod=:0 and parsit='A' and rcaparcod=parcod",
     "select rcaparcod,pardes as Descrição,parcnpjcpf as CPF from par join rca on "
     "Cast(pardes as VarChar(254)) like :0 and parsit='A' and rcaparcod=parcod order by pardes"},
    {TLookupVarejo::Cliente, Variante::Sempre,
     "select pardes from par join cli on cliparcod=:0 and cliparcod=parcod{PF}",
     "select cliparcod,pardes as Descrição,parcnpjcpf as CNPJCPF,parfan as Fantasia,mundes as "
     "Municipio,clibloq from par join cli on cliparcod=parcod left join mun on muncod=parmuncod "
     "where Cast(pardes as VarChar(254)) like :0{PF} order by pardes"},
    {TLookupVarejo::Caixa, Variante::Sempre, "select cxdes from cx where cxcod=:0",
     "select cxcod,cxdes as Descrição from cx where cast(cxdes as varchar(254)) like :0 order by "
     "cxdes"},
    {TLookupVarejo::TipoCobranca, Variante::TiposDoCliente,
     "select tcdes from clitc join tc on clitctccod=:0 and clitccliparcod = {CLI} and "
     "clitctccod=tccod and (tccom = 'S') and" BOLETO_DA_EMPRESA "order by clitcseq",
     "select clitctccod,tcdes as Descricao from clitc join tc on clitccliparcod= {CLI} and "
     "clitctccod=tccod where cast(tcdes as varchar(254)) like :0 and (tccom = 'S') "
     "and" BOLETO_DA_EMPRESA "order by clitcseq"},
    {TLookupVarejo::TipoCobranca, Variante::TodosOsTipos,
     "select tcdes from tc where tccom = 'S'  and tccod =:0 and" BOLETO_DA_EMPRESA,
     "select tccod,tcdes as Descricao from tc where cast(tcdes as varchar(254)) like :0 "
     "and" BOLETO_DA_EMPRESA "and (tccom = 'S') order by tcdes"},
    {TLookupVarejo::Plano, Variante::Sempre, "select ppdes " PLANOS_DO_LIVRO,
     "select ppcod,ppdes " PLANOS_DO_LIVRO "order by ppdes"},
    {TLookupVarejo::Operacao, Variante::Sempre,
     "select " OPERACAO_DESCRICAO " as Descrição " OPERACOES_DA_EMPRESA
     "where opnfcod=:0 and opnfsit = 'A' and opnfsta in {STA} and opnfnat='S' {VENDA}",
     "select opnfcod," OPERACAO_DESCRICAO " as Descricao " OPERACOES_DA_EMPRESA
     "where " OPERACAO_DESCRICAO " like :0 and opnfnat='S' and opnfsit = 'A' and opnfsta in {STA} "
     "{VENDA}order by Descricao"},
    {TLookupVarejo::Produtos, Variante::Layout0, "",
     PRIMEIRA_LINHA_PRODUTOS " trunc({DISP}) as estoque, cast(case when popcod > 0 then 'S' else "
                             "'N' end as varchar(1)) as Tem_Promocao " PRODUTOS_VENDAVEIS SEGMENTOS
                             "{RESTR}{PROMO} where " DESCRICAO_PRODUTO
                             " like :0 order by Descrição"},
    // The channel table's row joins by its packaging alone: the packaging code is the key of
    // uve_base and fixes the product, and joining by both made the planner expect a handful
    // of rows and scan the promotions once per packaging.
    {TLookupVarejo::Produtos, Variante::Layout1, "",
     PRIMEIRA_LINHA_PRODUTOS
     "{VALOR}, trunc({DISP}) as estoque, cast(case when popcod > 0 then 'S' else 'N' end as "
     "varchar(1)) as Tem_Promocao " PRODUTOS_VENDAVEIS "join ({COLUNAS}) as t on t.tp_cL_lpcod = "
     "tp_lp_codigo and t.tp_cL_ssegcod = uvessegcod " SEGMENTOS
     "{RESTR}{PROMO} where " DESCRICAO_PRODUTO " like :0 order by Descrição"},
    {TLookupVarejo::Embalagens, Variante::Sempre, "",
     "select procod as Código,uvessegcod as Embalagem," DESCRICAO_PRODUTO
     " as Descrição,proref as Referência,uve_cod_barras as Código_Barras,f_qtdedisp(procod,"
     "uvessegcod,uveestempparcod,'GC','VE') as Estoque " PRODUTOS_VENDAVEIS SEGMENTOS
     "where procod = {PRO} and " DESCRICAO_PRODUTO " like :0 order by Descrição"},
};

#undef BOLETO_DA_EMPRESA
#undef PLANOS_DO_LIVRO
#undef OPERACAO_DESCRICAO
#undef OPERACOES_DA_EMPRESA
#undef PRIMEIRA_LINHA_PRODUTOS
#undef DESCRICAO_PRODUTO
#undef RCAS_DO_CLIENTE
#undef PRODUTOS_VENDAVEIS
#undef SEGMENTOS

// Decides whether a template row fits the context. A layout other than 0 or 1 fits neither product
// row, so the product search then yields no statement.
bool Aplica(Variante v, const TContextoVarejo &c)
{
    switch (v) {
    case Variante::Sempre:
        return true;
    case Variante::RCAsDoCliente:
        return c.RCAsDoCliente && c.Cliente > 0;
    case Variante::TodosOsRCAs:
        return !(c.RCAsDoCliente && c.Cliente > 0);
    case Variante::TiposDoCliente:
        return c.TiposDoCliente;
    case Variante::TodosOsTipos:
        return !c.TiposDoCliente;
    case Variante::Layout0:
        return c.Layout == 0;
    case Variante::Layout1:
        return c.Layout == 1;
    }
    // Reached only by a value outside the enumeration, as each listed variant returns from the
    // switch.
    return false;
}

// The channel is one of the program's own codes; anything else is the counter's.
QString CanalValido(const QString &canal)
{
    // The result is written between quotes in listings and bound as a value elsewhere. Limiting it
    // to two constants keeps the caller's text out of the statement in the first case.
    return canal == QLatin1String("TL") ? QStringLiteral("TL") : QStringLiteral("BL");
}

// The program's own fragments only: anything else reads as none (CPF) or as no status (list).
QString CondicaoCPF(const QString &filtro)
{
    // Only whether the filter is blank counts. Its text is never copied into the statement: a
    // fixed condition takes its place.
    return filtro.trimmed().isEmpty() ? QString() : QStringLiteral(" and eol_vende_cpf= 'S' ");
}

// Accepts two known lists and ignores blanks, so "('C', 'GC')" becomes "('C','GC')" and matches.
// The order of the statuses counts: "('GC','C')" is not recognised and gets the fallback list.
QString ListaStatus(const QString &lista)
{
    QString compacta = lista;
    compacta.remove(QLatin1Char(' '));
    for (const char *valida : {"('C','GC')", "('G','GC','C')"})
        if (compacta == QLatin1String(valida))
            return compacta;
    return QStringLiteral("('')");
}

// The promotion join with its channel written as the program's literal (listings bind only
// their pattern).
QString JuncaoPromocao(const TContextoVarejo &c)
{
    // The plan, client and RCA go in as number texts, leaving the channel as the join's only named
    // parameter to be replaced here. CarregaDadosProdutoPV uses the same join but binds the
    // channel instead.
    QString juncao = MontaJoinPromocao(QString::number(c.Plano), QString::number(c.Cliente),
                                       QString::number(c.RCA));
    juncao.replace(QLatin1Char(':') + ParametroCanalPromocao,
                   QLatin1Char('\'') + CanalValido(c.Canal) + QLatin1Char('\''));
    return juncao;
}

// Not complete by itself: popcod comes from the promotion join, which CarregaDadosProdutoPV
// appends. The columns are read there by position, 0 to 15, so inserting one shifts all reads
// after it. Parameters :0 to :6 appear in rising order and the join's channel follows them as the
// eighth value. The price table is left joined, so a product missing from the book still returns
// its stock and cost data.
const QString SQLDadosProduto = QStringLiteral(
    "Select uvemult,uveun,f_qtdedisp(uveestprocod,uvessegcod,uveestempparcod,:0,:1),uvepesob, "
    "tp_desconto_produto,tp_acrescimo_produto,uvediv,popcod,proref,round(estcre,2),"
    "round(estcfi,2),round(estcme,2),round(estcmf,2),round(estccb,2),"
    "coalesce(estgtcode,0) <> 0 and coalesce(estgtcodi,0) <> 0,"
    "exists(select 1 from rca join crce on rcaparcod=:2 and crcecrcod=rcacrcod and "
    "crcececod=estcecod and crceempparcod=estempparcod) "
    "from uve join est on uveestempparcod = :3 and uveestprocod = :4 and uvessegcod = :5 and "
    "uveestempparcod = estempparcod and estprocod = uveestprocod join pro on procod = estprocod "
    "left join tabelas_preco on tp_lp_codigo=:6 and tp_pro_codigo=estprocod");

} // namespace itemvarejo
} // namespace

// Builds the search statement for `tipo` 1 (by code) or 2 (listing by description). Codes from the
// context are written in as decimal numbers, so the caller binds just :0. An empty result means
// that there is no such search: another `tipo`, no fitting row, or a lookup without a code
// statement.
QString SQLBuscaVarejo(TLookupVarejo lookup, int tipo, const TContextoVarejo &c)
{
    if (tipo != 1 && tipo != 2)
        return QString();
    for (const itemvarejo::Entrada &e : itemvarejo::Tabela) {
        if (e.lookup != lookup || !itemvarejo::Aplica(e.variante, c))
            continue;
        QString sql = QString::fromUtf8(tipo == 1 ? e.codigo : e.listagem);
        // The product and packaging rows have no statement by code. Returning here gives the
        // caller the same empty answer as an unknown lookup.
        if (sql.isEmpty())
            return sql;
        // A code is compared as a number, a description through a cast to text with like. Both use
        // :0, so the binding is the same for either `tipo`.
        sql.replace(QLatin1String("{PP}"), tipo == 1 ? QStringLiteral("ppcod = :0")
                                                     : QStringLiteral("cast(ppdes as varchar(254)) "
                                                                      "like :0"));
        // The closing brace is part of each mark, so replacing {LIVRO} leaves {LIVROCLI} intact,
        // and {PRO} does not touch {PROMO}. Replacing a mark that the template lacks changes
        // nothing, which is why most replacements need no test.
        sql.replace(QLatin1String("{EMP}"), QString::number(c.Empresa));
        sql.replace(QLatin1String("{CLI}"), QString::number(c.Cliente));
        sql.replace(QLatin1String("{LIVRO}"), QString::number(c.Livro));
        sql.replace(QLatin1String("{LIVROCLI}"), QString::number(c.LivroCliente));
        sql.replace(QLatin1String("{PRO}"), QString::number(c.Produto));
        // A CPF has 11 digits and a CNPJ 14, so the length alone separates people from companies.
        sql.replace(QLatin1String("{PF}"),
                    c.SoPessoaFisica ? QStringLiteral(" and length(parcnpjcpf)<=11") : QString());
        // The trailing blank is needed: in the listing "order by" follows the mark directly.
        sql.replace(QLatin1String("{VENDA}"),
                    c.SoOperacoesVenda ? QStringLiteral("and opnftopnfcod in ('VE','VV') ")
                                       : QString());
        sql.replace(QLatin1String("{STA}"), itemvarejo::ListaStatus(c.StatusOperacao));
        sql.replace(QLatin1String("{CPF}"), itemvarejo::CondicaoCPF(c.FiltroOperacaoCPF));
        // The representative's products (the list holds products, every sold packaging of one
        // is offered): his code as a number, never a text from elsewhere.
        sql.replace(QLatin1String("{RESTR}"),
                    c.RestricaoRCA > 0 ? QStringLiteral("join rcapro on rcaproprocod = procod and "
                                                        "rcaprorcaparcod = ") +
                                             QString::number(c.RestricaoRCA) + QLatin1Char(' ')
                                       : QString());
        // The join is built only for templates that use it. Other lookups skip the call.
        if (sql.contains(QLatin1String("{PROMO}")))
            sql.replace(QLatin1String("{PROMO}"), itemvarejo::JuncaoPromocao(c));
        sql.replace(QLatin1String("{DISP}"), ExprQtdeDisponivelEmbalagem());
        // {VALOR} and {COLUNAS} occur together, in the layout 1 product listing alone, so one test
        // covers both. The price expression and the column rows must use the same price column,
        // and both take it from the context.
        if (sql.contains(QLatin1String("{VALOR}"))) {
            sql.replace(QLatin1String("{VALOR}"),
                        MontaExprPrecoPromocao(ColunaBasePrecoCanal(c.Canal),
                                               QString::number(c.ColunaPreco)));
            sql.replace(QLatin1String("{COLUNAS}"),
                        MontaSQLColunaPreco(itemvarejo::CanalValido(c.Canal), c.Cliente, c.Livro,
                                            c.ColunaPreco));
        }
        return sql;
    }
    // No row of the table fits the lookup in this context, for instance products with layout 2.
    return QString();
}

// Fills the channel, the company of the session and, from the current order row, the client, RCA
// and plan. The books, price column, layout, product and filters keep the structure's initial
// values, so a caller whose statement uses them must set them afterwards.
TContextoVarejo ContextoPedidoVarejo(const TDataSet &pedido, const QString &canal)
{
    TContextoVarejo c;
    c.Canal = canal;
    c.Empresa = Sessao.CodigoEmpresa;
    // Without a current row there is nothing to read, so a closed or empty order leaves the
    // client, RCA and plan at their initial values.
    if (pedido.Active() && !pedido.IsEmpty()) {
        c.Cliente = pedido.FieldByName(QStringLiteral("pvcliparcod")).AsInteger();
        c.RCA = pedido.FieldByName(QStringLiteral("pvparcod")).AsInteger();
        c.Plano = pedido.FieldByName(QStringLiteral("pvppcod")).AsInteger();
    }
    return c;
}

// Finds which lookup the control that asked belongs to, either by its code field or by its button,
// and builds that lookup's statement. A control outside the list gives an empty string.
QString SQLBuscaVarejoControle(const QObject *sender, int tipo,
                               std::initializer_list<TControleLookupVarejo> controles,
                               const TContextoVarejo &contexto)
{
    // The sender is tested for null first, because an entry whose button or field is null would
    // otherwise match a null sender.
    for (const TControleLookupVarejo &c : controles)
        if (sender && (sender == c.Codigo || sender == c.Botao))
            return SQLBuscaVarejo(c.Lookup, tipo, contexto);
    return QString();
}

// Finds a sellable product from typed text. "Pro." searches by product code, "Ref." by reference,
// and every other mode by bar code. Blank text, a product code that is not a number and a product
// failing the sale conditions all return the same not-found result.
TProdutoBuscadoPV BuscaProdutoPV(const QString &modo, const QString &texto,
                                 const TContextoVarejo &c)
{
    TProdutoBuscadoPV r;
    const QString codigo = texto.trimmed();
    if (codigo.isEmpty())
        return r;
    // Parameters are numbered in the order they first appear: the bar code's count comes
    // first when there is one.
    const bool barras = modo != QLatin1String("Pro.") && modo != QLatin1String("Ref.");
    // The three numbers must match the order of the bound array. By bar code the text is :0, the
    // company :1 and the book :2. By code or reference the company is :0, the book :1 and the text
    // :2.
    const QString empresa = barras ? QStringLiteral(":1") : QStringLiteral(":0");
    const QString livro = barras ? QStringLiteral(":2") : QStringLiteral(":1");
    const QString digitado = barras ? QStringLiteral(":0") : QStringLiteral(":2");
    QString condicao;
    QString contagem;
    Variant valor = codigo;
    if (modo == QLatin1String("Pro.")) {
        bool ok = false;
        const int produto = codigo.toInt(&ok);
        // Text such as "12A" ends the search before any query runs. A valid code is bound as an
        // integer, to be compared with the numeric procod.
        if (!ok)
            return r;
        valor = produto;
        condicao = QStringLiteral("procod=") + digitado;
    } else if (modo == QLatin1String("Ref.")) {
        condicao =
            QStringLiteral("proref = Cast(") + digitado + QStringLiteral(" as VarChar(254)) ");
    } else {
        // The bar code is bound: the count takes only the packagings of that code.
        condicao = QStringLiteral("uve_cod_barras= Cast(:0 as VarChar(254)) ");
        contagem = QStringLiteral("and u2.uve_cod_barras = Cast(:0 as VarChar(254)) ");
    }
    // When several packagings fit, the one with the lowest code is returned. The count in the
    // fourth column lets the caller notice that there was a choice. A reference shared by several
    // products is settled the same way, by packaging code.
    auto q = AbreConsultaSQL(
        QStringLiteral("select cast(segdes||' '||marcasdes as varchar(254)), uvessegcod, ssegdes, "
                       "(select count(*) from uve u2 where u2.uveestprocod = procod and "
                       "u2.uvecom = 'S' ") +
            contagem +
            QStringLiteral("), procod from pro join uve on procod=uveestprocod and "
                           "uveestempparcod=") +
            empresa +
            QStringLiteral(" and uvecom='S' join est on estprocod=uveestprocod "
                           "and estempparcod=uveestempparcod and estdispven='S' join "
                           "tabelas_preco on tp_lp_codigo=") +
            livro +
            QStringLiteral(" and tp_pro_codigo=estprocod and "
                           "tp_disp = 'S' join seg on segcod=prosegcod join sseg on "
                           "ssegcod=uvessegcod join marcas on marcascod=promarcascod where ") +
            condicao + QStringLiteral(" order by uvessegcod limit 1"),
        barras ? VarArrayOf({valor, c.Empresa, c.Livro}) : VarArrayOf({c.Empresa, c.Livro, valor}));
    if (q->IsEmpty())
        return r;
    r.Encontrado = true;
    r.Descricao = q->Fields(0).AsString();
    r.Embalagem = q->Fields(1).AsInteger();
    r.DescricaoEmbalagem = q->Fields(2).AsString();
    r.QtdeEmbalagens = q->Fields(3).AsInteger();
    r.Produto = q->Fields(4).AsInteger();
    return r;
}

// Joins the packaging by its code alone, without checking that the product is sold in it. A
// description is therefore still found for a pair that is no longer on sale, unlike in the search
// statements.
QString DescricaoProdutoEmbalagem(int produto, int embalagem)
{
    return RetornaValorSQL(
               QStringLiteral("select cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) "
                              "from pro join seg on segcod=prosegcod join marcas on "
                              "marcascod=promarcascod join sseg on ssegcod=:0 where procod=:1"),
               VarArrayOf({embalagem, produto}))
        .AsString();
}

// Loads what the item needs once product and packaging are known. A missing packaging or stock
// record leaves `Encontrado` unset. The price needs further lookups, so it is fetched only when
// `carregaPreco` is set; otherwise the price fields stay at their initial values.
TDadosProdutoPV CarregaDadosProdutoPV(const TContextoVarejo &c, const QString &statusOperacao,
                                      const QString &tipoOperacao, int produto, int embalagem,
                                      bool carregaPreco)
{
    TDadosProdutoPV d;
    // The values follow the numbering of SQLDadosProduto, with the channel last because its
    // parameter first appears in the appended join. Adding a parameter to the statement means
    // moving the values here too.
    auto q =
        AbreConsultaSQL(itemvarejo::SQLDadosProduto + MontaJoinPromocao(QString::number(c.Plano),
                                                                        QString::number(c.Cliente),
                                                                        QString::number(c.RCA)),
                        VarArrayOf({statusOperacao, tipoOperacao, c.RCA, c.Empresa, produto,
                                    embalagem, c.Livro, itemvarejo::CanalValido(c.Canal)}));
    if (q->IsEmpty())
        return d;
    d.Encontrado = true;
    d.Multiplicador = q->Fields(0).AsFloat();
    d.Unidade = q->Fields(1).AsString();
    d.Disponivel = q->Fields(2).AsFloat();
    d.PesoBruto = q->Fields(3).AsFloat();
    d.DescontoProduto = q->Fields(4).AsFloat();
    d.AcrescimoProduto = q->Fields(5).AsFloat();
    d.Divisor = q->Fields(6).AsFloat();
    d.Promocao = q->Fields(7).AsInteger();
    d.Referencia = q->Fields(8).AsString();
    // The five costs are columns 9 to 13, each already rounded to two decimals by the statement.
    // The tax and commission flags follow at 14 and 15.
    for (int i = 0; i < 5; ++i)
        d.Custos[i] = q->Fields(9 + i).AsFloat();
    // True only when both tax group codes are filled in and not zero, since coalesce turns a null
    // into 0. ValidaItemPV refuses the item otherwise.
    d.TemTributacao = q->Fields(14).AsBoolean();
    d.TemComissao = q->Fields(15).AsBoolean();
    if (carregaPreco) {
        // The final argument asks for the price with the promotion taken into account. The second
        // call, without it, is made just for a promoted telesales item: with no promotion both
        // prices are equal and this one is reused.
        d.Preco = RetornaPrecoItemTabela(itemvarejo::CanalValido(c.Canal), c.Cliente, c.Livro,
                                         c.ColunaPreco, produto, embalagem, c.Plano, c.RCA, true);
        // The telesales list value is the price without the promotion.
        if (itemvarejo::CanalValido(c.Canal) == QLatin1String("TL"))
            d.PrecoSemPromocao = d.Promocao > 0
                                     ? RetornaPrecoItemTabela(QStringLiteral("TL"), c.Cliente,
                                                              c.Livro, c.ColunaPreco, produto,
                                                              embalagem, c.Plano, c.RCA, false)
                                     : d.Preco;
    }
    return d;
}

// Warns when the screen shows zero stock for an approved order. It stays silent for status "C", an
// order not approved or any shown stock other than zero.
TAvisoEstoquePV AvisoEstoqueItemPV(const QString &statusOperacao, bool aprovado,
                                   double estoqueMostrado, double disponivel, bool travaSemEstoque)
{
    TAvisoEstoquePV a;
    if (statusOperacao == QLatin1String("C") || !aprovado || estoqueMostrado != 0)
        return a;
    // The shown stock can be zero while units are available. With 120 available the text reads
    // "Existe no estoque! 120 unidades deste produto.", marked as information, and the item is not
    // refused.
    if (disponivel > 0) {
        a.Texto = QStringLiteral("Existe no estoque! ") +
                  FormatFloat(QStringLiteral("#,##0"), disponivel) +
                  QStringLiteral(" unidades deste produto.");
        a.Informacao = true;
        return a;
    }
    a.Texto = QStringLiteral("Não existe estoque deste produto.");
    // The text is the same either way; the setting only decides whether the item is refused as
    // well.
    a.Recusa = travaSemEstoque;
    return a;
}

// Without fractions the value is cut, not rounded: "2,7" becomes 2 and "0,5" becomes 0, which the
// quantity check then refuses.
double QtdeDigitadaPV(const QString &texto, bool fracionada)
{
    const double v = ExtraiValor(texto);
    return fracionada ? v : std::trunc(v);
}

// Runs the checks in a fixed order and returns the first refusal, with the field to focus. The
// texts are tested before they are converted, and the channel decides which discount and quantity
// rules apply. The stock tests belong to the counter's branch; the commission and tax tests apply
// to every channel.
TRecusaItemPV ValidaItemPV(const TItemDigitadoPV &item, const TRegrasItemPV &r)
{
    auto recusa = [](const QString &texto, bool informacao, TFocoItemPV foco) {
        TRecusaItemPV x;
        x.Texto = texto;
        x.Informacao = informacao;
        x.Foco = foco;
        return x;
    };
    if (item.Produto.trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o produto."), false, TFocoItemPV::Produto);
    if (item.Embalagem.trimmed().isEmpty())
        return recusa(QStringLiteral("Informe a embalagem de venda."), false, TFocoItemPV::Nenhum);
    // Written as a negated "greater than zero", so that zero, negative and not-a-number values are
    // all refused.
    if (!(ExtraiValor(item.Valor) > 0))
        return recusa(
            QStringLiteral("Este produto está sem valor para venda. Escolha outro produto."), false,
            TFocoItemPV::Produto);
    // One of the two is enough. Only when both are blank is there nothing to price the line with.
    if (item.Venda.trimmed().isEmpty() && item.Desconto.trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o valor ou o desconto do produto."), false,
                      TFocoItemPV::Venda);
    const double desconto = ExtraiValor(item.Desconto);
    const bool telemarketing = r.Canal == QLatin1String("TL");
    if (telemarketing && r.TetoDescontoUsuario) {
        if (!(ExtraiValor(item.Qtde) > 0))
            return recusa(QStringLiteral("A quantidade deve ser maior que zero!"), true,
                          TFocoItemPV::Qtde);
        // A discount set for the user replaces the other limits, even when it is lower. With the
        // user at 0 and limits of 5, 8 and 3 the ceiling is 8; with the user at 4 it is 4. A
        // discount equal to the ceiling passes.
        const double teto =
            r.DescontoUsuario > 0
                ? r.DescontoUsuario
                : std::max({r.DescontoProduto, r.DescontoCategoriaRCA, r.DescontoCategoriaUsuario});
        if (desconto > teto)
            return recusa(QStringLiteral("Desconto não permitido."), false, TFocoItemPV::Desconto);
    } else if (telemarketing) {
        // A promoted line keeps the promotion's price; otherwise the client's special plan or
        // the greatest of the product's, the RCA's and the user's category discount.
        if (r.Promocao < 1 &&
            !ValidaDescontoItemTabela(r.Cliente, r.Plano, r.Livro, item.Produto.trimmed().toInt(),
                                      desconto, r.DescontoPlanoCliente, r.DescontoCategoriaRCA,
                                      r.DescontoCategoriaUsuario, 0, false))
            return recusa(QStringLiteral("Desconto não permitido."), false, TFocoItemPV::Desconto);
        if (!(ExtraiValor(item.Qtde) > 0))
            return recusa(QStringLiteral("A quantidade deve ser maior que zero!"), true,
                          TFocoItemPV::Qtde);
    } else {
        const int produto = item.Produto.trimmed().toInt();
        // Two policies: the greatest of five discounts as a plain ceiling, or the shared table
        // rule, which also receives the client's discount and whether the client uses it.
        const bool permitido =
            r.TetoMaiorDesconto
                ? desconto <= std::max({DescontoProdutoLivro(r.Livro, produto),
                                        r.DescontoCategoriaRCA, r.DescontoCategoriaUsuario,
                                        r.DescontoPlanoCliente, r.DescontoCliente})
                : ValidaDescontoItemTabela(r.Cliente, r.Plano, r.Livro, produto, desconto,
                                           r.DescontoPlanoCliente, r.DescontoCategoriaRCA,
                                           r.DescontoCategoriaUsuario, r.DescontoCliente,
                                           r.ClienteUsaDesconto);
        if (!permitido)
            return recusa(QStringLiteral("Desconto não permitido."), false, TFocoItemPV::Desconto);
        // Without the fraction check a fraction is taken whole, so "0,5" is no quantity.
        const double qtde =
            r.RecusaFracao ? ExtraiValor(item.Qtde) : QtdeDigitadaPV(item.Qtde, r.QtdeFracionada);
        if (!(qtde > 0))
            return recusa(r.TextoQtdeZero, true, TFocoItemPV::Qtde);
        // Looks at the text, not the value, so "2,0" is refused as well as "2,5". The quantity
        // above was read with its fraction in this case, so "0,5" passes the zero test and gets
        // this explanation instead.
        if (r.RecusaFracao && !r.QtdeFracionada && item.Qtde.contains(QLatin1Char(',')))
            return recusa(
                QStringLiteral(
                    "O sistema está configurado para utilizar somente quantidades inteiras.\r\nNão "
                    "é permitido inserir valores fracionados!\r\nSe você deseja trabalhar com "
                    "quantidades fracionadas vá em: \r\nParâmetros -> Parâmetros, na aba Pedidos "
                    "de venda e marque a opção \"usar quantidade fracionada.\" "),
                false, TFocoItemPV::Qtde);
        if (r.ExigeEstoque && !(ExtraiValor(item.Estoque) > 0))
            return recusa(QStringLiteral("Este produto precisa ter estoque!"), true,
                          TFocoItemPV::Qtde);
        // The quantity is cut in the same way as when it is stored as a whole number. With 10 in
        // stock and no fractions, 10 passes and 12 is refused.
        if ((r.TravaSemEstoque || r.ExigeEstoque) &&
            QtdeDigitadaPV(item.Qtde, r.QtdeFracionada) > ExtraiValor(item.Estoque))
            return recusa(QStringLiteral("Estoque insuficiente!"), true, TFocoItemPV::Qtde);
    }
    if (!r.TemComissao)
        return recusa(QStringLiteral("Este produto não pode ser vendido enquanto não se configurar "
                                     "a comissão para a categoria deste R.C.A. e deste produto!"),
                      true, TFocoItemPV::Produto);
    if (!r.TemTributacao)
        return recusa(QStringLiteral("Este produto não pode ser vendido enquanto não se configurar "
                                     "sua TRIBUTAÇÃO!"),
                      true, TFocoItemPV::Produto);
    // A blank or non-numeric basket counts as 0, meaning no basket, and passes. Telesales items
    // skip this test.
    const int cesta = StrToIntDef(item.Cesta.trimmed(), 0);
    if (!telemarketing && cesta >= 1 && cesta != r.CestaLancada)
        return recusa(QStringLiteral("Esta cesta não está lançada!"), true, TFocoItemPV::Cesta);
    // A result without text means that the item is accepted.
    return {};
}

namespace {
namespace itemvarejo {

// Reads the current row, so inside a walk over the items its value changes with each line.
double Campo(TDataSet &d, const char *nome)
{
    return d.FieldByName(QString::fromLatin1(nome)).AsFloat();
}

} // namespace itemvarejo
} // namespace

// Recomputes total and discount from the ordered quantities. Two units listed at 10.00 and sold at
// 9.00 give a gross of 20.00, a total of 18.00, a discount of 2.00 and 10 percent. Prices above
// the list make the discount negative: sold at 11.00, the same line gives -2.00.
TTotaisPV RecalculaTotaisPedidoPV(TDataSet &pedido, TDataSet &itens)
{
    using itemvarejo::Campo;
    double bruto = 0;
    double total = 0;
    LinhasPV::ParaCadaLinha(itens, [&] {
        bruto += Campo(itens, "pviqtde") * Campo(itens, "pvivv");
        total += Campo(itens, "pviqtde") * Campo(itens, "pvivvate");
    });
    TTotaisPV t;
    t.Bruto = bruto;
    LinhasPV::DefineMoeda(pedido.FieldByName(QStringLiteral("pvvt")), total);
    // A total of zero, as with no items, records no discount instead of the whole gross value.
    if (total != 0) {
        LinhasPV::DefineMoeda(pedido.FieldByName(QStringLiteral("pvdesc")), bruto - total);
        t.TemPercentual = bruto > 0;
        // The discount is read back from the field, so the percentage follows the amount stored
        // there. A gross value of zero would otherwise divide by zero.
        t.Percentual =
            bruto > 0 ? ArredondaDuasCasas(pedido.FieldByName(QStringLiteral("pvdesc")).AsFloat() /
                                           bruto * 100)
                      : 0;
    } else {
        pedido.FieldByName(QStringLiteral("pvdesc")).SetAsFloat(0);
    }
    return t;
}

// Unlike RecalculaTotaisPedidoPV, bases gross value and discount on the attended quantity. With 5
// ordered, 4 attended, a list price of 10.00 and a sale price of 9.00, pvvt is 45.00, pvvtate
// 36.00, the gross 40.00 and the discount 4.00, or 10 percent.
TTotaisPV RecalculaPedidoItemPV(TDataSet &pedido, TDataSet &itens)
{
    using itemvarejo::Campo;
    double total = 0, atendido = 0, carregado = 0, bruto = 0, desconto = 0;
    LinhasPV::ParaCadaLinha(itens, [&] {
        const double venda = Campo(itens, "pvivvate");
        const double tabela = Campo(itens, "pvivv");
        const double ate = Campo(itens, "pviqtdeate");
        total += Campo(itens, "pviqtde") * venda;
        atendido += ate * venda;
        carregado += Campo(itens, "pviqtdeatecar") * venda;
        bruto += ate * tabela;
        // Lines sold above the list price add nothing, so an increase on one line does not cancel
        // the discount given on another.
        if (venda < tabela)
            desconto += ate * (tabela - venda);
    });
    LinhasPV::DefineMoeda(pedido.FieldByName(QStringLiteral("pvvt")), total);
    LinhasPV::DefineMoeda(pedido.FieldByName(QStringLiteral("pvvtate")), atendido);
    LinhasPV::DefineMoeda(pedido.FieldByName(QStringLiteral("pvvtatecar")), carregado);
    LinhasPV::DefineMoeda(pedido.FieldByName(QStringLiteral("pvdesc")), desconto);
    TTotaisPV t;
    t.Bruto = bruto;
    t.TemPercentual = bruto > 0;
    t.Percentual = bruto > 0 ? desconto * 100 / bruto : 0;
    return t;
}

// Sets each line's sale price from its list price, not from the current sale price, so applying a
// percentage again does not compound. Ten percent on 10.00 gives 9.00 each time. Only pvvtate is
// updated on the order; pvvt and pvdesc are left as they were.
void AplicaPercentualPV(TDataSet &pedido, TDataSet &itens, double percentual)
{
    using itemvarejo::Campo;
    double atendido = 0;
    LinhasPV::ParaCadaLinha(itens, [&] {
        itens.Edit();
        LinhasPV::DefinePreco(itens.FieldByName(QStringLiteral("pvivvate")),
                              Campo(itens, "pvivv") * (1 - percentual / 100));
        itens.Post();
        // Summed after the price is stored, so the order's amount includes the rounding of each
        // line's price.
        atendido += Campo(itens, "pvivvate") * Campo(itens, "pviqtdeate");
    });
    LinhasPV::DefineMoeda(pedido.FieldByName(QStringLiteral("pvvtate")), atendido);
}

// Spreads one discount over the lines in three steps: price every line by `percentual`, hand out
// the rounding rest, then adjust the order if the lines still miss its total. `valor` and
// `percentual` must describe the same discount of `subtotal`, or the rest becomes large and falls
// on the first lines with a quantity.
void RateiaDescontoGeralPV(TDataSet &pedido, TDataSet &itens, double subtotal, double valor,
                           double percentual)
{
    using itemvarejo::Campo;
    TField &total = pedido.FieldByName(QStringLiteral("pvvt"));
    LinhasPV::DefineMoeda(total, subtotal - valor);
    // The general discount replaces the lines' own discounts.
    LinhasPV::ParaCadaLinha(itens, [&] {
        itens.Edit();
        const double bruto = Campo(itens, "pvivv");
        LinhasPV::DefinePreco(itens.FieldByName(QStringLiteral("pvivvate")),
                              bruto - bruto * percentual / 100);
        itens.Post();
    });
    // Walks the whole item dataset, so it is called between the passes and not inside one.
    const auto soma = [&itens] {
        double s = 0;
        LinhasPV::ParaCadaLinha(itens,
                                [&] { s += Campo(itens, "pvivvate") * Campo(itens, "pviqtde"); });
        return s;
    };
    // The rest of the rounding from the first line on: each line takes what its quantity can
    // carry at four decimals of its price (a line without quantity none), the next what is left.
    double resto = total.AsFloat() - soma();
    LinhasPV::ParaCadaLinha(itens, [&] {
        const double qtde = Campo(itens, "pviqtde");
        // Leaves just this line, not the walk. It avoids dividing by a zero quantity and ignores a
        // rest that is mere floating-point noise.
        if (qtde <= 0 || std::fabs(resto) < 1e-7)
            return;
        TField &venda = itens.FieldByName(QStringLiteral("pvivvate"));
        const double anterior = venda.AsFloat();
        itens.Edit();
        LinhasPV::DefinePreco(venda, anterior + resto / qtde);
        itens.Post();
        // Subtracts what the stored price really took, which can exceed the rest. With 0.0002
        // left, a line of 3 units goes up by 0.0001 and takes 0.0003; the remaining -0.0001 is
        // then taken by a line of 1 unit.
        resto -= (venda.AsFloat() - anterior) * qtde;
    });
    // Quantities no four-decimal price can bring to the cent asked for: the order's total and
    // discount follow what the lines reach, so that they still add up.
    const double linhas = soma();
    // Compared as whole cents, so differences below a cent do not count. A single line of 10000
    // units moves in steps of 1.00, for example, and cannot reach a total of 8999.50.
    if (std::llround(linhas * 100) != std::llround(total.AsFloat() * 100)) {
        LinhasPV::DefineMoeda(total, linhas);
        // Taken from the subtotal, so that total and discount add up to it again. When the lines
        // do reach the total, this function leaves pvdesc untouched.
        LinhasPV::DefineMoeda(pedido.FieldByName(QStringLiteral("pvdesc")), subtotal - linhas);
    }
}

// Adds up the difference per unit, without the quantity; negative means sold below the list. Lines
// going from 10.00 to 9.00 and from 5.00 to 5.50 give -0.50, so increases and discounts can offset
// each other.
double SomaDiferencaPrecosPV(TDataSet &itens)
{
    using itemvarejo::Campo;
    double soma = 0;
    LinhasPV::ParaCadaLinha(itens,
                            [&] { soma += Campo(itens, "pvivvate") - Campo(itens, "pvivv"); });
    return soma;
}
