// The promissory note print screen offscreen against the test database: the union of open
// instalments and documents with its filters and orders, the marks, the report request, the text
// print through the printer dialog into "Promissoria.txt", and the export.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/grids/GridCustomizado.h"
#include "core/printing/FormExportaArq.h"
#include "core/printing/FormImpressoras.h"
#include "core/printing/RelatorioJasper.h"
#include "core/system/UtilSistema.h"
#include "finance/documents/FormImprPromissoria.h"
#include "finance/documents/RegistroTelasDocumentos.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"
#include "testsupport/DemoTestSupport.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// The SQL below spells the same 88361 as a literal, so changing only this constant would make the
// screen filter on a client that owns no rows.
constexpr int ClientePromissoria = 88361;

// Fixture whose parties, collection type, loading and invoice are inserted once for the suite,
// while each test adds its own documents or instalments. A test normally calls Tela() for the
// screen, Seleciona() to run a listing and Coluna() to read one column back in grid order.
class FormImprPromissoriaTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        TestDatabase::CarregaDemo();
        // "on conflict do nothing" lets the suite run again on a database that already holds these
        // rows. A row already there keeps its old values, so editing a literal here has no effect
        // until that row is deleted.
        for (const char *sql : {
                 "insert into par (parcod, pardes, parfan, parcnpjcpf) values (88361, 'MERCADO "
                 "PROMISSORIA LTDA', 'PROMISSORIA', '12345678909'), (88362, 'JOAO VENDEDOR', "
                 "'JOAO', '') on conflict do nothing",
                 "insert into cli (cliparcod, cliruacob, clibaicob, climuncodcob, cliloccod) "
                 "values (88361, 'RUA DA NOTA 5', 'CENTRO', 3550308, 1) on conflict do nothing",
                 "insert into rca (rcaparcod) values (88362) on conflict do nothing",
                 "insert into tc (tccod, tcdes, tctdoc) values (88371, 'PROMISSORIA', "
                 "'NP') on conflict do nothing",
                 "insert into car (carcod, carempparcod) values (88381, 5001) on conflict do "
                 "nothing",
                 "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfcarcod, "
                 "nfpvcarcod) values (88391, 5001, 88361, 88391, '1', 88381, 88381) on conflict "
                 "do nothing",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // Instalments go before the accounts that own them. Accounts are cleared by code range,
        // which new calls to Parcela() must stay within; documents are cleared by client, because
        // the tests give them low codes such as 9 and 15.
        for (const char *sql : {"delete from cprpg where cprpgcprcod between 88300 and 88399",
                                "delete from cpr where cprcod between 88300 and 88399",
                                "delete from doc where docdevparcod = 88361"})
            ExecutaSQL(QString::fromUtf8(sql));
        // Registering follows the clearing, since Tela() looks up its menu action in this
        // registry.
        LimpaRegistroTelas();
        RegistrarTelasDocumentos();
    }

    void TearDown() override
    {
        // Deleting is harmless when a test opened no screen, as the pointer is then null. The next
        // test's Tela() relies on finding it null to open a fresh one.
        delete FormImprPromissoria.data();
        ValidacaoTest::TearDown();
    }

    // An open receivable document of the client.
    static void Documento(int codigo, const QString &nota, const QString &parcela = QString())
    {
        // Value and dates are the same for every document, so neither can explain the order of a
        // listing. Without `parcela` the listed number is the bare note, "200" rather than
        // "100-1".
        ExecutaSQL(QStringLiteral("insert into doc (doccod, docempparcod, doctipo, docsta, "
                                  "docdevparcod, docrcaparcod, doctccod, doc_notafiscal, docparc, "
                                  "docdlan, docdvenc, docv, doccarcod) values (:0, 5001, 'CRC', "
                                  "'LA', 88361, 88362, 88371, :1, :2, '2026-03-01', '2026-04-01', "
                                  "100, 88381)"),
                   VarArrayOf({Variant(codigo), Variant(nota), Variant(parcela)}));
    }

    // An account of the client with one open instalment; `comNota` ties it to the invoice on
    // the loading.
    static void Parcela(int conta, const QString &nota, bool comNota)
    {
        // `:0` appears twice, so the account code also becomes the document number and three
        // values fill four places. A null cprnfcod cuts the path from account to invoice to
        // loading 88381.
        ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                                  "cprdevparcod, cprrcaparcod, cprdocnum, cpr_notafiscal, "
                                  "cprdemi, cprnfcod) values (5001, :0, 'CRC', 88361, 88361, "
                                  "88362, :0, :1, '2026-03-01', :2)"),
                   VarArrayOf({Variant(conta), Variant(nota),
                               comNota ? Variant(88391) : Variant::Null()}));
        // The instalment's code is 1, but its text is "1/2", and that text is what ends up in the
        // listed number, as in "5001-1/2".
        ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                                  "cprpgv, cprpgtccod, cprpgsta, cprpgdvenc, cprpgparc) values "
                                  "(5001, :0, 1, 50, 88371, 'A', '2026-04-10', '1/2')"),
                   Variant(conta));
    }

    // Opens the screen through its menu action only when none is open, so repeated calls return
    // the same form with the client filter set again. The reference dies with the form: after
    // deleting it, call this again.
    TFormImprPromissoria &Tela()
    {
        if (!FormImprPromissoria) {
            auto acao = AcaoItemMenuClassico(QStringLiteral("venfatimprNpromissoria"));
            // ASSERT_TRUE needs a function returning void, so the check here has to be an EXPECT.
            EXPECT_TRUE(bool(acao));
            acao();
        }
        TFormImprPromissoria &f = *FormImprPromissoria;
        f.CheckQData->SetChecked(true);
        f.Editpar->SetText(QString::number(ClientePromissoria));
        return f;
    }

    // Index 0 lists documents and 1 open instalments. The filters take effect through the button's
    // click, so a test that changes one afterwards clicks ToolButton3 again.
    static void Seleciona(TFormImprPromissoria &f, bool efetivados)
    {
        f.CBSit->SetItemIndex(efetivados ? 0 : 1);
        f.ToolButton3->Click();
    }

    static QStringList Coluna(TFormImprPromissoria &f, const char *campo)
    {
        // The walk moves the screen's own cursor to the end, so a caller that wants a given row
        // must position it afterwards with SetRecNo.
        QStringList valores;
        for (f.QDoc->First(); !f.QDoc->Eof(); f.QDoc->Next())
            valores << f.QDoc->FieldByName(QString::fromLatin1(campo)).AsString();
        return valores;
    }

    TAreaDeTrabalhoTeste area_;
    // Built with the fixture, so the server clock already stands at 5 March 2026 when SetUp runs:
    // after the rows' issue date of 1 March and before their due dates in April.
    TRelogioServidorFixo relogio_{QDateTime(QDate(2026, 3, 5), QTime(10, 0))};
};

} // namespace

// Documents ("Efetivados"): rows unmarked, printing with none marked says so; the note number
// with the instalment; "12A" sorts after the numeric ones; three rows marked in grid order give
// the report "0,15,9,27" with the situation.
TEST_F(FormImprPromissoriaTest, DocumentosMarcadosNoRelatorio)
{
    // Codes are inserted as 15, 9, 31, 27, which matches neither the expected order nor code
    // order. Sorting the notes as plain text would give 100, 12A, 200, 300, that is 15, 31, 9, 27;
    // the expected 15, 9, 27, 31 puts "12A" last.
    Documento(15, QStringLiteral("100"), QStringLiteral("1"));
    Documento(9, QStringLiteral("200"));
    Documento(31, QStringLiteral("12A"));
    Documento(27, QStringLiteral("300"));
    TFormImprPromissoria &f = Tela();
    Seleciona(f, true);
    EXPECT_EQ(Coluna(f, "codigo"), (QStringList{"15", "9", "27", "31"}));
    EXPECT_EQ(Coluna(f, "nfnum"), (QStringList{"100-1", "200", "300", "12A"}));
    // Joining the marks checks all rows at once: one "X" anywhere would survive the trim.
    EXPECT_EQ(Coluna(f, "chk").join(QString()).trimmed(), QString());
    EXPECT_TRUE(f.tbImprimir->Enabled());
    // The expected message is queued before the click, because it appears while the click is
    // running.
    EsperaMensagem(QStringLiteral("Não existe nada a ser impresso."));
    f.tbImprimir->Click();

    // Record numbers start at 1, so these are codes 15, 9 and 27. The fourth row, 31, stays
    // unmarked and must be absent from the report. InverterMarcacao toggles, so a row visited
    // twice would end unmarked.
    for (int linha : {1, 2, 3}) {
        f.QDoc->SetRecNo(linha);
        f.Marcas->InverterMarcacao();
    }
    const TRelatorioVisualizador relatorio = f.RelatorioPromissorias();
    EXPECT_EQ(relatorio.Relatorio(), QStringLiteral("ov_promissoria"));
    // Both lists start with a 0 that belongs to no row, followed by one entry for each marked row:
    // three codes here and three instalment entries in P_PARCELA.
    EXPECT_TRUE(relatorio.Parametros().contains(QStringLiteral("P_CODIGO=0,15,9,27")));
    EXPECT_TRUE(relatorio.Parametros().contains(QStringLiteral("P_STA=E")));
    EXPECT_TRUE(relatorio.Parametros().contains(QStringLiteral("P_PARCELA=0,1,1,1")));

    // Ordered by client the numbers keep their order within the client.
    f.ComboBoxOrdem->SetItemIndex(2);
    f.ToolButton3->Click();
    EXPECT_EQ(Coluna(f, "codigo"), (QStringList{"15", "9", "27", "31"}));
    for (int linha : {1, 3}) {
        f.QDoc->SetRecNo(linha);
        f.Marcas->InverterMarcacao();
    }
    EXPECT_FALSE(SalvaImagem(f, QStringLiteral("FormImprPromissoria.png")).isEmpty());
}

// Open instalments ("Não Efetivados"): one without invoice has no loading and a loading filter
// leaves it out; the number carries the instalment.
TEST_F(FormImprPromissoriaTest, ParcelasEFiltroDeCarregamento)
{
    Parcela(88301, QStringLiteral("5001"), true);
    Parcela(88302, QStringLiteral("5002"), false);
    TFormImprPromissoria &f = Tela();
    Seleciona(f, false);
    // The listed numbers 5001 and 5002 come from the account's own note field, not from the
    // invoice, whose number is 88391.
    EXPECT_EQ(Coluna(f, "codigo"), (QStringList{"88301", "88302"}));
    EXPECT_EQ(Coluna(f, "carcod"), (QStringList{"88381", ""}));
    EXPECT_EQ(Coluna(f, "nfnum"), (QStringList{"5001-1/2", "5002-1/2"}));
    f.EditCar->SetText(QStringLiteral("88381"));
    f.ToolButton3->Click();
    EXPECT_EQ(Coluna(f, "codigo"), QStringList{"88301"});
    // Only one row is left after the loading filter, so the mark falls on it without SetRecNo.
    f.Marcas->InverterMarcacao();
    EXPECT_TRUE(f.RelatorioPromissorias().Parametros().contains(QStringLiteral("P_STA=A")));
    EXPECT_TRUE(f.RelatorioPromissorias().Parametros().contains(QStringLiteral("P_PARCELA=0,1")));
}

// The stored layout seeds the list (1 the report, 2 the text layout); the text layout prints the
// marked note into "Promissoria.txt" through the printer dialog; "Exportar" on an empty list says
// so, otherwise writes a file.
TEST_F(FormImprPromissoriaTest, LayoutGuardadoImpressaoEExportacao)
{
    // Each pair is the stored value and the list index expected from it. The 0 pair must stay last
    // or be replaced by another that gives index 0, since the print further down uses the text
    // layout left selected by the final pass.
    for (const auto &[guardado, indice] : {std::pair{1, 1}, std::pair{2, 0}, std::pair{0, 0}}) {
        ExecutaSQL(QStringLiteral("update conf set conflayduplicata = :0 where confempparcod = "
                                  "5001"),
                   Variant(guardado));
        // Without this delete, Tela() would hand back the open screen and the newly stored value
        // would not be tested on a fresh one.
        delete FormImprPromissoria.data();
        TFormImprPromissoria &f = Tela();
        f.Show();
        EXPECT_EQ(f.ComboLay->ItemIndex(), indice) << guardado;
    }
    TFormImprPromissoria &f = *FormImprPromissoria;
    // No selection has run on this screen yet, so its list is empty and the export has only its
    // message to give.
    EsperaMensagem(QStringLiteral("Não há nada a ser exportado"), MENS_INFORMACAO);
    f.ToolButton5->Click();

    Documento(15, QStringLiteral("100"));
    Seleciona(f, true);
    f.Marcas->InverterMarcacao();
    // The answer is queued before the print is clicked, because the dialog opens inside that
    // click; ticking CheckArq sends the text to a file.
    dialogs.AnswerForm(QStringLiteral("TFormImpressoras"), [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormImpressoras &>(form);
        d.CheckArq->SetChecked(true);
        d.Button2->Click();
        return mrNone;
    });
    // Must exist before the click to record the file that the print opens.
    TAbridorGravado abridor;
    f.tbImprimir->Click();
    const QString arquivo = area_.Arquivo(QStringLiteral("Promissoria.txt"));
    ASSERT_EQ(abridor.Abertos, QStringList{arquivo});
    QFile texto(arquivo);
    ASSERT_TRUE(texto.open(QIODevice::ReadOnly));
    const TLeitorSaidaTexto leitor(texto.readAll());
    // The space after 100 matters: it rejects a longer number such as 1000, and also "100-1", as
    // this document has no instalment.
    EXPECT_GT(leitor.Procura(QStringLiteral("| Numero: 100 ")).Linha, 0);
    EXPECT_GT(leitor.Procura(QStringLiteral("Emitente:   MERCADO PROMISSORIA LTDA")).Linha, 0);
    EXPECT_TRUE(f.EditCar->Enabled());

    // The path is worked out first because the expected message quotes it in full.
    const QString exportado = PastaDesktop() + QStringLiteral("/Notas promissorias.txt");
    dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
        auto &e = dynamic_cast<TFormExportaArq &>(form);
        e.RadioGroup1->SetItemIndex(1);
        e.bbSelAb->Click();
        return mrNone;
    });
    EsperaMensagem(QStringLiteral("Arquivo gerado: ") + exportado, MENS_INFORMACAO);
    f.ToolButton5->Click();
    QFile lista(exportado);
    ASSERT_TRUE(lista.open(QIODevice::ReadOnly));
    EXPECT_TRUE(lista.readAll().contains("MERCADO PROMISSORIA LTDA"));
    // Proves that both queued dialogs, printer and export, really opened; an answer left over
    // would mean one of them was skipped.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
