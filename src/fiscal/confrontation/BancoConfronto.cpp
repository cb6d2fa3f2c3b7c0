/*
 * Reads a run's stored notes from the database and hands one TNotaConfronto per note item or
 * freight bill to AcumulaNota, with ListaBanco as the target. Each statement that selects notes or
 * bills binds the values of ParametrosPeriodo, so the run's period must be set before loading; the
 * file readers do that. The two small reader classes look up the fields of an open query once and
 * then read whatever row it stands on. Entries come from two separate statements, while exits walk
 * a header query and an item query side by side, which works only while both select and order the
 * notes alike.
 */
#include "BancoConfronto.h"

#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"

#include <vector>

namespace {

// The item columns the value formulas read, after the note's own.
#define COLUNAS_VALORES_ITEM                                                                       \
    "nfigtcfopcod, nfialiqicms, nfivt, nfivbcicms, nfivisento, nfivoutros, nfivdesc, nfi_frete, "  \
    "nfi_seguro, nfivret, nfivipi, nfivdesprat, nfivdescrat, nfivdescnrat"

// The item's values by the formulas of the confrontation, read from `campos` in the order of
// COLUNAS_VALORES_ITEM. `Aliquota` is the item's own rate; the ICMS value is computed from it.
class TValoresItem
{
public:
    // Keeps pointers to the fields of `q`, so the query has to outlive this object; the callers
    // build it after Open and before their loop, which spares a lookup by name for each row.
    TValoresItem(const TQuery &q)
    {
        // The place of a name in this list is the index Le uses: 0 is the CFOP, 1 the rate, 2 the
        // item total. A column added in the middle shifts every index after it.
        for (const char *nome : {"nfigtcfopcod", "nfialiqicms", "nfivt", "nfivbcicms", "nfivisento",
                                 "nfivoutros", "nfivdesc", "nfi_frete", "nfi_seguro", "nfivret",
                                 "nfivipi", "nfivdesprat", "nfivdescrat", "nfivdescnrat"})
            campos_.push_back(&q.FieldByName(QString::fromLatin1(nome)));
    }

    // Sets only the CFOP, the rate and the amounts, so what TCabecalhoNota::Le put into `nota`
    // stays as it was.
    void Le(TNotaConfronto &nota) const
    {
        const auto v = [this](int i) { return campos_[size_t(i)]->AsFloat(); };
        const double total = v(2), base = v(3), isento = v(4), outros = v(5), desconto = v(6),
                     frete = v(7), seguro = v(8), retido = v(9), ipi = v(10), despesas = v(11),
                     descontoRateado = v(12), descontoNaoRateado = v(13);
        nota.Cfop = campos_[0]->AsInteger();
        nota.Aliquota = v(1);
        // Charges are added and the three discounts taken off. A total of 1000 with expenses 20,
        // IPI 50, freight 30, a prorated discount of 10 and an item discount of 40 gives 1050.
        nota.ValorContabil = total + despesas + ipi + retido + frete + seguro - descontoRateado -
                             descontoNaoRateado - desconto;
        nota.BaseIcms = base;
        // The rate is a percentage: 18 on a base of 1000 gives 180. A rate of 0 gives 0 whatever
        // the base.
        nota.ValorIcms = nota.Aliquota / 100 * base;
        nota.ValorIsento = isento;
        // The charges added to ValorContabil count here as well, but the discounts do not. With
        // the figures above and no other amount of its own, the item gets 20 + 50 + 30 = 100.
        nota.ValorOutros = outros + despesas + ipi + retido + frete + seguro;
    }

private:
    std::vector<TField *> campos_;
};

// The note's own columns: number, series, partner, its document and company.
class TCabecalhoNota
{
public:
    explicit TCabecalhoNota(const TQuery &q)
        : numero_(q.FieldByName(QStringLiteral("nfnum")))
        , serie_(q.FieldByName(QStringLiteral("nfserie")))
        , parceiro_(q.FieldByName(QStringLiteral("nfparcod")))
        , cnpj_(q.FieldByName(QStringLiteral("parcnpjcpf")))
        , empresa_(q.FieldByName(QStringLiteral("nfempparcod")))
    {
    }

    // Starts a fresh note for the current row, so nothing carries over from the row before;
    // members without a column here keep their defaults until the caller sets them.
    TNotaConfronto Le() const
    {
        TNotaConfronto nota;
        nota.Numero = numero_.AsInteger();
        nota.Serie = serie_.AsString();
        nota.Parceiro = parceiro_.AsInteger();
        nota.Cnpj = cnpj_.AsString();
        nota.Empresa = empresa_.AsInteger();
        return nota;
    }

private:
    TField &numero_, &serie_, &parceiro_, &cnpj_, &empresa_;
};

// A text CFOP (freight bills keep it as text) as its number; 0 when it is none.
int CfopTexto(const QString &texto)
{
    bool ok = false;
    // Blank text, text with other characters and numbers too large for an int all fail the
    // conversion: " 5102 " gives 5102, "5.102" gives 0.
    const int cfop = texto.trimmed().toInt(&ok);
    return ok ? cfop : 0;
}

// The inner join to nfi yields one row per item, so a note with three items reaches AcumulaNota
// three times and a note without items not at all.
void LeEntradasPorItem(TConfrontoFiscal &c)
{
    TQuery q(&dbvux());
    q.SQL().SetText(QStringLiteral(
        "select nfnum, nfserie, nfparcod, parcnpjcpf, nfempparcod, " COLUNAS_VALORES_ITEM
        " from opnf join nf on opnfesp = 'NF' and opnfnat = 'E' and opnfcod = nfopnfcod "
        "join nfi on nfinfcod = nfcod join par on nfparcod = parcod "
        "where nfdlan between :0 and :1 and nfsta <> 'EX' and nfempparcod = :2 and nfcod > 0 "
        "order by nfivoutros, nfcod, nfiseq"));
    q.Params().SetValues(ParametrosPeriodo(c));
    q.Open();
    const TCabecalhoNota cabecalho(q);
    const TValoresItem valores(q);
    for (; !q.Eof(); q.Next()) {
        TNotaConfronto nota = cabecalho.Le();
        valores.Le(nota);
        AcumulaNota(c.ListaBanco, nota);
    }
}

// One row is a whole bill here, with its amounts already totalled. The ICMS value is therefore
// taken as stored, unlike that of the note items, which is computed from the rate.
void LeConhecimentosFrete(TConfrontoFiscal &c)
{
    TQuery q(&dbvux());
    q.SQL().SetText(QStringLiteral(
        "select cfrete_conhecimento, cfrete_serie, cfrete_comp_totalserv, cfrete_comp_bcicms, "
        "cfrete_comp_aliqicms, cfrete_comp_vicms, cfrete_comp_isento, cfrete_comp_outros, "
        "cfrete_cfop, parcod, parcnpjcpf from cfrete join par on cfrete_fornecedor_cod = parcod "
        "where cfrete_dlan between :0 and :1 and cfrete_empparcod = :2 "
        "order by cfrete_dlan, cfrete_demi, cfrete_conhecimento, cfrete_id"));
    q.Params().SetValues(ParametrosPeriodo(c));
    q.Open();
    std::vector<TField *> f;
    // The loop below reads these by position, f[0] being the bill's number and f[10] the partner's
    // document, so the list and the indexes must change together.
    for (const char *nome :
         {"cfrete_conhecimento", "cfrete_serie", "cfrete_comp_totalserv", "cfrete_comp_bcicms",
          "cfrete_comp_aliqicms", "cfrete_comp_vicms", "cfrete_comp_isento", "cfrete_comp_outros",
          "cfrete_cfop", "parcod", "parcnpjcpf"})
        f.push_back(&q.FieldByName(QString::fromLatin1(nome)));
    for (; !q.Eof(); q.Next()) {
        TNotaConfronto nota;
        nota.Numero = f[0]->AsInteger();
        nota.Serie = f[1]->AsString();
        nota.ValorContabil = f[2]->AsFloat();
        nota.BaseIcms = f[3]->AsFloat();
        nota.Aliquota = f[4]->AsFloat();
        nota.ValorIcms = f[5]->AsFloat();
        nota.ValorIsento = f[6]->AsFloat();
        nota.ValorOutros = f[7]->AsFloat();
        nota.Cfop = CfopTexto(f[8]->AsString());
        nota.Parceiro = f[9]->AsInteger();
        nota.Cnpj = f[10]->AsString();
        // The statement selects no company column; its :2 has already limited the rows to this
        // same company.
        nota.Empresa = Sessao.CodigoEmpresa;
        AcumulaNota(c.ListaBanco, nota);
    }
}

// The exit notes of the period and their items: two statements over the same notes, both
// ordered by number and code, walked together.
void LeSaidas(TConfrontoFiscal &c, bool rtf)
{
    // Both statements are put together from the same join and filter pieces. A condition added to
    // only one of them would make the two walks select different notes and fall out of step.
    const QString notas = QStringLiteral(
        " from opnf join nf on opnfesp = 'NF' and opnfnat = 'S' and opnfcod = nfopnfcod "
        "join par on nfparcod = parcod ");
    // The partner's state: a client's delivery municipality, another partner's own; a note
    // whose partner has neither is left out.
    const QString uf = QStringLiteral(
        "join (select cliparcod, munufsigla as munufsiglaent from cli join mun on climuncodent = "
        "muncod union select p.parcod, munufsigla from par p join mun on p.parmuncod = muncod "
        "where not exists (select 1 from cli where cliparcod = p.parcod)) m on m.cliparcod = "
        "nfparcod ");
    const QString filtro =
        QStringLiteral("where nfdlan between :0 and :1 and nfempparcod = :2 and nfcod > 0 ");
    // In the RTF case cancelled notes pass the filter, and the join to the state also drops notes.
    // That is why the item statement repeats both choices.
    const QString de = notas + (rtf ? uf : QString()) + filtro +
                       (rtf ? QString() : QStringLiteral("and nfsta <> 'EX' "));

    TQuery cabecalhos(&dbvux());
    // `sta` is "EX" for a cancelled note and null for any other status, so other status codes do
    // not reach the summaries.
    cabecalhos.SQL().SetText(
        QStringLiteral("select nfcod, nfnum, nfserie, nfparcod, parcnpjcpf, nfempparcod, nfvc") +
        (rtf ? QStringLiteral(", cast(case when nfsta = 'EX' then nfsta else null end as "
                              "varchar(254)) as sta, cast(extract(day from nfdlan) as integer) "
                              "as dia, munufsiglaent as uf")
             : QString()) +
        de + QStringLiteral("order by nfnum, nfcod"));
    TQuery itens(&dbvux());
    // Within a note the rates descend, a null rate counting as 0, which lets the loop below take
    // the first item's rate as the highest. Product and sequence settle the order among equal
    // rates.
    itens.SQL().SetText(QStringLiteral("select nfcod, " COLUNAS_VALORES_ITEM) + notas +
                        (rtf ? uf : QString()) + QStringLiteral("join nfi on nfinfcod = nfcod ") +
                        filtro + (rtf ? QString() : QStringLiteral("and nfsta <> 'EX' ")) +
                        QStringLiteral("order by nfnum, nfcod, coalesce(nfialiqicms, 0) desc, "
                                       "nfipprocod, nfiseq"));
    // Computed once and bound to both queries, so they cover the same period and company.
    const Variant parametros = ParametrosPeriodo(c);
    cabecalhos.Params().SetValues(parametros);
    itens.Params().SetValues(parametros);
    cabecalhos.Open();
    itens.Open();

    TField &codigo = cabecalhos.FieldByName(QStringLiteral("nfcod"));
    const TCabecalhoNota cabecalho(cabecalhos);
    // These three columns exist only in the RTF statement; in a PRN run the pointers stay null and
    // the same `rtf` test keeps them from being used.
    TField *sta = rtf ? &cabecalhos.FieldByName(QStringLiteral("sta")) : nullptr;
    TField *dia = rtf ? &cabecalhos.FieldByName(QStringLiteral("dia")) : nullptr;
    TField *estado = rtf ? &cabecalhos.FieldByName(QStringLiteral("uf")) : nullptr;
    TField &codigoItem = itens.FieldByName(QStringLiteral("nfcod"));
    const TValoresItem valores(itens);

    for (; !cabecalhos.Eof(); cabecalhos.Next()) {
        const int nfcod = codigo.AsInteger();
        TNotaConfronto nota = cabecalho.Le();
        if (rtf) {
            nota.Situacao = sta->AsString();
            nota.Dia = dia->AsInteger();
            nota.Uf = estado->AsString();
        }
        bool primeiro = true;
        double maior = 0;
        // The item query only moves forward: it gives up the rows of the current note and waits at
        // the first row of another. With headers 10, 11, 12 and items of 10, 10, 12, note 10 takes
        // two rows, 11 takes none and 12 takes the last. An item whose note had no header would
        // hold the walk there, and the later notes would get no items.
        for (; !itens.Eof() && codigoItem.AsInteger() == nfcod; itens.Next()) {
            // Each item starts from a copy of the header, so the rate changed below does not leak
            // into the next item.
            TNotaConfronto item = nota;
            valores.Le(item);
            if (primeiro)
                maior = item.Aliquota;
            primeiro = false;
            // With rates 18, 12 and 0 the third item moves to 18 and the second stays at 12. Le
            // has already computed the ICMS, so the moved item still brings 0. When no item has a
            // rate above 0, nothing moves.
            if (maior > 0 && !(item.Aliquota > 0))
                item.Aliquota = maior; // the ICMS value stays the item's own
            AcumulaNota(c.ListaBanco, item);
        }
    }
}

} // namespace

// Any time of day in the two dates is replaced, so "between" covers the days from their first to
// their last second. The file readers bind the same values when they look up partners, which keeps
// report and database on the same notes.
Variant ParametrosPeriodo(const TConfrontoFiscal &c)
{
    return VarArrayOf({Variant(QDateTime(c.InicioPeriodo.date(), QTime(0, 0))),
                       Variant(QDateTime(c.FimPeriodo.date(), QTime(23, 59, 59))),
                       Variant(Sessao.CodigoEmpresa)});
}

void LeBancoEntradas(TConfrontoFiscal &c)
{
    LeEntradasPorItem(c);
    LeConhecimentosFrete(c);
}

void LeBancoSaidasPRN(TConfrontoFiscal &c)
{
    LeSaidas(c, false);
}

void LeBancoSaidasRTF(TConfrontoFiscal &c)
{
    // Shown before the queries open, because LeSaidas reports no progress of its own.
    c.Progresso.Painel(1, QStringLiteral("Lendo Banco de Dados..."));
    LeSaidas(c, true);
}
