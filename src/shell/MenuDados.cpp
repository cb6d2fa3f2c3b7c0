/*
 * Runs the query behind the menu: the groups, items and custom reports one user may see,
 * optionally narrowed by a search text. Pesquisa builds the SQL, binds its parameters and opens
 * QMenu; the Localiza methods then look for a row, LinhaAtual reads the one the query stands on,
 * and Linhas copies them all. Until a search has opened the query, these return false or empty
 * results. MenuDados gives out one shared object, which DefineMenuDados can replace.
 */
#include "shell/MenuDados.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QPointer>

namespace {

// Bound parameters: :login, and :pesquisa the search text (only when there is one); named, as
// the search comes before the login for the support user.
QString montaSQL(bool suporte, bool pesquisa)
{
    // A user other than support needs a row in priv for the item's form, and secret items stay
    // out; a null menu_secreto counts as not secret.
    const QString direitoItem =
        suporte ? QString()
                : QStringLiteral("   and coalesce(m.menu_secreto, 'N') <> 'S'\n"
                                 "   and exists (select 1 from priv p where p.privusulogin = :login"
                                 " and p.privmenuform = m.menuform)\n");
    const QString direitoRelatorio =
        suporte ? QString()
                : QStringLiteral("   and coalesce(r.menu_secreto, 'N') <> 'S'\n"
                                 "   and exists (select 1 from priv p where p.privusulogin = :login"
                                 " and p.privmenuform = r.menuform)\n");
    // A match on the group's description keeps the item too, so searching for a group lists the
    // items the user may see in it. strpos looks for plain text, so % and _ are no wildcards. The
    // text must arrive already prepared by TextoPesquisaMenu.
    const QString pesquisaItem =
        pesquisa
            ? QStringLiteral("   and (strpos(f_sem_acento(lower(m.menudes)), :pesquisa) > 0\n"
                             "        or strpos(f_sem_acento(lower(g.menudes)), :pesquisa) > 0)\n")
            : QString();
    const QString pesquisaRelatorio =
        pesquisa ? QStringLiteral("   and (strpos(f_sem_acento(lower(r.menudes)), :pesquisa) > 0\n"
                                  "        or strpos(f_sem_acento(lower(coalesce(g.menudes,"
                                  " 'Relatórios Personalizados'))), :pesquisa) > 0)\n")
                 : QString();
    // Reports get codes above the highest menucod to avoid clashes: with a maximum of 500, the
    // group of custom reports is 501 and report 7 becomes 508. A report whose group is not found
    // goes to 501. A group is listed only if an item or report of it remains. The last join is a
    // left one because groups and the support user's items may have no priv row.
    return QStringLiteral("with maximo as (select coalesce(max(menucod), 0) as cod from menu),\n"
                          "itens as (\n"
                          " select m.menucod, m.menudes, m.menugrupo, m.menuatalho, m.menuform,"
                          " m.menuativo, m.menu_secreto\n"
                          " from menu m\n"
                          " join menu g on g.menucod = m.menugrupo and g.menugrupo = g.menucod\n"
                          " where m.menuativo = 'S' and m.menucod <> m.menugrupo\n") +
           direitoItem + pesquisaItem +
           QStringLiteral("),\n"
                          "relatorios as (\n"
                          " select x.cod + 1 + r.menucod as menucod, r.menudes,"
                          " coalesce(g.menucod, x.cod + 1) as menugrupo, r.menuatalho, r.menuform,"
                          " r.menuativo, r.menu_secreto\n"
                          " from menurel r\n"
                          " cross join maximo x\n"
                          " left join menu g on g.menucod = r.menugrupo and g.menugrupo = g.menucod"
                          " and r.menugrupo > 0\n"
                          " where coalesce(r.menuativo, 'S') = 'S'\n") +
           direitoRelatorio + pesquisaRelatorio +
           QStringLiteral(
               "),\n"
               "linhas as (\n"
               " select g.menucod, g.menudes, g.menugrupo, g.menuatalho, g.menuform,"
               " g.menuativo, g.menu_secreto\n"
               " from menu g\n"
               " where g.menugrupo = g.menucod\n"
               "   and (exists (select 1 from itens i where i.menugrupo = g.menucod)\n"
               "        or exists (select 1 from relatorios r where r.menugrupo = g.menucod))\n"
               " union all\n"
               " select x.cod + 1, 'Relatórios Personalizados', x.cod + 1, '0', '', 'S', 'N'\n"
               " from maximo x\n"
               " where exists (select 1 from relatorios r where r.menugrupo = x.cod + 1)\n"
               " union all select * from itens\n"
               " union all select * from relatorios\n"
               ")\n"
               "select l.menucod, l.menudes, l.menugrupo, l.menuatalho, l.menuform,"
               " l.menuativo, l.menu_secreto,\n"
               "       p.privusulogin, p.priva, p.privi, p.prive, p.privmenuform\n"
               "from linhas l\n"
               "left join priv p on p.privusulogin = :login and p.privmenuform = l.menuform\n"
               "order by l.menugrupo, l.menucod");
}

// QPointer turns null when the object is destroyed, so MenuDados then falls back to its own
// instead of using a dead pointer.
QPointer<TMenuDados> &menuDadosDefinido()
{
    static QPointer<TMenuDados> dados;
    return dados;
}

} // namespace

TMenuDados::TMenuDados(QObject *parent) : QObject(parent), QMenu(new TQuery(&dbvux(), this))
{
    QMenu->setObjectName(QStringLiteral("QMenu"));
}

void TMenuDados::Pesquisa(const QString &login, const QString &textoPesquisa)
{
    QMenu->Close();
    QMenu->SetDatabase(&dbvux());
    const bool suporte = login == LoginSuporte;
    const bool pesquisa = !textoPesquisa.isEmpty();
    QMenu->SQL().SetText(montaSQL(suporte, pesquisa));
    // The login is bound in both cases, as the final join uses it even for support; :pesquisa is
    // in the SQL only when there is a text, so it is bound only then.
    QMenu->ParamByName(QStringLiteral("login")).SetAsString(login);
    if (pesquisa)
        QMenu->ParamByName(QStringLiteral("pesquisa")).SetAsString(textoPesquisa);
    AbreTabela(*QMenu);
}

bool TMenuDados::Localiza(const QString &descricao, const QString &atalho)
{
    if (!QMenu->Active())
        return false;
    return QMenu->Locate(QStringLiteral("menudes;menuatalho"), VarArrayOf({descricao, atalho}));
}

bool TMenuDados::LocalizaAtalho(const QString &atalho)
{
    if (!QMenu->Active())
        return false;
    return QMenu->Locate(QStringLiteral("menuatalho"), atalho);
}

namespace {

// Reads the row the query stands on, so the caller must make sure there is one.
TLinhaMenu linhaDe(const TQuery &q)
{
    TLinhaMenu linha;
    linha.Codigo = q.FieldByName(QStringLiteral("menucod")).AsInteger();
    linha.Descricao = q.FieldByName(QStringLiteral("menudes")).AsString();
    linha.Grupo = q.FieldByName(QStringLiteral("menugrupo")).AsInteger();
    linha.Atalho = q.FieldByName(QStringLiteral("menuatalho")).AsString();
    linha.Form = q.FieldByName(QStringLiteral("menuform")).AsString();
    return linha;
}

} // namespace

QList<TLinhaMenu> TMenuDados::Linhas() const
{
    QList<TLinhaMenu> linhas;
    if (!QMenu->Active())
        return linhas;
    // Walks a copy of the rows' order without moving the query off its current row.
    const int atual = QMenu->RecNo();
    // Controls are switched off so that those bound to the query do not follow the walk, and on
    // again only once the old row is back.
    QMenu->DisableControls();
    for (QMenu->First(); !QMenu->Eof(); QMenu->Next())
        linhas.append(linhaDe(*QMenu));
    if (atual > 0)
        QMenu->SetRecNo(atual);
    QMenu->EnableControls();
    return linhas;
}

TLinhaMenu TMenuDados::LinhaAtual() const
{
    if (!QMenu->Active() || QMenu->IsEmpty())
        return TLinhaMenu();
    return linhaDe(*QMenu);
}

TMenuDados &MenuDados()
{
    if (menuDadosDefinido())
        return *menuDadosDefinido();
    // Created on first need, without a parent, and kept until the program ends.
    static TMenuDados *proprio = new TMenuDados;
    return *proprio;
}

// Takes no ownership; passing null brings back the fallback object of MenuDados.
void DefineMenuDados(TMenuDados *dados)
{
    menuDadosDefinido() = dados;
}

QString TextoPesquisaMenu(const QString &texto)
{
    // An empty text needs no trip to the database, and Pesquisa takes the empty result as no
    // search.
    if (texto.isEmpty())
        return QString();
    return RetornaValorSQL(QStringLiteral("select f_sem_acento(:0)"), texto).AsString().toLower();
}
