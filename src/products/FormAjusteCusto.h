#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TBitBtn;
class TColumn;
class TComboBox;
class TCriadorLookup;
class TDBGrid;
class TDataSet;
class TDataSource;
class TEdit;
class TPageControl;
class TPanel;
class TQuery;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Ajuste de Custos": products chosen by classification and tax filters (the company preset to
// the session's, cleared for every company), listed with their real and purchase costs beside
// two new-cost columns typed in the grid; "&Aplicar" writes the changed costs into the stock
// rows (est, each on its own company key) in one transaction. Every filter value is bound. A
// cost changed by another user or a goods receipt since the selection refuses the whole apply
// ("O custo do produto N foi alterado por outro usuário. Selecione novamente."), nothing
// written. Opened by the form key "formajustecusto"; one instance (FormAjusteCusto).
class TFormAjusteCusto : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAjusteCusto(QWidget *parent = nullptr);
    ~TFormAjusteCusto() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabFiltro, *TabProdutos;
    TEdit *EditFForCod, *EditFForDes, *EditFDepCod, *EditFDepDes, *EditFSecpCod, *EditFSecpDes,
        *EditFCatCod, *EditFCatDes, *EditFScatCod, *EditFScatDes, *EditFNCMCod, *EditFNCMDes,
        *EditFGTCod, *EditFGTDes, *EditFCSTPISCod, *EditFCSTPISDes, *EditFCECod, *EditFCEDes,
        *EditFApCod, *EditFApDes, *EditFFamCod, *EditFFamDes, *EditEmpCod, *EditEmpDes;
    TBitBtn *bbFForn, *bbFDepP, *bbFSec, *bbFCat, *bbFSCat, *bbFNCM, *bbFGT, *bbFCSTPIS, *bbFCE,
        *bbFAp, *bbFFam, *bbEmp;
    TComboBox *cbNCM, *CBFCampo;
    TEdit *EditFBusca, *EditNumRegistros;
    TDBGrid *DBGrid1;
    TBitBtn *bbAplicar;
    TQuery *QueryPro;
    TDataSource *DsPro;

    void FormShow(QObject *sender) override;
    void tbSelecionarClick(QObject *sender);
    // True when the costs were written.
    bool bbAplicarClick(QObject *sender);
    void DBGrid1TitleClick(TColumn *coluna);

private:
    void MontaFiltro();
    void MontaProdutos();
    void QueryProBeforePost(TDataSet &dados);
    void QueryProAfterOpen(TDataSet &dados);
};

extern QPointer<TFormAjusteCusto> FormAjusteCusto;
