#pragma once

// Helpers the NF-e services share (internal to webservices/); the document-neutral ones are in
// RespostaSoap.h, shared with the CT-e services.

#include "documents/core/FisConversaoNFe.h"
#include "documents/nfe/webservices/RespostaSoap.h"

#include <QString>
#include <QStringList>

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
