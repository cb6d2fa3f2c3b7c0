#pragma once

#include "platform/ui/Form.h"

class TBitBtn;
class TCheckBox;
class TDBEdit;
class TDMFeriado;
class TEdit;
class TLabel;

// The holiday dialog of the calendar, over the current row of the holiday data module (put in
// edit or inserted by the calendar): its description and its year, or every year. Resultado
// tells the calendar what happened: 0 saved, 1 removed, 2 nothing (cancelled, closed, or the
// save or removal failed; the error has been shown).
class TFormFeriado : public TForm
{
    Q_OBJECT
public:
    explicit TFormFeriado(TDMFeriado *dm, QWidget *parent = nullptr);

    TLabel *LabelData;
    TLabel *LabelDescricao;
    TDBEdit *DBEditDescricao;
    TCheckBox *cbAno;
    TLabel *LabelAno;
    TEdit *EditAno;
    TBitBtn *bbSalvar;
    TBitBtn *bbRemover;
    TBitBtn *bbCancelar;

    int Resultado = 2;

    void FormShow(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormKeyPress(QObject *sender, QChar &key);
    void cbAnoClick(QObject *sender);
    void bbSalvarClick(QObject *sender);
    void bbRemoverClick(QObject *sender);
    void bbCancelarClick(QObject *sender);
    void EditAnoKeyPress(QObject *sender, QChar &key);

private:
    TDMFeriado *dm_;
};
