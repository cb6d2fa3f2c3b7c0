#pragma once

#include "core/forms/FormBase.h"
#include "transport/volumes/ServicoVolumesPedido.h"

#include <QPointer>

class TCheckBox;
class TComboBox;
class TCriadorLookupGrid;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TPanel;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Transporte de Pedidos" (form key "formtransppedido"): orders listed by period, carrier,
// delivery date and status, with the carrier, delivery freight and delivery date typed in the
// grid and saved together (TServicoVolumesPedido::GravarTransporte).
class TFormTranspPedido : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormTranspPedido(QWidget *parent = nullptr);
    ~TFormTranspPedido() override;

    TToolBar *ToolBar1;
    TToolButton *tbBuscar, *tbAlterar, *tbGravar, *tbSair;
    TPanel *PanelTitulo;
    TEdit *EditTranspCod, *EditTranspDes;
    TSpeedButton *BtnTransp;
    TDateTimePicker *DtInicial, *DtFinal;
    TCheckBox *cbQualquerData;
    TComboBox *ComboTipoData;  // "Dt. Lançamento", "Dt. Entrega"
    TComboBox *ComboDtEntrega; // "Todos", "Informada", "Não Informada"
    QList<TCheckBox *> Status; // the status items, in TServicoVolumesPedido::ItensStatus order
    TCheckBox *cbMarcarDesmarcar;
    TQuery *QPv;
    TDataSource *DsPv;
    TDBGrid *DBGrid1;

    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void tbBuscarClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbSairClick(QObject *sender);
    void cbMarcarDesmarcarClick(QObject *sender);

    // The filters as the screen holds them.
    TFiltroTranspPedido Filtro() const;
    bool Editando() const { return editando_; }
    // True when saved.
    bool Gravar();

private:
    void DefinirModo(bool consulta);

    bool editando_ = false;
    TCriadorLookupGrid *lookupGrid_ = nullptr;
};

extern QPointer<TFormTranspPedido> FormTranspPedido;
