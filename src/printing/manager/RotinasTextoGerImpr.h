#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The text layouts the print manager runs, by print operation ("RASCUNHO_NF", "MAPA_SEP_PED",
// "MAPA_SEP_CAR", "PEDIDO_VENDA", "ROMANEIO"). Each entry names its routine and the parameter
// names it turns into columns of its own; the issue that builds the routine fills `Imprime`.
// Until then the print manager says "Função ainda não disponível: " + Nome.
struct TRotinaTextoGerImpr
{
    QString Nome;
    // Parameter names the routine renames into its columns (P_CARCOD ...): conditions on any
    // other name are dropped before the routine sees them.
    QStringList Parametros;
    // Runs the layout: `arquivo` is the chosen layout's gerimprarquivo (the variant's key),
    // `condicoes` the validated SQL conditions (" and P_CARCOD = 152 " ...).
    std::function<void(const QString &arquivo, const QString &condicoes)> Imprime;
};

// The routine of a print operation; null for an operation without text layouts.
const TRotinaTextoGerImpr *RotinaTextoGerImpr(const QString &operacao);
// Fills (or replaces) the routine of one of the five operations; an operation outside them is
// refused (Exception), since the print manager reaches no other.
void RegistrarRotinaTextoGerImpr(
    const QString &operacao,
    std::function<void(const QString &arquivo, const QString &condicoes)> imprime);
// Back to the routines as start-up knows them (tests).
void ReiniciaRotinasTextoGerImpr();
