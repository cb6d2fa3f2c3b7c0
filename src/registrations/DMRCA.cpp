/*
 * Holds the representative's report datasets, each query paired with a data source, and hands out
 * one shared module. Eight queries start without a statement, which their users set; three carry
 * fixed SQL. FechaRelatorios closes those eight together, and ObtemDMRCA creates the module when
 * the global pointer is empty.
 */
#include "registrations/DMRCA.h"

#include "core/data/Conexao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QCoreApplication>

// A QPointer becomes null by itself when the module is destroyed, so the next ObtemDMRCA call
// builds a new one instead of returning a dead pointer.
QPointer<TDMRCA> DMRCA;

// One row per representative: commission kind and situation spelt out, the three
// observations joined. No table keeps the support sellers' classification names yet, so its
// description is empty.
const QString TDMRCA::SQLRelacao = QStringLiteral(
    "select rcaparcod, parcnpjcpf, pardes, parfan, parcel, crcod, crdes, rca_debcred, "
    "case when rca_tipo_comissao = 'P' then 'Produto' else 'Cobrança' end as \"Tipo_Comissao\", "
    "parfone, parrua, parbai, mundes, munufsigla, "
    "case when parsit = 'A' then 'Ativo' else 'Intivo' end as sit, rcaav, "
    "cast(null as varchar(60)) as cva_descricao, "
    "cast(trim(concat_ws(' ', rcaobs1, rcaobs2, rcaobs3)) as varchar(254)) as obs "
    "from rca join par on parcod = rcaparcod left join mun on muncod = parmuncod "
    "left join cr on crcod = rcacrcod order by pardes, rcaparcod");

// Sale orders ("VE") approved or on their way to invoicing, entered since the start; the
// percentage is 0 when its base is 0.
const QString TDMRCA::SQLDCPed = QStringLiteral(
    "select pvcod, pvcadhorario, ped_ven, ped_tab, ped_ven - base as dif, "
    "case when base = 0 then 0 else round((ped_ven - base) / base * 100, 2) end as perc_dif "
    "from (select pvcod, pvcadhorario, "
    "round(sum(coalesce(pvivlven, 0) * coalesce(pviqtdeate, 0)::numeric), 2) as ped_ven, "
    "round(sum(coalesce(pvivltab, 0) * coalesce(pviqtdeate, 0)::numeric), 2) as ped_tab, "
    "round(sum(coalesce(pvivltotal, 0) * coalesce(pviqtdeate, 0)::numeric), 2) as base "
    "from pv join opnf on opnfcod = pvopnfcod and opnftopnfcod = 'VE' "
    "join pvi on pvipvempparcod = pvempparcod and pvipvcod = pvcod "
    "where pvempparcod = :0 and pvrcaparcod = :1 and pvcadhorario >= :2 "
    "and pvsta in ('AA', 'AP', 'MP', 'MT') group by pvempparcod, pvcod, pvcadhorario) p "
    "order by pvcod");

// Sale invoices ("VE", not cancelled) issued since the start, from the billing view.
const QString TDMRCA::SQLDCFat = QStringLiteral(
    "select fat_nf_cod, fat_nf_num, fat_nf_dtemi, fat_vl, fat_vltab, fat_vl - fat_vltab as dif, "
    "case when fat_vltab = 0 then 0 else round((fat_vl - fat_vltab) / fat_vltab * 100, 2) end "
    "as perc_dif "
    "from (select fat_nf_cod, fat_nf_num, fat_nf_dtemi, coalesce(sum(fat_vl), 0) as fat_vl, "
    "coalesce(sum(fat_vltab), 0) as fat_vltab from sd.vw_fat "
    "where fat_emp_cod = :0 and fat_rca_cod = :1 and fat_nf_dtemi >= :2 and fat_nf_cod > 0 "
    "and fat_opnf_tipo = 'VE' and coalesce(fat_nf_sta, '') <> 'EX' "
    "group by fat_nf_cod, fat_nf_num, fat_nf_dtemi) f order by fat_nf_cod");

TDMRCA::TDMRCA(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DMRCA"));
    // Takes both pointers by reference and so fills the members directly. Query and source are
    // children of the module and are destroyed with it.
    auto cria = [this](const char *nome, const char *fonte, TQuery *&query, TDataSource *&ds) {
        query = new TQuery(&dbvux(), this);
        query->setObjectName(QString::fromLatin1(nome));
        ds = new TDataSource(this);
        ds->setObjectName(QString::fromLatin1(fonte));
        ds->SetDataSet(query);
    };
    cria("QueryCli", "dsCli", QueryCli, dsCli);
    cria("QueryTit", "dsTit", QueryTit, dsTit);
    cria("QueryTitCob", "dsTitCob", QueryTitCob, dsTitCob);
    cria("QueryNFDev", "dsNFDev", QueryNFDev, dsNFDev);
    cria("QueryDevMot", "dsDevMot", QueryDevMot, dsDevMot);
    cria("QueryTroca", "dsTroca", QueryTroca, dsTroca);
    cria("QCart", "DSCart", QCart, DSCart);
    cria("QueryBon", "DsBon", QueryBon, DsBon);
    // No member keeps this source: it lives as a child of the module, under the object name
    // "DsRelacao".
    TDataSource *dsRelacao = nullptr;
    cria("QRelacao", "DsRelacao", QRelacao, dsRelacao);
    QRelacao->SQL().SetText(SQLRelacao);
    cria("QDCPed", "DsDCPed", QDCPed, DsDCPed);
    // With a base of 200.00 and an order value of 210.00, dif is 10.00 and perc_dif is 5.00.
    QDCPed->SQL().SetText(SQLDCPed);
    cria("QDCFat", "DsDCFat", QDCFat, DsDCFat);
    // The table value is the base here: 90.00 billed against 100.00 gives a dif of -10.00 and a
    // perc_dif of -10.00.
    QDCFat->SQL().SetText(SQLDCFat);
    // The first instance keeps the global pointer; a later one does not take it over.
    if (!DMRCA)
        DMRCA = this;
}

TDMRCA::~TDMRCA() = default;

// Leaves the three queries with fixed SQL as they are.
void TDMRCA::FechaRelatorios()
{
    for (TQuery *q :
         {QueryCli, QueryTit, QueryTitCob, QueryNFDev, QueryDevMot, QueryTroca, QCart, QueryBon})
        q->Close();
}

TDMRCA *ObtemDMRCA()
{
    // The result of new is not stored here because the constructor sets DMRCA itself. The
    // application object becomes the owner, so the module lives until the application object is
    // destroyed.
    if (!DMRCA)
        new TDMRCA(QCoreApplication::instance());
    return DMRCA;
}
