#include "sales/ServicoGravacaoPV.h"
#include "core/text/Valores.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/TransacaoEstacoes.h"
#include "core/validation/Documentos.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/SysUtils.h"
#include "registrations/RegistroEmEdicao.h"
#include "sales/PVControle.h"
#include "sales/ParecerDesconto.h"
#include "sales/RegrasCabecalhoPV.h"
#include "sales/ReservaEstoque.h"
#include "sales/ServicoAutorizacaoDesconto.h"
#include "sales/TravaEstoque.h"
#include "sales/TravasPedido.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

double Numero(const Variant &v)
{
    return v.IsNull() || v.IsEmpty() ? 0 : v.AsFloat();
}

QString Texto(const Variant &v)
{
    return v.IsNull() || v.IsEmpty() ? QString() : v.AsString().trimmed();
}

bool Sim(const Variant &v)
{
    return Texto(v) == QLatin1String("S");
}

QJsonArray Linhas(const Variant &v)
{
    return QJsonDocument::fromJson(Texto(v).toUtf8()).array();
}

// A number in an SQL array literal, every digit kept.
QString NumeroSQL(double v)
{
    return QString::number(v, 'g', 17);
}

bool Igual2(double a, double b)
{
    return std::llround(a * 100.0) == std::llround(b * 100.0);
}

// The client's available credit (f_calc_clilimdisp) with this order's own attended total added
// back when the function counted it (a stock-holding status, no guarantor): a re-saved order
// is measured against the credit it already uses. :0 company, :1 client, :2 order.
const QString SqlCreditoDisponivel = QStringLiteral(
    "select coalesce((select f_calc_clilimdisp(:0, cliparcod) from cli where cliparcod = :1), "
    "0) + coalesce((select pvvltotalate from pv where pvcod = :2 and pvempparcod = :0 and "
    "pvcliparcod = :1 and pvsta in ('AA','AB','MP','MT','FN') and coalesce(pvavalparcod, 0) < "
    "1), 0)");

// The seller's flexible balance and the discount the order has stored. :0 seller, :1 order,
// :2 company.
const QString SqlSaldoFlexivel = QStringLiteral(
    "select (select dc_saldo from f_calc_debcred(null,:0,null,null,null)), (Select pvvldesc "
    "from pv where pvcod = :1 and pvempparcod = :2 )");

const QString TextoIndisponivel =
    QStringLiteral("Este pedido não está mais disponível para alteração.");

bool StatusRecusado(const QString &status, bool mapeado)
{
    return status == QLatin1String("EX") || status == QLatin1String("FT") ||
           (!mapeado && status == QLatin1String("MP"));
}

// The save's own transaction: its begin travels in the first batch of the save (with the locks
// and the reads under them) and its commit behind the writes, so that it costs no round trip of
// its own. On the shared connection the transaction is recorded as owned by `dono`
// (TControleTransacao), so that routines run inside it neither commit nor roll it back. Joins a
// transaction already open (and then leaves the commit to its owner).
class TTransacaoGravacao
{
public:
    TTransacaoGravacao(TDatabase &banco, const void *dono)
        : banco_(banco), dono_(dono), controle_(&banco == TControleTransacao::Banco())
    {
    }
    ~TTransacaoGravacao()
    {
        if (!iniciou_ || terminou_)
            return;
        try {
            if (controle_ && TControleTransacao::Dono() == dono_)
                TControleTransacao::Cancelar(dono_);
            else
                banco_.Rollback();
        } catch (...) {
            // The connection is gone and the server undid the transaction with it.
        }
    }
    TTransacaoGravacao(const TTransacaoGravacao &) = delete;
    TTransacaoGravacao &operator=(const TTransacaoGravacao &) = delete;

    // Adds the begin to the batch when no transaction is open.
    void Inicia(TCommandBatch &lote)
    {
        if (banco_.InTransaction())
            return;
        lote.Add(QStringLiteral("begin"));
        iniciou_ = true;
        if (controle_)
            TControleTransacao::Assumir(dono_);
    }

    // Adds the commit at the end of the writes' batch when the save began the transaction. The
    // batch must refuse nothing on the client's side (no no-rows messages): what the server
    // refuses aborts the transaction, and the commit, skipped after it, never runs.
    void ConfirmaNoLote(TCommandBatch &lote)
    {
        if (!iniciou_ || terminou_)
            return;
        lote.Add(QStringLiteral("commit"));
        confirmaNoLote_ = true;
    }

    // After the batch ran whole: the transaction is committed.
    void Confirmada()
    {
        if (!confirmaNoLote_ || terminou_)
            return;
        if (controle_)
            TControleTransacao::Confirmada(dono_);
        terminou_ = true;
    }

private:
    TDatabase &banco_;
    const void *dono_;
    bool controle_;
    bool iniciou_ = false;
    bool confirmaNoLote_ = false;
    bool terminou_ = false;
};

// Attended quantity of a line: what it held (A) stays; beyond it, what the free stock of its
// packaging (D, in packages) allows. Without free stock a line keeps what it held when the
// company locks sales without stock, else it is served whole. An operation of status "C" always
// takes A + D. Never more than ordered.
double Atendimento(double quantidade, double anterior, double disponivel, bool contabil,
                   bool travaEstoque)
{
    if (quantidade <= anterior)
        return quantidade;
    if (quantidade - anterior > disponivel || contabil) {
        const double atendido =
            disponivel > 0 ? anterior + disponivel : (travaEstoque ? anterior : quantidade);
        return std::min(atendido, quantidade);
    }
    return quantidade;
}

} // namespace

TRecusaGravacaoPV::TRecusaGravacaoPV(const QString &mensagem, TAlvo alvo, const QString &campo,
                                     int parcela)
    : Exception(mensagem), alvo_(alvo), campo_(campo), parcela_(parcela)
{
}

// What the checks read, kept for the transaction.
struct TServicoGravacaoPV::Leituras
{
    QDate Hoje;
    QString PlanoNegociado;
    int PrazoMedioPlano = 0;
    QHash<int, QString> DocumentoCobranca; // tccod -> tctdoc of the instalments' types
    QSet<int> CobrancaExiste;
    bool CobrancaValidaPlano = false;
    bool StatusIndisponivel = false;
    QString DocumentoPedido; // tctdoc of the order's collection type
    double CreditoDisponivel = 0;
    bool ProdutoCalculaFlexivel = false;
    bool ClienteUsaFlexivel = false;
    bool VendedorUsaFlexivel = false;
    double SaldoFlexivel = 0;
    double DescontoGravado = 0;
    QString StatusOperacao;
    QString TipoOperacao;
    QString EspecieOperacao;
    bool UsaNFe = false;
    bool TravaEstoque = false;
    bool TravaEstoqueContabil = false;
    bool ValorMinimoDesk = false;
    bool BloqueioSeparacao = false;
    QString RuaEntrega;
    QString BairroEntrega;
    QString CnpjCpfCliente;
    double ValorMinimo = 0;
};

TServicoGravacaoPV::TServicoGravacaoPV(TPedidoGravacaoPV pedido, TDatabase *banco)
    : p_(std::move(pedido)), banco_(banco ? *banco : dbvux())
{
}

QString TServicoGravacaoPV::AvisoRestricaoVenda()
{
    return QStringLiteral("Alguns itens foram cortados pela regra de Restrição de Venda.\r\n"
                          "Verifique a guia Itens para mais informações.");
}

QString TServicoGravacaoPV::AvisoBloqueioDesconto()
{
    return QStringLiteral(
        "Pedido bloqueado pois existem descontos especiais ainda não autorizados.");
}

std::vector<int> TServicoGravacaoPV::Produtos() const
{
    std::set<int> produtos;
    for (const TItemGravacaoPV &i : p_.Itens)
        produtos.insert(i.Produto);
    for (const auto &[sequencia, linha] : p_.LinhasCapturadas)
        produtos.insert(linha.Produto);
    return {produtos.begin(), produtos.end()};
}

bool TServicoGravacaoPV::AplicaCredito(const Leituras &l) const
{
    return p_.StatusEscolhido != QLatin1String("AP") &&
           PedidoReservaEstoque(l.StatusOperacao, p_.StatusEscolhido) && l.PrazoMedioPlano > 0 &&
           l.DocumentoPedido != QLatin1String("DH");
}

bool TServicoGravacaoPV::AplicaSaldoFlexivel(const Leituras &l) const
{
    return AplicaCredito(l) && p_.ValorDesconto > 0 && l.ProdutoCalculaFlexivel &&
           l.ClienteUsaFlexivel && l.VendedorUsaFlexivel;
}

void TServicoGravacaoPV::VerificaCredito(double disponivel) const
{
    if (p_.Subtotal > disponivel)
        throw TRecusaGravacaoPV(
            QStringLiteral("Valor ultrapassa o limite de crédito disponível do cliente ou o "
                           "cliente não possui nenhum limite disponível.\r\nValor:  ") +
                FormataValor(p_.Subtotal) + QStringLiteral("\r\n") + QStringLiteral("Limite: ") +
                FormataValor(disponivel) + QStringLiteral("\r\n"),
            TRecusaGravacaoPV::alCampo, QStringLiteral("pvvltotal"));
}

void TServicoGravacaoPV::VerificaSaldoFlexivel(double saldo, double descontoGravado) const
{
    if (saldo + descontoGravado - p_.ValorDesconto < 0)
        throw TRecusaGravacaoPV(QStringLiteral("Saldo flexível RCA insuficiente!"),
                                TRecusaGravacaoPV::alCampo, QStringLiteral("pvvldesc"));
}

void TServicoGravacaoPV::VerificaParcelas(const Leituras &l) const
{
    double lancado = 0;
    for (const TParcelaGravacaoPV &parcela : p_.Parcelas)
        lancado += parcela.Valor;
    if (l.PlanoNegociado != QLatin1String("S")) {
        if (lancado > 0)
            throw TRecusaGravacaoPV(
                QStringLiteral("Este pedido não tem um plano negociado mas há valores lançados na "
                               "aba de plano negociado."),
                TRecusaGravacaoPV::alPlanoNegociado);
    } else if (p_.Parcelas.empty()) {
        throw TRecusaGravacaoPV(QStringLiteral("Este pedido possui um plano negociado mas nao há "
                                               "valores lançados nas parcelas do plano."),
                                TRecusaGravacaoPV::alPlanoNegociado);
    } else if (!Igual2(lancado, p_.TotalExibido)) {
        throw TRecusaGravacaoPV(
            QStringLiteral("Este pedido tem um plano negociado mas o valor lançado difere do "
                           "valor do pedido.\r\nValor Lançado: ") +
                FormataValor(lancado) + QStringLiteral("\r\n") + QStringLiteral("Valor Pedido : ") +
                FormataValor(p_.TotalExibido),
            TRecusaGravacaoPV::alPlanoNegociado);
    }
    for (const TParcelaGravacaoPV &parcela : p_.Parcelas) {
        auto recusa = [&](const char *texto, const char *campo) {
            return TRecusaGravacaoPV(QString::fromUtf8(texto), TRecusaGravacaoPV::alParcela,
                                     QString::fromLatin1(campo), parcela.Numero);
        };
        const QString documento = l.DocumentoCobranca.value(parcela.TipoCobranca);
        if (parcela.TipoCobranca <= 0)
            throw recusa("Informe a Cobrança.", "pvplpgtccod");
        if (!parcela.Vencimento.isValid())
            throw recusa("Informe a Data de Vencimento.", "pvplpgdtvenc");
        if (parcela.Vencimento < l.Hoje)
            throw recusa("O vencimento não pode ser anterior à data de hoje.", "pvplpgdtvenc");
        if (documento == QLatin1String("DH") && parcela.Vencimento != l.Hoje)
            throw recusa("Pagamentos em Dinheiro(DH) têm que ser à vista.", "pvplpgdtvenc");
        if (documento == QLatin1String("BO") && parcela.Vencimento == l.Hoje)
            throw recusa("Pagamentos em Boleto(BO) têm que ser à prazo.", "pvplpgdtvenc");
        if (parcela.Valor <= 0)
            throw recusa("Informe o Valor da Parcela.", "pvplpgv");
    }
}

TPerguntasGravacaoPV TServicoGravacaoPV::Verificar()
{
    const quint64 viagens = banco_.RoundTrips();
    auto l = std::make_shared<Leituras>();
    std::vector<int> cobrancas;
    for (const TParcelaGravacaoPV &parcela : p_.Parcelas)
        cobrancas.push_back(parcela.TipoCobranca);
    std::vector<int> produtosFlexivel;
    for (const TItemGravacaoPV &i : p_.Itens)
        if (i.DescontoQuantidade <= 0 && i.Promocao <= 0)
            produtosFlexivel.push_back(i.Produto);

    // Every read of the checks, in one round trip.
    TCommandBatch lote(banco_);
    const int iHoje = lote.Add(QStringLiteral("select current_date"));
    const int iPlano = lote.Add(QStringLiteral("select plpgnegociado, plpgpzmedio from plpg "
                                               "where plpgcod=:0"),
                                p_.Plano);
    const int iDocumentos =
        lote.Add(QStringLiteral("select coalesce(json_agg(json_build_array(tccod, "
                                "coalesce(tctdoc, ''))), '[]') from tc where tccod = any "
                                "(cast(:0 as integer[]))"),
                 ListaInteirosSQL(cobrancas));
    const int iCobrancaPlano = lote.Add(
        QStringLiteral("select tccod from plpg      join tc on tccod = :0                 and "
                       "plpgpzmedio between tcpzmediomin and tcpzmediomax where plpgcod = :1 "),
        VarArrayOf({p_.TipoCobranca, p_.Plano}));
    const int iStatus =
        lote.Add(QStringLiteral("select pvcod from pv where pvsta in (") +
                     (p_.AlterarPedidoMapeado ? QString() : QStringLiteral(" 'MP', ")) +
                     QStringLiteral("'EX','FT') and pvcod=:0"),
                 p_.Pedido);
    const int iDocumentoPedido =
        lote.Add(QStringLiteral("select tctdoc from tc where tccod =:0"), p_.TipoCobranca);
    const int iCredito =
        lote.Add(SqlCreditoDisponivel, VarArrayOf({p_.Empresa, p_.Cliente, p_.Pedido}));
    const int iFlexivel = lote.Add(
        QStringLiteral("select exists (select 1 from est where estprocod = any (cast(:0 as "
                       "integer[])) and estempparcod = :1 and estcalcdebcred = 'S'), (select "
                       "clicalcdebcred from cli where cliparcod = :2), (select rcausadebcred from "
                       "rca where rcaparcod=:3)"),
        VarArrayOf({ListaInteirosSQL(produtosFlexivel), p_.Empresa, p_.Cliente, p_.Vendedor}));
    const int iSaldo =
        p_.ValorDesconto > 0 && p_.Vendedor > 0
            ? lote.Add(SqlSaldoFlexivel, VarArrayOf({p_.Vendedor, p_.Pedido, p_.Empresa}))
            : -1;
    const int iOperacao =
        lote.Add(QStringLiteral("select opnfsta, opnftopnfcod, opnfesp from opnf where opnfcod=:0"),
                 p_.Operacao);
    const int iConf = lote.Add(
        QStringLiteral("select conf_usa_nfe, conftravaprodutosemestoque, "
                       "conftravaprodutosemestoquecont, conf_usavalminped_desk, conf_usa_bloq_pv "
                       "from conf where confempparcod = :0"),
        p_.Empresa);
    const int iCliente =
        lote.Add(QStringLiteral("select cliruaent, clibaient, parcnpjcpf, cli_valorminped from "
                                "cli join par on parcod = cliparcod where cliparcod = :0"),
                 p_.Cliente);
    lote.Read();
    viagensVerificacao_ = banco_.RoundTrips() - viagens;

    l->Hoje = lote.Value(iHoje).AsDate();
    l->PlanoNegociado = Texto(lote.Value(iPlano, 0));
    l->PrazoMedioPlano = int(Numero(lote.Value(iPlano, 1)));
    for (const QJsonValue &v : Linhas(lote.Value(iDocumentos))) {
        const QJsonArray par = v.toArray();
        l->DocumentoCobranca.insert(par.at(0).toInt(), par.at(1).toString().trimmed());
    }
    l->CobrancaValidaPlano = !lote.Value(iCobrancaPlano).IsNull();
    l->StatusIndisponivel = !lote.Value(iStatus).IsNull();
    l->DocumentoPedido = Texto(lote.Value(iDocumentoPedido));
    l->CreditoDisponivel = Numero(lote.Value(iCredito));
    l->ProdutoCalculaFlexivel = lote.Value(iFlexivel, 0).AsBoolean();
    l->ClienteUsaFlexivel = Sim(lote.Value(iFlexivel, 1));
    l->VendedorUsaFlexivel = Sim(lote.Value(iFlexivel, 2));
    if (iSaldo >= 0) {
        l->SaldoFlexivel = Numero(lote.Value(iSaldo, 0));
        l->DescontoGravado = Numero(lote.Value(iSaldo, 1));
    }
    l->StatusOperacao = Texto(lote.Value(iOperacao, 0));
    l->TipoOperacao = Texto(lote.Value(iOperacao, 1));
    l->EspecieOperacao = Texto(lote.Value(iOperacao, 2));
    l->UsaNFe = Sim(lote.Value(iConf, 0));
    l->TravaEstoque = Sim(lote.Value(iConf, 1));
    l->TravaEstoqueContabil = Sim(lote.Value(iConf, 2));
    l->ValorMinimoDesk = Sim(lote.Value(iConf, 3));
    l->BloqueioSeparacao = Sim(lote.Value(iConf, 4));
    l->RuaEntrega = Texto(lote.Value(iCliente, 0));
    l->BairroEntrega = Texto(lote.Value(iCliente, 1));
    l->CnpjCpfCliente = Texto(lote.Value(iCliente, 2));
    l->ValorMinimo = Numero(lote.Value(iCliente, 3));

    // The checks, in their order: the first failure stops the save.
    VerificaParcelas(*l);
    if (!l->CobrancaValidaPlano)
        throw TRecusaGravacaoPV(QStringLiteral("Cobrança inválida para esse plano de pagamento"));
    const bool faturado = p_.StatusEscolhido == QLatin1String("FT");
    if (p_.Inserindo && faturado)
        throw TRecusaGravacaoPV(
            QStringLiteral("O pedido não pode ter seu Status inicial como \"Faturado\"."));
    if (!p_.Inserindo && faturado && p_.StatusInicial != QLatin1String("FT"))
        throw TRecusaGravacaoPV(
            QStringLiteral("Este pedido não pode ter seu Status mudado para \"Faturado\"."));
    if (!p_.Inserindo && l->StatusIndisponivel)
        throw TRecusaGravacaoPV(TextoIndisponivel);
    auto exige = [](bool condicao, const QString &texto, const char *campo) {
        if (!condicao)
            throw TRecusaGravacaoPV(texto, TRecusaGravacaoPV::alCampo, QString::fromLatin1(campo));
    };
    exige(p_.Vendedor > 0, QStringLiteral("Informe o Vendedor (RCA)."), "pvrcaparcod");
    exige(p_.Cliente > 0, QStringLiteral("Informe o Cliente."), "pvcliparcod");
    exige(p_.TipoCobranca > 0, QStringLiteral("Informe o Tipo de Cobrança."), "pvtccod");
    exige(p_.Plano > 0, QStringLiteral("Informe o Plano de Pagamento."), "pvplpgcod");
    exige(p_.Operacao > 0, QStringLiteral("Informe a operação de venda."), "pvopnfcod");
    if (p_.Itens.empty())
        throw TRecusaGravacaoPV(QStringLiteral("Um Pedido deve ter ao menos um Item lançado."));
    exige(p_.ValorTotal > 0 && p_.ValorTotalAtendido > 0,
          QStringLiteral("O valor do pedido deve ser maior que zero."), "pvvltotal");
    if (AplicaCredito(*l)) {
        VerificaCredito(l->CreditoDisponivel);
        if (AplicaSaldoFlexivel(*l))
            VerificaSaldoFlexivel(l->SaldoFlexivel, l->DescontoGravado);
    }
    exige(p_.CnpjCpfConsumidor.trimmed().isEmpty() ||
              ValidaCPFCNPJ(p_.CnpjCpfConsumidor, QLatin1Char('A')),
          QStringLiteral("CNPJ/CPF - Consumidor Final Inválido."), "pvecfcpf");
    if (p_.Indice > 0 && l->StatusOperacao != QLatin1String("G")) {
        TRecusaGravacaoPV recusa(
            QStringLiteral("Não é permitido aplicar índice para o tipo de operação informado."),
            TRecusaGravacaoPV::alCampo, QStringLiteral("pvindice"));
        recusa.SetZeraCampo(true);
        throw recusa;
    }
    // The header (ValidarCabecalho's rule).
    auto recusaCabecalho = RecusaCamposCabecalhoPV(p_.Vendedor, p_.Cliente, p_.Operacao, p_.Plano,
                                                   p_.TipoCobranca, p_.RotuloVendedor);
    // The operation issues an NF-e (OperacaoEmiteNFe): not management-only, species "NF", the
    // company on NF-e.
    if (!recusaCabecalho && l->StatusOperacao != QLatin1String("G") &&
        l->EspecieOperacao == QLatin1String("NF") && l->UsaNFe)
        recusaCabecalho = RecusaEntregaNFePV(l->RuaEntrega, l->BairroEntrega, l->CnpjCpfCliente);
    if (recusaCabecalho)
        throw TRecusaGravacaoPV(recusaCabecalho->Mensagem, TRecusaGravacaoPV::alCampo,
                                recusaCabecalho->Campo);

    // The questions the transaction would ask, asked now.
    perguntas_ = TPerguntasGravacaoPV();
    const bool orcamento = p_.StatusEscolhido == QLatin1String("AP");
    const QString &tipo = l->TipoOperacao;
    if (!orcamento && l->ValorMinimoDesk &&
        (tipo == QLatin1String("VE") || tipo == QLatin1String("VV") ||
         tipo == QLatin1String("VI")) &&
        p_.TotalExibido < l->ValorMinimo) {
        const QString recusa =
            QStringLiteral("Esse pedido deve ter o valor total maior ou igual ao valor mínimo para "
                           "pedido, definido nos Dados Gerenciais desse cliente .\r\nValor Mínimo "
                           "para Pedido atual:") +
            FormataValor(l->ValorMinimo) + QStringLiteral(".");
        if (!p_.UsaSolicitacaoDesconto)
            throw TRecusaGravacaoPV(recusa);
        perguntas_.RecusaValorMinimo = recusa;
        perguntas_.ValorMinimo =
            QStringLiteral("Valor do pedido menor que o valor minimo.\r\nValor do pedido: ") +
            FormataValor(p_.TotalExibido) + QStringLiteral("\r\n") +
            QStringLiteral("Valor Minimo: ") + FormataValor(l->ValorMinimo) +
            QStringLiteral("\r\n") +
            QStringLiteral("Deseja requisitar autorização de desconto para esse pedido?");
    }
    perguntas_.BloqueioSeparacao = l->BloqueioSeparacao && !orcamento;
    leituras_ = l;
    verificado_ = true;
    return perguntas_;
}

QStringList TServicoGravacaoPV::ColunasConferidas()
{
    return {
        QStringLiteral("pvsta"),     QStringLiteral("pvcliparcod"), QStringLiteral("pvrcaparcod"),
        QStringLiteral("pvopnfcod"), QStringLiteral("pvplpgcod"),   QStringLiteral("pvtccod"),
        QStringLiteral("pvvltotal"), QStringLiteral("pvvlfrete"),   QStringLiteral("pvvlseguro"),
        QStringLiteral("pvvldesc"),  QStringLiteral("pvindice")};
}

bool TServicoGravacaoPV::LinhasComoCarregadas(const QJsonArray &linhas) const
{
    if (linhas.size() != qsizetype(p_.Itens.size()))
        return false;
    QHash<int, const TItemGravacaoPV *> porSequencia;
    for (const TItemGravacaoPV &i : p_.Itens)
        porSequencia.insert(i.Sequencia, &i);
    for (const QJsonValue &v : linhas) {
        const QJsonArray l = v.toArray();
        const TItemGravacaoPV *i = porSequencia.value(l.at(0).toInt());
        if (!i || i->Produto != l.at(1).toInt() || i->Embalagem != l.at(2).toInt() ||
            std::fabs(i->Quantidade - l.at(3).toDouble()) > 0.00005 ||
            std::fabs(i->ValorVenda - l.at(4).toDouble()) > 0.00005)
            return false;
    }
    return true;
}

bool TServicoGravacaoPV::CabecalhoComoCarregado(const QJsonArray &valores) const
{
    const QStringList colunas = ColunasConferidas();
    for (int k = 0; k < colunas.size(); ++k) {
        const auto c = p_.CabecalhoCarregado.find(colunas.at(k));
        if (c == p_.CabecalhoCarregado.end())
            continue;
        const QJsonValue agora = valores.at(k);
        const Variant &antes = c->second;
        const bool antesNulo = antes.IsNull() || antes.IsEmpty();
        if (agora.isNull() || antesNulo) {
            if (agora.isNull() != antesNulo)
                return false;
        } else if (agora.isString()) {
            if (agora.toString().trimmed() != antes.AsString().trimmed())
                return false;
        } else if (std::fabs(agora.toDouble() - antes.AsFloat()) >= 0.005) {
            return false;
        }
    }
    return true;
}

TResultadoGravacaoPV TServicoGravacaoPV::Gravar(const TRespostasGravacaoPV &respostas,
                                                const void *dono)
{
    TResultadoGravacaoPV resultado;
    RepeteSeConflito(banco_, [&] { resultado = GravarUmaVez(respostas, dono); });
    return resultado;
}

TResultadoGravacaoPV TServicoGravacaoPV::GravarUmaVez(const TRespostasGravacaoPV &respostas,
                                                      const void *dono)
{
    if (!verificado_)
        throw Exception(QStringLiteral("Verifique o pedido antes de gravá-lo."));
    const Leituras &l = *leituras_;
    if (!perguntas_.ValorMinimo.isEmpty() && !respostas.RequisitarDesconto)
        throw TRecusaGravacaoPV(perguntas_.RecusaValorMinimo);

    const quint64 viagens = banco_.RoundTrips();
    const std::vector<int> produtos = Produtos();
    std::vector<int> embalagens;
    for (const TItemGravacaoPV &i : p_.Itens)
        embalagens.push_back(i.Embalagem);
    const bool credito = AplicaCredito(l);
    const bool flexivel = AplicaSaldoFlexivel(l);
    const bool contabil = l.StatusOperacao == QLatin1String("C");

    TTransacaoGravacao transacao(banco_, dono ? dono : this);

    // The begin, the locks in the program's order (the order, its lines, the client, the seller,
    // the stock rows by product) and what is read under them, in one round trip.
    TCommandBatch leitura(banco_);
    transacao.Inicia(leitura);
    TTravasPedido travas;
    travas.Empresa = p_.Empresa;
    travas.Pedidos = {p_.Pedido};
    travas.Linhas = true;
    // The client's row when the credit check applies, and whenever the save re-arms its
    // automatic block (only a client not yet re-armed is written: two orders of one client
    // never wait on each other for it otherwise).
    (credito ? travas.Clientes : travas.ClientesARearmar) = {p_.Cliente};
    if (flexivel)
        travas.Vendedores = {p_.Vendedor};
    travas.Produtos = produtos;
    // Also the products of the lines stored now, whose share the adjustment below may move.
    travas.ProdutosDosPedidos = true;
    travas.Adiciona(leitura);
    // What this order's lines hold of the kept reservation (est.estqtderes) before the save, by
    // product: every writer of an order's lines keeps that value in step under these locks, so
    // the other orders' reservation is the kept value less this share. Kept to the end of the
    // transaction for the adjustment that the writes send.
    const int iReservaAntes = AdicionaGuardaReservaPedido(leitura, p_.Empresa, p_.Pedido);
    // The screen's pending line writes, under the locks and before the reads below.
    if (escritasPendentes_)
        escritasPendentes_(leitura);
    const int iStatus =
        leitura.Add(QStringLiteral("select pvsta from pv where pvcod = :0 and pvempparcod = :1"),
                    VarArrayOf({p_.Pedido, p_.Empresa}));
    std::vector<int> sequencias;
    for (const TItemGravacaoPV &i : p_.Itens)
        sequencias.push_back(i.Sequencia);
    const QString listaSequencias = ListaInteirosSQL(sequencias);
    // The lines and the header as they stand now, to be compared with what this workstation
    // loaded or last wrote.
    const int iLinhas = leitura.Add(
        QStringLiteral("select coalesce(json_agg(json_build_array(pviseq, pviprocod, pviuvecod, "
                       "pviqtde, pvivlven) order by pviseq), '[]') from pvi where pvipvempparcod "
                       "= :0 and pvipvcod = :1"),
        VarArrayOf({p_.Empresa, p_.Pedido}));
    const int iCabecalho = leitura.Add(
        QStringLiteral("select json_build_array(") + ColunasConferidas().join(QLatin1Char(',')) +
            QStringLiteral(") from pv where pvcod = :0 and pvempparcod = :1"),
        VarArrayOf({p_.Pedido, p_.Empresa}));
    int iCredito = -1;
    if (credito)
        iCredito =
            leitura.Add(SqlCreditoDisponivel, VarArrayOf({p_.Empresa, p_.Cliente, p_.Pedido}));
    int iSaldo = -1;
    if (flexivel)
        iSaldo = leitura.Add(SqlSaldoFlexivel, VarArrayOf({p_.Vendedor, p_.Pedido, p_.Empresa}));
    // Free stock less the kept reservation, one row per product whatever the number of open
    // orders; this order's own share is added back below.
    const int iEstoque = leitura.Add(
        QStringLiteral("select coalesce(json_agg(json_build_array(e.estprocod, "
                       "coalesce(e.estqtde,0) - coalesce(e.estqtdebloq,0) - "
                       "coalesce(e.estqtdepend,0) - coalesce(e.estqtdediverg,0) - "
                       "coalesce(e.estqtderes,0), coalesce(e.estqtdecont,0))), '[]') from est e "
                       "where e.estempparcod = :0 and e.estprocod = any (cast(:1 as integer[]))"),
        VarArrayOf({p_.Empresa, ListaInteirosSQL(produtos)}));
    const int iEmbalagens = leitura.Add(
        QStringLiteral("select coalesce(json_agg(json_build_array(uvecod, uvemult)), '[]') from "
                       "uve_base where uvecod = any (cast(:0 as integer[]))"),
        ListaInteirosSQL(embalagens));
    const int iRestricao = leitura.Add(
        QStringLiteral(
            "select coalesce(json_agg(json_build_array(r.restrvendaprocod, r.restrvendauvecod, "
            "r.restrvendaqtde, coalesce(r.restrvendadias,0), s.qtde, s.dias)), '[]') from "
            "restrvenda r cross join lateral (select coalesce(sum(coalesce(pviqtde,0)),0) as qtde, "
            "coalesce((DATE(now())-DATE(min(pvcadhorario))),0) as dias from pvi join pv on pvcod "
            "= pvipvcod where pvsta not in ('EX','AP') and pvempparcod = r.restrvendaempparcod "
            "and pviprocod = r.restrvendaprocod and pviuvecod = r.restrvendauvecod and "
            "DATE(pvcadhorario) between DATE(now()) - coalesce(r.restrvendadias,0) and "
            "DATE(now()) and pvcliparcod = :0) s where r.restrvendaempparcod = :1 and "
            "r.restrvendaprocod = any (cast(:2 as integer[])) and coalesce(r.restrvendaqtde,0) > "
            "0"),
        VarArrayOf({p_.Cliente, p_.Empresa, ListaInteirosSQL(produtos)}));
    int iRequisicaoPedido = -1;
    int iRequisicaoItem = -1;
    if (p_.UsaSolicitacaoDesconto) {
        iRequisicaoPedido =
            leitura.Add(TServicoAutorizacaoDesconto::SqlRequisicaoPendentePedido(), p_.Pedido);
        iRequisicaoItem =
            leitura.Add(TServicoAutorizacaoDesconto::SqlRequisicaoPendenteItem(), p_.Pedido);
    }
    const int iSupervisor = leitura.Add(
        QStringLiteral("select rcasupparcod from rca where rcaparcod = :0"), p_.Vendedor);
    leitura.Read();

    // Checked again on the rows now locked.
    const Variant gravado = leitura.Value(iStatus);
    if (gravado.IsNull() ||
        (!p_.Inserindo && StatusRecusado(Texto(gravado), p_.AlterarPedidoMapeado)))
        throw TRecusaGravacaoPV(TextoIndisponivel);
    // An order another workstation changed since this one loaded or last wrote it refuses the
    // save: nothing of it is overwritten.
    if (!p_.Inserindo && (!LinhasComoCarregadas(Linhas(leitura.Value(iLinhas))) ||
                          !CabecalhoComoCarregado(Linhas(leitura.Value(iCabecalho)))))
        throw TRecusaGravacaoPV(TUpdateSQL::RecordChangedMessage());
    if (credito)
        VerificaCredito(Numero(leitura.Value(iCredito)));
    if (flexivel)
        VerificaSaldoFlexivel(Numero(leitura.Value(iSaldo, 0)), Numero(leitura.Value(iSaldo, 1)));

    // The stock cut, line by line from each product's pool of free stock (base units).
    QHash<int, double> multiplicador;
    for (const QJsonValue &v : Linhas(leitura.Value(iEmbalagens))) {
        const double m = v.toArray().at(1).toDouble();
        multiplicador.insert(v.toArray().at(0).toInt(), m > 0 ? m : 1);
    }
    // This order's share of the kept reservation before the save, by product.
    QHash<int, double> reservaAntes;
    for (const QJsonValue &v : Linhas(leitura.Value(iReservaAntes))) {
        const QJsonArray r = v.toArray();
        reservaAntes.insert(r.at(0).toInt(), r.at(1).toDouble());
    }
    // Free stock of each product; the kept value moves by differences, so the sum is taken back
    // to the sixth decimal before packages are counted from it.
    QHash<int, double> livre;
    for (const QJsonValue &v : Linhas(leitura.Value(iEstoque))) {
        const QJsonArray e = v.toArray();
        const int produto = e.at(0).toInt();
        const double quantidade =
            contabil ? e.at(2).toDouble() : e.at(1).toDouble() + reservaAntes.value(produto);
        livre.insert(produto, std::round(quantidade * 1e6) / 1e6);
    }
    const bool mantemAnterior = !p_.PedidoNovo && p_.StatusInicial != QLatin1String("AP") &&
                                p_.StatusEscolhido == p_.StatusInicial;
    auto anterior = [&](const TItemGravacaoPV &i) {
        if (!mantemAnterior)
            return 0.0;
        const auto c = p_.LinhasCapturadas.find(i.Sequencia);
        return c != p_.LinhasCapturadas.end() && c->second.Produto == i.Produto &&
                       c->second.Embalagem == i.Embalagem
                   ? c->second.Atendido
                   : 0.0;
    };
    auto mult = [&](const TItemGravacaoPV &i) { return multiplicador.value(i.Embalagem, 1); };
    // What the order's lines hold already counts as used: each line takes it back below.
    if (!contabil)
        for (const TItemGravacaoPV &i : p_.Itens)
            livre[i.Produto] -= anterior(i) * mult(i);
    struct Restricao
    {
        double Limite = 0;
        int Dias = 0;
        double Pedido = 0;
        int Idade = 0;
    };
    QHash<QPair<int, int>, Restricao> restricoes;
    for (const QJsonValue &v : Linhas(leitura.Value(iRestricao))) {
        const QJsonArray r = v.toArray();
        restricoes.insert(
            {r.at(0).toInt(), r.at(1).toInt()},
            {r.at(2).toDouble(), r.at(3).toInt(), r.at(4).toDouble(), r.at(5).toInt()});
    }
    const bool trava = contabil ? l.TravaEstoqueContabil : l.TravaEstoque;

    TResultadoGravacaoPV resultado;
    double somaPedido = 0;
    double somaAtendido = 0;
    double somaCarga = 0;
    bool cortou = false;
    for (const TItemGravacaoPV &i : p_.Itens) {
        const double m = mult(i);
        const double a = anterior(i);
        const double disponivel = std::trunc(livre.value(i.Produto) / m);
        double atendido = Atendimento(i.Quantidade, a, disponivel, contabil, trava);
        bool cortadoRestricao = false;
        const auto r = restricoes.constFind({i.Produto, i.Embalagem});
        if (r != restricoes.constEnd() && r->Limite > 0 && r->Dias >= r->Idade &&
            r->Pedido >= r->Limite) {
            atendido = std::max(0.0, atendido - (r->Pedido - r->Limite));
            cortadoRestricao = true;
            cortou = true;
        }
        livre[i.Produto] -= (atendido - a) * m;
        resultado.Itens.push_back(
            {i.Sequencia, i.Quantidade, atendido, atendido, cortadoRestricao});
        somaPedido += i.Quantidade * i.ValorVenda;
        somaAtendido += atendido * i.ValorVenda;
        somaCarga += atendido * i.ValorVenda;
    }
    resultado.ValorTotal = somaPedido + p_.ValorFrete;
    resultado.ValorTotalAtendido = somaAtendido + p_.ValorFrete;
    resultado.ValorTotalAtendidoCarga = somaCarga + p_.ValorFrete + p_.ValorSeguro;
    if (cortou)
        resultado.AvisoRestricao = AvisoRestricaoVenda();

    const bool requisita = respostas.RequisitarDesconto && !perguntas_.ValorMinimo.isEmpty();
    if (p_.UsaSolicitacaoDesconto) {
        const bool aberta = Numero(leitura.Value(iRequisicaoPedido)) > 0 ||
                            Numero(leitura.Value(iRequisicaoItem)) > 0 || requisita;
        resultado.Bloqueio = aberta ? QStringLiteral("S") : QStringLiteral("N");
        if (aberta)
            resultado.AvisoBloqueio = AvisoBloqueioDesconto();
    }
    resultado.Status = perguntas_.BloqueioSeparacao && respostas.BloquearSeparacao
                           ? QStringLiteral("AB")
                           : p_.StatusEscolhido;
    resultado.Situacao = SituacaoPVParaTexto(SituacaoPorStatusPV(resultado.Status));

    // The minimum-value request the user asked for (the shared connection's routine).
    if (requisita) {
        if (&banco_ != &dbvux())
            throw Exception(QStringLiteral("A requisição de desconto usa a conexão principal."));
        TServicoAutorizacaoDesconto::RequisitarDescontoPedido(p_.Pedido, 0, 0, l.ValorMinimo,
                                                              p_.TotalExibido);
    }

    // Every write and the commit in one round trip: the header, each line by its key with its
    // share of the freight, the instalments, the consumed pre-authorised discount, the client's
    // automatic block and the kept reservation of the products. A write the server refuses leaves
    // the rest and the commit unrun: the error reaches the caller and the rollback undoes the save.
    TCommandBatch escrita(banco_);
    // Parameters numbered in the order they appear in the statement.
    QList<Variant> valores;
    auto parametro = [&](const Variant &v) {
        valores << v;
        return QStringLiteral(":%1").arg(valores.size() - 1);
    };
    QStringList atribuicoes;
    auto atribui = [&](const QString &coluna, const Variant &v) {
        const QString p = parametro(v);
        atribuicoes << coluna + QStringLiteral(" = ") + p;
    };
    atribui(QStringLiteral("pvsta"), resultado.Status);
    atribui(QStringLiteral("pvsit"), resultado.Situacao);
    atribui(QStringLiteral("pvvltotal"), resultado.ValorTotal);
    atribui(QStringLiteral("pvvltotalate"), resultado.ValorTotalAtendido);
    atribui(QStringLiteral("pvvltotalatecar"), resultado.ValorTotalAtendidoCarga);
    // The first alteration is stamped once; the user's own in-use mark is cleared.
    const QString usuario = parametro(p_.Usuario);
    atribuicoes << QStringLiteral("pvaltusuparcod = case when coalesce(pvaltusuparcod,0) > 0 then "
                                  "pvaltusuparcod else ") +
                       usuario + QStringLiteral(" end")
                << QStringLiteral("pvalthorario = case when coalesce(pvaltusuparcod,0) > 0 then "
                                  "pvalthorario else now() end")
                << QStringLiteral("pvusuparcodalterando = case when pvusuparcodalterando = ") +
                       usuario + QStringLiteral(" then 0 else pvusuparcodalterando end");
    if (!resultado.Bloqueio.isEmpty())
        atribui(QStringLiteral("pvbloq"), resultado.Bloqueio);
    if (p_.Vendedor > 0)
        atribui(QStringLiteral("pvsupparcod"), int(Numero(leitura.Value(iSupervisor))));
    const char *observacoes[3] = {"pvobsnf", "pvobsped", "pvobsmapa"};
    for (int k = 0; k < 3; ++k)
        if (p_.Observacoes[k] != p_.ObservacoesCarregadas[k])
            atribui(QString::fromLatin1(observacoes[k]), p_.Observacoes[k]);
    // The header columns the screen changed: names of the order dataset's fields, never typed
    // by a user, checked against the shape of a column name all the same.
    static const QRegularExpression nomeColuna(QStringLiteral("^[a-z][a-z0-9_]*$"));
    static const QSet<QString> daGravacao = {
        QStringLiteral("pvcod"),           QStringLiteral("pvempparcod"),
        QStringLiteral("pvsta"),           QStringLiteral("pvsit"),
        QStringLiteral("pvbloq"),          QStringLiteral("pvsupparcod"),
        QStringLiteral("pvvltotal"),       QStringLiteral("pvvltotalate"),
        QStringLiteral("pvvltotalatecar"), QStringLiteral("pvaltusuparcod"),
        QStringLiteral("pvalthorario"),    QStringLiteral("pvusuparcodalterando"),
        QStringLiteral("pvobsnf"),         QStringLiteral("pvobsped"),
        QStringLiteral("pvobsmapa"),       QStringLiteral("pvbloqobs")};
    QSet<QString> escritas;
    for (const auto &[nome, valor] : p_.Colunas) {
        QString coluna = nome.toLower();
        const QString primeiro = PrimeiroNomeColuna(QStringLiteral("pv"), coluna);
        if (!primeiro.isEmpty())
            coluna = primeiro.toLower();
        if (!nomeColuna.match(coluna).hasMatch())
            throw Exception(QStringLiteral("Coluna inválida na gravação do pedido: ") + nome);
        if (daGravacao.contains(coluna) || escritas.contains(coluna))
            continue;
        escritas.insert(coluna);
        atribui(coluna, valor);
    }
    const QString pedido = parametro(p_.Pedido);
    const QString empresa = parametro(p_.Empresa);
    const QString chave = QStringLiteral(" where pvcod = ") + pedido +
                          QStringLiteral(" and pvempparcod = ") + empresa;
    // The order's row is locked and was found above: the update always finds it.
    escrita.Add(QStringLiteral("update pv set ") + atribuicoes.join(QStringLiteral(", ")) + chave,
                Variant(valores));
    // The lines in one statement, each by its key (company, order, sequence; locked above),
    // written only when the save changes them, with the order's freight spread over them as
    // f_ratear_frete_pedido spreads it (by attended value, cut to cents, the rest on the first
    // line): after the header, whose freight it reads, and one row version per line.
    QStringList quantidades, atendidos, cargas, totais;
    for (size_t k = 0; k < p_.Itens.size(); ++k) {
        const TAtendimentoGravacaoPV &a = resultado.Itens[k];
        quantidades << NumeroSQL(a.Quantidade);
        atendidos << NumeroSQL(a.Atendido);
        cargas << NumeroSQL(a.AtendidoCarga);
        totais << NumeroSQL(a.Atendido * p_.Itens[k].ValorVenda);
    }
    auto lista = [](const QStringList &l) {
        return Variant(QLatin1Char('{') + l.join(QLatin1Char(',')) + QLatin1Char('}'));
    };
    escrita.Add(
        QStringLiteral(
            "with v as (select * from unnest(cast(:0 as integer[]), cast(:1 as float8[]), "
            "cast(:2 as float8[]), cast(:3 as float8[]), cast(:4 as numeric[])) as v(seq, qtde, "
            "ate, atecar, total)), l as (select i.pviseq as seq, cast(coalesce(v.ate, "
            "i.pviqtdeate, 0) as numeric) * coalesce(i.pvivlven, 0) as valor, row_number() over "
            "(order by i.pviseq) as ordem from pvi i left join v on v.seq = i.pviseq where "
            "i.pvipvempparcod = :5 and i.pvipvcod = :6), f as (select coalesce(pvvlfrete, 0) as "
            "frete from pv where pvcod = :6 and pvempparcod = :5), p as (select l.seq, l.ordem, "
            "case when t.soma > 0 then trunc(f.frete * l.valor / t.soma, 2) else 0 end as parte "
            "from l cross join (select sum(valor) as soma from l) t cross join f), r as (select "
            "p.seq, p.parte + case when p.ordem = 1 then f.frete - (select sum(parte) from p) "
            "else 0 end as vl from p cross join f) update pvi set pviqtde = coalesce(v.qtde, "
            "pviqtde), pviqtdeate = coalesce(v.ate, pviqtdeate), pviqtdeatecar = "
            "coalesce(v.atecar, pviqtdeatecar), pvivltotal = coalesce(v.total, pvivltotal), "
            "pvivlfrete = r.vl from r left join v on v.seq = r.seq where pvipvempparcod = :5 and "
            "pvipvcod = :6 and pviseq = r.seq and (pviqtde, pviqtdeate, pviqtdeatecar, "
            "pvivltotal, pvivlfrete) is distinct from (coalesce(v.qtde, pviqtde), coalesce(v.ate, "
            "pviqtdeate), coalesce(v.atecar, pviqtdeatecar), round(coalesce(v.total, "
            "pvivltotal), 2), r.vl)"),
        VarArrayOf({Variant(listaSequencias), lista(quantidades), lista(atendidos), lista(cargas),
                    lista(totais), p_.Empresa, p_.Pedido}));
    escrita.Add(QStringLiteral("delete from pvplpg where pvplpgpvcod = :0"), p_.Pedido);
    for (const TParcelaGravacaoPV &parcela : p_.Parcelas)
        escrita.Add(QStringLiteral("insert into pvplpg (pvplpgpvcod, pvplpgparc, pvplpgtccod, "
                                   "pvplpgdtvenc, pvplpgv) values (:0, :1, :2, :3, :4)"),
                    VarArrayOf({p_.Pedido, parcela.Numero, parcela.TipoCobranca, parcela.Vencimento,
                                parcela.Valor}));
    if (p_.DescontoPreAutorizado > 0)
        escrita.Add(QStringLiteral("update descontopv set descpvsta = 'U' where descpvcod = :0 "),
                    p_.DescontoPreAutorizado);
    // Only a client not yet re-armed is written: two orders of one client never wait on each
    // other for it.
    escrita.Add(QStringLiteral("update cli set clibloqauto='S' where cliparcod=:0 and "
                               "clibloqauto is distinct from 'S'"),
                p_.Cliente);
    // The kept reservation of the products moves by what this order's lines hold now less what
    // they held before the save.
    AdicionaAjusteReservaPedido(escrita, p_.Empresa, p_.Pedido);
    // The mark is cleared: so is this workstation's hold on the order.
    escrita.Add(SqlLiberaEstacaoPedido(), p_.Pedido);
    transacao.ConfirmaNoLote(escrita);
    escrita.Execute();
    transacao.Confirmada();
    viagensGravacao_ = banco_.RoundTrips() - viagens;
    return resultado;
}

int TServicoGravacaoPV::CriaCarregamentoBalcao(int pedido, int empresa)
{
    try {
        TEscopoTransacao transacao;
        const int carregamento =
            RetornaValorSQL(
                QStringLiteral("insert into car (carempparcod,carcod,carsta,cartmecod,cartf,"
                               "carparcod,carveicod,carmotparcod,car_conf_cega_liberado,carobs)  "
                               "values (:0,nextval('car_carcod_seq'),'MT',null,'F',null,null,"
                               "null,'N','Carregamento Balcão') returning carcod "),
                empresa)
                .AsInteger();
        ExecutaSQL(QStringLiteral("update pv set pvcarcod=:0 where pvcod=:1"),
                   VarArrayOf({carregamento, pedido}));
        transacao.Confirmar();
        return carregamento;
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Erro ao recuperar recuperar carregamento do pedido.\r\n") +
                        e.Message());
    }
}
