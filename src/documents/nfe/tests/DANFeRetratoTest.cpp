/*
 * Checks the portrait DANFE from the printed PDF and from the prepared form. A table of cases
 * prints one changed note after another through the same danfe and compares page texts, page count
 * and a picture of page 1. Other tests prepare the form without printing to measure how boxes,
 * columns and bands follow the note, and how long additional data is cut or expanded. The last
 * ones count items over many pages, read barcodes back and run the preview. Since danfe lives
 * through a whole test, a setting stays in force until something sets it again.
 */
#include "documents/core/FisDFeUtil.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/danfe/frlDANFeRLRetrato.h"
#include "documents/nfe/tests/DANFeTeste.h"
#include "documents/nfe/tests/NotasReferencia.h"
#include "platform/print/TFormPreview.h"
#include "testsupport/PdfProbe.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString &kChaveRetrato = kChaveDANFeTeste;

class DANFeRetrato : public DANFeTesteBase
{
protected:
    TNFe &NotaAutorizada(int itens = 3) { return NotaAutorizadaProducao(itens); }

    QString Pdf(const TNFe &n, const QString &nome) { return PdfDANFe(n, nome); }
};

} // namespace

// Each case: the note and settings changed from the authorised reference note, the texts of
// page 1 in order, texts on every page, texts on no page, the page count; page 1 against its
// golden PNG.
TEST_F(DANFeRetrato, GoldenPages)
{
    // Filled by position: todasPaginas and ausentes are given even when empty, and paginas has no
    // default. A case with pagina2 must also state itens before it.
    struct Caso
    {
        const char *nome;
        std::function<void(TNFe &, TFisNFeDANFeRL &)> preparar;
        QStringList pagina1;
        QStringList todasPaginas;
        QStringList ausentes;
        int paginas;
        int itens = 3;
        QStringList pagina2 = {};
    };
    const QStringList cabecalho = {
        QStringLiteral("RECEBEMOS DE EMPRESA TESTE LTDA"),
        QStringLiteral("Nº 000.000.123"),
        QStringLiteral("SÉRIE 001"),
        QStringLiteral("DANFE"),
        QStringLiteral("CHAVE DE ACESSO"),
        QStringLiteral("3524 1212 3456 7800 0195 5500 1000 0001 2311 2345 6780")};
    // Takes the header by value, so that several cases can extend the same list without changing
    // it for the next one.
    const auto com = [](QStringList base, const QStringList &mais) { return base + mais; };
    // The status text lies behind the key barcode and again in the grey band over the items.
    const auto status = [](const QString &texto) {
        // The text is listed twice because the order matters: once between DANFE and the key
        // title, once between the transport and the item titles. A status missing from either
        // place breaks the sequence.
        return QStringList{
            QStringLiteral("DANFE"),         texto, QStringLiteral("CHAVE DE ACESSO"),
            QStringLiteral("TRANSPORTADOR"), texto, QStringLiteral("DADOS DO PRODUTO / SERVIÇOS")};
    };
    // The cases run in this order within one test. What a lambda changes in the note goes away
    // with the note, but what it changes in danfe lasts until the loop below resets it.
    const std::vector<Caso> casos = {
        {"autorizada",
         [](TNFe &, TFisNFeDANFeRL &) {},
         com(cabecalho, {QStringLiteral("Consulta de autenticidade no portal nacional da NF-e"),
                         QStringLiteral("www.nfe.fazenda.gov.br/portal"),
                         QStringLiteral("ou no site da Sefaz Autorizadora"),
                         QStringLiteral("VENDA DE MERCADORIA"),
                         QStringLiteral("135240000012345 10/12/2024 10:05:00"),
                         QStringLiteral("DESTINATÁRIO / REMETENTE"),
                         QStringLiteral("CLIENTE TESTE LTDA"),
                         QStringLiteral("11.222.333/0001-81"),
                         QStringLiteral("01001-000"),
                         QStringLiteral("11/12/2024"),
                         QStringLiteral("08:15:30"),
                         QStringLiteral("CÁLCULO DO IMPOSTO"),
                         QStringLiteral("63,00"),
                         QStringLiteral("TRANSPORTADOR / VOLUMES TRANSPORTADOS"),
                         QStringLiteral("DADOS DO PRODUTO / SERVIÇOS"),
                         QStringLiteral("000001"),
                         QStringLiteral("PRODUTO DE TESTE 1"),
                         QStringLiteral("22021000"),
                         QStringLiteral("000"),
                         QStringLiteral("5102"),
                         QStringLiteral("PRODUTO DE TESTE 3"),
                         QStringLiteral("DADOS ADICIONAIS"),
                         QStringLiteral("INFORMAÇÕES COMPLEMENTARES"),
                         QStringLiteral("RESERVADO AO FISCO"),
                         QStringLiteral("DOCUMENTO DE TESTE")}),
         {QStringLiteral("fl. 1/1")},
         {QStringLiteral("NF-e CANCELADA"), QStringLiteral("NÃO ENVIADA"),
          QStringLiteral("HOMOLOGAÇÃO"), QStringLiteral("FATURA"), QStringLiteral("DUPLICATAS"),
          QStringLiteral("CÁLCULO DO ISSQN"), QStringLiteral("CONTINUAÇÃO")},
         1},
        {"cancelada",
         [](TNFe &n, TFisNFeDANFeRL &) { n.procNFe.cStat = 101; },
         status(QStringLiteral("NF-e CANCELADA")),
         {QStringLiteral("NF-e CANCELADA")},
         {},
         2,
         60,
         {QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS"),
          QStringLiteral("PRODUTO DE TESTE 60")}},
        {"denegada",
         [](TNFe &n, TFisNFeDANFeRL &) { n.procNFe.cStat = 302; },
         status(QStringLiteral("NF-e DENEGADA")),
         {},
         {QStringLiteral("NF-e CANCELADA")},
         1},
        {"nao_enviada",
         [](TNFe &n, TFisNFeDANFeRL &) {
             // Status and protocol number are both emptied. The page must then say that the note
             // was not sent and has no fiscal value, and must drop the protocol title and the
             // portal advice.
             n.procNFe.cStat = 0;
             n.procNFe.nProt.clear();
         },
         {QStringLiteral("DANFE"), QStringLiteral("NF-E NÃO ENVIADA PARA SEFAZ"),
          QStringLiteral("CHAVE DE ACESSO"), QStringLiteral("DADOS ADICIONAIS"),
          QStringLiteral("NF-e NÃO PROTOCOLADA NA SEFAZ - SEM VALOR FISCAL")},
         {},
         {QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO"), QStringLiteral("Consulta de")},
         1},
        {"homologacao",
         [](TNFe &n, TFisNFeDANFeRL &) { n.ide.tpAmb = TFisTipoAmbiente::taHomologacao; },
         com(cabecalho, {QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL")}),
         {},
         {},
         1},
        {"fsda",
         [](TNFe &n, TFisNFeDANFeRL &) {
             // The contingency needs its start and its reason as well, because both are printed.
             // The expected text stops after the first words of the reason.
             n.ide.tpEmis = TFisTipoEmissao::teFSDA;
             n.ide.dhCont = QDateTime(QDate(2024, 12, 10), QTime(9, 0));
             n.ide.xJust = QStringLiteral("FALHA NA COMUNICACAO COM A SEFAZ");
         },
         com(cabecalho, {QStringLiteral("DADOS DA NF-E"),
                         QStringLiteral("DANFE em Contingência - Impresso em decorrência de "
                                        "problemas técnicos"),
                         QStringLiteral("Data / Hora da entrada em contingência: 10/12/2024 "
                                        "09:00:00 Motivo contingência: FALHA NA")}),
         {},
         {QStringLiteral("Consulta de autenticidade")},
         1},
        {"dpec",
         [](TNFe &n, TFisNFeDANFeRL &) {
             // Only the protocol number is removed here; the status stays. The title of the
             // protocol box is then expected to name the EPEC registration.
             n.ide.tpEmis = TFisTipoEmissao::teDPEC;
             n.procNFe.nProt.clear();
         },
         com(cabecalho, {QStringLiteral("NÚMERO DE REGISTRO DO EPEC"),
                         QStringLiteral("DANFE impresso em contingência - DPEC regularmente "
                                        "recebida pela Receita Federal do Brasil")}),
         {},
         {QStringLiteral("ou no site da Sefaz")},
         1},
        {"versao200",
         [](TNFe &n, TFisNFeDANFeRL &d) {
             // In layout 2.0 the exit time comes from hSaiEnt. The page must show 14:30:00 and not
             // the 08:15:30 that the first case finds.
             n.infNFe.versao = 2.0;
             // 30/12/1899 is day zero of Delphi's TDateTime, so this value stands for a time
             // without a date; the printed date is still 11/12/2024.
             n.ide.hSaiEnt = QDateTime(QDate(1899, 12, 30), QTime(14, 30, 0));
             // Turns the padding off, so the number reads Nº 123 instead of Nº 000.000.123.
             d.FormatarNumeroDocumento = false;
         },
         {QStringLiteral("Nº 123"), QStringLiteral("11/12/2024"), QStringLiteral("14:30:00")},
         {},
         {QStringLiteral("08:15:30")},
         1},
        {"canhoto_rodape_barra",
         [](TNFe &, TFisNFeDANFeRL &d) {
             // With the stub at the foot, its RECEBEMOS text has to come after DADOS ADICIONAIS in
             // reading order, not before DANFE as in the header list.
             d.PosCanhoto = TPosRecibo::prRodape;
             d.PosCanhotoLayout = TPosReciboLayout::prlBarra;
             // The summary carries the EMISSÃO: text, so that text must be gone from the whole
             // document.
             d.ExibeResumoCanhoto = false;
         },
         {QStringLiteral("DANFE"), QStringLiteral("DADOS ADICIONAIS"),
          QStringLiteral("RECEBEMOS DE EMPRESA TESTE LTDA"), QStringLiteral("NF-e"),
          QStringLiteral("Nº 000.000.123")},
         {},
         {QStringLiteral("EMISSÃO:")},
         1},
        {"courier",
         [](TNFe &, TFisNFeDANFeRL &d) { d.Fonte().Nome = TNomeFonte::nfCourierNew; },
         cabecalho,
         {},
         {},
         1},
        {"sem_desconto",
         [](TNFe &, TFisNFeDANFeRL &d) {
             // The reference note has no discount, so this choice drops the discount column and
             // the full caption QUANTIDADE fits where QUANT. stood.
             d.ImprimeDescAcrescItem = TfisImprimeDescAcrescItem::idaiComValor;
         },
         {QStringLiteral("QUANTIDADE"), QStringLiteral("VALOR TOTAL")},
         {},
         {QStringLiteral("QUANT.")},
         1},
        {"cinco_duplicatas_tres_volumes",
         [](TNFe &n, TFisNFeDANFeRL &) {
             n.cobr.fat.nFat = QStringLiteral("FAT-123");
             n.cobr.fat.vOrig = Currency(63);
             n.cobr.fat.vLiq = Currency(63);
             // Five instalments of 12,60 make exactly the 63,00 of the invoice. Each number is
             // also the month of its due date, which gives 10/01/2025 to 10/05/2025.
             for (int i = 1; i <= 5; ++i) {
                 TDupCollectionItem *d = n.cobr.dup.New();
                 d->nDup = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
                 d->dVenc = QDateTime(QDate(2025, i, 10), QTime(0, 0));
                 d->vDup = Currency(12.6);
             }
             n.transp.transporta.xNome = QStringLiteral("TRANSPORTES RAPIDOS LTDA");
             // Each volume gets its own kind and weight, so that the ordered texts can tell the
             // lines apart: CAIXA1 with 10,500, CAIXA2 with 21,000 and CAIXA3 with 31,500.
             for (int i = 1; i <= 3; ++i) {
                 TVolCollectionItem *v = n.transp.vol.New();
                 v->qVol = i;
                 v->esp = QStringLiteral("CAIXA%1").arg(i);
                 v->pesoB = Currency(10.5 * i);
             }
         },
         {QStringLiteral("FATURA"), QStringLiteral("DADOS DA FATURA"), QStringLiteral("FAT-123"),
          QStringLiteral("DUPLICATAS"), QStringLiteral("001"), QStringLiteral("10/01/2025"),
          QStringLiteral("12,60"), QStringLiteral("005"), QStringLiteral("10/05/2025"),
          QStringLiteral("TRANSPORTES RAPIDOS LTDA"), QStringLiteral("CAIXA1"),
          QStringLiteral("10,500"), QStringLiteral("CAIXA2"), QStringLiteral("21,000"),
          QStringLiteral("CAIXA3"), QStringLiteral("31,500")},
         {},
         {},
         1},
        {"continuacao",
         [](TNFe &n, TFisNFeDANFeRL &) {
             // The sentences are numbered to show where the text goes: number 1 must be on page 1
             // and number 60 on page 2, under the continuation title.
             QStringList frases;
             for (int i = 1; i <= 60; ++i)
                 frases << QStringLiteral("Frase %1 das informações complementares.").arg(i);
             n.infAdic.infCpl = frases.join(u' ');
         },
         {QStringLiteral("INFORMAÇÕES COMPLEMENTARES"), QStringLiteral("Frase 1 das")},
         {},
         {},
         2,
         3,
         {QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES"),
          QStringLiteral("Frase 60 das informações complementares.")}},
        {"nfce",
         [](TNFe &n, TFisNFeDANFeRL &) {
             // The items and payments of the reference note are dropped first, so that only what
             // PrepararNFCe puts in is printed.
             n.det.Clear();
             n.pag.Clear();
             PrepararNFCe(n, 2);
             // Number and environment are set after PrepararNFCe, so these are the values that
             // reach the page, whatever the call left in them.
             n.ide.nNF = 123;
             n.ide.tpAmb = TFisTipoAmbiente::taProducao;
         },
         {QStringLiteral("Nº 000.000.123"), QStringLiteral("CSOSN"), QStringLiteral("/ CST"),
          QStringLiteral("0102")},
         {},
         {},
         1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Comes before NotaAutorizada, because a reference into the collection would not survive
        // the clearing.
        componente.NotasFiscais().Clear();
        TFisNFeDANFeRL &d = danfe;
        // These six settings are the ones the cases change, and each is put back here. A new case
        // that touches another setting needs a line here too, or its value would carry over into
        // the cases after it.
        d.Fonte().Nome = TNomeFonte::nfTimesNewRoman;
        d.PosCanhoto = TPosRecibo::prCabecalho;
        d.PosCanhotoLayout = TPosReciboLayout::prlPadrao;
        d.ExibeResumoCanhoto = true;
        d.FormatarNumeroDocumento = true;
        d.ImprimeDescAcrescItem = TfisImprimeDescAcrescItem::idaiSempre;
        TNFe &n = NotaAutorizada(c.itens);
        // After the defaults and before the print, so that the change made by the case is the one
        // that counts.
        c.preparar(n, d);
        const QString nome = QString::fromLatin1(c.nome);
        const QString pdf = Pdf(n, QStringLiteral("retrato-") + nome);
        // Ends the whole test, not just this case, so the cases further down the table do not run
        // after a wrong page count.
        ASSERT_EQ(PdfProbe::PageCount(pdf), c.paginas);
        EXPECT_TRUE(PdfProbe::PageSize(pdf).contains(QStringLiteral("A4")));
        EXPECT_TRUE(TextosEmOrdem(PdfProbe::PageText(pdf, 1), c.pagina1));
        const QString tudo = PdfProbe::Text(pdf);
        // Looks at each page on its own. The cancelled note has 60 items on two pages, and a
        // status printed on page 1 only would fail here.
        for (int p = 1; p <= c.paginas; ++p)
            for (const QString &t : c.todasPaginas)
                EXPECT_TRUE(PdfProbe::PageText(pdf, p).contains(t)) << p << t.toStdString();
        if (c.paginas > 1) {
            EXPECT_TRUE(TextosEmOrdem(PdfProbe::PageText(pdf, 2), c.pagina2));
        }
        for (const QString &t : c.ausentes)
            EXPECT_FALSE(tudo.contains(t)) << t.toStdString();
        // Only page 1 is compared as a picture; a second page is checked by its texts. An empty
        // difference means a match.
        const QString diferenca =
            PdfProbe::CompareWithGolden(pdf, 1, ArquivoGolden(QStringLiteral("retrato-") + nome));
        EXPECT_TRUE(diferenca.isEmpty()) << diferenca.toStdString();
        PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("danfe-retrato-") + nome);
    }
}

namespace {

// A portrait form prepared for the note (what RLNFeBeforePrint leaves) without printing it.
std::unique_ptr<TfrlDANFeRLRetrato> Preparado(const TNFe &n, TFisNFeDANFeRL &danfe)
{
    // Holds the addresses of the note and the component, so both must outlive the form. The
    // settings have to be final before this call, because the layout is worked out once, in
    // RLNFeBeforePrint.
    auto form = std::make_unique<TfrlDANFeRLRetrato>();
    form->NotaImpressa = &n;
    form->DANFeComponente = &danfe;
    form->RLNFeBeforePrint();
    return form;
}

} // namespace

// Follows one note through a chain of changes. Each block prepares a new form, while note and
// settings carry over, so the order of the blocks is part of the test.
TEST_F(DANFeRetrato, BoxesAndColumnsFollowTheNote)
{
    TNFe &n = NotaAutorizada();
    // Without a discount (idaiComValor) quantity, unit value and total share its room.
    danfe.ImprimeDescAcrescItem = TfisImprimeDescAcrescItem::idaiComValor;
    {
        auto f = Preparado(n, danfe);
        // Quantity shrinks from 61 to the 45 checked in the next block once the discount column is
        // back and needs the room.
        EXPECT_EQ(f->Controle(QStringLiteral("txtQuantidade"))->Width, 61);
        EXPECT_EQ(f->Controle(QStringLiteral("txtValorUnitario"))->Width, 61);
        EXPECT_EQ(f->Controle(QStringLiteral("txtValorTotal"))->Width, 64);
        EXPECT_FALSE(f->Controle(QStringLiteral("txtValorDesconto"))->Visible);
        EXPECT_EQ(f->ControleDe<TRLLabel>(QStringLiteral("lblInf7"))->Caption,
                  QStringLiteral("VALOR TOTAL"));
        EXPECT_EQ(f->ControleDe<TRLLabel>(QStringLiteral("lblInf6"))->Caption,
                  QStringLiteral("UNITÁRIO"));
    }
    danfe.ImprimeDescAcrescItem = TfisImprimeDescAcrescItem::idaiSempre;
    {
        auto f = Preparado(n, danfe);
        EXPECT_EQ(f->Controle(QStringLiteral("txtQuantidade"))->Width, 45);
        EXPECT_TRUE(f->Controle(QStringLiteral("txtValorDesconto"))->Visible);
        EXPECT_EQ(f->ControleDe<TRLLabel>(QStringLiteral("lblSup5"))->Caption,
                  QStringLiteral("QUANT."));
        EXPECT_FALSE(f->rlbFatura->Visible); // no instalments
        EXPECT_FALSE(f->rlbContinuacaoInformacoesComplementares->Visible);
    }

    // Instalments: five fill two rows (box 40, band 57); the 61st is not printed.
    for (int i = 1; i <= 61; ++i) {
        TDupCollectionItem *d = n.cobr.dup.New();
        d->nDup = QString::number(i);
        d->vDup = Currency(1);
    }
    {
        auto f = Preparado(n, danfe);
        // Four instalments share a row, so 60 make 15 rows. The first row needs a box of 27, each
        // of the 14 others adds 13, and the band is 17 higher than the box: 27 + 182 + 17 = 226.
        // Five instalments give 27 + 13 + 17 = 57 by the same sum.
        EXPECT_EQ(f->rlbFatura->Height, 27 + 13 * 14 + 17);
        EXPECT_EQ(f->ControleDe<TRLLabel>(QStringLiteral("rllFatNum60"))->Caption,
                  QStringLiteral("60"));
        EXPECT_EQ(f->Controle(QStringLiteral("rllFatNum61")), nullptr);
    }
    n.cobr.dup.Clear();
    for (int i = 1; i <= 5; ++i)
        n.cobr.dup.New()->nDup = QString::number(i);
    // Three volumes: the transport box grows by two label heights.
    const int alturaTransporte = Preparado(n, danfe)->rlbTransp->Height;
    // The quantities are 1, 2 and 3. The height of the transport band was taken just before,
    // without volumes, so the growth measured below comes from these lines alone.
    for (int i = 0; i < 3; ++i)
        n.transp.vol.New()->qVol = i + 1;
    danfe.PosCanhotoLayout = TPosReciboLayout::prlBarra;
    danfe.ExibeResumoCanhoto = false;
    {
        auto f = Preparado(n, danfe);
        EXPECT_TRUE(f->rlbFatura->Visible);
        EXPECT_EQ(f->rlbFatura->Height, 57);
        const int rotulo = f->Controle(QStringLiteral("rllTransQTDE"))->Height;
        // The first volume uses the line that is there anyway, so three volumes add two label
        // heights, not three.
        EXPECT_EQ(f->rlbTransp->Height, alturaTransporte + 2 * rotulo);
        // The first label has no number in its name, so the one ending in 2 belongs to the third
        // volume and sits two label heights below the first.
        EXPECT_EQ(f->ControleDe<TRLLabel>(QStringLiteral("rllTransQTDE2"))->Caption,
                  QStringLiteral("3"));
        EXPECT_EQ(f->Controle(QStringLiteral("rllTransQTDE2"))->Top,
                  f->Controle(QStringLiteral("rllTransQTDE"))->Top + 2 * rotulo);
        // Bar-style stub without the summary: 65 pixels.
        EXPECT_TRUE(f->rlbReciboHeaderBarra->Visible);
        EXPECT_FALSE(f->rlbReciboHeader->Visible);
        EXPECT_EQ(f->rlbReciboHeaderBarra->Height, 65);
        EXPECT_EQ(f->ControleDe<TRLBarcode>(QStringLiteral("rlbCodigoBarrasCanhoto"))->Kind,
                  TBarcodeKind::Code128C);
    }
    // The summary makes the bar-style stub 20 pixels higher, 85 instead of 65. The bar layout
    // chosen above is still in force.
    danfe.ExibeResumoCanhoto = true;
    EXPECT_EQ(Preparado(n, danfe)->rlbReciboHeaderBarra->Height, 85);

    // Courier New: the bands change, the item rows keep their design font.
    danfe.Fonte().Nome = TNomeFonte::nfCourierNew;
    {
        auto f = Preparado(n, danfe);
        EXPECT_EQ(f->Controle(QStringLiteral("rllDestNome"))->Font.family(),
                  QStringLiteral("Courier New"));
        EXPECT_EQ(f->Controle(QStringLiteral("rlmDescricao"))->Font.family(),
                  QStringLiteral("Arial"));
    }
}

// Tests both ways of handling additional data that is too long for its box: cut with a
// continuation band, then expanded in place.
TEST_F(DANFeRetrato, AdditionalDataCutAndExpanded)
{
    TNFe &n = NotaAutorizada();
    QStringList frases;
    for (int i = 1; i <= 80; ++i)
        frases << QStringLiteral("Frase %1 do texto.").arg(i);
    // A single line with blanks as its only breaks, so that each possible cut can be found by
    // looking for a blank.
    n.infAdic.infCpl = frases.join(u' ');
    {
        auto f = Preparado(n, danfe);
        ASSERT_TRUE(f->rlbContinuacaoInformacoesComplementares->Visible);
        const auto *box = f->ControleDe<TRLMemo>(QStringLiteral("rlmDadosAdicionais"));
        const auto *resto = f->ControleDe<TRLMemo>(QStringLiteral("rlmContinuacaoDadosAdicionais"));
        // Joining the lines with a line break makes an unwanted split visible: the text has no
        // line breaks, so one would upset the comparison with infCpl.
        const QString dentro = box->Lines.join(QStringLiteral("\r\n"));
        const QString fora = resto->Lines.join(QStringLiteral("\r\n"));
        // Cut at a blank: nothing lost, the box fits, one more word would not.
        const QString texto = f->ControleDe<TRLMemo>(QStringLiteral("rlmDadosAdicionaisAuxiliar"))
                                  ->Lines.join(QStringLiteral("\r\n"));
        // The blank at the cut belongs to neither part, so putting one back between them must
        // restore the text exactly.
        EXPECT_EQ(dentro + u' ' + fora, n.infAdic.infCpl);
        EXPECT_LE(box->MeasureHeight(box->Width), box->Height);
        // A loose memo with the font and width of the box, so that other texts can be measured
        // without touching the prepared form.
        TRLMemo maior;
        maior.Font = box->Font;
        maior.Width = box->Width;
        // The text of the box plus the first word of the rest. It has to be too high, which proves
        // that the cut is not earlier than needed.
        maior.Lines = {dentro + u' ' + fora.section(u' ', 0, 0)};
        EXPECT_GT(maior.MeasureHeight(maior.Width), box->Height);
        EXPECT_EQ(texto, dentro);

        // The halving finds the same cut as trying every break from the end.
        int linear = -1;
        // Walks back from the last character and stops at the first blank whose left part fits,
        // which is the longest text that fits. If none did, linear would stay -1.
        for (int p = int(n.infAdic.infCpl.size()) - 1; p >= 0 && linear < 0; --p) {
            if (n.infAdic.infCpl.at(p) != u' ')
                continue;
            // left(p) leaves out the blank at p itself, in line with the cut checked above.
            maior.Lines = {n.infAdic.infCpl.left(p)};
            if (maior.MeasureHeight(maior.Width) <= box->Height)
                linear = p;
        }
        // Halving gives the right cut only if the height does not fall as words are added. The
        // slow search makes no such assumption, so agreement between the two confirms the result.
        EXPECT_EQ(
            TfrlDANFeRLRetrato::PosicaoCorteDadosAdicionais(maior, n.infAdic.infCpl, box->Height),
            linear);
    }
    // Expanded: no continuation, the box grows with the text.
    danfe.ExpandirDadosAdicionaisAuto = true;
    {
        auto f = Preparado(n, danfe);
        EXPECT_FALSE(f->rlbContinuacaoInformacoesComplementares->Visible);
        const auto *box = f->ControleDe<TRLMemo>(QStringLiteral("rlmDadosAdicionais"));
        EXPECT_GT(box->Height, 120);
        EXPECT_GE(box->Height, box->MeasureHeight(box->Width));
        // The band has to grow along with the box and leave at least 10 below it, or the longer
        // text would run out of its band.
        EXPECT_GE(f->rlbDadosAdicionais->Height, box->Top + box->Height + 10);
    }
    // Printing confirms what the prepared form promised: the last sentence is there and no second
    // page was needed.
    const QString pdf = Pdf(n, QStringLiteral("expandido"));
    EXPECT_EQ(PdfProbe::PageCount(pdf), 1);
    EXPECT_TRUE(PdfProbe::Text(pdf).contains(QStringLiteral("Frase 80 do texto.")));
}

// Prints notes with 1, 30 and 990 items and checks that the items spread over the pages without
// loss or repetition, and that each page carries the parts that belong to it.
TEST_F(DANFeRetrato, ItemsFlowOverPages)
{
    struct
    {
        int itens;
        int paginas;
    } casos[] = {{1, 1}, {30, 2}, {990, 15}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.itens);
        componente.NotasFiscais().Clear();
        TNFe &n = NotaAutorizada(c.itens);
        const QString pdf = Pdf(n, QStringLiteral("itens%1").arg(c.itens));
        const int paginas = PdfProbe::PageCount(pdf);
        EXPECT_EQ(paginas, c.paginas);
        int impressos = 0;
        // Runs to the page count found, not to the expected one, so the checks on each page still
        // hold together when the count differs.
        for (int p = 1; p <= paginas; ++p) {
            const QString texto = PdfProbe::PageText(pdf, p);
            // Adds up the items page by page. The sum shows that none is lost or doubled at a page
            // break, which a look at the last item alone would miss.
            impressos += int(texto.count(QStringLiteral("PRODUTO DE TESTE ")));
            EXPECT_TRUE(texto.contains(QStringLiteral("fl. %1/%2").arg(p).arg(paginas))) << p;
            // Comparing with p == 1 checks both directions: the text must be on the first page and
            // must be missing from the later ones.
            EXPECT_EQ(texto.contains(QStringLiteral("DADOS ADICIONAIS")), p == 1) << p;
            EXPECT_EQ(texto.contains(QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO")), p > 1)
                << p;
            EXPECT_EQ(texto.contains(QStringLiteral("RECEBEMOS DE")), p == 1) << p;
        }
        // Every item once, the last on the last page.
        EXPECT_EQ(impressos, c.itens);
        EXPECT_TRUE(PdfProbe::PageText(pdf, paginas)
                        .contains(QStringLiteral("PRODUTO DE TESTE %1").arg(c.itens)));
    }
}

TEST_F(DANFeRetrato, BarcodesAndPreview)
{
    TNFe &n = NotaAutorizada();
    const QString pdf = Pdf(n, QStringLiteral("barras"));
    // The key is read back from the printed bars, not from the text next to them.
    EXPECT_TRUE(PdfProbe::Barcodes(pdf, 1).contains(kChaveRetrato));

    // FS-DA: the 36-digit contingency code as the second barcode, also without a linked
    // component.
    n.ide.tpEmis = TFisTipoEmissao::teFSDA;
    // Worked out only after the emission type has been set to FS-DA, from the same state of the
    // note that is then printed.
    const QString codigo = TFisNFe::MontarChaveContingencia(n);
    // Stops here if the length is wrong, because the barcode checks that follow search for this
    // very code.
    ASSERT_EQ(codigo.size(), 36);
    const QStringList comComponente = PdfProbe::Barcodes(Pdf(n, QStringLiteral("fsda")), 1);
    EXPECT_TRUE(comComponente.contains(kChaveRetrato));
    EXPECT_TRUE(comComponente.contains(codigo)) << comComponente.join(u',').toStdString();
    // Cuts the link to the component for the rest of the test, the preview included. The form must
    // still arrive at the same contingency code.
    danfe.SetFisNFe(nullptr);
    const QString semComponente = Pdf(n, QStringLiteral("fsda-sem-componente"));
    EXPECT_TRUE(PdfProbe::Barcodes(semComponente, 1).contains(codigo));
    // The code must also be readable as text, grouped in blocks, not only as bars.
    EXPECT_TRUE(PdfProbe::PageText(semComponente, 1).contains(AgruparChaveEmBlocos(codigo)));

    // The offscreen preview of the note, left as a picture.
    TfrlDANFeRLRetrato form;
    form.NotaImpressa = &n;
    form.DANFeComponente = &danfe;
    // Stays 0 unless the preview handler runs, so the check for 1 below also proves that it was
    // called.
    int paginas = 0;
    // The handler receives the finished preview in place of a window for the user. It captures
    // local variables by reference, which is sound because it runs within the Preview call below.
    form.RLNFe.ShowPreview = [&](TFormPreview &preview) {
        paginas = preview.Document().PageCount();
        const QString pasta = PdfProbe::ArtefactFolder();
        // Without an artefact folder no picture is made; the page count has been taken by then, so
        // the test still checks something.
        if (!pasta.isEmpty()) {
            // Size and show come before the grab, so that the picture has a fixed size and a
            // laid-out window.
            preview.resize(900, 1000);
            preview.show();
            preview.grab().save(QDir(pasta).filePath(QStringLiteral("danfe-retrato-preview.png")));
        }
    };
    form.RLNFe.Preview();
    EXPECT_EQ(paginas, 1);
    // The report takes the access key as its title, even though this note is in contingency and
    // also has a second code.
    EXPECT_EQ(form.RLNFe.Title, kChaveRetrato);
}
