#pragma once

#include "platform/ui/Form.h"

#include <QString>

class TDBGrid;
class TDataSource;
class TMemo;
class TQuery;
class TToolBar;
class TToolButton;

// "Visualizar Impressão": the listing window of a registration screen's "Listar" button. The
// rows of Query1 in a read-only grid under a two-line heading (company name, listing title and
// the server's date and time); printed as the paginated listing or exported to a file.
class TFormImpr : public TForm
{
    Q_OBJECT
public:
    explicit TFormImpr(QWidget *parent = nullptr);
    ~TFormImpr() override;

    TToolBar *ToolBar1;
    TToolButton *tbImprimir;
    TToolButton *tbExportar;
    TToolButton *ToolButton3;
    TMemo *RichEdit1;
    TDBGrid *DBGrid1;
    TQuery *Query1;
    TDataSource *DataSource1;

    // The title of the printed listing ("Listagem de " + the screen's title).
    QString TituloListagem;

    // Runs `sql` and builds the grid's columns after the fields of the screen's source `fonte`.
    void Prepara(TDataSource *fonte, const QString &titulo, const QString &sql);

    void tbImprimirClick(QObject *sender);
    void tbExportarClick(QObject *sender);
    void ToolButton3Click(QObject *sender);
};
