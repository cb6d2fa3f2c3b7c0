#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TCheckBox;
class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TFrameValorMinMax;
class TPageControl;
class TPanel;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Consultar Conhecimento de Frete": the freight bills of every company and of both kinds by
// period, number, series, invoices' value, operation, CFOP, carrier and sender, in the order
// chosen; each bill's invoices (QNF) and instalments (QCFPg) below the list; "Exportar" writes
// the list to the desktop. Every filter is a bound parameter. A bill without a sender (an
// imported one) is listed with the sender's columns empty. Key "formconsultacfrete".
class TFormConsultaCFrete : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormConsultaCFrete(QWidget *parent = nullptr);
    ~TFormConsultaCFrete() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar;
    TToolButton *ToolButton5; // "Exportar"
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TTabSheet *TabFiltros, *TabResultado;
    TComboBox *cbData; // "Dt. Lançamento", "Dt. Emissão"
    TDateTimePicker *DTP1, *DTP2;
    TCheckBox *CheckQData; // "Qualquer Data"
    TEdit *EditNumero, *EditSerie, *EditSubSerie;
    TFrameValorMinMax *FrameValor;
    TEdit *EditOpnf, *EditOpnfDes;
    TSpeedButton *bbOpnf;
    TEdit *EditCfop, *EditCfopDes;
    TSpeedButton *bbCfop;
    TEdit *EditForn, *EditFornDes;
    TSpeedButton *bbForn;
    TEdit *EditRem, *EditRemDes;
    TSpeedButton *bbRem;
    TComboBox *cbOrdem; // "Dt. Lançamento", "Dt. Emissão", "Número", "Valor"
    TCheckBox *CheckCrescente;
    TQuery *QCFrete, *QNF, *QCFPg;
    TDataSource *DsCFrete, *DsNF, *DsCFPg;
    TDBGrid *DBGridCFrete, *DBGridNF, *DBGridCFPg;
    TPageControl *PageControlDetalhe;
    TTabSheet *TabNotas, *TabParcelas;

    void FormShow(QObject *sender) override;
    void tbSelecionarClick(QObject *sender);
    void QCFreteAfterScroll(TDataSet &dataSet);
    void ToolButton5Click(QObject *sender);
    void RetornaSQL(QObject *sender, int tipo, QString &sql) const;
};

extern QPointer<TFormConsultaCFrete> FormConsultaCFrete;
