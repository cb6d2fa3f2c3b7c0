#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TDBGrid;
class TDataSet;
class TDataSource;
class TGridCustomizado;
class TPanel;
class TQuery;
class TToolBar;
class TToolButton;

// "Desagregação" (key "formdesagregacao"): the entry invoices of any company with principal
// products of procorte not yet disaggregated, their items with the cuts each gives, and the
// disaggregation of the invoices the user marks ("f_gerar_desagregacao", one call per invoice,
// each its own transaction).
class TFormDesagregacao : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormDesagregacao(QWidget *parent = nullptr);
    ~TFormDesagregacao() override;

    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbSelecionar = nullptr;
    TToolButton *tbLiberar = nullptr;
    TToolButton *tbSair = nullptr;
    TPanel *PanelTitulo = nullptr;
    TDBGrid *DBGridNF = nullptr;
    TDBGrid *DBGridNFI = nullptr;
    TDBGrid *DBGridCortes = nullptr;
    TGridCustomizado *GridNF = nullptr;

    TQuery *QueryFornNF = nullptr;
    TDataSource *DsFornNF = nullptr;
    TQuery *QNFI = nullptr;
    TDataSource *DsNFI = nullptr;
    TQuery *QueryProCorte = nullptr;
    TDataSource *DsProCorte = nullptr;

    void FormShow(QObject *sender) override;
    void tbSelecionarClick(QObject *sender);
    void tbLiberarClick(QObject *sender);
    void tbSairClick(QObject *sender);

    // The candidates read again; the first one's items and cuts shown.
    void Seleciona();

private:
    void QueryFornNFAfterScroll(TDataSet &d);
    void QNFIAfterScroll(TDataSet &d);
};

extern QPointer<TFormDesagregacao> FormDesagregacao;
