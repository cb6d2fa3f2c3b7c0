/*
 * Builds the query of the pending and of the reconciled card documents. ConsultaConcCartao picks
 * one of two selects and adds the filters to it; both selects come from SQLLista, which holds the
 * shared columns and joins and takes the differing expressions as text. The filters and the sort
 * columns use the table aliases set in SQLLista, so an alias changed there must change in them
 * too. OrdensConcCartao and OrdemConcCartao go together by position: the index of a title is the
 * index of its column.
 */
#include "finance/cash/ConsultaConcCartao.h"

namespace {

const QString kCartao = QStringLiteral("tc.tctdoc in ('POSC','POSD','POST','TEFC','TEFD')");

// The columns both lists read; `nota` is the invoice column's expression, `taxa`, `valorTaxa`
// and `liquido` the fee's.
QString SQLLista(const QString &nota, const QString &taxa, const QString &valorTaxa,
                 const QString &liquido, const QString &marca)
{
    // The text around liquido opens a cast before it and ends with "as date) as docdpag" after it.
    // The argument must therefore close the net value's cast, name that column and open a new cast
    // on d.docdpag. marca stands right after "select", so it is either empty or ends with a comma.
    // The inner joins leave out documents without a matching collection type or client; the left
    // joins keep clients that have no cli row or group.
    return QStringLiteral("select ") + marca +
           QStringLiteral("d.docempparcod, d.doccod, d.docsta, d.docdsta, d.docfunparcod, "
                          "d.doctipo, cast(d.docdemi as date) as docdemi, cast(d.docdvenc as "
                          "date) as docdvenc, cast(") +
           nota +
           QStringLiteral(" as varchar(60)) as doc_notafiscal, d.docdevparcod, p.pardes, "
                          "cast(d.docv as double precision) as docv, cast(") +
           taxa + QStringLiteral(" as double precision) as doctaxacartao, cast(") + valorTaxa +
           QStringLiteral(" as double precision) as vltaxa, cast(") + liquido +
           QStringLiteral(" as date) as docdpag, cast(d.docdbai as date) as docdbai, d.doctccod, "
                          "tc.tcdes, d.docnum, d.docbancod, d.docnn, d.docag, d.doccc, "
                          "cast(left(d.docobs, 254) as varchar(254)) as docobs, d.doc_conta_id, "
                          "d.doc_cc_id, d.docantecipusuparcod, d.docdonocxcod, "
                          "d.docdonousuparcod, d.docdonodt, d.docparc from doc d join tc on "
                          "tc.tccod = d.doctccod join par p on p.parcod = d.docdevparcod left "
                          "join cli on cli.cliparcod = d.docdevparcod left join cliente_grupo cg "
                          "on cg.cg_codigo = cli.cli_cg_codigo");
}

// The fee of the stored percent, in cents.
const QString kTaxaGuardada =
    QStringLiteral("round(d.docv * coalesce(d.doctaxacartao, 0) / 100, 2)");
// A value of 150 at a rate of 2 gives 3.00; a null, zero or negative rate gives 0.
const QString kTaxaTipo = QStringLiteral(
    "(case when coalesce(tc.tctaxacartao, 0) > 0 then round(d.docv * tc.tctaxacartao / 100, 2) "
    "else 0 end)");

// Pending: the invoice with its instalment, the fee of the collection type, the net value
// ("vlliq") and the mark column.
QString SQLPendentes()
{
    // Invoice 1234 with instalment 2 shows as 1234-2; a null or blank instalment leaves the
    // invoice alone.
    return SQLLista(
        QStringLiteral("case when coalesce(btrim(d.docparc), '') <> '' then d.doc_notafiscal || "
                       "'-' || btrim(d.docparc) else d.doc_notafiscal end"),
        QStringLiteral("coalesce(tc.tctaxacartao, 0)"), kTaxaTipo,
        QStringLiteral("d.docv - ") + kTaxaTipo +
            QStringLiteral(" as double precision) as vlliq, "
                           "cast(d.docdpag"),
        QStringLiteral("cast('' as varchar(1)) as \"check\", "));
}

// Reconciled: the invoice as stored, the fee of the stored percent and the net paid ("vlpag").
QString SQLConciliados()
{
    // Fee and net are calculated again from the percent that the reconciliation stored in
    // doctaxacartao. With no mark text, this list has no "check" column.
    return SQLLista(QStringLiteral("d.doc_notafiscal"),
                    QStringLiteral("coalesce(d.doctaxacartao, 0)"), kTaxaGuardada,
                    QStringLiteral("d.docv - ") + kTaxaGuardada +
                        QStringLiteral(" as double precision) as vlpag, cast(d.docdpag"),
                    QString());
}

} // namespace

TConsultaRelatorio ConsultaConcCartao(const TFiltroConcCartao &f)
{
    TConsultaRelatorio c(f.Conciliados ? SQLConciliados() : SQLPendentes());
    c.Condicao(QStringLiteral("d.doctipo in ('CRC','CRO')"));
    if (f.Conciliados) {
        c.Condicao(QStringLiteral("d.docsta = 'BA'"));
        c.Condicao(kCartao);
    } else {
        // The company filter belongs to the pending list; the reconciled branch sets none.
        c.Igual(QStringLiteral("d.docempparcod"), f.Empresa);
        // ConciliaDocumentos tests settlement date and status again under its lock, so a document
        // listed here can still be refused if it changed meanwhile.
        c.Condicao(QStringLiteral("d.docdbai is null"));
        c.Condicao(QStringLiteral("d.docsta not in ('EX','RN','BA','DD')"));
        c.Condicao(f.Factory ? QStringLiteral("tc.tctipo in ('FACTORY')") : kCartao);
    }
    // The reconciliation date is the payment date, on the reconciled list only.
    static const QStringList datas{QStringLiteral("d.docdemi"), QStringLiteral("d.docdvenc"),
                                   QStringLiteral("d.docdpag")};
    // The limit follows the list: type 2 filters by payment date on the reconciled list and adds
    // no period on the pending one, as does a negative type. An invalid date is passed as nullopt.
    if (!f.QualquerData && f.TipoData >= 0 && f.TipoData < (f.Conciliados ? 3 : 2))
        c.Periodo(datas.at(f.TipoData), f.De.isValid() ? std::optional<QDate>(f.De) : std::nullopt,
                  f.Ate.isValid() ? std::optional<QDate>(f.Ate) : std::nullopt);
    c.Contem(QStringLiteral("d.doc_notafiscal"), f.NotaFiscal.trimmed());
    c.Contem(QStringLiteral("d.docnum"), f.Documento.trimmed());
    c.Igual(QStringLiteral("d.docdevparcod"), f.Cliente);
    c.Igual(QStringLiteral("cli.cli_cg_codigo"), f.GrupoCliente);
    c.Igual(QStringLiteral("d.doctccod"), f.TipoCobranca);
    if (f.Conciliados) {
        // These two columns are filled at settlement with the account and the user, so they are
        // filtered on the reconciled list alone.
        c.Igual(QStringLiteral("d.docdonocxcod"), f.CaixaBaixa);
        c.Igual(QStringLiteral("d.docdonousuparcod"), f.FuncionarioBaixa);
    }
    return c;
}

const QStringList &OrdensConcCartao()
{
    // Keep this order equal to that of colunas in OrdemConcCartao, or a title would sort by
    // another column.
    static const QStringList titulos{QStringLiteral("Dt.Vencimento"), QStringLiteral("Dt.Emissão"),
                                     QStringLiteral("Nota Fiscal"), QStringLiteral("Nº Documento"),
                                     QStringLiteral("Cliente")};
    return titulos;
}

QString OrdemConcCartao(int indice)
{
    static const QStringList colunas{QStringLiteral("d.docdvenc"), QStringLiteral("d.docdemi"),
                                     QStringLiteral("d.doc_notafiscal"), QStringLiteral("d.docnum"),
                                     QStringLiteral("p.pardes")};
    // Index 4 gives "p.pardes, d.doccod"; an index outside the list, such as -1 or 9, falls back
    // to the due date. The document code at the end keeps rows with equal values in a fixed order.
    return colunas.value(indice, colunas.first()) + QStringLiteral(", d.doccod");
}
