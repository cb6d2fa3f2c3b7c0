#include "TelasEstoqueTestSupport.h"

#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "stock/FormMnQtdeDiverg.h"

using namespace estoque_teste;

namespace {

class FormMnQtdeDivergTest : public TelasEstoqueTest
{
protected:
    TFormMnQtdeDiverg &Abre()
    {
        return AbreTelaAtiva(QStringLiteral("formmnqtdediverg"), FormMnQtdeDiverg);
    }
};

} // namespace

// Every product of the company by description; each post is written at once; rows are neither
// added nor removed; another station's change since the list was read is refused and the
// typed value stays pending in the grid.
TEST_F(FormMnQtdeDivergTest, GradeGravaCadaAlteracao)
{
    ProdutoMarca(11);
    ProdutoMarca(10);
    ExecutaSQL(QStringLiteral("update pro set prodes = 'ZETA' where procod = 10"));
    TFormMnQtdeDiverg &f = Abre();
    EXPECT_EQ(f.Caption().section(QStringLiteral(" - "), 0, 0),
              QStringLiteral("Manutenção da Quantidade Divergente"));
    TQuery *q = f.QQtdeDiverg;
    ASSERT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->FieldByName(QStringLiteral("estprocod")).AsInteger(), 11);
    EXPECT_EQ(q->FieldByName(QStringLiteral("prodes")).AsString(),
              QStringLiteral("PRODUTO 11 MARCA EMB 1"));
    SalvaImagemEstoque(f, QStringLiteral("FormMnQtdeDiverg.png"));

    q->Edit();
    q->FieldByName(QStringLiteral("estqtdediverg")).SetAsFloat(4);
    q->Post();
    EXPECT_EQ(Estoque(11, "estqtdediverg"), 4);
    EXPECT_FALSE(q->UpdatesPending());

    // Insert and Delete are refused silently.
    EXPECT_THROW(q->Append(), EAbort);
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_THROW(q->Delete(), EAbort);
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from est")), 2);

    // Another station sets product 10's divergence after the list was read.
    ExecutaSQL(QStringLiteral("update est set estqtdediverg = 2 where estprocod = 10"));
    q->Last();
    q->Edit();
    q->FieldByName(QStringLiteral("estqtdediverg")).SetAsFloat(5);
    QString recusa;
    try {
        q->Post();
    } catch (const Exception &e) {
        recusa = e.Message();
    }
    EXPECT_EQ(recusa, TUpdateSQL::RecordChangedMessage());
    EXPECT_EQ(Estoque(10, "estqtdediverg"), 2);
    EXPECT_TRUE(q->UpdatesPending());
    EXPECT_FALSE(dbvux().InTransaction());
    q->CancelUpdates();
}
