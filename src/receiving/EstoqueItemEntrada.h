#pragma once

#include <QDate>
#include <QString>

class TCommandBatch;
class TDataSet;
class TTaxasCustoFornecedor;
struct RegistroOpnf;

namespace entrada {

// The entry a line's stock is moved for, and the rules of the screen that posts it.
struct TEntradaEstoque
{
    const RegistroOpnf *Opnf = nullptr; // the entry's operation
    int Empresa = 0;
    int Numero = 0; // nfnum: the movements' document and the last entry's number
    QString Serie;
    int Fornecedor = 0;
    QDate Data;     // the last entry's date
    QString Origem; // the screen's title: the movements' origin
    int Usuario = 0;

    // When the last entry's identity (date, number, supplier, series, base quantity) is
    // written: with the costs of an operation that updates cost, or with the blocked quantity
    // of a "G"/"GC" operation outside adjustments ("AJ", "PA").
    enum class TUltimaEntrada { ComCustos, ComBloqueio };
    TUltimaEntrada UltimaEntrada = TUltimaEntrada::ComCustos;
    // The last entry's unit costs of freight, IPI, ST and other expenses: by the company's cost
    // flags and this supplier's rates (a supplier above 0; `Taxas`, when given, read once for
    // the entry), or the line's own values over its base quantity (0).
    int FornecedorCustos = 0;
    const TTaxasCustoFornecedor *Taxas = nullptr;
    // The effective (tax-benefit) ICMS credit among the last entry's values.
    bool CreditoICMSEfetivo = false;
    // The purchase and real cost per base unit (estcustocompra, estcustoreal) and the IPI credit
    // written at the posting (entries that no entry update brings into stock later).
    bool CustosUnitarios = false;
};

// The entry of the header row `nf` (company, number, series, supplier) under `opnf`, for the
// logged user, dated `data`, its movements' origin `origem`; the rules as their defaults.
TEntradaEstoque EntradaEstoqueDaNota(const TDataSet &nf, const RegistroOpnf &opnf,
                                     const QDate &data, const QString &origem);

// The unit cost components the last entry took (per base unit, 4 decimals).
struct TCustosUnitariosEntrada
{
    double Frete = 0, IPI = 0, ST = 0, OutrasDespesas = 0, OutrasDespesasFornecedor = 0;
};

// The stock of the current line of `item` (an nfi row in the entry screens' column names):
// its movement ("f_insert_estmv", sixteen arguments, "LANCAMENTO ENTRADA DE MERCADORIA" /
// "ENTRADA MERCADORIA"), `qtdePendente` packages into the pending (damaged) stock
// ("f_insert_estpendmv") when above 0, and one bound update of its stock row: with status "G"
// or "GC" the purchase quantity given back (an operation that checks purchase orders) and,
// outside "AJ"/"PA", the blocked quantity; the last entry's identity and, with an operation
// that updates cost, its values (see TEntradaEstoque). The statements go to `lote` when given,
// else run at once. Returns the unit cost components written (zeros without cost update).
TCustosUnitariosEntrada LancaEstoqueItemEntrada(TDataSet &item, const TEntradaEstoque &entrada,
                                                double qtdePendente, TCommandBatch *lote);

} // namespace entrada
