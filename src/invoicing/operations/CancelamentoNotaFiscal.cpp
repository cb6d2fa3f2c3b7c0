#include "invoicing/operations/CancelamentoNotaFiscal.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "sales/RotinasPedido.h"
#include "sales/TravasPedido.h"
#include "sales_queries/ValidacoesNFe.h"
#include "shell/ModeloPrivAcaoUsuario.h"

#include <algorithm>

namespace {

std::unique_ptr<TipoOpnf> OperacaoDaNotaCancelada(int nota)
{
    return TipoOpnf::Carregar(
        RetornaValorSQL(QStringLiteral("select nfopnfcod from nf where nfcod = :0"), nota)
            .AsInteger());
}

// The text a failed cancellation shows after its prefix: what the server said for a refusal
// raised by a function (whose check_violation names no table), a Portuguese text for the other
// refusals of the database (a lock held by another station, a lost connection …), else the
// error's own message.
QString TextoFalhaCancelamentoNota(const Exception &e)
{
    if (const auto *d = dynamic_cast<const EDatabaseError *>(&e);
        d && d->TableName().isEmpty() && d->ConstraintName().isEmpty() &&
        d->SqlState() == QLatin1String("23514"))
        return e.Message();
    return TextoExcecao(e);
}

} // namespace

// ---------------------------------------------------------------- validator

TValidadorCancelamentoNotaFiscal::TValidadorCancelamentoNotaFiscal(int nota, int empresa)
    : nota_(nota), empresa_(empresa), opnf_(OperacaoDaNotaCancelada(nota))
{
}

TValidadorCancelamentoNotaFiscal::~TValidadorCancelamentoNotaFiscal() = default;

void TValidadorCancelamentoNotaFiscal::Validar()
{
    // 1. not cancelled already (before the right, so a user without it reads why)
    if (RetornaValorSQL(QStringLiteral("select nfsta from nf where nfcod = :0 "), nota_)
            .AsString() == QLatin1String("EX"))
        throw Exception(QStringLiteral("Esta nota fical já está cancelada"));
    // 2. the right
    if (!ModeloPrivAcaoUsuario::PermitirCancelarNF())
        throw Exception(QStringLiteral("Você não possui permissão para cancelar notas fiscais."));
    // 3. a transfer between branches: its entry at the receiving branch cancelled first
    const Variant saida = RetornaValorSQL(
        QStringLiteral("select nfnum,nfserie,nfparcod,               nfempparcod,opnftopnfcod   "
                       "    from nf                                    join opnf on opnfcod = "
                       "nfopnfcod where nfcod = :0"),
        nota_);
    if (saida[4].AsString().trimmed() == QLatin1String("TF")) {
        // The entry's party is the exit's company and its company the exit's party.
        const Variant entrada = RetornaValorSQL(
            QStringLiteral("select nfcod,nfsta,nfnum,             nfserie,nfparcod,              "
                           "nfempparcod             from nf                        join opnf on "
                           "nfopnfcod=opnfcod where opnfnat='E'              and nfnum       = "
                           ":0           and nfserie     = :1           and nfparcod    = :2     "
                           "      and nfempparcod = :3"),
            VarArrayOf({saida[0], saida[1], saida[3], saida[2]}));
        if (entrada[0].AsInteger() > 0 && entrada[1].AsString() != QLatin1String("EX"))
            throw Exception(
                QStringLiteral("Para inutilizar/cancelar uma nota de saida de transferencia, é "
                               "necessário primeiramente cancelar a nota de entrada por "
                               "transferência entre filiais.\r\nNúmero  : ") +
                entrada[2].AsString() + QStringLiteral("\r\n") + QStringLiteral("Série   : ") +
                entrada[3].AsString() + QStringLiteral("\r\n") + QStringLiteral("Empresa : ") +
                RetornaValorSQL(QStringLiteral("select parfan from par where parcod = :0"),
                                entrada[5])
                    .AsString());
    }
    // 4. no active return of it
    const Variant devolucao = RetornaValorSQL(
        QStringLiteral("select nfnum,nfserie from nf                             join opnf on "
                       "nfopnfcod=opnfcod where  nfsta <> 'EX'                   and nfdevolnfcod "
                       "= :0"),
        nota_);
    if (devolucao[0].AsInteger() > 0)
        throw Exception(QStringLiteral("Para inutilizar/cancelar uma nota, é necessário "
                                       "primeiramente cancelar quaisquer notas de "
                                       "devolução.\r\nNúmero  : ") +
                        devolucao[0].AsString() + QStringLiteral("\r\n") +
                        QStringLiteral("Série   : ") + devolucao[1].AsString());
}

void TValidadorCancelamentoNotaFiscalEletronica::Validar()
{
    TValidadorCancelamentoNotaFiscal::Validar();
    if (!OperacaoUsaNFe(Opnf(), Empresa()))
        return;
    const Variant protocolos = RetornaValorSQL(
        QStringLiteral("select nfe_infprot_nprot,nfe_infCanc_nprot,nfe_infinut_nprot,"
                       "nfe_infdeneg_nprot from nfe where nfenfcod = :0 "),
        Nota());
    if (!protocolos[2].AsString().isEmpty() || !protocolos[3].AsString().isEmpty())
        return;
    if (protocolos[0].AsString().isEmpty())
        throw Exception(QStringLiteral("Essa nota não foi enviada para a receita. \r\nPara "
                                       "cancelar essa nota é necessário primeiramente enviar e "
                                       "cancelar na receita."));
    if (protocolos[1].AsString().isEmpty())
        throw Exception(QStringLiteral("Essa nota não foi cancelada nem inutilizada na receita. "
                                       "\r\nPara cancelar essa nota é necessário primeiramente "
                                       "cancelar ou inutilizar na receita."));
}

// ---------------------------------------------------------------- cancellation

TCancelamentoNotaFiscal::TCancelamentoNotaFiscal(int nota, bool usaControleLote,
                                                 const QString &motivo, int empresa)
    : nota_(nota)
    , empresa_(empresa)
    , motivo_(motivo)
    , usaControleLote_(usaControleLote)
    , opnf_(OperacaoDaNotaCancelada(nota))
{
}

TCancelamentoNotaFiscal::~TCancelamentoNotaFiscal() = default;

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

void TCancelamentoNotaFiscal::Cancelar()
{
    try {
        Validar();
        ExecutaSQL(QStringLiteral("select * from f_cancelar_nf(:0, :1, :2)"),
                   VarArrayOf({nota_, Sessao.CodigoUsuario, motivo_}));
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Erro ao cancelar Nota Fiscal Código: ") +
                        QString::number(nota_) + QStringLiteral("\r\n") +
                        TextoFalhaCancelamentoNota(e));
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
    // 1-2. company and operation
    empresa_ = RetornaValorSQL(QStringLiteral("select nfempparcod from nf where nfcod = :0"), nota)
                   .AsInteger();
    opnf_ = OperacaoDaNotaCancelada(nota);
    // 4. the order and its facade
    pedido_ =
        RetornaValorSQL(QStringLiteral("select nfpvcod from nf where nfcod =:0 limit 1"), nota)
            .AsInteger();
    pedidoFachada_ = TPedido::Create(pedido_, empresa_);
    // The orders the invoice bills: its own and its lines'. A return (nfdevolnfcod) and a
    // future-sale delivery (nfvendfutnfcod) bill none: their nfpvcod is another invoice's or
    // the sale's order.
    const auto pedidos = AbreConsultaSQL(
        QStringLiteral("select p.pvcod from nf n join pv p on p.pvempparcod = n.nfempparcod and "
                       "(p.pvcod = n.nfpvcod or p.pvcod in (select i.nfippcod from nfi i where "
                       "i.nfinfcod = n.nfcod)) where n.nfcod = :0 and n.nfdevolnfcod is null and "
                       "n.nfvendfutnfcod is null order by p.pvcod"),
        nota);
    for (; !pedidos->Eof(); pedidos->Next())
        pedidos_.push_back(pedidos->Fields(0).AsInteger());
    // 5. lot control
    usaControleLote_ =
        RetornaValorSQL(
            QStringLiteral("select conf_usa_controledelote from conf where confempparcod =:0 "),
            empresa_)
            .AsString() == QLatin1String("S");
    // 6. the reason; 7. the cancellation comes on first use (Cancelamentos)
    motivo_ = motivo;
}

TGerenteCancelamentoNotaFiscal::~TGerenteCancelamentoNotaFiscal() = default;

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
    // The program's lock order: the orders (code order) and their clients before the titles,
    // the invoice and the stock rows that f_cancelar_nf takes, so a billing run holding one of
    // these orders or clients is waited for instead of deadlocking with it.
    if (!pedidos_.empty()) {
        TTravasPedido travas;
        travas.Empresa = empresa_;
        travas.Pedidos = pedidos_;
        travas.ClientesDosPedidos = true;
        travas.Trava(dbvux());
    }
    for (const auto &c : cancelamentos_)
        c->Cancelar();
    for (int pedido : pedidos_)
        ExcluirPedidoVenda(pedido, empresa_, 0, QString());
    transacao.Confirmar();
    return true;
}

bool TGerenteCancelamentoNotaFiscal::PodeReaproveitar() const
{
    return std::find(pedidos_.begin(), pedidos_.end(), pedido_) != pedidos_.end() &&
           pedidoFachada_->PodeReaproveitar();
}

void TGerenteCancelamentoNotaFiscal::Reaproveitar()
{
    pedidoFachada_->Reaproveitar(mensagemReaproveitamento_);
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
