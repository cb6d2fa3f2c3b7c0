#pragma once

#include "platform/rtl/Exceptions.h"
#include "sales_queries/Pedido.h"
#include "sales_queries/TipoOpnf.h"

#include <QString>

#include <memory>
#include <vector>

class TCommandBatch;

// The text a failed cancellation shows: what the server said for a refusal raised by a function
// (f_cancelar_nf's check_violation names no table), a Portuguese text for the other refusals of
// the database (a lock held by another station, a lost connection …), else the error's own
// message.
QString TextoFalhaCancelamentoNota(const Exception &e);

// The refusal of an invoice whose NF-e stands authorised at the tax authority without a
// cancellation or voiding protocol.
QString MensagemNFeNaoCancelada();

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
    // After AdicionaLeituras, the answers come from that batch instead (once).
    virtual void Validar();

    // Adds what Validar reads to a batch the caller sends (Read) before the next Validar, which
    // then takes its answers from it instead of a round trip of its own: the manager reads them
    // with its locks. The batch must outlive that Validar. A subclass whose checks read adds its
    // statements here too (calling this first).
    virtual void AdicionaLeituras(TCommandBatch &lote);
    // Forgets a batch given to AdicionaLeituras that Validar has not used.
    void DescartaLeituras() { leituraAdiantada_ = nullptr; }

    int Nota() const { return nota_; }
    int Empresa() const { return empresa_; }
    const TipoOpnf &Opnf() const;

protected:
    // The batch given to AdicionaLeituras while no Validar has used it, else nullptr.
    const TCommandBatch *LeituraAdiantada() const { return leituraAdiantada_; }

private:
    // The statements of the checks 1-4, added to `lote`.
    void AdicionaLeiturasBase(TCommandBatch &lote);

    int nota_;
    int empresa_;
    mutable std::unique_ptr<TipoOpnf> opnf_;
    const TCommandBatch *leituraAdiantada_ = nullptr;
    int iNota_ = -1;
    int iDireito_ = -1;
};

// The checks of the base, then, only for an invoice that went out as an electronic note of the
// company (NotaUsaNFe: an NF-e operation's, or a coupon sale's without a fiscal printer's serial,
// an NFC-e), the protocols of the invoice's note: a voiding or a denial protocol passes;
// otherwise the authorisation and the cancellation must both be there.
class TValidadorCancelamentoNotaFiscalEletronica : public TValidadorCancelamentoNotaFiscal
{
public:
    using TValidadorCancelamentoNotaFiscal::TValidadorCancelamentoNotaFiscal;
    void Validar() override;
    // The base's statements and the NF-e protocols.
    void AdicionaLeituras(TCommandBatch &lote) override;

private:
    int iProtocolos_ = -1;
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
    void Cancelar();
    // The same with the server's work added to `lote`, which the caller sends with what follows
    // it in its transaction: Validar runs now (its refusal wrapped as above); a refusal of a
    // statement added here is wrapped by the sender (ExcecaoCancelamento). A subclass that
    // cancels differently overrides this.
    virtual void Cancelar(TCommandBatch &lote);
    // `e` as a refusal of this cancellation: "Erro ao cancelar Nota Fiscal Código: " …
    Exception ExcecaoCancelamento(const Exception &e) const;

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
    // In one transaction (the caller's when it holds one; owned by this manager otherwise), in
    // two round trips: the invoice's orders and their clients locked in code order, with the
    // orders' statuses and what each cancellation's validator reads; then each cancellation's
    // Cancelar (its Validar answered from those reads) with every order marked excluded as
    // ExcluirPedidoVenda does it (reason 0, no text; the client's last order, the discount
    // requests, the order's kept reservation — not guarded for a billed or excluded order, which
    // holds none), under the locks already held. Any error rolls back what this manager began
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
