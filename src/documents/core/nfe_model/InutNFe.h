#pragma once

// Voiding a range of NF-e numbers that were never issued (inutNFe) and its reply. The voiding
// service signs the request text (reference element infInut) before sending it.

#include "documents/core/FisDFeConversao.h"
#include "documents/core/FisXmlBase.h"
#include "documents/core/nfe_model/FisNFeTipos.h"

#include <QDateTime>
#include <QString>

class TRetInutNFe
{
public:
    QString versao;
    QString Id;
    TFisTipoAmbiente tpAmb{};
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QString xJust;
    int cUF = 0;
    int ano = 0;
    QString CNPJ; // CNPJ or CPF
    int mod = 0;
    int serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    QDateTime dhRecbto = DataHoraNaoInformada();
    QString nProt;
    QString XmlRetorno;

    // Reads infInut of the reply (retInutNFe) or of a processed voiding (procInutNFe). Never
    // raises: false for an empty text or a refused document; true also without infInut.
    bool LerXml();
};

class TinutNFe
{
public:
    TFisTipoAmbiente tpAmb{};
    int cUF = 0;
    int ano = 0;  // four or two digits; two digits after GerarXml
    QString CNPJ; // the issuer's CNPJ, or CPF
    int mod = 0;
    int serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    QString xJust;
    QString Id; // set by GerarXml
    QString versao;
    TRetInutNFe RetInutNFe;
    TSignature Signature;

    // Sets Id and the two-digit year; the signature follows infInut when the request holds one.
    QString GerarXml();
};
