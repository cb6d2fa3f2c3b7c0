#pragma once

#include <QString>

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

// The built-in support login: every right, no company binding.
inline const QString LoginSuporte = QStringLiteral("plumvex");
bool UsuarioSuporte();

// The program-wide rights triple of the screens that do not keep their own (insert, alter,
// delete). Filled by the rights routines of the shell.
extern bool DireitoIncluir;
extern bool DireitoAlterar;
extern bool DireitoExcluir;
