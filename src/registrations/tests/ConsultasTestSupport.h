#pragma once

// The web services of the postal-code and company-register lookups, for tests: one loopback
// HTTP server answering every service by path, and the installation setting that points the
// program at it (a program folder of the test's own holding "ConsultasWeb.ini").

#include "platform/system/IniFile.h"
#include "registrations/ConsultasExternas.h"
#include "testsupport/TestServers.h"

#include <QByteArray>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class TServicosConsultaTeste
{
public:
    TServicosConsultaTeste()
        : antes_(qgetenv("ORVALEK_HOME"))
        , tinha_(qEnvironmentVariableIsSet("ORVALEK_HOME"))
        , servidor_([this](const TTestHttpRequest &pedido) { return Responde(pedido); })
    {
        EXPECT_TRUE(pasta_.isValid());
        qputenv("ORVALEK_HOME", pasta_.path().toUtf8());
        EXPECT_TRUE(servidor_.Listen());
        Configura(true);
    }

    ~TServicosConsultaTeste()
    {
        if (tinha_)
            qputenv("ORVALEK_HOME", antes_);
        else
            qunsetenv("ORVALEK_HOME");
    }

    // The three services on the test server (or no address at all), with a time-out in ms.
    void Configura(bool comEnderecos, int tempoLimiteMs = 1500)
    {
        TIniFile ini(TServicosConsulta::ArquivoConfiguracao());
        const QString base = comEnderecos ? servidor_.Url(QString()) : QString();
        for (const char *chave : {"CEP", "CEPXML", "CNPJ"})
            ini.WriteString(QStringLiteral("ConsultasWeb"), QString::fromLatin1(chave), base);
        ini.WriteInteger(QStringLiteral("ConsultasWeb"), QStringLiteral("TempoLimite"),
                         tempoLimiteMs);
    }

    // The answer to a request path (with its query); anything else is a 404.
    void Responde(const QByteArray &caminho, const QByteArray &corpo,
                  const QByteArray &tipo = "text/plain; charset=iso-8859-1", int status = 200)
    {
        TTestHttpAnswer resposta;
        resposta.Status = status;
        resposta.Reason = status == 200 ? "OK" : "Erro";
        resposta.Headers = {{"Content-Type", tipo}};
        resposta.Body = corpo;
        respostas_.insert(caminho, resposta);
    }
    void RespondeXml(const QByteArray &caminho, const QByteArray &xml)
    {
        Responde(caminho, xml, "text/xml; charset=utf-8");
    }
    void RespondeJson(const QByteArray &caminho, const QByteArray &json, int status = 200)
    {
        Responde(caminho, json, "application/json; charset=utf-8", status);
    }

    // A server that takes the connection and never answers.
    bool Mudo = false;

    const QList<TTestHttpRequest> &Pedidos() const { return servidor_.Requests; }
    QStringList Caminhos() const
    {
        QStringList caminhos;
        for (const TTestHttpRequest &p : servidor_.Requests)
            caminhos << QString::fromUtf8(p.Path);
        return caminhos;
    }

    // A query-string answer of the postal-code service for a street found.
    static QByteArray RespostaQueryString(const QByteArray &cidade, const QByteArray &uf,
                                          const QByteArray &resultado = "1")
    {
        return "resultado=" + resultado + "&resultado_txt=sucesso+-+cep+completo&uf=" + uf +
               "&cidade=" + cidade +
               "&bairro=Vila+Ol%EDmpia&tipo_logradouro=Rua&logradouro=das+Flores";
    }
    // An XML answer of the postal-code service.
    static QByteArray RespostaXml(const QByteArray &ibge)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xmlcep>\n  <cep>01001-000</cep>\n"
               "  <logradouro>Praça da Sé</logradouro>\n  <complemento>lado ímpar</complemento>\n"
               "  <bairro>Sé</bairro>\n  <localidade>São Paulo</localidade>\n  <uf>SP</uf>\n"
               "  <ibge>" +
               ibge + "</ibge>\n</xmlcep>\n";
    }

private:
    TTestHttpAnswer Responde(const TTestHttpRequest &pedido)
    {
        TTestHttpAnswer resposta;
        if (Mudo) {
            resposta.Hang = true;
            return resposta;
        }
        const auto it = respostas_.constFind(pedido.Path);
        if (it != respostas_.constEnd())
            return it.value();
        resposta.Status = 404;
        resposta.Reason = "Not Found";
        return resposta;
    }

    QByteArray antes_;
    bool tinha_;
    QTemporaryDir pasta_;
    TTestHttpServer servidor_;
    QMap<QByteArray, TTestHttpAnswer> respostas_;
};
