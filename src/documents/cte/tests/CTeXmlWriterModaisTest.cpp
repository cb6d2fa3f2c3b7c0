// TCTeXmlWriter: the modal groups of infModal.

#include "documents/cte/tests/CTeReferencia.h"
#include "documents/nfe/tests/NotasReferencia.h"

#include <gtest/gtest.h>

namespace fiscte {

namespace {

// Builds a path at or below infModal. An empty string gives infModal itself, without a trailing
// slash; "rodo" gives infCte/infCTeNorm/infModal/rodo. The first character is read directly, so
// the argument must not be null.
QString Modal(const char *caminho)
{
    return QStringLiteral("infCte/infCTeNorm/infModal") +
           (*caminho ? QStringLiteral("/") + QString::fromLatin1(caminho) : QString());
}

// Builds the expected alert for a list that exceeds its limit. The limit is passed as text because
// it goes into the message as it stands, and the description is read as UTF-8 so that it may hold
// accented letters.
QString Ocorrencias(const char *id, const char *tag, const char *descricao, const char *maximo)
{
    return Alerta(QString::fromLatin1(id), QString::fromLatin1(tag), QString::fromUtf8(descricao),
                  QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ") +
                      QString::fromLatin1(maximo));
}

// Appends one collection order with enough data to raise no alert by itself. The emitter gets
// CNPJ, IE and UF, the same three children that the road test expects under emiOcc. An empty QTime
// beside a valid date means midnight.
void Ocorrencia(TOccCollection &lista)
{
    TOccCollectionItem *o = lista.New();
    o->nOcc = 12;
    o->dEmi = QDateTime(QDate(2024, 12, 9), QTime());
    o->emiOcc.CNPJ = QStringLiteral("11222333000181");
    o->emiOcc.IE = QStringLiteral("110042490114");
    o->emiOcc.UF = QStringLiteral("SP");
}

} // namespace

// Checks that ide.modal alone picks the child of infModal, since no modal data is filled in for
// the case. versaoModal repeats the document's version with two decimals, for instance 3.00 for
// the air case.
TEST(CTeXmlWriterModais, VersionAndChild)
{
    struct Caso
    {
        TModal modal;
        double versao;
        const char *versaoModal;
        const char *filho;
    };
    for (const Caso &c : {Caso{TModal::mdRodoviario, 4.00, "4.00", "rodo"},
                          Caso{TModal::mdAereo, 3.00, "3.00", "aereo"},
                          Caso{TModal::mdAquaviario, 2.00, "2.00", "aquav"},
                          Caso{TModal::mdFerroviario, 4.00, "4.00", "ferrov"},
                          Caso{TModal::mdDutoviario, 4.00, "4.00", "duto"},
                          Caso{TModal::mdMultimodal, 4.00, "4.00", "multimodal"}}) {
        SCOPED_TRACE(c.filho);
        TCTe cte;
        PrepararCTeRodoviario400(cte);
        cte.ide.modal = c.modal;
        cte.infCte.versao = c.versao;
        const QString xml = EscreverCTe(cte).xml;
        // The comparison is with a list of exactly one name, so a second modal group left in the
        // output would fail here.
        EXPECT_EQ(FilhosDe(xml, Modal("")), QStringList{QString::fromLatin1(c.filho)});
        // versaoModal is an attribute, so it is looked for in the raw text of the start tag
        // instead of through the element helpers.
        EXPECT_TRUE(xml.contains(QStringLiteral("<infModal versaoModal=\"%1\">")
                                     .arg(QString::fromLatin1(c.versaoModal))));
    }
    TCTe os;
    PrepararCTeOS(os);
    EXPECT_EQ(SubarvoreDe(EscreverCTe(os).xml, Modal("rodoOS")),
              QStringLiteral("<rodoOS><TAF>123456789012</TAF></rodoOS>"));
}

// Sends the same road data through three states: 3.00, then 2.00, then 2.00 with a full load. The
// steps build on one object, so their order matters: each expected list relies on what was filled
// in before it.
TEST(CTeXmlWriterModais, RoadByVersionAndLoad)
{
    TCTe cte;
    PrepararCTe300(cte);
    TRodo &r = cte.infCTeNorm.rodo;
    r.CIOT = QStringLiteral("123456789012");
    r.veic.New()->placa = QStringLiteral("ABC1234");
    r.moto.New()->xNome = QStringLiteral("MOTORISTA");
    r.lacRodo.New()->nLacre = QStringLiteral("L1");
    Ocorrencia(r.occ);
    TEscritaCTe e = EscreverCTe(cte);
    // At 3.00 the CIOT, the vehicle, the driver and the seal are all filled in, yet none is
    // written and no alert is raised.
    EXPECT_EQ(FilhosDe(e.xml, Modal("rodo")), (QStringList{"RNTRC", "occ"}));
    EXPECT_EQ(FilhosDe(e.xml, Modal("rodo/occ/emiOcc")), (QStringList{"CNPJ", "IE", "UF"}));
    EXPECT_TRUE(AlertasIguais(e.alertas, {}));

    // Moving to 2.00 brings back CIOT and lacRodo and adds dPrev and lota. The vehicle and the
    // driver stay out until lota says ltSim.
    cte.infCte.versao = 2.00;
    EXPECT_EQ(FilhosDe(EscreverCTe(cte).xml, Modal("rodo")),
              (QStringList{"RNTRC", "dPrev", "lota", "CIOT", "occ", "lacRodo"}));
    // A full load writes the vehicles and drivers; a fifth vehicle and an eleventh order alert.
    r.lota = Tlota::ltSim;
    // One vehicle and one order already exist, so the loops bring the totals to 1 + 4 = 5 and 1 +
    // 10 = 11, each one above its limit. Items beyond the limit are still written; the excess
    // shows up as an alert.
    for (int i = 0; i < 4; ++i)
        r.veic.New();
    for (int i = 0; i < 10; ++i)
        Ocorrencia(r.occ);
    e = EscreverCTe(cte);
    EXPECT_EQ(ContarElementos(e.xml, Modal("rodo/veic")), 5);
    EXPECT_EQ(ContarElementos(e.xml, Modal("rodo/occ")), 11);
    // Skips the 20 children already accounted for: RNTRC, dPrev, lota and CIOT, then 11 occ and 5
    // veic. Adding a field or an item ahead of the seal shifts this number.
    EXPECT_EQ(FilhosDe(e.xml, Modal("rodo")).mid(20), (QStringList{"lacRodo", "moto"}));
    // Looks for the single alerts instead of comparing the whole list, so other alerts may stand
    // beside them.
    EXPECT_TRUE(e.alertas.contains(Ocorrencias("#06", "occ", "Ordens de Coleta associados", "10")));
    EXPECT_TRUE(e.alertas.contains(Ocorrencias("#21", "veic", "Veiculos", "4")));
}

// The exact word "ISENTO" passes through unchanged, while other text is reduced to its digits:
// "12.345.678" becomes "12345678". Lower-case "isento" has no digits, so the element is written
// empty and alert #02 follows.
TEST(CTeXmlWriterModais, RNTRC)
{
    const QString desc =
        QStringLiteral("Registro Nacional de Transportadores Rodoviários de Carga");
    struct Caso
    {
        const char *rntrc;
        const char *escrito;
        QStringList alertas;
    };
    for (const Caso &c : {Caso{"ISENTO", "ISENTO", {}}, Caso{"12.345.678", "12345678", {}},
                          Caso{"isento",
                               "",
                               {Alerta(QStringLiteral("#02"), QStringLiteral("RNTRC"), desc,
                                       QStringLiteral("Nenhum valor informado"))}}}) {
        SCOPED_TRACE(c.rntrc);
        TCTe cte;
        PrepararCTeRodoviario400(cte);
        cte.infCTeNorm.rodo.RNTRC = QString::fromLatin1(c.rntrc);
        const TEscritaCTe e = EscreverCTe(cte);
        EXPECT_EQ(TextoDe(e.xml, Modal("rodo/RNTRC")), QString::fromLatin1(c.escrito));
        EXPECT_TRUE(AlertasIguais(e.alertas, c.alertas));
    }
}

// infFretamento needs passenger transport and a charter type other than ftNenhum. The same
// ftEventual that writes it for passengers leaves it out for excess baggage and for valuables.
TEST(CTeXmlWriterModais, CharterOfTheCTeOS)
{
    struct Caso
    {
        TtpServ tpServ;
        TtpFretamento tipo;
        const char *fretamento;
    };
    for (const Caso &c : {Caso{TtpServ::svTranspPessoas, TtpFretamento::ftEventual,
                               "<infFretamento><tpFretamento>1</tpFretamento>"
                               "<dhViagem>2024-12-12T07:30:00-03:00</dhViagem></infFretamento>"},
                          Caso{TtpServ::svTranspPessoas, TtpFretamento::ftContinuo,
                               "<infFretamento><tpFretamento>2</tpFretamento></infFretamento>"},
                          Caso{TtpServ::svTranspPessoas, TtpFretamento::ftNenhum, "<ausente>"},
                          Caso{TtpServ::svExcessoBagagem, TtpFretamento::ftEventual, "<ausente>"},
                          Caso{TtpServ::svTranspValores, TtpFretamento::ftEventual, "<ausente>"}}) {
        SCOPED_TRACE(c.fretamento);
        TCTe os;
        PrepararCTeOS(os);
        os.ide.tpServ = c.tpServ;
        os.infCTeNorm.rodoOS.infFretamento.tpFretamento = c.tipo;
        // Set in every case, so its absence for ftContinuo is a decision of the writer. The value
        // names no offset, while the expected text ends in -03:00: the offset is added on the way
        // out.
        os.infCTeNorm.rodoOS.infFretamento.dhViagem = QDateTime(QDate(2024, 12, 12), QTime(7, 30));
        EXPECT_EQ(SubarvoreDe(EscreverCTe(os).xml, Modal("rodoOS/infFretamento")),
                  QString::fromLatin1(c.fretamento));
    }
}

// The two versions differ in order as well as in content. At 3.00 natCarga comes first and peri is
// written; at 2.00 xLAgEmi leads, tarifa precedes natCarga, and the air modal's peri is gone.
TEST(CTeXmlWriterModais, AirOrderByVersion)
{
    TCTe cte;
    PrepararCTe300(cte);
    cte.ide.modal = TModal::mdAereo;
    TAereo &a = cte.infCTeNorm.aereo;
    a.tarifa.CL = QStringLiteral("G");
    a.tarifa.vTar = Currency(10);
    a.natCarga.xDime = QStringLiteral("1234X1234X1234");
    a.natCarga.cIMP = QStringLiteral("ABC");
    a.xLAgEmi = QStringLiteral("AGENTE");
    a.peri.New()->nONU = QStringLiteral("1203");
    QString xml = EscreverCTe(cte).xml;
    EXPECT_EQ(FilhosDe(xml, Modal("aereo")), (QStringList{"natCarga", "tarifa", "peri"}));
    // cIMP holds a value here too, but of the two fields set at 3.00 just xDime comes out; the
    // 2.00 check below finds both.
    EXPECT_EQ(FilhosDe(xml, Modal("aereo/natCarga")), QStringList{"xDime"});
    EXPECT_EQ(FilhosDe(xml, Modal("aereo/peri")), (QStringList{"nONU", "qTotEmb", "infTotAP"}));

    cte.infCte.versao = 2.00;
    xml = EscreverCTe(cte).xml;
    EXPECT_EQ(FilhosDe(xml, Modal("aereo")), (QStringList{"xLAgEmi", "tarifa", "natCarga"}));
    EXPECT_EQ(FilhosDe(xml, Modal("aereo/natCarga")), (QStringList{"xDime", "cIMP"}));
    // 2.00 writes infCTeNorm's own dangerous goods, never the air modal's.
    EXPECT_EQ(ContarElementos(xml, QStringLiteral("infCte/infCTeNorm/peri")), 0);
}

// Follows tpNav, which closes the group at 3.00 but stands before irin and detCont at 2.00.
// prtDest is filled in from the start and appears just at 2.00.
TEST(CTeXmlWriterModais, WaterNavigationTypePosition)
{
    TCTe cte;
    PrepararCTe300(cte);
    cte.ide.modal = TModal::mdAquaviario;
    TAquav &a = cte.infCTeNorm.aquav;
    a.xNavio = QStringLiteral("NAVIO");
    a.irin = QStringLiteral("PP1234");
    a.prtDest = QStringLiteral("SANTOS");
    TdetContCollectionItem *c = a.detCont.New();
    c->nCont = QStringLiteral("C1");
    TInfNFeAquavCollectionItem *n = c->infDoc.infNFe.New();
    // The key goes in with its "NFe" prefix and is expected without it. The 1.5 below is expected
    // as 1.50.
    n->chave = QStringLiteral("NFe35241211222333000181550010000012341000012345");
    n->unidRat = 1.5;
    TEscritaCTe e = EscreverCTe(cte);
    EXPECT_EQ(FilhosDe(e.xml, Modal("aquav")),
              (QStringList{"vPrest", "vAFRMM", "xNavio", "direc", "irin", "detCont", "tpNav"}));
    EXPECT_EQ(SubarvoreDe(e.xml, Modal("aquav/detCont/infDoc")),
              QStringLiteral("<infDoc><infNFe><chave>35241211222333000181550010000012341000012345"
                             "</chave><unidRat>1.50</unidRat></infNFe></infDoc>"));
    EXPECT_TRUE(AlertasIguais(e.alertas, {}));
    cte.infCte.versao = 2.00;
    EXPECT_EQ(FilhosDe(EscreverCTe(cte).xml, Modal("aquav")),
              (QStringList{"vPrest", "vAFRMM", "xNavio", "direc", "prtDest", "tpNav", "irin",
                           "detCont"}));
}

// At 3.00 ferroEnv sits inside trafMut, and idTrem and vFrete are not written. At 2.00 ferroEnv
// moves up to be a direct child of ferrov, and both fields appear there.
TEST(CTeXmlWriterModais, RailMutualTraffic)
{
    TCTe cte;
    PrepararCTe300(cte);
    cte.ide.modal = TModal::mdFerroviario;
    TFerrov &f = cte.infCTeNorm.ferrov;
    f.tpTraf = TtpTraf::trMutuo;
    f.fluxo = QStringLiteral("F1");
    f.idTrem = QStringLiteral("T1");
    f.vFrete = Currency(9);
    // An entry with nothing but an IE. Two entries are added, yet the expected lists hold one
    // ferroEnv, and at 3.00 its children are those of the second entry, which has a CNPJ.
    TFerroEnvCollectionItem *soIE = f.ferroEnv.New();
    soIE->IE = QStringLiteral("110042490114");
    TFerroEnvCollectionItem *env = f.ferroEnv.New();
    env->CNPJ = QStringLiteral("11222333000181");
    env->xNome = QStringLiteral("FERROVIA");
    env->enderFerro.xLgr = QStringLiteral("RUA DOS TRILHOS");
    env->enderFerro.nro = QStringLiteral("1");
    env->enderFerro.xBairro = QStringLiteral("CENTRO");
    env->enderFerro.cMun = 3550308;
    env->enderFerro.xMun = QStringLiteral("SAO PAULO");
    env->enderFerro.CEP = 1001000;
    env->enderFerro.UF = QStringLiteral("SP");
    QString xml = EscreverCTe(cte).xml;
    EXPECT_EQ(FilhosDe(xml, Modal("ferrov")), (QStringList{"tpTraf", "trafMut", "fluxo"}));
    EXPECT_EQ(FilhosDe(xml, Modal("ferrov/trafMut")),
              (QStringList{"respFat", "ferrEmi", "ferroEnv"}));
    EXPECT_EQ(FilhosDe(xml, Modal("ferrov/trafMut/ferroEnv")),
              (QStringList{"CNPJ", "xNome", "enderFerro"}));
    cte.infCte.versao = 2.00;
    xml = EscreverCTe(cte).xml;
    EXPECT_EQ(FilhosDe(xml, Modal("ferrov")),
              (QStringList{"tpTraf", "trafMut", "fluxo", "idTrem", "vFrete", "ferroEnv"}));
}

// The pipeline tariff keeps six decimals and is rounded, not cut: 0.1234567 becomes 0.123457.
TEST(CTeXmlWriterModais, PipelineAndMultimodal)
{
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    cte.ide.modal = TModal::mdDutoviario;
    cte.infCTeNorm.duto.vTar = 0.1234567;
    cte.infCTeNorm.duto.dIni = QDateTime(QDate(2024, 12, 1), QTime());
    cte.infCTeNorm.duto.dFim = QDateTime(QDate(2024, 12, 31), QTime());
    EXPECT_EQ(TextoDe(EscreverCTe(cte).xml, Modal("duto/vTar")), QStringLiteral("0.123457"));

    cte.ide.modal = TModal::mdMultimodal;
    TMultimodal &m = cte.infCTeNorm.multimodal;
    m.COTM = QStringLiteral("COTM1");
    // A policy number alone does not open seg, as the next check shows. Once the insurer's name
    // and CNPJ are set, seg appears with both inside infSeg, and this same number follows after
    // it.
    m.nApol = QStringLiteral("AP1");
    EXPECT_EQ(FilhosDe(EscreverCTe(cte).xml, Modal("multimodal")),
              (QStringList{"COTM", "indNegociavel"}));
    m.xSeg = QStringLiteral("SEGURADORA");
    m.CNPJ = QStringLiteral("11222333000181");
    const QString xml = EscreverCTe(cte).xml;
    EXPECT_EQ(SubarvoreDe(xml, Modal("multimodal/seg")),
              QStringLiteral("<seg><infSeg><xSeg>SEGURADORA</xSeg><CNPJ>11222333000181</CNPJ>"
                             "</infSeg><nApol>AP1</nApol></seg>"));
}

} // namespace fiscte
