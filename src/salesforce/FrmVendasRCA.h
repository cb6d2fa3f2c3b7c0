#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>

class TCriadorLookup;
class TCriadorLookupGrid;
class TDataSet;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TPanel;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolButton;
class TUpdateSQL;
struct TFiltroVendasRCA;

// "Manutenção de Vendas por RCA" (classic menu item "venvendasrca", form key "frmvendasrca"; one
// instance, FrmVendasRCA): the company's invoiced sales of a period, optionally of one
// representative, next to the client's own representative. Typing a new representative into a
// row's "RCA Venda" (the only editable column) moves the order and its invoice to him when the
// row is posted (MoveVendaRCA, one transaction). Help 38.
class TFrmVendasRCA : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmVendasRCA(QWidget *parent = nullptr);
    ~TFrmVendasRCA() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbAjuda, *tbSair;
    TPanel *PanelTitulo, *PanelFiltro;
    TEdit *EditRcaCod, *EditRcaDes;
    TSpeedButton *bbRca;
    TDateTimePicker *DtInicio, *DtFim;
    TDBGrid *DBGrid1;
    TQuery *QueryVendas;
    TUpdateSQL *UsVendas;
    TDataSource *DSvendas;

    // The statements of the filter's lookup (any situation) and of the grid cell's (active
    // representatives): kind 1 by code, kind 2 the listing.
    static QString SQLBusca(int tipo);
    static QString SQLBuscaGrade(int tipo);

    void tbSelecionarClick(QObject *sender);
    TFiltroVendasRCA Filtro() const;

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormClose(QObject *sender, TCloseAction &action) override;

private:
    void CriaDados();
    void MontaTela();
    void QueryVendasAfterPost(TDataSet &dataSet);

    TCriadorLookup *lookupRca_ = nullptr;
    TCriadorLookupGrid *lookupGrade_ = nullptr;
};

extern QPointer<TFrmVendasRCA> FrmVendasRCA;
