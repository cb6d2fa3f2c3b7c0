#pragma once

// The writer's run over a model, as the writer tests read it: the text and the alerts.

#include "documents/nfe/xml/writer/NFeXmlWriter.h"

#include <QString>
#include <QStringList>

#include <functional>

struct TEscrita
{
    QString xml;
    QStringList alertas;
};

inline TEscrita Escrever(TNFe &nfe, const std::function<void(TNFeXmlWriterOptions &)> &opcoes = {})
{
    TNFeXmlWriter w(nfe);
    if (opcoes)
        opcoes(w.Opcoes());
    w.GerarXml();
    return {w.Document().SaveToString(), w.ListaDeAlertas()};
}
