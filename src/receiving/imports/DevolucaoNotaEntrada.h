#pragma once

#include "invoicing/returns/ServicoDevolucaoFornecedor.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// A supplier return typed against one entry invoice, without the screen: what of the entry is
// still returnable (items with their return taxes resolved, and lots), the rules of a typed
// quantity, the checks before the save, and the save itself through the one writer of supplier
// returns (TServicoDevolucaoFornecedor::Grava) with the receivable title against the supplier.

// The item columns a return keeps as the entry had them, and those prorated to the returned
// quantity (besides the writer's own).
extern const QStringList ColunasCopiadasDevolucao;
extern const QStringList ColunasProporcionaisDevolucao;

// The returnable items and lots of an entry invoice.
struct TCargaDevolucao
{
    std::vector<TItemDevolucaoFornecedor> Itens;
    std::vector<TLoteDevolucaoFornecedor> Lotes;
};

// Every item of the entry invoice `entrada` still returnable (entered less the returns not
// cancelled), with the available stock by the operation's blocked-stock flag, the accounting
// and pending stock, and the return's IPI, ICMS and PIS/COFINS CSTs, CFOP, CSOSN and benefit
// code; then its lots still returnable. Each item's Campos hold its entry values by column
// name and the working columns "qtde_disp_devol", "qtdepend_disp_devol", "estqtdedisp",
// "estqtdecontdisp". Raises "Não há ítens disponíveis para devolução." when nothing is left, or
// the CFOP or PIS/COFINS text of the first item that has none (nothing is loaded then).
TCargaDevolucao CarregaItensDevolucao(int entrada, int operacao);

// The first item rule the typed quantities (QtdeDevol, QtdePend) break under the operation's
// stock status `status`, or empty.
QString RegraItemDevolucao(const TItemDevolucaoFornecedor &item, const QString &status);
// The same for a lot.
QString RegraLoteDevolucao(const TLoteDevolucaoFornecedor &lote);
// Items whose lots do not add up to them (only for status "G" and "GC"): the first text, or
// empty.
QString ValidaLotesDevolucao(const std::vector<TItemDevolucaoFornecedor> &itens,
                             const std::vector<TLoteDevolucaoFornecedor> &lotes,
                             const QString &status);
// The returned value of an item ("preco_devol") and its total with freight, IPI and ST
// ("vltotalitem"); 0 when nothing is returned.
double PrecoDevolucao(const TItemDevolucaoFornecedor &item);
double ValorTotalDevolucao(const TItemDevolucaoFornecedor &item);
// The three observation lines of IPI and ST of the returned quantities, each value prorated to
// the cent: "Total IPI:…", "Base Calc ICMS ST:…", "Valor ICMS ST:…".
QStringList LinhasIPISTDevolucao(const std::vector<TItemDevolucaoFornecedor> &itens);

// An instalment of the receivable title.
struct TParcelaDevolucao
{
    int Cobranca = 0;
    double Valor = 0;
    QDate Vencimento;
};

// The return as typed on the screen.
struct TNotaDevolucaoEntrada
{
    int Operacao = 0;
    int Fornecedor = 0;
    int Motivo = 0;
    int Entrada = 0; // nfdevolnfcod
    int NumeroEntrada = 0;
    QString SerieEntrada;
    QDateTime Emissao, Saida;
    QString TipoFrete = QStringLiteral("C");
    QString Observacao;
    std::vector<TItemDevolucaoFornecedor> Itens;
    std::vector<TLoteDevolucaoFornecedor> Lotes;
    QList<TParcelaDevolucao> Parcelas;
};

// The company's two settings of the screen: titles allowed without instalments
// (conf_perm_cpr_nfdev) and IPI and ST carried on the return (empdestacaripistdevolforn).
bool PermiteTituloDevolucao();
bool DestacaIPISTDevolucao();

// Checks and stores the return; returns the stored invoice. The checks before anything is
// written raise with their texts (a missing operation or reason as TExcecaoDataSet on its
// column); the lots that do not add up raise their text; the rest runs in one transaction.
TNotaDevolucaoGravada GravaDevolucaoNotaEntrada(const TNotaDevolucaoEntrada &nota,
                                                const QString &tituloTela);
