#pragma once

#include "platform/ui/Form.h"

#include <QPointer>

class TBitBtn;
class TCriadorLookup;
class TEdit;
class TPanel;
class TSpeedButton;

// "DETALHES DO CHEQUE": the cheque of a payment being entered on the counter receipt, read from
// its CMC7 band (TFisCMC7) or typed: bank (with its description), agency, account and cheque
// number. One instance for the program's run (CriaDetalhesCheque), so its fields keep the last
// cheque between showings; the confirmation mark is cleared at every showing and set only by
// "&OK".
class TFormCaixaBalcaoRecebDetTEF : public TForm
{
    Q_OBJECT
public:
    explicit TFormCaixaBalcaoRecebDetTEF(QWidget *parent = nullptr);
    ~TFormCaixaBalcaoRecebDetTEF() override;

    TPanel *PanelTitulo;
    TEdit *EditCMC7, *EditBanCod, *EditBanDes, *EditAgencia, *EditConta, *EditNumCheque;
    TSpeedButton *bbBan;
    TBitBtn *bbOk, *bbCancel;

    // Set by "&OK" of the current showing.
    bool Confirmado = false;

    void FormCreate(QObject *sender);
    void FormShow(QObject *sender);
    void FormKeyPress(QObject *sender, QChar &key);
    // The band parsed on leaving its field: the four values, the bank's description looked up.
    void EditCMC7Exit(QObject *sender);
    void bbOkClick(QObject *sender);
    void bbCancelClick(QObject *sender);

private:
    TCriadorLookup *lookupBanco_ = nullptr;
};

// The program's one cheque details dialog, created on first use.
TFormCaixaBalcaoRecebDetTEF *CriaDetalhesCheque();

extern QPointer<TFormCaixaBalcaoRecebDetTEF> FormCaixaBalcaoRecebDetTEF;
