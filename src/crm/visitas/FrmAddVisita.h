#pragma once

#include "platform/ui/Form.h"

#include <QDateTime>
#include <QString>

class TButton;
class TComboBox;
class TDateTimePicker;
class TGroupBox;
class TMemo;

// "AGENDAMENTO DA PRÓXIMA VISITA": the date, type and note of the next (or rescheduled) visit,
// asked by the customer-service screens. The caller fills the date and the note, shows the
// dialog modally and reads DataHora(), Observacao() and Tipo() after it closes. "OK" refuses a
// date earlier than the server's clock and a missing type; every close (also the window's own)
// is refused while the note is empty.
class TFrmAddVisita : public TForm
{
    Q_OBJECT
public:
    explicit TFrmAddVisita(QWidget *parent = nullptr);

    TDateTimePicker *DataProVisita;
    TGroupBox *GroupBoxTipo, *GroupBoxObs;
    TComboBox *ComboTipo;
    TMemo *memoaddobs;
    TButton *BtnOK;

    QDateTime DataHora() const;
    QString Observacao() const;
    // The chosen type as the visit's code ("N", "R", "P"); empty when none was chosen.
    QString Tipo() const;

    void BtnOKClick(QObject *sender);

private:
    void FormCloseQuery(QObject *sender, bool &podeFechar);
};
