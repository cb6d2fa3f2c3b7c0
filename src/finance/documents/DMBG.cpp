/*
 * Gathers one company's management figures for the day: sales per representative, cash balances
 * with a statement, documents due today, overdue receivables and stock valued at cost. The
 * constructor pairs a query with its data source for each of these and leaves them closed; Abre
 * binds the parameters and runs one. The cash pair is chained: scrolling QueryCaixa reopens
 * QueryExtrato for the current register, and that opening triggers the pass that fills the running
 * balance. The module is shared through the DMBG pointer, which the constructor sets and ObtemDMBG
 * fills on demand.
 */
#include "finance/documents/DMBG.h"

#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "shell/Inicializacao.h"

#include <QCoreApplication>

#include <cmath>

// A QPointer goes back to null when the module is destroyed, which is what lets ObtemDMBG build a
// new one instead of returning a dangling pointer.
QPointer<TDMBG> DMBG;

namespace {

// A movement's counted day and the window a register's balance covers: after its last closing
// up to today, or, never closed, before today.
const QString DiaMovimento = QStringLiteral("coalesce(m.cxmv_d_conc, m.cxmvdlanc::date)");
// The left join on true keeps registers that were never closed, with the f columns null;
// JanelaMovimentos and SQLCaixa both test for that null. The query it is inserted into must
// already have cx under the alias c.
const QString UltimoFechamento =
    QStringLiteral("left join lateral (select cxfsaldo, cxfdfech from cxf where cxfcxcod = "
                   "c.cxcod order by cxfdfech desc limit 1) f on true ");
// Each %1 receives DiaMovimento. With a last closing on the 10th and today the 12th, movements of
// the 11th and 12th count, while those of the 10th are not added to the closing balance. "is
// distinct from" also keeps movements whose status is null, which a plain <> would drop.
const QString JanelaMovimentos = QStringLiteral(
    "m.cxmvsta is distinct from 'X' and ((f.cxfdfech is null and %1 < current_date) or "
    "(%1 > f.cxfdfech and %1 <= current_date))");

// The day's sales per representative of the company: the orders served and cut, the invoices
// issued, costed, given as bonus, cancelled and returned.
const QString SQLVen = QStringLiteral(
    "with ped as (select pv.pvrcaparcod as rca_cod, sum(coalesce(i.pviqtdeate, 0) * "
    "coalesce(i.pvivlven, 0)) as atendido, sum((coalesce(i.pviqtde, 0) - coalesce(i.pviqtdeate, "
    "0)) * coalesce(i.pvivlven, 0)) as corte from pv join pvi i on i.pvipvempparcod = "
    "pv.pvempparcod and i.pvipvcod = pv.pvcod join opnf o on o.opnfcod = pv.pvopnfcod where "
    "pv.pvempparcod = :0 and pv.pvdlanc >= current_date and pv.pvdlanc < current_date + 1 and "
    "o.opnftopnfcod = 'VE' and coalesce(o.opnfsta, '') <> 'C' and pv.pvsta in ('AA', 'MP', "
    "'MT', 'FN', 'FT') group by 1), "
    "nota as (select n.nfrcaparcod as rca_cod, sum(i.nfivl) filter (where o.opnftopnfcod = 'VE' "
    "and coalesce(n.nfsta, '') <> 'EX') as faturado, sum(i.nficre * i.nfiqtde * "
    "i.nfipuvemult) filter (where o.opnftopnfcod = 'VE' and coalesce(n.nfsta, '') <> 'EX') as "
    "custo, sum(i.nfivl) filter (where o.opnftopnfcod = 'BO' and coalesce(n.nfsta, '') <> 'EX') "
    "as bonificado, sum(i.nfivl) filter (where o.opnftopnfcod = 'VE' and n.nfsta = 'EX') as "
    "cancelado, sum(i.nfivl) filter (where o.opnftopnfcod = 'DC' and coalesce(n.nfsta, '') <> "
    "'EX') as devolvido from nf n join nfi i on i.nfinfcod = n.nfcod join opnf o on o.opnfcod = "
    "n.nfopnfcod where n.nfempparcod = :0 and n.nfdemi >= current_date and n.nfdemi < "
    "current_date + 1 group by 1) "
    "select cast(coalesce(p.pardes, '') as varchar(60)) as rca, cast(coalesce(pe.atendido, 0) "
    "as numeric(15,2)) as atendido, cast(coalesce(nt.faturado, 0) as numeric(15,2)) as "
    "faturado, cast(coalesce(nt.custo, 0) as numeric(15,2)) as custo, "
    "cast(coalesce(nt.bonificado, 0) as numeric(15,2)) as bonificado, "
    "cast(coalesce(nt.cancelado, 0) as numeric(15,2)) as cancelado, "
    "cast(coalesce(nt.devolvido, 0) as numeric(15,2)) as devolvido, cast(coalesce(pe.corte, 0) "
    "as numeric(15,2)) as corte from ped pe full join nota nt on nt.rca_cod = pe.rca_cod left "
    "join par p on p.parcod = coalesce(pe.rca_cod, nt.rca_cod) order by 2, 1");

// The balance is the last closing plus credits minus debits in the window: 100.00 with a credit of
// 50.00 and a debit of 20.00 gives 130.00. A register never closed starts from 0 but keeps
// saldo_anterior null, and one with neither a closing nor a movement in the window is left out.
const QString SQLCaixa =
    QStringLiteral(
        "select c.cxcod, c.cxdes, f.cxfsaldo as saldo_anterior, cast(coalesce(f.cxfsaldo, "
        "0) + coalesce(s.soma, 0) as numeric(15,2)) as saldo, f.cxfdfech as mxf_dfech "
        "from cx c ") +
    UltimoFechamento +
    QStringLiteral("cross join lateral (select sum(case m.cxmvtipo when 'C' then m.cxmvv when "
                   "'D' then -m.cxmvv end) as soma, count(*) as n from cxmv m where m.cxmvcxcod "
                   "= c.cxcod and ") +
    JanelaMovimentos.arg(DiaMovimento) +
    QStringLiteral(") s where c.cxempparcod = :0 and (s.n > 0 or f.cxfdfech is not null) order "
                   "by c.cxcod");

// Takes the register code as :0, not the company. It uses the same window as SQLCaixa, so both
// cover the same movements. acumulado comes back null and is filled by QueryExtratoCalcFields,
// which relies on the order by cxmvcod and on saldo_anterior being repeated on the rows. Transfers
// (type TR or a transfer id) get no document columns, so their party can only come from the
// movement itself.
const QString SQLExtrato =
    QStringLiteral(
        "select c.cxcod, c.cxdes, f.cxfsaldo as saldo_anterior, m.cxmvcod, d.docnum as "
        "documento, d.doc_notafiscal, ct.conta_descricao, cast(p.pardes as varchar(30)) as "
        "pardes, cast(case m.cxmvtipo when 'C' then m.cxmvv when 'D' then -m.cxmvv end as "
        "numeric(15,2)) as cxmvv, cast(null as numeric(15,2)) as acumulado from cxmv m join cx c "
        "on c.cxcod = m.cxmvcxcod ") +
    UltimoFechamento +
    QStringLiteral("left join tcxmv tm on tm.tcxmvcod = m.cxmvtcxmvcod left join doc d on "
                   "d.doccod = m.cxmvdoccod and coalesce(m.cxmv_cheq_id_transf, 0) = 0 and "
                   "coalesce(tm.tcxmvsigla, '') <> 'TR' left join conta ct on ct.conta_id = "
                   "m.cxmv_conta_id left join par p on p.parcod = coalesce(m.cxmvparcod, "
                   "d.docdevparcod) where m.cxmvcxcod = :0 and ") +
    JanelaMovimentos.arg(DiaMovimento) + QStringLiteral(" order by m.cxmvcod");

// The open documents (not "BA", "RN", "EX") of the company that `condicao` keeps, by collection
// type with each type's share of the list's total (0 when the total is 0).
QString SQLPorCobranca(const QString &condicao)
{
    // The inner sum is per collection type and the window sum over those groups is the grand
    // total, so types worth 300.00 and 100.00 get 75.00 and 25.00. The condition must use the
    // alias d, and its parameters become those of the whole query.
    return QStringLiteral(
               "select d.doctccod as tccod, t.tcdes, t.tctdoc, cast(sum(d.docv) as "
               "numeric(15,2)) as valor, cast(case when sum(sum(d.docv)) over () = 0 then 0 "
               "else sum(d.docv) * 100 / sum(sum(d.docv)) over () end as numeric(15,2)) as part "
               "from doc d left join tc t on t.tccod = d.doctccod where %1 and "
               "coalesce(d.docsta, '') not in ('BA', 'RN', 'EX') group by d.doctccod, t.tcdes, "
               "t.tctdoc order by valor desc, d.doctccod")
        .arg(condicao);
}

// One row per such document: its party, days past due (0 before the due day) and interest.
QString SQLDetalhe(const QString &colunaExtra, const QString &juncaoExtra, const QString &condicao,
                   const QString &ordem)
{
    // juncaoExtra must be empty or end in a space, because "where" follows it directly. A document
    // due five days ago shows 5 and one due tomorrow shows 0 instead of -1. The four pieces go in
    // through a single arg call, so text inserted by one is not searched for the markers of
    // another.
    return QStringLiteral(
               "select d.doccod, p.parcod, cast(p.pardes as varchar(60)) as pardes, %1, t.tctdoc, "
               "d.docsta, d.docdlan, greatest(current_date - d.docdvenc::date, 0) as atraso, "
               "d.docnum, d.docbancod, d.docag, d.doccc, d.docv, "
               "f_calc_juros(d.docempparcod, d.docdvenc, d.docv, 'J') as juros from doc d left "
               "join tc t on t.tccod = d.doctccod left join par p on p.parcod = d.docdevparcod "
               "%2where %3 and coalesce(d.docsta, '') not in ('BA', 'RN', 'EX') order by %4")
        .arg(colunaExtra, juncaoExtra, condicao, ordem);
}

// The half-open range keeps a due date that carries a time of day within today, without a cast on
// the column.
const QString DiaHoje =
    QStringLiteral("d.docdvenc >= current_date and d.docdvenc < current_date + 1");
// Strictly before today, so a document due today appears in the DiaHoje lists and not in these.
const QString Vencidos = QStringLiteral("d.docdvenc < current_date");
// The document types are fixed here, so queries built on it take the company as their only
// parameter and are opened through Abre with an empty type.
const QString ReceberEmpresa =
    QStringLiteral("d.doctipo in ('CRC', 'CRO') and d.docempparcod = :0");

// The bands come from a fixed list on the left of the join, so all three rows are returned even
// when a band has no documents, with 0 as its value. Thirty days late falls in the first band, 31
// and 60 in the second, 61 in the third.
const QString SQLInadGrafico = QStringLiteral(
    "select b.atraso, cast(coalesce(sum(x.docv), 0) as numeric(15,2)) as valor from (values (1, "
    "cast('30 Dias' as varchar(20))), (2, '60 Dias'), (3, 'Mais de 60 Dias')) b(ordem, atraso) "
    "left join (select d.docv, case when current_date - d.docdvenc::date <= 30 then 1 when "
    "current_date - d.docdvenc::date <= 60 then 2 else 3 end as faixa from doc d where "
    "d.doctipo in ('CRC', 'CRO') and d.docempparcod = :0 and coalesce(d.docsta, '') not in "
    "('BA', 'RN', 'EX')) x on x.faixa = b.ordem group by b.ordem, b.atraso order by b.ordem");

// The stock for sale at cost (each row rounded to cents) grouped by `grupo`.
QString SQLEstoque(const QString &colunas, const QString &juncao, const QString &grupo)
{
    // Rounding before the sum makes the totals add up to the cents of the rows: two rows of 3
    // units at 0.335 are 1.01 each and total 2.02, where rounding only the sum would give 2.01.
    // grupo serves both the grouping and the tie-break of the order, so it must cover the plain
    // columns in colunas.
    return QStringLiteral(
               "select %1, sum(round(cast(coalesce(e.estqtde, 0) * coalesce(e.estcre, 0) as "
               "numeric), 2)) as custo, cast(case when sum(sum(round(cast(coalesce(e.estqtde, "
               "0) * coalesce(e.estcre, 0) as numeric), 2))) over () = 0 then 0 else "
               "sum(round(cast(coalesce(e.estqtde, 0) * coalesce(e.estcre, 0) as numeric), 2)) * "
               "100 / sum(sum(round(cast(coalesce(e.estqtde, 0) * coalesce(e.estcre, 0) as "
               "numeric), 2))) over () end as numeric(15,2)) as part from est e join pro pr on "
               "pr.procod = e.estprocod %2 where e.estempparcod = :0 and e.estdispven = 'S' group "
               "by %3 order by part desc, %3")
        .arg(colunas, juncao, grupo);
}

// Both objects get dono as owner, which is why the destructor has nothing to release. fonte is a
// reference to the module's member and is assigned here, while the query is returned. With
// auto-edit off, typing in a bound control does not put the dataset into edit mode.
TQuery *Consulta(TDMBG *dono, const QString &nome, const QString &sql, TDataSource *&fonte,
                 const QString &nomeFonte)
{
    auto *query = new TQuery(&dbvux(), dono);
    query->setObjectName(nome);
    query->SQL().SetText(sql);
    fonte = new TDataSource(dono);
    fonte->setObjectName(nomeFonte);
    fonte->SetDataSet(query);
    fonte->SetAutoEdit(false);
    return query;
}

} // namespace

// DMBG is set before the queries are built, and a later instance takes over the pointer from an
// earlier one.
TDMBG::TDMBG(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DMBG"));
    DMBG = this;
    // The company is :0 in both halves of SQLVen. Their full join keeps a representative who has
    // only orders or only invoices today, with zeros in the other half's columns.
    QueryVen = Consulta(this, QStringLiteral("QueryVen"), SQLVen, DSVen, QStringLiteral("DSVen"));
    QueryCaixa =
        Consulta(this, QStringLiteral("QueryCaixa"), SQLCaixa, DSCaixa, QStringLiteral("DSCaixa"));
    QueryExtrato = Consulta(this, QStringLiteral("QueryExtrato"), SQLExtrato, DSExtrato,
                            QStringLiteral("DSExtrato"));
    // The type is a "like" pattern in :0 and the company is :1, the order in which Abre fills
    // them. A pattern such as "CR%" takes in both CRC and CRO.
    QueryCR = Consulta(this, QStringLiteral("QueryCR"),
                       SQLPorCobranca(QStringLiteral("d.doctipo like :0 and d.docempparcod = :1 "
                                                     "and ") +
                                      DiaHoje),
                       DSCR, QStringLiteral("DSCR"));
    QueryCR_Det = Consulta(
        this, QStringLiteral("QueryCR_Det"),
        SQLDetalhe(QStringLiteral("d.doctipo"), QString(),
                   QStringLiteral("d.doctipo like :0 and d.docempparcod = :1 and ") + DiaHoje,
                   QStringLiteral("d.doccod, p.pardes")),
        DSCR_Det, QStringLiteral("DSCR_Det"));
    // Here the type is compared by equality, so a wildcard would match nothing but itself.
    QueryCP = Consulta(
        this, QStringLiteral("QueryCP"),
        SQLPorCobranca(QStringLiteral("d.doctipo = :0 and d.docempparcod = :1 and ") + DiaHoje),
        DSCP, QStringLiteral("DSCP"));
    // The supplier column takes the place of the document type. The left join keeps documents
    // whose party has no forn row.
    QueryCP_Det =
        Consulta(this, QStringLiteral("QueryCP_Det"),
                 SQLDetalhe(QStringLiteral("fo.fortforcod"),
                            QStringLiteral("left join forn fo on fo.forparcod = d.docdevparcod "),
                            QStringLiteral("d.doctipo = :0 and d.docempparcod = :1 and ") + DiaHoje,
                            QStringLiteral("d.doccod, p.pardes")),
                 DSCP_Det, QStringLiteral("DSCP_Det"));
    QueryInad = Consulta(this, QStringLiteral("QueryInad"),
                         SQLPorCobranca(ReceberEmpresa + QStringLiteral(" and ") + Vencidos),
                         DSInad, QStringLiteral("DSInad"));
    // Sorts on the computed atraso, so the longest overdue documents come first.
    QueryInad_Det = Consulta(this, QStringLiteral("QueryInad_Det"),
                             SQLDetalhe(QStringLiteral("d.doctipo"), QString(),
                                        ReceberEmpresa + QStringLiteral(" and ") + Vencidos,
                                        QStringLiteral("atraso desc, p.pardes, d.doccod")),
                             DSInad_Det, QStringLiteral("DSInad_Det"));
    QueryInad_Grafico = Consulta(this, QStringLiteral("QueryInad_Grafico"), SQLInadGrafico,
                                 DSInad_Grafico, QStringLiteral("DSInad_Grafico"));
    QueryEst_Dep = Consulta(this, QStringLiteral("QueryEst_Dep"),
                            SQLEstoque(QStringLiteral("dp.deppcod, dp.deppdes"),
                                       QStringLiteral("join depp dp on dp.deppcod = pr.prodeppcod"),
                                       QStringLiteral("dp.deppcod, dp.deppdes")),
                            DSEst_Dep, QStringLiteral("DSEst_Dep"));
    // Both joins are inner: a product without an fpe row for the company is left out, and one with
    // several suppliers counts in full under each of them.
    QueryEst_Forn =
        Consulta(this, QStringLiteral("QueryEst_Forn"),
                 SQLEstoque(QStringLiteral("pa.parcod, pa.pardes"),
                            QStringLiteral("join fpe on fpe.fpeempparcod = e.estempparcod and "
                                           "fpe.fpeprocod = e.estprocod join par pa on pa.parcod = "
                                           "fpe.fpeforparcod"),
                            QStringLiteral("pa.parcod, pa.pardes")),
                 DSEst_Forn, QStringLiteral("DSEst_Forn"));

    // The money columns of each query, shown "#,##0.00".
    const auto valores = [](TQuery *q, std::initializer_list<const char *> nomes) {
        // The fields are declared by name before the query has been opened, so the names must
        // match the column aliases of its SQL.
        for (const char *nome : nomes)
            q->AddField(QString::fromLatin1(nome), ftFloat)
                .SetDisplayFormat(QStringLiteral("#,##0.00"))
                .SetEditFormat(QStringLiteral("#,##0.00"));
    };
    valores(QueryVen,
            {"atendido", "faturado", "custo", "bonificado", "cancelado", "devolvido", "corte"});
    valores(QueryCaixa, {"saldo_anterior", "saldo"});
    valores(QueryExtrato, {"saldo_anterior", "cxmvv", "acumulado"});
    for (TQuery *q : {QueryCR, QueryCP, QueryInad})
        valores(q, {"valor", "part"});
    for (TQuery *q : {QueryCR_Det, QueryCP_Det, QueryInad_Det})
        valores(q, {"docv", "juros"});
    valores(QueryInad_Grafico, {"valor"});
    for (TQuery *q : {QueryEst_Dep, QueryEst_Forn})
        valores(q, {"custo", "part"});
    QueryCaixa->AfterScroll = {this, &TDMBG::QueryCaixaAfterScroll};
    // Hooked to the opening, so it runs once over the whole statement and not once per row.
    QueryExtrato->AfterOpen = {this, &TDMBG::QueryExtratoCalcFields};
}

TDMBG::~TDMBG() = default;

// Opens a query with its parameters by position. With an empty tipo only :0 is set, from empresa;
// otherwise tipo goes to :0 and empresa to :1. Thus company 3 alone gives :0 = 3, while 3 with
// "CR%" gives :0 = "CR%" and :1 = 3. The choice must match the query's SQL, as the second form
// needs two parameters.
void TDMBG::Abre(TQuery *query, int empresa, const QString &tipo)
{
    // Closing first makes the Open below run the SQL again with the new values.
    query->Close();
    if (tipo.isEmpty()) {
        query->Params().Items(0).SetValue(Variant(empresa));
    } else {
        query->Params().Items(0).SetValue(Variant(tipo));
        query->Params().Items(1).SetValue(Variant(empresa));
    }
    query->Open();
}

void TDMBG::QueryCaixaAfterScroll(TDataSet &)
{
    // Done before the empty test, so that without a current register no rows of the previous one
    // stay on display.
    QueryExtrato->Close();
    if (QueryCaixa->IsEmpty()) {
        tituloExtrato_.clear();
    } else {
        const TField &fechamento = QueryCaixa->FieldByName(QStringLiteral("mxf_dfech"));
        // A register never closed leaves the date blank, so the title reads "Saldo em : " followed
        // by the amount.
        tituloExtrato_ =
            QStringLiteral("Extrato do Caixa ") +
            QueryCaixa->FieldByName(QStringLiteral("cxdes")).AsString() +
            QStringLiteral(" Saldo em ") +
            (fechamento.IsNull()
                 ? QString()
                 : fechamento.AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy"))) +
            QStringLiteral(": ") +
            FormatFloat(QStringLiteral("#,##0.00"),
                        QueryCaixa->FieldByName(QStringLiteral("saldo_anterior")).AsFloat());
        // The register code travels in the empresa argument, because SQLExtrato has the register
        // as its only parameter. This call also fills the running balance, through AfterOpen.
        Abre(QueryExtrato, QueryCaixa->FieldByName(QStringLiteral("cxcod")).AsInteger());
    }
    // Called for the empty case too, with an empty title, so the listener can clear what it shows.
    if (OnTituloExtrato)
        OnTituloExtrato(tituloExtrato_);
}

// Walks the open statement once and writes the balance after each movement into acumulado. From a
// previous balance of 100.00, movements of 50.00 and -20.00 give 150.00 and 130.00.
void TDMBG::QueryExtratoCalcFields(TDataSet &)
{
    // In cents, so that a long statement does not drift.
    TField &acumulado = QueryExtrato->FieldByName(QStringLiteral("acumulado"));
    TField &valor = QueryExtrato->FieldByName(QStringLiteral("cxmvv"));
    TField &anterior = QueryExtrato->FieldByName(QStringLiteral("saldo_anterior"));
    // Keeps bound controls from following the cursor through every row of the pass.
    QueryExtrato->DisableControls();
    qint64 saldo = 0;
    bool primeiro = true;
    for (QueryExtrato->First(); !QueryExtrato->Eof(); QueryExtrato->Next()) {
        // saldo_anterior is the same on all rows, so it is taken once as the starting point;
        // adding it per row would count it again.
        if (primeiro)
            saldo = std::llround(anterior.AsFloat() * 100);
        primeiro = false;
        // Rounds instead of truncating, since 0.29 * 100 falls just under 29 in floating point and
        // a plain cast would lose a cent.
        saldo += std::llround(valor.AsFloat() * 100);
        QueryExtrato->SetFetchedValue(acumulado, Variant(double(saldo) / 100));
    }
    // Puts the cursor back on the first movement before the controls are refreshed.
    QueryExtrato->First();
    QueryExtrato->EnableControls();
}

TDMBG *ObtemDMBG()
{
    // The result of new is not stored here because the constructor sets DMBG itself. The
    // application object is the owner, so the module lives until the application object goes
    // unless it is deleted earlier.
    if (!DMBG)
        new TDMBG(QCoreApplication::instance());
    return DMBG;
}

void RegistrarDataModuleBalancoGerencial()
{
    // An instance made by this factory also sets DMBG, so ObtemDMBG then returns it instead of
    // creating a second one.
    RegistrarDataModuleInicial(QStringLiteral("TDMBG"),
                               [](QObject *dono) -> QObject * { return new TDMBG(dono); });
}
