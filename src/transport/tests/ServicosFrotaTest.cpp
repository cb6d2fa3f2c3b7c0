// Fleet service types and launched services as the fleet clerk works them: one launched service
// of a type per company, kept by the screen's check and, between stations, by the database.
#include "core/data/ConsultaSQL.h"
#include "core/tests/EstacaoTestSupport.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "registrations/tests/CadastrosTestSupport.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "transport/RegistroTelasTransporte.h"
#include "transport/fleet/FormServico.h"
#include "transport/fleet/FormTipoServico.h"
#include "transport/fleet/ModelosServico.h"

#include <QCoreApplication>
#include <QDir>

namespace {

constexpr int EmpresaFrota = 7330;
constexpr int UsuarioFrota = 7331;
constexpr int BarreiraServico = 7332;

const QDateTime MomentoServidor(QDate(2026, 11, 20), QTime(14, 30, 5));

void PreparaServicos()
{
    for (const char *sql :
         {"insert into par (parcod, pardes, parsit) values (7330, 'EMPRESA SERVICOS', 'A'), "
          "(7331, 'ENCARREGADO FROTA', 'A') on conflict do nothing",
          "insert into emp (empparcod) values (7330) on conflict do nothing", "delete from servico",
          "delete from tipo_servico",
          "insert into tipo_servico (tservcod, tservdes) values (7330, 'REVISAO 10000 KM'), "
          "(7331, 'TROCA DE OLEO')"})
        ExecutaSQL(QString::fromLatin1(sql));
}

QString Servicos()
{
    QStringList linhas;
    std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select servtservcod || '|' || servsta || '|' || servkmlanc from servico "
                       "order by servcod"));
    for (; !q->Eof(); q->Next())
        linhas << q->Fields(0).AsString();
    return linhas.join(u';');
}

class ServicosFrotaTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        IniciaSessaoTeste();
        RegistrarTelasTransporte();
        PreparaServicos();
        DefineEmpresaSessao(EmpresaFrota);
        Sessao.CodigoUsuario = UsuarioFrota;
        DefineRelogioServidor([] { return MomentoServidor; });
    }

    void TearDown() override
    {
        DefineRelogioServidor({});
        delete FormServico.data();
        delete FormTipoServico.data();
        EncerraTelasTeste();
    }

    // A new service of the type with the reading; the refusal expected, if any, answered.
    void Lanca(TFormServico &f, const char *tipo, const char *km, const char *recusa = "")
    {
        f.tbNovo->Click();
        Digita(f.DBEditTipoServico, QString::fromLatin1(tipo));
        Digita(f.DBEditKmLanc, QString::fromLatin1(km));
        Grava(f, recusa);
    }

    void Grava(TFormServico &f, const char *recusa = "")
    {
        if (*recusa)
            RespondeMensagem(dialogs, QString::fromUtf8(recusa), mrOk);
        Clica(f.tbGravar);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }

    TScriptedDialogs dialogs;
};

// The rule of one launched service per type, through the screen: a second launch refused,
// the launched one altered, moved onto a type that has one refused; a copy starts as a new
// service and is refused while the copied one is launched, stored under its own code once it
// is not. A new service is launched at the server's moment by the logged user.
TEST_F(ServicosFrotaTest, UmServicoLancadoPorTipo)
{
    const QByteArray emAberto = TextoServicoEmAberto().toUtf8();
    TFormServico &f = AbreTelaAtiva(QStringLiteral("formservico"), FormServico);
    TQuery *q = f.QueryCadastro;
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("LANÇAMENTO DE SERVIÇOS"));

    Lanca(f, "7330", "1000");
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(f.EditTipoServicoDes->Text(), QStringLiteral("REVISAO 10000 KM"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select servempparcod || '|' || servsta || '|' || "
                                             "servdtlanc || '|' || servfunparcod || '|' || "
                                             "serv_sta_obs from servico"))
                  .AsString(),
              QStringLiteral("7330|LA|2026-11-20 14:30:05|7331|Serviço lancado na tela de "
                             "lancamento de servico."));
    const int primeiro = q->FieldByName(QStringLiteral("servcod")).AsInteger();

    Lanca(f, "7330", "2000", emAberto.constData());
    EXPECT_EQ(q->State(), dsInsert);
    q->Cancel();
    Lanca(f, "7331", "500");
    EXPECT_EQ(Servicos(), QStringLiteral("7330|LA|1000;7331|LA|500"));

    // The launched service itself, altered.
    q->Close();
    q->Params()[0].SetAsInteger(primeiro);
    q->Params()[1].SetAsInteger(EmpresaFrota);
    q->Open();
    f.tbAlterar->Click();
    Digita(f.DBEditKmLanc, QStringLiteral("1500"));
    Grava(f);
    EXPECT_EQ(Servicos(), QStringLiteral("7330|LA|1500;7331|LA|500"));
    // Moved onto the type that has its own launched service.
    f.tbAlterar->Click();
    Digita(f.DBEditTipoServico, QStringLiteral("7331"));
    Digita(f.DBEditKmLanc, QStringLiteral("1600"));
    Grava(f, emAberto.constData());
    q->Cancel();
    EXPECT_EQ(Servicos(), QStringLiteral("7330|LA|1500;7331|LA|500"));

    // The copy: a new service with the copied values, refused while the copied one is "LA".
    ASSERT_TRUE(f.tbCopiar->Enabled());
    f.tbCopiar->Click();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(q->FieldByName(QStringLiteral("servcod")).AsInteger(), 0);
    EXPECT_EQ(q->FieldByName(QStringLiteral("servtservcod")).AsInteger(), 7330);
    Grava(f, emAberto.constData());
    ExecutaSQL(QStringLiteral("update servico set servsta = 'RE' where servcod = :0"), primeiro);
    Grava(f);
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_GT(q->FieldByName(QStringLiteral("servcod")).AsInteger(), primeiro);
    EXPECT_EQ(Servicos(), QStringLiteral("7330|RE|1500;7331|LA|500;7330|LA|1500"));

    f.resize(700, 300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("FormServico.png"))));
}

// The service types: "+" opens their screen through the menu's key, where a type is created
// and then chosen on the service.
TEST_F(ServicosFrotaTest, TipoCriadoPeloMais)
{
    TFormServico &f = AbreTelaAtiva(QStringLiteral("formservico"), FormServico);
    f.sbTipoServicoMais->Click();
    ASSERT_TRUE(FormTipoServico);
    TFormTipoServico &t = *FormTipoServico;
    EXPECT_EQ(t.PanelTitulo->Caption(), QStringLiteral("TIPOS DE SERVIÇOS"));
    t.tbNovo->Click();
    Digita(t.DBEditDescricao, QStringLiteral("alinhamento"));
    t.tbGravar->Click();
    const int tipo = t.QueryCadastro->FieldByName(QStringLiteral("tservcod")).AsInteger();
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select tservdes from tipo_servico where tservcod = "
                                             ":0"),
                              tipo)
                  .AsString(),
              QStringLiteral("ALINHAMENTO"));
    Lanca(f, QString::number(tipo).toLatin1().constData(), "42");
    EXPECT_EQ(f.EditTipoServicoDes->Text(), QStringLiteral("ALINHAMENTO"));
}

// One workstation of the two-station launch, run as a child process: a service of the type
// 7330 typed, then saved at once with the other station.
TEST(ServicosFrotaEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "uma estação do teste de duas estações, executada por ele";
    estacoes_teste::ConectaEstacao(banco);
    IniciaSessaoTeste();
    RegistrarTelasTransporte();
    DefineEmpresaSessao(EmpresaFrota);
    Sessao.CodigoUsuario = UsuarioFrota;
    TScriptedDialogs dialogs;
    QStringList mensagens;
    for (int i = 0; i < 3; ++i)
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [&mensagens](TForm &mens) {
            mensagens << mens.DialogText().section(QLatin1Char('\n'), -1).trimmed();
            return mrOk;
        });
    // A refusal of the database reaches the user as the program's handler shows it.
    Application().OnException = [&mensagens](QObject *, const Exception &e) {
        mensagens << TextoExcecao(e);
    };
    TFormServico &f = AbreTelaAtiva(QStringLiteral("formservico"), FormServico);
    f.tbNovo->Click();
    Digita(f.DBEditTipoServico, QStringLiteral("7330"));
    Digita(f.DBEditKmLanc, QStringLiteral("100"));
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraServico);
    Clica(f.tbGravar);
    estacoes_teste::InformaResultado(f.QueryCadastro->State() == dsBrowse ? QStringLiteral("gravou")
                                                                          : mensagens.join(u'|'));
    if (f.QueryCadastro->State() != dsBrowse)
        f.QueryCadastro->Cancel();
    delete FormServico.data();
    EncerraTelasTeste();
}

} // namespace

// Two stations launching a service of the same type at once: one stored, the other refused
// with the rule's text (by the check or by the unique index), never two launched.
TEST_F(ServicosFrotaTest, DuasEstacoesLancandoOMesmoTipo)
{
    QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("ServicosFrotaEstacao.Estacao"), BarreiraServico, {{}, {}});
    resultados.sort();
    EXPECT_EQ(resultados, (QStringList{TextoServicoEmAberto(), QStringLiteral("gravou")}));
    EXPECT_EQ(Servicos(), QStringLiteral("7330|LA|100"));

    // The index behind it, should a writer skip the check: the rule's text, nothing written.
    try {
        ExecutaSQL(QStringLiteral("insert into servico (servempparcod, servcod, servsta, "
                                  "servtservcod, servdtlanc, servkmlanc) values (7330, "
                                  "nextval('seq_servico'), 'LA', 7330, now(), 1)"));
        ADD_FAILURE() << "a second launched service of the type was stored";
    } catch (const Exception &e) {
        EXPECT_EQ(TextoExcecao(e), TextoServicoEmAberto());
    }
    EXPECT_EQ(Servicos(), QStringLiteral("7330|LA|100"));
}
