#pragma once

// Building blocks of the registration screens' layouts built in code.

#include <QList>
#include <QString>

class QHBoxLayout;
class QWidget;
class TDataSource;
class TDBEdit;
class TEdit;
class TSpeedButton;

// A data-aware edit named and bound to its field (length and width when above 0), with the
// usual focus colours.
TDBEdit *NovoDBEdit(QWidget *pai, const char *nome, TDataSource *fonte, const char *campo,
                    int maximo = 0, int largura = 0);
// The "..." list button beside a code edit, disabled until the screen edits.
TSpeedButton *NovoBotaoLista(QWidget *pai, const char *nome, const QString &dica);
// The read-only description edit beside a code edit.
TEdit *NovaDescricao(QWidget *pai, const char *nome);
// A row of controls in which the plain edits (descriptions) take the spare width.
QHBoxLayout *LinhaControles(const QList<QWidget *> &controles);
