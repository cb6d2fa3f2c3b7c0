#pragma once

// TfrlDANFeRLPaisagem: the A4 landscape DANFE of one note. It fills its bands with the routines
// the portrait layout uses (TfrlDANFeRLFolha) and differs in geometry: the stub is a vertical
// strip in a panel at the left or right edge of page 1 (with its dotted separator in a second
// panel), removed after page 1 with the boxes that follow widened by the room it leaves; every
// box carries its title rotated in a strip at its left; the item table has an EAN column and
// the two ICMS-ST columns and can print each item's net value.

#include "documents/nfe/danfe/frlDANFeRLFolha.h"

class TfrlDANFeRLPaisagem : public TfrlDANFeRLFolha
{
public:
    TfrlDANFeRLPaisagem();

    TRLPanel *pnlCanhoto = nullptr;
    TRLPanel *pnlDivisao = nullptr;
    // Width of the item additional-information row's bottom line while the stub is on the page.
    int LarguraLinhaInfAd = 0;

    // Handlers.
    void RLNFeBeforePrint() override;
    void rlbEmitenteBeforePrint() override;
    void rlbItensBeforePrint(bool &imprimir) override;
    void rlbItensAfterPrint();
    void rlbDadosAdicionaisBeforePrint() override;
    void RLMemoInfAdAfterPrint();

    // Preparation, in this order.
    void PrepararRelatorio();
    void AplicarFontes() override;
    void AjustarAlturaLinhas() override;
    void AjustarRotulosItens() override;

    // Whether the item rows print the net value (the component's net mode, off when the
    // discount prints as a percentage; the component's setting is left as it is).
    bool TotalLiquido() const { return totalLiquido_; }

protected:
    std::vector<int> DivisoresImpostos(bool tributos) const override;
    void DimensionarGrade(TRLBand *banda, const QString &chave, int impressas) override;

private:
    // A box's title strip: its frame and its rotated titles (one or two lines).
    struct TFaixaTitulo
    {
        TRLBand *banda = nullptr;
        TRLDraw *moldura = nullptr;
        std::vector<TRLAngleLabel *> titulos;
    };
    TFaixaTitulo &FaixaTitulo(TRLBand *banda, const QStringList &titulos);
    void DimensionarFaixa(TRLBand *banda, int topo, int altura);
    TRLAngleLabel *Girado(TRLContainer &dono, const QString &nome, int esquerda, int topo,
                          int largura, int altura, const QString &texto, int pixels,
                          bool negrito = false);

    void CriarCanhoto();
    void CriarEmitente();
    void CriarQuadros();
    void CriarItens();
    void CriarRodape();
    void ConfigurarColunasItens();
    void AjustarColunasValores();
    void AplicarFormularioContinuo();
    void PosicionarCanhoto();
    void PosicionarMarcaDagua();
    void RemoverCanhoto();

    std::vector<TFaixaTitulo> faixas_;
    // Right halves of the items header and of the item row: they move right when the stub goes.
    std::vector<TRLControl *> cabecalhoDireita_, itemDireita_;
    std::vector<TRLDraw *> verticaisItem_;
    bool totalLiquido_ = false;
    bool canhotoRemovido_ = false;
};
