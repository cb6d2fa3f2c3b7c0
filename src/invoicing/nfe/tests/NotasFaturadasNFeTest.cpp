// Invoices written by the program's own writers — the billing function "f_realizar_faturamento",
// FaturaPedidos of the counter saves and the sales data module's posting — become NF-e
// documents that the component generates, signs and validates against the official schemas,
// with the invoice's totals.
#include "../../tests/LancamentoNotaTestSupport.h"
#include "../../tests/PedidoBalcaoTestSupport.h"
#include "NFeTestSupport.h"
#include "PercursoNFeTestSupport.h"
#include "testsupport/CaminhosTeste.h"

#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/component/FisNFeConfiguracoes.h"
#include "documents/nfe/danfe/FisNFeDANFeRL.h"
#include "documents/nfe/tests/TabelaServicosTeste.h"
#include "invoicing/billing/FormFatPed.h"
#include "invoicing/nfe/DMNFe.h"
#include "invoicing/nfe/FormEnvioNFe.h"
#include "invoicing/other/GravacaoOutrasNFEs.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/files/XmlSchema.h"
#include "platform/system/Processes.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "sales/FaturaPedidos.h"
#include "sales/FormExt.h"
#include "shell/ConexaoDados.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TestPki.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextEdit>

#include <initializer_list>
#include <memory>

using namespace faturamento_teste;

namespace {

// SetUp inserts the row for this tax group, but no product uses it until the substitution test
// moves product 11 into it. Until then both products bill without ICMS-ST.
constexpr int GrupoST = 7302;    // ICMS 12 % with substitution (CST 010)
constexpr int VendaCupom = 7103; // species 'CF': an NFC-e

// The tests share one pattern: bill orders with a real writer, build the module with Modulo(),
// pass the invoice codes to Emite() and compare the resulting notes with the database rows. The
// order codes differ from test to test (1001 to 1003, 1011 to 1014, 1021 to 1024, 1031 to 1033),
// and NotaDoPedido finds an invoice by its order, so a new test needs codes of its own.
class NotasFaturadasNFeTest : public LancamentoNotaBase
{
protected:
    void SetUp() override
    {
        // The counter sale's data is cleared before the base class prepares its own. The
        // environment variable is set before a test creates a module, so that the program's home
        // is the temporary folder from the start.
        TVendaBalcaoFaturamento::Limpa(Empresa);
        LancamentoNotaBase::SetUp();
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        nfe_teste::PreparaEmissoraFaturamento();
        // The inserts tolerate rows left by an earlier run. The update makes payment condition
        // 7212 a bank slip, which the return test puts on its sale and expects to find as
        // fpBoletoBancario in the note.
        for (const char *sql : {
                 "insert into gt (gtcod, gtdes, gtaliqicms, gtcfopcod, gtcst, gtmodbcicmsret, "
                 "gtaliqiva, gtaliqicmsret) values (7302, 'SUBSTITUICAO', 12, 5102, '010', 4, "
                 "40, 18) on conflict do nothing",
                 "update tc set tctipo = 'BOLETO' where tccod = 7212",
             })
            ExecutaSQL(QString::fromLatin1(sql));
        // The species 'CF' of this operation is what turns a sale into model 65; the other sales
        // in these tests come out as model 55.
        ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                                  "opnfsta, opnfesp, opnfcpr) values (:0, 'VENDA AO CONSUMIDOR', "
                                  "'S', 'VE', 'GC', 'CF', 'N') on conflict do nothing"),
                   VendaCupom);
        // The value is the last number used, not the next one: the outgoing invoice test seeds its
        // own operation with 700 and is given 701.
        Sequencia(VendaCupom, 500);
    }

    // The module with the component set to sign and validate locally (no authority).
    std::unique_ptr<TDMNFe> Modulo()
    {
        // The settings file is written first, then the module is built, and only then is its
        // component configured, because that last step needs the live object.
        nfe_teste::EscreveIniNFe(0);
        auto dm = std::make_unique<TDMNFe>();
        // The address is on the local machine, so a transmission started by mistake could not
        // reach a real authority.
        nfe_teste::ConfiguraComponenteTeste(*dm, QStringLiteral("https://127.0.0.1:9"),
                                            pasta.path() + QStringLiteral("/notas"), false);
        return dm;
    }

    void PreparaFisco(TTaxAuthorityMock &fisco, TFiscoConsultasMock &consultas)
    {
        // Both mocks are passed by reference and belong to the test. They have to stay alive for
        // as long as anything is sent to them.
        nfe_teste::PreparaFiscoEPastas(fisco, consultas, pasta.path(), Empresa);
    }

    // The given invoices loaded, generated, signed and validated; the component's list.
    TNotasFiscais &Emite(TDMNFe &dm, const QList<int> &nfcods)
    {
        // The codes travel as one array parameter: invoices 41 and 42 become the text {41,42},
        // which the query casts to integer[]. An empty list gives {} and selects no rows.
        QStringList codigos;
        for (int c : nfcods)
            codigos << QString::number(c);
        TQuery lista(&dbvux());
        // The rows come out by nfcod, whatever order the caller used. Tests that pair notes with
        // codes by position therefore list the invoices in the order they were billed and rely on
        // later invoices having higher codes. A code that doesn't exist simply yields no row,
        // which is why callers check Count() before indexing.
        lista.SQL().SetText(QStringLiteral("select 'X' as \"check\", nfcod from nf where nfcod = "
                                           "any(cast(:0 as integer[])) order by nfcod"));
        lista.Params().SetValues(
            VarArrayOf({QStringLiteral("{") + codigos.join(u',') + QStringLiteral("}")}));
        lista.Open();
        dm.CarregarNotas(lista, 0, false, QDateTime(), QString());
        // The list belongs to the module's component. The returned reference, and each note taken
        // from it, is valid only while the caller keeps the module alive.
        TNotasFiscais &l = dm.FisNFe1->NotasFiscais();
        // The order matters: the signature covers the generated XML, and the NF-e schema expects
        // the signature to be present, so validation comes last. Callers wrap the whole call in
        // ASSERT_NO_THROW so that an exception at any step fails the test.
        l.GerarNFe();
        l.Assinar();
        l.Validar();
        return l;
    }

    // The note's totals against its invoice: goods, ICMS, ICMS-ST, PIS, COFINS, IPI and total.
    static void ConfereTotais(const TNFe &n, int nfcod)
    {
        TQuery q(&dbvux());
        // The inner join groups the items into one row per invoice, so an invoice without items
        // returns nothing and stops at the assertion below. Null taxes count as zero, which lets
        // an item without ICMS-ST or IPI match a note total of 0.
        q.SQL().SetText(QStringLiteral(
            "select nf.nfvl, sum(i.nfivl) as produtos, sum(coalesce(i.nfivlicms,0)) as icms, "
            "sum(coalesce(i.nfivlicmsst,0)) as st, sum(coalesce(i.nfivlpis,0)) as pis, "
            "sum(coalesce(i.nfivlcofins,0)) as cofins, sum(coalesce(i.nfivlipi,0)) as ipi, "
            "count(*) as itens from nf join nfi i on i.nfinfcod = nf.nfcod where nf.nfcod = :0 "
            "group by nf.nfvl"));
        q.Params().SetValues(VarArrayOf({nfcod}));
        q.Open();
        // A fatal assertion leaves only this function; the calling test carries on with its next
        // check.
        ASSERT_FALSE(q.Eof());
        const auto v = [&q](const char *c) {
            return q.FieldByName(QString::fromLatin1(c)).AsFloat();
        };
        const TICMSTot &t = n.total.ICMSTot;
        EXPECT_EQ(n.det.Count(), q.FieldByName(QStringLiteral("itens")).AsInteger());
        // Half a cent absorbs floating-point noise in the sums while still catching a difference
        // of one cent.
        EXPECT_NEAR(t.vNF.ToDouble(), v("nfvl"), 0.005) << nfcod;
        // The item value in the invoice is net of discount, whereas the note holds gross goods and
        // discount apart, so the discount is taken off before comparing.
        EXPECT_NEAR(t.vProd.ToDouble() - t.vDesc.ToDouble(), v("produtos"), 0.005);
        EXPECT_NEAR(t.vICMS.ToDouble(), v("icms"), 0.005);
        EXPECT_NEAR(t.vST.ToDouble(), v("st"), 0.005);
        EXPECT_NEAR(t.vPIS.ToDouble(), v("pis"), 0.005);
        EXPECT_NEAR(t.vCOFINS.ToDouble(), v("cofins"), 0.005);
        EXPECT_NEAR(t.vIPI.ToDouble(), v("ipi"), 0.005);
    }

    // An approved order (LancamentoNotaBase::Pedido) with its value and attended value.
    int PedidoAtendido(int pvcod, const std::vector<TLinhaPedido> &linhas)
    {
        // The order must exist before its value can be summed from its lines. Lines {10, 3, 10}
        // and {11, 2, 25.5} mean product, quantity and price, so the total is 3 × 10 + 2 × 25.5 =
        // 81, stored both as ordered and as attended. With no lines the sum would be null, and so
        // would both values.
        Pedido(pvcod, linhas);
        ExecutaSQL(QStringLiteral("update pv set pvvltotal = t.v, pvvltotalate = t.v from (select "
                                  "sum(pviqtde * pvivlven) as v from pvi where pvipvcod = :0) t "
                                  "where pvcod = :0"),
                   pvcod);
        return pvcod;
    }

    // The posting as the invoicing routines make it (LancamentoNotaBase::Lanca), the items
    // carrying the PIS/COFINS situation and rates those routines copy from the stock row.
    int LancaComPisCofins(int numero, const std::vector<TItemNota> &itens, int operacao = Venda)
    {
        // Prepara leaves the header unposted and the items loaded, so the items can still be
        // completed here. The header is posted last, inside a transaction that is then confirmed.
        TDMVen &dm = Prepara(numero, Contexto(), itens, operacao);
        TQuery &nfi = *dm.QueryNFI;
        for (nfi.First(); !nfi.Eof(); nfi.Next()) {
            nfi.Edit();
            nfi.FieldByName(QStringLiteral("nfipis_cst")).SetAsString(QStringLiteral("01"));
            // Only the situation and the rate are filled in here, not the tax amounts. The same
            // two rates appear with amounts in the outgoing invoice test: on 20.00 they give 0.33
            // of PIS and 1.52 of COFINS.
            nfi.FieldByName(QStringLiteral("nfipis")).SetAsFloat(1.65);
            nfi.FieldByName(QStringLiteral("nficofins_cst")).SetAsString(QStringLiteral("01"));
            nfi.FieldByName(QStringLiteral("nficofins")).SetAsFloat(7.6);
            nfi.Post();
        }
        TEscopoTransacao transacao;
        dm.QueryNF->Post();
        transacao.Confirmar();
        // The invoice is found again by its number in series 1, so each call needs a number that
        // no other invoice of that series holds.
        return Inteiro(QStringLiteral("select nfcod from nf where nfnum = :0 and nfserie = '1'"),
                       numero);
    }

    // The billing function as the billing screens call it; the first invoice's code.
    static int FaturaFuncao(int pvcod)
    {
        TQuery q(&dbvux());
        // The function reports in columns: a positive first column means success, and the fourth
        // is printed as the message when it isn't. The invoice code is then looked up from the
        // order rather than taken from this row.
        q.SQL().SetText(QStringLiteral("select * from f_realizar_faturamento(:0,:1,:2,:3,:4,:5,:6,"
                                       ":7,:8) limit 1"));
        q.Params().SetValues(
            VarArrayOf({Usuario, Empresa, pvcod, 0, QStringLiteral("2024-03-01 10:00:00"),
                        QStringLiteral("2024-03-01 10:00:00"), 0, 0, 0}));
        q.Open();
        EXPECT_GT(q.Fields(0).AsInteger(), 0) << q.Fields(3).AsString().toStdString();
        return NotaDoPedido(pvcod);
    }

    static int NotaDoPedido(int pvcod) { return nfe_teste::NotaDoPedidoNFe(pvcod); }

    static int Titulos(int nfcod) { return nfe_teste::TitulosDaNota(nfcod); }

    // Home folder, notes and PDFs all live below this directory, which Qt deletes together with
    // the fixture.
    QTemporaryDir pasta;
};

// The three writers, normal regime: the orders' invoices with their instalments become valid
// notes with the invoice's totals and one duplicate per instalment.
TEST_F(NotasFaturadasNFeTest, InvoicesOfTheThreeWritersBecomeValidNotes)
{
    const int porFuncao = FaturaFuncao(PedidoAtendido(1001, {{10, 3, 10}, {11, 2, 25.5}}));
    PedidoAtendido(1002, {{10, 4, 12}});
    ASSERT_TRUE(FaturaPedidos(0, Empresa, 0, 0, 0, QStringLiteral("pvcod in (1002)"),
                              QStringLiteral("balcao_pvvarejo"), false));
    const int porTela = NotaDoPedido(1002);
    ASSERT_GT(porTela, 0);
    const int pedido = PedidoAtendido(1003, {{10, 2, 10}, {11, 1, 15}});
    // Each item names its order, product, quantity, unit price and value: 2 × 10 = 20 for product
    // 10 and 1 × 15 = 15 for product 11.
    const int porLancamento =
        LancaComPisCofins(1103, {{pedido, 10, 2, 10, 20}, {pedido, 11, 1, 15, 15}});
    ASSERT_GT(porLancamento, 0);
    // Without this check, an invoice with no instalments would agree with a note with no
    // duplicates, and the later comparison of the two counts would prove nothing.
    for (int nfcod : {porFuncao, porTela, porLancamento})
        EXPECT_GT(Titulos(nfcod), 0) << nfcod;

    auto dm = Modulo();
    // A pointer is used because the call sits inside ASSERT_NO_THROW and its result is needed
    // afterwards. It points into dm, so dm must outlive it.
    TNotasFiscais *l = nullptr;
    ASSERT_NO_THROW(l = &Emite(*dm, {porFuncao, porTela, porLancamento}));
    ASSERT_EQ(l->Count(), 3);
    // The same order as the billing above, to match the list, which is loaded by ascending code.
    const int nfcods[] = {porFuncao, porTela, porLancamento};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(nfcods[i]);
        const TNFe &n = l->Items(i)->NFe();
        EXPECT_EQ(n.ide.mod, 55);
        EXPECT_EQ(n.ide.finNFe, TfinNFe::finNFe1);
        EXPECT_EQ(n.emit.CRT, TCRT::crt3);
        EXPECT_EQ(n.cobr.dup.Count(), Titulos(nfcods[i]));
        // Product 10 is the first line of all three invoices and is taxed in full, so one expected
        // CST serves them all.
        EXPECT_EQ(n.det.Items(0)->imposto.ICMS.CST, TCSTIcms::cst00);
        EXPECT_EQ(n.det.Items(0)->imposto.PIS.CST, TCSTPis::pis01);
        ConfereTotais(n, nfcods[i]);
    }
}

// An invoice of "Saída de Outras NFs" saved from the user's work copy becomes a valid note with
// its number, CFOP and totals.
TEST_F(NotasFaturadasNFeTest, OtherOutgoingInvoiceBecomesAValidNote)
{
    constexpr int Remessa = 7104;
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                              "opnfsta, opnfesp, opnf_nao_mov_est) values (:0, 'REMESSA', 'S', "
                              "'RE', 'GC', 'NF', 'N') on conflict do nothing"),
               Remessa);
    Sequencia(Remessa, 700);
    // The work copy is stored in the invoice table itself under the negative of the user's code,
    // so user 5 would own draft -5 and can't collide with a real invoice.
    const int rascunho = -Usuario;
    // The draft carries number 0; the real number is assigned on saving. Its header must agree
    // with the single item below: goods 20 and ICMS of 12 % on 20 = 2.40.
    ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfopnfcod, nfnum, "
                              "nfserie, nfsta, nfdtemi, nfdtsai, nftipoemissao, nfmodelo, "
                              "nfespecie, nftipofrete, nfcadusuparcod, nfvl, nfvlpro, nfbcicms, "
                              "nfvlicms) values (:0, :1, :2, :3, 0, '', 'FT', now(), now(), 'P', "
                              "'55', 'NF', 'C', :4, 20, 20, 20, 2.4)"),
               VarArrayOf({rascunho, Empresa, Cliente, Remessa, Usuario}));
    // Two units at 10 make 20, with 2.40 of ICMS, 0.33 of PIS and 1.52 of COFINS. The unit comes
    // from the product's own unit table, and the limit keeps it to one item even if the product
    // has several units.
    ExecutaSQL(QStringLiteral(
                   "insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nfinfparcod, nfinfnum, "
                   "nfinfserie, nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, nfiuvemult, nfiqtde, "
                   "nfivl, nfivlunit, nfivltabunit, nficfopcod, nficstcod, nfialiqicms, "
                   "nfibcicms, nfivlicms, nficstipicod, nficstpiscofinscod, nfialiqpis, "
                   "nfivlpis, nfialiqcofins, nfivlcofins) select :0, 1, :1, :2, 0, '', 10, "
                   "uvecod, 'UNIDADE', 'UN', 1, 2, 20, 10, 10, 5102, '000', 12, 20, 2.4, '53', "
                   "'01', 1.65, 0.33, 7.6, 1.52 from uve_base where uveprocod = 10 limit 1"),
               VarArrayOf({rascunho, Empresa, Cliente}));
    TDadosGravacaoOutrasNFEs d;
    d.Nota = rascunho;
    d.Empresa = Empresa;
    d.Usuario = Usuario;
    d.Rotina = QStringLiteral("SAIDA DE OUTRAS NF's");
    const TOutrasNFEsGravada g = GravaOutrasNFEs(d, nullptr);
    // The sequence was left at 700, so the saved invoice takes 701. From here on the test uses the
    // new code in g, not the draft's.
    ASSERT_EQ(g.Numero, 701);

    auto dm = Modulo();
    TNotasFiscais *l = nullptr;
    ASSERT_NO_THROW(l = &Emite(*dm, {g.Codigo}));
    ASSERT_EQ(l->Count(), 1);
    const TNFe &n = l->Items(0)->NFe();
    EXPECT_EQ(n.ide.nNF, 701);
    EXPECT_EQ(n.det.Items(0)->prod.CFOP, QStringLiteral("5102"));
    ConfereTotais(n, g.Codigo);
}

// Simples Nacional and substitution, billed by the function and by FaturaPedidos.
TEST_F(NotasFaturadasNFeTest, SimplesNacionalAndSubstitution)
{
    // The company's regime counts twice: when the invoice is billed and again when the note is
    // loaded, since the note's CRT comes from the company as it stands then. Hence the switches
    // between '1' and '3' before each billing and each Modulo().
    ExecutaSQL(QStringLiteral("update emp set emp_crt = '1' where empparcod = 7001"));
    const int simples = FaturaFuncao(PedidoAtendido(1011, {{10, 5, 10}}));
    PedidoAtendido(1012, {{11, 3, 20}});
    ASSERT_TRUE(FaturaPedidos(0, Empresa, 0, 0, 0, QStringLiteral("pvcod in (1012)"),
                              QStringLiteral("balcao_pvvarejo"), false));
    const int simplesTela = NotaDoPedido(1012);

    ExecutaSQL(QStringLiteral("update emp set emp_crt = '3' where empparcod = 7001"));
    // Done only after the two Simples Nacional invoices exist, because order 1012 also sells
    // product 11 and has to be billed without substitution.
    ExecutaSQL(QStringLiteral("update est set estgtcode = :0, estgtcodi = :0 where estprocod = "
                              "11"),
               GrupoST);
    // Product 10 keeps its normal group, so this invoice mixes a plain item with a substituted
    // one, while order 1014 has the substituted item alone.
    const int st = FaturaFuncao(PedidoAtendido(1013, {{10, 1, 10}, {11, 2, 50}}));
    PedidoAtendido(1014, {{11, 2, 50}});
    ASSERT_TRUE(FaturaPedidos(0, Empresa, 0, 0, 0, QStringLiteral("pvcod in (1014)"),
                              QStringLiteral("balcao_pvvarejo"), false));
    const int stTela = NotaDoPedido(1014);
    // Makes sure the billing really charged substitution; otherwise the note and the invoice could
    // agree on zero.
    EXPECT_GT(Numero(QStringLiteral("select sum(nfivlicmsst) from nfi where nfinfcod = :0"), st),
              0);

    ExecutaSQL(QStringLiteral("update emp set emp_crt = '1' where empparcod = 7001"));
    auto dm = Modulo();
    TNotasFiscais *l = nullptr;
    ASSERT_NO_THROW(l = &Emite(*dm, {simples, simplesTela}));
    ASSERT_EQ(l->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TNFe &n = l->Items(i)->NFe();
        EXPECT_EQ(n.emit.CRT, TCRT::crt1);
        EXPECT_EQ(n.det.Items(0)->imposto.ICMS.CSOSN, TCSOSNIcms::csosn102);
        // Looks at the signed text as well as the object, to show that the code reached the
        // document that would be sent.
        EXPECT_TRUE(l->Items(i)->XMLAssinado().contains(QStringLiteral("<CSOSN>102</CSOSN>")));
        ConfereTotais(n, i == 0 ? simples : simplesTela);
    }

    ExecutaSQL(QStringLiteral("update emp set emp_crt = '3' where empparcod = 7001"));
    // A second module loads the company again under the normal regime. From the next line l points
    // into dm3, no longer into dm.
    auto dm3 = Modulo();
    ASSERT_NO_THROW(l = &Emite(*dm3, {st, stTela}));
    ASSERT_EQ(l->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TNFe &n = l->Items(i)->NFe();
        // The last item is product 11 in both invoices: the second of two in one, the only one in
        // the other.
        const fisnfe::TICMS &icms = n.det.Items(n.det.Count() - 1)->imposto.ICMS; // product 11
        EXPECT_EQ(icms.CST, TCSTIcms::cst10);
        EXPECT_GT(icms.vICMSST.ToDouble(), 0);
        EXPECT_GT(n.total.ICMSTot.vST.ToDouble(), 0);
        ConfereTotais(n, i == 0 ? st : stTela);
    }
}

// A bank-slip sale with its instalments, a return of it and a complement referring to it, and a
// counter sale under a 'CF' operation (an NFC-e with its QR code).
TEST_F(NotasFaturadasNFeTest, ReturnComplementAndConsumerSale)
{
    const int pedido = PedidoAtendido(1021, {{10, 3, 10}});
    // The condition is changed before billing so that the function works with it. It is then set
    // on the invoice too, so the note's payment form doesn't depend on the function having copied
    // it.
    ExecutaSQL(QStringLiteral("update pv set pvtccod = 7212 where pvcod = :0"), pedido);
    const int venda = FaturaFuncao(pedido);
    ExecutaSQL(QStringLiteral("update nf set nftccod = 7212 where nfcod = :0"), venda);

    // The return and the complement as their screens post them: through the posting, then
    // referring to the sale.
    Operacao(7104, "E", "GC", "opnftopnfcod = 'DC', opnfcpr = 'N'");
    // The operation type decides the purpose of the note: 'DC' is expected to give finNFe4
    // (return) and 'IC' finNFe2 (complement). The direction "E" of the first makes the return an
    // incoming note.
    Operacao(7105, "S", "GC", "opnftopnfcod = 'IC', opnfcpr = 'N'");
    Sequencia(7104, 600);
    Sequencia(7105, 700);
    const int p2 = PedidoAtendido(1022, {{10, 1, 10}});
    const int devolucao = LancaComPisCofins(1122, {{p2, 10, 1, 10, 10}}, 7104);
    const int complemento = LancaComPisCofins(1123, {{p2, 10, 1, 10, 10}}, 7105);
    // The link has to be in place before the notes are loaded, because the return's NFref is built
    // from it.
    ExecutaSQL(QStringLiteral("update nf set nfdevolnfcod = :0 where nfcod in (:1, :2)"),
               VarArrayOf({venda, devolucao, complemento}));

    PedidoAtendido(1024, {{11, 2, 7.5}});
    // Moving the order to the 'CF' operation before billing is what makes its invoice an NFC-e.
    ExecutaSQL(QStringLiteral("update pv set pvopnfcod = :0 where pvcod = 1024"), VendaCupom);
    ASSERT_TRUE(FaturaPedidos(0, Empresa, 0, 0, 0, QStringLiteral("pvcod in (1024)"),
                              QStringLiteral("balcao_ecf"), false));
    const int cupom = NotaDoPedido(1024);
    ASSERT_GT(cupom, 0);

    auto dm = Modulo();
    TNotasFiscais *l = nullptr;
    ASSERT_NO_THROW(l = &Emite(*dm, {venda, devolucao, complemento, cupom}));
    ASSERT_EQ(l->Count(), 4);
    // Finds a note through the module's own list of codes, which runs parallel to the notes. This
    // test mixes different kinds of invoice, so it doesn't rely on their position.
    const auto nota = [&](int nfcod) -> const TNFe & {
        return l->Items(dm->NfcodNotas.indexOf(nfcod))->NFe();
    };
    const TNFe &v = nota(venda);
    EXPECT_EQ(v.pag.Items(0)->tPag, TFormaPagamento::fpBoletoBancario);
    EXPECT_EQ(v.cobr.dup.Count(), Titulos(venda));
    ConfereTotais(v, venda);
    const TNFe &d = nota(devolucao);
    EXPECT_EQ(d.ide.finNFe, TfinNFe::finNFe4);
    EXPECT_EQ(d.ide.tpNF, TtpNF::tpNFEntrada);
    ASSERT_EQ(d.ide.NFref.Count(), 1);
    // The reference is checked by number: the return must point at the sale emitted in the same
    // batch.
    EXPECT_EQ(d.ide.NFref.Items(0)->refNF.nNF, v.ide.nNF);
    ConfereTotais(d, devolucao);
    const TNFe &c = nota(complemento);
    EXPECT_EQ(c.ide.finNFe, TfinNFe::finNFe2);
    // A complement only corrects an earlier invoice and collects nothing by itself, so it must
    // state that there is no payment.
    EXPECT_EQ(c.pag.Items(0)->tPag, TFormaPagamento::fpSemPagamento);
    const TNFe &nfce = nota(cupom);
    EXPECT_EQ(nfce.ide.mod, 65);
    EXPECT_FALSE(nfce.infNFeSupl.qrCode.isEmpty());
    ConfereTotais(nfce, cupom);
}

// Answers the module's questions as the counter screen does (generate: yes; the count: no
// dialog) and keeps the results of the send.
class TelaEnvio : public IObserverNFE
{
public:
    // One entry per answered note, in the form "number status code", for example "1133 confirmada
    // 100".
    QStringList Resultados;
    // Only the question with situation 6 is answered with 6; any other message gets 0 and so can't
    // hold up the test waiting for a user.
    int Mensagem(const QString &, int, int situacao) override { return situacao == 6 ? 6 : 0; }
    void Informar(const QString &) override {}
    void SelecionarNota(const QString &) override {}
    void Progresso(const QString &) override {}
    void ResultadoDPEC(const QString &, const QString &, const QString &, const QString &) override
    {
    }
    void ResultadoEnvio(const QString &numero, const QString &, const QString &status,
                        const QString &, int cStat) override
    {
        Resultados << QStringLiteral("%1 %2 %3").arg(numero, status).arg(cStat);
    }
    void RegistrarLog(const QString &) override {}
    void ResultadoConsulta(const QString &, const QString &, const QString &, const QString &,
                           const QString &, const QString &, const QString &) override
    {
    }
};

// The invoices of the three writers generated, sent to the tax-authority mock in homologation
// and authorised: protocols on their invoices, the DANFE PDF of each.
TEST_F(NotasFaturadasNFeTest, InvoicesOfTheThreeWritersAreAuthorised)
{
    // The mocks are declared before the module, so they are destroyed after it and the address it
    // sends to stays served throughout.
    TTaxAuthorityMock fisco;
    TFiscoConsultasMock consultas{PastaSchemasNFeTeste()};
    PreparaFisco(fisco, consultas);

    const int porFuncao = FaturaFuncao(PedidoAtendido(1031, {{10, 3, 10}, {11, 2, 25.5}}));
    PedidoAtendido(1032, {{10, 4, 12}});
    ASSERT_TRUE(FaturaPedidos(0, Empresa, 0, 0, 0, QStringLiteral("pvcod in (1032)"),
                              QStringLiteral("balcao_pvvarejo"), false));
    const int porTela = NotaDoPedido(1032);
    const int pedido = PedidoAtendido(1033, {{11, 1, 15}});
    const int porLancamento = LancaComPisCofins(1133, {{pedido, 11, 1, 15, 15}});

    auto dm = Modulo();
    // Modulo() leaves the component on an address without a server, so the mock's address has to
    // be set after it and before anything is sent.
    nfe_teste::ConfiguraNoMock(*dm, fisco.Url(QString()), pasta.path() + QStringLiteral("/notas"));
    dm->FisNFe1->Configuracoes().WebServices().SetAmbiente(TFisTipoAmbiente::taHomologacao);
    TelaEnvio tela;
    dm->DefinirTela(&tela);

    TQuery lista(&dbvux());
    // Changes to the list's rows are held in memory instead of being written through the joined
    // query.
    lista.SetCachedUpdates(true);
    // The left join keeps invoices that have no nfe row yet, which is their state before
    // generation. Rows are sorted by the number as an integer, not by code, so the results below
    // are checked per invoice code and not by position.
    lista.SQL().SetText(QStringLiteral(
        "select 'X' as \"check\", nf.nfcod, cast(nf.nfnum as text)||'-'||nf.nfserie as nfnum, "
        "'SP' as ufsigla, 'ISENTO' as inscricao, nfe.nfechave, nfe.nfe_xml_id, "
        "nfe.nfe_infprot_dhrecbto, nfe.nfe_infprot_nprot, nfe.nfe_infprot_msg from nf left join "
        "nfe on nfenfcod = nfcod where nf.nfcod = any(cast(:0 as integer[])) order by nf.nfnum"));
    lista.Params().SetValues(
        VarArrayOf({QStringLiteral("{%1,%2,%3}").arg(porFuncao).arg(porTela).arg(porLancamento)}));
    lista.Open();
    // Sending works on the notes generated by this call, so the order is fixed and a failure here
    // ends the test.
    ASSERT_TRUE(dm->GerarNFe(lista, 0, false, QDateTime(), QString()));
    ASSERT_TRUE(dm->EnviarNFe(lista, 0, false, QDateTime(), QString()));
    // The text has to match both the status and the code 100, which authorises a note; the count
    // of 3 shows that none of them was rejected or left unanswered.
    EXPECT_EQ(tela.Resultados.filter(QStringLiteral(" confirmada 100")).size(), 3)
        << tela.Resultados.join(u'\n').toStdString();
    for (int nfcod : {porFuncao, porTela, porLancamento}) {
        SCOPED_TRACE(nfcod);
        const QString chave =
            Texto(QStringLiteral("select nfechave from nfe where nfenfcod = :0"), nfcod);
        // The stored key is the 44-digit access key with the prefix NFe, 47 characters in all. The
        // PDF's name uses the digits alone, so the first three characters are dropped below.
        ASSERT_EQ(chave.size(), 47);
        EXPECT_EQ(
            Texto(QStringLiteral("select nfe_infprot_cstat from nfe where nfenfcod = :0"), nfcod),
            QStringLiteral("100"));
        EXPECT_TRUE(QFileInfo::exists(pasta.filePath(QStringLiteral("pdf/")) + chave.mid(3) +
                                      QStringLiteral("-nfe.pdf")));
    }
}

// The main road: a desk order typed and saved on the order screen, billed on "Faturar Pedido",
// becomes an invoice with its number and titles, effectivated ("Análise do Cliente"); the billing
// screen starts the NF-e sender with the alias of the data source (never its password); the
// sender's window, in process, authorises the note: the protocol recorded, the nfeProc valid and
// verified, the DANFE saved with the key, the number, the client and the total.
TEST_F(NotasFaturadasNFeTest, OrderBilledOnTheScreenIsAuthorisedByTheSender)
{
    TTaxAuthorityMock fisco;
    TFiscoConsultasMock consultas{PastaSchemasNFeTeste()};
    PreparaFisco(fisco, consultas);
    // These settings are written before the screens open, so that the order is approved on saving
    // and the invoice is effectivated without a further step by the user.
    ExecutaSQL(QStringLiteral("update conf set confcarregpvsta = 'F', conf_valida_pv_nfe = 'N', "
                              "conf_usa_conf_cega = 'N', confefetivarauto = 'S' where "
                              "confempparcod = :0"),
               Empresa);
    // The order typed on the desk order screen and saved: approved by its save.
    TVendaBalcaoFaturamento::Monta(Empresa, Cliente, Plano, CobrancaCarteira, Venda);
    // The prices come from this set-up, since the order typed below gives only products and
    // quantities.
    TVendaBalcaoFaturamento::Produto(10, 10, 7301);
    TVendaBalcaoFaturamento::Produto(11, 25.5, 7301);
    const int pvcod =
        DigitaPedidoBalcao(TVendaBalcaoFaturamento::Vendedor, Cliente, Venda, {{10, 3}, {11, 2}});
    ASSERT_GT(pvcod, 0);
    // The query joins the columns into one text and skips nulls, so a missing column shortens the
    // text and fails the comparison. The value is 3 × 10 + 2 × 25.5 = 81.00.
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(' ', pvsta, pvsit, pvbloq, pvvltotal, "
                                   "pvrcaparcod, pvplpgcod, pvtccod) from pv where pvcod = :0"),
                    pvcod),
              QStringLiteral("AA APROVADO N 81.00 %1 %2 %3")
                  .arg(TVendaBalcaoFaturamento::Vendedor)
                  .arg(Plano)
                  .arg(CobrancaCarteira));
    // The order screen is closed and destroyed before the billing screen opens, so that billing
    // reads the order from the database and not from a form still holding it.
    FormPV->QueryPV->Close();
    delete FormPV.data();

    const int nfcod = nfe_teste::FaturaNaTelaComEnvio(pvcod, pasta.path());
    ASSERT_GT(nfcod, 0);
    // One title per term of the client's plan (30, 60 and 90 days).
    EXPECT_EQ(Titulos(nfcod), 3);
    // Checked before the sender runs, so that the client's analysis reflects the billing alone.
    nfe_teste::ConfereAnaliseDoCliente(Cliente, nfcod);
    nfe_teste::ConfereAutorizacaoPeloEnvio(fisco.Url(QString()), pasta.path(), nfcod,
                                           QStringLiteral("EnvioNFePercurso"));
}

} // namespace
