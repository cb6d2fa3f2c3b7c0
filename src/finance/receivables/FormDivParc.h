#pragma once

#include "platform/ui/Form.h"

class TBitBtn;
class TCheckBox;
class TDateTimePicker;
class TEdit;
class TSpeedButton;

// "Dividir Parcelas": the modal dialog of the title screens that asks how a new title's
// instalments are made: their collection type (EditTCCod, its description EditTCDes), the first
// due date (DtVenc, the server's date at first), the interval in days (EditDias, "30") and
// whether they fall on the same day of each month (CheckMesmodia). However it is closed (OK,
// Esc, the close box) it stays open until a collection type and an interval from 1 to 31 are
// given, so the caller, which creates and releases it, always reads valid values.
class TFormDivParc : public TForm
{
    Q_OBJECT
public:
    explicit TFormDivParc(QWidget *parent = nullptr);
    ~TFormDivParc() override;

    TEdit *EditTCCod;
    TEdit *EditTCDes;
    TSpeedButton *bbTC;
    TDateTimePicker *DtVenc;
    TEdit *EditDias;
    TCheckBox *CheckMesmodia;
    TBitBtn *bbOk;

    void FormCreate(QObject *sender);
    void FormCloseQuery(QObject *sender, bool &canClose);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormKeyPress(QObject *sender, QChar &key);
    void FormPaint(QObject *sender);

    // The lookup statements of the collection type (kind 1 by code, kind 2 the listing).
    static void RetornaSQLLookup(QObject *sender, int tipo, QString &sql);

    // The values the dialog closed with.
    int TipoCobranca() const;
    int Intervalo() const;
};
