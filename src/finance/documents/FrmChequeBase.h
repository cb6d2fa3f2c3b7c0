#pragma once

#include "core/forms/FormBase.h"
#include "finance/receivables/MontagemBaixa.h"

#include <QString>

class QGridLayout;
class TDataSet;
class TDataSource;
class TDBGrid;
class TEdit;
class TGroupBox;
class TPanel;
class TQuery;
class TSpeedButton;
class TStatusBar;
class TToolBar;
class TToolButton;

// What the payment with one company cheque and its cancellation share ("Pagamento com
// Cheque", help 61): the toolbar ending in "&Buscar", "A&juda" and "&Sair", the title panel,
// the group "Documentos a Pagar" (the read-only list of documents with the total bar) and the
// group "Cheque" (the register with the cheque's edits) over the cheque's dataset QCheque; Esc
// and closing through the screen's questions about the cheque. The screens add their buttons
// first and their filter above the list, then build the rest with MontaTelaCheque.
class TFrmChequeBase : public TFormBase
{
    Q_OBJECT
public:
    ~TFrmChequeBase() override;

    TToolBar *ToolBar1;
    TToolButton *tbBuscar, *tbAjuda, *tbSair;
    TPanel *PanelTitulo;
    TGroupBox *GroupBoxDocumentos;
    TQuery *QueryDoc;
    TDataSource *DsDoc;
    TDBGrid *DBGrid1;
    TStatusBar *StatusBar2;
    TGroupBox *GroupBoxCheque;
    TEdit *EditCxCod, *EditCxDes, *EditNCheque, *EditAg, *EditCC, *EditEmitente, *EditNominal,
        *EditValor, *EditJuros;
    TSpeedButton *bbCx;
    TQuery *QCheque;
    TDataSource *DsCheque;

    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    virtual void tbBuscarClick(QObject *sender) = 0;

    // The statement of QCheque (the cheque by :0).
    static QString SQLCheque();

protected:
    // `pagamento`: the payment's list (with the mark and the observation).
    TFrmChequeBase(QWidget *parent, const QString &nome, bool pagamento);

    // The toolbar's own buttons come before "&Buscar".
    TToolButton *AdicionaBotaoCheque(const QString &nome, const QString &caption, int imagem);
    // "&Buscar", the closing buttons, the title, `filtro` (when given), the two groups and the
    // cheque's dataset.
    void MontaTelaCheque(const QString &titulo, QWidget *filtro);

    // The list's labels and formats after each open, no column wider than 220 pixels.
    void PreparaLista();
    // The cheque shown (the number in `formatoNumero`, as stored when empty) and its register
    // (the one of the cheque's bank, account and branch) in EditCxCod.
    void MostraCheque(const QString &formatoNumero);
    // Clears the nine edits of the cheque.
    void LimpaDadosCheque();

    QGridLayout *GradeCheque = nullptr; // the group "Cheque"'s layout

private:
    bool pagamento_;
};
