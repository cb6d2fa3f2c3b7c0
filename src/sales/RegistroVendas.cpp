/*
 * Registers, for the order table and its item table, pairs of column names that belong together,
 * with one call of RegistraParColunas for each row of a fixed list. A new pair needs only a new
 * row: table first, then the two names.
 */
#include "sales/RegistroVendas.h"

#include "core/data/MontaSQLGravacao.h"

void RegistrarParesColunasVendas()
{
    static const char *const pares[][3] = {
        {"pv", "pvcanal", "pvca"},
        {"pv", "pvrcaparcod", "pvparcod"},
        {"pv", "pvplpgcod", "pvppcod"},
        {"pv", "pvdtprog", "pvdprog"},
        {"pv", "pvcadhorario", "pvdlanc"},
        {"pv", "pvvltotal", "pvvt"},
        {"pv", "pvvltotalate", "pvvtate"},
        {"pv", "pvvltotalatecar", "pvvtatecar"},
        {"pv", "pvvldesc", "pvdesc"},
        {"pv", "pvvlfrete", "pvfrete"},
        {"pv", "pvvlseguro", "pv_seguro"},
        {"pv", "pvindice", "pv_indice"},
        {"pv", "pvobsnf", "pvobs"},
        {"pv", "pvobsmapa", "pvobsmap"},
        {"pv", "pvobsped", "pvobspv"},
        {"pv", "pvfvcodrem", "pvcodrem"},
        {"pv", "pvpesobruto", "pvpesob"},
        {"pv", "pvecfcpf", "pv_cnpjcpf_ecf"},
        {"pv", "pvecfnumserie", "pv_numserieecf"},
        {"pv", "pvrcaauxparcod", "pvrcaaltparcod"},
        {"pvi", "pviuvecod", "pviuvessegcod"},
        {"pvi", "pvivltab", "pvivtab"},
        {"pvi", "pvivlven", "pvivvate"},
        {"pvi", "pvivltotal", "pvivt"},
        {"pvi", "pvivldesc", "pvivdesc"},
        {"pvi", "pvipromcod", "pvipopcod"},
        {"pvi", "pvicanal", "pvi_ca"},
        {"pvi", "pvicustoreal", "pvivcre"},
    };
    // QLatin1String does not copy; it points at the literals, which live as long as the program.
    // The names must stay within Latin-1.
    for (const auto &p : pares)
        RegistraParColunas(QLatin1String(p[0]), QLatin1String(p[1]), QLatin1String(p[2]));
}
