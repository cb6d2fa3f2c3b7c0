// TCTeXmlWriter: identification, complement and issuer, the parties and the service value.

#include "documents/cte/tests/CTeReferencia.h"
#include "documents/nfe/tests/NotasReferencia.h"

#include <gtest/gtest.h>

namespace fiscte {

namespace {

// Shorthand for building one expected alert text. All four parameters are QString, so swapped
// arguments still compile; the order is id, tag, description, message. Accented literals passed as
// plain char strings are decoded by QString as UTF-8.
QString Al(const QString &id, const QString &tag, const QString &descricao, const QString &mensagem)
{
    return Alerta(id, tag, descricao, mensagem);
}

// Message shared by the alerts for a malformed code or document number: "#028", "#039" and "#184"
// below all end with it.
const QString kInvalido = QStringLiteral("Conteúdo inválido");

} // namespace

// Runs one table of fixtures through the writer and compares the children of ide, then pins exact
// values for 2.00 and the exact child order for 4.00.
TEST(CTeXmlWriterIde, RowsByVersion)
{
    // Names that must be missing from and present in ide for one fixture. A name in neither list
    // is not checked by the loop, as with indGlobalizado in the 4.00 row.
    struct Caso
    {
        void (*preparar)(TCTe &);
        QStringList ausentes;
        QStringList presentes;
        // Length of the dhEmi text, which shows whether a UTC offset was written:
        // "2024-12-10T10:00:00" has 19 characters, and a six-character offset such as "-03:00"
        // makes 25.
        int tamanhoDhEmi;
    };
    // 2.00 carries forPag, refCTE and the taker as toma03. The 3.00 and 4.00 rows drop all three
    // and carry toma3 and indIEToma instead.
    const Caso casos[] = {
        {PrepararCTe200,
         {"toma3", "indIEToma", "indGlobalizado"},
         {"forPag", "toma03", "refCTE"},
         19},
        {PrepararCTe300,
         {"forPag", "refCTE", "toma03", "indGlobalizado"},
         {"toma3", "indIEToma"},
         25},
        {PrepararCTeRodoviario400, {"forPag", "refCTE", "toma03"}, {"toma3", "indIEToma"}, 25},
    };
    for (const Caso &c : casos) {
        // A fresh document per case, because a fixture only prepares what it sets and writing can
        // change the document, as TakerGroups shows for cPais.
        TCTe cte;
        c.preparar(cte);
        SCOPED_TRACE(cte.infCte.versao);
        const TEscritaCTe e = EscreverCTe(cte);
        const QStringList filhos = FilhosDe(e.xml, QStringLiteral("infCte/ide"));
        for (const QString &t : c.ausentes)
            EXPECT_FALSE(filhos.contains(t)) << t.toStdString();
        for (const QString &t : c.presentes)
            EXPECT_TRUE(filhos.contains(t)) << t.toStdString();
        EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/ide/dhEmi")).size(), c.tamanhoDhEmi);
    }
    TCTe cte;
    PrepararCTe200(cte);
    const QString xml = EscreverCTe(cte).xml;
    EXPECT_EQ(TextoDe(xml, QStringLiteral("infCte/ide/refCTE")),
              QStringLiteral("35241212345678000195570010000010001123456780"));
    EXPECT_EQ(TextoDe(xml, QStringLiteral("infCte/ide/forPag")), QStringLiteral("1"));
    EXPECT_EQ(TextoDe(xml, QStringLiteral("infCte/ide/dhEmi")),
              QStringLiteral("2024-12-10T10:00:00"));
    // The full order of a 4.00 CT-e.
    TCTe rodo;
    PrepararCTeRodoviario400(rodo);
    // Comparing the whole list checks order and also that nothing else appears: optional items
    // such as indGlobalizado, dhCont or gCompraGov would break the equality.
    EXPECT_EQ(FilhosDe(EscreverCTe(rodo).xml, QStringLiteral("infCte/ide")),
              (QStringList{"cUF",     "cCT",     "CFOP",    "natOp",     "mod",     "serie",
                           "nCT",     "dhEmi",   "tpImp",   "tpEmis",    "cDV",     "tpAmb",
                           "tpCTe",   "procEmi", "verProc", "cMunEnv",   "xMunEnv", "UFEnv",
                           "modal",   "tpServ",  "cMunIni", "xMunIni",   "UFIni",   "cMunFim",
                           "xMunFim", "UFFim",   "retira",  "indIEToma", "toma3"}));
}

// Three conditions must hold together: the indicator is yes, the version is at least 3.00 and the
// document is an ordinary CT-e. Each zero case breaks one of them.
TEST(CTeXmlWriterIde, GlobalisedOnlyInCTeFrom300WhenYes)
{
    struct Caso
    {
        void (*preparar)(TCTe &);
        TIndicador indicador;
        // Expected number of indGlobalizado elements, 0 or 1; it also decides whether the text is
        // compared.
        int escritos;
    };
    for (const Caso &c : {Caso{PrepararCTeRodoviario400, TIndicador::indSim, 1},
                          Caso{PrepararCTe300, TIndicador::indSim, 1},
                          Caso{PrepararCTeRodoviario400, TIndicador::indNao, 0},
                          Caso{PrepararCTe200, TIndicador::indSim, 0},
                          Caso{PrepararCTeOS, TIndicador::indSim, 0}}) {
        TCTe cte;
        c.preparar(cte);
        // Set after the fixture runs, so the case's indicator is the one that gets written.
        cte.ide.indGlobalizado = c.indicador;
        const QString xml = EscreverCTe(cte).xml;
        EXPECT_EQ(ContarElementos(xml, QStringLiteral("infCte/ide/indGlobalizado")), c.escritos);
        if (c.escritos) {
            EXPECT_EQ(TextoDe(xml, QStringLiteral("infCte/ide/indGlobalizado")), u"1");
        }
    }
}

// The same six fields behave differently by kind: the CT-e OS may leave them out, the ordinary
// CT-e writes and checks them, and the simplified one keeps only the two states.
TEST(CTeXmlWriterIde, StartAndEndOfTheService)
{
    const QStringList seis{"cMunIni", "xMunIni", "UFIni", "cMunFim", "xMunFim", "UFFim"};
    TCTe os;
    PrepararCTeOS(os);
    // Each chained assignment clears the start and the end together, so the OS has no service
    // location at all. It then omits the six elements and raises no alert.
    os.ide.cMunIni = os.ide.cMunFim = 0;
    os.ide.xMunIni = os.ide.xMunFim = os.ide.UFIni = os.ide.UFFim = QString();
    TEscritaCTe e = EscreverCTe(os);
    for (const QString &t : seis)
        EXPECT_FALSE(FilhosDe(e.xml, QStringLiteral("infCte/ide")).contains(t));
    EXPECT_TRUE(AlertasIguais(e.alertas, {}));
    const QStringList ide = FilhosDe(e.xml, QStringLiteral("infCte/ide"));
    // Takes everything after tpServ. If tpServ were missing, indexOf would give -1 and mid(0) the
    // whole list, so the comparison would still fail. The two infPercurso come from the fixture
    // and count towards the eleven below.
    EXPECT_EQ(ide.mid(ide.indexOf(QStringLiteral("tpServ")) + 1),
              (QStringList{"indIEToma", "infPercurso", "infPercurso"}));

    TCTe cte;
    PrepararCTeRodoviario400(cte);
    // Unlike the OS, an ordinary CT-e does not drop a zero municipality: it is padded to seven
    // digits as "0000000" and reported as invalid.
    cte.ide.cMunIni = 0;
    e = EscreverCTe(cte);
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/ide/cMunIni")), QStringLiteral("0000000"));
    EXPECT_TRUE(AlertasIguais(
        e.alertas,
        {Al("#028", "cMunIni", "Código do Município onde o CT-e está sendo emitido", kInvalido)}));

    TCTe simp;
    PrepararCTeSimp(simp);
    // The simplified CT-e has no municipality of start or end in ide, and its taker is not here
    // either: the Taker test finds it in infCte/toma.
    const QStringList filhos = FilhosDe(EscreverCTe(simp).xml, QStringLiteral("infCte/ide"));
    EXPECT_EQ(filhos.mid(filhos.indexOf(QStringLiteral("tpServ")) + 1),
              (QStringList{"UFIni", "UFFim", "retira"}));

    // Eleven route states: all written, alerted once.
    for (int i = 0; i < 9; ++i)
        os.ide.infPercurso.New()->UFPer = QStringLiteral("MG");
    // Two states from the fixture plus nine added make 11, one over the limit of 10. The locations
    // are still cleared in this document, but they raise no alert, so "#023" stands alone.
    e = EscreverCTe(os);
    EXPECT_EQ(ContarElementos(e.xml, QStringLiteral("infCte/ide/infPercurso")), 11);
    EXPECT_TRUE(AlertasIguais(
        e.alertas, {Al("#023", "infPercurso", "",
                       "Número de ocorrências maior que o máximo permitido - Máximo 10")}));
}

// dhCont and xJust are filled in both passes, so only tpEmis can decide whether they are written.
// FSDA goes as "5" and writes them; SVCRS goes as "7" and leaves them out.
TEST(CTeXmlWriterIde, ContingencyOnlyForFSDA)
{
    for (const auto tpEmis : {TFisTipoEmissao::teFSDA, TFisTipoEmissao::teSVCRS}) {
        TCTe cte;
        PrepararCTeRodoviario400(cte);
        cte.ide.tpEmis = tpEmis;
        // Built without an explicit offset; the "-03:00" in the expected text is added during
        // writing.
        cte.ide.dhCont = QDateTime(QDate(2024, 12, 10), QTime(9, 30));
        cte.ide.xJust = QStringLiteral("FALHA NA COMUNICACAO COM A SEFAZ");
        const QString xml = EscreverCTe(cte).xml;
        const bool fsda = tpEmis == TFisTipoEmissao::teFSDA;
        EXPECT_EQ(TextoDe(xml, QStringLiteral("infCte/ide/tpEmis")), fsda ? u"5" : u"7");
        EXPECT_EQ(ContarElementos(xml, QStringLiteral("infCte/ide/dhCont")), fsda ? 1 : 0);
        EXPECT_EQ(ContarElementos(xml, QStringLiteral("infCte/ide/xJust")), fsda ? 1 : 0);
        if (fsda) {
            EXPECT_EQ(TextoDe(xml, QStringLiteral("infCte/ide/dhCont")),
                      QStringLiteral("2024-12-10T09:30:00-03:00"));
        }
    }
}

TEST(CTeXmlWriterIde, TakerGroups)
{
    // A named toma4 suppresses toma3; country 0 becomes 1058 and the document is written.
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    // A reference into the document, so later edits through t reach the next write, and changes
    // made by the writer can be read back through it.
    TToma4 &t = cte.ide.toma4;
    t.toma = Ttoma::tmOutros;
    t.CNPJCPF = QStringLiteral("33444555000181");
    t.xNome = QStringLiteral("PAGADOR DO FRETE LTDA");
    t.enderToma.xLgr = QStringLiteral("RUA DO PAGADOR");
    t.enderToma.nro = QStringLiteral("9");
    t.enderToma.xBairro = QStringLiteral("CENTRO");
    t.enderToma.cMun = 3550308;
    t.enderToma.xMun = QStringLiteral("SAO PAULO");
    t.enderToma.CEP = 1001000;
    t.enderToma.UF = QStringLiteral("SP");
    TEscritaCTe e = EscreverCTe(cte);
    EXPECT_EQ(ContarElementos(e.xml, QStringLiteral("infCte/ide/toma3")), 0);
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infCte/ide/toma4")),
              (QStringList{"toma", "CNPJ", "xNome", "enderToma"}));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/ide/toma4/toma")), QStringLiteral("4"));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/ide/toma4/CNPJ")),
              QStringLiteral("33444555000181"));
    // cPais was never assigned above. Reading 1058 here shows that EscreverCTe changed the
    // caller's document, not just the XML.
    EXPECT_EQ(t.enderToma.cPais, 1058);
    EXPECT_TRUE(AlertasIguais(e.alertas, {}));

    // Any country other than 1058 would not do for a domestic taker: with 1600 the CNPJ is written
    // as fourteen zeros and cMun as 9999999, although t still holds the original CNPJ and 3550308.
    t.enderToma.cPais = 1600;
    e = EscreverCTe(cte);
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/ide/toma4/CNPJ")),
              QStringLiteral("00000000000000"));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/ide/toma4/enderToma/cMun")),
              QStringLiteral("9999999"));

    // Only an IE: toma4 written beside toma3.
    t.xNome.clear();
    // The CNPJ and the address are still filled in at this point, so they do not suppress toma3 by
    // themselves.
    EXPECT_EQ(ContarElementos(EscreverCTe(cte).xml, QStringLiteral("infCte/ide/toma3")), 1);

    TCTe gtve;
    PrepararGTVe(gtve);
    const QStringList filhos = FilhosDe(EscreverCTe(gtve).xml, QStringLiteral("infCte/ide"));
    // A GTV-e has its own layout after tpServ: departure and arrival times, then the taker as
    // tomaTerceiro in place of toma4.
    EXPECT_EQ(filhos.mid(filhos.indexOf(QStringLiteral("tpServ")) + 1),
              (QStringList{"indIEToma", "dhSaidaOrig", "dhChegadaDest", "tomaTerceiro"}));
    EXPECT_FALSE(filhos.contains(QStringLiteral("procEmi")));
    // With both the name and the IE empty, tomaTerceiro gives way to the toma element, which stays
    // last in ide.
    gtve.ide.toma4.xNome.clear();
    gtve.ide.toma4.IE.clear();
    EXPECT_EQ(FilhosDe(EscreverCTe(gtve).xml, QStringLiteral("infCte/ide")).last(),
              QStringLiteral("toma"));
}

// pRedutor decides whether gCompraGov is written; a reference to an earlier document alone is not
// enough to bring the group out.
TEST(CTeXmlWriterIde, GovernmentPurchaseOnlyWithReduction)
{
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    TgCompraGovReduzido &g = cte.ide.gCompraGov;
    g.refDFe.New()->refDFeAnt = QStringLiteral("35241212345678000195570010000010001123456780");
    EXPECT_EQ(ContarElementos(EscreverCTe(cte).xml, QStringLiteral("infCte/ide/gCompraGov")), 0);
    g.pRedutor = 12.5;
    const QString xml = EscreverCTe(cte).xml;
    // refDFeAnt is a direct child of gCompraGov: the entries of the refDFe list get no element of
    // their own around them.
    EXPECT_EQ(FilhosDe(xml, QStringLiteral("infCte/ide/gCompraGov")),
              (QStringList{"tpEnteGov", "pRedutor", "tpOperGov", "refDFeAnt"}));
    // The reduction is written with four decimals, so 12.5 becomes "12.5000".
    EXPECT_EQ(TextoDe(xml, QStringLiteral("infCte/ide/gCompraGov/pRedutor")),
              QStringLiteral("12.5000"));
    EXPECT_EQ(FilhosDe(xml, QStringLiteral("infCte/ide")).last(), QStringLiteral("gCompraGov"));
}

TEST(CTeXmlWriterCompl, WrittenByKindAndContent)
{
    // Only an Entrega whose time part is not informed: no compl at all.
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    // xObs has to go first: it is content by itself and would bring compl out whatever Entrega
    // holds.
    cte.Compl.xObs.clear();
    cte.Compl.Entrega.TipoData = TtpPer::dpNaData;
    cte.Compl.Entrega.TipoHora = TtpHor::hrNaoInformado;
    EXPECT_EQ(ContarElementos(EscreverCTe(cte).xml, QStringLiteral("infCte/compl")), 0);

    // Informed: the chosen date and time groups.
    cte.Compl.Entrega.TipoHora = TtpHor::hrNoIntervalo;
    cte.Compl.Entrega.comData.tpPer = TtpPer::dpNaData;
    // QDateTime turns a null time on a valid date into midnight, so this value is valid. Only its
    // date part is written.
    cte.Compl.Entrega.comData.dProg = QDateTime(QDate(2024, 12, 12), QTime());
    cte.Compl.Entrega.noInter.tpHor = TtpHor::hrNoIntervalo;
    cte.Compl.Entrega.noInter.hIni = QDateTime(QDate(2024, 12, 12), QTime(8, 0));
    cte.Compl.Entrega.noInter.hFim = QDateTime(QDate(2024, 12, 12), QTime(12, 30));
    cte.Compl.fluxo.xOrig = QStringLiteral("SPO");
    cte.Compl.fluxo.pass.New()->xPass = QStringLiteral("JDI");
    cte.Compl.origCalc = QStringLiteral("SAO PAULO");
    TEscritaCTe e = EscreverCTe(cte);
    EXPECT_TRUE(AlertasIguais(e.alertas, {}));
    // The order comes from the writer, not from the order of assignment above.
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infCte/compl")),
              (QStringList{"fluxo", "Entrega", "origCalc"}));
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infCte/compl/fluxo")),
              (QStringList{"xOrig", "pass"}));
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infCte/compl/Entrega")),
              (QStringList{"comData", "noInter"}));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/compl/Entrega/comData/dProg")),
              QStringLiteral("2024-12-12"));
    // hIni and hFim hold a full date and time, but only the time part is written.
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/compl/Entrega/noInter/hFim")),
              QStringLiteral("12:30:00"));

    // A GTV-e has no flow: a compl with only a flow is not written; xObs goes as "#063".
    TCTe gtve;
    PrepararGTVe(gtve);
    // Emptied so that the flow is the only content left, which a GTV-e does not count.
    gtve.Compl.xObs.clear();
    gtve.Compl.fluxo.xOrig = QStringLiteral("SPO");
    EXPECT_EQ(ContarElementos(EscreverCTe(gtve).xml, QStringLiteral("infCte/compl")), 0);
    // The simplified CT-e writes no xEmi.
    TCTe simp;
    PrepararCTeSimp(simp);
    simp.Compl.xEmi = QStringLiteral("JOAO");
    EXPECT_EQ(ContarElementos(EscreverCTe(simp).xml, QStringLiteral("infCte/compl")), 0);
    // Sixteen characters are too long for xCaracAd, yet the element is still written. The alert
    // quotes the whole value in brackets, which the xCampo alerts in the next test do not.
    simp.Compl.xCaracAd = QString(16, u'X');
    e = EscreverCTe(simp);
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infCte/compl")), QStringList{"xCaracAd"});
    EXPECT_TRUE(
        AlertasIguais(e.alertas, {Al("#060", "xCaracAd", "Caracteristica adicional do transporte",
                                     "Tamanho maior que o máximo permitido [XXXXXXXXXXXXXXXX]")}));
}

// Covers the length of xCampo, the limit on the number of entries and a missing xCampo in one
// write, so exactly three alerts are expected.
TEST(CTeXmlWriterCompl, Observations)
{
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    for (int i = 0; i < 11; ++i) {
        TObsContCollectionItem *o = cte.Compl.ObsCont.New();
        // Only the first of the eleven entries has a name that is too long, so the length alert
        // appears once while the count alert covers the list.
        o->xCampo = i == 0 ? QString(21, u'C') : QStringLiteral("CAMPO");
        o->xTexto = QStringLiteral("TEXTO");
    }
    TObsContCollectionItem *f = cte.Compl.ObsFisco.New();
    f->xTexto = QStringLiteral("FISCO");
    const TEscritaCTe e = EscreverCTe(cte);
    EXPECT_EQ(ContarElementos(e.xml, QStringLiteral("infCte/compl/ObsCont")), 11);
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infCte/compl")).last(), QStringLiteral("ObsFisco"));
    // The long name is written in full, not cut to the limit.
    EXPECT_TRUE(e.xml.contains(QStringLiteral("<ObsCont xCampo=\"") + QString(21, u'C') + u'"'));
    // xCampo was never set on this entry: the attribute is still written, empty, and the last
    // expected alert reports it.
    EXPECT_TRUE(e.xml.contains(QStringLiteral("<ObsFisco xCampo=\"\">")));
    const QString campo = QStringLiteral("Identificação do Campo");
    // The ids are matched as text. "ZO5" is spelt with the letter O, and neither it nor "F01" has
    // the "#" of the others.
    EXPECT_TRUE(AlertasIguais(e.alertas,
                              {Al("ZO5", "xCampo", campo, "Tamanho maior que o máximo permitido"),
                               Al("F01", "ObsCont", "Observações de interesse do Contribuite",
                                  "Número de ocorrências maior que o máximo permitido - Máximo 10"),
                               Al("ZO5", "xCampo", campo, "Nenhum valor informado")}));
}

// The same missing CRT is omitted silently by the GTV-e and by 3.00, but written and reported by
// the 4.00 CT-e.
TEST(CTeXmlWriterEmit, CRTByVersionAndKind)
{
    struct Caso
    {
        void (*preparar)(TCTe &);
        int escritos;
        bool alerta;
    };
    for (const Caso &c : {Caso{PrepararGTVe, 0, false}, Caso{PrepararCTe300, 0, false},
                          Caso{PrepararCTeRodoviario400, 1, true}}) {
        TCTe cte;
        c.preparar(cte);
        // Overrides the fixture's regime, which is written as "3" in the second half of this test.
        cte.emit.CRT = TCRTCTe::crtNenhum;
        SCOPED_TRACE(cte.ide.mod);
        const TEscritaCTe e = EscreverCTe(cte);
        EXPECT_EQ(ContarElementos(e.xml, QStringLiteral("infCte/emit/CRT")), c.escritos);
        const QStringList esperados =
            c.alerta ? QStringList{Al("#103", "CRT", "Código do Regime Tributário",
                                      "Nenhum valor informado")}
                     : QStringList{};
        EXPECT_TRUE(AlertasIguais(e.alertas, esperados));
    }
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    // Filled in so that the place of IEST, between IE and xNome, can be checked.
    cte.emit.IEST = QStringLiteral("123.456");
    const QString xml = EscreverCTe(cte).xml;
    EXPECT_EQ(FilhosDe(xml, QStringLiteral("infCte/emit")),
              (QStringList{"CNPJ", "IE", "IEST", "xNome", "xFant", "enderEmit", "CRT"}));
    EXPECT_EQ(TextoDe(xml, QStringLiteral("infCte/emit/IE")), QStringLiteral("110042490114"));
    EXPECT_EQ(TextoDe(xml, QStringLiteral("infCte/emit/CRT")), QStringLiteral("3"));
    EXPECT_EQ(FilhosDe(xml, QStringLiteral("infCte/emit/enderEmit")),
              (QStringList{"xLgr", "nro", "xBairro", "cMun", "xMun", "CEP", "UF", "fone"}));
    EXPECT_EQ(TextoDe(xml, QStringLiteral("infCte/emit/enderEmit/fone")),
              QStringLiteral("1133334444"));
}

TEST(CTeXmlWriterPartes, PresenceAndIdentification)
{
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    // Baseline order of the groups when there is no exped; the same document is written again
    // below with one added.
    EXPECT_EQ(FilhosDe(EscreverCTe(cte).xml, QStringLiteral("infCte")),
              (QStringList{"ide", "compl", "emit", "rem", "dest", "vPrest", "imp", "infCTeNorm",
                           "infRespTec"}));
    // An exped with only a name: its empty document goes as fourteen zeros, checked.
    cte.exped.xNome = QStringLiteral("EXPEDIDOR");
    const TEscritaCTe e = EscreverCTe(cte);
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/exped/CNPJ")),
              QStringLiteral("00000000000000"));
    // The name alone brings out the whole party, including enderExped, whose address was never
    // filled in.
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infCte/exped")),
              (QStringList{"CNPJ", "xNome", "enderExped"}));
    // Uses contains instead of comparing the full list, so other alerts about this nearly empty
    // party do not matter here.
    EXPECT_TRUE(e.alertas.contains(Al("#039", "CNPJ", "CNPJ", kInvalido)));
    // ide, compl and emit take positions 0 to 2, so mid(3, 3) is the run of parties: exped goes
    // between rem and dest.
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infCte")).mid(3, 3),
              (QStringList{"rem", "exped", "dest"}));
}

// The real names of the parties are replaced by a fixed text, except in the CT-e OS, whose taker
// keeps its own name.
TEST(CTeXmlWriterPartes, HomologationNames)
{
    struct Caso
    {
        void (*preparar)(TCTe &);
        const char *caminho;
        const char *nome;
    };
    // The two texts differ only in the hyphen: "CT-E" for 3.00, "CTE" for 4.00.
    const char *texto300 = "CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
    const char *texto400 = "CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
    for (const Caso &c :
         {Caso{PrepararCTe300, "infCte/rem/xNome", texto300},
          Caso{PrepararCTe300, "infCte/dest/xNome", texto300},
          Caso{PrepararCTeRodoviario400, "infCte/rem/xNome", texto400},
          Caso{PrepararGTVe, "infCte/dest/xNome", texto400},
          Caso{PrepararCTeSimp, "infCte/toma/xNome", texto400},
          Caso{PrepararCTeOS, "infCte/toma/xNome", "AGENCIA DE TURISMO TOMADORA LTDA"}}) {
        SCOPED_TRACE(c.caminho);
        TCTe cte;
        c.preparar(cte);
        EXPECT_EQ(TextoDe(EscreverCTe(cte).xml, QString::fromLatin1(c.caminho)),
                  QString::fromLatin1(c.nome));
    }
}

// The simplified CT-e holds toma and indIEToma inside the taker group. The CT-e OS has neither
// there and puts its indicator in ide.
TEST(CTeXmlWriterPartes, Taker)
{
    TCTe simp;
    PrepararCTeSimp(simp);
    EXPECT_EQ(FilhosDe(EscreverCTe(simp).xml, QStringLiteral("infCte/toma")),
              (QStringList{"toma", "indIEToma", "CNPJ", "IE", "xNome", "enderToma"}));
    TCTe os;
    PrepararCTeOS(os);
    // The foreign rule seen for toma4 applies here too: the CNPJ becomes zeros, and the city and
    // state go as "EXTERIOR" and "EX". The IE is still written.
    os.toma.enderToma.cPais = 1600;
    const QString xml = EscreverCTe(os).xml;
    EXPECT_EQ(FilhosDe(xml, QStringLiteral("infCte/toma")),
              (QStringList{"CNPJ", "IE", "xNome", "enderToma"}));
    EXPECT_EQ(TextoDe(xml, QStringLiteral("infCte/toma/CNPJ")), QStringLiteral("00000000000000"));
    EXPECT_EQ(TextoDe(xml, QStringLiteral("infCte/toma/enderToma/xMun")),
              QStringLiteral("EXTERIOR"));
    EXPECT_EQ(TextoDe(xml, QStringLiteral("infCte/toma/enderToma/UF")), QStringLiteral("EX"));
    // The CT-e OS's indicator goes in ide, after tpServ.
    const QStringList ide = FilhosDe(xml, QStringLiteral("infCte/ide"));
    EXPECT_EQ(ide.at(ide.indexOf(QStringLiteral("tpServ")) + 1), QStringLiteral("indIEToma"));
}

TEST(CTeXmlWriterPartes, SuframaCheckedOnlyWhenAsked)
{
    // Hook that EscreverCTe runs on the writer, so the option is on for that write only; the calls
    // without it use the default and do not check the number.
    const auto conferindo = [](TCTeXmlWriter &w) { w.Opcoes().ConferirInscricoes = true; };
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    cte.dest.ISUF = QStringLiteral("123456789");
    EXPECT_EQ(TextoDe(EscreverCTe(cte).xml, QStringLiteral("infCte/dest/ISUF")),
              QStringLiteral("123456789"));
    EXPECT_TRUE(AlertasIguais(EscreverCTe(cte, conferindo).alertas, {}));
    // Only the last digit changes, so length and characters stay acceptable and the alert must
    // come from checking the number itself.
    cte.dest.ISUF = QStringLiteral("123456788");
    EXPECT_TRUE(AlertasIguais(EscreverCTe(cte).alertas, {}));
    EXPECT_TRUE(AlertasIguais(EscreverCTe(cte, conferindo).alertas,
                              {Al("#184", "ISUF", "Inscrição na SUFRAMA", kInvalido)}));
}

TEST(CTeXmlWriterPartes, ServiceValueAndComponents)
{
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    // A zero total is still written, as "0.00", and raises no alert.
    cte.vPrest.vTPrest = Currency();
    // One component with only a name and one with only a value: both are skipped without an alert,
    // leaving the fixture's two.
    cte.vPrest.Comp.New()->xNome = QStringLiteral("SEM VALOR");
    cte.vPrest.Comp.New()->vComp = Currency(5);
    TEscritaCTe e = EscreverCTe(cte);
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/vPrest/vTPrest")), QStringLiteral("0.00"));
    EXPECT_EQ(ContarElementos(e.xml, QStringLiteral("infCte/vPrest/Comp")), 2);
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/vPrest/Comp/vComp")),
              QStringLiteral("1200.00"));
    EXPECT_TRUE(AlertasIguais(e.alertas, {}));

    // 988 more skipped entries reach 992: two written, one alert for the whole list.
    for (int i = 0; i < 988; ++i)
        cte.vPrest.Comp.New();
    // The limit is applied to the entries in the list, not to the elements written: 2 from the
    // fixture, 2 incomplete and 988 empty make 992, over 990, while only two come out.
    e = EscreverCTe(cte);
    EXPECT_EQ(ContarElementos(e.xml, QStringLiteral("infCte/vPrest/Comp")), 2);
    EXPECT_TRUE(AlertasIguais(
        e.alertas, {Al("#211", "Comp", "",
                       "Número de ocorrências maior que o máximo permitido - Máximo 990")}));
}

TEST(CTeXmlWriterPartes, LinkedPayments)
{
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    TpgtoCollectionItem *p = cte.pgtoVinc.pgto.New();
    p->nPag = 1;
    p->tpMeioPgto = QStringLiteral("17");
    // The mask is removed and letters are kept in upper case, so "12.abc.678/0001-95" is written
    // as "12ABC678000195".
    p->CNPJReceb = QStringLiteral("12.abc.678/0001-95");
    p->CNPJBasePSP = QStringLiteral("12345678");
    const TEscritaCTe e = EscreverCTe(cte);
    // Compares the raw markup because FilhosDe lists only elements, while nPag and idTransacao are
    // attributes. idTransacao was never set and is still written, empty.
    EXPECT_TRUE(e.xml.contains(QStringLiteral("<pgtoVinc><pgto nPag=\"1\" idTransacao=\"\">"
                                              "<tpMeioPgto>17</tpMeioPgto>"
                                              "<CNPJReceb>12ABC678000195</CNPJReceb>"
                                              "<CNPJBasePSP>12345678</CNPJBasePSP></pgto>"
                                              "</pgtoVinc>")));
    // Positions 0 to 4 are ide, compl, emit, rem and dest, so mid(5, 3) starts at vPrest and shows
    // pgtoVinc directly after imp.
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infCte")).mid(5, 3),
              (QStringList{"vPrest", "imp", "pgtoVinc"}));
}

} // namespace fiscte
