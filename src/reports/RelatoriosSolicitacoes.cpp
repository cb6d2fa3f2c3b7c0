/*
 * Builds the listings of clients without sales, price books, sales, production orders and drivers'
 * commission, and registers them by report name. Listing functions fill a TListagemRelatorio and
 * give it a Consulta that reads the request and composes SQL, mostly a wrapped select whose output
 * columns the later conditions name. Where one query is set inside another, its bound values must
 * go along in the order of their places in the text. The price book is registered through
 * TRelatorioParesEmBranco, which first cuts blank-separated parameters into pairs; the other
 * listings receive the request as it comes.
 */
#include "reports/RelatoriosSolicitacoes.h"

#include "core/printing/ListagemRelatorio.h"
#include "reports/FiltrosRelatorio.h"
#include "reports/ProdutoRelatorio.h"

namespace {

using F = TFormatoColunaRelatorio;

// A report whose parameters may travel as one blank-separated text: each piece split at its
// blanks into "NAME=value" pairs before the listing reads them. Values hold no blanks (codes,
// lists of codes, letters).
class TRelatorioParesEmBranco : public TRelatorioPrograma
{
public:
    // `nomes` are the parameters to carry over. One that is present in the request but neither
    // listed here nor written inside a listed one's text does not reach the listing.
    TRelatorioParesEmBranco(std::shared_ptr<TListagemRelatorio> listagem, QStringList nomes)
        : listagem_(std::move(listagem)), nomes_(std::move(nomes))
    {
    }
    // Both outputs go through Separa, so the printed document and the spreadsheet read the same
    // parameters.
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
        // The check runs on the request as received, before it is cut up; what follows builds a
        // new set of parameters and leaves the original untouched.
        p.Verifica();
        QStringList pecas;
        // The name is put back in front of the raw text before splitting, so the first piece is a
        // pair like the rest. P_LP holding "3 P_FORN=7 P_CAT=1,2" becomes "P_LP=3", "P_FORN=7" and
        // "P_CAT=1,2". Repeated blanks leave no empty pieces, and a parameter absent from the
        // request adds none.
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

// Works in two layers: the sales are filtered first, then reduced to the last day per client and
// joined to the client list. Clients are kept by left joins, so one without sales stays with a
// null date and value.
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
    // P_DIA and P_DIAS are two names for one number; the query takes P_DIA when the request has it
    // and P_DIAS otherwise.
    l->Filtros = {{"P_DIA", "Dias sem venda", {}},
                  {"P_DIAS", "Dias sem venda", {}},
                  {"P_EMP", "Empresa", {}},
                  {"P_SUP", "Supervisor", {}},
                  {"P_RCA", "Vendedor", {}},
                  {"P_CATRCA", "Cat. Vendedor", {}},
                  {"P_GRUPOCLI", "Grupo Cliente", {}},
                  {"P_LOC", "Localidade", {}},
                  {"P_AV", "Área de Venda", {}},
                  {"P_FORN", "Fornecedor", {}},
                  {"P_DEPP", "Departamento", {}},
                  {"P_SECP", "Seção", {}},
                  {"P_CAT", "Categoria", {}},
                  {"P_SCAT", "Subcategoria", {}},
                  {"P_MARCA", "Marca", {}},
                  {"P_FAM", "Família", {}}};
    // The code follows the name in the order so that two sellers of the same name do not mix their
    // clients. Clients without a seller have code 0 and come under 'SEM VENDEDOR'.
    l->Agrupamentos = {{"Vendedor", "rcacod", "rca", "rca, rcacod"}};
    l->Ordens = {{"", "pardes, parcod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The sales under the sale filters: the last day each client bought and that day's value.
        TConsultaRelatorio vendas(QStringLiteral(
            "select f.fat_par_cod as cli, cast(f.fat_nf_dtemi as date) as dia, f.fat_vl as vl\n"
            "  from sd.vw_fat f join pro p on p.procod = f.fat_pro_cod"));
        // A null status is read as empty text, since a bare <> 'EX' would drop those sales.
        vendas.Condicao(QStringLiteral("coalesce(f.fat_nf_sta, '') <> 'EX'"));
        vendas.Condicao(QStringLiteral("f.fat_opnf_tipo in ('VE', 'VV', 'VI')"));
        // Company, supplier and product filters choose which sales count, not which clients
        // appear. With P_MARCA = 5, a client who bought another brand yesterday but never brand 5
        // is listed, with no last purchase.
        vendas.Em(QStringLiteral("f.fat_emp_cod"), p.Inteiros(QStringLiteral("P_EMP")));
        vendas.Em(QStringLiteral("f.fat_forn_cod"), p.Inteiros(QStringLiteral("P_FORN")));
        vendas.Em(QStringLiteral("p.prodeppcod"), p.Inteiros(QStringLiteral("P_DEPP")));
        vendas.Em(QStringLiteral("p.prosecpcod"), p.Inteiros(QStringLiteral("P_SECP")));
        vendas.Em(QStringLiteral("p.procatcod"), p.Inteiros(QStringLiteral("P_CAT")));
        vendas.Em(QStringLiteral("p.proscatcod"), p.Inteiros(QStringLiteral("P_SCAT")));
        vendas.Em(QStringLiteral("p.promarcascod"), p.Inteiros(QStringLiteral("P_MARCA")));
        vendas.Em(QStringLiteral("p.profamcod"), p.Inteiros(QStringLiteral("P_FAM")));
        // `ultima` finds the last day per client and `valor` adds up that day's lines: 100.00 and
        // 50.00 on the same last day show 150.00. The outer "select * from (...) x" gives names to
        // the computed columns, so the conditions below can use ultima_compra or rcacod directly.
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
        // The text of the sales query was pasted into this one with the places for its values
        // already in it. Those values must be handed to c here, in their order and before a
        // condition below adds its own, or values and places would no longer match.
        for (const Variant &v : vendas.Valores())
            c.Valor(v);
        // These filters pick clients, by the client's own group, place and area or by the seller's
        // supervisor and category, and leave the sales untouched.
        c.Em(QStringLiteral("rcasupparcod"), p.Inteiros(QStringLiteral("P_SUP")));
        c.Em(QStringLiteral("rcacod"), p.Inteiros(QStringLiteral("P_RCA")));
        c.Em(QStringLiteral("rcacrcod"), p.Inteiros(QStringLiteral("P_CATRCA")));
        c.Em(QStringLiteral("cli_cg_codigo"), p.Inteiros(QStringLiteral("P_GRUPOCLI")));
        c.Em(QStringLiteral("cliloccod"), p.Inteiros(QStringLiteral("P_LOC")));
        c.Em(QStringLiteral("cli_av_codigo"), p.Inteiros(QStringLiteral("P_AV")));
        // Nothing bought in the last days: the last purchase before them, or none at all.
        const auto dias = p.Presente(QStringLiteral("P_DIA")) ? p.Inteiro(QStringLiteral("P_DIA"))
                                                              : p.Inteiro(QStringLiteral("P_DIAS"));
        // With 30 days, a client whose last purchase was exactly 30 days ago is left out and one
        // at 31 is listed. Without a number the 0 lists those who have not bought today. The null
        // test is needed because a comparison with null would drop clients who never bought.
        c.Condicao(
            QStringLiteral("(ultima_compra is null or ultima_compra < current_date - cast(") +
            c.Valor(dias.value_or(0)) + QStringLiteral(" as integer))"));
        return c;
    };
    return l;
}

// Rows are a product in a price book, with its price per sales package and the promotion in force
// today. A product with two 'P' packages in uve gives two rows per book.
std::shared_ptr<TListagemRelatorio> ListagemLivroPreco()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Tabela de Preço");
    l->Colunas = {{"Código", "codigo", 2.2},         {"Descrição", "prodes", 6.2},
                  {"Embalagem", "uvedes", 2.4},      {"Livro", "lpdes", 2.8},
                  {"Preço", "preco", 2.0, F::Valor}, {"Promoção", "promocao", 2.0, F::Valor}};
    // The positions of the P_PROPROM options are the numbers tested at the end of the query: 1
    // keeps products with a promotion, 2 those without.
    l->Filtros = {{"P_LP", "Livro", {}},
                  {"P_FORN", "Fornecedor", {}},
                  {"P_DEPP", "Departamento", {}},
                  {"P_SECP", "Seção", {}},
                  {"P_CAT", "Categoria", {}},
                  {"P_SCAT", "Subcategoria", {}},
                  {"P_FAM", "Família", {}},
                  {"P_MARCA", "Marca", {}},
                  {"P_APP", "Aplicação", {}},
                  {"P_PROPROM",
                   "Promoção",
                   {QStringLiteral("Todos"), QStringLiteral("Somente com Promoção"),
                    QStringLiteral("Somente sem Promoção")}}};
    // "Geral", "Departamento", "Seção", "Categoria", "Subcategoria", "Fornecedor", "Marca".
    const QList<TAgrupamentoRelatorio> produto = AgrupamentosProduto();
    // P_GRUPO numbers the groupings in another order than AgrupamentosProduto returns them, so the
    // list is rearranged: P_GRUPO = 1 takes produto[2] and P_GRUPO = 5 takes produto[1]. Changing
    // the order there changes what these indices pick.
    l->ParametroAgrupamento = QStringLiteral("P_GRUPO");
    l->Agrupamentos = {produto[0], produto[2], produto[3], produto[4],
                       produto[5], produto[1], produto[6]};
    l->Ordens = {{"", "prodes, procod, lpcod"}};
    // The price is precovlvendaatual times the package's multiple, adjusted by its percentage and
    // rounded to cents: 2.50 for a package of 12 at -5 gives 28.50. A product without a package
    // uses 1 and 0, so it keeps its base price.
    l->Consulta = [](const TParametrosRelatorio &p) {
        const bool referencia = Escolha0(p, QStringLiteral("P_CODREF"), 2) == 1;
        const int promocao = Escolha0(p, QStringLiteral("P_PROPROM"), 3);
        // A promotion or price mark left null means no restriction: it applies to whichever book
        // or company, and a null precodisp counts as available. If several promotions fit, the
        // highest value is shown. Stock is summed for the book's company, or over the companies
        // when the book has none. The three texts go in with one arg call, so a percent sign
        // inside one of them is not taken for a place of another.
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
        // The wrapped query is named p again and returns the product's class columns, so
        // conditions written on p work outside as they did inside. A class column removed from the
        // select would break them.
        c.Em(QStringLiteral("p.lpcod"), p.Inteiros(QStringLiteral("P_LP")));
        FiltrosProduto(c, p, false);
        c.Igual(QStringLiteral("p.app_cod"), p.Inteiro(QStringLiteral("P_APP")));
        // The exists test keeps one row for a product with several suppliers, where a join to fpe
        // would repeat it.
        if (const auto forn = p.Inteiro(QStringLiteral("P_FORN")))
            c.Condicao(QStringLiteral("exists (select 1 from fpe y where y.fpeprocod = p.procod "
                                      "and y.fpeforparcod = ") +
                       c.Valor(*forn) + QLatin1Char(')'));
        // "Imprimir produtos SEM ESTOQUE" unchecked: only the products with stock.
        if (!p.Sim(QStringLiteral("P_ESTDISP")))
            c.Condicao(QStringLiteral("coalesce(p.estoque, 0) > 0"));
        // The promotion column is null when none is in force for that book and company, so the
        // same product can pass in one book and not in another.
        if (promocao == 1)
            c.Condicao(QStringLiteral("p.promocao is not null"));
        else if (promocao == 2)
            c.Condicao(QStringLiteral("p.promocao is null"));
        return c;
    };
    return l;
}

// `carregamento` fixes the grouping by loading and shows the key chosen in P_AGRUP as a column;
// otherwise that key is the grouping. Both forms run the same query, which puts the key in chave
// and chave_des.
std::shared_ptr<TListagemRelatorio> ListagemRelacaoVenda(bool carregamento)
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = carregamento ? QStringLiteral("Relação de Vendas por Carregamento")
                             : QStringLiteral("Relação de Vendas");
    l->Paisagem = true;
    l->Colunas = {{"NF", "nfnum", 1.5},
                  {"Emissão", "nfdtemi", 2.0, F::Data},
                  {"Cliente", "cliente", 6.0},
                  {"Operação", "operacao", 3.4},
                  {"Valor", "valor", 2.4, F::Valor, true},
                  {"Títulos em Aberto", "aberto", 2.8, F::Valor, true},
                  {"Títulos Quitados", "quitado", 2.8, F::Valor, true}};
    l->Periodos = {{"Período", "P_DTQD", "P_DTDE", "P_DTATE"},
                   {"Títulos", "P_DTQD2", "P_DTDE2", "P_DTATE2"}};
    l->Filtros = {{"P_EMP", "Empresa", {}},
                  {"P_CLI", "Cliente", {}},
                  {"P_LOC", "Localidade", {}},
                  {"P_DEPP", "Departamento", {}},
                  {"P_PRO", "Produto", {}},
                  {"P_RCA", "Vendedor", {}},
                  {"P_MOT", "Motorista", {}},
                  {"P_PLACA", "Veículo", {}},
                  {"P_GRUPOCLI", "Grupo de Cliente", {}},
                  {"P_STA", "Situação da NF", {"Todas", "Faturadas", "Canceladas"}},
                  {"P_STANF", "Status da NF", {"Todos", "Baixados", "Abertos"}},
                  {"P_OPNF", "Operações", {}},
                  {"P_VL", "Valor", {}}};
    // The key of each grouping: the invoice's client or client group, or its lines' product or
    // product class (the invoice shown once per key with the value of those lines).
    const QList<TAgrupamentoRelatorio> grupos = {
        {"Geral", "", "", ""},
        {"Cliente", "chave", "chave_des", "chave_des, chave"},
        {"Grupo de Cliente", "chave", "chave_des", "chave_des, chave"},
        {"Produto", "chave", "chave_des", "chave_des, chave"},
        {"Departamento", "chave", "chave_des", "chave_des, chave"},
        {"Seção", "chave", "chave_des", "chave_des, chave"},
        {"Categoria", "chave", "chave_des", "chave_des, chave"},
        {"Subcategoria", "chave", "chave_des", "chave_des, chave"}};
    // The new column goes third, after "Emissão". P_AGRUP is still read by the query in this form,
    // so it decides what the column shows.
    if (carregamento) {
        l->Colunas.insert(2, {"Agrupamento", "chave_des", 3.0});
        l->Agrupamentos = {{"Carregamento", "carcod", "carregamento", "carcod"}};
    } else {
        l->ParametroAgrupamento = QStringLiteral("P_AGRUP");
        l->Agrupamentos = grupos;
    }
    // "P_CLASSIF" counts from 1.
    l->ParametroOrdem = QStringLiteral("P_CLASSIF");
    // The first entry is repeated to fill position 0, so P_CLASSIF = 1 is "Nota Fiscal" and 3 is
    // "Cliente". The last order sorts on chave_des, the name of whichever key P_AGRUP chose.
    l->Ordens = {{"Nota Fiscal", "nfnum, nfcod"},
                 {"Nota Fiscal", "nfnum, nfcod"},
                 {"Data", "nfdtemi, nfnum, nfcod"},
                 {"Cliente", "cliente, nfnum, nfcod"},
                 {"Produto", "chave_des, nfnum, nfcod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The numbers follow the `grupos` list above: 0 general, 1 client, 2 client group, 3 to 7
        // the product levels. The two lists and `niveis` below must change together.
        const int agrup = Escolha0(p, QStringLiteral("P_AGRUP"), 8);
        // The product-level keys: the invoice's lines summed per key.
        static const char *const niveis[][2] = {
            {"pr.procod", "pr.prodes"},
            {"pr.prodeppcod", "(select deppdes from depp where deppcod = pr.prodeppcod)"},
            {"pr.prosecpcod", "(select secpdes from secp where secpcod = pr.prosecpcod)"},
            {"pr.procatcod", "(select catdes from cat where catcod = pr.procatcod)"},
            {"pr.proscatcod", "(select scatdes from scat where scatcod = pr.proscatcod)"}};
        // From 3 on, an invoice is joined to its lines summed per key: lines of 30.00 and 20.00
        // for product A and 50.00 for B give two rows of 50.00. An invoice with no lines drops out
        // there. The other two forms give one row and a null vl, which the select replaces by the
        // invoice's full value. The indices agrup - 3 run from 0 to 4, the five rows of `niveis`.
        // The text is placed after the joins because it reads n, p and c.
        QString chave;
        if (agrup >= 3)
            chave = QStringLiteral(
                        "join lateral (select %1 as chave, coalesce(max(%2), '') as chave_des, "
                        "sum(i.nfivl) as vl from nfi i join pro pr on pr.procod = i.nfiprocod "
                        "where i.nfinfcod = n.nfcod group by 1) k on true")
                        .arg(QString::fromLatin1(niveis[agrup - 3][0]),
                             QString::fromLatin1(niveis[agrup - 3][1]));
        else if (agrup == 2)
            chave = QStringLiteral(
                "left join lateral (select c.cli_cg_codigo as chave, coalesce((select "
                "cg_descricao from cliente_grupo where cg_codigo = c.cli_cg_codigo), 'SEM "
                "GRUPO') as chave_des, cast(null as numeric) as vl) k on true");
        else
            chave = QStringLiteral("left join lateral (select n.nfparcod as chave, p.pardes as "
                                   "chave_des, cast(null as numeric) as vl) k on true");
        // The driver and the vehicle: the invoice's, else its loading's.
        TConsultaRelatorio c(
            QStringLiteral(
                "select * from (select n.nfcod, n.nfnum, cast(n.nfdtemi as date) as nfdtemi,\n"
                "  cast(n.nfdtsai as date) as nfdtsai, (select cast(v.pvcadhorario as date) from "
                "pv "
                "v where v.pvcod = n.nfpvcod and v.pvempparcod = n.nfempparcod) as pvdata,\n"
                "  n.nfempparcod, n.nfparcod, coalesce(p.pardes, '') as cliente,\n"
                "  coalesce(o.opnfdes, '') as operacao, o.opnftopnfcod, n.nfsta, n.nfvl,\n"
                "  coalesce(k.vl, n.nfvl) as valor, k.chave, k.chave_des, c.cliloccod,\n"
                "  c.cli_cg_codigo, n.nfrcaparcod,\n"
                "  coalesce(n.nfmotparcod, car.carmotparcod) as nfmotparcod,\n"
                "  coalesce(n.nfveicod, car.carveicod) as nfveicod,\n"
                "  coalesce(n.nfcarcod, 0) as carcod,\n"
                "  case when n.nfcarcod is null then 'SEM CARREGAMENTO' else cast(n.nfcarcod as "
                "varchar(12)) || coalesce(' - ' || mp.pardes, '') end as carregamento,\n"
                "  t.aberto, t.quitado\n"
                "from nf n join opnf o on o.opnfcod = n.nfopnfcod\n"
                "left join par p on p.parcod = n.nfparcod\n"
                "left join cli c on c.cliparcod = n.nfparcod\n"
                "left join car on car.carcod = n.nfcarcod and car.carempparcod = n.nfempparcod\n"
                "left join par mp on mp.parcod = car.carmotparcod\n"
                "left join lateral (select sum(case when coalesce(d.docsta, '') not in ('BA', "
                "'RN', 'EX') then d.docv end) as aberto, sum(case when d.docsta = 'BA' then "
                "d.docv end) as quitado from cpr r join cde on cde.cdecprpgcprempparcod = "
                "r.cprempparcod and cde.cdecprpgcprcod = r.cprcod join doc d on d.doccod = "
                "cde.cdedoccod where r.cprnfcod = n.nfcod) t on true\n"
                "%1\n"
                "where n.nfcod > 0) x")
                .arg(chave));
        // The invoice's date: issue (1), exit (2) or its order's (3).
        static const char *const datas[] = {"nfdtemi", "nfdtsai", "pvdata"};
        // The choice counts from 1 and the array from 0, hence the subtraction. The name is a
        // column of the wrapped query; pvdata is null when the invoice has no matching order.
        PeriodoRelatorio(c, p, QString(),
                         QString::fromLatin1(datas[Escolha1(p, QStringLiteral("P_TPDT"), 3) - 1]));
        // A title of the invoice due (1) or paid (2) in the second period.
        if (!p.Sim(QStringLiteral("P_DTQD2"))) {
            // The second period looks at the invoice's titles, reached from cpr through cde to
            // doc. As long as P_DTQD2 is not marked, an invoice needs at least one title not in
            // 'EX' to be listed, even with both dates empty.
            const QString coluna = Escolha1(p, QStringLiteral("P_TPDT2"), 2) == 2
                                       ? QStringLiteral("d.docdpag")
                                       : QStringLiteral("d.docdvenc");
            // The condition is left open so the date limits fall inside the exists and apply to
            // the same title; the bracket is closed when it is added. The lower limit is bound
            // before the upper one, the order in which they stand in the text, and both ends of
            // the period count.
            QString condicao =
                QStringLiteral("exists (select 1 from cpr r join cde on cde.cdecprpgcprempparcod = "
                               "r.cprempparcod and cde.cdecprpgcprcod = r.cprcod join doc d on "
                               "d.doccod = cde.cdedoccod where r.cprnfcod = x.nfcod and "
                               "coalesce(d.docsta, '') <> 'EX'");
            if (const auto de = p.Data(QStringLiteral("P_DTDE2")))
                condicao += QStringLiteral(" and cast(") + coluna +
                            QStringLiteral(" as date) >= ") + c.Valor(*de);
            if (const auto ate = p.Data(QStringLiteral("P_DTATE2")))
                condicao += QStringLiteral(" and cast(") + coluna +
                            QStringLiteral(" as date) <= ") + c.Valor(*ate);
            c.Condicao(condicao + QLatin1Char(')'));
        }
        // From here on the conditions name columns of the wrapped query, without a table prefix. A
        // new filter needs its column in the inner select first, or an exists on x.nfcod.
        c.Em(QStringLiteral("nfempparcod"), p.Inteiros(QStringLiteral("P_EMP")));
        c.Igual(QStringLiteral("nfparcod"), p.Inteiro(QStringLiteral("P_CLI")));
        c.Igual(QStringLiteral("cliloccod"), p.Inteiro(QStringLiteral("P_LOC")));
        // The test asks whether the invoice has some line of the department. It keeps the invoice
        // whole: when grouping by product level, its lines of other departments still show.
        if (const auto depp = p.Inteiro(QStringLiteral("P_DEPP")))
            c.Condicao(
                QStringLiteral("exists (select 1 from nfi i join pro pr on pr.procod = "
                               "i.nfiprocod where i.nfinfcod = x.nfcod and pr.prodeppcod = ") +
                c.Valor(*depp) + QLatin1Char(')'));
        if (const auto pro = p.Inteiro(QStringLiteral("P_PRO")))
            c.Condicao(QStringLiteral("exists (select 1 from nfi i where i.nfinfcod = x.nfcod and "
                                      "i.nfiprocod = ") +
                       c.Valor(*pro) + QLatin1Char(')'));
        c.Igual(QStringLiteral("nfrcaparcod"), p.Inteiro(QStringLiteral("P_RCA")));
        c.Igual(QStringLiteral("nfmotparcod"), p.Inteiro(QStringLiteral("P_MOT")));
        // The vehicle compared is the invoice's own or, without one, its loading's, as nfveicod
        // was resolved in the select. The plate matches whole, in capitals or not.
        if (const QString placa = p.Texto(QStringLiteral("P_PLACA")); !placa.isEmpty())
            c.Condicao(QStringLiteral("exists (select 1 from vei where vei.veicod = x.nfveicod "
                                      "and upper(vei.veiplaca) = upper(") +
                       c.Valor(placa) + QStringLiteral("))"));
        c.Igual(QStringLiteral("cli_cg_codigo"), p.Inteiro(QStringLiteral("P_GRUPOCLI")));
        // Billed (1) or cancelled (2).
        const int sta = Escolha0(p, QStringLiteral("P_STA"), 3);
        // A null status counts as billed.
        if (sta == 1)
            c.Condicao(QStringLiteral("coalesce(nfsta, '') <> 'EX'"));
        else if (sta == 2)
            c.Condicao(QStringLiteral("nfsta = 'EX'"));
        // With a title settled (1) or a title open (2).
        const int stanf = Escolha0(p, QStringLiteral("P_STANF"), 3);
        // The sums of titles are null, not 0, when the invoice has no title of that kind, and this
        // is what the tests rely on. An invoice with one title settled and another open passes
        // both choices.
        if (stanf == 1)
            c.Condicao(QStringLiteral("quitado is not null"));
        else if (stanf == 2)
            c.Condicao(QStringLiteral("aberto is not null"));
        c.Em(QStringLiteral("opnftopnfcod"), p.Textos(QStringLiteral("P_OPNF")));
        // The comparison is with the full value of the invoice, not with the "Valor" column, which
        // holds part of it when the grouping is by product level.
        if (const auto vl = p.Valor(QStringLiteral("P_VL")))
            c.Condicao(QStringLiteral("nfvl = cast(") + c.Valor(*vl) +
                       QStringLiteral(" as numeric(15,2))"));
        return c;
    };
    return l;
}

// Totals the raw materials of several production orders, grouped by the product made. If order 15
// makes 10 units using 2 each and order 17 makes 5 using 3 each, the material shows 20 + 15 = 35.
// A product with no raw materials recorded does not appear.
std::shared_ptr<TListagemRelatorio> ListagemOrdProdConsolidado()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Ordem de Produção - Consolidado");
    l->Colunas = {{"Matéria-Prima", "procod", 2.4},
                  {"Descrição", "prodes", 9.0},
                  {"Quantidade", "quantidade", 3.0, F::Quantidade, true}};
    l->Filtros = {{"P_OPCOD", "Ordens de Produção", {}}, {"P_EMP", "Empresa", {}}};
    // The group's title already carries the product's code, name and quantity summed over the
    // orders; cesta follows it in the order to part equal titles.
    l->Agrupamentos = {{"Produto", "cesta", "cesta_des", "cesta_des, cesta"}};
    l->Ordens = {{"", "prodes, procod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The orders listed ("0,15,17": the leading 0 is no order); none listed, no rows.
        QList<qint64> ordens = p.Inteiros(QStringLiteral("P_OPCOD"));
        // "0,15,17" leaves 15 and 17, and "0" alone leaves the list empty, which the false
        // condition below turns into no rows.
        ordens.removeAll(0);
        TConsultaRelatorio op(QStringLiteral("select o.opcod from op o"));
        if (ordens.isEmpty())
            op.Condicao(QStringLiteral("false"));
        op.Em(QStringLiteral("o.opcod"), ordens);
        // The company narrows the orders chosen. The quantity in the group's title and the
        // material rows both read this same choice, so they cover the same orders.
        op.Em(QStringLiteral("o.opempparcod"), p.Inteiros(QStringLiteral("P_EMP")));
        // Each product of the orders with its quantity summed, and its raw materials summed
        // over the orders (quantity per unit times the order's quantity).
        return Agrega(
            op, QStringLiteral(
                    "with escolhidas as (%1)\n"
                    "select * from (select i.opiprocod as cesta,\n"
                    "  cast(i.opiprocod as varchar(12)) || ' - ' || coalesce(max(c.prodes), '') "
                    "|| ' - Qtde: ' || trim(to_char((select sum(y.opiqtde) from opi y where "
                    "y.opiprocod = i.opiprocod and y.opiopcod in (select opcod from escolhidas)), "
                    "'FM999999990.999')) as cesta_des,\n"
                    "  m.opimpprocod as procod, coalesce(max(mp.prodes), '') as prodes,\n"
                    "  sum(i.opiqtde * m.opimpqtde) as quantidade\n"
                    "from opi i join opimp m on m.opimpopiopcod = i.opiopcod and "
                    "m.opimpopiprocod = i.opiprocod\n"
                    "left join pro c on c.procod = i.opiprocod\n"
                    "left join pro mp on mp.procod = m.opimpprocod\n"
                    "where i.opiopcod in (select opcod from escolhidas)\n"
                    "group by i.opiprocod, m.opimpprocod) x"));
    };
    return l;
}

// Lists the invoices of the trips, with the commission on one invoice per trip. A trip is a
// loading code together with its company, so equal codes in two companies are two trips.
std::shared_ptr<TListagemRelatorio> ListagemComissaoMotorista()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Comissão por Viagem");
    l->Paisagem = true;
    l->Colunas = {{"Motorista", "motorista", 4.4},
                  {"Carreg.", "carcod", 1.6},
                  {"Cliente", "cliente", 5.4},
                  {"Empresa", "empresa", 3.6},
                  {"Emissão", "nfdtemi", 2.0, F::Data},
                  {"NF", "nfnum", 1.6},
                  {"Valor", "nfvl", 2.4, F::Valor, true},
                  {"Comissão", "comissao", 2.4, F::Valor, true}};
    // This period has no "whole period" parameter, so its first name is empty; the limits are read
    // straight from P_DTDE and P_DTATE.
    l->Periodos = {{"Período", "", "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_EMP", "Empresa", {}}, {"P_MOT", "Motorista", {}}};
    // "P_CLASSIF" counts from 1.
    l->ParametroOrdem = QStringLiteral("P_CLASSIF");
    // Position 0 repeats "Motorista", so P_CLASSIF = 1 is the driver and 6 the loading. The
    // driver's code follows the name to keep namesakes apart.
    l->Ordens = {{"Motorista", "motorista, mot, carcod, nfnum, nfcod"},
                 {"Motorista", "motorista, mot, carcod, nfnum, nfcod"},
                 {"Cliente", "cliente, nfnum, nfcod"},
                 {"Filial", "empresa, nfnum, nfcod"},
                 {"Dt.Emissão", "nfdtemi, nfnum, nfcod"},
                 {"Nota Fiscal", "nfnum, nfcod"},
                 {"Carregamento", "carcod, nfnum, nfcod"}};
    // For clients at 40, 120 and 120 km, the trip's distance is 120 and the commission goes on the
    // lower-numbered of the two invoices at 120; the others stay null, so the column's total
    // counts the trip once. The upper limit of a band may be null, meaning no limit, and if bands
    // overlap the one starting lowest is used. With no matching band, or no category on the
    // vehicle, the commission is null.
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The 6 matches the orders after the repeated first entry. The result is not kept, since
        // the listing takes its order from ParametroOrdem.
        Escolha1(p, QStringLiteral("P_CLASSIF"), 6);
        // The invoices that went on a loading in the period, not cancelled.
        TConsultaRelatorio notas(QStringLiteral(
            "select n.nfcod, n.nfnum, cast(n.nfdtemi as date) as nfdtemi, n.nfvl,\n"
            "  coalesce(nullif(trim(ep.parfan), ''), ep.pardes, '') as empresa,\n"
            "  coalesce(cp.pardes, '') as cliente, car.carcod, car.carempparcod,\n"
            "  car.carmotparcod as mot, coalesce(mp.pardes, '') as motorista,\n"
            "  ve.veicategfrotacod as categoria, coalesce(lo.locdist, 0) as distancia\n"
            "from nf n join car on car.carcod = n.nfcarcod and car.carempparcod = "
            "n.nfempparcod\n"
            "left join par ep on ep.parcod = n.nfempparcod\n"
            "left join par cp on cp.parcod = n.nfparcod\n"
            "left join par mp on mp.parcod = car.carmotparcod\n"
            "left join vei ve on ve.veicod = car.carveicod\n"
            "left join cli on cli.cliparcod = n.nfparcod\n"
            "left join loc lo on lo.loccod = cli.cliloccod"));
        notas.Condicao(QStringLiteral("n.nfcod > 0"));
        notas.Condicao(QStringLiteral("coalesce(n.nfsta, '') <> 'EX'"));
        // The filters act before the trip is ranked. The period goes by the invoice's issue date,
        // so the farthest client is sought among the trip's invoices within the period.
        notas.Periodo(QStringLiteral("n.nfdtemi"), p.Data(QStringLiteral("P_DTDE")),
                      p.Data(QStringLiteral("P_DTATE")));
        // Company and driver are the same throughout a loading, so these two filters keep or drop
        // a trip whole and do not alter its farthest distance.
        notas.Em(QStringLiteral("n.nfempparcod"), p.Inteiros(QStringLiteral("P_EMP")));
        notas.Em(QStringLiteral("car.carmotparcod"), p.Inteiros(QStringLiteral("P_MOT")));
        // A trip is paid once, by the band of its farthest client's distance for the vehicle's
        // fleet category (value plus fixed value), on that client's invoice.
        return Agrega(
            notas,
            QStringLiteral(
                "select * from (select z.*, case when z.ordem = 1 then (select "
                "coalesce(v.comissviagvlpton, 0) + coalesce(v.comissviagvlptab, 0) from "
                "comissaoviagem v join comissaoregiao r on r.comissregcod = "
                "v.comissviagcomissregcod where v.comissviagcategfrotacod = z.categoria and "
                "z.maior between coalesce(r.comissregkmde, 0) and coalesce(r.comissregkmate, "
                "z.maior) order by r.comissregkmde limit 1) end as comissao\n"
                "from (select y.*, row_number() over (partition by y.carcod, y.carempparcod "
                "order by y.distancia desc, y.nfnum, y.nfcod) as ordem, max(y.distancia) over "
                "(partition by y.carcod, y.carempparcod) as maior from (%1) y) z) x"));
    };
    return l;
}

// The listings are built once here and kept under their names; the request is read later, when
// their Consulta runs. The two ov_relacao_venda names are the two forms of ListagemRelacaoVenda.
void RegistrarRelatoriosSolicitacoes()
{
    RegistrarListagemRelatorio(QStringLiteral("ov_comissao_motorista"),
                               ListagemComissaoMotorista());
    RegistrarListagemRelatorio(QStringLiteral("ov_ord_prod_cb_consolidado"),
                               ListagemOrdProdConsolidado());
    RegistrarListagemRelatorio(QStringLiteral("ov_relacao_venda_financeiro"),
                               ListagemRelacaoVenda(false));
    RegistrarListagemRelatorio(QStringLiteral("ov_relacao_venda_carregamento"),
                               ListagemRelacaoVenda(true));
    RegistrarListagemRelatorio(QStringLiteral("ov_cliente_sem_venda"), ListagemClienteSemVenda());
    // The price book goes in wrapped, so its parameters may come separately or several within one
    // text. A new parameter read by ListagemLivroPreco must also be added to this list, or it will
    // not arrive when sent on its own.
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
