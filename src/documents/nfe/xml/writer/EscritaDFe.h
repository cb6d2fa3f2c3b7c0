#pragma once

// The pieces the table-driven document writers share (the NF-e writer and the CT-e writer): one
// element of a tag-table row, the row checks, the occurrence alert, the municipality rule of
// addresses and the lock that keeps generations one at a time.

#include "documents/core/FisXmlWriter.h"
#include "documents/nfe/xml/writer/TabelaTagsNFe.h"
#include "platform/rtl/Variant.h"

#include <QString>

#include <memory>
#include <mutex>

namespace TagsNFe {

// The element of a row as AddNode writes it, with the row's texts (made once per row) and the
// given type, maximum and occurrence. nullptr where AddNode writes nothing.
std::unique_ptr<TFisXmlNode> NoDaTag(TFisXmlWriter &w, const TTag &t, TTipoCampoXml tipo, int max,
                                     const Variant &valor, TOcorrencia ocorrencia);
// The alert of the row's check when the value fails it; empty when it passes. Every check but
// ModeloNFref, which depends on the NF-e's layout and stays with its writer.
QString FalhaDaVerificacao(TVerificacao verificacao, const Variant &valor);
// An alert with the row's ID, tag and description.
void AlertarTag(TFisXmlWriter &w, const TTag &t, const QString &mensagem);
// "Número de ocorrências maior que o máximo permitido - Máximo " + the maximum as the layout
// spells it ("10", "02", "990").
void AlertarOcorrencias(TFisXmlWriter &w, const QString &id, const QString &tag,
                        const QString &maximo, const QString &descricao = QString());

} // namespace TagsNFe

// The city code, name and UF written for an address: abroad (a country other than 1058; 0 counts
// as Brazil) 9999999, "EXTERIOR" and "EX"; with normatizar, a missing code is looked up by name
// and UF, or a missing name (and the UF) by code, in the IBGE file of the folder (a lookup
// failure raises EFisDFeException).
void NormatizarMunicipio(int &cMun, QString &xMun, QString &uf, int cPais, bool normatizar,
                         const QString &pasta);

// The time-zone setting and the municipality lookup are process-wide: document generations run
// one at a time under this lock. Whoever sets the time zone for a generation takes it first and
// keeps it through the generation (the writers take it again: it is recursive).
std::recursive_mutex &MutexGeracaoDFe();
