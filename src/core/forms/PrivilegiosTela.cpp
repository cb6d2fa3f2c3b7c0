/*
 * Keeps the key of the screen being opened in one program-wide string, and turns that key plus the
 * logged login into three rights. A TEscopoAberturaTela has to be alive while a screen reads its
 * rights by the opening key; the variants without a key argument depend on it. Restriction letters
 * come last and can only take rights away.
 */
#include "core/forms/PrivilegiosTela.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

namespace {

QString &chaveEmAbertura()
{
    static QString chave;
    return chave;
}

} // namespace

QString ChaveTelaEmAbertura()
{
    return chaveEmAbertura();
}

// The initialiser saves the old key before the body overwrites it. With scope "a" open, a nested
// scope "b" saves "a" and puts it back when destroyed, so scopes must end in reverse order of
// creation.
TEscopoAberturaTela::TEscopoAberturaTela(const QString &chave) : anterior_(chaveEmAbertura())
{
    chaveEmAbertura() = chave.trimmed().toLower();
}

TEscopoAberturaTela::~TEscopoAberturaTela()
{
    chaveEmAbertura() = anterior_;
}

TPrivilegiosTela PrivilegiosTela(const QString &chaveTela)
{
    TPrivilegiosTela direitos;
    // Tested before the key, so the support login gets its rights even where no screen is being
    // opened.
    if (UsuarioSuporte()) {
        direitos.Incluir = direitos.Alterar = direitos.Excluir = true;
        return direitos;
    }
    const QString chave = chaveTela.trimmed().toLower();
    if (chave.isEmpty() || Sessao.Login.isEmpty())
        return direitos;
    std::unique_ptr<TQuery> q =
        AbreConsultaSQL(QStringLiteral("select privi, priva, prive from priv "
                                       "where privusulogin = :0 and privmenuform = :1"),
                        VarArrayOf({Sessao.Login, chave}));
    if (q->IsEmpty())
        return direitos;
    // Only an exact capital "S" grants; "s" or an empty value leaves the right off.
    direitos.Incluir = q->FieldByName(QStringLiteral("privi")).AsString() == QLatin1String("S");
    direitos.Alterar = q->FieldByName(QStringLiteral("priva")).AsString() == QLatin1String("S");
    direitos.Excluir = q->FieldByName(QStringLiteral("prive")).AsString() == QLatin1String("S");
    return direitos;
}

void AplicaRestricoesPrivilegios(bool &incluir, bool &alterar, bool &excluir,
                                 const QString &restricoes)
{
    for (const QChar c : restricoes) {
        if (c == QLatin1Char('i'))
            incluir = false;
        else if (c == QLatin1Char('a'))
            alterar = false;
        else if (c == QLatin1Char('e'))
            excluir = false;
    }
}

void LePrivilegiosTela(const QString &chaveTela, bool &incluir, bool &alterar, bool &excluir,
                       const QString &restricoes)
{
    const TPrivilegiosTela direitos = PrivilegiosTela(chaveTela);
    incluir = direitos.Incluir;
    alterar = direitos.Alterar;
    excluir = direitos.Excluir;
    AplicaRestricoesPrivilegios(incluir, alterar, excluir, restricoes);
}

void LePrivilegiosTela(bool &incluir, bool &alterar, bool &excluir, const QString &restricoes)
{
    LePrivilegiosTela(ChaveTelaEmAbertura(), incluir, alterar, excluir, restricoes);
}

void DefinePrivilegiosGlobais(const QString &restricoes)
{
    // With no key and another login the triple is not reset, so restrictions of successive calls
    // add up: "i" and then "e" leave at most the right to alter.
    if (UsuarioSuporte()) {
        DireitoIncluir = DireitoAlterar = DireitoExcluir = true;
    } else if (!ChaveTelaEmAbertura().isEmpty()) {
        const TPrivilegiosTela direitos = PrivilegiosTela(ChaveTelaEmAbertura());
        DireitoIncluir = direitos.Incluir;
        DireitoAlterar = direitos.Alterar;
        DireitoExcluir = direitos.Excluir;
    }
    // Runs after both branches, so the letters bind the support login too.
    AplicaRestricoesPrivilegios(DireitoIncluir, DireitoAlterar, DireitoExcluir, restricoes);
}
