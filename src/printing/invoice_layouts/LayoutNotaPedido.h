#pragma once

#include "printing/invoice_layouts/LayoutNota.h"

// The order-style invoice layouts on continuous paper (codes 2, 3, 4, 5 and 7): an order-like
// document ("PEDIDO: ", "CONTROLE: ", "COND. PAGAMENTO", the items, "QTDE DE ITENS: ",
// "VALOR TOTAL: ", the observation) in condensed type. They run as every invoice layout runs
// (TLayoutNota: the selection locked, marked and printed, the marks kept once the output was
// delivered) with their own invoice step; what a layout changes is data of its TFamiliaPedido
// and of its description.
//
// Tables of the description: "cabecalho" (the header and client lines), "titulos" (the item
// headings and what follows them), "item", "agrupado" (a grouping's line), "totais",
// "observacao" (the lines before the observation's own) and, when there is one, "fim" (after
// the observation). Datasets: the frame's ("nf", "cli", "cprpg", "nfi", "pv"). Values: "hora",
// "cnpjcpfcliente", "vendedor" (the order's pvparcod and its party's parfan), "apelido",
// "localidade" (code and description of the client's locality), "respabast", numbers
// "qtdeitens", "volumes" and the grouping's "agr_…". Conditions: "apelido" (the order has a
// nickname and the layout prints it), "abastecimento" (the company prints the supply line and
// the layout too).

// What the volumes of the totals are.
enum class TVolumesPedido {
    DaNota,      // nfvol of the selection
    SomaDosItens // the quantities of the ungrouped item lines summed
};

// How a page breaks inside the items of an invoice.
enum class TQuebraPedido {
    Nenhuma,
    // the line counter above LimiteItens: a form feed to the printer (no line end), then the
    // header, the instalments and the item headings again
    FormFeed,
    // the page line count above LimiteItens: a rule of 127 "-", a line holding a form feed
    // (into the file too), then the header and the item headings again
    RegraEFormFeed
};

struct TFamiliaPedido
{
    bool Apelido = false;
    bool Abastecimento = false;
    bool Agrupa = false;
    bool Desconto = false;
    TVolumesPedido Volumes = TVolumesPedido::DaNota;
    TQuebraPedido Quebra = TQuebraPedido::Nenhuma;
    int LimiteItens = 0;
    // Row of "COND. PAGAMENTO" (0: the next line, after a line holding one space).
    int LinhaCondicao = 15;
    // A closing rule after the instalments.
    bool RegraFechaParcelas = true;
    // One blank line before the item headings.
    bool BrancoAntesTitulos = true;
    // Copies of each invoice, one after the other.
    int Copias = 1;
};

// The family's frame: the invoice step and its members, named after the steps of the layouts.
class TLayoutNotaPedido : public TLayoutNota
{
public:
    TLayoutNotaPedido(TQuadroNota quadro, TFamiliaPedido familia);

    // The margin and `texto` at row `alvo` (0: the next line); a row already passed writes on
    // the next line.
    void ImprimeLinhaNota(const QString &texto, int alvo);
    void CarregaDadosNota();
    void ImprimeNotaPedido();
    void ImprimeCabecalhoNota();
    void ImprimeCondicaoPagamento();
    // The instalment's cell appended to `linha` (after the separator when not the first);
    // the line written when it holds the description's cells per line.
    void FormataParcelaNota(QString &linha, int &celulas);
    void ImprimeCabecalhoItens();
    void ImprimeItemNota();
    void QuebraPaginaNota();
    void ImprimeTotaisNota();
    void ImprimeObservacaoNota();

    const TFamiliaPedido &Familia() const { return familia_; }

protected:
    void ImprimeNota() override;
    void AoLerSelecao() override;

private:
    // The line counter of the page (the page line count of a layout that breaks with a rule).
    int LinhaAtual();
    void ContaLinhas(int linhas) { contaPagina_ += linhas; }

    TFamiliaPedido familia_;
    std::unique_ptr<TQuery> dados_;
    bool abastecimento_ = false;
    double desconto_ = 0;
    double itens_ = 0;
    double volumes_ = 0;
    int contaPagina_ = 0;
};

// The layouts of the family: their frame data and their entries (codes 2, 3, 4, 5 and 7).
TQuadroNota QuadroLayoutPedido(int codigo);
TFamiliaPedido FamiliaLayoutPedido(int codigo);
// The entry of an order-style layout code, and the entries of the dispatcher's table.
void ImprimeNFLayoutPedido(int codigo, const TSQLNotasLayout &sql, const QString &motivo,
                           const QString &destino, bool avisar);
template <int Codigo>
void ImprimeNFLayoutDoCodigo(const TSQLNotasLayout &sql, const QString &motivo,
                             const QString &destino, bool avisar)
{
    ImprimeNFLayoutPedido(Codigo, sql, motivo, destino, avisar);
}
inline constexpr auto ImprimeNFLayout2 = &ImprimeNFLayoutDoCodigo<2>;
inline constexpr auto ImprimeNFLayout3 = &ImprimeNFLayoutDoCodigo<3>;
inline constexpr auto ImprimeNFLayout4 = &ImprimeNFLayoutDoCodigo<4>;
inline constexpr auto ImprimeNFLayout5 = &ImprimeNFLayoutDoCodigo<5>;
inline constexpr auto ImprimeNFLayout7 = &ImprimeNFLayoutDoCodigo<7>;
