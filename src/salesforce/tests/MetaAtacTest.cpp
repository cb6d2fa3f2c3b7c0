// The goals and campaigns screen (TFormMetaAtac) against the database: the goal kinds, saving
// and reopening each type, the period of a new goal, which item rows are written, the refusals,
// F7/F8, copying, deleting, and a user's walk through the screen.
#include "MetaTestSupport.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ToolBar.h"
#include "salesforce/FormMetaAtac.h"
#include "salesforce/TiposMeta.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QTest>

#include <map>

namespace {

using TAlvos = std::map<QString, Variant>;

class MetaAtacTest : public MetaTest
{
protected:
    void TearDown() override
    {
        // A screen left editing by a refused save goes without its closing question.
        delete FormMetaAtac.data();
        MetaTest::TearDown();
    }

    TFormMetaAtac &Abre() { return AbreTelaAtiva(QStringLiteral("formmetaatac"), FormMetaAtac); }

    static void EscolheTipo(TFormMetaAtac &f, int tipo)
    {
        f.cbTipo->SetItemIndex(tipo);
        f.cbTipoSelect(f.cbTipo);
    }

    // "&Novo" of the type with its description.
    static void Nova(TFormMetaAtac &f, int tipo, const QString &descricao)
    {
        EscolheTipo(f, tipo);
        f.tbNovo->Click();
        ASSERT_EQ(f.QMeta->State(), dsInsert);
        f.QMeta->FieldByName(QStringLiteral("metades")).SetAsString(descricao);
    }

    // The targets typed on the row of that group and item.
    static void Alvo(TFormMetaAtac &f, int grupo, int item, const TAlvos &alvos)
    {
        ASSERT_TRUE(f.LocalizarItem(grupo, item)) << grupo << "/" << item;
        f.QItem->Edit();
        for (const auto &[campo, valor] : alvos)
            f.QItem->FieldByName(campo).SetValue(valor);
        f.QItem->Post();
    }

    static int Codigo(TFormMetaAtac &f)
    {
        return f.QMeta->FieldByName(QStringLiteral("metacod")).AsInteger();
    }

    // The goal's stored rows: "group:item=value/pospro/poscli/qt types" in key order.
    static QString Linhas(int metacod)
    {
        return Valor(
            QStringLiteral(
                "select coalesce(string_agg(metaigrupocod || ':' || metaiitemcod || '=' || "
                "coalesce(metaiobjvl::float8::text, '-') || '/' || "
                "coalesce(metaiobjpospro::float8::text, '-') || '/' || "
                "coalesce(metaiobjposcli::float8::text, '-') || '/' || "
                "coalesce(metaiobjqt::float8::text, '-') || ' ' || "
                "coalesce(metaiobjvltipo, '-') || coalesce(metaiobjposprotipo, '-') || "
                "coalesce(metaiobjposclitipo, '-'), ' ' order by metaigrupocod, metaiitemcod), "
                "'') from metai where metaimetacod = :0"),
            metacod);
    }
};

TAlvos Valor100()
{
    return {{QStringLiteral("metaiobjvltipo"), Variant(QStringLiteral("V"))},
            {QStringLiteral("metaiobjvl"), Variant(100.0)}};
}

} // namespace

// The kinds by the ordinals the shell's goal keys pass (group, item), the accented texts as
// stored, and nothing outside the lists.
TEST(TiposMetaTest, TextosDosTipos)
{
    const struct
    {
        int grupo, item;
        const char *textos;
    } casos[] = {
        {1, 11, "VENDEDOR/DISTRIBUICAO"}, // "formmetarcadistri"
        {1, 6, "VENDEDOR/CATEGORIA"},     // "formmetarcacat"
        {3, 1, "EMPRESA/VENDEDOR"},       // "formmetaemprca"
        {2, 9, "ÁREA DE VENDA/FAMÍLIA"},  {4, 12, "/"}, {-1, -1, "/"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TipoGrupoMetaParaTexto(c.grupo) + u'/' + TipoItemMetaParaTexto(c.item),
                  QString::fromUtf8(c.textos))
            << c.grupo << "/" << c.item;
}

// Each type saved reopens as that type (chosen from its two kinds) with its rows and targets:
// the group rows, the items of the group and the stored group code.
TEST_F(MetaAtacTest, CadaTipoGravadoReabreComoTal)
{
    const struct
    {
        int tipo;
        const char *grupo, *item;
        int grupos; // group rows
        int grupoAlvo, itemAlvo;
        int linhasDoGrupo; // item rows of the target's group
        const char *gravado;
    } casos[] = {
        {0, "EMPRESA", "VENDEDOR", 1, Fx::Empresa, Vendedor2, 2, "1:11=100/-/-/- V--"},
        {1, "VENDEDOR", "DISTRIBUICAO", 2, Vendedor2, DistriB, 2, "11:2=100/-/-/- V--"},
        {2, "VENDEDOR", "CATEGORIA", 2, Fx::Vendedor, CategoriaA, 2, "10:1=100/-/-/- V--"},
        {3, "VENDEDOR", "VENDEDOR", 1, 0, Fx::Vendedor, 2, "0:10=100/-/-/- V--"},
    };
    TFormMetaAtac &f = Abre();
    EXPECT_EQ(f.cbTipo->ItemIndex(), 0);
    EXPECT_EQ(f.cbTipo->Items().Count(), 4);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tipo);
        Nova(f, c.tipo, QStringLiteral("META ") + QString::number(c.tipo));
        EXPECT_EQ(f.QGrupo->RecordCount(), c.grupos);
        Alvo(f, c.grupoAlvo, c.itemAlvo, Valor100());
        EXPECT_EQ(f.QItem->RecordCount(), c.linhasDoGrupo);
        f.tbGravar->Click();
        ASSERT_EQ(f.QMeta->State(), dsBrowse);
        const int codigo = Codigo(f);
        ASSERT_GT(codigo, 0);
        EXPECT_EQ(Valor(QStringLiteral("select metagrupo || '/' || metaitem || '/' || metasta "
                                       "from meta where metacod = :0"),
                        codigo),
                  QString::fromLatin1(c.grupo) + u'/' + QString::fromLatin1(c.item) +
                      QStringLiteral("/A"));
        EXPECT_EQ(Linhas(codigo), QString::fromLatin1(c.gravado));

        // Reopened from another type: the type follows the goal, the target is on its row.
        EscolheTipo(f, (c.tipo + 1) % 4);
        f.AbreMeta(codigo);
        EXPECT_EQ(f.cbTipo->ItemIndex(), c.tipo);
        EXPECT_EQ(f.TipoCarregado(), c.tipo);
        ASSERT_TRUE(f.LocalizarItem(c.grupoAlvo, c.itemAlvo));
        EXPECT_DOUBLE_EQ(f.QItem->FieldByName(QStringLiteral("metaiobjvl")).AsFloat(), 100);
        EXPECT_EQ(f.QItem->FieldByName(QStringLiteral("metaigrupocod")).AsInteger(), c.grupoAlvo);
    }
    // "&Buscar" offers the goals of every kind by description.
    EscolheNaBusca(QStringLiteral("metades"), QStringLiteral("META 1"), 4);
    f.tbBuscar->Click();
    EXPECT_EQ(f.cbTipo->ItemIndex(), 1);
}

// A new goal runs from the first of the server's month to its day; the end moved gives the
// number of days; an end before the start is refused and nothing is written.
TEST_F(MetaAtacTest, PeriodoDaMetaNova)
{
    TFormMetaAtac &f = Abre();
    {
        TRelogioServidorFixo relogio(QDateTime(QDate(2026, 3, 15), QTime(10, 30)));
        Nova(f, 3, QStringLiteral("MARCO"));
    }
    EXPECT_EQ(f.DTPini->Date(), QDate(2026, 3, 1));
    EXPECT_EQ(f.DTPfim->Date(), QDate(2026, 3, 15));
    EXPECT_EQ(f.QMeta->FieldByName(QStringLiteral("metacod")).AsInteger(), 0);
    EXPECT_EQ(f.QMeta->FieldByName(QStringLiteral("metasta")).AsString(), QStringLiteral("A"));
    f.DTPfim->SetDate(QDate(2026, 3, 31));
    f.DTPfimChange();
    EXPECT_EQ(f.QMeta->FieldByName(QStringLiteral("metanumdia")).AsInteger(), 30);

    Alvo(f, 0, Fx::Vendedor, Valor100());
    f.DTPfim->SetDate(QDate(2026, 2, 28));
    Aviso(QString::fromUtf8("A data de Início deve ser anterior à data de Fim da Meta."));
    f.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f.QMeta->State(), dsInsert);
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from meta")), QStringLiteral("0"));

    f.DTPfim->SetDate(QDate(2026, 3, 31));
    f.tbGravar->Click();
    ASSERT_EQ(f.QMeta->State(), dsBrowse);
    EXPECT_EQ(Valor(QStringLiteral("select metadtini || ' ' || metadtfim || ' ' || metanumdia "
                                   "from meta")),
              QStringLiteral("2026-03-01 2026-03-31 30"));
}

// What a save writes of the item rows: a row whose targets are 0 nothing; a row with only a
// client target that alone; saving again no second row; the other goal screen's quantity kept;
// a row whose targets are all cleared removed, unless the other screen's target holds it.
TEST_F(MetaAtacTest, LinhasGravadas)
{
    TFormMetaAtac &f = Abre();
    Nova(f, 3, QStringLiteral("LINHAS"));
    Alvo(f, 0, Fx::Vendedor,
         {{QStringLiteral("metaiobjvl"), Variant(0.0)},
          {QStringLiteral("metaiobjpospro"), Variant(0.0)},
          {QStringLiteral("metaiobjposcli"), Variant(0.0)}});
    EXPECT_EQ(f.QItem->FieldByName(QStringLiteral("metaigrupocod")).AsInteger(), 0);
    EXPECT_TRUE(f.QItem->FieldByName(QStringLiteral("metaiobjvl")).IsNull());
    Alvo(f, 0, Vendedor2,
         {{QStringLiteral("metaiobjposclitipo"), Variant(QStringLiteral("P"))},
          {QStringLiteral("metaiobjposcli"), Variant(12.0)}});
    f.tbGravar->Click();
    ASSERT_EQ(f.QMeta->State(), dsBrowse);
    const int codigo = Codigo(f);
    EXPECT_EQ(Linhas(codigo), QStringLiteral("0:11=-/-/12/- --P"));

    // Saved again with a value on the first row: one row each.
    f.tbAlterar->Click();
    Alvo(f, 0, Fx::Vendedor, Valor100());
    f.tbGravar->Click();
    EXPECT_EQ(Linhas(codigo), QStringLiteral("0:10=100/-/-/- V-- 0:11=-/-/12/- --P"));
    f.tbAlterar->Click();
    f.tbGravar->Click();
    EXPECT_EQ(Linhas(codigo), QStringLiteral("0:10=100/-/-/- V-- 0:11=-/-/12/- --P"));

    // The other screen's quantity on both rows; this screen changes one row's value and
    // clears every target of both.
    ExecutaSQL(QStringLiteral("update metai set metaiobjqt = 7 where metaimetacod = :0 and "
                              "metaiitemcod = 10"),
               codigo);
    f.tbAlterar->Click();
    Alvo(f, 0, Fx::Vendedor, {{QStringLiteral("metaiobjvl"), Variant(150.0)}});
    f.tbGravar->Click();
    EXPECT_EQ(Linhas(codigo), QStringLiteral("0:10=150/-/-/7 V-- 0:11=-/-/12/- --P"));
    f.tbAlterar->Click();
    for (int item : {int(Fx::Vendedor), Vendedor2})
        Alvo(f, 0, item,
             {{QStringLiteral("metaiobjvl"), Variant(0.0)},
              {QStringLiteral("metaiobjposcli"), Variant()}});
    f.tbGravar->Click();
    EXPECT_EQ(Linhas(codigo), QStringLiteral("0:10=-/-/-/7 ---"));
}

// A target without its type is refused when saving (the row typed last, or any other row
// changed), with the type it lacks; nothing is written.
TEST_F(MetaAtacTest, TipoObrigatorio)
{
    const struct
    {
        const char *valor, *tipo;
        const char *mensagem;
    } casos[] = {
        {"metaiobjvl", "metaiobjvltipo", "Informe o tipo do valor."},
        {"metaiobjpospro", "metaiobjposprotipo", "Informe o tipo da P.Produto."},
        {"metaiobjposcli", "metaiobjposclitipo", "Informe o tipo da P.Cliente."},
    };
    TFormMetaAtac &f = Abre();
    Nova(f, 1, QStringLiteral("TIPOS"));
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        // The row without type is in another group than the one shown.
        Alvo(f, Fx::Vendedor, DistriA, {{QString::fromLatin1(c.valor), Variant(5.0)}});
        Alvo(f, Vendedor2, DistriB, Valor100());
        Aviso(QString::fromLatin1(c.mensagem));
        f.tbGravar->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(f.QMeta->State(), dsInsert);
        EXPECT_EQ(f.QItem->FieldByName(QStringLiteral("itemcod")).AsInteger(), DistriA);
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from meta")), QStringLiteral("0"));
        Alvo(f, Fx::Vendedor, DistriA,
             {{QString::fromLatin1(c.tipo), Variant(QStringLiteral("P"))}});
        Alvo(f, Fx::Vendedor, DistriA, {{QString::fromLatin1(c.valor), Variant(0.0)}});
    }
    f.tbGravar->Click();
    EXPECT_EQ(f.QMeta->State(), dsBrowse);
    EXPECT_EQ(Linhas(Codigo(f)), QStringLiteral("11:2=100/-/-/- V--"));
}

// F7 gives the selected cell's value to every row of the group shown, F8 only to the rows
// without targets; only the chosen column changes (a type letter too). On "RCA" goals every
// row has group code 0, so F8 reaches them all.
TEST_F(MetaAtacTest, RepeteValores)
{
    TFormMetaAtac &f = Abre();
    const auto repete = [&](int grupo, int item, const char *coluna, int tecla) {
        ASSERT_TRUE(f.LocalizarItem(grupo, item));
        f.DBGridItem->SetSelectedField(&f.QItem->FieldByName(QString::fromLatin1(coluna)));
        f.DBGridItem->SetFocus();
        Sim(QStringLiteral("Tem certeza que deseja repetir os valores desse registro para os "
                           "demais?"));
        int k = tecla;
        f.FormKeyDown(&f, k, {});
        EXPECT_EQ(k, 0);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    };
    const auto valores = [&](const char *coluna) {
        QStringList l;
        for (f.QItem->First(); !f.QItem->Eof(); f.QItem->Next())
            l << f.QItem->FieldByName(QString::fromLatin1(coluna)).AsString();
        return l.join(u' ');
    };

    Nova(f, 1, QStringLiteral("DISTRIBUICAO"));
    Alvo(f, Fx::Vendedor, DistriA, Valor100());
    Alvo(f, Fx::Vendedor, DistriB,
         {{QStringLiteral("metaiobjvltipo"), Variant(QStringLiteral("P"))},
          {QStringLiteral("metaiobjvl"), Variant(3.0)},
          {QStringLiteral("metaiobjpospro"), Variant(8.0)}});
    // F7 on "Pos.Produto": every row of the group, each keeping its value.
    repete(Fx::Vendedor, DistriB, "metaiobjpospro", VK_F7);
    EXPECT_EQ(valores("metaiobjpospro"), QStringLiteral("8 8"));
    EXPECT_EQ(valores("metaiobjvl"), QStringLiteral("100 3"));
    // F7 on a type column repeats the letter.
    repete(Fx::Vendedor, DistriB, "metaiobjvltipo", VK_F7);
    EXPECT_EQ(valores("metaiobjvltipo"), QStringLiteral("P P"));
    // The other representative's rows are untouched.
    ASSERT_TRUE(f.LocalizarItem(Vendedor2, DistriA));
    EXPECT_EQ(valores("metaiobjvl"), QStringLiteral("0 0"));
    // F8 there: only the row without targets.
    Alvo(f, Vendedor2, DistriB, Valor100());
    Alvo(f, Vendedor2, DistriA, {{QStringLiteral("metaiobjvl"), Variant(0.0)}});
    ASSERT_TRUE(f.LocalizarItem(Vendedor2, DistriB));
    f.QItem->Edit();
    f.QItem->FieldByName(QStringLiteral("metaiobjvlpremio")).SetAsFloat(9);
    f.QItem->Post();
    Alvo(f, Vendedor2, DistriA, {{QStringLiteral("metaiobjvlpremio"), Variant(1.0)}});
    repete(Vendedor2, DistriB, "metaiobjvlpremio", VK_F8);
    EXPECT_EQ(valores("metaiobjvlpremio"), QStringLiteral("9 9"));
    repete(Vendedor2, DistriA, "metaiobjvl", VK_F8);
    EXPECT_EQ(valores("metaiobjvl"), QStringLiteral(" 100"));

    // "RCA": F8 reaches the row that has a target (its group code is 0 too).
    f.QMeta->Cancel();
    Nova(f, 3, QStringLiteral("RCA"));
    Alvo(f, 0, Fx::Vendedor, Valor100());
    Alvo(f, 0, Vendedor2,
         {{QStringLiteral("metaiobjvltipo"), Variant(QStringLiteral("V"))},
          {QStringLiteral("metaiobjvl"), Variant(50.0)}});
    repete(0, Fx::Vendedor, "metaiobjvl", VK_F8);
    EXPECT_EQ(valores("metaiobjvl"), QStringLiteral("100 100"));

    // Outside editing, or on "Descrição", nothing is asked.
    f.QMeta->Cancel();
    int k = VK_F7;
    f.DBGridItem->SetFocus();
    f.FormKeyDown(&f, k, {});
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "Copiar" makes an unsaved goal of the same type with every representative's targets on its
// own rows; saved, it is a goal of its own.
TEST_F(MetaAtacTest, CopiaMetaDeDistribuicao)
{
    const int origem = MetaGravada(QStringLiteral("VENDEDOR"), QStringLiteral("DISTRIBUICAO"),
                                   QDate(2026, 2, 1), QDate(2026, 2, 28),
                                   {{Fx::Vendedor, DistriA, 10},
                                    {Fx::Vendedor, DistriB, 20},
                                    {Vendedor2, DistriA, 30},
                                    {Vendedor2, DistriB, 40}});
    ExecutaSQL(QStringLiteral("update metai set metaiobjqt = 5 where metaimetacod = :0"), origem);
    TFormMetaAtac &f = Abre();
    f.AbreMeta(origem);
    EXPECT_TRUE(f.tbCopiar->Enabled());
    f.tbCopiar->Click();
    ASSERT_EQ(f.QMeta->State(), dsInsert);
    EXPECT_FALSE(f.tbCopiar->Enabled());
    EXPECT_EQ(f.QMeta->FieldByName(QStringLiteral("metades")).AsString(),
              QString::fromUtf8("META GRAVADA - CÓPIA"));
    EXPECT_EQ(f.QMeta->FieldByName(QStringLiteral("metacod")).AsInteger(), 0);
    f.tbGravar->Click();
    ASSERT_EQ(f.QMeta->State(), dsBrowse);
    const int copia = Codigo(f);
    EXPECT_NE(copia, origem);
    // The quantity is the other screen's column: not copied here.
    EXPECT_EQ(Linhas(copia), QStringLiteral("10:1=10/-/-/- V-- 10:2=20/-/-/- V-- "
                                            "11:1=30/-/-/- V-- 11:2=40/-/-/- V--"));
    // The period too: the pickers kept the source's dates.
    EXPECT_EQ(Valor(QStringLiteral("select metagrupo || '/' || metaitem || ' ' || metadtini || ' "
                                   "' || metadtfim || ' ' || metasta from meta where metacod = :0"),
                    copia),
              QStringLiteral("VENDEDOR/DISTRIBUICAO 2026-02-01 2026-02-28 A"));
}

// "&Excluir" asks, then removes the goal with its rows.
TEST_F(MetaAtacTest, ExcluiMeta)
{
    const int codigo = MetaGravada(QStringLiteral("VENDEDOR"), QStringLiteral("VENDEDOR"),
                                   QDate(2026, 2, 1), QDate(2026, 2, 28), {{0, Fx::Vendedor, 5}});
    TFormMetaAtac &f = Abre();
    f.AbreMeta(codigo);
    Responde(QStringLiteral("Tem certeza que deseja excluir essa meta?"), mrNo);
    f.tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from metai")), QStringLiteral("1"));
    Sim(QStringLiteral("Tem certeza que deseja excluir essa meta?"));
    f.tbExcluir->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from meta")), QStringLiteral("0"));
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from metai")), QStringLiteral("0"));
    EXPECT_FALSE(dbvux().InTransaction());
}

// As a user: a new "RCA / Categoria" goal typed in the grid, its value repeated with F7 (first
// refused for the row without type, then the type repeated too), saved and copied.
TEST_F(MetaAtacTest, ComoUsuario)
{
    TFormMetaAtac &f = Abre();
    f.cbTipo->SetFocus();
    QTest::keyClick(f.cbTipo, Qt::Key_Down);
    QTest::keyClick(f.cbTipo, Qt::Key_Down);
    ASSERT_EQ(f.cbTipo->ItemIndex(), 2);
    EXPECT_EQ(f.TipoCarregado(), 2);
    f.tbNovo->Click();
    ASSERT_EQ(f.QMeta->State(), dsInsert);
    TypeText(f.DBEditMetaDes, QStringLiteral("campanha"));
    // The first group shown is "VENDEDOR DOIS"; its first category row.
    EXPECT_EQ(f.QGrupo->FieldByName(QStringLiteral("grupocod")).AsInteger(), Vendedor2);
    f.DBGridItem->SetFocus();
    f.DBGridItem->SetSelectedIndex(2);
    TypeText(f.DBGridItem, QStringLiteral("v"));
    QTest::keyClick(f.DBGridItem, Qt::Key_Tab);
    TypeText(f.DBGridItem, QStringLiteral("150"));
    ASSERT_EQ(f.DBGridItem->SelectedField()->FieldName(), QStringLiteral("metaiobjvl"));
    const QString pergunta =
        QStringLiteral("Tem certeza que deseja repetir os valores desse registro para os demais?");
    Sim(pergunta);
    QTest::keyClick(f.DBGridItem, Qt::Key_F7);
    Aviso(QStringLiteral("Informe o tipo do valor."));
    f.tbGravar->Click();
    EXPECT_EQ(f.QMeta->State(), dsInsert);
    EXPECT_EQ(f.QItem->FieldByName(QStringLiteral("itemcod")).AsInteger(), CategoriaB);
    f.DBGridItem->SetFocus();
    ASSERT_TRUE(f.LocalizarItem(Vendedor2, CategoriaA));
    f.DBGridItem->SetSelectedIndex(2);
    Sim(pergunta);
    QTest::keyClick(f.DBGridItem, Qt::Key_F7);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    f.tbGravar->Click();
    ASSERT_EQ(f.QMeta->State(), dsBrowse);
    const int codigo = Codigo(f);
    EXPECT_EQ(Linhas(codigo), QStringLiteral("11:1=150/-/-/- V-- 11:2=150/-/-/- V--"));
    EXPECT_EQ(Valor(QStringLiteral("select metades || '/' || metagrupo || '/' || metaitem from "
                                   "meta where metacod = :0"),
                    codigo),
              QStringLiteral("CAMPANHA/VENDEDOR/CATEGORIA"));
    ASSERT_TRUE(f.QRel->Active());
    GuardaImagemTela(f, QStringLiteral("FormMetaAtac-usuario"));

    f.tbCopiar->Click();
    f.tbGravar->Click();
    ASSERT_EQ(f.QMeta->State(), dsBrowse);
    EXPECT_NE(Codigo(f), codigo);
    EXPECT_EQ(Linhas(Codigo(f)), Linhas(codigo));
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from meta where metades = :0"),
                    QString::fromUtf8("CAMPANHA - CÓPIA")),
              QStringLiteral("1"));
}

// A save the database refuses is rolled back whole and shown; the goal stays in edit with its
// typed rows, and saving again once the cause is gone writes them.
TEST_F(MetaAtacTest, GravacaoRecusadaNadaPerde)
{
    ExecutaSQL(QStringLiteral("create function recusa_metai() returns trigger language plpgsql "
                              "as $$ begin raise exception 'Alvo recusado'; end $$"));
    ExecutaSQL(QStringLiteral("create trigger recusa_metai before insert on metai for each row "
                              "execute function recusa_metai()"));
    TFormMetaAtac &f = Abre();
    Nova(f, 1, QStringLiteral("RECUSADA"));
    Alvo(f, Vendedor2, DistriB, Valor100());
    Aviso(QStringLiteral("Alvo recusado"));
    f.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(f.QMeta->EmEdicao());
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from meta")), QStringLiteral("0"));
    // The rows shown are the selected group's again.
    EXPECT_TRUE(f.QItem->Filtered());
    ExecutaSQL(QStringLiteral("drop trigger recusa_metai on metai"));
    ExecutaSQL(QStringLiteral("drop function recusa_metai()"));
    f.tbGravar->Click();
    ASSERT_EQ(f.QMeta->State(), dsBrowse);
    EXPECT_EQ(Linhas(Codigo(f)), QStringLiteral("11:2=100/-/-/- V--"));
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from meta")), QStringLiteral("1"));
}
