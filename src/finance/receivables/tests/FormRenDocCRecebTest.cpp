// The receivable renegotiation (TFormRenDocCReceb on the TFormRenDoc base, its save
// TServicoRenegociacao) driven as a user drives it, offscreen against the test database: the
// selection, the ticks and the proposal of new rows, the row checks, the save's cases and
// refusals, two workstations at once, the hand-over from the title screen and "&Baixar".
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/BaixaTestSupport.h"
#include "finance/receivables/tests/FinancasTestSupport.h"
#include "finance/receivables/tests/RenegociacaoTestSupport.h"

#include "core/data/Sessao.h"
#include "finance/receivables/FormBaiRC.h"
#include "finance/receivables/FormCPRRec.h"
#include "finance/receivables/FormRenDocCReceb.h"
#include "finance/receivables/RegistroTelasReceber.h"
#include "finance/receivables/ServicoRenegociacao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>

#include <functional>

namespace {

using namespace BaixaTeste;
using namespace RenegociacaoTeste;

// The SQL texts below spell the same client as the literal 5412, in the fixture's inserts as well
// as in the credit and term updates, so a change of this number has to be made in all of them
// together.
constexpr int ClienteRenegociacao = 5412;

// The tests with tables of cases call SetUp and TearDown by hand to get a clean start for each
// case. Both must therefore work several times within one test, and every manual TearDown needs a
// SetUp after it, because the framework still runs its own TearDown at the end.
class FormRenDocCRecebTest : public ValidacaoTest
{
protected:
    // Runs once for the whole suite. The inserts use "on conflict do nothing", so client rows left
    // by an earlier run are accepted as they are.
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        CadastrosRenegociacao();
        financas_teste::Executa(
            {"insert into par (parcod, pardes, parfan) values (5412, 'CLIENTE RENEGOCIA', "
             "'RENEGOCIA') on conflict do nothing",
             "insert into cli (cliparcod) values (5412) on conflict do nothing"});
    }

    // The expected texts rely on the state this leaves: the client starts with 100.00 of credit
    // and an empty credit ledger, which is why a save that uses no credit ends in "100.00 -".
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        LimpaRenegociacao(ClienteRenegociacao, 60);
        LimpaRegistroTelas();
        RegistrarTelasReceber();
    }

    // The screens go before the base teardown. A test opens only some of them, and deleting a null
    // pointer does nothing, so no check is needed.
    void TearDown() override
    {
        delete FormRenDocCReceb.data();
        delete FormBaiRCReceber.data();
        delete FormCPRRec.data();
        ValidacaoTest::TearDown();
    }

    // An open receivable document of the client: account 844, cost centre, portfolio,
    // emission 10/05/2026, due 10/06/2026, invoice "NF" + code.
    static int Doc(double valor, double desconto = 0, double juros = 0,
                   const QString &remessa = QString(), const QString &parcela = QString())
    {
        // Codes come from a sequence and therefore rise with each call. Gravado depends on this:
        // it takes every document with a code above the highest old one as written by the save.
        const int doc = Inteiro(QStringLiteral("select nextval('seq_doc')"));
        // The document is open ("LA") but gets no row in docs. An untouched document therefore
        // reads "LA/" in Gravado, and any history row found later was written by the code under
        // test. Parameter :6 fills the accrual, launch and emission dates alike, and an empty
        // remittance or instalment label is stored as null, not as an empty text.
        ExecutaSQL(
            QStringLiteral("insert into doc (doccod, docempparcod, doctipo, docsta, docv, docdesc, "
                           "docjuros, doctccod, docnum, doc_notafiscal, doc_conta_id, doc_cc_id, "
                           "doc_cart_codigo, doc_d_competencia, docdlan, docdemi, docdvenc, "
                           "docdevparcod, docobs, doc_arq_remessa, docparc) values (:0, 5001, "
                           "'CRC', 'LA', :1, :2, :3, 8402, :4, :5, 844, 8421, 8422, cast(:6 as "
                           "date), :6, :6, :7, 5412, :8, :9, :10)"),
            VarArrayOf({Variant(doc), Variant(valor), Variant(desconto), Variant(juros),
                        Variant(QStringLiteral("N%1").arg(doc)),
                        Variant(QStringLiteral("NF%1").arg(doc)),
                        Variant(QDateTime(Emissao, QTime(0, 0))),
                        Variant(QDateTime(Vencimento, QTime(0, 0))),
                        Variant(QStringLiteral("OBS %1").arg(doc)),
                        remessa.isEmpty() ? Variant::Null() : Variant(remessa),
                        parcela.isEmpty() ? Variant::Null() : Variant(parcela)}));
        return doc;
    }

    // A title of the client with one instalment linked to the document.
    static int Liga(int doc)
    {
        // The title takes its number from its own code (700 + code), which differs from the
        // document's "NF" invoice. A test that needs the two to match has to set that itself, as
        // AlterarDoTituloEBaixar does.
        const int conta = Inteiro(QStringLiteral("select nextval('seq_cpr5001')"));
        ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, "
                                  "cprparcod, cprdevparcod, cprdocnum, cprdocserie, cprdemi, "
                                  "cprdlan, cprvt) values (5001, :0, 'CRC', 'MA', 5412, 5412, :1, "
                                  "'1', :2, :2, 100)"),
                   VarArrayOf({Variant(conta), Variant(QStringLiteral("%1").arg(700 + conta)),
                               Variant(QDateTime(Emissao, QTime(9, 0)))}));
        ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                                  "cprpgv, cprpgtccod, cprpgsta, cprpgdvenc) values (5001, :0, 1, "
                                  "100, 8402, 'E', :1)"),
                   VarArrayOf({Variant(conta), Variant(QDateTime(Vencimento, QTime(0, 0)))}));
        // This row joins instalment 1 of the title to the document. Gravado counts such rows for
        // each new document: two linked old documents give "cde=2" on every new one, and a
        // document never passed to Liga gives "cde=0".
        ExecutaSQL(QStringLiteral("insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, "
                                  "cdecprpgcod, cdedoccod) values (5001, :0, 1, :1)"),
                   VarArrayOf({Variant(conta), Variant(doc)}));
        return conta;
    }

    // The screen, shown, with the client's documents of every date selected.
    TFormRenDocCReceb *Tela()
    {
        return Seleciona(MostrarForm(FormRenDocCReceb), ClienteRenegociacao, CaixaBanco);
    }

    // "&Gravar", answering the final question Yes after the messages given.
    void Grava(TFormRenDocCReceb *f, int documentos)
    {
        // The answer is queued before the click because the save asks its question while the click
        // is still running. Answers for messages that come earlier must be queued by the caller
        // before this call.
        EsperaMensagem(QStringLiteral("Número de documentos a renegociar: %1. Prosseguir "
                                      "renegociação?")
                           .arg(documentos),
                       MENS_CONFIRMACAO, mrYes);
        f->tbGravarClick(f->tbGravar);
    }

    // What the save wrote: the old documents' statuses with their history, then each new
    // document (status, value, discount, interest, credit cells, its history, its instalment
    // links, its movement as sigla+nature:value:account:cost centre), then the client's credit
    // and its ledger rows.
    static QString Gravado(const QList<int> &antigos)
    {
        // The three parts are joined by " || ". A refused save of one document gives "LA/ || - ||
        // 100.00 -": old document open without history, no new document, credit untouched and no
        // ledger row.
        QStringList partes;
        QStringList velhos;
        // Old documents are reported in the order given, each as status/history. A renegotiated
        // one reads "RN/RN", the first from doc and the second from its single row in docs.
        for (const int doc : antigos)
            velhos << Texto(QStringLiteral("select docsta || '/' || coalesce((select "
                                           "string_agg(docsdocsta, ',' order by docsd) from docs "
                                           "where docsdoccod = doccod), '') from doc where doccod "
                                           "= :0"),
                            Variant(doc));
        partes << velhos.join(u' ');
        // The highest old code is the border for new documents, so a copy is sorted and the
        // caller's order is kept for the first part. With an empty list the border is 0 and every
        // document would be reported.
        QList<int> ordem = antigos;
        std::sort(ordem.begin(), ordem.end());
        // Rows of docs with the same moment are ordered with "LA" first, so a document launched
        // and settled at once reads "LA,BA" on each run. The movement is found by its document
        // code, and "!" is added unless the document also points back to that movement. The
        // subquery yields one value, so a second movement for the same document makes the query
        // fail instead of passing unnoticed.
        partes << Texto(
            QStringLiteral(
                "select coalesce(string_agg(d.docsta || ':' || d.docv || ':' || "
                "coalesce(d.docdesc, 0) || ':' || coalesce(d.docjuros, 0) || ':' || "
                "coalesce(d.docbaicredcli, 0) || ':' || coalesce(d.docparc, '') || ':' || "
                "coalesce(d.docobs, '') || ' h=' || coalesce((select string_agg(docsdocsta, ',' "
                "order by docsd, docsdocsta = 'LA' desc) from docs where docsdoccod = d.doccod), "
                "'') || ' cde=' || (select count(*) from cde where cdedoccod = d.doccod) || ' mv=' "
                "|| coalesce((select t.tcxmvsigla || m.cxmvtipo || ':' || m.cxmvv || ':' || "
                "m.cxmv_conta_id || ':' || m.cxmv_cc_id || case when m.cxmvdoccod = d.doccod and "
                "m.cxmvcod = d.doccxmvcod then '' else '!' end from cxmv m join tcxmv t on "
                "t.tcxmvcod = m.cxmvtcxmvcod where m.cxmvdoccod = d.doccod), '-'), ' | ' order by "
                "d.doccod), '-') from doc d where d.doccod > :0"),
            Variant(ordem.isEmpty() ? 0 : ordem.last()));
        // The ledger is read without a filter by client, so a row written for anyone else would
        // show here too. Using 30 of the 100 reads "70.00 D30.00".
        partes << Texto(QStringLiteral("select clicred || ' ' || coalesce((select "
                                       "string_agg(clicredtipo || clicredv, ',' order by "
                                       "clicredcod) from clicred), '-') from cli where cliparcod = "
                                       "5412"));
        return partes.join(QStringLiteral(" || "));
    }
};

} // namespace

// The Parts' cases of a save: each a fresh selection, ticks, rows typed, the answers the save
// asks for and what it wrote.
TEST_F(FormRenDocCRecebTest, GravacaoCasosDaRenegociacao)
{
    // One row of the table below. The members are filled by position, so their order here must
    // match the lists.
    struct Caso
    {
        const char *nome;
        QList<double> antigos;
        // The rows are also filled by position: the first three numbers are value, discount and
        // interest, the fifth is the credit withdrawn, the sixth the document type and the seventh
        // the account. {70, 0, 0, 0, 30} is thus 70 in value plus 30 of credit.
        QList<LinhaNova> novas;
        // Optional. It runs after SetUp and before the documents are created, and the two cases
        // that need a margin use it to set the user's percentage. An empty function is skipped.
        std::function<void()> prepara;
        // {1} and {2} mark the codes of the first and last old document. They are known only once
        // the sequence has handed them out and are filled in just before the comparison.
        QString esperado;
    };
    const QString velhos = QStringLiteral("RN/RN RN/RN || ");
    // A row is typed net and stored gross. 85 with 15 of interest is stored as 70, so 80 + 70
    // meets the old 150 and the interest is 15 / 150 = 10 %, exactly the margin. 90 with 10 of
    // discount is stored as 100, again 10 %. These two cases fix that a percentage equal to the
    // margin is accepted. With two old documents the new rows carry the observation of the one
    // ticked last.
    const QList<Caso> casos{
        {"80 + 70 por 100 + 50, sem margem",
         {100, 50},
         {{80}, {70}},
         {},
         velhos + QStringLiteral("LA:80.00:0.00:0.00:0.00:1:OBS {2} h=LA cde=2 mv=- | "
                                 "LA:70.00:0.00:0.00:0.00:2:OBS {2} h=LA cde=2 mv=- || 100.00 -")},
        {"juros de 15 com margem de 10 %",
         {100, 50},
         {{80}, {85, 0, 15}},
         [] { ExecutaSQL(QStringLiteral("update usu set usu_ren_ef_juros = 10")); },
         velhos + QStringLiteral("LA:80.00:0.00:0.00:0.00:1:OBS {2} h=LA cde=2 mv=- | "
                                 "LA:70.00:0.00:15.00:0.00:2:OBS {2} h=LA cde=2 mv=- || 100.00 -")},
        {"desconto de 10 com margem de 10 %",
         {100},
         {{90, 10}},
         [] { ExecutaSQL(QStringLiteral("update usu set usu_ren_ef_desc = 10")); },
         QStringLiteral(
             "RN/RN || LA:100.00:10.00:0.00:0.00:1:OBS {1} h=LA cde=1 mv=- || 100.00 -")},
        {"30 de crédito usado em 70",
         {100},
         {{70, 0, 0, 0, 30}},
         {},
         QStringLiteral(
             "RN/RN || LA:70.00:0.00:0.00:30.00:1:OBS {1} h=LA cde=1 mv=- || 70.00 D30.00")},
        {"cobrança que baixa e lança no caixa",
         {100},
         {{100, 0, 0, 0, 0, TipoBaixa}},
         {},
         QStringLiteral("RN/RN || BA:100.00:0.00:0.00:0.00:1:OBS {1} h=LA,BA cde=1 "
                        "mv=RNC:100.00:844:8421 || 100.00 -")},
        {"cobrança que exclui",
         {100},
         {{100, 0, 0, 0, 0, TipoExclui}},
         {},
         QStringLiteral("RN/RN || EX:100.00:0.00:0.00:0.00:1:OBS {1} h=LA,EX cde=1 mv=- || 100.00 "
                        "-")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from a cleaned database, also the first, for which the framework has
        // already run SetUp. This puts back the margins and the credit that an earlier case
        // changed.
        SetUp();
        if (c.prepara)
            c.prepara();
        QList<int> docs;
        for (const double v : c.antigos)
            docs << Doc(v);
        // The links must exist before the save, since it attaches each new document to the
        // instalments of all the old ones.
        for (const int d : docs)
            Liga(d);
        TFormRenDocCReceb *f = Tela();
        for (const int d : docs)
            Marca(f, d);
        // Rows are typed only after the ticks, because a new row is proposed from a ticked
        // document and refused without one.
        for (const LinhaNova &l : c.novas)
            Nova(f, l);
        Grava(f, docs.size());
        // The expected text is copied first, since replace changes a string in place and the case
        // is const. With a single old document both markers stand for the same code.
        EXPECT_EQ(Gravado(docs), QString(c.esperado)
                                     .replace(QStringLiteral("{1}"), QString::number(docs.first()))
                                     .replace(QStringLiteral("{2}"), QString::number(docs.last())));
        // The renegotiated documents left the list; the new rows start empty.
        EXPECT_EQ(f->QueryDocRen->RecordCount(), 0);
        EXPECT_EQ(f->QuantidadeSelecionados(), 0);
        // Zero pending answers shows that each message expected was really asked. Without this
        // check a question that stopped appearing would go unnoticed.
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        TearDown();
    }
    // The loop has just torn down the last case, so the fixture is built once more for the
    // TearDown that the framework runs after the body.
    SetUp();
}

// Refusals of the balance check and the remittance warning: each message, nothing written, the
// grid as typed.
TEST_F(FormRenDocCRecebTest, RecusasNaoGravamNada)
{
    // The margin applies to discount and interest alike. The flag tells the kind of message and,
    // with it, the answer: a confirmation is answered No, an information is closed with OK.
    struct Caso
    {
        const char *nome;
        double antigo;
        double descontoAntigo;
        LinhaNova nova;
        double margem;
        QString remessa;
        QString mensagem;
        int flag;
    };
    // Percentages are taken on the old gross value: 10 of discount on 100 is 10,00 and fails
    // against 9,99, and 10 of interest on 100 fails against 0,00. With an old gross of 0 no ratio
    // exists. The save then reports 100,00 and refuses even under a margin of 1.000,00, so no
    // margin opens that case.
    const QList<Caso> casos{
        {"líquido não confere",
         100,
         0,
         {90},
         0,
         {},
         QStringLiteral("Total líquido nas Contas Antigas : 100,00\r\nTotal líquido nas Contas "
                        "Geradas : 90,00\r\nTodo e qualquer valor adicionado ou retirado do "
                        "documento deve ser discriminado em desconto/juros e/ou na "
                        "baixa/lançamento de crédito."),
         MENS_INFORMACAO},
        {"desconto acima da margem",
         100,
         0,
         {90, 10},
         9.99,
         {},
         QStringLiteral("  Total bruto nas Contas Novas : 90,00\r\n                   Perc. "
                        "desc. : 10,00\r\n         Perc. desc. permitido : 9,99"),
         MENS_INFORMACAO},
        {"juros sem margem",
         100,
         0,
         {110, 0, 10},
         0,
         {},
         QStringLiteral("                  Perc. juros. : 10,00\r\n        Perc. juros. "
                        "permitido : 0,00"),
         MENS_INFORMACAO},
        {"bruto antigo zero",
         0,
         10,
         {10},
         1000,
         {},
         QStringLiteral("Total bruto nas Contas Antigas : 0,00\r\n  Total bruto nas Contas Novas "
                        ": 10,00\r\n                  Perc. juros. : 100,00\r\n        Perc. "
                        "juros. permitido : 1.000,00"),
         MENS_INFORMACAO},
        {"remessa recusada",
         100,
         0,
         {100},
         0,
         QStringLiteral("REM0001.TXT"),
         QStringLiteral("\r\nNota Fiscal: NF%1\r\nValor: 100,00\r\nRemessa: REM0001.TXT\r\n"),
         MENS_CONFIRMACAO},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        ExecutaSQL(QStringLiteral("update usu set usu_ren_ef_desc = :0, usu_ren_ef_juros = :0"),
                   Variant(c.margem));
        // The remittance name is empty except in the last case. There the amounts agree, 100 for
        // 100, so the warning about the remittance is the only thing that can stop the save.
        const int doc = Doc(c.antigo, c.descontoAntigo, 0, c.remessa);
        TFormRenDocCReceb *f = Tela();
        Marca(f, doc);
        Nova(f, c.nova);
        // Only the remittance text contains %1; the others pass through arg unchanged. The final
        // "Prosseguir" question is not queued, so the refusal has to come before it.
        EsperaMensagem(c.mensagem.arg(doc), c.flag, c.flag == MENS_CONFIRMACAO ? mrNo : mrOk);
        f->tbGravarClick(f->tbGravar);
        EXPECT_EQ(Gravado({doc}), QStringLiteral("LA/ || - || 100.00 -"));
        EXPECT_EQ(f->QueryDocRen->RecordCount(), 1);
        // The value must still be the one typed. A save that had already turned it into the gross
        // value would leave a different number in the grid.
        EXPECT_DOUBLE_EQ(f->QueryDocRen->FieldByName(QStringLiteral("docv")).AsFloat(),
                         c.nova.valor);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        TearDown();
    }
    SetUp();
}

// A save refused inside the transaction (account 0) writes nothing and keeps the row as typed;
// the corrected retry writes the net value once. Then the refusals read under the locks: a
// document settled elsewhere after the selection, credit spent elsewhere, no "RN" type.
TEST_F(FormRenDocCRecebTest, RecusasDentroDaTransacao)
{
    // With 10 % allowed, the 10 of discount on 100 passes the balance check, and the save gets as
    // far as the account check inside the transaction.
    ExecutaSQL(QStringLiteral("update usu set usu_ren_ef_desc = 10"));
    const int doc = Doc(100);
    TFormRenDocCReceb *f = Tela();
    Marca(f, doc);
    Nova(f, {90, 10, 0, 0, 0, TipoSemCaixa, Variant(0)});
    // The order of the two answers matters: the user confirms first and the missing account is
    // reported afterwards, when the save is already writing.
    EsperaMensagem(QStringLiteral("Número de documentos a renegociar: 1. Prosseguir renegociação?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Selecione uma conta para o documento renegociado."),
                   MENS_INFORMACAO);
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(Gravado({doc}), QStringLiteral("LA/ || - || 100.00 -"));
    // 90 is the net value as typed. If the failed attempt had left the gross 100 in the row, the
    // retry would add the 10 of discount again and store 110.
    EXPECT_DOUBLE_EQ(f->QueryDocRen->FieldByName(QStringLiteral("docv")).AsFloat(), 90);
    // Only the account is corrected. Value and discount stay as the failed save left them, so the
    // 100.00:10.00 expected below also proves that the row was restored.
    f->QueryDocRen->Edit();
    f->QueryDocRen->FieldByName(QStringLiteral("doc_conta_id")).SetAsInteger(844);
    f->QueryDocRen->Post();
    Grava(f, 1);
    // The document was never linked to a title, hence "cde=0". The history holds one "RN", so
    // nothing of the refused attempt remained.
    EXPECT_EQ(Gravado({doc}),
              QStringLiteral("RN/RN || LA:100.00:10.00:0.00:0.00:1:OBS %1 h=LA cde=0 mv=- || "
                             "100.00 -")
                  .arg(doc));

    // The SQL in depoisDaSelecao plays the part of another workstation: it changes the database
    // after this screen has read its documents.
    struct Caso
    {
        const char *nome;
        LinhaNova nova;
        const char *depoisDaSelecao;
        QString mensagem;
    };
    // In the credit case 60 + 40 covers the 100 and the balance read at selection was 100, so only
    // a fresh reading, which finds 30, can refuse the 40. The last case uses the settling type
    // because that row needs a cash movement, and the movement needs the type "RN".
    const QList<Caso> casos{
        {"baixado por outro",
         {100},
         "update doc set docsta = 'BA', docdbai = now() where doctipo = 'CRC' and docsta = 'LA'",
         QStringLiteral("O Documento: N%1 está com a situação BA e não pode ser renegociado.")},
        {"antecipado por outro",
         {100},
         "update doc set docsta = 'AN' where doctipo = 'CRC' and docsta = 'LA'",
         QStringLiteral("O Documento: N%1 está com a situação AN e não pode ser renegociado.")},
        {"crédito gasto por outro",
         {60, 0, 0, 0, 40},
         "update cli set clicred = 30 where cliparcod = 5412",
         QStringLiteral("Crédito insuficiente para esse cliente.")},
        {"sem tipo RN",
         {100, 0, 0, 0, 0, TipoBaixa},
         "delete from tcxmv where tcxmvsigla = 'RN'",
         QStringLiteral("Não existe um tipo de movimentação com a sigla \"RN\".")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The fixture is still up from the part above, so the teardown comes first here and the
        // loop ends with a live fixture. The screen held in f is deleted by this call and must not
        // be used any more.
        TearDown();
        SetUp();
        const int antigo = Doc(100);
        TFormRenDocCReceb *t = Tela();
        Marca(t, antigo);
        Nova(t, c.nova);
        // The statement has to run between the typing and the save. Earlier, the selection itself
        // would see the change; later, there would be nothing left to refuse.
        ExecutaSQL(QString::fromLatin1(c.depoisDaSelecao));
        // Only the end of the question is given, as a message is matched by a part of its text.
        EsperaMensagem(QStringLiteral("Prosseguir renegociação?"), MENS_CONFIRMACAO, mrYes);
        EsperaMensagem(c.mensagem.arg(antigo));
        t->tbGravarClick(t->tbGravar);
        EXPECT_EQ(
            Inteiro(QStringLiteral("select count(*) from doc where doccod > :0"), Variant(antigo)),
            0);
        // Doc writes no history, so an empty table shows that the transaction took back every row
        // it may have written.
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from docs")), 0);
        // The status is compared with "RN" only, since two of the cases set it to "BA" or "AN"
        // themselves.
        EXPECT_NE(
            Texto(QStringLiteral("select docsta from doc where doccod = :0"), Variant(antigo)),
            QStringLiteral("RN"));
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
}

// The screen before any save: empty and disabled at opening; the proposal of the first and the
// next rows; the unticked model; the client's maximum term; the due date before today asked
// only on leaving a changed cell; the value and number filters; reselecting; instalment labels.
TEST_F(FormRenDocCRecebTest, TelaSelecaoEProposta)
{
    // The discount of 5 and the interest of 2 exist only on this document, so the totals proposed
    // further down can be traced to it.
    const int cem = Doc(100, 5, 2);
    const int cinquenta = Doc(50);
    const int milhar = Doc(1234.56);
    // Puts an apostrophe into the number, N'code. The filter below searches for that character,
    // which would break a query that pasted the text in without escaping it.
    ExecutaSQL(QStringLiteral("update doc set docnum = 'N''' || doccod where doccod = :0"),
               Variant(cinquenta));

    // The screen is opened without Tela, which would already select documents and hide the empty
    // state checked here.
    TFormRenDocCReceb *f = MostrarForm(FormRenDocCReceb);
    EXPECT_EQ(f->Caption().left(32), QStringLiteral("Renegocição de Títulos a Receber"));
    EXPECT_TRUE(f->QueryDoc->IsEmpty());
    EXPECT_FALSE(f->tbGravar->isEnabled());
    EXPECT_TRUE(f->EditCxCod->ReadOnly());

    f->CheckQData->SetChecked(true);
    struct Filtro
    {
        const char *valor;
        QString numero;
        QList<int> esperados;
    };
    // The value is typed in the Brazilian format, 1.234,56 for 1234.56. The case without filters
    // comes last on purpose: it leaves all three documents listed for the steps that follow.
    for (const Filtro &c :
         {Filtro{"1.234,56", QString(), {milhar}}, Filtro{"", QStringLiteral("'"), {cinquenta}},
          Filtro{"", QString(), {cem, cinquenta, milhar}}}) {
        SCOPED_TRACE(c.valor);
        f->EditValorAb->SetText(QString::fromLatin1(c.valor));
        f->EditDoc->SetText(c.numero);
        f->tbSelecionarClick(f->tbSelecionar);
        QList<int> listados;
        for (f->QueryDoc->First(); !f->QueryDoc->Eof(); f->QueryDoc->Next())
            listados << f->QueryDoc->FieldByName(QStringLiteral("doccod")).AsInteger();
        // The order of the grid is not checked here. Sorted by code, the documents stand in the
        // order in which they were created, as in esperados.
        std::sort(listados.begin(), listados.end());
        EXPECT_EQ(listados, c.esperados);
    }
    EXPECT_TRUE(f->tbGravar->isEnabled());

    // An unticked model is refused and adds nothing.
    ASSERT_TRUE(f->QueryDoc->Locate(QStringLiteral("doccod"), Variant(cem)));
    EsperaMensagem(QStringLiteral("Indique o Parceiro padrão para a renegociação posicionando o "
                                  "cursor no registro desejado no Grid Documentos a Renegociar."),
                   MENS_INFORMACAO);
    // The refusal comes as EAbort, which cancels the append without a second message, so the grid
    // must have no row afterwards.
    EXPECT_THROW(f->QueryDocRen->Append(), EAbort);
    EXPECT_EQ(f->QueryDocRen->RecordCount(), 0);

    // The first row proposes the selected totals, the next what is missing.
    Marca(f, cem);
    Marca(f, cinquenta);
    EXPECT_EQ(f->StatusSelect->Panels()[3].Text(), QStringLiteral("150,00"));
    // Ticking moved the cursor, and the row under it is the model for a new one, so it is put back
    // on a ticked document before the append.
    ASSERT_TRUE(f->QueryDoc->Locate(QStringLiteral("doccod"), Variant(cem)));
    f->QueryDocRen->Append();
    TQuery *q = f->QueryDocRen;
    // The proposal adds up the ticked documents: 100 + 50 = 150 in value, 5 + 0 = 5 of discount
    // and 2 + 0 = 2 of interest.
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("docv")).AsFloat(), 150);
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("docdesc")).AsFloat(), 5);
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("docjuros")).AsFloat(), 2);
    EXPECT_EQ(q->FieldByName(QStringLiteral("docdvenc")).AsDateTime().date(), Vencimento);
    EXPECT_EQ(q->FieldByName(QStringLiteral("docparc")).AsString(), QStringLiteral("1"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("doctipo")).AsString(), QStringLiteral("CRC"));
    // Lowering the value from 150 to 100 leaves 50 for the next row. The discount of 5 stays whole
    // in this one, so the next row proposes 0.
    q->FieldByName(QStringLiteral("docv")).SetAsFloat(100);
    q->FieldByName(QStringLiteral("doctccod")).SetAsInteger(TipoSemCaixa);
    q->Post();
    q->Append();
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("docv")).AsFloat(), 50);
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("docdesc")).AsFloat(), 0);
    EXPECT_EQ(q->FieldByName(QStringLiteral("docparc")).AsString(), QStringLiteral("2"));
    q->FieldByName(QStringLiteral("doctccod")).SetAsInteger(TipoSemCaixa);
    q->Post();
    EXPECT_EQ(f->StatusBar4->Panels()[3].Text(), QStringLiteral("0,00"));
    EXPECT_EQ(f->StatusBar4->Panels()[5].Text(), QStringLiteral("0,00"));

    // A due date before today asks only when the cell is left after a change; No keeps the user
    // there.
    f->DBGrid2->SetSelectedIndex(TFormRenDoc::ColVencimento);
    f->DBGrid2ColEnter(f->DBGrid2);
    q->Edit();
    // Leaving the cell unchanged must ask nothing, so no answer is queued for this call.
    f->DBGrid2ColExit(f->DBGrid2);
    q->FieldByName(QStringLiteral("docdvenc")).SetAsDateTime(QDateTime(Emissao, QTime(0, 0)));
    EsperaMensagem(QStringLiteral("). Continuar mesmo assim?"), MENS_CONFIRMACAO, mrNo);
    EXPECT_THROW(f->DBGrid2ColExit(f->DBGrid2), EAbort);
    // Discards the date just typed. Otherwise the edit would still be open when the cursor moves
    // to the last row.
    q->Cancel();

    // Labels leave gaps: a deleted row and a refused proposal use their numbers.
    q->Last();
    q->Delete();
    ExecutaSQL(QStringLiteral("update cli set clipz = 0 where cliparcod = 5412"));
    // Selecting again drops the rows typed and the ticks, so the next steps begin with an empty
    // grid.
    f->tbSelecionarClick(f->tbSelecionar);
    EXPECT_EQ(f->QueryDocRen->RecordCount(), 0);
    EXPECT_EQ(f->QuantidadeSelecionados(), 0);
    Marca(f, cem);
    // clipz 0: the model's due date passes the emission date, the proposal is refused.
    EsperaMensagem(QStringLiteral("A Data de Vencimento informada excede o prazo máximo para esse "
                                  "Cliente.\r\nDt. Emissão...:10/05/2026\r\nPrazo.........:0\r\n"
                                  "Dt. Venc. Máx.:10/05/2026\r\n"));
    EXPECT_THROW(q->Append(), EAbort);
    EXPECT_EQ(q->RecordCount(), 0);
    ExecutaSQL(QStringLiteral("insert into privesp (privespusucod, privespacao) values (5401, "
                              "'PERMITIR_RENEGOCIAR_CONTAS_RECEBER_ACIMA_PRAZO_MAXIMO_CLIENTE')"));
    // The privilege was inserted while the screen was open. Running FormCreate again makes the
    // screen take it into account, and the same append that was refused now goes through.
    f->FormCreate(f);
    q->Append();
    // The proposal refused above has used label 1 since the new selection, so this row gets 2
    // although the grid was empty.
    EXPECT_EQ(q->FieldByName(QStringLiteral("docparc")).AsString(), QStringLiteral("2"));
    q->Cancel();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Credit cells: a withdrawal above the client's balance empties the cell; "Crédito:" shows the
// balance less every withdrawal typed.
TEST_F(FormRenDocCRecebTest, CreditoDoCliente)
{
    const int doc = Doc(100);
    TFormRenDocCReceb *f = Tela();
    Marca(f, doc);
    TQuery *q = f->QueryDocRen;
    q->Append();
    q->FieldByName(QStringLiteral("docv")).SetAsFloat(60);
    q->FieldByName(QStringLiteral("doctccod")).SetAsInteger(TipoSemCaixa);
    f->DBGrid2->SetSelectedIndex(TFormRenDoc::ColCreditoBaixado);
    // Entering the column comes before the change because leaving it is judged against the value
    // it had on entry.
    f->DBGrid2ColEnter(f->DBGrid2);
    // 120 exceeds the client's 100, so the cell is emptied to null and not cut down to the
    // balance.
    q->FieldByName(QStringLiteral("docbaicredcli")).SetAsFloat(120);
    EsperaMensagem(QStringLiteral("Crédito insuficiente para esse cliente. "));
    f->DBGrid2ColExit(f->DBGrid2);
    EXPECT_TRUE(q->FieldByName(QStringLiteral("docbaicredcli")).IsNull());
    q->FieldByName(QStringLiteral("docbaicredcli")).SetAsFloat(40);
    f->DBGrid2ColExit(f->DBGrid2);
    q->Post();
    // 100 of balance less the 40 typed. The amount is only displayed at this point; the client's
    // credit changes with the save.
    EXPECT_EQ(f->StatusLanc->Panels()[5].Text(), QStringLiteral("60,00"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "&Alterar" of the title screen opens the renegotiation preset to the title and selected;
// "&Baixar" offers the settlement of a linked open document and says a settled one is settled.
TEST_F(FormRenDocCRecebTest, AlterarDoTituloEBaixar)
{
    const int doc = Doc(100);
    const int conta = Liga(doc);
    Doc(70); // another document of the client, of another invoice
    // Gives the document the title's number as its invoice. The other document keeps its own
    // invoice and has to stay out of the list, which is why exactly one row is expected below.
    ExecutaSQL(QStringLiteral("update doc set doc_notafiscal = (select cprdocnum from cpr where "
                              "cprcod = :0) where doccod = :1"),
               VarArrayOf({Variant(conta), Variant(doc)}));
    TFormCPRRec *titulo = MostrarForm(FormCPRRec);
    titulo->AbreTitulo(conta, EmpresaTeste);
    EsperaMensagem(QStringLiteral("Deseja abrir a rotina Renegociação de Contas a Receber para "
                                  "realizar a alteração?"),
                   MENS_CONFIRMACAO, mrYes);
    titulo->tbAlterar->Click();
    ASSERT_TRUE(FormRenDocCReceb);
    TFormRenDocCReceb *f = FormRenDocCReceb;
    EXPECT_EQ(f->EditDev->Text(), QString::number(ClienteRenegociacao));
    // Both ends of the period take the emission day of the title, although the title was saved
    // with the time 09:00.
    EXPECT_EQ(f->DTPVenc1->Date(), Emissao);
    EXPECT_EQ(f->DTPVenc2->Date(), Emissao);
    ASSERT_EQ(f->QueryDoc->RecordCount(), 1);
    EXPECT_EQ(f->QueryDoc->FieldByName(QStringLiteral("doccod")).AsInteger(), doc);

    EsperaMensagem(QStringLiteral("Deseja abrir a rotina Baixa de Contas a Receber para realizar "
                                  "a operação?"),
                   MENS_CONFIRMACAO, mrYes);
    f->ToolButton4Click(f->ToolButton4);
    ASSERT_TRUE(FormBaiRCReceber);
    EXPECT_EQ(FormBaiRCReceber->EditDev->Text(), QString::number(ClienteRenegociacao));
    // The settlement screen receives the document number, "N" and the code, not the invoice
    // number.
    EXPECT_EQ(FormBaiRCReceber->EditNF->Text(), QStringLiteral("N%1").arg(doc));

    // Changes the status behind the screen's back. The grid still holds the document as open, so
    // the message proves that the button reads the current status from the database.
    ExecutaSQL(QStringLiteral("update doc set docsta = 'BA' where doccod = :0"), Variant(doc));
    EsperaMensagem(QStringLiteral("Documento já baixado!"));
    f->ToolButton4Click(f->ToolButton4);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The screen with two documents ticked and two new rows, as a picture beside the test program.
TEST_F(FormRenDocCRecebTest, Imagem)
{
    const int a = Doc(100);
    const int b = Doc(50);
    // Stays unticked, so that the picture shows both kinds of row.
    Doc(80);
    TFormRenDocCReceb *f = Tela();
    Marca(f, a);
    Marca(f, b);
    Nova(f, {80});
    Nova(f, {70});
    f->resize(1280, 800);
    f->show();
    EXPECT_TRUE(f->grab().save(QDir(QCoreApplication::applicationDirPath())
                                   .filePath(QStringLiteral("FormRenDocCReceb.png"))));
}

namespace {

// The workstations and the test that starts them have to use the same number, otherwise they would
// not meet at one barrier.
constexpr int BarreiraRenegociacao = 74160;

} // namespace

// One workstation of the concurrency test, run by it as a child process of this program: on the
// database ORVALEK_ESTACAO_BANCO it selects the document ORVALEK_ESTACAO_DOC, ticks it, types one
// row of 70 using ORVALEK_ESTACAO_CREDITO of credit (the rest of 100 in value), waits at the
// barrier, saves, and prints "RESULTADO:" followed by "OK" or the refusal.
TEST(FormRenDocEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    // In a normal run of the program no database name is set and the test skips itself. It does
    // not use the fixture, whose SetUp would clear the rows the parent has prepared.
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    TScriptedDialogs dialogs;
    // Failures of the dialog script are silenced in the child. The parent judges the outcome by
    // the printed result alone.
    dialogs.OnFailure = [](const QString &) {};
    ConectaEstacaoTeste(banco, Usuario);
    const int doc = qgetenv("ORVALEK_ESTACAO_DOC").toInt();
    const double credito = qgetenv("ORVALEK_ESTACAO_CREDITO").toDouble();
    QString resultado = QStringLiteral("OK");
    // Any text other than the final question counts as a refusal and replaces "OK" as the result.
    const auto responde = [&resultado](TForm &mens) {
        if (mens.DialogText().contains(QStringLiteral("Prosseguir renegociação?")))
            return mrYes;
        resultado = mens.DialogText();
        return mrOk;
    };
    // Two answers are queued, one for the question and one for a possible refusal. A station that
    // saves leaves the second unused.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), responde);
    dialogs.AnswerForm(QStringLiteral("TFormMens"), responde);
    try {
        TFormRenDocCReceb *f = MostrarForm(FormRenDocCReceb);
        f->CheckQData->SetChecked(true);
        f->EditDev->SetText(QString::number(ClienteRenegociacao));
        f->EditCxCod->SetText(QString::number(CaixaBanco));
        f->tbSelecionarClick(f->tbSelecionar);
        if (!f->QueryDoc->Locate(QStringLiteral("doccod"), Variant(doc)))
            throw Exception(QStringLiteral("documento não listado"));
        f->DBGrid1->SetSelectedIndex(0);
        f->DBGrid1DblClick(f->DBGrid1);
        TQuery *q = f->QueryDocRen;
        q->Append();
        // Value and credit always add up to the 100 of the document: 100 + 0 in the first round,
        // 70 + 30 in the second.
        q->FieldByName(QStringLiteral("docv")).SetAsFloat(100 - credito);
        q->FieldByName(QStringLiteral("docbaicredcli")).SetAsFloat(credito);
        q->FieldByName(QStringLiteral("doctccod")).SetAsInteger(TipoSemCaixa);
        q->Post();
        // The wait stands after all reading and typing. Both stations therefore hold the old
        // status and balance when they start to save, and only the checks under the locks can tell
        // them apart.
        estacoes_teste::EsperaBarreira(dbvux(), BarreiraRenegociacao);
        f->tbGravarClick(f->tbGravar);
        delete f;
    } catch (const Exception &e) {
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two workstations renegotiating one document at once: one saves, the other gets the situation
// text and writes nothing. Then two documents and both stations using the client's last 30 of
// credit: one is refused.
TEST_F(FormRenDocCRecebTest, DuasEstacoes)
{
    const int doc = Doc(100);
    // Both stations get this same environment, so they compete for a single document and use no
    // credit.
    const QMap<QString, QString> estacao{
        {QStringLiteral("ORVALEK_ESTACAO_DOC"), QString::number(doc)},
        {QStringLiteral("ORVALEK_ESTACAO_CREDITO"), QStringLiteral("0")}};
    QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("FormRenDocEstacao.Estacao"), BarreiraRenegociacao, {estacao, estacao});
    // A refusal comes as the message box's text (after the login's line).
    resultados.sort();
    ASSERT_EQ(resultados.size(), 2);
    // The refusal may carry the login's line in front, so only its end is compared. The "RN" in it
    // is the status the winning station has just written.
    EXPECT_TRUE(resultados[0].endsWith(
        QStringLiteral("O Documento: N%1 está com a situação RN e não pode ser renegociado.")
            .arg(doc)))
        << resultados[0].toStdString();
    EXPECT_EQ(resultados[1], QStringLiteral("OK"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from doc where doccod > :0"), Variant(doc)),
              1);
    // One history row for the old document: the losing station left no second "RN".
    EXPECT_EQ(
        Inteiro(QStringLiteral("select count(*) from docs where docsdoccod = :0"), Variant(doc)),
        1);

    // Exactly the amount one station needs. Each takes a different document below, so the credit
    // is all they compete for.
    ExecutaSQL(QStringLiteral("update cli set clicred = 30 where cliparcod = 5412"));
    const int um = Doc(100);
    const int outro = Doc(100);
    QList<QMap<QString, QString>> ambientes;
    for (const int d : {um, outro})
        ambientes << QMap<QString, QString>{
            {QStringLiteral("ORVALEK_ESTACAO_DOC"), QString::number(d)},
            {QStringLiteral("ORVALEK_ESTACAO_CREDITO"), QStringLiteral("30")}};
    resultados = estacoes_teste::RodaEstacoes(QStringLiteral("FormRenDocEstacao.Estacao"),
                                              BarreiraRenegociacao, ambientes);
    // Either station may finish first, so the results are sorted and the refusal is expected ahead
    // of "OK".
    resultados.sort();
    ASSERT_EQ(resultados.size(), 2);
    EXPECT_TRUE(resultados[0].endsWith(QStringLiteral("Crédito insuficiente para esse cliente.")))
        << resultados[0].toStdString();
    EXPECT_EQ(resultados[1], QStringLiteral("OK"));
    // The 30 were taken once: the balance is 0 and not negative, and the ledger has one row, the
    // first round having used no credit.
    EXPECT_EQ(Texto(QStringLiteral("select clicred || ' ' || (select count(*) from clicred) from "
                                   "cli where cliparcod = 5412")),
              QStringLiteral("0.00 1"));
}
