/*
 * Checks a login against the database, holds one session row per company and user, and fills the
 * session record. ConfereLogin relies on Sessao.CodigoEmpresa being set beforehand and returns the
 * user's code without storing it; DefineUsuarioLogado then sets the login and code that the
 * password confirmation builds on. The mark from EstacaoSessao, written into the row, lets
 * EncerraSessaoAberta delete only what this running program opened. While the user is still
 * typing, the warm-up can already touch the tables that will be read next.
 */
#include "shell/Login.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/system/UtilSistema.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Edit.h"
#include "shell/FormLogin.h"
#include "shell/FormPrincipal.h"

#include <QCryptographicHash>
#include <QUuid>

QString EstacaoSessao()
{
    // The insert and the later deletes must carry the same value, or the program could no longer
    // find its own row; the static keeps it for the whole run.
    static const QString estacao = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return estacao;
}

QString ResumoSenha(const QString &senha)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(senha.toUtf8(), QCryptographicHash::Md5).toHex());
}

int ConfereLogin(const QString &login, const QString &senha, const TPerguntaSessaoAberta &pergunta)
{
    // The left join keeps the user's row even without a link to the company. A wrong login or
    // password therefore gives usuario 0, while a user without access gives a valid usuario and
    // empresa 0, and each gets its own message.
    const Variant linha = RetornaValorSQL(
        QStringLiteral("select usuempempparcod,usufunparcod,usulogin from usu "
                       "left join usuemp on usufunparcod = usuempfunparcod "
                       "and usuempempparcod = :0 "
                       "where usulogin = :1 and ususenha = :2"),
        VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(login), Variant(ResumoSenha(senha))}));
    const int empresa = linha[0].AsInteger();
    const int usuario = linha[1].AsInteger();
    const QString loginBanco = linha[2].AsString();
    if (usuario <= 0)
        throw Exception(QStringLiteral("Login e/ou senha incorretos!"));
    // Must stay ahead of the company test, because the support login may have no usuemp row. It
    // compares the login as the database returned it, not as it was typed.
    if (loginBanco == LoginSuporte)
        return usuario;
    if (empresa <= 0)
        throw Exception(
            QStringLiteral("O usuário digitado não possui acesso à empresa selecionada!"));

    const Variant chave = VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(usuario)});
    // The insert passes only when no row of this company and user exists; a row that vanishes
    // between the failed insert and the read of its address is simply tried again.
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        // Execute gives the number of rows written: above 0 the session is ours, 0 means the key
        // was already taken.
        const int inseridas = dbvux().Execute(
            QStringLiteral("insert into usuonline (usuonlineempparcod,usuonlineusuparcod,"
                           "usuonlineip,usuonlinedt,usuonlineestacao) values (:0,:1,:2,:3,:4) "
                           "on conflict (usuonlineempparcod, usuonlineusuparcod) do nothing"),
            VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(usuario), Variant(RetornaIPLocal()),
                        Variant(Now()), Variant(EstacaoSessao())}));
        if (inseridas > 0)
            return usuario;
        const Variant aberta = RetornaValorSQL(
            QStringLiteral("select usuonlineusuparcod,usuonlineip from usuonline "
                           "where usuonlineempparcod = :0 and usuonlineusuparcod =:1 "),
            chave);
        // The row that blocked the insert is gone by now, so the next round tries again; after
        // three rounds the exception below the loop asks for a new login.
        if (aberta[0].AsInteger() <= 0)
            continue;
        // An empty callback counts as a no and leads to the "another user" message.
        if (pergunta && pergunta(QStringLiteral("O usuário já esta logado na maquina: ") +
                                 aberta[1].AsString() +
                                 QStringLiteral(", deseja utilizar o login nesse computador?"))) {
            ExecutaSQL(QStringLiteral("delete from usuonline where usuonlineusuparcod = :0 "),
                       Variant(usuario));
            // A yes does not log the user in at once: it only clears the rows, and the next call
            // of ConfereLogin makes the insert.
            throw Exception(QStringLiteral("Por favor, realize novamente o login!"));
        }
        throw Exception(QStringLiteral("Por favor, utilize outro usuário!"));
    }
    throw Exception(QStringLiteral("Por favor, realize novamente o login!"));
}

QByteArray TextoAquecimentoLogin()
{
    // The login's two tables come first and a name already present is skipped, so no table is read
    // twice. If the main form listed usu and est, the text would be "select from usu limit
    // 0;select from usuemp limit 0;select from est limit 0;". PostgreSQL accepts a select without
    // columns.
    QStringList relacoes{QStringLiteral("usu"), QStringLiteral("usuemp")};
    for (const QString &relacao : TFormPrincipal::RelacoesAbertura())
        if (!relacoes.contains(relacao))
            relacoes << relacao;
    QByteArray texto;
    for (const QString &relacao : relacoes)
        texto += "select from " + relacao.toLatin1() + " limit 0;";
    return texto;
}

bool AqueceConexaoLogin(TDatabase &banco)
{
    return banco.SendInBackground(TextoAquecimentoLogin());
}

void DefineUsuarioLogado()
{
    // Without the dialog the login already in Sessao is kept and only its code is looked up again.
    if (FormLogin)
        Sessao.Login = FormLogin->EditUsuario->Text();
    DefineUsuarioLogado(Sessao.Login);
}

void EncerraSessaoAberta(int usuario)
{
    try {
        // The user comes as a parameter because Sessao.CodigoUsuario may not be filled yet when a
        // login step fails.
        dbvux().Execute(QStringLiteral("delete from usuonline where usuonlineempparcod = :0 and "
                                       "usuonlineusuparcod = :1 and usuonlineestacao = :2"),
                        VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(usuario),
                                    Variant(EstacaoSessao())}));
    } catch (const Exception &) {
        // Without the server the row cannot be removed; the next login asks about it.
    }
}

void DefineUsuarioLogado(const QString &login)
{
    Sessao.Login = login;
    // Remembering the login is a convenience: the login never depends on it.
    try {
        GravaRegistro(QStringLiteral("usuario"), login);
    } catch (const Exception &) {
    }
    // Has to follow the assignment of Sessao.Login, which RetornaFuncionarioUsuario searches by.
    // Without a connection the previous code stays.
    if (dbvux().Connected())
        Sessao.CodigoUsuario = RetornaFuncionarioUsuario().AsInteger();
}

Variant RetornaEmpresaVariant()
{
    return Variant(Sessao.CodigoEmpresa);
}

Variant RetornaFuncionarioUsuario()
{
    return RetornaValorSQL(QStringLiteral("Select usufunparcod from usu where usulogin = :0"),
                           Variant(Sessao.Login));
}

QString SQLConfirmacaoSenha()
{
    // The user's code is fixed in the text when it is built, so the statement has to be built
    // again after a change of user. Being an int, it can add nothing but a number to the SQL.
    return QStringLiteral("select usufunparcod from usu where usufunparcod = ") +
           QString::number(Sessao.CodigoUsuario) + QStringLiteral(" and ususenha=:0 limit 1");
}

bool SenhaConfere(const QString &sql, const QString &senha)
{
    // The digest is made here, so callers pass the typed password and a statement that compares :0
    // with ususenha.
    return ExisteRegistroSQL(sql, Variant(ResumoSenha(senha)));
}
