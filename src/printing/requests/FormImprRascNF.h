#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>

class TComboBox;
class TEdit;
class TPanel;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Imprimir Rascunho": draft invoices of the current company chosen by loading, order and
// invoice number formulas (single numbers, n-n, ?-n, n-?, ";" lists) and the model, handed to
// the print manager ("RASCUNHO_NF": P_CARCOD, P_NFCOD, P_PVCOD, P_STA). Menu key
// "formimprrascnf".
class TFormImprRascNF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormImprRascNF(QWidget *parent = nullptr);

    TToolBar *ToolBar1;
    TToolButton *tbImprimir, *tbAjuda, *tbSair;
    TPanel *Panel5, *Panel1;
    TEdit *EditCar, *EditPed, *EditNum, *EditSerie, *EditNFCod, *EditAux;
    TSpeedButton *bbLCar, *bbLPed, *bbLNum;
    TComboBox *CBModelo;

    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormDestroy(QObject *sender) override;
    void EditKeyPress(QObject *sender, QChar &key);
    void ListagemClick(QObject *sender);
    void tbImprimirClick(QObject *sender);

    // The lookup of one code (:0) and the list statement (:0 the typed pattern) of a list
    // button's edit; the invoice's lookup gives its series and code.
    QString SqlCodigo(QObject *botao) const;
    QString SqlListagem(QObject *botao) const;
    // The codes a formula selects of the company, as a comma list ("0" for an empty formula;
    // empty when nothing qualifies). A single number of a loading or an order goes as it is.
    QString CodigosDaFormula(TEdit *edit, const QStringList &itens) const;
};

extern QPointer<TFormImprRascNF> FormImprRascNF;
