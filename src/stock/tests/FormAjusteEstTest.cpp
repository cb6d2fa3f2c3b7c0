/*
 * Drives the stock adjustment screen through its own event handlers and checks both the form and
 * the database rows it leaves. SetUp prepares two products, Novo opens an adjustment with its
 * header filled, and Item types lines that stay in the form's dataset until the save button's
 * handler runs. The tests then compare the saved header, items, movements and balances, or confirm
 * that a refused save left none. Each expected dialog is given to Responde, with its answer,
 * before the action that raises it.
 */
#include "TelasEstoqueTestSupport.h"

#include "core/grids/PainelGRID.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "stock/DMAjusteEst.h"
#include "stock/FormAjusteEst.h"

using namespace estoque_teste;

namespace {

class FormAjusteEstTest : public TelasEstoqueTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the products and balances below are written on top of
        // what it prepares.
        TelasEstoqueTest::SetUp();
        ProdutoMarca(10);
        ProdutoMarca(11, 6, 60);
        // Product 10 has 10 in stock and 4 + 0 + 2 = 6 already committed, so exits may take at
        // most 4.
        Saldos(10, 10, 4, 0, 2);
    }

    // Fills the reason and the kind straight in the dataset, leaving only the lines to each test.
    // The reference belongs to the screen opened here, so it must not be used after
    // FechaTelasEstoque.
    TFormAjusteEst &Novo(const char *especie = "GC")
    {
        TFormAjusteEst &f = AbreTelaAtiva(QStringLiteral("formajusteest"), FormAjusteEst);
        f.tbNovoClick(f.tbNovo);
        TQuery *q = f.DM()->QAjuste;
        q->FieldByName(QStringLiteral("ajusteestmotivo")).SetAsString(QStringLiteral("quebra"));
        q->FieldByName(QStringLiteral("ajusteestesp")).SetAsString(QString::fromLatin1(especie));
        return f;
    }

    // A line typed in the panel: product code, nature, quantity, Enter.
    static void Item(TFormAjusteEst &f, int procod, const char *natureza, double qtde)
    {
        // The enter and exit handlers are called by hand in the order focus would raise them; the
        // exit one must find the code already in the box.
        f.EditProCodEnter(f.EditProCod);
        f.EditProCod->SetText(QString::number(procod));
        f.EditProCodExit(f.EditProCod);
        // Index 0 is an entry and 1 an exit; any text other than "E" selects the exit.
        f.cbNatureza->SetItemIndex(QLatin1String(natureza) == QLatin1String("E") ? 0 : 1);
        f.EditQtde->SetText(FloatToStr(qtde));
        f.PainelItens->Confirmar();
    }

    // Counts the lines held by the form, saved or not, while Linhas counts rows stored in a table.
    static int Itens(TFormAjusteEst &f) { return f.DM()->QAjusteItem->RecordCount(); }

    static int Linhas(const char *tabela)
    {
        return Inteiro(QStringLiteral("select count(*) from ") + QString::fromLatin1(tabela));
    }

    // The multiplier comes last here but first in the text. An exit of 5 from 10 with 6 committed
    // gives (10, 6, 5, 5): the expected 5 is below 6.
    static QString MensagemEstoque(double atual, double utilizado, double informada,
                                   double prevista, double mult = 1)
    {
        return QStringLiteral("A quantidade informada resulta em estoque menor que a soma das "
                              "quantidades reservadas, bloqueadas e pendentes para esse produto."
                              "\r\nMult: %1\r\nQtde. Atual: %2\r\nQTde. Utilizada: %3\r\nQtde. "
                              "Informada: %4\r\nQtde. Prevista: %5\r\n")
            .arg(FloatToStr(mult), FloatToStr(atual), FloatToStr(utilizado), FloatToStr(informada),
                 FloatToStr(prevista));
    }
};

} // namespace

// Stock 10, reserved 4, pending 2: an exit of 4 leaves 6, enough; 5 is refused with the
// figures; 0 is refused; an entry in packages of 6 goes in. The save writes header, items and
// one movement per item in base units.
TEST_F(FormAjusteEstTest, ConfereItensEGrava)
{
    TFormAjusteEst &f = Novo();
    EXPECT_EQ(f.PanelTitulo->Caption(), TDMAjusteEst::Banner);
    Responde(MensagemEstoque(10, 6, 5, 5), mrOk);
    Item(f, 10, "S", 5);
    EXPECT_EQ(Itens(f), 0);
    Responde(QStringLiteral("A Quantidade deve ser maior que zero."), mrOk);
    Item(f, 10, "S", 0);
    EXPECT_EQ(Itens(f), 0);
    Item(f, 10, "S", 4);
    Item(f, 11, "E", 2);
    ASSERT_EQ(Itens(f), 2);
    EXPECT_EQ(f.EditProCod->Text(), QString());
    EXPECT_TRUE(f.DM()->QAjusteItem->Locate(QStringLiteral("ajusteestiprocod"), Variant(10)));
    EXPECT_EQ(f.DM()->QAjusteItem->FieldByName(QStringLiteral("prodes")).AsString(),
              QStringLiteral("PRODUTO 10"));
    // The preview of product 11 in packages: 60 units are 10 packages, 2 more expected 12.
    f.EditProCod->SetText(QStringLiteral("11"));
    // The package code is read from the database because the exit handler, which reacts to a typed
    // product, is not called for this preview.
    f.EditUVECod->SetText(QString::number(
        Inteiro(QStringLiteral("select uvecod from uve_base where uveprocod = 11"))));
    f.EditQtde->SetText(QStringLiteral("2"));
    f.CarregaEstoqueAjuste();
    EXPECT_EQ(f.EditAtual->Text(), QStringLiteral("10"));
    EXPECT_EQ(f.EditDisponivel->Text(), QStringLiteral("10"));
    // 60 / 6 = 10 packages, plus 2 gives 12. The unsaved entry of 2 already in the list is not
    // counted, or this would be 14.
    EXPECT_EQ(f.EditPrevisto->Text(), QStringLiteral("12"));
    SalvaImagemEstoque(f, QStringLiteral("FormAjusteEst.png"));
    // The preview was never confirmed as a line, so its codes are removed before saving.
    f.EditProCod->Clear();
    f.EditUVECod->Clear();

    f.tbGravarClick(f.tbGravar);
    EXPECT_EQ(Linhas("ajusteest"), 1);
    EXPECT_EQ(Linhas("ajusteesti"), 2);
    const int numero = Inteiro(QStringLiteral("select ajusteestcod from ajusteest"));
    EXPECT_GT(numero, 0);
    EXPECT_EQ(Texto(QStringLiteral("select ajusteestmotivo || ajusteestesp || ajusteestacao || "
                                   "ajusteestempparcod || ':' || ajusteestcadusuparcod from "
                                   "ajusteest")),
              QStringLiteral("QUEBRAGCINSERCAO - inserindo ajuste de estoque%1:%2")
                  .arg(Empresa)
                  .arg(Usuario));
    // Quantity and multiplier are stored apart: 2x6 moves 12 units, taking product 11 from 60 to
    // 72.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(estmvprocod || estmvnatcod || estmvesp || "
                                   "estmvqtde || 'x' || estmvuvemult || ':' || (estmvdoccod = :0) "
                                   "|| estmvhistorico, ',' order by estmvprocod) from estmv"),
                    numero),
              QStringLiteral("10SGC4x1:trueAJUSTE DE ESTOQUE,11EGC2x6:trueAJUSTE DE ESTOQUE"));
    EXPECT_EQ(Estoque(10), 6);
    EXPECT_EQ(Estoque(11), 72);
    EXPECT_EQ(f.EstadoAtual(), tetConsulta);
    EXPECT_FALSE(f.tbAlterar->Enabled());
    EXPECT_FALSE(f.tbExcluir->Enabled());
}

// A second line of a product already typed asks what to do; a save without items is refused.
TEST_F(FormAjusteEstTest, ProdutoRepetidoESemItens)
{
    TFormAjusteEst &f = Novo();
    Responde(QStringLiteral("Informe pelo menos um produto para ajuste."), mrOk);
    f.tbGravarClick(f.tbGravar);
    EXPECT_EQ(Linhas("ajusteest"), 0);
    Item(f, 10, "E", 1);
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    // The same steps as Item, stopped before Confirmar, because the question appears on leaving
    // the code box.
    f.EditProCodEnter(f.EditProCod);
    f.EditProCod->SetText(QStringLiteral("10"));
    f.EditProCodExit(f.EditProCod);
    EXPECT_EQ(f.EditQtde->Text(), QStringLiteral("1")); // the line, to be altered
    f.EditQtde->SetText(QStringLiteral("3"));
    f.PainelItens->Confirmar();
    ASSERT_EQ(Itens(f), 1);
    // The new quantity replaces the old one: 3, not 1 + 3 = 4.
    EXPECT_EQ(f.DM()->QAjusteItem->FieldByName(QStringLiteral("ajusteestiqtde")).AsFloat(), 3);
}

// Nothing of an adjustment stays when its save fails: a movement the server refuses, or a
// reservation another station committed after the item was typed (checked again under the
// stock lock).
TEST_F(FormAjusteEstTest, FalhaNaGravacaoNaoDeixaNada)
{
    // Only product 11 fails, so the adjustment also holds a valid line, for product 10, that must
    // not survive alone.
    ExecutaSQL(QStringLiteral(
        "create or replace function f_teste_falha_estmv() returns trigger language plpgsql as $$ "
        "begin if new.estmvprocod = 11 then raise exception 'falha forçada'; end if; return new; "
        "end $$"));
    ExecutaSQL(QStringLiteral("create trigger teste_falha_estmv before insert on estmv for each "
                              "row execute function f_teste_falha_estmv()"));
    {
        TFormAjusteEst &f = Novo();
        Item(f, 10, "E", 1);
        Item(f, 11, "E", 1);
        Responde(QStringLiteral("falha forçada"), mrOk);
        f.tbGravarClick(f.tbGravar);
        EXPECT_NE(f.EstadoAtual(), tetConsulta); // back in edit, the lines kept
        EXPECT_EQ(Itens(f), 2);
    }
    // The trigger goes before its function, which PostgreSQL will not drop while a trigger depends
    // on it.
    ExecutaSQL(QStringLiteral("drop trigger teste_falha_estmv on estmv"));
    ExecutaSQL(QStringLiteral("drop function f_teste_falha_estmv()"));
    EXPECT_EQ(Linhas("ajusteest"), 0);
    EXPECT_EQ(Linhas("ajusteesti"), 0);
    EXPECT_EQ(Linhas("estmv"), 0);
    EXPECT_EQ(Estoque(10), 10);
    EXPECT_FALSE(dbvux().InTransaction());
    FechaTelasEstoque();

    TFormAjusteEst &f = Novo();
    Item(f, 10, "S", 4);
    auto outra = OutraConexao();
    outra->Execute(QStringLiteral("update est set estqtderes = 5 where estprocod = 10"));
    // The line passed when typed, as 10 - 4 = 6 covered the 6 committed. With 5 reserved the sum
    // is 5 + 2 = 7, so the same 6 is now refused.
    Responde(MensagemEstoque(10, 7, 4, 6), mrOk);
    f.tbGravarClick(f.tbGravar);
    EXPECT_EQ(Linhas("ajusteest"), 0);
    EXPECT_EQ(Linhas("estmv"), 0);
    EXPECT_EQ(Estoque(10), 10);
    EXPECT_FALSE(dbvux().InTransaction());
}
