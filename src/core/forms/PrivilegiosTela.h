#pragma once

#include <QString>

// Screen rights: may the logged login insert, alter and delete on a screen. They live in table
// priv, one row per login and form key (the row's presence is what shows the item in the tree
// menu); the built-in support login holds every right whatever priv says.
//
// A screen reads its rights when it is created, by its own form key: the key of the screen being
// opened, which the menu dispatcher and MostrarForm set around the screen's creation
// (TEscopoAberturaTela). A screen created outside such an opening has no key and, for any login
// but the support login, no rights, unless it names its key itself.

// The three rights of one screen.
struct TPrivilegiosTela
{
    bool Incluir = false;
    bool Alterar = false;
    bool Excluir = false;
};

// The form key (lower case) of the screen being opened; empty outside an opening.
QString ChaveTelaEmAbertura();

// Sets the key of the screen being opened while it lives and restores the previous one after
// (openings may nest: a screen that opens another while it is created).
class TEscopoAberturaTela
{
public:
    explicit TEscopoAberturaTela(const QString &chave);
    ~TEscopoAberturaTela();
    TEscopoAberturaTela(const TEscopoAberturaTela &) = delete;
    TEscopoAberturaTela &operator=(const TEscopoAberturaTela &) = delete;

private:
    QString anterior_;
};

// The logged login's rights on the screen of that form key (case ignored): all three for the
// support login; the flags of its priv row otherwise ("S" grants), none without a row or a key.
TPrivilegiosTela PrivilegiosTela(const QString &chaveTela);

// Each character of the restriction text clears one right: "i" insert, "a" alter, "e" delete;
// other characters do nothing.
void AplicaRestricoesPrivilegios(bool &incluir, bool &alterar, bool &excluir,
                                 const QString &restricoes);

// Fills the three with the rights of the screen being opened (ChaveTelaEmAbertura), then applies
// the restriction letters. Screens pass their own three fields or the program-wide triple
// (DireitoIncluir, DireitoAlterar, DireitoExcluir of core/Sessao.h).
void LePrivilegiosTela(bool &incluir, bool &alterar, bool &excluir,
                       const QString &restricoes = QString());
// The same for a screen that names its own form key.
void LePrivilegiosTela(const QString &chaveTela, bool &incluir, bool &alterar, bool &excluir,
                       const QString &restricoes = QString());

// Settles the program-wide triple for the screens opened by some classic-menu handlers and
// buttons: the support login gets all three; another login gets the rights of the screen being
// opened when a key is being opened, and keeps the triple as it is otherwise; then the
// restriction letters apply.
void DefinePrivilegiosGlobais(const QString &restricoes = QString());
