/*
 * Checks the main data module against a real test database: translating error texts, connecting by
 * alias, and editing departments and sections. A TDMComp connects while it is constructed and
 * disconnects when destroyed; a connection failure there becomes a message, while a later query on
 * the closed connection throws. Messages are collected in vistas, so a test announces one with
 * EsperaMensagem before the step that shows it and then inspects the text. Section numbers are
 * drawn per department during Post, which the last two tests check with a second connection,
 * Outro(), acting as another workstation.
 */
#include "shell/DMComp.h"

#include "ShellTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "platform/db/TDataSource.h"
#include "platform/rtl/Exceptions.h"

#include <QLocale>

#include <memory>

namespace {

// Both texts are UTF-8: mensagem is converted with fromUtf8 and esperado is compared with
// toStdString, so accented letters match only in that encoding.
struct CasoTraducao
{
    const char *mensagem;
    const char *esperado;
    int flag;
};

} // namespace

TEST(TraduzExcecaoTest, TabelaDeMensagens)
{
    // The order of the checks inside TraduzExcecao matters. The password failure starts with
    // "connection to server at", just like the refused connection, yet must give the user or
    // password message. For a required field the quoted name is cut out and upper-cased, accents
    // included: 'Código' gives CÓDIGO, and a prefix such as "QuerySecE:" is dropped. A text that
    // fits no rule, like the duplicate key, comes back whole in capitals after "Ocorreu o seguinte
    // erro:".
    const CasoTraducao casos[] = {
        {"'31/02/2024' is not a valid date", "Data inválida, proceda a correção.", 4},
        // The first row wins over the required-field one.
        {"'x' is not a valid date; Field 'a' must have a value",
         "Data inválida, proceda a correção.", 4},
        {"QuerySecE: Field 'secedes' must have a value",
         "É obrigatório o preenchimento do campo \"SECEDES\".", 4},
        {"Field 'Código' must have a value", "É obrigatório o preenchimento do campo \"CÓDIGO\".",
         4},
        {"O campo 'parfan' deve ser informado",
         "É obrigatório o preenchimento do campo \"PARFAN\".", 4},
        {"Invalid input value. Use escape key to abandon changes", "Preencha corretamente!", 8},
        {"Value out of bounds", "Preencha corretamente!", 8},
        {"Unknown user name or password", "Usuário ou Senha inválida.", 4},
        {"A password is required", "Usuário ou Senha inválida.", 4},
        {"connection to server at \"10.0.0.1\", port 5432 failed: FATAL:  password authentication "
         "failed for user \"orvalek\"",
         "Usuário ou Senha inválida.", 4},
        {"No response from the backend", "Perda de conexão.", 4},
        {"server closed the connection unexpectedly", "Perda de conexão.", 4},
        {"no connection to the server", "Perda de conexão.", 4},
        {"could not connect to the server", "Não conseguiu conectar ao servidor.", 4},
        {"connection to server at \"10.0.0.1\", port 5432 failed: Connection refused",
         "Não conseguiu conectar ao servidor.", 4},
        {"this connection has been terminated by the administrator",
         "Conexão terminada pelo administrador.", 4},
        {"terminating connection due to administrator command",
         "Conexão terminada pelo administrador.", 4},
        {"'1,2,3' is not a valid floating point value", "Valor inválido para o campo.", 4},
        {"'abc' is not a valid integer value", "Valor inválido para o campo.", 4},
        {"40000 is not a valid value for field 'Pequeno'", "Valor inválido para o campo.", 4},
        {"duplicate key value violates unique constraint \"depe_pkey\"",
         "Ocorreu o seguinte erro:DUPLICATE KEY VALUE VIOLATES UNIQUE CONSTRAINT \"DEPE_PKEY\"", 4},
        {"Não há produção", "Ocorreu o seguinte erro:NÃO HÁ PRODUÇÃO", 4},
    };
    for (const CasoTraducao &caso : casos) {
        const TTraducaoExcecao t = TraduzExcecao(QString::fromUtf8(caso.mensagem));
        EXPECT_EQ(t.Mensagem.toStdString(), caso.esperado) << caso.mensagem;
        EXPECT_EQ(t.Flag, caso.flag) << caso.mensagem;
    }
}

class DMCompTest : public ShellTest
{
protected:
    // The module goes first, so its connection closes while what ShellTest prepared is still in
    // place.
    void TearDown() override
    {
        dmcomp.reset();
        ShellTest::TearDown();
    }
    std::unique_ptr<TDMComp> dmcomp;
};

TEST_F(DMCompTest, ConectaPeloAliasSemArgumentoEPeloExternoComArgumento)
{
    dmcomp = std::make_unique<TDMComp>();
    EXPECT_EQ(dmcomp->Alias(), QStringLiteral("Orvalek"));
    EXPECT_EQ(AliasBanco(), QStringLiteral("Orvalek"));
    ASSERT_TRUE(dbvux().Connected());
    // The database name comes from the server itself, which proves that the alias led to the test
    // database and not just to some open connection.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select current_database()"), QString()).AsString(),
              QString::fromUtf8(TestDatabase::DatabaseName()));
    EXPECT_EQ(QLocale().name(), QStringLiteral("pt_BR"));
    dmcomp.reset();
    EXPECT_FALSE(dbvux().Connected());

    // Any argument: the external alias, missing here, so its message is shown and the
    // start-up goes on.
    EsperaMensagem();
    dmcomp.reset();
    dmcomp = std::make_unique<TDMComp>(QStringList{QStringLiteral("qualquer")});
    EXPECT_EQ(dmcomp->Alias(), QStringLiteral("Orvalek_Ext"));
    EXPECT_FALSE(dbvux().Connected());
    // Fatal on purpose: the next check indexes vistas[0], which must exist.
    ASSERT_EQ(vistas.size(), 1);
    // Case is ignored because the translation puts a text it does not recognise in capitals, and
    // the alias name with it.
    EXPECT_TRUE(vistas[0].Texto.contains(QStringLiteral("Orvalek_Ext"), Qt::CaseInsensitive))
        << vistas[0].Texto.toStdString();

    EscreveAliases(QStringLiteral("Orvalek_Ext"));
    // The assignment below builds the new module before it releases the old one. Without this
    // reset two modules would exist at once, and the old one's destructor would run after the new
    // one had connected.
    dmcomp.reset();
    dmcomp = std::make_unique<TDMComp>(QStringList{QStringLiteral("qualquer")});
    EXPECT_TRUE(dbvux().Connected());
}

TEST_F(DMCompTest, FalhaDeConexaoMostraMensagemTraduzidaEOutroAcessoTentaDeNovo)
{
    QFile::remove(ArquivoPasta(QStringLiteral("aliases.ini")));
    // A port nobody listens on.
    QFile arquivo(ArquivoPasta(QStringLiteral("aliases.ini")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("[Orvalek]\nDatabase=nenhum\nServername=127.0.0.1\nUID=orvalek\nPassword=x\n"
                  "Port=1\n");
    arquivo.close();
    // Comes before the construction because the message appears inside the constructor.
    EsperaMensagem();
    dmcomp = std::make_unique<TDMComp>();
    ASSERT_EQ(vistas.size(), 1);
    // Just the end is compared, which leaves the text in front of the translation free to vary.
    EXPECT_TRUE(vistas[0].Texto.endsWith(QStringLiteral("Não conseguiu conectar ao servidor.")))
        << vistas[0].Texto.toStdString();
    EXPECT_EQ(vistas[0].Titulo, QStringLiteral("Mensagem de Advertência"));
    EXPECT_FALSE(dbvux().Connected());
    // With the module already built, a failed connection is no longer turned into a message: the
    // query tries to connect again and the error goes to its caller.
    EXPECT_THROW(RetornaValorSQL(QStringLiteral("select 1"), QString()), EDatabaseError);
}

TEST_F(DMCompTest, TratadorDaAplicacaoMostraATraducao)
{
    dmcomp = std::make_unique<TDMComp>();
    EsperaMensagem();
    // Neither exception leaves SafeCall. The conversion error reaches the handler, which shows its
    // translation; Abort adds nothing, so vistas holds one entry after both calls.
    SafeCall(nullptr,
             [] { throw EConvertError(QStringLiteral("'x' is not a valid integer value")); });
    SafeCall(nullptr, [] { Abort(); }); // silent
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas[0].Texto.endsWith(QStringLiteral("Valor inválido para o campo.")));
}

TEST_F(DMCompTest, DepartamentosESecoesNumeradosPorDepartamento)
{
    dmcomp = std::make_unique<TDMComp>();
    TQuery &dep = *dmcomp->QueryDepE;
    // Department numbers start above 0, so this opens the query with no existing row to edit.
    dep.Params().SetValues(Variant(0));
    dep.Open();
    dep.Insert();
    // A new row carries 0 until Post replaces it with the drawn number, so the number has to be
    // read after Post.
    EXPECT_EQ(dep.FieldByName(QStringLiteral("depecod")).AsInteger(), 0);
    dep.FieldByName(QStringLiteral("depedes")).SetAsString(QStringLiteral("VENDAS"));
    dep.Post();
    const int departamento = dep.FieldByName(QStringLiteral("depecod")).AsInteger();
    EXPECT_GT(departamento, 0);
    // Post also sends the row to the database; no separate apply step is needed here.
    EXPECT_FALSE(dep.UpdatesPending());
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from depe where depecod = :0"),
                    Variant(departamento)),
              1);

    TQuery &sec = *dmcomp->QuerySecE;
    sec.Params().SetValues(VarArrayOf({Variant(departamento), Variant(0)}));
    sec.Open();
    // The department is set before Post because the section number is worked out within it. The
    // return value is the number Post assigned.
    auto novaSecao = [&](const char *descricao) {
        sec.Insert();
        sec.FieldByName(QStringLiteral("secedepecod")).SetAsInteger(departamento);
        sec.FieldByName(QStringLiteral("secedes")).SetAsString(QString::fromLatin1(descricao));
        sec.Post();
        return sec.FieldByName(QStringLiteral("sececod")).AsInteger();
    };
    EXPECT_EQ(novaSecao("BALCAO"), 1);
    // Written through the other connection, so sec has not loaded it. The next number is still 8,
    // which shows that the draw looks at the table and goes one past the highest number: with 1
    // and 7 stored, the gap from 2 to 6 is not filled.
    Outro().Execute(QStringLiteral("insert into sece values (:0, 7, 'SETE')"),
                    Variant(departamento));
    EXPECT_EQ(novaSecao("EXTERNA"), 8);

    // Required description: the save rules name the field and stop the post silently.
    sec.Insert();
    sec.FieldByName(QStringLiteral("secedepecod")).SetAsInteger(departamento);
    EsperaMensagem();
    // The rules have already shown their message, so they stop the post with EAbort, which the
    // application handler leaves silent.
    EXPECT_THROW(sec.Post(), EAbort);
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas[0].Texto.endsWith(
        QStringLiteral("É obrigatório o preenchimento do campo \"Descrição\"")))
        << vistas[0].Texto.toStdString();
    // The refused row is still being inserted and has to be dropped before the query is closed and
    // opened for another section.
    sec.Cancel();

    // An alteration writes only the changed column, by the section's two-column key.
    sec.Params().SetValues(VarArrayOf({Variant(departamento), Variant(8)}));
    // New parameter values take effect at the next Open, hence the close and reopen; 8 is the
    // number EXTERNA received above.
    sec.Close();
    sec.Open();
    sec.Edit();
    sec.FieldByName(QStringLiteral("secedes")).SetAsString(QStringLiteral("EXTERNA NORTE"));
    sec.Post();
    // ModifySQL holds the statement built for the last Post. A changed column appears as "secedes
    // = :secedes", while the key is matched through OLD_ parameters, the values from before the
    // edit. The department did not change, so it must not be assigned.
    const QString alteracao = dmcomp->UsSecE->ModifySQL().Text();
    EXPECT_TRUE(alteracao.contains(QStringLiteral("secedes = :secedes")))
        << alteracao.toStdString();
    EXPECT_FALSE(alteracao.contains(QStringLiteral("secedepecod = :secedepecod")))
        << alteracao.toStdString();
    EXPECT_TRUE(alteracao.contains(QStringLiteral("sececod = :OLD_sececod")))
        << alteracao.toStdString();
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select secedes from sece where secedepecod = :0 "
                                             "and sececod = 8"),
                              Variant(departamento))
                  .AsString(),
              QStringLiteral("EXTERNA NORTE"));
    // With AutoEdit off, typing in a control bound to this source does not start an edit; the code
    // has to call Edit.
    EXPECT_FALSE(dmcomp->DsSecE->AutoEdit());
}

// Another workstation takes the drawn number (and the one after it) between the draw and the
// write: the section is written under the next free number, with no message.
TEST_F(DMCompTest, SecaoNovaTomadaPorOutraEstacaoRecebeOutroNumero)
{
    dmcomp = std::make_unique<TDMComp>();
    const int departamento = Valor(QStringLiteral("insert into depe (depecod, depedes) values "
                                                  "(nextval('seq_depe'), 'EXPEDICAO') "
                                                  "returning depecod"))
                                 .AsInteger();
    // With 3 as the highest number stored, the first draw for this department will be 4.
    Outro().Execute(QStringLiteral("insert into sece values (:0, 3, 'TRES')"),
                    Variant(departamento));

    TQuery &sec = *dmcomp->QuerySecE;
    sec.Params().SetValues(VarArrayOf({Variant(departamento), Variant(0)}));
    sec.Open();
    // The module's own handler is kept and called first, since replacing it outright would lose
    // the save rules.
    const auto regras = sec.BeforePost;
    int tomadas = 0;
    sec.BeforePost = [&](TDataSet &d) {
        regras(d);
        const int drawn = d.FieldByName(QStringLiteral("sececod")).AsInteger();
        // Takes 4 and 5 on the other connection, just before the row is written as 4. That write
        // collides, and 6 is the first number left.
        for (int numero : {drawn, drawn + 1}) {
            Outro().Execute(QStringLiteral("insert into sece values (:0, :1, 'OUTRA ESTACAO')"),
                            VarArrayOf({Variant(departamento), Variant(numero)}));
            ++tomadas;
        }
    };
    sec.Insert();
    sec.FieldByName(QStringLiteral("secedepecod")).SetAsInteger(departamento);
    sec.FieldByName(QStringLiteral("secedes")).SetAsString(QStringLiteral("BALCAO"));
    sec.Post();

    // Two and not more: the retry does not run BeforePost again, or the handler would have taken
    // further numbers.
    EXPECT_EQ(tomadas, 2);
    EXPECT_EQ(sec.FieldByName(QStringLiteral("sececod")).AsInteger(), 6);
    EXPECT_FALSE(sec.UpdatesPending());
    EXPECT_EQ(sec.State(), dsBrowse);
    // TRES, the two rows of the other station and BALCAO.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from sece where secedepecod = :0"),
                    Variant(departamento)),
              4);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from sece where secedepecod = :0 and "
                                   "sececod = 6 and secedes = 'BALCAO'"),
                    Variant(departamento)),
              1);
    // The collision was settled inside Post, so the user sees no duplicate key error.
    EXPECT_TRUE(vistas.isEmpty());
}
