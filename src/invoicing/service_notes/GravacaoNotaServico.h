#pragma once

#include "platform/rtl/Variant.h"

#include <QDate>
#include <QString>

#include <vector>

// A service note as "Notas de Serviço" saves it: header, services, instalments, the goods
// invoices it refers to and its observation, without the screen.

struct TItemNotaServico
{
    int Servico = 0; // proserv
    double Qtde = 0;
    double VlTotal = 0;
    QString Obs;
    // provider, date rendered, area, CNAE, service-list item, municipal tax code; NULL for none
    Variant Prestador, DtLanc, Area, CNAE, ItemLista, TribMun;
};

struct TParcelaNotaServico
{
    int Parcela = 0; // 1..n
    Variant TipoCobranca;
    double Valor = 0;
    QDate Vencimento;
};

struct TNotaServico
{
    int Codigo = 0; // 0: a new note
    int Empresa = 0;
    int Cliente = 0;
    int Operacao = 0;
    // payment plan, collection type, carrier, vehicle, number and series, dates, worked area
    // and hours; NULL (or 0 for the codes) for none
    Variant Plano, TipoCobranca, Transportadora, Veiculo, NFNum, NFSerie, DtEmi, DtLanc, Area,
        Horas;
    QString TipoFrete = QStringLiteral("0");
    int CentroCusto = 0;
    int Conta = 0;
    Variant Acao;
    std::vector<TItemNotaServico> Itens;
    std::vector<TParcelaNotaServico> Parcelas;
    std::vector<int> NotasReferenciadas; // nfcod of the goods invoices
    QString Observacao;
    bool ObservacaoAlterada = false; // written only when it differs from the one loaded

    // The sum of the items, in cents.
    double Total() const;
};

// Why the note may not be saved, in the order the screen checks it (items, instalments, total,
// instalments adding up to the total to the cent, cost centre, account, the boleto minimum, the
// client's credit, the order minimum, the NF-e data of client and operation); Campo names the
// column to focus. Empty when it may.
struct TRecusaNotaServico
{
    QString Campo;
    QString Mensagem;
    bool Vazia() const { return Mensagem.isEmpty(); }
};
TRecusaNotaServico ValidaNotaServico(const TNotaServico &n);
// The client and operation checks alone (also run on Enter in the total while editing).
TRecusaNotaServico ValidaDadosNFeServico(const TNotaServico &n);

struct TNotaServicoGravada
{
    int Codigo = 0;
    QString Status; // "AA", or "SA" for an operation of nature "E": billed at once
};

// Saves the note in one transaction owned by `dono` (joining an open one), in the program's
// lock order: the note's row (an existing note must still be "AA", else
// MensagemNotaServicoAlterada), the client (marked for automatic blocking), the goods invoices
// it refers to or referred to (code order: an invoice another note holds refuses with
// MensagemNotaJaReferenciada), and last the company's stock reservation. Items and instalments
// are written anew; the invoices dropped from the list are freed. Any refusal rolls it all back.
TNotaServicoGravada GravaNotaServico(const TNotaServico &n, int usuario, const void *dono);

inline const QString MensagemNotaServicoAlterada =
    QStringLiteral("Esta nota de serviço foi alterada por outro usuário. Busque-a novamente.");
inline const QString MensagemNotaJaReferenciada =
    QStringLiteral("Nota fiscal já referenciada em outra nota de serviço: ");
