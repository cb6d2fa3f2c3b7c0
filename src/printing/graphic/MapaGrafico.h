#pragma once

#include "platform/rtl/Variant.h"

#include <QDateTime>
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

// What a column of a map's line shows under its title.
enum class TValorMapaGrafico {
    Nenhum,     // a title with nothing under it
    Codigo,     // procod as "#0000"
    Referencia, // proref, a single space when empty
    Qtde,       // qtde, with two decimals when the map reads the fractional flag and it is on
    Separada,   // the blank for the separated quantity, bold
    Unidade,    // proun
    Produto,    // prodes
    Embalagem,  // embalagem
};

struct TColunaMapaGrafico
{
    QString Titulo;
    int LarguraTitulo = 12;
    double X = 0;
    TValorMapaGrafico Valor = TValorMapaGrafico::Nenhum;
    int LarguraValor = 12;
};

// How the map ends.
enum class TRodapeMapaGrafico {
    Totais,    // the totals, the order list with the notes, then the boxes and signatures if set
    QtdeItens, // the order list as given and the line count only
};

struct TQuadroMapaGrafico
{
    // page header: where it starts, the left column of header, routes, headings and lines
    double YInicio = 1.0;
    double X = 0.9;
    double TamanhoCabecalho = 10;
    double TamanhoLinha = 8;
    QString Titulo = QStringLiteral("MAPA DE SEPARAÇÃO");
    QString TituloCarregamento = QStringLiteral("MAPA DE SEPARAÇÃO - CARREGAMENTO: ");
    double XEmissao = 13.2;
    QString RotuloEmissao = QStringLiteral("Emissao:");
    QString FormatoEmissao = QStringLiteral("dd/mm/yyyy");
    // the loading's latest assembly ('MT') and mapping ('MP') under the title
    bool DatasCarregamento = false;
    // the column titles in the page header (maps without groups)
    bool TitulosNoCabecalho = false;

    // routes and vehicles
    bool RotasVeiculos = true;
    double XRotas = 5.5;
    int LarguraRotas = 55;
    double XPlaca = 10;
    double XMotorista = 14;

    // lines: the grouping column (empty: no groups), the group heading and footer
    QString ColunaGrupo = QStringLiteral("estend");
    bool CabecalhoPedido = false; // the order's client and seller instead of the address
    QString TextoTotalGrupo = QStringLiteral(" iten(s) do endereço - ");
    bool LeFracionado = true;
    std::vector<TColunaMapaGrafico> Colunas;

    // footer
    TRodapeMapaGrafico Rodape = TRodapeMapaGrafico::Totais;
    bool Observacao = false; // the loading's observation (one loading only)
    double XRotulo = 0.9;
    double XValor = 7;
    int LinhasTotais = 5;          // 3: items, volumes and weight only
    bool PesoPorItem = false;      // each item's weight cast to numeric(14,4) before the sum
    double XPedidos = 0.9;         // the order lists and notes
    int LarguraPedidos = 60;       // "Pedidos: " + PedidosMapa, broken
    int LarguraListaPedidos = 100; // "Pedidos constantes nessa carga: " + list, broken
    bool ListaNumaLinha = false;   // the list cut at 200 on the label's line
    bool CaixasEAssinaturas = true;
};

// The five maps (print systems RvSysMapa, RvSysMapa2, RvSysMapa3, RvSysMapa4,
// RvSysMapaQuintaro).
TQuadroMapaGrafico QuadroMapaGrafico();
TQuadroMapaGrafico QuadroMapaGrafico2();
TQuadroMapaGrafico QuadroMapaGrafico3();
TQuadroMapaGrafico QuadroMapaGrafico4();
TQuadroMapaGrafico QuadroMapaGraficoQuintaro();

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
    void ImprimeCabecalhoGrupoMapaGrafico(const QString &grupo);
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
    void ImprimeTitulosColunas();
    void ImprimeCabecalhoPedido(const QString &pedido);
    // The latest history row of that status of the only loading; the issue date-time when
    // there is none (or not exactly one loading).
    QString DataHoraCarregamento(const QString &status) const;
    void ImprimeTotais();
    // the order lists and notes: PedidosMapa when given, else the orders of the map
    void ImprimePedidos();
    // "Pedidos: " + PedidosMapa, broken into lines
    void ImprimePedidosDados();
    void ImprimeRodapeQtdeItens();

    TQuadroMapaGrafico quadro_;
    TReportCanvas &canvas_;
    std::vector<int> carregamentos_;
    std::vector<int> pedidos_;
    bool fracionado_ = false;
    QDateTime emissao_;
    double y_ = 0;
    int pagina_ = 1;
    QString grupo_;
    int linhasGrupo_ = 0;
    double qtdeGrupo_ = 0;
    int linhasMapa_ = 0;
    double qtdeMapa_ = 0;
};
