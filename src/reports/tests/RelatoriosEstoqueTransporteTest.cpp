// The listings of the stock and transport screens on the small stock fixture, each against a
// statement written by hand, and drawn to PDF with the company header and the filter line.
#include "reports/tests/EstoqueTestSupport.h"

#include "core/printing/ListagemRelatorio.h"
#include "reports/RelatoriosEstoqueTransporte.h"
#include "testsupport/PdfProbe.h"

#include <QTemporaryDir>

namespace {

constexpr int InventarioRel = 7591;
constexpr int OutroInventario = 7592;

// The three products do different jobs: rice (7501) and beans (7502) are in line, while the oil
// (7503) is out of line, so a listing that filters on estforalinha drops it and the others still
// show it. The expected totals in the tests are worked from the quantities inserted here, so a
// changed row has to be followed into the literal figures and the PDF texts.
class RelatoriosEstoqueTransporteTest : public EstoqueTest
{
protected:
    // GoogleTest runs this once before the first test of the suite, so the tests share one set of
    // rows and none may depend on having changed them.
    static void SetUpTestSuite()
    {
        // A static SetUpTestSuite here hides the base one, which GoogleTest then does not call by
        // itself. It has to run first because the statements below update stock of company 7100
        // and refer to products, units and parties that they do not create.
        EstoqueTest::SetUpTestSuite();
        // Inventory 7591 marks the whole set as present: when it is found nothing below runs,
        // which keeps the inserts from repeating their keys. A statement added to the list
        // therefore has no effect on a database that already holds 7591.
        if (ExisteRegistroSQL(QStringLiteral("select 1 from inventario where inv_id = 7591")))
            return;
        // Order matters: a heading row comes before the rows that carry its code, such as opnf,
        // then nf, then nfi, then the check in entrcega that points to invoice 759602. The case
        // expressions in the two est updates set a value for the company's other products too, so
        // pending stock is exactly 6 of rice and 4 of oil, and 0 elsewhere.
        const char *const linhas[] = {
            // The beans are not available for sale.
            "update est set estdispven = case estprocod when 7502 then 'N' else 'S' end where "
            "estempparcod = 7100",
            "insert into inventario (inv_id, inv_empparcod, inv_dt, inv_sta, inv_parcial) values "
            "(7591, 7100, now(), 'AB', 'N'), (7592, 7100, now() - interval '9 days', 'FN', 'N')",
            // Rice counted twice, beans once, the oil (out of line) left out of every listing.
            "insert into itens_inventario (i_inv_id, i_proid, i_estempparcod, i_qtde1, i_qtde2, "
            "i_qtdecont, i_dif_estoque, i_dif_estoque_cont) values (7591, 7501, 7100, 31, 30, 28, "
            "1, 0), (7591, 7502, 7100, 2, null, null, 2, null), (7591, 7503, 7100, 12, 12, 12, 0, "
            "0), (7592, 7501, 7100, 99, 99, 99, 69, 71)",
            // Two adjustments: rice in and beans out; the oil out in another one.
            "insert into ajusteest (ajusteestcod, ajusteestempparcod, ajusteestcadusuparcod, "
            "ajusteestcadhorario, ajusteestmotivo, ajusteestesp) values (7593, 7100, 7110, "
            "'2026-03-02 10:15', 'QUEBRA NO DEPOSITO', 'GC'), (7594, 7100, 7110, '2026-03-03 "
            "08:00', 'OUTRO', 'G')",
            "insert into ajusteesti (ajusteestiajusteestcod, ajusteestiprocod, ajusteestiuvecod, "
            "ajusteestiuvedes, ajusteestiuveun, ajusteestiuvemult, ajusteestinatureza, "
            "ajusteestiqtde) values (7593, 7501, 7501, 'FARDO E', 'FD', 1, 'E', 5), (7593, 7502, "
            "7503, 'PACOTE E', 'PC', 1, 'S', 2), (7593, 7503, 7504, 'LATA E', 'LT', 1, 'E', 4), "
            "(7594, 7503, 7504, 'LATA E', 'LT', 1, 'S', 1)",
            // The oil made of half a bale of rice and a quarter of a bag of beans, plus energy.
            "update uve_base set uvepesobruto = 30 where uvecod = 7501",
            // Transfers to the beta party: rice and beans out, rice back; one deleted, one a
            // work copy, one out of the period.
            "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (7596, 'TRANSF "
            "SAIDA E', 'S', 'TF'), (7597, 'TRANSF ENTRADA E', 'E', 'TF')",
            "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
            "nfdtemi, nfcadhorario, nfvl) values (759601, 7100, 7102, 75961, '1', 7596, 'FT', "
            "'2026-03-02 10:00', now(), 0), (759602, 7100, 7102, 75962, '1', 7597, 'FT', "
            "'2026-03-05', now(), 0), (759603, 7100, 7102, 75963, '1', 7596, 'EX', '2026-03-05', "
            "now(), 0), (-759604, 7100, 7102, 75964, '1', 7596, 'FT', '2026-03-05', now(), 0), "
            "(759605, 7100, 7102, 75965, '1', 7596, 'FT', '2026-04-01', now(), 0)",
            "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, nfiuvemult) values (759601, "
            "1, 7501, 3, 6), (759601, 2, 7502, 2, 1), (759602, 1, 7501, 1, 6), (759603, 1, 7501, "
            "100, 1), (-759604, 1, 7502, 50, 1), (759605, 1, 7502, 7, 1)",
            // A blind check of the second transfer: rice counted, beans not yet.
            "insert into entrcega (entrcegacodigo, entrceganfcod, entrcegasta) values (7598, "
            "759602, 'P')",
            "insert into entrcegai (entrcegaientrcegacodigo, entrcegaiprocod, entrcegaiuvecod, "
            "entrcegaiqtdenf, entrcegaiqtdeconfer, entrcegaiqtdedevol) values (7598, 7501, 7501, "
            "4, 5, 1), (7598, 7502, 7503, 2, 0, 0)",
            // Rice and oil pending release.
            "update est set estqtdepend = case estprocod when 7501 then 6 when 7503 then 4 else "
            "0 end where estempparcod = 7100",
            "insert into promp (prompprocod, prompmpcod, prompmpqtde) values (7503, 7501, 0.5), "
            "(7503, 7502, 0.25)",
            "insert into icp (icpcod, icpdes) values (7595, 'ENERGIA E')",
            "insert into proicp (proicpprocod, proicpicpcod, proicpv) values (7503, 7595, 1.2)",
        };
        for (const char *sql : linhas)
            ExecutaSQL(QString::fromUtf8(sql));
    }
};

// The inventory's items as the count control screen lists them, by the screen's own statement
// over the inventory, its filters bound; the count sheet the same products without figures.
TEST_F(RelatoriosEstoqueTransporteTest, InventarioEContagem)
{
    // The same listing object answers all the cases below, so a filter kept from one request would
    // show up as wrong rows in a later one.
    const auto inventario = ListagemInventario();
    // These names select the listing's columns and are also the aliases in the expected statement.
    // Their order gives the order of the cells in the literal rows at the end of the test.
    const QStringList campos = {"procod",  "i_qtde1",     "i_qtde2",       "dif_contagens",
                                "estqtde", "estqtdecont", "i_dif_estoque", "i_dif_estoque_cont"};
    // %1 is the inventory code and %2 an extra condition, empty when the filters should not narrow
    // the result. A missing count is taken as zero in dif_contagens only, so the beans give 2 - 0
    // = 2 while their i_qtde2 stays blank. The estforalinha condition is what removes the oil.
    const QString esperado = QStringLiteral(
        "select i_proid as procod, i_qtde1, i_qtde2, coalesce(i_qtde1,0) - coalesce(i_qtde2,0) as "
        "dif_contagens, estqtde, estqtdecont, i_dif_estoque, i_dif_estoque_cont from "
        "itens_inventario join est on estempparcod = i_estempparcod and estprocod = i_proid and "
        "coalesce(estforalinha,'N') = 'N' join pro on procod = i_proid where i_inv_id = %1 %2 "
        "order by prodes, i_proid");
    // Pecas is the request as the listing receives it, Condicao the same filter written by hand,
    // and Linhas the number of rows expected. P_DISPVEN=N has no condition and still gives two
    // rows, rice marked S and beans marked N: it means no restriction, not "only those not for
    // sale". The cases with "and false" expect an empty listing.
    const struct
    {
        QStringList Pecas;
        QString Condicao;
        int Linhas;
    } casos[] = {
        {{"P_INVCOD=7591"}, {}, 2},
        {{"P_INVCOD=7592"}, {}, 1},
        {{"P_INVCOD=0"}, "and false", 0},
        {{"P_INVCOD=7591", "P_FORN=7550"}, "and procod = 7501", 1},
        {{"P_INVCOD=7591", "P_DISPVEN=S"}, "and estdispven = 'S'", 1},
        {{"P_INVCOD=7591", "P_DISPVEN=N", "P_DEPP=7501", "P_MARCA=7541"}, {}, 2},
        {{"P_INVCOD=7591", "P_SCAT=7531"}, "and proscatcod = 7531", 1},
        {{"P_INVCOD=7591", "P_FAM=7599"}, "and false", 0},
    };
    for (const auto &c : casos) {
        // The joined filters are added to any failure message in this pass, which tells the cases
        // apart.
        SCOPED_TRACE(c.Pecas.join(QLatin1Char('&')).toStdString());
        // Drops the nine characters of "P_INVCOD=", so "P_INVCOD=7591" becomes "7591". This needs
        // P_INVCOD to stay the first piece of each case.
        const QString invcod = c.Pecas.first().mid(9);
        const auto linhas = Linhas(*inventario, "ov_inventario", c.Pecas, campos);
        // The lists are compared in order, so this checks the sorting by description as well as
        // the cells.
        EXPECT_EQ(linhas, TabelaSQL(esperado.arg(invcod, c.Condicao), campos));
        // The fixed count catches what the comparison cannot: a listing and a statement that are
        // both empty, or both too wide, would still be equal.
        EXPECT_EQ(linhas.size(), c.Linhas);
        // The expected inventory rows become a subquery, so both listings are held to the same set
        // of products. The sort is repeated outside because the order of a subquery does not carry
        // over to the joined result, and the column for the count is null since it is filled in by
        // hand.
        EXPECT_EQ(Linhas(*ListagemContagemInventario(), "ov_contagem_estoque_inventario", c.Pecas,
                         {"procod", "uvedes", "proref", "contagem"}),
                  TabelaSQL(QStringLiteral("select procod, uvedes, proref, null as contagem "
                                           "from (%1) x join pro using (procod) join uve_base "
                                           "on uveprocod = procod and uvetipo = 'P' order by "
                                           "prodes")
                                .arg(esperado.arg(invcod, c.Condicao)),
                            {"procod", "uvedes", "proref", "contagem"}));
    }
    // The screen's figures, literally: rice counted 31 and 30 against 30 in stock, beans once,
    // 2 against 12.
    EXPECT_EQ(
        Linhas(*inventario, "ov_inventario", {"P_INVCOD=7591"}, campos),
        (QList<QStringList>{{"7501.00", "31.00", "30.00", "1.00", "30.00", "28.00", "1.00", "0.00"},
                            {"7502.00", "2.00", "", "2.00", "12.00", "17.00", "2.00", ""}}));
}

// Both drawn to PDF: the company header, the title, the filter line, the rows and the totals.
TEST_F(RelatoriosEstoqueTransporteTest, InventarioEmPdf)
{
    // The directory and its PDFs are deleted when this object goes out of scope, so the text and
    // the saved artefact have to be taken within the test.
    QTemporaryDir dir;
    // Supplier 7550 narrows inventory 7591 to the rice, hence "1 registro" in both totals. 31,000
    // is its first count and 28,000 its accounting count; the count sheet is checked for its
    // headings and product data instead.
    const struct
    {
        std::shared_ptr<TListagemRelatorio> Listagem;
        const char *Nome;
        QStringList Textos;
    } casos[] = {
        {ListagemInventario(),
         "ov_inventario",
         {"Inventário: 7591; Fornecedor: 7550", "ARROZ E", "FARDO E", "Dif. Contábil", "31,000",
          "28,000", "Total geral (1 registro)", "fl. 1/1"}},
        {ListagemContagemInventario(),
         "ov_contagem_estoque_inventario",
         {"Lista de Produtos para Contagem", "Inventário: 7591; Fornecedor: 7550", "ARROZ E", "ARZ",
          "Contagem", "Total geral (1 registro)", "fl. 1/1"}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nome);
        const QString pdf = dir.filePath(QString::fromLatin1(c.Nome) + QStringLiteral(".pdf"));
        c.Listagem
            ->Documento(TParametrosRelatorio(QString::fromLatin1(c.Nome),
                                             {"P_INVCOD=7591", "P_FORN=7550", "P_EMP=7100"}))
            .SaveToPdf(pdf);
        const QString texto = PdfProbe::Text(pdf);
        for (const QString &t : c.Textos)
            EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
        // The beans belong to the same inventory, so their absence shows that the supplier filter
        // reached the drawn document and not just its filter line.
        EXPECT_FALSE(texto.contains(QStringLiteral("FEIJAO E"))) << texto.toStdString();
        // The oil is kept out by being out of line, whatever the supplier.
        EXPECT_FALSE(texto.contains(QStringLiteral("OLEO E"))) << texto.toStdString();
        // The count sheet shows no figure to the counter.
        if (c.Listagem->Colunas.size() == 6) {
            // Six columns is how the loop recognises the count sheet, so that number has to follow
            // any change to the sheet's columns or this check no longer runs. 30 is both the
            // second count and the stock of rice, so one text covers both figures.
            EXPECT_FALSE(texto.contains(QStringLiteral("30,000"))) << texto.toStdString();
        }
        PdfProbe::SaveArtefact(pdf, 1, QString::fromLatin1(c.Nome));
    }
}

// An adjustment's items under its heading, entries and exits summed apart; the other
// adjustment's left out.
TEST_F(RelatoriosEstoqueTransporteTest, AjusteEstoque)
{
    const auto l = ListagemAjusteEstoque();
    const QStringList campos = {"procod", "uvedes", "natureza", "entrada", "saida"};
    // The quantity goes to one of two columns by its nature and the other stays null, not zero,
    // which is why the literal rows below have an empty cell. The sort is by product description,
    // not by the order of insertion.
    const QString esperado = QStringLiteral(
        "select ajusteestiprocod as procod, ajusteestiuvedes as uvedes, case ajusteestinatureza "
        "when 'E' then 'Entrada' else 'Saída' end as natureza, case when ajusteestinatureza = "
        "'E' then ajusteestiqtde end as entrada, case when ajusteestinatureza = 'S' then "
        "ajusteestiqtde end as saida from ajusteesti join pro on procod = ajusteestiprocod where "
        "ajusteestiajusteestcod = %1 order by prodes");
    // Code 0 matches no adjustment, so the listing must come back empty rather than fall back to
    // all adjustments.
    for (const char *cod : {"7593", "7594", "0"}) {
        SCOPED_TRACE(cod);
        EXPECT_EQ(Linhas(*l, "ov_ajuste_estoque", {QStringLiteral("P_AJUSTECOD=") + cod}, campos),
                  TabelaSQL(esperado.arg(QString::fromLatin1(cod)), campos));
    }
    // The oil appears here although it is out of line: an adjustment lists what was moved, without
    // the inventory's estforalinha condition.
    EXPECT_EQ(Linhas(*l, "ov_ajuste_estoque", {"P_AJUSTECOD=7593"}, {"procod", "entrada", "saida"}),
              (QList<QStringList>{
                  {"7501.00", "5.00", ""}, {"7502.00", "", "2.00"}, {"7503.00", "4.00", ""}}));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("ajuste.pdf"));
    l->Documento(TParametrosRelatorio(QStringLiteral("ov_ajuste_estoque"), {"P_AJUSTECOD=7593"}))
        .SaveToPdf(pdf);
    const QString texto = PdfProbe::Text(pdf);
    // The totals keep the two natures apart: 9,000 is 5 of rice plus 4 of oil coming in, and 2,000
    // is the beans going out. The heading carries the reason, the kind and the time of the
    // adjustment, with 2026-03-02 10:15 shown as 02/03/2026 10:15.
    for (const char *t : {"Ajuste de Estoque", "Ajuste: 7593",
                          "7593 - QUEBRA NO DEPOSITO - Espécie: GC - 02/03/2026 10:15", "ARROZ E",
                          "FEIJAO E", "OLEO E", "9,000", "2,000", "Total geral (3 registros)"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    // OUTRO is the reason of adjustment 7594, which also moves oil, so finding it would mean that
    // a second heading was drawn.
    EXPECT_FALSE(texto.contains(QStringLiteral("OUTRO"))) << texto.toStdString();
    PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("ov_ajuste_estoque"));
}

// The raw materials at the company's accounting cost times their quantity, then the cost items;
// the total is the screen's production cost (0.75 + 0.625 + 1.2).
TEST_F(RelatoriosEstoqueTransporteTest, ComposicaoProduto)
{
    const auto l = ListagemComposicaoProduto();
    const QStringList campos = {"parte", "codigo", "qtde", "custo", "custototal", "peso"};
    // The constant 1 or 2 in parte keeps raw materials ahead of cost items after the union. Cost
    // items have no quantity, unit cost or weight, so those cells are null and only the total is
    // filled. The unit cost comes from the stock row of company 7100, which is why the request
    // needs P_EMP as well as the product.
    EXPECT_EQ(Linhas(*l, "ov_composicao_pro", {"P_EMP=7100", "P_PRO=7503"}, campos),
              TabelaSQL("select 1 as parte, prompmpcod as codigo, prompmpqtde as qtde, "
                        "estcustoreal as custo, estcustoreal * prompmpqtde as custototal, "
                        "coalesce(uvepesobruto, 0) * prompmpqtde as peso from promp join est on "
                        "estprocod = prompmpcod and estempparcod = 7100 join uve_base on "
                        "uveprocod = prompmpcod and uvetipo = 'P' where prompprocod = 7503 union "
                        "all select 2, proicpicpcod, null, null, proicpv, null from proicp where "
                        "proicpprocod = 7503 order by 1, 2",
                        campos));
    // Rice is a raw material of the oil but has no composition itself, so asking for it must give
    // no rows: the filter is on the product made, not on its ingredients.
    EXPECT_TRUE(Linhas(*l, "ov_composicao_pro", {"P_EMP=7100", "P_PRO=7501"}, campos).isEmpty());

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("composicao.pdf"));
    l->Documento(
         TParametrosRelatorio(QStringLiteral("ov_composicao_pro"), {"P_EMP=7100", "P_PRO=7503"}))
        .SaveToPdf(pdf);
    const QString texto = PdfProbe::Text(pdf);
    // 1,38 is the raw materials' subtotal, 0.75 + 0.625 = 1.375 rounded, and 2,58 the full cost,
    // 1.375 + 1.2 = 2.575 rounded. The weight of 15,000 comes from the rice, 30 gross times 0.5.
    for (const char *t : {"Composição do Produto", "Produto: 7503", "Matérias-primas", "ARROZ E",
                          "FEIJAO E", "Itens de custo", "ENERGIA E", "1,38", "2,58", "15,000"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("ov_composicao_pro"));
}

// The pending stock as the screen lists it for the same filters; only positive pending
// quantities, the supplier any of the product's, available for sale on request.
TEST_F(RelatoriosEstoqueTransporteTest, EstoquePendente)
{
    const auto l = ListagemEstoquePendente();
    const QStringList campos = {"procod", "uvedes", "estqtdepend"};
    // %1 takes an optional join and %2 an optional condition. The supplier is a join because it
    // lives in fpe, and distinct keeps a product from repeating through it. The description is
    // selected only because a distinct query can sort just by columns it returns; campos leaves it
    // out of the comparison.
    const QString esperado = QStringLiteral(
        "select distinct estprocod as procod, uvedes, estqtdepend, prodes from est join pro on "
        "estprocod = procod and estempparcod = 7100 join uve_base on procod = uveprocod and "
        "uvetipo = 'P' %1 where estempparcod = 7100 and estqtdepend > 0 %2 order by prodes");
    // With no filter the rows are rice and oil, as the beans have nothing pending. P_DISPVENDA=S
    // keeps both, since the beans are the ones marked N, while supplier 7550 and the department
    // with the brand each leave a single product.
    const struct
    {
        QStringList Pecas;
        QString Juncao, Condicao;
        int Linhas;
    } casos[] = {
        {{}, {}, {}, 2},
        {{"P_FORN=7550"}, "join fpe on estprocod = fpeprocod and fpeforparcod = 7550", {}, 1},
        {{"P_DISPVENDA=S"}, {}, "and estdispven = 'S'", 2},
        {{"P_DEPP=7501", "P_MARCA=7541"}, {}, "and prodeppcod = 7501 and promarcascod = 7541", 1},
        {{"P_SCAT=7599"}, {}, "and false", 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Pecas.join(QLatin1Char('&')).toStdString());
        // Company and P_DISPVENDA=N go with every case, ahead of its own filters, so the first
        // case shows that N does not restrict the listing.
        const auto linhas = Linhas(*l, "ov_relacao_estoque_pendente",
                                   QStringList{"P_EMP=7100", "P_DISPVENDA=N"} + c.Pecas, campos);
        EXPECT_EQ(linhas, TabelaSQL(esperado.arg(c.Juncao, c.Condicao), campos));
        EXPECT_EQ(linhas.size(), c.Linhas);
    }

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("pendente.pdf"));
    // P_FORN=0 stands for no supplier chosen: both products are still expected in the PDF.
    l->Documento(TParametrosRelatorio(QStringLiteral("ov_relacao_estoque_pendente"),
                                      {"P_EMP=7100", "P_FORN=0"}))
        .SaveToPdf(pdf);
    const QString texto = PdfProbe::Text(pdf);
    // 10,000 is the total pending, 6 of rice plus 4 of oil.
    for (const char *t : {"Relação de Estoque Pendente", "Empresa: 7100", "ARROZ E", "OLEO E",
                          "10,000", "Total geral (2 registros)"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("ov_relacao_estoque_pendente"));
}

// The transfers of a period per product, as the transfer screen's query sums them (out, in,
// balance in units); deleted invoices and work copies left out.
TEST_F(RelatoriosEstoqueTransporteTest, ConsultaTransferencia)
{
    const auto l = ListagemConsultaTransferencia();
    const QStringList campos = {"procod", "qt_saida", "qt_entrada", "qt_saldo"};
    // P_EMPTRANSF1 is matched with the company that issued the invoice and P_EMPTRANSF2 with the
    // other party, so the two are not interchangeable. The same pieces later produce the PDF,
    // whose figures can be checked against these rows.
    const QStringList pecas = {"P_DTDE=2026-03-01", "P_DTATE=2026-03-31", "P_EMPTRANSF1=7100",
                               "P_EMPTRANSF2=7102"};
    const auto linhas = Linhas(*l, "ov_consulta_transf_mercadoria", pecas, campos);
    // Each condition removes one fixture invoice: nfcod > 0 the work copy -759604, the status EX
    // the deleted 759603, and the dates 759605 of April. Taking the date of nfdtemi drops the
    // time, so an invoice issued during the last day still counts. The balance is out minus in.
    EXPECT_EQ(linhas,
              TabelaSQL("select procod, coalesce(sum(case when opnfnat = 'S' then "
                        "nfiqtde*nfiuvemult end), 0) as qt_saida, coalesce(sum(case when "
                        "opnfnat = 'E' then nfiqtde*nfiuvemult end), 0) as qt_entrada, sum(case "
                        "when opnfnat = 'S' then nfiqtde*nfiuvemult else -nfiqtde*nfiuvemult end) "
                        "as qt_saldo, prodes from nf join opnf on nfopnfcod = opnfcod join nfi on "
                        "nfcod = nfinfcod join pro on nfiprocod = procod where nfcod > 0 and "
                        "nfsta <> 'EX' and opnftopnfcod = 'TF' and nfempparcod = 7100 and "
                        "nfparcod = 7102 and date(nfdtemi) between '2026-03-01' and "
                        "'2026-03-31' group by procod, prodes order by prodes",
                        campos));
    // Quantities are multiplied by the unit's factor: rice leaves as 3 x 6 = 18 and returns as 1 x
    // 6 = 6, balance 12. Beans had no return and show 0.00 rather than a blank, because of the
    // coalesce.
    EXPECT_EQ(linhas, (QList<QStringList>{{"7501.00", "18.00", "6.00", "12.00"},
                                          {"7502.00", "2.00", "0.00", "2.00"}}));
    // The other way round, nothing.
    EXPECT_TRUE(Linhas(*l, "ov_consulta_transf_mercadoria",
                       {"P_DTDE=2026-03-01", "P_DTATE=2026-03-31", "P_EMPTRANSF1=7102",
                        "P_EMPTRANSF2=7100"},
                       campos)
                    .isEmpty());

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("transf.pdf"));
    l->Documento(TParametrosRelatorio(QStringLiteral("ov_consulta_transf_mercadoria"), pecas))
        .SaveToPdf(pdf);
    const QString texto = PdfProbe::Text(pdf);
    // The totals add the two products: 18 + 2 = 20 out and a balance of 12 + 2 = 14.
    for (const char *t :
         {"Consulta de Transferência de Mercadorias", "Emissão: 01/03/2026 a 31/03/2026",
          "Empresa Origem: 7100", "Empresa Destino: 7102", "ARROZ E", "FEIJAO E", "20,000",
          "14,000", "Total geral (2 registros)"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("ov_consulta_transf_mercadoria"));
}

// The mirror of a blind check: the counted items only, under the invoice.
TEST_F(RelatoriosEstoqueTransporteTest, FichaEntradaCega)
{
    const auto l = ListagemFichaEntradaCega();
    const QStringList campos = {"procod", "qtdenf", "qtdedevol", "qtdeconfer"};
    // P_ENTRCOD is the code of the invoice, 759602, not that of the check, 7598, so the statement
    // goes through entrcega to reach the items. Rice has 4 on the invoice, 5 counted and 1
    // returned; the beans, with 0 counted, fail the last condition.
    EXPECT_EQ(Linhas(*l, "ov_ficha_entrada_cega", {"P_ENTRCOD=759602"}, campos),
              TabelaSQL("select entrcegaiprocod as procod, entrcegaiqtdenf as qtdenf, "
                        "entrcegaiqtdedevol as qtdedevol, entrcegaiqtdeconfer as qtdeconfer from "
                        "entrcegai join entrcega on entrcegacodigo = entrcegaientrcegacodigo "
                        "where entrceganfcod = 759602 and entrcegaiqtdeconfer > 0",
                        campos));
    // The comparison above would also hold for two empty results, so the single row is asserted
    // separately.
    EXPECT_EQ(Linhas(*l, "ov_ficha_entrada_cega", {"P_ENTRCOD=759602"}, campos).size(), 1);
    EXPECT_TRUE(Linhas(*l, "ov_ficha_entrada_cega", {"P_ENTRCOD=0"}, campos).isEmpty());

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("cega.pdf"));
    l->Documento(
         TParametrosRelatorio(QStringLiteral("ov_ficha_entrada_cega"), {"P_ENTRCOD=759602"}))
        .SaveToPdf(pdf);
    const QString texto = PdfProbe::Text(pdf);
    for (const char *t :
         {"Espelho da Entrada Cega", "Entrada: 759602", "Nota 75962 Série 1", "CLIENTE BETA",
          "- Valor", "ARROZ E", "FARDO E", "Total geral (1 registro)"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    // The beans are on the same check but uncounted, so they must be missing from the drawn page
    // too.
    EXPECT_FALSE(texto.contains(QStringLiteral("FEIJAO E"))) << texto.toStdString();
    PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("ov_ficha_entrada_cega"));
}

} // namespace
