#include "CadastrosTestSupport.h"
#include "ConsultasTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormAguarde.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "registrations/FormCli.h"
#include "registrations/FormConsultaCNPJReceita2.h"
#include "registrations/PaineisListasCliente.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>

namespace {

// Company 8100; the municipality 9900011 of SP (the code the services answer); what a new
// client needs to be saved (activity branch, locality with its place, route and book, a cash
// plan).
class FormCliConsultasTest : public ::testing::Test
{
protected:
    // One connection serves the whole suite, so rows outlive a test unless TearDown deletes them.
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        IniciaSessaoTeste();
        // Rows go in before the rows that name them: loc needs prac, mun, rota and lp; cli needs
        // par, plpg, ra and loc. Client 8200 is stored with a CEP but no street, which the test of
        // the unchanged CEP relies on.
        for (const char *sql : {
                 "insert into par (parcod, pardes, parfan) values (8100, 'DISTRIBUIDORA', "
                 "'DIST')",
                 "insert into emp (empparcod) values (8100)",
                 "insert into conf (confempparcod) values (8100)",
                 "insert into mun values (9900011, 'CIDADE DO TESTE', 'SP')",
                 "insert into ra (racod, rades) values (8001, 'MERCEARIA')",
                 "insert into prac values (8001, 'CENTRO')",
                 "insert into rota values (8001, 'ROTA A')",
                 "insert into lp (lpcod, lpdes, lpuf) values (8001, 'LIVRO', 'SP')",
                 "insert into loc (loccod, locdes, locpraccod, locmuncod, locrotacod, locseq, "
                 "loclpcod) values (8001, 'VILA', 8001, 9900011, 8001, 1, 8001)",
                 "insert into plpg (plpgcod, plpgdes, plpgnumparc, plpgpzmedio, plpgdisp) values "
                 "(8002, 'A VISTA', 0, 0, 'S')",
                 "insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parmuncod, "
                 "parsit, parcep, parbai, pardddfone, parfone, parpaiscod, parcontricms) values "
                 "(8200, 'MERCADO', 'MERCADO', '11222333000181', '110042490114', 9900011, 'A', "
                 "'01001000', 'B', '11', '1', 1, 'S')",
                 "insert into cli (cliparcod, clista, cliparcodm, clibloq, clilim, "
                 "cli_plano_pagamento, cliracod, cliloccod, clipz) values (8200, 'M', 8200, "
                 "'N', 1000, 8002, 8001, 8001, 15)",
             })
            ExecutaSQL(QString::fromUtf8(sql));
        DefineEmpresaSessao(8100);
        // The code answered is the one inserted in mun above, so the screen can turn it into a
        // name and UF.
        servicos.RespondeXml("/ws/01001000/xml/", TServicosConsultaTeste::RespostaXml("9900011"));
    }

    void TearDown() override
    {
        // A test may have deleted the screen itself, as the worker test does; the pointer is then
        // empty.
        if (FormCli)
            delete FormCli.data();
        EncerraTelasTeste();
        // The reverse of the insert order, dependants first. The par rows go by range, so that a
        // client saved under a generated code would be removed along with 8100 and 8200.
        for (const char *sql :
             {"delete from clidglog", "delete from cli",
              "delete from conf where confempparcod "
              "= 8100",
              "delete from emp where empparcod = 8100", "delete from plpg where plpgcod >= 8000",
              "delete from loc where loccod = 8001", "delete from lp where lpcod = 8001",
              "delete from rota where rotacod = 8001", "delete from prac where praccod = 8001",
              "delete from ra where racod = 8001", "delete from par where parcod >= 1000",
              "delete from mun where muncod = 9900011"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    TFormCli &AbreTela() { return AbreTelaAtiva(QStringLiteral("formcli"), FormCli); }

    static TField &Campo(TDataSet *d, const char *coluna)
    {
        return d->FieldByName(QString::fromLatin1(coluna));
    }

    // Types the CEP into the edit of that column and leaves it for `proximo`, as the user
    // does; the screen is the active window again once the wait window went.
    static void DigitaCEP(TFormCli &f, const char *coluna, const QString &cep,
                          const char *proximo = "pardes")
    {
        Digita(f.EditCampo(QString::fromLatin1(coluna)), cep);
        // Leaving the edit is what starts the lookup. It has ended when the focus call returns,
        // which is why callers check the fields straight away, and why any message it shows needs
        // its answer queued beforehand.
        f.EditCampo(QString::fromLatin1(proximo))->SetFocus();
        QApplication::setActiveWindow(&f);
    }

    // A new client complete for saving except what the test gives.
    static void PreencheNovo(TFormCli &f)
    {
        // Values go straight into the datasets, not through the edits, so no CEP edit is left and
        // no lookup runs. The columns left out include parcnpjcpf and parmuncod, which the caller
        // must have set.
        for (const auto &[coluna, valor] :
             {std::pair{"pardes", "MERCADO NOVO"}, std::pair{"parfan", "NOVO"},
              std::pair{"parierg", "ISENTO"}, std::pair{"parrua", "RUA A"},
              std::pair{"parbai", "CENTRO"}, std::pair{"parcep", "01001000"},
              std::pair{"pardddfone", "11"}, std::pair{"parfone", "33334444"},
              std::pair{"parcontricms", "S"}})
            Campo(f.QueryPar, coluna).SetAsString(QString::fromUtf8(valor));
        Campo(f.QueryPar, "parpaiscod").SetAsInteger(1);
        for (const auto &[coluna, valor] :
             {std::pair{"cliruaent", "RUA A"}, std::pair{"clibaient", "CENTRO"},
              std::pair{"cli_ie_ent", "ISENTO"}, std::pair{"cliruacob", "RUA A"},
              std::pair{"clibaicob", "CENTRO"}, std::pair{"clicontcob", "JOAO"}})
            Campo(f.QueryCli, coluna).SetAsString(QString::fromUtf8(valor));
        for (const char *coluna : {"climuncodent", "climuncodcob"})
            Campo(f.QueryCli, coluna).SetAsInteger(9900011);
        // Both codes are rows inserted by SetUp.
        Campo(f.QueryCli, "cliracod").SetAsInteger(8001);
        Campo(f.QueryCli, "cliloccod").SetAsInteger(8001);
    }

    // The company-register dialog asked and imported.
    void ImportaReceita(TFormCli &f, const QByteArray &json)
    {
        servicos.RespondeJson("/v1/cnpj/11444777000161", json);
        // Queued before the click on the screen, because that click returns only after the dialog
        // has closed. The class name must match the cast inside. The two clicks run in this order
        // since there is nothing to import until the query has been answered.
        dialogs.AnswerForm("TFormConsultaCNPJReceita2", [](TForm &form) {
            auto &dialogo = static_cast<TFormConsultaCNPJReceita2 &>(form);
            dialogo.bbComsultar->Click();
            dialogo.bbImportar->Click();
            return mrNone;
        });
        // The document must be the one in the path registered above, or the query would find no
        // answer.
        Campo(f.QueryPar, "parcnpjcpf").SetAsString(QStringLiteral("11444777000161"));
        SafeCall(f.bbConsultar, [&f] { f.bbConsultar->Click(); });
        // Zero left over proves the dialog really opened; otherwise its callback would be skipped
        // unnoticed.
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }

    // The fixture is built anew for each test, so the list of requests starts empty. Being
    // members, both objects outlive TearDown, which deletes the screen that uses them.
    TServicosConsultaTeste servicos;
    TScriptedDialogs dialogs;
};

// A new client: the party's address from its CEP in capitals, with its municipality; the same
// CEP in the delivery address as the service writes it.
TEST_F(FormCliConsultasTest, CEPsDoNovoClientePreenchemEnderecos)
{
    TFormCli &f = AbreTela();
    Clica(f.tbNovo);
    DigitaCEP(f, "parcep", QStringLiteral("01001000"));
    EXPECT_EQ(Campo(f.QueryPar, "parrua").AsString(), QStringLiteral("PRAÇA DA SÉ"));
    EXPECT_EQ(Campo(f.QueryPar, "parbai").AsString(), QStringLiteral("SÉ"));
    EXPECT_EQ(Campo(f.QueryPar, "parmuncod").AsInteger(), 9900011);
    // The descriptions come in the order name, then UF.
    const QList<QWidget *> descricoes = f.DescricoesCampo(QStringLiteral("parmuncod"));
    EXPECT_EQ(TextoControle(descricoes.value(0)), QStringLiteral("CIDADE DO TESTE"));
    EXPECT_EQ(TextoControle(descricoes.value(1)), QStringLiteral("SP"));
    EXPECT_TRUE(FormAguarde.isNull());

    // The delivery edits sit on another page, which has to be showing before they can take the
    // focus.
    f.PageControl1->SetActivePageIndex(TFormCli::pgEnderecos);
    DigitaCEP(f, "clicepent", QStringLiteral("01001000"), "clicontent");
    EXPECT_EQ(Campo(f.QueryCli, "cliruaent").AsString(), QStringLiteral("Praça da Sé"));
    EXPECT_EQ(Campo(f.QueryCli, "clibaient").AsString(), QStringLiteral("Sé"));
    EXPECT_EQ(Campo(f.QueryCli, "climuncodent").AsInteger(), 9900011);
    // One request per edit: the second lookup asks again even though the CEP is the same.
    EXPECT_EQ(servicos.Pedidos().size(), 2);
}

// Nothing is asked for a CEP left as stored, nor over a street already typed.
TEST_F(FormCliConsultasTest, CEPInalteradoOuRuaPreenchidaNaoConsulta)
{
    TFormCli &f = AbreTela();
    // Reopening the query with the code 8200 brings the stored client into the screen, and
    // QueryPar follows it.
    f.QueryCli->Close();
    f.QueryCli->Params()[0].SetValue(Variant(8200));
    f.QueryCli->Open();
    Clica(f.tbAlterar);
    // An ASSERT, since the writes to QueryPar below need it in edit state.
    ASSERT_EQ(f.QueryPar->State(), dsEdit);
    // With the street empty, the unchanged CEP is the one reason left for no request to be made.
    EXPECT_TRUE(Campo(f.QueryPar, "parrua").AsString().isEmpty());
    f.EditCampo(QStringLiteral("parcep"))->SetFocus();
    f.DBEditPardes->SetFocus();
    EXPECT_TRUE(servicos.Pedidos().isEmpty());

    // Now the street is the reason: 01001000 equals the stored CEP, but 01001001 is a real change
    // and still must not be asked.
    Campo(f.QueryPar, "parrua").SetAsString(QStringLiteral("RUA DIGITADA"));
    DigitaCEP(f, "parcep", QStringLiteral("01001000"));
    DigitaCEP(f, "parcep", QStringLiteral("01001001"));
    EXPECT_TRUE(servicos.Pedidos().isEmpty());
    EXPECT_EQ(Campo(f.QueryPar, "parrua").AsString(), QStringLiteral("RUA DIGITADA"));

    // A changed CEP with the street empty is asked.
    Campo(f.QueryPar, "parrua").Clear();
    servicos.RespondeXml("/ws/01001002/xml/", TServicosConsultaTeste::RespostaXml("9900011"));
    DigitaCEP(f, "parcep", QStringLiteral("01001002"));
    // The whole list is compared, so this also shows that no earlier step sent a request.
    EXPECT_EQ(servicos.Caminhos(), QStringList{QStringLiteral("/ws/01001002/xml/")});
    EXPECT_EQ(Campo(f.QueryPar, "parrua").AsString(), QStringLiteral("PRAÇA DA SÉ"));
}

// A failed lookup is a warning; the address keeps what it had and the wait window goes.
TEST_F(FormCliConsultasTest, FalhaDaConsultaDeCEPEAvisoSemMudarCampos)
{
    // If the entity were expanded the street would become "x"; the check for an empty street below
    // would catch it.
    servicos.RespondeXml("/ws/01001003/xml/",
                         "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"x\">]><xmlcep>"
                         "<logradouro>&e;</logradouro></xmlcep>");
    servicos.RespondeXml("/ws/01001009/xml/", "<xmlcep><erro>true</erro></xmlcep>");
    // Each case prepares the service, types its CEP and expects its message. The last two use
    // 01001000, which SetUp has an answer for, so their failure comes from the service's state and
    // not from an unknown CEP.
    const struct
    {
        const char *Nome;
        QString Cep;
        std::function<void(TServicosConsultaTeste &)> Servico;
        QString Mensagem;
    } casos[] = {
        {"sete dígitos", QStringLiteral("0100100"), [](TServicosConsultaTeste &) {},
         QStringLiteral("O número do CEP deve ser composto por 8 bytes.")},
        {"não encontrado", QStringLiteral("01001009"), [](TServicosConsultaTeste &) {},
         QStringLiteral("Cep não encontrado.")},
        {"XML com DOCTYPE", QStringLiteral("01001003"), [](TServicosConsultaTeste &) {},
         QStringLiteral("XML com DOCTYPE não é aceito.")},
        {"sem endereço do serviço", QStringLiteral("01001000"),
         [](TServicosConsultaTeste &s) { s.Configura(false); },
         QStringLiteral("Serviço de consulta de CEP indisponível.")},
        {"serviço mudo", QStringLiteral("01001000"),
         [](TServicosConsultaTeste &s) {
             // The services object is shared by the cases, so the address taken away by the case
             // before has to be configured again here.
             s.Configura(true, 700);
             s.Mudo = true;
         },
         QStringLiteral("Serviço de consulta de CEP indisponível.")},
    };
    TFormCli &f = AbreTela();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nome);
        c.Servico(servicos);
        Clica(f.tbNovo);
        f.PageControl1->SetActivePageIndex(TFormCli::pgEnderecos);
        // Only the district is typed: a filled street would stop the lookup from running, and the
        // district shows that a failure overwrites nothing.
        Campo(f.QueryCli, "clibaient").SetAsString(QStringLiteral("BAIRRO DIGITADO"));
        QString texto;
        // The message opens while DigitaCEP is still running, so its text is captured here and
        // compared afterwards.
        dialogs.AnswerForm("TFormMens", [&texto](TForm &mens) {
            texto = mens.DialogText();
            return mrOk;
        });
        QElapsedTimer relogio;
        relogio.start();
        DigitaCEP(f, "clicepent", c.Cep, "clicontent");
        // Bounds the time the GUI thread is held, which matters most for the service that never
        // answers.
        EXPECT_LT(relogio.elapsed(), 3000);
        EXPECT_TRUE(texto.contains(c.Mensagem)) << texto.toStdString();
        EXPECT_TRUE(Campo(f.QueryCli, "cliruaent").AsString().isEmpty());
        EXPECT_EQ(Campo(f.QueryCli, "clibaient").AsString(), QStringLiteral("BAIRRO DIGITADO"));
        EXPECT_TRUE(Campo(f.QueryCli, "climuncodent").IsNull());
        EXPECT_TRUE(FormAguarde.isNull());
        // Drops the unfinished record so that the next case can start a new client.
        f.QueryPar->Cancel();
    }
}

// "Consultar": the register's data in the party, the phone split into DDD and number, the
// municipality by name and UF, Brazil's key and the opening date; a municipality the register
// names but the program does not know leaves the code 0, which the save refuses.
TEST_F(FormCliConsultasTest, ConsultarImportaDadosDaReceita)
{
    TFormCli &f = AbreTela();
    Clica(f.tbNovo);
    EXPECT_TRUE(f.bbConsultar->isEnabled());
    ImportaReceita(f, R"({"cnpj":"11.444.777/0001-61","nome":"MERCADO BOM LTDA",
        "fantasia":"MERCADO BOM","logradouro":"RUA DAS AÇUCENAS","numero":"100",
        "complemento":"SALA 1","cep":"01.001-000","telefone":"(11) 3333-4444",
        "email":"contato@bom.com.br","bairro":"SÉ","municipio":"CIDADE DO TESTE","uf":"SP",
        "abertura":"03/02/2001"})");
    // The answer carries punctuation that the fields must not keep: "01.001-000" is stored as
    // 01001000 and "(11) 3333-4444" as 11 and 33334444. Street, number and complement are joined
    // with spaces.
    TDataSet *p = f.QueryPar;
    EXPECT_EQ(Campo(p, "parcnpjcpf").AsString(), QStringLiteral("11444777000161"));
    EXPECT_EQ(Campo(p, "pardes").AsString(), QStringLiteral("MERCADO BOM LTDA"));
    EXPECT_EQ(Campo(p, "parfan").AsString(), QStringLiteral("MERCADO BOM"));
    EXPECT_EQ(Campo(p, "parrua").AsString(), QStringLiteral("RUA DAS AÇUCENAS 100 SALA 1"));
    EXPECT_EQ(Campo(p, "pardddfone").AsString(), QStringLiteral("11"));
    EXPECT_EQ(Campo(p, "parfone").AsString(), QStringLiteral("33334444"));
    EXPECT_EQ(Campo(p, "parcep").AsString(), QStringLiteral("01001000"));
    EXPECT_EQ(Campo(p, "paremail").AsString(), QStringLiteral("contato@bom.com.br"));
    EXPECT_EQ(Campo(p, "parmuncod").AsInteger(), 9900011);
    EXPECT_EQ(Campo(p, "parpaiscod").AsInteger(), CodigoPaisBrasil());
    // The opening date is read day first: 03/02/2001 is 3 February.
    EXPECT_EQ(Campo(p, "par_dt_abertura_sefaz").AsDateTime().date(), QDate(2001, 2, 3));
    EXPECT_EQ(TextoControle(f.DescricoesCampo(QStringLiteral("parmuncod")).value(0)),
              QStringLiteral("CIDADE DO TESTE"));

    // Imported over the same record, which still holds 9900011, so a 0 afterwards shows that the
    // old code was replaced and not merely left unset.
    ImportaReceita(f, R"({"cnpj":"11444777000161","nome":"MERCADO LONGE",
        "municipio":"CIDADE NENHUMA","uf":"SP","telefone":"1133334444"})");
    EXPECT_EQ(Campo(p, "parmuncod").AsInteger(), 0);
    PreencheNovo(f);
    // PreencheNovo does not touch this column; writing the 0 here makes the save depend on it
    // whatever the import left.
    Campo(p, "parmuncod").SetAsInteger(0);
    RespondeMensagem(dialogs,
                     QStringLiteral("Não foi encontrado um município com o código "
                                    "informado."),
                     mrOk);
    Clica(f.tbGravar);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // The message alone would not prove the refusal; the table must also hold no such party.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from par where parcnpjcpf = "
                                             "'11444777000161'"))
                  .AsInteger(),
              0);

    // A document with a letter is not asked.
    f.QueryPar->Cancel();
    Clica(f.tbNovo);
    Campo(p, "parcnpjcpf").SetAsString(QStringLiteral("12ABC34501DE35"));
    RespondeMensagem(dialogs,
                     QStringLiteral("Consulta na Receita Federal nao suporta CNPJ alfanumerico."),
                     mrOk);
    SafeCall(f.bbConsultar, [&f] { f.bbConsultar->Click(); });
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The other addresses' CEP is searched on a worker: the panel's street, district and
// municipality (with its name) are filled on the GUI thread, unless the user typed a street
// meanwhile or the screen was closed.
TEST_F(FormCliConsultasTest, OutroEnderecoBuscaCEPNoTrabalhador)
{
    // The CEP goes out as a number, without hyphen or leading zero: both "01001-000" and
    // "01001000" are asked as 1001000. This service gives the municipality by name and UF, which
    // the screen has to turn into the code 9900011.
    servicos.Responde("/web_cep.php?cep=1001000&formato=query_string",
                      TServicosConsultaTeste::RespostaQueryString("Cidade+do+Teste", "SP"));
    // The panel's edits, outside the screen so that they outlive it.
    QWidget painel;
    // Declared after their parent, the edits are destroyed first and leave its list of children,
    // so nothing is deleted twice.
    TEdit cep(&painel), rua(&painel), bairro(&painel), municipio(&painel), nome(&painel),
        uf(&painel);
    // Gives the loose edit the same lookup as the screen's parmuncod, so that setting the code
    // also fills the name and UF.
    TCriadorLookup::Create(&municipio, {&nome, &uf}, nullptr,
                           [](QObject *, int tipo, QString &sql) {
                               sql = TFormCli::SQLLookup(QStringLiteral("parmuncod"), tipo);
                           });
    const TFormCli::TEditsOutroEndereco edits{&cep, &rua, &bairro, &municipio};
    // The count is the total since the test began, hence 2 for the second search. The request
    // arriving does not mean its answer was handled, and here no visible change can be waited for,
    // so a fixed pause follows.
    auto espera = [this](int pedidos) {
        QTRY_COMPARE_WITH_TIMEOUT(servicos.Pedidos().size(), pedidos, 5000);
        QTest::qWait(300); // the completion's turn on this thread
    };

    TFormCli &f = AbreTela();
    cep.SetText(QStringLiteral("01001-000"));
    f.BuscaCEPOutroEndereco(edits);
    // No events have been processed since the call, so the completion cannot have run yet.
    EXPECT_TRUE(rua.Text().isEmpty()); // the user goes on meanwhile
    QTRY_COMPARE_WITH_TIMEOUT(rua.Text(), QStringLiteral("Rua das Flores"), 5000);
    EXPECT_EQ(bairro.Text(), QStringLiteral("Vila Olímpia"));
    EXPECT_EQ(municipio.Text(), QStringLiteral("9900011"));
    EXPECT_EQ(nome.Text(), QStringLiteral("CIDADE DO TESTE"));

    // A street typed before the answer arrives stays.
    for (TEdit *e : {&rua, &bairro, &municipio, &nome, &uf})
        e->SetText(QString());
    f.BuscaCEPOutroEndereco(edits);
    // Typed before the event loop runs again, so the completion is certain to find the street
    // filled.
    rua.SetText(QStringLiteral("RUA DIGITADA"));
    espera(2);
    EXPECT_EQ(rua.Text(), QStringLiteral("RUA DIGITADA"));
    // The answer is dropped whole: the district stays empty too, not just the street.
    EXPECT_TRUE(bairro.Text().isEmpty());

    // An answer arriving after the screen closed changes nothing.
    rua.SetText(QString());
    f.BuscaCEPOutroEndereco(edits);
    // Closes the screen while the search is still pending; the edits belong to the panel and can
    // still be read.
    delete FormCli.data();
    QTest::qWait(500);
    EXPECT_TRUE(rua.Text().isEmpty());
    EXPECT_TRUE(bairro.Text().isEmpty());
}

// The entry panel of "Outros Endereços": leaving its CEP edit searches the address.
TEST_F(FormCliConsultasTest, PainelOutrosEnderecosBuscaCEPAoSairDoCEP)
{
    servicos.Responde("/web_cep.php?cep=1001000&formato=query_string",
                      TServicosConsultaTeste::RespostaQueryString("Cidade+do+Teste", "SP"));
    TFormCli &f = AbreTela();
    TEdit *cep = f.PaineisListas->EditCliEndCEP;
    cep->SetText(QStringLiteral("01001000"));
    // Calls the exit handler directly, with the edit as sender, so the test does not depend on the
    // focus or on the page showing.
    cep->OnExit(cep);
    // The search runs on a worker, so the street is polled; the same completion fills the other
    // edits, which can then be checked at once.
    QTRY_COMPARE_WITH_TIMEOUT(f.PaineisListas->EditCliEndRua->Text(),
                              QStringLiteral("Rua das Flores"), 5000);
    EXPECT_EQ(f.PaineisListas->EditCliEndBai->Text(), QStringLiteral("Vila Olímpia"));
    EXPECT_EQ(f.PaineisListas->EditCliEndMunCod->Text(), QStringLiteral("9900011"));
}

} // namespace
