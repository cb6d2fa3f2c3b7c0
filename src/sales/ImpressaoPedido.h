#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TDataSet;
class TRawPrinter;
class TToolButton;

// The order printout of the counter/wholesale and approval screens: the report project
// "PV.RAV" (page printers) and the 135-column text (dot-matrix printers, or "Pedido.txt" on the
// desktop), both over the screen's print header (order, date, seller, collection type,
// operation, client, total) and its items.

extern const QString ProjetoPedidoVenda; // "PV.RAV"
extern const QString ArquivoPedidoTexto; // "Pedido.txt"

// Where each screen's item statement keeps the item columns, and how its text page breaks.
struct TLayoutPedidoTexto
{
    QString Codigo;
    QString Descricao;
    QString Unidade;
    QString ValorUnitario;
    QString Quantidade;
    QString Total;
    QString FormatoValorUnitario; // "#,##0.0000" or "#,##0.00"
    // On a printer, the form feed is followed by a line end.
    bool FimDeLinhaAposQuebra = false;
};
// The counter/wholesale screen's items (pvi's own columns, unit value with four decimals).
const TLayoutPedidoTexto &LayoutPedidoVarejo();
// The approval screen's items (procod, prodes, uveun, valorunit, total).
const TLayoutPedidoTexto &LayoutPedidoAprovacao();

// The lines every 135-column order printout begins with (the sales and the basket orders'): the
// title with the dated place `dataLocal`, a rule, then the order and its date (the field
// `campoData`), the seller and `formaPagamento`, the collection type and the operation, the
// client and his CNPJ/CPF, the trade name and the state registration, from the print header
// `pedido`. Fields are padded, never cut; a missing field prints empty.
QStringList LinhasCabecalhoPedidoTexto(TDataSet &pedido, const QString &dataLocal,
                                       const QString &formaPagamento,
                                       const QString &campoData = QStringLiteral("pvdlanc"));
// The ESC/P set-up written first on a printer port: draft, 12 cpi, condensed, 1/6" lines, no
// skip over perforation, 66/360" lines.
QByteArray ControlePedidoTexto();

// A page holds 36 counted lines: its heading counts 8, each item 1 (so 28 items a page).
inline constexpr int LinhasPaginaPedidoTexto = 36;

// Where the order text with locality, observation and attended quantities (the basket order's
// and the print manager's sales order) reads its header and item columns. The defaults are the
// basket order's print datasets.
struct TColunasPedidoTexto
{
    QString DataLancamento = QStringLiteral("pvdlanc");
    QString Observacao = QStringLiteral("pvobspv");
    QString Total = QStringLiteral("pvvt");
    QString TotalAtendido = QStringLiteral("pvvtate");
    QString Codigo = QStringLiteral("procod");
    // Empty: no "Ref." column, and the description takes 55 characters instead of 45.
    QString Referencia;
    QString Descricao = QStringLiteral("prodes");
    // When set, joined to the description after a blank (the packaging's description).
    QString Complemento;
    QString Unidade = QStringLiteral("uveun");
    QString ValorUnitario = QStringLiteral("valorunit");
    QString Quantidade = QStringLiteral("pviqtde");
    QString QuantidadeAtendida = QStringLiteral("pviqtdeate");
    QString TotalItem = QStringLiteral("total");
};

// That order text's lines (without line ends): the 13-line header (counted as 8), one line per
// item of `itens` and the totals block, the header again before the 29th item of a page. For a
// printer port (`porta`) a line holding only a form feed comes before a repeated header.
// `dataLocal` is the dated place, `formaPagamento` the payment plan shown. Fields are padded to
// their widths; a longer text pushes the rest of its line.
QStringList LinhasPedidoTexto(TDataSet &pedido, TDataSet &itens, const QString &dataLocal,
                              const QString &formaPagamento, bool porta,
                              const TColunasPedidoTexto &colunas = {});

// Writes the text printout of the order `pedido` (one row: pvcod, pvdlanc, vendedor, tcdes,
// opnfdes, parcod, cliente, parcnpjcpf, parfan, parierg, pvvt) and its `itens` onto `saida`.
// `porta`: a printer gets the ESC/P set-up bytes first and a form feed before each page after
// the first; a file gets neither. `dataLocal` is the heading's dated place, `formaPagamento` the
// plan shown on the screen. Fields are padded, never cut.
void EscrevePedidoTexto(TRawPrinter &saida, bool porta, TDataSet &pedido, TDataSet &itens,
                        const QString &dataLocal, const QString &formaPagamento,
                        const TLayoutPedidoTexto &layout);

// Writes a screen's own text layout onto `saida`; `porta` and `dataLocal` as for
// EscrevePedidoTexto.
using TEscritaPedidoTexto =
    std::function<void(TRawPrinter &saida, bool porta, const QString &dataLocal)>;

// The text printout to `destino`: "<Arquivo>" is "Pedido.txt" in the desktop folder, rewritten
// whole (or left as it was when the write fails) and then opened with the system's viewer; any
// other value is a printer port (TRawPrinter). The dated place is the company's city and the
// server's long date.
void ImprimePedidoTexto(const QString &destino, TDataSet &pedido, TDataSet &itens,
                        const QString &formaPagamento, const TLayoutPedidoTexto &layout);
// The same destinations for a layout of the screen's own; `nomeArquivo` names the desktop file
// of "<Arquivo>" (empty: "Pedido.txt").
void ImprimePedidoTexto(const QString &destino, const TEscritaPedidoTexto &escreve,
                        const QString &nomeArquivo = QString());

// Registers "PV.RAV": the company header, the order's header lines with "Data", "FormaPag" and,
// when given, "Cidade" (the client's city),
// the item table and the total. Connections: "RvQueryPV" (the print header) and "RvQueryPVI"
// (the items, by either screen's column names).
void RegistrarProjetoPedidoVenda();

// What a screen's "&Imprimir" hands to the shared printout.
struct TImpressaoPedido
{
    QWidget *Tela = nullptr;
    TToolButton *Botao = nullptr;
    // (Re)opens the print header and its items for the order on screen.
    std::function<void()> AbreDados;
    TDataSet *Pedido = nullptr;
    TDataSet *Itens = nullptr;
    // The screen's own order dataset, handed to the report as "RvQueryPVV" (may be null).
    TDataSet *PedidoTela = nullptr;
    QString FormaPagamento;
    const TLayoutPedidoTexto *Layout = nullptr;
    // The screen's own text layout; when set it replaces EscrevePedidoTexto and `Layout`.
    TEscritaPedidoTexto EscreveTexto;
    // Further report parameters (name, value), after "Data" and "FormaPag".
    QStringList NomesParametros;
    QStringList ValoresParametros;
};

// "&Imprimir" of the order screens: the print header reopened (no row: "Nestas condições não
// há o que ser impresso."), the printer-kind dialog (its answer kept in `tipoImpressora`), the
// button disabled while printing; "MATRICIAL" the text to the port chosen with
// EscolheImpressora ("<LOGIN>, prepare a impressora:"; cancelled: nothing) under the wait
// window "Imprimindo Relatório", otherwise the report "PV.RAV". The button is enabled again in
// every case; an error is shown as a warning.
void ImprimePedido(const TImpressaoPedido &impressao, QString &tipoImpressora);
