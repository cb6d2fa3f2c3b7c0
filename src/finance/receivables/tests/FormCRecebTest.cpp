// The receivables browser TFormCReceb offscreen against the test database: the statuses and
// the buttons they leave enabled, every advanced filter bound, the settlement window of the
// ticked rows, the renegotiation of the row's party, and the selection on its worker thread
// (the screen free while the statement waits, one run at a time, a failure and a cancel).
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/BaixaTestSupport.h"

#include "core/controls/FramePainelMeses.h"
#include "core/controls/FrameValorMinMax.h"
#include "core/data/Sessao.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/FrameEditBusca.h"
#include "finance/receivables/FormBaixaCReceb.h"
#include "finance/receivables/FormCReceb.h"
#include "finance/receivables/FormCRecebCad.h"
#include "finance/receivables/FormRenDocCReceb.h"
#include "finance/receivables/RegistroTelasReceber.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "shell/RegistroTelas.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <functional>

namespace {

using namespace BaixaTeste;

// The seed statements in SetUpTestSuite spell these codes out as literals, so a constant changed
// here alone would make Doc write documents for a party that was never inserted.
constexpr int ClienteNavegador = 6801;    // a client in locality 6801 (route 6801, group 6801)
constexpr int FornecedorNavegador = 6802; // a supplier, no client
constexpr int MunicipioNavegador = 9990681;

// Fixture that seeds the parties and lookup rows once per suite and drives the real form through
// its public controls. Each test creates its own documents with Doc and reads the outcome back
// from the form's query, so an expected list also fixes the order of the rows.
class FormCRecebTest : public ValidacaoTest
{
protected:
    // The base class and Cadastros run first because the rows tc 8401 and 8402 are only updated
    // here, and an update that matches no row raises no error. Every insert ends in "on conflict
    // do nothing", so the suite can run again on the same database; a row already there keeps its
    // old contents even if the values below are edited.
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        Cadastros();
        for (const char *sql : {
                 "insert into mun (muncod, mundes, munufsigla) values (9990681, 'VILA RECEBER', "
                 "'SP'), (9990682, 'OUTRA VILA', 'MG') on conflict do nothing",
                 "insert into par (parcod, pardes, parmuncod) values (6801, 'CLIENTE NAVEGADOR', "
                 "9990681), (6802, 'FORNECEDOR NAVEGADOR', 9990682), (6803, 'SEM MUNICIPIO', "
                 "null), (6804, 'REPRESENTANTE', null) on conflict do nothing",
                 "insert into rota (rotacod, rotades) values (6801, 'ROTA NORTE') on conflict do "
                 "nothing",
                 "insert into cliente_grupo (cg_codigo, cg_descricao, cg_sigla) values (6801, "
                 "'ATACADO', 'AT') on conflict do nothing",
                 "insert into rca (rcaparcod) values (6804) on conflict do nothing",
                 "insert into carteiras (cart_codigo, cart_descricao) values (681, 'CARTEIRA "
                 "NAVEGADOR') on conflict do nothing",
                 "update tc set tctdoc = 'DH' where tccod = 8401",
                 "update tc set tctdoc = 'BO' where tccod = 8402",
             })
            ExecutaSQL(QString::fromLatin1(sql));
        // A locality needs a place, a municipality, a route and a price book.
        ExecutaSQL(QStringLiteral("insert into prac (praccod, pracdes) values (6801, 'PRACA') on "
                                  "conflict do nothing"));
        ExecutaSQL(QStringLiteral("insert into lp (lpcod, lpdes, lpuf) values (6801, 'TABELA', "
                                  "'SP') on conflict do nothing"));
        // This row carries the whole chain behind the Município, Rota and Localidade filters for
        // party 6801: locality 6801 lies in municipality 9990681 and on route 6801.
        ExecutaSQL(QStringLiteral("insert into loc (loccod, locdes, locpraccod, locmuncod, "
                                  "locrotacod, loclpcod) values (6801, 'CENTRO', 6801, 9990681, "
                                  "6801, 6801) on conflict do nothing"));
        // Only party 6801 gets a client row and only 6802 a supplier row. Party 6803 stays
        // neither, which is why its document is missing from both the "Clientes" and the
        // "Fornecedores" results.
        ExecutaSQL(QStringLiteral("insert into cli (cliparcod, cli_cg_codigo, cliloccod) values "
                                  "(6801, 6801, 6801) on conflict do nothing"));
        ExecutaSQL(QStringLiteral("insert into forn (forparcod) values (6802) on conflict do "
                                  "nothing"));
    }

    // Runs before each test. The screen registry is emptied before the receivables screens are
    // registered, so the opening by key in RenegociarAbreOParceiro finds what
    // RegistrarTelasReceber put there and nothing left by another test.
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Limpa();
        LimpaRegistroTelas();
        RegistrarTelasReceber();
    }

    // The global form pointers have to be null again once their form is gone: Tela() and the tests
    // that delete the browser themselves rely on it, and deleting a null pointer here does
    // nothing. The forms go before the base class tears down.
    void TearDown() override
    {
        delete FormCReceb.data();
        delete FormRenDocCReceb.data();
        delete FormCRecebCad.data();
        ValidacaoTest::TearDown();
    }

    // Creates and shows the browser on first use and returns the same one afterwards. After a test
    // deletes FormCReceb, the next call builds a new screen with its initial state.
    TFormCReceb *Tela()
    {
        if (!FormCReceb) {
            FormCReceb = CreateForm<TFormCReceb>();
            FormCReceb->Show();
        }
        return FormCReceb;
    }

    // A receivable document of the party, due `vencimento` days from today.
    static int Doc(int parceiro, const char *status, double valor, int vencimento,
                   const QString &colunas = QString(), const Variant &valores = Variant())
    {
        // The code is fetched before the insert because it is also written into docnum ("D" plus
        // the code) and returned to the test. Codes taken from the sequence grow, so ordering by
        // doccod gives the order of creation.
        const int doc = Inteiro(QStringLiteral("select nextval('seq_doc')"));
        // Status, value, party and due date vary; company 5001, type CRC, charge type 8402 and
        // account 844 are fixed. The entry date is now(), so every document counts as entered
        // today whatever its due date, which the entry-date period test depends on.
        ExecutaSQL(QStringLiteral("insert into doc (doccod, docempparcod, doctipo, docsta, docv, "
                                  "docnum, doctccod, docdevparcod, docdlan, docdvenc, "
                                  "doc_conta_id) values (:0, 5001, 'CRC', :1, :2, :3, 8402, :4, "
                                  "now(), current_date + cast(:5 as integer), 844)"),
                   VarArrayOf({Variant(doc), Variant(QString::fromLatin1(status)), Variant(valor),
                               Variant(QStringLiteral("D%1").arg(doc)), Variant(parceiro),
                               Variant(vencimento)}));
        // The extra columns are set by a second statement, so they can override what the insert
        // wrote, as the filter test does with docnum, doctccod and doc_conta_id. The text goes
        // into the SQL as it stands; valores binds any placeholders in it.
        if (!colunas.isEmpty())
            ExecutaSQL(QStringLiteral("update doc set ") + colunas +
                           QStringLiteral(" where doccod = ") + QString::number(doc),
                       valores);
        return doc;
    }

    // F2, then the event loop until the worker's rows are shown.
    static void Seleciona(TFormCReceb *f)
    {
        // The key is passed as a variable, not a literal, and tests that press the same key twice
        // assign it again first, so a handler that changes it cannot spoil the next press.
        int f2 = VK_F2;
        f->FormKeyDown(f, f2, {});
        Aguarda(f);
    }

    static void Aguarda(TFormCReceb *f, int limite = 10000)
    {
        // The event loop runs between the checks, so the worker's result can be taken over while
        // the test waits. Selecionando() is already true when the F2 handler returns, so this
        // cannot end before the selection has begun.
        QTRY_VERIFY_WITH_TIMEOUT(!f->Selecionando(), limite);
    }

    // The listed documents' codes, in list order.
    static QList<int> Listados(TFormCReceb *f)
    {
        QList<int> r;
        // A closed query gives an empty list instead of being walked, so an empty result alone
        // does not prove that a selection succeeded.
        if (!f->QueryCR->Active())
            return r;
        for (f->QueryCR->First(); !f->QueryCR->Eof(); f->QueryCR->Next())
            r << f->QueryCR->FieldByName(QStringLiteral("doccod")).AsInteger();
        // The cursor goes back to the first row, leaving a known current row for actions that work
        // on it, such as F3 in RenegociarAbreOParceiro.
        f->QueryCR->First();
        return r;
    }

    // Ticks the rows of the documents.
    static void Marca(TFormCReceb *f, const QList<int> &docs)
    {
        // InverterMarcacao takes no row, so the query is moved to each document before ticking.
        // Codes that are not listed are skipped silently, and the cursor ends past the last row.
        for (f->QueryCR->First(); !f->QueryCR->Eof(); f->QueryCR->Next())
            if (docs.contains(f->QueryCR->FieldByName(QStringLiteral("doccod")).AsInteger()))
                f->GridDocAb->InverterMarcacao();
    }

    // A connection of the test's own.
    static std::unique_ptr<TDatabase> OutraConexao()
    {
        // The lock has to be held by a separate connection with the same settings: a table lock
        // does not block the transaction that owns it. The caller owns the connection, and it
        // counts as one more backend wherever connections are counted.
        auto banco = std::make_unique<TDatabase>();
        banco->SetSettings(dbvux().Settings());
        banco->Open();
        return banco;
    }

    static int BackendsEsperando()
    {
        // Counts the sessions of this database that wait for a lock. The query itself touches no
        // locked test table, so it still answers while doc is locked. Another program waiting in
        // the same database would be counted too.
        return Inteiro(QStringLiteral("select count(*) from pg_stat_activity where datname = "
                                      "current_database() and wait_event_type = 'Lock'"));
    }
};

// The statuses split the open documents at today's date; the buttons follow the status; the
// summary counts and sums the list; the period uses the chosen date.
TEST_F(FormCRecebTest, StatusPeriodoEBotoes)
{
    TFormCReceb *f = Tela();
    EXPECT_EQ(f->PanelTitulo->Caption(), QStringLiteral("CONTAS A RECEBER [V15.07.17.01]"));
    EXPECT_EQ(f->PanelSumarioAb->Caption(),
              QStringLiteral("Qt.Títulos: 00              Total: 00,00"));
    // Year and month come from the picker itself, so this checks only that the period starts on
    // the first day of a month.
    EXPECT_EQ(f->DTP1Ab->Date(), QDate(f->DTP1Ab->Date().year(), f->DTP1Ab->Date().month(), 1));
    EXPECT_FALSE(f->Selecionando());
    const int ontem = Doc(ClienteNavegador, "LA", 100, -1);
    const int hoje = Doc(ClienteNavegador, "LA", 200.5, 0);
    const int amanha = Doc(FornecedorNavegador, "LA", 1000, 1);
    const int antecipado = Doc(ClienteNavegador, "AN", 10, 5);
    const int recebido = Doc(ClienteNavegador, "BA", 20, -5);
    const int semMunicipio = Doc(6803, "LA", 1, 40);
    // Ticked, the period is ignored. Otherwise the documents due 5 days ago or in 40 days could
    // fall outside the pickers' range and the status alone would not decide the list.
    f->CBQData->SetChecked(true);

    struct Caso
    {
        const char *status;
        QList<int> docs;
        bool renegociar;
        bool baixar;
    } casos[] = {
        {"Em aberto", {ontem, hoje, amanha, semMunicipio}, true, true},
        {"Vencidos", {ontem}, true, true},
        {"A vencer", {hoje, amanha, semMunicipio}, true, true},
        {"Antecipados", {antecipado}, false, true},
        {"Recebidos", {recebido}, false, false},
        {"Todos", {recebido, ontem, hoje, amanha, antecipado, semMunicipio}, true, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.status);
        // The entry is found by its text, so the cases do not depend on the order of the combo's
        // items.
        f->cbStatus->SetItemIndex(f->cbStatus->Items().IndexOf(QString::fromLatin1(c.status)));
        Seleciona(f);
        EXPECT_EQ(Listados(f), c.docs);
        EXPECT_TRUE(f->bbNovo->Enabled());
        EXPECT_EQ(f->bbRenegociar->Enabled(), c.renegociar);
        EXPECT_EQ(f->bbBaixar->Enabled(), c.baixar);
        EXPECT_TRUE(f->bbSelecionar->Enabled());
    }
    // Entry 0 gives the four open documents: 100 + 200.50 + 1000 + 1 = 1301.50. The advance (10)
    // and the received one (20) stay out of the count and the total.
    f->cbStatus->SetItemIndex(0);
    Seleciona(f);
    EXPECT_EQ(f->PanelSumarioAb->Caption(),
              QStringLiteral("Qt.Títulos: 4              Total: 1.301,50"));

    // The period: the due date between the pickers, or the entry date.
    f->CBQData->SetChecked(false);
    f->DTP1Ab->SetDate(QDate::currentDate());
    f->DTP2Ab->SetDate(QDate::currentDate().addDays(1));
    Seleciona(f);
    EXPECT_EQ(Listados(f), (QList<int>{hoje, amanha}));
    // The same two days now apply to the entry date. All documents were entered today, so ontem
    // and semMunicipio come back although they are due outside the period; the status still leaves
    // out the other two.
    f->CBData->SetItemIndex(1);
    Seleciona(f);
    EXPECT_EQ(Listados(f), (QList<int>{ontem, hoje, amanha, semMunicipio}));
    // A month chosen in the panel takes its first and last day and selects.
    f->CBData->SetItemIndex(0);
    const QDate proximo = QDate::currentDate().addMonths(1);
    // The month button starts the selection itself, so the test only waits here; pressing F2 as
    // well would hide a panel that does not select.
    f->FramePainelMeses1->BotaoMes(proximo.month())->Click();
    Aguarda(f);
    EXPECT_EQ(f->DTP1Ab->Date().day(), 1);
    EXPECT_EQ(f->DTP2Ab->Date(), f->DTP1Ab->Date().addMonths(1).addDays(-1));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Every advanced filter reaches the server bound: each row of the table is one filter alone; a
// typed "%" finds only what contains it.
TEST_F(FormCRecebTest, FiltrosAvancados)
{
    // The three due dates (-10, +3 and -40 days) make the list order c, a, b. Document a carries a
    // literal "%" in its invoice and document numbers, and b has a similar invoice number without
    // it.
    const int a = Doc(ClienteNavegador, "LA", 150, -10,
                      QStringLiteral("doc_notafiscal = '12%3', docnn = 'NN77', doc_arq_remessa = "
                                     "'rem1.txt', docobs = 'pago em cheque', docobsbol = 'boleto "
                                     "a', doc_cart_codigo = 681, docrcaparcod = 6804, docnum = "
                                     "'CH-9%'"));
    // The null account takes b out of the "Conta" result, and charge type 8401 separates it from a
    // and c, which keep 8402.
    const int b = Doc(FornecedorNavegador, "LA", 99.99, 3,
                      QStringLiteral("doc_notafiscal = '1293', docnn = 'NN88', docobs = 'outra', "
                                     "doctccod = 8401, doc_conta_id = null"));
    const int c = Doc(6803, "LA", 1234.56, -40);
    TFormCReceb *f = Tela();
    f->CBQData->SetChecked(true);
    EXPECT_EQ(f->GroupBoxBusca->Caption(), QStringLiteral(" + Busca avançada ( Ctrl + F )"));
    EXPECT_EQ(f->ComboBoxTc->Items().Count(), 0);
    int ctrlF = 'F';
    f->FormKeyDown(f, ctrlF, ssCtrl);
    QTRY_COMPARE_WITH_TIMEOUT(f->GroupBoxBusca->Caption(),
                              QStringLiteral(" - Busca avançada ( Ctrl + F )"), 3000);
    const int tipos = f->ComboBoxTc->Items().Count();
    EXPECT_EQ(f->ComboBoxTc->Items()[0], QStringLiteral("Todos"));
    EXPECT_GE(f->ComboBoxTc->Items().IndexOf(QStringLiteral("DH")), 1);
    f->FormKeyDown(f, ctrlF = 'F', ssCtrl);
    QTRY_COMPARE_WITH_TIMEOUT(f->GroupBoxBusca->Caption(),
                              QStringLiteral(" + Busca avançada ( Ctrl + F )"), 3000);
    // Closing the panel keeps the items and adds none; a reload that appended would show here as a
    // higher count.
    EXPECT_EQ(f->ComboBoxTc->Items().Count(), tipos);

    // Each helper returns a switch: true applies the filter, false takes it back to neutral. The
    // closures keep the bare char pointers, which is fine for the string literals passed here but
    // not for a temporary string.
    const auto texto = [](TEdit *e, const char *t) {
        return std::function<void(bool)>(
            [e, t](bool liga) { e->SetText(liga ? QString::fromUtf8(t) : QString()); });
    };
    // Criterion 0 is a lower limit, 1 an upper limit and 2 a range. cbFlagChange is called by hand
    // after the criterion is set and before the texts are filled. Switching off clears only the
    // texts and leaves the criterion, so empty limits must mean no filter.
    const auto faixa = [](TFrameValorMinMax *fr, int criterio, const char *de, const char *ate) {
        return std::function<void(bool)>([=](bool liga) {
            fr->cbFlag->SetItemIndex(criterio);
            fr->cbFlagChange(fr->cbFlag);
            fr->EditVlIni->SetText(liga ? QString::fromLatin1(de) : QString());
            fr->EditVlFim->SetText(liga ? QString::fromLatin1(ate) : QString());
        });
    };
    // Off goes back to entry 0, which has to be the entry that does not filter.
    const auto combo = [](TComboBox *cb, const char *item) {
        return std::function<void(bool)>([=](bool liga) {
            cb->SetItemIndex(liga ? cb->Items().IndexOf(QString::fromLatin1(item)) : 0);
        });
    };
    struct Caso
    {
        const char *nome;
        std::function<void(bool)> filtro;
        QList<int> docs;
    };
    // "2%" must find 12%3 and not 1293; read as a wildcard it would match both. "REM1" finds
    // rem1.txt, so case is ignored. Limits are inclusive: 150 keeps a (150), an upper limit of
    // 99,99 keeps b (99.99), and 100 to 1234,56 keeps c (1234.56). Days late are 10 for a, 40 for
    // c and -3 for b, so 5 to 30 leaves a and at most 0 leaves b.
    QList<Caso> casos = {
        {"N.Fiscal com %", texto(f->EditNF, "2%"), {a}},
        {"N.Fiscal", texto(f->EditNF, "129"), {b}},
        {"Doc/Cheque", texto(f->EditDoc, "CH-9%"), {a}},
        {"N.Número", texto(f->EditNN, "N88"), {b}},
        {"Arq. remessa", texto(f->EditArqRemessa, "REM1"), {a}},
        {"Obs", texto(f->EditObs, "CHEQUE"), {a}},
        {"Obs. Boleto", texto(f->EditObsBoleto, "BOLETO"), {a}},
        {"Valor maior ou igual", faixa(f->FrVlNotaFiscal, 0, "150", ""), {c, a}},
        {"Valor inferior", faixa(f->FrVlNotaFiscal, 1, "99,99", ""), {b}},
        {"Valor entre", faixa(f->FrVlNotaFiscal, 2, "100", "1234,56"), {c, a}},
        {"Dias de atraso", faixa(f->frDiasAtraso, 2, "5", "30"), {a}},
        {"Sem atraso", faixa(f->frDiasAtraso, 1, "0", ""), {b}},
        {"Tipo de cobrança", texto(f->EditTC, "8401"), {b}},
        {"Conta", texto(f->EditConta, "844"), {c, a}},
        {"Parceiro", texto(f->EditParCod, "6802"), {b}},
        {"Carteira", texto(f->editCart, "681"), {a}},
        {"R.C.A.", texto(f->EditRca, "6804"), {a}},
        {"Município", texto(f->EditMun, "9990682"), {b}},
        {"Clientes", combo(f->ComboBoxParceiro, "Clientes"), {a}},
        {"Fornecedores", combo(f->ComboBoxParceiro, "Fornecedores"), {b}},
        {"Tipo de Cobrança (documento)", combo(f->ComboBoxTc, "DH"), {b}},
        {"Grupo", texto(f->EditGrupo, "6801"), {a}},
        {"Rota", texto(f->EditRota, "6801"), {a}},
        {"Localidade", texto(f->EditLoc, "6801"), {a}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        caso.filtro(true);
        Seleciona(f);
        EXPECT_EQ(Listados(f), caso.docs);
        // Switched off before the next case; a filter left on would narrow the following lists.
        caso.filtro(false);
    }
    // The quick search: the typed text as a bound prefix of any listed column.
    f->FrameEditBusca1->TextoBusca = QStringLiteral("FORNECEDOR");
    Seleciona(f);
    EXPECT_EQ(Listados(f), QList<int>{b});
    // Quotes and a semicolon are searched for as plain text, so no row matches. The unfiltered
    // selection that follows still lists all three documents, which shows that nothing in the text
    // was executed.
    f->FrameEditBusca1->TextoBusca = QStringLiteral("'; delete from doc; --");
    Seleciona(f);
    EXPECT_TRUE(Listados(f).isEmpty());
    f->FrameEditBusca1->TextoBusca.clear();
    Seleciona(f);
    EXPECT_EQ(Listados(f).size(), 3);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "Baixar" without a tick warns and opens nothing; the window gets the ticked codes; closing it
// without settling keeps the list (and its ticks); a settlement selects again.
TEST_F(FormCRecebTest, BaixarMarcados)
{
    const int a = Doc(ClienteNavegador, "LA", 100, 0);
    const int b = Doc(ClienteNavegador, "LA", 50, 2);
    const int c = Doc(FornecedorNavegador, "LA", 30, 4);
    TFormCReceb *f = Tela();
    f->CBQData->SetChecked(true);
    Seleciona(f);
    // The expected message is queued before the key is pressed, because the dialog is answered
    // inside the handler. A count of zero pending answers afterwards proves that the warning
    // really appeared.
    EsperaMensagem(QStringLiteral("Selecione pelo menos um documentos."));
    int f4 = VK_F4;
    f->FormKeyDown(f, f4, {});
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    Marca(f, {a, c});
    EXPECT_EQ(f->RetornaCodigosMarcados(), QStringLiteral("%1,%2").arg(a).arg(c));
    // The callback runs inside bbBaixarClick, once the settlement window opens, and its return
    // value becomes the window's result. The cast to a reference throws if another form opens
    // under that name.
    dialogs.AnswerForm(QStringLiteral("FormBaixaCReceb"), [&](TForm &form) {
        auto &janela = dynamic_cast<TFormBaixaCReceb &>(form);
        EXPECT_EQ(janela.QueryDoc->RecordCount(), 2);
        return mrCancel;
    });
    f->bbBaixarClick(f->bbBaixar);
    // A cancelled window must not start a selection, since reloading the list would lose the ticks
    // checked on the next line.
    EXPECT_FALSE(f->Selecionando());
    EXPECT_EQ(f->RetornaCodigosMarcados(), QStringLiteral("%1,%2").arg(a).arg(c));

    dialogs.AnswerForm(QStringLiteral("FormBaixaCReceb"), [&](TForm &form) {
        auto &janela = dynamic_cast<TFormBaixaCReceb &>(form);
        janela.EditCxCod->SetText(QString::number(CaixaBanco));
        // Queued from inside the callback, right before the click that settles, so that the
        // success message is answered while the window is still open.
        EsperaMensagem(QStringLiteral("Baixa realizada com Sucesso."), MENS_INFORMACAO);
        janela.bbBaixarClick(janela.bbBaixar);
        return mrOk;
    });
    f->bbBaixarClick(f->bbBaixar);
    Aguarda(f);
    EXPECT_EQ(Listados(f), QList<int>{b});
    // Reads the whole doc table, so it needs the table emptied before the test. In order of
    // creation, a and c are settled and b, never ticked, is still open.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(docsta, ',' order by doccod) from doc")),
              QStringLiteral("BA,LA,BA"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    // The screen with rows ticked.
    f->CBQData->SetChecked(true);
    f->cbStatus->SetItemIndex(f->cbStatus->Items().IndexOf(QStringLiteral("Todos")));
    Seleciona(f);
    Marca(f, {a, b});
    int ctrlF = 'F';
    f->FormKeyDown(f, ctrlF, ssCtrl);
    // Gives the advanced search panel time to finish opening before the picture is taken; the
    // image is written beside the test program.
    QTest::qWait(600);
    f->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("FormCReceb.png")));
}

// F3 opens the renegotiation with the current row's party listed, of any date.
TEST_F(FormCRecebTest, RenegociarAbreOParceiro)
{
    Doc(FornecedorNavegador, "LA", 70, 200);
    const int doc = Doc(ClienteNavegador, "LA", 80, 400);
    // The document is turned into type CRO, so the test also shows that both the browser and the
    // renegotiation list that type, and not just the CRC that Doc writes.
    ExecutaSQL(QStringLiteral("update doc set doctipo = 'CRO' where doccod = :0"), Variant(doc));
    TFormCReceb *f = Tela();
    f->CBQData->SetChecked(true);
    f->EditParCod->SetText(QString::number(ClienteNavegador));
    Seleciona(f);
    // Stops the test if the wrong row is listed, because F3 takes the party from the current row.
    // The due date 400 days ahead then needs the renegotiation's own any-date box ticked to appear
    // there.
    ASSERT_EQ(Listados(f), QList<int>{doc});
    int f3 = VK_F3;
    f->FormKeyDown(f, f3, {});
    ASSERT_TRUE(FormRenDocCReceb);
    EXPECT_EQ(FormRenDocCReceb->EditDev->Text(), QString::number(ClienteNavegador));
    EXPECT_TRUE(FormRenDocCReceb->CheckQData->Checked());
    ASSERT_TRUE(FormRenDocCReceb->QueryDoc->Active());
    EXPECT_EQ(FormRenDocCReceb->QueryDoc->RecordCount(), 1);
    EXPECT_EQ(FormRenDocCReceb->QueryDoc->FieldByName(QStringLiteral("doccod")).AsInteger(), doc);
    // F1 opens the account entry; the menu's key opens the browser.
    int f1 = VK_F1;
    f->FormKeyDown(f, f1, {});
    EXPECT_TRUE(FormCRecebCad);
    // The browser is deleted first, otherwise the last check would pass on the screen that was
    // already open.
    delete FormCReceb.data();
    TAberturaTela abrir = AberturaTela(QStringLiteral("formcreceb"));
    ASSERT_TRUE(abrir);
    abrir();
    EXPECT_TRUE(FormCReceb);
}

// While the worker's statement waits on a lock the screen paints, the program's connection
// answers at once, and a second F2 starts nothing; released, the list shows.
TEST_F(FormCRecebTest, SelecaoNaoBloqueiaATela)
{
    const int doc = Doc(ClienteNavegador, "LA", 10, 1);
    TFormCReceb *f = Tela();
    f->CBQData->SetChecked(true);
    auto bloqueio = OutraConexao();
    bloqueio->StartTransaction();
    // An access exclusive lock conflicts even with a plain select, so the worker's statement has
    // to wait until this transaction ends.
    bloqueio->Execute(QStringLiteral("lock table doc in access exclusive mode"));

    int f2 = VK_F2;
    QElapsedTimer relogio;
    relogio.start();
    f->FormKeyDown(f, f2, {});
    EXPECT_LT(relogio.elapsed(), 2000);
    EXPECT_TRUE(f->Selecionando());
    // Waits until the server itself reports the blocked statement. Without this the checks below
    // could run before the worker reached the lock and prove nothing. They also have to finish
    // before the lock time-out would fail the selection.
    QTRY_COMPARE_WITH_TIMEOUT(BackendsEsperando(), 1, 3000);
    EXPECT_FALSE(f->bbSelecionar->Enabled());
    EXPECT_FALSE(f->bbBaixar->Enabled());
    relogio.restart();
    // This query goes through the program's own connection, so a quick answer shows that the
    // waiting statement is held on another one.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select 41 + 1")).AsInteger(), 42);
    EXPECT_LT(relogio.elapsed(), 1000);
    f->repaint();
    QCoreApplication::processEvents();
    // Both ways in are tried, the key and the direct call. The pause then gives a second statement
    // time to reach the server, where it would raise the number of waiting sessions to 2.
    f->FormKeyDown(f, f2 = VK_F2, {});
    f->IniciaSelecao();
    QTest::qWait(200);
    EXPECT_EQ(BackendsEsperando(), 1);

    bloqueio->Commit();
    Aguarda(f);
    EXPECT_EQ(Listados(f), QList<int>{doc});
    EXPECT_TRUE(f->bbBaixar->Enabled());
    EXPECT_EQ(BackendsEsperando(), 0);
}

// A failing selection shows AbreTabela's text (in Portuguese, without the statement) and leaves
// the list closed with "Novo", "Renegociar" and "Baixar" disabled; closing the screen while a
// selection waits cancels the statement, ends its connection and runs no completion.
TEST_F(FormCRecebTest, FalhaECancelamentoDaSelecao)
{
    const auto conexoes = [] {
        return Inteiro(QStringLiteral("select count(*) from pg_stat_activity where datname = "
                                      "current_database()"));
    };
    // Taken before the screen exists. The later counts are relative to it: one more for the
    // screen's connection and one more for the connection holding the lock.
    const int antes = conexoes();
    Doc(ClienteNavegador, "LA", 10, 1);
    const int espera = dbvux().LockTimeout();
    dbvux().SetLockTimeout(300); // the screen's connection takes it
    TFormCReceb *f = Tela();
    f->CBQData->SetChecked(true);
    // A first selection without the lock succeeds and enables the buttons, so finding them
    // disabled after the failure shows a real change and not the initial state.
    Seleciona(f);
    ASSERT_TRUE(f->bbNovo->Enabled());
    EXPECT_EQ(conexoes(), antes + 1); // the screen's own, kept for its next selections

    auto bloqueio = OutraConexao();
    bloqueio->StartTransaction();
    bloqueio->Execute(QStringLiteral("lock table doc in access exclusive mode"));
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("Erro na abertura da tabela")))
            << mens.DialogText().toStdString();
        EXPECT_TRUE(mens.DialogText().contains(
            QStringLiteral("Registro em uso por outra estação. Tente novamente.")))
            << mens.DialogText().toStdString();
        EXPECT_FALSE(mens.DialogText().contains(QStringLiteral("from doc join par")));
        return mrOk;
    });
    int f2 = VK_F2;
    f->FormKeyDown(f, f2, {});
    Aguarda(f);
    // Restored before the next screen is created, which must get the normal time-out; with 300 ms
    // its statement could fail by itself before the screen is closed.
    dbvux().SetLockTimeout(espera);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_FALSE(f->QueryCR->Active());
    EXPECT_TRUE(f->bbSelecionar->Enabled());
    EXPECT_FALSE(f->bbNovo->Enabled());
    EXPECT_FALSE(f->bbRenegociar->Enabled());
    EXPECT_FALSE(f->bbBaixar->Enabled());

    // With the lock's connection open there are two more than at the start; deleting the screen
    // has to bring that down to one.
    delete FormCReceb.data();
    QTRY_COMPARE_WITH_TIMEOUT(conexoes(), antes + 1, 3000); // the lock's own connection

    // Closing while a selection waits (the default lock time-out, five seconds): the statement
    // is stopped at once, the screen's connection closed, and no completion runs.
    f = Tela();
    f->CBQData->SetChecked(true);
    f->FormKeyDown(f, f2 = VK_F2, {});
    QTRY_COMPARE_WITH_TIMEOUT(BackendsEsperando(), 1, 3000);
    QElapsedTimer relogio;
    relogio.start();
    f->Close();
    delete FormCReceb.data();
    // The limit is well below the five-second lock time-out, so closing that merely waited for the
    // statement to fail would normally exceed it.
    EXPECT_LT(relogio.elapsed(), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(conexoes(), antes + 1, 3000);
    EXPECT_EQ(BackendsEsperando(), 0);
    bloqueio->Commit();
    // With the lock released, the event loop runs a little longer so that a completion still
    // queued for the deleted screen would show itself before the test ends.
    QTest::qWait(100);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
