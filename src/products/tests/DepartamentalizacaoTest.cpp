#include "core/tests/LookupTestSupport.h"

#include "core/listings/FormL.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "products/CriadorLookUpDepartamentalizacao.h"

namespace {

// Departments 3 and 4; sections 31 (of 3) and 41 (of 4); category 311 (of 31); subcategory
// 3111 (of 311).
class DepartamentalizacaoTest : public LookupTest
{
protected:
    static void SetUpTestSuite()
    {
        LookupTest::SetUpTestSuite();
        for (const char *sql :
             {"delete from scat", "delete from cat", "delete from secp",
              "delete from depp where deppcod in (3, 4)",
              "insert into depp (deppcod, deppdes) values (3, 'MERCEARIA'), (4, 'BEBIDAS')",
              "insert into secp (secpcod, secpdes, secpdeppcod) values (31, 'GRAOS', 3), "
              "(41, 'REFRIGERANTES', 4)",
              "insert into cat (catcod, catdes, catsecpcod) values (311, 'ARROZ', 31)",
              "insert into scat (scatcod, scatdes, scatcatcod) values (3111, 'ARROZ BRANCO', "
              "311)"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        LookupTest::SetUp();
        tela = CreateForm<TForm>();
        tela->resize(500, 300);
    }
    void TearDown() override
    {
        delete tela;
        LookupTest::TearDown();
    }

    template <class T> T *Novo(int linha, int coluna)
    {
        auto *w = new T(tela);
        w->SetBounds(10 + coluna * 110, 10 + linha * 30, 100, 22);
        return w;
    }

    // Builds the twelve controls (code edits of type T) and the builder.
    template <class T> void Monta()
    {
        for (int n = 0; n < 4; ++n) {
            cod[n] = Novo<T>(n, 0);
            des[n] = Novo<TEdit>(n, 1);
            btn[n] = Novo<TBitBtn>(n, 2);
        }
        outro = Novo<TEdit>(5, 0);
        criador =
            new TCriadorLookUpDepartamentalizacao(cod[0], des[0], btn[0], cod[1], des[1], btn[1],
                                                  cod[2], des[2], btn[2], cod[3], des[3], btn[3]);
        MostraAtivo(*tela);
    }

    void Escolhe(int nivel, int codigo, const char *coluna = "Codigo")
    {
        dialogs.AnswerForm("TFormL", [codigo, coluna](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL &>(form);
            EXPECT_TRUE(d.QueryLoc->Locate(QString::fromUtf8(coluna), Variant(codigo), 0));
            d.DBGridBDblClick(d.DBGridB);
            return mrNone;
        });
        btn[nivel]->Click();
    }

    QString Texto(QWidget *w) { return TextoControle(w); }
    QString Niveis()
    {
        QStringList l;
        for (int n = 0; n < 4; ++n)
            l << Texto(cod[n]) + QLatin1Char('=') + Texto(des[n]);
        return l.join(QLatin1Char(' '));
    }

    TForm *tela = nullptr;
    QWidget *cod[4] = {};
    TEdit *des[4] = {};
    TBitBtn *btn[4] = {};
    TEdit *outro = nullptr;
    TCriadorLookUpDepartamentalizacao *criador = nullptr;
};

} // namespace

TEST_F(DepartamentalizacaoTest, EdicoesSimples)
{
    Monta<TEdit>();
    // A subcategory chosen from its list fills its three parents.
    Escolhe(3, 3111);
    EXPECT_EQ(Niveis(), QStringLiteral("3=MERCEARIA 31=GRAOS 311=ARROZ 3111=ARROZ BRANCO"));

    // The section listing is narrowed by the chosen department; without one it shows all.
    QString sql;
    criador->RetornaSQL(cod[1], 2, sql);
    EXPECT_TRUE(sql.contains(QStringLiteral("(secpdes like :0)  and secpdeppcod = 3 order by")))
        << sql.toStdString();
    std::unique_ptr<TQuery> q = AbreConsultaSQL(sql, Variant(QStringLiteral("%")));
    EXPECT_EQ(q->RecordCount(), 1);
    // A typed parent code goes in as a number only: text that is not one matches nothing.
    static_cast<TEdit *>(cod[0])->SetText(QStringLiteral("3; drop table pro"));
    criador->RetornaSQL(cod[1], 2, sql);
    EXPECT_TRUE(sql.contains(QStringLiteral("secpdeppcod = null"))) << sql.toStdString();
    EXPECT_EQ(AbreConsultaSQL(sql, Variant(QStringLiteral("%")))->RecordCount(), 0);
    static_cast<TEdit *>(cod[0])->SetText(QString());
    criador->RetornaSQL(cod[1], 2, sql);
    EXPECT_EQ(AbreConsultaSQL(sql, Variant(QStringLiteral("%")))->RecordCount(), 2);
    criador->RetornaSQL(outro, 1, sql);
    EXPECT_TRUE(sql.isEmpty());

    // A section chosen fills its department and clears what lies below it.
    Escolhe(3, 3111);
    Escolhe(1, 31);
    EXPECT_EQ(Niveis(), QStringLiteral("3=MERCEARIA 31=GRAOS = ="));

    // A department chosen from its list clears the three levels below it; the section list
    // then holds only its sections.
    Escolhe(3, 3111);
    Escolhe(0, 4);
    EXPECT_EQ(Niveis(), QStringLiteral("4=BEBIDAS = = ="));
    Escolhe(1, 41);
    EXPECT_EQ(Niveis(), QStringLiteral("4=BEBIDAS 41=REFRIGERANTES = ="));
}

TEST_F(DepartamentalizacaoTest, EdicoesDeDadosForaDeEdicaoMantemPais)
{
    TMemTable tabela;
    for (const char *campo : {"dep", "sec", "cat", "scat"})
        tabela.AddField(QLatin1String(campo), ftInteger);
    tabela.Open();
    tabela.Append();
    tabela.FieldByName(QStringLiteral("dep")).SetAsInteger(3);
    tabela.Post();
    TDataSource ds;
    ds.SetDataSet(&tabela);
    ds.SetAutoEdit(false);
    Monta<TDBEdit>();
    const char *campos[] = {"dep", "sec", "cat", "scat"};
    for (int n = 0; n < 4; ++n) {
        auto *e = static_cast<TDBEdit *>(cod[n]);
        e->SetDataSource(&ds);
        e->SetDataField(QLatin1String(campos[n]));
    }
    des[0]->SetText(QStringLiteral("ANTES"));

    // Not being edited: choosing a subcategory leaves the parents alone.
    Escolhe(3, 3111);
    EXPECT_EQ(tabela.FieldByName(QStringLiteral("dep")).AsInteger(), 3);
    EXPECT_EQ(Texto(des[0]), QStringLiteral("ANTES"));
    EXPECT_TRUE(tabela.FieldByName(QStringLiteral("sec")).IsNull());

    // Being edited: the parents follow the chosen subcategory, into the fields.
    tabela.Edit();
    Escolhe(3, 3111);
    EXPECT_EQ(tabela.FieldByName(QStringLiteral("scat")).AsInteger(), 3111);
    EXPECT_EQ(tabela.FieldByName(QStringLiteral("cat")).AsInteger(), 311);
    EXPECT_EQ(tabela.FieldByName(QStringLiteral("sec")).AsInteger(), 31);
    EXPECT_EQ(tabela.FieldByName(QStringLiteral("dep")).AsInteger(), 3);
    EXPECT_EQ(Texto(des[0]), QStringLiteral("MERCEARIA"));
    tabela.Cancel();
}
