// The item panel over a grid: rows confirmed from the editors, the existing-row question, and
// totals that follow every insert, edit and delete, refused ones included.
#include "core/grids/PainelGRID.h"
#include "core/data/Sessao.h"
#include "core/tests/FormsTestSupport.h"
#include "core/tests/ImpressaoTestSupport.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TMemTable.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Strings.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A screen with an item panel: code (key), kind (combo), date, quantity (integer), value
// (Enter confirms), and a note that keeps its text.
class TFormItens : public TForm
{
public:
    // The order of construction matters: the fields are declared before the table opens, the grid
    // gets its source after that, and the panel comes last because it is given the grid, the
    // fields and the editors.
    TFormItens()
    {
        setObjectName(QStringLiteral("FormItens"));
        auto *layout = new QVBoxLayout(this);
        // Each editor gets the form as its Qt parent, which owns and deletes it, so the form keeps
        // plain pointers.
        const auto edit = [&](const char *nome) {
            auto *e = new TEdit(this);
            e->setObjectName(QString::fromLatin1(nome));
            layout->addWidget(e);
            return e;
        };
        EditCod = edit("EditCod");
        ComboTipo = new TComboBox(this);
        ComboTipo->setObjectName(QStringLiteral("ComboTipo"));
        // The field behind this combo holds one character, the first letter of the choice:
        // "Entrega" is stored as E and "Cobrança" as C. A new item with the same initial could not
        // be told apart when a row is loaded back.
        ComboTipo->Items().Add(QStringLiteral("Entrega"));
        ComboTipo->Items().Add(QStringLiteral("Cobrança"));
        layout->addWidget(ComboTipo);
        EditData = new TMaskEdit(this);
        EditData->setObjectName(QStringLiteral("EditData"));
        layout->addWidget(EditData);
        EditQtde = edit("EditQtde");
        EditObs = edit("EditObs");
        EditValor = edit("EditValor");
        Grid = new TDBGrid(this);
        Grid->setObjectName(QStringLiteral("Grid"));
        layout->addWidget(Grid);

        Itens.AddField(QStringLiteral("cod"), ftInteger).SetDisplayLabel(QStringLiteral("Código"));
        Itens.AddField(QStringLiteral("tipo"), ftString, 1);
        Itens.AddField(QStringLiteral("data"), ftDate).SetDisplayLabel(QStringLiteral("Data"));
        Itens.AddField(QStringLiteral("qtde"), ftInteger);
        Itens.AddField(QStringLiteral("obs"), ftString, 20);
        Itens.AddField(QStringLiteral("valor"), ftFloat).SetDisplayLabel(QStringLiteral("Valor"));
        Itens.Open();
        Fonte.SetDataSet(&Itens);
        Grid->SetDataSource(&Fonte);

        Painel = TPainelGRID::Create(Grid);
        // The third argument is true only for EditObs, the editor whose text survives a
        // confirmation. The last one gives the editor's role: 0 for the key, 1 for an ordinary
        // value and 2 for the editor where Enter confirms.
        Painel->AdicionarCampo(Itens.FieldByName(QStringLiteral("cod")), EditCod, false, 0);
        Painel->AdicionarCampo(Itens.FieldByName(QStringLiteral("tipo")), ComboTipo, false, 1);
        Painel->AdicionarCampo(Itens.FieldByName(QStringLiteral("data")), EditData, false, 1);
        Painel->AdicionarCampo(Itens.FieldByName(QStringLiteral("qtde")), EditQtde, false, 1);
        Painel->AdicionarCampo(Itens.FieldByName(QStringLiteral("obs")), EditObs, true, 1);
        Painel->AdicionarCampo(Itens.FieldByName(QStringLiteral("valor")), EditValor, false, 2);
        // Kind 0 adds up the field's values and kind 1 counts rows. With codes 1, 2 and 3 in the
        // grid the total on cod is 3, not 6.
        Painel->AdicionarTotal(Itens.FieldByName(QStringLiteral("valor")), 0);
        Painel->AdicionarTotal(Itens.FieldByName(QStringLiteral("cod")), 1);
        // Records what a listener sees at each notice. Total and Linhas hold the figures of the
        // last notice only, while TotalValor and TotalLinhas ask the panel at the moment of the
        // call.
        Painel->OnTotaisAlterados = [this](const TCatalogoCampo &catalogo) {
            ++Avisos;
            Total = catalogo.Total(Itens.FieldByName(QStringLiteral("valor")));
            Linhas = catalogo.Total(QStringLiteral("cod"));
        };
    }

    // Fills every editor except EditObs, so a test can check that the note is kept. Numbers are
    // typed with a decimal comma, and the defaults give a valid date and quantity, which lets a
    // case get just one value wrong.
    void Digita(const QString &cod, const QString &valor, const QString &data = "10/02/2026",
                const QString &qtde = "1")
    {
        EditCod->SetText(cod);
        ComboTipo->SetItemIndex(0);
        EditData->SetText(data);
        EditQtde->SetText(qtde);
        EditValor->SetText(valor);
    }

    // The sum of the values over the rows, as the totals should show it.
    double SomaLinhas()
    {
        double soma = 0;
        // The walk moves the cursor of the same table the panel works on, so the position is saved
        // here and restored before returning.
        const TBookmark posicao = Itens.Bookmark();
        for (Itens.First(); !Itens.Eof(); Itens.Next())
            soma += Itens.FieldByName(QStringLiteral("valor")).AsFloat();
        Itens.GotoBookmark(posicao);
        return soma;
    }
    // Read straight from the panel, so a wrong total shows even if no notice was sent for it.
    double TotalValor() { return TCatalogoCampo(Painel->Totais()).Total(QStringLiteral("valor")); }
    double TotalLinhas() { return TCatalogoCampo(Painel->Totais()).Total(QStringLiteral("cod")); }
    double ValorDe(int cod)
    {
        return Itens.Lookup(QStringLiteral("cod"), cod, QStringLiteral("valor")).AsFloat();
    }

    TEdit *EditCod, *EditQtde, *EditObs, *EditValor;
    TMaskEdit *EditData;
    TComboBox *ComboTipo;
    TDBGrid *Grid;
    TMemTable Itens;
    TDataSource Fonte;
    TPainelGRID *Painel;
    int Avisos = 0;
    double Total = 0;
    double Linhas = 0;
};

class PainelGRIDTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The session is global, so it is reset both before and after each test.
        ReiniciaSessao();
        Sessao.Login = QStringLiteral("maria");
    }
    void TearDown() override { ReiniciaSessao(); }

    // Tests queue the expected messages and answers here before the action that opens the dialog.
    TDialogosTeste dialogos;
};

TEST_F(PainelGRIDTest, TotaisAcompanhamInclusoesAlteracoesEExclusoes)
{
    TFormItens f;
    f.Digita("1", "10,50");
    f.EditObs->SetText(QStringLiteral("nota"));
    f.Painel->Confirmar();
    EXPECT_EQ(f.Itens.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(f.Total, 10.5);
    EXPECT_DOUBLE_EQ(f.Linhas, 1);
    // Editors emptied, except the one that keeps its text; the combo keeps its choice.
    EXPECT_EQ(f.EditCod->Text(), QString());
    EXPECT_EQ(f.EditValor->Text(), QString());
    EXPECT_EQ(f.EditObs->Text(), QStringLiteral("nota"));
    EXPECT_EQ(f.Itens.FieldByName(QStringLiteral("tipo")).AsString(), QStringLiteral("E"));
    EXPECT_EQ(f.Itens.FieldByName(QStringLiteral("data")).AsDate(), QDate(2026, 2, 10));

    f.Digita("2", "5");
    f.Painel->Confirmar();
    f.Digita("3", "1,25");
    f.Painel->Confirmar();
    // 10.5 + 5 + 1.25 = 16.75, over three rows.
    EXPECT_DOUBLE_EQ(f.Total, 16.75);
    EXPECT_DOUBLE_EQ(f.Linhas, 3);

    // The same key again changes that row: its old value leaves the total.
    f.Digita("1", "20");
    f.Painel->Confirmar();
    EXPECT_EQ(f.Itens.RecordCount(), 3);
    EXPECT_DOUBLE_EQ(f.ValorDe(1), 20);
    // Compared first with a fresh sum over the rows, then with the figure itself: 16.75 - 10.5 +
    // 20 = 26.25. The row count stays 3 because this was an edit.
    EXPECT_DOUBLE_EQ(f.Total, f.SomaLinhas());
    EXPECT_DOUBLE_EQ(f.Total, 26.25);
    EXPECT_DOUBLE_EQ(f.Linhas, 3);

    // Deleting through the existing-row question.
    dialogos.Pergunta(QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo)
        .Pergunta(QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    // Only the key is needed to find the row. In the existing-row question mrYes loads the row for
    // editing, mrNo goes on to the delete confirmation and mrCancel just empties the code.
    f.EditCod->SetText(QStringLiteral("2"));
    f.Painel->TratarItemExistente();
    EXPECT_EQ(f.Itens.RecordCount(), 2);
    // Row 2 held 5, so 26.25 - 5 = 21.25.
    EXPECT_DOUBLE_EQ(f.Total, 21.25);
    EXPECT_DOUBLE_EQ(f.Linhas, 2);
    EXPECT_EQ(f.EditCod->Text(), QString());
    // One notice for each change that went through: three inserts, one edit and one delete.
    EXPECT_EQ(f.Avisos, 5);

    // A second total on a field keeps the kind it has.
    f.Painel->AdicionarTotal(f.Itens.FieldByName(QStringLiteral("valor")), 1);
    // The request for kind 1 on valor adds no entry: there are still two totals, and the first
    // keeps kind 0, the sum.
    EXPECT_EQ(f.Painel->Totais().Campos().size(), 2u);
    EXPECT_EQ(f.Painel->Totais().Campos().front()->Tipo(), 0);
}

// Every refused confirmation leaves the rows and the totals as they were, and says why.
TEST_F(PainelGRIDTest, ConfirmacaoRecusadaNaoTiraLinhaDosTotais)
{
    TFormItens f;
    // The refusal comes at the post, when the typed values are already in the record. The panel
    // must then undo the edit or insert, and must not have taken the row's old value out of the
    // total.
    f.Itens.BeforePost = [&f](TDataSet &) {
        TField &valor = f.Itens.FieldByName(QStringLiteral("valor"));
        if (valor.AsFloat() > 100)
            throw TExcecaoDataSet(QStringLiteral("Valor acima do limite"), false, &valor);
    };
    f.Digita("1", "10");
    f.Painel->Confirmar();
    f.Digita("2", "30");
    f.Painel->Confirmar();
    // Stops the test here if the starting total is wrong, because every case below compares with
    // this 40.
    ASSERT_DOUBLE_EQ(f.TotalValor(), 40);

    struct Caso
    {
        const char *nome;
        QString cod, valor, data, qtde, mensagem;
    };
    // Each case stops at a different point: the empty key, the date's format, the integer
    // conversion, then the dataset's own rule. The last two differ in the key: 1 is in the grid
    // and takes the edit path, 9 is not and takes the insert path.
    const QList<Caso> casos = {
        {"chave vazia", "", "7", "10/02/2026", "1", "Informe o valor do campo : Código"},
        {"data curta", "1", "7", "1/2/26", "1", "Informe uma data válida no formato DD/MM/YYYY"},
        {"inteiro inválido", "1", "7", "10/02/2026", "dois", "Valor inválido para o campo."},
        {"linha existente recusada", "1", "500", "10/02/2026", "1", "Valor acima do limite"},
        {"linha nova recusada", "9", "500", "10/02/2026", "1", "Valor acima do limite"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        dialogos.Mensagem(caso.mensagem);
        f.Digita(caso.cod, caso.valor, caso.data, caso.qtde);
        f.Painel->Confirmar();
        // Back in browse state means the half-made edit or insert was cancelled; a row left in
        // edit would be posted by the next move of the cursor.
        EXPECT_EQ(f.Itens.State(), dsBrowse);
        EXPECT_EQ(f.Itens.RecordCount(), 2);
        EXPECT_DOUBLE_EQ(f.ValorDe(1), 10);
        EXPECT_DOUBLE_EQ(f.TotalValor(), 40);
        EXPECT_DOUBLE_EQ(f.TotalLinhas(), 2);
        // Nothing was confirmed: the typed values stay for the user to correct.
        EXPECT_EQ(f.EditValor->Text(), caso.valor);
    }
    // An empty queue shows that every refusal opened its message.
    EXPECT_EQ(dialogos.PendingAnswers(), 0);
}

TEST_F(PainelGRIDTest, ExclusaoRecusadaOuDesistidaMantemTotais)
{
    TFormItens f;
    f.Digita("1", "10");
    f.Painel->Confirmar();
    f.Digita("2", "30");
    f.Painel->Confirmar();

    // The user gives up at the delete confirmation: nothing changes, the editors are emptied.
    dialogos.Pergunta(QStringLiteral("Registro já existente"), mrNo)
        .Pergunta(QStringLiteral("Tem certeza que deseja excluir?"), mrNo);
    // The 99 is typed only to show that giving up does not store it: the total stays 10 + 30 = 40.
    f.Digita("2", "99");
    f.Painel->TratarItemExistente();
    EXPECT_EQ(f.Itens.RecordCount(), 2);
    EXPECT_DOUBLE_EQ(f.TotalValor(), 40);
    EXPECT_EQ(f.EditCod->Text(), QString());

    // The dataset refuses the delete: the error goes on, the totals stay.
    f.Itens.BeforeDelete = [](TDataSet &) {
        throw Exception(QStringLiteral("Exclusão Rejeitada. Item em uso."));
    };
    dialogos.Pergunta(QStringLiteral("Registro já existente"), mrNo)
        .Pergunta(QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    f.EditCod->SetText(QStringLiteral("2"));
    // This exception passes through to the caller, unlike the TExcecaoDataSet that Confirmar turns
    // into a message. A total reduced before the delete had succeeded would read 10 here instead
    // of 40.
    EXPECT_THROW(f.Painel->TratarItemExistente(), Exception);
    EXPECT_EQ(f.Itens.RecordCount(), 2);
    EXPECT_DOUBLE_EQ(f.TotalValor(), 40);
    EXPECT_DOUBLE_EQ(f.TotalLinhas(), 2);

    // A key that is not in the grid asks nothing.
    f.EditCod->SetText(QStringLiteral("5"));
    // No answer is queued, since no dialog is expected.
    f.Painel->TratarItemExistente();
}

TEST_F(PainelGRIDTest, AlterarCarregaALinhaNosEditores)
{
    TFormItens f;
    f.Digita("4", "12,5", "03/04/2026", "7");
    f.ComboTipo->SetItemIndex(1);
    f.Painel->Confirmar();
    EXPECT_EQ(f.Itens.FieldByName(QStringLiteral("tipo")).AsString(), QStringLiteral("C"));

    // Clears the choice so that "Cobrança" can only come from the row's stored C.
    f.ComboTipo->SetItemIndex(-1);
    dialogos.Pergunta(QStringLiteral("Registro já existente"), mrYes);
    f.EditCod->SetText(QStringLiteral("4"));
    f.Painel->TratarItemExistente();
    EXPECT_EQ(f.ComboTipo->Text(), QStringLiteral("Cobrança"));
    EXPECT_EQ(f.EditQtde->Text(), QStringLiteral("7"));
    EXPECT_EQ(f.EditData->Text(), QStringLiteral("03/04/2026"));
    // Compared with the field's own text, so the check does not depend on how 12,5 is formatted.
    EXPECT_EQ(f.EditValor->Text(), f.Itens.FieldByName(QStringLiteral("valor")).Text());
}

// As a user works: Enter in the value confirms, leaving the code of a row already in the grid
// asks about it, and a double click on the grid brings a row's code back.
TEST_F(PainelGRIDTest, EnterSaidaDaChaveEDuploCliqueNaGrade)
{
    TFormItens f;
    // Focus and key events need a shown, active window.
    MostraAtivo(f);
    f.Digita("1", "8");
    f.EditValor->SetFocus();
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(f.Itens.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(f.Total, 8);
    // Confirming returns the focus to the key, ready for the next item.
    EXPECT_TRUE(f.EditCod->hasFocus());

    dialogos.Pergunta(QStringLiteral("Registro já existente"), mrCancel);
    f.EditCod->SetText(QStringLiteral("1"));
    // Moving the focus away is what triggers the question, so the answer has to be queued before
    // this line.
    f.EditQtde->SetFocus();
    EXPECT_EQ(dialogos.PendingAnswers(), 0);
    EXPECT_EQ(f.EditCod->Text(), QString());

    dialogos.Pergunta(QStringLiteral("Registro já existente"), mrYes);
    // The double click puts the current row's code in the editor and then asks the same question;
    // answering mrYes loads the other editors, hence the 8 in the value.
    f.Grid->DblClick();
    EXPECT_EQ(dialogos.PendingAnswers(), 0);
    EXPECT_EQ(f.EditCod->Text(), QStringLiteral("1"));
    EXPECT_EQ(f.EditValor->Text(), QStringLiteral("8"));
}

} // namespace
