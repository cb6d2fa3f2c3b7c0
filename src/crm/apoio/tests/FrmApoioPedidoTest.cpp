// The order's entry on the customer-service screen's "Pedido" tab, driven through its controls
// on the sales fixture (company 1, seller 10 as agent and representative, client 20, products
// 100 with three packagings and 102 with one).
#include "core/forms/FormMens.h"
#include "core/tests/FormsTestSupport.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "crm/apoio/tests/FixtureApoio.h"
#include "platform/db/TDataSource.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "products/PrecoTabelaCanal.h"
#include "sales/FormExc.h"
#include "sales/RotinasPedido.h"
#include "testsupport/ImagemTela.h"
#include "testsupport/TestDatabase.h"

namespace {

// Drives the order entry of TFrmApoio through its own handlers and then compares the screen's
// controls, its datasets QueryPV and QueryPVI and the rows in the database. NovoPedido brings the
// screen to an order being inserted, with client, representative and plan set, and Linha or
// Produto then enter the lines as a user would. A message has to be scripted before the action
// that raises it, and a PendingAnswers of 0 afterwards shows that it really came up. Expected
// prices come from Preco, so no price is fixed here. Changes to shared rows are made with plain
// SQL, and several tests put them back at their end.
class FrmApoioPedidoTest : public PedidoApoioTelaTest
{
protected:
    void SetUp() override
    {
        // PedidoApoioTelaTest has no SetUp of its own, so a derived test must make both calls
        // itself: first the session and the registered screens, then PreparaPedidos with its own
        // statements.
        TelaApoioTest::SetUp();
        // The statements passed here run after the common ones, so a test starts with 500 of each
        // product in stock and estcecod 1; a test that needs other values changes them after this
        // point.
        PreparaPedidos({
            "update conf set conftravaprodutosemestoque = 'N', conf_lay_col_disp_pvi = 0",
        });
    }

    // A new attendance of client 20 with seller 10 and the plan of column 1.
    TFrmApoio &NovoPedido()
    {
        AbreFrmApoio(QStringLiteral("OR"));
        TFrmApoio &f = *FrmApoio;
        f.show();
        Clica(f.tbNovo);
        f.AbreCliente(F::Cliente);
        // Only the field is written here, so RCAEscolhido has to follow for the screen to take up
        // the representative; RestricaoSegueORepresentante checks RestricaoRCA after the same pair
        // of steps.
        f.QueryPV->FieldByName(QStringLiteral("pvparcod")).SetAsInteger(F::Vendedor);
        f.RCAEscolhido();
        // The plan goes straight into the field, without PlanoEscolhido, whose term check can show
        // a message and clear the plan again.
        f.QueryPV->FieldByName(QStringLiteral("pvppcod")).SetAsInteger(F::PlanoColuna1);
        f.PageControlPV->SetActivePage(f.TabSheetPV);
        // The reference is to the global screen, which TearDown deletes, so it stays good until
        // the end of the test body.
        return f;
    }

    // Reads the dataset's current row, so with several lines the caller must first Locate the one
    // it wants or walk through them.
    static double Valor(TDataSet *d, const char *campo)
    {
        return d->FieldByName(QString::fromLatin1(campo)).AsFloat();
    }

    static double Preco(int produto, int embalagem, int plano = F::PlanoColuna1)
    {
        // The price column is derived from the client and the plan, as the price depends on both.
        // Comparing with this routine checks that the screen passes the right channel, book,
        // column and representative, not the price rule itself.
        return RetornaPrecoItemTabela(QStringLiteral("TL"), F::Cliente, F::Livro,
                                      RetornaColunaPrecoPlano(F::Cliente, plano), produto,
                                      embalagem, plano, F::Vendedor, true);
    }

    // Each message answered with `resposta`, its text kept.
    void Mensagens(int n, TModalResult resposta = mrOk)
    {
        // Queues the answers in advance, so it must be called before the action that shows the
        // messages. The texts gather in mensagens in the order shown, and a test that counts them
        // per step has to clear the list first.
        for (int i = 0; i < n; ++i)
            dialogs.AnswerForm(QStringLiteral("TFormMens"), [this, resposta](TForm &mens) {
                mensagens << static_cast<TFormMens &>(mens).DialogText();
                return resposta;
            });
    }

    TScriptedDialogs dialogs;
    QStringList mensagens;
};

// The new order's defaults, and on its insert the company's series, the client's area and
// group, the sale type and the representative's supervisor, written by the built statement.
TEST_F(FrmApoioPedidoTest, NovoPedidoGravado)
{
    // The test does not set pvsupparcod itself, so the 30 read back at the end shows that the
    // supervisor was carried from the representative's row. The client's area 1 below serves the
    // same purpose for pv_av_codigo.
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (30, 'SUPERVISOR') on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into supervisor (sup_parcod) values (30) on conflict do "
                              "nothing"));
    ExecutaSQL(QStringLiteral("update rca set rcasupparcod = 30 where rcaparcod = 10"));
    ExecutaSQL(QStringLiteral("update cli set cli_av_codigo = 1 where cliparcod = 20"));
    TFrmApoio &f = NovoPedido();
    TQuery &pv = *f.QueryPV;
    EXPECT_EQ(pv.FieldByName(QStringLiteral("pvca")).AsString(), QStringLiteral("CC"));
    EXPECT_EQ(pv.FieldByName(QStringLiteral("pvopnfcod")).AsInteger(), 213);
    EXPECT_EQ(pv.FieldByName(QStringLiteral("pvacompanhamento")).AsString(), QStringLiteral("N"));
    EXPECT_FALSE(pv.FieldByName(QStringLiteral("pvdlanc")).IsNull());
    EXPECT_EQ(f.OperacaoPedido.TipoOperacao, QStringLiteral("VE"));
    // The dataset is posted directly instead of through "Gravar", so the client and the status are
    // filled in by hand.
    pv.FieldByName(QStringLiteral("pvcliparcod")).SetAsInteger(F::Cliente);
    pv.FieldByName(QStringLiteral("pvsta")).SetAsString(QStringLiteral("NC"));
    // Reading last_value does not draw a number from the sequence, but it has to happen before the
    // insert, which does.
    const int esperado =
        RetornaValorSQL(QStringLiteral("select last_value + 1 from seq_pv1")).AsInteger();
    pv.Post();
    pv.ApplyUpdates();
    pv.CommitUpdates();
    // The code is read from the dataset and not from the table, so the insert must also have
    // brought the generated number back into the screen's row.
    const int pvcod = pv.FieldByName(QStringLiteral("pvcod")).AsInteger();
    // Sequence numbers can be skipped, so a higher one is accepted: with last_value at 500, both
    // 501 and 502 pass.
    EXPECT_GE(pvcod, esperado);
    const Variant r = RetornaValorSQL(
        QStringLiteral("select pvca, pvopnfcod, pv_av_codigo, pvsupparcod, pv_tipo_venda, pvdesc, "
                       "pvempparcod from pv where pvcod = :0"),
        pvcod);
    // The columns arrive as an array in the order of the select; the test stops here rather than
    // index a value that is not one.
    ASSERT_TRUE(r.IsArray());
    EXPECT_EQ(r[0].AsString(), QStringLiteral("CC"));
    EXPECT_EQ(r[1].AsInteger(), 213);
    EXPECT_EQ(r[2].AsInteger(), 1);
    EXPECT_EQ(r[3].AsInteger(), 30);
    // The expected sale type is worked out at the server's clock, so the check does not depend on
    // the day the test runs.
    EXPECT_EQ(r[4].AsString(), TipoVendaApoio(F::Cliente, F::Empresa, DataHoraServidor()));
    EXPECT_DOUBLE_EQ(r[5].AsFloat(), 0);
    EXPECT_EQ(r[6].AsInteger(), F::Empresa);
    ExecutaSQL(QStringLiteral("delete from pv where pvcod = :0"), pvcod);
    ExecutaSQL(QStringLiteral("update rca set rcasupparcod = null where rcaparcod = 10"));
}

// Leaving the product code with a single-packaging product fills the line in at most 6 round
// trips, at RetornaPrecoItemTabela's price for channel "TL", the client's book and the plan's
// column; Enter writes the line, the totals and the weight.
TEST_F(FrmApoioPedidoTest, LinhaDeEmbalagemUnica)
{
    TFrmApoio &f = NovoPedido();
    // The counter is read just before and just after leaving the product code, so neither opening
    // the screen nor the query made by Preco further down is counted.
    const quint64 antes = dbvux().RoundTrips();
    Produto(f, QStringLiteral("102"));
    const quint64 viagens = dbvux().RoundTrips() - antes;
    EXPECT_LE(viagens, 6u);
    // No packaging was typed: 1021 is the product's single one and the screen filled it in by
    // itself.
    EXPECT_EQ(f.EditEmb->Text(), QStringLiteral("1021"));
    const double preco = Preco(102, 1021);
    // A price of 0 would let the total checks below pass without proving anything, since three
    // times 0 is still 0.
    ASSERT_GT(preco, 0);
    EXPECT_EQ(f.EditValor->Text(), FormatFloat(QStringLiteral("#0.00"), preco));
    EXPECT_EQ(f.EditVunvend->Text(), f.EditValor->Text());
    EXPECT_EQ(f.EditDesconto->Text(), QStringLiteral("0,00"));
    EXPECT_EQ(f.EditQtde->Text(), QStringLiteral("1"));
    f.EditQtde->SetText(QStringLiteral("3"));
    f.IncluiItem();
    ASSERT_EQ(f.QueryPVI->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(Valor(f.QueryPVI, "pviqtde"), 3);
    EXPECT_NEAR(Valor(f.QueryPV, "pvvt"), ArredondaDuasCasas(3 * preco), 1e-9);
    EXPECT_EQ(f.QueryPV->FieldByName(QStringLiteral("pvqtdetitens")).AsInteger(), 1);
    EXPECT_EQ(f.Edit2->Text(), FormatFloat(QStringLiteral("#,#0.00"), 3 * preco));
    EXPECT_TRUE(f.StatusBar1->Panels()[0].Text().startsWith(QStringLiteral("Qtde Itens: 1")));
    EXPECT_TRUE(f.Editcodpro->Text().isEmpty());
}

// Enter in Edit10 refuses a line as the line's checks say, with its text, and adds nothing.
TEST_F(FrmApoioPedidoTest, RecusasNaTela)
{
    TFrmApoio &f = NovoPedido();
    struct Caso
    {
        const char *nome;
        // Brings the entry controls to the state to be refused, starting from the cleared line;
        // the first case needs nothing, because an empty product code is already its condition.
        std::function<void()> prepara;
        const char *texto;
        QWidget *foco;
    };
    // The commission case stands last because it clears estcecod of product 102 in the database,
    // and that change would still be there for a case placed after it; the update after the loop
    // restores it.
    const Caso casos[] = {
        {"sem produto", [] {}, "Informe o produto.", f.Editcodpro},
        {"quantidade zero",
         [&] {
             Produto(f, QStringLiteral("102"));
             f.EditQtde->SetText(QStringLiteral("0"));
         },
         "A quantidade deve ser maior que zero!", f.EditQtde},
        {"desconto acima do limite",
         [&] {
             Produto(f, QStringLiteral("102"));
             f.EditDesconto->SetText(QStringLiteral("50"));
             f.EditDescontoExit(f.EditDesconto);
         },
         "Desconto não permitido.", f.EditDesconto},
        {"sem comissao",
         [&] {
             ExecutaSQL(QStringLiteral("update est set estcecod = null where estprocod = 102"));
             Produto(f, QStringLiteral("102"));
         },
         "Este produto não pode ser vendido enquanto não se configurar a comissão para a "
         "categoria deste R.C.A. e deste produto!",
         f.Editcodpro},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        mensagens.clear();
        // A refused line stays out of the order but may leave its text in the controls, so each
        // case starts by clearing them.
        f.LimpaItem();
        // Runs before the answer is queued, so the single message counted below is the one raised
        // by IncluiItem and not one from the preparation.
        c.prepara();
        Mensagens(1);
        f.IncluiItem();
        // Must hold before mensagens[0] is read; it also fails when a second check adds a message
        // of its own.
        ASSERT_EQ(mensagens.size(), 1);
        EXPECT_TRUE(mensagens[0].contains(QString::fromUtf8(c.texto)))
            << mensagens[0].toStdString();
        EXPECT_TRUE(f.QueryPVI->IsEmpty());
    }
    ExecutaSQL(QStringLiteral("update est set estcecod = 1"));
}

// A duplicate line: "mrAlterar" reprices at the current price with discount 0 and keeps the
// quantity; "mrExcluir" removes the line, its weight and its value.
TEST_F(FrmApoioPedidoTest, LinhaRepetida)
{
    // Gives the packaging a weight, so that PesoTotal is above zero and the weight checks below
    // can tell a kept line from a removed or doubled one.
    ExecutaSQL(QStringLiteral("update uve_base set uvepesobruto = 2 where uvecod = 1021"));
    TFrmApoio &f = NovoPedido();
    Linha(f, QStringLiteral("102"), QStringLiteral("4"), QStringLiteral("2"));
    ASSERT_EQ(f.QueryPVI->RecordCount(), 1);
    const double preco = Preco(102, 1021);
    // The 2 % discount is taken from the table price and rounded to cents: a price of 10.00 would
    // give 9.80.
    EXPECT_NEAR(Valor(f.QueryPVI, "pvivvate"), ArredondaDuasCasas(preco * 0.98), 1e-9);
    const double peso = f.PesoTotal;
    EXPECT_GT(peso, 0);

    // "mrAlterar": the current price, discount 0, the quantity kept.
    RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrYes);
    // Leaving the code of a product already in the order raises the question. The Yes queued above
    // brings the existing line back into the controls, which is why the quantity shows 4 without
    // being typed.
    Produto(f, QStringLiteral("102"));
    EXPECT_EQ(f.EditQtde->Text(), QStringLiteral("4"));
    EXPECT_EQ(f.EditVunvend->Text(), FormatFloat(QStringLiteral("#0.00"), preco));
    EXPECT_EQ(f.EditDesconto->Text(), QStringLiteral("0,00"));
    f.IncluiItem();
    // Still one line: Enter rewrites the existing line instead of adding a second one for the same
    // product and packaging.
    ASSERT_EQ(f.QueryPVI->RecordCount(), 1);
    EXPECT_NEAR(Valor(f.QueryPVI, "pvivvate"), preco, 1e-9);
    EXPECT_NEAR(Valor(f.QueryPV, "pvvt"), ArredondaDuasCasas(4 * preco), 1e-9);
    // The old weight of the line must be taken off before the new one is added; otherwise the
    // total would double here although the quantity did not change.
    EXPECT_NEAR(f.PesoTotal, peso, 1e-9);

    // "mrExcluir": line, weight and value gone.
    RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrNo);
    // The No queued above chooses removal, which then asks for confirmation. Both questions come
    // up inside the one Produto call, so both answers are queued before it.
    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    Produto(f, QStringLiteral("102"));
    EXPECT_TRUE(f.QueryPVI->IsEmpty());
    EXPECT_NEAR(Valor(f.QueryPV, "pvvt"), 0, 1e-9);
    EXPECT_NEAR(f.PesoTotal, 0, 1e-9);
    EXPECT_EQ(f.QueryPV->FieldByName(QStringLiteral("pvqtdetitens")).AsInteger(), 0);
    EXPECT_TRUE(f.Editcodpro->Text().isEmpty());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Three lines and 10 %: pvvt = table total − discount, the remainder on the first line; 100 %
// and a value discount not below the order refused with their texts, the old value back.
TEST_F(FrmApoioPedidoTest, DescontoGeral)
{
    TFrmApoio &f = NovoPedido();
    Linha(f, QStringLiteral("102"), QStringLiteral("3"));
    Linha(f, QStringLiteral("100"), QStringLiteral("7"), QString(), QStringLiteral("1001"));
    Linha(f, QStringLiteral("100"), QStringLiteral("1"), QString(), QStringLiteral("1002"));
    ASSERT_EQ(f.QueryPVI->RecordCount(), 3);
    // Taken from Edit2, which shows the total at table prices; this is the base for the percentage
    // and for the limits tested further down.
    const double tabela = ExtraiValor(f.Edit2->Text());
    // Entering the field comes before changing it, as it would for a user; the refusals below
    // depend on a previous value to go back to.
    f.Edit1->OnEnter(f.Edit1);
    f.Edit1->SetText(QStringLiteral("10"));
    f.Edit1Exit(f.Edit1);
    // With a table total of 250.00, 10 % gives a discount of 25.00 and leaves pvvt at 225.00.
    const double desconto = ArredondaDuasCasas(tabela * 0.10);
    EXPECT_NEAR(Valor(f.QueryPV, "pvdesc"), desconto, 1e-9);
    EXPECT_NEAR(Valor(f.QueryPV, "pvvt"), ArredondaDuasCasas(tabela - desconto), 1e-9);
    // Adds the lines up again from quantity and sale value. Three or seven units cannot always
    // share a discount in whole cents, so without the remainder placed on a line this sum would
    // drift from the header's total.
    double soma = 0;
    for (f.QueryPVI->First(); !f.QueryPVI->Eof(); f.QueryPVI->Next())
        soma += Valor(f.QueryPVI, "pviqtde") * Valor(f.QueryPVI, "pvivvate");
    EXPECT_NEAR(soma, tabela - desconto, 0.005);

    f.Edit1->OnEnter(f.Edit1);
    f.Edit1->SetText(QStringLiteral("100"));
    RespondeMensagemContendo(dialogs,
                             QStringLiteral("Só é possível conceder um desconto menor que 100%"));
    f.Edit1Exit(f.Edit1);
    // The refused 100 leaves the earlier percentage in place, so the order keeps the 10 % already
    // spread over its lines.
    EXPECT_EQ(f.Edit1->Text(), QStringLiteral("10"));

    f.DBEdit54->OnEnter(f.DBEdit54);
    // One above the table total is over the limit whatever the prices are. Field and text are both
    // set, because the test does not type into the control.
    f.QueryPV->FieldByName(QStringLiteral("pvdesc")).SetAsFloat(tabela + 1);
    f.DBEdit54->SetText(FormatFloat(QStringLiteral("0.00"), tabela + 1));
    RespondeMensagemContendo(
        dialogs, QStringLiteral("Só é possível conceder um desconto menor que o valor do pedido"));
    f.DBEdit54Exit(f.DBEdit54);
    EXPECT_NEAR(Valor(f.QueryPV, "pvdesc"), desconto, 1e-9);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A plan change answered Yes reprices every line at the new plan's price keeping each line's
// discount percentage.
TEST_F(FrmApoioPedidoTest, PlanoRecalculaMantendoDesconto)
{
    TFrmApoio &f = NovoPedido();
    // One line with a discount and one without, so that repricing is checked both for a percentage
    // to keep and for a sale value that must equal the new table price.
    Linha(f, QStringLiteral("102"), QStringLiteral("2"), QStringLiteral("3"));
    Linha(f, QStringLiteral("100"), QStringLiteral("1"), QString(), QStringLiteral("1001"));
    // A term the client may not take: refused, the plan cleared.
    f.QueryPV->FieldByName(QStringLiteral("pvppcod")).SetAsInteger(F::PlanoColuna3);
    RespondeMensagemContendo(dialogs, QStringLiteral("Prazo maior que o permitido."));
    f.PlanoEscolhido();
    EXPECT_TRUE(f.QueryPV->FieldByName(QStringLiteral("pvppcod")).IsNull());
    ASSERT_TRUE(f.QueryPVI->Locate(QStringLiteral("pviprocod"), Variant(102)));
    const double percentual = Valor(f.QueryPVI, "DescontoPerc");
    // The tolerance leaves room for a percentage worked back from a price in cents: 3 % off 10.05
    // is 9.7485, kept as 9.75, which is a discount of about 2.985 %.
    EXPECT_NEAR(percentual, 3, 0.05);
    // Accepted and answered Yes: repriced.
    f.QueryPV->FieldByName(QStringLiteral("pvppcod")).SetAsInteger(F::PlanoColuna3);
    // Called directly, since going through PlanoEscolhido would refuse this plan for the client
    // and clear it again.
    f.RecalculaPrecosPlano();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ASSERT_TRUE(f.QueryPVI->Locate(QStringLiteral("pviprocod"), Variant(102)));
    const double novo = Preco(102, 1021, F::PlanoColuna3);
    // If both plans had the same price, the checks below would pass even with nothing repriced.
    EXPECT_NE(novo, Preco(102, 1021));
    EXPECT_NEAR(Valor(f.QueryPVI, "pvivv"), novo, 1e-4);
    EXPECT_NEAR(Valor(f.QueryPVI, "DescontoPerc"), percentual, 0.01);
    ASSERT_TRUE(f.QueryPVI->Locate(QStringLiteral("pviprocod"), Variant(100)));
    EXPECT_NEAR(Valor(f.QueryPVI, "pvivvate"), Preco(100, 1001, F::PlanoColuna3), 1e-4);
}

// A representative with a product list sees only his products; after switching to one without
// a list he sees every product again.
TEST_F(FrmApoioPedidoTest, RestricaoSegueORepresentante)
{
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (11, 'VENDEDOR DOIS') on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into rca (rcaparcod, rcacrcod) values (11, 1) on conflict "
                              "do nothing"));
    // Has to be in the table before NovoPedido chooses representative 10; representative 11 gets
    // no row and therefore stands for one without a list.
    ExecutaSQL(QStringLiteral("insert into rcapro (rcaprorcaparcod, rcaproprocod) values (10, "
                              "100)"));
    TFrmApoio &f = NovoPedido();
    EXPECT_EQ(f.RestricaoRCA, F::Vendedor);
    auto produtos = [&f] {
        TQuery q(&dbvux());
        // The SQL is built again on each call from the screen's current context, so the same
        // lambda shows the products before and after the change of representative.
        q.SQL().SetText(SQLBuscaVarejo(TLookupVarejo::Produtos, 2, f.ContextoItens()));
        q.Params().Items(0).SetAsString(QStringLiteral("%"));
        q.Open();
        QStringList codigos;
        for (; !q.Eof(); q.Next())
            codigos << q.Fields(0).AsString();
        // A product that comes back in several rows counts once.
        codigos.removeDuplicates();
        return codigos;
    };
    EXPECT_EQ(produtos(), QStringList({QStringLiteral("100")}));
    f.QueryPV->FieldByName(QStringLiteral("pvparcod")).SetAsInteger(11);
    f.RCAEscolhido();
    // 0 stands for no restriction; with a list, RestricaoRCA holds the representative's code.
    EXPECT_EQ(f.RestricaoRCA, 0);
    EXPECT_GE(produtos().size(), 2);
    ExecutaSQL(QStringLiteral("delete from rcapro"));
}

// The order search lists the profile's statuses of the session's company only (an order of the
// other company with a number of the list is left out); loading shows the table total and
// "%Desconto"; two workstations altering one order: one gets it, the other the holder's name.
TEST_F(FrmApoioPedidoTest, BuscaCarregaEAltera)
{
    for (const char *sql :
         {"insert into pv (pvempparcod, pvcod, pvcliparcod, pvparcod, pvsta, pvvt, pvvtate, "
          "pvopnfcod, pvca) values (1, 95001, 20, 10, 'AP', 90, 0, 213, 'CC'), (1, 95002, 20, 10, "
          "'CA', 50, 0, 213, 'CC'), (1, 95003, 20, 10, 'NC', 10, 0, 213, 'CC'), (2, 95004, 20, 10, "
          "'AP', 70, 0, 213, 'CC')",
          "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvemult, "
          "pviqtde, pviqtdeate, pvivv, pvivvate) values (1, 95001, 1, 102, 1021, 1, 10, 0, 10, "
          "9), (2, 95004, 1, 102, 1021, 1, 100, 0, 10, 9)"})
        ExecutaSQL(QString::fromUtf8(sql));
    const QString sql = TFrmApoio::SQLBuscaPedidosApoio(QStringLiteral("AC"));
    TQuery q(&dbvux());
    q.SQL().SetText(sql);
    q.Params().Items(0).SetAsString(QStringLiteral("9500%"));
    q.Open();
    QStringList achados;
    for (; !q.Eof(); q.Next())
        achados << q.FieldByName(QStringLiteral("pvcod")).AsString() + QLatin1Char('/') +
                       q.FieldByName(QStringLiteral("pvsta")).AsString();
    // 95003 is left out for its status "NC" and 95004 for its company, although both numbers match
    // the pattern.
    EXPECT_EQ(achados, QStringList({QStringLiteral("95001/AP"), QStringLiteral("95002/CA")}));
    q.Close();

    AbreFrmApoio(QStringLiteral("AC"));
    TFrmApoio &f = *FrmApoio;
    f.AbrePedido(95001, 1);
    // Ten units at the table value 10 make 100,00; the order was stored with pvvt 90, so the
    // missing 10 shows as 10 % in Edit1.
    EXPECT_EQ(f.Edit2->Text(), QStringLiteral("100,00"));
    EXPECT_EQ(f.Edit1->Text(), QStringLiteral("10"));
    EXPECT_EQ(f.QueryPVI->RecordCount(), 1);
    // Another company's order of the same number is not read.
    f.AbrePedido(95004, 1);
    EXPECT_TRUE(f.QueryPV->IsEmpty());

    // Loaded again while the order is still free, so the row on the screen does not hold the mark
    // taken next; "Alterar" has to find the other user in the database.
    f.AbrePedido(95001, 1);
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (11, 'VENDEDOR DOIS') on "
                              "conflict do nothing"));
    {
        // Another workstation takes the order first, on its own connection.
        TDatabase outra;
        TestDatabase::Conecta(outra);
        // An empty answer means the mark was obtained. The mark is a value in pv and outlives this
        // connection, which is why the test later clears it with an update.
        EXPECT_TRUE(TomaMarcaPedidoExclusiva(95001, 1, 11, &outra).isEmpty());
    }
    RespondeMensagemContendo(dialogs, QStringLiteral("VENDEDOR DOIS"));
    Clica(f.tbAlterar);
    EXPECT_FALSE(f.Editando());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando = 0"));
    Clica(f.tbAlterar);
    EXPECT_TRUE(f.Editando());
    EXPECT_EQ(f.StatusAnterior, QStringLiteral("AP"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select pvusuparcodalterando from pv where pvcod = "
                                             "95001"))
                  .AsInteger(),
              F::Vendedor);
    // Leaves the edit before the rows under it are deleted.
    f.QueryPV->Cancel();
    ExecutaSQL(QStringLiteral("delete from pvi where pvipvcod between 95001 and 95004"));
    ExecutaSQL(QStringLiteral("delete from pv where pvcod between 95001 and 95004"));
}

// The simulation: refused while editing and for an approved order; active, each line's attended
// quantity is the lesser of ordered and available, nothing written; deactivated, back to 0.
TEST_F(FrmApoioPedidoTest, SimulacaoDeEstoque)
{
    ExecutaSQL(QStringLiteral(
        "insert into pv (pvempparcod, pvcod, pvcliparcod, pvparcod, pvsta, pvvt, pvopnfcod, pvca) "
        "values (1, 95101, 20, 10, 'AP', 90, 213, 'CC'), (1, 95102, 20, 10, 'AA', 90, 213, 'CC')"));
    ExecutaSQL(QStringLiteral(
        "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvemult, "
        "pviqtde, pviqtdeate, pvivv, pvivvate) values (1, 95101, 1, 102, 1021, 1, 800, 0, 10, 9), "
        "(1, 95101, 2, 100, 1001, 1, 5, 0, 10, 9), (1, 95102, 1, 102, 1021, 1, 5, 0, 10, 9)"));
    ExecutaSQL(QStringLiteral("update est set estqtde = 120 where estprocod = 102"));
    TFrmApoio &f = NovoPedido();
    RespondeMensagemContendo(dialogs, QStringLiteral("sendo inserido ou alterado"));
    f.bbSimular->Click();
    // Ends the insertion that caused the first refusal, so the next one can be due to the approved
    // status of 95102.
    f.QueryPV->Cancel();
    f.AbrePedido(95102, 1);
    RespondeMensagemContendo(dialogs, QStringLiteral("já foram aprovados"));
    f.bbSimular->Click();
    EXPECT_FALSE(f.SimulacaoAtiva);
    f.AbrePedido(95101, 1);
    f.bbSimular->Click();
    EXPECT_TRUE(f.SimulacaoAtiva);
    EXPECT_EQ(f.bbSimular->Caption(), QStringLiteral("Desativar"));
    // Keyed by product, which works because the two lines of 95101 have different products.
    QMap<int, double> atendidas;
    for (f.QueryPVI->First(); !f.QueryPVI->Eof(); f.QueryPVI->Next())
        atendidas[f.QueryPVI->FieldByName(QStringLiteral("pviprocod")).AsInteger()] =
            Valor(f.QueryPVI, "pviqtdeate");
    // 800 were ordered with 120 in stock, so 120 are attended; of product 100, 5 were ordered with
    // 500 in stock, so the full 5 are.
    EXPECT_DOUBLE_EQ(atendidas.value(102), 120);
    EXPECT_DOUBLE_EQ(atendidas.value(100), 5);
    // The quantities were set in the screen's dataset alone: the stored lines still add up to 0.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select sum(pviqtdeate) from pvi where pvipvcod = "
                                             "95101"))
                  .AsFloat(),
              0);
    f.bbSimular->Click();
    EXPECT_FALSE(f.SimulacaoAtiva);
    for (f.QueryPVI->First(); !f.QueryPVI->Eof(); f.QueryPVI->Next())
        EXPECT_DOUBLE_EQ(Valor(f.QueryPVI, "pviqtdeate"), 0);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ExecutaSQL(QStringLiteral("delete from pvi where pvipvcod between 95101 and 95102"));
    ExecutaSQL(QStringLiteral("delete from pv where pvcod between 95101 and 95102"));
}

// "&Excluir": an order another user holds is refused with his name; a free one goes through
// TFormExc ("formpv"), the order read again (gone from the screen's statuses) and the button off.
TEST_F(FrmApoioPedidoTest, ExclusaoPeloDialogo)
{
    ExecutaSQL(QStringLiteral("insert into tme (tmecod, tmedes, tmettme) values (901, "
                              "'DESISTENCIA', 'P') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (11, 'VENDEDOR DOIS') on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral(
        "insert into pv (pvempparcod, pvcod, pvcliparcod, pvparcod, pvsta, pvvt, pvopnfcod, pvca, "
        "pvusuparcodalterando) values (1, 95201, 20, 10, 'AP', 90, 213, 'CC', 11)"));
    AbreFrmApoio(QStringLiteral("OR"));
    TFrmApoio &f = *FrmApoio;
    f.AbrePedido(95201, 1);
    f.DsPVStateChange(f.DsPV);
    RespondeMensagemContendo(
        dialogs, QStringLiteral("Exclusão Rejeitada. Pedido está sendo manipulado pelo usuário :"
                                "VENDEDOR DOIS!"));
    // Calls the handler itself, so the refusal is tested whatever state the button is in.
    f.tbExcluirClick(f.tbExcluir);
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select pvsta from pv where pvcod = 95201")).AsString(),
        QStringLiteral("AP"));
    ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando = 0 where pvcod = 95201"));
    // Plays the user in the dialog: checks which kind of deletion it was opened for, fills in the
    // reason inserted above and confirms. The result follows Excluiu, so a failed deletion goes
    // back to the screen as a cancel.
    dialogs.AnswerForm("TFormExc", [](TForm &form) {
        auto &exc = static_cast<TFormExc &>(form);
        EXPECT_EQ(exc.Chave, QStringLiteral("formpv"));
        exc.EditMotivoCod->SetText(QStringLiteral("901"));
        exc.EditMotivoDes->SetText(QStringLiteral("DESISTENCIA"));
        exc.MemoObs->SetText(QStringLiteral("CLIENTE DESISTIU"));
        exc.tbConfirmar->Click();
        return exc.Excluiu() ? mrOk : mrCancel;
    });
    RespondeMensagemContendo(dialogs, QStringLiteral("Exclusão efetuada."));
    f.tbExcluirClick(f.tbExcluir);
    // The order is not removed from the table; its status changes to "EX", and that takes it off
    // this screen.
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select pvsta from pv where pvcod = 95201")).AsString(),
        QStringLiteral("EX"));
    EXPECT_TRUE(f.QueryPV->IsEmpty());
    EXPECT_FALSE(f.tbExcluir->Enabled());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// An agent who is a representative: a client shown while the order is edited brings his
// principal representative when he bought before this month (client 20: invoices in March), the
// agent otherwise (client 23: none).
TEST_F(FrmApoioPedidoTest, RepresentanteAutomatico)
{
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (11, 'VENDEDOR DOIS') on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into rca (rcaparcod, rcacrcod) values (11, 1) on conflict "
                              "do nothing"));
    // The client's representative must differ from the agent, who is 10, or the two outcomes of
    // the rule could not be told apart.
    ExecutaSQL(QStringLiteral("update cli set clircaparcod = 11 where cliparcod = 20"));
    ExecutaSQL(QStringLiteral("update nf set nfdemi = nfdlan where nfparcod = 20"));
    AbreFrmApoio(QStringLiteral("OR"));
    TFrmApoio &f = *FrmApoio;
    f.show();
    ASSERT_TRUE(f.AgenteRepresentante);
    // The order has to be open for editing before the client is shown, since the representative is
    // filled in only then.
    Clica(f.tbNovo);
    f.AbreCliente(F::Cliente);
    EXPECT_EQ(f.QueryPV->FieldByName(QStringLiteral("pvparcod")).AsInteger(), 11);
    EXPECT_EQ(f.EditRCADes->Text(), QStringLiteral("VENDEDOR DOIS"));
    f.AbreCliente(23);
    EXPECT_EQ(f.QueryPV->FieldByName(QStringLiteral("pvparcod")).AsInteger(), F::Vendedor);
    ExecutaSQL(QStringLiteral("update cli set clircaparcod = 10 where cliparcod = 20"));
}

// As a user: a client attended, four lines typed (one a duplicate altered, one refused for the
// commission), 5 % global discount; the "Pedido" page drawn.
TEST_F(FrmApoioPedidoTest, PedidoComoUsuario)
{
    ExecutaSQL(QStringLiteral("update est set estcecod = null where estprocod = 101"));
    TFrmApoio &f = NovoPedido();
    Linha(f, QStringLiteral("102"), QStringLiteral("2"));
    Linha(f, QStringLiteral("100"), QStringLiteral("6"), QStringLiteral("2"),
          QStringLiteral("1001"));
    RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrYes);
    // The duplicate question comes up when the product code is left, and the 5 typed afterwards
    // replaces the quantity 2, so the order does not gain a line.
    Linha(f, QStringLiteral("102"), QStringLiteral("5"));
    RespondeMensagemContendo(dialogs, QStringLiteral("comissão para a categoria"));
    Linha(f, QStringLiteral("101"), QStringLiteral("1"), QString(), QStringLiteral("1011"));
    // Clears the refused line of product 101 from the controls; the order is left with 102 and
    // 100, which makes the two lines counted next.
    f.LimpaItem();
    EXPECT_EQ(f.QueryPVI->RecordCount(), 2);
    f.Edit1->OnEnter(f.Edit1);
    f.Edit1->SetText(QStringLiteral("5"));
    f.Edit1Exit(f.Edit1);
    const double tabela = ExtraiValor(f.Edit2->Text());
    // Rounding the discount and rounding the total can differ by a cent: 5 % of 101.10 is 5.055,
    // so the exact total of 96.045 falls between two cents.
    EXPECT_NEAR(Valor(f.QueryPV, "pvvt"), ArredondaDuasCasas(tabela * 0.95), 0.011);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    f.resize(1366, 768);
    // Lets the resized screen lay itself out and repaint before its picture is taken.
    QCoreApplication::processEvents();
    GuardaImagemTela(f, QStringLiteral("FrmApoio-Pedido"));
    ExecutaSQL(QStringLiteral("update est set estcecod = 1"));
}

} // namespace
