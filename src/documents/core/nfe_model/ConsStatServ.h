#pragma once

// The service-status request (consStatServ) and its reply, and the reply to a batch sending
// (retEnviNFe and its CT-e twin). Shared by NF-e and CT-e: the caller gives the version, the
// namespace attribute (name and quoted value) and the element suffix.

#include "documents/core/FisDFeConversao.h"
#include "documents/core/nfe_model/FisNFeTipos.h"

#include <QDateTime>
#include <QString>

class TConsStatServ
{
public:
    TConsStatServ(const QString &versao, const QString &xmlns, const QString &sufixoTag,
                  bool incluirCUF);

    TFisTipoAmbiente tpAmb{};
    int cUF = 0;
    QString versao;
    QString xmlns;
    QString SufixoTag; // empty for NF-e, "Cte" or "CTe" for CT-e
    bool IncluirCUF = false;

    QString GerarXml() const;
};

class TRetConsStatServ
{
public:
    explicit TRetConsStatServ(const QString &tipoDFe) : TipoDFe(tipoDFe) {}

    QString versao;
    TFisTipoAmbiente tpAmb{};
    QDateTime dhRecbto = DataHoraNaoInformada();
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QString verAplic;
    int tMed = 0;
    QDateTime dhRetorno = DataHoraNaoInformada();
    QString xObs;
    QString TipoDFe; // empty for NF-e, "CTe" for CT-e; not used by the reading
    QString XmlRetorno;

    // False for an empty text, a refused document or an environment code that is not one.
    bool LerXml();
};

class TInfRec
{
public:
    QString nRec;
    QDateTime dhRecbto = DataHoraNaoInformada();
    int tMed = 0;
};

class TretEnvDFe
{
public:
    QString versao;
    TFisTipoAmbiente tpAmb{};
    int cStat = 0;
    int cUF = 0;
    QString verAplic;
    QString xMotivo;
    TInfRec infRec;
    QString XmlRetorno;

    // As TRetConsStatServ::LerXml; infRec is read when the reply has one.
    bool LerXml();
};
