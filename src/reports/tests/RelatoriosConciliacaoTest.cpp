// The card reconciliation's two lists, the special discount requests, the granted ICMS credit and
// the counter cash summary, drawn by the program: each against the rows its screen lists for the
// same filters (or a statement written by hand), and read back from the PDF.
#include "reports/tests/VendaTestSupport.h"

#include "core/data/Sessao.h"
#include "core/printing/ListagemRelatorio.h"
#include "core/printing/RelatorioJasper.h"
#include "finance/cash/FormConcCartao.h"
#include "finance/cash/RegistroTelasCaixa.h"
#include "fiscal/listings/FormLFPeriodo.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "printing/manager/FormGerImpr.h"
#include "reports/RelatoriosConciliacao.h"
#include "sales/FormAutorizDescEspecial.h"
#include "shell/MenuDispatcher.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QMap>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Seeds one set of documents, invoices, orders and discount requests and checks four groups of
// reports against it. Where a screen exists, the test sets its filters, takes the request the
// screen builds and compares the listing's lines with the screen's own dataset or with known
// document codes. Each test also writes a PDF and searches its text both for values that must
// appear and for values of rows that must stay out. The seed rows are chosen so that each filter
// drops at least one of them, which makes the expected lists depend on the exact codes, dates and
// amounts inserted here. The constant is the company used only for the granted credit.
constexpr int EmpresaCredito = 7800;

// Holds the seed data and the helpers that bring listing lines, dataset rows and PDF text into
// comparable form. The tests read the seeded rows without changing them, so they can share one
// set.
class RelatoriosConciliacaoTest : public VendasTest
{
protected:
    static void SetUpTestSuite()
    {
        // The base suite's data comes first, since the rows below refer to clients, products and
        // sellers, such as 7101, 7401 and 7110, that are not inserted here.
        VendasTest::SetUpTestSuite();
        // Document 780401 stands for the whole block. Several inserts further down have no
        // conflict clause, so on a database that already has these rows they must be skipped
        // together.
        if (ExisteRegistroSQL(QStringLiteral("select 1 from doc where doccod = 780401")))
            return;
        // The order counts: parties come before the company and supervisor rows that use their
        // codes, the supervisor before the seller is pointed at it, and invoices before their
        // lines.
        const char *const linhas[] = {
            "insert into par (parcod, pardes, parcnpjcpf) values (7800, 'EMPRESA CREDITO', "
            "'11222333000686'), (7120, 'SUPERVISOR REL', '28625587887') on conflict do nothing",
            "insert into emp (empparcod) values (7800) on conflict do nothing",
            "insert into supervisor (sup_parcod) values (7120) on conflict do nothing",
            "update rca set rcasupparcod = 7120 where rcaparcod = 7110",
            // Card types (one posting the net value), a factoring type, a bank account and the
            // counter's register.
            "insert into tc (tccod, tcdes, tctdoc, tctaxacartao, tclancvlliquido, tctipo) values "
            "(7801, 'VISA REL', 'POSC', 2.5, 'S', 'CARTAO'), (7802, 'MASTER REL', 'POSD', 2.5, "
            "'N', 'CARTAO'), (7804, 'FACTORING REL', 'DH', 0, 'N', 'FACTORY') on conflict do "
            "nothing",
            "insert into cx (cxcod, cxempparcod, cxdes, cxsta, cxtipo) values (7802, 5001, "
            "'BANCO CARTOES REL', 'A', 'BANCO'), (7801, 7100, 'CAIXA BALCAO REL', 'A', 'CAIXA') "
            "on conflict do nothing",
            // Tax groups: a granted credit of 3 %, none, 1,5 %.
            "insert into gt (gtcod, gtdes, gtperccredicmsbenef) values (7801, 'BENEFICIO 3', 3), "
            "(7802, 'SEM BENEFICIO', 0), (7803, 'BENEFICIO 1,5', 1.5) on conflict do nothing",
            // Exits of June 2025: two lines with credit and one without; a cancelled exit, a
            // work copy, an exit of July, an interstate exit.
            "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
            "nfdtemi, nfcadhorario, nfvl) values "
            "(780201, 7800, 7101, 11, '1', 7401, 'FT', '2025-06-03', '2025-06-03', 190), "
            "(780202, 7800, 7102, 12, '1', 7401, 'EX', '2025-06-04', '2025-06-04', 999), "
            "(-780203, 7800, 7102, 13, '1', 7401, 'FT', '2025-06-05', '2025-06-05', 555), "
            "(780204, 7800, 7102, 14, '1', 7401, 'FT', '2025-07-01', '2025-07-01', 70), "
            "(780205, 7800, 7102, 15, '1', 7401, 'FT', '2025-06-10', '2025-06-10', 200)",
            "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, nfiuvemult, nfivl, "
            "nficfopcod, nfigtcod) values "
            "(780201, 1, 7401, 10, 1, 100, 5102, 7801), (780201, 2, 7402, 5, 1, 50, 5102, 7801), "
            "(780201, 3, 7403, 4, 1, 40, 5102, 7802), (780202, 1, 7401, 1, 1, 999, 5102, 7801), "
            "(-780203, 1, 7401, 1, 1, 555, 5102, 7801), (780204, 1, 7401, 1, 1, 70, 5102, 7801), "
            "(780205, 1, 7401, 20, 1, 200, 6102, 7803)",
        };
        // Run one by one in the order of the array, so a later statement can rely on the rows of
        // an earlier one.
        for (const char *l : linhas)
            ExecutaSQL(QString::fromUtf8(l));
        // Card documents: code, company, status, type, value, client, invoice, instalment,
        // issued, due, paid, stored fee, settlement register.
        struct D
        {
            // Empresa separates the pages: 5001 is the company whose pending documents are listed,
            // while 7100 supplies a row that must stay out there but does appear among the settled
            // ones.
            int Cod, Empresa;
            const char *Sta;
            int Tc;
            double V;
            int Cliente;
            // An empty Parc and a null Pag both end up as null in the table, by different ways:
            // nullif in the SQL for the first, a null Variant for the second.
            const char *Nf, *Parc, *Emi, *Venc, *Pag;
            // Zero for the pending documents. Their expected net values come from the 2.5 % of the
            // card type instead: 100 gives 97,50.
            double Taxa;
            // Zero means no settlement register and is stored as null.
            int Caixa;
        };
        // Each row answers one filter: 780402 falls due after 15 March, 780403 belongs to the
        // other company, 780404 has the factoring type, and 780407 was paid on the 14th into
        // register 7801, outside both the period and the register of the last settled case.
        const D docs[] = {
            {780401, 5001, "LA", 7801, 100, 7101, "4455", "2", "2026-03-01", "2026-03-10", nullptr,
             0, 0},
            {780402, 5001, "LA", 7802, 200, 7102, "4456", "", "2026-03-02", "2026-03-20", nullptr,
             0, 0},
            {780403, 7100, "LA", 7801, 300, 7101, "4457", "", "2026-03-01", "2026-03-10", nullptr,
             0, 0},
            {780404, 5001, "LA", 7804, 400, 7101, "4458", "", "2026-03-01", "2026-03-10", nullptr,
             0, 0},
            {780405, 5001, "BA", 7801, 50, 7101, "4459", "1", "2026-02-01", "2026-03-01",
             "2026-03-12", 2.5, 7802},
            {780406, 7100, "BA", 7802, 80, 7102, "4460", "", "2026-02-02", "2026-03-02",
             "2026-03-13", 2, 7802},
            {780407, 5001, "BA", 7801, 70, 7101, "4461", "", "2026-02-03", "2026-03-03",
             "2026-03-14", 0, 7801},
        };
        // Parameter 10 is used twice, so the payment date and the settlement date are always
        // equal. The parameters are numbered by position in the array, so a new column has to keep
        // both sides in step.
        for (const D &d : docs)
            ExecutaSQL(
                QStringLiteral("insert into doc (doccod, docempparcod, docsta, doctccod, docv, "
                               "docdevparcod, doc_notafiscal, docparc, docdemi, docdvenc, docdpag, "
                               "docdbai, doctaxacartao, docdonocxcod, docnum, doctipo) values (:0, "
                               ":1, :2, :3, :4, :5, :6, nullif(:7, ''), :8, :9, :10, :10, :11, "
                               "nullif(:12, 0), :13, 'CRC')"),
                VarArrayOf({d.Cod, d.Empresa, QString::fromLatin1(d.Sta), d.Tc, d.V, d.Cliente,
                            QString::fromLatin1(d.Nf), QString::fromLatin1(d.Parc),
                            QString::fromLatin1(d.Emi), QString::fromLatin1(d.Venc),
                            d.Pag ? Variant(QString::fromLatin1(d.Pag)) : Variant::Null(), d.Taxa,
                            d.Caixa, QStringLiteral("C%1").arg(d.Cod)}));
        // The counter's effectivation of 4 May 2026: a boleto left open and two settled
        // duplicatas; one of the next day, one of another company.
        ExecutaSQL(QStringLiteral(
            "insert into doc (doccod, docempparcod, docsta, doctccod, docv, docdevparcod, "
            "doc_notafiscal, docparc, docnum, docdvenc, docefetdt, docefetcxcod, doctipo) values "
            "(780301, 7100, 'LA', 7192, 60, 7101, '901', '1', 'B901', '2026-06-04', "
            "'2026-05-04 10:00', 7801, 'CRC'), "
            "(780302, 7100, 'BA', 7191, 40, 7101, '901', '2', 'D901', '2026-05-04', "
            "'2026-05-04 11:00', 7801, 'CRC'), "
            "(780303, 7100, 'BA', 7191, 25.5, 7102, '902', '1', 'D902', '2026-05-04', "
            "'2026-05-04 16:00', 7801, 'CRC'), "
            "(780304, 7100, 'BA', 7191, 999, 7102, '903', '1', 'D903', '2026-05-05', "
            "'2026-05-05 09:00', 7801, 'CRC'), "
            "(780305, 5001, 'BA', 7191, 777, 7102, '904', '1', 'D904', '2026-05-04', "
            "'2026-05-04 09:00', 7801, 'CRC')"));
        // Discount requests: orders 780001 (client in group 71, seller with a supervisor) and
        // 780002 open, 780003 a budget; an order request, an item request, an approved one.
        ExecutaSQL(
            QStringLiteral("insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, "
                           "uvemult) values (78011, 7401, 'P', 'UN', 'UN', 1), (78012, "
                           "7402, 'P', 'UN', 'UN', 1) on conflict do nothing"));
        // Order 780002 has no seller, which is what removes its request from the seller and
        // supervisor cases. Its client 7102 removes it from the client group case as well.
        ExecutaSQL(QStringLiteral(
            "insert into pv (pvempparcod, pvcod, pvsta, pvbloq, pvcanal, pvcliparcod, "
            "pvrcaparcod, pvvltotal, pvvldesc) values (7100, 780001, 'AB', 'S', 'TL', 7101, "
            "7110, 90, 10), (7100, 780002, 'AB', 'S', 'BL', 7102, null, 190, 10), (7100, 780003, "
            "'AP', 'S', 'TL', 7101, 7110, 50, 0)"));
        // The packaging code is looked up as the lowest one of the product, so the line fits
        // whether the units inserted above or earlier ones are found. The select therefore has to
        // run after the uve_base insert.
        ExecutaSQL(QStringLiteral(
            "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvedes, "
            "pviuvemult, pviqtde, pviqtdeate, pvivltab, pvivlven, pvivv) select 7100, v.pv, 1, "
            "v.pro, (select min(uvecod) from uve_base where uveprocod = v.pro), 'UN', 1, 10, 10, "
            "v.tab, v.ven, v.ven from (values (780001, 7401, 6, 5), (780002, 7402, 20, 19)) "
            "v(pv, pro, tab, ven)"));
        ExecutaSQL(QStringLiteral(
            "insert into descpv (descpvcod, descpvcadusuparcod, descpvcadhorario, descpvacao, "
            "descpvtipo, descpvpvcod, descpvpviprocod, descpvpviseq, descpvdesctab, "
            "descpvdescsolicitado, descpvvlmin, descpvvlminsolicitado, descpvparecerusuparcod, "
            "descpvparecer) values "
            "(780101, 7110, '2026-04-10 09:00', 'REQ', 'P', 780001, 0, 0, 5, 10, 0, 0, 0, null), "
            "(780102, 7110, '2026-04-12 10:00', 'REQ', 'I', 780001, 7401, 1, 4, 8, 0, 0, 0, null), "
            "(780103, 7110, '2026-04-11 11:00', 'REQ', 'P', 780002, 0, 0, 5, 12, 0, 0, 0, null), "
            "(780104, 7110, '2026-04-10 12:00', 'REQ', 'P', 780003, 0, 0, 5, 20, 0, 0, 0, null), "
            "(780105, 7110, '2026-04-11 13:00', 'REQ', 'I', 780002, 7402, 1, 2, 5, 0, 0, 7110, "
            "'A')"));
    }

    void SetUp() override
    {
        // The base fixture is set up before the reports are registered on top of it.
        VendasTest::SetUp();
        // The credit test fetches its report by registered name, and the printed requests carry
        // only a name and parameters, so the registration has to be done before a test body runs.
        RegistrarRelatoriosConciliacao();
    }

    void TearDown() override
    {
        // Only one test opens this screen through the menu; in the others the pointer is null and
        // the delete does nothing. It goes before the base teardown, so the screen does not
        // outlive the fixture it was opened in.
        delete FormConcCartao.data();
        VendasTest::TearDown();
    }

    // The listing's detail rows for a request, each cell as printed.
    static QList<QStringList> Detalhes(const TListagemRelatorio &l, const TParametrosRelatorio &p)
    {
        QList<QStringList> linhas;
        // Headings, subtotals and the total are dropped, which leaves one entry per record and
        // makes the result comparable with a dataset read row by row.
        for (const TLinhaListagem &linha : l.Linhas(p))
            if (linha.Tipo == TLinhaListagem::Detalhe)
                linhas << linha.Celulas;
        return linhas;
    }

    // The rows of a dataset cell by cell as the listing prints its columns.
    static QList<QStringList> ComoAListagem(TDataSet &d, const TListagemRelatorio &l)
    {
        QList<QStringList> linhas;
        // Walks the dataset from its first row and leaves it at the end, so a caller that needs a
        // current row afterwards has to move it again.
        for (d.First(); !d.Eof(); d.Next()) {
            QStringList celulas;
            // The listing's columns drive the comparison: each names its field and format. The
            // dataset therefore needs a field for each column of the listing, and a changed column
            // is picked up here without an edit.
            for (const TColunaRelatorio &c : l.Colunas)
                celulas << TListagemRelatorio::TextoCelula(d.FieldByName(c.Campo).Value(),
                                                           c.Formato);
            linhas << celulas;
        }
        return linhas;
    }

    // A PDF's text, one line a row with its blanks folded.
    static QString TextoPdf(const QString &arquivo)
    {
        QStringList linhas;
        // The width of the gaps in extracted text depends on the layout. Folding them lets a
        // search such as "Empresa: 5001" match, while the line breaks still keep rows apart.
        for (const QString &l : PdfProbe::Text(arquivo).split(QLatin1Char('\n')))
            linhas << l.simplified();
        return linhas.join(QLatin1Char('\n'));
    }
};

} // namespace

// The two pages of the card reconciliation, each with its filters set on the screen: the
// report of the page's "&Imprimir" lists the page's own rows in the page's order, with the same
// values, fees and net values, and totals them; the PDF of the pending page carries them.
TEST_F(RelatoriosConciliacaoTest, ConciliacaoCartaoIgualAsPaginas)
{
    // The registry is emptied and filled with the cash screens only, so the menu name below is
    // resolved from a known state.
    LimpaRegistroTelas();
    RegistrarTelasCaixa();
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formconccartao")));
    // Opening the screen by its menu name sets this shared pointer. The test uses the screen
    // through it, and TearDown deletes it.
    TFormConcCartao *f = FormConcCartao.data();
    ASSERT_TRUE(f);
    using Ajuste = std::function<void(TFormConcCartao *)>;
    // Clearing the check puts the date range in force, and tipo picks which date it applies to:
    // the cases use 1 for the due date on the pending page and 2 for the settled page. Both ends
    // count, as a payment on 13 March is still found by a range ending that day.
    const auto periodo = [](TFiltroTitulos &t, int tipo, const QDate &de, const QDate &ate) {
        t.CheckQData->SetChecked(false);
        t.ComboData->SetItemIndex(tipo);
        t.DTP1->SetDate(de);
        t.DTP2->SetDate(ate);
    };
    const struct
    {
        const char *Nome;
        bool Conciliados;
        // Runs after the common reset, so it sets only what differs from the default page.
        Ajuste Filtros;
        // The codes in the order the page must show them. By client, 780405 and 780407 of client
        // 7101 come before 780406 of client 7102, although 780406 was paid earlier than 780407.
        QList<int> Documentos;
    } casos[] = {
        // The company's card documents (neither the other company's nor the factoring one).
        {"pendentes", false, [](TFormConcCartao *) {}, {780401, 780402}},
        {"pendentes, vencimento até 15/03, por cliente",
         false,
         [&periodo](TFormConcCartao *t) {
             periodo(t->Filtro, 1, QDate(2026, 3, 1), QDate(2026, 3, 15));
             t->ComboOrdem->SetItemIndex(4);
         },
         {780401}},
        {"pendentes do grupo 71",
         false,
         [](TFormConcCartao *t) { t->Filtro.EditGCCod->SetText(QStringLiteral("71")); },
         {780401}},
        {"factoring", false, [](TFormConcCartao *t) { t->ComboTipo->SetItemIndex(1); }, {780404}},
        // Every company's settled card documents, by client.
        {"conciliados por cliente",
         true,
         [](TFormConcCartao *t) { t->ComboOrdemConc->SetItemIndex(4); },
         {780405, 780407, 780406}},
        {"conciliados de 12 a 13/03 no banco",
         true,
         [&periodo](TFormConcCartao *t) {
             periodo(t->FiltroConc, 2, QDate(2026, 3, 12), QDate(2026, 3, 13));
             t->EditCxBaixaCod->SetText(QStringLiteral("7802"));
         },
         {780405, 780406}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nome);
        // Each page has its own filter block, and only the one under test is reset and used.
        TFiltroTitulos &t = c.Conciliados ? f->FiltroConc : f->Filtro;
        // The cases share one open screen, so the filters go back to their defaults first;
        // otherwise group 71 would still narrow the factoring case. The dates are not reset,
        // because periodo sets them again whenever it clears the check.
        t.CheckQData->SetChecked(true);
        t.EditGCCod->SetText(QString());
        f->EditCxBaixaCod->SetText(QString());
        f->ComboOrdem->SetItemIndex(0);
        f->ComboOrdemConc->SetItemIndex(0);
        f->ComboTipo->SetItemIndex(0);
        c.Filtros(f);
        TQuery *lista = c.Conciliados ? f->QueryDocConc : f->QueryDoc;
        // The page is queried after its filters are set, since the dataset read below is filled by
        // this call.
        if (c.Conciliados)
            f->SelecionaConciliados();
        else
            f->SelecionaDocumentos();
        // Codes and sum are taken from the screen's dataset, so the total checked further down is
        // the page's own and not a figure typed in here.
        QList<int> documentos;
        double valor = 0;
        for (lista->First(); !lista->Eof(); lista->Next()) {
            documentos << lista->FieldByName(QStringLiteral("doccod")).AsInteger();
            valor += lista->FieldByName(QStringLiteral("docv")).AsFloat();
        }
        EXPECT_EQ(documentos, c.Documentos);
        // The request is built by the screen from its current filters. Its name and parameters
        // then feed the listing directly, which compares the rows without going through a PDF.
        const TRelatorioVisualizador pedido = f->Relatorio(c.Conciliados);
        const TParametrosRelatorio p(pedido.Relatorio(), pedido.Parametros());
        const auto l = ListagemConcCartao(c.Conciliados);
        EXPECT_EQ(Detalhes(*l, p), ComoAListagem(*lista, *l));
        const QList<TLinhaListagem> linhas = l->Linhas(p);
        // Guards the call to last(), which needs a list with at least one line.
        ASSERT_FALSE(linhas.isEmpty());
        EXPECT_EQ(linhas.last().Tipo, TLinhaListagem::Total);
        // The value stands in a different column on each page: 10 for the settled list and 8 for
        // the pending one. For the first case it is 100 + 200, printed as 300,00.
        EXPECT_EQ(linhas.last().Celulas.at(c.Conciliados ? 10 : 8),
                  TListagemRelatorio::TextoCelula(Variant(valor), TFormatoColunaRelatorio::Valor));
    }

    // The pending page's request drawn to PDF on the desktop.
    TAreaDeTrabalhoTeste desktop;
    TAbridorGravado abridor;
    // Back to the filters of the first case. The group code needs no reset, since the factoring
    // case emptied it and the settled cases touch only the other page's block.
    f->Filtro.CheckQData->SetChecked(true);
    f->ComboOrdem->SetItemIndex(0);
    f->ComboTipo->SetItemIndex(0);
    EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."),
                   MENS_INFORMACAO);
    // The page is not queried again here, so its dataset still holds the factoring row. The card
    // documents expected below can only come from the filters put into the request.
    ASSERT_TRUE(f->Relatorio(false).Gerar(frPDF));
    const QString arquivo = UltimoArquivoRelatorioPrograma();
    // The file name starts with the report's name followed by a blank, which also shows that the
    // pending report was drawn and not the settled one.
    EXPECT_TRUE(arquivo.startsWith(desktop.Pasta() + QStringLiteral("/ov_ext_conc_cartao_nao_"
                                                                    "conciliado ")))
        << arquivo.toStdString();
    const QString texto = TextoPdf(arquivo);
    // With a fee of 2,5 %, 100 leaves 97,50 and 200 leaves 195,00, so the totals are 300,00 and
    // 292,50. "4455-2" joins invoice and instalment.
    for (const char *trecho : {"Não Conciliados", "Empresa: 5001", "4455-2", "CLIENTE ALFA",
                               "VISA REL", "97,50", "195,00", "300,00", "292,50"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(trecho))) << trecho << "\n"
                                                               << texto.toStdString();
    // 4457 is the invoice of the other company's document, which has the same card type and dates
    // as 4455 and differs in company and value.
    EXPECT_FALSE(texto.contains(QStringLiteral("4457"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("FACTORING"))) << texto.toStdString();

    // The same print from the page set to "Factory": only the factoring document the page
    // lists, none of the card documents.
    f->ComboTipo->SetItemIndex(1);
    f->SelecionaDocumentos();
    // Makes sure the page itself shows just the factoring document before the print is compared
    // with it.
    ASSERT_EQ(f->QueryDoc->RecordCount(), 1);
    EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."),
                   MENS_INFORMACAO);
    ASSERT_TRUE(f->Relatorio(false).Gerar(frPDF));
    const QString factory = TextoPdf(UltimoArquivoRelatorioPrograma());
    for (const char *trecho :
         {"Não Conciliados", "Tipo: Factory", "4458", "FACTORING REL", "400,00"})
        EXPECT_TRUE(factory.contains(QString::fromUtf8(trecho))) << trecho << "\n"
                                                                 << factory.toStdString();
    // Invoices and card types of the two documents the previous print did contain.
    for (const char *ausente : {"4455", "4456", "VISA REL", "MASTER REL"})
        EXPECT_FALSE(factory.contains(QString::fromUtf8(ausente))) << ausente << "\n"
                                                                   << factory.toStdString();

    // A date kind or a document kind the page does not have, or a code that is no number,
    // refuses the report.
    const struct
    {
        // The two pages accept different ranges: date kind 2 is valid on the settled page but
        // refused on the pending one, and document kind 1, the factoring choice, is valid only on
        // the pending page.
        bool Conciliados;
        const char *Peca, *Recusa;
    } recusas[] = {
        {false, "P_TPDT=2", "ov_ext_conc_cartao_nao_conciliado: P_TPDT=2."},
        {true, "P_TPDT=3", "ov_ext_conc_cartao_conciliado: P_TPDT=3."},
        {false, "P_TIPO=2", "ov_ext_conc_cartao_nao_conciliado: P_TIPO=2."},
        {true, "P_TIPO=1", "ov_ext_conc_cartao_conciliado: P_TIPO=1."},
        {true, "P_CXBAIXA=banco", "ov_ext_conc_cartao_conciliado: P_CXBAIXA=banco."},
    };
    // The message names the report and repeats the refused piece as it was given, so each row
    // holds the tail of the full text.
    for (const auto &r : recusas)
        EXPECT_EQ(Recusa(*ListagemConcCartao(r.Conciliados),
                         r.Conciliados ? QStringLiteral("ov_ext_conc_cartao_conciliado")
                                       : QStringLiteral("ov_ext_conc_cartao_nao_conciliado"),
                         {QString::fromLatin1(r.Peca)}),
                  QStringLiteral("Parâmetro inválido no relatório ") +
                      QString::fromLatin1(r.Recusa));
}

// The special discount report lists the open requests the authorisation screen lists (order
// requests and item requests; neither the budget's nor the approved one), narrowed by the
// filters the screen's "Consulta" page sends.
TEST_F(RelatoriosConciliacaoTest, DescontoEspecialIgualATela)
{
    // Created directly and owned by the test, so it is freed when the test ends and needs no step
    // in TearDown.
    std::unique_ptr<TFormAutorizDescEspecial> f(CreateForm<TFormAutorizDescEspecial>());
    // Fills both datasets read below, the order requests and the item requests.
    f->Selecionar();
    // The screen's rows by request: order, kind and the discount asked.
    QMap<int, QString> tela;
    // Builds texts such as "780001|Pedido|" followed by the discount, using the listing's cell
    // formats so that they can be compared with printed cells. Keying them by request lets each
    // case below pick the rows it expects.
    for (f->QueryPedDescPV->First(); !f->QueryPedDescPV->Eof(); f->QueryPedDescPV->Next())
        tela.insert(
            f->QueryPedDescPV->FieldByName(QStringLiteral("descpvcod")).AsInteger(),
            TListagemRelatorio::TextoCelula(
                f->QueryPedDescPV->FieldByName(QStringLiteral("pvcod")).Value(),
                TFormatoColunaRelatorio::Inteiro) +
                QStringLiteral("|Pedido|") +
                TListagemRelatorio::TextoCelula(
                    f->QueryPedDescPV->FieldByName(QStringLiteral("valordescsolicitado")).Value(),
                    TFormatoColunaRelatorio::Valor));
    // Item requests come from a second dataset that names the order field differently, but they go
    // into the same map with the kind "Item".
    TQuery &itens = *f->QueryItensDescPVIReq;
    for (itens.First(); !itens.Eof(); itens.Next())
        tela.insert(itens.FieldByName(QStringLiteral("descpvcod")).AsInteger(),
                    TListagemRelatorio::TextoCelula(
                        itens.FieldByName(QStringLiteral("descpvpvcod")).Value(),
                        TFormatoColunaRelatorio::Inteiro) +
                        QStringLiteral("|Item|") +
                        TListagemRelatorio::TextoCelula(
                            itens.FieldByName(QStringLiteral("valordescsolicitado")).Value(),
                            TFormatoColunaRelatorio::Valor));
    // The map returns its keys sorted, so this checks which requests are shown and not their order
    // on the screen. Request 780104 hangs on the budget and 780105 is already approved.
    EXPECT_EQ(tela.keys(), QList<int>({780101, 780102, 780103}));

    const struct
    {
        const char *Nome;
        QDate De, Ate;
        // Campo is the object name of the edit to fill, or null for a case that filters by date
        // alone.
        const char *Campo, *Codigo;
        // Listed in the report's order, which goes by order number: 780102 comes before 780103
        // although it was requested a day later.
        QList<int> Requisicoes;
    } casos[] = {
        {"abril",
         QDate(2026, 4, 1),
         QDate(2026, 4, 30),
         nullptr,
         nullptr,
         {780101, 780102, 780103}},
        {"dia 11", QDate(2026, 4, 11), QDate(2026, 4, 11), nullptr, nullptr, {780103}},
        {"vendedor", QDate(2026, 4, 1), QDate(2026, 4, 30), "EditRCACod", "7110", {780101, 780102}},
        {"supervisor",
         QDate(2026, 4, 1),
         QDate(2026, 4, 30),
         "EditSupCod",
         "7120",
         {780101, 780102}},
        {"grupo de cliente",
         QDate(2026, 4, 1),
         QDate(2026, 4, 30),
         "EditGrupoCliCod",
         "71",
         {780101, 780102}},
        {"empresa",
         QDate(2026, 4, 1),
         QDate(2026, 4, 30),
         "EditEmpCod",
         "7100",
         {780101, 780102, 780103}},
        {"outra empresa", QDate(2026, 4, 1), QDate(2026, 4, 30), "EditEmpCod", "5001", {}},
    };
    const auto l = ListagemDescontoEspecial();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nome);
        // Empties the code fields first, so the seller of one case does not also narrow the next.
        for (TEdit *e : {f->EditEmpCod, f->EditSupCod, f->EditRCACod, f->EditGrupoCliCod,
                         f->EditAVCod, f->EditLocCod})
            e->SetText(QString());
        f->DateDe->SetDate(c.De);
        f->DateAte->SetDate(c.Ate);
        // The edit is found by its object name and used at once, so Campo has to match the name of
        // an edit on the form.
        if (c.Campo)
            f->findChild<TEdit *>(QString::fromLatin1(c.Campo))
                ->SetText(QString::fromLatin1(c.Codigo));
        QStringList esperado;
        // A code the screen does not list gives an empty text here, which shows up as a difference
        // from the report.
        for (int r : c.Requisicoes)
            esperado << tela.value(r);
        QStringList relatorio;
        // The parameters are read from the form after its fields were set. Cells 1, 4 and 10 are
        // order, kind and discount asked, joined in the same way as the screen's texts above.
        for (const QStringList &linha :
             Detalhes(*l, TParametrosRelatorio(QStringLiteral("ov_relacao_desconto_especial"),
                                               f->ParametrosRelatorio())))
            relatorio << linha.at(1) + QLatin1Char('|') + linha.at(4) + QLatin1Char('|') +
                             linha.at(10);
        // The report orders by order, the order's request before its items.
        EXPECT_EQ(relatorio, esperado);
    }

    // Seller 7110 leaves requests 780101 and 780102, both on the order of client 7101. That is why
    // the other client's name must be missing from the PDF.
    const TParametrosRelatorio abril(QStringLiteral("ov_relacao_desconto_especial"),
                                     {QStringLiteral("P_DTDE=2026-04-01"),
                                      QStringLiteral("P_DTATE=2026-04-30"),
                                      QStringLiteral("P_RCA=7110")});
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("desconto.pdf"));
    // The document is saved straight to a file, without the print request, so no message is
    // expected and nothing lands on the desktop. The temporary folder disappears with its object.
    l->Documento(abril).SaveToPdf(arquivo);
    const QString texto = TextoPdf(arquivo);
    for (const char *trecho : {"Relação de Descontos Especiais", "Vendedor: 7110", "CLIENTE ALFA",
                               "GUARANA 2L V", "VENDEDOR UM", "Pedido", "Item"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(trecho))) << trecho << "\n"
                                                               << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("CLIENTE BETA"))) << texto.toStdString();
}

// The granted credit: the exits of the company and period (neither cancelled nor work copies)
// whose lines' tax group grants a credit, per invoice, CFOP and rate, against a statement
// written by hand; the PDF holds them and the total credit.
TEST_F(RelatoriosConciliacaoTest, CreditoOutorgadoPeloGrupoDaLinha)
{
    const QStringList campos = {"nfnum", "cfop", "percentual", "mercadoria", "credito"};
    const auto l = ListagemCreditoOutorgado();
    // The request of "Registro de Crédito Outorgado" for June in the company.
    DefineEmpresaSessao(EmpresaCredito);
    // The form is given only the dates, and the company has to come from the session. The session
    // is therefore set before the form is created and its parameters are read.
    std::unique_ptr<TFormLFCredOut> tela(CreateForm<TFormLFCredOut>());
    tela->DtInicio->SetDate(QDate(2025, 6, 1));
    tela->DtFim->SetDate(QDate(2025, 6, 30));
    const QStringList pecas = tela->Parametros();
    const auto linhas = Linhas(*l, QStringLiteral("ov_fiscal_icms_credito_outorg"), pecas, campos);
    // Invoice 11 has 100 + 50 in the 3 % group, giving 150 and a credit of 4.50; its third line,
    // in the group with rate 0, is left out. Invoice 15 has 200 at 1.5 %, giving 3.00. The
    // cancelled invoice, the work copy with its negative code and the July exit add nothing.
    EXPECT_EQ(linhas, (QList<QStringList>{{"11.00", "5102.00", "3.00", "150.00", "4.50"},
                                          {"15.00", "6102.00", "1.50", "200.00", "3.00"}}));
    // The same rows computed from the tables, which ties the figures above to the seeded data. The
    // sum is cast to numeric because PostgreSQL rounds to a number of places only for that type.
    EXPECT_EQ(linhas,
              TabelaSQL(QStringLiteral(
                            "select nfnum, nficfopcod as cfop, gtperccredicmsbenef as percentual, "
                            "sum(nfivl) as mercadoria, round(cast(sum(nfivl) * "
                            "gtperccredicmsbenef / 100 as numeric), 2) as credito from nfi join "
                            "nf on nfcod = nfinfcod join gt on gtcod = nfigtcod where "
                            "nfempparcod = 7800 and nfcod > 0 and nfsta <> 'EX' and "
                            "gtperccredicmsbenef > 0 and nfdtemi::date between '2025-06-01' and "
                            "'2025-06-30' group by nfnum, nficfopcod, gtperccredicmsbenef order "
                            "by nfnum"),
                        campos));
    // The text in place of the company code is refused by name, even though a valid start date
    // comes with it.
    EXPECT_EQ(Recusa(*l, QStringLiteral("ov_fiscal_icms_credito_outorg"),
                     {QStringLiteral("P_EMP=X"), QStringLiteral("P_DTINI=2025-06-01")}),
              QStringLiteral("Parâmetro inválido no relatório ov_fiscal_icms_credito_outorg: "
                             "P_EMP=X."));

    // Drawn through its registered name, as the screen's request reaches it.
    QTemporaryDir pasta;
    const auto registrado =
        RelatorioJasperRegistrado(QStringLiteral("ov_fiscal_icms_credito_outorg"));
    // The pointer is used right below, so a missing registration stops the test here.
    ASSERT_TRUE(registrado);
    const QString arquivo = pasta.filePath(QStringLiteral("credito.pdf"));
    registrado
        ->Documento(TParametrosRelatorio(QStringLiteral("ov_fiscal_icms_credito_outorg"), pecas))
        .SaveToPdf(arquivo);
    const QString texto = TextoPdf(arquivo);
    // 7,50 is the total credit, 4,50 + 3,00, and 150,00 is the merchandise of invoice 11 without
    // its uncredited line.
    for (const char *trecho : {"Registro de Crédito Outorgado", "Período: 01/06/2025 a 30/06/2025",
                               "Empresa: 7800", "CLIENTE ALFA", "150,00", "7,50"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(trecho))) << trecho << "\n"
                                                               << texto.toStdString();
    // 999,00 would be the cancelled exit.
    EXPECT_FALSE(texto.contains(QStringLiteral("999,00"))) << texto.toStdString();
}

// The counter cash summary: the documents the effectivation wrote on the day for the company,
// per collection type with subtotals; "CAIXA_BALCAO" in the print manager offers it as its
// layout and draws it to a PDF on the desktop.
TEST_F(RelatoriosConciliacaoTest, CaixaBalcaoPeloGerenciador)
{
    const auto l = ListagemCaixaBalcao();
    // The date is given as dd/mm/yyyy here, in the form the print manager receives further down.
    const TParametrosRelatorio dia(
        QStringLiteral("ov_caixa_balcao"),
        {QStringLiteral("P_DT=04/05/2026"), QStringLiteral("P_EMP=7100")});
    QStringList linhas;
    // Turns each line into one text: a heading by its first cell, a document by invoice,
    // instalment, status and value, and subtotals and the total by label and value. Comparing the
    // whole list checks grouping and order together.
    for (const TLinhaListagem &linha : l->Linhas(dia))
        linhas << (linha.Tipo == TLinhaListagem::Grupo ? linha.Celulas.at(0)
                   : linha.Tipo == TLinhaListagem::Detalhe
                       ? linha.Celulas.at(0) + QLatin1Char('/') + linha.Celulas.at(1) +
                             QLatin1Char(' ') + linha.Celulas.at(5) + QLatin1Char(' ') +
                             linha.Celulas.at(8)
                       : linha.Celulas.at(0) + QLatin1Char(' ') + linha.Celulas.at(8));
    // 60,00 stands alone under 7192, and 40,00 + 25,50 make 65,50 under 7191, so the day sums to
    // 125,50. Status LA is printed as "Em aberto" and BA as "Baixado". The document of the next
    // day and the one of company 5001 are missing.
    EXPECT_EQ(linhas,
              QStringList({"Cobrança: 7192 - BOLETO REL", "901/1 Em aberto 60,00",
                           "Subtotal (1 registro) 60,00", "Cobrança: 7191 - DUPLICATA REL",
                           "901/2 Baixado 40,00", "902/1 Baixado 25,50",
                           "Subtotal (2 registros) 65,50", "Total geral (3 registros) 125,50"}));
    // The date is required: without it the report is refused, and the message shows P_DT with
    // nothing after the sign.
    EXPECT_EQ(Recusa(*l, QStringLiteral("ov_caixa_balcao"), {QStringLiteral("P_EMP=7100")}),
              QStringLiteral("Parâmetro inválido no relatório ov_caixa_balcao: P_DT=."));

    TAreaDeTrabalhoTeste desktop;
    TAbridorGravado abridor;
    // Connects the print manager's form to the call that opens it by report group, and has to come
    // before that call.
    RegistrarGerenciadorImpressao(AbreFormGerImpr);
    QString layout;
    // The answer is laid down before the form is opened. It runs on the open form, notes the
    // layout on offer, picks format 2, which yields the PDF read below, and presses print.
    dialogs.AnswerForm(QStringLiteral("TFormGerImpr"), [&layout](TForm &form) {
        auto &d = dynamic_cast<TFormGerImpr &>(form);
        layout = d.QueryLayouts->FieldByName(QStringLiteral("gerimprarquivo")).AsString();
        d.RGFormato->SetItemIndex(2);
        d.BtnImprimir->Click();
        // If the click left no modal result, mrOk is returned in its place, so the answer never
        // ends with mrNone.
        return d.ModalResult() == mrNone ? mrOk : d.ModalResult();
    });
    EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."),
                   MENS_INFORMACAO);
    // The parameters travel as one text with & between the pieces, unlike the list handed to the
    // listing above.
    EXPECT_TRUE(AbreGerenciadorImpressao(QStringLiteral("CAIXA_BALCAO"),
                                         QStringLiteral("P_DT=04/05/2026&P_EMP=7100")));
    // Checked after the call, because the layout is filled in only while the form is being
    // answered.
    EXPECT_EQ(layout, QStringLiteral("ov_caixa_balcao"));
    const QString arquivo = UltimoArquivoRelatorioPrograma();
    EXPECT_TRUE(arquivo.startsWith(desktop.Pasta() + QStringLiteral("/ov_caixa_balcao ")))
        << arquivo.toStdString();
    const QString texto = TextoPdf(arquivo);
    for (const char *trecho : {"Demonstrativo de Desdobramento", "Dt.Efetivação: 04/05/2026",
                               "BOLETO REL", "CAIXA BALCAO REL", "125,50"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(trecho))) << trecho << "\n"
                                                               << texto.toStdString();
    // 999,00 is the document effected on the following day and 777,00 the one of the other
    // company, both at the same register.
    EXPECT_FALSE(texto.contains(QStringLiteral("999,00"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("777,00"))) << texto.toStdString();
    // Shows that the prepared answer was used up, so the print manager's form really was opened.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
