/*
 * Drives the unit, brand, grouping and family screens as a user would, typing in their fields and
 * clicking their buttons, and then reads the tables back with SQL to see what was written. The
 * fixture prepares the units; each test inserts the products, stock rows and brands its own case
 * needs. Answers to dialogs are set up before the click that raises them, in the order the screen
 * asks. Each test ends by checking that no answer is left over, so a message that never came up
 * fails the test just as a wrong row does.
 */
#include "CadastrosProdutosTestSupport.h"
#include "products/DMAgrup.h"
#include "products/DMMarcas.h"
#include "products/FormAgrup.h"
#include "products/FormFam.h"
#include "products/FormMarcas.h"
#include "products/FormUnidade.h"

namespace {

class CadastrosSimplesProdutoTest : public CadastrosProdutosTest
{
protected:
    void SetUp() override
    {
        CadastrosProdutosTest::SetUp();
        // Only UN is kept, so the insert below cannot collide with a CX or FD already there, and
        // the listing test can name every row it expects. This has to come after the base SetUp.
        ExecutaSQL(QStringLiteral("delete from unidade where uncod <> 'UN'"));
        ExecutaSQL(QStringLiteral("insert into unidade (uncod, undes) values ('CX', 'CAIXA'), "
                                  "('FD', 'FARDO')"));
    }

    // The text is pasted straight after "from", so it may be a bare table name or a table with its
    // own where clause. Values go in params and fill :0 and so on.
    static int Contagem(const QString &sql, const Variant &params = Variant())
    {
        return Inteiro(QStringLiteral("select count(*) from ") + sql, params);
    }
};

// Units: a typed code; a repeated description refused with nothing written; an existing unit
// altered by its code; the listing ordered by code.
TEST_F(CadastrosSimplesProdutoTest, UnidadeIncluiAlteraERecusaDescricaoRepetida)
{
    TFormUnidade &f = Abre(QStringLiteral("formunidade"), FormUnidade);
    EXPECT_TRUE(
        f.tbListagem->Hint().contains(QStringLiteral("Listagem de Condições de Pagamento")));
    f.tbNovo->Click();
    EXPECT_EQ(QApplication::focusWidget(), f.DBEdit2);
    // DBEdit2 holds the code and DBEdit1 the description. Both are typed in small letters and
    // reach the table as capitals.
    Digita(f.DBEdit2, QStringLiteral("pc"));
    Digita(f.DBEdit1, QStringLiteral("caixa"));
    // The code PC is free, so it is the description alone that gets the record refused: "caixa"
    // becomes CAIXA, which the CX row already has. The answer must be set up first because the
    // message appears inside the click.
    Responde(QStringLiteral("Já existe uma unidade com a descrição CAIXA"), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(Contagem(QStringLiteral("unidade where uncod = 'PC'")), 0);
    // The refused record is still open with its code, so retyping the description is enough for
    // the second save to write PC.
    Digita(f.DBEdit1, QStringLiteral("peca"));
    f.tbGravar->Click();
    EXPECT_EQ(f.QueryUnidade->State(), dsBrowse);
    EXPECT_EQ(Valor(QStringLiteral("select undes from unidade where uncod = 'PC'")),
              QStringLiteral("PECA"));

    Mostra(f.QueryUnidade, Variant(QStringLiteral("FD")));
    f.tbAlterar->Click();
    Digita(f.DBEdit1, QStringLiteral("fardo grande"));
    f.tbGravar->Click();
    EXPECT_EQ(f.QueryUnidade->State(), dsBrowse);
    EXPECT_EQ(Valor(QStringLiteral("select undes from unidade where uncod = 'FD'")),
              QStringLiteral("FARDO GRANDE"));

    // The listing is expected before it is asked for. The UN row is not written by this fixture,
    // so its description is read from the table instead of being spelled out here.
    EsperaListagem(QStringLiteral("Listagem de Unidades de Embalagem"),
                   {QStringLiteral("CX CAIXA"), QStringLiteral("FD FARDO GRANDE"),
                    QStringLiteral("PC PECA"),
                    QStringLiteral("UN ") + Valor(QStringLiteral("select undes from "
                                                                 "unidade where uncod "
                                                                 "= 'UN'"))});
    f.tbListagem->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A unit a packaging has stays; another goes after the question.
TEST_F(CadastrosSimplesProdutoTest, UnidadeEmUsoNaoSai)
{
    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes) values (900, 'ARROZ')"));
    // The packaging names CX in uveun and nothing here names FD, which gives one unit in use and
    // one that is free.
    ExecutaSQL(QStringLiteral("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun) "
                              "values (9001, 900, 'P', 'CAIXA 12', 'CX')"));
    TFormUnidade &f = Abre(QStringLiteral("formunidade"), FormUnidade);
    Mostra(f.QueryUnidade, Variant(QStringLiteral("CX")));
    // Only the refusal is expected, with no question before it. Brands and groupings work the
    // other way round: they ask first and refuse after the yes.
    Responde(QStringLiteral("Exclusão Rejeitada. Unidade está sendo utilizada em Embalagem de "
                            "Produto!"),
             mrOk);
    f.tbExcluir->Click();
    EXPECT_EQ(Contagem(QStringLiteral("unidade where uncod = 'CX'")), 1);
    Mostra(f.QueryUnidade, Variant(QStringLiteral("FD")));
    Responde(QStringLiteral("tem certeza que deseja excluir a Unidade\r\n\"FARDO\"?"), mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Contagem(QStringLiteral("unidade where uncod = 'FD'")), 0);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Brands: codes from seq_marcas, accents typed become plain capitals, the exact description of
// another brand refused; a brand a product has cannot go.
TEST_F(CadastrosSimplesProdutoTest, MarcaDuplicadaEMarcaEmUso)
{
    ExecutaSQL(QStringLiteral("insert into marcas (marcascod, marcasdes) values (1, 'TIO JOAO'), "
                              "(2, 'CAMIL'), (3, 'SEM PRODUTOS')"));
    // Moves the sequence past the codes written by hand. The next value is 101, so the new brand
    // cannot collide with 1, 2 or 3.
    ExecutaSQL(QStringLiteral("select setval('seq_marcas', 100)"));
    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes, promarcascod) values (900, "
                              "'ARROZ', 1), (901, 'FEIJAO', 2)"));
    // Together with the products this gives three kinds of brand: 1 has a product with
    // estforalinha 'N', 2 has one with 'S', and 3 has no product at all. The listing and the
    // search further down depend on these differences.
    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estforalinha) values "
                              "(1, 900, 'N'), (1, 901, 'S')"));
    TFormMarcas &f = Abre(QStringLiteral("formmarca"), FormMarcas);
    TQuery *q = f.DMMarcas()->QMarcas;
    // Read before the first save and still expected after a refused one, so the refusal must not
    // use up a second number of the sequence.
    const int proximo = ProximoDaSequencia(QStringLiteral("seq_marcas"));
    f.tbNovo->Click();
    Digita(f.DBEdit1, QStringLiteral("camil"));
    Responde(QStringLiteral("A descrição dessa marca está cadastrada"), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(Contagem(QStringLiteral("marcas")), 3);
    Digita(f.DBEdit1, QStringLiteral("pilão"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Valor(QStringLiteral("select marcasdes from marcas where marcascod = :0"),
                    Variant(proximo)),
              QStringLiteral("PILAO"));

    Mostra(q, Variant(1));
    // The order of these two matters: the question is answered with yes first, and only then does
    // the check for products refuse the deletion.
    Responde(QStringLiteral("tem certeza que deseja excluir a Marca\r\n\"TIO JOAO\"?"), mrYes);
    Responde(QStringLiteral("Exclusão Rejeitada. Marca está sendo utilizada em Produtos!"), mrOk);
    f.tbExcluir->Click();
    EXPECT_EQ(Contagem(QStringLiteral("marcas where marcascod = 1")), 1);

    // The listing shows only brands with a product in line; the search also those without
    // products.
    EsperaListagem(QStringLiteral("Listagem de Marcas"), {QStringLiteral("1 TIO JOAO")});
    f.tbListagem->Click();
    EscolheNaBusca(QStringLiteral("marcascod"), Variant(3), 3);
    f.tbBuscar->Click();
    EXPECT_EQ(q->FieldByName(QStringLiteral("marcasdes")).AsString(),
              QStringLiteral("SEM PRODUTOS"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A grouping is saved without a barcode (the screen has no edit for it); one a stock row points
// to cannot be deleted.
TEST_F(CadastrosSimplesProdutoTest, AgrupamentoSemCodigoDeBarrasEEmUso)
{
    TFormAgrup &f = Abre(QStringLiteral("formagrup"), FormAgrup);
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("CADASTRO DE AGRUPAMENTO[v16.08.29.01]"));
    TQuery *q = f.DMAgrup()->QAgrup;
    const int proximo = ProximoDaSequencia(QStringLiteral("seq_agrupamento"));
    f.tbNovo->Click();
    Digita(f.DBEditDescricao, QStringLiteral("oleo de soja"));
    Digita(f.DBEditEmbalagem, QStringLiteral("cx 20"));
    Digita(f.DBEditUnidade, QStringLiteral("cx"));
    // Three of the four fields are filled, so the reference is the only thing that can hold the
    // save back. The table has no rows at this point, which is why a plain count of 0 shows that
    // nothing was written.
    Responde(QStringLiteral("É obrigatório o preenchimento do campo \"Referencia\""), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(Contagem(QStringLiteral("agrupamento")), 0);
    Digita(f.DBEditReferencia, QStringLiteral("os-900"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    // With || a single null makes the whole text null, so the barcode goes through coalesce and a
    // missing one shows as the final "-".
    EXPECT_EQ(Valor(QStringLiteral("select agr_prodes || '/' || agr_embalagem || '/' || agr_un "
                                   "|| '/' || agr_ref || '/' || coalesce(agr_cod_barras, '-') "
                                   "from agrupamento where agr_id = :0"),
                    Variant(proximo)),
              QStringLiteral("OLEO DE SOJA/CX 20/CX/OS-900/-"));

    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes) values (900, 'OLEO')"));
    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, est_agrupamento) values "
                              "(1, 900, :0)"),
               Variant(proximo));
    // The grouping just saved is still the current record, so the test does not have to bring it
    // up again before deleting it.
    Responde(QStringLiteral("tem certeza que deseja excluir o Agrupamento\r\n\"OLEO DE SOJA\"?"),
             mrYes);
    Responde(QStringLiteral("Exclusão Rejeitada. Aplicação está sendo utilizada em Produto!"),
             mrOk);
    f.tbExcluir->Click();
    EXPECT_EQ(Contagem(QStringLiteral("agrupamento")), 1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Families: an empty description may be saved; a family of any company's product stays.
TEST_F(CadastrosSimplesProdutoTest, FamiliaVaziaEFamiliaEmUso)
{
    ExecutaSQL(QStringLiteral("insert into fam (famcod, famdes) values (5, 'LATICINIOS')"));
    // This product gets no est row, so it belongs to no company's stock. The refusal below
    // therefore has to come from the product itself.
    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes, profamcod) values (900, 'LEITE', "
                              "5)"));
    TFormFam &f = Abre(QStringLiteral("formfam"), FormFam);
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("FAMÍLIA DO PRODUTO [v13.12.13.1]"));
    const int proximo = ProximoDaSequencia(QStringLiteral("seq_fam"));
    f.tbNovo->Click();
    // Nothing is typed between the two clicks, and no message is expected.
    f.tbGravar->Click();
    EXPECT_EQ(f.QueryFam->State(), dsBrowse);
    // The test is for null, so a description stored as an empty string would fail it.
    EXPECT_EQ(
        Contagem(QStringLiteral("fam where famcod = :0 and famdes is null"), Variant(proximo)), 1);

    Mostra(f.QueryFam, Variant(5));
    Responde(QStringLiteral("Exclusão Rejeitada. Família está sendo utilizada em Produto!"), mrOk);
    f.tbExcluir->Click();
    EXPECT_EQ(Contagem(QStringLiteral("fam where famcod = 5")), 1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
