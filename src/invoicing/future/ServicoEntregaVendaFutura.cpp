/*
 * Stores one delivery of a future sale as a new note. Grava first checks the request, then opens a
 * transaction, locks the sale and compares the typed quantities with what earlier deliveries left.
 * After that it draws number and code, builds the item rows by scaling the sale's items, and
 * gathers the inserts and stock statements in one batch, sent just before the commit. The queries
 * above Grava supply the remaining quantities and the columns RegraItens names, so the SQL aliases
 * and the rule have to change together. Lines with a quantity of zero or less produce no rows and
 * no stock movement.
 */
#include "invoicing/future/ServicoEntregaVendaFutura.h"

#include "core/data/ArraySQL.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/rules/OperacaoFiscal.h"
#include "invoicing/LinhaInsert.h"
#include "invoicing/NotaDaVenda.h"
#include "invoicing/ProporcionaValor.h"
#include "invoicing/returns/SQLDevolucao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QDateTime>
#include <QHash>
#include <QPair>

#include <cmath>
#include <map>

const QString TServicoEntregaVendaFutura::Historico = QStringLiteral("LANCAMENTO DE VENDA FUTURA");
const QString TServicoEntregaVendaFutura::Tipo = QStringLiteral("ENTREGA FUTURA");

using namespace nota_venda;

namespace {

// Scaled from the sale item to the delivered quantity (freight and discount too, so that the
// deliveries of a whole sale add up to it).
const char *const ColunasProporcionais[] = {
    "nfivl",        "nfibcicms",     "nfivlicms",       "nfibcpis",     "nfivlpis",
    "nfibccofins",  "nfivlcofins",   "nficustocompra",  "nficustoreal", "nfivlisento",
    "nfivldesprat", "nfivldespnrat", "nfivlseguro",     "nfivlipi",     "nfibcicmsst",
    "nfivlicmsst",  "nfivloutros",   "nfivloutrasdesp", "nfivlfrete",   "nfivldesc"};

// Copied from the sale item as they are.
const char *const ColunasCopiadasEntrega[] = {
    "nfiprocod",        "nfiuvecod",         "nfiuvedes",     "nfiuveun",       "nfiuvemult",
    "nfipuvecod",       "nfipuvedes",        "nfipuveun",     "nfipuvemult",    "nfipvltabunit",
    "nfipvlunit",       "nfialiqpis",        "nfivlpautapis", "nfialiqcofins",  "nfivlpautacofins",
    "nfivltabunit",     "nfivlunit",         "nficsosncod",   "nfivlpautaicms", "nfivlpautaicmsst",
    "nfivlpautaipi",    "nfialiqcredsn",     "nfialiqicms",   "nfialiqiva",     "nfialiqipi",
    "nfipercredbcicms", "nfipercredbcicmsst"};

// Copied unless the item's party is in the Federal District.
const char *const ColunasSTEntrega[] = {"nfialiqicmsst"};

// cfopentrega and qtdeentregue are aliases in the ItensVenda query; renaming one there and not
// here breaks the lookup by name. The value "102" also stands as CSTPadrao in TFormVendFut.
const TRegraItensDaVenda RegraItens{ColunasCopiadasEntrega,
                                    ColunasSTEntrega,
                                    ColunasProporcionais,
                                    QStringLiteral("cfopentrega"),
                                    QStringLiteral("qtdeentregue"),
                                    QStringLiteral("102"),
                                    1};

// The deliveries stored for the sale `venda` (an SQL expression), per product and packaging:
// the quantity (`entqtde`) and the sum of each scaled column (`s_<column>`).
QString SQLEntregueItens(const QString &venda)
{
    QString somas;
    for (const char *c : ColunasProporcionais)
        somas += QStringLiteral(", sum(ei.%1) as s_%1").arg(L(c));
    // Grouping yields at most one row per product and packaging, so joining it does not repeat
    // sale items. Deliveries with status 'EX' are left out, which gives their quantity back to the
    // sale. For deliveries of 3 and 4 worth 30 and 40 in nfivl, entqtde is 7 and s_nfivl is 70.
    return QStringLiteral("(select ei.nfiprocod as entprocod, ei.nfiuvecod as entuvecod, "
                          "sum(ei.nfiqtde) as entqtde") +
           somas +
           QStringLiteral(" from nf en join nfi ei on ei.nfinfcod = en.nfcod where "
                          "en.nfvendfutnfcod = %1 and en.nfsta <> 'EX' group by ei.nfiprocod, "
                          "ei.nfiuvecod) ent")
               .arg(venda);
}

// The sale's items with what was delivered of each, the delivery CFOP under :op, the return
// CSTs, the packaging's weights and the state of the item's party.
std::unique_ptr<TQuery> ItensVenda(int venda, int operacao)
{
    // The item's own party decides the state, and the sale's party steps in when the item has
    // none. A blank nficstipicod stays null, while one without a return code in cst_ipi becomes
    // '99'. An item not delivered before has no ent row: qtdeentregue is 0 then, but entqtde and
    // the s_ columns are null.
    auto q = std::make_unique<TQuery>(&dbvux());
    q->SQL().SetText(
        QStringLiteral(
            "select vi.*, coalesce(u.uvepesobruto, 0) as pesobruto, coalesce(u.uvepesoliq, 0) as "
            "pesoliq, coalesce(u.uvevolume, 0) as volume, mi.munufsigla as ufitem, ") +
        SQLCFOPDevolucao() +
        QStringLiteral(
            " as cfopentrega, case when coalesce(vi.nficstipicod, '') = '' then null else "
            "coalesce((select ci.cst_ipi_devol from cst_ipi ci where ci.cst_ipicod = "
            "vi.nficstipicod), '99') end as cstipidevol, (select cp.cstpiscofins_cstdevol from "
            "cstpiscofins cp join regtrib r on r.regtribcod = cp.cstpiscofins_regtribcod join emp "
            "em on em.empregtribcod = r.regtribcod and em.empparcod = v.nfempparcod where "
            "cp.cstpiscofinscod = vi.nficstpiscofinscod) as cstpcdevol, coalesce(ent.entqtde, 0) "
            "as qtdeentregue, ent.* from nf v join nfi vi on vi.nfinfcod = v.nfcod left join uve "
            "u on u.uveprocod = vi.nfiprocod and u.uvecod = vi.nfiuvecod left join par pi on "
            "pi.parcod = coalesce(vi.nfinfparcod, v.nfparcod) left join mun mi on mi.muncod = "
            "pi.parmuncod") +
        SQLJuncoesCFOP() + QStringLiteral(" left join ") +
        SQLEntregueItens(QStringLiteral(":venda")) +
        QStringLiteral(" on ent.entprocod = vi.nfiprocod and ent.entuvecod = vi.nfiuvecod where "
                       "v.nfcod = :venda order by vi.nfiprocod, vi.nfiuvecod, vi.nfiseq"));
    q->ParamByName(QStringLiteral("op")).SetValue(Variant(operacao));
    q->ParamByName(QStringLiteral("venda")).SetValue(Variant(venda));
    q->Open();
    return q;
}

// The sale's lots with what remains to deliver of each.
std::unique_ptr<TQuery> LotesVenda(int venda)
{
    // The delivered side takes max and not sum, because the join repeats that figure for every row
    // the sale has of the lot. With sale rows of 6 and 4 and 3 already delivered, this gives 10 -
    // 3 = 7, where a sum would take the 3 off twice.
    return AbreConsultaSQL(
        QStringLiteral("select l.nfiloteprocod, l.nfiloteuvecod, l.nfilotelotecod, "
                       "sum(l.nfiloteqtde) - coalesce(max(ent.entqtde), 0) as restante from "
                       "nfilote l left join (select dl.nfiloteprocod as p, dl.nfiloteuvecod as "
                       "u, dl.nfilotelotecod as lt, sum(dl.nfiloteqtde) as entqtde from nf dn "
                       "join nfilote dl on dl.nfilotenfcod = dn.nfcod where dn.nfvendfutnfcod = "
                       ":0 and dn.nfsta <> 'EX' group by 1, 2, 3) ent on ent.p = l.nfiloteprocod "
                       "and ent.u = l.nfiloteuvecod and ent.lt = l.nfilotelotecod where "
                       "l.nfilotenfcod = :0 group by 1, 2, 3 order by 1, 2, 3"),
        venda);
}

// Every delivered item with lots: its lots add up to it.
void VerificaLotesEntrega(const TEntregaVendaFutura &e)
{
    // Items without lots in the request pass. An item of 5 with lots of 2 and 3 passes; with lots
    // of 2 and 2 it raises the message with 4 and 5.
    for (const auto &i : e.Itens) {
        bool temLotes = false;
        double soma = 0;
        for (const auto &l : e.Lotes)
            if (l.Produto == i.Produto && l.Embalagem == i.Embalagem) {
                temLotes = true;
                soma += l.Qtde;
            }
        if (temLotes && Difere(soma, i.Qtde))
            throw Exception(MensagemSomaLotes(i.Produto, soma, i.Qtde));
    }
}

} // namespace

TEntregaGravada TServicoEntregaVendaFutura::Grava(const TEntregaVendaFutura &e)
{
    if (e.Operacao <= 0)
        throw Exception(QStringLiteral("Informe a operação da nota fiscal de venda futura."));
    bool algum = false;
    for (const auto &i : e.Itens)
        algum = algum || i.Qtde > 0;
    if (!algum)
        throw Exception(QStringLiteral("Informe a qtde do(s) produto(s)."));
    CarregaOpnfAtual(e.Operacao);
    auto op = AbreConsultaSQL(QStringLiteral("Select opnfsta,opnfesp from opnf where opnfcod = :0"),
                              e.Operacao);
    if (op->Eof())
        throw Exception(QStringLiteral("Informe a operação da nota fiscal de venda futura."));
    const QString status = op->FieldByName(QStringLiteral("opnfsta")).AsString().trimmed().left(2);
    const QString especie = op->FieldByName(QStringLiteral("opnfesp")).AsString();
    const TVenda venda =
        LeVenda(e.Venda, QStringLiteral("Nota fiscal de venda futura não encontrada."));
    if (venda.Status == QLatin1String("G") && status != QLatin1String("G"))
        throw Exception(
            QStringLiteral("Esta operação não é compatível com a venda futura parcial."));
    VerificaLotesEntrega(e);

    // Opened before the select below, as a row lock from "for update" lasts until the transaction
    // ends. A second delivery of the same sale waits there, so two of them cannot both count the
    // same remainder. An exception from here on skips Confirmar().
    TEscopoTransacao transacao(this);
    // 1. the sale, and what remains to deliver of it, under its lock
    auto cabecalho = AbreConsultaSQL(
        QStringLiteral("select v.* from nf v where v.nfcod = :0 for update"), e.Venda);
    // venda was read before the lock, so the status is looked at again on the locked row: the sale
    // may have been cancelled in between.
    if (cabecalho->FieldByName(QStringLiteral("nfsta")).AsString() == QLatin1String("EX"))
        throw Exception(QStringLiteral("A nota fiscal de venda futura está cancelada."));
    // parceiro becomes the party of the header, items, lots and client stock; for a sale of kind
    // "CF" it is the company itself.
    const int parceiro = venda.Especie == QLatin1String("CF") ? venda.Empresa : venda.Parceiro;
    auto itens = ItensVenda(e.Venda, e.Operacao);
    const auto linhaItem = LinhasDosItens(*itens);
    QHash<QPair<int, int>, double> entregue; // by this delivery, line by line
    for (const auto &i : e.Itens) {
        if (i.Qtde <= 0)
            continue;
        const auto chave = ChaveItem(i.Produto, i.Embalagem);
        if (!linhaItem.contains(chave))
            throw Exception(
                QStringLiteral("Produto %1 não consta da nota de venda futura.").arg(i.Produto));
        // linhaItem counts rows from 0 and RecNo from 1. The cursor must be on this row, since the
        // reads and the tax check below work on the current record.
        itens->SetRecNo(linhaItem.value(chave) + 1);
        // entregue holds what earlier lines of this request took, so a product typed twice is
        // measured against one remainder. With 10 sold and 4 delivered before, lines of 3 and 4
        // see 6 and then 3, and the second is refused.
        const double restante = Valor(*itens, QStringLiteral("nfiqtde")) -
                                Valor(*itens, QStringLiteral("qtdeentregue")) -
                                entregue.value(chave);
        if (Acima(i.Qtde, restante))
            throw Exception(QStringLiteral("Não se pode entregar mais do que a quantidade restante "
                                           "a ser vendida."));
        VerificaTributosDevolucao(*itens, QStringLiteral("cfopentrega"));
        entregue[chave] += i.Qtde;
    }
    {
        auto lotes = LotesVenda(e.Venda);
        QHash<QString, double> restante;
        for (lotes->First(); !lotes->Eof(); lotes->Next())
            restante.insert(QStringLiteral("%1/%2/%3")
                                .arg(lotes->Fields(0).AsInteger())
                                .arg(lotes->Fields(1).AsInteger())
                                .arg(lotes->Fields(2).AsInteger()),
                            Valor(*lotes, QStringLiteral("restante")));
        for (const auto &l : e.Lotes) {
            if (l.Qtde <= 0)
                continue;
            const QString chave =
                QStringLiteral("%1/%2/%3").arg(l.Produto).arg(l.Embalagem).arg(l.Lote);
            if (!restante.contains(chave))
                throw Exception(
                    QStringLiteral("Lote %1 não consta da nota de venda futura.").arg(l.Lote));
            if (Acima(l.Qtde, restante.value(chave)))
                throw Exception(
                    QStringLiteral("Não se pode devolver mais do que a quantidade restante."));
            // Lowered at once so that a lot sent twice draws on one remainder: with 5 left, a
            // first line of 3 leaves 2 and a second line of 3 is refused.
            restante[chave] -= l.Qtde;
        }
    }

    // 2. number and series under the sequence's lock, the code
    TEntregaGravada r;
    {
        // Taken after the checks above, so a delivery they refuse uses up no number and the
        // sequence's lock is held for less time.
        const TNumeroNota n = ProximoNumero(venda.Empresa, e.Operacao, e.OperacaoDescricao);
        r.Numero = n.Numero;
        r.Serie = n.Serie;
    }
    // Drawn ahead because header, items and lots all carry it. PostgreSQL does not take nextval
    // back on a rollback, so nfcod may have gaps.
    r.Nfcod = RetornaValorSQL(QStringLiteral("select nextval ('nf_nfcod_seq')")).AsInteger();

    // 3. the items prorated from the sale items, the header's totals and weights
    const int usuario = Sessao.CodigoUsuario;
    const QDateTime agora = DataHoraServidor();
    TTotaisNota totais;
    const TItensDaNota::TCabecalho nota{r.Nfcod, venda.Empresa, parceiro, r.Numero,
                                        r.Serie, usuario,       agora};
    TItensDaNota itensNota(RegraItens, nota);
    for (const auto &i : e.Itens) {
        if (i.Qtde <= 0)
            continue;
        // The cursor has to be placed again, as the checks may have left it on another row. The
        // key is known to exist, since the first loop refused the others.
        itens->SetRecNo(linhaItem.value(ChaveItem(i.Produto, i.Embalagem)) + 1);
        const TDataSet &vi = *itens;
        std::map<QString, double> valores;
        // l refers to a row kept in itensNota, so the column added to it below reaches the insert.
        // valores is filled here for the header's totals.
        TLinhaInsert &l = itensNota.Adiciona(vi, i.Produto, i.Embalagem, i.Qtde, valores);
        // A missing nfiuvemult counts as 1 and a missing nfipuvemult as equal to nfiuvemult, which
        // leads to "P". With 12 and 1 the result is "V".
        const double mult = vi.FieldByName(QStringLiteral("nfiuvemult")).IsNull()
                                ? 1
                                : Valor(vi, QStringLiteral("nfiuvemult"));
        const double puvemult = vi.FieldByName(QStringLiteral("nfipuvemult")).IsNull()
                                    ? mult
                                    : Valor(vi, QStringLiteral("nfipuvemult"));
        l.Add(QStringLiteral("nfiuvenf"),
              Variant(QString::fromLatin1(
                  std::llround(puvemult * 1e6) != std::llround(mult * 1e6) ? "V" : "P")));
        totais.SomaItem(valores, Valor(vi, QStringLiteral("pesobruto")),
                        Valor(vi, QStringLiteral("pesoliq")), Valor(vi, QStringLiteral("volume")),
                        i.Qtde);
    }
    // Done once, after the last item and before LinhaCabecalho takes the totals, so that roundings
    // do not pile up item by item.
    totais.Arredonda();

    // 4. the rows: header, items, NF-e row, lots
    TLinhaInsert h =
        LinhaCabecalho(nota, cabecalho->FieldByName(QStringLiteral("nfsta")).Value(), e.Operacao,
                       especie, QStringLiteral("P"), totais, *cabecalho,
                       {"nftipofrete", "nfrcaparcod", "nfrcaauxparcod", "nfsupparcod", "nfpvcod"});
    h.Add(QStringLiteral("nfvendfutnum"), cabecalho->FieldByName(QStringLiteral("nfnum")).Value());
    h.Add(QStringLiteral("nfvendfutserie"),
          cabecalho->FieldByName(QStringLiteral("nfserie")).Value());
    // Later deliveries depend on this link: SQLEntregueItens and LotesVenda find the note by it.
    h.Add(QStringLiteral("nfvendfutnfcod"), e.Venda);
    h.Add(QStringLiteral("nfobs"), Variant(e.Observacao));

    // Statements are only collected until Execute(). The order of adding matters: the header goes
    // before the rows that carry its code, and the stock statements after both.
    TCommandBatch linhas(dbvux());
    linhas.Add(h.SQL(QStringLiteral("nf")), h.Parametros());
    for (const auto &l : itensNota.Linhas())
        linhas.Add(l.SQL(QStringLiteral("nfi")), l.Parametros());
    AdicionaLinhaNFe(linhas, nota, Variant::Null());
    for (const auto &l : e.Lotes) {
        if (l.Qtde <= 0)
            continue;
        // The lot's descriptions come from the sale's own row; limit 1 keeps a lot held in several
        // rows from being inserted several times with the full quantity. nfilotepqtde is the
        // quantity times the multiplier, 2 packs of 12 giving 24, and a null multiplier counts as
        // 1. Seq supplies the line number of the item the lot belongs to.
        linhas.Add(
            QStringLiteral(
                "insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, "
                "nfilotenfempparcod, nfilotenfparcod, nfilotenfnum, nfilotenfserie, "
                "nfiloteprocod, nfiloteuvecod, nfiloteuvedes, nfiloteuveun, nfiloteuvemult, "
                "nfiloteqtde, nfilotepuvecod, nfilotepuvedes, nfilotepuveun, nfilotepuvemult, "
                "nfilotepqtde, nfiloteuvenf, nfilotecadhorario, nfilotecadusuparcod) select :0, "
                ":1, l.nfilotelotecod, :2, :3, :4, :5, l.nfiloteprocod, l.nfiloteuvecod, "
                "l.nfiloteuvedes, l.nfiloteuveun, l.nfiloteuvemult, cast(:6 as double "
                "precision), l.nfilotepuvecod, l.nfilotepuvedes, l.nfilotepuveun, "
                "l.nfilotepuvemult, cast(:6 as double precision) * coalesce(l.nfiloteuvemult, "
                "1), case when coalesce(l.nfilotepuvemult, l.nfiloteuvemult) is distinct from "
                "l.nfiloteuvemult then 'V' else 'P' end, :7, :8 from nfilote l where "
                "l.nfilotenfcod = :9 and l.nfiloteprocod = :10 and l.nfiloteuvecod = :11 and "
                "l.nfilotelotecod = :12 order by l.nfilotenfiseq limit 1"),
            VarArrayOf({r.Nfcod, itensNota.Seq(l.Produto, l.Embalagem), venda.Empresa, parceiro,
                        r.Numero, r.Serie, l.Qtde, Variant(agora), usuario, e.Venda, l.Produto,
                        l.Embalagem, l.Lote}));
    }

    // 5. stock: the items in one call (their rows locked in product order), the lots, then
    // the stock held for the client (counted from 0 when missing or empty; none for a coupon
    // sale's delivery to the company), the products' blocked stock
    linhas.Add(TItensDaNota::SQLEstoque('S'),
               itensNota.ParametrosEstoque(status, e.Titulo, Historico, e.Operacao, Tipo));
    const QString movimentoLote =
        TItensDaNota::SQLMovimentoLote(QStringLiteral("f_insert_estlotemv"), 'S');
    for (const auto &l : e.Lotes)
        if (l.Qtde > 0)
            linhas.Add(movimentoLote,
                       VarArrayOf({venda.Empresa, status, l.Qtde, e.Titulo, Historico, r.Numero,
                                   usuario, r.Nfcod, l.Produto, l.Embalagem, l.Lote}));
    for (const auto &i : e.Itens)
        if (i.Qtde > 0)
            linhas.Add(
                QStringLiteral("insert into estcli as c (estcliparcod, estcliprocod, "
                               "estcliuvecod, estcliest) select :0, :1, :2, -cast(:3 as "
                               "double precision) from cli where cliparcod = :0 on conflict "
                               "(estcliparcod, estcliprocod, estcliuvessegcod) do update set "
                               "estcliest = coalesce(c.estcliest, 0) - cast(:3 as double "
                               "precision)"),
                VarArrayOf({parceiro, i.Produto, i.Embalagem, i.Qtde}));
    linhas.Add(QStringLiteral("select f_tratar_bloqueada(:0, cast(:1 as integer[]))"),
               VarArrayOf({venda.Empresa, ArrayValoresSQL(itensNota.Produtos())}));
    // Up to this call none of the collected statements has been sent to the database. The commit
    // follows at once, which also releases the sale's lock, and r goes back only when both
    // succeed.
    linhas.Execute();
    transacao.Confirmar();
    return r;
}
