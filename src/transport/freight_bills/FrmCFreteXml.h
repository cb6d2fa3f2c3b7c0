#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TDateTimePicker;
class TEdit;
class TPanel;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Importar Conhecimento de Frete": a carrier's freight bills from the first sheet of a workbook
// (.xlsx or .xls), through TImportacaoCFrete. The workbook is read and the question asked before
// anything is written; a row that cannot be imported is named and nothing is kept. Classic item
// "utilimportacfrete"; one instance (FrmCFreteXml).
class TFrmCFreteXml : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmCFreteXml(QWidget *parent = nullptr);
    ~TFrmCFreteXml() override;

    TToolBar *ToolBar1;
    TToolButton *tbGravar; // "&Importar"
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TEdit *EditLocal;
    TSpeedButton *bbLocal;
    TEdit *EditForn, *EditFornDes;
    TSpeedButton *bbForn;
    TEdit *EditSerie, *EditSubSerie, *EditModelo;
    TDateTimePicker *DTPLancamento;

    void tbGravarClick(QObject *sender);
    void bbLocalClick(QObject *sender);
    void RetornaSQL(QObject *sender, int tipo, QString &sql) const;
};

extern QPointer<TFrmCFreteXml> FrmCFreteXml;
