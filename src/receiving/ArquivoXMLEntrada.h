#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

// The supplier's NF-e XML captured for an entry, filed once the entry is saved: the file's
// original bytes (its signature intact) in the received-invoice folder of the emission month,
// named by its access key.
struct TXMLCapturado
{
    QByteArray Conteudo; // the file as read
    QString Id;          // the infNFe Id: "NFe" + the 44-digit key
    QDate Emissao;
    bool Vazio() const { return Conteudo.isEmpty(); }
};

// The file name of an infNFe Id: the 44 digits + "-nfe.xml". Any other Id (a path among them)
// is refused with "Identificador da NF-e inválido: " + the Id.
QString NomeArquivoXMLEntrada(const QString &id);

// Writes the captured file into the month's folder under a temporary name and renames it, so a
// failure never leaves half a file; returns its path. No folder (installation folder not set):
// nothing is written and '' is returned. A failure to write raises "Não foi possível gravar o
// arquivo " + the path + ": " + the reason.
QString ArquivaXMLEntrada(const TXMLCapturado &xml);
