/*
 * Prints CT-e documents through the DACTE component and reads the results back to check them. A
 * reference document is filled and adjusted, the component turns it into a PDF inside a temporary
 * folder, and PdfProbe extracts page count, page size, text, barcodes and images from that file.
 * The settings for name, folder and marks go in before the print call, and ArquivoPDF is read
 * after it. The printer route is followed by a derived component that swaps the form's print step
 * for a PDF file. The tests of the status mark and of the list of carried documents question the
 * form class directly, without printing.
 */
#include "documents/core/FisDFeUtil.h"
#include "documents/cte/component/FisCTe.h"
#include "documents/cte/dacte/FisCTeDACTeRL.h"
#include "documents/cte/dacte/frlDACTeRLRetrato.h"
#include "documents/cte/model/CTeClasses.h"
#include "documents/cte/tests/CTeReferencia.h"
#include "platform/print/TReportDocument.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/QtPrinters.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace fiscte;

namespace {

// The digits agree with the texts and folders expected further down: they hold the issuer's CNPJ
// 12345678000195, model 57 and number 000001001, which a page shows as 000.001.001. Changing the
// key means changing those expectations too.
const QString kChave = QStringLiteral("35241212345678000195570010000010011123456780");

// The texts appear in this order in the page's text, blanks collapsed.
::testing::AssertionResult TextosEmOrdem(const QString &texto, const QStringList &esperados)
{
    // Works on a copy in which line breaks and runs of blanks become one space, so a text that the
    // extraction splits over two lines is still found.
    QString plano = texto;
    plano.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    qsizetype desde = 0;
    for (const QString &e : esperados) {
        // Searching from the end of the previous match makes repeated entries count: "1.500,00"
        // listed three times has to occur three times, each at its own place in the sequence.
        const qsizetype em = plano.indexOf(e, desde);
        if (em < 0)
            return ::testing::AssertionFailure()
                   << "\"" << e.toStdString() << "\" não encontrado em ordem em:\n"
                   << plano.toStdString();
        // Steps over the whole match, not just its first character, so two entries can never be
        // satisfied by overlapping text.
        desde = em + e.size();
    }
    return ::testing::AssertionSuccess();
}

// The reference images live in the source checkout, not in the temporary folder, so they outlast
// the run and are shared by all of them.
QString Golden(const QString &nome)
{
    return QDir(CaminhoNoCheckout(QStringLiteral("src/documents/cte/tests/golden")))
        .filePath(nome + QStringLiteral(".png"));
}

// A 44-digit NF-e key numbered n.
QString ChaveNFe(int n)
{
    // 27 fixed digits, n padded to nine and 8 more fixed digits make 44, so 120 becomes 000000120
    // in the middle. The closing digits are the same for every n, which means the last one is not
    // calculated from the others.
    return QStringLiteral("352412112223330001815500100") +
           QString::number(n).rightJustified(9, u'0') + QStringLiteral("10000123");
}

// The reference road CT-e, authorised in production, with its key and `chaves` NF-e keys.
void PrepararAutorizado(TCTe &cte, int chaves = 3)
{
    // Has to come first, since the lines after it replace parts of what it fills in.
    PrepararCTeRodoviario400(cte);
    // The identifier is the key with "CTe" in front. The barcode and the file names are expected
    // to hold the bare 44 digits.
    cte.infCte.Id = QStringLiteral("CTe") + kChave;
    cte.ide.tpAmb = TFisTipoAmbiente::taProducao;
    // 100 is one of the two statuses that print without a mark, as MarkBySituation shows; 150 is
    // the other.
    cte.procCTe.cStat = 100;
    cte.procCTe.nProt = QStringLiteral("135240000054321");
    cte.procCTe.dhRecbto = QDateTime(QDate(2024, 12, 10), QTime(10, 2, 30));
    // Drops the NF-e that the reference may bring, so the list holds exactly the keys numbered 1
    // to `chaves`. With 0 the list stays empty.
    cte.infCTeNorm.infDoc.infNFe.Clear();
    for (int i = 1; i <= chaves; ++i)
        cte.infCTeNorm.infDoc.infNFe.New()->chave = ChaveNFe(i);
}

// Gives each test a temporary folder and a component of its own, so neither files nor settings
// pass from one test to the next.
class DACTe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The variable belongs to the whole process, so it is pointed at the folder of the current
        // test before anything is printed.
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        dacte.MostraStatus = false;
        dacte.MostraPreview = false;
        // The closing slash is given explicitly, and the tests build their expected file names on
        // the same form. The folder is not created here, so that is left to the component.
        dacte.SetPathPDF(pasta.filePath(QStringLiteral("pdf")) + u'/');
    }

    // Prints one document under the given name and returns the path the component reports. The
    // result is a usable path only because a single document is printed: for several, ArquivoPDF
    // joins the paths with line breaks.
    QString Pdf(const TCTe &cte, const QString &nome)
    {
        dacte.SetNomeDocumento(nome + QStringLiteral(".pdf"));
        dacte.ImprimirDACTEPDF(&cte);
        return dacte.ArquivoPDF();
    }

    // A logo of our own: a framed grey square with a dark diagonal band.
    QString ArquivoLogo()
    {
        QImage logo(120, 120, QImage::Format_RGB32);
        // The pixels of a new QImage are uninitialised. Without this fill the border outside the
        // frame could differ between runs and upset the comparison with the golden page.
        logo.fill(Qt::white);
        QPainter p(&logo);
        p.setPen(QPen(Qt::black, 6));
        p.setBrush(QColor(0xA0, 0xA0, 0xA0));
        p.drawRect(3, 3, 114, 114);
        p.setPen(QPen(Qt::black, 18));
        p.drawLine(10, 110, 110, 10);
        // The painter must be finished before the image is saved, so that all drawing has reached
        // it and nothing still holds it for painting.
        p.end();
        const QString arquivo = pasta.filePath(QStringLiteral("logo.png"));
        logo.save(arquivo);
        return arquivo;
    }

    // Declared before the component, so it is destroyed after it and the folder exists for as long
    // as the component does.
    QTemporaryDir pasta;
    TFisCTeDACTeRL dacte;
};

} // namespace

// The base raises each entry point's name; a concrete DACTE keeps that for the event and
// voiding prints it does not draw.
TEST(DACTeBase, EntryPointsRaiseTheirNames)
{
    // Neither object is given a document or a linked component, and the buffer is never opened:
    // the calls are expected to raise without needing any of them.
    TFisCTeDACTEClass base;
    TFisCTeDACTeRL rl;
    QBuffer buffer;
    // The stream variants raise the name of the file variant, without "Stream":
    // ImprimirDACTEPDFStream gives "ImprimirDACTEPDF". The lambdas hold references to the locals
    // above, which outlive the list.
    const std::vector<std::pair<std::function<void()>, QString>> casos = {
        {[&] { base.ImprimirDACTE(); }, QStringLiteral("ImprimirDACTE")},
        {[&] { base.ImprimirDACTEPDF(); }, QStringLiteral("ImprimirDACTEPDF")},
        {[&] { base.ImprimirDACTEPDFStream(&buffer); }, QStringLiteral("ImprimirDACTEPDF")},
        {[&] { base.ImprimirEVENTO(); }, QStringLiteral("ImprimirEVENTO")},
        {[&] { base.ImprimirEVENTOPDF(); }, QStringLiteral("ImprimirEVENTOPDF")},
        {[&] { base.ImprimirEVENTOPDFStream(&buffer); }, QStringLiteral("ImprimirEVENTOPDF")},
        {[&] { base.ImprimirINUTILIZACAO(); }, QStringLiteral("ImprimirINUTILIZACAO")},
        {[&] { base.ImprimirINUTILIZACAOPDF(); }, QStringLiteral("ImprimirINUTILIZACAOPDF")},
        {[&] { rl.ImprimirEVENTO(); }, QStringLiteral("ImprimirEVENTO")},
        {[&] { rl.ImprimirINUTILIZACAOPDF(); }, QStringLiteral("ImprimirINUTILIZACAOPDF")},
    };
    for (const auto &[chamada, nome] : casos) {
        try {
            chamada();
            ADD_FAILURE() << "não levantou " << nome.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), nome);
        }
    }
}

// Pins the values of a component on which nothing has been set. The golden pages rely on several
// of them, such as the margins and the receipt at the top, so a changed default shows up here by
// name.
TEST(DACTeBase, InitialValuesAndInheritedSettings)
{
    TFisCTeDACTeRL d;
    EXPECT_FALSE(d.ImprimirHoraSaida);
    EXPECT_TRUE(d.ImprimirHoraSaida_Hora.isEmpty());
    EXPECT_EQ(d.TipoDACTE, TFisTipoImpressao::tiSemGeracao);
    EXPECT_EQ(d.TamanhoPapel, TfisTamanhoPapel::tpA4);
    EXPECT_TRUE(d.Protocolo.isEmpty());
    EXPECT_FALSE(d.Cancelada);
    EXPECT_FALSE(d.ExibeResumoCanhoto);
    EXPECT_FALSE(d.EPECEnviado);
    EXPECT_EQ(d.PosCanhoto, TPosRecibo::prCabecalho);
    EXPECT_EQ(d.PosCanhotoLayout, TPosReciboLayout::prlPadrao);
    EXPECT_FALSE(d.ImprimeDescPorc);
    EXPECT_EQ(d.Sistema, QStringLiteral("Impresso pelo Orvalek"));
    EXPECT_EQ(d.MargemSuperior, 8.0);
    EXPECT_EQ(d.MargemInferior, 8.0);
    EXPECT_EQ(d.MargemEsquerda, 6.0);
    // An exact comparison of doubles. It holds as long as the margin is stored as the literal 5.1
    // and is neither computed nor passed through a float.
    EXPECT_EQ(d.MargemDireita, 5.1);
    EXPECT_EQ(d.ClassName(), QStringLiteral("TFisCTeDACTeRL"));
}

// Each case: the document and settings changed from the authorised reference, the texts of
// page 1 in order, texts on no page, the page count; every page against its golden PNG.
TEST_F(DACTe, GoldenPages)
{
    struct Caso
    {
        const char *nome;
        // Runs after the reference and the common settings are in place, so a case states only
        // what differs from an authorised document with default settings.
        std::function<void(TCTe &, TFisCTeDACTeRL &)> preparar;
        QStringList pagina1;
        QStringList ausentes;
        int paginas = 1;
        // Passed to PrepararAutorizado as the number of NF-e keys. Three fit on one page with
        // everything else, while 120 run over to a second.
        int chaves = 3;
        // Checked only when it is filled, which the one-page cases leave out because pagina1
        // covers them already.
        QStringList ultimaPagina = {};
    };
    const QStringList cabecalho = {
        QStringLiteral("TRANSPORTADORA TESTE LTDA"),
        QStringLiteral("DACTE"),
        QStringLiteral("Documento Auxiliar do Conhecimento de Transporte Eletrônico"),
        QStringLiteral("MODELO"),
        QStringLiteral("57"),
        QStringLiteral("000.001.001"),
        QStringLiteral("10/12/2024 10:00:00"),
        QStringLiteral("RODOVIÁRIO"),
    };
    // Takes the base list by value and returns a new one, so the shared header list can be
    // extended differently in each case without being altered.
    const auto com = [](QStringList base, const QStringList &mais) { return base + mais; };
    const QStringList marcas = {QStringLiteral("CT-e CANCELADO"),
                                QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO"),
                                QStringLiteral("NÃO PROTOCOLADO")};
    // Returns the marks that must not appear, leaving out those contained in `exceto`. For "CT-e
    // CANCELADO" it gives the homologation and the missing-protocol marks, so each case also
    // proves that the other marks stay away.
    const auto semMarca = [&](const QString &exceto) {
        QStringList r;
        for (const QString &m : marcas)
            if (!exceto.contains(m))
                r << m;
        return r;
    };
    // In the first case the receipt texts come before the header because PosCanhoto defaults to
    // prCabecalho. The last case moves the receipt to the foot and expects the same text after the
    // document keys.
    const std::vector<Caso> casos = {
        {"autorizado", [](TCTe &, TFisCTeDACTeRL &) {},
         com({QStringLiteral("DECLARO QUE RECEBI OS VOLUMES"), QStringLiteral("NOME"),
              QStringLiteral("ASSINATURA / CARIMBO")},
             com(cabecalho,
                 {QStringLiteral("TIPO DO CT-E"),
                  QStringLiteral("CHAVE DE ACESSO"),
                  QStringLiteral("NORMAL"),
                  QStringLiteral("3524 1212 3456 7800 0195 5700 1000 0010 0111 2345 6780"),
                  QStringLiteral("CFOP - NATUREZA DA OPERAÇÃO"),
                  QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO"),
                  QStringLiteral("5353 - PRESTACAO DE SERVICO DE TRANSPORTE"),
                  QStringLiteral("135240000054321 - 10/12/2024 10:02:30"),
                  QStringLiteral("INÍCIO DA PRESTAÇÃO"),
                  QStringLiteral("TÉRMINO DA PRESTAÇÃO"),
                  QStringLiteral("SAO PAULO - SP"),
                  QStringLiteral("CAMPINAS - SP"),
                  QStringLiteral("REMETENTE"),
                  QStringLiteral("DESTINATÁRIO"),
                  QStringLiteral("DISTRIBUIDORA REMETENTE LTDA"),
                  QStringLiteral("CLIENTE DESTINATARIO"),
                  QStringLiteral("11.222.333/0001-81"),
                  QStringLiteral("123.456.789-09"),
                  QStringLiteral("EXPEDIDOR"),
                  QStringLiteral("RECEBEDOR"),
                  QStringLiteral("TOMADOR DO SERVIÇO"),
                  QStringLiteral("DISTRIBUIDORA REMETENTE LTDA"),
                  QStringLiteral("PRODUTO PREDOMINANTE"),
                  QStringLiteral("PRODUTOS ALIMENTICIOS"),
                  QStringLiteral("25.000,00"),
                  QStringLiteral("PESO BRUTO: 1.250,0000 KG"),
                  QStringLiteral("COMPONENTES DO VALOR DA PRESTAÇÃO DO SERVIÇO"),
                  QStringLiteral("VALOR TOTAL DO SERVIÇO"),
                  QStringLiteral("FRETE PESO"),
                  QStringLiteral("1.200,00"),
                  QStringLiteral("1.500,00"),
                  QStringLiteral("PEDAGIO"),
                  QStringLiteral("300,00"),
                  QStringLiteral("VALOR A RECEBER"),
                  QStringLiteral("1.500,00"),
                  QStringLiteral("INFORMAÇÕES RELATIVAS AO IMPOSTO"),
                  QStringLiteral("00 - TRIBUTAÇÃO NORMAL DO ICMS"),
                  QStringLiteral("1.500,00"),
                  QStringLiteral("12,00"),
                  QStringLiteral("180,00"),
                  QStringLiteral("DOCUMENTOS ORIGINÁRIOS"),
                  QStringLiteral("NF-E ") + AgruparChaveEmBlocos(ChaveNFe(1)),
                  QStringLiteral("NF-E ") + AgruparChaveEmBlocos(ChaveNFe(2)),
                  QStringLiteral("NF-E ") + AgruparChaveEmBlocos(ChaveNFe(3)),
                  QStringLiteral("OBSERVAÇÕES"),
                  QStringLiteral("CARGA PALETIZADA"),
                  QStringLiteral("INFORMAÇÕES ESPECÍFICAS DO MODAL RODOVIÁRIO"),
                  QStringLiteral("RNTRC DA EMPRESA"),
                  QStringLiteral("DATA PREVISTA DE ENTREGA"),
                  QStringLiteral("LOTAÇÃO"),
                  QStringLiteral("12345678"),
                  QStringLiteral("11/12/2024"),
                  QStringLiteral("NÃO"),
                  QStringLiteral("Impresso pelo Orvalek")})),
         marcas},
        {"homologacao",
         [](TCTe &c, TFisCTeDACTeRL &) { c.ide.tpAmb = TFisTipoAmbiente::taHomologacao; },
         com(cabecalho, {QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - CT-E SEM VALOR FISCAL"),
                         QStringLiteral("REMETENTE")}),
         semMarca(QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO"))},
        {"cancelado",
         [](TCTe &, TFisCTeDACTeRL &d) {
             // The flag alone is enough for the mark: the document still carries status 100 and
             // its protocol.
             d.Cancelada = true;
             // The paper setting for two copies is combined here with the default page count of 1,
             // so it must not add a page.
             d.TamanhoPapel = TfisTamanhoPapel::tpA4_2vias;
         },
         com(cabecalho, {QStringLiteral("CT-e CANCELADO"), QStringLiteral("REMETENTE")}),
         semMarca(QStringLiteral("CT-e CANCELADO"))},
        {"nao_autorizado",
         [](TCTe &c, TFisCTeDACTeRL &) {
             // The status brings the mark, and the number and date are cleared with it, since the
             // case also demands that the old protocol number appears nowhere.
             c.procCTe.cStat = 0;
             c.procCTe.nProt.clear();
             c.procCTe.dhRecbto = DataHoraNaoInformada();
         },
         com(cabecalho, {QStringLiteral("CT-e NÃO PROTOCOLADO NA SEFAZ - SEM VALOR FISCAL"),
                         QStringLiteral("REMETENTE")}),
         com(semMarca(QStringLiteral("NÃO PROTOCOLADO")), {QStringLiteral("135240000054321")})},
        {"com_logo",
         [this](TCTe &, TFisCTeDACTeRL &d) {
             d.Logo = ArquivoLogo();
             d.TamanhoPapel = TfisTamanhoPapel::tpA5; // every paper size prints the A4 form
         },
         cabecalho, marcas},
        {"cento_e_vinte_chaves_canhoto_rodape",
         [](TCTe &, TFisCTeDACTeRL &d) { d.PosCanhoto = TPosRecibo::prRodape; },
         com({QStringLiteral("000.001.001"), QStringLiteral("fl. 1/2")},
             {QStringLiteral("DOCUMENTOS ORIGINÁRIOS"),
              QStringLiteral("NF-E ") + AgruparChaveEmBlocos(ChaveNFe(1)),
              QStringLiteral("DECLARO QUE RECEBI OS VOLUMES")}),
         marcas,
         2,
         120,
         {QStringLiteral("DACTE"), QStringLiteral("fl. 2/2"),
          QStringLiteral("DOCUMENTOS ORIGINÁRIOS"),
          QStringLiteral("NF-E ") + AgruparChaveEmBlocos(ChaveNFe(120)),
          QStringLiteral("OBSERVAÇÕES"), QStringLiteral("CARGA PALETIZADA")}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        TCTe cte;
        PrepararAutorizado(cte, caso.chaves);
        // A new component for each case, in place of the fixture's, keeps a logo, a paper size or
        // the cancelled flag from leaking into the next one.
        TFisCTeDACTeRL d;
        d.MostraStatus = false;
        d.SetPathPDF(pasta.filePath(QStringLiteral("pdf")) + u'/');
        caso.preparar(cte, d);
        // All cases write to the same folder, so the case name keeps their files apart.
        d.SetNomeDocumento(QString::fromLatin1(caso.nome) + QStringLiteral(".pdf"));
        d.ImprimirDACTEPDF(&cte);
        const QString pdf = d.ArquivoPDF();
        // Asserts instead of expecting, because nothing below can be read without the file. A
        // missing PDF therefore ends the test and the cases after it do not run.
        ASSERT_TRUE(QFile::exists(pdf));
        EXPECT_EQ(PdfProbe::PageCount(pdf), caso.paginas);
        // The size is in points: 210 mm / 25.4 * 72 is about 595 and 297 mm gives about 842. It is
        // required of every case, including the ones that ask for another paper.
        EXPECT_TRUE(PdfProbe::PageSize(pdf).startsWith(QStringLiteral("595 x 842")))
            << PdfProbe::PageSize(pdf).toStdString();
        EXPECT_TRUE(PdfProbe::PageSize(pdf).contains(QStringLiteral("A4")));
        EXPECT_TRUE(TextosEmOrdem(PdfProbe::PageText(pdf, 1), caso.pagina1));
        if (!caso.ultimaPagina.isEmpty()) {
            EXPECT_TRUE(TextosEmOrdem(PdfProbe::PageText(pdf, caso.paginas), caso.ultimaPagina));
        }
        // Forbidden texts are looked for in the text of the whole document, whereas the ordered
        // texts are tied to a single page.
        const QString todo = PdfProbe::Text(pdf);
        for (const QString &a : caso.ausentes)
            EXPECT_FALSE(todo.contains(a)) << a.toStdString();
        // Comparing with a one-element list demands exactly one barcode on the page, holding the
        // key without its "CTe" prefix.
        EXPECT_EQ(PdfProbe::Barcodes(pdf, 1), QStringList{kChave});
        for (int p = 1; p <= caso.paginas; ++p) {
            // Page 1 has no suffix and later pages add their number, so the two-page case uses its
            // plain name for page 1 and the same name with "-2" for page 2. The golden file and
            // the saved artefact share this name.
            const QString nome = QStringLiteral("dacte-") + QString::fromLatin1(caso.nome) +
                                 (p > 1 ? QStringLiteral("-") + QString::number(p) : QString());
            // An empty text means that the page matches. Otherwise the returned text becomes part
            // of the failure message.
            EXPECT_EQ(PdfProbe::CompareWithGolden(pdf, p, Golden(nome)), QString()) << p;
            // The expectation above does not stop the test, so the page is saved for inspection
            // whether or not it matched.
            PdfProbe::SaveArtefact(pdf, p, nome);
        }
    }
}

// One file per document: the key names it, a document name given to several documents gets
// each key, and nothing overwrites another.
TEST_F(DACTe, PdfFilesNamedByKey)
{
    TCTe primeiro, segundo;
    PrepararAutorizado(primeiro);
    PrepararAutorizado(segundo);
    // Differs from kChave in the number, 1002 instead of 1001, and in the last digit, which is
    // enough to require a separate file.
    const QString outraChave = QStringLiteral("35241212345678000195570010000010021123456781");
    segundo.infCte.Id = QStringLiteral("CTe") + outraChave;
    segundo.ide.nCT = 1002;

    // No document name has been set yet, so the name is built from the key followed by "-cte.pdf".
    dacte.ImprimirDACTEPDF(&primeiro);
    const QString pastaPdf = pasta.filePath(QStringLiteral("pdf/"));
    EXPECT_EQ(dacte.ArquivoPDF(), pastaPdf + kChave + QStringLiteral("-cte.pdf"));
    dacte.ImprimirDACTEPDF(&segundo);
    EXPECT_EQ(dacte.ArquivoPDF(), pastaPdf + outraChave + QStringLiteral("-cte.pdf"));
    // Looks for the first file again after the second print, to show that it was neither replaced
    // nor renamed.
    EXPECT_TRUE(QFile::exists(pastaPdf + kChave + QStringLiteral("-cte.pdf")));
    EXPECT_TRUE(PdfProbe::Text(dacte.ArquivoPDF()).contains(QStringLiteral("000.001.002")));

    // Given without an extension on purpose: ".pdf" is added. With a single document the name is
    // used as it stands, and no key is put into it.
    dacte.SetNomeDocumento(QStringLiteral("conhecimento"));
    dacte.ImprimirDACTEPDF(&primeiro);
    EXPECT_EQ(dacte.ArquivoPDF(), pastaPdf + QStringLiteral("conhecimento.pdf"));
}

TEST_F(DACTe, StreamGetsTheWholePdf)
{
    TCTe cte;
    PrepararAutorizado(cte);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // Leaves old bytes in the buffer and its position after them. The data must nevertheless begin
    // with "%PDF", so the print has to discard the earlier content instead of appending to it.
    buffer.write("lixo anterior");
    dacte.ImprimirDACTEPDFStream(&buffer, &cte);
    EXPECT_TRUE(buffer.data().startsWith("%PDF"));
    // The probe reads files, so the bytes of the buffer are written to one before they are
    // examined.
    const QString arquivo = pasta.filePath(QStringLiteral("stream.pdf"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(buffer.data());
    f.close();
    EXPECT_EQ(PdfProbe::PageCount(arquivo), 1);
    EXPECT_TRUE(PdfProbe::Text(arquivo).contains(QStringLiteral("CLIENTE DESTINATARIO")));
    // A protocol text given to the component takes the document's place.
    dacte.Protocolo = QStringLiteral("PROTOCOLO INFORMADO 777");
    // Prints into the same buffer again, which now holds a complete PDF that has to give way to
    // the new one.
    dacte.ImprimirDACTEPDFStream(&buffer, &cte);
    // Opening with WriteOnly truncates the file, so nothing of the first PDF can satisfy the
    // checks that follow.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(buffer.data());
    f.close();
    EXPECT_TRUE(PdfProbe::Text(arquivo).contains(QStringLiteral("PROTOCOLO INFORMADO 777")));
    EXPECT_FALSE(PdfProbe::Text(arquivo).contains(QStringLiteral("135240000054321")));
    try {
        // A null stream is refused with an exception whose message names the parameter, even
        // though the document passed is a good one.
        dacte.ImprimirDACTEPDFStream(nullptr, &cte);
        ADD_FAILURE() << "stream nulo aceito";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("AStream precisa estar definido"));
    }
}

namespace {

// Prints to a test printer that writes the job as a PDF.
class DACTeImpressoraTeste : public TFisCTeDACTeRL
{
public:
    // Path of the PDF that stands for the print job. It has to be set before printing, and a
    // second job would be written to the same path.
    QString saida;
    int trabalhos = 0;
    // Lets the base class build the complete form and then replaces only its print step, so layout
    // and data are those of a normal print. The form is handed on to the caller, which owns it.
    std::unique_ptr<TfrlDACTeRLRetrato> CriarFormulario(const TCTe &cte) override
    {
        auto form = TFisCTeDACTeRL::CriarFormulario(cte);
        // Ignores the printer offered and saves the same report as a PDF. The lambda keeps a
        // pointer to this object, so the object must outlive the form.
        form->RLCTe.PrintDocument = [this](const TReportDocument &documento, QPrinter &) {
            ++trabalhos;
            documento.SaveToPdf(saida);
        };
        return form;
    }
};

} // namespace

TEST_F(DACTe, PrintsThroughThePrinterHook)
{
    TCTe cte;
    PrepararAutorizado(cte);
    // The fixture's SetUp configures only its own component, so status and preview have to be
    // turned off again for this one.
    DACTeImpressoraTeste impressora;
    impressora.MostraPreview = false;
    impressora.MostraStatus = false;
    impressora.saida = pasta.filePath(QStringLiteral("impressora.pdf"));
    impressora.ImprimirDACTE(&cte);
    // One document must give exactly one job, neither one per page nor a repeated one.
    EXPECT_EQ(impressora.trabalhos, 1);
    EXPECT_EQ(PdfProbe::PageCount(impressora.saida), 1);
    EXPECT_TRUE(PdfProbe::PageText(impressora.saida, 1).contains(QStringLiteral("DACTE")));
}

// The PDF folder follows the files configuration for the component's first document, and stays
// as given without a component or without documents.
TEST_F(DACTe, PdfFolderByTheFilesConfiguration)
{
    const QString base = pasta.filePath(QStringLiteral("saida")) + u'/';
    // With no component linked there is no configuration to follow, so the path comes back
    // unchanged.
    EXPECT_EQ(dacte.AplicarSeparadorPathPDF(base), base);
    {
        TFisCTe vazio;
        dacte.SetFisCTE(&vazio);
        // Turned on so that the unchanged path can only be due to the empty document list, not to
        // a setting that is off.
        vazio.Configuracoes().Arquivos().AdicionarLiteral = true;
        EXPECT_EQ(dacte.AplicarSeparadorPathPDF(base), base);
    }
    // The linked component was destroyed at the end of the block above. The link must have been
    // cleared by then, or it would point to a dead object.
    EXPECT_EQ(dacte.FisCTE(), nullptr);

    struct Caso
    {
        int modelo;
        bool literal;
        QString esperado; // below the CNPJ and month folders
    };
    // The extra folder depends on the model as well as on the setting: 64 adds none although the
    // setting is on, and 67 adds none once it is off. The CNPJ and month folders remain in all the
    // rows.
    const std::vector<Caso> casos = {
        {57, true, QStringLiteral("CTe/")},
        {67, true, QStringLiteral("CTeOS/")},
        {0, true, QStringLiteral("CTe/")}, // the component's model name
        {64, true, QString()},
        {67, false, QString()},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.modelo);
        TFisCTe componente;
        TArquivosConfCTe &arquivos = componente.Configuracoes().Arquivos();
        arquivos.AdicionarLiteral = caso.literal;
        arquivos.SepararPorCNPJ = true;
        arquivos.SetSepararPorMes(true);
        arquivos.EmissaoPathCTe = true;
        TCTe &cte = componente.Conhecimentos().Add()->CTe();
        PrepararAutorizado(cte);
        // Set after the reference is filled, since filling it could put the reference's own model
        // back.
        cte.ide.mod = caso.modelo;
        TFisCTeDACTeRL d;
        d.SetFisCTE(&componente);
        // For model 67 with the literal on, the result is the base followed by
        // 12345678000195/202412/CTeOS/. The first two folders come from the issuer's CNPJ and from
        // December 2024, the month of the reference document.
        EXPECT_EQ(d.AplicarSeparadorPathPDF(base),
                  base + QStringLiteral("12345678000195/202412/") + caso.esperado);
    }
}

// Through the component: a document of the list prints through the DACTE linked to it, and the
// PDF of every document goes to a file of its own.
TEST_F(DACTe, ComponentDocumentsPrintAndGoToOneFileEach)
{
    TFisCTe componente;
    TCTe &primeiro = componente.Conhecimentos().Add()->CTe();
    PrepararAutorizado(primeiro);
    TCTe &segundo = componente.Conhecimentos().Add()->CTe();
    PrepararAutorizado(segundo);
    const QString outraChave = QStringLiteral("35241212345678000195570010000010021123456781");
    segundo.infCte.Id = QStringLiteral("CTe") + outraChave;
    segundo.ide.nCT = 1002;

    DACTeImpressoraTeste impressora;
    impressora.MostraPreview = false;
    impressora.MostraStatus = false;
    impressora.saida = pasta.filePath(QStringLiteral("impressora.pdf"));
    componente.SetDACTE(&impressora);
    // Items counts from 0, so this is the second document, and the page has to show number
    // 000.001.002 instead of 000.001.001.
    componente.Conhecimentos().Items(1)->ImprimirDACTE();
    EXPECT_EQ(impressora.trabalhos, 1);
    EXPECT_TRUE(PdfProbe::PageText(impressora.saida, 1).contains(QStringLiteral("000.001.002")));

    // Every document of the component: one file per key, also under one document name.
    dacte.SetFisCTE(&componente);
    // Called without a document, so it prints those of the linked component. ArquivoPDF then
    // returns one path for each, in list order, separated by CR LF.
    dacte.ImprimirDACTEPDF();
    const QString pastaPdf = pasta.filePath(QStringLiteral("pdf/"));
    EXPECT_EQ(dacte.ArquivoPDF(), pastaPdf + kChave + QStringLiteral("-cte.pdf\r\n") + pastaPdf +
                                      outraChave + QStringLiteral("-cte.pdf"));
    // One name for two documents cannot stand alone, so the key goes in before the extension and
    // "lote.pdf" becomes "lote-" plus the key plus ".pdf". The extension must not be doubled.
    dacte.SetNomeDocumento(QStringLiteral("lote.pdf"));
    dacte.ImprimirDACTEPDF();
    const QStringList arquivos = dacte.ArquivoPDF().split(QStringLiteral("\r\n"));
    // Asserts because the lines below index both entries, which would be out of range with fewer
    // paths.
    ASSERT_EQ(arquivos.size(), 2);
    EXPECT_EQ(arquivos[0], pastaPdf + QStringLiteral("lote-") + kChave + QStringLiteral(".pdf"));
    EXPECT_EQ(arquivos[1],
              pastaPdf + QStringLiteral("lote-") + outraChave + QStringLiteral(".pdf"));
    EXPECT_TRUE(PdfProbe::Text(arquivos[0]).contains(QStringLiteral("000.001.001")));
    EXPECT_TRUE(PdfProbe::Text(arquivos[1]).contains(QStringLiteral("000.001.002")));

    // The stream of the component's documents holds both, each numbering its pages from 1.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    dacte.ImprimirDACTEPDFStream(&buffer);
    const QString juntos = pasta.filePath(QStringLiteral("juntos.pdf"));
    QFile f(juntos);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(buffer.data());
    f.close();
    // Two documents of one page each, joined in a single PDF: the second page belongs to the
    // second document, so its own numbering has to read 1/1 and not 2/2.
    EXPECT_EQ(PdfProbe::PageCount(juntos), 2);
    EXPECT_TRUE(PdfProbe::PageText(juntos, 2).contains(QStringLiteral("fl. 1/1")));
}

// The CT-e OS and the simplified CT-e print the groups of their own kind: the taker group, and
// the simplified CT-e's root cargo, legs with their NF-e and totals.
TEST_F(DACTe, OtherKindsPrintTheirOwnGroups)
{
    struct Caso
    {
        const char *nome;
        // A plain function pointer is enough, because the reference fillers are named directly and
        // capture nothing.
        void (*preparar)(TCTe &);
        QStringList textos;
    };
    const std::vector<Caso> casos = {
        {"os",
         PrepararCTeOS,
         {QStringLiteral("67"), QStringLiteral("TRANSP. DE PESSOAS"),
          QStringLiteral("TOMADOR DO SERVIÇO"), QStringLiteral("AGENCIA DE TURISMO TOMADORA LTDA"),
          QStringLiteral("FRETE PESO"), QStringLiteral("1.500,00")}},
        {"simplificado",
         PrepararCTeSimp,
         {QStringLiteral("SIMPLIFICADO"), QStringLiteral("TOMADOR DO SERVIÇO"),
          QStringLiteral("DISTRIBUIDORA TOMADORA LTDA"), QStringLiteral("PRODUTOS DE LIMPEZA"),
          QStringLiteral("8.000,00"), QStringLiteral("SAO PAULO - CAMPINAS"),
          QStringLiteral("300,00"), QStringLiteral("VALOR A RECEBER"), QStringLiteral("300,00"),
          QStringLiteral("NF-E 3524 1211 2223 3300 0181 5500 1000 0012 3410 0001 2345"),
          QStringLiteral("RNTRC DA EMPRESA"), QStringLiteral("12345678")}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        TCTe cte;
        caso.preparar(cte);
        // Both kinds are given the same key, so its model digits say 57 even for the CT-e OS. The
        // expected texts do not include this key.
        cte.infCte.Id = QStringLiteral("CTe") + kChave;
        const QString pdf = Pdf(cte, QString::fromLatin1(caso.nome));
        // The simplified case lists "300,00" twice, so the amount must be found both before and
        // after the label of the value to receive.
        EXPECT_TRUE(TextosEmOrdem(PdfProbe::PageText(pdf, 1), caso.textos));
    }
}

// The status mark by the component's Cancelada and the protocol's situation.
TEST(DACTeSituacao, MarkBySituation)
{
    const QString cancelado = QStringLiteral("CT-e CANCELADO");
    const QString semProtocolo = QStringLiteral("CT-e NÃO PROTOCOLADO NA SEFAZ - SEM VALOR FISCAL");
    struct Caso
    {
        int cStat;
        bool cancelada;
        QString marca;
    };
    // Statuses 100 and 150 print without a mark, 101, 135 and 155 count as cancelled, and 0 and
    // 204 count as lacking a protocol. Cancelada takes precedence over the status: with 0 it gives
    // the cancelled mark and not the missing-protocol one.
    const std::vector<Caso> casos = {
        {100, false, QString()},  {150, false, QString()},    {100, true, cancelado},
        {101, false, cancelado},  {135, false, cancelado},    {155, false, cancelado},
        {0, false, semProtocolo}, {204, false, semProtocolo}, {0, true, cancelado},
    };
    for (const Caso &caso : casos) {
        // The trace shows only the status, and 0 and 100 each occur in two rows, so the expected
        // mark in the message is what tells those rows apart.
        SCOPED_TRACE(caso.cStat);
        TCTe cte;
        cte.procCTe.cStat = caso.cStat;
        TFisCTeDACTeRL dacte;
        dacte.Cancelada = caso.cancelada;
        // Only the form is created and nothing is printed. The document is empty apart from its
        // status, so the mark cannot depend on other data.
        auto form = dacte.CriarFormulario(cte);
        EXPECT_EQ(form->MarcaSituacao(), caso.marca);
    }
}

// The documents carried as printed: the simplified CT-e's legs first, then NF-e keys, paper
// invoices and other documents.
TEST(DACTeDocumentos, EveryKindCarriedIsListed)
{
    TCTe cte;
    cte.infCTeNorm.infDoc.infNFe.New()->chave = ChaveNFe(7);
    TInfNFCollectionItem *nf = cte.infCTeNorm.infDoc.infNF.New();
    nf->serie = QStringLiteral("2");
    nf->nDoc = QStringLiteral("4455");
    TInfOutrosCollectionItem *outro = cte.infCTeNorm.infDoc.infOutros.New();
    outro->descOutros = QStringLiteral("DECLARAÇÃO");
    outro->nDoc = QStringLiteral("99");
    // Added last but expected first, which shows that the order comes from the kind of document
    // and not from the order of insertion. The different numbers, 1 and 7, tell the two keys
    // apart.
    cte.det.New()->infNFe.New()->chave = ChaveNFe(1);
    // Compares the lines as they are built, with their double and triple blanks. The page tests
    // look for the same lines with single blanks because TextosEmOrdem collapses them.
    EXPECT_EQ(TfrlDACTeRLRetrato::DocumentosOriginarios(cte),
              (QStringList{QStringLiteral("NF-E   ") + AgruparChaveEmBlocos(ChaveNFe(1)),
                           QStringLiteral("NF-E   ") + AgruparChaveEmBlocos(ChaveNFe(7)),
                           QStringLiteral("NOTA FISCAL   SÉRIE 2  Nº 4455"),
                           QStringLiteral("OUTROS   DECLARAÇÃO  Nº 99")}));
}
