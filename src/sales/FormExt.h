#pragma once

#include "platform/ui/Form.h"

#include <QPointer>

class TDataSource;
class TDBGrid;
class TEdit;
class TPageControl;
class TPanel;
class TQuery;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Análise do Cliente": one client's credit situation (a summary and the open titles with their
// interest) and purchase history (invoices and the current invoice's items). Only reads. The
// order screens create it, call AbrirExtrato with the client and show it modally.
class TFormExt : public TForm
{
    Q_OBJECT
public:
    explicit TFormExt(QWidget *parent = nullptr);
    ~TFormExt() override;

    void AbrirExtrato(int parcod);
    // Creates the screen on the client, shows it modally and releases it.
    static void MostraAnalise(int parcod);

    TToolBar *ToolBar1;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TTabSheet *tsExtrato;
    TTabSheet *tsHistorico;
    TQuery *QueryExt;
    TDataSource *DsExt;
    TQuery *QueryNF;
    TDataSource *DsNF;
    TQuery *QueryNFI;
    TDataSource *DsNFI;
    TEdit *EditCodigo;
    TEdit *EditCliente;
    TEdit *EditPrimCompra;
    TEdit *EditUltCompra;
    TEdit *EditMaiorCompra;
    TEdit *EditMaiorAtraso;
    TEdit *EditVencido;
    TEdit *EditBloq;
    TEdit *EditObsBloq;
    TDBGrid *DBGridTitulos;
    TDBGrid *DBGridNF;
    TDBGrid *DBGridNFI;

private:
    void QueryNFAfterScroll();
    void MostraResumo();
};

extern QPointer<TFormExt> FormExt;
