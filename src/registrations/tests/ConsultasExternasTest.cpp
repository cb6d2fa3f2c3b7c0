/*
 * Runs the postal-code lookups (query-string and XML), the threaded search and the CNPJ dialog
 * against a loopback HTTP server. A test registers answers by path in the fixture's servicos,
 * performs the lookup, then compares the result and, where it matters, the requests the server
 * recorded. An answer has to be registered before its request, since an unknown path gives a 404.
 * Messages are scripted in dialogs before the click that raises them, and PendingAnswers() back at
 * 0 shows that they were used. Municipality codes are looked up in rows that the fixture adds to
 * mun.
 */
#include "CadastrosTestSupport.h"
#include "ConsultasTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "core/text/Texto.h"
#include "platform/files/XmlParse.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "registrations/BuscadorEndereco.h"
#include "registrations/ConsultaCEP.h"
#include "registrations/FormConsultaCNPJReceita2.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

namespace {

// Municipalities with the same name in two states, kept with and without accents.
class ConsultasExternasTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        IniciaSessaoTeste();
        // The state separates the two PARAISO rows. 9900004 has no accent, so "Olímpia" in an
        // answer must still find "OLIMPIA".
        ExecutaSQL(QStringLiteral("insert into mun values (9900002, 'PARAÍSO DO TESTE', 'SP'), "
                                  "(9900003, 'PARAISO DO TESTE', 'MG'), (9900004, 'OLIMPIA DO "
                                  "TESTE', 'SP')"));
    }

    void TearDown() override
    {
        EncerraTelasTeste();
        // The range covers exactly the three inserted codes. They have to go because the next
        // SetUp() inserts them again with no conflict clause.
        ExecutaSQL(QStringLiteral("delete from mun where muncod between 9900002 and 9900004"));
    }

    // The exception's message; a failure when the call raises none.
    static QString Falha(const std::function<void()> &chamada)
    {
        // Only Exception and its descendants become a message; anything else escapes to the test
        // framework. A call that returns normally records a failure and yields an empty text, so a
        // caller expecting a message fails its comparison too.
        try {
            chamada();
        } catch (const Exception &e) {
            return e.Message();
        }
        ADD_FAILURE() << "nenhuma exceção";
        return QString();
    }

    // Built with the fixture object, thus before SetUp(), so ORVALEK_HOME already points at the
    // test's own folder when the session starts. Each test gets a new one, and no answers or
    // recorded requests carry over.
    TServicosConsultaTeste servicos;
    TScriptedDialogs dialogs;
};

TEST_F(ConsultasExternasTest, BuscadorLeARespostaEProcuraOMunicipioSemAcentoNaUF)
{
    const struct
    {
        int Cep;
        QByteArray Resposta;
        bool Encontrado;
        // Expected code from mun. It is 0 both when the city has no row there (Cidade Nova) and
        // when the answer counts as not found.
        int Municipio;
    } casos[] = {
        // A CEP beginning with 0 travels as a number, without it.
        {1001000, TServicosConsultaTeste::RespostaQueryString("Para%EDso+do+Teste", "SP"), true,
         9900002},
        {1001001, TServicosConsultaTeste::RespostaQueryString("PARAISO+DO+TESTE", "MG"), true,
         9900003},
        {1001002, TServicosConsultaTeste::RespostaQueryString("Ol%EDmpia+do+Teste", "SP"), true,
         9900004},
        {1001003, TServicosConsultaTeste::RespostaQueryString("Cidade+Nova", "SP"), true, 0},
        // A city-wide CEP fills nothing.
        {1001004, TServicosConsultaTeste::RespostaQueryString("Para%EDso+do+Teste", "SP", "2"),
         false, 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Cep);
        // The server matches the whole path with its query, so a change in parameter order or in
        // the digits sent would end in a 404 instead of the registered answer.
        const QByteArray caminho =
            "/web_cep.php?cep=" + QByteArray::number(c.Cep) + "&formato=query_string";
        servicos.Responde(caminho, c.Resposta);
        TBuscadorEndereco busca(c.Cep);
        EXPECT_EQ(busca.Buscar(), c.Encontrado);
        // Called even when nothing was found: in the last case the city received does exist in mun
        // for SP, yet the code must stay 0.
        busca.BuscaMunicipio();
        EXPECT_EQ(servicos.Pedidos().last().Path, caminho);
        EXPECT_EQ(busca.Encontrado, c.Encontrado);
        EXPECT_EQ(busca.CodigoMunicipio, c.Municipio);
        // The street joins two fields of the answer, tipo_logradouro "Rua" and logradouro
        // "das+Flores", with a space between them.
        EXPECT_EQ(busca.Logradouro, c.Encontrado ? QStringLiteral("Rua das Flores") : QString());
        // "Vila+Ol%EDmpia" is decoded with plus as space and %ED as the ISO-8859-1 byte for "í";
        // decoding it as UTF-8 would break the name.
        EXPECT_EQ(busca.Bairro, c.Encontrado ? QStringLiteral("Vila Olímpia") : QString());
        // Not found is a valid answer, not an error, so resultado=2 leaves Erro empty, unlike the
        // failures of the next test.
        EXPECT_TRUE(busca.Erro.isEmpty()) << busca.Erro.toStdString();
    }
}

TEST_F(ConsultasExternasTest, BuscadorSemServicoOuSemRespostaFicaCaladoDentroDoTempo)
{
    servicos.Configura(false);
    TBuscadorEndereco semEndereco(1001000);
    EXPECT_FALSE(semEndereco.Buscar());
    EXPECT_EQ(semEndereco.Erro, QStringLiteral("Serviço de consulta de CEP indisponível."));
    // Without a configured address the search must give up before it connects, not after a failed
    // attempt.
    EXPECT_TRUE(servicos.Pedidos().isEmpty());

    // The limit is 700 ms and the check below allows 3000, which leaves room for a slow machine
    // but still catches a wait without a limit.
    servicos.Configura(true, 700);
    servicos.Mudo = true;
    QElapsedTimer relogio;
    relogio.start();
    TBuscadorEndereco mudo(1001000);
    EXPECT_FALSE(mudo.Buscar());
    EXPECT_LT(relogio.elapsed(), 3000);
    EXPECT_EQ(mudo.Erro, QStringLiteral("Serviço de consulta de CEP indisponível."));

    // An error status is a failure too, silent.
    servicos.Mudo = false;
    // This test registered no answer for the path, so the server returns 404. Only the presence of
    // an error text is checked, not its wording.
    TBuscadorEndereco inexistente(1001000);
    EXPECT_FALSE(inexistente.Buscar());
    EXPECT_FALSE(inexistente.Erro.isEmpty());
}

TEST_F(ConsultasExternasTest, ConsultaCEPRecusaAntesDePedirELeOXml)
{
    // The digits are what counts: "-." has none and is treated like an empty number, "1234567" has
    // 7 and "01.001-0000" has 9, where 8 are required.
    const struct
    {
        const char *Cep;
        QString Mensagem;
    } recusas[] = {
        {"", QStringLiteral("Informe o número do cep.")},
        {"-.", QStringLiteral("Informe o número do cep.")},
        {"1234567", QStringLiteral("O número do CEP deve ser composto por 8 bytes.")},
        {"01.001-0000", QStringLiteral("O número do CEP deve ser composto por 8 bytes.")},
    };
    // TConsultaCEP does the whole lookup in its constructor, so building a temporary is enough to
    // raise the refusal.
    for (const auto &r : recusas)
        EXPECT_EQ(Falha([&] { TConsultaCEP(QString::fromLatin1(r.Cep)); }), r.Mensagem) << r.Cep;
    EXPECT_TRUE(servicos.Pedidos().isEmpty());

    servicos.RespondeXml("/ws/01001000/xml/", TServicosConsultaTeste::RespostaXml("3550308"));
    // The mask is dropped for the request but the leading zero stays, because this service takes
    // the CEP as text in the path. The cep field then holds the form the answer gave, 01001-000.
    const TConsultaCEP consulta(QStringLiteral("01.001-000"));
    EXPECT_EQ(servicos.Caminhos(), QStringList{QStringLiteral("/ws/01001000/xml/")});
    EXPECT_EQ(consulta.cep, QStringLiteral("01001-000"));
    EXPECT_EQ(consulta.logradouro, QStringLiteral("Praça da Sé"));
    EXPECT_EQ(consulta.bairro, QStringLiteral("Sé"));
    EXPECT_EQ(consulta.localidade, QStringLiteral("São Paulo"));
    EXPECT_EQ(consulta.uf, QStringLiteral("SP"));
    EXPECT_EQ(consulta.CodigoMunicipio(), 3550308);

    // An ibge element that is not a number gives code 0 instead of an exception.
    servicos.RespondeXml("/ws/01001001/xml/", TServicosConsultaTeste::RespostaXml("ibge"));
    EXPECT_EQ(TConsultaCEP(QStringLiteral("01001001")).CodigoMunicipio(), 0);

    // An unknown CEP comes back with status 200, so the erro element in the body is what has to
    // lead to the message.
    servicos.RespondeXml("/ws/99999999/xml/", "<xmlcep>\n <erro>true</erro>\n</xmlcep>");
    EXPECT_EQ(Falha([] { TConsultaCEP(QStringLiteral("99999-999")); }),
              QStringLiteral("Cep não encontrado."));

    // A DOCTYPE is refused before any entity is looked at.
    servicos.RespondeXml("/ws/88888888/xml/",
                         "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM "
                         "\"file:///etc/passwd\">]><xmlcep><logradouro>&e;</logradouro></xmlcep>");
    // Caught here and not through Falha(), which would return only the message, while this check
    // needs Kind().
    try {
        TConsultaCEP(QStringLiteral("88888888"));
        ADD_FAILURE() << "DOCTYPE aceito";
    } catch (const EXmlError &e) {
        EXPECT_EQ(e.Kind(), EXmlError::TKind::Doctype);
    }
}

TEST_F(ConsultasExternasTest, ConsultaCEPIndisponivelSemEnderecoOuSemRespostaDentroDoTempo)
{
    servicos.Configura(false);
    // The failures are those of TBuscadorEndereco, but here they are raised as exceptions instead
    // of being left in Erro.
    EXPECT_EQ(Falha([] { TConsultaCEP(QStringLiteral("01001000")); }),
              QStringLiteral("Serviço de consulta de CEP indisponível."));
    servicos.Configura(true, 700);
    servicos.Mudo = true;
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_EQ(Falha([] { TConsultaCEP(QStringLiteral("01001000")); }),
              QStringLiteral("Serviço de consulta de CEP indisponível."));
    EXPECT_LT(relogio.elapsed(), 3000);
}

// The answer reaches the completion on the GUI thread, with the municipality read there; a
// completion whose screen went, or a search cancelled, is never called.
TEST_F(ConsultasExternasTest, ThreadEntregaNaThreadDaTelaSoEnquantoElaExiste)
{
    servicos.Responde("/web_cep.php?cep=1001000&formato=query_string",
                      TServicosConsultaTeste::RespostaQueryString("Para%EDso+do+Teste", "SP"));
    // Filled by the completion and checked once the search object is gone. Vezes adds up over the
    // three searches, so a value still at 1 shows that the last two never called it.
    struct TChamada
    {
        int Vezes = 0;
        bool ThreadDaTela = false;
        QObject *Edit = nullptr;
        int Municipio = 0;
    } chamada;
    // chamada is captured by reference and has to outlive every search that holds this lambda; for
    // that reason too, each step waits until busca is null.
    auto conclusao = [&chamada](TBuscadorEndereco &r, QObject *edit) {
        ++chamada.Vezes;
        chamada.ThreadDaTela = QThread::currentThread() == qApp->thread();
        chamada.Edit = edit;
        chamada.Municipio = r.CodigoMunicipio;
    };

    // The life of tela decides whether the result is delivered. edit is only passed through to the
    // completion.
    auto tela = std::make_unique<QObject>();
    QObject edit;
    // QPointer turns null when its object is deleted. The test never deletes the search, so null
    // means that it ended and disposed of itself.
    QPointer<TThreadBuscadorEndereco> busca =
        new TThreadBuscadorEndereco(false, tela.get(), conclusao, &edit, 1001000);
    // This wait keeps the event loop running, which the loopback server needs to answer and the
    // search needs to deliver on this thread.
    QTRY_VERIFY_WITH_TIMEOUT(busca.isNull(), 5000);
    EXPECT_EQ(chamada.Vezes, 1);
    EXPECT_TRUE(chamada.ThreadDaTela);
    EXPECT_EQ(chamada.Edit, &edit);
    EXPECT_EQ(chamada.Municipio, 9900002);

    // The screen goes before the answer arrives (the server answers on this thread only).
    busca = new TThreadBuscadorEndereco(false, tela.get(), conclusao, &edit, 1001000);
    tela.reset();
    QTRY_VERIFY_WITH_TIMEOUT(busca.isNull(), 5000);
    EXPECT_EQ(chamada.Vezes, 1);

    // A search cancelled while the server is silent ends long before its time-out.
    tela = std::make_unique<QObject>();
    // With a limit of 20000 ms, an end within 5000 ms can only come from Cancelar().
    servicos.Configura(true, 20000);
    servicos.Mudo = true;
    QElapsedTimer relogio;
    relogio.start();
    busca = new TThreadBuscadorEndereco(false, tela.get(), conclusao, &edit, 1001000);
    // Runs the event loop for 200 ms so that the request can reach the silent server before it is
    // cancelled.
    QTest::qWait(200);
    busca->Cancelar();
    QTRY_VERIFY_WITH_TIMEOUT(busca.isNull(), 5000);
    EXPECT_LT(relogio.elapsed(), 5000);
    EXPECT_EQ(chamada.Vezes, 1);
}

TEST_F(ConsultasExternasTest, DialogoCNPJMostraOsDadosOuSuaMensagem)
{
    const QByteArray completo =
        R"({"status":"OK","cnpj":"11.222.333/0001-81","situacao":"ATIVA",
        "data_situacao":"03/11/2005","abertura":"03/02/2001","nome":"MERCADO BOM LTDA",
        "fantasia":"MERCADO BOM","logradouro":"RUA DAS AÇUCENAS","numero":"100",
        "complemento":"SALA 1","cep":"01.001-000","telefone":"(11) 3333-4444",
        "email":"contato@bom.com.br","bairro":"SÉ","municipio":"SAO PAULO","uf":"SP"})";
    const QString falhaGeral = QStringLiteral("Erro ao consultar CNPJ/CPF. Verifique se os dados "
                                              "estão corretos ou tente novamente mais tarde.");
    const struct
    {
        const char *Nome;
        QString Cnpj;
        QByteArray Resposta;
        // HTTP status of the answer. With 429 the message in the JSON body is still the one shown,
        // and "error" and "ERROR" are both taken as a refusal.
        int Status;
        QString Mensagem; // empty: the results are filled
    } casos[] = {
        {"encontrado", QStringLiteral("11.222.333/0001-81"), completo, 200, QString()},
        {"13 dígitos", QStringLiteral("1122233300018"), completo, 200,
         QStringLiteral("CNPJ inválido. Verifique os dados informados.")},
        {"erro do serviço", QStringLiteral("11222333000182"),
         R"({"status":"error","message":"CNPJ rejeitado pela Receita"})", 200,
         QStringLiteral("Erro na consulta: CNPJ rejeitado pela Receita")},
        {"erro com status HTTP", QStringLiteral("11222333000183"),
         R"({"status":"ERROR","message":"Limite de consultas"})", 429,
         QStringLiteral("Erro na consulta: Limite de consultas")},
        {"resposta vazia", QStringLiteral("11222333000184"), " \r\n ", 200,
         QStringLiteral("Não foi possível obter resposta da consulta de CNPJ. Verifique a "
                        "conexão.")},
        {"resposta que não é JSON", QStringLiteral("11222333000185"), "<html>erro</html>", 200,
         falhaGeral},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nome);
        // Punctuation is dropped, so 11.222.333/0001-81 is asked as /v1/cnpj/11222333000181. Every
        // case has its own number and cannot pick up an answer registered by an earlier one.
        servicos.RespondeJson("/v1/cnpj/" + ExtraiDigitos(c.Cnpj).toLatin1(), c.Resposta, c.Status);
        std::unique_ptr<TFormConsultaCNPJReceita2> dialogo(
            CreateForm<TFormConsultaCNPJReceita2>(nullptr));
        dialogo->Edit_Nome->SetText(QStringLiteral("(antes)"));
        dialogo->Edit_CNPJ->SetText(c.Cnpj);
        // Scripted before Click(), because the message appears during the click; one that no test
        // scripted is reported as a failure by the handler that IniciaSessaoTeste() sets.
        if (!c.Mensagem.isEmpty())
            RespondeMensagem(dialogs, c.Mensagem, mrOk);
        dialogo->bbComsultar->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        // Holds for the 13-digit number too: it is sent to the service, and the refusal is
        // expected even though complete data came back.
        EXPECT_EQ(servicos.Pedidos().last().Path, "/v1/cnpj/" + ExtraiDigitos(c.Cnpj).toLatin1());
        if (c.Mensagem.isEmpty()) {
            EXPECT_EQ(dialogo->Edit_Inscricao->Text(), QStringLiteral("11.222.333/0001-81"));
            EXPECT_EQ(dialogo->Edit_Nome->Text(), QStringLiteral("MERCADO BOM LTDA"));
            EXPECT_EQ(dialogo->Edit_Endereco->Text(), QStringLiteral("RUA DAS AÇUCENAS"));
            EXPECT_EQ(dialogo->Edit_Minicipio->Text(), QStringLiteral("SAO PAULO"));
            EXPECT_EQ(dialogo->Edit_DtAbertura->Text(), QStringLiteral("03/02/2001"));
            EXPECT_TRUE(dialogo->bbImportar->isEnabled());
        } else {
            // What was shown before stays; there is nothing to import.
            EXPECT_EQ(dialogo->Edit_Nome->Text(), QStringLiteral("(antes)"));
            EXPECT_FALSE(dialogo->bbImportar->isEnabled());
        }
    }
}

// A second consultation that fails takes back the import of the first one's results.
TEST_F(ConsultasExternasTest, DialogoCNPJConsultaQueFalhaNaoImportaAAnterior)
{
    // This answer carries only status, cnpj and nome; the absent fields do not keep the import
    // from being enabled.
    servicos.RespondeJson(
        "/v1/cnpj/11222333000181",
        R"({"status":"OK","cnpj":"11.222.333/0001-81","nome":"MERCADO BOM LTDA"})");
    servicos.RespondeJson("/v1/cnpj/11222333000182",
                          R"({"status":"error","message":"CNPJ rejeitado pela Receita"})");
    std::unique_ptr<TFormConsultaCNPJReceita2> dialogo(
        CreateForm<TFormConsultaCNPJReceita2>(nullptr));
    dialogo->Edit_CNPJ->SetText(QStringLiteral("11222333000181"));
    dialogo->bbComsultar->Click();
    // An ASSERT, because if the button had never been enabled the last check would pass without
    // proving anything.
    ASSERT_TRUE(dialogo->bbImportar->isEnabled());
    dialogo->Edit_CNPJ->SetText(QStringLiteral("11222333000182"));
    RespondeMensagem(dialogs, QStringLiteral("Erro na consulta: CNPJ rejeitado pela Receita"),
                     mrOk);
    dialogo->bbComsultar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_FALSE(dialogo->bbImportar->isEnabled());
}

TEST_F(ConsultasExternasTest, DialogoCNPJIndisponivelSemEnderecoOuSemResposta)
{
    for (const bool mudo : {false, true}) {
        SCOPED_TRACE(mudo ? "servidor mudo" : "sem endereço");
        // One flag drives both cases: false removes the addresses, true keeps them but leaves the
        // server silent for the 700 ms limit.
        servicos.Configura(mudo, 700);
        servicos.Mudo = mudo;
        std::unique_ptr<TFormConsultaCNPJReceita2> dialogo(
            CreateForm<TFormConsultaCNPJReceita2>(nullptr));
        dialogo->Edit_CNPJ->SetText(QStringLiteral("11222333000181"));
        RespondeMensagem(dialogs, QStringLiteral("Serviço de consulta de CNPJ indisponível."),
                         mrOk);
        QElapsedTimer relogio;
        relogio.start();
        dialogo->bbComsultar->Click();
        EXPECT_LT(relogio.elapsed(), 3000);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
}

// The screens' side: a document with a letter is not asked; the dialog gets the digits; only
// "Importar dados da Receita" gives the data, Esc gives nothing.
TEST_F(ConsultasExternasTest, ConsultaDadosReceitaSoComImportacao)
{
    // One message is scripted for the number with letters. The punctuated number after it must be
    // accepted without any message.
    RespondeMensagem(dialogs,
                     QStringLiteral("Consulta na Receita Federal nao suporta CNPJ alfanumerico."),
                     mrOk);
    EXPECT_FALSE(DocumentoConsultavelReceita(QStringLiteral("12ABC34501DE35")));
    EXPECT_TRUE(DocumentoConsultavelReceita(QStringLiteral("11.222.333/0001-81")));

    // The answer has no status member and its data is still accepted.
    servicos.RespondeJson(
        "/v1/cnpj/11222333000181",
        R"({"cnpj":"11222333000181","nome":"MERCADO BOM LTDA","telefone":"1133334444"})");
    // The handler acts as the user while ConsultaDadosReceita() has the dialog open, so it must be
    // registered before that call.
    dialogs.AnswerForm("TFormConsultaCNPJReceita2", [](TForm &f) {
        // The cast holds because the handler is registered under this very class name.
        auto &dialogo = static_cast<TFormConsultaCNPJReceita2 &>(f);
        EXPECT_EQ(dialogo.Edit_CNPJ->Text(), QStringLiteral("11222333000181"));
        dialogo.bbComsultar->Click();
        dialogo.bbImportar->Click();
        return mrNone;
    });
    const std::optional<TDadosReceita> dados =
        ConsultaDadosReceita(QStringLiteral("11.222.333/0001-81"));
    // An ASSERT, since reading through an empty optional below would be undefined behaviour.
    ASSERT_TRUE(dados.has_value());
    EXPECT_EQ(dados->Nome, QStringLiteral("MERCADO BOM LTDA"));
    EXPECT_EQ(dados->Fone, QStringLiteral("1133334444"));

    dialogs.AnswerForm("TFormConsultaCNPJReceita2", [](TForm &f) {
        auto &dialogo = static_cast<TFormConsultaCNPJReceita2 &>(f);
        // The consultation runs first, so that Esc discards an answer already received and not
        // just an empty dialog.
        dialogo.bbComsultar->Click();
        QTest::keyClick(&dialogo, Qt::Key_Escape);
        return mrNone;
    });
    EXPECT_FALSE(ConsultaDadosReceita(QStringLiteral("11222333000181")).has_value());
}

} // namespace
