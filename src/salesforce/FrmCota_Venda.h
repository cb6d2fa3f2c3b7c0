#pragma once

#include "core/forms/FormBase.h"
#include "platform/rtl/Variant.h"

#include <QPointer>

class TCriadorLookup;
class TCriadorLookupGrid;
class TDBGrid;
class TDataSet;
class TDataSource;
class TEdit;
class TLabel;
class TPanel;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// "Cotas de Venda": the quantity of each product a sales representative may sell (cota_venda),
// edited directly in the grid. The filter panel narrows the grid to one representative (the code
// bound, never placed in the statement); without one every quota is shown by product and
// representative. The grid's representative and product columns look their codes up (the
// products of the session's company that have a stock row there); each posted row and each
// delete is written at once. Opened by the form key "frmcota_venda"; one instance
// (FrmCota_Venda), cleared when it goes. Help 38.
class TFrmCota_Venda : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmCota_Venda(QWidget *parent = nullptr);
    ~TFrmCota_Venda() override;

    TToolBar *ToolBar1;
    TToolButton *tbImprimir;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelFiltro;
    TLabel *LabelVen;
    TEdit *EditVen;
    TSpeedButton *bbVen;
    TEdit *EditVenDes;
    TDBGrid *DBGrid1;

    TQuery *QCota_Venda;
    TUpdateSQL *USCota_Venda;
    TDataSource *DSCota_Venda;

    // The statements of the filter's representative lookup.
    void MontaSQLLookup(QObject *sender, int tipo, QString &sql);
    // The grid's statement for the filter as it stands, opened again.
    void AbreCotas();
    // Leaving the representative code: a code found, or an empty edit, narrows the grid anew.
    void EditVenExit(QObject *sender);
    void bbVenClick(QObject *sender);

    // The descriptions of a product (segment, brand, sub-segment) and of a representative; an
    // empty text when not found (a product without a stock row in the session's company).
    static QString DescricaoProduto(const Variant &produto);
    static QString NomeVendedor(const Variant &vendedor);

    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

private:
    void CriaDados();
    void MontaTela();
    void LigaEventos();
    void QCota_VendaCalcFields(TDataSet &dataSet);
    void QCota_VendaBeforeDelete(TDataSet &dataSet);
    void QCota_VendaAfterPost(TDataSet &dataSet);
    void QCota_VendaAfterCancel(TDataSet &dataSet);
    void EstadoMudou();

    TCriadorLookup *lookupVen_ = nullptr;
    TCriadorLookupGrid *lookupGrade_ = nullptr;
};

extern QPointer<TFrmCota_Venda> FrmCota_Venda;
