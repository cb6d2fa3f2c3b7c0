#include "sales_queries/basket/FormCestaPropBuscaPro.h"

#include "core/data/Sessao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "shell/Login.h"

#include <QStringList>

TFormCestaPropBuscaPro::TFormCestaPropBuscaPro(QWidget *parent) : TFormBuscaProdutoCesta(parent)
{
    setObjectName(QStringLiteral("FormCestaPropBuscaPro"));
    SetCaption(QStringLiteral("Busca Produto [v15.11.20.01]"));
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

void TFormCestaPropBuscaPro::MontarSQLBusca(const QString &padrao)
{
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
      << QStringLiteral("      and cast(prodes as varchar(30)) like :0")
      << QStringLiteral("order by prodes") << QStringLiteral(" limit 50");
    AbreBusca(l.join(u'\n'),
              {{QStringLiteral("livro"), Variant(Proposta.Livro)},
               {QStringLiteral("usuario"), RetornaFuncionarioUsuario()},
               {QStringLiteral("cliente"), Variant(Proposta.Cliente)},
               {QStringLiteral("plano"), Variant(Proposta.Plano)},
               {QStringLiteral("tc"), Variant(Proposta.TipoCobranca)},
               {QStringLiteral("empresa"), Variant(Sessao.CodigoEmpresa)}},
              padrao);
}
