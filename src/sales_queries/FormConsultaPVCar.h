#pragma once

#include "core/forms/FormConsulta.h"
#include "platform/print/TRvSystem.h"
#include "sales_queries/FiltrosConsultaPVCar.h"

#include <QPointer>

class TReportCanvas;

// "Consulta Pedido de Venda Carregamento": the company's sales orders arranged for loading —
// the routes with their totals, the localities of the current route with theirs and the orders
// of the current locality; the orders exported to a file and the route listing printed. Writes
// nothing. Form key "formconsultapvcar", classic item "consultapvcar".
class TFormConsultaPVCar : public TFormConsulta
{
    Q_OBJECT
public:
    explicit TFormConsultaPVCar(QWidget *parent = nullptr);
    ~TFormConsultaPVCar() override;

    TToolButton *tbExportar, *tbImprimir, *tbAjuda;

    // Filters.
    TGroupBox *gbFiltros;
    TBitBtn *bbMaisFiltros;
    QWidget *PainelMaisFiltros; // the filters below the first line
    TComboBox *ComboSta;
    TEdit *Editcli, *EditCliDes;
    TComboBox *ComboStaPed;
    TEdit *EditCarCod;
    TEdit *EditOpnfCod, *EditOpnfDes;
    TComboBox *ComboFlagV;
    TEdit *Edit1, *Edit3;
    TLabel *LabelE;
    TEdit *EditRcaCod, *EditRcaDes;
    TEdit *EditRcaAltCod, *EditRcaAltDes;
    TEdit *EditApelido;
    TComboBox *ComboBoxStaEmb;
    TEdit *EditRotaCod, *EditRotaDes;
    TEdit *EditProCod, *EditProDes;
    TEdit *EditUveCod; // the product's packaging, hidden
    TSpeedButton *bbPro;
    TComboBox *ComboBox1; // sort
    TCheckBox *cbCrescente;

    // Results.
    TQuery *QueryRota, *QueryLoc, *QueryPV;
    TDataSource *DsRota, *DsLoc, *DsPV;
    TDBGrid *DBGrid2; // routes
    TDBGrid *DBGrid3; // localities
    TDBGrid *DBGrid1; // orders
    // "Totais por Rota" and "Totais por Localidade": orders, value, weight, clients, items.
    TGroupBox *gbTotaisRota, *gbTotaisLoc;
    TEdit *EditRotaQtdPed, *EditRotaValor, *EditRotaPeso, *EditRotaQtdCli, *EditRotaQtdItens;
    TEdit *EditLocQtdPed, *EditLocValor, *EditLocPeso, *EditLocQtdCli, *EditLocQtdItens;

    // The listing's print system (to the printer; tests may send it to a file).
    TRvSystem RvConsRota;

    TFiltrosConsultaPVCar Filtros() const;
    // "&Selecionar": routes, localities of the first route, orders of its first locality.
    void Selecionar();
    // "Exportar": the orders to a file on the desktop.
    void Exportar();
    // "Imprimir": the route listing.
    void Imprimir();
    // Draws the listing of every route, locality and order (moves through the three grids).
    void DesenhaListagem(TReportCanvas &canvas);
    // Leaving the product edit: the product's sold packaging, or a listing of them.
    void EditProCodExit();
    void bbMaisFiltrosClick();

    void FormShow(QObject *sender) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

private:
    void MontaFiltros();
    void MontaResultado(QWidget *pai);
    void LigaLookups();
    void QueryRotaAfterScroll();
    void QueryLocAfterScroll();
    bool ListaProdutos(const QString &sql);

    TSQLParametrizado sqlLoc_;
    TSQLParametrizado sqlPV_;
};

extern QPointer<TFormConsultaPVCar> FormConsultaPVCar;
