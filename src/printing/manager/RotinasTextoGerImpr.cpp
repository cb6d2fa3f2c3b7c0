/*
 * Keeps one process-wide table from print operation to text routine, seeded with five entries
 * whose callbacks start empty. Registration fills the callback of an existing entry and adds no
 * new one, and lookup hands out a pointer into the table itself.
 */
#include "printing/manager/RotinasTextoGerImpr.h"

#include "platform/rtl/Exceptions.h"

#include <QHash>

namespace {

QHash<QString, TRotinaTextoGerImpr> RotinasIniciais()
{
    const QString carcod = QStringLiteral("P_CARCOD");
    const QString pvcod = QStringLiteral("P_PVCOD");
    const QString nfcod = QStringLiteral("P_NFCOD");
    return {
        {QStringLiteral("RASCUNHO_NF"),
         {QStringLiteral("ImprimeRascunhoLayout"),
          {carcod, nfcod, pvcod, QStringLiteral("P_STA")},
          {}}},
        {QStringLiteral("MAPA_SEP_PED"),
         {QStringLiteral("ImprimeMapaSeparacaoPedido"), {pvcod}, {}}},
        {QStringLiteral("MAPA_SEP_CAR"),
         {QStringLiteral("ImprimeMapaSeparacaoLay01"), {carcod}, {}}},
        {QStringLiteral("PEDIDO_VENDA"), {QStringLiteral("ImprimePedidoVenda"), {pvcod}, {}}},
        {QStringLiteral("ROMANEIO"), {QStringLiteral("ImprimeRomaneioEntrega"), {carcod}, {}}},
    };
}

// Built on first use, so a registration made from a static initialiser in another file still finds
// the entries.
QHash<QString, TRotinaTextoGerImpr> &Rotinas()
{
    static QHash<QString, TRotinaTextoGerImpr> rotinas = RotinasIniciais();
    return rotinas;
}

} // namespace

const TRotinaTextoGerImpr *RotinaTextoGerImpr(const QString &operacao)
{
    const auto it = Rotinas().constFind(operacao);
    return it == Rotinas().constEnd() ? nullptr : &it.value();
}

void RegistrarRotinaTextoGerImpr(
    const QString &operacao,
    std::function<void(const QString &arquivo, const QString &condicoes)> imprime)
{
    // find rather than operator[], which would insert an empty entry for an unknown operation.
    const auto it = Rotinas().find(operacao);
    if (it == Rotinas().end())
        throw Exception(QStringLiteral("Operação de impressão sem layout texto: ") + operacao);
    it->Imprime = std::move(imprime);
}

void ReiniciaRotinasTextoGerImpr()
{
    // Drops the installed callbacks; pointers obtained from RotinaTextoGerImpr before this call
    // must not be used again.
    Rotinas() = RotinasIniciais();
}
