/*
 * Checks the landscape DANFE in two ways: by printing whole notes to PDF, and by reading a
 * prepared form that is never printed. A table of cases feeds the parameterised test, which starts
 * from fixed settings, lets the case change note and settings, prints, and compares text, barcode
 * and picture with what the case expects. The other test prepares a new form after each change of
 * settings and reads captions, positions and heights from its controls. Both use the danfe and
 * component of the base fixture, so settings must be in place before the form is printed or
 * prepared.
 */
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/danfe/frlDANFeRLPaisagem.h"
#include "documents/nfe/tests/DANFeTeste.h"
#include "documents/nfe/tests/NotasReferencia.h"
#include "testsupport/NomesCasos.h"
#include "testsupport/PdfProbe.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace {

class DANFePaisagem : public DANFeTesteBase
{
protected:
    void SetUp() override
    {
        // The base runs first, so that whatever it does to danfe is over before landscape is
        // chosen and the choice stands.
        DANFeTesteBase::SetUp();
        danfe.SetTipoDANFE(TFisTipoImpressao::tiPaisagem);
    }

    // With the default three items the note totals 63,00, the amount the first golden case looks
    // for.
    TNFe &NotaAutorizada(int itens = 3) { return NotaAutorizadaProducao(itens); }

    // A landscape form prepared for the note (what RLNFeBeforePrint leaves) without printing.
    std::unique_ptr<TfrlDANFeRLPaisagem> Preparado(const TNFe &n)
    {
        // Note and component are handed over by address before RLNFeBeforePrint lays the form out
        // from them. Both must outlive the returned form, and a setting changed later needs a new
        // form to show.
        auto form = std::make_unique<TfrlDANFeRLPaisagem>();
        form->NotaImpressa = &n;
        form->DANFeComponente = &danfe;
        form->RLNFeBeforePrint();
        return form;
    }
};

// Adds the invoice and its instalments to whatever the note already holds, so a caller that reuses
// a note must clear n.cobr.dup first.
void DuplicatasPaisagem(TNFe &n, int quantas)
{
    n.cobr.fat.nFat = QStringLiteral("FAT-9");
    n.cobr.fat.vOrig = Currency(63);
    n.cobr.fat.vLiq = Currency(63);
    for (int i = 1; i <= quantas; ++i) {
        TDupCollectionItem *d = n.cobr.dup.New();
        // Padded to three digits: 5 becomes 005, which is why the five-instalment case can demand
        // 005 and forbid 006.
        d->nDup = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        // The instalment number doubles as the month, so number 5 falls due on 10/05/2025 and
        // number 6 on 10/06/2025, the dates the cases look for.
        d->dVenc = QDateTime(QDate(2025, i, 10), QTime(0, 0));
        // Six instalments of 10,50 add up to the 63,00 of the invoice; other counts do not, and no
        // test here compares the two sums.
        d->vDup = Currency(10.5);
    }
}

// One golden case: the note and settings changed from the authorised reference note, the
// texts of page 1 in order, of page 2 in order, texts on no page, the page count.
struct CasoPaisagem
{
    // The cases fill these fields by position. One that gives pagina2 must therefore also state
    // paginas and itens before it, and pagina2 is read only when paginas is above 1.
    const char *nome;
    std::function<void(TNFe &, TFisNFeDANFeRL &)> preparar;
    QStringList pagina1;
    QStringList ausentes;
    int paginas = 1;
    int itens = 3;
    QStringList pagina2 = {};
};

// GoogleTest finds this by the namespace of the type and prints the case name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const CasoPaisagem &c, std::ostream *os)
{
    *os << c.nome;
}

// Builds the table of cases. Each lambda states only what differs from the settings GoldenPages
// puts in place first. The header shows the number padded but the series bare, as SÉRIE 1, and the
// first case forbids SÉRIE 001 to hold that difference.
std::vector<CasoPaisagem> CasosPaisagem()
{
    // The header as pdftotext reads it, line by line (the stub's rotated texts aside).
    const QStringList cabecalho = {
        QStringLiteral("EMPRESA TESTE LTDA"),
        QStringLiteral("DANFE"),
        QStringLiteral("DOCUMENTO AUXILIAR DA"),
        QStringLiteral("NOTA FISCAL ELETRÔNICA"),
        QStringLiteral("CHAVE DE ACESSO"),
        QStringLiteral("3524 1212 3456 7800 0195 5500 1000 0001 2311 2345 6780"),
        QStringLiteral("1 - SAÍDA"),
        QStringLiteral("Nº 000.000.123"),
        QStringLiteral("Consulta de autenticidade no portal nacional da NF-e"),
        QStringLiteral("SÉRIE 1"),
        QStringLiteral("www.nfe.fazenda.gov.br/portal ou no site da Sefaz autorizadora")};
    const auto com = [](QStringList base, const QStringList &mais) { return base + mais; };
    return {
        {"canhoto_esquerda",
         [](TNFe &, TFisNFeDANFeRL &) {},
         com(cabecalho, {QStringLiteral("NATUREZA DA OPERAÇÃO"),
                         QStringLiteral("VENDA DE MERCADORIA"),
                         QStringLiteral("135240000012345 10/12/2024 10:05:00"),
                         QStringLiteral("CNPJ"),
                         QStringLiteral("DESTINATÁRIO"),
                         QStringLiteral("CLIENTE TESTE LTDA"),
                         QStringLiteral("11.222.333/0001-81"),
                         QStringLiteral("BASE DE CÁLCULO DO ICMS"),
                         QStringLiteral("VALOR TOTAL DA NOTA"),
                         QStringLiteral("63,00"),
                         QStringLiteral("TRANSPORTADOR"),
                         QStringLiteral("DADOS DO PRODUTO / SERVIÇOS"),
                         QStringLiteral("BASE CALC"),
                         QStringLiteral("ICMS S.T."),
                         QStringLiteral("PRODUTO DE TESTE 1"),
                         QStringLiteral("22021000"),
                         QStringLiteral("5102"),
                         QStringLiteral("PRODUTO DE TESTE 3"),
                         QStringLiteral("INFORMAÇÕES COMPLEMENTARES"),
                         QStringLiteral("RESERVADO AO FISCO")}),
         {QStringLiteral("EAN"), QStringLiteral("PERC.(%)"), QStringLiteral("DUPL"),
          QStringLiteral("SÉRIE 001"), QStringLiteral("NF-e CANCELADA")}},
        {"canhoto_direita_duas_paginas",
         [](TNFe &, TFisNFeDANFeRL &d) { d.PosCanhoto = TPosRecibo::prRodape; },
         com(cabecalho,
             {QStringLiteral("DADOS DO PRODUTO / SERVIÇOS"), QStringLiteral("PRODUTO DE TESTE 1")}),
         {},
         2,
         60,
         {QStringLiteral("DANFE"), QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS"),
          QStringLiteral("PRODUTO DE TESTE 60")}},
        {"ean",
         [](TNFe &, TFisNFeDANFeRL &d) { d.SetExibeEAN(true); },
         {QStringLiteral("CÓDIGO DO PROD."), QStringLiteral("EAN"), QStringLiteral("DESCRIÇÃO"),
          QStringLiteral("000001"), QStringLiteral("SEM GTIN"),
          QStringLiteral("PRODUTO DE TESTE 1")},
         {}},
        {"liquido",
         [](TNFe &n, TFisNFeDANFeRL &d) {
             d.ImprimeTotalLiquido = true;
             // The item is worth 21,00, so a discount of 2,00 must leave 19,00 in the net column.
             n.det.Items(0)->prod.vDesc = Currency(2);
         },
         {QStringLiteral("DESCONTO"), QStringLiteral("LÍQUIDO"), QStringLiteral("2,00"),
          QStringLiteral("19,00")},
         {QStringLiteral("PERC.(%)")}},
        {"liquido_percentual",
         [](TNFe &n, TFisNFeDANFeRL &d) {
             d.ImprimeTotalLiquido = true;
             // With both options on the percentage wins: the column PERC.(%) is expected, not the
             // net value.
             d.ImprimeDescPorPercentual = true;
             // 2,00 of 21,00 is 9,5238 percent, printed as 9,52.
             n.det.Items(0)->prod.vDesc = Currency(2);
         },
         {QStringLiteral("PERC.(%)"), QStringLiteral("DESCONTO"), QStringLiteral("9,52")},
         {}},
        {"cinco_duplicatas",
         [](TNFe &n, TFisNFeDANFeRL &) { DuplicatasPaisagem(n, 5); },
         {QStringLiteral("FATURA"), QStringLiteral("FAT-9"), QStringLiteral("DUPL"),
          QStringLiteral("Nº DUPLICATA"), QStringLiteral("001"), QStringLiteral("005"),
          QStringLiteral("10/05/2025")},
         {QStringLiteral("006")}},
        {"seis_duplicatas",
         [](TNFe &n, TFisNFeDANFeRL &) { DuplicatasPaisagem(n, 6); },
         {QStringLiteral("DUPLICATA"), QStringLiteral("001"), QStringLiteral("005"),
          QStringLiteral("006"), QStringLiteral("10/06/2025")},
         {}},
        {"servico_courier",
         [](TNFe &n, TFisNFeDANFeRL &d) {
             d.Fonte().Nome = TNomeFonte::nfCourierNew;
             // Only the second item gets a service code, and the texts then look for 000 between
             // the second and the third product.
             n.det.Items(1)->imposto.ISSQN.cListServ = QStringLiteral("14.01");
         },
         {QStringLiteral("PRODUTO DE TESTE 2"), QStringLiteral("000"),
          QStringLiteral("PRODUTO DE TESTE 3")},
         {}},
    };
}

// WithParamInterface adds the case parameter to the existing fixture, so the landscape SetUp also
// runs before each golden case.
class DANFePaisagemGolden : public DANFePaisagem, public ::testing::WithParamInterface<CasoPaisagem>
{
};

} // namespace

// Each case its own test, page 1 against its golden PNG (A4 landscape), and page 2 when there is
// one: rendering and reading a landscape page back is slow, and one case never waits for
// another's.
TEST_P(DANFePaisagemGolden, GoldenPages)
{
    const CasoPaisagem &c = GetParam();
    // Emptied before NotaAutorizada is called, so that the reference n below is taken afterwards
    // and stays valid.
    componente.NotasFiscais().Clear();
    TFisNFeDANFeRL &d = danfe;
    d.Fonte().Nome = TNomeFonte::nfTimesNewRoman;
    d.PosCanhoto = TPosRecibo::prCabecalho;
    d.ExibeResumoCanhoto = true;
    d.FormatarNumeroDocumento = true;
    d.ImprimeDescAcrescItem = TfisImprimeDescAcrescItem::idaiSempre;
    d.ImprimeTotalLiquido = false;
    d.ImprimeDescPorPercentual = false;
    d.SetExibeEAN(false);
    TNFe &n = NotaAutorizada(c.itens);
    // The header texts expect SÉRIE 1, so the series is pinned here instead of relying on the
    // reference note.
    n.ide.serie = 1;
    // Runs after the defaults above and before the print, so the case has the last word on each
    // setting.
    c.preparar(n, d);
    const QString nome = QString::fromLatin1(c.nome);
    const QString pdf = PdfDANFe(n, QStringLiteral("paisagem-") + nome);
    // An assertion that ends the test, since the checks below read page 2 on the strength of this
    // count.
    ASSERT_EQ(PdfProbe::PageCount(pdf), c.paginas);
    EXPECT_TRUE(PdfProbe::PageSize(pdf).contains(QStringLiteral("A4")));
    // A4 alone does not tell the orientation. In points, landscape is 842 wide and 595 high, and
    // portrait is the reverse.
    EXPECT_TRUE(PdfProbe::PageSize(pdf).startsWith(QStringLiteral("842 x 595")))
        << PdfProbe::PageSize(pdf).toStdString();
    EXPECT_TRUE(TextosEmOrdem(PdfProbe::PageText(pdf, 1), c.pagina1));
    if (c.paginas > 1) {
        EXPECT_TRUE(TextosEmOrdem(PdfProbe::PageText(pdf, 2), c.pagina2));
    }
    const QString tudo = PdfProbe::Text(pdf);
    // The search is by substring over the whole document, so forbidding DUPL also rules out
    // DUPLICATA.
    for (const QString &t : c.ausentes)
        EXPECT_FALSE(tudo.contains(t)) << t.toStdString();
    // Reads the printed bars back, which proves that the barcode can be decoded and carries the
    // access key.
    EXPECT_TRUE(PdfProbe::Barcodes(pdf, 1).contains(kChaveDANFeTeste));
    // An empty result means that the page matches. The check does not end the test, so the
    // artefact below is saved even when the picture differs.
    const QString diferenca =
        PdfProbe::CompareWithGolden(pdf, 1, ArquivoGolden(QStringLiteral("paisagem-") + nome));
    EXPECT_TRUE(diferenca.isEmpty()) << diferenca.toStdString();
    PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("danfe-paisagem-") + nome);
    if (c.paginas > 1) {
        // Page 2: no stub, the header boxes and the item columns 73 pixels wider.
        const QString pagina2 = PdfProbe::CompareWithGolden(
            pdf, 2, ArquivoGolden(QStringLiteral("paisagem-") + nome + QStringLiteral("-2")));
        EXPECT_TRUE(pagina2.isEmpty()) << pagina2.toStdString();
        EXPECT_FALSE(PdfProbe::PageText(pdf, 2).contains(QStringLiteral("RECEBEMOS DE")));
        PdfProbe::SaveArtefact(pdf, 2,
                               QStringLiteral("danfe-paisagem-") + nome + QStringLiteral("-2"));
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, DANFePaisagemGolden, ::testing::ValuesIn(CasosPaisagem()),
                         NomeCasoPor([](const CasoPaisagem &c) {
                             // The name becomes part of the test name and of the PDF, golden and
                             // artefact names, so it must be unique and keep to ASCII letters,
                             // digits and underscores.
                             return QString::fromLatin1(c.nome);
                         }));

// The form as prepared: columns, captions, grids, row heights and the stub's side.
TEST_F(DANFePaisagem, PreparedColumnsCaptionsAndGrids)
{
    TNFe &n = NotaAutorizada();
    const auto legenda = [](const TfrlDANFeRLPaisagem &f, const char *nome) {
        return f.ControleDe<TRLLabel>(QString::fromLatin1(nome))->Caption;
    };
    {
        auto f = Preparado(n);
        EXPECT_FALSE(f->Controle(QStringLiteral("lblEAN"))->Visible);
        // Without the EAN column the description starts right after the product code; in the next
        // block the EAN takes this very position and pushes the description to the right.
        EXPECT_EQ(f->Controle(QStringLiteral("rlmDescricao"))->Left, danfe.LarguraCodProd + 4);
        EXPECT_EQ(legenda(*f, "lblInf7"), QStringLiteral("DESCONTO"));
        EXPECT_EQ(legenda(*f, "lblSup7"), QStringLiteral("VALOR"));
        EXPECT_EQ(legenda(*f, "lblInf6"), QStringLiteral("TOTAL"));
        EXPECT_EQ(legenda(*f, "lblSup1"), QStringLiteral("CST"));
        EXPECT_EQ(f->pnlCanhoto->Align, TRLPanelAlign::Left);
        bool imprimir = false;
        // The row height is read only after this handler has run. As nothing is printed here, the
        // test calls it by hand.
        f->rlbItensBeforePrint(imprimir);
        EXPECT_EQ(f->rlbItens->Height, 11);
    }
    danfe.SetExibeEAN(true);
    // In landscape the footer setting puts the stub on the right-hand side.
    danfe.PosCanhoto = TPosRecibo::prRodape;
    danfe.Fonte().Nome = TNomeFonte::nfCourierNew;
    danfe.ImprimeTotalLiquido = true;
    {
        auto f = Preparado(n);
        const TRLControl *ean = f->Controle(QStringLiteral("rlmEAN"));
        EXPECT_TRUE(ean->Visible);
        EXPECT_EQ(ean->Left, danfe.LarguraCodProd + 4);
        EXPECT_GT(f->Controle(QStringLiteral("rlmDescricao"))->Left, ean->Left + ean->Width);
        // The form answers for the mode really used in the print, which can differ from the
        // component's ImprimeTotalLiquido, as the next block shows.
        EXPECT_TRUE(f->TotalLiquido());
        // In net mode the discount moves from column 7 to column 6, which held the total, and
        // makes room for the net value.
        EXPECT_EQ(legenda(*f, "lblInf6"), QStringLiteral("DESCONTO"));
        EXPECT_EQ(legenda(*f, "lblInf7"), QStringLiteral("LÍQUIDO"));
        EXPECT_EQ(f->pnlCanhoto->Align, TRLPanelAlign::Right);
        bool imprimir = false;
        f->rlbItensBeforePrint(imprimir);
        EXPECT_EQ(f->rlbItens->Height, 10); // Courier New
    }
    // The percentage turns the net mode off for the print; the component keeps its setting.
    danfe.ImprimeDescPorPercentual = true;
    // This spacing shows up as the row height below, 14 instead of the 10 seen with Courier New.
    danfe.EspacoEntreProdutos = 14;
    {
        auto f = Preparado(n);
        EXPECT_FALSE(f->TotalLiquido());
        EXPECT_EQ(legenda(*f, "lblSup7"), QStringLiteral("PERC.(%)"));
        EXPECT_EQ(legenda(*f, "lblInf7"), QStringLiteral("DESCONTO"));
        bool imprimir = false;
        f->rlbItensBeforePrint(imprimir);
        EXPECT_EQ(f->rlbItens->Height, 14);
    }
    EXPECT_TRUE(danfe.ImprimeTotalLiquido);

    // Grids: five cells a row; the rotated title short below six cells.
    struct
    {
        int quantas;
        const char *duplicata;
        int altura;
    } grades[] = {{5, "DUPL", 28}, {6, "DUPLICATA", 40}, {17, "DUPLICATA", 52}};
    for (const auto &g : grades) {
        SCOPED_TRACE(g.quantas);
        // The note is shared by the rounds, so both lists are emptied or the counts would add up.
        n.cobr.dup.Clear();
        n.pag.Clear();
        DuplicatasPaisagem(n, g.quantas);
        // As many payments as instalments, so that both grids cross the six-cell limit in the same
        // round.
        for (int i = 0; i < g.quantas; ++i) {
            TpagCollectionItem *p = n.pag.New();
            p->tPag = TFormaPagamento::fpDinheiro;
            p->vPag = Currency(1);
        }
        auto f = Preparado(n);
        EXPECT_EQ(f->ControleDe<TRLAngleLabel>(QStringLiteral("DUPLICATAS#titulo"))->Caption,
                  QString::fromLatin1(g.duplicata));
        EXPECT_EQ(f->ControleDe<TRLAngleLabel>(QStringLiteral("PAGAMENTO#titulo"))->Caption,
                  g.quantas < 6 ? QStringLiteral("PAGT") : QStringLiteral("PAGAMENTO"));
        // One row gives 28 and each further row adds 12: 5 cells make one row, 6 make two (40),
        // and 17 are cut to 15, three rows (52).
        EXPECT_EQ(f->rlbFatura->Height, g.altura);
        EXPECT_EQ(f->Controle(QStringLiteral("DUPLICATAS#moldura"))->Height, g.altura - 1);
        // Fifteen at the most.
        EXPECT_EQ(f->Controle(QStringLiteral("rllFatNum16")), nullptr);
    }
}
