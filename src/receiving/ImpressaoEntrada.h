#pragma once

#include "platform/rtl/Variant.h"

#include <QString>
#include <QStringList>

// The goods-receipt printouts: the stored project "NotaFiscal.RAV" (header, partner, items,
// instalments and other documents of an entry) and the draft's selection.

inline const QString ProjetoNotaEntrada = QStringLiteral("NotaFiscal.RAV");

// Registers "NotaFiscal.RAV" with the print module. Its datasets: "RvQNF" (the entry's
// header), "RvQNFI" (items), "RvQNFPG" (instalments), "RvQNFOD" (other documents).
void RegistrarProjetoNotaEntrada();

// The project's parameters of an entry, by name in print order: "Data" (the company's city and
// the server's date), "Daravovo1"…"Daravovo4" and the same lines as "Morvane1"…"Morvane4" (the
// company; the project prints the "Morvane" ones when given), "EntRazao"…"EntFax" (the partner:
// a client's delivery address, the registered one of any other party), "TipoFrete" ("CIF" for
// "C", else "FOB"), "Operacao" and "DesFunLancou" (who entered the entry).
struct TParametrosNotaEntrada
{
    QStringList Nomes;
    QStringList Valores;
    QString Valor(const QString &nome) const;
};
TParametrosNotaEntrada ParametrosNotaEntrada(int empresa, int parceiro, const QString &tipoFrete,
                                             int operacao, int usuarioLancou);

// The draft's selection of an entry (entry operations, not excluded): its company, partner,
// series and number are the bound parameters :0 to :3 (ParametrosImpressaoMatricial).
QString SQLImpressaoMatricialEntrada();
Variant ParametrosImpressaoMatricial(int empresa, int parceiro, const QString &serie, int numero);
