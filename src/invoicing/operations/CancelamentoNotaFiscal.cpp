#include "invoicing/operations/CancelamentoNotaFiscal.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaPreparada.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "sales/ReservaEstoque.h"
#include "sales/RotinasPedido.h"
#include "sales/TravasPedido.h"
#include "sales_queries/ValidacoesNFe.h"
#include "shell/ModeloPrivAcaoUsuario.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

std::unique_ptr<TipoOpnf> OperacaoDaNotaCancelada(int nota)
{
    return TipoOpnf::Carregar(
        RetornaValorSQL(QStringLiteral("select nfopnfcod from nf where nfcod = :0"), nota)
            .AsInteger());
}

// An integer read back, 0 for NULL or no row.
int InteiroCancelamentoNF(const Variant &v)
{
    return v.IsNull() || v.IsEmpty() ? 0 : v.AsInteger();
}

// The NF-e's protocols: authorisation, cancellation, voiding, denial; then the invoice's fiscal
// printer serial (a coupon without one went out as an NFC-e).
const QString SqlProtocolosCancelamentoNFe =
    QStringLiteral("select e.nfe_infprot_nprot,e.nfe_infCanc_nprot,e.nfe_infinut_nprot,"
                   "e.nfe_infdeneg_nprot,n.nf_numserieecf from nf n left join nfe e on "
                   "e.nfenfcod = n.nfcod where n.nfcod = :0 ");

} // namespace

QString TextoFalhaCancelamentoNota(const Exception &e)
{
    if (const auto *d = dynamic_cast<const EDatabaseError *>(&e);
        d && d->TableName().isEmpty() && d->ConstraintName().isEmpty() &&
        d->SqlState() == QLatin1String("23514"))
        return e.Message();
    return TextoExcecao(e);
}

// ---------------------------------------------------------------- validator

TValidadorCancelamentoNotaFiscal::TValidadorCancelamentoNotaFiscal(int nota, int empresa)
    : nota_(nota), empresa_(empresa)
{
}

TValidadorCancelamentoNotaFiscal::~TValidadorCancelamentoNotaFiscal() = default;

const TipoOpnf &TValidadorCancelamentoNotaFiscal::Opnf() const
{
    if (!opnf_)
        opnf_ = OperacaoDaNotaCancelada(nota_);
    return *opnf_;
}

void TValidadorCancelamentoNotaFiscal::AdicionaLeiturasBase(TCommandBatch &lote)
{
    // The invoice's status and operation type; for a transfer between branches its entry at the
    // receiving branch (whose party is the exit's company and whose company is the exit's party)
    // with that company's name; an active return of it; the user's right.
    iNota_ = lote.Add(
        QStringLiteral(
            "select n.nfsta, o.opnftopnfcod, e.nfcod, e.nfsta, e.nfnum, e.nfserie, (select "
            "parfan from par where parcod = e.nfempparcod), d.nfnum, d.nfserie from nf n left "
            "join opnf o on o.opnfcod = n.nfopnfcod left join lateral (select x.nfcod, x.nfsta, "
            "x.nfnum, x.nfserie, x.nfempparcod from nf x join opnf ox on ox.opnfcod = "
            "x.nfopnfcod where trim(o.opnftopnfcod) = 'TF' and ox.opnfnat = 'E' and x.nfnum = "
            "n.nfnum and x.nfserie = n.nfserie and x.nfparcod = n.nfempparcod and x.nfempparcod "
            "= n.nfparcod limit 1) e on true left join lateral (select y.nfnum, y.nfserie from "
            "nf y join opnf oy on oy.opnfcod = y.nfopnfcod where y.nfsta <> 'EX' and "
            "y.nfdevolnfcod = n.nfcod limit 1) d on true where n.nfcod = :0"),
        nota_);
    iDireito_ = ModeloPrivAcaoUsuario::AdicionaLeituraAcao(
        lote, ModeloPrivAcaoUsuario::AcaoPermitirCancelarNF);
}

void TValidadorCancelamentoNotaFiscal::AdicionaLeituras(TCommandBatch &lote)
{
    AdicionaLeiturasBase(lote);
    leituraAdiantada_ = &lote;
}

void TValidadorCancelamentoNotaFiscal::Validar()
{
    // One round trip of its own, unless the caller read the checks' data already.
    std::unique_ptr<TCommandBatch> propria;
    const TCommandBatch *lidas = std::exchange(leituraAdiantada_, nullptr);
    if (!lidas) {
        propria = std::make_unique<TCommandBatch>(dbvux());
        AdicionaLeiturasBase(*propria);
        propria->Read();
        lidas = propria.get();
    }
    const TCommandBatch &leitura = *lidas;
    const int iNota = iNota_;
    // 1. not cancelled already (before the right, so a user without it reads why)
    if (leitura.Value(iNota, 0).AsString() == QLatin1String("EX"))
        throw Exception(QStringLiteral("Esta nota fical já está cancelada"));
    // 2. the right
    if (!ModeloPrivAcaoUsuario::PossuiAcaoLida(leitura, iDireito_))
        throw Exception(QStringLiteral("Você não possui permissão para cancelar notas fiscais."));
    // 3. a transfer between branches: its entry at the receiving branch cancelled first
    if (leitura.Value(iNota, 1).AsString().trimmed() == QLatin1String("TF") &&
        InteiroCancelamentoNF(leitura.Value(iNota, 2)) > 0 &&
        leitura.Value(iNota, 3).AsString() != QLatin1String("EX"))
        throw Exception(
            QStringLiteral("Para inutilizar/cancelar uma nota de saida de transferencia, é "
                           "necessário primeiramente cancelar a nota de entrada por "
                           "transferência entre filiais.\r\nNúmero  : ") +
            leitura.Value(iNota, 4).AsString() + QStringLiteral("\r\n") +
            QStringLiteral("Série   : ") + leitura.Value(iNota, 5).AsString() +
            QStringLiteral("\r\n") + QStringLiteral("Empresa : ") +
            leitura.Value(iNota, 6).AsString());
    // 4. no active return of it
    if (InteiroCancelamentoNF(leitura.Value(iNota, 7)) > 0)
        throw Exception(QStringLiteral("Para inutilizar/cancelar uma nota, é necessário "
                                       "primeiramente cancelar quaisquer notas de "
                                       "devolução.\r\nNúmero  : ") +
                        leitura.Value(iNota, 7).AsString() + QStringLiteral("\r\n") +
                        QStringLiteral("Série   : ") + leitura.Value(iNota, 8).AsString());
}

void TValidadorCancelamentoNotaFiscalEletronica::AdicionaLeituras(TCommandBatch &lote)
{
    TValidadorCancelamentoNotaFiscal::AdicionaLeituras(lote);
    iProtocolos_ = lote.Add(SqlProtocolosCancelamentoNFe, Nota());
}

void TValidadorCancelamentoNotaFiscalEletronica::Validar()
{
    const TCommandBatch *lidas = LeituraAdiantada();
    TValidadorCancelamentoNotaFiscal::Validar();
    const TipoOpnf &opnf = Opnf();
    // Only an invoice of species "NF" or "CF" (an NFC-e) can have gone to the authority.
    if (opnf.Status == QLatin1String("G") ||
        (opnf.Especie != QLatin1String("NF") && opnf.Especie != QLatin1String("CF")))
        return;
    const Variant protocolos =
        lidas ? Variant() : RetornaValorSQL(SqlProtocolosCancelamentoNFe, Nota());
    const auto protocolo = [&](int i) {
        const Variant v = lidas ? lidas->Value(iProtocolos_, i) : protocolos[i];
        return v.IsNull() || v.IsEmpty() ? QString() : v.AsString();
    };
    if (!NotaUsaNFe(opnf, Empresa(), protocolo(4)))
        return;
    if (!protocolo(2).isEmpty() || !protocolo(3).isEmpty())
        return;
    if (protocolo(0).isEmpty())
        throw Exception(QStringLiteral("Essa nota não foi enviada para a receita. \r\nPara "
                                       "cancelar essa nota é necessário primeiramente enviar e "
                                       "cancelar na receita."));
    if (protocolo(1).isEmpty())
        throw Exception(MensagemNFeNaoCancelada());
}

QString MensagemNFeNaoCancelada()
{
    return QStringLiteral("Essa nota não foi cancelada nem inutilizada na receita. \r\nPara "
                          "cancelar essa nota é necessário primeiramente cancelar ou inutilizar "
                          "na receita.");
}

// ---------------------------------------------------------------- cancellation

TCancelamentoNotaFiscal::TCancelamentoNotaFiscal(int nota, bool usaControleLote,
                                                 const QString &motivo, int empresa)
    : nota_(nota), empresa_(empresa), motivo_(motivo), usaControleLote_(usaControleLote)
{
}

TCancelamentoNotaFiscal::~TCancelamentoNotaFiscal() = default;

const TipoOpnf &TCancelamentoNotaFiscal::Opnf() const
{
    if (!opnf_)
        opnf_ = OperacaoDaNotaCancelada(nota_);
    return *opnf_;
}

std::unique_ptr<TValidadorCancelamentoNotaFiscal>
TCancelamentoNotaFiscal::CriarValidador(int nota, int empresa)
{
    return std::make_unique<TValidadorCancelamentoNotaFiscal>(nota, empresa);
}

TValidadorCancelamentoNotaFiscal &TCancelamentoNotaFiscal::Validador()
{
    if (!validador_)
        validador_ = CriarValidador(nota_, empresa_);
    return *validador_;
}

void TCancelamentoNotaFiscal::Validar()
{
    Validador().Validar();
}

Exception TCancelamentoNotaFiscal::ExcecaoCancelamento(const Exception &e) const
{
    return Exception(QStringLiteral("Erro ao cancelar Nota Fiscal Código: ") +
                     QString::number(nota_) + QStringLiteral("\r\n") +
                     TextoFalhaCancelamentoNota(e));
}

void TCancelamentoNotaFiscal::Cancelar(TCommandBatch &lote)
{
    try {
        Validar();
    } catch (const Exception &e) {
        throw ExcecaoCancelamento(e);
    }
    lote.Add(QStringLiteral("select * from f_cancelar_nf(:0, :1, :2)"),
             VarArrayOf({nota_, Sessao.CodigoUsuario, motivo_}));
}

void TCancelamentoNotaFiscal::Cancelar()
{
    TCommandBatch lote(dbvux());
    Cancelar(lote);
    try {
        lote.Execute();
    } catch (const Exception &e) {
        throw ExcecaoCancelamento(e);
    }
}

std::unique_ptr<TValidadorCancelamentoNotaFiscal>
TCancelamentoNotaFiscalEletronica::CriarValidador(int nota, int empresa)
{
    return std::make_unique<TValidadorCancelamentoNotaFiscalEletronica>(nota, empresa);
}

// ---------------------------------------------------------------- manager

TGerenteCancelamentoNotaFiscal::TGerenteCancelamentoNotaFiscal(int nota, const QString &motivo)
    : nota_(nota)
{
    // 1-5 in one round trip: company, operation, order, the company's lot control and the
    // orders the invoice bills — its own and its lines'. A return (nfdevolnfcod) and a
    // future-sale delivery (nfvendfutnfcod) bill none: their nfpvcod is another invoice's or the
    // sale's order.
    const Variant nf = RetornaValorSQLPreparado(
        QStringLiteral(
            "select n.nfempparcod, n.nfopnfcod, n.nfpvcod, (select c.conf_usa_controledelote "
            "from conf c where c.confempparcod = n.nfempparcod), (select "
            "string_agg(cast(p.pvcod as text), ',' order by p.pvcod) from pv p where "
            "n.nfdevolnfcod is null and n.nfvendfutnfcod is null and p.pvempparcod = "
            "n.nfempparcod and p.pvcod in (select n.nfpvcod union select i.nfippcod from nfi i "
            "where i.nfinfcod = n.nfcod)) from nf n where n.nfcod = :0"),
        nota);
    empresa_ = InteiroCancelamentoNF(nf[0]);
    opnfcod_ = InteiroCancelamentoNF(nf[1]);
    pedido_ = InteiroCancelamentoNF(nf[2]);
    usaControleLote_ = nf[3].AsString() == QLatin1String("S");
    const QString pedidos = nf[4].AsString();
    for (const QString &p : pedidos.split(QLatin1Char(','), Qt::SkipEmptyParts))
        pedidos_.push_back(p.toInt());
    // 6. the reason; 7. the cancellation comes on first use (Cancelamentos)
    motivo_ = motivo;
}

TGerenteCancelamentoNotaFiscal::~TGerenteCancelamentoNotaFiscal() = default;

const TipoOpnf &TGerenteCancelamentoNotaFiscal::Opnf() const
{
    if (!opnf_)
        opnf_ = TipoOpnf::Carregar(opnfcod_);
    return *opnf_;
}

const TPedido &TGerenteCancelamentoNotaFiscal::Pedido() const
{
    if (!pedidoFachada_)
        pedidoFachada_ = TPedido::Create(pedido_, empresa_);
    return *pedidoFachada_;
}

std::unique_ptr<TCancelamentoNotaFiscal>
TGerenteCancelamentoNotaFiscal::CriarCancelamento(int nota, int empresa, bool usaControleLote,
                                                  const QString &motivo)
{
    return std::make_unique<TCancelamentoNotaFiscal>(nota, usaControleLote, motivo, empresa);
}

const std::vector<std::unique_ptr<TCancelamentoNotaFiscal>> &
TGerenteCancelamentoNotaFiscal::Cancelamentos()
{
    if (!cancelamentosCriados_) {
        cancelamentosCriados_ = true;
        if (auto c = CriarCancelamento(nota_, empresa_, usaControleLote_, motivo_))
            cancelamentos_.push_back(std::move(c));
    }
    return cancelamentos_;
}

void TGerenteCancelamentoNotaFiscal::Validar()
{
    for (const auto &c : Cancelamentos())
        c->Validar();
}

bool TGerenteCancelamentoNotaFiscal::Cancelar()
{
    if (Cancelamentos().empty())
        return false;
    TEscopoTransacao transacao(this);
    // Reads given to the validators are forgotten however this ends.
    struct TLeiturasDescartadas
    {
        const std::vector<std::unique_ptr<TCancelamentoNotaFiscal>> &cancelamentos;
        ~TLeiturasDescartadas()
        {
            for (const auto &c : cancelamentos)
                c->Validador().DescartaLeituras();
        }
    } descartadas{cancelamentos_};
    // One round trip, in the program's lock order: the orders (code order) and their clients,
    // before the titles, the invoice and the stock rows that f_cancelar_nf takes, so a billing
    // run holding one of these orders or clients is waited for instead of deadlocking with it;
    // then, under those locks, the orders' statuses and what the validators read.
    TCommandBatch leitura(dbvux());
    std::vector<int> iStatus; // per order
    if (!pedidos_.empty()) {
        TTravasPedido travas;
        travas.Empresa = empresa_;
        travas.Pedidos = pedidos_;
        travas.ClientesDosPedidos = true;
        travas.Adiciona(leitura);
        for (int pedido : pedidos_)
            iStatus.push_back(
                leitura.Add(QStringLiteral("select coalesce(pvsta, '') from pv where pvempparcod "
                                           "= :0 and pvcod = :1"),
                            VarArrayOf({empresa_, pedido})));
    }
    for (const auto &c : cancelamentos_)
        c->Validador().AdicionaLeituras(leitura);
    leitura.Read();
    // A billed or excluded order holds no reservation (its lines count for nothing): its
    // exclusion needs neither the guard nor the adjustment.
    std::vector<bool> comReserva;
    for (int i : iStatus) {
        const Variant status = leitura.Value(i);
        comReserva.push_back(status.IsNull() || (status.AsString() != QLatin1String("FT") &&
                                                 status.AsString() != QLatin1String("EX")));
    }

    // One round trip: each cancellation's work, then each order as ExcluirPedidoVenda marks it
    // (reason 0, no text), its kept reservation in step.
    TCommandBatch escrita(dbvux());
    std::vector<std::pair<int, int>> faixas; // the statements of each cancellation
    for (const auto &c : cancelamentos_) {
        const int inicio = escrita.Count();
        c->Cancelar(escrita);
        faixas.emplace_back(inicio, escrita.Count());
    }
    for (size_t i = 0; i < pedidos_.size(); ++i) {
        const int pedido = pedidos_[i];
        const bool reserva = comReserva[i];
        if (reserva)
            AdicionaGuardaReservaPedido(escrita, empresa_, pedido);
        AdicionaExclusaoPedidoVenda(escrita, pedido, empresa_, 0, QString(), Sessao.CodigoUsuario);
        if (reserva)
            AdicionaAjusteReservaPedido(escrita, empresa_, pedido);
    }
    try {
        escrita.Execute();
    } catch (const Exception &e) {
        for (size_t i = 0; i < faixas.size(); ++i)
            if (escrita.FailedIndex() >= faixas[i].first &&
                escrita.FailedIndex() < faixas[i].second)
                throw cancelamentos_[i]->ExcecaoCancelamento(e);
        throw;
    }
    transacao.Confirmar();
    return true;
}

bool TGerenteCancelamentoNotaFiscal::PodeReaproveitar() const
{
    return std::find(pedidos_.begin(), pedidos_.end(), pedido_) != pedidos_.end() &&
           Pedido().PodeReaproveitar();
}

void TGerenteCancelamentoNotaFiscal::Reaproveitar()
{
    Pedido().Reaproveitar(mensagemReaproveitamento_);
}

bool TGerenteCancelamentoNotaFiscal::PodeReaproveitar(int pedido) const
{
    if (pedido == pedido_)
        return PodeReaproveitar();
    return std::find(pedidos_.begin(), pedidos_.end(), pedido) != pedidos_.end() &&
           TPedido::Create(pedido, empresa_)->PodeReaproveitar();
}

void TGerenteCancelamentoNotaFiscal::Reaproveitar(int pedido)
{
    if (pedido == pedido_)
        Reaproveitar();
    else
        TPedido::Create(pedido, empresa_)->Reaproveitar(mensagemReaproveitamento_);
}

std::unique_ptr<TCancelamentoNotaFiscal>
TGerenteCancelamentoNotaFiscalEletronica::CriarCancelamento(int nota, int empresa,
                                                            bool usaControleLote,
                                                            const QString &motivo)
{
    return std::make_unique<TCancelamentoNotaFiscalEletronica>(nota, usaControleLote, motivo,
                                                               empresa);
}
