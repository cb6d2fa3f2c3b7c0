#pragma once

#include "crm/prospects/ConsultaProspects.h"
#include "platform/ui/Form.h"

#include <QPointer>

class TCheckBox;
class TComboBox;
class TCriadorLookup;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TLabel;
class TMemo;
class TPageControl;
class TQuery;
class TSpeedButton;
class TStatusBar;
class TTabSheet;
class TToolBar;
class TToolButton;
class TButton;

// "Administração de Prospects" (key "formadmprospect", item "apoio_adm_prospect"): the
// prospects chosen by the "Filtro" page, the visits of the current one, marking and removal
// (inactivated when the CPF/CNPJ is valid, deleted with their visits otherwise). A plain form
// with its own taskbar button, one instance.
class TFormAdmProspect : public TForm
{
    Q_OBJECT
public:
    explicit TFormAdmProspect(QWidget *parent = nullptr);
    ~TFormAdmProspect() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbExcluir, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabSheetFiltro, *TabSheetClientes;
    TStatusBar *StatusBar1;

    // "Filtro".
    TEdit *EditCli, *EditCliDes, *EditRCAExt, *EditRCAExtDes, *EditLoc, *EditLocDes, *EditUF,
        *EditMun, *EditMunDes, *EditRA, *EditRADes, *EditCGCod, *EditCGDes, *EditRCA, *EditRCADes;
    TSpeedButton *bbCli, *bbRCAExt, *bbLoc, *bbMun, *bbRA, *bbCG, *bbRCA;
    TComboBox *ComboEnd;
    TEdit *EditBusca;
    TComboBox *ComboCampo;
    TComboBox *ComboOrdem, *ComboCresc;
    TEdit *EditNumRegistros;
    TDateTimePicker *Dti, *Dtf;
    TCheckBox *CheckQdata;
    TComboBox *ComboFlagQtde;
    TEdit *EditQtdeAnimais, *EditQtdeAnimais2;
    TLabel *LabelEAnimais;
    TComboBox *ComboDoc;

    // "Clientes".
    TQuery *QueryCli, *QVisitas;
    TDataSource *DsCli, *DsVisitas;
    TDBGrid *DBGridCli;
    TGridCustomizado *GradeCli;
    TMemo *MemoVisita;
    TButton *BtnPrimeiro, *BtnAnterior, *BtnProximo, *BtnUltimo;

    TFiltrosProspects FiltrosDaTela() const;
    // True while marking or removing: the visits are not followed meanwhile.
    bool Processando() const;

    void FormCreate(QObject *sender);
    void tbSelecionarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);

private:
    void MontaFiltro();
    void MontaClientes();
    void AbreVisitas();
    void MostraVisita();
    void RetornaSQL(QObject *sender, int tipo, QString &sql) const;

    bool excluindo_ = false;
    bool marcandoTodos_ = false;
};

extern QPointer<TFormAdmProspect> FormAdmProspect;
