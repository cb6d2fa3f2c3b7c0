/*
 * Checks and saves a retail order or quote, and works out the served quantities, the commissions
 * and the cut report that go with it. Verificar reads what its checks need, refuses by raising,
 * and keeps its findings in v_, travaSemEstoque_, aplicaCredito_ and minimoBoleto_. Gravar depends
 * on those findings and runs GravarUmaVez, which takes the locks, reads the stock again, repeats
 * the calculation of CalculaAtendimentoItensPV and sends the writes and the commit in one batch.
 * The lists of products, packagings and quantities run parallel to p_.Itens, so their order has to
 * stay the same throughout.
 */
#include "sales/GravacaoPVVarejo.h"

#include "core/data/Conexao.h"
#include "core/data/TransacaoEstacoes.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/text/ValoresSQL.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/devices/FiscalPrinter.h"
#include "platform/devices/FiscalPrinterFactory.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "sales/TransacaoGravacaoPV.h"
#include "sales/TravasPedido.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <set>

// Fills QtdeAtendida in the caller's items and returns how many were served and their value. There
// are three cases: an order that reserves stock, an operation "C", which serves what was ordered
// without looking at the stock, and the rest, which serve nothing.
TAtendimentoPedidoPV CalculaAtendimentoItensPV(std::vector<TItemAtendimentoPV> &itens,
                                               const QString &statusOperacao,
                                               const QString &statusPedido, bool travaSemEstoque,
                                               const ListaReservaPV &reserva,
                                               const ListaAtendimentoPV &atendimento)
{
    TAtendimentoPedidoPV r;
    const bool reserva_ = PedidoReservaEstoque(statusOperacao, statusPedido);
    // What the lines served so far take of their product, for the lines of the same product
    // after them.
    ListaAtendimentoPV tomados = atendimento;
    for (TItemAtendimentoPV &i : itens) {
        bool atendido = false;
        if (reserva_) {
            if (travaSemEstoque) {
                const double disponivel = CalculaDisponivelItemPV(
                    statusOperacao, statusPedido, reserva, tomados, i.Produto, i.Embalagem,
                    i.Multiplicador, std::max(0.0, i.Disponivel));
                // Ordered 5 with 3 available serves 3; with -2 available it serves 0, so a
                // negative balance does not become a negative quantity.
                i.QtdeAtendida = std::max(0.0, std::min(i.Qtde, disponivel));
                // Has to run before the next item is calculated, because that one reads tomados. A
                // multiplier of 0 or less counts as 1 here.
                AcumulaAtendimentoItem(tomados, i.Produto, i.Embalagem,
                                       i.Multiplicador > 0 ? i.Multiplicador : 1.0, i.Qtde,
                                       i.QtdeAtendida);
                // The count follows what was available, not the quantity served.
                atendido = disponivel > 0;
            } else {
                // Without the stock lock the whole quantity is served, even above what is free.
                // GravarUmaVez traces such an excess when the order is new.
                i.QtdeAtendida = i.Qtde;
                atendido = true;
            }
        } else if (statusOperacao == QLatin1String("C")) {
            i.QtdeAtendida = i.Qtde;
            atendido = i.Qtde > 0;
        } else {
            i.QtdeAtendida = 0;
        }
        if (atendido)
            ++r.ItensAtendidos;
        // Summed without rounding; GravarUmaVez rounds the sum to two places before storing it.
        r.TotalAtendido += i.QtdeAtendida * i.VlVenda;
    }
    return r;
}

// A quote returns an empty report. Otherwise the text has up to three blocks: the refusal when the
// served value is not above zero, the table of cut lines, and the served value. Mostra is set from
// the two totals alone, so a cut line that does not lower the value is listed without setting it.
TRelatorioCortesPV RelatorioCortesPV(bool orcamento, const std::vector<TLinhaCortePV> &linhas,
                                     double total, double totalAtendido, bool cabecalhoAposRecusa,
                                     bool arredondaAtendida)
{
    TRelatorioCortesPV r;
    if (orcamento)
        return r;
    QStringList &m = r.Linhas;
    // The negated test also catches a value that is not a number, which a plain "<= 0" would let
    // through.
    if (!(totalAtendido > 0))
        m << QString() << QStringLiteral("Pedido Recusado.") << QString();
    auto coluna = [](const QString &texto, int largura) {
        return AlinhaTexto(texto, largura, QLatin1Char('e'), false);
    };
    bool primeiroCorte = true;
    for (const TLinhaCortePV &l : linhas) {
        // With arredondaAtendida, 4.6 served of 5 ordered rounds to 5 and is not a cut; without it
        // the same line is listed. The listing below shows the unrounded quantity in either case.
        if ((arredondaAtendida ? std::round(l.QtdeAtendida) : l.QtdeAtendida) == l.Qtde)
            continue;
        // The heading goes out once, before the first cut line. If the refusal block is already
        // there, it is written only when cabecalhoAposRecusa asks for it, and the cut lines then
        // follow the refusal directly.
        if (primeiroCorte && (m.isEmpty() || cabecalhoAposRecusa))
            m << QString() << QStringLiteral("Este pedido apresentou o(s) seguinte(s) corte(s) :")
              << QString()
              << coluna(QStringLiteral("Cod."), 10) + coluna(QStringLiteral("Descrição"), 42) +
                     coluna(QStringLiteral("Qtde.Pedida"), 12) +
                     coluna(QStringLiteral("Qtde.Atend."), 12)
              << QString();
        primeiroCorte = false;
        m << coluna(QString::number(l.Produto), 10) + coluna(l.Descricao, 42) +
                 coluna(FloatToStr(l.Qtde), 12) + coluna(FloatToStr(l.QtdeAtendida), 12);
    }
    if (total > totalAtendido) {
        m << QString()
          << coluna(QStringLiteral("Valor Atendido : "), 30) +
                 coluna(FormatFloat(QStringLiteral("#,##0.00"), totalAtendido), 25);
        r.Mostra = true;
    }
    return r;
}

// ---- Commissions ----

QString SqlComissoesProdutosPV()
{
    // Gives a row for each product of the array :0, for the company :1. Side c1 is found through
    // the main RCA (:2) and side c2 through the alternative one (:3), both by the product's
    // estcecod; t depends on the main RCA and the collection type (:4), not on the product. The
    // left joins and coalesce turn a missing rule into zeros, so a product without one still
    // returns a row and its lines still get updated.
    return QStringLiteral(
        "select l.p, coalesce(c1.crcececod,0) as pvicecod, coalesce(c1.crcecrcod,0) as "
        "pvicrcecrcod, coalesce(c1.crceperccom,0) as pvicrceperccom, coalesce(c1.crcepercdesc,0) "
        "as pvicrcepercdesc, coalesce(c1.crcepercded,0) as pvicrcepercded, "
        "coalesce(c1.crcepercinter,0) as pvicrcepercinter, coalesce(c1.crcepercmin,0) as "
        "pvicrcepercmin, coalesce(c1.crcecarencia,0) as pvicrcecarencia, coalesce(c2.crcecrcod,0) "
        "as pvialtcrcecrcod, coalesce(c2.crceperccom,0) as pvialtcrceperccom, "
        "coalesce(c2.crcepercdesc,0) as pvialtcrcepercdesc, coalesce(c2.crcepercded,0) as "
        "pvialtcrcepercded, coalesce(c2.crcepercinter,0) as pvialtcrcepercinter, "
        "coalesce(c2.crcepercmin,0) as pvialtcrcepercmin, coalesce(c2.crcecarencia,0) as "
        "pvialtcrcecarencia, coalesce(t.crtcperccom,0) as pvicrtcperccom, "
        "coalesce(t.crtcpercdesc,0) as pvicrtcpercdesc, coalesce(t.crtcpercded,0) as "
        "pvicrtcpercded from unnest(cast(:0 as integer[])) with ordinality as l(p, n) left join "
        "est on estprocod = l.p and estempparcod = :1 left join rca r1 on r1.rcaparcod = :2 left "
        "join crce c1 on c1.crcecrcod = r1.rcacrcod and c1.crcececod = estcecod and "
        "c1.crceempparcod = estempparcod left join rca r2 on r2.rcaparcod = :3 left join crce c2 "
        "on c2.crcecrcod = r2.rcacrcod and c2.crcececod = estcecod and c2.crceempparcod = "
        "estempparcod left join (select crtcperccom, crtcpercdesc, crtcpercded from rca join tc "
        "on rcaparcod = :2 and tccod = :4 join crtc on crtccrcod = rcacrcod and crtctccod = tccod "
        "and crtcempparcod = :1 limit 1) as t on true");
}

const QStringList &ColunasComissaoPV()
{
    // The names are both columns of pvi and aliases in SqlComissoesProdutosPV, because
    // GravarUmaVez writes "name = c.name" for each of them. A name added here needs its alias
    // there, or the update fails.
    static const QStringList colunas = {QStringLiteral("pvicecod"),
                                        QStringLiteral("pvicrcecrcod"),
                                        QStringLiteral("pvicrceperccom"),
                                        QStringLiteral("pvicrcepercdesc"),
                                        QStringLiteral("pvicrcepercded"),
                                        QStringLiteral("pvicrcepercinter"),
                                        QStringLiteral("pvicrcepercmin"),
                                        QStringLiteral("pvicrcecarencia"),
                                        QStringLiteral("pvialtcrcecrcod"),
                                        QStringLiteral("pvialtcrceperccom"),
                                        QStringLiteral("pvialtcrcepercdesc"),
                                        QStringLiteral("pvialtcrcepercded"),
                                        QStringLiteral("pvialtcrcepercinter"),
                                        QStringLiteral("pvialtcrcepercmin"),
                                        QStringLiteral("pvialtcrcecarencia"),
                                        QStringLiteral("pvicrtcperccom"),
                                        QStringLiteral("pvicrtcpercdesc"),
                                        QStringLiteral("pvicrtcpercded")};
    return colunas;
}

QString SqlDisponivelItensPV()
{
    // Returns a single JSON text with one number per line, in the order of the two arrays, so
    // position i of the answer belongs to item i. The left join keeps the lines when the operation
    // is not found, a null quantity becomes 0, and empty arrays give "[]".
    return QStringLiteral(
        "select cast(coalesce(json_agg(coalesce(f_qtdedisp(l.p, l.e, :0, o.opnfsta, "
        "o.opnftopnfcod), 0) order by l.n), '[]') as text) from unnest(cast(:1 as integer[]), "
        "cast(:2 as integer[])) with ordinality as l(p, e, n) left join opnf o on o.opnfcod = :3");
}

// ---- The save ----

namespace {
namespace gravvarejo {

QString ArrayInteiros(const std::vector<int> &valores)
{
    QStringList partes;
    for (int v : valores)
        partes << QString::number(v);
    // The values 7 and 12 give "{7,12}", and an empty list gives "{}", which the server reads as
    // an empty array.
    return QLatin1Char('{') + partes.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString ArrayReais(const std::vector<double> &valores)
{
    QStringList partes;
    // Seventeen significant digits are enough for a double to come back from its text with the
    // same value.
    for (double v : valores)
        partes << QString::number(v, 'g', 17);
    return QLatin1Char('{') + partes.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The numbers of a JSON array read back from the server ("[1, 2.5, …]").
std::vector<double> NumerosJson(const Variant &valor)
{
    std::vector<double> r;
    // A text that is not a JSON array gives an empty list, and an element that is not a number
    // gives 0. ItensAtendimento copes with a list that is too short.
    const QJsonArray a = QJsonDocument::fromJson(valor.AsString().toUtf8()).array();
    for (const QJsonValue &v : a)
        r.push_back(v.toDouble());
    return r;
}

// Parameters numbered in the order they are written, so that they bind in order of first
// appearance.
struct Parametros
{
    QList<Variant> valores;
    QString operator()(const Variant &v)
    {
        // The number is the position in the list: the first value gives ":0", the second ":1". A
        // value passed twice takes two numbers.
        valores << v;
        return QLatin1Char(':') + QString::number(valores.size() - 1);
    }
    Variant Valores() const { return VarArrayOf(valores); }
};

// The statement's ":N" parameters renumbered from `inicio` on.
QString DeslocaParametros(const QString &sql, int inicio)
{
    // With inicio 3, ":0" becomes ":3" and ":4" becomes ":7". Any colon followed by digits is
    // taken for a parameter, even inside a quoted text, so a statement passed here must not hold
    // one.
    static const QRegularExpression marca(QStringLiteral(":(\\d+)"));
    QString texto;
    qsizetype posicao = 0;
    for (auto it = marca.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        texto += sql.mid(posicao, m.capturedStart() - posicao) + QLatin1Char(':') +
                 QString::number(m.captured(1).toInt() + inicio);
        posicao = m.capturedEnd();
    }
    return texto + sql.mid(posicao);
}

Variant CodigoOuNulo(int codigo)
{
    // Codes of 0 or less mean that nothing was chosen and are stored as null.
    return codigo > 0 ? Variant(codigo) : Variant::Null();
}

// These texts are kept as constants because Verificar and GravarUmaVez both refuse with them: what
// was true at the check may have changed by the time the locks are held.
const QString TextoIndisponivel =
    QStringLiteral("Este pedido não mais está disponível para alteração.");
const QString TextoCredito = QStringLiteral("Valor ultrapassa o limite de crédito disponível.");
const QString TextoMinimoBoleto =
    QStringLiteral("O valor atendido neste pedido é insuficiente para pagamento boleto.");

} // namespace gravvarejo
} // namespace

TServicoGravacaoPVVarejo::TServicoGravacaoPVVarejo(TPedidoGravacaoPVVarejo pedido, TDatabase *banco)
    : p_(std::move(pedido)), banco_(banco ? *banco : dbvux())
{
}

std::vector<TItemAtendimentoPV>
TServicoGravacaoPVVarejo::ItensAtendimento(const std::vector<double> &disponivel) const
{
    std::vector<TItemAtendimentoPV> itens;
    for (std::size_t i = 0; i < p_.Itens.size(); ++i) {
        const TItemGravacaoPVVarejo &l = p_.Itens[i];
        // The values go in by position, so they must follow the order of the item type's fields.
        // ValorAtendido fills the unit price that is multiplied by the served quantity. An item
        // with no stock figure gets 0, and the served quantity starts at 0 until it is calculated.
        itens.push_back({l.Produto, l.Embalagem, l.Qtde, l.Multiplicador, l.ValorAtendido,
                         i < disponivel.size() ? disponivel[i] : 0.0, 0});
    }
    return itens;
}

TVerificacaoPVVarejo TServicoGravacaoPVVarejo::Verificar()
{
    using namespace gravvarejo;
    // Cleared first, so a check that raises leaves Gravar refusing to run even when an earlier
    // Verificar had passed. The boleto minimum is reset too, because it is set below only for some
    // orders.
    verificado_ = false;
    minimoBoleto_ = 0;
    const quint64 viagens = banco_.RoundTrips();
    TVerificacaoPVVarejo v;
    // The RCA before anything else.
    if (p_.Rca == p_.RcaAlternativo)
        throw TRecusaGravacaoPVVarejo(
            QStringLiteral("O RCA Principal não pode ser igual ao RCA Alternativo ."),
            MENS_ADVERTENCIA);

    // Everything the checks read, in one round trip.
    std::vector<int> produtos, embalagens;
    // The two lists are built together, so the same position in both is the same line, as the
    // stock query expects.
    for (const TItemGravacaoPVVarejo &i : p_.Itens) {
        produtos.push_back(i.Produto);
        embalagens.push_back(i.Embalagem);
    }
    // Add returns the position of a statement and Value reads its answer after Read. Statements
    // added only in some cases leave -1 as their position, so each of those answers must be read
    // under the condition that added it.
    TCommandBatch lote(banco_);
    // With the operation, the model of its layout in the company ("65": NFC-e) and whether the
    // company issues its invoices as NF-e.
    const int iOperacao = lote.Add(
        QStringLiteral("select coalesce(opnfsta,''), coalesce(opnftopnfcod,''), "
                       "coalesce(opnfesp,''), coalesce((select laymodelo from eol join lay on "
                       "laycod = eollaycod where eolopnfcod = :0 and eolempparcod = :1),''), "
                       "coalesce((select conf_usa_nfe from conf where confempparcod = :1),'') "
                       "from opnf where opnfcod=:0"),
        VarArrayOf({p_.Operacao, p_.Empresa}));
    const int iDisponivel =
        p_.Inserindo ? -1
                     : lote.Add(QStringLiteral("Select count(*) from pv where pvcod=:0 and (pvsta "
                                               "in ('AP','AA','MP','FN')) and pvempparcod=:1"),
                                VarArrayOf({p_.Pedido, p_.Empresa}));
    // A client without a row has a minimum of 0. An order without a programmed date sends the
    // present moment. The server compares days, not hours, so a date earlier today is still
    // accepted.
    const int iMinimo = lote.Add(
        QStringLiteral("select coalesce((select cli_valorminped from cli where cliparcod =:0),0), "
                       "case when cast(cast(:1 as timestamp) as date) < current_date then 1 else "
                       "0 end"),
        VarArrayOf({p_.Cliente, p_.DataProgramada.isValid()
                                    ? Variant(p_.DataProgramada)
                                    : Variant(QDateTime::currentDateTime())}));
    // The columns are read by position below: 0 and 1 for the nickname rule, 2 for the stock lock,
    // 3 for the seller's balance and 4 for the share of billing to persons.
    const int iConf =
        lote.Add(QStringLiteral(
                     "select coalesce(conf_cli_pvvarejo,0), coalesce(conf_apel_obrig_pvvarejo,"
                     "''), coalesce(conftravaprodutosemestoque,''), "
                     "coalesce(conf_critica_deb_cred,''), coalesce(conf_perc_fat_cpf,0) from conf "
                     "where confempparcod=:0"),
                 p_.Empresa);
    // A price column set for this client and plan comes before the plan's own, and the extension
    // follows the same order: the client's, then the price book's, then 0.
    const int iPlano = lote.Add(
        QStringLiteral("select coalesce(ppclpcod,0), coalesce(pp_pz_medio,0), "
                       "coalesce(clippclpcod, ppclpcod, 0), coalesce(clippprorrog, lpclpprorrog, "
                       "0) from pp left join clipp on clippppcod = ppcod and clippcliparcod = :0 "
                       "left join lpclp on lpclpclpcod = ppclpcod and lpclplpcod = :1 where ppcod "
                       "= :2"),
        VarArrayOf({p_.Cliente, p_.LivroPreco, p_.Plano}));
    // The second column is the length of the client's document number. It is 0 when there is none,
    // and the test for persons below, up to 11 digits, then includes that client.
    const int iCredito = lote.Add(QStringLiteral("select coalesce((select f_calc_clilimdisp(:0,"
                                                 "cliparcod) from cli where cliparcod=:1),0), "
                                                 "coalesce((select length(parcnpjcpf) from par "
                                                 "where parcod=:1),0)"),
                                  VarArrayOf({p_.Empresa, p_.Cliente}));
    const int iSaldo = p_.SomaDiferencaPrecos < 0
                           ? lote.Add(QStringLiteral("select f_calc_debcred(:0,:1,:2)"),
                                      VarArrayOf({p_.Empresa, p_.Rca, QStringLiteral("PCC")}))
                           : -1;
    // The boleto check: the collection type's document, the client's boleto charges and the
    // plan's terms.
    const int iBoleto =
        p_.MinimoBoleto
            ? lote.Add(QStringLiteral("select coalesce((select tctdoc from tc where tccod=:0),''), "
                                      "coalesce((select clidespbol from cli where cliparcod=:1),"
                                      "0), coalesce((select plpgcondicao from plpg where "
                                      "plpgcod=:2),'')"),
                       VarArrayOf({p_.TipoCobranca, p_.Cliente, p_.Plano}))
            : -1;
    const int iCpf = lote.Add(QStringLiteral("select coalesce((select eol_vende_cpf from eol where "
                                             "eolempparcod = :0 and eolopnfcod=:1),'')"),
                              VarArrayOf({p_.Empresa, p_.Operacao}));
    const int iLinhas = lote.Add(
        SqlDisponivelItensPV(),
        VarArrayOf({p_.Empresa, ArrayInteiros(produtos), ArrayInteiros(embalagens), p_.Operacao}));
    const int iNovo =
        p_.Inserindo ? lote.Add(QStringLiteral(
                                    "select coalesce(cli_av_codigo,0), coalesce(cli_cg_codigo,0), "
                                    "coalesce((select rcasupparcod from rca where "
                                    "rcaparcod=:0),0) from cli where cliparcod=:1"),
                                VarArrayOf({p_.Rca, p_.Cliente}))
                     : -1;
    // A new order's code from the company's series (kept by a later save of the same order).
    const int iCodigo =
        p_.Inserindo && p_.Pedido <= 0
            ? lote.Add(QStringLiteral("select nextval(cast('seq_pv' || :0 as regclass))"),
                       p_.Empresa)
            : -1;
    // Nothing can be read before this point, so the refusals that depend on the database come
    // after it.
    lote.Read();

    // The operation, reloaded.
    v.StatusOperacao = lote.Value(iOperacao, 0).AsString().trimmed();
    v.TipoOperacao = lote.Value(iOperacao, 1).AsString().trimmed();
    v.EspecieOperacao = lote.Value(iOperacao, 2).AsString().trimmed();
    // A provisional status, needed to calculate the served quantities. The final one is chosen
    // further down, once it is known whether anything was served.
    v.Status = p_.Orcamento ? QStringLiteral("AP") : QStringLiteral("AA");
    if (!p_.Inserindo && lote.Value(iDisponivel).AsInteger() == 0)
        throw TRecusaGravacaoPVVarejo(TextoIndisponivel, MENS_ADVERTENCIA);
    if (p_.Itens.empty())
        throw TRecusaGravacaoPVVarejo(
            QStringLiteral("Um Pedido deve ter ao menos um Item lançado."), MENS_INFORMACAO);
    // The whole order value is compared here, not the served value, and a value equal to the
    // minimum passes.
    const double minimo = lote.Value(iMinimo, 0).AsFloat();
    if (p_.ValorTotal < minimo)
        throw TRecusaGravacaoPVVarejo(
            QStringLiteral("Esse pedido deve ter o valor total maior ou igual ao valor mínimo "
                           "para pedido , definido nos Dados Gerenciais desse cliente .\r\nValor "
                           "Mínimo para Pedido atual:") +
                FormatFloat(QStringLiteral("#,##0.00"), minimo) + QStringLiteral("."),
            MENS_ADVERTENCIA);
    if (lote.Value(iMinimo, 1).AsInteger() == 1)
        throw TRecusaGravacaoPVVarejo(QStringLiteral("A data de programação de um pedido deve ser "
                                                     "igual ou posterior à data de hoje."),
                                      MENS_INFORMACAO);
    if (p_.OperacaoManifesto && p_.UfManifesto.trimmed().isEmpty())
        throw TRecusaGravacaoPVVarejo(QStringLiteral("Na Venda Manifesto deve ser informado a UF."),
                                      MENS_INFORMACAO, TRecusaGravacaoPVVarejo::alUFManifesto);

    // The served quantities.
    travaSemEstoque_ = lote.Value(iConf, 2).AsString() == QLatin1String("S");
    // GravarUmaVez repeats this calculation under the locks, so the quantities found here serve
    // for the checks and the screen but are not the ones written.
    std::vector<TItemAtendimentoPV> itens = ItensAtendimento(NumerosJson(lote.Value(iLinhas)));
    v.Atendimento = CalculaAtendimentoItensPV(itens, v.StatusOperacao, v.Status, travaSemEstoque_,
                                              p_.Reserva, p_.Atendimento);
    for (const TItemAtendimentoPV &i : itens)
        v.Atendidas.push_back(i.QtdeAtendida);

    // The walk-in client's nickname.
    if (lote.Value(iConf, 0).AsInteger() == p_.Cliente &&
        lote.Value(iConf, 1).AsString() == QLatin1String("S") && p_.Apelido.trimmed().isEmpty())
        throw TRecusaGravacaoPVVarejo(QStringLiteral("É necessário informar o apelido do cliente."),
                                      MENS_INFORMACAO, TRecusaGravacaoPVVarejo::alApelido);

    // The plan's price columns.
    v.ColunaPlano = lote.Value(iPlano, 0).AsInteger();
    const int coluna = lote.Value(iPlano, 2).AsInteger();
    // A column of 0 set for the client falls back to the plan's: with 0 for the client and 3 for
    // the plan, ColunaAtendimento is 3. DefineProrrogacao then keeps its initial value, and
    // GravarUmaVez uses it to decide whether to write the extension.
    if (coluna != 0) {
        v.ColunaAtendimento = coluna;
        v.Prorrogacao = lote.Value(iPlano, 3).AsInteger();
        v.DefineProrrogacao = true;
    } else {
        v.ColunaAtendimento = v.ColunaPlano;
    }

    // An order's credit, the seller's balance and the sale to persons.
    const double atendido = v.Atendimento.TotalAtendido;
    // Credit applies to orders whose plan has an average term above zero. The answer is kept, so
    // that GravarUmaVez repeats the check for the same orders.
    aplicaCredito_ = !p_.Orcamento && lote.Value(iPlano, 1).AsInteger() > 0;
    if (!p_.Orcamento) {
        // What the order served before is added to the free limit, so altering it does not count
        // that value twice: with 200 free and 300 served before, the order may go up to 500.
        if (aplicaCredito_ &&
            atendido > lote.Value(iCredito, 0).AsFloat() + p_.TotalAtendidoAnterior)
            throw TRecusaGravacaoPVVarejo(TextoCredito, MENS_ADVERTENCIA,
                                          TRecusaGravacaoPVVarejo::alValorAtendido);
        if (iBoleto >= 0 && lote.Value(iBoleto, 0).AsString().trimmed() == QLatin1String("BO")) {
            const QString prazos = lote.Value(iBoleto, 2).AsString().trimmed();
            // The client's charge is multiplied by the number of terms of the plan: 2.50 with
            // three terms asks for at least 7.50. A plan with no terms written counts as one.
            minimoBoleto_ =
                lote.Value(iBoleto, 1).AsFloat() * (prazos.isEmpty() ? 1 : ContaPrazos(prazos));
        }
        if (minimoBoleto_ > 0 && atendido < minimoBoleto_)
            throw TRecusaGravacaoPVVarejo(TextoMinimoBoleto, MENS_ADVERTENCIA,
                                          TRecusaGravacaoPVVarejo::alTipoCobranca);
        // The differences are negative here and use up the seller's balance: a balance of 50
        // covers -50 but not -80. The short-circuit also matters, because iSaldo exists only when
        // the sum is below zero.
        if (p_.SomaDiferencaPrecos < 0 && lote.Value(iConf, 3).AsString() == QLatin1String("S") &&
            lote.Value(iSaldo).AsFloat() + p_.SomaDiferencaPrecos < 0)
            throw TRecusaGravacaoPVVarejo(
                QStringLiteral("Valor ultrapassa o limite de débito/crédito disponível do "
                               "vendedor."),
                MENS_ADVERTENCIA);
        // A CPF has 11 digits and a CNPJ 14, so up to 11 is treated as a person. An empty document
        // falls on the same side.
        if (ExtraiDigitos(p_.CnpjCpfCliente).length() <= 11 &&
            lote.Value(iCpf).AsString() != QLatin1String("S"))
            throw TRecusaGravacaoPVVarejo(
                QStringLiteral("Essa operação de nota fiscal não permite venda para cliente "
                               "CPF.\r\nEsse pedido não pode ser gravado nessa situação.\r\nPara "
                               "mais detalhes consulte a rotina de manutenção de operação de "
                               "vendas de mercadoria."),
                MENS_ADVERTENCIA);
    }

    // The status of an order that did not hold stock before.
    if (!StatusReservaEstoque(p_.StatusAnterior)) {
        if (p_.Orcamento) {
            v.Status = QStringLiteral("AP");
        } else if (v.Atendimento.ItensAtendidos > 0) {
            // The share of billing to persons (GC and C operations, CPF clients, a share set).
            const double limite = lote.Value(iConf, 4).AsFloat();
            // A limit of 0 switches this check off.
            if ((v.StatusOperacao == QLatin1String("GC") ||
                 v.StatusOperacao == QLatin1String("C")) &&
                lote.Value(iCredito, 1).AsInteger() <= 11 && limite > 0) {
                // A second round trip, made only for these orders, because the function needs the
                // served value, which is known only after the first answers have been worked on.
                TCommandBatch cpf(banco_);
                const int iPercentual =
                    cpf.Add(QStringLiteral("select f_perc_fatcpf(:0, cast(:1 as numeric))"),
                            VarArrayOf({p_.Empresa, FormataValorSQL(atendido)}));
                cpf.Read();
                const double percentual = cpf.Value(iPercentual).AsFloat();
                if (percentual > limite)
                    throw TRecusaGravacaoPVVarejo(
                        QStringLiteral("Pedido não aceito! Este pedido totalizaria : ") +
                            FormatFloat(QStringLiteral("#,##0.00"), percentual) +
                            QStringLiteral("% de Faturamento para CPF\r\nO LIMITE ATUAL É DE : ") +
                            FormatFloat(QStringLiteral("#,##0.00"), limite) + QStringLiteral("%"),
                        MENS_ADVERTENCIA);
            }
            v.Status = QStringLiteral("AA");
        } else {
            // Nothing served is not refused here: the order is still saved, with the status of a
            // refused one.
            v.Status = QStringLiteral("RE");
        }
    } else {
        // An order that already held stock keeps its approved status even when no item can be
        // served now.
        v.Status = p_.Orcamento ? QStringLiteral("AP") : QStringLiteral("AA");
    }

    // The fiscal coupon's questions, asked by the screen. A coupon sale of an operation whose
    // layout is the NFC-e's, in a company that sends its invoices to the authority, goes out as
    // an NFC-e: no fiscal printer documents it.
    v.CupomFiscal = v.EspecieOperacao == QLatin1String("CF");
    // The model and the company's setting come from the operation's statement, columns 3 and 4.
    // All the conditions must hold, otherwise the coupon is documented by the fiscal printer and
    // the test below requires one.
    v.CupomNFCe = v.CupomFiscal && v.StatusOperacao != QLatin1String("G") &&
                  lote.Value(iOperacao, 3).AsString().trimmed() == QLatin1String("65") &&
                  lote.Value(iOperacao, 4).AsString() == QLatin1String("S");
    // Any other coupon needs the workstation's fiscal printer: without one the sale would store
    // no serial and pass for an NFC-e that nobody sends.
    if (v.CupomFiscal && !v.CupomNFCe && !WorkstationFiscalPrinterConfigured())
        throw TRecusaGravacaoPVVarejo(TextoSemImpressoraFiscal, MENS_ADVERTENCIA);
    // Only digits count, so a field holding just the mask's punctuation still leads to the
    // question.
    v.PerguntaCnpjCpf = v.CupomFiscal && ExtraiDigitos(p_.CnpjCpfECF).isEmpty();
    if (p_.Inserindo) {
        v.Area = lote.Value(iNovo, 0).AsInteger();
        v.GrupoCliente = lote.Value(iNovo, 1).AsInteger();
        v.Supervisor = lote.Value(iNovo, 2).AsInteger();
    }
    // Kept only after the checks have passed. A code drawn in a call that was refused is not used
    // again, because a sequence does not go back, so the numbering may have gaps.
    if (iCodigo >= 0)
        p_.Pedido = lote.Value(iCodigo).AsInteger();
    v.Pedido = p_.Pedido;
    // The findings are stored only after the last check, and verificado_ is set after them, so
    // Gravar does not work on half-filled results.
    v_ = v;
    verificado_ = true;
    viagens_ = banco_.RoundTrips() - viagens;
    return v;
}

TResultadoGravacaoPVVarejo
TServicoGravacaoPVVarejo::Gravar(const QString &numeroSerieECF,
                                 const std::function<void(TCommandBatch &, int)> &escritas,
                                 const void *dono)
{
    if (!verificado_)
        throw Exception(QStringLiteral("Verifique o pedido antes de gravá-lo."));
    const quint64 viagens = banco_.RoundTrips();
    TResultadoGravacaoPVVarejo r;
    // The save may run more than once when it conflicts with another station, so "escritas" may be
    // called again with a new batch. It should therefore do no more than add statements to the
    // batch it receives.
    RepeteSeConflito(banco_, [&] { r = GravarUmaVez(numeroSerieECF, escritas, dono); });
    // Counts the trips of the attempts together and replaces the figure left by Verificar.
    viagens_ = banco_.RoundTrips() - viagens;
    return r;
}

// Makes one attempt in two batches: the first opens the transaction, locks and reads, the second
// writes and commits. The refusals stand between them, so a refused save has sent none of its
// writes. It relies on v_ and the other findings of Verificar for what does not depend on the
// locks.
TResultadoGravacaoPVVarejo
TServicoGravacaoPVVarejo::GravarUmaVez(const QString &numeroSerieECF,
                                       const std::function<void(TCommandBatch &, int)> &escritas,
                                       const void *dono)
{
    using namespace gravvarejo;
    const bool orcamento = p_.Orcamento;
    const QString statusInicial = orcamento ? QStringLiteral("AP") : QStringLiteral("AA");
    const QString statusAnterior = p_.StatusAnterior.trimmed();
    std::vector<int> produtos, embalagens;
    for (const TItemGravacaoPVVarejo &i : p_.Itens) {
        produtos.push_back(i.Produto);
        embalagens.push_back(i.Embalagem);
    }

    // The begin, the locks in the program's order (the order and its lines,
    // the client of an order, the stock rows of the products on screen and stored) and what the
    // save decides on, read under them: one round trip.
    TTransacaoGravacao transacao(banco_, dono ? dono : this);
    TCommandBatch leitura(banco_);
    // The begin has to be the first statement of the batch, since the locks and the reads added
    // after it belong to the transaction.
    transacao.Inicia(leitura);
    TTravasPedido travas;
    travas.Empresa = p_.Empresa;
    // A new order has no stored row or lines to lock yet. An altered one also locks the products
    // of its stored lines, because a product taken off the screen still gets its stock adjusted.
    if (!p_.Inserindo) {
        travas.Pedidos = {p_.Pedido};
        travas.Linhas = true;
        travas.ProdutosDosPedidos = true;
    }
    // The client's row is needed for orders only, which use its credit and update it below; a
    // quote does neither.
    if (!orcamento)
        travas.Clientes = {p_.Cliente};
    travas.Produtos = produtos;
    travas.Adiciona(leitura);
    // Still the order this user put into alteration, in the status it had then.
    const int iStatus =
        p_.Inserindo
            ? -1
            : leitura.Add(QStringLiteral("select count(*) from pv where pvcod = :0 and "
                                         "pvempparcod = :1 and pvsta in ('AP','AA','MP','FN') and "
                                         "trim(pvsta) = :2 and coalesce(pvusuparcodalterando,0) = "
                                         ":3"),
                          VarArrayOf({p_.Pedido, p_.Empresa, statusAnterior, p_.Usuario}));
    // Added after the locks, so the stock it reads is no longer being changed by another save that
    // holds the same rows.
    const int iLinhas = leitura.Add(
        SqlDisponivelItensPV(),
        VarArrayOf({p_.Empresa, ArrayInteiros(produtos), ArrayInteiros(embalagens), p_.Operacao}));
    const int iCredito =
        aplicaCredito_ ? leitura.Add(QStringLiteral("select coalesce((select "
                                                    "f_calc_clilimdisp(:0,cliparcod) from cli "
                                                    "where cliparcod=:1),0)"),
                                     VarArrayOf({p_.Empresa, p_.Cliente}))
                       : -1;
    leitura.Read();

    const int pvcod = p_.Pedido;
    // A count of 0 means that the order changed status since the alteration began, or that another
    // user is now altering it.
    if (iStatus >= 0 && leitura.Value(iStatus).AsInteger() == 0)
        throw TRecusaGravacaoPVVarejo(TextoIndisponivel, MENS_ADVERTENCIA);
    // The served quantities again, from the stock as it stands under the locks: with the stock
    // lock a line that no longer fits is cut to what is free.
    const std::vector<double> disponivel = NumerosJson(leitura.Value(iLinhas));
    // Uses statusInicial, the status before it is known whether anything was served, just as
    // Verificar does with its provisional one.
    std::vector<TItemAtendimentoPV> itens = ItensAtendimento(disponivel);
    const TAtendimentoPedidoPV atendimento = CalculaAtendimentoItensPV(
        itens, v_.StatusOperacao, statusInicial, travaSemEstoque_, p_.Reserva, p_.Atendimento);
    QString status = statusInicial;
    // The refused status is possible only for an order that held no stock before, which includes a
    // new one.
    if (!orcamento && !StatusReservaEstoque(statusAnterior))
        status = atendimento.ItensAtendidos > 0 ? QStringLiteral("AA") : QStringLiteral("RE");
    // The rounded value is the one stored, reported and compared with the boleto minimum. The
    // credit test uses the unrounded one, like the test in Verificar.
    const double totalAtendido = ArredondaDuasCasas(atendimento.TotalAtendido);
    if (iCredito >= 0 &&
        atendimento.TotalAtendido > leitura.Value(iCredito).AsFloat() + p_.TotalAtendidoAnterior)
        throw TRecusaGravacaoPVVarejo(TextoCredito, MENS_ADVERTENCIA,
                                      TRecusaGravacaoPVVarejo::alValorAtendido);
    // A line cut under the locks may leave a boleto sale short of its charges.
    if (!orcamento && minimoBoleto_ > 0 && totalAtendido < minimoBoleto_)
        throw TRecusaGravacaoPVVarejo(TextoMinimoBoleto, MENS_ADVERTENCIA,
                                      TRecusaGravacaoPVVarejo::alTipoCobranca);

    // The writes and the commit: one round trip.
    TCommandBatch escrita(banco_);
    // What the order's lines hold of the kept reservation before the writes; the stock rows
    // move by the difference after them (a new order's reservation, an altered order's change).
    AdicionaGuardaReservaPedido(escrita, p_.Empresa, pvcod);
    // The caller's statements go first because the updates below address pv and pvi by key: for a
    // new order those rows must already be there, or the updates change nothing and raise no
    // error.
    if (escritas)
        escritas(escrita, pvcod);
    {
        Parametros par;
        QStringList atribuicoes;
        // Adds "column = :N" and stores the value under the same number, so the text and the
        // parameters cannot get out of step.
        auto atribui = [&](const char *coluna, const Variant &valor) {
            atribuicoes << QString::fromLatin1(coluna) + QStringLiteral(" = ") + par(valor);
        };
        atribui("pvsta", status);
        atribui("pvqtdetitensate", atendimento.ItensAtendidos);
        atribui("pvvtate", totalAtendido);
        atribui("pvvtatecar", totalAtendido);
        // The plan's column becomes null when there is none, whereas the next one is written as it
        // is, 0 included.
        atribui("pvclpcod", CodigoOuNulo(v_.ColunaPlano));
        atribui("pvclpcodate", v_.ColunaAtendimento);
        if (v_.DefineProrrogacao)
            atribui("pvclippprorrog", v_.Prorrogacao);
        // Turns a null discount into 0 and leaves any other value alone. It needs no parameter, so
        // it goes straight into the list.
        atribuicoes << QStringLiteral("pvdesc = coalesce(pvdesc,0)");
        if (v_.CupomFiscal)
            atribui("pv_numserieecf", numeroSerieECF);
        // Taken from the client and the RCA when the order is created; an alteration leaves the
        // stored values as they are.
        if (p_.Inserindo) {
            atribui("pv_av_codigo", CodigoOuNulo(v_.Area));
            atribui("pv_cg_codigo", CodigoOuNulo(v_.GrupoCliente));
            atribui("pvsupparcod", CodigoOuNulo(v_.Supervisor));
        }
        // Named one after the other: the parameters bind in the order they are written.
        const QString chavePedido = par(pvcod);
        const QString chaveEmpresa = par(p_.Empresa);
        const QString sql = QStringLiteral("update pv set ") +
                            atribuicoes.join(QStringLiteral(", ")) +
                            QStringLiteral(" where pvcod = ") + chavePedido +
                            QStringLiteral(" and pvempparcod = ") + chaveEmpresa;
        escrita.Add(sql, par.Valores());
    }
    // Every line's served quantity and, for an order, the commissions of its product.
    {
        std::vector<double> atendidas;
        for (const TItemAtendimentoPV &i : itens)
            atendidas.push_back(i.QtdeAtendida);
        // A stored line is matched by product and packaging, so that pair must not repeat within
        // an order: with two equal pairs the server would apply only one of the quantities.
        QString sql = QStringLiteral("update pvi set pviqtdeate = l.a, pviqtdeatecar = l.a");
        QString origem = QStringLiteral(" from unnest(cast(:0 as integer[]), cast(:1 as "
                                        "integer[]), cast(:2 as float8[])) as l(p, e, a)");
        // These are :0 to :2, and the values added below continue from :3, in a different sequence
        // for orders and for quotes.
        QList<Variant> valores = {ArrayInteiros(produtos), ArrayInteiros(embalagens),
                                  ArrayReais(atendidas)};
        if (!orcamento) {
            for (const QString &c : ColunasComissaoPV())
                sql += QStringLiteral(", ") + c + QStringLiteral(" = c.") + c;
            std::vector<int> distintos = produtos;
            std::sort(distintos.begin(), distintos.end());
            distintos.erase(std::unique(distintos.begin(), distintos.end()), distintos.end());
            // The commission query's :0 to :4 become :3 to :7: the distinct products, the company,
            // the RCA, the alternative RCA and the collection type. The order's code therefore
            // comes as :8, and the outer condition reuses :4 for the company.
            origem += QStringLiteral(" join (") + DeslocaParametros(SqlComissoesProdutosPV(), 3) +
                      QStringLiteral(") c on c.p = l.p where pvipvempparcod = :4 and pvipvcod = "
                                     ":8");
            valores << ArrayInteiros(distintos) << p_.Empresa << p_.Rca << p_.RcaAlternativo
                    << p_.TipoCobranca << pvcod;
        } else {
            origem += QStringLiteral(" where pvipvempparcod = :3 and pvipvcod = :4");
            valores << p_.Empresa << pvcod;
        }
        // The condition on product and packaging is common to both cases and completes the "where"
        // that each of them has already opened.
        escrita.Add(sql + origem + QStringLiteral(" and pviprocod = l.p and pviuvessegcod = l.e"),
                    VarArrayOf(valores));
    }
    // The status history of a new order, or of one that was pending: once per status (decided
    // under the order's lock).
    if (p_.Inserindo || statusAnterior == QLatin1String("AP")) {
        // The same five values serve the inserts below, whichever status they record.
        const Variant chave =
            VarArrayOf({p_.Empresa, pvcod, p_.Usuario, p_.TipoCobranca, p_.Plano});
        // The marks %1 and %2 receive the status and its text. An entry is open while pvsdhf is
        // null, and "not exists" keeps a save from opening a second one for the same status.
        const QString insere = QStringLiteral(
            "insert into pvs (pvspvempparcod,pvspvcod,pvsparcod,pvspvsta,pvsdhi,pvsobs,"
            "pvspvtccod,pvspvppcod) select cast(:0 as integer),cast(:1 as integer),cast(:2 as "
            "integer),'%1',now(),'%2',cast(:3 as integer),cast(:4 as integer) where not exists "
            "(select 1 from pvs where pvspvempparcod = :0 and pvspvcod = :1 and pvspvsta = '%1' "
            "and pvsdhf is null)");
        if (orcamento) {
            // A quote that is altered and stays a quote adds no entry.
            if (p_.Inserindo)
                escrita.Add(
                    insere.arg(QStringLiteral("AP"), QStringLiteral("Pedido Aceito e Pendente")),
                    chave);
        } else {
            // Ends the pending entry before the new status is opened, so a quote turned into an
            // order does not stay with both open. An order without a pending entry is not
            // affected.
            escrita.Add(QStringLiteral("update pvs set pvsdhf = now() Where pvspvempparcod = :0 "
                                       "and pvspvcod = :1 and pvspvsta = 'AP' and pvsdhf is null"),
                        VarArrayOf({p_.Empresa, pvcod}));
            escrita.Add(
                status == QLatin1String("AA")
                    ? insere.arg(QStringLiteral("AA"), QStringLiteral("Pedido Aceito e Aprovado"))
                    : insere.arg(QStringLiteral("RE"), QStringLiteral("Pedido Recusado")),
                chave);
        }
    }
    if (!orcamento) {
        // Records this order as the client's last one. The client's row was locked in the first
        // batch for this kind of save.
        escrita.Add(QStringLiteral("update cli set clibloqauto='S',cliultpvcod = :0 where "
                                   "cliparcod=:1"),
                    VarArrayOf({pvcod, p_.Cliente}));
        // Without the stock lock a new order reserves what it serves even above the free stock;
        // the excess is traced.
        if (p_.Inserindo && !travaSemEstoque_ && v_.StatusOperacao != QLatin1String("C"))
            for (std::size_t i = 0; i < itens.size(); ++i) {
                const double livre = i < disponivel.size() ? disponivel[i] : 0.0;
                // With 3 free and 5 served a row is written; with 5 free and 5 served none is. The
                // order is saved in both cases.
                if (itens[i].QtdeAtendida > 0 && itens[i].QtdeAtendida > livre)
                    escrita.Add(QStringLiteral("insert into aux_info_est values (:0)"),
                                QStringLiteral("Erro: qtde disp = ") + FloatToStr(livre) +
                                    QStringLiteral(" , qtde a ser reservada = ") +
                                    FloatToStr(itens[i].QtdeAtendida));
            }
    }
    // The lines removed since the alteration began.
    if (!p_.Inserindo) {
        // A stored line counts as removed when its product and packaging are no longer among the
        // items on screen, so a line whose packaging changed is removed under the old pair.
        std::set<ChaveItemPV> presentes;
        for (const TItemGravacaoPVVarejo &i : p_.Itens)
            presentes.insert({i.Produto, i.Embalagem});
        AdicionaItensExcluidosPV(escrita, p_.ItensAnteriores, presentes, p_.Empresa, pvcod,
                                 p_.Usuario);
    }
    if (p_.ObservacaoAlterada)
        escrita.Add(QStringLiteral("update pv set pvobs = :0 where pvcod = :1 and pvempparcod = "
                                   ":2"),
                    VarArrayOf({p_.Observacao, pvcod, p_.Empresa}));
    // Has to stay after the statements that change the order's lines, including the removed ones,
    // because it compares what they hold now with what was kept at the start of the batch.
    AdicionaAjusteReservaPedido(escrita, p_.Empresa, pvcod, false);
    // The commit travels as the last statement of the batch, so the locks are not held during
    // another round trip. Confirmada is called only after Execute returns; if a statement fails,
    // the exception skips it and the transaction is not marked as committed.
    transacao.ConfirmaNoLote(escrita);
    escrita.Execute();
    transacao.Confirmada();
    p_.Pedido = pvcod;

    TResultadoGravacaoPVVarejo r;
    r.Pedido = pvcod;
    r.Status = status;
    r.ItensAtendidos = atendimento.ItensAtendidos;
    r.TotalAtendido = totalAtendido;
    std::vector<TLinhaCortePV> linhas;
    // Both lists have the same length and order, since itens was built from p_.Itens, so one index
    // serves for the two.
    for (std::size_t i = 0; i < itens.size(); ++i) {
        r.Atendidas.push_back(itens[i].QtdeAtendida);
        linhas.push_back(
            {p_.Itens[i].Produto, p_.Itens[i].Descricao, p_.Itens[i].Qtde, itens[i].QtdeAtendida});
    }
    // True for an order refused when it is created or when it comes from a pending quote; a quote
    // itself is not reported as refused.
    r.Recusado = !orcamento && status == QLatin1String("RE") &&
                 (p_.Inserindo || statusAnterior == QLatin1String("AP"));
    // Compares the order's full value with the served one: 100 ordered and 80 served shows the
    // report, with 80.00 as the served value.
    r.Cortes = RelatorioCortesPV(orcamento, linhas, p_.ValorTotal, totalAtendido);
    return r;
}

bool LeNumeroSerieECF(FiscalPrinter &ecf, QString &serie)
{
    // The text is given 15 blanks beforehand as room for the printer's answer, and the blanks left
    // over are trimmed below.
    QString texto(15, QLatin1Char(' '));
    // On failure "serie" keeps what the caller had in it, so the result must be tested before the
    // serial is used.
    if (!TrataRetornoBematech(ecf.NumeroSerie(texto)))
        return false;
    serie = texto.trimmed();
    return true;
}
