// The settlement reversal with a counter-movement, TFormBaiEst, driven as a user drives it,
// offscreen against the test database: the selection by mode and filters, the marked total,
// "&Estornar" and its refusals, and a document reversed by another workstation meanwhile.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/BaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "core/grids/GridCustomizado.h"
#include "finance/receivables/DMDoc.h"
#include "finance/receivables/FormBaiEst.h"
#include "finance/receivables/RegistroTelasReceber.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"
#include "testsupport/TestDatabase.h"

namespace {

using namespace BaixaTeste;

// Settles documents through TDMDoc first, so a reversal starts from a settlement made by the
// program and not from hand-written rows. A test then opens the screen, selects, ticks rows and
// clicks, and compares what QueryDoc shows with what doc and cxmv hold. Expected dialogs are
// queued before the click that raises them, in the order they appear. The screen is reached
// through the shared FormBaiEst pointer and keeps the mode it was opened with, so it must be
// deleted before the other mode is opened.
class FormBaiEstTest : public ValidacaoTest
{
protected:
    // Hides the base class's static function of the same name, so the base version is called
    // explicitly. Party 5402 is the one Baixado writes to docdevparcod; "on conflict do nothing"
    // lets the suite run again on a database that still holds it.
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        Cadastros();
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parcnpjcpf) values (5402, "
                                  "'CLIENTE BOM', '11144477735') on conflict do nothing"));
    }

    // EstornoPelaTela joins docsta over the whole doc table and PagarEOutraEstacao counts reversal
    // movements without naming a document, so both need tables with no rows left by an earlier
    // test.
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        Limpa();
        LimpaRegistroTelas();
        RegistrarTelasReceber();
    }

    void TearDown() override
    {
        delete FormBaiEst.data();
        ValidacaoTest::TearDown();
    }

    // A document of the kind settled through TDMDoc on register 7402 (payment on 2026-03-20),
    // paid `pago` with the discount and interest given; its invoice number `nota`.
    static int Baixado(const char *doctipo, double valor, double pago, const QString &nota,
                       const QStringList &historico = {}, double desconto = 0, double juros = 0)
    {
        // The document is stored open, then completed, then settled, because the settlement works
        // on a stored document. With valor 100, pago 108 and juros 5, the payment is 3 more than
        // value plus interest: that is the late fee EstornoPelaTela expects to see reversed.
        const int doc = Documento("LA", valor, TipoLancaCaixa, historico, doctipo);
        ExecutaSQL(QStringLiteral("update doc set doc_notafiscal = :0, docdevparcod = 5402, "
                                  "docdvenc = '2026-03-10' where doccod = :1"),
                   VarArrayOf({Variant(nota), Variant(doc)}));
        TMemTable grade;
        CamposGrade(grade);
        Linha(grade, doc, pago, desconto, juros);
        TDMDoc dm;
        const QString natureza = QByteArray(doctipo).startsWith("CP") ? QStringLiteral("PAGAR")
                                                                      : QStringLiteral("RECEBER");
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns int. A failed settlement is reported here, but the code is
        // still handed back.
        EXPECT_TRUE(dm.BaixarDocumentos(grade, CaixaBanco, natureza, false, false, false));
        return doc;
    }

    static TFormBaiEst *Tela(const QString &modo = QStringLiteral("RECEBER"))
    {
        TFormBaiEst *f = AbreEstornoBaixa(modo);
        f->CheckQData->SetChecked(true);
        return f;
    }

    // Keeps the order of the query, so comparing the result with a list also checks the order of
    // the rows. The walk moves the cursor and leaves it on the first row; a test that needs
    // another row must locate it afterwards.
    static QList<int> Listados(TFormBaiEst *f)
    {
        QList<int> codigos;
        for (f->QueryDoc->First(); !f->QueryDoc->Eof(); f->QueryDoc->Next())
            codigos << f->QueryDoc->FieldByName(QStringLiteral("doccod")).AsInteger();
        f->QueryDoc->First();
        return codigos;
    }

    // The marking acts on the current row, hence the Locate first. It inverts, so a second call
    // for the same document unticks it. A failed ASSERT leaves only this helper, and the test
    // itself runs on.
    static void Marca(TFormBaiEst *f, int doc)
    {
        ASSERT_TRUE(f->QueryDoc->Locate(QStringLiteral("doccod"), Variant(doc)));
        f->GradeDoc->InverterMarcacao();
    }

    // The reversal ("EL") movements of the document: nature, register, value, value date.
    static QString Estornos(int doc)
    {
        // string_agg gives null when no row matches, and coalesce turns that into '-', so "nothing
        // reversed" can be compared as text. One movement reads as D7402:108.00:2026-03-28;
        // several are joined by commas in the order of cxmvcod.
        return Texto(
            QStringLiteral("select coalesce(string_agg(m.cxmvtipo || m.cxmvcxcod || ':' || m.cxmvv "
                           "|| ':' || m.cxmv_d_conc, ',' order by m.cxmvcod), '-') from cxmv m "
                           "where m.cxmvdoccod = :0 and m.cxmvtcxmvcod = 9403"),
            Variant(doc));
    }
};

} // namespace

// The mode's kinds, the filters bound, "Qualquer Data", the invoice column with its instalment,
// and the grid's look by content.
TEST_F(FormBaiEstTest, SelecaoPorModoEFiltros)
{
    QList<int> receber, pagar;
    for (const char *tipo : {"CRC", "CRO", "CRV"})
        receber << Baixado(tipo, 100, 100, QStringLiteral("7001"));
    for (const char *tipo : {"CPF", "CPO"})
        pagar << Baixado(tipo, 100, 100, QStringLiteral("7002"));
    Documento("LA", 100, TipoLancaCaixa, {}, "CRC"); // open: never listed
    ExecutaSQL(QStringLiteral("update doc set docparc = '2/3' where doccod in (:0, :1)"),
               VarArrayOf({Variant(receber.first()), Variant(pagar.first())}));

    TFormBaiEst *f = Tela();
    EXPECT_EQ(f->Caption().section(QStringLiteral(" - ["), 0, 0),
              QStringLiteral("Estorno de Baixa de Títulos a Receber"));
    EXPECT_TRUE(f->QueryDoc->IsEmpty());
    EXPECT_FALSE(f->tbGravar->isEnabled());
    f->SelecionaDocumentos();
    EXPECT_EQ(Listados(f), receber);
    EXPECT_TRUE(f->tbGravar->isEnabled());
    // Typing is possible while the list has rows, since the reversal date is edited in the grid;
    // the empty selection further down turns it read-only.
    EXPECT_FALSE(f->DBGrid1->ReadOnly());
    ASSERT_TRUE(f->QueryDoc->Locate(QStringLiteral("doccod"), Variant(receber.first())));
    EXPECT_EQ(f->QueryDoc->FieldByName(QStringLiteral("doc_notafiscal")).AsString(),
              QStringLiteral("7001-2/3"));
    EXPECT_EQ(f->QueryDoc->FieldByName(QStringLiteral("dtconciliacao")).AsDateTime().date(),
              QDate(2026, 3, 20));

    // A period that misses every payment date; then "Qualquer Data" ignores it.
    f->CheckQData->SetChecked(false);
    // The due date, 2026-03-10, lies inside 1 to 10 March, so an empty list shows that this choice
    // does not filter by it. Moving the end to the 20th, the payment date itself, brings back all
    // three: the end day is included.
    f->ComboData->SetItemIndex(2);
    f->DTPVenc1->SetDate(QDate(2026, 3, 1));
    f->DTPVenc2->SetDate(QDate(2026, 3, 10));
    f->SelecionaDocumentos();
    EXPECT_TRUE(f->QueryDoc->IsEmpty());
    EXPECT_TRUE(f->DBGrid1->ReadOnly());
    EXPECT_FALSE(f->tbGravar->isEnabled());
    f->DTPVenc2->SetDate(QDate(2026, 3, 20));
    f->SelecionaDocumentos();
    EXPECT_EQ(Listados(f).size(), 3);
    f->CheckQData->SetChecked(true);

    // Typed text is a value: a quote or a "%" finds only what holds it.
    f->EditObs->SetText(QStringLiteral("X' OR '1'='1"));
    f->SelecionaDocumentos();
    EXPECT_TRUE(f->QueryDoc->IsEmpty());
    f->EditObs->Clear();
    // The invoices hold 7001, so taken as a wildcard this text would list all three documents.
    f->EditNF->SetText(QStringLiteral("%"));
    f->SelecionaDocumentos();
    EXPECT_TRUE(f->QueryDoc->IsEmpty());
    f->EditNF->Clear();
    f->EditValor->SetText(QStringLiteral("100,00"));
    f->SelecionaDocumentos();
    EXPECT_EQ(Listados(f).size(), 3);

    delete f;
    f = Tela(QStringLiteral("PAGAR"));
    EXPECT_EQ(f->Caption().section(QStringLiteral(" - ["), 0, 0),
              QStringLiteral("Estorno de Baixa de Títulos a Pagar"));
    f->SelecionaDocumentos();
    EXPECT_EQ(Listados(f), pagar);
    ASSERT_TRUE(f->QueryDoc->Locate(QStringLiteral("doccod"), Variant(pagar.first())));
    EXPECT_EQ(f->QueryDoc->FieldByName(QStringLiteral("doc_notafiscal")).AsString(),
              QStringLiteral("7002  2/3"));

    // The receivables item brings the open screen to front with the mode it has.
    EXPECT_EQ(AbreEstornoBaixa(QStringLiteral("RECEBER")), f);
    EXPECT_EQ(f->TipoConta, QStringLiteral("PAGAR"));
}

// The marked total, nothing marked, the closed register of the second document (nothing
// reversed), then the reversal: the "EL" movement on each row's "Dt. Estorno" for what the
// settlement posted (a late fee included), the status before the settlement.
TEST_F(FormBaiEstTest, EstornoPelaTela)
{
    // 108 paid on 100 with 5 of interest leaves 3 as late fee, and the history LA, PT must bring
    // the status back to PT. The second document pays 50 less 2 of discount and has no history, so
    // it goes back to LA.
    const int comHistorico = Baixado("CRC", 100, 108, QStringLiteral("8001"), {"LA", "PT"}, 0, 5);
    const int soBaixa = Baixado("CRO", 50, 48, QStringLiteral("8002"), {}, 2, 0);
    TFormBaiEst *f = Tela();
    f->SelecionaDocumentos();
    ASSERT_EQ(Listados(f), QList<int>({comHistorico, soBaixa}));

    EsperaMensagem(QStringLiteral("Selecione pelo menos um documento para Estorno."));
    f->tbGravarClick(f->tbGravar);

    Marca(f, comHistorico);
    Marca(f, soBaixa);
    // The first document counts for 105,00 (100 plus 5 of interest) and the second for 48,00. The
    // 3,00 of late fee is not in this figure, while the movement checked at the end carries the
    // full 108.00.
    EXPECT_EQ(f->StatusBar2->Panels()[1].Text(), QStringLiteral("153,00"));
    Marca(f, comHistorico);
    EXPECT_EQ(f->StatusBar2->Panels()[1].Text(), QStringLiteral("48,00"));
    Marca(f, comHistorico);

    const auto dataEstorno = [f](int doc, const QDate &dia) {
        ASSERT_TRUE(f->QueryDoc->Locate(QStringLiteral("doccod"), Variant(doc)));
        f->QueryDoc->Edit();
        f->QueryDoc->FieldByName(QStringLiteral("dtconciliacao"))
            .SetAsDateTime(QDateTime(dia, QTime(0, 0)));
        f->QueryDoc->Post();
    };
    // The register is closed up to 25 March just below, so the 28th is allowed and the 22nd is
    // not. The refusal falls on the second document, while the first would pass on its own.
    dataEstorno(comHistorico, QDate(2026, 3, 28));
    dataEstorno(soBaixa, QDate(2026, 3, 22));
    ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values "
                              "(5001, 7402, '2026-03-25')"));
    EsperaMensagem(QStringLiteral("Deseja realmente efetuar o estorno de baixa dos documentos "
                                  "marcados?"),
                   MENS_CONFIRMACAO, mrYes);
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("Estorno para o documento: 8002")))
            << mens.DialogText().toStdString();
        return mrOk;
    });
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(Texto("select string_agg(docsta, ',' order by doccod) from doc"),
              QStringLiteral("BA,BA"));
    EXPECT_EQ(Estornos(comHistorico), QStringLiteral("-"));
    EXPECT_FALSE(f->QueryDoc->Filtered());

    // Only the date changes, to a day after the closing. The ticks survive the refusal, so the
    // next click takes both documents again.
    dataEstorno(soBaixa, QDate(2026, 3, 26));
    EsperaMensagem(QStringLiteral("Deseja realmente efetuar o estorno de baixa dos documentos "
                                  "marcados?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Contas estornadas com sucesso."), MENS_INFORMACAO);
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(Texto("select docsta || ' ' || coalesce(docdbai::text, '-') || ' ' || docjurosb || "
                    "' ' || docdescb from doc where doccod = :0",
                    Variant(comHistorico)),
              QStringLiteral("PT - 0.00 0.00"));
    EXPECT_EQ(Texto("select docsta from doc where doccod = :0", Variant(soBaixa)),
              QStringLiteral("LA"));
    EXPECT_EQ(Estornos(comHistorico), QStringLiteral("D7402:108.00:2026-03-28"));
    EXPECT_EQ(Estornos(soBaixa), QStringLiteral("D7402:48.00:2026-03-26"));
    EXPECT_EQ(Inteiro("select conta_id from conta c join cxmv m on m.cxmv_conta_id = c.conta_id "
                      "where m.cxmvtcxmvcod = 9403 limit 1"),
              841);
    // The reversed documents drop out of the new selection.
    EXPECT_TRUE(f->QueryDoc->IsEmpty());
}

// A payable goes back on the entry account as a credit; one reversed by another workstation
// after the list was read is refused by name and the whole run rolls back.
TEST_F(FormBaiEstTest, PagarEOutraEstacao)
{
    const int primeiro = Baixado("CPF", 70, 70, QStringLiteral("9001"));
    const int segundo = Baixado("CPO", 30, 30, QStringLiteral("9002"));
    TFormBaiEst *f = Tela(QStringLiteral("PAGAR"));
    f->SelecionaDocumentos();
    Marca(f, primeiro);
    Marca(f, segundo);
    // The other workstation reverses the second one first.
    TDatabase &outra = TestDatabase::OutraEstacao();
    outra.Execute(QStringLiteral("update doc set docsta = 'LA', docdbai = null where doccod = ") +
                  QString::number(segundo));
    EsperaMensagem(QStringLiteral("Deseja realmente efetuar o estorno de baixa dos documentos "
                                  "marcados?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("O Documento: N") + QString::number(segundo) +
                   QStringLiteral(" está com a situação LA e não pode ser estornado."));
    f->tbGravarClick(f->tbGravar);
    // The first document could be reversed by itself, so BA here and a count of zero below show
    // that the refusal of the second left nothing of it behind.
    EXPECT_EQ(Texto("select docsta from doc where doccod = :0", Variant(primeiro)),
              QStringLiteral("BA"));
    EXPECT_EQ(Inteiro("select count(*) from cxmv where cxmvtcxmvcod = 9403"), 0);

    // The new selection drops the document that is no longer settled and starts without ticks, so
    // the inverting mark below ticks the one that remains.
    f->SelecionaDocumentos();
    EXPECT_EQ(Listados(f), QList<int>({primeiro}));
    Marca(f, primeiro);
    EsperaMensagem(QStringLiteral("Deseja realmente efetuar o estorno de baixa dos documentos "
                                  "marcados?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Contas estornadas com sucesso."), MENS_INFORMACAO);
    f->tbGravarClick(f->tbGravar);
    // This run made the only movement of kind 9403, so no document needs to be named. The payable
    // gives a credit, "C", on 842, where the receivables gave a debit, "D", on 841.
    EXPECT_EQ(Texto("select m.cxmvtipo || ':' || m.cxmvv || ':' || m.cxmv_conta_id from cxmv m "
                    "where m.cxmvtcxmvcod = 9403"),
              QStringLiteral("C:70.00:842"));
}

// The classic items open the one screen; a picture with rows.
TEST_F(FormBaiEstTest, ItensDoMenuEImagem)
{
    for (int i = 0; i < 4; ++i)
        Baixado(i % 2 ? "CRO" : "CRC", 100 + 25 * i, 100 + 25 * i, QStringLiteral("5%1").arg(i));
    AcaoItemMenuClassico(QStringLiteral("fin_estbaicp"))();
    ASSERT_TRUE(FormBaiEst);
    EXPECT_EQ(FormBaiEst->TipoConta, QStringLiteral("PAGAR"));
    // Deleted so that the next menu item opens a new screen; the open one would stay in PAGAR.
    delete FormBaiEst.data();
    AcaoItemMenuClassico(QStringLiteral("fin_estbairc"))();
    ASSERT_TRUE(FormBaiEst);
    TFormBaiEst *f = FormBaiEst;
    EXPECT_EQ(f->TipoConta, QStringLiteral("RECEBER"));
    f->CheckQData->SetChecked(true);
    f->SelecionaDocumentos();
    f->QueryDoc->First();
    f->GradeDoc->InverterMarcacao();
    f->QueryDoc->Next();
    f->GradeDoc->InverterMarcacao();
    f->resize(1200, 600);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormBaiEst.png")).isEmpty());
}
