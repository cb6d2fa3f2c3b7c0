#pragma once

#include "invoicing/complement/ComplementoICMS.h"

#include <QString>

#include <functional>
#include <vector>

class TFisNFe;
class TNFe;

// Reading a supplier's NF-e XML file into an entry complement being inserted: the note must be
// new, come from a registered supplier, be addressed to the company and hold only products of
// the base invoice; then its number, series, dates, key, authorisation protocol and item taxes
// go to the complement. Nothing reaches the database before the complement is saved.

// One line of the import's log: the text and its colour (0 black, 1 red, 3 green).
using TLogImportacaoXML = std::function<void(const QString &texto, int cor)>;

inline constexpr int CorLogPreto = 0;
inline constexpr int CorLogVermelho = 1;
inline constexpr int CorLogVerde = 3;

// What must stand before a file is chosen: the party, the base invoice and the operation, an
// operation of status "C" or "GC". Raises the first that fails.
void VerificaImportacaoXMLComplICMS(const TDadosComplICMS &d);

class TImportaXMLComplICMS
{
public:
    // `fisNFe` is the screen's NF-e component, whose note list the file is read into.
    TImportaXMLComplICMS(TFisNFe &fisNFe, TDadosComplICMS &dados,
                         std::vector<TItemComplICMS> &itens, TLogImportacaoXML log);

    // The whole import: LeXML and, when every product was found, InsereNotaXML. Any failure is
    // logged in red and leaves the complement as it was. True when the note was imported.
    bool ImportaXML(const QString &arquivo);

    // Reads the file (through the safe parse: a DOCTYPE or an undeclared entity is refused with
    // the parser's text) into the component's note list and checks emitter, recipient and
    // products, logging each product. True when every product was found in the base invoice.
    bool LeXML(const QString &arquivo);
    // The note read by LeXML onto the complement: the items' taxes, then the header.
    void InsereNotaXML();

private:
    bool ValidaProdutosXML(const TNFe &nfe);
    void ImportaCabecalhoXML(const TNFe &nfe, TDadosComplICMS &d) const;
    void Log(const QString &texto, int cor) const;

    TFisNFe &fisNFe_;
    TDadosComplICMS &dados_;
    std::vector<TItemComplICMS> &itens_;
    TLogImportacaoXML log_;
    int fornecedor_ = 0;
};
