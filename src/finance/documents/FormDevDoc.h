#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>

class TCheckBox;
class TColumn;
class TComboBox;
class TCriadorLookupGrid;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TField;
class TGridCustomizado;
class TGroupBox;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Devolução de Cheques" (classic item "finnrecdevdoc", tree key "formdevdoc"): the receivable
// cheques settled, anticipated or in custody are filtered, marked, each given its reason
// ("Cód", the alínea) and return date, and returned by TServicoDevolucaoCheque into the register
// of "Dados da Devolução". Neither list nor save is limited to the company at work.
class TFormDevDoc : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormDevDoc(QWidget *parent = nullptr);
    ~TFormDevDoc() override;

    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbSelecionar = nullptr, *tbGravar = nullptr, *tbSair = nullptr;
    TGroupBox *GroupBoxFiltros = nullptr;
    TDateTimePicker *DTPVenc1 = nullptr, *DTPVenc2 = nullptr;
    TCheckBox *CheckQData = nullptr;
    TComboBox *cbSituacao = nullptr;
    TDateTimePicker *DTPSit1 = nullptr, *DTPSit2 = nullptr;
    TCheckBox *CheckQDataSit = nullptr;
    TEdit *EditCli = nullptr, *EditCliDes = nullptr;
    TSpeedButton *bbCli = nullptr;
    TEdit *EditNF = nullptr, *EditCheque = nullptr, *EditBanco = nullptr, *EditAgencia = nullptr,
          *EditConta = nullptr;
    TComboBox *cbOrdem = nullptr;
    TGroupBox *GroupBoxDevolucao = nullptr; // "Dados da Devolução"
    TEdit *EditCxCod = nullptr, *EditCxDes = nullptr;
    TSpeedButton *bbCx = nullptr;
    TDateTimePicker *DTPConc = nullptr; // "Dt.Devolução"
    TGroupBox *GroupBoxCheques = nullptr;
    TQuery *QueryDoc = nullptr;
    TDataSource *DsDoc = nullptr;
    TDBGrid *DBGrid1 = nullptr;
    TGridCustomizado *GradeDoc = nullptr;
    TCriadorLookupGrid *LookupAlinea = nullptr;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormDestroy(QObject *sender) override;

    void tbSelecionarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void cbOrdemChange(QObject *sender);
    void DBGrid1KeyPress(QObject *sender, QChar &key);
    void DBGrid1DblClick(QObject *sender);

    // The statements of the register and client lookups (kind 1 by code, 2 the listing).
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;
    // The same for the reason column (index 13 only).
    static void RetornaSQLAlinea(int coluna, int tipo, QString &sql);
    // After a selection: with rows the mark, "Dt.Devolução" and "Cód" white and the only ones
    // typed into; without rows the grid is read-only with row selection.
    void ConfiguraGridDevolucao();

    double TotalSelecionado() const { return total_; }

private:
    void AtualizaTotalSelecionado();
    void PreparaCampos();

    double total_ = 0;
};

extern QPointer<TFormDevDoc> FormDevDoc;
