/*
 * Prepares and saves a return to the supplier made from a received invoice. CarregaItensDevolucao
 * reads the entry's lines and lots that still have a balance and swaps the entry's fiscal codes
 * for those of the return. The quantities to return are then filled in on those items, and the
 * Regra and Valida functions answer with a message, empty when the quantities are accepted.
 * GravaDevolucaoNotaEntrada runs the checks again, builds one TDevolucaoFornecedor and hands it to
 * TServicoDevolucaoFornecedor, with a callback that adds the supplier's title when instalments
 * were given. The item's Campos map, keyed by lower case column name, carries the data between
 * these steps.
 */
#include "receiving/imports/DevolucaoNotaEntrada.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/rules/OperacaoFiscal.h"
#include "invoicing/ProporcionaValor.h"
#include "invoicing/returns/SQLDevolucao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "receiving/TituloPagarEntrada.h"

#include <algorithm>
#include <cmath>

// Rates, codes and unit values, which do not change with the quantity returned. The list is used
// twice: ColunasEntrada selects these columns, and the save passes the same names to the service,
// so a name added here is also read from the entry.
const QStringList ColunasCopiadasDevolucao = {
    QStringLiteral("nficbenef"),      QStringLiteral("nficlasstribcod"),
    QStringLiteral("nfialiqipi"),     QStringLiteral("nfivlpautaipi"),
    QStringLiteral("nfifcpaliqicms"), QStringLiteral("nfifcpaliqicmsst"),
    QStringLiteral("nfiibsaliqmun"),  QStringLiteral("nfiibspercredmun"),
    QStringLiteral("nfiibsaliquf"),   QStringLiteral("nfiibspercreduf"),
    QStringLiteral("nficbsaliq"),     QStringLiteral("nficbspercred"),
    QStringLiteral("nfivlvensug"),    QStringLiteral("nficustocompra")};

// Amounts that belong to the whole entry line and so shrink with the quantity returned. Like the
// list above, it feeds both the select and the save; a column must sit in just one of the two
// lists, according to whether it depends on the quantity.
const QStringList ColunasProporcionaisDevolucao = {
    QStringLiteral("nfibcfcp"),        QStringLiteral("nfifcpvlqicms"),
    QStringLiteral("nfibcfcpst"),      QStringLiteral("nfifcpvlqicmsst"),
    QStringLiteral("nfivldesprat"),    QStringLiteral("nfivldespnrat"),
    QStringLiteral("nfivldesc"),       QStringLiteral("nfivloutrasdesp"),
    QStringLiteral("nfivlfrete"),      QStringLiteral("nfivlseguro"),
    QStringLiteral("nfivlcredicmssn"), QStringLiteral("nfivlpis"),
    QStringLiteral("nfivlcofins"),     QStringLiteral("nfiibsvlmun"),
    QStringLiteral("nfiibsvluf"),      QStringLiteral("nficbsvl"),
    QStringLiteral("nficbsbc"),        QStringLiteral("nfiibsbcuf"),
    QStringLiteral("nfiibsbcmun")};

namespace {

// The entry line's columns a return reads: what the writer copies and prorates, and what the
// screen shows.
QString ColunasEntrada()
{
    // The later functions look these names up in the item's map. Removing nfiqtde, nfivl,
    // nfiuvecod or a tax amount from here would leave the proration or the lot check without its
    // input.
    QStringList c = {QStringLiteral("nfiseq"),
                     QStringLiteral("nfiprocod"),
                     QStringLiteral("nfiqtde"),
                     QStringLiteral("nfiqtdedevolpend"),
                     QStringLiteral("nfivltabunit"),
                     QStringLiteral("nfivlunit"),
                     QStringLiteral("nficfopcod"),
                     QStringLiteral("nficstipicod"),
                     QStringLiteral("nficstpiscofinscod"),
                     QStringLiteral("nficstcod"),
                     QStringLiteral("nficsosncod"),
                     QStringLiteral("nfiuvecod"),
                     QStringLiteral("nfiuvedes"),
                     QStringLiteral("nfiuveun"),
                     QStringLiteral("nfiuvemult"),
                     QStringLiteral("nfipuvecod"),
                     QStringLiteral("nfipuvedes"),
                     QStringLiteral("nfipuveun"),
                     QStringLiteral("nfipuvemult"),
                     QStringLiteral("nfiuvenf"),
                     QStringLiteral("nfipqtde"),
                     QStringLiteral("nficustoreal"),
                     QStringLiteral("nfipercredbcicms"),
                     QStringLiteral("nfialiqicms"),
                     QStringLiteral("nfivlpautaicms"),
                     QStringLiteral("nfipercredbcicmsst"),
                     QStringLiteral("nfialiqicmsst"),
                     QStringLiteral("nfivlpautaicmsst"),
                     QStringLiteral("nfialiqpis"),
                     QStringLiteral("nfivlpautapis"),
                     QStringLiteral("nfialiqcofins"),
                     QStringLiteral("nfivlpautacofins"),
                     QStringLiteral("nfialiqcredsn"),
                     QStringLiteral("nfivl"),
                     QStringLiteral("nfibcicms"),
                     QStringLiteral("nfivlicms"),
                     QStringLiteral("nfibcicmsst"),
                     QStringLiteral("nfivlicmsst"),
                     QStringLiteral("nfivlisento"),
                     QStringLiteral("nfivloutros"),
                     QStringLiteral("nfivlipi")};
    c << ColunasCopiadasDevolucao << ColunasProporcionaisDevolucao;
    // A name present in more than one list would otherwise be selected twice and appear twice
    // among the query's fields. The first occurrence is kept.
    c.removeDuplicates();
    // join puts the separator between names only, so the first one gets its "i." prefix by hand: a
    // and b become "i.a, i.b". The alias must stay the one given to nfi in the query below.
    return QStringLiteral("i.") + c.join(QStringLiteral(", i."));
}

const QString NadaADevolver = QStringLiteral("Não há ítens disponíveis para devolução.");

// Sums of decimal quantities in double rarely match to the last bit: 0.1 + 0.2 is not exactly 0.3,
// yet the gap is far below 1e-9 and counts as equal here.
bool Iguais(double a, double b)
{
    return std::fabs(a - b) < 1e-9;
}

// Reads a value of the item's map for arithmetic. The name must be written in lower case, as the
// loader stores its keys.
double Campo(const TItemDevolucaoFornecedor &i, const char *nome)
{
    return i.Valor(QString::fromLatin1(nome));
}

} // namespace

// Works in two queries, lines first and lots second. Nothing is returned in part: an entry with no
// line left, or a single line without a CFOP or PIS/COFINS code for the return, raises an
// exception and the whole load stops.
TCargaDevolucao CarregaItensDevolucao(int entrada, int operacao)
{
    RegistroOpnf op;
    CarregaOpnf(operacao, op);
    const int empresa = Sessao.CodigoEmpresa;
    // Free stock in base units. With "N" the blocked quantity is taken off; with another value it
    // stays available for the return. Stock 100, reserved 10, blocked 20, pending 5 and divergent
    // 0 gives 65 with "N" and 85 otherwise.
    const QString livre = op.BloqueiaEstoque == QLatin1String("N")
                              ? QStringLiteral("e.estqtde - e.estqtderes - e.estqtdebloq - "
                                               "e.estqtdepend - e.estqtdediverg")
                              : QStringLiteral("e.estqtde - e.estqtderes - e.estqtdepend - "
                                               "e.estqtdediverg");
    // The arg call fills %1 with the stock expression and %2 with the columns, in the first piece
    // of text only. Parameters are :0 company, :1 entry and :2 operation. A line of 10 with 4
    // already returned offers 6; one fully returned is left out. Free stock is divided by the
    // package's multiplier to compare with the line's quantity: 60 units in packs of 12 give 5.
    // Company and supplier in the same state take the opnfcfopcode CFOP, otherwise, or with a
    // state unknown, opnfcfopcodi.
    auto q = AbreConsultaSQL(
        QStringLiteral(
            "select %2, p.prodes as d_prodes, p.proref as d_proref, f.fpecodproforn as "
            "d_fpecodproforn, i.nfiqtde - coalesce(dev.devqtde, 0) as qtde_disp_devol, "
            "coalesce(e.estqtdepend, 0) as qtdepend_disp_devol, coalesce(e.estqtdecont, 0) as "
            "estqtdecontdisp, (%1) / u.uvemult as estqtdedisp, case when "
            "nullif(trim(i.nficstipicod), '') is null then null else coalesce((select "
            "coalesce(ci.cst_ipi_devol, '99') from cst_ipi ci where ci.cst_ipicod = "
            "i.nficstipicod), '') end as d_cstipi, coalesce(nullif(trim(i.nficstcod), ''), "
            "'040') as d_cst, case when me.munufsigla = mf.munufsigla then o.opnfcfopcode else "
            "o.opnfcfopcodi end as d_cfopop, cf.cfop_devolucao as d_cfopdev, "
            "coalesce(nullif(trim(o.opnfpis_cst), ''), (select cp.cstpiscofins_cstdevol from "
            "cstpiscofins cp join emp em on em.empregtribcod = cp.cstpiscofins_regtribcod where "
            "em.empparcod = :0 and cp.cstpiscofinscod = i.nficstpiscofinscod)) as d_cstpc, "
            "coalesce(nullif(trim((select g.gtcsosncod from gt g where g.gtcod = "
            "o.opnfgtcode)), ''), i.nficsosncod) as d_csosn, case when o.opnfgt = 'S' then "
            "(select b.ben_cbenef from gt g join beneficios b on b.ben_id = g.gt_ben_id where "
            "g.gtcod = case when me.munufsigla = mf.munufsigla then o.opnfgtcode else "
            "o.opnfgtcodi end) end as d_cbenef from nfi i join nf n on n.nfcod = i.nfinfcod "
            "join pro p on p.procod = i.nfiprocod join uve u on u.uveprocod = i.nfiprocod and "
            "u.uvecod = i.nfiuvecod join est e on e.estprocod = i.nfiprocod and e.estempparcod "
            "= i.nfinfempparcod join marcas m on m.marcascod = p.promarcascod left join fpe f "
            "on f.fpeprocod = i.nfiprocod and f.fpeforparcod = n.nfparcod and f.fpeempparcod = "
            "n.nfempparcod left join ")
                .arg(livre, ColunasEntrada()) +
            SQLDevolvidoItens(QStringLiteral(":1")) +
            QStringLiteral(
                " on dev.devprocod = i.nfiprocod and dev.devuvecod = i.nfiuvecod join opnf o on "
                "o.opnfcod = :2 left join par pe on pe.parcod = :0 left join mun me on me.muncod "
                "= pe.parmuncod left join par pf on pf.parcod = n.nfparcod left join mun mf on "
                "mf.muncod = pf.parmuncod left join cfop cf on cf.cfopcod = i.nficfopcod where "
                "i.nfinfcod = :1 and i.nfiqtde - coalesce(dev.devqtde, 0) > 0 order by "
                "i.nfiseq"),
        VarArrayOf({empresa, entrada, operacao}));
    // The operation is an inner join, so a code that does not exist in opnf also ends here, as
    // does an entry without lines.
    if (q->Eof())
        throw Exception(NadaADevolver);
    TCargaDevolucao c;
    // the entry line's columns by name, named once for every row
    std::vector<std::pair<TField *, QString>> colunas;
    // Columns prefixed "d_" are working values and stay out of the map. The balances
    // qtde_disp_devol, qtdepend_disp_devol, estqtdedisp and estqtdecontdisp carry no prefix on
    // purpose of this test: RegraItemDevolucao reads them from the map, so renaming them with "d_"
    // would cut it off.
    for (int k = 0; k < q->FieldCount(); ++k)
        if (!q->Fields(k).FieldName().startsWith(QLatin1String("d_")))
            colunas.emplace_back(&q->Fields(k), q->Fields(k).FieldName().toLower());
    // in the map's order, so that each row's map is built from its end
    std::sort(colunas.begin(), colunas.end(),
              [](const auto &a, const auto &b) { return a.second < b.second; });
    // Each row first fills the map with the entry's own values, then the fiscal codes are
    // overwritten with those of the return. That order matters, since the map filling uses
    // emplace_hint, which does not replace a key already there.
    for (; !q->Eof(); q->Next()) {
        TItemDevolucaoFornecedor i;
        for (const auto &[campo, nome] : colunas)
            i.Campos.emplace_hint(i.Campos.end(), nome, campo->Value());
        const auto d = [&q](const char *nome) { return q->FieldByName(QString::fromLatin1(nome)); };
        i.Entrada = entrada;
        i.Empresa = empresa;
        i.Produto = q->FieldByName(QStringLiteral("nfiprocod")).AsInteger();
        i.LinhaEntrada = q->FieldByName(QStringLiteral("nfiseq")).AsInteger();
        i.Descricao = d("d_prodes").AsString();
        i.Referencia = d("d_proref").AsString();
        i.CodigoFornecedor = d("d_fpecodproforn").AsString();
        i.QtdeEntrada = q->FieldByName(QStringLiteral("nfiqtde")).AsFloat();
        // An entry line without an IPI code gives null, and so does a code not found in cst_ipi,
        // which the query returns as an empty text. A code found there but with no return code of
        // its own gives '99'.
        i.Campos[QStringLiteral("nficstipicod")] =
            d("d_cstipi").IsNull() || d("d_cstipi").AsString().isEmpty() ? Variant::Null()
                                                                         : d("d_cstipi").Value();
        // The entry's own code, or '040' when the entry left it blank.
        i.Campos[QStringLiteral("nficstcod")] = d("d_cst").Value();
        // Read from the query because it is the entry's CFOP, needed for the message below; the
        // map's nficfopcod is about to receive the return's.
        const QString cfopEntrada = q->FieldByName(QStringLiteral("nficfopcod")).AsString();
        int cfop = d("d_cfopop").AsInteger();
        // The operation's CFOP wins; the reverse registered for the entry's CFOP is the fallback.
        // With 0 in the operation and 5202 in cfop_devolucao, the line gets 5202.
        if (cfop < 1)
            cfop = d("d_cfopdev").AsInteger();
        if (cfop < 1)
            throw Exception(
                QStringLiteral("O produto: ") + i.Descricao +
                QStringLiteral(" não possui um cfop reverso compatível com o CFOP: ") +
                cfopEntrada + QStringLiteral(" para esse fornecedor ") + QStringLiteral("\r\n") +
                QStringLiteral("ou ") + QStringLiteral("\r\n") + QStringLiteral("a operação ") +
                QString::number(operacao) +
                QStringLiteral(" não possui um CFOP padrão configurado.") + QStringLiteral("\r\n") +
                QStringLiteral("Não é possivel prosseguir com a devolução."));
        i.Campos[QStringLiteral("nficfopcod")] = cfop;
        // The query already tried the operation's code and then the return code registered for the
        // entry's code under the company's tax regime, so a blank here means that neither is
        // configured.
        if (d("d_cstpc").AsString().trimmed().isEmpty())
            throw Exception(QStringLiteral("O produto: ") + i.Descricao +
                            QStringLiteral(" não possui uma CST Pis/Cofins de devolução "
                                           "referente ao CST: ") +
                            q->FieldByName(QStringLiteral("nficstpiscofinscod")).AsString());
        i.Campos[QStringLiteral("nficstpiscofinscod")] = d("d_cstpc").Value();
        i.Campos[QStringLiteral("nficsosncod")] = d("d_csosn").Value();
        // The benefit comes from the operation's tax group, and is null when opnfgt is not 'S'. It
        // replaces the entry's nficbenef, so the copied column carries this value and not the one
        // received.
        i.Campos[QStringLiteral("nficbenef")] = d("d_cbenef").Value();
        c.Itens.push_back(std::move(i));
    }

    // The entry's lots with a balance, matched to earlier returns by product, package and lot. An
    // entry without lots is normal and leaves the list empty, with no exception.
    auto l = AbreConsultaSQL(
        QStringLiteral("select l.nfiloteprocod, l.nfiloteuvecod, l.nfiloteuvedes, "
                       "l.nfiloteuveun, l.nfiloteuvemult, l.nfilotelotecod, lo.lotedes, "
                       "l.nfiloteqtde, l.nfiloteqtde - coalesce(dev.devqtde, 0) from nfilote l "
                       "join lote lo on lo.lotecod = l.nfilotelotecod left join ") +
            SQLDevolvidoLotes(QStringLiteral(":0")) +
            QStringLiteral(" on dev.devprocod = l.nfiloteprocod and dev.devuvecod = "
                           "l.nfiloteuvecod and dev.devlotecod = l.nfilotelotecod where "
                           "l.nfilotenfcod = :0 and l.nfiloteqtde - coalesce(dev.devqtde, 0) > "
                           "0 order by l.nfilotelotecod"),
        entrada);
    // Fields are read by position, the last one being an expression without an alias, so a change
    // in the select's column order must be repeated here.
    for (; !l->Eof(); l->Next()) {
        TLoteDevolucaoFornecedor lote;
        lote.Entrada = entrada;
        lote.Produto = l->Fields(0).AsInteger();
        lote.Embalagem = l->Fields(1).AsInteger();
        lote.EmbalagemDes = l->Fields(2).AsString();
        lote.Unidade = l->Fields(3).AsString();
        lote.Multiplicador = l->Fields(4).AsFloat();
        lote.Lote = l->Fields(5).AsInteger();
        lote.LoteDes = l->Fields(6).AsString();
        lote.QtdeEntrada = l->Fields(7).AsFloat();
        lote.QtdeDisponivel = l->Fields(8).AsFloat();
        c.Lotes.push_back(lote);
    }
    return c;
}

// Returns the message of the first rule broken, or an empty text. The status decides which stock
// is compared: "G" the free stock, "C" the contábil one, "GC" both. With an empty status, as the
// save calls it, just the balance and pending rules below apply.
QString RegraItemDevolucao(const TItemDevolucaoFornecedor &i, const QString &status)
{
    const double qtde = i.QtdeDevol;
    const QString m = QStringLiteral("#,##0.00");
    // Both sides are in the line's package. Returning 8 with estqtdedisp at 5 is refused;
    // returning exactly 5 passes.
    if ((status == QLatin1String("G") || status == QLatin1String("GC")) &&
        qtde > Campo(i, "estqtdedisp"))
        return QStringLiteral("A Quantidade a devolver deve ser menor ou igual à Quantidade "
                              "disponível em Estoque!\r\nQtde. Devol.:") +
               FormatFloat(m, qtde) + QStringLiteral("\r\n") + QStringLiteral("Qtde.       :") +
               FormatFloat(m, Campo(i, "estqtdedisp"));
    if ((status == QLatin1String("C") || status == QLatin1String("GC")) &&
        qtde > Campo(i, "estqtdecontdisp"))
        return QStringLiteral("A Quantidade a devolver deve ser menor ou igual à Quantidade "
                              "Contábil disponível.\r\nQtde. Devol.:") +
               FormatFloat(m, qtde) + QStringLiteral("\r\n") + QStringLiteral("Qtde. Cont. :") +
               FormatFloat(m, Campo(i, "estqtdecontdisp"));
    // From here on the rules hold for every status, because they protect the entry's balance and
    // not the stock.
    if (qtde > Campo(i, "qtde_disp_devol"))
        return QStringLiteral("A Quantidade a devolver deve ser menor ou igual à Quantidade "
                              "disponível para devolução!");
    if (i.QtdePend > Campo(i, "qtdepend_disp_devol"))
        return QStringLiteral("A Quantidade Pendente a devolver deve ser menor ou igual à "
                              "Quantidade Pendente disponível para devolução!");
    // The pending quantity is a part of the returned one, not an addition to it: returning 5 with
    // 2 pending is accepted, 2 with 5 pending is not.
    if (i.QtdePend > qtde)
        return QStringLiteral("A Quantidade Pendente a devolver deve ser menor ou igual à "
                              "Quantidade a Devolver!");
    return QString();
}

// The same balance and pending rules for a single lot. Its agreement with the item is checked
// apart, in ValidaLotesDevolucao.
QString RegraLoteDevolucao(const TLoteDevolucaoFornecedor &l)
{
    if (l.QtdeDevol > l.QtdeDisponivel)
        return QStringLiteral("A Quantidade a devolver deve ser menor ou igual à Quantidade "
                              "disponível para devolução!");
    if (l.QtdePend > l.QtdeDevol)
        return QStringLiteral("A Quantidade Pendente a devolver deve ser menor ou igual à "
                              "Quantidade a devolver!");
    return QString();
}

// Compares each item with the sum of its lots and returns the first disagreement as a message,
// empty when all agree. Other statuses than "G" and "GC" skip the comparison.
QString ValidaLotesDevolucao(const std::vector<TItemDevolucaoFornecedor> &itens,
                             const std::vector<TLoteDevolucaoFornecedor> &lotes,
                             const QString &status)
{
    if (status != QLatin1String("G") && status != QLatin1String("GC"))
        return QString();
    for (const auto &i : itens) {
        const int embalagem = int(Campo(i, "nfiuvecod"));
        bool tem = false;
        double soma = 0, somaPend = 0;
        // Product and package together link a lot to an item, so the same product received in two
        // packages is summed separately.
        for (const auto &l : lotes)
            if (l.Produto == i.Produto && l.Embalagem == embalagem) {
                tem = true;
                soma += l.QtdeDevol;
                somaPend += l.QtdePend;
            }
        // An item with no lot in the list is taken as not controlled by lot and has nothing to
        // compare.
        if (!tem)
            continue;
        // Lots of 3 and 2 agree with an item of 5; 3 and 1 do not. Items with quantity zero are
        // compared too, so a quantity typed in a lot whose item returns nothing is refused.
        if (!Iguais(soma, i.QtdeDevol))
            return MensagemSomaLotes(i.Produto, soma, i.QtdeDevol);
        if (!Iguais(somaPend, i.QtdePend))
            return QStringLiteral(" A quantitdade Pendente devolvida do produto está inferior às "
                                  "somas das quantidades pendentes devolvidas nos lotes. \r\n "
                                  "Produto : ") +
                   QString::number(i.Produto) +
                   QStringLiteral("\r\n Quantidade Pendente devolvida calculada nos lotes  : ") +
                   FloatToStr(somaPend) +
                   QStringLiteral("\r\n Quantidade Pendente devolvida no item : ") +
                   FloatToStr(i.QtdePend);
    }
    return QString();
}

// The part of the line's value that goes back, for the whole quantity returned and not per unit. A
// line of 100.00 for 10 units with 4 returned gives 40.00.
double PrecoDevolucao(const TItemDevolucaoFornecedor &i)
{
    if (i.QtdeDevol <= 0)
        return 0;
    return ProporcionaValor(Campo(i, "nfivl"), i.QtdeDevol, Campo(i, "nfiqtde"));
}

// Adds freight, IPI, ICMS ST and its FCP to the line's value before prorating, so the sum is
// prorated once. A value of 100.00 with 10.00 of IPI, for 10 units with 4 returned, gives 44.00.
double ValorTotalDevolucao(const TItemDevolucaoFornecedor &i)
{
    if (i.QtdeDevol <= 0)
        return 0;
    return ProporcionaValor(Campo(i, "nfivl") + Campo(i, "nfivlfrete") + Campo(i, "nfivlipi") +
                                Campo(i, "nfivlicmsst") + Campo(i, "nfifcpvlqicmsst"),
                            i.QtdeDevol, Campo(i, "nfiqtde"));
}

// Text for the note's observation, with the IPI and ICMS ST of the quantities returned. Each line
// is prorated by its own entry quantity before being summed. The three texts come back even when
// the totals are zero.
QStringList LinhasIPISTDevolucao(const std::vector<TItemDevolucaoFornecedor> &itens)
{
    double ipi = 0, base = 0, st = 0;
    for (const auto &i : itens) {
        if (i.QtdeDevol <= 0)
            continue;
        const double q = Campo(i, "nfiqtde");
        ipi += ProporcionaValor(Campo(i, "nfivlipi"), i.QtdeDevol, q);
        base += ProporcionaValor(Campo(i, "nfibcicmsst"), i.QtdeDevol, q);
        st += ProporcionaValor(Campo(i, "nfivlicmsst"), i.QtdeDevol, q);
    }
    const QString m = QStringLiteral("#,##0.00");
    return {QStringLiteral("Total IPI:") + FormatFloat(m, ipi) + QStringLiteral(" "),
            QStringLiteral("Base Calc ICMS ST:") + FormatFloat(m, base) + QStringLiteral(" "),
            QStringLiteral("Valor ICMS ST:") + FormatFloat(m, st) + QStringLiteral(" ")};
}

// Anything other than "S" for the company, including a blank, means that the return creates no
// title.
bool PermiteTituloDevolucao()
{
    return RetornaValorSQL(QStringLiteral("select conf_perm_cpr_nfdev from conf where "
                                          "confempparcod =:0"),
                           Sessao.CodigoEmpresa)
               .AsString() == QLatin1String("S");
}

// When "S", the save leaves the IPI and ICMS ST totals out of the observation.
bool DestacaIPISTDevolucao()
{
    return RetornaValorSQL(QStringLiteral("select empdestacaripistdevolforn from emp where "
                                          "empparcod = :0"),
                           Sessao.CodigoEmpresa)
               .AsString() == QLatin1String("S");
}

// Refuses bad input first, then assembles the data and calls the service last, so an exception
// raised by these checks comes before the service is asked to write anything.
TNotaDevolucaoGravada GravaDevolucaoNotaEntrada(const TNotaDevolucaoEntrada &n,
                                                const QString &tituloTela)
{
    if (n.Operacao < 1)
        throw Exception(QStringLiteral("Informe a operação da nota fiscal."));
    if (n.Motivo < 1)
        throw Exception(QStringLiteral("Informe o Motivo da Devolução."));
    if (n.Itens.empty())
        throw Exception(QStringLiteral("Informe os itens da nota fiscal."));
    // Compares days without the time, so leaving earlier in the same day is accepted. The check is
    // skipped when either date was not given.
    if (n.Saida.isValid() && n.Emissao.isValid() && n.Saida.date() < n.Emissao.date())
        throw Exception(QStringLiteral("Data de emissão não pode ser posterior à data de saída."));
    double total = 0;
    for (const auto &i : n.Itens)
        total += i.QtdeDevol;
    if (total <= 0)
        throw Exception(QStringLiteral("Pelo menos um produto precisa ter a quantidade devolvida "
                                       "maior que zero."));
    for (const auto &i : n.Itens) {
        // Lines not being returned are ignored, so a CFOP problem in one of them does not stop the
        // return of the others.
        if (i.QtdeDevol <= 0)
            continue;
        if (RetornaValorSQL(QStringLiteral("select cfopcod from cfop where cfopnat='S' and "
                                           "cfopcod=:0"),
                            i.Campo(QStringLiteral("nficfopcod")))
                .IsNull())
            throw Exception(QStringLiteral("Possui item com CFOP inválido!"));
        // a quantity a rule refuses is never stored
        const QString regra = RegraItemDevolucao(i, QString());
        if (!regra.isEmpty())
            throw Exception(regra);
    }
    RegistroOpnf op;
    CarregaOpnf(n.Operacao, op);
    const QString tipoEmissao = op.TipoEmissao == 1 ? QStringLiteral("T") : QStringLiteral("P");
    // The column is read again as text to tell an unset type from a real one; the record's number
    // alone would turn any value other than 1 into "P".
    if (RetornaValorSQL(QStringLiteral("select trim(coalesce(cast(opnftipoemissaonf as text), "
                                       "'')) from opnf where opnfcod = :0"),
                        n.Operacao)
            .AsString()
            .isEmpty())
        throw Exception(QStringLiteral("A operação não tem o Tipo de emissão configurado."));
    for (const auto &l : n.Lotes) {
        const QString regra = RegraLoteDevolucao(l);
        if (!regra.isEmpty())
            throw Exception(regra);
    }
    // Needs the operation's status, so it can run only after CarregaOpnf.
    const QString lotes = ValidaLotesDevolucao(n.Itens, n.Lotes, op.Status);
    if (!lotes.isEmpty())
        throw Exception(lotes);

    TDevolucaoFornecedor d;
    d.Origem = TOrigemDevolucao::NotaEntrada;
    d.Operacao = n.Operacao;
    d.Fornecedor = n.Fornecedor;
    d.Motivo = n.Motivo;
    d.TipoFrete = n.TipoFrete;
    d.Emissao = n.Emissao;
    d.Saida = n.Saida;
    d.TipoEmissao = tipoEmissao;
    d.Titulo = tituloTela;
    d.Historico = QStringLiteral("LANCAMENTO DE DEVOLUÇÃO PARA FORNECEDOR");
    d.ColunasCopiadas = ColunasCopiadasDevolucao;
    d.ColunasProporcionais = ColunasProporcionaisDevolucao;
    // Goes with the stock rule of the load: "S" lets blocked stock count as available there, and
    // here the service is told to release it.
    d.LiberaBloqueado = op.BloqueiaEstoque == QLatin1String("S");
    QStringList obs;
    if (!n.Observacao.isEmpty())
        obs << n.Observacao;
    // The user's text comes first and the tax totals after it, one per line. With neither, the
    // observation is empty.
    if (!DestacaIPISTDevolucao())
        obs << LinhasIPISTDevolucao(n.Itens);
    d.Observacao = obs.join(QStringLiteral("\r\n"));
    // Items and lots with nothing to return are dropped only now, after the lot check, which needs
    // the full lists to notice a lot filled in under an item left at zero.
    for (const auto &i : n.Itens)
        if (i.QtdeDevol > 0)
            d.Itens.push_back(i);
    for (const auto &l : n.Lotes)
        if (l.QtdeDevol > 0)
            d.Lotes.push_back(l);
    d.Cabecalhos.push_back(
        {n.Entrada, n.NumeroEntrada, n.SerieEntrada, n.Fornecedor, Sessao.CodigoEmpresa});
    // The account and cost centre are required just when a title will be created; a return without
    // instalments goes through without them.
    if (PermiteTituloDevolucao() && !n.Parcelas.isEmpty()) {
        if (op.ContaContabil < 1)
            throw Exception(QStringLiteral("É necessário configurar uma conta de crédito para a "
                                           "operação de nota fiscal: ") +
                            QString::number(n.Operacao));
        if (op.CentroCusto < 1)
            throw Exception(QStringLiteral("É necessário configurar um centro de custo para a "
                                           "operação de nota fiscal: ") +
                            QString::number(n.Operacao));
        // Sorted in a copy because the note is const. The stable sort keeps the given order of
        // instalments due on the same day.
        QList<TParcelaDevolucao> parcelas = n.Parcelas;
        std::stable_sort(parcelas.begin(), parcelas.end(),
                         [](const auto &a, const auto &b) { return a.Vencimento < b.Vencimento; });
        // The title needs the note's code, number and series, which exist once the service has
        // stored it, hence a callback. n and op are captured by reference, which holds because
        // Grava is called before this function returns; parcelas is copied because it ends with
        // this block, before that call.
        d.Complemento = [&n, &op, parcelas](const TNotaDevolucaoGravada &nota,
                                            TCommandBatch &linhas) {
            TTituloPagarEntrada t;
            t.Tipo = QStringLiteral("CRO");
            t.Empresa = Sessao.CodigoEmpresa;
            t.Fornecedor = n.Fornecedor;
            t.Usuario = Sessao.CodigoUsuario;
            t.Nota = nota.Nfcod;
            t.Numero = nota.Numero;
            t.Serie = nota.Serie;
            // The server's clock is read once, so that the entry date, the time and a missing
            // issue date come from the same instant.
            const QDateTime agora = DataHoraServidor();
            t.Emissao = (n.Emissao.isValid() ? n.Emissao : agora).date();
            t.Lancamento = agora;
            t.Horario = agora;
            t.Conta = op.ContaContabil;
            t.CentroCusto = op.CentroCusto;
            t.CentroCustoDocumentos = true;
            t.ObservacaoTitulo = QStringLiteral("Referente a devolução de Mercadoria");
            t.ObservacaoDocumento =
                QStringLiteral("Lancamento automatico ref Devolução para Fornecedor.");
            for (const auto &p : parcelas)
                t.Parcelas.append({p.Cobranca, p.Valor, p.Vencimento});
            // Passing the batch makes the title's commands join those the service is gathering for
            // the note.
            LancaTituloPagarEntrada(t, &linhas);
        };
    }
    TServicoDevolucaoFornecedor servico;
    // One entry was given in Cabecalhos, so the first note returned is the result.
    return servico.Grava(d).at(0);
}
