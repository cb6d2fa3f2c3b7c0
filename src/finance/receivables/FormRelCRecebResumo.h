#pragma once

#include "core/forms/FormBase.h"
#include "core/printing/RelatorioJasper.h"

#include <QPointer>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TPanel;
class TRadioGroup;
class TSpeedButton;

// "Relatório de Contas a Receber Resumo" (form key "formrelcrecebresumo"): collects the filters of
// the report "ov_creceb_resumo" and asks the external report viewer for it, as viewer, PDF or
// spreadsheet. The report's layout and query are not the program's; only the request is. Company,
// collection type and both portfolios take several codes ("VÁRIOS"). One instance.
class TFormRelCRecebResumo : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormRelCRecebResumo(QWidget *parent = nullptr);
    ~TFormRelCRecebResumo() override;

    static const QString NomeRelatorio; // "ov_creceb_resumo"

    TPanel *PanelTitulo;
    TGroupBox *GroupBoxFiltros;
    TDateTimePicker *Dti1;
    TDateTimePicker *Dtf1;
    TCheckBox *cbQualquerdata1;
    TDateTimePicker *Dti2;
    TDateTimePicker *Dtf2;
    TCheckBox *cbQualquerdata2;
    TEdit *EditEmp;
    TSpeedButton *bbEmp;
    TEdit *EditEmpDes;
    TEdit *EditRCA;
    TSpeedButton *bbRCA;
    TEdit *EditRCADes;
    TEdit *EditCli;
    TSpeedButton *bbCli;
    TEdit *EditCliDes;
    TEdit *EditGrupoCli;
    TSpeedButton *bbGrupoCli;
    TEdit *EditGrupoCliDes;
    TEdit *EditCob;
    TSpeedButton *bbCob;
    TEdit *EditCobDes;
    TEdit *EditCart;
    TSpeedButton *bbCart;
    TEdit *EditCartDes;
    TEdit *EditCartCli;
    TSpeedButton *bbCartCli;
    TEdit *EditCartCliDes;
    TComboBox *cbTipoCobranca;
    TEdit *EditNF;
    TEdit *EditDocNum;
    TEdit *EditNNum;
    TEdit *EditCarregamento;
    TRadioGroup *rgTipoconta;
    TRadioGroup *rgPosicao;
    TGroupBox *GroupBoxIncluir;
    TCheckBox *cbFornecedor;
    TCheckBox *cbVales;
    TCheckBox *cbCliente;
    TRadioGroup *rgCustodia;
    TRadioGroup *rgDeposito;
    TRadioGroup *rgAntecipacao;
    TCheckBox *cbAntecipaveis;
    TRadioGroup *rgStatus;
    TRadioGroup *rgApresentacao;
    TRadioGroup *rgFormato;
    TBitBtn *bbImprimir;

    void FormShow(QObject *sender) override;
    // "&Imprimir": the request run in the chosen format.
    void bbImprimirClick(QObject *sender);

    // The request as the filters stand: "P_USU", then the report's 29 parameters in their
    // order (an empty value as "0", dates as yyyy-mm-dd).
    TRelatorioVisualizador RelatorioResumo() const;
    // The format chosen in "Formato": viewer, PDF or spreadsheet.
    TFormatoRelatorio Formato() const;
};

extern QPointer<TFormRelCRecebResumo> FormRelCRecebResumo;
