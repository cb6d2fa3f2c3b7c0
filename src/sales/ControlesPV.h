#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

class QWidget;
class TBitBtn;
class TDataSource;
class TDBEdit;
class TUpdateSQL;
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
// A data-aware edit on a field (at most `largura` pixels wide when given).
TDBEdit *CriaCampoPV(QWidget *pai, const QString &nome, TDataSource *fonte, const QString &campo,
                     int largura = 0);
// A button with its caption ("..." for a list button).
TBitBtn *CriaBotaoPV(QWidget *pai, const QString &nome,
                     const QString &caption = QStringLiteral("..."));
// The update, insert and delete statements of an order line over `colunas`, by the key company,
// order, product and packaging subsegment (the old values for update and delete); the line's
// pviseq is left to the insert trigger.
void MontaComandosItensPV(TUpdateSQL &us, std::initializer_list<const char *> colunas);
// Money fields of a query: "#,##0.00".
void DeclaraCamposDinheiro(TQuery &consulta, std::initializer_list<const char *> campos);
