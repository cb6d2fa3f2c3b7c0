/*
 * Tests the start of the program, first step by step and then as a whole through IniciaPrograma.
 * The step tests arrange files in the test folder or rows in the tables, call one function and
 * look at what it left behind. The steps meet in shared state: Sessao, which the login fills and
 * the daily closing uses, the application's terminated flag and the files of the folder. The tests
 * of the whole start therefore also fix the order of the steps, by checking which traces exist
 * when it stops early.
 */
#include "shell/Inicializacao.h"

#include "ShellTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/listings/DMLoc.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/DateUtils.h"
#include "platform/system/IniFile.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"
#include "shell/DMComp.h"
#include "shell/DMConf.h"
#include "shell/DMFeriado.h"
#include "shell/FormLogin.h"

#include <QWidget>

TEST(NumeroReleaseTest, RotulosDaVersao)
{
    // The digits after r and after v are joined as text, not added: 134 and 10 give 13410, while 2
    // and 5 give 25 without padding. Later parts do not count. A second part without v leaves the
    // first number alone, and a letter or blank among the digits gives 0.
    const struct
    {
        const char *rotulo;
        int numero;
    } casos[] = {{"r134.v10.26.08.10", 13410},
                 {"r134.v10", 13410},
                 {"r2.v5.1", 25},
                 {"r134.x10.26", 134},
                 {"r13a.v10.1", 0},
                 {"", 0},
                 {"r.v.", 0},
                 {"r134.v1 0.1", 0}};
    for (const auto &caso : casos)
        EXPECT_EQ(NumeroRelease(QString::fromLatin1(caso.rotulo)), caso.numero) << caso.rotulo;
    // Other tests here write 13410 as a literal, so a new program label means changing those
    // numbers too.
    EXPECT_EQ(NumeroRelease(ReleasePrograma()), 13410);
}

TEST(NumeroReleaseTest, MensagensDeVersao)
{
    // An empty text stands for matching versions.
    EXPECT_TRUE(MensagemRelease(13410, 13410).isEmpty());
    // The database number comes first and the program's second; the lower side is the one told to
    // update.
    EXPECT_EQ(MensagemRelease(13411, 13410),
              QStringLiteral("Versão do banco de dados (13411) superior à versão da aplicação "
                             "(13410). Para continuar atualize o Orvalek."));
    EXPECT_EQ(MensagemRelease(0, 13410),
              QStringLiteral("Versão do Orvalek (13410) superior à versão do banco de dados (0). "
                             "Para continuar atualize o banco."));
}

using InicializacaoTest = ShellTest;

TEST_F(InicializacaoTest, VerificaReleaseEncerraSalvoParaOSuporte)
{
    // No conf row: release 0.
    EsperaMensagem();
    // True means that the program has to end: without a row the database counts as 0, which
    // differs from 13410.
    EXPECT_TRUE(VerificaRelease());
    EXPECT_TRUE(Application().Terminated());
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas[0].Texto.endsWith(MensagemRelease(0, 13410)));
    EXPECT_EQ(vistas[0].Titulo, QStringLiteral("Mensagem de Informação"));

    // The flag belongs to the application and outlives the call, so it is reset before the next
    // check can mean anything.
    Application().ResetTerminated();
    // The third argument is the release stored for the company, here equal to the program's.
    InsereEmpresa(5001, QStringLiteral("EMPRESA UM"), 13410);
    EXPECT_FALSE(VerificaRelease());
    EXPECT_FALSE(Application().Terminated());

    Outro().Execute(QStringLiteral("update conf set confrelease = 13411"));
    // The support login still gets the message for the higher version, but the program goes on.
    Sessao.Login = LoginSuporte;
    EsperaMensagem();
    EXPECT_FALSE(VerificaRelease());
    EXPECT_FALSE(Application().Terminated());
    // The list is not cleared in this test, so two entries also prove that the matching version in
    // between showed nothing.
    ASSERT_EQ(vistas.size(), 2);
    EXPECT_TRUE(vistas[1].Texto.endsWith(MensagemRelease(13411, 13410)));
}

TEST_F(InicializacaoTest, ArquivosMBEMarcadorDeInicio)
{
    // The two .MB names differ in case and both must go; the other two files must stay.
    for (const char *nome : {"a.MB", "B.mb", "fica.txt", "startOrvalek.ini"}) {
        QFile f(ArquivoPasta(QString::fromLatin1(nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Makes one of them read-only, so the removal has to work for such files too.
    QFile::setPermissions(ArquivoPasta(QStringLiteral("a.MB")), QFileDevice::ReadOwner);
    ExcluiArquivosMB();
    EXPECT_FALSE(QFile::exists(ArquivoPasta(QStringLiteral("a.MB"))));
    EXPECT_FALSE(QFile::exists(ArquivoPasta(QStringLiteral("B.mb"))));
    EXPECT_TRUE(QFile::exists(ArquivoPasta(QStringLiteral("fica.txt"))));

    // The file is empty, so its presence alone is what counts.
    EXPECT_TRUE(MarcadorInicioPresente());
    QFile::remove(ArquivoPasta(QStringLiteral("startOrvalek.ini")));
    EXPECT_FALSE(MarcadorInicioPresente());
}

TEST_F(InicializacaoTest, PortasDasImpressorasDoArquivoDaEstacao)
{
    // A raw job to "LPT1" lands byte for byte where [Portas] sends it.
    const QString destino = ArquivoPasta(QStringLiteral("lpt1.prn"));
    {
        // The inner block closes the file, so its content is on disk before the map is loaded.
        QFile ini(ArquivoPasta(QStringLiteral("impressoras.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(
            ("[Outra]\nLPT2=/tmp/nao\n[Portas]\nLPT1=" + destino + "\nLPT2=lp:balcao\n").toUtf8());
    }
    CarregaPortasImpressoras();
    EXPECT_EQ(TRawPrinter::PortMap().size(), 2);
    // Fourteen characters are written out, and the length of 15 also takes in the closing zero
    // byte of the literal. Escape, form feed and zero must all arrive unchanged, so a text
    // conversion on the way would show.
    const QByteArray bytes("\x1b@PEDIDO 15\r\n\x0c", 15);
    {
        TRawPrinter saida(QStringLiteral("LPT1"));
        saida.Write(bytes);
        saida.Close();
    }
    QFile lido(destino);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(lido.readAll(), bytes);

    // Without the file the map is empty and the port is an unknown destination.
    QFile::remove(ArquivoPasta(QStringLiteral("impressoras.ini")));
    // Loading has to replace the earlier map and not add to it, or LPT1 would still be known.
    CarregaPortasImpressoras();
    EXPECT_TRUE(TRawPrinter::PortMap().isEmpty());
    try {
        TRawPrinter saida(QStringLiteral("LPT1"));
        // Reached only if the constructor does not throw.
        ADD_FAILURE() << "LPT1 accepted without a port map";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Impressora ou porta \"LPT1\" não encontrada."));
    }
}

TEST_F(InicializacaoTest, ConfiguracaoJasperReescritaSoComASecaoJasper)
{
    {
        TIniFile antigo(ArquivoPasta(QStringLiteral("conf.ini")));
        // Leaves a foreign section and an old key behind, and neither may survive the rewrite.
        antigo.WriteString(QStringLiteral("Outra"), QStringLiteral("chave"), QStringLiteral("x"));
        antigo.WriteString(QStringLiteral("Jasper"), QStringLiteral("velha"), QStringLiteral("y"));
    }
    QFile::remove(ArquivoPasta(QStringLiteral("aliases.ini")));
    EscreveAliases(QStringLiteral("Orvalek"),
                   QStringLiteral("ReportUID=relatorios\nReportPassword=s3nha"));
    GravaConfiguracaoJasper();
    TIniFile conf(ArquivoPasta(QStringLiteral("conf.ini")));
    // Comparing the whole list of sections rules out the foreign one, and comparing all values
    // below rules out the old key and fixes their order.
    EXPECT_EQ(conf.ReadSections(), QStringList{QStringLiteral("Jasper")});
    EXPECT_EQ(
        conf.ReadSectionValues(QStringLiteral("Jasper")),
        (QStringList{QStringLiteral("driverName=org.postgresql.Driver"),
                     QStringLiteral("url=jdbc:postgresql://%1:%2/%3")
                         .arg(qEnvironmentVariable("PGHOST"),
                              qEnvironmentVariable("PGPORT", QStringLiteral("5432")),
                              QString::fromUtf8(TestDatabase::DatabaseName())),
                     QStringLiteral("userName=relatorios"), QStringLiteral("passWord=s3nha")}));
    // It holds a password: only its owner reads it.
    const QFileDevice::Permissions outros = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    // No bit for the group or for others may remain, so the masked value has to be zero.
    EXPECT_FALSE(QFile::permissions(ArquivoPasta(QStringLiteral("conf.ini"))) & outros);

    // Without the report keys: the report user's name, and no password of the program's own.
    QFile::remove(ArquivoPasta(QStringLiteral("aliases.ini")));
    EscreveAliases();
    // Drops the connection data already read, so that the new aliases.ini is used and not the
    // values of the run before.
    DescartaDadosConexao();
    GravaConfiguracaoJasper();
    EXPECT_EQ(conf.ReadString(QStringLiteral("Jasper"), QStringLiteral("userName")),
              QStringLiteral("consulta"));
    EXPECT_EQ(conf.ReadString(QStringLiteral("Jasper"), QStringLiteral("passWord")), QString());

    // Missing data source: the connection data's message, nothing written.
    QFile::remove(ArquivoPasta(QStringLiteral("aliases.ini")));
    DescartaDadosConexao();
    try {
        GravaConfiguracaoJasper();
        FAIL() << "conf.ini written without a data source";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Não foi encontrado informações da Base de Dados no ODBC."));
    }
    // The two earlier calls had written this file. Its absence shows that an old copy does not
    // stay behind when the connection data are missing.
    EXPECT_FALSE(QFile::exists(ArquivoPasta(QStringLiteral("conf.ini"))));
}

// Sets up two companies that both have stock, with the session on 5001 and user 5100. The second
// company is there to show that a run leaves it alone.
class FechamentoDiarioTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InsereEmpresa(5001, QStringLiteral("EMPRESA UM"));
        InsereEmpresa(5002, QStringLiteral("EMPRESA DOIS"));
        // The users who close the days, and the products of the stock rows.
        Outro().Execute(QStringLiteral("insert into par (parcod, pardes) values (5100, 'ANA'), "
                                       "(5101, 'BIA'), (5102, 'CAIO')"));
        Outro().Execute(QStringLiteral("insert into pro (procod, prodes) values (11, 'ARROZ'), "
                                       "(12, 'FEIJAO') on conflict do nothing"));
        // The quantity is ten times the product code, so product 12 has 120 and cannot be confused
        // with product 11.
        for (int produto : {11, 12})
            Outro().Execute(QStringLiteral("insert into est (estempparcod, estprocod, estqtde, "
                                           "estqtdecont, estcustocompra, estcustoreal) "
                                           "values (5001, :0, :1, 1, 2.5, 3.5)"),
                            VarArrayOf({Variant(produto), Variant(produto * 10)}));
        Outro().Execute(QStringLiteral("insert into est values (5002, 11, 99, 0, 0, 0, 0)"));
        DefineEmpresaSessao(5001);
        Sessao.CodigoUsuario = 5100;
        // Taken from the server because closings are compared with its current_date; the local
        // clock could already be on another day.
        hoje = Valor(QStringLiteral("select current_date")).AsDate();
    }

    // Writes a closing without items under user 5101. The pair "5101 0" later tells it from
    // closings made by the code under test. :0 serves both as the registration time and as the
    // closing day.
    void InsereFechamento(int empresa, const QDate &dia)
    {
        Outro().Execute(
            QStringLiteral("insert into estfech (estfechcadusuparcod, estfechcadhorario, "
                           "estfechacao, estfechempparcod, estfechdt, estfechsta) "
                           "values (5101, :0, 'INSERT DIARIO', :1, :0, 'AA')"),
            VarArrayOf({Variant(MakeDateTime(dia)), Variant(empresa)}));
    }

    // Gives one text per closing in date order, made of day, action, status, user and number of
    // items, so a single comparison covers all of them.
    QStringList Dias(int empresa)
    {
        TQuery q(&Outro());
        q.SQL().SetText(QStringLiteral(
            "select to_char(estfechdt, 'YYYY-MM-DD') || ' ' || estfechacao || ' ' || estfechsta || "
            "' ' || estfechcadusuparcod || ' ' || (select count(*) from estfechi where "
            "estfechiestfechcod = estfechcod) from estfech where estfechempparcod = :0 "
            "order by estfechdt"));
        q.Params().SetValues(Variant(empresa));
        q.Open();
        QStringList dias;
        for (q.First(); !q.Eof(); q.Next())
            dias << q.Fields(0).AsString();
        return dias;
    }

    // Builds the expected text in the shape Dias returns, for the day that lies atras days before
    // today. The default ending describes a closing written by the run itself: session user 5100
    // and one item for each of the two products.
    QString Dia(int atras, const char *resto = "INSERT DIARIO AA 5100 2") const
    {
        return hoje.addDays(-atras).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
               QString::fromLatin1(resto);
    }

    QDate hoje;
};

TEST_F(FechamentoDiarioTest, EmpresaSemFechamentoGanhaSoODeHoje)
{
    GeraFechamentoDiarioEstoque();
    // With no earlier closing there is no day to count from, so only today is written.
    EXPECT_EQ(Dias(5001), QStringList{Dia(0)});
    EXPECT_TRUE(Dias(5002).isEmpty());
    // The item must carry the stock row's quantities and costs unchanged, here those of product
    // 12.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from estfechi join estfech on "
                                   "estfechcod = estfechiestfechcod where estfechiprocod = 12 and "
                                   "estfechiqtde = 120 and estfechiqtdecont = 1 and "
                                   "estfechicustocompra = 2.5 and estfechicustoreal = 3.5")),
              1);
    EXPECT_FALSE(dbvux().InTransaction());

    // A second start on the same day writes nothing.
    GeraFechamentoDiarioEstoque();
    // The user and item count are compared too, so the existing closing was not rewritten either.
    EXPECT_EQ(Dias(5001), QStringList{Dia(0)});
}

TEST_F(FechamentoDiarioTest, DiasQueFaltamDesdeOUltimoComOEstoqueAtual)
{
    InsereFechamento(5001, hoje.addDays(-3));
    InsereFechamento(5002, hoje.addDays(-10));
    GeraFechamentoDiarioEstoque();
    // The last closing is three days old, so the days 2, 1 and 0 are added, each with two items
    // from the present stock. The old one keeps its user and stays without items.
    EXPECT_EQ(Dias(5001), (QStringList{Dia(3, "INSERT DIARIO AA 5101 0"), Dia(2), Dia(1), Dia(0)}));
    // This company is ten days behind, but the session belongs to 5001, so nothing is added.
    EXPECT_EQ(Dias(5002).size(), 1);
}

TEST_F(FechamentoDiarioTest, DiaJaGravadoPorOutraEstacaoFicaComoEsta)
{
    InsereFechamento(5001, hoje.addDays(-3));
    // Another workstation wrote yesterday's closing while this one was counting the days.
    Outro().Execute(QStringLiteral("insert into estfech (estfechcadusuparcod, estfechcadhorario, "
                                   "estfechacao, estfechempparcod, estfechdt, estfechsta) "
                                   "values (5102, :0, 'INSERT DIARIO', 5001, :1, 'AA')"),
                    VarArrayOf({Variant(MakeDateTime(hoje.addDays(-4))),
                                Variant(MakeDateTime(hoje.addDays(-1)))}));
    // Yesterday's row was registered four days ago, before the closing that lies three days back.
    // Counting from the latest registration therefore starts three days back, while counting from
    // the latest closing day would start at yesterday and miss day 2.
    GeraFechamentoDiarioEstoque();
    // Yesterday's closing keeps user 5102 and no items: a day already present is skipped and the
    // run still goes on to today.
    EXPECT_EQ(Dias(5001), (QStringList{Dia(3, "INSERT DIARIO AA 5101 0"), Dia(2),
                                       Dia(1, "INSERT DIARIO AA 5102 0"), Dia(0)}));
}

TEST_F(FechamentoDiarioTest, FalhaNoMeioNaoDeixaNadaGravado)
{
    InsereFechamento(5001, hoje.addDays(-3));
    // Today's items cannot be written: nothing of this run stays.
    Outro().Execute(QStringLiteral(
        "create or replace function tst_recusa_estfechi() returns trigger language plpgsql as "
        "$$ begin if (select estfechdt from estfech where estfechcod = new.estfechiestfechcod) "
        "= current_date then raise exception 'recusado'; end if; return new; end $$"));
    // The trigger refuses items only when their closing is dated today, so the items of the two
    // days before pass and the failure comes after a part that could be written.
    Outro().Execute(QStringLiteral("create trigger tst_recusa before insert on estfechi for each "
                                   "row execute function tst_recusa_estfechi()"));
    EXPECT_THROW(GeraFechamentoDiarioEstoque(), EDatabaseError);
    // Dropped at once, so that later inserts into estfechi are not refused.
    Outro().Execute(QStringLiteral("drop trigger tst_recusa on estfechi"));
    EXPECT_FALSE(dbvux().InTransaction());
    // The two days that passed the trigger are gone as well, so the days of a run stand or fall
    // together in one transaction.
    EXPECT_EQ(Dias(5001), QStringList{Dia(3, "INSERT DIARIO AA 5101 0")});
}

TEST_F(InicializacaoTest, DataModulesCriadosNaOrdemFixaSoOsRegistrados)
{
    // Becomes the parent of the created modules, which are destroyed with it at the end of the
    // test.
    QObject dono;
    RegistrarDataModulesShell();
    // A name outside the fixed list is refused, so registering cannot bring in a module that has
    // no place in the order.
    EXPECT_THROW(RegistrarDataModuleInicial(QStringLiteral("TDMNenhum"),
                                            [](QObject *) -> QObject * { return nullptr; }),
                 Exception);
    const QList<QObject *> criados = CriaDataModulesIniciais(&dono);
    // The list has fourteen names, but only three have a creator registered; the others are passed
    // over without an error.
    ASSERT_EQ(criados.size(), 3);
    EXPECT_EQ(criados[0], DMFeriado.data());
    EXPECT_EQ(criados[1], DMConf.data());
    EXPECT_EQ(criados[2], DMLoc.data());
    for (QObject *criado : criados)
        EXPECT_EQ(criado->parent(), &dono);
    EXPECT_EQ(DataModulesIniciais().first(), QStringLiteral("TDMFeriado"));
    EXPECT_EQ(DataModulesIniciais().last(), QStringLiteral("TDMPVBuscaPro"));
    EXPECT_EQ(DataModulesIniciais().size(), 14);
}

class IniciaProgramaTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InsereEmpresa(5001, QStringLiteral("EMPRESA UM"));
        InsereUsuario(5100, QStringLiteral("ana"), QStringLiteral("Segredo1"), {5001});
        Outro().Execute(QStringLiteral("insert into pro (procod, prodes) values (11, 'ARROZ') "
                                       "on conflict do nothing"));
        Outro().Execute(QStringLiteral("insert into est values (5001, 11, 5, 5, 1, 1, 1)"));
    }
    void TearDown() override
    {
        // Main form first, then the owner of the data modules, and the base clean-up after both.
        // After a refused start principal is null, and deleting it does nothing.
        delete principal;
        delete dono;
        ShellTest::TearDown();
        // Connects again at the end, so the next test finds dbvux() usable whatever the start or
        // the end of the session did to it.
        ConectaDbvux();
    }

    // Runs the whole start with a bare widget as main form and a counter in place of the download
    // step. Call it once per test, since the pointers it sets are overwritten without being freed.
    QWidget *Inicia()
    {
        dono = new QObject;
        TPassosPrograma passos;
        // Remembers the widget at creation, so a test can tell a main form that was never made
        // from one that was made but not returned.
        passos.CriaFormPrincipal = [this] { return formCriado = new QWidget; };
        passos.BaixaNovidades = [this] { ++novidades; };
        principal = IniciaPrograma({}, passos, dono);
        return principal;
    }

    // Has to be called before Inicia, because the login dialog opens and closes within that call.
    void Entra(const char *login, const char *senha)
    {
        dialogs.AnswerForm(QStringLiteral("TFormLogin"), [login, senha](TForm &form) {
            auto &f = static_cast<TFormLogin &>(form);
            f.EditUsuario->SetText(QString::fromLatin1(login));
            f.EditSenha->SetText(QString::fromLatin1(senha));
            f.spEntrar->Click();
            // The click on spEntrar ends the dialog by itself, so no result is forced.
            return mrNone;
        });
    }

    QObject *dono = nullptr;
    QWidget *principal = nullptr;
    QWidget *formCriado = nullptr;
    int novidades = 0;
};

TEST_F(IniciaProgramaTest, MarcadorDeInicioRecusaSemLoginNemConsulta)
{
    // Written with .INI here and .ini in the earlier test: the marker has to be recognised in
    // either case.
    QFile(ArquivoPasta(QStringLiteral("startOrvalek.INI"))).open(QIODevice::WriteOnly);
    QFile(ArquivoPasta(QStringLiteral("velho.MB"))).open(QIODevice::WriteOnly);
    EsperaMensagem();
    // No answer is prepared for the login dialog, because the start has to stop before showing it.
    EXPECT_EQ(Inicia(), nullptr);
    EXPECT_EQ(formCriado, nullptr);
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas[0].Texto.endsWith(MensagemMarcadorInicio));
    EXPECT_EQ(vistas[0].Titulo, QStringLiteral("Mensagem de Informação"));
    EXPECT_EQ(Application().Title(), QStringLiteral("Orvalek"));
    // The old .MB file is gone although the start was refused, while neither conf.ini nor a
    // closing was written. That places the clean-up before the marker check and the other two
    // after it.
    EXPECT_FALSE(QFile::exists(ArquivoPasta(QStringLiteral("velho.MB"))));
    EXPECT_FALSE(QFile::exists(ArquivoPasta(QStringLiteral("conf.ini"))));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from estfech")), 0);
}

TEST_F(IniciaProgramaTest, LoginDeixadoEncerraSemFormPrincipal)
{
    dialogs.AnswerForm(QStringLiteral("TFormLogin"), mrCancel);
    EXPECT_EQ(Inicia(), nullptr);
    // Not merely null as a result: the creating step was never called.
    EXPECT_EQ(formCriado, nullptr);
    EXPECT_EQ(novidades, 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from usuonline")), 0);
}

TEST_F(IniciaProgramaTest, LoginAteOLacoComFechamentoEConfiguracaoDoVisualizador)
{
    Entra("ana", "Segredo1");
    QWidget *form = Inicia();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form, formCriado);
    EXPECT_TRUE(form->isMaximized() || form->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_FALSE(Application().Terminated());
    // The test sets neither value; both come from the login of ana, whose one company is 5001.
    EXPECT_EQ(Sessao.CodigoEmpresa, 5001);
    EXPECT_EQ(Sessao.CodigoUsuario, 5100);
    EXPECT_EQ(novidades, 1);
    EXPECT_TRUE(DMComp);
    EXPECT_TRUE(DMFeriado);
    EXPECT_TRUE(QFile::exists(ArquivoPasta(QStringLiteral("conf.ini"))));
    // The closing carries the company and user of the session, so it can only have been written
    // after the login.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from estfech where estfechempparcod = 5001 "
                                   "and estfechdt = current_date and estfechcadusuparcod = 5100")),
              1);
    // The company must also be known to the database session, where it is kept as a text setting.
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select current_setting('orvalek.empresa')"), QString())
            .AsString(),
        QStringLiteral("5001"));

    EncerraSessao();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from usuonline")), 0);
}

TEST_F(IniciaProgramaTest, VersaoDiferenteMostraAvisoEPedeOFimDepoisDoFechamento)
{
    // One above the program's 13410, and ana is not the support login, so the check asks for the
    // end.
    Outro().Execute(QStringLiteral("update conf set confrelease = 13411"));
    Entra("ana", "Segredo1");
    EsperaMensagem();
    QWidget *form = Inicia();
    // The form is returned even so; the caller learns from Terminated that the program is to end.
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(Application().Terminated());
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas[0].Texto.endsWith(MensagemRelease(13411, 13410)));
    // The steps after the check still ran.
    EXPECT_TRUE(QFile::exists(ArquivoPasta(QStringLiteral("conf.ini"))));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from estfech")), 1);
}
