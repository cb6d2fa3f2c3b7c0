#pragma once

#include "core/data/FiltrosConsulta.h"
#include "core/forms/FormBase.h"
#include "crm/carteira/AplicacaoCarteira.h"
#include "crm/carteira/ConsultaCarteira.h"

#include <QList>
#include <QPointer>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TCriadorLookup;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TFrameValorMinMax;
class TGridCustomizado;
class TPageControl;
class TPanel;
class TProgressBar;
class TQuery;
class TRadioGroup;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Administração de Clientes": clients selected by many criteria with their sales figures
// ("Selecionar"), marked, and given in one run the fields of the "Aplicar" page (all of the
// marked clients or none); the marked clients' analytic list ("&Imprimir") and the whole list
// to a file ("Exportar"). The route fields have no effect on the selection or the apply: they
// are shown disabled.
class TFormAdmCarteira : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAdmCarteira(QWidget *parent = nullptr);
    ~TFormAdmCarteira() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbExportar, *tbImprimir, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabSheetFiltro, *TabSheetClientes, *TabSheetAplicar;

    // Page "Filtro".
    TEdit *EditLoc, *EditLocDes, *EditRota, *EditRotaDes, *EditAV, *EditAVDes, *EditSup,
        *EditSupDes, *EditRCA, *EditRCADes, *EditRCAExt, *EditRCAExtDes, *EditUF, *EditMun,
        *EditMunDes, *EditRA, *EditRADes, *EditCG, *EditCGDes, *EditCli, *EditCliDes, *EditCart,
        *EditCartDes, *EditBusca, *EditProm, *EditPromDes, *EditLP, *EditLPDes, *EditLimite;
    TSpeedButton *bbLoc, *bbRota, *bbAV, *bbSup, *bbRCA, *bbRCAExt, *bbMun, *bbRA, *bbCG, *bbCli,
        *bbCart, *bbProm, *bbLP;
    TComboBox *ComboEnd, *ComboCampo, *ComboSituacao, *ComboTipoPessoa, *ComboOrdem, *ComboSemVenda;
    TDateTimePicker *DtIni, *DtFim;
    TCheckBox *CheckQualquerData, *CheckCrescente;
    TFrameValorMinMax *FrameAcumulado, *FrameAnimais;

    // Page "Clientes".
    TQuery *QueryCli, *QueryRCA;
    TDataSource *DsCli, *DsRCA;
    TDBGrid *DBGridCli, *DBGridRCA;
    TGridCustomizado *Marcacao;

    // Page "Aplicar".
    TEdit *EditRCAApl, *EditRCAAplDes, *EditRCAExtApl, *EditRCAExtAplDes, *EditLocApl,
        *EditLocAplDes, *EditRotaApl, *EditRotaAplDes, *EditAVApl, *EditAVAplDes, *EditCGApl,
        *EditCGAplDes, *EditPromApl, *EditPromAplDes, *EditLPApl, *EditLPAplDes, *EditTCApl,
        *EditTCAplDes, *EditRAApl, *EditRAAplDes, *EditCartApl, *EditCartAplDes, *EditVlMinBol,
        *EditVlMinPed, *EditLimCred, *EditPercBonif, *EditPercFin;
    TSpeedButton *bbRCAApl, *bbRCAExtApl, *bbLocApl, *bbRotaApl, *bbAVApl, *bbCGApl, *bbPromApl,
        *bbLPApl, *bbTCApl, *bbRAApl, *bbCartApl;
    TCheckBox *CheckApagarRCAExt, *CheckApagarProm, *CheckApagarLP, *CheckApagarTC, *CheckInativar;
    TRadioGroup *rgDescFin;
    TBitBtn *bbAplicar;
    TProgressBar *ProgressBar1;

    // The pages as typed.
    TFiltrosCarteira FiltrosDaTela() const;
    TAplicacaoCarteira AplicacaoDaTela() const;
    // The codes of the marked rows, in list order.
    QList<int> ClientesMarcados() const;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormDestroy(QObject *sender) override;
    void tbSelecionarClick(QObject *sender);
    void tbExportarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void bbAplicarClick(QObject *sender);
    void bbLPAplClick(QObject *sender);
    void EditUFChange(QObject *sender);
    void QueryCliAfterScroll(TDataSet &dataSet);
    // The lookups' statements by control: kind 1 by code, kind 2 the listing.
    void RetornaSQL(QObject *sender, int tipo, QString &sql) const;

private:
    void MontaFiltro(QWidget *pai);
    void MontaClientes(QWidget *pai);
    void MontaAplicar(QWidget *pai);
    TCriadorLookup *Lookup(TEdit *codigo, TEdit *descricao, TSpeedButton *botao);

    TSQLParametrizado sqlCli_;
};

extern QPointer<TFormAdmCarteira> FormAdmCarteira;
