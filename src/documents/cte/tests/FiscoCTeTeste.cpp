/*
 * Prepares the CT-e component for tests: ConfigurarCTeContraFisco puts the CT-e settings on top of
 * the general DF-e ones and ends with the schema folder, while TransmitirParaTeste answers through
 * OnTransmit.
 */
#include "documents/cte/tests/FiscoCTeTeste.h"

#include "documents/core/tests/DFeFiscoTeste.h"

#include <QDir>
#include <QFile>

namespace fiscte {

void DefinirPastaSchemasVazia(TFisCTe &cte, const QString &pasta)
{
    const QDir raiz(pasta);
    // mkdir creates only the last level, so pasta itself has to exist. Opening for writing creates
    // the file empty, and it is closed when outro goes out of scope.
    raiz.mkdir(QStringLiteral("schemas"));
    QFile outro(raiz.filePath(QStringLiteral("schemas/outro_v1.00.xsd")));
    outro.open(QIODevice::WriteOnly);
    cte.Configuracoes().Arquivos().SetPathSchemas(raiz.filePath(QStringLiteral("schemas")));
}

void ConfigurarCTeContraFisco(TFisCTe &cte, const QString &pasta, const QString &pastaSalvar,
                              const QStringList &params, int timeOut)
{
    ConfigurarDFeContraFisco(cte);
    TConfiguracoesCTe &conf = cte.Configuracoes();
    conf.WebServices().SetAmbiente(TFisTipoAmbiente::taHomologacao);
    conf.WebServices().SetTimeOut(timeOut);
    conf.WebServices().Params = params;
    conf.Arquivos().SetPathSalvar(pastaSalvar);
    DefinirPastaSchemasVazia(cte, pasta);
}

void TransmitirParaTeste(TFisCTe &cte, QStringList &enviados, QStringList &urls, QStringList &acoes,
                         std::function<QString(const QString &dados, const QString &acao)> resposta)
{
    // The lists are captured by reference and must outlive the use of this handler. A request is
    // appended before resposta runs, so resposta already finds it there.
    cte.OnTransmit = [&enviados, &urls, &acoes, resposta = std::move(resposta)](
                         const QString &dados, const QString &url, const QString &acao,
                         const QString &, QString &texto, int &http, int &erro) {
        enviados.append(dados);
        urls.append(url);
        acoes.append(acao);
        texto = resposta(dados, acao);
        http = 200;
        erro = 0;
    };
}

} // namespace fiscte
