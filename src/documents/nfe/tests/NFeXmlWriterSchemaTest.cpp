// Whole notes of the NF-e writer against the official schemas: the four reference notes and
// variants of them that exercise every item tax group, written, signed in place and validated
// against the schema of their layout version.

#include "documents/core/FisDFeSSL.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/nfe/tests/EscritaNFeTeste.h"
#include "documents/nfe/tests/NotasReferencia.h"
#include "documents/nfe/tests/VariantesNotaTeste.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/TestPki.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Filled during static initialisation, before main runs. The callers add their own leading slash,
// so the folder is expected without a trailing one.
const QString kPastaSchemasEscrita = PastaSchemasNFeTeste();

// Builds a new signer on each call, so no library state or signature result passes from one note
// to the next; what the calls share is the test certificate from PkiTeste(). Signing and schema
// validation in ValidarNota both go through the one object returned here.
std::unique_ptr<TDFeSSL> SSLTeste()
{
    auto ssl = std::make_unique<TDFeSSL>();
    ssl->SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl->SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    ssl->SetArquivoPFX(PkiTeste().Pfx);
    ssl->SetSenha(QString::fromLatin1(TTestPki::Senha));
    return ssl;
}

// The schema file of the note's layout version: the plain NFe, or nfeProc once authorised.
QString SchemaNFe(const TNFe &nfe)
{
    // Anything below 4.0 takes the 3.10 schema, so changing infNFe.versao on a prepared note is
    // enough to redirect its validation.
    const QString versao =
        nfe.infNFe.versao < 4.0 ? QStringLiteral("v3.10") : QStringLiteral("v4.00");
    // The protocol number alone decides the root, so it has to agree with what the writer emits
    // for the same note. A note at versao 4.0 with nProt filled gives "/procNFe_v4.00.xsd"; the
    // same note with nProt empty gives "/nfe_v4.00.xsd".
    const QString raiz =
        nfe.procNFe.nProt.isEmpty() ? QStringLiteral("/nfe_") : QStringLiteral("/procNFe_");
    return kPastaSchemasEscrita + raiz + versao + QStringLiteral(".xsd");
}

// The note written, signed in place and validated; the schema's message when it is refused.
struct TValidacao
{
    // Starts as false so that a result which was never filled in counts as a refusal.
    bool valido = false;
    QString erro;
    // The exact text that was validated, kept so that a caller can hand the same signed document
    // to xmlsec1 without signing again.
    QString assinado;
    // The writer's own complaints, independent of the schema's verdict: the tests check both,
    // since a note could pass the schema and still raise an alert.
    QStringList alertas;
};

// Runs the whole chain for one note: write, collect alerts, sign, validate. The optional callback
// receives the writer before anything is generated. Alerts do not stop the chain, which lets a
// test compare the alerts and the schema error of the same refused note.
TValidacao ValidarNota(TNFe &nfe, const std::function<void(TNFeXmlWriter &)> &escritor = {})
{
    TValidacao v;
    TNFeXmlWriter w(nfe);
    // The default argument is an empty std::function, and calling one throws
    // std::bad_function_call, hence the check.
    if (escritor)
        escritor(w);
    // Has to come after the callback, whose settings would otherwise miss the output, and before
    // the alerts and the document are read.
    w.GerarXml();
    v.alertas = w.ListaDeAlertas();
    auto ssl = SSLTeste();
    v.assinado = ssl->AssinarXml(w.Document(), QStringLiteral("NFe"), QStringLiteral("infNFe"));
    // The signed text is validated, not the writer's bare output, because the NF-e schemas require
    // the Signature element inside NFe. The schema is picked from the note itself, so it follows
    // any version or protocol change made by the caller.
    v.valido = ssl->ValidarSchemaXml(v.assinado, SchemaNFe(nfe), v.erro);
    return v;
}

using TAjuste = std::function<void(TNFe &, TImposto &)>;

// The ICMS of the item set to a CST with its own values.
TAjuste Icms(TCSTIcms cst, std::function<void(fisnfe::TICMS &)> f = {})
{
    // Captures by value because the returned function outlives this call; a reference to cst or f
    // would dangle by the time a test runs the variant.
    return [=](TNFe &, TImposto &i) {
        // Starts from an empty group so that no ICMS value left by the reference note leaks into
        // the variant.
        i.ICMS = fisnfe::TICMS();
        i.ICMS.CST = cst;
        i.ICMS.modBC = TmodBC::modBC3;
        // The shared numbers agree with each other: 21 at 18% gives 3.78. They are set for every
        // CST, including those whose group has no place for them.
        i.ICMS.vBC = Currency(21);
        i.ICMS.pICMS = Currency(18);
        i.ICMS.vICMS = Currency(3.78);
        // Runs last, so a variant can add to the common values or overwrite them.
        if (f)
            f(i.ICMS);
    };
}

// Counterpart of Icms for Simples Nacional. CST is fixed at cstSN and the real case goes into
// CSOSN. No base, rate or value is filled in, so a variant that needs them must set them in its
// callback.
TAjuste Csosn(TCSOSNIcms csosn, std::function<void(fisnfe::TICMS &)> f = {})
{
    return [=](TNFe &, TImposto &i) {
        i.ICMS = fisnfe::TICMS();
        i.ICMS.CST = TCSTIcms::cstSN;
        i.ICMS.CSOSN = csosn;
        if (f)
            f(i.ICMS);
    };
}

// Substitution values derived from the 21 base used by Icms: 21 plus a 40% margin is 29.4, 18% of
// that is 5.292, and taking off the 3.78 of own ICMS leaves 1.512, written as 1.51. Changing the
// base in Icms means reworking these.
void ComST(fisnfe::TICMS &c)
{
    c.modBCST = TmodBCST::modBCST4;
    c.pMVAST = Currency(40);
    c.vBCST = Currency(29.4);
    c.pICMSST = Currency(18);
    c.vICMSST = Currency(1.51);
}

// Uses the same 29.4 base as ComST: 2% of it is 0.588, rounded to 0.59. It does not set the ST
// values, so the variants call it together with ComST.
void ComFCPST(fisnfe::TICMS &c)
{
    c.vBCFCPST = Currency(29.4);
    c.pFCPST = Currency(2);
    c.vFCPST = Currency(0.59);
}

// The reason is a parameter because the variants pass different ones for different CSTs, while the
// amount and the deduction flag stay the same. The separate relief on the ST, vICMSSTDeson with
// motDesICMSST, is not touched here.
void ComDeson(fisnfe::TICMS &c, TmotDesICMS motivo)
{
    c.vICMSDeson = Currency(1.5);
    c.motDesICMS = motivo;
    c.indDeduzDeson = TIndicadorEx::iexSim;
}

// An IBS/CBS group of the item, with its classification.
TAjuste Ibs(TCSTIBSCBS cst, std::function<void(TNFe &, TIBSCBS &)> f = {})
{
    // Unlike Icms, this does not reset the group; it sets the two classification fields and leaves
    // the rest to the callback. The callback also gets the note, because some cases need header
    // fields such as ide.gCompraGov or ide.finNFe.
    return [=](TNFe &n, TImposto &i) {
        i.IBSCBS.CST = cst;
        i.IBSCBS.cClassTrib = QStringLiteral("000001");
        if (f)
            f(n, i.IBSCBS);
    };
}

// Being at namespace scope, it can be read by the lambdas below without a capture. It serves the
// two variants that fill competApur.
const QDateTime kMarco2026(QDate(2026, 3, 1), QTime(0, 0));

} // namespace

// Defined outside the anonymous namespaces, so it has external linkage and other test sources can
// use the same table. Each entry holds a name for the failure trace, the function that prepares
// the base note, and an adjustment applied afterwards to that note and its first item's taxes.
// Building the table touches no note.
std::vector<TVariante> VariantesDosImpostos()
{
    auto normal = &PrepararNFeRegimeNormal;
    auto simples = &PrepararNFeSimplesNacional;
    auto nfce = &PrepararNFCe;
    auto v310 = &PrepararNFe310;
    return {
        {"ICMS00 com FCP", normal,
         Icms(TCSTIcms::cst00,
              [](fisnfe::TICMS &c) {
                  // 2% of the 21 base is 0.42. No vBCFCP is given, because the CST 00 group has no
                  // separate FCP base, unlike the 70 and 90 variants below.
                  c.pFCP = Currency(2);
                  c.vFCP = Currency(0.42);
              })},
        {"ICMS10 com ST, FCP ST e desoneração do ST", normal,
         Icms(TCSTIcms::cst10,
              [](fisnfe::TICMS &c) {
                  ComST(c);
                  ComFCPST(c);
                  // Relief on the substituted tax is an amount and a reason that go together,
                  // separate from the pair set by ComDeson.
                  c.vICMSSTDeson = Currency(0.5);
                  c.motDesICMSST = TmotDesICMS::motDesICMS3;
              })},
        {"ICMS20 desonerado", normal,
         Icms(TCSTIcms::cst20,
              [](fisnfe::TICMS &c) {
                  // The base stays at 21 and the tax at 3.78 despite the 10% reduction: an XSD
                  // checks structure and format, not arithmetic between fields.
                  c.pRedBC = Currency(10);
                  ComDeson(c, TmotDesICMS::motDesICMS9);
              })},
        {"ICMS30", normal,
         Icms(TCSTIcms::cst30,
              [](fisnfe::TICMS &c) {
                  ComST(c);
                  ComDeson(c, TmotDesICMS::motDesICMS6);
              })},
        {"ICMS40 desonerado", normal,
         Icms(TCSTIcms::cst40, [](fisnfe::TICMS &c) { ComDeson(c, TmotDesICMS::motDesICMS1); })},
        {"ICMS51 em SP", normal,
         Icms(TCSTIcms::cst51,
              [](fisnfe::TICMS &c) {
                  c.pDif = Currency(33.33);
                  c.pFCPDif = Currency(1);
                  c.vFCPDif = Currency(0.21);
              })},
        {"ICMS60 com FCP retido", normal,
         [](TNFe &n, TImposto &i) {
             // The final-consumer flag lives in the note header, which the callback of Icms cannot
             // reach, so this entry is a full adjustment.
             n.ide.indFinal = TindFinal::indFinal1;
             // Icms returns a function; it is called on the spot with (n, i) so that its common
             // values and this callback apply to the same item.
             Icms(TCSTIcms::cst60, [](fisnfe::TICMS &c) {
                 c.vBCFCPSTRet = Currency(21);
                 c.pFCPSTRet = Currency(2);
                 c.vFCPSTRet = Currency(0.42);
             })(n, i);
         }},
        {"ICMS70 completo", normal,
         Icms(TCSTIcms::cst70,
              [](fisnfe::TICMS &c) {
                  // Combines every optional block at once: reduction, own FCP, ST, FCP on the ST,
                  // relief of the own tax and relief of the ST. The two reliefs carry different
                  // reasons, so a mix-up between them would show in the written XML.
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
              [](fisnfe::TICMS &c) {
                  // Here the FCP has its own base: 21 at 2% gives 0.42.
                  c.vBCFCP = Currency(21);
                  c.pFCP = Currency(2);
                  c.vFCP = Currency(0.42);
                  ComST(c);
              })},
        {"ICMSPart", normal,
         Icms(TCSTIcms::cst10Part,
              [](fisnfe::TICMS &c) {
                  // The dedicated code cst10Part, not cst10, selects this case; it adds the share
                  // of the operation and the state that receives the ST.
                  ComST(c);
                  c.pBCOp = Currency(100);
                  c.UFST = QStringLiteral("MG");
              })},
        {"ICMSST de repasse", normal,
         Icms(TCSTIcms::cst41Rep,
              [](fisnfe::TICMS &c) {
                  // Retained values mirror the common ones, 18% of 21 being 3.78, but go in the
                  // retained-ST fields.
                  c.vBCSTRet = Currency(21);
                  c.vICMSSTRet = Currency(3.78);
              })},
        {"ICMS02", normal,
         Icms(TCSTIcms::cst02,
              [](fisnfe::TICMS &c) {
                  // Single-phase tax is charged per unit, not on a value: 2 units at 1.2 give 2.4.
                  c.qBCMono = Currency(2);
                  c.adRemICMS = Currency(1.2);
                  c.vICMSMono = Currency(2.4);
              })},
        {"ICMS15 com redução", normal,
         Icms(TCSTIcms::cst15,
              [](fisnfe::TICMS &c) {
                  // Quantity, rate and reduction are set, with no resulting amount in vICMSMono,
                  // and the note is still expected to be valid and free of alerts.
                  c.qBCMono = Currency(2);
                  c.adRemICMS = Currency(1.2);
                  c.pRedAdRem = Currency(10);
              })},
        {"ICMS53 diferido", normal,
         Icms(TCSTIcms::cst53,
              [](fisnfe::TICMS &c) {
                  // Full deferral, with no rate or amount given for the single-phase tax.
                  c.qBCMono = Currency(2);
                  c.pDif = Currency(100);
              })},
        {"ICMS61", normal, Icms(TCSTIcms::cst61)},
        {"ICMSSN201", simples,
         Csosn(TCSOSNIcms::csosn201,
               [](fisnfe::TICMS &c) {
                   // Csosn sets no own tax; the ST values are the ones from ComST, and pCredSN
                   // adds the credit rate.
                   ComST(c);
                   ComFCPST(c);
                   c.pCredSN = Currency(1.25);
               })},
        {"ICMSSN202", simples, Csosn(TCSOSNIcms::csosn202, ComST)},
        {"ICMSSN500", simples,
         Csosn(TCSOSNIcms::csosn500,
               [](fisnfe::TICMS &c) {
                   c.vBCSTRet = Currency(21);
                   c.pST = Currency(18);
                   c.vICMSSTRet = Currency(3.78);
               })},
        {"ICMSSN900", simples,
         Csosn(TCSOSNIcms::csosn900,
               [](fisnfe::TICMS &c) {
                   // Own base, rate and value are repeated here because Csosn leaves them out,
                   // unlike Icms.
                   c.vBC = Currency(21);
                   c.pICMS = Currency(18);
                   c.vICMS = Currency(3.78);
                   ComST(c);
                   c.pCredSN = Currency(1.25);
               })},
        {"IPI por alíquota e II", normal,
         [](TNFe &n, TImposto &i) {
             // CFOP and destination move together: a CFOP starting with 3 is an entry from abroad,
             // which matches idDest3.
             n.det.Items(0)->prod.CFOP = QStringLiteral("3102");
             n.ide.idDest = TidDest::idDest3;
             i.IPI.CST = TCSTIpi::ipi50;
             i.IPI.vBC = Currency(21);
             i.IPI.pIPI = Currency(10);
             // 10% of 21.
             i.IPI.vIPI = Currency(2.1);
         }},
        {"IPI por quantidade", normal,
         [](TNFe &, TImposto &i) {
             i.IPI.CST = TCSTIpi::ipi99;
             i.IPI.cEnq = QStringLiteral("101");
             // IPI charged by unit: 2 units at 1.5 give 3, with no base or percentage set here.
             i.IPI.qUnid = Currency(2);
             i.IPI.vUnid = Currency(1.5);
             i.IPI.vIPI = Currency(3);
         }},
        {"IPI não tributado", normal, [](TNFe &, TImposto &i) { i.IPI.CST = TCSTIpi::ipi53; }},
        {"PIS e COFINS por quantidade, com ST", normal,
         [](TNFe &, TImposto &i) {
             // Replaced as a whole so that a base or percentage from the reference note cannot sit
             // beside the per-quantity fields. The same is done for COFINS below.
             i.PIS = TPIS();
             i.PIS.CST = TCSTPis::pis03;
             i.PIS.qBCProd = Currency(2);
             i.PIS.vAliqProd = Currency(0.1);
             // 2 units at 0.1; the COFINS value below is likewise 2 at 0.3, which is 0.6.
             i.PIS.vPIS = Currency(0.2);
             i.COFINS = TCOFINS();
             i.COFINS.CST = TCSTCofins::cof49;
             i.COFINS.qBCProd = Currency(2);
             i.COFINS.vAliqProd = Currency(0.3);
             i.COFINS.vCOFINS = Currency(0.6);
             // PIS ST goes by percentage, 21 at 1.65% being 0.3465 and so 0.35, while COFINS ST
             // goes by quantity. One variant thus covers both ways of charging the ST.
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
             // Changes the codes and nothing else, so whatever amounts the reference note holds
             // remain in place while the untaxed groups are written.
             i.PIS.CST = TCSTPis::pis07;
             i.COFINS.CST = TCSTCofins::cof07;
         }},
        {"serviço com ISSQN", normal,
         [](TNFe &, TImposto &i) {
             // A service item carries ISSQN in place of ICMS, so the ICMS group of the reference
             // note is emptied first.
             i.ICMS = fisnfe::TICMS();
             i.IPI.CST = TCSTIpi::ipi53;
             i.ISSQN.vBC = Currency(21);
             i.ISSQN.vAliq = Currency(5);
             // 5% of 21; the amount withheld further down is the same 1.05, meaning the whole tax
             // is retained.
             i.ISSQN.vISSQN = Currency(1.05);
             i.ISSQN.cMunFG = 3550308;
             i.ISSQN.cListServ = QStringLiteral("14.01");
             i.ISSQN.vISSRet = Currency(1.05);
             i.ISSQN.cServico = QStringLiteral("1401");
             i.ISSQN.cMun = 3550308;
         }},
        {"ICMSUFDest", normal,
         [](TNFe &n, TImposto &i) {
             // These three header and item fields describe an interstate sale to a final consumer,
             // the situation in which the tax due to the destination state applies; 6 is the
             // interstate CFOP series.
             n.ide.idDest = TidDest::idDest2;
             n.ide.indFinal = TindFinal::indFinal1;
             n.det.Items(0)->prod.CFOP = QStringLiteral("6108");
             i.ICMSUFDest.vBCUFDest = Currency(21);
             i.ICMSUFDest.pICMSUFDest = Currency(18);
             i.ICMSUFDest.pICMSInter = Currency(12);
             i.ICMSUFDest.pICMSInterPart = Currency(100);
             // The difference between 18% and 12%, applied to 21, is 1.26, and the 100% share
             // gives all of it to the destination state.
             i.ICMSUFDest.vICMSUFDest = Currency(1.26);
         }},
        {"devolução, créditos presumidos, observações e documento referenciado", normal,
         [](TNFe &n, TImposto &) {
             // These groups belong to the item itself rather than to its taxes, so the entry
             // ignores the TImposto argument and goes through the note.
             TDetCollectionItem &d = *n.det.Items(0);
             d.pDevol = Currency(100);
             d.vIPIDevol = Currency(1);
             d.prod.cBenef = QStringLiteral("SP000001");
             // Two entries, so that the repetition of the group is tested and not just its
             // presence. Each amount is 1.5% of 21, that is 0.315, rounded to 0.32.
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
             // The key takes its date from the note's own issue date, so the preparation function
             // must already have run.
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
             // 10% of 21.
             i.IS.vIS = 2.1;
         }},
        {"IBS/CBS 000 com diferimento, devolução e redução, e doação", normal,
         Ibs(TCSTIBSCBS::cstIBSCBS000,
             [](TNFe &, TIBSCBS &t) {
                 // Spreads the optional subgroups over the three taxes: deferral on the state IBS,
                 // refund on the municipal IBS and rate reduction on the CBS.
                 t.indDoacao = TIndicadorEx::iexSim;
                 t.gIBSCBS.vBC = 21;
                 t.gIBSCBS.gIBSUF.pIBSUF = 0.1;
                 t.gIBSCBS.gIBSUF.gDif.pDif = 10;
                 t.gIBSCBS.gIBSUF.gDif.vDif = 0.01;
                 t.gIBSCBS.gIBSMun.gDevTrib.vDevTrib = 0.01;
                 t.gIBSCBS.gCBS.pCBS = 0.9;
                 t.gIBSCBS.gCBS.gRed.pRedAliq = 60;
                 // 0.9 reduced by 60% is 0.36; 0.36% of 21 is 0.0756, which gives the 0.08 in
                 // vCBS.
                 t.gIBSCBS.gCBS.gRed.pAliqEfet = 0.36;
                 t.gIBSCBS.gCBS.vCBS = 0.08;
             })},
        {"IBS/CBS 200 com tributação regular e estorno", normal,
         Ibs(TCSTIBSCBS::cstIBSCBS200,
             [](TNFe &, TIBSCBS &t) {
                 // The regular-taxation group holds a second CST and classification of its own,
                 // here 000 inside an item classified as 200.
                 t.gIBSCBS.gTribRegular.CSTReg = TCSTIBSCBS::cstIBSCBS000;
                 t.gIBSCBS.gTribRegular.cClassTribReg = QStringLiteral("000001");
                 t.gEstornoCred.vIBSEstCred = 1;
             })},
        {"IBS/CBS monofásico", normal,
         Ibs(TCSTIBSCBS::cstIBSCBS620,
             [](TNFe &, TIBSCBS &t) {
                 // 2 units at 0.5 give 1, repeated as the item total. The other single-phase
                 // subgroups are deliberately uneven: some fields of each are set and the rest
                 // stay at their defaults, and the note must still pass without alerts.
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
                 // Each credit is 1% of 21, or 0.21. The IBS puts it in vCredPres and the CBS in
                 // vCredPresCondSus, which covers both alternatives of the amount.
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
                 // Same CST as the previous entry: the group that is filled in makes the
                 // difference, not the code.
                 t.gCredPresIBSZFM.competApur = kMarco2026;
                 t.gCredPresIBSZFM.tpCredPresIBSZFM = TTpCredPresIBSZFM::tpCredPresIBSZFM1;
                 t.gCredPresIBSZFM.vCredPresIBSZFM = 1;
             })},
        {"IBS/CBS na compra governamental", normal,
         Ibs(TCSTIBSCBS::cstIBSCBS000,
             [](TNFe &n, TIBSCBS &) {
                 // The government purchase is declared in the note header, which is why the
                 // callback uses the note and ignores the item's group.
                 n.ide.gCompraGov.tpEnteGov = TtpEnteGov::tpEnteGov1;
                 n.ide.gCompraGov.pRedutor = 10;
                 n.ide.gCompraGov.tpOperGov = TtpOperGov::tpOperGov1;
             })},
        {"IBS/CBS na NFC-e", nfce, Ibs(TCSTIBSCBS::cstIBSCBS550)},
        {"débito de estorno de crédito", normal,
         Ibs(TCSTIBSCBS::cstIBSCBS410,
             [](TNFe &n, TIBSCBS &) {
                 // Purpose and debit type are header fields and are set as a pair.
                 n.ide.finNFe = TfinNFe::finNFe6;
                 n.ide.tpNFDebito = TtpNFDebito::tpNFDebito07;
             })},
        {"3.10: ICMS60, ICMSSN e ICMSUFDest", v310,
         [](TNFe &n, TImposto &i) {
             n.ide.idDest = TidDest::idDest2;
             n.ide.indFinal = TindFinal::indFinal1;
             n.det.Items(0)->prod.CFOP = QStringLiteral("6108");
             // Same immediate call as in the 4.00 variant of ICMS60, but with the retained ST
             // values instead of the retained FCP.
             Icms(TCSTIcms::cst60, [](fisnfe::TICMS &c) {
                 c.vBCSTRet = Currency(21);
                 c.vICMSSTRet = Currency(3.78);
             })(n, i);
             // Partly filled on purpose of the case: the destination rate and the resulting
             // amounts are left at their defaults.
             i.ICMSUFDest.vBCUFDest = Currency(21);
             i.ICMSUFDest.pICMSInter = Currency(12);
             i.ICMSUFDest.pICMSInterPart = Currency(60);
         }},
        {"3.10: serviço", v310,
         [](TNFe &, TImposto &i) {
             i.ICMS = fisnfe::TICMS();
             i.ISSQN.vBC = Currency(21);
             i.ISSQN.vAliq = Currency(5);
             i.ISSQN.vISSQN = Currency(1.05);
             i.ISSQN.cMunFG = 3550308;
             i.ISSQN.cListServ = QStringLiteral("14.01");
         }},
    };
}

namespace {

TEST(NFeXmlWriterSchema, EveryItemTaxGroupIsValid)
{
    // Stops the test at once when the schemas are not installed, instead of failing once per
    // variant. It looks for the 4.00 note schema alone, although some variants use the 3.10 one.
    ASSERT_TRUE(QFile::exists(kPastaSchemasEscrita + QStringLiteral("/nfe_v4.00.xsd")))
        << "scripts/install-deps busca os schemas";
    for (const TVariante &v : VariantesDosImpostos()) {
        SCOPED_TRACE(v.nome);
        TNFe nfe;
        // Preparation comes first because the adjustment edits item 0, which has to exist by then.
        // Each round uses a fresh note, so variants cannot affect one another.
        v.preparar(nfe, 1);
        v.ajuste(nfe, nfe.det.Items(0)->imposto);
        const TValidacao r = ValidarNota(nfe);
        EXPECT_TRUE(r.valido) << r.erro.toStdString();
        // An empty list is expected: a valid note must also raise no writer alert.
        EXPECT_TRUE(AlertasIguais(r.alertas, {}));
    }
}

// Written, signed, valid against its schema and accepted by xmlsec1, as NFe and as nfeProc.
void EsperarValidaEAssinada(TNFe &nfe, const std::function<void(TNFeXmlWriter &)> &escritor = {})
{
    // The order matters: Autorizar changes the note in place, so the plain form has to be checked
    // first. The caller's note is left authorised afterwards.
    for (const bool processada : {false, true}) {
        SCOPED_TRACE(processada ? "nfeProc" : "NFe");
        if (processada)
            Autorizar(nfe);
        const TValidacao r = ValidarNota(nfe, escritor);
        EXPECT_TRUE(r.valido) << r.erro.toStdString();
        EXPECT_TRUE(AlertasIguais(r.alertas, {}));
        QString saida;
        // An independent check of the signature, by a tool other than the library that made it;
        // its output is shown when it refuses the document.
        EXPECT_TRUE(XmlSecVerifica(r.assinado, QStringLiteral("infNFe"), &saida))
            << saida.toStdString();
        // Ties the root element to the pass: nfeProc must open the document, directly or right
        // after an XML declaration, when authorised and must be absent from both places otherwise.
        EXPECT_EQ(r.assinado.startsWith(QStringLiteral("<nfeProc")) ||
                      r.assinado.contains(QStringLiteral("?><nfeProc")),
                  processada);
    }
}

TEST(NFeXmlWriterSchema, ReferenceNotesAreValidAndSigned)
{
    // A missing xmlsec1 is a failure here, not a skip, since the signature checks below depend on
    // it.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xmlsec1")).isEmpty());
    const std::pair<const char *, void (*)(TNFe &, int)> notas[] = {
        {"regime normal", &PrepararNFeRegimeNormal},
        {"NFC-e", &PrepararNFCe},
        {"Simples Nacional", &PrepararNFeSimplesNacional},
        {"3.10", &PrepararNFe310},
    };
    for (const auto &[nome, preparar] : notas) {
        SCOPED_TRACE(nome);
        TNFe nfe;
        preparar(nfe, 3);
        EsperarValidaEAssinada(nfe);
    }
}

} // namespace

// Variants of the note groups: totals, billing and payment, transport, closing groups.
std::vector<TVarianteNota> VariantesDaNota()
{
    // These entries adjust the note as a whole; their adjustment takes no item argument, so the
    // few that need the item fetch it themselves.
    auto normal = &PrepararNFeRegimeNormal;
    auto nfce = &PrepararNFCe;
    auto v310 = &PrepararNFe310;
    // Key of another note, used as the reference in the advance-payment entry. It has a fixed
    // date, so it does not depend on the note under test.
    const QString outraChave =
        MontarChaveAcesso(35, QStringLiteral("12345678000195"), 1,
                          QDateTime(QDate(2024, 11, 1), QTime(9, 0)), 7, 1, 1234, 55);
    return {
        {"totais de serviço, retenções, imposto seletivo e IBS/CBS", normal,
         [](TNFe &n) {
             // The item receives an IBS/CBS group too, so the IBS/CBS totals below have an item
             // that carries the tax.
             TImposto &i = n.det.Items(0)->imposto;
             i.IBSCBS.CST = TCSTIBSCBS::cstIBSCBS000;
             i.IBSCBS.cClassTrib = QStringLiteral("000001");
             i.IBSCBS.gIBSCBS.vBC = 21;
             TTotal &t = n.total;
             t.ISSQNtot.vServ = Currency(10);
             t.ISSQNtot.vBC = Currency(10);
             // 5% of 10. The amount withheld below is the full 0.5.
             t.ISSQNtot.vISS = Currency(0.5);
             t.ISSQNtot.dCompet = QDateTime(QDate(2024, 12, 10), QTime(0, 0));
             t.ISSQNtot.vDeducao = Currency(1);
             t.ISSQNtot.vISSRet = Currency(0.5);
             t.ISSQNtot.cRegTrib = TRegTribISSQN::cRegTrib6;
             t.retTrib.vRetPrev = Currency(1.5);
             t.retTrib.vBCIRRF = Currency(10);
             t.ISTot.vIS = 2.1;
             t.IBSCBSTot.vBCIBSCBS = 21;
             t.IBSCBSTot.gIBS.gIBSUF.vDif = 0.01;
             t.IBSCBSTot.gIBS.gIBSUF.vIBSUF = 0.02;
             t.IBSCBSTot.gIBS.vIBS = 0.02;
             t.IBSCBSTot.gCBS.vCBS = 0.19;
             t.IBSCBSTot.gMono.vIBSMono = 1;
             t.IBSCBSTot.gEstornoCred.vIBSEstCred = 1;
             t.vNFTot = 1234.5;
         }},
        {"fatura, duplicatas, cartão, troco e intermediador", normal,
         [](TNFe &n) {
             // Goes with infIntermed at the end of this entry, which identifies the intermediary
             // announced here.
             n.ide.indIntermed = TindIntermed::indIntermed1;
             n.cobr.fat.nFat = QStringLiteral("001");
             n.cobr.fat.vOrig = Currency(63);
             n.cobr.fat.vLiq = Currency(63);
             // k supplies both the number and the due month: 001 falls due on 10 January 2025 and
             // 002 on 10 February. Two instalments of 31.5 add up to the 63 of the invoice.
             for (int k = 1; k <= 2; ++k) {
                 TDupCollectionItem *d = n.cobr.dup.New();
                 d->nDup = QStringLiteral("00%1").arg(k);
                 d->dVenc = QDateTime(QDate(2025, k, 10), QTime(0, 0));
                 d->vDup = Currency(31.5);
             }
             // The first payment comes from the reference note and keeps its amount; it is turned
             // into a card payment with the acquirer's details.
             TpagCollectionItem &p = *n.pag.Items(0);
             p.indPag = TfisIndicadorPagamento::indPag1;
             p.tPag = TFormaPagamento::fpCartaoCredito;
             p.tpIntegra = TtpIntegra::tpIntegra1;
             p.CNPJ = QStringLiteral("11222333000181");
             p.tBand = TtBand::tBand01;
             p.cAut = QStringLiteral("123456");
             TpagCollectionItem *q = n.pag.New();
             q->tPag = TFormaPagamento::fpDinheiro;
             // The 5 paid in cash is matched by the change of 5 below, so this payment leaves the
             // net amount as it was.
             q->vPag = Currency(5);
             q->CNPJPag = QStringLiteral("12345678000195");
             q->UFPag = QStringLiteral("SP");
             n.pag.vTroco = Currency(5);
             n.infIntermed.CNPJ = QStringLiteral("11222333000181");
             n.infIntermed.idCadIntTran = QStringLiteral("LOJA TESTE");
         }},
        {"transporte com transportadora, retenção, veículo, reboques e volumes", normal,
         [](TNFe &n) {
             TTransp &t = n.transp;
             t.modFrete = TmodFrete::modFrete0;
             t.transporta.CNPJCPF = QStringLiteral("11222333000181");
             t.transporta.xNome = QStringLiteral("TRANSPORTADORA TESTE");
             t.transporta.IE = QStringLiteral("ISENTO");
             t.transporta.xEnder = QStringLiteral("RUA DO FRETE, 1");
             t.transporta.xMun = QStringLiteral("SAO PAULO");
             t.transporta.UF = QStringLiteral("SP");
             t.retTransp.vServ = Currency(100);
             t.retTransp.vBCRet = Currency(100);
             t.retTransp.pICMSRet = Currency(12);
             // 12% of 100.
             t.retTransp.vICMSRet = Currency(12);
             t.retTransp.CFOP = QStringLiteral("5353");
             t.retTransp.cMunFG = 3550308;
             t.veicTransp.placa = QStringLiteral("ABC1D23");
             t.veicTransp.UF = QStringLiteral("SP");
             t.veicTransp.RNTC = QStringLiteral("12345678");
             for (int k = 0; k < 2; ++k) {
                 TReboqueCollectionItem *r = t.reboque.New();
                 // Gives XYZ9A80 and XYZ9A81, so the two trailers can be told apart in the output.
                 r->placa = QStringLiteral("XYZ9A8%1").arg(k);
                 r->UF = QStringLiteral("MG");
             }
             TVolCollectionItem *v = t.vol.New();
             v->qVol = 3;
             v->esp = QStringLiteral("CAIXA");
             v->pesoL = Currency(1.5);
             v->pesoB = Currency(1.75);
             v->lacres.New()->nLacre = QStringLiteral("L001");
             // A second volume with nothing filled in: the writer has to cope with an empty entry,
             // and the note must stay valid without alerts.
             t.vol.New();
         }},
        {"transporte por vagão, com CPF", normal,
         [](TNFe &n) {
             n.transp.modFrete = TmodFrete::modFrete1;
             // The same field takes either document: this one has the 11 digits of a CPF, while
             // the previous entry uses the 14 of a CNPJ.
             n.transp.transporta.CNPJCPF = QStringLiteral("12345678909");
             // The schema treats the railway wagon as an alternative to the vehicle and trailers,
             // hence a separate entry; the ferry, a third alternative, is in the 3.10 one.
             n.transp.vagao = QStringLiteral("VAGAO 12");
         }},
        {"informações adicionais, exportação, compra, cana e responsável técnico", normal,
         [](TNFe &n) {
             TInfAdic &a = n.infAdic;
             a.infAdFisco = QStringLiteral("INFORMACAO AO FISCO");
             TobsContCollectionItem *c = a.obsCont.New();
             c->xCampo = QStringLiteral("PEDIDO");
             c->xTexto = QStringLiteral("123");
             TobsFiscoCollectionItem *f = a.obsFisco.New();
             f->xCampo = QStringLiteral("REGIME");
             f->xTexto = QStringLiteral("ESPECIAL");
             TprocRefCollectionItem *p = a.procRef.New();
             p->nProc = QStringLiteral("PROC-1");
             p->indProc = TindProc::indProc0;
             p->tpAto = TtpAto::tpAto08;
             // The second process has just its number, in contrast to the first, which also states
             // origin and type of act.
             a.procRef.New()->nProc = QStringLiteral("PROC-2");
             n.exporta.UFSaidaPais = QStringLiteral("SP");
             n.exporta.xLocExporta = QStringLiteral("PORTO DE SANTOS");
             n.exporta.xLocDespacho = QStringLiteral("RECINTO 1");
             n.compra.xNEmp = QStringLiteral("EMP-1");
             n.compra.xPed = QStringLiteral("PED-1");
             n.cana.safra = QStringLiteral("2024/2025");
             n.cana.ref = QStringLiteral("12/2024");
             // Two deliveries of 10.5 make the 21 of the month's total.
             for (int dia : {1, 2}) {
                 TForDiaCollectionItem *d = n.cana.forDia.New();
                 d->dia = dia;
                 d->qtde = Currency(10.5);
             }
             n.cana.qTotMes = 21;
             n.cana.qTotGer = 21;
             TDeducCollectionItem *d = n.cana.deduc.New();
             d->xDed = QStringLiteral("TAXA");
             d->vDed = Currency(1);
             n.cana.vFor = Currency(100);
             n.cana.vTotDed = Currency(1);
             // 100 less the deduction of 1.
             n.cana.vLiqFor = Currency(99);
             n.infRespTec.CNPJ = QStringLiteral("11222333000181");
             n.infRespTec.xContato = QStringLiteral("RESPONSAVEL");
             n.infRespTec.email = QStringLiteral("fiscal@example.com");
             n.infRespTec.fone = QStringLiteral("1133334444");
         }},
        {"compra governamental e pagamento antecipado", normal,
         [=](TNFe &n) {
             TImposto &i = n.det.Items(0)->imposto;
             i.IBSCBS.CST = TCSTIBSCBS::cstIBSCBS000;
             i.IBSCBS.cClassTrib = QStringLiteral("000001");
             n.ide.gCompraGov.tpEnteGov = TtpEnteGov::tpEnteGov1;
             n.ide.gCompraGov.pRedutor = 10;
             n.ide.gCompraGov.tpOperGov = TtpOperGov::tpOperGov1;
             n.ide.gPagAntecipado.refNFe.New()->chave = outraChave;
         }},
        {"NFC-e com dois pagamentos", nfce,
         [](TNFe &n) {
             // The reference payment is lowered to 40 so that the added card payment of 23 brings
             // the sum to 63.
             n.pag.Items(0)->vPag = Currency(40);
             TpagCollectionItem *p = n.pag.New();
             p->tPag = TFormaPagamento::fpCartaoDebito;
             p->vPag = Currency(23);
             p->tpIntegra = TtpIntegra::tpIntegra2;
             p->tBand = TtBand::tBand02;
         }},
        {"3.10: serviço, duplicata sem número, exportação e transporte", v310,
         [](TNFe &n) {
             n.total.ISSQNtot.vServ = Currency(10);
             n.total.ISSQNtot.dCompet = QDateTime(QDate(2024, 12, 10), QTime(0, 0));
             // An instalment with an amount but neither number nor due date, which must be
             // accepted without an alert.
             n.cobr.dup.New()->vDup = Currency(63);
             n.exporta.UFSaidaPais = QStringLiteral("SP");
             n.exporta.xLocExporta = QStringLiteral("PORTO DE SANTOS");
             n.exporta.xLocDespacho = QStringLiteral("RECINTO 1");
             n.transp.balsa = QStringLiteral("BALSA 3");
             n.infRespTec.CNPJ = QStringLiteral("11222333000181");
         }},
        {"3.10: NFC-e com dois pagamentos", nfce,
         [](TNFe &n) {
             // The NFC-e preparer is reused and its version lowered afterwards; SchemaNFe then
             // selects the 3.10 schema, since 3.10 is below 4.0.
             n.infNFe.versao = 3.10;
             // Empties both barcode fields on every item, so whatever the preparer put there does
             // not reach the 3.10 schema.
             for (const auto &d : n.det) {
                 d->prod.cEAN.clear();
                 d->prod.cEANTrib.clear();
             }
             n.pag.Items(0)->vPag = Currency(40);
             n.pag.New()->vPag = Currency(23);
         }},
    };
}

namespace {

TEST(NFeXmlWriterSchema, EveryNoteGroupIsValid)
{
    for (const TVarianteNota &v : VariantesDaNota()) {
        SCOPED_TRACE(v.nome);
        TNFe nfe;
        v.preparar(nfe, 3);
        v.ajuste(nfe);
        // Every variant is checked twice, plain and authorised, and each pass builds its own
        // writer, so this callback runs once per pass.
        EsperarValidaEAssinada(nfe, [](TNFeXmlWriter &w) {
            // The identifier and the code are set as a pair, for all variants, including those
            // that do not fill infRespTec themselves.
            w.IdCSRT = 1;
            w.CSRT = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
        });
    }
}

// The schema refuses what the alerts name: a CST without a group and a missing required value.
TEST(NFeXmlWriterSchema, RefusedNotesNameTheField)
{
    {
        TNFe nfe;
        PrepararNFeRegimeNormal(nfe, 1);
        // The note is otherwise the valid reference one, so the refusal can be put down to this
        // code.
        nfe.det.Items(0)->imposto.ICMS.CST = TCSTIcms::cst45;
        const TValidacao r = ValidarNota(nfe);
        EXPECT_FALSE(r.valido);
        EXPECT_TRUE(r.erro.contains(QStringLiteral("ICMS"))) << r.erro.toStdString();
        // An ASSERT, because the next lines read alertas[0] and must not run on an empty list.
        ASSERT_EQ(r.alertas.size(), 1) << r.alertas.join(u'\n').toStdString();
        EXPECT_TRUE(r.alertas[0].contains(QStringLiteral("/CST(")));
        EXPECT_TRUE(r.alertas[0].endsWith(QStringLiteral("Conteúdo inválido.")));
    }
    {
        TNFe nfe;
        PrepararNFeRegimeNormal(nfe, 1);
        // One required value is removed from a valid note; both sides must name it, the schema by
        // its element and the writer by its field code and description.
        nfe.emit.xNome.clear();
        const TValidacao r = ValidarNota(nfe);
        EXPECT_FALSE(r.valido);
        EXPECT_TRUE(r.erro.contains(QStringLiteral("xNome"))) << r.erro.toStdString();
        // Compares the whole list, so an extra alert would fail the test as surely as a missing
        // one.
        EXPECT_TRUE(AlertasIguais(
            r.alertas, {Alerta("C03", "xNome", "Razão social ou Nome", "Nenhum valor informado")}));
    }
}

} // namespace
