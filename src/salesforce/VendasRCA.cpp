/*
 * Builds the query that lists a period's invoiced sales and moves one such sale to another
 * representative. The query builder only fills in text and bound parameters, leaving the opening
 * to its caller. The move works in a single transaction: it takes its row locks, checks the
 * invoice, then writes the order, the invoice and the commissions, so a refusal at any step leaves
 * the sale as it was.
 */
#include "salesforce/VendasRCA.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/FiltrosConsulta.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

#include <QDateTime>

void MontaSQLSelecaoVendasRCA(const TFiltroVendasRCA &f, TSQLParametrizado &sql)
{
    sql.Limpa();
    sql.Add(QStringLiteral("Select \tpvrcaparcod,pvnumped,pvcod,pvcadhorario,pvcliparcod,     "));
    sql.Add(QStringLiteral("            pvvltotal,nfnum,nfserie,                             "));
    sql.Add(QStringLiteral("            nfparcod,nfempparcod,nfcadhorario,nfvl,pvempparcod,  "));
    sql.Add(QStringLiteral("            c.pardes as cliente,                                 "));
    sql.Add(QStringLiteral("            r.pardes as rca_nome,r.parcod as rca_cod,            "));
    sql.Add(QStringLiteral("            rp.pardes as vendes,nfcod                            "));
    sql.Add(QStringLiteral("from pv                                                          "));
    // The cast drops the time of day and between includes both ends, so an order entered at 23:59
    // on the last day is still listed.
    sql.Add(QStringLiteral("     join opnf on (Cast(pvcadhorario as date) between %1 and %2)")
                .arg(sql.Parametro(QStringLiteral("ini"), Variant(f.Inicio)),
                     sql.Parametro(QStringLiteral("fim"), Variant(f.Fim))));
    // With 0 no condition is added and every representative's orders come back.
    if (f.RCA > 0)
        sql.Add(
            QStringLiteral("and pvrcaparcod=%1").arg(sql.Parametro(QStringLiteral("rca"), f.RCA)));
    sql.Add(QStringLiteral("                  and pvempparcod = %1")
                .arg(sql.Parametro(QStringLiteral("emp"), f.Empresa)));
    sql.Add(QStringLiteral("                  and opnftopnfcod in ('VV','VE','VI')     "));
    sql.Add(QStringLiteral("                  and opnfcod = pvopnfcod                        "));
    sql.Add(QStringLiteral("     join cli     on cliparcod = pvcliparcod                     "));
    sql.Add(QStringLiteral("     join par c   on pvcliparcod = c.parcod                      "));
    // Two representatives per row: r is the one on the customer's record, rp the one on the order.
    // The filter above and the move go by the order's, so moving a sale changes vendes but not
    // rca_nome.
    sql.Add(QStringLiteral("     join par r   on clircaparcod = r.parcod                     "));
    sql.Add(QStringLiteral("     join par rp  on rp.parcod = pvrcaparcod                     "));
    sql.Add(QStringLiteral("     left join nf on nfpvcod = pvcod                             "));
    sql.Add(QStringLiteral("                     and nfempparcod = pvempparcod               "));
    // An order without an invoice has a null nfsta, which fails this test, so the left join above
    // ends up keeping invoiced orders only.
    sql.Add(QStringLiteral("where nfsta <> 'EX'                                            "));
    sql.Add(QStringLiteral("order by nfdtemi,nfnum                                           "));
}

QString MensagemNotaCancelada()
{
    return QStringLiteral("A nota fiscal desta venda foi cancelada.");
}

void MoveVendaRCA(const TVendaRCA &v, int usuario, const std::function<void()> &aplicaPedido,
                  const void *dono)
{
    const QDateTime agora = DataHoraServidor();
    // Holds the locks taken below until Confirmar; an exception before it leaves the transaction
    // unconfirmed.
    TEscopoTransacao transacao(dono);
    // The program's lock order: the order, its lines, its invoice, its items.
    ExecutaSQL(QStringLiteral("select pvcod from pv where pvempparcod = :0 and pvcod = :1 for "
                              "update"),
               VarArrayOf({v.Empresa, v.Pedido}));
    // Locking in key order makes two runs on the same order queue up rather than deadlock.
    ExecutaSQL(QStringLiteral("select pviseq from pvi where pvipvempparcod = :0 and pvipvcod = "
                              ":1 order by pviseq for update"),
               VarArrayOf({v.Empresa, v.Pedido}));
    // The invoice's status is read under its lock: a cancelled one stops the move here.
    const std::optional<Variant> nota =
        RetornaLinhaSQL(QStringLiteral("select nfsta from nf where nfcod = :0 and nfempparcod = "
                                       ":1 for update"),
                        VarArrayOf({v.Nota, v.Empresa}));
    // A missing invoice row is refused just like a cancelled one, before anything is written.
    if (!nota || VarToStr(*nota) == QLatin1String("EX"))
        throw Exception(MensagemNotaCancelada());
    ExecutaSQL(QStringLiteral("select nfiseq from nfi where nfinfcod = :0 order by nfiseq for "
                              "update"),
               v.Nota);

    // The callback runs inside this transaction with the rows already locked. Its outcome is not
    // checked here, so it has to throw to stop the move.
    if (aplicaPedido)
        aplicaPedido();
    else {
        // The update is wrapped so that its row count comes back as a value. If the sale was read
        // with representative 5 and the order now has 8, the where matches nothing, the count is 0
        // and the move is refused as a changed record.
        auto q = AbreConsultaSQL(
            QStringLiteral("with m as (update pv set pvrcaparcod = :0 where pvcod = :1 and "
                           "pvempparcod = :2 and pvrcaparcod = :3 returning 1) select count(*) "
                           "from m"),
            VarArrayOf({v.RCANovo, v.Pedido, v.Empresa, v.RCAAnterior}));
        if (q->Fields(0).AsInteger() != 1)
            throw EDatabaseError(TUpdateSQL::RecordChangedMessage());
    }
    // A user code of 0 or less is stored as null rather than as a code.
    ExecutaSQL(QStringLiteral("update nf set nfrcaparcod = :0               ,nfaltusuparcod = :1 "
                              "              ,nfalthorario = :2 where nfcod = :3       and "
                              "nfempparcod=:4"),
               VarArrayOf({v.RCANovo, usuario > 0 ? Variant(usuario) : Variant::Null(),
                           Variant(agora), v.Nota, v.Empresa}));
    // The moved lines take the new representative's rates, by the order saves' rule.
    ExecutaSQL(QStringLiteral("select itens_pedidos from f_aplicar_regras_comissao(:0, null, "
                              "null, :1, :2)"),
               VarArrayOf({v.Empresa, v.Pedido, v.Nota}));
    // Reached only when the order, the invoice and the commissions were all written.
    transacao.Confirmar();
}
