#include "FormPVTestSupport.h"

#include "sales/FormPVBalcao.h"
#include "sales/FormPVBalcaoBusca.h"

#include "platform/ui/DateTimePicker.h"
#include "platform/ui/GroupBox.h"

#include <QDate>

#include <memory>

namespace {

// The counter order screen on the sales fixture: ANA (30) with the rights of "formpvbalcao",
// company 1's counter defaults cleared before each test.
class FormPVBalcaoTest : public FormPVTestBase
{
protected:
    static void SetUpTestSuite()
    {
        FormPVTestBase::SetUpTestSuite();
        ExecutaSQL(QStringLiteral("insert into priv (privusulogin, priva, privi, prive, "
                                  "privmenuform) values ('ANA', 'S', 'S', 'S', 'formpvbalcao')"));
    }

    void SetUp() override
    {
        FormPVTestBase::SetUp();
        IniciaModoBuscaProdutoPV();
        Executa({"delete from nf where nfpvcod is not null",
                 "update conf set conf_tc_pvvarejo = null, conf_pp_pvvarejo = null, "
                 "conf_pv_altera_rca = 'N', conf_altera_pp = 'N', confvenvispedoutven = 'N'",
                 "delete from rca where rcaparcod = 30",
                 "update par set parcnpjcpf = '11222333000181' where parcod = 20"});
    }

    void TearDown() override
    {
        if (FormPVBalcao) {
            FormPVBalcao->QueryPV->Close();
            delete FormPVBalcao.data();
        }
        FormPVTestBase::TearDown();
    }

    static TFormPVBalcao &AbreBalcao()
    {
        EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpvbalcao")),
                  TResultadoAbertura::Aberta);
        EXPECT_FALSE(FormPVBalcao.isNull());
        return *FormPVBalcao;
    }

    static void Fecha()
    {
        delete FormPVBalcao.data();
        LiberaListaForms(ListaFormsAbertos);
    }

    // A counter order of company `empresa` for the fixture's client and seller.
    static int PedidoBalcao(const QString &sta, const QString &sit = QStringLiteral("APROVADO"),
                            int cadastro = OutroUsuario, int empresa = 1,
                            const QString &canal = QStringLiteral("BL"))
    {
        const int pvcod =
            RetornaValorSQL(QStringLiteral("select nextval('pv_pvcod_seq')")).AsInteger();
        ExecutaSQL(QStringLiteral(
                       "insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, "
                       "pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, pvcadusuparcod, "
                       "pvcadhorario, pvvltotal, pvbloq) values (:0, :1, :1, :2, :3, :4, 20, 10, "
                       "1, 1, 1, :5, now(), 99.9, 'N')"),
                   VarArrayOf({empresa, pvcod, sta, sit, canal, cadastro}));
        return pvcod;
    }

    static QString Status(int pvcod)
    {
        return Texto(QStringLiteral("select pvsta||' '||pvsit from pv where pvcod = :0"), pvcod);
    }

    static void TeclaBalcao(TFormPVBalcao &tela, int tecla)
    {
        int k = tecla;
        tela.FormKeyDown(&tela, k, {});
    }
};

} // namespace

// The menu item is refused during a full stock count. "&Novo" writes the header at once; the
// seller comes from the counter default, else from the logged user when he is a seller; with
// every default the header is filled and the consumer's name takes the focus. Esc discards it.
TEST_F(FormPVBalcaoTest, NovoPedidoComPadroesDoBalcao)
{
    ExecutaSQL(QStringLiteral("insert into inventario (inv_id, inv_empparcod, inv_sta, "
                              "inv_parcial) values (1, 1, 'AB', 'N')"));
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Esta tela não pode ser aberta!"), mrOk);
        EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpvbalcao")),
                  TResultadoAbertura::Indisponivel);
        EXPECT_TRUE(FormPVBalcao.isNull());
    }
    ExecutaSQL(QStringLiteral("delete from inventario"));

    struct Caso
    {
        const char *nome;
        const char *conf;   // the counter defaults and switches
        bool vendedor;      // ANA is a seller
        bool aviso;         // "O usuário logado não é Vendedor"
        int rca;            // the order's seller (0: none)
        const char *status; // pvsta
    };
    const Caso casos[] = {
        {"sem padrões", "update conf set conf_usa_pv_orc = 'N'", false, true, 0, "AA"},
        {"pode alterar o vendedor", "update conf set conf_pv_altera_rca = 'S'", false, false, 0,
         "AA"},
        {"usuário vendedor", "update conf set conf_usa_pv_orc = 'S', conf_pv_altera_rca = 'N'",
         true, false, 30, "AP"},
        {"padrões do balcão",
         "update conf set conf_usa_pv_orc = 'N', conf_cli_pvvarejo = 20, conf_rca_pvvarejo = 10, "
         "conf_opnf_pvvarejo = 1, conf_tc_pvvarejo = 1, conf_pp_pvvarejo = 1",
         false, false, 10, "AA"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaSQL(QString::fromLatin1(c.conf));
        if (c.vendedor)
            ExecutaSQL(QStringLiteral("insert into rca (rcaparcod) values (30)"));
        TFormPVBalcao &tela = AbreBalcao();
        EXPECT_EQ(tela.Origem, QStringLiteral("BL"));
        EXPECT_EQ(tela.Caption().left(22), QStringLiteral("Pedido de Venda Balcão"));
        AtivaJanela(tela);
        {
            TScriptedDialogs dialogs;
            if (c.aviso)
                RespondeMensagemContendo(dialogs,
                                         QStringLiteral("O usuário logado não é Vendedor"));
            tela.tbNovo->Click();
            EXPECT_EQ(dialogs.PendingAnswers(), 0);
        }
        const int pvcod = tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
        ASSERT_GT(pvcod, 0);
        EXPECT_EQ(tela.QueryPV->State(), dsEdit);
        EXPECT_TRUE(tela.PedidoNovo);
        EXPECT_EQ(Texto(QStringLiteral("select pvsta||' '||pvsit||' '||pvcanal||' '||pvnumped||' "
                                       "'||pvcadusuparcod||' '||pvbloq||' '||pvtipofrete from pv "
                                       "where pvcod = :0 and pvempparcod = 1"),
                        pvcod),
                  QStringLiteral("%1 DIGITANDO BL %2 30 N 0")
                      .arg(QString::fromLatin1(c.status))
                      .arg(pvcod));
        EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvrcaparcod")).AsInteger(), c.rca);
        EXPECT_EQ(tela.RCADoPadrao, c.rca > 0);
        // A seller from the defaults stays; the seller's list button is always there.
        EXPECT_EQ(tela.DBEditRcaCod->isEnabled(), c.rca == 0);
        EXPECT_TRUE(tela.bbRCA->isEnabled());
        if (c.rca == 10) {
            for (const char *campo : {"pvcliparcod", "pvopnfcod", "pvtccod", "pvplpgcod"})
                EXPECT_GT(tela.QueryPV->FieldByName(QString::fromLatin1(campo)).AsInteger(), 0)
                    << campo;
            EXPECT_TRUE(tela.ClienteDoPadrao);
            EXPECT_FALSE(tela.EditCliDes->Text().isEmpty());
            EXPECT_FALSE(tela.EditRcaDes->Text().isEmpty());
            EXPECT_EQ(tela.EditFixoCliCod->Text(), QStringLiteral("20"));
            EXPECT_EQ(tela.ActiveControl(), tela.DBEditNomeCliente);
            tela.QueryPV->FieldByName(QStringLiteral("pvnomecliente"))
                .SetAsString(QStringLiteral("JOAO DA SILVA"));
            SalvaImagem(tela, QStringLiteral("FormPVBalcao_pedido.png"));
        } else {
            EXPECT_EQ(tela.ActiveControl(),
                      c.rca > 0 ? static_cast<QWidget *>(tela.DBEditCliCod) : tela.DBEditRcaCod);
        }

        // Esc gives the new order up: "EX" in the database, its requests gone.
        ExecutaSQL(QStringLiteral("insert into descpv (descpvtipo, descpvpvcod, "
                                  "descpvcadusuparcod) values ('P', :0, 30)"),
                   pvcod);
        {
            TScriptedDialogs dialogs;
            RespondeMensagemContendo(
                dialogs, QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
            TeclaBalcao(tela, VK_ESCAPE);
        }
        EXPECT_EQ(Status(pvcod).left(2), QStringLiteral("EX"));
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from descpv")).AsInteger(), 0);
        EXPECT_FALSE(tela.PedidoNovo);
        EXPECT_EQ(tela.QueryPV->State(), dsBrowse);
        EXPECT_FALSE(tela.tbExcluir->Enabled());
        Fecha();
        ExecutaSQL(QStringLiteral("delete from rca where rcaparcod = 30"));
    }
}

// An unfinished counter order of the user in his company is offered back: No discards it in
// one go, Yes opens it in alteration with his mark. Desk orders and other users' orders are not
// offered.
TEST_F(FormPVBalcaoTest, PedidoEmDigitacaoOferecidoDeVolta)
{
    PedidoBalcao(QStringLiteral("AA"), QStringLiteral("DIGITANDO"), Usuario, 1,
                 QStringLiteral("TL"));
    PedidoBalcao(QStringLiteral("AA"), QStringLiteral("DIGITANDO"), OutroUsuario);
    const int recusado = PedidoBalcao(QStringLiteral("AA"), QStringLiteral("DIGITANDO"), Usuario);
    ExecutaSQL(QStringLiteral("insert into descpv (descpvtipo, descpvpvcod, descpvcadusuparcod) "
                              "values ('P', :0, 30)"),
               recusado);
    {
        TScriptedDialogs dialogs;
        dialogs.AnswerForm("TFormMens", [recusado](TForm &mens) {
            const QString texto = mens.DialogText();
            EXPECT_TRUE(texto.contains(QStringLiteral("Pedido %1\r\nEmpresa ").arg(recusado)))
                << texto.toStdString();
            EXPECT_TRUE(texto.endsWith(
                QStringLiteral("(Cód: 20)\r\nR$99,90\r\nesta em digitação, deseja recuperar?")))
                << texto.toStdString();
            return mrNo;
        });
        AbreBalcao();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    EXPECT_EQ(Status(recusado), QStringLiteral("EX DIGITANDO"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from descpv")).AsInteger(), 0);
    Fecha();

    const int recuperado = PedidoBalcao(QStringLiteral("AA"), QStringLiteral("DIGITANDO"), Usuario);
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("esta em digitação, deseja recuperar?"),
                                 mrYes);
        TFormPVBalcao &tela = AbreBalcao();
        EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), recuperado);
        EXPECT_EQ(tela.QueryPV->State(), dsEdit);
        EXPECT_TRUE(tela.PedidoNovo);
        EXPECT_EQ(Marca(recuperado), Usuario);
    }
    // Closed without saving, the resumed order goes as a new one: discarded, mark cleared.
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Deseja salvar alterações antes de sair?"),
                                 mrNo);
        FormPVBalcao->Close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Status(recuperado).left(2), QStringLiteral("EX"));
    EXPECT_EQ(Marca(recuperado), 0);
}

// "&Alterar" and "&Excluir" refuse by the stored status and the user's right on mapped orders;
// an order "MT" ("No caixa") may be altered on this screen.
TEST_F(FormPVBalcaoTest, AlterarEExcluirPorStatus)
{
    struct Caso
    {
        const char *sta;
        bool mapeado; // ALTERAR_PEDIDO_MAPEADO
        const char *recusa;
    };
    const Caso casos[] = {
        {"MP", false, "Pedido já foi Separado. Solicite ao supervisor a %1 do pedido."},
        {"MP", true, nullptr},
        {"CX", true, "Pedido já foi pro Caixa. Solicite ao supervisor a %1 do pedido."},
        {"FT", true, "Pedido já foi Faturado. Solicite ao supervisor a %1 do pedido."},
        {"MT", false, nullptr},
        {"AA", false, nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.sta) + (c.mapeado ? " mapeado" : ""));
        ExecutaSQL(QStringLiteral("delete from privesp"));
        if (c.mapeado)
            ExecutaSQL(QStringLiteral("insert into privesp values (30, 'ALTERAR_PEDIDO_MAPEADO')"));
        const int pvcod = PedidoBalcao(QString::fromLatin1(c.sta));
        TFormPVBalcao &tela = AbreBalcao();
        tela.AbrePedido(pvcod, 1);
        {
            // Deletion: the refusal, else the question (answered No: nothing happens).
            TScriptedDialogs dialogs;
            RespondeMensagemContendo(
                dialogs,
                c.recusa ? QString::fromUtf8(c.recusa).arg(QStringLiteral("exclusão"))
                         : QStringLiteral("Tem certeza que deseja excluir esse "
                                          "pedido?"),
                c.recusa ? mrOk : mrNo);
            tela.tbExcluir->Click();
            EXPECT_EQ(dialogs.PendingAnswers(), 0);
        }
        {
            TScriptedDialogs dialogs;
            if (c.recusa)
                RespondeMensagemContendo(
                    dialogs, QString::fromUtf8(c.recusa).arg(QStringLiteral("alteração")));
            tela.tbAlterar->Click();
            EXPECT_EQ(dialogs.PendingAnswers(), 0);
        }
        EXPECT_EQ(tela.QueryPV->State(), c.recusa ? dsBrowse : dsEdit);
        EXPECT_EQ(Marca(pvcod), c.recusa ? 0 : Usuario);
        EXPECT_EQ(Status(pvcod),
                  QString::fromLatin1(c.sta) +
                      (c.recusa ? QStringLiteral(" APROVADO") : QStringLiteral(" DIGITANDO")));
        if (!c.recusa) {
            // Esc gives the alteration up: the order as it was, the mark cleared.
            TScriptedDialogs dialogs;
            RespondeMensagemContendo(
                dialogs, QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
            TeclaBalcao(tela, VK_ESCAPE);
            EXPECT_EQ(Status(pvcod), QString::fromLatin1(c.sta) + QStringLiteral(" APROVADO"));
            EXPECT_EQ(Marca(pvcod), 0);
        }
        Fecha();
    }
}

// A stored order opened: its code in the code panel, the client's credit limit and the credit
// still available to him (the limit less his open orders), both "#,##0.00" as choosing the
// client shows them.
TEST_F(FormPVBalcaoTest, CabecalhoDoPedidoAberto)
{
    ExecutaSQL(QStringLiteral("update cli set clilim = 50000 where cliparcod = 20"));
    const int pvcod = PedidoBalcao(QStringLiteral("AA"));
    ExecutaSQL(QStringLiteral("update pv set pvvltotalate = 1234.5 where pvcod = :0"), pvcod);
    TFormPVBalcao &tela = AbreBalcao();
    tela.AbrePedido(pvcod, 1);
    EXPECT_EQ(tela.PanelCodigo->Caption(), QStringLiteral(" Código => %1").arg(pvcod));
    EXPECT_EQ(tela.EditCliLimite->Text(), QStringLiteral("50.000,00"));
    EXPECT_EQ(tela.EditCliLimiteDisp->Text(), QStringLiteral("48.765,50"));
}

// While altering without conf_altera_pp only a walk-in client ("*") may be replaced, and plan,
// collection type and operation stay; with it everything but the default seller opens. The
// company only while the order has no items.
TEST_F(FormPVBalcaoTest, CabecalhoHabilitadoNaAlteracao)
{
    struct Caso
    {
        const char *documento;
        const char *alteraPagamento;
        bool cliente;
        bool pagamento;
    };
    const Caso casos[] = {{"*", "N", true, false},
                          {"11222333000181", "N", false, false},
                          {"11222333000181", "S", true, true}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.documento) + " " + c.alteraPagamento);
        ExecutaSQL(QStringLiteral("update par set parcnpjcpf = :0 where parcod = 20"),
                   QString::fromLatin1(c.documento));
        ExecutaSQL(QStringLiteral("update conf set conf_altera_pp = :0"),
                   QString::fromLatin1(c.alteraPagamento));
        const int pvcod = PedidoBalcao(QStringLiteral("AA"));
        TFormPVBalcao &tela = AbreBalcao();
        tela.AbrePedido(pvcod, 1);
        EXPECT_FALSE(tela.DBEditCliCod->isEnabled());
        tela.tbAlterar->Click();
        ASSERT_EQ(tela.QueryPV->State(), dsEdit);
        EXPECT_EQ(tela.DBEditCliCod->isEnabled(), c.cliente);
        EXPECT_EQ(tela.bbCli->isEnabled(), c.cliente);
        for (QWidget *w : std::initializer_list<QWidget *>{tela.DBEditPPCod, tela.DBEditTCCod,
                                                           tela.DBEditOpnfCod, tela.bbOPNF})
            EXPECT_EQ(w->isEnabled(), c.pagamento) << w->objectName().toStdString();
        EXPECT_TRUE(tela.DBEditEmpCod->isEnabled());
        EXPECT_TRUE(tela.tbAutorizacao->Enabled());
        EXPECT_FALSE(tela.MemoObsPed->ReadOnly());
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Deseja realmente desistir da operação?"),
                                 mrYes);
        TeclaBalcao(tela, VK_ESCAPE);
        EXPECT_TRUE(tela.MemoObsPed->ReadOnly());
        Fecha();
    }
}

// Two workstations: the mark of another user refuses with his name; closing leaves it; the
// user's own mark left behind does not lock him out, and Esc clears only his own.
TEST_F(FormPVBalcaoTest, MarcaEmUsoEntreDuasEstacoes)
{
    const int pvcod = PedidoBalcao(QStringLiteral("AA"));
    TDatabase &outra = TestDatabase::OutraEstacao();
    outra.Execute(QStringLiteral("update pv set pvusuparcodalterando = 31 where pvcod = :0"),
                  pvcod);
    TFormPVBalcao &tela = AbreBalcao();
    tela.AbrePedido(pvcod, 1);
    {
        TScriptedDialogs dialogs;
        dialogs.AnswerForm("TFormMens", [](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().endsWith(
                QStringLiteral("Este pedido não pode ser alterado pois já está sendo pelo usuário "
                               ":OPERADOR BETO!")))
                << mens.DialogText().toStdString();
            return mrOk;
        });
        tela.tbAlterar->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    EXPECT_EQ(tela.QueryPV->State(), dsBrowse);
    tela.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LiberaListaForms(ListaFormsAbertos);
    EXPECT_EQ(Marca(pvcod), OutroUsuario);

    outra.Execute(QStringLiteral("update pv set pvusuparcodalterando = 30 where pvcod = :0"),
                  pvcod);
    TFormPVBalcao &denovo = AbreBalcao();
    denovo.AbrePedido(pvcod, 1);
    denovo.tbAlterar->Click();
    ASSERT_EQ(denovo.QueryPV->State(), dsEdit);
    EXPECT_EQ(Marca(pvcod), Usuario);
    // The other workstation's conditional take is refused while the mark is held.
    EXPECT_EQ(outra.Execute(QStringLiteral("update pv set pvusuparcodalterando = 31 where pvcod = "
                                           ":0 and pvusuparcodalterando in (0, 31)"),
                            pvcod),
              0);
    // Closed without saving: the alteration given up, the mark cleared.
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Deseja salvar alterações antes de sair?"),
                                 mrNo);
        denovo.Close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Marca(pvcod), 0);
    EXPECT_EQ(Status(pvcod), QStringLiteral("AA APROVADO"));
}

// The counter order search: channels 'BL' and 'BR' of the period by status and operation; the
// typed text in the column under the cursor ("FAT" in "Posição"); a representative without the
// right sees only his own; a pick loads the order with its company; a filter code that is not a
// number is refused and runs nothing.
TEST_F(FormPVBalcaoTest, BuscaDePedidosBalcao)
{
    const int aprovado = PedidoBalcao(QStringLiteral("AA"));
    const int faturado = PedidoBalcao(QStringLiteral("FT"));
    const int orcamento = PedidoBalcao(QStringLiteral("AP"));
    const int outraEmpresa =
        PedidoBalcao(QStringLiteral("MT"), QStringLiteral("APROVADO"), OutroUsuario,
                     TFixtureVendas::Empresa2, QStringLiteral("BR"));
    PedidoBalcao(QStringLiteral("AA"), QStringLiteral("APROVADO"), OutroUsuario, 1,
                 QStringLiteral("TL"));
    // An invoice of the other company with the same order number does not repeat the order.
    ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, "
                              "nfsta, nfpvcod, nfvl, nfdtemi) values (2, 20, 7001, '1', 1, 'FT', "
                              ":0, 10, now()), (1, 20, 7002, '1', 1, 'FT', :1, 10, now())"),
               VarArrayOf({faturado, faturado}));

    TFormPVBalcao &tela = AbreBalcao();
    auto busca = std::make_unique<TFormPVBalcaoBusca>();
    busca->Pedido = tela.QueryPV;
    auto pedidos = [&busca] {
        QList<int> r;
        for (busca->QueryLoc->First(); !busca->QueryLoc->Eof(); busca->QueryLoc->Next())
            r << busca->QueryLoc->FieldByName(QStringLiteral("pvcod")).AsInteger();
        return r;
    };
    EXPECT_EQ(busca->Caption(), QStringLiteral("Busca - v23.02.22.01"));
    EXPECT_EQ(busca->DTP1->Date(), QDate::currentDate().addDays(-7));
    ASSERT_TRUE(busca->Selecionar());
    EXPECT_EQ(pedidos(), (QList<int>{outraEmpresa, aprovado}));
    busca->cbFT->SetChecked(true);
    busca->cbAP->SetChecked(true);
    busca->Selecionar();
    EXPECT_EQ(pedidos(), (QList<int>{outraEmpresa, orcamento, faturado, aprovado}));

    // "FAT" typed in "Posição" finds the billed order; "%" is searched as itself.
    busca->DBGridB->SetSelectedIndex(10);
    for (QChar c : QStringLiteral("fat")) {
        QChar k = c;
        busca->DBGridBKeyPress(busca->DBGridB, k);
    }
    EXPECT_EQ(busca->StatusBar1->Panels()[0].Text(), QStringLiteral("Busca por POSIÇÃO:"));
    EXPECT_EQ(busca->StatusBar1->Panels()[1].Text(), QStringLiteral("FAT"));
    EXPECT_EQ(pedidos(), (QList<int>{faturado}));
    busca->DBGridB->SetSelectedIndex(4);
    QChar porcento = QLatin1Char('%');
    busca->DBGridBKeyPress(busca->DBGridB, porcento);
    EXPECT_TRUE(pedidos().isEmpty());
    SalvaImagem(*busca, QStringLiteral("FormPVBalcaoBusca.png"));

    // Every status box unchecked lists nothing.
    for (TCheckBox *c : {busca->cbAA, busca->cbMP, busca->cbMT, busca->cbFT, busca->cbAP})
        c->SetChecked(false);
    busca->Selecionar();
    EXPECT_TRUE(pedidos().isEmpty());

    // A code with letters and a quote is refused: the list stays as it was.
    busca->cbMT->SetChecked(true);
    busca->EditCli->SetText(QStringLiteral("20'; drop table pv; --"));
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("não é um número válido."));
        EXPECT_FALSE(busca->Selecionar());
    }
    EXPECT_TRUE(pedidos().isEmpty());
    busca->EditCli->SetText(QStringLiteral("20"));
    ASSERT_TRUE(busca->Selecionar());
    EXPECT_EQ(pedidos(), (QList<int>{outraEmpresa}));

    // The pick reopens the screen's order with its company, and the item control holds the
    // lines of that company's order (2 × (10,00 − 9,00) given away against the table).
    ExecutaSQL(
        QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pvicanal, pviseq, "
                       "pviprocod, pviuvecod, pviuvedes, pviuveun, pviuvemult, pviqtde, "
                       "pviqtdeate, pviqtdeatecar, pvivltab, pvivlven, pvivltotal) values "
                       "(2, :0, 'BR', 1, 100, 1001, 'UNIDADE', 'UN', 1, 2, 2, 2, 10, 9, 18)"),
        outraEmpresa);
    busca->Escolher();
    EXPECT_EQ(busca->ModalResult(), mrOk);
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), outraEmpresa);
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger(),
              TFixtureVendas::Empresa2);
    ASSERT_EQ(tela.Controle->Itens().size(), 1u);
    EXPECT_EQ(tela.Controle->TotalDesconto(), 2);

    // A representative without the right to see others' sales: his own only, fixed.
    ExecutaSQL(QStringLiteral("insert into rca (rcaparcod) values (30)"));
    const int proprio = PedidoBalcao(QStringLiteral("AA"));
    ExecutaSQL(QStringLiteral("update pv set pvrcaparcod = 30 where pvcod = :0"), proprio);
    auto representante = std::make_unique<TFormPVBalcaoBusca>();
    EXPECT_EQ(representante->EditRca->Text(), QStringLiteral("30"));
    EXPECT_TRUE(representante->EditRca->ReadOnly());
    EXPECT_FALSE(representante->bbRca->Enabled());
    EXPECT_EQ(representante->EditRcaDes->Text(), QStringLiteral("VENDEDORA ANA"));
    representante->Selecionar();
    QList<int> dele;
    for (representante->QueryLoc->First(); !representante->QueryLoc->Eof();
         representante->QueryLoc->Next())
        dele << representante->QueryLoc->FieldByName(QStringLiteral("pvcod")).AsInteger();
    EXPECT_EQ(dele, (QList<int>{proprio}));
    ExecutaSQL(QStringLiteral("delete from rca where rcaparcod = 30"));
}
