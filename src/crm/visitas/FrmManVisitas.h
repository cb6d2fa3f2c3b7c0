#pragma once

#include "crm/visitas/FormVisitasBase.h"

#include <QPointer>

class TStatusBar;
class TMemo;

// "Manutenção de visitas" (classic item "ApoioManVisitas", key "frmmanvisitas"): the visits of
// the selected clients by any situation, the visit's text below the list, and the page
// "Lançamento de Visitas" where one visit is scheduled for every marked client — rescheduling
// the client's pending visit instead of adding one — all in one transaction. The panel's
// "Vendedor" (sellers and employees) is the visit's seller when filled, else the logged user.
class TFrmManVisitas : public TFormVisitasBase
{
    Q_OBJECT
public:
    explicit TFrmManVisitas(QWidget *parent = nullptr);
    ~TFrmManVisitas() override;

    TMemo *MemoObs; // "Observação" of the current visit
    TTabSheet *TabSheetLancamento;
    TQuery *QCliSV; // mark "chk"
    TDataSource *DsCliSV;
    TDBGrid *DBGridCli;
    TGridCustomizado *GradeCli;
    TStatusBar *StatusBar1;
    TMemo *MemoObsVi;
    TComboBox *ComboNat; // "Interna" / "Externa"
    TEdit *EditVendAg, *EditVendAgDes;
    TSpeedButton *bbVendAg;
    TButton *BtnIncluir; // "Incluir/Reagendar Visita"

    void BtnIncluirClick(QObject *sender);

protected:
    void MontaSQLVisitas(const TFiltrosVisitas &filtros, TSQLParametrizado &sql) const override;
    void AposSelecionar(const TFiltrosVisitas &filtros) override;
    void FechaConsultas() override;
    void EsqueceInstancia() override;

private:
    void AbreClientes();
    void HabilitaPainel();

    TSQLParametrizado sqlClientes_;
};

extern QPointer<TFrmManVisitas> FrmManVisitas;
