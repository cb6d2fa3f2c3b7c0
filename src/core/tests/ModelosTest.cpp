/*
 * Tests the layer between forms and database: models bound to a data source, data modules with
 * cached updates, field validation and the readers of company configuration. A model or data
 * module validates its row, generates a key when one is needed and then saves, telling an observer
 * along the way. An outer transaction takes the final commit away from the data module, which then
 * keeps its updates pending. The database tests share tables and sequences, so those that write to
 * tstmotnv first call the table setup, which empties it.
 */
#include "DadosTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/DataModuleBase.h"
#include "core/data/ModeloBase.h"
#include "core/data/ModeloConfig.h"
#include "core/data/Sessao.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

namespace {

using Modelos = DadosTest;

// Sets no table name, so the model falls back on its class name without the "Modelo" prefix:
// ModeloGrupoPrinc gives "GrupoPrinc". The counter shows that Criar() calls Configurar() exactly
// once.
class ModeloGrupoPrinc : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;
    int configurado = 0;
    void Configurar() override { ++configurado; }
};

// Names its table, key and sequence itself, and these take precedence over the class name.
class ModeloSecao : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;
    void Configurar() override
    {
        SetNomeTabela("tstmestre");
        SetCampoChave("mestrecod");
        SetNomeSequencia("seq_tstmestre");
    }
};

// A register of motives: the standard design of a data module.
class TDMMotivo : public TDataModuleBase
{
public:
    explicit TDMMotivo(QObject *parent = nullptr) : TDataModuleBase(parent)
    {
        Q().SQL().SetText("select * from tstmotnv where tstmotnvcod = :0");
        Q().AddField("tstmotnvcod", ftInteger);
        Q().AddField("tstmotnvdes", ftString, 40).SetRequired(true).SetDisplayLabel("Descrição");
        Q().AddField("tstmotnvqtde", ftSmallint);
        Q().AddField("tstmotnvvalor", ftFloat);
        Q().AddField("tstmotnvobs", ftMemo);
        US().InsertSQL().SetText(
            "insert into tstmotnv\n  (tstmotnvcod, tstmotnvdes, tstmotnvqtde, tstmotnvvalor, "
            "tstmotnvobs)\nvalues\n  (:tstmotnvcod, :tstmotnvdes, :tstmotnvqtde, "
            ":tstmotnvvalor, :tstmotnvobs)");
        // The where clause uses the OLD_ value, the key as it was read, so a row whose key was
        // edited is still found.
        US().ModifySQL().SetText(
            "update tstmotnv\nset\n  tstmotnvcod = :tstmotnvcod,\n  tstmotnvdes = :tstmotnvdes,\n"
            "  tstmotnvqtde = :tstmotnvqtde,\n  tstmotnvvalor = :tstmotnvvalor,\n"
            "  tstmotnvobs = :tstmotnvobs\nwhere\n  tstmotnvcod = :OLD_tstmotnvcod");
        US().DeleteSQL().SetText("delete from tstmotnv\nwhere\n  tstmotnvcod = :OLD_tstmotnvcod");
        // Comes last, after the query, its fields and the three statements are in place. The
        // table, key and sequence names that the tests read back are not set anywhere in this
        // constructor.
        DataModuleCreate();
    }
    // Not owned, and may stay null, in which case nothing is recorded. The vector must outlive the
    // saves that write to it.
    std::vector<QString> *registro = nullptr;

protected:
    void GravaDetalhes() override
    {
        if (registro)
            registro->push_back("GravaDetalhes");
    }
};

// Records the notifications in the order they arrive. State changes are left out, so they do not
// show up in the sequences compared by the tests.
class Observador : public IObservadorDataModule
{
public:
    std::vector<QString> chamadas;
    void EstadoMudou(QObject *) override {}
    void AposCancelar(TDataSet &) override { chamadas.push_back("AposCancelar"); }
    void AposExcluir(TDataSet &) override { chamadas.push_back("AposExcluir"); }
    void AposEditar(TDataSet &) override { chamadas.push_back("AposEditar"); }
    void AposGravar(TDataSet &) override { chamadas.push_back("AposGravar"); }
    void AposRolar(TDataSet &) override { chamadas.push_back("AposRolar"); }
    void AntesExcluir(TDataSet &) override { chamadas.push_back("AntesExcluir"); }
    void AntesGravar(TDataSet &) override { chamadas.push_back("AntesGravar"); }
};

// Runs on the second connection, outside any transaction of dbvux(). The sequences are not reset,
// so keys keep growing from run to run and the tests can only check a lower bound.
void CriaTabelas()
{
    for (const char *sql :
         {"create sequence if not exists seq_tstmestre start with 500",
          "create sequence if not exists seq_tstmotnv start with 900",
          "create table if not exists tstmotnv (tstmotnvcod integer primary key, tstmotnvdes "
          "varchar(40) not null, tstmotnvqtde smallint, tstmotnvvalor numeric(14,2), "
          "tstmotnvobs text)"})
        DadosTest::outro().Execute(QString::fromLatin1(sql));
    DadosTest::outro().Execute("delete from tstmotnv");
}

} // namespace

TEST_F(Modelos, ModelTakesItsTableFromTheClassNameWhenConfigurarSetsNone)
{
    TMemTable tabela;
    TDataSource fonte;
    fonte.SetDataSet(&tabela);
    auto modelo = ModeloBase::Criar<ModeloGrupoPrinc>(&fonte);
    EXPECT_EQ(modelo->configurado, 1);
    EXPECT_EQ(modelo->NomeTabela(), "GrupoPrinc");
    EXPECT_EQ(modelo->DataSet(), &tabela);
    EXPECT_EQ(ModeloBase::Criar<ModeloSecao>(&fonte)->NomeTabela(), "tstmestre");
}

TEST_F(Modelos, ModelGeneratesKeysOnlyForNewRowsWithoutOne)
{
    CriaTabelas();
    TQuery q(&dbvux());
    q.SQL().SetText("select mestrecod, mestredes from tstmestre");
    q.SetCachedUpdates(true);
    q.Open();
    q.FieldByName("mestredes").SetRequired(true).SetDisplayLabel("Descrição");
    TDataSource fonte;
    fonte.SetDataSet(&q);
    auto modelo = ModeloBase::Criar<ModeloSecao>(&fonte);

    q.Append();
    q.FieldByName("mestrecod").SetAsInteger(7);
    // The key is already 7, so nothing is generated.
    modelo->GeraChave();
    EXPECT_EQ(q.FieldByName("mestrecod").AsInteger(), 7);

    // Zero counts as having no key: the successful save below replaces it with a number from the
    // sequence.
    q.FieldByName("mestrecod").SetAsInteger(0);
    EXPECT_FALSE(modelo->Gravar()); // the description is missing: nothing generated or posted
    EXPECT_EQ(q.State(), dsInsert);
    EXPECT_EQ(q.FieldByName("mestrecod").AsInteger(), 0);
    EXPECT_EQ(modelo->Mensagens(),
              QStringList{QString::fromUtf8("É obrigatório o preenchimento do campo "
                                            "\"Descrição\"")});
    // Hands the messages over and empties the model's list, so each one is delivered once.
    const QStringList entregues = modelo->ExtraiMensagens();
    EXPECT_EQ(entregues.size(), 1);
    EXPECT_TRUE(modelo->Mensagens().isEmpty());

    q.FieldByName("mestredes").SetAsString("Seção A");
    // In PostgreSQL an unused sequence has last_value 500 and its next number is also 500,
    // although this query gives 501. Once used, last_value 507 gives 508, which is the next
    // number. Subtracting one in the check below covers both cases.
    const int proximo = RetornaValorSQL("select last_value + 1 from seq_tstmestre").AsInteger();
    EXPECT_TRUE(modelo->Gravar());
    EXPECT_EQ(q.State(), dsBrowse);
    EXPECT_GE(q.FieldByName("mestrecod").AsInteger(), std::max(proximo - 1, 500));

    const int chave = q.FieldByName("mestrecod").AsInteger();
    q.Edit();
    q.FieldByName("mestrecod").SetAsInteger(0);
    modelo->GeraChave(); // an edited row keeps what it has
    EXPECT_EQ(q.FieldByName("mestrecod").AsInteger(), 0);
    q.Cancel();
    EXPECT_EQ(q.FieldByName("mestrecod").AsInteger(), chave);
}

// Nothing here is opened or saved: the names are known as soon as the object is built. The
// sequence is "seq_" plus the table name, and the description is the second field of the query.
TEST_F(Modelos, DataModuleLearnsItsTableKeysSequenceAndStatements)
{
    TDMMotivo dm;
    EXPECT_EQ(dm.NomeTabela(), "tstmotnv");
    ASSERT_TRUE(dm.NomesChave().IsArray());
    ASSERT_EQ(dm.NomesChave().ArrayLength(), 1);
    EXPECT_EQ(dm.NomesChave()[0].AsString(), "tstmotnvcod");
    EXPECT_EQ(dm.NomeSequencia(), "seq_tstmotnv");
    EXPECT_EQ(dm.CampoChave(), "tstmotnvcod");
    EXPECT_EQ(dm.CampoDescricao(), "tstmotnvdes");
    EXPECT_EQ(dm.SQLListagem(),
              "select tstmotnvcod,tstmotnvdes from tstmotnv order by tstmotnvdes");
    // The search differs from the listing only by the like condition on the description; its
    // parameter is :0.
    EXPECT_EQ(dm.SQLPesquisa(), "select tstmotnvcod,tstmotnvdes from tstmotnv where "
                                "tstmotnvdes like :0 order by tstmotnvdes");
    EXPECT_TRUE(dm.objectName().isEmpty());
}

TEST_F(Modelos, DataModuleNewRowsSavesAndTellsTheObserverInOrder)
{
    CriaTabelas();
    Observador observador;
    std::vector<QString> registro;
    TDMMotivo dm;
    dm.registro = &registro;
    dm.SetObservador(&observador);
    // The table has just been emptied, so code 0 matches no row and the query opens empty, ready
    // for Incluir().
    dm.Abrir(0);

    dm.Incluir();
    EXPECT_EQ(dm.Q().FieldByName("tstmotnvcod").AsInteger(), 0);
    EXPECT_EQ(dm.Q().FieldByName("tstmotnvqtde").AsInteger(), 0);
    // These checks rule out a null that merely reads as zero. Number fields start at 0, while the
    // memo starts null.
    EXPECT_FALSE(dm.Q().FieldByName("tstmotnvqtde").IsNull());
    EXPECT_FALSE(dm.Q().FieldByName("tstmotnvvalor").IsNull());
    EXPECT_EQ(dm.Q().FieldByName("tstmotnvdes").AsString(), "");
    EXPECT_TRUE(dm.Q().FieldByName("tstmotnvobs").IsNull());
    dm.Alterar(); // keeps the insert
    EXPECT_EQ(dm.Q().State(), dsInsert);

    EXPECT_FALSE(dm.Gravar(false)); // the description is required
    EXPECT_EQ(dm.Mensagens().size(), 1);
    EXPECT_EQ(dm.Q().State(), dsInsert);

    dm.Q().FieldByName("tstmotnvdes").SetAsString("Sem estoque");
    // Drops what was recorded while including the row and during the refused save, so the sequence
    // below belongs to the successful save alone.
    observador.chamadas.clear();
    EXPECT_TRUE(dm.Gravar(true));
    const int chave = dm.Q().FieldByName("tstmotnvcod").AsInteger();
    EXPECT_GE(chave, 900);
    EXPECT_EQ(Conta("tstmotnv"), 1);
    EXPECT_FALSE(dm.Q().UpdatesPending());
    // The recorder was not cleared after the refused save, so a single entry shows that the
    // refused save never reached GravaDetalhes().
    EXPECT_EQ(registro, std::vector<QString>{"GravaDetalhes"});
    // The order and the repeated AposGravar are part of the check: an observer must accept being
    // told twice within one save.
    EXPECT_EQ(observador.chamadas,
              (std::vector<QString>{"AntesGravar", "AposGravar", "AposGravar", "AposRolar"}));

    // The filtered opening keeps the designed SQL up to its "where".
    dm.AbrirComFiltro("tstmotnvdes like :0", "Sem%");
    EXPECT_EQ(dm.Q().RecordCount(), 1);
    EXPECT_EQ(dm.Q().FieldByName("tstmotnvcod").AsInteger(), chave);
    dm.Abrir(chave);
    EXPECT_EQ(dm.Q().RecordCount(), 1);
}

TEST_F(Modelos, DataModuleInsideAnOuterTransactionIsSavedOnlyByItsCommit)
{
    CriaTabelas();
    TDMMotivo dm;
    dm.Abrir(0);
    int externo = 0;
    // The address of this variable identifies who began the transaction, so the same address must
    // be given to Cancelar().
    TControleTransacao::Iniciar(&externo);
    dm.Incluir();
    dm.Q().FieldByName("tstmotnvdes").SetAsString("Dentro");
    // True means the save was accepted, not that it is permanent: the outer transaction still
    // decides.
    EXPECT_TRUE(dm.Gravar(false));
    EXPECT_TRUE(dbvux().InTransaction()); // not committed by the data module
    EXPECT_TRUE(dm.Q().UpdatesPending());
    TControleTransacao::Cancelar(&externo);
    EXPECT_EQ(Conta("tstmotnv"), 0);
    EXPECT_TRUE(dm.Q().UpdatesPending()); // still to be saved

    // No new Incluir() is needed. The insert kept in the cache after the rollback is sent again,
    // this time in a transaction of the data module's own.
    EXPECT_TRUE(dm.Gravar(false)); // on its own: applied and committed
    EXPECT_EQ(Conta("tstmotnv"), 1);
    EXPECT_FALSE(dm.Q().UpdatesPending());
}

TEST_F(Modelos, ValidarMessages)
{
    TMemTable t;
    t.AddField("qtde", ftFloat).SetDisplayLabel("Quantidade");
    t.AddField("nome", ftString, 20).SetDisplayLabel("Nome");
    t.Open();
    // The row is left in insert state so that each case can change the fields. It also serves as
    // the existing row for the last check of this test.
    t.Append();
    TField &qtde = t.FieldByName("qtde");
    TField &nome = t.FieldByName("nome");

    // One check: prepara puts the field in the state to test, verifica runs the validation.
    struct Caso
    {
        std::function<void()> prepara, verifica;
        QString mensagem; // '' when the check passes
    };
    const QString ok;
    // The limits are inclusive: for 1 to 100, both 1 and 100 pass while 0.5 and 100.01 fail. Being
    // filled and being positive are separate rules, so a quantity of 0 passes the first and fails
    // the second. Limits are shown with two decimals and a dot for thousands, so 1500 reads
    // "1.500,00", even when they limit a text's length.
    const std::vector<Caso> casos = {
        {[&] { nome.Clear(); }, [&] { Validar::CampoTextoPreenchido(nome); },
         "Preencha o campo: Nome"},
        {[&] { nome.Clear(); }, [&] { Validar::CampoTextoPreenchido(nome, "Informe o nome"); },
         "Informe o nome"},
        {[&] { nome.SetAsString("x"); }, [&] { Validar::CampoTextoPreenchido(nome); }, ok},
        {[&] { qtde.Clear(); }, [&] { Validar::CampoPreenchido(qtde); },
         "Preencha o campo: Quantidade"},
        {[&] { qtde.SetAsFloat(0); }, [&] { Validar::CampoPreenchido(qtde); }, ok},
        {[&] { qtde.SetAsFloat(0); }, [&] { Validar::CampoMaiorQueZero(qtde); },
         "O campo: Quantidade deve ser maior que zero"},
        {[&] { qtde.SetAsFloat(-2); }, [&] { Validar::CampoMaiorQueZero(qtde); },
         "O campo: Quantidade deve ser maior que zero"},
        {[&] { qtde.Clear(); }, [&] { Validar::CampoPreenchidoMaiorQueZero(qtde); },
         "Preencha o campo: Quantidade"},
        {[&] { qtde.SetAsFloat(0); }, [&] { Validar::CampoPreenchidoMaiorQueZero(qtde); },
         "O campo: Quantidade deve ser maior que zero"},
        {[&] { qtde.SetAsFloat(1); }, [&] { Validar::CampoEntre(qtde, "", 1, 100); }, ok},
        {[&] { qtde.SetAsFloat(100); }, [&] { Validar::CampoEntre(qtde, "", 1, 100); }, ok},
        {[&] { qtde.SetAsFloat(0.5); }, [&] { Validar::CampoEntre(qtde, "", 1, 100); },
         "O valor de: Quantidade deve ser maior que 1,00"},
        {[&] { qtde.SetAsFloat(100.01); }, [&] { Validar::CampoEntre(qtde, "", 1, 100); },
         "O valor de: Quantidade deve ser menor que 100,00"},
        {[&] { qtde.SetAsFloat(5000); }, [&] { Validar::CampoEntre(qtde, "", 1, 1500); },
         "O valor de: Quantidade deve ser menor que 1.500,00"},
        {[&] { nome.SetAsString("ab"); }, [&] { Validar::TamanhoCampoEntre(nome, "", 3, 10); },
         "O valor de: Nome deve ser maior que 3,00"},
        {[&] { nome.SetAsString("abc"); }, [&] { Validar::TamanhoCampoEntre(nome, "", 3, 10); },
         ok},
        {[&] { nome.SetAsString("abcdefghijk"); },
         [&] { Validar::TamanhoCampoEntre(nome, "Nome longo", 3, 10); }, "Nome longo"},
    };
    for (const Caso &c : casos) {
        c.prepara();
        try {
            c.verifica();
            // Reached only when the validation did not throw, so a case that expects a message
            // fails here.
            EXPECT_EQ(ok, c.mensagem);
        } catch (const TExcecaoDataSet &e) {
            EXPECT_EQ(e.Message(), c.mensagem);
            // The exception points at the field itself, not a copy, so a caller can tell which one
            // was refused.
            EXPECT_TRUE(e.Campo() == &qtde || e.Campo() == &nome);
        }
    }

    TMemTable vazia;
    vazia.AddField("x", ftInteger);
    vazia.Open();
    try {
        Validar::DataSetComRegistros(vazia, "Nenhum item informado");
        FAIL();
    } catch (const TExcecaoDataSet &) {
        FAIL() << "carries no field";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Nenhum item informado");
    }
    // The appended row was never posted here, yet it counts as a record. An exception would fail
    // the test.
    Validar::DataSetComRegistros(t, "tem linha");
}

TEST_F(Modelos, ConfigurationReadersReadTheSessionCompanysRow)
{
    // The three rows share company code 7101. Rows that already exist are left as they are, so new
    // values written here do not reach a database that holds them already.
    for (const char *sql :
         {"insert into par (parcod, pardes) values (7101, 'Empresa') on conflict do nothing",
          "insert into emp (empparcod) values (7101) on conflict do nothing",
          "insert into conf (confempparcod, confbloqmotefetpend, confcarregpvsta, "
          "confdifcustoentrada) values (7101, 3, 'M', 2.5) on conflict do nothing"})
        ExecutaSQL(QString::fromLatin1(sql), "");
    DefineEmpresaSessao(7101);
    EXPECT_EQ(ModeloConfig::DiasBloqueioMotorista(), 3);
    QString status;
    ModeloConfig::StatusCarregamentoPV(status);
    EXPECT_EQ(status, "M");
    EXPECT_EQ(ModeloConfig::DiferencaCustoEntrada(), 2.5);

    // A marker value: with an empty field name the reader must leave the variable as it was.
    Variant valor("intocado");
    ModeloConfig::LeCampoConf("", valor);
    EXPECT_EQ(valor.AsString(), "intocado");
    // A field name that carries further SQL raises an exception.
    EXPECT_THROW(ModeloConfig::LeCampoConf("confempparcod from conf; --", valor), Exception);

    DefineEmpresaSessao(7199); // no conf row
    // Without a configuration row the reader gives 0 and does not throw.
    EXPECT_EQ(ModeloConfig::DiasBloqueioMotorista(), 0);
    // The session company is global, so it is put back to 0 for the tests that follow.
    DefineEmpresaSessao(0);
}
