/*
 * Drives the search and edit controls as a user would, with focus changes, typed keys and button
 * clicks, and checks what they show and report. The fixture supplies a form and a spare edit, and
 * moving the focus to that edit is how a control under test is made to lose it. The search frame
 * is tested twice: on screen for its marker text, then without a form, where the filter it builds
 * is run against real rows. The month panel and the grid edit switch are checked through their
 * public state and events.
 */
#include "LookupTestSupport.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FramePainelMeses.h"
#include "core/controls/QuorvEdit.h"
#include "core/grids/DBGridAutoEdit.h"
#include "core/listings/FrameEditBusca.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"

#include <memory>

namespace {

class ComponentesBuscaTest : public LookupTest
{
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        tela = CreateForm<TForm>();
        tela->resize(500, 300);
        EditOutro = new TEdit(tela);
        EditOutro->SetBounds(10, 250, 100, 22);
    }
    void TearDown() override
    {
        // Controls created with the form as parent are deleted with it, so the tests don't free
        // them. The form goes before the base fixture is torn down, the reverse of SetUp.
        delete tela;
        LookupTest::TearDown();
    }

    TForm *tela = nullptr;
    TEdit *EditOutro = nullptr;
};

// The edit colours itself around the screen's own handlers; with SomenteNumeros the screen's
// key handler still sees every key first.
TEST_F(ComponentesBuscaTest, QuorvEdit)
{
    auto *edit = new TQuorvEdit(tela);
    edit->SetBounds(10, 10, 100, 21);
    EXPECT_EQ(edit->Height(), 21);
    QString vistas;
    // Holds the colour seen while the screen's OnEnter runs. Finding CorDestaque there proves that
    // the edit highlights itself before calling the handler, not after.
    TColor corNaEntrada = clNone;
    edit->OnKeyPress = [&](QObject *, QChar &key) { vistas += key; };
    edit->OnEnter = [&](QObject *) { corNaEntrada = edit->Color(); };
    MostraAtivo(*tela);

    edit->SetFocus();
    EXPECT_EQ(corNaEntrada, CorDestaque);
    EXPECT_EQ(edit->Font().Color(), clWhite);
    EXPECT_TRUE(edit->Font().Style() & fsBold);
    TypeText(edit, QStringLiteral("ab"));
    EXPECT_EQ(edit->Text(), QStringLiteral("AB"));

    // Empties the edit only. vistas keeps the "ab" typed earlier, which is why the later check
    // expects both runs of keys.
    edit->SetText(QString());
    edit->SetSomenteNumeros(true);
    // The point, the minus and the x are dropped while the digits and the comma stay, giving
    // "125,5". vistas still lists the dropped keys, and the letters in lower case, as they were
    // before the edit changed them.
    TypeText(edit, QStringLiteral("12.5-,5x"));
    EXPECT_EQ(edit->Text(), QStringLiteral("125,5"));
    EXPECT_EQ(vistas, QStringLiteral("ab12.5-,5x"));

    EditOutro->SetFocus();
    EXPECT_EQ(edit->Color(), clWhite);
    EXPECT_EQ(edit->Font().Color(), clBlack);
    EXPECT_EQ(edit->Font().Style(), TFontStyles());
}

TEST_F(ComponentesBuscaTest, FrameEditBuscaMarcadorETexto)
{
    auto *frame = new TFrameEditBusca(tela);
    frame->move(10, 10);
    MostraAtivo(*tela);
    EXPECT_EQ(frame->EditBusca->Text(), QStringLiteral("PESQUISAR"));

    frame->EditBusca->SetFocus();
    // The marker is display text only: gaining focus removes it, so typing starts from an empty
    // edit.
    EXPECT_EQ(frame->EditBusca->Text(), QString());
    EXPECT_EQ(frame->Shape1->CorPincel(), CorDestaque);
    TypeText(frame->EditBusca, QStringLiteral("jo"));
    EXPECT_EQ(frame->GetTextoBusca(), QStringLiteral("JO"));

    EditOutro->SetFocus();
    EXPECT_EQ(frame->Shape1->CorPincel(), clWhite);
    EXPECT_EQ(frame->EditBusca->Text(), QStringLiteral("JO"));

    frame->EditBusca->SetFocus();
    // Selecting everything lets a single Backspace clear the text, as a user would. Leaving the
    // edit empty brings the marker back, in bold italic.
    frame->EditBusca->selectAll();
    Tecla(Qt::Key_Backspace, QStringLiteral("\b"));
    EditOutro->SetFocus();
    // While the marker is on show the search text must still read as empty. Otherwise the word
    // PESQUISAR would itself be searched for, and the filter below would not be empty.
    EXPECT_EQ(frame->GetTextoBusca(), QString());
    EXPECT_EQ(frame->EditBusca->Text(), QStringLiteral("PESQUISAR"));
    EXPECT_EQ(frame->EditBusca->Font().Style(), fsBold | fsItalic);
    EXPECT_EQ(frame->MontarFiltro({}), QString());
}

// The filter runs against the database: each kind of field matches by the start of its text,
// and whatever is typed (quotes, semicolons) is only the parameter's value.
TEST_F(ComponentesBuscaTest, FrameEditBuscaMontarFiltroNoBanco)
{
    ExecutaSQL(QStringLiteral(
        "create table if not exists tstbusca (id integer, nome varchar(40), valor double "
        "precision, dia date, momento timestamp)"));
    // The table may remain from an earlier run, since it is created only if absent, so its rows
    // are cleared before the known ones go in.
    ExecutaSQL(QStringLiteral("delete from tstbusca"));
    ExecutaSQL(
        QStringLiteral("insert into tstbusca values "
                       "(1, 'MARIA', 1234.5, '2024-03-05', '2024-03-05 14:27:09'), "
                       "(12, 'JOAO', 7, '2023-12-31', '2023-12-31 08:03:00'), "
                       "(120, 'D''AVILA; LTDA', 12.25, '2024-01-15', '2024-01-15 23:59:59'), "
                       "(3, 'PEDRO', 0.5, '2022-06-01', '2022-06-01 00:00:00'), "
                       "(41, '50% OFF', 0.25, null, null), (42, '50X OFF', 0.25, null, null), "
                       "(43, 'A_B', 0.25, null, null), (44, 'AXB', 0.25, null, null), "
                       "(45, 'C\\D', 0.25, null, null)"));

    // The screen's fields: only their names and kinds make the filter.
    TMemTable campos;
    campos.AddField(QStringLiteral("id"), ftInteger);
    campos.AddField(QStringLiteral("nome"), ftString, 40);
    campos.AddField(QStringLiteral("valor"), ftFloat);
    campos.AddField(QStringLiteral("dia"), ftDate);
    campos.AddField(QStringLiteral("momento"), ftDateTime);
    campos.Open();
    QList<TField *> listaCampos;
    for (int i = 0; i < campos.FieldCount(); ++i)
        listaCampos << &campos.Fields(i);

    TQuery consulta;
    consulta.SetDatabase(&dbvux());
    TFrameEditBusca frame;
    // Some rows are there as decoys. Typing "50%" must find 41 but not 42, and "A_" must find 43
    // but not 44, which they would if the typed character acted as a wildcard. Likewise "0,5"
    // finds 0.5 and leaves out the rows holding 0.25.
    const struct
    {
        const char *texto;
        // Expected ids in ascending order, matching the query's order by. An empty list means that
        // no row may match.
        QList<int> ids;
    } casos[] = {
        {"12", {12, 120}}, // id 12 and 120, value 12,25
        {"1.234,5", {1}},  // number in the program's format
        {"0,5", {3}},
        {"05/03/2024", {1}},        // date
        {"31/12/2023 08:03", {12}}, // date-time: the minutes, not the month
        {"15/01/2024 23:59:59", {120}},
        {"D'AVILA; L", {120}}, // typed quote and semicolon are text
        {"X' OR '1'='1", {}},
        {"%", {}}, // LIKE wildcards typed are plain characters
        {"50%", {41}},
        {"A_", {43}},
        {"C\\", {45}},
        {"C\\D", {45}},
    };
    for (const auto &caso : casos) {
        frame.TextoBusca = QString::fromUtf8(caso.texto);
        const QString filtro = frame.MontarFiltro(listaCampos);
        // Applies to the wildcard cases too: for "%" the filter may not hold a percent sign
        // anywhere, so the one needed to match by prefix cannot be written in the SQL text.
        EXPECT_FALSE(filtro.contains(frame.TextoBusca)) << caso.texto;
        consulta.Close();
        // The constant condition lets the filter be appended as a further one. The order of steps
        // matters: close, set the new text, give its parameter a value, then open.
        consulta.SQL().SetText(QStringLiteral("select id from tstbusca where 1 = 1 ") + filtro +
                               QStringLiteral(" order by id"));
        frame.AtribuirParametroBusca(consulta.Params());
        consulta.Open();
        QList<int> ids;
        for (consulta.First(); !consulta.Eof(); consulta.Next())
            ids << consulta.Fields(0).AsInteger();
        EXPECT_EQ(ids, caso.ids) << caso.texto << "\n" << filtro.toStdString();
    }
}

TEST_F(ComponentesBuscaTest, FramePainelMeses)
{
    TFramePainelMeses frame;
    QList<QPair<QDate, QDate>> eventos;
    frame.aoMudarDePeriodo = [&](const QDate &inicio, const QDate &fim) {
        eventos.append({inicio, fim});
    };

    // Setting the month fires nothing.
    frame.DefinirMes(QDate(2024, 3, 17));
    // The day given is ignored: the 17th still yields the whole month, from the 1st to the 31st.
    EXPECT_EQ(frame.DataInicial(), QDate(2024, 3, 1));
    EXPECT_EQ(frame.DataFinal(), QDate(2024, 3, 31));
    EXPECT_TRUE(frame.sb3->Down());
    EXPECT_EQ(frame.lbAno->Caption(), QStringLiteral("2024"));
    EXPECT_TRUE(eventos.isEmpty());

    const struct
    {
        QDate de;
        // A pointer to member, so the table can name a button before it is applied to the frame in
        // the loop.
        TSpeedButton *TFramePainelMeses::*botao;
        QDate inicio;
        QDate fim;
    } casos[] = {
        {QDate(2023, 1, 10), &TFramePainelMeses::sb2, QDate(2023, 2, 1), QDate(2023, 2, 28)},
        {QDate(2024, 1, 10), &TFramePainelMeses::sb2, QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {QDate(2024, 2, 10), &TFramePainelMeses::sb3, QDate(2024, 3, 1), QDate(2024, 3, 31)},
        {QDate(2024, 11, 1), &TFramePainelMeses::sb4, QDate(2024, 4, 1), QDate(2024, 4, 30)},
        {QDate(2023, 2, 1), &TFramePainelMeses::sbProxAno, QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {QDate(2024, 2, 1), &TFramePainelMeses::sbAntAno, QDate(2023, 2, 1), QDate(2023, 2, 28)},
        {QDate(2024, 1, 31), &TFramePainelMeses::sbAntMes, QDate(2023, 12, 1), QDate(2023, 12, 31)},
        {QDate(2024, 12, 5), &TFramePainelMeses::sbProxMes, QDate(2025, 1, 1), QDate(2025, 1, 31)},
    };
    // The cases cover what changes around the month: a month button keeps the year, so sb4 from
    // November 2024 gives April 2024. February ends on the 28th or 29th by year, and stepping back
    // from January 2024 lands in December 2023.
    for (const auto &caso : casos) {
        frame.DefinirMes(caso.de);
        // Cleared after the starting month is set, so the single event expected below can only
        // come from the click.
        eventos.clear();
        (frame.*caso.botao)->Click();
        EXPECT_EQ(frame.DataInicial(), caso.inicio) << caso.de.toString().toStdString();
        EXPECT_EQ(frame.DataFinal(), caso.fim) << caso.de.toString().toStdString();
        ASSERT_EQ(eventos.size(), 1);
        EXPECT_EQ(eventos.first(), qMakePair(caso.inicio, caso.fim));
        EXPECT_TRUE(frame.BotaoMes(caso.inicio.month())->Down());
        EXPECT_EQ(frame.lbAno->Caption(), QString::number(caso.inicio.year()));
    }

    frame.Habilitar(false);
    EXPECT_FALSE(frame.sb7->Enabled());
    EXPECT_FALSE(frame.sbProxMes->Enabled());
    EXPECT_FALSE(frame.lbAno->Enabled());
    frame.Habilitar(true);
    EXPECT_TRUE(frame.sbAntAno->Enabled());
}

TEST_F(ComponentesBuscaTest, DBGridAutoEditDevolveCadaColuna)
{
    TMemTable tabela;
    tabela.AddField(QStringLiteral("a"), ftInteger);
    tabela.AddField(QStringLiteral("b"), ftString, 10);
    tabela.Open();
    TDataSource fonte;
    fonte.SetDataSet(&tabela);
    auto *grid = new TDBGrid(tela);
    grid->SetDataSource(&fonte);
    TColumn *a = grid->Columns().Add();
    a->SetFieldName(QStringLiteral("a"));
    // The two columns start out different, a yellow and editable, b lime and read-only, so a
    // restore that gave both the same state would be noticed.
    a->SetColor(clYellow);
    TColumn *b = grid->Columns().Add();
    b->SetFieldName(QStringLiteral("b"));
    b->SetReadOnly(true);
    b->SetColor(clLime);

    TDBGridAutoEdit *autoEdit = TDBGridAutoEdit::Create(grid);
    autoEdit->PermitirEdicao(false);
    EXPECT_FALSE(fonte.AutoEdit());
    EXPECT_TRUE(a->ReadOnly());
    EXPECT_EQ(a->Color(), clInfoBk);
    EXPECT_EQ(b->Color(), clInfoBk);

    // Allowing edits brings back what each column had rather than unlocking them all: b was
    // read-only before the lock and must remain so.
    autoEdit->PermitirEdicao(true);
    EXPECT_TRUE(fonte.AutoEdit());
    EXPECT_FALSE(a->ReadOnly());
    EXPECT_TRUE(b->ReadOnly());
    EXPECT_EQ(a->Color(), clYellow);
    EXPECT_EQ(b->Color(), clLime);
}

} // namespace
