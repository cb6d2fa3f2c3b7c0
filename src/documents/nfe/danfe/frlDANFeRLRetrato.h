#pragma once

// TfrlDANFeRLRetrato: the A4 portrait DANFE of one note. The constructor builds the bands and
// their controls as designed; RLNFeBeforePrint fills and arranges everything from the note and
// the component's settings before the first page is laid out; the band handlers then do what
// depends on the page (stub on page 1 only, continuation captions, footers on page 1 only,
// continuation of the additional data).

#include "documents/nfe/danfe/FisNFeDANFeRL.h"

#include <QHash>

class TfrlDANFeRLRetrato : public TfrlDANFeRL
{
public:
    TfrlDANFeRLRetrato();

    // The stub sentence as designed, with its "%s" for the emitter's name.
    QString ModeloRecebemosDe;
    int IndiceItem = 0;

    // Bands. The stub and its separator exist twice (at the top as headers, at the bottom as
    // footers, since a band keeps its place among the bands of its kind); PosicionarCanhoto
    // points the names at the pair in use and hides the other.
    TRLBand *rlbReciboHeader = nullptr;
    TRLBand *rlbReciboHeaderBarra = nullptr;
    TRLBand *rlbDivisaoRecibo = nullptr;
    TRLBand *rlbEmitente = nullptr;
    TRLBand *rlbDestinatario = nullptr;
    TRLBand *rlbRetirada = nullptr;
    TRLBand *rlbEntrega = nullptr;
    TRLBand *rlbFaturaReal = nullptr;
    TRLBand *rlbFatura = nullptr;
    TRLBand *rlbPagamentoReal = nullptr;
    TRLBand *rlbImposto = nullptr;
    TRLBand *rlbTransp = nullptr;
    TRLBand *rlbCanceladaDenegada = nullptr;
    TRLBand *rlbAvisoContingencia = nullptr;
    TRLBand *rlbCabecalhoItens = nullptr;
    TRLSubDetail *subItens = nullptr;
    TRLBand *rlbItens = nullptr;
    TRLBand *RLBandInfAd = nullptr;
    TRLBand *rlbContinuacaoInformacoesComplementares = nullptr;
    TRLBand *rlbISSQN = nullptr;
    TRLBand *rlbDadosAdicionais = nullptr;

    // A control by its design name ("rllChave", "rlbCodigoBarras", "rlmDadosAdicionais" ...);
    // null for an unknown name.
    TRLControl *Controle(const QString &nome) const { return controles_.value(nome); }
    template <class T> T *ControleDe(const QString &nome) const
    {
        return dynamic_cast<T *>(Controle(nome));
    }

    // Handlers.
    void RLNFeBeforePrint();
    bool RLNFeDataRecord(int registro) const { return registro <= 1; }
    bool subItensDataRecord(int registro);
    void rlbEmitenteBeforePrint();
    void rlbItensBeforePrint(bool &imprimir);
    void rlbDadosAdicionaisBeforePrint();
    void rlbContinuacaoInformacoesComplementaresBeforePrint();

    // Preparation, in this order.
    void PrepararRelatorio();
    void AplicarFontes();
    void AjustarAlturaLinhas();
    void CarregarDadosAdicionais();
    void PreencherCabecalho();
    void PreencherEmitente();
    void PreencherDestinatario();
    void PreencherImpostos();
    void PreencherISSQN();
    void PreencherTransporte();
    void PreencherEntrega();
    void PreencherRetirada();
    void PreencherFatura();
    void MontarQuadroDuplicatas();
    void MontarQuadroPagamentos();
    void AjustarRotulosItens();
    void DividirDadosAdicionais();
    void PosicionarCanhoto();

    // Where the complementary text is cut: the largest break position (a blank, CR or LF) whose
    // text before it fits `altura` pixels at the memo's width; -1 when none fits.
    static int PosicaoCorteDadosAdicionais(const TRLMemo &memo, const QString &texto, int altura);

private:
    struct TCelula
    {
        TRLLabel *titulo = nullptr;
        TRLLabel *valor = nullptr;
        TRLDraw *divisor = nullptr;
    };
    struct TLinha
    {
        TRLBand *banda = nullptr;
        int linha = 0; // index of the row inside its box
        int topoQuadro = 0;
        TRLDraw *moldura = nullptr;
        std::vector<TCelula> celulas;
    };

    template <class T> T *Novo(TRLContainer &dono, const QString &nome)
    {
        T *c = dono.Add<T>();
        if (!nome.isEmpty())
            controles_.insert(nome, c);
        return c;
    }
    TRLLabel *Rotulo(TRLContainer &dono, const QString &nome, int esquerda, int topo, int largura,
                     const QString &texto, int tag, int pixels, bool negrito = false,
                     TRLAlignment alinhamento = TRLAlignment::Left);
    TRLDraw *Retangulo(TRLContainer &dono, int esquerda, int topo, int largura, int altura);
    TRLDraw *LinhaV(TRLContainer &dono, int esquerda, int topo, int altura);
    TRLDraw *LinhaH(TRLContainer &dono, int esquerda, int topo, int largura);
    TLinha &LinhaQuadro(TRLBand *banda, int topoQuadro, int linha,
                        const std::vector<std::pair<QString, int>> &celulas, int direita = 740);
    TRLLabel *Valor(const QString &nome) const { return ControleDe<TRLLabel>(nome); }
    void Texto(const QString &nome, const QString &texto) const;

    void CriarCanhoto(bool rodape);
    void CriarEmitente();
    void CriarQuadros();
    void CriarItens();
    void CriarRodape();
    void ConfigurarColunasItens();
    void AjustarColunasValores();
    void AplicarStatus();
    void AplicarFormularioContinuo();
    void MontarCanhotoBarra();
    void PosicionarLogoEmCima();
    void PosicionarMarcaDagua();
    int AlturaQuadroTransporte() const;

    QHash<QString, TRLControl *> controles_;
    std::vector<TLinha> linhas_;
    // Both stub sets: [0] at the top, [1] at the bottom (recibo, barra, divisão).
    TRLBand *canhotos_[2][3] = {};
    // Item columns: left edges of the dividers and the row's value labels.
    std::vector<TRLDraw *> divisoresItens_, divisoresCabecalho_;
    std::vector<TRLLabel *> transporteExtra_;
    int alturaItem_ = 12;
    int alturaLabel_ = 12;
};
