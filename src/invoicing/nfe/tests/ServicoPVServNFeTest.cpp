// The NF-e of a service note (TServicoPVServNFe over TDMConfig and TDMFisNFE): the document the
// service tables give, and the generation, send, print and situation query against the
// tax-authority mock, on notes saved and billed as the service-note screen does.
#include "invoicing/nfe/ServicoPVServNFe.h"
#include "../../service_notes/tests/NotaServicoTestSupport.h"
#include "NFeTestSupport.h"
#include "invoicing/nfe/DMConfig.h"
#include "invoicing/nfe/DMFisNFE.h"
#include "invoicing/nfe/RotinasNFe.h"
#include "invoicing/service_notes/FormPVServSefaz.h"
#include "invoicing/service_notes/GravacaoNotaServico.h"
#include "invoicing/service_notes/ServicoPVServ.h"

#include "core/rules/ServicosFinanceiros.h"
#include "documents/core/FisConversaoNFe.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/danfe/FisNFeDANFeRL.h"
#include "documents/nfe/danfe/frlDANFeRLRetrato.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/files/XmlSchema.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TestPki.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextEdit>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace faturamento_teste;

namespace {

constexpr int Servico6933 = 6933;

class ServicoPVServNFeTest : public FaturamentoTest
{
protected:
    static void SetUpTestSuite()
    {
        FaturamentoTest::SetUpTestSuite();
        ExecutaSQL(QStringLiteral("insert into mun (muncod, mundes, munufsigla) values (3550308, "
                                  "'SÃO PAULO', 'SP'), (3304557, 'RIO DE JANEIRO', 'RJ'), "
                                  "(5300108, 'BRASÍLIA', 'DF') on conflict (muncod) do update set "
                                  "mundes = excluded.mundes, munufsigla = excluded.munufsigla"));
        ExecutaSQL(QStringLiteral("insert into cfop (cfopcod, cfopnat, cfopdes) values (:0, 'S', "
                                  "'PRESTACAO DE SERVICO') on conflict do nothing"),
                   Servico6933);
    }

    void SetUp() override
    {
        FaturamentoTest::SetUp();
        PreparaCadastrosServico(Cliente);
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        // The issuer (the test PKI's CNPJ) in São Paulo and its client in Rio de Janeiro.
        ExecutaSQL(QStringLiteral("update par set pardes = 'EMPRESA EMISSORA LTDA', parfan = "
                                  "'EMISSORA', parcnpjcpf = '12345678000195', parmuncod = "
                                  "3550308, parrua = 'RUA DAS FLORES', parbai = 'CENTRO', parcep "
                                  "= '01001-000', parfone = '33334444', pardddfone = '11', "
                                  "parierg = '111.111.111.119', parnro = '10' where parcod = :0"),
                   Empresa);
        ExecutaSQL(QStringLiteral("update par set pardes = 'CLIENTE DESTINO LTDA', parfan = "
                                  "'DESTINO', parcnpjcpf = '11222333000181', parmuncod = 3304557, "
                                  "parrua = 'AVENIDA BRASIL', parbai = 'CENTRO', parcep = "
                                  "'20040-002', parfone = '22223333', pardddfone = '21', parierg "
                                  "= '12345674' where parcod = :0"),
                   Cliente);
        ExecutaSQL(QStringLiteral("update cli set climuncodent = 3304557, cli_ie_ent = '12345674' "
                                  "where cliparcod = :0"),
                   Cliente);
        ExecutaSQL(QStringLiteral("update emp set empregtribcod = null where empparcod = :0"),
                   Empresa);
        ExecutaSQL(QStringLiteral("update proserv set proservncm = '00' where proservcod in (:0, "
                                  ":1)"),
                   VarArrayOf({ServicoA, ServicoB}));
        if (!Inteiro(QStringLiteral("select count(*) from pg_class where relname = 'seq_cpr7001'")))
            ExecutaSQL(QStringLiteral("select f_criar_series_empresa(7001)"));
        ExecutaSQL(QStringLiteral("update opnf set opnfsta = 'GC', opnfesp = 'SE', opnfcpr = 'S' "
                                  "where opnfcod in (:0, :1)"),
                   VarArrayOf({Saida, Entrada}));
        const int caixa = Inteiro(QStringLiteral("insert into cx (cxempparcod, cxdes, cxsta) "
                                                 "values (:0, 'EFETIVACAO', 'A') returning cxcod"),
                                  Empresa);
        ExecutaSQL(
            QStringLiteral("update conf set conf_usa_nfe = 'S', conf_nfe_uf = 'SP', "
                           "conf_grava_xml_bd = 'N', conf_cert_num_serie = null, conf_arq_logo = "
                           "null, confcxefetautomatica = :0 where "
                           "confempparcod = :1"),
            VarArrayOf({caixa, Empresa}));
        Sequencia(Saida, 100);
        nfe_teste::EscreveIniNFe(1);
        nfe_teste::PreparaFiscoEPastas(fisco, consultas, pasta.path(), Empresa);

        // The effectivation's settlement, recorded.
        efetivacoes.clear();
        TServicosFinanceiros s;
        s.EfetivarSemRegrasCobranca = [this](int tipo, int, int, TDataSet &parcelas) {
            efetivacoes << QStringLiteral("efetivar %1 %2").arg(tipo).arg(parcelas.RecordCount());
        };
        s.MarcarComoEfetivada = [this](int tipo, int codigo, const QDateTime &) {
            efetivacoes << QStringLiteral("marcar %1 %2").arg(tipo).arg(codigo);
        };
        RegistrarServicosFinanceiros(s);

        // The DANFE's layout as the program prints it, its printer recording the notes.
        impressas.clear();
        TFisNFeDANFeRL::RegistrarFormulario(QStringLiteral("TfrlDANFeRLRetrato"), [this] {
            auto danfe = std::make_unique<TfrlDANFeRLRetrato>();
            TfrlDANFeRL *f = danfe.get();
            danfe->Relatorio.PrintDocument = [this, f](const TReportDocument &, QPrinter &) {
                impressas << (f->NotaImpressa ? f->NotaImpressa->ide.nNF : -1);
            };
            return danfe;
        });
    }

    void TearDown() override
    {
        TFisNFeDANFeRL::RegistrarFormulario(QStringLiteral("TfrlDANFeRLRetrato"), {});
        TServicosFinanceiros s;
        s.EfetivarSemRegrasCobranca = [](int, int, int, TDataSet &) {
            throw Exception(QStringLiteral("Função ainda não disponível: "
                                           "EfetivarSemRegrasCobranca"));
        };
        s.MarcarComoEfetivada = [](int, int, const QDateTime &) {
            throw Exception(QStringLiteral("Função ainda não disponível: MarcarComoEfetivada"));
        };
        RegistrarServicosFinanceiros(s);
        FaturamentoTest::TearDown();
    }

    static TItemNotaServico Item(int servico, double qtde, double valor)
    {
        TItemNotaServico i;
        i.Servico = servico;
        i.Qtde = qtde;
        i.VlTotal = valor;
        return i;
    }

    // A billed note of 100.00: service B (2 × 20.00) and service A (60.00), ISS 5%, PIS/COFINS
    // 01, two instalments; `obs` its observation. Its code.
    static int NotaFaturada(const QString &obs = QString())
    {
        const int cod = NotaAberta(obs);
        TServicoPVServFaturar(cod).Executar();
        return cod;
    }

    // The same note saved, not billed.
    static int NotaAberta(const QString &obs = QString())
    {
        TNotaServico n;
        n.Empresa = Empresa;
        n.Cliente = Cliente;
        n.Operacao = Saida;
        n.CentroCusto = CentroCusto;
        n.Conta = Conta;
        n.DtEmi = QDate::currentDate();
        n.Itens.push_back(Item(ServicoB, 2, 40));
        n.Itens.push_back(Item(ServicoA, 1, 60));
        const QDate venc = QDate::currentDate().addDays(30);
        n.Parcelas = {{1, Variant::Null(), 50, venc}, {2, Variant::Null(), 50, venc.addDays(30)}};
        if (!obs.isEmpty()) {
            n.Observacao = obs;
            n.ObservacaoAlterada = true;
        }
        const int cod = GravaNotaServico(n, Usuario, nullptr).Codigo;
        // the settlement reads each instalment's collection type
        ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tccom, tctdoc) values (7732, "
                                  "'CARTEIRA', 'S', 'CA') on conflict do nothing"));
        ExecutaSQL(QStringLiteral("update servplpg set servplpgtccod = 7732 where servplpgpvcod = "
                                  ":0"),
                   cod);
        ExecutaSQL(QStringLiteral("update servi set servicfopcod = :0, servibasecalc = "
                                  "servivltotal, servialiqissqn = 5, servivlissqn = servivltotal "
                                  "* 0.05, servicstpiscofinscod = '01', servialiqpis = 1.65, "
                                  "servivlpis = servivltotal * 0.0165, servialiqcofins = 7.6, "
                                  "servivlcofins = servivltotal * 0.076 where serviservcod = :1"),
                   VarArrayOf({Servico6933, cod}));
        return cod;
    }

    // The service on the note, configured from the company and the .ini, then on the mock.
    std::unique_ptr<TServicoPVServNFe> Servico(int cod)
    {
        auto s = std::make_unique<TServicoPVServNFe>();
        s->CodigoServico = cod;
        s->OnMensagem = [this](const QString &m, int tipo) {
            mensagens << QString::number(tipo) + u' ' + m;
        };
        s->ConfigurarComponente();
        nfe_teste::ConfiguraFisNFeNoMock(*s->DMFisNFE().FisNFe1, *s->DMFisNFE().FisNFeDANFeRL1,
                                         fisco.Url(QString()),
                                         pasta.filePath(QStringLiteral("xml")));
        return s;
    }

    static QString Coluna(const char *coluna, int cod)
    {
        return Texto(QStringLiteral("select coalesce(cast(%1 as text), '') from nfeserv where "
                                    "nfeservservcod = :0")
                         .arg(QString::fromLatin1(coluna)),
                     cod);
    }

    // The situation service answering `cStat` with the note's protocol (110, 301, 302: the
    // denial's; 100: the authorisation's).
    void SituacaoResponde(int cStat, const QString &motivo)
    {
        fisco.RegistrarServicoSoap(
            TFiscoConsultasMock::CaminhoConsultaProtocolo,
            PastaSchemasNFeTeste() + QStringLiteral("/consSitNFe_v4.00.xsd"),
            [cStat, motivo](const TTaxAuthorityMock::TRequisicaoSoap &r) {
                const QString chave = QRegularExpression(QStringLiteral("<chNFe>(\\d{44})</chNFe>"))
                                          .match(r.Dados)
                                          .captured(1);
                TTaxAuthorityMock::TRespostaSoap resposta;
                resposta.Conteudo =
                    QStringLiteral("<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                   "versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>MOCK</verAplic>"
                                   "<cStat>%1</cStat><xMotivo>%2</xMotivo><cUF>35</cUF>"
                                   "<dhRecbto>2026-12-15T10:20:30-03:00</dhRecbto>"
                                   "<chNFe>%3</chNFe>")
                        .arg(cStat)
                        .arg(motivo, chave) +
                    TFiscoConsultasMock::ProtNFe(chave, cStat,
                                                 QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA="),
                                                 QStringLiteral("135260000000777"), motivo) +
                    QStringLiteral("</retConsSitNFe>");
                return resposta;
            });
    }

    QTemporaryDir pasta;
    TTaxAuthorityMock fisco;
    TFiscoConsultasMock consultas{PastaSchemasNFeTeste()};
    QStringList mensagens;
    QStringList efetivacoes;
    QList<int> impressas;
};

// The document the service tables give, one case per row of the table.
TEST_F(ServicoPVServNFeTest, NotaDaNotaDeServico)
{
    struct TCaso
    {
        const char *nome;
        std::function<void(int cod)> prepara;
        std::function<void(const TNFe &)> confere;
    };
    const QString obs120 = QString(50, u'A') + u' ' + QString(50, u'B') + u' ' + QString(18, u'C');
    const std::vector<TCaso> casos = {
        {"dois servicos, um documento de dois itens", [](int) {},
         [](const TNFe &n) {
             ASSERT_EQ(n.det.Count(), 2);
             EXPECT_EQ(n.det.Items(0)->prod.cProd, QString::number(ServicoA));
             EXPECT_EQ(n.det.Items(1)->prod.cProd, QString::number(ServicoB));
             EXPECT_EQ(n.det.Items(1)->prod.uCom, QStringLiteral("UN"));
             EXPECT_DOUBLE_EQ(double(n.det.Items(1)->prod.vUnCom), 20.0);
             EXPECT_DOUBLE_EQ(double(n.total.ISSQNtot.vServ), 100.0);
             EXPECT_DOUBLE_EQ(double(n.total.ISSQNtot.vISS), 5.0);
             EXPECT_DOUBLE_EQ(double(n.total.ICMSTot.vNF), 100.0);
             const TISSQN &iss = n.det.Items(0)->imposto.ISSQN;
             EXPECT_EQ(iss.cListServ, QStringLiteral("01.01"));
             EXPECT_EQ(iss.cMunFG, 3550308);
             EXPECT_EQ(iss.cPais, 1058);
             EXPECT_EQ(iss.cServico, QString::number(ServicoA));
             EXPECT_EQ(ConverteSituacaoTributariaISSQNParaStr(iss.cSitTrib), QStringLiteral("N"));
             EXPECT_EQ(n.ide.idDest, TidDest::idDest2);
             EXPECT_EQ(n.dest.indIEDest, TindIEDest::indIEDest1);
             EXPECT_EQ(n.dest.IE, QStringLiteral("12345674"));
             EXPECT_TRUE(n.emit.IM.isEmpty());
             EXPECT_EQ(n.emit.CRT, TCRT::crt3);
             EXPECT_EQ(n.cobr.dup.Count(), 2);
             EXPECT_DOUBLE_EQ(double(n.cobr.fat.vLiq), 100.0);
             EXPECT_TRUE(n.infAdic.infCpl.isEmpty());
         }},
        {"destinatario ISENTO",
         [](int) {
             ExecutaSQL(QStringLiteral("update cli set cli_ie_ent = 'ISENTO' where cliparcod = :0"),
                        Cliente);
         },
         [](const TNFe &n) {
             EXPECT_EQ(n.dest.indIEDest, TindIEDest::indIEDest2);
             EXPECT_TRUE(n.dest.IE.isEmpty());
         }},
        {"emitente no Distrito Federal",
         [](int) {
             ExecutaSQL(QStringLiteral("update par set parmuncod = 5300108, parierg = "
                                       "'07.123.456/001-23' where parcod = :0"),
                        Empresa);
         },
         [](const TNFe &n) {
             EXPECT_EQ(n.emit.IM, QStringLiteral("0712345600123"));
             EXPECT_EQ(n.emit.IE, n.emit.IM);
         }},
        {"empresa do Simples Nacional",
         [](int) {
             ExecutaSQL(QStringLiteral("insert into regtrib (regtribcod, regtribdes, regtribtipo) "
                                       "values (7790, 'SIMPLES NACIONAL', 'SN') on conflict do "
                                       "nothing"));
             ExecutaSQL(QStringLiteral("update emp set empregtribcod = 7790 where empparcod = :0"),
                        Empresa);
         },
         [](const TNFe &n) { EXPECT_EQ(n.emit.CRT, TCRT::crt1); }},
        {"CST 50, 73, 98 e 99 com base e aliquota",
         [](int cod) {
             ExecutaSQL(QStringLiteral("update servi set servicstpiscofinscod = case "
                                       "serviproservcod when :0 then '50' else '99' end where "
                                       "serviservcod = :1"),
                        VarArrayOf({ServicoA, cod}));
         },
         [](const TNFe &n) {
             for (int i = 0; i < 2; ++i) {
                 const TImposto &imp = n.det.Items(i)->imposto;
                 EXPECT_DOUBLE_EQ(double(imp.PIS.vBC), double(n.det.Items(i)->prod.vProd));
                 EXPECT_DOUBLE_EQ(double(imp.PIS.pPIS), 1.65);
                 EXPECT_DOUBLE_EQ(double(imp.COFINS.vBC), double(n.det.Items(i)->prod.vProd));
                 EXPECT_DOUBLE_EQ(double(imp.COFINS.pCOFINS), 7.6);
             }
         }},
        {"CST 73 e 98",
         [](int cod) {
             ExecutaSQL(QStringLiteral("update servi set servicstpiscofinscod = case "
                                       "serviproservcod when :0 then '73' else '98' end where "
                                       "serviservcod = :1"),
                        VarArrayOf({ServicoA, cod}));
         },
         [](const TNFe &n) {
             for (int i = 0; i < 2; ++i)
                 EXPECT_DOUBLE_EQ(double(n.det.Items(i)->imposto.PIS.pPIS), 1.65);
         }},
        {"CFOP 6661 com o grupo de combustivel",
         [](int cod) {
             ExecutaSQL(QStringLiteral("insert into cfop (cfopcod, cfopnat, cfopdes) values "
                                       "(6661, 'S', 'COMBUSTIVEL') on conflict do nothing"));
             ExecutaSQL(QStringLiteral("update servi set servicfopcod = 6661 where serviservcod "
                                       "= :0 and serviproservcod = :1"),
                        VarArrayOf({cod, ServicoA}));
         },
         [](const TNFe &n) {
             EXPECT_EQ(n.det.Items(0)->prod.comb.cProdANP, 650101001);
             EXPECT_EQ(n.det.Items(0)->prod.comb.UFCons, QStringLiteral("RJ"));
             EXPECT_EQ(n.det.Items(1)->prod.comb.cProdANP, 0);
         }},
        {"observacao ponto",
         [](int cod) {
             ExecutaSQL(QStringLiteral("update serv set servobs = '.' where servcod = :0"), cod);
         },
         [](const TNFe &n) { EXPECT_TRUE(n.infAdic.infCpl.isEmpty()); }},
        {"observacao zero",
         [](int cod) {
             ExecutaSQL(QStringLiteral("update serv set servobs = '0' where servcod = :0"), cod);
         },
         [](const TNFe &n) { EXPECT_TRUE(n.infAdic.infCpl.isEmpty()); }},
        {"observacao de 120 caracteres",
         [obs120](int cod) {
             ExecutaSQL(QStringLiteral("update serv set servobs = :0 where servcod = :1"),
                        VarArrayOf({obs120, cod}));
         },
         [](const TNFe &n) {
             EXPECT_EQ(n.infAdic.infCpl, QString(50, u'A') + QString(50, u'B') + QString(18, u'C'));
         }},
    };
    for (const TCaso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        SetUp();
        const int cod = NotaFaturada();
        caso.prepara(cod);
        auto s = Servico(cod);
        s->CarregarNota();
        TNotasFiscais &lista = s->DMFisNFE().FisNFe1->NotasFiscais();
        ASSERT_EQ(lista.Count(), 1);
        caso.confere(lista.Items(0)->NFe());
        TearDown();
    }
}

// The company's settings row: the columns it reads, a change saved through its update object;
// a new row takes the current company; the component configured from it and the .ini, whose
// unknown codes raise their texts.
TEST_F(ServicoPVServNFeTest, ConfiguracaoDaEmpresaEDoIni)
{
    ExecutaSQL(QStringLiteral("update conf set conf_cert_num_serie = 'ABC123', conf_arq_logo = "
                              "'/logo.png' where confempparcod = :0"),
               Empresa);
    TServicoPVServNFe s;
    s.ConfigurarComponente();
    TQuery &conf = *s.DMConfig().QConf;
    EXPECT_EQ(conf.FieldByName(QStringLiteral("confempparcod")).AsInteger(), Empresa);
    EXPECT_EQ(conf.FieldByName(QStringLiteral("conf_nfe_uf")).Size(), 2);
    EXPECT_EQ(conf.FieldByName(QStringLiteral("confdirinst")).Size(), 100);
    TFisNFe &nfe = *s.DMFisNFE().FisNFe1;
    EXPECT_EQ(nfe.Configuracoes().Certificados().NumeroSerie(), QStringLiteral("ABC123"));
    EXPECT_EQ(nfe.Configuracoes().WebServices().UF(), QStringLiteral("SP"));
    EXPECT_EQ(nfe.Configuracoes().WebServices().Ambiente(), TFisTipoAmbiente::taHomologacao);
    EXPECT_EQ(nfe.Configuracoes().Arquivos().PathSalvar(),
              pasta.filePath(QStringLiteral("xml")) + u'/');
    EXPECT_EQ(s.DMFisNFE().FisNFeDANFeRL1->Logo, QStringLiteral("/logo.png"));
    EXPECT_FALSE(s.DMFisNFE().FisNFeDANFeRL1->ExibeCampoFatura);
    EXPECT_EQ(nfe.Configuracoes().Geral().SSLLib(), TSSLLib::libOpenSSL);
    EXPECT_FALSE(nfe.Configuracoes().Geral().ValidarDigest);
    EXPECT_EQ(nfe.Configuracoes().Geral().FormatoAlerta(),
              QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."));
    EXPECT_DOUBLE_EQ(s.DMFisNFE().FisNFeDANFeRL1->MargemSuperior, 0.7);

    conf.Edit();
    conf.FieldByName(QStringLiteral("conf_arq_logo")).SetAsString(QStringLiteral("/outro.png"));
    conf.Post();
    conf.ApplyUpdates();
    conf.CommitUpdates();
    EXPECT_EQ(
        Texto(QStringLiteral("select conf_arq_logo from conf where confempparcod = :0"), Empresa),
        QStringLiteral("/outro.png"));
    s.DMConfig().CarregarEmpresa(-1);
    conf.Append();
    EXPECT_EQ(conf.FieldByName(QStringLiteral("confempparcod")).AsInteger(), Empresa);
    conf.Cancel();

    const struct
    {
        const char *ini;
        const char *texto;
    } recusas[] = {
        {"[WebService]\nAmbiente=50\n",
         "Não foi possivel encontrar o tipo de Ambiente selecionado."},
        {"[DANFE]\nFormaEmissao=50\n",
         "Não foi possivel encontrar a forma de emissão selecionada."},
        {"[DANFE]\nOrientacao=50\n", "Não foi possivel encontrar o tipo de impressão selecionado."},
    };
    for (const auto &r : recusas) {
        SCOPED_TRACE(r.ini);
        QFile ini(TDMNFe::ArquivoIni());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(r.ini);
        ini.close();
        TServicoPVServNFe outro;
        EXPECT_EQ(MensagemDe([&] { outro.ConfigurarComponente(); }), QString::fromUtf8(r.texto));
    }
}

// Storing: a note whose `nfeserv` row is missing gets one with its key (and, with
// conf_grava_xml_bd "S", its XML text); an installation folder that cannot hold the files stops
// with the folder's name and writes no key.
TEST_F(ServicoPVServNFeTest, SalvarXMLGravaLinhaAusenteERecusaPastaInvalida)
{
    const int cod = NotaFaturada();
    ExecutaSQL(QStringLiteral("delete from nfeserv where nfeservservcod = :0"), cod);
    ExecutaSQL(QStringLiteral("update conf set conf_grava_xml_bd = 'S' where confempparcod = :0"),
               Empresa);
    auto s = Servico(cod);
    s->GerarXML();
    const QString chave = Coluna("nfeservchave", cod);
    ASSERT_EQ(chave.size(), 47);
    EXPECT_EQ(Coluna("nfeserv_xml_id", cod), chave);
    EXPECT_EQ(Texto(QStringLiteral("select nfeservnfempparcod || ':' || nfeservnfparcod || ':' || "
                                   "nfeservnfnum || '/' || nfeservnfserie from nfeserv where "
                                   "nfeservservcod = :0"),
                    cod),
              QStringLiteral("%1:%2:101/1").arg(Empresa).arg(Cliente));
    EXPECT_TRUE(Coluna("nfeserv_texto_xml", cod).contains(chave))
        << mensagens.join(u'\n').toStdString();

    // the company's folder taken by a file; then no installation folder at all
    const int outra = NotaFaturada();
    QFile ocupada(pasta.filePath(QStringLiteral("inst/XML_AUTOMATICO/%1").arg(Empresa)));
    ASSERT_TRUE(QDir().mkpath(pasta.filePath(QStringLiteral("inst/XML_AUTOMATICO"))));
    QDir(ocupada.fileName()).removeRecursively();
    ASSERT_TRUE(ocupada.open(QIODevice::WriteOnly));
    ocupada.close();
    auto t = Servico(outra);
    const QString m = MensagemDe([&] { t->GerarXML(); });
    EXPECT_EQ(m, QStringLiteral("O diretório '") + ocupada.fileName() + u'/' +
                     QString::number(QDate::currentDate().year()) +
                     QStringLiteral("'  não pôde ser criado."));
    ExecutaSQL(QStringLiteral("update conf set confdirinst = null where confempparcod = :0"),
               Empresa);
    auto u = Servico(outra);
    EXPECT_EQ(MensagemDe([&] { u->GerarXML(); }),
              QStringLiteral("O diretório  não está acessível."));
    EXPECT_TRUE(Coluna("nfeservchave", outra).isEmpty());
}

// A PIS or COFINS situation the layout does not know stops the load with its text.
TEST_F(ServicoPVServNFeTest, CSTDesconhecidoInterrompe)
{
    const int cod = NotaFaturada();
    ExecutaSQL(QStringLiteral("update servi set servicstpiscofinscod = '77' where serviservcod = "
                              ":0"),
               cod);
    auto s = Servico(cod);
    EXPECT_EQ(MensagemDe([&] { s->CarregarNota(); }),
              QStringLiteral("Erro ao encontrar o valor do CST PIS\r\nValor Buscado : 77"));
}

// "Enviar" authorises the billed note: the key and the protocol in `nfeserv`, the nfeProc
// valid and signed, the DANFE PDF with the service and the key, the note effectivated; each
// step reported in the order it ran (signed before validated).
TEST_F(ServicoPVServNFeTest, EnviarAutorizaImprimeEEfetiva)
{
    const int cod = NotaFaturada(QStringLiteral("SERVICO NO CLIENTE"));
    auto s = Servico(cod);
    s->Enviar();

    const QString chave = Coluna("nfeservchave", cod).mid(3);
    ASSERT_EQ(chave.size(), 44) << mensagens.join(u'\n').toStdString();
    EXPECT_EQ(Coluna("nfeserv_xml_id", cod), QStringLiteral("NFe") + chave);
    EXPECT_EQ(Coluna("nfeserv_infprot_cstat", cod), QStringLiteral("100"));
    EXPECT_FALSE(Coluna("nfeserv_infprot_nprot", cod).isEmpty());
    EXPECT_FALSE(Coluna("nfeserv_infprot_dhrecbto", cod).isEmpty());
    EXPECT_EQ(Coluna("nfeserv_infprot_msg", cod), QStringLiteral("Autorizado o uso da NF-e"));
    EXPECT_FALSE(Coluna("nfeserv_infprot_recibo", cod).isEmpty());
    EXPECT_EQ(Coluna("nfeserv_infprot_id", cod),
              QStringLiteral("ID") + Coluna("nfeserv_infprot_nprot", cod));
    EXPECT_EQ(Coluna("nfeserv_infprot_tpamb", cod), QStringLiteral("2"));
    EXPECT_FALSE(Coluna("nfeserv_infprot_digval", cod).isEmpty());
    EXPECT_EQ(efetivacoes, QStringList{QStringLiteral("efetivar 1 2")});
    EXPECT_EQ(impressas, QList<int>{101});

    QFile proc(pasta.filePath(QStringLiteral("xml/")) + chave + QStringLiteral("-nfe.xml"));
    ASSERT_TRUE(proc.open(QIODevice::ReadOnly)) << proc.fileName().toStdString();
    const QString xml = QString::fromUtf8(proc.readAll());
    EXPECT_TRUE(xml.contains(QStringLiteral("<nfeProc")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<ISSQNtot><vServ>100.00</vServ>")))
        << xml.toStdString();
    RegistrarPastaSchemas(PastaSchemasNFeTeste());
    EXPECT_EQ(DescreverErrosSchema(ValidarXmlSchema(xml, PastaSchemasNFeTeste() +
                                                             QStringLiteral("/procNFe_v4.00.xsd"))),
              QString());
    QString saida;
    EXPECT_TRUE(XmlSecVerifica(xml, QStringLiteral("infNFe"), &saida)) << saida.toStdString();
    const QDate hoje = QDate::currentDate();
    EXPECT_TRUE(QFileInfo::exists(
        pasta.filePath(QStringLiteral("inst/XML_AUTOMATICO/%1/%2/").arg(Empresa).arg(hoje.year())) +
        NomeMesNFe(hoje.month()) + QStringLiteral("/NFe") + chave + QStringLiteral("-nfe.xml")));

    const QString pdf = pasta.filePath(QStringLiteral("pdf/")) + chave + QStringLiteral("-nfe.pdf");
    const QString danfe = PdfProbe::Text(pdf).simplified();
    QStringList blocos;
    for (int i = 0; i < 44; i += 4)
        blocos << chave.mid(i, 4);
    EXPECT_TRUE(danfe.contains(blocos.join(u' '))) << danfe.toStdString();
    EXPECT_TRUE(danfe.contains(QStringLiteral("MANUTENCAO"))) << danfe.toStdString();

    const QStringList inicio = mensagens.mid(0, 5);
    EXPECT_EQ(inicio, (QStringList{QStringLiteral("0 Gerando..."), QStringLiteral("0 Assinando..."),
                                   QStringLiteral("0 Validando..."),
                                   QStringLiteral("0 Atualizando Chave...NFe") + chave,
                                   QStringLiteral("3 Arquivo Gerado")}));
    const QString todas = mensagens.join(u'\n');
    for (const char *m : {"0 Obtendo retorno", "0 Gravando protocolo de envio...",
                          "0 Protocolo.:", "0 Msg:Autorizado o uso da NF-e",
                          "0 Carregando Arquivo XML", "0 Imprimindo Nota: EMISSORA",
                          "0 Salvando PDF: EMISSORA", "0 Efetivando automaticamente."})
        EXPECT_TRUE(todas.contains(QString::fromUtf8(m))) << m << '\n' << todas.toStdString();
}

// A denial (302) is neither recorded, printed nor effectivated by the send; the situation
// query then records it, once.
TEST_F(ServicoPVServNFeTest, DenegadaRegistradaSoPelaConsulta)
{
    const int cod = NotaFaturada();
    auto s = Servico(cod);
    s->GerarXML();
    const QString chave = Coluna("nfeservchave", cod).mid(3);
    ASSERT_EQ(chave.size(), 44);
    consultas.StatusPorChave[chave] = 302;
    s->Enviar();
    EXPECT_EQ(Coluna("nfeservchave", cod).mid(3), chave);
    EXPECT_TRUE(Coluna("nfeserv_infprot_nprot", cod).isEmpty());
    EXPECT_TRUE(Coluna("nfeserv_infdeneg_nprot", cod).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("pdf/")) + chave +
                                   QStringLiteral("-nfe.pdf")));
    EXPECT_TRUE(efetivacoes.isEmpty());
    EXPECT_TRUE(impressas.isEmpty());

    SituacaoResponde(302, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
    mensagens.clear();
    s->ConsultarSituacao();
    EXPECT_EQ(Coluna("nfeserv_infdeneg_nprot", cod), QStringLiteral("135260000000777"));
    EXPECT_EQ(Coluna("nfeserv_infdeneg_msg", cod),
              QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
    EXPECT_FALSE(Coluna("nfeserv_infdeneg_dhrecbto", cod).isEmpty());
    EXPECT_TRUE(Coluna("nfeserv_infprot_nprot", cod).isEmpty());
    EXPECT_TRUE(efetivacoes.isEmpty());
    EXPECT_EQ(
        mensagens.mid(0, 2),
        (QStringList{QStringLiteral("0 302"),
                     QStringLiteral("0 Uso Denegado: Irregularidade fiscal do destinatario")}));
    // a denial already stored is not written again
    ExecutaSQL(QStringLiteral("update nfeserv set nfeserv_infdeneg_msg = 'GUARDADA' where "
                              "nfeservservcod = :0"),
               cod);
    s->ConsultarSituacao();
    EXPECT_EQ(Coluna("nfeserv_infdeneg_msg", cod), QStringLiteral("GUARDADA"));
}

// The note takes the protocol of its own key whatever its place in the receipt: another note's
// authorisation answered before its own denial records nothing; before its own authorisation,
// the note's protocol is the one recorded.
TEST_F(ServicoPVServNFeTest, ProtocoloPelaChaveDaNota)
{
    const int cod = NotaFaturada();
    auto s = Servico(cod);
    s->GerarXML();
    const QString chave = Coluna("nfeservchave", cod).mid(3);
    ASSERT_EQ(chave.size(), 44);
    const QString outraChave = chave.left(34) + QStringLiteral("9999999999");
    int status = 302;
    fisco.RegistrarServicoSoap(
        TFiscoConsultasMock::CaminhoRetAutorizacao,
        PastaSchemasNFeTeste() + QStringLiteral("/consReciNFe_v4.00.xsd"),
        [&](const TTaxAuthorityMock::TRequisicaoSoap &r) {
            const QString nRec = QRegularExpression(QStringLiteral("<nRec>(\\d+)</nRec>"))
                                     .match(r.Dados)
                                     .captured(1);
            TTaxAuthorityMock::TRespostaSoap resposta;
            resposta.Conteudo =
                QStringLiteral("<retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                               "versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>MOCK</verAplic>"
                               "<nRec>%1</nRec><cStat>104</cStat><xMotivo>Lote processado"
                               "</xMotivo><cUF>35</cUF><dhRecbto>2026-12-15T10:20:30-03:00"
                               "</dhRecbto>")
                    .arg(nRec) +
                TFiscoConsultasMock::ProtNFe(outraChave, 100, QStringLiteral("OUTRO="),
                                             QStringLiteral("135260000000001")) +
                TFiscoConsultasMock::ProtNFe(chave, status, QStringLiteral("PROPRIO="),
                                             QStringLiteral("135260000000002")) +
                QStringLiteral("</retConsReciNFe>");
            return resposta;
        });
    s->Enviar();
    EXPECT_TRUE(Coluna("nfeserv_infprot_nprot", cod).isEmpty());
    EXPECT_TRUE(impressas.isEmpty());
    EXPECT_TRUE(efetivacoes.isEmpty());

    status = 100;
    s->Enviar();
    EXPECT_EQ(Coluna("nfeserv_infprot_nprot", cod), QStringLiteral("135260000000002"));
    EXPECT_EQ(Coluna("nfeserv_infprot_digval", cod), QStringLiteral("PROPRIO="));
    EXPECT_EQ(impressas, QList<int>{101});
    EXPECT_EQ(efetivacoes, QStringList{QStringLiteral("efetivar 1 2")});
}

// A situation query answering an authorisation records the seven protocol columns, then
// effectivates; without a key the query refuses; printing needs the stored file.
TEST_F(ServicoPVServNFeTest, ConsultaAutorizadaRegistraEEfetiva)
{
    const int cod = NotaFaturada();
    auto s = Servico(cod);
    EXPECT_EQ(MensagemDe([&] { s->ConsultarSituacao(); }),
              QStringLiteral("CHAVE INVÁLIDA / SEM XML"));
    const QString arquivo = pasta.filePath(QStringLiteral("xml")) + QStringLiteral("/-nfe.xml");
    EXPECT_EQ(MensagemDe([&] { s->Imprimir(); }),
              QStringLiteral("Arquivo: ") + arquivo + QStringLiteral(" não encontrado"));

    s->GerarXML();
    SituacaoResponde(100, QStringLiteral("Autorizado o uso da NF-e"));
    s->ConsultarSituacao();
    EXPECT_EQ(Coluna("nfeserv_infprot_nprot", cod), QStringLiteral("135260000000777"));
    EXPECT_EQ(Coluna("nfeserv_infprot_msg", cod), QStringLiteral("Autorizado o uso da NF-e"));
    EXPECT_EQ(Coluna("nfeserv_infprot_tpamb", cod), QStringLiteral("2"));
    EXPECT_FALSE(Coluna("nfeserv_infprot_veraplic", cod).isEmpty());
    EXPECT_EQ(Coluna("nfeserv_infprot_digval", cod),
              QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA="));
    EXPECT_EQ(Coluna("nfeserv_infprot_cstat", cod), QStringLiteral("100"));
    EXPECT_FALSE(Coluna("nfeserv_infprot_dhrecbto", cod).isEmpty());
    EXPECT_EQ(efetivacoes, QStringList{QStringLiteral("efetivar 1 2")});
}

// The dialog: "Imprimir" and "Consultar" neither bill the note nor write the log file (their
// failures one red line each); "Enviar" bills the open note, sends it and replaces the day's log
// file with its lines; a second send does not bill again and leaves only its own lines in the
// file. While a command runs the five buttons are disabled.
TEST_F(ServicoPVServNFeTest, DialogoSefaz)
{
    const int cod = NotaAberta();
    TFormPVServSefaz d;
    d.CodigoServico = cod;
    nfe_teste::ConfiguraFisNFeNoMock(*d.Servico().DMFisNFE().FisNFe1,
                                     *d.Servico().DMFisNFE().FisNFeDANFeRL1, fisco.Url(QString()),
                                     pasta.filePath(QStringLiteral("xml")));
    EXPECT_EQ(d.Caption(), QStringLiteral("NF - e"));
    QList<bool> habilitados;
    d.DuranteComando = [&] {
        for (TBitBtn *b : {d.bbEnviar, d.bbGerarXml, d.bbImprimir, d.bbConsultar, d.bbFechar})
            habilitados << b->Enabled();
    };
    const auto linhas = [&d] {
        QStringList l;
        for (QTextBlock b = d.RichEdit1->document()->begin(); b.isValid(); b = b.next())
            l << b.text();
        return l;
    };
    const QString log = TFormPVServSefaz::ArquivoLogDoDia();
    EXPECT_TRUE(log.startsWith(pasta.path()));
    EXPECT_TRUE(log.endsWith(QDate::currentDate().toString(QStringLiteral("yyyy_MM_dd")) +
                             QStringLiteral(".log")));

    d.bbImprimirClick(nullptr);
    ASSERT_EQ(linhas().size(), 1);
    EXPECT_TRUE(linhas().at(0).contains(QStringLiteral("não encontrado")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ \\[\\d\\d:\\d\\d:\\d\\d\\] Arquivo: "))
                    .match(linhas().at(0))
                    .hasMatch())
        << linhas().at(0).toStdString();
    EXPECT_EQ(d.RichEdit1->document()->begin().begin().fragment().charFormat().foreground().color(),
              QColor(Qt::black));
    d.bbConsultarClick(nullptr);
    EXPECT_EQ(linhas().size(), 1);
    EXPECT_TRUE(linhas().at(0).endsWith(QStringLiteral("] CHAVE INVÁLIDA / SEM XML")));
    EXPECT_EQ(Texto(QStringLiteral("select servsta from serv where servcod = :0"), cod),
              QStringLiteral("AA"));
    EXPECT_FALSE(QFileInfo::exists(log));
    EXPECT_EQ(habilitados, QList<bool>(10, false));
    EXPECT_TRUE(d.bbEnviar->Enabled() && d.bbFechar->Enabled());

    d.bbEnviarClick(nullptr);
    EXPECT_EQ(
        Texto(QStringLiteral("select servsta || servnfnum from serv where servcod = :0"), cod),
        QStringLiteral("FT101"));
    EXPECT_EQ(Coluna("nfeserv_infprot_cstat", cod), QStringLiteral("100"))
        << linhas().join(u'\n').toStdString();
    ASSERT_TRUE(QFileInfo::exists(log));
    // the green line of the generated file
    bool verde = false;
    for (QTextBlock b = d.RichEdit1->document()->begin(); b.isValid(); b = b.next())
        if (b.text().endsWith(QStringLiteral("Arquivo Gerado")))
            for (auto f = b.begin(); !f.atEnd(); ++f)
                verde =
                    verde || (f.fragment().text().contains(QStringLiteral("Arquivo Gerado")) &&
                              f.fragment().charFormat().foreground().color() == QColor(0, 128, 0));
    EXPECT_TRUE(verde);

    d.bbEnviarClick(nullptr);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cpr where cprservcod = :0"), cod), 1);
    EXPECT_EQ(Texto(QStringLiteral("select servnfnum from serv where servcod = :0"), cod),
              QStringLiteral("101"));
    QFile arquivo(log);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(arquivo.readAll());
    EXPECT_EQ(texto.count(QStringLiteral("] Gerando...")), 1) << texto.toStdString();
    EXPECT_EQ(texto, linhas().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

    d.show();
    EXPECT_TRUE(d.grab().save(QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("FormPVServSefazEnvio.png"))));
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
}

} // namespace
