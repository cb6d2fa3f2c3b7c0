// TCTeXmlWriter: the tax group imp.

#include "documents/cte/tests/CTeReferencia.h"
#include "documents/nfe/tests/NotasReferencia.h"

#include <gtest/gtest.h>

namespace fiscte {

namespace {

// Resolves a path below infCte/imp and hands it to SubarvoreDe, so the tests name just the group
// they look at. A group that was not written comes back as the text "<ausente>", which lets one
// string comparison cover both presence and content. The path is read as Latin-1, so keep it to
// plain ASCII element names.
QString SubarvoreImp(const QString &xml, const char *caminho)
{
    return SubarvoreDe(xml, QStringLiteral("infCte/imp/") + QString::fromLatin1(caminho));
}

} // namespace

// Fills every ICMS sub-group in every case and varies just SituacaoTributaria and the version.
// Because all groups hold values at once, the test proves that the situation picks the group, not
// the presence of data.
TEST(CTeXmlWriterImp, ICMSBySituation)
{
    struct Caso
    {
        TCSTIcms situacao;
        double versao;
        // Holds the whole expected ICMS subtree, and also serves as the trace label, so a failure
        // shows which case broke.
        const char *icms;
    };
    // Two rows, cst45 and cst10, expect the ICMS element to be present but empty. Two others share
    // cstSN and differ by version: 3.00 writes CST 90 before indSN, while 2.00 writes indSN alone.
    const Caso casos[] = {
        {TCSTIcms::cst00, 4.00,
         "<ICMS><ICMS00><CST>00</CST><vBC>100.00</vBC><pICMS>12.00</pICMS><vICMS>12.00</vICMS>"
         "</ICMS00></ICMS>"},
        {TCSTIcms::cst20, 4.00,
         "<ICMS><ICMS20><CST>20</CST><pRedBC>0.00</pRedBC><vBC>100.00</vBC><pICMS>12.00</pICMS>"
         "<vICMS>12.00</vICMS></ICMS20></ICMS>"},
        {TCSTIcms::cst41, 4.00, "<ICMS><ICMS45><CST>41</CST></ICMS45></ICMS>"},
        {TCSTIcms::cst45, 4.00, "<ICMS/>"},
        {TCSTIcms::cst10, 4.00, "<ICMS/>"},
        {TCSTIcms::cst60, 4.00,
         "<ICMS><ICMS60><CST>60</CST><vBCSTRet>100.00</vBCSTRet><vICMSSTRet>12.00</vICMSSTRet>"
         "<pICMSSTRet>12.00</pICMSSTRet></ICMS60></ICMS>"},
        {TCSTIcms::cst90, 4.00,
         "<ICMS><ICMS90><CST>90</CST><vBC>100.00</vBC><pICMS>12.00</pICMS><vICMS>12.00</vICMS>"
         "</ICMS90></ICMS>"},
        {TCSTIcms::cst90OutraUF, 4.00,
         "<ICMS><ICMSOutraUF><CST>90</CST><vBCOutraUF>100.00</vBCOutraUF>"
         "<pICMSOutraUF>12.00</pICMSOutraUF><vICMSOutraUF>12.00</vICMSOutraUF></ICMSOutraUF>"
         "</ICMS>"},
        {TCSTIcms::cstSN, 3.00, "<ICMS><ICMSSN><CST>90</CST><indSN>1</indSN></ICMSSN></ICMS>"},
        {TCSTIcms::cstSN, 2.00, "<ICMS><ICMSSN><indSN>1</indSN></ICMSSN></ICMS>"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.icms);
        TCTe cte;
        PrepararCTeRodoviario400(cte);
        cte.infCte.versao = c.versao;
        TICMS &i = cte.imp.ICMS;
        i.SituacaoTributaria = c.situacao;
        // The amounts agree with each other: 12.00 % of a base of 100.00 is 12.00. The same three
        // numbers go to each group that has such fields, whatever its field names are, so the
        // expected texts differ in element names and order but not in values.
        i.ICMS00.vBC = i.ICMS20.vBC = i.ICMS90.vBC = i.ICMSOutraUF.vBCOutraUF = i.ICMS60.vBCSTRet =
            Currency(100);
        i.ICMS00.pICMS = i.ICMS20.pICMS = i.ICMS90.pICMS = i.ICMSOutraUF.pICMSOutraUF =
            i.ICMS60.pICMSSTRet = Currency(12);
        i.ICMS00.vICMS = i.ICMS20.vICMS = i.ICMS90.vICMS = i.ICMSOutraUF.vICMSOutraUF =
            i.ICMS60.vICMSSTRet = Currency(12);
        i.ICMS00.CST = TCSTIcms::cst00;
        i.ICMS20.CST = TCSTIcms::cst20;
        // Each sub-group carries its own CST, separate from SituacaoTributaria. In the cst45 row
        // this field still says cst41 and the output is nevertheless an empty ICMS, so the group
        // is chosen before its own CST matters.
        i.ICMS45.CST = TCSTIcms::cst41;
        i.ICMS60.CST = TCSTIcms::cst60;
        i.ICMS90.CST = TCSTIcms::cst90;
        i.ICMSOutraUF.CST = TCSTIcms::cst90OutraUF;
        i.ICMSSN.indSN = 1;
        const TEscritaCTe e = EscreverCTe(cte);
        // The subtree is shown with empty elements closed in place; the document writes them
        // as an opening and a closing tag.
        EXPECT_EQ(SubarvoreImp(e.xml, "ICMS").toStdString(), std::string(c.icms));
        // Wrapping the pointer in a QByteArray compares the characters. Comparing two const char
        // pointers directly would compare addresses.
        if (QByteArray(c.icms) == "<ICMS/>") {
            EXPECT_TRUE(e.xml.contains(QStringLiteral("<ICMS></ICMS>")));
        }
        // No alert is expected in any row, including the two that leave ICMS empty.
        EXPECT_TRUE(AlertasIguais(e.alertas, {}));
    }
}

// Treats vICMSDeson and cBenef as a pair ruled by the amount. A code without an amount writes
// neither element; an amount without a code writes both and raises an alert for the empty one.
TEST(CTeXmlWriterImp, ReliefPairOnlyWithAValue)
{
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    TICMS &i = cte.imp.ICMS;
    i.SituacaoTributaria = TCSTIcms::cst40;
    i.ICMS45.CST = TCSTIcms::cst40;
    // The amount is left untouched here, so this code must vanish from the output: the expected
    // ICMS45 holds CST alone.
    i.ICMS45.cBenef = QStringLiteral("SP000001");
    EXPECT_EQ(SubarvoreImp(EscreverCTe(cte).xml, "ICMS"),
              QStringLiteral("<ICMS><ICMS45><CST>40</CST></ICMS45></ICMS>"));
    // With 12.5 set, the amount is written with two decimals as 12.50. The code is cleared at the
    // same time to show that cBenef then appears as an empty element instead of being skipped,
    // together with alert #228.
    i.ICMS45.vICMSDeson = 12.5;
    i.ICMS45.cBenef.clear();
    const TEscritaCTe e = EscreverCTe(cte);
    EXPECT_EQ(SubarvoreImp(e.xml, "ICMS").toStdString(),
              "<ICMS><ICMS45><CST>40</CST><vICMSDeson>12.50</vICMSDeson>"
              "<cBenef/></ICMS45></ICMS>");
    EXPECT_TRUE(AlertasIguais(e.alertas, {Alerta(QStringLiteral("#228"), QStringLiteral("cBenef"),
                                                 QStringLiteral("Código do Benefício Fiscal"),
                                                 QStringLiteral("Nenhum valor informado"))}));
}

// Without any amount set, two conditions must hold together before ICMSUFFim is written. SP with
// indIEDest9 fails on the state, RJ with indIEDest1 fails on the taker's indicator, and RJ with
// indIEDest9 meets both.
TEST(CTeXmlWriterImp, InterstateFinalConsumerSharing)
{
    struct Caso
    {
        const char *ufFim;
        TindIEDest indIEToma;
        bool escrito;
    };
    for (const Caso &c :
         {Caso{"SP", TindIEDest::indIEDest9, false}, Caso{"RJ", TindIEDest::indIEDest1, false},
          Caso{"RJ", TindIEDest::indIEDest9, true}}) {
        SCOPED_TRACE(c.ufFim);
        TCTe cte;
        PrepararCTeRodoviario400(cte);
        cte.ide.UFFim = QString::fromLatin1(c.ufFim);
        cte.ide.indIEToma = c.indIEToma;
        cte.imp.ICMSUFFim.pICMSInter = Currency(12); // takes no part in the decision
        const QString xml = EscreverCTe(cte).xml;
        // The written group lists all seven fields, with 0.00 for those the test never sets. In
        // the two other cases the 12.00 in pICMSInter is not enough to open the group.
        EXPECT_EQ(SubarvoreImp(xml, "ICMSUFFim"),
                  c.escrito ? QStringLiteral("<ICMSUFFim><vBCUFFim>0.00</vBCUFFim>"
                                             "<pFCPUFFim>0.00</pFCPUFFim>"
                                             "<pICMSUFFim>0.00</pICMSUFFim>"
                                             "<pICMSInter>12.00</pICMSInter>"
                                             "<vFCPUFFim>0.00</vFCPUFFim>"
                                             "<vICMSUFFim>0.00</vICMSUFFim>"
                                             "<vICMSUFIni>0.00</vICMSUFIni></ICMSUFFim>")
                            : QStringLiteral("<ausente>"));
    }
    // Any value writes it.
    TCTe cte;
    // The state and the indicator stay as the fixture leaves them, and other tests here show that
    // this fixture by itself yields no ICMSUFFim. The single element counted below therefore comes
    // from vICMSUFIni alone.
    PrepararCTeRodoviario400(cte);
    cte.imp.ICMSUFFim.vICMSUFIni = Currency(1);
    EXPECT_EQ(ContarElementos(EscreverCTe(cte).xml, QStringLiteral("infCte/imp/ICMSUFFim")), 1);
}

// Separates the two ways infTribFed gets written. With no amounts, the kind of service, the
// taker's document and the taker's country decide, and the group then holds a zero vINSS. With an
// amount, the group is written whatever the service.
TEST(CTeXmlWriterImp, FederalTaxesOfTheCTeOS)
{
    struct Caso
    {
        TtpServ tpServ;
        const char *documento;
        int cPais;
        const char *grupo;
    };
    // Read the rows as pairs. An 11-digit document with country 1600 gets the group, but with 1058
    // it does not. A 14-digit document with 1058 gets it for passenger transport, but not for
    // transport of valuables.
    for (const Caso &c : {Caso{TtpServ::svTranspPessoas, "11222333000181", 1058,
                               "<infTribFed><vINSS>0.00</vINSS></infTribFed>"},
                          Caso{TtpServ::svExcessoBagagem, "12345678909", 1600,
                               "<infTribFed><vINSS>0.00</vINSS></infTribFed>"},
                          Caso{TtpServ::svTranspPessoas, "12345678909", 1058, "<ausente>"},
                          Caso{TtpServ::svTranspValores, "11222333000181", 1058, "<ausente>"}}) {
        SCOPED_TRACE(int(c.tpServ));
        TCTe os;
        PrepararCTeOS(os);
        os.ide.tpServ = c.tpServ;
        os.toma.CNPJCPF = QString::fromLatin1(c.documento);
        os.toma.enderToma.cPais = c.cPais;
        EXPECT_EQ(SubarvoreImp(EscreverCTe(os).xml, "infTribFed"), QString::fromLatin1(c.grupo));
    }
    TCTe os;
    PrepararCTeOS(os);
    os.ide.tpServ = TtpServ::svTranspValores;
    // One amount is enough to open the group for a service that otherwise has none. The zero vINSS
    // of the earlier cases is not added here: vCSLL stands alone.
    os.imp.infTribFed.vCSLL = Currency(3);
    EXPECT_EQ(SubarvoreImp(EscreverCTe(os).xml, "infTribFed"),
              QStringLiteral("<infTribFed><vCSLL>3.00</vCSLL></infTribFed>"));
    // Never in a CT-e, nor before 3.00.
    os.infCte.versao = 2.00;
    // The vCSLL of 3 is still set, so this shows that the version rule wins over the amount rule.
    EXPECT_EQ(SubarvoreImp(EscreverCTe(os).xml, "infTribFed"), QStringLiteral("<ausente>"));
}

// IBSCBS needs three things at once: version 4.00, a CST other than cstIBSCBSNenhum and a filled
// cClassTrib. The first block checks which children imp gets and in what order, the later ones the
// content of the group itself.
TEST(CTeXmlWriterImp, IBSCBSFrom400)
{
    // Applies the model's fixture first and then lays the tax values over it. The fixture comes in
    // as a function pointer, which lets the same amounts run through the CT-e, the CT-e OS and the
    // simplified CT-e.
    auto preparar = [](TCTe &cte, void (*referencia)(TCTe &), TCSTIBSCBS cst,
                       const char *cClassTrib) {
        referencia(cte);
        TIBSCBS &g = cte.imp.IBSCBS;
        g.CST = cst;
        g.cClassTrib = QString::fromLatin1(cClassTrib);
        g.gIBSCBS.vBC = 1500;
        g.gIBSCBS.gIBSUF.pIBSUF = 0.1;
        g.gIBSCBS.gIBSUF.vIBSUF = 1.5;
        g.gIBSCBS.gIBSMun.pIBSMun = 0;
        g.gIBSCBS.vIBS = 1.5;
        g.gIBSCBS.gCBS.pCBS = 0.9;
        g.gIBSCBS.gCBS.vCBS = 13.5;
        // The total follows from the values above: 0.1 % of 1500 is 1.50, 0.9 % of 1500 is 13.50,
        // and 1500 + 1.50 + 13.50 gives 1515.
        cte.imp.vTotDFe = 1515;
    };
    struct Caso
    {
        void (*referencia)(TCTe &);
        double versao;
        TCSTIBSCBS cst;
        const char *cClassTrib;
        // Expected children of imp, in document order.
        QStringList imp;
    };
    // Rows two to four each break one condition (the version, the class, the CST) and lose IBSCBS
    // and vTotDFe together. The PrepararCTeSimp row keeps IBSCBS but has no vTotDFe, although
    // preparar sets the total for it too.
    const Caso casos[] = {
        {PrepararCTeRodoviario400,
         4.00,
         TCSTIBSCBS::cstIBSCBS000,
         "000001",
         {"ICMS", "IBSCBS", "vTotDFe"}},
        {PrepararCTeRodoviario400, 3.00, TCSTIBSCBS::cstIBSCBS000, "000001", {"ICMS"}},
        {PrepararCTeRodoviario400, 4.00, TCSTIBSCBS::cstIBSCBS000, "", {"ICMS"}},
        {PrepararCTeRodoviario400, 4.00, TCSTIBSCBS::cstIBSCBSNenhum, "000001", {"ICMS"}},
        {PrepararCTeOS,
         4.00,
         TCSTIBSCBS::cstIBSCBS222,
         "222001",
         {"ICMS", "infTribFed", "IBSCBS", "vTotDFe"}},
        {PrepararCTeSimp, 4.00, TCSTIBSCBS::cstIBSCBS000, "000001", {"ICMS", "IBSCBS"}},
    };
    for (const Caso &c : casos) {
        TCTe cte;
        preparar(cte, c.referencia, c.cst, c.cClassTrib);
        // Assigned after preparar so that the row's version wins over whatever the fixture put
        // there.
        cte.infCte.versao = c.versao;
        SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                         .arg(cte.ide.mod)
                         .arg(c.versao)
                         .arg(c.cClassTrib)
                         .toStdString());
        const TEscritaCTe e = EscreverCTe(cte);
        EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infCte/imp")).join(u' ').toStdString(),
                  c.imp.join(u' ').toStdString());
        EXPECT_TRUE(AlertasIguais(e.alertas, {}));
    }

    TCTe cte;
    preparar(cte, PrepararCTeRodoviario400, TCSTIBSCBS::cstIBSCBS000, "000001");
    QString xml = EscreverCTe(cte).xml;
    // Rates are written with four decimals and amounts with two. The municipal group stays in
    // place with a zero rate, and vIBSMun, which preparar does not set, is written as 0.00.
    EXPECT_EQ(SubarvoreImp(xml, "IBSCBS"),
              QStringLiteral("<IBSCBS><CST>000</CST><cClassTrib>000001</cClassTrib><gIBSCBS>"
                             "<vBC>1500.00</vBC>"
                             "<gIBSUF><pIBSUF>0.1000</pIBSUF><vIBSUF>1.50</vIBSUF></gIBSUF>"
                             "<gIBSMun><pIBSMun>0.0000</pIBSMun><vIBSMun>0.00</vIBSMun></gIBSMun>"
                             "<vIBS>1.50</vIBS>"
                             "<gCBS><pCBS>0.9000</pCBS><vCBS>13.50</vCBS></gCBS>"
                             "</gIBSCBS></IBSCBS>"));
    EXPECT_EQ(TextoDe(xml, QStringLiteral("infCte/imp/vTotDFe")), QStringLiteral("1515.00"));

    // CST 222 has gIBSCBS only in the CT-e OS.
    cte.imp.IBSCBS.CST = TCSTIBSCBS::cstIBSCBS222;
    // All the amounts from preparar are still in place, so gIBSCBS disappears because of the CST
    // and not for want of values.
    EXPECT_EQ(FilhosDe(EscreverCTe(cte).xml, QStringLiteral("infCte/imp/IBSCBS")),
              (QStringList{"CST", "cClassTrib"}));
    TCTe os;
    preparar(os, PrepararCTeOS, TCSTIBSCBS::cstIBSCBS222, "222001");
    EXPECT_EQ(FilhosDe(EscreverCTe(os).xml, QStringLiteral("infCte/imp/IBSCBS")),
              (QStringList{"CST", "cClassTrib", "gIBSCBS"}));
}

// Opens each optional group with as little data as possible and checks where it lands among its
// siblings. The comparisons are on ordered child lists, so a group in the wrong position fails
// just as an absent one does.
TEST(CTeXmlWriterImp, IBSCBSSubGroups)
{
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    TIBSCBS &g = cte.imp.IBSCBS;
    g.CST = TCSTIBSCBS::cstIBSCBS200;
    g.cClassTrib = QStringLiteral("200001");
    g.indDoacao = TIndicadorEx::iexSim;
    // Each sphere gets a different extra group: gDif for the state, gDevTrib for the municipality
    // and gALCZFMCBS for CBS. The three child lists below would reveal a group that leaked into
    // another sphere.
    g.gIBSCBS.gIBSUF.gDif.pDif = 10;
    g.gIBSCBS.gIBSUF.gDif.vDif = 1;
    g.gIBSCBS.gIBSMun.gDevTrib.vDevTrib = 2;
    g.gIBSCBS.gCBS.gALCZFMCBS.vTribRegCBS = 4;
    g.gIBSCBS.gTribRegular.CSTReg = TCSTIBSCBS::cstIBSCBS000;
    g.gIBSCBS.gTribRegular.cClassTribReg = QStringLiteral("000001");
    g.gIBSCBS.gTribCompraGov.pAliqIBSUF = 0.1;
    g.gEstornoCred.vCBSEstCred = 5;
    // A government purchase with a reduction: gRed in every sphere, and gTribCompraGov.
    cte.ide.gCompraGov.tpEnteGov = TtpEnteGov::tpEnteGov1;
    cte.ide.gCompraGov.pRedutor = 10;
    const QString xml = EscreverCTe(cte).xml;
    const QString base = QStringLiteral("infCte/imp/IBSCBS/");
    EXPECT_EQ(FilhosDe(xml, QStringLiteral("infCte/imp/IBSCBS")),
              (QStringList{"CST", "cClassTrib", "indDoacao", "gIBSCBS", "gEstornoCred"}));
    EXPECT_EQ(FilhosDe(xml, base + QStringLiteral("gIBSCBS")),
              (QStringList{"vBC", "gIBSUF", "gIBSMun", "vIBS", "gCBS", "gTribRegular",
                           "gTribCompraGov"}));
    EXPECT_EQ(FilhosDe(xml, base + QStringLiteral("gIBSCBS/gIBSUF")),
              (QStringList{"pIBSUF", "gDif", "gRed", "vIBSUF"}));
    EXPECT_EQ(FilhosDe(xml, base + QStringLiteral("gIBSCBS/gIBSMun")),
              (QStringList{"pIBSMun", "gDevTrib", "gRed", "vIBSMun"}));
    EXPECT_EQ(FilhosDe(xml, base + QStringLiteral("gIBSCBS/gCBS")),
              (QStringList{"pCBS", "gRed", "gALCZFMCBS", "vCBS"}));
    // One non-zero credit writes both elements, the other as 0.00.
    EXPECT_EQ(SubarvoreDe(xml, base + QStringLiteral("gEstornoCred")),
              QStringLiteral("<gEstornoCred><vIBSEstCred>0.00</vIBSEstCred>"
                             "<vCBSEstCred>5.00</vCBSEstCred></gEstornoCred>"));
    // gDevTrib was opened by vDevTrib alone and must not gain a pDevTrib element.
    EXPECT_EQ(TextoDe(xml, base + QStringLiteral("gIBSCBS/gIBSMun/gDevTrib/pDevTrib")),
              QStringLiteral("<ausente>"));
}

} // namespace fiscte
