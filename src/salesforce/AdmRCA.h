#pragma once

// The bulk administration of sales representatives, apart from its screen: which
// representatives the filters select, and the settings applied to the marked ones.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class TSQLParametrizado;

// A filter's radio group ("Usa Deb/Cred" …): "Todos", "Sim", "Não", as item indexes.
enum TOpcaoFiltroRCA { ofrTodos = 0, ofrSim = 1, ofrNao = 2 };

// The filter page as typed: codes 0 (or an empty state) filter nothing.
struct TFiltroAdmRCA
{
    int Supervisor = 0;
    int RCA = 0;
    QString UF;
    int Municipio = 0;
    int Empresa = 0;
    int UsaDebCred = ofrTodos;
    int UsaForcaVendas = ofrTodos;
    int UsaRoterizacao = ofrTodos;
    int UsaBonifTroca = ofrTodos;
    // Without "Qualquer Data", only representatives whose debit/credit start falls in the
    // period (days included) are selected.
    bool QualquerData = true;
    QDate Inicio;
    QDate Fim;
    int Limite = 1000; // 0: no limit
};

// The selection of QueryRCA for the filters, every value bound.
void MontaSQLSelecaoAdmRCA(const TFiltroAdmRCA &filtro, TSQLParametrizado &sql);

// An apply page's radio group ("Sim", "Não", "N/A"), as item indexes; -1 when none is chosen.
enum TOpcaoAplicarRCA { oarNenhuma = -1, oarSim = 0, oarNao = 1, oarNA = 2 };

// The apply page: a code or a limit of 0 changes nothing, nor a group left on "N/A" or
// unchosen. The debit/credit start is written only when "Usa Deb/Cred" is "Sim".
struct TAlteracaoAdmRCA
{
    int Supervisor = 0;
    int Empresa = 0;
    double Limite = 0;
    int UsaForcaVendas = oarNenhuma;
    int UsaRoterizacao = oarNenhuma;
    int UsaBonifTroca = oarNenhuma;
    int UsaDebCred = oarNenhuma;
    QDateTime DataDebCred;
};

// Applies the changes to the representatives in one transaction (TEscopoTransacao): their rca
// rows locked in code order, then one statement per chosen setting over all of them. Any
// refusal rolls everything back and is raised. Returns the number of representatives.
int AplicaAlteracoesRCA(const QList<int> &representantes, const TAlteracaoAdmRCA &alteracao);
