// The bordereau of documents offscreen against the test database: the selection of documents
// without bordereau (NULL or 0), the save linking the marked ones, "BorderoDoc.RAV" as a real
// PDF, the deletion freeing them, and two stations linking one document.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/BaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "core/grids/GridCustomizado.h"
#include "core/printing/DMImpressao.h"
#include "finance/documents/FormBorDoc.h"
#include "finance/documents/RegistroTelasDocumentos.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportDocument.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/TestDatabase.h"

#include <QTemporaryDir>

namespace {

using namespace BaixaTeste;

// Drives the real bordereau form against the test database and checks both what the form shows and
// what reaches the tables bordero and doc. SetUp empties bordero and detaches the documents, so a
// test can read its bordereau without naming a code. Doc creates candidate documents, Novo brings
// the form to a filled new bordereau, Listados reads the codes in its list and Vinculos the stored
// links. Expected dialogs are queued before the handler call that raises them. The form is reached
// through the global pointer FormBorDoc, which TearDown deletes.
class FormBorDocTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the one of the base class, so the base's suite preparation
        // runs just because it is called here.
        ValidacaoTest::SetUpTestSuite();
        Cadastros();
        // The conflict clauses let the rows survive from an earlier run. 5421 and 5422 serve as
        // recipients of bordereaux, 5423 as the party stored in docdevparcod.
        for (const char *sql :
             {"insert into par (parcod, pardes) values (5421, 'CARLOS REPRESENTANTE'), (5422, "
              "'PAULO MOTORISTA'), (5423, 'CLIENTE BOM') on conflict do nothing",
              "insert into rca (rcaparcod) values (5421) on conflict do nothing",
              "insert into mot (motparcod) values (5422) on conflict do nothing"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        // Links go before the bordereaux they point at, so no document keeps the code of a deleted
        // row.
        ExecutaSQL(QStringLiteral("update doc set docbordcod = null"));
        ExecutaSQL(QStringLiteral("delete from bordero"));
        Limpa();
        // Novo opens the form through the menu action FinCRBordDoc, so the registration must be in
        // place before a test calls it.
        LimpaRegistroTelas();
        RegistrarTelasDocumentos();
    }

    void TearDown() override
    {
        // The form goes before the base tears down what it may still use. Deleting a null pointer
        // does nothing, so a test that never opened the form passes here too.
        delete FormBorDoc.data();
        ValidacaoTest::TearDown();
    }

    // Returns the code of a new unpaid document with fixed dates. The type is a parameter because
    // the selection depends on it: "CRC" documents are listed, a "CPF" one is not.
    static int Doc(double valor, const char *doctipo = "CRC")
    {
        const int doc = Documento("LA", valor, TipoLancaCaixa, {}, doctipo);
        ExecutaSQL(QStringLiteral("update doc set docdevparcod = 5423, docdvenc = '2026-03-10', "
                                  "docdlan = '2026-03-01', docdpag = null where doccod = :0"),
                   Variant(doc));
        return doc;
    }

    // The screen with a new bordereau for `destinatario` and the free documents selected.
    TFormBorDoc *Novo(int destinatario)
    {
        // A form already open is reused, so a pointer returned by an earlier call stays valid
        // after a second one.
        if (!FormBorDoc) {
            auto acao = AcaoItemMenuClassico(QStringLiteral("FinCRBordDoc"));
            EXPECT_TRUE(bool(acao));
            acao();
        }
        TFormBorDoc *f = FormBorDoc.data();
        // The new bordereau must be started first: it puts QBordero into insert state, in which
        // the two fields can be filled.
        f->tbNovoClick(f->tbNovo);
        f->QBordero->FieldByName(QStringLiteral("bordrespparcod")).SetAsInteger(destinatario);
        f->QBordero->FieldByName(QStringLiteral("bordobs")).SetAsString(QStringLiteral("ROTA 7"));
        f->CheckQData->SetChecked(true);
        f->bbSelClick(f->bbSel);
        return f;
    }

    // Walks the dataset to its end and goes back to the first row. The current row is therefore
    // lost, and a caller that needs a given document must locate it afterwards.
    static QList<int> Listados(TFormBorDoc *f)
    {
        QList<int> codigos;
        for (f->QueryDoc->First(); !f->QueryDoc->Eof(); f->QueryDoc->Next())
            codigos << f->QueryDoc->FieldByName(QStringLiteral("doccod")).AsInteger();
        f->QueryDoc->First();
        return codigos;
    }

    // One string for the whole table, such as "10:7 11:null" for document 10 in bordereau 7 and 11
    // never linked. An empty table gives "-", since string_agg over no rows is null.
    static QString Vinculos()
    {
        return Texto("select coalesce(string_agg(doccod || ':' || coalesce(docbordcod::text, "
                     "'null'), ' ' order by doccod), '-') from doc");
    }
};

} // namespace

// Nothing marked: the message and no bordereau. Three documents of 100,00, 50,00 and 25,50 (the
// program's own, docbordcod NULL) saved on the new code with a driver as recipient; the printout
// passes 3 and 175,50 and lists them; a linked document is not listed again; the deletion leaves
// "EX" and frees the documents (0), which are listed again.
TEST_F(FormBorDocTest, GravaImprimeExclui)
{
    const int a = Doc(100);
    const int b = Doc(50);
    const int c = Doc(25.5);
    // Its code is not kept; the checks below address it as c + 1, which relies on codes being
    // given out consecutively.
    Doc(70, "CPF");
    TFormBorDoc *f = Novo(5422);
    EXPECT_TRUE(f->Caption().startsWith(QStringLiteral("Borderô de Documentos - [")));
    ASSERT_EQ(Listados(f), QList<int>({a, b, c}));
    EsperaMensagem(QStringLiteral("Selecione pelo menos um documento!"));
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(Inteiro("select count(*) from bordero"), 0);

    // A click on the title of the first column marks all three rows: 100 + 50 + 25,50 = 175,50.
    f->DBGrid1TitleClick(f->DBGrid1->Columns().Items(0));
    EXPECT_EQ(f->StatusDoc->Panels()[1].Text(), QStringLiteral("3"));
    EXPECT_EQ(f->StatusDoc->Panels()[3].Text(), QStringLiteral("175,50"));
    // The double click toggles the current row, so the cursor is moved to c first. Without it
    // 175,50 drops to 150,00; the second double click below marks it again for the save.
    ASSERT_TRUE(f->QueryDoc->Locate(QStringLiteral("doccod"), Variant(c)));
    f->DBGrid1DblClick(f->DBGrid1);
    EXPECT_EQ(f->StatusDoc->Panels()[1].Text(), QStringLiteral("2"));
    EXPECT_EQ(f->StatusDoc->Panels()[3].Text(), QStringLiteral("150,00"));
    EXPECT_EQ(f->StatusDoc->Panels()[5].Text(), QStringLiteral("150,00"));
    f->DBGrid1DblClick(f->DBGrid1);
    f->tbGravarClick(f->tbGravar);
    const int codigo = Inteiro("select max(bordcod) from bordero");
    EXPECT_EQ(Texto("select bordsta || ':' || bordrespparcod || ':' || bordcadusuparcod || ':' || "
                    "bordacao || ':' || bordobs from bordero"),
              QStringLiteral("AA:5422:%1:INSERÇÃO DE BORDERÔ:ROTA 7").arg(Usuario));
    // The successive arg calls fill all three %4 with the new code, and the unlisted "CPF"
    // document stays null.
    EXPECT_EQ(
        Vinculos(),
        QStringLiteral("%1:%4 %2:%4 %3:%4 %5:null").arg(a).arg(b).arg(c).arg(codigo).arg(c + 1));
    EXPECT_EQ(f->QBordero->State(), dsBrowse);
    EXPECT_EQ(Listados(f), QList<int>({a, b, c}));

    // The display hook is swapped for one that collects the report. It is put back before the
    // ASSERT, which leaves the test on failure and would otherwise leave a hook pointing at a dead
    // local list.
    QList<TReportDocument> mostrados;
    const auto anterior = TDMImpressao::MostraRelatorio;
    TDMImpressao::MostraRelatorio = [&mostrados](const TReportDocument &d) { mostrados << d; };
    f->tbImprimirClick(f->tbImprimir);
    TDMImpressao::MostraRelatorio = anterior;
    ASSERT_EQ(mostrados.size(), 1);
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("BorderoDoc.pdf"));
    mostrados.first().SaveToPdf(pdf);
    const QString texto = PdfProbe::Text(pdf);
    for (const QString &esperado :
         {QStringLiteral("BORDERÔ DE DOCUMENTOS"), QStringLiteral("PAULO MOTORISTA"),
          QStringLiteral("CAIXA ANA"), QStringLiteral("Quantidade de títulos: 3"),
          QStringLiteral("Valor total: 175,50"), QStringLiteral("N%1").arg(a),
          QStringLiteral("N%1").arg(c), QStringLiteral("25,50")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString();
    f->resize(1300, 760);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormBorDoc.png")).isEmpty());

    // The three are linked now and the fourth has the wrong type, so nothing is left to list.
    // Cancel then drops the unsaved bordereau before the stored one is loaded.
    Novo(5421);
    EXPECT_TRUE(Listados(f).isEmpty());
    f->QBordero->Cancel();

    f->MostraBordero(codigo);
    EsperaMensagem(QStringLiteral("Tem certeza que deseja excluir esse borderô?"), MENS_CONFIRMACAO,
                   mrYes);
    EsperaMensagem(QStringLiteral("Borderô excluido com sucesso!"), MENS_INFORMACAO);
    f->tbExcluirClick(f->tbExcluir);
    // The row is kept and marked "EX" with the user who did it. Freed documents hold 0 while the
    // one never linked stays null, and the last listing shows that 0 counts as free.
    EXPECT_EQ(Texto("select bordsta || ':' || bordaltusuparcod from bordero"),
              QStringLiteral("EX:%1").arg(Usuario));
    EXPECT_EQ(Vinculos(), QStringLiteral("%1:0 %2:0 %3:0 %4:null").arg(a).arg(b).arg(c).arg(c + 1));
    Novo(5421);
    EXPECT_EQ(Listados(f), QList<int>({a, b, c}));
}

// Another station links a listed document to its own bordereau first: this save is refused by
// the document's number, writes no bordereau and links nothing, and the bordereau is still being
// typed.
TEST_F(FormBorDocTest, DocumentoDeOutroBordero)
{
    const int a = Doc(100);
    const int b = Doc(50);
    TFormBorDoc *f = Novo(5421);
    // Both rows are marked before the other station acts, so the form goes into the save with a
    // selection that is out of date.
    f->DBGrid1TitleClick(f->DBGrid1->Columns().Items(0));
    {
        // One statement on a second connection inserts the bordereau and links b to its new code.
        TQuery outra(&TestDatabase::OutraEstacao());
        outra.SQL().SetText(QStringLiteral(
            "with b as (insert into bordero (bordrespparcod, bordsta) values (5422, 'AA') "
            "returning bordcod) update doc set docbordcod = (select bordcod from b) where doccod "
            "= :d"));
        outra.ParamByName(QStringLiteral("d")).SetAsInteger(b);
        outra.ExecSQL();
    }
    const int outroBordero = Inteiro("select bordcod from bordero");
    // The answer function checks the text while the dialog is open. Carriage returns are removed
    // so that the comparison needs plain line feeds, and just the end of the text is compared.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [b](TForm &mens) {
        QString texto = mens.DialogText();
        texto.remove(u'\r');
        EXPECT_TRUE(texto.endsWith(QStringLiteral("Houve um problema com a gravação desse "
                                                  "borderô!\nO documento N%1 já pertence a outro "
                                                  "borderô.")
                                       .arg(b)))
            << texto.toStdString();
        return int(mrOk);
    });
    f->tbGravarClick(f->tbGravar);
    // The one bordereau is the other station's. Document a was still free, yet it stays null: one
    // refused document stops the whole save.
    EXPECT_EQ(Inteiro("select count(*) from bordero"), 1);
    EXPECT_EQ(Vinculos(), QStringLiteral("%1:null %2:%3").arg(a).arg(b).arg(outroBordero));
    EXPECT_EQ(f->QBordero->State(), dsInsert);
    EXPECT_EQ(f->QBordero->FieldByName(QStringLiteral("bordrespparcod")).AsInteger(), 5421);
}
