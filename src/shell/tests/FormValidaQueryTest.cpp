/*
 * Drives the query screen against a live test database and checks the grid, the tables and the
 * messages after each statement. The fixture seeds three par rows and collects raised errors in
 * erros, while questions and notices are read from vistas. Statements mostly go through Seleciona,
 * which types and clicks like a user; the rights test also calls ExecutaInstrucao directly, where
 * a refusal reaches the caller as an exception. A message has to be announced with EsperaMensagem
 * before the action that raises it. Rows are prepared through Outro(), and dbvux() is asked
 * whether a transaction was left open.
 */
#include "shell/FormValidaQuery.h"
#include "shell/FormBckUp.h"

#include "ShellTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "core/printing/FormExportaArq.h"
#include "core/system/UtilSistema.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "shell/TelasSuporte.h"
#include "testsupport/QtPrinters.h"

#include <QCoreApplication>
#include <QDir>

namespace {

class FormValidaQueryTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Apart from the rights test, no case here inserts a priv row, so this login is what lets
        // their statements run.
        Sessao.Login = LoginSuporte;
        // The texts become PARTE 5201 to PARTE 5203, and later checks compare against exactly this
        // pattern.
        for (int codigo : {5201, 5202, 5203})
            Outro().Execute(
                QStringLiteral("insert into par (parcod, pardes) values (:0, :1)"),
                VarArrayOf({Variant(codigo), Variant(QStringLiteral("PARTE %1").arg(codigo))}));
        // Errors raised inside a click arrive here and are kept as text, so a test can assert on
        // them after the click has returned.
        Application().OnException = [this](QObject *, const Exception &e) { erros << e.Message(); };
        form = CreateForm<TFormValidaQuery>();
    }
    void TearDown() override
    {
        // The form goes before the base clean-up, while everything ShellTest prepared still
        // exists.
        delete form;
        ShellTest::TearDown();
    }

    // Types the statement and clicks "&Selecionar" as the user would.
    void Seleciona(const QString &sql)
    {
        form->MemoSQL->SetText(sql);
        // SafeCall hands an exception from the click to OnException. Without it a refused
        // statement would leave the test body instead of landing in erros.
        SafeCall(form->bbSelecionar, [this] { form->bbSelecionar->Click(); });
    }
    // Asks the table instead of the form, so it tells what was really stored and not what the grid
    // shows.
    QString Descricao(int codigo)
    {
        return Valor(QStringLiteral("select pardes from par where parcod = :0"), codigo).AsString();
    }
    // Gives 0 when no result set is open, which the tests use to show that old rows are gone.
    int LinhasGrade() { return form->DBGridConsulta->model()->rowCount(); }

    // Owned by the fixture: created in SetUp and deleted in TearDown.
    TFormValidaQuery *form = nullptr;
    // Grows over the whole test, so a check for exactly one error also says that nothing failed
    // earlier, unless the list was cleared in between.
    QStringList erros;
};

TEST_F(FormValidaQueryTest, AQueryShowsItsRowsInTheGrid)
{
    Seleciona(QStringLiteral("select parcod, pardes from par\r\n"
                             "where parcod between 5201 and 5203 order by parcod desc"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    ASSERT_TRUE(form->QConsulta->Active());
    EXPECT_EQ(LinhasGrade(), 3);
    // Descending order puts 5203 on the first record and 5201 on row index 2. Together the two
    // checks show that the statement's own order is kept and that the grid reaches the last row.
    EXPECT_EQ(form->QConsulta->FieldByName(QStringLiteral("pardes")).AsString(),
              QStringLiteral("PARTE 5203"));
    const QAbstractItemModel *modelo = form->DBGridConsulta->model();
    EXPECT_EQ(modelo->data(modelo->index(2, 0)).toString(), QStringLiteral("5201"));
    // A plain select must neither leave a transaction behind nor ask whether to save anything.
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_TRUE(vistas.isEmpty());

    // A statement the server refuses: its error, an empty grid, no transaction left.
    Seleciona(QStringLiteral("select * from tabela_que_nao_existe"));
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].contains(QStringLiteral("tabela_que_nao_existe")))
        << erros[0].toStdString();
    // The three rows of the previous select have to disappear as well, or they would pass for the
    // answer to the refused statement.
    EXPECT_FALSE(form->QConsulta->Active());
    EXPECT_EQ(LinhasGrade(), 0);
    EXPECT_FALSE(dbvux().InTransaction());
}

TEST_F(FormValidaQueryTest, ALoginWithoutTheScreensRightRunsNothing)
{
    Sessao.Login = QStringLiteral("curioso");
    // Removes a right left under this login, so the refusal below comes from the absence of a row.
    Outro().Execute(QStringLiteral("delete from priv where privusulogin = 'curioso'"));

    // Shown without the right: the message, nothing to click, and the screen closes.
    EsperaMensagem();
    form->Show();
    // Has to stop the test on failure, because vistas[0] is read next.
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas[0].Texto.endsWith(
        QStringLiteral("Usuário sem permissão para acessar a tela Valida Query.")))
        << vistas[0].Texto.toStdString();
    EXPECT_FALSE(form->bbSelecionar->isEnabled());
    // Pending events run first, so that a close posted during Show has taken effect before
    // visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible());

    // Called directly, the statement is refused before it reaches the server.
    EXPECT_THROW(
        form->ExecutaInstrucao(QStringLiteral("update par set pardes = 'X' where parcod = 5201")),
        Exception);
    // The exception alone would not prove that nothing was written; the unchanged text does.
    EXPECT_EQ(Valor(QStringLiteral("select pardes from par where parcod = 5201")).AsString(),
              QStringLiteral("PARTE 5201"));

    // With a right on the screen's own key it runs.
    Outro().Execute(QStringLiteral("insert into priv (privusulogin, privmenuform, priva) "
                                   "values ('curioso', 'formvalidaquery', 'S')"));
    // The same form object was refused a moment ago and now runs, so the right has to be looked up
    // at the call and not remembered from Show.
    form->ExecutaInstrucao(QStringLiteral("select parcod from par where parcod = 5201"));
    EXPECT_EQ(LinhasGrade(), 1);
    Outro().Execute(QStringLiteral("delete from priv where privusulogin = 'curioso'"));
}

TEST_F(FormValidaQueryTest, ChangedDataIsKeptOnlyWhenTheUserConfirms)
{
    const QString semRegistros =
        QStringLiteral("A instrução não retornou registros e alterou dados do banco de dados.\r\n"
                       "Deseja gravar as alterações?");
    const QString comRegistros = QStringLiteral("A instrução alterou dados do banco de dados.\r\n"
                                                "Deseja gravar as alterações?");
    // One statement, the answer given to the question and the outcome expected. codigo is the row
    // inspected afterwards.
    struct Caso
    {
        QString sql;
        int codigo;
        TModalResult resposta;
        // Whether the change must survive; in the table this is true exactly where the answer is
        // mrYes.
        bool mantida;
        int linhas; // -1: no result set
    };
    // The updates run under both answers, so that only the answer can explain a different outcome.
    // The "with" statements change a row and also return one: neither the first word nor the
    // presence of a result set is enough to tell them from a harmless select.
    const Caso casos[] = {
        {QStringLiteral("update par set pardes = 'ALTERADA' where parcod = 5201"), 5201, mrNo,
         false, -1},
        {QStringLiteral("update par set pardes = 'ALTERADA' where parcod = 5201"), 5201, mrYes,
         true, -1},
        {QStringLiteral("with a as (update par set pardes = 'ALTERADA' where parcod = 5202 "
                        "returning parcod) select * from a"),
         5202, mrNo, false, 1},
        {QStringLiteral("with a as (update par set pardes = 'ALTERADA' where parcod = 5202 "
                        "returning parcod) select * from a"),
         5202, mrYes, true, 1},
        {QStringLiteral("delete from par where parcod = 5203"), 5203, mrNo, false, -1},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.sql.toStdString() + (caso.resposta == mrYes ? " / Sim" : " / Não"));
        // Puts the seeded texts back, so no case depends on what the one before it saved.
        Outro().Execute(QStringLiteral("update par set pardes = 'PARTE ' || parcod "
                                       "where parcod between 5201 and 5203"));
        // Emptied so that the count of one and vistas[0] belong to this case.
        vistas.clear();
        EsperaMensagem(caso.resposta);
        Seleciona(caso.sql);
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        // Keeps one failing case from failing the next ones, and lets the single error expected
        // after the loop be counted from zero.
        erros.clear();
        ASSERT_EQ(vistas.size(), 1);
        // Neither text is an ending of the other, so endsWith tells the two questions apart
        // whatever stands before them.
        EXPECT_TRUE(vistas[0].Texto.endsWith(caso.linhas < 0 ? semRegistros : comRegistros))
            << vistas[0].Texto.toStdString();
        EXPECT_FALSE(dbvux().InTransaction());
        // Counted for every case, but decisive for the delete, where a removed row would have no
        // description to compare.
        const bool existe =
            Conta(QStringLiteral("select count(*) from par where parcod = :0"), caso.codigo) == 1;
        // With the answer No mantida is false, so the row must still exist.
        if (caso.sql.startsWith(QStringLiteral("delete"))) {
            EXPECT_EQ(existe, !caso.mantida);
        } else {
            EXPECT_EQ(Descricao(caso.codigo), caso.mantida
                                                  ? QStringLiteral("ALTERADA")
                                                  : QStringLiteral("PARTE %1").arg(caso.codigo));
        }
        // Returned rows outlive a No. In the third case mantida is false and linhas is 1, so the
        // query stays active with one row although the change was dropped.
        EXPECT_EQ(form->QConsulta->Active(), caso.linhas >= 0);
        // Turns the -1 of a statement without a result set into an empty grid.
        EXPECT_EQ(LinhasGrade(), qMax(caso.linhas, 0));
    }

    // A statement without rows that changed nothing: the database error, no question.
    vistas.clear();
    // No seeded row has code 5999, so the delete is valid but touches nothing.
    Seleciona(QStringLiteral("delete from par where parcod = 5999"));
    EXPECT_TRUE(vistas.isEmpty());
    ASSERT_EQ(erros.size(), 1);
    EXPECT_FALSE(form->QConsulta->Active());
    EXPECT_FALSE(dbvux().InTransaction());
}

TEST_F(FormValidaQueryTest, ExportGoesToADesktopFileNamedByTheServersTime)
{
    // Single digits show the padding: 5 July 2024 at 9:08:07 becomes 05-07-2024 090807, day first
    // and with no separator inside the time.
    const QDateTime momento(QDate(2024, 7, 5), QTime(9, 8, 7));
    EXPECT_EQ(TFormValidaQuery::NomeArquivoExportacao(momento),
              QDir(PastaDesktop()).filePath(QStringLiteral("Valida Query 05-07-2024 090807")));
    // Fractions of a second are dropped, so 9:08:07.500 gives the same name.
    EXPECT_EQ(TFormValidaQuery::NomeArquivoExportacao(momento.addMSecs(500)),
              TFormValidaQuery::NomeArquivoExportacao(momento));

    // Nothing selected yet.
    EsperaMensagem();
    SafeCall(form->bbExportar, [this] { form->bbExportar->Click(); });
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas[0].Texto.contains(QStringLiteral("Não há o que ser Exportado!")));

    Seleciona(QStringLiteral("select parcod from par where parcod between 5201 and 5203"));
    QString nome;
    // Read before the click and from the server, because the name is expected to carry the
    // server's time and the local clock may differ.
    const QDateTime antes = DataHoraServidor();
    // Reads the proposed name while the dialog is open and then cancels, so only the name is under
    // test. nome is captured by reference and has to outlive the click.
    dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [&nome](TForm &f) {
        nome = static_cast<TFormExportaArq &>(f).NomeArquivo();
        return mrCancel;
    });
    SafeCall(form->bbExportar, [this] { form->bbExportar->Click(); });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    const QString prefixo = QDir(PastaDesktop()).filePath(QStringLiteral("Valida Query "));
    ASSERT_TRUE(nome.startsWith(prefixo)) << nome.toStdString();
    const QDateTime exportado =
        QDateTime::fromString(nome.mid(prefixo.size()), QStringLiteral("dd-MM-yyyy hhmmss"));
    // The name has whole seconds and can lie slightly before antes. The absolute difference with
    // five seconds of slack covers that as well as the time the click takes.
    EXPECT_LE(qAbs(exportado.secsTo(antes)), 5) << nome.toStdString();
}

TEST_F(FormValidaQueryTest, TheFormKeysOpenTheSupportScreens)
{
    // Starts from an empty registry, so both keys can resolve only through RegistrarTelasSuporte.
    LimpaRegistroTelas();
    RegistrarTelasSuporte();
    EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formvalidaquery")));
    ASSERT_TRUE(FormValidaQuery);
    EXPECT_EQ(FormValidaQuery->PanelTitulo->Caption(),
              QStringLiteral("VALIDA QUERY [v20.08.26.01]"));
    EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formbckup")));
    ASSERT_TRUE(FormBckUp);
    EXPECT_EQ(FormBckUp->Caption(), QStringLiteral("Aplicativo de Backup"));
    FormValidaQuery->Close();
    FormBckUp->Close();
    // Close leaves the forms to a deferred delete, which normally waits for the event loop.
    // Sending those events here destroys the forms, and the two global pointers must then test as
    // false.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(FormValidaQuery);
    EXPECT_FALSE(FormBckUp);
    LimpaRegistroTelas();
}

} // namespace
