#pragma once

#include "platform/ui/Form.h"

#include <QPointer>
#include <QString>

class TCheckBox;
class TColumn;
class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TPanel;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Demonstrativo de Contas": the posted cash movements of the managerial accounts, narrowed to a
// group of accounts, an account and a period, with their count and total, and their printout
// ("DemContasDetalhe.RAV"). A plain form that keeps the base form's window behaviour itself.
class TFormDemContas : public TForm
{
    Q_OBJECT
public:
    explicit TFormDemContas(QWidget *parent = nullptr);
    ~TFormDemContas() override;

    TToolBar *ToolBar1;
    TToolButton *ToolButton3; // "&Selecionar"
    TToolButton *tbImprimir;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TEdit *EditGrupo, *EditGrupoDes;
    TSpeedButton *bbGrupo;
    TEdit *EditConta, *EditContaDes;
    TSpeedButton *bbConta;
    TDateTimePicker *Dti, *Dtf;
    TCheckBox *CheckQData;
    TCheckBox *CheckBox; // "Crescente"
    TComboBox *ComboBoxOrdenar;
    TQuery *QueryCxmv;
    TDataSource *DsCxmv;
    TDBGrid *DBGrid3;
    TPanel *PanelSumario;

    void FormCreate(QObject *sender);
    void FormShow(QObject *sender);
    void FormKeyPress(QObject *sender, QChar &key);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormDestroy(QObject *sender);
    void FormPaint(QObject *sender);
    void ToolButton3Click(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void DBGrid3TitleClick(TColumn *coluna);

    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;
    void Seleciona();

    double Total() const { return total_; }

private:
    void MontaTela();

    double total_ = 0;
};

extern QPointer<TFormDemContas> FormDemContas;

// The layout of "DemContasDetalhe.RAV": the company header, one line per movement of the
// connection "RvQCxmv", the count and the total; A4.
void RegistrarProjetoDemContas();
