#pragma once

#include "core/forms/FormConsulta.h"

#include <QPointer>

// "Consulta Ordem de Produção" (classic item "ProdConsultaOP", key "formconsultaop"): the
// production orders of the company found by number, employee, raw material, finished product,
// period and status, with the selected order's items, each item's raw materials, cost items and
// lotes, and its observation. Writes nothing. Every typed value is bound.
class TFormConsultaOP : public TFormConsulta
{
    Q_OBJECT
public:
    explicit TFormConsultaOP(QWidget *parent = nullptr);
    ~TFormConsultaOP() override;

    static inline const QString Banner = QStringLiteral("ORDEM DE PRODUÇÃO [V15.05.14.01]");

    TToolButton *tbAjuda = nullptr;
    TPageControl *PageControl1 = nullptr;
    TTabSheet *TabFiltros = nullptr;
    TTabSheet *TabResultado = nullptr;
    TPageControl *PageControl2 = nullptr;
    TTabSheet *TabItens = nullptr;
    TTabSheet *TabMP = nullptr;
    TTabSheet *TabICP = nullptr;
    TTabSheet *TabObs = nullptr;
    TTabSheet *TabLotes = nullptr;

    TEdit *EditOPCod = nullptr;
    TEdit *EditFunCod = nullptr;
    TSpeedButton *bbFun = nullptr;
    TEdit *EditFunDes = nullptr;
    TEdit *EditMPCod = nullptr;
    TSpeedButton *bbMP = nullptr;
    TEdit *EditMPDes = nullptr;
    TEdit *EditProCod = nullptr;
    TSpeedButton *bbPro = nullptr;
    TEdit *EditProDes = nullptr;
    TCheckBox *cbStaAA = nullptr;
    TCheckBox *cbStaEX = nullptr;
    TCheckBox *cbStaPD = nullptr;
    TRadioGroup *rgOrdem = nullptr;
    TCheckBox *CheckCrescente = nullptr;

    TQuery *QOP = nullptr;
    TQuery *QOPI = nullptr;
    TQuery *QOPIMP = nullptr;
    TQuery *QOPIICP = nullptr;
    TQuery *QOPILote = nullptr;
    TDataSource *DsOP = nullptr;
    TDataSource *DsOPI = nullptr;
    TDataSource *DsOPIMP = nullptr;
    TDataSource *DsOPIICP = nullptr;
    TDataSource *DSOPILote = nullptr;
    TDBGrid *DBGridOP = nullptr;
    TDBGrid *DBGridOPI = nullptr;
    TDBGrid *DBGridOPIMP = nullptr;
    TDBGrid *DBGridOPIICP = nullptr;
    TDBGrid *DBGridLote = nullptr;
    TMemo *MemoObs = nullptr;

    // "&Selecionar": the statement with the filters bound, the count in the status bar; false
    // when a filter was refused (shown) and nothing ran.
    bool Selecionar();
    // The statement of the last selection with its parameters.
    const TSQLParametrizado &SQLSelecao() const { return sql_; }
    // The orders the last selection counted.
    int Quantidade() const { return quantidade_; }

    void SQLLookupConsultaOP(QObject *sender, int tipo, QString &sql) const;

    void FormShow(QObject *sender) override;

private:
    void QOPAfterScroll();
    void QOPIAfterScroll();
    TSQLParametrizado sql_;
    int quantidade_ = 0;
};

extern QPointer<TFormConsultaOP> FormConsultaOP;
