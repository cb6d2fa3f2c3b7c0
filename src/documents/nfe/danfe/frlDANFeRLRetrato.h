#pragma once

// TfrlDANFeRLRetrato: the A4 portrait DANFE of one note. The constructor builds the bands and
// their controls as designed; RLNFeBeforePrint fills and arranges everything from the note and
// the component's settings before the first page is laid out (the filling shared with the
// landscape layout in TfrlDANFeRLFolha); the band handlers then do what depends on the page
// (stub on page 1 only, continuation captions, footers on page 1 only, continuation of the
// additional data).

#include "documents/nfe/danfe/frlDANFeRLFolha.h"

class TfrlDANFeRLRetrato : public TfrlDANFeRLFolha
{
public:
    TfrlDANFeRLRetrato();

    // The stub and its separator exist twice (at the top as headers, at the bottom as
    // footers, since a band keeps its place among the bands of its kind); PosicionarCanhoto
    // points the names at the pair in use and hides the other.
    TRLBand *rlbReciboHeader = nullptr;
    TRLBand *rlbReciboHeaderBarra = nullptr;
    TRLBand *rlbDivisaoRecibo = nullptr;

    // Handlers.
    void RLNFeBeforePrint() override;
    void rlbEmitenteBeforePrint() override;
    void rlbItensBeforePrint(bool &imprimir) override;
    void rlbDadosAdicionaisBeforePrint() override;

    // Preparation, in this order.
    void PrepararRelatorio();
    void AplicarFontes() override;
    void AjustarAlturaLinhas() override;
    void AjustarRotulosItens() override;
    void PosicionarCanhoto();

protected:
    bool LogoPersonalizado() const override;
    void ArranjarLogoPersonalizado() override;
    std::vector<int> DivisoresImpostos(bool tributos) const override;
    void DimensionarGrade(TRLBand *banda, const QString &chave, int impressas) override;

private:
    void CriarCanhoto(bool rodape);
    void CriarEmitente();
    void CriarQuadros();
    void CriarItens();
    void CriarRodape();
    void ConfigurarColunasItens();
    void AjustarColunasValores();
    void AplicarFormularioContinuo();
    void MontarCanhotoBarra();
    void PosicionarLogoEmCima();
    void PosicionarMarcaDagua();

    // Both stub sets: [0] at the top, [1] at the bottom (recibo, barra, divisão).
    TRLBand *canhotos_[2][3] = {};
    // Item columns: left edges of the dividers and the row's value labels.
    std::vector<TRLDraw *> divisoresItens_, divisoresCabecalho_;
};
