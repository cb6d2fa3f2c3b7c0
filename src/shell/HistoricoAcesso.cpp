/*
 * Keeps, trims and reads the logged user's screen history, with the work done in single SQL
 * statements on hist_acesso. RegistrarAcesso writes the rows, the two cleaning functions delete
 * them, and TelasRecentes joins them with the menu tables to get titles. The user always comes
 * from Sessao, so a login must have filled it first.
 */
#include "shell/HistoricoAcesso.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

void RegistrarAcesso(const QString &chave)
{
    // The insert names no columns, so it depends on the table's order: user, form key, date. The
    // conflict clause needs a unique index on user and key; with it, reopening a screen only moves
    // its date forward.
    ExecutaSQL(QStringLiteral("insert into hist_acesso values (:0,:1,localtimestamp) "
                              "on conflict (ha_usuparcod, ha_menuform) "
                              "do update set ha_data = excluded.ha_data"),
               VarArrayOf({Sessao.CodigoUsuario, chave}));
}

// The comparison is strict, so rows dated exactly at the cut-off stay. With 12 menu accesses the
// two oldest go, as do report rows older than the tenth; newer report rows stay without counting
// towards the ten.
void LimparHistoricoAcesso()
{
    // The cut-off is the date of the tenth newest access to a menu item (or the oldest one when
    // fewer); with none the subquery gives NULL and nothing is deleted.
    ExecutaSQL(QStringLiteral("delete from hist_acesso where ha_usuparcod = :0 and ha_data < ("
                              "select min(ha_data) from ("
                              "select h.ha_data from hist_acesso h where h.ha_usuparcod = :0 "
                              "and exists (select 1 from menu m where m.menuform = h.ha_menuform) "
                              "order by h.ha_data desc limit 10) as recentes)"),
               Sessao.CodigoUsuario);
}

void EsvaziarHistoricoAcesso()
{
    ExecutaSQL(QStringLiteral("delete from hist_acesso where ha_usuparcod =:0"),
               Sessao.CodigoUsuario);
}

QList<TTelaRecente> TelasRecentes(int limite)
{
    // The first half reads menu items, leaving out rows that are their own group; the second reads
    // custom reports, where a null menuativo counts as active. Keys without an active entry drop
    // out in the joins, before the limit applies, so they take no places in the list. The form key
    // breaks ties between equal dates.
    std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral(
            "select * from ("
            "select m.menuatalho, m.menudes, m.menuform, "
            "upper(g.menudes) || ' => ' || m.menudes as descricao, h.ha_data "
            "from hist_acesso h "
            "join menu m on m.menuform = h.ha_menuform and m.menuativo = 'S' "
            "and m.menucod <> m.menugrupo "
            "join menu g on g.menucod = m.menugrupo "
            "where h.ha_usuparcod = :0 "
            "union "
            "select r.menuatalho, r.menudes, r.menuform, "
            "'RELATÓRIOS PERSONALIZADOS => ' || r.menudes as descricao, h.ha_data "
            "from hist_acesso h "
            "join menurel r on r.menuform = h.ha_menuform and coalesce(r.menuativo, 'S') = 'S' "
            "where h.ha_usuparcod = :0"
            ") as recentes order by ha_data desc, menuform limit :1"),
        VarArrayOf({Sessao.CodigoUsuario, limite}));
    QList<TTelaRecente> telas;
    // The rows arrive sorted, so appending keeps the newest first; without rows the list stays
    // empty.
    for (q->First(); !q->Eof(); q->Next()) {
        TTelaRecente tela;
        tela.Atalho = q->FieldByName(QStringLiteral("menuatalho")).AsString();
        tela.Descricao = q->FieldByName(QStringLiteral("menudes")).AsString();
        tela.Form = q->FieldByName(QStringLiteral("menuform")).AsString();
        tela.Titulo = q->FieldByName(QStringLiteral("descricao")).AsString();
        tela.Data = q->FieldByName(QStringLiteral("ha_data")).AsDateTime();
        telas.append(tela);
    }
    return telas;
}
