// The batch control of issued invoices as the clerk uses it: the invoice searched by part of
// its number (entry invoices never offered), the batch texts typed only after "Alterar" and
// saved as typed, a failed save shown with the typed batches kept, and the sheet printed with
// the project for its number of items.
#include "../../../invoicing/tests/TelasFaturamentoTestSupport.h"

#include "core/listings/FormL2.h"
#include "core/printing/DMImpressao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Panel.h"
#include "receiving/imports/FrmCtrlLote.h"
#include "receiving/imports/RegistroTelasImportacao.h"
#include "testsupport/PdfProbe.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace faturamento_teste;

namespace {

constexpr int Compra = 7191; // an entry operation

// Runs the batch screen against the test database with the report viewer swapped for a collector,
// so a print leaves its document in relatorios_ instead of opening a window. Each test makes its
// invoices with NotaComItens, acts on the form, then reads the stored batches back with Lotes or
// the printed text from Pdf.
class FrmCtrlLoteTest : public TelaFaturamentoTestBase<>
{
protected:
    void SetUp() override
    {
        TelaFaturamentoTestBase<>::SetUp();
        RegistrarTelasImportacao();
        Operacao(Compra, "E", "GC");
        // The town goes in before the company row that points at it. SetUp repeats before each
        // test, hence "on conflict do nothing".
        ExecutaSQL(QStringLiteral("insert into mun (muncod, mundes, munufsigla) values "
                                  "(5208707, 'Goiânia', 'GO') on conflict do nothing"));
        // These values come back in the heading that FolhaPeloNumeroDeItens looks for:
        // 11222333000181 is printed as 11.222.333/0001-81, and the town's name and state as
        // "Goiânia-GO". Change both places together.
        ExecutaSQL(QStringLiteral("update par set parmuncod = 5208707, parcnpjcpf = "
                                  "'11222333000181', parierg = '101', parrua = 'RUA UM', parbai "
                                  "= 'CENTRO', parcep = '74000000', parfone = '6233334444', "
                                  "parfax = '6233335555' where parcod = :0"),
                   Empresa);
        // The hook is static and the new one captures this fixture, so the previous one is kept
        // here and must be put back before the fixture is gone.
        anterior_ = TDMImpressao::MostraRelatorio;
        TDMImpressao::MostraRelatorio = [this](const TReportDocument &d) { relatorios_ << d; };
    }

    void TearDown() override
    {
        TDMImpressao::MostraRelatorio = anterior_;
        // Deleting a null pointer does nothing, so this also holds when the form is already gone.
        delete FrmCtrlLote.data();
        // Dropped here and not in the test that creates it, so that a test stopped halfway cannot
        // leave it refusing later updates. The other tests never create it, hence "if exists".
        ExecutaSQL(QStringLiteral("drop trigger if exists nfi_falha_lote on nfi"));
        TelaFaturamentoTestBase<>::TearDown();
    }

    // An invoice of `itens` items (products 8001…), each one packaging of 1.
    static int NotaComItens(int numero, int itens, int operacao = Venda)
    {
        const int nf = Nota(numero, operacao);
        for (int i = 1; i <= itens; ++i) {
            // Each pair of final digits gets its own block of 20 product codes: invoice 1234 gives
            // 34 * 20 = 680, so products 8681 and 8682. Invoices with the same last two digits, or
            // with more than 20 items, would share products.
            const int procod = 8000 + numero % 100 * 20 + i;
            const int emb = Produto(procod, {1})[0];
            Item(nf, i, procod, emb, 1, i);
        }
        return nf;
    }

    TFrmCtrlLote &Tela(int numero)
    {
        TFrmCtrlLote &t = Abre(QStringLiteral("frmctrllote"), FrmCtrlLote);
        t.AbreNota(numero, QStringLiteral("1"), Cliente, Empresa);
        return t;
    }

    // The stored batches in item order, one entry per item. A null batch and an empty one both
    // come out as an empty string, and a batch containing "|" would be split in two.
    static QStringList Lotes(int nf)
    {
        return teste::Texto(QStringLiteral("select string_agg(coalesce(nfi_lote, ''), '|' "
                                           "order by nfiseq) from nfi where nfinfcod = :0"),
                            nf)
            .split(QLatin1Char('|'));
    }

    QString Pdf(int i)
    {
        const QString pdf = dir_.filePath(QStringLiteral("ctrllote%1.pdf").arg(i));
        relatorios_[i].SaveToPdf(pdf);
        return pdf;
    }

    // The directory and the PDFs written in it are removed when the fixture is destroyed.
    QTemporaryDir dir_;
    std::function<void(const TReportDocument &)> anterior_;
    QList<TReportDocument> relatorios_;
};

TEST_F(FrmCtrlLoteTest, BuscaSoNotasEmitidasPorParteDoNumero)
{
    // Both 1234 and 1299 contain the typed "12" and 5678 does not, so 1299 can be left out only
    // for being an entry invoice.
    NotaComItens(1234, 2);
    NotaComItens(5678, 1);
    NotaComItens(1299, 1, Compra);
    TFrmCtrlLote &t = Abre(QStringLiteral("frmctrllote"), FrmCtrlLote);
    EXPECT_EQ(t.PanelTitulo->Caption(), QStringLiteral("CONTROLE DE LOTE"));
    EXPECT_TRUE(t.QueryNF->IsEmpty());
    // The answer is registered before the click because the search dialog opens and closes inside
    // tbBuscarClick.
    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        for (const char *tecla : {"1", "2"}) {
            // Both events carry the same key code; only their text differs, "1" and then "2",
            // which together make the searched part "12".
            QKeyEvent k(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QString::fromLatin1(tecla));
            QApplication::sendEvent(d.DBGridB, &k);
        }
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("nfnum"), 1234));
        EXPECT_FALSE(d.Consulta()->Locate(QStringLiteral("nfnum"), 5678));
        // an entry invoice is never offered, though its number matches
        EXPECT_FALSE(d.Consulta()->Locate(QStringLiteral("nfnum"), 1299));
        // Puts the cursor back on 1234 after the searches that must fail, since the Enter that
        // follows acts on the current row.
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("nfnum"), 1234));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    t.tbBuscarClick(t.tbBuscar);
    EXPECT_EQ(t.QueryNF->FieldByName(QStringLiteral("nfnum")).AsInteger(), 1234);
    EXPECT_EQ(t.QueryNF->FieldByName(QStringLiteral("Cliente")).AsString(),
              QStringLiteral("CLIENTE FATURAMENTO"));
    EXPECT_EQ(t.QueryNFI->RecordCount(), 2);
}

TEST_F(FrmCtrlLoteTest, LotesDigitadosSoAposAlterarEGravadosComoDigitados)
{
    // Three items for three outcomes: the first batch is typed, the second emptied, and the third
    // left as "ANTIGO" to show that saving does not touch it.
    const int nf = NotaComItens(41, 3);
    ExecutaSQL(QStringLiteral("update nfi set nfi_lote = 'ANTIGO' where nfinfcod = :0"), nf);
    TFrmCtrlLote &t = Tela(41);
    t.resize(1000, 600);
    ASSERT_EQ(t.QueryNFI->RecordCount(), 3);

    // browsing: typing in the batch column does not edit
    t.DBGridNFIDev->SetSelectedIndex(5);
    // The grid needs the focus for the key to be a fair trial; without it the item dataset would
    // stay in browse for the wrong reason.
    t.DBGridNFIDev->setFocus();
    QTest::keyClick(t.DBGridNFIDev, Qt::Key_X);
    EXPECT_EQ(t.QueryNFI->State(), dsBrowse);

    // The button puts the header in edit; the item dataset enters edit only with the first key
    // typed in the grid.
    Clica(t.tbAlterar);
    EXPECT_EQ(t.QueryNF->State(), dsEdit);
    t.QueryNFI->First();
    t.DBGridNFIDev->SetSelectedIndex(5);
    t.DBGridNFIDev->setFocus();
    TypeText(t.DBGridNFIDev, QStringLiteral("L")); // the first key opens the cell's editor
    EXPECT_EQ(t.QueryNFI->State(), dsEdit);
    // The rest is sent to whatever widget has the focus, because the cell's editor has taken it
    // from the grid by now.
    TypeText(QApplication::focusWidget(), QStringLiteral("-01 / 02"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const QString digitado = t.QueryNFI->FieldByName(QStringLiteral("nfi_lote")).AsString();
    EXPECT_EQ(digitado, QStringLiteral("L-01 / 02"));
    t.QueryNFI->Next();
    t.QueryNFI->Edit();
    t.QueryNFI->FieldByName(QStringLiteral("nfi_lote")).SetAsString(QString());
    // rows are neither added nor removed
    SafeCall(nullptr, [&t] { t.QueryNFI->Append(); });
    // Only the outcome of the two attempts is checked: the count is still 3 here, and again in the
    // database after saving.
    SafeCall(nullptr, [&t] { t.QueryNFI->Delete(); });
    EXPECT_EQ(t.QueryNFI->RecordCount(), 3);
    Grava(t, QStringLiteral("FrmCtrlLote.png"));

    Clica(t.tbGravar);
    EXPECT_EQ(t.QueryNF->State(), dsBrowse);
    // The second batch may be stored as null or as empty text; Lotes shows both alike.
    EXPECT_EQ(Lotes(nf), QStringList({digitado, QString(), QStringLiteral("ANTIGO")}));
    EXPECT_EQ(teste::Inteiro(QStringLiteral("select count(*) from nfi where nfinfcod = :0"), nf),
              3);
    // the header is written back unchanged
    EXPECT_EQ(teste::Texto(QStringLiteral("select nfsta from nf where nfcod = :0"), nf),
              QStringLiteral("FT"));
}

TEST_F(FrmCtrlLoteTest, FalhaAoGravarMostraMotivoEMantemLotes)
{
    const int nf = NotaComItens(42, 1);
    // The trigger function refuses only the text "FALHA", so the mended "L-9" passes with the
    // trigger still in place. TearDown drops the trigger but not the function, hence "create or
    // replace".
    ExecutaSQL(QStringLiteral(
        "create or replace function f_teste_falha_lote() returns trigger language plpgsql as $$ "
        "begin if new.nfi_lote = 'FALHA' then raise exception 'lote recusado pelo teste'; end "
        "if; return new; end $$"));
    ExecutaSQL(QStringLiteral("create trigger nfi_falha_lote before update on nfi for each row "
                              "execute function f_teste_falha_lote()"));
    TFrmCtrlLote &t = Tela(42);
    Clica(t.tbAlterar);
    t.QueryNFI->Edit();
    t.QueryNFI->FieldByName(QStringLiteral("nfi_lote")).SetAsString(QStringLiteral("FALHA"));
    // The expected message is set up before the click, as it is shown while the save is still
    // running.
    Responde(QStringLiteral("lote recusado pelo teste"));
    Clica(t.tbGravar);
    // The failed save must have closed its transaction, otherwise the second save would start
    // inside the broken one.
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(Lotes(nf), QStringList({QString()}));
    // still altering, the typed batch on screen
    EXPECT_EQ(t.QueryNF->State(), dsEdit);
    EXPECT_EQ(t.QueryNFI->FieldByName(QStringLiteral("nfi_lote")).AsString(),
              QStringLiteral("FALHA"));

    // mended and saved again
    t.QueryNFI->Edit();
    t.QueryNFI->FieldByName(QStringLiteral("nfi_lote")).SetAsString(QStringLiteral("L-9"));
    // Saved without pressing "Alterar" again, since the failure left the header in edit.
    Clica(t.tbGravar);
    EXPECT_EQ(Lotes(nf), QStringList({QStringLiteral("L-9")}));
}

TEST_F(FrmCtrlLoteTest, FolhaPeloNumeroDeItens)
{
    // With no invoice loaded, printing must give the message, produce no report and leave the
    // button enabled.
    TFrmCtrlLote &vazia = Abre(QStringLiteral("frmctrllote"), FrmCtrlLote);
    Responde(QStringLiteral("Nestas condições não há o que ser impresso."));
    vazia.tbImprimirClick(vazia.tbImprimir);
    EXPECT_TRUE(relatorios_.isEmpty());
    EXPECT_TRUE(vazia.tbImprimir->isEnabled());

    // The two sides of the limit: 12 items still use "CtrlLote", while 13 need "CtrlLote2".
    const struct
    {
        int numero, itens;
        const char *projeto;
    } casos[] = {{12, 12, "CtrlLote"}, {13, 13, "CtrlLote2"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.itens);
        const int nf = NotaComItens(c.numero, c.itens);
        // Numbers the batches by item, LT-1 to LT-12 or LT-13, so that an item missing from the
        // sheet can be named.
        ExecutaSQL(QStringLiteral("update nfi set nfi_lote = 'LT-' || nfiseq where nfinfcod = :0"),
                   nf);
        TFrmCtrlLote &t = Tela(c.numero);
        // Drops the previous case's document, so that the size check and index 0 refer to this
        // print.
        relatorios_.clear();
        t.tbImprimirClick(t.tbImprimir);
        ASSERT_EQ(relatorios_.size(), 1);
        EXPECT_EQ(relatorios_[0].Title(), QString::fromLatin1(c.projeto));
        const QString pdf = Pdf(0);
        PdfProbe::SaveArtefact(pdf, 1, QString::fromLatin1(c.projeto));
        // Runs of spaces and line breaks become single spaces, so the expected lines match however
        // the PDF text is broken up.
        const QString texto = PdfProbe::Text(pdf).simplified();
        // The word boundaries keep LT-1 from being found inside LT-10 or LT-12.
        for (int i = 1; i <= c.itens; ++i)
            EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("\\bLT-%1\\b").arg(i))))
                << i;
        // The date follows the clock, so only its shape is checked: a two-digit day, a month name
        // in Portuguese and a four-digit year.
        EXPECT_TRUE(texto.contains(QRegularExpression(
            QStringLiteral("Goiânia, \\d\\d de (janeiro|fevereiro|março|abril|maio|junho|julho|"
                           "agosto|setembro|outubro|novembro|dezembro) de \\d{4}"))))
            << texto.toStdString();
        // Read as UTF-8 because of the "â" in Goiânia; Latin-1 would turn it into two wrong
        // characters.
        for (const char *linha : {"EMPRESA FATURAMENTO", "CNPJ:11.222.333/0001-81 Inscr.Est.:101",
                                  "RUA UM, CENTRO, Goiânia-GO",
                                  "74000000 Fone: 6233334444, Fax: 6233335555", "CONTROLE DE LOTE"})
            EXPECT_TRUE(texto.contains(QString::fromUtf8(linha))) << linha;
        EXPECT_TRUE(t.tbImprimir->isEnabled());
        t.Close();
        // Carries out pending deferred deletions at once instead of waiting for an event loop, so
        // the next case does not meet this form. The reference t must not be used after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
