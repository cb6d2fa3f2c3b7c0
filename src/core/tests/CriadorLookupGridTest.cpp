#include "LookupTestSupport.h"

#include "core/listings/CriadorLookupGrid.h"
#include "core/listings/FormL.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"

namespace {

// An editable grid of lines (code, description, note) whose code column looks up tstlk.
class CriadorLookupGridTest : public LookupTest
{
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        tela = CreateForm<TForm>();
        tela->resize(500, 300);
        linhas.AddField(QStringLiteral("cod"), ftInteger);
        linhas.AddField(QStringLiteral("des"), ftString, 40);
        linhas.AddField(QStringLiteral("obs"), ftString, 40);
        linhas.SetCachedUpdates(true);
        linhas.Open();
        fonte.SetDataSet(&linhas);
        grid = new TDBGrid(tela);
        grid->SetBounds(0, 0, 480, 280);
        grid->SetDataSource(&fonte);
        for (const char *nome : {"cod", "des", "obs"})
            grid->Columns().Add()->SetFieldName(QString::fromLatin1(nome));
        grid->Columns()[1]->SetReadOnly(true);
    }
    void TearDown() override
    {
        delete tela;
        LookupTest::TearDown();
    }

    TCriadorLookupGrid *CriaLookup()
    {
        auto *criador = TCriadorLookupGrid::Create(grid);
        criador->AdicionarColuna(
            grid->Columns()[0], {&linhas.FieldByName(QStringLiteral("des"))},
            [this](QObject *sender, int coluna, int tipo, QString &sql) {
                EXPECT_EQ(sender, grid);
                EXPECT_EQ(coluna, 0);
                sql = tipo == 1 ? QStringLiteral("select des from tstlk where cod = :0")
                                : QStringLiteral("select cod as Codigo, des from tstlk where "
                                                 "cast(cod as varchar(20)) like :0 order by cod");
            });
        return criador;
    }

    TForm *tela = nullptr;
    TMemTable linhas;
    TDataSource fonte;
    TDBGrid *grid = nullptr;
};

TEST_F(CriadorLookupGridTest, SaidaDaColunaBuscaOCodigo)
{
    int rolagensTela = 0;
    linhas.AfterScroll = [&](TDataSet &) { ++rolagensTela; };
    CriaLookup();
    MostraAtivo(*tela);
    grid->SetFocus();

    linhas.Append();
    linhas.FieldByName(QStringLiteral("cod")).SetAsInteger(7);
    grid->SetSelectedIndex(2);
    EXPECT_EQ(linhas.FieldByName(QStringLiteral("des")).AsString(), QStringLiteral("SETE"));
    linhas.Post();

    // After a scroll the code of the selected column is the current one: leaving it
    // unchanged searches nothing; the screen's own AfterScroll still runs.
    linhas.Append();
    linhas.FieldByName(QStringLiteral("cod")).SetAsInteger(1);
    grid->SetSelectedIndex(0);
    grid->SetSelectedIndex(2);
    linhas.Post();
    linhas.CommitUpdates(); // the lines as saved
    grid->SetSelectedIndex(0);
    rolagensTela = 0;
    linhas.First();
    EXPECT_GT(rolagensTela, 0);
    EXPECT_EQ(CodigoLookupAtual, QStringLiteral("7"));
    linhas.Edit();
    linhas.FieldByName(QStringLiteral("des")).SetAsString(QStringLiteral("marcada"));
    linhas.Post();
    grid->SetSelectedIndex(2);
    EXPECT_EQ(linhas.FieldByName(QStringLiteral("des")).AsString(), QStringLiteral("marcada"));

    // An unknown code opens the listing; choosing fills the line, cancelling ends the move in
    // a silent abort.
    grid->SetSelectedIndex(0);
    linhas.Edit();
    linhas.FieldByName(QStringLiteral("cod")).SetAsInteger(55);
    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL &>(form);
        d.QueryLoc->Locate(QStringLiteral("Codigo"), Variant(12), 0);
        d.DBGridBDblClick(d.DBGridB);
        return mrNone;
    });
    grid->SetSelectedIndex(2);
    EXPECT_EQ(linhas.FieldByName(QStringLiteral("cod")).AsInteger(), 12);
    EXPECT_EQ(linhas.FieldByName(QStringLiteral("des")).AsString(), QStringLiteral("DOZE"));

    grid->SetSelectedIndex(0);
    linhas.FieldByName(QStringLiteral("cod")).SetAsInteger(56);
    dialogs.AnswerForm("TFormL", mrCancel);
    EXPECT_THROW(grid->SetSelectedIndex(2), EAbort);
    EXPECT_EQ(grid->SelectedIndex(), 0);
}

// A space in the code column opens its listing; Enter moves on to the next editable column.
TEST_F(CriadorLookupGridTest, EspacoEEnter)
{
    CriaLookup();
    MostraAtivo(*tela);
    grid->SetFocus();
    linhas.Append();

    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL &>(form);
        d.QueryLoc->Locate(QStringLiteral("Codigo"), Variant(120), 0);
        d.DBGridBDblClick(d.DBGridB);
        return mrNone;
    });
    Tecla(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(linhas.FieldByName(QStringLiteral("cod")).AsInteger(), 120);
    EXPECT_EQ(linhas.FieldByName(QStringLiteral("des")).AsString(),
              QStringLiteral("CENTO E VINTE"));
    EXPECT_EQ(dialogs.Records().size(), 1);

    // Enter follows the fields: the description column is read-only for the user only, its
    // field takes the lookup's values.
    grid->SetSelectedIndex(0);
    QChar enter(u'\r');
    grid->OnKeyPress(grid, enter);
    EXPECT_EQ(grid->SelectedIndex(), 1);
    grid->OnKeyPress(grid, enter);
    EXPECT_EQ(grid->SelectedIndex(), 2);
}

// The screen's own grid handlers stay; the dataset's AfterScroll goes back to the screen's
// when the builder goes.
TEST_F(CriadorLookupGridTest, HandlersDaTelaPermanecem)
{
    int saidas = 0;
    grid->OnColExit = [&](QObject *) { ++saidas; };
    int rolagens = 0;
    linhas.AfterScroll = [&](TDataSet &) { ++rolagens; };
    TCriadorLookupGrid *criador = CriaLookup();
    linhas.Append();
    linhas.FieldByName(QStringLiteral("cod")).SetAsInteger(7);
    grid->SetSelectedIndex(2);
    EXPECT_EQ(saidas, 1);
    EXPECT_TRUE(linhas.FieldByName(QStringLiteral("des")).IsNull());

    delete criador;
    rolagens = 0;
    CodigoLookupAtual = QStringLiteral("x");
    linhas.Post();
    linhas.First();
    EXPECT_GT(rolagens, 0);
    EXPECT_EQ(CodigoLookupAtual, QStringLiteral("x"));
}

} // namespace
