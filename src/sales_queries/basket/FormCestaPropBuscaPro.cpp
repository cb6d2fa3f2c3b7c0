/*
 * Finds products with the price and stock that apply to a proposal, either as a list searched by
 * description or as one product by its code. Both ways share SQLProdutosProposta and
 * ValoresProposta, so a typed code is held to the same conditions and price as a product picked
 * from the list. The caller supplies the price book, client, payment plan and collection type in a
 * TPropostaBuscaPro, while user and company come from the session.
 */
#include "sales_queries/basket/FormCestaPropBuscaPro.h"

#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "shell/Login.h"

#include <QStringList>

TFormCestaPropBuscaPro::TFormCestaPropBuscaPro(QWidget *parent) : TFormBuscaProdutoCesta(parent)
{
    setObjectName(QStringLiteral("FormCestaPropBuscaPro"));
    SetCaption(QStringLiteral("Busca Produto [v15.11.20.01]"));
    // The statement also selects uvecod, promocao, campanha and brinde, which have no column here.
    CriaColunas({{"procod", "Código", 55},
                 {"prodes", "Produto", 280},
                 {"uvedes", "Embalagem", 90},
                 {"proembmaster", "Master", 50},
                 {"estdisp", "Estoque", 60},
                 {"vlven", "Pr.Venda", 70},
                 {"vlvenunit", "Pr.Unit", 70},
                 {"percdesc", "%Flex", 50}});
}

TFormCestaPropBuscaPro::~TFormCestaPropBuscaPro() = default;

namespace {

// The search's statement: the products with their price for the proposal (named parameters
// livro, usuario, cliente, plano, tc and empresa), under the condition `filtro`, in `ordem`.
QString SQLProdutosProposta(const QString &filtro, const QString &ordem)
{
    // `filtro` and `ordem` are joined into the text as they are, so callers pass fixed SQL and
    // bind values as parameters. Stock is counted in whole sales units: 100 in stock less 7 held
    // back, with uvemult 12, gives 93/12 = 7.75, shown as 7. A product with two units open for
    // sale gives two rows. f_preco is a left join, so a product without a price is still listed,
    // with its price empty.
    QStringList l;
    l << QStringLiteral("select procod,prodes,")
      << QStringLiteral("       uvedes,uvecod,proembmaster,")
      << QStringLiteral("       trunc((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg)/"
                        "uvemult) as estdisp,")
      << QStringLiteral("       round(fprvlven,2) as vlven,")
      // A sales unit without a unit divisor has no unit price (never a division by zero).
      << QStringLiteral("       round(fprvlven,2)/nullif(cast(uvedivunit as numeric),0) as "
                        "vlvenunit,")
      << QStringLiteral("       fprpercdesc as percdesc,")
      << QStringLiteral("       fprpromcod as promocao,")
      << QStringLiteral("       (select brindeibrindecod from brinde join brindei on "
                        "brindecod=brindeibrindecod where date(now()) between date(brindedtini) "
                        "and date(brindedtfim) and brindeiprocod=procod limit 1) as campanha,")
      << QStringLiteral("0 as brinde") << QStringLiteral("from pro")
      << QStringLiteral("     join est on procod=estprocod")
      << QStringLiteral("     join uve on procod=uveprocod ")
      << QStringLiteral("                 and uvedispven='S'")
      << QStringLiteral("     left join f_preco(cast(:livro as integer), cast(:usuario as "
                        "integer), cast(:cliente as integer), cast(:plano as integer), cast(:tc "
                        "as integer)) as preco on procod=fprprocod and uvecod=fprembcod")
      << QStringLiteral("where estempparcod = :empresa")
      << QStringLiteral("      and coalesce(estforalinha,'N')<>'S' ")
      << QStringLiteral("      and ") + filtro << ordem;
    return l.join(u'\n');
}

// The names must match the placeholders in SQLProdutosProposta; a new parameter there needs its
// pair here, and both searches then receive it.
QList<QPair<QString, Variant>> ValoresProposta(const TPropostaBuscaPro &proposta)
{
    return {{QStringLiteral("livro"), Variant(proposta.Livro)},
            {QStringLiteral("usuario"), RetornaFuncionarioUsuario()},
            {QStringLiteral("cliente"), Variant(proposta.Cliente)},
            {QStringLiteral("plano"), Variant(proposta.Plano)},
            {QStringLiteral("tc"), Variant(proposta.TipoCobranca)},
            {QStringLiteral("empresa"), Variant(Sessao.CodigoEmpresa)}};
}

} // namespace

void TFormCestaPropBuscaPro::MontarSQLBusca(const QString &padrao)
{
    // The cast cuts the description to 30 characters, so text beyond that is not searched.
    AbreBusca(SQLProdutosProposta(QStringLiteral("cast(prodes as varchar(30)) like :0"),
                                  QStringLiteral("order by prodes\n limit 50")),
              ValoresProposta(Proposta), padrao);
}

// Returns false and leaves `encontrado` untouched when the code does not exist or fails a
// condition of the list, such as having no unit for sale or being out of line. When several units
// qualify, the one with the lowest uvecod supplies the price and stock.
bool ProdutoPropostaPorCodigo(int produto, const TPropostaBuscaPro &proposta,
                              TProdutoPropostaCesta &encontrado)
{
    TQuery q(&dbvux());
    q.SQL().SetText(SQLProdutosProposta(QStringLiteral("procod = :produto"),
                                        QStringLiteral("order by uvecod limit 1")));
    for (const auto &[nome, valor] : ValoresProposta(proposta))
        q.ParamByName(nome).SetValue(valor);
    // Bound apart from the shared values because only this statement has the :produto placeholder.
    q.ParamByName(QStringLiteral("produto")).SetValue(Variant(produto));
    q.Open();
    if (q.IsEmpty())
        return false;
    encontrado.Descricao = q.FieldByName(QStringLiteral("prodes")).AsString();
    encontrado.Preco = q.FieldByName(QStringLiteral("vlven")).AsFloat();
    encontrado.Disponivel = q.FieldByName(QStringLiteral("estdisp")).AsString();
    return true;
}
