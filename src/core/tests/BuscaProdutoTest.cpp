#include "LookupTestSupport.h"

#include "core/listings/BuscaProduto.h"
#include "core/listings/FormL.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"

namespace {

const int Empresa = 10;

// An order line's product edit, sale-unit edit, mode button and description, over a few
// products of company 10:
//   100 ARROZ, brand TIO JOAO, reference A12X, one sold unit FD 5KG, barcode 0078912345;
//   200 FEIJAO, reference 77, units CX 12 (sold, 7891000200) and UN (not sold, 7891000201);
//   300 ACUCAR, sold unit, but its stock row says it may not be sold in the company;
//   400 CAFE, three sold units;
//   500 SAL, sold unit, stock row only in company 20.
class BuscaProdutoTest : public LookupTest
{
protected:
    static void SetUpTestSuite()
    {
        LookupTest::SetUpTestSuite();
        for (const char *sql : {
                 "delete from fpe",
                 "delete from est where estprocod between 100 and 500",
                 "delete from uve_base where uveprocod between 100 and 500",
                 "delete from pro where procod between 100 and 500",
                 "delete from marcas where marcascod in (1, 2)",
                 "insert into marcas (marcascod, marcasdes) values (1, 'TIO JOAO'), (2, 'CAMIL')",
                 "insert into pro (procod, prodes, proref, promarcascod) values "
                 "(100, 'ARROZ', 'A12X', 1), (200, 'FEIJAO', '77', 2), (300, 'ACUCAR', null, 1), "
                 "(400, 'CAFE', null, 2), (500, 'SAL', null, 1)",
                 "insert into uve_base (uvecod, uveprocod, uvedes, uvedispven, uvecodbar) values "
                 "(1001, 100, 'FD 5KG', 'S', '0078912345'), "
                 "(2001, 200, 'CX 12', 'S', '7891000200'), "
                 "(2002, 200, 'UN', 'N', '7891000201'), "
                 "(3001, 300, 'UN', 'S', '333'), "
                 "(4001, 400, 'UN', 'S', '444'), (4002, 400, 'CX', 'S', '4440'), "
                 "(4003, 400, 'FD', 'S', '44400'), "
                 "(5001, 500, 'UN', 'S', '555')",
                 "insert into par (parcod, pardes) values (10, 'EMPRESA 10'), (20, 'EMPRESA 20') "
                 "on conflict do nothing",
                 "insert into emp (empparcod) values (10), (20) on conflict do nothing",
                 "insert into est (estempparcod, estprocod, estdispven) values "
                 "(10, 100, 'S'), (10, 200, 'S'), (10, 300, 'N'), (10, 400, 'S'), (20, 500, 'S')",
                 "insert into par (parcod, pardes) values (7, 'FORNECEDOR 7'), "
                 "(8, 'FORNECEDOR 8') on conflict do nothing",
                 // Supplier 7 sells product 200 (main) and 400 (alternative) in company 10.
                 "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo) values "
                 "(10, 7, 200, 'P'), (10, 7, 400, 'A'), (20, 8, 100, 'P')",
                 "update pro set proref = '400R' where procod = 400",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void SetUp() override
    {
        LookupTest::SetUp();
        DefineEmpresaSessao(Empresa);
        tela = CreateForm<TForm>();
        EditProCod = NovoEdit("EditProCod");
        EditUveCod = NovoEdit("EditUveCod");
        EditProDes = NovoEdit("EditProDes");
        sbModo = new TSpeedButton(tela);
        sbModo->SetName(QStringLiteral("sbModo"));
    }
    void TearDown() override
    {
        delete tela;
        LookupTest::TearDown();
    }

    TEdit *NovoEdit(const char *nome)
    {
        auto *edit = new TEdit(tela);
        edit->SetName(QString::fromLatin1(nome));
        return edit;
    }

    // Types the text in the given mode and resolves it.
    bool Busca(const char *modo, const char *texto)
    {
        sbModo->SetCaption(QString::fromUtf8(modo));
        EditProCod->SetText(QString::fromUtf8(texto));
        EditUveCod->SetText(QString());
        EditProDes->SetText(QString());
        return BuscaProdutoEmbalagem(QStringLiteral("PV"), false, 0, 0, {EditProCod, EditUveCod},
                                     sbModo, SQLProdutos, {EditProDes});
    }

    const QString SQLProdutos = QStringLiteral(
        "select procod as Codigo, uvessegcod as Embalagem, prodes as Descricao from pro "
        "join uve on uveestprocod = procod where cast(procod as varchar(20)) like :0 "
        "order by procod");

    TForm *tela = nullptr;
    TEdit *EditProCod = nullptr;
    TEdit *EditUveCod = nullptr;
    TEdit *EditProDes = nullptr;
    TSpeedButton *sbModo = nullptr;
};

// One sold sale unit found by code, by reference or by barcode (its leading zeros are part of
// it): product, sale unit and description filled without a dialog.
TEST_F(BuscaProdutoTest, EncontraPorCodigoReferenciaECodigoDeBarras)
{
    const struct
    {
        const char *modo;
        const char *texto;
        const char *produto;
        const char *embalagem;
        const char *descricao;
    } casos[] = {
        {"Pro.", "100", "100", "1001", "ARROZ TIO JOAO FD 5KG"},
        {"Pro.", "0100", "100", "1001", "ARROZ TIO JOAO FD 5KG"},
        {"Ref.", "A12X", "100", "1001", "ARROZ TIO JOAO FD 5KG"},
        {"Ref.", "77", "200", "2001", "FEIJAO CAMIL CX 12"}, // the unsold UN does not count
        {"Cód.Barras", "0078912345", "100", "1001", "ARROZ TIO JOAO FD 5KG"},
        {"Cód.Barras", "7891000200", "200", "2001", "FEIJAO CAMIL CX 12"},
        // A barcode of a product with three sold units counts only its own unit.
        {"Cód.Barras", "4440", "400", "4002", "CAFE CAMIL CX"},
    };
    for (const auto &caso : casos) {
        EXPECT_TRUE(Busca(caso.modo, caso.texto)) << caso.modo << ' ' << caso.texto;
        EXPECT_EQ(EditProCod->Text(), QString::fromUtf8(caso.produto)) << caso.texto;
        EXPECT_EQ(EditUveCod->Text(), QString::fromUtf8(caso.embalagem)) << caso.texto;
        EXPECT_EQ(EditProDes->Text(), QString::fromUtf8(caso.descricao)) << caso.texto;
    }
    EXPECT_TRUE(dialogs.Records().isEmpty());
}

// Nothing saleable in the company: the caller's product listing opens (cancelled here), the
// typed text stays.
TEST_F(BuscaProdutoTest, NaoEncontradoAbreAListagemDeProdutos)
{
    const struct
    {
        const char *modo;
        const char *texto;
    } casos[] = {
        {"Pro.", "300"},                // stock row says not saleable
        {"Pro.", "500"},                // stock row only in another company
        {"Pro.", "999"},                // no such product
        {"Ref.", "A12"},                // no such reference
        {"Cód.Barras", "78912345"},     // the barcode without its leading zeros
        {"Cód.Barras", "7891000201"},   // the unsold unit's barcode
        {"Cód.Barras", "1' or '1'='1"}, // typed text is only a value
    };
    for (const auto &caso : casos) {
        QString sqlListagem;
        dialogs.AnswerForm("TFormL", [&sqlListagem](TForm &form) -> TModalResult {
            sqlListagem = dynamic_cast<TFormL &>(form).QueryLoc->SQL().Text();
            return mrCancel;
        });
        EXPECT_FALSE(Busca(caso.modo, caso.texto)) << caso.modo << ' ' << caso.texto;
        EXPECT_TRUE(sqlListagem.contains(QStringLiteral("prodes as Descricao"))) << caso.texto;
        EXPECT_EQ(EditProCod->Text(), QString::fromUtf8(caso.texto));
        EXPECT_EQ(EditUveCod->Text(), QString());
    }
    EXPECT_EQ(dialogs.Records().size(), qsizetype(std::size(casos)));
    EXPECT_FALSE(ListagemAberta);
}

// Several sold units: the product code and its section and brand are in place before the
// packaging listing opens; the listing shows each packaging with its saleable stock.
TEST_F(BuscaProdutoTest, VariasEmbalagensAbremAListagemDeEmbalagens)
{
    int linhas = -1;
    dialogs.AnswerForm("TFormL", [&linhas](TForm &form) -> TModalResult {
        linhas = dynamic_cast<TFormL &>(form).QueryLoc->RecordCount();
        return mrCancel;
    });
    EXPECT_FALSE(Busca("Ref.", "400R"));
    EXPECT_EQ(linhas, 3);
    EXPECT_EQ(EditProCod->Text(), QStringLiteral("400"));
    EXPECT_EQ(EditUveCod->Text(), QString());
    EXPECT_FALSE(ListagemAberta);
}

// The guards: an open listing does nothing; an empty product empties the rest; a filled sale
// unit only describes it; a sale unit that is not a number raises a conversion error.
TEST_F(BuscaProdutoTest, ProdutoVazioEEmbalagemPreenchida)
{
    ListagemAberta = true;
    EditProCod->SetText(QStringLiteral("100"));
    EXPECT_FALSE(BuscaProdutoEmbalagem(QString(), false, 0, 0, {EditProCod, EditUveCod}, sbModo,
                                       SQLProdutos, {EditProDes}));
    EXPECT_EQ(EditUveCod->Text(), QString());
    ListagemAberta = false;

    EditProCod->SetText(QString());
    EditUveCod->SetText(QStringLiteral("1001"));
    EditProDes->SetText(QStringLiteral("antiga"));
    LookupConcluido = false;
    EXPECT_FALSE(BuscaProdutoEmbalagem(QString(), false, 0, 0, {EditProCod, EditUveCod}, sbModo,
                                       SQLProdutos, {EditProDes}));
    EXPECT_EQ(EditUveCod->Text(), QString());
    EXPECT_EQ(EditProDes->Text(), QString());
    EXPECT_TRUE(LookupConcluido);

    EditProCod->SetText(QStringLiteral("400"));
    EditUveCod->SetText(QStringLiteral("4003"));
    EXPECT_TRUE(BuscaProdutoEmbalagem(QString(), false, 0, 0, {EditProCod, EditUveCod}, sbModo,
                                      SQLProdutos, {EditProDes}));
    EXPECT_EQ(EditProDes->Text(), QStringLiteral("CAFE CAMIL FD"));

    EditUveCod->SetText(QStringLiteral("CX"));
    EXPECT_THROW(BuscaProdutoEmbalagem(QString(), false, 0, 0, {EditProCod, EditUveCod}, sbModo,
                                       SQLProdutos, {EditProDes}),
                 EConvertError);
    EXPECT_TRUE(dialogs.Records().isEmpty());
}

// A typed reference becomes the product code: among the supplier's products (main or
// alternative) in the company when a supplier is given. An unknown number stays for the code
// lookup; unknown text is refused and cleared.
TEST_F(BuscaProdutoTest, ResolveReferenciaProduto)
{
    const struct
    {
        const char *texto;
        int parceiro;
        int empresa;
        const char *esperado;
        bool aviso;
    } casos[] = {
        {"A12X", 0, Empresa, "100", false},
        {"77", 7, Empresa, "200", false},
        {"400R", 7, Empresa, "400", false}, // alternative supplier
        {"A12X", 7, Empresa, "", true},     // not a product of supplier 7
        {"A12X", 8, 20, "100", false},
        {"123", 0, Empresa, "123", false}, // left for the code lookup
        {"A12", 0, Empresa, "", true},
        {"", 0, Empresa, "", false},
    };
    for (const auto &caso : casos) {
        if (caso.aviso)
            dialogs.AnswerForm("TFormMens", mrOk);
        const qsizetype antes = dialogs.Records().size();
        EditProCod->SetText(QString::fromUtf8(caso.texto));
        ResolveReferenciaProduto(EditProCod, caso.parceiro, caso.empresa);
        EXPECT_EQ(EditProCod->Text(), QString::fromUtf8(caso.esperado)) << caso.texto;
        ASSERT_EQ(dialogs.Records().size(), antes + (caso.aviso ? 1 : 0)) << caso.texto;
        if (caso.aviso) {
            EXPECT_TRUE(
                dialogs.Records().last().Text.endsWith(QStringLiteral("Refência não cadastrada.")));
        }
    }

    // A field: the code as an integer, cleared to null when refused.
    TMemTable linha;
    linha.AddField(QStringLiteral("procod"), ftString, 20);
    linha.Open();
    linha.Append();
    TField &campo = linha.FieldByName(QStringLiteral("procod"));
    campo.SetAsString(QStringLiteral("77"));
    ResolveReferenciaProduto(&campo, 0, Empresa);
    EXPECT_EQ(campo.AsInteger(), 200);
    dialogs.AnswerForm("TFormMens", mrOk);
    campo.SetAsString(QStringLiteral("XYZ"));
    ResolveReferenciaProduto(&campo, 0, Empresa);
    EXPECT_TRUE(campo.IsNull());
}

} // namespace
