// The NF-e services against the tax-authority mock over TLS: batches sent asynchronously and
// synchronously, with their receipts and protocols applied to the notes; the contingency
// authority's endpoint; denials, refusals and a reason with an entity; replies under other SOAP
// prefixes; a send whose answer comes after the time-out, then the query that finds the
// authorisation; the window kept alive while the receipt is awaited.

#include "documents/nfe/tests/ServicosNFeTeste.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

namespace {

using ServicosNFeFisco = ServicosNFeTeste;

TEST_F(ServicosNFeFisco, AsynchronousBatchAuthorisesTwoNotesOfThree)
{
    nfe.Configuracoes().Arquivos().Salvar = true;
    NotaFiscal &a = NovaNota(1);
    NotaFiscal &b = NovaNota(2);
    NotaFiscal &c = NovaNota(3);
    consultas.PollsEmProcessamento = 2;
    consultas.ProtocolosEmOrdemInversa = true;
    consultas.StatusPorChave[c.ChaveAcesso()] = 539;
    // The authority's text as it writes it: the entity must reach the nfeProc still escaped.
    consultas.MotivoPorChave[a.ChaveAcesso()] = QStringLiteral("Autorizado o uso &amp; guarda");

    TRetRecepcaoSemEspera retorno(nfe, nfe.NotasFiscais());
    EXPECT_TRUE(EnviarERetornar(retorno)) << retorno.MensagemServico.toStdString();
    EXPECT_EQ(Pedidos(TFiscoConsultasMock::CaminhoRetAutorizacao).size(), 3);
    EXPECT_EQ(retorno.Esperas, (QList<int>{0, 1000, 1000}));
    EXPECT_TRUE(Pedidos(TFiscoConsultasMock::CaminhoAutorizacao)
                    .last()
                    .Dados.contains(QStringLiteral("<indSinc>0</indSinc>")));

    for (NotaFiscal *nota : {&a, &b}) {
        SCOPED_TRACE(nota->NFe().ide.nNF);
        EXPECT_TRUE(nota->Confirmada());
        EXPECT_EQ(nota->NFe().procNFe.nProt.size(), 15);
        const QString proc = nota->XMLDocumento();
        ASSERT_TRUE(proc.contains(QStringLiteral("<nfeProc")));
        EXPECT_EQ(ErrosSchemaProc(proc), QString());
        QString saida;
        EXPECT_TRUE(XmlSecVerifica(proc, QStringLiteral("infNFe"), &saida)) << saida.toStdString();
        // Saved under the note's default name.
        QFile f(nota->CalcularNomeArquivoCompleto());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(f.readAll()), proc);
    }
    EXPECT_TRUE(a.XMLDocumento().contains(
        QStringLiteral("<xMotivo>Autorizado o uso &amp; guarda</xMotivo>")));
    EXPECT_EQ(a.NFe().procNFe.xMotivo, QStringLiteral("Autorizado o uso & guarda"));

    EXPECT_FALSE(c.Confirmada());
    EXPECT_EQ(c.StatusProtocolo(), 539);
    EXPECT_FALSE(c.XMLDocumento().contains(QStringLiteral("<nfeProc")));
    // The first protocol of the reply (the mock answers in reverse order) is the third note's.
    EXPECT_EQ(retorno.ChaveNFe, c.ChaveAcesso());
    EXPECT_EQ(retorno.cStat, 539);
    EXPECT_EQ(retorno.MensagemServico,
              QStringLiteral("Rejeicao: codigo 539Nota(s) não confirmadas:\r\n"
                             "3->539-Rejeicao: codigo 539\r\n"));
    EXPECT_EQ(nfe.Status(), TEstadoServicoNFe::stIdle);
}

TEST_F(ServicosNFeFisco, SynchronousNfceAndTheContingencyEndpoint)
{
    NotaFiscal &nota = NovaNota(7, true);
    TNFeRecepcao &enviar = nfe.WebServices().Enviar();
    enviar.Lote = QStringLiteral("9");
    enviar.Sincrono = false; // an NFC-e is always synchronous
    ASSERT_TRUE(enviar.Executar()) << enviar.MensagemServico.toStdString();
    EXPECT_TRUE(Pedidos(TFiscoConsultasMock::CaminhoAutorizacao)
                    .last()
                    .Dados.contains(QStringLiteral("<indSinc>1</indSinc>")));
    EXPECT_EQ(enviar.cStat, 100);
    EXPECT_EQ(enviar.Protocolo, nota.NFe().procNFe.nProt);
    EXPECT_EQ(enviar.Protocolo.size(), 15);
    EXPECT_TRUE(nota.XMLDocumento().contains(QStringLiteral("<nfeProc")));
    EXPECT_EQ(ErrosSchemaProc(nota.XMLDocumento()), QString());

    // Under SVC-RS the batch goes to the contingency authority's address.
    nfe.NotasFiscais().Clear();
    nfe.Configuracoes().Geral().SetModeloDF(TfisModeloDF::moNFe);
    nfe.Configuracoes().Geral().SetFormaEmissao(TFisTipoEmissao::teSVCRS);
    NotaFiscal &contingencia = NovaNota(8);
    enviar.Sincrono = true;
    ASSERT_TRUE(enviar.Executar()) << enviar.MensagemServico.toStdString();
    EXPECT_EQ(fisco.RequisicoesSoap.last().Caminho,
              QByteArray("/svc-rs") + TFiscoConsultasMock::CaminhoAutorizacao);
    EXPECT_TRUE(contingencia.Confirmada());
}

TEST_F(ServicosNFeFisco, DenialsRefusedBatchAndZippedBatch)
{
    const int denegacoes[] = {110, 301, 302};
    for (int i = 0; i < 3; ++i)
        consultas.StatusPorChave[NovaNota(i + 1).ChaveAcesso()] = denegacoes[i];
    TRetRecepcaoSemEspera retorno(nfe, nfe.NotasFiscais());
    EXPECT_FALSE(EnviarERetornar(retorno));
    for (int i = 0; i < 3; ++i) {
        const NotaFiscal &nota = *nfe.NotasFiscais().Items(i);
        SCOPED_TRACE(denegacoes[i]);
        EXPECT_EQ(nota.StatusProtocolo(), denegacoes[i]);
        EXPECT_EQ(nota.NFe().procNFe.nProt.size(), 15); // a denial carries its protocol
        EXPECT_TRUE(retorno.MensagemServico.contains(
            QStringLiteral("%1->%2-").arg(i + 1).arg(denegacoes[i])));
    }

    // Zipped: the action ends in "ZIP", the message goes in nfeDadosMsgZip (the mock inflates
    // and validates it).
    TNFeRecepcao &enviar = nfe.WebServices().Enviar();
    enviar.Zipado = true;
    enviar.Sincrono = false;
    EXPECT_TRUE(enviar.Executar()) << enviar.MensagemServico.toStdString();
    const TTaxAuthorityMock::TRequisicaoSoap zip = fisco.RequisicoesSoap.last();
    EXPECT_TRUE(zip.Zipado);
    EXPECT_TRUE(zip.Acao.endsWith("/nfeAutorizacaoLoteZIP")) << zip.Acao.constData();
    EXPECT_EQ(zip.ErroSchema, QString());
    EXPECT_EQ(enviar.cStat, 103);

    // A batch refused whole: no receipt, no exception.
    enviar.Zipado = false;
    consultas.StatusLote = 225;
    EXPECT_FALSE(enviar.Executar());
    EXPECT_EQ(enviar.cStat, 225);
    EXPECT_EQ(enviar.Recibo, QString());
    EXPECT_EQ(enviar.MensagemServico,
              QStringLiteral("Rejeicao: Falha no Schema XML do lote de NFe"));
}

TEST_F(ServicosNFeFisco, RepliesUnderOtherSoapPrefixes)
{
    TNFeStatusServico &status = nfe.WebServices().StatusServico();
    TNFeEnvioWebService &envio = nfe.WebServices().EnvioWebService();
    for (const char *prefixo : {"soap", "soap12", "env"}) {
        SCOPED_TRACE(prefixo);
        fisco.PrefixoEnvelope = QString::fromLatin1(prefixo);
        EXPECT_TRUE(status.Executar()) << status.MensagemServico.toStdString();
        EXPECT_EQ(status.cStat, 107);

        envio.URLEnvio = fisco.Url(QStringLiteral("/ws/NFeStatusServico4"));
        envio.SoapAction =
            QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4");
        envio.DadosEnvio =
            QStringLiteral("<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\""
                           " versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
                           "<xServ>STATUS</xServ></consStatServ>");
        EXPECT_TRUE(envio.Executar());
        EXPECT_EQ(envio.VersaoEnvio, QStringLiteral("4.00"));
        EXPECT_TRUE(envio.RespostaServico.startsWith(QStringLiteral("<nfeResultMsg")))
            << envio.RespostaServico.toStdString();
        EXPECT_TRUE(envio.RespostaServico.contains(QStringLiteral("<cStat>107</cStat>")));
    }
}

TEST_F(ServicosNFeFisco, AnswerAfterTheTimeOutThenTheQueryFindsTheAuthorisation)
{
    nfe.Configuracoes().WebServices().SetTimeOut(1000);
    NotaFiscal &nota = NovaNota(5, true);
    const QString assinado = nota.XMLDocumento();
    fisco.AtrasoMs = 2500; // the mock authorises at once and answers after the client gave up
    TNFeRecepcao &enviar = nfe.WebServices().Enviar();
    enviar.Lote = QStringLiteral("3");
    try {
        enviar.Executar();
        ADD_FAILURE() << "sem erro de tempo";
    } catch (const EFisDFeExceptionTimeOut &e) {
        EXPECT_TRUE(
            e.Message().startsWith(QStringLiteral("Connection Time Out\r\nSem resposta de ")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(nota.StatusProtocolo(), 0);
    EXPECT_EQ(nota.XMLDocumento(), assinado);
    EXPECT_EQ(nfe.Status(), TEstadoServicoNFe::stIdle);

    fisco.AtrasoMs = 0;
    TNFeConsulta &consulta = nfe.WebServices().Consulta();
    consulta.SetChaveAcesso(QStringLiteral("NFe") + nota.ChaveAcesso());
    ASSERT_TRUE(consulta.Executar()) << consulta.MensagemServico.toStdString();
    EXPECT_EQ(consulta.cStat, 100);
    EXPECT_EQ(consulta.Protocolo.size(), 15);
    EXPECT_EQ(nota.NFe().procNFe.nProt, consulta.Protocolo);
    EXPECT_TRUE(nota.Confirmada());
    EXPECT_TRUE(nota.XMLDocumento().contains(QStringLiteral("<nfeProc")));
    EXPECT_EQ(ErrosSchemaProc(nota.XMLDocumento()), QString());
}

// The receipt query whose waits between polls are watched: what happens before and after each.
class TRetRecepcaoObservada : public TNFeRetRecepcao
{
public:
    using TNFeRetRecepcao::TNFeRetRecepcao;
    std::function<void(int ms, bool depois)> AoAguardar;

protected:
    bool Aguardar(int ms) override
    {
        if (AoAguardar)
            AoAguardar(ms, false);
        const bool r = TNFeRetRecepcao::Aguardar(ms);
        if (AoAguardar)
            AoAguardar(ms, true);
        return r;
    }
};

// The window's event loop runs in every phase of the receipt query: in each exchange (from the
// authority's receiving the request to the query's going on with the answer) and in each wait
// between polls. A timer of the window counts its ticks; each phase must see one. This does not
// depend on how loaded the machine is: the tick timer is due before the authority's delayed
// answer and before each step of a wait ends, so a running loop always fires it first, and a
// blocked thread never does.
TEST_F(ServicosNFeFisco, TheWindowKeepsRunningWhileTheReceiptIsAwaited)
{
    NovaNota(1);
    TNFeRecepcao &enviar = nfe.WebServices().Enviar();
    enviar.Lote = QStringLiteral("4");
    ASSERT_TRUE(enviar.Executar());
    fisco.AtrasoMs = 300;
    consultas.PollsEmProcessamento = 1;
    TRetRecepcaoObservada retorno(nfe, nfe.NotasFiscais());
    retorno.Recibo = enviar.Recibo;

    int batidas = 0;
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++batidas; });
    // Each phase: its name and the ticks counted when it began and when it ended. An exchange
    // ends where the next phase begins (the wait after it, or the end of the query).
    struct TFase
    {
        QString nome;
        int inicio, fim = -1;
    };
    QList<TFase> fases;
    const auto comeca = [&](const QString &nome) {
        if (!fases.isEmpty() && fases.last().fim < 0)
            fases.last().fim = batidas;
        fases.append({nome, batidas});
    };
    const QByteArray caminho = TFiscoConsultasMock::CaminhoRetAutorizacao;
    const TTaxAuthorityMock::TServico servico = fisco.Servicos.value(caminho);
    int trocas = 0;
    fisco.Servicos[caminho] = [&, servico](const TTestHttpRequest &pedido) {
        comeca(QStringLiteral("troca %1").arg(++trocas));
        return servico(pedido);
    };
    retorno.AoAguardar = [&](int ms, bool depois) {
        if (ms <= 0)
            return; // nothing to wait for: the query goes on at once
        if (!depois)
            comeca(QStringLiteral("espera de %1 ms").arg(ms));
        else
            fases.last().fim = batidas;
    };
    QElapsedTimer relogio;
    relogio.start();
    timer.start();
    EXPECT_TRUE(retorno.Executar()) << retorno.MensagemServico.toStdString();
    if (!fases.isEmpty() && fases.last().fim < 0)
        fases.last().fim = batidas;
    timer.stop();
    EXPECT_GE(relogio.elapsed(), 1500); // two answers of 300 ms and the interval of a second
    QStringList nomes;
    for (const TFase &f : fases) {
        nomes << f.nome;
        EXPECT_GE(f.fim - f.inicio, 1)
            << f.nome.toStdString() << ": " << f.inicio << " → " << f.fim;
    }
    EXPECT_EQ(nomes.join(QStringLiteral(", ")),
              QStringLiteral("troca 1, espera de 1000 ms, troca 2"));

    // A wait can be interrupted: the query stops with false and says so, long before the wait
    // would have ended by itself, and asks the authority nothing more.
    retorno.AoAguardar = nullptr;
    retorno.Recibo = enviar.Recibo;
    nfe.Configuracoes().WebServices().AguardarConsultaRet = 60000;
    QTimer::singleShot(100, [&] { retorno.Interromper(); });
    relogio.restart();
    EXPECT_FALSE(retorno.Executar());
    EXPECT_LT(relogio.elapsed(), 60000);
    EXPECT_EQ(trocas, 2);
    EXPECT_EQ(retorno.MensagemServico, QStringLiteral("Consulta do recibo interrompida."));
    EXPECT_EQ(nfe.Status(), TEstadoServicoNFe::stIdle);
}

} // namespace
