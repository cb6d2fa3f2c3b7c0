/*
 * Tests the screen for supplier representatives, which works on the query and data source of the
 * main data module instead of owning them. SetUp therefore creates the module before a test opens
 * the screen, and TearDown destroys the screen before the module. The tests save, search, edit and
 * delete through the toolbar and confirm the result in the rep and par tables. Dialog answers are
 * queued before the click that needs them, and a count of zero pending answers afterwards proves
 * that the dialog really appeared.
 */
#include "registrations/FormRep.h"
#include "CadastrosTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "core/listings/FormL2.h"
#include "core/printing/FormImpr.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "shell/DMComp.h"
#include "shell/tests/ShellTestSupport.h"

#include <QKeyEvent>

#include <memory>

namespace {

// Representative 8300 of supplier 8200 in company 8400 (category 8400); municipality 9900001. The
// main data module holds the representative row, as in the program.
class FormRepTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        dmcomp = std::make_unique<TDMComp>();
        IniciaSessaoTeste();
        // The rows go from the referenced to the referencing: the municipality before the parties,
        // the parties before company, supplier and representative, and department, section and
        // category in that order.
        for (const char *sql : {
                 "insert into mun values (9900001, 'CAMPINAS', 'SP')",
                 "insert into par (parcod, pardes, parfan, parcnpjcpf, parmuncod) values (8200, "
                 "'FORNECEDOR', 'F', '*', 9900001), (8300, 'REPRESENTANTE', 'R', '*', 9900001), "
                 "(8400, "
                 "'EMPRESA', 'E', '*', 9900001)",
                 "insert into emp (empparcod) values (8400)",
                 "insert into depp (deppcod, deppdes) values (8400, 'MERCEARIA')",
                 "insert into secp (secpcod, secpdes, secpdeppcod) values (8400, 'GRAOS', 8400)",
                 "insert into cat (catcod, catdes, catsecpcod) values (8400, 'ARROZ', 8400)",
                 "insert into forn (forparcod) values (8200)",
                 "insert into rep values (8300)",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // The screen goes first because its datasets belong to the module, then the module, and only
    // then the rows both were using.
    void TearDown() override
    {
        // FormRep turns null when the screen has already destroyed itself, as it does at the end
        // of the last test, so there may be nothing to delete.
        if (FormRep)
            delete FormRep.data();
        EncerraTelasTeste();
        dmcomp.reset();
        ShellTest::ConectaDbvux();
        // Runs against the order of the inserts, starting with the tables that point to the
        // representative. The >= conditions also catch rows created during a test, such as 8310.
        for (const char *sql :
             {"delete from fcr where fcrrepparcod >= 8300",
              "delete from pc where pcrepparcod >= 8300",
              "delete from fornrep where fornrep_forparcod = 8200",
              "delete from rep where repparcod >= 8300", "delete from forn where forparcod = 8200",
              "delete from emp where empparcod = 8400", "delete from cat where catcod = 8400",
              "delete from secp where secpcod = 8400", "delete from depp where deppcod = 8400",
              "delete from par where parcod >= 8200", "delete from mun where muncod = 9900001"})
            ExecutaSQL(QString::fromUtf8(sql));
        ShellTest::TearDown();
    }

    static int Conta(const QString &sql) { return RetornaValorSQL(sql).AsInteger(); }

    // f.QueryRep is the module's own query, so reopening it moves the module and the screen
    // together to the given code.
    static void Mostra(TFormRep &f, int codigo)
    {
        f.QueryRep->Close();
        f.QueryRep->Params()[0].SetValue(Variant(codigo));
        f.QueryRep->Open();
    }

    // Reset by hand in TearDown; left to the destructor, the module would outlive the base class's
    // TearDown.
    std::unique_ptr<TDMComp> dmcomp;
    TScriptedDialogs dialogs;
};

TEST_F(FormRepTest, NovoRepresentanteTemFantasiaIgualAoNomeELinhaEmRep)
{
    TFormRep &f = AbreTelaAtiva(QStringLiteral("formrep"), FormRep);
    EXPECT_EQ(f.PanelTitulo->Caption(),
              QStringLiteral("REPRESENTANTE DE FORNECEDOR [v26.08.06.01]"));
    // The next value after 8309 is 8310, which lets the test look for the new row by a fixed code.
    ExecutaSQL(QStringLiteral("select setval('seq_par', 8309)"));
    Clica(f.tbNovo);
    f.QueryPar->FieldByName(QStringLiteral("parcnpjcpf")).SetAsString(QStringLiteral("*"));
    Digita(f.DBEditParDes, QStringLiteral("NOVO REPRESENTANTE"));
    Digita(f.DBEditParMunCod, QStringLiteral("9900001"));
    // Takes the focus away from the municipality box, so that its entry is finished before the
    // save.
    f.DBEditParDes->SetFocus();
    Clica(f.tbGravar);
    // The test never fills in parfan, so finding the name there shows that the save copied it. The
    // join also proves that the rep row was written.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from rep join par on parcod = repparcod where "
                                   "repparcod = 8310 and parfan = 'NOVO REPRESENTANTE'")),
              1);
    EXPECT_EQ(f.QueryRep->State(), dsBrowse);
}

TEST_F(FormRepTest, RepresentanteEmUsoNaoEExcluido)
{
    TFormRep &f = AbreTelaAtiva(QStringLiteral("formrep"), FormRep);
    // Each case links the representative in one table, expects that table's message and then
    // removes the link, so the next case meets only its own obstacle.
    const struct
    {
        const char *uso;
        const char *limpa;
        const char *mensagem;
    } casos[] = {
        {"insert into fcr values (8400, 8200, 8400, 8300)",
         "delete from fcr where fcrrepparcod = 8300",
         "Representante está sendo utilizado em Categorias do Fornecedor!"},
        {"insert into pc (pcrepparcod) values (8300)", "delete from pc where pcrepparcod = 8300",
         "Representante está sendo utilizado em Pedidos de Compra!"},
        {"insert into fornrep values (8200, 8300)",
         "delete from fornrep where fornrep_repparcod = 8300",
         "Representante está sendo utilizado em Fornecedores!"},
    };
    for (const auto &c : casos) {
        ExecutaSQL(QString::fromUtf8(c.uso));
        Mostra(f, 8300);
        RespondeMensagem(dialogs, QString::fromUtf8(c.mensagem), mrOk);
        Clica(f.tbExcluir);
        // Without this a deletion refused in silence would pass, because the row would still be
        // there.
        EXPECT_EQ(dialogs.PendingAnswers(), 0) << c.mensagem;
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from rep where repparcod = 8300")), 1);
        ExecutaSQL(QString::fromUtf8(c.limpa));
    }
    // The last case has removed its link, so nothing holds 8300 any more and the deletion goes
    // through once confirmed.
    Mostra(f, 8300);
    RespondeMensagem(dialogs, QString(), mrYes);
    Clica(f.tbExcluir);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from rep where repparcod = 8300")), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from par where parcod = 8300")), 1);
}

// The listing and the search go through the main data module's row: the module's handlers
// fill the screen's municipality, its party and its toolbar; closed, the module is left alone.
TEST_F(FormRepTest, ListagemEBuscaPeloModuloPrincipal)
{
    TFormRep &f = AbreTelaAtiva(QStringLiteral("formrep"), FormRep);
    // Compares pointers: the screen must use the module's very objects, not copies with the same
    // content.
    EXPECT_EQ(f.QueryRep, dmcomp->QueryRep);
    EXPECT_EQ(f.DsRep, dmcomp->DsRep);

    dialogs.AnswerForm("TFormImpr", [](TForm &form) -> TModalResult {
        auto &impr = dynamic_cast<TFormImpr &>(form);
        EXPECT_TRUE(impr.Query1->Locate(QStringLiteral("repparcod"), Variant(8300)));
        // Closes the listing without printing; finding the representative among its rows is
        // enough.
        return mrCancel;
    });
    Clica(f.tbListagem);
    // The check inside the handler runs only if the form opens, so this confirms that it did.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("repparcod"), Variant(8300)));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    Clica(f.tbBuscar);
    EXPECT_EQ(f.DBEditParDes->Text(), QStringLiteral("REPRESENTANTE"));
    EXPECT_EQ(f.EditMunDes->Text(), QStringLiteral("CAMPINAS"));
    EXPECT_EQ(f.EditMunUF->Text(), QStringLiteral("SP"));
    // The code is padded with zeros to eight digits, so 8300 reads 00008300.
    EXPECT_EQ(f.PanelCodigo->Caption(), QStringLiteral(" Código => 00008300"));
    EXPECT_TRUE(f.tbAlterar->Enabled());

    // Editing enables the municipality list; a cancel gives both rows up.
    Clica(f.tbAlterar);
    EXPECT_EQ(f.QueryRep->State(), dsEdit);
    EXPECT_TRUE(f.bbCidade->isEnabled());
    EXPECT_FALSE(f.tbAlterar->Enabled());
    // Only QueryRep is cancelled; the party's query and the buttons have to follow by themselves.
    f.QueryRep->Cancel();
    EXPECT_EQ(f.QueryPar->State(), dsBrowse);
    EXPECT_FALSE(f.bbCidade->isEnabled());
    EXPECT_TRUE(f.tbAlterar->Enabled());

    Clica(f.tbSair);
    // A deferred delete waits for an event loop, which is not running here, so it is carried out
    // by hand before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormRep.isNull());
    EXPECT_TRUE(dmcomp->TelaRepresentante().Tela.isNull());
    // The module outlives the screen, but leaving the screen closes the query it was using.
    EXPECT_FALSE(dmcomp->QueryRep->Active());
}

} // namespace
