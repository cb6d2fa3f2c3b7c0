#pragma once

#include "platform/rtl/Variant.h"

#include <QByteArray>
#include <QString>
#include <functional>

class TDatabase;

// The login check and the session record's filling. The dialog (TFormLogin) and its loop
// (EfetuaLogin) are in FormLogin.h.

// Answers the takeover question ("O usuário já esta logado na maquina: …"): true for yes.
using TPerguntaSessaoAberta = std::function<bool(const QString &pergunta)>;

// The digest stored for a password (md5 of its UTF-8 text, in lower-case hex). Passwords are
// compared and stored as this digest, computed here: the typed text never reaches the server
// (nor its statement log).
QString ResumoSenha(const QString &senha);

// Checks a login for Sessao.CodigoEmpresa and opens its session row; returns the user's party
// code. Raises Exception with the user's text when the login or password is wrong, when the
// user may not enter the company, and when the user already has a session of that company
// (after asking whether to take it over: yes deletes the user's session rows of every company).
// The support login is bound to no company and opens no session row.
//
// The session row is written by one conditional insert on the table's key, so of two
// workstations logging the same user into the same company at the same moment only one passes.
int ConfereLogin(const QString &login, const QString &senha, const TPerguntaSessaoAberta &pergunta);

// Removes the session row ConfereLogin opened for the user in Sessao.CodigoEmpresa from this
// running program, when a later login step failed. Never raises.
void EncerraSessaoAberta(int usuario);

// This running program's mark on its session row (usuonline.usuonlineestacao): made once per
// run, so two instances of the program on one machine are two workstations.
QString EstacaoSessao();

// Starts warming the connection's caches while the login dialog waits for the user: a fresh
// server process reads the catalogue of each table on its first statement over it, which made
// most of the time between "Entrar" and the main window. One statement per table the login and
// the main form read (TFormPrincipal::RelacoesAbertura) is sent without waiting (no rows, no
// locks beyond the statement's); the connection reads the answers before its next use, so a
// user faster than the warm-up only waits for its rest. Never raises; false when nothing was
// sent (not connected, a transaction open, an earlier warm-up still unread).
bool AqueceConexaoLogin(TDatabase &banco);
// The statements AqueceConexaoLogin sends.
QByteArray TextoAquecimentoLogin();

// Sessao.Login := the login (the login dialog's when none is given and the dialog exists),
// remembered in the registry; Sessao.CodigoUsuario := its party code when connected.
void DefineUsuarioLogado();
void DefineUsuarioLogado(const QString &login);

// The company of the session as a variant (the single parameter of a company filter).
Variant RetornaEmpresaVariant();
// The party code of Sessao.Login (0 when the login is unknown).
Variant RetornaFuncionarioUsuario();

// The statement that checks the logged user's password (its single parameter, the password's
// digest), as the password confirmation runs it.
QString SQLConfirmacaoSenha();
// True when the statement finds a row with the typed password's digest (ResumoSenha) as its
// single parameter.
bool SenhaConfere(const QString &sql, const QString &senha);
