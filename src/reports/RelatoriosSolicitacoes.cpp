#include "reports/RelatoriosSolicitacoes.h"

#include "core/printing/ListagemRelatorio.h"
#include "reports/ProdutoRelatorio.h"

namespace {

using F = TFormatoColunaRelatorio;

// A report whose parameters may travel as one blank-separated text: each piece split at its
// blanks into "NAME=value" pairs before the listing reads them. Values hold no blanks (codes,
// lists of codes, letters).
class TRelatorioParesEmBranco : public TRelatorioPrograma
{
public:
    TRelatorioParesEmBranco(std::shared_ptr<TListagemRelatorio> listagem, QStringList nomes)
        : listagem_(std::move(listagem)), nomes_(std::move(nomes))
    {
    }
    TReportDocument Documento(const TParametrosRelatorio &p) const override
    {
        return listagem_->Documento(Separa(p));
    }
    void Planilha(const TParametrosRelatorio &p, const QString &arquivo) const override
    {
        listagem_->Planilha(Separa(p), arquivo);
    }

private:
    TParametrosRelatorio Separa(const TParametrosRelatorio &p) const
    {
        p.Verifica();
        QStringList pecas;
        for (const QString &nome : nomes_)
            if (p.Presente(nome))
                pecas << (nome + QLatin1Char('=') + p.Bruto(nome))
                             .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return TParametrosRelatorio(p.Relatorio(), pecas);
    }

    std::shared_ptr<TListagemRelatorio> listagem_;
    QStringList nomes_;
};

} // namespace

std::shared_ptr<TListagemRelatorio> ListagemClienteSemVenda()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Clientes Sem Venda");
    l->Paisagem = true;
    l->Colunas = {{"Cliente", "parcod", 1.6},
                  {"Nome", "pardes", 7.0},
                  {"Telefone", "fone", 3.0},
                  {"Vendedor", "rca", 4.0},
                  {"Últ.Compra", "ultima_compra", 2.2, F::Data},
                  {"Vl.Últ.Compra", "valor_ultima", 2.6, F::Valor},
                  {"Dias", "dias", 1.4, F::Inteiro}};
    l->Filtros = {{"P_DIA", "Dias sem venda", {}},  {"P_DIAS", "Dias sem venda", {}},
                  {"P_EMP", "Empresa", {}},         {"P_SUP", "Supervisor", {}},
                  {"P_RCA", "Vendedor", {}},        {"P_CATRCA", "Cat. Vendedor", {}},
                  {"P_GRUPOCLI", "Grupo Cliente", {}}, {"P_LOC", "Localidade", {}},
                  {"P_AV", "Área de Venda", {}},    {"P_FORN", "Fornecedor", {}},
                  {"P_DEPP", "Departamento", {}},   {"P_SECP", "Seção", {}},
                  {"P_CAT", "Categoria", {}},       {"P_SCAT", "Subcategoria", {}},
                  {"P_MARCA", "Marca", {}},         {"P_FAM", "Família", {}}};
    l->Agrupamentos = {{"Vendedor", "rcacod", "rca", "rca, rcacod"}};
    l->Ordens = {{"", "pardes, parcod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The sales under the sale filters: the last day each client bought and that day's value.
        TConsultaRelatorio vendas(QStringLiteral(
            "select f.fat_par_cod as cli, cast(f.fat_nf_dtemi as date) as dia, f.fat_vl as vl\n"
            "  from sd.vw_fat f join pro p on p.procod = f.fat_pro_cod"));
        vendas.Condicao(QStringLiteral("coalesce(f.fat_nf_sta, '') <> 'EX'"));
        vendas.Condicao(QStringLiteral("f.fat_opnf_tipo in ('VE', 'VV', 'VI')"));
        vendas.Em(QStringLiteral("f.fat_emp_cod"), p.Inteiros(QStringLiteral("P_EMP")));
        vendas.Em(QStringLiteral("f.fat_forn_cod"), p.Inteiros(QStringLiteral("P_FORN")));
        vendas.Em(QStringLiteral("p.prodeppcod"), p.Inteiros(QStringLiteral("P_DEPP")));
        vendas.Em(QStringLiteral("p.prosecpcod"), p.Inteiros(QStringLiteral("P_SECP")));
        vendas.Em(QStringLiteral("p.procatcod"), p.Inteiros(QStringLiteral("P_CAT")));
        vendas.Em(QStringLiteral("p.proscatcod"), p.Inteiros(QStringLiteral("P_SCAT")));
        vendas.Em(QStringLiteral("p.promarcascod"), p.Inteiros(QStringLiteral("P_MARCA")));
        vendas.Em(QStringLiteral("p.profamcod"), p.Inteiros(QStringLiteral("P_FAM")));
        TConsultaRelatorio c(
            QStringLiteral(
                "with vendas as (%1),\n"
                "ultima as (select cli, max(dia) as dia from vendas group by cli),\n"
                "valor as (select v.cli, sum(v.vl) as vl from vendas v join ultima u on u.cli = "
                "v.cli and u.dia = v.dia group by v.cli)\n"
                "select * from (select c.cliparcod as parcod, coalesce(cp.pardes, '') as pardes,\n"
                "  trim(coalesce(cp.pardddfone || ' ', '') || coalesce(cp.parfone, '')) as fone,\n"
                "  coalesce(c.clircaparcod, 0) as rcacod,\n"
                "  coalesce(nullif(trim(rp.parfan), ''), rp.pardes, 'SEM VENDEDOR') as rca,\n"
                "  r.rcasupparcod, r.rcacrcod, c.cli_cg_codigo, c.cliloccod, c.cli_av_codigo,\n"
                "  u.dia as ultima_compra, va.vl as valor_ultima, current_date - u.dia as dias\n"
                "from cli c join par cp on cp.parcod = c.cliparcod\n"
                "left join rca r on r.rcaparcod = c.clircaparcod\n"
                "left join par rp on rp.parcod = c.clircaparcod\n"
                "left join ultima u on u.cli = c.cliparcod\n"
                "left join valor va on va.cli = c.cliparcod) x")
                .arg(vendas.Sql(QString())));
        for (const Variant &v : vendas.Valores())
            c.Valor(v);
        c.Em(QStringLiteral("rcasupparcod"), p.Inteiros(QStringLiteral("P_SUP")));
        c.Em(QStringLiteral("rcacod"), p.Inteiros(QStringLiteral("P_RCA")));
        c.Em(QStringLiteral("rcacrcod"), p.Inteiros(QStringLiteral("P_CATRCA")));
        c.Em(QStringLiteral("cli_cg_codigo"), p.Inteiros(QStringLiteral("P_GRUPOCLI")));
        c.Em(QStringLiteral("cliloccod"), p.Inteiros(QStringLiteral("P_LOC")));
        c.Em(QStringLiteral("cli_av_codigo"), p.Inteiros(QStringLiteral("P_AV")));
        // Nothing bought in the last days: the last purchase before them, or none at all.
        const auto dias = p.Presente(QStringLiteral("P_DIA")) ? p.Inteiro(QStringLiteral("P_DIA"))
                                                               : p.Inteiro(QStringLiteral("P_DIAS"));
        c.Condicao(QStringLiteral("(ultima_compra is null or ultima_compra < current_date - cast(") +
                   c.Valor(dias.value_or(0)) + QStringLiteral(" as integer))"));
        return c;
    };
    return l;
}

std::shared_ptr<TListagemRelatorio> ListagemLivroPreco()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Tabela de Preço");
    l->Colunas = {{"Código", "codigo", 2.2},
                  {"Descrição", "prodes", 6.2},
                  {"Embalagem", "uvedes", 2.4},
                  {"Livro", "lpdes", 2.8},
                  {"Preço", "preco", 2.0, F::Valor},
                  {"Promoção", "promocao", 2.0, F::Valor}};
    l->Filtros = {{"P_LP", "Livro", {}},
                  {"P_FORN", "Fornecedor", {}},
                  {"P_DEPP", "Departamento", {}},
                  {"P_SECP", "Seção", {}},
                  {"P_CAT", "Categoria", {}},
                  {"P_SCAT", "Subcategoria", {}},
                  {"P_FAM", "Família", {}},
                  {"P_MARCA", "Marca", {}},
                  {"P_APP", "Aplicação", {}},
                  {"P_PROPROM", "Promoção",
                   {QStringLiteral("Todos"), QStringLiteral("Somente com Promoção"),
                    QStringLiteral("Somente sem Promoção")}}};
    // "Geral", "Departamento", "Seção", "Categoria", "Subcategoria", "Fornecedor", "Marca".
    const QList<TAgrupamentoRelatorio> produto = AgrupamentosProduto();
    l->ParametroAgrupamento = QStringLiteral("P_GRUPO");
    l->Agrupamentos = {produto[0], produto[2], produto[3], produto[4],
                       produto[5], produto[1], produto[6]};
    l->Ordens = {{"", "prodes, procod, lpcod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        const bool referencia = Escolha0(p, QStringLiteral("P_CODREF"), 2) == 1;
        const int promocao = Escolha0(p, QStringLiteral("P_PROPROM"), 3);
        TConsultaRelatorio c(
            QStringLiteral(
                "select * from (select %1, l.lpcod, l.lpdes, u.uvedes,\n"
                "  %2 as codigo,\n"
                "  round(cast(pr.precovlvendaatual * coalesce(u.uvemult, 1) *\n"
                "    (1 + coalesce(u.uvepercdifpreco, 0) / 100) as numeric), 2) as preco,\n"
                "  (select max(i.promivalor) from promocao m join promocaoi i on i.promipromcod = "
                "m.promcod\n"
                "    where i.promiprocod = p.procod and m.promtipo = 'P' and m.promsta = 'A'\n"
                "      and current_date between coalesce(m.promdtini, current_date) and "
                "coalesce(m.promdtfim, current_date)\n"
                "      and coalesce(m.promlivrocod, 0) in (0, l.lpcod)\n"
                "      and coalesce(m.promempparcod, 0) in (0, coalesce(l.lpempparcod, 0))) as "
                "promocao,\n"
                "  (select sum(e.estqtde) from est e where e.estprocod = p.procod and\n"
                "    (l.lpempparcod is null or e.estempparcod = l.lpempparcod)) as estoque,\n"
                "  (select max(e.estappcod) from est e where e.estprocod = p.procod and\n"
                "    (l.lpempparcod is null or e.estempparcod = l.lpempparcod)) as app_cod,\n"
                "  p.prodeppcod, p.prosecpcod, p.procatcod, p.proscatcod, p.promarcascod, "
                "p.profamcod, coalesce(l.lpempparcod, 0) as emp\n"
                "from preco pr join lp l on l.lpcod = pr.precolpcod\n"
                "join pro p on p.procod = pr.precoprocod\n"
                "left join uve u on u.uveprocod = p.procod and u.uvetipo = 'P'\n%3\n"
                "where coalesce(pr.precodisp, 'S') = 'S') p")
                .arg(QString::fromLatin1(kColunasProduto),
                     referencia ? QStringLiteral("coalesce(p.proref, '')")
                                : QStringLiteral("cast(p.procod as varchar(20))"),
                     JuncoesProduto(QStringLiteral("coalesce(l.lpempparcod, 0)"))));
        c.Em(QStringLiteral("p.lpcod"), p.Inteiros(QStringLiteral("P_LP")));
        FiltrosProduto(c, p, false);
        c.Igual(QStringLiteral("p.app_cod"), p.Inteiro(QStringLiteral("P_APP")));
        if (const auto forn = p.Inteiro(QStringLiteral("P_FORN")))
            c.Condicao(QStringLiteral("exists (select 1 from fpe y where y.fpeprocod = p.procod "
                                      "and y.fpeforparcod = ") +
                       c.Valor(*forn) + QLatin1Char(')'));
        // "Imprimir produtos SEM ESTOQUE" unchecked: only the products with stock.
        if (!p.Sim(QStringLiteral("P_ESTDISP")))
            c.Condicao(QStringLiteral("coalesce(p.estoque, 0) > 0"));
        if (promocao == 1)
            c.Condicao(QStringLiteral("p.promocao is not null"));
        else if (promocao == 2)
            c.Condicao(QStringLiteral("p.promocao is null"));
        return c;
    };
    return l;
}

void RegistrarRelatoriosSolicitacoes()
{
    RegistrarListagemRelatorio(QStringLiteral("ov_cliente_sem_venda"), ListagemClienteSemVenda());
    RegistrarRelatorioJasper(
        QStringLiteral("ov_livro_preco"),
        std::make_shared<TRelatorioParesEmBranco>(
            ListagemLivroPreco(),
            QStringList{QStringLiteral("P_LP"), QStringLiteral("P_FORN"), QStringLiteral("P_DEPP"),
                        QStringLiteral("P_SECP"), QStringLiteral("P_CAT"), QStringLiteral("P_SCAT"),
                        QStringLiteral("P_FAM"), QStringLiteral("P_MARCA"), QStringLiteral("P_APP"),
                        QStringLiteral("P_ESTDISP"), QStringLiteral("P_GRUPO"),
                        QStringLiteral("P_CODREF"), QStringLiteral("P_PROPROM"),
                        QStringLiteral("P_USU")}));
}
