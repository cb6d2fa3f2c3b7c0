#pragma once

#include "platform/rtl/Variant.h"

#include <QString>
#include <QStringList>

#include <vector>

class TDataSet;
class TReportCanvas;

// The graphic separation maps of TDMMapa: A4 portrait in centimetres, Verdana, the page checked
// (y below 27) before every text. One frame draws them all; a TQuadroMapaGrafico says what one
// map changes. Every map reads its inputs from CarregamentosMapa, PedidosMapa and
// SQLProdutosMapa; the two lists are read as integers (LeCodigosMapa) before anything is drawn
// and bound as arrays, never pasted into a statement.

struct TQuadroMapaGrafico
{
    // where the page header starts and the left column of the header, routes and lines
    double YInicio = 1.0;
    double X = 0.9;
    double TamanhoCabecalho = 10;
    double TamanhoLinha = 8;
    // the column that groups the lines; empty: no groups
    QString ColunaGrupo = QStringLiteral("estend");
};

// The map by stock address (print system RvSysMapa2).
TQuadroMapaGrafico QuadroMapaGrafico2();

// One run of a map. The steps are members and share the position, page and counters.
class TMapaGrafico
{
public:
    TMapaGrafico(TQuadroMapaGrafico quadro, TReportCanvas &canvas);
    ~TMapaGrafico();

    // Reads the inputs (a bad list raises before drawing) and draws the whole map.
    void Executa();

    void ImprimeLinhaMapaGrafico(const QString &texto, bool negrito, bool quebra, double tamanho,
                                 double x);
    void TracaLinhaMapaGrafico(bool quebra, double x1, double x2);
    void NovaPaginaMapaGrafico();
    void ImprimeCabecalhoMapaGrafico();
    void ImprimeRotasVeiculosMapaGrafico();
    void ImprimeCabecalhoGrupoMapaGrafico(const QString &endereco);
    void ImprimeItemMapaGrafico(TDataSet &linha);
    void ImprimeTotalGrupoMapaGrafico();
    void ImprimeRodapeMapaGrafico();

    static constexpr double LimitePagina = 27;

private:
    // The restriction of every statement of the map: the loadings, else the orders (:1), as
    // Parametros binds them with the company (:0).
    QString Restricao() const;
    Variant Parametros() const;
    QString Quantidade(double qtde) const;
    // one empty line of the current font
    void LinhaVazia(double tamanho);
    void VerificaPagina();

    TQuadroMapaGrafico quadro_;
    TReportCanvas &canvas_;
    std::vector<int> carregamentos_;
    std::vector<int> pedidos_;
    bool fracionado_ = false;
    QString emissao_;
    double y_ = 0;
    int pagina_ = 1;
    QString grupo_;
    int linhasGrupo_ = 0;
    double qtdeGrupo_ = 0;
    int linhasMapa_ = 0;
    double qtdeMapa_ = 0;
};
