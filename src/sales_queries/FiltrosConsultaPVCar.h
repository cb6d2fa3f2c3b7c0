#pragma once

#include <QDate>
#include <QString>

class TSQLParametrizado;

// What the filter group of the order query by route and locality holds, as typed.
struct TFiltrosConsultaPVCar
{
    int StatusOperacao = 0; // "Operações": 0 any, 1 GC and C … 6 C
    QString Cliente;
    int StatusPedido = 1; // "Status": 0 any, then AA, AP, CA, EX, FN, FT, RE, RJ
    bool QualquerData = true;
    QDate DataInicial;
    QDate DataFinal;
    QString Carregamento;
    QString Opnf;
    int ItemValor = 0; // 0 ">=", 1 "<", 2 between
    QString Valor1;
    QString Valor2;
    QString Rca;
    QString RcaAlt;
    QString Apelido;
    int StatusEmbalagem = 0; // 0 any, 1 original ("O"), 2 converted ("C")
    QString Rota;            // routes and localities only
    QString Produto;         // orders only, with the packaging when one is set
    QString Embalagem;
    int Ordem = 0; // 0 entry date, 1 invoice emission, 2 invoice exit, 3 seller, 4 loading
    bool Crescente = false;
};

// The order status of a "Status" item ("AA" … "RJ"; empty for "Todos").
QString StatusPedidoPVCar(int item);

// The routes with their totals; the localities of the route in the parameter "rotaatual"; the
// orders of the locality in the parameter "locatual" (both set to 0 here: the screen gives the
// current row's code). Every typed value is bound; a code that is not a whole number raises
// "Código inválido: " + the text. Values and counts of orders are taken once per order, weights
// and items once per line.
void MontaSQLRotasPVCar(const TFiltrosConsultaPVCar &filtros, int empresa, TSQLParametrizado &sql);
void MontaSQLLocalidadesPVCar(const TFiltrosConsultaPVCar &filtros, int empresa,
                              TSQLParametrizado &sql);
void MontaSQLPedidosPVCar(const TFiltrosConsultaPVCar &filtros, int empresa,
                          TSQLParametrizado &sql);
