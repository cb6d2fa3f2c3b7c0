/*
 * Tests, against a database, how the party dataset QueryPar and the dataset of the open role
 * screen are inserted, edited, saved and undone together. It also tests which screen and dataset
 * are chosen when several roles are open. The fixture gives each test a new TDMComp and clears the
 * registered screens before and after it. Tests that save a new party first set seq_par, so that
 * the code can be predicted with AcrescentaDigitosVerificadores.
 */
#include "shell/CadastroParceiro.h"

#include "ShellTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/EstadoGravacao.h"
#include "core/validation/Documentos.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Form.h"
#include "platform/ui/Panel.h"
#include "shell/DMComp.h"

#include <QDate>
#include <memory>

namespace {

// Holds the data module for each test and, once AbreRepresentantes has run, the form that plays
// the representatives' screen.
class CadastroParceiroTest : public ShellTest
{
protected:
    void SetUp() override
    {
        // FalhaDoBancoDesfazTudoMantemOsDadosEAvisa counts the whole rep table and expects 0, so
        // no row of an earlier test may remain.
        Outro().Execute(QStringLiteral("delete from rep"));
        ShellTest::SetUp();
        LimpaTelasCadastroParceiro();
        Outro().Execute(QStringLiteral("delete from par where parcod >= 1000 and parcod < 5000"));
        dmcomp = std::make_unique<TDMComp>();
        DMComp = dmcomp.get();
    }
    void TearDown() override
    {
        // The lambdas registered by AbreRepresentantes capture this and read formRep and dmcomp,
        // so they are removed before those two are released.
        LimpaTelasCadastroParceiro();
        formRep.reset();
        dmcomp.reset();
        ShellTest::TearDown();
    }

    // The supplier representatives' screen as the role screen: a form with a code panel and
    // the main data module's representative rows.
    void AbreRepresentantes()
    {
        formRep = std::make_unique<TForm>();
        auto *painel = new TPanel(formRep.get());
        painel->setObjectName(QStringLiteral("PanelCodigo"));
        DefineTelaCadastroParceiro(
            TTelaParceiro::Rep, [this] { return formRep.get(); }, [this] { return dmcomp->DsRep; });
        // No representative has the code -1, so the query opens empty and ready for an insert.
        dmcomp->QueryRep->Params()[0].SetValue(Variant(-1));
        dmcomp->QueryRep->Open();
    }

    // Leaves a new party filled in but not posted, so each test decides what surrounds the Post.
    // It also serves a party of another role: the check on QueryRep is skipped when the
    // representatives' screen is not open.
    void NovoRepresentante(const QString &documento)
    {
        SincronizaParceiro(-1);
        TQuery &par = *dmcomp->QueryPar;
        par.Insert();
        if (TelaCadastroParceiroAberta(TTelaParceiro::Rep)) {
            // Inserting the party must take the role dataset into insert as well, without a call
            // on QueryRep itself.
            EXPECT_EQ(dmcomp->QueryRep->State(), dsInsert);
        }
        // The code stays 0 until the party is saved; the final one is drawn from seq_par at that
        // point.
        EXPECT_EQ(par.FieldByName(QStringLiteral("parcod")).AsInteger(), 0);
        EXPECT_EQ(par.FieldByName(QStringLiteral("parsit")).AsString(), QStringLiteral("A"));
        par.FieldByName(QStringLiteral("pardes")).SetAsString(QStringLiteral("REPRESENTA LTDA"));
        // Differs from pardes, so the later check "parfan = pardes" proves that saving overwrites
        // it.
        par.FieldByName(QStringLiteral("parfan")).SetAsString(QStringLiteral("OUTRO NOME"));
        par.FieldByName(QStringLiteral("parierg")).SetAsString(QStringLiteral("ISENTO"));
        par.FieldByName(QStringLiteral("parmuncod")).SetAsInteger(3550308);
        par.FieldByName(QStringLiteral("parcnpjcpf")).SetAsString(documento);
    }

    std::unique_ptr<TDMComp> dmcomp;
    std::unique_ptr<TForm> formRep;
};

TEST_F(CadastroParceiroTest, NovoParceiroGravadoComSeuPapelNaMesmaTransacao)
{
    AbreRepresentantes();
    // setval makes 1233 the last value used, so the save draws 1234 and the check digits are added
    // to that.
    Outro().Execute(QStringLiteral("select setval('seq_par', 1233)"));
    NovoRepresentante(QStringLiteral("*"));
    // The document check asks nothing for "*"; a typed one is cleaned on insert.
    dmcomp->QueryPar->FieldByName(QStringLiteral("parcnpjcpf")).SetAsString(QStringLiteral("*"));
    dmcomp->QueryPar->Post();

    const qint64 codigo = AcrescentaDigitosVerificadores(1234);
    EXPECT_EQ(CodigoRegistroAtual, codigo);
    EXPECT_EQ(dmcomp->QueryPar->FieldByName(QStringLiteral("parcod")).AsLargeInt(), codigo);
    // Nothing pending in either dataset shows that the one Post applied the party and its role row
    // together.
    EXPECT_FALSE(dmcomp->QueryPar->UpdatesPending());
    EXPECT_FALSE(dmcomp->QueryRep->UpdatesPending());
    EXPECT_EQ(EstadoGravacao, dsBrowse);
    // One query covers the row and the values filled in on saving: parfan taken from pardes, and
    // both dates equal to the database's current date.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from par where parcod = :0 and pardes = "
                                   "'REPRESENTA LTDA' and parfan = pardes and parcnpjcpf = '*' "
                                   "and parsit = 'A' and pardcad = current_date and pardua = "
                                   "current_date"),
                    Variant(codigo)),
              1);
    EXPECT_EQ(
        Conta(QStringLiteral("select count(*) from rep where repparcod = :0"), Variant(codigo)), 1);
}

TEST_F(CadastroParceiroTest, DocumentoPontuadoGravadoSoComLetrasEDigitos)
{
    Outro().Execute(QStringLiteral("select setval('seq_par', 1300)"));
    AbreRepresentantes();
    NovoRepresentante(QStringLiteral("*"));
    // Typed while inserting, before the document check (which would look for a twin party).
    dmcomp->QueryPar->FieldByName(QStringLiteral("parcnpjcpf")).OnChange = nullptr;
    // With the change handler removed, the punctuated text is still in the field at Post, so the
    // cleaning checked here is the one done on saving.
    dmcomp->QueryPar->FieldByName(QStringLiteral("parcnpjcpf"))
        .SetAsString(QStringLiteral("11.222.333/0001-81"));
    dmcomp->QueryPar->Post();
    // The dots, the slash and the hyphen are gone: 18 characters become 14.
    EXPECT_EQ(Valor(QStringLiteral("select parcnpjcpf from par where parcod = :0"),
                    Variant(AcrescentaDigitosVerificadores(1301)))
                  .AsString(),
              QStringLiteral("11222333000181"));
}

TEST_F(CadastroParceiroTest, FalhaDoBancoDesfazTudoMantemOsDadosEAvisa)
{
    AbreRepresentantes();
    // The next code is 1401 plus its check digits, the same one given to 'OUTRO' below, so the new
    // party collides with an existing parcod.
    Outro().Execute(QStringLiteral("select setval('seq_par', 1400)"));
    const qint64 codigo = AcrescentaDigitosVerificadores(1401);
    // Another workstation took the code in the meantime.
    Outro().Execute(QStringLiteral("insert into par (parcod, pardes) values (:0, 'OUTRO')"),
                    Variant(codigo));
    NovoRepresentante(QStringLiteral("*"));
    EXPECT_THROW(dmcomp->QueryPar->Post(), Exception);
    // The failed Post must end its transaction and still keep both datasets' changes pending, so
    // that what was typed is not lost.
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_TRUE(dmcomp->QueryPar->UpdatesPending());
    EXPECT_TRUE(dmcomp->QueryRep->UpdatesPending());
    EXPECT_EQ(dmcomp->QueryPar->FieldByName(QStringLiteral("pardes")).AsString(),
              QStringLiteral("REPRESENTA LTDA"));
    // The role row must not survive without its party, and the other workstation's row must keep
    // its own name.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from rep")), 0);
    EXPECT_EQ(Valor(QStringLiteral("select pardes from par where parcod = :0"), Variant(codigo))
                  .AsString(),
              QStringLiteral("OUTRO"));
}

TEST_F(CadastroParceiroTest, EdicaoMantemCodigoECadastro)
{
    // Both dates lie in the past, so the check after the save can tell pardcad, which must stay,
    // from pardua, which must become today.
    Outro().Execute(QStringLiteral("insert into par (parcod, pardes, parfan, parcnpjcpf, "
                                   "parierg, parmuncod, pardcad, pardua) values (1500, 'A', 'A', "
                                   "'*', 'X', 3550308, '2020-01-02', '2020-01-02')"));
    Outro().Execute(QStringLiteral("insert into rep values (1500)"));
    AbreRepresentantes();
    // AbreRepresentantes opened the query for -1; it is opened again for 1500 so that there is a
    // role row to edit.
    dmcomp->QueryRep->Close();
    dmcomp->QueryRep->Params()[0].SetValue(Variant(1500));
    dmcomp->QueryRep->Open();
    SincronizaParceiro(1500);
    // Following a party also writes its code on the role screen's panel, padded with zeros to
    // eight digits.
    EXPECT_EQ(formRep->findChild<TPanel *>(QStringLiteral("PanelCodigo"))->Caption(),
              QStringLiteral(" Código => 00001500"));
    TQuery &par = *dmcomp->QueryPar;
    par.Edit();
    // As with an insert, editing the party alone must put the role row into edit.
    EXPECT_EQ(dmcomp->QueryRep->State(), dsEdit);
    par.FieldByName(QStringLiteral("pardes")).SetAsString(QStringLiteral("NOVO NOME"));
    par.Post();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from par where parcod = 1500 and pardes = "
                                   "'NOVO NOME' and parfan = 'NOVO NOME' and pardcad = "
                                   "'2020-01-02' and pardua = current_date")),
              1);
    // While edited the party does not follow another code.
    par.Edit();
    SincronizaParceiro(-1);
    EXPECT_EQ(par.FieldByName(QStringLiteral("parcod")).AsInteger(), 1500);
    par.Cancel();
    // After the Cancel the same call is obeyed: no party has the code -1, so the dataset becomes
    // empty.
    SincronizaParceiro(-1);
    EXPECT_TRUE(par.IsEmpty());
}

TEST_F(CadastroParceiroTest, NovaEmpresaGanhaSuasSeries)
{
    auto formEmp = std::make_unique<TForm>();
    // Registered without a data source, so this role has a screen but no dataset of its own.
    DefineTelaCadastroParceiro(TTelaParceiro::Emp, [&formEmp] { return formEmp.get(); });
    Outro().Execute(QStringLiteral("select setval('seq_par', 1600)"));
    // Orders up to 57 were numbered: the new company's order series goes on from there.
    Outro().Execute(QStringLiteral("select setval('pv_pvcod_seq', 57)"));
    SincronizaParceiro(-1);
    NovoRepresentante(QStringLiteral("*"));
    dmcomp->QueryPar->Post();
    const QString codigo = QString::number(AcrescentaDigitosVerificadores(1601));
    for (const char *serie : {"seq_pc", "seq_cpr", "seq_pv"}) {
        const QString nome = QString::fromLatin1(serie) + codigo;
        // nextval on a new seq_pc or seq_cpr gives 1, while seq_pv gives 58, the number after the
        // 57 set above.
        EXPECT_EQ(Valor(QStringLiteral("select nextval(:0::regclass)"), Variant(nome)).AsInteger(),
                  QByteArray(serie) == "seq_pv" ? 58 : 1)
            << nome.toStdString();
        // The sequence name contains the party code, and a repeated run draws the same code, so
        // the test removes what it created.
        Outro().Execute(QStringLiteral("drop sequence ") + nome);
    }
    // The false says that 1 has not been used yet, so the next order number is 1 again and not 2.
    Outro().Execute(QStringLiteral("select setval('pv_pvcod_seq', 1, false)"));
}

// A valid document is typed on insert but not changed once the party is saved.
TEST_F(CadastroParceiroTest, DocumentoValidoSoLeituraNaAlteracao)
{
    Outro().Execute(QStringLiteral("insert into par (parcod, pardes, parcnpjcpf) values (1700, "
                                   "'A', '11222333000181'), (1701, 'B', '*')"));
    struct Caso
    {
        int codigo;
        bool somenteLeituraNaAlteracao;
    };
    // Party 1700 holds a valid document, which is locked while editing; 1701 holds only "*", so
    // its field stays open for the real one.
    for (const Caso &c : {Caso{1700, true}, Caso{1701, false}}) {
        SincronizaParceiro(c.codigo);
        TQuery &par = *dmcomp->QueryPar;
        TField &documento = par.FieldByName(QStringLiteral("parcnpjcpf"));
        par.Edit();
        EXPECT_EQ(documento.ReadOnly(), c.somenteLeituraNaAlteracao) << c.codigo;
        par.Cancel();
        // Cancel must lift the lock, because the same field object serves the next party shown.
        EXPECT_FALSE(documento.ReadOnly()) << c.codigo;
    }
}

TEST_F(CadastroParceiroTest, TelaEDadosDoPapelAbertos)
{
    // A role counts as open when forms has an entry for it. The queries and data sources exist for
    // all nine roles throughout, so only forms changes from case to case.
    std::map<TTelaParceiro, std::unique_ptr<TForm>> forms;
    std::map<TTelaParceiro, std::unique_ptr<TDataSource>> fontes;
    std::map<TTelaParceiro, std::unique_ptr<TQuery>> dados;
    const std::vector<TTelaParceiro> todas{
        TTelaParceiro::Forn, TTelaParceiro::Emp, TTelaParceiro::Fun,
        TTelaParceiro::Rep,  TTelaParceiro::RCA, TTelaParceiro::Cli,
        TTelaParceiro::Mot,  TTelaParceiro::Sup, TTelaParceiro::Prom};
    for (TTelaParceiro t : todas) {
        dados[t] = std::make_unique<TQuery>();
        fontes[t] = std::make_unique<TDataSource>();
        fontes[t]->SetDataSet(dados[t].get());
        // The callbacks look into forms at each call, so refilling the map opens and closes
        // screens without registering again. The role t is captured by value because the loop
        // variable ends with its pass, and count() avoids the empty entry that operator[] would
        // add.
        DefineTelaCadastroParceiro(
            t, [&forms, t]() -> TForm * { return forms.count(t) ? forms[t].get() : nullptr; },
            [&fontes, t] { return fontes[t].get(); });
    }
    using T = TTelaParceiro;
    struct Caso
    {
        std::vector<T> abertas;
        int form;    // index into abertas of the expected screen, -1 none
        int dataSet; // the same for the role dataset
    };
    // Screen and dataset are chosen separately. With Sup and RCA open, the screen is that of Sup
    // (index 0) but the dataset is that of RCA (index 1). Forn alone gives its screen and no
    // dataset, although a source was registered for it. With Cli and Prom open, Prom wins both.
    const std::vector<Caso> casos{
        {{}, -1, -1},
        {{T::Cli, T::Prom}, 1, 1},
        {{T::Sup, T::RCA}, 0, 1},
        {{T::Sup, T::Mot}, 0, 1},
        {{T::Forn}, 0, -1},
        {{T::Emp, T::Rep}, 1, 1},
        {{T::Fun, T::Rep}, 1, 1},
    };
    for (const Caso &c : casos) {
        // Closes the screens of the previous case, so that only the roles in abertas are open.
        forms.clear();
        for (T t : c.abertas)
            forms[t] = std::make_unique<TForm>();
        // The sign is tested before the cast to size_t, as -1 would become a huge index; it stands
        // for an expected null.
        TForm *form = c.form < 0 ? nullptr : forms[c.abertas[size_t(c.form)]].get();
        TDataSet *dataSet = c.dataSet < 0 ? nullptr : dados[c.abertas[size_t(c.dataSet)]].get();
        EXPECT_EQ(RetornaFormCadastroParceiro(), form) << c.abertas.size();
        EXPECT_EQ(RetornaDataSetCadastroParceiro(), dataSet) << c.abertas.size();
    }
}

} // namespace
