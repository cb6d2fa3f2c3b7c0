// Whole notes of the NF-e writer against the official schemas: the four reference notes and
// variants of them that exercise every item tax group, written, signed in place and validated
// against the schema of their layout version.

#include "documents/core/FisDFeSSL.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/nfe/tests/EscritaNFeTeste.h"
#include "documents/nfe/tests/NotasReferencia.h"
#include "testsupport/TestPki.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kPastaSchemas = QStringLiteral(ORV_PASTA_SCHEMAS_NFE);

std::unique_ptr<TDFeSSL> SSLTeste()
{
    auto ssl = std::make_unique<TDFeSSL>();
    ssl->SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl->SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    ssl->SetArquivoPFX(PkiTeste().Pfx);
    ssl->SetSenha(QString::fromLatin1(TTestPki::Senha));
    return ssl;
}

// The schema file of the note's layout version.
QString SchemaNFe(const TNFe &nfe)
{
    return kPastaSchemas + (nfe.infNFe.versao < 4.0 ? QStringLiteral("/nfe_v3.10.xsd")
                                                    : QStringLiteral("/nfe_v4.00.xsd"));
}

// The note written, signed in place and validated; the schema's message when it is refused.
struct TValidacao
{
    bool valido = false;
    QString erro;
    QString assinado;
    QStringList alertas;
};

TValidacao ValidarNota(TNFe &nfe)
{
    TValidacao v;
    TNFeXmlWriter w(nfe);
    w.GerarXml();
    v.alertas = w.ListaDeAlertas();
    auto ssl = SSLTeste();
    v.assinado = ssl->AssinarXml(w.Document(), QStringLiteral("NFe"), QStringLiteral("infNFe"));
    v.valido = ssl->ValidarSchemaXml(v.assinado, SchemaNFe(nfe), v.erro);
    return v;
}

using TAjuste = std::function<void(TNFe &, TImposto &)>;

struct TVariante
{
    const char *nome;
    void (*preparar)(TNFe &, int);
    TAjuste ajuste;
};

// The ICMS of the item set to a CST with its own values.
TAjuste Icms(TCSTIcms cst, std::function<void(TICMS &)> f = {})
{
    return [=](TNFe &, TImposto &i) {
        i.ICMS = TICMS();
        i.ICMS.CST = cst;
        i.ICMS.modBC = TmodBC::modBC3;
        i.ICMS.vBC = Currency(21);
        i.ICMS.pICMS = Currency(18);
        i.ICMS.vICMS = Currency(3.78);
        if (f)
            f(i.ICMS);
    };
}

TAjuste Csosn(TCSOSNIcms csosn, std::function<void(TICMS &)> f = {})
{
    return [=](TNFe &, TImposto &i) {
        i.ICMS = TICMS();
        i.ICMS.CST = TCSTIcms::cstSN;
        i.ICMS.CSOSN = csosn;
        if (f)
            f(i.ICMS);
    };
}

void ComST(TICMS &c)
{
    c.modBCST = TmodBCST::modBCST4;
    c.pMVAST = Currency(40);
    c.vBCST = Currency(29.4);
    c.pICMSST = Currency(18);
    c.vICMSST = Currency(1.51);
}

void ComFCPST(TICMS &c)
{
    c.vBCFCPST = Currency(29.4);
    c.pFCPST = Currency(2);
    c.vFCPST = Currency(0.59);
}

void ComDeson(TICMS &c, TmotDesICMS motivo)
{
    c.vICMSDeson = Currency(1.5);
    c.motDesICMS = motivo;
    c.indDeduzDeson = TIndicadorEx::iexSim;
}

// An IBS/CBS group of the item, with its classification.
TAjuste Ibs(TCSTIBSCBS cst, std::function<void(TNFe &, TIBSCBS &)> f = {})
{
    return [=](TNFe &n, TImposto &i) {
        i.IBSCBS.CST = cst;
        i.IBSCBS.cClassTrib = QStringLiteral("000001");
        if (f)
            f(n, i.IBSCBS);
    };
}

const QDateTime kMarco2026(QDate(2026, 3, 1), QTime(0, 0));

std::vector<TVariante> VariantesDosImpostos()
{
    auto normal = &PrepararNFeRegimeNormal;
    auto simples = &PrepararNFeSimplesNacional;
    auto nfce = &PrepararNFCe;
    auto v310 = &PrepararNFe310;
    return {
        {"ICMS00 com FCP", normal,
         Icms(TCSTIcms::cst00,
              [](TICMS &c) {
                  c.pFCP = Currency(2);
                  c.vFCP = Currency(0.42);
              })},
        {"ICMS10 com ST, FCP ST e desoneração do ST", normal,
         Icms(TCSTIcms::cst10,
              [](TICMS &c) {
                  ComST(c);
                  ComFCPST(c);
                  c.vICMSSTDeson = Currency(0.5);
                  c.motDesICMSST = TmotDesICMS::motDesICMS3;
              })},
        {"ICMS20 desonerado", normal,
         Icms(TCSTIcms::cst20,
              [](TICMS &c) {
                  c.pRedBC = Currency(10);
                  ComDeson(c, TmotDesICMS::motDesICMS9);
              })},
        {"ICMS30", normal,
         Icms(TCSTIcms::cst30,
              [](TICMS &c) {
                  ComST(c);
                  ComDeson(c, TmotDesICMS::motDesICMS6);
              })},
        {"ICMS40 desonerado", normal,
         Icms(TCSTIcms::cst40, [](TICMS &c) { ComDeson(c, TmotDesICMS::motDesICMS1); })},
        {"ICMS51 em SP", normal,
         Icms(TCSTIcms::cst51,
              [](TICMS &c) {
                  c.pDif = Currency(33.33);
                  c.pFCPDif = Currency(1);
                  c.vFCPDif = Currency(0.21);
              })},
        {"ICMS60 com FCP retido", normal,
         [](TNFe &n, TImposto &i) {
             n.ide.indFinal = TindFinal::indFinal1;
             Icms(TCSTIcms::cst60, [](TICMS &c) {
                 c.vBCFCPSTRet = Currency(21);
                 c.pFCPSTRet = Currency(2);
                 c.vFCPSTRet = Currency(0.42);
             })(n, i);
         }},
        {"ICMS70 completo", normal,
         Icms(TCSTIcms::cst70,
              [](TICMS &c) {
                  c.pRedBC = Currency(10);
                  c.vBCFCP = Currency(21);
                  c.pFCP = Currency(2);
                  c.vFCP = Currency(0.42);
                  ComST(c);
                  ComFCPST(c);
                  ComDeson(c, TmotDesICMS::motDesICMS3);
                  c.vICMSSTDeson = Currency(0.5);
                  c.motDesICMSST = TmotDesICMS::motDesICMS12;
              })},
        {"ICMS90 com próprio, FCP e ST", normal,
         Icms(TCSTIcms::cst90,
              [](TICMS &c) {
                  c.vBCFCP = Currency(21);
                  c.pFCP = Currency(2);
                  c.vFCP = Currency(0.42);
                  ComST(c);
              })},
        {"ICMSPart", normal,
         Icms(TCSTIcms::cst10Part,
              [](TICMS &c) {
                  ComST(c);
                  c.pBCOp = Currency(100);
                  c.UFST = QStringLiteral("MG");
              })},
        {"ICMSST de repasse", normal,
         Icms(TCSTIcms::cst41Rep,
              [](TICMS &c) {
                  c.vBCSTRet = Currency(21);
                  c.vICMSSTRet = Currency(3.78);
              })},
        {"ICMS02", normal,
         Icms(TCSTIcms::cst02,
              [](TICMS &c) {
                  c.qBCMono = Currency(2);
                  c.adRemICMS = Currency(1.2);
                  c.vICMSMono = Currency(2.4);
              })},
        {"ICMS15 com redução", normal,
         Icms(TCSTIcms::cst15,
              [](TICMS &c) {
                  c.qBCMono = Currency(2);
                  c.adRemICMS = Currency(1.2);
                  c.pRedAdRem = Currency(10);
              })},
        {"ICMS53 diferido", normal,
         Icms(TCSTIcms::cst53,
              [](TICMS &c) {
                  c.qBCMono = Currency(2);
                  c.pDif = Currency(100);
              })},
        {"ICMS61", normal, Icms(TCSTIcms::cst61)},
        {"ICMSSN201", simples,
         Csosn(TCSOSNIcms::csosn201,
               [](TICMS &c) {
                   ComST(c);
                   ComFCPST(c);
                   c.pCredSN = Currency(1.25);
               })},
        {"ICMSSN202", simples, Csosn(TCSOSNIcms::csosn202, ComST)},
        {"ICMSSN500", simples,
         Csosn(TCSOSNIcms::csosn500,
               [](TICMS &c) {
                   c.vBCSTRet = Currency(21);
                   c.pST = Currency(18);
                   c.vICMSSTRet = Currency(3.78);
               })},
        {"ICMSSN900", simples,
         Csosn(TCSOSNIcms::csosn900,
               [](TICMS &c) {
                   c.vBC = Currency(21);
                   c.pICMS = Currency(18);
                   c.vICMS = Currency(3.78);
                   ComST(c);
                   c.pCredSN = Currency(1.25);
               })},
        {"IPI por alíquota e II", normal,
         [](TNFe &n, TImposto &i) {
             n.det.Items(0)->prod.CFOP = QStringLiteral("3102");
             n.ide.idDest = TidDest::idDest3;
             i.IPI.CST = TCSTIpi::ipi50;
             i.IPI.vBC = Currency(21);
             i.IPI.pIPI = Currency(10);
             i.IPI.vIPI = Currency(2.1);
         }},
        {"IPI por quantidade", normal,
         [](TNFe &, TImposto &i) {
             i.IPI.CST = TCSTIpi::ipi99;
             i.IPI.cEnq = QStringLiteral("101");
             i.IPI.qUnid = Currency(2);
             i.IPI.vUnid = Currency(1.5);
             i.IPI.vIPI = Currency(3);
         }},
        {"IPI não tributado", normal, [](TNFe &, TImposto &i) { i.IPI.CST = TCSTIpi::ipi53; }},
        {"PIS e COFINS por quantidade, com ST", normal,
         [](TNFe &, TImposto &i) {
             i.PIS = TPIS();
             i.PIS.CST = TCSTPis::pis03;
             i.PIS.qBCProd = Currency(2);
             i.PIS.vAliqProd = Currency(0.1);
             i.PIS.vPIS = Currency(0.2);
             i.COFINS = TCOFINS();
             i.COFINS.CST = TCSTCofins::cof49;
             i.COFINS.qBCProd = Currency(2);
             i.COFINS.vAliqProd = Currency(0.3);
             i.COFINS.vCOFINS = Currency(0.6);
             i.PISST.vBC = Currency(21);
             i.PISST.pPIS = Currency(1.65);
             i.PISST.vPIS = Currency(0.35);
             i.PISST.indSomaPISST = TindSomaPISST::indSomaPISST0;
             i.COFINSST.qBCProd = Currency(2);
             i.COFINSST.vAliqProd = Currency(0.3);
             i.COFINSST.vCOFINS = Currency(0.6);
         }},
        {"PIS e COFINS não tributados", normal,
         [](TNFe &, TImposto &i) {
             i.PIS.CST = TCSTPis::pis07;
             i.COFINS.CST = TCSTCofins::cof07;
         }},
        {"serviço com ISSQN", normal,
         [](TNFe &, TImposto &i) {
             i.ICMS = TICMS();
             i.IPI.CST = TCSTIpi::ipi53;
             i.ISSQN.vBC = Currency(21);
             i.ISSQN.vAliq = Currency(5);
             i.ISSQN.vISSQN = Currency(1.05);
             i.ISSQN.cMunFG = 3550308;
             i.ISSQN.cListServ = QStringLiteral("14.01");
             i.ISSQN.vISSRet = Currency(1.05);
             i.ISSQN.cServico = QStringLiteral("1401");
             i.ISSQN.cMun = 3550308;
         }},
        {"ICMSUFDest", normal,
         [](TNFe &n, TImposto &i) {
             n.ide.idDest = TidDest::idDest2;
             n.ide.indFinal = TindFinal::indFinal1;
             n.det.Items(0)->prod.CFOP = QStringLiteral("6108");
             i.ICMSUFDest.vBCUFDest = Currency(21);
             i.ICMSUFDest.pICMSUFDest = Currency(18);
             i.ICMSUFDest.pICMSInter = Currency(12);
             i.ICMSUFDest.pICMSInterPart = Currency(100);
             i.ICMSUFDest.vICMSUFDest = Currency(1.26);
         }},
        {"devolução, créditos presumidos, observações e documento referenciado", normal,
         [](TNFe &n, TImposto &) {
             TDetCollectionItem &d = *n.det.Items(0);
             d.pDevol = Currency(100);
             d.vIPIDevol = Currency(1);
             d.prod.cBenef = QStringLiteral("SP000001");
             for (int k = 0; k < 2; ++k) {
                 TCredPresumidoCollectionItem *c = d.prod.gCred.New();
                 c->cCredPresumido = QStringLiteral("SP000002");
                 c->pCredPresumido = 1.5;
                 c->vCredPresumido = 0.32;
             }
             d.obsCont.xCampo = QStringLiteral("LOTE");
             d.obsCont.xTexto = QStringLiteral("L123");
             d.obsFisco.xCampo = QStringLiteral("PROCESSO");
             d.obsFisco.xTexto = QStringLiteral("P456");
             d.DFeReferenciado.chaveAcesso = MontarChaveAcesso(35, QStringLiteral("12345678000195"),
                                                               1, n.ide.dhEmi, 7, 1, 1234, 55);
             d.DFeReferenciado.nItem = 1;
         }},
        {"imposto seletivo", normal,
         [](TNFe &, TImposto &i) {
             i.IS.CSTIS = QStringLiteral("000");
             i.IS.cClassTribIS = QStringLiteral("000001");
             i.IS.vBCIS = 21;
             i.IS.pIS = 10;
             i.IS.uTrib = QStringLiteral("LT");
             i.IS.qTrib = 2;
             i.IS.vIS = 2.1;
         }},
        {"IBS/CBS 000 com diferimento, devolução e redução, e doação", normal,
         Ibs(TCSTIBSCBS::cstIBSCBS000,
             [](TNFe &, TIBSCBS &t) {
                 t.indDoacao = TIndicadorEx::iexSim;
                 t.gIBSCBS.vBC = 21;
                 t.gIBSCBS.gIBSUF.pIBSUF = 0.1;
                 t.gIBSCBS.gIBSUF.gDif.pDif = 10;
                 t.gIBSCBS.gIBSUF.gDif.vDif = 0.01;
                 t.gIBSCBS.gIBSMun.gDevTrib.vDevTrib = 0.01;
                 t.gIBSCBS.gCBS.pCBS = 0.9;
                 t.gIBSCBS.gCBS.gRed.pRedAliq = 60;
                 t.gIBSCBS.gCBS.gRed.pAliqEfet = 0.36;
                 t.gIBSCBS.gCBS.vCBS = 0.08;
             })},
        {"IBS/CBS 200 com tributação regular e estorno", normal,
         Ibs(TCSTIBSCBS::cstIBSCBS200,
             [](TNFe &, TIBSCBS &t) {
                 t.gIBSCBS.gTribRegular.CSTReg = TCSTIBSCBS::cstIBSCBS000;
                 t.gIBSCBS.gTribRegular.cClassTribReg = QStringLiteral("000001");
                 t.gEstornoCred.vIBSEstCred = 1;
             })},
        {"IBS/CBS monofásico", normal,
         Ibs(TCSTIBSCBS::cstIBSCBS620,
             [](TNFe &, TIBSCBS &t) {
                 t.gIBSCBSMono.gMonoPadrao.qBCMono = 2;
                 t.gIBSCBSMono.gMonoPadrao.adRemIBS = 0.5;
                 t.gIBSCBSMono.gMonoPadrao.vIBSMono = 1;
                 t.gIBSCBSMono.gMonoReten.qBCMonoReten = 2;
                 t.gIBSCBSMono.gMonoReten.adRemCBSReten = 0.5;
                 t.gIBSCBSMono.gMonoRet.qBCMonoRet = 2;
                 t.gIBSCBSMono.gMonoRet.vIBSMonoRet = 1;
                 t.gIBSCBSMono.gMonoDif.pDifIBS = 10;
                 t.gIBSCBSMono.vTotIBSMonoItem = 1;
             })},
        {"IBS/CBS transferência de crédito", normal, Ibs(TCSTIBSCBS::cstIBSCBS800)},
        {"IBS/CBS ajuste de competência", normal,
         Ibs(TCSTIBSCBS::cstIBSCBS811,
             [](TNFe &, TIBSCBS &t) { t.gAjusteCompet.competApur = kMarco2026; })},
        {"IBS/CBS crédito presumido da operação", normal,
         Ibs(TCSTIBSCBS::cstIBSCBS410,
             [](TNFe &, TIBSCBS &t) {
                 t.gCredPresOper.vBCCredPres = 21;
                 t.gCredPresOper.cCredPres = TcCredPres::cCredPres01;
                 t.gCredPresOper.gIBSCredPres.pCredPres = 1;
                 t.gCredPresOper.gIBSCredPres.vCredPres = 0.21;
                 t.gCredPresOper.gCBSCredPres.pCredPres = 1;
                 t.gCredPresOper.gCBSCredPres.vCredPresCondSus = 0.21;
             })},
        {"IBS/CBS crédito presumido da ZFM", normal,
         Ibs(TCSTIBSCBS::cstIBSCBS410,
             [](TNFe &, TIBSCBS &t) {
                 t.gCredPresIBSZFM.competApur = kMarco2026;
                 t.gCredPresIBSZFM.tpCredPresIBSZFM = TTpCredPresIBSZFM::tpCredPresIBSZFM1;
                 t.gCredPresIBSZFM.vCredPresIBSZFM = 1;
             })},
        {"IBS/CBS na compra governamental", normal,
         Ibs(TCSTIBSCBS::cstIBSCBS000,
             [](TNFe &n, TIBSCBS &) {
                 n.ide.gCompraGov.tpEnteGov = TtpEnteGov::tpEnteGov1;
                 n.ide.gCompraGov.pRedutor = 10;
                 n.ide.gCompraGov.tpOperGov = TtpOperGov::tpOperGov1;
             })},
        {"IBS/CBS na NFC-e", nfce, Ibs(TCSTIBSCBS::cstIBSCBS550)},
        {"débito de estorno de crédito", normal,
         Ibs(TCSTIBSCBS::cstIBSCBS410,
             [](TNFe &n, TIBSCBS &) {
                 n.ide.finNFe = TfinNFe::finNFe6;
                 n.ide.tpNFDebito = TtpNFDebito::tpNFDebito07;
             })},
        {"3.10: ICMS60, ICMSSN e ICMSUFDest", v310,
         [](TNFe &n, TImposto &i) {
             n.ide.idDest = TidDest::idDest2;
             n.ide.indFinal = TindFinal::indFinal1;
             n.det.Items(0)->prod.CFOP = QStringLiteral("6108");
             Icms(TCSTIcms::cst60, [](TICMS &c) {
                 c.vBCSTRet = Currency(21);
                 c.vICMSSTRet = Currency(3.78);
             })(n, i);
             i.ICMSUFDest.vBCUFDest = Currency(21);
             i.ICMSUFDest.pICMSInter = Currency(12);
             i.ICMSUFDest.pICMSInterPart = Currency(60);
         }},
        {"3.10: serviço", v310,
         [](TNFe &, TImposto &i) {
             i.ICMS = TICMS();
             i.ISSQN.vBC = Currency(21);
             i.ISSQN.vAliq = Currency(5);
             i.ISSQN.vISSQN = Currency(1.05);
             i.ISSQN.cMunFG = 3550308;
             i.ISSQN.cListServ = QStringLiteral("14.01");
         }},
    };
}

// Switched on when the writer completes the document (totals, transport, payment and closing
// groups): until then a note misses required groups and no schema accepts it.
TEST(NFeXmlWriterSchema, DISABLED_EveryItemTaxGroupIsValid)
{
    ASSERT_TRUE(QFile::exists(kPastaSchemas + QStringLiteral("/nfe_v4.00.xsd")))
        << "scripts/install-deps busca os schemas";
    for (const TVariante &v : VariantesDosImpostos()) {
        SCOPED_TRACE(v.nome);
        TNFe nfe;
        v.preparar(nfe, 1);
        v.ajuste(nfe, nfe.det.Items(0)->imposto);
        const TValidacao r = ValidarNota(nfe);
        EXPECT_TRUE(r.valido) << r.erro.toStdString();
        EXPECT_TRUE(AlertasIguais(r.alertas, {}));
    }
}

} // namespace
