#pragma once

#include <QObject>
#include <QString>

// Moves a custom report's filter definition between its file and relatorio.relatorioxml. The
// files live in the program folder, named after the report's menu key: "rel" + code + ".xml".
class TDMXMLRelatorio : public QObject
{
    Q_OBJECT
public:
    explicit TDMXMLRelatorio(QObject *owner = nullptr);

    // The file's path for a menu key; a key that is no plain name (a folder, "..") is refused.
    static QString ArquivoFiltro(const QString &chave);

    // Stores the text of the key's file in the report's relatorioxml: the file's text as it is,
    // without its final line break. A file that cannot be read raises the file error and
    // changes nothing.
    void GravarXMLFiltro(int relatorioCod, const QString &chave);
    // Writes the report's stored text, and one CR LF, over the file of its menu key (a NULL text
    // gives only the line break); the file is replaced whole or not at all.
    void ExportarXMLFiltro(int relatorioCod);
};
