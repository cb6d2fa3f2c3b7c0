#pragma once

#include "core/printing/RelatorioJasper.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QWidget;
class TComboBox;
class TCriadorLookup;
class TEdit;

// What the order and invoice query screens share beyond the query base (core's TFormConsulta).

// The "Operações" list of the operation statuses: "Todas", "GC e C" … "C".
TComboBox *ComboStatusOperacao(QWidget *pai);
// The client lookup of the order queries: the statement by code, or the listing's.
QString SQLLookupClientePV(bool porCodigo);
// The representative's name by code, or the listing of every representative.
QString SQLLookupRcaPV(bool porCodigo);
// The product's description by code, or the first hundred products by description.
QString SQLLookupProdutoPV(bool porCodigo);
// A packaging by code, or the listing of packagings (with their product when none is given);
// `comProduto` narrows both to the product `produto`.
QString SQLLookupEmbalagemPV(bool porCodigo, bool comProduto, int produto);
// The operation's description "description - status" by code, or the listing of operations
// ordered by `ordem`.
QString SQLLookupOpnfPV(bool porCodigo, const QString &ordem);
// A user who may not see other sellers' sales sees his own: his code and name in the seller
// edits, the code read-only and its list button off. Nothing changes for the others.
void RestringeAoProprioVendedor(TEdit *codigo, TEdit *nome, TCriadorLookup *lookup);
// The report parameters of a query screen as "NAME=value" lines, without the user line every
// report request starts with.
QStringList ParametrosRelatorioConsulta(const QList<QPair<QString, QString>> &parametros);
// Shows (or writes, by `formato`) the report `nome` with those lines.
void ImprimeRelatorioConsulta(const QString &nome, const QStringList &parametros,
                              TFormatoRelatorio formato);
