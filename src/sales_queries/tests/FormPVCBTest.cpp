// The basket sales order screen against PostgreSQL on the sales fixture: a basket product 500
// (application "CB", sold in packaging 5001) of 2 × 510 (10,00), 5 × 511 (7,50) and 1 × 512
// (no price in the book), operation 213, and the screen driven as a user drives it: a new
// order, its save exploding the basket into items, alteration and its refusals, the save's
// checks, a failure before the commit, a production order's basket and deletion.
#include "sales_queries/basket/FormPVCB.h"
#include "core/data/ControleTransacao.h"
#include "core/listings/FormL.h"
#include "core/tests/EstacaoTestSupport.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/FormCli.h"
#include "sales/ServicoGravacaoPV.h"
#include "sales_queries/basket/FormPVCBBuscaPro.h"
#include "sales_queries/basket/ItemPVCB.h"
#include "sales_queries/basket/ServicoGravacaoPVCB.h"
#include "sales_queries/tests/ConsultasTestSupport.h"
#include "shell/RegistroTelas.h"
#include "testsupport/EstacoesConcorrentes.h"

#include <QCoreApplication>
#include <QDir>

#include <functional>
#include <memory>

namespace {

// SetUpTestSuite gives each product one packaging numbered codigo × 10 + 1, so 500 gets 5001. The
// two constants have to keep that relation, or the orders built here name a packaging that the
// fixture never inserted.
constexpr int Cesta = 500;
constexpr int EmbalagemCesta = 5001;
// SetUpTestSuite inserts this person as OUTRO USUARIO, and the refusal text of the concurrent
// alteration test quotes that name. Changing the code or the name means changing both places.
constexpr int OutroUsuario = 30;
// The parent test passes this key to RodaEstacoes and each child waits on it in EsperaBarreira, so
// both sides have to use the same value or the stations do not meet.
constexpr int BarreiraCesta = 7131;

// A saved order's values as the screen hands them to the save: `qtde` baskets of 500 at 46,00.
TPedidoGravacaoPVCB PedidoCesta(int pvcod, double qtde)
{
    TPedidoGravacaoPVCB p;
    p.Pedido = pvcod;
    p.Empresa = TFixtureVendas::Empresa;
    // A code of 0 asks for a new order, and any other code rewrites the order that has it. The
    // two-station test uses both forms: 0 to create its orders, then their codes in the child
    // processes.
    p.Inserindo = pvcod == 0;
    p.Cliente = TFixtureVendas::Cliente;
    p.Vendedor = TFixtureVendas::Vendedor;
    p.Operacao = 213;
    p.Plano = TFixtureVendas::PlanoColuna3;
    p.TipoCobranca = TFixtureVendas::TipoCobranca;
    p.Livro = TFixtureVendas::Livro;
    p.Usuario = TFixtureVendas::Vendedor;
    TLinhaPVCB l;
    l.Produto = Cesta;
    l.Embalagem = EmbalagemCesta;
    l.Multiplicador = 1;
    l.Quantidade = qtde;
    // One basket at book prices is 2 × 10,00 + 5 × 7,50 = 57,50, with nothing for 512. Selling it
    // at 46,00 is 20 % off, the rate that the expected component values are built on.
    l.ValorTabela = 57.5;
    l.ValorVenda = 46;
    // The line's total is kept at the table value, not at the sale value: two baskets give 115,00
    // here although they are sold for 92,00.
    l.ValorTotal = qtde * 57.5;
    l.Aplicacao = QStringLiteral("CB");
    p.Linhas.push_back(l);
    return p;
}

// The products and the composition are inserted once and stay, while SetUp puts back the settings
// that the tests change. The helpers write straight into the screen's datasets, so a handler that
// a user's typing would trigger has to be called by the test itself. Itens and Estado turn the
// saved rows into strings, so that one comparison covers a whole order.
class FormPVCBTest : public ConsultasTest
{
protected:
    // GoogleTest runs this again for each fixture class derived from this one, since they inherit
    // it. The look for product 500 makes the later runs return before they insert the same rows
    // twice.
    static void SetUpTestSuite()
    {
        ConsultasTest::SetUpTestSuite();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from pro where procod = 500")))
            return;
        TFixtureVendas fixture(dbvux());
        // Builds a product with a single packaging of multiplier 1. The packaging code codigo × 10
        // + 1 and the reference "R" plus the code are relied on elsewhere: LancaCesta computes the
        // first again.
        auto produto = [&](int codigo, const char *nome, double preco, double estoque) {
            fixture.Produto(
                {codigo,
                 QString::fromLatin1(nome),
                 QStringLiteral("R%1").arg(codigo),
                 QStringLiteral("10063021"),
                 preco,
                 0,
                 0,
                 estoque,
                 0,
                 {{codigo * 10 + 1, QStringLiteral("UNIDADE"), 1, 0, QString(), true}}});
        };
        produto(Cesta, "CESTA BASICA GRANDE", 60, 10);
        produto(510, "ARROZ 5KG", 10, 100);
        produto(511, "FEIJAO 1KG", 7.5, 200);
        // Besides the price of 0 here, the product's row in preco is deleted below, so the
        // explosion meets a component that the price book does not know at all.
        produto(512, "OLEO 900ML", 0, 50);
        // This product is in no composition row of basket 500. It serves as a raw material of
        // production order 77 and as an invoice item, which shows that those come from their own
        // tables and not from the composition.
        produto(514, "MACARRAO 500G", 3.5, 25);
        // The order matters: the application rows come first, then every stock row is set to 91,
        // and only then is product 500 set to 90. With the two updates swapped, the basket would
        // end up as "GE" too.
        for (const char *sql :
             {"insert into app (appcod, appdes, appsigla) values (90, 'CESTA BASICA', 'CB'), "
              "(91, 'GERAL', 'GE')",
              "update est set estappcod = 91",
              "update est set estappcod = 90 where estprocod = 500",
              "delete from preco where precoprocod = 512",
              "insert into cbi (cbicbprocod, cbiitemprocod, cbiqtde) values (500, 510, 2), "
              "(500, 511, 5), (500, 512, 1)",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp) "
              "values (213, 'VENDA CESTA', 'S', 'VE', 'G', 'NF')",
              "insert into par (parcod, pardes, parsit) values (30, 'OUTRO USUARIO', 'A')",
              "insert into usu (usulogin, ususenha, usufunparcod) values ('maria', 'x', 10) on "
              "conflict do nothing"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // Runs before each test, and the table-driven tests also call it at the start of each case, so
    // that a limit or setting changed by one case does not reach the next. Whatever is added here
    // must therefore bear being run several times in one test.
    void SetUp() override
    {
        ConsultasTest::SetUp();
        // Raw materials and items of production orders are deleted before the orders themselves.
        // The credit limit of 100000 and the largest discount of 30 are wide enough for the usual
        // 92,00 order at 20 % off; a test of a limit narrows them itself. The reservation function
        // is called last, when the deletes are already done.
        for (const char *sql :
             {"delete from pvicb", "delete from opimp", "delete from opi", "delete from op",
              "update cli set clilim = 100000, clibloqauto = 'N'",
              "update conf set confpercdescpv = 30", "update tc set tctdoc = 'CA'",
              "select f_tratar_reserva(1)"})
            ExecutaSQL(QString::fromLatin1(sql));
        // The handler belongs to the application object, which outlives a test, so one set earlier
        // in the process would still be in place without this.
        Application().OnException = nullptr;
    }

    // Returns a shown screen that the test owns and that is destroyed with the pointer. The three
    // permissions are set before Show, so the screen already has them when it appears.
    std::unique_ptr<TFormPVCB> Abre()
    {
        auto tela = std::make_unique<TFormPVCB>();
        tela->PodeIncluir = tela->PodeAlterar = tela->PodeExcluir = true;
        tela->Show();
        return tela;
    }

    // Writes into the order's dataset only; the check tied to the field's edit does not run. A
    // test that needs it calls ValidarClientePedido or the matching button handler afterwards.
    // Used after tbNovoClick, while the order is being entered.
    static void Campo(TFormPVCB &t, const char *nome, const Variant &valor)
    {
        t.QueryPV->FieldByName(QString::fromLatin1(nome)).SetValue(valor);
    }

    // The basket line as the entry line posts it: `qtde` baskets at `venda` each, the table
    // value `tabela` (the line before the order's discount at table value).
    static void LancaCesta(TFormPVCB &t, double qtde, double tabela, double venda,
                           int produto = Cesta)
    {
        TQuery &l = *t.QueryPVICB;
        l.Append();
        auto c = [&l](const char *nome) -> TField & {
            return l.FieldByName(QString::fromLatin1(nome));
        };
        c("pviprocod").SetAsInteger(produto);
        // Same packaging rule as the fixture's products: 500 gives 5001.
        c("pviuvecod").SetAsInteger(produto * 10 + 1);
        c("pviuvedes").SetAsString(QStringLiteral("UNIDADE"));
        c("pviuveun").SetAsString(QStringLiteral("UN"));
        c("pviuvemult").SetAsFloat(1);
        // The three quantity columns start equal. The entry line leaves them so too, as the tests
        // of the entry on product 520 check with "3 3 3".
        c("pviqtde").SetAsFloat(qtde);
        c("pviqtdeate").SetAsFloat(qtde);
        c("pviqtdeatecar").SetAsFloat(qtde);
        c("pvivltab").SetAsFloat(tabela);
        c("pvivlven").SetAsFloat(venda);
        // The total goes in at the table value while pvivlven holds the sale value. For 2 baskets
        // at 57,50 sold at 46,00 that is 115,00, the subtotal the screen shows, against an order
        // total of 92,00.
        c("pvivltotal").SetAsFloat(qtde * tabela);
        c("appsigla").SetAsString(produto == Cesta ? QStringLiteral("CB") : QStringLiteral("GE"));
        l.Post();
        // The line was posted without passing through the entry edits, so the order's totals have
        // to be asked for here. EditTotal and EditSubTotal are compared right after this in the
        // first test.
        t.RecalcularTotaisPedido();
    }

    // A new order of the fixture's client, 30 days, collection type 1, with the basket line.
    void NovoPedido(TFormPVCB &t, double qtde = 2, double venda = 46)
    {
        // Starts the insertion and fills the defaults (status, operation, representative) that the
        // first test checks. The client is then written without its validation, which is why the
        // plan and the collection type are given explicitly.
        t.tbNovoClick(nullptr);
        Campo(t, "pvcliparcod", Cliente);
        Campo(t, "pvplpgcod", TFixtureVendas::PlanoColuna3);
        Campo(t, "pvtccod", TFixtureVendas::TipoCobranca);
        LancaCesta(t, qtde, 57.5, venda);
    }

    // Finds the order just saved by its being the highest code. Tests of refused saves use it the
    // other way round: the same value before and after means that no new order was written.
    static int UltimoPedido()
    {
        return RetornaValorSQL(QStringLiteral("select max(pvcod) from pv")).AsInteger();
    }

    // One text per order, its items parted by " | " in the order of pviseq. "1 510 4 10.3500
    // 8.0000 32.00 500 TL" reads as sequence, product, quantity, table value, sale value, total,
    // basket and channel. The decimals are those the database returns, so they are part of the
    // comparison. concat_ws drops a null column without leaving a gap, so a missing value shows as
    // a shorter text.
    static QString Itens(int pvcod)
    {
        return Texto(
            QStringLiteral("select string_agg(concat_ws(' ', pviseq, pviprocod, pviqtde, pvivltab, "
                           "pvivlven, pvivltotal, pvicbprocod, pvicanal), ' | ' order by pviseq) "
                           "from pvi where pvipvcod = :0"),
            pvcod);
    }

    // The kept reservation equals the recount of every order and production order.
    static bool ReservaEmDia()
    {
        // Counts the products of company 1 whose stored reservation differs from the recomputed
        // one, and wants none. "is distinct from" also counts a null on just one side, which a
        // plain "<>" would let through.
        return RetornaValorSQL(QStringLiteral("select count(*) from est join "
                                              "f_reserva_produtos(1, array(select estprocod from "
                                              "est where estempparcod = 1)) r on r.procod = "
                                              "estprocod where estempparcod = 1 and estqtderes "
                                              "is distinct from r.qtde"))
                   .AsInteger() == 0;
    }

    static QString Estado(int pvcod)
    {
        // A snapshot in four parts: header, items, basket lines and the reservation of every
        // product of company 1. Two equal texts mean that a refused or failed save left all of
        // them alone. The header part holds the status and the mark of the user altering the
        // order, so a test that changes either by SQL has to put it back before it compares.
        return Texto(QStringLiteral("select concat_ws(' ', pvsta, pvcanal, pvopnfcod, pvvltotal, "
                                    "pvvldesc, pvvol, pvusuparcodalterando, pvsupparcod is null) "
                                    "from pv where pvcod = :0"),
                     pvcod) +
               QStringLiteral(" / ") + Itens(pvcod) + QStringLiteral(" / ") +
               Texto(QStringLiteral("select string_agg(concat_ws(' ', pviprocod, pviqtde, "
                                    "pvivlven), ',') from pvicb where pvipvcod = :0"),
                     pvcod) +
               QStringLiteral(" / ") +
               Texto(QStringLiteral("select string_agg(estqtderes::text, ',' order by "
                                    "estprocod) from est where estempparcod = 1"));
    }
};

// Checks the new order on the screen before the save, then the rows written by it. The saved order
// is looked up in the tables, not read back from the screen.
TEST_F(FormPVCBTest, NovoPedidoExplodeCestaNosComponentesComODescontoDaLinha)
{
    auto t = Abre();
    NovoPedido(*t);
    EXPECT_EQ(t->QueryPV->FieldByName(QStringLiteral("pvsta")).AsString(), QStringLiteral("AA"));
    EXPECT_EQ(t->QueryPV->FieldByName(QStringLiteral("pvopnfcod")).AsInteger(), 213);
    EXPECT_EQ(t->QueryPV->FieldByName(QStringLiteral("pvrcaparcod")).AsInteger(), Usuario);
    EXPECT_EQ(t->EditRCADes->Text(), QStringLiteral("VENDEDOR UM"));
    EXPECT_EQ(t->EditOPNFDes->Text(), QStringLiteral("VENDA CESTA"));
    // The total takes the sale value, 2 × 46,00, and the subtotal the table value, 2 × 57,50. The
    // difference of 23,00 is the discount expected in the saved header.
    EXPECT_EQ(t->EditTotal->Text(), QStringLiteral("92,00"));
    EXPECT_EQ(t->EditSubTotal->Text(), QStringLiteral("115,00"));
    // Two baskets make 4 × 510, 10 × 511 and 2 × 512. The items' table values carry the plan's
    // factor of 1.035: 10,00 gives 10,35 and 7,50 gives 7,7625. The sale values are 8,00 and 6,00,
    // so the totals are 4 × 8,00 = 32,00 and 10 × 6,00 = 60,00.
    t->tbGravarClick(nullptr);

    const int pvcod = UltimoPedido();
    // Stops here if nothing was saved, as the queries below would otherwise run for an order that
    // does not exist.
    ASSERT_GT(pvcod, 0);
    EXPECT_FALSE(t->Editando());
    // The screen stays on the order it has just written, out of editing, so the same screen can go
    // straight on to tbAlterarClick.
    EXPECT_EQ(t->CodigoPedido(), pvcod);
    // 57,50 of components sold at 46,00 (20 % off): each component keeps its 20 %; the item
    // without a price stays at 0; the items add up to the line's 92,00.
    EXPECT_EQ(Itens(pvcod), QStringLiteral("1 510 4 10.3500 8.0000 32.00 500 TL | 2 511 10 "
                                           "7.7625 6.0000 60.00 500 TL | 3 512 2 0.0000 "
                                           "0.0000 0.00 500 TL"));
    // The order's number equals its code (the "t"), and the discount is 115,00 − 92,00 = 23,00.
    // The volume of 2 counts baskets, not the 16 units of the exploded items.
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(' ', pvsta, pvcanal, pvnumped = pvcod, "
                                   "pvvltotal, pvvltotalate, pvvldesc, pvvol, pvcadusuparcod, "
                                   "pvtipofrete, pvbloq) from pv where pvcod = :0"),
                    pvcod),
              QStringLiteral("AA BR t 92.00 92.00 23.00 2 10 C N"));
    // SetUp left this flag at 'N', so the 'S' read here was set after it.
    EXPECT_EQ(Texto(QStringLiteral("select clibloqauto from cli where cliparcod = :0"), Cliente),
              QStringLiteral("S"));
    EXPECT_TRUE(ReservaEmDia());
    // Two baskets of 5 units each reserve 10. The reservation is held on the component, the
    // product that leaves the stock.
    EXPECT_EQ(Texto(QStringLiteral("select estqtderes from est where estprocod = 511 and "
                                   "estempparcod = 1")),
              QStringLiteral("10"));
    // The composition of the line shown with the book's prices.
    t->QueryPVICBAfterScroll();
    EXPECT_EQ(t->QueryCBI->RecordCount(), 3);
}

// Calls the apportioning alone, with no screen and no saved order, so that each rounding rule can
// be given its own small numbers.
TEST_F(FormPVCBTest, RateioDaCestaSomaOValorDaLinhaAoCentavo)
{
    struct Caso
    {
        const char *nome;
        double qtde, venda;
        std::vector<std::pair<double, double>> componentes; // priced value, per basket
        std::vector<double> totais;
    };
    // Case 1: a basket is worth 10 + 3 × 5 = 25 and sells at 20, a rate of 0.8, so three baskets
    // give 30 × 0.8 = 24 and 45 × 0.8 = 36. Case 2: three equal parts of 10 round to 3,33 each,
    // and the cent left over goes to the first. The last case has no priced component: the values
    // stay at 0, although the line is worth 50, instead of dividing by zero.
    const std::vector<Caso> casos = {
        {"soma das partes com 20 %", 3, 20, {{10, 1}, {5, 3}}, {24, 36}},
        {"resto do arredondamento no primeiro",
         1,
         10,
         {{1, 1}, {1, 1}, {1, 1}},
         {3.34, 3.33, 3.33}},
        {"componente sem preço fica em 0", 2, 9, {{3, 3}, {0, 1}}, {18, 0}},
        {"nenhum componente com preço", 1, 50, {{0, 2}, {0, 1}}, {0, 0}},
    };
    for (const Caso &c : casos) {
        TLinhaPVCB linha;
        linha.Quantidade = c.qtde;
        linha.ValorVenda = c.venda;
        std::vector<TItemPVCB> itens;
        for (const auto &[preco, fator] : c.componentes) {
            // On the way in, an item carries its price and its quantity per basket. RateiaCesta
            // changes the same objects, so on the way out the quantity is that of the whole line
            // and the total is filled in.
            TItemPVCB i;
            i.ValorVenda = preco;
            i.Quantidade = fator;
            itens.push_back(i);
        }
        TServicoGravacaoPVCB::RateiaCesta(linha, itens);
        // The sizes have to match before the loop below indexes both vectors with the same
        // counter.
        ASSERT_EQ(itens.size(), c.totais.size()) << c.nome;
        for (size_t k = 0; k < itens.size(); ++k)
            EXPECT_NEAR(itens[k].ValorTotal, c.totais[k], 0.001) << c.nome << " item " << k;
        // Shows that the factor was multiplied by the number of baskets: in the first case, 3
        // baskets × 1 per basket = 3.
        EXPECT_DOUBLE_EQ(itens[0].Quantidade, c.qtde * c.componentes[0].second) << c.nome;
    }
}

// Follows one order through two alterations, one that changes nothing and one that changes the
// quantity, and checks that the mark of the user altering it is taken and given back.
TEST_F(FormPVCBTest, AlteracaoRegravaItensDesdeUmELiberaAMarca)
{
    auto t = Abre();
    NovoPedido(*t);
    t->tbGravarClick(nullptr);
    const int pvcod = UltimoPedido();
    // Moves the items to 11, 12 and 13. After a save without changes they are expected from 1
    // again, which proves that they were really rewritten and not skipped as equal.
    ExecutaSQL(QStringLiteral("update pvi set pviseq = pviseq + 10 where pvipvcod = :0"), pvcod);

    // Entering alteration writes the user's code into the order at once, before any save. That
    // mark is what makes another user's attempt fail.
    t->tbAlterarClick(nullptr);
    ASSERT_TRUE(t->Editando());
    EXPECT_EQ(Texto(QStringLiteral("select pvusuparcodalterando from pv where pvcod = :0"), pvcod),
              QString::number(Usuario));
    // Unchanged: every item rewritten, numbered from 1.
    t->tbGravarClick(nullptr);
    EXPECT_FALSE(t->Editando());
    EXPECT_TRUE(Itens(pvcod).startsWith(QStringLiteral("1 510 4 ")));
    // The save releases the mark by setting it to 0. If it stayed, the order would look as if it
    // were still being altered.
    EXPECT_EQ(Texto(QStringLiteral("select pvusuparcodalterando from pv where pvcod = :0"), pvcod),
              QStringLiteral("0"));

    // The quantity changed to 3: items, totals and reservation follow.
    t->tbAlterarClick(nullptr);
    ASSERT_TRUE(t->Editando());
    t->QueryPVICB->First();
    t->QueryPVICB->Edit();
    t->QueryPVICB->FieldByName(QStringLiteral("pviqtde")).SetAsFloat(3);
    // The quantity is written straight into the dataset, so the line's total has to be set along
    // with it: 3 × 57,50 = 172,50.
    t->QueryPVICB->FieldByName(QStringLiteral("pvivltotal")).SetAsFloat(3 * 57.5);
    t->QueryPVICB->Post();
    t->tbGravarClick(nullptr);
    // Three baskets give 6, 15 and 3 units, and the totals of 48,00 and 90,00 add up to 3 × 46,00
    // = 138,00, the header's new value. The unit values do not move, as the line's discount is the
    // same.
    EXPECT_EQ(Itens(pvcod), QStringLiteral("1 510 6 10.3500 8.0000 48.00 500 TL | 2 511 15 "
                                           "7.7625 6.0000 90.00 500 TL | 3 512 3 0.0000 "
                                           "0.0000 0.00 500 TL"));
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(' ', pvsta, pvvltotal, pvaltusuparcod, "
                                   "pvusuparcodalterando) from pv where pvcod = :0"),
                    pvcod),
              QStringLiteral("AA 138.00 10 0"));
    // The basket line still has a user of entry and now has one of alteration as well.
    EXPECT_EQ(Texto(QStringLiteral("select cast(pvicadusuparcod is not null and pvialtusuparcod "
                                   "= 10 as text) from pvicb where pvipvcod = :0"),
                    pvcod),
              QStringLiteral("true"));
    EXPECT_TRUE(ReservaEmDia());
}

// Two separate reasons to refuse: the order's status, and another user's mark on an order whose
// status is not the obstacle.
TEST_F(FormPVCBTest, AlteracaoRecusadaPorStatusOuPorOutroUsuario)
{
    auto t = Abre();
    NovoPedido(*t);
    t->tbGravarClick(nullptr);
    const int pvcod = UltimoPedido();

    for (const char *status : {"MT", "FT"}) {
        ExecutaSQL(QStringLiteral("update pv set pvsta = :0 where pvcod = :1"),
                   VarArrayOf({QString::fromLatin1(status), pvcod}));
        // The status was changed by SQL behind the screen, so the order is loaded again before the
        // button is pressed.
        t->AbrirPedido(pvcod);
        // The answer is queued before the click, because the dialog opens inside the handler and
        // needs its reply there. The same order holds for every Responde, EsperaMensagem and
        // AnswerForm in these tests.
        Responde(QStringLiteral("Pedido não pode ser alterado!"));
        t->tbAlterarClick(nullptr);
        EXPECT_FALSE(t->Editando()) << status;
    }
    // With status 'AP' the refusal speaks of the mark and not of the status. The mark holds a
    // person's code, from which the screen gets the name it shows.
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'AP', pvusuparcodalterando = :0 where "
                              "pvcod = :1"),
               VarArrayOf({OutroUsuario, pvcod}));
    t->AbrirPedido(pvcod);
    Responde(QStringLiteral("Este pedido não pode ser alterado pois já está sendo pelo usuário "
                            ":OUTRO USUARIO!"));
    t->tbAlterarClick(nullptr);
    EXPECT_FALSE(t->Editando());
    // A refused attempt leaves the mark with the user who holds it. Overwriting it would let two
    // users alter the same order.
    EXPECT_EQ(Texto(QStringLiteral("select pvusuparcodalterando from pv where pvcod = :0"), pvcod),
              QString::number(OutroUsuario));
}

// The status is acceptable when alteration begins and no longer is when the save runs, so the
// check made on entry is not enough and the save has to read the status again.
TEST_F(FormPVCBTest, StatusMudadoDuranteAAlteracaoRecusaAGravacaoSemEscrever)
{
    auto t = Abre();
    NovoPedido(*t);
    t->tbGravarClick(nullptr);
    const int pvcod = UltimoPedido();
    t->tbAlterarClick(nullptr);
    ASSERT_TRUE(t->Editando());
    // Taken after tbAlterarClick, so the snapshot already contains this user's mark. A refused
    // save has to keep that mark too, as the user is still altering the order.
    const QString antes = Estado(pvcod);
    t->QueryPVICB->Edit();
    t->QueryPVICB->FieldByName(QStringLiteral("pviqtde")).SetAsFloat(5);
    t->QueryPVICB->Post();
    // Another workstation moves the order to the cash desk meanwhile.
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'MT' where pvcod = :0"), pvcod);
    EsperaMensagem(QStringLiteral("Este pedido não mais está disponível para alteração."));
    t->tbGravarClick(nullptr);
    // The screen stays in editing after the refusal, so what the user typed is not thrown away.
    EXPECT_TRUE(t->Editando());
    // Estado includes the status, so the one changed above is undone first. Any difference left
    // would then come from the refused save.
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'AA' where pvcod = :0"), pvcod);
    EXPECT_EQ(Estado(pvcod), antes);
}

// Each case is a complete order with one thing out of place, saved from a fresh screen. The limits
// are tested on both sides: at the exact value, which passes, and one hundredth beyond it, which
// does not.
TEST_F(FormPVCBTest, ChecagensDaGravacao)
{
    struct Caso
    {
        const char *nome;
        // May hold several statements parted by semicolons, which the loop splits and runs one by
        // one. A semicolon inside a literal would therefore break it.
        const char *preparo; // SQL run before the save, or nullptr
        bool semCobranca, semLinhas;
        const char *desconto;
        const char *mensagem; // nullptr: saved
    };
    // The order is worth 2 × 46,00 = 92,00, so a limit of 91,99 refuses it and one of 92 lets it
    // through. With the collection type's kind set to 'DH' even a limit of 0 is accepted. For the
    // discount, 12,5 equals the largest allowed and passes, while 12,51 does not.
    const std::vector<Caso> casos = {
        {"sem cobrança", nullptr, true, false, "", "Preencha o campo: Cobrança"},
        {"sem itens", nullptr, false, true, "", "Um Pedido deve ter ao menos um Item lançado."},
        {"sem crédito", "update cli set clilim = 91.99", false, false, "",
         "Valor ultrapassa o limite de crédito disponível do cliente ou o cliente não possui "
         "nenhum limite disponível.\r\nValor:  92,00\r\nLimite: 91,99\r\n"},
        {"crédito exato", "update cli set clilim = 92", false, false, "", nullptr},
        {"dinheiro não consulta crédito",
         "update cli set clilim = 0; update tc set tctdoc = "
         "'DH'",
         false, false, "", nullptr},
        {"desconto no limite", "update conf set confpercdescpv = 12.5", false, false, "12,5",
         nullptr},
        {"desconto um centésimo acima", "update conf set confpercdescpv = 12.5", false, false,
         "12,51",
         "Esse desconto não é permitido devido ao percentual máximo de desconto no pedido "
         "configurado na tela de parâmentros."},
    };
    for (const Caso &c : casos) {
        // Puts back the credit limit, the largest discount and the kind of collection type, which
        // the case before may have changed.
        SetUp();
        if (c.preparo)
            for (const QString &sql : QString::fromUtf8(c.preparo).split(QLatin1Char(';')))
                ExecutaSQL(sql);
        // Read before the screen is used, so that after the click a higher code proves a new order
        // and the same code proves none.
        const int antes = UltimoPedido();
        auto t = Abre();
        t->tbNovoClick(nullptr);
        Campo(*t, "pvcliparcod", Cliente);
        Campo(*t, "pvplpgcod", TFixtureVendas::PlanoColuna3);
        if (!c.semCobranca)
            Campo(*t, "pvtccod", TFixtureVendas::TipoCobranca);
        if (!c.semLinhas)
            LancaCesta(*t, 2, 57.5, 46);
        // Only the text is set; the edit's exit handler is not called, so the discount is not
        // spread into the line. What is under test is the save's own check of the percentage.
        t->EditVlDesc->SetText(QString::fromUtf8(c.desconto));
        if (c.mensagem)
            EsperaMensagem(QString::fromUtf8(c.mensagem));
        t->tbGravarClick(nullptr);
        // A refused save keeps the screen in editing, an accepted one leaves it. The two lines
        // after this check the same outcome in the table and in the queue of expected messages.
        EXPECT_EQ(t->Editando(), c.mensagem != nullptr) << c.nome;
        EXPECT_EQ(UltimoPedido() != antes, c.mensagem == nullptr) << c.nome;
        // A message still waiting here would mean that the refusal came with another text or did
        // not come at all.
        EXPECT_EQ(dialogs.PendingAnswers(), 0) << c.nome;
    }
}

// The order uses up the client's whole limit, so saving it again passes only if its own value is
// not counted against it a second time.
TEST_F(FormPVCBTest, PedidoAprovadoRegravadoComOProprioCreditoPassa)
{
    ExecutaSQL(QStringLiteral("update cli set clilim = 92"));
    auto t = Abre();
    NovoPedido(*t);
    t->tbGravarClick(nullptr);
    const int pvcod = UltimoPedido();
    // Proves the starting point: the limit of 92 less this order's 92,00 leaves 0. With credit to
    // spare the second save would pass for the wrong reason.
    ASSERT_EQ(RetornaValorSQL(QStringLiteral("select f_calc_clilimdisp(1, :0)"), Cliente).AsFloat(),
              0.0);
    t->tbAlterarClick(nullptr);
    t->tbGravarClick(nullptr);
    EXPECT_FALSE(t->Editando());
    // The user of alteration is filled in, so the second save did write and did not merely end
    // without a message.
    EXPECT_EQ(Texto(QStringLiteral("select pvaltusuparcod from pv where pvcod = :0"), pvcod),
              QString::number(Usuario));
}

// Forces an error once the save is under way and checks that header, items, basket line and
// reservation are all as before.
TEST_F(FormPVCBTest, FalhaAntesDoCommitDeixaTudoComoEstava)
{
    auto t = Abre();
    NovoPedido(*t);
    t->tbGravarClick(nullptr);
    const int pvcod = UltimoPedido();
    // Taken before the alteration starts, unlike in the test of the changed status, so the mark
    // set by tbAlterarClick is not in this snapshot.
    const QString antes = Estado(pvcod);
    t->tbAlterarClick(nullptr);
    t->QueryPVICB->Edit();
    t->QueryPVICB->FieldByName(QStringLiteral("pviqtde")).SetAsFloat(4);
    t->QueryPVICB->Post();
    // The service is built from the screen's data instead of pressing the button, because the hook
    // that raises the error has to be set on the service object before Gravar runs.
    TServicoGravacaoPVCB servico(t->DadosGravacao());
    servico.AntesConfirmar = [] { throw Exception(QStringLiteral("falha forçada")); };
    EXPECT_THROW(servico.Gravar(t.get()), Exception);
    // The exception must not leave the transaction open: the statements that follow use the same
    // connection and would otherwise run inside it.
    EXPECT_FALSE(dbvux().InTransaction());
    // Only the alteration mark of the screen differs.
    ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando = 0 where pvcod = :0"), pvcod);
    EXPECT_EQ(Estado(pvcod), antes);
    EXPECT_TRUE(ReservaEmDia());
}

// With a production order named in the header, the items come from that order's raw materials and
// not from the basket's composition, and one production order can feed one sales order only.
TEST_F(FormPVCBTest, CestaDeOrdemDeProducaoExplodeNasMateriasPrimasEUmaOrdemPorPedido)
{
    // The raw materials are per basket: 3 × 510 at 10 less 10 %, which is 9, and 2 × 514 at 4.
    // Components 511 and 512 of the normal composition are left out on purpose, so the source of
    // the items can be told from the result.
    for (const char *sql :
         {"insert into op (opcod, opempparcod, opsta) values (77, 1, 'PD')",
          "insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate) values (77, 500, 4, 4)",
          "insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde, opimpvl, "
          "opimppercdesc, opimpvlven) values (77, 500, 510, 3, 10, 10, 9), (77, 500, 514, 2, 4, "
          "0, 4)"})
        ExecutaSQL(QString::fromLatin1(sql));
    auto t = Abre();
    t->tbNovoClick(nullptr);
    Campo(*t, "pvcliparcod", Cliente);
    Campo(*t, "pvplpgcod", TFixtureVendas::PlanoColuna3);
    Campo(*t, "pvtccod", TFixtureVendas::TipoCobranca);
    // This field is what turns the save to the raw materials. The rest of the order is entered as
    // in NovoPedido.
    Campo(*t, "pvcbopcod", 77);
    LancaCesta(*t, 4, 35, 35); // the proposal's values: 3 × 9 + 2 × 4
    t->tbGravarClick(nullptr);
    const int pvcod = UltimoPedido();
    // Four baskets give 12 × 9,00 = 108,00 and 8 × 4,00 = 32,00, together the line's 4 × 35,00 =
    // 140,00. The table values stay at 10 and 4 as the production order has them, without the
    // plan's factor of 1.035 that items from the price book get.
    EXPECT_EQ(Itens(pvcod), QStringLiteral("1 510 12 10.0000 9.0000 108.00 500 TL | 2 514 8 "
                                           "4.0000 4.0000 32.00 500 TL"));
    EXPECT_TRUE(ReservaEmDia());

    // A second order of the same production order is refused, nothing written.
    t->tbNovoClick(nullptr);
    Campo(*t, "pvcliparcod", Cliente);
    Campo(*t, "pvplpgcod", TFixtureVendas::PlanoColuna3);
    Campo(*t, "pvtccod", TFixtureVendas::TipoCobranca);
    Campo(*t, "pvcbopcod", 77);
    LancaCesta(*t, 4, 35, 35);
    EsperaMensagem(QStringLiteral("Ordem de produção já importada no pedido: ") +
                   QString::number(pvcod));
    t->tbGravarClick(nullptr);
    EXPECT_TRUE(t->Editando());
    // The highest order code is still that of the first order, so the refused one left no header
    // behind.
    EXPECT_EQ(UltimoPedido(), pvcod);
}

// The save's own check can be passed by two stations at once, each before the other has written.
// The last guard is the database's unique key, reached here by inserting directly.
TEST_F(FormPVCBTest, IndiceUnicoGuardaAOrdemDeProducaoQuandoAChecagemPassa)
{
    ExecutaSQL(QStringLiteral("insert into op (opcod, opempparcod, opsta) values (78, 1, 'PD')"));
    // An order that already holds production order 78. It is made by SQL, without the screen or
    // the service, so neither of their checks takes part.
    Pedido(990, OpnfVendaG, Variant::Null(), Empresa, QStringLiteral("AA"));
    ExecutaSQL(QStringLiteral("update pv set pvcbopcod = 78 where pvcod = 990"));
    // The row is taken by a save that passed its check: the unique key refuses it.
    EXPECT_THROW(ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, "
                                           "pvcbopcod) values (1, 991, 'AA', 78)")),
                 EDatabaseError);
}

// Deleting depends on the status: an 'AP' order leads through the question to the deletion dialog,
// while an 'FT' order is stopped with a message before either.
TEST_F(FormPVCBTest, ExclusaoDeOrcamentoAbreODialogoEFaturadoNunca)
{
    auto t = Abre();
    NovoPedido(*t);
    // Written over the default before the save, so the order is stored with this status. The
    // ASSERT below confirms that the save kept it.
    Campo(*t, "pvsta", QStringLiteral("AP"));
    t->tbGravarClick(nullptr);
    const int pvcod = UltimoPedido();
    ASSERT_EQ(t->StatusPedido(), QStringLiteral("AP"));
    Responde(QStringLiteral("Tem certeza que deseja excluir esse pedido?"), mrYes);
    bool abriu = false;
    // Recognises the dialog by its class name and notes that it opened. The callback cancels it,
    // because the same order is needed again for the second half.
    dialogs.AnswerForm(QStringLiteral("TFormExc"), [&abriu](TForm &) {
        abriu = true;
        return mrCancel;
    });
    t->tbExcluirClick(nullptr);
    EXPECT_TRUE(abriu);

    ExecutaSQL(QStringLiteral("update pv set pvsta = 'FT' where pvcod = :0"), pvcod);
    t->AbrirPedido(pvcod);
    // Only this message is queued. The confirmation question is not expected for an invoiced
    // order, so the refusal has to come before it.
    EsperaMensagem(QStringLiteral("Não é permitido excluir pedido já faturado."));
    t->tbExcluirClick(nullptr);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

TEST_F(FormPVCBTest, TelaDoPedidoSalvaImagem)
{
    auto t = Abre();
    NovoPedido(*t);
    t->tbGravarClick(nullptr);
    t->resize(1010, 690);
    // Lets the layout react to the new size before the window is drawn into the image. The picture
    // is written to the directory the test runs in.
    QCoreApplication::processEvents();
    const QString arquivo = QDir::current().filePath(QStringLiteral("FormPVCB.png"));
    EXPECT_TRUE(t->grab().save(arquivo));
    EXPECT_EQ(t->DBEdit4->Text(), QString::number(Cliente));
}

// ---- The header ----------------------------------------------------------------------------

class FormPVCBCabecalhoTest : public FormPVCBTest
{
protected:
    // Adds what the header's checks need on top of the base data: a plan of 90 days, a second
    // collection type for client 20, and operations with different rules for persons. The inserts
    // of plan, collection type and boleto carry "on conflict do nothing" because those rows are
    // not deleted and this runs before every test.
    void SetUp() override
    {
        FormPVCBTest::SetUp();
        for (const char *sql :
             {"delete from doc", "delete from clitc where clitctccod <> 1", "delete from crtc",
              "delete from eol",
              "insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgnumparc, plpgpzmedio, "
              "plpgcol, plpgtipo, plpgpercfin, plpgdisp) values (3, '90 DIAS', '90', 1, 90, 3, "
              "'P', 1, 'S') on conflict do nothing",
              "insert into tc (tccod, tcdes, tccom, tctdoc) values (2, 'BOLETO', 'S', 'BO') on "
              "conflict do nothing",
              "insert into clitc (clitccliparcod, clitctccod, clitcseq) values (20, 2, 2)",
              "insert into boleto (bolcod, boldes) values (1, 'BANCO') on conflict do nothing",
              "insert into tbe (tbeempparcod, tbetccod, tbebolcod) values (1, 2, 1) on conflict "
              "do nothing",
              "update cli set clibloqauto = 'N', clinegociacao = 'N', clidespbol = 2.5, clibloq "
              "= 'N'",
              "update tc set tctdoc = 'BO' where tccod = 2", "update conf set confdiasatraso = 10",
              "update rca set rca_tipo_comissao = 'N'",
              "update par set parcnpjcpf = '52998224725', parfan = 'CLIENTE FANTASIA' where "
              "parcod = 20",
              "update opnf set opnfsit = 'A' where opnfcod in (213, 9003)",
              "insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf) values (1, 213, 'S'), "
              "(1, 9003, 'N')"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // Reads a code from the order being entered. The tests compare with 0 to tell that the screen
    // has emptied the field.
    static int Codigo(TFormPVCB &t, const char *campo)
    {
        return t.QueryPV->FieldByName(QString::fromLatin1(campo)).AsInteger();
    }

    // A new order whose representative and client were typed.
    void NovoComCliente(TFormPVCB &t)
    {
        t.tbNovoClick(nullptr);
        Campo(t, "pvcliparcod", Cliente);
        // Campo does not run the client's validation, so it is called here. It brings the client's
        // plan, collection type and descriptions, or empties the header again when the client is
        // refused.
        t.ValidarClientePedido();
    }

    // The next listing: its codes, then the row of `escolhido` chosen (0: cancelled).
    void Lista(QStringList &codigos, int escolhido)
    {
        // The callback runs later, when the screen opens the listing. It keeps a reference to the
        // caller's list, which must therefore live until then, and fills it with the codes in the
        // order shown.
        dialogs.AnswerForm(QString(), [&codigos, escolhido](TForm &form) -> TModalResult {
            auto *lista = dynamic_cast<TFormL *>(&form);
            // If another form opens first, the test fails with its class name, and the form is
            // cancelled instead of being used as a listing.
            if (!lista) {
                ADD_FAILURE() << "not a listing: " << form.metaObject()->className();
                return mrCancel;
            }
            TQuery &q = *lista->QueryLoc;
            for (q.First(); !q.Eof(); q.Next())
                codigos << q.Fields(0).AsString();
            if (escolhido <= 0)
                return mrCancel;
            // The row is found by the first column, the same one the codes are read from. A code
            // that is not listed fails here, before the double click takes another row.
            EXPECT_TRUE(q.Locate(q.Fields(0).FieldName(), escolhido));
            // The double click closes the listing through its own handler, as for a user, so the
            // callback returns mrNone and adds no result of its own.
            lista->DBGridBDblClick(lista->DBGridB);
            return mrNone;
        });
    }
};

// A plan that exists but is longer than the client may have is not accepted as typed: the listing
// opens in its place, offering only the plans that fit.
TEST_F(FormPVCBCabecalhoTest, PlanoForaDoPrazoDoClienteAbreALista)
{
    auto t = Abre();
    NovoComCliente(*t);
    ASSERT_EQ(Codigo(*t, "pvplpgcod"), TFixtureVendas::PlanoColuna1); // the client's own plan
    Campo(*t, "pvplpgcod", 3);
    QStringList listados;
    Lista(listados, TFixtureVendas::PlanoColuna3);
    // The sender tells the handler how it was reached: DBEdit7 stands for a code typed and left,
    // while the button itself stands for the user asking for the list.
    t->bbPPClick(t->DBEdit7);
    // Plan 3 with its 90 days is missing, and the longer of the two plans comes first. The order
    // is compared as well, since the codes are collected row by row.
    EXPECT_EQ(listados, QStringList({QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_EQ(Codigo(*t, "pvplpgcod"), TFixtureVendas::PlanoColuna3);
    EXPECT_EQ(t->EditCPDes->Text(), QStringLiteral("30 DIAS"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The client's automatic block at its borders, with the tolerance of 10 days set in SetUp. After a
// refusal the header has to be as empty as if no client had been typed.
TEST_F(FormPVCBCabecalhoTest, BloqueioAutomaticoDoCliente)
{
    struct Caso
    {
        const char *nome;
        const char *negociacao;
        int diasAtraso; // 0: none
        bool cheque;
        const char *mensagem; // the refusal's text; nullptr: accepted after the question
    };
    // Ten days late already blocks, and nine do not. With both a late title and a returned cheque,
    // the cheque's text is the one shown. A client marked for negotiation gets a question in place
    // of the refusal, and the last case meets no dialog.
    const Caso casos[] = {
        {"atraso de exatamente confdiasatraso dias", "N", 10, false,
         "Recepção de Pedido bloqueada automaticamente devido parcela em atraso."},
        {"atraso e cheque devolvido", "N", 12, true,
         "Recepção de Pedido bloqueada automaticamente devido devolução de cheque."},
        {"aceita negociação", "S", 10, false, nullptr},
        {"atraso menor que o limite", "N", 9, false, nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        ExecutaSQL(QStringLiteral("update cli set clibloqauto = 'S', clinegociacao = :0"),
                   QString::fromLatin1(c.negociacao));
        // Dates are counted back from the database's current date, so the delay is the same
        // whatever day the test runs.
        if (c.diasAtraso > 0)
            ExecutaSQL(QStringLiteral("insert into doc (docempparcod, doctipo, docsta, "
                                      "docdevparcod, docdvenc, docv) values (1, 'CRC', 'LA', 20, "
                                      "current_date - cast(:0 as integer), 100)"),
                       c.diasAtraso);
        if (c.cheque)
            ExecutaSQL(QStringLiteral("insert into doc (docempparcod, doctipo, docsta, "
                                      "docdevparcod, docdvenc, docv) values (1, 'CRC', 'DD', 20, "
                                      "current_date, 50)"));
        auto t = Abre();
        bool analise = false;
        if (c.mensagem) {
            // A refusal has two steps: the message, then the client's statement opening by itself.
            // Both are queued, and the flag records that the second one really came.
            EsperaMensagem(QString::fromUtf8(c.mensagem) +
                           QStringLiteral(" Verifique a movimentação do cliente."));
            dialogs.AnswerForm(QStringLiteral("TFormExt"), [&analise](TForm &) {
                analise = true;
                return mrOk;
            });
        } else if (c.negociacao[0] == 'S')
            Responde(QStringLiteral("Esse cliente possui pendencias financeiras mas está "
                                    "configurado para aceitar pedidos nessa situação. Deseja "
                                    "continuar?"),
                     mrYes);
        NovoComCliente(*t);
        EXPECT_EQ(analise, c.mensagem != nullptr);
        // Client, collection type and the three texts are checked together, as a field forgotten
        // by the clearing would leave data of the refused client in the order.
        EXPECT_EQ(Codigo(*t, "pvcliparcod"), c.mensagem ? 0 : Cliente);
        EXPECT_EQ(Codigo(*t, "pvtccod"), c.mensagem ? 0 : TFixtureVendas::TipoCobranca);
        EXPECT_EQ(t->EditFantDes->Text(),
                  c.mensagem ? QString() : QStringLiteral("CLIENTE FANTASIA"));
        EXPECT_EQ(t->EditLimDes->Text(), c.mensagem ? QString() : QStringLiteral("100.000,00"));
        EXPECT_EQ(t->Editlpcod->Text(),
                  c.mensagem ? QString() : QString::number(TFixtureVendas::Livro));
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
}

// Client, plan and collection type depend on the representative, so confirming a representative
// empties them, and without one no client is accepted.
TEST_F(FormPVCBCabecalhoTest, TrocaDoRepresentanteLimpaClientePlanoECobranca)
{
    auto t = Abre();
    NovoComCliente(*t);
    ASSERT_EQ(Codigo(*t, "pvtccod"), TFixtureVendas::TipoCobranca);
    Campo(*t, "pvrcaparcod", TFixtureVendas::Vendedor);
    t->bbRCAClick(t->DBEdit1);
    EXPECT_EQ(Codigo(*t, "pvrcaparcod"), TFixtureVendas::Vendedor);
    for (const char *campo : {"pvcliparcod", "pvplpgcod", "pvtccod"})
        EXPECT_EQ(Codigo(*t, campo), 0) << campo;
    EXPECT_EQ(t->EditCliDes->Text(), QString());
    // Without a representative the client is refused.
    Campo(*t, "pvrcaparcod", Variant::Null());
    Campo(*t, "pvcliparcod", Cliente);
    // The client's code was written with the representative empty. The handler answers with this
    // text and takes the code out again, which the 0 below confirms.
    EsperaMensagem(QStringLiteral("Informe o R.C.A.."));
    t->bbCliClick(t->DBEdit4);
    EXPECT_EQ(Codigo(*t, "pvcliparcod"), 0);
}

TEST_F(FormPVCBCabecalhoTest, OperacoesDePessoaFisicaEDeEmpresa)
{
    // Takes the SQL the screen builds for the operation's search and runs it without opening the
    // listing. The codes are sorted, so the comparison is about which operations are offered and
    // not about their order.
    auto operacoes = [](TFormPVCB &t) {
        QString sql;
        t.MontarSQLPesquisaPedido(t.bbOPNF, 2, sql);
        QStringList codigos;
        for (auto q = AbreConsultaSQL(sql, QStringLiteral("%")); !q->Eof(); q->Next())
            codigos << q->Fields(0).AsString();
        codigos.sort();
        return codigos;
    };
    auto t = Abre();
    // A new order without a client, then an 11-digit CPF: only operations sold to persons.
    t->tbNovoClick(nullptr);
    EXPECT_EQ(operacoes(*t), QStringList({QStringLiteral("213")}));
    Campo(*t, "pvcliparcod", Cliente);
    t->ValidarClientePedido();
    EXPECT_EQ(operacoes(*t), QStringList({QStringLiteral("213")}));
    // Ends the first order before the client's document changes, so that the next one reads the
    // new value when the client is validated.
    t->QueryPV->Cancel();
    ExecutaSQL(QStringLiteral("update par set parcnpjcpf = '60746948000112' where parcod = 20"));
    NovoComCliente(*t);
    // With a 14-digit document the operation marked 'N' for sales to persons appears as well.
    // Sorted as text, 213 comes before 9003.
    EXPECT_EQ(operacoes(*t), QStringList({QStringLiteral("213"), QStringLiteral("9003")}));
}

// The same button handler checks differently by sender and by kind of collection: a typed boleto
// and any choice from the list go through the commission check, another typed kind does not.
TEST_F(FormPVCBCabecalhoTest, CobrancaDigitadaOuEscolhida)
{
    // SetUp leaves this at 'N'. With 'C' the commission has to be set up for the representative's
    // category and the collection type, and SetUp has emptied that table.
    ExecutaSQL(QStringLiteral("update rca set rca_tipo_comissao = 'C'"));
    const QString semComissao = QStringLiteral(
        "Este tipo de cobrança não pode ser vendido enquanto não se configurar a comissão para a "
        "categoria deste R.C.A. e deste tipo de cobrança!");
    auto t = Abre();
    NovoComCliente(*t);
    Campo(*t, "pvplpgcod", TFixtureVendas::PlanoColuna3);
    // "BO" typed: the boleto's minimum, then the commission.
    Campo(*t, "pvtccod", 2);
    Responde(QStringLiteral("Valor mínimo para boleto: 02,50"));
    // The two replies are used in the order in which they are queued, so the boleto's minimum has
    // to be shown before the commission's refusal. The minimum of 2,50 comes from the client's
    // row.
    Responde(semComissao);
    t->bbTCClick(t->DBEdit6);
    EXPECT_EQ(Codigo(*t, "pvtccod"), 0);
    // Another kind typed: no commission check.
    Campo(*t, "pvtccod", 1);
    t->bbTCClick(t->DBEdit6);
    EXPECT_EQ(Codigo(*t, "pvtccod"), 1);
    // The same chosen from the list: checked.
    QStringList listados;
    Lista(listados, 1);
    Responde(semComissao);
    t->bbTCClick(t->bbTC);
    // Type 1 was accepted when typed a moment ago and is now emptied when chosen from the list, so
    // the way of entry decides, not the type.
    EXPECT_EQ(Codigo(*t, "pvtccod"), 0);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The same change of plan is answered once with yes and once with no. Either way the line keeps
// its 10 % off; only the table value it is counted from differs.
TEST_F(FormPVCBCabecalhoTest, TrocaDePlanoRecalculaALinha)
{
    for (TModalResult resposta : {mrYes, mrNo}) {
        SCOPED_TRACE(resposta == mrYes ? "Sim" : "Não");
        auto t = Abre();
        NovoComCliente(*t);
        // The demo basket at 60,00 in plan 1, 10 % off.
        LancaCesta(*t, 2, 60, 54);
        Campo(*t, "pvplpgcod", TFixtureVendas::PlanoColuna3);
        Responde(QStringLiteral("Deseja recalcular os preços dos itens de acordo com o plano de "
                                "pagamento selecionado?"),
                 resposta);
        t->bbPPClick(t->DBEdit7);
        // With yes, 60,00 × 1.035 = 62,10, sold at 62,10 × 0.9 = 55,89. Two baskets make an order
        // of 111,78 and a discount of 12,42. With no, the values stay at 60,00 and 54,00, giving
        // 108,00 and 12,00.
        const double tabela = resposta == mrYes ? 62.1 : 60; // × 1.035 in column 3
        EXPECT_NEAR(t->QueryPVICB->FieldByName(QStringLiteral("pvivltab")).AsFloat(), tabela,
                    0.0001);
        EXPECT_NEAR(t->QueryPVICB->FieldByName(QStringLiteral("pvivlven")).AsFloat(), tabela * 0.9,
                    0.0001);
        EXPECT_NEAR(t->QueryPVICB->FieldByName(QStringLiteral("pvivltotal")).AsFloat(), tabela * 2,
                    0.001);
        EXPECT_EQ(t->EditTotal->Text(),
                  resposta == mrYes ? QStringLiteral("111,78") : QStringLiteral("108,00"));
        EXPECT_NEAR(t->QueryPV->FieldByName(QStringLiteral("pvvldesc")).AsFloat(), tabela * 0.2,
                    0.001);
        // Drops the order before the screen is destroyed, since it was never saved.
        t->QueryPV->Cancel();
    }
}

// The header's fields are checked one at a time, each with its own message. Within a case all the
// others are valid, so the message can only come from the one that was changed.
TEST_F(FormPVCBCabecalhoTest, ChecagemDoCabecalho)
{
    auto t = Abre();
    t->tbNovoClick(nullptr);
    struct Caso
    {
        const char *campo;
        Variant valor;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"pvrcaparcod", Variant::Null(), "Informe o R.C.A.."},
        {"pvcliparcod", Variant::Null(), "Informe o Cliente."},
        {"pvdtprog", Variant::Null(), "Informe a Data de Programação."},
        {"pvplpgcod", Variant::Null(), "Informe o Plano de Pagamento."},
        {"pvplpgcod", 3, "Prazo maior que o permitido."},
        {"pvopnfcod", Variant::Null(), "Informe a Operação da Nota Fiscal."},
    };
    // Every round first writes the valid values again and then spoils one field. Without the
    // refill, the first empty field would go on answering for all later cases.
    for (const Caso &c : casos) {
        Campo(*t, "pvrcaparcod", TFixtureVendas::Vendedor);
        Campo(*t, "pvcliparcod", Cliente);
        Campo(*t, "pvdtprog", QDateTime::currentDateTime());
        Campo(*t, "pvplpgcod", TFixtureVendas::PlanoColuna3);
        Campo(*t, "pvopnfcod", 213);
        Campo(*t, c.campo, c.valor);
        EsperaMensagem(QString::fromUtf8(c.mensagem));
        EXPECT_FALSE(t->CabecalhoValido()) << c.mensagem;
    }
    // The last case left the operation empty. With it filled in again the header is complete and
    // the check passes without a message.
    Campo(*t, "pvopnfcod", 213);
    EXPECT_TRUE(t->CabecalhoValido());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The information pages: the statement without a client is empty and with one lists the open
// titles; the seller's debit and credit; the purchase history shows real invoices only, each
// with its own items (two invoices not numbered yet keep theirs apart), an item of quantity 0
// with a unit value of 0.
TEST_F(FormPVCBCabecalhoTest, PaginasDeInformacao)
{
    auto t = Abre();
    t->tbNovoClick(nullptr);
    t->PageControl1->SetActivePage(t->tsExtrato);
    // The handler is called directly after the page is set, as it is the step that loads the
    // page's data.
    t->PageControl1Change(t->PageControl1);
    // Without a client the query is still opened, only with no rows, so the grid has its columns
    // and nothing from another client.
    EXPECT_TRUE(t->QueryExt->Active());
    EXPECT_TRUE(t->QueryExt->IsEmpty());

    // One title is 5 days overdue, worth 80, and one is due in 25 days, worth 120. Both are open
    // and have to be listed, but only the first has a delay and an overdue value.
    ExecutaSQL(QStringLiteral("insert into doc (docempparcod, doctipo, docsta, docdevparcod, "
                              "doctccod, docdvenc, docdlan, docv) values (1, 'CRC', 'LA', 20, 1, "
                              "current_date - 5, current_date - 35, 80), (1, 'CRC', 'LA', 20, 1, "
                              "current_date + 25, current_date - 5, 120)"));
    Campo(*t, "pvcliparcod", Cliente);
    t->ValidarClientePedido();
    // Leaves the page and comes back, as a user would, so that the statement is loaded for the
    // client who has been typed in the meantime.
    t->PageControl1->SetActivePage(t->tsPedido);
    t->PageControl1->SetActivePage(t->tsExtrato);
    t->PageControl1Change(t->PageControl1);
    ASSERT_EQ(t->QueryExt->RecordCount(), 2);
    EXPECT_EQ(t->QueryExt->FieldByName(QStringLiteral("atraso")).AsInteger(), 5);
    EXPECT_EQ(t->QueryExt->FieldByName(QStringLiteral("vencido")).DisplayText(),
              QStringLiteral("80,00"));
    t->resize(1010, 690);
    QCoreApplication::processEvents();
    EXPECT_TRUE(t->grab().save(QDir::current().filePath(QStringLiteral("FormPVCB_extrato.png"))));

    // The seller's balance: a credit of 150,00 and no open order.
    ExecutaSQL(QStringLiteral("update rca set rca_d_debcred = current_date - 30 where rcaparcod "
                              "= 10"));
    // The credit of 200 less the debit of 50 gives the balance of 150,00. With no open order
    // nothing is taken from it, so the forecast is the same amount and the order's own edit stays
    // hidden.
    ExecutaSQL(QStringLiteral("insert into rcamv (rcamvempparcod, rcamvrcaparcod, rcamvsta, "
                              "rcamvdtlanc, rcamvvalor, rcamvnatureza) values (1, 10, 'A', "
                              "current_date, 200, 'C'), (1, 10, 'A', current_date, 50, 'D')"));
    t->PageControl1->SetActivePage(t->tsDebCred);
    t->PageControl1Change(t->PageControl1);
    EXPECT_EQ(t->EditAcumulado->Text(), QStringLiteral("150,00"));
    EXPECT_EQ(t->EditPrevisto->Text(), QStringLiteral("150,00"));
    EXPECT_EQ(t->EditPedido->Text(), QStringLiteral("0,00"));
    // isVisibleTo asks whether the edit itself is hidden within the form, whatever the state of
    // the form's own window.
    EXPECT_FALSE(t->EditPedido->isVisibleTo(t.get()));

    // Two invoices not numbered yet of one series, the first with an item of quantity 0, and a
    // work copy (key below 1) that is no purchase.
    ExecutaSQL(QStringLiteral(
        "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfvl, "
        "nfdtemi, nftccod, nfplpgcod) values (9601, 1, 20, 0, '1', 213, 'FT', 30, now() - "
        "interval '1 day', 1, 1), (9602, 1, 20, 0, '1', 213, 'FT', 40, now(), 1, 1), (-7, 1, 20, "
        "0, '1', 213, 'DG', 99, now(), 1, 1)"));
    // The work copy gets an item as well, so it would show up in full if the filter on the key
    // failed. Items are tied to the invoice's key, as the number is 0 on both invoices.
    ExecutaSQL(
        QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, nfivl) values "
                       "(9601, 1, 510, 0, 0), (9601, 2, 511, 2, 30), (9602, 1, 514, 4, 40), "
                       "(-7, 1, 510, 1, 99)"));
    t->PageControl1->SetActivePage(t->tsHistorico);
    t->PageControl1Change(t->PageControl1);
    QStringList notas;
    for (t->QueryNF->First(); !t->QueryNF->Eof(); t->QueryNF->Next())
        notas << t->QueryNF->FieldByName(QStringLiteral("nfcod")).AsString();
    // The newest invoice comes first: 9602 was issued now and 9601 a day earlier. The copy with
    // key −7 is missing.
    EXPECT_EQ(notas, QStringList({QStringLiteral("9602"), QStringLiteral("9601")}));
    // Reads the items of the invoice the history stands on. Sorting them makes the comparison
    // independent of the order in which they are returned.
    auto itens = [&t] {
        QStringList l;
        for (t->QueryNFI->First(); !t->QueryNFI->Eof(); t->QueryNFI->Next())
            l << t->QueryNFI->FieldByName(QStringLiteral("procod")).AsString() + QLatin1Char(' ') +
                     t->QueryNFI->FieldByName(QStringLiteral("v_un")).DisplayText();
        l.sort();
        return l;
    };
    t->QueryNF->First();
    EXPECT_EQ(itens(), QStringList({QStringLiteral("514 10,00")}));
    t->QueryNF->Next();
    // Stepping to the other invoice loads its items. The unit value is the item's value over its
    // quantity, 30 / 2 = 15,00, and for quantity 0 it is shown as 0,00 instead of failing.
    EXPECT_EQ(itens(), QStringList({QStringLiteral("510 0,00"), QStringLiteral("511 15,00")}));
    // Without a client the history is empty too.
    Campo(*t, "pvcliparcod", Variant::Null());
    t->PageControl1Change(t->PageControl1);
    EXPECT_TRUE(t->QueryNF->IsEmpty());
    EXPECT_TRUE(t->QueryNFI->IsEmpty());
    t->QueryPV->Cancel();
}

// The header with a client chosen: its data, the read-only status and entry date, the memos
// typing in capitals and the value edits taking a number only; saved as an image.
TEST_F(FormPVCBCabecalhoTest, CabecalhoComClienteETeclas)
{
    auto t = Abre();
    t->tbNovoClick(nullptr);
    Campo(*t, "pvcliparcod", Cliente);
    t->bbCliClick(t->DBEdit4); // the code typed and left
    EXPECT_EQ(t->EditCliDes->Text(), QStringLiteral("CLIENTE UM"));
    EXPECT_EQ(t->EditCNPJCPFDes->Text(), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(t->EditClides2->Text(), t->EditCliDes->Text());
    EXPECT_EQ(t->DBEdit21->Text(), QStringLiteral("AA"));
    // Status and entry date are set by the screen, so the user can see them but not type over
    // them.
    for (TDBEdit *e : {t->DBEdit21, t->DBEdit3})
        EXPECT_TRUE(e->ReadOnly()) << e->Name().toStdString();
    EXPECT_TRUE(t->sbCli->Enabled());
    // One key press and what should be left of it. A null character in the second field means that
    // the key is swallowed.
    struct Tecla
    {
        QWidget *controle;
        QChar digitada, aceita;
    };
    auto *frete = t->DBEditFrete;
    // The edit already holds a comma, so a second one has to be refused while a digit is still
    // taken.
    frete->SetText(QStringLiteral("1,5"));
    // The memos turn letters into capitals without accents and drop the apostrophe. The value
    // edits take digits, refuse letters and the minus sign, and turn a point into the decimal
    // comma.
    const Tecla teclas[] = {
        {t->MemoObsPed, u'a', u'A'},    {t->MemoObsMap, QChar(0xE9), u'E'},
        {t->MemoObsNF, u'\'', QChar()}, {frete, u'7', u'7'},
        {frete, u',', QChar()},         {frete, u'x', QChar()},
        {t->EditVlDesc, u'-', QChar()}, {t->EditVlDesc, u'.', u','},
    };
    for (const Tecla &k : teclas) {
        QChar c = k.digitada;
        // The table keeps plain widgets, while the key event belongs to the platform's control
        // base, so each one is cast across. The two ASSERTs stop before a missing handler is
        // called.
        auto *controle = dynamic_cast<TControl *>(k.controle);
        ASSERT_TRUE(controle);
        ASSERT_TRUE(controle->OnKeyPress);
        // The handler receives the character by reference and changes it in place; the value it
        // leaves is the result compared below.
        controle->OnKeyPress(k.controle, c);
        EXPECT_EQ(c, k.aceita) << k.controle->objectName().toStdString() << " "
                               << QString(k.digitada).toStdString();
    }
    t->resize(1010, 690);
    QCoreApplication::processEvents();
    EXPECT_TRUE(t->grab().save(QDir::current().filePath(QStringLiteral("FormPVCB_cabecalho.png"))));
    t->QueryPV->Cancel();
    // Once the order is cancelled, the registration button goes back to disabled, as it belongs to
    // an order being entered.
    EXPECT_FALSE(t->sbCli->Enabled());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "+" opens the client registration; pressed again while it is open on a new order, the client
// typed is cleared (the user registers it there). Without the registration built: the screen's
// unavailable text.
TEST_F(FormPVCBCabecalhoTest, BotaoCadastroDeCliente)
{
    // Empties the list of registered screens, so the first press finds no client registration,
    // whatever an earlier test registered.
    LimpaRegistroTelas();
    auto t = Abre();
    NovoComCliente(*t);
    Responde(QStringLiteral("Tela ainda não disponível nesta versão."));
    t->sbCliClick(t->sbCli);
    EXPECT_EQ(Codigo(*t, "pvcliparcod"), Cliente);

    // From here on the button can open the form. Three presses are compared in all: not
    // registered, opened for the first time, and already open.
    RegistraTela(QStringLiteral("formcli"), FormCli);
    t->sbCliClick(t->sbCli);
    ASSERT_FALSE(FormCli.isNull());
    EXPECT_EQ(Codigo(*t, "pvcliparcod"), Cliente); // it was not open yet
    // On the second press the form already exists, and this is what makes the screen empty the
    // client and its description.
    t->sbCliClick(t->sbCli);
    EXPECT_EQ(Codigo(*t, "pvcliparcod"), 0);
    EXPECT_EQ(t->EditCliDes->Text(), QString());
    FormCli->Close();
    // The form is held by a global pointer, so it is destroyed here and the registry is emptied
    // again. Otherwise the next test would start with the form already open.
    delete FormCli.data();
    LimpaRegistroTelas();
    t->QueryPV->Cancel();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// ---- The basket line's entry --------------------------------------------------------------

// The line's checks in order, as a table: the first failure wins.
TEST(ValidaItemCesta, RegrasEmOrdem)
{
    struct Caso
    {
        const char *nome;
        // Receives both the typed values and the rules, as some refusals depend on a setting and
        // others only on what was typed.
        std::function<void(TItemCestaDigitado &, TRegrasItemCesta &)> muda;
        const char *texto; // the refusal's start; nullptr: accepted
        TFocoItemCesta foco;
    };
    using I = TItemCestaDigitado;
    using R = TRegrasItemCesta;
    // A negative discount is an increase: −3 on a table value of 100 goes past the maximum of 2 %,
    // so the text gives 102,00 as the ceiling and 90,00, 10 % below the table, as the floor.
    // Exactly −2 is accepted. With a stock of 50, a quantity of 60 is refused under the stock
    // lock, with a different text and focus for an operation of status "C".
    const Caso casos[] = {
        {"aceita", [](I &, R &) {}, nullptr, TFocoItemCesta::Nenhum},
        {"sem produto", [](I &i, R &) { i.Produto.clear(); }, "Informe o produto.",
         TFocoItemCesta::Produto},
        {"sem embalagem", [](I &i, R &) { i.Embalagem.clear(); }, "Informe a embalagem de venda.",
         TFocoItemCesta::Produto},
        {"sem valor", [](I &i, R &) { i.VlProduto = QStringLiteral("0,00"); },
         "Este produto está sem valor para venda. Escolha outro produto.", TFocoItemCesta::Produto},
        {"nem venda nem desconto",
         [](I &i, R &) {
             i.VlVenda.clear();
             i.DescAplicado.clear();
         },
         "Informe o valor ou o desconto do produto.", TFocoItemCesta::Venda},
        {"aumento de 3 com máximo 2", [](I &i, R &) { i.DescAplicado = QStringLiteral("-3"); },
         "Aumento não permitido.\r\nVl. Min. : 90,00\r\nVl. Max. : 102,00",
         TFocoItemCesta::Desconto},
        {"aumento de 2", [](I &i, R &) { i.DescAplicado = QStringLiteral("-2"); }, nullptr,
         TFocoItemCesta::Nenhum},
        {"trava de estoque",
         [](I &i, R &r) {
             i.Qtde = QStringLiteral("60");
             r.TravaSemEstoque = true;
         },
         "Essa quantidade é maior que a quantidade disponivel.", TFocoItemCesta::Nenhum},
        {"trava, operação C: estoque insuficiente",
         [](I &i, R &r) {
             i.Qtde = QStringLiteral("60");
             r.TravaSemEstoque = true;
             r.StatusOperacao = QStringLiteral("C");
         },
         "Estoque insuficiente!", TFocoItemCesta::Qtde},
        {"fração sem quantidade fracionada", [](I &i, R &) { i.Qtde = QStringLiteral("1,5"); },
         "O sistema está configurado para utilizar somente quantidades inteiras.",
         TFocoItemCesta::Qtde},
        {"fração permitida",
         [](I &i, R &r) {
             i.Qtde = QStringLiteral("1,5");
             r.QtdeFracionada = true;
         },
         nullptr, TFocoItemCesta::Nenhum},
        {"quantidade vazia", [](I &i, R &) { i.Qtde.clear(); },
         "A quantidade deve ser maior que zero!", TFocoItemCesta::Qtde},
        {"sem estoque", [](I &i, R &) { i.Estoque = QStringLiteral("0"); },
         "Este produto precisa ter estoque!", TFocoItemCesta::Qtde},
        {"sem estoque com cortes",
         [](I &i, R &r) {
             i.Estoque = QStringLiteral("0");
             r.UsaCortes = true;
         },
         nullptr, TFocoItemCesta::Nenhum},
        {"outra cesta", [](I &, R &r) { r.TemLinha = true; },
         "O pedido cesta Básica pode possuir apenas uma cesta.", TFocoItemCesta::Produto},
        {"a mesma cesta",
         [](I &, R &r) {
             r.TemLinha = true;
             r.LinhaDoMesmoItem = true;
         },
         nullptr, TFocoItemCesta::Nenhum},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The accepted entry: product, packaging, table and sale values of 100,00, no discount
        // typed, quantity 1, stock 50, largest discount 10 % and largest increase 2 %. It is built
        // anew for each case, since the validation writes into it.
        TItemCestaDigitado item{QStringLiteral("520"),
                                QStringLiteral("5201"),
                                QStringLiteral("100,00"),
                                QStringLiteral("100,00"),
                                QString(),
                                QStringLiteral("1"),
                                QStringLiteral("50"),
                                QStringLiteral("10,00"),
                                QStringLiteral("2,00")};
        TRegrasItemCesta regras;
        regras.StatusOperacao = QStringLiteral("G");
        c.muda(item, regras);
        const TRecusaItemCesta r = ValidaItemCesta(item, regras);
        // The result converts to true when there is a refusal. An accepted case ends here, as it
        // has no text or focus to compare.
        if (!c.texto) {
            EXPECT_FALSE(r) << r.Texto.toStdString();
            continue;
        }
        // Only the beginning is compared, so a case may give just the part of the message that
        // identifies the rule.
        EXPECT_TRUE(r.Texto.startsWith(QString::fromUtf8(c.texto))) << r.Texto.toStdString();
        EXPECT_EQ(r.Foco, c.foco);
    }
    // The emptied edits come back as the screen shows them.
    TItemCestaDigitado vazio{QStringLiteral("520"),
                             QStringLiteral("5201"),
                             QStringLiteral("100,00"),
                             QStringLiteral("90,00"),
                             QString(),
                             QString(),
                             QStringLiteral("5"),
                             QString(),
                             QString()};
    // The item is passed by reference and corrected in place, so the result is not needed here.
    // The empty quantity becomes "0" even though an entry with a quantity of zero is refused.
    ValidaItemCesta(vazio, TRegrasItemCesta());
    EXPECT_EQ(vazio.DescAplicado, QStringLiteral("0"));
    EXPECT_EQ(vazio.Qtde, QStringLiteral("0"));
}

// The screen's entry on product 520 (table 100, largest discount 10 %, increase 2 %, stock
// 50), sold in two packagings: 5201 (bar code 789000000001) and 5202 (789000000002).
class FormPVCBItensTest : public FormPVCBCabecalhoTest
{
protected:
    void SetUp() override
    {
        FormPVCBCabecalhoTest::SetUp();
        // The product stays in the database between tests, so it is inserted by the first one
        // only.
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from pro where procod = 520"))) {
            TFixtureVendas(dbvux()).Produto(
                {520,
                 QStringLiteral("CESTA MEDIA"),
                 QStringLiteral("R520"),
                 QStringLiteral("10063021"),
                 100,
                 10,
                 2,
                 50,
                 0,
                 {{5201, QStringLiteral("UNIDADE"), 1, 0, QStringLiteral("789000000001"), true},
                  {5202, QStringLiteral("FARDO"), 2, 0, QStringLiteral("789000000002"), true}}});
            // Application 90 is "CB", which makes the screen treat the product as a basket. The
            // gross weight of 2.5 belongs to packaging 5201 and gives the total weight of 7,5 for
            // three units.
            ExecutaSQL(QStringLiteral("update est set estappcod = 90 where estprocod = 520"));
            ExecutaSQL(QStringLiteral("update uve_base set uvepesobruto = 2.5 where uvecod = "
                                      "5201"));
        }
    }

    // The code typed in the product edit and left (with a packaging already chosen, as a list
    // or the grid leaves it).
    static void Digita(TFormPVCB &t, const QString &codigo, int embalagem = 0)
    {
        t.EditProCod->SetText(codigo);
        // Filled before the exit handler runs. With the packaging known, the handler does not have
        // to open the search, although product 520 has two of them.
        if (embalagem > 0)
            t.EditUVECod->SetText(QString::number(embalagem));
        t.EditProCodExit(t.EditProCod);
    }

    static void Enter(TFormPVCB &t, const QString &qtde)
    {
        t.EditQtde->SetText(qtde);
        // The handler takes the character by reference, so the key has to be a variable. The
        // carriage return is what makes it check the entry and post the line.
        QChar enter(u'\r');
        t.EditQtdeKeyPress(t.EditQtde, enter);
    }

    // The basket product search: chooses the row of that packaging (0: cancels).
    void Busca(int embalagem)
    {
        // Answers the search by acting on its grid. Cancelling goes through the Esc key (27) and
        // choosing through a double click, so the form's own handlers take part in both.
        dialogs.AnswerForm(QStringLiteral("TFormPVCBBuscaPro"), [embalagem](TForm &form) {
            // The cast to a reference throws if the form is of another class, so a wrong dialog
            // cannot be taken for the search.
            auto &b = dynamic_cast<TFormPVCBBuscaPro &>(form);
            if (embalagem <= 0) {
                QChar esc(27);
                b.DBGridBKeyPress(b.DBGridB, esc);
                return mrCancel;
            }
            EXPECT_TRUE(b.QueryLoc->Locate(QStringLiteral("uvecod"), embalagem));
            b.DBGridBDblClick(b.DBGridB);
            return mrOk;
        });
    }

    // The text holds product, packaging, the three quantities, table value, sale value and total.
    // In "520 5201 3 3 3 100 90 300" the line is sold at 90 while its total stays at the table
    // value, 3 × 100. Reading it moves the dataset through all its rows.
    static QString Linha(TFormPVCB &t)
    {
        TQuery &l = *t.QueryPVICB;
        QStringList linhas;
        for (l.First(); !l.Eof(); l.Next())
            linhas << QStringList{l.FieldByName(QStringLiteral("pviprocod")).AsString(),
                                  l.FieldByName(QStringLiteral("pviuvecod")).AsString(),
                                  l.FieldByName(QStringLiteral("pviqtde")).AsString(),
                                  l.FieldByName(QStringLiteral("pviqtdeate")).AsString(),
                                  l.FieldByName(QStringLiteral("pviqtdeatecar")).AsString(),
                                  l.FieldByName(QStringLiteral("pvivltab")).AsString(),
                                  l.FieldByName(QStringLiteral("pvivlven")).AsString(),
                                  l.FieldByName(QStringLiteral("pvivltotal")).AsString()}
                          .join(QLatin1Char(' '));
        return linhas.join(QStringLiteral(" | "));
    }
};

// A line through the search (two packagings), the order's 10 % discount spread into it and
// kept when the line is altered, the discount limits, another packaging refused, the line
// deleted through the existing-line question.
TEST_F(FormPVCBItensTest, LinhaDescontoDoPedidoEAlteracao)
{
    auto t = Abre();
    NovoComCliente(*t);
    // Queued before the code is typed, since leaving the edit opens the search at once: two
    // packagings fit the code.
    Busca(5201);
    Digita(*t, QStringLiteral("520"));
    EXPECT_EQ(t->EditUVECod->Text(), QStringLiteral("5201"));
    EXPECT_EQ(t->EditProDes->Text(), QStringLiteral("CESTA MEDIA"));
    EXPECT_EQ(t->EditVlProduto->Text(), QStringLiteral("100,00"));
    EXPECT_EQ(t->EditVlVenda->Text(), QStringLiteral("100,00"));
    EXPECT_EQ(t->EditQtde->Text(), QStringLiteral("1"));
    EXPECT_EQ(t->EditAppSigla->Text(), QStringLiteral("CB"));
    // A minus sign typed on the quantity is refused aloud, never dropped in silence.
    Responde(QStringLiteral("Não é permitido informar valor negativo."));
    QChar menos = u'-';
    // Called through the event, so it also proves that the edit has the handler attached. The
    // character comes back null after the message, and nothing is typed.
    t->EditQtde->OnKeyPress(t->EditQtde, menos);
    EXPECT_TRUE(menos.isNull());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    Enter(*t, QStringLiteral("3"));
    EXPECT_EQ(Linha(*t), QStringLiteral("520 5201 3 3 3 100 100 300"));
    EXPECT_EQ(t->EditProCod->Text(), QString()); // the entry cleared
    EXPECT_FALSE(t->DBEdit4->isEnabled());       // the client stays while a line is there
    // Three units of 2.5 each. Without a line the same panel goes back to 0 at the end of the
    // test.
    EXPECT_EQ(t->StatusBar1->Panels()[1].Text(), QStringLiteral("PESO TOTAL: 7,5"));

    // The enter handler runs before the text changes, as focus would make it. A value refused on
    // leaving is replaced by the one that was there on entering, which the limits below depend on.
    t->EditVlDescEnter(t->EditVlDesc);
    t->EditVlDesc->SetText(QStringLiteral("10"));
    t->EditVlDescExit(t->EditVlDesc);
    // The order's 10 % lowers the sale value from 100 to 90 while table value and total stay. The
    // order therefore shows 300,00 less 30,00, and the flexible balance drops by the same 30.
    EXPECT_EQ(Linha(*t), QStringLiteral("520 5201 3 3 3 100 90 300"));
    EXPECT_EQ(t->EditSubTotal->Text(), QStringLiteral("300,00"));
    EXPECT_EQ(t->EditTotal->Text(), QStringLiteral("270,00"));
    EXPECT_DOUBLE_EQ(t->QueryPV->FieldByName(QStringLiteral("pvvldesc")).AsFloat(), 30);
    EXPECT_EQ(t->EditFlexDisponivel->Text(),
              FormatFloat(QStringLiteral("#,##0.00"), t->SaldoFlexivel - 30));

    // Altered: the current price comes back and the order's discount is spread again.
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    t->DBGrid2DblClick(t->DBGrid2);
    EXPECT_EQ(t->EditQtde->Text(), QStringLiteral("3"));
    // The edit shows 100,00 and not the stored 90, because the order's discount is not part of the
    // line's own price. Taking 90 as the price would apply the 10 % twice, down to 81.
    EXPECT_EQ(t->EditVlVenda->Text(), QStringLiteral("100,00"));
    Enter(*t, QStringLiteral("3"));
    EXPECT_EQ(Linha(*t), QStringLiteral("520 5201 3 3 3 100 90 300"));
    EXPECT_EQ(t->EditTotal->Text(), QStringLiteral("270,00"));
    EXPECT_EQ(t->EditVlDesc->Text(), QStringLiteral("10"));

    // The limits of the order's discount.
    t->EditVlDescEnter(t->EditVlDesc);
    t->EditVlDesc->SetText(QStringLiteral("100"));
    Responde(QStringLiteral("Só é possível conceder um desconto menor que 100%"));
    t->EditVlDescExit(t->EditVlDesc);
    EXPECT_EQ(t->EditVlDesc->Text(), QStringLiteral("10"));
    t->DBEdit17Enter(t->DBEdit17);
    // The whole value of the order, 3 × 100, which is one step too much. The handler shows the
    // limit and puts back the 30 held before.
    t->QueryPV->FieldByName(QStringLiteral("pvvldesc")).SetAsFloat(300);
    Responde(QStringLiteral("Só é possível conceder um desconto menor que o valor do pedido"));
    t->DBEdit17Exit(t->DBEdit17);
    EXPECT_DOUBLE_EQ(t->QueryPV->FieldByName(QStringLiteral("pvvldesc")).AsFloat(), 30);
    t->DBEdit17Enter(t->DBEdit17);
    // A discount typed as a value is turned into a percentage: 60 of 300 is 20 %, shown as
    // "20,00", and leaves 240,00 to pay.
    t->QueryPV->FieldByName(QStringLiteral("pvvldesc")).SetAsFloat(60);
    t->DBEdit17Exit(t->DBEdit17);
    EXPECT_EQ(t->EditVlDesc->Text(), QStringLiteral("20,00"));
    EXPECT_EQ(t->EditTotal->Text(), QStringLiteral("240,00"));

    // The same product in another packaging: one basket per order.
    Digita(*t, QStringLiteral("520"), 5202);
    EXPECT_EQ(t->EditEmbDes->Text(), QStringLiteral("FARDO"));
    EsperaMensagem(QStringLiteral("O pedido cesta Básica pode possuir apenas uma cesta."));
    Enter(*t, QStringLiteral("1"));
    // Packaging 5202 of the same product counts as another basket. The line count stays at 1, so
    // the refused entry neither joined nor replaced the first line.
    EXPECT_EQ(t->QueryPVICB->RecordCount(), 1);

    // Deleted: no line, no discount, the representative and client free again.
    t->GroupBox1Exit(t->GroupBox1);
    // On the existing-line question "no" means delete and "yes", used above, means alter. Deleting
    // asks once more, hence the two replies in this order.
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo);
    Responde(QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    t->DBGrid2DblClick(t->DBGrid2);
    EXPECT_EQ(t->QueryPVICB->RecordCount(), 0);
    EXPECT_EQ(t->EditVlDesc->Text(), QString());
    EXPECT_DOUBLE_EQ(t->QueryPV->FieldByName(QStringLiteral("pvvldesc")).AsFloat(), 0);
    // The client was locked while the line existed, and without one it can be changed again.
    EXPECT_TRUE(t->DBEdit4->isEnabled());
    EXPECT_EQ(t->StatusBar1->Panels()[1].Text(), QStringLiteral("PESO TOTAL: 0"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    t->QueryPV->Cancel();
}

// The search modes: a bar code of one packaging settles product and packaging; a reference of
// a product with two packagings opens the search; a bar code with a quote finds nothing and
// breaks nothing; a fractional quantity where the company allows it.
TEST_F(FormPVCBItensTest, ModosDeBuscaEQuantidadeFracionada)
{
    auto t = Abre();
    NovoComCliente(*t);
    // Each press moves to the next kind of search: from the product's code to its reference, then
    // to the bar code. The button's caption names the current one.
    t->bbsetaClick(t->bbseta);
    EXPECT_EQ(t->bbPro->Caption(), QStringLiteral("Ref."));
    // The reference fits both packagings, so the search opens. Cancelling it has to leave product
    // and packaging empty, with nothing half chosen.
    Busca(0);
    Digita(*t, QStringLiteral("R520"));
    EXPECT_EQ(t->EditProCod->Text(), QString());
    EXPECT_EQ(t->EditUVECod->Text(), QString());
    t->bbsetaClick(t->bbseta);
    EXPECT_EQ(t->bbPro->Caption(), QStringLiteral("C.B."));
    Busca(0);
    // The quote would end a text literal if the typed code were pasted into the SQL. The expected
    // outcome is simply that nothing matches and the search opens, to be cancelled.
    Digita(*t, QStringLiteral("78'9"));
    EXPECT_EQ(t->EditProCod->Text(), QString());
    // This bar code belongs to packaging 5202 alone, so no search is queued. Both codes are
    // settled directly.
    Digita(*t, QStringLiteral("789000000002"));
    EXPECT_EQ(t->EditProCod->Text(), QStringLiteral("520"));
    EXPECT_EQ(t->EditUVECod->Text(), QStringLiteral("5202"));
    EXPECT_EQ(t->EditEmbDes->Text(), QStringLiteral("FARDO"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    // The company's setting is changed on the open screen. Without it, a quantity of 1,5 is
    // refused by the line's check.
    t->UsaQtdeFrac = true;
    Enter(*t, QStringLiteral("1,5"));
    ASSERT_EQ(t->QueryPVICB->RecordCount(), 1);
    const double venda = t->QueryPVICB->FieldByName(QStringLiteral("pvivlven")).AsFloat();
    for (const char *c : {"pviqtde", "pviqtdeate", "pviqtdeatecar"})
        EXPECT_DOUBLE_EQ(t->QueryPVICB->FieldByName(QString::fromLatin1(c)).AsFloat(), 1.5) << c;
    // The total is expected in whole cents, rounded from 1.5 times the unit value, while the
    // quantity keeps its fraction in all three columns.
    EXPECT_DOUBLE_EQ(t->QueryPVICB->FieldByName(QStringLiteral("pvivltotal")).AsFloat(),
                     std::round(1.5 * venda * 100) / 100);
    t->QueryPV->Cancel();
}

// Without a representative or client the product is refused; a client without a price book
// gets no price, and the line is refused for its value.
TEST_F(FormPVCBItensTest, SemClienteOuSemLivro)
{
    auto t = Abre();
    t->tbNovoClick(nullptr);
    EsperaMensagem(QStringLiteral("Informe o cliente deste pedido"));
    Digita(*t, QStringLiteral("520"));
    EXPECT_EQ(t->EditProCod->Text(), QString());
    t->QueryPV->Cancel();

    // The client's price book and location are kept here and written back below, as the other
    // tests use the same client.
    const QString livro = Texto(QStringLiteral("select clilpcod from cli where cliparcod = 20"));
    ExecutaSQL(QStringLiteral("update cli set clilpcod = null where cliparcod = 20"));
    ExecutaSQL(QStringLiteral("delete from clilp where clilpcliparcod = 20"));
    const QString local = Texto(QStringLiteral("select cliloccod from cli where cliparcod = 20"));
    ExecutaSQL(QStringLiteral("update cli set cliloccod = null where cliparcod = 20"));
    // Confirms that no other source gives the client a book. Only then does the middle part make
    // sense, and the EXPECT after the restoring reports it if that was not so.
    const bool semLivro =
        RetornaValorSQL(QStringLiteral("select f_livro_do_cliente(20, 1)")).AsInteger() == 0;
    if (semLivro) {
        NovoComCliente(*t);
        // The packaging is given, so no search opens and the price is the only thing missing.
        Digita(*t, QStringLiteral("520"), 5201);
        EXPECT_EQ(t->EditVlProduto->Text(), QStringLiteral("0,00"));
        EsperaMensagem(
            QStringLiteral("Este produto está sem valor para venda. Escolha outro produto."));
        Enter(*t, QStringLiteral("1"));
        EXPECT_TRUE(t->QueryPVICB->IsEmpty());
        t->QueryPV->Cancel();
    }
    // An empty text is turned back into null by nullif before the cast, as it could not be cast to
    // an integer.
    ExecutaSQL(QStringLiteral("update cli set clilpcod = cast(nullif(:0, '') as integer) where "
                              "cliparcod = 20"),
               livro);
    ExecutaSQL(QStringLiteral("update cli set cliloccod = cast(nullif(:0, '') as integer) where "
                              "cliparcod = 20"),
               local);
    EXPECT_TRUE(semLivro) << "o cliente ainda tem livro";
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "Importar Proposta": proposal 3100 of the client (plan 2, collection type 1, basket 520 at
// 100 less 5 %), its production order 88 producing 3 baskets of 2 × 510 and 10 × 511.
class FormPVCBImportacaoTest : public FormPVCBItensTest
{
protected:
    void SetUp() override
    {
        FormPVCBItensTest::SetUp();
        // Orders that name a production order are deleted first, or 88 and 89 would already be
        // taken by an earlier test. The client's representative is set again because one test
        // empties it. Order 90 has a status other than 'PD', so the list should leave it out. The
        // raw materials of 88, 2 × 10 + 10 × 7.5, add up to the proposal's sale value of 95.
        for (const char *sql :
             {"delete from pv where pvcbopcod is not null", "delete from cbprop",
              "update cli set clircaparcod = 10 where cliparcod = 20",
              "insert into cbprop (cbpropcod, cbpropdes, cbpropsta, cbpropcadusuparcod, "
              "cbpropcliparcod, cbpropplpgcod, cbproptccod, cbpropcbprocod, cbpropvl, "
              "cbpropvlven, cbproppercdesc, cbpropobs, cbpropobssep, cbpropobsnf) values (3100, "
              "'CESTA PROPOSTA', 'A', 10, 20, 2, 1, 520, 100, 95, 5, 'OBS PEDIDO', 'OBS MAPA', "
              "'OBS NOTA')",
              "insert into op (opcod, opempparcod, opsta, opcbpropcod) values (88, 1, 'PD', "
              "3100), (89, 1, 'PD', 3100), (90, 1, 'AA', 3100)",
              "insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate) values (88, 520, 3, 3), "
              "(89, 520, 2, 2), (90, 520, 1, 1)",
              "insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, opimpqtde, opimpvl, "
              "opimppercdesc, opimpvlven) values (88, 520, 510, 2, 10, 0, 10), (88, 520, 511, 10, "
              "7.5, 0, 7.5), (89, 520, 510, 2, 10, 0, 10)"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // The production-order list: its orders listed, the one of `op` chosen (0: none).
    void ListaOrdens(QStringList &ordens, int op)
    {
        // Works as Lista does, but reads and locates by the column OP. The orders are appended to
        // the caller's list, so a list used twice has to be cleared in between if it is compared.
        dialogs.AnswerForm(QString(), [&ordens, op](TForm &form) -> TModalResult {
            auto *lista = dynamic_cast<TFormL *>(&form);
            if (!lista) {
                ADD_FAILURE() << "not a listing: " << form.metaObject()->className();
                return mrCancel;
            }
            TQuery &q = *lista->QueryLoc;
            for (q.First(); !q.Eof(); q.Next())
                ordens << q.FieldByName(QStringLiteral("OP")).AsString();
            if (op <= 0)
                return mrCancel;
            EXPECT_TRUE(q.Locate(QStringLiteral("OP"), op));
            lista->DBGridBDblClick(lista->DBGridB);
            return mrNone;
        });
    }
};

// The import fills the header through its steps, the memos and the line from the proposal;
// the save explodes the production order's raw materials. The list offers only produced orders
// no live order names.
TEST_F(FormPVCBImportacaoTest, ImportaESalva)
{
    auto t = Abre();
    QStringList ordens;
    ListaOrdens(ordens, 88);
    // Runs the whole import inside the click, including the listing queued above. Afterwards the
    // screen is in a new order that has not been saved.
    t->tbImportarOPClick(t->tbImportarOP);
    // The higher code comes first, and order 90 is absent because it has not been produced.
    EXPECT_EQ(ordens, QStringList({QStringLiteral("89"), QStringLiteral("88")}));
    ASSERT_TRUE(t->Editando()) << dialogs.LastShown().toStdString();
    EXPECT_EQ(Codigo(*t, "pvcbopcod"), 88);
    EXPECT_EQ(Codigo(*t, "pvrcaparcod"), 10);
    EXPECT_EQ(Codigo(*t, "pvcliparcod"), Cliente);
    EXPECT_EQ(Codigo(*t, "pvplpgcod"), 2);
    EXPECT_EQ(Codigo(*t, "pvtccod"), 1);
    EXPECT_EQ(t->EditCBPropCod->Text(), QStringLiteral("3100"));
    EXPECT_EQ(t->MemoObsPed->Text(), QStringLiteral("OBS PEDIDO"));
    EXPECT_EQ(t->MemoObsMap->Text(), QStringLiteral("OBS MAPA"));
    EXPECT_EQ(t->MemoObsNF->Text(), QStringLiteral("OBS NOTA"));
    // Three baskets at 100 less 5 % are sold at 95. The total of an imported line is 3 × 95 = 285,
    // at the sale value, where the typed line of the entry tests has it at the table value.
    EXPECT_EQ(Linha(*t), QStringLiteral("520 5201 3 3 3 100 95 285"));
    EXPECT_EQ(t->EditTotal->Text(), QStringLiteral("285,00"));
    // The composition: the production order's raw materials.
    t->QueryPVICBAfterScroll();
    EXPECT_TRUE(t->DBGrid5->Visible());
    EXPECT_FALSE(t->DBGrid6->Visible());
    // Two raw materials, and one basket of them is worth 2 × 10,00 + 10 × 7,50 = 95,00, the same
    // as the line's sale value.
    EXPECT_EQ(t->EditNumItens->Text(), QStringLiteral("2"));
    EXPECT_EQ(t->EditTotalCesta->Text(), QStringLiteral("95,00"));

    t->PageControl1->SetActivePage(t->tsItens);
    t->resize(1010, 690);
    QCoreApplication::processEvents();
    EXPECT_TRUE(t->grab().save(QDir::current().filePath(QStringLiteral("FormPVCB_itens.png"))));

    t->tbGravarClick(nullptr);
    ASSERT_FALSE(t->Editando()) << dialogs.LastShown().toStdString();
    const int pvcod = UltimoPedido();
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(' ', pvsta, pvcbopcod, pvobsped) from pv "
                                   "where pvcod = :0"),
                    pvcod),
              QStringLiteral("AA 88 OBS PEDIDO"));
    // Three baskets of 2 units make 6 of product 510, taken from the production order's raw
    // materials.
    EXPECT_TRUE(Itens(pvcod).startsWith(QStringLiteral("1 510 6 "))) << Itens(pvcod).toStdString();
    EXPECT_EQ(t->EditCBPropCod->Text(), QStringLiteral("3100"));
    t->PageControl1->SetActivePage(t->tsCesta);
    t->resize(1010, 690);
    QCoreApplication::processEvents();
    EXPECT_TRUE(t->grab().save(QDir::current().filePath(QStringLiteral("FormPVCB_cesta.png"))));

    // Order 88 is taken: the list offers 89 only; cancelled, no order.
    ordens.clear();
    ListaOrdens(ordens, 0);
    t->tbImportarOPClick(t->tbImportarOP);
    EXPECT_EQ(ordens, QStringList({QStringLiteral("89")}));
    EXPECT_FALSE(t->Editando());
    EXPECT_EQ(UltimoPedido(), pvcod);
    // Cancelling the list ends the import quietly, so no message is left waiting either.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A client without a main representative stops the import with its text and leaves no order.
TEST_F(FormPVCBImportacaoTest, ClienteSemRepresentantePrincipal)
{
    ExecutaSQL(QStringLiteral("update cli set clircaparcod = null where cliparcod = 20"));
    auto t = Abre();
    QStringList ordens;
    // Order 89 can be chosen from the list. The refusal comes only when the import reaches the
    // client of its proposal.
    ListaOrdens(ordens, 89);
    EsperaMensagem(QStringLiteral("RCA principal não informado no cadastro do cliente."));
    t->tbImportarOPClick(t->tbImportarOP);
    EXPECT_FALSE(t->Editando());
    EXPECT_TRUE(t->QueryPVICB->IsEmpty());
    EXPECT_EQ(t->EditCBPropCod->Text(), QString());
    // SetUp deleted every order with a production order, so a count of 0 shows that the import
    // stored nothing before it stopped.
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from pv where pvcbopcod is not null")),
              QStringLiteral("0"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Two stations import the same production order before either saves: the first save keeps it,
// the second is refused with the order that holds it and writes nothing.
TEST_F(FormPVCBImportacaoTest, DuasEstacoesImportandoAMesmaOrdem)
{
    // Two screens in the same process stand for the two stations. Both imports come before either
    // save, so the listing still offers order 89 to the second one.
    auto a = Abre();
    auto b = Abre();
    QStringList ordens;
    ListaOrdens(ordens, 89);
    a->tbImportarOPClick(a->tbImportarOP);
    ListaOrdens(ordens, 89);
    b->tbImportarOPClick(b->tbImportarOP);
    ASSERT_TRUE(a->Editando());
    ASSERT_TRUE(b->Editando());
    a->tbGravarClick(nullptr);
    ASSERT_FALSE(a->Editando()) << dialogs.LastShown().toStdString();
    const int pvcod = UltimoPedido();
    // The expected text needs the code of the order that won, so it can only be queued once the
    // first save is done.
    EsperaMensagem(QStringLiteral("Ordem de produção já importada no pedido: ") +
                   QString::number(pvcod));
    b->tbGravarClick(nullptr);
    EXPECT_TRUE(b->Editando());
    EXPECT_EQ(UltimoPedido(), pvcod);
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from pv where pvcbopcod = 89")),
              QStringLiteral("1"));
    b->QueryPV->Cancel();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// One workstation of the two-station test, run by it as a child process: on the parent's
// database it waits at the barrier, then saves the order ORVALEK_ESTACAO_PEDIDO with five
// baskets and prints "RESULTADO:" with "ok" or the error's text.
TEST(FormPVCBEstacao, Estacao)
{
    // In a normal run no station database is given, and the test is skipped. It does its work only
    // in the processes started by the two-station test.
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "uma estação do teste de duas estações, executada por ele";
    estacoes_teste::ConectaEstacao(banco);
    // The child process does not go through the fixture, so company and user of the session are
    // set here before the service uses them.
    DefineEmpresaSessao(TFixtureVendas::Empresa);
    Sessao.CodigoUsuario = TFixtureVendas::Vendedor;
    // The order is prepared before the barrier, so that what runs after it is the save alone and
    // the stations really overlap.
    TServicoGravacaoPVCB servico(
        PedidoCesta(qEnvironmentVariableIntValue("ORVALEK_ESTACAO_PEDIDO"), 5));
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraCesta);
    try {
        servico.Gravar(&servico);
        estacoes_teste::InformaResultado(QStringLiteral("ok"));
    } catch (const Exception &e) {
        // The error goes to the parent as the station's result, where it shows up in the
        // comparison with "ok" and tells which save failed and why.
        estacoes_teste::InformaResultado(e.Message());
    }
}

// Two workstations save two basket orders holding the same components at the same moment:
// both saves pass (the locks are taken in one order), and the reservation is the recount.
TEST_F(FormPVCBTest, DuasEstacoesGravandoCestasComOsMesmosComponentes)
{
    // The orders are created one after the other with 1 and 2 baskets. The stations then rewrite
    // them with 5 each, so the final quantities prove that the later saves took effect.
    const int a = TServicoGravacaoPVCB(PedidoCesta(0, 1)).Gravar(this);
    const int b = TServicoGravacaoPVCB(PedidoCesta(0, 2)).Gravar(this);
    const auto pedido = [](int pvcod) {
        return QMap<QString, QString>{
            {QStringLiteral("ORVALEK_ESTACAO_PEDIDO"), QString::number(pvcod)}};
    };
    // Three stations run: one for each order and a second one for order a, so the saves compete
    // for the same order as well as for the same components. The test name passed here has to
    // match the station's test.
    EXPECT_EQ(estacoes_teste::RodaEstacoes(QStringLiteral("FormPVCBEstacao.Estacao"), BarreiraCesta,
                                           {pedido(a), pedido(b), pedido(a)}),
              QStringList({QStringLiteral("ok"), QStringLiteral("ok"), QStringLiteral("ok")}));
    // Five baskets with 2 units of product 510 each give 10 in both orders.
    for (int pvcod : {a, b})
        EXPECT_TRUE(Itens(pvcod).startsWith(QStringLiteral("1 510 10 ")))
            << Itens(pvcod).toStdString();
    EXPECT_TRUE(ReservaEmDia());
    // Two orders of 5 baskets with 5 units each reserve 50. A save that overwrote the other's
    // reservation would leave a smaller number, and the station that repeated order a must not add
    // to it.
    EXPECT_EQ(Texto(QStringLiteral("select estqtderes from est where estprocod = 511 and "
                                   "estempparcod = 1")),
              QStringLiteral("50"));
}

} // namespace
