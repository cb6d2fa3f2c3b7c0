/*
 * Drives the section, category and subcategory screens, which form a chain below the departments:
 * each record holds the code of the one above it. The tests check that a typed code brings up the
 * descriptions of the levels above, that new and copied records take their code from the screen's
 * own sequence, and that a record still in use cannot be deleted. The fixture writes a small tree
 * whose codes the tests use directly. Where dialogs are expected, the answers are set up before
 * the click and must all have been used by the end.
 */
#include "CadastrosProdutosTestSupport.h"
#include "core/forms/PrivilegiosTela.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "products/DMSCat.h"
#include "products/FormCat.h"
#include "products/FormSCat.h"
#include "products/FormSecP.h"
#include "registrations/FormDepP.h"

namespace {

class ClassificacaoProdutoTest : public CadastrosProdutosTest
{
protected:
    void SetUp() override
    {
        CadastrosProdutosTest::SetUp();
        // Tree used by the tests: subcategory 31 belongs to category 21, section 11 and department
        // 901, while 33 belongs to 23, 12 and 902. Category 22 has no subcategory on purpose, so
        // that it can be copied and also tested for use by a supplier alone. The departments may
        // already exist, hence the on conflict.
        ExecutaSQL(QStringLiteral("insert into depp (deppcod, deppdes) values (901, 'MERCEARIA'), "
                                  "(902, 'LIMPEZA') on conflict do nothing"));
        ExecutaSQL(QStringLiteral("insert into secp (secpcod, secpdes, secpdeppcod) values "
                                  "(11, 'GRAOS', 901), (12, 'DETERGENTES', 902)"));
        ExecutaSQL(QStringLiteral("insert into cat (catcod, catdes, catsecpcod) values "
                                  "(21, 'ARROZ', 11), (22, 'FEIJAO', 11), (23, 'LIQUIDOS', 12)"));
        ExecutaSQL(QStringLiteral("insert into scat (scatcod, scatdes, scatcatcod) values "
                                  "(31, 'ARROZ BRANCO', 21), (32, 'ARROZ INTEGRAL', 21), "
                                  "(33, 'LAVA LOUCAS', 23)"));
    }

    // Counts the whole table, so the expected numbers depend on the rows the fixture writes.
    static int Contagem(const QString &tabela)
    {
        return Inteiro(QStringLiteral("select count(*) from ") + tabela);
    }
};

// A new section takes its code from seq_secp; the department typed is resolved and shown, also
// when the section is shown again.
TEST_F(ClassificacaoProdutoTest, SecaoNovaComDepartamento)
{
    TFormSecP &f = Abre(QStringLiteral("formsecp"), FormSecP);
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de Seções de Produtos")));
    // The department lookup button is off while the section is only being viewed and comes on with
    // Novo.
    EXPECT_FALSE(f.bbdepP->Enabled());
    // Has to be read before the save, because it is the only way to find the new row afterwards.
    const int proximo = ProximoDaSequencia(QStringLiteral("seq_secp"));
    f.tbNovo->Click();
    EXPECT_TRUE(f.bbdepP->Enabled());
    Digita(f.DBEdit1, QStringLiteral("cereais"));
    Digita(f.DBeditDepCod, QStringLiteral("901"));
    f.DBEdit1->SetFocus(); // leaving the code looks the department up
    EXPECT_EQ(f.EditDepPDes->Text(), QStringLiteral("MERCEARIA"));
    f.tbGravar->Click();
    EXPECT_EQ(f.QueryCadastro->State(), dsBrowse);
    EXPECT_EQ(Valor(QStringLiteral("select secpdes || '/' || secpdeppcod from secp where secpcod "
                                   "= :0"),
                    Variant(proximo)),
              QStringLiteral("CEREAIS/901"));

    // Section 12 is in another department than the one just saved, so a text left over from the
    // previous record would show as MERCEARIA.
    Mostra(f.QueryCadastro, Variant(12));
    EXPECT_EQ(f.EditDepPDes->Text(), QStringLiteral("LIMPEZA"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A section with categories stays; one without goes after the question.
TEST_F(ClassificacaoProdutoTest, SecaoEmUsoNaoSaiDoCadastro)
{
    TFormSecP &f = Abre(QStringLiteral("formsecp"), FormSecP);
    // Section 11 holds categories 21 and 22. The refusal comes without a question before it, so
    // only one answer is set up.
    Mostra(f.QueryCadastro, Variant(11));
    Responde(QStringLiteral("Exclusão Rejeitada. Seção do Produto está sendo utilizada em "
                            "Categorias!"),
             mrOk);
    f.tbExcluir->Click();
    EXPECT_EQ(Contagem(QStringLiteral("secp")), 2);

    ExecutaSQL(QStringLiteral("insert into secp (secpcod, secpdes, secpdeppcod) values (13, "
                              "'VAZIA', 902)"));
    Mostra(f.QueryCadastro, Variant(13));
    Responde(QStringLiteral("tem certeza que deseja excluir a Seção\r\n\"VAZIA\"?"), mrYes);
    f.tbExcluir->Click();
    // Back to the two sections of the fixture. The count alone does not say which one went, so the
    // next check names 13.
    EXPECT_EQ(Contagem(QStringLiteral("secp")), 2);
    EXPECT_FALSE(ExisteRegistroSQL(QStringLiteral("select 1 from secp where secpcod = 13")));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A category is refused while a subcategory names it (checked first) or a supplier's category
// row does; nothing is deleted.
TEST_F(ClassificacaoProdutoTest, CategoriaEmUsoNaoSaiDoCadastro)
{
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (50, 'FORNECEDOR') on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into forn (forparcod) values (50) on conflict do nothing"));
    // Both categories get a supplier row, but 21 also has subcategories. Its message about
    // subcategories is what shows which check runs first; 22 gets past that one and is stopped by
    // the supplier.
    ExecutaSQL(QStringLiteral("insert into fcr (fcrempparcod, fcrforparcod, fcrcatcod) values "
                              "(1, 50, 21), (1, 50, 22)"));
    // A category and the refusal it must get. The message is a plain char text with accents, so it
    // is converted with fromUtf8 before it is compared.
    struct Caso
    {
        int categoria;
        const char *mensagem;
    };
    const Caso casos[] = {
        {21, "Exclusão Rejeitada. Categoria está sendo utilizada em Sub-Categoria!"},
        {22, "Exclusão Rejeitada. Categoria está sendo utilizada em Fornecedor!"},
    };
    TFormCat &f = Abre(QStringLiteral("formcat"), FormCat);
    for (const Caso &caso : casos) {
        // Puts the category code in any failure message, since both cases go through the same
        // assertions.
        SCOPED_TRACE(caso.categoria);
        Mostra(f.QueryCadastro, Variant(caso.categoria));
        Responde(QString::fromUtf8(caso.mensagem), mrOk);
        f.tbExcluir->Click();
        EXPECT_TRUE(ExisteRegistroSQL(QStringLiteral("select 1 from cat where catcod = :0"),
                                      Variant(caso.categoria)));
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The copy of a category lands under the same section with " - COPIA" and a code of seq_cat; the
// section and department texts stay on the screen.
TEST_F(ClassificacaoProdutoTest, CopiaDeCategoria)
{
    TFormCat &f = Abre(QStringLiteral("formcat"), FormCat);
    Mostra(f.QueryCadastro, Variant(22));
    EXPECT_EQ(f.EditSecPDes->Text(), QStringLiteral("GRAOS"));
    EXPECT_EQ(f.EditDepPDes->Text(), QStringLiteral("MERCEARIA"));
    EXPECT_TRUE(f.tbCopiar->Enabled());
    const int proximo = ProximoDaSequencia(QStringLiteral("seq_cat"));
    // Copying only opens a filled-in new record; nothing is in the table until Gravar is clicked.
    f.tbCopiar->Click();
    EXPECT_EQ(f.QueryCadastro->State(), dsInsert);
    // The button goes off while the copy is being edited, so a copy cannot be made of a record not
    // yet saved.
    EXPECT_FALSE(f.tbCopiar->Enabled());
    EXPECT_EQ(f.EditSecPDes->Text(), QStringLiteral("GRAOS"));
    f.tbGravar->Click();
    EXPECT_EQ(f.QueryCadastro->State(), dsBrowse);
    EXPECT_EQ(Valor(QStringLiteral("select catdes || '/' || catsecpcod from cat where catcod = "
                                   ":0"),
                    Variant(proximo)),
              QStringLiteral("FEIJAO - COPIA/11"));
    // The suffix must go to the new record only; the category copied from keeps its description.
    EXPECT_EQ(Valor(QStringLiteral("select catdes from cat where catcod = 22")),
              QStringLiteral("FEIJAO"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Each "+" opens the register one level up: departments from sections, sections from
// categories, categories from subcategories.
TEST_F(ClassificacaoProdutoTest, MaisAbreORegistroAcima)
{
    TFormSecP &secoes = Abre(QStringLiteral("formsecp"), FormSecP);
    secoes.sbDepPMais->Click();
    // An assert and not an expect, because the next line goes through the pointer.
    ASSERT_FALSE(FormDepP.isNull());
    EXPECT_TRUE(FormDepP->isVisible());
    delete FormDepP.data();
    // FormSecP must be gone before the next block, which expects the "+" of the categories to open
    // it; one left from here would satisfy that check by itself. The reference secoes is no longer
    // valid after this.
    delete FormSecP.data();

    TFormCat &categorias = Abre(QStringLiteral("formcat"), FormCat);
    categorias.sbSecPMais->Click();
    ASSERT_FALSE(FormSecP.isNull());
    EXPECT_TRUE(FormSecP->isVisible());
    delete FormSecP.data();
    // Deleted for the same reason: the last block has to see FormCat opened by the subcategory
    // screen.
    delete FormCat.data();

    TFormSCat &subcategorias = Abre(QStringLiteral("formscat"), FormSCat);
    subcategorias.sbCatMais->Click();
    ASSERT_FALSE(FormCat.isNull());
    EXPECT_TRUE(FormCat->isVisible());
    delete FormCat.data();
}

// New subcategories draw seq_scat; the category typed brings its section and department.
TEST_F(ClassificacaoProdutoTest, SubcategoriaNovaEBusca)
{
    TFormSCat &f = Abre(QStringLiteral("formscat"), FormSCat);
    TQuery *q = f.DMSCat()->QSCat;
    const int proximo = ProximoDaSequencia(QStringLiteral("seq_scat"));
    f.tbNovo->Click();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_TRUE(f.bbCat->Enabled());
    Digita(f.DBEdit2, QStringLiteral("23"));
    // Leaving the category code is what looks it up. One code fills three texts: 23 is LIQUIDOS,
    // in section 12, DETERGENTES, of department 902, LIMPEZA.
    f.DBEdit3->SetFocus();
    EXPECT_EQ(f.EditCatDes->Text(), QStringLiteral("LIQUIDOS"));
    EXPECT_EQ(f.EditSecPDes->Text(), QStringLiteral("DETERGENTES"));
    EXPECT_EQ(f.EditDepPDes->Text(), QStringLiteral("LIMPEZA"));
    Digita(f.DBEdit3, QStringLiteral("em po"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Valor(QStringLiteral("select scatdes || '/' || scatcatcod from scat where scatcod "
                                   "= :0"),
                    Variant(proximo)),
              QStringLiteral("EM PO/23"));

    // The search text is matched against the category's description.
    const QString busca = f.Cadastro()->Configuracao().SQLBusca;
    // Runs the screen's search SQL as a subquery, so that its rows can be counted without opening
    // the dialog. The pattern brings its own "%" and finds subcategories 31 and 32, both under
    // category ARROZ.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from (") + busca + QStringLiteral(") x"),
                      Variant(QStringLiteral("ARROZ%"))),
              2);
    EscolheNaBusca(QStringLiteral("codigo"), Variant(33), 4);
    f.tbBuscar->Click();
    EXPECT_EQ(q->FieldByName(QStringLiteral("scatdes")).AsString(), QStringLiteral("LAVA LOUCAS"));
    // The category text has to follow the record found by the search, as it does when a code is
    // typed.
    EXPECT_EQ(f.EditCatDes->Text(), QStringLiteral("LIQUIDOS"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A subcategory a product has stays; another goes after the question.
TEST_F(ClassificacaoProdutoTest, SubcategoriaEmUsoNaoSai)
{
    // The product is tied to subcategory 31 only, which leaves 32 free to be deleted in the second
    // half.
    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes, proscatcod) values (900, 'ARROZ "
                              "TIPO 1', 31)"));
    TFormSCat &f = Abre(QStringLiteral("formscat"), FormSCat);
    TQuery *q = f.DMSCat()->QSCat;
    Mostra(q, Variant(31));
    // The question is answered first and the refusal comes after it, so a yes alone does not
    // delete the record.
    Responde(QStringLiteral("tem certeza que deseja excluir a Sub Categoria\r\n\"ARROZ BRANCO\"?"),
             mrYes);
    Responde(QStringLiteral("Exclusão Rejeitada. SubCategoria está sendo utilizada em Segmentos!"),
             mrOk);
    f.tbExcluir->Click();
    EXPECT_TRUE(ExisteRegistroSQL(QStringLiteral("select 1 from scat where scatcod = 31")));

    Mostra(q, Variant(32));
    Responde(QStringLiteral("tem certeza que deseja excluir a Sub Categoria\r\n\"ARROZ "
                            "INTEGRAL\"?"),
             mrYes);
    f.tbExcluir->Click();
    EXPECT_FALSE(ExisteRegistroSQL(QStringLiteral("select 1 from scat where scatcod = 32")));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
