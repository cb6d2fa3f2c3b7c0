// The open orders' repricing on the sales fixture: the selection, the prices of the order price
// routine with promotions, the lines and totals written by the order screen's rule, the orders
// another user holds or whose status changed, and a failure rolling every order back.
#include "PrecosVendasTestSupport.h"

#include "core/forms/FormMens.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "products/AtualizacaoPrecosPedido.h"
#include "products/FormAtuPrecPed.h"
#include "products/PrecoTabelaCanal.h"
#include "testsupport/TestDatabase.h"

#include <utility>

namespace {

class AtuPrecPedTest : public PrecosVendasTest
{
protected:
    static void SetUpTestSuite()
    {
        PrecosVendasTest::SetUpTestSuite();
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (5100, 'ANA'), "
                                  "(5200, 'BETO')"));
        // A product without brand: its lines keep their price.
        ExecutaSQL(QStringLiteral("insert into pro (procod, prodes, proembmaster) values (103, "
                                  "'SEM MARCA', 1)"));
        ExecutaSQL(QStringLiteral("insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, "
                                  "uveun, uvemult, uvedispven) values (1031, 103, 'P', 'UN', "
                                  "'UN', 1, 'S')"));
        // Promotions: 10 % off product 100, a fixed 15,50 for the unit of product 102.
        ExecutaSQL(QStringLiteral(
            "insert into promocao (promcod, promdes, promsta, promdtini, promdtfim, promtipo, "
            "promtipovalor, promvalor) values (1, 'DEZ', 'A', current_date - 1, current_date + 1, "
            "'P', 'P', 0), (2, 'FIXA', 'A', current_date - 1, current_date + 1, 'P', 'F', 0)"));
        ExecutaSQL(QStringLiteral("insert into promocaoi (promipromcod, promiprocod, promiuvecod, "
                                  "promivalor) values (1, 100, 0, 10), (2, 102, 1021, 15.5)"));
    }

    void SetUp() override
    {
        PrecosVendasTest::SetUp();
        Sessao.Login = QStringLiteral("ana");
        Sessao.CodigoUsuario = 5100;
    }

    void TearDown() override
    {
        ExecutaSQL(QStringLiteral("drop trigger if exists pvi_falha_teste on pvi"));
        ExecutaSQL(QStringLiteral("delete from pvi"));
        ExecutaSQL(QStringLiteral("delete from pv"));
        PrecosVendasTest::TearDown();
    }

    // An order of the company: status, channel, plan, freight, entered today.
    static void Pedido(int empresa, int codigo, const char *status, const char *canal, int plano,
                       double frete = 0)
    {
        ExecutaSQL(
            QStringLiteral("insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvcanal, "
                           "pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, "
                           "pvcadhorario, pvdtprog, pvvlfrete, pvvltotal, pvbloq) values "
                           "(:0, :1, :1, :2, :3, :4, :5, :6, :7, :8, now(), now(), :9, :9, "
                           "'N')"),
            VarArrayOf({empresa, codigo, QString::fromLatin1(status), QString::fromLatin1(canal),
                        F::Cliente, F::Vendedor, F::Operacao, plano, F::TipoCobranca, frete}));
    }

    // A line: product, packaging, ordered and attended quantities, all unit values at 1.
    static void Linha(int empresa, int pedido, int seq, int produto, int embalagem, double qtde,
                      double atendido)
    {
        ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                                  "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pvivltab, "
                                  "pvivlven, pvivv, pvi_val_vendido, pvivltotal, pvivlst) values "
                                  "(:0, :1, :2, :3, :4, 1, :5, :6, 1, 1, 1, 1, :7, 0)"),
                   VarArrayOf({empresa, pedido, seq, produto, embalagem, qtde, atendido, qtde}));
    }

    // The orders of the tests: 700 (TL, column 1, freight 5: a promoted product, a fixed
    // promotion, a product without brand), 710 of company 2 (order numbers are unique across
    // companies), 701 (TA, column 3), 702 billed, 703
    // held by BETO.
    static void PreparaPedidos()
    {
        Pedido(1, 700, "AA", "TL", F::PlanoColuna1, 5);
        Linha(1, 700, 1, 100, 1002, 3, 2);
        Linha(1, 700, 2, 102, 1021, 2, 2);
        Linha(1, 700, 3, 103, 1031, 4, 4);
        Linha(1, 700, 4, 101, 1011, 1, 0);
        Pedido(2, 710, "AA", "TL", F::PlanoColuna1);
        Linha(2, 710, 1, 100, 1001, 1, 1);
        Pedido(1, 701, "MP", "TA", F::PlanoColuna3);
        Linha(1, 701, 1, 101, 1011, 5, 5);
        Pedido(1, 702, "FT", "TL", F::PlanoColuna1);
        Linha(1, 702, 1, 100, 1001, 1, 1);
        Pedido(1, 703, "FN", "TL", F::PlanoColuna1);
        Linha(1, 703, 1, 100, 1001, 1, 1);
        ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando = 5200 where pvcod = 703"));
    }

    static double Preco(const char *canal, int coluna, int produto, int embalagem, int plano)
    {
        return SimpleRoundTo(RetornaPrecoItemTabela(QString::fromLatin1(canal), F::Cliente,
                                                    F::Livro, coluna, produto, embalagem, plano,
                                                    F::Vendedor, true),
                             -4);
    }

    // What a line holds: unit values, total and ST, "|"-joined.
    static QString LinhaGravada(int empresa, int pedido, int seq)
    {
        return Valor(QStringLiteral("select pvivv || '|' || pvivlven || '|' || pvi_val_vendido "
                                    "|| '|' || pvivltotal || '|' || pvivlst from pvi where "
                                    "pvipvempparcod = :0 and pvipvcod = :1 and pviseq = :2"),
                     VarArrayOf({empresa, pedido, seq}));
    }

    // The line as the repricing must leave it at the given price.
    static QString LinhaEsperada(int pedido, int seq, double preco)
    {
        return Valor(
            QStringLiteral("select p || '|' || p || '|' || p || '|' || round(pviqtde::numeric * p, "
                           "2) || '|' || coalesce((select round(frrstvlst, 4) from "
                           "f_retornar_st(1, 1, pviprocod, round(pviqtde::numeric * p, 4), "
                           "round(pviqtde::numeric, 4))), 0) from pvi, (select round(cast(:0 as "
                           "numeric), 4) as p) x where pvipvempparcod = 1 and pvipvcod = :1 and "
                           "pviseq = :2"),
            VarArrayOf({preco, pedido, seq}));
    }

    // The order's totals: the order total, attended and attended-for-loading ("|"-joined).
    static QString Totais(int empresa, int pedido)
    {
        return Valor(QStringLiteral("select pvvltotal || '|' || pvvltotalate || '|' || "
                                    "pvvltotalatecar || '|' || pvvt from pv where pvempparcod = "
                                    ":0 and pvcod = :1"),
                     VarArrayOf({empresa, pedido}));
    }

    // The order screen's rule on what the lines hold now.
    static QString TotaisPelaRegra(int pedido)
    {
        return Valor(
            QStringLiteral("select round(sum(pviqtde::numeric * pvivlven), 2) + max(pvvlfrete) || "
                           "'|' || round(sum(pviqtdeate::numeric * pvivlven), 2) || '|' || "
                           "round(sum(pviqtdeate::numeric * pvivlven), 2) || '|' || "
                           "round(sum(pviqtde::numeric * pvivlven), 2) + max(pvvlfrete) from pvi "
                           "join pv on pvempparcod = pvipvempparcod and pvcod = pvipvcod where "
                           "pvipvempparcod = 1 and pvipvcod = :0"),
            pedido);
    }

    TFormAtuPrecPed &Seleciona()
    {
        TFormAtuPrecPed &f = Abre(QStringLiteral("formatuprecped"), FormAtuPrecPed);
        f.CBQDataAb->SetChecked(true);
        f.ToolButton3->Click();
        return f;
    }
};

} // namespace

// The selection lists the company's open orders (any status but AA, MP, FN left out), the
// per-product summary and the status bar; the update reprices with the order price routine
// (promotions, 'TA' as 'TL', the plan's column), writes the lines and the totals by the order
// screen's rule (every line counting), leaves company 2's order, and logs.
TEST_F(AtuPrecPedTest, RepreçaPedidosAbertosDaEmpresa)
{
    PreparaPedidos();
    TFormAtuPrecPed &f = Seleciona();
    EXPECT_EQ(f.Caption(), QStringLiteral("Atualização de Preços de Pedido"));
    EXPECT_EQ(Linhas(*f.QPv, {QStringLiteral("pvcod"), QStringLiteral("pardes_1")}),
              QStringList({QStringLiteral("700|VENDEDOR UM"), QStringLiteral("701|VENDEDOR UM"),
                           QStringLiteral("703|VENDEDOR UM")}));
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("3"));
    EXPECT_EQ(f.StatusBar1->Panels()[3].Text(), QStringLiteral("5,00"));
    // One row per product and packaging description; product 103 has no brand: the summary's
    // joins leave it out.
    EXPECT_EQ(Linhas(*f.QueryProd, {QStringLiteral("pviprocod"), QStringLiteral("prodes"),
                                    QStringLiteral("qtde_pedidos")}),
              QStringList({QStringLiteral("100|ARROZ AGULHINHA 5KG MARCA UM FARDO 6|1"),
                           QStringLiteral("100|ARROZ AGULHINHA 5KG MARCA UM UNIDADE|1"),
                           QStringLiteral("101|FEIJÃO CARIOCA 1KG MARCA UM UNIDADE|2"),
                           QStringLiteral("102|OLEO DE SOJA 900ML MARCA UM UNIDADE|1")}));
    EXPECT_TRUE(f.tbGravar->Enabled());
    Salva(f, QStringLiteral("FormAtuPrecPed.png"));

    const double p100 = Preco("TL", 1, 100, 1002, F::PlanoColuna1);
    const double p102 = Preco("TL", 1, 102, 1021, F::PlanoColuna1);
    const double p101 = Preco("TL", 1, 101, 1011, F::PlanoColuna1);
    const double p101col3 = Preco("TL", 3, 101, 1011, F::PlanoColuna3);
    EXPECT_DOUBLE_EQ(p102, 15.5);
    EXPECT_DOUBLE_EQ(p100, 108); // 10 % off the box of 6 at 20
    EXPECT_NE(p101col3, p101);
    for (const auto &[canal, esperado] :
         {std::pair{"TA", "TL"}, std::pair{"TP", "TL"}, std::pair{"TL", "TL"},
          std::pair{"BL", "BL"}, std::pair{"FV", "FV"}})
        EXPECT_EQ(CanalPrecoPedido(QString::fromLatin1(canal)), QString::fromLatin1(esperado));

    RespondeMensagem(
        dialogs, QStringLiteral("Tem certeza que deseja atualizar os preços dos pedidos?"), mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Preços atualizados com sucesso."), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabProcessamento);

    EXPECT_EQ(LinhaGravada(1, 700, 1), LinhaEsperada(700, 1, p100));
    EXPECT_EQ(LinhaGravada(1, 700, 2), LinhaEsperada(700, 2, 15.5));
    EXPECT_EQ(LinhaGravada(1, 700, 3), QStringLiteral("1.0000|1.0000|1.0000|4.00|0.0000"));
    EXPECT_EQ(LinhaGravada(1, 700, 4), LinhaEsperada(700, 4, p101));
    EXPECT_EQ(LinhaGravada(1, 701, 1), LinhaEsperada(701, 1, p101col3));
    // ST on the line's new value for the ST product.
    EXPECT_NE(LinhaGravada(1, 700, 1).section(u'|', 4), QStringLiteral("0.0000"));
    EXPECT_EQ(Totais(1, 700), TotaisPelaRegra(700));
    EXPECT_EQ(Totais(1, 701), TotaisPelaRegra(701));
    // Another company's order of the same number, a billed order and a held one: untouched.
    EXPECT_EQ(LinhaGravada(2, 710, 1), QStringLiteral("1.0000|1.0000|1.0000|1.00|0.0000"));
    EXPECT_EQ(LinhaGravada(1, 702, 1), QStringLiteral("1.0000|1.0000|1.0000|1.00|0.0000"));
    EXPECT_EQ(LinhaGravada(1, 703, 1), QStringLiteral("1.0000|1.0000|1.0000|1.00|0.0000"));

    const QStringList log = f.Memo1->Text().split(QStringLiteral("\r\n"));
    EXPECT_EQ(log.value(0), QStringLiteral("Atualizando pedido: 700"));
    EXPECT_EQ(log.value(1), QStringLiteral("produto: 100 - ARROZ AGULHINHA 5KG MARCA UM FARDO 6"))
        << log.join(u'\n').toStdString();
    EXPECT_EQ(log.value(2),
              QStringLiteral("preço: ") + FormatFloat(QStringLiteral("#,##0.00"), p100));
    EXPECT_TRUE(log.contains(
        QStringLiteral("preço final do pedido: ") +
        FormatFloat(
            QStringLiteral("#,##0.00"),
            RetornaValorSQL(QStringLiteral("select pvvltotal from pv where pvempparcod = 1 and "
                                           "pvcod = 700"))
                .AsFloat())));
    EXPECT_TRUE(log.contains(QStringLiteral("Pedido 703 não atualizado: em uso por BETO.")));
    EXPECT_TRUE(log.contains(QString(76, u'-')));

    // Another company's order handed to the repricing is never the current company's: left.
    QStringList outra;
    const TResultadoPrecosPedido r =
        AtualizaPrecosPedidos({710}, [&outra](const QString &l) { outra << l; });
    EXPECT_EQ(r.Atualizados, 0);
    EXPECT_TRUE(outra.contains(QStringLiteral("Pedido 710 não atualizado: situação alterada.")));
    EXPECT_EQ(LinhaGravada(2, 710, 1), QStringLiteral("1.0000|1.0000|1.0000|1.00|0.0000"));
}

// An order billed by another workstation after the selection is logged and left; a forced
// failure on a later order rolls every order back and says so.
TEST_F(AtuPrecPedTest, SituacaoAlteradaEFalhaDesfazTudo)
{
    PreparaPedidos();
    TFormAtuPrecPed &f = Seleciona();
    TestDatabase::OutraEstacao().Execute(
        QStringLiteral("update pv set pvsta = 'FT' where pvempparcod = 1 and pvcod = 701"));
    RespondeMensagem(
        dialogs, QStringLiteral("Tem certeza que deseja atualizar os preços dos pedidos?"), mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Preços atualizados com sucesso."), mrOk);
    f.tbGravar->Click();
    EXPECT_TRUE(
        f.Memo1->Text().contains(QStringLiteral("Pedido 701 não atualizado: situação alterada.")));
    EXPECT_EQ(LinhaGravada(1, 701, 1), QStringLiteral("1.0000|1.0000|1.0000|5.00|0.0000"));

    // A refusal on order 701's lines (back to open) after 700 was repriced: nothing stays.
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'AA' where pvcod = 701"));
    ExecutaSQL(QStringLiteral("update pvi set pvivlven = 1, pvivv = 1, pvi_val_vendido = 1, "
                              "pvivltotal = pviqtde, pvivlst = 0"));
    ExecutaSQL(QStringLiteral("update pv set pvvltotal = 0, pvvltotalate = 0, pvvltotalatecar = "
                              "0"));
    ExecutaSQL(QStringLiteral(
        "create or replace function pvi_falha_teste() returns trigger language plpgsql as $$ "
        "begin if new.pvipvcod = 701 then raise exception 'falha forçada'; end if; return new; "
        "end $$"));
    ExecutaSQL(QStringLiteral("create trigger pvi_falha_teste before update on pvi for each row "
                              "execute function pvi_falha_teste()"));
    RespondeMensagem(
        dialogs, QStringLiteral("Tem certeza que deseja atualizar os preços dos pedidos?"), mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Houve um erro na atualização dos preços do pedidos."),
                     mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from pvi where pvivlven <> 1")),
              QStringLiteral("0"));
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from pv where pvvltotal <> 0")),
              QStringLiteral("0"));
    EXPECT_TRUE(f.Memo1->Text().contains(QStringLiteral("Atualizando pedido: 701")));
    EXPECT_TRUE(f.Memo1->Text().contains(QStringLiteral("falha forçada")));
    EXPECT_FALSE(dbvux().InTransaction());
}

// The filters narrow the listing: the plan, the period on the entry date (today only), and an
// empty selection leaves nothing to update.
TEST_F(AtuPrecPedTest, FiltrosEPeriodo)
{
    PreparaPedidos();
    ExecutaSQL(QStringLiteral("update pv set pvcadhorario = now() - interval '3 days' where "
                              "pvcod = 701"));
    TFormAtuPrecPed &f = Abre(QStringLiteral("formatuprecped"), FormAtuPrecPed);
    EXPECT_FALSE(f.tbGravar->Enabled());
    EXPECT_FALSE(f.CBQDataAb->Checked());
    f.ToolButton3->Click();
    EXPECT_EQ(Linhas(*f.QPv, {QStringLiteral("pvcod")}),
              QStringList({QStringLiteral("700"), QStringLiteral("703")}));
    f.CBQDataAb->SetChecked(true);
    f.EditppCod->SetText(QString::number(F::PlanoColuna3));
    f.ToolButton3->Click();
    EXPECT_EQ(Linhas(*f.QPv, {QStringLiteral("pvcod")}), QStringList({QStringLiteral("701")}));
    f.EditppCod->SetText(QStringLiteral("999"));
    f.ToolButton3->Click();
    EXPECT_TRUE(f.QPv->IsEmpty());
    EXPECT_FALSE(f.QueryProd->Active());
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("0"));
    RespondeMensagem(dialogs, QStringLiteral("Selecione pelo menos um pedido."), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
