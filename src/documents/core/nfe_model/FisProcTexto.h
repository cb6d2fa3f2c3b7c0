#pragma once

// Text helpers of the processed documents (nfeProc, cteProc and its kin): the document and the
// authority's replies are read as text and searched, never parsed, so no entity is expanded and
// no DOCTYPE acts; the slices are copied as they stand.

#include "documents/core/FisGerador.h"

#include <QString>

namespace fis_proc {

// The text between the first inicio and the first fim after it; empty when either is missing.
QString TextoEntre(const QString &texto, const QString &inicio, const QString &fim);

// From the first inicio up to and including the first fim after it; empty when either is
// missing.
QString TrechoInclusivo(const QString &texto, const QString &inicio, const QString &fim);

// The element rebuilt from the source: start tag, the text between its first start and end tags
// (empty when missing), end tag.
QString ElementoDaFonte(const QString &fonte, const QString &tag);

// The element with the value escaped.
QString ElementoComValor(const QString &tag, const QString &valor);

// The value of the first Id attribute (double or single quotes) that starts with prefixo,
// without the prefix.
QString ChaveDoId(const QString &texto, const QString &prefixo);

// The whole file as the reader gives it; false when it is missing or cannot be read. With a
// reader, the file stays loaded in it for ExtrairGrupo / LerCampo.
bool CarregaTexto(const QString &arquivo, QString &texto, TLeitor *leitor = nullptr);

// Walks the tagProt groups of a receipt reply loaded in leitor and returns the first whose
// tagChave equals chave and whose nProt is set (nProt receives it; the alerts are cleared).
// Every other group adds the alert XR01 alertaTag "Numero do protocolo"; empty when none fits.
QString ProtocoloDoRecibo(TGerador &gerador, TLeitor &leitor, const QString &tagProt,
                          const QString &tagChave, const QString &chave, QString &nProt,
                          const QString &alertaTag);

} // namespace fis_proc
