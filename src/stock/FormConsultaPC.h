#pragma once

#include "core/forms/FormConsulta.h"
#include "core/printing/RelatorioJasper.h"

#include <QPointer>

class TDBMemo;

// "Consulta Pedido de Compra" (form key "formconsultapc"): the purchase orders of every company
// found by number, supplier, representative, operation, product, entry period, value and
// status, with the current order's items, observation and instalments; export, print and
// "&Salvar Como" (a copy made by the server). Writes nothing itself. Every typed value is bound.
class TFormConsultaPC : public TFormConsulta
{
    Q_OBJECT
public:
    explicit TFormConsultaPC(QWidget *parent = nullptr);
    ~TFormConsultaPC() override;

    static inline const QString Banner = QStringLiteral("CONSULTA PEDIDO DE COMPRA [v16.10.28.01]");

    TToolButton *ToolButton5 = nullptr; // "Exportar"
    TToolButton *tbImprimir = nullptr;
    TToolButton *tbSalvar = nullptr; // "&Salvar Como"
    TPageControl *PageControl1 = nullptr;
    TTabSheet *TabFiltros = nullptr;
    TTabSheet *TabResultado = nullptr;
    TPageControl *PageControl2 = nullptr;

    TEdit *Editpccod = nullptr;
    TEdit *Editforn = nullptr;
    TSpeedButton *bbForn = nullptr;
    TEdit *EditFornDes = nullptr;
    TEdit *EditRepCod = nullptr;
    TSpeedButton *bbRep = nullptr;
    TEdit *EditRepDes = nullptr;
    TEdit *EditOpnfCod = nullptr;
    TSpeedButton *bbOpnf = nullptr;
    TEdit *EditOpnfDes = nullptr;
    TEdit *EditProCod = nullptr;
    TSpeedButton *bbPro = nullptr;
    TEdit *EditProDes = nullptr;
    TComboBox *cbOrdem = nullptr;
    TComboBox *ComboFlagV = nullptr;
    TEdit *Edit1 = nullptr;
    TLabel *LabelE = nullptr;
    TEdit *Edit3 = nullptr;
    TCheckBox *cbStaAA = nullptr;
    TCheckBox *cbStaFT = nullptr;
    TCheckBox *cbStaEX = nullptr;

    TQuery *QPC = nullptr;
    TQuery *QPCI = nullptr;
    TQuery *QPCpg = nullptr;
    TDataSource *DsPC = nullptr;
    TDataSource *DsPCI = nullptr;
    TDataSource *DsPCpg = nullptr;
    TDBGrid *DBGridPC = nullptr;
    TDBGrid *DBGridPCI = nullptr;
    TDBMemo *DBMemoObs = nullptr;
    TDBGrid *DBGridPCpg = nullptr;

    // The checked statuses quoted, in the boxes' order ("'AA','EX'"); empty when none.
    QString ListaStatus() const;
    // "&Selecionar": the statement with the filters bound; false when a filter was refused
    // (shown) and nothing ran.
    bool Selecionar();
    // The statement of the last selection with its parameters.
    const TSQLParametrizado &SQLSelecao() const { return sql_; }
    TRelatorioVisualizador Relatorio() const;
    // "&Salvar Como" on the current order; the new order's number (0 when none was made).
    int SalvarComo();
    // The name the export proposes, without its extension.
    QString NomeExportacao() const;

    void SQLLookupConsultaPC(QObject *sender, int tipo, QString &sql) const;

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

private:
    void QPCAfterScroll();
    QStringList StatusMarcados() const;
    TSQLParametrizado sql_;
};

extern QPointer<TFormConsultaPC> FormConsultaPC;
