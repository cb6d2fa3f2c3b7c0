#pragma once

#include <QString>

class TDatabase;

// The session of the running program: who is logged in and for which company. Filled by the
// login (company, user, login name) and by the main form's creation (the configuration flags of
// the company's `conf` row); never persisted. Everything that needs the current company or user
// reads it here.
struct TSessao
{
    int CodigoEmpresa = 0; // party code of the current company
    int CodigoUsuario = 0; // party code of the logged user (usu.usufunparcod); 0 until set
    QString Login;         // login name as typed in the login dialog

    bool FaturarEnderecoCadastro = false; // conf_faturar_end_cad = "S"
    bool ParcelaDiaSemana = false;        // conf_parcdiasemana = "S"
    bool ParcelaFeriado = false;          // conf_parcferiado = "S"
    bool EfetivarAutomatico = false;      // confefetivarauto = "S"
    bool EfetivacaoAutomaticaPermitida = true;
    bool FaturarDataSaida = false; // conffatdsaid = "S"
    bool TrabalhaSabado = false;   // conf_trab_sabado = "S" (read by DiasUteisMes)
    int NivelMaximoCentroCusto = 0;
};

extern TSessao Sessao;

// The one way to change the session's company: Sessao.CodigoEmpresa and the shared connection's
// `orvalek.empresa` (read by the views that show one company's rows) change together. While
// dbvux() is closed only the session changes; every connect of dbvux() applies it.
void DefineEmpresaSessao(int codigo);
// Back to an empty session (no company, no user), the connection told so too.
void ReiniciaSessao();
// Writes the session's company into `banco`'s `orvalek.empresa` (empty while none is chosen).
// dbvux() runs it after every connect.
void AplicaEmpresaSessao(TDatabase &banco);

// The built-in support login: every right, no company binding.
inline const QString LoginSuporte = QStringLiteral("plumvex");
bool UsuarioSuporte();

// The program-wide rights triple of the screens that do not keep their own (insert, alter,
// delete). Filled by the rights routines of the shell.
extern bool DireitoIncluir;
extern bool DireitoAlterar;
extern bool DireitoExcluir;
