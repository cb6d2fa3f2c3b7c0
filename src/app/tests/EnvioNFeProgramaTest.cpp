// The NF-e sender as the program starts it: the menu's "NF-e - Envio de Notas Fiscais" entry runs
// the orvalek-nfe built beside the program with the companion arguments (alias, company, user,
// login). The sender, a process of its own, reads aliases.ini and its .ini in the program folder
// and what the installation put there (the company's certificate, the authority's CA and
// addresses, the schemas), and its first cycle has the note authorised by the test authority.
#include "../../invoicing/nfe/tests/NFeTestSupport.h"
#include "testsupport/CaminhosTeste.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "documents/nfe/tests/TabelaServicosTeste.h"
#include "platform/system/Processes.h"
#include "platform/ui/ScriptedDialogs.h"
#include "shell/ConexaoDados.h"
#include "shell/MenuDispatcher.h"
#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestPki.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int Empresa = 8901;
constexpr int Cliente = 8902;
constexpr int Consumidor = 8904;
constexpr int Venda = 8911;
constexpr int Produto = 8901;

void Escreve(const QString &arquivo, const QString &texto)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << arquivo.toStdString();
    f.write(texto.toUtf8());
}

QString Texto(const QString &sql, const Variant &p)
{
    return RetornaValorSQL(sql, p).AsString();
}

TEST(EnvioNFePrograma, MenuIniciaOEnvioQueAutorizaANota)
{
    TestDatabase::Conecta(dbvux());
    // No message on the way: one would fail the test instead of waiting for an answer.
    TScriptedDialogs dialogs;
    dialogs.OnFailure = [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); };
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    qputenv("ORVALEK_HOME", pasta.path().toUtf8());

    nfe_teste::CadastraEmissoraNFe(Empresa, Cliente, Consumidor, QStringLiteral("MERCADO"),
                                   QStringLiteral("12345674"));
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                              "opnfsta, opnfesp, opnfcpr, opnf_nao_mov_est) values (:0, 'VENDA "
                              "DE MERCADORIA', 'S', 'VE', 'GC', 'NF', 'N', 'S')"),
               Venda);
    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes, proncm, proref) values (:0, "
                              "'PRODUTO BETA', '22021000', 'REF8901')"),
               Produto);
    ExecutaSQL(QStringLiteral("insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, "
                              "uvemult, uvecodbar, uvepesobruto, uvepesoliq) values (:0, :0, 'P', "
                              "'CX 12', 'CX', 12, '7891000315507', 2.5, 2)"),
               Produto);
    const int nfcod = nfe_teste::NotaNFe(Empresa, Cliente, 701, Venda);
    nfe_teste::ItemNFe(nfcod, 1, Produto, Produto);
    ExecutaSQL(QStringLiteral("update nf set nfvl = 100 where nfcod = :0"), nfcod);

    TTaxAuthorityMock fisco;
    TFiscoConsultasMock consultas{PastaSchemasNFeTeste()};
    nfe_teste::PreparaFiscoEPastas(fisco, consultas, pasta.path(), Empresa);

    // The installation: the data source, the sender's .ini (homologation, no printed copy, the
    // company's A1 and its password), the authority's addresses and CA, the official schemas.
    const QDir programa(pasta.path());
    Escreve(programa.filePath(QStringLiteral("aliases.ini")),
            QStringLiteral("[Orvalek]\nDatabase=%1\nServername=%2\nUID=%3\nPort=%4\n"
                           "Password=confiavel\n") // the test cluster trusts local users
                .arg(QString::fromUtf8(TestDatabase::DatabaseName()),
                     qEnvironmentVariable("PGHOST"),
                     qEnvironmentVariable("PGUSER", QStringLiteral("postgres")),
                     qEnvironmentVariable("PGPORT", QStringLiteral("5432"))));
    Escreve(programa.filePath(QStringLiteral("orvalek-nfe.ini")),
            QStringLiteral("[WebService]\nAmbiente=1\n[DANFE]\nnum_copias=0\n[Certificado]\n"
                           "ArquivoPFX=%1\nSenha=%2\n")
                .arg(PkiTeste().Pfx, QString::fromLatin1(TTestPki::Senha)));
    Escreve(programa.filePath(QStringLiteral("FisNFeServicos.ini")),
            TabelaServicosNFeTeste(fisco.Url(QString())).join(u'\n'));
    ASSERT_TRUE(programa.mkpath(QStringLiteral("CA")));
    const QDir ca(PkiTeste().PastaCA);
    for (const QString &arquivo : ca.entryList(QDir::Files))
        ASSERT_TRUE(
            QFile::copy(ca.filePath(arquivo), programa.filePath(QStringLiteral("CA/") + arquivo)));
    ASSERT_TRUE(QFile::link(PastaSchemasNFeTeste(), programa.filePath(QStringLiteral("Schemas"))));

    // The session of the program that chooses the entry.
    DefineAliasBanco(QStringLiteral("Orvalek"));
    DescartaDadosConexao();
    DefineEmpresaSessao(Empresa);
    Sessao.CodigoUsuario = Cliente;
    Sessao.Login = QStringLiteral("ANA");

    // The program is started as the menu starts it; the test keeps the process to watch and end
    // it. A sender of another checkout running on this machine does not count.
    QProcess envio;
    envio.setProcessChannelMode(QProcess::MergedChannels);
    QStringList linha;
    SetProgramStarter(
        [&](const QString &programa, const QStringList &argumentos, const QString &pastaTrabalho) {
            linha = QStringList{programa} + argumentos;
            envio.setProgram(programa);
            envio.setArguments(argumentos);
            envio.setWorkingDirectory(pastaTrabalho);
            envio.start();
            return envio.waitForStarted(10000);
        });
    TLancadorModulos lancador;
    lancador.EmExecucao = [](const QString &) { return false; };
    DefineLancadorModulos(lancador);
    struct TRestaura
    {
        QProcess &p;
        ~TRestaura()
        {
            if (p.state() != QProcess::NotRunning) {
                p.terminate();
                if (!p.waitForFinished(5000)) {
                    p.kill();
                    p.waitForFinished(5000);
                }
            }
            SetProgramStarter({});
            DefineLancadorModulos({});
            DescartaDadosConexao();
        }
    } restaura{envio};

    ASSERT_EQ(AbreChaveMenu(QStringLiteral("nfe40")), TResultadoAbertura::Aberta);
    EXPECT_EQ(linha,
              (QStringList{QCoreApplication::applicationDirPath() + QStringLiteral("/orvalek-nfe"),
                           QStringLiteral("Orvalek"), QString::number(Empresa),
                           QString::number(Cliente), QStringLiteral("ANA")}));

    // The mock answers from this thread's event loop while the sender runs its first cycle.
    const auto situacao = [nfcod] {
        return Texto(QStringLiteral("select coalesce(nfe_infprot_cstat, '') || '|' || "
                                    "coalesce(nfesituacao, '') from nfe where nfenfcod = :0"),
                     nfcod);
    };
    // The DANFE of the note is saved in the company's PDF folder after the protocol.
    const auto danfe = [&] {
        const QString chave =
            Texto(QStringLiteral("select nfechave from nfe where nfenfcod = :0"), nfcod).mid(3);
        return programa.filePath(QStringLiteral("pdf/")) + chave + QStringLiteral("-nfe.pdf");
    };
    QDeadlineTimer prazo(90000);
    while (!prazo.hasExpired() && envio.state() == QProcess::Running &&
           (situacao() != QLatin1String("100|AUTORIZADO") || !QFile::exists(danfe())))
        QTest::qWait(100);
    EXPECT_EQ(situacao(), QStringLiteral("100|AUTORIZADO"))
        << QString::fromUtf8(envio.readAll()).toStdString();
    EXPECT_FALSE(
        Texto(QStringLiteral("select nfe_infprot_nprot from nfe where nfenfcod = :0"), nfcod)
            .isEmpty());
    EXPECT_TRUE(QFile::exists(danfe())) << danfe().toStdString();
    EXPECT_EQ(envio.state(), QProcess::Running) << "the sender stays open for its next cycle";
}

} // namespace
