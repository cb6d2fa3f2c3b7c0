#pragma once

#include <QString>
#include <QStringList>

// Connection data of the database's data source, and the companion programs that receive it.
//
// The data source is the section of aliases.ini (program folder) named after the alias the main
// data module connected through ("Orvalek", or "Orvalek_Ext" when the program got an argument).

// The alias the shared connection uses; TDMComp sets it before connecting.
QString AliasBanco();
void DefineAliasBanco(const QString &alias);

class TDadosConexao
{
public:
    // Reads the data source of AliasBanco(). An empty Database, Servername, UID or Password
    // raises the corresponding "Não foi encontrado informações … no ODBC." message; the port
    // is 5432 when missing or not a number.
    TDadosConexao();

    QString Banco;
    QString Servidor;
    QString Usuario;
    QString Senha;
    int Porta = 5432;
};

// The program-wide connection data, read on the first call. A failed read keeps nothing, so the
// next call tries again.
TDadosConexao &DadosConexao();
// Forgets the data read (the alias changed, or a test rewrote aliases.ini).
void DescartaDadosConexao();

// True when a process running an executable of that name exists on this computer (case ignored).
bool ProgramaEmExecucao(const QString &executavel);

// The argument list a companion program receives: the alias of the data source (AliasBanco();
// the program reads aliases.ini itself, so no password ever shows in the process list), the
// session's company, user code and login, then the extra text when it is not empty. Each value
// is one argument, whatever blanks it holds.
QStringList ArgumentosModulo(const QString &extra = QString());

// Where a companion program lives: beside the program's executable.
QString CaminhoModulo(const QString &executavel);

// Starts the companion program with ArgumentosModulo, without waiting for it. The data source
// is read first, so a missing or incomplete one raises its message and starts nothing; false
// when the program could not be started.
bool ExecutarModulo(const QString &executavel, const QString &extra = QString());
