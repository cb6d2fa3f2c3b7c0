// The gate as the gate clerk works it: exits, entries and undos of loadings and service trips,
// each refusal writing nothing, and two stations letting the same loading out.
#include "core/data/ConsultaSQL.h"
#include "core/listings/FormL.h"
#include "core/tests/EstacaoTestSupport.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/tests/CadastrosTestSupport.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "transport/RegistroTelasTransporte.h"
#include "transport/gate/DMPortaria.h"
#include "transport/gate/DMPortariaOcorr.h"
#include "transport/gate/FormPortaria.h"
#include "transport/gate/FormPortariaOcorr.h"
#include "transport/gate/FormServicoDePortaria.h"
#include "transport/gate/ServicoPortaria.h"
#include <QCoreApplication>
#include <QDir>

namespace {

// The same numbers stand as literals in the SQL texts below: 7320 is also the vehicle, the gate
// service and the occurrence, so changing a constant alone parts it from the rows that
// PreparaCadastros inserts.
constexpr int EmpresaPortaria = 7320;
constexpr int Porteiro = 7321;
constexpr int Motorista = 7322;
// Key of the barrier the two stations wait at. The child's EsperaBarreira and the parent's
// RodaEstacoes must be given the same value.
constexpr int BarreiraPortaria = 7323;

// Half an hour after the 07:30 registration NovoCarregamento gives a loading. Steps count their
// minutes from here, so 180 minutes is the 11:00:00 checked in the last exit's record.
const QDateTime Inicio(QDate(2026, 12, 1), QTime(8, 0));

// The company, the gate clerk, a driver with his vehicle and a gate occurrence.
void PreparaCadastros()
{
    // People come first because the company, driver, vehicle and occurrence rows name their codes,
    // and the occurrence comes last because it also names the vehicle and the service. With "on
    // conflict do nothing" the list can run again over rows already there, but then a value edited
    // here does not reach a row that exists.
    for (const char *sql :
         {"insert into par (parcod, pardes, parsit) values (7320, 'EMPRESA PORTARIA', 'A'), "
          "(7321, 'PORTEIRO', 'A'), (7322, 'MOTORISTA PORTARIA', 'A') on conflict do nothing",
          "insert into emp (empparcod) values (7320) on conflict do nothing",
          "insert into mot (motparcod) values (7322) on conflict do nothing",
          "insert into vei (veicod, veides, veiplaca, veiufplaca, veimotcod) values (7320, "
          "'CAMINHAO PORTARIA', 'PRT7320', 'GO', 7322) on conflict do nothing",
          "insert into servicoportaria (servportcod, servportdes, servportvl) values (7320, "
          "'ENTREGA AVULSA', 150) on conflict do nothing",
          "insert into portariaocorr (portocorrcod, portocorrempparcod, portocorrdes, "
          "portocorrsta, portocorrveicod, portocorrmotparcod, portocorrservportcod, "
          "portocorrservportvl) values (7320, 7320, 'BUSCAR PALETES', 'A', 7320, 7322, 7320, "
          "150) on conflict do nothing"})
        ExecutaSQL(QString::fromLatin1(sql));
}

// Takes its code from the sequence, so each call gives a loading with no gate record yet, whatever
// earlier tests left in the table. Vehicle and driver are the ones Evento sends.
int NovoCarregamento()
{
    return RetornaValorSQL(QStringLiteral("insert into car (carcod, carempparcod, carsta, "
                                          "carveicod, carmotparcod, carcadhorario) values "
                                          "(nextval('car_carcod_seq'), :0, 'AT', 7320, 7322, "
                                          "'2026-12-01 07:30') "
                                          "returning carcod"),
                           EmpresaPortaria)
        .AsInteger();
}

// Gate record code for a loading or an occurrence, according to the column. A column name can't be
// a bound parameter, so it is put into the text, and callers pass only literals. With no record
// the result is 0, which the tests use as proof that nothing was written or that an undo deleted
// the record.
int RegistroPortaria(const char *coluna, int codigo)
{
    return RetornaValorSQL(QStringLiteral("select portcod from portaria where %1 = :0")
                               .arg(QString::fromLatin1(coluna)),
                           codigo)
        .AsInteger();
}

// The event run as the screen runs it; "" when accepted, else the refusal's text (in
// Portuguese for a database refusal).
QString Evento(int origem, int codigo, int modo, double km, const QDateTime &momento,
               const QString &observacao = QString())
{
    // Construction and execution both sit inside the try, so a refusal from either comes back as
    // text. Anything that is not an Exception passes through and fails the test.
    try {
        // What codigo names depends on the mode: the loading or occurrence for an exit, the gate
        // record (portcod) for an entry or an undo.
        TServicoPortaria servico(origem, codigo, modo);
        servico.KM = km;
        servico.DataHoraEvento = momento;
        servico.Observacao = observacao;
        servico.Veiculo = 7320;
        servico.Motorista = Motorista;
        servico.Executar();
        return QString();
    } catch (const Exception &e) {
        return TextoExcecao(e);
    }
}

// Base of the three fixtures here. The derived ones inherit the suite setup, so PreparaCadastros
// runs once for each suite and has to bear repetition.
class PortariaTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ConectaBancoTeste();
        PreparaCadastros();
    }

    // Occurrence 7320 is shared by several tests and can leave only once, so each test starts with
    // an empty gate table. Clearing the whole table also lets tests count its rows or read it
    // without a where clause. The session's company and user must be set after the session is
    // started.
    void SetUp() override
    {
        IniciaSessaoTeste();
        DefineEmpresaSessao(EmpresaPortaria);
        Sessao.CodigoUsuario = Porteiro;
        ExecutaSQL(QStringLiteral("delete from portaria"));
    }

    void TearDown() override { EncerraTelasTeste(); }

    // The loading's gate records (exit and entry readings) and its two gate moments.
    static QString EstadoCarregamento(int carcod)
    {
        // Builds "C1000>1200|true,true": kind, exit reading and entry reading, then whether the
        // loading carries its exit and entry moments. A loading still out gives
        // "C1000>|true,false" and one with no record "|false,false". Several records would be
        // joined by ";", so a duplicate shows in the comparison.
        return RetornaValorSQL(
                   QStringLiteral(
                       "select coalesce((select string_agg(porttipooper || portsaidakm || '>' || "
                       "coalesce(portentradakm::text, ''), ';') from portaria where portcarcod = "
                       ":0), '') || '|' || (select (carportariasaidahorariolan is not null)::text "
                       "|| ',' || (carportariaentradahorariolan is not null)::text from car "
                       "where carcod = :0)"),
                   carcod)
            .AsString();
    }
};

// One loading through the gate, step by step: each refusal with its text and nothing written,
// each accepted event with the gate record and the loading's moments it leaves.
TEST_F(PortariaTest, CarregamentoPelaPortaria)
{
    // A single loading goes through all the steps, so each row starts from the state the previous
    // one left. Inserting or moving a row changes what the later ones must expect.
    const int carcod = NovoCarregamento();
    enum { Saida = TServicoPortaria::mdSaida, Entrada = TServicoPortaria::mdEntrada };
    struct Passo
    {
        const char *caso;
        int modo; // an entry or undo names the loading's gate record
        double km;
        int minutos; // after Inicio
        // Empty when the event must be accepted, since Evento returns an empty string then.
        const char *recusa;
        const char *estado; // after the step
    } passos[] = {
        {"KM zero na saída", Saida, 0, 0, "Informe um valor válido para KM (maior que zero).",
         "|false,false"},
        {"entrada sem saída", Entrada, 100, 0, "Este carregamento não saiu.", "|false,false"},
        {"saída", Saida, 1000, 0, "", "C1000>|true,false"},
        {"segunda saída", Saida, 1100, 5, "Este carregamento já saiu.", "C1000>|true,false"},
        {"KM da entrada igual ao da saída", Entrada, 1000, 60,
         "O KM da Entrada deve ser maior do que o KM da Saída.\r\nKM Entrada: 1000\r\nKM Saída  "
         ": 1000",
         "C1000>|true,false"},
        {"entrada no momento da saída", Entrada, 1200, 0,
         "A Data da Entrada deve ser Posterior à Data da Saída.\r\nData da Entrada: 01/12/2026 "
         "08:00:00\r\nData da Saída  : 01/12/2026 08:00:00",
         "C1000>|true,false"},
        {"entrada um minuto depois", Entrada, 1200, 1, "", "C1000>1200|true,true"},
        {"segunda entrada", Entrada, 1300, 90, "Este carregamento já entrou.",
         "C1000>1200|true,true"},
        {"saída depois da entrada", Saida, 1300, 120, "Este carregamento já saiu.",
         "C1000>1200|true,true"},
        {"desfazer", TServicoPortaria::mdDesfazer, 0, 0, "", "|false,false"},
        {"nova saída depois de desfeita", Saida, 1300, 180, "", "C1300>|true,false"},
    };
    // The rows fix both limits of an entry as strict: reading 1000 after an exit at 1000 is
    // refused, and so is 1200 at the exit's own moment, while 1200 one minute later is accepted.
    for (const Passo &p : passos) {
        SCOPED_TRACE(p.caso);
        // Looked up again at each step because the record comes and goes. Before the first exit it
        // is 0, which is how "entrada sem saída" runs; after the undo the next exit goes back to
        // the loading's code and creates another record.
        const int codigo = p.modo == Saida ? carcod : RegistroPortaria("portcarcod", carcod);
        // The step's name goes into the observation, so the check after the loop can tell which
        // exit wrote the surviving record.
        EXPECT_EQ(Evento(TServicoPortaria::orCarregamento, codigo, p.modo, p.km,
                         Inicio.addSecs(60 * p.minutos), QStringLiteral("OBS ") + p.caso),
                  QString::fromUtf8(p.recusa));
        // Read after refusals too: an unchanged state is what shows that the refused event wrote
        // neither the gate record nor the loading's moments.
        EXPECT_EQ(EstadoCarregamento(carcod), QString::fromLatin1(p.estado));
    }
    // What the last exit wrote.
    EXPECT_EQ(RetornaValorSQL(
                  QStringLiteral("select portempparcod || '|' || porttipooper || '|' || "
                                 "portsaidausuparcod || '|' || portcadusuparcod || '|' || "
                                 "portveicod || '|' || portmotparcod || '|' || portsaidahorario || "
                                 "'|' || portsaidaobs || '|' || coalesce(portentradausuparcod, 0) "
                                 "|| '|' || coalesce(portportocorrcod, 0) from portaria where "
                                 "portcarcod = :0"),
                  carcod)
                  .AsString(),
              QStringLiteral("7320|C|7321|7321|7320|7322|2026-12-01 11:00:00|OBS nova saída "
                             "depois de desfeita|0|0"));
}

// A service trip: stored with kind "S" and its occurrence, leaves once, comes back with its
// own reading and observation; no loading is touched.
TEST_F(PortariaTest, ViagemDeServico)
{
    // The occurrence inserted by PreparaCadastros. It has no trip at this point only because SetUp
    // emptied the gate table.
    constexpr int Ocorrencia = 7320;
    const int orServico = TServicoPortaria::orOcorrencia;
    EXPECT_EQ(Evento(orServico, Ocorrencia, TServicoPortaria::mdSaida, 500, Inicio,
                     QStringLiteral("SAIU")),
              QString());
    // The refusal speaks of a "carregamento" for a service trip as well; both kinds share the
    // text.
    EXPECT_EQ(Evento(orServico, Ocorrencia, TServicoPortaria::mdSaida, 600, Inicio.addSecs(60)),
              QStringLiteral("Este carregamento já saiu."));
    // The exit was addressed by the occurrence's code, but the return needs the code of the record
    // that exit created.
    const int portcod = RegistroPortaria("portportocorrcod", Ocorrencia);
    EXPECT_EQ(Evento(orServico, portcod, TServicoPortaria::mdEntrada, 540, Inicio.addSecs(3600),
                     QStringLiteral("VOLTOU")),
              QString());
    // No where clause, since the table holds just this trip. The reading 500 shows that the
    // refused exit at 600 left no trace, and the 0 in third place that no loading is attached.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select porttipooper || '|' || portportocorrcod || "
                                             "'|' || coalesce(portcarcod, 0) || '|' || "
                                             "portsaidakm || '>' || portentradakm || '|' || "
                                             "portsaidaobs || '|' || portentradaobs || '|' || "
                                             "portentradausuparcod from portaria"))
                  .AsString(),
              QStringLiteral("S|7320|0|500>540|SAIU|VOLTOU|7321"));
}

// The observation's column is one of the two; any other name is refused and nothing written.
TEST_F(PortariaTest, ObservacaoSoNasDuasColunas)
{
    const int carcod = NovoCarregamento();
    // An assertion that stops the test, because without this record there would be nothing to open
    // below.
    ASSERT_EQ(Evento(TServicoPortaria::orCarregamento, carcod, TServicoPortaria::mdSaida, 10,
                     Inicio, QStringLiteral("ANTES")),
              QString());
    TDMPortaria dm;
    dm.Abrir(RegistroPortaria("portcarcod", carcod));
    // Placed in an update as a column name, this text would form two assignments and change
    // portdes too. The name has to be compared as a whole with the two allowed ones, not searched
    // for one of them.
    EXPECT_THROW(dm.GravarObservacao(QStringLiteral("portdes = 'X', portsaidaobs"),
                                     QStringLiteral("DEPOIS")),
                 Exception);
    // The quote, semicolon and dashes must come back exactly as given, so the observation has to
    // travel as a value and not as part of the SQL text.
    dm.GravarObservacao(QStringLiteral("portentradaobs"), QStringLiteral("O'BRIEN; --"));
    // An empty first field shows that the refused call left portdes alone, and ANTES that the
    // entry's observation did not overwrite the exit's.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select coalesce(portdes, '') || '|' || "
                                             "portsaidaobs || '|' || portentradaobs from portaria "
                                             "where portcarcod = :0"),
                              carcod)
                  .AsString(),
              QStringLiteral("|ANTES|O'BRIEN; --"));
}

// One workstation of the two-station exit, run as a child process: the gate service built
// for the loading ORVALEK_ESTACAO_CARREGAMENTO (its gate record read before the barrier, as a
// clerk's screen reads it), then executed at once with the other station.
TEST(PortariaEstacao, Estacao)
{
    // Without a station database this is an ordinary run of the test program, and the test skips
    // itself. It is a plain TEST and not a PortariaTest because that fixture's SetUp would delete
    // the gate records the parent has prepared; connection and session are therefore set by hand.
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "uma estação do teste de duas estações, executada por ele";
    estacoes_teste::ConectaEstacao(banco);
    DefineEmpresaSessao(EmpresaPortaria);
    Sessao.CodigoUsuario = Porteiro;
    // The loading for an exit; its gate record for an entry (ORVALEK_ESTACAO_ENTRADA set).
    const int codigo = qEnvironmentVariableIntValue("ORVALEK_ESTACAO_CARREGAMENTO");
    // Only the variable's presence counts, not its value. It must be left out of the environment
    // for an exit.
    const bool entrada = qEnvironmentVariableIsSet("ORVALEK_ESTACAO_ENTRADA");
    // Built before the barrier so that both stations hold what they read while the event was still
    // allowed. Built after it, the slower station could see the other's work at once, and the
    // check made during execution would go untested.
    TServicoPortaria servico(TServicoPortaria::orCarregamento, codigo,
                             entrada ? TServicoPortaria::mdEntrada : TServicoPortaria::mdSaida);
    // A return of 180 an hour after an exit at 100 satisfies both entry rules, so the only ground
    // left for refusing a station is that the other one came first.
    servico.KM = entrada ? 180 : 100;
    servico.DataHoraEvento = entrada ? Inicio.addSecs(3600) : Inicio;
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraPortaria);
    // Assumes success and is replaced by the refusal's text if Executar throws, so the parent
    // receives exactly one result either way.
    QString resultado = entrada ? QStringLiteral("entrou") : QStringLiteral("saiu");
    try {
        servico.Executar();
    } catch (const Exception &e) {
        resultado = TextoExcecao(e);
    }
    estacoes_teste::InformaResultado(resultado);
}

} // namespace

// Two gate clerks letting one loading out at the same moment: one exit recorded, the other
// refused with "Este carregamento já saiu."; the same for its return; and the unique index behind
// it, should a writer skip the check, refuses with the same text.
TEST_F(PortariaTest, DuasEstacoesNaMesmaSaida)
{
    const int carcod = NovoCarregamento();
    // Environment handed to the child process. The same map is passed twice below, which makes two
    // identical stations.
    const QMap<QString, QString> estacao{
        {QStringLiteral("ORVALEK_ESTACAO_CARREGAMENTO"), QString::number(carcod)}};
    // The name must match the suite and test of the station above, as it selects what each child
    // runs.
    QStringList resultados = estacoes_teste::RodaEstacoes(QStringLiteral("PortariaEstacao.Estacao"),
                                                          BarreiraPortaria, {estacao, estacao});
    // Either station may win, so the order of the results is not fixed. Sorting is case-sensitive
    // and puts the capital "E" of the refusal before the lower-case "saiu" or "entrou".
    resultados.sort();
    EXPECT_EQ(resultados,
              (QStringList{QStringLiteral("Este carregamento já saiu."), QStringLiteral("saiu")}));
    EXPECT_EQ(EstadoCarregamento(carcod), QStringLiteral("C100>|true,false"));

    // And both recording its return: one entry, the other refused under the record's lock.
    const QMap<QString, QString> retorno{
        {QStringLiteral("ORVALEK_ESTACAO_CARREGAMENTO"),
         QString::number(RegistroPortaria("portcarcod", carcod))},
        {QStringLiteral("ORVALEK_ESTACAO_ENTRADA"), QStringLiteral("S")}};
    resultados = estacoes_teste::RodaEstacoes(QStringLiteral("PortariaEstacao.Estacao"),
                                              BarreiraPortaria, {retorno, retorno});
    resultados.sort();
    EXPECT_EQ(resultados, (QStringList{QStringLiteral("Este carregamento já entrou."),
                                       QStringLiteral("entrou")}));
    EXPECT_EQ(EstadoCarregamento(carcod), QStringLiteral("C100>180|true,true"));

    // Gives the gate table a second record, this one for an occurrence, so the inserts below have
    // an existing row to collide with for each kind.
    ASSERT_EQ(Evento(TServicoPortaria::orOcorrencia, 7320, TServicoPortaria::mdSaida, 10, Inicio),
              QString());
    // Writes to the table directly, past the service and its checks. A fresh portcod from the
    // sequence keeps the record's own code from clashing, leaving the repeated loading or
    // occurrence as the reason for a refusal. Type and code are bound; only the column name is
    // placed in the text.
    const auto insere = [](const char *tipo, const char *coluna, int codigo) {
        try {
            ExecutaSQL(QStringLiteral("insert into portaria (portcod, portempparcod, porttipooper, "
                                      "%1) values (nextval('portaria_portcod_seq'), 7320, :0, :1)")
                           .arg(QString::fromLatin1(coluna)),
                       VarArrayOf({QString::fromLatin1(tipo), codigo}));
            // Reached only if the database accepted the duplicate, and then the comparison below
            // fails showing this word.
            return QStringLiteral("gravou");
        } catch (const Exception &e) {
            return TextoExcecao(e);
        }
    };
    // This loading has already returned, so the index must hold for finished trips as well as for
    // open ones.
    EXPECT_EQ(insere("C", "portcarcod", carcod), QStringLiteral("Este carregamento já saiu."));
    EXPECT_EQ(insere("S", "portportocorrcod", 7320), QStringLiteral("Este carregamento já saiu."));
    // One record for the loading and one for the occurrence: neither direct insert was kept.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from portaria")).AsInteger(), 2);
}

namespace {

// The next lookup listing: `escolhido` chosen by its code.
void EscolheNaListagem(TScriptedDialogs &dialogs, int escolhido)
{
    // Must be called before the click that opens the listing, because it only queues the answer.
    // The lambda runs later, when this function has returned, hence the capture by copy.
    dialogs.AnswerForm("TFormL", [=](TForm &form) -> TModalResult {
        auto &lista = dynamic_cast<TFormL &>(form);
        TQuery &q = *lista.QueryLoc;
        // Searches the listing's first column, so the listing must have the code there.
        // ASSERT_TRUE can't be used in a lambda that returns a value.
        EXPECT_TRUE(q.Locate(q.Fields(0).FieldName(), escolhido));
        // The double click makes the choice, as a clerk would; the answer itself therefore carries
        // no result.
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
}

class PortariaOcorrTest : public PortariaTest
{
protected:
    // The screens go before the base teardown closes the test's session of screens. Deleting a
    // null pointer does nothing, so a test that opened only one of the two needs no special case.
    void TearDown() override
    {
        delete FormPortariaOcorr.data();
        delete FormServicoDePortaria.data();
        PortariaTest::TearDown();
    }

    // Answers are queued before the click that raises the dialog, in the order the dialogs appear.
    // The checks that PendingAnswers is 0 prove that every expected dialog really came up.
    TScriptedDialogs dialogs;
};

} // namespace

// A gate service and an occurrence as the clerk keeps them: the service's value copied when it
// is chosen and kept when the service changes or goes; "INSERCAO" then "ALTERACAO" with the
// memo's observation; the printout asked with the occurrence's code; once a trip used the
// occurrence, neither altered nor deleted.
TEST_F(PortariaOcorrTest, OcorrenciaDePortaria)
{
    // Registers the screens first, as they are opened by name below.
    RegistrarTelasTransporte();
    TFormServicoDePortaria &s =
        AbreTelaAtiva(QStringLiteral("formservicodeportaria"), FormServicoDePortaria);
    EXPECT_EQ(s.PanelTitulo->Caption(), QStringLiteral("SERVIÇO DE PORTARIA [v17.03.29.01]"));
    s.tbNovo->Click();
    // Typed in lower case and stored as COLETA: the screen's field turns it to capitals. The value
    // is typed with a decimal comma and stored as 80.50.
    Digita(s.DBEditDescricao, QStringLiteral("coleta"));
    Digita(s.DBEditValor, QStringLiteral("80,50"));
    Clica(s.tbGravar);
    // Read from the screen's own query after the save, as the code is not known beforehand.
    const int servico = s.QServicoPortaria->FieldByName(QStringLiteral("servportcod")).AsInteger();
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select servportdes || '|' || servportvl from "
                                             "servicoportaria where servportcod = :0"),
                              servico)
                  .AsString(),
              QStringLiteral("COLETA|80.50"));

    TFormPortariaOcorr &f = AbreTelaAtiva(QStringLiteral("formportariaocorr"), FormPortariaOcorr);
    TQuery *q = f.DMPortariaOcorr()->QPortariaOcorr;
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("OCORRÊNCIA DE PORTARIA [v17.05.03.01]"));
    // Printing before an occurrence is searched asks for none.
    RespondeMensagem(dialogs, QStringLiteral("Busque uma ocorrência!"), mrOk);
    Clica(f.tbImprOcorr);

    Clica(f.tbNovo);
    // Filled without typing, and equal to the company the fixture put in the session.
    EXPECT_EQ(f.EditEmpresaDes->Text(), QStringLiteral("EMPRESA PORTARIA"));
    EXPECT_TRUE(f.bbServico->Enabled());
    Digita(f.DBEditDescricao, QStringLiteral("buscar caixas"));
    Digita(f.DBEditVeiculo, QStringLiteral("7320"));
    Digita(f.DBEditMotorista, QStringLiteral("7322"));
    EscolheNaListagem(dialogs, servico);
    f.bbServico->Click();
    // Checked before saving: the value is copied into the occurrence at the moment of choice, not
    // when the row is written.
    EXPECT_EQ(q->FieldByName(QStringLiteral("portocorrservportvl")).AsFloat(), 80.5);
    f.MemoObs->SetText(QStringLiteral("LEVAR PALETES"));
    Clica(f.tbGravar);
    EXPECT_EQ(q->State(), dsBrowse);
    const int ocorrencia = q->FieldByName(QStringLiteral("portocorrcod")).AsInteger();
    // Reads the row from the database at each call, not from the screen's query, so it shows what
    // was really saved. A missing service appears as 0.
    const auto linha = [ocorrencia] {
        return RetornaValorSQL(QStringLiteral("select portocorrdes || '|' || portocorrsta || '|' "
                                              "|| portocorrservportvl || '|' || "
                                              "coalesce(portocorrservportcod, 0) || '|' || "
                                              "portocorracao || '|' || portocorrobs from "
                                              "portariaocorr where portocorrcod = :0"),
                               ocorrencia)
            .AsString();
    };
    EXPECT_EQ(linha(), QString("BUSCAR CAIXAS|A|80.50|%1|INSERCAO|LEVAR PALETES").arg(servico));
    EXPECT_EQ(f.EditVeiculoDes->Text(), QStringLiteral("CAMINHAO PORTARIA"));
    EXPECT_EQ(f.EditMotoristaDes->Text(), QStringLiteral("MOTORISTA PORTARIA"));

    // The service's value changes, then the service goes: the occurrence keeps its copy.
    ExecutaSQL(QStringLiteral("update servicoportaria set servportvl = 99 where servportcod = :0"),
               servico);
    // The service now costs 99. Saving the occurrence again must not fetch that value; the row
    // checked further down still holds 80.50.
    Clica(f.tbAlterar);
    Digita(f.DBEditDescricao, QStringLiteral("buscar caixas vazias"));
    f.MemoObs->SetText(QStringLiteral("SO AS VAZIAS"));
    Clica(f.tbGravar);
    RespondeMensagem(dialogs, QStringLiteral("o Serviço\r\n\"COLETA\"?"), mrYes);
    // Deletes the service on its own screen, still open beside this one. The occurrence's
    // reference becomes null, shown as 0 by linha, while its copied value stays.
    Clica(s.tbExcluir);
    EXPECT_EQ(linha(), QStringLiteral("BUSCAR CAIXAS VAZIAS|A|80.50|0|ALTERACAO|SO AS VAZIAS"));

    EXPECT_EQ(f.RelatorioOcorrencia().Parametros().last(),
              QString("P_OCORRCOD=%1").arg(ocorrencia));

    // A trip left with it: neither altered nor deleted.
    ASSERT_EQ(
        Evento(TServicoPortaria::orOcorrencia, ocorrencia, TServicoPortaria::mdSaida, 10, Inicio),
        QString());
    RespondeMensagem(
        dialogs,
        QStringLiteral("Alteração Rejeitada. Ocorrência de Portaria está sendo utilizada em "
                       "Portaria!"),
        mrOk);
    // Refused before editing begins, so the query stays in browse and there is nothing to cancel.
    Clica(f.tbAlterar);
    EXPECT_EQ(q->State(), dsBrowse);
    // Deleting raises two dialogs: the confirmation, answered yes, and then the refusal. The check
    // comes after the clerk's consent, so the answers must be queued in this order.
    RespondeMensagem(
        dialogs, QStringLiteral("a Ocorrência de Portaria\r\n\"BUSCAR CAIXAS VAZIAS\"?"), mrYes);
    RespondeMensagem(
        dialogs,
        QStringLiteral("Exclusão Rejeitada. Ocorrência de Portaria está sendo utilizada em "
                       "Portaria!"),
        mrOk);
    Clica(f.tbExcluir);
    EXPECT_EQ(linha(), QStringLiteral("BUSCAR CAIXAS VAZIAS|A|80.50|0|ALTERACAO|SO AS VAZIAS"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    f.resize(720, 440);
    // Lets the resize and pending paints take effect before the picture is taken. It is saved
    // beside the test program.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.grab().save(QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("FormPortariaOcorr.png"))));
}

// An occurrence in alteration while a trip leaves with it: the save checks again under the
// row's lock and refuses, nothing of the alteration written. One no trip used is deleted.
TEST_F(PortariaOcorrTest, AlteracaoDepoisDaSaidaRecusada)
{
    RegistrarTelasTransporte();
    TFormPortariaOcorr &f = AbreTelaAtiva(QStringLiteral("formportariaocorr"), FormPortariaOcorr);
    TQuery *q = f.DMPortariaOcorr()->QPortariaOcorr;
    // Points the screen's query at the seeded occurrence without going through the search listing.
    // The parameter takes effect when the query is opened again.
    q->Close();
    q->Params()[0].SetAsInteger(7320);
    q->Open();
    Clica(f.tbAlterar);
    // The check made on starting an alteration passes here, since no trip has used the occurrence
    // yet. Only the second check, at the save, can catch the exit that follows.
    ASSERT_EQ(q->State(), dsEdit);
    Digita(f.DBEditDescricao, QStringLiteral("outro destino"));
    ASSERT_EQ(Evento(TServicoPortaria::orOcorrencia, 7320, TServicoPortaria::mdSaida, 10, Inicio),
              QString());
    RespondeMensagem(
        dialogs,
        QStringLiteral("Alteração Rejeitada. Ocorrência de Portaria está sendo utilizada em "
                       "Portaria!"),
        mrOk);
    Clica(f.tbGravar);
    // The empty second field shows that portocorracao was not stamped either. It also relies on no
    // test ever saving this seeded row through the screen.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select portocorrdes || '|' || "
                                             "coalesce(portocorracao, '') from portariaocorr "
                                             "where portocorrcod = 7320"))
                  .AsString(),
              QStringLiteral("BUSCAR PALETES|"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // The refused save leaves the alteration pending, so it is dropped before the query is pointed
    // at another row.
    q->Cancel();

    // One no trip used is deleted at once.
    ExecutaSQL(QStringLiteral("insert into portariaocorr (portocorrcod, portocorrempparcod, "
                              "portocorrdes, portocorrsta, portocorrveicod, portocorrmotparcod) "
                              "values (7321, 7320, 'SEM USO', 'A', 7320, 7322)"));
    q->Close();
    q->Params()[0].SetAsInteger(7321);
    q->Open();
    // A single answer is queued: an unused occurrence raises no refusal after the confirmation.
    RespondeMensagem(dialogs, QStringLiteral("a Ocorrência de Portaria\r\n\"SEM USO\"?"), mrYes);
    Clica(f.tbExcluir);
    EXPECT_FALSE(
        ExisteRegistroSQL(QStringLiteral("select 1 from portariaocorr where portocorrcod = 7321")));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

namespace {

// A loading of the company with one order whose two lines are attended (4 and 2 units of a
// packaging of 2.5 kg and 0.1 m³), the order's attended value 100.
int CarregamentoComPedido()
{
    // Totals the screen must show: weight 4 × 2.5 + 2 × 2.5 = 15.00, volume 4 × 0.1 + 2 × 0.1 =
    // 0.60, value 100.00 and one order. The two lines share product and packaging, so the count of
    // 1 is of orders and not of lines.
    const int carcod = NovoCarregamento();
    for (const char *sql :
         {"insert into pro (procod, prodes) values (7320, 'PRODUTO PORTARIA') on conflict do "
          "nothing",
          "insert into uve_base (uvecod, uveprocod, uvepesobruto, uvevolume) values (7320, 7320, "
          "2.5, 0.1) on conflict do nothing"})
        ExecutaSQL(QString::fromLatin1(sql));
    // The order is tied to the loading by pvcarcod and takes its code from the sequence; the lines
    // below need that code and the company's.
    const int pvcod = RetornaValorSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, "
                                                     "pvcarcod, pvvltotalatecar) values (:0, "
                                                     "nextval('pv_pvcod_seq'), 'FT', :1, 100) "
                                                     "returning pvcod"),
                                      VarArrayOf({EmpresaPortaria, carcod}))
                          .AsInteger();
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pviqtde, pviqtdeatecar) values (:0, :1, 1, 7320, 7320, "
                              "4, 4), (:0, :1, 2, 7320, 7320, 2, 2)"),
               VarArrayOf({EmpresaPortaria, pvcod}));
    return carcod;
}

class FormPortariaTest : public PortariaOcorrTest
{
protected:
    // Deletes the gate screen first, then leaves the other two and the session to the parent
    // fixtures.
    void TearDown() override
    {
        delete FormPortaria.data();
        PortariaOcorrTest::TearDown();
    }

    void Salva(TFormPortaria &f, const char *arquivo)
    {
        f.resize(820, 640);
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.grab().save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(arquivo))));
    }
};

} // namespace

// A loading through the gate screen: chosen from the list of the loadings still to leave or to
// return, with its totals; the exit refused without a reading, then recorded; chosen again, the
// exit shown read-only and the entry recorded an hour later; then the loading is no longer
// offered.
TEST_F(FormPortariaTest, CarregamentoPelaTela)
{
    RegistrarTelasTransporte();
    const int carcod = CarregamentoComPedido();
    TFormPortaria &f = AbreTelaAtiva(QStringLiteral("formportaria"), FormPortaria);
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("PORTARIA [v26.07.23.01]"));
    EXPECT_EQ(f.PageControl1->ActivePageIndex(), 0);
    Salva(f, "FormPortariaTipoViagem.png");

    f.BtnCarregamento->Click();
    EXPECT_EQ(f.PageControl1->ActivePageIndex(), 1);
    // Asks whether the box would show inside the form, whatever the state of the form's own
    // window. The exit box stays hidden until a loading is chosen.
    EXPECT_TRUE(f.GroupBoxCarregamento->isVisibleTo(&f));
    EXPECT_FALSE(f.GroupBoxOcorrencia->isVisibleTo(&f));
    EXPECT_FALSE(f.GroupBoxSaida->isVisibleTo(&f));
    EscolheNaListagem(dialogs, carcod);
    f.bbCarregamento->Click();
    // The figures come from CarregamentoComPedido, formatted with a decimal comma and joined so
    // that one comparison covers them all.
    EXPECT_EQ(QStringList({f.EditCarValor->Text(), f.EditCarQtdePedidos->Text(),
                           f.EditCarPeso->Text(), f.EditCarVolume->Text(), f.EditCarVeiNome->Text(),
                           f.EditCarMotNome->Text(), f.EditCarStatus->Text()})
                  .join(u'|'),
              QStringLiteral("100,00|1|15,00|0,60|CAMINHAO PORTARIA|MOTORISTA PORTARIA|AT"));
    EXPECT_EQ(f.EditCarData->Text(), QStringLiteral("01/12/2026"));
    EXPECT_TRUE(f.GroupBoxSaida->isVisibleTo(&f));
    EXPECT_FALSE(f.GroupBoxEntrada->isVisibleTo(&f));
    EXPECT_TRUE(f.BtnSaida->Enabled());
    EXPECT_FALSE(f.BtnEntrada->Enabled());
    EXPECT_FALSE(f.BtnDesfazer->Enabled());

    // The confirmation comes before the reading is checked, so a refused exit also needs two
    // answers queued.
    RespondeMensagem(dialogs, QStringLiteral("processo de Saída? "), mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Informe o valor de KM para o evento."), mrOk);
    f.BtnSaida->Click();
    // 0 means no gate record: confirming without a reading wrote nothing.
    EXPECT_EQ(RegistroPortaria("portcarcod", carcod), 0);
    f.EditKMSaida->SetText(QStringLiteral("1000"));
    f.MemoObs->SetText(QStringLiteral("SAIU CHEIO"));
    Salva(f, "FormPortariaSaida.png");
    RespondeMensagem(dialogs, QStringLiteral("processo de Saída? "), mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Dados cadastrados com sucesso."), mrOk);
    f.BtnSaida->Click();
    // A recorded event returns the screen to the choice of trip kind, so the loading has to be
    // chosen again for its return.
    EXPECT_EQ(f.PageControl1->ActivePageIndex(), 0);
    EXPECT_EQ(EstadoCarregamento(carcod), QStringLiteral("C1000>|true,false"));

    f.BtnCarregamento->Click();
    EscolheNaListagem(dialogs, carcod);
    f.bbCarregamento->Click();
    EXPECT_EQ(f.EditKMSaida->Text(), QStringLiteral("1000"));
    EXPECT_TRUE(f.EditKMSaida->ReadOnly());
    EXPECT_EQ(f.MemoObs->Text(), QStringLiteral("SAIU CHEIO"));
    EXPECT_TRUE(f.GroupBoxEntrada->isVisibleTo(&f));
    EXPECT_TRUE(f.BtnEntrada->Enabled());
    EXPECT_TRUE(f.BtnDesfazer->Enabled());
    EXPECT_FALSE(f.BtnSaida->Enabled());
    // Must exceed the exit's 1000, as the service refuses an equal or lower reading.
    f.EditKMEntrada->SetText(QStringLiteral("1180"));
    // QTime wraps at midnight, so an exit at 23:30 gives 00:30 here. The next line then moves the
    // date one day ahead for an exit from 23:00 on; otherwise the entry would fall before the exit
    // and be refused.
    f.TimeEntrada->SetTime(f.TimeSaida->Time().addSecs(3600));
    f.DateEntrada->SetDate(f.DateSaida->Date().addDays(f.TimeSaida->Time().hour() >= 23 ? 1 : 0));
    f.MemoObs->SetText(QStringLiteral("VOLTOU VAZIO"));
    Salva(f, "FormPortariaEntrada.png");
    RespondeMensagem(dialogs, QStringLiteral("processo de Entrada? "), mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Dados cadastrados com sucesso."), mrOk);
    f.BtnEntrada->Click();
    EXPECT_EQ(EstadoCarregamento(carcod), QStringLiteral("C1000>1180|true,true"));
    // The memo serves both events, so this confirms that the text written on the return went to
    // the entry's column.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select portentradaobs from portaria where "
                                             "portcarcod = :0"),
                              carcod)
                  .AsString(),
              QStringLiteral("VOLTOU VAZIO"));
    // Back through the gate: no longer offered.
    QString lista;
    // Takes the SQL behind the loading button's listing and runs it directly. The expectation is
    // no row at all, so any other loading the list still offered would fail it too.
    TFormPortaria::RetornaSQL(f.bbCarregamento, 2, lista);
    EXPECT_FALSE(ExisteRegistroSQL(lista, QStringLiteral("%")));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The gate stamps its records by the server's clock, as every other stamp: the gate record's and
// the loading's exit and entry moments, and the moment the screen proposes for an event.
TEST_F(FormPortariaTest, MomentosPeloRelogioDoServidor)
{
    // Far from Inicio in 2026, so a stamp taken from the event's moment or from the machine's
    // clock can't match by chance.
    const QDateTime servidor(QDate(2031, 7, 8), QTime(9, 10, 11));
    // Holds the clock that was in force and puts it back when the test ends, even if it leaves
    // early; otherwise later tests would go on stamping 2031.
    struct TRelogio
    {
        TRelogioServidor anterior;
        ~TRelogio() { DefineRelogioServidor(anterior); }
    } relogio{DefineRelogioServidor([servidor] { return servidor; })};
    const int carcod = NovoCarregamento();
    EXPECT_EQ(
        Evento(TServicoPortaria::orCarregamento, carcod, TServicoPortaria::mdSaida, 1000, Inicio),
        QString());
    EXPECT_EQ(Evento(TServicoPortaria::orCarregamento, RegistroPortaria("portcarcod", carcod),
                     TServicoPortaria::mdEntrada, 1100, Inicio.addSecs(3600)),
              QString());
    // These columns hold when the event was recorded, not the moment the clerk stated, so all four
    // equal the replaced clock although the events carry 2026. concat_ws skips nulls, and a
    // missing stamp would shorten the text and fail the comparison.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select concat_ws('|', portsaidahorariolan, "
                                             "portentradahorariolan, carportariasaidahorariolan, "
                                             "carportariaentradahorariolan) from portaria join "
                                             "car on carcod = portcarcod where portcarcod = :0"),
                              carcod)
                  .AsString(),
              QStringList(4, QStringLiteral("2031-07-08 09:10:11")).join(u'|'));

    RegistrarTelasTransporte();
    TFormPortaria &f = AbreTelaAtiva(QStringLiteral("formportaria"), FormPortaria);
    f.BtnCarregamento->Click();
    // All four pickers are checked, those of the entry included, though no loading has been
    // chosen.
    for (TDateTimePicker *d : {f.DateSaida, f.DateEntrada})
        EXPECT_EQ(d->Date(), servidor.date()) << d->objectName().toStdString();
    for (TDateTimePicker *t : {f.TimeSaida, f.TimeEntrada})
        EXPECT_EQ(t->Time(), servidor.time()) << t->objectName().toStdString();
}

// A service trip through the gate screen: a typed occurrence code only shows its information;
// chosen from the list it leaves; chosen again its trip is undone (the record deleted, the
// occurrence free to leave again). Esc on the gate page asks before going back.
TEST_F(FormPortariaTest, ViagemDeServicoPelaTela)
{
    RegistrarTelasTransporte();
    TFormPortaria &f = AbreTelaAtiva(QStringLiteral("formportaria"), FormPortaria);
    f.BtnServico->Click();
    EXPECT_TRUE(f.GroupBoxOcorrencia->isVisibleTo(&f));
    EXPECT_FALSE(f.GroupBoxCarregamento->isVisibleTo(&f));
    f.EditOcorrCod->SetFocus();
    TypeText(f.EditOcorrCod, QStringLiteral("7320"));
    // Moving the focus away ends the typing, and the occurrence's information is expected only
    // after that.
    f.BtnVoltar->SetFocus();
    EXPECT_EQ(QStringList({f.EditOcorrDes->Text(), f.EditOcorrVeiNome->Text(),
                           f.EditOcorrServNome->Text(), f.EditOcorrEmpNome->Text()})
                  .join(u'|'),
              QStringLiteral("BUSCAR PALETES|CAMINHAO PORTARIA|ENTREGA AVULSA|EMPRESA PORTARIA"));
    // Typing the code fills the information but does not arm the exit; the choice from the list
    // does that below.
    EXPECT_FALSE(f.BtnSaida->Enabled());

    EscolheNaListagem(dialogs, 7320);
    f.bbOcorrencia->Click();
    ASSERT_TRUE(f.BtnSaida->Enabled());
    f.EditKMSaida->SetText(QStringLiteral("300"));
    RespondeMensagem(dialogs, QStringLiteral("processo de Saída? "), mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Dados cadastrados com sucesso."), mrOk);
    f.BtnSaida->Click();
    const int portcod = RegistroPortaria("portportocorrcod", 7320);
    EXPECT_GT(portcod, 0);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select porttipooper || '|' || portveicod || '|' || "
                                             "portmotparcod from portaria where portcod = :0"),
                              portcod)
                  .AsString(),
              QStringLiteral("S|7320|7322"));

    f.BtnServico->Click();
    EscolheNaListagem(dialogs, 7320);
    f.bbOcorrencia->Click();
    // The same occurrence is now offered with its open trip, and the screen holds the gate
    // record's code, which the undo needs.
    EXPECT_EQ(f.EditCodPortaria->Text(), QString::number(portcod));
    ASSERT_TRUE(f.BtnDesfazer->Enabled());
    RespondeMensagem(dialogs, QStringLiteral("desfazer o processo de Entrada/Saída?"), mrYes);
    RespondeMensagem(
        dialogs, QStringLiteral("Processo de Entrada/Saída Portaria desfeito com sucesso."), mrOk);
    f.BtnDesfazer->Click();
    // 0 again: the undo removed the record instead of marking it, which leaves the occurrence free
    // to leave once more.
    EXPECT_EQ(RegistroPortaria("portportocorrcod", 7320), 0);
    EXPECT_EQ(f.PageControl1->ActivePageIndex(), 0);

    f.BtnServico->Click();
    RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja desistir da operação?"),
                     mrYes);
    // The key goes to the memo when it is on view and otherwise to the occurrence's code field.
    // The casts give both branches the common type the conditional needs.
    QTest::keyClick(f.MemoObs->isVisible() ? static_cast<QWidget *>(f.MemoObs)
                                           : static_cast<QWidget *>(f.EditOcorrCod),
                    Qt::Key_Escape);
    EXPECT_EQ(f.PageControl1->ActivePageIndex(), 0);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
