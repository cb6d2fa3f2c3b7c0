// The protest screens offscreen against the test database: TFormProtesta (the field report, the
// marks and the total, a protest without date, the reversal keeping the wallet, the letter's
// request) and TFormEstProtesto (the statuses taken back, what is listed).
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/BaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "core/grids/GridCustomizado.h"
#include "finance/documents/FormEstProtesto.h"
#include "finance/documents/FormProtesta.h"
#include "finance/documents/RegistroTelasDocumentos.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"

namespace {

using namespace BaixaTeste;

// Fixture for both protest screens. Titulo puts receivables in the database, Abre opens a screen
// through its menu entry, Vai and Digita act on the screen's list, and Protesto reads the result
// back from the database, so a test can tell what is only typed from what is saved.
class FormProtestaTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        Cadastros();
        // The conflict clause lets the suite run again over clients that are already there. Their
        // names matter, because the missing-fields warning is compared with them word for word.
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (5411, 'ALFA "
                                  "COMERCIO'), (5412, 'BETA MERCADO') on conflict do nothing"));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // The save records this user, and ProtestoEstornoECarta reads it back from
        // docprotestousuparcod.
        Sessao.CodigoUsuario = Usuario;
        Limpa();
        // The wallets are rebuilt for each test with just codes 1 and 3, the two that the tests
        // type into doc_cart_codigo.
        ExecutaSQL(QStringLiteral("delete from carteiras"));
        ExecutaSQL(QStringLiteral("insert into carteiras (cart_codigo, cart_descricao) values "
                                  "(1, 'CARTEIRA'), (3, 'JURIDICO')"));
        // The registry is emptied and then filled with the document screens. Abre depends on this,
        // since it looks up its action by menu item.
        LimpaRegistroTelas();
        RegistrarTelasDocumentos();
    }

    void TearDown() override
    {
        // The screens are held by QPointer, which turns null when its object dies, so deleting the
        // one a test did not open does nothing. Both go before the base class tears down.
        delete FormProtesta.data();
        delete FormEstProtesto.data();
        ValidacaoTest::TearDown();
    }

    // An open receivable of the client, due 2026-03-10, without payment date.
    static int Titulo(double valor, int cliente = 5411, const char *status = "LA")
    {
        const int doc = Documento(status, valor);
        // Several values set here come back in later expectations: docparc '1' is the instalment
        // in "4455-1", while docdlan of 5 March and user 5401 are what a title without history
        // shows after its reversal in EstornoSituacoes.
        ExecutaSQL(QStringLiteral("update doc set docdevparcod = :0, docdvenc = '2026-03-10', "
                                  "docdlan = '2026-03-05', docdpag = null, docfunparcod = 5401, "
                                  "docparc = '1' where doccod = :1"),
                   VarArrayOf({Variant(cliente), Variant(doc)}));
        return doc;
    }

    // Opens a screen as the menu does. The action fills the global pointer passed as `tela`, so
    // that pointer is read only after the action has run.
    template <class T> static T *Abre(const char *item, QPointer<T> &tela)
    {
        auto acao = AcaoItemMenuClassico(QString::fromLatin1(item));
        // EXPECT rather than ASSERT, because a fatal GoogleTest assertion can only be used in a
        // function that returns void.
        EXPECT_TRUE(bool(acao));
        acao();
        tela->CheckQData->SetChecked(true);
        return tela.data();
    }

    // Moves the list's cursor to a document. Edits and double clicks work on the current row, so
    // this comes before them whenever the cursor may be elsewhere.
    static void Vai(TQuery *q, int doc)
    {
        ASSERT_TRUE(q->Locate(QStringLiteral("doccod"), Variant(doc)));
    }

    // Types the row's protest columns (an invalid date leaves it empty).
    static void Digita(TQuery *q, int doc, const Variant &valor, const QString &orgao,
                       const Variant &carteira)
    {
        // Post finishes the edit in the list alone; the doc row is written later by tbGravarClick.
        // A null Variant or an empty office leaves that field missing for the checks before
        // saving. The cursor stays on this row afterwards.
        Vai(q, doc);
        q->Edit();
        q->FieldByName(QStringLiteral("doc_valor_protesto")).SetValue(valor);
        q->FieldByName(QStringLiteral("doc_orgao_protesto")).SetValue(Variant(orgao));
        q->FieldByName(QStringLiteral("doc_cart_codigo")).SetValue(carteira);
        q->Post();
    }

    static QString Protesto(int doc)
    {
        // Gives date, value, office and wallet in that order, with "-" for a null. Without
        // coalesce a single null would make the whole concatenation null. A title saved without a
        // date reads "- 80.00 1 OFICIO 3".
        return Texto("select coalesce(to_char(docprotestodt, 'DD/MM'), '-') || ' ' || "
                     "coalesce(doc_valor_protesto::text, '-') || ' ' || "
                     "coalesce(doc_orgao_protesto, '-') || ' ' || coalesce(doc_cart_codigo::text, "
                     "'-') from doc where doccod = :0",
                     Variant(doc));
    }
};

} // namespace

// The marks and the total: all by the title, one off by double click, all off; a typed protest
// date marks its row and adds its value, clearing it unmarks; the invoice shows its instalment.
TEST_F(FormProtestaTest, MarcacaoETotal)
{
    const int a = Titulo(100);
    const int b = Titulo(50.25, 5412);
    // A settled title that must stay out of the list, hence two rows below and not three.
    Titulo(10, 5411, "BA");
    TFormProtesta *f = Abre("finrecprotesto", FormProtesta);
    EXPECT_TRUE(f->Caption().startsWith(QStringLiteral("Protesto de Títulos - [")));
    f->Seleciona();
    ASSERT_EQ(f->QueryDoc->RecordCount(), 2);
    EXPECT_EQ(f->QueryDoc->FieldByName(QStringLiteral("doc_notafiscal")).AsString(),
              QStringLiteral("4455-1"));
    // One user action and the total expected after it. The steps are a chain: each starts from the
    // marks and the cursor position left by the one before, so they cannot be reordered.
    struct Passo
    {
        const char *nome;
        std::function<void()> acao;
        const char *total;
    };
    TColumn *marca = f->DBGrid1->Columns().Items(0);
    // The totals run 100 + 50,25 = 150,25, then 100,00 without b, then zero, then b's 50,25 alone,
    // then zero. The third step clicks the title while a is still marked and b is not, and expects
    // everything off, not everything on.
    const QList<Passo> passos{
        {"all by the title", [&] { f->DBGrid1TitleClick(marca); }, "150,25"},
        {"one off by double click", [&] { Vai(f->QueryDoc, b), f->DBGrid1DblClick(f->DBGrid1); },
         "100,00"},
        {"all off by the title", [&] { f->DBGrid1TitleClick(marca); }, "00,00"},
        {"a typed date marks",
         [&] {
             Vai(f->QueryDoc, b);
             f->QueryDoc->Edit();
             f->QueryDoc->FieldByName(QStringLiteral("docprotestodt"))
                 .SetAsDateTime(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
             f->QueryDoc->Post();
         },
         "50,25"},
        {"clearing it unmarks",
         [&] {
             // No Vai is needed, as the cursor is still on b from the previous step.
             f->QueryDoc->Edit();
             f->QueryDoc->FieldByName(QStringLiteral("docprotestodt")).Clear();
             f->QueryDoc->Post();
         },
         "00,00"},
    };
    for (const Passo &p : passos) {
        SCOPED_TRACE(p.nome);
        p.acao();
        EXPECT_EQ(f->StatusBar1->Panels()[1].Text(), QString::fromLatin1(p.total));
    }
    // Still on b: its own mark must be empty too, not just the total.
    EXPECT_EQ(f->QueryDoc->FieldByName(QStringLiteral("check")).AsString().trimmed(), QString());
    (void)a;
}

// "&Protestar": nothing marked, two titles missing fields (one warning naming both clients, one
// line per field, nothing written), then value, office and wallet without date: saved and still
// "Não Protestado"; with "Protestado" the reversal keeps the wallet and the letter's request
// lists the marked codes after 0.
TEST_F(FormProtestaTest, ProtestoEstornoECarta)
{
    const int a = Titulo(100);
    const int b = Titulo(50, 5412);
    TFormProtesta *f = Abre("finrecprotesto", FormProtesta);
    f->Seleciona();
    // The expected message is queued before the click, because the dialog is answered while the
    // click runs.
    EsperaMensagem(QStringLiteral("Selecione ao menos um título."), MENS_INFORMACAO);
    f->tbGravarClick(f->tbGravar);

    // Title a lacks only the office, and b lacks both value and wallet, so the warning has one
    // line under the first client and two under the second.
    Digita(f->QueryDoc, a, Variant(80.0), QString(), Variant(1));
    Digita(f->QueryDoc, b, Variant::Null(), QStringLiteral("CARTORIO"), Variant::Null());
    f->DBGrid1TitleClick(f->DBGrid1->Columns().Items(0));
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) {
        QString texto = mens.DialogText();
        // Carriage returns are dropped so that the text can be compared with plain line feeds.
        texto.remove(u'\r');
        EXPECT_TRUE(texto.endsWith(QStringLiteral(
            "\n* Na linha \"ALFA COMERCIO\":\n      -informe o campo: Órgão.Protesto\n* Na "
            "linha \"BETA MERCADO\":\n      -informe o campo: Vl.Protesto\n      -informe o "
            "campo: Cód.Carteira")))
            << texto.toStdString();
        EXPECT_EQ(mens.Caption(), QStringLiteral("Mensagem de Advertência"));
        return int(mrOk);
    });
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(Protesto(a), QStringLiteral("- - - -"));

    Digita(f->QueryDoc, a, Variant(80.0), QStringLiteral("1 OFICIO"), Variant(3));
    // Digita left the cursor on a, so it moves to b before the double click that unmarks it. Only
    // a stays marked, and the question counts 1.
    Vai(f->QueryDoc, b);
    f->DBGrid1DblClick(f->DBGrid1);
    EsperaMensagem(QStringLiteral("Número de títulos a protestar: 1. Prosseguir protesto?"),
                   MENS_CONFIRMACAO, mrYes);
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(Protesto(a), QStringLiteral("- 80.00 1 OFICIO 3"));
    EXPECT_EQ(Inteiro("select docprotestousuparcod from doc where doccod = :0", Variant(a)),
              Usuario);
    EXPECT_EQ(f->QueryDoc->RecordCount(), 2); // still "Não Protestado"

    // The save left the protest date empty, so it is set directly in the database to bring the
    // title under the other situation.
    ExecutaSQL(QStringLiteral("update doc set docprotestodt = '2026-04-01 10:00' where doccod = "
                              ":0"),
               Variant(a));
    f->CBSituacao->SetItemIndex(1);
    f->CBSituacaoChange(f->CBSituacao);
    f->CheckQDataProt->SetChecked(true);
    f->Seleciona();
    // The same button protests or reverses, depending on the situation chosen.
    EXPECT_EQ(f->tbGravar->Caption(), QStringLiteral("&Estornar"));
    ASSERT_EQ(f->QueryDoc->RecordCount(), 1);
    f->DBGrid1DblClick(f->DBGrid1);
    EsperaMensagem(QStringLiteral("Número de títulos a estornar: 1. Prosseguir com estorno?"),
                   MENS_CONFIRMACAO, mrYes);
    f->tbGravarClick(f->tbGravar);
    // The reversal clears date, value and office; wallet 3 remains.
    EXPECT_EQ(Protesto(a), QStringLiteral("- - - 3"));
    EXPECT_EQ(f->QueryDoc->RecordCount(), 0);

    // The letter: titles 5, 9 and 12 protested and marked.
    Limpa();
    QList<int> codigos;
    // The codes are created out of order, and each due date is 1 March plus the code in days: 5
    // falls on 6 March, 9 on 10 March and 12 on 13 March. Order by due date and order by code
    // therefore agree with the 5,9,12 expected in the request.
    for (const int codigo : {12, 5, 9}) {
        const int doc = Titulo(10);
        ExecutaSQL(
            QStringLiteral("update doc set doccod = :0, docprotestodt = '2026-04-01', "
                           "docdvenc = '2026-03-01'::date + cast(:0 as integer) where doccod = :1"),
            VarArrayOf({Variant(codigo), Variant(doc)}));
    }
    f->Seleciona();
    EsperaMensagem(QStringLiteral("Selecione ao menos um título."));
    f->ImprCartaProtestoClick(f->ImprCartaProtesto);
    f->DBGrid1TitleClick(f->DBGrid1->Columns().Items(0));
    const TRelatorioVisualizador carta = f->CartaProtesto();
    EXPECT_EQ(carta.Relatorio(), QStringLiteral("ov_carta_protesto"));
    EXPECT_EQ(carta.Parametros().last(), QStringLiteral("P_DOCCOD=0,5,9,12"));
    f->resize(1300, 720);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormProtesta.png")).isEmpty());
}

// "Estorno de Protestos": the protest statuses of open receivables are listed (not a settled
// one, not a payable); the save brings them back to "LA" by their history, deletes the protest
// rows and writes no payment date.
TEST_F(FormProtestaTest, EstornoSituacoes)
{
    const int pt = Titulo(100, 5411, "PT");
    // The "LA" row has its own date and user 5411, unlike the later rows of 5401, so the result
    // shows whether the reversal took both from that row.
    ExecutaSQL(QStringLiteral("insert into docs (docsdocempparcod, docsdoccod, docsdocsta, docsd, "
                              "docsfunparcod) values (5001, :0, 'LA', '2026-03-10 15:00', 5411), "
                              "(5001, :0, 'EP', '2026-03-11', 5401), (5001, :0, 'PT', "
                              "'2026-03-12', 5401)"),
               Variant(pt));
    // This title gets no history rows, which covers the reversal when there is nothing to go back
    // to.
    const int ne = Titulo(40, 5412, "NE");
    const int baixado = Titulo(30, 5412, "PT");
    ExecutaSQL(QStringLiteral("update doc set docdbai = now() where doccod = :0"),
               Variant(baixado));
    const int pagar = Documento("PT", 20, TipoLancaCaixa, {}, "CPF");
    TFormEstProtesto *f = Abre("FinRecEstprotesto", FormEstProtesto);
    EXPECT_TRUE(f->Caption().startsWith(QStringLiteral("Estorno de Protestos - [")));
    f->Seleciona();
    QList<int> listados;
    for (f->QueryDoc->First(); !f->QueryDoc->Eof(); f->QueryDoc->Next())
        listados << f->QueryDoc->FieldByName(QStringLiteral("doccod")).AsInteger();
    // Compares the order as well as the content, so the settled title and the payable must both be
    // absent.
    EXPECT_EQ(listados, QList<int>({pt, ne}));
    (void)pagar;
    EsperaMensagem(QStringLiteral("Selecione ao menos um documento."), MENS_INFORMACAO);
    f->tbGravarClick(f->tbGravar);
    f->DBGrid1TitleClick(f->DBGrid1->Columns().Items(0));
    EXPECT_EQ(f->StatusBar1->Panels()[1].Text(), QStringLiteral("140,00"));
    f->resize(1300, 720);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormEstProtesto.png")).isEmpty());
    EsperaMensagem(QStringLiteral("Número de documentos a Estornar: 2. Prosseguir com Estorno?"),
                   MENS_CONFIRMACAO, mrYes);
    f->tbGravarClick(f->tbGravar);
    // Each title reads code:status:status date:user:payment date:remaining history. The first
    // returns to 10/03 and user 5411 with only its "LA" row left; the second shows 05/03 and 5401,
    // the values Titulo gave it, and no history.
    EXPECT_EQ(Texto("select string_agg(doccod || ':' || docsta || ':' || to_char(docdsta, "
                    "'DD/MM') || ':' || docfunparcod || ':' || coalesce(docdpag::text, '-') || "
                    "':' || coalesce((select string_agg(docsdocsta, ',') from docs where "
                    "docsdoccod = doccod), '-'), ' ' order by doccod) from doc where doccod in "
                    "(:0, :1)",
                    VarArrayOf({Variant(pt), Variant(ne)})),
              QStringLiteral("%1:LA:10/03:5411:-:LA %2:LA:05/03:5401:-:-").arg(pt).arg(ne));
    // Both titles are "LA" now, so the list read again after the save is empty.
    EXPECT_EQ(f->QueryDoc->RecordCount(), 0);
}
