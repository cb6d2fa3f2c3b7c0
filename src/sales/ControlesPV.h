#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

class QWidget;
class TDataSource;
class TDBGrid;
class TEdit;
class TQuery;

// Small builders of the order screens' controls and datasets.

// A read-only edit that shows a value.
TEdit *CriaExibicao(QWidget *pai, const QString &nome);
// A read-only grid over a source.
TDBGrid *CriaGradeLeitura(QWidget *pai, const QString &nome, TDataSource *fonte);
// Grid columns by field name and title, in order.
void AdicionaColunas(TDBGrid &grade,
                     std::initializer_list<std::pair<const char *, const char *>> colunas);
// Money fields of a query: "#,##0.00".
void DeclaraCamposDinheiro(TQuery &consulta, std::initializer_list<const char *> campos);
