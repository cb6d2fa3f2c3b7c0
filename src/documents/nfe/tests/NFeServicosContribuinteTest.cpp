// Number voiding (the Id, the refused model, ProcInutNFe valid and verified, the duplicate, the
// component's request filled), the register query (identifier, UF, MT's body element), the CSC
// administration and the document distribution (names, folders, what is saved).

#include "documents/core/FisDFeUtil.h"
#include "documents/nfe/danfe/frmNFeDAInutRLRetrato.h"
#include "documents/nfe/tests/DANFeTeste.h"
#include "documents/nfe/tests/ServicosNFeTeste.h"
#include "documents/nfe/webservices/NFeRespostaSoap.h"
#include "testsupport/PdfProbe.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Drives the taxpayer-side services of one NF-e component end to end: a test sets the service's
// inputs, calls Executar, then reads back the status, the message that went out and the files left
// on disk. Replies come either from the tax-authority mock, whose requests are read through fisco,
// or, after Enlatar, from the canned text in Resposta, with the sent messages in Enviados. A
// service object keeps its inputs between calls, so later steps clear or overwrite what earlier
// ones set. The last test prints the voiding from the reply the service left in the component.
const QString kCnpjInu = QStringLiteral("12345678000195");

class ServicosContribuinteNFe : public ServicosNFeTeste
{
protected:
    // Gives back the component's own service object with its inputs refilled, so a second call
    // undoes changes such as a CPF or another final number. The returned reference is to that one
    // object, not a fresh one.
    TNFeInutilizacao &Inutilizacao(int ano = 2025, int modelo = 55)
    {
        TNFeInutilizacao &s = nfe.WebServices().Inutilizacao();
        s.CNPJ = kCnpjInu;
        s.Modelo = modelo;
        s.Serie = 1;
        s.Ano = ano;
        s.NumeroInicial = 10;
        s.NumeroFinal = 20;
        s.Justificativa = QStringLiteral("Numeracao pulada por falha do sistema");
        return s;
    }

    // The message the mock (or the canned transport) received last.
    QString UltimaMensagem() const
    {
        // Reads only what reached the mock. The guard matters because last() on an empty list is
        // not allowed; with no request yet the result is an empty text, which makes a contains
        // check fail cleanly.
        return fisco.RequisicoesSoap.isEmpty() ? QString() : fisco.RequisicoesSoap.last().Dados;
    }
};

TEST_F(ServicosContribuinteNFe, VoidingIdYearDocumentAndModel)
{
    // Status 241 is a refusal, so Executar returns false, but the Id and the sent message are
    // complete and can be checked.
    Resposta = EnvelopeRespostaNFe(
        QStringLiteral("<retInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                       "<infInut><tpAmb>2</tpAmb><verAplic>X</verAplic><cStat>241</cStat>"
                       "<xMotivo>Rejeicao: Um numero da faixa ja foi utilizado</xMotivo>"
                       "<cUF>35</cUF></infInut></retInutNFe>"));
    Enlatar();
    // The pieces are UF 35, year 25, the 14 digits of the CNPJ, model 55, series 001, then
    // 000000010 and 000000020. With the "ID" prefix that is 2+2+2+14+2+3+9+9 = 43 characters.
    const QString id35 =
        QStringLiteral("ID3525") + kCnpjInu + QStringLiteral("55001000000010000000020");
    // Both ways of giving the year must lead to the same two digits: 25 stays 25 and 2025 becomes
    // 25, in the Id and in the ano element alike.
    for (int ano : {25, 2025}) {
        TNFeInutilizacao &servico = Inutilizacao(ano);
        EXPECT_FALSE(servico.Executar());
        EXPECT_EQ(servico.cStat, 241);
        EXPECT_EQ(servico.ID, id35);
        EXPECT_EQ(servico.ID.size(), 43);
        EXPECT_TRUE(Enviados.last().contains(QStringLiteral("<ano>25</ano>")));
        EXPECT_EQ(servico.Ano, ano); // the inputs stay for the next call
        // A refused voiding leaves no procInutNFe document behind.
        EXPECT_TRUE(servico.XmlProcInutNFe.isEmpty());
    }
    // UF 51 with a CPF.
    nfe.Configuracoes().WebServices().SetUF(QStringLiteral("MT"));
    TNFeInutilizacao &servico = Inutilizacao();
    // The punctuation is dropped and the eleven digits are filled with zeros on the left to the
    // Id's 14 places: 12345678909 becomes 00012345678909. The CPF element itself carries the
    // eleven digits without filling.
    servico.CNPJ = QStringLiteral("123.456.789-09");
    EXPECT_FALSE(servico.Executar());
    EXPECT_EQ(servico.ID, QStringLiteral("ID5125") + QStringLiteral("00012345678909") +
                              QStringLiteral("55001000000010000000020"));
    EXPECT_TRUE(Enviados.last().contains(QStringLiteral("<CPF>12345678909</CPF>")));
    EXPECT_FALSE(Enviados.last().contains(QStringLiteral("<CNPJ>")));

    // Model 57 is refused before anything is sent.
    const qsizetype enviados = Enviados.size();
    // The refusal is an exception here, not a false result, so reaching ADD_FAILURE means the
    // model was accepted.
    try {
        Inutilizacao(2025, 57).Executar();
        ADD_FAILURE() << "sem erro";
    } catch (const EFisNFeException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Modelo Inválido: 57"));
    }
    // The count taken before the call is unchanged, which proves the refusal came ahead of the
    // transmission.
    EXPECT_EQ(Enviados.size(), enviados);
}

TEST_F(ServicosContribuinteNFe, VoidingAcceptedAndDuplicateAreSavedValidAndVerified)
{
    // Saving and its folder are configured before Executar, since the file is written during that
    // call.
    nfe.Configuracoes().Arquivos().Salvar = true;
    nfe.Configuracoes().Arquivos().PathInu = pasta.path() + QStringLiteral("/inu");
    TNFeInutilizacao &servico = Inutilizacao();
    ASSERT_TRUE(servico.Executar()) << servico.MensagemServico.toStdString();
    EXPECT_EQ(servico.cStat, 102);
    EXPECT_FALSE(servico.Protocolo.isEmpty());
    const QString nome = servico.NomeArquivo;
    // The file name is the Id without its two leading letters, hence mid(2).
    EXPECT_EQ(QFileInfo(nome).fileName(), servico.ID.mid(2) + QStringLiteral("-procInutNFe.xml"));
    EXPECT_TRUE(nome.startsWith(pasta.path() + QStringLiteral("/inu/")));

    QFile arquivo(nome);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(arquivo.readAll());
    // The saved document joins the signed request and the authority's reply. A declaration left
    // over from either part would make the XML malformed, so exactly one may remain.
    EXPECT_EQ(xml.count(QStringLiteral("<?xml")), 1);
    RegistrarPastaSchemas(kPastaSchemasServicos);
    // The description of the errors is empty when the document is valid; comparing it with an
    // empty text prints the errors when it is not.
    EXPECT_EQ(DescreverErrosSchema(ValidarXmlSchema(
                  xml, kPastaSchemasServicos + QStringLiteral("/procInutNFe_v4.00.xsd"))),
              QString());
    QString saida;
    // The signature over infInut must still verify after the request was wrapped together with the
    // reply; any change to the signed content on the way would break it.
    EXPECT_TRUE(XmlSecVerifica(xml, QStringLiteral("infInut"), &saida)) << saida.toStdString();

    // The component's request and reply: what the voiding print reads.
    const TinutNFe &inut = nfe.InutNFe();
    EXPECT_EQ(inut.Id, servico.ID);
    EXPECT_EQ(inut.nNFIni, 10);
    EXPECT_EQ(inut.nNFFin, 20);
    EXPECT_EQ(inut.RetInutNFe.nProt, servico.Protocolo);
    EXPECT_EQ(inut.RetInutNFe.cStat, 102);

    // A duplicate (563) is no success but is saved like an acceptance.
    QFile::remove(nome);
    // The earlier file was removed first, so its existence afterwards proves that this second call
    // wrote it again under the same name.
    consultas.StatusInutilizacao = 563;
    EXPECT_FALSE(servico.Executar());
    EXPECT_EQ(servico.cStat, 563);
    EXPECT_EQ(servico.NomeArquivo, nome);
    EXPECT_TRUE(QFile::exists(nome));
    EXPECT_TRUE(servico.XmlProcInutNFe.contains(QStringLiteral("<cStat>563</cStat>")));

    // A save that fails is no success: a folder stands where the file goes.
    consultas.StatusInutilizacao = 0;
    QFile::remove(nome);
    // mkpath makes a directory with the exact name of the target file, so opening that path for
    // writing fails.
    ASSERT_TRUE(QDir().mkpath(nome));
    TomarLog();
    EXPECT_FALSE(servico.Executar());
    // The authority did accept the number range, so the status stays 102; only the result of the
    // call and its message tell of the failed save.
    EXPECT_EQ(servico.cStat, 102);
    EXPECT_FALSE(servico.MensagemServico.isEmpty());
}

TEST_F(ServicosContribuinteNFe, RegisterQueryIdentifierUfAndMatoGrosso)
{
    // The number beside each identifier is how many registrations the mock answers with: 2 leads
    // to status 112 and two InfCad entries, 1 leads to 111, and an identifier not in the table to
    // 259.
    consultas.Cadastros[QStringLiteral("111222333444")] = 2;
    consultas.Cadastros[QStringLiteral("12345678909")] = 1;
    TNFeConsultaCadastro &servico = nfe.WebServices().ConsultaCadastro();

    // IE and CNPJ: only the IE; several registrations (112).
    servico.IE = QStringLiteral("111222333444");
    servico.CNPJ = kCnpjInu;
    ASSERT_TRUE(servico.Executar()) << servico.MensagemServico.toStdString();
    EXPECT_EQ(servico.cStat, 112);
    EXPECT_EQ(servico.RetConsCad().InfCad.Count(), 2);
    EXPECT_TRUE(UltimaMensagem().contains(QStringLiteral("<IE>111222333444</IE>")));
    EXPECT_FALSE(UltimaMensagem().contains(QStringLiteral("<CNPJ>")));
    EXPECT_EQ(servico.UF, QStringLiteral("SP")); // the configured UF, kept

    // Only the CPF (111); an unknown one is the authority's refusal (259).
    servico.IE.clear();
    servico.CNPJ.clear();
    servico.CPF = QStringLiteral("12345678909");
    EXPECT_TRUE(servico.Executar());
    EXPECT_EQ(servico.cStat, 111);
    servico.CPF = QStringLiteral("98765432100");
    EXPECT_FALSE(servico.Executar());
    EXPECT_EQ(servico.cStat, 259);

    // "mt" under 4.00: the message inside nfeDadosMsg within "consultaCadastro", for that call
    // only, also when it fails.
    TomarLog();
    // From here the canned transport answers, so the messages are read from Enviados. The empty
    // envelope makes the call fail while the sent text can still be examined.
    Enlatar();
    Resposta = EnvelopeRespostaNFe(QString());
    servico.UF = QStringLiteral("mt");
    servico.CPF = QStringLiteral("12345678909");
    EXPECT_FALSE(servico.Executar());
    EXPECT_TRUE(Enviados.last().contains(
        QStringLiteral("<consultaCadastro xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                       "CadConsultaCadastro4\"><nfeDadosMsg><ConsCad ")));
    // The element name used for MT must be put back even though the call failed, or the next
    // state's query would be sent with the wrong body.
    EXPECT_EQ(servico.ElementoDados, QStringLiteral("nfeDadosMsg"));
    // Nothing set: an empty CPF element.
    servico.UF = QStringLiteral("SP");
    servico.CPF.clear();
    EXPECT_FALSE(servico.Executar());
    // Outside MT there is no consultaCadastro wrapper, and nfeDadosMsg carries the namespace
    // itself.
    EXPECT_TRUE(Enviados.last().contains(QStringLiteral("<nfeDadosMsg xmlns=")));
    // Either spelling of an empty element is accepted, as both mean the same in XML.
    EXPECT_TRUE(Enviados.last().contains(QStringLiteral("<CPF></CPF>")) ||
                Enviados.last().contains(QStringLiteral("<CPF/>")));
}

TEST_F(ServicosContribuinteNFe, CscQueryAndRevocation)
{
    TAdministrarCSCNFCe &servico = nfe.WebServices().AdministrarCSCNFCe();
    servico.RaizCNPJ = QStringLiteral("12345678");
    servico.indOp = TindOp::indOp1;
    // The code's number and text are filled already for the query, so the check below shows that
    // operation 1 leaves dadosCsc out even when the values are there.
    servico.idCsc = 1;
    servico.codigoCsc = QStringLiteral("A1B2C3D4E5F6G7H8I9J0K1L2M3N4O5P6");
    ASSERT_TRUE(servico.Executar()) << servico.MensagemServico.toStdString();
    EXPECT_EQ(servico.RetAdmCSCNFCe().cStat, 150);
    EXPECT_EQ(servico.RetAdmCSCNFCe().dadosCsc.Count(), 2);
    EXPECT_FALSE(UltimaMensagem().contains(QStringLiteral("dadosCsc")));
    EXPECT_EQ(fisco.RequisicoesSoap.last().VersaoDados, QStringLiteral("1.00")); // the header

    servico.indOp = TindOp::indOp3;
    ASSERT_TRUE(servico.Executar());
    // The revocation does send them, with the number filled to six digits: 1 becomes 000001.
    EXPECT_TRUE(UltimaMensagem().contains(QStringLiteral("<idCsc>000001</idCsc>")));
    EXPECT_EQ(nfe.Status(), TEstadoServicoNFe::stIdle);
}

TEST_F(ServicosContribuinteNFe, DistributionNamesFoldersAndSaves)
{
    // The issue month lies in the past on purpose: it must differ from the current month for the
    // two folder rules below to be told apart.
    const QDateTime emissao(QDate(2024, 12, 10), QTime(9, 0));
    const QString chave = MontarChaveAcesso(35, kCnpjInu, 1, emissao, 10, 1, 12345678, 55);
    // The event's Id is "ID", the type 110111, the 44-digit key and the sequence 01; the file name
    // later drops the first two letters.
    const QString id = QStringLiteral("ID110111") + chave + QStringLiteral("01");
    // A summary, an event and a document of another kind. The last one gets no entry in ListaArqs,
    // so three documents lead to two names.
    consultas.Documentos = {
        {1,
         QStringLiteral("resNFe_v1.01.xsd"),
         TFiscoConsultasMock::ResNFe(chave, kCnpjInu, QStringLiteral("EMITENTE"), 1).toUtf8(),
         {}},
        {2,
         QStringLiteral("procEventoNFe_v1.00.xsd"),
         TFiscoConsultasMock::ProcEventoNFe(chave, QStringLiteral("110111"), 1,
                                            QStringLiteral("135240000000999"))
             .toUtf8(),
         {}},
        {3,
         QStringLiteral("outroDoc_v1.00.xsd"),
         QByteArrayLiteral("<outroDoc xmlns=\"http://www.portalfiscal.inf.br/nfe\">x</outroDoc>"),
         {}},
    };
    consultas.Registrar(fisco, "/an");
    consultas.Registrar(fisco, "/an-nfce");
    TArquivosConfNFe &arquivos = nfe.Configuracoes().Arquivos();
    arquivos.Salvar = true;
    // With Salvar on and SalvarEvento off the summary is written, while the event only gets its
    // name.
    arquivos.SalvarEvento = false;
    arquivos.SetSepararPorMes(true);
    TDistribuicaoDFe &servico = nfe.WebServices().DistribuicaoDFe();
    servico.CNPJCPF = kCnpjInu;
    servico.cUFAutor = 35;
    servico.ultNSU = QStringLiteral("0");
    ASSERT_TRUE(servico.Executar()) << servico.MensagemServico.toStdString();
    EXPECT_EQ(servico.RetDistDFeInt().cStat, 138);
    EXPECT_EQ(fisco.RequisicoesSoap.last().Caminho,
              QByteArray("/an/ws/NFeDistribuicaoDFe")); // the national environment
    // An assertion that stops the test, because the entries 0 and 1 are read below.
    ASSERT_EQ(servico.ListaArqs.size(), 2) << servico.ListaArqs.join(u'\n').toStdString();
    // Without EmissaoPathNFe the month folder is that of the current date, not of the note's
    // issue.
    const QString mes = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    EXPECT_TRUE(
        servico.ListaArqs[0].endsWith(u'/' + mes + u'/' + chave + QStringLiteral("-resNFe.xml")))
        << servico.ListaArqs[0].toStdString();
    EXPECT_TRUE(servico.ListaArqs[1].endsWith(id.mid(2) + QStringLiteral("-procEventoNFe.xml")));
    EXPECT_TRUE(QFile::exists(servico.ListaArqs[0]));
    EXPECT_FALSE(QFile::exists(servico.ListaArqs[1])); // events only with SalvarEvento
    // NomeArq holds the name of the last listed document, even though that file was not written.
    EXPECT_EQ(servico.NomeArq, servico.ListaArqs[1]);

    // With EmissaoPathNFe the summary's issue month; the event saved with SalvarEvento.
    arquivos.EmissaoPathNFe = true;
    arquivos.SalvarEvento = true;
    ASSERT_TRUE(servico.Executar());
    // Entry 0 now names the issue month, 10/12/2024 giving 202412, which also shows that the list
    // is rebuilt by each call rather than extended.
    EXPECT_TRUE(servico.ListaArqs[0].contains(QStringLiteral("/202412/")));
    EXPECT_TRUE(QFile::exists(servico.ListaArqs[1]));

    // By key: a model-65 key asks the NFC-e section of "AN".
    servico.chNFe = MontarChaveAcesso(35, kCnpjInu, 1, emissao, 10, 1, 12345678, 65);
    // The result is left unchecked; only the address and the query form matter here.
    servico.Executar();
    EXPECT_EQ(fisco.RequisicoesSoap.last().Caminho, QByteArray("/an-nfce/ws/NFeDistribuicaoDFe"));
    EXPECT_TRUE(UltimaMensagem().contains(QStringLiteral("<consChNFe><chNFe>")));
}

} // namespace

TEST_F(ServicosContribuinteNFe, VoidingPrintShowsWhatTheAuthorityAnswered)
{
    TNFeInutilizacao &servico = Inutilizacao();
    // Changed after the helper and before Executar, so the request, the reply and the printed
    // range all say 10 to 15.
    servico.NumeroFinal = 15;
    servico.Justificativa = QStringLiteral("Numeracao pulada|por falha do sistema");
    ASSERT_TRUE(servico.Executar()) << servico.MensagemServico.toStdString();
    EXPECT_EQ(nfe.InutNFe().RetInutNFe.nNFFin, 15);
    // A fixed reply time, so the page matches its golden picture (the print time is small).
    nfe.InutNFe().RetInutNFe.dhRecbto = QDateTime(QDate(2025, 3, 4), QTime(10, 20, 30));
    TFisNFeDANFeRL danfe;
    danfe.MostraStatus = false;
    danfe.SetPathPDF(pasta.path() + QStringLiteral("/pdf/"));
    // The print reads the request and reply from this component, so the voiding has to be executed
    // before the PDF is made.
    danfe.SetFisNFe(&nfe);
    // Emptied for the page picture and for the footer check below, which expects the user's name
    // alone.
    danfe.Sistema.clear();
    danfe.ImprimirINUTILIZACAOPDF();
    const QString pdf = danfe.ArquivoPDF();
    ASSERT_EQ(PdfProbe::PageCount(pdf), 1);
    const QString texto = PdfProbe::Text(pdf);
    // The justification breaks at the line-break marker.
    EXPECT_TRUE(texto.contains(
        QRegularExpression(QStringLiteral("Numeracao pulada\\s*\\n\\s*por falha do sistema"))))
        << texto.toStdString();
    // Each search resumes where the previous match ended, so short texts such as "1" or "25" only
    // count in their place after the texts before them, not wherever they first occur on the page.
    EXPECT_TRUE(TextosEmOrdem(
        texto,
        {QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO DA NF-E"),
         QStringLiteral("CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA."),
         QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO"), QStringLiteral("ORGÃO"),
         QStringLiteral("AMBIENTE"), QStringLiteral("NÚMERAÇÃO INUTILIZADA"), QStringLiteral("35"),
         QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL"), QStringLiteral("25"),
         QStringLiteral("55"), QStringLiteral("1"), QStringLiteral("10 a 15"),
         QStringLiteral("STATUS"), QStringLiteral("102 - "),
         servico.Protocolo + QStringLiteral(" 04/03/2025 10:20:30"),
         QStringLiteral("JUSTIFICATIVA"), QStringLiteral("Numeracao pulada"),
         QStringLiteral("DATA E HORA DA IMPRESSÃO: "), TfrmNFeDAInutRLRetrato::CreditoRodape}));
    EXPECT_FALSE(texto.contains(QStringLiteral("EMITENTE")));
    // The difference is kept and asserted at the very end, after the page image has been stored
    // and the form checks have run.
    const QString diferenca =
        PdfProbe::CompareWithGolden(pdf, 1, ArquivoGolden(QStringLiteral("inutilizacao")));
    PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("danfe-inutilizacao"));

    // The footer: the user alone when the system text is empty.
    TfrmNFeDAInutRLRetrato form;
    form.DANFeComponente = &danfe;
    form.InutilizacaoImpressa = &nfe.InutNFe();
    danfe.Usuario = QStringLiteral("MARIA");
    form.RLInutBeforePrint();
    EXPECT_EQ(form.Texto(QStringLiteral("rllblSistema")), QStringLiteral("MARIA"));
    // Before the authority answers: zeros, " - " and the zero date.
    nfe.InutNFe().RetInutNFe = TRetInutNFe();
    form.RLInutBeforePrint();
    EXPECT_EQ(form.Texto(QStringLiteral("rllStatus")), QStringLiteral("0 - "));
    EXPECT_EQ(form.Texto(QStringLiteral("rllNumeracao")), QStringLiteral("0 a 0"));
    // The leading blank is the separator left after an empty protocol.
    EXPECT_EQ(form.Texto(QStringLiteral("rllProtocolo")), QStringLiteral(" 30/12/1899 00:00:00"));
    // A PDF's rectangles are drawn with a pen of 1.
    form.AjustarRetangulosPDF();
    // The cast picks out the drawn shapes of the two bands; labels and other controls give null
    // and are skipped.
    for (const TRLBand *b : {form.rlb_01_Titulo, form.rlb_03_Inutilizacao})
        for (const auto &c : b->Controls)
            if (const auto *d = dynamic_cast<const TRLDraw *>(c.get())) {
                EXPECT_EQ(d->PenWidth, 1);
            }
    EXPECT_TRUE(diferenca.isEmpty()) << diferenca.toStdString();
}
