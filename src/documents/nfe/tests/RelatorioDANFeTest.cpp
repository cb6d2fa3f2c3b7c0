/*
 * Checks the DANFE report base classes without printing: number and text formatting, the PDF
 * folder and file name, the additional-information strings, the print entry points and the two-way
 * link to the NF-e component. The fixture points ORVALEK_HOME at a temporary folder before a test
 * body runs. PrepararNota supplies the note for the item texts, and TDANFeTeste overrides one
 * print method so that the cancelled mark can be seen from inside the call. Many expectations
 * depend on settings left by earlier lines of the same test, so the order of statements matters
 * when a case is added.
 */
#include "documents/core/tests/MensagemExcecaoDFe.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/danfe/FisDFeDANFeReport.h"
#include "platform/system/Paths.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Separates detail lines and stacked values such as "UN" over "CX"; a bare line feed would not
// compare equal.
const QString kCrLf = QStringLiteral("\r\n");

// GoogleTest builds a new fixture object for each test, so no test sees files left in the folder
// by another.
class RelatorioDFe : public ::testing::Test
{
protected:
    // Runs before the test body, so reports and components are created with the variable already
    // naming the temporary folder.
    void SetUp() override { qputenv("ORVALEK_HOME", pasta.path().toUtf8()); }

    // Constructed with the fixture, so the path is valid when SetUp reads it; the folder and its
    // contents go when the fixture is destroyed, after the locals of the test body.
    QTemporaryDir pasta;
};

// Report base ------------------------------------------------------------------------------------

TEST_F(RelatorioDFe, DefaultsAndSubComponents)
{
    TFisDFeReport r;
    EXPECT_EQ(r.NumCopias(), 1);
    EXPECT_TRUE(r.MostraPreview && r.MostraStatus);
    EXPECT_FALSE(r.MostraSetup || r.ExpandeLogoMarca || r.AlterarEscalaPadrao);
    EXPECT_DOUBLE_EQ(r.MargemInferior, 8.0);
    EXPECT_DOUBLE_EQ(r.MargemSuperior, 8.0);
    EXPECT_DOUBLE_EQ(r.MargemEsquerda, 6.0);
    EXPECT_DOUBLE_EQ(r.MargemDireita, 5.1);
    EXPECT_EQ(r.NovaEscala, 96);
    EXPECT_FALSE(r.Sistema.isEmpty());
    EXPECT_EQ(r.CasasDecimais().objectName(), QStringLiteral("CasasDecimais"));
    // The sub-object has the report as its QObject parent and is handed out by reference, so
    // callers must not delete it.
    EXPECT_EQ(r.CasasDecimais().parent(), &r);
    EXPECT_EQ(r.ExpandeLogoMarcaConfig().objectName(), QStringLiteral("ExpandeLogoMarcaConfig"));
    EXPECT_TRUE(r.ExpandeLogoMarcaConfig().Esticar);
    EXPECT_EQ(r.ClassName(), QStringLiteral("TFisDFeReport"));
}

TEST_F(RelatorioDFe, NumbersByDecimalPlacesOrMasks)
{
    TFisDFeReport r;
    // Under the default decimal places a whole number drops its decimals unless forced: 10 gives
    // "10", or "10,00" with forcar. A positive fraction gets two places and a thousands point,
    // while -1.5 is expected with one place, "-1,5".
    const struct
    {
        double valor;
        bool forcar;
        const char *texto;
    } quantidades[] = {{10, false, "10"},           {10, true, "10,00"},   {234.5, false, "234,50"},
                       {1234.5, false, "1.234,50"}, {-1.5, false, "-1,5"}, {0, true, "0,00"}};
    for (const auto &c : quantidades)
        EXPECT_EQ(r.FormatarQuantidade(c.valor, c.forcar), QString::fromUtf8(c.texto)) << c.valor;

    TCasasDecimais &casas = r.CasasDecimais();
    // The setter clamps to 0..4 instead of rejecting: 7 is stored as 4, so 2.5 prints four
    // decimals, and -1 is stored as 0.
    casas.SetqCom(7);
    EXPECT_EQ(casas.qCom(), 4);
    EXPECT_EQ(r.FormatarQuantidade(2.5), QStringLiteral("2,5000"));
    casas.SetqCom(-1);
    EXPECT_EQ(casas.qCom(), 0);
    // With zero places the thousands point is absent too: 1234.4 gives "1234", not "1.234".
    EXPECT_EQ(r.FormatarQuantidade(1234.4), QStringLiteral("1234"));
    // The unit price has a wider upper limit than the quantity: 12 is cut to 10 places.
    casas.SetvUnCom(12);
    EXPECT_EQ(casas.vUnCom(), 10);
    EXPECT_EQ(r.FormatarValorUnitario(1.5), QStringLiteral("1,5000000000"));
    casas.SetAliquota(5);
    EXPECT_EQ(casas.Aliquota(), 4);
    EXPECT_EQ(r.FormatarAliquota(18), QStringLiteral("18,0000"));

    // From here the masks decide and the decimal counts set above no longer apply. Masks are
    // written with a comma for thousands and a point for decimals, but the output uses the
    // Brazilian signs.
    casas.Formato = TDetFormato::tdetMascara;
    casas.MaskvUnCom = QStringLiteral(",0.000");
    EXPECT_EQ(r.FormatarValorUnitario(2.5), QStringLiteral("2,500"));
    // An empty mask falls back to two decimals with a thousands point, even though qCom is still 0
    // from the step above.
    casas.MaskqCom.clear();
    EXPECT_EQ(r.FormatarQuantidade(1234.5), QStringLiteral("1.234,50"));
    casas.MaskAliquota = QStringLiteral("0.0");
    EXPECT_EQ(r.FormatarAliquota(7), QStringLiteral("7,0"));
}

TEST_F(RelatorioDFe, PdfFolderAndDocumentName)
{
    TFisDFeReport r;
    // Until a path is set, the folder is "pdf" under the program folder, and the getter returns it
    // with a trailing slash.
    EXPECT_EQ(r.PathPDF(), QDir(ProgramFolder()).filePath(QStringLiteral("pdf")) + u'/');

    // A path ending in a file name is trimmed and split: the folder part goes to PathPDF and
    // "nota1.pdf" becomes the document name.
    r.SetPathPDF(QStringLiteral(" /dados/Notas/nota1.pdf "));
    EXPECT_EQ(r.PathPDF(), QStringLiteral("/dados/Notas/"));
    EXPECT_EQ(r.NomeDocumento(), QStringLiteral("nota1.pdf"));
    // An empty path is ignored, so the folder set before stays.
    r.SetPathPDF(QString());
    EXPECT_EQ(r.PathPDF(), QStringLiteral("/dados/Notas/"));
    // Backslashes are turned into slashes before the split, so a Windows path gives the same two
    // parts.
    r.SetPathPDF(QStringLiteral("C:\\Notas\\nota2.pdf"));
    EXPECT_EQ(r.PathPDF(), QStringLiteral("C:/Notas/"));
    EXPECT_EQ(r.NomeDocumento(), QStringLiteral("nota2.pdf"));
    // Without an extension the last part counts as a folder, so "pdf" joins the path and the
    // document name from the previous call survives.
    r.SetPathPDF(QStringLiteral("/dados/pdf"));
    EXPECT_EQ(r.PathPDF(), QStringLiteral("/dados/pdf/"));
    EXPECT_EQ(r.NomeDocumento(), QStringLiteral("nota2.pdf"));

    // A name without an extension receives ".pdf"; the empty name that follows leaves it
    // unchanged.
    r.SetNomeDocumento(QStringLiteral("danfe"));
    EXPECT_EQ(r.NomeDocumento(), QStringLiteral("danfe.pdf"));
    r.SetNomeDocumento(QString());
    EXPECT_EQ(r.NomeDocumento(), QStringLiteral("danfe.pdf"));
    // A value ending in a slash carries no file name, so it moves the folder and keeps
    // "danfe.pdf".
    r.SetNomeDocumento(QStringLiteral("/outra/pasta/"));
    EXPECT_EQ(r.NomeDocumento(), QStringLiteral("danfe.pdf"));
    EXPECT_EQ(r.PathPDF(), QStringLiteral("/outra/pasta/"));
    // An extension already present is kept, so "evento.txt" does not become a PDF name.
    r.SetNomeDocumento(QStringLiteral("/final/evento.txt"));
    EXPECT_EQ(r.NomeDocumento(), QStringLiteral("evento.txt"));
    EXPECT_EQ(r.PathPDF(), QStringLiteral("/final/"));

    // After -1 the count still reads 1, while zero is a valid count and is stored.
    r.SetNumCopias(-1);
    EXPECT_EQ(r.NumCopias(), 1);
    r.SetNumCopias(0);
    EXPECT_EQ(r.NumCopias(), 0);
}

// DANFE base --------------------------------------------------------------------------------------

// A note with two items, the second with its order reference.
void PrepararNota(TNFe &n)
{
    TDetCollectionItem *i1 = n.det.New();
    i1->prod.xProd = QStringLiteral("PRODUTO UM");
    // The outer blanks and the "|" marker are deliberate input: the text must come out trimmed and
    // split into two detail lines.
    i1->infAdProd = QStringLiteral("  LOTE 7|VAL 12/2025  ");
    TDetCollectionItem *i2 = n.det.New();
    i2->prod.xProd = QStringLiteral("PRODUTO DOIS");
    // The semicolon acts as a break inside the order number; with the " - " separator it prints as
    // "PED - 77".
    i2->prod.xPed = QStringLiteral("PED;77");
    i2->prod.nItemPed = QStringLiteral("3");
}

TEST_F(RelatorioDFe, ItemTextBuilders)
{
    TFisDFeDANFeReport d;
    TNFe n;
    PrepararNota(n);

    // Detail separator: a line break, or " - ".
    EXPECT_EQ(d.ObterSeparadorDetalhamentos(), kCrLf);
    EXPECT_EQ(d.MontarDescricaoProduto(n, 0), QStringLiteral("PRODUTO UM") + kCrLf +
                                                  QStringLiteral("LOTE 7") + kCrLf +
                                                  QStringLiteral("VAL 12/2025"));
    // The second item has an order reference, but it stays out of the description until
    // ImprimeXPedNItemPed is set.
    EXPECT_EQ(d.MontarDescricaoProduto(n, 1), QStringLiteral("PRODUTO DOIS"));
    // Positions are zero-based, and one past the end or below zero gives an empty text instead of
    // raising.
    EXPECT_EQ(d.MontarDescricaoProduto(n, 2), QString());
    EXPECT_EQ(d.MontarDescricaoProduto(n, -1), QString());
    // Both switches stay set for the rest of the test; the separator is now " - " and the order
    // reference is appended after it.
    d.QuebraLinhaEmDetalhamentos = false;
    d.ImprimeXPedNItemPed = true;
    EXPECT_EQ(d.MontarDescricaoProduto(n, 1),
              QStringLiteral("PRODUTO DOIS - N.Pedido = PED - 77  N.Item = 3"));
    // Additional information printed separately is left out of the description, so the lot and
    // validity lines disappear.
    d.ExibeInforAdicProduto = TinfAdcProd::infSeparadamente;
    EXPECT_EQ(d.MontarDescricaoProduto(n, 0), QStringLiteral("PRODUTO UM"));

    // Product code: the EAN only when asked and when it is a code.
    const struct
    {
        bool imprimeEan;
        const char *ean;
        const char *esperado;
    } codigos[] = {{true, " 7891234567895 ", "7891234567895"},
                   {true, " SEM GTIN ", "ABC-1"},
                   {true, "   ", "ABC-1"},
                   {false, "7891234567895", "ABC-1"}};
    // Both codes are trimmed before use. A blank EAN or "SEM GTIN" falls back to the product code,
    // as does a real EAN when the option is off.
    for (const auto &c : codigos) {
        d.ImprimeCodigoEan = c.imprimeEan;
        EXPECT_EQ(
            d.ObterCodigoProdutoImpresso(QString::fromLatin1(c.ean), QStringLiteral(" ABC-1 ")),
            QString::fromLatin1(c.esperado))
            << c.ean;
    }

    EXPECT_EQ(d.ObterNomeEmitenteImpresso(QStringLiteral("RAZAO"), QStringLiteral("FANTASIA")),
              QStringLiteral("RAZAO"));
    // The trade name replaces the company name when asked for, but an empty one falls back to
    // "RAZAO" so the issuer is not left blank.
    d.ImprimeNomeFantasia = true;
    EXPECT_EQ(d.ObterNomeEmitenteImpresso(QStringLiteral("RAZAO"), QStringLiteral("FANTASIA")),
              QStringLiteral("FANTASIA"));
    EXPECT_EQ(d.ObterNomeEmitenteImpresso(QStringLiteral("RAZAO"), QString()),
              QStringLiteral("RAZAO"));

    EXPECT_EQ(d.FormatarUnidades(QStringLiteral(" UN "), QStringLiteral(" CX ")),
              QStringLiteral("UN") + kCrLf + QStringLiteral("CX"));
    // A second unit of blanks counts as absent, so no separator is left hanging after "UN".
    EXPECT_EQ(d.FormatarUnidades(QStringLiteral("UN"), QStringLiteral("  ")), QStringLiteral("UN"));
    // A second quantity of zero is treated as absent. The first is printed with forced decimals,
    // "3,00", unlike the default of FormatarQuantidade.
    EXPECT_EQ(d.FormatarQuantidades(3, 0), QStringLiteral("3,00"));
    EXPECT_EQ(d.FormatarQuantidades(3, 2.5),
              QStringLiteral("3,00") + kCrLf + QStringLiteral("2,50"));
    EXPECT_EQ(d.FormatarValoresUnitarios(1.5, 0), QStringLiteral("1,50"));
    EXPECT_EQ(d.FormatarValoresUnitarios(1.5, 1234),
              QStringLiteral("1,50") + kCrLf + QStringLiteral("1.234,00"));

    // The second argument is the discount, ignored until the net total is asked for; then 1000 -
    // 10 prints as "990,00".
    EXPECT_EQ(d.FormatarValorTotalProduto(1000, 10), QStringLiteral("1.000,00"));
    d.ImprimeTotalLiquido = true;
    EXPECT_EQ(d.FormatarValorTotalProduto(1000, 10), QStringLiteral("990,00"));
    // With the option off the result is "0,00" whatever the value, not an empty text.
    EXPECT_EQ(d.FormatarTotalTributosItem(12.5), QStringLiteral("0,00"));
    d.ExibeTotalTributosItem = true;
    EXPECT_EQ(d.FormatarTotalTributosItem(12.5), QStringLiteral("12,50"));

    using C = TCSTIcms;
    // CRT 1 and CRT 4 print the CSOSN, except that the CST wins for 61 and 02 here; CST 60 under
    // CRT 4 still gives "500". CRT 3 prints the CST even when a CSOSN is passed.
    EXPECT_EQ(d.ObterCSTOuCSOSN(TCRT::crt1, TCSOSNIcms::csosn102, C::cst61), QStringLiteral("61"));
    EXPECT_EQ(d.ObterCSTOuCSOSN(TCRT::crt1, TCSOSNIcms::csosn102, C::cst00), QStringLiteral("102"));
    EXPECT_EQ(d.ObterCSTOuCSOSN(TCRT::crt4, TCSOSNIcms::csosn500, C::cst02), QStringLiteral("02"));
    EXPECT_EQ(d.ObterCSTOuCSOSN(TCRT::crt4, TCSOSNIcms::csosn500, C::cst60), QStringLiteral("500"));
    EXPECT_EQ(d.ObterCSTOuCSOSN(TCRT::crt3, TCSOSNIcms::csosn102, C::cst00), QStringLiteral("00"));
}

TEST_F(RelatorioDFe, PartyDocumentLabelFollowsTheDigits)
{
    TFisDFeDANFeReport d;
    // The label follows the length without punctuation: 14 characters, letters included, make a
    // CNPJ. Shorter values are labelled CPF, and "12345" is printed unformatted because it does
    // not fill the mask. An empty document yields no label, not even the leading blank.
    const struct
    {
        const char *documento;
        const char *esperado;
    } casos[] = {
        {"", ""},
        {"12345678000195", " CNPJ: 12.345.678/0001-95"},
        // A punctuated CNPJ is still a CNPJ.
        {"12.345.678/0001-95", " CNPJ: 12.345.678/0001-95"},
        {"12345678909", " CPF: 123.456.789-09"},
        {"123.456.789-09", " CPF: 123.456.789-09"},
        {"12ABC34501DE35", " CNPJ: 12.ABC.345/01DE-35"},
        {"12345", " CPF: 12345"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(d.FormatarRotuloCNPJCPF(QString::fromLatin1(c.documento)),
                  QString::fromLatin1(c.esperado))
            << c.documento;
}

TEST_F(RelatorioDFe, AdditionalInformationBox)
{
    TFisDFeDANFeReport d;
    TNFe n;
    // Without a linked component the marker defaults to "|".
    EXPECT_EQ(d.ObterQuebraDeLinha(), QStringLiteral("|"));
    EXPECT_EQ(d.ObterInformacoesComplementares(n), QString());

    // The marker is added only when another part follows, and never twice.
    n.infAdic.infCpl = QStringLiteral("PEDIDO 12") + kCrLf;
    // The trailing line break of infCpl is dropped, and no marker is added while nothing follows.
    EXPECT_EQ(d.ObterInformacoesComplementares(n), QStringLiteral("PEDIDO 12"));
    n.infAdic.infAdFisco = QStringLiteral("FISCO");
    EXPECT_EQ(d.ObterInformacoesComplementares(n), QStringLiteral("PEDIDO 12|"));
    n.infAdic.infCpl = QStringLiteral("PEDIDO 12|");
    EXPECT_EQ(d.ObterInformacoesComplementares(n), QStringLiteral("PEDIDO 12|"));
    EXPECT_EQ(d.ObterInformacoesFisco(n), QStringLiteral("FISCO"));
    n.infAdic.infAdFisco.clear();
    n.infAdic.infCpl = QStringLiteral("PEDIDO 12");
    // One new entry in a single list, even with blank fields, must be enough to add the marker.
    // infAdFisco was cleared first so that it cannot cause the marker itself.
    for (const std::function<void()> &acrescenta : std::initializer_list<std::function<void()>>{
             [&] { n.infAdic.obsCont.New(); }, [&] { n.infAdic.obsFisco.New(); },
             [&] { n.infAdic.procRef.New(); }}) {
        acrescenta();
        EXPECT_EQ(d.ObterInformacoesComplementares(n), QStringLiteral("PEDIDO 12|"));
        // Emptying the three lists keeps the cases independent; a leftover entry would make the
        // next one pass for the wrong reason.
        n.infAdic.obsCont.Clear();
        n.infAdic.obsFisco.Clear();
        n.infAdic.procRef.Clear();
    }

    // Observations and processes: the marker between entries, then the marker and a blank.
    for (const char *campo : {"LOJA", "VENDEDOR"}) {
        auto *o = n.infAdic.obsCont.New();
        o->xCampo = QString::fromLatin1(campo);
        o->xTexto = QStringLiteral("X");
        auto *f = n.infAdic.obsFisco.New();
        f->xCampo = QString::fromLatin1(campo);
        f->xTexto = QStringLiteral("Y");
    }
    EXPECT_EQ(d.ObterObservacoesContribuinte(n), QStringLiteral("LOJA: X|VENDEDOR: X| "));
    EXPECT_EQ(d.ObterObservacoesFisco(n), QStringLiteral("LOJA: Y|VENDEDOR: Y| "));
    // This switch hides the taxpayer's observations but not those of the tax authority.
    d.ImprimeInfContr = false;
    EXPECT_EQ(d.ObterObservacoesContribuinte(n), QString());
    EXPECT_EQ(d.ObterObservacoesFisco(n), QStringLiteral("LOJA: Y|VENDEDOR: Y| "));

    // With no process the text is empty, without the closing marker and blank.
    EXPECT_EQ(d.ObterProcessosReferenciados(n), QString());
    auto *p1 = n.infAdic.procRef.New();
    p1->nProc = QStringLiteral("123");
    p1->indProc = TindProc::indProc0;
    auto *p2 = n.infAdic.procRef.New();
    p2->nProc = QStringLiteral("456");
    p2->indProc = TindProc::indProc9;
    EXPECT_EQ(d.ObterProcessosReferenciados(n),
              QStringLiteral("PROCESSO OU ATO CONCESSÓRIO Nº: 123 - ORIGEM: SEFAZ|"
                             "PROCESSO OU ATO CONCESSÓRIO Nº: 456 - ORIGEM: OUTROS| "));
}

// A DANFE class of the tests with one print entry point of its own.
class TDANFeTeste : public TFisDFeDANFeReport
{
public:
    using TFisDFeDANFeReport::TFisDFeDANFeReport;
    void ImprimirDANFE(const TNFe *) override
    {
        // The mark is copied during the call because ImprimirDANFECancelado clears it before
        // returning to the test.
        CanceladaAoImprimir = Cancelada;
        // Thrown after the copy, to take the failure path while the mark is set.
        if (Falhar)
            throw EFisNFeException(QStringLiteral("impressora desligada"));
    }
    bool Falhar = false;
    bool CanceladaAoImprimir = false;
};

TEST_F(RelatorioDFe, PrintEntryPointsRaiseUntilOverridden)
{
    TFisDFeDANFeReport d;
    TNFe n;
    QBuffer buffer;
    // The expected name is that of the operation, not of the method called: the stream variants
    // report the same name as the file ones, and ImprimirDANFECancelado reports ImprimirDANFE
    // because it prints through it.
    const struct
    {
        const char *operacao;
        std::function<void()> chamada;
    } casos[] = {
        {"ImprimirDANFE", [&] { d.ImprimirDANFE(&n); }},
        {"ImprimirDANFE", [&] { d.ImprimirDANFECancelado(&n); }},
        {"ImprimirDANFEResumido", [&] { d.ImprimirDANFEResumido(&n); }},
        {"ImprimirDANFEPDF", [&] { d.ImprimirDANFEPDF(&n); }},
        {"ImprimirDANFEPDF", [&] { d.ImprimirDANFEPDFStream(&buffer, &n); }},
        {"ImprimirDANFEResumidoPDF", [&] { d.ImprimirDANFEResumidoPDF(&n); }},
        {"ImprimirDANFEResumidoPDF", [&] { d.ImprimirDANFEResumidoPDFStream(&buffer, &n); }},
        {"ImprimirEVENTO", [&] { d.ImprimirEVENTO(&n); }},
        {"ImprimirEVENTOPDF", [&] { d.ImprimirEVENTOPDF(&n); }},
        {"ImprimirEVENTOPDF", [&] { d.ImprimirEVENTOPDFStream(&buffer, &n); }},
        {"ImprimirINUTILIZACAO", [&] { d.ImprimirINUTILIZACAO(&n); }},
        {"ImprimirINUTILIZACAOPDF", [&] { d.ImprimirINUTILIZACAOPDF(&n); }},
        {"ImprimirINUTILIZACAOPDF", [&] { d.ImprimirINUTILIZACAOPDFStream(&buffer, &n); }},
        {"ImprimirCupomVerde", [&] { d.ImprimirCupomVerde(); }},
    };
    for (const auto &c : casos)
        EXPECT_EQ(MensagemDe(c.chamada),
                  QString::fromLatin1(c.operacao) +
                      QStringLiteral(" não implementado em: TFisDFeDANFeReport"));
    // The cancelled case in the table raised, so this also checks that the mark was cleared on the
    // way out.
    EXPECT_FALSE(d.Cancelada);

    // The cancelled mark is set while printing and cleared afterwards, also on failure.
    TDANFeTeste t;
    t.ImprimirDANFECancelado(&n);
    EXPECT_TRUE(t.CanceladaAoImprimir);
    EXPECT_FALSE(t.Cancelada);
    t.Falhar = true;
    EXPECT_EQ(MensagemDe([&] { t.ImprimirDANFECancelado(&n); }),
              QStringLiteral("impressora desligada"));
    EXPECT_FALSE(t.Cancelada);
    // Entry points that are not overridden still raise, and the message names the derived class of
    // the object.
    EXPECT_EQ(MensagemDe([&] { t.ImprimirEVENTO(&n); }),
              QStringLiteral("ImprimirEVENTO não implementado em: TDANFeTeste"));
}

// Link between the component and the DANFE ------------------------------------------------------

TEST_F(RelatorioDFe, LinkingRelinkingAndFreeingEitherSide)
{
    // Held by unique_ptr so that the test can choose which side is destroyed first.
    auto nfe1 = std::make_unique<TFisNFe>();
    auto nfe2 = std::make_unique<TFisNFe>();
    auto d1 = std::make_unique<TFisDFeDANFeReport>();
    auto d2 = std::make_unique<TFisDFeDANFeReport>();

    // Linking from either side links both; linking again changes nothing.
    nfe1->SetDANFE(d1.get());
    EXPECT_EQ(d1->FisNFe(), nfe1.get());
    nfe1->SetDANFE(d1.get());
    EXPECT_EQ(nfe1->DANFE(), d1.get());
    d2->SetFisNFe(nfe2.get());
    EXPECT_EQ(nfe2->DANFE(), d2.get());

    // Another DANFE unlinks the first one; another component unlinks the first component.
    nfe1->SetDANFE(d2.get());
    // One call changes three links: d1 loses nfe1, d2 moves to nfe1, and nfe2, its former owner,
    // is left without a DANFE.
    EXPECT_EQ(d1->FisNFe(), nullptr);
    EXPECT_EQ(d2->FisNFe(), nfe1.get());
    EXPECT_EQ(nfe2->DANFE(), nullptr);
    d2->SetFisNFe(nfe2.get());
    EXPECT_EQ(nfe1->DANFE(), nullptr);
    EXPECT_EQ(nfe2->DANFE(), d2.get());

    // Only an NF-e component is accepted; the old link stays.
    QObject outro;
    // The setter accepts a QObject pointer, so the type is checked at run time, before the old
    // link is touched.
    EXPECT_EQ(MensagemDe([&] { d2->SetFisNFe(&outro); }),
              QStringLiteral("FisDANFE.NFE deve ser do tipo TFisNFe"));
    EXPECT_EQ(d2->FisNFe(), nfe2.get());
    // The common base component is refused as well; being a TFisDFe is not enough.
    TFisDFe base;
    EXPECT_EQ(MensagemDe([&] { d2->SetFisNFe(&base); }),
              QStringLiteral("FisDANFE.NFE deve ser do tipo TFisNFe"));

    // The line-break marker comes from the linked component.
    nfe2->Configuracoes().WebServices().QuebradeLinha = QStringLiteral(";");
    EXPECT_EQ(d2->ObterQuebraDeLinha(), QStringLiteral(";"));

    // Freeing the DANFE first, then the component first.
    d2.reset();
    // The surviving component must drop its pointer, or it would refer to a deleted report.
    EXPECT_EQ(nfe2->DANFE(), nullptr);
    d1->SetFisNFe(nfe1.get());
    nfe1.reset();
    EXPECT_EQ(d1->FisNFe(), nullptr);
    // With the component gone, the marker returns to the default instead of being read through a
    // dead link.
    EXPECT_EQ(d1->ObterQuebraDeLinha(), QStringLiteral("|"));

    // A DANFE owned by its component, and a component owned by its DANFE.
    auto *filho = new TFisDFeDANFeReport(nfe2.get());
    nfe2->SetDANFE(filho);
    // Deletes filho as a child while it is still linked, so the link must be undone without a
    // second delete or access to the half-destroyed parent.
    nfe2.reset();
    auto *dono = new TFisDFeDANFeReport();
    auto *componente = new TFisNFe(dono);
    componente->SetDANFE(dono);
    // The reverse ownership: the report deletes its child component. No expectation follows, since
    // reaching the end without a crash is the result.
    delete dono;
}

TEST_F(RelatorioDFe, PdfFolderSeparatedByTheNote)
{
    // Declared before the report, so the report is destroyed first at the end of the test.
    TFisNFe nfe;
    TDANFeTeste d;
    d.SetFisNFe(&nfe);
    d.SetPathPDF(pasta.filePath(QStringLiteral("pdf")));
    d.UsaSeparadorPathPDF = true;
    TArquivosConfNFe &a = nfe.Configuracoes().Arquivos();
    a.SepararPorCNPJ = true;
    a.SepararPorAno = true;
    // Makes the year folder follow the emission date of the note, so the expected 2023 and 2024 do
    // not depend on the day the test runs.
    a.EmissaoPathNFe = true;
    a.AdicionarLiteral = true;
    // No note loaded: the folder as it is.
    EXPECT_EQ(d.PathPDF(), pasta.filePath(QStringLiteral("pdf")) + u'/');

    // The two notes differ in model and year, so the paths below show which one was used: 55 in
    // 2023 gives "2023/NFe", 65 in 2024 gives "2024/NFCe".
    for (int i : {0, 1}) {
        TNFe &n = nfe.NotasFiscais().New()->NFe();
        n.ide.mod = i == 0 ? 55 : 65;
        n.ide.dhEmi = QDateTime(QDate(2023 + i, 3, 5), QTime(10, 0), Qt::UTC);
        n.emit.CNPJCPF = QStringLiteral("12345678000195");
    }
    // IndiceNota has not been set yet and selects the first note. The levels are nested as CNPJ,
    // year and document literal.
    EXPECT_EQ(d.PathPDF(), pasta.filePath(QStringLiteral("pdf/12345678000195/2023/NFe")) + u'/');
    d.IndiceNota = 1;
    EXPECT_EQ(d.PathPDF(), pasta.filePath(QStringLiteral("pdf/12345678000195/2024/NFCe")) + u'/');
    // The test creates no folder itself; asking for the path is what makes it exist.
    EXPECT_TRUE(QDir(d.PathPDF()).exists());
    // A position outside the list keeps the folder.
    d.IndiceNota = 5;
    EXPECT_EQ(d.PathPDF(), pasta.filePath(QStringLiteral("pdf")) + u'/');
}

} // namespace
