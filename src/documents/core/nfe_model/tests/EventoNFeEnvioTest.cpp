// Signed events: each type against its schemas and xmlsec1, and batches sent to the mock.

#include "documents/core/FisDFe.h"
#include "documents/core/FisDFeSSL.h"
#include "documents/core/FisDFeWebService.h"
#include "documents/core/nfe_model/RetEventoNFe.h"
#include "documents/core/nfe_model/tests/EventoNFeTeste.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TestPki.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace EventoNFe;
using TT = TTipoEventoDFe;

namespace {

// Holds no trailing slash; the uses below put one before the file name.
const QString kPasta = PastaSchemasNFeTeste();
// Used both as the service namespace and as the stem of the SOAP action, and compared with the
// namespace the mock saw around the data.
const QString kNsEvento =
    QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4");

// Gives the signing test a TDFeSSL of its own, with libraries, certificate and password set by
// hand; the fixture further down gets the same values through the configuration of its TFisDFe.
std::unique_ptr<TDFeSSL> NovoSSL()
{
    auto ssl = std::make_unique<TDFeSSL>();
    ssl->SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl->SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    ssl->SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    ssl->SetArquivoPFX(PkiTeste().Pfx);
    ssl->SetPastaCA(PkiTeste().PastaCA); // the authority the verifier trusts
    ssl->SetSenha(QString::fromLatin1(TTestPki::Senha));
    return ssl;
}

// The type's detail schema of the package; empty for the types that have none.
QString SchemaDoDetalhe(const QString &codigo, const QString &chave)
{
    // Code 110110 gives e110110_v1.00.xsd. Code 110140 has one schema for each document model, and
    // the model is read from the two characters of the key at index 20: "65" gives
    // e110140NFCe_v1.00.xsd, anything else e110140NFe_v1.00.xsd.
    QString nome = QStringLiteral("e") + codigo;
    if (codigo == QLatin1StringView("110140"))
        nome += chave.mid(20, 2) == QLatin1StringView("65") ? QStringLiteral("NFCe")
                                                            : QStringLiteral("NFe");
    const QString arquivo = kPasta + u'/' + nome + QStringLiteral("_v1.00.xsd");
    return QFileInfo::exists(arquivo) ? arquivo : QString();
}

// Writes, signs and checks one batch of a single event for each type. The batch goes against the
// envelope schema, the event cut out of it through two signature checks, and the detail against
// the schema of its type where one exists.
TEST(EventoNFeAssinado, CadaTipoValidaEVerifica)
{
    // Stops at once when the schema folder is absent; otherwise SchemaDoDetalhe would just return
    // empty strings and the detail checks would be skipped.
    ASSERT_TRUE(QFileInfo::exists(kPasta + QStringLiteral("/envEvento_v1.00.xsd")));
    auto ssl = NovoSSL();
    // Must stay sorted and without duplicates, because it is compared as a whole with the
    // collected list at the end.
    const QStringList comSchema = {"110110", "110111", "110112", "110130", "110131",
                                   "110140", "110150", "110192", "110193", "110750",
                                   "110751", "111500", "111501", "111502", "111503",
                                   "210200", "210210", "210220", "210240"};
    QStringList validadosPeloTipo;
    QList<TT> tipos = TiposComDetalhe();
    tipos.append(TT::tevEPECNFe); // again, as an NFC-e
    for (qsizetype n = 0; n < tipos.size(); ++n) {
        const TT tipo = tipos[n];
        // The extra EPEC is recognised by being last, so nothing may be appended to tipos after
        // it.
        const bool nfce = n == tipos.size() - 1;
        SCOPED_TRACE(ConverteTipoEventoParaCodigo(tipo).toStdString() + (nfce ? " NFC-e" : ""));
        TEventoNFe w;
        w.idLote = 1;
        w.Versao = QStringLiteral("1.00");
        TInfEvento &inf = *w.Evento->New()->InfEvento;
        PreencherEventoCompleto(inf, tipo);
        if (nfce) // the NFC-e form: dest with UF and document only, totals after it
            inf.chNFe = ChaveTeste(65);
        ASSERT_TRUE(w.GerarXml());
        EXPECT_EQ(w.ListaDeAlertas(), QStringList())
            << w.ListaDeAlertas().join(u'\n').toStdString();

        const QString lote = AssinarLote(*ssl, w.XML);
        QString erro;
        EXPECT_TRUE(
            ssl->ValidarSchemaXml(lote, kPasta + QStringLiteral("/envEvento_v1.00.xsd"), erro))
            << erro.toStdString();

        // The space after the name keeps the pattern to the evento element itself. The dot does
        // not match a line feed, so the event has to stand on one line; otherwise the capture is
        // empty and the signature count below fails.
        static const QRegularExpression evento(QStringLiteral("<evento .*</evento>"));
        const QString assinado = evento.match(lote).captured(0);
        EXPECT_EQ(assinado.count(QStringLiteral("<Signature ")), 1);
        QString saida;
        // The signature is checked twice, by the external tool and by the library's own verifier,
        // so an error shared by the library's signing and verifying code would still show.
        EXPECT_TRUE(XmlSecVerifica(assinado, QStringLiteral("infEvento"), &saida))
            << saida.toStdString();
        EXPECT_TRUE(ssl->ValidarAssinaturaXml(assinado, erro, QStringLiteral("infEvento")))
            << erro.toStdString();

        const QString schema = SchemaDoDetalhe(inf.GetTipoEvento(), inf.chNFe);
        if (!schema.isEmpty()) {
            static const QRegularExpression det(QStringLiteral("<detEvento .*</detEvento>"));
            // Inside the batch detEvento inherits its namespace from evento. Cut out on its own it
            // would have none and the schema would not recognise it, so the first 10 characters,
            // "<detEvento", are replaced by the same tag with the xmlns written out.
            QString detalhe = det.match(assinado).captured(0);
            detalhe.replace(
                0, 10, QStringLiteral("<detEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\""));
            EXPECT_TRUE(ssl->ValidarSchemaXml(detalhe, schema, erro)) << erro.toStdString() << "\n"
                                                                      << detalhe.toStdString();
            // Records the types really checked, so a schema file that disappears makes the final
            // comparison fail instead of passing unnoticed.
            validadosPeloTipo.append(inf.GetTipoEvento());
        }
    }
    // 110140 is in the list twice, once as NF-e and once as NFC-e.
    validadosPeloTipo.removeDuplicates();
    validadosPeloTipo.sort();
    EXPECT_EQ(validadosPeloTipo, comSchema);
}

// The event reception call of the tests: the signed batch in nfeDadosMsg, the reply read by
// TRetEventoNFe.
class TServicoEventoTeste : public TDFeWebService
{
public:
    using TDFeWebService::TDFeWebService;
    QString ClassName() const override { return QStringLiteral("TServicoEventoTeste"); }

    // UrlServico and Lote must be filled before Executar, whose hooks below copy them into the
    // call; Retorno holds the reply afterwards.
    QString UrlServico;
    QString Lote;
    TRetEventoNFe Retorno;

protected:
    void DefinirURL() override
    {
        VersaoDados = QStringLiteral("1.00");
        URL = UrlServico;
    }
    void DefinirServicoEAction() override
    {
        NamespaceServico = kNsEvento;
        SoapAction = kNsEvento + QStringLiteral("/nfeRecepcaoEvento");
    }
    void DefinirDadosMsg() override { DadosMsg = Lote; }
    QString GerarVersaoDadosSoap() override
    {
        return QStringLiteral("<versaoDados>") + VersaoDados + QStringLiteral("</versaoDados>");
    }
    // Cuts the retEnvEvento element out of the SOAP envelope and hands it to the reader. The
    // result of LerXml becomes the result of this step.
    bool TratarResposta() override
    {
        static const QRegularExpression ret(QStringLiteral("<retEnvEvento.*</retEnvEvento>"));
        RespostaServico = ret.match(RespostaSoap).captured(0);
        Retorno.XML = RespostaServico;
        return Retorno.LerXml();
    }
};

// Joins a configured TFisDFe to a mock that answers the event service. Each test gets a new mock,
// so events registered in one test are unknown in the next.
class EventoNFeFisco : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The members are already built when SetUp runs, so the temporary folder exists, and only
        // reads of the variable from here on see it.
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        TConfiguracoes &conf = dfe.Configuracoes();
        conf.GeralConf().SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        conf.GeralConf().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        conf.GeralConf().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        conf.CertificadosConf().SetArquivoPFX(PkiTeste().Pfx);
        conf.CertificadosConf().SetSenha(QString::fromLatin1(TTestPki::Senha));
        conf.WebServicesConf().SetUF(QStringLiteral("SP"));
        conf.WebServicesConf().SetTimeOut(5000);
        dfe.SSL().SetPastaCA(PkiTeste().PastaCA);
        // The mock gets the envelope schema for the request and a handler built with the key
        // ChaveTeste(55, 9), which comes back as the pending key in the replies.
        fisco.RegistrarServicoSoap("/ws/NFeRecepcaoEvento4",
                                   kPasta + QStringLiteral("/envEvento_v1.00.xsd"),
                                   ServicoEventoNFe(kPasta, {ChaveTeste(55, 9)}));
    }

    // Writes the events, signs them and sends the batch; the service keeps the reply.
    bool Enviar(TEventoNFe &w, TServicoEventoTeste &s)
    {
        w.Versao = QStringLiteral("1.00");
        // The writer options come from the service and have to be in place before GerarXml uses
        // them.
        s.AplicarOpcoesWriter(w.GetOpcoes());
        w.GerarXml();
        // A function that returns a value cannot use the ASSERT macros; an alert is reported here
        // and the batch is still sent.
        EXPECT_EQ(w.ListaDeAlertas(), QStringList());
        s.UrlServico = fisco.Url(QStringLiteral("/ws/NFeRecepcaoEvento4"));
        s.Lote = AssinarLote(dfe.SSL(), w.XML);
        return s.Executar();
    }

    // Declared first, so it is destroyed last and the folder outlives the mock and the component.
    QTemporaryDir pasta;
    TTaxAuthorityMock fisco;
    TFisDFe dfe;
};

// Sends four batches to one mock, and their order matters: the first registers the letter with
// sequence 1, which the second repeats.
TEST_F(EventoNFeFisco, CartaECancelamentoRegistradosERepetidoRecusado)
{
    TEventoNFe w;
    w.idLote = 7;
    PreencherEventoCompleto(*w.Evento->New()->InfEvento, TT::tevCCe);
    PreencherEventoCompleto(*w.Evento->New()->InfEvento, TT::tevCancelamento);
    TServicoEventoTeste s(dfe);
    ASSERT_TRUE(Enviar(w, s)) << s.RespostaSoap.toStdString();

    // A single request also shows that the batch was not sent again.
    ASSERT_EQ(fisco.RequisicoesSoap.size(), 1);
    EXPECT_EQ(fisco.RequisicoesSoap[0].ErroSchema, QString());
    EXPECT_EQ(fisco.RequisicoesSoap[0].NamespaceDados, kNsEvento);
    const TRetEventoNFe &r = s.Retorno;
    EXPECT_EQ(r.idLote, 7);
    // 128 is the status of the batch as a whole; each event carries its own, 135 below.
    EXPECT_EQ(r.cStat, 128);
    ASSERT_EQ(r.retEvento->Count(), 2);
    const TT tipos[] = {TT::tevCCe, TT::tevCancelamento};
    for (int i = 0; i < 2; ++i) {
        const TRetInfEvento &e = *r.retEvento->Items(i)->RetInfEvento;
        SCOPED_TRACE(i);
        EXPECT_EQ(e.cStat, 135) << e.xMotivo.toStdString();
        EXPECT_EQ(e.tpEvento, tipos[i]);
        EXPECT_EQ(e.chNFe, ChaveTeste());
        EXPECT_EQ(e.nSeqEvento, 1);
        EXPECT_EQ(e.nProt.size(), 15);
        EXPECT_TRUE(e.dhRegEvento.isValid());
        // Rules out the placeholder used for a date that was not given.
        EXPECT_NE(e.dhRegEvento.date(), DataHoraNaoInformada().date());
        ASSERT_EQ(e.chNFePend->Count(), 1);
        EXPECT_EQ(e.chNFePend->Items(0)->chNFePend, ChaveTeste(55, 9));
    }
    EXPECT_NE(r.retEvento->Items(0)->RetInfEvento->nProt,
              r.retEvento->Items(1)->RetInfEvento->nProt);

    // The same correction letter again: key, type and sequence already registered.
    TEventoNFe outro;
    outro.idLote = 8;
    PreencherEventoCompleto(*outro.Evento->New()->InfEvento, TT::tevCCe);
    TServicoEventoTeste s2(dfe);
    // A refused event is still a successful call; the refusal is in the status of the item.
    ASSERT_TRUE(Enviar(outro, s2));
    ASSERT_EQ(s2.Retorno.retEvento->Count(), 1);
    const TRetInfEvento &repetido = *s2.Retorno.retEvento->Items(0)->RetInfEvento;
    EXPECT_EQ(repetido.cStat, 573);
    EXPECT_EQ(repetido.nProt, QString());

    // A changed signed text is refused by its signature, not by the schema.
    TEventoNFe alterado;
    alterado.Versao = QStringLiteral("1.00");
    PreencherEventoCompleto(*alterado.Evento->New()->InfEvento, TT::tevCCe);
    // A new sequence, so that the event does not count as a repetition of the letter already
    // registered.
    alterado.Evento->Items(0)->InfEvento->nSeqEvento = 2;
    alterado.GerarXml();
    TServicoEventoTeste s3(dfe);
    s3.UrlServico = fisco.Url(QStringLiteral("/ws/NFeRecepcaoEvento4"));
    // The text is changed after signing, which Enviar does not allow for, hence the steps by hand.
    // 4522 has the same length and kind of characters as 4521, so the schemas still accept it and
    // only the digest differs.
    s3.Lote = AssinarLote(dfe.SSL(), alterado.XML)
                  .replace(QStringLiteral("4521"), QStringLiteral("4522"));
    ASSERT_TRUE(s3.Executar());
    EXPECT_EQ(s3.Retorno.retEvento->Items(0)->RetInfEvento->cStat, 297);

    // A correction under 15 characters passes the batch's schema but not the type's.
    alterado.Evento->Items(0)->InfEvento->nSeqEvento = 3;
    alterado.Evento->Items(0)->InfEvento->detEvento->xCorrecao = QStringLiteral("Curta");
    alterado.GerarXml();
    TServicoEventoTeste s4(dfe);
    s4.UrlServico = s3.UrlServico;
    // Signed after the change, so this time the signature matches and the refusal comes from the
    // length: "Curta" has 5 characters.
    s4.Lote = AssinarLote(dfe.SSL(), alterado.XML);
    ASSERT_TRUE(s4.Executar());
    const TRetInfEvento &recusado = *s4.Retorno.retEvento->Items(0)->RetInfEvento;
    EXPECT_EQ(recusado.cStat, 215);
    EXPECT_TRUE(recusado.xMotivo.contains(QStringLiteral("xCorrecao")))
        << recusado.xMotivo.toStdString();
}

// numItem is an attribute of itemPedido. The items are numbered 1 and 3, so a reader that counted
// positions would give 2 for the second and fail.
TEST_F(EventoNFeFisco, PedidoDeProrrogacaoRelidoMantemNumItem)
{
    TEventoNFe w;
    w.idLote = 3;
    PreencherEventoCompleto(*w.Evento->New()->InfEvento, TT::tevPedProrrog1);
    TServicoEventoTeste s(dfe);
    ASSERT_TRUE(Enviar(w, s));
    EXPECT_EQ(s.Retorno.retEvento->Items(0)->RetInfEvento->cStat, 135);

    // The request as the mock received it, read back.
    TRetEventoNFe lido;
    // TRetEventoNFe also reads a request; the event sent is then found in InfEvento and not in
    // retEvento.
    lido.XML = fisco.RequisicoesSoap.last().Dados;
    ASSERT_TRUE(lido.LerXml());
    const TitemPedidoCollection &itens = *lido.InfEvento->detEvento->itemPedido;
    ASSERT_EQ(itens.Count(), 2);
    EXPECT_EQ(itens.Items(0)->numItem, 1);
    EXPECT_EQ(itens.Items(0)->qtdeItem.ToDouble(), 2.5);
    EXPECT_EQ(itens.Items(1)->numItem, 3);
    EXPECT_EQ(itens.Items(1)->qtdeItem.ToDouble(), 10.0);
}

} // namespace
