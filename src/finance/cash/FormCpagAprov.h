#pragma once

#include "core/forms/FormBase.h"
#include "finance/receivables/FiltroDocumentos.h"

#include <QPointer>
#include <QString>

class TCheckBox;
class TColumn;
class TComboBox;
class TCriadorLookupGrid;
class TDataSet;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TPanel;
class TQuery;
class TSpeedButton;
class TStatusBar;
class TToolBar;
class TToolButton;

// "Aprovação de Contas a Pagar": the pending instalments ('P') of the current company's pending
// payable titles ('P', kinds "CPO" and "CPF"), listed with the filter box, marked in the grid and
// approved together: each marked instalment gets its document as an approved title's save
// writes it, with the due date and account shown in the list, and becomes 'E'. One instance
// (FormCpagAprov), form key "formcpagaprov".
class TFormCpagAprov : public TFormBase, public TFiltroDocumentos
{
    Q_OBJECT
public:
    explicit TFormCpagAprov(QWidget *parent = nullptr);
    ~TFormCpagAprov() override;

    TToolBar *ToolBar1;
    TToolButton *tbGravar; // "&Aprovar"
    TToolButton *tbSelecionar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelTitulo;

    // The filter box (TFiltroDocumentos) with the launching user.
    TEdit *EditUsu, *EditUsuDes;
    TSpeedButton *bbUsu;

    TGroupBox *GroupBoxDocumentos;
    TQuery *QueryCPRPG;
    TDataSource *DsCPRPG;
    TDBGrid *DBGrid1;
    TGridCustomizado *GradeCPRPG;
    TCriadorLookupGrid *LookupConta; // the account column's lookup
    TStatusBar *StatusSelect;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;

    // "&Selecionar": the list rebuilt from the filters; marks and counters start again.
    void Selecionar();
    void tbSelecionarClick(QObject *sender);
    // "&Aprovar": the marked instalments approved one by one, each in a transaction of its own.
    void tbGravarClick(QObject *sender);
    void DBGrid1DblClick(QObject *sender);
    void DBGrid1TitleClick(TColumn *coluna);
    // The counters of the marked rows in StatusSelect.
    void StatusSelectAtualiza();

    // The list's current instalment approved with the due date and account it shows: the new
    // document's code, 0 when the instalment (or its title) is no longer pending.
    int AprovaParcela(TDataSet &linha);

    int QuantidadeMarcados() const;
    double ValorMarcados() const;

    // The list's statement for the company (:empresa); the filters and the order follow it.
    static QString SQLSelecao();

private:
    void MontaTela();
    void PreparaCampos();
    void FiltraMarcados(bool filtrar);
};

extern QPointer<TFormCpagAprov> FormCpagAprov;
