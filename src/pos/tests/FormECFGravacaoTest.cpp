// The coupon sale's save driven offscreen: the order, its lines, history, reservation and client
// written in one transaction; what no stock serves is cut or refused; a failing transaction
// leaves nothing written and the order pending on screen for another save.
#include "FormECFTestSupport.h"

#include "core/text/Valores.h"
#include "platform/ui/Memo.h"

namespace {

class FormECFGravacaoTest : public FormECFPedidoTest
{
protected:
    void SetUp() override
    {
        FormECFPedidoTest::SetUp();
        // The save cuts a line to the stock still free.
        Executa({"create sequence if not exists seq_pv1", "delete from pvs",
                 "update cli set clibloqauto = 'N', cliultpvcod = null",
                 "update conf set conftravaprodutosemestoque = 'S'",
                 "drop trigger if exists falha_pvs on pvs"});
    }

    void TearDown() override
    {
        Executa({"drop trigger if exists falha_pvs on pvs"});
        FormECFPedidoTest::TearDown();
    }

    // "&Gravar" clicked with the messages expected answered.
    static void Grava(TFormECF &tela, TScriptedDialogs &dialogs, const QStringList &mensagens)
    {
        for (const QString &m : mensagens)
            RespondeMensagemContendo(dialogs, m);
        tela.tbGravar->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }

    static QString Texto(const QString &sql, const Variant &params = Variant())
    {
        return RetornaValorSQL(sql, params).AsString();
    }
};

} // namespace

// Saved as typed: the order "AA" with its "AA" period, the served quantities and value, the
// reservation of every line, the client's automatic block and last order; the screen shows the
// saved order in browse. Stock short of a line cuts it (the report with "Valor Atendido : ");
// no stock at all refuses the order ("RE" with its period, nothing reserved).
TEST_F(FormECFGravacaoTest, GravaAtendeECorta)
{
    struct Caso
    {
        const char *nome;
        double estoque102; // free stock of product 102 (packaging of 1 unit)
        const char *status;
        double atendida102;
        QStringList mensagens;
        bool cortes;
    };
    const Caso casos[] = {
        {"inteiro", 120, "AA", 3, {QStringLiteral("Pedido gravado com sucesso.")}, false},
        {"cortado", 2, "AA", 2, {}, true},
        {"recusado",
         0,
         "RE",
         0,
         {QStringLiteral("Nenhum item foi atendido. Pedido recusado.")},
         true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TScriptedDialogs dialogs;
        Executa({"update est set estqtderes = 0, estqtde = 120 where estprocod = 102"});
        TFormECF &tela = NovoPedido();
        Lanca(tela, QStringLiteral("102"), "3");
        ASSERT_EQ(tela.QueryPVI->RecordCount(), 1);
        const double total = Campo(*tela.QueryPV, "pvvt");
        // Another counter takes the stock after the line was typed.
        ExecutaSQL(QStringLiteral("update est set estqtderes = estqtde - :0 where estprocod = 102"),
                   c.estoque102);
        const double reservado =
            RetornaValorSQL(QStringLiteral("select estqtderes from est where estprocod = 102"))
                .AsFloat();
        Grava(tela, dialogs, c.mensagens);
        ASSERT_FALSE(tela.Editando());
        const int pvcod = tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
        ASSERT_GT(pvcod, 0);
        EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = :0"), pvcod),
                  QString::fromLatin1(c.status));
        EXPECT_EQ(Texto(QStringLiteral("select string_agg(pvspvsta || coalesce(pvsobs, ''), "
                                       "'|') from pvs where pvspvcod = :0"),
                        pvcod),
                  QString::fromLatin1(c.status) + (c.atendida102 > 0
                                                       ? QStringLiteral("Pedido Aceito e Aprovado")
                                                       : QStringLiteral("Pedido Recusado")));
        EXPECT_DOUBLE_EQ(
            RetornaValorSQL(QStringLiteral("select pviqtdeate from pvi where pvipvcod = :0"), pvcod)
                .AsFloat(),
            c.atendida102);
        EXPECT_NEAR(
            RetornaValorSQL(QStringLiteral("select pvvtate from pv where pvcod = :0"), pvcod)
                .AsFloat(),
            ArredondaDuasCasas(total * c.atendida102 / 3), 0.01);
        EXPECT_DOUBLE_EQ(
            RetornaValorSQL(QStringLiteral("select estqtderes from est where estprocod = 102"))
                .AsFloat(),
            reservado + c.atendida102);
        EXPECT_EQ(Texto(QStringLiteral("select clibloqauto || '/' || cliultpvcod from cli where "
                                       "cliparcod = 20")),
                  QStringLiteral("S/") + QString::number(pvcod));
        EXPECT_EQ(tela.MemoCortes->isVisibleTo(&tela), c.cortes);
        if (c.cortes) {
            const QString memo = tela.MemoCortes->Text();
            EXPECT_TRUE(memo.contains(QStringLiteral("Valor Atendido : "))) << memo.toStdString();
            EXPECT_EQ(memo.contains(QStringLiteral("Pedido Recusado.")), c.atendida102 == 0)
                << memo.toStdString();
        }
        delete FormECF.data();
    }
}

// A failure inside the saving transaction rolls everything back: its message is shown, nothing
// of the order, its history, reservation or client is written, and the order stays on screen
// with its lines for another "&Gravar", which then saves it once.
TEST_F(FormECFGravacaoTest, FalhaNaTransacaoDeixaPedidoPendente)
{
    TScriptedDialogs dialogs;
    Executa({"create or replace function falha_pvs() returns trigger language plpgsql as $$ "
             "begin raise exception 'falha forcada do historico'; end $$",
             "create trigger falha_pvs before insert on pvs for each row execute function "
             "falha_pvs()"});
    TFormECF &tela = NovoPedido();
    Lanca(tela, QStringLiteral("102"), "3");
    Lanca(tela, QStringLiteral("101"), "2");
    const int pedidosAntes = RetornaValorSQL(QStringLiteral("select count(*) from pv")).AsInteger();
    Grava(tela, dialogs, {QStringLiteral("falha forcada do historico")});
    EXPECT_TRUE(tela.Editando());
    EXPECT_EQ(tela.QueryPVI->RecordCount(), 2);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pv")).AsInteger(), pedidosAntes);
    EXPECT_DOUBLE_EQ(
        RetornaValorSQL(QStringLiteral("select coalesce(sum(estqtderes), 0) from est")).AsFloat(),
        0);
    EXPECT_EQ(Texto(QStringLiteral("select clibloqauto from cli where cliparcod = 20")),
              QStringLiteral("N"));

    Executa({"drop trigger falha_pvs on pvs"});
    Grava(tela, dialogs, {QStringLiteral("Pedido gravado com sucesso.")});
    EXPECT_FALSE(tela.Editando());
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pv")).AsInteger(),
              pedidosAntes + 1);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pvi")).AsInteger(), 2);
    EXPECT_DOUBLE_EQ(RetornaValorSQL(QStringLiteral("select sum(estqtderes) from est")).AsFloat(),
                     5);
}
