// The event service: routing by the first event, the batch's environment, validation of each
// detail against its own type's schema, each event paired with its own reply entry, the
// procEventoNFe documents (valid and verified) and their files. Canned replies come through the
// component's transmission event; the others from the tax-authority mock.

#include "documents/core/nfe_model/tests/EventoNFeTeste.h"
#include "documents/nfe/tests/ServicosNFeTeste.h"
#include "documents/nfe/webservices/NFeRespostaSoap.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

using namespace EventoNFe;
using TT = TTipoEventoDFe;

namespace {

// Sends batches of events through the component's event service and checks where each batch goes,
// what stops it beforehand, and how the reply is spread back over the request's events. A test
// adds events to the component, sets up either a canned reply or the mock's event service, and
// calls Executar; the results are then read from RetInfEvento of the same items. The batch stays
// in the component between calls, so tests that reuse it clear it first. The namespace here is the
// one the canned replies declare.
const QString kNsEventos = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// One retEvento entry of a canned reply.
struct TEntradaEvento
{
    // Key, type and sequence together identify the event an entry answers; its position in the
    // reply does not.
    QString chave;
    const char *tipo;
    int seq;
    // The status of this one event, separate from the status of the batch.
    int cStat;
    // When empty, the nProt element is still written, but without content, as for the refused
    // event below.
    QString nProt;
    QString id; // the entry's Id attribute; none when empty
};

// Builds the reply of a whole batch. Without entries only the batch status is present, which is
// enough where just the routing or a refusal of the whole batch is tested.
QString RetEnvEvento(const QList<TEntradaEvento> &entradas, int cStat = 128)
{
    // Each arg call fills every occurrence of the lowest-numbered placeholder left, so one status
    // goes into both cStat and xMotivo, and the calls must follow the numbering. In an entry,
    // status 573 gives "Motivo 573" as its reason.
    QString texto = QStringLiteral("<retEnvEvento xmlns=\"%1\" versao=\"1.00\"><idLote>7</idLote>"
                                   "<tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic>"
                                   "<cOrgao>35</cOrgao><cStat>%2</cStat>"
                                   "<xMotivo>Lote %2</xMotivo>")
                        .arg(kNsEventos)
                        .arg(cStat);
    for (const TEntradaEvento &e : entradas)
        texto += QStringLiteral("<retEvento versao=\"1.00\"><infEvento%1><tpAmb>2</tpAmb>"
                                "<verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao>"
                                "<cStat>%2</cStat><xMotivo>Motivo %2</xMotivo><chNFe>%3</chNFe>"
                                "<tpEvento>%4</tpEvento><nSeqEvento>%5</nSeqEvento>"
                                "<dhRegEvento>2025-03-10T14:31:00-03:00</dhRegEvento>"
                                "<nProt>%6</nProt></infEvento></retEvento>")
                     .arg(e.id.isEmpty() ? QString() : QStringLiteral(" Id=\"%1\"").arg(e.id))
                     .arg(e.cStat)
                     .arg(e.chave, QString::fromLatin1(e.tipo))
                     .arg(e.seq)
                     .arg(e.nProt);
    return texto + QStringLiteral("</retEnvEvento>");
}

class ServicosEventoNFe : public ServicosNFeTeste
{
protected:
    // An event of the type with every detail field its schema asks for, added to the request.
    TInfEvento &NovoEvento(TT tipo, int seq = 1, int modelo = 55)
    {
        // New already puts the item into the component's request, so the returned reference can
        // still be altered by the test before the batch is sent.
        TInfEvento &inf = *nfe.EventoNFe().Evento->New()->InfEvento;
        PreencherEventoCompleto(inf, tipo);
        // Key and sequence are set after the general filling, so the values the test asked for are
        // the ones that stand.
        inf.chNFe = ChaveTeste(modelo);
        inf.nSeqEvento = seq;
        return inf;
    }

    // The batch number 7 matches the idLote of the canned replies.
    TNFeEnvEvento &Servico()
    {
        TNFeEnvEvento &s = nfe.WebServices().EnvEvento();
        s.idLote = 7;
        return s;
    }

    // Registers the mock's event service on the homologation path, with the batch schema. With
    // ordemInversa the entries come back in the opposite order of the events.
    void ServicoNoFisco(bool ordemInversa = false)
    {
        fisco.RegistrarServicoSoap("/ws/NFeRecepcaoEvento4",
                                   kPastaSchemasServicos + QStringLiteral("/envEvento_v1.00.xsd"),
                                   ServicoEventoNFe(kPastaSchemasServicos, {}, ordemInversa));
    }

    // Gives an empty text when the document is valid, and otherwise the schema errors, which the
    // comparing test then prints.
    static QString ErrosSchemaProcEvento(const QString &xml)
    {
        RegistrarPastaSchemas(kPastaSchemasServicos);
        return DescreverErrosSchema(ValidarXmlSchema(
            xml, kPastaSchemasServicos + QStringLiteral("/procEventoNFe_v1.00.xsd")));
    }
};

TEST_F(ServicosEventoNFe, RoutingByTheFirstEventOfTheBatch)
{
    // A batch status of 128 with no entries is still a success for Executar, so the cases need no
    // matching event answers.
    Resposta = EnvelopeRespostaNFe(RetEnvEvento({}));
    Enlatar();
    TConfiguracoesNFe &conf = nfe.Configuracoes();
    // The rows vary one influence at a time. The financial event with a model-55 key goes to /svrs
    // when NF-e is configured but to the state's own address when NFC-e is, so the configured
    // model decides there, not the key. The last row mixes a correction with a recipient's
    // confirmation, and the first event alone picks the state's address.
    const struct
    {
        QList<TT> tipos;
        // The model placed in the access key, which may differ from the configured one in the next
        // field.
        int modeloChave;
        TfisModeloDF modeloConfigurado;
        TFisTipoEmissao emissao;
        TServicoNFe servico;
        const char *caminho;
    } casos[] = {
        {{TT::tevCCe},
         55,
         TfisModeloDF::moNFe,
         TFisTipoEmissao::teNormal,
         TServicoNFe::snRecepcaoEvento2,
         "/ws/NFeRecepcaoEvento4"},
        {{TT::tevCancelamento},
         55,
         TfisModeloDF::moNFe,
         TFisTipoEmissao::teSVCAN,
         TServicoNFe::snRecepcaoEvento2,
         "/svc-an/ws/NFeRecepcaoEvento4"},
        {{TT::tevManifDestConfirmacao},
         55,
         TfisModeloDF::moNFe,
         TFisTipoEmissao::teNormal,
         TServicoNFe::snRecepcaoEventoAN,
         "/an/ws/NFeRecepcaoEvento4"},
        {{TT::tevEPECNFe},
         65,
         TfisModeloDF::moNFCe,
         TFisTipoEmissao::teNormal,
         TServicoNFe::snEventoEPEC,
         "/ws/RecepcaoEPEC"},
        {{TT::tevEPECNFe},
         55,
         TfisModeloDF::moNFe,
         TFisTipoEmissao::teNormal,
         TServicoNFe::snRecepcaoEventoAN,
         "/an/ws/NFeRecepcaoEvento4"},
        {{TT::tevConcFinanceira},
         55,
         TfisModeloDF::moNFe,
         TFisTipoEmissao::teNormal,
         TServicoNFe::snRecepcaoEvento2,
         "/svrs/ws/NFeRecepcaoEvento4"},
        {{TT::tevConcFinanceira},
         55,
         TfisModeloDF::moNFCe,
         TFisTipoEmissao::teNormal,
         TServicoNFe::snRecepcaoEvento2,
         "/ws/NFeRecepcaoEvento4"},
        {{TT::tevCCe, TT::tevManifDestConfirmacao},
         55,
         TfisModeloDF::moNFe,
         TFisTipoEmissao::teNormal,
         TServicoNFe::snRecepcaoEvento2,
         "/ws/NFeRecepcaoEvento4"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caminho);
        conf.Geral().SetModeloDF(c.modeloConfigurado);
        conf.Geral().SetFormaEmissao(c.emissao);
        // The batch of the previous row has to go, or its first event would decide the route
        // again.
        nfe.EventoNFe().Evento->Clear();
        // Raised before each use, so the events of one batch are numbered from 1.
        int seq = 0;
        for (TT tipo : c.tipos)
            NovoEvento(tipo, ++seq, c.modeloChave);
        TNFeEnvEvento &servico = Servico();
        EXPECT_TRUE(servico.Executar()) << servico.MensagemServico.toStdString();
        EXPECT_EQ(servico.TipoServico, c.servico);
        // Only the path is compared, which leaves the host out of the expectation.
        EXPECT_EQ(QUrl(Urls.last()).path(), QString::fromLatin1(c.caminho));
        if (c.tipos.first() == TT::tevCCe) { // the standard conditions of use
            // The first 40 characters are enough to recognise the text in the message.
            EXPECT_TRUE(Enviados.last().contains(TextoCondicaoUsoPadrao.left(40)));
        }
    }
    // Eight rows, eight messages: a retry or a split batch would raise the count.
    EXPECT_EQ(Enviados.size(), int(std::size(casos))); // each batch sent once
}

TEST_F(ServicosEventoNFe, RefusalsBeforeSending)
{
    // An answer stands ready, so a batch that wrongly passed the checks would be recorded in
    // Enviados and found by the last line of the test.
    Resposta = EnvelopeRespostaNFe(RetEnvEvento({}));
    Enlatar();
    TNFeEnvEvento &servico = Servico();
    // Turns the exception into its text so each refusal can be compared in one line; "sem erro"
    // means that the call came back without raising one.
    const auto mensagem = [&]() -> std::string {
        try {
            servico.Executar();
        } catch (const EFisNFeException &e) {
            return e.Message().toStdString();
        }
        return "sem erro";
    };

    // A type without a detail layout: no detEvento is written, so the message schema refuses it
    // (one that passed would stop at "Schema do Evento não foi definido").
    PreencherCabecalho(*nfe.EventoNFe().Evento->New()->InfEvento, TT::tevVinculoPagamento);
    // rfind limited to position 0 can only match at the start, so a result of 0 means the message
    // begins with this text.
    EXPECT_EQ(mensagem().rfind("Falha na validação da Mensagem do Evento: ", 0), 0u);

    // More than 20 events: the writer's alert; the official schema refuses the batch.
    nfe.EventoNFe().Evento->Clear();
    // Sequences 1 to 21 make one event more than the permitted 20.
    for (int i = 1; i <= 21; ++i)
        NovoEvento(TT::tevCCe, i);
    EXPECT_NE(mensagem().find("Falha na validação da Mensagem do Evento: "), std::string::npos);
    EXPECT_TRUE(nfe.EventoNFe().ListaDeAlertas().join(u'\n').contains(
        QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo 20")));

    // An NFC-e EPEC without the recipient's state: its detail schema refuses it.
    nfe.Configuracoes().Geral().SetModeloDF(TfisModeloDF::moNFCe);
    nfe.EventoNFe().Evento->Clear();
    // The event is complete except for this one field, so the refusal can only come from the
    // missing state.
    NovoEvento(TT::tevEPECNFe, 1, 65).detEvento->dest->UF.clear();
    const std::string epec = mensagem();
    EXPECT_NE(epec.find("Falha na validação dos dados do Evento: "), std::string::npos) << epec;
    EXPECT_NE(epec.find("dest"), std::string::npos) << epec;

    // An empty request.
    nfe.EventoNFe().Evento->Clear();
    EXPECT_EQ(mensagem(), "Nenhum evento informado para envio.");
    // Checked once for all four refusals above: none of them let a message out.
    EXPECT_TRUE(Enviados.isEmpty());
}

TEST_F(ServicosEventoNFe, EntriesPairedByKeyTypeAndSequenceAndTheirFiles)
{
    TArquivosConfNFe &arquivos = nfe.Configuracoes().Arquivos();
    arquivos.SalvarEvento = true;
    // In the request the events stand at positions 0 to 3, with sequences 1, 2, 1 and 3. The first
    // correction and the cancellation share key and sequence, so only the type separates them.
    TInfEvento &cce1 = NovoEvento(TT::tevCCe, 1);
    TInfEvento &cce2 = NovoEvento(TT::tevCCe, 2);
    TInfEvento &canc = NovoEvento(TT::tevCancelamento, 1);
    TInfEvento &outra = NovoEvento(TT::tevCCe, 3);
    const QString k = ChaveTeste();
    // Reverse order; the entry of the third CC-e holds "../" in its Id; the cancellation is
    // registered out of time (155); the last CC-e is refused.
    Resposta = EnvelopeRespostaNFe(RetEnvEvento({
        {k, "110110", 3, 573, QString(), QString()},
        {k, "110111", 1, 155, QStringLiteral("135250000000303"), QString()},
        {k, "110110", 2, 136, QStringLiteral("135250000000302"), QStringLiteral("ID../../x")},
        {k, "110110", 1, 135, QStringLiteral("135250000000301"), QString()},
    }));
    Enlatar();
    TNFeEnvEvento &servico = Servico();
    // One refused event does not fail the call: the batch itself was processed, and the refusal is
    // read from its own item.
    ASSERT_TRUE(servico.Executar()) << servico.MensagemServico.toStdString();
    EXPECT_EQ(servico.cStat, 128);

    // The expected folder is worked out with the settings' own rule, and a closing slash is added
    // because the file name is simply appended to it.
    const QString pastaEventos = PastaServicoComBarra(
        arquivos.GetPathEvento(TT::tevCCe, cce1.CNPJ, QString(), QDateTime::currentDateTime()));
    const struct
    {
        // The position in the request, not in the reply.
        int indice;
        int cStat;
        const char *nProt;
    } casos[] = {
        {0, 135, "135250000000301"}, {1, 136, "135250000000302"}, {2, 155, "135250000000303"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nProt);
        const TInfEventoCollectionItem &item = *nfe.EventoNFe().Evento->Items(c.indice);
        const TRetInfEvento &r = *item.RetInfEvento;
        EXPECT_EQ(r.cStat, c.cStat);
        EXPECT_EQ(r.nProt, QString::fromLatin1(c.nProt));
        EXPECT_TRUE(r.XML.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
        EXPECT_TRUE(r.XML.contains(QStringLiteral("<nProt>") + QString::fromLatin1(c.nProt)));
        // The sequence must occur twice, once in the event and once in its answer; a document
        // joined from two different events would show it only once. The "<" after the number keeps
        // 1 from matching 10.
        EXPECT_EQ(r.XML.count(QStringLiteral("<nSeqEvento>%1<").arg(item.InfEvento->nSeqEvento)),
                  2);
        // The name comes from the Id of the event that was sent. The entry of sequence 2 carries
        // "ID../../x", and none of that reaches the path.
        EXPECT_EQ(r.NomeArquivo,
                  pastaEventos + item.InfEvento->Id.mid(2) + QStringLiteral("-procEventoNFe.xml"));
        EXPECT_TRUE(QFile::exists(r.NomeArquivo));
        EXPECT_FALSE(r.XML.contains(u'\n'));
    }
    EXPECT_EQ(canc.nSeqEvento, 1);
    EXPECT_EQ(cce2.nSeqEvento, 2);
    const TRetInfEvento &recusada = *nfe.EventoNFe().Evento->Items(3)->RetInfEvento;
    EXPECT_EQ(recusada.cStat, 573);
    // A refused event gets its status but neither document nor file name, so callers can tell it
    // from a registered one.
    EXPECT_TRUE(recusada.XML.isEmpty());
    EXPECT_TRUE(recusada.NomeArquivo.isEmpty());
    EXPECT_EQ(outra.nSeqEvento, 3);
    // Three files, all in the event folder.
    EXPECT_EQ(Arquivos(pasta.path()).size(), 3);

    // A save that fails is no success: the event folder holds a folder of the file's name.
    for (int i = 0; i < 3; ++i)
        QFile::remove(nfe.EventoNFe().Evento->Items(i)->RetInfEvento->NomeArquivo);
    // The three files were removed just before, so the name is free and a directory can take the
    // place of the first event's file, which makes writing it fail.
    ASSERT_TRUE(
        QDir().mkpath(pastaEventos + cce1.Id.mid(2) + QStringLiteral("-procEventoNFe.xml")));
    TomarLog();
    EXPECT_FALSE(servico.Executar());
    EXPECT_FALSE(servico.MensagemServico.isEmpty());

    // A batch refused whole fills no event.
    Resposta = EnvelopeRespostaNFe(RetEnvEvento({}, 215));
    // A new event is needed here, as the old ones still hold the answers of the earlier calls and
    // would hide whether this reply filled anything.
    nfe.EventoNFe().Evento->Clear();
    NovoEvento(TT::tevCCe);
    EXPECT_FALSE(servico.Executar());
    EXPECT_EQ(servico.cStat, 215);
    // Zero is the untouched value: the 215 belongs to the batch and is not copied to the event.
    EXPECT_EQ(nfe.EventoNFe().Evento->Items(0)->RetInfEvento->cStat, 0);
}

// An event folder that cannot be made is a failed save like a file that cannot be written: the
// call is false with the failure, and every registered event keeps its protocol and document.
TEST_F(ServicosEventoNFe, EventFolderThatCannotBeMadeIsAFailedSave)
{
    TArquivosConfNFe &arquivos = nfe.Configuracoes().Arquivos();
    arquivos.SalvarEvento = true;
    // An ordinary file with this name makes it impossible to create a folder below it, whatever
    // the permissions are.
    QFile bloqueio(pasta.filePath(QStringLiteral("bloqueio")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    // The folder asked for lies beneath that file, so creating it fails for both events.
    arquivos.PathEvento = pasta.filePath(QStringLiteral("bloqueio/eventos"));
    NovoEvento(TT::tevCCe, 1);
    NovoEvento(TT::tevCCe, 2);
    const QString k = ChaveTeste();
    Resposta = EnvelopeRespostaNFe(RetEnvEvento({
        {k, "110110", 1, 135, QStringLiteral("135250000000401"), QString()},
        {k, "110110", 2, 135, QStringLiteral("135250000000402"), QString()},
    }));
    Enlatar();
    TomarLog();
    TNFeEnvEvento &servico = Servico();
    EXPECT_FALSE(servico.Executar());
    EXPECT_TRUE(
        servico.MensagemServico.startsWith(QStringLiteral("Não foi possível criar a pasta")))
        << servico.MensagemServico.toStdString();
    // Both events are checked, since the failure at the first one must not keep the second from
    // receiving its answer.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TRetInfEvento &r = *nfe.EventoNFe().Evento->Items(i)->RetInfEvento;
        EXPECT_EQ(r.cStat, 135);
        // The last digit follows the position: 401 for the first event, 402 for the second.
        EXPECT_EQ(r.nProt, QStringLiteral("13525000000040%1").arg(i + 1));
        EXPECT_TRUE(r.XML.contains(QStringLiteral("<procEventoNFe")));
        // No name is left behind for a file that does not exist.
        EXPECT_TRUE(r.NomeArquivo.isEmpty());
    }
}

TEST_F(ServicosEventoNFe, CorrectionAndCancellationAnsweredInReverseOrder)
{
    // The reversed reply is what makes this test meaningful: in request order, pairing by position
    // would pass too.
    ServicoNoFisco(true);
    // Both events take the default sequence 1 and the same key, which leaves the type as the only
    // difference between them.
    NovoEvento(TT::tevCCe);
    NovoEvento(TT::tevCancelamento);
    TNFeEnvEvento &servico = Servico();
    ASSERT_TRUE(servico.Executar()) << servico.MensagemServico.toStdString();
    ASSERT_EQ(servico.EventoRetorno().retEvento->Count(), 2);
    // EventoRetorno keeps the entries in the order received, whereas the items of the component's
    // request keep the order in which they were added.
    EXPECT_EQ(servico.EventoRetorno().retEvento->Items(0)->RetInfEvento->tpEvento,
              TT::tevCancelamento); // the mock answered the other way round
    QStringList protocolos;
    for (int i = 0; i < 2; ++i) {
        const TInfEventoCollectionItem &item = *nfe.EventoNFe().Evento->Items(i);
        const TRetInfEvento &r = *item.RetInfEvento;
        SCOPED_TRACE(item.InfEvento->GetTipoEvento().toStdString());
        EXPECT_EQ(r.cStat, 135) << r.xMotivo.toStdString();
        protocolos << r.nProt;
        // Both parts of the document are of this event.
        EXPECT_EQ(r.XML.count(QStringLiteral("<tpEvento>") + item.InfEvento->GetTipoEvento()), 2);
        // The document is checked as stored in the item, against the schema and then for the
        // signature over infEvento, so wrapping it with the reply must leave the signed part
        // unchanged.
        EXPECT_EQ(ErrosSchemaProcEvento(r.XML), QString());
        QString saida;
        EXPECT_TRUE(XmlSecVerifica(r.XML, QStringLiteral("infEvento"), &saida))
            << saida.toStdString();
    }
    // Equal protocols would mean that one entry had been given to both events.
    EXPECT_NE(protocolos[0], protocolos[1]);
}

TEST_F(ServicosEventoNFe, HomologationBatchOfEventsWithoutEnvironment)
{
    // The production address of the events differs from the homologation one.
    QStringList &params = nfe.Configuracoes().WebServices().Params;
    // The settings are a flat list of lines in which a section runs from its bracketed title to
    // the next line starting with "[". Only the RecepcaoEvento lines of the production section are
    // altered, so a batch sent by the events' own environment would show another path.
    const qsizetype producao = params.indexOf(QStringLiteral("[NFe_SP_P]"));
    for (qsizetype i = producao + 1; i < params.size() && !params[i].startsWith(u'['); ++i) {
        if (params[i].startsWith(QStringLiteral("RecepcaoEvento")))
            params[i].replace(QStringLiteral("/ws/"), QStringLiteral("/producao/ws/"));
    }
    ServicoNoFisco();
    // A correction letter and a recipient's confirmation: each detail with its own schema.
    NovoEvento(TT::tevCCe).tpAmb = TFisTipoAmbiente::taProducao;
    NovoEvento(TT::tevManifDestConfirmacao).tpAmb = TFisTipoAmbiente::taProducao;
    TNFeEnvEvento &servico = Servico();
    ASSERT_TRUE(servico.Executar()) << servico.MensagemServico.toStdString();
    // Two events of different types still travel in one message.
    ASSERT_EQ(fisco.RequisicoesSoap.size(), 1);
    EXPECT_EQ(fisco.RequisicoesSoap[0].Caminho, QByteArray("/ws/NFeRecepcaoEvento4"));
    // One tpAmb of 2 for each event, and no 1 left from the values set above.
    EXPECT_EQ(fisco.RequisicoesSoap[0].Dados.count(QStringLiteral("<tpAmb>2</tpAmb>")), 2);
    EXPECT_FALSE(fisco.RequisicoesSoap[0].Dados.contains(QStringLiteral("<tpAmb>1</tpAmb>")));
    EXPECT_EQ(servico.TpAmb, TFisTipoAmbiente::taHomologacao);
    // Both are registered, so each event also received its own answer after its environment was
    // replaced.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(nfe.EventoNFe().Evento->Items(i)->RetInfEvento->cStat, 135);
}

} // namespace
