#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class TCheckBox;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPanel;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Impressão Nota Fiscal" / "ReImpressão de Nota Fiscal": the current company's sales invoices
// never printed ('I') or printed before, again with a reason ('R'), chosen by range formulas of
// loading, order and invoice number (and the series) and handed to ImprimeNotasFiscais.
class TFormImprNF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormImprNF(QWidget *parent = nullptr);

    QChar ModoImpressao = QLatin1Char('R');

    TPanel *Panel5;
    TToolBar *ToolBar1;
    TToolButton *tbImprimir, *tbAjuda, *tbSair;
    TPanel *Panel1;
    TCheckBox *CheckTodas;
    TEdit *EditAux;
    TEdit *EditCar, *EditPed, *EditNum, *EditSerie;
    TSpeedButton *bbLCar, *bbLPed, *bbLNum;
    TLabel *Label1, *Label2;
    TGroupBox *GroupMemo;
    TMemo *Memo1;

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormDestroy(QObject *sender) override;
    void EditCarKeyPress(QObject *sender, QChar &key);
    void ListagemClick(QObject *sender);
    void CheckTodasClick(QObject *sender);
    void tbImprimirClick(QObject *sender);

    // The listing of loadings, orders or invoices of the button (:0 the typed pattern).
    QString MontaSQLListagemImprNF(QObject *botao) const;
    bool ValidaFiltrosReimpressao();
    void MontaFiltrosReimpressao();
    void ReImprimeNotasFiscais();

    int ContextoAjuda() const { return ModoImpressao == QLatin1Char('I') ? 105 : 115; }
    // "AT" when the company uses the gate, else "EF".
    static QString StatusCarregamentoExcluido();

private:
    QStringList listaCar_, listaPed_, listaNum_;
    QString filtroCar_, filtroPed_, filtroNum_, filtroSerie_, situacao_, statusCar_;
};

extern QPointer<TFormImprNF> FormImprNF;
