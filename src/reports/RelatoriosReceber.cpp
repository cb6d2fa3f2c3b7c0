/*
 * Builds the receivables listings, open documents and paid ones, over one shared select,
 * kDocumentos. Aberto and Quitada fill a TListagemRelatorio with its columns, filter labels,
 * groupings and orders, then give it a Consulta function that turns the request's parameters into
 * conditions. Columns, groupings and orders name the aliases of the select, while the conditions
 * name its tables (d, cli, tc, rca, p), so a change to kDocumentos has to keep both sets of names.
 * RegistrarRelatoriosReceber puts five variants under their report names; it needs the constants
 * of this file already built, so it must not be called from another file's static initialiser.
 */
#include "reports/RelatoriosReceber.h"

#include "core/printing/ListagemRelatorio.h"
#include "reports/FiltrosRelatorio.h"

namespace {

using F = TFormatoColunaRelatorio;

// The receivable documents with what the listings show beside them. The charges are counted to
// the server's date.
const QString kDocumentos = QStringLiteral(
    "select d.doccod, d.docempparcod, d.docnum, d.doc_notafiscal, d.docsta, d.doctipo,\n"
    "  cast(d.docdemi as date) as docdemi, cast(d.docdvenc as date) as docdvenc,\n"
    "  cast(d.docdpag as date) as docdpag, cast(d.docdbai as date) as docdbai, d.docv,\n"
    "  d.docdevparcod as cliente, p.pardes as cliente_nome, d.docrcaparcod,\n"
    "  rp.pardes as rca_nome, d.doctccod, tc.tcdes, tc.tctdoc, cli.cli_cg_codigo,\n"
    "  cg.cg_descricao, cli.cliloccod, loc.locdes, d.doc_conta_id, ct.conta_descricao,\n"
    "  d.doccarcod, cc.clicartdes, d.docfunparcod, fp.pardes as funcionario,\n"
    "  d.docdonocxcod, cx.cxdes,\n"
    "  greatest(current_date - cast(d.docdvenc as date), 0) as dias_atraso,\n"
    "  j.juros, d.docv + j.juros as total,\n"
    "  cast(coalesce(d.docv, 0) + coalesce(d.docjurosb, 0) - coalesce(d.docdescb, 0) as "
    "numeric(15,2)) as valor_pago\n"
    "from doc d\n"
    "join par p on p.parcod = d.docdevparcod\n"
    "left join cli on cli.cliparcod = d.docdevparcod\n"
    "left join cliente_grupo cg on cg.cg_codigo = cli.cli_cg_codigo\n"
    "left join loc on loc.loccod = cli.cliloccod\n"
    "left join clicart cc on cc.clicartcod = cli.cliclicartcod\n"
    "left join rca on rca.rcaparcod = d.docrcaparcod\n"
    "left join par rp on rp.parcod = d.docrcaparcod\n"
    "left join tc on tc.tccod = d.doctccod\n"
    "left join conta ct on ct.conta_id = d.doc_conta_id\n"
    "left join par fp on fp.parcod = d.docfunparcod\n"
    "left join cx on cx.cxcod = d.docdonocxcod\n"
    "cross join lateral (select f_calc_juros(d.docempparcod, d.docdvenc, d.docv, 'J') as "
    "juros) j");

// The statuses of a receivable document still open.
const QStringList kAbertos = {"AC", "AN", "CS", "DD", "DR", "EP", "LA", "NE", "PT", "RE"};

// The kinds of document the request carries (P_CRFORN, P_CRVALE, P_CRCLI); none: no rows.
void Tipos(TConsultaRelatorio &c, const TParametrosRelatorio &p)
{
    // The parameter's text is itself the document kind, not a yes/no mark: "a" and "b" in two of
    // them give d.doctipo in ("A", "B"). Empty ones are dropped, so they add no blank kind to the
    // list.
    QStringList tipos;
    for (const char *nome : {"P_CRFORN", "P_CRVALE", "P_CRCLI"}) {
        const QString tipo = p.Texto(QString::fromLatin1(nome)).toUpper();
        if (!tipo.isEmpty())
            tipos << tipo;
    }
    // Without this branch a request with no kind would reach the query with an empty list; the
    // false condition makes the result empty whatever Em does with such a list.
    if (tipos.isEmpty())
        c.Condicao(QStringLiteral("false"));
    else
        c.Em(QStringLiteral("d.doctipo"), tipos);
}

// The filters both open and paid listings share.
void FiltrosComuns(TConsultaRelatorio &c, const TParametrosRelatorio &p)
{
    // The conditions use the table aliases of kDocumentos, so they can test a column the select
    // does not return, such as d.docnn. A listing that calls this must therefore start from
    // kDocumentos or keep the aliases d and cli.
    Tipos(c, p);
    c.Em(QStringLiteral("d.docempparcod"), p.Inteiros(QStringLiteral("P_EMP")));
    c.Igual(QStringLiteral("d.docdevparcod"), p.Inteiro(QStringLiteral("P_CLI")));
    c.Igual(QStringLiteral("cli.cli_cg_codigo"), p.Inteiro(QStringLiteral("P_GRUPOCLI")));
    c.Igual(QStringLiteral("d.docrcaparcod"), p.Inteiro(QStringLiteral("P_RCA")));
    c.Contem(QStringLiteral("d.doc_notafiscal"), p.Texto(QStringLiteral("P_NF")));
    c.Contem(QStringLiteral("d.docnum"), p.Texto(QStringLiteral("P_DOCNUM")));
    c.Contem(QStringLiteral("d.docnn"), p.Texto(QStringLiteral("P_NNUM")));
    c.Igual(QStringLiteral("d.doccarcod"), p.Inteiro(QStringLiteral("P_CARCOD")));
}

// An index choice: the condition of its item (the first item, "Todos", sets none).
void Escolha(TConsultaRelatorio &c, const TParametrosRelatorio &p, const QString &nome,
             const QStringList &condicoes)
{
    // The list is read by position, so it must follow the order of the options shown to the user.
    // With P_SIT = 2 the third entry is used, "not yet due"; 0, a negative index or one past the
    // end adds no condition.
    const int i = p.Indice(nome);
    if (i > 0 && i < condicoes.size() && !condicoes.at(i).isEmpty())
        c.Condicao(condicoes.at(i));
}

// The second value of an entry is an alias of kDocumentos. "Atraso" is the days since the due
// date, held at 0 when the document is not late, and "Total" is docv plus the charge f_calc_juros
// returns: 100.00 with 2.50 of charge shows 102.50.
QList<TColunaRelatorio> ColunasAbertas()
{
    return {{"Vencimento", "docdvenc", 1.7, F::Data},
            {"Emissão", "docdemi", 1.7, F::Data},
            {"Documento", "docnum", 2.0},
            {"NF", "doc_notafiscal", 1.5},
            {"Cliente", "cliente_nome", 5.0},
            {"Vendedor", "rca_nome", 3.0},
            {"Cobrança", "tcdes", 2.5},
            {"Valor", "docv", 2.0, F::Valor, true},
            {"Atraso", "dias_atraso", 1.2, F::Inteiro},
            {"Juros", "juros", 1.8, F::Valor, true},
            {"Total", "total", 2.0, F::Valor, true}};
}

// "Localidade" goes last so that the other groupings keep their positions whether it is offered or
// not. Groupings by a code show the name beside it, and the date grouping has no name column.
QList<TAgrupamentoRelatorio> AgrupamentosAbertos(bool localidade)
{
    QList<TAgrupamentoRelatorio> a = {
        {"Geral", "", "", ""},
        {"Dt.Vencimento", "docdvenc", "", "", F::Data},
        {"Cliente", "cliente", "cliente_nome", "cliente_nome"},
        {"Grupo de Cliente", "cli_cg_codigo", "cg_descricao", "cg_descricao"},
        {"Vendedor", "docrcaparcod", "rca_nome", "rca_nome"},
        {"Cobrança", "doctccod", "tcdes", "tcdes"}};
    if (localidade)
        a << TAgrupamentoRelatorio{"Localidade", "cliloccod", "locdes", "locdes"};
    return a;
}

// The orders end in doccod, which settles ties between rows with the same date, number or client.
// "Nota Fiscal" is appended last for the same reason as "Localidade" above: the earlier positions
// stay the same in both forms.
QList<TOrdemRelatorio> OrdensAbertas(bool notaFiscal)
{
    QList<TOrdemRelatorio> o = {{"Dt.Vencimento", "docdvenc, doccod"},
                                {"Dt.Emissão", "docdemi, doccod"},
                                {"Nº Documento", "docnum, doccod"},
                                {"Cliente", "cliente_nome, docdvenc, doccod"},
                                {"Filial", "docempparcod, docdvenc, doccod"}};
    if (notaFiscal)
        o << TOrdemRelatorio{"Nota Fiscal", "doc_notafiscal, doccod"};
    return o;
}

// One table of labels serves the open and the paid listings, which explains the pairs with one
// label: the open one reads P_COB, P_CONTAG and P_VL where the paid one reads P_TC, P_CONTA and
// P_VALOR. Where options are listed, their order must match the conditions given to Escolha in
// Aberto.
QList<TFiltroRelatorio> FiltrosLinha()
{
    return {
        {"P_EMP", "Empresa", {}},
        {"P_CLI", "Cliente", {}},
        {"P_GRUPOCLI", "Grupo de Cliente", {}},
        {"P_RCA", "Vendedor", {}},
        {"P_SUP", "Supervisor", {}},
        {"P_LOC", "Localidade", {}},
        {"P_NF", "Nota Fiscal", {}},
        {"P_DOCNUM", "Doc/Cheque", {}},
        {"P_NNUM", "Nosso Número", {}},
        {"P_TCTDOC", "Tipo de Cobrança", {}},
        {"P_COB", "Cobrança", {}},
        {"P_TC", "Cobrança", {}},
        {"P_CART", "Carteira", {}},
        {"P_CARTCLI", "Carteira do Cliente", {}},
        {"P_CARCOD", "Carregamento", {}},
        {"P_CONTAG", "Conta Gerencial", {}},
        {"P_CONTA", "Conta Gerencial", {}},
        {"P_CC", "Centro de Custo", {}},
        {"P_AV", "Área de Venda", {}},
        {"P_VL", "Valor", {}},
        {"P_VALOR", "Valor", {}},
        {"P_FUNCBAI", "Funcionário da Baixa", {}},
        {"P_CAIXA", "Caixa", {}},
        {"P_SIT", "Situação", {"Todas", "Vencidas", "A Vencer"}},
        {"P_POSICAO", "Posição", {"Todas", "Efetivadas", "Em Trânsito"}},
        {"P_STA", "Status", {}},
        {"P_STACLI", "Situação do Cliente", {"Todos", "Ativo", "Inativo"}},
        {"P_CUSTODIA", "Custódia", {"Todos", "Custodiados", "Não Custodiados"}},
        {"P_DEPOSITAR", "Depósito", {"Todos", "Depositados", "Não Depositados"}},
        {"P_ANTECIPAR",
         "Antecipação",
         {"Todos", "Antecipados", "Não Antecipados", "Antecipáveis", "Não Antecipáveis"}},
        {"P_ANTECIPARPERIODO",
         "Antecipação - período",
         {"Todos", "Até 15 dias", "Entre 16 e 30 dias", "Entre 31 e 60 dias", "Acima de 60 dias"}},
        {"P_AVALISTA", "Avalista", {"Todos", "Com Avalista", "Sem Avalista"}}};
}

// `cobranca` picks the collection form, with two more columns and its own filters; `excel` changes
// nothing but the handling of P_SIT in the query.
std::shared_ptr<TListagemRelatorio> Aberto(bool cobranca, bool excel)
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = cobranca ? QStringLiteral("Contas a Receber em Aberto - Cobrança")
                         : QStringLiteral("Contas a Receber em Aberto");
    l->Paisagem = true;
    l->Colunas = ColunasAbertas();
    if (cobranca) {
        // Position 7 is "Valor" in ColunasAbertas, so the two inserts give "Cobrança", "Status",
        // "Carteira", "Valor". The second index already counts the column just inserted; a column
        // added earlier in ColunasAbertas moves both.
        l->Colunas.insert(7, {"Status", "docsta", 1.0});
        l->Colunas.insert(8, {"Carteira", "clicartdes", 2.5});
    }
    l->Periodos = {{"Dt.Emissão", "P_DTQD1", "P_DTDE1", "P_DTATE1"},
                   {"Dt.Vencimento", "P_DTQD2", "P_DTDE2", "P_DTATE2"}};
    l->Filtros = FiltrosLinha();
    l->ParametroAgrupamento = QStringLiteral("P_AGRUP");
    l->Agrupamentos = AgrupamentosAbertos(!cobranca);
    l->ParametroOrdem = QStringLiteral("P_CLASSIF");
    l->Ordens = OrdensAbertas(!cobranca);
    // The flags are captured by value because the listing keeps this function and calls it after
    // Aberto has returned.
    l->Consulta = [cobranca, excel](const TParametrosRelatorio &p) {
        TConsultaRelatorio c(kDocumentos);
        // The open statuses bound the whole listing. Later status filters narrow this set and
        // cannot widen it: P_STA = "BA" in the collection form gives no rows.
        c.Em(QStringLiteral("d.docsta"), kAbertos);
        PeriodoRelatorio(c, p, QStringLiteral("1"), QStringLiteral("d.docdemi"));
        PeriodoRelatorio(c, p, QStringLiteral("2"), QStringLiteral("d.docdvenc"));
        FiltrosComuns(c, p);
        c.Igual(QStringLiteral("cli.cliloccod"), p.Inteiro(QStringLiteral("P_LOC")));
        c.Igual(QStringLiteral("tc.tctdoc"), p.Texto(QStringLiteral("P_TCTDOC")));
        c.Em(QStringLiteral("cli.cliclicartcod"), p.Inteiros(QStringLiteral("P_CARTCLI")));
        c.Em(QStringLiteral("d.doctccod"), p.Inteiros(QStringLiteral("P_COB")));
        c.Em(QStringLiteral("d.doc_cart_codigo"), p.Inteiros(QStringLiteral("P_CART")));
        // The spreadsheet form leaves P_SIT unread, so documents overdue and still to fall due
        // come out together. In the other forms a document due today counts as still to fall due.
        if (!excel)
            Escolha(c, p, QStringLiteral("P_SIT"),
                    {QString(), QStringLiteral("cast(d.docdvenc as date) < current_date"),
                     QStringLiteral("cast(d.docdvenc as date) >= current_date")});
        // The collection form ends with its own filters and returns here; the ones below belong to
        // the plain listing, and a filter meant for both has to go above this line.
        if (cobranca) {
            c.Igual(QStringLiteral("d.docsta"), p.Texto(QStringLiteral("P_STA")));
            c.Igual(QStringLiteral("rca.rcasupparcod"), p.Inteiro(QStringLiteral("P_SUP")));
            // A client with no parsit counts as active, while the inactive choice needs an
            // explicit 'I'.
            Escolha(c, p, QStringLiteral("P_STACLI"),
                    {QString(), QStringLiteral("coalesce(p.parsit, 'A') = 'A'"),
                     QStringLiteral("p.parsit = 'I'")});
            return c;
        }
        Escolha(c, p, QStringLiteral("P_POSICAO"),
                {QString(), QStringLiteral("d.docefetdt is not null"),
                 QStringLiteral("d.docefetdt is null")});
        c.Igual(QStringLiteral("d.doc_conta_id"), p.Inteiro(QStringLiteral("P_CONTAG")));
        // The plain <> is enough, because a document with a null status was already left out by
        // the list of open statuses.
        Escolha(c, p, QStringLiteral("P_CUSTODIA"),
                {QString(), QStringLiteral("d.docsta = 'CS'"), QStringLiteral("d.docsta <> 'CS'")});
        Escolha(c, p, QStringLiteral("P_DEPOSITAR"),
                {QString(), QStringLiteral("d.docdepositdt is not null"),
                 QStringLiteral("d.docdepositdt is null")});
        // Choices 3 and 4 split the documents not yet 'AN' by tc.tcantecipavel. The coalesce puts
        // a document without a collection type, or with that mark null, under choice 4; without it
        // such a document would appear in neither.
        Escolha(c, p, QStringLiteral("P_ANTECIPAR"),
                {QString(), QStringLiteral("d.docsta = 'AN'"), QStringLiteral("d.docsta <> 'AN'"),
                 QStringLiteral("d.docsta <> 'AN' and tc.tcantecipavel = 'S'"),
                 QStringLiteral("d.docsta <> 'AN' and coalesce(tc.tcantecipavel, 'N') <> 'S'")});
        // The bands count days from today to the due date: 15 falls in the first, 16 in the
        // second, 61 in the last. An overdue document gives a negative number and so falls in the
        // first.
        Escolha(c, p, QStringLiteral("P_ANTECIPARPERIODO"),
                {QString(), QStringLiteral("cast(d.docdvenc as date) - current_date <= 15"),
                 QStringLiteral("cast(d.docdvenc as date) - current_date between 16 and 30"),
                 QStringLiteral("cast(d.docdvenc as date) - current_date between 31 and 60"),
                 QStringLiteral("cast(d.docdvenc as date) - current_date > 60")});
        c.Igual(QStringLiteral("d.doc_cc_id"), p.Inteiro(QStringLiteral("P_CC")));
        Escolha(c, p, QStringLiteral("P_AVALISTA"),
                {QString(), QStringLiteral("d.docavalistaparcod is not null"),
                 QStringLiteral("d.docavalistaparcod is null")});
        c.Igual(QStringLiteral("cli.cli_av_codigo"), p.Inteiro(QStringLiteral("P_AV")));
        // The value goes in through c.Valor, which returns the text to place in the SQL. The cast
        // brings it to two decimals, so 10.5 is compared as 10.50 for an exact match.
        if (const auto valor = p.Valor(QStringLiteral("P_VL")))
            c.Condicao(QStringLiteral("d.docv = cast(") + c.Valor(*valor) +
                       QStringLiteral(" as numeric(15,2))"));
        // A null docrenparcod reads as 0, so the mark keeps the documents where that code is
        // filled.
        if (p.Sim(QStringLiteral("P_RENE")))
            c.Condicao(QStringLiteral("coalesce(d.docrenparcod, 0) > 0"));
        return c;
    };
    return l;
}

// The fixed document kinds of the paid listing's "Tipo de Cobrança", by index.
const QStringList kTiposQuitados = {"Todos", "AC",   "AF", "AP",  "AR", "BO", "BON", "CART", "CH",
                                    "CHPR",  "CRED", "DC", "DEB", "DF", "DH", "DP",  "VL"};

// `contabil` changes the title and the grouping alone; both forms share columns, orders and query.
std::shared_ptr<TListagemRelatorio> Quitada(bool contabil)
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = contabil ? QStringLiteral("Contas a Receber Quitadas - Contábil")
                         : QStringLiteral("Contas a Receber Quitadas");
    l->Paisagem = true;
    // "Valor Pago" is computed in kDocumentos as docv plus docjurosb less docdescb, with nulls as
    // 0: 100.00, 5.00 and 2.00 give 103.00.
    l->Colunas = {{"Vencimento", "docdvenc", 1.7, F::Data},
                  {"Emissão", "docdemi", 1.7, F::Data},
                  {"Pagamento", "docdpag", 1.7, F::Data},
                  {"Baixa", "docdbai", 1.7, F::Data},
                  {"Documento", "docnum", 1.8},
                  {"NF", "doc_notafiscal", 1.4},
                  {"Cliente", "cliente_nome", 4.2},
                  {"Cobrança", "tcdes", 2.0},
                  {"Funcionário", "funcionario", 2.6},
                  {"Caixa", "cxdes", 2.0},
                  {"Valor", "docv", 1.8, F::Valor, true},
                  {"Valor Pago", "valor_pago", 1.9, F::Valor, true}};
    l->Filtros = FiltrosLinha();
    // Here P_TCTDOC is an index into kTiposQuitados, while the open listing compares the same
    // parameter as the code's text. Both prepended entries stand ahead of the shared ones of the
    // same name.
    l->Filtros.prepend({"P_TCTDOC", "Tipo de Cobrança", kTiposQuitados});
    l->Filtros.prepend({"P_STA", "Status", {}});
    if (contabil) {
        // ParametroAgrupamento stays unset in this form, so the grouping by managerial account is
        // fixed and not the request's to choose.
        l->Agrupamentos = {
            {"Conta Gerencial", "doc_conta_id", "conta_descricao", "conta_descricao"}};
    } else {
        l->ParametroAgrupamento = QStringLiteral("P_AGRUP");
        l->Agrupamentos = {{"Geral", "", "", ""},
                           {"Dt.Pag", "docdpag", "", "", F::Data},
                           {"Dt.Venc", "docdvenc", "", "", F::Data},
                           {"Dt.Emissão", "docdemi", "", "", F::Data},
                           {"Dt.Baixa", "docdbai", "", "", F::Data},
                           {"Cobrança", "doctccod", "tcdes", "tcdes"},
                           {"Cliente", "cliente", "cliente_nome", "cliente_nome"}};
    }
    l->ParametroOrdem = QStringLiteral("P_CLASSIF");
    l->Ordens = {{"Nota Fiscal", "doc_notafiscal, doccod"}, {"Dt.Emissão", "docdemi, doccod"},
                 {"Dt.Vencimento", "docdvenc, doccod"},     {"Dt.Pagamento", "docdpag, doccod"},
                 {"Dt.Baixa", "docdbai, doccod"},           {"Cliente", "cliente_nome, doccod"}};
    // Nothing is captured because the query does not depend on `contabil`.
    l->Consulta = [](const TParametrosRelatorio &p) {
        TConsultaRelatorio c(kDocumentos);
        c.Condicao(QStringLiteral("d.docsta = 'BA'"));
        // Group 1 on the issue (1) or due (2) date, group 2 on the payment (1) or write-off
        // (2) date.
        const int tipo1 = p.Indice(QStringLiteral("P_TPDT1"), 1);
        const int tipo2 = p.Indice(QStringLiteral("P_TPDT2"), 1);
        // Any number other than 2 takes the first date of its group, so an unexpected P_TPDT1
        // filters by issue and an unexpected P_TPDT2 by payment.
        PeriodoRelatorio(c, p, QStringLiteral("1"),
                         tipo1 == 2 ? QStringLiteral("d.docdvenc") : QStringLiteral("d.docdemi"));
        PeriodoRelatorio(c, p, QStringLiteral("2"),
                         tipo2 == 2 ? QStringLiteral("d.docdbai") : QStringLiteral("d.docdpag"));
        FiltrosComuns(c, p);
        const int tipoDoc = p.Indice(QStringLiteral("P_TCTDOC"));
        if (tipoDoc > 0 && tipoDoc < kTiposQuitados.size())
            c.Igual(QStringLiteral("tc.tctdoc"), kTiposQuitados.at(tipoDoc));
        c.Igual(QStringLiteral("d.docfunparcod"), p.Inteiro(QStringLiteral("P_FUNCBAI")));
        c.Em(QStringLiteral("d.doc_conta_id"), p.Inteiros(QStringLiteral("P_CONTA")));
        c.Em(QStringLiteral("d.doctccod"), p.Inteiros(QStringLiteral("P_TC")));
        c.Igual(QStringLiteral("d.doc_cc_id"), p.Inteiro(QStringLiteral("P_CC")));
        // The rows are already held to status 'BA', so comparing the status with "AN" would find
        // nothing; a filled docantecipdt tells that the document was anticipated. Other values of
        // P_STA add no condition.
        if (p.Texto(QStringLiteral("P_STA")).toUpper() == QLatin1String("AN"))
            c.Condicao(QStringLiteral("d.docantecipdt is not null"));
        if (const auto valor = p.Valor(QStringLiteral("P_VALOR")))
            c.Condicao(QStringLiteral("d.docv = cast(") + c.Valor(*valor) +
                       QStringLiteral(" as numeric(15,2))"));
        c.Igual(QStringLiteral("d.docdonocxcod"), p.Inteiro(QStringLiteral("P_CAIXA")));
        return c;
    };
    return l;
}

} // namespace

std::shared_ptr<TListagemRelatorio> ListagemCRecebAberto(bool cobranca, bool excel)
{
    return Aberto(cobranca, excel);
}

std::shared_ptr<TListagemRelatorio> ListagemCRecebQuitada(bool contabil)
{
    return Quitada(contabil);
}

// The names are the keys by which a report is asked for. The two collection entries are separate
// listings built by the same function and differ in whether P_SIT is applied.
void RegistrarRelatoriosReceber()
{
    RegistrarListagemRelatorio(QStringLiteral("ov_creceb_aberto"), Aberto(false, false));
    RegistrarListagemRelatorio(QStringLiteral("ov_creceb_aberto_cob"), Aberto(true, false));
    RegistrarListagemRelatorio(QStringLiteral("ov_creceb_aberto_cob_excel"), Aberto(true, true));
    RegistrarListagemRelatorio(QStringLiteral("ov_creceb_quitada"), Quitada(false));
    RegistrarListagemRelatorio(QStringLiteral("ov_creceb_quitada_contabil"), Quitada(true));
}
