#pragma once

// Helpers the NF-e services share (internal to webservices/).

#include "documents/core/FisConversaoNFe.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The content (child nodes as written) of the first element found of the names, in list order,
// searched by local name without regard to case; with namespaceURI only in that namespace.
// Empty when the text is not XML or holds none of them.
QString ConteudoElementoSoap(const QString &xml, const QStringList &elementos,
                             const QString &namespaceURI = QString());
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
// The folder with "/" separators and a final "/".
QString PastaServicoComBarra(const QString &pasta);

class NotaFiscal;
class TConfiguracoesNFe;
class TFisNFe;

// Saves a note's document: over its own file when that exists, then under its default name
// unless that is the file just written. Nothing when the configuration does not save (Salvar;
// with apenasProcessadas also SalvarApenasNFeProcessadas). False, with the text in erro, when a
// save failed and the log handler took it.
bool SalvarNotaProcessada(NotaFiscal &nota, TConfiguracoesNFe &conf, TFisNFe &nfe, QString &erro,
                          bool apenasProcessadas = true);
// "DigestValue do documento <chave> não confere." for each key, one per line.
QString MensagemDigestDivergente(const QStringList &chaves);

// The fields a protocol record shares with another (the key's name differs: copied apart).
template <class TDe, class TPara> void CopiarCamposProtocolo(const TDe &de, TPara &para)
{
    para.tpAmb = de.tpAmb;
    para.verAplic = de.verAplic;
    para.dhRecbto = de.dhRecbto;
    para.nProt = de.nProt;
    para.digVal = de.digVal;
    para.cStat = de.cStat;
    para.xMotivo = de.xMotivo;
    para.cMsg = de.cMsg;
    para.xMsg = de.xMsg;
}
