#pragma once

// TEventoCTe: the component's list of CT-e events and the writer of the eventoCTe message of
// its first event (one event per message, as the event service sends them).

#include "documents/core/FisXmlWriter.h"
#include "documents/cte/model/CTeEvento.h"

#include <QString>

#include <memory>

namespace fiscte {

class TFisCTe;

// The detail group of a CT-e event type (its six-digit code) and the schema it is validated
// against; false for a type the event service does not send.
struct TGrupoEventoCTe
{
    const char *codigo;
    const char *grupo;
    TSchemaCTe schema;
};
bool GrupoEventoCTe(const QString &codigo, TGrupoEventoCTe &grupo);
// The detail group's element name; empty outside the table.
QString NomeGrupoEventoCTe(const QString &codigo);
// The detail group's element name of any event an answer may carry, the authorities' own
// (310610, 510630) included; empty for another type.
QString NomeGrupoEventoLidoCTe(const QString &codigo);

class TEventoCTe : public TFisXmlWriter
{
public:
    explicit TEventoCTe(TFisCTe *owner = nullptr);
    ~TEventoCTe() override;

    TFisCTe *Owner() const { return owner_; }

    qint64 IdLote = 0; // set by the event service; not part of the message
    std::unique_ptr<TInfEventoCollection> Evento = std::make_unique<TInfEventoCollection>();
    QString Versao; // layout of the message: eventoCTe versao and detEvento versaoEvento
    QString XML;
    TVersaoCTe VersaoDF = TVersaoCTe::ve200; // from Versao at every GerarXml

    // Writes the message of the first event into XML (no declaration, no line breaks) and
    // stores its Id back in the event; true. Content problems are alerts. An empty Evento list
    // raises the list's index error.
    bool GerarXml() override;
    TFisXmlWriterOptions &GetOpcoes() { return Opcoes(); }

protected:
    std::unique_ptr<TFisXmlWriterOptions> CreateOptions() override;

private:
    std::unique_ptr<TFisXmlNode> GerarInfEvento(TInfEvento &inf);
    std::unique_ptr<TFisXmlNode> GerarDetEvento(const TInfEvento &inf);
    void GerarCCe(TFisXmlNode &grupo, const TDetEvento &d);
    void GerarEPEC(TFisXmlNode &grupo, const TDetEvento &d);
    void GerarGTV(TFisXmlNode &grupo, const TDetEvento &d);
    void GerarEntrega(TFisXmlNode &grupo, const TDetEvento &d, bool insucesso);
    void GerarEntregas(TFisXmlNode &grupo, const TDetEvento &d);
    void GerarPgto(TFisXmlNode &grupo, const TDetEvento &d);
    void GerarIE(TFisXmlNode &pai, const QString &id, const QString &ie, const QString &uf);
    void GerarSiglaUF(TFisXmlNode &pai, const QString &id, const QString &tag, const QString &uf,
                      int ocorrencia);
    void Adicionar(TFisXmlNode &pai, TTipoCampoXml tipo, const QString &id, const QString &tag,
                   int min, int max, int ocorrencia, const Variant &valor,
                   const QString &descricao = QString());

    TFisCTe *owner_;
};

} // namespace fiscte
