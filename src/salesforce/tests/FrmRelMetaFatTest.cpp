// The billing goal report: which invoiced orders its statement lists, and the pages drawn.
#include "salesforce/FrmRelMetaFat.h"
#include "core/data/FiltrosConsulta.h"
#include "core/printing/DMImpressao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ToolBar.h"
#include "registrations/tests/CadastrosTestSupport.h"
#include "registrations/tests/RCATestSupport.h"
#include "salesforce/RegistroTelasForcaVendas.h"
#include "testsupport/ImagemTela.h"
#include "testsupport/PdfProbe.h"

#include <QTemporaryDir>

namespace {

// Order 9101 (representative 8500, client 8601, 100,00) confirmed, approved and invoiced in
// March in invoices 501 (two of its items) and 502; order 9102 (8510, client 8602, 50,00) in
// April, invoice 503; order 9103 invoiced without an approval; order 9104 approved, not
// invoiced.
class FrmRelMetaFatTest : public RCATestBase
{
protected:
    void SetUp() override
    {
        RCATestBase::SetUp();
        RegistrarTelasForcaVendas();
        // Orders come before their statuses, and invoices before their items; the item's nfippcod
        // ties an invoice to an order. Order 9103 has everything 9101 has except the AA status
        // row, which is what keeps it out. Order 9104 has an FT row in its history, but its own
        // status is AA and no invoice item points to it.
        for (const char *sql : {
                 "insert into pv (pvempparcod, pvcod, pvsta, pvrcaparcod, pvcliparcod, "
                 "pvvltotal) values (8100, 9101, 'FT', 8500, 8601, 100), "
                 "(8100, 9102, 'FT', 8510, 8602, 50), (8100, 9103, 'FT', 8500, 8601, 70), "
                 "(8100, 9104, 'AA', 8500, 8601, 80)",
                 "insert into pvs (pvspvempparcod, pvspvcod, pvspvsta, pvsdhi) values "
                 "(8100, 9101, 'AP', '2024-03-01 09:00'), (8100, 9101, 'AA', '2024-03-02 09:00'),"
                 "(8100, 9101, 'FT', '2024-03-03 09:00'), (8100, 9102, 'AP', '2024-04-01 09:00'),"
                 "(8100, 9102, 'AA', '2024-04-02 09:00'), (8100, 9102, 'FT', '2024-04-05 23:30'),"
                 "(8100, 9103, 'AP', '2024-03-01 09:00'), (8100, 9103, 'FT', '2024-03-03 09:00'),"
                 "(8100, 9104, 'AP', '2024-03-01 09:00'), (8100, 9104, 'AA', '2024-03-02 09:00'),"
                 "(8100, 9104, 'FT', '2024-03-03 09:00')",
                 "insert into nf (nfcod, nfempparcod, nfparcod, nfrcaparcod, nfnum, nfserie, "
                 "nfdtemi) values (8021, 8100, 8601, 8500, 501, '1', '2024-03-03'), "
                 "(8022, 8100, 8601, 8500, 502, '1', '2024-03-03'), "
                 "(8023, 8100, 8602, 8510, 503, '1', '2024-04-05'), "
                 "(8024, 8100, 8601, 8500, 504, '1', '2024-03-03')",
                 "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfippcod) values "
                 "(8021, 1, 8001, 9101), (8021, 2, 8001, 9101), (8022, 1, 8001, 9101), "
                 "(8023, 1, 8001, 9102), (8024, 1, 8001, 9103)",
             })
            ExecutaSQL(QString::fromUtf8(sql));
        // The print hook is static and shared by the whole program, so the previous one is kept
        // for TearDown. The replacement stores each document instead of showing it.
        anterior_ = TDMImpressao::MostraRelatorio;
        TDMImpressao::MostraRelatorio = [this](const TReportDocument &d) { mostrados_ << d; };
    }

    void TearDown() override
    {
        // The replacement captures this fixture; left in place, it would be called after the
        // fixture is gone.
        TDMImpressao::MostraRelatorio = anterior_;
        // The global pointer is null if no form was opened or it was already destroyed.
        if (FrmRelMetaFat)
            delete FrmRelMetaFat.data();
        // Items go before invoices and statuses before orders. The ranges have no upper limit, so
        // they also catch the orders 9201 to 9284 that the paging test adds.
        for (const char *sql :
             {"delete from nfi where nfippcod >= 9101", "delete from nf where nfcod >= 8021",
              "delete from pvs where pvspvcod >= 9101", "delete from pv where pvcod >= 9101"})
            ExecutaSQL(QString::fromLatin1(sql));
        RCATestBase::TearDown();
    }

    // Opens the report through its menu action rather than by constructing the form, so a missing
    // registration fails here too.
    TFrmRelMetaFat &Abre()
    {
        const TAcaoItemMenu acao = AcaoItemMenuClassico(QStringLiteral("RelMeta"));
        EXPECT_TRUE(bool(acao));
        // EXPECT records a failure and carries on, so an empty action must still not be called.
        if (acao)
            acao();
        EXPECT_FALSE(FrmRelMetaFat.isNull());
        return *FrmRelMetaFat;
    }

    // The rows the statement lists as "order/invoice".
    static QStringList Linhas(TFrmRelMetaFat &f)
    {
        // The statement reflects the form's filters at this moment, so callers set the controls
        // first. Its text goes into the query before the parameters are assigned, and the query is
        // closed at the end so the next case can replace both.
        const TSQLParametrizado s = f.SQLPedidos();
        TQuery &q = *f.QueryPed;
        q.Close();
        q.SQL().SetText(s.Texto());
        s.AtribuiParametros(q);
        q.Open();
        QStringList linhas;
        for (q.First(); !q.Eof(); q.Next())
            linhas << q.FieldByName(QStringLiteral("pvcod")).AsString() + u'/' +
                          q.FieldByName(QStringLiteral("nfinfnum")).AsString();
        q.Close();
        return linhas;
    }

    // Takes the single captured report out of the list, so each print must be followed by one call
    // here; otherwise the count of one fails on the next print.
    QString Pdf(const QString &nome)
    {
        EXPECT_EQ(mostrados_.size(), 1);
        const QString pdf = pasta_.filePath(nome + QStringLiteral(".pdf"));
        if (!mostrados_.isEmpty())
            mostrados_.takeLast().SaveToPdf(pdf);
        PdfProbe::SaveArtefact(pdf, 1, nome);
        return pdf;
    }

    QList<TReportDocument> mostrados_;
    std::function<void(const TReportDocument &)> anterior_;
    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir pasta_;
};

TEST_F(FrmRelMetaFatTest, PedidosFaturadosListados)
{
    TFrmRelMetaFat &f = Abre();
    struct Caso
    {
        // True ticks the "any date" box, and the two dates after it are then left invalid in the
        // case.
        bool qualquerVenda;
        QDate vendaIni, vendaFim;
        bool qualquerFat;
        QDate fatIni, fatFim;
        const char *rca;
        int ordem;
        QStringList linhas;
    };
    const QDate marco1(2024, 3, 1), marco31(2024, 3, 31), abril1(2024, 4, 1), abril5(2024, 4, 5);
    const QList<Caso> casos = {
        // Every invoiced order with an approval: 9101 once per invoice, 9103 out.
        {true, {}, {}, true, {}, {}, "", 7, {"9101/501", "9101/502", "9102/503"}},
        {false, marco1, marco31, true, {}, {}, "", 6, {"9101/501", "9101/502"}},
        // The billing period takes the whole last day.
        {true, {}, {}, false, abril1, abril5, "", 0, {"9102/503"}},
        {false, marco1, abril1, false, marco1, marco31, "", 3, {"9101/501", "9101/502"}},
        // A representative with an ordering.
        {true, {}, {}, true, {}, {}, "8510", 5, {"9102/503"}},
        {true, {}, {}, true, {}, {}, "8500", 4, {"9101/501", "9101/502"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.linhas.join(u',').toStdString() + " ordem " + std::to_string(c.ordem));
        f.CheckQualquerDataVenda->SetChecked(c.qualquerVenda);
        // An unused period still gets 1 March at both ends. If the ticked box were ignored, the
        // first case would lose 9102, whose statuses are all from April.
        f.DTPVendaIni->SetDate(c.vendaIni.isValid() ? c.vendaIni : marco1);
        f.DTPVendaFim->SetDate(c.vendaFim.isValid() ? c.vendaFim : marco1);
        f.CheckQualquerDataFat->SetChecked(c.qualquerFat);
        f.DTPFatIni->SetDate(c.fatIni.isValid() ? c.fatIni : marco1);
        f.DTPFatFim->SetDate(c.fatFim.isValid() ? c.fatFim : marco1);
        // An empty code means every representative.
        f.EditRCACod->SetText(QString::fromLatin1(c.rca));
        f.CBOrdem->SetItemIndex(c.ordem);
        QStringList linhas = Linhas(f);
        // Ordering 0 is compared without regard to row order; for the others the sequence itself
        // is checked.
        if (c.ordem == 0)
            linhas.sort();
        EXPECT_EQ(linhas, c.linhas);
    }
}

TEST_F(FrmRelMetaFatTest, PaginasComCabecalhoETotal)
{
    TFrmRelMetaFat &f = Abre();
    GuardaImagemTela(f, QStringLiteral("FrmRelMetaFat"));
    f.CheckQualquerDataVenda->SetChecked(true);
    f.CheckQualquerDataFat->SetChecked(true);
    f.EditRCACod->SetText(QStringLiteral("8500"));
    f.CBOrdem->SetItemIndex(7);
    f.BotaoImprimir->Click();
    const QString texto = PdfProbe::Text(Pdf(QStringLiteral("FrmRelMetaFat-pagina")));
    // The total is 200,00 because order 9101, worth 100,00, is listed under invoices 501 and 502
    // and counts once in each row.
    for (const char *e : {"DISTRIBUIDORA", "Pagina: 1", "META DE FATURAMENTO", "BRASILIA, ",
                          "VENDENDOR:", "JOAO VENDEDOR", "MERCADO AZUL", "01/03/2024", "02/03/2024",
                          "03/03/2024", "501", "502", "9101", "Total:", "200,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(e))) << e << "\n" << texto.toStdString();
    // Printing must leave the form's query closed.
    EXPECT_FALSE(f.QueryPed->Active());

    // 85 invoiced orders of 8510 (9102 and 84 more): 40 rows on each page, the total after the
    // last row on the third.
    ExecutaSQL(QStringLiteral(
        "insert into pv (pvempparcod, pvcod, pvsta, pvrcaparcod, pvcliparcod, pvvltotal) "
        "select 8100, 9200 + g, 'FT', 8510, 8603, 1 from generate_series(1, 84) g"));
    // The unnest gives each order three status rows, 252 in all. The AA one matters: without it
    // the orders would be left out like 9103.
    ExecutaSQL(QStringLiteral(
        "insert into pvs (pvspvempparcod, pvspvcod, pvspvsta, pvsdhi) select 8100, 9200 + g, s, "
        "'2024-05-01' from generate_series(1, 84) g, unnest(array['AP', 'AA', 'FT']) s"));
    // Invoices 8101 to 8184, one for each order, so each order makes exactly one row.
    ExecutaSQL(QStringLiteral(
        "insert into nf (nfcod, nfempparcod, nfparcod, nfrcaparcod, nfnum, nfserie, nfdtemi) "
        "select 8100 + g, 8100, 8603, 8510, 600 + g, '1', '2024-05-01' from "
        "generate_series(1, 84) g"));
    ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfippcod) select "
                              "8100 + g, 1, 8001, 9200 + g from generate_series(1, 84) g"));
    // Restricts the report to the representative of the new orders, so the two rows of 9101 do not
    // add to the count.
    f.EditRCACod->SetText(QStringLiteral("8510"));
    f.BotaoImprimir->Click();
    const QString pdf = Pdf(QStringLiteral("FrmRelMetaFat-85"));
    // An ASSERT, because the loop below reads pages 1 to 3.
    ASSERT_EQ(PdfProbe::PageCount(pdf), 3);
    const QList<int> porPagina = {40, 40, 5};
    for (int p = 1; p <= 3; ++p) {
        const QString pagina = PdfProbe::PageText(pdf, p);
        // Each row carries one client name, so adding the counts of both names gives the rows on
        // the page: 40 + 40 + 5 = 85.
        EXPECT_EQ(pagina.count(QStringLiteral("MERCADO FECHADO")) +
                      pagina.count(QStringLiteral("MERCADO BLOQUEADO")),
                  porPagina[p - 1])
            << p;
        EXPECT_TRUE(pagina.contains(QStringLiteral("Pagina: ") + QString::number(p)));
        EXPECT_EQ(pagina.contains(QStringLiteral("Total:")), p == 3) << p;
    }
    // 50,00 from order 9102 plus 84 orders of 1,00.
    EXPECT_TRUE(PdfProbe::PageText(pdf, 3).contains(QStringLiteral("134,00")));
    // Items go before their invoices here as well; the added orders and their statuses are left to
    // TearDown.
    ExecutaSQL(QStringLiteral("delete from nfi where nfinfcod between 8101 and 8184"));
    ExecutaSQL(QStringLiteral("delete from nf where nfcod between 8101 and 8184"));
}

} // namespace
