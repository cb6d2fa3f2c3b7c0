// The goals by group and item kind (TFormMeta) against the database: the lists of each menu
// key, one objective per row, F7/F8, the rows a save writes and removes, the other screen's
// targets kept, the search by kinds, and a user typing a category goal.
#include "MetaTestSupport.h"
#include "core/listings/FormL2.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ToolBar.h"
#include "salesforce/FormMeta.h"
#include "testsupport/TestInput.h"

#include <QTest>

namespace {

const QString PerguntaRepetir =
    QStringLiteral("Tem certeza que deseja repetir os valores desse registro para os demais?");
const QString UmaColuna =
    QString::fromUtf8("É permitido informar apenas uma das quatro colunas.\r\nValor - Qtde - "
                      "Peso - Litro \r\n");

class MetaGrupoItemTest : public MetaTest
{
protected:
    void TearDown() override
    {
        delete FormMeta.data();
        MetaTest::TearDown();
    }

    TFormMeta &Abre(const char *chave)
    {
        return AbreTelaAtiva(QString::fromLatin1(chave), FormMeta);
    }

    static void Nova(TFormMeta &f, const QString &descricao)
    {
        f.tbNovo->Click();
        ASSERT_EQ(f.QMeta->State(), dsInsert);
        f.QMeta->FieldByName(QStringLiteral("metades")).SetAsString(descricao);
    }

    // The objectives typed on the row of that group and item.
    static void Objetivo(TFormMeta &f, int grupo, int item, const char *coluna, double valor)
    {
        ASSERT_TRUE(f.LocalizarItem(grupo, item)) << grupo << "/" << item;
        f.QItem->Edit();
        f.QItem->FieldByName(QString::fromLatin1(coluna)).SetAsFloat(valor);
        f.QItem->Post();
    }

    // The goal's stored rows: "group:item=value/qt/weight/litre pospro" in key order.
    static QString Linhas(int metacod)
    {
        return Valor(
            QStringLiteral("select coalesce(string_agg(metaigrupocod || ':' || metaiitemcod || '=' "
                           "|| coalesce(metaiobjvl::float8::text, '-') || '/' || "
                           "coalesce(metaiobjqt::float8::text, '-') || '/' || "
                           "coalesce(metaiobjpeso::float8::text, '-') || '/' || "
                           "coalesce(metaiobjlitro::float8::text, '-') || ' ' || "
                           "coalesce(metaiobjpospro::float8::text, '-'), ' ' order by "
                           "metaigrupocod, metaiitemcod), '') from metai where metaimetacod = :0"),
            metacod);
    }

    static int Codigo(TFormMeta &f)
    {
        return f.QMeta->FieldByName(QStringLiteral("metacod")).AsInteger();
    }

    static QStringList Coluna(TQuery *q, const char *campo)
    {
        QStringList valores;
        for (q->First(); !q->Eof(); q->Next())
            valores << q->FieldByName(QString::fromLatin1(campo)).AsString();
        return valores;
    }
};

} // namespace

// Each goal key presets the kinds: "formmetaemprca" lists only the session's company as group
// (bound) and every representative as item, with the group box hidden; the distribution and
// category keys list the representatives as groups.
TEST_F(MetaGrupoItemTest, ListasDasChaves)
{
    TFormMeta &f = Abre("formmetaemprca");
    EXPECT_FALSE(f.GroupBoxGrupo->isVisible());
    EXPECT_EQ(f.GroupBoxItens->Caption(), QStringLiteral("VENDEDOR"));
    EXPECT_EQ(Coluna(f.QGrupo, "grupocod"), QStringList({QString::number(Fx::Empresa)}));
    f.QItem->SetFiltered(false);
    EXPECT_EQ(Coluna(f.QItem, "grupocod").filter(QString::number(Fx::Empresa)).size(), 3);
    f.QGrupo->First();
    EXPECT_EQ(f.QItem->Filter(), QStringLiteral("grupocod = ") + QString::number(Fx::Empresa));

    delete FormMeta.data();
    TFormMeta &g = Abre("formmetarcadistri");
    EXPECT_TRUE(g.GroupBoxGrupo->isVisible());
    EXPECT_EQ(g.GroupBoxGrupo->Caption(), QStringLiteral("VENDEDOR"));
    EXPECT_EQ(g.GroupBoxItens->Caption(), QStringLiteral("DISTRIBUICAO"));
    EXPECT_EQ(Coluna(g.QGrupo, "grupocod"), QStringList({"10", "11", "12"}));
    EXPECT_EQ(Coluna(g.QItem, "itemcod"), QStringList({"1", "2"}));
}

// One objective per row: two or more are refused with the screen's text, on posting the row
// and on saving; a goal without any objective is refused.
TEST_F(MetaGrupoItemTest, UmObjetivoPorLinha)
{
    TFormMeta &f = Abre("formmetarcadistri");
    Nova(f, QStringLiteral("DISTRIBUICAO"));
    Aviso(QStringLiteral("Informe os dados de pelo menos um item."));
    f.tbGravar->Click();
    EXPECT_EQ(f.QMeta->State(), dsInsert);

    const struct
    {
        double valor, qtde, peso, litro;
        bool aceito;
    } casos[] = {
        {100, 0, 0, 0, true}, {0, 0, 0, 7, true},  {100, 5, 0, 0, false},
        {0, 5, 2, 1, false},  {1, 1, 1, 1, false}, {0, 0, 0, 0, true},
    };
    for (const auto &c : casos) {
        ASSERT_TRUE(f.LocalizarItem(Fx::Vendedor, DistriA));
        f.QItem->Edit();
        f.QItem->FieldByName(QStringLiteral("metaiobjvl")).SetAsFloat(c.valor);
        f.QItem->FieldByName(QStringLiteral("metaiobjqt")).SetAsFloat(c.qtde);
        f.QItem->FieldByName(QStringLiteral("metaiobjpeso")).SetAsFloat(c.peso);
        f.QItem->FieldByName(QStringLiteral("metaiobjlitro")).SetAsFloat(c.litro);
        if (!c.aceito)
            Aviso(UmaColuna);
        try {
            f.QItem->Post();
        } catch (const EAbort &) {
        }
        EXPECT_EQ(f.QItem->State(), c.aceito ? dsBrowse : dsEdit) << c.valor << "/" << c.qtde;
        if (!c.aceito) {
            // Saving checks the row being typed the same way.
            Aviso(UmaColuna);
            f.tbGravar->Click();
            EXPECT_EQ(f.QMeta->State(), dsInsert);
            f.QItem->Cancel();
        }
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// F7 in "Qtde" with 5: every row of the group shown gets the quantity 5 and no other
// objective; F8 only the rows without one. Saved: the rows with objectives, each with one.
TEST_F(MetaGrupoItemTest, RepeticaoESalvamento)
{
    TFormMeta &f = Abre("formmetarcacat");
    Nova(f, QStringLiteral("CATEGORIAS"));
    ASSERT_TRUE(f.QGrupo->Locate(QStringLiteral("grupocod"), Variant(Vendedor2)));
    Objetivo(f, Vendedor2, CategoriaB, "metaiobjvl", 300);
    Objetivo(f, Vendedor2, CategoriaA, "metaiobjqt", 5);
    f.DBGridItem->SetFocus();
    f.DBGridItem->SetSelectedIndex(3);
    Sim(PerguntaRepetir);
    QTest::keyClick(f.DBGridItem, Qt::Key_F8);
    // Category B had the value: F8 leaves it.
    f.tbGravar->Click();
    ASSERT_EQ(f.QMeta->State(), dsBrowse);
    const int codigo = Codigo(f);
    EXPECT_EQ(Linhas(codigo), QStringLiteral("11:1=-/5/-/- - 11:2=300/-/-/- -"));

    f.tbAlterar->Click();
    ASSERT_TRUE(f.LocalizarItem(Vendedor2, CategoriaA));
    f.DBGridItem->SetFocus();
    f.DBGridItem->SetSelectedIndex(3);
    Sim(PerguntaRepetir);
    QTest::keyClick(f.DBGridItem, Qt::Key_F7);
    f.tbGravar->Click();
    ASSERT_EQ(f.QMeta->State(), dsBrowse);
    EXPECT_EQ(Linhas(codigo), QStringLiteral("11:1=-/5/-/- - 11:2=-/5/-/- -"));

    // Clearing an item's objective removes its row.
    f.tbAlterar->Click();
    Objetivo(f, Vendedor2, CategoriaB, "metaiobjqt", 0);
    f.tbGravar->Click();
    EXPECT_EQ(Linhas(codigo), QStringLiteral("11:1=-/5/-/- -"));
}

// A goal kept on both screens: the other screen's targets survive a save here, and a row
// whose objective is cleared here stays while the other screen's target holds it.
TEST_F(MetaGrupoItemTest, AlvosDaOutraTelaMantidos)
{
    const int codigo =
        MetaGravada(QStringLiteral("VENDEDOR"), QStringLiteral("DISTRIBUICAO"), QDate(2026, 3, 1),
                    QDate(2026, 3, 31), {{Fx::Vendedor, DistriA, 100}});
    ExecutaSQL(QStringLiteral("update metai set metaiobjposprotipo = 'V', metaiobjpospro = 9"));
    TFormMeta &f = Abre("formmetarcadistri");
    f.AbreMeta(codigo);
    ASSERT_TRUE(f.LocalizarItem(Fx::Vendedor, DistriA));
    EXPECT_EQ(f.QItem->FieldByName(QStringLiteral("metaiobjvl")).AsFloat(), 100);
    f.tbAlterar->Click();
    f.QItem->Edit();
    f.QItem->FieldByName(QStringLiteral("metaiobjvl")).Clear();
    f.QItem->FieldByName(QStringLiteral("metaiobjlitro")).SetAsFloat(40);
    f.QItem->Post();
    Objetivo(f, Vendedor2, DistriB, "metaiobjpeso", 2.5);
    f.tbGravar->Click();
    ASSERT_EQ(f.QMeta->State(), dsBrowse);
    EXPECT_EQ(Linhas(codigo), QStringLiteral("10:1=-/-/-/40 9 11:2=-/-/2.5/- -"));

    f.tbAlterar->Click();
    Objetivo(f, Fx::Vendedor, DistriA, "metaiobjlitro", 0);
    f.tbGravar->Click();
    EXPECT_EQ(Linhas(codigo), QStringLiteral("10:1=-/-/-/- 9 11:2=-/-/2.5/- -"));
}

// "&Buscar" offers only goals of the screen's kinds (bound): not the category goals on the
// distribution screen.
TEST_F(MetaGrupoItemTest, BuscaPelosTipos)
{
    const QDate d(2026, 3, 1);
    const int distri =
        MetaGravada(QStringLiteral("VENDEDOR"), QStringLiteral("DISTRIBUICAO"), d, d, {});
    MetaGravada(QStringLiteral("VENDEDOR"), QStringLiteral("CATEGORIA"), d, d, {});
    TFormMeta &f = Abre("formmetarcadistri");
    EscolheNaBusca(QStringLiteral("metacod"), Variant(distri), 1);
    f.tbBuscar->Click();
    EXPECT_EQ(Codigo(f), distri);
}

// As a user: the category key, "&Novo", a description typed, a quantity typed in the grid and
// repeated with F7 to the group, saved; the screen as drawn.
TEST_F(MetaGrupoItemTest, ComoUsuario)
{
    TFormMeta &f = Abre("formmetarcacat");
    f.tbNovo->Click();
    TypeText(f.DBEditMetaDes, QStringLiteral("cotas por categoria"));
    f.DBGridItem->SetFocus();
    f.DBGridItem->SetSelectedIndex(3);
    TypeText(f.DBGridItem, QStringLiteral("12"));
    Sim(PerguntaRepetir);
    QTest::keyClick(f.DBGridItem, Qt::Key_F7);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    GuardaImagemTela(f, QStringLiteral("FormMeta-usuario"));
    f.tbGravar->Click();
    ASSERT_EQ(f.QMeta->State(), dsBrowse);
    const int grupo = f.QGrupo->FieldByName(QStringLiteral("grupocod")).AsInteger();
    EXPECT_EQ(Linhas(Codigo(f)), QStringLiteral("%1:1=-/12/-/- - %1:2=-/12/-/- -").arg(grupo));
    EXPECT_EQ(Valor(QStringLiteral("select metades || '/' || metagrupo || '/' || metaitem from "
                                   "meta where metacod = :0"),
                    Codigo(f)),
              QStringLiteral("COTAS POR CATEGORIA/VENDEDOR/CATEGORIA"));
}
