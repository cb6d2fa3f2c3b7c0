// The product restrictions per representative: the products the selection offers, the save of
// marked and unmarked rows (one transaction for every representative), what the counter order's
// product search then offers, and the screen as a user drives it.
#include "salesforce/RCAPro.h"
#include "ComissaoTestSupport.h"
#include "core/data/FiltrosConsulta.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/FormLAvanc.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/SpeedButton.h"
#include "sales/ItemPVVarejo.h"
#include "salesforce/FormRCAPro.h"

#include <QTest>

#include <algorithm>

namespace {

// Beside the sales fixture's products (100, 101 of family 1 and supplier 30; 102 of supplier 31):
// 103 with its stock row in the company flagged out of line, 104 with a stock row only in the
// second company.
constexpr int Fornecedor2 = 31;

class RCAProTest : public ComissaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ComissaoTest::SetUpTestSuite();
        static bool montado = false;
        if (montado)
            return;
        montado = true;
        for (const char *sql : {
                 "insert into par (parcod, pardes, parsit) values (30, 'FORNECEDOR UM', 'A'), "
                 "(31, 'FORNECEDOR DOIS', 'A')",
                 "insert into forn (forparcod) values (30), (31)",
                 "insert into fam (famcod, famdes) values (1, 'FAMILIA UM')",
                 "update pro set profamcod = 1 where procod in (100, 101)",
                 "insert into pro (procod, prodes, proref) values (103, 'PRODUTO FORA DE LINHA', "
                 "'FL'), (104, 'PRODUTO DE OUTRA EMPRESA', 'OE')",
                 "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, "
                 "uvedivunit, uvedispven) values (1031, 103, 'P', 'UNIDADE', 'UN', 1, 1, 'S'), "
                 "(1041, 104, 'P', 'UNIDADE', 'UN', 1, 1, 'S')",
                 "insert into est (estempparcod, estprocod, estforalinha) values (1, 103, 'S'), "
                 "(2, 104, 'N')",
                 "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo) values "
                 "(1, 30, 100, 'P'), (1, 30, 101, 'P'), (1, 31, 102, 'P'), (1, 30, 103, 'P'), "
                 "(2, 30, 104, 'P'), (1, 30, 104, 'P')",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ComissaoTest::SetUp();
        ExecutaSQL(QStringLiteral("delete from rcapro"));
    }

    // Representative:product of every row, in order.
    static QString Restricoes()
    {
        return Valor(QStringLiteral(
            "select coalesce(string_agg(rcaprorcaparcod || ':' || "
            "rcaproprocod, ' ' order by rcaprorcaparcod, rcaproprocod), '') from (select "
            "rcaprorcaparcod, rcaproprocod from rcapro) r"));
    }

    static void Insere(const QString &linhas)
    {
        for (const QString &par : linhas.split(u' ', Qt::SkipEmptyParts)) {
            const QStringList l = par.split(u':');
            ExecutaSQL(QStringLiteral("insert into rcapro (rcaprohorario, rcaprorcaparcod, "
                                      "rcaproprocod) values ('2020-01-01', :0, :1)"),
                       VarArrayOf({l[0].toInt(), l[1].toInt()}));
        }
    }

    static TFiltroRCAPro Filtro(const QList<int> &representantes, int empresa = Fx::Empresa)
    {
        TFiltroRCAPro f;
        f.Representantes = representantes;
        f.Empresa = empresa;
        return f;
    }

    // The selection's rows as product:mark, in its order.
    static QString Selecao(const TFiltroRCAPro &f)
    {
        TSQLParametrizado sql;
        MontaSQLSelecaoRCAPro(f, sql);
        TQuery q(&dbvux());
        q.SQL().SetText(sql.Texto());
        sql.AtribuiParametros(q);
        q.Open();
        QStringList linhas;
        for (; !q.Eof(); q.Next())
            linhas << q.FieldByName(QStringLiteral("estprocod")).AsString() + u':' +
                          q.FieldByName(QStringLiteral("chk")).AsString();
        return linhas.join(u' ');
    }
};

// The company's products in line with a stock row there, by the filters; a family typed with a
// quote is a value that matches nothing, never part of the statement. With several
// representatives a product listed for any of them comes once, marked.
TEST_F(RCAProTest, SelecaoPelosFiltros)
{
    Insere(QStringLiteral("10:101 11:100 11:101"));
    struct Caso
    {
        const char *Nome;
        QList<int> Representantes;
        const char *Familia;
        int Fornecedor;
        int Marca;
        const char *Esperado;
    };
    // Ordered by description: 101 ACUCAR…, 100 …, 102 OLEO….
    const QString todos = Selecao(Filtro({Fx::Vendedor}));
    const Caso casos[] = {
        {"um representante", {Fx::Vendedor}, "", 0, 0, nullptr},
        {"família", {Fx::Vendedor}, "1", 0, 0, "100 101"},
        {"família com aspa", {Fx::Vendedor}, "1'", 0, 0, ""},
        {"família como texto", {Fx::Vendedor}, "' or ''='", 0, 0, ""},
        {"fornecedor", {Fx::Vendedor}, "", Fornecedor2, 0, "102"},
        {"fornecedor e família", {Fx::Vendedor}, "1", Fornecedor2, 0, ""},
        {"marca", {Fx::Vendedor}, "", 0, Fx::Marca, "100 101 102"},
    };
    for (const Caso &c : casos) {
        TFiltroRCAPro f = Filtro(c.Representantes);
        f.Familia = QString::fromUtf8(c.Familia);
        f.Fornecedor = c.Fornecedor;
        f.Marca = c.Marca;
        const QString lidos = Selecao(f);
        QStringList produtos;
        for (const QString &l : lidos.split(u' ', Qt::SkipEmptyParts))
            produtos << l.section(u':', 0, 0);
        std::sort(produtos.begin(), produtos.end());
        if (c.Esperado)
            EXPECT_EQ(produtos.join(u' '), QString::fromUtf8(c.Esperado)) << c.Nome;
        else
            EXPECT_EQ(produtos.join(u' '), QStringLiteral("100 101 102")) << c.Nome;
    }
    // Marks of one representative; of two (100 listed only for the second).
    QStringList um = todos.split(u' ');
    std::sort(um.begin(), um.end());
    EXPECT_EQ(um.join(u' '), QStringLiteral("100: 101:X 102:"));
    QStringList dois = Selecao(Filtro({Fx::Vendedor, Alternativo})).split(u' ');
    std::sort(dois.begin(), dois.end());
    EXPECT_EQ(dois.join(u' '), QStringLiteral("100:X 101:X 102:"));
    // Out of line (103) and without a stock row in the company (104) never; the second
    // company's own product (104) there.
    EXPECT_EQ(Selecao(Filtro({Fx::Vendedor}, Fx::Empresa2)), QStringLiteral("104:"));
}

// What a save writes, as a table of cases: the rows before, the representatives, the rows changed
// on the screen (product and its final mark) and the rows after. Rows not changed are never
// touched, also other representatives' and products outside the selection.
TEST_F(RCAProTest, GravacaoDasAlteracoes)
{
    struct Caso
    {
        const char *Nome;
        const char *Antes;
        QList<int> Representantes;
        QList<TLinhaRCAPro> Alteradas;
        const char *Depois;
    };
    const Caso casos[] = {
        {"desmarcar exclui", "10:100 10:101", {10}, {{100, false}}, "10:101"},
        {"marcar inclui", "10:101", {10}, {{102, true}}, "10:101 10:102"},
        {"vários representantes",
         "11:102",
         {10, 11},
         {{100, true}, {101, true}},
         "10:100 10:101 11:100 11:101 11:102"},
        {"o último sai", "11:100", {11}, {{100, false}}, ""},
        {"fora da seleção intocado", "10:102 12:100", {10}, {{100, true}}, "10:100 10:102 12:100"},
        {"marcado e desmarcado na mesma gravação",
         "",
         {10, 11},
         {{100, false}, {100, true}},
         "10:100 11:100"},
    };
    for (const Caso &c : casos) {
        ExecutaSQL(QStringLiteral("delete from rcapro"));
        Insere(QString::fromUtf8(c.Antes));
        GravaRestricoesRCAPro(c.Representantes, c.Alteradas, Fx::Vendedor);
        EXPECT_EQ(Restricoes(), QString::fromUtf8(c.Depois)) << c.Nome;
    }
    // Toggled twice on the screen: the row is written again, with the user and time of this save.
    ExecutaSQL(QStringLiteral("delete from rcapro"));
    Insere(QStringLiteral("10:101"));
    GravaRestricoesRCAPro({10}, {{101, true}}, Fx::Vendedor);
    EXPECT_EQ(Restricoes(), QStringLiteral("10:101"));
    EXPECT_EQ(Valor(QStringLiteral("select rcaprousuparcod || ':' || (rcaprohorario > "
                                   "'2021-01-01') from rcapro")),
              QStringLiteral("10:true"));
}

// A refusal for the second representative (a code that is no representative) leaves the first
// one unchanged too.
TEST_F(RCAProTest, FalhaNoSegundoNadaMuda)
{
    Insere(QStringLiteral("10:100"));
    EXPECT_THROW(GravaRestricoesRCAPro({10, 9999}, {{100, false}, {101, true}}, Fx::Vendedor),
                 EDatabaseError);
    EXPECT_EQ(Restricoes(), QStringLiteral("10:100"));
    EXPECT_FALSE(dbvux().InTransaction());
}

// The counter order's product search of a restricted representative offers exactly his products,
// each in every packaging it sells; without rows every product again.
TEST_F(RCAProTest, BuscaDoBalcaoSoOsProdutosDoRepresentante)
{
    TContextoVarejo c;
    c.Empresa = Fx::Empresa;
    c.Cliente = Fx::Cliente;
    c.RCA = Fx::Vendedor;
    c.Plano = Fx::PlanoColuna1;
    c.Livro = Fx::Livro;
    c.ColunaPreco = 1;
    const auto oferecidos = [&c](int restricao) {
        c.RestricaoRCA = restricao;
        auto q =
            AbreConsultaSQL(SQLBuscaVarejo(TLookupVarejo::Produtos, 2, c), QStringLiteral("%"));
        QStringList linhas;
        for (; !q->Eof(); q->Next())
            linhas << q->Fields(0).AsString() + u'/' + q->Fields(1).AsString();
        std::sort(linhas.begin(), linhas.end());
        return linhas;
    };
    const QStringList todos = oferecidos(0);
    GravaRestricoesRCAPro({Fx::Vendedor}, {{Fx::ProdutoST, true}, {Fx::ProdutoIPI, true}},
                          Fx::Vendedor);
    const QStringList restritos = oferecidos(Fx::Vendedor);
    QStringList esperados;
    for (const QString &l : todos)
        if (l.startsWith(QStringLiteral("100/")) || l.startsWith(QStringLiteral("102/")))
            esperados << l;
    EXPECT_GE(esperados.size(), 4) << todos.join(u' ').toStdString();
    EXPECT_EQ(restritos, esperados);
}

class TelaRCAProTest : public RCAProTest
{
protected:
    TFormRCAPro &Abre() { return AbreTelaAtiva(QStringLiteral("formrcapro"), FormRCAPro); }

    // The grid's row of the product (its first row).
    static void VaiPara(TFormRCAPro &f, int produto)
    {
        ASSERT_TRUE(f.QRcaPro->Locate(QStringLiteral("estprocod"), Variant(produto)));
    }
};

// As a user: selecting without a representative is refused; two representatives chosen in the
// listing ("VÁRIOS"), the products selected, rows marked and unmarked while altering, the save
// confirmed writes the same changes for both; saving again rewrites the flagged rows only.
TEST_F(TelaRCAProTest, DoisRepresentantesMarcadosEGravados)
{
    Insere(QStringLiteral("10:101 12:101"));
    TFormRCAPro &f = Abre();
    EXPECT_FALSE(f.tbAlterar->Enabled());
    EXPECT_FALSE(f.tbGravar->Enabled());
    Responde(QStringLiteral("Informe o Rca."), mrOk);
    f.tbSelecionar->Click();
    EXPECT_FALSE(f.QRcaPro->Active());

    dialogs.AnswerForm("TFormLAvanc", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormLAvanc &>(form);
        TDataSet &q = *d.Consulta();
        for (int rca : {Fx::Vendedor, Alternativo}) {
            EXPECT_TRUE(q.Locate(QStringLiteral("Código"), Variant(rca)));
            d.DBGridBDblClick(d.DBGridB);
        }
        QTest::keyClick(d.DBGridB, Qt::Key_Return);
        return mrNone;
    });
    f.bbRca->Click();
    EXPECT_EQ(f.EditRcaCod->Text(), QStringLiteral("VÁRIOS"));
    EXPECT_EQ(f.Representantes(), (QList<int>{Fx::Vendedor, Alternativo}));

    f.tbSelecionar->Click();
    ASSERT_TRUE(f.QRcaPro->Active());
    EXPECT_EQ(f.QRcaPro->RecordCount(), 3);
    EXPECT_TRUE(f.tbAlterar->Enabled());
    // Consulting: the marks do not move.
    VaiPara(f, 100);
    f.Grade()->GridDblClick(f.DBGrid1);
    EXPECT_EQ(f.QRcaPro->FieldByName(QStringLiteral("chk")).AsString(), QString());

    f.tbAlterar->Click();
    EXPECT_TRUE(f.tbGravar->Enabled());
    EXPECT_FALSE(f.tbSelecionar->Enabled());
    EXPECT_FALSE(f.GroupBoxFiltros->isEnabled());
    EXPECT_TRUE(f.EditRcaCod->ReadOnly());
    VaiPara(f, 100);
    f.Grade()->GridDblClick(f.DBGrid1); // marked
    EXPECT_EQ(f.QRcaPro->FieldByName(QStringLiteral("modificado")).AsString(), QStringLiteral("S"));
    VaiPara(f, 101);
    f.Grade()->GridDblClick(f.DBGrid1); // unmarked
    GuardaImagemTela(f, QStringLiteral("FormRCAPro"));

    Responde(QStringLiteral("Tem certeza que deseja aplicar as alterações?"), mrNo);
    f.tbGravar->Click();
    EXPECT_EQ(Restricoes(), QStringLiteral("10:101 12:101"));
    Responde(QStringLiteral("Tem certeza que deseja aplicar as alterações?"), mrYes);
    f.tbGravar->Click();
    EXPECT_EQ(Restricoes(), QStringLiteral("10:100 11:100 12:101"));
    EXPECT_EQ(f.Estado(), TFormRCAPro::erConsultando);
    EXPECT_TRUE(f.tbSelecionar->Enabled());
    EXPECT_FALSE(f.tbGravar->Enabled());

    // The flags stay: a second save rewrites the same rows (with this save's time).
    ExecutaSQL(QStringLiteral("update rcapro set rcaprohorario = '2020-01-01'"));
    f.tbAlterar->Click();
    Responde(QStringLiteral("Tem certeza que deseja aplicar as alterações?"), mrYes);
    f.tbGravar->Click();
    EXPECT_EQ(Restricoes(), QStringLiteral("10:100 11:100 12:101"));
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from rcapro where rcaprohorario > "
                                   "'2021-01-01'")),
              QStringLiteral("2"));
}

} // namespace
