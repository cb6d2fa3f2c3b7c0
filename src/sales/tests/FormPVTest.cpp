#include "FormPVTestSupport.h"
#include "core/forms/FormMens.h"
#include "shell/Login.h"
#include "testsupport/EstacoesConcorrentes.h"

#include <QDateTime>
#include <QFile>
#include <QScrollBar>

namespace {

class FormPVTest : public FormPVTestBase
{
};

} // namespace

// The menu opening is refused during a full stock count; otherwise the screen opens with its
// origin and the header page, and "&Novo" inserts the order at once.
TEST_F(FormPVTest, NovoInsereCabecalhoEEscDescarta)
{
    ExecutaSQL(QStringLiteral("insert into inventario (inv_id, inv_empparcod, inv_sta, "
                              "inv_parcial) values (1, 1, 'AB', 'N')"));
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Esta tela não pode ser aberta!"), mrOk);
        EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpvpvoa")),
                  TResultadoAbertura::Indisponivel);
        EXPECT_TRUE(FormPV.isNull());
    }
    ExecutaSQL(QStringLiteral("delete from inventario"));

    for (const char *orc : {"S", "N"}) {
        SCOPED_TRACE(orc);
        ExecutaSQL(QStringLiteral("update conf set conf_usa_pv_orc = :0, conf_rca_pvvarejo = 10, "
                                  "conf_opnf_pvvarejo = 1"),
                   QString::fromLatin1(orc));
        TFormPV &tela = FormPV ? *FormPV : Abre();
        EXPECT_EQ(tela.Origem, QStringLiteral("TL"));
        EXPECT_EQ(tela.PanelTitulo->Caption(), QStringLiteral("PEDIDO DE VENDA [v26.08.19.1]"));
        if (QByteArray(orc) == "S")
            SalvaImagem(tela, QStringLiteral("FormPV_vazio.png"));
        tela.tbNovo->Click();
        const int pvcod = tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
        EXPECT_GT(pvcod, 0);
        EXPECT_EQ(Texto(QStringLiteral("select pvsta||' '||pvsit||' '||pvcanal||' '||pvnumped||' "
                                       "'||pvrcaparcod||' '||pvopnfcod||' '||pvcadusuparcod||' "
                                       "'||pvbloq||' '||pvtipofrete from pv where pvcod = :0"),
                        pvcod),
                  QStringLiteral("%1 DIGITANDO TL %2 10 1 30 N 0")
                      .arg(QByteArray(orc) == "S" ? QStringLiteral("AP") : QStringLiteral("AA"))
                      .arg(pvcod));
        EXPECT_TRUE(tela.PedidoNovo);
        EXPECT_EQ(tela.QueryPV->State(), dsEdit);
        EXPECT_TRUE(tela.tbAutorizacao->Enabled());
        // Company, seller and client stay open until the move to the items page writes the header.
        EXPECT_FALSE(tela.DBEditCliCod->ReadOnly());
        EXPECT_FALSE(tela.DBEditEmpCod->ReadOnly());
        tela.QueryPV->FieldByName(QStringLiteral("pvpedcli")).SetAsString(QStringLiteral("PC-9"));
        EXPECT_TRUE(tela.PageControl1Changing(tela.PageControl1));
        EXPECT_EQ(Texto(QStringLiteral("select pvpedcli from pv where pvcod = :0"), pvcod),
                  QStringLiteral("PC-9"));
        EXPECT_TRUE(tela.DBEditCliCod->ReadOnly());
        EXPECT_TRUE(tela.DBEditRcaCod->ReadOnly());

        // Esc discards it: "EX", its requests gone.
        ExecutaSQL(
            QStringLiteral("insert into descpv (descpvtipo, descpvpvcod, descpvcadusuparcod) "
                           "values ('P', :0, 30)"),
            pvcod);
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Deseja realmente desistir da operação?"),
                                 mrYes);
        Tecla(tela, VK_ESCAPE);
        EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = :0"), pvcod),
                  QStringLiteral("EX"));
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from descpv")).AsInteger(), 0);
        EXPECT_FALSE(tela.PedidoNovo);
        EXPECT_EQ(tela.QueryPV->State(), dsBrowse);
    }
}

// An unfinished order of the user is offered back at the next creation: No discards it, Yes
// opens it in alteration with the user's mark.
TEST_F(FormPVTest, PedidoInacabadoOferecidoDeVolta)
{
    const int recusado = Pedido(QStringLiteral("AA"), QStringLiteral("DIGITANDO"), Usuario);
    {
        TScriptedDialogs dialogs;
        dialogs.AnswerForm("TFormMens", [recusado](TForm &mens) {
            const QString texto = mens.DialogText();
            EXPECT_TRUE(texto.contains(QStringLiteral("Pedido %1\r\nEmpresa ").arg(recusado)));
            EXPECT_TRUE(texto.contains(
                QStringLiteral("(Cód: 20)\r\nR$150,50\r\nesta em digitação, deseja recuperar?")))
                << texto.toStdString();
            return mrNo;
        });
        Abre();
    }
    EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = :0"), recusado),
              QStringLiteral("EX"));
    delete FormPV.data();
    LiberaListaForms(ListaFormsAbertos);

    const int recuperado = Pedido(QStringLiteral("AA"), QStringLiteral("DIGITANDO"), Usuario);
    TScriptedDialogs dialogs;
    RespondeMensagemContendo(dialogs, QStringLiteral("esta em digitação, deseja recuperar?"),
                             mrYes);
    TFormPV &tela = Abre();
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), recuperado);
    EXPECT_EQ(tela.QueryPV->State(), dsEdit);
    EXPECT_TRUE(tela.PedidoNovo);
    EXPECT_EQ(Marca(recuperado), Usuario);
}

namespace {

// The workstation of the interrupted-alteration test, run by it as a child process of this
// program on its database: ANA opens the desk screen, alters order ORVALEK_ESTACAO_PEDIDO (the
// client's order number written with the header, a line of 3 × product 102 typed through the
// screen), says "RESULTADO:PRONTO" and waits with the alteration open until the test ends the
// process (a minute at most).
TEST(FormPVEstacao, AlteraEFicaAberta)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a estação do teste da alteração interrompida, executada por ele";
    ConectaEstacaoVendas(banco);
    IniciaSessaoTelasVendas();
    IniciaModoBuscaProdutoPV();
    TScriptedDialogs dialogs;
    QStringList mensagens;
    for (int i = 0; i < 8; ++i)
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [&mensagens](TForm &mens) {
            mensagens << mens.DialogText().simplified();
            return mrYes;
        });
    const int pvcod = qEnvironmentVariableIntValue("ORVALEK_ESTACAO_PEDIDO");
    ExecutaItemMenuClassico(QStringLiteral("venpvpvoa"));
    TFormPV &tela = *FormPV;
    tela.AbrePedido(pvcod, TFixtureVendas::Empresa);
    tela.tbAlterar->Click();
    tela.QueryPV->FieldByName(QStringLiteral("pvpedcli")).SetAsString(QStringLiteral("ALTERADO"));
    tela.GravarCabecalhoPedido();
    tela.LivroPreco = TFixtureVendas::Livro;
    tela.PageControl1->SetActivePageIndex(1);
    tela.bbPro->SetCaption(QStringLiteral("Pro."));
    tela.EditProCod->SetText(QStringLiteral("102"));
    tela.EditUVECod->SetText(QStringLiteral("1021"));
    tela.EditProCodExit(tela.EditProCod);
    tela.EditQtde->SetText(QStringLiteral("3"));
    int tecla = int('0');
    tela.EditQtdeKeyUp(tela.EditQtde, tecla, {});
    tela.IncluirItem();
    estacoes_teste::InformaResultado(QStringLiteral("PRONTO ") + mensagens.join(u'|'));
    for (int i = 0; i < 600; ++i)
        QThread::msleep(100);
}

// The workstation above started on `pvcod`, once it says the alteration is open (null when it
// never does).
std::unique_ptr<QProcess> EstacaoAlterando(int pvcod, QString &resultado)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("ORVALEK_ESTACAO_BANCO"),
                    QString::fromUtf8(TestDatabase::DatabaseName()));
    ambiente.insert(QStringLiteral("ORVALEK_ESTACAO_PEDIDO"), QString::number(pvcod));
    p->setProcessEnvironment(ambiente);
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_filter=FormPVEstacao.AlteraEFicaAberta")});
    QByteArray saida;
    QDeadlineTimer limite(90000);
    while (!saida.contains("RESULTADO:") && !limite.hasExpired() &&
           p->state() != QProcess::NotRunning) {
        p->waitForReadyRead(200);
        saida += p->readAllStandardOutput();
    }
    EXPECT_TRUE(saida.contains("RESULTADO:PRONTO")) << saida.toStdString();
    resultado = QString::fromUtf8(saida.mid(saida.indexOf("RESULTADO:")));
    if (!saida.contains("RESULTADO:PRONTO")) {
        p->kill();
        p->waitForFinished();
        return nullptr;
    }
    return p;
}

// The workstation ended as the system ends a program (SIGKILL), and its session gone from the
// server (its hold on the order with it).
void DerrubaEstacao(QProcess &estacao, int pvcod)
{
    estacao.kill();
    EXPECT_TRUE(estacao.waitForFinished(30000));
    QDeadlineTimer limite(30000);
    while (
        !limite.hasExpired() &&
        ExisteRegistroSQL(QStringLiteral("select 1 from pg_locks where locktype = 'advisory' and "
                                         "classid = 5005 and objid = cast(:0 as integer) and pid "
                                         "<> pg_backend_pid()"),
                          pvcod))
        QThread::msleep(50);
}

} // namespace

// A saved order whose alteration a workstation left open when it was ended: while that
// workstation lives (the same user's) the order is not offered; once it is gone, "Não" to the
// question brings the order back as saved — header, lines, situation, reservation — and never
// deletes it; "Sim" opens the alteration as it was left, and giving that up with Esc brings the
// saved order back too. The question shows whole in its dialog.
TEST_F(FormPVTest, AlteracaoInterrompidaVoltaAoGravadoOuERecuperada)
{
    const int pvcod = Pedido(QStringLiteral("AA"), QStringLiteral("APROVADO"), Usuario);
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pviuvedes, pviuveun, pviuvemult, pviqtde, pviqtdeate, "
                              "pviqtdeatecar, pvivltab, pvivlven, pvivltotal) values (1, :0, 1, "
                              "100, 1001, 'UNIDADE', 'UN', 1, 2, 2, 2, 10, 10, 20)"),
               pvcod);
    ExecutaSQL(QStringLiteral("update pv set pvvltotal = 20, pvvltotalate = 20 where pvcod = :0"),
               pvcod);
    const auto pedido = [pvcod] {
        return Texto(QStringLiteral("select pvsta||' '||pvsit||' '||coalesce(pvpedcli, '-')||' "
                                    "'||pvvltotal||' '||(select string_agg(pviprocod||'x'||"
                                    "pviqtde||'/'||pviqtdeate, ',' order by pviseq) from pvi "
                                    "where pvipvcod = pv.pvcod) from pv where pvcod = :0"),
                     pvcod);
    };
    const auto reserva = [] {
        return Texto(QStringLiteral("select string_agg(estprocod||':'||estqtderes, ',' order by "
                                    "estprocod) from est where estempparcod = 1 and estprocod "
                                    "in (100, 102)"));
    };
    const QString gravado = pedido();
    const QString reservaGravada = reserva();
    ASSERT_EQ(gravado, QStringLiteral("AA APROVADO - 20.00 100x2/2"));

    for (const bool recupera : {false, true}) {
        SCOPED_TRACE(recupera ? "Sim" : "Não");
        QString resultado;
        auto estacao = EstacaoAlterando(pvcod, resultado);
        ASSERT_TRUE(estacao);
        const QString alterado = pedido();
        EXPECT_TRUE(alterado.startsWith(QStringLiteral("AA DIGITANDO ALTERADO ")));
        EXPECT_TRUE(alterado.contains(QStringLiteral("100x2/2,102x3/")))
            << alterado.toStdString() << " " << resultado.toStdString();
        {
            // Held in edition by the other workstation: not offered, nothing asked.
            TScriptedDialogs dialogs;
            Abre();
            EXPECT_TRUE(dialogs.Records().isEmpty());
            delete FormPV.data();
            LiberaListaForms(ListaFormsAbertos);
        }
        DerrubaEstacao(*estacao, pvcod);
        EXPECT_EQ(pedido(), alterado);

        TScriptedDialogs dialogs;
        dialogs.AnswerForm("TFormMens", [recupera](TForm &form) {
            auto &mens = static_cast<TFormMens &>(form);
            EXPECT_TRUE(
                mens.DialogText().endsWith(QStringLiteral("esta em digitação, deseja recuperar?")));
            mens.show();
            QCoreApplication::processEvents();
            EXPECT_EQ(mens.Memo1->verticalScrollBar()->maximum(), 0);
            return recupera ? mrYes : mrNo;
        });
        TFormPV &tela = Abre();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        if (recupera) {
            EXPECT_EQ(tela.QueryPV->State(), dsEdit);
            EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvpedcli")).AsString(),
                      QStringLiteral("ALTERADO"));
            EXPECT_EQ(pedido(), alterado);
            EXPECT_EQ(Marca(pvcod), Usuario);
            RespondeMensagemContendo(
                dialogs, QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
            Tecla(tela, VK_ESCAPE);
        }
        EXPECT_EQ(pedido(), gravado);
        EXPECT_EQ(reserva(), reservaGravada);
        EXPECT_EQ(Marca(pvcod), 0);
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pvgravado")).AsInteger(), 0);
        delete FormPV.data();
        LiberaListaForms(ListaFormsAbertos);
    }
}

// "&Alterar" refuses by the stored status and the user's rights, and takes the mark with the
// status re-read under the row's lock.
TEST_F(FormPVTest, AlterarRecusasPorStatusEPrivilegio)
{
    struct Caso
    {
        const char *sta;
        const char *privilegio; // action held, or nullptr
        const char *recusa;     // nullptr: altered
    };
    const Caso casos[] = {
        {"MP", nullptr, "Pedido já foi Separado. Solicite ao supervisor a alteração do pedido."},
        {"SP", nullptr, "Pedido já foi Separado."},
        {"MP", "ALTERAR_PEDIDO_MAPEADO", nullptr},
        {"MT", nullptr, "Pedido já foi Carregado. Solicite ao supervisor a exclusão do pedido."},
        {"MT", "ALTERAR_PEDIDO_MONTADO", nullptr},
        {"FT", "ALTERAR_PEDIDO_MONTADO", "Pedido já foi Faturado."},
        {"AA", nullptr, nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.sta) + (c.privilegio ? c.privilegio : ""));
        ExecutaSQL(QStringLiteral("delete from privesp"));
        if (c.privilegio)
            ExecutaSQL(QStringLiteral("insert into privesp values (30, :0)"),
                       QString::fromLatin1(c.privilegio));
        const int pvcod = Pedido(QString::fromLatin1(c.sta));
        TFormPV &tela = Abre();
        tela.AbrePedido(pvcod, 1);
        TScriptedDialogs dialogs;
        if (c.recusa)
            RespondeMensagemContendo(dialogs, QString::fromUtf8(c.recusa), mrOk);
        tela.tbAlterar->Click();
        if (c.recusa) {
            EXPECT_EQ(tela.QueryPV->State(), dsBrowse);
            EXPECT_EQ(Marca(pvcod), 0);
        } else {
            EXPECT_EQ(tela.QueryPV->State(), dsEdit);
            EXPECT_EQ(Marca(pvcod), Usuario);
            EXPECT_EQ(Texto(QStringLiteral("select pvsit from pv where pvcod = :0"), pvcod),
                      QStringLiteral("DIGITANDO"));
        }
        delete FormPV.data();
        LiberaListaForms(ListaFormsAbertos);
    }
}

// Two workstations alter one order: the second is refused with the holder's name; the header
// write keeps the mark; the user's own mark left behind does not lock him out; Esc and closing
// clear only the user's own mark.
TEST_F(FormPVTest, MarcaEmUsoEntreDuasEstacoes)
{
    const int pvcod = Pedido(QStringLiteral("AA"));
    TDatabase &outra = TestDatabase::OutraEstacao();
    outra.Execute(QStringLiteral("update pv set pvusuparcodalterando = 31 where pvcod = :0"),
                  pvcod);

    TFormPV &tela = Abre();
    tela.AbrePedido(pvcod, 1);
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs,
            QStringLiteral("Este pedido não pode ser alterado pois já está sendo "
                           "pelo usuário :OPERADOR BETO!"),
            mrOk);
        tela.tbAlterar->Click();
    }
    EXPECT_EQ(tela.QueryPV->State(), dsBrowse);
    // Closing leaves the other user's mark.
    tela.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LiberaListaForms(ListaFormsAbertos);
    EXPECT_EQ(Marca(pvcod), OutroUsuario);

    // A mark this user left behind (the program closed meanwhile) does not lock him out.
    outra.Execute(QStringLiteral("update pv set pvusuparcodalterando = 30 where pvcod = :0"),
                  pvcod);
    TFormPV &denovo = Abre();
    denovo.AbrePedido(pvcod, 1);
    denovo.tbAlterar->Click();
    ASSERT_EQ(denovo.QueryPV->State(), dsEdit);
    EXPECT_TRUE(denovo.PageControl1Changing(denovo.PageControl1));
    EXPECT_EQ(Marca(pvcod), Usuario);
    // The other workstation sees the mark and is refused by the same conditional statement.
    EXPECT_EQ(outra.Execute(QStringLiteral("update pv set pvusuparcodalterando = 31 where pvcod = "
                                           ":0 and pvusuparcodalterando in (0, 31)"),
                            pvcod),
              0);
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Deseja realmente desistir da operação?"),
                                 mrYes);
        Tecla(denovo, VK_ESCAPE);
    }
    EXPECT_EQ(Marca(pvcod), 0);
    EXPECT_EQ(Texto(QStringLiteral("select pvsta||' '||pvsit from pv where pvcod = :0"), pvcod),
              QStringLiteral("AA APROVADO"));
    SalvaImagem(denovo, QStringLiteral("FormPV_pedido.png"));
}

// The status radio group: only the first three items; a client in arrears with automatic
// blocking is refused after his analysis screen.
TEST_F(FormPVTest, SituacaoDoPedido)
{
    const int pvcod = Pedido(QStringLiteral("AA"));
    TFormPV &tela = Abre();
    tela.AbrePedido(pvcod, 1);
    tela.tbAlterar->Click();
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs,
            QStringLiteral("Só é possivel alterar a situação do pedido em Aprovado "
                           "e/ou Pendente"),
            mrOk);
        tela.DBRadioGroupSta->SetItemIndex(4); // "Montado"
    }
    EXPECT_EQ(tela.DBRadioGroupSta->ItemIndex(), 2);
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvsta")).AsString(), QStringLiteral("AA"));

    ExecutaSQL(QStringLiteral("update cli set clibloqauto = 'S', clinegociacao = 'N' where "
                              "cliparcod = 20"));
    ExecutaSQL(QStringLiteral("update conf set confdiasatraso = 1"));
    ExecutaSQL(QStringLiteral("insert into doc (docempparcod, doccod, docdevparcod, doctipo, "
                              "docsta, docdvenc, docv, doctccod) values (1, 9001, 20, 'CRC', "
                              "'AN', current_date - 3, 100, 1)"));
    tela.DBRadioGroupSta->SetItemIndex(0);
    TScriptedDialogs dialogs;
    RespondeMensagemContendo(dialogs, QStringLiteral("devido parcela em atraso"), mrOk);
    dialogs.AnswerForm("TFormExt", [](TForm &f) {
        auto &ext = static_cast<TFormExt &>(f);
        EXPECT_EQ(ext.QueryExt->RecordCount(), 1);
        EXPECT_EQ(ext.QueryExt->FieldByName(QStringLiteral("atraso")).AsInteger(), 3);
        return mrOk;
    });
    tela.DBRadioGroupSta->SetItemIndex(2);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ExecutaSQL(QStringLiteral("delete from doc"));
    ExecutaSQL(QStringLiteral("update cli set clibloqauto = 'N' where cliparcod = 20"));
}

// "Detalhes Bloq." answers from the requests; F12 asks for a supervisor again and again until
// one with the company and the right concedes.
TEST_F(FormPVTest, DetalhesBloqueioEAutorizacao)
{
    const int pvcod = Pedido(QStringLiteral("AA"));
    ExecutaSQL(QStringLiteral("update pv set pvbloq = 'S', pvbloqobs = 'DESCONTO NEGADO' where "
                              "pvcod = :0"),
               pvcod);
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pviuvemult, pviqtde, pviqtdeate) select 1, :0, 1, "
                              "uveprocod, uvecod, 1, 1, 1 from uve_base where uveprocod = 100 "
                              "order by uvecod limit 1"),
               pvcod);
    const int req = RetornaValorSQL(QStringLiteral("insert into descpv (descpvtipo, descpvpvcod, "
                                                   "descpvcadusuparcod) values ('P', :0, 30) "
                                                   "returning descpvcod"),
                                    pvcod)
                        .AsInteger();
    TFormPV &tela = Abre();
    tela.AbrePedido(pvcod, 1);
    struct Passo
    {
        const char *sql;
        const char *mensagem;
    };
    for (const Passo &p :
         {Passo{nullptr, "Aguardando autorização"},
          Passo{"update descpv set descpvparecer = 'N', descpvparecerusuparcod = 32",
                "DESCONTO NEGADO"},
          Passo{"update descpv set descpvparecer = 'A', descpvparecerusuparcod = 32",
                "Pedido autorizado com sucesso"}}) {
        if (p.sql)
            ExecutaSQL(QString::fromLatin1(p.sql));
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QString::fromUtf8(p.mensagem), mrOk);
        tela.bbDetalheBloqueio->Click();
    }
    EXPECT_EQ(Texto(QStringLiteral("select pvbloq from pv where pvcod = :0"), pvcod),
              QStringLiteral("N"));

    ExecutaSQL(
        QStringLiteral("update descpv set descpvparecer = null, descpvparecerusuparcod = 0"));
    ExecutaSQL(QStringLiteral("delete from priv where privmenuform = 'formautorizdescespecial'"));
    tela.tbAlterar->Click();
    ASSERT_TRUE(tela.tbAutorizacao->Enabled());
    auto login = [](const char *usuario, const char *senha) {
        return [usuario, senha](TForm &f) {
            auto &l = static_cast<TFormLogin &>(f);
            l.EditUsuario->SetText(QString::fromLatin1(usuario));
            l.EditSenha->SetText(QString::fromLatin1(senha));
            return mrOk;
        };
    };
    {
        TScriptedDialogs dialogs;
        dialogs.AnswerForm("TFormLogin", login("CAIO", "9"));
        RespondeMensagemContendo(dialogs, QStringLiteral("Login e/ou senha incorretos!"), mrOk);
        dialogs.AnswerForm("TFormLogin", login("BETO", "2"));
        RespondeMensagemContendo(dialogs,
                                 QStringLiteral("O usuário digitado não possui acesso à empresa "
                                                "selecionada!"),
                                 mrOk);
        dialogs.AnswerForm("TFormLogin", login("CAIO", "3"));
        RespondeMensagemContendo(
            dialogs,
            QStringLiteral("O usuário CAIO não possui acesso à tela de autorização "
                           "de desconto!"),
            mrOk);
        dialogs.AnswerForm("TFormLogin", mrCancel);
        Tecla(tela, VK_F12);
    }
    EXPECT_EQ(Texto(QStringLiteral("select coalesce(descpvparecerusuparcod, 0) from descpv where "
                                   "descpvcod = :0"),
                    req),
              QStringLiteral("0"));
    ExecutaSQL(QStringLiteral("insert into priv (privusulogin, privmenuform) values ('CAIO', "
                              "'FormAutorizDescEspecial')"));
    {
        TScriptedDialogs dialogs;
        dialogs.AnswerForm("TFormLogin", login("CAIO", "3"));
        Tecla(tela, VK_F12);
    }
    EXPECT_EQ(Texto(QStringLiteral("select descpvacao||' '||descpvparecerusuparcod from descpv "
                                   "where descpvcod = :0"),
                    req),
              QStringLiteral("CONCESSAO 32"));
}

// "&Excluir": a refusal on the stored status; No to the question changes nothing; Yes goes
// through the reason dialog, which deletes the order; the screen shows it deleted and the
// button is disabled.
TEST_F(FormPVTest, ExcluirPeloDialogoDeMotivo)
{
    ExecutaSQL(QStringLiteral("insert into tme (tmecod, tmedes, tmettme) values (901, "
                              "'DESISTENCIA', 'P') on conflict do nothing"));
    TFormPV &tela = Abre();
    tela.AbrePedido(Pedido(QStringLiteral("FT")), 1);
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Pedido já foi Faturado."), mrOk);
        tela.tbExcluir->Click();
    }
    const int pvcod = Pedido(QStringLiteral("AA"));
    tela.AbrePedido(pvcod, 1);
    const QString sta = QStringLiteral("select pvsta from pv where pvcod = :0");
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs, QStringLiteral("Tem certeza que deseja excluir esse pedido?"), mrNo);
        tela.tbExcluir->Click();
    }
    EXPECT_EQ(Texto(sta, pvcod), QStringLiteral("AA"));
    // The reason dialog given up: the order is as it was, and "&Excluir" can be pressed again.
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs, QStringLiteral("Tem certeza que deseja excluir esse pedido?"), mrYes);
        dialogs.AnswerForm("TFormExc", mrCancel);
        tela.tbExcluir->Click();
    }
    EXPECT_EQ(Texto(sta, pvcod), QStringLiteral("AA"));
    EXPECT_TRUE(tela.tbExcluir->Enabled());
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs, QStringLiteral("Tem certeza que deseja excluir esse pedido?"), mrYes);
        dialogs.AnswerForm("TFormExc", [](TForm &f) {
            auto &exc = static_cast<TFormExc &>(f);
            EXPECT_EQ(exc.Chave, QStringLiteral("formpv"));
            exc.EditMotivoCod->SetText(QStringLiteral("901"));
            exc.EditMotivoDes->SetText(QStringLiteral("DESISTENCIA"));
            exc.MemoObs->SetText(QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
            exc.tbConfirmar->Click();
            return exc.Excluiu() ? mrOk : mrCancel;
        });
        RespondeMensagemContendo(dialogs, QStringLiteral("Exclusão efetuada."), mrOk);
        tela.tbExcluir->Click();
    }
    EXPECT_EQ(Texto(sta, pvcod), QStringLiteral("EX"));
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvsta")).AsString(), QStringLiteral("EX"));
    EXPECT_FALSE(tela.tbExcluir->Enabled());
    // A deleted order found again stays undeletable.
    tela.AbrePedido(pvcod, 1);
    EXPECT_FALSE(tela.tbExcluir->Enabled());
}

// Closing the window of a new order and answering "Não" to saving ends it as Esc does: "EX",
// never an approved order left behind with whatever was typed; "Cancelar" keeps it on screen.
// The order's code shows in its panel, whatever the strip beside it holds.
TEST_F(FormPVTest, FecharPedidoNovoSemGravarDescarta)
{
    TFormPV &tela = Abre();
    tela.tbNovo->Click();
    const int pvcod = tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
    ASSERT_GT(pvcod, 0);
    tela.resize(1000, 680);
    QCoreApplication::processEvents();
    EXPECT_EQ(tela.PanelCodigo->Caption(), QStringLiteral(" Código => %1").arg(pvcod));
    EXPECT_GE(tela.PanelCodigo->width(),
              tela.PanelCodigo->fontMetrics().horizontalAdvance(tela.PanelCodigo->Caption()));
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Deseja salvar alterações antes de sair?"),
                                 mrCancel);
        // The close given up aborts quietly (the event loop swallows it).
        EXPECT_THROW(tela.tbSair->Click(), EAbort);
    }
    ASSERT_FALSE(FormPV.isNull());
    EXPECT_EQ(tela.QueryPV->State(), dsEdit);
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Deseja salvar alterações antes de sair?"),
                                 mrNo);
        tela.tbSair->Click();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormPV.isNull());
    EXPECT_EQ(Texto(QStringLiteral("select pvsta || ' ' || pvusuparcodalterando from pv where "
                                   "pvcod = :0"),
                    pvcod),
              QStringLiteral("EX 0"));
    EXPECT_EQ(
        Texto(QStringLiteral("select count(*) from pv where pvsta = 'AA' and pvcod = :0"), pvcod),
        QStringLiteral("0"));
}

// The supervisor's password never travels to the server: F12 compares its digest, so even with
// every statement and its parameters logged, a failed authorisation leaves the digest in the
// server's log and never the password.
TEST_F(FormPVTest, SenhaDoSupervisorNuncaNoLogDoServidor)
{
    const QByteArray pasta = qgetenv("PG_LOCAL_DIR");
    if (pasta.isEmpty())
        GTEST_SKIP() << "sem o log do servidor de testes (scripts/pg-local)";
    QFile log(QString::fromLocal8Bit(pasta) + QStringLiteral("/server.log"));
    const int pvcod = Pedido(QStringLiteral("AA"));
    TFormPV &tela = Abre();
    tela.AbrePedido(pvcod, 1);
    tela.tbAlterar->Click();
    ASSERT_TRUE(tela.tbAutorizacao->Enabled());
    const QString senha = QStringLiteral("SenhaClara%1").arg(QDateTime::currentMSecsSinceEpoch());
    ExecutaSQL(QStringLiteral("set log_statement = 'all'"));
    ExecutaSQL(QStringLiteral("set log_parameter_max_length = -1"));
    {
        TScriptedDialogs dialogs;
        dialogs.AnswerForm("TFormLogin", [senha](TForm &f) {
            auto &l = static_cast<TFormLogin &>(f);
            l.EditUsuario->SetText(QStringLiteral("CAIO"));
            l.EditSenha->SetText(senha);
            return mrOk;
        });
        RespondeMensagemContendo(dialogs, QStringLiteral("Login e/ou senha incorretos!"), mrOk);
        dialogs.AnswerForm("TFormLogin", mrCancel);
        Tecla(tela, VK_F12);
    }
    ExecutaSQL(QStringLiteral("reset log_statement"));
    ExecutaSQL(QStringLiteral("reset log_parameter_max_length"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray texto = log.readAll();
    EXPECT_FALSE(texto.contains(senha.toUtf8()));
    EXPECT_TRUE(texto.contains(ResumoSenha(senha).toUtf8())) << "o log não registrou a consulta";
}
