#pragma once

#include "reports/FormRelPlano.h"

#include <QPointer>

class TBitBtn;
class TCheckBox;
class TCriadorLookup;
class TDataSource;
class TDateTimePicker;
class TEdit;
class TQuery;
class TRadioGroup;
class TReportCanvas;
class TSpeedButton;

// "Vendas X CNPJ/CPF" (classic item "relvendaCPF"): the invoices of individuals (a CNPJ/CPF of at
// most 11 characters) in a period or for one CPF, each item's ICMS debit set against the credit
// of the product's latest entry invoice, drawn in code on A4 landscape: "Analítico" every item
// with its entry, otherwise (also with nothing chosen) one line per invoice. Only real invoices
// count (`nfcod` > 0, work copies never) and the CPF and dates are bound.
class TFrmRelVenCPF : public TFormRelPlano
{
    Q_OBJECT
public:
    explicit TFrmRelVenCPF(QWidget *parent = nullptr);

    TDateTimePicker *DtmI, *DtmF;
    TCheckBox *CheckQqData;
    TEdit *EditCPF, *EditCPRDes;
    TSpeedButton *bbCPF;
    TRadioGroup *RadioGroup1; // 0 "Analítico", 1 "Sintético"; nothing chosen at first
    TBitBtn *BitBtn2;         // "Imprimir"
    TQuery *QSaida;
    TDataSource *DsSaida;

    void FormShow(QObject *sender);
    void FormDestroy(QObject *sender);
    void BitBtn2Click(QObject *sender);
    // Opens QSaida with the filters on screen.
    void SelecionaSaidas();
    // Draws the report from QSaida's rows (the print system's print event).
    void RvSystem1Print(TReportCanvas &canvas);

    // The statements of the CPF lookup: 1 the name by CNPJ/CPF, 2 the listing by name.
    static QString SQLCPF(int tipo);
    // The latest entry invoice item of a product (bound :0), as the report reads it.
    static const QString SQLEntradaProduto;

private:
    TCriadorLookup *lookupCPF_ = nullptr;
};

extern QPointer<TFrmRelVenCPF> FrmRelVenCPF;
