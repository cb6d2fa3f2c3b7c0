// Supplier funding, offscreen against the test database: the contract register
// TFormContratoVerba (status, invoices, save, search, report, delete) and the use screen
// TFormUtilizacaoVerba (the list's balances, the kinds, the discounts within the balance under
// the contract's lock, two workstations on one contract).
#include "core/tests/EstacaoTestSupport.h"
#include "finance/cash/tests/CaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "core/listings/FormL2.h"
#include "core/printing/RelatorioJasper.h"
#include "finance/cash/FormContratoVerba.h"
#include "finance/cash/FormUtilizacaoVerba.h"
#include "finance/cash/VerbaFornecedor.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "testsupport/EstacoesConcorrentes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

namespace {

// The supplier, distributor and operation codes repeat the literals in the inserts of
// SetUpTestSuite, so a change here must be made there too.
constexpr int FornA = 7801;
constexpr int FornB = 7802;
constexpr int Distri = 7851;
constexpr int Opnf = 7861;
// The session's user in these tests. The register test expects it back in the report's P_USU
// parameter.
constexpr int UsuarioVerba = 5602;

// Fixture shared by the tests of both screens. The suite inserts the fixed registers once, SetUp
// empties the funding tables before each test, and the static helpers insert the contracts, uses,
// invoices and documents a test needs. Tests then drive the real screens through their event
// handlers and read the result back from the database with Texto.
class VerbaTest : public CaixaTest
{
protected:
    // The inserts skip rows that already exist, so the suite can run again on the same database.
    // FornA is tied to the distributor and FornB to none.
    static void SetUpTestSuite()
    {
        CaixaTest::SetUpTestSuite();
        for (const char *sql : {
                 "insert into par (parcod, pardes, parcnpjcpf) values (7801, 'FORNECEDOR A', "
                 "'11'), (7802, 'FORNECEDOR B', '22') on conflict do nothing",
                 "insert into distri (distri_cod, distri_des) values (7851, 'DISTRIBUIDORA') on "
                 "conflict do nothing",
                 "insert into forn (forparcod, forn_distri_cod) values (7801, 7851), (7802, "
                 "null) on conflict do nothing",
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (7861, "
                 "'COMPRA', 'E', 'CP') on conflict do "
                 "nothing",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        CaixaTest::SetUp();
        // Uses and links go before the contracts they point to. The funding tables are emptied
        // whole, which lets a test count over a complete table; in doc and nf only the codes 7901
        // to 7999 are deleted, so test rows must stay in that range.
        for (const char *sql : {"delete from utilizacaodoc", "delete from utilizacaoverba",
                                "delete from utilizacaonota", "delete from contratoverba",
                                "delete from doc where doccod between 7901 and 7999",
                                "delete from nf where nfcod between 7901 and 7999"})
            ExecutaSQL(QString::fromLatin1(sql));
        // Set after the base SetUp, so that the value is this one when the test body starts.
        Sessao.CodigoUsuario = UsuarioVerba;
    }

    void TearDown() override
    {
        // Closes a screen the test left open. A test that has already deleted its screen relies on
        // the global pointer being empty by now, since deleting null does nothing.
        delete FormContratoVerba.data();
        delete FormUtilizacaoVerba.data();
        CaixaTest::TearDown();
    }

    // Inserts a contract of company 5001 that starts on 2026-01-01 and returns the code the
    // database gave it. An empty status is stored as null through nullif.
    static int Contrato(double valor, const char *status = "Ativa", int fornecedor = FornA,
                        const QDate &fim = QDate(2026, 12, 31))
    {
        return RetornaValorSQL(
                   QStringLiteral("insert into contratoverba (contratoverbaempparcod, "
                                  "contratoverbaforparcod, contratoverbavalortotal, "
                                  "contratoverbastatus, contratoverbadtinicio, contratoverbadtfim) "
                                  "values (5001, :0, :1, nullif(:2, ''), '2026-01-01', :3) "
                                  "returning contratoverbacod"),
                   VarArrayOf({Variant(fornecedor), Variant(valor),
                               Variant(QString::fromLatin1(status)), Variant(fim)}))
            .AsInteger();
    }

    // Records a use straight in the table, without the screen. Status "LA" counts against the
    // contract's balance; a test passes another one to show that it is left out.
    static void Uso(int contrato, double valor, const char *status = "LA")
    {
        ExecutaSQL(
            QStringLiteral("insert into utilizacaoverba (utilizacaoverbacontrverbacod, "
                           "utilizacaoverbanfcod, utilizacaoverbavalorutilizado, "
                           "utilizacaoverbasta) values (:0, 0, :1, :2)"),
            VarArrayOf({Variant(contrato), Variant(valor), Variant(QString::fromLatin1(status))}));
    }

    // An invoice of company 5001 with series '1', dated now. Status "EX" makes one that the
    // register's lookup must not find.
    static void Nota(int codigo, int numero, int parceiro, const char *status = "A")
    {
        ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                                  "nfopnfcod, nfsta, nfdtemi) values (:0, 5001, :1, :2, '1', :3, "
                                  ":4, now())"),
                   VarArrayOf({Variant(codigo), Variant(parceiro), Variant(numero), Variant(Opnf),
                               Variant(QString::fromLatin1(status))}));
    }

    // An open payable document of the supplier.
    static void Doc(int codigo, double valor, double desconto = 0, int fornecedor = FornA)
    {
        // The number is "D" plus the code, as in D7903, and the note is 'OBS'. Expected messages
        // and notes in the tests below are built on both.
        ExecutaSQL(QStringLiteral("insert into doc (doccod, docempparcod, doctipo, docsta, docv, "
                                  "docdesc, docnum, docdevparcod, doctccod, docdvenc, docobs) "
                                  "values (:0, 5001, 'CPF', 'LA', :1, :2, :3, :4, 8601, "
                                  "'2026-06-10', 'OBS')"),
                   VarArrayOf({Variant(codigo), Variant(valor), Variant(desconto),
                               Variant(QStringLiteral("D%1").arg(codigo)), Variant(fornecedor)}));
    }

    // The first value of a query as text, with the optional parameter bound to :0. Most checks
    // join several columns into one string so that a single comparison covers them.
    static QString Texto(const QString &sql, const Variant &p = Variant())
    {
        return RetornaValorSQL(sql, p).AsString();
    }

    // Opens the screen by its registered name, so the registration is exercised as well. It uses
    // EXPECT because the ASSERT macros can't be used in a function that returns a value.
    TFormContratoVerba *TelaContrato()
    {
        AberturaTela(QStringLiteral("formcontratoverba"))();
        EXPECT_TRUE(FormContratoVerba);
        return FormContratoVerba.data();
    }

    TFormUtilizacaoVerba *TelaUso()
    {
        AberturaTela(QStringLiteral("formutilizacaoverba"))();
        EXPECT_TRUE(FormUtilizacaoVerba);
        return FormUtilizacaoVerba.data();
    }

    // The contract's row chosen, the kind given; in the money kind the documents' "Desc" typed
    // and marked.
    static void Prepara(TFormUtilizacaoVerba *f, int contrato, int tipo,
                        const QList<std::pair<int, double>> &descontos = {})
    {
        // A failed ASSERT ends only this helper; the calling test goes on. The row has to be
        // current before the double-click, which acts on the grid's current contract.
        ASSERT_TRUE(f->QueryVerbas->Locate(QStringLiteral("contratoverbacod"), Variant(contrato)));
        f->DBGridVerbasDblClick(f->DBGridVerbas);
        // The index 0 is the money kind, 1 and 2 are the other two, and -1 leaves nothing chosen.
        f->RadioGroupTipo->SetItemIndex(tipo);
        // For each document the discount is typed and posted first, and the double-click then
        // marks the row with the value already in it.
        for (const auto &[doc, desconto] : descontos) {
            ASSERT_TRUE(f->QueryDocs->Locate(QStringLiteral("doccod"), Variant(doc)));
            f->QueryDocs->Edit();
            f->QueryDocs->FieldByName(QStringLiteral("docdesc")).SetAsFloat(desconto);
            f->QueryDocs->Post();
            f->DBGridDocsDblClick(f->DBGridDocs);
        }
    }
};

} // namespace

// The register: a new contract given two invoices before its first save is saved with both
// linked to its new code and, its status box untouched, an empty status; the same invoice
// again offers alter, delete or cancel; the number lookup finds only the company's live
// invoices of the contract's supplier; the report request; the warning handler while open.
TEST_F(VerbaTest, CadastroDoContrato)
{
    // Two invoices the lookup may find, one of another supplier and one with status "EX". Each of
    // the last two differs from a good one in a single respect.
    Nota(7901, 101, FornA);
    Nota(7902, 102, FornA);
    Nota(7903, 103, FornB);
    Nota(7904, 104, FornA, "EX");
    TFormContratoVerba *f = TelaContrato();
    EXPECT_EQ(f->PanelTitulo->Caption(), QStringLiteral("CONTRATO DE VERBA [v26.06.10.01]"));
    // The screen's errors are warnings while it is open.
    EsperaMensagem(QStringLiteral("falha qualquer"));
    // Calls the installed handler directly, as an escaped exception would, and expects its text to
    // come out as a message.
    TApplication::Instance().OnException(nullptr, Exception(QStringLiteral("falha qualquer")));

    f->tbNovoClick(f->tbNovo);
    // The supplier goes in before the lookup's SQL is requested, because the lookup is limited to
    // the contract's supplier.
    f->QueryContrato->FieldByName(QStringLiteral("contratoverbaforparcod")).SetAsInteger(FornA);
    f->QueryContrato->FieldByName(QStringLiteral("contratoverbavalortotal")).SetAsFloat(1000);
    QString sql;
    f->RetornaSQLLookup(f->EditNota, 1, sql);
    // The generated SQL is run with each number bound to it, so the filter itself is tested
    // without opening the lookup window.
    for (const auto &[numero, achada] :
         std::initializer_list<std::pair<int, bool>>{{101, true}, {103, false}, {104, false}})
        EXPECT_EQ(ExisteRegistroSQL(sql, Variant(numero)), achada) << numero;

    // Runs the handlers in the order a user would set them off: type the number, leave the field,
    // press the button.
    const auto inclui = [&](int numero) {
        f->EditNota->SetText(QString::number(numero));
        f->EditNotaExit(f->EditNota);
        f->bbIncluirClick(f->bbIncluir);
    };
    inclui(101);
    inclui(102);
    // The contract has no code yet, so at this point the two invoices are rows of the open query
    // waiting for the save.
    EXPECT_EQ(f->QueryNotas->RecordCount(), 2);
    // The same invoice again: cancel clears the edits, alter loads the row, delete removes it.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().endsWith(
            QStringLiteral("Registro já existente. O que deseja fazer?")));
        // Cancel must leave the two rows as they are and only empty the number field, which the
        // next two checks confirm.
        return mrCancel;
    });
    f->EditNota->SetText(QStringLiteral("101"));
    f->EditNotaExit(f->EditNota);
    EXPECT_EQ(f->EditNota->Text(), QString());
    EXPECT_EQ(f->QueryNotas->RecordCount(), 2);
    // Here mrYes stands for altering. The row of invoice 102 comes back into the edits, and
    // including it again replaces it, so the count stays at 2.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &) { return mrYes; });
    f->EditNota->SetText(QStringLiteral("102"));
    f->EditNotaExit(f->EditNota);
    EXPECT_EQ(f->EditSerie->Text(), QStringLiteral("1"));
    EXPECT_EQ(f->EditParDes->Text(), QStringLiteral("FORNECEDOR A"));
    f->bbIncluirClick(f->bbIncluir);
    EXPECT_EQ(f->QueryNotas->RecordCount(), 2);
    // Leaving the invoice panel clears what was typed in it.
    f->PageControl1->SetActivePage(f->TabSheetNotas);
    // Focus changes are only delivered to an active window, so the form is made active before the
    // focus is moved.
    QApplication::setActiveWindow(f);
    f->EditSerie->SetFocus();
    f->EditSerie->SetText(QStringLiteral("9"));
    // Moving the focus from the panel's edit to the grid is what sets off the clearing;
    // processEvents lets any queued part of it run before the check.
    f->DBGridNotas->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->EditSerie->Text(), QString());
    // An empty number is refused with the message.
    EsperaMensagem(QStringLiteral("Informe o Número da Nota."));
    // The number field is empty at this point, so pressing the button must bring the message and
    // add no row.
    f->bbIncluirClick(f->bbIncluir);

    f->tbGravarClick(f->tbGravar);
    // The code is read after the save, when the new contract has one. The check is an ASSERT
    // because the queries that follow are bound to it.
    const int codigo =
        f->QueryContrato->FieldByName(QStringLiteral("contratoverbacod")).AsInteger();
    ASSERT_GT(codigo, 0);
    // The coalesce makes a null status visible as '<nulo>'; without it the whole concatenation
    // would be null. The company 5001 was never typed, so the screen supplied it.
    EXPECT_EQ(Texto(QStringLiteral("select coalesce(contratoverbastatus, '<nulo>') || ' ' || "
                                   "contratoverbaempparcod || ' ' || contratoverbavalortotal from "
                                   "contratoverba where contratoverbacod = :0"),
                    Variant(codigo)),
              QStringLiteral("<nulo> 5001 1000.00"));
    // Each link is shown as invoice code and number, in code order, so the text doesn't depend on
    // the order in which the rows were written.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(utilizacaonotanfcod::text || ':' || "
                                   "utilizacaonotanfnum, ',' order by utilizacaonotanfcod) from "
                                   "utilizacaonota where utilizacaonotacontrverbacod = :0"),
                    Variant(codigo)),
              QStringLiteral("7901:101,7902:102"));
    EXPECT_TRUE(f->PanelCodigo->Caption().contains(QString::number(codigo)));

    // Checks the report's name and parameters on the request object, without comparing any printed
    // output.
    const TRelatorioVisualizador r = f->Relatorio();
    EXPECT_EQ(r.Relatorio(), QStringLiteral("ov_contrato_verba"));
    EXPECT_TRUE(r.Parametros().contains(QStringLiteral("P_VERBA=%1").arg(codigo)));
    EXPECT_TRUE(r.Parametros().contains(QStringLiteral("P_USU=%1").arg(UsuarioVerba)));

    // The size is fixed before the screen is shown, so that the picture saved beside the test
    // program has the same dimensions in each run.
    f->resize(900, 620);
    f->show();
    EXPECT_TRUE(f->grab().save(QDir(QCoreApplication::applicationDirPath())
                                   .filePath(QStringLiteral("FormContratoVerba.png"))));
    f->PageControl1->SetActivePage(f->TabSheetNotas);
    EXPECT_TRUE(f->grab().save(QDir(QCoreApplication::applicationDirPath())
                                   .filePath(QStringLiteral("FormContratoVerba-Notas.png"))));
    // The form is deleted here rather than in TearDown because the next check needs it closed: the
    // handler it installed must go with it.
    delete f;
    EXPECT_FALSE(TApplication::Instance().OnException);
}

// The search lists every company's contracts and paints "Inativa" rows red, only those.
TEST_F(VerbaTest, BuscaPintaInativas)
{
    const int ativa = Contrato(100, "Ativa");
    const int inativa = Contrato(100, "Inativa", FornB);
    const int vazia = Contrato(100, "");
    // The contract without status also loses its company, so finding it in the list proves that
    // the search doesn't filter by company.
    ExecutaSQL(QStringLiteral("update contratoverba set contratoverbaempparcod = null where "
                              "contratoverbacod = :0"),
               Variant(vazia));
    TFormContratoVerba *f = TelaContrato();
    // The answer runs while tbBuscarClick below is still executing, so it may capture the test's
    // local variables by reference.
    dialogs.AnswerForm("TFormL2", [&](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_TRUE(d.ModoCores);
        EXPECT_EQ(d.CampoStatus, QStringLiteral("Status"));
        EXPECT_EQ(d.Valores, QStringList{QStringLiteral("Inativa")});
        EXPECT_EQ(d.Cores, QList<TColor>{clRed});
        // All three contracts must be in the list, whatever their status, supplier or company.
        for (int c : {ativa, inativa, vazia})
            EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("contratoverbacod"), Variant(c))) << c;
        // The loop left the cursor on the last contract, so the inactive one is located again
        // before it is chosen.
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("contratoverbacod"), Variant(inativa)));
        // The choice is made by the Enter key sent to the grid. The answer returns mrNone so that
        // it sets no result of its own.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    f->tbBuscarClick(f->tbBuscar);
    // The chosen contract must be the one opened in the register, and its supplier's name must
    // have followed.
    EXPECT_EQ(f->QueryContrato->FieldByName(QStringLiteral("contratoverbacod")).AsInteger(),
              inativa);
    EXPECT_EQ(f->EditForDes->Text(), QStringLiteral("FORNECEDOR B"));
}

// Deleting: a contract with invoices and no use goes with its invoices; one with a use is
// refused and keeps everything.
TEST_F(VerbaTest, ExclusaoDoContrato)
{
    Nota(7901, 101, FornA);
    // The same steps run twice, first without a use and then with one, so that only the use can
    // explain the different outcome.
    for (const bool comUso : {false, true}) {
        const int c = Contrato(500);
        // The insert names no columns, so its values follow the table's column order: contract,
        // invoice code, number, series and supplier.
        ExecutaSQL(QStringLiteral("insert into utilizacaonota values (:0, 7901, 101, '1', :1)"),
                   VarArrayOf({Variant(c), Variant(FornA)}));
        if (comUso)
            Uso(c, 10);
        TFormContratoVerba *f = TelaContrato();
        f->AbreContrato(c);
        // The expected dialog depends on the round: a refusal when there is a use, otherwise a
        // question answered with yes. It is set up before the click that opens it.
        if (comUso)
            EsperaMensagem(QStringLiteral("Este contrato possui utilizações e não pode ser "
                                          "excluído."));
        else
            dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &) { return mrYes; });
        f->tbExcluirClick(f->tbExcluir);
        // Gives the count of contracts and of linked invoices as one text, "1 1" when both are
        // kept and "0 0" when both are gone.
        EXPECT_EQ(Texto(QStringLiteral("select (select count(*) from contratoverba where "
                                       "contratoverbacod = :0) || ' ' || (select count(*) from "
                                       "utilizacaonota where utilizacaonotacontrverbacod = :0)"),
                        Variant(c)),
                  comUso ? QStringLiteral("1 1") : QStringLiteral("0 0"))
            << comUso;
        // Closes the screen so that the second round starts with a fresh one.
        delete f;
    }
}

// The use screen's list: value, the "LA" uses as used and the rest available, newest end first.
TEST_F(VerbaTest, ListaDeContratos)
{
    // Inserted first but ending in March, before the other contract's December. Ordering by code
    // or by insertion would therefore put it first and fail the test.
    const int velho = Contrato(50, "Ativa", FornB, QDate(2026, 3, 1));
    const int c = Contrato(1000);
    Uso(c, 100);
    Uso(c, 200);
    // This use must not count. With it the available value would be 1000 - 100 - 200 - 999 = -299
    // instead of 700.
    Uso(c, 999, "EX");
    TFormUtilizacaoVerba *f = TelaUso();
    EXPECT_EQ(f->PanelTitulo->Caption(), QStringLiteral("UTILIZAÇÃO DE VERBA [v25.07.15.01]"));
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabSheetVerbas);
    f->QueryVerbas->First();
    EXPECT_EQ(f->QueryVerbas->FieldByName(QStringLiteral("contratoverbacod")).AsInteger(), c);
    EXPECT_EQ(f->QueryVerbas->FieldByName(QStringLiteral("valorutilizado")).DisplayText(),
              QStringLiteral("300,00"));
    EXPECT_EQ(f->QueryVerbas->FieldByName(QStringLiteral("valordisponivel")).DisplayText(),
              QStringLiteral("700,00"));
    f->QueryVerbas->Next();
    EXPECT_EQ(f->QueryVerbas->FieldByName(QStringLiteral("contratoverbacod")).AsInteger(), velho);
    // The balance function and the list's column must agree on the same contract.
    EXPECT_DOUBLE_EQ(SaldoContratoVerba(c), 700);
}

// The saves of a use, as a table: within the balance the documents get their discounts and
// notes and the use its total; past it nothing is written; a document's earlier discount is
// not counted again; the other kinds record a use of 0 and touch no document.
TEST_F(VerbaTest, GravacaoDaUtilizacao)
{
    // One row of the table: what is chosen and typed on the screen, and what must be found in the
    // database afterwards.
    struct Caso
    {
        const char *nome;
        // The index given to the screen's radio group; -1 leaves no kind chosen.
        int tipo;
        QList<std::pair<int, double>> descontos;
        const char *mensagem; // empty: saved
        const char *uso;      // kind:value of the use written, empty when none
        const char *docs;     // doccod:docdesc of the three documents afterwards
    };
    // Each case starts with a balance of 1000 - 300 = 700. Discounts of 400 and 300 use it up
    // exactly and are saved, while 300.01 makes 700.01 and is refused. Document 7903 already has
    // 20, so typing 70 uses only 50, and typing 20 again adds nothing and is refused by its
    // number.
    const Caso casos[] = {
        {"dentro do saldo",
         0,
         {{7901, 400}, {7902, 300}},
         "",
         "Desconto:700.0000",
         "7901:400.00,7902:300.00,7903:20.00"},
        {"acima do saldo",
         0,
         {{7901, 400}, {7902, 300.01}},
         "O total de desconto selecionado excede o saldo disponível da verba!",
         "",
         "7901:0.00,7902:0.00,7903:20.00"},
        {"desconto anterior",
         0,
         {{7903, 70}},
         "",
         "Desconto:50.0000",
         "7901:0.00,7902:0.00,7903:70.00"},
        {"sem desconto novo",
         0,
         {{7903, 20}},
         "Informe o desconto do documento D7903.",
         "",
         "7901:0.00,7902:0.00,7903:20.00"},
        {"produto", 1, {}, "", "Bonificacao:0.0000", "7901:0.00,7902:0.00,7903:20.00"},
        {"bonificacao", 2, {}, "", "Premiacao:0.0000", "7901:0.00,7902:0.00,7903:20.00"},
        {"nenhum", -1, {}, "", ":0.0000", "7901:0.00,7902:0.00,7903:20.00"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // SetUp runs once for the whole test, so each case clears the tables itself, with the uses
        // before their contracts.
        ExecutaSQL(QStringLiteral("delete from utilizacaodoc"));
        ExecutaSQL(QStringLiteral("delete from utilizacaoverba"));
        ExecutaSQL(QStringLiteral("delete from doc where doccod between 7901 and 7999"));
        ExecutaSQL(QStringLiteral("delete from contratoverba"));
        const int c = Contrato(1000);
        Uso(c, 300);
        Doc(7901, 1000);
        Doc(7902, 1000);
        Doc(7903, 1000, 20);
        // A document of the other supplier. The count of 3 checked below shows that it isn't
        // offered for FornA's contract.
        Doc(7904, 1000, 0, FornB);
        TFormUtilizacaoVerba *f = TelaUso();
        Prepara(f, c, caso.tipo, caso.descontos);
        if (caso.tipo == 0) {
            EXPECT_EQ(f->QueryDocs->RecordCount(), 3);
        }
        // The message is announced only for the cases that expect one. It is read as UTF-8 because
        // of its accents.
        if (*caso.mensagem)
            EsperaMensagem(QString::fromUtf8(caso.mensagem));
        f->tbGravarClick(f->tbGravar);
        // The filter leaves out the prepared use of 300, so no case may itself total 300. For the
        // case without a kind, ":0.0000" shows that the kind is stored as an empty text; a null
        // one would make the concatenation null and string_agg would skip it.
        EXPECT_EQ(Texto(QStringLiteral("select coalesce(string_agg(utilizacaoverbatipouso || ':' "
                                       "|| utilizacaoverbavalorutilizado, ','), '') from "
                                       "utilizacaoverba where utilizacaoverbavalorutilizado <> "
                                       "300")),
                  QString::fromLatin1(caso.uso));
        // All three documents are compared in every case, so a write to one that was not marked
        // would show too.
        EXPECT_EQ(Texto(QStringLiteral("select string_agg(doccod || ':' || docdesc, ',' order by "
                                       "doccod) from doc where doccod between 7901 and 7903")),
                  QString::fromLatin1(caso.docs));
        delete f;
    }
}

// The note of a discount, the link row with the use's share, and the status bar over the
// marked documents only.
TEST_F(VerbaTest, ObservacaoEStatusBar)
{
    const int c = Contrato(1000);
    Uso(c, 300);
    Doc(7901, 1000);
    Doc(7902, 1000);
    Doc(7903, 1000, 20);
    TFormUtilizacaoVerba *f = TelaUso();
    // The marked documents use 50 and 70 - 20 = 50, so 100 in total.
    Prepara(f, c, 0, {{7901, 50}, {7903, 70}});
    // Typed but not marked: not counted.
    ASSERT_TRUE(f->QueryDocs->Locate(QStringLiteral("doccod"), Variant(7902)));
    f->QueryDocs->Edit();
    f->QueryDocs->FieldByName(QStringLiteral("docdesc")).SetAsFloat(500);
    f->QueryDocs->Post();
    f->AtualizaStatusBar();
    // The three panels are balance, used and remaining: 700 - 100 = 600. Counting the 500 typed on
    // the unmarked document would give 600 used and 100 remaining.
    EXPECT_EQ(f->StatusBar1->Panels()[0].Text(), QStringLiteral("Saldo disponível: R$ 700,00"));
    EXPECT_EQ(f->StatusBar1->Panels()[1].Text(), QStringLiteral("Valor utilizado: R$ 100,00"));
    EXPECT_EQ(f->StatusBar1->Panels()[2].Text(), QStringLiteral("Valor restante: R$ 600,00"));
    f->resize(1100, 600);
    f->show();
    EXPECT_TRUE(f->grab().save(QDir(QCoreApplication::applicationDirPath())
                                   .filePath(QStringLiteral("FormUtilizacaoVerba.png"))));
    f->tbGravarClick(f->tbGravar);
    // The text is added after the note the document already had, with " - " between them, and ends
    // with the contract's code.
    EXPECT_EQ(Texto(QStringLiteral("select docobs from doc where doccod = 7901")),
              QStringLiteral("OBS - Desconto de R$50,00 referente ao contrato de verba cód:") +
                  QString::number(c));
    // The link row holds the share taken from the contract, so 7903 shows 50 and not the 70 of its
    // full discount. The unmarked 7902 has no row.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(utilizacaodocdoccod || ':' || "
                                   "utilizacaodocvalor, ',' order by utilizacaodocdoccod) from "
                                   "utilizacaodoc")),
              QStringLiteral("7901:50.0000,7903:50.0000"));
    // The list now shows what was used.
    EXPECT_EQ(f->StatusBar1->Panels()[0].Text(), QStringLiteral("Saldo disponível: R$ 600,00"));
    // The contract is still chosen after the save and its three documents are listed again.
    EXPECT_EQ(f->QueryDocs->RecordCount(), 3);
}

namespace {

// The barrier's key. The parent hands it to RodaEstacoes and each child waits on it, so both sides
// must use the same value.
constexpr int BarreiraVerba = 74173;

} // namespace

// One workstation of the concurrency test, run by it as a child process: on the database
// ORVALEK_ESTACAO_BANCO it chooses the contract ORVALEK_ESTACAO_CONTRATO, types 500,00 on the
// document ORVALEK_ESTACAO_DOC, waits at the barrier, saves and prints the result.
TEST(VerbaEstacao, Estacao)
{
    // The database name is given only to a child process. In an ordinary run of the suite it is
    // empty and the test skips itself.
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    TScriptedDialogs dialogs;
    // The parent judges this process by the result it prints, so the dialogs' failure callback is
    // left without effect here.
    dialogs.OnFailure = [](const QString &) {};
    // This test doesn't use the fixture and runs in its own process, so it makes its own
    // connection and sets the session's company and user itself.
    estacoes_teste::ConectaEstacao(banco);
    DefineEmpresaSessao(EmpresaTeste);
    Sessao.CodigoUsuario = UsuarioVerba;
    QString resultado = QStringLiteral("OK");
    // Any message shown is answered with OK and its text becomes the result. If none appears, the
    // result stays "OK".
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [&resultado](TForm &mens) {
        resultado = mens.DialogText();
        return mrOk;
    });
    try {
        RegistrarTelasCaixa();
        TFormUtilizacaoVerba *f = MostrarForm(FormUtilizacaoVerba);
        // An unset variable converts to 0, which ends in the "not listed" exception below unless a
        // contract has that code.
        const int contrato = qgetenv("ORVALEK_ESTACAO_CONTRATO").toInt();
        const int doc = qgetenv("ORVALEK_ESTACAO_DOC").toInt();
        if (!f->QueryVerbas->Locate(QStringLiteral("contratoverbacod"), Variant(contrato)))
            throw Exception(QStringLiteral("contrato não listado"));
        f->DBGridVerbasDblClick(f->DBGridVerbas);
        f->RadioGroupTipo->SetItemIndex(0);
        if (!f->QueryDocs->Locate(QStringLiteral("doccod"), Variant(doc)))
            throw Exception(QStringLiteral("documento não listado"));
        f->QueryDocs->Edit();
        f->QueryDocs->FieldByName(QStringLiteral("docdesc")).SetAsFloat(500);
        f->QueryDocs->Post();
        f->DBGridDocsDblClick(f->DBGridDocs);
        // The barrier comes after the list is loaded and the document marked. Both stations have
        // then read the balance of 500 before either saves, so a save that trusted the figure on
        // its screen would let both through.
        estacoes_teste::EsperaBarreira(dbvux(), BarreiraVerba);
        f->tbGravarClick(f->tbGravar);
        delete f;
    } catch (const Exception &e) {
        // An exception is reported as the result too, so the parent sees the cause instead of a
        // missing answer.
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two workstations using the last 500,00 of a contract at once, on two documents: one saves,
// the other is refused and writes nothing.
TEST_F(VerbaTest, DuasEstacoesNoMesmoSaldo)
{
    const int c = Contrato(1000);
    Uso(c, 500);
    Doc(7901, 1000);
    Doc(7902, 1000);
    QList<QMap<QString, QString>> ambientes;
    // Both stations get the same contract but different documents, so the contract's balance is
    // the only thing they compete for.
    for (int d : {7901, 7902})
        ambientes << QMap<QString, QString>{
            {QStringLiteral("ORVALEK_ESTACAO_CONTRATO"), QString::number(c)},
            {QStringLiteral("ORVALEK_ESTACAO_DOC"), QString::number(d)}};
    // The name must match the suite and test declared above, because that is how each child
    // process finds its part.
    QStringList resultados = estacoes_teste::RodaEstacoes(QStringLiteral("VerbaEstacao.Estacao"),
                                                          BarreiraVerba, ambientes);
    // Either station may win. Sorting gives the results a fixed order, with the refusal expected
    // ahead of "OK".
    resultados.sort();
    ASSERT_EQ(resultados.size(), 2);
    EXPECT_TRUE(resultados[0].endsWith(
        QStringLiteral("O total de desconto selecionado excede o saldo disponível da verba!")))
        << resultados[0].toStdString();
    EXPECT_EQ(resultados[1], QStringLiteral("OK"));
    // Reads back the uses and their sum, the link rows and the discounts. "2 1000.0000 1 500.00"
    // is the prepared use plus one new use of 500, one link row and one document with its
    // discount; a second save would raise all four figures.
    EXPECT_EQ(Texto(QStringLiteral("select count(*) || ' ' || sum(utilizacaoverbavalorutilizado) "
                                   "|| ' ' || (select count(*) from utilizacaodoc) || ' ' || "
                                   "(select sum(docdesc) from doc where doccod in (7901, 7902)) "
                                   "from utilizacaoverba")),
              QStringLiteral("2 1000.0000 1 500.00"));
}
