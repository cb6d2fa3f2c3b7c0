#pragma once

// The item line's shared rules as a table of cases any order screen runs through the
// order-entry base: the money formats of the lines after they are opened again, a minus sign in
// the sale price refused with a word, letters in the product code refused before any statement,
// a discount outside 0 to 100 refused and a product without a price refused. A test program
// specialises LinhaItem for each of its screens (below, LinhaPadrao gives the common names) and
// instantiates the suite with them:
//     INSTANTIATE_TYPED_TEST_SUITE_P(Nome, LinhaItemPedidoTest, ::testing::Types<...>);
#include "ConsultasTestSupport.h"

#include "core/forms/RegistroForms.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>
#include <vector>

namespace linhaitem {

// The item line's edits the cases type into, as each screen names them.
struct TLinha
{
    TEdit *Codigo, *Embalagem, *Tabela, *Venda, *Desconto, *Qtde;
};

// What the cases need of a screen, as most screens name it: its item line's edits, how its
// product search mode is set and what it needs before its lines are read, the dataset of its
// lines, its line checks as Enter runs them (`Levanta`: the refusal is raised for the screen's
// Enter to show, else shown at once), whether its line takes an increase (a negative discount)
// and the texts of its refusals. Each test program gives its screens' own names and texts.
template <class Tela> struct LinhaPadrao
{
    static TLinha Linha(Tela &t)
    {
        return {t.EditProCod,  t.EditUVECod,           t.EditVlProduto,
                t.EditVlVenda, t.EditPercDescAplicado, t.EditQtde};
    }
    static void ModoPro(Tela &t) { t.bbPro->SetCaption(QStringLiteral("Pro.")); }
    static void Prepara(Tela &) {}
    static TQuery &Linhas(Tela &t) { return *t.QueryPVI; }
    static constexpr bool Levanta = true;
    static constexpr bool AceitaAumento = true;
    static constexpr const char *SemPreco =
        "Este produto está sem valor para venda. Escolha outro produto.";
};

template <class Tela> struct LinhaItem;

template <class Tela> class LinhaItemPedidoTest : public ConsultasTest
{
protected:
    using L = LinhaItem<Tela>;

    void SetUp() override
    {
        ConsultasTest::SetUp();
        tela_.reset(new Tela);
        L::ModoPro(*tela_);
    }

    void TearDown() override
    {
        if (tela_->QueryPV->Active()) {
            if (tela_->Editando())
                tela_->QueryPV->Cancel();
            tela_->QueryPV->Close();
        }
        tela_.reset();
        LiberaListaForms(ListaFormsAbertos);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ConsultasTest::TearDown();
    }

    // A key typed into an edit as its key handler gets it; the key as the handler left it.
    static QChar Tecla(TEdit *edit, QChar tecla)
    {
        edit->OnKeyPress(edit, tecla);
        return tecla;
    }

    // The line as the product's load leaves it (its code and packaging, the book's price, the
    // sale price, the discount, one unit), over an empty order; then its checks as Enter runs
    // them. The refusal's text, raised or shown (empty when the line passed).
    QString Confere(const QString &tabela, const QString &venda, const QString &desconto)
    {
        Tela &t = *tela_;
        L::Prepara(t);
        if (!t.QueryPV->Active()) {
            t.QueryPV->Params()[0].SetAsInteger(0);
            t.QueryPV->Params()[1].SetAsInteger(TFixtureVendas::Empresa);
            t.QueryPV->Open();
        }
        const TLinha l = L::Linha(t);
        l.Codigo->SetText(QString::number(TFixtureVendas::ProdutoST));
        l.Embalagem->SetText(QString::number(TFixtureVendas::ProdutoST * 10 + 1));
        l.Tabela->SetText(tabela);
        l.Venda->SetText(venda);
        l.Desconto->SetText(desconto);
        l.Qtde->SetText(QStringLiteral("1"));
        if (L::Levanta) {
            try {
                L::Confere(t);
            } catch (const Exception &e) {
                return e.Message();
            }
            return QString();
        }
        QString mostrada;
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [&mostrada](TForm &mens) {
            // The message under the user's login.
            const QString texto = mens.DialogText();
            mostrada = texto.mid(texto.indexOf(QLatin1Char('\n')) + 1);
            return mrOk;
        });
        L::Confere(t);
        return mostrada;
    }

    std::unique_ptr<Tela> tela_;
};

TYPED_TEST_SUITE_P(LinhaItemPedidoTest);

// The lines opened again keep their money columns as "#,##0.00" (their fields come with each
// opening on some screens).
TYPED_TEST_P(LinhaItemPedidoTest, DinheiroAposReabrirAsLinhas)
{
    using L = typename TestFixture::L;
    auto &tela = *this->tela_;
    L::Prepara(tela);
    TQuery &linhas = L::Linhas(tela);
    for (int vez = 0; vez < 2; ++vez) {
        linhas.Close();
        linhas.Params()[0].SetAsInteger(0);
        linhas.Params()[1].SetAsInteger(TFixtureVendas::Empresa);
        linhas.Open();
        ASSERT_TRUE(linhas.Active());
        for (const char *campo : L::Dinheiro()) {
            SCOPED_TRACE(campo);
            const TField *f = linhas.FindField(QString::fromLatin1(campo));
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->DisplayFormat(), QStringLiteral("#,##0.00"));
        }
    }
}

// A minus sign in the sale price: dropped with its warning, never in silence; digits and the
// comma pass.
TYPED_TEST_P(LinhaItemPedidoTest, PrecoNegativoRecusado)
{
    using L = typename TestFixture::L;
    auto &tela = *this->tela_;
    this->EsperaMensagem(QStringLiteral("Não é permitido informar valor negativo."));
    EXPECT_TRUE(this->Tecla(L::Linha(tela).Venda, QLatin1Char('-')).isNull());
    EXPECT_EQ(this->dialogs.PendingAnswers(), 0);
    EXPECT_EQ(this->Tecla(L::Linha(tela).Venda, QLatin1Char('5')), QLatin1Char('5'));
    EXPECT_FALSE(this->Tecla(L::Linha(tela).Venda, QLatin1Char(',')).isNull());
}

// In "Pro." mode the product code takes digits only: a code with letters never reaches the
// statement that looks the product up.
TYPED_TEST_P(LinhaItemPedidoTest, CodigoComLetrasRecusado)
{
    using L = typename TestFixture::L;
    auto &tela = *this->tela_;
    for (const char letra : {'A', 'e', '%', '\''}) {
        SCOPED_TRACE(letra);
        EXPECT_TRUE(this->Tecla(L::Linha(tela).Codigo, QLatin1Char(letra)).isNull());
    }
    EXPECT_EQ(this->Tecla(L::Linha(tela).Codigo, QLatin1Char('7')), QLatin1Char('7'));
}

// A discount above 100 would sell below nothing: refused on every screen before anything else
// is checked. A negative one is an increase where the screen's line takes one (its own rules
// bound it), refused where it does not.
TYPED_TEST_P(LinhaItemPedidoTest, DescontoForaDeZeroACemRecusado)
{
    using L = typename TestFixture::L;
    const QString faixa = QString::fromUtf8(L::ForaDaFaixa);
    for (const char *desconto : {"100,01", "150"}) {
        SCOPED_TRACE(desconto);
        EXPECT_EQ(this->Confere(QStringLiteral("10,00"), QStringLiteral("10,00"),
                                QString::fromLatin1(desconto)),
                  faixa);
    }
    const QString aumento =
        this->Confere(QStringLiteral("10,00"), QStringLiteral("10,50"), QStringLiteral("-5"));
    if (L::AceitaAumento)
        EXPECT_NE(aumento, faixa);
    else
        EXPECT_EQ(aumento, faixa);
}

// A product the book has no price for is refused, whatever sale price the line shows.
TYPED_TEST_P(LinhaItemPedidoTest, ProdutoSemPrecoRecusado)
{
    using L = typename TestFixture::L;
    EXPECT_EQ(this->Confere(QStringLiteral("0,00"), QStringLiteral("10,00"), QStringLiteral("0")),
              QString::fromUtf8(L::SemPreco));
}

REGISTER_TYPED_TEST_SUITE_P(LinhaItemPedidoTest, DinheiroAposReabrirAsLinhas, PrecoNegativoRecusado,
                            CodigoComLetrasRecusado, DescontoForaDeZeroACemRecusado,
                            ProdutoSemPrecoRecusado);

} // namespace linhaitem
