#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

#include <vector>

class TBitBtn;
class TCheckBox;
class TColumn;
class TComboBox;
class TDBGrid;
class TDataSource;
class TDateTimePicker;
class TEdit;
class TMemo;
class TPageControl;
class TPanel;
class TQuery;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Atualização de Preços de Pedido": the current company's open orders ("AA", "MP", "FN") chosen
// by client, plan, seller, collection type, operation, loading and period, listed with a
// per-product summary; "&Atualizar" reprices every listed order (AtualizaPrecosPedidos) in one
// transaction and logs each step on the page "Processamento". Every filter value is bound. The
// status bar shows the number of listed orders ("Qtde Total:") and the sum of their totals
// ("Valor Total:"). Opened by the classic item "vendaAtu" (form key "formatuprecped"); one
// instance (FormAtuPrecPed).
class TFormAtuPrecPed : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAtuPrecPed(QWidget *parent = nullptr);
    ~TFormAtuPrecPed() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbGravar, *ToolButton3, *tbAjuda, *tbSair;
    TEdit *EditCliCod, *EditCliDes, *EditppCod, *EditppDes, *EditRcaCod, *EditRCADes, *EditTcCod,
        *EditTcDes, *EditOpnfCod, *EditOPNFDes, *EditCarCod, *EditCarDes;
    TBitBtn *bbCli, *bbPP, *bbRca, *bbTc, *bbOpnf, *bbCar;
    TComboBox *ComboPVData;
    TDateTimePicker *PVDti, *PVDtf;
    TCheckBox *CBQDataAb;
    TPageControl *PageControl1;
    TTabSheet *TabPedidos, *TabProcessamento;
    TDBGrid *DBGridPedidos, *DBGridProdutos;
    TMemo *Memo1;
    TQuery *QPv, *QueryProd;
    TDataSource *DsPv, *DsProd;

    void FormShow(QObject *sender) override;
    void ToolButton3Click(QObject *sender);
    void tbGravarClick(QObject *sender);
    void DBGridTitleClick(TColumn *coluna);

    // The codes of the listed orders, in grid order.
    std::vector<int> PedidosListados();

private:
    void MontaFiltros(QWidget *pai);
    void MontaPaginas(QWidget *pai);
};

extern QPointer<TFormAtuPrecPed> FormAtuPrecPed;
