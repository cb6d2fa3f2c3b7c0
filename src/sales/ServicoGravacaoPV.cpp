#include "sales/ServicoGravacaoPV.h"
#include "core/text/Valores.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/TransacaoEstacoes.h"
#include "core/validation/Documentos.h"
#include "platform/db/PgLink.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/SysUtils.h"
#include "registrations/RegistroEmEdicao.h"
#include "sales/GravacaoPVVarejo.h"
#include "sales/PVControle.h"
#include "sales/ParecerDesconto.h"
#include "sales/RegrasCabecalhoPV.h"
#include "sales/ReservaEstoque.h"
#include "sales/ServicoAutorizacaoDesconto.h"
#include "sales/TransacaoGravacaoPV.h"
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
#include <limits>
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

// The server's plans of the statements that follow: generic (planned once for the session),
// then back to the mode the save found (kept in orvalek.plano_gravacao_pv at its start).
const QString SqlPlanoGenericoPV =
    QStringLiteral("select set_config('plan_cache_mode', 'force_generic_plan', true)");
const QString SqlPlanoAnteriorPV = QStringLiteral(
    "select set_config('plan_cache_mode', current_setting('orvalek.plano_gravacao_pv'), true)");

const QString TextoIndisponivel =
    QStringLiteral("Este pedido não está mais disponível para alteração.");

// The statement's :0, :1 … renamed to the given parameters of a larger statement.
QString ComParametrosPV(const QString &sql, const QStringList &nomes)
{
    static const QRegularExpression marca(QStringLiteral(":(\\d+)"));
    QString texto;
    qsizetype inicio = 0;
    for (auto it = marca.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        texto += sql.mid(inicio, m.capturedStart() - inicio) + nomes.value(m.captured(1).toInt());
        inicio = m.capturedEnd();
    }
    return texto + sql.mid(inicio);
}

} // namespace

// Values of a statement built in pieces. Its pieces are put together in another order than
// they were made, so the parameters are named (":p0", ":p1" …: a numbered one must first appear
// in its order) and their values given in the order the statement names them.
struct TServicoGravacaoPV::ParametrosSQL
{
    QList<Variant> valores;
    QString operator()(const Variant &v)
    {
        valores << v;
        return QStringLiteral(":p%1").arg(valores.size() - 1);
    }
    // The values in the order the statement names them first (the order TParams binds them).
    Variant Valores(const QString &sql) const
    {
        static const QRegularExpression marca(QStringLiteral(":p(\\d+)"));
        QList<Variant> ordem;
        QSet<int> vistos;
        for (auto it = marca.globalMatch(sql); it.hasNext();) {
            const int k = it.next().captured(1).toInt();
            if (!vistos.contains(k)) {
                vistos.insert(k);
                ordem << valores.value(k);
            }
        }
        return Variant(ordem);
    }
};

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
    // Counter: the company's counter client, its consumer-name switch, the layout model of the
    // operation (NFC-e "65") and the states of the company and of the client.
    int ClienteBalcao = 0;
    bool ApelidoObrigatorio = false;
    QString ModeloNota;
    QString UFEmpresa;
    QString UFCliente;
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
    // Cash, debit, PIX and card payments need no credit (the desk knows only cash).
    static const QSet<QString> semCreditoBalcao = {QStringLiteral("DH"), QStringLiteral("DEB"),
                                                   QStringLiteral("PIX"), QStringLiteral("POSD"),
                                                   QStringLiteral("POSC")};
    if (p_.Balcao && (p_.AutorizadorDesconto || semCreditoBalcao.contains(l.DocumentoPedido)))
        return false;
    return p_.StatusEscolhido != QLatin1String("AP") &&
           PedidoReservaEstoque(l.StatusOperacao, p_.StatusEscolhido) && l.PrazoMedioPlano > 0 &&
           l.DocumentoPedido != QLatin1String("DH");
}

bool TServicoGravacaoPV::AplicaSaldoFlexivel(const Leituras &l) const
{
    return AplicaCredito(l) && p_.ValorDesconto > 0 && l.ProdutoCalculaFlexivel &&
           l.ClienteUsaFlexivel && l.VendedorUsaFlexivel;
}

QString TServicoGravacaoPV::TextoLimiteCredito(double disponivel) const
{
    return QStringLiteral("Valor ultrapassa o limite de crédito disponível do cliente ou o "
                          "cliente não possui nenhum limite disponível.\r\nValor:  ") +
           FormataValor(p_.Subtotal) + QStringLiteral("\r\n") + QStringLiteral("Limite: ") +
           FormataValor(disponivel) + QStringLiteral("\r\n");
}

void TServicoGravacaoPV::VerificaCredito(double disponivel) const
{
    if (p_.Subtotal > disponivel)
        throw TRecusaGravacaoPV(TextoLimiteCredito(disponivel), TRecusaGravacaoPV::alCampo,
                                QStringLiteral("pvvltotal"));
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
    // :0 company, :1 operation, :2 client.
    const int iBalcao =
        p_.Balcao
            ? lote.Add(
                  QStringLiteral(
                      "select (select conf_cli_pvvarejo from conf where confempparcod = :0), "
                      "(select conf_apel_obrig_pvvarejo from conf where confempparcod = :0), "
                      "(select laymodelo from eol join lay on eollaycod = laycod where "
                      "eolopnfcod = :1 and eolempparcod = :0 limit 1), (select munufsigla from "
                      "par join mun on parmuncod = muncod where parcod = :0), (select munufsigla "
                      "from par join mun on parmuncod = muncod where parcod = :2)"),
                  VarArrayOf({p_.Empresa, p_.Operacao, p_.Cliente}))
            : -1;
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
    if (iBalcao >= 0) {
        l->ClienteBalcao = int(Numero(lote.Value(iBalcao, 0)));
        l->ApelidoObrigatorio = Sim(lote.Value(iBalcao, 1));
        l->ModeloNota = Texto(lote.Value(iBalcao, 2));
        l->UFEmpresa = Texto(lote.Value(iBalcao, 3));
        l->UFCliente = Texto(lote.Value(iBalcao, 4));
    }

    // The checks, in their order: the first failure stops the save.
    if (!p_.Balcao)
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
    const bool orcamento = p_.StatusEscolhido == QLatin1String("AP");
    // The counter asks whether to request an authorisation for an order above the credit when
    // discount requests are configured; the desk refuses it.
    QString perguntaCredito;
    if (AplicaCredito(*l)) {
        if (p_.Balcao && p_.UsaSolicitacaoDesconto && p_.Subtotal > l->CreditoDisponivel)
            perguntaCredito =
                QStringLiteral("Valor do pedido ultrapassa o limite de crédito disponivel para "
                               "esse cliente.\r\nValor do pedido: ") +
                FormataValor(p_.Subtotal) + QStringLiteral("\r\n") +
                QStringLiteral("Valor limite de crédito: ") + FormataValor(l->CreditoDisponivel) +
                QStringLiteral("\r\n") +
                QStringLiteral("Deseja requisitar autorização para esse pedido?");
        else
            VerificaCredito(l->CreditoDisponivel);
        if (AplicaSaldoFlexivel(*l))
            VerificaSaldoFlexivel(l->SaldoFlexivel, l->DescontoGravado);
    }
    // The counter checks the consumer and the index only for an order.
    const bool consumidor = !p_.Balcao || !orcamento;
    if (p_.Balcao && consumidor && p_.Cliente == l->ClienteBalcao && l->ApelidoObrigatorio)
        exige(!p_.NomeConsumidor.trimmed().isEmpty(),
              QStringLiteral("É necessário informar o Consumidor Final."), "pvnomecliente");
    exige(!consumidor || p_.CnpjCpfConsumidor.trimmed().isEmpty() ||
              ValidaCPFCNPJ(p_.CnpjCpfConsumidor, QLatin1Char('A')),
          QStringLiteral("CNPJ/CPF - Consumidor Final Inválido."), "pvecfcpf");
    if (consumidor && p_.Indice > 0 && l->StatusOperacao != QLatin1String("G")) {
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
    // The counter's NFC-e goes only to a client of the company's state.
    if (p_.Balcao && l->ModeloNota == QLatin1String("65") && l->UFEmpresa != l->UFCliente)
        throw TRecusaGravacaoPV(
            QStringLiteral("UF do cliente diferente da UF da empresa para emissão de NFCe."));

    // The questions the transaction would ask, asked now.
    perguntas_ = TPerguntasGravacaoPV();
    if (!perguntaCredito.isEmpty()) {
        perguntas_.LimiteCredito = perguntaCredito;
        perguntas_.RecusaLimiteCredito = TextoLimiteCredito(l->CreditoDisponivel);
    }
    const QString &tipo = l->TipoOperacao;
    if (!p_.Balcao && !orcamento && l->ValorMinimoDesk &&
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
    EnsaiaUmaVezNaSessao();
    return perguntas_;
}

namespace {

// A key no row holds: codes come from sequences and never reach it.
constexpr int SemRegistro = std::numeric_limits<int>::max();

const char *PropriedadeEnsaio(bool balcao)
{
    return balcao ? "orvalekEnsaioGravacaoPVBalcao" : "orvalekEnsaioGravacaoPV";
}

} // namespace

bool TServicoGravacaoPV::GravacaoEnsaiada(TDatabase &banco, bool balcao)
{
    if (!banco.Connected())
        return false;
    const QVariant sessao = banco.property(PropriedadeEnsaio(balcao));
    return sessao.isValid() && sessao.toInt() == PQbackendPID(banco.Handle());
}

void TServicoGravacaoPV::Ensaiar()
{
    if (!verificado_)
        throw Exception(QStringLiteral("Verifique o pedido antes de gravá-lo."));
    if (banco_.InTransaction())
        return;
    // The same order, statement for statement, on keys no row holds; what would write rows of
    // their own (the instalments, a pending line write, a discount request) is left out.
    TServicoGravacaoPV ensaio(*this);
    ensaio.ensaio_ = true;
    ensaio.escritasPendentes_ = nullptr;
    ensaio.perguntas_.ValorMinimo.clear();
    ensaio.perguntas_.LimiteCredito.clear();
    TPedidoGravacaoPV &p = ensaio.p_;
    p.Pedido = SemRegistro;
    p.Cliente = SemRegistro;
    p.Vendedor = SemRegistro;
    for (TItemGravacaoPV &i : p.Itens)
        i.Produto = SemRegistro;
    for (auto &[sequencia, linha] : p.LinhasCapturadas)
        linha.Produto = SemRegistro;
    p.Parcelas.clear();
    if (p.DescontoPreAutorizado > 0)
        p.DescontoPreAutorizado = SemRegistro;
    ensaio.GravarUmaVez({}, nullptr);
    banco_.setProperty(PropriedadeEnsaio(p_.Balcao), PQbackendPID(banco_.Handle()));
}

void TServicoGravacaoPV::EnsaiaUmaVezNaSessao()
{
    if (banco_.InTransaction() || GravacaoEnsaiada(banco_, p_.Balcao))
        return;
    try {
        Ensaiar();
    } catch (const Exception &e) {
        // Only the first save's speed depends on it: the save itself goes on as it would.
        qWarning("Ensaio da gravação do pedido: %s", qUtf8Printable(e.Message()));
    }
}

QStringList TServicoGravacaoPV::ColunasConferidas()
{
    return {
        QStringLiteral("pvsta"),     QStringLiteral("pvcliparcod"), QStringLiteral("pvrcaparcod"),
        QStringLiteral("pvopnfcod"), QStringLiteral("pvplpgcod"),   QStringLiteral("pvtccod"),
        QStringLiteral("pvvltotal"), QStringLiteral("pvvlfrete"),   QStringLiteral("pvvlseguro"),
        QStringLiteral("pvvldesc"),  QStringLiteral("pvindice")};
}

QString TServicoGravacaoPV::SqlLinhasAlteradas(ParametrosSQL &parametro) const
{
    // Every line as handed in, matched by sequence with the lines stored now: one missing on
    // either side, or another product, packaging, quantity or sale value, is a change.
    QStringList sequencias, produtos, embalagens, quantidades, valores;
    for (const TItemGravacaoPV &i : p_.Itens) {
        sequencias << QString::number(i.Sequencia);
        produtos << QString::number(i.Produto);
        embalagens << QString::number(i.Embalagem);
        quantidades << NumeroSQL(i.Quantidade);
        valores << NumeroSQL(i.ValorVenda);
    }
    auto lista = [](const QStringList &l) {
        return Variant(QLatin1Char('{') + l.join(QLatin1Char(',')) + QLatin1Char('}'));
    };
    const QString empresa = parametro(p_.Empresa);
    const QString pedido = parametro(p_.Pedido);
    return QStringLiteral("exists (select 1 from (select pviseq, pviprocod, pviuvecod, pviqtde, "
                          "pvivlven from pvi where pvipvempparcod = ") +
           empresa + QStringLiteral(" and pvipvcod = ") + pedido +
           QStringLiteral(") i full join unnest(cast(") + parametro(lista(sequencias)) +
           QStringLiteral(" as integer[]), cast(") + parametro(lista(produtos)) +
           QStringLiteral(" as integer[]), cast(") + parametro(lista(embalagens)) +
           QStringLiteral(" as integer[]), cast(") + parametro(lista(quantidades)) +
           QStringLiteral(" as float8[]), cast(") + parametro(lista(valores)) +
           QStringLiteral(" as float8[])) as c(seq, pro, uve, qtde, vlven) on c.seq = i.pviseq "
                          "where i.pviseq is null or c.seq is null or coalesce(i.pviprocod, 0) "
                          "<> c.pro or coalesce(i.pviuvecod, 0) <> c.uve or "
                          "abs(cast(coalesce(i.pviqtde, 0) as float8) - c.qtde) > 0.00005 or "
                          "abs(cast(coalesce(i.pvivlven, 0) as float8) - c.vlven) > 0.00005)");
}

QString TServicoGravacaoPV::SqlCabecalhoAlterado(ParametrosSQL &parametro) const
{
    // The compared columns this workstation loaded: a null on either side must be null on both;
    // the status compared as text, the codes and values to the cent.
    QStringList diferencas;
    for (const QString &coluna : ColunasConferidas()) {
        const auto c = p_.CabecalhoCarregado.find(coluna);
        if (c == p_.CabecalhoCarregado.end())
            continue;
        const Variant &antes = c->second;
        if (antes.IsNull() || antes.IsEmpty())
            diferencas << coluna + QStringLiteral(" is not null");
        else if (coluna == QLatin1String("pvsta"))
            diferencas << QStringLiteral("coalesce(trim(cast(") + coluna +
                              QStringLiteral(" as text)) <> cast(") +
                              parametro(antes.AsString().trimmed()) +
                              QStringLiteral(" as text), true)");
        else
            diferencas << QStringLiteral("coalesce(abs(cast(") + coluna +
                              QStringLiteral(" as float8) - cast(") + parametro(antes.AsFloat()) +
                              QStringLiteral(" as float8)) >= 0.005, true)");
    }
    if (diferencas.isEmpty())
        return QStringLiteral("false");
    const QString pedido = parametro(p_.Pedido);
    const QString empresa = parametro(p_.Empresa);
    return QStringLiteral("exists (select 1 from pv where pvcod = ") + pedido +
           QStringLiteral(" and pvempparcod = ") + empresa + QStringLiteral(" and (") +
           diferencas.join(QStringLiteral(" or ")) + QStringLiteral("))");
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
    if (!perguntas_.LimiteCredito.isEmpty() && !respostas.RequisitarAutorizacao)
        throw TRecusaGravacaoPV(perguntas_.RecusaLimiteCredito, TRecusaGravacaoPV::alCampo,
                                QStringLiteral("pvvltotal"));
    // The credit the user asked an authorisation for is not checked again: the request blocks
    // the order instead.
    const bool requisitaCredito =
        !perguntas_.LimiteCredito.isEmpty() && respostas.RequisitarAutorizacao;

    const quint64 viagens = banco_.RoundTrips();
    const std::vector<int> produtos = Produtos();
    const bool credito = AplicaCredito(l) && !requisitaCredito;
    const bool flexivel = AplicaSaldoFlexivel(l);
    const bool contabil = l.StatusOperacao == QLatin1String("C");
    const bool requisita = respostas.RequisitarDesconto && !perguntas_.ValorMinimo.isEmpty();

    TTransacaoGravacao transacao(banco_, dono ? dono : this);

    // The whole save in one batch: the begin, the locks in the program's order up to the seller
    // (the order, its lines, the client, the seller), the checks under them, the stock cut on the
    // server, the writes of the order, then the stock rows' locks by product, the cut again under
    // them (the lines and totals written again only when it differs), the kept reservation's
    // adjustment and the commit. The stock rows of a product are what every workstation selling
    // it waits on: they are held only for what needs them. A check that fails under the locks
    // raises on the server (f_recusa_gravacao_pv), so nothing sent behind it runs.
    TCommandBatch lote(banco_);
    transacao.Inicia(lote);
    // Everything the save runs from its locks to its commit reads and writes rows by key (the
    // order, its lines, the client, the seller, the stock rows of its products): the server plans
    // it once for the session (generic plans) instead of again at every save, which cost more
    // than the statements' runs and, under the locks, made the other workstations saving the
    // same products wait for the planning. The caller's mode is back before the commit.
    lote.Add(QStringLiteral("select set_config('orvalek.plano_gravacao_pv', "
                            "current_setting('plan_cache_mode'), true)"));
    lote.Add(SqlPlanoGenericoPV);
    if (ensaio_)
        lote.Add(QStringLiteral("select set_config('orvalek.ensaio_gravacao_pv', 'S', true)"));
    TTravasPedido travas;
    travas.Empresa = p_.Empresa;
    travas.Pedidos = {p_.Pedido};
    travas.Linhas = true;
    // The client's row when the credit check applies, and whenever the save re-arms its
    // automatic block (only a client not yet re-armed is written: two orders of one client
    // never wait on each other for it otherwise).
    if (credito)
        travas.Clientes = {p_.Cliente};
    else if (!p_.Balcao)
        travas.ClientesARearmar = {p_.Cliente};
    if (flexivel)
        travas.Vendedores = {p_.Vendedor};
    travas.Produtos = produtos;
    // Also the products of the lines stored then (after the writes of the order, which never
    // change a line's product), whose share the adjustment below may move.
    travas.ProdutosDosPedidos = true;
    travas.AdicionaAntesDoEstoque(lote);
    // What this order's lines hold of the kept reservation (est.estqtderes) before the save, by
    // product, read from the order's rows locked above: every writer of an order's lines keeps
    // that value in step under the stock rows' locks, so the other orders' reservation is the
    // kept value less this share. Kept to the end of the transaction for the cut and for the
    // adjustment that the writes send.
    AdicionaGuardaReservaPedido(lote, p_.Empresa, p_.Pedido);
    // The screen's pending line writes, under the locks and before the checks and the cut. Their
    // refusal (a line another workstation changed) is the client's: the batch is read up to here
    // first, so that nothing behind a refused write can be committed.
    const int antesPendentes = lote.Count();
    if (escritasPendentes_)
        escritasPendentes_(lote);
    const bool pendentes = lote.Count() > antesPendentes;

    // Checked again on the rows now locked: the status, an order another workstation changed
    // since this one loaded or last wrote it, the client's available credit (with this order's
    // own attended total added back) and the seller's flexible balance.
    {
        ParametrosSQL parametro;
        QStringList motivos;
        const QString pedido = parametro(p_.Pedido);
        const QString empresa = parametro(p_.Empresa);
        QString recusados = QStringLiteral("'EX','FT'");
        if (!p_.AlterarPedidoMapeado)
            recusados += QStringLiteral(",'MP'");
        // The counter cash register took the order meanwhile.
        if (p_.Balcao)
            motivos << QStringLiteral("when s.sta = 'CX' then 'caixa'");
        motivos << QStringLiteral("when s.sta is null") +
                       (p_.Inserindo
                            ? QString()
                            : QStringLiteral(" or s.sta in (") + recusados + QStringLiteral(")")) +
                       QStringLiteral(" then 'indisponivel'");
        if (!p_.Inserindo)
            motivos << QStringLiteral("when ") + SqlLinhasAlteradas(parametro) +
                           QStringLiteral(" or ") + SqlCabecalhoAlterado(parametro) +
                           QStringLiteral(" then 'alterado'");
        QString origem = QStringLiteral(" from (select (select trim(cast(pvsta as text)) from pv "
                                        "where pvcod = ") +
                         pedido + QStringLiteral(" and pvempparcod = ") + empresa +
                         QStringLiteral(") as sta) s");
        // The values the messages show: the available credit, the flexible balance and the
        // stored discount (null when not checked).
        QStringList valores = {QStringLiteral("null"), QStringLiteral("null"),
                               QStringLiteral("null")};
        if (credito) {
            // SqlCreditoDisponivel with its own parameters.
            const QString sql =
                ComParametrosPV(SqlCreditoDisponivel, {empresa, parametro(p_.Cliente), pedido});
            origem += QStringLiteral(" cross join (select cast((") + sql +
                      QStringLiteral(") as float8) as disp offset 0) c");
            motivos << QStringLiteral("when cast(") + parametro(p_.Subtotal) +
                           QStringLiteral(" as float8) > c.disp then 'credito'");
            valores[0] = QStringLiteral("c.disp");
        }
        if (flexivel) {
            origem += QStringLiteral(" cross join (select cast(coalesce((select dc_saldo from "
                                     "f_calc_debcred(null, ") +
                      parametro(p_.Vendedor) +
                      QStringLiteral(", null, null, null)), 0) as float8) as saldo, "
                                     "cast(coalesce((select pvvldesc from pv where pvcod = ") +
                      pedido + QStringLiteral(" and pvempparcod = ") + empresa +
                      QStringLiteral("), 0) as float8) as desconto offset 0) f");
            motivos << QStringLiteral("when f.saldo + f.desconto - cast(") +
                           parametro(p_.ValorDesconto) +
                           QStringLiteral(" as float8) < 0 then 'flexivel'");
            valores[1] = QStringLiteral("f.saldo");
            valores[2] = QStringLiteral("f.desconto");
        }
        const QString sql = QStringLiteral("select f_recusa_gravacao_pv(case ") +
                            motivos.join(QLatin1Char(' ')) + QStringLiteral(" end, cast(array[") +
                            valores.join(QLatin1Char(',')) + QStringLiteral("] as float8[]))") +
                            origem;
        lote.Add(sql, parametro.Valores(sql));
    }

    // The stock cut, line by line from each product's pool of free stock, on the server: its
    // result goes back to the client and stays in the transaction for the writes below.
    // The counter's lines are written as they are typed: what they attend as stored is held,
    // unless a stored quotation is now approved.
    const bool mantemAnterior =
        p_.Balcao
            ? !(p_.StatusInicial == QLatin1String("AP") && p_.StatusEscolhido != p_.StatusInicial)
            : !p_.PedidoNovo && p_.StatusInicial != QLatin1String("AP") &&
                  p_.StatusEscolhido == p_.StatusInicial;
    QStringList sequencias, produtosLinhas, embalagens, quantidades, anteriores, valoresVenda;
    for (const TItemGravacaoPV &i : p_.Itens) {
        double anterior = 0;
        if (mantemAnterior) {
            const auto c = p_.LinhasCapturadas.find(i.Sequencia);
            if (c != p_.LinhasCapturadas.end() && c->second.Produto == i.Produto &&
                c->second.Embalagem == i.Embalagem)
                anterior = c->second.Atendido;
        }
        sequencias << QString::number(i.Sequencia);
        produtosLinhas << QString::number(i.Produto);
        embalagens << QString::number(i.Embalagem);
        quantidades << NumeroSQL(i.Quantidade);
        anteriores << NumeroSQL(anterior);
        valoresVenda << NumeroSQL(i.ValorVenda);
    }
    auto lista = [](const QStringList &l) {
        return Variant(QLatin1Char('{') + l.join(QLatin1Char(',')) + QLatin1Char('}'));
    };
    const bool trava = contabil ? l.TravaEstoqueContabil : l.TravaEstoque;
    const QString sqlCorte =
        QStringLiteral("select f_corte_estoque_pv(:0, :1, :2, :3, cast(:4 as integer[]), cast(:5 "
                       "as integer[]), cast(:6 as integer[]), cast(:7 as float8[]), cast(:8 as "
                       "float8[]), cast(:9 as float8[]), cast(:10 as float8), cast(:11 as "
                       "float8))");
    const Variant valoresCorte =
        VarArrayOf({p_.Empresa, p_.Cliente, contabil, trava, lista(sequencias),
                    lista(produtosLinhas), lista(embalagens), lista(quantidades), lista(anteriores),
                    lista(valoresVenda), p_.ValorFrete, p_.ValorSeguro});
    // First on the stock as committed now, for the writes of the order; made again under the
    // stock rows' locks below, which decides.
    lote.Add(sqlCorte, valoresCorte);
    lote.Add(QStringLiteral("select set_config('orvalek.corte_pv_previo', "
                            "current_setting('orvalek.corte_pv'), true)"));
    int iRequisicaoPedido = -1;
    int iRequisicaoItem = -1;
    if (p_.UsaSolicitacaoDesconto) {
        iRequisicaoPedido =
            lote.Add(TServicoAutorizacaoDesconto::SqlRequisicaoPendentePedido(), p_.Pedido);
        iRequisicaoItem =
            lote.Add(TServicoAutorizacaoDesconto::SqlRequisicaoPendenteItem(), p_.Pedido);
    }

    // What the client decides, from the answers it has.
    TResultadoGravacaoPV resultado;
    double somaPedido = 0;
    for (const TItemGravacaoPV &i : p_.Itens)
        somaPedido += i.Quantidade * i.ValorVenda;
    resultado.ValorTotal = somaPedido + p_.ValorFrete;
    resultado.Status = perguntas_.BloqueioSeparacao && respostas.BloquearSeparacao
                           ? QStringLiteral("AB")
                           : p_.StatusEscolhido;
    resultado.Situacao = SituacaoPVParaTexto(SituacaoPorStatusPV(resultado.Status));

    auto le = [&] {
        try {
            lote.Read();
        } catch (const EDatabaseError &e) {
            if (e.SqlState() == QLatin1String("OV001"))
                Recusa(e.Message());
            throw;
        }
    };
    // The minimum-value request the user asked for runs inside the transaction, between the
    // checks and the writes (the shared connection's routine): the batch is read up to here.
    if (pendentes || requisita || requisitaCredito)
        le();
    if ((requisita || requisitaCredito) && &banco_ != &dbvux())
        throw Exception(QStringLiteral("A requisição de desconto usa a conexão principal."));
    if (requisita)
        TServicoAutorizacaoDesconto::RequisitarDescontoPedido(p_.Pedido, 0, 0, l.ValorMinimo,
                                                              p_.TotalExibido);
    // The counter's request for the credit: the required minimum is the available credit, the
    // requested one the order's value.
    if (requisitaCredito)
        TServicoAutorizacaoDesconto::RequisitarDescontoPedido(p_.Pedido, p_.MediaDescontoFlexivel,
                                                              0, l.CreditoDisponivel, p_.Subtotal);

    // The header, each line by its key with its share of the freight, the instalments, the
    // consumed pre-authorised discount, the client's automatic block and the kept reservation of
    // the products, then the commit. A write the server refuses leaves the rest and the commit
    // unrun: the error reaches the caller and the rollback undoes the save.
    ParametrosSQL parametro;
    QStringList atribuicoes;
    auto atribui = [&](const QString &coluna, const Variant &v) {
        const QString p = parametro(v);
        atribuicoes << coluna + QStringLiteral(" = ") + p;
    };
    // The attended totals, from the cut kept in the transaction.
    const QString corte = QStringLiteral("cast(current_setting('orvalek.corte_pv') as json)");
    atribui(QStringLiteral("pvsta"), resultado.Status);
    atribui(QStringLiteral("pvsit"), resultado.Situacao);
    atribui(QStringLiteral("pvvltotal"), resultado.ValorTotal);
    atribuicoes << QStringLiteral("pvvltotalate = cast(") + corte +
                       QStringLiteral("->>'ate' as numeric)")
                << QStringLiteral("pvvltotalatecar = cast(") + corte +
                       QStringLiteral("->>'car' as numeric)");
    // The first alteration is stamped once; the user's own in-use mark is cleared.
    const QString usuario = parametro(p_.Usuario);
    atribuicoes << QStringLiteral("pvaltusuparcod = case when coalesce(pvaltusuparcod,0) > 0 then "
                                  "pvaltusuparcod else ") +
                       usuario + QStringLiteral(" end")
                << QStringLiteral("pvalthorario = case when coalesce(pvaltusuparcod,0) > 0 then "
                                  "pvalthorario else now() end")
                << QStringLiteral("pvusuparcodalterando = case when pvusuparcodalterando = ") +
                       usuario + QStringLiteral(" then 0 else pvusuparcodalterando end");
    // Blocked while a discount request of the order or of one of its lines is open.
    if (p_.UsaSolicitacaoDesconto) {
        auto existe = [&](const QString &sql) {
            return QStringLiteral("exists (") + ComParametrosPV(sql, {parametro(p_.Pedido)}) +
                   QStringLiteral(")");
        };
        atribuicoes
            << QStringLiteral("pvbloq = case when ") +
                   (requisita || requisitaCredito
                        ? QStringLiteral("true")
                        : existe(TServicoAutorizacaoDesconto::SqlRequisicaoPendentePedido()) +
                              QStringLiteral(" or ") +
                              existe(TServicoAutorizacaoDesconto::SqlRequisicaoPendenteItem())) +
                   QStringLiteral(" then 'S' else 'N' end");
    }
    if (p_.Vendedor > 0)
        // The seller's supervisor, NULL when he has none.
        atribuicoes << QStringLiteral("pvsupparcod = (select rcasupparcod from rca where "
                                      "rcaparcod = ") +
                           parametro(p_.Vendedor) + QStringLiteral(")");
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
    // The order's row is locked and was found above: the update always finds it.
    const QString atualizacao = QStringLiteral("update pv set ") +
                                atribuicoes.join(QStringLiteral(", ")) +
                                QStringLiteral(" where pvcod = ") + pedido +
                                QStringLiteral(" and pvempparcod = ") + empresa;
    lote.Add(atualizacao, parametro.Valores(atualizacao));
    // The lines in one statement, each by its key (company, order, sequence; locked above),
    // written only when the save changes them, with the order's freight spread over them as
    // f_ratear_frete_pedido spreads it (by attended value, cut to cents, the rest on the first
    // line): after the header, whose freight it reads, and one row version per line.
    const QString sqlLinhas = QStringLiteral(
        "with v as (select cast(x->>0 as integer) as seq, cast(x->>1 as float8) as qtde, "
        "cast(x->>2 as float8) as ate, cast(x->>3 as float8) as atecar, cast(x->>4 as "
        "numeric) as total from json_array_elements(cast(current_setting('orvalek.corte_pv') "
        "as json)->'itens') x), l as (select i.pviseq as seq, cast(coalesce(v.ate, "
        "i.pviqtdeate, 0) as numeric) * coalesce(i.pvivlven, 0) as valor, row_number() over "
        "(order by i.pviseq) as ordem from pvi i left join v on v.seq = i.pviseq where "
        "i.pvipvempparcod = :0 and i.pvipvcod = :1), f as (select coalesce(pvvlfrete, 0) as "
        "frete from pv where pvcod = :1 and pvempparcod = :0), p as (select l.seq, l.ordem, "
        "case when t.soma > 0 then trunc(f.frete * l.valor / t.soma, 2) else 0 end as parte "
        "from l cross join (select sum(valor) as soma from l) t cross join f), r as (select "
        "p.seq, p.parte + case when p.ordem = 1 then f.frete - (select sum(parte) from p) "
        "else 0 end as vl from p cross join f) update pvi set pviqtde = coalesce(v.qtde, "
        "pviqtde), pviqtdeate = coalesce(v.ate, pviqtdeate), pviqtdeatecar = "
        "coalesce(v.atecar, pviqtdeatecar), pvivltotal = coalesce(v.total, pvivltotal), "
        "pvivlfrete = r.vl from r left join v on v.seq = r.seq where pvipvempparcod = :0 and "
        "pvipvcod = :1 and pviseq = r.seq and (pviqtde, pviqtdeate, pviqtdeatecar, "
        "pvivltotal, pvivlfrete) is distinct from (coalesce(v.qtde, pviqtde), coalesce(v.ate, "
        "pviqtdeate), coalesce(v.atecar, pviqtdeatecar), round(coalesce(v.total, "
        "pvivltotal), 2), r.vl)");
    lote.Add(sqlLinhas, VarArrayOf({p_.Empresa, p_.Pedido}));
    // Every line's copy of the commissions in force (SqlComissoesProdutosPV) for the
    // representatives and collection type the header now holds; an order, not a quotation
    // ("AP"). A line is written only when its copy changes (an empty copy reads as none, as a
    // missing rule does).
    if (p_.StatusEscolhido != QLatin1String("AP")) {
        const QString doPedido = QStringLiteral(" from pv where pvcod = ") + pedido +
                                 QStringLiteral(" and pvempparcod = ") + empresa + QLatin1Char(')');
        const QString comissoes = ComParametrosPV(
            SqlComissoesProdutosPV(),
            {QStringLiteral("array(select distinct pviprocod from pvi where pvipvempparcod = ") +
                 empresa + QStringLiteral(" and pvipvcod = ") + pedido + QLatin1Char(')'),
             empresa, QStringLiteral("(select pvrcaparcod") + doPedido,
             QStringLiteral("(select pvrcaaltparcod") + doPedido,
             QStringLiteral("(select pvtccod") + doPedido});
        QStringList atribuicoes, colunas, copias;
        for (const QString &c : ColunasComissaoPV()) {
            atribuicoes << c + QStringLiteral(" = c.") + c;
            colunas << QStringLiteral("coalesce(pvi.") + c + QStringLiteral(", 0)");
            copias << QStringLiteral("c.") + c;
        }
        const QString sql =
            QStringLiteral("update pvi set ") + atribuicoes.join(QStringLiteral(", ")) +
            QStringLiteral(" from (") + comissoes + QStringLiteral(") c where pvipvempparcod = ") +
            empresa + QStringLiteral(" and pvipvcod = ") + pedido +
            QStringLiteral(" and pviprocod = c.p and (") + colunas.join(QStringLiteral(", ")) +
            QStringLiteral(") is distinct from (") + copias.join(QStringLiteral(", ")) +
            QLatin1Char(')');
        lote.Add(sql, parametro.Valores(sql));
    }
    if (!p_.Balcao)
        lote.Add(QStringLiteral("delete from pvplpg where pvplpgpvcod = :0"), p_.Pedido);
    for (const TParcelaGravacaoPV &parcela : p_.Parcelas)
        lote.Add(QStringLiteral("insert into pvplpg (pvplpgpvcod, pvplpgparc, pvplpgtccod, "
                                "pvplpgdtvenc, pvplpgv) values (:0, :1, :2, :3, :4)"),
                 VarArrayOf({p_.Pedido, parcela.Numero, parcela.TipoCobranca, parcela.Vencimento,
                             parcela.Valor}));
    if (p_.DescontoPreAutorizado > 0)
        lote.Add(QStringLiteral("update descontopv set descpvsta = 'U' where descpvcod = :0 "),
                 p_.DescontoPreAutorizado);
    // Only a client not yet re-armed is written: two orders of one client never wait on each
    // other for it.
    if (!p_.Balcao)
        lote.Add(QStringLiteral("update cli set clibloqauto='S' where cliparcod=:0 and "
                                "clibloqauto is distinct from 'S'"),
                 p_.Cliente);
    // The counter loading of a counter order approved without one, in this transaction (the
    // counter by the status chosen, the desk by the status saved).
    const bool carregamento =
        p_.Canal == QLatin1String("BL") &&
        (p_.Balcao ? p_.StatusEscolhido : resultado.Status) == QLatin1String("AA");
    const int iCarregamento =
        carregamento
            ? lote.Add(
                  SqlCarregamentoBalcao(),
                  VarArrayOf({p_.Balcao ? Variant(QStringLiteral("CARREGAMENTO VIA PEDIDO BALCAO"))
                                        : Variant::Null(),
                              p_.Balcao ? p_.Usuario : 0, p_.Empresa, p_.Pedido}))
            : -1;
    // The counter order goes to separation in the same transaction, unless blocked by a
    // discount request (a quotation or an order at the cash register stays).
    const bool separa = p_.Balcao && p_.StatusEscolhido != QLatin1String("AP") &&
                        p_.StatusEscolhido != QLatin1String("FT") &&
                        p_.StatusEscolhido != QLatin1String("CX");
    const int iSeparacao =
        separa ? lote.Add(QStringLiteral("with u as (update pv set pvaltusuparcod = :0, "
                                         "pvalthorario = now(), pvsta = 'MP' where pvcod = :1 and "
                                         "pvempparcod = :2 and coalesce(pvbloq, 'N') <> 'S' and "
                                         "pvsta not in ('AP','FT','CX') returning 1) select "
                                         "count(*) from u"),
                          VarArrayOf({p_.Usuario, p_.Pedido, p_.Empresa}))
               : -1;
    // The stock rows, last in the lock order; from here to the commit only what needs them.
    travas.AdicionaEstoque(lote);
    // The cut under those locks: the stock another workstation's save committed meanwhile counts.
    // When it differs from the first, the lines and the attended totals are written again (the
    // statements run but write nothing when it does not).
    const int iCorte = lote.Add(sqlCorte, valoresCorte);
    const QString corteMudou = QStringLiteral(
        "current_setting('orvalek.corte_pv') <> current_setting('orvalek.corte_pv_previo')");
    lote.Add(QStringLiteral("update pv set pvvltotalate = cast(") + corte +
                 QStringLiteral("->>'ate' as numeric), pvvltotalatecar = cast(") + corte +
                 QStringLiteral("->>'car' as numeric) where pvcod = :0 and pvempparcod = :1 and ") +
                 corteMudou,
             VarArrayOf({p_.Pedido, p_.Empresa}));
    lote.Add(sqlLinhas + QStringLiteral(" and ") + corteMudou, VarArrayOf({p_.Empresa, p_.Pedido}));
    // The kept reservation of the products moves by what this order's lines hold now less what
    // they held before the save.
    AdicionaAjusteReservaPedido(lote, p_.Empresa, p_.Pedido, false);
    lote.Add(SqlPlanoAnteriorPV);
    // The mark is cleared: so is this workstation's hold on the order.
    lote.Add(SqlLiberaEstacaoPedido(), p_.Pedido);
    if (ensaio_) {
        // A transaction id is given at the first row written or locked.
        const int iTransacao =
            lote.Add(QStringLiteral("select pg_current_xact_id_if_assigned()::text"));
        lote.Add(QStringLiteral("rollback"));
        le();
        if (!lote.Value(iTransacao).IsNull())
            throw Exception(QStringLiteral("O ensaio da gravação do pedido travou ou escreveu "
                                           "registros."));
        return resultado;
    }
    transacao.ConfirmaNoLote(lote);
    le();
    transacao.Confirmada();
    viagensGravacao_ = banco_.RoundTrips() - viagens;

    // The cut as the server made it.
    const QJsonObject cortado =
        QJsonDocument::fromJson(Texto(lote.Value(iCorte)).toUtf8()).object();
    for (const QJsonValue &v : cortado.value(QLatin1String("itens")).toArray()) {
        const QJsonArray i = v.toArray();
        resultado.Itens.push_back({i.at(0).toInt(), i.at(1).toDouble(), i.at(2).toDouble(),
                                   i.at(3).toDouble(), i.at(5).toBool()});
    }
    resultado.ValorTotalAtendido = cortado.value(QLatin1String("ate")).toDouble();
    resultado.ValorTotalAtendidoCarga = cortado.value(QLatin1String("car")).toDouble();
    if (cortado.value(QLatin1String("cortou")).toBool())
        resultado.AvisoRestricao = AvisoRestricaoVenda();
    if (iCarregamento >= 0) {
        resultado.Carregamento = int(Numero(lote.Value(iCarregamento, 0)));
        resultado.NumeroCarregamento = int(Numero(lote.Value(iCarregamento, 1)));
    }
    if (p_.Balcao && p_.StatusEscolhido == QLatin1String("CX"))
        resultado.AvisoSeparacao = QStringLiteral("Pedido já está no caixa!");
    if (iSeparacao >= 0) {
        resultado.EnviadoSeparacao = Numero(lote.Value(iSeparacao)) > 0;
        if (!resultado.EnviadoSeparacao)
            resultado.AvisoSeparacao =
                QStringLiteral("Pedido pendente de autorização de desconto!");
    }
    if (p_.UsaSolicitacaoDesconto) {
        const bool aberta = Numero(lote.Value(iRequisicaoPedido)) > 0 ||
                            Numero(lote.Value(iRequisicaoItem)) > 0 || requisita ||
                            requisitaCredito;
        resultado.Bloqueio = aberta ? QStringLiteral("S") : QStringLiteral("N");
        if (aberta)
            resultado.AvisoBloqueio = AvisoBloqueioDesconto();
    }
    return resultado;
}

void TServicoGravacaoPV::Recusa(const QString &mensagem) const
{
    // "<reason>;<value>;…" from f_recusa_gravacao_pv.
    const QStringList partes = mensagem.trimmed().split(QLatin1Char(';'));
    const QString motivo = partes.value(0);
    auto valor = [&](int k) { return partes.value(k).toDouble(); };
    if (motivo == QLatin1String("indisponivel"))
        throw TRecusaGravacaoPV(TextoIndisponivel);
    if (motivo == QLatin1String("caixa"))
        throw TRecusaGravacaoPV(QStringLiteral("Pedido já está no caixa!"));
    if (motivo == QLatin1String("alterado"))
        throw TRecusaGravacaoPV(TUpdateSQL::RecordChangedMessage());
    if (motivo == QLatin1String("credito"))
        VerificaCredito(valor(1));
    if (motivo == QLatin1String("flexivel"))
        VerificaSaldoFlexivel(valor(2), valor(3));
}

QString TServicoGravacaoPV::SqlCarregamentoBalcao()
{
    // Inserted only for an order of the company without a loading (its row is locked by the
    // save, or by this statement's update): saving again never gives it a second one. carnum
    // comes from the company's series (car's insert trigger).
    return QStringLiteral(
        "with novo as (insert into car (carempparcod, carcod, carsta, cartmecod, cartf, "
        "carparcod, carveicod, carmotparcod, car_conf_cega_liberado, carobs, caracao, "
        "carcadusuparcod, carcadhorario) select pvempparcod, nextval('car_carcod_seq'), 'MT', "
        "null, 'F', null, null, null, 'N', 'Carregamento Balcão', cast(:0 as varchar), "
        "nullif(cast(:1 as integer), 0), now() from pv where pvempparcod = :2 and pvcod = :3 and "
        "coalesce(pvcarcod, 0) = 0 returning carcod, carnum), u as (update pv set pvcarcod = "
        "novo.carcod from novo where pv.pvempparcod = :2 and pv.pvcod = :3 returning 1) select "
        "coalesce((select carcod from novo), (select nullif(pvcarcod, 0) from pv where "
        "pvempparcod = :2 and pvcod = :3)), coalesce((select carnum from novo), (select carnum "
        "from car join pv on carcod = pvcarcod and carempparcod = pvempparcod where pvempparcod = "
        ":2 and pvcod = :3))");
}

int TServicoGravacaoPV::CriaCarregamentoBalcao(int pedido, int empresa, int usuario,
                                               const QString &acao)
{
    try {
        // Joins the transaction open on the shared connection (its owner ends it).
        TEscopoTransacao transacao;
        const Variant v = RetornaValorSQL(
            SqlCarregamentoBalcao(), VarArrayOf({acao.isEmpty() ? Variant::Null() : Variant(acao),
                                                 usuario, empresa, pedido}));
        const Variant codigo = v.IsArray() ? v[0] : v;
        if (codigo.IsNull() || codigo.IsEmpty() || codigo.AsInteger() <= 0)
            throw Exception(QStringLiteral("Pedido não encontrado."));
        transacao.Confirmar();
        return codigo.AsInteger();
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Erro ao recuperar recuperar carregamento do pedido.\r\n") +
                        e.Message());
    }
}
