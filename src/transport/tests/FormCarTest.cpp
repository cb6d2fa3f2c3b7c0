// The loading assembly screen driven as a user drives it, offscreen: the filter, the order
// tree and its marking, the totals and the capacity checks, the save with its cut question, an
// order taken by another workstation before the save, and the driver checks.
#include "core/tests/EstacaoTestSupport.h"
#include "transport/tests/MontagemCarregamentoTestSupport.h"

#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RegistroForms.h"
#include "core/tests/FormsTestSupport.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeView.h"
#include "registrations/DMVen.h"
#include "shell/RegistroTelas.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/TestDatabase.h"
#include "transport/loadings/FormCar.h"
#include "transport/loadings/FormCarNovo.h"
#include "transport/loadings/FormInfoPedidoCorte.h"

namespace {

constexpr int BarreiraMontagem = 16101;
constexpr int UsuarioMontagem = 5903;

const QString Indisponivel = QStringLiteral(" não está disponível");

class FormCarTest : public MontagemCarregamentoTest
{
protected:
    static constexpr int OutroCliente = 5905;

    void SetUp() override
    {
        MontagemCarregamentoTest::SetUp();
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
        Application().OnException = nullptr;
        Sessao.Login = QStringLiteral("TESTECAR");
        Sessao.CodigoUsuario = UsuarioMontagem;
        for (const char *sql :
             {"delete from priv where privusulogin = 'TESTECAR'",
              "insert into priv (privusulogin, priva, privi, prive, privmenuform) values "
              "('TESTECAR', 'S', 'S', 'S', 'formcar')",
              "update par set parsit = 'A'"})
            ExecutaSQL(QString::fromLatin1(sql));
        Cliente(OutroCliente);
        PreparaRotas();
        ExecutaSQL(QStringLiteral("update cli set cliloccod = 9902 where cliparcod = :0"),
                   OutroCliente);
        // Orders 601 and 602 of one client (route A), 603 of another (route B).
        for (int pv : {601, 602, 603})
            PedidoCarregavel(pv, QStringLiteral("AA"));
        ExecutaSQL(QStringLiteral("update pv set pvcliparcod = :0, pvvltotalate = 31 where pvcod "
                                  "= 603"),
                   OutroCliente);
        ExecutaSQL(QStringLiteral("update pv set pvvltotalate = 31, pvsit = 'APROVADO'"));
    }

    void TearDown() override
    {
        if (FormCar) {
            if (ObtemDMVen()->QueryCar->EmEdicao())
                ObtemDMVen()->QueryCar->Cancel();
            delete FormCar.data();
        }
        ProcessaLiberacoes();
        MontagemCarregamentoTest::TearDown();
    }

    TFormCar &Abre()
    {
        TEscopoAberturaTela escopo(QStringLiteral("formcar"));
        TFormCar *tela = MostrarForm(FormCar);
        EXPECT_NE(tela, nullptr);
        return *tela;
    }

    // "&Novo" with the filter confirmed as it stands.
    void Novo(TFormCar &tela)
    {
        dialogs_.AnswerForm(QStringLiteral("TFormCarNovo"), [](TForm &f) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            SalvaImagem(f, QStringLiteral("FormCarNovo.png"));
            static_cast<TFormCarNovo &>(f).bbSelecionar->Click();
            return f.ModalResult();
        });
        tela.tbNovo->Click();
    }

    // Images of the tree, depth first: "R1 L1 C1 P1 P0 ...".
    static QString Arvore(TFormCar &tela)
    {
        QStringList nos;
        static const char niveis[] = {'R', 'L', 'C', 'P'};
        for (int i = 0; i < tela.TreeView1->Items().Count(); ++i) {
            TTreeNode *n = tela.TreeView1->Items().Item(i);
            nos << QStringLiteral("%1%2").arg(QLatin1Char(niveis[n->Level()])).arg(n->ImageIndex());
        }
        return nos.join(QLatin1Char(' '));
    }

    static QString Totais(TFormCar &tela)
    {
        return QStringList{tela.LabelCarQtde->Caption(), tela.LabelCarValor->Caption(),
                           tela.LabelLivresQtde->Caption(), tela.LabelLivresValor->Caption()}
            .join(QLatin1Char('|'));
    }

    static void Alterna(TFormCar &tela, TTreeNode *no)
    {
        tela.TreeView1->SetSelected(no);
        tela.TreeView1DblClick(tela.TreeView1);
    }

    TScriptedDialogs dialogs_;
};

} // namespace

// The filter lists the free orders by route, locality and client; marking a client marks its
// orders and ancestors, unmarking its last order unmarks the branch; the totals follow; the save
// asks about cuts ("&Não" keeps the loading in editing) and writes the loading and its orders.
TEST_F(FormCarTest, MontagemMarcacaoEGravacao)
{
    TFormCar &tela = Abre();
    EXPECT_EQ(tela.Caption().left(24), QStringLiteral("Montagem de Carregamento"));
    Novo(tela);
    ASSERT_EQ(ObtemDMVen()->QueryCar->State(), dsInsert);
    EXPECT_EQ(Arvore(tela), QStringLiteral("R0 L0 C0 P0 P0 R0 L0 C0 P0"));
    TTreeNode *rotaA = tela.TreeView1->Items().Item(0);
    EXPECT_TRUE(rotaA->Text().startsWith(QStringLiteral("ROTA: 00009901  ROTA A")));
    EXPECT_TRUE(tela.NoPedido(601)->Text().startsWith(
        QStringLiteral("PEDIDO:0601   EMP:1  VALOR:    31,00  OPER:9001-VE   DT:")))
        << tela.NoPedido(601)->Text().toStdString();
    EXPECT_EQ(Totais(tela), QStringLiteral("00000|0,00|00003|93,00"));

    TTreeNode *cliente = tela.NoPedido(601)->Parent();
    Alterna(tela, cliente);
    EXPECT_EQ(Arvore(tela), QStringLiteral("R1 L1 C1 P1 P1 R0 L0 C0 P0"));
    EXPECT_EQ(Totais(tela), QStringLiteral("00002|62,00|00001|31,00"));
    Alterna(tela, tela.NoPedido(601));
    EXPECT_EQ(Arvore(tela), QStringLiteral("R1 L1 C1 P0 P1 R0 L0 C0 P0"));
    Alterna(tela, tela.NoPedido(602));
    EXPECT_EQ(Arvore(tela), QStringLiteral("R0 L0 C0 P0 P0 R0 L0 C0 P0"));
    EXPECT_EQ(Totais(tela), QStringLiteral("00000|0,00|00003|93,00"));

    // No order marked.
    RespondeMensagem(dialogs_,
                     QStringLiteral("O carregamento deve ter ao menos um pedido marcado!"), mrOk);
    tela.tbGravar->Click();
    EXPECT_EQ(ObtemDMVen()->QueryCar->State(), dsInsert);

    Alterna(tela, tela.NoPedido(601));
    Alterna(tela, tela.NoPedido(603));
    EXPECT_EQ(Arvore(tela), QStringLiteral("R1 L1 C1 P1 P0 R1 L1 C1 P1"));
    EXPECT_TRUE(tela.EditCapacidade->isEnabled());
    tela.EditCapacidade->SetText(QStringLiteral("4"));
    EXPECT_EQ(tela.ProgressBar1->Position(), 0); // no packaging weight: 0 kg of 4
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    SalvaImagem(tela, QStringLiteral("FormCar.png"));
    tela.EditCapacidade->SetText(QString());
    // Packaging weights and an order's own net weight, for the saved loading's totals.
    ExecutaSQL(QStringLiteral("update uve set uvepesobruto = 2, uvepesoliq = 1.5, uvevolume = 0.7 "
                              "where uveprocod = 700"));
    ExecutaSQL(QStringLiteral("update pv set pvpesoliq = 9 where pvcod = 603"));

    // Both orders have a cut item: "&Não" stops, "&Sim" goes on.
    for (const char *botao : {"bbNao", "bbSim"})
        dialogs_.AnswerForm(QStringLiteral("TFormInfoPedidoCorte"),
                            [botao = QString::fromLatin1(botao)](TForm &f) {
                                auto &d = static_cast<TFormInfoPedidoCorte &>(f);
                                (botao == QLatin1String("bbSim") ? d.bbSim : d.bbNao)->Click();
                                return f.ModalResult();
                            });
    tela.tbGravar->Click();
    EXPECT_EQ(ObtemDMVen()->QueryCar->State(), dsInsert);
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from car")), 0);
    tela.tbGravar->Click();
    ASSERT_EQ(ObtemDMVen()->QueryCar->State(), dsBrowse);
    const int car = ObtemDMVen()->QueryCar->FieldByName(QStringLiteral("carcod")).AsInteger();
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws('|', carnum, carsta, caracao, "
                                   "carcadusuparcod) from car where carcod = :0"),
                    car),
              QStringLiteral("1|MT|INSERT-TELA MONTAGEM DE CARREGAMENTO|%1").arg(Motorista));
    for (int pv : {601, 603})
        EXPECT_EQ(PedidoLido(pv), QStringLiteral("MT|t|31.00")) << pv;
    EXPECT_EQ(PedidoLido(602), QStringLiteral("AA|f|"));
    // Reopened: the loading's own orders, all marked, its totals read back.
    EXPECT_EQ(Arvore(tela), QStringLiteral("R1 L1 C1 P1 R1 L1 C1 P1"));
    EXPECT_EQ(tela.LabelCarQtde->Caption(), QStringLiteral("00002"));
    EXPECT_EQ(tela.LabelCarValor->Caption(), QStringLiteral("62,00"));
    // The loading dataset's totals: weights from the packaging unless the order has its own,
    // the volume whole (2 × 2 × 0,7 = 2,8).
    TQuery &q = *ObtemDMVen()->QueryCar;
    QStringList totais;
    for (const char *campo : {"Qtde", "Valor", "PesoB", "PesoL", "Volume", "entregas"})
        totais << q.FieldByName(QString::fromLatin1(campo)).AsString();
    EXPECT_EQ(totais.join(QLatin1Char('|')), QStringLiteral("2|62|8|12|3|2"));
    EXPECT_EQ(dialogs_.PendingAnswers(), 0);
}

// Where the loading mode is F (loaded and billed at once) the vehicle and the driver are
// required, and the driver where drivers are blocked by unsettled loadings; nothing is written.
TEST_F(FormCarTest, VeiculoEMotoristaExigidos)
{
    struct Caso
    {
        const char *modo;
        int dias;
        bool veiculo;
        const char *mensagem;
    };
    for (const Caso &c :
         {Caso{"F", 0, false, "Informe o Veículo!"}, Caso{"F", 0, true, "Informe o Motorista!"},
          Caso{"A", 3, true, "Informe o Motorista!"}}) {
        SCOPED_TRACE(c.mensagem);
        Conf(QStringLiteral("confcarregpvsta"), QString::fromLatin1(c.modo));
        Conf(QStringLiteral("confbloqmotefetpend"), c.dias);
        // Mode F loads billed orders.
        const QString sta = QLatin1String(c.modo) == QLatin1String("F") ? QStringLiteral("FT")
                                                                        : QStringLiteral("AA");
        ExecutaSQL(QStringLiteral("update pv set pvsta = :0"), sta);
        TFormCar &tela = Abre();
        Novo(tela);
        Alterna(tela, tela.NoPedido(601));
        TQuery &car = *ObtemDMVen()->QueryCar;
        car.FieldByName(QStringLiteral("carmotparcod")).Clear();
        if (c.veiculo)
            car.FieldByName(QStringLiteral("carveicod")).SetAsInteger(Veiculo);
        else
            car.FieldByName(QStringLiteral("carveicod")).Clear();
        // The order has a cut item: the cut question comes first.
        dialogs_.AnswerForm(QStringLiteral("TFormInfoPedidoCorte"), [](TForm &f) {
            static_cast<TFormInfoPedidoCorte &>(f).bbSim->Click();
            return f.ModalResult();
        });
        RespondeMensagem(dialogs_, QString::fromUtf8(c.mensagem), mrOk);
        tela.tbGravar->Click();
        EXPECT_EQ(car.State(), dsInsert);
        EXPECT_EQ(Numero(QStringLiteral("select count(*) from car")), 0);
        EXPECT_EQ(PedidoLido(601), sta + QStringLiteral("|f|"));
        EXPECT_EQ(dialogs_.PendingAnswers(), 0);
        car.Cancel();
        delete FormCar.data();
    }
}

// The weight against the capacity: exactly 110% or 90% and no capacity ask nothing; above or
// below ask, and "No" stops the save.
TEST_F(FormCarTest, CapacidadeDoVeiculo)
{
    TFormCar &tela = Abre();
    Novo(tela);
    Alterna(tela, tela.NoPedido(601));
    struct Caso
    {
        double peso;
        const char *capacidade;
        const char *pergunta; // null: none
    };
    const Caso casos[] = {
        {1100, "1000", nullptr}, {1101, "1000", "SUPERIOR"}, {899, "1000", "INFERIOR"},
        {900, "1000", nullptr},  {1101, "0", nullptr},       {1101, "", nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.peso).arg(c.capacidade).toStdString());
        ExecutaSQL(QStringLiteral("update pv set pvpesobruto = :0 where pvcod = 601"), c.peso);
        tela.MontarArvorePedidos(QStringLiteral("0"));
        Alterna(tela, tela.NoPedido(601));
        tela.EditCapacidade->SetText(QString::fromLatin1(c.capacidade));
        if (c.pergunta)
            RespondeMensagemContendo(dialogs_,
                                     QStringLiteral("O peso do carregamento está %1 em mais de 10%")
                                         .arg(QString::fromLatin1(c.pergunta)),
                                     mrNo);
        EXPECT_EQ(tela.VerificarCarregamento(), c.pergunta != nullptr);
    }
    EXPECT_EQ(tela.ProgressBar1->Position(), 0);
    tela.EditCapacidade->SetText(QStringLiteral("2000"));
    EXPECT_EQ(tela.ProgressBar1->Position(), 55);
    EXPECT_EQ(dialogs_.PendingAnswers(), 0);
    // A vehicle code without a vehicle shows no capacity or volume (never those of 0).
    ObtemDMVen()->QueryCar->FieldByName(QStringLiteral("carveicod")).SetAsInteger(99999);
    EXPECT_TRUE(tela.EditCapacidade->Text().isEmpty());
    EXPECT_TRUE(tela.EditVolume->Text().isEmpty());
}

// Another workstation loads order 602 after the list was built: the save writes nothing, says
// so, draws 602 unavailable (it can no longer be marked) and saves the rest on the next
// "&Gravar".
TEST_F(FormCarTest, PedidoTomadoPorOutraEstacao)
{
    ExecutaSQL(QStringLiteral("update pvi set pviqtdeate = pviqtde"));
    TFormCar &tela = Abre();
    Novo(tela);
    Alterna(tela, tela.NoPedido(601)->Parent());
    TDatabase &outra = TestDatabase::OutraEstacao();
    outra.Execute(QStringLiteral("update pv set pvsta = 'MT' where pvcod = 602"));
    RespondeMensagemContendo(dialogs_, QStringLiteral("O pedido 602") + Indisponivel, mrOk);
    tela.tbGravar->Click();
    EXPECT_EQ(ObtemDMVen()->QueryCar->State(), dsInsert);
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from car")), 0);
    EXPECT_EQ(PedidoLido(601), QStringLiteral("AA|f|"));
    EXPECT_EQ(Arvore(tela), QStringLiteral("R1 L1 C1 P1 P2 R0 L0 C0 P0"));
    EXPECT_EQ(tela.LabelCarQtde->Caption(), QStringLiteral("00001"));
    Alterna(tela, tela.NoPedido(602));
    EXPECT_EQ(tela.NoPedido(602)->ImageIndex(), 2);
    tela.tbGravar->Click();
    EXPECT_EQ(ObtemDMVen()->QueryCar->State(), dsBrowse);
    EXPECT_EQ(PedidoLido(601), QStringLiteral("MT|t|31.00"));
    EXPECT_EQ(dialogs_.PendingAnswers(), 0);
}

// The driver: an expired licence refused and cleared, one valid through today kept; a driver
// with unsettled loadings older than the days refused with the days.
TEST_F(FormCarTest, MotoristaNaMontagem)
{
    TFormCar &tela = Abre();
    Novo(tela);
    TField &motorista = ObtemDMVen()->QueryCar->FieldByName(QStringLiteral("carmotparcod"));
    struct Caso
    {
        const char *validade;
        bool aceito;
    };
    for (const Caso &c :
         {Caso{"current_date", true}, Caso{"current_date - 1", false}, Caso{"null", false}}) {
        SCOPED_TRACE(c.validade);
        ExecutaSQL(QStringLiteral("update mot set motcnhvalidade = %1")
                       .arg(QString::fromLatin1(c.validade)));
        motorista.SetAsInteger(Motorista);
        if (!c.aceito)
            RespondeMensagem(dialogs_, QStringLiteral("Este motorista esta com a CNH vencida"),
                             mrOk);
        EXPECT_EQ(tela.ValidarMotorista(), c.aceito);
        EXPECT_EQ(motorista.IsNull(), !c.aceito);
    }
    ExecutaSQL(QStringLiteral("update mot set motcnhvalidade = current_date"));
    Conf(QStringLiteral("confbloqmotefetpend"), 3);
    const int antigo = Carregamento(Variant(Motorista));
    ExecutaSQL(QStringLiteral("update car set carcadhorario = now() - interval '10 days' where "
                              "carcod = :0"),
               antigo);
    ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta, "
                              "nfopnfcod, nfcarcod, nfvl) values (1, :0, 77, '1', 'FT', :1, :2, "
                              "50)"),
               VarArrayOf({Variant(ClienteCar), Variant(OpnfGerencial), Variant(antigo)}));
    motorista.SetAsInteger(Motorista);
    RespondeMensagem(dialogs_,
                     QStringLiteral("Este motorista possui pendências de acerto (efetivação) de 3 "
                                    "dias."),
                     mrOk);
    EXPECT_FALSE(tela.ValidarMotorista());
    EXPECT_TRUE(motorista.IsNull());
    EXPECT_EQ(dialogs_.PendingAnswers(), 0);
}

namespace {

// One workstation of the two-station test, run by it as a child process of this program: on the
// parent's database it opens the screen, starts a loading, marks the orders of
// ORVALEK_ESTACAO_PEDIDOS, waits at the barrier and saves; when the save is refused it saves
// again. Prints "RESULTADO:" with what each save left and the message it showed.
TEST(FormCarEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "uma estação do teste de duas estações, executada por ele";
    estacoes_teste::ConectaEstacao(banco);
    RegistrarParesColunasProdutos();
    RegistrarParesColunasVendas();
    DefineEmpresaSessao(1);
    Sessao.Login = QStringLiteral("TESTECAR");
    Sessao.CodigoUsuario = UsuarioMontagem;
    TScriptedDialogs dialogs;
    dialogs.AnswerForm(QStringLiteral("TFormCarNovo"), mrOk);
    QString mensagem;
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [&mensagem](TForm &mens) {
        mensagem = QStringLiteral(" ") + mens.DialogText();
        return mrOk;
    });
    TFormCar *tela = nullptr;
    {
        TEscopoAberturaTela escopo(QStringLiteral("formcar"));
        tela = MostrarForm(FormCar);
    }
    tela->tbNovo->Click();
    for (const QString &p :
         QString::fromUtf8(qgetenv("ORVALEK_ESTACAO_PEDIDOS")).split(QLatin1Char(','))) {
        tela->TreeView1->SetSelected(tela->NoPedido(p.toInt()));
        tela->TreeView1DblClick(tela->TreeView1);
    }
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraMontagem);
    QStringList resultado;
    for (int vez = 0; vez < 2 && ObtemDMVen()->QueryCar->State() == dsInsert; ++vez) {
        tela->tbGravar->Click();
        QString indisponiveis;
        for (int p : {601, 602, 603})
            if (tela->NoPedido(p) && tela->NoPedido(p)->ImageIndex() == 2)
                indisponiveis += QStringLiteral(" %1:2").arg(p);
        resultado << (ObtemDMVen()->QueryCar->State() == dsInsert ? QStringLiteral("editando")
                                                                  : QStringLiteral("gravado")) +
                         indisponiveis + mensagem;
        mensagem.clear();
    }
    delete tela;
    estacoes_teste::InformaResultado(resultado.join(QStringLiteral(" | ")));
}

} // namespace

// Two workstations (two processes) mark order 601 and one other each and save at the same
// moment: the first save wins; the second writes nothing, says 601 is no longer available,
// draws it unavailable and saves the rest on the next "&Gravar". Each order ends in one loading,
// and the two loadings have distinct numbers.
TEST_F(FormCarTest, DuasEstacoesGravandoOMesmoPedido)
{
    ExecutaSQL(QStringLiteral("update pvi set pviqtdeate = pviqtde"));
    const auto pedidos = [](const char *lista) {
        return QMap<QString, QString>{
            {QStringLiteral("ORVALEK_ESTACAO_PEDIDOS"), QString::fromLatin1(lista)}};
    };
    QStringList resultados =
        estacoes_teste::RodaEstacoes(QStringLiteral("FormCarEstacao.Estacao"), BarreiraMontagem,
                                     {pedidos("601,602"), pedidos("601,603")});
    resultados.sort();
    ASSERT_EQ(resultados.size(), 2);
    EXPECT_EQ(resultados[1], QStringLiteral("gravado"));
    EXPECT_TRUE(resultados[0].startsWith(QStringLiteral("editando 601:2 ")))
        << resultados[0].toStdString();
    EXPECT_TRUE(resultados[0].contains(QStringLiteral("O pedido 601 não está disponível para esta "
                                                      "montagem de carregamento.")))
        << resultados[0].toStdString();
    EXPECT_TRUE(resultados[0].endsWith(QStringLiteral(" | gravado")))
        << resultados[0].toStdString();
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from car")), 2);
    EXPECT_EQ(Numero(QStringLiteral("select count(distinct carnum) from car")), 2);
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from pv where pvcarcod > 0 and pvsta = "
                                    "'MT'")),
              3);
}
