// The CT-e dialog (TFormCTeSefaz over TServicoCTe) against the test authority over TLS: the send
// that numbers, bills, sends, queries and records; the queries' answers; the cancellation by
// event or by voiding in both layouts; the print of the authorised document.

#include "transport/tests/CTeTestSupport.h"

#include "core/tests/FormsTestSupport.h"

#include "documents/cte/component/FisCTe.h"
#include "documents/cte/dacte/FisCTeDACTeRL.h"
#include "documents/cte/dacte/frlDACTeRLRetrato.h"
#include "platform/print/TReportDocument.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScriptedDialogs.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TaxAuthorityMock.h"
#include "transport/cte/DMFisCTe.h"
#include "transport/cte/FormCTeSefaz.h"
#include "transport/cte/ServicoCTeFaturar.h"

#include <QRegularExpression>
#include <QTextEdit>

#include <algorithm>
#include <memory>

using namespace fiscte;
using teste::Inteiro;
using teste::Texto;

namespace {

// The DACTE printed to a test printer that writes each job as a PDF.
class DACTeImpressoraTeste : public TFisCTeDACTeRL
{
public:
    QString Saida;
    int Trabalhos = 0;
    std::unique_ptr<TfrlDACTeRLRetrato> CriarFormulario(const TCTe &cte) override
    {
        auto form = TFisCTeDACTeRL::CriarFormulario(cte);
        form->RLCTe.PrintDocument = [this](const TReportDocument &documento, QPrinter &) {
            ++Trabalhos;
            documento.SaveToPdf(Saida);
        };
        return form;
    }
};

struct TLinhaDialogo
{
    QString Texto;
    int Tipo = 0;
};

QString Coluna(int cte, const char *coluna)
{
    return Texto(QStringLiteral("select coalesce(max(%1), '') from ctexml where ctexmlctecod = :0")
                     .arg(QString::fromLatin1(coluna)),
                 Variant(cte));
}

const QRegularExpression MomentoGravado(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$"));

} // namespace

class CTeSefazFiscoTest : public CTeEmissaoTeste
{
protected:
    static void SetUpTestSuite()
    {
        CTeEmissaoTeste::SetUpTestSuite();
        ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                                  "opnfsta, opnfesp) values (7303, 'FRETE FISCAL', 'S', 'VE', "
                                  "'C', 'CT') on conflict do nothing"));
    }

    void SetUp() override
    {
        CTeEmissaoTeste::SetUp();
        // The receptions also tell the situation query the keys they authorised.
        const auto recepcaoSincrona = ServicoRecepcaoSincronaCTe(recepcao);
        fisco.RegistrarServicoSoap(
            "/cte/sinc", QString(),
            [this, recepcaoSincrona](const TTaxAuthorityMock::TRequisicaoSoap &r) {
                auto resposta = recepcaoSincrona(r);
                AutorizaNaConsulta(recepcao.Documentos.value(recepcao.Documentos.size() - 1));
                return resposta;
            });
        const auto recepcaoLote = ServicoRecepcaoLoteCTe(recepcao);
        fisco.RegistrarServicoSoap(
            "/cte/lote", QString(),
            [this, recepcaoLote](const TTaxAuthorityMock::TRequisicaoSoap &r) {
                AutorizaNaConsulta(r.Dados);
                return recepcaoLote(r);
            });
        fisco.RegistrarServicoSoap("/cte/recibo", QString(), ServicoRetRecepcaoCTe(recepcao));
        fisco.RegistrarServicoSoap("/cte/consulta", QString(), ServicoConsultaCTe(consulta));
        fisco.RegistrarServicoSoap("/cte/inut", QString(), ServicoInutilizacaoCTe(consulta));
        fisco.RegistrarServicoSoap("/cte/evento", QString(), ServicoEventoCTe(eventos));
        const auto url = [this](const char *caminho) {
            return fisco.Url(QString::fromLatin1(caminho)).toUtf8();
        };
        instalacao = std::make_unique<TInstalacaoCTe>(
            "[CTe_SP_H]\nURL-QRCode=https://qr.teste/cte\nCTeRecepcaoSinc_4.00=" +
            url("/cte/sinc") + "\nCTeRecepcao_3.00=" + url("/cte/lote") + "\nCTeRetRecepcao_3.00=" +
            url("/cte/recibo") + "\nCTeConsultaProtocolo_4.00=" + url("/cte/consulta") +
            "\nCTeConsultaProtocolo_3.00=" + url("/cte/consulta") + "\nCTeInutilizacao_3.00=" +
            url("/cte/inut") + "\nRecepcaoEvento_4.00=" + url("/cte/evento") +
            "\nRecepcaoEvento_3.00=" + url("/cte/evento") + "\n");
        impressora.MostraPreview = false;
        impressora.MostraStatus = false;
        impressora.Saida = pdfs.filePath(QStringLiteral("dacte.pdf"));
    }

    // Every key of the documents in `texto` the reception authorises, known to the query.
    void AutorizaNaConsulta(const QString &texto)
    {
        static const QRegularExpression id(QStringLiteral("Id=\"CTe(\\d{44})\""));
        for (auto it = id.globalMatch(texto); it.hasNext();) {
            const QString chave = it.next().captured(1);
            if (recepcao.StatusPorChave.value(chave, 100) == 100)
                consulta.Autorizadas.insert(chave, QStringLiteral("abc="));
        }
    }

    // The dialog on a CT-e, its component trusting the mock and printing to the test printer;
    // every message of its service also collected in `linhas`.
    std::unique_ptr<TFormCTeSefaz> Dialogo(int cte, TVersaoCTe versao = TVersaoCTe::ve400)
    {
        auto form = std::make_unique<TFormCTeSefaz>();
        form->CodigoCTe = cte;
        TFisCTe &componente = *form->Servico().DMFisCTe().FisCTe1;
        componente.SSL().SetPastaCA(PkiTeste().PastaCA);
        componente.Configuracoes().WebServices().SetTimeOut(5000);
        componente.Configuracoes().Geral().SetVersaoDF(versao);
        componente.SetDACTE(&impressora);
        TFormCTeSefaz *f = form.get();
        form->Servico().OnMensagem = [this, f](const QString &t, int tipo) {
            linhas.append({t, tipo});
            f->RegistraMensagem(t, tipo);
        };
        return form;
    }

    QStringList Erros() const
    {
        QStringList r;
        for (const TLinhaDialogo &l : linhas)
            if (l.Tipo == TServicoCTe::tmErro)
                r << l.Texto;
        return r;
    }
    QStringList Textos() const
    {
        QStringList r;
        for (const TLinhaDialogo &l : linhas)
            r << l.Texto;
        return r;
    }

    // A CT-e of the fiscal operation billed (number and an account of two instalments);
    // `chave` stores an access key and, with `protocolo`, its authorisation.
    int CTeFiscalFaturado(bool comChave, const QString &protocolo = QString())
    {
        NumeracaoAposOsFaturados();
        const int cte = CTeComParcelas();
        EXPECT_TRUE(TServicoCTeFaturar(cte).Faturar());
        ExecutaSQL(QStringLiteral("update cte set cteopnfcod = 7303, ctemodelo = '57' where "
                                  "ctecod = :0"),
                   Variant(cte));
        if (comChave)
            ExecutaSQL(QStringLiteral("insert into ctexml (ctexmlctecod, ctexmlchave, "
                                      "ctexml_infprot_nprot) values (:0, :1, nullif(:2, ''))"),
                       VarArrayOf({Variant(cte), Variant(ChaveCTe(cte)), Variant(protocolo)}));
        return cte;
    }

    // The numbering past every number billed before, so each account is a new receivable.
    static void NumeracaoAposOsFaturados()
    {
        ExecutaSQL(QStringLiteral("update el set elnfnum = (select coalesce(max(ctenum), 500) "
                                  "from cte) where elempparcod = 5001 and ellaycod = 73"));
    }

    static QString ChaveCTe(int cte)
    {
        return MontarChaveAcesso(35, QStringLiteral("11222333000181"), 1,
                                 QDateTime(EmissaoCTeTeste, QTime(8, 0)),
                                 Inteiro(QStringLiteral("select ctenum from cte where ctecod = "
                                                        ":0"),
                                         Variant(cte)),
                                 1, cte, 57);
    }

    static QString Resumo(int cte)
    {
        return Texto(QStringLiteral("select ctesta || ' ' || coalesce((select string_agg(cprpgsta, "
                                    "'' order by cprpgcod) from cprpg join cpr on cprcod = "
                                    "cprpgcprcod and cprempparcod = cprpgcprempparcod where "
                                    "cprctecod = ctecod), '-') from cte where ctecod = :0"),
                     Variant(cte));
    }

    TTaxAuthorityMock fisco;
    TRegrasRecepcaoCTe recepcao;
    TRegrasConsultaCTe consulta;
    TRegrasEventoCTe eventos;
    std::unique_ptr<TInstalacaoCTe> instalacao;
    QTemporaryDir pdfs;
    DACTeImpressoraTeste impressora;
    QList<TLinhaDialogo> linhas;
};

// "&Enviar" on a saved CT-e of last month: numbered and billed, generated, sent, printed,
// queried and its authorisation recorded; sent again once billed, nothing is numbered or billed
// twice. The dialog after the send is kept as a picture; "&Imprimir" then prints the authorised
// file.
TEST_F(CTeSefazFiscoTest, SendNumbersBillsQueriesRecordsAndPrints)
{
    NumeracaoAposOsFaturados();
    // Emitted last month and sent today: its files go to the emission month, where printing
    // looks for them.
    const int cte = CTeComNotas(false, QDate::currentDate().addMonths(-1));
    ExecutaSQL(QStringLiteral("insert into cteplpg (cteplpgctecod, cteplpgparc, cteplpgtccod, "
                              "cteplpgv, cteplpgdtvenc) values (:0, 1, 7301, 150, :1)"),
               VarArrayOf({Variant(cte), Variant(QDate::currentDate().addDays(30))}));
    TScriptedDialogs dialogos;
    auto form = Dialogo(cte);
    form->show();
    form->bbEnviar->Click();

    EXPECT_TRUE(Erros().isEmpty()) << Erros().join(u'|').toStdString();
    const QString chave = Coluna(cte, "ctexmlchave");
    ASSERT_EQ(chave.size(), 44);
    const QString numero =
        Texto(QStringLiteral("select ctesta || ':' || ctenum || ':' || (select count(*) from cpr "
                             "where cprctecod = ctecod) from cte where ctecod = :0"),
              Variant(cte));
    EXPECT_TRUE(numero.startsWith(QStringLiteral("FT:"))) << numero.toStdString();
    EXPECT_TRUE(numero.endsWith(QStringLiteral(":1"))) << numero.toStdString();
    EXPECT_EQ(recepcao.Documentos.size(), 1);
    EXPECT_EQ(Coluna(cte, "ctexml_infprot_cstat"), QStringLiteral("100"));
    EXPECT_EQ(Coluna(cte, "ctexml_infprot_nprot").size(), 15);
    EXPECT_TRUE(MomentoGravado.match(Coluna(cte, "ctexml_infprot_dhrecbto")).hasMatch())
        << Coluna(cte, "ctexml_infprot_dhrecbto").toStdString();
    const QStringList textos = Textos();
    for (const QString &esperado :
         {QStringLiteral("Arquivo Gerado"), QStringLiteral("Enviando CTe"),
          QStringLiteral("Envio CTe"), QStringLiteral("cStat: 100"),
          QStringLiteral("Gravando retorno."), QStringLiteral("Consultando CTe chave: ") + chave,
          QStringLiteral("Autorizado o uso do CT-e")})
        EXPECT_TRUE(textos.contains(esperado)) << esperado.toStdString();
    // The authorised document was printed after the send.
    EXPECT_EQ(impressora.Trabalhos, 1);
    SalvaImagem(*form, QStringLiteral("FormCTeSefaz.png"));

    // "&Imprimir": the authorised file of the emission month, its DACTE with the key's barcode.
    QFile::remove(impressora.Saida);
    linhas.clear();
    form->bbImprimir->Click();
    EXPECT_TRUE(Erros().isEmpty()) << Erros().join(u'|').toStdString();
    EXPECT_EQ(impressora.Trabalhos, 2);
    EXPECT_EQ(PdfProbe::PageCount(impressora.Saida), 1);
    EXPECT_EQ(PdfProbe::Barcodes(impressora.Saida, 1), QStringList{chave});
    EXPECT_FALSE(
        PdfProbe::PageText(impressora.Saida, 1).contains(QStringLiteral("NÃO PROTOCOLADO")));

    // Sent again once billed: the same number and account, the document sent and queried again.
    linhas.clear();
    const int ultimoNumero = Inteiro(
        QStringLiteral("select elnfnum from el where elempparcod = 5001 and ellaycod = 73"));
    form->bbEnviar->Click();
    EXPECT_TRUE(Erros().isEmpty()) << Erros().join(u'|').toStdString();
    EXPECT_EQ(Texto(QStringLiteral("select ctesta || ':' || ctenum || ':' || (select count(*) "
                                   "from cpr where cprctecod = ctecod) from cte where ctecod = "
                                   ":0"),
                    Variant(cte)),
              numero);
    EXPECT_EQ(Inteiro(QStringLiteral("select elnfnum from el where elempparcod = 5001 and "
                                     "ellaycod = 73")),
              ultimoNumero);
    EXPECT_EQ(recepcao.Documentos.size(), 2);
    EXPECT_EQ(Coluna(cte, "ctexmlchave"), chave);
}

// "&Consultar": only an authorisation is recorded; a cancelled or unknown key logs only the
// authority's reason.
TEST_F(CTeSefazFiscoTest, QueryRecordsOnlyAnAuthorisation)
{
    const struct
    {
        const char *nome;
        bool autorizada;
        bool cancelada;
        const char *motivo;
        const char *cstat; // recorded
    } casos[] = {
        {"100", true, false, "Autorizado o uso do CT-e", "100"},
        {"101", false, true, "Cancelamento de CT-e homologado", ""},
        {"217", false, false, nullptr, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const int cte = CTeFiscalFaturado(true);
        const QString chave = Coluna(cte, "ctexmlchave");
        if (c.autorizada)
            consulta.Autorizadas.insert(chave, QStringLiteral("abc="));
        if (c.cancelada)
            consulta.Canceladas.insert(chave);
        linhas.clear();
        auto form = Dialogo(cte);
        form->bbConsultar->Click();
        EXPECT_TRUE(Erros().isEmpty()) << Erros().join(u'|').toStdString();
        ASSERT_EQ(linhas.size(), 2) << Textos().join(u'|').toStdString();
        EXPECT_EQ(linhas[0].Texto, QStringLiteral("Consultando CTe chave: ") + chave);
        if (c.motivo)
            EXPECT_EQ(linhas[1].Texto, QString::fromUtf8(c.motivo));
        else
            EXPECT_FALSE(linhas[1].Texto.isEmpty());
        EXPECT_EQ(Coluna(cte, "ctexml_infprot_cstat"), QString::fromLatin1(c.cstat));
        EXPECT_EQ(Coluna(cte, "ctexml_infprot_nprot").isEmpty(), !c.autorizada);
        EXPECT_EQ(Coluna(cte, "ctexml_infcanc_nprot"), QString());
        EXPECT_EQ(Resumo(cte), QStringLiteral("FT AA"));
    }
}

// "&Cancelar" on a numbered CT-e of a fiscal operation: a sent one by the cancellation event
// (registered: recorded and cancelled; rejected, or a justification the event cannot carry:
// nothing changed, the reason in red), a
// never-sent one by voiding its number in layout 3.00, refused in layout 4.00 before any
// address is looked up.
TEST_F(CTeSefazFiscoTest, CancellationAtTheAuthorityThenInTheSystem)
{
    const QString rejeicao = QStringLiteral("Rejeicao: Prazo de cancelamento superior ao previsto");
    const QString justificativa = QStringLiteral("FRETE EMITIDO EM DUPLICIDADE");
    const struct
    {
        const char *nome;
        bool enviado;
        TVersaoCTe versao;
        int recusa; // the event's status for the key; 0 registers it
        QString justificativa;
        const char *gravado; // the ctexml group recorded
        const char *resumo;
        QString erro;
    } casos[] = {
        {"sent, event registered", true, TVersaoCTe::ve400, 0, justificativa, "infcanc", "EX XX",
         QString()},
        {"sent, event rejected", true, TVersaoCTe::ve400, 220, justificativa, nullptr, "FT AA",
         QStringLiteral("Cancelamento recusado pela receita: 220 - ") + rejeicao},
        {"sent, justification too short for the event", true, TVersaoCTe::ve400, 0,
         QStringLiteral("  FRETE ERRADO  "), nullptr, "FT AA",
         QStringLiteral("A Justificativa de Cancelamento deve ter entre 15 e 255 caracteres.")},
        {"never sent, voided in 3.00", false, TVersaoCTe::ve300, 0, justificativa, "infinut",
         "EX XX", QString()},
        {"never sent, refused in 4.00", false, TVersaoCTe::ve400, 0, justificativa, nullptr,
         "FT AA",
         QStringLiteral("A partir da versão 4.00 o serviço de Inutilizadação foi descontinuado.")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const int cte =
            CTeFiscalFaturado(c.enviado, c.enviado ? QStringLiteral("135260000000077") : QString());
        const QString chave = Coluna(cte, "ctexmlchave");
        if (c.recusa) {
            eventos.StatusPorChave.insert(chave, c.recusa);
            eventos.MotivoPorChave.insert(chave, rejeicao);
        }
        const qsizetype eventosAntes = eventos.Eventos.size();
        const qsizetype inutilizacoesAntes = consulta.Pedidos.size();
        linhas.clear();
        TScriptedDialogs dialogos;
        auto form = Dialogo(cte, c.versao);
        if (c.versao == TVersaoCTe::ve400) {
            // No voiding address of any layout, as an installation of layout 4.00 has it.
            auto &ws = form->Servico().DMFisCTe().FisCTe1->Configuracoes().WebServices();
            ws.CarregarParams();
            ws.Params.removeIf(
                [](const QString &l) { return l.startsWith(QStringLiteral("CTeInutilizacao")); });
        }
        dialogos.AnswerInput(c.justificativa);
        form->bbCancelar->Click();
        EXPECT_EQ(dialogos.PendingAnswers(), 0);

        EXPECT_EQ(Erros(), c.erro.isEmpty() ? QStringList() : QStringList{c.erro});
        EXPECT_EQ(Resumo(cte), QString::fromLatin1(c.resumo));
        EXPECT_EQ(Textos().contains(QStringLiteral("CTe cancelado com sucesso")), c.erro.isEmpty());
        // The request reached the authority only where it has a service.
        const bool eventoEnviado = c.enviado && c.justificativa == justificativa;
        EXPECT_EQ(eventos.Eventos.size() - eventosAntes, eventoEnviado ? 1 : 0);
        EXPECT_EQ(consulta.Pedidos.size() - inutilizacoesAntes,
                  !c.enviado && c.versao == TVersaoCTe::ve300 ? 1 : 0);
        if (eventoEnviado) {
            const QString evento = eventos.Eventos.value(eventos.Eventos.size() - 1);
            EXPECT_TRUE(evento.contains(QStringLiteral("<tpEvento>110111</tpEvento>")));
            EXPECT_TRUE(evento.contains(QStringLiteral("<nProt>135260000000077</nProt>")));
            EXPECT_TRUE(evento.contains(QStringLiteral("<xJust>") + justificativa));
            EXPECT_TRUE(evento.contains(QStringLiteral("<chCTe>") + chave));
        }
        for (const char *grupo : {"infcanc", "infinut"}) {
            const bool gravado = c.gravado && qstrcmp(c.gravado, grupo) == 0;
            const QString prefixo = QStringLiteral("ctexml_") + QString::fromLatin1(grupo);
            const QString protocolo =
                Texto(QStringLiteral("select coalesce(max(%1_nprot), '') from ctexml where "
                                     "ctexmlctecod = :0")
                          .arg(prefixo),
                      Variant(cte));
            const QString momento =
                Texto(QStringLiteral("select coalesce(max(%1_dhrecbto), '') from ctexml where "
                                     "ctexmlctecod = :0")
                          .arg(prefixo),
                      Variant(cte));
            EXPECT_EQ(protocolo.size(), gravado ? 15 : 0) << grupo;
            EXPECT_EQ(MomentoGravado.match(momento).hasMatch(), gravado) << grupo;
        }
        if (c.gravado && qstrcmp(c.gravado, "infcanc") == 0) {
            const QString protocolo = Coluna(cte, "ctexml_infcanc_nprot");
            EXPECT_TRUE(
                Textos().contains(QStringLiteral("Protocolo de cancelamento: ") + protocolo));
            // The processed event kept under the XML folder.
            const QString nome =
                QStringLiteral("110111") + chave + QStringLiteral("001-procEventoCTe.xml");
            QStringList achados;
            QDirIterator it(instalacao->PastaXml(), {nome}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                achados << it.next();
            ASSERT_EQ(achados.size(), 1) << instalacao->Arquivos().join(u'|').toStdString();
            QFile arquivo(achados.first());
            ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
            const QString texto = QString::fromUtf8(arquivo.readAll());
            EXPECT_TRUE(texto.contains(QStringLiteral("<procEventoCTe")));
            EXPECT_TRUE(texto.contains(QStringLiteral("<nProt>") + protocolo));
        }
    }

    // Registered, but its processed event cannot be saved (a file where the event folder goes):
    // the authority holds the cancellation, so it is recorded and the system's follows.
    const int cte = CTeFiscalFaturado(true, QStringLiteral("135260000000078"));
    QFile bloqueio(pdfs.filePath(QStringLiteral("bloqueio")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    linhas.clear();
    TScriptedDialogs dialogos;
    auto form = Dialogo(cte);
    form->Servico().DMFisCTe().FisCTe1->Configuracoes().Arquivos().PathEvento =
        pdfs.filePath(QStringLiteral("bloqueio/eventos"));
    dialogos.AnswerInput(justificativa);
    form->bbCancelar->Click();
    EXPECT_TRUE(Erros().isEmpty()) << Erros().join(u'|').toStdString();
    EXPECT_EQ(Resumo(cte), QStringLiteral("EX XX"));
    EXPECT_EQ(Coluna(cte, "ctexml_infcanc_nprot").size(), 15);
    const QStringList textos = Textos();
    EXPECT_TRUE(std::any_of(textos.cbegin(), textos.cend(), [](const QString &t) {
        return t.startsWith(QStringLiteral("Evento não gravado: "));
    })) << textos.join(u'|').toStdString();
}

// Layout 3.00: the CT-e goes in a batch whose receipt is polled (once still in processing);
// the protocol is applied, then the query records the authorisation.
TEST_F(CTeSefazFiscoTest, SendInLayout300GoesInABatchPolledByItsReceipt)
{
    NumeracaoAposOsFaturados();
    const int cte = CTeComNotas(false, QDate::currentDate());
    TScriptedDialogs dialogos;
    auto form = Dialogo(cte, TVersaoCTe::ve300);
    form->bbEnviar->Click();

    EXPECT_TRUE(Erros().isEmpty()) << Erros().join(u'|').toStdString();
    ASSERT_EQ(recepcao.Lotes.size(), 1);
    const QString recibo = recepcao.Lotes.firstKey();
    EXPECT_EQ(recepcao.Lotes.first().Consultas, 2);
    QList<QByteArray> caminhos;
    for (const auto &r : fisco.RequisicoesSoap)
        caminhos << r.Caminho;
    EXPECT_EQ(caminhos,
              (QList<QByteArray>{"/cte/lote", "/cte/recibo", "/cte/recibo", "/cte/consulta"}));
    const QStringList textos = Textos();
    for (const QString &esperado :
         {QStringLiteral("cStat: 103"), QStringLiteral("Recibo: ") + recibo,
          QStringLiteral("Gravando retorno."),
          QStringLiteral("Consultando CTe chave: ") + Coluna(cte, "ctexmlchave")})
        EXPECT_TRUE(textos.contains(esperado)) << esperado.toStdString();
    EXPECT_EQ(Coluna(cte, "ctexml_infprot_cstat"), QStringLiteral("100"));
    EXPECT_EQ(Coluna(cte, "ctexml_infprot_nprot").size(), 15);
    EXPECT_EQ(Texto(QStringLiteral("select ctesta from cte where ctecod = :0"), Variant(cte)),
              QStringLiteral("FT"));
}
