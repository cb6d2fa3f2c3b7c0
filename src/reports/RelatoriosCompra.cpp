/*
 * Defines the product, purchase and production listings and registers them under their report
 * names. Each builder fills a TListagemRelatorio with columns, filters, orders and a Consulta
 * lambda, which runs later with one request's parameters and returns that request's query. Column,
 * grouping and order keys are aliases of the query, so both sides must be renamed together. Values
 * travel as numbered markers, and the calls that bind them must follow the numbers already written
 * in the text.
 */
#include "reports/RelatoriosCompra.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/printing/ListagemRelatorio.h"
#include "platform/db/TQuery.h"
#include "reports/FiltrosRelatorio.h"
#include "reports/ProdutoRelatorio.h"
#include "stock/SugestaoCompra.h"

#include <QRegularExpression>

namespace {

using F = TFormatoColunaRelatorio;

// Ends the query building with an exception that names the report, the parameter and the raw
// value, as in "P_CODREF=X.". Callers rely on it not returning: P_LP is dereferenced below without
// a second test.
[[noreturn]] void Recusa(const TParametrosRelatorio &p, const QString &nome)
{
    throw Exception(QStringLiteral("Parâmetro inválido no relatório ") + p.Relatorio() +
                    QStringLiteral(": ") + nome + QLatin1Char('=') + p.Bruto(nome) +
                    QLatin1Char('.'));
}

// The principal packaging of pro `p`, as "u".
const char *const kEmbalagemPrincipal =
    "\n left join lateral (select uvecod, uvedes, uvemult from uve where uveprocod = p.procod and "
    "uvetipo = 'P' order by uvecod limit 1) u on true";

// The groupings of the product list, in the screen's order.
QList<TAgrupamentoRelatorio> AgrupamentosRelacaoProduto()
{
    // Positions are picked by number from the shared list, where the supplier stands second; here
    // it moves behind the subcategory. A grouping inserted in the shared list would shift these
    // picks without a compile error.
    const QList<TAgrupamentoRelatorio> a = AgrupamentosProduto();
    // Geral, Departamento, Seção, Categoria, Subcategoria, Fornecedor, Marca.
    return {a.at(0), a.at(2), a.at(3), a.at(4), a.at(5), a.at(1), a.at(6)};
}

} // namespace

// --- product registration list -----------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemRelacaoProduto()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Relação de Cadastro de Produto");
    l->Colunas = {{"Código", "codigo", 2.4},
                  {"Descrição", "prodes", 9.0},
                  {"Embalagem", "uvedes", 3.0},
                  {"Preço", "preco", 2.6, F::Valor}};
    l->Filtros = {{"P_LP", "Livro", {}},
                  {"P_CLI", "Cliente de Destino", {}},
                  {"P_FORN", "Fornecedor", {}},
                  {"P_DEPP", "Departamento", {}},
                  {"P_SECP", "Seção", {}},
                  {"P_CAT", "Categoria", {}},
                  {"P_SCAT", "Subcategoria", {}},
                  {"P_FAM", "Família", {}},
                  {"P_MARCA", "Marca", {}},
                  {"P_APP", "Aplicação", {}},
                  {"P_IMAGEM", "Produto com imagem", {"Todos", "Sim", "Não"}}};
    l->ParametroAgrupamento = QStringLiteral("P_GRUPO");
    l->Agrupamentos = AgrupamentosRelacaoProduto();
    l->Ordens = {{"", "prodes, procod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The book is required even with a destination client: it is the first argument of f_preco
        // in one form of the price join and the key of preco in the other.
        const auto livro = p.Inteiro(QStringLiteral("P_LP"));
        if (!livro)
            Recusa(p, QStringLiteral("P_LP"));
        const auto cliente = p.Inteiro(QStringLiteral("P_CLI"));
        // Upper-casing lets "r" pass as "R". Empty and "C" both print the product code, "R" prints
        // the reference or an empty text when it is null, and other values are refused.
        const QString codRef = p.Texto(QStringLiteral("P_CODREF")).toUpper();
        if (!codRef.isEmpty() && codRef != QStringLiteral("C") && codRef != QStringLiteral("R"))
            Recusa(p, QStringLiteral("P_CODREF"));
        // The markers in the order their values are bound below.
        const QString empresa = QStringLiteral(":0"), lp = QStringLiteral(":1");
        // The book's price of the product; for a destination client, the client's price of the
        // principal packaging as the order screens find it.
        const QString preco =
            cliente ? QStringLiteral("left join (select fprprocod, fprembcod, fprvlven as vl from "
                                     "f_preco(cast(:1 as integer), null, cast(:2 as integer), "
                                     "null, null)) pr on pr.fprprocod = p.procod and "
                                     "pr.fprembcod = u.uvecod")
                    : QStringLiteral("left join preco x on x.precolpcod = :1 and x.precoprocod = "
                                     "p.procod left join lateral (select x.precovlvendaatual as "
                                     "vl) pr on true");
        // Both forms of the price join expose the price as pr.vl, so the select and the P_VL
        // condition need not know which is in use. That join goes in last because the client form
        // compares with u.uvecod, which the packaging join defines. Stock is a left join, which
        // keeps products without a row in the company.
        TConsultaRelatorio r(
            QStringLiteral("select %1, %2 as codigo, coalesce(u.uvedes, '') as uvedes, pr.vl as "
                           "preco\nfrom pro p%3%4\n left join est e on e.estempparcod = %5 and "
                           "e.estprocod = p.procod\n %6")
                .arg(QString::fromLatin1(kColunasProduto),
                     codRef == QStringLiteral("R") ? QStringLiteral("coalesce(p.proref, '')")
                                                   : QStringLiteral("cast(p.procod as text)"),
                     QString::fromLatin1(kEmbalagemPrincipal), JuncoesProduto(empresa), empresa,
                     preco));
        // Values are matched to markers by position: company :0, book :1 and, with a client, :2.
        // The text above already holds those numbers, so these calls must stay ahead of the
        // filters, which may bind more values.
        r.Valor(Sessao.CodigoEmpresa);
        r.Valor(*livro);
        if (cliente)
            r.Valor(*cliente);
        FiltroFornecedor(r, p, empresa);
        FiltrosProduto(r, p);
        // Without "Imprimir produtos SEM ESTOQUE" only products with stock in the company;
        // without "SEM VALOR" only products priced in the book.
        if (!p.Sim(QStringLiteral("P_ESTDISP")))
            r.Condicao(QStringLiteral("coalesce(e.estqtde, 0) > 0"));
        // A product without a price has a null here; counting it as 0 drops it together with a
        // price of 0, unless P_VL asks for them.
        if (!p.Sim(QStringLiteral("P_VL")))
            r.Condicao(QStringLiteral("coalesce(pr.vl, 0) > 0"));
        const int imagem = Escolha0(p, QStringLiteral("P_IMAGEM"), 3);
        if (imagem == 1)
            r.Condicao(QStringLiteral("coalesce(p.proarqfoto, '') <> ''"));
        else if (imagem == 2)
            r.Condicao(QStringLiteral("coalesce(p.proarqfoto, '') = ''"));
        return r;
    };
    return l;
}

// --- purchase suggestion -----------------------------------------------------------------

namespace {

// The suggestion statement's markers moved up by `deslocamento`.
QString DeslocaMarcadores(const QString &sql, qsizetype deslocamento)
{
    // A marker is a colon and digits not preceded by another colon or a word character, so a cast
    // such as ::numeric and a time such as 12:30 stay as they are.
    static const QRegularExpression marcador(QStringLiteral("(?<![:\\w]):(\\d+)\\b"));
    QString saida;
    qsizetype ultimo = 0;
    // Copies the original text piece by piece into a new string, so a marker already moved is not
    // met again. With a shift of 3, "a = :0 and b = :1" becomes "a = :3 and b = :4". The text
    // after the last marker is added at the end.
    for (auto it = marcador.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        saida += sql.mid(ultimo, m.capturedStart() - ultimo) +
                 QStringLiteral(":%1").arg(m.captured(1).toLongLong() + deslocamento);
        ultimo = m.capturedEnd();
    }
    return saida + sql.mid(ultimo);
}

} // namespace

// Sets the purchase suggestion of each chosen company beside its monthly sales of the year. The
// query is built in layers: one statement per company, their union, and around it a select that
// adds sales, average and the packaging divisor.
std::shared_ptr<TListagemRelatorio> ListagemSugestaoCompra()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Sugestão de Compra");
    l->Paisagem = true;
    l->Colunas = {{"Emp.", "emp", 1.0, F::Inteiro},
                  {"Código", "procod", 1.3, F::Inteiro},
                  {"Produto", "prodes", 4.5},
                  {"Embalagem", "embalagem", 1.6}};
    static const char *const meses[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                        "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
    // Index 0 gives "Jan" with key m1 and index 11 gives "Dez" with m12; the query builds its
    // aliases from the same numbers, 1 to 12.
    for (int m = 0; m < 12; ++m)
        l->Colunas << TColunaRelatorio{QString::fromLatin1(meses[m]),
                                       QStringLiteral("m%1").arg(m + 1), 1.05, F::Quantidade, true};
    l->Colunas += {{"Média", "media", 1.3, F::Quantidade, true},
                   {"Estoque", "estoque", 1.3, F::Quantidade, true},
                   {"Pedido", "pedido", 1.2, F::Quantidade, true},
                   {"Sugestão", "sugestao", 1.3, F::Quantidade, true},
                   {"Excesso", "excesso", 1.3, F::Quantidade, true}};
    l->Filtros = {{"P_ANO", "Ano", {}}, {"P_EMBALAGEM", "Embalagem", {"Principal", "Alternativa"}}};
    l->Filtros += FiltrosLinhaProduto();
    l->Filtros += {
        {"P_CONDICAO",
         "Condição",
         {"", "Todos", "Somente produtos com sugestão de compra", "Somente protudos com excesso"}}};
    l->Ordens = {{"", "prodes, procod, emp"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        const int ano = p.Presente(QStringLiteral("P_ANO")) && p.Filtra(QStringLiteral("P_ANO"))
                            ? int(*p.Inteiro(QStringLiteral("P_ANO")))
                            : DataHoraServidor().date().year();
        const bool alternativa = Escolha0(p, QStringLiteral("P_EMBALAGEM"), 2) == 1;
        const int condicao = p.Filtra(QStringLiteral("P_CONDICAO"))
                                 ? Escolha1(p, QStringLiteral("P_CONDICAO"), 3)
                                 : 1;
        QList<qint64> empresas = p.Inteiros(QStringLiteral("P_EMP"));
        // Without chosen companies the listing covers those in emp. The suggestion is built for
        // one company at a time, so the codes must be known before the statement is put together.
        if (empresas.isEmpty()) {
            auto q = AbreConsultaSQL(QStringLiteral("select empparcod from emp order by 1"));
            for (q->First(); !q->Eof(); q->Next())
                empresas << q->Fields(0).AsInteger();
        }
        // The suggestion of each company as the purchase order computes it; without a supplier,
        // each product under its principal supplier.
        TFiltroSugestaoCompra f;
        // Absent codes become 0, and a supplier of 0 also switches Tipo from PrincipalAlternativo
        // to Principal.
        f.Fornecedor = int(p.Inteiro(QStringLiteral("P_FORN")).value_or(0));
        f.Tipo = f.Fornecedor ? TFiltroSugestaoCompra::PrincipalAlternativo
                              : TFiltroSugestaoCompra::Principal;
        f.ProdutosDoPedido = {QStringLiteral("0")};
        f.Departamento = int(p.Inteiro(QStringLiteral("P_DEPP")).value_or(0));
        f.Secao = int(p.Inteiro(QStringLiteral("P_SECP")).value_or(0));
        f.Categoria = int(p.Inteiro(QStringLiteral("P_CAT")).value_or(0));
        f.SubCategoria = int(p.Inteiro(QStringLiteral("P_SCAT")).value_or(0));
        f.Produto = int(p.Inteiro(QStringLiteral("P_PRO")).value_or(0));
        f.Situacao = TFiltroSugestaoCompra::Condicao(condicao - 1);
        // Each statement becomes a subquery of a union, where an inner order would not settle the
        // final rows; the listing's own order does that.
        f.Ordenacao = TFiltroSugestaoCompra::SemOrdem;
        QList<Variant> valores;
        QStringList partes;
        // f is reused with another company each time, while deste starts empty. The shift must be
        // taken before deste is appended: if the first company bound 3 values, :0 of the second
        // becomes :3, the fourth entry of valores.
        for (const qint64 empresa : empresas) {
            f.Empresa = int(empresa);
            QList<Variant> deste;
            const QString sql = MontaSQLSugestaoCompra(f, deste);
            partes << QStringLiteral("select cast(%1 as integer) as emp, s.* from (%2) s")
                          .arg(QString::number(empresa), DeslocaMarcadores(sql, valores.size()));
            valores += deste;
        }
        // Quantities are divided by d.mult: 1 for "Principal", and s.fpemult for "Alternativa",
        // where null or 0 counts as 1 to avoid a division by zero. With a multiple of 12, 240
        // units sold in March show as 20. A product without sales finds no row v, hence the
        // coalesce.
        QString meses;
        for (int m = 1; m <= 12; ++m)
            meses += QStringLiteral(", coalesce(v.m%1, 0) / d.mult as m%1").arg(m);
        // One conditional sum per month turns the sales into twelve columns, so a product and
        // company give one row v and the join does not multiply the suggestion's rows. The average
        // divides the year's total by 12.0 even while the year is running: 600 units give 50 with
        // a multiple of 1.
        QString somas;
        for (int m = 1; m <= 12; ++m)
            somas += QStringLiteral(", sum(case when extract(month from fat_nf_dtemi) = %1 then "
                                    "coalesce(fat_qtmult, 0) end) as m%1")
                         .arg(m);
        // The year's sales of the same products and companies, month by month, over the sold
        // lines the suggestion counts.
        TConsultaRelatorio c(
            QStringLiteral(
                "select s.emp, s.est_pro_cod as procod, s.est_pro_des as prodes, %1 as "
                "embalagem%2, coalesce(v.total, 0) / 12.0 / d.mult as media, s.est_qt / d.mult as "
                "estoque, s.est_qtcompra / d.mult as pedido, %3 as sugestao, %4 as excesso\nfrom "
                "(%5) s\n join pro p on p.procod = s.est_pro_cod\n join est e on e.estempparcod = "
                "s.emp and e.estprocod = s.est_pro_cod\n cross join lateral (select %6 as mult) "
                "d\n left join (select fat_emp_cod, fat_pro_cod, sum(coalesce(fat_qtmult, 0)) as "
                "total%7 from sd.vw_fat where fat_nf_sta <> 'EX' and fat_opnftipo_cod in "
                "('VE','VI','VV') and fat_nf_dtemi >= make_date(%8, 1, 1) and fat_nf_dtemi < "
                "make_date(%8 + 1, 1, 1) group by 1, 2) v on v.fat_emp_cod = s.emp and "
                "v.fat_pro_cod = s.est_pro_cod")
                .arg(alternativa ? QStringLiteral("s.est_uve_des")
                                 : QStringLiteral("coalesce(s.est_uve_un, '')"),
                     meses, alternativa ? QStringLiteral("s.for_qtsug") : QStringLiteral("s.qtsug"),
                     alternativa ? QStringLiteral("s.for_qtexesso") : QStringLiteral("s.qtexesso"),
                     partes.join(QStringLiteral("\n union all\n")),
                     alternativa ? QStringLiteral("coalesce(nullif(s.fpemult, 0), 1)")
                                 : QStringLiteral("1"),
                     somas, QStringLiteral(":%1").arg(valores.size())));
        // The united statements own the first valores.size() markers and the year's marker was
        // written as the next one, so the year is bound right after them and before the filters.
        // With 6 values, they are :0 to :5 and the year is :6.
        for (const Variant &v : valores)
            c.Valor(v);
        c.Valor(ano);
        c.Igual(QStringLiteral("p.promarcascod"), p.Inteiro(QStringLiteral("P_MARCA")));
        c.Igual(QStringLiteral("p.profamcod"), p.Inteiro(QStringLiteral("P_FAM")));
        c.Igual(QStringLiteral("e.estappcod"), p.Inteiro(QStringLiteral("P_APP")));
        return c;
    };
    return l;
}

// --- accumulated purchases ---------------------------------------------------------------

namespace {

// The presentations of the accumulated purchases, over nf n, nfi i, opnf o and pro p.
const TApresentacao kApresentacoesCompra[] = {
    APR_NOME("Categoria", "p.procatcod", "cat", "catcod", "catdes"),
    APR_NOME("Fornecedor", "n.nfparcod", "par", "parcod", "pardes"),
    APR_NOME("Cobrança", "n.nftccod", "tc", "tccod", "tcdes"),
    {"Data", "cast(n.nfdtemi as date)", "to_char(x.k, 'YYYY-MM-DD')", "to_char(x.k, 'DD/MM/YYYY')",
     "", true},
    APR_NOME("Departamento", "p.prodeppcod", "depp", "deppcod", "deppdes"),
    APR_NOME("Família", "p.profamcod", "fam", "famcod", "famdes"),
    APR_NOME("Marca", "p.promarcascod", "marcas", "marcascod", "marcasdes"),
    {"Mês", "date_trunc('month', n.nfdtemi)", "to_char(x.k, 'YYYY-MM')", "to_char(x.k, 'MM/YYYY')",
     "", true},
    APR_NOME("Operação de Venda", "o.opnftopnfcod", "topnf", "topnfcod", "topnfdes"),
    APR_NOME("Pl.Pagamento", "n.nfplpgcod", "plpg", "plpgcod", "plpgdes"),
    APR_NOME("Produto", "i.nfiprocod", "pro", "procod", "prodes"),
    APR_NOME("Seção", "p.prosecpcod", "secp", "secpcod", "secpdes"),
    APR_NOME("SubCategoria", "p.proscatcod", "scat", "scatcod", "scatdes"),
    APR_NOME("OPNF", "n.nfopnfcod", "opnf", "opnfcod", "opnfdes"),
    {"Hora", "extract(hour from n.nfdtemi)", "to_char(x.k, 'FM00')", "to_char(x.k, 'FM00') || 'h'",
     "", true},
};

} // namespace

// Sums purchase lines by one chosen key, which goes into the select as k. Quantity is in base
// units: 10 boxes of 12 count 120, and a null or 0 multiple counts as 1. Goods of 1000 with IPI
// 50, ST 30, freight 20 and discount 100 give a gross of 1100, which leaves the discount out, and
// a net of 900.
std::shared_ptr<TListagemRelatorio> ListagemCompraAcumulada()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Compras Acumuladas");
    l->Paisagem = true;
    l->Colunas = {{"Código", "chave", 2.5},
                  {"Descrição", "descricao", 9.0},
                  {"Quantidade", "qtde", 2.6, F::Quantidade, true},
                  {"Vl.Bruto", "vlbruto", 3.0, F::Valor, true},
                  {"Vl.Líquido", "vlliq", 3.0, F::Valor, true},
                  {"% Part.", "perc", 2.0, F::Valor, true}};
    l->Periodos = {{"Período", "", "P_DTDE", "P_DTATE"}};
    // The titles come from the table the query indexes, so a P_APR position and its row stay
    // together. Moving a row changes the number a caller must send.
    l->Filtros = {{"P_APR", "Apresentação", TitulosApresentacoes(kApresentacoesCompra)},
                  {"P_EMP", "Empresa", {}},
                  {"P_FORN", "Fornecedor", {}},
                  {"P_DEPP", "Departamento", {}},
                  {"P_SECP", "Seção", {}},
                  {"P_CAT", "Categoria", {}},
                  {"P_SCAT", "SubCategoria", {}},
                  {"P_MARCA", "Marca", {}},
                  {"P_FAM", "Família", {}},
                  {"P_PRO", "Produto", {}},
                  {"P_APP", "Aplicação", {}}};
    l->ParametroOrdem = QStringLiteral("P_CLASSIF");
    // ordem and chave are not in the select below; they come from AgregaApresentacao. The value
    // orders put the largest amount first and use them to settle equal amounts.
    l->Ordens = {{"Data", "ordem, chave"},
                 {"Valor Bruto", "vlbruto desc, ordem, chave"},
                 {"Valor Líquido", "vlliq desc, ordem, chave"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // "P_APR" -1 (no presentation chosen): one general total.
        const int apr =
            p.Bruto(QStringLiteral("P_APR")) == QStringLiteral("-1")
                ? -1
                : Escolha0(p, QStringLiteral("P_APR"), int(std::size(kApresentacoesCompra)));
        // A constant key puts the lines into a single group, described as TOTAL GERAL. The
        // negative index must be tested before the table is read, because -1 is no row of it.
        const TApresentacao geral = {"", "cast('GERAL' as text)", "x.k", "'TOTAL GERAL'", "", true};
        const TApresentacao &a = apr < 0 ? geral : kApresentacoesCompra[apr];
        // The purchase lines of the period (purchases and imports, not cancelled), in base units;
        // gross: the goods with IPI, ST, freight, insurance and other expenses; net: the goods
        // less the discount.
        TConsultaRelatorio c(
            QStringLiteral(
                "select %1 as k,\n  sum(coalesce(i.nfiqtde, 0) * coalesce(nullif(i.nfiuvemult, "
                "0), 1)) as qtde,\n  sum(coalesce(i.nfivl, 0) + coalesce(i.nfivlipi, 0) + "
                "coalesce(i.nfivlicmsst, 0) + coalesce(i.nfivlfrete, 0) + "
                "coalesce(i.nfivlseguro, 0) + coalesce(i.nfivloutrasdesp, 0)) as vlbruto,\n  "
                "sum(coalesce(i.nfivl, 0) - coalesce(i.nfivldesc, 0)) as vlliq\nfrom nf n\n join "
                "opnf o on o.opnfcod = n.nfopnfcod\n join nfi i on i.nfinfcod = n.nfcod\n join "
                "pro p on p.procod = i.nfiprocod\n left join est e on e.estempparcod = "
                "n.nfempparcod and e.estprocod = i.nfiprocod")
                .arg(QString::fromLatin1(a.Chave)));
        c.Condicao(QStringLiteral("o.opnfnat = 'E' and o.opnftopnfcod in ('CO', 'IM')"));
        // Without the coalesce, a null status compared with 'EX' would give null and the invoice
        // would drop out.
        c.Condicao(QStringLiteral("coalesce(n.nfsta, '') <> 'EX'"));
        c.Periodo(QStringLiteral("n.nfdtemi"), p.Data(QStringLiteral("P_DTDE")),
                  p.Data(QStringLiteral("P_DTATE")));
        c.Em(QStringLiteral("n.nfempparcod"), p.Inteiros(QStringLiteral("P_EMP")));
        c.Igual(QStringLiteral("n.nfparcod"), p.Inteiro(QStringLiteral("P_FORN")));
        FiltrosProduto(c, p);
        // The select has sums but no grouping, which this call must supply, so the conditions have
        // to be in c before it. The share is taken over the grouped rows: 250 of a net total of
        // 1000 gives 25.00. nullif leaves the share null when the total is 0, instead of failing.
        return AgregaApresentacao(c, a,
                                  QStringLiteral("qtde, vlbruto, vlliq, round(100.0 * vlliq / "
                                                 "nullif(sum(vlliq) over (), 0), 2) as perc"));
    };
    return l;
}

// --- supplier list -----------------------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemListaFornecedor()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Lista de Fornecedor");
    l->Paisagem = true;
    l->Colunas = {{"Código", "parcod", 1.6, F::Inteiro},
                  {"Razão Social", "pardes", 6.0},
                  {"Fantasia", "parfan", 4.0},
                  {"CNPJ/CPF", "parcnpjcpf", 3.2},
                  {"IE", "parierg", 2.6},
                  {"Telefone", "parfone", 2.6},
                  {"Município/UF", "munuf", 4.0},
                  {"Ramo", "tfordes", 3.0}};
    l->Periodos = {{"Dt. Cadastro", "P_DTQD", "P_DTDE", "P_DTATE"}};
    l->Filtros = {
        {"P_EMP", "Empresa", {}},     {"P_UF", "UF", {}},
        {"P_MUN", "Município", {}},   {"P_FORNBLOQ", "Situação", {"Todos", "Ativos", "Inativos"}},
        {"P_FORN", "Fornecedor", {}}, {"P_RA", "Ramo de Atividade", {}}};
    l->ParametroAgrupamento = QStringLiteral("P_AGRUP");
    // munuf reads "town/state", so sorting by it would put the town first. The grouping sorts by
    // munufsigla and then mundes, which are selected for this and have no column.
    l->Agrupamentos = {{"Geral", "", "", ""}, {"UF-Município", "munuf", "", "munufsigla, mundes"}};
    l->ParametroOrdem = QStringLiteral("P_ORDEM");
    l->Ordens = {{"Razão Social", "pardes, parcod"}, {"Fantasia", "parfan, parcod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // Starting from forn limits the partners to suppliers, and the left joins keep those
        // without town or branch. In munuf the coalesce matters because || with a null gives null:
        // a missing state would erase the town too.
        TConsultaRelatorio c(QStringLiteral(
            "select p.parcod, coalesce(p.pardes, '') as pardes, coalesce(p.parfan, '') as parfan, "
            "coalesce(p.parcnpjcpf, '') as parcnpjcpf, coalesce(p.parierg, '') as parierg, "
            "coalesce(p.parfone, '') as parfone, coalesce(m.munufsigla, '') as munufsigla, "
            "coalesce(m.mundes, '') as mundes, coalesce(m.mundes, '') || '/' || "
            "coalesce(m.munufsigla, '') as munuf, coalesce(t.tfordes, '') as tfordes\nfrom forn "
            "f\n join par p on p.parcod = f.forparcod\n left join mun m on m.muncod = "
            "p.parmuncod\n left join tforn t on t.tforcod = f.fortforcod"));
        // A supplier of the companies: one that delivers a product to any of them.
        if (const QList<qint64> empresas = p.Inteiros(QStringLiteral("P_EMP"));
            !empresas.isEmpty()) {
            // The codes become one array text, {1,3} for companies 1 and 3, bound as a single
            // value however many there are. The exists test keeps one row per supplier, where a
            // join with fpe would repeat it for each matching product.
            QStringList codigos;
            for (const qint64 e : empresas)
                codigos << QString::number(e);
            c.Condicao(
                QStringLiteral("exists (select 1 from fpe y where y.fpeforparcod = "
                               "f.forparcod and y.fpeempparcod = any(cast(") +
                c.Valor(QLatin1Char('{') + codigos.join(QLatin1Char(',')) + QLatin1Char('}')) +
                QStringLiteral(" as integer[])))"));
        }
        c.Igual(QStringLiteral("upper(m.munufsigla)"), p.Texto(QStringLiteral("P_UF")).toUpper());
        c.Igual(QStringLiteral("p.parmuncod"), p.Inteiro(QStringLiteral("P_MUN")));
        SituacaoParceiro(c, p, QStringLiteral("P_FORNBLOQ"));
        PeriodoRelatorio(c, p, QString(), QStringLiteral("p.pardcad"));
        c.Igual(QStringLiteral("f.forparcod"), p.Inteiro(QStringLiteral("P_FORN")));
        c.Igual(QStringLiteral("upper(f.fortforcod)"), p.Texto(QStringLiteral("P_RA")).toUpper());
        return c;
    };
    return l;
}

// --- production: losses, raw materials consumed, products entered --------------------------

std::shared_ptr<TListagemRelatorio> ListagemProducao(TRelatorioProducao tipo)
{
    auto l = std::make_shared<TListagemRelatorio>();
    // Indexed by the value of tipo, so the titles must keep the order of TRelatorioProducao. They
    // hold accented letters, hence fromUtf8.
    static const char *const titulos[] = {"Relação de Perdas - Produção",
                                          "Consumo de Matéria Prima", "Entrada de Produção"};
    l->Titulo = QString::fromUtf8(titulos[int(tipo)]);
    l->Colunas = {{"Código", "procod", 1.8, F::Inteiro},
                  {"Produto", "prodes", 9.0},
                  {"Embalagem", "uvedes", 2.6},
                  {"Quantidade", "qtde", 2.6, F::Quantidade, true},
                  {"Custo", "custo", 3.0, F::Valor, true}};
    l->Periodos = {{"Período", "", "P_DTDE", "P_DTATE"}};
    l->Filtros = FiltrosLinhaProduto();
    l->ParametroOrdem = QStringLiteral("P_CLASSIF");
    l->Ordens = {{"Produto", "prodes, procod"},
                 {"Quantidade", "qtde desc, prodes"},
                 {"Custo", "custo desc, prodes"}};
    // tipo is captured by value because the lambda outlives this call. Both sources deliver emp,
    // pro, dt, qt and custo, so the rest of the query is common. opmvqtdeperda is a running total
    // per order and product, and lag turns it into the loss of one entry: 5, 8, 8 give 5, 3, 0.
    l->Consulta = [tipo](const TParametrosRelatorio &p) {
        // Losses: what each production entry added to its item's lost batches, at the item's
        // cost of one batch; consumption and entries: the production entries' stock exits of raw
        // materials and entries of finished products, in base units at the purchase cost.
        const QString fonte =
            tipo == TRelatorioProducao::Perdas
                ? QStringLiteral(
                      "select o.opempparcod as emp, v.opmvprocod as pro, v.opmvcadhorario as dt, "
                      "v.opmvqtdeperda - coalesce(lag(v.opmvqtdeperda) over (partition by "
                      "v.opmvopcod, v.opmvprocod order by v.opmvcadhorario, v.opmvcod), 0) as qt, "
                      "coalesce(i.opicustocompra, 0) as custo from opmv v join op o on o.opcod = "
                      "v.opmvopcod join opi i on i.opiopcod = v.opmvopcod and i.opiprocod = "
                      "v.opmvprocod")
                : QStringLiteral("select m.estmvempparcod as emp, m.estmvprocod as pro, "
                                 "m.estmvcadhorario as dt, m.estmvqtde * "
                                 "coalesce(nullif(m.estmvuvemult, 0), 1) as qt, null::numeric as "
                                 "custo from estmv m where m.estmvtipo = 'ENTRADA PRODUCAO' and "
                                 "m.estmvnatcod = '%1'")
                      .arg(tipo == TRelatorioProducao::Consumo ? QLatin1Char('S')
                                                               : QLatin1Char('E'));
        // A loss brings its own cost, 0 when the item has none; the stock movements bring null, so
        // the coalesce falls to estcustocompra of the movement's company. The packaging join
        // yields one row at most and cannot multiply a quantity.
        TConsultaRelatorio c(
            QStringLiteral("select s.emp, s.qt, coalesce(s.custo, e.estcustocompra, 0) * s.qt as "
                           "custo, coalesce(u.uvedes, '') as uvedes, %1\nfrom (%2) s\n join pro p "
                           "on p.procod = s.pro\n left join est e on e.estempparcod = s.emp and "
                           "e.estprocod = s.pro%3%4")
                .arg(QString::fromLatin1(kColunasProduto), fonte,
                     QString::fromLatin1(kEmbalagemPrincipal),
                     JuncoesProduto(QStringLiteral("s.emp"))));
        // Drops entries that added no loss. A running total that went down from 8 to 6 gives -2,
        // which stays and lowers the sum.
        c.Condicao(QStringLiteral("s.qt <> 0"));
        // The period is applied outside the source, after lag has seen the earlier entries: an
        // entry reading 8 on the first day still finds the 5 of the day before and counts 3.
        // Inside the source it would count 8.
        c.Periodo(QStringLiteral("s.dt"), p.Data(QStringLiteral("P_DTDE")),
                  p.Data(QStringLiteral("P_DTATE")));
        c.Em(QStringLiteral("s.emp"), p.Inteiros(QStringLiteral("P_EMP")));
        FiltroFornecedor(c, p, QStringLiteral("s.emp"));
        FiltrosProduto(c, p, false);
        // Lines of different companies and days add up to one row per product, each already valued
        // at its own cost. max only satisfies the group by, since name and packaging do not vary
        // within a product. Rounding follows the sum: three lines of 0.334 give 1.00, not 0.99.
        return Agrega(c, QStringLiteral("select procod, max(prodes) as prodes, max(uvedes) as "
                                        "uvedes, sum(qt) as qtde, round(cast(sum(custo) as "
                                        "numeric), 2) as custo from (%1) x group by procod"));
    };
    return l;
}

// Builds each listing once and hands it over under its report name. ListagemProducao is called
// three times because its argument fixes both the title and the source of the listing it returns.
void RegistrarRelatoriosCompra()
{
    RegistrarListagemRelatorio(QStringLiteral("ov_relacao_produto"), ListagemRelacaoProduto());
    RegistrarListagemRelatorio(QStringLiteral("ov_sugestao_compra"), ListagemSugestaoCompra());
    RegistrarListagemRelatorio(QStringLiteral("ov_compra_acumulada"), ListagemCompraAcumulada());
    RegistrarListagemRelatorio(QStringLiteral("ov_lista_fornecedor"), ListagemListaFornecedor());
    RegistrarListagemRelatorio(QStringLiteral("ov_relacao_perdas"),
                               ListagemProducao(TRelatorioProducao::Perdas));
    RegistrarListagemRelatorio(QStringLiteral("ov_consumo_materia_prima"),
                               ListagemProducao(TRelatorioProducao::Consumo));
    RegistrarListagemRelatorio(QStringLiteral("ov_entrada_producao"),
                               ListagemProducao(TRelatorioProducao::Entrada));
}
