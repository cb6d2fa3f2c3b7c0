// The payables listings on a small fixture: a paid title split 60/40 between two centres (one
// of its instalments still open), a pending title paid whole, the value and observation
// patterns, and each grouping's subtotals against hand-written sums.
#include "reports/tests/RelatoriosTestSupport.h"

#include "core/printing/ListagemRelatorio.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "reports/RelatoriosPagar.h"

namespace {

// Runs the payables listings against rows in the test database and compares the text of their
// subtotal and total lines with expected sums. Suite setup prepares the shared rows once, and the
// tests then read them, one of them adding a separate company of its own. A test usually gets a
// listing, builds a request of NAME=value strings and hands both to Somas, which runs the listing
// and picks one column out of its lines. Expected numbers pass through Valor, so both sides are
// compared as formatted cell text and not as floating-point numbers. The ordering test reads the
// lines itself, because there the sequence matters and not the sums.
class RelatoriosPagarTest : public RelatoriosTest
{
protected:
    // GoogleTest calls this once, before the first test of the suite. It hides the base class's
    // function of the same name, so the base setup runs only because it is called here, and it
    // comes before the payables rows are added.
    static void SetUpTestSuite()
    {
        RelatoriosTest::SetUpTestSuite();
        CriaPagar();
    }

    // The extras are appended to a base of user 1, company 7100 and both date switches set to S,
    // so a test names only what it varies. A request for another company has to be built by hand,
    // as SubtotaisIguaisAoSQL does.
    static TParametrosRelatorio Pedido(const char *relatorio, const QStringList &extras)
    {
        return TParametrosRelatorio(
            QString::fromLatin1(relatorio),
            QStringList{QStringLiteral("P_USU=1"), QStringLiteral("P_EMP=7100"),
                        QStringLiteral("P_DTQD1=S"), QStringLiteral("P_DTQD2=S")} +
                extras);
    }

    // Finds the column by its field name, so the tests do not depend on the order of the columns.
    // The callers index Celulas with the result directly, so the field must exist in the listing;
    // -1 is not a usable index.
    static int Coluna(const TListagemRelatorio &l, const QString &campo)
    {
        for (int i = 0; i < l.Colunas.size(); ++i)
            if (l.Colunas.at(i).Campo == campo)
                return i;
        return -1;
    }

    // The subtotals (sorted) and the total of a column.
    static std::pair<QStringList, QString> Somas(const TListagemRelatorio &l,
                                                 const TParametrosRelatorio &p, const char *campo)
    {
        const int coluna = Coluna(l, QString::fromLatin1(campo));
        QStringList subtotais;
        // Stays a null string when the listing yields no Total line, which is how a request that
        // matches nothing is recognised in PadroesDeValorEObservacao.
        QString total;
        for (const TLinhaListagem &linha : l.Linhas(p)) {
            if (linha.Tipo == TLinhaListagem::Subtotal)
                subtotais << linha.Celulas.at(coluna);
            else if (linha.Tipo == TLinhaListagem::Total)
                total = linha.Celulas.at(coluna);
        }
        // The order is that of the text, not of the amounts: 128 sorts before 52. An expected list
        // with more than one value must be formatted first and sorted the same way.
        subtotais.sort();
        return {subtotais, total};
    }

    static QString Valor(double v)
    {
        return TListagemRelatorio::TextoCelula(Variant(v), TFormatoColunaRelatorio::Valor);
    }
};

// Paid payables: every grouping's subtotals and total against the hand-written sums.
TEST_F(RelatoriosPagarTest, QuitadasPorAgrupamento)
{
    const auto l = ListagemCPagQuitada();
    // Grouping 0 prints no subtotals, only the total. Under each of the groupings 1 to 8 the paid
    // rows (100 + 50) share one key, so a single subtotal equals the total of 150.
    const struct
    {
        int Agrup;
        QList<double> Subtotais;
    } casos[] = {{0, {}},    {1, {150}}, {2, {150}}, {3, {150}}, {4, {150}},
                 {5, {150}}, {6, {150}}, {7, {150}}, {8, {150}}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Agrup);
        const auto [subtotais, total] =
            Somas(*l, Pedido("ov_conta_pag_quitada", {QStringLiteral("P_AGRUP=%1").arg(c.Agrup)}),
                  "docv");
        QStringList esperados;
        for (double v : c.Subtotais)
            esperados << Valor(v);
        EXPECT_EQ(subtotais, esperados);
        EXPECT_EQ(total, Valor(150));
    }
}

// A company of its own with paid payables of two suppliers, two accounts of two groups, two
// centres, two collection types and three dates (interest and discount in the paid value):
// every grouping's subtotals and total equal the hand-written statement's sums.
TEST_F(RelatoriosPagarTest, SubtotaisIguaisAoSQL)
{
    // The statements run in order of dependence: company, account group, account, then the
    // documents that carry their codes. Four documents are paid payables, 10.10 + 20.20 + 30.30 +
    // 40.40 = 101.00. The other two must stay out of every sum: 99 has status LA and 77 is of type
    // CRC. The conflict clause lets the test run again on a database that already holds the rows.
    for (const char *sql :
         {"insert into par (parcod, pardes, parcnpjcpf) values (7105, 'EMPRESA SOMAS', "
          "'11222333000424') on conflict do nothing",
          "insert into emp (empparcod) values (7105) on conflict do nothing",
          "insert into grupo_conta (gc_id, gc_descricao) values (7212, 'OUTRAS REL') on "
          "conflict do nothing",
          "insert into conta (conta_id, conta_descricao, conta_tipo, conta_gc_id) values "
          "(7202, 'FRETE REL', 'D', 7212) on conflict do nothing",
          "insert into doc (doccod, docempparcod, doctipo, docsta, docdevparcod, docv, "
          "docjurosb, docdescb, docnum, doc_notafiscal, doc_conta_id, doc_cc_id, doctccod, "
          "docdemi, docdvenc, docdpag, docdbai) values "
          "(720201, 7105, 'CPF', 'BA', 7130, 10.10, 1.5, null, 'S1', '11', 7201, 7222, 7191, "
          "current_date - 30, current_date - 2, current_date - 1, current_date - 1), "
          "(720202, 7105, 'CPF', 'BA', 7130, 20.20, null, 0.7, 'S2', '12', 7202, 7223, 7192, "
          "current_date - 30, current_date - 1, current_date - 1, current_date), "
          "(720203, 7105, 'CPF', 'BA', 7102, 30.30, null, null, 'S3', '13', 7202, 7222, 7191, "
          "current_date - 20, current_date - 1, current_date, current_date), "
          "(720204, 7105, 'CPO', 'BA', 7102, 40.40, 2, 1, 'S4', '14', 7201, null, null, "
          "current_date - 10, current_date, current_date, current_date), "
          "(720205, 7105, 'CPF', 'LA', 7102, 99, null, null, 'S5', '15', 7201, 7222, 7191, "
          "current_date, current_date, null, null), "
          "(720206, 7105, 'CRC', 'BA', 7102, 77, null, null, 'S6', '16', 7201, 7222, 7191, "
          "current_date, current_date, current_date, current_date) on conflict do nothing"})
        ExecutaSQL(QString::fromUtf8(sql));
    const auto l = ListagemCPagQuitada();
    // The position in this array is the P_AGRUP value, so the entries must stay in the order of
    // the listing's groupings. Null keys form a group of their own: by d.doc_cc_id the subtotals
    // are 40.40 (7222), 20.20 (7223) and 40.40 for the document without a centre.
    const char *const chaves[] = {"d.docempparcod",
                                  "cast(d.docdpag as date)",
                                  "cast(d.docdvenc as date)",
                                  "cast(d.docdemi as date)",
                                  "d.doctccod",
                                  "d.docdevparcod",
                                  "d.doc_conta_id",
                                  "ct.conta_gc_id",
                                  "d.doc_cc_id"};
    // The bound must match the number of entries in chaves, which is indexed with the same
    // variable.
    for (int agrup = 0; agrup < 9; ++agrup) {
        SCOPED_TRACE(agrup);
        // Pedido is not used here because it would send company 7100.
        const auto pedido = TParametrosRelatorio(
            QStringLiteral("ov_conta_pag_quitada"),
            {QStringLiteral("P_EMP=7105"), QStringLiteral("P_DTQD1=S"), QStringLiteral("P_DTQD2=S"),
             QStringLiteral("P_AGRUP=%1").arg(agrup)});
        // The paid payables of the company, summed by the grouping's key.
        const auto porChave = AbreConsultaSQL(
            QStringLiteral("select sum(d.docv) as valor, sum(d.docv + coalesce(d.docjurosb, 0) - "
                           "coalesce(d.docdescb, 0)) as pago from doc d left join conta ct on "
                           "ct.conta_id = d.doc_conta_id where d.docempparcod = 7105 and "
                           "d.docsta = 'BA' and d.doctipo like 'CP%' group by ") +
            QString::fromLatin1(chaves[agrup]));
        QStringList valores, pagos;
        for (porChave->First(); !porChave->Eof(); porChave->Next()) {
            valores << Valor(porChave->FieldByName(QStringLiteral("valor")).AsFloat());
            pagos << Valor(porChave->FieldByName(QStringLiteral("pago")).AsFloat());
        }
        // GROUP BY promises no row order, so both lists are sorted as text, as Somas does. Sorting
        // them apart loses the pairing of value and paid value, hence each column is checked
        // separately. Equal subtotals are kept: by account both groups sum to 50.50, and a listing
        // that printed only one would fail.
        valores.sort();
        pagos.sort();
        const auto [subtotais, total] = Somas(*l, pedido, "docv");
        const auto [subtotaisPagos, totalPago] = Somas(*l, pedido, "valor_pago");
        // For grouping 0 the query still returns one row, the company's, but the listing prints no
        // subtotal, so an empty list is expected.
        EXPECT_EQ(subtotais, agrup == 0 ? QStringList() : valores);
        EXPECT_EQ(subtotaisPagos, agrup == 0 ? QStringList() : pagos);
        EXPECT_EQ(total, Valor(RetornaValorSQL(
                                   QStringLiteral("select sum(docv) from doc where docempparcod = "
                                                  "7105 and docsta = 'BA' and doctipo like 'CP%'"))
                                   .AsFloat()));
        // 101.00 + 3.50 interest - 1.70 discount = 102.80. Without coalesce a null interest or
        // discount would make the whole row null and sum would skip it, leaving only 41.40 from
        // the last paid document.
        EXPECT_EQ(totalPago,
                  Valor(RetornaValorSQL(
                            QStringLiteral("select sum(docv + coalesce(docjurosb, 0) - "
                                           "coalesce(docdescb, 0)) from doc where docempparcod = "
                                           "7105 and docsta = 'BA' and doctipo like 'CP%'"))
                            .AsFloat()));
    }
}

// The patterns the screen sends are bound: a quote in the observation finds text with a quote.
TEST_F(RelatoriosPagarTest, PadroesDeValorEObservacao)
{
    const auto l = ListagemCPagQuitada();
    // The percent signs in P_VL and P_OBS act as wildcards. P_VL=0 does not narrow the result,
    // since the rent title of 100 is still found beside it. A Total of 0 marks a request that
    // should match nothing.
    const struct
    {
        QStringList Extras;
        double Total;
    } casos[] = {
        {{QStringLiteral("P_VL=%100%")}, 100},
        {{QStringLiteral("P_OBS=%d'água%")}, 50},
        {{QStringLiteral("P_OBS=%aluguel%"), QStringLiteral("P_VL=0")}, 100},
        {{QStringLiteral("P_VL=%10.5%")}, 0},
        {{QStringLiteral("P_NOTAINI=902"), QStringLiteral("P_NOTAFIM=999")}, 50},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Extras.join(' ').toStdString());
        const auto [subtotais, total] = Somas(*l, Pedido("ov_conta_pag_quitada", c.Extras), "docv");
        // With no match the listing is expected to have no Total line at all, not one showing
        // zero, so the comparison is with an empty string.
        EXPECT_EQ(total, c.Total > 0 ? Valor(c.Total) : QString());
    }
}

// By the split: the 60/40 title counts in both centres with its shares, open instalment
// included; the pending title only under "Pendentes"; the account-group listing groups the
// same shares by centre level.
TEST_F(RelatoriosPagarTest, RateioPorCentroDeCusto)
{
    // The flag picks the form: false lists by cost centre, true by account group. Both objects
    // must outlive the table below, which holds plain pointers to them.
    const auto cc = ListagemCPagRateio(false);
    const auto gc = ListagemCPagRateio(true);
    // The shares come from 100 split 60/40, 30 split 18/12 and 50 wholly in LOJA. P_SITCONTA=1
    // drops the 50, leaving 78 and 52. Limiting the centre to 7223 keeps only that centre's
    // shares, so the total is 52 and not the full 130 of the split title.
    const struct
    {
        const TListagemRelatorio *Listagem;
        const char *Relatorio;
        QStringList Extras;
        QList<double> Subtotais;
        double Total;
    } casos[] = {
        // LOJA: 60 + 18 + 50; DEPOSITO: 40 + 12.
        {cc.get(), "ov_conta_pag_centro_custo", {}, {128, 52}, 180},
        {cc.get(), "ov_conta_pag_centro_custo", {QStringLiteral("P_SITCONTA=1")}, {78, 52}, 130},
        {cc.get(), "ov_conta_pag_centro_custo", {QStringLiteral("P_SITCONTA=2")}, {50}, 50},
        {cc.get(),
         "ov_conta_pag_centro_custo",
         {QStringLiteral("P_CCRINI=7223"), QStringLiteral("P_CCRFIM=7223")},
         {52},
         52},
        {gc.get(), "ov_conta_pag_grupo_conta", {QStringLiteral("P_AGRUP=0")}, {128, 52}, 180},
        {gc.get(), "ov_conta_pag_grupo_conta", {QStringLiteral("P_AGRUP=1")}, {180}, 180},
        {gc.get(), "ov_conta_pag_grupo_conta", {QStringLiteral("P_AGRUP=2")}, {128, 52}, 180},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.Relatorio) + " " + c.Extras.join(' ').toStdString());
        const auto [subtotais, total] =
            Somas(*c.Listagem, Pedido(c.Relatorio, c.Extras), "rateio_valor");
        QStringList esperados;
        for (double v : c.Subtotais)
            esperados << Valor(v);
        // Needed because the table lists amounts in any order: 78 and 52 must become 52, 78 to
        // match the sorted result of Somas.
        esperados.sort();
        EXPECT_EQ(subtotais, esperados);
        EXPECT_EQ(total, Valor(c.Total));
    }
}

// "P_CLASSIFORDEM" turns the ordering around inside each group; the groups keep their order.
TEST_F(RelatoriosPagarTest, OrdemCrescenteOuDecrescente)
{
    const auto quitada = ListagemCPagQuitada();
    const auto cc = ListagemCPagRateio(false);
    // Flattens a listing into one string, so a single comparison covers the order of the
    // documents, the group boundaries and any extra or missing line.
    const auto documentos = [](const TListagemRelatorio &l, const char *relatorio,
                               const QStringList &extras) {
        const int coluna = Coluna(l, QStringLiteral("docnum"));
        QStringList d;
        // A detail line gives its document number; other lines give the first word of their first
        // cell, so a supplier heading becomes "Fornecedor:" whatever name follows.
        for (const TLinhaListagem &linha : l.Linhas(Pedido(relatorio, extras)))
            d << (linha.Tipo == TLinhaListagem::Detalhe ? linha.Celulas.at(coluna)
                                                        : linha.Celulas.at(0).section(' ', 0, 0));
        return d.join(' ');
    };
    // P1 and P3 appear under both centres because each share prints its own detail line. The
    // ascending run P1 P3 P2 shows that P_CLASSIF=0 does not sort by document number.
    const struct
    {
        const TListagemRelatorio *Listagem;
        const char *Relatorio;
        QStringList Extras;
        const char *Documentos;
    } casos[] = {
        {quitada.get(), "ov_conta_pag_quitada", {"P_CLASSIF=0", "P_CLASSIFORDEM=A"}, "P1 P2 Total"},
        {quitada.get(), "ov_conta_pag_quitada", {"P_CLASSIF=0", "P_CLASSIFORDEM=D"}, "P2 P1 Total"},
        {quitada.get(),
         "ov_conta_pag_quitada",
         {"P_AGRUP=5", "P_CLASSIF=0", "P_CLASSIFORDEM=D"},
         "Fornecedor: P2 P1 Subtotal Total"},
        // The centres by name: DEPOSITO (P1, P3), then LOJA (P1, P3, P2).
        {cc.get(),
         "ov_conta_pag_centro_custo",
         {"P_CLASSIF=0", "P_CLASSIFORDEM=A"},
         "Centro P1 P3 Subtotal Centro P1 P3 P2 Subtotal Total"},
        {cc.get(),
         "ov_conta_pag_centro_custo",
         {"P_CLASSIF=0", "P_CLASSIFORDEM=D"},
         "Centro P3 P1 Subtotal Centro P2 P3 P1 Subtotal Total"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.Relatorio) + " " + c.Extras.join(' ').toStdString());
        EXPECT_EQ(documentos(*c.Listagem, c.Relatorio, c.Extras), QString::fromUtf8(c.Documentos));
    }
}

// The summary: count and value per presentation, the pending title counted too.
TEST_F(RelatoriosPagarTest, ResumoPorApresentacao)
{
    const auto l = ListagemCPagResumo();
    for (const char *apr :
         {"P_APR=1", "P_APR=2", "P_APR=3", "P_APR=4", "P_APR=5", "P_APR=6", "P_APR=7"}) {
        SCOPED_TRACE(apr);
        // Built by hand because this report takes a single P_DTQD in place of the pair that Pedido
        // sends. The presentation may change the grouping but not the total: 100 + 30 + 50 = 180,
        // each document counted whole and not by its shares.
        const auto pedido = TParametrosRelatorio(
            QStringLiteral("ov_cpag_resumo"),
            {QStringLiteral("P_USU=1"), QStringLiteral("P_EMP=7100"), QStringLiteral("P_DTQD=S"),
             QStringLiteral("P_FORN=7130"), QString::fromLatin1(apr)});
        const auto [subtotais, total] = Somas(*l, pedido, "valor");
        EXPECT_EQ(total, Valor(180));
    }
    // "A Vencer": only the open instalment, due today.
    const auto [s, aVencer] =
        Somas(*l,
              TParametrosRelatorio(QStringLiteral("ov_cpag_resumo"),
                                   {QStringLiteral("P_USU=1"), QStringLiteral("P_EMP=7100"),
                                    QStringLiteral("P_DTQD=S"), QStringLiteral("P_FORN=7130"),
                                    QStringLiteral("P_SIT=2")}),
              "valor");
    // An instalment due today still counts as not yet overdue; the paid 100 and 50 drop out.
    EXPECT_EQ(aVencer, Valor(30));
}

} // namespace
