// The demo company's sale operation, opened from its menu item, changed and saved.
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/FormL2.h"
#include "invoicing/RegistroFaturamento.h"
#include "invoicing/operations/FormOpNF.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/DemoTestSupport.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(OperacaoDemoTest, VendaDaEmpresaDemoAbertaPeloMenuAlteradaEGravada)
{
    TestDatabase::Conecta(dbvux());
    TControleTransacao::DefinirBanco(&dbvux());
    TestDatabase::CarregaDemo();
    TScriptedDialogs dialogs;
    TScriptedDialogs::SetDefaultFailureHandler(
        [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
    // The reset comes before the company and login are set, and the registry is cleared before the
    // screens are registered, so nothing from another test mixes in.
    ReiniciaSessao();
    DefineEmpresaSessao(1);
    Sessao.Login = LoginSuporte;
    LimpaRegistroTelas();
    RegistrarTelasFaturamento();

    // The menu key is read from the demo data by the item's caption, so the test follows the same
    // entry a user would pick.
    const QString chave =
        VarToStr(RetornaValorSQL(QStringLiteral("select menuform from menu where menudes = :0"),
                                 QStringLiteral("Operações da Nota Fiscal")));
    ASSERT_TRUE(AbrirTelaPorMenuForm(chave));
    ASSERT_FALSE(FormOpNF.isNull());
    TFormOpNF &f = *FormOpNF;
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));

    // Queued before the click, because the listing opens while the click is still running. The
    // handler picks operation 1, presses Enter in the grid and returns mrNone, leaving the choice
    // to the key press.
    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("opnfcod"), Variant(1)));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    SafeCall(f.tbBuscar, [&f] { f.tbBuscar->Click(); });
    // The layout and account descriptions show that the linked records were loaded along with the
    // operation.
    EXPECT_EQ(f.DBEditDescricao->Text(), QStringLiteral("VENDA DE MERCADORIA"));
    EXPECT_EQ(f.EditLayDes->Text(), QStringLiteral("NF-E"));
    EXPECT_EQ(f.EditContaDes->Text(), QStringLiteral("VENDA DE MERCADORIAS"));

    SafeCall(f.tbAlterar, [&f] { f.tbAlterar->Click(); });
    f.DBEditDescricao->setFocus();
    f.DBEditDescricao->SelectAll();
    // Typed in lower case with a final S that the stored text lacks, so the check below proves
    // both the save and the change to capitals.
    TypeText(f.DBEditDescricao, QStringLiteral("venda de mercadorias"));
    SafeCall(f.tbGravar, [&f] { f.tbGravar->Click(); });
    EXPECT_EQ(
        VarToStr(RetornaValorSQL(QStringLiteral("select opnfdes from opnf where opnfcod = 1"))),
        QStringLiteral("VENDA DE MERCADORIAS"));
    // Zero means the listing really opened and used its queued answer.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    // Open forms are released first, while the registry and session they were opened under still
    // stand.
    LiberaListaForms(ListaFormsAbertos);
    LimpaRegistroTelas();
    ReiniciaSessao();
}

} // namespace
