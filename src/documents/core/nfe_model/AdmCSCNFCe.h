#pragma once

// Administration of the NFC-e QR-code security code (admCscNFCe): query, new code, revocation.

#include "documents/core/FisConversaoNFe.h"
#include "documents/core/FisDFeConversao.h"
#include "documents/core/fis/FisObjectList.h"

#include <QString>

class TAdmCSCNFCe
{
public:
    QString versao;
    TFisTipoAmbiente tpAmb{};
    TindOp indOp{};
    QString raizCNPJ; // the root of the issuer's CNPJ
    int idCsc = 0;
    QString codigoCsc;

    // The code (dadosCsc) is sent only to revoke it (indOp "3").
    QString GerarXml() const;
};

class TRetdadosCscCollectionItem
{
public:
    int idCsc = 0;
    QString codigoCsc;
};
using TRetdadosCscCollection = TFisObjectList<TRetdadosCscCollectionItem>;

class TRetAdmCSCNFCe
{
public:
    QString versao;
    TFisTipoAmbiente tpAmb{};
    TindOp indOp{};
    int cStat = 0;
    QString xMotivo;
    TRetdadosCscCollection dadosCsc;
    QString XmlRetorno;

    // Never raises: false for an empty text or a refused document.
    bool LerXml();
};
