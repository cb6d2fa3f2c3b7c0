#pragma once

// The main road after the desk order, as the user walks it and as the tests check it, on any
// company: the order marked and billed on "Faturar Pedido" (the sender's start recorded), the
// documents of "Análise do Cliente", and the sender's window authorising the note on the mock —
// protocol, nfeProc valid and verified, DANFE PDF with the key in blocks, the number, the client
// and the total, pictures of the window and of the DANFE's first page.
#include "NFeTestSupport.h"
#include "testsupport/CaminhosTeste.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "invoicing/billing/FormFatPed.h"
#include "invoicing/nfe/DMNFe.h"
#include "invoicing/nfe/FormEnvioNFe.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/files/XmlSchema.h"
#include "platform/system/Processes.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "sales/FormExt.h"
#include "shell/ConexaoDados.h"
#include "shell/MenuDispatcher.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/TestPki.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace nfe_teste {

// The start of the sender recorded while it lives: the data source `aliases.ini` written in
// `home` (its password in the file only), the alias chosen, the program starter and the module
// launcher replaced by recorders (the sender installed, not running).
class TPartidaEnvioGravada
{
public:
    static constexpr const char *Senha = "senha-secreta";

    explicit TPartidaEnvioGravada(const QString &home)
    {
        QFile aliases(QDir(home).filePath(QStringLiteral("aliases.ini")));
        EXPECT_TRUE(aliases.open(QIODevice::WriteOnly | QIODevice::Truncate));
        aliases.write("[Orvalek]\nDatabase=orvalek\nServername=127.0.0.1\nUID=orvalek\n"
                      "Password=senha-secreta\n");
        aliases.close();
        DefineAliasBanco(QStringLiteral("Orvalek"));
        DescartaDadosConexao();
        SetProgramStarter(
            [this](const QString &programa, const QStringList &argumentos, const QString &) {
                Linha = QStringList{programa} + argumentos;
                return true;
            });
        TLancadorModulos lancador;
        lancador.EmExecucao = [](const QString &) { return false; };
        lancador.Instalado = [](const QString &) { return true; };
        DefineLancadorModulos(lancador);
    }

    ~TPartidaEnvioGravada()
    {
        SetProgramStarter({});
        DefineLancadorModulos({});
        DescartaDadosConexao();
    }

    TPartidaEnvioGravada(const TPartidaEnvioGravada &) = delete;
    TPartidaEnvioGravada &operator=(const TPartidaEnvioGravada &) = delete;

    // The sender with the alias, the session's company, user and login; never the password.
    void ConfereLinha() const
    {
        ASSERT_EQ(Linha.size(), 5) << Linha.join(u' ').toStdString();
        EXPECT_TRUE(Linha.at(0).endsWith(QStringLiteral("/orvalek-nfe")));
        EXPECT_EQ(Linha.mid(1),
                  (QStringList{QStringLiteral("Orvalek"), QString::number(Sessao.CodigoEmpresa),
                               QString::number(Sessao.CodigoUsuario), Sessao.Login}));
        EXPECT_FALSE(Linha.join(u' ').contains(QString::fromLatin1(Senha)));
    }

    QStringList Linha; // program and arguments of the last start
};

// The first invoice of the order.
inline int NotaDoPedidoNFe(int pvcod)
{
    return RetornaValorSQL(QStringLiteral("select min(nfinfcod) from nfi where nfippcod = :0"),
                           pvcod)
        .AsInteger();
}

// How many instalments the invoice's receivable titles hold.
inline int TitulosDaNota(int nfcod)
{
    return RetornaValorSQL(QStringLiteral("select count(*) from cprpg join cpr on cprpgcprcod = "
                                          "cprcod and cprpgcprempparcod = cprempparcod where "
                                          "cprnfcod = :0"),
                           nfcod)
        .AsInteger();
}

// "Faturar Pedido" opened from its menu key: the list of orders to bill, the order found and
// marked with a double click, "Faturar". The screen closed; the invoice's code, its number
// announced on the screen's log.
inline int FaturaNaTelaFatPed(int pvcod)
{
    EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formfatped")));
    if (FormFatPed.isNull())
        return 0;
    TFormFatPed &fatura = *FormFatPed;
    QApplication::setActiveWindow(&fatura);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&fatura));
    fatura.bbImprimir->Click();
    EXPECT_TRUE(fatura.QPv->Locate(QStringLiteral("pvcod"), pvcod));
    fatura.DBGrid1DblClick(fatura.DBGrid1);
    fatura.bbFaturar->Click();
    const QString log = fatura.MemoLog->Lines().Text();
    const int nfcod = NotaDoPedidoNFe(pvcod);
    EXPECT_GT(nfcod, 0) << log.toStdString();
    if (nfcod > 0) {
        const QString numeroSerie =
            RetornaValorSQL(QStringLiteral("select nfnum || '/' || nfserie from nf where nfcod = "
                                           ":0"),
                            nfcod)
                .AsString();
        EXPECT_TRUE(log.contains(QStringLiteral("Nota fiscal %1 gerada.").arg(numeroSerie)))
            << log.toStdString();
    }
    delete FormFatPed.data();
    return nfcod;
}

// The same with the sender's start recorded: the billing screen starts it with its command line
// (TPartidaEnvioGravada::ConfereLinha), `aliases.ini` in `home`.
inline int FaturaNaTelaComEnvio(int pvcod, const QString &home)
{
    TPartidaEnvioGravada partida(home);
    const int nfcod = FaturaNaTelaFatPed(pvcod);
    if (nfcod > 0)
        partida.ConfereLinha();
    return nfcod;
}

// Effectivated at billing: "Análise do Cliente" of the client lists a document per instalment of
// the invoice (its due date and value, open) and the invoice among his purchases with its number.
inline void ConfereAnaliseDoCliente(int cliente, int nfcod)
{
    TFormExt analise;
    analise.AbrirExtrato(cliente);
    TQuery &docs = *analise.QueryExt;
    const auto campo = [&docs](const char *nome) -> TField & {
        return docs.FieldByName(QString::fromLatin1(nome));
    };
    QStringList documentos;
    for (docs.First(); !docs.Eof(); docs.Next())
        documentos << QStringLiteral("%1 %2 %3")
                          .arg(campo("docdvenc").AsDateTime().date().toString(Qt::ISODate))
                          .arg(campo("docv").AsFloat(), 0, 'f', 2)
                          .arg(campo("docsta").AsString());
    documentos.sort();
    // The invoice's instalments, beside the client's open documents of other titles (the demo
    // supermarket has one effectivated title of its own).
    const QString outros = QStringLiteral(
        "select docdvenc::date as venc, docv as valor from doc where not exists (select 1 from "
        "cde join cpr on cdecprpgcprcod = cprcod and cdecprpgcprempparcod = cprempparcod where "
        "cdedoccod = doccod and cprnfcod = :0) and docdevparcod = :1 and docsta = 'LA'");
    EXPECT_EQ(documentos.join(u','),
              RetornaValorSQL(QStringLiteral("select string_agg(t, ',' order by t collate \"C\") "
                                             "from (select to_char(venc, 'YYYY-MM-DD') || ' ' || "
                                             "to_char(valor, 'FM999999990.00') || ' LA' as t from "
                                             "(select cprpgdvenc as venc, cprpgv as valor from "
                                             "cprpg join cpr on cprpgcprcod = cprcod and "
                                             "cprpgcprempparcod = cprempparcod where cprnfcod = :0 "
                                             "union all ") +
                                  outros + QStringLiteral(") x) y"),
                              VarArrayOf({nfcod, cliente}))
                  .AsString());
    EXPECT_EQ(documentos.size(),
              TitulosDaNota(nfcod) + RetornaValorSQL(QStringLiteral("select count(*) from (") +
                                                         outros + QStringLiteral(") x"),
                                                     VarArrayOf({nfcod, cliente}))
                                         .AsInteger());
    EXPECT_TRUE(analise.QueryNF->Locate(QStringLiteral("nfcod"), nfcod));
    EXPECT_EQ(analise.QueryNF->FieldByName(QStringLiteral("nfnum")).AsInteger(),
              RetornaValorSQL(QStringLiteral("select nfnum from nf where nfcod = :0"), nfcod)
                  .AsInteger());
    EXPECT_EQ(analise.EditCodigo->Text().toInt(), cliente);
}

// The sender's window as the program shows it, on the mock at `urlMock` (the .ini in production:
// the note carries the real recipient; the component in homologation), the company's files under
// `home` (xml/, pdf/): its cycle authorises the invoice, the only one listed. The protocol is
// recorded and the invoice leaves the list; the nfeProc is valid against the official schema and
// accepted by xmlsec1; the DANFE PDF shows the key in blocks of four, the number, the client's
// CNPJ and street (a homologation DANFE prints the environment's text in place of the
// name) and the total. The window and the DANFE's first page saved beside the test program as
// `imagens`.png and `imagens`DANFE.png. The company's certificate: `pfx` of the test PKI (by
// default the one of CNPJ 12345678000195).
inline void ConfereAutorizacaoPeloEnvio(const QString &urlMock, const QString &home, int nfcod,
                                        const QString &imagens, const QString &pfx = QString())
{
    const auto texto = [](const QString &sql, const Variant &p) {
        return RetornaValorSQL(sql, p).AsString();
    };
    EscreveIniNFe(0);
    auto tela = TelaEnvioNoMock(urlMock, home, pfx);
    TFormEnvioNFe &envio = *tela;
    envio.DM().FisNFe1->Configuracoes().WebServices().SetAmbiente(TFisTipoAmbiente::taHomologacao);
    ASSERT_EQ(envio.QNotas->RecordCount(), 1);
    envio.Timer1Timer(nullptr);

    EXPECT_EQ(texto(QStringLiteral("select nfe_infprot_cstat from nfe where nfenfcod = :0"), nfcod),
              QStringLiteral("100"))
        << envio.MemoLog->toPlainText().toStdString();
    EXPECT_FALSE(
        texto(QStringLiteral("select nfe_infprot_nprot from nfe where nfenfcod = :0"), nfcod)
            .isEmpty());
    EXPECT_EQ(envio.QNotas->RecordCount(), 0);
    const QString chave =
        texto(QStringLiteral("select nfechave from nfe where nfenfcod = :0"), nfcod).mid(3);
    ASSERT_EQ(chave.size(), 44);
    const QDir pasta(home);
    QFile proc(pasta.filePath(QStringLiteral("xml/")) + chave + QStringLiteral("-nfe.xml"));
    ASSERT_TRUE(proc.open(QIODevice::ReadOnly)) << proc.fileName().toStdString();
    const QString xml = QString::fromUtf8(proc.readAll());
    EXPECT_TRUE(xml.contains(QStringLiteral("<nfeProc")));
    RegistrarPastaSchemas(PastaSchemasNFeTeste());
    EXPECT_EQ(DescreverErrosSchema(ValidarXmlSchema(xml, PastaSchemasNFeTeste() +
                                                             QStringLiteral("/procNFe_v4.00.xsd"))),
              QString());
    QString saida;
    EXPECT_TRUE(XmlSecVerifica(xml, QStringLiteral("infNFe"), &saida)) << saida.toStdString();

    const QString pdf = pasta.filePath(QStringLiteral("pdf/")) + chave + QStringLiteral("-nfe.pdf");
    QStringList blocos;
    for (int i = 0; i < 44; i += 4)
        blocos << chave.mid(i, 4);
    const QString danfe = PdfProbe::Text(pdf).simplified();
    EXPECT_TRUE(danfe.contains(blocos.join(u' '))) << danfe.toStdString();
    const int numero =
        RetornaValorSQL(QStringLiteral("select nfnum from nf where nfcod = :0"), nfcod).AsInteger();
    EXPECT_TRUE(danfe.contains(QStringLiteral("000.000.%1").arg(numero, 3, 10, QLatin1Char('0'))))
        << danfe.toStdString();
    const QString cnpj = texto(QStringLiteral("select parcnpjcpf from nf join par on parcod = "
                                              "nfparcod where nfcod = :0"),
                               nfcod);
    ASSERT_EQ(cnpj.size(), 14);
    EXPECT_TRUE(danfe.contains(
        QStringLiteral("%1.%2.%3/%4-%5")
            .arg(cnpj.left(2), cnpj.mid(2, 3), cnpj.mid(5, 3), cnpj.mid(8, 4), cnpj.mid(12))))
        << danfe.toStdString();
    const QString rua = texto(QStringLiteral("select parrua from nf join par on parcod = nfparcod "
                                             "where nfcod = :0"),
                              nfcod);
    EXPECT_FALSE(rua.isEmpty());
    EXPECT_TRUE(danfe.contains(rua)) << danfe.toStdString();
    const double total =
        RetornaValorSQL(QStringLiteral("select nfvl from nf where nfcod = :0"), nfcod).AsFloat();
    EXPECT_TRUE(
        danfe.contains(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(total, 'f', 2)))
        << danfe.toStdString();

    // Pictures for a person: the sender's window and the DANFE's first page.
    envio.show();
    const QDir saidaTeste(QCoreApplication::applicationDirPath());
    EXPECT_TRUE(envio.grab().save(saidaTeste.filePath(imagens + QStringLiteral(".png"))));
    EXPECT_TRUE(PdfProbe::RenderPage(pdf, 1, 96)
                    .save(saidaTeste.filePath(imagens + QStringLiteral("DANFE.png"))));
}

} // namespace nfe_teste
