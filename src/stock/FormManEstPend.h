#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TCheckBox;
class TColumn;
class TComboBox;
class TCriadorLookUpDepartamentalizacao;
class TCriadorLookup;
class TDBGrid;
class TDataSet;
class TDataSource;
class TEdit;
class TGroupBox;
class TPanel;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Manutenção de estoque pendente" (form key "formmanestpend"): the current company's products
// with pending stock, filtered by supplier, department tree, brand and family; the user types
// per product the quantity to take out of pending and chooses what to do with it (cbEstFim):
// release it for sale, go to the other-outgoing-invoices screen (damaged-goods invoice), release
// it and go to the stock conversion screen, or release it and go to the other-outgoing-invoices
// screen (return invoice). A release is one transaction: all the typed rows or none.
class TFormManEstPend : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormManEstPend(QWidget *parent = nullptr);
    ~TFormManEstPend() override;

    static inline const QString Banner =
        QStringLiteral("MANUTENÇÃO DE ESTOQUE PENDENTE [V21.08.12.01]");

    TPanel *PanelTitulo = nullptr;
    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbNovo = nullptr;
    TToolButton *tbGravar = nullptr;
    TToolButton *tbImprimir = nullptr;
    TToolButton *tbSair = nullptr;
    TGroupBox *GroupFiltros = nullptr;
    TEdit *EditFpeCod = nullptr;
    TEdit *EditFpeDes = nullptr;
    TSpeedButton *bbFpe = nullptr;
    TEdit *EditDepCod = nullptr;
    TEdit *EditDepDes = nullptr;
    TSpeedButton *bbDep = nullptr;
    TEdit *EditSecCod = nullptr;
    TEdit *EditSecDes = nullptr;
    TSpeedButton *bbSec = nullptr;
    TEdit *EditCatCod = nullptr;
    TEdit *EditCatDes = nullptr;
    TSpeedButton *bbCat = nullptr;
    TEdit *EditSCatCod = nullptr;
    TEdit *EditSCatDes = nullptr;
    TSpeedButton *bbSCat = nullptr;
    TEdit *EditMarcasCod = nullptr;
    TEdit *EditMarcasDes = nullptr;
    TSpeedButton *bbMarcas = nullptr;
    TEdit *EditFam = nullptr;
    TEdit *EditFamDes = nullptr;
    TSpeedButton *bbFam = nullptr;
    TCheckBox *cbDispVenda = nullptr;
    TComboBox *cbEstFim = nullptr;
    TQuery *QueryEst = nullptr;
    TDataSource *DsEst = nullptr;
    TDBGrid *DBGrid1 = nullptr;

    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormCloseQuery(QObject *sender, bool &canClose);
    void tbNovoClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void tbSairClick(QObject *sender);
    void bbFpeClick(QObject *sender);
    void DBGrid1TitleClick(TColumn *column);
    void DBGrid1KeyPress(QObject *sender, QChar &key);
    void QueryEstBeforePost(TDataSet &dataSet);

    // Loads the list from the filters and enters the editing state.
    void CarregaPendentes();
    // Idle (true): "&Nova", "&Imprimir", "&Sair" and the filters; editing: "&Gravar" and the
    // "Qtde" column.
    void DefineEstadoPendentes(bool ocioso);
    // Releases the typed quantities (rows above 0) in one transaction and says so.
    void LiberaPendentes();
    // The supplier lookup: kind 1 the name by code, kind 2 the listing.
    void SQLLookupEstPend(QObject *sender, int tipo, QString &sql) const;
    // True in the idle state.
    bool Ocioso() const { return ocioso_; }

    // The save without its question: the chosen destination's action; true when it ran.
    bool ExecutaDestino();

private:
    int CodigoFiltro(TEdit *edit) const;
    bool ocioso_ = true;
    TCriadorLookUpDepartamentalizacao *departamentos_ = nullptr;
    TCriadorLookup *lookupFpe_ = nullptr;
};

extern QPointer<TFormManEstPend> FormManEstPend;
