// Number voiding (the Id, the refused model, ProcInutNFe valid and verified, the duplicate, the
// component's request filled), the register query (identifier, UF, MT's body element), the CSC
// administration and the document distribution (names, folders, what is saved).

#include "documents/core/FisDFeUtil.h"
#include "documents/nfe/tests/ServicosNFeTeste.h"
#include "documents/nfe/webservices/NFeRespostaSoap.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString kCnpjInu = QStringLiteral("12345678000195");

class ServicosContribuinteNFe : public ServicosNFeTeste
{
protected:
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
        return fisco.RequisicoesSoap.isEmpty() ? QString() : fisco.RequisicoesSoap.last().Dados;
    }
};

TEST_F(ServicosContribuinteNFe, VoidingIdYearDocumentAndModel)
{
    Resposta = EnvelopeRespostaNFe(
        QStringLiteral("<retInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                       "<infInut><tpAmb>2</tpAmb><verAplic>X</verAplic><cStat>241</cStat>"
                       "<xMotivo>Rejeicao: Um numero da faixa ja foi utilizado</xMotivo>"
                       "<cUF>35</cUF></infInut></retInutNFe>"));
    Enlatar();
    const QString id35 =
        QStringLiteral("ID3525") + kCnpjInu + QStringLiteral("55001000000010000000020");
    for (int ano : {25, 2025}) {
        TNFeInutilizacao &servico = Inutilizacao(ano);
        EXPECT_FALSE(servico.Executar());
        EXPECT_EQ(servico.cStat, 241);
        EXPECT_EQ(servico.ID, id35);
        EXPECT_EQ(servico.ID.size(), 43);
        EXPECT_TRUE(Enviados.last().contains(QStringLiteral("<ano>25</ano>")));
        EXPECT_EQ(servico.Ano, ano); // the inputs stay for the next call
        EXPECT_TRUE(servico.XmlProcInutNFe.isEmpty());
    }
    // UF 51 with a CPF.
    nfe.Configuracoes().WebServices().SetUF(QStringLiteral("MT"));
    TNFeInutilizacao &servico = Inutilizacao();
    servico.CNPJ = QStringLiteral("123.456.789-09");
    EXPECT_FALSE(servico.Executar());
    EXPECT_EQ(servico.ID, QStringLiteral("ID5125") + QStringLiteral("00012345678909") +
                              QStringLiteral("55001000000010000000020"));
    EXPECT_TRUE(Enviados.last().contains(QStringLiteral("<CPF>12345678909</CPF>")));
    EXPECT_FALSE(Enviados.last().contains(QStringLiteral("<CNPJ>")));

    // Model 57 is refused before anything is sent.
    const qsizetype enviados = Enviados.size();
    try {
        Inutilizacao(2025, 57).Executar();
        ADD_FAILURE() << "sem erro";
    } catch (const EFisNFeException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Modelo Inválido: 57"));
    }
    EXPECT_EQ(Enviados.size(), enviados);
}

TEST_F(ServicosContribuinteNFe, VoidingAcceptedAndDuplicateAreSavedValidAndVerified)
{
    nfe.Configuracoes().Arquivos().Salvar = true;
    nfe.Configuracoes().Arquivos().PathInu = pasta.path() + QStringLiteral("/inu");
    TNFeInutilizacao &servico = Inutilizacao();
    ASSERT_TRUE(servico.Executar()) << servico.MensagemServico.toStdString();
    EXPECT_EQ(servico.cStat, 102);
    EXPECT_FALSE(servico.Protocolo.isEmpty());
    const QString nome = servico.NomeArquivo;
    EXPECT_EQ(QFileInfo(nome).fileName(), servico.ID.mid(2) + QStringLiteral("-procInutNFe.xml"));
    EXPECT_TRUE(nome.startsWith(pasta.path() + QStringLiteral("/inu/")));

    QFile arquivo(nome);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(arquivo.readAll());
    EXPECT_EQ(xml.count(QStringLiteral("<?xml")), 1);
    RegistrarPastaSchemas(kPastaSchemasServicos);
    EXPECT_EQ(DescreverErrosSchema(ValidarXmlSchema(
                  xml, kPastaSchemasServicos + QStringLiteral("/procInutNFe_v4.00.xsd"))),
              QString());
    QString saida;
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
    consultas.StatusInutilizacao = 563;
    EXPECT_FALSE(servico.Executar());
    EXPECT_EQ(servico.cStat, 563);
    EXPECT_EQ(servico.NomeArquivo, nome);
    EXPECT_TRUE(QFile::exists(nome));
    EXPECT_TRUE(servico.XmlProcInutNFe.contains(QStringLiteral("<cStat>563</cStat>")));

    // A save that fails is no success: a folder stands where the file goes.
    consultas.StatusInutilizacao = 0;
    QFile::remove(nome);
    ASSERT_TRUE(QDir().mkpath(nome));
    TomarLog();
    EXPECT_FALSE(servico.Executar());
    EXPECT_EQ(servico.cStat, 102);
    EXPECT_FALSE(servico.MensagemServico.isEmpty());
}

TEST_F(ServicosContribuinteNFe, RegisterQueryIdentifierUfAndMatoGrosso)
{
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
    Enlatar();
    Resposta = EnvelopeRespostaNFe(QString());
    servico.UF = QStringLiteral("mt");
    servico.CPF = QStringLiteral("12345678909");
    EXPECT_FALSE(servico.Executar());
    EXPECT_TRUE(Enviados.last().contains(
        QStringLiteral("<consultaCadastro xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                       "CadConsultaCadastro4\"><nfeDadosMsg><ConsCad ")));
    EXPECT_EQ(servico.ElementoDados, QStringLiteral("nfeDadosMsg"));
    // Nothing set: an empty CPF element.
    servico.UF = QStringLiteral("SP");
    servico.CPF.clear();
    EXPECT_FALSE(servico.Executar());
    EXPECT_TRUE(Enviados.last().contains(QStringLiteral("<nfeDadosMsg xmlns=")));
    EXPECT_TRUE(Enviados.last().contains(QStringLiteral("<CPF></CPF>")) ||
                Enviados.last().contains(QStringLiteral("<CPF/>")));
}

TEST_F(ServicosContribuinteNFe, CscQueryAndRevocation)
{
    TAdministrarCSCNFCe &servico = nfe.WebServices().AdministrarCSCNFCe();
    servico.RaizCNPJ = QStringLiteral("12345678");
    servico.indOp = TindOp::indOp1;
    servico.idCsc = 1;
    servico.codigoCsc = QStringLiteral("A1B2C3D4E5F6G7H8I9J0K1L2M3N4O5P6");
    ASSERT_TRUE(servico.Executar()) << servico.MensagemServico.toStdString();
    EXPECT_EQ(servico.RetAdmCSCNFCe().cStat, 150);
    EXPECT_EQ(servico.RetAdmCSCNFCe().dadosCsc.Count(), 2);
    EXPECT_FALSE(UltimaMensagem().contains(QStringLiteral("dadosCsc")));
    EXPECT_EQ(fisco.RequisicoesSoap.last().VersaoDados, QStringLiteral("1.00")); // the header

    servico.indOp = TindOp::indOp3;
    ASSERT_TRUE(servico.Executar());
    EXPECT_TRUE(UltimaMensagem().contains(QStringLiteral("<idCsc>000001</idCsc>")));
    EXPECT_EQ(nfe.Status(), TEstadoServicoNFe::stIdle);
}

TEST_F(ServicosContribuinteNFe, DistributionNamesFoldersAndSaves)
{
    const QDateTime emissao(QDate(2024, 12, 10), QTime(9, 0));
    const QString chave = MontarChaveAcesso(35, kCnpjInu, 1, emissao, 10, 1, 12345678, 55);
    const QString id = QStringLiteral("ID110111") + chave + QStringLiteral("01");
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
    ASSERT_EQ(servico.ListaArqs.size(), 2) << servico.ListaArqs.join(u'\n').toStdString();
    const QString mes = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    EXPECT_TRUE(
        servico.ListaArqs[0].endsWith(u'/' + mes + u'/' + chave + QStringLiteral("-resNFe.xml")))
        << servico.ListaArqs[0].toStdString();
    EXPECT_TRUE(servico.ListaArqs[1].endsWith(id.mid(2) + QStringLiteral("-procEventoNFe.xml")));
    EXPECT_TRUE(QFile::exists(servico.ListaArqs[0]));
    EXPECT_FALSE(QFile::exists(servico.ListaArqs[1])); // events only with SalvarEvento
    EXPECT_EQ(servico.NomeArq, servico.ListaArqs[1]);

    // With EmissaoPathNFe the summary's issue month; the event saved with SalvarEvento.
    arquivos.EmissaoPathNFe = true;
    arquivos.SalvarEvento = true;
    ASSERT_TRUE(servico.Executar());
    EXPECT_TRUE(servico.ListaArqs[0].contains(QStringLiteral("/202412/")));
    EXPECT_TRUE(QFile::exists(servico.ListaArqs[1]));

    // By key: a model-65 key asks the NFC-e section of "AN".
    servico.chNFe = MontarChaveAcesso(35, kCnpjInu, 1, emissao, 10, 1, 12345678, 65);
    servico.Executar();
    EXPECT_EQ(fisco.RequisicoesSoap.last().Caminho, QByteArray("/an-nfce/ws/NFeDistribuicaoDFe"));
    EXPECT_TRUE(UltimaMensagem().contains(QStringLiteral("<consChNFe><chNFe>")));
}

} // namespace
