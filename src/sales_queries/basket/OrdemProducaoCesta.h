#pragma once

#include "platform/rtl/Variant.h"

#include <QString>

#include <vector>

class QWidget;
class TDataSet;
class TDataSource;
class TDBEdit;
class TEdit;
class TGroupBox;
class TQuery;

// What the basket production screens share (the production order TFormCestaOP, its production
// entry TFormCestaEP and its item exchange TFormCestaTroca): the order's read-only edits, the
// basket's and its items' 'P' packaging, the basket's cost, the order's employee, the order
// locked at its status and the reservation recount of its products.

// A read-only edit of a field of `fonte`; `largura` > 0 caps its width.
TDBEdit *DBEditOrdemCesta(QWidget *pai, TDataSource *fonte, const char *nome, const char *campo,
                          int largura);

// The group "Ordem de Produção" of the entry and exchange screens: "Código" (opcod), "Dt. Lanc."
// (opcadhorario), "Funcionário" (opcadusuparcod) and the employee's name, with their widths.
struct TGrupoOrdemCesta
{
    TGroupBox *Grupo;
    TDBEdit *Codigo;
    TDBEdit *DtLanc;
    TDBEdit *Func;
    TEdit *FuncDes;
};
TGrupoOrdemCesta CriaGrupoOrdemCesta(QWidget *pai, TDataSource *fonte, int larguraCodigo,
                                     int larguraData, int larguraFunc);

// The calculated fields prodes, uvedes, uvecod and uveun of a product's 'P' packaging, and their
// values for `produto` (left as they are when it has none).
void CamposProdutoCesta(TQuery &consulta);
void PreencheProdutoCesta(TDataSet &linha, int produto);

// The real cost of one basket of the order: the sum over its distinct items of the company's
// estcustoreal × the item's quantity (NULL without items).
Variant CustoCestaOrdem(const Variant &ordem, int cesta);

// The name of the employee who entered the order (opcadusuparcod), empty without a row.
QString FuncionarioOrdemCesta(TDataSet &ordem);

// The session company's lot control (conf_usa_controledelote).
bool UsaControleLoteCesta();

// Locks the order's row in the session's company and raises `indisponivel` unless its status is
// still `status`. Inside the caller's transaction.
void TravaOrdemCesta(int ordem, const QString &status, const QString &indisponivel);

// The distinct items of the order's baskets (opimp), in code order.
std::vector<int> ItensOrdemCesta(int ordem);

// The reservation recount (f_tratar_reserva) of the products in the session's company, under
// the stock locks the caller took.
void TrataReservaCesta(const std::vector<int> &produtos);
