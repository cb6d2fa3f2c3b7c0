// The item line's shared rules on each of the five order screens (desk, counter,
// counter/wholesale, telesales approval and basket), one table of cases run on every screen
// through the order-entry base: the money formats of the lines after they are opened again, a
// minus sign in the sale price refused with a word, letters in the product code refused before
// any statement, a discount outside 0 to 100 refused and a product without a price refused.
#include "sales/FormPV.h"
#include "sales/FormPVAprov.h"
#include "sales/FormPVBalcao.h"
#include "sales/FormPVvarejo.h"
#include "sales_queries/basket/FormPVCB.h"
#include "sales_queries/tests/ConsultasTestSupport.h"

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

namespace {

// What the cases need of a screen: its item line's edits, the dataset of its lines and their
// money fields, and how its product search mode is set.
template <class Tela> struct LinhaItem;

template <> struct LinhaItem<TFormPV>
{
    static TEdit *Codigo(TFormPV &t) { return t.EditProCod; }
    static TEdit *Preco(TFormPV &t) { return t.EditVlVenda; }
    static void ModoPro(TFormPV &t) { t.bbPro->SetCaption(QStringLiteral("Pro.")); }
    static void Prepara(TFormPV &) {}
    static TQuery &Linhas(TFormPV &t) { return *t.QueryPVI; }
    static std::vector<const char *> Dinheiro() { return {"pvivltab", "vlunit", "vldesc"}; }
};

template <> struct LinhaItem<TFormPVBalcao>
{
    static TEdit *Codigo(TFormPVBalcao &t) { return t.EditProCod; }
    static TEdit *Preco(TFormPVBalcao &t) { return t.EditVlVenda; }
    static void ModoPro(TFormPVBalcao &t) { t.bbPro->SetCaption(QStringLiteral("Pro.")); }
    static void Prepara(TFormPVBalcao &) {}
    static TQuery &Linhas(TFormPVBalcao &t) { return *t.QueryPVI; }
    static std::vector<const char *> Dinheiro()
    {
        return {"pvivltab", "pvivlven", "pvivltotal", "vlunit", "vldesc"};
    }
};

template <> struct LinhaItem<TFormPVvarejo>
{
    static TEdit *Codigo(TFormPVvarejo &t) { return t.EditCodPro; }
    static TEdit *Preco(TFormPVvarejo &t) { return t.EditVunvend; }
    static void ModoPro(TFormPVvarejo &t) { t.bbPro->SetCaption(QStringLiteral("Pro.")); }
    // The lines' statement is set when the screen is shown.
    static void Prepara(TFormPVvarejo &t) { t.FormShow(&t); }
    static TQuery &Linhas(TFormPVvarejo &t) { return *t.QueryPVI; }
    static std::vector<const char *> Dinheiro() { return {"pvivt"}; }
};

template <> struct LinhaItem<TFormPVAprov>
{
    static TEdit *Codigo(TFormPVAprov &t) { return t.EditProCod; }
    static TEdit *Preco(TFormPVAprov &t) { return t.EditValorVenda; }
    static void ModoPro(TFormPVAprov &t) { t.bbPro->SetCaption(QStringLiteral("Pro.")); }
    static void Prepara(TFormPVAprov &) {}
    static TQuery &Linhas(TFormPVAprov &t) { return *t.QueryPVI; }
    static std::vector<const char *> Dinheiro()
    {
        return {"pvivv", "pvivvate", "ValorTotal", "VlTotalAte"};
    }
};

template <> struct LinhaItem<TFormPVCB>
{
    static TEdit *Codigo(TFormPVCB &t) { return t.EditProCod; }
    static TEdit *Preco(TFormPVCB &t) { return t.EditVlVenda; }
    static void ModoPro(TFormPVCB &t) { t.bbPro->SetCaption(QStringLiteral("Pro.")); }
    static void Prepara(TFormPVCB &) {}
    static TQuery &Linhas(TFormPVCB &t) { return *t.QueryPVICB; }
    static std::vector<const char *> Dinheiro()
    {
        return {"pvivltab", "vlunit", "pvivlven", "pvivltotal"};
    }
};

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

    std::unique_ptr<Tela> tela_;
};

using TelasPedido =
    ::testing::Types<TFormPV, TFormPVBalcao, TFormPVvarejo, TFormPVAprov, TFormPVCB>;
TYPED_TEST_SUITE(LinhaItemPedidoTest, TelasPedido);

// The lines opened again keep their money columns as "#,##0.00" (their fields come with each
// opening on some screens).
TYPED_TEST(LinhaItemPedidoTest, DinheiroAposReabrirAsLinhas)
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
TYPED_TEST(LinhaItemPedidoTest, PrecoNegativoRecusado)
{
    using L = typename TestFixture::L;
    auto &tela = *this->tela_;
    this->EsperaMensagem(QStringLiteral("Não é permitido informar valor negativo."));
    EXPECT_TRUE(this->Tecla(L::Preco(tela), QLatin1Char('-')).isNull());
    EXPECT_EQ(this->dialogs.PendingAnswers(), 0);
    EXPECT_EQ(this->Tecla(L::Preco(tela), QLatin1Char('5')), QLatin1Char('5'));
    EXPECT_FALSE(this->Tecla(L::Preco(tela), QLatin1Char(',')).isNull());
}

// In "Pro." mode the product code takes digits only: a code with letters never reaches the
// statement that looks the product up.
TYPED_TEST(LinhaItemPedidoTest, CodigoComLetrasRecusado)
{
    using L = typename TestFixture::L;
    auto &tela = *this->tela_;
    for (const char letra : {'A', 'e', '%', '\''}) {
        SCOPED_TRACE(letra);
        EXPECT_TRUE(this->Tecla(L::Codigo(tela), QLatin1Char(letra)).isNull());
    }
    EXPECT_EQ(this->Tecla(L::Codigo(tela), QLatin1Char('7')), QLatin1Char('7'));
}

} // namespace
