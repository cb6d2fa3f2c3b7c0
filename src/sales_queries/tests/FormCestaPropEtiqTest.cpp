// The proposal's label dialog against PostgreSQL: three layouts, a stand-in label engine
// registered in the print manager's place that records what it is asked to print, and the
// layout printed last remembered between openings.
#include "sales_queries/basket/FormCestaPropEtiq.h"
#include "core/printing/ImpressaoEtiquetas.h"
#include "core/system/UtilSistema.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "sales_queries/tests/ConsultasTestSupport.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>

namespace {

struct TPedidoEtiquetas
{
    int Layout = 0;
    QList<TZebraItem> Itens;
    int Intervalo = 0;
};

class FormCestaPropEtiqTest : public ConsultasTest
{
protected:
    void SetUp() override
    {
        ConsultasTest::SetUp();
        ExecutaSQL(QStringLiteral("delete from layetiq"));
        ExecutaSQL(QStringLiteral("insert into layetiq (lecod, ledes) values (1, 'CESTA A'), "
                                  "(2, 'CESTA B'), (3, 'CESTA C')"));
        GravaRegistro(QStringLiteral("cesta_prop_etiq_lecod"), QString());
        pedidos.clear();
        RegistrarImpressaoEtiquetas([this](int layout, const QList<TZebraItem> &itens,
                                           int intervalo, const TLogEtiquetas &log) {
            log(QStringLiteral("enviado"));
            pedidos.push_back({layout, itens, intervalo});
        });
    }

    void TearDown() override
    {
        RegistrarImpressaoEtiquetas(nullptr);
        ConsultasTest::TearDown();
    }

    static std::unique_ptr<TFormCestaPropEtiq> Abre(int proposta)
    {
        std::unique_ptr<TFormCestaPropEtiq> f(CreateForm<TFormCestaPropEtiq>());
        f->EditCBProCod->SetText(QString::number(proposta));
        return f;
    }

    static int Layout(TFormCestaPropEtiq &f)
    {
        return f.QueryItens->FieldByName(QStringLiteral("lecod")).AsInteger();
    }

    std::vector<TPedidoEtiquetas> pedidos;
};

} // namespace

// Printing asks the engine for the proposal's code in the copies typed (one when not a
// number) with the chosen layout, which the next opening selects; a stored layout that no
// longer exists leaves the first one; without an engine nothing prints and nothing is stored.
TEST_F(FormCestaPropEtiqTest, ImprimeELembraLayout)
{
    auto f = Abre(4321);
    EXPECT_EQ(f->Caption(), QStringLiteral("Impressão de Etiqueta"));
    EXPECT_EQ(Layout(*f), 1);
    ASSERT_TRUE(f->QueryItens->Locate(QStringLiteral("lecod"), 2));
    f->EditQt->SetText(QStringLiteral("3"));
    f->bbImprClick(f->bbImpr);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Layout, 2);
    EXPECT_EQ(pedidos[0].Intervalo, 1000);
    ASSERT_EQ(pedidos[0].Itens.size(), 1);
    EXPECT_EQ(pedidos[0].Itens[0].Codigo, QStringLiteral("4321"));
    EXPECT_EQ(pedidos[0].Itens[0].Quantidade, 3);
    EXPECT_EQ(LeRegistro(QStringLiteral("cesta_prop_etiq_lecod")), QStringLiteral("2"));
    EXPECT_TRUE(f->grab().save(QDir(QCoreApplication::applicationDirPath())
                                   .filePath(QStringLiteral("FormCestaPropEtiq.png"))));
    f.reset();

    f = Abre(4321);
    EXPECT_EQ(Layout(*f), 2);
    f->EditQt->SetText(QStringLiteral("x"));
    f->bbImprClick(f->bbImpr);
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[1].Itens[0].Quantidade, 1);
    f.reset();

    GravaRegistro(QStringLiteral("cesta_prop_etiq_lecod"), QStringLiteral("99"));
    f = Abre(4321);
    EXPECT_EQ(Layout(*f), 1);

    RegistrarImpressaoEtiquetas(nullptr);
    EsperaMensagem(QStringLiteral("Função ainda não disponível: ImprimirEtiquetas"));
    ASSERT_TRUE(f->QueryItens->Locate(QStringLiteral("lecod"), 3));
    f->bbImprClick(f->bbImpr);
    EXPECT_EQ(LeRegistro(QStringLiteral("cesta_prop_etiq_lecod")), QStringLiteral("99"));
}

// Esc asks before giving up the layout list; with no layouts printing refuses.
TEST_F(FormCestaPropEtiqTest, DesistenciaESemLayouts)
{
    auto f = Abre(1);
    f->Show();
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("Deseja realmente desistir")));
        return mrYes;
    });
    int esc = VK_ESCAPE;
    f->FormKeyDown(f.get(), esc, {});
    EXPECT_FALSE(f->QueryItens->Active());
    EsperaMensagem(QStringLiteral("Não há layout's de Etiquetas disponíveis."));
    f->bbImprClick(f->bbImpr);
    EXPECT_TRUE(pedidos.empty());
}
