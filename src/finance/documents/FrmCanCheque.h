#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TDataSource;
class TDBGrid;
class TEdit;
class TGroupBox;
class TPanel;
class TQuery;
class TStatusBar;
class TToolBar;
class TToolButton;

// "Pagamento com Cheque" / "CANCELAMENTO DE CHEQUE": a payment made with one cheque of the
// company found with the documents it paid and undone (TServicoPagamentoCheque::Cancelar). One
// instance (FrmCanCheque), classic item "fincpcancpagcheque".
class TFrmCanCheque : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmCanCheque(QWidget *parent = nullptr);
    ~TFrmCanCheque() override;

    TToolBar *ToolBar1;
    TToolButton *tbCancelar, *tbBuscar, *tbAjuda, *tbSair;
    TPanel *PanelTitulo;
    TGroupBox *GroupBoxDocumentos;
    TQuery *QueryDoc;
    TDataSource *DsDoc;
    TDBGrid *DBGrid1;
    TStatusBar *StatusBar2;
    TGroupBox *GroupBoxCheque;
    TEdit *EditCxCod, *EditCxDes, *EditNCheque, *EditAg, *EditCC, *EditEmitente, *EditNominal,
        *EditValor, *EditJuros;
    TQuery *QCheque;
    TDataSource *DsCheque;

    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    void tbBuscarClick(QObject *sender);
    void tbCancelarClick(QObject *sender);

    // The statement of the cheques offered: with documents, none of which is renegotiated,
    // settled or excluded; the number searched with "like" (:0).
    static QString SQLBuscaCheque();

private:
    void MontaTela();
    void LimpaDadosCheque();
};

extern QPointer<TFrmCanCheque> FrmCanCheque;
