#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>

class TBitBtn;
class TCheckBox;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TPageControl;
class TPanel;
class TProgressBar;
class TQuery;
class TRadioGroup;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;
struct TAlteracaoAdmRCA;
struct TFiltroAdmRCA;

// "Administração de RCA" (form key "formadmrca"; one instance, FormAdmRCA): the page "Filtro"
// selects representatives (Selecionar) into QueryRCA, the user marks some on the page "RCAs"
// and the page "Aplicar" writes the chosen settings into the marked ones, all in one
// transaction (AplicaAlteracoesRCA). "Exportar" and "Imprimir" have no action.
class TFormAdmRCA : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAdmRCA(QWidget *parent = nullptr);
    ~TFormAdmRCA() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbExportar, *tbImprimir, *tbAjuda, *tbSair;
    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TTabSheet *TabSheetFiltro, *TabSheetRCAs, *TabSheetAplicar;

    // Filter page.
    TEdit *EditFSUPCod, *EditFSUPDes, *EditFRCACod, *EditFRCADes, *EditFUF, *EditFMunCod,
        *EditFMunDes, *EditFEmp, *EditFEmpDes;
    TSpeedButton *bbFSup, *bbFRCA, *bbFMun, *bbFEmp;
    TRadioGroup *rgFUsaDebCred, *rgFUsaFV, *rgFUsaRoterizacao, *rgFUsaBonifTroca;
    TDateTimePicker *Dti, *Dtf;
    TCheckBox *CheckBoxQualquerData;
    TEdit *EditNumRegistros;

    // The representatives.
    TDBGrid *DBGridRCA;
    TQuery *QueryRCA;
    TDataSource *DsRCA;

    // Apply page.
    TEdit *EditASupCod, *EditASupDes, *EditAEmpCod, *EditAEmpDes, *EditALimite;
    TSpeedButton *bbASup, *bbAEmp;
    TRadioGroup *rgAUsaFV, *rgAUsaRoterizacao, *rgAUsaBonifTroca, *rgAUsaDebCred;
    TGroupBox *GroupBoxDebCred;
    TDateTimePicker *dtADebCred;
    TProgressBar *Prgss;
    TBitBtn *bbAplicar;

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormClose(QObject *sender, TCloseAction &action) override;

    void tbSelecionarClick(QObject *sender);
    void bbAplicarClick(QObject *sender);
    // The lookups' statements (kind 1 by the code, kind 2 the listing); active parties only.
    void MontaSQLLookup(QObject *sender, int tipo, QString &sql) const;

    // What the pages hold, as the service takes it.
    TFiltroAdmRCA Filtro() const;
    TAlteracaoAdmRCA Alteracao() const;

    TGridCustomizado *Grade() const { return grade_; }

private:
    void MontaTela();
    TGridCustomizado *grade_ = nullptr;
};

extern QPointer<TFormAdmRCA> FormAdmRCA;
