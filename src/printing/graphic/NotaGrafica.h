#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TDataSet;
class TQuery;
class TReportCanvas;

// The own-form invoice drawn on plain paper: the draft invoice's header, payment block, items,
// totals and observation as positioned text in inches (font "verdana", white background, cells
// padded by AlinhaTexto), rules between the blocks and a page break every 40 items. The three
// forms (layout codes 39, 41 and 42) are one frame and a TQuadroNotaGrafica each.

// One item column: its title and the cell below it, at X inches.
struct TColunaNotaGrafica
{
    QString Titulo;
    // Width of the title (left-aligned, never cut); 0: the cell's width.
    int LarguraTitulo = 0;
    double X = 0;
    QString Campo;
    int Largura = 0;
    QChar Alinhamento = QLatin1Char('e');
    // FormatFloat mask of a numeric column; empty: the column's text.
    QString Mascara;
};

// What differs between the forms.
struct TQuadroNotaGrafica
{
    double TamanhoFonte = 7;
    // Where the rules end (they start at x 0.3).
    double FimRegra = 8.0;
    // Two copies of every invoice, the first padded to 52 counted lines (code 39); otherwise
    // one copy each and no padding.
    bool DuasVias = true;
    int LarguraIgual = 96;
    // The item query: the invoice's number key by position (:0 nfnum … :3 nfempparcod).
    QString SqlItens;
    QList<TColunaNotaGrafica> Colunas;
};

TQuadroNotaGrafica QuadroNotaGrafica39();
TQuadroNotaGrafica QuadroNotaGraficaGalmeron();
TQuadroNotaGrafica QuadroNotaGraficaSarvinel();

// One run of an own-form invoice print over a selection (the layout SELECT's rows: nfnum,
// nfserie, nfparcod, nfempparcod, nfopnfcod, nfdemi, nfpvcarcod, nfpesob, nfppcod, nfvc). Every
// invoice of the selection starts on a new page. The steps are members and share the run's
// position and counters.
class TNotaGrafica
{
public:
    TNotaGrafica(TQuadroNotaGrafica quadro, TReportCanvas &canvas);
    ~TNotaGrafica();

    // Draws every invoice of the selection (from its first row).
    void Executa(TDataSet &selecao);

    void ImprimeLinhaNotaGrafica(const QString &texto, bool quebra, double x);
    void TracaLinhaNotaGrafica();
    void NovaPaginaNotaGrafica();
    void CarregaDadosNotaGrafica();
    void ImprimeCabecalhoNotaGrafica(bool novaPagina);
    void ImprimeCondicaoPagamentoGrafica();
    void FormataParcelaNotaGrafica(QString &linha, int &celulas);
    void ImprimeCorpoNotaGrafica();
    void ImprimeItemNotaGrafica();
    void ImprimeTotaisNotaGrafica();
    void ImprimeObservacaoNotaGrafica();

    // The run's line count (text lines and rules over the whole print).
    double ContagemLinhas() const { return linhas_; }

    static constexpr int ItensPorPagina = 40;
    static constexpr int LinhasPrimeiraVia = 52;

private:
    QString Campo(TDataSet &conjunto, const char *nome) const;
    double LinhaAltura() const;

    TQuadroNotaGrafica quadro_;
    TReportCanvas &canvas_;
    TDataSet *selecao_ = nullptr;
    double y_ = 0;
    double linhas_ = 0;
    int itensNota_ = 0;
    int itensPagina_ = 0;
    bool abastecimento_ = false;

    std::unique_ptr<TQuery> cliente_;
    int clienteAberto_ = -1;
    std::unique_ptr<TQuery> parcelas_;
    std::unique_ptr<TQuery> itens_;
    std::unique_ptr<TQuery> pedido_;
    QString digito_, operacao_, localidade_, responsavel_;
    QStringList observacao_;
};
