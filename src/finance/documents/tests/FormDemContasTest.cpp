// The account statement TFormDemContas offscreen against the test database: the posted
// movements only, whole days, the orders, the bound filters, the count and total, and the
// printout "DemContasDetalhe.RAV" read back from its PDF.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/FinancasTestSupport.h"
#include "testsupport/PdfProbe.h"

#include "core/printing/DMImpressao.h"
#include "finance/documents/FormDemContas.h"
#include "finance/documents/RegistroTelasDocumentos.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportDocument.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"

#include <QTemporaryDir>

namespace {

// The movements and the periods asked for are placed relative to this fixed day, so the expected
// lists don't depend on the server's clock.
const QDate Dia(2026, 6, 10);

// SetUpTestSuite lays down the master rows once, and SetUp rebuilds the four movements of register
// 7701 before each test. The tests then share the global FormDemContas, which Tela fills and
// TearDown destroys.
class FormDemContasTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // "on conflict do nothing" lets the suite run again on a database that still holds these
        // rows. The municipality comes before the company row that points to it, because the
        // printout test looks for its name in front of the date.
        for (const char *sql : {
                 "insert into mun (muncod, mundes, munufsigla) values (9990701, 'VILA DO "
                 "TESTE', 'SP') on conflict do nothing",
                 "update par set parmuncod = 9990701 where parcod = 5001",
                 "insert into par (parcod, pardes) values (5701, 'CLIENTE DEMONSTRATIVO') on "
                 "conflict do nothing",
                 "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (7701, 5001, 'LOJA', "
                 "'A') on conflict do nothing",
                 "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9701, 'MANUAL', "
                 "'MN') on conflict do nothing",
                 "insert into grupo_conta (gc_id, gc_descricao) values (8751, 'RECEITAS'), "
                 "(8752, 'DESPESAS') on conflict do nothing",
                 "insert into conta (conta_id, conta_descricao, conta_tipo, conta_gc_id) values "
                 "(8761, 'VENDAS', 'R', 8751), (8762, 'ALUGUEL', 'D', 8752) on conflict do "
                 "nothing",
                 "insert into doc (doccod, docempparcod, docsta, docv, docnum, doc_notafiscal, "
                 "docdevparcod, docobs) values (97001, 5001, 'BA', 300, 'CH-9', '4455', 5701, "
                 "'PAGO EM CHEQUE') on conflict do nothing",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // Mov inserts fixed codes without a conflict clause, and the tests check exact counts and
        // totals, so movements left by an earlier run have to go first.
        ExecutaSQL(QStringLiteral("delete from cxmv where cxmvcxcod = 7701"));
        // Codes, value, account, value date, status, document.
        Mov(1, 300, 8761, Dia, "B", 97001);
        // The days before, on and after Dia give the period filter a row on each side: a period of
        // 9 to 10 June takes codes 2 and 1 and leaves out code 3.
        Mov(2, 50, 8762, Dia.addDays(-1));
        Mov(3, 700, 8761, Dia.addDays(1));
        // Status "X" stands for a movement that isn't posted. It has the date and account of code
        // 1, so its absence from a list can come only from the status.
        Mov(4, 999, 8761, Dia, "X");
        LimpaRegistroTelas();
        // Tela opens the screen through its menu item, so the registration has to be in place
        // before a test calls it.
        RegistrarTelasDocumentos();
    }

    void TearDown() override
    {
        // The screen goes before the base class tears down. Deleting a null pointer does nothing,
        // so a test that never got its screen passes here too.
        delete FormDemContas.data();
        ValidacaoTest::TearDown();
    }

    // Inserts one movement in register 7701 under code 970000 + codigo. A doc of 0 becomes a
    // database null, meaning a movement without a document.
    static void Mov(int codigo, double valor, int conta, const QDate &conc,
                    const char *status = "B", int doc = 0)
    {
        // The same day is written twice: cxmvdlanc gets it at 10:00 and cxmv_d_conc gets the bare
        // date.
        ExecutaSQL(
            QStringLiteral("insert into cxmv (cxmvcod, cxmvempparcod, cxmvtcxmvcod, "
                           "cxmvsta, cxmvtipo, cxmvcxcod, cxmvdlanc, cxmv_d_conc, cxmvv, "
                           "cxmv_conta_id, cxmvdoccod) values (:0 + 970000, 5001, 9701, "
                           ":1, 'C', 7701, :2, :3, :4, :5, :6)"),
            VarArrayOf({Variant(codigo), Variant(QString::fromLatin1(status)),
                        Variant(QDateTime(conc, QTime(10, 0))), Variant(conc), Variant(valor),
                        Variant(conta), doc ? Variant(doc) : Variant::Null()}));
    }

    // Runs the menu action and returns what it left in FormDemContas. The expectation inside
    // doesn't stop the test, so the caller checks the pointer.
    TFormDemContas *Tela()
    {
        auto acao = AcaoItemMenuClassico(QStringLiteral("FinDemContas"));
        EXPECT_TRUE(bool(acao));
        acao();
        return FormDemContas.data();
    }

    // The codes listed (less 970000), in order.
    static QList<int> Listados(TFormDemContas *f)
    {
        // Keeps the query's own order, since the order is part of what is tested; code 970002
        // comes back as 2.
        QList<int> codigos;
        for (f->QueryCxmv->First(); !f->QueryCxmv->Eof(); f->QueryCxmv->Next())
            codigos << f->QueryCxmv->FieldByName(QStringLiteral("cxmvcod")).AsInteger() - 970000;
        // Walking the rows leaves the cursor at the end, so it goes back to the first row for
        // whatever the test reads next.
        f->QueryCxmv->First();
        return codigos;
    }
};

} // namespace

TEST_F(FormDemContasTest, SelecaoOrdemEFiltros)
{
    TFormDemContas *f = Tela();
    ASSERT_NE(f, nullptr);
    // Checked before the loop below overwrites the initial date.
    EXPECT_EQ(f->Dti->Date(), DataHoraServidor().date());

    struct Caso
    {
        const char *nome;
        bool qualquerData;
        const char *grupo;
        const char *conta;
        int ordem;
        bool crescente;
        QList<int> esperado;
        const char *sumario;
    };
    // The totals follow from the rows: 50 + 300 + 700 = 1.050,00 for the three posted ones, and
    // 300 + 50 = 350,00 when the period ends on Dia. In "nada", account 8762 belongs to group
    // 8752, so asking for group 8751 as well leaves no row: the two filters apply together.
    const QList<Caso> casos{
        {"tudo, por valor crescente",
         true,
         "",
         "",
         3,
         true,
         {2, 1, 3},
         "Numero de Mov: 3          Valor Total: 1.050,00"},
        {"valor decrescente",
         true,
         "",
         "",
         3,
         false,
         {3, 1, 2},
         "Numero de Mov: 3          Valor Total: 1.050,00"},
        {"o dia inteiro do fim",
         false,
         "",
         "",
         4,
         true,
         {2, 1},
         "Numero de Mov: 2          Valor Total: 350,00"},
        {"grupo",
         true,
         "8751",
         "",
         4,
         false,
         {3, 1},
         "Numero de Mov: 2          Valor Total: 1.000,00"},
        {"conta", true, "", "8762", 0, true, {2}, "Numero de Mov: 1          Valor Total: 50,00"},
        {"nada", true, "8751", "8762", 0, true, {}, "Numero de Mov: 0          Valor Total: 0,00"},
    };
    for (const Caso &c : casos) {
        // Each pass sets all the filters again, so no case depends on the one before it.
        f->CheckQData->SetChecked(c.qualquerData);
        // The period is filled in even when any date is accepted. Code 3, dated the day after Dtf,
        // must still be listed then.
        f->Dti->SetDate(Dia.addDays(-1));
        f->Dtf->SetDate(Dia);
        f->EditGrupo->SetText(QString::fromLatin1(c.grupo));
        f->EditConta->SetText(QString::fromLatin1(c.conta));
        f->ComboBoxOrdenar->SetItemIndex(c.ordem);
        f->CheckBox->SetChecked(c.crescente);
        f->ToolButton3->Click();
        EXPECT_EQ(Listados(f), c.esperado) << c.nome;
        EXPECT_EQ(f->PanelSumario->Caption(), QString::fromLatin1(c.sumario)) << c.nome;
    }

    // A movement with its document shows the debtor, invoice, number and note.
    f->CheckQData->SetChecked(true);
    f->EditGrupo->SetText(QString());
    f->EditConta->SetText(QString());
    f->ComboBoxOrdenar->SetItemIndex(3);
    f->CheckBox->SetChecked(false);
    f->Seleciona();
    // By falling value the rows are 3, 1, 2, so one step reaches code 1, the movement that has
    // document 97001.
    f->QueryCxmv->Next();
    EXPECT_EQ(f->QueryCxmv->FieldByName(QStringLiteral("pardes")).AsString(),
              QStringLiteral("CLIENTE DEMONSTRATIVO"));
    EXPECT_EQ(f->QueryCxmv->FieldByName(QStringLiteral("doc_notafiscal")).AsString(),
              QStringLiteral("4455"));
    // The title search: a prefix of the invoice number finds its row; nothing found says so.
    f->QueryCxmv->First();
    // The answer is queued before the click because the search asks for it while the click is
    // being handled. The cursor starts on code 3, so finding 970001 proves that it moved.
    dialogs.AnswerInput(QStringLiteral("44"));
    f->DBGrid3TitleClick(f->DBGrid3->Columns().Items(3));
    EXPECT_EQ(dialogs.Records().last().Caption, QStringLiteral("Busca de NF"));
    EXPECT_EQ(f->QueryCxmv->FieldByName(QStringLiteral("cxmvcod")).AsInteger(), 970001);
    dialogs.AnswerInput(QStringLiteral("zz"));
    EsperaMensagem(QStringLiteral("Mov não encontrada."), MENS_INFORMACAO);
    f->DBGrid3TitleClick(f->DBGrid3->Columns().Items(3));
    f->resize(1000, 500);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormDemContas.png")).isEmpty());
}

// An empty list prints nothing; a list gives a PDF with the rows, the date, count and total.
TEST_F(FormDemContasTest, Impressao)
{
    TFormDemContas *f = Tela();
    // Has to exist before the first print, as the test later reads from it which reports were
    // shown.
    financas_teste::TRelatoriosMostrados relatorios;

    // Nothing has been selected yet, so printing straight after opening must be refused.
    EsperaMensagem(QStringLiteral("Não há o que ser Impresso!"), MENS_INFORMACAO);
    f->tbImprimir->Click();
    // The one movement of account 8762 is dated the day before Dia, so a period of Dia alone
    // selects nothing.
    f->EditConta->SetText(QStringLiteral("8762"));
    f->CheckQData->SetChecked(false);
    f->Dti->SetDate(Dia);
    f->Dtf->SetDate(Dia);
    f->Seleciona();
    EsperaMensagem(QStringLiteral("Não há o que ser Impresso!"), MENS_INFORMACAO);
    f->tbImprimir->Click();
    // Neither refused print may have shown a report.
    EXPECT_TRUE(relatorios.Mostrados.isEmpty());

    f->EditConta->SetText(QString());
    f->CheckQData->SetChecked(true);
    f->Seleciona();
    f->tbImprimir->Click();
    const QString texto = relatorios.TextoUnico(QStringLiteral("demcontas.pdf"));
    ASSERT_FALSE(texto.isEmpty());
    financas_teste::EsperaTextos(texto, {"DEMONSTRATIVO DE CONTAS", "EMPRESA TESTE",
                                         "CLIENTE DEMONSTRATIVO", "4455", "CH-9", "300,00",
                                         "700,00", "50,00", "ALUGUEL", "RECEITAS",
                                         "Quantidade de Movimentos: 3", "Total: 1.050,00"});
    // The city comes from the company's municipality set in SetUpTestSuite, and the date is the
    // server's, written out in words.
    EXPECT_TRUE(texto.contains(
        QStringLiteral("VILA DO TESTE, ") +
        FormatDateTime(QStringLiteral("dd' de 'mmmm' de 'yyyy"), DataHoraServidor())))
        << texto.toStdString();
    // The value of the "X" movement must not reach the paper either.
    EXPECT_FALSE(texto.contains(QStringLiteral("999,00")));
}
