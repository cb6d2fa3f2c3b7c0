/*
 * Drives the effectivation screen as a user would, with clicks, cell edits and tab changes,
 * against a seeded database, then checks the screen and the tables. The suite set-up inserts one
 * loading with its invoices, freight document and service note once; each test opens the global
 * FormEf, and TearDown closes and deletes it. The usual path is list the loadings, open one by
 * double click, mark documents, press the effectivation button, and work on the unfolding page.
 * Answers to dialogs must be registered before the action that opens them. Several tests change
 * rows through SQL or a second connection while the screen still shows what it read before, to
 * check that the service refuses stale data.
 */
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/printing/DMImpressao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/FormMensSenha.h"
#include "shell/RegistroTelas.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/ValoresLidos.h"
#include "transport/RegistroTelasTransporte.h"
#include "transport/effectivation/FormEf.h"

#include <QTabBar>

namespace {

using teste::Inteiro;
using teste::Texto;

// This code is repeated as a literal in the SQL below (par, fun, usu) and in the expected stamps
// such as nfefetusuparcod = 6501, so a change here has to be made there too.
constexpr int UsuarioEf = 6501;
constexpr int CarregamentoEf = 9101;
constexpr int Caixa = 6501;

// Loading 9101: invoice 9101 with one title of two open instalments (60 and 40, collection type
// "CARTEIRA"), invoice 9102 without titles (70), invoices 9103 and 9104 without titles referring
// to CT-e 9101 (40, without titles), invoice 9105 referring to service note 9101 (20, without
// titles), invoice 9106 cancelled. Invoice 9107 with a return credit of 30 and one instalment of
// 50. The user's employee record names the cash register; the user's password is "Segredo1".
class FormEfTest : public ValidacaoTest
{
protected:
    // Runs once for the whole suite. The screens are registered here because Abre opens the screen
    // under a registry key and the last test reads the registered keys.
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        RegistrarTelasTransporte();
        // The statements run in this order, with rows that others refer to first: par before cli,
        // mot and fun, nf before cpr, and cpr before cprpg. Keep that order when adding data. The
        // rows with "on conflict do nothing" tolerate a code that is already there. Amounts and
        // codes are chosen for the sums checked below, so a new document on loading 9101 changes
        // the totals of the first test.
        for (const char *sql : {
                 "insert into par (parcod, pardes, parfan, parsit) values (6501, 'USUARIO', "
                 "'USU', 'A'), (6503, 'CLIENTE', 'CLI', 'A'), (6504, 'MOTORISTA', 'MOT', 'A')",
                 "insert into cli (cliparcod, clicred) values (6503, 25)",
                 "insert into mot (motparcod) values (6504)",
                 "insert into grupo_conta (gc_id, gc_descricao) values (6501, 'RECEITAS')",
                 "insert into conta (conta_id, conta_descricao, conta_tipo, conta_gc_id) values "
                 "(1, 'VENDAS', 'R', 6501) on conflict do nothing",
                 "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (6501, 5001, 'CAIXA "
                 "EFETIVACAO', 'A')",
                 "insert into fun (funparcod, funcxcod) values (6501, 6501)",
                 "insert into usu (usulogin, ususenha, usufunparcod) values ('maria', "
                 "md5('Segredo1'), 6501)",
                 "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9501, "
                 "'EFETIVACAO', 'EF') on conflict do nothing",
                 "insert into tc (tccod, tcdes, tcbaidoc, tccancdoc, tclancx, tctdoc, tcpublica) "
                 "values (6501, 'CARTEIRA', 'N', 'N', 'N', 'CA', 'S'), (6502, 'DEVOLUCAO', 'N', "
                 "'N', 'N', 'DC', 'S'), (6503, 'CHEQUE', 'N', 'N', 'N', 'CH', 'S')",
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (9101, "
                 "'VENDA', 'S', 'VE')",
                 "update par set parsit = 'A', parfan = 'EMPRESA TESTE' where parcod = 5001",
                 "insert into car (carcod, carempparcod, carsta, carmotparcod, carobs, "
                 "carcadhorario) values (9101, 5001, 'AT', 6504, 'ROTA NORTE', now())",
                 "insert into cte (ctecod, cteempparcod, ctenum, ctesta, ctevl, cteopnfcod, "
                 "ctedestparcod) values (9101, 5001, 31, 'AU', 40, 9101, 6503)",
                 "insert into ctexml (ctexmlctecod) values (9101)",
                 "insert into serv (servcod, servempparcod, servcliparcod, servopnfcod, "
                 "servvltotal, servsta, servnfnum) values (9101, 5001, 6503, 9101, 20, 'FT', 41)",
                 "insert into nfeserv (nfeservservcod) values (9101)",
                 "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfopnfcod, nfsta, nfvl, "
                 "nfcarcod, nfctecod, nfservcod, nfvlcreddevol) values "
                 "(9101, 5001, 6503, 9101, 9101, 'FT', 100, 9101, null, null, 0),"
                 "(9102, 5001, 6503, 9102, 9101, 'FT', 70, 9101, null, null, 0),"
                 "(9103, 5001, 6503, 9103, 9101, 'FT', 10, 9101, 9101, null, 0),"
                 "(9104, 5001, 6503, 9104, 9101, 'FT', 10, 9101, 9101, null, 0),"
                 "(9105, 5001, 6503, 9105, 9101, 'FT', 10, 9101, null, 9101, 0),"
                 "(9106, 5001, 6503, 9106, 9101, 'EX', 500, 9101, null, null, 0),"
                 "(9107, 5001, 6503, 9107, 9101, 'FT', 50, 9101, null, null, 30)",
                 "update nf set nfdtemi = now() where nfcarcod = 9101",
                 "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprnfcod, cprdocnum, "
                 "cprdevparcod, cpr_conta_id, cpr_cc_id, cpr_notafiscal) values (5001, 9101, "
                 "'CRC', 6503, 9101, 9101, 6503, 1, 1, '9101'), (5001, 9107, 'CRC', 6503, 9107, "
                 "9107, 6503, 1, 1, '9107')",
                 "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgsta, "
                 "cprpgtccod, cprpgdvenc, cprpgparc) values (5001, 9101, 1, 60, 'A', 6501, "
                 "current_date + 30, '1/2'), (5001, 9101, 2, 40, 'A', 6501, current_date + 60, "
                 "'2/2'), (5001, 9107, 1, 50, 'A', 6501, current_date + 30, '1/1')",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // The user code has to be in the session before a test opens the screen: the cash register
    // shown at opening is the one in the employee row of this user.
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = UsuarioEf;
    }

    // Leaves no screen behind for the next test, even when a test stops halfway through an edit.
    // Pending edits are cancelled first, so that no half-typed row is left to be posted while
    // closing. The loading code is cleared before Close because closing with an open loading can
    // ask a question, and no answer is registered here. If the pointer is already null after the
    // releases are processed, the delete does nothing.
    void TearDown() override
    {
        if (FormEf) {
            for (TDataSet *d : {static_cast<TDataSet *>(FormEf->QueryDoc),
                                static_cast<TDataSet *>(FormEf->QueryCPRPG)})
                if (d->Active() && d->State() != dsBrowse)
                    d->Cancel();
            FormEf->EditCarCod->Clear();
            FormEf->Close();
            ProcessaLiberacoes();
            delete FormEf.data();
        }
        ValidacaoTest::TearDown();
    }

    // The opening scope lives until the return, so it covers the whole creation of the screen. The
    // caller gets a reference to the global instance and must not delete it; TearDown does.
    TFormEf &Abre()
    {
        TEscopoAberturaTela escopo(QStringLiteral("formef"));
        TFormEf *tela = MostrarForm(FormEf);
        EXPECT_NE(tela, nullptr);
        return *tela;
    }

    // The documents page of the loading, every situation or only the pending ones.
    TFormEf &AbreDocumentos(int situacao = 0)
    {
        // The double click opens the row under the cursor, which is loading 9101 because the seed
        // has no other. Index 0 of the situation box lists the pending documents and index 3 all
        // of them, cancelled ones included. The index is set from code, so the list is then
        // reloaded by an explicit call.
        TFormEf &tela = Abre();
        tela.tbSelecionar->Click();
        tela.DBGridCar->OnDblClick(tela.DBGridCar);
        tela.CBSituacao->SetItemIndex(situacao);
        tela.SelecionarDocumentos();
        return tela;
    }

    // Marks the document rows of these numbers.
    static void Marca(TFormEf &tela, const QStringList &numeros)
    {
        // Works on the screen's own dataset, so the double click handler acts on the row where
        // this loop stands. A number that is not in the list is skipped without any failure, and
        // the cursor ends past the last row. Callers rely on a freshly loaded list, as marks made
        // earlier are not removed here.
        TQuery &q = *tela.QueryNF;
        for (q.First(); !q.Eof(); q.Next())
            if (numeros.contains(q.FieldByName(QStringLiteral("numero")).AsString()))
                tela.DBGrid3DblClick(tela.DBGrid3);
    }

    // Reads one column in row order, so comparing the result also checks the sorting; an empty
    // dataset gives an empty list. The cursor is left at the end, which is why tests call First
    // again before they act on a particular row.
    static QStringList Coluna(TDataSet &q, const char *campo)
    {
        QStringList lidos;
        for (q.First(); !q.Eof(); q.Next())
            lidos << q.FieldByName(QString::fromLatin1(campo)).AsString();
        return lidos;
    }

    // The panel index counts from zero.
    static QString Painel(TStatusBar *barra, int painel) { return barra->Panels()[painel].Text(); }

    // The user's choice of a tab.
    static void EscolheAba(TFormEf &tela, int indice)
    {
        // Changes the index of the Qt tab bar instead of setting the active page, so the page
        // control gets the change signal and its checks run as for a real click. Qt emits that
        // signal only when the index differs, so a refused change must have put the tab back
        // before the next attempt can fire.
        tela.PageControl1->findChild<QTabBar *>()->setCurrentIndex(indice);
    }

    // Prepares the answer to the password dialog and has to be called before the click that opens
    // it. The handler types the password, presses OK and returns mrNone, leaving the result to the
    // button's own code. The lambda copies the pointer and not the text, so the argument must
    // outlive the dialog; the callers pass literals.
    void RespondeSenha(const char *senha)
    {
        dialogs.AnswerForm(QStringLiteral("TFormMensSenha"), [=](TForm &form) {
            auto &f = static_cast<TFormMensSenha &>(form);
            f.EditSenha->SetText(QString::fromLatin1(senha));
            f.bbOk->Click();
            return mrNone;
        });
    }
};

} // namespace

// Page 0: the loading with its sums (each document once, cancelled ones out, the CT-e by its
// own value), the status bar, the filters; page 1: the documents and the summaries; the labels
// of the selected loading.
TEST_F(FormEfTest, LoadingsAndDocumentsPages)
{
    TFormEf &tela = Abre();
    // State right after opening: the cash register and the company are filled in, but the list
    // stays closed until the select button is pressed, and there is nothing to print yet.
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TbSCar);
    EXPECT_EQ(tela.EditCXCod->Text(), QStringLiteral("6501"));
    EXPECT_EQ(tela.EditCXDes->Text(), QStringLiteral("CAIXA EFETIVACAO"));
    EXPECT_EQ(tela.EditFCarEmpDes->Text(), QStringLiteral("EMPRESA TESTE"));
    // Counterpart of CashRegisterByTheRight, which inserts the right and expects the opposite of
    // these two checks.
    EXPECT_TRUE(tela.EditCXCod->ReadOnly()); // without the right
    EXPECT_FALSE(tela.bbCx->Enabled());
    EXPECT_FALSE(tela.QueryCar->Active());
    EXPECT_FALSE(tela.tbImprimir->Enabled());

    tela.tbSelecionar->Click();
    ASSERT_EQ(Coluna(*tela.QueryCar, "carcod"), QStringList{QStringLiteral("9101")});
    EXPECT_EQ(tela.CorCarregamento(), clRed);
    // 2 + 1 + 1 + 1 + 1 + 1 + 1 + 1 instalments or documents; 100 + 70 + 10 + 10 + 10 + 50 + 40
    // + 20.
    tela.QueryCar->First();
    // The freight document counts once with its own 40 although invoices 9103 and 9104 both refer
    // to it, and those two still add their 10 each. The 500 of the cancelled 9106 stays out, and
    // the return credit of 30 on 9107 is not deducted from its 50.
    EXPECT_EQ(tela.QueryCar->FieldByName(QStringLiteral("qttit")).AsInteger(), 9);
    EXPECT_DOUBLE_EQ(tela.QueryCar->FieldByName(QStringLiteral("vl")).AsFloat(), 310);
    // Panel 2 holds the number of loadings, here one, padded to two digits and shown with
    // decimals; panel 4 holds their sum.
    EXPECT_EQ(Painel(tela.StatusBar5, 2), QStringLiteral("01,00"));
    EXPECT_EQ(Painel(tela.StatusBar5, 4), QStringLiteral("310,00"));
    EXPECT_EQ(tela.LabelTotalPend->Caption(), QStringLiteral("Total Pendente: 310,00"));

    struct Filtro
    {
        const char *nome;
        int empresa, nota, cliente, situacao;
        int linhas;
    };
    // Zero in a case means that the filter is left empty. Each case sets all four filters, so
    // nothing carries over from the case before. For example, company 5001 with invoice 9102 finds
    // the loading through one of its invoices, while situation index 1 finds none because no
    // document has been stamped yet.
    for (const Filtro &f :
         {Filtro{"another company", 5002, 0, 0, 2, 0}, Filtro{"its invoice", 5001, 9102, 0, 0, 1},
          Filtro{"another invoice", 0, 1, 0, 2, 0}, Filtro{"its client", 0, 0, 6503, 0, 1},
          Filtro{"effectivated", 0, 0, 0, 1, 0}}) {
        // Adds the name of the case to a failure message, as all cases share the same check.
        SCOPED_TRACE(f.nome);
        tela.EditFCarEmpCod->SetText(f.empresa ? QString::number(f.empresa) : QString());
        tela.EdtNota->SetText(f.nota ? QString::number(f.nota) : QString());
        tela.EditFCarCliCod->SetText(f.cliente ? QString::number(f.cliente) : QString());
        tela.CBCarSituacao->SetItemIndex(f.situacao);
        tela.tbSelecionar->Click();
        EXPECT_EQ(tela.QueryCar->RecordCount(), f.linhas);
    }
    // The last case left the list empty. The filters are put back and the list reloaded, because
    // the double click below needs a loading under the cursor.
    tela.EditFCarEmpCod->SetText(QStringLiteral("5001"));
    tela.EdtNota->Clear();
    tela.EditFCarCliCod->Clear();
    tela.CBCarSituacao->SetItemIndex(0);
    tela.tbSelecionar->Click();
    SalvaImagem(tela, QStringLiteral("FormEfCarregamentos.png"));

    // Page 1 by a double click on the loading.
    tela.DBGridCar->OnDblClick(tela.DBGridCar);
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TbSEfetivacaoCar);
    EXPECT_EQ(tela.EditCarCod->Text(), QStringLiteral("9101"));
    EXPECT_TRUE(tela.tbImprimir->Enabled());
    // The order is part of the check: the freight document, the invoices by number, then the
    // service note. A plain sort by number would put 41 second. The cancelled 9106 is missing
    // because the page opens on the pending documents.
    EXPECT_EQ(Coluna(*tela.QueryNF, "numero"),
              (QStringList{"31", "9101", "9102", "9103", "9104", "9105", "9107", "41"}));
    tela.CBSituacao->SetItemIndex(3);
    // The handler is called by hand after the index is set from code. The 9 rows are the 8 pending
    // ones plus the cancelled 9106.
    tela.CBSituacao->OnChange(tela.CBSituacao);
    EXPECT_EQ(tela.QueryNF->RecordCount(), 9); // the cancelled invoice too
    // Colours: without titles blue, pending red, cancelled gray.
    QStringList cores;
    // CorDocumento takes no argument and answers for the row under the cursor, hence the walk
    // through the dataset. The colours are in blue-green-red byte order: ff0000 is blue and ff is
    // red, the reverse of the usual web notation.
    for (tela.QueryNF->First(); !tela.QueryNF->Eof(); tela.QueryNF->Next())
        cores << tela.QueryNF->FieldByName(QStringLiteral("numero")).AsString() +
                     QStringLiteral(":") + QString::number(tela.CorDocumento(), 16);
    EXPECT_EQ(cores,
              (QStringList{"31:ff0000", "9101:ff", "9102:ff0000", "9103:ff0000", "9104:ff0000",
                           "9105:ff0000", "9106:808080", "9107:ff", "41:ff0000"}));
    // Type index 3 leaves the freight document alone in the list. The situation box still stands
    // on all, so the type filter is what removes the other rows.
    tela.cbTipo->SetItemIndex(3);
    tela.cbTipo->OnChange(tela.cbTipo);
    EXPECT_EQ(Coluna(*tela.QueryNF, "numero"), QStringList{QStringLiteral("31")});
    tela.cbTipo->SetItemIndex(0);
    tela.CBSituacao->SetItemIndex(0);
    tela.SelecionarDocumentos();
    // The summaries are loaded together with the documents. The operation summary has a single
    // line because every seeded document uses operation 9101, whose type VE and code form the text
    // VE-9101.
    EXPECT_TRUE(tela.QueryNFResCobOrig->Active());
    EXPECT_TRUE(tela.QueryNFResCobEfet->Active());
    EXPECT_EQ(Coluna(*tela.QueryNFResOp, "natureza"), QStringList{QStringLiteral("VE-9101")});
    EXPECT_EQ(tela.LabelTotal->Caption(), QStringLiteral("Total: 310,00"));
    EXPECT_EQ(tela.LabelDica->Caption().left(5), QStringLiteral("Dica:"));
    SalvaImagem(tela, QStringLiteral("FormEfDocumentos.png"));

    // Printing the statement of the loading: the viewer's report with the loading.
    const TRelatorioVisualizador relatorio = tela.RelatorioDemonstrativo();
    EXPECT_EQ(relatorio.Relatorio(), QStringLiteral("ov_demonstrativo_efetivacao"));
    EXPECT_TRUE(relatorio.Parametros().contains(QStringLiteral("P_CAR=9101")));
    // Without a loading code the print button has to go off. The select button depends on the
    // page: on page 0 it lists the loadings, while here it needs a loading code and answers with
    // the message.
    tela.EditCarCod->Clear();
    tela.AtualizarBotaoImprimir();
    EXPECT_FALSE(tela.tbImprimir->Enabled());
    EsperaMensagem(QStringLiteral("Informe o carregamento."));
    tela.tbSelecionar->Click();
}

// The checks of "&Efetivar" and of the tab change on the screen's marks, each with its text;
// the pending filter's refusal shows page 1 and focuses the filter.
TEST_F(FormEfTest, ChecksOfTheMarkedDocuments)
{
    // One set of marks with the refusal expected from the button and the one expected from the
    // tab. An empty button text means that the button would not refuse these marks, so the loop
    // does not press it.
    struct Caso
    {
        const char *nome;
        QStringList marcados;
        int situacao;
        QString efetivar;
        QString aba;
    };
    const QString c1 = QStringLiteral("Selecione pelo menos um item para efetivação");
    const QString c2 =
        QStringLiteral("Não é possível efetivar notas Com contas e Sem contas simultaneamente.");
    const QString c4 = QStringLiteral("Selecione apenas documentos de uma mesma origem. (Somente "
                                      "Notas, somente CTe, somente Serviços)");
    const QString c5 =
        QStringLiteral("Não é possível desdobrar notas com Devolução simultaneamente.");
    const QString c6 = QStringLiteral(
        "Não é possível desdobrar notas Sem contas (Bonificação/Simples Remessa/Troca).");
    const QString pend = QStringLiteral("Selecione apenas Notas pendentes.");
    // In "filter on all" the marked 9101 is itself pending, so the refusal comes from the filter
    // and not from the document. In the case with a return, 9107 carries a credit of 30 and 9101
    // none; 9107 alone is accepted after the loop. In "two origins", 9102 is an invoice and 41 a
    // service note, both without titles, so the check on titles does not answer first.
    const QList<Caso> casos = {
        {"nothing", {}, 0, c1, c1},
        {"with and without titles", {"9101", "9102"}, 0, c2, c2},
        {"filter on all", {"9101"}, 3, pend, pend},
        {"two origins without titles", {"9102", "41"}, 0, c4, c4},
        {"two invoices, one with a return", {"9101", "9107"}, 0, c5, c5},
        {"without titles", {"9102"}, 0, QString(), c6},
    };
    TFormEf &tela = AbreDocumentos();
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        tela.CBSituacao->SetItemIndex(caso.situacao);
        // Reloading starts each case without the marks of the previous one; otherwise they would
        // mix with the new marks and bring up another refusal.
        tela.SelecionarDocumentos();
        Marca(tela, caso.marcados);
        // For 9102 alone the button would go on to the confirmation for documents without titles,
        // which DocumentsWithoutTitles covers. Here only the tab is tried, and it refuses because
        // there are no instalments to unfold.
        if (!caso.efetivar.isEmpty()) {
            EsperaMensagem(caso.efetivar);
            tela.tbGravar->Click();
            EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TbSEfetivacaoCar);
        }
        EsperaMensagem(caso.aba);
        // Index 2 is the unfolding page. A refusal must leave the documents page active, which
        // also lets the next case change the tab again.
        EscolheAba(tela, 2);
        EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TbSEfetivacaoCar);
        // Checked after each case, so that a refusal that still stamped an invoice is reported
        // under the name of its case.
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfefetusuparcod is not "
                                         "null and nfcarcod = 9101")),
                  0);
    }
    // A single invoice with a return credit passes to the unfolding page.
    tela.CBSituacao->SetItemIndex(0);
    tela.SelecionarDocumentos();
    Marca(tela, {QStringLiteral("9107")});
    EscolheAba(tela, 2);
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TbSDesdobramento);
    EXPECT_EQ(Painel(tela.StatusBarParcelas, 5), QStringLiteral("30,00"));
}

// Service notes without titles stamped through the screen leave the pending list; the CT-e is
// stamped by another station meanwhile: the screen's stamp is refused and writes nothing.
TEST_F(FormEfTest, DocumentsWithoutTitles)
{
    TFormEf &tela = AbreDocumentos();
    Marca(tela, {QStringLiteral("41")});
    EsperaMensagem(QStringLiteral("Tem certeza que deseja efetivar as notas sem conta "
                                  "selecionadas?"),
                   MENS_CONFIRMACAO, mrYes);
    tela.tbGravar->Click();
    // Reads the user and the presence of the date in one value; the database writes a true boolean
    // as t, hence 6501|t.
    EXPECT_EQ(Texto(QStringLiteral("select concat(servefetusuparcod, '|', servefetdt is not "
                                   "null) from serv where servcod = 9101")),
              QStringLiteral("6501|t"));
    // The absence of 41 also shows that the list was reloaded after the stamp, without any further
    // click.
    EXPECT_FALSE(Coluna(*tela.QueryNF, "numero").contains(QStringLiteral("41")));

    Marca(tela, {QStringLiteral("31")});
    // The mark is made first and the second connection stamps afterwards, so the screen still
    // shows 31 as pending. This order makes the test: if the list were loaded after the stamp, 31
    // would not be there to mark.
    TCommandBatch outra(TestDatabase::OutraEstacao());
    outra.Add(QStringLiteral("update cte set cteefetusuparcod = 6503, cteefetdt = now() where "
                             "ctecod = 9101"));
    outra.Execute();
    // One click brings two dialogs, the question and then the refusal naming the document, so both
    // are registered before it.
    EsperaMensagem(QStringLiteral("Tem certeza que deseja efetivar as notas sem conta "
                                  "selecionadas?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Documento(s) já efetivado(s) por outro usuário: 31"));
    tela.tbGravar->Click();
    // The user of the other station is still in the row, so the refused stamp did not overwrite
    // it.
    EXPECT_EQ(Inteiro(QStringLiteral("select cteefetusuparcod from cte where ctecod = 9101")),
              6503);
}

// The unfolding page: every instalment marked by "&Efetivar", unmarking by hand, the title
// marking all and then none; typed documents with their defaults and totals.
TEST_F(FormEfTest, UnfoldingMarksAndDocuments)
{
    TFormEf &tela = AbreDocumentos();
    Marca(tela, {QStringLiteral("9101")});
    // With titles behind the marked invoice the same button does not stamp but loads the
    // instalments into the unfolding page.
    tela.tbGravar->Click();
    ASSERT_EQ(tela.PageControl1->ActivePage(), tela.TbSDesdobramento);
    EXPECT_EQ(tela.QueryCPRPG->RecordCount(), 2);
    EXPECT_EQ(Coluna(*tela.QueryCPRPG, "carcod"), (QStringList{"9101", "9101"}));
    // Panel 1 counts the marked instalments and panel 3 adds up their values: two instalments, 60
    // + 40 = 100. Both follow the marks and not the rows loaded.
    EXPECT_EQ(Painel(tela.StatusBarParcelas, 1), QStringLiteral("02"));
    EXPECT_EQ(Painel(tela.StatusBarParcelas, 3), QStringLiteral("100,00"));

    // By hand: the first unmarked, then the title marks all and unmarks all.
    tela.QueryCPRPG->First();
    // The double click toggles the row under the cursor. The 60 instalment comes first, so
    // removing it leaves 40,00.
    tela.DBGridCPRPGDblClick(tela.DBGridCPRPG);
    EXPECT_EQ(Painel(tela.StatusBarParcelas, 3), QStringLiteral("40,00"));
    // Column 0 is the mark column. Its caption is emptied so that the title's toggle starts from a
    // known side: the first click marks both instalments and the second unmarks both.
    TColumn *marca = tela.DBGridCPRPG->Columns().Items(0);
    marca->Title().SetCaption(QString());
    tela.DBGridCPRPGTitleClick(marca);
    EXPECT_EQ(Painel(tela.StatusBarParcelas, 1), QStringLiteral("02"));
    EXPECT_EQ(Painel(tela.StatusBarParcelas, 3), QStringLiteral("100,00"));
    tela.DBGridCPRPGTitleClick(marca);
    EXPECT_EQ(Painel(tela.StatusBarParcelas, 1), QStringLiteral("00"));
    EXPECT_EQ(Painel(tela.StatusBarParcelas, 3), QStringLiteral("00,00"));
    // The payment date is what stands for the mark on a row, so unmarking has to leave it null and
    // not merely change the totals.
    EXPECT_TRUE(tela.QueryCPRPG->FieldByName(QStringLiteral("cprpgdpag")).IsNull());

    // A collection type typed on an instalment brings its description.
    tela.QueryCPRPG->Last();
    // The grid's enter and exit handlers are called by hand around the edit, with the selected
    // field set first, as they work on the selected column. Leaving the column is what looks up
    // the description.
    tela.DBGridCPRPG->SetSelectedField(&tela.QueryCPRPG->FieldByName(QStringLiteral("cprpgtccod")));
    tela.DBGridCPRPG->OnColEnter(tela.DBGridCPRPG);
    tela.QueryCPRPG->Edit();
    tela.QueryCPRPG->FieldByName(QStringLiteral("cprpgtccod")).SetAsInteger(6503);
    tela.DBGridCPRPG->OnColExit(tela.DBGridCPRPG);
    EXPECT_EQ(tela.QueryCPRPG->FieldByName(QStringLiteral("tcdes")).AsString(),
              QStringLiteral("CHEQUE"));
    // Drops the typed type, so the instalment keeps 6501 and the row is out of edit for the steps
    // below.
    tela.QueryCPRPG->Cancel();
    tela.QueryCPRPG->First();

    // A space on the payment date toggles the mark; on the account it opens the accounts.
    tela.DBGridCPRPG->SetSelectedField(&tela.QueryCPRPG->FieldByName(QStringLiteral("cprpgdpag")));
    // The key is passed as a variable that the handler can change, so it is set to a space again
    // before each of the following calls.
    QChar espaco(QLatin1Char(' '));
    tela.DBGridCPRPG->OnKeyPress(tela.DBGridCPRPG, espaco);
    EXPECT_EQ(Painel(tela.StatusBarParcelas, 1), QStringLiteral("01"));
    espaco = QLatin1Char(' ');
    tela.DBGridCPRPG->OnKeyPress(tela.DBGridCPRPG, espaco);
    EXPECT_EQ(Painel(tela.StatusBarParcelas, 1), QStringLiteral("00"));
    bool listou = false;
    // The flag records that the list window really opened. It is answered with cancel, and the
    // count afterwards shows that a space in this column does not touch the mark.
    dialogs.AnswerForm(QStringLiteral("TFormL"), [&listou](TForm &) {
        listou = true;
        return mrCancel;
    });
    tela.DBGridCPRPG->SetSelectedField(
        &tela.QueryCPRPG->FieldByName(QStringLiteral("cpr_conta_id")));
    espaco = QLatin1Char(' ');
    tela.DBGridCPRPG->OnKeyPress(tela.DBGridCPRPG, espaco);
    EXPECT_TRUE(listou);
    EXPECT_EQ(Painel(tela.StatusBarParcelas, 1), QStringLiteral("00"));

    // A document needs a marked instalment under the cursor.
    EsperaMensagem(QStringLiteral("Indique o Parceiro padrão para a renegociação posicionando o "
                                  "cursor no registro desejado."),
                   MENS_INFORMACAO);
    // All instalments are unmarked at this point, so the request for a document ends in the
    // message and adds no row.
    tela.bbImprExtPro->Click();
    EXPECT_EQ(tela.QueryDoc->RecordCount(), 0);

    // One marked instalment: its label, then 2 and 3.
    tela.QueryCPRPG->First();
    tela.DBGridCPRPGDblClick(tela.DBGridCPRPG);
    QStringList parcelas;
    // Marks only the 60 instalment and posts 20 three times. The proposed values are therefore 60,
    // 40 and 20, each being the marked sum less the documents already posted. The first document
    // takes the instalment's own label 1/2, and the later ones are numbered 2 and 3.
    for (int i = 0; i < 3; ++i) {
        tela.bbImprExtPro->Click();
        parcelas << tela.QueryDoc->FieldByName(QStringLiteral("docparc")).AsString();
        // The default value is what the marked instalments still lack.
        EXPECT_DOUBLE_EQ(tela.QueryDoc->FieldByName(QStringLiteral("docv")).AsFloat(), 60 - 20 * i);
        if (i == 0) {
            EXPECT_EQ(tela.QueryDoc->State(), dsEdit); // posted at once, back in edit
            EXPECT_EQ(tela.QueryDoc->FieldByName(QStringLiteral("docsta")).AsString(),
                      QStringLiteral("LA"));
            EXPECT_EQ(tela.QueryDoc->FieldByName(QStringLiteral("doctccod")).AsInteger(), 6501);
        }
        tela.QueryDoc->FieldByName(QStringLiteral("docv")).SetAsFloat(20);
        tela.QueryDoc->Post();
    }
    EXPECT_EQ(parcelas, (QStringList{"1/2", "2", "3"}));
    EXPECT_EQ(Painel(tela.StatusBarDocumentos, 1), QStringLiteral("03"));
    // The difference is marked instalments less documents: 1 - 3 = -2.
    EXPECT_EQ(Painel(tela.StatusBarDiferencas, 1), QStringLiteral("-02"));
    SalvaImagem(tela, QStringLiteral("FormEfDesdobramento.png"));

    // Client credit (25): beyond it the cell is cleared; within it the rest is shown.
    TDataSet &d = *tela.QueryDoc;
    d.Edit();
    TField &baixa = d.FieldByName(QStringLiteral("docbaicredcli"));
    // The seeded client has a credit of 25. Taking 30 exceeds it, so leaving the column clears the
    // cell; taking 5 is accepted and the panel shows 25 - 5 = 20. The enter handler is called
    // again before the second attempt, as for a new visit to the cell.
    tela.DBGridDoc->SetSelectedField(&baixa);
    tela.DBGridDoc->OnColEnter(tela.DBGridDoc);
    baixa.SetAsFloat(30);
    EsperaMensagem(QStringLiteral("Crédito insuficiente para esse cliente. "));
    tela.DBGridDoc->OnColExit(tela.DBGridDoc);
    EXPECT_TRUE(baixa.IsNull());
    tela.DBGridDoc->OnColEnter(tela.DBGridDoc);
    baixa.SetAsFloat(5);
    tela.DBGridDoc->OnColExit(tela.DBGridDoc);
    EXPECT_EQ(Painel(tela.StatusBarDocumentos, 5), QStringLiteral("20,00"));
    d.Cancel();
}

// A refused document: the cost centre and the value are required.
TEST_F(FormEfTest, DocumentChecksAndCreditRules)
{
    TFormEf &tela = AbreDocumentos();
    Marca(tela, {QStringLiteral("9107")});
    tela.tbGravar->Click();
    ASSERT_EQ(tela.PageControl1->ActivePage(), tela.TbSDesdobramento);
    tela.bbImprExtPro->Click();
    TDataSet &d = *tela.QueryDoc;
    ASSERT_EQ(d.RecordCount(), 1);
    // The default value is the whole marked sum of 50, more than the return credit of 30, which
    // prepares the lowering below.
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("docv")).AsFloat(), 50);

    // A return document above the return credit is lowered to it on choosing its type.
    if (d.State() == dsBrowse)
        d.Edit();
    tela.DBGridDoc->SetSelectedField(&d.FieldByName(QStringLiteral("doctccod")));
    tela.DBGridDoc->OnColEnter(tela.DBGridDoc);
    // Type 6502 is the seeded return type. On leaving the column the value is limited to the
    // return credit: 50 becomes 30.
    d.FieldByName(QStringLiteral("doctccod")).SetAsInteger(6502);
    tela.DBGridDoc->OnColExit(tela.DBGridDoc);
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("docv")).AsFloat(), 30);
    d.Post();
    // Panel 7 adds up the return documents. The difference beside it is the credit of 30 less the
    // 30 already used, so nothing is left to return.
    EXPECT_EQ(Painel(tela.StatusBarDocumentos, 7), QStringLiteral("30,00"));
    EXPECT_EQ(Painel(tela.StatusBarDiferencas, 5), QStringLiteral("0,00"));

    // A return document raised above the return credit: refused and the value cleared.
    d.First();
    d.Edit();
    TField &valor = d.FieldByName(QStringLiteral("docv"));
    tela.DBGridDoc->SetSelectedField(&valor);
    tela.DBGridDoc->OnColEnter(tela.DBGridDoc);
    // Typing 40 against a credit of 30 is refused on leaving the cell, unlike the change of type
    // above, which lowers the value by itself. The cancel brings back the posted 30, on which the
    // next check relies.
    valor.SetAsFloat(40);
    EsperaMensagem(QStringLiteral("Saldo para devolução insuficiente.\r\nSaldo disponível: "
                                  "30,00\r\nValor Lançado   : 40,00"));
    tela.DBGridDoc->OnColExit(tela.DBGridDoc);
    EXPECT_TRUE(valor.IsNull());
    d.Cancel();

    // Client credit used beside a return document: cleared with its text.
    tela.bbImprExtPro->Click();
    if (d.State() == dsBrowse)
        d.Edit();
    tela.DBGridDoc->SetSelectedField(&d.FieldByName(QStringLiteral("docbaicredcli")));
    tela.DBGridDoc->OnColEnter(tela.DBGridDoc);
    // The 5 would fit in the client's credit of 25, so the refusal comes from the return document
    // already entered and not from a lack of credit.
    d.FieldByName(QStringLiteral("docbaicredcli")).SetAsFloat(5);
    EsperaMensagem(QStringLiteral("Não possível utilizar crédiito de cliente em cobranças de "
                                  "devolução."));
    tela.DBGridDoc->OnColExit(tela.DBGridDoc);
    EXPECT_TRUE(d.FieldByName(QStringLiteral("docbaicredcli")).IsNull());

    // A due date before today asks, and No keeps the cell; one before 1900 is refused.
    TField &vencimento = d.FieldByName(QStringLiteral("docdvenc"));
    tela.DBGridDoc->SetSelectedField(&vencimento);
    tela.DBGridDoc->OnColEnter(tela.DBGridDoc);
    vencimento.SetAsDateTime(QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)));
    // The expected text is just the end of the question. Answering No raises EAbort out of the
    // exit handler, which stops the move to another cell.
    EsperaMensagem(QStringLiteral("). Continuar mesmo assim?"), MENS_CONFIRMACAO, mrNo);
    EXPECT_THROW(tela.DBGridDoc->OnColExit(tela.DBGridDoc), EAbort);
    EsperaMensagem(QStringLiteral("Data de Vencimento não pode ser INFERIOR ao ano de 1900."));
    // Here the refusal comes from setting the field itself, without leaving the column. The last
    // day of 1899 is the nearest date on the refused side.
    EXPECT_THROW(vencimento.SetAsDateTime(QDateTime(QDate(1899, 12, 31), QTime(0, 0))), EAbort);
    // A valid due date is put in so that the refused posts below depend on the cost centre and the
    // value alone.
    vencimento.SetAsDateTime(QDateTime(QDate::currentDate().addDays(10), QTime(0, 0)));

    // No cost centre.
    d.FieldByName(QStringLiteral("doc_cc_id")).Clear();
    EsperaMensagem(QStringLiteral("Informe o Centro de Custo."));
    // Whether the refusal comes out as EAbort or ends inside Post does not matter here. What
    // counts is that the record is still being edited and so was not posted.
    try {
        d.Post();
    } catch (const EAbort &) {
    }
    EXPECT_NE(d.State(), dsBrowse);
    // The cost centre is restored before the value is set to zero, so that just one rule is broken
    // and its message is the one that appears.
    d.FieldByName(QStringLiteral("doc_cc_id")).SetAsInteger(1);
    d.FieldByName(QStringLiteral("docv")).SetAsFloat(0);
    EsperaMensagem(QStringLiteral("O valor do Documento deve ser maior que zero."));
    try {
        d.Post();
    } catch (const EAbort &) {
    }
    d.Cancel();
}

// Settled by collection type: every marked instalment effectivated, the invoice stamped.
// Typed documents one cent short are refused by the service with nothing written, the marks
// and documents kept; with two documents marked each new document asks the password.
TEST_F(FormEfTest, EffectivationOfTheInstalments)
{
    TFormEf &tela = AbreDocumentos();
    Marca(tela, {QStringLiteral("9101")});
    tela.tbGravar->Click();
    ASSERT_EQ(tela.PageControl1->ActivePage(), tela.TbSDesdobramento);

    // One cent short.
    tela.QueryCPRPG->First();
    tela.bbImprExtPro->Click();
    // The button has marked both instalments, so the sum to meet is 100,00, and 99.99 misses it by
    // the smallest amount.
    tela.QueryDoc->FieldByName(QStringLiteral("docv")).SetAsFloat(99.99);
    tela.QueryDoc->Post();
    EsperaMensagem(QStringLiteral("Deseja efetivar estas parcelas?"), MENS_CONFIRMACAO, mrYes);
    // The refusal is answered through the dialog's form so that a part of its text can be checked;
    // the whole text is printed if the check fails.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("Soma total das parcelas não "
                                                              "confere")))
            << mens.DialogText().toStdString();
        return mrOk;
    });
    tela.tbGravar->Click();
    EXPECT_EQ(tela.QueryDoc->RecordCount(), 1);
    EXPECT_EQ(tela.Marcadas().Quantidade, 2);
    // The cde table links instalments to documents. No link and two instalments still in state A
    // show that the refused call left nothing half done.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cde where cdecprpgcprcod = 9101")), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cprpg where cprpgcprcod = 9101 and "
                                     "cprpgsta = 'A'")),
              2);

    // Without documents: by collection type; a cheque without bank data is refused.
    tela.tbSelecionar->Click(); // the typed documents dropped
    EXPECT_EQ(tela.QueryDoc->RecordCount(), 0);
    tela.DBGridCPRPGTitleClick(tela.DBGridCPRPG->Columns().Items(0));
    tela.QueryCPRPG->First();
    tela.QueryCPRPG->Edit();
    // One of the two instalments becomes a cheque without bank data, while the other would pass.
    // Both must stay in state A, so one bad instalment stops the whole effectivation.
    tela.QueryCPRPG->FieldByName(QStringLiteral("cprpgtccod")).SetAsInteger(6503);
    tela.QueryCPRPG->Post();
    EsperaMensagem(QStringLiteral("Deseja efetivar estas parcelas?"), MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Informe o Banco."));
    tela.tbGravar->Click();
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cprpg where cprpgcprcod = 9101 and "
                                     "cprpgsta = 'A'")),
              2);
    EXPECT_EQ(tela.Marcadas().Quantidade, 2);
    tela.QueryCPRPG->First();
    tela.QueryCPRPG->Edit();
    // With both instalments back on the type that needs no bank data, the same marks go through.
    // No document was typed, so the service makes one for each instalment.
    tela.QueryCPRPG->FieldByName(QStringLiteral("cprpgtccod")).SetAsInteger(6501);
    tela.QueryCPRPG->Post();
    EsperaMensagem(QStringLiteral("Deseja efetivar estas parcelas?"), MENS_CONFIRMACAO, mrYes);
    tela.tbGravar->Click();
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cprpg where cprpgcprcod = 9101 and "
                                     "cprpgsta = 'E'")),
              2);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfcod = 9101 and "
                                     "nfefetusuparcod = 6501")),
              1);
    // Success leads back to the documents page with its list reloaded, from which the stamped
    // invoice has gone.
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TbSEfetivacaoCar);
    EXPECT_FALSE(Coluna(*tela.QueryNF, "numero").contains(QStringLiteral("9101")));
    // The unfolded summary: the two documents made from the instalments, by their type.
    EXPECT_EQ(Coluna(*tela.QueryNFResCobEfet, "tcdes"), QStringList{QStringLiteral("CARTEIRA")});
    EXPECT_EQ(Coluna(*tela.QueryNFResCobEfet, "qtdoc"), QStringList{QStringLiteral("2")});
}

// Two documents marked: the password asked at each new document; a wrong one refuses it.
// Another station effectivates the instalment meanwhile: the renegotiation is refused with the
// service's text and nothing is doubled.
TEST_F(FormEfTest, PasswordPerDocumentAndTwoStations)
{
    // Adds two invoices with one instalment each, 10 and 15, to the loading. Two marked documents
    // are what makes the screen ask for the password at each new document.
    for (const char *sql : {
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfopnfcod, nfsta, nfvl, "
             "nfcarcod) values (9108, 5001, 6503, 9108, 9101, 'FT', 10, 9101), (9109, 5001, "
             "6503, 9109, 9101, 'FT', 15, 9101)",
             "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprnfcod, cprdocnum, "
             "cprdevparcod, cpr_conta_id, cpr_cc_id) values (5001, 9108, 'CRC', 6503, 9108, "
             "9108, 6503, 1, 1), (5001, 9109, 'CRC', 6503, 9109, 9109, 6503, 1, 1)",
             "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgsta, "
             "cprpgtccod, cprpgdvenc) values (5001, 9108, 1, 10, 'A', 6501, current_date + 10), "
             "(5001, 9109, 1, 15, 'A', 6501, current_date + 10)",
         })
        ExecutaSQL(QString::fromLatin1(sql));
    TFormEf &tela = AbreDocumentos();
    Marca(tela, {QStringLiteral("9108"), QStringLiteral("9109")});
    tela.tbGravar->Click();
    ASSERT_EQ(tela.PageControl1->ActivePage(), tela.TbSDesdobramento);
    EXPECT_EQ(tela.QueryCPRPG->RecordCount(), 2);
    tela.QueryCPRPG->First();
    // The wrong password brings two dialogs in turn, the password form and the error message, and
    // both answers are prepared before the click.
    RespondeSenha("Errada");
    RespondeMensagemContendo(dialogs, QStringLiteral("Senha Incorreta"), mrOk);
    tela.bbImprExtPro->Click();
    EXPECT_EQ(tela.QueryDoc->RecordCount(), 0);
    // Each pass prepares its own password answer. The documents of 20 and 5 add up to 25, the same
    // as the instalments 10 + 15, so the later refusal cannot come from a difference in the sums.
    for (int i = 0; i < 2; ++i) {
        RespondeSenha("Segredo1");
        tela.bbImprExtPro->Click();
        tela.QueryDoc->FieldByName(QStringLiteral("docv")).SetAsFloat(i == 0 ? 20 : 5);
        tela.QueryDoc->Post();
    }
    EXPECT_EQ(tela.QueryDoc->RecordCount(), 2);

    // Changes one instalment behind the screen, after it was loaded and the documents were typed,
    // so the screen still holds it as open.
    TCommandBatch outra(TestDatabase::OutraEstacao());
    outra.Add(QStringLiteral("update cprpg set cprpgsta = 'E' where cprpgcprcod = 9109"));
    outra.Execute();
    EsperaMensagem(QStringLiteral("Deseja efetivar estas parcelas?"), MENS_CONFIRMACAO, mrYes);
    // One text with four counts, taken just before the click and compared after it. It shows any
    // document, link, cash movement or guarantor entry left behind by the refused call.
    const QString contagens = QStringLiteral(
        "select concat((select count(*) from doc), '|', (select count(*) from cde), '|', (select "
        "count(*) from cxmv), '|', (select count(*) from doc where docavalistaparcod is not "
        "null))");
    const QString antes = Texto(contagens);
    EsperaMensagem(QStringLiteral("A parcela 1 da conta 9109 já foi efetivada."));
    tela.tbGravar->Click();
    EXPECT_EQ(Texto(contagens), antes);
    // The refusal must also end its transaction; one left open would hold its locks and take in
    // the commands that follow.
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(tela.QueryDoc->RecordCount(), 2);
    EXPECT_EQ(tela.Marcadas().Quantidade, 2);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cde where cdecprpgcprcod in (9108, "
                                     "9109)")),
              0);
    // The instalment of 9108 was still open and could have been effectivated alone. It stays in
    // state A because the renegotiation succeeds or fails as a whole.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cprpg where cprpgcprcod = 9108 and "
                                     "cprpgsta = 'A'")),
              1);
}

// An instalment already linked to a document (processed through a bank return): the password is
// asked once for the instalments as loaded, not again at the next document.
TEST_F(FormEfTest, InstalmentProcessedThroughReturnAsksOnce)
{
    // The instalment is open, yet cde already links it to document 91101. A single invoice is
    // marked, so the rule for two documents does not apply and the password question can come only
    // from this link. The cde insert names no columns and depends on their order: company,
    // account, instalment, document.
    for (const char *sql : {
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfopnfcod, nfsta, nfvl, "
             "nfcarcod) values (9110, 5001, 6503, 9110, 9101, 'FT', 30, 9101)",
             "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprnfcod, cprdocnum, "
             "cprdevparcod, cpr_conta_id, cpr_cc_id) values (5001, 9110, 'CRC', 6503, 9110, "
             "9110, 6503, 1, 1)",
             "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgsta, "
             "cprpgtccod, cprpgdvenc) values (5001, 9110, 1, 30, 'A', 6501, current_date + 10)",
             "insert into doc (doccod, docempparcod, doctipo, docsta, docv) values (91101, 5001, "
             "'CRC', 'LA', 30)",
             "insert into cde values (5001, 9110, 1, 91101)",
         })
        ExecutaSQL(QString::fromLatin1(sql));
    TFormEf &tela = AbreDocumentos();
    Marca(tela, {QStringLiteral("9110")});
    tela.tbGravar->Click();
    ASSERT_EQ(tela.PageControl1->ActivePage(), tela.TbSDesdobramento);
    // One answer is prepared for the two new documents of this test, as the second click is
    // expected to open no password dialog.
    RespondeSenha("Segredo1");
    tela.bbImprExtPro->Click();
    tela.QueryDoc->FieldByName(QStringLiteral("docv")).SetAsFloat(10);
    tela.QueryDoc->Post();
    tela.bbImprExtPro->Click(); // no second question
    EXPECT_EQ(tela.QueryDoc->RecordCount(), 2);
    // The second document proposes what is still missing: 30 - 10 = 20.
    EXPECT_DOUBLE_EQ(tela.QueryDoc->FieldByName(QStringLiteral("docv")).AsFloat(), 20);
}

// The effectivation listing: the print manager's "EFETIVACAO" with the filters of page 3 in
// their order, the driver and loading left out when empty.
TEST_F(FormEfTest, EffectivationListingRequest)
{
    QStringList pedidos;
    // Replaces the print manager with a recorder that returns true, so the requests are collected
    // as text and nothing is printed. The lambda holds a reference to the local list, which is why
    // it is unregistered before the test ends.
    RegistrarGerenciadorImpressao([&pedidos](const QString &operacao, const QString &parametros) {
        pedidos << operacao + QStringLiteral("|") + parametros;
        return true;
    });
    TFormEf &tela = Abre();
    tela.PageControl1->SetActivePage(tela.TbSConsulta);
    // Fixed dates keep the expected text constant; they are sent as year-month-day.
    tela.DTPDe->SetDate(QDate(2026, 12, 1));
    tela.DTPAte->SetDate(QDate(2026, 12, 15));
    tela.EditFiltroCarCod->SetText(QStringLiteral("9101"));
    // The boxes are sent as index plus one: index 1 becomes P_GRUPO=2 and index 2 becomes
    // P_SITUACAO=3.
    tela.cbGrupo->SetItemIndex(1);
    tela.CbFiltroSit->SetItemIndex(2);
    tela.bbSelAb->Click();
    // The second request swaps the filters, driver set and loading cleared, so each of the two is
    // seen once present and once left out, without an empty parameter in its place.
    tela.EditMotCod->SetText(QStringLiteral("6504"));
    tela.EditFiltroCarCod->Clear();
    tela.bbSelAb->Click();
    RegistrarGerenciadorImpressao({});
    EXPECT_EQ(pedidos, (QStringList{"EFETIVACAO|P_DTDE=2026-12-01&P_DTATE=2026-12-15&P_CAR=9101&"
                                    "P_GRUPO=2&P_SITUACAO=3&",
                                    "EFETIVACAO|P_DTDE=2026-12-01&P_DTATE=2026-12-15&P_MOT=6504&"
                                    "P_GRUPO=2&P_SITUACAO=3&"}));
}

// With the right the cash register may be changed.
TEST_F(FormEfTest, CashRegisterByTheRight)
{
    // The right is in place before the screen opens, since the field and the button are checked
    // straight after opening.
    ExecutaSQL(QStringLiteral("insert into privesp (privespusucod, privespacao) values (6501, "
                              "'PERMITIR_SELECIONAR_CAIXA_EFETIVACAO')"));
    TFormEf &tela = Abre();
    EXPECT_FALSE(tela.EditCXCod->ReadOnly());
    EXPECT_TRUE(tela.bbCx->Enabled());
    // Removes all rights of this user, so that tests expecting the read-only cash register do not
    // find this one.
    ExecutaSQL(QStringLiteral("delete from privesp where privespusucod = 6501"));
}

// Closing with a loading whose selected row still has open values asks; the classic items open
// the one instance.
TEST_F(FormEfTest, CloseQuestionAndRegistry)
{
    TFormEf &tela = Abre();
    // Compares the first 26 characters, the length of the expected text, so whatever follows in
    // the caption is left free.
    EXPECT_EQ(tela.Caption().left(26), QStringLiteral("Efetivação de Carregamento"));
    tela.tbSelecionar->Click();
    tela.DBGridCar->OnDblClick(tela.DBGridCar);
    // The answer No must keep the screen open. TearDown closes it later without the question,
    // after clearing the loading.
    EsperaMensagem(QStringLiteral("Carregamento ainda possui parcelas não efetivadas. Continuar "
                                  "mesmo assim?"),
                   MENS_CONFIRMACAO, mrNo);
    tela.tbSair->Click();
    EXPECT_TRUE(tela.isVisible());
    // Both menu keys have to be registered.
    EXPECT_TRUE(ChavesTelasRegistradas().contains(QStringLiteral("formef")));
    EXPECT_TRUE(ChavesTelasRegistradas().contains(QStringLiteral("formefbl")));
}
