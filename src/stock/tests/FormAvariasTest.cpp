#include "TelasEstoqueTestSupport.h"

#include "platform/ui/Edit.h"
#include "stock/FormAvarias.h"

using namespace estoque_teste;

namespace {

class FormAvariasTest : public TelasEstoqueTest
{
protected:
    TFormAvarias &Abre() { return AbreTelaAtiva(QStringLiteral("formavarias"), FormAvarias); }

    static void Produto(TFormAvarias &f, int procod)
    {
        f.EditProEnter(f.EditPro);
        f.EditPro->SetText(QString::number(procod));
        f.EditProExit(f.EditPro);
    }
};

} // namespace

// The product's figures are shown; its pending quantity is replaced (7 with 3 gives 3, the
// available rises by 4; 0 clears it); the box is cleared and the code focused again.
TEST_F(FormAvariasTest, SubstituiQuantidadePendente)
{
    ProdutoMarca(10);
    Saldos(10, 20, 2, 1, 7);
    TFormAvarias &f = Abre();
    EXPECT_EQ(f.Caption().section(QStringLiteral(" - "), 0, 0), QStringLiteral("Avarias"));
    Produto(f, 10);
    EXPECT_EQ(f.EditProDes->Text(), QStringLiteral("PRODUTO 10 MARCA EMB 1"));
    EXPECT_EQ(f.EditMult->Text(), QStringLiteral("1,00"));
    EXPECT_EQ(f.EditQtde->Text(), QStringLiteral("20"));
    EXPECT_EQ(f.EditQtdeDisp->Text(), QStringLiteral("10"));
    EXPECT_EQ(f.EditQtdePend->Text(), QStringLiteral("7"));
    SalvaImagemEstoque(f, QStringLiteral("FormAvarias.png"));

    f.EditQtdePend->SetText(QStringLiteral("3"));
    Responde(QStringLiteral("Deseja realmente atualizar a quantidade pendente?"), mrYes);
    Responde(QStringLiteral("Quantidade alterada."), mrOk);
    f.GravaQuantidadePendente();
    EXPECT_EQ(Estoque(10, "estqtdepend"), 3);
    EXPECT_TRUE(f.EditQtdePend->Text().isEmpty());
    Produto(f, 10);
    EXPECT_EQ(f.EditQtdeDisp->Text(), QStringLiteral("14"));

    f.EditQtdePend->SetText(QStringLiteral("0"));
    Responde(QStringLiteral("Deseja realmente atualizar a quantidade pendente?"), mrYes);
    Responde(QStringLiteral("Quantidade alterada."), mrOk);
    f.GravaQuantidadePendente();
    EXPECT_EQ(Estoque(10, "estqtdepend"), 0);
}

// Empty, negative and fractional quantities are refused with one text and nothing is written;
// a quantity changed by another station since it was shown is not overwritten.
TEST_F(FormAvariasTest, RecusasEAlteracaoConcorrente)
{
    ProdutoMarca(10);
    Saldos(10, 20, 0, 0, 7);
    TFormAvarias &f = Abre();
    Produto(f, 10);
    for (const char *texto : {"", "-2", "2,5", "abc"}) {
        SCOPED_TRACE(texto);
        f.EditQtdePend->SetText(QString::fromLatin1(texto));
        Responde(QStringLiteral("Informe corretamente a quantidade."), mrOk);
        f.GravaQuantidadePendente();
        EXPECT_EQ(Estoque(10, "estqtdepend"), 7);
    }
    // A reservation's receipt moved it to 9 meanwhile.
    ExecutaSQL(QStringLiteral("update est set estqtdepend = 9 where estprocod = 10"));
    f.EditQtdePend->SetText(QStringLiteral("3"));
    Responde(QStringLiteral("Deseja realmente atualizar a quantidade pendente?"), mrYes);
    Responde(QStringLiteral("A quantidade foi alterada por outro usuário. Consulte novamente."),
             mrOk);
    f.GravaQuantidadePendente();
    EXPECT_EQ(Estoque(10, "estqtdepend"), 9);
    EXPECT_EQ(f.EditQtdePend->Text(), QStringLiteral("9")); // shown again as it is now
    // Declined: nothing written either.
    f.EditQtdePend->SetText(QStringLiteral("1"));
    Responde(QStringLiteral("Deseja realmente atualizar a quantidade pendente?"), mrNo);
    f.GravaQuantidadePendente();
    EXPECT_EQ(Estoque(10, "estqtdepend"), 9);
}

// A pending quantity never set (NULL) is replaced like any other; a product without a stock row
// in the company shows nothing and has nothing to replace.
TEST_F(FormAvariasTest, PendenteNuloEProdutoSemEstoque)
{
    ProdutoMarca(11);
    ExecutaSQL(QStringLiteral("update est set estqtdepend = null where estprocod = 11"));
    ProdutoMarca(12);
    ExecutaSQL(QStringLiteral("delete from est where estprocod = 12"));
    TFormAvarias &f = Abre();
    Produto(f, 11);
    EXPECT_EQ(f.EditQtdePend->Text(), QStringLiteral("0"));
    f.EditQtdePend->SetText(QStringLiteral("3"));
    Responde(QStringLiteral("Deseja realmente atualizar a quantidade pendente?"), mrYes);
    Responde(QStringLiteral("Quantidade alterada."), mrOk);
    f.GravaQuantidadePendente();
    EXPECT_EQ(Estoque(11, "estqtdepend"), 3);

    Produto(f, 12);
    EXPECT_TRUE(f.EditQtde->Text().isEmpty());
    EXPECT_TRUE(f.EditQtdePend->Text().isEmpty());
    f.EditQtdePend->SetText(QStringLiteral("3"));
    Responde(QStringLiteral("Informe corretamente a quantidade."), mrOk);
    f.GravaQuantidadePendente();
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from est where estprocod = 12"))
                  .AsInteger(),
              0);
}
