#pragma once

#include "core/forms/FormBase.h"
#include "transport/blind_check/ServicoConfCega.h"

#include <QPointer>

#include <memory>

class ModeloConfCega;
class TDBGrid;
class TDataSource;
class TEdit;
class TGroupBox;
class TPageControl;
class TQuery;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Análise de Conferência Cega" (key "formconfcega"): a blind check of the company beside what
// the orders ask for. The count is spread over the order lines as their quantities to load
// (RatearProduto), which the user may correct (never above the attended quantity) with the
// volumes per order; "Liberar" checks volumes and spread, asks the password and releases the
// loading or the order in one transaction (TServicoConfCega::Liberar). After a release, good
// or not, the screen takes no other check until it is opened again. One instance.
class TFormConfCega : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormConfCega(QWidget *parent = nullptr);
    ~TFormConfCega() override;

    static inline const QString Banner =
        QStringLiteral("ANÁLISE DE CONFERÊNCIA CEGA [v15.04.09.02]");

    TToolBar *ToolBar1;
    TToolButton *tbBuscar, *tbLiberar, *tbSair;
    TGroupBox *GBCarregamento; // "Carregamento", or "Pedido" in a check by order
    TEdit *EditCodigo, *EditData, *EditPedidos, *EditEntregas, *EditValor, *EditPeso, *EditStatus,
        *EditCliente, *EditPvVol;
    // The check: code, start, status and the checker.
    TEdit *EditConfCodigo, *EditConfData, *EditConfStatus, *EditFuncionario;
    TPageControl *PageControl1;
    TTabSheet *TabConferencia, *TabVolumes;
    TQuery *QueryConfCega, *QueryCCI, *QueryIPV, *QPvVolume;
    TDataSource *DSConfCega, *DSCCI, *DSIPV, *DsPvVolume;
    TDBGrid *DBGridProdutos, *DBGridItens, *DBGridVolumes;

    ModeloConfCega *Modelo() const { return modelo_.get(); }

    // Opens the check of the company and starts its analysis (the automatic spread).
    void AbrirConferencia(int cccod, int empresa);
    void DefinirModo(bool analisando);
    void RatearQuantidades();
    void RatearProduto();
    bool ValidarVolumes();
    bool ValidarRateio();
    bool ValidarItem();
    QList<TPedidoVolume> ListaVolumes() const;

    void tbBuscarClick(QObject *sender);
    void tbLiberarClick(QObject *sender);

private:
    void QueryCCIAfterScroll();

    std::unique_ptr<ModeloConfCega> modelo_;
};

extern QPointer<TFormConfCega> FormConfCega;
