#pragma once

// XML Schema validation on libxml2. Schemas are compiled once per file and kept for the life of
// the process. Every file libxml2 asks for while compiling a schema (the schema itself, its
// includes and imports) is served only from the registered schema folders, by resolved path;
// anything else, and anything on the network, is refused unfetched.

#include "platform/files/XmlParse.h"

#include <QList>
#include <QString>

struct TErroSchemaXml
{
    int Linha = 0;
    QString Elemento;
    QString Mensagem;
};

// Allows the files under this folder (resolved, symbolic links followed) to be read as schemas.
void RegistrarPastaSchemas(const QString &pasta);

// The validation errors of the document (empty when valid). Raises EXmlError when the schema
// cannot be read or compiled (a file outside the registered folders, the network, a bad schema).
QList<TErroSchemaXml> ValidarXmlSchema(xmlDoc *doc, const QString &arquivoSchema);
// The text parsed with ParseXml first (its EXmlError for a text that is refused).
QList<TErroSchemaXml> ValidarXmlSchema(const QString &xml, const QString &arquivoSchema);

// "Linha L, elemento E: mensagem" lines of the errors.
QString DescreverErrosSchema(const QList<TErroSchemaXml> &erros);
