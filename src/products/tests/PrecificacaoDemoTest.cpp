// The price grid as a new user tries it on the demonstration company: "Precificação" opened
// from the menu, a brand chosen in the filters, "&Selecionar", "&Alterar", F7 and F8 on the
// first product, "&Gravar"; the prices are there again after the screen is closed and opened.

#include "ProdutosDemoTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "products/FormPrecificacaoLivro.h"
#include "products/FormPreco.h"

namespace {

class PrecificacaoDemoTest : public ProdutosDemoTest
{
protected:
    // Opened from the menu, the demo brand typed into the filters and selected.
    TFormPreco &AbreESeleciona()
    {
        TFormPreco &f = AbreTelaAtiva(QStringLiteral("formpreco"), FormPreco);
        TEdit *marca = f.FrameFormPrecoFiltros1->EditMarcaCod;
        marca->SetFocus();
        TypeText(marca, VarToStr(RetornaValorSQL(QStringLiteral(
                            "select marcascod from marcas where marcasdes = 'MARCA DA CASA'"))));
        f.FrameFormPrecoFiltros1->EditProCod->SetFocus();
        EXPECT_EQ(f.FrameFormPrecoFiltros1->EditMarcaDes->Text(), QStringLiteral("MARCA DA CASA"));
        QTest::mouseClick(f.bbSel, Qt::LeftButton);
        return f;
    }

    // Book and two prices of every row of the current product, as shown (by default the
    // future and the current price).
    static QStringList Linhas(TFormPreco &f,
                              const QString &a = QStringLiteral("precovlvendafuturo"),
                              const QString &b = QStringLiteral("precovlvendaatual"))
    {
        QStringList r;
        for (f.QueryPreco->First(); !f.QueryPreco->Eof(); f.QueryPreco->Next())
            r << f.QueryPreco->FieldByName(QStringLiteral("lpcod")).AsString() + QLatin1Char(' ') +
                     f.QueryPreco->FieldByName(a).DisplayText() + QLatin1Char(' ') +
                     f.QueryPreco->FieldByName(b).DisplayText();
        f.QueryPreco->First();
        return r;
    }
};

TEST_F(PrecificacaoDemoTest, SugeridoEAtualGravadosFicamAoReabrir)
{
    TFormPreco &f = AbreESeleciona();
    ASSERT_EQ(f.QueryPro->RecordCount(), 5);
    const int produto = f.QueryPro->FieldByName(QStringLiteral("procod")).AsInteger();
    ASSERT_GE(f.QueryPreco->RecordCount(), 2);
    QTest::mouseClick(f.tbAlterar, Qt::LeftButton);
    ASSERT_TRUE(f.tbGravar->Enabled());
    f.DBGrid2->SetFocus();
    RespondeMensagem(dialogs,
                     QStringLiteral("Tem certeza que deseja atribuir o Preço Sugerido ao Preço "
                                    "Futuro?"),
                     mrYes);
    QTest::keyClick(f.DBGrid2, Qt::Key_F7);
    RespondeMensagem(dialogs,
                     QStringLiteral("Tem certeza que deseja atribuir o Preço futuro ao Preço "
                                    "Atual?"),
                     mrYes);
    QTest::keyClick(f.DBGrid2, Qt::Key_F8);
    const QStringList alterado = Linhas(f);
    EXPECT_EQ(alterado, Linhas(f, QStringLiteral("vlvendaideal"), QStringLiteral("vlvendaideal")));
    RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja gravar essa precificação?"),
                     mrYes);
    QTest::mouseClick(f.tbGravar, Qt::LeftButton);
    EXPECT_FALSE(f.tbGravar->Enabled());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from preco where precoprocod = :0 "
                                             "and precovlvendaatual = precovlvendafuturo and "
                                             "acao like 'ALTERAÇÃO%'"),
                              Variant(produto))
                  .AsInteger(),
              alterado.size());

    f.DBGrid6->SetFocus();
    QTest::keyClick(f.DBGrid6, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(FormPreco.isNull() || !FormPreco->isVisible());

    TFormPreco &g = AbreESeleciona();
    ASSERT_TRUE(g.QueryPro->Locate(QStringLiteral("procod"), Variant(produto)));
    EXPECT_EQ(Linhas(g), alterado);
}

// The price-book screen the same way: opened from the menu on the first book (the demo's base
// book), the brand chosen, "&Alterar", a current price and an ideal markup typed into the grid,
// "&Gravar"; closed and opened again, the values are there. Closing while altering asks:
// Cancel stays, No leaves the tables as they were.
TEST_F(PrecificacaoDemoTest, LivroGravadoFicaAoReabrir)
{
    auto abre = [this]() -> TFormPrecificacaoLivro & {
        TFormPrecificacaoLivro &f =
            AbreTelaAtiva(QStringLiteral("formprecificacaolivro"), FormPrecificacaoLivro);
        TEdit *marca = f.FrameFormPrecoFiltros1->EditMarcaCod;
        marca->SetFocus();
        TypeText(marca, VarToStr(RetornaValorSQL(QStringLiteral(
                            "select marcascod from marcas where marcasdes = 'MARCA DA CASA'"))));
        f.FrameFormPrecoFiltros1->EditProCod->SetFocus();
        QTest::mouseClick(f.bbSel, Qt::LeftButton);
        return f;
    };
    auto coluna = [](TFormPrecificacaoLivro &f, const char *campo) {
        for (int i = 0; i < f.DBGrid2->Columns().Count(); ++i)
            if (f.DBGrid2->Columns()[i]->FieldName() == QLatin1String(campo))
                return i;
        return -1;
    };
    auto valores = [](TFormPrecificacaoLivro &f) {
        return f.QueryPreco->FieldByName(QStringLiteral("precovlvendaatual")).DisplayText() +
               QLatin1Char('|') +
               f.QueryPreco->FieldByName(QStringLiteral("precomarkupideal")).DisplayText();
    };
    TFormPrecificacaoLivro &f = abre();
    ASSERT_EQ(f.PageControl1->ActivePage(), f.TabSheet2);
    ASSERT_GE(f.QueryPreco->RecordCount(), 10); // five products in the base and derived books
    const int produto = f.QueryPreco->FieldByName(QStringLiteral("procod")).AsInteger();
    const int livro = f.QueryPreco->FieldByName(QStringLiteral("lpcod")).AsInteger();
    QTest::mouseClick(f.tbAlterar, Qt::LeftButton);
    ASSERT_TRUE(f.tbGravar->Enabled());
    f.DBGrid2->SetFocus();
    f.DBGrid2->SetSelectedIndex(coluna(f, "precovlvendaatual"));
    TypeText(f.DBGrid2, QStringLiteral("77,7"));
    f.DBGrid2->SetSelectedIndex(coluna(f, "precomarkupideal"));
    TypeText(f.DBGrid2, QStringLiteral("33"));
    QTest::keyClick(f.DBGrid2->InplaceEditor(), Qt::Key_Down);
    f.QueryPreco->First();
    EXPECT_EQ(f.QueryPreco->FieldByName(QStringLiteral("atualizado")).AsString(),
              QStringLiteral("N"));
    const QString alterado = valores(f);
    EXPECT_EQ(alterado, QStringLiteral("77,70|33,00"));
    RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja gravar essa precificação?"),
                     mrYes);
    QTest::mouseClick(f.tbGravar, Qt::LeftButton);
    EXPECT_FALSE(f.tbGravar->Enabled());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    // Altering again and closing: Cancel keeps the screen, No closes writing nothing.
    const QString tabela = VarToStr(RetornaValorSQL(QStringLiteral(
        "select string_agg(concat_ws(',', precolpcod, precoprocod, precovlvendaatual, "
        "precomarkupideal, acao), ';' order by 1, 2) from preco")));
    QTest::mouseClick(f.tbAlterar, Qt::LeftButton);
    f.DBGrid2->SetFocus();
    f.DBGrid2->SetSelectedIndex(coluna(f, "precovlvendaatual"));
    TypeText(f.DBGrid2, QStringLiteral("99"));
    QTest::keyClick(f.DBGrid2->InplaceEditor(), Qt::Key_Down);
    RespondeMensagem(dialogs, QStringLiteral("Deseja salvar alterações antes de sair?"), mrCancel);
    f.Close();
    ASSERT_FALSE(FormPrecificacaoLivro.isNull());
    EXPECT_TRUE(f.isVisible());
    RespondeMensagem(dialogs, QStringLiteral("Deseja salvar alterações antes de sair?"), mrNo);
    f.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(FormPrecificacaoLivro.isNull() || !FormPrecificacaoLivro->isVisible());
    EXPECT_EQ(VarToStr(RetornaValorSQL(QStringLiteral(
                  "select string_agg(concat_ws(',', precolpcod, precoprocod, precovlvendaatual, "
                  "precomarkupideal, acao), ';' order by 1, 2) from preco"))),
              tabela);

    TFormPrecificacaoLivro &g = abre();
    ASSERT_TRUE(g.QueryPreco->Locate(QStringLiteral("procod;lpcod"),
                                     VarArrayOf({Variant(produto), Variant(livro)})));
    EXPECT_EQ(valores(g), alterado);
}

} // namespace
