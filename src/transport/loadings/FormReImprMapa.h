#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"

#include <QPointer>

class TDataSet;
class TDataSource;
class TEdit;
class TQuery;
class TSpeedButton;
class TToolButton;

// "ReImprimir Mapa de Separação" (form key "formreimprmapa"): a mapped loading (an MP history
// row) found by "&Buscar", an optional order in MP or AA of that loading, and "Reimprimir"
// (TReimpressaoMapa::Reimprimir with the order as "(<code>)"). The header (date of the MT row,
// count, value, gross weight, volume) is read for the loading shown. Closing with a loading
// shown asks whether to print its map first.
class TFormReImprMapa : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormReImprMapa(QWidget *parent = nullptr);
    ~TFormReImprMapa() override;

    TToolButton *tbReimprimir;
    TQuery *QueryCar;
    TDataSource *DsCar;
    TEdit *EditData, *EditQtde, *EditValor, *EditPeso, *EditStatus, *EditVolume;
    TEdit *EditPedido, *EditCliente;
    TSpeedButton *bbPv;

    void tbReimprimirClick(QObject *sender);
    void bbPvClick(QObject *sender);
    void EditPedidoExit(QObject *sender);
    // The company's loading of that code shown (what the search's choice does).
    void AbreCarregamento(int carcod);
    // True when the map was handed to the printing.
    bool Reimprimir();

protected:
    // The invoiced loadings' screen (TFormImprMapaNF).
    TFormReImprMapa(bool faturados, QWidget *parent);

private:
    void Monta();
    void Mostra(TDataSet &d);
    int Carregamento() const;
    bool faturados_;
};

// "ReImprimir Mapa de Separação" by invoices (form key "formimprmapanf", classic item "I1"):
// the same screen over invoiced loadings (an FT history row), orders in FT of any loading, and
// "Imprimir" handing the order as typed.
class TFormImprMapaNF : public TFormReImprMapa
{
    Q_OBJECT
public:
    explicit TFormImprMapaNF(QWidget *parent = nullptr);
};

// "ReImprimir Notas Fiscais de Venda" (banner "IMPRESSÃO DO MAPA COLETA", form key
// "formimprmapacoleta", classic item "venCarMapaColeta"): a formula of loadings resolved to the
// codes its listing offers, handed to the map printing as one list.
class TFormImprMapaColeta : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormImprMapaColeta(QWidget *parent = nullptr);
    ~TFormImprMapaColeta() override;

    TToolButton *tbImprimir;
    TEdit *EditCar;
    TSpeedButton *bbLCar;

    void tbImprimirClick(QObject *sender);
    void bbLCarClick(QObject *sender);
};

extern QPointer<TFormReImprMapa> FormReImprMapa;
extern QPointer<TFormImprMapaNF> FormImprMapaNF;
extern QPointer<TFormImprMapaColeta> FormImprMapaColeta;
