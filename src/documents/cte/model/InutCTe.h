#pragma once

// Voiding a range of CT-e numbers that were never used: the request "inutCTe", written with the
// tag generator (its findings are alerts, never exceptions), and the authority's answer
// "retInutCTe", read with the tag reader. The voiding service signs the request text itself.

#include "documents/core/FisDFeConversao.h"
#include "documents/core/FisGerador.h"
#include "documents/cte/model/FisSignature.h"

#include <QDateTime>
#include <QString>

namespace fiscte {

class TRetInutCTe
{
public:
    TLeitor Leitor; // its Arquivo holds the answer to read
    QString versao;
    QString Id;
    TFisTipoAmbiente tpAmb{};
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QString xJust;
    int cUF = 0;
    int ano = 0;
    QString CNPJ;
    int mod = 0;
    int serie = 0;
    int nCTIni = 0;
    int nCTFin = 0;
    QDateTime dhRecbto = DataHoraNaoInformada();
    QString nProt;

    // Reads Leitor.Arquivo: the answer (retInutCTe), or the answer wrapped with its request
    // (whose Id and justification are then taken). The year, CNPJ, model, series, range, time
    // and protocol only for cStat 102. False, with nothing changed, for a text without
    // retInutCTe or infInut, or one that declares a DTD; false on any failure, keeping what was
    // read before it. Never raises.
    bool LerXml();
};

class TinutCTe
{
public:
    TGerador Gerador; // the request text and the alerts
    TLeitor Leitor;   // kept for callers; the request does not read
    TFisTipoAmbiente tpAmb{};
    int cUF = 0;
    int ano = 0; // a year over 2000 is reduced by 2000 when the text is built, and stays so
    QString CNPJ;
    int mod = 0;
    int serie = 0;
    int nCTIni = 0;
    int nCTFin = 0;
    QString xJust;
    QString Id; // built by GerarXml
    TRetInutCTe RetInutCTe;
    QString versao;
    fisSignature::TSignature Signature; // appended after infInut when its URI is set

    // Builds Id and the request into Gerador.ArquivoFormatoXML, always complete; true when no
    // alert was recorded. Every call starts with an empty alert list, so a second call on the
    // same object is not failed by the first one's alerts.
    bool GerarXml();
};

} // namespace fiscte
