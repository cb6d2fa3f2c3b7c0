#pragma once

#include "platform/rtl/Variant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QDateTime>

#include <functional>
#include <map>
#include <vector>

class TCommandBatch;

// Supplier returns by loading, without the screen: the loading map read from its XML file with
// its critique report, the allocation of the loading's quantities to the supplier's entry
// invoices (oldest first) staged as return items with their taxes resolved for the return,
// and the save that writes one return invoice per entry invoice. The screen, the tests and
// the benchmark drive it alike, on the shared connection.

// One product of the loading list: the quantity to return and, after an allocation, what the
// qualifying entry items still allow, how many entry invoices received a share and what was
// left without an entry invoice.
struct TItemCarregamento
{
    int Produto = 0;
    QString Referencia;
    QString CodigoFornecedor;
    QString Descricao;
    double Qtde = 0;
    double QtdeDisponivel = 0;
    int QtdeNotas = 0;
    double QtdeSemNota = 0;
};

// A loading map read from its file: the loading's number and issue date, the critique report
// (one text per line) with its count, and the products found (empty when there is a
// critique: the file is then not taken).
struct TMapaCarregamento
{
    bool TemCarregamento = false; // MAPA had child elements
    QString Carregamento;         // NUMCAR
    QString Emissao;              // DTEMISS
    QStringList Relatorio;
    int Criticas = 0;
    std::vector<TItemCarregamento> Itens;
};

// One staged return item: a share of one entry-invoice line. `Campos` holds every other value
// the save needs by its column name (the entry line's values, units, and the ICMS, CST and
// CFOP resolved for the return; values of the entry line's whole quantity).
struct TItemDevolucaoFornecedor
{
    int Seq = 0;    // running number of the staging
    int NfiSeq = 0; // position among the entry invoice's lines of the product, from 1
    int Entrada = 0;
    int LinhaEntrada = 0; // the entry line's nfiseq
    int Empresa = 0;
    int Fornecedor = 0;
    int NumeroEntrada = 0;
    QString SerieEntrada;
    int Produto = 0;
    QString Referencia;
    QString CodigoFornecedor;
    QString Descricao;
    double QtdeEntrada = 0;
    double QtdeDevol = 0;
    double QtdePend = 0; // the part of QtdeDevol that leaves pending stock
    std::map<QString, Variant> Campos;
    Variant Campo(const QString &nome) const;
    // The field as a number or a text; 0 or empty when absent or null.
    double Valor(const QString &nome) const;
    QString Texto(const QString &nome) const;
};

// One entry invoice that received a share, in the order the return invoices are numbered.
struct TNotaEntradaDevolvida
{
    int Nfcod = 0;
    int Numero = 0;
    QString Serie;
    int Parceiro = 0;
    int Empresa = 0;
};

struct TNotaDevolucaoGravada
{
    int Nfcod = 0;
    int Numero = 0;
    QString Serie;
    int Entrada = 0;
};

// One lot of a staged item (same entry invoice, product and packaging): what leaves it and
// the part of that from pending lot stock; QtdeDisponivel is what the lot still allows.
struct TLoteDevolucaoFornecedor
{
    int Entrada = 0;
    int Produto = 0;
    int Embalagem = 0;
    QString EmbalagemDes, Unidade;
    double Multiplicador = 1;
    int Lote = 0;
    QString LoteDes;
    double QtdeEntrada = 0;
    double QtdeDisponivel = 0;
    double QtdeDevol = 0;
    double QtdePend = 0;
};

// Where a return comes from. A loading's staging has its taxes resolved again at the save and
// names its entry invoice in the observation; a return typed against one entry invoice carries
// every value resolved at its loading, its dates, lots, pending and blocked stock, and the
// other columns it copies and prorates.
enum class TOrigemDevolucao { Carregamento, NotaEntrada };

// The header typed on the screen and the staging.
struct TDevolucaoFornecedor
{
    TOrigemDevolucao Origem = TOrigemDevolucao::Carregamento;
    int Operacao = 0;
    int Fornecedor = 0;
    int Motivo = 0;                          // 0: none
    int Transportadora = 0;                  // 0: none
    int Veiculo = 0;                         // 0: none
    QString Modelo = QStringLiteral("55");   // "55" or "01"
    QString TipoFrete = QStringLiteral("0"); // "0" emitter, "1" recipient, "2" others, "9" none
    QString Observacao;
    QString Titulo; // the screen's title, origin of the stock movements
    std::vector<TItemDevolucaoFornecedor> Itens;
    std::vector<TNotaEntradaDevolvida> Cabecalhos;

    // A return typed against one entry invoice (Origem NotaEntrada):
    QDateTime Emissao, Saida;         // null: the server's moment
    QString TipoEmissao;              // "P"/"T"; empty: by the operation's stock status
    QString Historico;                // the movements' history; empty: the loading's
    QStringList ColunasCopiadas;      // item columns copied from Campos as they stand
    QStringList ColunasProporcionais; // item columns prorated to the returned quantity
    bool LiberaBloqueado = false;     // the returned base units leave estqtdebloq
    std::vector<TLoteDevolucaoFornecedor> Lotes;
    // Run inside the transaction after the invoice's rows were queued, before they are sent:
    // further writes of the caller (the receivable title) go to the same batch; an exception
    // rolls everything back.
    std::function<void(const TNotaDevolucaoGravada &, TCommandBatch &)> Complemento;
};

class TServicoDevolucaoFornecedor
{
public:
    static constexpr int MaximoProdutosMapa = 1999;

    // Reads a loading map (the program's one safe XML parse: a DOCTYPE or an entity refuses
    // the file before anything is read) and looks each product up among the supplier's codes
    // in the current company. Raises the parse's refusal.
    static TMapaCarregamento ImportaMapa(const QByteArray &xml, int fornecedor);

    // Allocates the loading list to the supplier's entry invoices and stages the return items
    // into `d` (its items and entry invoices replaced). Each row of the list gets its
    // available quantity, its number of entry invoices and what was left over; a row whose
    // taxes cannot be resolved is removed. The warnings the clerk must read are in Avisos, in
    // the order they arose.
    void Distribui(TDevolucaoFornecedor &d, std::vector<TItemCarregamento> &lista);

    // Writes one return invoice per entry invoice of the staging in one transaction: the entry
    // invoices locked in code order and what remains returnable read again under the locks,
    // numbers drawn in the staging's order, headers, items, NF-e rows and stock movements.
    // Any refusal or failure leaves nothing written and the number sequence as it was.
    std::vector<TNotaDevolucaoGravada> Grava(const TDevolucaoFornecedor &d);

    QStringList Avisos;
    int ProximoSeq = 1;
};

// "Quantidade sem nota de entrada para devolução: " and the products left over, or empty.
QString MensagemSemNotaEntrada(const std::vector<TItemCarregamento> &lista);
