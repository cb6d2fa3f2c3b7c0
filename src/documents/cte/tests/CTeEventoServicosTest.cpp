// The CT-e event service with canned answers: routing by event type, the envelope by state,
// the environment of the configuration, every detail group signed and validated against our
// schemas, the pairing of answers and the processed event kept and saved.

#include "documents/cte/webservices/CTeEventoServicos.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/FisXmlDocument.h"
#include "documents/cte/tests/EventoCTeTeste.h"
#include "documents/cte/tests/FiscoCTeTeste.h"
#include "platform/files/Compactacao.h"
#include "platform/files/XmlSchema.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TestPki.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fiscte;

namespace {

// Besides filling the xmlns of canned CT-e answers, this value is the base from which Resposta
// builds the wsdl namespace, by appending "/wsdl/X".
const QString kNs = QStringLiteral("http://www.portalfiscal.inf.br/cte");

// Everything but the state code is fixed, so two calls with the same uf give the same key. The
// tests rely on this when they call Chave() again to compare Ids, file names and answers instead
// of storing the key.
QString Chave(int uf = 35)
{
    return MontarChaveAcesso(uf, QStringLiteral("12345678000195"), 1,
                             QDateTime(QDate(2025, 3, 1), QTime(10, 0)), 7, 1, 12345678, 57);
}

// One answer entry of retEventoCTe.
QString Entrada(const QString &chave, const QString &tipo, int nSeq, int cStat,
                const QString &xMotivo = QStringLiteral("Evento registrado e vinculado a CT-e"))
{
    // The fields that pair an answer with its event (chCTe, tpEvento, nSeqEvento) are parameters,
    // while the protocol and registration time are constants that the tests compare literally. The
    // arg overload that takes several strings replaces all markers in one pass, so a percent sign
    // inside xMotivo would not be taken for a marker. That overload accepts strings only, hence
    // the QString::number calls.
    return QStringLiteral("<infEvento Id=\"ID135250000000009\"><tpAmb>2</tpAmb>"
                          "<verAplic>SP-CTe-4</verAplic><cOrgao>35</cOrgao><cStat>%1</cStat>"
                          "<xMotivo>%2</xMotivo><chCTe>%3</chCTe><tpEvento>%4</tpEvento>"
                          "<xEvento>Evento</xEvento><nSeqEvento>%5</nSeqEvento>"
                          "<dhRegEvento>2025-03-10T14:31:00-03:00</dhRegEvento>"
                          "<nProt>135250000000009</nProt></infEvento>")
        .arg(QString::number(cStat), xMotivo, chave, tipo, QString::number(nSeq));
}

QString Resposta(const QString &entradas)
{
    // The entries sit directly inside retEventoCTe, with no cStat of the answer as a whole. A
    // status read by the service from this answer must therefore come from an entry.
    return QStringLiteral(
               "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
               "<soap12:Body><cteRecepcaoEventoResult xmlns=\"%1/wsdl/X\">"
               "<retEventoCTe xmlns=\"%1\" versao=\"4.00\">%2</retEventoCTe>"
               "</cteRecepcaoEventoResult></soap12:Body></soap12:Envelope>")
        .arg(kNs, entradas);
}

// Checks well-formedness and the presence of a root, not validity against a schema. The catch-all
// turns a parser exception into false, so the caller's EXPECT can print the offending XML instead
// of the test stopping on the exception.
bool BemFormado(const QString &xml)
{
    TFisXmlDocument doc;
    try {
        doc.LoadFromString(xml);
        return doc.Root() != nullptr;
    } catch (...) {
        return false;
    }
}

// Drives the real component with its transmission replaced: a request is recorded in Enviados,
// Urls and Acoes, and its answer comes from Responder. A test normally adds events with Evento,
// chooses a Responder, runs Servico().Executar() and then reads both the service and the
// RetInfEvento of the list's items.
class EnvioEventoCTe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegistrarPastaSchemas(PastaSchemasCTeTeste());
        TConfiguracoesCTe &conf = cte.Configuracoes();
        // The certificate settings are needed even though nothing goes over the network, because
        // the events are really signed before they reach the replaced transmission.
        conf.Geral().SetSSLLib(TSSLLib::libOpenSSL);
        conf.Certificados().SetArquivoPFX(PkiTeste().Pfx);
        conf.Certificados().SetSenha(QString::fromLatin1(TTestPki::Senha));
        // Addresses are grouped in sections by state and environment, H for homologation and P for
        // production, with service_version=address lines below. They serve as labels to compare
        // with Urls: the path tells which section and key were used, so /p/evento would reveal an
        // event sent to the wrong environment.
        conf.WebServices().Params = QStringList{
            QStringLiteral("[CTe_SP_H]"),
            QStringLiteral("RecepcaoEvento_4.00=https://127.0.0.1:9/h/evento"),
            QStringLiteral("RecepcaoEventoAN_4.00=https://127.0.0.1:9/h/an"),
            QStringLiteral("[CTe_SP_P]"),
            QStringLiteral("RecepcaoEvento_4.00=https://127.0.0.1:9/p/evento"),
            QStringLiteral("[CTe_MT_H]"),
            QStringLiteral("RecepcaoEvento_4.00=https://127.0.0.1:9/h/mt"),
        };
        conf.WebServices().SetUF(QStringLiteral("SP"));
        conf.WebServices().SetAmbiente(TFisTipoAmbiente::taHomologacao);
        conf.Arquivos().SetPathSalvar(pasta.path());
        // ArquivosEvento searches this same Eventos folder, so the two paths must change together.
        conf.Arquivos().PathEvento = pasta.filePath(QStringLiteral("Eventos"));
        conf.Arquivos().SetPathSchemas(PastaSchemasCTeTeste());
        // Saving starts switched off, and a test that expects files turns on the switch it needs:
        // SalvarEvento for processed events, Arquivos().Salvar for distributed documents. The
        // check that no file is written depends on this default.
        conf.Arquivos().Salvar = false;
        conf.Geral().Salvar = false;
        // The lambda looks at Responder at the moment of the call, so a test may replace the
        // answer between two calls on the same service. Without a Responder it returns an empty
        // string, which stands for no answer; calling an empty std::function would throw instead.
        TransmitirParaTeste(cte, Enviados, Urls, Acoes,
                            [this](const QString &dados, const QString &) {
                                return Responder ? Responder(dados) : QString();
                            });
        // Tratar decides how a failure reaches the test. While it is true, a failed Executar
        // returns false and leaves its text in MensagemServico; the schema test sets it to false
        // so that failures arrive as exceptions.
        cte.OnGerarLog = [this](const QString &linha, bool &tratado) {
            Log.append(linha);
            tratado = Tratar;
        };
    }

    // A new event of the component's list; its tpAmb is never set.
    TInfEvento &Evento(const QString &codigo, int nSeq = 1, const QString &chave = Chave())
    {
        // The event belongs to the component's list, and the returned reference points into that
        // item. This lets a test spoil one field after the call, as the schema test does with
        // nProt.
        TInfEvento &inf = cte.EventoCTe().Evento->New()->InfEvento;
        inf.CNPJ = QStringLiteral("12345678000195");
        inf.chCTe = chave;
        inf.dhEvento = QDateTime(QDate(2025, 3, 10), QTime(14, 30));
        inf.tpEvento = TipoDoCodigo(codigo);
        inf.nSeqEvento = nSeq;
        // The full detail is filled in first so that the assignments below it have the last word
        // on the fields they set.
        PreencherDetalheCompleto(inf.detEvento);
        // The ampersand is deliberate: it must travel as &amp; through signing, sending and the
        // building of the processed event, and a lost escape would make the resulting XML
        // malformed.
        inf.detEvento.xJust = QStringLiteral("Carga devolvida & servico cancelado");
        inf.detEvento.IE = QStringLiteral("ISENTO");
        inf.detEvento.CNPJCPF = QStringLiteral("12345678000195");
        inf.detEvento.UFIni = inf.detEvento.UFFim = QStringLiteral("SP");
        inf.detEvento.dhEmi = QDateTime(QDate(2025, 3, 10), QTime(8, 0));
        inf.detEvento.vICMS = Currency(10);
        return inf;
    }

    // Answers every call with a registered entry for the event carried.
    void ResponderRegistrado(int cStat = 135)
    {
        // The answer echoes the identity of the event found in the request, without which the
        // service could not pair the two. section(tag, 1) yields all text after the first such
        // tag: "<nSeqEvento>1</nSeqEvento>" leaves "1</nSeqEvento>", and cutting at "<" leaves
        // "1". The type and the key have fixed lengths, 6 and 44, so left() is enough for them.
        // cStat is captured by value because the lambda is called after this method has returned.
        Responder = [cStat](const QString &dados) {
            const QString tipo = dados.section(QStringLiteral("<tpEvento>"), 1).left(6);
            const QString seq =
                dados.section(QStringLiteral("<nSeqEvento>"), 1).section(u'<', 0, 0);
            const QString chave = dados.section(QStringLiteral("<chCTe>"), 1).left(44);
            return Resposta(Entrada(chave, tipo, seq.toInt(), cStat));
        };
    }

    TCTeEnvEvento &Servico() { return cte.WebServices().EnvEvento(); }

    // The search goes into subfolders, so it finds the files however the component arranges them
    // below Eventos. If the folder was never created the iterator has no entries and the list is
    // empty.
    QStringList ArquivosEvento() const
    {
        QStringList lista;
        QDirIterator it(pasta.filePath(QStringLiteral("Eventos")), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            lista << it.next();
        return lista;
    }

    // Declared before cte, so it is destroyed after it: the temporary folder still exists while
    // the component is being torn down.
    QTemporaryDir pasta;
    TFisCTe cte;
    std::function<QString(const QString &dados)> Responder;
    // These lists grow with the calls of a test and are not reset between them. A test that makes
    // several calls must clear them first or read last(), since value(0) stays the first recorded
    // call.
    QStringList Enviados, Urls, Acoes, Log;
    bool Tratar = true;
};

TEST_F(EnvioEventoCTe, CancelamentoRegistradoNaHomologacaoComProcEventoBemFormado)
{
    // Event saving has its own switch and works although Arquivos().Salvar stays false from SetUp.
    cte.Configuracoes().Arquivos().SalvarEvento = true;
    TInfEvento &inf = Evento(QStringLiteral("110111"));
    ResponderRegistrado();
    TCTeEnvEvento &s = Servico();
    s.IdLote = 77;
    ASSERT_TRUE(s.Executar()) << s.MensagemServico.toStdString() << Log.join(u'\n').toStdString();

    // The event was never given an environment: it goes to the homologation address only.
    EXPECT_EQ(Urls, QStringList{QStringLiteral("https://127.0.0.1:9/h/evento")});
    EXPECT_TRUE(Acoes.value(0).endsWith(QStringLiteral("CTeRecepcaoEventoV4/cteRecepcaoEvento")));
    const QString enviado = Enviados.value(0);
    EXPECT_TRUE(enviado.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                                  "<soap12:Envelope ")))
        << enviado.left(120).toStdString();
    EXPECT_TRUE(enviado.contains(QStringLiteral("<tpAmb>2</tpAmb>")));
    EXPECT_FALSE(enviado.contains(QStringLiteral("Header")));
    EXPECT_TRUE(enviado.contains(QStringLiteral("<Signature")));
    // The Id is "ID", the type, the key and the sequence padded to three digits: 2 + 6 + 44 + 3 =
    // 55 characters, with nSeqEvento 1 becoming 001. Executar writes it into the event, since
    // Evento never sets it.
    EXPECT_EQ(inf.Id, QStringLiteral("ID110111") + Chave() + QStringLiteral("001"));

    const TRetInfEvento &r = cte.EventoCTe().Evento->GetItem(0)->RetInfEvento;
    EXPECT_EQ(r.cStat, 135);
    EXPECT_EQ(r.nProt, QStringLiteral("135250000000009"));
    // The service takes over the status of the single entry, in addition to the copy kept in the
    // event's return part.
    EXPECT_EQ(s.cStat, 135);
    // The receipt time shows that dhRegEvento is reformatted without conversion:
    // 2025-03-10T14:31:00-03:00 is logged as 10/03/2025 14:31:00, the local time of the answer
    // whatever the zone of the machine.
    EXPECT_TRUE(Log.join(QString()).contains(
        QStringLiteral("Versão Layout: 4.00 \r\nAmbiente: 2 \r\nVersão Aplicativo: SP-CTe-4 "
                       "\r\nStatus Código: 135 \r\n"
                       "Status Descrição: Evento registrado e vinculado a CT-e \r\n"
                       "Recebimento: 10/03/2025 14:31:00 \r\n")))
        << Log.join(u'|').toStdString();
    // The justification's "&" stays escaped: the processed event is well-formed.
    EXPECT_TRUE(r.XML.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                                "<procEventoCTe versao=\"4.00\"")));
    EXPECT_TRUE(r.XML.contains(QStringLiteral("Carga devolvida &amp; servico cancelado")));
    EXPECT_TRUE(BemFormado(r.XML)) << r.XML.toStdString();
    const QStringList arquivos = ArquivosEvento();
    ASSERT_EQ(arquivos.size(), 1);
    // NomeArquivo must be the full path of the file actually found on disk, not merely a proposed
    // name.
    EXPECT_EQ(r.NomeArquivo, arquivos.first());
    // The file name is the event's Id without its "ID" prefix, followed by the suffix of the
    // processed event.
    EXPECT_TRUE(r.NomeArquivo.endsWith(QStringLiteral("/110111") + Chave() +
                                       QStringLiteral("001-procEventoCTe.xml")));
    // The file is read back because the text in memory can be correct while the written bytes are
    // not, for example through a wrong encoding.
    QFile f(r.NomeArquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(BemFormado(QString::fromUtf8(f.readAll())));
}

TEST_F(EnvioEventoCTe, ServicoEEnvelopePorTipoEEstado)
{
    // Each row fixes the type, the configured state, the state inside the key, and the expected
    // address and envelope prefix. The first two rows differ only in type, which shows that 110113
    // goes to the RecepcaoEventoAN address under the same state. The first and third differ in
    // state, which changes both the address and the prefix, soap12 against soap.
    const struct
    {
        const char *codigo;
        const char *uf;
        int ufChave;
        const char *url;
        const char *envelope;
    } casos[] = {
        {"110111", "SP", 35, "https://127.0.0.1:9/h/evento", "<soap12:Envelope "},
        {"110113", "SP", 35, "https://127.0.0.1:9/h/an", "<soap12:Envelope "},
        {"110111", "MT", 51, "https://127.0.0.1:9/h/mt", "<soap:Envelope "},
    };
    ResponderRegistrado();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.codigo);
        // Without this the event of the previous row would stay first in the list, and the message
        // would carry it instead of the new one.
        cte.EventoCTe().Evento->Clear();
        cte.Configuracoes().WebServices().SetUF(QString::fromLatin1(c.uf));
        Evento(QString::fromLatin1(c.codigo), 1, Chave(c.ufChave));
        Urls.clear();
        Enviados.clear();
        ASSERT_TRUE(Servico().Executar()) << Servico().MensagemServico.toStdString();
        EXPECT_EQ(Urls.value(0), QString::fromLatin1(c.url));
        const QString enviado = Enviados.value(0);
        // 38 is the length of the XML declaration that opens the message, so the comparison starts
        // exactly at the envelope tag. A change to the declaration's text would shift this offset.
        EXPECT_EQ(enviado.mid(38, qstrlen(c.envelope)), QString::fromLatin1(c.envelope))
            << enviado.left(120).toStdString();
        // The search starts at the colon because the prefix before Body differs between the rows.
        EXPECT_TRUE(enviado.contains(QStringLiteral(":Body><cteDadosMsg xmlns=\"")));
    }
}

// Every detail group is written, signed and accepted by its schema (a failure would raise).
TEST_F(EnvioEventoCTe, CadaTipoValidadoContraSeusSchemas)
{
    ResponderRegistrado();
    for (const char *codigo : {"110110", "110111", "110113", "110160", "610110", "610111", "110170",
                               "110180", "110181", "110190", "110191", "110300", "110301"}) {
        SCOPED_TRACE(codigo);
        cte.EventoCTe().Evento->Clear();
        Evento(QString::fromLatin1(codigo));
        // From here to the end of the test failures come out as exceptions. The later blocks need
        // this too, since they examine the exception's type and message.
        Tratar = false;
        try {
            EXPECT_TRUE(Servico().Executar()) << Servico().MensagemServico.toStdString();
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
        // A status of 135 in the item also proves that the answer was paired with the event for
        // this type; an unpaired event would keep 0.
        EXPECT_EQ(cte.EventoCTe().Evento->GetItem(0)->RetInfEvento.cStat, 135);
    }

    EXPECT_TRUE(cte.ObterArquivoSchema(TServicoWebCTe::swRecepcaoEvento, 4.0)
                    .endsWith(QStringLiteral("/EventoCTe_v4.00.xsd")));

    // A fault in the message is caught by the message's schema, one in the detail group by the
    // group's.
    cte.EventoCTe().Evento->Clear();
    // The sequence 100 is refused by the message's schema. The error must name nSeqEvento, which
    // shows that this field and not some other fault stopped the event.
    Evento(QStringLiteral("110111"), 100);
    try {
        Servico().Executar();
        // Reached only when Executar does not throw, so a silently accepted event fails the test.
        // The same pattern is used in the two blocks below.
        ADD_FAILURE() << "sem exceção";
    } catch (const EFisCTeException &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("nSeqEvento")))
            << e.Message().toStdString();
    }
    cte.EventoCTe().Evento->Clear();
    // Five digits are too short for a protocol number. The field lies in the detail group, so the
    // expected message has the prefix that tells a detail failure from a failure of the whole
    // message.
    Evento(QStringLiteral("110111")).detEvento.nProt = QStringLiteral("12345");
    // The loop above has already recorded its successful sends. Emptying the list here makes both
    // isEmpty checks below meaningful: they prove that neither the bad protocol nor the
    // unsupported type reached the transmission.
    Enviados.clear();
    try {
        Servico().Executar();
        ADD_FAILURE() << "sem exceção";
    } catch (const EFisCTeException &e) {
        EXPECT_TRUE(
            e.Message().startsWith(QStringLiteral("Falha na validação dos dados do Evento: ")))
            << e.Message().toStdString();
    }
    EXPECT_TRUE(Enviados.isEmpty());

    // A type without a detail group is refused before sending.
    cte.EventoCTe().Evento->Clear();
    Evento(QStringLiteral("110112"));
    try {
        Servico().Executar();
        ADD_FAILURE() << "sem exceção";
    } catch (const EFisCTeException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Tipo de evento não suportado: 110112"));
    }
    EXPECT_TRUE(Enviados.isEmpty());
}

TEST_F(EnvioEventoCTe, RejeicaoEPareamentoDasRespostas)
{
    // A rejection of the whole message: the return parts stay untouched, false.
    Evento(QStringLiteral("110111"));
    // The entry matches the event in key, type and sequence, so the untouched return part below is
    // due to the status 573 and not to a failed pairing.
    Responder = [](const QString &) {
        return Resposta(Entrada(Chave(), QStringLiteral("110111"), 1, 573,
                                QStringLiteral("Rejeicao: Duplicidade de evento")));
    };
    ASSERT_FALSE(Servico().Executar());
    EXPECT_EQ(Servico().cStat, 573);
    EXPECT_EQ(Servico().MensagemServico, QStringLiteral("Rejeicao: Duplicidade de evento"));
    // Zero is the value of a return part that was never filled in. The rejection is available from
    // the service alone, through cStat and MensagemServico.
    EXPECT_EQ(cte.EventoCTe().Evento->GetItem(0)->RetInfEvento.cStat, 0);
    EXPECT_TRUE(cte.EventoCTe().Evento->GetItem(0)->RetInfEvento.nProt.isEmpty());

    // Two events of one key: only the one carried (and answered) gets the answer; saving off
    // writes no file but keeps the processed event.
    Evento(QStringLiteral("110110"), 2);
    ResponderRegistrado();
    ASSERT_TRUE(Servico().Executar()) << Servico().MensagemServico.toStdString();
    const TRetInfEvento &primeiro = cte.EventoCTe().Evento->GetItem(0)->RetInfEvento;
    const TRetInfEvento &segundo = cte.EventoCTe().Evento->GetItem(1)->RetInfEvento;
    EXPECT_EQ(primeiro.cStat, 135);
    EXPECT_FALSE(primeiro.XML.isEmpty());
    EXPECT_TRUE(primeiro.NomeArquivo.isEmpty());
    EXPECT_EQ(segundo.cStat, 0);
    EXPECT_TRUE(segundo.nProt.isEmpty());
    EXPECT_TRUE(segundo.XML.isEmpty());
    EXPECT_TRUE(ArquivosEvento().isEmpty());
}

} // namespace

namespace {

// The name of the result element is used for both the opening and the closing tag, so one helper
// serves several services. The content brings its own xmlns, as it belongs to another namespace
// than the wrapper.
QString EnvelopeResultado(const QString &resultado, const QString &conteudo)
{
    return QStringLiteral(
               "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
               "<soap12:Body><%1 xmlns=\"http://www.portalfiscal.inf.br/x/wsdl\">%2</%1>"
               "</soap12:Body></soap12:Envelope>")
        .arg(resultado, conteudo);
}

const QString kRetCadastro = QStringLiteral(
    "<retConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCons>"
    "<verAplic>MT-CAD</verAplic><cStat>111</cStat><xMotivo>Consulta cadastro com uma ocorrencia"
    "</xMotivo><UF>MT</UF><CNPJ>12345678000195</CNPJ><dhCons>2025-03-10T10:00:00-04:00</dhCons>"
    "<cUF>51</cUF><infCad><IE>111222333</IE><CNPJ>12345678000195</CNPJ><UF>MT</UF><cSit>1</cSit>"
    "<indCredNFe>1</indCredNFe><indCredCTe>4</indCredCTe><xNome>TRANSPORTES TESTE LTDA</xNome>"
    "</infCad></infCons></retConsCad>");

TEST_F(EnvioEventoCTe, ConsultaCadastroDeMatoGrossoEmbrulhadaECorpoRestaurado)
{
    // The address line is inserted just below its section header, because a line belongs to the
    // section above it. Appended at the end of the list, the SP address would fall into the MT
    // section, which comes last.
    QStringList &params = cte.Configuracoes().WebServices().Params;
    params.insert(params.indexOf(QStringLiteral("[CTe_MT_H]")) + 1,
                  QStringLiteral("CTeConsultaCadastro_4.00=https://127.0.0.1:9/h/cad-mt"));
    params.insert(params.indexOf(QStringLiteral("[CTe_SP_H]")) + 1,
                  QStringLiteral("CTeConsultaCadastro_4.00=https://127.0.0.1:9/h/cad-sp"));
    Responder = [](const QString &) {
        return EnvelopeResultado(QStringLiteral("consultaCadastro4Result"), kRetCadastro);
    };
    TCTeConsultaCadastro &s = cte.WebServices().ConsultaCadastro();
    // Lower case on purpose: the section lookup must still find CTe_MT_H, and the log must show
    // MT.
    s.UF = QStringLiteral("mt");
    s.CNPJ = QStringLiteral("12345678000195");
    // Taken before the first call as the reference value. Executar changes ElementoDados while it
    // wraps the request for MT, and the checks below require it to be back afterwards, on success
    // and on failure.
    const QString corpo = s.ElementoDados;
    ASSERT_TRUE(s.Executar()) << s.MensagemServico.toStdString();
    EXPECT_EQ(Urls.value(0), QStringLiteral("https://127.0.0.1:9/h/cad-mt"));
    EXPECT_EQ(Acoes.value(0), QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/"
                                             "CadConsultaCadastro4/consultaCadastro"));
    const QString enviado = Enviados.value(0);
    EXPECT_TRUE(enviado.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                                  "<soap12:Envelope ")));
    // The element appears twice, the outer one with the wsdl namespace and an inner one around
    // ConsCad. The closing tags checked next confirm that both are closed in order.
    EXPECT_TRUE(enviado.contains(
        QStringLiteral("<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                       "CadConsultaCadastro4\"><nfeDadosMsg><ConsCad ")))
        << enviado.toStdString();
    EXPECT_TRUE(enviado.contains(QStringLiteral("</ConsCad></nfeDadosMsg></nfeDadosMsg>")));
    EXPECT_FALSE(enviado.contains(QStringLiteral("Header")));
    EXPECT_EQ(s.cStat, 111);
    EXPECT_EQ(s.cUF, 51);
    EXPECT_EQ(s.RetConsCad().InfCad.Count(), 1);
    EXPECT_EQ(s.ElementoDados, corpo);
    EXPECT_TRUE(Log.join(QString()).contains(QStringLiteral("UF: MT \r\n")));

    // A failure (no answer) ends with the body element restored too.
    Responder = [](const QString &) { return QString(); };
    EXPECT_FALSE(s.Executar());
    EXPECT_EQ(s.ElementoDados, corpo);

    // Another state is sent without the extra wrapping.
    s.UF = QStringLiteral("SP");
    Enviados.clear();
    Responder = [](const QString &) {
        return EnvelopeResultado(QStringLiteral("consultaCadastro4Result"), kRetCadastro);
    };
    ASSERT_TRUE(s.Executar()) << s.MensagemServico.toStdString();
    // Urls still holds the MT calls, hence last(), whereas Enviados was emptied and is read from
    // the start.
    EXPECT_EQ(Urls.last(), QStringLiteral("https://127.0.0.1:9/h/cad-sp"));
    EXPECT_TRUE(Enviados.value(0).contains(QStringLiteral("CadConsultaCadastro4\"><ConsCad ")));
}

// Produces the content of a docZip element: the UTF-8 bytes of the XML, compressed with gzip and
// written as base64 text.
QString Zip(const QString &xml)
{
    return QString::fromLatin1(CompactarGzip(xml.toUtf8()).toBase64());
}

TEST_F(EnvioEventoCTe, DistribuicaoArquivaProcCTeEEventoMasNaoResumo)
{
    // Distribution is looked up in a section of its own, CTe_AN_H, although the configured state
    // is SP.
    cte.Configuracoes().WebServices().Params
        << QStringLiteral("[CTe_AN_H]")
        << QStringLiteral("CTeDistribuicaoDFe_1.00=https://127.0.0.1:9/h/dist");
    TArquivosConfCTe &arquivos = cte.Configuracoes().Arquivos();
    // SetUp switches saving off, so the archiving checked below needs this.
    arquivos.Salvar = true;
    arquivos.DownloadDFe.PathDownload = pasta.filePath(QStringLiteral("Download"));
    const QString chave = Chave();
    const QString resumo = QStringLiteral("<resCTe xmlns=\"%1\" versao=\"1.00\"><chCTe>%2</chCTe>"
                                          "<CNPJ>12345678000195</CNPJ><xNome>EMITENTE</xNome>"
                                          "<dhEmi>2025-03-01T10:00:00-03:00</dhEmi></resCTe>")
                               .arg(kNs, chave);
    // The key is used twice through %2, in the Id of infCte and in the protocol, so the two cannot
    // drift apart when the sample is edited.
    const QString proc =
        QStringLiteral("<cteProc xmlns=\"%1\" versao=\"4.00\"><CTe><infCte Id=\"CTe%2\" "
                       "versao=\"4.00\"><ide><dhEmi>2025-03-01T10:00:00-03:00</dhEmi></ide>"
                       "<emit><CNPJ>12345678000195</CNPJ><IE>111222333</IE>"
                       "<xNome>EMITENTE</xNome></emit></infCte></CTe><protCTe versao=\"4.00\">"
                       "<infProt><chCTe>%2</chCTe><cStat>100</cStat><nProt>135250000000001"
                       "</nProt></infProt></protCTe></cteProc>")
            .arg(kNs, chave);
    const QString evento =
        QStringLiteral("<procEventoCTe xmlns=\"%1\" versao=\"4.00\"><eventoCTe versao=\"4.00\">"
                       "<infEvento Id=\"%3\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb>"
                       "<CNPJ>12345678000195</CNPJ><chCTe>%2</chCTe>"
                       "<dhEvento>2025-03-10T14:30:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
                       "<nSeqEvento>1</nSeqEvento></infEvento></eventoCTe>"
                       "<retEventoCTe versao=\"4.00\"><infEvento><cStat>135</cStat>"
                       "<chCTe>%2</chCTe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
                       "</infEvento></retEventoCTe></procEventoCTe>")
            .arg(kNs, chave, QStringLiteral("ID110111") + chave + QStringLiteral("001"));
    // Three documents of different kinds come in one answer, each naming its schema and with NSU 1
    // to 3: a summary, a processed CT-e and a processed event. The order matters to the checks
    // below, which expect the summary at index 0 and the two saved names in the order of the
    // remaining documents.
    const QString resposta =
        QStringLiteral(
            "<retDistDFeInt xmlns=\"%1\" versao=\"1.00\"><tpAmb>2</tpAmb>"
            "<verAplic>AN-1</verAplic><cStat>138</cStat><xMotivo>Documento(s) "
            "localizado(s)</xMotivo><dhResp>2025-03-10T15:00:00-03:00</dhResp>"
            "<ultNSU>000000000000003</ultNSU><maxNSU>000000000000003</maxNSU>"
            "<loteDistDFeInt><docZip NSU=\"000000000000001\" schema=\"resCTe_v1.00.xsd\">"
            "%2</docZip><docZip NSU=\"000000000000002\" schema=\"procCTe_v4.00.xsd\">%3"
            "</docZip><docZip NSU=\"000000000000003\" "
            "schema=\"procEventoCTe_v4.00.xsd\">%4</docZip></loteDistDFeInt>"
            "</retDistDFeInt>")
            .arg(kNs, Zip(resumo), Zip(proc), Zip(evento));
    Responder = [resposta](const QString &) {
        return EnvelopeResultado(QStringLiteral("cteDistDFeInteresseResult"), resposta);
    };
    TDistribuicaoDFe &s = cte.WebServices().DistribuicaoDFe();
    // The number is given with punctuation, and the call must cope with that form as well as with
    // bare digits.
    s.CNPJCPF = QStringLiteral("12.345.678/0001-95");
    s.cUFAutor = 35;
    s.ultNSU = QStringLiteral("0");
    ASSERT_TRUE(s.Executar()) << s.MensagemServico.toStdString();
    EXPECT_EQ(Urls.value(0), QStringLiteral("https://127.0.0.1:9/h/dist"));
    EXPECT_TRUE(Acoes.value(0).endsWith(QStringLiteral("CTeDistribuicaoDFe/cteDistDFeInteresse")));
    EXPECT_TRUE(Enviados.value(0).contains(QStringLiteral("<cteDistDFeInteresse xmlns=")))
        << Enviados.value(0).toStdString();
    EXPECT_TRUE(Enviados.value(0).contains(QStringLiteral("<cteDadosMsg>")));
    EXPECT_EQ(s.RetDistDFeInt().docZip.Count(), 3);
    // An assertion that ends the test, because the lines below index the list directly.
    ASSERT_EQ(s.NomesArquivos.size(), 2) << s.NomesArquivos.join(u'\n').toStdString();
    // The CT-e is named by its key, while the event name adds type and sequence, so several events
    // of one key do not overwrite each other.
    EXPECT_TRUE(s.NomesArquivos[0].endsWith(u'/' + chave + QStringLiteral("-cte.xml")));
    EXPECT_TRUE(s.NomesArquivos[0].startsWith(pasta.filePath(QStringLiteral("Download"))));
    EXPECT_TRUE(QFile::exists(s.NomesArquivos[0]));
    EXPECT_TRUE(s.NomesArquivos[1].endsWith(QStringLiteral("110111") + chave +
                                            QStringLiteral("001-procEventoCTe.xml")))
        << s.NomesArquivos[1].toStdString();
    EXPECT_TRUE(QFile::exists(s.NomesArquivos[1]));
    // The summary got no name and no file.
    EXPECT_TRUE(s.RetDistDFeInt().docZip.Items(0)->NomeArq.isEmpty());
    QDirIterator it(pasta.filePath(QStringLiteral("Download")), QDir::Files,
                    QDirIterator::Subdirectories);
    // Counting the files on disk covers what the list of names cannot show: a summary written
    // without being reported would give 3 here.
    int arquivosGravados = 0;
    while (it.hasNext()) {
        it.next();
        ++arquivosGravados;
    }
    EXPECT_EQ(arquivosGravados, 2);

    // Nothing found: 137 is a success without documents.
    Responder = [](const QString &) {
        return EnvelopeResultado(
            QStringLiteral("cteDistDFeInteresseResult"),
            QStringLiteral("<retDistDFeInt xmlns=\"%1\" versao=\"1.00\"><tpAmb>2</tpAmb>"
                           "<verAplic>AN-1</verAplic><cStat>137</cStat><xMotivo>Nenhum documento "
                           "localizado</xMotivo><ultNSU>000000000000003</ultNSU>"
                           "<maxNSU>000000000000003</maxNSU></retDistDFeInt>")
                .arg(kNs));
    };
    ASSERT_TRUE(s.Executar());
    // The service is the same object that held two names after the previous call, so the list must
    // be emptied by a new call even when no document arrives.
    EXPECT_TRUE(s.NomesArquivos.isEmpty());
}

} // namespace

namespace {

// The event service against the tax-authority mock over TLS with the test client certificate.
class EventoCTeFisco : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The variable belongs to the whole process, so it is pointed at the current test's own
        // temporary folder each time the fixture is set up.
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        RegistrarPastaSchemas(PastaSchemasCTeTeste());
        const TTestPki &pki = PkiTeste();
        TConfiguracoesCTe &conf = cte.Configuracoes();
        conf.Geral().SetSSLLib(TSSLLib::libOpenSSL);
        conf.Certificados().SetArquivoPFX(pki.Pfx);
        conf.Certificados().SetSenha(QString::fromLatin1(TTestPki::Senha));
        conf.WebServices().SetUF(QStringLiteral("SP"));
        conf.WebServices().SetAmbiente(TFisTipoAmbiente::taHomologacao);
        conf.WebServices().SetTimeOut(2000);
        // The addresses come from the running mock, with one path per state. The path recorded by
        // the mock later tells which section the component chose.
        conf.WebServices().Params = QStringList{
            QStringLiteral("[CTe_SP_H]"),
            QStringLiteral("RecepcaoEvento_4.00=") + fisco.Url(QStringLiteral("/sp/evento")),
            QStringLiteral("[CTe_MT_H]"),
            QStringLiteral("RecepcaoEvento_4.00=") + fisco.Url(QStringLiteral("/mt/evento")),
        };
        conf.Arquivos().SetPathSalvar(pasta.filePath(QStringLiteral("Docs")));
        conf.Arquivos().SetPathSchemas(PastaSchemasCTeTeste());
        conf.Arquivos().Salvar = false;
        conf.Geral().Salvar = false;
        cte.SSL().SetPastaCA(pki.PastaCA);
        // Both paths share the one regras object. The tests change it after this registration and
        // rely on the service following the change.
        for (const QByteArray caminho : {"/sp/evento", "/mt/evento"})
            fisco.RegistrarServicoSoap(caminho, QString(), ServicoEventoCTe(regras));
    }

    TInfEvento &Cancelamento(int uf, int nSeq = 1)
    {
        // CNPJ and tpAmb are left unset, unlike in the other fixture, so the message that the mock
        // accepts also depends on what the component fills in. uf goes into the key and must agree
        // with the configured state, which the caller sets.
        TInfEvento &inf = cte.EventoCTe().Evento->New()->InfEvento;
        inf.chCTe = Chave(uf);
        inf.dhEvento = QDateTime(QDate(2025, 3, 10), QTime(14, 30));
        inf.tpEvento = TipoDoCodigo(QStringLiteral("110111"));
        inf.nSeqEvento = nSeq;
        inf.detEvento.nProt = QStringLiteral("135250000000001");
        inf.detEvento.xJust = QStringLiteral("Servico nao prestado & cancelado");
        return inf;
    }

    QTemporaryDir pasta;
    TTaxAuthorityMock fisco;
    TRegrasEventoCTe regras;
    TFiscoConsultasMock consultas{QString()};
    TFisCTe cte;
};

TEST_F(EventoCTeFisco, CancelamentoPorEstadoRejeicaoEDoisEventosDaChave)
{
    TCTeEnvEvento &s = cte.WebServices().EnvEvento();
    for (const int uf : {35, 51}) {
        SCOPED_TRACE(uf);
        cte.EventoCTe().Evento->Clear();
        // Derives the configured state from the code used in the key, 35 giving SP and 51 giving
        // MT, so the two stay in step.
        cte.Configuracoes().WebServices().SetUF(ConverteCodigoUFParaSigla(uf));
        Cancelamento(uf);
        ASSERT_TRUE(s.Executar()) << s.MensagemServico.toStdString();
        const TTaxAuthorityMock::TRequisicaoSoap &r = fisco.RequisicoesSoap.last();
        EXPECT_EQ(r.Caminho, uf == 51 ? QByteArray("/mt/evento") : QByteArray("/sp/evento"));
        EXPECT_TRUE(r.Dados.startsWith(QStringLiteral("<eventoCTe ")));
        const TRetInfEvento &ret = cte.EventoCTe().Evento->GetItem(0)->RetInfEvento;
        EXPECT_EQ(ret.cStat, 135);
        // The mock makes up the protocol number, so its length is checked instead of a fixed
        // value.
        EXPECT_EQ(ret.nProt.size(), 15);
        EXPECT_TRUE(BemFormado(ret.XML));
    }

    // A rejection of the key: the return part stays as it was.
    cte.EventoCTe().Evento->Clear();
    cte.Configuracoes().WebServices().SetUF(QStringLiteral("SP"));
    Cancelamento(35);
    // Makes the mock answer 573 for this key whatever the event. It has to be cleared before the
    // next block, which uses the same key and expects success.
    regras.StatusPorChave.insert(Chave(35), 573);
    EXPECT_FALSE(s.Executar());
    EXPECT_EQ(s.cStat, 573);
    EXPECT_EQ(cte.EventoCTe().Evento->GetItem(0)->RetInfEvento.cStat, 0);

    // The answer holds another event of the key first: each event takes only its own entry, and
    // the event the message did not carry none.
    regras.StatusPorChave.clear();
    regras.OutroEventoDaChave = true;
    cte.EventoCTe().Evento->Clear();
    Cancelamento(35, 1);
    // Filled with no more than its identity, because it is second in the list and never sent. It
    // is there to show that sharing the key does not earn it an answer.
    TInfEvento &outro = cte.EventoCTe().Evento->New()->InfEvento;
    outro.chCTe = Chave(35);
    outro.tpEvento = TipoDoCodigo(QStringLiteral("110110"));
    outro.nSeqEvento = 1;
    ASSERT_TRUE(s.Executar()) << s.MensagemServico.toStdString();
    // The service keeps both entries of the answer, including the one that the sent event must not
    // take.
    EXPECT_EQ(s.EventoRetorno().retEvento.Count(), 2);
    const TRetInfEvento &primeiro = cte.EventoCTe().Evento->GetItem(0)->RetInfEvento;
    EXPECT_EQ(primeiro.cStat, 135);
    // This is the protocol number the sent event must not end up with; taking the first entry of
    // the key would put it here.
    EXPECT_NE(primeiro.nProt, QStringLiteral("135259999999999"));
    EXPECT_EQ(cte.EventoCTe().Evento->GetItem(1)->RetInfEvento.cStat, 0);
    EXPECT_TRUE(cte.EventoCTe().Evento->GetItem(1)->RetInfEvento.nProt.isEmpty());
}

} // namespace

namespace {

// The register query and the distribution against the mock's register and distribution rules,
// put at CT-e paths.
TEST_F(EventoCTeFisco, ConsultaCadastroEDistribuicaoNoFisco)
{
    // Registered here and not in SetUp because no other test of the fixture uses these two
    // services. The lambdas capture the fixture to reach consultas, so data added to it below is
    // seen when the requests arrive.
    fisco.RegistrarServicoSoap(
        "/mt/cadastro", QString(),
        [this](const TTaxAuthorityMock::TRequisicaoSoap &r) { return consultas.Cadastro(r); });
    fisco.RegistrarServicoSoap(
        "/an/dist", QString(),
        [this](const TTaxAuthorityMock::TRequisicaoSoap &r) { return consultas.Distribuicao(r); });
    QStringList &params = cte.Configuracoes().WebServices().Params;
    params.insert(params.indexOf(QStringLiteral("[CTe_MT_H]")) + 1,
                  QStringLiteral("CTeConsultaCadastro_4.00=") +
                      fisco.Url(QStringLiteral("/mt/cadastro")));
    params << QStringLiteral("[CTe_AN_H]")
           << QStringLiteral("CTeDistribuicaoDFe_1.00=") + fisco.Url(QStringLiteral("/an/dist"));

    consultas.Cadastros.insert(QStringLiteral("12345678000195"), 1);
    TCTeConsultaCadastro &cad = cte.WebServices().ConsultaCadastro();
    cad.UF = QStringLiteral("MT");
    cad.CNPJ = QStringLiteral("12345678000195");
    const QString corpo = cad.ElementoDados;
    ASSERT_TRUE(cad.Executar()) << cad.MensagemServico.toStdString();
    EXPECT_EQ(cad.cStat, 111);
    EXPECT_EQ(cad.RetConsCad().InfCad.Count(), 1);
    // The request inside the extra nfeDadosMsg.
    const QString dados = fisco.RequisicoesSoap.last().Dados;
    // The space after nfeDadosMsg and the quote before ConsCad show that the element around the
    // request has attributes. Sent without the extra wrapping, the data received by the mock would
    // start with ConsCad.
    EXPECT_TRUE(dados.startsWith(QStringLiteral("<nfeDadosMsg ")) &&
                dados.contains(QStringLiteral("\"><ConsCad ")))
        << dados.toStdString();
    EXPECT_EQ(cad.ElementoDados, corpo);

    const QString chave = Chave(35);
    const QString proc =
        QStringLiteral("<cteProc xmlns=\"%1\" versao=\"4.00\"><CTe><infCte Id=\"CTe%2\" "
                       "versao=\"4.00\"><ide><dhEmi>2025-03-01T10:00:00-03:00</dhEmi></ide>"
                       "<emit><CNPJ>12345678000195</CNPJ><xNome>EMITENTE</xNome></emit></infCte>"
                       "</CTe><protCTe versao=\"4.00\"><infProt><chCTe>%2</chCTe><cStat>100"
                       "</cStat></infProt></protCTe></cteProc>")
            .arg(kNs, chave);
    const QString resumo = QStringLiteral("<resCTe xmlns=\"%1\" versao=\"1.00\"><chCTe>%2</chCTe>"
                                          "<CNPJ>12345678000195</CNPJ></resCTe>")
                               .arg(kNs, chave);
    // The first number of each row is the NSU. The summary has 1 and the CT-e 2, which makes 2 the
    // value to ask from when nothing more should come.
    consultas.Documentos = {{1, QStringLiteral("resCTe_v1.00.xsd"), resumo.toUtf8(), {}},
                            {2, QStringLiteral("procCTe_v4.00.xsd"), proc.toUtf8(), {}}};
    cte.Configuracoes().Arquivos().Salvar = true;
    TDistribuicaoDFe &dist = cte.WebServices().DistribuicaoDFe();
    dist.CNPJCPF = QStringLiteral("12345678000195");
    dist.cUFAutor = 35;
    dist.ultNSU = QStringLiteral("0");
    ASSERT_TRUE(dist.Executar()) << dist.MensagemServico.toStdString();
    EXPECT_EQ(fisco.RequisicoesSoap.last().Caminho, QByteArray("/an/dist"));
    EXPECT_EQ(dist.RetDistDFeInt().cStat, 138);
    EXPECT_EQ(dist.RetDistDFeInt().docZip.Count(), 2);
    // Two documents arrive but one name is kept: as in the canned test, the summary is not saved.
    ASSERT_EQ(dist.NomesArquivos.size(), 1);
    EXPECT_TRUE(dist.NomesArquivos[0].endsWith(chave + QStringLiteral("-cte.xml")));
    EXPECT_TRUE(QFile::exists(dist.NomesArquivos[0]));

    // Asked again from the last NSU: nothing more, 137.
    dist.ultNSU = QStringLiteral("2");
    ASSERT_TRUE(dist.Executar()) << dist.MensagemServico.toStdString();
    EXPECT_EQ(dist.RetDistDFeInt().cStat, 137);
    EXPECT_TRUE(dist.NomesArquivos.isEmpty());
}

// A processed event that cannot be saved (its folder included) makes the call false with the
// failure, the answer kept in the event.
TEST_F(EnvioEventoCTe, ProcEventoQueNaoPodeSerGravado)
{
    // An ordinary file takes the place of a parent folder: "bloqueio/eventos" cannot be created
    // while "bloqueio" is a file. This forces the failure without depending on permissions. The
    // file must really exist, hence the assertion; otherwise the folder would simply be created.
    QFile bloqueio(pasta.filePath(QStringLiteral("bloqueio")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    TArquivosConfCTe &arquivos = cte.Configuracoes().Arquivos();
    arquivos.SalvarEvento = true;
    arquivos.PathEvento = pasta.filePath(QStringLiteral("bloqueio/eventos"));
    Evento(QStringLiteral("110111"));
    ResponderRegistrado();
    // The authority has already registered the event at this point, so false means here that
    // saving failed, not that the event was refused. A caller has to look at the event's own cStat
    // to tell the two apart.
    EXPECT_FALSE(Servico().Executar());
    EXPECT_TRUE(Servico().MensagemServico.startsWith(QStringLiteral("Não foi possível criar")))
        << Servico().MensagemServico.toStdString();
    const TRetInfEvento &r = cte.EventoCTe().Evento->GetItem(0)->RetInfEvento;
    EXPECT_EQ(r.cStat, 135);
    // No name is reported for a file that was not written, while the XML stays in memory and can
    // still be saved by other means.
    EXPECT_TRUE(r.NomeArquivo.isEmpty());
    EXPECT_TRUE(BemFormado(r.XML));
}

} // namespace
