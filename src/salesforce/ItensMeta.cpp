/*
 * Keeps a goal's target rows in an item dataset and moves them to and from metai. AjustaLinhaMeta
 * normalises a row as it is posted, RepeteValorMeta and CopiaItensMeta edit and post many rows,
 * and GravaItensMeta later sends those the dataset reports as changed. These bulk walks hold a
 * TPercursoItens, which restores the filter, cursor and scroll handler even when a step throws.
 */
#include "salesforce/ItensMeta.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"

#include <memory>

namespace {

// While it lives, the dataset walks its rows without events of its own or of its controls:
// the filter taken off when asked, controls and the scroll handler disabled; then everything is
// put back and the cursor returns to the row it was on (or the first one shown).
class TPercursoItens
{
public:
    TPercursoItens(TDataSet &itens, bool todosOsGrupos)
        : itens_(itens), filtrado_(itens.Filtered()), rolagem_(itens.AfterScroll)
    {
        marca_ = itens.Bookmark();
        itens.DisableControls();
        itens.AfterScroll = {};
        if (todosOsGrupos && filtrado_)
            itens.SetFiltered(false);
    }
    ~TPercursoItens()
    {
        // This also runs while an exception unwinds, so nothing may escape. A row left in edit is
        // cancelled first, then the filter returns, so that the cursor is placed among the rows it
        // shows. The scroll handler and controls come back outside the try, whatever failed inside
        // it, and after the move, which the handler therefore does not see.
        try {
            if (itens_.State() != dsBrowse && itens_.Active())
                itens_.Cancel();
            if (itens_.Filtered() != filtrado_)
                itens_.SetFiltered(filtrado_);
            if (itens_.BookmarkValid(marca_))
                itens_.GotoBookmark(marca_);
            else
                itens_.First();
        } catch (...) {
        }
        itens_.AfterScroll = rolagem_;
        itens_.EnableControls();
    }
    TPercursoItens(const TPercursoItens &) = delete;
    TPercursoItens &operator=(const TPercursoItens &) = delete;

private:
    TDataSet &itens_;
    bool filtrado_;
    TDataSetNotifyEvent rolagem_;
    TBookmark marca_;
};

QString Chave()
{
    return QStringLiteral(" where metaimetacod = :0 and metaigrupocod = :1 and metaiitemcod = :2");
}

} // namespace

const QStringList &ObjetivosMetai()
{
    static const QStringList objetivos = {
        QStringLiteral("metaiobjvl"),     QStringLiteral("metaiobjpospro"),
        QStringLiteral("metaiobjposcli"), QStringLiteral("metaiobjqt"),
        QStringLiteral("metaiobjpeso"),   QStringLiteral("metaiobjlitro")};
    return objetivos;
}

bool LinhaTemObjetivo(const TDataSet &itens, const QStringList &objetivos)
{
    for (const QString &c : objetivos)
        if (itens.FieldByName(c).AsFloat() > 0)
            return true;
    return false;
}

void AjustaLinhaMeta(TDataSet &itens, const QStringList &objetivos)
{
    // The row must already be in edit. Targets of 0 and 150 in group 7 become NULL and 150 with
    // metaigrupocod 7; with both at 0, both become NULL and metaigrupocod is 0.
    for (const QString &c : objetivos) {
        TField &campo = itens.FieldByName(c);
        if (!campo.IsNull() && !(campo.AsFloat() > 0))
            campo.Clear();
    }
    itens.FieldByName(QStringLiteral("metaigrupocod"))
        .SetAsInteger(LinhaTemObjetivo(itens, objetivos)
                          ? itens.FieldByName(QStringLiteral("grupocod")).AsInteger()
                          : 0);
}

void GravaItensMeta(int metacod, TDataSet &itens, const TColunasMeta &colunas)
{
    if (!itens.Active())
        return;
    QStringList parametros, atribuicoes, limpeza, vazios;
    for (int i = 0; i < colunas.Colunas.size(); ++i) {
        const QString &c = colunas.Colunas[i];
        // Positions 0 to 2 hold the goal, group and item, so two columns take :3 and :4.
        parametros << QLatin1Char(':') + QString::number(i + 3);
        atribuicoes << c + QStringLiteral(" = excluded.") + c;
        limpeza << c + QStringLiteral(" = null");
    }
    for (const QString &c : ObjetivosMetai())
        vazios << c + QStringLiteral(" is null");
    const QString insercao =
        QStringLiteral("insert into metai (metaimetacod, metaigrupocod, metaiitemcod, ") +
        colunas.Colunas.join(QStringLiteral(", ")) + QStringLiteral(") values (:0, :1, :2, ") +
        parametros.join(QStringLiteral(", ")) +
        QStringLiteral(") on conflict on constraint pk_metai do update set ") +
        atribuicoes.join(QStringLiteral(", "));
    const QString limpa =
        QStringLiteral("update metai set ") + limpeza.join(QStringLiteral(", ")) + Chave();
    const QString remove = QStringLiteral("delete from metai") + Chave() + QStringLiteral(" and ") +
                           vazios.join(QStringLiteral(" and "));

    // The rows go to the server together, in the caller's transaction.
    TCommandBatch lote(dbvux());
    TPercursoItens percurso(itens, true);
    for (itens.First(); !itens.Eof(); itens.Next()) {
        if (itens.UpdateStatus() == usUnmodified)
            continue;
        // The group comes from grupocod, since metaigrupocod is 0 on a row whose targets were
        // emptied and would miss the stored row to clear.
        const int grupo = itens.FieldByName(QStringLiteral("grupocod")).AsInteger();
        const int item = itens.FieldByName(QStringLiteral("itemcod")).AsInteger();
        if (LinhaTemObjetivo(itens, colunas.Objetivos)) {
            QList<Variant> valores = {Variant(metacod), Variant(grupo), Variant(item)};
            for (const QString &c : colunas.Colunas)
                valores << itens.FieldByName(c).Value();
            lote.Add(insercao, VarArrayOf(valores));
        } else {
            const Variant chave = VarArrayOf({metacod, grupo, item});
            // The clearing comes before the removal, whose conditions test each column of
            // ObjetivosMetai(). If the screen writes only metaiobjvl and the stored row also has
            // metaiobjqt at 20, the update empties the first and the delete spares the row. In the
            // opposite order, a row holding only metaiobjvl would stay behind without a target.
            lote.Add(limpa, chave);
            lote.Add(remove, chave);
        }
    }
    lote.Execute();
}

void RepeteValorMeta(TDataSet &itens, TField &coluna, bool sobrescrever, const QStringList &limpar)
{
    // Taken before the walk, because the field follows the cursor and would then read another
    // row's value.
    const Variant valor = coluna.Value();
    const QString nome = coluna.FieldName();
    TPercursoItens percurso(itens, false);
    for (itens.First(); !itens.Eof(); itens.Next()) {
        if (!sobrescrever && itens.FieldByName(QStringLiteral("metaigrupocod")).AsInteger() >= 1)
            continue;
        itens.Edit();
        // Cleared before the value is set, so the list may include the repeated column itself.
        for (const QString &c : limpar)
            itens.FieldByName(c).Clear();
        itens.FieldByName(nome).SetValue(valor);
        itens.Post();
    }
}

void CopiaItensMeta(int origem, TDataSet &itens, const QStringList &colunas, bool porGrupo)
{
    const std::unique_ptr<TQuery> fonte = AbreConsultaSQL(
        QStringLiteral("select * from metai where metaimetacod = :0 order by metaigrupocod, "
                       "metaiitemcod"),
        Variant(origem));
    TPercursoItens percurso(itens, true);
    for (; !fonte->Eof(); fonte->Next()) {
        const Variant item = fonte->FieldByName(QStringLiteral("metaiitemcod")).Value();
        // Without porGrupo the source's group plays no part: a target stored under group 2 lands
        // on a row of the same item, whatever that row's group.
        const bool achou =
            porGrupo ? itens.Locate(
                           QStringLiteral("grupocod;itemcod"),
                           VarArrayOf(
                               {fonte->FieldByName(QStringLiteral("metaigrupocod")).Value(), item}))
                     : itens.Locate(QStringLiteral("itemcod"), item);
        if (!achou)
            continue;
        itens.Edit();
        // The columns are taken whether filled or not, so a target here gives way to an empty one
        // in the source.
        for (const QString &c : colunas)
            itens.FieldByName(c).SetValue(fonte->FieldByName(c).Value());
        itens.Post();
    }
}
