#pragma once

// The batch-receipt query (consReciNFe / consReciCTe) and its reply, shared by NF-e and CT-e.
// The request is written through a generator, whose alerts report a receipt number that is not
// 15 digits; the reply is read with the tag reader.

#include "documents/core/FisDFeConversao.h"
#include "documents/core/FisGerador.h"
#include "documents/core/fis/FisObjectList.h"
#include "documents/core/nfe_model/FisNFeTipos.h"

#include <QDateTime>
#include <QString>

class TConsReciDFe
{
public:
    TConsReciDFe(const QString &versao, const QString &xmlns, const QString &sufixoTag);

    TGerador Gerador;
    TFisTipoAmbiente tpAmb{};
    QString nRec;
    QString versao;
    QString xmlns;
    QString SufixoTag; // "NFe" or "CTe"

    // Writes Gerador.ArquivoFormatoXML; true when no alert was raised.
    bool GerarXml();
};

class TProtDFeCollectionItem
{
public:
    QString Id;
    TFisTipoAmbiente tpAmb{};
    QString verAplic;
    QString chDFe;
    QDateTime dhRecbto = DataHoraNaoInformada();
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    QString XmlProt; // the whole prot group as found in the reply
    int cMsg = 0;
    QString xMsg;
};
using TProtDFeCollection = TFisObjectList<TProtDFeCollectionItem>;

class TRetConsReciDFe
{
public:
    explicit TRetConsReciDFe(const QString &sufixoTag) : SufixoTag(sufixoTag) {}

    TLeitor Leitor; // the caller puts the reply text in Leitor.Arquivo
    QString versao;
    TFisTipoAmbiente tpAmb{};
    QString verAplic;
    QString nRec;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    int cMsg = 0;
    QString xMsg;
    TProtDFeCollection ProtDFe;
    QString SufixoTag;

    // Reads the header and, for status 104, one protocol per prot group. The list is emptied at
    // every read (the receipt poll reads into the same object again). False when the reply has
    // no retConsReci group, carries a DOCTYPE, or a value cannot be read.
    bool LerXml();
};
