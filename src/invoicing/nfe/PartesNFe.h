#pragma once

// Pieces of an NF-e filled from the columns of the NF-e statements, shared by the invoices' and
// the service notes' loads: the issuer and the recipient's address (the parties' columns of
// TDMNFe::TextoSQLColunasPartes), and an item's PIS and COFINS.

#include <QString>

#include <functional>

class TCOFINS;
class TEmit;
class TEnderDest;
class TPIS;

// A column of the statement's current row, as text, by name.
using TColunaNFe = std::function<QString(const char *coluna)>;
// The same as a number.
using TValorNFe = std::function<double(const char *coluna)>;

// The issuer: CNPJ, names, address (the "." complement is none), phone and state registration,
// accents removed and numbers as digits. The regime (CRT) and IM are the caller's.
void PreencheEmitenteNFe(TEmit &emit, const TColunaNFe &coluna);
// The recipient's address (the "*" complement is none), accents removed and numbers as digits.
void PreencheEnderecoDestinatarioNFe(TEnderDest &endereco, const TColunaNFe &coluna);

// The item's PIS and COFINS from the columns pis_CST, pis_vBC, pis_pPIS, pis_qBCProd,
// pis_vAliqProd, pis_vPIS and their cofins_ pairs (cofins_pCOFINS, cofins_vCOFINS), the group
// of each ('Aliq': base and rate; 'Qtde': quantity and unit value; else no value) in the column
// named `grupoPis` / `grupoCofins`. A situation the layout does not know goes to `recusa` with
// its text ("Erro ao encontrar o valor do CST PIS\r\nValor Buscado : " + code, "… COFINS …")
// and leaves the situation as it was; PIS is complete before COFINS is read.
void PreenchePISCOFINSNFe(TPIS &pis, TCOFINS &cofins, const TColunaNFe &texto,
                          const TValorNFe &valor, const char *grupoPis, const char *grupoCofins,
                          const std::function<void(const QString &)> &recusa);
