#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"

#include <QHash>
#include <QPointer>

#include <memory>

class TDBEdit;
class TDBGrid;
class TDMVei;
class TEdit;
class TPageControl;
class TQuery;
class TSpeedButton;
class TTabSheet;

// "Manutenção de Veículos": the fleet's vehicles with plate, capacity and volume, over its own
// TDMVei; the page "Consulta" lists vehicles by driver, category, state, part of the plate and
// company. Opened by the form key "formvei" (menu item "venvei"); one instance (FormVeiculos).
class TFormVeiculos : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormVeiculos(QWidget *parent = nullptr);
    ~TFormVeiculos() override;

    TPageControl *PageControl1;
    TTabSheet *TabSheetCadastro;
    TTabSheet *TabSheetConsulta;

    TDBEdit *DBEditDescricao;
    TDBEdit *DBEditPlaca;
    TDBEdit *DBEditUF;
    TDBEdit *DBEditEmpresa;
    TDBEdit *DBEditMotorista;
    TDBEdit *DBEditCategoria;
    TDBEdit *DBEditCombustivel;
    TDBEdit *DBEditCapacidade;
    TDBEdit *DBEditVolume;
    TEdit *EditUFDes;
    TEdit *EditEmpresaDes;
    TEdit *EditMotoristaDes;
    TEdit *EditCategoriaDes;
    TEdit *EditCombustivelDes;
    TSpeedButton *bbUF;
    TSpeedButton *bbEmpresa;
    TSpeedButton *bbMotorista;
    TSpeedButton *bbCategoria;
    TSpeedButton *bbCombustivel;

    // The consultation's filters.
    TEdit *EditFiltroMotorista;
    TEdit *EditFiltroCategoria;
    TEdit *EditFiltroUF;
    TEdit *EditFiltroPlaca;
    TEdit *EditFiltroEmpresa;
    TSpeedButton *bbSelecionar;
    TDBGrid *DBGridConsulta;
    TQuery *QConsulta() const { return consulta_.get(); }

    TDMVei *DMVei() const { return dm_; }
    TDataSource *ObtemDataSource() override;

    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void bbSelecionarClick(QObject *sender);
    void EstadoCRUD1aoMudarDeEstado(TEstadoTela estado);
    void EstadoCRUD1aoMudarDeRegistro(TDataSet &dataSet);
    // The lookups' statements, by the code edit asking (form and consultation filters).
    void RetornaSQL(QObject *sender, int tipo, QString &sql);

private:
    TDMVei *dm_ = nullptr;
    TDataSource *dsConsulta_ = nullptr;
    std::unique_ptr<TQuery> consulta_;
    QHash<QObject *, int> lookups_;
};

extern QPointer<TFormVeiculos> FormVeiculos;
