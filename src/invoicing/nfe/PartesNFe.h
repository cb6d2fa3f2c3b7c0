#pragma once

// The issuer and the recipient's address of an NF-e from the parties' columns of the NF-e
// statements (TDMNFe::TextoSQLColunasPartes), shared by the invoices' and the service notes'
// loads.

#include <QString>

#include <functional>

class TEmit;
class TEnderDest;

// A column of the statement's current row, as text, by name.
using TColunaNFe = std::function<QString(const char *coluna)>;

// The issuer: CNPJ, names, address (the "." complement is none), phone and state registration,
// accents removed and numbers as digits. The regime (CRT) and IM are the caller's.
void PreencheEmitenteNFe(TEmit &emit, const TColunaNFe &coluna);
// The recipient's address (the "*" complement is none), accents removed and numbers as digits.
void PreencheEnderecoDestinatarioNFe(TEnderDest &endereco, const TColunaNFe &coluna);
