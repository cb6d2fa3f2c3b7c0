// The price explanation (TFormDuvida through ExplicaPrecoProduto) on the sales fixture: a
// percentage and a fixed-price promotion, the column path with the book from the RCA or the
// locality, the warning for a column the book lacks, a lookup failing half-way; PNGs of the
// promotion and of the warning.
#include "PrecoTabelaCanalTestSupport.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScriptedDialogs.h"
#include "products/PrecoTabelaCanal.h"
#include "sales/FormDuvida.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTest>

#include <optional>

namespace {

using FxDuvida = TFixtureVendas;

// What the popup showed: the memos' lines and which panels were visible.
struct TelaDuvida
{
    QStringList livro, promo, coluna, info, preco;
    bool panelLivro = false, panelPromocao = false, panelColuna = false, panelInfo = false,
         panelPrecoFinal = false;
};

// Copies everything while the popup is up, so that the tests can check it after
// ExplicaPrecoProduto has returned.
TelaDuvida LeTelaDuvida(TFormDuvida &f)
{
    TelaDuvida t;
    t.livro = f.MemoLivro->Lines().ToStringList();
    t.promo = f.MemoPromo->Lines().ToStringList();
    t.coluna = f.MemoCol->Lines().ToStringList();
    t.info = f.MemoINFO->Lines().ToStringList();
    t.preco = f.MemoPreco->Lines().ToStringList();
    t.panelLivro = f.PanelLivro->Visible();
    t.panelPromocao = f.PanelPromocao->Visible();
    t.panelColuna = f.PanelColuna->Visible();
    t.panelInfo = f.PanelInfo->Visible();
    t.panelPrecoFinal = f.PanelPrecoFinal->Visible();
    return t;
}

// Writes the picture beside the test program, whatever the working directory is.
void SalvaPngDuvida(QWidget &w, const QString &nome)
{
    w.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(nome));
}

class FormDuvidaTest : public PrecoTabelaCanalTest
{
protected:
    void SetUp() override
    {
        PrecoTabelaCanalTest::SetUp();
        // Turns a failure reported by the scripted dialogs into a failure of the running test.
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
    }

    // Runs the explanation, closing the popup with bbOk (or Esc) and an optional PNG.
    static TelaDuvida Explica(int produto, int embalagem, const QString &canal, int plano,
                              const QString &png = QString(), bool esc = false)
    {
        // Filled by the handler below, which runs while ExplicaPrecoProduto has the popup open. If
        // no popup appears, it comes back with empty memos and every panel false.
        TelaDuvida tela;
        TScriptedDialogs dialogs;
        dialogs.AnswerForm("TFormDuvida", [&](TForm &form) {
            auto &f = static_cast<TFormDuvida &>(form);
            EXPECT_EQ(f.Caption(), QStringLiteral("Informações sobre o Preço do Produto."));
            tela = LeTelaDuvida(f);
            if (!png.isEmpty())
                SalvaPngDuvida(f, png);
            // Both ways of closing are checked by their result: Esc must give mrCancel and the
            // button mrOk.
            if (esc) {
                QTest::keyClick(&f, Qt::Key_Escape);
                EXPECT_EQ(f.ModalResult(), mrCancel);
            } else {
                f.bbOk->Click();
                EXPECT_EQ(f.ModalResult(), mrOk);
            }
            // The popup already has its own result at this point, so the script adds none.
            return mrNone;
        });
        // Seller and client are the same for every call. Which book and column apply is varied by
        // changing their rows in the database before the call.
        ExplicaPrecoProduto(produto, embalagem, FxDuvida::Vendedor, canal, plano,
                            FxDuvida::Cliente);
        return tela;
    }
};

TEST_F(FormDuvidaTest, PromotionsAreExplainedWithThePriceCharged)
{
    Executa(QStringLiteral("update uve_base set uvepercdifvv = 5 where uvecod = 1002"));
    Executa(InsercaoPromocao + "(1, 'DEZ', 'A', current_date, current_date, 'G', 'P', 10, null)");
    const QStringList livro = {QStringLiteral("Livro 1 - LIVRO EMPRESA UM obtido através do "
                                              "Cliente 20 - CLIENTE UM"),
                               QStringLiteral("Canal : Telemarketing. "),
                               QStringLiteral("Preço obtido no livro: 20,00")};

    // Percentage off: the channel base price × 6 × 1.05 × 0.9, as the order charges it.
    TelaDuvida t = Explica(100, 1002, QStringLiteral("TL"), FxDuvida::PlanoColuna1,
                           QStringLiteral("FormDuvida_promocao.png"));
    EXPECT_EQ(t.livro, livro);
    EXPECT_EQ(t.promo, (QStringList{QStringLiteral("Promoção encontrada: 1 - DEZ"),
                                    QStringLiteral("Multiplicador: 6"),
                                    QStringLiteral("Perc. Dif. Embalagem: 5,00"),
                                    QStringLiteral("Perc. Desc. Promoção: 10,00"),
                                    QStringLiteral("Preço obtido na Promoção: 113,40")}));
    // The popup has to agree with the price function used for orders: 20 × 6 = 120, × 1.05 = 126,
    // × 0.9 = 113.40.
    EXPECT_NEAR(RetornaPrecoItemTabela(QStringLiteral("TL"), FxDuvida::Cliente, FxDuvida::Livro, 1,
                                       100, 1002, FxDuvida::PlanoColuna1, FxDuvida::Vendedor, true),
                113.4, 1e-9);
    // With a promotion in force the payment plan's column takes no part in the price, so its memo
    // stays empty and its panel hidden.
    EXPECT_TRUE(t.coluna.isEmpty());
    EXPECT_EQ(t.preco, QStringList{QStringLiteral("Preço Final: 113,40")});
    EXPECT_TRUE(t.panelLivro && t.panelPromocao && t.panelPrecoFinal);
    EXPECT_FALSE(t.panelColuna);

    // A fixed price is shown as the value charged, without the percentage line (Esc closes).
    Executa(QStringLiteral("delete from promocao"));
    // The promotion row carries value 0, and the price comes from the promocaoi row below. That
    // row has packaging 0 and still applies to packaging 1003.
    Executa(InsercaoPromocao + "(2, 'FIXA', 'A', current_date, current_date, 'P', 'F', 0, null)");
    Executa(QStringLiteral("insert into promocaoi (promipromcod, promiprocod, promiuvecod, "
                           "promivalor) values (2, 100, 0, 15.5)"));
    t = Explica(100, 1003, QStringLiteral("BL"), FxDuvida::PlanoColuna1, QString(), true);
    EXPECT_EQ(t.livro[1], QStringLiteral("Canal : Balcão. "));
    // The multiplier 12 is listed but not applied: 15,50 is the price of the whole packaging.
    EXPECT_EQ(t.promo, (QStringList{QStringLiteral("Promoção encontrada: 2 - FIXA"),
                                    QStringLiteral("Multiplicador: 12"),
                                    QStringLiteral("Perc. Dif. Embalagem: 0,00"),
                                    QStringLiteral("Preço obtido na Promoção: 15,50")}));
    EXPECT_EQ(t.preco.value(0), QStringLiteral("Preço Final: 15,50"));
    EXPECT_DOUBLE_EQ(RetornaPrecoItemTabela(QStringLiteral("BL"), FxDuvida::Cliente,
                                            FxDuvida::Livro, 1, 100, 1003, FxDuvida::PlanoColuna1,
                                            FxDuvida::Vendedor, true),
                     15.5);
}

TEST_F(FormDuvidaTest, ColumnsAndTheWarningForAColumnTheBookLacks)
{
    // The book from the RCA; plan 1's column is not in the book (no lpclp row) and the product
    // is outside the book: the warning, and 0 everywhere.
    Executa(QStringLiteral("update rca set rcalpcod = 1 where rcaparcod = 10"));
    // Two separate conditions meet in this call. The deleted price row makes the values 0,00, and
    // the missing lpclp row brings the warning.
    Executa(QStringLiteral("delete from preco where precoprocod = 102"));
    TelaDuvida t = Explica(102, 1021, QStringLiteral("FV"), FxDuvida::PlanoColuna1,
                           QStringLiteral("FormDuvida_coluna_ausente.png"));
    EXPECT_EQ(t.livro.value(0), QStringLiteral("Livro especial 1 - LIVRO EMPRESA UM obtido "
                                               "através do RCA 10 - VENDEDOR UM"));
    EXPECT_EQ(t.livro.value(1), QStringLiteral("Canal : Força de Vendas. "));
    EXPECT_EQ(t.livro.value(2), QStringLiteral("Preço obtido no livro: 0,00"));
    EXPECT_EQ(t.coluna,
              (QStringList{QStringLiteral("Coluna 1 - A VISTA obtida através do Plano 1 - A VISTA"),
                           QStringLiteral("Multiplicador: 1"),
                           QStringLiteral("Preço obtido na coluna: 0,00")}));
    EXPECT_EQ(t.info, (QStringList{QStringLiteral("A coluna 1 utilizada pelo plano não foi "
                                                  "encontrada no livro: 1"),
                                   QStringLiteral("Os preços podem aparecer zerados.")}));
    // The warning is shown in addition to the column panel and does not replace it.
    EXPECT_TRUE(t.panelInfo && t.panelColuna);
    EXPECT_FALSE(t.panelPromocao);
    EXPECT_EQ(t.preco.value(0), QStringLiteral("Preço Final: 0,00"));

    // The client's special column for the plan, in the book; the book from the locality.
    Executa(QStringLiteral("update rca set rcalpcod = null"));
    // The locality is reached only once neither the representative nor the client has a book,
    // which is why both are cleared.
    Executa(QStringLiteral("update cli set clilpcod = null where cliparcod = 20"));
    // Gives client 20 column 3 for plan 2. The lpclp row that follows puts that column in book 1,
    // so no warning is expected this time.
    Executa(QStringLiteral("insert into clipp (clippcliparcod, clippppcod, clippclpcod) values "
                           "(20, 2, 3)"));
    Executa(QStringLiteral("insert into lpclp (lpclplpcod, lpclpclpcod) values (1, 3)"));
    t = Explica(100, 1002, QStringLiteral("TL"), FxDuvida::PlanoColuna3);
    EXPECT_EQ(t.livro.value(0), QStringLiteral("Livro 1 - LIVRO EMPRESA UM obtido através da "
                                               "Localidade 1 - CENTRO"));
    const double preco =
        RetornaPrecoColunaTabela(1, 100, 1002, QStringLiteral("tp_tl"), 3); // 121.716
    EXPECT_EQ(t.coluna.value(0), QStringLiteral("Coluna 3 - 14 DIAS obtida através do Plano "
                                                "especial 2 - 30 DIAS do Cliente 20 - CLIENTE UM"));
    EXPECT_EQ(t.coluna.value(1), QStringLiteral("Multiplicador: 6"));
    EXPECT_EQ(t.coluna.value(2), QStringLiteral("Preço obtido na coluna: 121,72"));
    // The function returns the unrounded 121.716, while the popup shows it with two decimals as
    // 121,72.
    EXPECT_NEAR(preco, 121.716, 1e-9);
    EXPECT_FALSE(t.panelInfo);
    EXPECT_TRUE(t.info.isEmpty());
    EXPECT_EQ(t.preco.value(0), QStringLiteral("Preço Final: 121,72"));
}

TEST_F(FormDuvidaTest, AFailingLookupShowsWhatWasFilledThenRaises)
{
    // In PostgreSQL a failed statement blocks the rest of the transaction until a rollback. Going
    // back to this point makes the connection usable again and also undoes the rename below.
    Executa(QStringLiteral("savepoint falha"));
    Executa(QStringLiteral("alter table lpclp rename to lpclp_fora"));
    // Stays empty if the popup never opens, which a default TelaDuvida could not tell apart from a
    // popup with nothing in it.
    std::optional<TelaDuvida> tela;
    {
        TScriptedDialogs dialogs;
        dialogs.AnswerForm("TFormDuvida", [&](TForm &form) {
            tela = LeTelaDuvida(static_cast<TFormDuvida &>(form));
            return mrOk;
        });
        // The exception must still reach the caller after the half-filled popup has been shown and
        // closed.
        EXPECT_THROW(ExplicaPrecoProduto(100, 1001, FxDuvida::Vendedor, QStringLiteral("TL"),
                                         FxDuvida::PlanoColuna1, FxDuvida::Cliente),
                     EDatabaseError);
    }
    Executa(QStringLiteral("rollback to savepoint falha"));
    ASSERT_TRUE(tela.has_value());
    // The book was complete and the column had been named before the lookup failed. What would
    // come after that, the final price included, has to stay empty and hidden.
    EXPECT_EQ(tela->livro.size(), 3);
    EXPECT_EQ(tela->coluna.value(0),
              QStringLiteral("Coluna 1 - A VISTA obtida através do Plano 1 - A VISTA"));
    EXPECT_TRUE(tela->panelLivro && tela->panelColuna);
    EXPECT_FALSE(tela->panelPromocao);
    EXPECT_FALSE(tela->panelPrecoFinal);
    EXPECT_TRUE(tela->preco.isEmpty());
}

TEST_F(FormDuvidaTest, LongMemosGetAScrollBarOnShow)
{
    TFormDuvida f;
    for (int i = 0; i < 8; ++i)
        f.MemoCol->Lines().Add(QString::number(i));
    f.MemoLivro->Lines().Add(QStringLiteral("uma"));
    // Called directly, without showing the form. The lines must be in place first, because the
    // handler decides on the scroll bars from what each memo holds: eight lines get one, a single
    // line or an empty memo does not.
    f.FormShow(&f);
    EXPECT_EQ(f.MemoCol->ScrollBars(), ssVertical);
    EXPECT_EQ(f.MemoLivro->ScrollBars(), ssNone);
    EXPECT_EQ(f.MemoPreco->ScrollBars(), ssNone);
}

} // namespace
