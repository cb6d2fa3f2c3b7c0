#pragma once

#include <QString>

// The CFOP groups of the LFPD-style export: fixed lists of four-digit CFOPs separated by ","
// (no blanks), built anew at every call. The whole list, CFOPsAtoCotepe, carries its own
// parentheses (" (" … ") "). A CFOP outside the lists falls into no group.
//
// The export's statements never place these texts in the SQL: they bind a group as an integer
// array (ArrayCFOPEventos) and test "nficfopcod = any(cast(:grupo as integer[]))".

// In-state entries (114 codes).
QString CFOPsEntradasInternas();
// Interstate entries (106 codes).
QString CFOPsEntradasInterestaduais();
// Entries from abroad (32 entries, 3206 twice).
QString CFOPsEntradasExterior();
// Internal, interstate and foreign entries, in this order.
QString CFOPsEntradas();
// In-state exits (117 codes); 5403 is not among them.
QString CFOPsSaidasInternas();
// Interstate exits (97 codes); 6403 is not among them.
QString CFOPsSaidasInterestaduais();
// In-state then interstate exits.
QString CFOPsSaidas();
// Exits under substitution tax: in-state "5403", interstate "6403", both "6403,5403".
QString CFOPSTSaidaInterna();
QString CFOPSTSaidaInterestadual();
QString CFOPsST();
// " (" + entries + "," + substitution-tax exits + "," + exits + ") ".
QString CFOPsAtoCotepe();

// A group (or several joined by ",") as the text of an SQL integer array, "{1000,1100,…}", to be
// bound and cast in the statement.
QString ArrayCFOPEventos(const QString &grupo);
