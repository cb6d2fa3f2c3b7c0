// The item taxes of the NF-e writer, group by group: one table of cases per group, each case a
// change to the reference note and what the group then holds (its children, some texts, the
// alerts of the whole note).

#include "documents/core/FisDFeUtil.h"
#include "documents/nfe/tests/EscritaNFeTeste.h"
#include "documents/nfe/tests/NotasReferencia.h"

#include <gtest/gtest.h>

namespace {

using TPreparar = std::function<void(TNFe &, TImposto &, TNFeXmlWriterOptions &)>;

// The group is not written.
const QStringList kAusente{QStringLiteral("(ausente)")};

// Cases are built by position, so the member order is part of every table: a case that expects
// alerts but no texts must still write {} for textos. The two defaults let the shorter cases stop
// after filhos.
struct TCasoImposto
{
    // Appears only in the output of a failed check, through SCOPED_TRACE.
    const char *caso;
    // Runs after the item's taxes were cleared and before the XML is written. It receives the
    // whole note, the taxes of its first item and the options of the very writer that will be run.
    TPreparar preparar;
    // The group looked at, from the note's root ("infNFe/det/imposto/ICMS/ICMS00").
    const char *grupo;
    // Its element children in order, or kAusente.
    QStringList filhos;
    // Texts by path inside the group.
    QList<std::pair<const char *, const char *>> textos = {};
    // Left out, it still demands something: the note must then raise no alert at all, not even
    // from a group the case does not look at.
    QStringList alertas = {};
};

// The reference note of the normal regime, one item whose taxes are cleared before the case
// fills them (PIS and COFINS then write their zero rate groups).
void Conferir(const TCasoImposto &c)
{
    // All cases of a table share the same EXPECT lines, so without the trace a failure would not
    // tell which case it came from.
    SCOPED_TRACE(c.caso);
    TNFe nfe;
    PrepararNFeRegimeNormal(nfe);
    // A reference into the note, not a copy: what the case changes through imp is what the writer
    // later reads. It needs the reference note to have at least one item.
    TImposto &imp = nfe.det.Items(0)->imposto;
    // Wipes the taxes of the reference item so that a group holds only defaults and what the case
    // sets. It has to come before preparar, or it would erase the case itself.
    imp = TImposto();
    // Built before preparar because the case needs this writer's options. The note is therefore
    // changed after the writer was constructed, and the tables depend on GerarXml reading the note
    // as it stands when called.
    TNFeXmlWriter w(nfe);
    c.preparar(nfe, imp, w.Opcoes());
    w.GerarXml();
    const QString xml = w.Document().SaveToString();
    const QString grupo = QString::fromLatin1(c.grupo);
    // kAusente and an empty list ask for different things. With kAusente the element must not
    // exist; with {} it must exist once and have no element children, as the imposto of "compra
    // governamental tipo 2" does.
    if (c.filhos == kAusente) {
        EXPECT_EQ(ContarElementos(xml, grupo), 0) << qPrintable(SubarvoreDe(xml, grupo));
    } else {
        // Exactly one is required, so a group written twice fails here even when its children are
        // right. EXPECT does not stop the function: children, texts and alerts are still compared
        // and reported after a failure.
        EXPECT_EQ(ContarElementos(xml, grupo), 1);
        EXPECT_EQ(FilhosDe(xml, grupo), c.filhos) << qPrintable(SubarvoreDe(xml, grupo));
    }
    // Paths are relative to the group: "IPITrib/CST" under "infNFe/det/imposto/IPI" reads the CST
    // two levels down. An expected "" also equals a null QString, so it is the list in filhos that
    // proves an empty element was really written.
    for (const auto &[caminho, texto] : c.textos)
        EXPECT_EQ(TextoDe(xml, grupo + u'/' + QLatin1String(caminho)), QString::fromUtf8(texto))
            << caminho;
    // Compared in all cases, also those whose group is absent, so a group left out by the writer
    // must be left out without an alert unless the case names one.
    EXPECT_TRUE(AlertasIguais(w.ListaDeAlertas(), c.alertas));
}

// Runs a whole table inside one TEST. Each case gets its own note and writer in Conferir, so the
// order of the cases does not matter and a failed one does not keep the following ones from
// running.
void ConferirTodos(std::initializer_list<TCasoImposto> casos)
{
    for (const TCasoImposto &c : casos)
        Conferir(c);
}

// Expected where a required value is empty and the element is written all the same, for example
// UFST "" or competApur "".
const QString kSemValor = QStringLiteral("Nenhum valor informado");
// Expected where a value is there but not accepted: a CST or CSOSN without a group, municipality
// 0, a service code outside the list, a key with a wrong check digit.
const QString kInvalido = QStringLiteral("Conteúdo inválido");

// A key of an NF-e of the reference issuer.
QString ChaveValida()
{
    // Date, time and numbers are fixed, and the time is given in UTC, so the key does not change
    // with the day or the time zone of the machine that runs the tests.
    return MontarChaveAcesso(35, QStringLiteral("12345678000195"), 1,
                             QDateTime(QDate(2024, 12, 1), QTime(10, 0), Qt::UTC), 7, 1, 1234, 55);
}

// imposto --------------------------------------------------------------------------------------

TEST(NFeXmlWriterImpostos, WhichGroupsAnItemGets)
{
    // Looks at the parent of the tax groups, so here filhos lists which groups were written and in
    // what order, not what they contain.
    const char *imposto = "infNFe/det/imposto";
    // Returns a preparation step for one credit type; tipo is captured by value because the outer
    // call is over when the step runs. ICMS.CST is deliberately left unset: type 01 raises no
    // alert because the classic groups are skipped, while type 03 reaches ICMS and gets the N12
    // alert.
    auto credito = [](TtpNFCredito tipo) {
        return [tipo](TNFe &n, TImposto &i, TNFeXmlWriterOptions &) {
            n.ide.finNFe = TfinNFe::finNFe5;
            n.ide.tpNFCredito = tipo;
            i.vTotTrib = Currency(4.5);
            i.IBSCBS.CST = TCSTIBSCBS::cstIBSCBS000;
            i.IBSCBS.cClassTrib = QStringLiteral("000001");
        };
    };
    // Builds an item with ISSQN values and no ICMS.CST. If the writer takes the ICMS path instead
    // of the service path, that shows twice: ICMS appears among the children and the N12 alert is
    // raised.
    auto servico = [](double versao, bool situacao) {
        return [=](TNFe &n, TImposto &i, TNFeXmlWriterOptions &) {
            n.infNFe.versao = versao;
            // The list code changes its form with the layout: 4.0 takes "14.01" with the dot, 3.0
            // and 2.0 take "1401" without it.
            i.ISSQN.cListServ = versao >= 3.1 ? QStringLiteral("14.01") : QStringLiteral("1401");
            i.ISSQN.vBC = Currency(100);
            i.ISSQN.cMunFG = 3550308;
            // Filled in all the service cases to show which versions keep it: IPI is expected in
            // 3.00 and 4.00 and dropped in 2.00, although the model holds the same CST.
            i.IPI.CST = TCSTIpi::ipi53;
            // Decides the path in 3.00: with cSitTrib the item gets ISSQN, without it the item
            // falls back to ICMS even though vBC is 100. In 4.00 the group is written without it.
            if (situacao)
                i.ISSQN.cSitTrib = TcSitTribISSQN::cSitTribN;
        };
    };
    ConferirTodos({
        {"nota comum",
         [](TNFe &, TImposto &i, TNFeXmlWriterOptions &) {
             // A valid CST keeps the N12 alert away, since the alerts of the whole note are
             // compared. The same line serves this purpose in most tables below, where ICMS is not
             // the subject.
             i.ICMS.CST = TCSTIcms::cst00;
             // This one value is enough to bring ICMSUFDest; its other fields stay at zero.
             i.ICMSUFDest.pICMSInterPart = Currency(100);
         },
         imposto,
         {"ICMS", "PIS", "COFINS", "ICMSUFDest"}},
        {"crédito 01: só a reforma",
         credito(TtpNFCredito::tpNFCredito01),
         imposto,
         {"vTotTrib", "IBSCBS"},
         {{"vTotTrib", "4.50"}}},
        {"crédito 03: também os clássicos",
         credito(TtpNFCredito::tpNFCredito03),
         imposto,
         {"vTotTrib", "ICMS", "PIS", "COFINS", "IBSCBS"},
         {},
         {Alerta("N12", "CST", "Código da situação tributária", kInvalido)}},
        {"débito 07",
         [](TNFe &n, TImposto &i, TNFeXmlWriterOptions &) {
             // Unlike credit type 01, this debit type keeps the classic groups. IBSCBS stays out
             // because its CST is not set; the debit 07 case of the reform table sets it and gets
             // gEstornoCred.
             n.ide.finNFe = TfinNFe::finNFe6;
             n.ide.tpNFDebito = TtpNFDebito::tpNFDebito07;
             i.ICMS.CST = TCSTIcms::cst41;
         },
         imposto,
         {"ICMS", "PIS", "COFINS"}},
        {"compra governamental tipo 2",
         [](TNFe &n, TImposto &, TNFeXmlWriterOptions &) {
             // Operation type 2 leaves imposto present but empty. ICMS.CST is unset here and still
             // no N12 alert is expected, so the ICMS path is not even entered. Type 1 behaves
             // differently: see compraGov in the reform table.
             n.ide.gCompraGov.tpEnteGov = TtpEnteGov::tpEnteGov1;
             n.ide.gCompraGov.tpOperGov = TtpOperGov::tpOperGov2;
         },
         imposto,
         {}},
        {"serviço 4.00", servico(4.0, false), imposto, {"IPI", "ISSQN", "PIS", "COFINS"}},
        {"serviço 3.00 sem situação",
         servico(3.0, false),
         imposto,
         {"ICMS", "IPI", "PIS", "COFINS"},
         {},
         {Alerta("N12", "CST", "Código da situação tributária", kInvalido)}},
        {"serviço 3.00 com situação",
         servico(3.0, true),
         imposto,
         {"IPI", "ISSQN", "PIS", "COFINS"}},
        {"serviço 2.00: sem IPI", servico(2.0, true), imposto, {"ISSQN", "PIS", "COFINS"}},
    });
}

// The import tax comes with a CFOP of import even at zero; the service path above writes II
// only because 3.00 is not a service layout without the situation. Here: II proper.
TEST(NFeXmlWriterImpostos, ImportTax)
{
    // Only II is looked at here; the other groups of the item matter only through the alerts they
    // might raise.
    const char *ii = "infNFe/det/imposto/II";
    ConferirTodos({
        {"CFOP de importação",
         [](TNFe &n, TImposto &i, TNFeXmlWriterOptions &) {
             i.ICMS.CST = TCSTIcms::cst00;
             // The CFOP alone brings the group: no II value is set, and all four children are
             // expected with zeros. The next case keeps the CFOP of the reference note and the
             // same zeros, and gets no II.
             n.det.Items(0)->prod.CFOP = QStringLiteral("3102");
         },
         ii,
         {"vBC", "vDespAdu", "vII", "vIOF"},
         {{"vBC", "0.00"}, {"vIOF", "0.00"}}},
        {"CFOP interno sem valores",
         [](TNFe &, TImposto &i, TNFeXmlWriterOptions &) { i.ICMS.CST = TCSTIcms::cst00; }, ii,
         kAusente},
        {"vIOF leva o ID de vII",
         [](TNFe &, TImposto &i, TNFeXmlWriterOptions &) {
             i.ICMS.CST = TCSTIcms::cst00;
             // One nonzero value brings the group without an import CFOP. The number is too long
             // for the field, yet it is written in full, "10000000000000.00"; the alert only
             // reports it, and quotes the number without decimals.
             i.II.vIOF = Currency(1e13);
         },
         ii,
         {"vBC", "vDespAdu", "vII", "vIOF"},
         {{"vIOF", "10000000000000.00"}},
         {Alerta("P04", "vIOF", "Valor do Imposto sobre operações Financeiras",
                 "Tamanho maior que o máximo permitido [10000000000000]")}},
    });
}

// ICMS of the normal regime -------------------------------------------------------------------

TEST(NFeXmlWriterImpostos, ICMSOfTheNormalRegime)
{
    // Common start of most cases: layout version, CST and a consistent own tax, base 100 at 18%
    // giving 18. The optional f runs last, so it can add to these values or replace them. Cases
    // that need zeros, another state or the writer options do not use it and set the note
    // directly.
    auto cst = [](TCSTIcms c, double versao, std::function<void(fisnfe::TICMS &)> f = {}) {
        return [=](TNFe &n, TImposto &i, TNFeXmlWriterOptions &) {
            // The version changes both format and content. The rate 18 is written "18.0000" in
            // 4.00 and 3.10 but "18.00" in 3.00, and a pFCP of 2 is written in 4.00 and ignored in
            // 3.10.
            n.infNFe.versao = versao;
            // The CST does not name the element one to one. cst41 and cst50 are written in ICMS40,
            // cst10Part in ICMSPart, and cst60Rep in ICMS60 under 3.10 but in ICMSST under 4.00.
            // For cst45 and cst90OutraUF the ICMS element is left empty and N12 is raised.
            i.ICMS.CST = c;
            i.ICMS.modBC = TmodBC::modBC3;
            i.ICMS.vBC = Currency(100);
            i.ICMS.pICMS = Currency(18);
            i.ICMS.vICMS = Currency(18);
            if (f)
                f(i.ICMS);
        };
    };
    const char *icms00 = "infNFe/det/imposto/ICMS/ICMS00";
    // The order is that of the XML, and the lists are compared in order, so a swapped pair of
    // elements fails as much as a missing one.
    const QStringList proprio{"orig", "CST", "modBC", "vBC", "pICMS", "vICMS"};
    // Holds no pMVAST, which is written only in some cases. The CST 70 case inserts it after the
    // first name: mid(0, 1) gives modBCST, then comes pMVAST, then mid(1) gives the remaining
    // three.
    const QStringList st{"modBCST", "vBCST", "pICMSST", "vICMSST"};
    // Numbers that fit the own tax set by cst: base 100 plus a 40% margin gives 140, 18% of 140 is
    // 25.20, and less the own 18.00 leaves 7.20.
    auto comST = [](fisnfe::TICMS &c) {
        c.modBCST = TmodBCST::modBCST4;
        c.pMVAST = Currency(40);
        c.vBCST = Currency(140);
        c.pICMSST = Currency(18);
        c.vICMSST = Currency(7.2);
    };
    ConferirTodos({
        {"00 sem FCP",
         cst(TCSTIcms::cst00, 4.0),
         icms00,
         proprio,
         {{"CST", "00"}, {"modBC", "3"}, {"pICMS", "18.0000"}, {"vICMS", "18.00"}}},
        {"00 com pFCP e vFCP zero",
         cst(TCSTIcms::cst00, 4.0, [](fisnfe::TICMS &c) { c.pFCP = 2; }),
         icms00,
         proprio + QStringList{"pFCP", "vFCP"},
         {{"pFCP", "2.0000"}, {"vFCP", "0.00"}}},
        {"00 em 3.10: sem FCP, taxa de quatro casas",
         cst(TCSTIcms::cst00, 3.10, [](fisnfe::TICMS &c) { c.pFCP = 2; }),
         icms00,
         proprio,
         {{"pICMS", "18.0000"}}},
        {"00 em 3.00: duas casas",
         cst(TCSTIcms::cst00, 3.0),
         icms00,
         proprio,
         {{"pICMS", "18.00"}}},
        {"10: pRedBC só com partilha",
         cst(TCSTIcms::cst10, 4.0,
             [&](fisnfe::TICMS &c) {
                 // comST is reached through a reference capture. That holds because ConferirTodos
                 // runs the whole table before returning, while comST is still in scope.
                 comST(c);
                 // Set although it is not expected in the output: without UFST, ICMS10 leaves
                 // pRedBC out and raises no alert. The next case uses the same value and gets it.
                 c.pRedBC = Currency(12.5);
             }),
         "infNFe/det/imposto/ICMS/ICMS10",
         QStringList{"orig", "CST", "modBC", "vBC", "pICMS", "vICMS", "modBCST", "pMVAST", "vBCST",
                     "pICMSST", "vICMSST"},
         {{"pMVAST", "40.0000"}}},
        {"10 com UF do ST: pRedBC de duas casas e bloco da partilha",
         cst(TCSTIcms::cst10, 4.0,
             [&](fisnfe::TICMS &c) {
                 comST(c);
                 c.pRedBC = Currency(12.5);
                 // The only difference from the case before, and it changes three things: pRedBC
                 // appears, with two decimals ("12.50"), and pBCOp and UFST close the group, pBCOp
                 // even at zero. With cst10Part the closing pair is written even without a state,
                 // as an empty UFST with the N24 alert.
                 c.UFST = QStringLiteral("MG");
             }),
         "infNFe/det/imposto/ICMS/ICMS10",
         QStringList{"orig", "CST", "modBC", "vBC", "pRedBC", "pICMS", "vICMS", "modBCST", "pMVAST",
                     "vBCST", "pICMSST", "vICMSST", "pBCOp", "UFST"},
         {{"pRedBC", "12.50"}, {"pBCOp", "0.0000"}, {"UFST", "MG"}}},
        {"10 partilha sem UF do ST",
         cst(TCSTIcms::cst10Part, 4.0, comST),
         "infNFe/det/imposto/ICMS/ICMSPart",
         QStringList{"orig", "CST", "modBC", "vBC", "pICMS", "vICMS", "modBCST", "pMVAST", "vBCST",
                     "pICMSST", "vICMSST", "pBCOp", "UFST"},
         {{"CST", "10"}, {"UFST", ""}},
         {Alerta("N24", "UFST", "UF para qual é devido o ICMS ST", kSemValor)}},
        {"20 com desoneração em 3.10",
         cst(TCSTIcms::cst20, 3.10,
             [](fisnfe::TICMS &c) {
                 c.pRedBC = Currency(10);
                 c.vICMSDeson = Currency(5);
                 c.motDesICMS = TmotDesICMS::motDesICMS9;
                 // Set to show that 3.10 leaves it out: the expected list ends at motDesICMS. In
                 // 4.00 the indicator is written, as the cst20Part and cst41 cases show.
                 c.indDeduzDeson = TIndicadorEx::iexSim;
             }),
         "infNFe/det/imposto/ICMS/ICMS20",
         QStringList{"orig", "CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMS", "vICMSDeson",
                     "motDesICMS"},
         {{"pRedBC", "10.0000"}, {"motDesICMS", "9"}}},
        {"20 partilha: ICMS20, desoneração só em 4.00",
         cst(TCSTIcms::cst20Part, 3.10, [](fisnfe::TICMS &c) { c.vICMSDeson = Currency(5); }),
         "infNFe/det/imposto/ICMS/ICMS20",
         QStringList{"orig", "CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMS"},
         {{"CST", "20"}}},
        {"20 partilha em 4.00",
         cst(TCSTIcms::cst20Part, 4.0,
             [](fisnfe::TICMS &c) {
                 // The same value under 3.10, one case above, writes nothing of the relief; in
                 // 4.00 it brings all three elements. motDesICMS is left at its default here and
                 // raises no alert, unlike motDesICMSNenhum in the CST 41 case.
                 c.vICMSDeson = Currency(5);
                 // A "no" is an answer and not a missing value: the element is written with "0".
                 c.indDeduzDeson = TIndicadorEx::iexNao;
             }),
         "infNFe/det/imposto/ICMS/ICMS20",
         QStringList{"orig", "CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMS", "vICMSDeson",
                     "motDesICMS", "indDeduzDeson"},
         {{"indDeduzDeson", "0"}}},
        {"30", cst(TCSTIcms::cst30, 4.0, comST), "infNFe/det/imposto/ICMS/ICMS30",
         QStringList{"orig", "CST", "modBCST", "pMVAST", "vBCST", "pICMSST", "vICMSST"}},
        {"40 sem desoneração",
         cst(TCSTIcms::cst40, 4.0),
         "infNFe/det/imposto/ICMS/ICMS40",
         {"orig", "CST"}},
        {"41 desonerado: IDs próprios",
         cst(TCSTIcms::cst41, 4.0,
             [](fisnfe::TICMS &c) {
                 c.vICMSDeson = Currency(5);
                 // With a relief value present the reason is required, so no reason gives an empty
                 // motDesICMS and the N13b alert instead of a shorter group. The CST 40 case
                 // without a relief value writes neither of them.
                 c.motDesICMS = TmotDesICMS::motDesICMSNenhum;
                 c.indDeduzDeson = TIndicadorEx::iexSim;
             }),
         "infNFe/det/imposto/ICMS/ICMS40",
         {"orig", "CST", "vICMSDeson", "motDesICMS", "indDeduzDeson"},
         {{"CST", "41"}, {"motDesICMS", ""}},
         {Alerta("N13b", "motDesICMS", "Motivo da desoneração do ICMS", kSemValor)}},
        {"50 em 3.00: vICMS e motivo",
         cst(TCSTIcms::cst50, 3.0),
         "infNFe/det/imposto/ICMS/ICMS40",
         {"orig", "CST", "vICMS", "motDesICMS"}},
        {"51 em SP: zeros obrigatórios",
         [](TNFe &, TImposto &i, TNFeXmlWriterOptions &) { i.ICMS.CST = TCSTIcms::cst51; },
         "infNFe/det/imposto/ICMS/ICMS51",
         {"orig", "CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMSOp", "pDif", "vICMSDif", "vICMS"},
         {{"pDif", "0.0000"}, {"vICMSDif", "0.00"}}},
        {"51 no RS: só o código da base",
         [](TNFe &n, TImposto &i, TNFeXmlWriterOptions &) {
             // Only the state differs from the case before. There the zero values are all written,
             // from pRedBC to vICMS; with cUF 43 the zeros are dropped and modBC alone remains
             // after the CST.
             n.ide.cUF = 43;
             i.ICMS.CST = TCSTIcms::cst51;
         },
         "infNFe/det/imposto/ICMS/ICMS51",
         {"orig", "CST", "modBC"}},
        {"51 sem código da base",
         [](TNFe &n, TImposto &i, TNFeXmlWriterOptions &) {
             n.ide.cUF = 43;
             i.ICMS.CST = TCSTIcms::cst51;
             // Drops the last of the own elements, so that what is left after the CST comes from
             // pFCPDif alone.
             i.ICMS.modBC = TmodBC::modBCNenhum;
             // One nonzero field brings the pair: vFCPDif is unset and still expected.
             i.ICMS.pFCPDif = Currency(1);
         },
         "infNFe/det/imposto/ICMS/ICMS51",
         {"orig", "CST", "pFCPDif", "vFCPDif"}},
        {"60 sem retenção",
         cst(TCSTIcms::cst60, 4.0),
         "infNFe/det/imposto/ICMS/ICMS60",
         {"orig", "CST"}},
        {"60 com 938 sempre",
         [](TNFe &, TImposto &i, TNFeXmlWriterOptions &o) {
             i.ICMS.CST = TCSTIcms::cst60;
             // Forces the retention elements at zero; without the option the same item gets only
             // orig and CST. The option belongs to the writer, which is why these cases receive o
             // and do not go through cst, whose step ignores it.
             o.ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtSempre;
         },
         "infNFe/det/imposto/ICMS/ICMS60",
         {"orig", "CST", "vBCSTRet", "pST", "vICMSSubstituto", "vICMSSTRet"},
         {{"vICMSSubstituto", "0.00"}}},
        {"60 com 938 só em produção, nota de homologação",
         [](TNFe &, TImposto &i, TNFeXmlWriterOptions &o) {
             i.ICMS.CST = TCSTIcms::cst60;
             // Limited to production, so it has no effect on the reference note, and the group
             // stays as short as without the option.
             o.ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtSomenteProducao;
         },
         "infNFe/det/imposto/ICMS/ICMS60",
         {"orig", "CST"}},
        {"60 com 906 em homologação e consumidor final",
         [](TNFe &n, TImposto &i, TNFeXmlWriterOptions &o) {
             // Needed together with the option: the next case sets the same option without the
             // final consumer and gets none of the four Efet elements.
             n.ide.indFinal = TindFinal::indFinal1;
             i.ICMS.CST = TCSTIcms::cst60;
             o.ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtSomenteHomologacao;
         },
         "infNFe/det/imposto/ICMS/ICMS60",
         {"orig", "CST", "pRedBCEfet", "vBCEfet", "pICMSEfet", "vICMSEfet"}},
        {"60 com 906 sem consumidor final",
         [](TNFe &, TImposto &i, TNFeXmlWriterOptions &o) {
             i.ICMS.CST = TCSTIcms::cst60;
             o.ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtSomenteHomologacao;
         },
         "infNFe/det/imposto/ICMS/ICMS60",
         {"orig", "CST"}},
        {"60 repasse em 3.10: ICMS60",
         cst(TCSTIcms::cst60Rep, 3.10),
         "infNFe/det/imposto/ICMS/ICMS60",
         {"orig", "CST", "vBCSTRet", "vICMSSTRet", "vBCSTDest", "vICMSSTDest"}},
        {"60 repasse em 4.00: ICMSST",
         cst(TCSTIcms::cst60Rep, 4.0),
         "infNFe/det/imposto/ICMS/ICMSST",
         {"orig", "CST", "vBCSTRet", "vICMSSTRet", "vBCSTDest", "vICMSSTDest"},
         {{"CST", "60"}}},
        {"70", cst(TCSTIcms::cst70, 4.0, comST), "infNFe/det/imposto/ICMS/ICMS70",
         QStringList{"orig", "CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMS"} + st.mid(0, 1) +
             QStringList{"pMVAST"} + st.mid(1)},
        {"90 sem valores próprios, com ST: pMVAST de duas casas",
         [&](TNFe &, TImposto &i, TNFeXmlWriterOptions &) {
             // Set directly and not through cst so that the own values stay at zero. CST 90 then
             // leaves out the own block and writes only the ST block, with pMVAST as "40.00",
             // where ICMS10 writes the same value as "40.0000".
             i.ICMS.CST = TCSTIcms::cst90;
             comST(i.ICMS);
         },
         "infNFe/det/imposto/ICMS/ICMS90",
         {"orig", "CST", "modBCST", "pMVAST", "vBCST", "pICMSST", "vICMSST"},
         {{"pMVAST", "40.00"}}},
        {"90 sem valores",
         [](TNFe &, TImposto &i, TNFeXmlWriterOptions &) { i.ICMS.CST = TCSTIcms::cst90; },
         "infNFe/det/imposto/ICMS/ICMS90",
         {"orig", "CST"}},
        {"90 com diferimento e FCP opcional",
         cst(TCSTIcms::cst90, 4.0,
             [](fisnfe::TICMS &c) {
                 // A nonzero pDif replaces the single vICMS with vICMSOp, pDif, vICMSDif and
                 // vICMS.
                 c.pDif = Currency(50);
                 // Only pFCP is expected: here a zero vFCP is left out, whereas the CST 00 case
                 // writes it as "0.00" next to its pFCP.
                 c.pFCP = Currency(2);
             }),
         "infNFe/det/imposto/ICMS/ICMS90",
         {"orig", "CST", "modBC", "vBC", "pICMS", "vICMSOp", "pDif", "vICMSDif", "vICMS", "pFCP"}},
        {"80: só origem e CST",
         cst(TCSTIcms::cst80, 4.0),
         "infNFe/det/imposto/ICMS/ICMS80",
         {"orig", "CST"}},
        {"41 repasse",
         cst(TCSTIcms::cst41Rep, 3.10),
         "infNFe/det/imposto/ICMS/ICMSST",
         {"orig", "CST", "vBCSTRet", "vICMSSTRet", "vBCSTDest", "vICMSSTDest"}},
        {"CST 45: sem grupo",
         cst(TCSTIcms::cst45, 4.0),
         "infNFe/det/imposto/ICMS",
         {},
         {},
         {Alerta("N12", "CST", "Código da situação tributária", kInvalido)}},
        {"CST 91: sem grupo",
         cst(TCSTIcms::cst90OutraUF, 4.0),
         "infNFe/det/imposto/ICMS",
         {},
         {},
         {Alerta("N12", "CST", "Código da situação tributária", kInvalido)}},
        {"regime normal com CST 02: monofásico",
         cst(TCSTIcms::cst02, 4.0),
         "infNFe/det/imposto/ICMS/ICMS02",
         {"orig", "CST", "qBCMono", "adRemICMS", "vICMSMono"}},
    });
}

// Monophase and Simples Nacional ---------------------------------------------------------------

TEST(NFeXmlWriterImpostos, MonophaseAndSimplesNacional)
{
    // Uses CRT 1 to show that the monophase CSTs get their own groups under that regime too; the
    // last case of the previous table does the same for the normal regime. In the CST 53 cases a
    // total deferral is written "100.00" and a partial one "33.3333".
    auto mono = [](TCSTIcms c, std::function<void(fisnfe::TICMS &)> f) {
        return [=](TNFe &n, TImposto &i, TNFeXmlWriterOptions &) {
            n.emit.CRT = TCRT::crt1;
            i.ICMS.CST = c;
            // Called without a check, unlike in cst and sn, so a case with nothing to change
            // passes an empty lambda. An empty std::function would throw here.
            f(i.ICMS);
        };
    };
    // Defaults describe the plain case, CRT 1 in 4.00 without changes; since they are positional,
    // a case that needs f must spell out the regime and the version first. CRT 4 is expected to
    // write the same group as CRT 1.
    auto sn = [](TCSOSNIcms csosn, TCRT crt = TCRT::crt1, double versao = 4.0,
                 std::function<void(fisnfe::TICMS &, TNFeXmlWriterOptions &)> f = {}) {
        return [=](TNFe &n, TImposto &i, TNFeXmlWriterOptions &o) {
            n.infNFe.versao = versao;
            n.emit.CRT = crt;
            // Both codes have to be set: cstSN hands the choice of the group over to CSOSN. With a
            // real CST, as in mono, the same regime writes the group of the CST.
            i.ICMS.CST = TCSTIcms::cstSN;
            i.ICMS.CSOSN = csosn;
            if (f)
                f(i.ICMS, o);
        };
    };
    // What the option adds to CSOSN 500 depends on the version: vBCSTRet and vICMSSTRet in 3.10,
    // and also pST and vICMSSubstituto in 4.00.
    auto sempre938 = [](fisnfe::TICMS &, TNFeXmlWriterOptions &o) {
        o.ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtSempre;
    };
    // The part of ICMS15 that is written even with no quantity and no rate; the reduction pair is
    // appended only by the case that expects it.
    const QStringList mono15{"orig",      "CST",          "qBCMono",        "adRemICMS",
                             "vICMSMono", "qBCMonoReten", "adRemICMSReten", "vICMSMonoReten"};
    ConferirTodos({
        {"15 sem quantidade", mono(TCSTIcms::cst15, [](fisnfe::TICMS &) {}),
         "infNFe/det/imposto/ICMS/ICMS15", mono15},
        {"15 com quantidade",
         mono(TCSTIcms::cst15,
              [](fisnfe::TICMS &c) {
                  c.qBCMono = Currency(1000);
                  // Brings motRedAdRem as "9", with pRedAdRem beside it as "0.00" though no case
                  // value sets it. Quantity and reason are set together, so this case does not
                  // tell which of them opens the pair.
                  c.motRedAdRem = TmotRedAdRem::motRedAdRem9;
              }),
         "infNFe/det/imposto/ICMS/ICMS15",
         mono15 + QStringList{"pRedAdRem", "motRedAdRem"},
         {{"qBCMono", "1000.0000"}, {"pRedAdRem", "0.00"}, {"motRedAdRem", "9"}}},
        {"53 só com a quantidade",
         mono(TCSTIcms::cst53, [](fisnfe::TICMS &c) { c.qBCMono = 5; }),
         "infNFe/det/imposto/ICMS/ICMS53",
         {"orig", "CST", "qBCMono"}},
        {"53 com diferimento total",
         mono(TCSTIcms::cst53, [](fisnfe::TICMS &c) { c.pDif = 100; }),
         "infNFe/det/imposto/ICMS/ICMS53",
         {"orig", "CST", "qBCMono", "pDif"},
         {{"pDif", "100.00"}}},
        {"53 com diferimento parcial",
         mono(TCSTIcms::cst53, [](fisnfe::TICMS &c) { c.pDif = Currency(33.3333); }),
         "infNFe/det/imposto/ICMS/ICMS53",
         {"orig", "CST", "qBCMono", "pDif"},
         {{"pDif", "33.3333"}}},
        {"61",
         mono(TCSTIcms::cst61, [](fisnfe::TICMS &) {}),
         "infNFe/det/imposto/ICMS/ICMS61",
         {"orig", "CST", "qBCMonoRet", "adRemICMSRet", "vICMSMonoRet"}},
        {"alíquota ad rem grande demais",
         mono(TCSTIcms::cst02, [](fisnfe::TICMS &c) { c.adRemICMS = Currency(1234567); }),
         "infNFe/det/imposto/ICMS/ICMS02",
         {"orig", "CST", "qBCMono", "adRemICMS", "vICMSMono"},
         {{"adRemICMS", "1234567.0000"}},
         {Alerta("N15", "adRemICMS", "Alíquota ad rem do imposto",
                 "Tamanho maior que o máximo permitido [1234567]")}},
        {"103 escreve ICMSSN102",
         sn(TCSOSNIcms::csosn103),
         "infNFe/det/imposto/ICMS/ICMSSN102",
         {"orig", "CSOSN"},
         {{"CSOSN", "103"}}},
        {"300 escreve ICMSSN102",
         sn(TCSOSNIcms::csosn300),
         "infNFe/det/imposto/ICMS/ICMSSN102",
         {"orig", "CSOSN"},
         {{"CSOSN", "300"}}},
        {"400 sem origem",
         sn(TCSOSNIcms::csosn400, TCRT::crt1, 4.0,
            [](fisnfe::TICMS &c, TNFeXmlWriterOptions &) {
                // No origin means no orig element and no alert: the group then holds only the
                // CSOSN, still inside ICMSSN102.
                c.orig = TOrigemMercadoria::origNenhum;
            }),
         "infNFe/det/imposto/ICMS/ICMSSN102",
         {"CSOSN"},
         {{"CSOSN", "400"}}},
        {"203 escreve ICMSSN202",
         sn(TCSOSNIcms::csosn203),
         "infNFe/det/imposto/ICMS/ICMSSN202",
         {"orig", "CSOSN", "modBCST", "vBCST", "pICMSST", "vICMSST"},
         {{"CSOSN", "203"}}},
        {"201: crédito sempre",
         sn(TCSOSNIcms::csosn201),
         "infNFe/det/imposto/ICMS/ICMSSN201",
         {"orig", "CSOSN", "modBCST", "vBCST", "pICMSST", "vICMSST", "pCredSN", "vCredICMSSN"},
         {{"pCredSN", "0.0000"}, {"vCredICMSSN", "0.00"}}},
        {"900 sem valores",
         sn(TCSOSNIcms::csosn900),
         "infNFe/det/imposto/ICMS/ICMSSN900",
         {"orig", "CSOSN"}},
        {"900 com crédito e próprio",
         sn(TCSOSNIcms::csosn900, TCRT::crt1, 4.0,
            [](fisnfe::TICMS &c, TNFeXmlWriterOptions &) {
                // Each of the two values opens its own block. pCredSN brings vCredICMSSN along at
                // zero, and vICMS brings modBC, vBC and pICMS along; the case before, with
                // neither, stops after the CSOSN.
                c.pCredSN = Currency(2);
                c.vICMS = Currency(1);
            }),
         "infNFe/det/imposto/ICMS/ICMSSN900",
         {"orig", "CSOSN", "modBC", "vBC", "pICMS", "vICMS", "pCredSN", "vCredICMSSN"}},
        {"500 em 3.10 sem valores",
         sn(TCSOSNIcms::csosn500, TCRT::crt1, 3.10),
         "infNFe/det/imposto/ICMS/ICMSSN500",
         {"orig", "CSOSN"}},
        {"500 em 3.10 com 938",
         sn(TCSOSNIcms::csosn500, TCRT::crt1, 3.10, sempre938),
         "infNFe/det/imposto/ICMS/ICMSSN500",
         {"orig", "CSOSN", "vBCSTRet", "vICMSSTRet"}},
        {"500 em 4.00 com 938",
         sn(TCSOSNIcms::csosn500, TCRT::crt1, 4.0, sempre938),
         "infNFe/det/imposto/ICMS/ICMSSN500",
         {"orig", "CSOSN", "vBCSTRet", "pST", "vICMSSubstituto", "vICMSSTRet"}},
        {"CRT 4 como CRT 1",
         sn(TCSOSNIcms::csosn101, TCRT::crt4),
         "infNFe/det/imposto/ICMS/ICMSSN101",
         {"orig", "CSOSN", "pCredSN", "vCredICMSSN"}},
        {"CSOSN vazio: sem grupo",
         sn(TCSOSNIcms::csosnVazio),
         "infNFe/det/imposto/ICMS",
         {},
         {},
         {Alerta("N12a", "CSOSN", "Código de Situação da Operação – Simples Nacional", kInvalido)}},
    });
}

// IPI -----------------------------------------------------------------------------------------

TEST(NFeXmlWriterImpostos, IPI)
{
    const char *ipi = "infNFe/det/imposto/IPI";
    // The step receives the note and the options besides the IPI because some cases depend on the
    // model of the note, the layout version or GerarIPINaoTributado.
    auto com = [](TCSTIpi cst,
                  std::function<void(TNFe &, fisnfe::TIPI &, TNFeXmlWriterOptions &)> f = {}) {
        return [=](TNFe &n, TImposto &i, TNFeXmlWriterOptions &o) {
            i.ICMS.CST = TCSTIcms::cst00;
            i.IPI.CST = cst;
            if (f)
                f(n, i.IPI, o);
        };
    };
    ConferirTodos({
        {"NFC-e: nunca",
         com(TCSTIpi::ipi50,
             [](TNFe &n, fisnfe::TIPI &p, TNFeXmlWriterOptions &) {
                 // The NFC-e cases here and in the later tables change mod and tpImp together.
                 // vIPI is given a value to show that even a real tax amount does not bring IPI in
                 // this model.
                 n.ide.mod = 65;
                 n.ide.tpImp = TFisTipoImpressao::tiNFCe;
                 p.vIPI = Currency(10);
             }),
         ipi, kAusente},
        {"00 sem valores nem enquadramento", com(TCSTIpi::ipi00), ipi, kAusente},
        {"50 com zeros: enquadramento 999",
         com(TCSTIpi::ipi50),
         ipi,
         {"cEnq", "IPITrib"},
         {{"cEnq", "999"},
          {"IPITrib/CST", "50"},
          {"IPITrib/vBC", "0.00"},
          {"IPITrib/pIPI", "0.0000"},
          {"IPITrib/vIPI", "0.00"}}},
        {"53 não tributado", com(TCSTIpi::ipi53), ipi, {"cEnq", "IPINT"}, {{"IPINT/CST", "53"}}},
        {"53 com a opção desligada",
         com(TCSTIpi::ipi53, [](TNFe &, fisnfe::TIPI &,
                                TNFeXmlWriterOptions &o) { o.GerarIPINaoTributado = false; }),
         ipi, kAusente},
        {"alíquota e quantidade juntas: vale a quantidade",
         com(TCSTIpi::ipi50,
             [](TNFe &, fisnfe::TIPI &p, TNFeXmlWriterOptions &) {
                 // Both ways of calculating are filled on purpose. The quantity wins: vBC and pIPI
                 // are not written, vUnid is written at zero, and O07 reports the conflict. The
                 // same rule returns for PIS, COFINS and their ST groups below.
                 p.vBC = Currency(100);
                 p.pIPI = Currency(10);
                 p.qUnid = Currency(5);
                 p.vIPI = Currency(10);
             }),
         "infNFe/det/imposto/IPI/IPITrib",
         {"CST", "qUnid", "vUnid", "vIPI"},
         {{"qUnid", "5.0000"}, {"vUnid", "0.0000"}},
         {Alerta("O07", "IPITrib", "IPI Tributável",
                 "As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG <qUnid> e "
                 "<vUnid>")}},
        {"classe de enquadramento em 3.10",
         com(TCSTIpi::ipi99,
             [](TNFe &n, fisnfe::TIPI &p, TNFeXmlWriterOptions &) {
                 // clEnq exists only up to 3.10 in these cases; the 4.00 case sets the same "A1"
                 // and gets neither the element nor an alert. The informed cEnq "101" is kept and
                 // not replaced by 999.
                 n.infNFe.versao = 3.10;
                 p.clEnq = QStringLiteral("A1");
                 p.cEnq = QStringLiteral("101");
             }),
         ipi,
         {"clEnq", "cEnq", "IPITrib"},
         {{"cEnq", "101"}}},
        {"classe de enquadramento nunca em 4.00",
         com(TCSTIpi::ipi99, [](TNFe &, fisnfe::TIPI &p,
                                TNFeXmlWriterOptions &) { p.clEnq = QStringLiteral("A1"); }),
         ipi,
         {"cEnq", "IPITrib"}},
    });

    // The general code is kept in the model.
    TNFe nfe;
    // Outside the table because the check is on the note after writing, which Conferir does not
    // give access to.
    PrepararNFeRegimeNormal(nfe);
    nfe.det.Items(0)->imposto.IPI.CST = TCSTIpi::ipi50;
    // The returned XML is not needed: what counts is the effect on nfe. The writer fills the
    // missing cEnq in the note itself, so callers must expect their model to be changed by a
    // write.
    Escrever(nfe);
    EXPECT_EQ(nfe.det.Items(0)->imposto.IPI.cEnq, QStringLiteral("999"));
}

// PIS and COFINS ------------------------------------------------------------------------------

TEST(NFeXmlWriterImpostos, PISAndCOFINS)
{
    // f receives all the taxes and not just PIS, so that the same helper can serve the PISST
    // cases, where the regular PIS only has to be valid.
    auto pis = [](TCSTPis cst, std::function<void(TNFe &, TImposto &)> f = {}) {
        return [=](TNFe &n, TImposto &i, TNFeXmlWriterOptions &) {
            i.ICMS.CST = TCSTIcms::cst00;
            i.PIS.CST = cst;
            if (f)
                f(n, i);
        };
    };
    // For the NFC-e a PIS with CST 01 and no values is left out altogether, while the NF-e writes
    // PISAliq with zeros. CST 07 has no values to miss and is written in the NFC-e as well.
    auto nfce = [](TNFe &n, TImposto &) {
        n.ide.mod = 65;
        n.ide.tpImp = TFisTipoImpressao::tiNFCe;
    };
    // Template of the conflict alert; %1 takes the name of the rate element, so arg("pPIS") gives
    // "<vBC> e <pPIS>". arg returns a new string, so the template can be used again for each
    // group.
    const QString conflito =
        QStringLiteral("As TAG <vBC> e <%1> não podem ser informadas em conjunto com as TAG "
                       "<qBCProd> e <vAliqProd>");
    ConferirTodos({
        {"NFC-e 01 sem valores", pis(TCSTPis::pis01, nfce), "infNFe/det/imposto/PIS", kAusente},
        {"NFC-e 07",
         pis(TCSTPis::pis07, nfce),
         "infNFe/det/imposto/PIS/PISNT",
         {"CST"},
         {{"CST", "07"}}},
        {"NF-e 01 sem valores",
         pis(TCSTPis::pis01),
         "infNFe/det/imposto/PIS/PISAliq",
         {"CST", "vBC", "pPIS", "vPIS"},
         {{"vBC", "0.00"}, {"pPIS", "0.0000"}, {"vPIS", "0.00"}}},
        {"NF-e 01 em 3.00",
         pis(TCSTPis::pis01, [](TNFe &n, TImposto &) { n.infNFe.versao = 3.0; }),
         "infNFe/det/imposto/PIS/PISAliq",
         {"CST", "vBC", "pPIS", "vPIS"},
         {{"pPIS", "0.00"}}},
        {"03 sem quantidade",
         pis(TCSTPis::pis03),
         "infNFe/det/imposto/PIS/PISQtde",
         {"CST", "qBCProd", "vAliqProd", "vPIS"},
         {{"qBCProd", "0.0000"}}},
        {"49",
         pis(TCSTPis::pis49),
         "infNFe/det/imposto/PIS/PISOutr",
         {"CST", "vBC", "pPIS", "vPIS"}},
        {"98 com as duas formas",
         pis(TCSTPis::pis98,
             [](TNFe &, TImposto &i) {
                 i.PIS.vBC = Currency(100);
                 i.PIS.pPIS = Currency(1.65);
                 // The quantity alone is enough to select the quantity form: vAliqProd is unset
                 // and still written, and the filled base and rate are dropped with the Q05 alert.
                 i.PIS.qBCProd = Currency(10);
             }),
         "infNFe/det/imposto/PIS/PISOutr",
         {"CST", "qBCProd", "vAliqProd", "vPIS"},
         {{"CST", "98"}},
         {Alerta("Q05", "PISOutr", "Grupo PIS outras operações", conflito.arg("pPIS"))}},
        {"COFINS 99 com as duas formas",
         [](TNFe &, TImposto &i, TNFeXmlWriterOptions &) {
             i.ICMS.CST = TCSTIcms::cst00;
             i.COFINS.CST = TCSTCofins::cof99;
             i.COFINS.vBC = Currency(100);
             // One field from each side already makes a conflict: only the base of the rate form
             // and only the unit price of the quantity form are set. The quantity form wins again,
             // with qBCProd at zero.
             i.COFINS.vAliqProd = Currency(0.5);
         },
         "infNFe/det/imposto/COFINS/COFINSOutr",
         {"CST", "qBCProd", "vAliqProd", "vCOFINS"},
         {{"vAliqProd", "0.5000"}},
         {Alerta("S05", "COFINSOutr", "Grupo PIS outras operações", conflito.arg("pCOFINS"))}},
        {"PISST só com o valor",
         pis(TCSTPis::pis01, [](TNFe &, TImposto &i) { i.PISST.vPIS = Currency(5); }),
         "infNFe/det/imposto/PISST", kAusente},
        {"PISST com as duas formas",
         pis(TCSTPis::pis01,
             [](TNFe &, TImposto &i) {
                 // The ST group depends on its base, rate or quantity and not on the tax amount:
                 // the case before sets only vPIS to 5 and gets no PISST.
                 i.PISST.vBC = Currency(100);
                 i.PISST.qBCProd = Currency(3);
                 // Written as "0" and not left out, because the indicator's zero is a meaningful
                 // choice.
                 i.PISST.indSomaPISST = TindSomaPISST::indSomaPISST0;
             }),
         "infNFe/det/imposto/PISST",
         {"qBCProd", "vAliqProd", "vPIS", "indSomaPISST"},
         {{"indSomaPISST", "0"}},
         {Alerta("R01", "PISST", "Grupo PIS outras operações", conflito.arg("pPIS"))}},
        {"PISST por alíquota em 3.10: sem indicador",
         pis(TCSTPis::pis01,
             [](TNFe &n, TImposto &i) {
                 // The indicator is set below but not expected, since 3.10 has no place for it.
                 // pPIS alone selects the rate form, with vBC at zero.
                 n.infNFe.versao = 3.10;
                 i.PISST.pPIS = Currency(1.65);
                 i.PISST.indSomaPISST = TindSomaPISST::indSomaPISST1;
             }),
         "infNFe/det/imposto/PISST",
         {"vBC", "pPIS", "vPIS"}},
        {"COFINSST com as duas formas",
         [](TNFe &, TImposto &i, TNFeXmlWriterOptions &) {
             i.ICMS.CST = TCSTIcms::cst00;
             // The rate from one form and the unit price from the other, without any base or
             // quantity, still count as a conflict and raise T01.
             i.COFINSST.pCOFINS = Currency(7.6);
             i.COFINSST.vAliqProd = Currency(1);
             i.COFINSST.indSomaCOFINSST = TindSomaCOFINSST::indSomaCOFINSST1;
         },
         "infNFe/det/imposto/COFINSST",
         {"qBCProd", "vAliqProd", "vCOFINS", "indSomaCOFINSST"},
         {{"indSomaCOFINSST", "1"}},
         {Alerta("T01", "COFINSST", "Grupo de COFINS Substituição Tributária",
                 conflito.arg("pCOFINS"))}},
    });
}

// ISSQN, ICMSUFDest, impostoDevol, gCred, obsItem -----------------------------------------------

TEST(NFeXmlWriterImpostos, ServiceTaxAndInterstateDestination)
{
    const char *issqn = "infNFe/det/imposto/ISSQN";
    // cSitTrib is set in all versions, so that the older layouts take the service path too, and
    // the amounts agree: 5% of 100 is 5. lista is kept as a pointer and read only when the step
    // runs, so it must be a string literal or live as long.
    auto servico = [](double versao, const char *lista,
                      std::function<void(TISSQN &, TNFeXmlWriterOptions &)> f = {}) {
        return [=](TNFe &n, TImposto &i, TNFeXmlWriterOptions &o) {
            n.infNFe.versao = versao;
            i.ISSQN.cListServ = QString::fromLatin1(lista);
            i.ISSQN.cSitTrib = TcSitTribISSQN::cSitTribN;
            i.ISSQN.cMunFG = 3550308;
            i.ISSQN.vBC = Currency(100);
            i.ISSQN.vAliq = Currency(5);
            i.ISSQN.vISSQN = Currency(5);
            if (f)
                f(i.ISSQN, o);
        };
    };
    // Turns on the check of the service code against the list. "99.99" raises U06 only with this
    // option; without it the same code is written and nothing is reported.
    auto conferir = [](TISSQN &, TNFeXmlWriterOptions &o) { o.ConferirCodigoServico = true; };
    // The children shared by all versions. 2.00 adds cSitTrib at the end, and 3.00 writes exactly
    // these, without cSitTrib although it is set.
    const QStringList ate310{"vBC", "vAliq", "vISSQN", "cMunFG", "cListServ"};
    // The two indicators are written from 3.10 on, both as "1" in the 3.10 case although the test
    // never sets them: they come from the defaults of the model.
    const QStringList desde310 = ate310 + QStringList{"indISS", "indIncentivo"};
    ConferirTodos({
        {"sem valores, mesmo no caminho de serviço",
         [](TNFe &, TImposto &i, TNFeXmlWriterOptions &) {
             // Opens the service path but gives no amounts, and then the item has no ISSQN at all
             // and no alert either.
             i.ISSQN.cSitTrib = TcSitTribISSQN::cSitTribN;
         },
         issqn, kAusente},
        {"2.00 com a situação",
         servico(2.0, "1401"),
         issqn,
         ate310 + QStringList{"cSitTrib"},
         {{"vAliq", "5.00"}, {"cSitTrib", "N"}}},
        {"3.00 para no código", servico(3.0, "1401"), issqn, ate310},
        {"3.10: opcionais zero fora, indicadores sempre",
         servico(3.10, "14.01", conferir),
         issqn,
         desde310,
         {{"cListServ", "14.01"}, {"indISS", "1"}, {"indIncentivo", "1"}}},
        {"código fora da lista",
         servico(3.10, "99.99", conferir),
         issqn,
         desde310,
         {},
         {Alerta("U06", "cListServ", "Lista Prestação de Serviços", kInvalido)}},
        {"código fora da lista sem conferir", servico(4.0, "99.99"), issqn, desde310},
        {"município zero",
         servico(4.0, "14.01",
                 [](TISSQN &s, TNFeXmlWriterOptions &) {
                     // Zero is padded to the seven digits of the field, "0000000", and reported by
                     // U05; it is not treated as a missing value.
                     s.cMunFG = 0;
                     // An optional amount that is not zero, to fix its place: after cListServ and
                     // before the indicators.
                     s.vISSRet = Currency(1);
                 }),
         issqn,
         {"vBC", "vAliq", "vISSQN", "cMunFG", "cListServ", "vISSRet", "indISS", "indIncentivo"},
         {{"cMunFG", "0000000"}},
         {Alerta("U05", "cMunFG", "Código do Município FG", kInvalido)}},
        {"ICMSUFDest em 3.10",
         [](TNFe &n, TImposto &i, TNFeXmlWriterOptions &) {
             // 3.10 has no vBCFCPUFDest; the 4.00 case below expects it right after vBCUFDest. The
             // two rates in the text check also differ in format: pICMSInter has two decimals,
             // pICMSInterPart four.
             n.infNFe.versao = 3.10;
             i.ICMS.CST = TCSTIcms::cst00;
             i.ICMSUFDest.pICMSInterPart = Currency(100);
             i.ICMSUFDest.pICMSInter = Currency(12);
         },
         "infNFe/det/imposto/ICMSUFDest",
         {"vBCUFDest", "pFCPUFDest", "pICMSUFDest", "pICMSInter", "pICMSInterPart", "vFCPUFDest",
          "vICMSUFDest", "vICMSUFRemet"},
         {{"pICMSInter", "12.00"}, {"pICMSInterPart", "100.0000"}}},
        {"ICMSUFDest em 4.00",
         [](TNFe &, TImposto &i, TNFeXmlWriterOptions &) {
             i.ICMS.CST = TCSTIcms::cst00;
             i.ICMSUFDest.pICMSInterPart = Currency(100);
         },
         "infNFe/det/imposto/ICMSUFDest",
         {"vBCUFDest", "vBCFCPUFDest", "pFCPUFDest", "pICMSUFDest", "pICMSInter", "pICMSInterPart",
          "vFCPUFDest", "vICMSUFDest", "vICMSUFRemet"}},
    });
}

TEST(NFeXmlWriterImpostos, ReturnedTaxPresumedCreditsAndObservations)
{
    // Gives the case the whole item, since the fields tested here are siblings of imposto inside
    // det and not part of TImposto.
    auto item = [](std::function<void(TDetCollectionItem &)> f) {
        return [=](TNFe &n, TImposto &i, TNFeXmlWriterOptions &) {
            i.ICMS.CST = TCSTIcms::cst00;
            f(*n.det.Items(0));
        };
    };
    // Exactly 21 characters, spaces included: long enough to raise the size alert of xCampo.
    const QString vinteUm = QStringLiteral("CAMPO COM 21 LETRAS!!");
    ConferirTodos({
        {"devolução",
         item([](TDetCollectionItem &d) {
             // The share goes straight into impostoDevol, while the amount is nested one level
             // deeper, in impostoDevol/IPI.
             d.pDevol = Currency(100);
             d.vIPIDevol = Currency(3);
         }),
         "infNFe/det",
         {"prod", "imposto", "impostoDevol"},
         {{"impostoDevol/pDevol", "100.00"}, {"impostoDevol/IPI/vIPIDevol", "3.00"}}},
        {"só a observação do fisco, campo de 21",
         item([&](TDetCollectionItem &d) {
             // xCampo is an attribute, so it never shows in filhos or textos; in the table only
             // the VA06 alert speaks for it. The last part of this test looks for the attribute in
             // the XML.
             d.obsFisco.xCampo = vinteUm;
             d.obsFisco.xTexto = QStringLiteral("TEXTO");
         }),
         "infNFe/det/obsItem",
         {"obsFisco"},
         {{"obsFisco/xTexto", "TEXTO"}},
         {Alerta("VA06", "xCampo", "Identificação do Campo",
                 "Tamanho maior que o máximo permitido")}},
        {"observação do contribuinte sem campo",
         item([](TDetCollectionItem &d) { d.obsCont.xTexto = QStringLiteral("TEXTO"); }),
         "infNFe/det/obsItem",
         {"obsCont"},
         {},
         {Alerta("VA03", "xCampo", "Identificação do Campo", kSemValor)}},
    });

    // Five presumed credits after cBenef: all written, one alert; the attribute written whole.
    TNFe nfe;
    // From here on the taxes of the reference item are kept, because this part goes through
    // Escrever and not through Conferir.
    PrepararNFeRegimeNormal(nfe);
    TDetCollectionItem &d = *nfe.det.Items(0);
    d.prod.cBenef = QStringLiteral("SP000002");
    // One more than the four the alert allows. All five get the same values, so the text checks
    // below do not depend on which gCred the path finds.
    for (int k = 0; k < 5; ++k) {
        TCredPresumidoCollectionItem *c = d.prod.gCred.New();
        c->cCredPresumido = QStringLiteral("SP000001");
        c->pCredPresumido = 1.5;
        c->vCredPresumido = 0.32;
    }
    d.obsFisco.xCampo = vinteUm;
    d.obsFisco.xTexto = QStringLiteral("TEXTO");
    // Set only to fix the order inside det: infAdProd comes after imposto and before obsItem.
    d.infAdProd = QStringLiteral("INFORMACAO");
    const TEscrita e = Escrever(nfe);
    // mid(4, 7) skips the first four children of prod and takes the next seven: cBenef, the five
    // gCred and the CFOP that must follow them. A new element written before cBenef would shift
    // this window.
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infNFe/det/prod")).mid(4, 7),
              (QStringList{"cBenef", "gCred", "gCred", "gCred", "gCred", "gCred", "CFOP"}));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/det/prod/gCred/pCredPresumido")),
              QStringLiteral("1.5000"));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/det/prod/gCred/vCredPresumido")),
              QStringLiteral("0.32"));
    // Searches the raw text up to the closing quote, which proves that the field was not cut to
    // the allowed size even though it is reported.
    EXPECT_TRUE(e.xml.contains(QStringLiteral("<obsFisco xCampo=\"") + vinteUm + u'"'));
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infNFe/det")),
              (QStringList{"prod", "imposto", "infAdProd", "obsItem"}));
    // Exceeding the limit gives a single I05g for the item, not one alert for each surplus group.
    EXPECT_TRUE(AlertasIguais(
        e.alertas, {Alerta("I05g", "gCred", "Quantidade de Documento Fiscal",
                           "Número de ocorrências maior que o máximo permitido - Máximo 4"),
                    Alerta("VA06", "xCampo", "Identificação do Campo",
                           "Tamanho maior que o máximo permitido")}));
}

// The tax reform ------------------------------------------------------------------------------

TEST(NFeXmlWriterImpostos, TaxReformGroups)
{
    // CST and cClassTrib are both required: without the first, or with a blank " " as the second,
    // the whole IBSCBS is left out silently. f runs after both are set, so a case can undo either.
    auto ibs = [](TCSTIBSCBS cst, std::function<void(TNFe &, TIBSCBS &)> f = {}) {
        return [=](TNFe &n, TImposto &i, TNFeXmlWriterOptions &) {
            i.ICMS.CST = TCSTIcms::cst00;
            i.IBSCBS.CST = cst;
            i.IBSCBS.cClassTrib = QStringLiteral("000001");
            if (f)
                f(n, i.IBSCBS);
        };
    };
    // The model decides whether some groups are written: with CST 550 the NF-e gets gIBSCBS and
    // with 811 gAjusteCompet, while the NFC-e stops at CST and cClassTrib in both cases.
    auto nfce = [](TNFe &n, TIBSCBS &) {
        n.ide.mod = 65;
        n.ide.tpImp = TFisTipoImpressao::tiNFCe;
    };
    // Operation type 1 keeps the taxes and adds gTribCompraGov. It also makes the reduction groups
    // appear in gIBSUF, gIBSMun and gCBS with zeros, though the case sets no reduction.
    auto compraGov = [](TNFe &n, TIBSCBS &) {
        n.ide.gCompraGov.tpEnteGov = TtpEnteGov::tpEnteGov1;
        n.ide.gCompraGov.tpOperGov = TtpOperGov::tpOperGov1;
    };
    const char *ibscbs = "infNFe/det/imposto/IBSCBS";
    const char *gIBSCBS = "infNFe/det/imposto/IBSCBS/gIBSCBS";
    // Always written with CST 000, even when all amounts are zero; the optional groups are
    // expected after these five.
    const QStringList valores{"vBC", "gIBSUF", "gIBSMun", "vIBS", "gCBS"};
    ConferirTodos({
        {"sem CST", ibs(TCSTIBSCBS::cstIBSCBSNenhum), ibscbs, kAusente},
        {"sem classificação",
         ibs(TCSTIBSCBS::cstIBSCBS000,
             [](TNFe &, TIBSCBS &t) { t.cClassTrib = QStringLiteral(" "); }),
         ibscbs, kAusente},
        {"000 com zeros",
         ibs(TCSTIBSCBS::cstIBSCBS000),
         gIBSCBS,
         valores,
         {{"vBC", "0.00"},
          {"gIBSUF/pIBSUF", "0.0000"},
          {"gIBSUF/vIBSUF", "0.00"},
          {"gCBS/vCBS", "0.00"}}},
        {"000: grupos de diferimento, devolução e redução",
         ibs(TCSTIBSCBS::cstIBSCBS000,
             [](TNFe &, TIBSCBS &t) {
                 // One nonzero field is enough to open each of the three subgroups, and they go
                 // between the rate and the amount of gIBSUF, in the order deferral, return,
                 // reduction.
                 t.gIBSCBS.gIBSUF.gDif.pDif = 10;
                 t.gIBSCBS.gIBSUF.gDevTrib.vDevTrib = 1;
                 t.gIBSCBS.gIBSUF.gRed.pAliqEfet = 0.5;
             }),
         "infNFe/det/imposto/IBSCBS/gIBSCBS/gIBSUF",
         {"pIBSUF", "gDif", "gDevTrib", "gRed", "vIBSUF"},
         {{"gDevTrib/vDevTrib", "1.00"}}},
        {"550 na NFC-e",
         ibs(TCSTIBSCBS::cstIBSCBS550, nfce),
         ibscbs,
         {"CST", "cClassTrib"},
         {{"CST", "550"}}},
        {"550 na NF-e", ibs(TCSTIBSCBS::cstIBSCBS550), ibscbs, {"CST", "cClassTrib", "gIBSCBS"}},
        {"410: nenhum grupo de valores",
         ibs(TCSTIBSCBS::cstIBSCBS410),
         ibscbs,
         {"CST", "cClassTrib"}},
        {"620 com subgrupos vazios",
         ibs(TCSTIBSCBS::cstIBSCBS620,
             [](TNFe &, TIBSCBS &t) { t.gIBSCBSMono.gMonoPadrao.qBCMono = 10; }),
         "infNFe/det/imposto/IBSCBS/gIBSCBSMono",
         {"vTotIBSMonoItem", "vTotCBSMonoItem"}},
        {"620 com o padrão",
         ibs(TCSTIBSCBS::cstIBSCBS620,
             [](TNFe &, TIBSCBS &t) {
                 // The rate opens gMonoPadrao, while the case before shows that a quantity of 10
                 // alone does not. The two totals are written in both cases.
                 t.gIBSCBSMono.gMonoPadrao.adRemIBS = 1.2;
                 t.gIBSCBSMono.gMonoDif.pDifCBS = 10;
             }),
         "infNFe/det/imposto/IBSCBS/gIBSCBSMono",
         {"gMonoPadrao", "gMonoDif", "vTotIBSMonoItem", "vTotCBSMonoItem"},
         {{"gMonoPadrao/adRemIBS", "1.2000"}}},
        {"800 na NF-e",
         ibs(TCSTIBSCBS::cstIBSCBS800),
         ibscbs,
         {"CST", "cClassTrib", "gTransfCred"}},
        {"811 na NF-e",
         ibs(TCSTIBSCBS::cstIBSCBS811,
             [](TNFe &, TIBSCBS &t) {
                 // Only year and month reach the XML: 1 March 2026 becomes "2026-03".
                 t.gAjusteCompet.competApur = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
             }),
         "infNFe/det/imposto/IBSCBS/gAjusteCompet",
         {"competApur", "vIBS", "vCBS"},
         {{"competApur", "2026-03"}}},
        // An unset month is no month: written empty and alerted (never "1899-12").
        {"811 sem mês",
         ibs(TCSTIBSCBS::cstIBSCBS811),
         "infNFe/det/imposto/IBSCBS/gAjusteCompet",
         {"competApur", "vIBS", "vCBS"},
         {{"competApur", ""}},
         {Alerta("UB112", "competApur", "", kSemValor)}},
        {"811 na NFC-e", ibs(TCSTIBSCBS::cstIBSCBS811, nfce), ibscbs, {"CST", "cClassTrib"}},
        {"débito 07: estorno com zeros",
         ibs(TCSTIBSCBS::cstIBSCBS410,
             [](TNFe &n, TIBSCBS &) {
                 // For this debit type the reversal group is mandatory and appears with zeros. In
                 // an ordinary note, as in the next case, it takes a nonzero amount to bring it.
                 // CST 410 has no value group of its own, which keeps the expected list short.
                 n.ide.finNFe = TfinNFe::finNFe6;
                 n.ide.tpNFDebito = TtpNFDebito::tpNFDebito07;
             }),
         ibscbs,
         {"CST", "cClassTrib", "gEstornoCred"},
         {{"gEstornoCred/vIBSEstCred", "0.00"}, {"gEstornoCred/vCBSEstCred", "0.00"}}},
        {"estorno com valor",
         ibs(TCSTIBSCBS::cstIBSCBS410, [](TNFe &, TIBSCBS &t) { t.gEstornoCred.vCBSEstCred = 2; }),
         ibscbs,
         {"CST", "cClassTrib", "gEstornoCred"}},
        {"compra governamental",
         ibs(TCSTIBSCBS::cstIBSCBS000, compraGov),
         gIBSCBS,
         valores + QStringList{"gTribCompraGov"},
         {{"gIBSUF/gRed/pRedAliq", "0.0000"},
          {"gIBSMun/gRed/pAliqEfet", "0.0000"},
          {"gCBS/gRed/pRedAliq", "0.0000"},
          {"gTribCompraGov/vTribCBS", "0.00"}}},
        {"tributação regular",
         ibs(TCSTIBSCBS::cstIBSCBS200,
             [](TNFe &, TIBSCBS &t) {
                 // The regular taxation has its own pair of CST and class, independent of the
                 // item's: here 000 inside an item of CST 200.
                 t.gIBSCBS.gTribRegular.CSTReg = TCSTIBSCBS::cstIBSCBS000;
                 t.gIBSCBS.gTribRegular.cClassTribReg = QStringLiteral("000001");
             }),
         gIBSCBS,
         valores + QStringList{"gTribRegular"},
         {{"gTribRegular/CSTReg", "000"}}},
        {"crédito presumido sem alíquotas",
         ibs(TCSTIBSCBS::cstIBSCBS410,
             [](TNFe &, TIBSCBS &t) {
                 t.gCredPresOper.cCredPres = TcCredPres::cCredPres01;
                 // Both kinds of presumed credit are filled, and only gCredPresOper is expected.
                 // The ZFM group is seen further down, in a case that fills nothing else.
                 t.gCredPresIBSZFM.tpCredPresIBSZFM = TTpCredPresIBSZFM::tpCredPresIBSZFM1;
             }),
         ibscbs,
         {"CST", "cClassTrib", "gCredPresOper"},
         {{"gCredPresOper/cCredPres", "01"}}},
        {"crédito presumido suspenso",
         ibs(TCSTIBSCBS::cstIBSCBS410,
             [](TNFe &, TIBSCBS &t) {
                 t.gCredPresOper.cCredPres = TcCredPres::cCredPres02;
                 // Must be a reference: with plain auto the three lines below would fill a copy
                 // and the note would stay without the credit.
                 auto &p = t.gCredPresOper.gIBSCredPres;
                 p.pCredPres = 1;
                 // The suspended and the plain amount get different values, 5 and 7, so that the
                 // text check can tell which one was written to vCredPresCondSus.
                 p.vCredPresCondSus = 5;
                 p.vCredPres = 7;
             }),
         "infNFe/det/imposto/IBSCBS/gCredPresOper",
         {"vBCCredPres", "cCredPres", "gIBSCredPres"},
         {{"gIBSCredPres/vCredPresCondSus", "5.00"}}},
        {"crédito presumido da ZFM sem mês",
         ibs(TCSTIBSCBS::cstIBSCBS410,
             [](TNFe &, TIBSCBS &t) {
                 // The enumerator for type 0 counts as informed and opens the group. The month is
                 // left unset, so competApur is written empty and UB132 is raised, the same
                 // treatment as in gAjusteCompet.
                 t.gCredPresIBSZFM.tpCredPresIBSZFM = TTpCredPresIBSZFM::tpCredPresIBSZFM0;
             }),
         "infNFe/det/imposto/IBSCBS/gCredPresIBSZFM",
         {"competApur", "tpCredPresIBSZFM", "vCredPresIBSZFM"},
         {{"tpCredPresIBSZFM", "0"}},
         {Alerta("UB132", "competApur", "", kSemValor)}},
        {"doação",
         ibs(TCSTIBSCBS::cstIBSCBS410,
             [](TNFe &, TIBSCBS &t) { t.indDoacao = TIndicadorEx::iexSim; }),
         ibscbs,
         {"CST", "cClassTrib", "indDoacao"},
         {{"indDoacao", "1"}}},
        {"imposto seletivo",
         [](TNFe &, TImposto &i, TNFeXmlWriterOptions &) {
             i.ICMS.CST = TCSTIcms::cst00;
             i.IS.CSTIS = QStringLiteral("000");
             i.IS.cClassTribIS = QStringLiteral("000001");
             // The base opens the value part of the group; 10% of 100 gives the 10 of vIS. The
             // rate is written with two decimals here, "10.00", not with four as the IBS and CBS
             // rates.
             i.IS.vBCIS = 100;
             i.IS.pIS = 10;
             i.IS.vIS = 10;
         },
         "infNFe/det/imposto/IS",
         {"CSTIS", "cClassTribIS", "vBCIS", "pIS", "vIS"},
         {{"pIS", "10.00"}}},
        {"imposto seletivo por unidade",
         [](TNFe &, TImposto &i, TNFeXmlWriterOptions &) {
             i.ICMS.CST = TCSTIcms::cst00;
             i.IS.CSTIS = QStringLiteral("000");
             i.IS.cClassTribIS = QStringLiteral("000001");
             i.IS.vBCIS = 100;
             // The unit goes between pIS and vIS, which are both written although this case does
             // not set them.
             i.IS.uTrib = QStringLiteral("LT");
         },
         "infNFe/det/imposto/IS",
         {"CSTIS", "cClassTribIS", "vBCIS", "pIS", "uTrib", "vIS"}},
        {"imposto seletivo sem base",
         [](TNFe &, TImposto &i, TNFeXmlWriterOptions &) {
             i.ICMS.CST = TCSTIcms::cst00;
             i.IS.CSTIS = QStringLiteral("000");
             // An amount without a base is not enough: the whole IS group is left out, CSTIS
             // included, and no alert tells so.
             i.IS.vIS = 10;
         },
         "infNFe/det/imposto/IS", kAusente},
    });
}

TEST(NFeXmlWriterImpostos, TheReformMarkAndTheReferencedDocument)
{
    TNFe nfe;
    // Two items, so that the second can carry the reform group while the first has none.
    PrepararNFeRegimeNormal(nfe, 2);
    // One writer is run three times over a note that changes in between; that is the point of this
    // part, which Conferir with its single run could not show.
    TNFeXmlWriter w(nfe);
    w.GerarXml();
    EXPECT_FALSE(w.PossuiGrupoIBSCBS);
    // The mark belongs to the whole note: a group in the second item alone must set it. The
    // reference stays usable because no items are added or removed afterwards.
    TIBSCBS &t = nfe.det.Items(1)->imposto.IBSCBS;
    t.CST = TCSTIBSCBS::cstIBSCBS410;
    t.cClassTrib = QStringLiteral("410001");
    w.GerarXml();
    EXPECT_TRUE(w.PossuiGrupoIBSCBS);
    // Taking the CST away must clear the mark again, which shows that each run of GerarXml works
    // it out afresh and keeps nothing from the previous one. It also leaves the note without
    // reform groups for the checks below.
    t.CST = TCSTIBSCBS::cstIBSCBSNenhum;
    w.GerarXml();
    EXPECT_FALSE(w.PossuiGrupoIBSCBS);

    // The referenced document: last in det; a wrong check digit is written and alerted.
    QString chave = ChaveValida();
    // Index 43 is the last of the 44 digits, the check digit. A 0 becomes 1 and any other digit
    // becomes 0, so the result differs from the right one whatever the key is: 7 turns into 0, 0
    // into 1.
    chave[43] = chave[43] == u'0' ? u'1' : u'0';
    TDFeReferenciado &r = nfe.det.Items(0)->DFeReferenciado;
    r.chaveAcesso = chave;
    TEscrita e = Escrever(nfe);
    // The note has two det elements and only the first item carries the reference, so this path
    // has to read the first one.
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infNFe/det")).last(),
              QStringLiteral("DFeReferenciado"));
    // nItem is still unset and must not be written as a zero.
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infNFe/det/DFeReferenciado")),
              QStringList{"chaveAcesso"});
    EXPECT_TRUE(AlertasIguais(
        e.alertas,
        {Alerta("VB02", "chaveAcesso", "Chave de acesso do DF-e referenciado", kInvalido)}));
    // The correct key replaces the altered one in the same note, so the empty alert list below
    // proves that VB02 came from the check digit and from nothing else.
    r.chaveAcesso = ChaveValida();
    r.nItem = 3;
    e = Escrever(nfe);
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/det/DFeReferenciado/nItem")),
              QStringLiteral("3"));
    EXPECT_TRUE(AlertasIguais(e.alertas, {}));
}

} // namespace
