#pragma once

#include <QString>
#include <libxml/tree.h>

// Reading the requests the tax-authority mock receives: a child element by name, an element's
// text.
inline xmlNode *FilhoXml(xmlNode *pai, const char *nome)
{
    for (xmlNode *n = pai ? pai->children : nullptr; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST nome) == 0)
            return n;
    }
    return nullptr;
}

inline QString TextoXml(xmlNode *no)
{
    if (!no)
        return QString();
    xmlChar *t = xmlNodeGetContent(no);
    const QString r = QString::fromUtf8(reinterpret_cast<const char *>(t));
    xmlFree(t);
    return r;
}
