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
class TRetConsCad;
class TRetConsStatServ;
class TRetDistDFeInt;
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
// Saves a processed event as nome in the folder that `pasta` gives (it makes the folder and
// raises when it cannot): a folder that cannot be made is a failed save like any other. The
// file's full name when written; empty, with the failure in erro, when not. Nothing is tried
// once erro holds an earlier failure. Defined with the NF-e event service (NFeEnvEvento.cpp).
QString SalvarEventoProcessado(TFisDFe &dfe, const std::function<QString()> &pasta,
                               const QString &nome, const QString &documento, QString &erro);
// The name of a processed event's file in pasta: the digits of the `tamanho` characters after
// the document's first Id=" (answer text only ever gives digits, so it cannot name a path outside
// the folder); without an Id, the current second (yyyyMMddHHmmss), with "-2", "-3" … when that
// file is taken. sufixo ends the file's name and is not returned. Defined with the NF-e situation
// query (NFeConsulta.cpp).
QString NomeArquivoEvento(const QString &documento, int tamanho, const QString &pasta,
                          const QString &sufixo);
// The log of a situation query's answer (version, key, environment, application, status, UF,
// time received, protocol and the protocol's digest). Defined there too.
QString MensagemLogConsultaSituacao(const QString &versao, const QString &chave,
                                    TFisTipoAmbiente tpAmb, const QString &verAplic, int cStat,
                                    const QString &xMotivo, int cUF, const QDateTime &dhRecbto,
                                    const QString &protocolo, const QString &digVal);
// A receipt query with retries: waits the configuration's AguardarConsultaRet, queries, and
// while `consultar` says the batch is still being processed queries again, up to Tentativas
// times, IntervaloTentativas (a second at least) apart. False when a wait was interrupted
// (`aguardar` false). Defined with the NF-e batch services (NFeRecepcao.cpp).
bool ConsultarComTentativas(const TWebServicesConf &ws, const std::function<bool(int ms)> &aguardar,
                            const std::function<bool()> &consultar);

// The log of a register query's answer (version, application, status, UF and query time).
// Defined with the NF-e register query (NFeInutilizacaoConsultas.cpp), as the distribution
// helpers that follow.
QString MensagemLogConsultaCadastro(const TRetConsCad &ret);
// Files the documents of a distribution answer: each one its reader named goes, under that
// name, in the download folder of its issuer (of its event for an event), dated by the
// document (then by its event) when porEmissao, else today; saved when salvar (an event only
// also with salvarEventos). nomes gets the full names. False, with the failure in erro, when a
// save failed (the saves stop there; the names go on).
bool ArquivarDocumentosDistribuidos(TFisDFe &dfe, TRetDistDFeInt &ret, bool porEmissao, bool salvar,
                                    bool salvarEventos, QStringList &nomes, QString &erro);
// The log of a distribution answer (version, environment, application, status, answer time and
// the last and highest NSU), and the error of a distribution whose call failed.
QString MensagemLogDistribuicao(const TRetDistDFeInt &ret);
QString MensagemErroDistribuicao();
// The log of a number voiding's answer (version, environment, application, status, UF and the
// time received). Defined with the NF-e voiding (NFeInutilizacaoConsultas.cpp).
QString MensagemLogInutilizacao(const QString &versao, TFisTipoAmbiente tpAmb,
                                const QString &verAplic, int cStat, const QString &xMotivo, int cUF,
                                const QDateTime &dhRecbto);

// One entry of an event answer as the event services pair it with the events sent (tipo empty
// when the entry names no type).
struct TEntradaRespostaEvento
{
    QString chave;
    QString tipo;
    int nSeqEvento = 0;
};
// The entry that answers an event: the same key (letter prefix ignored), type and sequence;
// failing that, the first entry of the key that leaves type and sequence out. -1 when none, so
// an event the message did not carry never takes another event's answer. Defined with the NF-e
// event service (NFeEnvEvento.cpp).
int EntradaDoEvento(const QList<TEntradaRespostaEvento> &entradas, const QString &chave,
                    const QString &tipo, int nSeqEvento);
// The processed event, as built (entities kept): raiz (versao and namespace) holding the
// request's infEvento and its Signature inside elementoEvento, then the answer entry's infEvento
// inside elementoRetorno.
QString MontarProcEvento(const QString &raiz, const QString &elementoEvento,
                         const QString &elementoRetorno, const QString &versao,
                         const QString &atributoNamespace, const QString &pedido,
                         const QString &entrada);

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
