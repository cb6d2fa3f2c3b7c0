/*
 * Turns a lookup and the order's context into SQL text; running it and binding :0 are left to the
 * caller. A constant table holds the statement pairs, put together at compile time from macros for
 * the joins and conditions that several texts share. SQLLookupPV takes the first row whose lookup
 * matches and whose variant Aplica accepts, picks one of its two texts and replaces the marks in
 * braces with the context's values. FiltroOperacaoCPFPara makes the fragment that goes in for
 * {CPF}, so its result has to be in the context before the operation statement is built. Nothing
 * is kept between calls.
 */
#include "sales/SQLLookupPV.h"

#include "core/text/Texto.h"
#include "core/text/ValoresSQL.h"

namespace {

// When a statement applies.
enum class TVariante {
    Sempre,
    SemCliente,
    ComCliente,
    SemVendedor,
    ComVendedor,
};

// One row of the table. The marks {EMP}, {CLI}, {RCA}, {PRAZO}, {STA} and {CPF} take the
// order's company, client and seller codes, the plan's term, the operation statuses and the CPF
// condition.
struct TEntradaLookup
{
    TLookupPV lookup;
    TVariante variante;
    // A text may carry several marks or none. A new mark also needs its own replace in
    // SQLLookupPV, or the braces would reach the database as they stand.
    const char *codigo;
    const char *listagem;
};

// The parts the seller's and the client's restricted statements share.
#define RCA_DO_CLIENTE                                                                             \
    "(select cast('PRINCIPAL' as char(12)) as STA,rcaparcod from rca join cli on "                 \
    "rcaparcod=clircaparcod and cliparcod={CLI} union select cast('ALTERNATIVO' as char(12)) "     \
    "as STA,clircarcaparcod from clirca where clircacliparcod={CLI}) as rca on parsit='A' and "    \
    "rca.rcaparcod=parcod and "
// The type and client conditions belong to the last join's "on", so a statement using this goes on
// with "where", not "and".
#define ENDERECO_ENTREGA                                                                           \
    "from cliend join loc on loccod = cliendloccod join mun on muncod = cliendmuncod and "         \
    "cliendtipo = 'E' and cliendcliparcod = {CLI} "
// Both limits are included: with a term of 30, a collection type running from 15 to 30 is still
// offered and one from 31 is not. The text starts with "and" because it continues the "on" of the
// join with tc.
#define COBRANCA_DO_CLIENTE                                                                        \
    "and {PRAZO} between tcpzmediomin and tcpzmediomax and clitctccod=tccod "
// Two sources in one union: available plans, not of type 'E', whose term is within the client's
// clipz, and plans linked to the client in cliplpg, whatever their term, type or availability.
// With clipz 30, a plan of 45 appears only through its link. `condicao` reaches the first half
// alone: the by-code text adds its own "where" for the second, while the listing filters the whole
// union from outside. The union shows a plan found in both halves once.
#define PLANOS_DO_CLIENTE(colunas, condicao)                                                       \
    "select " colunas " from plpg join cli on cliparcod = {CLI} and plpgpzmedio <= clipz "         \
    "where plpgdisp='S' and (not plpgtipo in ('E')) " condicao " union select " colunas            \
    " from plpg join cliplpg on cliplpgplpgcod = plpgcod and cliplpgcliparcod = {CLI} "
// "VENDA" with status "G" gives "VENDA - G". The listing repeats the whole expression in its
// "where", since SQL does not let a select alias be used there; the typed pattern therefore also
// matches against the status part.
#define OPERACAO_DESCRICAO                                                                         \
    "Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254))"
// A row without a matching eol for the company drops out through the inner join. So does one whose
// opnftopnfcod is null, as "not in" does not come out true for null.
#define OPERACOES_DA_EMPRESA                                                                       \
    "from opnf join eol on eolopnfcod = opnfcod and eolempparcod = {EMP} and opnftopnfcod not "    \
    "in ('DF','TF','CT','SE','ST') "
#define NOTA_DESCRICAO "Cast(nfnum||' '||'-'||' '||Cast(nfserie as varchar(2)) as varchar(254))"
// Inner joins throughout: a product without a brand row, or without a unit of type 'P', is not
// listed, and one with two such units comes out twice.
#define PRODUTOS_DA_EMPRESA                                                                        \
    "from pro join est on estprocod = procod and estempparcod = {EMP} join uve on estprocod = "    \
    "uveprocod and estdispven = 'S' and uvetipo = 'P' join marcas on marcascod = promarcascod "
// A proposal already used by an order is left out unless that order is deleted ("EX"), which makes
// it available again. The coalesce is essential: a single null pvpropcod in the subquery would
// keep "not in" from being true and empty the whole result. It already has its "where", so the
// statements go on with "and".
#define PROPOSTAS_DO_CLIENTE                                                                       \
    "from pi join par on piparcod = parcod where pista = 'AA' and picod not in (select "           \
    "distinct(coalesce(pvpropcod,0)) from pv where pvsta not in ('EX')) and picliparcod = {CLI} "

// A lookup has either one Sempre row or a pair with opposite conditions, so at most one row fits a
// context and the order of the rows does not matter. In the seller's ComCliente listing, a seller
// who is both main and alternative for the client appears twice, because STA keeps the two union
// rows different. The pieces are joined as adjacent literals: the space at the end of a piece
// separates it from the next.
const TEntradaLookup Tabela[] = {
    {TLookupPV::Empresa, TVariante::Sempre,
     "Select pardes from par join emp on empparcod = parcod where parcod = :0 ",
     "Select parcod as Código,pardes as Descricao from par join emp on empparcod = parcod where "
     "pardes like :0 order by pardes "},

    {TLookupPV::Vendedor, TVariante::SemCliente,
     "select pardes from par join rca on parcod=:0 and parsit='A' and rcaparcod=parcod",
     "select rcaparcod as Codigo,pardes as Descrição,parcnpjcpf as CNPJCPF from par join rca on "
     "cast(pardes as varchar(254)) like :0 and parsit='A' and rcaparcod=parcod order by pardes"},
    {TLookupPV::Vendedor, TVariante::ComCliente,
     "select pardes,parcnpjcpf as CNPJ_CPF,STA from par join " RCA_DO_CLIENTE "rca.rcaparcod = :0",
     "select rcaparcod  as Codigo,pardes as Descrição,parcnpjcpf as CNPJ_CPF,STA from par "
     "join " RCA_DO_CLIENTE "cast(pardes as varchar(254)) like :0 order by pardes"},

    {TLookupPV::Cliente, TVariante::SemVendedor,
     "select pardes from par join cli on cliparcod=:0 and parsit='A' and cliparcod = parcod ",
     "select cliparcod as Cod ,pardes as Descrição,parfan as Fantasia ,parcnpjcpf as CNPJCPF "
     ",mundes as Municipio ,clibaient as Bairro ,cliruaent as Logradouro ,parfone as Fone1 "
     ",parcel as Fone2 ,clibloq from par join cli on cliparcod = parcod and parsit='A' left "
     "join mun on muncod=parmuncod where cast(pardes as varchar(254)) like :0 order by pardes"},
    {TLookupPV::Cliente, TVariante::ComVendedor,
     "select pardes from par join (select cliparcod from cli where clircaparcod={RCA} "
     "union select clircacliparcod from clirca where clircarcaparcod = {RCA}) as cli on "
     "cli.cliparcod =:0 and cli.cliparcod = parcod and parsit='A' ",
     "select distinct(cliparcod),pardes as Descrição ,parcnpjcpf as CNPJCPF,parfan as Fantasia "
     ",cast(clibloq as varchar(1)) as clibloq from par join (select cliparcod,clibloq from cli "
     "where clircaparcod={RCA} union select clircacliparcod,clibloq from clirca join cli on "
     "clircacliparcod = cliparcod and clircarcaparcod={RCA}) as cli on cli.cliparcod=parcod and "
     "parsit='A' and cast(pardes as varchar(254)) like :0 order by pardes"},

    {TLookupPV::EnderecoEntrega, TVariante::Sempre,
     "select cliendrua,cliendbai,cliendinstituicao,cliendloccod,locdes,cliendmuncod,mundes,"
     "munufsigla,cliendcep,cliendfone " ENDERECO_ENTREGA "where cliendcod = :0 ",
     "select cliendcod as Código,cliendrua as Rua,cliendbai as Bairro,cliendinstituicao as "
     "Instituição,locdes as Localidade,mundes as Município,munufsigla as UF,cliendcep as CEP,"
     "cliendfone as Fone " ENDERECO_ENTREGA "where cast(cliendcod as varchar(30)) like :0 order "
     "by cliendcod "},

    {TLookupPV::TipoCobranca, TVariante::Sempre,
     "select tcdes from clitc join tc on clitctccod=:0 and clitccliparcod = {CLI} "
     "" COBRANCA_DO_CLIENTE "and (tccom = 'S') order by clitcseq",
     "select clitctccod,tcdes as Descrição from clitc join tc on clitccliparcod= {CLI} "
     "" COBRANCA_DO_CLIENTE "and cast(tcdes as varchar(254)) like :0 and (tccom = 'S') order by "
     "clitcseq"},

    {TLookupPV::Plano, TVariante::Sempre,
     PLANOS_DO_CLIENTE("plpgdes,plpgpzmedio", "and plpgcod=:0") "where plpgcod=:0 ",
     "select plpgcod as Codigo,plpgdes as Descricao,plpgpzmedio as Prazo from ( " PLANOS_DO_CLIENTE(
         "plpgcod,plpgdes,plpgpzmedio", "") ") as t where plpgdes like :0 order by plpgdes"},

    {TLookupPV::Operacao, TVariante::Sempre,
     "select " OPERACAO_DESCRICAO " as Descrição " OPERACOES_DA_EMPRESA "where opnfcod=:0 and "
     "opnfsit = 'A' and opnfsta in {STA} and opnfnat='S' {CPF}",
     "select opnfcod," OPERACAO_DESCRICAO " as Descrição " OPERACOES_DA_EMPRESA
     "where " OPERACAO_DESCRICAO " like :0 and opnfsit = 'A' and opnfsta in {STA} and "
     "opnfnat='S' {CPF} order by Descrição"},

    {TLookupPV::NotaReferencia, TVariante::Sempre,
     "select " NOTA_DESCRICAO " as Descrição from nf where nfcod=:0 and nfsta = 'FT' and "
     "nfparcod= {CLI}",
     " select nfcod as Codigo, " NOTA_DESCRICAO " as Descrição from nf where " NOTA_DESCRICAO
     " like :0 and nfsta = 'FT' and nfparcod= {CLI} order by Descrição"},

    {TLookupPV::CobrancaParcela, TVariante::Sempre, "Select tcdes from tc where tccod = :0 ",
     "Select tccod as Código,tcdes as Descricao from tc where tcdes like :0 order by tcdes "},

    {TLookupPV::ProdutoHistorico, TVariante::Sempre,
     "Select prodes as Descrição, uvedes as Embalagens, Proref as Referencia "
     "" PRODUTOS_DA_EMPRESA "where procod = :0 ",
     "Select procod as Código,prodes as Descrição, uvedes as Embalagens, Proref as Referencia "
     "" PRODUTOS_DA_EMPRESA "where prodes like :0 order by Descrição limit 100 "},

    {TLookupPV::Proposta, TVariante::Sempre,
     "Select parfan " PROPOSTAS_DO_CLIENTE "and picod = :0 ",
     "Select picod as Código, pinum as Cotação, parfan as fantasia, picadhorario as data, pivl "
     "as Valor " PROPOSTAS_DO_CLIENTE "and cast(parfan as varchar(60)) like :0 order by picod "
     "desc "},
};

#undef RCA_DO_CLIENTE
#undef ENDERECO_ENTREGA
#undef COBRANCA_DO_CLIENTE
#undef PLANOS_DO_CLIENTE
#undef OPERACAO_DESCRICAO
#undef OPERACOES_DA_EMPRESA
#undef NOTA_DESCRICAO
#undef PRODUTOS_DA_EMPRESA
#undef PROPOSTAS_DO_CLIENTE

// A code of 0 or below counts as not chosen, so the paired variants exclude each other. There is
// no default: a variant added without its case would fall through to true and apply to any
// context.
bool Aplica(TVariante variante, const TContextoLookupPV &c)
{
    switch (variante) {
    case TVariante::SemCliente:
        return c.Cliente <= 0;
    case TVariante::ComCliente:
        return c.Cliente > 0;
    case TVariante::SemVendedor:
        return c.Vendedor <= 0;
    case TVariante::ComVendedor:
        return c.Vendedor > 0;
    case TVariante::Sempre:
        break;
    }
    return true;
}

} // namespace

QString SQLLookupPV(TLookupPV lookup, int tipo, const TContextoLookupPV &c)
{
    if (tipo != 1 && tipo != 2)
        return QString();
    for (const TEntradaLookup &e : Tabela) {
        if (e.lookup != lookup || !Aplica(e.variante, c))
            continue;
        // The table's literals hold accented column aliases such as "Descrição", so they are
        // decoded as UTF-8 to keep those names intact.
        QString sql = QString::fromUtf8(tipo == 1 ? e.codigo : e.listagem);
        // replace changes all occurrences and leaves a text without the mark untouched, so the
        // same sequence serves every row, also those that name {CLI} or {RCA} twice.
        sql.replace(QLatin1String("{EMP}"), QString::number(c.Empresa));
        sql.replace(QLatin1String("{CLI}"), QString::number(c.Cliente));
        sql.replace(QLatin1String("{RCA}"), QString::number(c.Vendedor));
        sql.replace(QLatin1String("{PRAZO}"), FormataValorSQL(c.PrazoMedio));
        // Without a list "opnfsta in" would have nothing after it and the statement would be
        // invalid, so an empty one falls back to the widest of the lists. The trim takes off the
        // spaces MontaListaOpnfStaPV puts around its lists.
        sql.replace(QLatin1String("{STA}"), c.StatusOperacao.isEmpty()
                                                ? QStringLiteral("('G','GC','C')")
                                                : c.StatusOperacao.trimmed());
        // The fragment brings its own leading "and", as the mark stands after a finished
        // condition; an empty one simply removes the mark.
        sql.replace(QLatin1String("{CPF}"), c.FiltroOperacaoCPF);
        return sql;
    }
    // Reached by a lookup that has no row in the table; a value added to TLookupPV needs one, or
    // its caller gets no statement.
    return QString();
}

// Digits are counted, not characters: a CPF has 11 and a CNPJ 14, but a CPF typed with its
// punctuation is also 14 characters long and would otherwise pass for a company.
QString FiltroOperacaoCPFPara(const QString &cnpjCpf)
{
    return ExtraiDigitos(cnpjCpf).size() < 12 ? QStringLiteral(" and eol_vende_cpf = 'S' ")
                                              : QString();
}
