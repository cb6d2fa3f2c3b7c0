/*
 * Stores a client's return of a sale invoice, and cancels a stored one. Grava checks the request,
 * locks the sale's row, compares the quantities with what earlier returns left, scales the item
 * values from the sale's and queues rows, stock movements and the sale's credit in one batch
 * inside one transaction. Cancela locks the same sale row, has the database function cancel the
 * return and takes the credit back. The two meet in two columns: nfvldevolcreditado on the return
 * keeps what it credited, and nfvlcreddevol on the sale accumulates those credits.
 */
#include "invoicing/returns/ServicoDevolucaoCliente.h"

#include "core/data/ArraySQL.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/rules/OperacaoFiscal.h"
#include "core/text/Texto.h"
#include "invoicing/LinhaInsert.h"
#include "invoicing/NotaDaVenda.h"
#include "invoicing/ProporcionaValor.h"
#include "invoicing/nfe/RotinasNFe.h"
#include "invoicing/operations/CancelamentoNotaFiscal.h"
#include "invoicing/returns/SQLDevolucao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "sales_queries/ValidacoesNFe.h"

#include <QDateTime>
#include <QHash>
#include <QPair>

#include <cmath>
#include <map>

using namespace nota_venda;

namespace {

const QString HistoricoDevolucao =
    QStringLiteral("LANCAMENTO DE DEVOLUÇÃO DE CLIENTE SEM DOC CLIENTE");

// The money columns of a return item scaled from the sale item (the same column, except where
// the client's state says otherwise).
const char *const ColunasProporcionais[] = {
    "nfivl",         "nfibcicms",   "nfivlicms",       "nfibcpis",       "nfivlpis",
    "nfibccofins",   "nfivlcofins", "nficustocompra",  "nficustoreal",   "nfibcicmsefet",
    "nfivlicmsefet", "nfivlisento", "nfivldesprat",    "nfivldespnrat",  "nfivlseguro",
    "nfivlipi",      "nfiibsvlmun", "nfiibsvluf",      "nficbsvl",       "nficbsbc",
    "nfiibsbcuf",    "nfiibsbcmun", "nfivlfrete",      "nfivldesc",      "nfibcicmsst",
    "nfivlicmsst",   "nfivloutros", "nfivloutrasdesp", "nfifcpvlqicmsst"};

// Copied from the sale item as they are.
const char *const ColunasCopiadas[] = {
    "nfiprocod",    "nfiuvecod",     "nfiuvedes",        "nfiuveun",       "nfiuvemult",
    "nfivltabunit", "nfivlunit",     "nfivlvensug",      "nfibasedebcred", "nfialiqicms",
    "nficbenef",    "nfiibsaliqmun", "nfiibspercredmun", "nfiibsaliquf",   "nfiibspercreduf",
    "nficbsaliq",   "nficbspercred", "nficlasstribcod"};

// Copied unless the client is in the Federal District, where they are 0 (as are the scaled
// ST base and values).
const char *const ColunasST[] = {"nfialiqicmsst", "nfibcfcpst", "nfifcpaliqicmsst"};

// The rule TItensDaNota builds the return's items by. The two names given as text, cfopdevol and
// qtdedevolvida, are aliases computed by ItensVenda, so renaming one there means renaming it here.
const TRegraItensDaVenda RegraItens{ColunasCopiadas,
                                    ColunasST,
                                    ColunasProporcionais,
                                    QStringLiteral("cfopdevol"),
                                    QStringLiteral("qtdedevolvida"),
                                    QStringLiteral("000"),
                                    2};

// The sums of a product's lots (`pendente`: their damaged parts).
double SomaLotes(const TDevolucaoCliente &d, int produto, int embalagem, bool pendente)
{
    // Product and packaging must both match, since the same product may be returned in two
    // packagings. Without a matching lot the sum is 0.
    double soma = 0;
    for (const auto &l : d.Lotes)
        if (l.Produto == produto && l.Embalagem == embalagem)
            soma += pendente ? l.QtdePendente : l.Qtde;
    return soma;
}

// The lot checks: the lots of every item of the sale that has lots add up to the item.
void ConfereLotes(const TDevolucaoCliente &d, bool pendente)
{
    // The list comes from the sale's lots, not from the request, so a returned item whose lots
    // were left out is caught: item 5, lots 0, refused. A product of the sale that is not being
    // returned passes as 0 against 0.
    auto q = AbreConsultaSQL(QStringLiteral("select distinct nfiloteprocod, nfiloteuvecod from "
                                            "nfilote where nfilotenfcod = :0 order by 1, 2"),
                             d.Venda);
    for (; !q->Eof(); q->Next()) {
        const int produto = q->Fields(0).AsInteger();
        const int embalagem = q->Fields(1).AsInteger();
        double item = 0;
        // Request lines that repeat a product and packaging are added up before they are compared
        // with the lots.
        for (const auto &i : d.Itens)
            if (i.Produto == produto && i.Embalagem == embalagem)
                item += pendente ? i.QtdePendente : i.Qtde;
        const double lotes = SomaLotes(d, produto, embalagem, pendente);
        if (!Difere(item, lotes))
            continue;
        if (pendente)
            throw Exception(
                QStringLiteral(" A quantitdade devolvida pendente do produto está inferior às "
                               "somas das quantidades devolvidas pendentes nos lotes. \r\n "
                               "Produto : ") +
                QString::number(produto) +
                QStringLiteral("\r\n Quantidade devolvida pendente calculada nos lotes  : ") +
                FloatToStr(lotes) +
                QStringLiteral("\r\n Quantidade devolvida pendente no item : ") + FloatToStr(item));
        throw Exception(MensagemSomaLotes(produto, lotes, item));
    }
}

// The checks before anything is written, in the screen's order.
void ValidaDevolucao(const TDevolucaoCliente &d, const RegistroOpnf &op, const TVenda &venda)
{
    // The first failed check ends the validation with its message. It all runs before Grava opens
    // its transaction, so no lock of that transaction is held while the user reads a message or
    // answers the question below.
    if (d.Operacao <= 0)
        throw Exception(QStringLiteral("Informe a operação da nota fiscal de devolução."));
    if (d.Motivo <= 0)
        throw Exception(QStringLiteral("Informe o Motivo da Devolução"));
    // Lines with quantity 0 are allowed and skipped later; one line above 0 is enough.
    bool algum = false;
    for (const auto &i : d.Itens)
        algum = algum || i.Qtde > 0;
    if (!algum)
        throw Exception(QStringLiteral("Informe a qtde devolvida do(s) produto(s)."));
    // Only the first two characters of the operation's status take part in the comparisons. A sale
    // in status "G" demands exactly "G" and is refused outright otherwise, so the question that
    // follows comes up just for sales in another status.
    const QString status = op.Status.left(2);
    if (venda.Status == QLatin1String("G") && status != QLatin1String("G"))
        throw Exception(QStringLiteral("Esta operação não é compatível com a devolução parcial."));
    if (venda.Status != status &&
        MostraMensagem(QStringLiteral("Esta operação não é correspondente com a operação da nota "
                                      "de venda.\r\nDeseja continuar mesmo assim?"),
                       MENS_CONFIRMACAO) != mrYes)
        Abort();
    if (op.EstoquePendente == QLatin1String("S"))
        MostraMensagem(QStringLiteral("Foi selecionado uma operação que trata avaria.\r\nTodos os "
                                      "produtos serão laçados com o estoque \"Pendente\"."),
                       MENS_INFORMACAO);
    const bool terceiros = op.TipoEmissao == 1;
    // The key rules do not apply to a sale in status "G". For the others the key and the issue
    // type must agree: an issue by third parties needs a key, an own issue must come without one.
    if (venda.Status != QLatin1String("G")) {
        if (terceiros && d.Chave.trimmed().isEmpty())
            throw Exception(
                QStringLiteral("Operação com emissão de terceiros deve ter uma chave informada."));
        if (!terceiros && !d.Chave.trimmed().isEmpty())
            throw Exception(
                QStringLiteral("Operação com emissão própria não deve ter uma chave informada."));
        if (terceiros) {
            // Punctuation and spaces are dropped first, because the positions used below count
            // digits alone.
            const QString chave = ExtraiDigitos(d.Chave).trimmed();
            if (!ValidaChaveNFe(chave))
                throw Exception(QStringLiteral("Chave da nota fiscal de devolução inválida."));
            // In the NF-e access key the invoice number takes 9 digits from index 25, after 3
            // digits of series at index 22. "000001234" becomes 1234 and must equal the number
            // typed.
            const int numero = chave.mid(25, 9).toInt();
            if (numero != d.Numero)
                throw Exception(QStringLiteral("Número de Nota na chave diferente do número de "
                                               "nota informado.\r\nNúmero da Nota na chave  :") +
                                QString::number(numero) +
                                QStringLiteral("\r\nNúmero da Nota informado :") +
                                QString::number(d.Numero));
            // Passing through an integer strips the leading zeros: "001" in the key becomes "1".
            // The comparison with the typed series is then made as text.
            const QString serie = QString::number(chave.mid(22, 3).toInt());
            if (serie != d.Serie)
                throw Exception(QStringLiteral("Série da Nota na chave diferente da série "
                                               "informada.\r\nSérie na chave  :") +
                                serie + QStringLiteral("\r\nSérie informada :") + d.Serie);
        }
    }
    // The full quantities are compared first, then the damaged parts, each with its own message.
    ConfereLotes(d, false);
    ConfereLotes(d, true);
    // A third party's number comes from the user, so a document already stored must be looked for;
    // an own issue gets its number later, in Grava. For a "CF" sale the company itself stands as
    // the partner, as it does in the rows Grava writes.
    if (terceiros &&
        ExisteRegistroSQL(
            QStringLiteral("select nfcod from nf where nfempparcod = :0 and nfnum "
                           "= :1 and nfserie = :2 and nfparcod = :3"),
            VarArrayOf({venda.Empresa, d.Numero, d.Serie,
                        venda.Especie == QLatin1String("CF") ? venda.Empresa : venda.Parceiro})))
        throw Exception(QStringLiteral("Nota fiscal já cadastrada."));
}

// The sale's items read under its lock: every column, what its stored returns took (quantity
// and each scaled column), the return CFOP, CSTs, weights and the client's state.
std::unique_ptr<TQuery> ItensVenda(int venda, int operacao)
{
    // Adds one sum per scaled column, for example ", sum(ri.nfivl) as s_nfivl". A column added to
    // ColunasProporcionais is therefore summed here too, and must exist in nfi.
    QString somas;
    for (const char *c : ColunasProporcionais)
        somas += QStringLiteral(", sum(ri.%1) as s_%1").arg(L(c));
    auto q = std::make_unique<TQuery>(&dbvux());
    // One row per sale item, with the sums of its earlier returns beside it through dev.*. An item
    // never returned still appears, with qtdedevolvida 0. A blank IPI CST stays null, while one
    // without a return CST becomes '99'. The item's state comes from its own partner when it has
    // one, else from the invoice's. The fixed order by product, packaging and sequence keeps row
    // positions predictable for the lookup by position in Grava.
    q->SQL().SetText(
        QStringLiteral(
            "select vi.*, coalesce(u.uvepesobruto, 0) as pesobruto, coalesce(u.uvepesoliq, 0) as "
            "pesoliq, coalesce(u.uvevolume, 0) as volume, mi.munufsigla as ufitem, ") +
        SQLCFOPDevolucao() +
        QStringLiteral(
            " as cfopdevol, case when coalesce(vi.nficstipicod, '') = '' then null else "
            "coalesce((select ci.cst_ipi_devol from cst_ipi ci where ci.cst_ipicod = "
            "vi.nficstipicod), '99') end as cstipidevol, (select cp.cstpiscofins_cstdevol from "
            "cstpiscofins cp join regtrib r on r.regtribcod = cp.cstpiscofins_regtribcod join emp "
            "em on em.empregtribcod = r.regtribcod and em.empparcod = v.nfempparcod where "
            "cp.cstpiscofinscod = vi.nficstpiscofinscod) as cstpcdevol, coalesce(dev.devqtde, 0) "
            "as qtdedevolvida, dev.* from nf v join nfi vi on vi.nfinfcod = v.nfcod left join uve "
            "u on "
            "u.uveprocod = vi.nfiprocod and u.uvecod = vi.nfiuvecod left join par pi on "
            "pi.parcod = coalesce(vi.nfinfparcod, v.nfparcod) left join mun mi on mi.muncod = "
            "pi.parmuncod") +
        SQLJuncoesCFOP() +
        QStringLiteral("left join (select ri.nfiprocod as devprocod, ri.nfiuvecod as devuvecod, "
                       "sum(ri.nfiqtde) as devqtde") +
        somas +
        QStringLiteral(" from nf r join nfi ri on ri.nfinfcod = r.nfcod where r.nfdevolnfcod = "
                       ":venda and r.nfsta <> 'EX' group by ri.nfiprocod, ri.nfiuvecod) dev on "
                       "dev.devprocod = vi.nfiprocod and dev.devuvecod = vi.nfiuvecod where "
                       "v.nfcod = :venda order by vi.nfiprocod, vi.nfiuvecod, vi.nfiseq"));
    // The parameter op belongs to the joins of SQLJuncoesCFOP; venda appears twice in the text,
    // for the sale and for its returns, and is set once.
    q->ParamByName(QStringLiteral("op")).SetValue(Variant(operacao));
    q->ParamByName(QStringLiteral("venda")).SetValue(Variant(venda));
    q->Open();
    return q;
}

std::unique_ptr<TQuery> LotesVenda(int venda)
{
    // The parameter :0 serves twice, as the sale whose returns are summed and as the sale whose
    // lots are listed. A lot of 10 with 4 already returned has restante 6; one never returned
    // keeps its 10, thanks to the coalesce.
    return AbreConsultaSQL(QStringLiteral("select l.*, l.nfiloteqtde - coalesce(dev.devqtde, 0) "
                                          "as restante from nfilote l left join ") +
                               SQLDevolvidoLotes(QStringLiteral(":0")) +
                               QStringLiteral(" on dev.devprocod = l.nfiloteprocod and "
                                              "dev.devuvecod = l.nfiloteuvecod and dev.devlotecod "
                                              "= l.nfilotelotecod where l.nfilotenfcod = :0 order "
                                              "by l.nfiloteprocod, l.nfiloteuvecod, "
                                              "l.nfilotelotecod"),
                           venda);
}

Variant Texto(const QString &s)
{
    return Variant(s);
}

} // namespace

// Returns the new invoice's code, number, series and credit, and does so only after the
// transaction is confirmed. A refusal leaves by exception. Request lines with quantity 0 or less
// are skipped in each pass that writes or checks quantities, and those passes must go on skipping
// the same lines.
TDevolucaoGravada TServicoDevolucaoCliente::Grava(const TDevolucaoCliente &d)
{
    RegistroOpnf op;
    CarregaOpnf(d.Operacao, op);
    CarregaOpnfAtual(d.Operacao);
    const TVenda venda = LeVenda(d.Venda, QStringLiteral("Nota fiscal de venda não encontrada."));
    ValidaDevolucao(d, op, venda);
    const bool terceiros = op.TipoEmissao == 1;
    // This status goes to the stock movements. The header is built with the sale's own nfsta
    // instead, and the two can differ when the user accepted the mismatch in ValidaDevolucao.
    const QString status = op.Status.left(2);
    // The operation and the reason must both ask for damage handling. Each item's whole quantity
    // then counts as damaged, whatever the request says in QtdePendente.
    const bool avaria =
        op.EstoquePendente == QLatin1String("S") &&
        RetornaValorSQL(QStringLiteral("select tdvnf_trataavaria from tdvnf where tdvnf_id = :0"),
                        d.Motivo)
                .AsString() == QLatin1String("S");

    TEscopoTransacao transacao(this);
    // 1. the sale, and what it still has to return, under its lock
    auto cabecalho = AbreConsultaSQL(
        QStringLiteral("select v.* from nf v where v.nfcod = :0 for update"), d.Venda);
    // Kept for the credit: the sale's other expenses are handed back only with a return of the
    // whole sale.
    const double outrasDespVenda = Valor(*cabecalho, QStringLiteral("nfvloutrasdesp"));
    const QString statusVenda = cabecalho->FieldByName(QStringLiteral("nfsta")).AsString();
    // The same choice as in the duplicate check of ValidaDevolucao. Header, items and lots take
    // the partner from here, so that a later duplicate check finds the document.
    const int parceiro = venda.Especie == QLatin1String("CF") ? venda.Empresa : venda.Parceiro;
    // Must stay after the "for update" above. Read earlier, the returned quantities could miss a
    // return stored by another session before the lock was obtained, and the sale could be
    // returned twice.
    auto itens = ItensVenda(d.Venda, d.Operacao);
    const auto linhaItem = LinhasDosItens(*itens);
    QHash<QPair<int, int>, double> qtdeDevolvida;
    // Stays true only if this request alone takes every item in full. With 10 sold and 6 returned
    // earlier, returning the last 4 compares 4 with 10 and gives false; an item left out compares
    // as 0.
    bool total = true;
    {
        QHash<QPair<int, int>, double> pedido;
        for (const auto &i : d.Itens)
            pedido[ChaveItem(i.Produto, i.Embalagem)] += i.Qtde;
        for (itens->First(); !itens->Eof(); itens->Next()) {
            const auto chave =
                ChaveItem(itens->FieldByName(QStringLiteral("nfiprocod")).AsInteger(),
                          itens->FieldByName(QStringLiteral("nfiuvecod")).AsInteger());
            if (Difere(pedido.value(chave), Valor(*itens, QStringLiteral("nfiqtde"))))
                total = false;
        }
    }
    // First pass over the items, which only checks. Nothing is numbered or queued until the whole
    // request has passed.
    for (const auto &i : d.Itens) {
        if (i.Qtde <= 0)
            continue;
        const auto chave = ChaveItem(i.Produto, i.Embalagem);
        if (!linhaItem.contains(chave))
            throw Exception(
                QStringLiteral("Produto %1 não consta da nota de venda.").arg(i.Produto));
        // The map holds positions counted from 0, while SetRecNo counts from 1. The reads and the
        // tax check below work on the row set here.
        itens->SetRecNo(linhaItem.value(chave) + 1);
        // Quantities accepted earlier in this same request are deducted as well. With 10 sold and
        // 3 returned before, lines of 5 and 3 for one item see 7 and then 2 remaining, so the
        // second is refused.
        const double restante = Valor(*itens, QStringLiteral("nfiqtde")) -
                                Valor(*itens, QStringLiteral("qtdedevolvida")) -
                                qtdeDevolvida.value(chave);
        if (Acima(i.Qtde, restante))
            throw Exception(QStringLiteral("Não se pode devolver mais do que a quantidade restante "
                                           "a ser devolvida."));
        if (Acima(i.QtdePendente, i.Qtde))
            throw Exception(QStringLiteral("A Quantidade devolvida pendente não pode ser maior que "
                                           "a quantidade devolvida."));
        if (Acima(i.QtdeReprocesso, i.Qtde))
            throw Exception(QStringLiteral("A Quantidade devolvida para Reprocesso não pode ser "
                                           "maior que a quantidade devolvida."));
        VerificaTributosDevolucao(*itens, QStringLiteral("cfopdevol"));
        // Added only after the checks. The keys collected here also tell the lot pass below which
        // items are really being returned.
        qtdeDevolvida[chave] += i.Qtde;
    }
    auto lotes = LotesVenda(d.Venda);
    // Finds a lot's row by product, packaging and lot joined with slashes. The separators matter:
    // without them 1, 12, 3 and 11, 2, 3 would give the same key.
    QHash<QString, int> linhaLote;
    {
        int linha = 0;
        for (lotes->First(); !lotes->Eof(); lotes->Next(), ++linha)
            linhaLote.insert(
                QStringLiteral("%1/%2/%3")
                    .arg(lotes->FieldByName(QStringLiteral("nfiloteprocod")).AsInteger())
                    .arg(lotes->FieldByName(QStringLiteral("nfiloteuvecod")).AsInteger())
                    .arg(lotes->FieldByName(QStringLiteral("nfilotelotecod")).AsInteger()),
                linha);
    }
    for (const auto &l : d.Lotes) {
        if (l.Qtde <= 0)
            continue;
        const QString chave =
            QStringLiteral("%1/%2/%3").arg(l.Produto).arg(l.Embalagem).arg(l.Lote);
        // The lot must be on the sale and its item must be among those accepted above, so a lot
        // cannot come in without its item.
        if (!linhaLote.contains(chave) ||
            !qtdeDevolvida.contains(ChaveItem(l.Produto, l.Embalagem)))
            throw Exception(QStringLiteral("Lote %1 não consta da nota de venda.").arg(l.Lote));
        lotes->SetRecNo(linhaLote.value(chave) + 1);
        if (Acima(l.Qtde, Valor(*lotes, QStringLiteral("restante"))))
            throw Exception(QStringLiteral("Não se pode devolver mais do que a quantidade "
                                           "restante."));
        if (Acima(l.QtdePendente, l.Qtde))
            throw Exception(QStringLiteral("A quantidade devolvida pendente não se pode ser maior "
                                           "que a quantidade devolvida."));
    }

    // 2. the key, and the number of an own issue under the sequence's lock
    TDevolucaoGravada r;
    // The code is drawn first because items, lots and stock movements all carry it. PostgreSQL
    // does not give a sequence value back on rollback, so gaps in nfcod are normal.
    r.Nfcod = RetornaValorSQL(QStringLiteral("select nextval('nf_nfcod_seq')")).AsInteger();
    r.Numero = d.Numero;
    r.Serie = d.Serie;
    // An own issue replaces the typed number and series by the next ones of the operation. It is
    // done after the quantity checks, so that a refused quantity draws no number; a third party's
    // document keeps what was typed.
    if (!terceiros) {
        const TNumeroNota n = ProximoNumero(venda.Empresa, d.Operacao, d.OperacaoDescricao);
        r.Numero = n.Numero;
        r.Serie = n.Serie;
    }

    // 3. the items scaled from the sale items, the header's totals and weights
    const int usuario = Sessao.CodigoUsuario;
    // Taken once from the server, so that the rows of this return share one time whatever the
    // workstation's clock says.
    const QDateTime agora = DataHoraServidor();
    TTotaisNota totais;
    const TItensDaNota::TCabecalho nota{r.Nfcod, venda.Empresa, parceiro, r.Numero,
                                        r.Serie, usuario,       agora};
    TItensDaNota itensNota(RegraItens, nota);
    // Second pass, in the request's order. That order matters again in the stock step, which looks
    // up descriptions, units and multipliers by position.
    for (const auto &i : d.Itens) {
        if (i.Qtde <= 0)
            continue;
        itens->SetRecNo(linhaItem.value(ChaveItem(i.Produto, i.Embalagem)) + 1);
        const TDataSet &vi = *itens;
        std::map<QString, double> valores;
        TLinhaInsert &l = itensNota.Adiciona(vi, i.Produto, i.Embalagem, i.Qtde, valores);
        // With damage handling on, a line of 5 with 2 marked as damaged is stored as 5 damaged;
        // otherwise as 2. The stock step below applies the same rule and must stay in line with
        // it.
        l.Add(QStringLiteral("nfiqtdedevolpend"), avaria ? i.Qtde : i.QtdePendente);
        l.Add(QStringLiteral("nfiqtdedevolreprocesso"), i.QtdeReprocesso);
        totais.SomaItem(valores, Valor(vi, QStringLiteral("pesobruto")),
                        Valor(vi, QStringLiteral("pesoliq")), Valor(vi, QStringLiteral("volume")),
                        i.Qtde);
        // Called once per item built. At this point the rows are not yet in the database, since
        // the batch is executed at the end.
        if (AoGravarItem)
            AoGravarItem();
    }
    // The totals are rounded before the credit is taken from them, so the credit agrees with the
    // stored header. With items worth 100.00 and 12.50 of other expenses on the sale, a full
    // return credits 112.50 and a partial one 100.00.
    totais.Arredonda();
    r.Credito = RoundTo(totais[QStringLiteral("nfvl")] + (total ? outrasDespVenda : 0), -2);

    // 4. the rows: header, items, NF-e row, lots
    // the sale's loading comes along, so the loading filter of the return listing finds it
    TLinhaInsert h =
        LinhaCabecalho(nota, Texto(statusVenda), d.Operacao, op.Especie,
                       QLatin1String(terceiros ? "T" : "P"), totais, *cabecalho,
                       {"nftipofrete", "nfrcaparcod", "nfrcaauxparcod", "nfsupparcod", "nfpvcod",
                        "nfmotparcod", "nfcarcod", "nfcarcodorig", "nfordcar"});
    h.Add(QStringLiteral("nfdevolnum"), cabecalho->FieldByName(QStringLiteral("nfnum")).Value());
    h.Add(QStringLiteral("nfdevolserie"),
          cabecalho->FieldByName(QStringLiteral("nfserie")).Value());
    // The link by which ItensVenda and SQLDevolvidoLotes find earlier returns, and Cancela the
    // sale. Without it these quantities would count as still returnable.
    h.Add(QStringLiteral("nfdevolnfcod"), d.Venda);
    h.Add(QStringLiteral("nfmotivdevolnfcod"), d.Motivo);
    h.Add(QStringLiteral("nfobs"), Texto(d.Observacao));
    // Kept on the return so that Cancela can take back exactly this amount instead of working it
    // out again.
    h.Add(QStringLiteral("nfvldevolcreditado"), r.Credito);

    // Statements are collected here in the order they have to run: the invoice's rows first, then
    // the stock movements and the functions that work on the stored invoice.
    TCommandBatch linhas(dbvux());
    linhas.Add(h.SQL(QStringLiteral("nf")), h.Parametros());
    for (const auto &l : itensNota.Linhas())
        linhas.Add(l.SQL(QStringLiteral("nfi")), l.Parametros());
    AdicionaLinhaNFe(linhas, nota, Texto(terceiros ? ExtraiDigitos(d.Chave).trimmed() : QString()));
    for (const auto &l : d.Lotes) {
        if (l.Qtde <= 0)
            continue;
        // Copies the sale's lot row and replaces the keys and quantities. The sequence comes from
        // the new item, which ties the lot to it. nfilotepqtde is scaled: 20 for a lot of 10
        // becomes 8 when 4 return, and null when the sale's lot quantity is null or 0, which
        // avoids dividing by zero. The limit gives one row even if the lot appears under several
        // sale items.
        linhas.Add(
            QStringLiteral(
                "insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, "
                "nfilotenfempparcod, nfilotenfparcod, nfilotenfnum, nfilotenfserie, "
                "nfiloteprocod, nfiloteuvecod, nfiloteuvedes, nfiloteuveun, nfiloteuvemult, "
                "nfiloteqtde, nfiloteqtdedevolpend, nfilotepuvecod, nfilotepuvedes, "
                "nfilotepuveun, nfilotepuvemult, nfilotepqtde, nfiloteuvenf, nfilotecadhorario, "
                "nfilotecadusuparcod) select :0, :1, l.nfilotelotecod, :2, :3, :4, :5, "
                "l.nfiloteprocod, l.nfiloteuvecod, l.nfiloteuvedes, l.nfiloteuveun, "
                "l.nfiloteuvemult, cast(:6 as double precision), cast(:7 as double precision), "
                "l.nfilotepuvecod, l.nfilotepuvedes, l.nfilotepuveun, l.nfilotepuvemult, case "
                "when coalesce(l.nfiloteqtde, 0) = 0 then null else l.nfilotepqtde * cast(:6 as "
                "double precision) / l.nfiloteqtde end, l.nfiloteuvenf, :8, :9 from nfilote l "
                "where l.nfilotenfcod = :10 and l.nfiloteprocod = :11 and l.nfiloteuvecod = :12 "
                "and l.nfilotelotecod = :13 order by l.nfilotenfiseq limit 1"),
            VarArrayOf({r.Nfcod, itensNota.Seq(l.Produto, l.Embalagem), venda.Empresa, parceiro,
                        r.Numero, r.Serie, l.Qtde, l.QtdePendente, Variant(agora), usuario, d.Venda,
                        l.Produto, l.Embalagem, l.Lote}));
    }

    // 5. stock: the items in one call (their rows locked in product order), then the damaged
    // and reprocessing parts and the lots
    linhas.Add(TItensDaNota::SQLEstoque('E'),
               itensNota.ParametrosEstoque(status, d.Titulo, HistoricoDevolucao, d.Operacao,
                                           QStringLiteral("DEVOLUCAO CLIENTE")));
    // Position among the items actually added, not among the request's lines. For quantities 2, 0
    // and 3 the first and third lines use positions 0 and 1, so k advances only past lines that
    // were not skipped.
    int k = 0;
    for (const auto &i : d.Itens) {
        if (i.Qtde <= 0)
            continue;
        const double pendente = avaria ? i.Qtde : i.QtdePendente;
        for (const auto &[funcao, qtde] :
             {std::pair{"f_insert_estpendmv", pendente},
              std::pair{"f_insert_estreprocessomv", i.QtdeReprocesso}}) {
            // Skips just this movement: an item without damage may still have a reprocessing part.
            if (qtde <= 0)
                continue;
            // A function name cannot be a bound parameter, so it is spliced in; it comes from the
            // two literals above, never from the request.
            linhas.Add(QStringLiteral("select %1(:0, :1, :2, :3, :4, cast(:5 as numeric), 'E', "
                                      ":6, cast(:7 as numeric), :8, :9, :10, :11)")
                           .arg(L(funcao)),
                       VarArrayOf({venda.Empresa, i.Produto, i.Embalagem, itensNota.Descricoes()[k],
                                   itensNota.Unidades()[k], itensNota.Multiplicadores()[k], status,
                                   qtde, d.Titulo, HistoricoDevolucao, r.Numero, usuario}));
        }
        ++k;
    }
    for (const auto &l : d.Lotes) {
        if (l.Qtde <= 0)
            continue;
        // The damaged part is moved in addition to the whole, not instead of it: a lot of 5 with 2
        // damaged queues a movement of 5 and another of 2.
        for (const auto &[funcao, qtde] : {std::pair{"f_insert_estlotemv", l.Qtde},
                                           std::pair{"f_insert_estlotependmv", l.QtdePendente}}) {
            if (qtde <= 0)
                continue;
            linhas.Add(TItensDaNota::SQLMovimentoLote(L(funcao), 'E'),
                       VarArrayOf({venda.Empresa, status, qtde, d.Titulo, HistoricoDevolucao,
                                   r.Numero, usuario, r.Nfcod, l.Produto, l.Embalagem, l.Lote}));
        }
    }
    // 6. the item details, the credit on the sale, the products' blocked stock
    linhas.Add(QStringLiteral("select f_atualizar_nfidet(:0)"), r.Nfcod);
    // Added in SQL to the value in the row, so credits of several returns accumulate: null plus
    // 100 gives 100, and 50 more gives 150.
    linhas.Add(QStringLiteral("update nf set nfvlcreddevol = coalesce(nfvlcreddevol, 0) + cast(:0 "
                              "as numeric) where nfcod = :1"),
               VarArrayOf({r.Credito, d.Venda}));
    linhas.Add(QStringLiteral("select f_tratar_bloqueada(:0, cast(:1 as integer[]))"),
               VarArrayOf({venda.Empresa, ArrayValoresSQL(itensNota.Produtos())}));
    // Rows, stock and credit are confirmed together; an exception in the batch leaves before
    // Confirmar.
    linhas.Execute();
    transacao.Confirmar();
    return r;
}

// Returns true once the cancellation is confirmed and false when ValidaCreditoDevolucaoNF does not
// accept it; in that case nothing has been changed. An unknown or already cancelled invoice, or a
// refusal by the database function, raises an exception.
bool TServicoDevolucaoCliente::Cancela(int nfcod)
{
    TEscopoTransacao transacao(this);
    // An invoice that refers to no sale gives no positive code here. The lock, the credit check
    // and the credit update are then left out, and just the invoice is cancelled.
    const int venda =
        RetornaValorSQL(QStringLiteral("select nfdevolnfcod from nf where nfcod = :0"), nfcod)
            .AsInteger();
    // The sale first (invoices in code order: the sale was there before its return).
    if (venda > 0)
        ExecutaSQL(QStringLiteral("select 1 from nf where nfcod = :0 for update"), venda);
    // Read after the sale is locked. If two sessions cancel the same return, the second has to
    // wait, and a status read before the wait could miss the first one's 'EX' and take the credit
    // back twice.
    auto dev = AbreConsultaSQL(QStringLiteral("select nfsta, nfvl, nfvloutrasdesp, "
                                              "nfvldevolcreditado from nf where nfcod = :0"),
                               nfcod);
    if (dev->Eof())
        throw Exception(QStringLiteral("Nota fiscal não encontrada."));
    if (dev->FieldByName(QStringLiteral("nfsta")).AsString() == QLatin1String("EX"))
        throw Exception(QStringLiteral("Esta nota fical já está cancelada"));
    // What the return credited; a return stored before this was kept credited its value and
    // other expenses.
    const double credito = dev->FieldByName(QStringLiteral("nfvldevolcreditado")).IsNull()
                               ? RoundTo(Valor(*dev, QStringLiteral("nfvl")) +
                                             Valor(*dev, QStringLiteral("nfvloutrasdesp")),
                                         -2)
                               : Valor(*dev, QStringLiteral("nfvldevolcreditado"));
    // Asked before f_cancelar_nf runs, while leaving still costs nothing.
    if (venda > 0 && !ValidaCreditoDevolucaoNF(venda, credito))
        return false;
    try {
        ExecutaSQL(QStringLiteral("select f_cancelar_nf(:0, :1)"),
                   VarArrayOf({nfcod, Sessao.CodigoUsuario}));
    } catch (const Exception &e) {
        // its refusals (the NF-e not yet voided or cancelled at the authority …) in its words
        throw Exception(TextoFalhaCancelamentoNota(e));
    }
    // The reverse of the update in Grava, in the same transaction as the cancellation, so the
    // sale's credit and the return's status change together.
    if (venda > 0)
        ExecutaSQL(QStringLiteral("update nf set nfvlcreddevol = coalesce(nfvlcreddevol, 0) - "
                                  "cast(:0 as numeric) where nfcod = :1"),
                   VarArrayOf({credito, venda}));
    transacao.Confirmar();
    return true;
}
