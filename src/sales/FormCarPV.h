#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"

#include <QPointer>

class TColumn;
class TCriadorLookup;
class TDBEdit;
class TDBGrid;
class TDBMemo;
class TDMCarregamento;
class TEdit;
class TGridCustomizado;
class TQuery;
class TSpeedButton;

// "Carregamento por Pedido" (form key "formcarpv", classic item "vencarpv"): a loading built
// from approved orders of the company. "&Novo" starts a loading and lists the free orders; the
// user marks them (space, double click, or the mark column's title for all), the loading's
// totals following; "&Gravar" writes the loading and its orders in one transaction
// (TServicoCarregamento::MontarCarregamento: every marked order re-checked under its lock).
// "&Buscar" finds a loading of the company, "Impr.Mapa" prints its separation map, "&Excluir"
// removes it with a reason (the dialog "Confirma Exclusão", key "formcarpv"). One instance
// (FormCarPV); its TDMCarregamento is its own.
class TFormCarPV : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormCarPV(QWidget *parent = nullptr);
    ~TFormCarPV() override;

    TToolButton *tbImprMapa;
    TDBEdit *DBEditCarNum;
    TDBEdit *DBEditCarSta;
    TDBEdit *DBEditCarCadHorario;
    TDBMemo *DBMemoCarObs;
    TDBEdit *DBEditVei;
    TSpeedButton *bbVei;
    TEdit *EditVeiDes;
    TDBEdit *DBEditMot;
    TSpeedButton *bbMot;
    TEdit *EditMotDes;
    TDBEdit *DBEditConferente;
    TSpeedButton *bbConferente;
    TEdit *EditConferenteDes;
    TEdit *EditQtde;
    TEdit *EditValor;
    TEdit *EditPeso;
    TEdit *EditVolume;
    TEdit *EditEntregas;
    TDBGrid *DBGridPV;
    TDBGrid *DBGridPvBloq;
    TQuery *QueryPV;
    TQuery *QueryPvBloq;
    TGridCustomizado *GridMarcacao;

    TDMCarregamento *DMCarregamento() const { return dm_; }
    TDataSource *ObtemDataSource() override;

    // Mode 0: the company's approved orders in no loading; mode 1: the current loading's.
    void ListarPedidos(int modo);
    // The mark of the current order switched, the totals following.
    void AlternaMarcacao();
    void DBGridPVTitleClick(TColumn *coluna);

    void tbNovoClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbImprMapaClick(QObject *sender);
    void VerificaMotorista();

private:
    void MostraTotais();
    // The current order added to (or taken from) the loading's totals.
    void SomaPedidoTotais(bool adiciona);
    void AoMudarDeRegistro(TDataSet &dataSet);
    void AoMudarDeEstado(TEstadoTela estado);
    void MontaSQLMotorista(QObject *sender, int tipo, QString &sql) const;
    void MontaSQLConferente(QObject *sender, int tipo, QString &sql) const;

    TDMCarregamento *dm_ = nullptr;
};

extern QPointer<TFormCarPV> FormCarPV;
