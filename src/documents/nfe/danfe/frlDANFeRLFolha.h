#pragma once

// TfrlDANFeRLFolha: what the two A4 DANFE layouts (portrait and landscape) share. Each layout
// builds its own bands and controls in its constructor, naming every control that code reads
// by its design name; the routines here fill those controls from the note and the component's
// settings by name, so both layouts run one code path for the header, the emitter, the
// recipient, the pick-up and delivery places, the totals, the ISSQN, the transport, the
// invoice and its grids, the common item texts, the status and the additional data. Where the
// layouts differ in geometry the routine calls a hook the layout gives.

#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/danfe/FisNFeDANFeRL.h"

#include <QHash>

class TfrlDANFeRLFolha : public TfrlDANFeRL
{
public:
    // The stub sentence as designed, with its "%s" for the emitter's name.
    QString ModeloRecebemosDe;
    int IndiceItem = 0;

    // Bands both layouts have.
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
    virtual void RLNFeBeforePrint() = 0;
    bool RLNFeDataRecord(int registro) const { return registro <= 1; }
    bool subItensDataRecord(int registro);
    virtual void rlbEmitenteBeforePrint() = 0;
    virtual void rlbItensBeforePrint(bool &imprimir) = 0;
    virtual void rlbDadosAdicionaisBeforePrint() = 0;
    void rlbContinuacaoInformacoesComplementaresBeforePrint();

    // Preparation routines both layouts run.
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
    void DividirDadosAdicionais();

    // Where the complementary text is cut: the largest break position (a blank, CR or LF) whose
    // text before it fits `altura` pixels at the memo's width; -1 when none fits.
    static int PosicaoCorteDadosAdicionais(const TRLMemo &memo, const QString &texto, int altura);

    // What sets one layout's geometry and texts apart where the routines are shared.
    struct TGeometria
    {
        int larguraBanda = 740;    // width of the bands
        int alturaEmitente = 117;  // height of the emitter, DANFE and key boxes
        int inicioCelulas = 0;     // left of a box's first cell (right of a title strip)
        int tagValor = 703;        // Tag of the box values
        int pixelsValor = 11;      // design height of the box values
        bool serieComZeros = true; // "SÉRIE 001" or "SÉRIE 1"
        QString textoAVista;       // invoice value for a cash note before 4.00
        QString sufixoPortal;      // after the portal's address on its consultation line
        int maximoDuplicatas = 60; // instalment cells
        int maximoPagamentos = 16; // payment cells
        int celulasPorLinha = 4;   // cells per row of both grids
    };

protected:
    explicit TfrlDANFeRLFolha(const TGeometria &geometria) : geo_(geometria) {}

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

    // Text helpers of the A4 layouts.
    static QString Dinheiro(const Currency &valor);
    static bool DataInformada(const QDateTime &data);
    static QString DataFolha(const QDateTime &data);
    static QString DataHoraFolha(const QDateTime &data);
    static QString ChaveSemPrefixo(const QString &id);
    // The lines of a text whose lines end in CR LF, LF or CR.
    static QStringList LinhasDe(const QString &texto);

    // Builders: the control is kept by `nome` when it is not empty.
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
    static TRLDraw *FundoCinza(TRLDraw *caixa);
    // White bold text across a grey strip (cancelled or denied, contingency).
    static void Faixa(TRLLabel *l);
    // A row of a box: its frame from its first cell's left edge, and per cell a caption, a
    // value named after the cell and the divider at the cell's left (none for the first).
    // Cells: ("CAPTION|valueName", left edge).
    TLinha &LinhaQuadro(TRLBand *banda, int topoQuadro, int linha,
                        const std::vector<std::pair<QString, int>> &celulas, int direita = -1);
    TRLLabel *Valor(const QString &nome) const { return ControleDe<TRLLabel>(nome); }
    void Texto(const QString &nome, const QString &texto) const;

    // One control of a band as its layout designs it: kind, name, box, text and looks. The
    // layouts give their bands as tables of these; CriarDesenhos builds them in order.
    struct TDesenho
    {
        enum TTipo { Caixa, Horizontal, Texto, Memo, Imagem, Barras, Pagina };
        TTipo tipo;
        const char *nome; // kept by this name when not empty
        int esquerda, topo, largura, altura;
        const char *texto = ""; // caption (Texto, Pagina)
        int tag = 0;
        int pixels = 0; // font height (Texto, Memo, Pagina)
        bool negrito = false;
        TRLAlignment alinhamento = TRLAlignment::Left;
        bool vermelho = false; // a red caption
        bool oculto = false;
    };
    void CriarDesenhos(TRLContainer &dono, std::initializer_list<TDesenho> desenhos);
    // The report's title, default font, margins and preview, and the watermark `larguraMarca`
    // wide centred on a page `larguraPagina` wide.
    void ConfigurarRelatorio(const QString &titulo, int larguraMarca, int larguraPagina);
    // The band of the additional data's continuation, `largura` wide (its caption's Tag
    // `tagRotulo`, its memo's `tagMemo`).
    void CriarContinuacao(int largura, int tagRotulo, int tagMemo);
    // A memo of the item row: 10 high in Arial 8, at `topo`.
    TRLMemo *MemoLinha(TRLContainer &linha, const QString &nome, int esquerda, int topo,
                       int largura, TRLAlignment alinhamento, int tag);
    // The values of the two rows just added to a box aligned right.
    void ValoresADireita();
    // The captions of the quantity, unit value and total columns (`quantidade`, `unitario`,
    // `total`) by their widths: "QUANT." below 48, the values' captions on two lines below 62 and
    // 53 (the upper line at `topoSup` when not -1, the lower at `topoInf`), else on one at 18.
    void RotulosColunasValores(int quantidade, int unitario, int total, int qW, int uW, int tW,
                               const QString &rotuloQuantidade, int topoSup, int topoInf);
    // The grey cell `cinza` drawn behind the band's texts (second in its order).
    static void AtrasDosTextos(TRLBand &banda, TRLDraw *cinza);
    // The preparation's first step: the margins, the status band hidden; false without a note.
    bool IniciarPreparacao();
    // The filling of every box, in the layout's order (the pick-up and delivery places before
    // the taxes when `retiradaAntes`), with the fonts and row heights first and the items'
    // captions and the additional data's split last.
    void PreencherFolha(bool retiradaAntes);
    virtual void AplicarFontes() = 0;
    virtual void AjustarAlturaLinhas() = 0;
    virtual void AjustarRotulosItens() = 0;
    // The boxes' rows at `L` pixels each: frames, dividers, captions and values (a value's
    // height from its font); the grey cell of the note's total at `topoCinza`.
    void PosicionarLinhasQuadros(int L, int topoCinza);
    // The quantity, unit value and total columns of the item table between `inicio` and
    // `borda` when the discount column is left out (its room shared by the three); as given
    // otherwise.
    struct TColunasValores
    {
        int qW, uDiv, uLeft, uW, tDiv, tLeft, tW;
    };
    static TColunasValores ColunasValores(bool desconto, int inicio, int borda,
                                          const TColunasValores &comDesconto);
    // The item being printed and what its row reads.
    struct TItemImpresso
    {
        TFisNFeDANFeRL &d;
        const TNFe &n;
        const TDetCollectionItem &item;
        const TProd &p;
        const fisnfe::TICMS &icms;
    };
    // The current item with its common texts filled (PreencherItemComum).
    TItemImpresso ItemImpresso();
    TRLMemo *MemoItem(const char *nome) const
    {
        return ControleDe<TRLMemo>(QString::fromLatin1(nome));
    }

    // Wires the handlers; each layout calls it once its bands are built.
    void LigarEventos();
    // The logo (without one the address takes the name's left and width) and the watermark.
    void CarregarLogoEMarcaDagua();
    // The stub's summary, the footer's user and system lines and the homologation caption.
    void PrepararTextosGerais();
    // The status captions and bands (cancelled, denied, rejected, not sent).
    void AplicarStatus();
    // The item texts both layouts print alike (description, additional information, NCM,
    // CFOP, unit, quantity, unit value, ICMS and IPI values and rates).
    void PreencherItemComum(const TDetCollectionItem &item);
    // The row as high as its tallest visible memo (+ `folga`), at least `minimo`; the row's
    // vertical lines and its bottom line follow it. Returns the height.
    int AjustarAlturaItem(int minimo, const std::vector<TRLDraw *> &verticais, TRLControl *baixo,
                          int folga = 1);

    // Hooks where the layouts' geometry differs.
    virtual bool LogoPersonalizado() const { return false; }
    virtual void ArranjarLogoPersonalizado() {}
    // Left edges of the tax box's first-row cells (-1: the cell is left out), with or without
    // the approximate taxes.
    virtual std::vector<int> DivisoresImpostos(bool tributos) const = 0;
    // The grid of instalments ("DUPLICATAS") or payments ("PAGAMENTO") sized for `impressas`
    // cells printed.
    virtual void DimensionarGrade(TRLBand *banda, const QString &chave, int impressas) = 0;
    // A grid's box height: 27 pixels for one row, `passo` more per further row.
    int AlturaGrade(int impressas, int passo) const;
    // The grid's frame and dividers take `altura`.
    void AjustarGrade(const QString &chave, int altura);

    TGeometria geo_;
    QHash<QString, TRLControl *> controles_;
    std::vector<TLinha> linhas_;
    std::vector<TRLLabel *> transporteExtra_;
    int alturaItem_ = 12;
    int alturaLabel_ = 12;
};
