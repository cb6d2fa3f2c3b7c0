/*
 * Declares the screen state of the cancellation reversal: a header query and an item query, each
 * with its data source, the controls bound to them, and the service that does the work. Handlers
 * and controls are public, so other code can drive the form as a user would, for example through
 * MostraNota followed by tbEstClick.
 */
#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TDataSource;
class TDBEdit;
class TDBGrid;
class TEdit;
class TMemo;
class TPanel;
class TQuery;
class TServicoEstornoCancelamento;
class TToolBar;
class TToolButton;

// "Estorno de Cancelamento de Nota Fiscal" (form key "formestcancnf"): brings a cancelled
// invoice the company issued back into force (TServicoEstornoCancelamento).
class TFormEstCancNF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormEstCancNF(QWidget *parent = nullptr);
    ~TFormEstCancNF() override;

    // Shown in the title panel and also passed to the service, so a change of this text reaches
    // both.
    static inline const QString Banner =
        QStringLiteral("ESTORNO DE CANCELAMENTO DE NOTA FISCAL [V15.5.18.1]");

    TQuery *QueryNF = nullptr;
    TDataSource *DsNF = nullptr;
    TQuery *QueryNFI = nullptr;
    TDataSource *DsNFI = nullptr;

    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbBuscar = nullptr;
    TToolButton *tbEst = nullptr;
    TToolButton *tbAjuda = nullptr;
    TToolButton *tbSair = nullptr;
    TPanel *PanelTitulo = nullptr;
    TDBEdit *DBEditNum = nullptr;
    TDBEdit *DBEditSerie = nullptr;
    TDBEdit *DBEditPar = nullptr;
    TDBEdit *DBEditParDes = nullptr;
    TDBEdit *DBEditDtEmi = nullptr;
    TDBEdit *DBEditOp = nullptr;
    TDBEdit *DBEditOpDes = nullptr;
    TDBEdit *DBEditVlPro = nullptr;
    TDBEdit *DBEditVl = nullptr;
    TDBGrid *DBGridNFI = nullptr;
    TMemo *MemoObs = nullptr;

    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void tbBuscarClick(QObject *sender);
    void tbEstClick(QObject *sender);
    void tbSairClick(QObject *sender);
    // Brings items and button in line with QueryNF; needed after that query is opened or closed by
    // hand.
    void QueryNFAfterScroll();

    // Shows the invoice `nfcod` (what choosing it in the search does).
    void MostraNota(int nfcod);

private:
    TServicoEstornoCancelamento *servico_ = nullptr;
};

// A QPointer turns null by itself when the form is destroyed.
extern QPointer<TFormEstCancNF> FormEstCancNF;
