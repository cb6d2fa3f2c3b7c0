#pragma once

#include "platform/ui/Form.h"

#include <QPointer>
#include <QString>

class TColumn;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGroupBox;
class TPanel;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Estorno de Caixa": the posted movements of the current company launched in a period,
// optionally of one register, ticked and reversed together (TServicoEstornoCaixa: one
// transaction, the program's one reversal for each movement). A plain form that keeps the base
// form's window behaviour itself; one instance (FormEstornoCaixa).
class TFormEstornoCaixa : public TForm
{
    Q_OBJECT
public:
    explicit TFormEstornoCaixa(QWidget *parent = nullptr);
    ~TFormEstornoCaixa() override;

    TToolBar *ToolBar1;
    TToolButton *tbGravar;
    TToolButton *tbSelecionar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TDateTimePicker *DTPLanc1, *DTPLanc2;
    TEdit *EditCxCod, *EditCxDes;
    TSpeedButton *bbCx;
    TGroupBox *GroupBoxDocumentos; // "Documentos a Estornar"
    TQuery *QueryCxmv;
    TDataSource *DsCxmv;
    TDBGrid *DBGrid1;

    void FormCreate(QObject *sender);
    void FormShow(QObject *sender);
    void FormKeyPress(QObject *sender, QChar &key);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormDestroy(QObject *sender);
    void FormPaint(QObject *sender);

    void tbSelecionarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void SelecionaMovimentos();
    void DBGrid1DblClick(QObject *sender);
    void DBGrid1TitleClick(TColumn *coluna);
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;

    // The statement of the list: the company (:empresa), the period (:dti, :dtf) and, with a
    // register, :caixa.
    static QString SQLMovimentos(bool comCaixa);

private:
    void MontaTela();
    void AtualizaGrade();

    bool todosMarcados_ = false;
};

extern QPointer<TFormEstornoCaixa> FormEstornoCaixa;
