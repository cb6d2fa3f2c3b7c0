// The simplified (roll) and label DANFE layouts: a table of notes printed to PDF, each checked
// for its texts in order, the texts it must not have, one page 90 or 110 mm wide, and page 1
// against its golden PNG; then the forms' handlers on their own (status message, key band,
// item texts, instalments, invoice, logo).

#include "documents/core/FisDFeUtil.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/danfe/frlDANFeRLEtiqueta.h"
#include "documents/nfe/danfe/frlDANFeRLSimplificado.h"
#include "documents/nfe/tests/DANFeTeste.h"
#include "documents/nfe/tests/NotasReferencia.h"
#include "testsupport/PdfProbe.h"

#include <QImage>
#include <QRegularExpression>
#include <QSizeF>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString &kChaveSimplificado = kChaveDANFeTeste;

// Fixture for the narrow layouts. The danfe, componente and pasta members used below come from the
// base class, so a test that changes danfe settings in a loop or between blocks has to put them
// back itself.
class DANFeSimplificado : public DANFeTesteBase
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, so that the simplified type chosen next is the setting the
        // tests start from; the label test replaces it.
        DANFeTesteBase::SetUp();
        danfe.SetTipoDANFE(TFisTipoImpressao::tiSimplificado);
    }

    TNFe &Nota(int itens = 2) { return NotaAutorizadaTeste(itens); }
    QString Pdf(const TNFe &n, const QString &nome) { return PdfDANFe(n, nome); }

    // Prepares a form without printing it: gives it the note and the component, then runs the
    // report's before-print handler by hand, so that a test can call single band handlers and read
    // the controls. The form keeps a plain pointer to the note and to danfe, so both must outlive
    // it, and a later change to the note is seen when a handler runs again. What the before-print
    // handler has already laid out needs a new form.
    template <class F> std::unique_ptr<F> Form(const TNFe &n)
    {
        auto f = std::make_unique<F>();
        f->NotaImpressa = &n;
        f->DANFeComponente = &danfe;
        // Runs only after both pointers are set, since it prepares the form for that note and
        // those settings.
        f->RLNFeBeforePrint();
        return f;
    }
};

// Appends instalments numbered from 1, each with values that follow from its number: the second is
// "002", due 02/01/2025, worth 2,00. It adds to the list and clears nothing, so a second call on
// the same note repeats the numbers. The number is also the day in January, so above 31 the due
// date would be invalid; zero adds none.
void Duplicatas(TNFe &n, int quantas)
{
    for (int i = 1; i <= quantas; ++i) {
        TDupCollectionItem *d = n.cobr.dup.New();
        d->nDup = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        d->dVenc = QDateTime(QDate(2025, 1, i), QTime(0, 0));
        d->vDup = Currency(i);
    }
}

// The first page's width and height in points, from pdfinfo's "W x H pts".
QSizeF TamanhoPagina(const QString &pdf)
{
    const QString t = PdfProbe::PageSize(pdf);
    // Split at spaces, "255.1 x 600 pts" has the width in field 0, the "x" in field 1 and the
    // height in field 2. Text that is not a number gives 0, so an unreadable size fails the width
    // checks instead of passing them.
    return {t.section(u' ', 0, 0).toDouble(), t.section(u' ', 2, 2).toDouble()};
}

} // namespace

TEST_F(DANFeSimplificado, GoldenPages)
{
    // One row of the table. The expected texts must appear in the listed order; the absent ones
    // must appear nowhere on the page.
    struct Caso
    {
        const char *nome;
        // Adjusts the fresh note before printing. Rows that need a component setting rather than a
        // note field capture the fixture and change danfe.
        std::function<void(TNFe &)> preparar;
        QStringList esperados;
        QStringList ausentes;
    };
    // The key as printed, 44 digits in eleven groups of four; the barcode check further down uses
    // the ungrouped key instead.
    const QStringList chave = {QStringLiteral("CHAVE DE ACESSO"),
                               QStringLiteral("3524 1212 3456 7800 0195 5500 1000 0001 2311 "
                                              "2345 6780")};
    const auto com = [](QStringList base, const QStringList &mais) { return base + mais; };
    // The unprepared note is a test-environment one, as the first row's status text shows without
    // setting it. Rows that list that text as absent therefore prove that another message replaced
    // it, except where the row itself switches to production.
    const std::vector<Caso> casos = {
        {"homologacao",
         [](TNFe &n) {
             // Goes on the first item only, so its text is expected between the lines of item 001
             // and item 002.
             n.det.Items(0)->infAdProd = QStringLiteral("LOTE 77");
             n.cobr.fat.nFat = QStringLiteral("FAT-9");
             n.cobr.fat.vOrig = Currency(63);
             n.cobr.fat.vLiq = Currency(63);
             Duplicatas(n, 2);
             // Printed with two decimals and a comma: 6.3 becomes "6,30".
             n.total.ICMSTot.vTotTrib = Currency(6.3);
         },
         com({QStringLiteral("DANFE Simplificado da NF-e")},
             chave + QStringList{QStringLiteral("Protocolo de Autorização"),
                                 QStringLiteral("135240000012345 10/12/2024 10:05:00"),
                                 QStringLiteral("EMPRESA TESTE LTDA"),
                                 QStringLiteral("CNPJ: 12.345"),
                                 QStringLiteral("EMISSÃO NORMAL"),
                                 QStringLiteral("0 - ENTRADA 1"),
                                 QStringLiteral("Número: 000.000.123 - Série: 001"),
                                 QStringLiteral("1 - SAÍDA"),
                                 QStringLiteral("Emissão: 10/12/2024 10:00:00"),
                                 QStringLiteral("DESTINATÁRIO"),
                                 QStringLiteral("HOMOLOGAÇÂO - SEM VALOR FISCAL"),
                                 QStringLiteral("CLIENTE TESTE LTDA"),
                                 QStringLiteral("CPF/CNPJ: 11."),
                                 QStringLiteral("Item Codigo Descrição do Produto"),
                                 QStringLiteral("Cfop Cst Qtd"),
                                 QStringLiteral("001"),
                                 QStringLiteral("PRODUTO DE TESTE 1"),
                                 QStringLiteral("InfAd: LOTE 77"),
                                 QStringLiteral("5102 000"),
                                 QStringLiteral("002"),
                                 QStringLiteral("Qtde Total de Itens"),
                                 QStringLiteral("FATURA"),
                                 QStringLiteral("Fatura FAT-9 63,00"),
                                 QStringLiteral("DUPLICATAS"),
                                 QStringLiteral("001 01/01/2025 1,00"),
                                 QStringLiteral("002 02/01/2025 2,00"),
                                 QStringLiteral("Valor aprox. dos tributos: 6,30"),
                                 QStringLiteral("(Fonte: IBPT)"),
                                 QStringLiteral("Informações Adicionais:"),
                                 QStringLiteral("DOCUMENTO DE TESTE")}),
         {QStringLiteral("CANCELADA"), QStringLiteral("VALOR TOTAL DA NOTA FISCAL"),
          QStringLiteral("Csosn")}},
        {"cancelada",
         [this](TNFe &) { danfe.Cancelada = true; },
         {QStringLiteral("DESTINATÁRIO"), QStringLiteral("NF-e CANCELADA")},
         {QStringLiteral("HOMOLOGAÇÂO")}},
        {"rejeitada",
         [](TNFe &n) {
             // A status that is neither authorised, cancelled nor denied shows the note's own
             // reason text in place of the test-environment message.
             n.procNFe.cStat = 204;
             n.procNFe.xMotivo = QStringLiteral("Rejeicao: Duplicidade de NF-e");
         },
         {QStringLiteral("Protocolo de Autorização:"), QStringLiteral("DESTINATÁRIO"),
          QStringLiteral("Rejeicao: Duplicidade de NF-e")},
         {QStringLiteral("HOMOLOGAÇÂO")}},
        {"fsda",
         [](TNFe &n) { n.ide.tpEmis = TFisTipoEmissao::teFSDA; },
         {QStringLiteral("CONTINGENCIA FS-DA"), QStringLiteral("DESTINATÁRIO"),
          QStringLiteral("DANFE em Contingencia - impresso em decorrencia de problemas tecnicos")},
         {QStringLiteral("HOMOLOGAÇÂO"), QStringLiteral("EMISSÃO NORMAL")}},
        {"sem_protocolo",
         [](TNFe &n) {
             // Production keeps the test-environment message away, so the row shows a page with no
             // status message and a protocol caption with nothing to follow it.
             n.ide.tpAmb = TFisTipoAmbiente::taProducao;
             n.procNFe.cStat = 0;
             // Number and date are cleared along with the status, so that no part of the protocol
             // is left to print beside the caption.
             n.procNFe.nProt.clear();
             n.procNFe.dhRecbto = QDateTime();
         },
         {QStringLiteral("Protocolo de Autorização:"), QStringLiteral("EMPRESA TESTE LTDA")},
         {QStringLiteral("HOMOLOGAÇÂO"), QStringLiteral("CANCELADA"),
          QStringLiteral("Autorizado")}},
        {"dezessete_duplicatas",
         [](TNFe &n) {
             // "FAT-17" does not contain "017", so the bare numbers 016 and 017 can be searched
             // for as proof that the last two instalments were left out.
             n.cobr.fat.nFat = QStringLiteral("FAT-17");
             Duplicatas(n, 17);
         },
         {QStringLiteral("DUPLICATAS"), QStringLiteral("001 01/01/2025"),
          QStringLiteral("015 15/01/2025 15,00"), QStringLiteral("Informações Adicionais:")},
         {QStringLiteral("016"), QStringLiteral("017")}},
        {"versao400_sem_fatura",
         [](TNFe &n) { n.cobr.fat.nFat.clear(); },
         {QStringLiteral("Qtde Total de Itens"), QStringLiteral("Valor aprox. dos tributos")},
         {QStringLiteral("FATURA"), QStringLiteral("Valor Liquido")}},
        {"modo_etiqueta",
         [this](TNFe &n) {
             // With the simplified type still selected, this flag keeps the 90 mm page but prints
             // the note's total in place of items, invoice, instalments and taxes. The invoice and
             // instalments are filled in here so that their absence proves they are suppressed
             // rather than merely empty.
             danfe.Etiqueta = true;
             Duplicatas(n, 2);
             n.cobr.fat.nFat = QStringLiteral("FAT-9");
         },
         {QStringLiteral("DANFE Simplificado - Etiqueta"), QStringLiteral("CHAVE DE ACESSO"),
          QStringLiteral("DESTINATÁRIO"), QStringLiteral("VALOR TOTAL DA NOTA FISCAL:"),
          QStringLiteral("Informações Adicionais:")},
         {QStringLiteral("Item"), QStringLiteral("PRODUTO DE TESTE"), QStringLiteral("FATURA"),
          QStringLiteral("DUPLICATAS"), QStringLiteral("tributos"), QStringLiteral("Qtde Total")}},
        {"simples_nacional",
         [](TNFe &n) {
             // The regime changes the column caption to "Csosn/Cst", while the code set on the
             // first item supplies the value: 101 is printed with a 0 in front, as "0101".
             n.emit.CRT = TCRT::crt1;
             n.det.Items(0)->imposto.ICMS.CSOSN = TCSOSNIcms::csosn101;
         },
         {QStringLiteral("Csosn/Cst"), QStringLiteral("PRODUTO DE TESTE 1"),
          QStringLiteral("0101")},
         {QStringLiteral("Cst Qtd")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        componente.NotasFiscais().Clear();
        // One fixture serves the whole table, so both flags go back to false before each row;
        // otherwise the cancelled or label setting of one row would carry over into the next. This
        // has to come before the row's own preparation, which may set them again.
        danfe.Etiqueta = false;
        danfe.Cancelada = false;
        TNFe &n = Nota();
        c.preparar(n);
        const QString nome = QStringLiteral("simplificado-") + QString::fromLatin1(c.nome);
        const QString pdf = Pdf(n, nome);
        danfe.Cancelada = false;
        // A wrong page count ends the whole test, including the remaining rows, because the loop
        // is in the test body. The checks after it do not stop the row, so the artefact is saved
        // even when texts or image differ.
        ASSERT_EQ(PdfProbe::PageCount(pdf), 1);
        // Millimetres to points: 90 / 25.4 × 72 is about 255.1, and the half point of tolerance is
        // under 0.2 mm. The division by 25.4 is done in floating point, so nothing is cut off.
        EXPECT_NEAR(TamanhoPagina(pdf).width(), 90 / 25.4 * 72, 0.5);
        const QString texto = PdfProbe::PageText(pdf, 1);
        EXPECT_TRUE(TextosEmOrdem(texto, c.esperados));
        for (const QString &t : c.ausentes)
            EXPECT_FALSE(texto.contains(t)) << t.toStdString();
        // The whole key must be readable as a single barcode, which also proves that the symbol
        // survives the conversion to PDF.
        EXPECT_TRUE(PdfProbe::Barcodes(pdf, 1).contains(kChaveSimplificado));
        // An empty result means the page matches; otherwise the text describes the difference and
        // becomes the failure message.
        const QString diferenca = PdfProbe::CompareWithGolden(pdf, 1, ArquivoGolden(nome));
        EXPECT_TRUE(diferenca.isEmpty()) << diferenca.toStdString();
        PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("danfe-") + nome);
    }
}

TEST_F(DANFeSimplificado, LabelLayoutGoldenPages)
{
    // Label layout: the portrait type together with the label flag gives the 110 mm form, whereas
    // the same flag with the simplified type stays at 90 mm, as the table above shows.
    danfe.SetTipoDANFE(TFisTipoImpressao::tiRetrato);
    danfe.Etiqueta = true;
    TNFe &n = Nota();
    n.infAdic.infCpl = QStringLiteral("PEDIDO 55|ENTREGAR NA DOCA 3");
    // A house number of "0" is left out of the address, so the text must not contain ", 0,".
    n.dest.enderDest.nro = QStringLiteral("0");
    const QString pdf = Pdf(n, QStringLiteral("etiqueta"));
    ASSERT_EQ(PdfProbe::PageCount(pdf), 1);
    // 110 / 25.4 × 72 is about 311.8 points.
    EXPECT_NEAR(TamanhoPagina(pdf).width(), 110 / 25.4 * 72, 0.5);
    const QString texto = PdfProbe::PageText(pdf, 1);
    EXPECT_TRUE(TextosEmOrdem(
        texto,
        {QStringLiteral("EMPRESA TESTE LTDA"), QStringLiteral("DANFE Etiqueta"),
         QStringLiteral("EMISSÃO NORMAL"), QStringLiteral("Número: 000.000.123 - Série: 001"),
         QStringLiteral("Chave de Acesso para Consulta"),
         QStringLiteral("3524 1212 3456 7800 0195"), QStringLiteral("Protocolo de Autorização"),
         QStringLiteral("Destinatário"), QStringLiteral("HOMOLOGAÇÂO - SEM VALOR FISCAL"),
         QStringLiteral("CLIENTE TESTE LTDA"), QStringLiteral("Dados Adicionais"),
         QStringLiteral("Informações Adicionais:"),
         // As stored: the line-break marker is not replaced here.
         QStringLiteral("PEDIDO 55|ENTREGAR NA DOCA 3")}));
    EXPECT_FALSE(texto.contains(QStringLiteral("PRODUTO DE TESTE")));
    EXPECT_FALSE(texto.contains(QStringLiteral(", 0,")));
    EXPECT_TRUE(PdfProbe::Barcodes(pdf, 1).contains(kChaveSimplificado));
    const QString diferenca =
        PdfProbe::CompareWithGolden(pdf, 1, ArquivoGolden(QStringLiteral("etiqueta")));
    EXPECT_TRUE(diferenca.isEmpty()) << diferenca.toStdString();
    PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("danfe-etiqueta"));

    // A key that is not all digits goes in two halves, each its own barcode.
    n.infNFe.Id = QStringLiteral("NFe3524121234567800019555001000000123112345678X");
    // Printed under another name, so the PDF already compared with the golden image is not
    // overwritten.
    const QStringList barras = PdfProbe::Barcodes(Pdf(n, QStringLiteral("etiqueta-letras")), 1);
    EXPECT_TRUE(barras.contains(QStringLiteral("3524121234567800019555")))
        << barras.join(u',').toStdString();
    EXPECT_TRUE(barras.contains(QStringLiteral("001000000123112345678X")))
        << barras.join(u',').toStdString();
}

TEST_F(DANFeSimplificado, StatusMessageLastStepWins)
{
    // Inputs that decide the status message, and the message that must result on both narrow
    // forms.
    struct Caso
    {
        TFisTipoAmbiente ambiente;
        int cStat;
        bool cancelada;
        TFisTipoEmissao emissao;
        const char *mensagem; // null: hidden
    };
    using A = TFisTipoAmbiente;
    using E = TFisTipoEmissao;
    // The rows set several conditions at once to fix which one wins. Status 204 beats the
    // cancelled flag and the test environment; contingency beats status 101. With status 0 the
    // cancelled flag has no effect and the test-environment message stays, while with status 100
    // the flag replaces it.
    const Caso casos[] = {
        {A::taProducao, 100, false, E::teNormal, nullptr},
        {A::taHomologacao, 100, false, E::teNormal, "HOMOLOGAÇÂO - SEM VALOR FISCAL"},
        {A::taHomologacao, 100, true, E::teNormal, "NF-e CANCELADA"},
        {A::taProducao, 155, false, E::teNormal, "NF-e CANCELADA"},
        {A::taProducao, 110, false, E::teNormal, "NF-e DENEGADA"},
        {A::taProducao, 204, false, E::teNormal, "Rejeicao"},
        {A::taHomologacao, 204, true, E::teNormal, "Rejeicao"},
        {A::taProducao, 101, false, E::teFSDA,
         "DANFE em Contingencia - impresso em decorrencia de problemas tecnicos"},
        {A::taHomologacao, 0, true, E::teNormal, "HOMOLOGAÇÂO - SEM VALOR FISCAL"},
    };
    TNFe &n = Nota();
    // Set for every row, so the rows with another outcome also prove that the reason text is not
    // shown for their status.
    n.procNFe.xMotivo = QStringLiteral("Rejeicao");
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << c.cStat << ' ' << c.cancelada);
        n.ide.tpAmb = c.ambiente;
        n.procNFe.cStat = c.cStat;
        n.ide.tpEmis = c.emissao;
        // All four inputs are assigned in each round, so no row depends on the one before it.
        danfe.Cancelada = c.cancelada;
        // The recipient handler is called on the concrete form, after which ownership moves to the
        // common base, so that the lookups and checks are written once for both layouts.
        for (bool etiqueta : {false, true}) {
            std::unique_ptr<TfrlDANFeRLEstreito> f;
            if (etiqueta) {
                auto e = Form<TfrlDANFeRLEtiqueta>(n);
                e->RLb04_DestinatarioBeforePrint();
                f = std::move(e);
            } else {
                auto s = Form<TfrlDANFeRLSimplificado>(n);
                s->RLb04_DestinatarioBeforePrint();
                f = std::move(s);
            }
            const TRLControl *msg = f->Controle(QStringLiteral("RLlMsgTipoEmissao"));
            // Visibility is checked in each round, the text only when a message is expected: what
            // a hidden label holds is left open.
            EXPECT_EQ(msg->Visible, c.mensagem != nullptr);
            if (c.mensagem) {
                // Read as UTF-8 because the expected messages contain accented letters; the plain
                // ASCII case names of the page test can be read as Latin-1.
                EXPECT_EQ(f->Texto(QStringLiteral("RLlMsgTipoEmissao")),
                          QString::fromUtf8(c.mensagem));
            }
        }
    }
    danfe.Cancelada = false;
}

TEST_F(DANFeSimplificado, KeyBandItemsInstalmentsAndLogo)
{
    // The same note passes through all the blocks below, so changes such as the cleared protocol
    // and the added instalments stay with it. Component settings that a later block could notice
    // are put back at the end of their block.
    TNFe &n = Nota();
    {
        // An all-digit key: one barcode, the captions under it; no protocol: a single blank.
        n.procNFe.cStat = 0;
        n.procNFe.nProt.clear();
        n.procNFe.dhRecbto = QDateTime();
        auto f = Form<TfrlDANFeRLSimplificado>(n);
        f->rlb01_ChaveBeforePrint();
        const TRLControl *b1 = f->Controle(QStringLiteral("rlbCodigoBarras1"));
        EXPECT_FALSE(f->Controle(QStringLiteral("rlbCodigoBarras2"))->Visible);
        // With one barcode the caption starts 4 pixels below its bottom edge, leaving no gap for
        // the hidden second one.
        EXPECT_EQ(f->Controle(QStringLiteral("RLlDescricao"))->Top, b1->Top + b1->Height + 4);
        EXPECT_EQ(f->Texto(QStringLiteral("RLlProtocolo")), QStringLiteral(" "));
        EXPECT_EQ(f->Texto(QStringLiteral("RLlDescricao")),
                  QStringLiteral("Protocolo de Autorização:"));
        // The same form is used again: the key handler reads status and protocol each time it
        // runs, so no new form is needed. Status 110 changes the caption to denial of use, and
        // with the note's own protocol still empty the component's text is printed.
        n.procNFe.cStat = 110;
        danfe.Protocolo = QStringLiteral("PROTOCOLO MANUAL");
        f->rlb01_ChaveBeforePrint();
        EXPECT_EQ(f->Texto(QStringLiteral("RLlDescricao")),
                  QStringLiteral("Protocolo de Denegação de Uso"));
        EXPECT_EQ(f->Texto(QStringLiteral("RLlProtocolo")), QStringLiteral("PROTOCOLO MANUAL"));
        danfe.Protocolo.clear();
    }
    {
        // Items: the CST caption by the regime, " InfAd: " after a blank line.
        n.det.Items(1)->infAdProd = QStringLiteral("GARANTIA 1 ANO");
        // Must be set before the form is created, because the columns are placed by the report's
        // before-print handler.
        danfe.LarguraCodProd = 70;
        auto f = Form<TfrlDANFeRLSimplificado>(n);
        EXPECT_EQ(f->Texto(QStringLiteral("RLlCabCST")), QStringLiteral("Cst"));
        // 32 + 70 + 2 puts the description at 104. The caption is held to the same sum, so heading
        // and text stay aligned whatever width is chosen for the code.
        EXPECT_EQ(f->Controle(QStringLiteral("rlmDescricao"))->Left, 32 + 70 + 2);
        EXPECT_EQ(f->Controle(QStringLiteral("RLlCabDescricao"))->Left, 32 + 70 + 2);
        // The record handler selects the item and tells whether it exists; the band handler then
        // fills the texts for it. They must be called in this order, once per item.
        ASSERT_TRUE(f->subItensDataRecord(1));
        f->rlb05b_Desc_ItensBeforePrint();
        EXPECT_EQ(f->Texto(QStringLiteral("rlmDescricao")), QStringLiteral("PRODUTO DE TESTE 1"));
        EXPECT_EQ(f->Texto(QStringLiteral("RLlItem")), QStringLiteral("001"));
        ASSERT_TRUE(f->subItensDataRecord(2));
        f->rlb05b_Desc_ItensBeforePrint();
        // The item text comes with its detail separator (a line break here).
        EXPECT_EQ(f->Texto(QStringLiteral("rlmDescricao")),
                  QStringLiteral("PRODUTO DE TESTE 2\n\n InfAd: \nGARANTIA 1 ANO"));
        // With two items the third request returns false, which is how the item list ends.
        EXPECT_FALSE(f->subItensDataRecord(3));
        danfe.LarguraCodProd = 54;
    }
    {
        // Seventeen instalments: fifteen rows, 420 pixels; the invoice needs nFat from 4.00.
        Duplicatas(n, 17);
        // An empty invoice number hides the invoice band but not the instalments: the two bands
        // are decided separately.
        n.cobr.fat.nFat.clear();
        auto f = Form<TfrlDANFeRLSimplificado>(n);
        EXPECT_EQ(f->rlbFatura->Height, 420);
        EXPECT_TRUE(f->rlbFatura->Visible);
        EXPECT_EQ(f->Texto(QStringLiteral("RLlNumDup15")), QStringLiteral("015"));
        EXPECT_FALSE(f->rlbFaturaReal->Visible);
        EXPECT_EQ(f->Texto(QStringLiteral("RLlFaturaTitulo1")), QString());
        EXPECT_EQ(f->Texto(QStringLiteral("RLlFaturaTitulo3")), QStringLiteral("Desconto"));
        // Below 4.00 the payment indicator names the payment, and "OUTROS" needs nFat.
        n.infNFe.versao = 3.10;
        n.ide.indPag = TfisIndicadorPagamento::indPag1;
        // A new form is needed because the version and the indicator are evaluated while the form
        // is being prepared.
        f = Form<TfrlDANFeRLSimplificado>(n);
        EXPECT_TRUE(f->rlbFaturaReal->Visible);
        EXPECT_EQ(f->Texto(QStringLiteral("RLlFatura0")), QStringLiteral("PAGAMENTO A PRAZO"));
        n.ide.indPag = TfisIndicadorPagamento::indPag2;
        // Still below 4.00 and still without an invoice number, so this indicator leaves the band
        // hidden. The temporary form lives until the end of the statement, long enough to read the
        // property.
        EXPECT_FALSE(Form<TfrlDANFeRLSimplificado>(n)->rlbFaturaReal->Visible);
        // Back to the version the label block expects to start from.
        n.infNFe.versao = 4.0;
    }
    {
        // The label's logo takes TamanhoLogoWidth × TamanhoLogoHeight: none at 0 × 0.
        const QString arquivo = pasta.filePath(QStringLiteral("logo.png"));
        // The picture is 40 × 20, unlike the 90 × 60 set later, so a width of 90 can only come
        // from the setting and not from the file.
        QImage imagem(40, 20, QImage::Format_RGB32);
        imagem.fill(Qt::black);
        // Stops the test if the file cannot be written, since the logo checks would then say
        // nothing.
        ASSERT_TRUE(imagem.save(arquivo));
        danfe.Logo = arquivo;
        auto f = Form<TfrlDANFeRLEtiqueta>(n);
        f->RLb02_EmitenteBeforePrint();
        const TRLControl *logo = f->Controle(QStringLiteral("rliLogo"));
        EXPECT_EQ(logo->Width, 0);
        EXPECT_EQ(logo->Height, 0);
        // A logo of no size must not take the emitter's text with it.
        EXPECT_TRUE(f->Texto(QStringLiteral("RLMemo1")).startsWith(QStringLiteral("EMPRESA")));
        danfe.TamanhoLogoWidth = 90;
        danfe.TamanhoLogoHeight = 60;
        // Built anew after the sizes change, then given the emitter handler again, so that no
        // measurements of the first form remain.
        f = Form<TfrlDANFeRLEtiqueta>(n);
        f->RLb02_EmitenteBeforePrint();
        EXPECT_EQ(f->Controle(QStringLiteral("rliLogo"))->Width, 90);
        // With a logo the band adapts its height to the content; without one, below, it has a
        // fixed height.
        EXPECT_EQ(f->RLb02_Emitente->AutoSize, true);
        // Without a logo the emitter band is 80 pixels and the memo at the logo's top.
        danfe.Logo.clear();
        f = Form<TfrlDANFeRLEtiqueta>(n);
        f->RLb02_EmitenteBeforePrint();
        // The 90 × 60 size is still set at this point, so the fixed height follows from the empty
        // logo path, not from the dimensions.
        EXPECT_EQ(f->RLb02_Emitente->Height, 80);
        EXPECT_EQ(f->Controle(QStringLiteral("RLMemo1"))->Top, 3);
    }
}

TEST_F(DANFeSimplificado, RollGrowsWithTheItems)
{
    // Only the height is kept from the one-item print, as the baseline; the notes are then cleared
    // so that the second print starts afresh.
    const double uma = TamanhoPagina(Pdf(Nota(1), QStringLiteral("rolo-1"))).height();
    componente.NotasFiscais().Clear();
    const QString pdf = Pdf(Nota(30), QStringLiteral("rolo-30"));
    // The roll must become longer instead of breaking: thirty items still make a single page.
    ASSERT_EQ(PdfProbe::PageCount(pdf), 1);
    // The 29 extra items must add more than 20 points each on average, 580 points in all, which a
    // page of fixed height could not meet.
    EXPECT_GT(TamanhoPagina(pdf).height(), uma + 29 * 20);
    const QString texto = PdfProbe::PageText(pdf, 1);
    // The last item and the total line after it show that the longer page is not cut off at the
    // bottom.
    EXPECT_TRUE(TextosEmOrdem(texto, {QStringLiteral("PRODUTO DE TESTE 1"),
                                      QStringLiteral("PRODUTO DE TESTE 30"),
                                      QStringLiteral("Qtde Total de Itens")}));
    // The key band once, at the top.
    EXPECT_EQ(texto.count(QStringLiteral("CHAVE DE ACESSO")), 1);
}
