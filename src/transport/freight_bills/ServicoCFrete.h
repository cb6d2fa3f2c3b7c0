#pragma once

#include "platform/rtl/Variant.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The number, series and carrier CNPJ an electronic freight bill's 44-digit access key holds:
// characters 26 to 34, 23 to 25 and 7 to 20. A short key gives what it holds (0 or empty).
struct TChaveCFrete
{
    int Numero = 0;
    int Serie = 0;
    QString Cnpj;
};
TChaveCFrete LeChaveCFrete(const QString &chave);

// One instalment of a freight bill as typed.
struct TParcelaCFrete
{
    int Codigo = 0;
    double Valor = 0;
    QDate Vencimento;
    int TipoCobranca = 0;
};

// A freight bill as the screen holds it: the cfrete columns (name, value; cfrete_id 0 for a new
// bill), its instalments and the invoices (nfcod) it charges, in list order.
struct TConhecimentoFrete
{
    QList<QPair<QString, Variant>> Colunas;
    QList<TParcelaCFrete> Parcelas;
    QList<int> Notas;

    Variant Valor(const QString &coluna) const;
    void Define(const QString &coluna, const Variant &valor);
    int Id() const { return Valor(QStringLiteral("cfrete_id")).AsInteger(); }
};

// Why a bill cannot be stored: the text, the page of the screen to show (-1 none), the control
// to focus (empty none) and whether it is raised as an error rather than shown as a warning.
struct TRecusaCFrete
{
    QString Texto;
    int Pagina = -1;
    QString Foco;
    bool Erro = false;
    // One of the tax values is empty (the screen checks their edits in order).
    bool Tributos = false;
};

// A tax value every bill needs: its column, the text when it is empty and its edit.
struct TValorTributarioCFrete
{
    const char *Coluna;
    const char *Texto;
    const char *Controle;
};

// Freight bills of carriers, GUI-free: the checks before a bill is stored, its posting (the
// bill, its instalments, the carrier's payable with its documents, the invoice links and the
// freight apportioned to the invoice items and stock) and its deletion. Posting and deletion
// each run in one transaction (joining the caller's) and take their locks in the program's
// order: the bill's row, the instalments and documents of its payables, the invoices in code
// order, the stock rows in product order; the payable is re-checked for settlements under them.
class TServicoCFrete
{
public:
    // True when no document of the bill's payables (origin "CT", number, series, carrier,
    // company) is settled.
    static bool FinanceiroEmAberto(int empresa, const Variant &numero, const Variant &serie,
                                   const Variant &fornecedor);

    // The checks of a store, in order; the first failing one, or none. `geraContas`: the bill's
    // operation generates payables.
    static std::optional<TRecusaCFrete> Verificar(const TConhecimentoFrete &conhecimento,
                                                  bool geraContas);

    // Stores the bill: cfrete_id is set on a new bill. Raises on any failure, nothing written.
    static void Gravar(TConhecimentoFrete &conhecimento);

    // Deletes bill `id`: refused (Exception with the refusal text) when its payable has a
    // settled document; else its instalments, the apportionment and invoice links, its open
    // payables with their documents, then the bill.
    static void Excluir(int id);

    // The fifteen tax values in the order they are checked.
    static const QList<TValorTributarioCFrete> &ValoresTributarios();

    // Texts of the refusals.
    static QString TextoFinanceiroBaixado();
    static QString TextoExclusaoRejeitada();
    static QString TextoTotalMercadoriasZero();
};
