// The supplier's NF-e XML captured on the entry against a purchase order: files written at test
// time by our NF-e writer (signed, wrapped with the protocol), the checks and their report, the
// received quantities, the file's note confronted with the invoice calculated from the order.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/listings/FormL2.h"
#include "core/system/Arquivos.h"
#include "documents/nfe/tests/NotasReferencia.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "receiving/FormNFPedCompra.h"
#include "receiving/RegistroTelasRecebimento.h"
#include "receiving/tests/NotaFornecedorTeste.h"
#include "shell/RegistroTelas.h"
#include "testsupport/ArquivoTeste.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/TestPki.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <functional>

namespace captura_xml_pedido {

// The supplier signs with the test certificate of its CNPJ (the one the file capture of the
// entry screen uses too); the company takes the other test CNPJ.
constexpr int Fornecedor = 6301, OutroFornecedor = 6352, Cobranca = 6301, Operacao = 6355,
              OperacaoGerencial = 6356, OperacaoContabil = 6357;
// The same codes are written as literals in the SQL of SetUpTestSuite and Pedido, so a change here
// has to be made there too. P1 and P2 are in the order, P3 has two packagings open for entry and
// P4 is linked to the supplier but not ordered.
constexpr int P1 = 6361, P2 = 6362, P3 = 6363, P4 = 6364;
const QString CnpjFornecedor = QString::fromLatin1(TTestPki::CnpjOutraRaiz);

using TAjusteNota = std::function<void(TNFe &)>;

// Fixture for the capture. A test writes a file with Nota, opens the screen on a fresh order with
// NovaEntrada, feeds the file in with Captura and then reads the report and the screen's queries.
// The file has to be written while destinatario_ is current, and dialog answers have to be queued
// before the click that opens the dialog, because the click runs the modal form to its end.
class CapturaXmlPedidoTest : public ValidacaoTest
{
public:
    // Master data shared by the tests, inserted once and left in place. Limpa does not touch it,
    // so a test that changes a supplier or a stock row has to put it back itself.
    static void SetUpTestSuite()
    {
        // This function hides the base class's one, so the base setup runs only through this call.
        ValidacaoTest::SetUpTestSuite();
        // The rows decide what the checks find. CFOP 5102 turns into 1102 and PIS CST 01 into 50,
        // while 5405 and 02 have no reversal. P1's supplier code XP0001 carries the multiplier 12,
        // and P3 has packagings 63631 and 63632 both open for entry. The three operations differ
        // in opnfsta: GC, G and C.
        for (const char *sql :
             {"update par set parcnpjcpf = '12345678000195' where parcod = 5001",
              "insert into tc (tccod, tcdes) values (6301, 'BOLETO CAPTURA') on conflict do "
              "nothing",
              "insert into par (parcod, pardes, parcnpjcpf, parfan) values (6301, 'OUTRA "
              "EMPRESA LTDA', '11222333000181', 'OUTRA') on conflict do nothing",
              "insert into forn (forparcod, fortccod) values (6301, 6301) on conflict do "
              "nothing",
              "insert into par (parcod, pardes, parcnpjcpf) values (6352, 'OUTRO FORNECEDOR "
              "XML', '44555666000181') on conflict do nothing",
              "insert into forn (forparcod, fortccod) values (6352, null) on conflict do nothing",
              "insert into marcas (marcascod, marcasdes) values (1, 'GERAL') on conflict do "
              "nothing",
              "insert into pro (procod, prodes, promarcascod) values (6361, 'PARAFUSO XML', 1), "
              "(6362, 'PORCA XML', 1), (6363, 'ARRUELA XML', 1), (6364, 'REBITE XML', 1) on "
              "conflict do nothing",
              "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, "
              "uvedispentr) values (63611, 6361, 'P', 'UNIDADE', 'UN', 1, 'S'), (63621, 6362, "
              "'P', 'FARDO', 'FD', 6, 'S'), (63631, 6363, 'P', 'CAIXA', 'CX', 10, 'S'), (63632, "
              "6363, 'S', 'FARDO', 'FD', 20, 'S'), (63641, 6364, 'P', 'UNIDADE', 'UN', 1, 'S') "
              "on conflict do nothing",
              "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo, fpemult, "
              "fpecodproforn) values (5001, 6301, 6361, 'P', 12, 'XP0001'), (5001, 6301, 6362, "
              "'P', 0, 'XP0002'), (5001, 6301, 6363, 'A', 10, 'XP0003'), (5001, 6301, 6364, 'P', "
              "1, 'XP0004') on conflict do nothing",
              "create sequence if not exists seq_cpr5001",
              "insert into est (estempparcod, estprocod) values (5001, 6361), (5001, 6362), "
              "(5001, 6363), (5001, 6364) on conflict do nothing",
              "insert into cfop_reverso values (5001, 6301, 5102, 1102) on conflict do nothing",
              "insert into cst_reverso values (5001, 6301, '01', '50') on conflict do nothing",
              "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA') on conflict do "
              "nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfcpr) values (6355, 'COMPRA XML', 'E', 'CO', 'GC', 'A', 'S'), (6356, 'COMPRA "
              "GERENCIAL XML', 'E', 'CO', 'G', 'A', 'S'), (6357, 'COMPRA CONTABIL XML', 'E', "
              "'CO', 'C', 'A', 'S') on conflict do nothing"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // Limpa runs before the test as well as after it, so rows left by an interrupted run do not
    // count as notes already entered.
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        LimpaRegistroTelas();
        RegistrarTelasRecebimento();
        Limpa();
    }

    // The supplier's entries and orders removed, the recipient the company's.
    void Limpa()
    {
        // Children go before parents: nfe is found through nf, and pcpg and pci through pc, so
        // deleting the parent first would leave nothing to select them by. Notes of the supplier
        // under other operations are not deleted but marked 'EX'. The conf row also goes back to
        // no lot control and no folder, which undoes the folder set by the filing test.
        for (const char *sql :
             {"delete from nfe where nfenfcod in (select nfcod from nf where nfparcod = 6301 and "
              "nfopnfcod = 6355)",
              "delete from nf where nfparcod = 6301 and nfopnfcod = 6355",
              "update nf set nfsta = 'EX' where nfparcod = 6301",
              "delete from pcpg where pcpgpccod in (select pccod from pc where pcforparcod in "
              "(6301, 6352))",
              "delete from pci where pcipccod in (select pccod from pc where pcforparcod in "
              "(6301, 6352))",
              "delete from pc where pcforparcod in (6301, 6352)",
              "update conf set conf_usa_controledelote = 'N', confprorrogauto = 'N', "
              "confdirinst = null where confempparcod = 5001"})
            ExecutaSQL(QString::fromLatin1(sql));
        // Read again on each call, which also undoes the case that points the file at another
        // company.
        destinatario_ = RetornaValorSQL(QStringLiteral("select parcnpjcpf from par where parcod "
                                                       "= 5001"))
                            .AsString();
    }

    // The screen goes first, while the rows its queries hold still exist. Deleting a null pointer
    // does nothing, so a test that already closed the screen needs no check.
    void TearDown() override
    {
        delete FormNFPedCompra.data();
        Limpa();
        ValidacaoTest::TearDown();
    }

    // An open order of the supplier: 100 of P1 at 10,5001, 10 of P2 at 4,00 (its packaging FD),
    // and three terms.
    int Pedido(int operacao, int fornecedor)
    {
        // Each call inserts a new order and takes its number from "returning", so two entries in
        // one test work on separate orders.
        const int pedido =
            RetornaValorSQL(QStringLiteral("insert into pc (pcempparcod, pcsta, pcforparcod, "
                                           "pcopnfcod, pctipofrete, pccadhorario) values (5001, "
                                           "'AA', :0, :1, 'F', '2029-12-01 10:00') returning "
                                           "pccod"),
                            VarArrayOf({fornecedor, operacao}))
                .AsInteger();
        // The price 10.5001 is off the file's 10.50 only in the fourth decimal, and P2's 4 is far
        // from it. The first difference shows that unit values are compared and printed with four
        // decimals.
        ExecutaSQL(QStringLiteral("insert into pci (pcipcempparcod, pcipccod, pciprocod, "
                                  "pciuvecod, pciuvessegcod, pciuveun, pciuvemult, pciqtde, "
                                  "pcivl) values (5001, :0, 6361, 63611, 63611, 'UN', 1, 100, "
                                  "10.5001), (5001, :0, 6362, 63621, 63621, 'FD', 6, 10, 4)"),
                   pedido);
        // Three terms against the file's two duplicatas, so the number of instalments tells which
        // side was kept.
        ExecutaSQL(QStringLiteral("insert into pcpg (pcpgpcempparcod, pcpgpccod, pcpgcod, "
                                  "pcpgvl, pcpgtccod, pcpgdtvenc) values (5001, :0, 1, 300, "
                                  "6301, '2030-01-10'), (5001, :0, 2, 400, 6301, '2030-02-10'), "
                                  "(5001, :0, 3, 300, 6301, '2030-03-10')"),
                   pedido);
        // The number is what NovaEntrada looks for in the order list and what the screen shows in
        // EditPed.
        return pedido;
    }

    // The screen and a new entry from the order.
    TFormNFPedCompra *NovaEntrada(int operacao = Operacao, int fornecedor = Fornecedor)
    {
        // The order has to exist before the list of orders is opened by the click on tbNovo.
        const int pedido = Pedido(operacao, fornecedor);
        AcaoItemMenuClassico(QStringLiteral("ComPedEntPedCompra"))();
        TFormNFPedCompra *f = FormNFPedCompra.data();
        EXPECT_NE(f, nullptr);
        f->show();
        // Queued before the click, since TFormL2 runs modally inside it. The order number is
        // captured by value because the lambda runs later.
        dialogs.AnswerForm("TFormL2", [pedido](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL2 &>(form);
            EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("pccod"), pedido));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d.DBGridB, &enter);
            // No modal result comes from the answer itself; the Enter sent to the grid is what
            // makes the choice.
            return mrNone;
        });
        f->tbNovo->Click();
        // The capture validates the file against the NF-e schemas, so the component needs their
        // folder before tbCapturarXML is used.
        f->FisNFe1().Configuracoes().Arquivos().SetPathSchemas(PastaSchemasNFeTeste());
        return f;
    }

    // The supplier's note: 10 UNID of P1 at 10,50, 2 FD of P2 at 10,50 and 2 of P4 (not in
    // the order), CST 00, PIS 01, CFOP 5102; two duplicatas.
    QString Nota(const TAjusteNota &ajuste = {},
                 TTotaisNotaTeste totais = TTotaisNotaTeste::DosItens)
    {
        // The counter gives each call its own name, nota1.xml, nota2.xml and so on, so a test that
        // writes several files does not overwrite one with another.
        return EscreveNotaFornecedor(
            pasta_.filePath(QStringLiteral("nota%1.xml").arg(++arquivos_)), CnpjFornecedor,
            destinatario_,
            [&](TNFe &n) {
                PrepararNFeRegimeNormal(n, 3);
                // The third item skips to 4, which gives XP0001, XP0002 and XP0004. Product 6364
                // has that last code but is not in the order.
                for (int i = 0; i < 3; ++i)
                    n.det.Items(i)->prod.cProd = QStringLiteral("XP000%1").arg(i == 2 ? 4 : i + 1);
                // The first line becomes 10 x 10.50 = 105 while the other two stay at 2 x 10.50 =
                // 21. Commercial and taxable quantities change together, as do the product value
                // and the ICMS base.
                TProd &p1 = n.det.Items(0)->prod;
                p1.uCom = QStringLiteral("UNID");
                p1.qCom = Currency(10);
                p1.qTrib = Currency(10);
                p1.vProd = Currency(105);
                n.det.Items(0)->imposto.ICMS.vBC = Currency(105);
                // Gives "001" for 70 due on 15 January and "002" for 77 due on 30 January. They
                // add up to 147, the total of the note.
                for (int i = 1; i <= 2; ++i) {
                    TDupCollectionItem *dup = n.cobr.dup.New();
                    dup->nDup = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
                    dup->dVenc = QDateTime(QDate(2030, 1, 15 * i), QTime());
                    dup->vDup = Currency(i == 1 ? 70 : 77);
                }
                // 105 + 21 + 21 = 147. The third 21 belongs to P4, so the lines that are in the
                // order add up to only 126.
                n.total.ICMSTot.vBC = n.total.ICMSTot.vProd = n.total.ICMSTot.vNF = Currency(147);
                // The adjustment runs last and so can override anything set above. With
                // TTotaisNotaTeste::ComoPreparados a wrong total set here reaches the file.
                if (ajuste)
                    ajuste(n);
            },
            totais);
    }

    // The button on the file; `mensagem`, when given, is a text the message shown must hold.
    void Captura(TFormNFPedCompra *f, const QString &arquivo, const QString &mensagem = {})
    {
        // Both answers are queued before the handler runs: first the file chooser, then the
        // message, in the order the capture shows them. A caller that expects a message checks
        // PendingAnswers afterwards, since an answer left in the queue means the message did not
        // appear.
        dialogs.AnswerOpenFile({arquivo});
        if (!mensagem.isEmpty())
            EsperaTrecho(mensagem);
        f->tbCapturarXMLClick(f->tbCapturarXML);
    }

    // Answers the next message, checking that its text holds `texto`.
    void EsperaTrecho(const QString &texto)
    {
        // The text is captured by value because the answer runs after this function has returned.
        // Only a part of the message is compared, which leaves room for details such as a line
        // number or a path.
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [texto](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().contains(texto))
                << mens.DialogText().toStdString() << " / esperado: " << texto.toStdString();
            return mrOk;
        });
    }

    // Field of the entry's header, on the query's current record.
    static TField &Nf(TFormNFPedCompra *f, const char *c)
    {
        return f->QueryNF->FieldByName(QString::fromLatin1(c));
    }
    // Field of the entry's item the query stands on, so the caller locates the product first.
    static TField &Nfi(TFormNFPedCompra *f, const char *c)
    {
        return f->QueryNFI->FieldByName(QString::fromLatin1(c));
    }
    // Quantity received on the order's item, in the unit of the order and not multiplied by the
    // supplier's factor. It moves QueryPCI to that product, and a product outside the order fails
    // the check.
    static double Recebido(TFormNFPedCompra *f, int produto)
    {
        EXPECT_TRUE(f->QueryPCI->Locate(QStringLiteral("pciprocod"), produto));
        return f->QueryPCI->FieldByName(QStringLiteral("pciqtdeent")).AsFloat();
    }
    // The HTML source of the report. Checks on markup and escaping read it here, while checks on
    // what the user sees read WebBrowser1 as plain text.
    static QString Relatorio(TFormNFPedCompra *f) { return f->RichEditXML->Text(); }
    // Decoded as UTF-8 so that the texts with accents compare as characters; comparisons of the
    // bytes themselves read the file directly.
    static QString Le(const QString &caminho)
    {
        QFile arquivo(caminho);
        EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly));
        return QString::fromUtf8(arquivo.readAll());
    }

    // One folder per test object, removed with its files when the test ends.
    QTemporaryDir pasta_;
    int arquivos_ = 0;
    // CNPJ written as the file's recipient. Limpa fills it with the company's, and a case may
    // replace it before calling Nota.
    QString destinatario_;
    // Supplier of the order in the table of refused files. A case sets it while writing its file,
    // and the loop reads it afterwards.
    int fornecedorPedido_ = Fornecedor;
};

// A good file: the order's received quantities, the invoice with the file's identity, items,
// totals and duplicatas, the report's sections, the file's texts escaped.
TEST_F(CapturaXmlPedidoTest, NotaDoFornecedorConfrontadaComOPedido)
{
    // The markup goes into the description of P2, a line that is in the order, so its text goes
    // through the report of an accepted item.
    const QString arquivo =
        Nota([](TNFe &n) { n.det.Items(1)->prod.xProd = QStringLiteral("<b>x</b><script>"); });
    TFormNFPedCompra *f = NovaEntrada();
    Captura(f, arquivo);
    const QString rel = Relatorio(f);
    SCOPED_TRACE(rel.toStdString());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // P4 outside the order does not count as a criticism: its line is printed in red and the
    // import still succeeds.
    EXPECT_EQ(f->CriticasXML(), 0);
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabXML);
    EXPECT_TRUE(rel.contains(QStringLiteral("ARQUIVO IMPORTADO COM SUCESSO!.<br>")));
    EXPECT_TRUE(rel.contains(QStringLiteral("NÚMERO DE CRÍTICAS ENCONTRADAS: 0")));
    // File quantity times the fpemult of the supplier's link, 10 x 12. The order is still credited
    // with 10, as the check on Recebido below shows.
    EXPECT_TRUE(rel.contains(QStringLiteral(" 10 UNID * 12 = 120 UN<br>")));
    // The supplier's texts as characters, never as markup.
    EXPECT_TRUE(rel.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;&lt;script&gt;")));
    // Read together with the plain text of the browser below: the source must not hold the tag,
    // yet the rendered page must show its characters.
    EXPECT_FALSE(rel.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(f->WebBrowser1->toPlainText().contains(QStringLiteral("<b>x</b><script>")));
    // P4 is not in the order: a red row and line, not entered.
    EXPECT_TRUE(rel.contains(QStringLiteral("! O produto:XP0004 - PRODUTO DE TESTE 3 não está "
                                            "presente nesse pedido de compra.")));
    EXPECT_DOUBLE_EQ(Recebido(f, P1), 10);
    EXPECT_DOUBLE_EQ(Recebido(f, P2), 2);

    // The header takes the file's identity and protocol.
    EXPECT_EQ(Nf(f, "nfnum").AsInteger(), 1);
    EXPECT_EQ(Nf(f, "nfserie").AsString(), QStringLiteral("1"));
    // In the screen the key still has its "NFe" prefix; the stored column holds only the 44
    // digits, as the posting test checks.
    EXPECT_TRUE(Nf(f, "nfnfechave").AsString().startsWith(QLatin1String("NFe")));
    EXPECT_EQ(Nf(f, "nfs_ws_retorno_infprot_nprot").AsString(), QStringLiteral("135240000000077"));
    EXPECT_EQ(Nf(f, "nfdsai").AsDateTime().date(), Nf(f, "nfdemi").AsDateTime().date());
    // The header takes the file's total, P4's 21 included, while the two items entered make 126.
    // That is one source of the "Valor dos Produtos" divergence checked below.
    EXPECT_DOUBLE_EQ(Nf(f, "nfvp").AsFloat(), 147);

    // Two items from the order, each with the file's values; the unit value of P1 differs in
    // the fourth decimal.
    ASSERT_EQ(f->QueryNFI->RecordCount(), 2);
    ASSERT_TRUE(f->QueryNFI->Locate(QStringLiteral("nfipprocod"), P1));
    // The unit is the supplier's text; the packaging of the order is 'UN'.
    EXPECT_EQ(Nfi(f, "nfipuveun").AsString(), QStringLiteral("UNID"));
    EXPECT_DOUBLE_EQ(Nfi(f, "nfiqtde").AsFloat(), 10);
    EXPECT_DOUBLE_EQ(Nfi(f, "nfivt").AsFloat(), 105);
    EXPECT_DOUBLE_EQ(Nfi(f, "nfipuvemult").AsFloat(), 12);
    // The supplier's 5102 reversed through cfop_reverso. The PIS CST two lines down goes from 01
    // to 50 the same way, through cst_reverso.
    EXPECT_EQ(Nfi(f, "nfigtcfopcod").AsInteger(), 1102);
    // The origin digit 0 followed by CST 00.
    EXPECT_EQ(Nfi(f, "nfigtcst").AsString(), QStringLiteral("000"));
    EXPECT_EQ(Nfi(f, "nfipis_cst").AsString(), QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(Nfi(f, "nfialiqicms").AsFloat(), 18);
    EXPECT_EQ(Nfi(f, "nfippcod").AsInteger(), f->EditPed->Text().toInt());
    EXPECT_TRUE(rel.contains(QStringLiteral("Divergencia: \"Valor Unitário\"")));
    // The order's value comes first and the file's below it, both with four decimals; with two
    // decimals they would look equal.
    EXPECT_TRUE(rel.contains(QStringLiteral("10,5001<br>10,5000")));
    EXPECT_TRUE(rel.contains(QStringLiteral("background-color:red;color:red")));
    // The order carries no tax snapshot: its side prints " - ", a yellow row.
    EXPECT_TRUE(rel.contains(QStringLiteral(" - <br>000")));
    EXPECT_TRUE(rel.contains(QStringLiteral("background-color:yellow;color:black")));
    // Each divergence by its caption, never by the column's name.
    for (const char *rotulo : {"CST ICMS", "Alíquota ICMS", "Base ICMS", "CST PIS",
                               "Valor dos Produtos", "Valor Total da Nota"})
        EXPECT_TRUE(rel.contains(QStringLiteral("Divergencia: \"") + QString::fromUtf8(rotulo) +
                                 QLatin1Char('"')))
            << rotulo;
    // Column names are lower case with underscores, while the captions have capitals or spaces, so
    // a quoted text made only of [a-z_] is a column that has no caption.
    const QRegularExpressionMatch coluna =
        QRegularExpression(QStringLiteral("Divergencia: \"[a-z_]+\"")).match(rel);
    EXPECT_FALSE(coluna.hasMatch()) << coluna.captured().toStdString();

    // The file's duplicatas replace the order's instalments, numbered from 1.
    ASSERT_EQ(f->QueryNFPg->RecordCount(), 2);
    f->QueryNFPg->First();
    // The first pair fixes the element type of the list, so the second can be written with plain
    // braces.
    for (const auto &[numero, valor] : {std::pair{1, 70.0}, {2, 77.0}}) {
        EXPECT_EQ(f->QueryNFPg->FieldByName(QStringLiteral("nfpgcod")).AsInteger(), numero);
        EXPECT_DOUBLE_EQ(f->QueryNFPg->FieldByName(QStringLiteral("nfpgv")).AsFloat(), valor);
        // The file does not carry the collection type; it comes from the supplier's fortccod.
        EXPECT_EQ(f->QueryNFPg->FieldByName(QStringLiteral("nfpgtccod")).AsInteger(), Cobranca);
        f->QueryNFPg->Next();
    }
    // Saved next, not calculated again; the units' columns hold ten characters.
    EXPECT_TRUE(f->tbGravar->Enabled());
    EXPECT_FALSE(f->tbCalcular->Enabled());
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select string_agg(column_name || ':' || "
                                             "character_maximum_length, ' ' order by column_name) "
                                             "from information_schema.columns where table_name = "
                                             "'nfi' and column_name in ('nfipuveun', 'nfiuveun')"))
                  .AsString(),
              QStringLiteral("nfipuveun:10 nfiuveun:10"));
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("entrada_pedido_xml.png")).isEmpty());
}

// Bad input: a message or a red line, the capture stopped, nothing filled.
TEST_F(CapturaXmlPedidoTest, ArquivoRecusadoNaoPreencheNada)
{
    // One refused file. Exactly one of the two texts is filled: `mensagem` when the capture stops
    // with a dialog, `linha` when it goes on to the report and counts a criticism there.
    struct TCaso
    {
        const char *nome;
        std::function<QString(CapturaXmlPedidoTest &)> arquivo;
        QString mensagem; // a message holding this text, or
        QString linha;    // this line in the report
    };
    // Changes the text of a file that is already signed, without signing it again. The check that
    // `de` is present keeps a changed template from turning the case into an untouched, valid
    // file.
    const auto texto = [](CapturaXmlPedidoTest &t, const QString &de, const QString &para) {
        const QString caminho = t.Nota();
        QString xml = Le(caminho);
        EXPECT_TRUE(xml.contains(de));
        xml.replace(de, para);
        GravaArquivoTeste(caminho, xml);
        return caminho;
    };
    const std::vector<TCaso> casos = {
        {"malformado",
         [](CapturaXmlPedidoTest &t) {
             // Cut off with its elements open, so reading fails before there is any note to check.
             const QString c = t.pasta_.filePath(QStringLiteral("cortado.xml"));
             GravaArquivoTeste(c, QStringLiteral("<nfeProc><NFe>"));
             return c;
         },
         QStringLiteral("XML inválido (linha"),
         {}},
        {"doctype",
         [](CapturaXmlPedidoTest &t) {
             // Well formed, so it is the DOCTYPE with its external entity that stops it and not
             // the parser's syntax check.
             const QString c = t.pasta_.filePath(QStringLiteral("entidade.xml"));
             GravaArquivoTeste(c, QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE nfeProc "
                                                 "[<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                                                 "<nfeProc>&e;</nfeProc>"));
             return c;
         },
         QStringLiteral("XML com DOCTYPE não é aceito."),
         {}},
        {"schema",
         [&](CapturaXmlPedidoTest &t) {
             // The empty unit breaks the schema and the edit also breaks the signature. The
             // expected message shows that the schema is the one reported.
             return texto(t, QStringLiteral("<uCom>UN</uCom>"), QStringLiteral("<uCom></uCom>"));
         },
         QStringLiteral("Arquivo XML inválido: "),
         {}},
        {"outra empresa",
         [](CapturaXmlPedidoTest &t) {
             // The CNPJ of supplier 6352, not the company's. The file is correct and signed, only
             // addressed to someone else; the next Limpa restores the field.
             t.destinatario_ = QStringLiteral("44555666000181");
             return t.Nota();
         },
         QStringLiteral("Este XML não está destinada à esta empresa."),
         {}},
        {"digito da chave",
         [](CapturaXmlPedidoTest &t) {
             const QString c = t.Nota();
             QString xml = Le(c);
             // The searched text is 7 characters long, so +7 is the first digit of the key and +43
             // its last, the check digit. Going back 43 and taking 44 gives the whole key.
             const qsizetype i = xml.indexOf(QStringLiteral("Id=\"NFe")) + 7 + 43;
             const QString id = xml.mid(i - 43, 44);
             QString errado = id;
             // Another digit in the last position, with 9 wrapping to 0: a key ending in 4 ends in
             // 5. The first 43 digits still agree with the note, so the check digit alone is
             // wrong.
             errado[43] =
                 id[43] == QLatin1Char('9') ? QLatin1Char('0') : QChar(id[43].unicode() + 1);
             // Signed so by the supplier: the key, not the signature, is what fails.
             xml.replace(id, errado);
             // The replacement changed every place that holds the key, inside the signed part too,
             // hence the new signature.
             GravaArquivoTeste(c, QString::fromUtf8(ReassinaNotaFornecedor(xml.toUtf8())));
             return c;
         },
         {},
         QStringLiteral("! CHAVE DE ACESSO NÃO CONFERE COM OS DADOS DA NOTA.")},
        {"alterado depois de assinado",
         [&](CapturaXmlPedidoTest &t) {
             // The description keeps the schema valid and is not part of the key or the totals, so
             // only the signature can tell the change.
             return texto(t, QStringLiteral("PRODUTO DE TESTE 2"),
                          QStringLiteral("PRODUTO TROCADO 2"));
         },
         QStringLiteral("Assinatura digital inválida: o XML foi alterado depois de assinado."),
         {}},
        {"total que os itens não fazem",
         [](CapturaXmlPedidoTest &t) {
             // The totals must stay as prepared; summed from the items they would be right again.
             // The difference is 9,999,999,999,999.99 - 147.00 = 9,999,999,999,852.99, which also
             // tries the report's formatting on a very large value.
             return t.Nota([](TNFe &n) { n.total.ICMSTot.vNF = Currency(9999999999999.99); },
                           TTotaisNotaTeste::ComoPreparados);
         },
         {},
         QStringLiteral("! VALOR TOTAL DA NOTA (vNF) 9.999.999.999.999,99 DIFERE DO CALCULADO "
                        "PELOS ITENS 147,00 (PRODUTOS 147,00): DIFERENÇA DE "
                        "9.999.999.999.852,99.")},
        {"chave em outra entrada",
         [](CapturaXmlPedidoTest &t) {
             const QString c = t.Nota();
             const QString xml = Le(c);
             const QString chave = xml.mid(xml.indexOf(QStringLiteral("Id=\"NFe")) + 7, 44);
             // Number 999 and series 9 differ from the file's 1 and 1, so only the key matches.
             // The expected text ends the same way as the line for a repeated number, and a note
             // numbered 1 would satisfy it for the wrong reason.
             const int nf =
                 RetornaValorSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, "
                                                "nfserie, nfopnfcod) values (5001, 6301, 999, "
                                                "'9', 6355) returning nfcod"))
                     .AsInteger();
             ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfechave) values (:0, :1)"),
                        VarArrayOf({nf, chave}));
             return c;
         },
         {},
         QStringLiteral(" JÁ CADASTRADA NA BASE DE DADOS.")},
        {"nota ja lancada",
         [](CapturaXmlPedidoTest &t) {
             // The opposite case: same supplier, number and series but no nfe row, so the key is
             // not found and the number has to be.
             ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                                       "nfopnfcod) values (5001, 6301, 1, '1', 6355)"));
             return t.Nota();
         },
         {},
         QStringLiteral("! NOTA: 1 JÁ CADASTRADA NA BASE DE DADOS.")},
        {"outro fornecedor",
         [](CapturaXmlPedidoTest &t) {
             // The file stays the usual one and the order changes supplier. The loop opens the
             // entry after this runs and passes the field on.
             t.fornecedorPedido_ = OutroFornecedor;
             return t.Nota();
         },
         {},
         QStringLiteral("! FORNECEDOR DO ARQUIVO DIFERENTE DO FORNECEDOR DO PEDIDO.")},
        {"item sem vinculo",
         [](CapturaXmlPedidoTest &t) {
             // No fpe row links this code to a product.
             return t.Nota([](TNFe &n) { n.det.Items(1)->prod.cProd = QStringLiteral("999999"); });
         },
         {},
         QStringLiteral("NAO CADASTR")},
        {"quantidade acima do pedido",
         [](CapturaXmlPedidoTest &t) {
             // The order has 10 of P2. P1's line comes first and is within its limit, so the
             // refusal comes when part of the file has already been read.
             return t.Nota([](TNFe &n) {
                 n.det.Items(1)->prod.qCom = Currency(11);
                 n.det.Items(1)->prod.qTrib = Currency(11);
             });
         },
         QStringLiteral("A Qtde de Entrada não pode ser maior do que a Qtde pedida."),
         {}},
    };
    for (const TCaso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The previous screen, its rows and the order's supplier are reset before the file is
        // written, because some cases insert notes or change the fixture's fields while writing
        // theirs.
        delete FormNFPedCompra.data();
        Limpa();
        fornecedorPedido_ = Fornecedor;
        const QString arquivo = caso.arquivo(*this);
        TFormNFPedCompra *f = NovaEntrada(Operacao, fornecedorPedido_);
        Captura(f, arquivo, caso.mensagem);
        // Zero means that the file was asked for and that the expected message, if there is one,
        // was shown.
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        if (!caso.linha.isEmpty()) {
            EXPECT_TRUE(Relatorio(f).contains(caso.linha)) << Relatorio(f).toStdString();
            // At least one and not exactly one, since the same file may fail further checks.
            EXPECT_GE(f->CriticasXML(), 1);
        }
        EXPECT_FALSE(Relatorio(f).contains(QStringLiteral("ARQUIVO IMPORTADO COM SUCESSO!")));
        EXPECT_TRUE(f->QueryNFI->IsEmpty());
        EXPECT_TRUE(Nf(f, "nfnum").IsNull());
        // The quantities must be back to zero even for P1 in the case of excess on P2, where its
        // 10 were acceptable by themselves.
        EXPECT_DOUBLE_EQ(Recebido(f, P1), 0);
        EXPECT_DOUBLE_EQ(Recebido(f, P2), 0);
    }
}

// The operation's status, and the item checks that add a criticism and a red row each while the
// item's "Ok" row still follows.
TEST_F(CapturaXmlPedidoTest, OperacaoEChecagensDosItens)
{
    {
        // Status G is refused before the file is chosen, so no file answer is queued. GC, used by
        // the other tests, and C, in the next block, are accepted.
        TFormNFPedCompra *f = NovaEntrada(OperacaoGerencial);
        EsperaMensagem(QStringLiteral("Só é possivel importar arquivos XML se a operação for "
                                      "\"Contábil\" ou \"Gerencial Contábil\"."),
                       MENS_INFORMACAO);
        f->tbCapturarXMLClick(f->tbCapturarXML);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        delete f;
    }
    {
        const QString arquivo = Nota();
        TFormNFPedCompra *f = NovaEntrada(OperacaoContabil);
        Captura(f, arquivo);
        EXPECT_TRUE(Relatorio(f).contains(QStringLiteral("ARQUIVO IMPORTADO COM SUCESSO!")));
        // The entry was captured but not saved, so the next file with the same number is not taken
        // as already entered.
        delete f;
    }
    // All three faults are on the second line, so the report must list them together and in order.
    // The first line only changes quantity and unit: 5 x 12 = 60. P3 is not in the order either,
    // and the checks on the item are made all the same.
    const QString arquivo = Nota([](TNFe &n) {
        TDetCollectionItem &d = *n.det.Items(1);
        d.prod.cProd = QStringLiteral("XP0003"); // two packagings for entry
        d.prod.CFOP = QStringLiteral("5405");    // no reversal
        d.imposto.PIS.CST = TCSTPis::pis02;      // no reversal
        n.det.Items(0)->prod.uCom = QStringLiteral("CX");
        n.det.Items(0)->prod.qCom = Currency(5);
        n.det.Items(0)->prod.qTrib = Currency(5);
    });
    TFormNFPedCompra *f = NovaEntrada();
    Captura(f, arquivo);
    const QString rel = Relatorio(f);
    SCOPED_TRACE(rel.toStdString());
    // Packaging, CFOP and PIS CST, one each. The lines for products outside the order add nothing
    // to the count.
    EXPECT_EQ(f->CriticasXML(), 3);
    EXPECT_TRUE(rel.contains(QStringLiteral(" 5 CX * 12 = 60 UN<br>")));
    // The product's text is its description, its brand and its packaging: "ARRUELA XML", "GERAL",
    // "CAIXA".
    const qsizetype embalagem = rel.indexOf(QStringLiteral(
        "! O produto: ARRUELA XML GERAL CAIXA possui mais de uma embalagem disponível para "
        "entrada."));
    const qsizetype cfop = rel.indexOf(QStringLiteral(
        "! O produto: ARRUELA XML GERAL CAIXA não possui um CFOP de entrada referente ao "
        "CFOP:5405"));
    const qsizetype cst = rel.indexOf(
        QStringLiteral("não possui um CST PIS/COFINS de entrada referente ao CST PIS/COFINS:02"));
    // Searched from the CST line onwards, because the first item's "Ok" row comes earlier in the
    // report and would be found instead.
    const qsizetype ok = rel.indexOf(QStringLiteral("Ok<br>Orvalek"), cst);
    // A text that is missing gives -1, which breaks the chain of comparisons, so this checks
    // presence and order at once.
    EXPECT_TRUE(embalagem > 0 && embalagem < cfop && cfop < cst && cst < ok)
        << embalagem << " " << cfop << " " << cst << " " << ok;
    // The count line is required only when the report reached its insertion section.
    EXPECT_TRUE(rel.contains(QStringLiteral("NÚMERO DE CRÍTICAS ENCONTRADAS: 3")) ||
                !rel.contains(QStringLiteral("INSERINDO NOTA XML")));
    EXPECT_FALSE(rel.contains(QStringLiteral("ARQUIVO IMPORTADO COM SUCESSO!")));
    EXPECT_TRUE(f->QueryNFI->IsEmpty());
}

// A Simples Nacional supplier: CSOSN, credit rate and value; no exempt or other sums. A
// supplier without a collection type keeps the order's instalments.
TEST_F(CapturaXmlPedidoTest, SimplesNacionalESemTipoDeCobranca)
{
    // Without a collection type the duplicatas cannot become instalments of the entry, so the
    // order's terms are expected to remain.
    ExecutaSQL(QStringLiteral("update forn set fortccod = null where forparcod = 6301"));
    const QString arquivo = Nota([](TNFe &n) {
        n.emit.CRT = TCRT::crt1;
        // The regime belongs to the issuer, so all the lines change to CSOSN together with CRT.
        for (const auto &d : n.det) {
            d->imposto.ICMS.CST = TCSTIcms::cstSN;
            d->imposto.ICMS.CSOSN = TCSOSNIcms::csosn101;
            d->imposto.ICMS.pCredSN = Currency(1.25);
            d->imposto.ICMS.vCredICMSSN = Currency(0.26);
        }
    });
    TFormNFPedCompra *f = NovaEntrada();
    Captura(f, arquivo);
    // Put back before the assertions: a failing ASSERT leaves the test at once, and Limpa does not
    // restore forn for the tests that follow.
    ExecutaSQL(QStringLiteral("update forn set fortccod = 6301 where forparcod = 6301"));
    SCOPED_TRACE(Relatorio(f).toStdString());
    ASSERT_TRUE(Relatorio(f).contains(QStringLiteral("ARQUIVO IMPORTADO COM SUCESSO!")));
    ASSERT_TRUE(f->QueryXML_NFI->Locate(QStringLiteral("nfipprocod"), P1));
    EXPECT_EQ(f->QueryXML_NFI->FieldByName(QStringLiteral("nfigtcsosncod")).AsInteger(), 101);
    EXPECT_DOUBLE_EQ(f->QueryXML_NFI->FieldByName(QStringLiteral("nfipcredsn")).AsFloat(), 1.25);
    // The value is the file's and is not worked out from the rate: 1.25% of P1's 105 would be
    // 1.31.
    EXPECT_DOUBLE_EQ(f->QueryXML_NFI->FieldByName(QStringLiteral("nfivcredicmssn")).AsFloat(),
                     0.26);
    EXPECT_DOUBLE_EQ(f->QueryXML_NF->FieldByName(QStringLiteral("nfvisento")).AsFloat(), 0);
    EXPECT_DOUBLE_EQ(f->QueryXML_NF->FieldByName(QStringLiteral("nfvoutros")).AsFloat(), 0);
    ASSERT_TRUE(f->QueryNFI->Locate(QStringLiteral("nfipprocod"), P1));
    EXPECT_EQ(Nfi(f, "nfigtcsosncod").AsInteger(), 101);
    // The order's three terms stay.
    EXPECT_EQ(f->QueryNFPg->RecordCount(), 3);
}

// "&Gravar" after a capture stores the entry with the file's values and the report page, the
// order received, and files the supplier's file as it was read under its key; a file that
// cannot be filed is a warning after the entry is stored; a refused posting keeps the file for
// the next one.
TEST_F(CapturaXmlPedidoTest, GravacaoArquivaONotaCapturada)
{
    // Three outcomes of the posting: filed, stored with the filing failed, and refused once before
    // it goes through. Each runs on a new screen, order and folder.
    enum TCaso { Arquivado, FalhaAoArquivar, GravacaoRecusadaAntes };
    for (const TCaso caso : {Arquivado, FalhaAoArquivar, GravacaoRecusadaAntes}) {
        SCOPED_TRACE(static_cast<int>(caso));
        const bool falhaArquivo = caso == FalhaAoArquivar;
        QTemporaryDir raiz;
        // The folder under which the received files are kept. It is a temporary one for each case,
        // and Limpa sets the column back to null before the folder is removed.
        ExecutaSQL(QStringLiteral("update conf set confdirinst = :0 where confempparcod = 5001"),
                   raiz.path());
        // Every line of the file in the order (the third one P1 again), its totals theirs.
        const QString arquivo = Nota([](TNFe &n) {
            // With P1 repeated instead of P4 the items add up to the whole note: 12 of P1 for 105
            // + 21 = 126, and 2 of P2 for 21, which makes 147.
            n.det.Items(2)->prod.cProd = QStringLiteral("XP0001");
            n.det.Items(2)->prod.uCom = QStringLiteral("UNID");
            TICMSTot &t = n.total.ICMSTot;
            t.vBC = t.vProd = t.vNF = Currency(147);
            // 18% of 147; the first line's share is 18% of 105 = 18.90.
            t.vICMS = Currency(26.46);
            n.det.Items(0)->imposto.ICMS.vICMS = Currency(18.9);
            n.pag.Items(0)->vPag = Currency(147);
        });
        TFormNFPedCompra *f = NovaEntrada();
        Captura(f, arquivo);
        ASSERT_TRUE(Relatorio(f).contains(QStringLiteral("ARQUIVO IMPORTADO COM SUCESSO!")));
        // Drops the "NFe" prefix, leaving the 44 digits that name the file and go to nfnfechave.
        const QString chave = f->XMLCapturado().Id.mid(3);
        ASSERT_EQ(chave.size(), 44);
        // The entry screen's folder of the emission month.
        const QString pasta = PastaXMLEntradasMes(f->XMLCapturado().Emissao);
        ASSERT_TRUE(pasta.startsWith(raiz.path() + QStringLiteral("/XML_AUTOMATICO/5001/")));
        const QString destino = QDir(pasta).filePath(chave + QStringLiteral("-nfe.xml"));
        // A folder where the file goes: it cannot be written.
        if (falhaArquivo) {
            // A folder with the file's own name makes opening it for writing fail, whatever user
            // runs the test.
            ASSERT_TRUE(QDir().mkpath(destino));
            EsperaTrecho(QStringLiteral("Não foi possível gravar o arquivo "));
        }
        // The first attempt fails and the same capture is posted by the second click below,
        // without choosing the file again.
        if (caso == GravacaoRecusadaAntes) {
            // No stock row for P1: nothing stored, nothing filed, the file kept.
            ExecutaSQL(QStringLiteral("delete from est where estempparcod = 5001 and estprocod = "
                                      "6361"));
            EsperaTrecho(QStringLiteral("não tem estoque cadastrado"));
            f->tbGravar->Click();
            // Still inserting: the entry on the screen survives the refusal.
            EXPECT_EQ(f->QueryNF->State(), dsInsert);
            EXPECT_FALSE(f->XMLCapturado().Vazio());
            EXPECT_FALSE(QFile::exists(destino));
            ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod) values (5001, "
                                      "6361)"));
        }
        // Taken just before the posting that succeeds, to be compared with the page stored in the
        // entry.
        const QString pagina = f->RichEditXML->Text();
        ASSERT_TRUE(pagina.startsWith(QLatin1String("<html>")));
        f->tbGravar->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        ASSERT_EQ(f->QueryNF->State(), dsBrowse);
        // The captured file is let go once the entry is stored, even when filing it failed, so it
        // cannot be attached to the next entry.
        EXPECT_TRUE(f->XMLCapturado().Vazio());
        const int pedido = f->EditPed->Text().toInt();
        // The filter leaves out the notes Limpa only marked; "is distinct from" also accepts a
        // null status, which a plain <> would drop.
        const Variant nf =
            RetornaValorSQL(QStringLiteral("select nfcod, nf_html_importacao, nfnfechave from nf "
                                           "where nfparcod = 6301 and nfopnfcod = 6355 and nfsta "
                                           "is distinct from 'EX'"));
        ASSERT_GT(nf[0].AsInteger(), 0) << "the entry was not saved";
        EXPECT_EQ(nf[1].AsString().toStdString(), pagina.toStdString());
        EXPECT_TRUE(nf[1].AsString().contains(QStringLiteral("NÚMERO DE CRÍTICAS ENCONTRADAS: 0")));
        EXPECT_EQ(nf[2].AsString().toStdString(), chave.toStdString());
        // The items with the file's values.
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select string_agg(nfipprocod || ':' || nfiqtde "
                                                 "|| ':' || nfivt || ':' || trim(nfipuveun) || "
                                                 "':' || nfigtcfopcod, ' ' order by nfipprocod) "
                                                 "from nfi where nfinfcod = :0"),
                                  nf[0])
                      .AsString()
                      .toStdString(),
                  QStringLiteral("%1:12:126.0000:UNID:1102 %2:2:21.0000:UN:1102")
                      .arg(P1)
                      .arg(P2)
                      .toStdString());
        // The order received with the file's quantities.
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select pcsta || ' ' || (select "
                                                 "string_agg(pciprocod || ':' || pciqtdeent, ' ' "
                                                 "order by pciprocod) from pci where pcipccod = "
                                                 "pccod) from pc where pccod = :0"),
                                  pedido)
                      .AsString(),
                  QStringLiteral("FT %1:12 %2:2").arg(P1).arg(P2));
        // Filed as read, and nothing else in the folder.
        const QStringList arquivados = QDir(pasta).entryList(QDir::Files);
        // The listing takes files only, so the folder standing in the file's place does not appear
        // and the list must be empty.
        if (falhaArquivo) {
            EXPECT_TRUE(arquivados.isEmpty());
        } else {
            ASSERT_EQ(arquivados, QStringList{chave + QStringLiteral("-nfe.xml")});
            // Compared as bytes, because any rewriting of the XML, even of its spaces, would break
            // the supplier's signature.
            QFile lido(arquivo), arquivado(destino);
            ASSERT_TRUE(lido.open(QIODevice::ReadOnly) && arquivado.open(QIODevice::ReadOnly));
            EXPECT_EQ(arquivado.readAll(), lido.readAll());
        }
        if (caso == Arquivado) {
            // The stored entry shows its report; a new entry shows none, in the view as in the
            // memo the posting stores.
            EXPECT_FALSE(f->WebBrowser1->toPlainText().isEmpty());
            // The open screen is used again instead of a second one being created, so what is left
            // of the previous report would still be visible.
            EXPECT_EQ(NovaEntrada(), f);
            EXPECT_TRUE(f->RichEditXML->Text().isEmpty());
            EXPECT_TRUE(f->WebBrowser1->toPlainText().isEmpty());
        }
        // The next case writes the same note number, so the stored entry has to go or the capture
        // would refuse it as already entered.
        delete FormNFPedCompra.data();
        Limpa();
    }
}

} // namespace captura_xml_pedido

namespace captura_xml_pedido {

// Two exempt lines of one product and packaging are one working item: quantities, values,
// exempt, other and IPI values add up, the unit, codes and rates are the first line's and the
// header's exempt and other sums take each line once.
TEST_F(CapturaXmlPedidoTest, LinhasDoMesmoProdutoSomam)
{
    // Without this reversal the second line would add a criticism and stop the import. It leads to
    // 1101, so the 1102 expected below shows that the first line's CFOP was kept.
    ExecutaSQL(QStringLiteral("insert into cfop_reverso values (5001, 6301, 5101, 1101) on "
                              "conflict do nothing"));
    const QString arquivo = Nota([](TNFe &n) {
        // The second line in another unit, CFOP and exempt CST.
        n.det.Items(2)->prod.cProd = QStringLiteral("XP0001");
        n.det.Items(2)->prod.uCom = QStringLiteral("CX");
        n.det.Items(2)->prod.CFOP = QStringLiteral("5101");
        // The IPI is 10% of 105 = 10.50 and 5% of 21 = 1.05.
        const double valores[][3] = {{105, 10, 10.5}, {21, 5, 1.05}}; // vProd, pIPI, vIPI
        // Items 0 and 2 are the two lines of P1. Item 1, P2, stays taxed and must add nothing to
        // the exempt sums.
        for (int k = 0; k < 2; ++k) {
            TDetCollectionItem &d = *n.det.Items(k == 0 ? 0 : 2);
            // Two different exempt codes, 40 and 41, so that the code kept can be told from the
            // one dropped.
            d.imposto.ICMS.CST = k == 0 ? TCSTIcms::cst40 : TCSTIcms::cst41;
            d.imposto.ICMS.vBC = Currency(0);
            d.imposto.ICMS.pICMS = Currency(0);
            d.imposto.ICMS.vICMS = Currency(0);
            d.prod.vProd = Currency(valores[k][0]);
            fisnfe::TIPI &ipi = d.imposto.IPI;
            ipi.cEnq = QStringLiteral("999");
            ipi.CST = TCSTIpi::ipi50;
            ipi.vBC = d.prod.vProd;
            ipi.pIPI = Currency(valores[k][1]);
            ipi.vIPI = Currency(valores[k][2]);
        }
    });
    TFormNFPedCompra *f = NovaEntrada();
    Captura(f, arquivo);
    SCOPED_TRACE(Relatorio(f).toStdString());
    ASSERT_TRUE(Relatorio(f).contains(QStringLiteral("ARQUIVO IMPORTADO COM SUCESSO!")));
    EXPECT_DOUBLE_EQ(Recebido(f, P1), 12);
    // The working items read from the file, before they are carried to the invoice's QueryNFI
    // checked at the end.
    TQuery *x = f->QueryXML_NFI;
    ASSERT_TRUE(x->Locate(QStringLiteral("nfipprocod"), P1));
    const auto v = [x](const char *c) { return x->FieldByName(QString::fromLatin1(c)).AsFloat(); };
    EXPECT_DOUBLE_EQ(v("nfiqtde"), 12);
    EXPECT_DOUBLE_EQ(v("nfivt"), 126);
    // 105 + 21, and the same sum goes to the other values, since both lines are wholly exempt.
    EXPECT_DOUBLE_EQ(v("nfivisento"), 126);
    EXPECT_DOUBLE_EQ(v("nfivoutros"), 126);
    // 10.50 + 1.05. These are not exact in binary, hence the tolerance.
    EXPECT_NEAR(v("nfivipi"), 11.55, 1e-9);
    // The rate is the first line's and not an average: 11.55 over 126 would be about 9.17.
    EXPECT_DOUBLE_EQ(v("nfipercipi"), 10);
    const auto t = [x](const char *c) {
        return x->FieldByName(QString::fromLatin1(c)).AsString().toStdString();
    };
    EXPECT_EQ(t("nfipuveun"), "UNID");
    EXPECT_EQ(t("nfigtcfopcod"), "1102");
    EXPECT_EQ(t("nfigtcst"), "040");
    // Each line counts once, 105 + 21. Adding the merged item's running value at each line would
    // give 105 + 126 = 231.
    EXPECT_DOUBLE_EQ(f->QueryXML_NF->FieldByName(QStringLiteral("nfvisento")).AsFloat(), 126);
    EXPECT_DOUBLE_EQ(f->QueryXML_NF->FieldByName(QStringLiteral("nfvoutros")).AsFloat(), 126);
    // The invoice's item takes them.
    ASSERT_TRUE(f->QueryNFI->Locate(QStringLiteral("nfipprocod"), P1));
    EXPECT_DOUBLE_EQ(Nfi(f, "nfivisento").AsFloat(), 126);
    EXPECT_NEAR(Nfi(f, "nfivipi").AsFloat(), 11.55, 1e-9);
    EXPECT_EQ(Nfi(f, "nfipuveun").AsString().toStdString(), "UNID");
}

} // namespace captura_xml_pedido
