/*
 * Exercises the delivery manifest of invoiced loadings from three sides: the service that resolves
 * a formula and prints, the drawing routine on a bare canvas, and the screen. The tests that go
 * through the database insert loadings, invoices and titles with the helpers and catch the
 * finished document in TDMImpressao::MostraRelatorio. That hook is static and the lambdas put in
 * it refer to locals of the test, so it is set back to nullptr once the printing is done. The
 * page-break test needs neither rows nor hook: it fills the structures in memory and draws them.
 * Layout is checked by saving a PDF and reading its words back by position.
 */
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/printing/DMImpressao.h"
#include "core/validation/Documentos.h"
#include "platform/print/TReportCanvas.h"
#include "platform/print/TReportDocument.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"
#include "testsupport/PdfProbe.h"
#include "transport/loadings/FormRelFechCarga.h"
#include "transport/loadings/RelatorioFechamentoCarga.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The localities, parties and title type inserted here are shared by the tests of the suite. Codes
// 7001 to 7104 appear again in the expected columns, so changing one means changing both places.
class RelatorioFechamentoCargaTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // Parents come before the rows that name them: mun, prac, rota and lp before loc, par
        // before cli, mot and rca. The conflict clauses let the suite run again on the same
        // database. The last statement lifts the loading sequence to at least 1000, clear of the
        // fixed codes 71 to 73; greatest keeps it from going back, so 40 becomes 1000 and 1500
        // stays.
        for (const char *sql :
             {"insert into mun (muncod, mundes, munufsigla) values (9990701, 'VILA CARGA', "
              "'SP') on conflict do nothing",
              "insert into prac (praccod, pracdes) values (7001, 'PRACA') on conflict do "
              "nothing",
              "insert into rota (rotacod, rotades) values (7001, 'ROTA') on conflict do "
              "nothing",
              "insert into lp (lpcod, lpdes, lpuf) values (7001, 'LIVRO', 'SP') on conflict "
              "do nothing",
              "insert into loc (loccod, locdes, locpraccod, locmuncod, locrotacod, loclpcod) "
              "values (7001, 'CENTRO', 7001, 9990701, 7001, 7001), (7002, 'BAIRRO NOVO', "
              "7001, 9990701, 7001, 7001) on conflict do nothing",
              "insert into par (parcod, pardes, parfone, parfan, parcel) values (7101, "
              "'CLIENTE UM', '33331111', null, null), (7102, 'CLIENTE DOIS', null, null, "
              "null), (7103, 'JOSE MOTORISTA', null, null, null), (7104, 'VENDEDOR', null, "
              "'VEND', '99990000') on conflict do nothing",
              "insert into cli (cliparcod, cliloccod) values (7101, 7001), (7102, 7002) on "
              "conflict do nothing",
              "insert into mot (motparcod) values (7103) on conflict do nothing",
              "insert into rca (rcaparcod) values (7104) on conflict do nothing",
              "insert into tc (tccod, tcdes, tctdoc) values (7001, 'BOLETO', 'BO') on "
              "conflict do nothing",
              "select setval('car_carcod_seq', greatest(1000, (select last_value from "
              "car_carcod_seq)))"})
            ExecutaSQL(QString::fromUtf8(sql));
    }
};

// An invoiced loading of code `car` (its FT rows at those moments).
void CarregamentoFaturado(int car, const QStringList &ft)
{
    ExecutaSQL(QStringLiteral("insert into car (carcod, carempparcod, carsta) values (:0, :1, "
                              "'FT')"),
               VarArrayOf({Variant(car), Variant(EmpresaTeste)}));
    // One history row per moment, inserted in the order given, so a caller can put a later moment
    // before an earlier one.
    for (const QString &m : ft)
        ExecutaSQL(QStringLiteral("insert into cars (carscarcod, carscarempparcod, carscarsta, "
                                  "carsdhi) values (:0, :1, 'FT', cast(:2 as timestamp))"),
                   VarArrayOf({Variant(car), Variant(EmpresaTeste), Variant(m)}));
}

// An invoice of the loading with one receivable title of those instalment values.
void NotaRomaneio(int car, int cliente, int numero, int ordem, const QList<double> &parcelas)
{
    // Driver 7103 and seller 7104 are the same for each invoice; `ordem` goes to nf_car_ordenacao,
    // the invoice's place within the loading.
    ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta, "
                              "nfcarcod, nf_car_ordenacao, nfmotparcod, nfrcaparcod) values "
                              "(:0, :1, :2, '1', 'FT', :3, :4, 7103, 7104)"),
               VarArrayOf({Variant(EmpresaTeste), Variant(cliente), Variant(numero), Variant(car),
                           Variant(ordem)}));
    // The invoice number doubles as the title's code and document number, so each call needs a
    // number not used before for the company.
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                              "cprdocnum, cprdocserie) values (:0, :1, 'CRV', :2, :1, '1')"),
               VarArrayOf({Variant(EmpresaTeste), Variant(numero), Variant(cliente)}));
    // Instalment codes start at 1 and the due date moves 30 days per code from 1 April 2026: the
    // first falls on 1 May, the second on 31 May, the third on 30 June.
    for (int i = 0; i < parcelas.size(); ++i)
        ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                                  "cprpgv, cprpgtccod, cprpgsta, cprpgdvenc) values (:0, :1, :2, "
                                  ":3, 7001, 'A', date '2026-04-01' + 30 * :2)"),
                   VarArrayOf({Variant(EmpresaTeste), Variant(numero), Variant(i + 1),
                               Variant(parcelas[i])}));
}

// The words of a page that start at `cm` from the left edge (within half a millimetre).
// Top to bottom.
QStringList NaColuna(QList<PdfProbe::Word> palavras, double cm)
{
    // Words whose tops differ by no more than half a point compare as equal, and the stable sort
    // leaves them in the order they were read. The list is a copy, so the caller's stays as it
    // was.
    std::stable_sort(
        palavras.begin(), palavras.end(),
        [](const PdfProbe::Word &a, const PdfProbe::Word &b) { return a.YMin < b.YMin - 0.5; });
    QStringList r;
    // Column 13 means 130 mm, so a word starting between 129.5 and 130.5 mm is taken. Only the
    // start counts: of "Motorista: JOSE MOTORISTA" at column 1 the result holds just "Motorista:".
    for (const PdfProbe::Word &w : palavras)
        if (std::abs(w.XMin - cm * 10 * PdfProbe::PointsPerMm) <= 0.5 * PdfProbe::PointsPerMm)
            r << w.Text;
    return r;
}

QString Pdf(const TReportDocument &documento, const QString &pasta, const QString &nome)
{
    // The callers pass the path of a QTemporaryDir, so the file lasts no longer than that object.
    const QString arquivo = QDir(pasta).filePath(nome + QStringLiteral(".pdf"));
    documento.SaveToPdf(arquivo);
    return arquivo;
}

// The report drawn on a canvas set as the print system sets it.
TReportCanvas Canvas()
{
    // The page size and orientation decide how many rows fit, and the page-break test draws on
    // this canvas.
    TReportCanvas c;
    c.SetUnits(TReportUnits::Centimetre);
    c.SetPageSize(QPageSize(QPageSize::A4));
    c.SetOrientation(QPageLayout::Landscape);
    return c;
}

} // namespace

// Two localities, an invoice of three instalments of 100,00 and a second loading: each text at
// its column, the totals of the localities and of the loading, one page per loading.
TEST_F(RelatorioFechamentoCargaTest, ManifestOfTwoLocalitiesAndTwoLoadings)
{
    // The later moment is inserted first. The page must read 10/03/2026, so taking the latest or
    // the first inserted row would fail.
    CarregamentoFaturado(71,
                         {QStringLiteral("2026-03-12 10:00"), QStringLiteral("2026-03-10 08:00")});
    CarregamentoFaturado(72, {QStringLiteral("2026-03-15 09:00")});
    // Client 7101 is in locality 7001 and client 7102 in 7002, so loading 71 has the locality
    // totals 3 x 100 = 300,00 and 50,00, and 350,00 in all.
    NotaRomaneio(71, 7101, 501, 1, {100, 100, 100});
    NotaRomaneio(71, 7102, 502, 2, {50});
    NotaRomaneio(72, 7101, 503, 1, {20});
    // Invoice 501's payment plan: that of the order of its first item.
    for (const char *sql :
         {"insert into plpg (plpgcod, plpgdes) values (7001, '30/60/90') on conflict do nothing",
          "insert into pro (procod, prodes) values (7001, 'PRODUTO') on conflict do nothing",
          "insert into pv (pvempparcod, pvcod, pvcliparcod, pvsta, pvplpgcod) values (5001, "
          "7501, 7101, 'FT', 7001)",
          "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfippcod) select nfcod, 1, 7001, 7501 "
          "from nf where nfnum = 501 and nfparcod = 7101"})
        ExecutaSQL(QString::fromUtf8(sql));

    QTemporaryDir pasta;
    // Stays empty unless the hook runs, which tells a report that was never shown from one with
    // wrong contents.
    std::optional<QString> arquivo;
    TDMImpressao::MostraRelatorio = [&](const TReportDocument &d) {
        arquivo = Pdf(d, pasta.path(), QStringLiteral("romaneio"));
    };
    // The blanks are there to be removed: Imprimir takes the formula by reference and writes the
    // normalised text back.
    QString formula = QStringLiteral(" 71 ; 72 ");
    ASSERT_TRUE(TRelatorioFechamentoCarga::Imprimir(EmpresaTeste, formula));
    TDMImpressao::MostraRelatorio = nullptr;
    EXPECT_EQ(formula, QStringLiteral("71;72"));
    ASSERT_TRUE(arquivo);
    ASSERT_EQ(PdfProbe::PageCount(*arquivo), 2);
    PdfProbe::SaveArtefact(*arquivo, 1, QStringLiteral("romaneio_fechamento_carga"));

    const QList<PdfProbe::Word> p1 = PdfProbe::Words(*arquivo, 1);
    // The client code 7101 appears once although its invoice has three instalments. The first two
    // "Total" words close the localities and the third closes the loading.
    EXPECT_EQ(
        NaColuna(p1, 1),
        (QStringList{QStringLiteral("Romaneio"), QStringLiteral("Carregamento:"),
                     QStringLiteral("Motorista:"), QStringLiteral("7001"),
                     QStringLiteral("CLIENTE"), QStringLiteral("7101"), QStringLiteral("Total"),
                     QStringLiteral("7002"), QStringLiteral("CLIENTE"), QStringLiteral("7102"),
                     QStringLiteral("Total"), QStringLiteral("Total")}));
    // Only client 7101 has a telephone, hence a single number for two clients.
    EXPECT_EQ(NaColuna(p1, 10), (QStringList{QStringLiteral("Data:"), QStringLiteral("Veículo:"),
                                             QStringLiteral("33331111")}));
    // The 1 after each invoice number is the locality's count of invoices; the closing 2 is the
    // loading's.
    EXPECT_EQ(NaColuna(p1, 13),
              (QStringList{QStringLiteral("NF"), QStringLiteral("501"), QStringLiteral("1"),
                           QStringLiteral("NF"), QStringLiteral("502"), QStringLiteral("1"),
                           QStringLiteral("2")}));
    // One title type per instalment: three of invoice 501 and one of 502.
    EXPECT_EQ(NaColuna(p1, 15).count(QStringLiteral("BO")), 4);
    EXPECT_EQ(NaColuna(p1, 16).count(QStringLiteral("Dt.")), 2);
    // 50,00 comes twice because the only instalment of invoice 502 equals its locality's total.
    EXPECT_EQ(
        NaColuna(p1, 19),
        (QStringList{QStringLiteral("Valor"), QStringLiteral("100,00"), QStringLiteral("100,00"),
                     QStringLiteral("100,00"), QStringLiteral("300,00"), QStringLiteral("Valor"),
                     QStringLiteral("50,00"), QStringLiteral("50,00"), QStringLiteral("350,00")}));
    EXPECT_EQ(NaColuna(p1, 21).count(QStringLiteral("Plano")), 2);
    EXPECT_TRUE(NaColuna(p1, 21).contains(QStringLiteral("30/60/90")));
    EXPECT_EQ(NaColuna(p1, 24), (QStringList{QStringLiteral("R.C.A."), QStringLiteral("7104"),
                                             QStringLiteral("R.C.A."), QStringLiteral("7104")}));
    // The count compares whole words, so the seller's other name, VENDEDOR, would not be counted.
    EXPECT_EQ(NaColuna(p1, 25).count(QStringLiteral("VEND")), 2);
    EXPECT_EQ(NaColuna(p1, 27).count(QStringLiteral("99990000")), 2);
    // Texts of several words are sought in the page's running text instead of a column. 01/05/2026
    // is the due date of a first instalment.
    const QString texto1 = PdfProbe::PageText(*arquivo, 1);
    for (const char *t :
         {"Romaneio de entrega", "Carregamento: 0000071", "10/03/2026", "Motorista: JOSE MOTORISTA",
          "7001 - CENTRO", "7002 - BAIRRO NOVO", "Total da Localidade :", "1 nota(s)",
          "Total do Carregamento", "01/05/2026"})
        EXPECT_TRUE(texto1.contains(QString::fromUtf8(t))) << t;
    const QString texto2 = PdfProbe::PageText(*arquivo, 2);
    EXPECT_TRUE(texto2.contains(QStringLiteral("Carregamento: 0000072")));
    EXPECT_TRUE(texto2.contains(QStringLiteral("15/03/2026")));
    // Invoice 502 belongs to loading 71 and must not run over into the page of loading 72.
    EXPECT_FALSE(texto2.contains(QStringLiteral("502")));
}

// Nothing selected, an empty and a malformed formula: their texts, nothing printed.
TEST_F(RelatorioFechamentoCargaTest, NothingToPrint)
{
    bool mostrou = false;
    TDMImpressao::MostraRelatorio = [&](const TReportDocument &) { mostrou = true; };
    const QList<std::pair<QString, QString>> casos = {
        {QStringLiteral("9999"), TRelatorioFechamentoCarga::TextoNadaImpresso},
        {QStringLiteral(" "), MensagemFormulaVazia},
        {QStringLiteral("7x"), MensagemFormulaIncorreta}};
    for (const auto &[formula, texto] : casos) {
        // A well-formed formula that finds nothing is reported as information, a faulty one as a
        // warning. The expectation is set before the call that raises the message.
        EsperaMensagem(texto, texto == TRelatorioFechamentoCarga::TextoNadaImpresso
                                  ? MENS_INFORMACAO
                                  : MENS_ADVERTENCIA);
        // Imprimir may rewrite its argument, and the case itself is const, so it works on a copy.
        QString f = formula;
        EXPECT_FALSE(TRelatorioFechamentoCarga::Imprimir(EmpresaTeste, f));
    }
    TDMImpressao::MostraRelatorio = nullptr;
    EXPECT_FALSE(mostrou);
}

// A locality total that would reach the page's end goes to the next page under a new header;
// the invoices before it stay on the first.
TEST_F(RelatorioFechamentoCargaTest, LocalityTotalMovesToTheNextPage)
{
    TCarregamentoRomaneio car;
    car.Codigo = 9;
    car.Motorista = QStringLiteral("ANA");
    // The lambda reads the current number of invoices, so the client codes run 1000, 1001, 1002
    // and can be counted on the page. Each invoice is worth 10, which makes the total ten times
    // the count.
    const auto nota = [&car] {
        TNotaRomaneio n;
        n.Carregamento = 9;
        n.Localidade = 1;
        n.Cliente = 1000 + int(car.Notas.size());
        n.Numero = 1;
        n.Parcelas = {{QStringLiteral("BO"), QDate(2026, 5, 1), 10}};
        return n;
    };
    // The first count of rows that needs a second page, then the rows that leave the locality
    // total no room on the first.
    for (;;) {
        // Ends the test if no number of rows up to this bound ever produces a second page.
        ASSERT_LT(car.Notas.size(), 80);
        TReportCanvas c = Canvas();
        TRelatorioFechamentoCarga::Desenhar(c, {car});
        if (c.PageCount() == 2)
            break;
        car.Notas.append(nota());
    }
    QTemporaryDir pasta;
    QString pdf;
    for (int i = 0;; ++i) {
        ASSERT_LT(i, 10);
        TReportCanvas c = Canvas();
        TRelatorioFechamentoCarga::Desenhar(c, {car});
        pdf = Pdf(c.Document(), pasta.path(), QStringLiteral("quebra%1").arg(i));
        // The first loop may stop when just the loading's total has moved over. Rows are added
        // until page 1 has no "Total" left, which means the locality's total has moved as well.
        if (!NaColuna(PdfProbe::Words(pdf, 1), 1).contains(QStringLiteral("Total")))
            break;
        car.Notas.append(nota());
    }
    const QList<PdfProbe::Word> p1 = PdfProbe::Words(pdf, 1);
    const QList<PdfProbe::Word> p2 = PdfProbe::Words(pdf, 2);
    // The pattern matches the four-digit client codes from 1000 up, so each invoice must still be
    // on page 1.
    EXPECT_EQ(NaColuna(p1, 1).filter(QRegularExpression(QStringLiteral("^1\\d\\d\\d$"))).size(),
              car.Notas.size());
    EXPECT_EQ(NaColuna(p2, 1).first(), QStringLiteral("Romaneio"));
    EXPECT_EQ(NaColuna(p2, 1).count(QStringLiteral("Total")), 2);
    // The locality's total covers rows printed on the page before: 25 invoices, for example, would
    // read 250,00.
    EXPECT_TRUE(NaColuna(p2, 19).contains(
        QLocale(QLocale::Portuguese, QLocale::Brazil).toString(10.0 * car.Notas.size(), 'f', 2)));
}

// The screen: the formula written back normalised and the report shown; a malformed one says so
// and shows nothing.
TEST_F(RelatorioFechamentoCargaTest, ScreenPrintsTheFormulasLoadings)
{
    CarregamentoFaturado(73, {QStringLiteral("2026-03-20 10:00")});
    NotaRomaneio(73, 7102, 504, 1, {75});
    int paginas = 0;
    TDMImpressao::MostraRelatorio = [&](const TReportDocument &d) { paginas = d.PageCount(); };
    TFormRelFechCarga *tela = nullptr;
    {
        TEscopoAberturaTela escopo(QStringLiteral("formrelfechcarga"));
        tela = MostrarForm(FormRelFechCarga);
    }
    ASSERT_NE(tela, nullptr);
    tela->EditCar->SetText(QStringLiteral(" 73 ;"));
    tela->tbImprimir->Click();
    EXPECT_EQ(paginas, 1);
    // The blanks go, but the trailing semicolon is kept.
    EXPECT_EQ(tela->EditCar->Text(), QStringLiteral("73;"));
    // Reset so that a zero after the second click proves that no report was shown for the
    // malformed formula.
    paginas = 0;
    EsperaMensagem(MensagemFormulaIncorreta);
    tela->EditCar->SetText(QStringLiteral("73-x"));
    tela->tbImprimir->Click();
    EXPECT_EQ(paginas, 0);
    EXPECT_TRUE(tela->isEnabled());
    TDMImpressao::MostraRelatorio = nullptr;
    tela->Close();
    ProcessaLiberacoes();
    delete FormRelFechCarga.data();
}
