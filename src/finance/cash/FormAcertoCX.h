#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>

class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TPanel;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Acerto de Caixa" (form key "formacertocx"; one instance, FormAcertoCX): empties a register
// into another up to a day. The summary lists, per collection type, the open documents the
// register holds and the money balance; the marked lines are handed over in one transaction
// (documents change holder, money moves as a "TR" pair, the shortfall type's documents become
// vouchers).
class TFormAcertoCX : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAcertoCX(QWidget *parent = nullptr);
    ~TFormAcertoCX() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbSair;
    TEdit *EditCXOrig, *EditCXOrigDes, *EditBancoOrig, *EditAgenciaOrig, *EditContaOrig,
        *EditSiglaOrig;
    TSpeedButton *bbCXOrig;
    TDateTimePicker *DtConc, *DtFech;
    TEdit *EditCXDest, *EditCXDestDes, *EditBancoDest, *EditAgenciaDest, *EditContaDest,
        *EditSiglaDest;
    TSpeedButton *bbCXDest;
    TQuery *QueryCob;
    TDataSource *DsCob;
    TDBGrid *DBGridDoc;
    TGridCustomizado *GridDoc;
    TPanel *PanelTotal;
    TQuery *QueryDoc;
    TDataSource *DsDoc;
    TDBGrid *DBGrid1;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void tbNovoClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void AtualizaTotal();
    bool Carregado() const { return carregado_; }

private:
    void MontaTela();
    void EstadoVazio();
    void QueryCobAfterScroll();
    void QueryCobBeforePost();
    void Acerta();

    bool carregado_ = false;
};

extern QPointer<TFormAcertoCX> FormAcertoCX;
