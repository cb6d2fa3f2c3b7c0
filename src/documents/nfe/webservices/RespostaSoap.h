#pragma once

// Document-neutral helpers of the tax-authority services (NF-e and CT-e): the service's result
// taken out of a SOAP answer, and the texts the services build their messages and logs from.
// Defined with the NF-e services (NFeWebService.cpp).

#include "documents/core/FisDFeConversao.h"
#include "documents/core/nfe_model/FisNFeTipos.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class TFisDFe;
class TRetConsStatServ;
class TWebServicesConf;

// The content (child nodes as written) of the first element found of the names, in list order,
// searched by local name without regard to case; with namespaceURI only in that namespace.
// Empty when the text is not XML or holds none of them.
QString ConteudoElementoSoap(const QString &xml, const QStringList &elementos,
                             const QString &namespaceURI = QString());
// The content of a SOAP 1.2 answer's Body, found by its namespace whatever prefix the authority
// gives it; empty when there is none.
QString CorpoSoap12(const QString &respostaSoap);
// The value of the first versao attribute of a message (what its versaoDados carries); empty
// when it has none.
QString VersaoDaMensagem(const QString &mensagem);
// The error of a generic sender whose call failed: the action, then that the service is down.
QString MensagemErroEnvio(const QString &acao);
// "DD/MM/YYYY hh:nn:ss"; empty for the date not set.
QString DataHoraLogNFe(const QDateTime &d);
// A version as sent to the authorities: "4.00".
QString VersaoComPonto(double versao);
// The text without any XML declaration ("<?xml … ?>"), wherever it stands, and trimmed.
QString SemDeclaracaoXml(const QString &xml);
// The full text of each element of that name (no prefix), in order: from its start tag through
// its end tag. Elements of the name must not nest.
QStringList ElementosXml(const QString &xml, const QString &nome);
// The content of the first element of that name: between its start tag and its end tag.
QString ConteudoXml(const QString &xml, const QString &nome);
// Saves a processed document: over its own file when that exists, then under its default name
// (nomePadrao, written by gravarPadrao) unless that is the file just written. False, with the
// text in erro, when a save failed and the log handler took it. Defined with the NF-e batch
// services (NFeRecepcao.cpp).
bool SalvarDocumentoProcessado(TFisDFe &dfe, const QString &arquivoProprio, const QString &xml,
                               const QString &nomePadrao,
                               const std::function<bool(QString *erro)> &gravarPadrao,
                               QString &erro);
// The folder with "/" separators and a final "/".
QString PastaServicoComBarra(const QString &pasta);

// The answer of a service-status query, kept alike by the NF-e and CT-e status services.
class TRespostaStatusServico
{
public:
    QString versao;
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto = DataHoraNaoInformada();
    int TMed = 0;
    QDateTime dhRetorno = DataHoraNaoInformada();
    QString xObs;

protected:
    // No answer; the environment and UF those of the configuration.
    void LimparRespostaStatus(const TWebServicesConf &ws);
    // The answer read from `ret`; when the configuration adjusts it, the wait before a receipt
    // query becomes the mean time. Returns the service's message: the reason, then the remark.
    QString LerRespostaStatus(const TRetConsStatServ &ret, TWebServicesConf &ws);
    // The answer for the log, a line a field.
    QString MensagemLogStatus() const;
    // The error of a status query whose call failed.
    static QString MensagemErroStatus();
};
