/*
 * Builds listings over invoice lines: entry and exit books, an ICMS summary by CFOP, a stock
 * inventory and the items of one invoice. Each listing holds its columns, filters and orderings
 * beside a Consulta lambda that turns the parameters into SQL. The books and the summary share one
 * path: LinhasLivro writes the select and its conditions, the caller may add more, and PorNota
 * closes it with the group by. The inventory and the single-invoice map write their own queries.
 * Column names in a listing must match the aliases in its SQL.
 */
#include "reports/RelatoriosLivrosFiscais.h"

#include "reports/FiltrosRelatorio.h"

#include <QDateTime>

namespace {

using F = TFormatoColunaRelatorio;

// The recipient's or issuer's document reduced to its digits: eleven make a CPF.
const char *const kDigitos = "regexp_replace(coalesce(pa.parcnpjcpf, ''), '[^0-9]', '', 'g')";

// One line per invoice and CFOP (and, when asked, ICMS rate) of the operations of nature `nat`
// dated by `data`: the accounting value and the ICMS figures of its lines.
TConsultaRelatorio LinhasLivro(const TParametrosRelatorio &p, const QString &nat,
                               const QString &data, const QString &de, const QString &ate,
                               bool porAliquota)
{
    // With the rate asked for, two lines under one CFOP at 18 and 12 stay two rows; with the
    // constant 0 they merge into one. The column exists either way, so PorNota can group by the
    // same position.
    const QString aliquota =
        porAliquota ? QStringLiteral("coalesce(i.nfialiqicms, 0)") : QStringLiteral("0");
    // The sums have no group by yet, so this select cannot run until PorNota closes it.
    // Participants are left joined: an invoice without one still appears, with an empty name and,
    // its document having no digits, as 'Pessoa Jurídica'.
    TConsultaRelatorio c(
        QStringLiteral(
            "select n.nfcod, n.nfnum, n.nfserie, cast(%1 as date) as data, o.opnfdes as natureza,\n"
            "  coalesce(pa.pardes, '') as participante, coalesce(pa.parcnpjcpf, '') as documento,\n"
            "  case when length(%2) = 11 then 'Pessoa Física' else 'Pessoa Jurídica' end as "
            "pessoa,\n"
            "  i.nficfopcod as cfop, %3 as aliquota, sum(coalesce(i.nfivl, 0)) as contabil,\n"
            "  sum(coalesce(i.nfibcicms, 0)) as base, sum(coalesce(i.nfivlicms, 0)) as icms,\n"
            "  sum(coalesce(i.nfivlisento, 0)) as isento, sum(coalesce(i.nfivloutros, 0)) as "
            "outras, o.opnfnat as nat\n"
            "from nfi i join nf n on n.nfcod = i.nfinfcod join opnf o on o.opnfcod = n.nfopnfcod\n"
            " left join par pa on pa.parcod = n.nfparcod")
            .arg(data, QString::fromLatin1(kDigitos), aliquota));
    // A null status counts as '' here; compared directly with 'EX' it would give null and drop the
    // invoice.
    c.Condicao(QStringLiteral("n.nfcod > 0 and coalesce(n.nfsta, '') <> 'EX'"));
    // An empty nature takes entries and exits together, as ListagemApuracaoICMS needs before it
    // splits them by nat.
    if (!nat.isEmpty())
        c.Igual(QStringLiteral("o.opnfnat"), nat);
    // A company that was given but cannot be read as a number is refused, so that it does not pass
    // for a filter left blank.
    if (p.Filtra(QStringLiteral("P_EMP")) && !p.Inteiro(QStringLiteral("P_EMP")))
        RecusaParametro(p, QStringLiteral("P_EMP"));
    c.Igual(QStringLiteral("n.nfempparcod"), p.Inteiro(QStringLiteral("P_EMP")));
    // The cast drops the time of day, so an invoice launched at 15:30 on the last day still falls
    // inside the period.
    c.Periodo(QStringLiteral("cast(%1 as date)").arg(data), p.Data(de), p.Data(ate));
    return c;
}

// The lines summed per invoice and CFOP (and rate), with their conditions.
TConsultaRelatorio PorNota(const TConsultaRelatorio &c)
{
    // The group by lands after the conditions of c, so those must be added before this call. The
    // numbers 4, 8 and 10 are positions in LinhasLivro's select list (the date, the kind of person
    // and the rate); moving a column there means renumbering here. An invoice with lines of 100
    // and 50 under CFOP 5102 and 30 under 5405 gives two rows, 150 and 30.
    return Agrega(c, QStringLiteral("select * from (%1 group by n.nfcod, n.nfnum, n.nfserie, 4, "
                                    "o.opnfdes, pa.pardes, pa.parcnpjcpf, 8, i.nficfopcod, 10, "
                                    "o.opnfnat) x"));
}

// The book's columns: the invoice, its participant, the CFOP and the ICMS figures.
QList<TColunaRelatorio> ColunasLivro(const char *data, bool aliquota)
{
    QList<TColunaRelatorio> c = {{QString::fromUtf8(data), "data", 2.0, F::Data},
                                 {"Nota", "nfnum", 1.6, F::Inteiro},
                                 {"Série", "nfserie", 1.0},
                                 {"Participante", "participante", 5.5},
                                 {"CNPJ/CPF", "documento", 3.0},
                                 {"CFOP", "cfop", 1.3}};
    // Ask for this column only with a query split by rate; otherwise it would print the constant
    // 0.
    if (aliquota)
        c.append({"Alíq.ICMS", "aliquota", 1.6, F::Valor});
    c += QList<TColunaRelatorio>{{"Valor Contábil", "contabil", 2.4, F::Valor, true},
                                 {"Base ICMS", "base", 2.4, F::Valor, true},
                                 {"ICMS", "icms", 2.2, F::Valor, true},
                                 {"Isentas", "isento", 2.2, F::Valor, true},
                                 {"Outras", "outras", 2.2, F::Valor, true}};
    return c;
}

std::shared_ptr<TListagemRelatorio> LivroPeriodo(const char *titulo, const char *nat,
                                                 const char *data, const char *tituloData,
                                                 bool soCPF)
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QString::fromUtf8(titulo);
    l->Paisagem = true;
    l->Colunas = ColunasLivro(tituloData, false);
    l->Periodos = {{"Período", QString(), "P_DTINI", "P_DTFIM"}};
    l->Filtros = {{"P_EMP", "Empresa", {}}};
    // With nfcod after nfnum, the rows of one invoice stay together when two invoices of the same
    // day share a number.
    l->Ordens = {{"", "data, nfnum, nfcod, cfop"}};
    const QString natureza = QString::fromLatin1(nat), coluna = QString::fromLatin1(data);
    // The texts are captured as QString copies, because the lambda runs after this function has
    // returned.
    l->Consulta = [natureza, coluna, soCPF](const TParametrosRelatorio &p) {
        TConsultaRelatorio c = LinhasLivro(p, natureza, coluna, QStringLiteral("P_DTINI"),
                                           QStringLiteral("P_DTFIM"), false);
        // This has to come before PorNota, which puts pa inside a subquery. Punctuation is removed
        // before counting, so a document written 000.000.000-00 has length 11.
        if (soCPF)
            c.Condicao(QStringLiteral("length(%1) = 11").arg(QString::fromLatin1(kDigitos)));
        return PorNota(c);
    };
    return l;
}

} // namespace

std::shared_ptr<TListagemRelatorio> ListagemRegistroEntradas()
{
    return LivroPeriodo("Registro de Entradas", "E", "n.nfcadhorario", "Dt.Entrada", false);
}

std::shared_ptr<TListagemRelatorio> ListagemSaidasPFPJ()
{
    auto l = LivroPeriodo("Registro de Saídas por CNPJ/CPF", "S", "n.nfdtemi", "Dt.Emissão", false);
    // The group is the column LinhasLivro derives from the document's length, so a missing
    // document falls under 'Pessoa Jurídica'.
    l->Agrupamentos = {{"Pessoa", "pessoa", "pessoa", "pessoa"}};
    return l;
}

std::shared_ptr<TListagemRelatorio> ListagemSaidasCPF()
{
    return LivroPeriodo("Apuração de Vendas para CPF", "S", "n.nfdtemi", "Dt.Emissão", true);
}

std::shared_ptr<TListagemRelatorio> ListagemRegistroSaidas()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Relação de Registros de Saída - ICMS");
    l->Paisagem = true;
    l->Colunas = ColunasLivro("Data", true);
    l->Periodos = {{"Período", QString(), "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_TPDT", "Tipo de Data", {"", "Dt.Entrada", "Dt.Saída"}},
                  {"P_EMP", "Empresa", {}},
                  {"P_ORIGEM", "Origem", {"Todos", "Estadual", "Interestadual", "Exterior"}}};
    l->Agrupamentos = {{"Natureza", "natureza", "natureza", "natureza"}};
    // "P_ORDEM" counts from 1; 0 (or none) is the first ordering.
    l->ParametroOrdem = QStringLiteral("P_ORDEM");
    // The first ordering is listed twice so that positions 0 and 1 are both "Natureza" and the
    // numbers from 1 up match their place in the list: 3 is "Nota Fiscal", 4 is "Alíq.ICMS".
    l->Ordens = {{"Natureza", "data, nfnum, nfcod, cfop, aliquota"},
                 {"Natureza", "data, nfnum, nfcod, cfop, aliquota"},
                 {"Dt.Entrada", "data, nfnum, nfcod, cfop, aliquota"},
                 {"Nota Fiscal", "nfnum, nfcod, cfop, aliquota"},
                 {"Alíq.ICMS", "aliquota, data, nfnum, nfcod, cfop"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // Choice 2 dates the invoice by its exit, or by its issue when no exit date is stored, so
        // it is not lost from the period. Another choice uses the launch time.
        const QString data = Escolha1(p, QStringLiteral("P_TPDT"), 2) == 2
                                 ? QStringLiteral("coalesce(n.nfdtsai, n.nfdtemi)")
                                 : QStringLiteral("n.nfcadhorario");
        TConsultaRelatorio c = LinhasLivro(p, QStringLiteral("S"), data, QStringLiteral("P_DTDE"),
                                           QStringLiteral("P_DTATE"), true);
        // The origin by the CFOP's first digit: 5 within the state, 6 to another, 7 abroad.
        const int origem = p.Indice(QStringLiteral("P_ORIGEM"));
        if (origem < 0 || origem > 3)
            RecusaParametro(p, QStringLiteral("P_ORIGEM"));
        // Integer division leaves the first digit of a four-digit CFOP: choice 2 looks for 6, and
        // 6102 / 1000 is 6.
        if (origem > 0)
            c.Igual(QStringLiteral("i.nficfopcod / 1000"), qint64(4 + origem));
        return PorNota(c);
    };
    return l;
}

std::shared_ptr<TListagemRelatorio> ListagemRegistroInventario()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Registro de Inventário");
    l->Colunas = {{"Código", "procod", 1.8, F::Inteiro},
                  {"Discriminação", "prodes", 7.0},
                  {"Quantidade", "qtde", 2.4, F::Quantidade},
                  {"Unitário", "unitario", 2.4, F::Valor},
                  {"Total", "total", 2.6, F::Valor, true}};
    // Both ends name the same parameter, since the inventory is taken at a single day.
    l->Periodos = {{"Estoque de", QString(), "P_DTINI", "P_DTINI"}};
    l->Filtros = {{"P_EMP", "Empresa", {}}};
    l->Ordens = {{"", "prodes, procod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        const auto dia = p.Data(QStringLiteral("P_DTINI"));
        // The day is dereferenced further down, so the code relies on RecusaParametro not
        // returning.
        if (!dia)
            RecusaParametro(p, QStringLiteral("P_DTINI"));
        if (p.Filtra(QStringLiteral("P_EMP")) && !p.Inteiro(QStringLiteral("P_EMP")))
            RecusaParametro(p, QStringLiteral("P_EMP"));
        // The units each product entered less the units it left through invoices launched
        // before the day (adjustments out), for the products with a stock row in the company.
        TConsultaRelatorio c;
        // The query c has no SQL of its own: it hands out the placeholders for the text of r and
        // keeps their values, which are then added to r in the same order. The company is bound
        // twice, once for the invoices and once for the stock rows, and is 0 without P_EMP.
        const qint64 codigo = p.Inteiro(QStringLiteral("P_EMP")).value_or(0);
        const QString empresa = c.Valor(codigo);
        // The cut is midnight at the start of the day, compared with a strict less-than: for 1
        // January, launches up to the end of 31 December count.
        const QString corte = c.Valor(QDateTime(*dia, QTime(0, 0)));
        const QString estoque = c.Valor(codigo);
        // A line counts as quantity times nfiuvemult, added for nature E and subtracted otherwise:
        // 2 x 12 entered less 5 x 1 out leaves 19. Products without movement get 0 from the left
        // join and the outer where drops them, while a negative balance stays. The total is
        // rounded to two places, so 3 x 1.337 gives 4.01.
        TConsultaRelatorio r(
            QStringLiteral(
                "select * from (select e.estprocod as procod, coalesce(pr.prodes, '') as prodes,\n"
                "  coalesce(m.qtde, 0) as qtde, coalesce(e.estcre, 0) as unitario,\n"
                "  round(cast(coalesce(m.qtde, 0) * coalesce(e.estcre, 0) as numeric), 2) as "
                "total\n"
                "from est e join pro pr on pr.procod = e.estprocod\n"
                " left join (select i.nfiprocod, sum(case when o.opnfnat = 'E' then 1 else -1 "
                "end * i.nfiqtde * i.nfiuvemult) as qtde\n"
                "   from nfi i join nf n on n.nfcod = i.nfinfcod join opnf o on o.opnfcod = "
                "n.nfopnfcod\n"
                "   where n.nfempparcod = %1 and n.nfcod > 0 and coalesce(n.nfsta, '') <> 'EX' "
                "and coalesce(o.opnftopnfcod, '') <> 'AJ' and n.nfcadhorario < %2\n"
                "   group by i.nfiprocod) m on m.nfiprocod = e.estprocod\n"
                "where e.estempparcod = %3) x where x.qtde <> 0")
                .arg(empresa, corte, estoque));
        for (const Variant &v : c.Valores())
            r.Valor(v);
        return r;
    };
    return l;
}

std::shared_ptr<TListagemRelatorio> ListagemApuracaoICMS()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Registro de Apuração do ICMS");
    l->Paisagem = true;
    l->Colunas = {{"CFOP", "cfop", 1.6},
                  {"Valor Contábil", "contabil", 2.8, F::Valor, true},
                  {"Base ICMS", "base", 2.8, F::Valor, true},
                  {"ICMS", "icms", 2.6, F::Valor, true},
                  {"Isentas", "isento", 2.6, F::Valor, true},
                  {"Outras", "outras", 2.6, F::Valor, true}};
    l->Periodos = {{"Período", QString(), "P_DTINI", "P_DTFIM"}};
    l->Filtros = {{"P_TPDT", "Data", {"Dt. Lançamento", "Dt. Emissão", "Dt. Saída"}},
                  {"P_EMP", "Empresa", {}}};
    l->Agrupamentos = {{"Natureza", "natureza", "natureza", "natureza"}};
    l->Ordens = {{"", "cfop"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The kind of date as the screen's combo sends it: 0 launch, 1 issue, 2 exit.
        static const char *const datas[] = {"n.nfcadhorario", "n.nfdtemi",
                                            "coalesce(n.nfdtsai, n.nfdtemi)"};
        const int tipo = p.Indice(QStringLiteral("P_TPDT"));
        if (tipo > 2)
            RecusaParametro(p, QStringLiteral("P_TPDT"));
        const TConsultaRelatorio c =
            LinhasLivro(p, QString(), QString::fromLatin1(datas[tipo]), QStringLiteral("P_DTINI"),
                        QStringLiteral("P_DTFIM"), false);
        // A second sum folds the invoices into one row per nature and CFOP: 150 and 50 under 5102
        // become 200. The arg call replaces %1 with itself and fills %2, which leaves %1 for
        // Agrega to fill with the invoice query. A nature other than E counts as 'Saídas'.
        return Agrega(PorNota(c),
                      QStringLiteral("select %2, y.cfop, sum(y.contabil) as contabil, sum(y.base) "
                                     "as base, sum(y.icms) as icms, sum(y.isento) as isento, "
                                     "sum(y.outras) as outras from (%1) y group by 1, 2")
                          .arg(QStringLiteral("%1"),
                               QStringLiteral("case when y.nat = 'E' then 'Entradas' else "
                                              "'Saídas' end as natureza")));
    };
    return l;
}

std::shared_ptr<TListagemRelatorio> ListagemMapaDevolucaoFornecedor()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Mapa de Devolução ao Fornecedor");
    l->Colunas = {{"Item", "nfiseq", 1.2, F::Inteiro},
                  {"Produto", "nfiprocod", 1.8, F::Inteiro},
                  {"Descrição", "prodes", 7.0},
                  {"Quantidade", "qtde", 2.4, F::Quantidade, true},
                  {"Valor", "valor", 2.6, F::Valor, true}};
    l->Filtros = {{"P_NFCOD", "Nota", {}}};
    l->Ordens = {{"", "nfiseq"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        const auto nota = p.Inteiro(QStringLiteral("P_NFCOD"));
        // The invoice is mandatory: a missing number, 0 or a negative one is refused before any
        // SQL is built.
        if (!nota || *nota <= 0)
            RecusaParametro(p, QStringLiteral("P_NFCOD"));
        // The left join keeps an item whose product row is missing, with an empty description.
        TConsultaRelatorio c(QStringLiteral(
            "select i.nfiseq, i.nfiprocod, coalesce(pr.prodes, '') as prodes, i.nfiqtde as qtde, "
            "coalesce(i.nfivl, 0) as valor from nfi i join nf n on n.nfcod = i.nfinfcod left join "
            "pro pr on pr.procod = i.nfiprocod"));
        c.Condicao(QStringLiteral("n.nfcod > 0"));
        c.Igual(QStringLiteral("n.nfcod"), nota);
        return c;
    };
    return l;
}

void RegistrarRelatoriosLivrosFiscais()
{
    // The listings are built once here and the parameters reach them through Consulta, so those
    // lambdas should keep no state from one run to the next.
    RegistrarListagemRelatorio(QStringLiteral("ov_mapa_devolforn"),
                               ListagemMapaDevolucaoFornecedor());
    RegistrarListagemRelatorio(QStringLiteral("ov_apuracao_icms"), ListagemApuracaoICMS());
    RegistrarListagemRelatorio(QStringLiteral("ov_fiscal_icms_registro_entrada"),
                               ListagemRegistroEntradas());
    RegistrarListagemRelatorio(QStringLiteral("ov_fiscal_icms_saida_pfpj"), ListagemSaidasPFPJ());
    RegistrarListagemRelatorio(QStringLiteral("ov_fiscal_saidas_cpf"), ListagemSaidasCPF());
    RegistrarListagemRelatorio(QStringLiteral("ov_fiscal_icms_registro_inventario"),
                               ListagemRegistroInventario());
    RegistrarListagemRelatorio(QStringLiteral("ov_fiscal_icms_registro_saida"),
                               ListagemRegistroSaidas());
}
