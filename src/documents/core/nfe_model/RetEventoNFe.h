#pragma once

// Reader of NF-e event documents into the event model: the reply to an event batch
// (retEnvEvento), a processed event (procEventoNFe, also wrapped in NFeDFe), a request
// (envEvento) and a single signed event (evento).

#include "documents/core/nfe_model/EventoNFe.h"

#include <QString>

#include <memory>

namespace EventoNFe {

class TRetEventoNFe
{
public:
    TRetEventoNFe();
    ~TRetEventoNFe();
    TRetEventoNFe(const TRetEventoNFe &) = delete;
    TRetEventoNFe &operator=(const TRetEventoNFe &) = delete;

    qint64 idLote = 0;
    QString versao;
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    int cOrgao = 0;
    QString xMotivo;
    std::unique_ptr<TRetInfEventoCollection> retEvento;
    std::unique_ptr<TInfEvento> InfEvento;
    std::unique_ptr<TSignature> signature;
    QString XmlRetorno; // kept for the caller; never read here
    QString XML;        // the document to read

    // Reads XML into the fields and lists (adding to what an earlier call left). Never raises:
    // false for an empty text and for any failure, keeping what was read before it.
    bool LerXml();

private:
    void LerLote(const TFisXmlNode &raiz);
    void LerResultado(const TFisXmlNode &infEvento);
    void LerCabecalho(const TFisXmlNode &infEvento);
    void LerDetalhe(const TFisXmlNode &detEvento);
};

class TRetEventoNFeCollectionItem
{
public:
    std::unique_ptr<TRetEventoNFe> Item = std::make_unique<TRetEventoNFe>();
};
using TRetEventoNFeCollection = TFisObjectList<TRetEventoNFeCollectionItem>;

} // namespace EventoNFe
