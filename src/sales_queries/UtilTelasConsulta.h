#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QObject;
class QWidget;
class TCheckBox;
class TComboBox;
class TDataSource;
class TDBGrid;
class TEdit;
class TQuery;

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
