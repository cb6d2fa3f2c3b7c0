/*
 * Runs the invoice query form, TFormConsultaNF, against a test database and checks what it finds,
 * shows, prints and exports. The fixture rebuilds a small set of invoices before each test; a test
 * adds its own rows, opens the form through Abre, sets controls directly, runs Selecionar and
 * compares the codes read by Codigos. The expected lists rest on the exact dates, values and links
 * written in SetUp, so a change there moves results in several tests. Message boxes and the export
 * dialog are answered from a queue that has to be filled before the action that opens them. The
 * logged-in user is global state in Sessao and must be set before the form is opened.
 */
#include "ConsultasTestSupport.h"

#include "core/printing/FormExportaArq.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/Paths.h"
#include "platform/system/Processes.h"
#include "platform/system/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "products/FrameFormPrecoFiltros.h"
#include "sales_queries/FormConsultaNF.h"
#include "testsupport/VisualizadorTeste.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

namespace {

// Has to equal the opnfcod written as a literal in SetUp. The nature 'E' of that row is what makes
// invoices 118 and 120 entry invoices, so they stay out of a search for outgoing ones.
constexpr int OpnfDevolucao = 9010; // "E", "DV", "GC"
constexpr int MunicipioGO = 5208707;

// Holds the invoice data shared by the tests and the helpers that write and read it. Rows that a
// test adds for the form's lists or rules go in before Abre, because some of that is already
// visible right after opening: the entries of cbInstituicao and the fixed seller code are checked
// before any Selecionar.
class FormConsultaNFTest : public ConsultasTest
{
protected:
    void SetUp() override
    {
        // Correction letters are removed before the base class prepares its data, so the letters
        // written by CartasDeCorrecao do not carry over into a later test.
        ExecutaSQL(QStringLiteral("delete from nfcce"));
        ConsultasTest::SetUp();
        // The manager is the default user, set after the base set-up; VendedorFixado replaces it
        // with a seller before opening the form.
        Sessao.CodigoUsuario = Gerente;
        // Lookup rows use "on conflict do nothing" because they may remain from an earlier test,
        // while cliend and nfs are emptied since tests insert their own rows there. Party 20 gets
        // two different municipalities on purpose: the delivery one is in GO, the party's own one
        // is the one the entry case expects under SP. With both in the same state, the UF cases
        // could not tell which address the query used.
        for (const char *sql :
             {"delete from cliend", "delete from nfs",
              "insert into topnf (topnfcod, topnfdes) values ('DV', 'DEVOLUCAO') on conflict do "
              "nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp) values "
              "(9010, 'DEVOLUCAO', 'E', 'DV', 'GC', 'NF') on conflict do nothing",
              "insert into mun (muncod, mundes, munufsigla) values (5208707, 'GOIANIA', 'GO') on "
              "conflict do nothing",
              "update cli set climuncodent = 5208707 where cliparcod = 20",
              "update par set parmuncod = 3550308 where parcod = 20",
              "insert into lote (lotecod, lotedes, loteprocod) values (1, 'L-100', 100) on "
              "conflict do nothing"})
            ExecutaSQL(QString::fromLatin1(sql));
        // 101: two lines of product 100 and one of 101, out on 31/03 late at night, with a lot;
        // 102: out on 01/04 just after midnight; 118 and 120 return 101; -5 and -7 are work
        // copies (one of them a return of 101).
        NotaSaida(101, "2026-03-31 23:30", 100, 90);
        // The three lines add up to the product value of the invoice: 10 + 5 + 75 = 90, while its
        // total is 100. The two differ so that the totals line can show that products and invoice
        // total are summed separately.
        ItemNota(101, 1, TFixtureVendas::ProdutoST, 10);
        ItemNota(101, 2, TFixtureVendas::ProdutoST, 5);
        ItemNota(101, 3, TFixtureVendas::ProdutoSemGrupo, 75);
        ExecutaSQL(QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, "
                                  "nfilotelotecod, nfiloteprocod, nfiloteqtde, nfiloteuvemult) "
                                  "values (101, 1, 1, 100, 2, 1)"));
        // Forty minutes after 101 but on the next day, so a date filter that ends on 31/03 must
        // take 101 and leave this one.
        NotaSaida(102, "2026-04-01 00:10", 50, 50);
        ItemNota(102, 1, TFixtureVendas::ProdutoSemGrupo, 50);
        // Inserted in descending order so that "118, 120" cannot come out right merely from the
        // order of insertion. The registration time is midnight plus nfcod minutes, which gives
        // 01:58 for 118 and 02:00 for 120.
        for (int devolucao : {120, 118}) {
            Nota(devolucao, OpnfDevolucao);
            ExecutaSQL(
                QStringLiteral("update nf set nfdevolnfcod = 101, nfvl = 10, nfvlpro = 10, "
                               "nfdtsai = '2026-04-02', nfcadhorario = timestamp "
                               "'2026-04-02' + nfcod * interval '1 minute' where nfcod = :0"),
                devolucao);
            ItemNota(devolucao, 1, TFixtureVendas::ProdutoST, 10);
        }
        // The value of 1000 is far above the real invoices, so a work copy that slipped into the
        // sum would be plain in the totals: 140,00 would become at least 1.140,00.
        for (int copia : {-5, -7}) {
            NotaSaida(copia, "2026-03-15 10:00", 1000, 1000);
            ItemNota(copia, 1, TFixtureVendas::ProdutoST, 1000);
        }
        // Makes -7 look like a third return of 101; the list of returned invoices must still read
        // "118, 120".
        ExecutaSQL(QStringLiteral("update nf set nfdevolnfcod = 101 where nfcod = -7"));
    }

    // Creates an outgoing invoice through Nota and then overwrites its dates and values, so the
    // update depends on the row already being there. Exit, issue and registration all receive the
    // same moment, bound once as :0 and used three times; a test of the exit date and one of the
    // issue date can therefore share the same invoices.
    static void NotaSaida(int nfcod, const char *saida, double valor, double produtos)
    {
        Nota(nfcod, OpnfVendaGC);
        ExecutaSQL(QStringLiteral("update nf set nfdtsai = cast(:0 as timestamp), nfdtemi = "
                                  "cast(:0 as timestamp), nfcadhorario = cast(:0 as timestamp), "
                                  "nfvl = :1, nfvlpro = :2 where nfcod = :3"),
                   VarArrayOf({QString::fromLatin1(saida), valor, produtos, nfcod}));
    }

    // Adds one line with quantity 1, so unit price, table price and line value are all the same
    // number. The unit code is derived from the product as procod * 10 + 1: product 100 uses 1001.
    // An item of another product needs a unit that follows this pattern.
    static void ItemNota(int nfcod, int seq, int procod, double valor)
    {
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, "
                                  "nfiqtde, nfivltabunit, nfivlunit, nfivl) values (:0, :1, :2, "
                                  ":2 * 10 + 1, 1, :3, :3, :3)"),
                   VarArrayOf({nfcod, seq, procod, valor}));
    }

    // Opens a form in a known state: date filter off, ascending order, first entry of ComboBox1.
    // The fixed order matters because Codigos returns a list whose order is compared too. The
    // caller owns the form, and a case that filters by date must first clear CheckQData.
    std::unique_ptr<TFormConsultaNF> Abre()
    {
        auto tela = std::make_unique<TFormConsultaNF>();
        tela->Show();
        tela->CheckQData->SetChecked(true);
        tela->cbCrescente->SetChecked(true);
        tela->ComboBox1->SetItemIndex(0);
        return tela;
    }

    // Reads the codes in the order of the query and then returns to the first row. The walk moves
    // the current invoice, and the detail queries follow it, so without the final First() the
    // later checks of items, lots and observation would look at the wrong invoice. An empty result
    // gives an empty list.
    static QList<int> Codigos(TQuery *q)
    {
        QList<int> codigos;
        for (q->First(); !q->Eof(); q->Next())
            codigos.append(q->FieldByName(QStringLiteral("nfcod")).AsInteger());
        q->First();
        return codigos;
    }
};

} // namespace

// "&Selecionar": the company's outgoing invoices once each (101 has two lines of one product),
// work copies neither listed nor counted, the totals line and the switch to "Resultado"; the
// current invoice's items, lots of the current item's product, observation and history.
TEST_F(FormConsultaNFTest, SelecionarListaTotalizaEAbreDetalhes)
{
    // 102 gets no observation, which lets the test see the memo go blank when the current invoice
    // changes.
    ExecutaSQL(QStringLiteral("update nf set nfobs = 'ENTREGAR NA DOCA 2' where nfcod = 101"));
    ExecutaSQL(QStringLiteral("insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, "
                              "nfsnfserie, nfsnfsta, nfsdhi, nfsparcod) values (1, 20, 101, '1', "
                              "'FT', now(), 20)"));
    auto tela = Abre();
    EXPECT_TRUE(tela->Caption().startsWith(QStringLiteral("Consultar Nota Fiscal")));
    EXPECT_EQ(tela->PanelTitulo->Caption(), QStringLiteral("CONSULTAR NOTA FISCAL [v25.12.03.01]"));
    EXPECT_EQ(tela->EditEmp->Text(), QStringLiteral("1"));
    tela->tbSelecionar->Click();
    EXPECT_EQ(tela->PageControlPrincipal->ActivePage(), tela->TabSheetResultado);
    EXPECT_EQ(Codigos(tela->QueryNF), QList<int>({101, 102}));
    // Sums of the two listed invoices: products 90 + 50 = 140 and totals 100 + 50 = 150. Counting
    // item lines instead of invoices would give four and inflate both sums.
    EXPECT_EQ(tela->StatusBar1->Panels()[2].Text(),
              QStringLiteral("Numero de Notas: 2   Valor Venda (Produtos): 140,00   Valor "
                             "Total: 150,00"));

    // The checks that follow read details of the current invoice, so the test stops here if the
    // cursor is not on 101.
    ASSERT_EQ(tela->QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger(), 101);
    EXPECT_EQ(tela->QueryNFI->RecordCount(), 3);
    EXPECT_EQ(tela->MemoObs->Text(), QStringLiteral("ENTREGAR NA DOCA 2"));
    EXPECT_EQ(tela->QueryNFS->RecordCount(), 1);
    // The lot shows under an item of its product only.
    EXPECT_EQ(tela->QueryNFILote->RecordCount(), 1);
    // The last line is the one of product 101, while the lot belongs to product 100; going back to
    // the first line must bring the lot up again.
    tela->QueryNFI->Last();
    EXPECT_EQ(tela->QueryNFILote->RecordCount(), 0);
    tela->QueryNFI->First();
    EXPECT_EQ(tela->QueryNFILote->FieldByName(QStringLiteral("lotedes")).AsString(),
              QStringLiteral("L-100"));
    // Typing in the observation is not kept.
    tela->MemoObs->SetText(QStringLiteral("RASCUNHO"));
    // The handler is called directly to stand for leaving the field; it puts back the text of the
    // current record.
    tela->MemoObs->OnExit(tela->MemoObs);
    EXPECT_EQ(tela->MemoObs->Text(), QStringLiteral("ENTREGAR NA DOCA 2"));
    // Moving to 102 must refresh both the items and the memo: one line, and no text left over from
    // 101.
    tela->QueryNF->Next();
    EXPECT_EQ(tela->QueryNFI->RecordCount(), 1);
    EXPECT_EQ(tela->MemoObs->Text(), QString());

    // The work copies stay out of the returned-invoice list: 118 and 120 in ascending order.
    tela->QueryNF->First();
    EXPECT_EQ(tela->QueryNF->FieldByName(QStringLiteral("notas_devolvidas")).AsString(),
              QStringLiteral("118, 120"));

    // Entry invoices: the two returns only, never the work copies.
    tela->rdNatureza->SetItemIndex(0);
    tela->Selecionar();
    EXPECT_EQ(Codigos(tela->QueryNF), QList<int>({118, 120}));

    // From here on nothing is asserted: the search is restored to outgoing invoices and a picture
    // of each tab is written beside the test program for viewing by eye.
    tela->rdNatureza->SetItemIndex(1);
    tela->Selecionar();
    tela->PageControl2->SetActivePage(tela->TabSheetItens);
    tela->resize(1100, 680);
    tela->grab().save(QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral("FormConsultaNF-resultado.png")));
    tela->PageControlPrincipal->SetActivePage(tela->TabSheetFiltros);
    tela->grab().save(QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral("FormConsultaNF-filtros.png")));
}

// The filters of the tab, each alone, against the invoices they must find.
TEST_F(FormConsultaNFTest, Filtros)
{
    // The doubled quote is SQL escaping; the stored series is A'1. It checks that a quote typed in
    // the filter is handled as text and does not break the query.
    ExecutaSQL(QStringLiteral("update nf set nfserie = 'A''1', nfespecie = 'NF' where nfcod = "
                              "102"));
    // Both values are chosen for their special characters. "santa d'agua" must match in spite of
    // the apostrophe, the lower case and the missing first word. The investor is stored as FUNDO
    // 50%: "O 50%" is found as a literal part of it, whereas "O%5" must find nothing, although it
    // would match if % acted as a wildcard.
    ExecutaSQL(QStringLiteral("insert into cliend (cliendcliparcod, cliendinstituicao, "
                              "cliendinvestidor) values (20, 'COLEGIO SANTA D''AGUA', 'FUNDO "
                              "50%')"));
    auto tela = Abre();
    EXPECT_EQ(tela->cbInstituicao->Items().Count(), 2);
    EXPECT_EQ(tela->cbInstituicao->Items()[0], QStringLiteral("Todos"));
    // Each case has a name for the failure trace, a function that sets the controls and the codes
    // expected in ascending order. A new case only has to set what it filters by, since everything
    // else is as Abre left it.
    const struct
    {
        const char *caso;
        std::function<void(TFormConsultaNF &)> ajusta;
        QList<int> esperadas;
    } casos[] = {
        {"nenhum", [](TFormConsultaNF &) {}, {101, 102}},
        {"Dt. Saída de 01/03 a 31/03, qualquer hora",
         [](TFormConsultaNF &t) {
             // Both end dates count as whole days: 101 left on 31/03 at 23:30 and is found, 102
             // left on 01/04 at 00:10 and is not. Index 2 of ComboData stands for the exit date,
             // index 1 for the issue date.
             t.CheckQData->SetChecked(false);
             t.ComboData->SetItemIndex(2);
             t.Dti->SetDate(QDate(2026, 3, 1));
             t.Dtf->SetDate(QDate(2026, 3, 31));
         },
         {101}},
        {"Dt. Emissão em abril",
         [](TFormConsultaNF &t) {
             t.CheckQData->SetChecked(false);
             t.ComboData->SetItemIndex(1);
             t.Dti->SetDate(QDate(2026, 4, 1));
             t.Dtf->SetDate(QDate(2026, 4, 30));
         },
         {102}},
        {"número", [](TFormConsultaNF &t) { t.Editnfnum->SetText(QStringLiteral("102")); }, {102}},
        {"série com aspas",
         [](TFormConsultaNF &t) { t.EditSerie->SetText(QStringLiteral("A'1")); },
         {102}},
        {"espécie",
         [](TFormConsultaNF &t) { t.EditNFEspecie->SetText(QStringLiteral("NF")); },
         {102}},
        {"produto em duas linhas, uma vez",
         [](TFormConsultaNF &t) { t.EditProCod->SetText(QStringLiteral("100")); },
         {101}},
        {"lote", [](TFormConsultaNF &t) { t.EditLoteCod->SetText(QStringLiteral("1")); }, {101}},
        {"valor maior ou igual a 60",
         [](TFormConsultaNF &t) { t.Edit1->SetText(QStringLiteral("60")); },
         {101}},
        {"valor entre 40 e 55,5",
         [](TFormConsultaNF &t) {
             // Index 2 turns the comparison into a range whose upper end is Edit3. The decimal
             // comma is part of the case: 50 lies between 40 and 55,5, the 100 of invoice 101 does
             // not.
             t.ComboFlagV->SetItemIndex(2);
             t.Edit1->SetText(QStringLiteral("40"));
             t.Edit3->SetText(QStringLiteral("55,5"));
         },
         {102}},
        {"notas a partir de 102",
         [](TFormConsultaNF &t) { t.Edit4->SetText(QStringLiteral("102")); },
         {102}},
        {"notas entre 100 e 101",
         [](TFormConsultaNF &t) {
             // The same index means a range here too, with both ends included: 101 is found
             // although it equals the upper limit.
             t.ComboNotas->SetItemIndex(2);
             t.Edit4->SetText(QStringLiteral("100"));
             t.Edit5->SetText(QStringLiteral("101"));
         },
         {101}},
        {"várias empresas",
         [](TFormConsultaNF &t) {
             // The word "VÁRIOS" in the code field makes the form take the list of codes from the
             // description field beside it.
             t.EditEmp->SetText(QStringLiteral("VÁRIOS"));
             t.EditEmpDes->SetText(QStringLiteral("1,2"));
         },
         {101, 102}},
        {"outra empresa", [](TFormConsultaNF &t) { t.EditEmp->SetText(QStringLiteral("2")); }, {}},
        {"vários tipos de operação",
         [](TFormConsultaNF &t) {
             // In this search the list is written already quoted. The case "tipo de operação" with
             // TF alone finds nothing, so the two invoices found here come from 'VE'.
             t.EditTipoOpnfCod->SetText(QStringLiteral("VÁRIOS"));
             t.EditTipoOpnfDes->SetText(QStringLiteral("'TF','VE'"));
         },
         {101, 102}},
        {"tipo de operação", [](TFormConsultaNF &t) { t.EditTipoOpnfCod->SetText("TF"); }, {}},
        {"com devolução", [](TFormConsultaNF &t) { t.ComboNfDevol->SetItemIndex(1); }, {101}},
        {"sem devolução", [](TFormConsultaNF &t) { t.ComboNfDevol->SetItemIndex(2); }, {102}},
        {"instituição com apóstrofo",
         [](TFormConsultaNF &t) { t.cbInstituicao->SetText(QStringLiteral("santa d'agua")); },
         {101, 102}},
        {"instituição que não existe",
         [](TFormConsultaNF &t) { t.cbInstituicao->SetText(QStringLiteral("D'OUTRA")); },
         {}},
        {"instituição Todos",
         [](TFormConsultaNF &t) { t.cbInstituicao->SetItemIndex(0); },
         {101, 102}},
        {"investidor com %, literal",
         [](TFormConsultaNF &t) { t.cbInvestidor->SetText(QStringLiteral("O 50%")); },
         {101, 102}},
        {"investidor: % é texto",
         [](TFormConsultaNF &t) { t.cbInvestidor->SetText(QStringLiteral("O%5")); },
         {}},
        {"UF do endereço de entrega, saída",
         [](TFormConsultaNF &t) {
             // For outgoing invoices the state is that of the delivery address, so GO finds both;
             // the next case inverts the comparison (index 2) and finds none.
             t.ComboUF->SetItemIndex(1);
             t.EditUF->SetText(QStringLiteral("GO"));
         },
         {101, 102}},
        {"UF diferente, saída",
         [](TFormConsultaNF &t) {
             t.ComboUF->SetItemIndex(2);
             t.EditUF->SetText(QStringLiteral("GO"));
         },
         {}},
        {"UF do parceiro, entrada",
         [](TFormConsultaNF &t) {
             // Entry invoices look at the party's own municipality instead. The returns belong to
             // a party that is not in GO, so this case is empty and the same one with SP finds 118
             // and 120.
             t.rdNatureza->SetItemIndex(0);
             t.ComboUF->SetItemIndex(1);
             t.EditUF->SetText(QStringLiteral("GO"));
         },
         {}},
        {"UF do parceiro, entrada, SP",
         [](TFormConsultaNF &t) {
             t.rdNatureza->SetItemIndex(0);
             t.ComboUF->SetItemIndex(1);
             t.EditUF->SetText(QStringLiteral("SP"));
         },
         {118, 120}},
        {"UF vazia", [](TFormConsultaNF &t) { t.ComboUF->SetItemIndex(1); }, {101, 102}},
        {"excluídas", [](TFormConsultaNF &t) { t.RGEx->SetItemIndex(1); }, {}},
        {"status C", [](TFormConsultaNF &t) { t.ComboSta->SetItemIndex(6); }, {}},
    };
    // A new form for each case keeps the filters of one from leaking into the next.
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        auto t = Abre();
        caso.ajusta(*t);
        t->Selecionar();
        EXPECT_EQ(Codigos(t->QueryNF), caso.esperadas);
        // The municipality table is joined only when a state is really being filtered, which takes
        // both a comparison in ComboUF and a text in EditUF. The case "UF vazia" sets the
        // comparison alone and must neither join nor filter.
        EXPECT_EQ(t->QueryNF->SQL().Text().contains(QStringLiteral("join mun")),
                  t->ComboUF->ItemIndex() > 0 && !t->EditUF->Text().isEmpty());
    }

    // A number that is no whole number, and a code, are refused before anything is read.
    const struct
    {
        // A pointer to member, so that one loop can fill a different edit of a fresh form in each
        // round. Code fields and number fields are told apart by the wording of the message.
        TEdit *TFormConsultaNF::*edit;
        const char *texto;
        const char *mensagem;
    } recusas[] = {{&TFormConsultaNF::Editnfnum, "1,5", "Número inválido: 1,5"},
                   {&TFormConsultaNF::EditNfDevNum, "1,5", "Número inválido: 1,5"},
                   {&TFormConsultaNF::Edit4, "12,", "Número inválido: 12,"},
                   {&TFormConsultaNF::Editpar, "2,0", "Código inválido: 2,0"}};
    for (const auto &recusa : recusas) {
        SCOPED_TRACE(recusa.texto);
        auto t = Abre();
        (t.get()->*recusa.edit)->SetText(QString::fromLatin1(recusa.texto));
        try {
            t->Selecionar();
            // Reached only if Selecionar accepted the text, which counts as a failure.
            ADD_FAILURE() << "aceito";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(recusa.mensagem));
        }
        // The refusal has to come before the query is opened; an active query here would mean the
        // check ran too late.
        EXPECT_FALSE(t->QueryNF->Active());
    }
}

// The NF-e situation switches "Mostrar": "Canceladas" to "Excluídas", any other back; the
// situations filter by the protocols and colour the rows.
TEST_F(FormConsultaNFTest, SituacaoNaReceitaEColoracao)
{
    // 101 has only an authorisation protocol. 102 also receives a cancellation protocol and the
    // status 'EX', so it can appear only when the form is showing excluded invoices as well as
    // filtering by cancelled ones.
    ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfechave, nfe_infprot_nprot, "
                              "nfesituacao) values (101, 'NFe35', '135000001', 'AUTORIZADO'), "
                              "(102, 'NFe36', '135000002', 'CANCELADO')"));
    ExecutaSQL(QStringLiteral("update nfe set nfe_infcanc_nprot = '135000009' where nfenfcod = "
                              "102"));
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = 102"));
    auto tela = Abre();
    // The index is set and OnChange is then called directly, as a user's choice would do. Index 3
    // must move RGEx to 1, and index 2 further down must bring it back to 0.
    tela->CBSitReceita->SetItemIndex(3);
    tela->CBSitReceita->OnChange(tela->CBSitReceita);
    EXPECT_EQ(tela->RGEx->ItemIndex(), 1);
    tela->Selecionar();
    EXPECT_EQ(Codigos(tela->QueryNF), QList<int>({102}));
    EXPECT_EQ(tela->QueryNF->FieldByName(QStringLiteral("nfechave")).AsString(),
              QStringLiteral("NFe36"));
    tela->CBSitReceita->SetItemIndex(2);
    tela->CBSitReceita->OnChange(tela->CBSitReceita);
    EXPECT_EQ(tela->RGEx->ItemIndex(), 0);
    tela->Selecionar();
    EXPECT_EQ(Codigos(tela->QueryNF), QList<int>({101}));
    // The same rule runs from the handler of ComboNfDevol: RGEx is put on 2 by hand while the
    // situation is the cancelled one, and the handler must correct it to 1.
    tela->ComboNfDevol->SetItemIndex(2);
    tela->RGEx->SetItemIndex(2);
    tela->CBSitReceita->SetItemIndex(3);
    tela->ComboNfDevol->OnChange(tela->ComboNfDevol);
    EXPECT_EQ(tela->RGEx->ItemIndex(), 1);

    // A return outranks the situation: an authorised invoice is green, but with "118, 120" in the
    // list of returns it turns purple. An empty or unlisted situation without returns leaves the
    // row with no colour of its own.
    const struct
    {
        const char *situacao;
        const char *devolvidas;
        TColor cor;
    } cores[] = {{"AUTORIZADO", "", RGB(0, 128, 0)},
                 {"REJEITADO", "", RGB(128, 128, 0)},
                 {"DENEGADO", "", RGB(255, 0, 0)},
                 {"CANCELADO", "", RGB(128, 0, 0)},
                 {"INUTILIZADO", "", RGB(128, 128, 128)},
                 {"", "", clNone},
                 {"PENDENTE", "", clNone},
                 {"AUTORIZADO", "118, 120", RGB(128, 0, 128)},
                 {"", "118", RGB(128, 0, 128)}};
    for (const auto &c : cores)
        EXPECT_EQ(
            TFormConsultaNF::CorNotaFiscal(QLatin1String(c.situacao), QLatin1String(c.devolvidas)),
            c.cor)
            << c.situacao << " / " << c.devolvidas;
    EXPECT_EQ(TFormConsultaNF::CorParcela(QStringLiteral("E")), RGB(0, 128, 0));
    EXPECT_EQ(TFormConsultaNF::CorParcela(QStringLiteral("A")), clNone);
    EXPECT_EQ(TFormConsultaNF::CorDocumento(QStringLiteral("BA")), RGB(0, 128, 0));
    EXPECT_EQ(TFormConsultaNF::CorDocumento(QStringLiteral("LA")), clBlack);
    EXPECT_EQ(TFormConsultaNF::CorDocumento(QStringLiteral("RN")), RGB(128, 0, 128));
    EXPECT_EQ(TFormConsultaNF::CorDocumento(QStringLiteral("EX")), RGB(255, 0, 0));
}

// The correction letters of the current invoice and the suggested text of the current letter,
// one corrected value per line.
TEST_F(FormConsultaNFTest, CartasDeCorrecao)
{
    // The letters are registered a day apart and numbered 1 and 2, and the test expects 901 to
    // come first.
    ExecutaSQL(QStringLiteral(
        "insert into nfcce (nfccecod, nfccenfcod, nfcceseq, nfccecadusuparcod, nfccecadhorario) "
        "values (901, 101, 1, 20, now() - interval '1 day'), (902, 101, 2, 20, now())"));
    ExecutaSQL(QStringLiteral(
        "insert into nfccei (nfcceinfccecod, nfcceiseq, nfcceidescricao) values (901, 1, 'RUA "
        "ERRADA'), (902, 1, 'ONDE SE LE BAIRRO A LEIA-SE B'), (902, 2, 'ONDE SE LE CFOP 5102 "
        "LEIA-SE 5405')"));
    auto tela = Abre();
    // Narrows the result to 101, which makes it the current invoice whose letters are loaded.
    tela->Editnfnum->SetText(QStringLiteral("101"));
    tela->Selecionar();
    ASSERT_EQ(tela->QNFcce->RecordCount(), 2);
    EXPECT_EQ(tela->QNFcce->FieldByName(QStringLiteral("pardes")).AsString(),
              QStringLiteral("CLIENTE UM"));
    // The memo follows the current letter: one line for 901, then after Next() the two items of
    // 902 in the order of nfcceiseq.
    EXPECT_EQ(tela->MemoTextoSugerido->Text(), QStringLiteral("RUA ERRADA"));
    tela->QNFcce->Next();
    EXPECT_EQ(tela->MemoTextoSugerido->Lines().Count(), 2);
    EXPECT_EQ(tela->MemoTextoSugerido->Lines()[1],
              QStringLiteral("ONDE SE LE CFOP 5102 LEIA-SE 5405"));
}

// "&Salvar como": asked with the invoice's number and party; the new order shown; the function
// answering 0 (the invoice gone meanwhile) shows nothing; "Não" does nothing.
TEST_F(FormConsultaNFTest, SalvarComo)
{
    auto tela = Abre();
    tela->Editnfnum->SetText(QStringLiteral("102"));
    tela->Selecionar();
    // Two answers are queued for one click: "yes" to the question, then "ok" to the message with
    // the new order. Both are consumed in this order, so they must be registered before the button
    // is pressed.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().endsWith(
            QStringLiteral("Deseja reaproveitar a nota fiscal: 102\r\ndo cliente: CLIENTE UM?")))
            << mens.DialogText().toStdString();
        return mrYes;
    });
    QString informado;
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [&informado](TForm &mens) {
        informado = mens.DialogText();
        return mrOk;
    });
    tela->tbSalvarComo->Click();
    // The order is looked up by the invoice it refers to, and its number is then compared with the
    // one shown to the user.
    const int novo =
        Texto(QStringLiteral("select max(pvcod) from pv where pvrefnfcod = 102")).toInt();
    ASSERT_GT(novo, 0) << informado.toStdString();
    EXPECT_TRUE(informado.endsWith(QStringLiteral(" - Novo pedido: %1").arg(novo)))
        << informado.toStdString();

    // The count stays at 1 because the refusal must not create a second order.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), mrNo);
    tela->SalvarComo();
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from pv where pvrefnfcod = 102")),
              QStringLiteral("1"));

    // The invoice is removed behind the form's back, items first, while the form still holds it as
    // its current row. Only one answer is queued this time: the question is asked, and no message
    // may follow it. The empty queue at the end confirms that the question did appear.
    ExecutaSQL(QStringLiteral("delete from nfi where nfinfcod = 102"));
    ExecutaSQL(QStringLiteral("delete from nf where nfcod = 102"));
    dialogs.AnswerForm(QStringLiteral("TFormMens"), mrYes);
    tela->SalvarComo();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Both reports start the viewer with the parameters in their order: empty values as "0", the
// blanks of the institution and investor as "_", "Todos" as "0".
TEST_F(FormConsultaNFTest, RelatoriosPeloVisualizador)
{
    // Makes the two report names count as installed for the duration of the test.
    const TRelatoriosInstaladosTeste instalados(
        {QStringLiteral("ov_consulta_nf"), QStringLiteral("ov_consulta_nf_itens")});
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Sends registry reads and writes to a file in the temporary folder, so the settings of the
    // machine are neither used nor changed.
    TRegistry::SetStoreFileName(pasta.filePath(QStringLiteral("registro.ini")));
    QList<QStringList> iniciados;
    // Replaces the launching of programs with a recorder: the program and its arguments are stored
    // in one list and success is reported, so no process starts.
    const TProgramStarter starterAnterior =
        SetProgramStarter([&](const QString &p, const QStringList &a, const QString &) {
            iniciados << (QStringList{p} + a);
            return true;
        });
    // Puts back the process-wide starter and registry file even when an ASSERT leaves the test
    // early. It is declared after iniciados, which the recorder refers to, and is therefore
    // destroyed first; the recorder is never left installed with a dangling reference.
    struct TRestaura
    {
        TProgramStarter starter;
        ~TRestaura()
        {
            SetProgramStarter(starter);
            TRegistry::SetStoreFileName(QString());
        }
    } restaura{starterAnterior};
    // Empty files are enough, since they are never run; they give the configured paths something
    // to point to.
    for (const char *nome : {"java", "jasperviewer.jar"}) {
        QFile arquivo(pasta.filePath(QString::fromLatin1(nome)));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\Orvalek\\Relatorios"), true));
        r.WriteString(QStringLiteral("Java"), pasta.filePath(QStringLiteral("java")));
        r.WriteString(QStringLiteral("Visualizador"),
                      pasta.filePath(QStringLiteral("jasperviewer.jar")));
    }

    auto tela = Abre();
    tela->CheckQData->SetChecked(false);
    tela->ComboData->SetItemIndex(2);
    tela->Dti->SetDate(QDate(2026, 3, 1));
    tela->Dtf->SetDate(QDate(2026, 3, 31));
    tela->EditOpnfCod->SetText(QStringLiteral("VÁRIOS"));
    tela->EditOPNFDes->SetText(QStringLiteral("9001,9002"));
    tela->EditTipoOpnfCod->SetText(QStringLiteral("VE"));
    tela->cbInvestidor->SetText(QStringLiteral("FUNDO DE PENSAO"));
    tela->EditUF->SetText(QStringLiteral("GO"));
    tela->ComboUF->SetItemIndex(1);
    // The order of the parameters is part of the check. CheckQData cleared gives P_DTQD=N with ISO
    // dates, "VÁRIOS" in the operation field passes on the list 9001,9002, and a single operation
    // type arrives as '0','VE'. The blanks in the investor become underscores: FUNDO_DE_PENSAO.
    const QString esperados =
        QStringLiteral("P_EMP=1|P_DTQD=N|P_TPDT=2|P_DTDE=2026-03-01|P_DTATE=2026-03-31|P_CLI=0|"
                       "P_GRUPOCLI=0|P_RCA=0|P_RCAALT=0|P_PRO=0|P_OPNF=9001,9002|P_TOPNFA=N|"
                       "P_TOPNF='0','VE'|P_TC=0|P_NFSTA=0|P_NF=0|P_SERIE=0|P_ESPECIE=0|P_CARR=0|"
                       "P_AV=0|P_PLPG=0|P_UVE=0|P_CFOP=0|P_FORN=0|P_LOTE=0|P_STAOPNF=0|P_NAT=1|"
                       "P_CBUF=1|P_UF=GO|P_SITREC=0|P_CBVLNF=0|P_VLININF=0|P_VLFIMNF=0|"
                       "P_CBQTDENF=0|P_QTDEININF=0|P_QTDEFIMNF=0|P_NFDEVOL=0|P_NFDEVOLSERIE=0|"
                       "P_ORDEM=0|P_INVESTIDOR=FUNDO_DE_PENSAO|P_INSTITUICAO=0|P_TRANSP=0|"
                       "P_COMBONFDEVOL=0");
    EXPECT_EQ(tela->ParametrosRelatorio().join(QLatin1Char('|')), esperados);
    const QString usuario = QStringLiteral("P_USU=") + QString::number(Sessao.CodigoUsuario);
    const struct
    {
        TBitBtn *botao;
        const char *relatorio;
    } casos[] = {{tela->bbImprimirSintetico, "ov_consulta_nf"},
                 {tela->bbImprimirAnalitico, "ov_consulta_nf_itens"}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.relatorio);
        iniciados.clear();
        caso.botao->Click();
        ASSERT_EQ(iniciados.size(), 1);
        // In the recorded list, position 0 is the program, 4 to 6 hold the report path and the two
        // fixed options, and the parameters start at 7. There the user comes first, ahead of what
        // ParametrosRelatorio returns.
        EXPECT_EQ(iniciados[0].mid(4, 3),
                  QStringList({QDir(ProgramFolder()).filePath(QStringLiteral("relatorios/")) +
                                   QLatin1String(caso.relatorio),
                               "VIS", "N"}));
        EXPECT_EQ(iniciados[0].mid(7).join(QLatin1Char('|')), usuario + "|" + esperados);
    }

    // Several operation types go quoted; none as "'0'".
    tela->EditTipoOpnfCod->SetText(QStringLiteral("VÁRIOS"));
    // Typed without quotes here, so the quoting seen in the parameter is done by the form.
    // P_TOPNFA is N while a type is given and S once the field is empty.
    tela->EditTipoOpnfDes->SetText(QStringLiteral("VE,DV"));
    EXPECT_TRUE(tela->ParametrosRelatorio().contains(QStringLiteral("P_TOPNF='VE','DV'")));
    tela->EditTipoOpnfCod->SetText(QString());
    const QStringList semTipo = tela->ParametrosRelatorio();
    EXPECT_TRUE(semTipo.contains(QStringLiteral("P_TOPNF='0'")));
    EXPECT_TRUE(semTipo.contains(QStringLiteral("P_TOPNFA=S")));
}

// "Exportar": nothing found says so; the found invoices go to a file on the desktop named after
// the server's time, read back.
TEST_F(FormConsultaNFTest, Exportar)
{
    // Must exist before the export, because the file is later looked for in the Desktop folder
    // under this temporary home.
    TCasaTemporaria casa;
    ASSERT_TRUE(casa.Valida());

    auto tela = Abre();
    // The message is expected in two situations: before any search has been made, and after a
    // search that found nothing, which company 2 provides.
    EsperaMensagem(QStringLiteral("Não há o que ser Exportado!"));
    tela->tbExportar->Click();
    tela->EditEmp->SetText(QStringLiteral("2"));
    tela->Selecionar();
    EsperaMensagem(QStringLiteral("Não há o que ser Exportado!"));
    tela->Exportar();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    tela->EditEmp->SetText(QStringLiteral("1"));
    tela->Selecionar();
    // The first answer picks a format and presses the export form's own button; the second one,
    // queued below, closes the message that follows.
    dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
        auto &f = dynamic_cast<TFormExportaArq &>(form);
        f.RadioGroup1->SetItemIndex(1);
        f.bbSelAb->Click();
        return mrNone;
    });
    dialogs.AnswerForm(QStringLiteral("TFormMens"), mrOk);
    tela->Exportar();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    const QDir desktop(casa.Caminho(QStringLiteral("Desktop")));
    const QStringList arquivos =
        desktop.entryList({QStringLiteral("Consulta de notas fiscais *.txt")}, QDir::Files);
    ASSERT_EQ(arquivos.size(), 1);
    // The name carries two digits, two digits and four digits joined by hyphens, then six digits
    // together with no colons.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^Consulta de notas fiscais \\d\\d-\\d\\d-\\d{4} \\d{6}\\.txt$"))
                    .match(arquivos[0])
                    .hasMatch())
        << arquivos[0].toStdString();
    QFile exportado(desktop.filePath(arquivos[0]));
    ASSERT_TRUE(exportado.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(exportado.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("CLIENTE UM"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("118, 120")));
    // The whole text is searched for "-5", so new test data containing that sequence would break
    // this check even with no work copy exported.
    EXPECT_FALSE(texto.contains(QStringLiteral("-5")));
}

// A seller who may not see other sellers' sales has his code fixed.
TEST_F(FormConsultaNFTest, VendedorFixado)
{
    // Set after SetUp chose the manager and before Abre, since the seller's code is already fixed
    // when the form opens.
    Sessao.CodigoUsuario = TFixtureVendas::Vendedor;
    // With its seller removed, 102 no longer belongs to seller 10 and must disappear from the
    // result, leaving 101 alone.
    ExecutaSQL(QStringLiteral("update nf set nfrcaparcod = null where nfcod = 102"));
    auto tela = Abre();
    EXPECT_EQ(tela->EditRcaCod->Text(), QStringLiteral("10"));
    EXPECT_TRUE(tela->EditRcaCod->ReadOnly());
    EXPECT_EQ(tela->EditRcaDes->Text(), QStringLiteral("VENDEDOR UM"));
    tela->Selecionar();
    EXPECT_EQ(Codigos(tela->QueryNF), QList<int>({101}));
}
