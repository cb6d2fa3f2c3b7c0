// The tax rules by benefit as a user drives them: every company's combinations times every
// benefit, one tab per regime, each posted row written at once.
#include "TelasFiscaisTestSupport.h"

#include "fiscal/RegistroTelasFiscal.h"
#include "fiscal/rules/FormTribBenef.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "testsupport/TestDatabase.h"

namespace {

class TribBenefTest : public TelasFiscaisTest
{
protected:
    void SetUp() override
    {
        TelasFiscaisTest::SetUp();
        RegistrarTelasFiscal();
        for (const char *sql : {
                 "delete from tribbenef",
                 "delete from benef",
                 "insert into regtrib (regtribcod, regtribdes) values (1, 'LUCRO REAL'), (3, "
                 "'SIMPLES NACIONAL') on conflict do nothing",
                 "insert into gt (gtcod, gtdes) values (99901, 'TRIBUTADO T'), (99902, "
                 "'ISENTO T') on conflict do nothing",
                 "insert into benef (benefcod, benefdes) values (99901, 'BENEF A'), (99902, "
                 "'BENEF B')",
                 "insert into depp (deppcod, deppdes) values (99911, 'BEBIDAS T') on conflict "
                 "do nothing",
                 // Company A (São Paulo, lucro real, two price lists), B (Brasília, simples).
                 "insert into par (parcod, pardes, parmuncod) values (99911, 'EMPRESA A', "
                 "3550308), (99912, 'EMPRESA B', 5300108) on conflict do nothing",
                 "insert into emp (empparcod, empregtribcod) values (99911, 1), (99912, 3) on "
                 "conflict do nothing",
                 "insert into lp (lpdes, lpuf, lpempparcod) values ('LISTA SP', 'SP', 99911), "
                 "('LISTA RJ', 'RJ', 99911), ('LISTA DF', 'DF', 99912)",
                 "insert into pro (procod, prodes, proncm, prodeppcod) values (99911, 'SUCO A', "
                 "'22021000', 99911), (99912, 'SUCO B', '22021000', 99911) on conflict do "
                 "nothing",
                 // Only company A stocks them: the combinations come from every company.
                 "insert into est (estempparcod, estprocod) values (99911, 99911), (99911, "
                 "99912) on conflict do nothing",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // The rows of the active regime tab: "origem destino benefício grupo", in grid order.
    static std::string Regras(TFormTribBenef &f)
    {
        QStringList linhas;
        TQuery *q = f.QTribUF;
        const int atual = q->RecNo();
        for (q->First(); !q->Eof(); q->Next())
            linhas << QStringList{q->FieldByName(QStringLiteral("uforig")).AsString(),
                                  q->FieldByName(QStringLiteral("ufdest")).AsString(),
                                  q->FieldByName(QStringLiteral("benefcod")).AsString(),
                                  q->FieldByName(QStringLiteral("gtcod")).AsString()}
                          .join(u' ');
        q->SetRecNo(atual);
        return linhas.join(u',').toStdString();
    }

    static std::string Gravadas()
    {
        return Valor(QStringLiteral(
                         "select string_agg(concat_ws(' ', tribbenefprocod, tribbenefregtribcod, "
                         "tribbenefuforig, tribbenefufdest, tribbenefbenefcod, tribbenefgtcod), "
                         "',' order by "
                         "tribbenefprocod, tribbenefregtribcod, tribbenefuforig, tribbenefufdest, "
                         "tribbenefbenefcod) from tribbenef"))
            .toStdString();
    }

    static void Seleciona(TFormTribBenef &f, int situacao = 2, const char *ufDestino = "")
    {
        f.RGSituacao->SetItemIndex(situacao);
        f.EditFiltro(QStringLiteral("EditDepp"))->SetText(QStringLiteral("99911"));
        f.EditFiltro(QStringLiteral("EditUFDest"))->SetText(QString::fromLatin1(ufDestino));
        f.tbBuscar->Click();
    }

    static void Aba(TFormTribBenef &f, int regime)
    {
        f.PageControl2->SetActivePageIndex(regime - 1);
        f.PageControl2Change(f.PageControl2);
    }

    static void SetaGrupo(TFormTribBenef &f, const char *destino, int beneficio,
                          const Variant &grupo)
    {
        ASSERT_TRUE(f.QTribUF->Locate(QStringLiteral("ufdest;benefcod"),
                                      VarArrayOf({QString::fromLatin1(destino), beneficio})));
        f.QTribUF->Edit();
        f.QTribUF->FieldByName(QStringLiteral("gtcod")).SetValue(grupo);
        f.QTribUF->Post();
    }

    void Tecla(TFormTribBenef &f, int tecla, int coluna, bool pergunta = true)
    {
        if (pergunta)
            Responde(QStringLiteral("Tem certeza que deseja repetir os valores desse estado para "
                                    "os demais estados?"),
                     mrYes);
        TDBGrid *g = f.GradesRegime[f.PageControl2->ActivePageIndex()];
        g->SetSelectedIndex(coluna);
        int key = tecla;
        f.DBGridTribUFKeyDown(g, key, {});
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
};

// One tab per regime the companies have; every company's state pairs times every benefit,
// whatever it stocks; each post written at once (a group of 0 removes the rule); F8 fills the
// tab's rows without a rule, F7 overwrites them, both in the group column only; a change of
// tab filters the loaded rows.
TEST_F(TribBenefTest, AbasCombinacoesEGravacaoImediata)
{
    TFormTribBenef &f = AbreTelaAtiva(QStringLiteral("formtribbenef"), FormTribBenef);
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("TRIBUTAÇÃO POR BENEFÍCIO  [V14.09.08.01]"));
    EXPECT_EQ(f.tbAlterar, nullptr);
    EXPECT_EQ(f.tbGravar, nullptr);
    EXPECT_TRUE(f.PageControl2->Pages(0)->TabVisible());
    EXPECT_FALSE(f.PageControl2->Pages(1)->TabVisible());
    EXPECT_TRUE(f.PageControl2->Pages(2)->TabVisible());
    EXPECT_EQ(f.PageControl2->ActivePageIndex(), 0);

    Seleciona(f);
    EXPECT_EQ(f.LabelRegistros->Caption(), QStringLiteral("Número de registros: 2"));
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetResultado);
    ASSERT_TRUE(f.QMestre->Locate(QStringLiteral("procod"), 99911));
    EXPECT_EQ(Regras(f), std::string("SP RJ 99901 ,SP RJ 99902 ,SP SP 99901 ,SP SP 99902 "));
    EXPECT_FALSE(f.GradesRegime[0]->ReadOnly());

    // Written at once.
    SetaGrupo(f, "SP", 99901, 99901);
    EXPECT_EQ(Gravadas(), std::string("99911 1 SP SP 99901 99901"));
    EXPECT_EQ(f.QTribUF->FieldByName(QStringLiteral("presente")).AsString(), QStringLiteral("S"));
    // F7/F8 outside the group column do nothing and ask nothing.
    Tecla(f, VK_F8, 5, false);
    EXPECT_EQ(Regras(f), std::string("SP RJ 99901 ,SP RJ 99902 ,SP SP 99901 99901,SP SP 99902 "));
    SetaGrupo(f, "RJ", 99902, 99902);
    ASSERT_TRUE(f.QTribUF->Locate(QStringLiteral("ufdest;benefcod"),
                                  VarArrayOf({QStringLiteral("SP"), 99901})));
    Tecla(f, VK_F8, 6);
    EXPECT_EQ(Regras(f),
              std::string("SP RJ 99901 99901,SP RJ 99902 99902,SP SP 99901 99901,SP SP 99902 "
                          "99901"));
    EXPECT_EQ(f.QTribUF->FieldByName(QStringLiteral("ufdest")).AsString(), QStringLiteral("SP"));

    // The simples tab: company B's rows, untouched by the keys of the other tab.
    Aba(f, 3);
    EXPECT_EQ(Regras(f), std::string("DF DF 99901 ,DF DF 99902 "));
    SetaGrupo(f, "DF", 99902, 99902);
    Tecla(f, VK_F7, 6);
    EXPECT_EQ(Regras(f), std::string("DF DF 99901 99902,DF DF 99902 99902"));
    Aba(f, 1);
    SetaGrupo(f, "RJ", 99902, 0); // removed at once
    EXPECT_EQ(f.QTribUF->FieldByName(QStringLiteral("presente")).AsString(), QStringLiteral("N"));
    EXPECT_EQ(Gravadas(), std::string("99911 1 SP RJ 99901 99901,99911 1 SP SP 99901 99901,"
                                      "99911 1 SP SP 99902 99901,99911 3 DF DF 99901 99902,"
                                      "99911 3 DF DF 99902 99902"));
    Imagem(f, QStringLiteral("FormTribBenef-resultado.png"));

    // A row being edited is written under its product before another product is shown.
    ASSERT_TRUE(f.QTribUF->Locate(QStringLiteral("ufdest;benefcod"),
                                  VarArrayOf({QStringLiteral("RJ"), 99902})));
    f.QTribUF->Edit();
    f.QTribUF->FieldByName(QStringLiteral("gtcod")).SetValue(99902);
    ASSERT_TRUE(f.QMestre->Locate(QStringLiteral("procod"), 99912));
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from tribbenef where tribbenefprocod = "
                                      "99911 and tribbenefufdest = 'RJ' and tribbenefbenefcod = "
                                      "99902 and tribbenefgtcod = 99902")),
              1);
    EXPECT_EQ(Regras(f), std::string("SP RJ 99901 ,SP RJ 99902 ,SP SP 99901 ,SP SP 99902 "));

    // F7 from a row without a group removes every rule of the product and regime.
    ASSERT_TRUE(f.QMestre->Locate(QStringLiteral("procod"), 99911));
    SetaGrupo(f, "SP", 99902, 0);
    Tecla(f, VK_F7, 6);
    EXPECT_EQ(Gravadas(), std::string("99911 3 DF DF 99901 99902,99911 3 DF DF 99902 99902"));
    f.PageControl1->SetActivePage(f.TabSheetFiltros);
    Imagem(f, QStringLiteral("FormTribBenef-filtros.png"));
}

// "Tributado" lists only the products with a rule and only their rules; the regime and state
// filters narrow the rule rows only; without any benefit both lists are empty.
TEST_F(TribBenefTest, FiltrosESemBeneficio)
{
    ExecutaSQL(QStringLiteral("insert into tribbenef values (1, 'SP', 'RJ', 99912, 99902, 99901)"));
    TFormTribBenef &f = AbreTelaAtiva(QStringLiteral("formtribbenef"), FormTribBenef);
    const struct
    {
        int situacao;
        const char *destino;
        int produtos;
        const char *regras; // of product 99912, regime tab 1
    } casos[] = {
        {1, "", 1, "SP RJ 99902 99901"},
        {0, "", 2, "SP RJ 99901 ,SP SP 99901 ,SP SP 99902 "},
        {2, "RJ", 2, "SP RJ 99901 ,SP RJ 99902 99901"},
        {2, "", 2, "SP RJ 99901 ,SP RJ 99902 99901,SP SP 99901 ,SP SP 99902 "},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.situacao);
        SCOPED_TRACE(c.destino);
        Seleciona(f, c.situacao, c.destino);
        EXPECT_EQ(f.QMestre->RecordCount(), c.produtos);
        ASSERT_TRUE(f.QMestre->Locate(QStringLiteral("procod"), 99912));
        EXPECT_EQ(Regras(f), c.regras);
    }
    ExecutaSQL(QStringLiteral("delete from tribbenef"));
    ExecutaSQL(QStringLiteral("delete from benef"));
    Seleciona(f);
    EXPECT_EQ(f.QMestre->RecordCount(), 0);
    EXPECT_EQ(f.QTribUF->RecordCount(), 0);
}

// A post refused by the database (an unknown group) leaves the rule as it was (its delete is
// undone with the insert) and the row in edit; another station's rule of the same key is
// replaced by the later post, never doubled or refused; Esc closes the screen.
TEST_F(TribBenefTest, FalhaEConcorrencia)
{
    ExecutaSQL(QStringLiteral("insert into tribbenef values (1, 'SP', 'SP', 99911, 99901, 99901)"));
    TFormTribBenef &f = AbreTelaAtiva(QStringLiteral("formtribbenef"), FormTribBenef);
    Seleciona(f);
    ASSERT_TRUE(f.QMestre->Locate(QStringLiteral("procod"), 99911));
    ASSERT_TRUE(f.QTribUF->Locate(QStringLiteral("ufdest;benefcod"),
                                  VarArrayOf({QStringLiteral("SP"), 99901})));
    f.QTribUF->Edit();
    f.QTribUF->FieldByName(QStringLiteral("gtcod")).SetValue(99999);
    EXPECT_ANY_THROW(f.QTribUF->Post());
    EXPECT_TRUE(f.QTribUF->EmEdicao());
    EXPECT_EQ(Gravadas(), std::string("99911 1 SP SP 99901 99901"));
    f.QTribUF->Cancel();

    {
        TQuery outra(&TestDatabase::OutraEstacao());
        outra.SQL().SetText(
            QStringLiteral("insert into tribbenef values (1, 'SP', 'RJ', 99911, 99901, 99901)"));
        outra.ExecSQL();
    }
    SetaGrupo(f, "RJ", 99901, 99902);
    EXPECT_EQ(Gravadas(), std::string("99911 1 SP RJ 99901 99902,99911 1 SP SP 99901 99901"));

    // No editing mode: Esc closes the screen without a question.
    QPointer<TFormTribBenef> tela(&f);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(!tela || !tela->isVisible());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
