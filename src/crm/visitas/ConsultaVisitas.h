#pragma once

#include "core/data/FiltrosConsulta.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TDataSet;

// What the "Filtro" page of the visit screens holds, as typed: codes and numbers as the edits'
// texts, the combo boxes by item number.
struct TFiltrosVisitas
{
    // Box "Cliente".
    QString Localidade;
    QString AreaVenda;
    QString Vendedor;            // the client's own seller
    QString VendedorAlternativo; // one of the client's alternative sellers
    QString UF;
    QString Municipio;
    bool EnderecoEntrega = false; // false: the registration address
    QString RamoAtividade;
    QString Grupo;
    QString Cliente;
    bool SemVisitaEmAberto = false;
    int ItemAnimais = 0; // 0 ">=", 1 "<", 2 between
    QString Animais1;
    QString Animais2;
    int OrdemClientes = 2; // index in ChavesOrdemClientes(); 2 "Razão"
    bool CrescenteClientes = true;
    QString Limite; // row limit of both lists; empty: none

    // Box "Acumulado de Compras".
    bool QualquerDataCompra = true;
    QDate CompraInicial;
    QDate CompraFinal;
    int ItemValor = 0; // 0 ">=", 1 "<", 2 between
    QString Valor1;
    QString Valor2;

    // Box "Visita" (the visit list only).
    int ItemDataVisita = 0; // 0 entry, 1 scheduled, 2 performed
    bool QualquerDataVisita = true;
    QDate VisitaInicial;
    QDate VisitaFinal;
    int Situacao = 2; // 0 "Pendentes", 1 "Realizadas", 2 "Todas"
    int Tipo = 0;     // 0 "Todos", 1 "Normal", 2 "Retorno", 3 "Pós Venda"
    QString QtdeVisitas;
    QString VendedorVisita;
    int OrdemVisitas = 5; // index in ChavesOrdemVisitas(); 5 "Razão"
    bool CrescenteVisitas = true;
};

// The totals of a visit list, each client and each order counted once.
struct TTotaisVisitas
{
    int Selecionadas = 0;
    int Pendentes = 0;
    int Realizadas = 0;
    int Clientes = 0;
    int Prospects = 0;
    int ClientesCompraram = 0;
    int Pedidos = 0;
    double ValorPedidos = 0;
};

// The statements of the visit screens, built from the filters. Every typed value travels as a
// bound parameter; the order columns come only from the fixed tables below. A code or number
// that is not a whole number raises "Código inválido: " + the text before anything is read.
class TConsultaVisitas
{
public:
    // The order keys as the combo boxes list them (captions); the columns stay inside.
    static QStringList ChavesOrdemVisitas();
    static QStringList ChavesOrdemClientes();

    // The visits of the selected clients (the grid of the "Visitas" page); the pending order
    // row is read in the company's orders only.
    static void MontaSQLVisitas(const TFiltrosVisitas &filtros, int empresa,
                                TSQLParametrizado &sql);
    // The rescheduling list: the visit list with the leading marking column "check", pending
    // visits only; the visit's seller filters by who scheduled it; no count of performed visits.
    static void MontaSQLReagendamento(const TFiltrosVisitas &filtros, int empresa,
                                      TSQLParametrizado &sql);
    // The selected clients with the marking column "chk" (the scheduling page's grid).
    static void MontaSQLClientes(const TFiltrosVisitas &filtros, TSQLParametrizado &sql);

    // One pass over an open visit list (columns of MontaSQLVisitas), without its scroll handler
    // and its controls; the list is left past its last row.
    static TTotaisVisitas Totaliza(TDataSet &visitas);

private:
    static void MontaSQL(const TFiltrosVisitas &filtros, int empresa, TSQLParametrizado &sql,
                         bool reagendamento);
};
