/*
 * Deletes a goods-receipt entry by undoing what it left in stock, lots, return credit, payables
 * and purchase order, then marks the invoice row "EX" instead of removing it. ExcluiNota drives
 * the work inside one transaction scope: it locks and reads first, refuses by exception, and
 * starts writing once its checks have passed. Locks are taken in a fixed order: purchase order,
 * instalments, documents, invoice, stock rows. The invoice values read under lock travel in a
 * TNotaExcluida with the operation's settings and the caller's rules. Per item line, a
 * TAtualizacaoEstoque gathers assignments and their parameters into a single stock update. The
 * order of the steps matters, because some read rows that a later step deletes or changes.
 */
#include "receiving/ServicoExclusaoEntrada.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "finance/receivables/DMDoc.h"
#include "invoicing/operations/CancelamentoNotaFiscal.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "products/PoliticaCusto.h"
#include "receiving/ServicoEntradaNF.h"
#include "receiving/TravasEntradaPedido.h"
#include "sales/ParecerDesconto.h"
#include "sales/TravaEstoque.h"

#include <cmath>
#include <set>

// Named (not anonymous): the folder is built as one unit.
namespace exclusao_entrada {

// Texts stored with the movements: this one goes with the stock movement of each line,
// HistoricoExclusao with its pending-return movement, and HistoricoLote with both kinds of lot
// movement.
const QString HistoricoCancelamento = QStringLiteral("CANCELAMENTO DE ENTRADA DE MERCADORIA");
const QString HistoricoExclusao = QStringLiteral("EXCLUSÃO DE ENTRADA DE MERCADORIA");
const QString HistoricoLote = QStringLiteral("BAIXANDO LOTE - EXCLUSÃO DE NOTA DE ENTRADA");

double ValorLido(TDataSet &q, const char *campo)
{
    return q.FieldByName(QString::fromLatin1(campo)).AsFloat();
}

int CodigoLido(TDataSet &q, const char *campo)
{
    return q.FieldByName(QString::fromLatin1(campo)).AsInteger();
}

QString TextoLido(TDataSet &q, const char *campo)
{
    return q.FieldByName(QString::fromLatin1(campo)).AsString();
}

// The entry's titles (its own and its other documents'), all marked with its code.
const QString TitulosDaNota =
    QStringLiteral("select cprcod from cpr where cprnfcod = :0 and cprempparcod = :1");

// What a product's last entry is cleared to when no purchase remains.
const char *const ListaZerada[] = {
    ",estcustoreal           = 0    ",     ",estvlnfultentr         = 0    ",
    ",estvloutrosdespfornultentr = 0    ", ",estvlfreteultentr      = 0    ",
    ",estvldescultentr       = 0    ",     ",estvlipiultentr        = 0    ",
    ",estvlstultentr         = 0    ",     ",estvloutrosultentr     = 0    ",
    ",estcustocompra         = 0    ",     ",estperccredicmsultentr = 0    ",
    ",estvlcredicmsultentr   = 0    ",     ",estperccredpiscofinsultentr = 0    ",
    ",estvlcredpiscofinsultentr = 0    ",  ",estdtultentr         = null   ",
    ",estnfultentr         = null   ",     ",estforparcodultentr  = 0      ",
    ",estqtdeultentr       = 0      "};

// An own-issue invoice whose NF-e was authorised must be cancelled, voided or denied at the tax
// authority first (read under the invoice's lock).
void ConfereNFePropria(int nfcod)
{
    // The second column joins the cancellation, voiding and denial protocols, so one of them is
    // enough to make it non-empty. Each part needs its coalesce, since in SQL a single null would
    // turn the whole concatenation into null.
    const std::optional<Variant> nfe = RetornaLinhaSQL(
        QStringLiteral("select coalesce(nfe_infprot_nprot, ''), coalesce(nfe_infcanc_nprot, '') "
                       "|| coalesce(nfe_infinut_nprot, '') || coalesce(nfe_infdeneg_nprot, '') "
                       "from nfe where nfenfcod = :0"),
        nfcod);
    // Refuses only when an authorisation protocol exists and the joined column is blank. An
    // invoice without an nfe row, or with one that was never authorised, passes.
    if (nfe && !(*nfe)[0].AsString().trimmed().isEmpty() &&
        (*nfe)[1].AsString().trimmed().isEmpty())
        throw Exception(MensagemNFeNaoCancelada());
}

} // namespace exclusao_entrada

// Decides whether the delete touches stock and lots at all. Type "EF" never does; for the other
// types the rule EstoqueSalvoForaEF forces a yes, and without it the operation must carry exactly
// "N", so an empty flag counts as not moving stock.
bool TServicoExclusaoEntrada::TNotaExcluida::MovimentaEstoque() const
{
    return Opnf.TipoOperacao != QLatin1String("EF") &&
           (Regras.EstoqueSalvoForaEF || Opnf.NaoMovimentaEstoque == QLatin1String("N"));
}

// Appends an absolute assignment. The text starts with a comma, so Sql must already end in an
// assignment before the first call.
void TServicoExclusaoEntrada::TAtualizacaoEstoque::Atribui(const char *coluna, const Variant &valor)
{
    // The placeholder takes the list's size before the value is appended, which makes it the
    // value's own index: with two values stored, the new one is written as :2 and lands at
    // position 2. Text and list must therefore always grow together.
    Sql += QStringLiteral(", ") + QString::fromLatin1(coluna) + QStringLiteral(" = :") +
           QString::number(Valores.size());
    Valores << valor;
}

// Adds to the column's present value instead of replacing it, so several lines of one product
// accumulate; a negative value subtracts. A null column counts as 0, otherwise the sum would stay
// null.
void TServicoExclusaoEntrada::TAtualizacaoEstoque::Soma(const char *coluna, double valor)
{
    const QString nome = QString::fromLatin1(coluna);
    Sql += QStringLiteral(", ") + nome + QStringLiteral(" = coalesce(") + nome +
           QStringLiteral(", 0) + cast(:") + QString::number(Valores.size()) +
           QStringLiteral(" as numeric)");
    // Rounded to four decimals, which drops the binary residue of multiplying quantity by
    // packaging factor.
    Valores << RoundTo(valor, -4);
}

QString TServicoExclusaoEntrada::MensagemNotaPropria()
{
    return QStringLiteral(
        "Não é possível excluir uma nota impressa em próprio formulário nessa rotina.");
}

QString TServicoExclusaoEntrada::MensagemFinanceiroAlterado()
{
    return QStringLiteral(
        "Não é possível excluir essa nota fiscal pois o financeiro já foi alterado.");
}

// Same delete under a default-constructed TRegrasExclusao, for callers with no special rules.
void TServicoExclusaoEntrada::ExcluiNota(int nfcod, int usuario, const QString &origem)
{
    ExcluiNota(nfcod, usuario, origem, TRegrasExclusao());
}

void TServicoExclusaoEntrada::ExcluiNota(int nfcod, int usuario, const QString &origem,
                                         const TRegrasExclusao &regras)
{
    // Opened before the first lock so that all locks and writes belong to one transaction. Every
    // refusal below leaves by exception before Confirmar is reached.
    TEscopoTransacao transacao;
    // 0. The purchase order the entry was made against, its row first (orders come before
    // titles and invoices in the lock order; a saved entry keeps its order).
    const TPedidoDaEntrada pedido = TravaPedidoDaEntrada(nfcod);
    // 1. The instalments of the entry's titles, then their documents (the lock order).
    const bool financeiroAlterado = TravaFinanceiroNota(nfcod);
    // 2. The entry, its status read again under its lock.
    TNotaExcluida nota;
    nota.Regras = regras;
    {
        // The row lock makes a second delete of the same entry wait here; once the first has
        // committed, it reads "EX" and is refused instead of reversing the stock twice.
        auto q = AbreConsultaSQL(QStringLiteral("select nfcod, nfempparcod, nfnum, nfparcod, "
                                                "nfopnfcod, nfsta, nftipoemissao, "
                                                "nfconhecfretecod, nfvl, nfdevolnfcod from nf "
                                                "where nfcod = :0 for update"),
                                 nfcod);
        // An entry that does not exist gets the same message as one already deleted.
        if (q->Eof() || exclusao_entrada::TextoLido(*q, "nfsta").trimmed() == QLatin1String("EX"))
            throw Exception(QStringLiteral("Esta Nota Fiscal já foi excluída!"));
        nota.Codigo = nfcod;
        nota.Empresa = exclusao_entrada::CodigoLido(*q, "nfempparcod");
        nota.Numero = exclusao_entrada::CodigoLido(*q, "nfnum");
        nota.Parceiro = exclusao_entrada::CodigoLido(*q, "nfparcod");
        nota.Operacao = exclusao_entrada::CodigoLido(*q, "nfopnfcod");
        nota.Status = exclusao_entrada::TextoLido(*q, "nfsta").trimmed();
        nota.TipoEmissao = exclusao_entrada::TextoLido(*q, "nftipoemissao").trimmed();
        nota.Conhecimento = exclusao_entrada::CodigoLido(*q, "nfconhecfretecod");
        nota.Valor = exclusao_entrada::ValorLido(*q, "nfvl");
        nota.Devolvida = exclusao_entrada::CodigoLido(*q, "nfdevolnfcod");
    }
    // Any emission type other than "T" is treated as the company's own issue. It is refused
    // outright unless the caller's rules allow it, and even then the NF-e state has to permit the
    // delete.
    if (nota.TipoEmissao != QLatin1String("T")) {
        if (!regras.EmissaoPropria)
            throw Exception(MensagemNotaPropria());
        exclusao_entrada::ConfereNFePropria(nfcod);
    }
    // The finance result was obtained earlier because of the lock order, but it is reported only
    // now, so an entry already deleted or not deletable here gets its more specific message first.
    if (financeiroAlterado)
        throw Exception(MensagemFinanceiroAlterado());
    CarregaOpnf(nota.Operacao, nota.Opnf);

    // 3. Its products' stock rows, in product order, before the available quantity is read.
    auto itens = AbreConsultaSQL(QStringLiteral("select nfiseq, nfiprocod, nfiuvecod, nfiuvedes, "
                                                "nfiuveun, nfiuvemult, nfiqtde, "
                                                "nfiqtdedevolpend, nfinfempparcod from nfi where "
                                                "nfinfcod = :0 order by nfiseq"),
                                 nfcod);
    // A set gives each product once and in ascending order. Deletes that share products then lock
    // their stock rows in the same sequence and cannot block each other crosswise.
    std::set<int> conjunto;
    for (itens->First(); !itens->Eof(); itens->Next())
        conjunto.insert(exclusao_entrada::CodigoLido(*itens, "nfiprocod"));
    // An order given back counts its products on order again: their rows too.
    const bool reabrePedido = pedido.Fechado && nota.Opnf.ConsistePedido;
    // Only a closed order of an operation that checks orders is reopened. Its products may include
    // some the entry never received, and their rows have to be locked along with the others before
    // any stock is written.
    if (reabrePedido)
        for (int p : entrada::ProdutosPedido(pedido.Codigo))
            conjunto.insert(p);
    const std::vector<int> produtos(conjunto.begin(), conjunto.end());
    TravaEstoqueProdutos(nota.Empresa, produtos);
    // An entry still in "NA" skips both checks; its units are taken off estqtdebloq further down.
    // For other statuses the quantity check must follow TravaEstoqueProdutos, or the available
    // stock could change between the check and the update.
    if (nota.Status != QLatin1String("NA")) {
        if (nota.MovimentaEstoque())
            TServicoEntradaNF::VerificaEstoqueParaExclusao(nfcod, nota.Empresa, nota.Opnf);
        TServicoEntradaNF::VerificaConhecimentoFrete(nota.Conhecimento, nota.Empresa);
    }

    // 4. The stock, its last-entry data and the lots.
    if (nota.MovimentaEstoque()) {
        const bool bloqueia =
            nota.Opnf.Status == QLatin1String("G") || nota.Opnf.Status == QLatin1String("GC");
        // First() is needed again because the loop that collected the products left the dataset at
        // its end.
        for (itens->First(); !itens->Eof(); itens->Next()) {
            TDataSet &i = *itens;
            const int produto = exclusao_entrada::CodigoLido(i, "nfiprocod");
            // The leading eight arguments, :0 to :7, which the stock movement and the
            // pending-return movement share. Each list below appends its own values from :8 on, so
            // adding or reordering one here shifts both calls.
            const QList<Variant> comuns{nota.Empresa,
                                        produto,
                                        exclusao_entrada::CodigoLido(i, "nfiuvecod"),
                                        exclusao_entrada::TextoLido(i, "nfiuvedes"),
                                        exclusao_entrada::TextoLido(i, "nfiuveun"),
                                        exclusao_entrada::ValorLido(i, "nfiuvemult"),
                                        QStringLiteral("S"),
                                        nota.Opnf.Status};
            QList<Variant> mv = comuns;
            // These fill :8 to :15 in the order f_insert_estmv expects. The quantity is passed in
            // packages, with the packaging factor already given separately as :5.
            mv << exclusao_entrada::ValorLido(i, "nfiqtde") << origem
               << exclusao_entrada::HistoricoCancelamento << nota.Numero << usuario << nota.Parceiro
               << nota.Operacao << QStringLiteral("CANCELAMENTO");
            ExecutaSQL(QStringLiteral("select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 "
                                      "as text),cast(:5 as numeric),cast(:6 as text),cast(:7 as "
                                      "text),cast(:8 as numeric),cast(:9 as text),cast(:10 as "
                                      "text),:11,:12,:13,:14,cast(:15 as text))"),
                       VarArrayOf(mv));
            // A second movement is written only for lines that still have a quantity pending
            // return; it takes five own values, :8 to :12, and has no partner or operation.
            if (exclusao_entrada::ValorLido(i, "nfiqtdedevolpend") > 0) {
                QList<Variant> pend = comuns;
                pend << exclusao_entrada::ValorLido(i, "nfiqtdedevolpend") << origem
                     << exclusao_entrada::HistoricoExclusao << nota.Numero << usuario;
                ExecutaSQL(QStringLiteral("select f_insert_estpendmv(:0,:1,:2,cast(:3 as "
                                          "text),cast(:4 as text),cast(:5 as numeric),cast(:6 "
                                          "as text),cast(:7 as text),cast(:8 as numeric),cast(:9 "
                                          "as text),cast(:10 as text),:11,:12)"),
                           VarArrayOf(pend));
            }
            // Quantity in stock units: 10 packages of 12 give 120. With an operation of status "G"
            // or "GC", those 120 go back to estqtdecompra if the operation checks orders, and come
            // off estqtdebloq if the entry was still "NA".
            const double q = exclusao_entrada::ValorLido(i, "nfiqtde") *
                             exclusao_entrada::ValorLido(i, "nfiuvemult");
            TAtualizacaoEstoque est;
            if (bloqueia) {
                if (nota.Opnf.ConsistePedido)
                    est.Soma("estqtdecompra", q);
                if (nota.Status == QLatin1String("NA"))
                    est.Soma("estqtdebloq", -q);
            }
            // Adds assignments only when this entry was the product's last purchase. A product on
            // several lines gets the same values written again, which is harmless because they are
            // absolute.
            RestauraUltimaEntrada(nota, produto, est);
            // The where parameters are numbered last, since the number of assignments varies from
            // line to line: after six stored values the product becomes :6 and the company :7.
            est.Sql += QStringLiteral(" where estprocod = :") + QString::number(est.Valores.size());
            est.Valores << produto;
            est.Sql +=
                QStringLiteral(" and estempparcod = :") + QString::number(est.Valores.size());
            est.Valores << exclusao_entrada::CodigoLido(i, "nfinfempparcod");
            ExecutaSQL(est.Sql, VarArrayOf(est.Valores));
        }
        EstornaLotesNota(nota, usuario, origem);
    }

    // 5. The return credit, the titles and documents, the blind check, the order the entry
    // closed (open again, as the order's own entry deletion leaves it), the status.
    EstornaCreditoDevolucao(nota);
    // Has to come after the credit step, which sums this entry's instalments. With the instalments
    // already deleted that sum would be 0 and the entry's full value would be taken off the
    // credit.
    ExcluiContasPagarNota(nota);
    ExcluiEntradaCega(nfcod);
    if (reabrePedido)
        entrada::EstornaPedidoRecebido(pedido.Empresa, pedido.Codigo, usuario);
    // Must stay behind the stock step: RestauraUltimaEntrada ignores "EX" entries when it looks
    // for the latest purchase. Marked earlier, this entry would no longer be found as the latest,
    // and the stock row would keep its data.
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = :0 and nfempparcod = :1"),
               VarArrayOf({nfcod, nota.Empresa}));
    // Receives the full locked list, so products that appear only on the reopened order are
    // included. An entry without items and without an order to reopen has nothing to pass.
    if (!produtos.empty())
        ExecutaSQL(QStringLiteral("select f_tratar_bloqueada(:0, cast(:1 as integer[]))"),
                   VarArrayOf({nota.Empresa, ListaInteirosSQL(produtos)}));
    transacao.Confirmar();
}

TServicoExclusaoEntrada::TPedidoDaEntrada TServicoExclusaoEntrada::TravaPedidoDaEntrada(int nfcod)
{
    TPedidoDaEntrada pedido;
    // The lock falls on the order row only; the invoice is merely read in the subquery and gets
    // its own lock later. An entry without an order finds no row, and the result keeps its
    // defaults.
    const std::optional<Variant> linha = RetornaLinhaSQL(
        QStringLiteral("select pccod, coalesce(pcempparcod, 0), coalesce(pcsta, '') from pc where "
                       "pccod = (select nfpccod from nf where nfcod = :0) for update"),
        nfcod);
    if (!linha)
        return pedido;
    pedido.Codigo = (*linha)[0].AsInteger();
    // The order's own company is kept because the reopening is addressed with it, not with the
    // entry's company.
    pedido.Empresa = (*linha)[1].AsInteger();
    pedido.Fechado = (*linha)[2].AsString().trimmed() == QLatin1String("FT");
    return pedido;
}

// Locks the entry's instalments and then their documents, and returns true when at least one
// document has left status "LA". It reports instead of raising, so the caller can run the
// invoice's own checks first.
bool TServicoExclusaoEntrada::TravaFinanceiroNota(int nfcod)
{
    // The statuses are read under the locks.
    AbreConsultaSQL(QStringLiteral("select 1 from cprpg g join f_nf_parcelas(:0) t on "
                                   "g.cprpgcprempparcod = t.empresa and g.cprpgcprcod = t.conta "
                                   "and g.cprpgcod = t.parcela order by g.cprpgcprempparcod, "
                                   "g.cprpgcprcod, g.cprpgcod for update of g"),
                    nfcod);
    QList<int> documentos;
    {
        // Read after the instalments are locked. The codes are distinct and ascending, which hands
        // TravaDocumentos a stable order.
        auto q = AbreConsultaSQL(QStringLiteral("select distinct cdedoccod from cde join "
                                                "f_nf_parcelas(:0) t on cdecprpgcprempparcod = "
                                                "t.empresa and cdecprpgcprcod = t.conta and "
                                                "cdecprpgcod = t.parcela order by 1"),
                                 nfcod);
        for (; !q->Eof(); q->Next())
            documentos << q->Fields(0).AsInteger();
    }
    const auto situacao = TDMDoc::TravaDocumentos(documentos);

    for (const auto &s : situacao)
        if (s.Status != QLatin1String("LA"))
            return true;
    return false;
}

// Works out what the product's last-entry columns should hold once this entry is gone, and appends
// that to the caller's update without running it. Three outcomes: nothing is added, the columns
// are cleared, or they are refilled from the previous purchase.
void TServicoExclusaoEntrada::RestauraUltimaEntrada(const TNotaExcluida &nota, int produto,
                                                    TAtualizacaoEstoque &est)
{
    if (!nota.Opnf.CalculaCusto)
        return;
    // The product's purchases in the company that count for its last entry, latest first.
    const QString compras =
        QStringLiteral("from nf join nfi on nfinfcod = nfcod join opnf on opnfcod = nfopnfcod "
                       "where opnfnat = 'E' and opnftopnfcod <> 'AJ' and opnfsta in ('GC', 'G') "
                       "and nfsta <> 'EX' and nfiprocod = :0 and nfinfempparcod = :1 and opnfcv "
                       "= 'S' ") +
        (nota.Regras.UltimaEntradaQualquerTipo ? QString()
                                               : QStringLiteral("and opnftopnfcod = 'CO' "));
    // This entry is not yet "EX", so it takes part in the search. "nulls last" is needed because a
    // descending sort in PostgreSQL puts nulls first and an undated invoice would win; on equal
    // dates the higher nfcod counts as later.
    const std::optional<Variant> ultima =
        RetornaLinhaSQL(QStringLiteral("select nfcod ") + compras +
                            QStringLiteral("order by nfdtemi desc nulls last, nfcod desc limit 1"),
                        VarArrayOf({produto, nota.Empresa}));
    if (ultima && ultima->AsInteger() != nota.Codigo)
        return; // not the last purchase: its last entry stands
    // Same filter and ordering as above with this entry left out, so it yields the next purchase
    // in line. If that purchase has the product on several lines, the one with the highest nfiseq
    // supplies the values.
    auto q = AbreConsultaSQL(
        QStringLiteral("select nfinfnum, nfinfserie, nfinfparcod, nfdtemi, nfiqtde, nfiuvemult, "
                       "nfivl, nfivlfrete, nfivlipi, nfivldesc, nfivlicmsst, nfivloutrasdesp, "
                       "nfivldespnrat, nfialiqicms, nfivlicms, nfivlseguro, nfialiqpis, "
                       "nfialiqcofins, nfivlpis, nfivlcofins, nfivloutrasdespforn, "
                       "nfialiqicmsefet, nfivlicmsefet ") +
            compras +
            QStringLiteral("and nfcod <> :2 order by nfdtemi desc nulls last, nfcod desc, nfiseq "
                           "desc limit 1"),
        VarArrayOf({produto, nota.Empresa, nota.Codigo}));
    if (q->Eof()) {
        // These fragments carry no placeholders, so the parameter list and its numbering stay
        // untouched.
        for (const char *atribuicao : exclusao_entrada::ListaZerada)
            est.Sql += QString::fromLatin1(atribuicao);
        return;
    }
    TDataSet &r = *q;
    const double qtde = exclusao_entrada::ValorLido(r, "nfiqtde");
    const double unidades = qtde * exclusao_entrada::ValorLido(r, "nfiuvemult");
    const auto numero = [](double v) { return Variant(RoundTo(v, -4)); };
    // Turns a line total into a value per stock unit: a line of 240.00 with 2 packages of 12 has
    // 24 units, giving 10.0000. A line with zero units yields 0 instead of a division by zero.
    const auto porUnidade = [&](double v) { return numero(unidades != 0 ? v / unidades : 0); };
    est.Atribui("estvlnfultentr", porUnidade(exclusao_entrada::ValorLido(r, "nfivl")));
    est.Atribui("estvldescultentr", porUnidade(exclusao_entrada::ValorLido(r, "nfivldesc")));
    // Freight, IPI, ST and other expenses are not divided by porUnidade; TFPECusto gets the line's
    // totals, quantity and packaging factor and supplies the unit figures. All fields have to be
    // set before the first of its methods is called below.
    TFPECusto custo(produto, exclusao_entrada::CodigoLido(r, "nfinfparcod"));
    custo.VlMercadoria = exclusao_entrada::ValorLido(r, "nfivl");
    custo.Qtde = qtde;
    custo.UveMult = exclusao_entrada::ValorLido(r, "nfiuvemult");
    custo.VlFrete = exclusao_entrada::ValorLido(r, "nfivlfrete");
    custo.VlIPI = exclusao_entrada::ValorLido(r, "nfivlipi");
    custo.VlST = exclusao_entrada::ValorLido(r, "nfivlicmsst");
    custo.VlOutrasDesp = exclusao_entrada::ValorLido(r, "nfivloutrasdesp");
    custo.VlDespNRat = exclusao_entrada::ValorLido(r, "nfivldespnrat");
    custo.VlSeguro = exclusao_entrada::ValorLido(r, "nfivlseguro");
    custo.VlOutrasDespForn = exclusao_entrada::ValorLido(r, "nfivloutrasdespforn");
    est.Atribui("estvlfreteultentr", numero(custo.FreteUnitario()));
    est.Atribui("estvlipiultentr", numero(custo.IPIUnitario()));
    est.Atribui("estvlstultentr", numero(custo.STUnitario()));
    est.Atribui("estvloutrosultentr", numero(custo.OutrasDespUnitario()));
    est.Atribui("estvloutrosdespfornultentr", numero(custo.OutrasDespFornUnitario()));
    est.Atribui("estperccredicmsultentr", numero(exclusao_entrada::ValorLido(r, "nfialiqicms")));
    est.Atribui("estvlcredicmsultentr", porUnidade(exclusao_entrada::ValorLido(r, "nfivlicms")));
    est.Atribui("estperccredicmsefetultentr",
                numero(exclusao_entrada::ValorLido(r, "nfialiqicmsefet")));
    est.Atribui("estvlcredicmsefetultentr",
                porUnidade(exclusao_entrada::ValorLido(r, "nfivlicmsefet")));
    // PIS and COFINS share one column, so their rates are added, and their values likewise just
    // below: 1.65 and 7.60 are stored as 9.25.
    est.Atribui("estperccredpiscofinsultentr",
                numero(exclusao_entrada::ValorLido(r, "nfialiqpis") +
                       exclusao_entrada::ValorLido(r, "nfialiqcofins")));
    est.Atribui("estvlcredpiscofinsultentr",
                porUnidade(exclusao_entrada::ValorLido(r, "nfivlpis") +
                           exclusao_entrada::ValorLido(r, "nfivlcofins")));
    est.Atribui("estdtultentr",
                Variant(r.FieldByName(QStringLiteral("nfdtemi")).AsDateTime().date()));
    est.Atribui("estnfultentr", exclusao_entrada::CodigoLido(r, "nfinfnum"));
    est.Atribui("estforparcodultentr", exclusao_entrada::CodigoLido(r, "nfinfparcod"));
    est.Atribui("estserieultentr", exclusao_entrada::TextoLido(r, "nfinfserie"));
    est.Atribui("estqtdeultentr", numero(unidades));
}

// Writes a reversing movement for each lot of the entry, and another for the part pending return
// if there is one. Called only for entries that move stock.
void TServicoExclusaoEntrada::EstornaLotesNota(const TNotaExcluida &nota, int usuario,
                                               const QString &origem)
{
    auto lotes = AbreConsultaSQL(QStringLiteral("select * from nfilote where nfilotenfcod = :0 "
                                                "order by nfilotenfiseq, nfilotelotecod"),
                                 nota.Codigo);
    // Both lot functions take the same fourteen arguments, :0 to :13, so the text is shared and
    // only the function name and the quantity differ.
    const QString parametros = QStringLiteral(
        "(:0, :1, :2, cast(:3 as text), cast(:4 as text), cast(:5 as numeric),:6, cast(:7 as "
        "text), cast(:8 as text), cast(:9 as numeric),cast(:10 as text), cast(:11 as text), :12, "
        ":13)");
    for (; !lotes->Eof(); lotes->Next()) {
        TDataSet &l = *lotes;
        // Builds the arguments from the current lot row; the quantity is the only thing the caller
        // chooses.
        const auto valores = [&](double qtde) {
            return VarArrayOf({nota.Empresa, exclusao_entrada::CodigoLido(l, "nfiloteprocod"),
                               exclusao_entrada::CodigoLido(l, "nfiloteuvecod"),
                               exclusao_entrada::TextoLido(l, "nfiloteuvedes"),
                               exclusao_entrada::TextoLido(l, "nfiloteuveun"),
                               exclusao_entrada::ValorLido(l, "nfiloteuvemult"),
                               exclusao_entrada::CodigoLido(l, "nfilotelotecod"),
                               QStringLiteral("S"), nota.Opnf.Status, qtde, origem,
                               exclusao_entrada::HistoricoLote, nota.Numero, usuario});
        };
        ExecutaSQL(QStringLiteral("select f_insert_estlotemv") + parametros,
                   valores(exclusao_entrada::ValorLido(l, "nfiloteqtde")));
        if (exclusao_entrada::ValorLido(l, "nfiloteqtdedevolpend") > 0)
            ExecutaSQL(QStringLiteral("select f_insert_estlotependmv") + parametros,
                       valores(exclusao_entrada::ValorLido(l, "nfiloteqtdedevolpend")));
    }
}

void TServicoExclusaoEntrada::EstornaCreditoDevolucao(const TNotaExcluida &nota)
{
    if (nota.Opnf.TipoOperacao != QLatin1String("DC"))
        return;
    // What the save added: the entry's value above its own title's instalments.
    const double parcelas =
        RetornaValorSQL(QStringLiteral("select coalesce(sum(cprpgv), 0) from cprpg join cpr on "
                                       "cprpgcprcod = cprcod and cprpgcprempparcod = "
                                       "cprempparcod where cprnfcod = :0 and cprempparcod = :1 "
                                       "and cprmodg = 'NF'"),
                        VarArrayOf({nota.Codigo, nota.Empresa}))
            .AsFloat();
    const double diferenca = nota.Valor - parcelas;
    // Compared in whole cents, so a floating-point remainder such as 0.004 rounds to 0 and does
    // not count as credit. A negative difference is ignored as well.
    if (std::llround(diferenca * 100) <= 0)
        return;
    const bool validada =
        RetornaValorSQL(QStringLiteral("select opnfnaovalidanfentrada from opnf where opnfcod = "
                                       ":0"),
                        nota.Operacao)
            .AsString() == QLatin1String("N");
    // The credit sits on the returned invoice when the operation validates it ("N"), and on the
    // entry itself otherwise. The update must hit the same row.
    const int credito = validada ? nota.Devolvida : nota.Codigo;
    ExecutaSQL(QStringLiteral("update nf set nfvlcreddevol = coalesce(nfvlcreddevol,0) - "
                              "cast(:0 as numeric(15,2)) where nfcod = :1"),
               VarArrayOf({RoundTo(diferenca, -2), credito}));
}

void TServicoExclusaoEntrada::ExcluiContasPagarNota(const TNotaExcluida &nota)
{
    // One key serves all the statements here: TitulosDaNota uses :0 and :1, and the outer
    // conditions reuse :1 for the company. The titles in cpr go last, because the split, the
    // documents and the instalments are all found through them.
    const Variant chave = VarArrayOf({nota.Codigo, nota.Empresa});
    // The cost-centre split of the titles goes with them.
    ExecutaSQL(QStringLiteral("delete from rateio_conta where rc_cprcod in (") +
                   exclusao_entrada::TitulosDaNota + QStringLiteral(") and rc_cprempparcod = :1"),
               chave);
    ExcluiDocumentosNota(nota.Codigo, nota.Empresa);
    ExecutaSQL(QStringLiteral("delete from cprpg where cprpgcprcod in (") +
                   exclusao_entrada::TitulosDaNota + QStringLiteral(") and cprpgcprempparcod = :1"),
               chave);
    ExecutaSQL(QStringLiteral("delete from cpr where cprnfcod = :0 and cprempparcod = :1"), chave);
    // Every other document of the entry carries the entry's code.
    ExcluiOutroDocumento(nota.Codigo, nota.Empresa);
}

// Deletes the documents linked to the entry's titles in one company, together with their docs and
// cde rows.
void TServicoExclusaoEntrada::ExcluiDocumentosNota(int nfcod, int empresa)
{
    QList<int> codigos;
    {
        // The codes are collected up front because the link runs through cde, whose rows are
        // deleted before doc; afterwards the documents could no longer be found.
        auto q = AbreConsultaSQL(QStringLiteral("select distinct cdedoccod from cde join cpr on "
                                                "cprcod = cdecprpgcprcod and cprempparcod = "
                                                "cdecprpgcprempparcod where cprnfcod = :0 and "
                                                "cprempparcod = :1 order by 1"),
                                 VarArrayOf({nfcod, empresa}));
        for (; !q->Eof(); q->Next())
            codigos << q->Fields(0).AsInteger();
    }
    if (codigos.isEmpty())
        return;
    std::vector<int> lista(codigos.begin(), codigos.end());
    const Variant chave = VarArrayOf({ListaInteirosSQL(lista), empresa});
    ExecutaSQL(QStringLiteral("delete from docs where docsdoccod = any(cast(:0 as integer[])) and "
                              "docsdocempparcod = :1"),
               chave);
    ExecutaSQL(QStringLiteral("delete from cde where cdedoccod = any(cast(:0 as integer[])) and "
                              "cdecprpgcprempparcod = :1"),
               chave);
    ExecutaSQL(QStringLiteral("delete from doc where doccod = any(cast(:0 as integer[])) and "
                              "docempparcod = :1"),
               chave);
}

void TServicoExclusaoEntrada::ExcluiOutroDocumento(int nfcod, int empresa)
{
    // When reached from ExcluiContasPagarNota the titles are already gone, so this finds no codes
    // and returns early, leaving just the nfod rows to delete.
    ExcluiDocumentosNota(nfcod, empresa);
    ExecutaSQL(QStringLiteral("delete from nfod where nfodnfcod = :0"), nfcod);
}

void TServicoExclusaoEntrada::ExcluiEntradaCega(int nfcod)
{
    ExecutaSQL(QStringLiteral("delete from entrcega where entrceganfcod = :0"), nfcod);
}
