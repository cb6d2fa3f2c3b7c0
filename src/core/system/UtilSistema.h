#pragma once

#include <QString>

// Session, workstation and connection utilities: the current company's names, the user's
// options in the per-user registry, this machine's address and desktop folder, and the
// description of the database connection.

// `pardes` and `parfan` of the current company (empty when it has no party row).
QString RetornaNomeEmpresa();
QString RetornaFantasiaEmpresa();

// Per-user options: texts under "\Software\Orvalek" of the current user's registry (the key is
// created when missing). LeRegistro gives the empty text for an absent value or a key that
// cannot be opened; GravaRegistro then writes nothing.
QString LeRegistro(const QString &nome);
void GravaRegistro(const QString &nome, const QString &texto);

// The IPv4 address of this machine as dotted text.
QString RetornaIPLocal();

// The user's desktop folder.
QString PastaDesktop();

// The connection texts DescricaoConexaoBanco keeps: database name and port of the shared
// connection's data source. Its server name goes to the report-server host of the web reports
// (ServidorRelatorios, RelatorioJasper.h), the one text both share.
extern QString BancoConexao;
extern QString PortaConexao;

// "<database> em <server>" for status bars, with " : <port>" for the support login. Reads the
// data source the shared connection was opened with into BancoConexao, the report-server host
// and PortaConexao; a connection without a data source (a bare connection string) gives empty
// texts.
QString DescricaoConexaoBanco();
