#pragma once

#include "core/printing/RelatorioJasper.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QObject;
class QWidget;
class TCheckBox;
class TComboBox;
class TCriadorLookup;
class TDataSource;
class TDBGrid;
class TEdit;
class QVBoxLayout;
class TQuery;
class TSpeedButton;
class TToolBar;

// Building blocks of the order-query screens.

// A read-only query on the shared connection (inserting aborts), named, with its statement.
TQuery *ConsultaPV(QObject *dono, const char *nome, const QString &sql = QString());
TDataSource *FonteConsultaPV(QObject *dono, TQuery *q);
// A read-only grid over the source with its columns (field, title).
TDBGrid *GradeConsultaPV(QWidget *pai, const char *nome, TDataSource *fonte,
                         const QList<QPair<const char *, const char *>> &colunas);
// A drop-down list with its items, the first chosen.
TComboBox *ComboConsultaPV(QWidget *pai, const char *nome, const QStringList &itens);
TCheckBox *CheckConsultaPV(QWidget *pai, const char *nome, const QString &texto,
                           bool marcado = false);
// An edit; a read-only one is skipped by Tab.
TEdit *EditConsultaPV(QWidget *pai, const char *nome, bool somenteLeitura = false);
// The screen's toolbar, added to `coluna`: captions shown, buttons 80 × 36.
TToolBar *BarraConsultaPV(QWidget *pai, QVBoxLayout *coluna);
// The list button beside a code edit of the screen: "bb" + the edit's name.
TSpeedButton *BotaoLookupPV(QWidget *tela, QWidget *codigo);
// The client lookup of the order queries: the statement by code, or the listing's.
QString SQLLookupClientePV(bool porCodigo);
// A user who may not see other sellers' sales sees his own: his code and name in the seller
// edits, the code read-only and its list button off. Nothing changes for the others.
void RestringeAoProprioVendedor(TEdit *codigo, TEdit *nome, TCriadorLookup *lookup);
// The report parameters of a query screen as "NAME=value" lines, without the user line every
// report request starts with.
QStringList ParametrosRelatorioConsulta(const QList<QPair<QString, QString>> &parametros);
// Shows (or writes, by `formato`) the report `nome` with those lines.
void ImprimeRelatorioConsulta(const QString &nome, const QStringList &parametros,
                              TFormatoRelatorio formato);
