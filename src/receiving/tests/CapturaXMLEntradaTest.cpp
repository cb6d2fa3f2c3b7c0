// The capture of a supplier's NF-e XML into a new entry of the entry screen: files written at
// test time by our own NF-e writer, signed with the supplier's test certificate and wrapped
// with its authorisation protocol into an nfeProc; the checks, the log and the filling of the
// entry, driven offscreen through the button's handler.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "documents/core/nfe_model/FisProcNFe.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/tests/NotasReferencia.h"
#include "documents/nfe/tests/TabelaServicosTeste.h"
#include "documents/nfe/webservices/NFeWebServices.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/ToolBar.h"
#include "receiving/CapturaXMLEntrada.h"
#include "receiving/FormNF.h"
#include "receiving/RegistroTelasRecebimento.h"
#include "receiving/tests/NotaFornecedorTeste.h"
#include "shell/RegistroTelas.h"
#include "testsupport/ArquivoTeste.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TestPki.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <sys/resource.h>

namespace captura_xml {

// The supplier and its collection type share the number 6301 but live in different tables (par and
// forn, and tc). The suite's SQL repeats these codes as literals, so a change here has to be made
// there too.
constexpr int Fornecedor = 6301, Cobranca = 6301, Regime = 6390;
constexpr int ProdutoA = 6311, ProdutoB = 6312, ProdutoC = 6313, ProdutoD = 6314;
constexpr int Compra = 6320, Gerencial = 6321, SemPagar = 6322, Devolucao = 6323;
// The suite's SQL gives these two numbers to parties 5001 and 6301 as literals. They have to stay
// equal to the certificates' numbers, since the files are written and signed with the constants
// while the capture finds the parties in the tables.
const QString CnpjEmpresa = QString::fromLatin1(TTestPki::Cnpj);
const QString CnpjFornecedor = QString::fromLatin1(TTestPki::CnpjOutraRaiz);

using TAjusteNota = std::function<void(TNFe &)>;

// The check digit of a 43-digit key (module 11, weights 2 to 9 from the right).
QString ComDigito(const QString &chave43)
{
    // Example: a key ending in 12 with zeros before it gives 2 * 2 + 1 * 3 = 7, and the digit is
    // 11 - 7 = 4.
    int soma = 0, peso = 2;
    for (int i = chave43.size() - 1; i >= 0; --i) {
        soma += chave43[i].digitValue() * peso;
        // After weight 9 the cycle starts again at 2, so the ninth digit from the right weighs the
        // same as the first.
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits; both become 0.
    return chave43 + QString::number(resto < 2 ? 0 : 11 - resto);
}

// Captures XML files written for the test into new entries of the screen. NotaRegimeNormal or
// NotaSimples describes a note and Escreve turns it into a signed file in the test's own folder;
// NovaEntrada opens a fresh entry, and Captura runs the button's handler on the file. The result
// is then read from the form's datasets, from the log and from the pending XML. Answers to dialogs
// have to be queued before the handler is called, because the whole capture runs inside that call.
class CapturaXMLEntradaTest : public ValidacaoTest
{
protected:
    // The rows go in with the referenced ones ahead of those that refer to them, as in depp, secp,
    // cat and scat. Conflicts are ignored and the updates set fixed values, so the list can run
    // again on the same database.
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // The fpe rows tie the supplier's codes 000001 to 000004 to products 6311 to 6314, with
        // multiples 12, 6, 6 and 24. Only CFOP 5102 and IPI CST 50 get an entry counterpart, so
        // the tests provoke criticisms with 5405 and 99. Of the operations, 6320 makes payables
        // (opnfcpr 'S'), 6322 does not, 6321 has only 'G' in opnfsta and is refused by the
        // capture, and 6323 is the return.
        for (const char *sql :
             {"update par set parcnpjcpf = '12345678000195' where parcod = 5001",
              "insert into tc (tccod, tcdes) values (6301, 'BOLETO CAPTURA') on conflict do "
              "nothing",
              "insert into par (parcod, pardes, parcnpjcpf, parfan) values (6301, 'OUTRA "
              "EMPRESA LTDA', '11222333000181', 'OUTRA') on conflict do nothing",
              "insert into forn (forparcod, fortccod) values (6301, 6301) on conflict do "
              "nothing",
              "insert into marcas (marcascod, marcasdes) values (1, 'GERAL') on conflict do "
              "nothing",
              "insert into depp (deppcod, deppdes) values (1, 'GERAL') on conflict do nothing",
              "insert into secp (secpcod, secpdes, secpdeppcod) values (1, 'GERAL', 1) on conflict "
              "do nothing",
              "insert into cat (catcod, catdes, catsecpcod) values (1, 'GERAL', 1) on conflict do "
              "nothing",
              "insert into scat (scatcod, scatdes, scatcatcod) values (1, 'GERAL', 1) on conflict "
              "do nothing",
              "insert into fam (famcod, famdes) values (1, 'GERAL') on conflict do nothing",
              "insert into app (appcod, appdes) values (1, 'GERAL') on conflict do nothing",
              "insert into pro (procod, prodes, promarcascod, proncm) values (6311, 'AGUA "
              "MINERAL', 1, '22021000'), (6312, 'SUCO UVA', 1, '22021000'), (6313, "
              "'REFRIGERANTE', 1, '22021000'), (6314, 'CERVEJA', 1, '22030000') on conflict do "
              "nothing",
              "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, "
              "uvecodbar, uvedispentr) values (63111, 6311, 'P', 'FARDO', 'FD', 12, "
              "'7890000063111', 'S'), (63121, 6312, 'P', 'CAIXA', 'CX', 6, '7890000063121', "
              "'S'), (63131, 6313, 'P', 'FARDO', 'FD', 6, '7890000063131', 'S'), (63141, "
              "6314, 'P', 'CAIXA', 'CX', 24, '7890000063141', 'S') on conflict do nothing",
              "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpemult, "
              "fpecodproforn) values (5001, 6301, 6311, 12, '000001'), (5001, 6301, 6312, 6, "
              "'000002'), (5001, 6301, 6313, 6, '000003'), (5001, 6301, 6314, 24, '000004') "
              "on conflict do nothing",
              "insert into cfop_reverso values (5001, 6301, 5102, 1102) on conflict do "
              "nothing",
              "insert into cst_ipi_reverso values (5001, 6301, '50', '00') on conflict do "
              "nothing",
              "insert into regtrib (regtribcod, regtribdes) values (6390, 'LUCRO REAL "
              "CAPTURA') on conflict do nothing",
              "insert into cstpiscofins (cstpiscofinscod, cstpiscofins_regtribcod, "
              "cstpiscofins_cstcompra, cstpiscofins_aliq_pis, cstpiscofins_aliq_cofins) "
              "values ('01', 6390, '50', 1.65, 7.6), ('50', 6390, null, 1.65, 7.6), ('99', "
              "6390, '50', 0, 0) on conflict do nothing",
              "update emp set empregtribcod = 6390 where empparcod = 5001",
              "insert into est (estempparcod, estprocod, estcstpiscofinscod) values (5001, "
              "6311, '01'), (5001, 6312, '01'), (5001, 6313, '01'), (5001, 6314, '01') on "
              "conflict do nothing",
              "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA') on conflict do "
              "nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfcped, opnfcpr, opnftipoemissaonf, opnf_nao_mov_est, "
              "opnfnaovalidanfentrada, opnfpiscofins) values (6320, 'COMPRA CAPTURA', 'E', "
              "'CO', 'GC', 'A', 'N', 'S', 'T', 'N', 'S', 'N'), (6321, 'COMPRA GERENCIAL', "
              "'E', 'CO', 'G', 'A', 'N', 'S', 'T', 'N', 'S', 'N'), (6322, 'COMPRA SEM "
              "PAGAR', 'E', 'CO', 'GC', 'A', 'N', 'N', 'T', 'N', 'S', 'N') on conflict do "
              "nothing",
              "insert into topnf (topnfcod, topnfdes) values ('DC', 'DEVOLUCAO') on conflict "
              "do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfcped, opnfcpr, opnftipoemissaonf, opnf_nao_mov_est, "
              "opnfnaovalidanfentrada, opnfpiscofins) values (6323, 'DEVOLUCAO CAPTURA', 'E', "
              "'DC', 'GC', 'A', 'N', 'N', 'T', 'N', 'S', 'N') on conflict do nothing",
              "update fpe set fpepercoutrasdespforn = 5 where fpeprocod = 6311",
              "update opnf set opnfpiscofins = 'S', opnfpis_cst = '70', opnfpis = 0, "
              "opnfcofins = 0 where opnfcod = 6323",
              "update opnf set opnfesp = 'NF', opnfcv = 'N', opnfbloqest = 'N' where opnfcod "
              "between 6320 and 6322",
              "create sequence if not exists seq_cpr5001",
              "update conf set confusaratualizentrada = 'S', conf_critica_tfrete = 'N', "
              "confusaautorizacaocpag = 'N', confusaentradacega = 'N' where confempparcod = "
              "5001"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // The automatic registration of products is switched off before each test because two tests
    // switch it on and leave it so. The screens are registered anew from an empty registry.
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        LimpaRegistroTelas();
        RegistrarTelasRecebimento();
        ExecutaSQL(QStringLiteral("update conf set conf_cadastra_pro_nf_entr = 'N' where "
                                  "confempparcod = 5001"));
    }

    void TearDown() override
    {
        // The entry form is destroyed before the base teardown. Deleting is harmless when the test
        // opened no form, as the pointer is then null.
        delete FormNF.data();
        ValidacaoTest::TearDown();
    }

    // The supplier's NF-e 4.00 of the normal regime to the company: product A twice (CST 00,
    // IPI CST 50), B exempt (CST 40), C with ST already paid (CST 60) and D with ST (CST 10);
    // three instalments; the totals its items make (vNF 122,26). `ajuste` changes the model
    // before it is signed.
    QString NotaRegimeNormal(const TAjusteNota &ajuste = {}, const QString &nome = "normal.xml",
                             TTotaisNotaTeste totais = TTotaisNotaTeste::DosItens)
    {
        return Escreve(
            nome,
            [&](TNFe &n) {
                // The prepared note has five items, and everything below overrides parts of it.
                // Item indexes are zero-based: 0 and 1 are product A, 2 is B, 3 is C and 4 is D.
                PrepararNFeRegimeNormal(n, 5);
                // The first code appears twice on purpose: two lines of one product are what the
                // capture has to merge into a single item.
                const char *codigos[] = {"000001", "000001", "000002", "000003", "000004"};
                for (int i = 0; i < 5; ++i) {
                    TDetCollectionItem &d = *n.det.Items(i);
                    d.prod.cProd = QString::fromLatin1(codigos[i]);
                    d.prod.xProd = QStringLiteral("ITEM FORNECEDOR %1").arg(codigos[i]);
                }
                // The second line sells 3 at 10.50, which is 31.50, beside the first line's 2 for
                // 21.00. The different quantities let a test tell a merged item (5 for 52.50) from
                // either line alone.
                n.det.Items(1)->prod.qCom = Currency(3);
                n.det.Items(1)->prod.qTrib = Currency(3);
                n.det.Items(1)->prod.vProd = Currency(31.5);
                for (int i : {0, 1}) {
                    fisnfe::TIPI &ipi = n.det.Items(i)->imposto.IPI;
                    ipi.cEnq = QStringLiteral("999");
                    ipi.CST = TCSTIpi::ipi50;
                    // The base is read from the line's product value, so this loop has to come
                    // after the change of the second line. The two taxes are 2.10 and 3.15,
                    // together the 5.25 of the totals.
                    ipi.vBC = n.det.Items(i)->prod.vProd;
                    ipi.pIPI = Currency(10);
                    ipi.vIPI = Currency(Valor(ipi.vBC) / 10);
                }
                n.det.Items(2)->imposto.ICMS.CST = TCSTIcms::cst40;
                n.det.Items(3)->imposto.ICMS.CST = TCSTIcms::cst60;
                fisnfe::TICMS &st = n.det.Items(4)->imposto.ICMS;
                // The figures belong together: 21.00 with a 40 % margin gives the base of 29.40,
                // 18 % of that is 5.292, and less the item's own ICMS of 3.78 the tax is 1.51.
                st.CST = TCSTIcms::cst10;
                st.modBCST = TmodBCST::modBCST4;
                st.pMVAST = Currency(40);
                st.vBCST = Currency(29.4);
                st.pICMSST = Currency(18);
                st.vICMSST = Currency(1.51);
                for (int i = 1; i <= 3; ++i) {
                    TDupCollectionItem *dup = n.cobr.dup.New();
                    dup->nDup = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
                    dup->dVenc = QDateTime(QDate(2025, 1, 10 * i), QTime());
                    // The last instalment takes the odd cent: 40.75 + 40.75 + 40.76 = 122.26, the
                    // note's total. They fall due on 10, 20 and 30 January 2025.
                    dup->vDup = Currency(i == 3 ? 40.76 : 40.75);
                }
                // The totals as its items make them (the writer's test note carries others).
                n.total.ICMSTot.vBC = Currency(63);
                n.total.ICMSTot.vICMS = Currency(11.34);
                n.total.ICMSTot.vIPI = Currency(5.25);
                n.total.ICMSTot.vBCST = Currency(29.4);
                n.total.ICMSTot.vST = Currency(1.51);
                // The five lines add up to 21 + 31.50 + 21 + 21 + 21 = 115.50. With the ST of 1.51
                // and the IPI of 5.25 that makes the 122.26 of the note.
                n.total.ICMSTot.vProd = Currency(115.5);
                n.total.ICMSTot.vNF = Currency(122.26);
                n.pag.Items(0)->vPag = Currency(122.26);
                // The adjustment runs last, so it can override anything set above, totals
                // included; an empty one is skipped. Totals it sets are meant to be written as
                // they stand only with ComoPreparados; with DosItens they follow the adjusted
                // items.
                if (ajuste)
                    ajuste(n);
            },
            totais);
    }

    // The same supplier under Simples Nacional (CSOSN 101 with credit), two items.
    QString NotaSimples()
    {
        // Uses the codes of products B and C and a number of its own, 77, so that it does not meet
        // the notes numbered 1.
        return Escreve(QStringLiteral("simples.xml"), [](TNFe &n) {
            PrepararNFeSimplesNacional(n, 2);
            n.det.Items(0)->prod.cProd = QStringLiteral("000002");
            n.det.Items(1)->prod.cProd = QStringLiteral("000003");
            n.ide.nNF = 77;
        });
    }

    static double Valor(const Currency &c) { return c.ToDouble(); }

    // Written by our writer, signed as the supplier and wrapped with its protocol.
    QString Escreve(const QString &nome, const std::function<void(TNFe &)> &preparar,
                    TTotaisNotaTeste totais = TTotaisNotaTeste::DosItens)
    {
        // The addressee is read when the file is written, so a test that wants another one has to
        // set destinatario_ before it asks for the note.
        return EscreveNotaFornecedor(pasta_.filePath(nome), CnpjFornecedor, destinatario_, preparar,
                                     totais);
    }

    // A new entry of the operation.
    TFormNF *NovaEntrada(int operacao = Compra)
    {
        // The form of an earlier entry is destroyed first, so a pointer returned by a previous
        // call is dead afterwards; the tests assign the new one to the same variable.
        if (FormNF)
            delete FormNF.data();
        AcaoItemMenuClassico(QStringLiteral("confnf"))();
        TFormNF *f = FormNF.data();
        // The form is really shown because one test checks that the progress bar is visible, and
        // in Qt a child counts as visible only when its parents are shown.
        f->show();
        f->tbNovo->Click();
        // The schema folder belongs to the capture object reached through this form, so it has to
        // be given again for each new form.
        f->CapturaXMLNF().FisNFe1().Configuracoes().Arquivos().SetPathSchemas(
            PastaSchemasNFeTeste());
        // The operation is written straight to the dataset instead of being chosen on the screen,
        // so the screen is told explicitly to arrange itself for it.
        Nf(f, "nfopnfcod").SetAsInteger(operacao);
        f->ConfiguraTelaOperacao();
        return f;
    }

    // Runs the button on the file; `fim` is the closing message expected.
    void Captura(TFormNF *f, const QString &arquivo, bool sucesso)
    {
        // The chosen file and the closing message are queued first, as the handler below asks for
        // both before it returns. With sucesso the message invites the user to save; otherwise it
        // points to the log.
        dialogs.AnswerOpenFile({arquivo});
        EsperaMensagem(sucesso ? QStringLiteral("Confirme as informações na tela e clique em "
                                                "gravar.")
                               : QStringLiteral("Verifique o log para mais informações."),
                       MENS_INFORMACAO);
        f->bbCapturarXMLClick(f->bbCapturarXML);
    }

    // The regime-normal note changed by `ajuste`, under a number of its own (an entry another
    // test saved holds number 1), captured: its log holds each criticism and no other; with
    // any, nothing is filled.
    TFormNF *CapturaComCriticas(int numero, const TAjusteNota &ajuste, const QStringList &criticas,
                                TTotaisNotaTeste totais = TTotaisNotaTeste::DosItens)
    {
        // The file name carries the number, so several notes written by one test stand side by
        // side in its folder.
        const QString arquivo = NotaRegimeNormal(
            [&](TNFe &n) {
                // Set before the adjustment runs, so an adjustment that needs another number can
                // still replace it.
                n.ide.nNF = numero;
                ajuste(n);
            },
            QStringLiteral("nota%1.xml").arg(numero), totais);
        TFormNF *f = NovaEntrada();
        Captura(f, arquivo, criticas.isEmpty());
        const QString log = Log(f);
        for (const QString &critica : criticas)
            EXPECT_TRUE(log.contains(critica)) << log.toStdString();
        // Finding each expected text would not reveal an extra criticism, so the count is compared
        // with the list as well.
        EXPECT_EQ(f->CapturaXMLNF().Criticas(), criticas.size()) << log.toStdString();
        if (!criticas.isEmpty()) {
            EXPECT_EQ(Nf(f, "nfparcod").AsInteger(), 0);
            // After a refusal the items dataset may never have been opened, so it is asked whether
            // it is empty only when it is active.
            EXPECT_TRUE(!f->QueryNFI->Active() || f->QueryNFI->IsEmpty());
            // No bytes may be left waiting for the save, or a later save could file a note that
            // was refused.
            EXPECT_TRUE(f->XMLCapturado().Vazio());
        }
        return f;
    }

    static TField &Nf(TFormNF *f, const char *c)
    {
        return f->QueryNF->FieldByName(QString::fromLatin1(c));
    }
    static QString Log(TFormNF *f)
    {
        QStringList linhas;
        // The first ten characters of a log line are a prefix and are dropped, so that the tests
        // compare the text alone.
        for (const TLinhaLogXML &l : f->CapturaXMLNF().Log())
            linhas << l.Texto.mid(10);
        return linhas.join(QLatin1Char('\n'));
    }
    static int LinhasNF()
    {
        // Counts the supplier's invoices whichever test stored them, so a test that may run after
        // a stored entry compares against a count taken beforehand instead of zero.
        return RetornaValorSQL(QStringLiteral("select count(*) from nf where nfparcod = 6301"))
            .AsInteger();
    }

    // The folder goes with the fixture object, and GoogleTest makes a new one for each test, so
    // files never pass from one test to another.
    QTemporaryDir pasta_;
    QString destinatario_ = CnpjEmpresa;
};

TEST_F(CapturaXMLEntradaTest, SupplierNoteFillsTheEntryWithMergedItemsAndInstalments)
{
    const QString arquivo = NotaRegimeNormal();
    TFormNF *f = NovaEntrada();
    // No adjustment is given, so this is the plain note, and every figure expected below follows
    // from NotaRegimeNormal.
    Captura(f, arquivo, true);
    const QString log = Log(f);
    SCOPED_TRACE(log.toStdString());

    EXPECT_EQ(f->CapturaXMLNF().Criticas(), 0);
    EXPECT_EQ(Nf(f, "nfparcod").AsInteger(), Fornecedor);
    EXPECT_EQ(Nf(f, "nfnum").AsInteger(), 1);
    EXPECT_EQ(Nf(f, "nfserie").AsString(), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(Nf(f, "nfvl").AsFloat(), 122.26);
    EXPECT_DOUBLE_EQ(Nf(f, "nfvlipi").AsFloat(), 5.25);
    // The exempt 21 is product B (CST 40) and the 21 under others is product C (CST 60), each one
    // line of the note.
    EXPECT_DOUBLE_EQ(Nf(f, "nfvlisento").AsFloat(), 21);
    EXPECT_DOUBLE_EQ(Nf(f, "nfvloutros").AsFloat(), 21);
    EXPECT_EQ(f->EditForDes->Text(), QStringLiteral("OUTRA EMPRESA LTDA"));
    const QString chave = f->QueryNFE->FieldByName(QStringLiteral("nfechave")).AsString();
    // The entry keeps the key with its prefix: 3 letters and 44 digits make 47 characters.
    EXPECT_TRUE(chave.startsWith(QLatin1String("NFe")) && chave.size() == 47)
        << chave.toStdString();
    EXPECT_EQ(f->QueryNFE->FieldByName(QStringLiteral("nfe_infprot_nprot")).AsString(),
              QStringLiteral("135240000000077"));
    // The status comes from the protocol wrapped around the note. In the NF-e standard 100 means
    // authorised and environment 2 is the test one.
    EXPECT_EQ(f->QueryNFE->FieldByName(QStringLiteral("nfe_infprot_cstat")).AsInteger(), 100);
    EXPECT_EQ(f->QueryNFE->FieldByName(QStringLiteral("nfe_infprot_tpamb")).AsString(),
              QStringLiteral("2"));

    // Product A's two lines are one item; the unit value comes from the sums.
    ASSERT_EQ(f->QueryNFI->RecordCount(), 4);
    // The dataset is moved to product A here, and the helper below reads whatever record is
    // current, so each later block has to locate its product first.
    ASSERT_TRUE(f->QueryNFI->Locate(QStringLiteral("nfiprocod"), ProdutoA));
    auto nfi = [f](const char *c) -> TField & {
        return f->QueryNFI->FieldByName(QString::fromLatin1(c));
    };
    EXPECT_DOUBLE_EQ(nfi("nfiqtde").AsFloat(), 5);
    EXPECT_DOUBLE_EQ(nfi("nfivl").AsFloat(), 52.5);
    // The merged item sums its lines, 2 + 3 = 5 and 21 + 31.50 = 52.50, and the unit value is the
    // quotient of the sums, 52.50 / 5 = 10.50.
    EXPECT_DOUBLE_EQ(nfi("nfivlunit").AsFloat(), 10.5);
    EXPECT_DOUBLE_EQ(nfi("nfivlipi").AsFloat(), 5.25);
    // The supplier's outgoing codes are turned into entry codes by the reversal tables: IPI CST 50
    // becomes 00, and the CFOP below goes from 5102 to 1102.
    EXPECT_EQ(nfi("nficstipicod").AsString(), QStringLiteral("00"));
    EXPECT_EQ(nfi("nficfopcod").AsInteger(), 1102);
    EXPECT_EQ(nfi("nficstcod").AsString(), QStringLiteral("000"));
    EXPECT_DOUBLE_EQ(nfi("nfiuvemult").AsFloat(), 12);
    EXPECT_DOUBLE_EQ(nfi("nfivloutrasdespforn").AsFloat(), 2.625); // 5 % of the merged value
    // The product's own code is 01, and the row for 01 under the company's tax regime names 50 as
    // the code for purchases.
    EXPECT_EQ(nfi("nficstpiscofinscod").AsString(), QStringLiteral("50"));
    ASSERT_TRUE(f->QueryNFI->Locate(QStringLiteral("nfiprocod"), ProdutoB));
    EXPECT_DOUBLE_EQ(nfi("nfivlisento").AsFloat(), 21);
    ASSERT_TRUE(f->QueryNFI->Locate(QStringLiteral("nfiprocod"), ProdutoD));
    EXPECT_DOUBLE_EQ(nfi("nfialiqicmsst").AsFloat(), 18);
    EXPECT_DOUBLE_EQ(nfi("nfibcicmsst").AsFloat(), 29.4);
    EXPECT_EQ(f->lbTotalVlProdutos->Caption(), QStringLiteral("115,50"));

    // Three instalments of the supplier's collection type; nothing left to pay.
    ASSERT_EQ(f->QueryCPRPg->RecordCount(), 3);
    // The checks that follow read the current record, so the dataset is moved to the third
    // instalment.
    f->QueryCPRPg->Last();
    EXPECT_EQ(f->QueryCPRPg->FieldByName(QStringLiteral("cprpgcod")).AsInteger(), 3);
    // The collection type is not in the file: it is the one registered for the supplier in forn.
    EXPECT_EQ(f->QueryCPRPg->FieldByName(QStringLiteral("cprpgtccod")).AsInteger(), Cobranca);
    EXPECT_EQ(f->QueryCPRPg->FieldByName(QStringLiteral("tcdes")).AsString(),
              QStringLiteral("BOLETO CAPTURA"));
    EXPECT_EQ(f->lbTotalParcelas->Caption(), QStringLiteral("122,26"));
    EXPECT_EQ(f->lbDifTotalNF->Caption(), QStringLiteral("0,00"));

    // The capture is done: the button waits for the next entry, the model is NF-e, and the
    // file's own bytes wait for the save.
    EXPECT_FALSE(f->bbCapturarXML->isEnabled());
    EXPECT_TRUE(f->tbGravar->isEnabled());
    EXPECT_TRUE(f->cbModelo->Text().startsWith(QLatin1String("55")));
    QFile lido(arquivo);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    // The copy kept in memory must be the file's bytes, not the model written out again, since a
    // rewritten XML could differ from what the supplier signed.
    EXPECT_EQ(f->XMLCapturado().Conteudo, lido.readAll());
    EXPECT_EQ(f->XMLCapturado().Id, chave);
    // Zero holds because GoogleTest runs the tests in the order of the file by default, and the
    // one that stores a captured entry comes later.
    EXPECT_EQ(LinhasNF(), 0);

    // The log: the rules are 126 wide, every item has its two rows.
    EXPECT_TRUE(log.contains(QStringLiteral("NÚMERO DE CRÍTICAS ENCONTRADAS: 0")));
    EXPECT_TRUE(log.contains(QStringLiteral("Ok          |000001  |ITEM FORNECEDOR 000001")));
    // The log shows each line of the note before the merge: the first line's 2 units by the
    // multiple 12, not the merged 5.
    EXPECT_TRUE(log.contains(QStringLiteral(" 2 UN * 12 = 24 FD")));
    // Only the rules, which start with a plus sign, are measured, and the one that carries the
    // title of the instalments is left out.
    for (const TLinhaLogXML &l : f->CapturaXMLNF().Log())
        if (l.Texto.mid(10).startsWith(QLatin1Char('+')) &&
            !l.Texto.contains(QLatin1String("COBRANCA"))) {
            EXPECT_EQ(l.Texto.mid(10).size(), 126) << l.Texto.toStdString();
        }
}

TEST_F(CapturaXMLEntradaTest, SimplesNacionalSupplierFillsCsosnAndCredit)
{
    const QString arquivo = NotaSimples();
    // This operation takes no payables, which is what the last check of the test relies on.
    TFormNF *f = NovaEntrada(SemPagar);
    Captura(f, arquivo, true);
    SCOPED_TRACE(Log(f).toStdString());
    ASSERT_TRUE(f->QueryNFI->Locate(QStringLiteral("nfiprocod"), ProdutoB));
    auto nfi = [f](const char *c) -> TField & {
        return f->QueryNFI->FieldByName(QString::fromLatin1(c));
    };
    // The supplier's CSOSN takes the place of a normal-regime CST, so the credit is kept in
    // columns of its own and the ICMS base and the exempt value stay at zero.
    EXPECT_EQ(nfi("nficsosncod").AsInteger(), 101);
    EXPECT_DOUBLE_EQ(nfi("nfialiqcredsn").AsFloat(), 1.25);
    // At a rate of 1.25 %, a value of 21.00 gives 0.2625, kept as 0.26.
    EXPECT_DOUBLE_EQ(nfi("nfivlcredicmssn").AsFloat(), 0.26);
    EXPECT_DOUBLE_EQ(nfi("nfibcicms").AsFloat(), 0);
    EXPECT_DOUBLE_EQ(nfi("nfivlisento").AsFloat(), 0);
    // An operation without payables takes no instalment.
    EXPECT_TRUE(!f->QueryCPRPg->Active() || f->QueryCPRPg->IsEmpty());
}

// Every refusal leaves the entry unfilled and writes no invoice row.
TEST_F(CapturaXMLEntradaTest, BadFilesAreRefusedWithTheirMessage)
{
    // One good file is the source of the variants made from its bytes, so each case differs from
    // an accepted note in one respect.
    const QString bom = NotaRegimeNormal();
    QFile f0(bom);
    ASSERT_TRUE(f0.open(QIODevice::ReadOnly));
    const QByteArray bytes = f0.readAll();
    // Takes the 44 digits that follow the prefix in the Id attribute; the length is asserted
    // because the cases below cut the key by position.
    const QString id = QString::fromUtf8(bytes).section(QStringLiteral("Id=\"NFe"), 1).left(44);
    ASSERT_EQ(id.size(), 44);
    // Writes the content under its own name and returns the path. The file is closed when the
    // local QFile goes out of scope, so the bytes are on disk before the capture opens it.
    auto variante = [&](const QString &nome, QByteArray conteudo) {
        const QString caminho = pasta_.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    };
    // Works on a copy, so the cases do not add up. It replaces each occurrence, which changes a
    // key alike wherever the file repeats it.
    auto troca = [&](const QString &de, const QString &para) {
        QByteArray b = bytes;
        return b.replace(de.toUtf8(), para.toUtf8());
    };
    QString digitoErrado = id;
    // Adding one modulo 10 always gives a different digit (9 becomes 0), so the key is wrong
    // whatever digit the note happened to get.
    digitoErrado[43] = QChar(u'0' + (id[43].digitValue() + 1) % 10);
    // Digits 25 to 33 of the key, counted from zero, hold the note's number. They become 99 while
    // the note says 1, and the check digit is worked out again, so the number is the only thing
    // that disagrees.
    const QString outroNumero =
        ComDigito(id.left(25) + QStringLiteral("000000099") + id.mid(34, 9));
    // The external entities of the DOCTYPE cases point to this file. Its text turning up in the
    // log would mean that the entity had been resolved.
    const QString segredo = pasta_.filePath(QStringLiteral("segredo.txt"));
    GravaArquivoTeste(segredo, QStringLiteral("SEGREDO"));

    struct TCaso
    {
        // Each case fills either aviso or critica, and the loop decides by that which dialog to
        // answer and what to look for.
        const char *nome;
        QString arquivo;
        QString aviso;   // the warning of a file refused whole
        QString critica; // or the criticism in the log
    };
    const QString Alterado =
        QStringLiteral("Assinatura digital inválida: o XML foi alterado depois de assinado.");
    // The variants are written to disk while this table is built, before the first capture runs.
    const TCaso casos[] = {
        {"arquivo cortado",
         variante("cortado.xml", bytes.left(bytes.size() / 2)),
         QStringLiteral("XML inválido (linha"),
         {}},
        {"DOCTYPE com entidade externa",
         variante("doctype.xml", "<?xml version=\"1.0\"?><!DOCTYPE nfeProc [<!ENTITY s SYSTEM \"" +
                                     segredo.toUtf8() + "\">]>" +
                                     bytes.mid(bytes.indexOf("<nfeProc"))),
         QStringLiteral("XML com DOCTYPE não é aceito."),
         {}},
        {"DOCTYPE depois de um comentário",
         variante("comentario.xml", "\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- <nfeProc> -->"
                                    "<!DOCTYPE nfeProc [<!ENTITY s SYSTEM \"" +
                                        segredo.toUtf8() + "\">]>" +
                                        bytes.mid(bytes.indexOf("<nfeProc"))),
         QStringLiteral("XML com DOCTYPE não é aceito."),
         {}},
        {"raiz que não é NF-e",
         variante("outra.xml", "<?xml version=\"1.0\"?><!-- x --><ns:outra xmlns:ns=\"urn:x\"/>"),
         QStringLiteral("Arquivo xml incorreto."),
         {}},
        {"violação do schema",
         variante("schema.xml", troca("<nNF>1</nNF>", "<nNF>X1</nNF>")),
         QStringLiteral("Arquivo XML inválido: "),
         {}},
        // The key cases signed so by the supplier: the key, not the signature, is what fails.
        {"dígito da chave errado",
         variante("digito.xml", ReassinaNotaFornecedor(troca(id, digitoErrado))),
         {},
         QStringLiteral("! CHAVE DE ACESSO NÃO CONFERE COM OS DADOS DA NOTA.")},
        {"número da chave diferente do nNF",
         variante("numero.xml", ReassinaNotaFornecedor(troca(id, outroNumero))),
         {},
         QStringLiteral("! CHAVE DE ACESSO NÃO CONFERE COM OS DADOS DA NOTA.")},
        // Changed after the supplier signed it: refused whole, before any check.
        {"descrição alterada depois de assinada",
         variante("xprod.xml", troca(QStringLiteral("ITEM FORNECEDOR 000002"),
                                     QStringLiteral("ITEM FORNECEDOR 000009"))),
         Alterado,
         {}},
        {"valor unitário alterado depois de assinado",
         variante("vuncom.xml", troca(QStringLiteral("<vUnCom>10.5000000000</vUnCom>"),
                                      QStringLiteral("<vUnCom>0.5000000000</vUnCom>"))),
         Alterado,
         {}},
        {"valor da assinatura alterado",
         variante("signaturevalue.xml", troca(QStringLiteral("<SignatureValue>"),
                                              QStringLiteral("<SignatureValue>AAAA"))),
         Alterado,
         {}},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh entry for each case, so that nothing left by the previous refusal can satisfy
        // the checks.
        TFormNF *f = NovaEntrada();
        dialogs.AnswerOpenFile({c.arquivo});
        QString mostrado; // the warning's text, checked after the run
        if (!c.aviso.isEmpty())
            dialogs.AnswerForm(QStringLiteral("TFormMens"), [&](TForm &mens) {
                // The text is copied here and compared after the run because only part of it is
                // known beforehand: the parser and the schema add their own details to it.
                mostrado = mens.DialogText();
                return mrOk;
            });
        else
            EsperaMensagem(QStringLiteral("Verifique o log para mais informações."),
                           MENS_INFORMACAO);
        f->bbCapturarXMLClick(f->bbCapturarXML);
        if (!c.aviso.isEmpty()) {
            EXPECT_TRUE(mostrado.contains(c.aviso)) << mostrado.toStdString();
            // A file the safe parse refuses keeps that parse's own message.
            if (!c.aviso.startsWith(QLatin1String("Arquivo XML"))) {
                EXPECT_FALSE(mostrado.contains(QStringLiteral("Arquivo XML inválido")))
                    << mostrado.toStdString();
            }
        }
        if (!c.critica.isEmpty()) {
            EXPECT_TRUE(Log(f).contains(c.critica)) << Log(f).toStdString();
        }
        EXPECT_TRUE(Log(f).indexOf(QStringLiteral("SEGREDO")) < 0);
        EXPECT_EQ(Nf(f, "nfparcod").AsInteger(), 0);
        EXPECT_TRUE(!f->QueryNFI->Active() || f->QueryNFI->IsEmpty());
        EXPECT_TRUE(f->XMLCapturado().Vazio());
        // The button stays available after a refusal, so the user can choose another file in the
        // same entry.
        EXPECT_TRUE(f->bbCapturarXML->isEnabled());
    }
    EXPECT_EQ(LinhasNF(), 0);
}

TEST_F(CapturaXMLEntradaTest, NoteAddressedToAnotherCompanyIsADialogAndTheChecksGoOn)
{
    // Set before the note is written, since the addressee goes into the signed file.
    destinatario_ = QStringLiteral("99888777000164");
    const QString arquivo = NotaRegimeNormal();
    TFormNF *f = NovaEntrada();
    dialogs.AnswerOpenFile({arquivo});
    // This function runs while the capture is waiting on the warning, the one moment at which the
    // state in the middle of a run can be seen.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [f](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().endsWith(
            QStringLiteral("Empresa Logada :    12345678000195 - EMPRESA TESTE")))
            << mens.DialogText().toStdString();
        // Mid-run: nothing else can start.
        for (QWidget *w : std::initializer_list<QWidget *>{
                 f->tbNovo, f->tbGravar, f->tbExcluir, f->tbBuscar, f->tbSair, f->bbCapturarXML})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(f->pBImportar->isVisible());
        return mrOk;
    });
    EsperaMensagem(QStringLiteral("Verifique o log para mais informações."), MENS_INFORMACAO);
    f->bbCapturarXMLClick(f->bbCapturarXML);
    // The addressee is the only criticism, yet the log also has the row of a product: answering
    // the warning let the item checks run.
    EXPECT_EQ(f->CapturaXMLNF().Criticas(), 1);
    EXPECT_TRUE(Log(f).contains(QStringLiteral("Orvalek     |6311")));
    EXPECT_EQ(Nf(f, "nfparcod").AsInteger(), 0);
    // What was disabled during the run has to come back even though the note was refused.
    EXPECT_TRUE(f->tbGravar->isEnabled());
    EXPECT_TRUE(f->bbCapturarXML->isEnabled());
    EXPECT_FALSE(f->pBImportar->isVisible());
}

// A note already received (the number, or the key of another file) is criticised while its
// entry lives; an excluded entry does not count.
TEST_F(CapturaXMLEntradaTest, NoteAlreadyReceivedIsCriticisedUnlessItsEntryWasExcluded)
{
    const QString arquivo = NotaRegimeNormal();
    QFile lido(arquivo);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    const QString id =
        QString::fromUtf8(lido.readAll()).section(QStringLiteral("Id=\"NFe"), 1).left(44);
    // A stored invoice with the same supplier, number and series as the file, put in directly so
    // that the test does not depend on the save.
    const int nf = RetornaValorSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, "
                                                  "nfserie, nfsta, nfdtemi, nfopnfcod, "
                                                  "nfcadhorario, nfcadusuparcod, nfvl) values "
                                                  "(5001, 6301, 1, '1', 'NA', '2024-12-10', "
                                                  "6320, now(), 6301, 1) returning nfcod"))
                       .AsInteger();
    // Ties the file's key to that invoice, so the first capture meets both the number and the key.
    ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfenfempparcod, nfenfnum, nfenfparcod, "
                              "nfenfserie, nfechave) values (:0, 5001, 1, 6301, '1', :1)"),
               VarArrayOf({nf, id}));
    TFormNF *f = NovaEntrada();
    Captura(f, arquivo, false);
    EXPECT_TRUE(Log(f).contains(QStringLiteral("! NOTA: 1 JÁ CADASTRADA NA BASE DE DADOS.")));
    EXPECT_TRUE(Log(f).contains(QStringLiteral("! CHAVE: ") + id));

    // The same key under another number (another file): the key alone refuses it.
    ExecutaSQL(QStringLiteral("update nf set nfnum = 2 where nfcod = :0"), nf);
    // The stored invoice now has number 2 while its key is unchanged, so the single criticism left
    // can only come from the key.
    f = NovaEntrada();
    Captura(f, arquivo, false);
    EXPECT_FALSE(Log(f).contains(QStringLiteral("! NOTA: ")));
    EXPECT_EQ(f->CapturaXMLNF().Criticas(), 1);

    // The number goes back to 1 together with the excluded status, so both matches would be there
    // again if excluded entries counted.
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX', nfnum = 1 where nfcod = :0"), nf);
    f = NovaEntrada();
    Captura(f, arquivo, true);
    // The rows are removed by hand, the key's before the invoice it refers to, so that later
    // counts of the supplier's invoices are not disturbed.
    ExecutaSQL(QStringLiteral("delete from nfe where nfenfcod = :0"), nf);
    ExecutaSQL(QStringLiteral("delete from nf where nfcod = :0"), nf);
}

TEST_F(CapturaXMLEntradaTest, ItemChecksCriticiseOrWarnAndNothingIsFilled)
{
    const QString arquivo = NotaRegimeNormal([](TNFe &n) {
        // B: ST base without a rate (a warning); C: an IPI CST without reversal; D: a CFOP
        // without reversal; A's second line: no quantity.
        fisnfe::TICMS &b = n.det.Items(2)->imposto.ICMS;
        // A base of 10 with no rate beside it is logged as a warning, so it does not count among
        // the criticisms.
        b.CST = TCSTIcms::cst90;
        b.vBCST = Currency(10);
        fisnfe::TIPI &b49 = n.det.Items(2)->imposto.IPI; // 49: no reversal needed
        b49.cEnq = QStringLiteral("999");
        b49.CST = TCSTIpi::ipi49;
        fisnfe::TIPI &c = n.det.Items(3)->imposto.IPI;
        c.cEnq = QStringLiteral("999");
        // IPI CST 99 has no row in the reversal table and is criticised, unlike the 49 just above,
        // which also has none.
        c.CST = TCSTIpi::ipi99;
        n.det.Items(4)->prod.CFOP = QStringLiteral("5405");
        // Only the second line of product A loses its quantity. The first still has 2, so the
        // check has to look at each line and not at the merged sum.
        n.det.Items(1)->prod.qCom = Currency(0);
        n.det.Items(1)->prod.NCM = QStringLiteral("22029000");
        // Without instalments the note would still pass, so the count below comes from the items
        // alone.
        n.cobr.dup.Clear();
    });
    TFormNF *f = NovaEntrada();
    Captura(f, arquivo, false);
    const QString log = Log(f);
    SCOPED_TRACE(log.toStdString());
    EXPECT_TRUE(log.contains(QStringLiteral("! O produto: ITEM FORNECEDOR 000002 possui BC.ICMS-ST "
                                            "porem não possui uma %ICMS-ST")));
    EXPECT_FALSE(log.contains(QStringLiteral("ITEM FORNECEDOR 000002 não possui um CST IPI")));
    EXPECT_TRUE(log.contains(QStringLiteral("! O produto: ITEM FORNECEDOR 000003 não possui um CST "
                                            "IPI de entrada referente ao CST IPI:99")));
    EXPECT_TRUE(log.contains(QStringLiteral("! O produto: ITEM FORNECEDOR 000004 não possui um "
                                            "CFOP de entrada referente ao CFOP:5405")));
    EXPECT_TRUE(log.contains(QStringLiteral("! O produto: ITEM FORNECEDOR 000001 possui "
                                            "quantidade zero.")));
    EXPECT_TRUE(log.contains(QStringLiteral("possui NCM divergente do enviado pelo fornecedor "
                                            "(NCM = 22029000 ).")));
    // The three are the zero quantity of A, the IPI CST of C and the CFOP of D; the differing NCMs
    // and the ST base without a rate only warn.
    EXPECT_EQ(f->CapturaXMLNF().Criticas(), 3);
    int amarelas = 0;
    for (const TLinhaLogXML &l : f->CapturaXMLNF().Log())
        amarelas += l.Tipo == LogXMLAmarelo;
    EXPECT_EQ(amarelas, 3); // A's and D's NCM, B's ST base
    EXPECT_TRUE(!f->QueryNFI->Active() || f->QueryNFI->IsEmpty());
    // Brings the fourth page to the front, as the picture shows only the page that is open.
    f->PageControl1->SetActivePageIndex(3);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("entrada_captura_xml.png")).isEmpty());
}

TEST_F(CapturaXMLEntradaTest, MissingProductsAreRegisteredByTheFirstRunAndTheSecondPasses)
{
    // Stays on when the test ends; SetUp switches it off for the next one.
    ExecutaSQL(QStringLiteral("update conf set conf_cadastra_pro_nf_entr = 'S' where "
                              "confempparcod = 5001"));
    const QString arquivo = NotaRegimeNormal(
        [](TNFe &n) {
            n.ide.nNF = 55;
            // No fpe row links this code, so the capture has to register the product before it can
            // be used.
            n.det.Items(3)->prod.cProd = QStringLiteral("NOVO-77");
            n.det.Items(3)->prod.xProd = QStringLiteral("PRODUTO NOVO DO FORNECEDOR");
            n.det.Items(3)->prod.uCom = QStringLiteral("UN");
            n.det.Items(3)->imposto.PIS.CST = TCSTPis::pis01;
            n.cobr.dup.Clear();
        },
        QStringLiteral("novo.xml"));
    TFormNF *f = NovaEntrada();
    // The first run fails even though it registers the product: the missing link counts as a
    // criticism, and nothing is filled.
    Captura(f, arquivo, false);
    EXPECT_TRUE(Log(f).contains(QStringLiteral("PROD CADASTR|"))) << Log(f).toStdString();
    // One query returns five columns, read below by position: the product code, its reference, the
    // number of packagings, the PIS/COFINS code at the company and the multiple of the supplier's
    // link.
    const Variant novo =
        RetornaValorSQL(QStringLiteral("select procod, proref, (select count(*) from uve_base "
                                       "where uveprocod = procod), (select estcstpiscofinscod "
                                       "from est where estprocod = procod and estempparcod = "
                                       "5001), (select fpemult from fpe where fpeprocod = procod "
                                       "and fpeforparcod = 6301) from pro where prodes = "
                                       "'PRODUTO NOVO DO FORNECEDOR'"));
    // Asserted, since the columns that follow mean nothing unless the product was found.
    ASSERT_GT(novo[0].AsInteger(), 0);
    EXPECT_EQ(novo[1].AsString(), QStringLiteral("NOVO-77"));
    EXPECT_EQ(novo[2].AsInteger(), 1);
    // The code follows the PIS CST 01 that the note gives the item.
    EXPECT_EQ(novo[3].AsString(), QStringLiteral("01"));
    EXPECT_DOUBLE_EQ(novo[4].AsFloat(), 1);

    f = NovaEntrada();
    // The same file passes now because the first run left the link behind, and this entry was not
    // saved in between.
    Captura(f, arquivo, true);
    // A note without instalments is only remarked on in the log and does not stop the filling.
    EXPECT_TRUE(Log(f).contains(QStringLiteral("+- COBRANCA NAO CADASTRADA")));
    EXPECT_TRUE(f->QueryNFI->Locate(QStringLiteral("nfiprocod"), novo[0].AsInteger()));
}

// A product's four rows are written whole or not at all, each product on its own.
TEST_F(CapturaXMLEntradaTest, ProductRegistrationIsAllOrNothingPerProduct)
{
    ExecutaSQL(QStringLiteral("update conf set conf_cadastra_pro_nf_entr = 'S' where "
                              "confempparcod = 5001"));
    // The trigger makes the supplier's link fail for one code only, so one product breaks inside
    // its registration while the other goes through the same steps undisturbed.
    ExecutaSQL(QStringLiteral(
        "create or replace function f_teste_fpe_falha() returns trigger language plpgsql as $$ "
        "begin if new.fpecodproforn = 'FALHA-1' then raise exception 'vinculo recusado'; end if; "
        "return new; end; $$"));
    ExecutaSQL(QStringLiteral("create trigger fpe_teste_falha before insert on fpe for each row "
                              "execute function f_teste_fpe_falha()"));
    const QString arquivo = NotaRegimeNormal(
        [](TNFe &n) {
            n.ide.nNF = 56;
            const char *codigos[] = {"FALHA-1", "BOM-2"};
            // Items 2 and 3 get the codes that no link knows, with the failing one first, so the
            // good product shows that the run goes on after an error.
            for (int i : {0, 1}) {
                TProd &p = n.det.Items(i + 2)->prod;
                p.cProd = QString::fromLatin1(codigos[i]);
                p.xProd = QStringLiteral("PRODUTO ") + p.cProd;
            }
        },
        QStringLiteral("falha.xml"));
    TFormNF *f = NovaEntrada();
    dialogs.AnswerOpenFile({arquivo});
    // The database's own text is shown when the first product fails, and the closing message comes
    // at the end of the run, hence this order.
    EsperaMensagem(QStringLiteral("vinculo recusado"));
    EsperaMensagem(QStringLiteral("Verifique o log para mais informações."), MENS_INFORMACAO);
    f->bbCapturarXMLClick(f->bbCapturarXML);
    // Dropped as soon as the run is over, before the checks, so that it does not stay on the table
    // for later tests.
    ExecutaSQL(QStringLiteral("drop trigger fpe_teste_falha on fpe"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pro where prodes = 'PRODUTO "
                                             "FALHA-1'"))
                  .AsInteger(),
              0);
    // The join gives 1 only when the product has exactly one row in each of the four tables; a
    // missing one would give 0.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pro join uve_base on "
                                             "uveprocod = procod join est on estprocod = procod "
                                             "join fpe on fpeprocod = procod where prodes = "
                                             "'PRODUTO BOM-2'"))
                  .AsInteger(),
              1);
    // Both products count, also the one registered without trouble, since neither was linked when
    // the note was checked.
    EXPECT_EQ(f->CapturaXMLNF().Criticas(), 2);
}

// The captured entry saves as typed, and the file is filed under its key as it was read.
TEST_F(CapturaXMLEntradaTest, CapturedEntrySavesAndFilesTheBytesUnchanged)
{
    // Filed notes go under the installation folder, so it is pointed at the test's own folder,
    // where they can be searched for and are removed afterwards.
    ExecutaSQL(QStringLiteral("update conf set confdirinst = :0 where confempparcod = 5001"),
               pasta_.path());
    const QString arquivo = NotaRegimeNormal({}, QStringLiteral("gravar.xml"));
    TFormNF *f = NovaEntrada();
    Captura(f, arquivo, true);
    // The freight type, the account and the cost centre are completed by hand before saving, as a
    // user would after a capture.
    Nf(f, "nftipofrete").SetAsString(QStringLiteral("C"));
    f->EditContaCod->SetText(QStringLiteral("0"));
    f->EditCentroCustoCod->SetText(QStringLiteral("0"));
    EsperaMensagem(QStringLiteral("Nota fiscal gravada com sucesso!"), MENS_INFORMACAO);
    f->tbGravar->Click();
    // Asserted because the code read next belongs to the saved invoice only when the dataset has
    // left its editing state.
    ASSERT_EQ(f->QueryNF->State(), dsBrowse);
    const int nfcod = Nf(f, "nfcod").AsInteger();
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from nfi where nfinfcod = :0"), nfcod)
                  .AsInteger(),
              4);
    const QString chave = f->XMLCapturado().Id;
    QStringList arquivados;
    // Searches the subfolders too, so the test does not fix where the file is placed. The source
    // is called gravar.xml and does not match the pattern, so only the filed copy is found.
    for (QDirIterator it(pasta_.path(), {QStringLiteral("*-nfe.xml")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        arquivados << it.next();
    ASSERT_EQ(arquivados.size(), 1);
    QFile lido(arquivo), arquivado(arquivados[0]);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly) && arquivado.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivado.readAll(), lido.readAll());
    // Captured again, the note is already received.
    f->tbNovo->Click();
    // The same steps as NovaEntrada but on the form that has just saved, which shows that a second
    // entry works without reopening the screen.
    Nf(f, "nfopnfcod").SetAsInteger(Compra);
    f->ConfiguraTelaOperacao();
    f->CapturaXMLNF().FisNFe1().Configuracoes().Arquivos().SetPathSchemas(PastaSchemasNFeTeste());
    Captura(f, arquivo, false);
    EXPECT_TRUE(Log(f).contains(QStringLiteral("! NOTA: 1 JÁ CADASTRADA NA BASE DE DADOS.")));
}

// A client return does not criticise a product the partner's code does not link: its row shows
// the file's quantity and unit only.
TEST_F(CapturaXMLEntradaTest, ClientReturnLogsAnUnlinkedItemWithTheFileQuantity)
{
    const QString arquivo = NotaRegimeNormal(
        [](TNFe &n) {
            n.ide.nNF = 57;
            // No link exists for this code, which for a purchase would be a criticism.
            n.det.Items(2)->prod.cProd = QStringLiteral("X-99");
        },
        QStringLiteral("devolucao.xml"));
    TFormNF *f = NovaEntrada(Devolucao);
    // The check is called on the file directly, without the button, so no file choice and no
    // closing message are queued.
    f->CapturaXMLNF().ValidaXMLNFe(arquivo);
    const QString log = Log(f);
    EXPECT_EQ(f->CapturaXMLNF().Criticas(), 0) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Ok          |X-99    |ITEM FORNECEDOR 000002")))
        << log.toStdString();
    // The row stops at the file's 2 UN: without a link there is no multiple to convert with, while
    // the CFOP is still reversed from 5102 to 1102.
    EXPECT_TRUE(log.contains(QStringLiteral("| 2 UN                       |  5102  |  1102   ")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("NAO CADASTR")));
}

// A note the distribution service brought from the tax authority (the mock) and saved in its
// folder is captured as any chosen file.
TEST_F(CapturaXMLEntradaTest, NoteDeliveredByTheDistributionServiceIsCapturedLikeAnyFile)
{
    QFile escrito(NotaRegimeNormal([](TNFe &n) { n.ide.nNF = 58; }, QStringLiteral("dist.xml")));
    ASSERT_TRUE(escrito.open(QIODevice::ReadOnly));
    // The old value is read before it is overwritten. The note was written above, so only the
    // service and the capture run under the temporary home.
    const QByteArray casa = qgetenv("ORVALEK_HOME");
    qputenv("ORVALEK_HOME", pasta_.path().toUtf8());
    // Restores the variable when the test leaves, also through a failed ASSERT, which returns at
    // once. Declared before the mock and the component, it is destroyed after them. A variable
    // that was unset or empty is unset again.
    struct TRestauraCasa
    {
        QByteArray valor;
        ~TRestauraCasa()
        {
            if (valor.isEmpty())
                qunsetenv("ORVALEK_HOME");
            else
                qputenv("ORVALEK_HOME", valor);
        }
    } restauraCasa{casa};
    TTaxAuthorityMock fisco;
    TFiscoConsultasMock consultas{PastaSchemasNFeTeste()};
    // The service has a single document to deliver, number 1: the very bytes of the signed note,
    // under the schema name of a processed NF-e.
    consultas.Documentos = {{1, QStringLiteral("procNFe_v4.00.xsd"), escrito.readAll(), {}}};
    consultas.Registrar(fisco, "/an");
    TFisNFe nfe;
    TConfiguracoesNFe &conf = nfe.Configuracoes();
    // The service addresses lead to the mock, so the call stays on this machine.
    conf.WebServices().Params = TabelaServicosNFeTeste(fisco.Url(QString()));
    conf.Arquivos().SetPathSchemas(PastaSchemasNFeTeste());
    conf.Geral().SetSSLLib(TSSLLib::libOpenSSL);
    conf.Certificados().SetArquivoPFX(PkiTeste().Pfx);
    conf.Certificados().SetSenha(QString::fromLatin1(TTestPki::Senha));
    conf.WebServices().SetUF(QStringLiteral("SP"));
    conf.WebServices().SetAmbiente(TFisTipoAmbiente::taHomologacao);
    conf.WebServices().SetTimeOut(5000);
    // Both settings name the same folder under the temporary one, which is where the delivered
    // note is saved.
    conf.Arquivos().PathNFe = pasta_.filePath(QStringLiteral("distribuicao"));
    conf.Arquivos().SetPathSalvar(pasta_.filePath(QStringLiteral("distribuicao")));
    conf.Arquivos().Salvar = true;
    // The connection is checked against the test authority, which the machine's own list of
    // authorities does not have to know.
    nfe.SSL().SetPastaCA(PkiTeste().PastaCA);
    TDistribuicaoDFe &servico = nfe.WebServices().DistribuicaoDFe();
    servico.CNPJCPF = CnpjEmpresa;
    // 35 is the official code of São Paulo and agrees with the SP set above.
    servico.cUFAutor = 35;
    // Starts from zero, so document 1 counts as not yet received.
    servico.ultNSU = QStringLiteral("0");
    ASSERT_TRUE(servico.Executar()) << servico.MensagemServico.toStdString();
    // The path comes from the service itself. It is asserted first, since the capture below opens
    // exactly that file.
    ASSERT_EQ(servico.ListaArqs.size(), 1);
    ASSERT_TRUE(QFile::exists(servico.ListaArqs[0])) << servico.ListaArqs[0].toStdString();

    TFormNF *f = NovaEntrada();
    Captura(f, servico.ListaArqs[0], true);
    EXPECT_EQ(Nf(f, "nfnum").AsInteger(), 58);
    EXPECT_EQ(Nf(f, "nfparcod").AsInteger(), Fornecedor);
    EXPECT_EQ(f->QueryNFI->RecordCount(), 4);
}

// The totals group against the items: a total the items do not make is a criticism naming it
// with both values and the difference (vNF with what the items compose), nothing filled; a
// note whose totals hold (freight, insurance, discounts and other expenses on its items) fills.
TEST_F(CapturaXMLEntradaTest, TotalsTheItemsDoNotMakeAreCriticised)
{
    struct TCaso
    {
        const char *nome;
        TAjusteNota ajuste;
        // Says whether the writer keeps the totals as the adjustment left them or makes them from
        // the items. Cases with a wrong total need the former, or their error would be corrected
        // before signing.
        TTotaisNotaTeste totais;
        QStringList criticas; // none: captured, with this vNF
        double vNF;
    };
    const TCaso casos[] = {
        {"vNF de trilhões com itens de 115,50",
         [](TNFe &n) { n.total.ICMSTot.vNF = Currency(9999999999999.99); },
         TTotaisNotaTeste::ComoPreparados,
         {QStringLiteral("! VALOR TOTAL DA NOTA (vNF) 9.999.999.999.999,99 DIFERE DO CALCULADO "
                         "PELOS ITENS 122,26 (PRODUTOS 115,50 + ICMS-ST 1,51 + IPI 5,25): "
                         "DIFERENÇA DE 9.999.999.999.877,73.")},
         0},
        {"frete no total e em nenhum item",
         [](TNFe &n) {
             // The freight is added to the freight total and to vNF but to no item, so both totals
             // disagree by the same 10,00 and two criticisms are due.
             n.total.ICMSTot.vFrete = Currency(10);
             n.total.ICMSTot.vNF = Currency(132.26);
         },
         TTotaisNotaTeste::ComoPreparados,
         {QStringLiteral("! TOTAL DE FRETE (vFrete) DA NOTA 10,00 DIFERE DA SOMA DOS ITENS 0,00: "
                         "DIFERENÇA DE 10,00."),
          QStringLiteral("! VALOR TOTAL DA NOTA (vNF) 132,26 DIFERE DO CALCULADO PELOS ITENS "
                         "122,26 (PRODUTOS 115,50 + ICMS-ST 1,51 + IPI 5,25): DIFERENÇA DE "
                         "10,00.")},
         0},
        {"desconto do item fora do vNF",
         [](TNFe &n) {
             // The discount stands both on the item and in its own total, so only vNF is wrong:
             // 115.50 - 3.00 + 1.51 + 5.25 = 119.26 against the 122.26 left in the note.
             n.det.Items(0)->prod.vDesc = Currency(3);
             n.total.ICMSTot.vDesc = Currency(3);
         },
         TTotaisNotaTeste::ComoPreparados,
         {QStringLiteral("! VALOR TOTAL DA NOTA (vNF) 122,26 DIFERE DO CALCULADO PELOS ITENS "
                         "119,26 (PRODUTOS 115,50 - DESCONTOS 3,00 + ICMS-ST 1,51 + IPI 5,25): "
                         "DIFERENÇA DE 3,00.")},
         0},
        {"total de produtos acima dos itens",
         [](TNFe &n) { n.total.ICMSTot.vProd = Currency(1000); },
         TTotaisNotaTeste::ComoPreparados,
         {QStringLiteral("! TOTAL DE PRODUTOS (vProd) DA NOTA 1.000,00 DIFERE DA SOMA DOS ITENS "
                         "115,50: DIFERENÇA DE 884,50.")},
         0},
        {"um centavo de arredondamento",
         [](TNFe &n) { n.total.ICMSTot.vNF = Currency(122.27); },
         TTotaisNotaTeste::ComoPreparados,
         {},
         122.27},
        {"frete, seguro, desconto e outras despesas nos itens",
         [](TNFe &n) {
             // The four values change the total by 2 + 1 - 3 + 0.50, from 122.26 to 122.76, and
             // the writer makes the totals, so the note has to pass.
             TProd &p = n.det.Items(0)->prod;
             p.vFrete = Currency(2);
             p.vSeg = Currency(1);
             p.vDesc = Currency(3);
             p.vOutro = Currency(0.5);
         },
         TTotaisNotaTeste::DosItens,
         {},
         122.76},
    };
    // Counted beforehand because an entry saved by another test may already be there.
    const int linhas = LinhasNF();
    int numero = 600;
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The six cases take numbers 601 to 606, so none meets a stored invoice or the next test's
        // notes, which start at 611.
        TFormNF *f = CapturaComCriticas(++numero, c.ajuste, c.criticas, c.totais);
        if (c.criticas.isEmpty()) {
            // The note that is one cent off keeps its own 122.27 and is not corrected to the
            // 122.26 of the items.
            EXPECT_DOUBLE_EQ(Nf(f, "nfvl").AsFloat(), c.vNF);
        }
    }
    EXPECT_EQ(LinhasNF(), linhas);
}

// A schema-valid value the entry's column cannot hold is a criticism naming the field and the
// largest value kept, before anything is filled (the save would have failed on the server).
TEST_F(CapturaXMLEntradaTest, ValuesBeyondTheirColumnsAreCriticisedNamingTheField)
{
    // The common end of the messages: the largest value the column keeps, with its four decimals.
    const QString limite = QStringLiteral("acima do maior valor que o sistema guarda "
                                          "(99.999.999.999,9999).");
    struct TCaso
    {
        const char *nome;
        TAjusteNota ajuste;
        QStringList criticas;
    };
    const TCaso casos[] = {
        {"vProd de 1.234.567.890.100,00 num item",
         [](TNFe &n) {
             TProd &p = n.det.Items(0)->prod;
             // 100 units at 12,345,678,901.00 make the line's 1,234,567,890,100.00. The item
             // criticism adds the second line of product A (31.50) and so ends in 131,50; the
             // note's total adds the other four lines (94.50) and ends in 194,50.
             p.qCom = p.qTrib = Currency(100);
             p.vUnCom = p.vUnTrib = 12345678901.0;
             p.vProd = Currency(1234567890100.0);
         },
         {QStringLiteral("! A nota possui vProd de 1.234.567.890.194,50, ") + limite,
          QStringLiteral("! O produto: ITEM FORNECEDOR 000001 possui vProd de "
                         "1.234.567.890.131,50, ") +
              limite}},
        {"frete de 9.999.999.999.000,00 num item",
         [](TNFe &n) { n.det.Items(4)->prod.vFrete = Currency(9999999999000.0); },
         {QStringLiteral("! O produto: ITEM FORNECEDOR 000004 possui vFrete de "
                         "9.999.999.999.000,00, ") +
          limite}},
    };
    const int linhas = LinhasNF();
    int numero = 610;
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The default totals are used, made from the items, so no disagreement between totals and
        // items adds a criticism to those expected.
        CapturaComCriticas(++numero, c.ajuste, c.criticas);
    }
    EXPECT_EQ(LinhasNF(), linhas);
}

// A file beyond the reading limit is refused by its size, before it is read: neither the time
// nor the memory of reading it (the process's peak stays where it was).
TEST_F(CapturaXMLEntradaTest, HugeFileIsRefusedBeforeItIsRead)
{
    const QString caminho = pasta_.filePath(QStringLiteral("enorme.xml"));
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 512 MiB is sixteen times the limit named in the message, so that reading it would show
        // clearly in the measures below.
        ASSERT_TRUE(f.resize(qint64(512) * 1024 * 1024)); // sparse: no disk, no time
    }
    // The value is the highest memory use of the process so far, in KiB on Linux. It never goes
    // down, so the difference across the click shows how much the capture raised it.
    const auto picoKiB = [] {
        rusage uso{};
        getrusage(RUSAGE_SELF, &uso);
        return uso.ru_maxrss;
    };
    TFormNF *f = NovaEntrada();
    dialogs.AnswerOpenFile({caminho});
    QString mostrado;
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [&](TForm &mens) {
        mostrado = mens.DialogText();
        return mrOk;
    });
    // Taken after the form is open, so that the memory of the screen itself is not charged to the
    // capture.
    const long picoAntes = picoKiB();
    QElapsedTimer relogio;
    relogio.start();
    f->bbCapturarXMLClick(f->bbCapturarXML);
    EXPECT_LT(relogio.elapsed(), 2000);
    // Reading the whole file would add about 524,288 KiB; the 65,536 allowed leave room for the
    // dialog and the log.
    EXPECT_LT(picoKiB() - picoAntes, 64 * 1024) << "the file was read";
    EXPECT_TRUE(mostrado.contains(QStringLiteral("XML maior que o limite de 32 MiB.")))
        << mostrado.toStdString();
    EXPECT_TRUE(f->XMLCapturado().Vazio());
}

TEST_F(CapturaXMLEntradaTest, OperationMustBeChosenAndNotGerencialBeforeTheDialog)
{
    TFormNF *f = NovaEntrada(Gerencial);
    // The handler is called directly, so its exception reaches the test. No file choice is queued,
    // since the refusal has to come before the dialog; reaching the line after the call is
    // reported as a failure.
    try {
        f->bbCapturarXMLClick(f->bbCapturarXML);
        ADD_FAILURE() << "sem recusa";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Só é possivel importar arquivos XML se a operação "
                                              "for \"Contábil\" ou \"Gerencial Contábil\"."));
    }
    // Clearing the field leaves it null, the state of an entry whose operation was not chosen. The
    // same form is used again, so the first refusal must not have left it blocked.
    Nf(f, "nfopnfcod").Clear();
    try {
        f->bbCapturarXMLClick(f->bbCapturarXML);
        ADD_FAILURE() << "sem recusa";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Selecione a operação de nota fiscal antes de "
                                              "importar o arquivo XML."));
    }
}

} // namespace captura_xml
