#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TDataSet;
class TDataSource;
class TDBGrid;
class TEdit;
class TPanel;
class TQuery;
class TToolBar;
class TToolButton;

// "Manutenção de Volumes" of an order (form key "formmanvolumepedido"): the order's volumes and
// its gross and net weights, proposed from its items when it has none of its own
// (TServicoVolumesPedido). "&Alterar" enables the three numbers, "&Gravar" asks and writes them.
class TFormManVolumePedido : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormManVolumePedido(QWidget *parent = nullptr);
    ~TFormManVolumePedido() override;

    TToolBar *ToolBar1;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbBuscar;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TEdit *EditPedido, *EditCliCod, *EditCliDes, *EditEmissao, *EditValor;
    TEdit *EditVolumes, *EditPesoLiq, *EditPesoBruto;
    TQuery *QPV;
    TQuery *QPvi;
    TDataSource *DsPV;
    TDataSource *DsPvi;
    TDBGrid *DBGrid1;

    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void tbAlterarClick(QObject *sender);
    void tbgravarClick(QObject *sender);
    void tbbuscarClick(QObject *sender);
    void tbsairClick(QObject *sender);

    // The company's order with its items (what the search's choice does).
    void AbrePedido(int pvcod);
    bool Editando() const { return editando_; }
    // True when saved.
    bool Gravar();

private:
    void QPVAfterScroll(TDataSet &d);
    void DefinirModo(bool editando);

    bool editando_ = false;
};

extern QPointer<TFormManVolumePedido> FormManVolumePedido;
