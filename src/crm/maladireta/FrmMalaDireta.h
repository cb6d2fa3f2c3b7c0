#pragma once

#include "core/data/FiltrosConsulta.h"
#include "crm/maladireta/ConsultaMalaDireta.h"
#include "platform/print/TRvSystem.h"
#include "platform/ui/Form.h"
#include "printing/labels/FolhaEtiquetas.h"

#include <QPointer>

#include <optional>

class TCheckBox;
class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGroupBox;
class TQuery;
class TReportCanvas;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Mala Direta" (key "frmmaladireta", classic item "commaladireta"): clients selected by
// representative, area, group, locality, line of business, municipality and state (of the
// registered or the delivery address), birthday and last purchase, listed with their address
// and sales data, exported, and printed as address labels on a sheet of labels whose geometry
// is a confgetiq layout. A plain form that keeps the base form's window behaviour itself.
// - The company's layout is remembered in its own conf row (conflay_etiq_maladireta).
// - A layout that is not a number, has no row or no rows or columns of labels is refused
//   ("Informe um layout de etiqueta válido.") before anything is drawn or stored.
// - "Linha"/"Coluna" say where on the sheet printing starts; afterwards they show the next free
//   label, so a later print continues the same sheet.
class TFrmMalaDireta : public TForm
{
    Q_OBJECT
public:
    explicit TFrmMalaDireta(QWidget *parent = nullptr);
    ~TFrmMalaDireta() override;

    TToolBar *ToolBar1;
    TToolButton *ToolButton1; // "Selecionar"
    TToolButton *ToolButton4; // "Exportar"
    TToolButton *tbNovo;      // "&Imprimir"
    TToolButton *tbAjuda, *tbSair;

    TEdit *EditFRCACod, *EditFRCADes;
    TSpeedButton *bbFRCA;
    TEdit *EditFRCAExtCod, *EditFRCAExtDes;
    TSpeedButton *bbFRCAExt;
    TEdit *EditFAVCod, *EditFAVDes;
    TSpeedButton *bbFAV;
    TEdit *EditFCGCod, *EditFCGDes;
    TSpeedButton *bbFCG;
    TEdit *EditFCliCod, *EditFCliDes;
    TSpeedButton *bbFCli;
    TEdit *EditFLocCod, *EditFLocDes;
    TSpeedButton *bbFLoc;
    TEdit *EditFRACod, *EditFRADes;
    TSpeedButton *bbFRA;
    TEdit *EditFMunCod, *EditFMunDes;
    TSpeedButton *bbFMun;
    TEdit *EditFUF;
    TComboBox *ComboEnd;
    TEdit *Edit1; // birthday: day
    TComboBox *ComboMes;
    TDateTimePicker *Dti, *Dtf;
    TCheckBox *CheckQdata;
    TComboBox *ComboOrdem, *ComboCresc;

    // "Impressão".
    TGroupBox *GroupBoxImpressao;
    TEdit *EditLayEtiqCod, *EditLayEtiqDes;
    TSpeedButton *bbLay;
    TSpeedButton *bbNovoLay; // "+"
    TEdit *EditLinha, *EditColuna;

    TQuery *QMala;
    TDataSource *DsMala;
    TDBGrid *DBGrid1;

    // The labels' print system (its preview and dialogs are hooks a caller may replace).
    TRvSystem RvSysEtiq;

    // The filters as typed.
    TFiltrosMalaDireta Filtros() const;
    // The layout in force and its geometry (none before a valid one was read).
    int LayoutAtual() const { return layoutAtual_; }

    void FormCreate(QObject *sender);
    void FormShow(QObject *sender);
    void FormKeyPress(QObject *sender, QChar &key);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormPaint(QObject *sender);
    void ToolButton1Click(QObject *sender);
    void ToolButton4Click(QObject *sender);
    void tbNovoClick(QObject *sender);
    void bbNovoLayClick(QObject *sender);
    void RvSysEtiqPrint(TReportCanvas &canvas);
    void RetornaSQL(QObject *sender, int tipo, QString &sql) const;

private:
    void MontaTela();
    void LeLayout(int layout);

    int layoutAtual_ = 0;
    std::optional<TGeometriaEtiqueta> geometria_;
    TPosicaoEtiqueta inicio_;
    TPosicaoEtiqueta proxima_;
};

extern QPointer<TFrmMalaDireta> FrmMalaDireta;
