// The event print: a table of events printed to PDF, each checked for its texts in order and
// for the blocks it must not have; page 1 of each against its golden PNG.

#include "documents/core/nfe_model/EventoNFe.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/danfe/frlDANFeEventoRLRetrato.h"
#include "documents/nfe/tests/DANFeTeste.h"
#include "documents/nfe/tests/NotasReferencia.h"
#include "testsupport/PdfProbe.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A reference to the fixture's key, so the events and the barcode check below cannot drift apart.
const QString &kChaveEvento = kChaveDANFeTeste;

// Adds to the DANFE fixture a builder for events that the tax authority has already answered.
class DANFeEvento : public DANFeTesteBase
{
protected:
    void SetUp() override
    {
        DANFeTesteBase::SetUp();
        // Done after the base's SetUp, so that a value set there is dropped. The footer then stays
        // empty, and the expectations count on the printing time being absent from the page.
        danfe.Sistema.clear();
    }

    // Adds an event to the component's list and returns it for further changes. The list owns it,
    // so the reference is valid only until the list is cleared.
    TInfEventoCollectionItem &Evento(TTipoEventoDFe tipo, const QString &descricao)
    {
        TInfEventoCollectionItem *e = componente.EventoNFe().Evento->New();
        EventoNFe::TInfEvento &i = *e->InfEvento;
        i.chNFe = kChaveEvento;
        i.Id = QStringLiteral("ID110110") + kChaveEvento + QStringLiteral("01");
        i.tpAmb = TFisTipoAmbiente::taHomologacao;
        i.tpEvento = tipo;
        i.dhEvento = QDateTime(QDate(2024, 12, 12), QTime(9, 30, 0));
        i.nSeqEvento = 1;
        i.verEvento = QStringLiteral("1.00");
        i.detEvento->descEvento = descricao;
        EventoNFe::TRetInfEvento &r = *e->RetInfEvento;
        // The answer of a registered event. The EPEC case below takes it back to test an event
        // without one.
        r.cStat = 135;
        r.xMotivo = QStringLiteral("Evento registrado e vinculado a NF-e");
        r.nProt = QStringLiteral("135240000099999");
        r.dhRegEvento = QDateTime(QDate(2024, 12, 12), QTime(9, 31, 0));
        return *e;
    }
};

} // namespace

TEST_F(DANFeEvento, GoldenPages)
{
    // preparar builds the event and may point the note at one to be printed with it; if it leaves
    // the pointer alone, the event is printed without a note. The texts in esperados must appear
    // in that order, so a text listed twice has to be found twice.
    struct Caso
    {
        const char *nome;
        std::function<void(TNFe *&)> preparar;
        QStringList esperados;
        QStringList ausentes;
    };
    const std::vector<Caso> casos = {
        {"cce_sem_nota",
         [this](TNFe *&) { Evento(TTipoEventoDFe::tevCCe, QStringLiteral("Carta de Correcao")); },
         {QStringLiteral("Carta de Correcao"), QStringLiteral("NOTA FISCAL ELETRÔNICA"),
          QStringLiteral("55"), QStringLiteral("001"), QStringLiteral("000.000.123"),
          QStringLiteral("12/24"), QStringLiteral("3524 1212 3456 7800 0195"),
          QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL"), QStringLiteral("12/12/2024 09:30:00"),
          QStringLiteral("110110"), QStringLiteral("135 - Evento registrado"),
          QStringLiteral("CONDIÇÕES DE USO"), QStringLiteral("relacionado com:"),
          QStringLiteral("I - as variaveis"), QStringLiteral("CORREÇÃO"),
          QStringLiteral("Onde se le 10 caixas leia-se 12 caixas")},
         {QStringLiteral("JUSTIFICATIVA"), QStringLiteral("EMITENTE"),
          QStringLiteral("DATA / HORA DA IMPRESSÃO")}},
        {"cancelamento_com_nota",
         [this](TNFe *&nota) {
             Evento(TTipoEventoDFe::tevCancelamento, QStringLiteral("Cancelamento"));
             // The note belongs to the component and lives until the list is cleared for the next
             // case, so the pointer is still valid when the page is printed.
             nota = &componente.NotasFiscais().Add()->NFe();
             PrepararNFeRegimeNormal(*nota, 1);
         },
         {QStringLiteral("Cancelamento"), QStringLiteral("JUSTIFICATIVA"),
          QStringLiteral("Pedido cancelado pelo cliente"), QStringLiteral("EMITENTE"),
          QStringLiteral("EMPRESA TESTE LTDA"), QStringLiteral("12.345.678/0001-95"),
          QStringLiteral("DESTINATÁRIO / REMETENTE"), QStringLiteral("CLIENTE TESTE LTDA")},
         {QStringLiteral("CONDIÇÕES DE USO"), QStringLiteral("CORREÇÃO")}},
        {"epec_sem_resposta",
         [this](TNFe *&) {
             TInfEventoCollectionItem &e =
                 Evento(TTipoEventoDFe::tevEPECNFe, QStringLiteral("EPEC"));
             // No answer yet: status 0, no protocol and 30/12/1899, the zero date. None of it may
             // reach the page, which is why "135 -" and that date are listed as absent.
             e.RetInfEvento->cStat = 0;
             e.RetInfEvento->nProt.clear();
             e.RetInfEvento->dhRegEvento = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
             danfe.Fonte().Nome = TNomeFonte::nfCourierNew;
         },
         {QStringLiteral("EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA - EPEC"),
          QStringLiteral("EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA - EPEC"),
          QStringLiteral("DESCRIÇÃO"), QStringLiteral("Valor da Nota"), QStringLiteral("1.234,56")},
         {QStringLiteral("CORREÇÃO"), QStringLiteral("135 -"), QStringLiteral("30/12/1899"),
          QStringLiteral("JUSTIFICATIVA")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Without clearing, Items(0) below would still be the event of the first case, and a note
        // left over could be printed with the wrong one.
        componente.EventoNFe().Evento->Clear();
        componente.NotasFiscais().Clear();
        // Reset before preparar, since the EPEC case changes the font and would otherwise pass it
        // on to a case added after it.
        danfe.Fonte().Nome = TNomeFonte::nfTimesNewRoman;
        TNFe *nota = nullptr;
        c.preparar(nota);
        TInfEventoCollectionItem &e = *componente.EventoNFe().Evento->Items(0);
        // No text is given for the conditions, yet the correction letter is expected to print
        // them.
        e.InfEvento->detEvento->SetxCondUso(QString());
        e.InfEvento->detEvento->xCorrecao =
            QStringLiteral("Onde se le 10 caixas leia-se 12 caixas");
        // Every event gets a correction, a justification and a total, whatever its type. A block
        // that must be absent is therefore left out because of the event's type, not because it
        // had nothing to show.
        e.InfEvento->detEvento->xJust = QStringLiteral("Pedido cancelado pelo cliente");
        e.InfEvento->detEvento->vNF = Currency(1234.56);
        danfe.SetNomeDocumento(QStringLiteral("evento-") + QString::fromLatin1(c.nome));
        danfe.ImprimirEVENTOPDF(nota);
        const QString pdf = danfe.ArquivoPDF();
        // Fatal, because the text, barcode and image checks below all read page 1.
        ASSERT_EQ(PdfProbe::PageCount(pdf), 1);
        const QString texto = PdfProbe::PageText(pdf, 1);
        EXPECT_TRUE(TextosEmOrdem(texto, c.esperados));
        for (const QString &t : c.ausentes)
            EXPECT_FALSE(texto.contains(t)) << t.toStdString();
        EXPECT_TRUE(PdfProbe::Barcodes(pdf, 1).contains(kChaveEvento));
        // The comparison returns a description of the difference, and an empty text when the page
        // matches.
        const QString diferenca = PdfProbe::CompareWithGolden(
            pdf, 1, ArquivoGolden(QStringLiteral("evento-") + QString::fromLatin1(c.nome)));
        EXPECT_TRUE(diferenca.isEmpty()) << diferenca.toStdString();
        // The expectations above do not end the test, so the page is also saved when it differs
        // and can be looked at.
        PdfProbe::SaveArtefact(pdf, 1,
                               QStringLiteral("danfe-evento-") + QString::fromLatin1(c.nome));
    }
}

TEST_F(DANFeEvento, FontsConditionsAndFooter)
{
    TInfEventoCollectionItem &e = Evento(TTipoEventoDFe::tevCCe, QStringLiteral("Carta"));
    e.InfEvento->detEvento->SetxCondUso(QString());
    e.InfEvento->detEvento->xCorrecao = QStringLiteral("Linha 1|Linha 2");
    // Fills a new form without printing it, so that single controls can be inspected. The event
    // and the component must be set before the handler runs, because it reads both. Each call
    // builds the form again and so sees the settings of that moment.
    const auto preparado = [&] {
        auto form = std::make_unique<TfrlDANFeEventoRLRetrato>();
        form->EventoImpresso = &e;
        form->DANFeComponente = &danfe;
        form->RLEventoBeforePrint();
        return form;
    };
    {
        auto f = preparado();
        // A break after each ": I": only the first numbered item starts a line.
        const QStringList condicoes =
            static_cast<TRLMemo *>(f->Controle(QStringLiteral("rlmCondUso")))->Lines;
        ASSERT_EQ(condicoes.size(), 2);
        EXPECT_TRUE(condicoes[0].endsWith(QStringLiteral("relacionado com:")));
        EXPECT_TRUE(condicoes[1].startsWith(QStringLiteral("I - as variaveis")));
        EXPECT_TRUE(condicoes[1].contains(QStringLiteral("; II - a correcao")));
        EXPECT_EQ(f->Texto(QStringLiteral("rlmCorrecao")), QStringLiteral("Linha 1\nLinha 2"));
        // Plain values without Negrito; an empty footer without Sistema and Usuario.
        EXPECT_FALSE(f->Controle(QStringLiteral("rllStatus"))->Font.bold());
        EXPECT_FALSE(f->Controle(QStringLiteral("rllSistema"))->Visible);
        EXPECT_FALSE(f->Controle(QStringLiteral("rllUsuario"))->Visible);
        // No note was given to the form, so the emitter's block is hidden. The justification block
        // is hidden because a correction letter has none.
        EXPECT_FALSE(f->rlbEmitente->Visible);
        EXPECT_FALSE(f->rlbJustificativa->Visible);
        EXPECT_EQ(f->Texto(QStringLiteral("rllNomeEvento")), QStringLiteral("Carta"));
    }
    // The size is taken while the first font is still set, as a reference for the Courier New
    // check. The form itself is gone after this statement.
    const double tamanho = preparado()->Controle(QStringLiteral("rllStatus"))->Font.pointSizeF();
    danfe.Fonte().Nome = TNomeFonte::nfCourierNew;
    danfe.Fonte().Negrito = true;
    danfe.Sistema = QStringLiteral("SISTEMA X");
    danfe.Usuario = QStringLiteral("ANA");
    {
        auto f = preparado();
        const QFont fonte = f->Controle(QStringLiteral("rllStatus"))->Font;
        EXPECT_EQ(fonte.family(), QStringLiteral("Courier New"));
        // Courier New is set one point smaller than the other font, as its characters are wider.
        EXPECT_DOUBLE_EQ(fonte.pointSizeF(), tamanho - 1);
        EXPECT_TRUE(fonte.bold());
        EXPECT_EQ(f->Texto(QStringLiteral("rllSistema")), QStringLiteral("SISTEMA X"));
        EXPECT_TRUE(f->Texto(QStringLiteral("rllUsuario")).endsWith(QStringLiteral(" - ANA")));
    }
}

// The watermark by event type: a correction letter centres it on the top half of the page down
// to the end of its correction box (measured on the printed page); a justified event down to
// the recipient's block, so printing it with its note moves it down; other events keep it at
// its design place.
TEST_F(DANFeEvento, WatermarkPlacedByEventType)
{
    const QString arquivo = pasta.filePath(QStringLiteral("marca.png"));
    // 245 rows of one even grey: the height and the shade are what the search on the printed page
    // below relies on.
    QImage marca(353, 245, QImage::Format_RGB32);
    marca.fill(QColor(0x80, 0x80, 0x80));
    ASSERT_TRUE(marca.save(arquivo));
    danfe.MarcadAgua = arquivo;

    TInfEventoCollectionItem &e = Evento(TTipoEventoDFe::tevCCe, QStringLiteral("Carta"));
    e.InfEvento->detEvento->SetxCondUso(QString());
    e.InfEvento->detEvento->xCorrecao = QStringLiteral("Onde se le 10 caixas leia-se 12 caixas");
    danfe.SetNomeDocumento(QStringLiteral("evento-marca"));
    danfe.ImprimirEVENTOPDF();
    const QString pdf = danfe.ArquivoPDF();
    PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("danfe-evento-marca"));
    double fimCorrecao = 0;
    // The correction starts with "Onde", so this word marks its line. PDF positions are in points,
    // 72 to the inch, and are converted to the 96 dpi of the rendered page: 72 points become 96
    // pixels.
    for (const PdfProbe::Word &w : PdfProbe::Words(pdf, 1))
        if (w.Text == QLatin1String("Onde"))
            fimCorrecao = w.YMax * 96 / 72;
    // Still 0 if the word was not found, in which case the position expected below would be
    // meaningless.
    ASSERT_GT(fimCorrecao, 0);
    // The watermark's rows on the page at 96 dpi: those holding a run of at least 40 grey
    // pixels (text and lines break it up but leave such runs; anti-aliased text has none).
    const QImage pagina = PdfProbe::RenderPage(pdf, 1, 96);
    int primeira = -1, ultima = -1;
    for (int y = 0; y < pagina.height(); ++y) {
        int corrida = 0, maior = 0;
        for (int x = 0; x < pagina.width(); ++x) {
            // Greys from 105 to 151 count as watermark, and any other pixel starts the run again
            // at 0. maior keeps the longest run of the row.
            corrida = std::abs(qGray(pagina.pixel(x, y)) - 0x80) < 24 ? corrida + 1 : 0;
            maior = std::max(maior, corrida);
        }
        if (maior >= 40) {
            if (primeira < 0)
                primeira = y;
            ultima = y;
        }
    }
    // The band must be as high as the image, give or take 3 rows. If no row was found, both ends
    // are -1 and the height comes out as 1, so the test stops here.
    ASSERT_NEAR(ultima - primeira + 1, 245, 3);
    // Millimetres to pixels at 96 dpi: a margin of 10 mm would be 37.8 pixels.
    const double margem = danfe.MargemSuperior * 96 / 25.4;
    // The correction box ends about 5 pixels under its text.
    EXPECT_NEAR((primeira + ultima) / 2.0, margem + (fimCorrecao + 5 - margem) / 2, 6);

    // Position of the watermark for a type of event, with or without a note, read from a form that
    // is filled but not printed. It changes the type of the shared event, so each call must pass
    // the type it needs.
    const auto topo = [&](TTipoEventoDFe tipo, const TNFe *nota) {
        e.InfEvento->tpEvento = tipo;
        TfrlDANFeEventoRLRetrato f;
        f.EventoImpresso = &e;
        f.NotaImpressa = nota;
        f.DANFeComponente = &danfe;
        f.RLEventoBeforePrint();
        return f.RLEvento.Watermark.Top;
    };
    TNFe &nota = componente.NotasFiscais().Add()->NFe();
    PrepararNFeRegimeNormal(nota, 1);
    const int semNota = topo(TTipoEventoDFe::tevCancelamento, nullptr);
    // The same event and type as the line above, so the note is the only difference between the
    // two positions.
    const int comNota = topo(TTipoEventoDFe::tevCancelamento, &nota);
    // The emitter's block (114 pixels) lies above the recipient's only with the note.
    EXPECT_EQ(comNota - semNota, 114 / 2);
    // A manifestation: the same reference, without the cancellation's (empty) justification line.
    EXPECT_NEAR(topo(TTipoEventoDFe::tevManifDestCiencia, &nota), comNota, 8);
    // The design place, which must hold even with a note, as this event has no block to be centred
    // on.
    EXPECT_EQ(topo(TTipoEventoDFe::tevComprEntregaNFe, &nota), 300);
}
