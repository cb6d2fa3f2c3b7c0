#pragma once

#include "printing/maps/MapaSeparacaoTexto.h"

#include <QString>

#include <vector>

// The separation maps the print manager runs: "MAPA_SEP_CAR" (a loading's map, layout 01) and
// "MAPA_SEP_PED" (the maps of a list of orders, by the chosen layout's key). They only print:
// no loading or order is marked.

// The codes a print manager condition gives one parameter: " and P_CARCOD = 152 " → {152},
// " and P_PVCOD in (10,11)" → {10, 11}; none when the name is absent. The name is matched
// without regard to case; the value is read by LeCodigosMapa (anything else raises).
std::vector<int> CodigosCondicaoGerImpr(const QString &condicoes, const QString &nome);

// Layout 01: the map of the loadings of `condicoesCarregamento` (P_CARCOD; each loading's map in
// turn) or, when that is empty, of the orders of `condicoesPedidos` (P_PVCOD), of the current
// company. The printer is asked for first (cancelled: nothing, no message); "<Arquivo>" writes
// the desktop's "Mapa.txt".
void ImprimeMapaSeparacaoLay01(const QString &condicoesCarregamento,
                               const QString &condicoesPedidos);

// The orders' maps by the layout key ("ov_mapa_sep_ped_lay01" … "lay04", compared exactly);
// any other key prints nothing and says nothing.
void ImprimeMapaSeparacaoPedido(const QString &layout, const QString &condicoesCarregamento,
                                const QString &condicoesPedidos);

// The settings of layout 01.
TQuadroMapaSeparacao QuadroMapaSeparacaoLay01();

// Layout 01 on the frame: the product description with the main packaging's name, the address
// from `estendresumido`, the file's header with the item count (and the payment plan of the
// first order), and an address change that keeps to the page.
class TMapaSeparacaoLay01 : public TMapaSeparacaoTexto
{
public:
    TMapaSeparacaoLay01(int carcod, std::vector<int> pedidos, QString impressora);

protected:
    QString SqlProdutosMapa() const override;
    QString LinhaIdentificacaoMapa() const override;
    int RecuoUsuarioMapa() const override;
    void TrocaEnderecoMapa() override;
};

// Registers both routines in the print manager's table.
void RegistrarMapasGerenciador();
