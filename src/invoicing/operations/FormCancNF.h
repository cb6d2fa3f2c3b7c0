#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>

class TDataSource;
class TDBEdit;
class TDBGrid;
class TEdit;
class TGroupBox;
class TMemo;
class TPanel;
class TQuery;
class TSplitter;
class TToolBar;
class TToolButton;

// "Cancelamento de Nota Fiscal" (form key "formcancnf", classic item "venfatcancnf"): one exit
// invoice of the current company is chosen, its reason typed, and it is cancelled through the
// cancellation manager (the electronic one for an operation whose status is not "G"); its
// orders may then be offered for a new invoice, and a receipt printed on a text printer.
// Two modes: idle (Novo, Sair; Imprimir while a cancelled invoice is shown) and loaded
// (Cancelar Nota, the reason editable). One instance (FormCancNF); other screens open it
// preset with one invoice (MostraNota).
class TFormCancNF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCancNF(QWidget *parent = nullptr);
    ~TFormCancNF() override;

    static inline const QString TituloPainel =
        QStringLiteral("Cancelamento de Nota fiscal [v20.10.01.01]");

    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbCancelar;
    TToolButton *tbImprimir;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TGroupBox *GroupBox1; // "Nota Fiscal"
    TDBEdit *DBEdit8;     // nfcod
    TDBEdit *DBEdit1;     // nfnum
    TDBEdit *DBEdit2;     // nfserie
    TDBEdit *DBEdit3;     // nfparcod
    TEdit *EditCliDes;
    TDBEdit *DBEdit4; // nfdtemi
    TDBEdit *DBEdit5; // nfopnfcod
    TEdit *EditOpNFDes;
    TDBEdit *DBEdit6;     // nfvlpro
    TDBEdit *DBEdit7;     // nfvl
    TGroupBox *GroupBox2; // "Motivo"
    TMemo *MemoObs;
    TSplitter *Splitter1;
    TDBGrid *DBGrid1;
    TGroupBox *GroupBox4; // "Lotes usados"
    TDBGrid *DBGrid4;

    TQuery *QueryNF;
    TDataSource *DsNF;
    TQuery *QueryNFI;
    TDataSource *DsNFI;
    TQuery *QueryNFILote;
    TDataSource *DsNFILote;

    // The invoices the search offers (":0" the search text, "%" for all).
    static QString SQLBusca();

    // Loads the invoice into the screen (as the search does), in the loaded mode.
    void MostraNota(int nfcod);

    void tbNovoClick(QObject *sender);
    void tbCancelarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormCloseQuery(QObject *sender, bool &canClose);
    void QueryNFAfterScroll();
    void QueryNFIAfterScroll();

private:
    void MontaTela();
    // idle: false; loaded: true.
    void AjustaModo(bool carregado);
    void LimpaTela();
    int CodigoNota() const;
};

extern QPointer<TFormCancNF> FormCancNF;
