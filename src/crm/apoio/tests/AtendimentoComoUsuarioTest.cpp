// The attendance of a prospect on the customer-service screen as the agent does it: the lines
// typed, the statuses chosen, "Gravar" clicked; then what the save wrote and what the screen
// shows.
#include "core/forms/FormMens.h"
#include "core/tests/FormsTestSupport.h"
#include "crm/apoio/tests/FixtureApoio.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "testsupport/ImagemTela.h"
#include "testsupport/TestDatabase.h"

namespace {

// The visits' fixture with the prospect 21 "BETA" (area 1, group 1), the second sales area and
// client group, the telesales operation, a commission rule for every stocked product, 500 of
// each product in stock but 3 of product 102, and the company's order series.
class AtendimentoComoUsuarioTest : public PedidoApoioTelaTest
{
protected:
    static constexpr int Prospect = 21;

    void SetUp() override
    {
        TelaApoioTest::SetUp();
        PreparaPedidos({
            "insert into area_venda (av_codigo, av_descricao) values (2, 'CLIENTES') on conflict "
            "do nothing",
            "insert into cliente_grupo (cg_codigo, cg_descricao, cg_sigla) values (1, 'NOVOS', "
            "'NV'), (2, 'ATIVOS', 'AT') on conflict do nothing",
            "update cli set cli_av_codigo = 1, cli_cg_codigo = 1, clilim = 100000 where cliparcod "
            "= 21",
            "update par set parcnpjcpf = '12345678000195' where parcod = 21",
            "update est set estqtde = 3 where estprocod = 102",
            "update conf set conftravaprodutosemestoque = 'N', conf_lay_col_disp_pvi = 0, "
            "conf_emi_msg_pp_dife = 'N', confpercdescpv = 0, conf_usavalminped_desk = 'N', "
            "conf_critica_deb_cred = 'N', conf_perc_fat_cpf = 0",
            "update rca set rcamargempedido = 0",
        });
    }

    // Each message answered with OK, its text kept.
    void Mensagens(int n)
    {
        for (int i = 0; i < n; ++i)
            dialogs.AnswerForm(QStringLiteral("TFormMens"), [this](TForm &mens) {
                mensagens << static_cast<TFormMens &>(mens).DialogText();
                return mrOk;
            });
    }

    static QString Texto(const QString &sql, const Variant &v = Variant())
    {
        return RetornaValorSQL(sql, v).AsString();
    }

    TScriptedDialogs dialogs;
    QStringList mensagens;
};

// The approver's screen: the prospect attended, four lines typed (product 100 in units and in
// packs of six sharing one stock, 101, and five of 102 with three in stock), "AA", the visit
// performed, "Gravar". The order, its lines with their attended quantities, the approved
// history, the reservation and the visit are written; the cut report shows 102 cut to 3 in
// MemoCortes and in the message. The prospect stays a prospect on the new order; saving the
// approved order again through "Alterar" turns him into a client (area 2, group 2), the order
// carrying both, without a new history row or a second reservation.
TEST_F(AtendimentoComoUsuarioTest, ProspectAprovadoComCorte)
{
    AbreFrmApoio(QStringLiteral("AP"));
    TFrmApoio &f = *FrmApoio;
    f.show();
    Clica(f.tbNovo);
    f.AbreCliente(Prospect);
    f.QueryPV->FieldByName(QStringLiteral("pvparcod")).SetAsInteger(F::Vendedor);
    f.RCAEscolhido();
    f.QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(F::TipoCobranca);
    f.QueryPV->FieldByName(QStringLiteral("pvppcod")).SetAsInteger(F::PlanoColuna1);
    f.PageControlPV->SetActivePage(f.TabSheetPV);
    Linha(f, QStringLiteral("100"), QStringLiteral("6"), QString(), QStringLiteral("1001"));
    Linha(f, QStringLiteral("100"), QStringLiteral("2"), QString(), QStringLiteral("1002"));
    Linha(f, QStringLiteral("101"), QStringLiteral("1"), QString(), QStringLiteral("1011"));
    Linha(f, QStringLiteral("102"), QStringLiteral("5"));
    f.LimpaItem();
    ASSERT_EQ(f.QueryPVI->RecordCount(), 4);
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << mensagens.join(QLatin1Char('|')).toStdString();
    f.ComboSit->SetItemIndex(1);
    ASSERT_EQ(f.ComboSit->Text(), QStringLiteral("AA - Aceito Aprovado"));
    f.ComboAtend->SetItemIndex(0);
    f.ComboStatus->SetItemIndex(1);
    ASSERT_EQ(f.ComboStatus->Text(), QStringLiteral("Realizada"));
    f.MemoObsVisita->Lines().SetText(QStringLiteral("PEDIDO POR TELEFONE"));
    const int visitas = RetornaValorSQL(QStringLiteral("select count(*) from visitas")).AsInteger();

    Mensagens(1);
    Clica(f.tbGravar);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    const int pvcod = RetornaValorSQL(QStringLiteral("select max(pvcod) from pv where "
                                                     "pvcliparcod = 21 and pvsta = 'AA'"))
                          .AsInteger();
    ASSERT_GT(pvcod, 0) << mensagens.join(QLatin1Char('|')).toStdString();

    // The order as the new approved order: the client's area and group as they were.
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(':', pvsta, pvparcod, pvopnfcod, "
                                   "pv_av_codigo, pv_cg_codigo, pvqtdetitens, pvqtdetitensate, "
                                   "pvusuparcodalterando) from pv where pvcod = :0"),
                    pvcod),
              QStringLiteral("AA:10:213:1:1:4:4:0"));
    // The lines numbered in order, 102 attended with the three in stock.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(concat_ws(':', pviseq, pviprocod, "
                                   "pviuvecod, pviuvemult::numeric(9,2), pviqtde::numeric(9,2), "
                                   "pviqtdeate::numeric(9,2), pvicecod), ',' order by pviseq) "
                                   "from pvi where pvipvcod = :0"),
                    pvcod),
              QStringLiteral("1:100:1001:1.00:6.00:6.00:1,2:100:1002:6.00:2.00:2.00:1,"
                             "3:101:1011:1.00:1.00:1.00:1,4:102:1021:1.00:5.00:3.00:1"));
    // The attended value is the lines' values over the attended quantities.
    EXPECT_NEAR(
        RetornaValorSQL(QStringLiteral("select pvvtate from pv where pvcod = :0"), pvcod).AsFloat(),
        RetornaValorSQL(QStringLiteral("select sum(pvivvate * pviqtdeate) from pvi where "
                                       "pvipvcod = :0"),
                        pvcod)
            .AsFloat(),
        0.011);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pvspvsta || ':' || pvsobs || ':' || case "
                                   "when pvsdhf is null then 'aberto' else 'fechado' end, ',' "
                                   "order by pvscod) from pvs where pvspvcod = :0"),
                    pvcod),
              QStringLiteral("AP:Pedido Pendente:fechado,CA:Crédito Analisado:fechado,"
                             "AA:Aceito Aprovado:aberto"));
    // The reservation in units: 6 + 2 packs of 6 of product 100; 102 never above its stock.
    const QString reservaEsperada = QStringLiteral("100=18.00,101=1.00,102=3.00");
    const QString reserva = QStringLiteral(
        "select string_agg(estprocod || '=' || estqtderes::numeric(9,2), ',' order by estprocod) "
        "from est where estempparcod = 1");
    EXPECT_EQ(Texto(reserva), reservaEsperada);
    EXPECT_EQ(Texto(QStringLiteral("select concat(cli_av_codigo, ':', cli_cg_codigo) from cli "
                                   "where cliparcod = 21")),
              QStringLiteral("1:1"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from visitas")).AsInteger(),
              visitas + 1);
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(':', visitas_cliparcod, visitas_cod_pedido, "
                                   "visitas_data_realizacao is not null) from visitas order by "
                                   "visitas_cod desc limit 1")),
              QStringLiteral("21:%1:t").arg(pvcod));

    // The cut report after the commit, in the memo and in the message.
    const QStringList cortes = {
        QString(),
        QStringLiteral("Este pedido apresentou o(s) seguinte(s) corte(s) :"),
        QString(),
        QStringLiteral("Cod.      Descrição                                 Qtde.Pedida "
                       "Qtde.Atend. "),
        QString(),
    };
    QStringList memo =
        f.MemoCortes->Lines().Text().remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    while (!memo.isEmpty() && memo.last().isEmpty())
        memo.removeLast();
    EXPECT_TRUE(f.MemoCortes->isVisible());
    ASSERT_GE(memo.size(), cortes.size() + 3) << memo.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(memo.mid(0, cortes.size()), cortes);
    EXPECT_TRUE(memo.at(cortes.size()).startsWith(QStringLiteral("102       ")))
        << memo.at(cortes.size()).toStdString();
    EXPECT_TRUE(memo.at(cortes.size()).endsWith(QStringLiteral("5           3           ")))
        << memo.at(cortes.size()).toStdString();
    EXPECT_TRUE(memo.at(cortes.size() + 2).startsWith(QStringLiteral("Valor Atendido : ")));
    EXPECT_TRUE(
        mensagens.value(0).remove(QLatin1Char('\r')).contains(memo.join(QLatin1Char('\n'))));
    // The screen shows the saved order, out of edit.
    EXPECT_EQ(f.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), pvcod);
    EXPECT_FALSE(f.QueryPV->EmEdicao());
    f.resize(1366, 768);
    QCoreApplication::processEvents();
    GuardaImagemTela(f, QStringLiteral("FrmApoio-Atendimento"));

    // Saved again as approved: the prospect's turn.
    const int historico =
        RetornaValorSQL(QStringLiteral("select count(*) from pvs where pvspvcod = :0"), pvcod)
            .AsInteger();
    mensagens.clear();
    f.tbAlterarClick(f.tbAlterar);
    ASSERT_TRUE(f.QueryPV->EmEdicao());
    Mensagens(1);
    Clica(f.tbGravar);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Texto(QStringLiteral("select concat(cli_av_codigo, ':', cli_cg_codigo) from cli "
                                   "where cliparcod = 21")),
              QStringLiteral("2:2"));
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(':', pvsta, pv_av_codigo, pv_cg_codigo, "
                                   "pvusuparcodalterando) from pv where pvcod = :0"),
                    pvcod),
              QStringLiteral("AA:2:2:0"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pvs where pvspvcod = :0"), pvcod)
                  .AsInteger(),
              historico);
    EXPECT_EQ(Texto(reserva), reservaEsperada);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pviqtdeate::numeric(9,2)::text, ',' order "
                                   "by pviseq) from pvi where pvipvcod = :0"),
                    pvcod),
              QStringLiteral("6.00,2.00,1.00,3.00"));
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1, array[100, 101, 102])"));
    EXPECT_EQ(Texto(reserva), reservaEsperada);
}

} // namespace
