/*
 * Drives the screen that keeps a company's invoice number sequences, one el row per layout with
 * its operations in eol, by clicks, typed text and key presses. Dialog answers are queued before
 * the action that raises the dialog, so the order of Responde and Clica calls matters. Edits stay
 * in the screen's datasets until Gravar, which is why the tests compare QueryEL and QueryEOL with
 * what Sequencia and Operacoes read back by SQL. The last test adds a second connection that holds
 * the sequence row while the screen saves.
 */
#include "invoicing/billing/FormEL.h"
#include "TelasFaturamentoTestSupport.h"
#include "core/listings/FormL2.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"

#include <QKeyEvent>

#include <chrono>
#include <thread>

using namespace faturamento_teste;

namespace {

constexpr int OutraEmpresaLayout = 7004;
constexpr int RemessaLayout = 7102;

class FormELTest : public TelaFaturamentoTest
{
protected:
    // The check on company 7004 also stands for layouts 73 and 74, which are inserted together
    // with it. The operation and the el rows lie outside the check and are created for each test,
    // so each starts from 500/3 on layout 73.
    void SetUp() override
    {
        TelaFaturamentoTest::SetUp();
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from emp where empparcod = :0"),
                               OutraEmpresaLayout)) {
            ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (:0, 'OUTRA "
                                      "EMPRESA')"),
                       OutraEmpresaLayout);
            ExecutaSQL(QStringLiteral("insert into emp (empparcod) values (:0)"),
                       OutraEmpresaLayout);
            ExecutaSQL(QStringLiteral("insert into lay (laycod, laydes, laymodelo) values (73, "
                                      "'NF-E SERIE 3', '55'), (74, 'NF-E SERIE 4', '55')"));
        }
        Operacao(RemessaLayout, "S", "G");
        // The company's sequences numbered 500 (layout 73) and 100 (Layout); another
        // company's at 300.
        ExecutaSQL(QStringLiteral("insert into el (elempparcod, ellaycod, elnfnum, elnfserie) "
                                  "values (:0, 73, 500, '3'), (:1, 74, 300, '1')"),
                   VarArrayOf({Empresa, OutraEmpresaLayout}));
    }

    TFormEL &AbreTela() { return Abre(QStringLiteral("formel"), FormEL); }

    // Searches and picks the company's sequence of `layout`; the numbers the search listed.
    QStringList Busca(TFormEL &f, int layout)
    {
        QStringList numeros;
        // The handler must be registered before tbBuscar is clicked, since the click opens the
        // search. It fills numeros by reference, so the list is complete only once Clica has
        // returned.
        dialogs.AnswerForm("TFormL2", [&numeros, layout](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL2 &>(form);
            TDataSet *c = d.Consulta();
            // The column is read by position, so reordering the search's fields changes what is
            // collected here.
            for (c->First(); !c->Eof(); c->Next())
                numeros << c->Fields(3).AsString();
            // The loop leaves the cursor at the end, so the wanted row is located again before
            // Enter picks it.
            EXPECT_TRUE(c->Locate(QStringLiteral("cod"), Variant(layout)));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d.DBGridB, &enter);
            // The Enter key sent to the grid makes the choice; the handler itself supplies no
            // modal result.
            return mrNone;
        });
        Clica(f.tbBuscar);
        return numeros;
    }

    // The code is typed first, and moving the focus to EditVCPF leaves that field, which is when a
    // repeated operation is noticed. An empty cpf leaves the answer field as it stands, and Return
    // submits the entry.
    static void Lanca(TFormEL &f, int operacao, const QString &cpf)
    {
        Digita(f.EditCodOPNF, QString::number(operacao));
        f.EditVCPF->setFocus();
        if (!cpf.isEmpty())
            Digita(f.EditVCPF, cpf);
        QTest::keyClick(f.EditVCPF, Qt::Key_Return);
    }

    // The company's sequence of the layout: "number/series" ("" when it has none).
    static QString Sequencia(int layout)
    {
        return Texto(QStringLiteral("select elnfnum || '/' || coalesce(elnfserie, '') from el "
                                    "where elempparcod = :0 and ellaycod = :1"),
                     VarArrayOf({Empresa, layout}));
    }

    // Gives code:answer pairs in code order, such as "7102:S". A lone "-" means no rows, while a
    // null answer would show as "7102:-".
    static QString Operacoes(int layout)
    {
        return Texto(QStringLiteral("select coalesce(string_agg(eolopnfcod || ':' || "
                                    "coalesce(eol_vende_cpf, '-'), ',' order by eolopnfcod), "
                                    "'-') from eol where eolempparcod = :0 and eollaycod = :1"),
                     VarArrayOf({Empresa, layout}));
    }
};

TEST_F(FormELTest, BuscaSoDaEmpresaOperacoesLancadasEGravarEscreveNumeroESerie)
{
    TFormEL &f = AbreTela();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Sequencia de notas fiscais")));
    EXPECT_EQ(f.PanelTitulo->Caption(),
              QStringLiteral("SEQUENCIA DE NOTAS FISCAIS [v23.03.23.01]"));
    // The other company's 300 must not be listed; 100 is the fixture's own Layout sequence.
    EXPECT_EQ(Busca(f, 73), (QStringList{QStringLiteral("100"), QStringLiteral("500")}));
    EXPECT_EQ(f.DBEdit1->Text(), QStringLiteral("500"));
    EXPECT_FALSE(f.bbEOL->Enabled());

    Clica(f.tbAlterar);
    EXPECT_TRUE(f.bbEOL->Enabled());
    Digita(f.DBEdit1, QStringLiteral("650"));
    Digita(f.DBEdit9, QStringLiteral("7"));
    // Return with no operation code typed is refused before the CPF answer is looked at.
    Responde(QStringLiteral("Informe o código da operação."));
    f.EditVCPF->setFocus();
    QTest::keyClick(f.EditVCPF, Qt::Key_Return);
    Responde(QStringLiteral("Informe se o cliente é CPF."));
    Lanca(f, RemessaLayout, QString());
    // Typed twice: the second entry finds the row and changes its answer.
    Lanca(f, RemessaLayout, QStringLiteral("N"));
    // The question comes up when the focus leaves the code field. mrYes loads the listed row's
    // answer for changing, mrCancel leaves the row alone, and mrNo goes on to the delete
    // confirmation.
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    Digita(f.EditCodOPNF, QString::number(RemessaLayout));
    f.EditVCPF->setFocus();
    EXPECT_EQ(f.EditVCPF->Text(), QStringLiteral("N"));
    Digita(f.EditVCPF, QStringLiteral("S"));
    QTest::keyClick(f.EditVCPF, Qt::Key_Return);
    EXPECT_EQ(f.QueryEOL->RecordCount(), 1);
    EXPECT_EQ(f.QueryEOL->FieldByName(QStringLiteral("opnfdes")).AsString(),
              QStringLiteral("OPERACAO"));
    Grava(f, QStringLiteral("FormEL.png"));
    EXPECT_EQ(Operacoes(73), QStringLiteral("-")); // nothing written before Gravar

    Clica(f.tbGravar);
    EXPECT_EQ(f.QueryEL->State(), dsBrowse);
    EXPECT_EQ(Sequencia(73), QStringLiteral("650/7"));
    EXPECT_EQ(Operacoes(73), QStringLiteral("7102:S"));

    // Listed operations: delete (confirmed) takes it off at once, the database at Gravar;
    // cancel keeps it.
    Clica(f.tbAlterar);
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrCancel);
    Digita(f.EditCodOPNF, QString::number(RemessaLayout));
    f.EditVCPF->setFocus();
    EXPECT_EQ(f.QueryEOL->RecordCount(), 1);
    // One focus change consumes both answers, the choice first and then the confirmation.
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo);
    Responde(QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    Digita(f.EditCodOPNF, QString::number(RemessaLayout));
    f.EditVCPF->setFocus();
    EXPECT_EQ(f.QueryEOL->RecordCount(), 0);
    EXPECT_EQ(Operacoes(73), QStringLiteral("7102:S"));
    Clica(f.tbGravar);
    EXPECT_EQ(Operacoes(73), QStringLiteral("-"));
}

// "&Novo" before any search: the layout is chosen (required, one the company does not number
// yet, its description shown), the new sequence saved with its operation; once saved its layout
// is fixed. The grid's double click works only while a sequence is altered.
TEST_F(FormELTest, NovaSequenciaComLayoutEDuploCliqueSoAoAlterar)
{
    TFormEL &f = AbreTela();
    EXPECT_FALSE(f.bbLay->Enabled());
    Clica(f.tbNovo);
    ASSERT_EQ(f.QueryEL->State(), dsInsert);
    EXPECT_TRUE(f.QueryEL->FieldByName(QStringLiteral("ellaycod")).IsNull());
    EXPECT_EQ(f.QueryEL->FieldByName(QStringLiteral("elempparcod")).AsInteger(), Empresa);
    EXPECT_TRUE(f.bbLay->Enabled());
    EXPECT_FALSE(f.DBEditLayout->ReadOnly());
    Digita(f.DBEdit1, QStringLiteral("0"));
    Digita(f.DBEdit9, QStringLiteral("4"));
    Responde(QStringLiteral("É obrigatório o preenchimento do campo \"Layout\""));
    Clica(f.tbGravar);
    EXPECT_EQ(f.QueryEL->State(), dsInsert);

    // A layout the company numbers already is refused by the database, the row kept to be
    // mended.
    Digita(f.DBEditLayout, QStringLiteral("73"));
    // Leaving the layout field is what brings up its description.
    f.DBEdit1->setFocus();
    EXPECT_EQ(f.EditLayDes->Text(), QStringLiteral("NF-E SERIE 3"));
    Responde(QStringLiteral("A empresa já tem uma sequência de notas fiscais para o layout: 73"));
    Clica(f.tbGravar);
    // The missing layout left the row in dsInsert, but after the database's refusal it is in
    // dsEdit, with the layout still open to correction.
    EXPECT_EQ(f.QueryEL->State(), dsEdit);
    EXPECT_FALSE(f.DBEditLayout->ReadOnly());
    EXPECT_EQ(Sequencia(73), QStringLiteral("500/3"));

    // Layout 74 is numbered only by the other company, so this company may still take it: the rule
    // is per company and layout.
    Digita(f.DBEditLayout, QStringLiteral("74"));
    f.DBEdit1->setFocus();
    EXPECT_EQ(f.EditLayDes->Text(), QStringLiteral("NF-E SERIE 4"));
    Lanca(f, RemessaLayout, QStringLiteral("N"));
    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryEL->State(), dsBrowse);
    EXPECT_EQ(Sequencia(74), QStringLiteral("0/4"));
    EXPECT_EQ(Operacoes(74), QStringLiteral("7102:N"));
    EXPECT_EQ(f.EditLayDes->Text(), QStringLiteral("NF-E SERIE 4"));
    Clica(f.tbAlterar);
    EXPECT_TRUE(f.DBEditLayout->ReadOnly());
    EXPECT_FALSE(f.bbLay->Enabled());
    // Drops the alteration without saving, so the next search starts from a browsing dataset.
    f.QueryEL->Cancel();

    Busca(f, Layout);
    ASSERT_EQ(f.QueryEOL->RecordCount(), 1); // the fixture's sale operation
    f.DBGridCP->setFocus();
    QTest::mouseDClick(f.DBGridCP->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    // Outside an alteration the double click must not load the row into the entry fields.
    EXPECT_TRUE(f.EditCodOPNF->Text().isEmpty());
    Clica(f.tbAlterar);
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    SafeCall(f.DBGridCP, [&f] { f.DBGridCPDblClick(f.DBGridCP); });
    EXPECT_EQ(f.EditCodOPNF->Text(), QString::number(Venda));
}

// Saving only a new series must not write back the number loaded earlier. The screen read 100, the
// billing run moves it to 101 meanwhile, and the saved row must read 101/2.
TEST_F(FormELTest, GravarEsperaOFaturamentoQueSeguraASequencia)
{
    TFormEL &f = AbreTela();
    Busca(f, Layout);
    Clica(f.tbAlterar);
    Digita(f.DBEdit9, QStringLiteral("2"));
    // A billing run on another station draws the layout's next number and holds the row.
    auto faturamento = OutraConexao();
    faturamento->StartTransaction();
    EXPECT_EQ(Valor(*faturamento, QStringLiteral("select numero from f_seqnf(:0, :1)"),
                    VarArrayOf({Empresa, Venda}))
                  .AsInteger(),
              101);
    // The commit needs its own thread because Gravar blocks this one while the row is held. The
    // half second gives the save time to reach the held row first.
    std::thread termina([&faturamento] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        faturamento->Commit();
    });
    Clica(f.tbGravar);
    // Joined before the checks, so the billing's commit is complete and its connection is no
    // longer in use by the thread.
    termina.join();
    EXPECT_EQ(f.QueryEL->State(), dsBrowse);
    // The billing's number and this screen's series, neither lost.
    EXPECT_EQ(Sequencia(Layout), QStringLiteral("101/2"));
}

} // namespace
