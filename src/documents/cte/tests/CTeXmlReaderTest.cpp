// The CT-e reader: its preconditions and frame errors, the processed wrapper with its protocol,
// the identification and taxes read back, and write → read → write round trips of the kinds and
// groups it reads.

#include "documents/cte/xml/reader/CTeXmlReader.h"
#include "documents/core/fis/EFisException.h"
#include "documents/cte/tests/CTeReferencia.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/TestPki.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <vector>

#include <gtest/gtest.h>

namespace fiscte {

namespace {

// Reads the text into the model and returns the message raised (empty when read).
QString Ler(TCTe *cte, const QString &xml)
{
    // The reader is handed the pointer as it is, so a null model reaches its own precondition
    // check; the first case of the frame-error test depends on that.
    TCTeXmlReader leitor(cte);
    leitor.Arquivo = xml;
    try {
        // Success has to be reported as true as well as by the absence of an exception: a plain
        // false would otherwise look like a good read, since the function returns an empty text in
        // both cases.
        EXPECT_TRUE(leitor.LerXml());
    } catch (const Exception &e) {
        // Only the project's Exception becomes a message to compare; an exception of another type
        // leaves this function and fails the test that called it.
        return e.Message();
    }
    return QString();
}

// Written, read into a fresh model and written again.
struct TIdaVolta
{
    QString primeira;
    QString segunda;
};
// Because the second text is written from a fresh model, whatever the reader drops or alters shows
// up as a difference between the two texts. The model passed in is only the source of the first
// text.
TIdaVolta IdaVolta(TCTe &cte)
{
    TIdaVolta r;
    r.primeira = EscreverCTe(cte).xml;
    TCTe lido;
    // ASSERT_EQ returns without a value, so it cannot be used in a function that returns one.
    // After a failed read the second text is still written, from whatever had been read by then,
    // and the caller reports that difference too.
    EXPECT_EQ(Ler(&lido, r.primeira), QString());
    r.segunda = EscreverCTe(lido).xml;
    return r;
}

// The road CT-e 4.00 as a complement of two CT-e (no infCTeNorm).
void ComplementoRodoviario(TCTe &cte)
{
    PrepararCTeRodoviario400(cte);
    cte.ide.tpCTe = TtpCTe::ctComplemento;
    // Two keys that differ in their document number, so a test can tell both from the first alone:
    // version 4.00 reads the two into this list, version 3.00 keeps just the first in infCteComp.
    for (const char *chave : {"35241211222333000181570010000000011000000011",
                              "35241211222333000181570010000000021000000021"})
        cte.infCteCompLista.New()->chCTe = QString::fromLatin1(chave);
}

void ComplementoOS(TCTe &cte)
{
    PrepararCTeOS(cte);
    // The tax situation is part of the preparation, so the plain run of this kind, the one with no
    // variant applied, already carries ICMS20.
    AplicarVarianteCTe(cte, "ICMS20");
    cte.ide.tpCTe = TtpCTe::ctComplemento;
    cte.infCteCompLista.New()->chCTe =
        QStringLiteral("35241211222333000181670010000000011000000011");
}

void Complemento300(TCTe &cte)
{
    PrepararCTe300(cte);
    cte.ide.tpCTe = TtpCTe::ctComplemento;
    // Layout 3.00 has a single complemented document, so the key goes into infCteComp and not into
    // the list that the 4.00 complement fills.
    cte.infCteComp.chCTe = QStringLiteral("35241211222333000181570010000000011000000011");
}

// Where two texts part, with some context; empty when they are equal.
std::string Diferenca(const QString &a, const QString &b)
{
    if (a == b)
        return {};
    qsizetype i = 0;
    // Stops at the first differing character, or at the end of the shorter text when one is the
    // beginning of the other; both bounds are tested before at() is called.
    while (i < a.size() && i < b.size() && a.at(i) == b.at(i))
        ++i;
    // Up to 60 characters before the difference and 140 in all: for a difference at 500 each
    // excerpt covers 440 to 579, and for one at 20 the start is held at 0.
    const qsizetype de = std::max<qsizetype>(0, i - 60);
    return (a.mid(de, 140) + QStringLiteral("\n  ---\n") + b.mid(de, 140)).toStdString();
}

QString ComRaizRenomeada(QString xml, const QString &de, const QString &para)
{
    // Works on the text and not on parsed elements, so it renames every tag whose name begins with
    // `de`, not only the exact one. With "CTe" and "c:CTe", "<CTe " becomes "<c:CTe " and "</CTe>"
    // becomes "</c:CTe>". The text is taken by value, so the caller's stays as it was.
    return xml.replace(u'<' + de, u'<' + para)
        .replace(QStringLiteral("</") + de, QStringLiteral("</") + para);
}

} // namespace

TEST(CTeXmlReader, PreconditionsAndFrameErrorsInTheirOrder)
{
    // One valid document is the base for all the cases, so each case differs from a readable text
    // only by the fault it names.
    TCTe modelo;
    ComplementoRodoviario(modelo);
    const QString xml = EscreverCTe(modelo).xml;
    struct Caso
    {
        const char *nome;
        // False hands the reader a null model in place of a fresh one.
        bool comDestino;
        QString texto;
        const char *mensagem;
    };
    QString semId = xml;
    semId.replace(QRegularExpression(QStringLiteral(" Id=\"[^\"]*\"")), QString());
    QString semVersao = xml;
    // The captured group keeps the attributes that stand before versao, and [^>]* holds the match
    // inside the opening tag. Id therefore survives, and the case reaches the version check
    // instead of stopping at the Id check.
    semVersao.replace(QRegularExpression(QStringLiteral("<infCte([^>]*) versao=\"[^\"]*\"")),
                      QStringLiteral("<infCte\\1"));
    // The first case breaks two rules at once, no model and no text, and expects the message about
    // the model: that is what pins the order of the two checks. The prefixed case cuts the text
    // from its CTe tag on, so that no XML declaration ends up inside the wrapper, and shows that a
    // root with a namespace prefix is not accepted.
    const Caso casos[] = {
        {"no model, empty text", false, QString(),
         "Destino não informado, informe a classe [TCTe] de destino."},
        {"empty text", true, QString(), "Arquivo Xml do CTe não carregado."},
        {"no infCte", true, QStringLiteral("<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"/>"),
         "Arquivo Xml incorreto."},
        {"prefixed processed root", true,
         QStringLiteral("<c:cteProc xmlns:c=\"http://www.portalfiscal.inf.br/cte\">") +
             ComRaizRenomeada(xml.mid(xml.indexOf(QStringLiteral("<CTe"))), QStringLiteral("CTe"),
                              QStringLiteral("c:CTe"))
                 .replace(QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/cte\""),
                          QString()) +
             QStringLiteral("</c:cteProc>"),
         "Arquivo Xml incorreto."},
        {"no Id", true, semId, "Não encontrei o atributo: Id."},
        {"no version", true, semVersao, "Não encontrei o atributo: versão."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TCTe cte;
        // The messages hold accented letters, so they are decoded as UTF-8; fromLatin1 would spoil
        // them and no comparison would match.
        EXPECT_EQ(Ler(c.comDestino ? &cte : nullptr, c.texto), QString::fromUtf8(c.mensagem));
    }
}

// Every kind and tax situation the reader covers whole comes back as the same text.
TEST(CTeXmlReader, WriteReadWriteGivesTheSameText)
{
    struct Caso
    {
        const char *nome;
        void (*preparar)(TCTe &);
    };
    const Caso casos[] = {
        {"road CT-e 4.00 complement", ComplementoRodoviario},
        {"CT-e 3.00 complement", Complemento300},
        {"CT-e OS complement", ComplementoOS},
        {"GTV-e", PrepararGTVe},
    };
    int comparados = 0;
    for (const Caso &c : casos) {
        // Index -1 stands for the document as prepared, with no variant; from 0 on it selects an
        // entry of the variant table.
        for (int i = -1; i < kQuantidadeVariantesCTe; ++i) {
            // The modal variants write into infCTeNorm, which a complement has not.
            if (i >= 0 && kVariantesCTe[i].modelo != 0)
                continue;
            TCTe cte;
            c.preparar(cte);
            if (i >= 0) {
                // The model number is known only once the document has been prepared, which is why
                // this skip comes after the preparation. The GTV-e is compared just once, at index
                // -1.
                if (cte.ide.mod == 64)
                    continue; // the GTV-e has no taxes
                kVariantesCTe[i].aplicar(cte);
            }
            SCOPED_TRACE(std::string(c.nome) + " / " + (i >= 0 ? kVariantesCTe[i].nome : "-"));
            TIdaVolta r = IdaVolta(cte);
            // Asymmetry of the model: the government-purchase taxation follows the entity kind
            // of an ide group written only with a reduction, so it is not written again.
            static const QRegularExpression compraGov(
                QStringLiteral("<gTribCompraGov>.*</gTribCompraGov>"));
            // Checked on the second text before the group is cut from the first one. If the group
            // began to be written again, this line would say so directly, before the comparison
            // shows it as a difference.
            EXPECT_FALSE(r.segunda.contains(compraGov));
            r.primeira.remove(compraGov);
            EXPECT_EQ(Diferenca(r.segunda, r.primeira), std::string());
            ++comparados;
        }
    }
    // Keeps the test from passing when the skips above leave little to compare. The GTV-e gives
    // one comparison and each of the other three kinds one plus the number of tax variants, so 25
    // needs seven such variants: 3 x (1 + 7) + 1.
    EXPECT_GE(comparados, 25);
}

// Every reference document (layouts 2.00 to 4.00) with every variant written for its kind, and
// the documents that fill every other group, come back as the same text.
TEST(CTeXmlReader, WholeDocumentsOfEveryKindComeBackTheSame)
{
    struct Caso
    {
        const char *nome;
        void (*preparar)(TCTe &);
    };
    std::vector<Caso> casos;
    for (const TReferenciaCTe &r : kReferenciasCTe)
        casos.push_back({r.nome, r.preparar});
    // A lambda without captures converts to the plain function pointer that `preparar` holds; one
    // with a capture would not compile here.
    casos.push_back({"CTe200Perigosos", [](TCTe &cte) {
                         PrepararCTe200(cte);
                         TPeriCollectionItem *p = cte.infCTeNorm.peri.New();
                         p->nONU = QStringLiteral("1203");
                         p->xNomeAE = QStringLiteral("GASOLINA");
                         p->xClaRisco = QStringLiteral("3");
                         p->grEmb = QStringLiteral("II");
                         p->qTotProd = QStringLiteral("500 L");
                         p->qVolTipo = QStringLiteral("10 TAMBORES");
                         p->pontoFulgor = QStringLiteral("-43");
                     }});
    casos.push_back({"GruposNormais", PrepararCTeGruposNormais});
    casos.push_back({"CTe300Substituto", PrepararCTe300Substituto});
    casos.push_back({"CTeOSGrupos", PrepararCTeOSGrupos});
    casos.push_back({"CTeSimpSubstituto", PrepararCTeSimpSubstituto});
    int comparados = 0;
    for (const Caso &c : casos) {
        for (int i = -1; i < kQuantidadeVariantesCTe; ++i) {
            TCTe cte;
            c.preparar(cte);
            if (i >= 0) {
                const TVarianteCTe &v = kVariantesCTe[i];
                // Tax variants, whose modelo is 0, go to every document but the GTV-e. A modal
                // variant goes only to a document of its own model, and only to a normal or
                // substitute one, since it writes into infCTeNorm. The test reads ide, so it has
                // to follow the preparation.
                if (cte.ide.mod == 64 || (v.modelo != 0 && v.modelo != cte.ide.mod) ||
                    (v.modelo != 0 && cte.ide.tpCTe != TtpCTe::ctNormal &&
                     cte.ide.tpCTe != TtpCTe::ctSubstituto))
                    continue;
                v.aplicar(cte);
            }
            SCOPED_TRACE(std::string(c.nome) + " / " + (i >= 0 ? kVariantesCTe[i].nome : "-"));
            TIdaVolta r = IdaVolta(cte);
            static const QRegularExpression compraGov(
                QStringLiteral("<gTribCompraGov>.*</gTribCompraGov>"));
            // Only the first text is cut. Should the second one hold the group, the comparison
            // below fails, so no separate check is needed here.
            r.primeira.remove(compraGov);
            // A vehicle's internal code is read as its number: the absent one comes back "0".
            r.segunda.replace(QStringLiteral("<veic><cInt>0</cInt>"), QStringLiteral("<veic>"));
            EXPECT_EQ(Diferenca(r.segunda, r.primeira), std::string());
            ++comparados;
        }
    }
    // A floor on the number of comparisons, so that a shrunken table or a filter that skips too
    // much fails the test instead of passing it quietly.
    EXPECT_GE(comparados, 60);
}

// Where reading does not mirror writing: handling codes are written "1" ... "9" and read
// "01" ... "15" (so "2" reads as the first code), and a delivery kind is read from its group
// (a date "até" written in comData reads back as "na data", the code staying in the group).
TEST(CTeXmlReader, NamedAsymmetriesOfTheLayout)
{
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    // The air variant is applied first because the handling code below is added to the air group's
    // natCarga, which is written only for that modal.
    AplicarVarianteCTe(cte, "Aereo");
    cte.infCTeNorm.aereo.natCarga.cInfManu.New()->cInfManu = TcInfManu::im02;
    cte.Compl.Entrega.TipoData = TtpPer::dpAteData;
    cte.Compl.Entrega.comData.tpPer = TtpPer::dpAteData;
    // A null QTime next to a valid date gives midnight, so the date alone is what matters here.
    cte.Compl.Entrega.comData.dProg = QDateTime(QDate(2024, 12, 20), QTime());
    cte.Compl.Entrega.TipoHora = TtpHor::hrSemHora;
    const QString xml = EscreverCTe(cte).xml;
    // Without this check the test could pass on a text that never held the code whose reading it
    // examines.
    ASSERT_TRUE(xml.contains(QStringLiteral("<cInfManu>2</cInfManu>")));
    TCTe lido;
    ASSERT_EQ(Ler(&lido, xml), QString());
    EXPECT_EQ(lido.infCTeNorm.aereo.natCarga.cInfManu.GetItem(0)->cInfManu, TcInfManu::im01);
    EXPECT_EQ(lido.Compl.Entrega.TipoData, TtpPer::dpNaData);
    // The code inside the group is kept as written while TipoData, one line up, is set from the
    // group's presence; the two fields therefore disagree after a read.
    EXPECT_EQ(lido.Compl.Entrega.comData.tpPer, TtpPer::dpAteData);
    EXPECT_EQ(lido.Compl.Entrega.TipoHora, TtpHor::hrSemHora);
    // The text written again differs only in the handling code.
    const QString segunda = EscreverCTe(lido).xml;
    // The handling code is put back to 2 in the second text before comparing, so any other
    // difference still fails. The replacement works on a copy, leaving `segunda` as it was
    // written.
    EXPECT_EQ(Diferenca(QString(segunda).replace(QStringLiteral("<cInfManu>1</cInfManu>"),
                                                 QStringLiteral("<cInfManu>2</cInfManu>")),
                        xml),
              std::string());
}

TEST(CTeXmlReader, ProcessedDocumentBringsItsProtocolABareOneLeavesIt)
{
    TCTe modelo;
    ComplementoRodoviario(modelo);
    // A reference into the model: the fields set through it are the model's own and must be filled
    // before the text is written. The same reference later supplies the expected values.
    TProcCTe &p = modelo.procCTe;
    p.tpAmb = TFisTipoAmbiente::taHomologacao;
    p.verAplic = QStringLiteral("SP-CTe-2024");
    p.dhRecbto = QDateTime(QDate(2024, 12, 10), QTime(10, 5, 7));
    p.nProt = QStringLiteral("135240000000001");
    p.digVal = QStringLiteral("abc=");
    p.cStat = 100;
    p.xMotivo = QStringLiteral("Autorizado o uso do CT-e");
    p.chCTe = QStringLiteral("35241211222333000181570010000010011000010010");
    const QString processado = EscreverCTe(modelo).xml;
    // Everything after this depends on the wrapper being in the text; with a bare document the
    // protocol checks would say nothing about reading it.
    ASSERT_TRUE(processado.contains(QStringLiteral("<cteProc")));

    TCTe lido;
    ASSERT_EQ(Ler(&lido, processado), QString());
    EXPECT_EQ(lido.procCTe.cStat, 100);
    EXPECT_EQ(lido.procCTe.nProt, p.nProt);
    EXPECT_EQ(lido.procCTe.xMotivo, p.xMotivo);
    EXPECT_EQ(lido.procCTe.dhRecbto, p.dhRecbto);
    EXPECT_EQ(lido.procCTe.chCTe, p.chCTe);
    EXPECT_EQ(lido.ide.nCT, modelo.ide.nCT);
    // Covers the protocol fields that are not compared one by one above, such as verAplic and
    // digVal, because the whole wrapper has to be written alike.
    EXPECT_EQ(EscreverCTe(lido).xml, processado);

    // The bare document leaves the protocol as it was.
    TCTe bare;
    // A value the document does not hold, its own status being 100, so a reset to 0 and a wrongly
    // read protocol would both be noticed.
    bare.procCTe.cStat = 7;
    // Takes the inner document out of the wrapper. The space in "<CTe " ties the match to the root
    // with its attributes, and the 6 is the length of "</CTe>". With the start at 50 and the
    // closing tag at 950 the length is 950 + 6 - 50 = 906, which ends exactly after that tag.
    const QString doc = processado.mid(processado.indexOf(QStringLiteral("<CTe ")),
                                       processado.indexOf(QStringLiteral("</CTe>")) + 6 -
                                           processado.indexOf(QStringLiteral("<CTe ")));
    ASSERT_EQ(Ler(&bare, doc), QString());
    EXPECT_EQ(bare.procCTe.cStat, 7);
    EXPECT_EQ(bare.ide.nCT, modelo.ide.nCT);
}

// Each kind's processed wrapper reads back with its protocol and writes the same text again.
TEST(CTeXmlReader, ProcessedWrapperOfEveryKind)
{
    struct Caso
    {
        void (*preparar)(TCTe &);
        // Null when the document is written as prepared, without a tax variant applied.
        const char *variante;
        // Left without its closing bracket so that it matches whatever attributes follow the name.
        const char *raiz;
    };
    const Caso casos[] = {
        {PrepararCTeRodoviario400, nullptr, "<cteProc"},
        {PrepararCTeOS, "ICMS20", "<cteOSProc"},
        {PrepararGTVe, nullptr, "<GTVeProc"},
        {PrepararCTeSimp, "ICMS20", "<cteSimpProc"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.raiz);
        TCTe cte;
        c.preparar(cte);
        if (c.variante)
            AplicarVarianteCTe(cte, c.variante);
        cte.procCTe.nProt = QStringLiteral("135240000000077");
        cte.procCTe.cStat = 100;
        cte.procCTe.xMotivo = QStringLiteral("Autorizado o uso do CT-e");
        const TIdaVolta r = IdaVolta(cte);
        ASSERT_TRUE(r.primeira.contains(QString::fromLatin1(c.raiz)));
        EXPECT_EQ(Diferenca(r.segunda, r.primeira), std::string());
        // IdaVolta keeps only the two texts and drops the model it read, so the text is read once
        // more here to look at the protocol fields themselves.
        TCTe lido;
        ASSERT_EQ(Ler(&lido, r.primeira), QString());
        EXPECT_EQ(lido.procCTe.nProt, cte.procCTe.nProt);
        EXPECT_EQ(lido.procCTe.cStat, 100);
    }
}

// Cases on a small written document edited in place.
TEST(CTeXmlReader, EditedTextsReadAsTheRulesSay)
{
    // The lists are filled with known counts, one item for each kind of remark and one passage, so
    // that the case that reads twice can tell an appended list from one that is refilled.
    TCTe modelo;
    ComplementoRodoviario(modelo);
    modelo.Compl.ObsCont.New()->xTexto = QStringLiteral("OBS");
    modelo.Compl.ObsCont.GetItem(0)->xCampo = QStringLiteral("CAMPO");
    modelo.Compl.fluxo.pass.New()->xPass = QStringLiteral("PASS");
    TObsContCollectionItem *fisco = modelo.Compl.ObsFisco.New();
    fisco->xCampo = QStringLiteral("FISCO");
    fisco->xTexto = QStringLiteral("OBS DO FISCO");
    AplicarVarianteCTe(modelo, "PagamentoVinculado");
    const QString xml = EscreverCTe(modelo).xml;
    // Each call edits a copy of the same unedited text, so edits do not build up from case to
    // case. The fragment must be present, since an edit that matched nothing would test the
    // original document unnoticed. Every occurrence is replaced.
    auto editado = [&](const QString &de, const QString &para) {
        EXPECT_TRUE(xml.contains(de)) << de.toStdString();
        return QString(xml).replace(de, para);
    };

    {
        SCOPED_TRACE("version with a comma; two complemented CT-e in 4.00, one in 3.00");
        TCTe c;
        // Blanks around the number and a decimal comma are both accepted: " 4,00 " reads as 4.0.
        ASSERT_EQ(Ler(&c, editado(QStringLiteral("versao=\"4.00\""),
                                  QStringLiteral("versao=\" 4,00 \""))),
                  QString());
        EXPECT_DOUBLE_EQ(c.infCte.versao, 4.0);
        EXPECT_EQ(c.infCteCompLista.Count(), 2);
        TCTe c3;
        ASSERT_EQ(
            Ler(&c3, editado(QStringLiteral("versao=\"4.00\""), QStringLiteral("versao=\"3.00\""))),
            QString());
        EXPECT_EQ(c3.infCteCompLista.Count(), 0);
        EXPECT_EQ(c3.infCteComp.chCTe, modelo.infCteCompLista.GetItem(0)->chCTe);
    }
    {
        SCOPED_TRACE("tpCTe 9 reads as a normal CT-e");
        TCTe c;
        ASSERT_EQ(Ler(&c, editado(QStringLiteral("<tpCTe>1</tpCTe>"),
                                  QStringLiteral("<tpCTe>9</tpCTe>"))),
                  QString());
        EXPECT_EQ(c.ide.tpCTe, TtpCTe::ctNormal);
        // Shows that the read went on past the unknown kind and filled the groups that come after
        // ide.
        EXPECT_EQ(c.rem.CNPJCPF, modelo.rem.CNPJCPF);
    }
    {
        SCOPED_TRACE("ide without tpAmb stops with the shared conversion's text");
        TCTe c;
        EXPECT_EQ(Ler(&c, editado(QStringLiteral("<tpAmb>2</tpAmb>"), QString())),
                  QStringLiteral("Valor string inválido para TFisTipoAmbiente: "));
    }
    {
        SCOPED_TRACE("CFOP and nPag that are not whole numbers");
        TCTe c;
        EXPECT_EQ(Ler(&c, editado(QStringLiteral("<CFOP>5353</CFOP>"),
                                  QStringLiteral("<CFOP>53A3</CFOP>"))),
                  QStringLiteral("Conteúdo inválido em CFOP: \"53A3\" não é um número inteiro."));
        // A value held in an attribute is named by its element and the attribute, "pgto/@nPag",
        // whereas an element's text is named by its tag alone.
        EXPECT_EQ(
            Ler(&c, editado(QStringLiteral("nPag=\"2\""), QStringLiteral("nPag=\"x\""))),
            QStringLiteral("Conteúdo inválido em pgto/@nPag: \"x\" não é um número inteiro."));
    }
    {
        SCOPED_TRACE("ICMS45 takes 41 but not 45");
        TCTe c;
        // Set beforehand to a situation that neither edited text contains, so a field left
        // untouched can be told from one that was read.
        c.imp.ICMS.SituacaoTributaria = TCSTIcms::cst90;
        // The whole ICMS group, closing tag included, 7 being the length of "</ICMS>". Replacing
        // it entire leaves the edited ICMS45 as the only tax situation in the document.
        const QString icms = xml.mid(xml.indexOf(QStringLiteral("<ICMS>")),
                                     xml.indexOf(QStringLiteral("</ICMS>")) + 7 -
                                         xml.indexOf(QStringLiteral("<ICMS>")));
        ASSERT_EQ(
            Ler(&c, editado(icms, QStringLiteral("<ICMS><ICMS45><CST>45</CST></ICMS45></ICMS>"))),
            QString());
        EXPECT_EQ(c.imp.ICMS.SituacaoTributaria, TCSTIcms::cst90);
        // Read into the same model: the field still holds 90 from before, so finding 41 proves
        // that this read set it.
        ASSERT_EQ(
            Ler(&c, editado(icms, QStringLiteral("<ICMS><ICMS45><CST>41</CST></ICMS45></ICMS>"))),
            QString());
        EXPECT_EQ(c.imp.ICMS.SituacaoTributaria, TCSTIcms::cst41);
    }
    {
        SCOPED_TRACE("a second read doubles the appended lists only");
        TCTe c;
        // Two reads into one model without clearing it between them. The remarks and passages go
        // from one to two and the payments from two to four, while the price components and the
        // complemented keys keep the count of a single read. A caller who wants one document's
        // content must start from a fresh model.
        ASSERT_EQ(Ler(&c, xml), QString());
        ASSERT_EQ(Ler(&c, xml), QString());
        EXPECT_EQ(c.Compl.ObsCont.Count(), 2);
        EXPECT_EQ(c.Compl.ObsFisco.Count(), 2);
        EXPECT_EQ(c.Compl.ObsFisco.GetItem(1)->xCampo, QStringLiteral("FISCO"));
        EXPECT_EQ(c.Compl.fluxo.pass.Count(), 2);
        EXPECT_EQ(c.pgtoVinc.pgto.Count(), 4);
        EXPECT_EQ(c.vPrest.Comp.Count(), modelo.vPrest.Comp.Count());
        EXPECT_EQ(c.infCteCompLista.Count(), 2);
    }
}

// Cases of the normal content and the simplified CT-e on written documents edited in place.
TEST(CTeXmlReader, NormalContentEditedTextsReadAsTheRulesSay)
{
    auto escrito = [](void (*preparar)(TCTe &)) {
        TCTe cte;
        preparar(cte);
        return EscreverCTe(cte).xml;
    };
    // Takes the text as a parameter, unlike the helper of the previous test, so one edit can be
    // made on the result of another.
    auto editado = [](QString xml, const QString &de, const QString &para) {
        EXPECT_TRUE(xml.contains(de)) << de.toStdString();
        return xml.replace(de, para);
    };
    const QString grupos = escrito(PrepararCTeGruposNormais);
    {
        SCOPED_TRACE("three seals belong to the one unit load that holds them");
        TCTe c;
        ASSERT_EQ(
            Ler(&c, editado(grupos,
                            QStringLiteral("<lacUnidCarga><nLacre>LC-1</nLacre></lacUnidCarga>"),
                            QStringLiteral("<lacUnidCarga><nLacre>A</nLacre></lacUnidCarga>"
                                           "<lacUnidCarga><nLacre>B</nLacre></lacUnidCarga>"
                                           "<lacUnidCarga><nLacre>C</nLacre></lacUnidCarga>"))),
            QString());
        // The note holds a transport unit that has a cargo unit inside it, and also a cargo unit
        // directly under the note. All three seals must land in the inner one: the transport unit
        // keeps its own single seal and the direct cargo unit stays with none.
        const TInfNFeCollectionItem &nfe = *c.infCTeNorm.infDoc.infNFe.GetItem(0);
        ASSERT_EQ(nfe.infUnidTransp.Count(), 1);
        const TinfUnidCargaCollectionItem &dentro =
            *nfe.infUnidTransp.GetItem(0)->infUnidCarga.GetItem(0);
        ASSERT_EQ(dentro.lacUnidCarga.Count(), 3);
        EXPECT_EQ(dentro.lacUnidCarga.GetItem(2)->nLacre, QStringLiteral("C"));
        EXPECT_EQ(nfe.infUnidTransp.GetItem(0)->lacUnidTransp.Count(), 1);
        ASSERT_EQ(nfe.infUnidCarga.Count(), 1);
        EXPECT_EQ(nfe.infUnidCarga.GetItem(0)->lacUnidCarga.Count(), 0);
    }
    {
        SCOPED_TRACE("an empty chave takes chNFe; cUnid 01 is the second unit; lota 1 and absent");
        TCTe c;
        // The chave element stays but is empty, so the key is taken from chNFe; the two keys
        // differ, which shows which of them was read.
        QString xml = editado(
            grupos,
            QStringLiteral("<infNFe><chave>35241211222333000181550010000012341000012345</chave>"),
            QStringLiteral("<infNFe><chave></chave><chNFe>"
                           "35241211222333000181550010000099991000099999</chNFe>"));
        ASSERT_TRUE(xml.contains(QStringLiteral("<cUnid>01</cUnid>")));
        ASSERT_EQ(Ler(&c, editado(xml, QStringLiteral("</RNTRC>"),
                                  QStringLiteral("</RNTRC><lota>1</lota>"))),
                  QString());
        EXPECT_EQ(c.infCTeNorm.infDoc.infNFe.GetItem(0)->chave,
                  QStringLiteral("35241211222333000181550010000099991000099999"));
        EXPECT_EQ(c.infCTeNorm.infCarga.infQ.GetItem(0)->cUnid, TUnidMed::umKG);
        EXPECT_EQ(c.infCTeNorm.rodo.lota, Tlota::ltSim);
        // The same model, where lota is now ltSim, reads a text without the tag: the field goes
        // back to ltNao, so an absent lota is set and not merely left alone.
        ASSERT_EQ(Ler(&c, grupos), QString());
        EXPECT_EQ(c.infCTeNorm.rodo.lota, Tlota::ltNao);
        EXPECT_EQ(Ler(&c, editado(grupos, QStringLiteral("<cUnid>01</cUnid>"),
                                  QStringLiteral("<cUnid>K</cUnid>"))),
                  QStringLiteral("Conteúdo inválido em cUnid: \"K\" não é um número inteiro."));
    }
    {
        SCOPED_TRACE("a vehicle's internal code keeps its number");
        TCTe c;
        // "007A" comes back as "7": the leading zeros and the letter are lost because the code
        // passes through a number on its way to the text field.
        ASSERT_EQ(
            Ler(&c, editado(grupos, QStringLiteral("</RNTRC>"),
                            QStringLiteral("</RNTRC><veic><cInt>007A</cInt><placa>ABC1234</placa>"
                                           "<tpRod>01</tpRod><tpCar>02</tpCar></veic>"))),
            QString());
        ASSERT_EQ(c.infCTeNorm.rodo.veic.Count(), 1);
        EXPECT_EQ(c.infCTeNorm.rodo.veic.GetItem(0)->cInt, QStringLiteral("7"));
    }
    {
        SCOPED_TRACE("a second read doubles insurance and GTV-e only");
        const QString os = escrito(PrepararCTeOSGrupos);
        TCTe c;
        ASSERT_EQ(Ler(&c, os), QString());
        ASSERT_EQ(Ler(&c, os), QString());
        EXPECT_EQ(c.infCTeNorm.seg.Count(), 2);
        EXPECT_EQ(c.infCTeNorm.infGTVe.Count(), 2);
        // The document holds two references, and they are still two after the second read, so this
        // list is refilled. Insurance and GTV-e hold one each and are appended to.
        EXPECT_EQ(c.infCTeNorm.infDocRef.Count(), 2);
    }
    {
        SCOPED_TRACE("the simplified CT-e's billing and partly carried NF-e");
        const QString simp = escrito(PrepararCTeSimpSubstituto);
        TCTe c;
        // A mark in the billing of the normal content: the simplified kind reads its billing into
        // the model's own cobr, and this one has to stay as it was.
        c.infCTeNorm.cobr.fat.nFat = QStringLiteral("ANTES");
        QString xml =
            editado(simp, QStringLiteral("<infCteSub>"),
                    QStringLiteral("<cobr><fat><nFat>F-9</nFat></fat></cobr><infCteSub>"));
        const QString ct = QStringLiteral("35241211222333000181570010000000011000000011");
        const QString a = QStringLiteral("35241211222333000181550010000000011000000011");
        const QString b = QStringLiteral("35241211222333000181550010000000021000000021");
        // The previous-document group is put right after the closing infNFe, still inside its det.
        // Its two partly carried notes have different keys, so the checks below prove their order
        // as well as their number.
        xml = editado(
            xml, QStringLiteral("</infNFe></det>"),
            QStringLiteral("</infNFe><infDocAnt><chCTe>") + ct +
                QStringLiteral("</chCTe><tpPrest>2</tpPrest><infNFeTranspParcial><chNFe>") + a +
                QStringLiteral("</chNFe></infNFeTranspParcial><infNFeTranspParcial>"
                               "<chNFe>") +
                b + QStringLiteral("</chNFe></infNFeTranspParcial></infDocAnt></det>"));
        ASSERT_EQ(Ler(&c, xml), QString());
        EXPECT_EQ(c.cobr.fat.nFat, QStringLiteral("F-9"));
        EXPECT_EQ(c.infCTeNorm.cobr.fat.nFat, QStringLiteral("ANTES"));
        const TinfDocAntCollectionItem &ant = *c.det.GetItem(0)->infDocAnt.GetItem(0);
        EXPECT_EQ(ant.tpPrest, TtpPrest::ptParcial);
        ASSERT_EQ(ant.infNFeTranspParcial.Count(), 2);
        EXPECT_EQ(ant.infNFeTranspParcial.GetItem(0)->chNFe, a);
        EXPECT_EQ(ant.infNFeTranspParcial.GetItem(1)->chNFe, b);
    }
}

// Damaged values end the read naming the tag and the value: a number is never read as another
// (an overflowing or negative integer, a decimal that is no plain number or beyond the model's
// range), nor a key or CNPJ of another length taken as one; a CNPJ with letters is one.
TEST(CTeXmlReader, DamagedValuesEndTheReadNamingTheTag)
{
    TCTe modelo;
    PrepararCTeRodoviario400(modelo);
    const QString xml = EscreverCTe(modelo).xml;
    // The first <tag> after `depois` holding `valor` (a CNPJ replaced by `tag` CPF when asked).
    const auto com = [&](const char *depois, const char *tag, const QString &valor,
                         const char *outraTag = nullptr) {
        QString t = xml;
        // The search for the tag starts at the enclosing group, because names such as CNPJ occur
        // in several groups and the first one in the text may belong to another.
        const qsizetype de = t.indexOf(QString::fromLatin1(depois));
        const QString abre = u'<' + QString::fromLatin1(tag) + u'>';
        const QString fecha = QStringLiteral("</") + QString::fromLatin1(tag) + u'>';
        const qsizetype i = t.indexOf(abre, de);
        const qsizetype f = t.indexOf(fecha, i);
        // Stops a case from passing on an unedited text when the group or the tag is not in the
        // document.
        EXPECT_TRUE(de >= 0 && i > 0 && f > i) << depois << " " << tag;
        const QString nova = QString::fromLatin1(outraTag ? outraTag : tag);
        // Replaces the element from its opening tag to the end of its closing tag. For
        // <nCT>1</nCT> at 100 the closing tag is at 106, so the length is 106 + 6 - 100 = 12, the
        // whole element.
        t.replace(i, f + fecha.size() - i,
                  u'<' + nova + u'>' + valor + QStringLiteral("</") + nova + u'>');
        return t;
    };
    // One digit short of the 44 that an access key has.
    const QString chave43 = QStringLiteral("3524121122233300018155001000001234100001234");
    const char *const inteiro = "não é um número inteiro.";
    const char *const decimal = "não é um número decimal.";
    const char *const fora = "está fora do intervalo aceito.";
    const char *const cnpj = "não é um CNPJ de 14 caracteres.";
    // The cases come in near pairs. 1e20 is refused for its form, as exponents are not accepted,
    // while a plain number of great size is refused for its range. 12ABC34500019X has 14
    // characters but ends in a letter and is refused; 12ABC345000195 differs from it only in that
    // last place and is read. The value 99999999999 is beyond the largest 32-bit integer,
    // 2147483647.
    const struct
    {
        const char *depois;
        const char *tag;
        QString valor;
        const char *motivo; // nullptr: read
        const char *outraTag = nullptr;
    } casos[] = {
        {"<ide>", "nCT", QStringLiteral("99999999999"), fora},
        {"<ide>", "nCT", QStringLiteral("-5"), "não pode ser negativo."},
        {"<ide>", "cMunEnv", QStringLiteral("35A0308"), inteiro},
        {"<vPrest>", "vTPrest", QStringLiteral("abc"), decimal},
        {"<vPrest>", "vTPrest", QStringLiteral("1e400"), decimal},
        {"<vPrest>", "vTPrest", QStringLiteral("1e20"), decimal},
        {"<vPrest>", "vRec", QStringLiteral("NaN"), decimal},
        {"<vPrest>", "vTPrest", QStringLiteral("100000000000000000000.00"), fora},
        {"<infDoc>", "chave", chave43, "não é uma chave de acesso de 44 dígitos."},
        {"<emit>", "CNPJ", QStringLiteral("12345678000195123456"), cnpj},
        {"<emit>", "CNPJ", QStringLiteral("12ABC34500019X"), cnpj},
        {"<rem>", "CNPJ", QStringLiteral("1234567890"), "não é um CPF de 11 dígitos.", "CPF"},
        {"<emit>", "CNPJ", QStringLiteral("12ABC345000195"), nullptr},
        {"<vPrest>", "vTPrest", QStringLiteral("1234567890123.45"), nullptr},
    };
    for (const auto &c : casos) {
        // The message names the tag that stands in the edited text, so a CNPJ replaced by a CPF is
        // reported as CPF.
        const QString tag = QString::fromLatin1(c.outraTag ? c.outraTag : c.tag);
        // A case without a reason expects a null text, which equals the empty text that Ler
        // returns after a good read.
        const QString erro = c.motivo ? QStringLiteral("Conteúdo inválido em %1: \"%2\" %3")
                                            .arg(tag, c.valor, QString::fromUtf8(c.motivo))
                                      : QString();
        SCOPED_TRACE((tag + QLatin1Char(' ') + c.valor).toStdString());
        TCTe lido;
        EXPECT_EQ(Ler(&lido, com(c.depois, c.tag, c.valor, c.outraTag)), erro);
    }
}

// A text from outside with a DOCTYPE or an external entity ends with the safe parse's message
// and reads no file.
TEST(CTeXmlReader, HostileTextsEndQuicklyWithAClearError)
{
    // The first text points an entity at a local file and uses it in an attribute. The second
    // nests entities: 10 characters, eight times that in b and eight times b in c, so &c; alone
    // would grow to 640.
    const char *textos[] = {
        "<!DOCTYPE CTe [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><CTe><infCte Id=\"&x;\" "
        "versao=\"4.00\"/></CTe>",
        "<!DOCTYPE CTe [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><CTe>&c;</CTe>",
    };
    for (const char *texto : textos) {
        SCOPED_TRACE(texto);
        QElapsedTimer relogio;
        relogio.start();
        TCTe c;
        const QString msg = Ler(&c, QString::fromLatin1(texto));
        EXPECT_FALSE(msg.isEmpty());
        // "root:" is how the content of that file usually begins, so finding it in the message
        // would mean that the file had been read.
        EXPECT_FALSE(msg.contains(QStringLiteral("root:")));
        // Nothing of the entity may reach the model, not even through a read that ends in an
        // error.
        EXPECT_TRUE(c.infCte.Id.isEmpty());
        // Milliseconds; a parse that went on expanding entities or waited for an outside resource
        // would go over it.
        EXPECT_LT(relogio.elapsed(), 1000);
    }
}

// A signed document read back writes its signature again as signed; a signature without its
// SignedInfo or KeyInfo is read without error and leaves those values as they were.
TEST(CTeXmlReader, SignatureReadBackAndPartialSignatures)
{
    TCTe modelo;
    PrepararCTeRodoviario400(modelo);
    const QString assinado = EscreverCTeAssinado(modelo);
    TCTe lido;
    ASSERT_EQ(Ler(&lido, assinado), QString());
    EXPECT_FALSE(lido.signature.SignatureValue.isEmpty());
    // The reference in the signature is the document's Id with a "#" before it, which ties the
    // signature to the infCte element.
    EXPECT_EQ(lido.signature.URI, QStringLiteral("#") + lido.infCte.Id);
    // Written back from the model read, the document still carries a signature that verifies
    // (empty elements may be written in their other form, which canonicalisation ignores).
    const QString reescrito = EscreverCTe(lido).xml;
    // Receives the verifier's output, shown only when a check fails.
    QString saida;
    // The original text is verified first, so that a failure on the rewritten one can be put down
    // to the reading and writing and not to the signing.
    EXPECT_TRUE(XmlSecVerifica(assinado, QStringLiteral("infCte"), &saida)) << saida.toStdString();
    EXPECT_TRUE(XmlSecVerifica(reescrito, QStringLiteral("infCte"), &saida)) << saida.toStdString();

    static const QRegularExpression signedInfo(QStringLiteral("<SignedInfo>.*</SignedInfo>"));
    static const QRegularExpression keyInfo(QStringLiteral("<KeyInfo>.*</KeyInfo>"));
    for (const QRegularExpression *fora : {&signedInfo, &keyInfo}) {
        SCOPED_TRACE(fora->pattern().toStdString());
        TCTe c;
        // Marks set beforehand in fields that come from the two removable parts; a mark still
        // there after the read means that the field was not touched.
        c.signature.URI = QStringLiteral("#antes");
        c.signature.DigestValue = QStringLiteral("antes");
        c.signature.X509Certificate = QStringLiteral("antes");
        ASSERT_EQ(Ler(&c, QString(assinado).remove(*fora)), QString());
        // The signature value lies outside both removed parts, so it is read in either case.
        EXPECT_EQ(c.signature.SignatureValue, lido.signature.SignatureValue);
        // Each part fills its own fields: without SignedInfo the URI and the digest keep their
        // marks and the certificate is read, and without KeyInfo it is the other way round.
        if (fora == &signedInfo) {
            EXPECT_EQ(c.signature.URI, QStringLiteral("#antes"));
            EXPECT_EQ(c.signature.DigestValue, QStringLiteral("antes"));
            EXPECT_EQ(c.signature.X509Certificate, lido.signature.X509Certificate);
        } else {
            EXPECT_EQ(c.signature.DigestValue, lido.signature.DigestValue);
            EXPECT_EQ(c.signature.X509Certificate, QStringLiteral("antes"));
        }
    }
}

TEST(CTeXmlReader, DeliveryGroupsAndQrCodeMarkers)
{
    TCTe modelo;
    ComplementoRodoviario(modelo);
    const QString xml = EscreverCTe(modelo).xml;
    // The compl group stands just before emit, so this is where it is inserted when the written
    // document has none.
    const qsizetype fimCompl = xml.indexOf(QStringLiteral("<emit>"));
    ASSERT_GT(fimCompl, 0);
    QString comEntrega = xml;
    // A compl with a dated delivery at a set time, and the QR code with its CDATA markers as text.
    const QString entrega = QStringLiteral(
        "<compl><Entrega><comData><tpPer>2</tpPer><dProg>2024-12-20</dProg></comData>"
        "<comHora><tpHor>1</tpHor><hProg>14:30:00</hProg></comHora></Entrega></compl>");
    // Either way the text ends up with exactly one compl, the one given above; an existing group
    // is replaced and not joined by a second.
    if (xml.contains(QStringLiteral("<compl>")))
        comEntrega.replace(QRegularExpression(QStringLiteral("<compl>.*</compl>")), entrega);
    else
        comEntrega.insert(fimCompl, entrega);
    // The markers are escaped, so the XML parser hands them over as ordinary characters and opens
    // no CDATA section. The reader has to strip them itself, and the last check expects the
    // address without them.
    comEntrega.replace(QStringLiteral("</infCte>"),
                       QStringLiteral("</infCte><infCTeSupl><qrCodCTe>&lt;![CDATA[https://qr/"
                                      "?chCTe=1]]&gt;</qrCodCTe></infCTeSupl>"));
    TCTe c;
    ASSERT_EQ(Ler(&c, comEntrega), QString());
    // The presence of comData alone gives this kind, even though the tpPer of 2 inside it is read
    // as dpAteData in the next line.
    EXPECT_EQ(c.Compl.Entrega.TipoData, TtpPer::dpNaData);
    EXPECT_EQ(c.Compl.Entrega.comData.tpPer, TtpPer::dpAteData);
    EXPECT_EQ(c.Compl.Entrega.comData.dProg.date(), QDate(2024, 12, 20));
    EXPECT_EQ(c.Compl.Entrega.TipoHora, TtpHor::hrNoHorario);
    EXPECT_EQ(c.Compl.Entrega.comHora.hProg.time(), QTime(14, 30, 0));
    EXPECT_EQ(c.infCTeSupl.qrCodCTe, QStringLiteral("https://qr/?chCTe=1"));
}

} // namespace fiscte
