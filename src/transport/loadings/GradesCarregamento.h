#pragma once

#include <QString>

#include <initializer_list>

class QObject;
class QWidget;
class TDataSource;
class TDBGrid;
class TQuery;

// A column of the loading screens' grids: field, title and width.
struct TColunaGrade
{
    const char *campo;
    const char *titulo; // UTF-8
    int largura;
};

// A read-only grid over `fonte` with the columns given.
TDBGrid *CriaGradeColunas(QWidget *pai, const QString &nome, TDataSource *fonte,
                          std::initializer_list<TColunaGrade> colunas);

// Every field of the open query read-only except `campo`, the one typed in editing.
void SomenteCampoEditavel(TQuery &query, const QString &campo);

// A query on the shared connection whose rows the screen edits in its cache only (the screen
// writes them through its service); inserting and deleting rows are refused silently.
TQuery *CriaConsultaEdicao(QObject *dono, const QString &nome, const QString &sql = QString());
