// TDMNFe.CarregarNotas: invoices in the tables become NF-e documents in the component's list.
#include "NFeTestSupport.h"
#include "invoicing/complement/ComplementoICMS.h"
#include "invoicing/nfe/DMNFe.h"
#include "invoicing/returns/ServicoDevolucaoCliente.h"
#include "invoicing/returns/ServicoDevolucaoFornecedor.h"
#include "testsupport/CaminhosTeste.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/component/FisNFeConfiguracoes.h"
#include "documents/nfe/danfe/FisNFeDANFeRL.h"
#include "documents/nfe/tests/NotasReferencia.h"
#include "documents/nfe/tests/TabelaServicosTeste.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportDocument.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScriptedDialogs.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestPki.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace {

// These codes are repeated as literals in the SQL texts below (`nfempparcod = 8701`, `cprparcod`
// 8702, `nfmotparcod = 8705`), so a changed constant needs the same change in each text. Product
// codes reuse 8701 to 8703 in their own table `pro`: `Item(nf, 1, 8701)` names the product, not
// the company.
constexpr int Empresa = 8701;
constexpr int Cliente = 8702;
constexpr int Fornecedor = 8703;
constexpr int Consumidor = 8704; // a party without CPF or CNPJ
constexpr int Motorista = 8705;
// Operation codes, each a row of `opnf` inserted by SetUpTestSuite. The row's type, status and
// species decide what the load makes of an invoice: Venda gives a model 55 note, Cupom a model 65
// one, and Gerencial, whose status is 'G' instead of 'GC', gives none.
constexpr int Venda = 8711;       // 'VE', 'GC', 'NF', receivables
constexpr int Gerencial = 8712;   // status 'G'
constexpr int DevCliente = 8713;  // client return 'DC', entry
constexpr int DevForn = 8714;     // supplier return 'DF'
constexpr int Complemento = 8715; // 'IC'
constexpr int Cupom = 8716;       // species 'CF'
constexpr int Boleto = 8721;      // tc of kind BOLETO

// Converts to double because EXPECT_DOUBLE_EQ compares doubles; it tolerates the last bits, so
// amounts such as 3.3 or 15.2, which have no exact binary form, still compare equal.
double Num(const Currency &c)
{
    return c.ToDouble();
}

// Base fixture of the whole file. Parties, operations and CFOPs are inserted once and stay;
// invoices, titles and products are deleted and rebuilt before each test. A test writes its
// invoices with Nota and Item, creates the module with Modulo, then loads through Carregar or
// Unica and inspects the notes held by the module's component. The derived fixtures add signing,
// the authority mock and counted print jobs on top of the same rows.
class CarregarNotasTest : public ::testing::Test
{
protected:
    // GoogleTest also calls this inherited function for each derived fixture, so it runs several
    // times in one process; the check on the company row makes the later calls return without
    // inserting twice.
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        // The company row marks the whole fixed set as present. A database that already holds
        // company 8701 receives none of the rows below, so an edited or added row reaches only a
        // database without that company.
        if (ExisteRegistroSQL(QStringLiteral("select 1 from emp where empparcod = :0"), Empresa))
            return;
        nfe_teste::CadastraEmissoraNFe(Empresa, Cliente, Consumidor, QStringLiteral("MERCADO AÇAÍ"),
                                       QStringLiteral("12345678"));
        // The party rows precede `mot`, whose only row names party 8705. The texts hold accented
        // names, hence the conversion from UTF-8 for this loop, while the purely ASCII statements
        // of SetUp go through Latin-1.
        for (const char *sql : {
                 "insert into cfop (cfopcod, cfopnat, cfopdes) values (6102, 'S', 'VENDA'), "
                 "(6661, 'S', 'COMBUSTIVEL'), (1202, 'E', 'DEVOLUCAO'), (5202, 'S', "
                 "'DEVOLUCAO') on conflict do nothing",
                 "insert into par (parcod, pardes, parfan, parcnpjcpf, parmuncod, parrua, parbai, "
                 "parcep, parfone, pardddfone, parierg) values "
                 "(8703, 'FORNECEDOR LTDA', 'FORNECEDOR', '11222333000262', 3550308, 'RUA B', "
                 "'BAIRRO', '01002-000', '33335555', '11', '222222222222'), "
                 "(8705, 'JOSÉ MOTORISTA', 'ZE', '12345678909', 3550308, 'RUA D', 'BAIRRO', "
                 "'01004-000', null, null, null)",
                 "insert into mot (motparcod) values (8705)",
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, "
                 "opnfcpr) values (8711, 'VENDA DE MERCADORIA', 'S', 'VE', 'GC', 'NF', 'S'), "
                 "(8712, 'VENDA GERENCIAL', 'S', 'VE', 'G', 'NF', 'S'), "
                 "(8713, 'DEVOLUÇÃO DE CLIENTE', 'E', 'DC', 'GC', 'NF', 'N'), "
                 "(8714, 'DEVOLUÇÃO A FORNECEDOR', 'S', 'DF', 'GC', 'NF', 'N'), "
                 "(8715, 'COMPLEMENTO DE ICMS', 'S', 'IC', 'GC', 'NF', 'N'), "
                 "(8716, 'VENDA AO CONSUMIDOR', 'S', 'VE', 'GC', 'CF', 'S')",
                 "insert into tc (tccod, tcdes, tctipo) values (8721, 'BOLETO BANCARIO', "
                 "'BOLETO'), (8722, 'CARTEIRA', 'CARTEIRA') on conflict do nothing",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // Restores what the tests change, at the start and not at the end, so a test that stopped
    // halfway leaves nothing that alters the next one. Derived fixtures that override SetUp must
    // call this one first.
    void SetUp() override
    {
        // Each test has a temporary folder of its own, removed with its fixture object, so the
        // variable is set again here; otherwise it would name the deleted folder of the previous
        // test.
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        DefineEmpresaSessao(Empresa);
        // Referring rows go before the rows they refer to: instalments, then titles, then the
        // returns and complements that name another invoice in `nfdevolnfcod`, then the remaining
        // invoices, and packagings before products.
        for (const char *sql : {"delete from cprpg where cprpgcprempparcod = 8701",
                                "delete from cpr where cprempparcod = 8701",
                                "delete from nf where nfempparcod = 8701 and nfdevolnfcod is "
                                "not null",
                                "delete from nf where nfempparcod = 8701",
                                "delete from uve_base where uveprocod between 8700 and 8799",
                                "delete from pro where procod between 8700 and 8799"})
            ExecutaSQL(QString::fromLatin1(sql));
        // The Simples Nacional tests switch the company to '1', and others change the item order,
        // the discount display and the DANFE layout; the two updates bring back the normal regime
        // and the default settings.
        ExecutaSQL(QStringLiteral("update emp set emp_crt = '3' where empparcod = 8701"));
        ExecutaSQL(QStringLiteral("update conf set conf_nfe_ordem_default = 0, "
                                  "conf_mostra_desc_itens_nfe = 'N', conf_danfe_lay = 0, "
                                  "conf_nfe_cof_ref_prod = '0', conf_nfe_uf = 'SP' where "
                                  "confempparcod = 8701"));
        // The two descriptions sort opposite to the codes (ALFA is 8702, BETA is 8701), so an
        // order by description can be told from an order by code. Only BETA has a bar code; the
        // empty one of ALFA is expected to come out as "SEM GTIN".
        Produto(8701, "PRODUTO BETA", "7891000315507");
        Produto(8702, "PRODUTO ALFA", "");
        Produto(8703, "COMBUSTIVEL", "");
    }

    // Gives the product one packaging with the same code as the product, which lets Item pass
    // `procod` for both. The packaging's text is part of the note's description: "PRODUTO ALFA"
    // and "CX 12" give "PRODUTO ALFA CX 12".
    static void Produto(int procod, const char *descricao, const char *ean)
    {
        ExecutaSQL(QStringLiteral("insert into pro (procod, prodes, proncm, proref) values (:0, "
                                  ":1, '22021000', :2)"),
                   VarArrayOf({procod, QString::fromLatin1(descricao),
                               QStringLiteral("REF%1").arg(procod)}));
        ExecutaSQL(QStringLiteral("insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, "
                                  "uveun, uvemult, uvecodbar, uvepesobruto, uvepesoliq) values "
                                  "(:0, :0, 'P', 'CX 12', 'CX', 12, :1, 2.5, 2)"),
                   VarArrayOf({procod, QString::fromLatin1(ean)}));
    }

    // An invoice of the company; its code. `extras` sets further columns (fixed texts).
    static int Nota(int numero, int operacao = Venda, int parceiro = Cliente,
                    const char *extras = nullptr)
    {
        // `extras` is SQL text taken as it is, without parameters. A value known only at run time,
        // such as the code of the invoice a return refers to, is therefore set by a separate
        // update after the invoice exists.
        return nfe_teste::NotaNFe(Empresa, parceiro, numero, operacao, extras);
    }

    // A line of 2 boxes at 50.00 under ICMS 00 (18%), PIS/COFINS 01; the invoice's total
    // grows by the line.
    static void Item(int nfcod, int seq, int procod, const char *extras = nullptr)
    {
        nfe_teste::ItemNFe(nfcod, seq, procod, procod, extras);
        // Runs after the insert because it sums the lines already stored. The coalesce keeps lines
        // without IPI from making the sum null. Three lines of 100 with IPI 5 on one of them give
        // 305, the vNF that ItemTaxGroups expects. A test that updates `nfi` directly does not
        // refresh this total.
        ExecutaSQL(QStringLiteral("update nf set nfvl = (select sum(nfivl) + sum(coalesce("
                                  "nfivlipi,0)) from nfi where nfinfcod = :0) where nfcod = :0"),
                   nfcod);
    }

    // The module, with the .ini's environment index written first (0 production).
    std::unique_ptr<TDMNFe> Modulo(int ambiente = 0, const QString &copias = QStringLiteral("0"))
    {
        // The .ini has to be on disk before the module is constructed, so a test that wants
        // another environment or number of copies creates a new module instead of changing a live
        // one.
        nfe_teste::EscreveIniNFe(ambiente, copias);
        auto dm = std::make_unique<TDMNFe>();
        dm->EsperaDefinirTelaMs = 0;
        return dm;
    }

    // The caller's list: every invoice of the company, the given ones checked.
    std::unique_ptr<TQuery> Lista(std::initializer_list<int> marcadas)
    {
        // The codes travel as the text of a PostgreSQL array, for example "{21,20}", which the
        // statement casts to integer[]. No codes give "{}", a valid empty array for which `any` is
        // false, so every row comes back unchecked.
        QStringList codigos;
        for (int c : marcadas)
            codigos << QString::number(c);
        auto q = std::make_unique<TQuery>(&dbvux());
        // `check` is a reserved word in SQL and needs its quotes. Parameter :0 appears twice in
        // the text but is given once; the second use lets a checked invoice in even when it
        // belongs to another company.
        q->SQL().SetText(QStringLiteral(
            "select case when nfcod = any(cast(:0 as integer[])) then 'X' else '' end as "
            "\"check\", nfcod, nfnum from nf where nfempparcod = :1 or nfcod = any(cast(:0 as "
            "integer[])) order by nfcod"));
        q->Params().SetValues(
            VarArrayOf({QStringLiteral("{") + codigos.join(u',') + QStringLiteral("}"), Empresa}));
        q->Open();
        return q;
    }

    // Loads the given invoices; the notes built.
    TNotasFiscais &Carregar(TDMNFe &dm, std::initializer_list<int> marcadas)
    {
        // The list is local and closes on return, while the returned collection belongs to the
        // module's component. The next load on the same module replaces its contents, so a
        // reference into it is good only until then.
        auto lista = Lista(marcadas);
        dm.CarregarNotas(*lista, 0, false, QDateTime(), QString());
        return dm.FisNFe1->NotasFiscais();
    }

    // For tests that load a single invoice. It uses EXPECT because ASSERT macros work only in
    // functions returning void, so execution goes on to `Items(0)`: the invoice passed must be one
    // that yields a note. The reference ends with the next load on the same module.
    TNFe &Unica(TDMNFe &dm, int nfcod)
    {
        TNotasFiscais &l = Carregar(dm, {nfcod});
        EXPECT_EQ(l.Count(), 1);
        return l.Items(0)->NFe();
    }

    // A message of MostraMensagem expected next, answered with OK.
    void Espera(const QString &texto)
    {
        // The answer must be queued before the call that shows the message. The lambda runs only
        // when the form appears, after this function has returned, so it holds its own copy of the
        // expected text.
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [texto](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().contains(texto)) << mens.DialogText().toStdString();
            return mrOk;
        });
    }

    QTemporaryDir pasta;
    TScriptedDialogs dialogs;
};

// Two checked invoices: two notes in the statement's order, items by description
// (conf_nfe_ordem_default 1); invoices of other operations or kinds and work copies give none.
TEST_F(CarregarNotasTest, OneNotePerCheckedInvoiceInStatementOrder)
{
    // Set after SetUp, which put this setting at 0, and before the module is created.
    ExecutaSQL(QStringLiteral("update conf set conf_nfe_ordem_default = 1 where confempparcod = "
                              "8701"));
    // Invoice 21 is created and passed before invoice 20, yet the notes are expected as 20, 21:
    // the invoice number orders the result, not the order of creation or of the arguments.
    const int b = Nota(21);
    Item(b, 1, 8701);
    const int a = Nota(20);
    Item(a, 1, 8701);
    Item(a, 2, 8702);
    const int gerencial = Nota(22, Gerencial);
    Item(gerencial, 1, 8701);
    // Same operation as the accepted invoices; `nftipoemissao` 'T' alone keeps it out of the
    // result.
    const int terceiros = Nota(23, Venda, Cliente, "nftipoemissao = 'T'");
    Item(terceiros, 1, 8701);
    // The work copy has a negative code and number 0, inserted directly because Nota does not let
    // a test choose the code. The code is fixed, so the insert relies on SetUp having deleted the
    // row of an earlier run, which it does through the company column.
    const int copia = RetornaValorSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, "
                                                     "nfparcod, nfnum, nfserie, nfopnfcod, "
                                                     "nfsta, nfdtemi) values (-5, :0, :1, 0, "
                                                     "'1', :2, 'FT', now()) returning nfcod"),
                                      VarArrayOf({Empresa, Cliente, Venda}))
                          .AsInteger();
    Item(copia, 1, 8701);

    auto dm = Modulo();
    // Five invoices are checked and two come out: 22 falls by the status of its operation, 23 by
    // its emission type and -5 as a work copy. They are dropped without an exception because other
    // rows remain.
    TNotasFiscais &l = Carregar(*dm, {b, a, gerencial, terceiros, copia});
    ASSERT_EQ(l.Count(), 2);
    const TNFe &n1 = l.Items(0)->NFe();
    const TNFe &n2 = l.Items(1)->NFe();
    EXPECT_EQ(n1.ide.nNF, 20);
    EXPECT_EQ(n2.ide.nNF, 21);
    ASSERT_EQ(n1.det.Count(), 2);
    EXPECT_EQ(n1.det.Items(0)->prod.xProd, QStringLiteral("PRODUTO ALFA CX 12"));
    EXPECT_EQ(n1.det.Items(0)->prod.nItem, 1);
    EXPECT_EQ(n1.det.Items(1)->prod.xProd, QStringLiteral("PRODUTO BETA CX 12"));
    EXPECT_EQ(n1.det.Items(1)->prod.cEAN, QStringLiteral("7891000315507"));
    EXPECT_EQ(n1.det.Items(0)->prod.cEAN, QStringLiteral("SEM GTIN"));
    EXPECT_EQ(n1.det.Items(1)->prod.cProd, QStringLiteral("8701"));

    // Header, emitter and recipient of the first.
    EXPECT_EQ(n1.ide.cUF, 35);
    EXPECT_EQ(n1.ide.cMunFG, 3550308);
    EXPECT_EQ(n1.ide.serie, 1);
    EXPECT_EQ(n1.ide.cNF, 20);
    EXPECT_EQ(n1.ide.natOp, QStringLiteral("VENDA DE MERCADORIA"));
    EXPECT_EQ(n1.ide.tpNF, TtpNF::tpNFSaida);
    EXPECT_EQ(n1.ide.idDest, TidDest::idDest2); // SP to RJ
    EXPECT_EQ(n1.ide.dhSaiEnt, QDateTime(QDate(2024, 3, 3), QTime(10, 15)));
    EXPECT_EQ(n1.emit.CNPJCPF, QStringLiteral("12345678000195"));
    EXPECT_EQ(n1.emit.IE, QStringLiteral("111111111119"));
    EXPECT_EQ(n1.emit.enderEmit.xMun, QStringLiteral("SAO PAULO"));
    EXPECT_EQ(n1.emit.enderEmit.CEP, 1001000);
    EXPECT_EQ(n1.emit.enderEmit.fone, QStringLiteral("1133334444"));
    EXPECT_EQ(n1.dest.CNPJCPF, QStringLiteral("11222333000181"));
    EXPECT_EQ(n1.dest.xNome, QStringLiteral("CLIENTE DESTINO LTDA"));
    EXPECT_EQ(n1.dest.IE, QStringLiteral("12345678"));
    EXPECT_EQ(n1.dest.indIEDest, TindIEDest::indIEDest1);
    EXPECT_EQ(n1.dest.enderDest.cMun, 3304557);
    EXPECT_EQ(n1.dest.enderDest.UF, QStringLiteral("RJ"));
    // Totals equal the invoice's.
    EXPECT_DOUBLE_EQ(Num(n1.total.ICMSTot.vProd), 200);
    EXPECT_DOUBLE_EQ(Num(n1.total.ICMSTot.vBC), 200);
    // Each line is 2 boxes at 50, so the two lines give a base of 200: ICMS at 18% is 36, PIS at
    // 1.65% is 3.30 and COFINS at 7.6% is 15.20.
    EXPECT_DOUBLE_EQ(Num(n1.total.ICMSTot.vICMS), 36);
    EXPECT_DOUBLE_EQ(Num(n1.total.ICMSTot.vPIS), 3.3);
    EXPECT_DOUBLE_EQ(Num(n1.total.ICMSTot.vCOFINS), 15.2);
    EXPECT_DOUBLE_EQ(Num(n1.total.ICMSTot.vNF), 200);
    // One volume: the packagings' weights, one volume per line.
    ASSERT_EQ(n1.transp.vol.Count(), 1);
    EXPECT_EQ(n1.transp.vol.Items(0)->qVol, 2);
    EXPECT_EQ(n1.transp.vol.Items(0)->esp, QStringLiteral("VOLUMES"));
    // The packaging weighs 2.5 gross and counts once for each of the two lines, which gives 5; the
    // 2 boxes of a line do not multiply it, which would give 10.
    EXPECT_DOUBLE_EQ(Num(n1.transp.vol.Items(0)->pesoB), 5);
    EXPECT_EQ(n1.transp.modFrete, TmodFrete::modFrete0);
}

// Covers three ways to refuse: nothing checked ends with a message and no exception, while an
// empty result and a bad series throw with their text.
TEST_F(CarregarNotasTest, RefusesNothingCheckedNoRowsAndASeriesThatIsNotANumber)
{
    const int gerencial = Nota(30, Gerencial);
    Item(gerencial, 1, 8701);
    auto dm = Modulo();
    // A blank note is put in the list beforehand, so that the count of 1 after the refusal shows
    // that the check for a selection comes before the list is emptied.
    dm->FisNFe1->NotasFiscais().Add();

    Espera(QStringLiteral("Selecione a(s) NF(s) para gerar o arquivo!"));
    auto lista = Lista({});
    dm->CarregarNotas(*lista, 0, false, QDateTime(), QString());
    EXPECT_EQ(dm->FisNFe1->NotasFiscais().Count(), 1); // untouched

    // Returns the text of the exception, or a marker when none was thrown, so a load that wrongly
    // succeeds fails the comparison with a readable value.
    const auto mensagem = [&](std::initializer_list<int> notas) {
        try {
            Carregar(*dm, notas);
        } catch (const Exception &e) {
            return e.Message();
        }
        return QStringLiteral("<sem erro>");
    };
    // The invoice is checked, so the selection check passes; its operation has status 'G', so no
    // row is left to build a note from.
    EXPECT_EQ(mensagem({gerencial}),
              QStringLiteral("Nenhuma nota fiscal encontrada para gerar a NF-e."));
    // A normal sale that does reach the building of the note, where the series has to become a
    // number; the message names the offending value.
    const int letra = Nota(31, Venda, Cliente, "nfserie = 'A'");
    Item(letra, 1, 8701);
    EXPECT_EQ(mensagem({letra}), QStringLiteral("Série inválida para NF-e: A"));
}

// Environment index 1 replaces the client's document and name and clears the state registration,
// although the invoice is for client 8702. The recipient therefore cannot identify the invoice in
// this environment.
TEST_F(CarregarNotasTest, HomologationGivesTheFixedTestRecipient)
{
    const int nf = Nota(40);
    Item(nf, 1, 8701);
    auto dm = Modulo(1);
    const TNFe &n = Unica(*dm, nf);
    EXPECT_EQ(n.dest.CNPJCPF, QStringLiteral("99.999.999/0001-91"));
    EXPECT_EQ(n.dest.xNome,
              QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));
    EXPECT_TRUE(n.dest.IE.isEmpty());
    EXPECT_EQ(n.dest.enderDest.xMun, QStringLiteral("RIO DE JANEIRO"));
}

// Item taxes and values, one invoice line per case.
TEST_F(CarregarNotasTest, ItemTaxGroups)
{
    const int nf = Nota(50);
    Item(nf, 1, 8703, "nficfopcod = 6661");
    Item(nf, 2, 8701,
         "nficstpiscofinscod = '03', nfivlpautapis = 0.1234, nfivlpautacofins = 0.5678, "
         "nfivlipi = 5, nfialiqipi = 5");
    Item(nf, 3, 8702,
         "nficstcod = '010', nfibcicmsst = 150, nfialiqicmsst = 18, nfivlicmsst = 9, "
         "nfipercredbcicmsst = 0, nficstpiscofinscod = '99'");
    auto dm = Modulo();
    const TNFe &n = Unica(*dm, nf);
    ASSERT_EQ(n.det.Count(), 3);

    const TDetCollectionItem &comb = *n.det.Items(2); // items by product code
    EXPECT_EQ(comb.prod.CFOP, QStringLiteral("6661"));
    // CFOP 6661 brings the fuel group in; the other two lines keep their default CFOP, and
    // `cProdANP` is 0 for the one checked below. The consumption state is the recipient's, RJ, and
    // the description is the item's own text.
    EXPECT_EQ(comb.prod.comb.cProdANP, 650101001);
    EXPECT_EQ(comb.prod.comb.UFCons, QStringLiteral("RJ"));
    EXPECT_EQ(comb.prod.comb.descANP, QStringLiteral("COMBUSTIVEL CX 12"));
    EXPECT_EQ(comb.imposto.ICMS.CST, TCSTIcms::cst00);
    EXPECT_EQ(comb.imposto.ICMS.modBC, TmodBC::modBC3);
    EXPECT_DOUBLE_EQ(Num(comb.imposto.ICMS.vICMS), 18);
    EXPECT_EQ(comb.imposto.PIS.CST, TCSTPis::pis01);
    EXPECT_DOUBLE_EQ(Num(comb.imposto.PIS.vBC), 100);
    EXPECT_DOUBLE_EQ(Num(comb.imposto.PIS.pPIS), 1.65);
    EXPECT_DOUBLE_EQ(Num(comb.imposto.IPI.vIPI), 0); // no IPI at 0
    EXPECT_TRUE(comb.imposto.IPI.cEnq.isEmpty());

    const TDetCollectionItem &qtde = *n.det.Items(0);
    EXPECT_EQ(qtde.prod.comb.cProdANP, 0);
    EXPECT_EQ(qtde.imposto.PIS.CST, TCSTPis::pis03);
    // PIS/COFINS CST 03 is charged by quantity: the group carries the 2 boxes and the amount per
    // unit, and the percentage base stays 0.
    EXPECT_DOUBLE_EQ(Num(qtde.imposto.PIS.qBCProd), 2);
    EXPECT_DOUBLE_EQ(Num(qtde.imposto.PIS.vAliqProd), 0.1234);
    EXPECT_DOUBLE_EQ(Num(qtde.imposto.PIS.vBC), 0);
    EXPECT_DOUBLE_EQ(Num(qtde.imposto.COFINS.qBCProd), 2);
    EXPECT_DOUBLE_EQ(Num(qtde.imposto.COFINS.vAliqProd), 0.5678);
    // The amount stays at 7.6, which is 7.6% of the line's 100; it is not worked out again as 2 x
    // 0.5678 = 1.1356.
    EXPECT_DOUBLE_EQ(Num(qtde.imposto.COFINS.vCOFINS), 7.6);
    // The legal framing code and the IPI CST accompany an IPI amount; the fuel line above, with
    // IPI 0, has an empty framing code.
    EXPECT_EQ(qtde.imposto.IPI.cEnq, QStringLiteral("999"));
    EXPECT_EQ(qtde.imposto.IPI.CST, TCSTIpi::ipi50);
    EXPECT_DOUBLE_EQ(Num(qtde.imposto.IPI.vBC), 100);
    EXPECT_DOUBLE_EQ(Num(qtde.imposto.IPI.vIPI), 5);

    const TDetCollectionItem &st = *n.det.Items(1);
    // The stored CST '010' is the origin digit 0 followed by CST 10. The substitution amount
    // agrees with its base: 18% of 150 is 27, less the line's own ICMS of 18, leaves 9.
    EXPECT_EQ(st.imposto.ICMS.CST, TCSTIcms::cst10);
    EXPECT_EQ(st.imposto.ICMS.modBCST, TmodBCST::modBCST4);
    EXPECT_DOUBLE_EQ(Num(st.imposto.ICMS.vBCST), 150);
    EXPECT_DOUBLE_EQ(Num(st.imposto.ICMS.vICMSST), 9);
    EXPECT_EQ(st.imposto.PIS.CST, TCSTPis::pis99);
    EXPECT_DOUBLE_EQ(Num(st.imposto.PIS.vBC), 0);

    EXPECT_DOUBLE_EQ(Num(n.total.ICMSTot.vBCST), 150);
    EXPECT_DOUBLE_EQ(Num(n.total.ICMSTot.vST), 9);
    EXPECT_DOUBLE_EQ(Num(n.total.ICMSTot.vIPI), 5);
    EXPECT_DOUBLE_EQ(Num(n.total.ICMSTot.vNF), 305);
}

// Simples Nacional: the line's CSOSN; a supplier return with an ICMS CST and no CSOSN goes out
// with 900; an unknown CSOSN stops the load after its message. An empty CST carries no ICMS
// values into the totals.
TEST_F(CarregarNotasTest, SimplesNacionalCsosn)
{
    // Must precede the loads below. SetUp puts the regime back to '3' for the next test.
    ExecutaSQL(QStringLiteral("update emp set emp_crt = '1' where empparcod = 8701"));
    const int venda = Nota(60);
    // With the CST null the line contributes no ICMS base, so the note's total is 0 although the
    // line is worth 100.
    Item(venda, 1, 8701,
         "nficstcod = null, nficsosncod = '101', nfialiqcredsn = 1.25, nfivlcredicmssn = 1.25");
    const int devolucao = Nota(61, DevForn, Fornecedor);
    // Keeps the default CST of the line and has no CSOSN. As a supplier return it still loads,
    // with CSOSN 900, and its ICMS base of 100 is kept.
    Item(devolucao, 1, 8701, "nficsosncod = null");
    auto dm = Modulo();

    // The checks on this note all come before the next call of Unica, which refills the list and
    // ends the reference.
    const TNFe &n = Unica(*dm, venda);
    const fisnfe::TICMS &icms = n.det.Items(0)->imposto.ICMS;
    EXPECT_EQ(n.emit.CRT, TCRT::crt1);
    EXPECT_EQ(icms.CSOSN, TCSOSNIcms::csosn101);
    EXPECT_DOUBLE_EQ(Num(icms.pCredSN), 1.25);
    EXPECT_DOUBLE_EQ(Num(icms.vCredICMSSN), 1.25);
    EXPECT_DOUBLE_EQ(Num(n.total.ICMSTot.vBC), 0);

    const TNFe &d = Unica(*dm, devolucao);
    EXPECT_EQ(d.det.Items(0)->imposto.ICMS.CSOSN, TCSOSNIcms::csosn900);
    EXPECT_DOUBLE_EQ(Num(d.det.Items(0)->imposto.ICMS.vBC), 100);

    // The first invoice is changed into the failing case. The load shows the message and then
    // throws EAbort, so both the queued answer and the exception are needed.
    ExecutaSQL(QStringLiteral("update nfi set nficsosncod = '999' where nfinfcod = :0"), venda);
    Espera(QStringLiteral("Erro ao obter CSOSN: 999?"));
    EXPECT_THROW(Carregar(*dm, {venda}), EAbort);
}

TEST_F(CarregarNotasTest, ObservationsKeepTheFirstNineAndSkipEmptyValues)
{
    ExecutaSQL(QStringLiteral("insert into plpg (plpgcod, plpgdes) values (8731, '30/60 DIAS') "
                              "on conflict do nothing"));
    // The loading is null and the client order is left at its default, so two fields that would
    // come first are missing; the driver, the payment plan and an observation long enough for two
    // lines supply the rest.
    const int cheia = Nota(70, Venda, Cliente,
                           "nfcarcod = null, nfmotparcod = 8705, nfplpgcod = 8731, nfobs = "
                           "'ENTREGAR NO PERÍODO DA MANHÃ, PORTÃO DOS FUNDOS, FALAR COM O "
                           "SENHOR JOÃO DA EXPEDIÇÃO, TELEFONE NA NOTA'");
    Item(cheia, 1, 8701);
    auto dm = Modulo();
    const TNFe &n = Unica(*dm, cheia);
    QStringList campos;
    for (const auto &o : n.infAdic.obsCont)
        campos << o->xCampo;
    // No loading (0) and no client order ('0'): the rest in order, at most nine.
    // No titles: no payment-type description either.
    EXPECT_EQ(campos, (QStringList{QStringLiteral("Fantasia"), QStringLiteral("Obs1"),
                                   QStringLiteral("Obs2"), QStringLiteral("Motorista"),
                                   QStringLiteral("PlanoPag")}));
    EXPECT_EQ(n.infAdic.obsCont.Items(0)->xTexto, QStringLiteral("8702 - MERCADO AÇAÍ"));
    // Accents are removed and the text breaks between words. Up to "FALAR" it has 54 characters
    // and " COM" would make 58, past the line length of 55; the remaining 48 characters fit in
    // Obs2.
    EXPECT_EQ(n.infAdic.obsCont.Items(1)->xTexto,
              QStringLiteral("ENTREGAR NO PERIODO DA MANHA, PORTAO DOS FUNDOS, FALAR"));
    EXPECT_EQ(n.infAdic.obsCont.Items(3)->xTexto,
              QStringLiteral("JOSE MOTORISTA - CPF: 12345678909"));

    // Layout 7: the observation alone, in lines of 55; ten lines keep nine.
    ExecutaSQL(QStringLiteral("update conf set conf_danfe_lay = 7 where confempparcod = 8701"));
    // Each piece is "LINHA 01 " (9 characters) plus 44 X and a space, 54 in all. The next word
    // would pass 55, so each piece fills exactly one line; the tenth is the one left out.
    QString longa;
    for (int i = 1; i <= 10; ++i)
        longa +=
            QStringLiteral("LINHA %1 ").arg(i, 2, 10, QLatin1Char('0')) + QString(44, u'X') + u' ';
    ExecutaSQL(QStringLiteral("update nf set nfobs = :0 where nfcod = :1"),
               VarArrayOf({longa, cheia}));
    // A new module is created after the layout changed. The invoice still has its driver and
    // payment plan, but under layout 7 nine fields of observation text take all the places.
    auto dm7 = Modulo();
    const TNFe &n7 = Unica(*dm7, cheia);
    ASSERT_EQ(n7.infAdic.obsCont.Count(), 9);
    EXPECT_EQ(n7.infAdic.obsCont.Items(0)->xCampo, QStringLiteral("Obs1"));
    EXPECT_EQ(n7.infAdic.obsCont.Items(8)->xCampo, QStringLiteral("Obs9"));
    EXPECT_TRUE(n7.infAdic.obsCont.Items(8)->xTexto.startsWith(QStringLiteral("LINHA 09")));
}

TEST_F(CarregarNotasTest, TablePriceAndDiscountWhenTheCompanyShowsThem)
{
    const int nf = Nota(80);
    // The table price is 60 and the charged price 50 for the same 2 boxes, so the two ways of
    // showing the line differ in unit price, gross value and discount.
    Item(nf, 1, 8701, "nfivv = 60, nfivlunit = 50, nfivl = 100, nfivt = 100");
    auto dm = Modulo();
    const TProd &sem = Unica(*dm, nf).det.Items(0)->prod;
    EXPECT_DOUBLE_EQ(sem.vUnCom, 50);
    EXPECT_DOUBLE_EQ(Num(sem.vProd), 100);
    EXPECT_DOUBLE_EQ(Num(sem.vDesc), 0);

    // The module stays the same: the next load has to notice the changed setting. The line then
    // shows 2 x 60 = 120 with a discount of 20, which leaves the 100 actually charged.
    ExecutaSQL(QStringLiteral("update conf set conf_mostra_desc_itens_nfe = 'S' where "
                              "confempparcod = 8701"));
    const TNFe &n = Unica(*dm, nf);
    const TProd &com = n.det.Items(0)->prod;
    EXPECT_DOUBLE_EQ(com.vUnCom, 60);
    EXPECT_DOUBLE_EQ(Num(com.vProd), 120);
    EXPECT_DOUBLE_EQ(Num(com.vDesc), 20);
    EXPECT_DOUBLE_EQ(Num(n.total.ICMSTot.vDesc), 20);
}

// Both encodings of the freight payer; the invoice's own volumes and weights count once.
TEST_F(CarregarNotasTest, FreightModalityAndVolume)
{
    // The payer is stored either as a letter (C, F) or as the digit of the modality; both forms
    // must give the same value, C and 0 giving modality 0, F and 1 giving modality 1.
    const struct
    {
        const char *tipo;
        TmodFrete modFrete;
    } casos[] = {{"C", TmodFrete::modFrete0}, {"0", TmodFrete::modFrete0},
                 {"F", TmodFrete::modFrete1}, {"1", TmodFrete::modFrete1},
                 {"2", TmodFrete::modFrete2}, {"9", TmodFrete::modFrete9}};
    // The invoice has its own totals and three lines. Counting the totals once for each line would
    // give 12 volumes and a gross weight of 30 instead of 4 and 10.
    const int nf = Nota(90, Venda, Cliente, "nfpesobruto = 10, nfpesoliq = 8, nfnumvol = 4");
    Item(nf, 1, 8701);
    Item(nf, 2, 8702);
    Item(nf, 3, 8703);
    auto dm = Modulo();
    for (const auto &c : casos) {
        ExecutaSQL(QStringLiteral("update nf set nftipofrete = :0 where nfcod = :1"),
                   VarArrayOf({QString::fromLatin1(c.tipo), nf}));
        const TNFe &n = Unica(*dm, nf);
        EXPECT_EQ(n.transp.modFrete, c.modFrete) << c.tipo;
        const TVolCollectionItem &v = *n.transp.vol.Items(0);
        EXPECT_EQ(v.qVol, 4);
        EXPECT_DOUBLE_EQ(Num(v.pesoB), 10);
        EXPECT_DOUBLE_EQ(Num(v.pesoL), 8);
    }
    // The loop's last update wrote '9'. Reading it back shows that the conversion happens in the
    // note only and the load does not rewrite the invoice.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select nftipofrete from nf where nfcod = :0"), nf)
                  .AsString(),
              QStringLiteral("9")); // stored value unchanged
}

// Purpose and payment: returns and complements refer to their invoice; a bank-slip sale pays
// by slip with its instalments; a return pays nothing.
TEST_F(CarregarNotasTest, PurposeReferenceAndPayment)
{
    // Five linked invoices: a sale with a key and titles, a sale without a key, and a client
    // return, a supplier return and a complement that point to them through `nfdevolnfcod`. Each
    // is loaded alone, because a new load ends the references to the previous notes.
    const int venda = Nota(100, Venda, Cliente, "nftccod = 8721");
    Item(venda, 1, 8701);
    ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfechave) values (:0, "
                              "'NFe35240312345678000195550010000001001000001009')"),
               venda);
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                              "cprdocnum, cprdocserie, cprnfcod) values (8701, 1, 'CRC', 8702, "
                              "100, '1', :0)"),
               venda);
    // Instalment 2 is inserted before instalment 1, so the expected order 100/1, 100/2 shows that
    // the note sorts them by number.
    ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                              "cprpgdvenc, cprpgv, cprpgtccod) values (8701, 1, 2, "
                              "'2024-05-02', 40, 8721), (8701, 1, 1, '2024-04-02', 60, 8721)"));
    // No `nfe` row is written for this sale, so a return that points to it has no key to quote and
    // must describe the invoice by its number, series and month.
    const int semChave = Nota(101, Venda);
    Item(semChave, 1, 8701);
    const int devCliente = Nota(102, DevCliente, Cliente, nullptr);
    ExecutaSQL(QStringLiteral("update nf set nfdevolnfcod = :0 where nfcod = :1"),
               VarArrayOf({venda, devCliente}));
    Item(devCliente, 1, 8701, "nficfopcod = 1202");
    const int devForn = Nota(103, DevForn, Fornecedor);
    ExecutaSQL(QStringLiteral("update nf set nfdevolnfcod = :0 where nfcod = :1"),
               VarArrayOf({semChave, devForn}));
    Item(devForn, 1, 8701, "nficfopcod = 5202");
    const int complemento = Nota(104, Complemento);
    ExecutaSQL(QStringLiteral("update nf set nfdevolnfcod = :0 where nfcod = :1"),
               VarArrayOf({venda, complemento}));
    Item(complemento, 1, 8701);

    auto dm = Modulo();
    const TNFe &v = Unica(*dm, venda);
    EXPECT_EQ(v.ide.finNFe, TfinNFe::finNFe1);
    EXPECT_EQ(v.ide.NFref.Count(), 0);
    // The two instalments of 60 and 40 make a single payment entry of 100 by bank slip; the
    // division appears only in the duplicates, and the invoice block carries the sum.
    ASSERT_EQ(v.pag.Count(), 1);
    EXPECT_EQ(v.pag.Items(0)->tPag, TFormaPagamento::fpBoletoBancario);
    EXPECT_DOUBLE_EQ(Num(v.pag.Items(0)->vPag), 100);
    ASSERT_EQ(v.cobr.dup.Count(), 2);
    EXPECT_EQ(v.cobr.dup.Items(0)->nDup, QStringLiteral("100/1"));
    EXPECT_DOUBLE_EQ(Num(v.cobr.dup.Items(0)->vDup), 60);
    EXPECT_EQ(v.cobr.dup.Items(1)->dVenc.date(), QDate(2024, 5, 2));
    EXPECT_DOUBLE_EQ(Num(v.cobr.fat.vOrig), 100);
    EXPECT_DOUBLE_EQ(Num(v.cobr.fat.vLiq), 100);
    // With titles present the payment type's description takes the first observation place;
    // ObservationsKeepTheFirstNineAndSkipEmptyValues has no titles and starts with Fantasia.
    EXPECT_EQ(v.infAdic.obsCont.Items(0)->xCampo, QStringLiteral("Cobranca"));
    EXPECT_EQ(v.infAdic.obsCont.Items(0)->xTexto, QStringLiteral("BOLETO BANCARIO"));

    const TNFe &dc = Unica(*dm, devCliente);
    EXPECT_EQ(dc.ide.finNFe, TfinNFe::finNFe4);
    EXPECT_EQ(dc.ide.tpNF, TtpNF::tpNFEntrada);
    ASSERT_EQ(dc.ide.NFref.Count(), 1);
    // The key is stored with the prefix "NFe" and quoted without it, as the 44 digits alone.
    EXPECT_EQ(dc.ide.NFref.Items(0)->refNFe,
              QStringLiteral("35240312345678000195550010000001001000001009"));
    EXPECT_EQ(dc.pag.Items(0)->tPag, TFormaPagamento::fpSemPagamento);
    EXPECT_DOUBLE_EQ(Num(dc.pag.Items(0)->vPag), 0);

    const TNFe &df = Unica(*dm, devForn);
    EXPECT_EQ(df.ide.finNFe, TfinNFe::finNFe4);
    ASSERT_EQ(df.ide.NFref.Count(), 1);
    const TRefNF &papel = df.ide.NFref.Items(0)->refNF; // no key: the model-1 reference
    EXPECT_EQ(papel.mod, 1);
    EXPECT_EQ(papel.nNF, 101);
    EXPECT_EQ(papel.serie, 1);
    // Two digits of the year and two of the month of the referenced invoice: March 2024 gives
    // 2403.
    EXPECT_EQ(papel.AAMM, QStringLiteral("2403"));
    EXPECT_EQ(papel.cUF, 33);
    EXPECT_EQ(papel.CNPJ, QStringLiteral("11222333000181"));

    const TNFe &ic = Unica(*dm, complemento);
    EXPECT_EQ(ic.ide.finNFe, TfinNFe::finNFe2);
    EXPECT_EQ(ic.ide.NFref.Count(), 1);
    EXPECT_EQ(ic.pag.Items(0)->tPag, TFormaPagamento::fpSemPagamento);
}

// The module's configuration row saves the columns it owns and writes the e-mail text it read
// back to the company's row after the post.
TEST_F(CarregarNotasTest, ConfigurationRowSavesItsColumnsAndTheKeptEmailText)
{
    // This text is in the row when the module is created, so it is the one the module keeps.
    ExecutaSQL(QStringLiteral("update conf set conf_email_text = 'TEXTO DO E-MAIL', "
                              "conf_nfe_intervalo = '30' where confempparcod = 8701"));
    auto dm = Modulo();
    EXPECT_EQ(dm->TextoEmail(), QStringLiteral("TEXTO DO E-MAIL"));
    TQuery &conf = *dm->QConf;
    EXPECT_EQ(conf.FieldByName(QStringLiteral("conf_nfe_uf")).AsString(), QStringLiteral("SP"));
    // Changes the row behind the module's back. The final query expects the first text again,
    // which shows that saving writes the kept copy and not whatever the table holds by then.
    ExecutaSQL(QStringLiteral("update conf set conf_email_text = 'OUTRO' where confempparcod = "
                              "8701"));
    conf.Edit();
    conf.FieldByName(QStringLiteral("conf_nfe_intervalo")).SetAsString(QStringLiteral("45"));
    conf.FieldByName(QStringLiteral("conf_danfe_lay")).SetAsInteger(7);
    conf.Post();
    conf.ApplyUpdates();
    conf.CommitUpdates();
    // Joins four columns in one value to check them with a single query: the two edited ones, the
    // kept e-mail text and the untouched state. In SQL a null in any of them would make the whole
    // result null.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select conf_nfe_intervalo || '|' || conf_danfe_lay "
                                             "|| '|' || conf_email_text || '|' || conf_nfe_uf "
                                             "from conf where confempparcod = 8701"))
                  .AsString(),
              QStringLiteral("45|7|TEXTO DO E-MAIL|SP"));
}

// Built notes pass the component's generation, signature and schema validation: a sale with
// instalments under the normal regime, a Simples Nacional sale, a return and an NFC-e.
class EmissaoNotasTest : public CarregarNotasTest
{
protected:
    // Gives the module's component what it needs to generate and sign, so it comes after Modulo
    // and before GerarNFe. Tests at this level stop at validation and send nothing; ModuloMock
    // later replaces the web service settings.
    void Configurar(TDMNFe &dm)
    {
        nfe_teste::ConfiguraComponenteTeste(dm, QStringLiteral("https://127.0.0.1:9"),
                                            pasta.path() + QStringLiteral("/notas"), false);
    }
};

TEST_F(EmissaoNotasTest, BuiltNotesAreSignedAndValidAgainstTheSchema)
{
    // The first note gathers the cases that add groups to the XML: a bank slip, a driver, a line
    // with CST 60 and a fuel line. Its single instalment of 300 equals the three lines of 100.
    const int venda = Nota(110, Venda, Cliente, "nftccod = 8721, nfmotparcod = 8705");
    Item(venda, 1, 8701);
    Item(venda, 2, 8702, "nficstcod = '060'");
    Item(venda, 3, 8703, "nficfopcod = 6661"); // the fuel group
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                              "cprdocnum, cprdocserie, cprnfcod) values (8701, 2, 'CRC', 8702, "
                              "110, '1', :0)"),
               venda);
    ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                              "cprpgdvenc, cprpgv, cprpgtccod) values (8701, 2, 1, '2024-04-02', "
                              "300, 8721)"));
    const int devolucao = Nota(111, DevCliente);
    ExecutaSQL(QStringLiteral("update nf set nfdevolnfcod = :0 where nfcod = :1"),
               VarArrayOf({venda, devolucao}));
    Item(devolucao, 1, 8701, "nficfopcod = 1202");
    const int cupom = Nota(112, Cupom, Consumidor);
    Item(cupom, 1, 8701, "nficfopcod = 5102");
    // The same kind of invoice as the coupon before it, except for the fiscal printer's serial
    // number, which alone keeps it out of the list.
    const int impresso = Nota(113, Cupom, Consumidor, "nf_numserieecf = 'BE0123'");
    Item(impresso, 1, 8701);

    auto dm = Modulo();
    Configurar(*dm);
    TNotasFiscais &l = Carregar(*dm, {venda, devolucao, cupom, impresso});
    ASSERT_EQ(l.Count(), 3); // a coupon a fiscal printer documented is never a note
    // The order matters: the signature covers the generated XML, and the validation runs on the
    // signed text. Each step works on the whole list.
    l.GerarNFe();
    l.Assinar();
    EXPECT_NO_THROW(l.Validar());
    // Index 2 because the notes come by invoice number: 110, 111, then 112, the coupon.
    const TNFe &nfce = l.Items(2)->NFe();
    EXPECT_EQ(nfce.ide.mod, 65);
    EXPECT_EQ(nfce.ide.tpImp, TFisTipoImpressao::tiNFCe);
    EXPECT_EQ(nfce.ide.indFinal, TindFinal::indFinal1);
    EXPECT_EQ(nfce.ide.indPres, TindPres::indPres1);
    EXPECT_TRUE(nfce.dest.CNPJCPF.isEmpty()); // a consumer without CPF or CNPJ
    EXPECT_EQ(nfce.pag.Items(0)->tPag, TFormaPagamento::fpOutro);
    EXPECT_FALSE(nfce.infNFeSupl.qrCode.isEmpty());
    EXPECT_TRUE(l.Items(2)->XMLAssinado().contains(QStringLiteral("<infNFeSupl>")));
    EXPECT_EQ(l.Items(0)->NFe().ide.mod, 55);
    EXPECT_TRUE(l.Items(0)->XMLAssinado().contains(QStringLiteral("<tPag>15</tPag>")));
    EXPECT_TRUE(l.Items(1)->XMLAssinado().contains(QStringLiteral("<finNFe>4</finNFe>")));

    // Simples Nacional.
    ExecutaSQL(QStringLiteral("update emp set emp_crt = '1' where empparcod = 8701"));
    // The lines keep their ICMS CSTs from the first load; under the new regime the CSOSN is the
    // code that must appear. The module was created under the normal regime, so the load has to
    // read the company again.
    ExecutaSQL(QStringLiteral("update nfi set nficsosncod = '102' where nfinfcod = :0"), venda);
    TNotasFiscais &s = Carregar(*dm, {venda});
    ASSERT_EQ(s.Count(), 1);
    s.GerarNFe();
    s.Assinar();
    EXPECT_NO_THROW(s.Validar());
    EXPECT_TRUE(s.Items(0)->XMLAssinado().contains(QStringLiteral("<CSOSN>102</CSOSN>")));
}

// A client's return saved by the return service is a return note: purpose 4, the sale's key in
// refNFe, valid against the schema.
TEST_F(EmissaoNotasTest, ReturnSavedByTheServiceIsAValidReturnNote)
{
    TControleTransacao::DefinirBanco(&dbvux());
    const int venda = Nota(130);
    Item(venda, 1, 8701);
    // The 44 digits describe invoice 130: state 35, 2403 for the month, the issuer's CNPJ, model
    // 55, series 001, number 000000130, emission type 1, code 00000130 and a check digit. The row
    // below stores them with the prefix "NFe".
    const QString chave = QStringLiteral("35240312345678000195550010000001301000001300");
    ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfechave) values (:0, :1)"),
               VarArrayOf({venda, QStringLiteral("NFe") + chave}));
    // What the return service needs in order to save: the return CFOP of 5102, stock, the layout
    // tied to the operation, the reason and the tax regime. The last number is forced to 140 even
    // when the row exists, since other tests advance it, and the expected number 141 depends on
    // that.
    for (const char *sql : {
             "insert into cfop (cfopcod, cfopnat, cfopdes) values (5102, 'S', 'VENDA') on "
             "conflict do nothing",
             "update cfop set cfop_devolucao = 1202 where cfopcod = 5102",
             "insert into est (estempparcod, estprocod, estqtde, estqtdecont) values (8701, "
             "8701, 100, 100)",
             "insert into lay (laycod, laydes, laymodelo) values (8790, 'NF-E', '55') on "
             "conflict do nothing",
             "insert into el (elempparcod, ellaycod, elnfnum, elnfserie) values (8701, 8790, "
             "140, '1') on conflict (elempparcod, ellaycod) do update set elnfnum = 140",
             "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (8701, 8713, 8790) "
             "on conflict do nothing",
             "insert into tdvnf (tdvnf_id, tdvnf_descricao, tdvnf_trataavaria) values (8790, "
             "'DESISTENCIA', 'N') on conflict do nothing",
             "insert into regtrib (regtribcod, regtribdes) values (8790, 'LUCRO REAL') on "
             "conflict do nothing",
             "insert into cstpiscofins (cstpiscofinscod, cstpiscofins_regtribcod, "
             "cstpiscofins_cstdevol) values ('01', 8790, '01') on conflict do nothing",
             "update emp set empregtribcod = 8790 where empparcod = 8701",
         })
        ExecutaSQL(QString::fromUtf8(sql));
    TDevolucaoCliente d;
    d.Venda = venda;
    d.Operacao = DevCliente;
    d.Motivo = 8790;
    d.Titulo = QStringLiteral("DEVOLUÇÃO DE CLIENTE");
    d.Itens.push_back({8701, 8701, 2, 0, 0});
    const TDevolucaoGravada r = TServicoDevolucaoCliente().Grava(d);
    EXPECT_EQ(r.Numero, 141);

    auto dm = Modulo();
    Configurar(*dm);
    // The return is loaded from the tables by the code the service gave back; nothing is passed
    // from the service's structures, so the columns it saved must be enough for the load.
    TNotasFiscais &l = Carregar(*dm, {r.Nfcod});
    ASSERT_EQ(l.Count(), 1);
    l.GerarNFe();
    l.Assinar();
    EXPECT_NO_THROW(l.Validar());
    const TNFe &n = l.Items(0)->NFe();
    EXPECT_EQ(n.ide.finNFe, TfinNFe::finNFe4);
    EXPECT_EQ(n.ide.nNF, 141);
    ASSERT_EQ(n.ide.NFref.Count(), 1);
    EXPECT_EQ(n.ide.NFref.Items(0)->refNFe, chave);
    // The stock insert above has no conflict clause, so its row must be gone before another test
    // inserts it; the company's tax regime also returns to null.
    for (const char *sql : {"update emp set empregtribcod = null where empparcod = 8701",
                            "delete from estmv where estmvempparcod = 8701",
                            "delete from est where estempparcod = 8701"})
        ExecutaSQL(QString::fromUtf8(sql));
}

// A supplier return saved by the supplier-return service is a return note: purpose 4, the
// entry invoice's key in refNFe, the freight type as typed, valid against the schema.
TEST_F(EmissaoNotasTest, SupplierReturnSavedByTheServiceIsAValidReturnNote)
{
    TControleTransacao::DefinirBanco(&dbvux());
    Sessao.CodigoUsuario = Empresa;
    // Prepares the way in and the way back: a purchase operation for the entry invoice, the CFOPs
    // of the supplier return, the supplier's code for the product, stock and the last number used,
    // 140.
    for (const char *sql : {
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp) values "
             "(8717, 'COMPRA', 'E', 'AR', 'GC', 'NF') on conflict do nothing",
             "update opnf set opnfcfopcode = 5202, opnfcfopcodi = 6202 where opnfcod = 8714",
             "insert into cfop (cfopcod, cfopnat, cfopdes) values (1102, 'E', 'COMPRA'), "
             "(6202, 'S', 'DEVOLUCAO') on conflict do nothing",
             "insert into forn (forparcod) values (8703) on conflict do nothing",
             "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpecodproforn) values "
             "(8701, 8703, 8701, '555') on conflict do nothing",
             "insert into est (estempparcod, estprocod, estqtde, estqtdecont) values (8701, "
             "8701, 100, 100)",
             "insert into lay (laycod, laydes, laymodelo) values (8790, 'NF-E', '55') on "
             "conflict do nothing",
             "insert into el (elempparcod, ellaycod, elnfnum, elnfserie) values (8701, 8790, "
             "140, '1') on conflict (elempparcod, ellaycod) do update set elnfnum = 140",
             "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (8701, 8714, 8790) "
             "on conflict do nothing",
             "insert into regtrib (regtribcod, regtribdes) values (8790, 'LUCRO REAL') on "
             "conflict do nothing",
             "insert into cstpiscofins (cstpiscofinscod, cstpiscofins_regtribcod, "
             "cstpiscofins_cstdevol) values ('01', 8790, '01') on conflict do nothing",
             "update emp set empregtribcod = 8790 where empparcod = 8701",
         })
        ExecutaSQL(QString::fromUtf8(sql));
    // The purchase being returned: 2 boxes from the supplier, with the supplier's CNPJ in the key.
    // Its quantity limits how much the cases below can return.
    const int entrada = Nota(160, 8717, Fornecedor);
    Item(entrada, 1, 8701, "nficfopcod = 1102");
    const QString chave = QStringLiteral("35240311222333000262550010000001601000001600");
    ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfechave) values (:0, :1)"),
               VarArrayOf({entrada, QStringLiteral("NFe") + chave}));
    auto dm = Modulo();
    Configurar(*dm);
    // Incremented before each comparison, so the five cases expect 141 to 145. Deleting returns in
    // the last case does not give their numbers back.
    int numero = 140;
    // by loading, each freight type; then typed against the entry invoice (the supplier return
    // screen's way, CIF): all return notes
    const struct
    {
        const char *tipo;
        TmodFrete modFrete;
        TOrigemDevolucao origem;
    } casos[] = {{"0", TmodFrete::modFrete0, TOrigemDevolucao::Carregamento},
                 {"1", TmodFrete::modFrete1, TOrigemDevolucao::Carregamento},
                 {"2", TmodFrete::modFrete2, TOrigemDevolucao::Carregamento},
                 {"9", TmodFrete::modFrete9, TOrigemDevolucao::Carregamento},
                 {"C", TmodFrete::modFrete0, TOrigemDevolucao::NotaEntrada}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tipo);
        // The first four cases return 0.5 each, which uses up the 2 units of the entry invoice.
        // Deleting those returns frees the quantity; without it the fifth case would have nothing
        // left to return.
        if (c.origem == TOrigemDevolucao::NotaEntrada) // the entry's units back
            ExecutaSQL(QStringLiteral("delete from nf where nfdevolnfcod = :0"), entrada);
        TServicoDevolucaoFornecedor servico;
        TDevolucaoFornecedor d;
        d.Operacao = DevForn;
        d.Fornecedor = Fornecedor;
        d.Titulo = QStringLiteral("DEVOLUÇÃO FORNECEDOR CARREGAMENTO [v23.08.23.01]");
        std::vector<TItemCarregamento> lista(1);
        lista[0].Produto = 8701;
        lista[0].Qtde = 0.5;
        // The test adds no items to the return itself: this call spreads the loaded quantity over
        // the supplier's entry invoices. Operation and supplier are filled in before it, origin
        // and freight type after it.
        servico.Distribui(d, lista);
        d.Origem = c.origem;
        d.TipoFrete = QString::fromLatin1(c.tipo);
        const auto notas = servico.Grava(d);
        ASSERT_EQ(notas.size(), 1u);
        EXPECT_EQ(notas[0].Numero, ++numero);
        TNotasFiscais &l = Carregar(*dm, {notas[0].Nfcod});
        ASSERT_EQ(l.Count(), 1);
        l.GerarNFe();
        l.Assinar();
        EXPECT_NO_THROW(l.Validar());
        const TNFe &n = l.Items(0)->NFe();
        EXPECT_EQ(n.ide.finNFe, TfinNFe::finNFe4);
        // The freight type is saved as typed, letter or digit, and translated when the note is
        // loaded: the 'C' of the last case gives modality 0, like the '0' of the first.
        EXPECT_EQ(n.transp.modFrete, c.modFrete);
        ASSERT_EQ(n.ide.NFref.Count(), 1);
        EXPECT_EQ(n.ide.NFref.Items(0)->refNFe, chave);
    }
    for (const char *sql :
         {"delete from estmv where estmvempparcod = 8701",
          "delete from est where estempparcod = 8701", "delete from fpe where fpeempparcod = 8701"})
        ExecutaSQL(QString::fromUtf8(sql));
}

// An own-issue complement saved by the complement service is a complementary note: purpose 2,
// the base invoice's key in refNFe, the complement's own number, valid against the schema.
TEST_F(EmissaoNotasTest, ComplementSavedByTheServiceIsAValidComplementNote)
{
    TControleTransacao::DefinirBanco(&dbvux());
    const int venda = Nota(150);
    Item(venda, 1, 8701);
    Item(venda, 2, 8702);
    const QString chave = QStringLiteral("35240312345678000195550010000001501000001500");
    ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfechave) values (:0, :1)"),
               VarArrayOf({venda, QStringLiteral("NFe") + chave}));
    // Ties a layout to the complement operation and sets its last number to 160, so the complement
    // takes 161, a number of its own and not the 150 of its base invoice.
    for (const char *sql : {
             "insert into lay (laycod, laydes, laymodelo) values (8791, 'NF-E', '55') on "
             "conflict do nothing",
             "insert into el (elempparcod, ellaycod, elnfnum, elnfserie) values (8701, 8791, "
             "160, '1') on conflict (elempparcod, ellaycod) do update set elnfnum = 160",
             "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (8701, 8715, 8791) "
             "on conflict do nothing",
         })
        ExecutaSQL(QString::fromUtf8(sql));
    auto itens = CarregaItensNotaBase(venda);
    ASSERT_EQ(itens.size(), 2u);
    // An untouched copy of the base lines, taken before any typing, because each typed value is
    // passed together with the original line.
    const auto copia = itens;
    // Only the second line receives values: a base of 1000 at 12%, which gives the 120 of ICMS
    // checked below. The first stays as loaded and is not part of the complement, so the note has
    // a single item.
    DigitaValorComplICMS(itens[1], QStringLiteral("nfibcicms"), 1000.0, copia[1]);
    DigitaValorComplICMS(itens[1], QStringLiteral("nfialiqicms"), 12.0, copia[1]);
    TDadosComplICMS d;
    d.Direcao = ComplSaida;
    d.Empresa = Empresa;
    d.Usuario = Cliente;
    d.Operacao = Complemento;
    d.Parceiro = Cliente;
    d.NotaBase = venda;
    d.Observacao = ObservacaoComplICMS(150, QStringLiteral("1"), QDate(2024, 3, 1));
    const TComplICMSGravado g = GravaComplementoICMS(d, itens, this);
    EXPECT_EQ(g.Numero, 161);

    auto dm = Modulo();
    Configurar(*dm);
    TNotasFiscais &l = Carregar(*dm, {g.Codigo});
    ASSERT_EQ(l.Count(), 1);
    l.GerarNFe();
    l.Assinar();
    EXPECT_NO_THROW(l.Validar()) << l.Items(0)->ErroValidacao.toStdString();
    const TNFe &n = l.Items(0)->NFe();
    EXPECT_EQ(n.ide.finNFe, TfinNFe::finNFe2);
    EXPECT_EQ(n.ide.nNF, 161);
    ASSERT_EQ(n.ide.NFref.Count(), 1);
    EXPECT_EQ(n.ide.NFref.Items(0)->refNFe, chave);
    ASSERT_EQ(n.det.Count(), 1);
    EXPECT_DOUBLE_EQ(Num(n.det.Items(0)->imposto.ICMS.vICMS), 120);
    // The complement adds tax, not goods, so the item keeps quantity 0 and must still pass the
    // schema.
    EXPECT_DOUBLE_EQ(Num(n.det.Items(0)->prod.qCom), 0);
}

// The address numbers the party screens store reach the note, issuer's and recipient's; a party
// without one (imported ones carry it in the street) keeps the placeholders. Valid either way.
TEST_F(EmissaoNotasTest, AddressNumbersOfIssuerAndRecipient)
{
    const int nfcod = Nota(120);
    Item(nfcod, 1, 8701);
    auto dm = Modulo();
    Configurar(*dm);
    // The first two texts are what the `par` rows receive, the last two what the XML must show. "
    // 123 " must lose its spaces; with no number the issuer shows "." and the recipient "*".
    struct Caso
    {
        const char *emissor, *cliente, *nroEmit, *nroDest;
    };
    for (const Caso &c : {Caso{"4500", " 123 ", "4500", "123"}, Caso{nullptr, "", ".", "*"}}) {
        SCOPED_TRACE(c.nroDest);
        // A null pointer becomes an SQL null and an empty text stays empty, so the second case
        // tries both forms of a missing number, one on each party.
        const auto numero = [](const char *n) {
            return n ? Variant(QString::fromLatin1(n)) : Variant::Null();
        };
        ExecutaSQL(QStringLiteral("update par set parnro = :0 where parcod = :1"),
                   VarArrayOf({numero(c.emissor), Empresa}));
        ExecutaSQL(QStringLiteral("update par set parnro = :0 where parcod = :1"),
                   VarArrayOf({numero(c.cliente), Cliente}));
        TNotasFiscais &l = Carregar(*dm, {nfcod});
        ASSERT_EQ(l.Count(), 1);
        l.GerarNFe();
        l.Assinar();
        EXPECT_NO_THROW(l.Validar());
        const QString xml = l.Items(0)->XMLAssinado();
        // Street and number are searched as adjacent elements because both addresses have a `nro`;
        // the street tells which party the number belongs to.
        EXPECT_TRUE(xml.contains(QStringLiteral("<xLgr>RUA DAS FLORES</xLgr><nro>%1</nro>")
                                     .arg(QString::fromLatin1(c.nroEmit))))
            << xml.toStdString();
        EXPECT_TRUE(xml.contains(QStringLiteral("<xLgr>AVENIDA BRASIL</xLgr><nro>%1</nro>")
                                     .arg(QString::fromLatin1(c.nroDest))))
            << xml.toStdString();
        EXPECT_FALSE(xml.contains(QStringLiteral("<xCpl>")));
    }
}

// Issuing against the tax-authority mock ----------------------------------------------------

// Records every report of the module, in order; answers situation 6 with 6.
class TelaTeste : public IObserverNFE
{
public:
    // `cStat` is filled only by ResultadoEnvio; the situation query and DPEC reports store 0
    // there, so a check on it makes sense only for `Envios`.
    struct Resultado
    {
        QString numero, chave, status, motivo;
        int cStat = 0;
    };
    // One text for each call, of all kinds together, which is what makes the order between
    // different reports testable. The three lists after it keep the separate values of the
    // results.
    QStringList Chamadas;
    QList<Resultado> Envios;
    QList<Resultado> Consultas;
    QList<Resultado> Dpec;

    // The situation is written before the buttons although it is the last parameter: "Mensagem
    // 7/8" is situation 7 with buttons 8. The answer 6 to situation 6 lets the generation go on
    // past its question. The message text is inserted last, so a percent sign in it is not taken
    // for a placeholder.
    int Mensagem(const QString &texto, int botoes, int situacao) override
    {
        Chamadas << QStringLiteral("Mensagem %1/%2: %3").arg(situacao).arg(botoes).arg(texto);
        return situacao == 6 ? 6 : 0;
    }
    void Informar(const QString &texto) override
    {
        Chamadas << QStringLiteral("Informar: ") + texto;
    }
    void SelecionarNota(const QString &numero) override
    {
        Chamadas << QStringLiteral("SelecionarNota: ") + numero;
    }
    void Progresso(const QString &texto) override
    {
        Chamadas << QStringLiteral("Progresso: ") + texto;
    }
    void ResultadoDPEC(const QString &numero, const QString &chave, const QString &status,
                       const QString &motivo) override
    {
        Chamadas << QStringLiteral("ResultadoDPEC: ") + numero + u' ' + status;
        Dpec.append({numero, chave, status, motivo, 0});
    }
    void ResultadoEnvio(const QString &numero, const QString &chave, const QString &status,
                        const QString &motivo, int cStat) override
    {
        Chamadas << QStringLiteral("ResultadoEnvio: %1 %2 %3").arg(numero, status).arg(cStat);
        Envios.append({numero, chave, status, motivo, cStat});
    }
    // Log lines are dropped and do not appear in `Chamadas`, so the lists of expected calls have
    // no entry for them.
    void RegistrarLog(const QString &) override {}
    void ResultadoConsulta(const QString &numero, const QString &chave, const QString &status,
                           const QString &motivo, const QString &, const QString &,
                           const QString &) override
    {
        Chamadas << QStringLiteral("ResultadoConsulta: ") + numero + u' ' + status;
        Consultas.append({numero, chave, status, motivo, 0});
    }
};

class EmissaoNFeTest : public EmissaoNotasTest
{
protected:
    // The base SetUp comes first because it cleans the tables and resets the company's settings;
    // the mock and the folders are then prepared inside this test's temporary folder.
    void SetUp() override
    {
        EmissaoNotasTest::SetUp();
        nfe_teste::PreparaFiscoEPastas(fisco, consultas, pasta.path(), Empresa);
        ExecutaSQL(QStringLiteral("update conf set conf_grava_xml_bd = 'S' where confempparcod = "
                                  ":0"),
                   Empresa);
    }

    // A module in homologation on the mock, reporting to `tela`.
    std::unique_ptr<TDMNFe> ModuloMock(const QString &copias = QStringLiteral("0"))
    {
        // Environment index 1 is homologation. Configurar runs before the lines below, which
        // replace its service table with the mock's and would be overwritten if they came earlier.
        auto dm = Modulo(1, copias);
        Configurar(*dm);
        TConfiguracoesNFe &conf = dm->FisNFe1->Configuracoes();
        conf.WebServices().Params = TabelaServicosNFeTeste(fisco.Url(QString()));
        conf.WebServices().SetTimeOut(5000);
        // The component checks the server's certificate, so the folder of the test authority that
        // issued it has to be known before the first request.
        dm->FisNFe1->SSL().SetPastaCA(PkiTeste().PastaCA);
        // The module keeps a pointer to the fixture's observer. The module is a local of the test
        // and is destroyed before the fixture, so the pointer stays good for its whole life.
        dm->DefinirTela(&tela);
        return dm;
    }

    // The caller's list with the module's columns, in cached updates.
    std::unique_ptr<TQuery> ListaEmissao(std::initializer_list<int> marcadas)
    {
        QStringList codigos;
        for (int c : marcadas)
            codigos << QString::number(c);
        auto q = std::make_unique<TQuery>(&dbvux());
        // The module writes into rows of this list, such as the new key in `nfechave`, although
        // they come from a join with computed columns; cached updates keep those changes in the
        // list.
        q->SetCachedUpdates(true);
        // The left join keeps invoices that have no `nfe` row yet, which is the state before the
        // first generation. The order is by number, so positions in the recorded results follow
        // the invoice numbers, and `nfnum` is a text such as "120-1".
        q->SQL().SetText(QStringLiteral(
            "select case when nf.nfcod = any(cast(:0 as integer[])) then 'X' else '' end as "
            "\"check\", nf.nfcod, cast(nf.nfnum as text)||'-'||nf.nfserie as nfnum, 'RJ' as "
            "ufsigla, 'ISENTO' as inscricao, nfe.nfechave, nfe.nfe_xml_id, "
            "nfe.nfe_infprot_dhrecbto, "
            "nfe.nfe_infprot_nprot, nfe.nfe_infprot_msg, nfe.nfe_infdeneg_dhrecbto, "
            "nfe.nfe_infdeneg_nprot, nfe.nfe_infdeneg_msg, nfe.nfe_infcanc_dhrecbto, "
            "nfe.nfe_infcanc_nprot, nfe.nfe_infcanc_msg from nf left join nfe on nfenfcod = "
            "nfcod where nf.nfempparcod = :1 order by nf.nfnum"));
        q->Params().SetValues(
            VarArrayOf({QStringLiteral("{") + codigos.join(u',') + QStringLiteral("}"), Empresa}));
        q->Open();
        return q;
    }

    // A column name cannot be an SQL parameter, so it is put into the text; the callers pass fixed
    // names. The tests read an empty result as not recorded.
    static QString Coluna(const char *coluna, int nfcod)
    {
        return RetornaValorSQL(QStringLiteral("select %1 from nfe where nfenfcod = :0")
                                   .arg(QString::fromLatin1(coluna)),
                               nfcod)
            .AsString();
    }

    TTaxAuthorityMock fisco;
    TFiscoConsultasMock consultas{PastaSchemasNFeTeste()};
    TelaTeste tela;
};

// Three notes: two authorised, one rejected; the protocols come in reverse order and land on
// their own invoices; keys are recorded in homologation (fixed recipient) by invoice code.
TEST_F(EmissaoNFeTest, GeneratesSendsAndRecordsEachNoteByKey)
{
    const int a = Nota(120);
    Item(a, 1, 8701);
    const int b = Nota(121);
    Item(b, 1, 8702);
    const int c = Nota(122);
    Item(c, 1, 8701);
    auto dm = ModuloMock();
    auto lista = ListaEmissao({a, b, c});

    ASSERT_TRUE(dm->GerarNFe(*lista, 0, false, QDateTime(), QString()))
        << tela.Chamadas.join(u'\n').toStdString();
    EXPECT_TRUE(
        tela.Chamadas.contains(QStringLiteral("Mensagem 7/8: \r\nNúmero de NFs geradas: 3")))
        << tela.Chamadas.join(u'\n').toStdString();
    const QString idC = Coluna("nfechave", c);
    // 47 characters are the prefix "NFe" and the 44 digits of the key; `mid(3)` below removes the
    // prefix wherever the digits alone are needed, as in the mock's tables and in the PDF names.
    ASSERT_EQ(idC.size(), 47);
    EXPECT_EQ(Coluna("nfe_xml_id", c), idC);
    EXPECT_TRUE(QFileInfo::exists(pasta.filePath(QStringLiteral("inst/XML_AUTOMATICO/8701/2024/"
                                                                "Março/")) +
                                  idC + QStringLiteral("-nfe.xml")));
    // The key must be in the caller's list as well as in the table, since the same list is passed
    // on to the send without being reopened.
    ASSERT_TRUE(lista->Locate(QStringLiteral("nfcod"), c));
    EXPECT_EQ(lista->FieldByName(QStringLiteral("nfechave")).AsString(), idC);

    // Set after the generation, because the rejected key is known only then. With the protocols
    // reversed, matching them by position would give invoice 120 the rejection meant for 122.
    consultas.ProtocolosEmOrdemInversa = true;
    consultas.StatusPorChave[idC.mid(3)] = 539;
    consultas.MotivoPorChave[idC.mid(3)] = QStringLiteral("Rejeicao: Duplicidade de NF-e");
    ASSERT_TRUE(dm->EnviarNFe(*lista, 0, false, QDateTime(), QString()))
        << tela.Chamadas.join(u'\n').toStdString();
    // The reports follow the order of the notes, not that of the protocols: 120 and 121 confirmed,
    // then 122 rejected. One rejection does not make the whole send false.
    ASSERT_EQ(tela.Envios.size(), 3);
    EXPECT_EQ(tela.Envios.at(0).status, QStringLiteral("confirmada"));
    EXPECT_EQ(tela.Envios.at(1).status, QStringLiteral("confirmada"));
    EXPECT_EQ(tela.Envios.at(2).status, QStringLiteral("não confirmada"));
    EXPECT_EQ(tela.Envios.at(2).cStat, 539);
    // An authorised note gets its protocol number, status 100 and environment 2, the authority's
    // code for homologation, while the .ini index for the same environment is 1.
    for (int nfcod : {a, b}) {
        const QString id = Coluna("nfechave", nfcod);
        EXPECT_FALSE(Coluna("nfe_infprot_nprot", nfcod).isEmpty()) << nfcod;
        EXPECT_EQ(Coluna("nfe_infprot_cstat", nfcod), QStringLiteral("100"));
        EXPECT_EQ(Coluna("nfe_infprot_tpamb", nfcod), QStringLiteral("2"));
        EXPECT_TRUE(QFileInfo::exists(pasta.filePath(QStringLiteral("pdf/")) + id.mid(3) +
                                      QStringLiteral("-nfe.pdf")))
            << id.toStdString();
    }
    // The DANFE of the first, as a person reads it: the key in blocks, the number, the client.
    const QString idA = Coluna("nfechave", a).mid(3);
    const QString pdfA = pasta.filePath(QStringLiteral("pdf/")) + idA + QStringLiteral("-nfe.pdf");
    QStringList blocos;
    // The DANFE prints the 44 digits as eleven blocks of four. The text taken from the PDF is
    // simplified to single spaces, so the joined blocks can be found whatever the spacing on the
    // page.
    for (int i = 0; i < 44; i += 4)
        blocos << idA.mid(i, 4);
    const QString texto = PdfProbe::Text(pdfA).simplified();
    EXPECT_TRUE(texto.contains(blocos.join(u' '))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("000.000.120"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("HOMOLOGACAO"))) << texto.toStdString();
    PdfProbe::SaveArtefact(pdfA, 1, QStringLiteral("danfe_dmnfe_emissao"));
    // A rejected note has no protocol number, but its status and reason are recorded, so the cause
    // stays with the invoice.
    EXPECT_TRUE(Coluna("nfe_infprot_nprot", c).isEmpty());
    EXPECT_EQ(Coluna("nfe_infprot_cstat", c), QStringLiteral("539"));
    EXPECT_EQ(Coluna("nfe_infprot_msg", c), QStringLiteral("Rejeicao: Duplicidade de NF-e"));
    // The run ends by selecting an empty number, after the last note has been dealt with.
    EXPECT_EQ(tela.Chamadas.last(), QStringLiteral("SelecionarNota: "));
}

// A denial records the denial columns and prints nothing; a situation query reports a row
// without a key, and an authorised note later cancelled as "cancelada" with both protocols.
TEST_F(EmissaoNFeTest, DenialAndSituationQuery)
{
    const int a = Nota(130);
    Item(a, 1, 8701);
    const int b = Nota(131);
    Item(b, 1, 8702);
    const int semChave = Nota(132);
    Item(semChave, 1, 8702);
    auto dm = ModuloMock();
    // Invoice 132 is left unchecked, so it never receives a key; the situation query later meets
    // it in that state.
    auto lista = ListaEmissao({a, b});
    ASSERT_TRUE(dm->GerarNFe(*lista, 0, false, QDateTime(), QString()))
        << tela.Chamadas.join(u'\n').toStdString();
    const QString idA = Coluna("nfechave", a);
    // Status 302 is a denial, a final answer that carries a protocol. It goes to the
    // `nfe_infdeneg` columns, the authorisation columns stay empty and no PDF is made.
    consultas.StatusPorChave[idA.mid(3)] = 302;
    ASSERT_TRUE(dm->EnviarNFe(*lista, 0, false, QDateTime(), QString()));
    ASSERT_EQ(tela.Envios.size(), 2);
    EXPECT_EQ(tela.Envios.at(0).status, QStringLiteral("denegada"));
    EXPECT_FALSE(Coluna("nfe_infdeneg_nprot", a).isEmpty());
    EXPECT_FALSE(Coluna("nfe_infdeneg_dhrecbto", a).isEmpty());
    EXPECT_TRUE(Coluna("nfe_infprot_nprot", a).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("pdf/")) + idA.mid(3) +
                                   QStringLiteral("-nfe.pdf")));

    const QString negada = Coluna("nfe_infdeneg_nprot", a);
    const QString idB = Coluna("nfechave", b);
    // Invoice 131 was authorised by the send above and is cancelled at the authority only now, so
    // its authorisation is already on record when the query finds the cancellation.
    consultas.Canceladas.insert(idB.mid(3));
    // Nothing is checked, yet all three invoices are reported: the situation query goes through
    // the whole list. By number, index 1 is 131 and index 2 is 132.
    auto todas = ListaEmissao({});
    ASSERT_TRUE(dm->ConsultarSituacaoNFe(*todas));
    ASSERT_EQ(tela.Consultas.size(), 3);
    EXPECT_EQ(tela.Consultas.at(1).status, QStringLiteral("cancelada"));
    EXPECT_EQ(tela.Consultas.at(2).status, QStringLiteral("não confirmada"));
    EXPECT_EQ(tela.Consultas.at(2).motivo, QStringLiteral("CHAVE INVÁLIDA / SEM XML"));
    // Querying a note already denied must leave its recorded protocol as it was.
    EXPECT_EQ(Coluna("nfe_infdeneg_nprot", a), negada);
    EXPECT_FALSE(Coluna("nfe_infcanc_nprot", b).isEmpty());
    EXPECT_FALSE(Coluna("nfe_infprot_nprot", b).isEmpty());
}

// The checks before generating: nothing checked, emission types, the justification.
TEST_F(EmissaoNFeTest, ValidationRefusesWithItsSituation)
{
    const int a = Nota(140);
    Item(a, 1, 8701);
    auto dm = ModuloMock();
    // Exactly 15 characters, the shortest justification accepted; the case with `left(14)` is one
    // short and is refused with situation 3.
    const QString quinze = QStringLiteral("CONTINGENCIA OK");
    ASSERT_EQ(quinze.size(), 15);
    // Types 1 and 2 are refused with situation 2 even with a good justification, types 3 and 4
    // pass with 15 characters, and type 0 needs none. The unchecked list is refused with situation
    // 9.
    const struct
    {
        bool marcada;
        int tipo;
        QString justificativa;
        int situacao; // 0: accepted
    } casos[] = {
        {false, 0, QString(), 9},      {true, 1, quinze, 2}, {true, 2, quinze, 2},
        {true, 3, quinze.left(14), 3}, {true, 4, quinze, 0}, {true, 3, quinze, 0},
        {true, 0, QString(), 0},
    };
    for (const auto &c : casos) {
        tela.Chamadas.clear();
        auto lista =
            ListaEmissao(c.marcada ? std::initializer_list<int>{a} : std::initializer_list<int>{});
        EXPECT_EQ(dm->ValidarNotas(*lista, c.tipo, c.justificativa), c.situacao == 0)
            << c.tipo << " " << c.justificativa.toStdString();
        // A refusal gives exactly one message, so the first failing check ends the validation; an
        // accepted list says nothing.
        if (c.situacao != 0) {
            ASSERT_EQ(tela.Chamadas.size(), 1);
            EXPECT_TRUE(
                tela.Chamadas.at(0).startsWith(QStringLiteral("Mensagem %1/4: ").arg(c.situacao)))
                << tela.Chamadas.at(0).toStdString();
        } else {
            EXPECT_TRUE(tela.Chamadas.isEmpty());
        }
    }
}

// FS-DA: the key goes to its own pair of columns and nothing is sent.
TEST_F(EmissaoNFeTest, SecurityFormStoresItsKeyAndSendsNothing)
{
    const int a = Nota(150);
    Item(a, 1, 8701);
    auto dm = ModuloMock();
    auto lista = ListaEmissao({a});
    const QString justificativa = QStringLiteral("FALHA NA COMUNICACAO COM A SEFAZ");
    const QDateTime entrada(QDate(2024, 3, 3), QTime(9, 0));
    ASSERT_TRUE(dm->GerarNFe(*lista, 4, false, entrada, justificativa))
        << tela.Chamadas.join(u'\n').toStdString();
    // The key of emission type 4 has its own columns and `nfechave` stays empty, so a later normal
    // emission would not find this key there.
    const QString id = Coluna("nfechave_fsda", a);
    EXPECT_EQ(id.size(), 47);
    EXPECT_EQ(Coluna("nfe_xml_id_fsda", a), id);
    EXPECT_TRUE(Coluna("nfechave", a).isEmpty());
    const TNFe &n = dm->FisNFe1->NotasFiscais().Items(0)->NFe();
    EXPECT_EQ(n.ide.tpEmis, TFisTipoEmissao::teFSDA);
    EXPECT_EQ(n.ide.xJust, justificativa);
    EXPECT_EQ(n.ide.dhCont, entrada);

    // The requests are counted before and after: the send answers true without contacting the
    // authority or reporting a result.
    const int pedidos = fisco.Requisicoes().size();
    EXPECT_TRUE(dm->EnviarNFe(*lista, 4, false, entrada, justificativa));
    EXPECT_EQ(fisco.Requisicoes().size(), pedidos);
    EXPECT_TRUE(tela.Envios.isEmpty());
}

// Printing, copies, the stored XML text ----------------------------------------------------

// The DANFE forms replaced by one that counts its print jobs by note number (PDFs are still
// written by the report's own filter).
class EmissaoImpressaoTest : public EmissaoNFeTest
{
protected:
    // Replaces both DANFE forms by class name, so whichever layout the report picks, the job is
    // counted in `impressas`.
    void SetUp() override
    {
        EmissaoNFeTest::SetUp();
        impressas.clear();
        for (const char *classe : {"TfrlDANFeRLRetrato", "TfrlDANFeRLSimplificado"})
            TFisNFeDANFeRL::RegistrarFormulario(QString::fromLatin1(classe), [this] {
                // The callbacks are stored in the form itself, so they hold a plain pointer to it;
                // capturing the owning pointer would make the form own itself and never be freed.
                auto form = std::make_unique<TfrlDANFeRL>();
                TFormularioRL *f = form.get();
                TRLBand *banda = form->Relatorio.AddBand(TRLBandType::Header);
                TRLLabel *titulo = banda->Add<TRLLabel>();
                titulo->Width = 400;
                titulo->Height = 20;
                banda->BeforePrint = [f, titulo](TRLBand &, bool &) {
                    titulo->Caption =
                        QStringLiteral("NOTA ") +
                        QString::number(f->NotaImpressa ? f->NotaImpressa->ide.nNF : 0);
                };
                // Takes the place of the real print job: the note's number is recorded once for
                // each job and nothing reaches a printer. A job without a note would record -1.
                form->Relatorio.PrintDocument = [this, f](const TReportDocument &, QPrinter &) {
                    impressas << (f->NotaImpressa ? f->NotaImpressa->ide.nNF : -1);
                };
                return form;
            });
    }
    // The registered factories hold `this`, which ends with the test, so they are replaced by
    // empty ones before the fixture goes away.
    void TearDown() override
    {
        for (const char *classe : {"TfrlDANFeRLRetrato", "TfrlDANFeRLSimplificado"})
            TFisNFeDANFeRL::RegistrarFormulario(QString::fromLatin1(classe), {});
        EmissaoNFeTest::TearDown();
    }

    // The mock module, its DANFE without preview or status window, the notes' files saved in
    // conf_dir_arq_xml as the running program saves them.
    std::unique_ptr<TDMNFe> ModuloImpressao(const QString &copias = QStringLiteral("0"))
    {
        auto dm = ModuloMock(copias);
        dm->FisNFeDANFeRL1->MostraPreview = false;
        dm->FisNFeDANFeRL1->MostraStatus = false;
        TConfiguracoesNFe &conf = dm->FisNFe1->Configuracoes();
        // Saving has to be on for the note's own file to exist under "xml"; the stored text test
        // checks that file, and the DPEC test prints from the saved note.
        conf.Arquivos().Salvar = true;
        conf.Arquivos().PathNFe = pasta.filePath(QStringLiteral("xml"));
        return dm;
    }

    QList<int> impressas;
};

// num_copias: empty or not a number prints one copy, "0" none, "2" two; the PDF is saved once
// whatever the copies.
TEST_F(EmissaoImpressaoTest, CopiesOfTheIni)
{
    // Each case takes a new invoice and a new module, because the number of copies is written to
    // the .ini when the module is created.
    const struct
    {
        const char *copias;
        int vezes;
    } casos[] = {{"", 1}, {"X", 1}, {"0", 0}, {"2", 2}};
    int numero = 200;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.copias);
        impressas.clear();
        const int nf = Nota(++numero);
        Item(nf, 1, 8701);
        auto dm = ModuloImpressao(QString::fromLatin1(c.copias));
        auto lista = ListaEmissao({nf});
        ASSERT_TRUE(dm->GerarNFe(*lista, 0, false, QDateTime(), QString()));
        ASSERT_TRUE(dm->EnviarNFe(*lista, 0, false, QDateTime(), QString()))
            << tela.Chamadas.join(u'\n').toStdString();
        // The expected list is the invoice number repeated `vezes` times, so "0" expects an empty
        // list, while the PDF is still required below.
        EXPECT_EQ(impressas, QList<int>(c.vezes, numero));
        EXPECT_TRUE(QFileInfo::exists(pasta.filePath(QStringLiteral("pdf/")) +
                                      Coluna("nfechave", nf).mid(3) + QStringLiteral("-nfe.pdf")));
    }
}

// conf_grava_xml_bd "S" keeps the signed note in nf.nfe_texto_xml; any other value never
// writes it.
TEST_F(EmissaoImpressaoTest, StoredXmlTextOnlyWhenTheCompanyAsks)
{
    const struct
    {
        const char *grava;
        bool gravado;
    } casos[] = {{"S", true}, {"N", false}, {"", false}};
    int numero = 210;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.grava);
        // EmissaoNFeTest::SetUp left this setting at "S", so each case writes its own value before
        // its module is created.
        ExecutaSQL(QStringLiteral("update conf set conf_grava_xml_bd = :0 where confempparcod = "
                                  "8701"),
                   QString::fromLatin1(c.grava));
        const int nf = Nota(++numero);
        Item(nf, 1, 8701);
        auto dm = ModuloImpressao();
        auto lista = ListaEmissao({nf});
        ASSERT_TRUE(dm->GerarNFe(*lista, 0, false, QDateTime(), QString()));
        const QString chave = Coluna("nfechave", nf).mid(3);
        // The file must exist in all three cases, which shows that an empty column comes from the
        // setting and not from a generation that produced nothing.
        ASSERT_TRUE(QFileInfo::exists(pasta.filePath(QStringLiteral("xml/")) + chave +
                                      QStringLiteral("-nfe.xml")));
        const QString texto =
            RetornaValorSQL(QStringLiteral("select nfe_texto_xml from nf where nfcod = :0"), nf)
                .AsString();
        if (c.gravado) {
            EXPECT_TRUE(texto.contains(QStringLiteral("Id=\"NFe") + chave));
            EXPECT_TRUE(texto.contains(QStringLiteral("<Signature")));
        } else {
            EXPECT_TRUE(texto.isEmpty());
        }
    }
}

// A list mixing NF-e with an NFC-e: the NF-e go in one batch, the NFC-e alone in a synchronous
// batch of its own; all are authorised and recorded, the NFC-e's invoice as model 65.
TEST_F(EmissaoImpressaoTest, ConsumerNoteGoesInABatchOfItsOwn)
{
    // The coupon's number lies between those of the two NF-e, so keeping runs of neighbours
    // together would give three batches; the two expected ones show that the notes are grouped by
    // model.
    const int a = Nota(220);
    Item(a, 1, 8701);
    const int cupom = Nota(221, Cupom, Consumidor);
    Item(cupom, 1, 8701);
    const int b = Nota(222);
    Item(b, 1, 8702);
    auto dm = ModuloImpressao();
    auto lista = ListaEmissao({a, cupom, b});
    ASSERT_TRUE(dm->GerarNFe(*lista, 0, false, QDateTime(), QString()))
        << tela.Chamadas.join(u'\n').toStdString();
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select nfmodelo from nf where nfcod = :0"), cupom)
                  .AsString(),
              QStringLiteral("65"));
    // Discards what came before, so that only the requests of this send are counted.
    fisco.RequisicoesSoap.clear();
    ASSERT_TRUE(dm->EnviarNFe(*lista, 0, false, QDateTime(), QString()))
        << tela.Chamadas.join(u'\n').toStdString();

    QStringList lotes;
    for (const auto &r : fisco.RequisicoesSoap)
        if (r.Caminho == TFiscoConsultasMock::CaminhoAutorizacao) {
            EXPECT_TRUE(r.ErroSchema.isEmpty()) << r.ErroSchema.toStdString();
            // Each batch becomes "notes:synchronous:model". The space in "<infNFe " keeps the
            // NFC-e's `infNFeSupl` element from being counted as another note.
            lotes << QStringLiteral("%1:%2:%3")
                         .arg(r.Dados.count(QStringLiteral("<infNFe ")))
                         .arg(r.Dados.contains(QStringLiteral("<indSinc>1</indSinc>")) ? 1 : 0)
                         .arg(r.Dados.contains(QStringLiteral("<mod>65</mod>")) ? 65 : 55);
        }
    EXPECT_EQ(lotes, (QStringList{QStringLiteral("2:0:55"), QStringLiteral("1:1:65")}));
    ASSERT_EQ(tela.Envios.size(), 3);
    for (const auto &e : tela.Envios)
        EXPECT_EQ(e.status, QStringLiteral("confirmada")) << e.numero.toStdString();
    for (int nfcod : {a, cupom, b})
        EXPECT_FALSE(Coluna("nfe_infprot_nprot", nfcod).isEmpty()) << nfcod;
    EXPECT_EQ(impressas.size(), 0); // copies "0"
    EXPECT_TRUE(QFileInfo::exists(pasta.filePath(QStringLiteral("pdf/")) +
                                  Coluna("nfechave", cupom).mid(3) + QStringLiteral("-nfe.pdf")));
    // Two batches still make one run: the closing report comes once, after both.
    EXPECT_EQ(tela.Chamadas.filter(QStringLiteral("Progresso: Finalizado")).size(), 1);
}

// The authority's answer never comes: the send is false and nothing is recorded; the situation
// query afterwards records the authorisation the authority had granted.
TEST_F(EmissaoImpressaoTest, TimeOutThenSituationQueryRecordsTheAuthorisation)
{
    const int a = Nota(230);
    Item(a, 1, 8701);
    auto dm = ModuloImpressao();
    dm->FisNFe1->Configuracoes().WebServices().SetTimeOut(1000);
    auto lista = ListaEmissao({a});
    ASSERT_TRUE(dm->GerarNFe(*lista, 0, false, QDateTime(), QString()));
    // The delay of 2500 ms is longer than the timeout of 1000 ms set above, so the client gives up
    // while the authority still processes the batch.
    fisco.AtrasoMs = 2500;
    EXPECT_FALSE(dm->EnviarNFe(*lista, 0, false, QDateTime(), QString()));
    EXPECT_TRUE(Coluna("nfe_infprot_nprot", a).isEmpty());
    EXPECT_TRUE(Coluna("nfe_infprot_cstat", a).isEmpty());
    EXPECT_TRUE(tela.Envios.isEmpty());
    EXPECT_FALSE(tela.Chamadas.contains(QStringLiteral("Progresso: Finalizado")));

    // The delay is removed first, or the query would time out as well. It then finds the
    // authorisation under the key that the generation recorded, so the invoice gets its protocol
    // without being sent again.
    fisco.AtrasoMs = 0;
    auto todas = ListaEmissao({});
    ASSERT_TRUE(dm->ConsultarSituacaoNFe(*todas));
    ASSERT_EQ(tela.Consultas.size(), 1);
    EXPECT_EQ(tela.Consultas.at(0).status, QStringLiteral("confirmada"))
        << tela.Chamadas.join(u'\n').toStdString();
    EXPECT_FALSE(Coluna("nfe_infprot_nprot", a).isEmpty());
    EXPECT_EQ(Coluna("nfe_infprot_cstat", a), QStringLiteral("100"));
}

// DPEC: the key goes to its own columns, the batch is sent, the situation query confirms it,
// the registration is recorded, and the DANFE is printed and saved from the note's file.
TEST_F(EmissaoImpressaoTest, DpecPrintsFromTheSavedFile)
{
    const int a = Nota(240);
    Item(a, 1, 8701);
    auto dm = ModuloImpressao(QStringLiteral("1"));
    auto lista = ListaEmissao({a});
    const QString justificativa = QStringLiteral("FALHA NA COMUNICACAO COM A SEFAZ");
    const QDateTime entrada(QDate(2024, 3, 3), QTime(9, 0));
    ASSERT_TRUE(dm->GerarNFe(*lista, 3, false, entrada, justificativa))
        << tela.Chamadas.join(u'\n').toStdString();
    // Emission type 3 stores its key in `nfechave_dpec`, which is also the identifier the DPEC
    // result is reported with.
    const QString id = Coluna("nfechave_dpec", a);
    ASSERT_EQ(id.size(), 47);
    ASSERT_TRUE(dm->EnviarNFe(*lista, 3, false, entrada, justificativa))
        << tela.Chamadas.join(u'\n').toStdString();
    ASSERT_EQ(tela.Dpec.size(), 1);
    EXPECT_EQ(tela.Dpec.at(0).status, QStringLiteral("confirmada no DPEC"))
        << tela.Chamadas.join(u'\n').toStdString();
    // Every request so far is checked against the schemas, not just the batch, since this path
    // also queries the situation.
    for (const auto &r : fisco.RequisicoesSoap)
        EXPECT_TRUE(r.ErroSchema.isEmpty())
            << r.Caminho.toStdString() << r.ErroSchema.toStdString();
    EXPECT_EQ(tela.Dpec.at(0).chave, id);
    EXPECT_FALSE(Coluna("nfe_dpec_nregdpec", a).isEmpty());
    EXPECT_FALSE(Coluna("nfe_dpec_veraplic", a).isEmpty());
    EXPECT_EQ(impressas, QList<int>{240});
    EXPECT_TRUE(
        tela.Chamadas.contains(QStringLiteral("Progresso: Imprimindo nota DPEC: ") + id.mid(3)));
    EXPECT_TRUE(QFileInfo::exists(pasta.filePath(QStringLiteral("pdf/")) + id.mid(3) +
                                  QStringLiteral("-nfe.pdf")));
}

// Every report of one generation and send, in order (the component's log lines aside).
TEST_F(EmissaoImpressaoTest, ObserverHearsEveryStepInOrder)
{
    const int a = Nota(250);
    Item(a, 1, 8701);
    auto dm = ModuloImpressao(QStringLiteral("1"));
    auto lista = ListaEmissao({a});
    ASSERT_TRUE(dm->GerarNFe(*lista, 0, false, QDateTime(), QString()));
    ASSERT_TRUE(dm->EnviarNFe(*lista, 0, false, QDateTime(), QString()));
    QStringList chamadas;
    // The text after "Informar: " comes from the authority's replies, so it is cut off and only
    // the place of the call in the sequence is compared.
    for (const QString &c : tela.Chamadas)
        chamadas << (c.startsWith(QStringLiteral("Informar: ")) ? QStringLiteral("Informar") : c);
    // The generation accounts for the two messages. Gerando, Assinando and Validando come after
    // its closing count, so they belong to the send, which prepares the notes again before
    // transmitting. The protocol is recorded before printing, and the note is marked as printed
    // only after the PDF is saved.
    EXPECT_EQ(chamadas,
              (QStringList{
                  QStringLiteral("Mensagem 6/16: Tem certeza que deseja gerar a(s) NFe(s)?"),
                  QStringLiteral("Mensagem 7/8: \r\nNúmero de NFs geradas: 1"),
                  QStringLiteral("Progresso: Gerando..."),
                  QStringLiteral("Progresso: Assinando..."),
                  QStringLiteral("Progresso: Validando..."),
                  QStringLiteral("Progresso: Enviando..."),
                  QStringLiteral("Informar"), // the reception's reply
                  QStringLiteral("Progresso: Obtendo retorno ..."),
                  QStringLiteral("SelecionarNota: 250"),
                  QStringLiteral("Progresso: Verificando confirmação da nota... "),
                  QStringLiteral("ResultadoEnvio: 250 confirmada 100"),
                  QStringLiteral("Progresso: Gravando protocolo de envio... "),
                  QStringLiteral("Progresso: Imprimindo nota: EMISSORA"),
                  QStringLiteral("Progresso: Salvando PDF da nota: EMISSORA"),
                  QStringLiteral("Progresso: Definindo nota como impressa..."),
                  QStringLiteral("Informar"), // the receipt's reason
                  QStringLiteral("Progresso: Finalizado"),
                  QStringLiteral("SelecionarNota: "),
              }));
    EXPECT_EQ(impressas, QList<int>{250});
}

} // namespace
