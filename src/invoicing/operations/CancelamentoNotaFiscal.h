#pragma once

#include "sales_queries/Pedido.h"
#include "sales_queries/TipoOpnf.h"

#include <QString>

#include <memory>
#include <vector>

// Cancelling an invoice in the database: three small class families that screens drive, each
// choosing its partner through one virtual factory, so a family of subclasses changes the rules
// by overriding three slots.
// - the validator decides whether the invoice may be cancelled (it reads the invoice again on
//   every Validar, and writes nothing);
// - the cancellation validates one invoice and runs "f_cancelar_nf" with the reason, which
//   puts back stock, lots and pending stock, cancels the titles and keeps the reason in the
//   invoice's state history;
// - the manager gathers the cancellations of one request and runs them, with the invoice's
//   orders marked excluded, in one transaction; afterwards it can offer each order for a new
//   invoice.
// The electronic family adds the NF-e protocol check. The counter's coupon cancellation derives
// its own three subclasses from the base classes the same way.
//
// Calling order of every caller: construct the manager, Validar (errors shown before anything
// is written), Cancelar, then optionally PodeReaproveitar / Reaproveitar.
//
// The partners are built on first use (not in the constructors), so the factory called is always
// the subclass's own.

class TValidadorCancelamentoNotaFiscal
{
public:
    // Keeps both codes; the invoice's operation is read on first use (Opnf).
    TValidadorCancelamentoNotaFiscal(int nota, int empresa);
    virtual ~TValidadorCancelamentoNotaFiscal();

    // What the checks need is read in one round trip; then, in order, the first failing check
    // raises a plain Exception with its text:
    // 1. the invoice is not "EX" ("Esta nota fical já está cancelada");
    // 2. the user holds "PERMITIR_CANCELAR_NF";
    // 3. a transfer between branches (type "TF"): its entry at the receiving branch, when it
    //    exists, is cancelled;
    // 4. no return invoice that refers to it is active.
    virtual void Validar();

    int Nota() const { return nota_; }
    int Empresa() const { return empresa_; }
    const TipoOpnf &Opnf() const;

private:
    int nota_;
    int empresa_;
    mutable std::unique_ptr<TipoOpnf> opnf_;
};

// The checks of the base, then, only for an operation that issues NF-e for the company
// (OperacaoUsaNFe), the protocols of the invoice's NF-e: a voiding or a denial protocol passes;
// otherwise the authorisation and the cancellation must both be there.
class TValidadorCancelamentoNotaFiscalEletronica : public TValidadorCancelamentoNotaFiscal
{
public:
    using TValidadorCancelamentoNotaFiscal::TValidadorCancelamentoNotaFiscal;
    void Validar() override;
};

class TCancelamentoNotaFiscal
{
public:
    // Keeps the four values; the invoice's operation is read on first use (Opnf). The reason and
    // the lot-control flag stay here for subclasses; the reason also goes to "f_cancelar_nf".
    TCancelamentoNotaFiscal(int nota, bool usaControleLote, const QString &motivo, int empresa);
    virtual ~TCancelamentoNotaFiscal();

    // The validator of this cancellation (made by CriarValidador on first use).
    virtual std::unique_ptr<TValidadorCancelamentoNotaFiscal> CriarValidador(int nota, int empresa);
    TValidadorCancelamentoNotaFiscal &Validador();

    void Validar();
    // Validar, then "select * from f_cancelar_nf(:0, :1, :2)" with the invoice, the logged user
    // and the reason. Any error on the way becomes a plain Exception "Erro ao cancelar Nota
    // Fiscal Código: " + the code + "\r\n" + its text (a database refusal in Portuguese).
    virtual void Cancelar();

    int Nota() const { return nota_; }
    int Empresa() const { return empresa_; }
    const QString &Motivo() const { return motivo_; }
    bool UsaControleLote() const { return usaControleLote_; }
    const TipoOpnf &Opnf() const;

private:
    int nota_;
    int empresa_;
    QString motivo_;
    bool usaControleLote_;
    std::unique_ptr<TValidadorCancelamentoNotaFiscal> validador_;
    mutable std::unique_ptr<TipoOpnf> opnf_;
};

class TCancelamentoNotaFiscalEletronica : public TCancelamentoNotaFiscal
{
public:
    using TCancelamentoNotaFiscal::TCancelamentoNotaFiscal;
    std::unique_ptr<TValidadorCancelamentoNotaFiscal> CriarValidador(int nota,
                                                                     int empresa) override;
};

class TGerenteCancelamentoNotaFiscal
{
public:
    // Reads, in one round trip: the invoice's company, its operation, its order (nfpvcod, 0
    // without one), the orders it bills and the company's lot control (conf_usa_controledelote
    // "S"); keeps the reason. The operation's row and the order facade are read on first use
    // (Opnf, Pedido, PodeReaproveitar). The orders the cancellation excludes are the orders the
    // invoice bills: nfpvcod and the orders of its lines (nfippcod), none for a return or a
    // future-sale delivery (whose nfpvcod is not an order of this invoice).
    TGerenteCancelamentoNotaFiscal(int nota, const QString &motivo);
    virtual ~TGerenteCancelamentoNotaFiscal();

    virtual std::unique_ptr<TCancelamentoNotaFiscal>
    CriarCancelamento(int nota, int empresa, bool usaControleLote, const QString &motivo);
    // The cancellations of the request (the invoice's, made by CriarCancelamento on first use).
    const std::vector<std::unique_ptr<TCancelamentoNotaFiscal>> &Cancelamentos();

    // Validar of every cancellation, in order.
    void Validar();
    // In one transaction (the caller's when it holds one; owned by this manager otherwise):
    // the invoice's orders and their clients locked in code order, each cancellation's Cancelar,
    // then every order marked excluded as ExcluirPedidoVenda does it (reason 0, no text; the
    // client's last order, the discount requests, the order's kept reservation), all orders in
    // one round trip under the locks already held. Any error rolls back what this manager began
    // and goes on to the caller. True once committed.
    bool Cancelar();

    // Whether the invoice's order (nfpvcod) may be offered for a new invoice; false without
    // an order.
    bool PodeReaproveitar() const;
    // Copies the order into a new one and keeps the text to show in MensagemReaproveitamento.
    void Reaproveitar();
    // The same for one of the invoice's orders (Pedidos()).
    bool PodeReaproveitar(int pedido) const;
    void Reaproveitar(int pedido);

    int Nota() const { return nota_; }
    int Empresa() const { return empresa_; }
    int CodigoPedido() const { return pedido_; }
    // The orders this invoice bills, in code order (empty for one that bills none).
    const std::vector<int> &Pedidos() const { return pedidos_; }
    const TPedido &Pedido() const;
    const QString &Motivo() const { return motivo_; }
    bool UsaControleLote() const { return usaControleLote_; }
    const QString &MensagemReaproveitamento() const { return mensagemReaproveitamento_; }
    const TipoOpnf &Opnf() const;

private:
    int nota_;
    int empresa_ = 0;
    int opnfcod_ = 0;
    mutable std::unique_ptr<TPedido> pedidoFachada_;
    int pedido_ = 0;
    std::vector<int> pedidos_;
    std::vector<std::unique_ptr<TCancelamentoNotaFiscal>> cancelamentos_;
    bool cancelamentosCriados_ = false;
    QString motivo_;
    bool usaControleLote_ = false;
    QString mensagemReaproveitamento_;
    mutable std::unique_ptr<TipoOpnf> opnf_;
};

class TGerenteCancelamentoNotaFiscalEletronica : public TGerenteCancelamentoNotaFiscal
{
public:
    using TGerenteCancelamentoNotaFiscal::TGerenteCancelamentoNotaFiscal;
    std::unique_ptr<TCancelamentoNotaFiscal>
    CriarCancelamento(int nota, int empresa, bool usaControleLote, const QString &motivo) override;
};
