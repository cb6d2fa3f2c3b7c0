// The NF-e sender's window (TFormEnvioNFe over TEnvioNFe and TDMNFe) against the tax-authority
// mock: which invoices it lists, the sending cycle (queried before sent again, refusals kept for
// "Enviar", denials and time-outs), the company's lock, "Inutilizar" and "Cancelar na receita".
#include "invoicing/nfe/EnvioNFe.h"
#include "NFeTestSupport.h"
#include "invoicing/nfe/DMNFe.h"
#include "invoicing/nfe/FormEnvioNFe.h"
#include "testsupport/CaminhosTeste.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/component/FisNFeConfiguracoes.h"
#include "documents/nfe/danfe/FisNFeDANFeRL.h"
#include "documents/nfe/tests/TabelaServicosTeste.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/files/XmlSchema.h"
#include "platform/print/TReportDocument.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScriptedDialogs.h"
#include "sales_queries/FormConsultaNF.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestPki.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int EmpresaEnvio = 8801;
constexpr int ClienteEnvio = 8802;
constexpr int ConsumidorEnvio = 8804;
constexpr int VendaEnvio = 8811;     // 'VE', 'GC', 'NF'
constexpr int GerencialEnvio = 8812; // status 'G'
constexpr int CupomEnvio = 8816;     // species 'CF'
const QString kSchemasEnvio = PastaSchemasNFeTeste();
// The advisory lock the two-senders test holds until both of its workstations wait at it.
constexpr int BarreiraEnvio = 88017;

class EnvioNFeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        if (ExisteRegistroSQL(QStringLiteral("select 1 from emp where empparcod = :0"),
                              EmpresaEnvio))
            return;
        nfe_teste::CadastraEmissoraNFe(EmpresaEnvio, ClienteEnvio, ConsumidorEnvio,
                                       QStringLiteral("MERCADO"), QStringLiteral("12345674"));
        for (const char *sql : {
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, "
                 "opnfcpr, opnf_nao_mov_est) values "
                 "(8811, 'VENDA DE MERCADORIA', 'S', 'VE', 'GC', 'NF', 'N', 'S'), "
                 "(8812, 'VENDA GERENCIAL', 'S', 'VE', 'G', 'NF', 'N', 'S'), "
                 "(8816, 'VENDA AO CONSUMIDOR', 'S', 'VE', 'GC', 'CF', 'N', 'S')",
                 "insert into pro (procod, prodes, proncm, proref) values (8801, 'PRODUTO BETA', "
                 "'22021000', 'REF8801')",
                 "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, "
                 "uvecodbar, uvepesobruto, uvepesoliq) values (8801, 8801, 'P', 'CX 12', 'CX', "
                 "12, '7891000315507', 2.5, 2)",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void SetUp() override
    {
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        DefineEmpresaSessao(EmpresaEnvio);
        Sessao.CodigoUsuario = 0;
        ExecutaSQL(QStringLiteral("delete from nf where nfempparcod = :0"), EmpresaEnvio);
        ExecutaSQL(QStringLiteral("update conf set conf_usa_nfe = 'S' where confempparcod = :0"),
                   EmpresaEnvio);
        nfe_teste::EscreveIniNFe(1, QStringLiteral("0"), QStringLiteral("[Envio]\nIntervalo=45\n"));
        nfe_teste::PreparaFiscoEPastas(fisco, consultas, pasta.path(), EmpresaEnvio);
        const TTaxAuthorityMock::TServicoSoap eventos = ServicoEventoNFe(kSchemasEnvio);
        fisco.RegistrarServicoSoap(
            "/ws/NFeRecepcaoEvento4", kSchemasEnvio + QStringLiteral("/envEvento_v1.00.xsd"),
            [this, eventos](const TTaxAuthorityMock::TRequisicaoSoap &r) {
                if (!recusarEvento)
                    return eventos(r);
                const QString chave = QRegularExpression(QStringLiteral("<chNFe>(\\d{44})</chNFe>"))
                                          .match(r.Dados)
                                          .captured(1);
                TTaxAuthorityMock::TRespostaSoap resposta;
                resposta.Conteudo =
                    QStringLiteral(
                        "<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                        "versao=\"1.00\"><idLote>1</idLote><tpAmb>2</tpAmb><verAplic>MOCK"
                        "</verAplic><cOrgao>35</cOrgao><cStat>128</cStat><xMotivo>Lote de "
                        "evento processado</xMotivo><retEvento versao=\"1.00\"><infEvento>"
                        "<tpAmb>2</tpAmb><verAplic>MOCK</verAplic><cOrgao>35</cOrgao>"
                        "<cStat>501</cStat><xMotivo>Rejeicao: Prazo de cancelamento superior "
                        "ao previsto na Legislacao</xMotivo><chNFe>%1</chNFe>"
                        "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
                        "<dhRegEvento>2025-03-10T14:31:00-03:00</dhRegEvento></infEvento>"
                        "</retEvento></retEnvEvento>")
                        .arg(chave);
                return resposta;
            });
    }

    // An invoice of the company; its code. `extras` sets further columns (fixed texts).
    static int Nota(int numero, int operacao = VendaEnvio, int parceiro = ClienteEnvio,
                    const char *extras = nullptr)
    {
        const int nfcod = nfe_teste::NotaNFe(EmpresaEnvio, parceiro, numero, operacao, extras);
        nfe_teste::ItemNFe(nfcod, 1, 8801, 8801);
        ExecutaSQL(QStringLiteral("update nf set nfvl = 100 where nfcod = :0"), nfcod);
        return nfcod;
    }

    // The sender's window with its module on the mock (homologation, test PKI).
    std::unique_ptr<TFormEnvioNFe> Tela()
    {
        return nfe_teste::TelaEnvioNoMock(fisco.Url(QString()), pasta.path());
    }

    static QString Coluna(const char *coluna, int nfcod)
    {
        return RetornaValorSQL(QStringLiteral("select %1 from nfe where nfenfcod = :0")
                                   .arg(QString::fromLatin1(coluna)),
                               nfcod)
            .AsString();
    }

    static QSet<int> Pendentes()
    {
        QSet<int> codigos;
        auto lista = TEnvioNFe::AbrirPendentes({});
        for (lista->First(); !lista->Eof(); lista->Next())
            codigos << lista->FieldByName(QStringLiteral("nfcod")).AsInteger();
        return codigos;
    }

    // The key of the note, generated now (so the mock can be told what to answer for it).
    static QString GerarChave(TFormEnvioNFe &form, int nfcod)
    {
        auto lista = TEnvioNFe::AbrirPendentes({nfcod}, {nfcod});
        EXPECT_TRUE(form.DM().GerarNFe(*lista, 0, false, QDateTime(), QString()));
        return Coluna("nfechave", nfcod).mid(3);
    }

    // How many batches sent for authorisation carried the key.
    int EnviosDaChave(const QString &chave) const
    {
        int n = 0;
        for (const auto &r : fisco.RequisicoesSoap)
            if (r.Caminho == TFiscoConsultasMock::CaminhoAutorizacao && r.Dados.contains(chave))
                ++n;
        return n;
    }

    static QString RecusaCancelamento(int nfcod)
    {
        try {
            ExecutaSQL(QStringLiteral("select * from f_cancelar_nf(:0, :1)"),
                       VarArrayOf({nfcod, 0}));
        } catch (const EDatabaseError &e) {
            return e.Message();
        }
        return QStringLiteral("cancelada");
    }

    // A message of MostraMensagem expected next, answered with OK.
    void Espera(const QString &texto)
    {
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [texto](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().contains(texto)) << mens.DialogText().toStdString();
            return mrOk;
        });
    }

    QString Arquivo(const QString &pastaRelativa, const QString &filtro) const
    {
        QDirIterator it(pasta.filePath(pastaRelativa), {filtro}, QDir::Files,
                        QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }

    QTemporaryDir pasta;
    TScriptedDialogs dialogs;
    TTaxAuthorityMock fisco;
    TFiscoConsultasMock consultas{kSchemasEnvio};
    bool recusarEvento = false;
};

// The list: own-issue invoices still to be sent — printed ones and consumer notes without a
// fiscal printer too — and never work copies, management operations, other parties' invoices,
// cancelled ones or those the authority already answered for good.
TEST_F(EnvioNFeTest, ListsOnlyInvoicesStillToBeSent)
{
    const int faturada = Nota(101);
    const int impressa = Nota(102, VendaEnvio, ClienteEnvio, "nfsta = 'IM'");
    const int cupom = Nota(103, CupomEnvio, ConsumidorEnvio);
    const int rejeitada = Nota(104);
    ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfechave, nfe_infprot_cstat, "
                              "nfe_infprot_msg) values (:0, 'NFe123', '539', 'Rejeicao: X')"),
               rejeitada);
    const QList<std::pair<int, const char *>> fora = {
        {Nota(110, CupomEnvio, ConsumidorEnvio, "nf_numserieecf = 'BE0123'"), "cupom do ECF"},
        {Nota(111, GerencialEnvio), "gerencial"},
        {Nota(112, VendaEnvio, ClienteEnvio, "nftipoemissao = 'T'"), "terceiros"},
        {Nota(113, VendaEnvio, ClienteEnvio, "nfsta = 'EX'"), "cancelada"},
        {Nota(114), "autorizada"},
        {Nota(115), "denegada"},
        {Nota(116), "cancelada na receita"},
        {Nota(117), "inutilizada"},
    };
    ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfe_infprot_nprot) values (:0, '1')"),
               fora.at(4).first);
    ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfe_infdeneg_nprot) values (:0, '1')"),
               fora.at(5).first);
    ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfe_infcanc_nprot) values (:0, '1')"),
               fora.at(6).first);
    ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfe_infinut_nprot) values (:0, '1')"),
               fora.at(7).first);
    // A work copy (key 0 or less) is never a note.
    ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                              "nfopnfcod, nfsta, nfdtemi) values (-8801, :0, :1, 120, '1', :2, "
                              "'FT', '2024-03-03')"),
               VarArrayOf({EmpresaEnvio, ClienteEnvio, VendaEnvio}));

    EXPECT_EQ(Pendentes(), (QSet<int>{faturada, impressa, cupom, rejeitada}));
    auto lista = TEnvioNFe::AbrirPendentes({impressa}, {impressa, cupom, rejeitada});
    ASSERT_EQ(lista->RecordCount(), 3);
    ASSERT_TRUE(lista->Locate(QStringLiteral("nfcod"), impressa));
    EXPECT_EQ(lista->FieldByName(QStringLiteral("check")).AsString(), QStringLiteral("X"));
    EXPECT_EQ(lista->FieldByName(QStringLiteral("nfnum")).AsString(), QStringLiteral("102-1"));
    EXPECT_EQ(lista->FieldByName(QStringLiteral("ufsigla")).AsString(), QStringLiteral("RJ"));
    EXPECT_EQ(lista->FieldByName(QStringLiteral("inscricao")).AsString(),
              QStringLiteral("12345674"));
    ASSERT_TRUE(lista->Locate(QStringLiteral("nfcod"), cupom));
    EXPECT_EQ(lista->FieldByName(QStringLiteral("check")).AsString(), QString());
    EXPECT_EQ(lista->FieldByName(QStringLiteral("modelo")).AsInteger(), 65);
    EXPECT_EQ(lista->FieldByName(QStringLiteral("inscricao")).AsString(), QStringLiteral("ISENTO"));
    ASSERT_TRUE(lista->Locate(QStringLiteral("nfcod"), rejeitada));
    EXPECT_EQ(lista->FieldByName(QStringLiteral("nfe_infprot_msg")).AsString(),
              QStringLiteral("Rejeicao: X"));

    // A company that does not issue NF-e has nothing to send.
    ExecutaSQL(QStringLiteral("update conf set conf_usa_nfe = 'N' where confempparcod = :0"),
               EmpresaEnvio);
    EXPECT_TRUE(Pendentes().isEmpty());
}

// A cycle: the printed invoice and the NF-e are authorised with their DANFE, the consumer note
// as an NFC-e; a refused note stays listed with the authority's reason and is not sent again by
// the next cycle (only queried), until "Enviar" authorises it under the same number.
TEST_F(EnvioNFeTest, CycleAuthorisesAndKeepsARefusalForEnviar)
{
    const int nota = Nota(201);
    const int impressa = Nota(202, VendaEnvio, ClienteEnvio, "nfsta = 'IM'");
    const int cupom = Nota(203, CupomEnvio, ConsumidorEnvio);
    const int recusada = Nota(204);
    auto form = Tela();
    EXPECT_EQ(form->IntervaloSegundos(), 45);
    EXPECT_EQ(form->QNotas->RecordCount(), 4);
    const QString chaveRecusada = GerarChave(*form, recusada);
    ASSERT_EQ(chaveRecusada.size(), 44);
    consultas.StatusPorChave[chaveRecusada] = 539;
    consultas.MotivoPorChave[chaveRecusada] = QStringLiteral("Rejeicao: Duplicidade de NF-e");

    form->Timer1Timer(nullptr);
    for (int nfcod : {nota, impressa, cupom}) {
        SCOPED_TRACE(nfcod);
        EXPECT_FALSE(Coluna("nfe_infprot_nprot", nfcod).isEmpty());
        EXPECT_EQ(Coluna("nfe_infprot_cstat", nfcod), QStringLiteral("100"));
        EXPECT_TRUE(QFileInfo::exists(pasta.filePath(QStringLiteral("pdf/")) +
                                      Coluna("nfechave", nfcod).mid(3) +
                                      QStringLiteral("-nfe.pdf")));
    }
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select nfmodelo from nf where nfcod = :0"), cupom)
                  .AsString(),
              QStringLiteral("65"));
    EXPECT_EQ(Coluna("nfechave", cupom).mid(3 + 20, 2), QStringLiteral("65"));
    // The keyed note was queried before it was sent.
    qsizetype consulta = -1, envio = -1;
    for (qsizetype i = 0; i < fisco.RequisicoesSoap.size(); ++i) {
        const auto &r = fisco.RequisicoesSoap.at(i);
        if (!r.Dados.contains(chaveRecusada))
            continue;
        if (r.Caminho == TFiscoConsultasMock::CaminhoConsultaProtocolo && consulta < 0)
            consulta = i;
        if (r.Caminho == TFiscoConsultasMock::CaminhoAutorizacao && envio < 0)
            envio = i;
    }
    EXPECT_GE(consulta, 0);
    EXPECT_GT(envio, consulta);
    EXPECT_EQ(Coluna("nfe_infprot_cstat", recusada), QStringLiteral("539"));
    EXPECT_EQ(Coluna("nfe_infprot_msg", recusada), QStringLiteral("Rejeicao: Duplicidade de NF-e"));
    ASSERT_EQ(form->QNotas->RecordCount(), 1);
    EXPECT_EQ(form->QNotas->FieldByName(QStringLiteral("nfe_infprot_msg")).AsString(),
              QStringLiteral("Rejeicao: Duplicidade de NF-e"));
    const QString log = form->MemoLog->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("Nota 201: confirmada"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Nota 204: não confirmada — 539 - Rejeicao")))
        << log.toStdString();

    form->Timer1Timer(nullptr); // queried again, not sent again
    EXPECT_EQ(EnviosDaChave(chaveRecusada), 1);

    // Pictures for a person: the window and the DANFE's first page.
    form->show();
    EXPECT_TRUE(form->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("FormEnvioNFe.png"))));
    const QString danfe = pasta.filePath(QStringLiteral("pdf/")) + Coluna("nfechave", nota).mid(3) +
                          QStringLiteral("-nfe.pdf");
    EXPECT_TRUE(PdfProbe::RenderPage(danfe, 1, 96)
                    .save(QDir(QCoreApplication::applicationDirPath())
                              .filePath(QStringLiteral("EnvioNFeDANFE.png"))));

    consultas.StatusPorChave.remove(chaveRecusada);
    ASSERT_TRUE(form->QNotas->Locate(QStringLiteral("nfcod"), recusada));
    form->tbEnviarClick(nullptr);
    EXPECT_FALSE(Coluna("nfe_infprot_nprot", recusada).isEmpty());
    EXPECT_EQ(Coluna("nfechave", recusada).mid(3), chaveRecusada); // the same number and key
    EXPECT_EQ(form->QNotas->RecordCount(), 0);
}

// A denial (302) is recorded and the invoice leaves the list without a DANFE, also when no note
// of the batch was authorised; a send that timed out is queried by the next cycle, which records
// the authorisation without sending it again.
TEST_F(EnvioNFeTest, DenialAndTimeOut)
{
    const int denegada = Nota(301);
    const int cupomRecusado = Nota(303, CupomEnvio, ConsumidorEnvio);
    auto form = Tela();
    const QString chaveDenegada = GerarChave(*form, denegada);
    consultas.StatusPorChave[chaveDenegada] = 302;
    const QString chaveCupom = GerarChave(*form, cupomRecusado);
    consultas.StatusPorChave[chaveCupom] = 539;
    form->Timer1Timer(nullptr);
    // The consumer note refused in its synchronous reply keeps the reason, stays listed and is
    // not sent again by the timer.
    EXPECT_EQ(Coluna("nfe_infprot_cstat", cupomRecusado), QStringLiteral("539"));
    EXPECT_TRUE(Coluna("nfe_infprot_nprot", cupomRecusado).isEmpty());
    EXPECT_EQ(EnviosDaChave(chaveCupom), 1);
    EXPECT_FALSE(Coluna("nfe_infdeneg_nprot", denegada).isEmpty())
        << form->MemoLog->toPlainText().toStdString();
    EXPECT_TRUE(Coluna("nfe_infprot_nprot", denegada).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("pdf/")) + chaveDenegada +
                                   QStringLiteral("-nfe.pdf")));
    EXPECT_EQ(Pendentes(), QSet<int>{cupomRecusado});

    const int atrasada = Nota(302);
    TConfiguracoesNFe &conf = form->DM().FisNFe1->Configuracoes();
    conf.WebServices().SetTimeOut(1000);
    fisco.AtrasoMs = 2500;
    form->Timer1Timer(nullptr);
    const QString chaveAtrasada = Coluna("nfechave", atrasada).mid(3);
    ASSERT_EQ(chaveAtrasada.size(), 44);
    EXPECT_TRUE(Coluna("nfe_infprot_nprot", atrasada).isEmpty());
    EXPECT_EQ(Pendentes(), (QSet<int>{atrasada, cupomRecusado}));

    fisco.AtrasoMs = 0;
    form->Timer1Timer(nullptr);
    EXPECT_FALSE(Coluna("nfe_infprot_nprot", atrasada).isEmpty());
    EXPECT_EQ(Coluna("nfe_infprot_cstat", atrasada), QStringLiteral("100"));
    EXPECT_EQ(EnviosDaChave(chaveAtrasada), 1);
    EXPECT_EQ(EnviosDaChave(chaveCupom), 1);
    EXPECT_EQ(Pendentes(), QSet<int>{cupomRecusado});
}

// Another workstation's sender holds the company: the cycle sends nothing; once it lets go, the
// next cycle sends every note once.
TEST_F(EnvioNFeTest, OneSenderPerCompany)
{
    const int a = Nota(401);
    const int b = Nota(402);
    auto form = Tela();
    TDatabase &outra = TestDatabase::OutraEstacao();
    TQuery trava(&outra);
    trava.SQL().SetText(QStringLiteral("select pg_advisory_lock(:0, :1)"));
    trava.Params().SetValues(VarArrayOf({TEnvioNFe::ChaveTravaEnvio, EmpresaEnvio}));
    trava.Open();
    trava.Close();
    EXPECT_FALSE(form->Envio().ExecutarCiclo());
    EXPECT_TRUE(fisco.RequisicoesSoap.isEmpty());
    EXPECT_TRUE(form->MemoLog->toPlainText().contains(
        QStringLiteral("Outra estação está enviando as notas desta empresa.")));

    trava.SQL().SetText(QStringLiteral("select pg_advisory_unlock(:0, :1)"));
    trava.Open();
    trava.Close();
    EXPECT_TRUE(form->Envio().ExecutarCiclo());
    EXPECT_EQ(form->Envio().UltimosEnviados(), (QList<int>{a, b}));
    for (int nfcod : {a, b})
        EXPECT_EQ(EnviosDaChave(Coluna("nfechave", nfcod).mid(3)), 1);
    // The lock is let go after the cycle: the other station takes it at once.
    trava.SQL().SetText(QStringLiteral("select pg_try_advisory_lock(:0, :1)"));
    trava.Open();
    EXPECT_TRUE(trava.Fields(0).AsBoolean());
    trava.Close();
    trava.SQL().SetText(QStringLiteral("select pg_advisory_unlock(:0, :1)"));
    trava.Open();
}

// Two workstations run the sender of one company at the same moment, each a child process of
// this program with its own connection: the parent holds a barrier until both wait at it, then
// lets them go (the mock answering slowly, so the cycles overlap). Every note is authorised and
// reached the authority once; the one sender that ran sent them all.
TEST_F(EnvioNFeTest, TwoSendersAtOnceSendEachNoteOnce)
{
    const QList<int> notas{Nota(701), Nota(702), Nota(703, CupomEnvio, ConsumidorEnvio)};
    TDatabase &outra = TestDatabase::OutraEstacao();
    TQuery barreira(&outra);
    barreira.SQL().SetText(QStringLiteral("select pg_advisory_lock(%1)").arg(BarreiraEnvio));
    barreira.Open();
    barreira.Close();
    fisco.AtrasoMs = 300;
    QList<QProcess *> estacoes;
    for (int i = 0; i < 2; ++i) {
        auto *p = new QProcess;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("ORVALEK_ENVIO_BANCO"),
                        QString::fromUtf8(TestDatabase::DatabaseName()));
        ambiente.insert(QStringLiteral("ORVALEK_ENVIO_MOCK"), fisco.Url(QString()));
        ambiente.insert(QStringLiteral("ORVALEK_HOME"), pasta.path());
        p->setProcessEnvironment(ambiente);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=EnvioNFeEstacao.Ciclo")});
        estacoes << p;
    }
    // The mock lives on this thread's event loop: keep it turning while the stations work.
    const auto aguarda = [](QDeadlineTimer &limite, const std::function<bool()> &pronto) {
        while (!pronto() && !limite.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return pronto();
    };
    QDeadlineTimer limite(180000);
    EXPECT_TRUE(aguarda(limite, [&outra] {
        TQuery q(&outra);
        q.SQL().SetText(QStringLiteral("select count(*) from pg_locks where locktype = "
                                       "'advisory' and objid = %1 and not granted")
                            .arg(BarreiraEnvio));
        q.Open();
        return q.Fields(0).AsInteger() == 2;
    }));
    barreira.SQL().SetText(QStringLiteral("select pg_advisory_unlock(%1)").arg(BarreiraEnvio));
    barreira.Open();
    barreira.Close();
    EXPECT_TRUE(aguarda(limite, [&estacoes] {
        for (QProcess *p : estacoes)
            if (p->state() != QProcess::NotRunning)
                return false;
        return true;
    }));
    QStringList enviadas;
    for (QProcess *p : estacoes) {
        p->waitForFinished(1000);
        EXPECT_EQ(p->exitCode(), 0);
        const QString saida = QString::fromUtf8(p->readAllStandardOutput());
        const qsizetype inicio = saida.indexOf(QStringLiteral("ENVIADAS:"));
        EXPECT_GE(inicio, 0) << saida.toStdString();
        if (inicio >= 0)
            enviadas << saida.mid(inicio + 9, saida.indexOf(u'\n', inicio) - inicio - 9);
        delete p;
    }
    // One station sent every note, the other none (skipped by the lock or finding none left).
    ASSERT_EQ(enviadas.size(), 2);
    EXPECT_TRUE(enviadas.at(0).isEmpty() || enviadas.at(1).isEmpty())
        << enviadas.join(u'|').toStdString();
    QList<int> todas;
    for (const QString &c :
         (enviadas.at(0) + u',' + enviadas.at(1)).split(u',', Qt::SkipEmptyParts))
        todas << c.toInt();
    std::sort(todas.begin(), todas.end());
    EXPECT_EQ(todas, notas);
    for (int nfcod : notas) {
        SCOPED_TRACE(nfcod);
        EXPECT_EQ(Coluna("nfe_infprot_cstat", nfcod), QStringLiteral("100"));
        EXPECT_EQ(EnviosDaChave(Coluna("nfechave", nfcod).mid(3)), 1);
    }
    EXPECT_TRUE(Pendentes().isEmpty());
}

// "Inutilizar": a justification of 14 characters is refused; with one of 15 the number is voided,
// recorded, printed (the range on the PDF), the invoice leaves the list, and the invoice
// cancellation that refused it before now cancels it.
TEST_F(EnvioNFeTest, InutilizarVoidsTheNumberOfAPendingInvoice)
{
    const int nota = Nota(501);
    auto form = Tela();
    EXPECT_TRUE(RecusaCancelamento(nota).contains(QStringLiteral("não foi enviada")))
        << RecusaCancelamento(nota).toStdString();
    ASSERT_TRUE(form->QNotas->Locate(QStringLiteral("nfcod"), nota));

    dialogs.AnswerInput(QStringLiteral("Quatorze letra"));
    Espera(QStringLiteral("no mínimo 15 caracteres"));
    form->tbInutilizarClick(nullptr);
    EXPECT_TRUE(Coluna("nfe_infinut_nprot", nota).isEmpty());
    EXPECT_EQ(form->QNotas->RecordCount(), 1);

    ASSERT_TRUE(form->QNotas->Locate(QStringLiteral("nfcod"), nota));
    dialogs.AnswerInput(QStringLiteral("Quinze letras.."));
    Espera(QStringLiteral("inutilizado"));
    form->tbInutilizarClick(nullptr);
    EXPECT_FALSE(Coluna("nfe_infinut_nprot", nota).isEmpty());
    EXPECT_EQ(Coluna("nfe_infinut_msg", nota), QStringLiteral("Inutilizacao de numero homologado"));
    EXPECT_FALSE(Coluna("nfe_infinut_dhrecbto", nota).isEmpty());
    EXPECT_EQ(form->QNotas->RecordCount(), 0);
    const QString xml = Arquivo(QStringLiteral("xml"), QStringLiteral("*-procInutNFe.xml"));
    ASSERT_FALSE(xml.isEmpty());
    const QString pdf = Arquivo(QStringLiteral("pdf"), QStringLiteral("*-procInutNFe.pdf"));
    ASSERT_FALSE(pdf.isEmpty());
    const QString texto = PdfProbe::Text(pdf).simplified();
    EXPECT_TRUE(texto.contains(QStringLiteral("501 a 501"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Quinze letras.."))) << texto.toStdString();

    EXPECT_EQ(RecusaCancelamento(nota), QStringLiteral("cancelada"));
}

// "Imprimir DANFE" prints an authorised invoice typed by number and series.
// "Cancelar na receita": 14 characters refused, nothing sent; with 15 the authority's 135
// records the cancellation's three columns and the procEventoNFe saved is valid and verified;
// a refusal shows the authority's reason and records nothing.
TEST_F(EnvioNFeTest, CancelarNaReceitaRecordsTheEvent)
{
    const int nota = Nota(601);
    const int outra = Nota(602);
    auto form = Tela();
    form->Timer1Timer(nullptr);
    ASSERT_FALSE(Coluna("nfe_infprot_nprot", nota).isEmpty());
    ASSERT_FALSE(Coluna("nfe_infprot_nprot", outra).isEmpty());
    const qsizetype requisicoes = fisco.RequisicoesSoap.size();

    // "Imprimir DANFE" of an authorised invoice by number and series, from its saved XML.
    QList<int> impressas;
    TFisNFeDANFeRL::RegistrarFormulario(QStringLiteral("TfrlDANFeRLRetrato"), [&impressas] {
        auto danfe = std::make_unique<TfrlDANFeRL>();
        TFormularioRL *f = danfe.get();
        danfe->Relatorio.AddBand(TRLBandType::Header)->Add<TRLLabel>()->Caption =
            QStringLiteral("DANFE");
        danfe->Relatorio.PrintDocument = [&impressas, f](const TReportDocument &, QPrinter &) {
            impressas << (f->NotaImpressa ? f->NotaImpressa->ide.nNF : -1);
        };
        return danfe;
    });
    dialogs.AnswerInput(QStringLiteral("601-1"));
    form->tbImprimirDANFEClick(nullptr);
    TFisNFeDANFeRL::RegistrarFormulario(QStringLiteral("TfrlDANFeRLRetrato"), {});
    EXPECT_EQ(impressas, QList<int>{601});
    dialogs.AnswerInput(QStringLiteral("699-1"));
    Espera(QStringLiteral("Nota fiscal não encontrada nesta empresa: 699-1"));
    form->tbImprimirDANFEClick(nullptr);

    dialogs.AnswerInput(QStringLiteral("601-1"));
    dialogs.AnswerInput(QStringLiteral("Quatorze letra"));
    Espera(QStringLiteral("no mínimo 15 caracteres"));
    form->tbCancelarReceitaClick(nullptr);
    EXPECT_EQ(fisco.RequisicoesSoap.size(), requisicoes);

    dialogs.AnswerInput(QStringLiteral("601-1"));
    dialogs.AnswerInput(QStringLiteral("Cliente desistiu"));
    Espera(QStringLiteral("Nota cancelada na receita."));
    form->tbCancelarReceitaClick(nullptr);
    EXPECT_FALSE(Coluna("nfe_infcanc_nprot", nota).isEmpty());
    EXPECT_FALSE(Coluna("nfe_infcanc_dhrecbto", nota).isEmpty());
    EXPECT_FALSE(Coluna("nfe_infcanc_msg", nota).isEmpty());
    const QString arquivo = Arquivo(QStringLiteral("xml"), QStringLiteral("*-procEventoNFe.xml"));
    ASSERT_FALSE(arquivo.isEmpty());
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(f.readAll());
    RegistrarPastaSchemas(kSchemasEnvio);
    EXPECT_EQ(DescreverErrosSchema(ValidarXmlSchema(
                  xml, kSchemasEnvio + QStringLiteral("/procEventoNFe_v1.00.xsd"))),
              QString());
    QString saida;
    EXPECT_TRUE(XmlSecVerifica(xml, QStringLiteral("infEvento"), &saida)) << saida.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<xJust>Cliente desistiu</xJust>")));
    EXPECT_FALSE(Arquivo(QStringLiteral("pdf"), QStringLiteral("*-procEventoNFe.pdf")).isEmpty());
    // The invoice cancellation now goes through.
    EXPECT_EQ(RecusaCancelamento(nota), QStringLiteral("cancelada"));

    recusarEvento = true;
    dialogs.AnswerInput(QStringLiteral("602-1"));
    dialogs.AnswerInput(QStringLiteral("Cliente desistiu"));
    Espera(QStringLiteral("501 - Rejeicao: Prazo de cancelamento"));
    form->tbCancelarReceitaClick(nullptr);
    EXPECT_TRUE(Coluna("nfe_infcanc_nprot", outra).isEmpty());
    EXPECT_TRUE(Coluna("nfe_infcanc_msg", outra).isEmpty());
    EXPECT_TRUE(RecusaCancelamento(outra).contains(QStringLiteral("não foi cancelada")));
}

// The invoice query shows what the sender recorded: an authorised note green, one cancelled at
// the authority maroon with who cancelled it, when and why, a voided number grey.
TEST_F(EnvioNFeTest, ConsultaNFShowsTheSituationTheSenderRecorded)
{
    Sessao.CodigoUsuario =
        ClienteEnvio; // a party, as the user's code is; no seller: sees every sale
    const int autorizada = Nota(621);
    const int cancelada = Nota(622);
    const int inutilizada = Nota(623);
    auto form = Tela();
    ASSERT_TRUE(form->DM()
                    .InutilizarNumeroNota(inutilizada, QStringLiteral("Numero pulado na "
                                                                      "emissao"))
                    .Registrado);
    form->Timer1Timer(nullptr);
    ASSERT_FALSE(Coluna("nfe_infprot_nprot", cancelada).isEmpty());
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_TRUE(form->DM()
                    .CancelarNaReceita(cancelada, QStringLiteral("Cliente desistiu da compra"))
                    .Registrado);

    TFormConsultaNF consulta;
    consulta.Show();
    consulta.CheckQData->SetChecked(true);
    consulta.Selecionar();
    TQuery &notas = *consulta.QueryNF;
    const auto campo = [&notas](const char *nome) -> TField & {
        return notas.FieldByName(QString::fromLatin1(nome));
    };
    const auto cor = [&] {
        return TFormConsultaNF::CorNotaFiscal(campo("nfesituacao").AsString(),
                                              campo("notas_devolvidas").AsString());
    };
    ASSERT_TRUE(notas.Locate(QStringLiteral("nfcod"), autorizada));
    EXPECT_EQ(campo("nfesituacao").AsString(), QStringLiteral("AUTORIZADO"));
    EXPECT_EQ(cor(), RGB(0, 128, 0));
    EXPECT_TRUE(campo("nfecancusuparcod").IsNull());

    ASSERT_TRUE(notas.Locate(QStringLiteral("nfcod"), cancelada));
    EXPECT_EQ(campo("nfesituacao").AsString(), QStringLiteral("CANCELADO"));
    EXPECT_EQ(cor(), RGB(128, 0, 0));
    EXPECT_EQ(campo("nfecancusuparcod").AsInteger(), ClienteEnvio);
    EXPECT_EQ(campo("cancpardes").AsString(), QStringLiteral("CLIENTE DESTINO LTDA"));
    const QDateTime enviado = campo("nfecancdthorario").AsDateTime();
    EXPECT_TRUE(enviado >= antes && enviado <= QDateTime::currentDateTime())
        << enviado.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(campo("nfecancmotivo").AsString(), QStringLiteral("Cliente desistiu da compra"));

    ASSERT_TRUE(notas.Locate(QStringLiteral("nfcod"), inutilizada));
    EXPECT_EQ(campo("nfesituacao").AsString(), QStringLiteral("INUTILIZADO"));
    EXPECT_EQ(cor(), RGB(128, 128, 128));
}

// One workstation of the two-senders test, run by it as a child process of this program: on the
// database ORVALEK_ENVIO_BANCO, against the mock at ORVALEK_ENVIO_MOCK, it opens the sender's
// window, waits at the barrier (an advisory lock the parent holds), runs one cycle and prints
// "ENVIADAS:" followed by the invoices it sent.
TEST(EnvioNFeEstacao, Ciclo)
{
    const QByteArray banco = qgetenv("ORVALEK_ENVIO_BANCO");
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the two-senders test, run by it";
    dbvux().SetConnectionString("dbname=" + banco + " application_name=orvalek_envio");
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    DefineEmpresaSessao(EmpresaEnvio);
    auto form = nfe_teste::TelaEnvioNoMock(QString::fromUtf8(qgetenv("ORVALEK_ENVIO_MOCK")),
                                           QString::fromUtf8(qgetenv("ORVALEK_HOME")));
    {
        TEscopoTransacao espera;
        ExecutaSQL(QStringLiteral("select pg_advisory_xact_lock_shared(:0)"),
                   Variant(BarreiraEnvio));
        espera.Confirmar();
    }
    form->Envio().ExecutarCiclo();
    QStringList enviadas;
    for (int nfcod : form->Envio().UltimosEnviados())
        enviadas << QString::number(nfcod);
    std::printf("ENVIADAS:%s\n", enviadas.join(u',').toUtf8().constData());
    std::fflush(stdout);
}

// Batches: at most 50 notes and 480,000 characters of signed XML each, in order; a note larger
// than that goes alone.
TEST(EnvioNFeLotes, CutBySizeAndCount)
{
    using L = QList<QList<int>>;
    const struct
    {
        QList<qsizetype> tamanhos;
        L lotes;
    } casos[] = {
        {{}, {}},
        {{1000, 1000, 1000}, {{0, 1, 2}}},
        {{300000, 200000, 100000}, {{0}, {1, 2}}},
        {{480000, 1}, {{0}, {1}}},
        {{600000, 10, 600000}, {{0}, {1}, {2}}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TEnvioNFe::LotesPorTamanho(c.tamanhos), c.lotes);
    const L cem = TEnvioNFe::LotesPorTamanho(QList<qsizetype>(120, 100));
    ASSERT_EQ(cem.size(), 3);
    EXPECT_EQ(cem.at(0).size(), 50);
    EXPECT_EQ(cem.at(1).first(), 50);
    EXPECT_EQ(cem.at(2).size(), 20);
    // Twenty-item notes of about 18,600 characters: 25 a batch.
    EXPECT_EQ(TEnvioNFe::LotesPorTamanho(QList<qsizetype>(50, 18600)).first().size(), 25);
}

} // namespace
