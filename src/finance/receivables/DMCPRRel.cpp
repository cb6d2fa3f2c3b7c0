/*
 * Holds the queries behind the title reports and document lists and hands datasets to the
 * printouts by name. The constructor creates three queries with a data source each and publishes
 * the instance in a global pointer. The module can come into being from the start-up list or on
 * first request, and both ways end in that same constructor. For printing, its two document
 * queries are joined with three datasets of the finance module.
 */
#include "finance/receivables/DMCPRRel.h"

#include "core/forms/FormConsulta.h"
#include "core/forms/RotinasCadastro.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "registrations/DMFin.h"
#include "shell/Inicializacao.h"

#include <QCoreApplication>

QPointer<TDMCPRRel> DMCPRRel;

namespace {

// Open documents and what their lists show beside them; the design statement lists none.
const QString SQLDocumentosAbertos = QStringLiteral(
    "select d.*, p.pardes, p.parfan, p.parcnpjcpf, tc.tcdes, tc.tctdoc, m.mundes, m.munufsigla, "
    "ct.conta_descricao, cc.cc_descricao, r.rotacod, r.rotades, b.bandes, rp.pardes as rcades, "
    "(select coalesce(sum(case when c.clicredtipo = 'C' then c.clicredv else -c.clicredv end), "
    "0) from clicred c where c.clicredcliparcod = d.docdevparcod) as credito_cliente "
    "from doc d left join par p on p.parcod = d.docdevparcod "
    "left join tc on tc.tccod = d.doctccod left join mun m on m.muncod = p.parmuncod "
    "left join conta ct on ct.conta_id = d.doc_conta_id "
    "left join centro_custo cc on cc.cc_id = d.doc_cc_id "
    "left join cli on cli.cliparcod = d.docdevparcod left join loc on loc.loccod = cli.cliloccod "
    "left join rota r on r.rotacod = loc.locrotacod left join ban b on b.bancod = d.docbancod "
    "left join par rp on rp.parcod = d.docrcaparcod "
    "where d.docsta in ('AC','AN','CS','DD','DR','EP','LA','NE','PT','RE') limit 0");

// Settled documents with the amount received, the delay and the value with its charges up to the
// payment day; the design statement lists none.
const QString SQLDocumentosQuitados = QStringLiteral(
    "select d.doccod, d.docempparcod, d.doctipo, d.docsta, d.docnum, d.doc_notafiscal, "
    "d.docdemi, d.docdvenc, d.docdpag, d.docdbai, d.docv, d.docjurosb, d.docdescb, d.doctccod, "
    "tc.tcdes, d.docdevparcod, p.pardes, p.parfan, m.mundes, m.munufsigla, "
    "cast(coalesce(d.docv, 0) + coalesce(d.docjurosb, 0) - coalesce(d.docdescb, 0) as "
    "numeric(15,2)) as montante, f_atraso(docdbai, docdvenc, docdpag ) as atraso, "
    "f_calc_juros(docempparcod,docdvenc,docv,'M',cast(docdpag as date)) as valor_final, "
    "d.docdonocxcod, d.docdonousuparcod, d.docdonodt, d.docefetcxcod, d.docefetusuparcod, "
    "d.docefetdt "
    "from doc d join tc on tc.tccod = d.doctccod left join par p on p.parcod = d.docdevparcod "
    "left join mun m on m.muncod = p.parmuncod where d.docsta = 'BA' limit 0");

} // namespace

TDMCPRRel::TDMCPRRel(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DMCPRRel"));
    // Set here rather than by the creators, so both ways of creating the module fill it; a second
    // instance would take the pointer over.
    DMCPRRel = this;
    QRes = CriaConsulta(this, "QRes");
    DsRes = CriaFonteCadastro(this, QStringLiteral("DsRes"), QRes);
    // In this statement credito_cliente is summed from the ledger, not read from the stored
    // balance: entries of 100 "C" and 30 "D" give 70, and no entries give 0.
    QueyDocAb = CriaConsulta(this, "QueyDocAb", SQLDocumentosAbertos);
    dsDocAb = CriaFonteCadastro(this, QStringLiteral("dsDocAb"), QueyDocAb);
    // Here montante counts nulls as 0: a value of 100 with interest 5 and discount 10 gives 95.
    // The join to tc is an inner one, so a settled document without a matching collection type
    // drops out, unlike in the open list.
    QueryDocQui = CriaConsulta(this, "QueryDocQui", SQLDocumentosQuitados);
    dsDocQui = CriaFonteCadastro(this, QStringLiteral("dsDocQui"), QueryDocQui);
}

TDMCPRRel::~TDMCPRRel() = default;

TDataSetsRave TDMCPRRel::ConexoesRave() const
{
    // The connection names are separate from the member names, so their spelling may differ:
    // "RvQueryDocAb" leads to QueyDocAb.
    TDMFin *fin = ObtemDMFin();
    return {{QStringLiteral("RvQCPR"), fin->QueryCPR},
            {QStringLiteral("RvQCPRPG"), fin->QueryCPRPg},
            {QStringLiteral("RvQRateio"), fin->QueryRateio},
            {QStringLiteral("RvQueryDocQui"), QueryDocQui},
            {QStringLiteral("RvQueryDocAb"), QueyDocAb}};
}

TDMCPRRel *ObtemDMCPRRel()
{
    // The result of new can be dropped because the constructor stores the instance in the pointer
    // returned below. That pointer is null again once the module is destroyed, so the next call
    // makes a new one.
    if (!DMCPRRel)
        new TDMCPRRel(QCoreApplication::instance());
    return DMCPRRel;
}

void RegistrarDataModulesContasReceber()
{
    RegistrarDataModuleInicial(QStringLiteral("TDMCPRRel"),
                               [](QObject *dono) -> QObject * { return new TDMCPRRel(dono); });
}
