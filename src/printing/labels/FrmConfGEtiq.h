#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"
#include "platform/print/TRvSystem.h"

#include <QList>
#include <QPointer>

class TDataSet;
class TDataSource;
class TDBComboBox;
class TDBEdit;
class TLabel;
class TQuery;
class TReportCanvas;
class TToolButton;
class TUpdateSQL;

// "Cadastro Geral de Layouts de Etiquetas": the layouts of sheet labels printed on an ordinary
// printer (confgetiq): printer, paper and font, the sheet's margins, the label's size and inner
// margins (centimetres), lines and characters per label, label rows and columns per sheet.
// Opened by the classic menu's "caconfetiq" (form key "frmconfgetiq"); one instance
// (FrmConfGEtiq), cleared when it goes.
// - A save records the user and the server's time; a new row is shown again by the key drawn
//   for it.
// - A layout some company's configuration prints its labels with (conf.conflaycntuetiq) is not
//   deleted.
// - "&Testar" draws a test sheet of the layout in the preview (RvSysEtiq).
class TFrmConfGEtiq : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFrmConfGEtiq(QWidget *parent = nullptr);
    ~TFrmConfGEtiq() override;

    TDBEdit *DBEdit1;                // confgetiqid
    TDBEdit *DBEdit2;                // confgetiqdes
    TDBComboBox *DBComboBox1;        // confgetiqimpr: the installed printers
    TDBComboBox *DBComboBox2;        // confgetiqpag: the papers of the current printer
    TDBComboBox *DBComboBox3;        // confgetiqfonte
    QList<TDBEdit *> EditsNumericos; // confgetiqms ... confgetiqce, in the table's order
    TDBEdit *DBEditUsuario;          // confgetiqusrid
    TDBEdit *DBEditData;             // confgetiqdt
    TToolButton *ToolButton3;        // "&Testar"

    TQuery *QConfGEtiq;
    TUpdateSQL *USConfGEtiq;
    TDataSource *DSConfGEtiq;

    // The test sheet's print system (its preview and dialogs are hooks a caller may replace).
    TRvSystem RvSysEtiq;

    void QConfGEtiqNewRecord(TDataSet &dataSet);
    void QConfGEtiqBeforePost(TDataSet &dataSet);
    void QConfGEtiqAfterPost(TDataSet &dataSet);
    void QConfGEtiqBeforeDelete(TDataSet &dataSet);
    void QConfGEtiqAfterDelete(TDataSet &dataSet);
    void QConfGEtiqAfterCancel(TDataSet &dataSet);
    void ToolButton3Click(QObject *sender);
    void RvSysEtiqPrint(TReportCanvas &canvas);

private:
    int chaveNova_ = 0; // the key drawn for the row being inserted
};

extern QPointer<TFrmConfGEtiq> FrmConfGEtiq;
