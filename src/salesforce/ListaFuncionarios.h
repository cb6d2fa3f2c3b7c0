#pragma once

#include "core/printing/ListagemRelatorio.h"

#include <QString>
#include <QStringList>

// The employee list ("Relação de Funcionários" of the employee screen) and the report
// "ov_lista_funcionario" that prints it: one statement, the filters bound. Party 100 is never
// listed.

// The filters as the screen holds them: the situation's index ("Todos", "Ativos", "Inativos"),
// the department and employee codes as typed (empty: any), the order's index ("Funcionário",
// "Login", "Dt.Admissão"). A code that is not a number matches nothing: it is compared as text,
// never placed in the statement.
struct TFiltroFuncionarios
{
    int Situacao = 0;
    QString Departamento;
    QString Funcionario;
    int Ordem = 0;
};

QStringList SituacoesFuncionarios();
QStringList OrdensFuncionarios();

// The statement with its bound values; `ordem` the chosen order's clause.
TConsultaRelatorio ConsultaFuncionarios(const TFiltroFuncionarios &filtro);
QString OrdemFuncionarios(int ordem);

// Registers "ov_lista_funcionario" (parameters P_FUN, P_DEPP, P_STA, P_ORDEM).
void RegistrarRelatorioFuncionarios();
