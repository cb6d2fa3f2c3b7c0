#include "products/PrecoTabelaCanal.h"

#include "core/data/ConsultaPreparada.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/rules/RegrasNegocio.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

#include <QStringList>

#include <algorithm>

namespace {

// The generated channel tables, the only names the routines put into SQL.
const QStringList &TabelasCanalValidas()
{
    static const QStringList nomes = {
        QStringLiteral("tp_tl"),        QStringLiteral("tp_bl"),
        QStringLiteral("tp_fv"),        QStringLiteral("tp_av"),
        QStringLiteral("tp_tl_ncontr"), QStringLiteral("tp_bl_ncontr"),
        QStringLiteral("tp_fv_ncontr"), QStringLiteral("tp_av_ncontr")};
    return nomes;
}

QString ColunaCanal(int coluna)
{
    return QStringLiteral("tp_cl_") + QString::number(coluna);
}

// The codes of the lines as two comma-separated texts, bound and unnested by the statement.
QString ListaProdutos(const std::vector<TItemPrecoTabela> &itens)
{
    QStringList l;
    for (const TItemPrecoTabela &i : itens)
        l << QString::number(i.Produto);
    return l.join(QLatin1Char(','));
}

QString ListaEmbalagens(const std::vector<TItemPrecoTabela> &itens)
{
    QStringList l;
    for (const TItemPrecoTabela &i : itens)
        l << QString::number(i.Embalagem);
    return l.join(QLatin1Char(','));
}

// The lines unnested with their order; the products and packagings are parameters :<p> and
// :<p + 1>.
QString LinhasItensDe(int p)
{
    return QStringLiteral("unnest(string_to_array(cast(:%1 as text), ',')::integer[], "
                          "string_to_array(cast(:%2 as text), ',')::integer[]) with ordinality as "
                          "i(iprocod, iembcod, iord) ")
        .arg(p)
        .arg(p + 1);
}

const QString LinhasItens = QStringLiteral(" from ") + LinhasItensDe(0);

// Whether the client (parameter :<p>) is an ICMS non-contributor, whose prices are the
// "_ncontr" figures.
QString NaoContribuinteDe(int p)
{
    return QStringLiteral("coalesce((select clicontricms = 'N' from cli where cliparcod = cast(:%1 "
                          "as integer)), false)")
        .arg(p);
}

// The price of a line in the figures of one column (f_tp_precos_coluna `c`), for a contributor
// or not (`x.nao_contribuinte`).
const QString PrecoColunaCliente =
    QStringLiteral("case when x.nao_contribuinte then c.tp_cl_preco_ncontr else c.tp_cl_preco end");

// The promotion of each line's product: the join MontaJoinPromocao builds, as a lateral
// restricted to the line's product (same function; channel, plan, client, RCA and company bound as
// :4 to :8), so the server chooses the promotion of the lines' products only; the plain join
// chooses one for every product of the catalogue before joining. The limit (one row per product
// anyway) keeps the planner from turning the lateral back into that join.
const QString JoinPromocaoItens = QStringLiteral(
    " left join lateral (select * from f_retorna_left_join_promocao(cast(:4 as text), "
    "cast(:5 as integer), cast(:6 as integer), cast(:7 as integer), cast(:8 as integer)) as "
    "(popprocod integer ,popcod integer,popprioridade integer ,valor_promo numeric,popdescricao "
    "varchar(254),pop_tipo integer) where popprocod = i.iprocod limit 1) promocao_item on true ");

QString TabelaCanal(const QString &canal, bool naoContribuinte)
{
    QString tabela;
    if (canal == QLatin1String("TL"))
        tabela = QStringLiteral("tp_tl");
    else if (canal == QLatin1String("BL"))
        tabela = QStringLiteral("tp_bl");
    else if (canal == QLatin1String("AV"))
        tabela = QStringLiteral("tp_av");
    else
        tabela = QStringLiteral("tp_fv");
    if (naoContribuinte)
        tabela += QStringLiteral("_ncontr");
    return tabela;
}

// The list form's statement: the line's figures in the column (f_tp_precos_coluna, the column
// bound as :3, with the book's sale price, its availability and the packaging's multiplier and
// promotion difference), the client's contribution read in the same statement, and the
// promotion. Every channel's base price is the book's sale price (tabelas_preco holds one price
// under each channel's name), so the text is the same for all channels.
QString SQLPrecosItens()
{
    return QStringLiteral("select iord, popcod, c.tp_cl_preco_venda as preco_precificacao, ") +
           PrecoColunaCliente +
           QStringLiteral(" as preco_coluna, valor_promo, c.tp_cl_uvepercdifvv as uvepercdifvv, "
                          "c.tp_cl_uvemult as uvemult, pop_tipo") +
           LinhasItens +
           QStringLiteral("join f_tp_precos_coluna(cast(:2 as integer), cast(:3 as integer)) c on "
                          "c.tp_cl_procod = i.iprocod and c.tp_cl_ssegcod = i.iembcod and "
                          "c.tp_cl_disp = 'S'") +
           JoinPromocaoItens + QStringLiteral(" cross join (select ") + NaoContribuinteDe(6) +
           QStringLiteral(" as nao_contribuinte) x");
}

// The column prices of the lines in a channel table whose name and column were checked.
std::vector<double> PrecosColuna(int livro, const QString &tabela, int coluna,
                                 const std::vector<TItemPrecoTabela> &itens)
{
    std::vector<double> precos(itens.size(), 0.0);
    auto q = AbreConsultaPreparada(
        QStringLiteral("select iord, c.") + ColunaCanal(coluna) + QStringLiteral(" as preco") +
            LinhasItens + QStringLiteral("join ") + tabela +
            QStringLiteral(" c on c.tp_cl_lpcod = :2 and c.tp_cl_procod = i.iprocod and "
                           "c.tp_cl_ssegcod = i.iembcod"),
        VarArrayOf(
            {Variant(ListaProdutos(itens)), Variant(ListaEmbalagens(itens)), Variant(livro)}));
    for (q->First(); !q->Eof(); q->Next()) {
        const int ordem = q->FieldByName(QStringLiteral("iord")).AsInteger();
        if (ordem >= 1 && ordem <= static_cast<int>(precos.size()))
            precos[ordem - 1] = q->FieldByName(QStringLiteral("preco")).AsFloat();
    }
    return precos;
}

// The price of one row of the item query: the rule of RetornaPrecoItemTabela.
double PrecoDaLinha(const TDataSet &q, bool aplicaPromocao)
{
    const double colunaPreco = q.FieldByName(QStringLiteral("preco_coluna")).AsFloat();
    if (q.FieldByName(QStringLiteral("popcod")).AsInteger() <= 0)
        return colunaPreco;
    const double base = q.FieldByName(QStringLiteral("preco_precificacao")).AsFloat();
    if (!aplicaPromocao)
        return base;
    const double valorPromo = q.FieldByName(QStringLiteral("valor_promo")).AsFloat();
    if (q.FieldByName(QStringLiteral("pop_tipo")).AsInteger() != 0)
        return valorPromo;
    const TField &mult = q.FieldByName(QStringLiteral("uvemult"));
    const double multiplicador = mult.IsNull() ? 1 : mult.AsFloat();
    const double dif = q.FieldByName(QStringLiteral("uvepercdifvv")).AsFloat();
    return (1 - valorPromo / 100) * (base * multiplicador * (1 + dif / 100));
}

} // namespace

QString TabelaPrecoCanal(const QString &canal, int cliente)
{
    return TabelaCanal(
        canal,
        RetornaValorSQL(QStringLiteral("select clicontricms from cli where cliparcod =:0"), cliente)
                .AsString() == QLatin1String("N"));
}

QString ColunaBasePrecoCanal(const QString &canal)
{
    return canal == QLatin1String("TL") ? QStringLiteral("tp_preco_venda_telem")
                                        : QStringLiteral("tp_preco_venda_balcao");
}

bool ColunaPrecoExiste(int coluna)
{
    return ExisteRegistroSQL(QStringLiteral("select clpcod from clp where clpcod = :0"), coluna);
}

int RetornaColunaPrecoPlano(int cliente, int plano)
{
    return RetornaValorSQL(QStringLiteral("select ") + SQLColunaPrecoPlano(),
                           VarArrayOf({Variant(cliente), Variant(plano)}))
        .AsInteger();
}

QString SQLColunaPrecoPlano(int cliente, int plano)
{
    // The client's special column for the plan, else the plan's.
    return QStringLiteral("coalesce(nullif((select clippclpcod from clipp where clippcliparcod=:%1 "
                          "and clippppcod=:%2 limit 1),0),(select ppclpcod from pp where "
                          "ppcod=:%2),0)")
        .arg(cliente)
        .arg(plano);
}

TColunaProrrogacao RetornaColunaEProrrogacaoPlano(int cliente, int plano, int livro)
{
    const Variant v = RetornaValorSQL(
        QStringLiteral("select coalesce(clippclpcod, ppclpcod), "
                       "coalesce(clippprorrog, lpclpprorrog, 0) from pp "
                       "left join clipp on clippppcod = ppcod and clippcliparcod = :0 "
                       "left join lpclp on lpclpclpcod = ppclpcod and lpclplpcod = :1 "
                       "where ppcod = :2"),
        VarArrayOf({Variant(cliente), Variant(livro), Variant(plano)}));
    return {v[0].AsInteger(), v[1].AsInteger()};
}

QString SQLPrecosItensTabela()
{
    return SQLPrecosItens();
}

Variant ParametrosPrecosItensTabela(const QString &canal, int cliente, int livro, int coluna,
                                    int plano, int rca, const std::vector<TItemPrecoTabela> &itens)
{
    return VarArrayOf({Variant(ListaProdutos(itens)), Variant(ListaEmbalagens(itens)),
                       Variant(livro), Variant(coluna), Variant(canal), Variant(plano),
                       Variant(cliente), Variant(rca), Variant(Sessao.CodigoEmpresa)});
}

std::vector<double> RetornaPrecosItensTabela(const QString &canal, int cliente, int livro,
                                             int coluna, int plano, int rca, bool aplicaPromocao,
                                             const std::vector<TItemPrecoTabela> &itens)
{
    std::vector<double> precos(itens.size(), 0.0);
    if (itens.empty())
        return precos;
    // One statement for every client and column: a column without clp has no figures, and its
    // lines stay at 0.
    auto q = AbreConsultaPreparada(
        SQLPrecosItens(),
        ParametrosPrecosItensTabela(canal, cliente, livro, coluna, plano, rca, itens));
    for (q->First(); !q->Eof(); q->Next()) {
        const int ordem = q->FieldByName(QStringLiteral("iord")).AsInteger();
        if (ordem >= 1 && ordem <= static_cast<int>(precos.size()))
            precos[ordem - 1] = PrecoDaLinha(*q, aplicaPromocao);
    }
    return precos;
}

double RetornaPrecoItemTabela(const QString &canal, int cliente, int livro, int coluna, int produto,
                              int embalagem, int plano, int rca, bool aplicaPromocao)
{
    return RetornaPrecosItensTabela(canal, cliente, livro, coluna, plano, rca, aplicaPromocao,
                                    {{produto, embalagem}})
        .front();
}

QString MontaExprPrecoPromocao(const QString &expressaoBase, const QString &coluna)
{
    bool ok = false;
    const int codigo = coluna.trimmed().toInt(&ok);
    const QString semPromocao =
        ok && ColunaPrecoExiste(codigo) ? ColunaCanal(codigo) : QStringLiteral("0");
    return QStringLiteral(" case when popcod > 0 then case when pop_tipo = 0 then ") +
           expressaoBase +
           QStringLiteral(" * uvemult * (1 - valor_promo / 100) else valor_promo * uvemult end "
                          "else ") +
           semPromocao + QStringLiteral(" end as valor ");
}

QString MontaSQLColunaPreco(const QString &canal, int cliente, int livro, int coluna)
{
    const QString valor = ColunaPrecoExiste(coluna)
                              ? ColunaCanal(coluna)
                              : QStringLiteral("cast(0 as numeric) as ") + ColunaCanal(coluna);
    return QStringLiteral(" select tp_cL_lpcod,tp_cL_procod,tp_cL_ssegcod,") + valor +
           QStringLiteral(" from ") + TabelaPrecoCanal(canal, cliente) +
           QStringLiteral(" where tp_cl_lpcod =") + QString::number(livro);
}

std::vector<double> RetornaPrecosColunaTabela(int livro, const QString &tabela, int coluna,
                                              const std::vector<TItemPrecoTabela> &itens)
{
    if (!TabelasCanalValidas().contains(tabela))
        throw Exception(QStringLiteral("Tabela de preço inválida: ") + tabela);
    if (itens.empty() || !ColunaPrecoExiste(coluna))
        return std::vector<double>(itens.size(), 0.0);
    return PrecosColuna(livro, tabela, coluna, itens);
}

std::vector<double> RetornaPrecosPlanoCliente(const QString &canal, int cliente, int plano,
                                              const std::vector<TItemPrecoTabela> &itens)
{
    // Every channel table holds the same figures (the book has one price per product), so the
    // channel does not change the statement.
    Q_UNUSED(canal);
    std::vector<double> precos(itens.size(), 0.0);
    if (itens.empty())
        return precos;
    // One statement: the client's contribution, the plan's column for the client (its special
    // column for the plan, else the plan's) and its book, then the lines' figures in that column.
    // The book is a subselect so that the server calls f_livro_do_cliente once, not for each
    // line. Parameters by first appearance: the client, the plan, the products, the packagings.
    auto q = AbreConsultaPreparada(
        QStringLiteral("select iord, ") + PrecoColunaCliente +
            QStringLiteral(" as preco from (select ") + NaoContribuinteDe(0) +
            QStringLiteral(" as nao_contribuinte, coalesce(nullif((select clippclpcod from clipp "
                           "where clippcliparcod = cast(:0 as integer) and clippppcod = cast(:1 "
                           "as integer)), 0), (select ppclpcod from pp where ppcod = cast(:1 as "
                           "integer)), 0) as coluna, (select f_livro_do_cliente(cast(:0 as "
                           "integer))) as livro) x cross join ") +
            LinhasItensDe(2) +
            QStringLiteral("join lateral f_tp_precos_coluna(x.livro, x.coluna) c on "
                           "c.tp_cl_procod = i.iprocod and c.tp_cl_ssegcod = i.iembcod"),
        VarArrayOf({Variant(cliente), Variant(plano), Variant(ListaProdutos(itens)),
                    Variant(ListaEmbalagens(itens))}));
    for (q->First(); !q->Eof(); q->Next()) {
        const int ordem = q->FieldByName(QStringLiteral("iord")).AsInteger();
        if (ordem >= 1 && ordem <= static_cast<int>(precos.size()))
            precos[ordem - 1] = q->FieldByName(QStringLiteral("preco")).AsFloat();
    }
    return precos;
}

double RetornaPrecoColunaTabela(int livro, int produto, int embalagem, const QString &tabela,
                                int coluna)
{
    return RetornaPrecosColunaTabela(livro, tabela, coluna, {{produto, embalagem}}).front();
}

double DescontoProdutoLivro(int livro, int produto)
{
    return RetornaValorSQL(
               QStringLiteral("select tp_desconto_produto from tabelas_preco where "
                              "tp_lp_codigo=:0 and tp_pro_codigo=:1 and tp_disp = 'S' "),
               VarArrayOf({Variant(livro), Variant(produto)}))
        .AsFloat();
}

bool ValidaDescontoItemTabela(int cliente, int plano, int livro, int produto, double descItem,
                              double descPlanoCliente, double descCategoriaRCA,
                              double descCategoriaUsuario, double descCliente,
                              bool clienteUsaDesconto)
{
    if (ExisteRegistroSQL(QStringLiteral("select clippppcod from clipp where clippcliparcod=:0 "
                                         "and clippppcod=:1"),
                          VarArrayOf({Variant(cliente), Variant(plano)})))
        return descItem <= descPlanoCliente;
    double limite =
        std::max({DescontoProdutoLivro(livro, produto), descCategoriaRCA, descCategoriaUsuario});
    if (clienteUsaDesconto)
        limite = std::max(limite, descCliente);
    return descItem <= limite;
}

bool ValidaDescontoMaximoCliente(bool clienteUsaDesconto, double desconto, double descCliente)
{
    return !(clienteUsaDesconto && desconto > descCliente);
}

void MarcaPrecisaRefazerPrecos()
{
    ExecutaSQL(QStringLiteral("update conf set conf_precisa_refazer = 'S' "));
}

QString FaltaDadoExplicacaoPreco(int rca, int cliente, int plano, int produto, int embalagem)
{
    if (rca == 0)
        return QStringLiteral("Selecione o RCA.");
    if (cliente == 0)
        return QStringLiteral("Selecione o Cliente.");
    if (plano == 0)
        return QStringLiteral("Selecione o plano de pagamento.");
    if (produto == 0)
        return QStringLiteral("Selecione o Produto.");
    if (embalagem == 0)
        return QStringLiteral("Selecione a Embalagem.");
    return QString();
}
