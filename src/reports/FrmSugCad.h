#pragma once

#include "reports/FormRelPlano.h"

#include <QPointer>

class TCheckBox;
class TComboBox;
class TDataSource;
class TDBGrid;
class TEdit;
class TField;
class TGridCustomizado;
class TQuery;
class TRadioGroup;
class TReportCanvas;
class TSpeedButton;

// "Imprimir Sugestão de Cadastro" (classic item "ComProSugCad"): the sellable packagings of the
// products for sale in the current company (those above one unit, or the single unit when a
// product has no other) priced from a book's channel table for its term with the fewest days;
// the rows marked are printed as a price sheet by brand and subcategory (A4 portrait, "Logo.bmp"
// of the program folder at its head when there is one) or exported. Prices typed in the grid
// serve the sheet and the export only: the rows are never written. The channel table comes from
// a fixed list, the term column from the term's integer code, and every code typed is bound.
class TFrmSugCad : public TFormRelPlano
{
    Q_OBJECT
public:
    explicit TFrmSugCad(QWidget *parent = nullptr);

    TEdit *EditLP, *EditLPDes;
    TSpeedButton *bbLP;
    TComboBox *ComboBoxTitulo; // 0 "Sugestão de Cadastro", 1 "Tabela de Preço"
    TRadioGroup *RgCanal;      // 0 "Telemarketing", 1 "Balcão", 2 "Força de Vendas (Zaze)"
    TCheckBox *checkContribuinte;
    TEdit *EditDepCod, *EditDepDes, *EditSecpCod, *EditSecpDes, *EditCatCod, *EditCatDes,
        *EditScatCod, *EditScatDes, *EditSegCod, *EditSegDes, *EditMarca, *EditMarcaDes, *EditFor,
        *EditForDes;
    TSpeedButton *bbDepP, *bbSec, *bbCat, *bbSCat, *bbRelSeg, *bbMarca, *bbFor;
    TToolButton *ToolButton1, *tbExportar, *tbImprimir;
    TQuery *QSugCad;
    TDataSource *DSSugCad;
    TDBGrid *DBGrid1;
    TGridCustomizado *Marcacao = nullptr;

    void FormShow(QObject *sender);
    void FormDestroy(QObject *sender);
    void ToolButton1Click(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void tbExportarClick(QObject *sender);
    void RvSystem1Print(TReportCanvas &canvas);

    // The channel table of the choices on screen: " tp_tl", " tp_bl" or " tp_av", with
    // "_ncontr" for non-taxpayers.
    QString TabelaCanal() const;
    // The lookups' statements (1 by code, 2 the listing) of a code edit.
    QString SQLLookup(QObject *edit, int tipo) const;

private:
    void vunChange(TField &campo);
    void vcxChange(TField &campo);
};

extern QPointer<TFrmSugCad> FrmSugCad;
