// The NF-e services case by case: the status service's envelope, reply and log; the batch limits
// and the checks before sending; the receipt's retries, rejections, digest mismatches and failed
// saves; the protocol query's key, cancellations, events and digests; the generic sender; the
// names of the saved request and reply files. Canned replies come through the component's
// transmission event; the others from the tax-authority mock.

#include "documents/nfe/tests/ServicosNFeTeste.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Root namespace of the canned replies, filled into each as the %1 argument.
const QString kNsNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// The component, the mock authority and the canned transport (Resposta, Enviados, Urls) come from
// the base fixture; this class adds just the builder of situation replies. Resposta is read when a
// send happens, so a test may change it after Enlatar() and the next Executar() gets the new text.
class ServicosNFe : public ServicosNFeTeste
{
protected:
    // The situation reply of a key: status, the authorisation protocol (when digVal is not
    // null), the events after it.
    static QString Situacao(const QString &chave, int cStat, const QString &digVal,
                            const QStringList &eventos = {})
    {
        // The protocol's own status is 100 and its number the same whatever cStat says, so a reply
        // with 101 still carries the authorisation. The test is isNull, not isEmpty: an empty
        // digVal gives a protocol with an empty digest, a null one gives no protocol at all. The
        // protocol and the events are joined on after the arg() calls, so a percent sign in them
        // is not taken for a marker.
        return QStringLiteral("<retConsSitNFe xmlns=\"%1\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                              "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>%2</cStat>"
                              "<xMotivo>Motivo %2</xMotivo><cUF>35</cUF>"
                              "<dhRecbto>2026-01-15T10:00:00-03:00</dhRecbto><chNFe>%3</chNFe>")
                   .arg(kNsNFe)
                   .arg(cStat)
                   .arg(chave) +
               (digVal.isNull() ? QString()
                                : TFiscoConsultasMock::ProtNFe(chave, 100, digVal,
                                                               QStringLiteral("135240000000555"))) +
               eventos.join(QString()) + QStringLiteral("</retConsSitNFe>");
    }
};

// Status --------------------------------------------------------------------------------------

TEST_F(ServicosNFe, StatusEnvelopeByLayoutReplyAndLog)
{
    // Layout 3.10 asks for its own address in the table.
    QStringList &params = nfe.Configuracoes().WebServices().Params;
    // The entry goes directly below the section's heading, because a key belongs to the heading
    // above it. Without the heading indexOf gives -1 and the entry would land at index 0, outside
    // the section.
    params.insert(params.indexOf(QStringLiteral("[NFe_SP_H]")) + 1,
                  QStringLiteral("NfeStatusServico_3.10=https://127.0.0.1:9/ws/status310"));
    // The reply says 4.00 for both layouts tested, so what changes between the cases is the
    // request. The text is kept in a variable because it is also parsed on its own further down.
    const QString ret = QStringLiteral("<retConsStatServ xmlns=\"%1\" versao=\"4.00\"><tpAmb>2"
                                       "</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>107"
                                       "</cStat><xMotivo>Servico em Operacao</xMotivo><cUF>35"
                                       "</cUF><dhRecbto>2026-01-15T10:00:00-03:00</dhRecbto>"
                                       "<tMed>3</tMed></retConsStatServ>")
                            .arg(kNsNFe);
    Resposta = EnvelopeRespostaNFe(ret);
    Enlatar();
    TomarLog();
    // With this on, the reply's tMed sets the wait before the receipt query: 3 seconds become the
    // 3000 ms checked after the loop.
    nfe.Configuracoes().WebServices().AjustaAguardaConsultaRet = true;
    TNFeStatusServico &status = nfe.WebServices().StatusServico();
    const struct
    {
        TfisVersaoDF versao;
        const char *cabecalho; // empty: no header
    } casos[] = {
        {TfisVersaoDF::ve400, ""},
        {TfisVersaoDF::ve310,
         "<soap12:Header><nfeCabecMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
         "NfeStatusServico2\"><cUF>35</cUF><versaoDados>3.10</versaoDados></nfeCabecMsg>"
         "</soap12:Header>"},
    };
    // The order of the cases matters: layout 3.10 runs last, so that Urls.last() after the loop is
    // the address inserted above.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.cabecalho);
        nfe.Configuracoes().Geral().SetVersaoDF(c.versao);
        ASSERT_TRUE(status.Executar());
        // An empty string starts with its terminating zero, so this is false for layout 4.00 and
        // the absence of a header is checked instead.
        if (*c.cabecalho) {
            EXPECT_TRUE(Enviados.last().contains(QString::fromUtf8(c.cabecalho)))
                << Enviados.last().toStdString();
        } else {
            // The bare word is searched for, so a header under whatever prefix would be found.
            EXPECT_FALSE(Enviados.last().contains(QStringLiteral("Header")));
        }
    }
    EXPECT_EQ(Urls.last(), QStringLiteral("https://127.0.0.1:9/ws/status310"));
    EXPECT_EQ(status.MensagemServico, QStringLiteral("Servico em Operacao\r\n"));
    EXPECT_EQ(nfe.Configuracoes().WebServices().AguardarConsultaRet, 3000u);
    // The received time as the authority sent it.
    TRetConsStatServ direta{QString()};
    // The same reply is parsed directly and its time taken as the expected value, here and in the
    // log text. The test thus holds however the parser represents the -03:00 offset.
    direta.XmlRetorno = ret;
    ASSERT_TRUE(direta.LerXml());
    EXPECT_EQ(status.dhRecbto, direta.dhRecbto);
    // contains() on the list compares whole entries, so the log must hold exactly this text as one
    // entry. Fields the reply does not bring, such as Retorno and Observação, keep their line with
    // an empty value.
    EXPECT_TRUE(Log.contains(
        QStringLiteral("Versão Layout: 4.00 \r\nAmbiente: 2\r\nVersão Aplicativo: SP_NFE_PL009_V4 "
                       "\r\nStatus Código: 107\r\nStatus Descrição: Servico em Operacao\r\nUF: SP"
                       "\r\nRecebimento: %1\r\nTempo Médio: 3\r\nRetorno: \r\nObservação: \r\n")
            .arg(direta.dhRecbto.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")))))
        << Log.join(u'|').toStdString();

    // The contingency authority's section.
    nfe.Configuracoes().Geral().SetVersaoDF(TfisVersaoDF::ve400);
    nfe.Configuracoes().Geral().SetFormaEmissao(TFisTipoEmissao::teSVCAN);
    ASSERT_TRUE(status.Executar());
    EXPECT_TRUE(Urls.last().contains(QStringLiteral("/svc-an/ws/NFeStatusServico4")));

    // An empty result: the raw reply follows the message; the Status is back to idle.
    nfe.OnGerarLog = nullptr;
    // The envelope is well formed but has nothing inside. With the log handler removed the failure
    // comes out as an exception, whose text ends with the envelope exactly as received.
    Resposta = EnvelopeRespostaNFe(QString());
    try {
        status.Executar();
        ADD_FAILURE();
    } catch (const EFisDFeException &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Erro ao obter resposta do webservice.\r\n") + Resposta);
    }
    EXPECT_EQ(nfe.Status(), TEstadoServicoNFe::stIdle);
}

// Batch sending -------------------------------------------------------------------------------

TEST_F(ServicosNFe, BatchLimitsAndChecksStopTheSend)
{
    TNFeRecepcao &enviar = nfe.WebServices().Enviar();
    enviar.Lote = QStringLiteral("1");
    // Each case is one note above its model's limit: 51 against 50 for NF-e, 2 against 1 for
    // NFC-e.
    const struct
    {
        bool nfce;
        int notas;
        const char *mensagem;
    } casos[] = {
        {false, 51,
         "ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: 51"},
        {true, 2,
         "ERRO: Conjunto de NFC-e transmitidas (máximo de 1 NFC-e) excedido. Quantidade atual: 2"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensagem);
        nfe.Configuracoes().Geral().SetModeloDF(c.nfce ? TfisModeloDF::moNFCe
                                                       : TfisModeloDF::moNFe);
        nfe.NotasFiscais().Clear();
        // The notes are added blank. The count is what gets refused, so they need neither data nor
        // a signature.
        for (int i = 0; i < c.notas; ++i)
            nfe.NotasFiscais().Add();
        // The previous pass left a log handler installed by TomarLog(). If it stayed, Executar()
        // would return false instead of throwing and the second case would end in ADD_FAILURE.
        nfe.OnGerarLog = nullptr;
        try {
            enviar.Executar();
            ADD_FAILURE();
        } catch (const EFisDFeException &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.mensagem));
        }
        // Also when the log handler takes the message, nothing is sent.
        TomarLog();
        // With a handler installed the same failure becomes a false result, and its text is read
        // from MensagemServico instead of the exception.
        EXPECT_FALSE(enviar.Executar());
        EXPECT_EQ(enviar.MensagemServico, QString::fromUtf8(c.mensagem));
    }
    // Covers the four attempts above, two cases each tried without and with the log handler: none
    // got as far as the mock.
    EXPECT_TRUE(fisco.RequisicoesSoap.isEmpty());

    // Fifty notes are sent; above 500 Kbytes the batch is not.
    nfe.OnGerarLog = nullptr;
    // The loop ended on the NFC-e model, whose limit is one note; the fifty below need the NF-e
    // model back.
    nfe.Configuracoes().Geral().SetModeloDF(TfisModeloDF::moNFe);
    nfe.NotasFiscais().Clear();
    // One note is built and signed, then copied as text, which spares signing fifty.
    NotaFiscal &modelo = *nfe.NotasFiscais().Add();
    PrepararNFeRegimeNormal(modelo.NFe(), 1);
    modelo.NFe().emit.CNPJCPF = QString::fromLatin1(TTestPki::Cnpj);
    modelo.Assinar();
    const QString assinado = modelo.XMLDocumento();
    const QString chave = modelo.ChaveAcesso();
    QString cinquenta;
    // Characters 25 to 33 of the 44-digit key hold the note's number, so i = 7 puts 000000007
    // there; the digits before and after stay the model's. QString(assinado) makes a copy because
    // replace() changes the string it is called on, at every place where the key occurs.
    for (int i = 1; i <= 50; ++i) // keys of their own (the batch's Ids are unique)
        cinquenta += QString(assinado).replace(
            chave,
            chave.left(25) + QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0')) + chave.mid(34));
    nfe.NotasFiscais().Clear();
    // The fifty documents stand one after another in a single string; the count below confirms
    // that each became a note.
    nfe.NotasFiscais().LoadFromString(cinquenta, false);
    ASSERT_EQ(nfe.NotasFiscais().Count(), 50);
    EXPECT_TRUE(enviar.Executar()) << enviar.MensagemServico.toStdString();
    EXPECT_EQ(Pedidos(TFiscoConsultasMock::CaminhoAutorizacao).size(), 1);

    // The first note is rebuilt in place, so the list still holds fifty and passes the count
    // check. What stops this batch is its size alone.
    NotaFiscal &grande = *nfe.NotasFiscais().Items(0);
    PrepararNFeRegimeNormal(grande.NFe(), 600);
    grande.NFe().emit.CNPJCPF = QString::fromLatin1(TTestPki::Cnpj);
    grande.Assinar();
    TomarLog();
    EXPECT_FALSE(enviar.Executar());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Tamanho do XML de Dados superior a 500 Kbytes. "
                                                  "Tamanho atual: \\d+ Kbytes$"))
                    .match(enviar.MensagemServico)
                    .hasMatch())
        << enviar.MensagemServico.toStdString();
    // Still one request: the batch of fifty. The oversized one was stopped before transmission.
    EXPECT_EQ(Pedidos(TFiscoConsultasMock::CaminhoAutorizacao).size(), 1);

    // The first note's environment must be the configured one.
    nfe.OnGerarLog = nullptr;
    nfe.NotasFiscais().Clear();
    NovaNota(1);
    // The environment is changed after the note has been built and signed, so the note's tpAmb and
    // the configuration now disagree.
    nfe.Configuracoes().WebServices().SetAmbiente(TFisTipoAmbiente::taProducao);
    try {
        enviar.Executar();
        ADD_FAILURE();
    } catch (const EFisNFeException &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                                 "(Configuracoes.WebServices.Ambiente)"));
    }
    EXPECT_EQ(Pedidos(TFiscoConsultasMock::CaminhoAutorizacao).size(), 1);
}

// Receipt -------------------------------------------------------------------------------------

TEST_F(ServicosNFe, ReceiptRetriesRejectionsAndTheSingleQuery)
{
    // These two notes stay in the list for the whole test. Their keys tell the mock which status
    // to answer for each, and the last check relies on the status left in the first.
    const QString k1 = NovaNota(1).ChaveAcesso();
    const QString k2 = NovaNota(2).ChaveAcesso();
    TWebServicesConf &ws = nfe.Configuracoes().WebServices();
    ws.SetTentativas(5);
    ws.SetIntervaloTentativas(200); // stored as 1000

    // Always in processing: six queries, the interval between them, false.
    consultas.PollsEmProcessamento = 100;
    TRetRecepcaoSemEspera retorno(nfe, nfe.NotasFiscais());
    EXPECT_FALSE(EnviarERetornar(retorno));
    EXPECT_EQ(retorno.cStat, 105);
    EXPECT_EQ(Pedidos(TFiscoConsultasMock::CaminhoRetAutorizacao).size(), 6);
    // One entry for each query: 0 before the first, which has no initial wait configured, then one
    // interval before each of the five retries. The value 1000 also shows that the 200 asked for
    // was raised.
    EXPECT_EQ(retorno.Esperas, (QList<int>{0, 1000, 1000, 1000, 1000, 1000}));

    // Every protocol a rejection: false and each note listed.
    consultas.PollsEmProcessamento = 0;
    consultas.StatusPorChave[k1] = 539;
    consultas.StatusPorChave[k2] = 539;
    EXPECT_FALSE(EnviarERetornar(retorno));
    // The message opens with the reason of the reply's first protocol, and the list follows it
    // with no separator. Each line of the list is number->status-reason.
    EXPECT_EQ(retorno.MensagemServico,
              QStringLiteral("Rejeicao: codigo 539Nota(s) não confirmadas:\r\n"
                             "1->539-Rejeicao: codigo 539\r\n2->539-Rejeicao: codigo 539\r\n"));

    // The single query reports 104 and touches no note.
    consultas.StatusPorChave.clear();
    TNFeRecepcao &enviar = nfe.WebServices().Enviar();
    ASSERT_TRUE(enviar.Executar());
    TNFeRecibo &recibo = nfe.WebServices().ConsultaRecibo();
    recibo.Recibo = enviar.Recibo;
    EXPECT_TRUE(recibo.Executar());
    EXPECT_EQ(recibo.cStat, 104);
    EXPECT_EQ(recibo.Resposta().ProtDFe.Count(), 2);
    // 539 is what the earlier receipt query left in the note. The rejections have since been
    // cleared in the mock, so applying the new protocols would have changed this value.
    EXPECT_EQ(nfe.NotasFiscais().Items(0)->StatusProtocolo(), 539);
}

// The mismatch is raised once the whole reply has been gone through, not at the note where it is
// found. The test shows this by spoiling the first note: the second, which comes after it, must
// still be confirmed and saved.
TEST_F(ServicosNFe, DigestMismatchAfterEveryOtherProtocolAndFailedSaves)
{
    nfe.Configuracoes().Arquivos().Salvar = true;
    NotaFiscal &a = NovaNota(1);
    NotaFiscal &b = NovaNota(2);
    TNFeRecepcao &enviar = nfe.WebServices().Enviar();
    enviar.Lote = QStringLiteral("1");
    ASSERT_TRUE(enviar.Executar());
    // The first note's digest no longer matches what the authority received.
    a.NFe().Signature.DigestValue = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    TRetRecepcaoSemEspera retorno(nfe, nfe.NotasFiscais());
    // The send and the query are done separately here, not through EnviarERetornar, because the
    // digest has to change between them. The receipt therefore has to be handed over by hand.
    retorno.Recibo = enviar.Recibo;
    try {
        retorno.Executar();
        ADD_FAILURE();
    } catch (const EFisNFeException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("DigestValue do documento ") + a.ChaveAcesso() +
                                   QStringLiteral(" não confere."));
    }
    EXPECT_FALSE(a.Confirmada());
    EXPECT_TRUE(b.Confirmada());
    EXPECT_TRUE(QFile::exists(b.CalcularNomeArquivoCompleto()));

    // A save that fails is no success, also when the log handler takes the failure.
    nfe.NotasFiscais().Clear();
    NotaFiscal &c = NovaNota(3);
    // A folder where the file goes (signing saved the signed note there).
    ASSERT_TRUE(QFile::remove(c.CalcularNomeArquivoCompleto()));
    // A folder with the file's own name makes opening it for writing fail whatever rights the test
    // runs with, which a read-only folder would not ensure.
    ASSERT_TRUE(QDir().mkpath(c.CalcularNomeArquivoCompleto()));
    TomarLog();
    TRetRecepcaoSemEspera outro(nfe, nfe.NotasFiscais());
    EXPECT_FALSE(EnviarERetornar(outro));
    // The protocol stays applied to the note in memory although its file could not be written, so
    // a false result does not mean that the note was refused.
    EXPECT_TRUE(c.Confirmada());
    EXPECT_TRUE(outro.MensagemServico.contains(QStringLiteral("Não foi possível gravar")))
        << outro.MensagemServico.toStdString();
}

// A note read from disk has two destinations once authorised: the file it came from and the name
// calculated from its data. Both must hold the nfeProc, and NomeArq ends up as the calculated
// name.
TEST_F(ServicosNFe, NoteLoadedFromAFileIsSavedOverItAndUnderItsDefaultName)
{
    nfe.Configuracoes().Arquivos().Salvar = true;
    const QString assinado = NovaNota(4).XMLDocumento();
    const QString arquivo = pasta.path() + QStringLiteral("/entrada/nota.xml");
    QDir().mkpath(pasta.path() + QStringLiteral("/entrada"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(assinado.toUtf8());
    // QFile buffers what is written; closing it puts the whole text on disk before LoadFromFile
    // reads it.
    f.close();
    nfe.NotasFiscais().Clear();
    ASSERT_TRUE(nfe.NotasFiscais().LoadFromFile(arquivo, false));
    NotaFiscal &nota = *nfe.NotasFiscais().Items(0);
    TRetRecepcaoSemEspera retorno(nfe, nfe.NotasFiscais());
    ASSERT_TRUE(EnviarERetornar(retorno)) << retorno.MensagemServico.toStdString();
    for (const QString &nome : {arquivo, nota.CalcularNomeArquivoCompleto()}) {
        QFile g(nome);
        ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << nome.toStdString();
        EXPECT_TRUE(g.readAll().contains("<nfeProc")) << nome.toStdString();
    }
    EXPECT_EQ(nota.NomeArq, nota.CalcularNomeArquivoCompleto());
}

// Protocol query ------------------------------------------------------------------------------

TEST_F(ServicosNFe, QueryKeyAndNotesOutsideTheList)
{
    NotaFiscal &nota = NovaNota(1);
    const QString chave = nota.ChaveAcesso();
    TNFeConsulta &consulta = nfe.WebServices().Consulta();
    consulta.SetChaveAcesso(QStringLiteral("NFe") + chave);
    EXPECT_EQ(consulta.ChaveAcesso(), chave);
    QString errada = chave;
    // Index 43 is the last of the 44 digits, the check digit. Adding 1 modulo 10 gives a different
    // digit in every case (9 becomes 0), so the key is wrong in that digit alone.
    errada[43] = QChar(u'0' + (errada[43].digitValue() + 1) % 10);
    for (const QString &invalida : {errada, QStringLiteral("NFe123"), QString()}) {
        try {
            consulta.SetChaveAcesso(invalida);
            ADD_FAILURE() << invalida.toStdString();
        } catch (const EFisNFeException &e) {
            // The message quotes the argument as it was given, prefix included: "NFe123", not
            // "123".
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Chave \"") + invalida + QStringLiteral("\" inválida."));
        }
        // A refused key leaves the earlier one in place, so the query below still asks for the
        // valid key.
        EXPECT_EQ(consulta.ChaveAcesso(), chave);
    }

    // Unknown to the authority: false, the note untouched.
    const QString antes = nota.XMLDocumento();
    // The note was signed but not sent, so the mock has no record of its key and answers 217.
    EXPECT_FALSE(consulta.Executar());
    EXPECT_EQ(consulta.cStat, 217);
    EXPECT_EQ(nota.XMLDocumento(), antes);
    EXPECT_EQ(nota.StatusProtocolo(), 0);
    EXPECT_EQ(fisco.RequisicoesSoap.last().Caminho, TFiscoConsultasMock::CaminhoConsultaProtocolo);
}

// The reply has status 101, the authorisation protocol and two events, 110110 and then the
// cancellation 110111. AtualizarXMLCancelado decides which protocol the note receives: off, it
// keeps the authorisation (number ending in 555, status 100); on, it takes the cancellation
// (ending in 901, status 101). The service's own fields report the cancellation both ways.
TEST_F(ServicosNFe, QueryOfANoteCancelledByEvent)
{
    TConfiguracoesNFe &conf = nfe.Configuracoes();
    conf.Arquivos().Salvar = true;
    conf.Arquivos().SalvarEvento = true;
    NotaFiscal &nota = NovaNota(1);
    const QString chave = nota.ChaveAcesso();
    const QString assinado = nota.XMLDocumento();
    const QString digest = nota.NFe().Signature.DigestValue;
    Resposta = EnvelopeRespostaNFe(
        Situacao(chave, 101, digest,
                 {TFiscoConsultasMock::ProcEventoNFe(chave, QStringLiteral("110110"), 1, QString()),
                  TFiscoConsultasMock::ProcEventoNFe(chave, QStringLiteral("110111"), 1,
                                                     QStringLiteral("135240000000555"))}));
    Enlatar();
    TNFeConsulta &consulta = nfe.WebServices().Consulta();
    consulta.SetChaveAcesso(chave);
    consulta.SepararEventos = true;

    // The pass with true comes last because the checks after the loop need the note as cancelled.
    for (const bool atualizar : {false, true}) {
        SCOPED_TRACE(atualizar);
        conf.Geral().AtualizarXMLCancelado = atualizar;
        // Back to the signed XML without a protocol, so that the second pass does not start from
        // the result of the first.
        nota.SetXMLDocumento(assinado);
        ASSERT_TRUE(consulta.Executar()) << consulta.MensagemServico.toStdString();
        EXPECT_EQ(consulta.cStat, 101);
        EXPECT_EQ(consulta.Protocolo, QStringLiteral("135240000000901")); // the cancellation's
        // This is the date of the cancellation event, not the 2026-01-15 in the reply's own
        // dhRecbto.
        EXPECT_EQ(consulta.dhRecbto.date(), QDate(2024, 12, 11));
        // The cancellation came as an event and the reply has no separate cancellation result, so
        // this part stays at zero.
        EXPECT_EQ(consulta.retCancNFe().cStat, 0);
        EXPECT_EQ(consulta.procEventoNFe().Count(), 2);
        EXPECT_EQ(consulta.protNFe().nProt, QStringLiteral("135240000000555"));
        EXPECT_EQ(nota.NFe().procNFe.nProt, atualizar ? QStringLiteral("135240000000901")
                                                      : QStringLiteral("135240000000555"));
        EXPECT_EQ(nota.StatusProtocolo(), atualizar ? 101 : 100);
        EXPECT_TRUE(nota.XMLDocumento().contains(QStringLiteral("<nfeProc")));
        EXPECT_TRUE(consulta.XmlNFeDFe.startsWith(
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFeDFe><procNFe "
                           "versao=\"4.00\"><NFe ")))
            << consulta.XmlNFeDFe.left(200).toStdString();
        // The space after the name limits the count to opening tags that have attributes; closing
        // tags are not counted.
        EXPECT_EQ(consulta.XmlNFeDFe.count(QStringLiteral("<procEventoNFe ")), 2);
    }
    if (!conf.Geral().AtualizarXMLCancelado)
        return;
    // The reason comes from the head of the situation reply, where Situacao writes "Motivo" and
    // the status.
    EXPECT_EQ(nota.NFe().procNFe.xMotivo, QStringLiteral("Motivo 101"));

    // The files: the note, its NFeDFe, and each event in the event folder under its Id's digits.
    const QString pastaNota = QFileInfo(nota.CalcularNomeArquivoCompleto()).absolutePath();
    EXPECT_TRUE(QFile::exists(pastaNota + u'/' + chave + QStringLiteral("-NFeDFe.xml")));
    const QStringList eventos = Arquivos(conf.Arquivos().PathEvento);
    ASSERT_EQ(eventos.size(), 2) << eventos.join(u' ').toStdString();
    for (const char *tipo : {"110110", "110111"}) {
        // The name is the event's type, the 44-digit key and the sequence number in two digits:
        // the event's Id without its letters.
        const QString nome =
            QString::fromLatin1(tipo) + chave + QStringLiteral("01-procEventoNFe.xml");
        // Arquivos returns paths relative to the folder it is given, so just the file name is
        // compared and subfolders make no difference.
        const auto achado = std::find_if(eventos.begin(), eventos.end(), [&](const QString &e) {
            return QFileInfo(e).fileName() == nome;
        });
        ASSERT_NE(achado, eventos.end()) << nome.toStdString();
        QFile f(conf.Arquivos().PathEvento + u'/' + *achado);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().contains("<procEventoNFe versao=\"1.00\" "
                                         "xmlns=\"http://www.portalfiscal.inf.br/nfe\">"));
    }

    // An Id with path characters names no file outside the event folder.
    Resposta.replace(QStringLiteral("Id=\"ID110110"), QStringLiteral("Id=\"ID../../110110"));
    ASSERT_TRUE(consulta.Executar());
    // The whole test folder is searched, not just the event folder, so an event file that had
    // climbed out into a neighbouring folder would be seen.
    for (const QString &e : Arquivos(pasta.path())) {
        if (e.endsWith(QStringLiteral("-procEventoNFe.xml"))) {
            EXPECT_TRUE(e.startsWith(QStringLiteral("eventos/"))) << e.toStdString();
        }
    }

    // An event folder that cannot be made is a failed save, reported like the others: false with
    // the failure, the note's protocol applied all the same.
    QFile bloqueio(pasta.filePath(QStringLiteral("bloqueio")));
    // An ordinary file takes the name that the path below uses as a folder, so creating anything
    // under it fails whatever the rights.
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    const QString pastaEventos = conf.Arquivos().PathEvento;
    conf.Arquivos().PathEvento = pasta.filePath(QStringLiteral("bloqueio/eventos"));
    TomarLog();
    nota.SetXMLDocumento(assinado);
    // TomarLog() above turns the failed save into a false result; without a handler it would be an
    // exception.
    EXPECT_FALSE(consulta.Executar());
    EXPECT_TRUE(
        consulta.MensagemServico.startsWith(QStringLiteral("Não foi possível criar a pasta")))
        << consulta.MensagemServico.toStdString();
    EXPECT_EQ(nota.StatusProtocolo(), 101);
    conf.Arquivos().PathEvento = pastaEventos;

    // Without events there is no NFeDFe.
    Resposta = EnvelopeRespostaNFe(Situacao(chave, 100, digest));
    ASSERT_TRUE(consulta.Executar());
    // The same service object held the NFeDFe of the earlier queries, so this also shows that the
    // text is cleared when a reply has no events.
    EXPECT_EQ(consulta.XmlNFeDFe, QString());
}

// The four cases: a digest missing in the reply, one missing in the note, two that differ only in
// letter case, and two that really differ. Only the last raises.
TEST_F(ServicosNFe, QueryDigestIsComparedOnlyWhenBothSidesHaveOne)
{
    NotaFiscal &nota = NovaNota(1);
    const QString chave = nota.ChaveAcesso();
    const QString assinado = nota.XMLDocumento();
    Enlatar();
    TNFeConsulta &consulta = nfe.WebServices().Consulta();
    consulta.SetChaveAcesso(chave);
    const struct
    {
        const char *daNota;
        const char *daResposta;
        bool levanta;
    } casos[] = {
        {"QUJD", "", false},
        {"", "QUJD", false},
        {"QUJD", "qujd", false},
        {"QUJD", "WFla", true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.daNota) + "/" + c.daResposta);
        nota.SetXMLDocumento(assinado);
        // The status is put back to zero by hand, so the 100 or the 0 checked below is the result
        // of this pass and not of the one before.
        nota.NFe().procNFe.cStat = 0;
        nota.NFe().Signature.DigestValue = QString::fromLatin1(c.daNota);
        // fromLatin1 of "" is empty but not null, so Situacao still writes a protocol, with an
        // empty digest. That is the case meant by the first row.
        Resposta = EnvelopeRespostaNFe(Situacao(chave, 100, QString::fromLatin1(c.daResposta)));
        if (!c.levanta) {
            EXPECT_TRUE(consulta.Executar());
            EXPECT_EQ(nota.StatusProtocolo(), 100);
            continue;
        }
        try {
            consulta.Executar();
            ADD_FAILURE();
        } catch (const EFisNFeException &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("DigestValue do documento ") + chave +
                                       QStringLiteral(" não confere."));
        }
        // The mismatch is found before the protocol is applied: the XML is still the signed one
        // and the status is still zero.
        EXPECT_EQ(nota.XMLDocumento(), assinado);
        EXPECT_EQ(nota.StatusProtocolo(), 0);
    }
}

// Generic sender and file names ------------------------------------------------------------------

TEST_F(ServicosNFe, GenericSenderVersionStatusAndEmptyBody)
{
    QList<TEstadoServicoNFe> estados;
    // Records the component's status at each change. The list is compared before the failing sends
    // further down, which could add entries of their own.
    nfe.OnStatusChange = [&](QObject *) { estados.append(nfe.Status()); };
    Resposta =
        QStringLiteral("<S:Envelope xmlns:S=\"http://www.w3.org/2003/05/soap-envelope\">"
                       "<S:Body><retorno versao=\"1.00\">ok</retorno></S:Body></S:Envelope>");
    Enlatar();
    TNFeEnvioWebService &envio = nfe.WebServices().EnvioWebService();
    envio.URLEnvio = QStringLiteral("https://127.0.0.1:9/generico");
    envio.SoapAction = QStringLiteral("http://exemplo/acao");
    envio.DadosEnvio = QStringLiteral("<pedido versao=\"4.00\"><x>1</x></pedido>");
    EXPECT_TRUE(envio.Executar());
    // The version is taken from the root element of the data sent. The reply's root says 1.00, so
    // the two cannot be confused here.
    EXPECT_EQ(envio.VersaoEnvio, QStringLiteral("4.00"));
    EXPECT_EQ(envio.RespostaServico, QStringLiteral("<retorno versao=\"1.00\">ok</retorno>"));
    // The generic sender uses the SOAP action as the namespace of nfeDadosMsg, with the data
    // placed inside unchanged.
    EXPECT_TRUE(Enviados.last().contains(QStringLiteral(
        "<nfeDadosMsg xmlns=\"http://exemplo/acao\"><pedido versao=\"4.00\"><x>1</x></pedido>")));
    EXPECT_EQ(estados, (QList<TEstadoServicoNFe>{TEstadoServicoNFe::stEnvioWebService,
                                                 TEstadoServicoNFe::stIdle}));

    // A self-closed Body leaves no content to extract, and the generic sender reports that with
    // the same message as the status service.
    Resposta =
        QStringLiteral("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
                       "<soap:Body/></soap:Envelope>");
    try {
        envio.Executar();
        ADD_FAILURE();
    } catch (const EFisDFeException &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Erro ao obter resposta do webservice.\r\n") + Resposta);
    }
    envio.URLEnvio.clear();
    try {
        envio.Executar();
        ADD_FAILURE();
    } catch (const EFisDFeException &e) {
        // With no address the send stops before transmission, and the message names the service's
        // class.
        EXPECT_EQ(e.Message(), QStringLiteral("URL não definida para: TNFeEnvioWebService"));
    }
}

TEST_F(ServicosNFe, SavedFilesAreNeverOverwrittenAndNamedByDigits)
{
    TConfiguracoesNFe &conf = nfe.Configuracoes();
    conf.Geral().Salvar = true;
    TNFeStatusServico &status = nfe.WebServices().StatusServico();
    ASSERT_TRUE(status.Executar());
    // The second run follows at once and may well calculate the same name as the first; both pairs
    // of files must exist afterwards.
    ASSERT_TRUE(status.Executar());
    const QString docs = pasta.path() + QStringLiteral("/docs");
    EXPECT_EQ(Arquivos(docs).filter(QStringLiteral("-ped-sta.xml")).size(), 2)
        << Arquivos(docs).join(u' ').toStdString();
    // The anchors keep out the "-ped-sta.xml" requests, which also end in "-sta.xml". The optional
    // group allows for a number added when the fourteen digits are already taken.
    EXPECT_EQ(Arquivos(docs)
                  .filter(QRegularExpression(QStringLiteral("^\\d{14}(-\\d+)?-sta\\.xml$")))
                  .size(),
              2);

    // A synchronous reply's receipt number names files by its digits only.
    NotaFiscal &nota = NovaNota(1, true);
    // A synchronous answer: the note's protocol comes in the send's own reply, with the note's
    // digest so that the comparison passes. The receipt number has path characters on purpose.
    Resposta = EnvelopeRespostaNFe(
        QStringLiteral("<retEnviNFe xmlns=\"%1\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                       "<verAplic>X</verAplic><cStat>104</cStat><xMotivo>Lote "
                       "processado</xMotivo><cUF>35</cUF>"
                       "<dhRecbto>2026-01-15T10:00:00-03:00</dhRecbto>"
                       "<nRec>../35/0001</nRec>")
            .arg(kNsNFe) +
        TFiscoConsultasMock::ProtNFe(nota.ChaveAcesso(), 100, nota.NFe().Signature.DigestValue,
                                     QStringLiteral("135240000000123")) +
        QStringLiteral("</retEnviNFe>"));
    Enlatar();
    TNFeRecepcao &enviar = nfe.WebServices().Enviar();
    enviar.Lote = QStringLiteral("5");
    ASSERT_TRUE(enviar.Executar()) << enviar.MensagemServico.toStdString();
    // The property keeps the receipt as received; the reduction to digits applies to the file
    // name, where "../35/0001" becomes 350001.
    EXPECT_EQ(enviar.Recibo, QStringLiteral("../35/0001"));
    EXPECT_TRUE(QFile::exists(docs + QStringLiteral("/350001-pro-rec.xml")))
        << Arquivos(pasta.path()).join(u' ').toStdString();
    // The request is named after the batch number set in Lote, here 5, and the reply after the
    // receipt.
    EXPECT_TRUE(QFile::exists(docs + QStringLiteral("/5-env-lot.xml")));
}

} // namespace
