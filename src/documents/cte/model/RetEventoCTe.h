#pragma once

// Readers of the CT-e answers: the answer about events (TRetEventoCTe: retEventoCTe, a processed
// event procEventoCTe, a bare eventoCTe), and the answer of the situation query (TRetConsSitCTe:
// the protocol, the cancellation of the old layouts and every processed event of the CT-e).

#include "documents/core/FisDFeConversao.h"
#include "documents/core/FisXmlBase.h"
#include "documents/core/fis/FisObjectList.h"
#include "documents/core/nfe_model/FisProcNFe.h"
#include "documents/cte/model/CTeEvento.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace fiscte {

class TRetEventoCTe
{
public:
    TRetEventoCTe() = default;
    TRetEventoCTe(const TRetEventoCTe &) = delete;
    TRetEventoCTe &operator=(const TRetEventoCTe &) = delete;

    qint64 idLote = 0;
    QString versao;
    TFisTipoAmbiente tpAmb{};
    QString verAplic;
    int cStat = 0;
    int cOrgao = 0;
    QString xMotivo;
    TRetInfEventoCollection retEvento;
    TInfEvento InfEvento;
    TSignature signature;
    QString XMLEvento; // set and copied by the callers, never read here
    QString XML;       // the text to read

    // Reads XML. One object serves one answer: nothing is cleared first, so a second read
    // appends its answers and list items to those of the first. Never raises: false for an
    // empty text, a refused document (malformed, DOCTYPE) or a processed event without its
    // event, keeping what was read before the failure. Another root reads nothing and is true.
    bool LerXml();
};

class TRetEventoCTeCollectionItem
{
public:
    TRetEventoCTe RetEventoCTe;
};
using TRetEventoCTeCollection = TFisObjectList<TRetEventoCTeCollectionItem>;

// The cancellation result that the older situation answers carry.
class TRetCancCTe
{
public:
    TFisTipoAmbiente tpAmb{};
    QDateTime dhRecbto = DataHoraNaoInformada();
    int cStat = 0;
    int cUF = 0;
    QString chCTe;
    QString verAplic;
    QString nProt;
    QString xMotivo;
};

class TRetConsSitCTe
{
public:
    explicit TRetConsSitCTe(const QString &versao);
    TRetConsSitCTe(const TRetConsSitCTe &) = delete;
    TRetConsSitCTe &operator=(const TRetConsSitCTe &) = delete;

    QString versao;
    TFisTipoAmbiente tpAmb{};
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto = DataHoraNaoInformada();
    QString chCTe;
    TProcDFe protCTe;
    TRetCancCTe retCancCTe;
    QString nRec;
    QString XMLprotCTe; // the protCTe element as received
    // Absent until the first read; every read makes a new list, one item per procEventoCTe.
    std::unique_ptr<TRetEventoCTeCollection> procEventoCTe;
    QString XML; // the text to read

    // Reads XML. The protocol is read only for the statuses that carry one (100, 101, 104,
    // 150, 151, 155), the cancellation only for 101, 151 and 155 (infCanc as a child of the
    // root, or else inside retCancCTe); fields that the answer does not carry keep what an
    // earlier read left. Never raises: false for an empty text, a refused document or an
    // infProt whose tpAmb is not "1" or "2".
    bool LerXml();
};

} // namespace fiscte
