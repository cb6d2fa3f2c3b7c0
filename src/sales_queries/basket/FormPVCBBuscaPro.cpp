/*
 * Lays out the product grid and builds the priced product statement that fills it. The constructor
 * fixes the columns, whose names are the column names the statement returns, so an alias changed
 * in one place must change in the other. Each call of MontarSQLBusca reads Pedido afresh, gathers
 * the named values, assembles the text and hands both to AbreBusca with the search pattern. Pedido
 * must be filled before a search runs, because its default zeros would otherwise go to f_preco.
 */
#include "sales_queries/basket/FormPVCBBuscaPro.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Panel.h"

#include <QStringList>
#include <QVBoxLayout>

TFormPVCBBuscaPro::TFormPVCBBuscaPro(QWidget *parent) : TFormBuscaProdutoCesta(parent)
{
    setObjectName(QStringLiteral("FormPVCBBuscaPro"));
    SetCaption(QStringLiteral("Busca Produto"));
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("BUSCA DE PRODUTO [v15.08.28.01]"));
    Layout()->insertWidget(0, PanelTitulo);
    CriaColunas({{"procod", "Código", 55},
                 {"prodes", "Produto", 280},
                 {"uvedes", "Embalagem", 90},
                 {"uveun", "Un", 35},
                 {"proembmaster", "Master", 50},
                 {"estdisp", "Estoque", 60},
                 {"vlven", "Pr.Venda", 70},
                 {"vlvenunit", "Pr.Unit", 70},
                 {"percdesc", "%Flex", 50}});
}

TFormPVCBBuscaPro::~TFormPVCBBuscaPro() = default;

void TFormPVCBBuscaPro::MontarSQLBusca(const QString &padrao)
{
    const int livro =
        RetornaValorSQL(QStringLiteral("select f_livro_do_cliente(:0)"), Pedido.Cliente)
            .AsInteger();
    QList<QPair<QString, Variant>> valores{
        {QStringLiteral("livro"), Variant(livro)},
        {QStringLiteral("rca"), Variant(Pedido.Vendedor)},
        {QStringLiteral("cliente"), Variant(Pedido.Cliente)},
        {QStringLiteral("plano"), Variant(Pedido.Plano)},
        {QStringLiteral("tc"), Variant(Pedido.TipoCobranca)},
        {QStringLiteral("empresa"), Variant(Sessao.CodigoEmpresa)}};
    // A representative with a product list sells only those products.
    QString restricao;
    if (ExisteRegistroSQL(QStringLiteral("select 1 from rcapro where rcaprorcaparcod = :0"),
                          Pedido.Vendedor)) {
        restricao = QStringLiteral("     join rcapro on rcaproprocod = procod                and "
                                   "rcaprorcaparcod = :rcalista");
        // The value is added only together with the join that names :rcalista, so the text and its
        // parameters stay in step.
        valores << qMakePair(QStringLiteral("rcalista"), Variant(Pedido.Vendedor));
    }
    // Packages in stock are cut down to whole ones: estqtde 100 less deductions of 10 and uvemult
    // 12 give 90/12 = 7.5, listed as 7. The price join matches product and sales unit, so a
    // product sold in two priced units comes out as two rows. The limit applies after the ordering
    // by name, so a wide pattern shows just the first 100 rows.
    QStringList l;
    l << QStringLiteral("select procod, cast(prodes as varchar(100)) as prodes, uvedes, uveun, "
                        "uvecod, proembmaster,")
      << QStringLiteral("       trunc((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg)/"
                        "uvemult) as estdisp,")
      // A sales unit without a unit divisor has no unit price (never a division by zero).
      << QStringLiteral("       round(fprvlven,2) as vlven, round(fprvlven,2)/nullif(cast("
                        "uvedivunit as numeric),0) as vlvenunit, fprpercdesc as percdesc,")
      << QStringLiteral("       fprpromcod as promocao,")
      << QStringLiteral("       (select brindeibrindecod from brinde join brindei on "
                        "brindecod=brindeibrindecod where date(now()) between date(brindedtini) "
                        "and date(brindedtfim) and brindeiprocod=procod limit 1) as campanha,")
      << QStringLiteral("       0 as brinde") << QStringLiteral("from pro")
      << QStringLiteral("     join est on procod=estprocod")
      << QStringLiteral("     join uve on procod=uveprocod and uvedispven='S'")
      << QStringLiteral("     join app on estappcod = appcod ") << restricao
      << QStringLiteral("     join f_preco(cast(:livro as integer), cast(:rca as integer), "
                        "cast(:cliente as integer), cast(:plano as integer), cast(:tc as "
                        "integer)) as preco on procod=fprprocod ")
      << QStringLiteral("                   and uvecod=fprembcod")
      << QStringLiteral("where estempparcod = :empresa")
      << QStringLiteral("      and cast(prodes as varchar(60)) like :0")
      << QStringLiteral("order by prodes ") << QStringLiteral("limit 100");
    // The pattern travels apart from valores, which has no entry for the :0 of the name filter.
    AbreBusca(l.join(u'\n'), valores, padrao);
}
