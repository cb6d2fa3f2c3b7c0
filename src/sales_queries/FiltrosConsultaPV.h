#pragma once

#include "core/data/FiltrosConsulta.h"

#include <QDate>
#include <QString>
#include <QStringList>

// What the filter tab of the sales-order query holds, as typed: codes as the edits' texts (a
// "VÁRIOS" representative with its code list), the combo items by number.
struct TFiltrosConsultaPV
{
    bool QualquerData = true;
    int ItemData = 0; // 0 entry date, 1 billing (alteration) date, 2 none
    QDate DataInicial;
    QDate DataFinal;
    QString Pedido;
    QString CodigoForcaVendas;
    bool Bloqueados = false;
    QString Carregamento;
    int ItemValor = 0; // 0 ">=", 1 "<", 2 between
    QString Valor1;
    QString Valor2;
    QString Cliente;
    QString Apelido;
    QString Rca;      // a code, or "VÁRIOS"
    QString RcaLista; // the codes of "VÁRIOS", separated by commas
    QString RcaAlt;
    QString Opnf;
    QString TipoOpnf; // empty or "Todos": any
    QString GrupoCliente;
    QString AreaVenda;
    QString Rota;
    QString Localidade;
    QString Promotor;
    QString Supervisor;
    QString Departamento;
    QString Categoria;
    QString CnpjCpf;          // digits
    int TipoPessoa = 0;       // 0 any, 1 person (11 digits), 2 company (14 digits)
    int StatusOperacao = 0;   // 0 any, 1 GC and C, 2 GC and G, 3 G and C, 4 G, 5 GC, 6 C
    QStringList StatusPedido; // checked codes among AP, AB, AA, MP, MT, FT, EX
    QString Produto;
    QString Embalagem;
    int Cortes = 0; // 0 any, 1 with cuts, 2 without
    int Canal = 0;  // 0 any, 1 TL, 2 BL, 3 FV
    int Ordem = 0;  // 0 entry date, 1 client
    bool Crescente = false;
};

// The operation-status line of the "Operações" items 1 to 6 ("GC e C" … "C"); empty for 0.
QString LinhaStatusOperacao(int item);

// The status list as the reports receive it: each code quoted, in the boxes' order, "'0'" when
// none is checked.
QString ListaStatusPV(const QStringList &status);

// Appends the filter lines in the screen's order, every typed value bound as a named parameter
// (codes as integers, the representatives' list and the statuses as arrays). A code that is not
// a whole number raises "Código inválido: " + the text before anything is read.
void MontaFiltrosConsultaPV(const TFiltrosConsultaPV &filtros, TSQLParametrizado &sql);

// The found orders (one row per order and live invoice), for the company, without returns
// ("DC" operations), with the filters and the chosen order.
void MontaSQLConsultaPV(const TFiltrosConsultaPV &filtros, int empresa, TSQLParametrizado &sql);
// Orders, total and attended total of the found orders, each order counted once.
QString SQLTotaisConsultaPV(const TSQLParametrizado &consulta);
// The found orders' lines summed by product and packaging.
void MontaSQLAgrupProConsultaPV(const TFiltrosConsultaPV &filtros, int empresa,
                                TSQLParametrizado &sql);
