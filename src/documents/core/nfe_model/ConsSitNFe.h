#pragma once

// The NF-e situation query (consSitNFe) and its reply: the authorisation protocol, the
// cancellation result of the older layouts and the processed events of the note.

#include "documents/core/FisDFeConversao.h"
#include "documents/core/nfe_model/FisNFeTipos.h"
#include "documents/core/nfe_model/FisProcNFe.h"
#include "documents/core/nfe_model/RetEventoNFe.h"

#include <QDateTime>
#include <QString>

#include <memory>

class TConsSitNFe
{
public:
    TFisTipoAmbiente tpAmb{};
    QString chNFe;
    QString versao;

    QString GerarXml() const;
};

class TRetCancNFe
{
public:
    QString versao; // not filled by the situation reply
    TFisTipoAmbiente tpAmb{};
    QDateTime dhRecbto = DataHoraNaoInformada();
    int cStat = 0;
    int cUF = 0;
    QString chNFe;
    QString verAplic;
    QString nProt;
    QString xMotivo;
};

class TRetConsSitNFe
{
public:
    explicit TRetConsSitNFe(const QString &versao);

    QString versao;
    TFisTipoAmbiente tpAmb{};
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto = DataHoraNaoInformada();
    QString chNFe;
    TProcDFe protNFe;
    TRetCancNFe retCancNFe;
    QString nRec;
    QString XmlProtNFe; // the protNFe element as text
    // Absent until the first read; every read makes a new list, one item per procEventoNFe.
    std::unique_ptr<EventoNFe::TRetEventoNFeCollection> procEventoNFe;
    QString XmlRetorno;

    // Never raises: false for an empty text or a refused document.
    bool LerXml();
};
