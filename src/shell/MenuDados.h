#pragma once

#include <QObject>
#include <QString>

#include <QList>

class TQuery;

// One row of QMenu.
struct TLinhaMenu
{
    int Codigo = 0;    // menucod
    QString Descricao; // menudes
    int Grupo = 0;     // menugrupo
    QString Atalho;    // menuatalho
    QString Form;      // menuform
};

// The menu rows of the tree menu: QMenu, the read-only query the tree is built from and in which
// an item chosen in the tree or in the recent-screens list is located. The configuration data
// module owns one (its QMenu) and makes it the program's with DefineMenuDados; until then the
// program uses one of its own.
class TMenuDados : public QObject
{
    Q_OBJECT
public:
    explicit TMenuDados(QObject *parent = nullptr);

    // Columns: menucod, menudes, menugrupo, menuatalho, menuform, menuativo, menu_secreto, then
    // the login's priv row for the key (privusulogin, priva, privi, prive, privmenuform; NULL
    // without one). Ordered by menugrupo, menucod: each group row before its items.
    TQuery *QMenu;

    // Replaces QMenu's statement with the rows the login may see and opens it:
    // - items: active menu rows under an existing group row; for any login but the support login
    //   only those that are not secret and have a priv row of the login (the support login sees
    //   secret ones too);
    // - custom reports (menurel, active ones), under their own menu group or the synthetic group
    //   "Relatórios Personalizados", coded after the largest menu code; for any login but the
    //   support login only those that are not secret and have a priv row of the login;
    // - the group rows of the items and reports listed, and the synthetic group when it holds a
    //   report.
    // With a search text (accent-free, lower case: see TextoPesquisaMenu) an item or report is
    // listed when its own description or its group's, accent-free and in lower case, contains it.
    void Pesquisa(const QString &login, const QString &textoPesquisa);

    // Places QMenu on the row with exactly that description and shortcut; false when none.
    bool Localiza(const QString &descricao, const QString &atalho);
    // Places QMenu on the first row with that shortcut; false when none.
    bool LocalizaAtalho(const QString &atalho);

    // The rows of QMenu in order (none when it is closed), and its current row.
    QList<TLinhaMenu> Linhas() const;
    TLinhaMenu LinhaAtual() const;
};

// The program's menu rows.
TMenuDados &MenuDados();
// Makes `dados` the program's menu rows (the configuration data module's); null goes back to
// the program's own.
void DefineMenuDados(TMenuDados *dados);

// The search text as the menu compares it: accent-free (by the server's f_sem_acento) and in
// lower case.
QString TextoPesquisaMenu(const QString &texto);
