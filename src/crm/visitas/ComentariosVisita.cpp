/*
 * Inserts, answers and deletes visit comments, and deletes a visit together with its comments.
 * Answering and deleting a comment put their condition into the where clause and then look at the
 * number of rows touched, so check and write are one statement with no gap between them. Each
 * function opens its own transaction and confirms it after its statements have run.
 */
#include "crm/visitas/ComentariosVisita.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

namespace {

// Runs one statement in its own transaction; the rows it touched.
int Executa(const void *dono, const QString &sql, const Variant &parametros)
{
    TEscopoTransacao transacao(dono);
    TCommandBatch lote(dbvux());
    lote.Add(sql, parametros);
    lote.Execute();
    transacao.Confirmar();
    // Index 0 is the batch's single statement; its count tells the callers whether their where
    // clause matched.
    return lote.RowsAffected(0);
}

} // namespace

namespace ComentariosVisita {

int Inclui(int visita, int autor, const QString &texto)
{
    int chave = 0;
    TEscopoTransacao transacao(&chave);
    auto q = AbreQuery(QStringLiteral("select nextval('seq_visita_comentario') as vc_id"));
    // The key is drawn before the insert, so it can be returned without reading the new row back.
    chave = q->FieldByName(QStringLiteral("vc_id")).AsInteger();
    ExecutaSQL(QStringLiteral("insert into visita_comentario (vc_id,vc_visitas_cod,vc_comentario,"
                              "vc_c_usuparcod,vc_c_data,vc_c_lido,vc_r_lida) values "
                              "(:0,:1,:2,:3,now(),'N','N')"),
               VarArrayOf({chave, visita, texto, autor}));
    transacao.Confirmar();
    return chave;
}

void Responde(int comentario, int usuario, const QString &texto)
{
    const int escritas =
        Executa(&comentario,
                QStringLiteral("update visita_comentario set vc_c_lido='S',vc_r_usuparcod=:0,"
                               "vc_r_data=now(),vc_resposta=:1 where vc_id=:2 and vc_c_lido='N'"),
                VarArrayOf({usuario, texto, comentario}));
    // Nothing was changed when the count is 0; a comment that no longer exists ends here too.
    if (escritas == 0)
        throw Exception(QStringLiteral("Este comentário já foi respondido."));
}

void Exclui(int comentario, int autor)
{
    const int apagadas = Executa(
        &comentario,
        QStringLiteral("delete from visita_comentario where vc_id=:0 and vc_c_usuparcod=:1"),
        VarArrayOf({comentario, autor}));
    if (apagadas == 0)
        throw Exception(QStringLiteral("Somente o autor pode excluir este comentário."));
}

void ExcluiVisita(int visita)
{
    TEscopoTransacao transacao(&visita);
    TCommandBatch lote(dbvux());
    // Comments go first, while the visit they point to still exists.
    lote.Add(QStringLiteral("delete from visita_comentario where vc_visitas_cod=:0"),
             VarArrayOf({visita}));
    lote.Add(QStringLiteral("delete from visitas where visitas_cod=:0"), VarArrayOf({visita}));
    lote.Execute();
    transacao.Confirmar();
}

} // namespace ComentariosVisita
