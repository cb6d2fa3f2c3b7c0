#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

#include <memory>

class TBitBtn;
class TCheckBox;
class TColumn;
class TComboBox;
class TCriadorLookup;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGrupoDadosFaturamento;
class TMemo;
class TPageControl;
class TPanel;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Faturar Pedido" (form key "formfatped", classic item "venfatfatPed"): the company's approved
// orders in no loading, selected by the filters and the period ("&Selecionar"), marked by
// double click or, all at once, by the mark column's title (the status bar counting them and
// summing their value); "Faturar" bills the marked orders through TServicoFaturamentoPedidos,
// one line per invoice in "Resultado", then starts the NF-e sender unless it runs. The marks
// live in the list's cached rows only. The list is not selected again after billing.
class TFormFatPed : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormFatPed(QWidget *parent = nullptr);
    ~TFormFatPed() override;

    TToolBar *ToolBar1;
    TToolButton *ToolButton4;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TTabSheet *TabSheetFaturamento;
    TTabSheet *TabSheetResultado;
    std::unique_ptr<TGrupoDadosFaturamento> Dados;
    TEdit *EditCliCod, *EditCliDes, *EditGCCod, *EditGCDes, *EditRcaCod, *EditRcaDes;
    TEdit *EditOpnfCod, *EditOpnfDes, *EditTcCod, *EditTcDes, *EditppCod, *EditppDes;
    TSpeedButton *bbCli, *bbGC, *bbRca, *bbOpnf, *bbTc, *bbpp;
    TComboBox *ComboPVData;
    TDateTimePicker *PVDti;
    TDateTimePicker *PVDtf;
    TCheckBox *CBQDataAb;
    TBitBtn *bbImprimir;
    TBitBtn *bbFaturar;
    TDBGrid *DBGrid1;
    TMemo *MemoLog;
    TQuery *QPv;
    TDataSource *DsPv;

    int QtdeTotal() const { return qtde_; }
    double ValorTotal() const { return valor_; }

    void FormShow(QObject *sender) override;
    void bbImprimirClick(QObject *sender);
    void DBGrid1DblClick(QObject *sender);
    void DBGrid1CellClick(TColumn *coluna);
    void DBGrid1KeyPress(QObject *sender, QChar &key);
    // The current row marked or unmarked, the totals following.
    void InverteMarcaPedido();
    void DBGrid1TitleClick(TColumn *coluna);
    void bbFaturarClick(QObject *sender);
    void ToolButton4Click(QObject *sender);

private:
    void MostraTotais();
    void FormCloseQuery(QObject *sender, bool &podeFechar);

    bool usaConfCega_ = false;
    int qtde_ = 0;
    double valor_ = 0;
    // The click that started a double click on the mark column already marked the row.
    bool marcouNoClique_ = false;
};

extern QPointer<TFormFatPed> FormFatPed;
