// The commission rules reaching crce through their trigger, and the recalculation of the copies on
// order lines and invoice items (the server function and its screen), on the sales fixture.
#include "ComissaoTestSupport.h"
#include "sales/GravacaoPVVarejo.h"
#include "sales/ItemPVVarejo.h"
#include "salesforce/FormReCalcCom.h"

#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Memo.h"
#include "platform/ui/ToolBar.h"

namespace {

using RecalculoComissaoTest = ComissaoTest;

// The trigger: one crce row per active rule with its percentages; changed with the rule; gone
// when the rule is made inactive or deleted, grace days kept while it lives.
TEST_F(RecalculoComissaoTest, RegraMantemCrce)
{
    const QString crce = QStringLiteral(
        "select coalesce(string_agg(crceempparcod || ':' || crcecrcod || ':' || crcececod || ':' "
        "|| crceperccom || '/' || crcepercdesc || '/' || crcepercded || '/' || crcepercinter || "
        "'/' || crcepercmin || '/' || coalesce(crcecarencia, -1), ' ' order by 1), '') from crce");
    Regra(Fx::CategoriaVendedor, Fx::Empresa, 5);
    EXPECT_EQ(Valor(crce), QStringLiteral("1:1:1:5/1/0.5/2/0/-1"));
    ExecutaSQL(QStringLiteral("update crce set crcecarencia = 30"));
    ExecutaSQL(QStringLiteral("update comissao set comissperccom = 6"));
    EXPECT_EQ(Valor(crce), QStringLiteral("1:1:1:6/1/0.5/2/0/30"));
    ExecutaSQL(QStringLiteral("update comissao set comisssta = 'I'"));
    EXPECT_EQ(Valor(crce), QString());
    ExecutaSQL(QStringLiteral("update comissao set comisssta = 'A'"));
    Regra(Fx::CategoriaVendedor, Fx::Empresa2, 7);
    EXPECT_EQ(Valor(crce), QStringLiteral("1:1:1:6/1/0.5/2/0/-1 2:1:1:7/1/0.5/2/0/-1"));
    ExecutaSQL(QStringLiteral("delete from comissao where comissempparcod = 2"));
    EXPECT_EQ(Valor(crce), QStringLiteral("1:1:1:6/1/0.5/2/0/-1"));
    // A second active rule of the same categories and company is refused by the key.
    EXPECT_THROW(Regra(Fx::CategoriaVendedor, Fx::Empresa, 9), Exception);
}

// What the order screens read: the counter order's line entry refuses a product whose rule is
// missing; once the rule is saved (also one with a plan and a client group) the product is
// sellable and the next line carries the rule's rates; once the rule goes it is refused again.
TEST_F(RecalculoComissaoTest, ProdutoVendavelComARegra)
{
    TContextoVarejo contexto;
    contexto.Empresa = Fx::Empresa;
    contexto.Cliente = Fx::Cliente;
    contexto.RCA = Fx::Vendedor;
    contexto.Plano = Fx::PlanoColuna1;
    contexto.Livro = Fx::Livro;
    const auto vendavel = [&contexto] {
        return CarregaDadosProdutoPV(contexto, QStringLiteral("G"), QStringLiteral("VE"),
                                     Fx::ProdutoST, 1001, false)
            .TemComissao;
    };
    const auto taxaDaLinha = [] {
        return RetornaValorSQL(QStringLiteral("select pvicrceperccom from (") +
                                   SqlComissoesProdutosPV() + QStringLiteral(") as c"),
                               VarArrayOf({QStringLiteral("{100}"), Fx::Empresa, Fx::Vendedor, 0,
                                           Fx::TipoCobranca}))
            .AsFloat();
    };
    EXPECT_FALSE(vendavel());
    ExecutaSQL(QStringLiteral("insert into cliente_grupo (cg_codigo, cg_descricao, cg_sigla) "
                              "values (1, 'GRUPO UM', 'G1') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into comissao (comisssta, comisstipo, comisscatcomcod, "
                              "comisscecod, comissempparcod, comissplpgcod, comissgrupoclicod, "
                              "comissgrupoclisigla, comissperccom, comisspercmax) values ('A', "
                              "'RCA', 1, 1, 1, :0, 1, 'G1', 4.5, 10)"),
               Fx::PlanoColuna3);
    EXPECT_TRUE(vendavel());
    EXPECT_DOUBLE_EQ(taxaDaLinha(), 4.5);
    ExecutaSQL(QStringLiteral("delete from comissao"));
    EXPECT_FALSE(vendavel());
}

// One order line or invoice item per case, its copies at 1 before the run.
struct TCasoRecalculo
{
    const char *Nome;
    bool Nota;
    int Empresa;
    int Rca;
    int Alternativo;
    int TipoCobranca;
    const char *Status;
    int DiasAntes;        // entry or issue date: days before today
    bool SemCopia;        // copies NULL (a line saved before the copies existed)
    const char *Esperado; // rca/alternative/collection-type commission after the run
};

TEST_F(RecalculoComissaoTest, RecalculaCopiasDoPeriodo)
{
    Regra(Fx::CategoriaVendedor, Fx::Empresa, 5);
    Regra(CategoriaAlternativo, Fx::Empresa, 3);
    Regra(Fx::CategoriaVendedor, Fx::Empresa2, 7);
    const TCasoRecalculo casos[] = {
        {"taxa alterada", false, Fx::Empresa, Fx::Vendedor, 0, 0, "AP", 1, false, "5/1/1"},
        {"representante alternativo", false, Fx::Empresa, Fx::Vendedor, Alternativo, 0, "AP", 1,
         false, "5/3/1"},
        {"tipo de cobrança", false, Fx::Empresa, Fx::Vendedor, 0, Fx::TipoCobranca, "AP", 1, false,
         "5/1/2.5"},
        {"sem regra", false, Fx::Empresa, SemRegra, 0, Fx::TipoCobranca, "AP", 1, false, "1/1/1"},
        {"linha sem cópia", false, Fx::Empresa, Fx::Vendedor, 0, 0, "AP", 1, true, "5//"},
        {"pedido cancelado", false, Fx::Empresa, Fx::Vendedor, 0, 0, "EX", 1, false, "1/1/1"},
        {"fora do período", false, Fx::Empresa, Fx::Vendedor, 0, 0, "AP", 40, false, "1/1/1"},
        {"outra empresa", false, Fx::Empresa2, Fx::Vendedor, 0, 0, "AP", 1, false, "1/1/1"},
        {"nota", true, Fx::Empresa, Fx::Vendedor, Alternativo, Fx::TipoCobranca, "FT", 1, false,
         "5/3/2.5"},
        {"nota cancelada", true, Fx::Empresa, Fx::Vendedor, 0, 0, "EX", 1, false, "1/1/1"},
        {"nota fora do período", true, Fx::Empresa, Fx::Vendedor, 0, 0, "FT", 40, false, "1/1/1"},
    };
    const QDate hoje = QDate::currentDate();
    int codigo = 0;
    for (const TCasoRecalculo &c : casos) {
        ++codigo;
        const Variant copia = c.SemCopia ? Variant::Null() : Variant(1.0);
        const QDateTime quando = QDateTime(hoje.addDays(-c.DiasAntes), QTime(10, 0));
        if (!c.Nota) {
            ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvopnfcod, pvsta, "
                                      "pvparcod, pvrcaaltparcod, pvtccod, pvcadhorario) values "
                                      "(:0, :1, :2, :3, :4, nullif(:5, 0), nullif(:6, 0), :7)"),
                       VarArrayOf({c.Empresa, codigo, Fx::Operacao, QString::fromLatin1(c.Status),
                                   c.Rca, c.Alternativo, c.TipoCobranca, Variant(quando)}));
            ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, "
                                      "pviprocod, pviuvecod, pvicrceperccom, pvialtcrceperccom, "
                                      "pvicrtcperccom) values (:0, :1, 1, 100, 1001, :2, :2, :2)"),
                       VarArrayOf({c.Empresa, codigo, copia}));
        } else {
            ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfopnfcod, "
                                      "nfsta, nfdtemi, nfrcaparcod, nfrcaaltparcod, nftccod) "
                                      "values (:0, :1, :2, :3, :4, :5, :6, nullif(:7, 0), :8)"),
                       VarArrayOf({codigo, c.Empresa, Fx::Cliente, Fx::Operacao,
                                   QString::fromLatin1(c.Status), Variant(quando), c.Rca,
                                   c.Alternativo, c.TipoCobranca}));
            ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, "
                                      "nfipcrceperccom, nfipaltcrceperccom, nfipcrtcperccom) "
                                      "values (:0, 1, 100, 1, :1, :1, :1)"),
                       VarArrayOf({codigo, copia}));
        }
    }

    EXPECT_EQ(Recalcula(hoje.addDays(-30), hoje),
              QStringLiteral("Comissões recalculadas: 4 itens de pedidos e 1 itens de notas "
                             "fiscais."));
    codigo = 0;
    for (const TCasoRecalculo &c : casos) {
        ++codigo;
        const QString sql =
            c.Nota ? QStringLiteral("select coalesce(nfipcrceperccom::text, '') || '/' || "
                                    "coalesce(nfipaltcrceperccom::text, '') || '/' || "
                                    "coalesce(nfipcrtcperccom::text, '') from nfi where "
                                    "nfinfcod = :0")
                   : QStringLiteral("select coalesce(pvicrceperccom::text, '') || '/' || "
                                    "coalesce(pvialtcrceperccom::text, '') || '/' || "
                                    "coalesce(pvicrtcperccom::text, '') from pvi where "
                                    "pvipvcod = :0");
        EXPECT_EQ(Valor(sql, codigo), QString::fromUtf8(c.Esperado)) << c.Nome;
    }
    // The representative's copy carries the whole rule: category, rates and grace days.
    EXPECT_EQ(Valor(QStringLiteral("select pvicecod || '/' || pvicrcecrcod || '/' || "
                                   "pvicrcepercdesc || '/' || pvicrcepercded || '/' || "
                                   "pvicrcepercinter || '/' || pvicrcecarencia from pvi where "
                                   "pvipvcod = 1")),
              QStringLiteral("1/1/1/0.5/2/0"));
    // Nothing left to change.
    EXPECT_EQ(Recalcula(hoje.addDays(-30), hoje),
              QStringLiteral("Comissões recalculadas: 0 itens de pedidos e 0 itens de notas "
                             "fiscais."));
    EXPECT_THROW(Recalcula(hoje, hoje.addDays(-1)), Exception);
}

// A row held by another workstation: the run waits up to the connection's lock_timeout and its
// refusal reaches the caller as the server's error, nothing changed.
TEST_F(RecalculoComissaoTest, PedidoPresoRecusadoNoPrazo)
{
    Regra(Fx::CategoriaVendedor, Fx::Empresa, 5);
    ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvopnfcod, pvsta, pvparcod, "
                              "pvcadhorario) values (1, 1, 1, 'AP', 10, now())"));
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pvicrceperccom) values (1, 1, 1, 100, 1001, 1)"));
    TDatabase &outra = TestDatabase::OutraEstacao();
    outra.StartTransaction();
    TQuery trava(&outra);
    trava.SQL().SetText(QStringLiteral("select pvcod from pv where pvcod = 1 for update"));
    trava.Open();
    ExecutaSQL(QStringLiteral("set lock_timeout = '200ms'"));
    EXPECT_THROW(Recalcula(QDate::currentDate(), QDate::currentDate()), EDatabaseError);
    ExecutaSQL(QStringLiteral("reset lock_timeout"));
    outra.Rollback();
    EXPECT_EQ(Valor(QStringLiteral("select pvicrceperccom from pvi")), QStringLiteral("1"));
    EXPECT_EQ(Recalcula(QDate::currentDate(), QDate::currentDate()),
              QStringLiteral("Comissões recalculadas: 1 itens de pedidos e 0 itens de notas "
                             "fiscais."));
}

// The screen: an end before the start is refused before anything runs; a run answers in the
// memo with the success message; a failing call shows its error and no success.
TEST_F(RecalculoComissaoTest, TelaRecalculo)
{
    Regra(Fx::CategoriaVendedor, Fx::Empresa, 5);
    TFormReCalcCom &tela = AbreTelaAtiva(QStringLiteral("formrecalccom"), FormReCalcCom);
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(tela.Dtinicio->Date(), hoje);

    tela.Dtinicio->SetDate(hoje.addDays(1));
    Responde(QStringLiteral("A data final não pode ser anterior à data inicial."), mrOk);
    tela.tbCalcular->Click();
    EXPECT_TRUE(tela.MemoRetorno->Text().isEmpty());

    tela.Dtinicio->SetDate(hoje);
    Responde(QStringLiteral("neste período?"), mrNo);
    tela.tbCalcular->Click();
    EXPECT_TRUE(tela.MemoRetorno->Text().isEmpty());

    Responde(QStringLiteral("neste período?"), mrYes);
    Responde(QStringLiteral("Comissão recalculada."), mrOk);
    tela.tbCalcular->Click();
    EXPECT_EQ(tela.MemoRetorno->Text(),
              QStringLiteral("Comissões recalculadas: 0 itens de pedidos e 0 itens de notas "
                             "fiscais."));
    GuardaImagemTela(tela, QStringLiteral("FormReCalcCom"));

    // A failing call (the function missing here) shows the server's error, no success.
    ExecutaSQL(QStringLiteral("alter function f_recalcular_comissao(integer, date, date) rename "
                              "to f_recalcular_comissao_x"));
    Responde(QStringLiteral("neste período?"), mrYes);
    dialogs.AnswerForm("TFormMens", [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("f_recalcular_comissao")))
            << mens.DialogText().toStdString();
        EXPECT_FALSE(mens.DialogText().contains(QStringLiteral("select")))
            << mens.DialogText().toStdString();
        return mrOk;
    });
    tela.tbCalcular->Click();
    EXPECT_TRUE(tela.MemoRetorno->Text().isEmpty());
    ExecutaSQL(QStringLiteral("alter function f_recalcular_comissao_x(integer, date, date) "
                              "rename to f_recalcular_comissao"));
}

} // namespace
