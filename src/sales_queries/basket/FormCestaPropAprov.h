#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>

class TColumn;
class TDBGrid;
class TDataSource;
class TGridCustomizado;
class TPanel;
class TQuery;
class TToolBar;
class TToolButton;

// "Aprovação de Proposta Cesta Básica": the pending basket proposals the user entered or last
// changed, marked and approved together. Each marked proposal is approved in a transaction of
// its own (TServicoCestaProposta::AprovarProposta): status, its basket (a new one or the
// reference's composition) and, with a quantity to produce, its production order; a failure is
// shown, leaves that proposal pending and is not counted. The marks and the quantities to
// produce live only on screen. Opened by the classic item "vencestapropaprov" (form key
// "formcestapropaprov"); one instance (FormCestaPropAprov).
class TFormCestaPropAprov : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCestaPropAprov(QWidget *parent = nullptr);
    ~TFormCestaPropAprov() override;

    static const QString Titulo;

    TQuery *QueryCBProp;
    TDataSource *DsCBProp;
    TQuery *QueryCBPropI;
    TDataSource *DsCBPropI;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbAplicar, *tbAjuda, *tbSair;
    TPanel *PanelTitulo;
    TDBGrid *DBGridCBProp;
    TDBGrid *DBGridCBPropI;
    TGridCustomizado *GridMarcacao;

    // The pending proposals of the user, unmarked, with nothing to produce.
    void SelecionaPropostas();
    void tbSelecionarClick(QObject *sender);
    void tbAplicarClick(QObject *sender);
    // Double click: the current proposal's mark switched.
    void DBGridCBPropDblClick(QObject *sender);
    // The mark's title marks or unmarks all; another title searches its column.
    void DBGridCBPropTitleClick(TColumn *coluna);
    // A click in "Qt.Produz" asks the quantity of baskets to produce.
    void DBGridCBPropCellClick(TColumn *coluna);

protected:
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

private:
    void AbreItens();
    // A screen-only change of the current row (mark, quantity) kept without writing.
    void GuardaLinha();
};

extern QPointer<TFormCestaPropAprov> FormCestaPropAprov;
