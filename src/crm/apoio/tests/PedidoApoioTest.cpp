/*
 * Runs the order-line logic of the support screen against a real database, with the order's header
 * and lines held in cached datasets. Typed lines go through ValidaItemPV under the rules of
 * RegrasItemApoio; parsed lines go through LancaItemApoio and ExcluiItemApoio, which keep the
 * header's total and line count in step with the lines. The general discounts then work on the
 * same two datasets, by percentage or by value, and rewrite the unit prices so that they add up to
 * the discounted total. The header has to be in append state with its totals at zero before the
 * first line goes in.
 */
#include "crm/apoio/PedidoApoio.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Variant.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using F = TFixtureVendas;

// The sales fixture: seller 10 (category 4 %) as agent and order representative, client 20,
// product 100 with its packagings in book 1.
class PedidoApoioTest : public ::testing::Test
{
protected:
    // The database outlives this suite, so the sales fixture is built only when product 100 is
    // missing. Running the suite on a database that already has it doesn't insert the rows twice.
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from pro where procod = 100")))
            TFixtureVendas(dbvux()).Monta();
    }

    // The order's header and lines as the screen holds them: cached, never written.
    static std::unique_ptr<TQuery> Cacheada(const char *sql, TUpdateSQL *us = nullptr)
    {
        // Both queries take the order code as parameter 0 and the company as parameter 1. With
        // order code 0 they open empty, so the record counts in the tests are the lines entered
        // there and nothing else.
        auto q = std::make_unique<TQuery>(&dbvux());
        q->SQL().SetText(QString::fromLatin1(sql));
        // The fields have to be created before Open, because the calculated ones read later, such
        // as ValorTotal and DescontoPerc, are not columns that the select brings.
        if (us)
            CriaCamposItensApoio(*q, *us);
        // Appended and edited rows stay in memory and nothing here applies them, so the tables pv
        // and pvi are not touched and need no cleaning.
        q->SetCachedUpdates(true);
        q->Params().Items(0).SetAsInteger(0);
        q->Params().Items(1).SetAsInteger(F::Empresa);
        q->Open();
        return q;
    }
};

// Builds a line as the agent types it: numbers are text with a decimal comma, and an empty string
// means a field left blank. The last two members stay empty, as no case here depends on them.
TItemDigitadoPV Linha(const char *produto, const char *embalagem, const char *valor,
                      const char *venda, const char *desconto, const char *qtde)
{
    return {QString::fromUtf8(produto),
            QString::fromUtf8(embalagem),
            QString::fromUtf8(valor),
            QString::fromUtf8(venda),
            QString::fromUtf8(desconto),
            QString::fromUtf8(qtde),
            QString(),
            QString()};
}

// Sends each line through ValidaItemPV and expects the first refusal that applies, with its text,
// its kind of message and the field to focus. A line with two mistakes therefore pins down the
// order of the checks.
TEST_F(PedidoApoioTest, RecusasDaLinhaEmOrdem)
{
    TDadosProdutoPV dados;
    dados.DescontoProduto = 3;
    dados.TemComissao = true;
    dados.TemTributacao = true;
    TDadosProdutoPV semComissao = dados;
    semComissao.TemComissao = false;
    TDadosProdutoPV semTributacao = dados;
    semTributacao.TemTributacao = false;
    const TContextoItemApoio categorias{0, 4, 2}; // no own limit: max(3, 4, 2) = 4
    const TContextoItemApoio proprio{1.5, 4, 2};  // own limit 1,5 below every category
    struct Caso
    {
        const char *nome;
        TItemDigitadoPV item;
        TDadosProdutoPV dados;
        TContextoItemApoio contexto;
        const char *texto; // empty: accepted
        bool informacao;
        TFocoItemPV foco;
    };
    // The discount limit is inclusive: with categories 3, 4 and 2, a discount of 4 passes and 4,01
    // is refused. An own limit replaces the categories instead of being combined with them: 1,5
    // refuses a discount of 2 that the categories would allow, and 10 accepts 9 although their
    // highest is 4.
    const Caso casos[] = {
        {"sem produto", Linha("", "1", "10", "10", "0", "1"), dados, categorias,
         "Informe o produto.", false, TFocoItemPV::Produto},
        {"sem embalagem", Linha("100", "", "10", "10", "0", "1"), dados, categorias,
         "Informe a embalagem de venda.", false, TFocoItemPV::Nenhum},
        {"sem valor", Linha("100", "1", "0", "10", "0", "1"), dados, categorias,
         "Este produto está sem valor para venda. Escolha outro produto.", false,
         TFocoItemPV::Produto},
        {"sem venda nem desconto", Linha("100", "1", "10", "", "", "1"), dados, categorias,
         "Informe o valor ou o desconto do produto.", false, TFocoItemPV::Venda},
        // The quantity before the discount: both wrong, the quantity is told.
        {"quantidade antes do desconto", Linha("100", "1", "10", "5", "50", "0"), dados, categorias,
         "A quantidade deve ser maior que zero!", true, TFocoItemPV::Qtde},
        {"acima das categorias", Linha("100", "1", "10", "9,5", "4,01", "1"), dados, categorias,
         "Desconto não permitido.", false, TFocoItemPV::Desconto},
        {"maior das categorias", Linha("100", "1", "10", "9,6", "4", "1"), dados, categorias, "",
         false, TFocoItemPV::Nenhum},
        {"limite proprio abaixo", Linha("100", "1", "10", "9,8", "2", "1"), dados, proprio,
         "Desconto não permitido.", false, TFocoItemPV::Desconto},
        {"limite proprio", Linha("100", "1", "10", "9,85", "1,5", "1"), dados, proprio, "", false,
         TFocoItemPV::Nenhum},
        {"limite proprio acima das categorias", Linha("100", "1", "10", "9", "9", "1"), dados,
         TContextoItemApoio{10, 4, 2}, "", false, TFocoItemPV::Nenhum},
        {"sem comissao", Linha("100", "1", "10", "10", "0", "1"), semComissao, categorias,
         "Este produto não pode ser vendido enquanto não se configurar a comissão para a "
         "categoria deste R.C.A. e deste produto!",
         true, TFocoItemPV::Produto},
        {"sem tributacao", Linha("100", "1", "10", "10", "0", "1"), semTributacao, categorias,
         "Este produto não pode ser vendido enquanto não se configurar sua TRIBUTAÇÃO!", true,
         TFocoItemPV::Produto},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const TRecusaItemPV r = ValidaItemPV(c.item, RegrasItemApoio(c.dados, c.contexto));
        EXPECT_EQ(r.Texto.toStdString(), c.texto);
        // An accepted line is recognised by its empty text; the message kind and the focus mean
        // nothing then and are not compared.
        if (*c.texto) {
            EXPECT_EQ(r.Informacao, c.informacao);
            EXPECT_EQ(int(r.Foco), int(c.foco));
        }
    }
}

// A seller without a category (999) or without a user discount gives 0 instead of an error. In the
// line rules 0 as own limit means that there is none, so the category limits then decide.
TEST_F(PedidoApoioTest, LimitesLidosDoBanco)
{
    TEscopoTransacao t; // rolled back at the end
    EXPECT_DOUBLE_EQ(DescontoCategoriaRCAApoio(F::Vendedor), 4);
    EXPECT_DOUBLE_EQ(DescontoCategoriaRCAApoio(999), 0);
    EXPECT_DOUBLE_EQ(DescontoUsuarioApoio(F::Vendedor), 0);
    ExecutaSQL(QStringLiteral("insert into usu (usulogin, usufunparcod, usu_desconto) values "
                              "('vend10', :0, 7.5)"),
               VarArrayOf({F::Vendedor}));
    EXPECT_DOUBLE_EQ(DescontoUsuarioApoio(F::Vendedor), 7.5);
}

// Follows one product in two packagings through entry, re-entry and removal. LancaItemApoio
// returns the change in gross weight, not the line's weight, so a caller can add the result to a
// running total; ExcluiItemApoio returns the weight that leaves.
TEST_F(PedidoApoioTest, LinhaLancadaRelancadaEExcluida)
{
    auto pv = Cacheada("select * from pv where pvcod=:0 and pvempparcod=:1");
    auto pvi = Cacheada("select * from pvi where pvipvcod=:0 and pvipvempparcod=:1");
    pv->Append();
    pv->FieldByName(QStringLiteral("pvvt")).SetAsFloat(0);
    pv->FieldByName(QStringLiteral("pvqtdetitens")).SetAsInteger(0);

    TLinhaPedidoApoio a;
    a.Produto = 100;
    a.Embalagem = 1;
    a.Valor = 10;
    a.Venda = 9.5;
    a.Qtde = 3;
    a.Dados.PesoBruto = 1.25;
    a.Dados.Unidade = QStringLiteral("UN");
    a.Dados.Multiplicador = 1;
    a.Dados.Custos[0] = 6.1;
    // Same product, other packaging: b must become a second line, since a line is identified by
    // product and packaging together.
    TLinhaPedidoApoio b = a;
    b.Embalagem = 6;
    b.Valor = 58.8;
    b.Venda = 58.8;
    b.Qtde = 2;
    b.Dados.PesoBruto = 7.5;
    b.Dados.Multiplicador = 6;

    EXPECT_DOUBLE_EQ(LancaItemApoio(*pv, *pvi, a), 3.75);
    // 2 × 7.5 = 15: the gross weight is that of the whole packaging, so the multiplier 6 does not
    // enter the weight again.
    EXPECT_DOUBLE_EQ(LancaItemApoio(*pv, *pvi, b), 15);
    EXPECT_EQ(pvi->RecordCount(), 2);
    EXPECT_EQ(pv->FieldByName(QStringLiteral("pvqtdetitens")).AsInteger(), 2);
    // The header adds up quantity times sale price, not list price: 3 × 9.5 = 28.5 for the first
    // line, though its list price is 10, and 2 × 58.8 = 117.6 for the second.
    EXPECT_DOUBLE_EQ(pv->FieldByName(QStringLiteral("pvvt")).AsFloat(), 28.5 + 117.6);

    // The same product and packaging again: the line is rewritten, not added.
    a.Qtde = 5;
    a.Venda = 10;
    // The weight goes from 3.75 to 6.25, so 2.5 is returned. In the total, the old 28.5 is taken
    // out and 5 × 10 = 50 put in.
    EXPECT_DOUBLE_EQ(LancaItemApoio(*pv, *pvi, a), 5 * 1.25 - 3 * 1.25);
    EXPECT_EQ(pvi->RecordCount(), 2);
    EXPECT_EQ(pv->FieldByName(QStringLiteral("pvqtdetitens")).AsInteger(), 2);
    EXPECT_DOUBLE_EQ(pv->FieldByName(QStringLiteral("pvvt")).AsFloat(), 50 + 117.6);
    // Stops the test if the line is not found, because the reads below use the row on which Locate
    // leaves the cursor.
    ASSERT_TRUE(pvi->Locate(QStringLiteral("pviprocod;pviuvessegcod"), VarArrayOf({100, 1})));
    EXPECT_DOUBLE_EQ(pvi->FieldByName(QStringLiteral("pviqtde")).AsFloat(), 5);
    EXPECT_DOUBLE_EQ(pvi->FieldByName(QStringLiteral("pvi_val_vendido")).AsFloat(), 10);
    EXPECT_DOUBLE_EQ(pvi->FieldByName(QStringLiteral("pvivcre")).AsFloat(), 6.1);

    // "mrExcluir": the line, its value and weight go; an absent line changes nothing.
    EXPECT_DOUBLE_EQ(ExcluiItemApoio(*pv, *pvi, 100, 6, 7.5), 15);
    EXPECT_EQ(pvi->RecordCount(), 1);
    EXPECT_EQ(pv->FieldByName(QStringLiteral("pvqtdetitens")).AsInteger(), 1);
    EXPECT_DOUBLE_EQ(pv->FieldByName(QStringLiteral("pvvt")).AsFloat(), 50);
    // Packaging 12 was never entered, so 0 comes back even though a weight of 1 is passed, and the
    // total stays at 50.
    EXPECT_DOUBLE_EQ(ExcluiItemApoio(*pv, *pvi, 100, 12, 1), 0);
    EXPECT_DOUBLE_EQ(pv->FieldByName(QStringLiteral("pvvt")).AsFloat(), 50);
}

// Applies a general discount by percentage and then by value to the same three lines. Both start
// from the list prices, so the second discount replaces the first instead of adding to it.
TEST_F(PedidoApoioTest, DescontoGeralComRestoNaPrimeiraLinha)
{
    auto pv = Cacheada("select * from pv where pvcod=:0 and pvempparcod=:1");
    // Declared before pvi, so it is destroyed after the query whose fields were created with it.
    TUpdateSQL us;
    auto pvi = Cacheada("select * from pvi where pvipvcod=:0 and pvipvempparcod=:1", &us);
    pv->Append();
    pv->FieldByName(QStringLiteral("pvvt")).SetAsFloat(0);
    pv->FieldByName(QStringLiteral("pvqtdetitens")).SetAsInteger(0);
    auto valor = [&](TDataSet &d, const char *campo) {
        return d.FieldByName(QString::fromLatin1(campo)).AsFloat();
    };
    double percentual = 0;
    // No lines: nothing to discount.
    EXPECT_EQ(DescontoGeralPercentualApoio(*pv, *pvi, 10).toStdString(), "");
    EXPECT_DOUBLE_EQ(valor(*pv, "pvdesc"), 0);
    // An empty order is treated differently by the two forms: the percentage is accepted and
    // leaves pvdesc at 0, while the value form refuses.
    EXPECT_EQ(DescontoGeralValorApoio(*pv, *pvi, percentual).toStdString(),
              "Não há nenhum valor a ser descontado");

    struct L
    {
        int embalagem;
        double preco, qtde;
    };
    // The list total is 3 × 3.33 + 7 × 1.11 + 2.57 = 9.99 + 7.77 + 2.57 = 20.33. The odd prices
    // are chosen so that 10 % cannot be spread over the lines without a remainder.
    for (const L &l : {L{1, 3.33, 3}, L{6, 1.11, 7}, L{12, 2.57, 1}}) {
        TLinhaPedidoApoio linha;
        linha.Produto = 100;
        linha.Embalagem = l.embalagem;
        linha.Valor = linha.Venda = l.preco;
        linha.Qtde = l.qtde;
        linha.Dados.Multiplicador = 1;
        LancaItemApoio(*pv, *pvi, linha);
    }
    const TTotaisApoio t = TotaisApoio(*pv, *pvi);
    EXPECT_DOUBLE_EQ(t.Tabela, 20.33);
    EXPECT_FALSE(t.Percentual > 0);

    EXPECT_EQ(DescontoGeralPercentualApoio(*pv, *pvi, 100).toStdString(),
              "Só é possível conceder um desconto menor que 100%");
    EXPECT_DOUBLE_EQ(valor(*pv, "pvvt"), 20.33); // refused: nothing changed

    // 10 % of 20,33 = 2,03: the lines at −10 % add up to 18,297; the 0,003 left goes on the first.
    EXPECT_EQ(DescontoGeralPercentualApoio(*pv, *pvi, 10).toStdString(), "");
    EXPECT_DOUBLE_EQ(valor(*pv, "pvdesc"), 2.03);
    EXPECT_DOUBLE_EQ(valor(*pv, "pvvt"), 20.33 - 2.03);
    // At 10 % off the prices are 2.997, 0.999 and 2.313. The 0.003 that is missing from 18.30 is
    // divided by the first line's quantity of 3, which raises its price by 0.001 to 2.998.
    const double esperados[] = {2.998, 0.999, 2.313};
    pvi->First();
    for (double e : esperados) {
        EXPECT_NEAR(valor(*pvi, "pvivvate"), e, 1e-9);
        pvi->Next();
    }
    // The grid's calculated values of the first line (3 × 3,33 at 2,998).
    pvi->First();
    EXPECT_NEAR(valor(*pvi, "ValorTotal"), 3 * 2.998, 1e-9);
    // The price shown is rounded to cents, 2.998 to 3.00, but the percentage comes from the
    // unrounded price: (3.33 − 2.998) / 3.33 = 9.97 %, where 3.00 would give 9.91 %.
    EXPECT_DOUBLE_EQ(valor(*pvi, "ValorUnit"), 3.0);
    EXPECT_DOUBLE_EQ(valor(*pvi, "Desconto"), 0.33);
    EXPECT_DOUBLE_EQ(valor(*pvi, "DescontoPerc"), 9.97);
    EXPECT_DOUBLE_EQ(valor(*pvi, "qtde_vend"), 3);
    EXPECT_EQ(
        pvi->FieldByName(QStringLiteral("ProDes")).AsString().toStdString(),
        RetornaValorSQL(
            QStringLiteral("select cast(segdes||' '||ssegdes as varchar(254)) from pro join seg on "
                           "prosegcod=segcod join sseg on ssegcod=1 where procod=100"))
            .AsString()
            .toStdString());

    // By value: at or above the table total refused; below it the percentage follows.
    pv->FieldByName(QStringLiteral("pvdesc")).SetAsFloat(20.33);
    // The value form takes the amount from the header's pvdesc, which has to be filled in before
    // the call; percentual is an output.
    EXPECT_EQ(DescontoGeralValorApoio(*pv, *pvi, percentual).toStdString(),
              "Só é possível conceder um desconto menor que o valor do pedido");
    pv->FieldByName(QStringLiteral("pvdesc")).SetAsFloat(5);
    EXPECT_EQ(DescontoGeralValorApoio(*pv, *pvi, percentual).toStdString(), "");
    EXPECT_NEAR(percentual, 5 / 20.33 * 100, 1e-9);
    EXPECT_DOUBLE_EQ(valor(*pv, "pvvt"), 15.33);
    double soma = 0;
    for (pvi->First(); !pvi->Eof(); pvi->Next())
        soma += valor(*pvi, "pvivvate") * valor(*pvi, "pviqtde");
    // Unit prices carry few decimals, so the remainder may not divide evenly by the first line's
    // quantity; half a cent of difference is accepted.
    EXPECT_NEAR(soma, 15.33, 0.005);
}

} // namespace
