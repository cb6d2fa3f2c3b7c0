#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"
#include "core/printing/RelatorioJasper.h"

#include <QPointer>

class TDBEdit;
class TDMPortariaOcorr;
class TEdit;
class TMemo;
class TPageControl;
class TSpeedButton;
class TTabSheet;

// "Manutenção de Ocorrências de Portaria" (key "formportariaocorr"): the gate occurrences over
// the TDMPortariaOcorr the screen owns. The service chosen from its list copies its value into
// the occurrence (a later change of the service's value leaves it alone). "&Gravar" writes the
// row, the action and the memo's observation in one transaction; "&Impr.Ocorr." opens the
// occurrence's printout in the report viewer. One instance.
class TFormPortariaOcorr : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormPortariaOcorr(QWidget *parent = nullptr);
    ~TFormPortariaOcorr() override;

    TPageControl *PageControl1;
    TTabSheet *TabSheetOcorrencia;
    TDBEdit *DBEditDescricao, *DBEditVeiculo, *DBEditMotorista, *DBEditEmpresa, *DBEditServico,
        *DBEditValorServico;
    TEdit *EditVeiculoDes, *EditMotoristaDes, *EditEmpresaDes, *EditServicoDes;
    TEdit *EditValorServicoLista; // hidden: the value column of the service list
    TSpeedButton *bbVeiculo, *bbMotorista, *bbEmpresa, *bbServico;
    TMemo *MemoObs;
    TToolButton *tbImprOcorr;

    TDMPortariaOcorr *DMPortariaOcorr() const { return dm_; }
    TDataSource *ObtemDataSource() override;

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbImprOcorrClick(QObject *sender);
    void bbServicoClick(QObject *sender);
    void AtualizaEstado();
    void AposRolar(TDataSet &dataSet);

    // The printout of the current occurrence as the report viewer receives it.
    TRelatorioVisualizador RelatorioOcorrencia() const;
    static void RetornaSQL(QObject *sender, int tipo, QString &sql);

private:
    TDMPortariaOcorr *dm_ = nullptr;
};

extern QPointer<TFormPortariaOcorr> FormPortariaOcorr;
