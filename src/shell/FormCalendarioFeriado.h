#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QSet>

class TDMFeriado;
class TFrameCalendario;
class TMemo;
struct TInfoPainel;

// The holiday calendar ("formferiados"): a month calendar that marks the month's holidays (the
// users' holidays of every year or of the year shown, and the year's movable feasts), the list of
// those holidays, and the holiday dialog on a click on a day: a day without a holiday gets a new
// one, a day with a users' holiday edits or removes it; movable feasts are refused.
class TFormCalendarioFeriado : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCalendarioFeriado(QWidget *parent = nullptr);

    TFrameCalendario *FrameCalendario1;
    TMemo *MemoFeriados;

    TDMFeriado *DM() const;

    void FormCreate(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;

    void FrameCalendario1PintaDia(TInfoPainel &info);
    void FrameCalendario1ClicaDia(TInfoPainel &info);
    void FrameCalendario1MudaMes(int mes, int ano);

private:
    QPointer<TDMFeriado> dm_;
    int mesFiltrado_ = 0;
    QSet<int> diasFeriado_; // day numbers of the filtered holidays
};

extern QPointer<TFormCalendarioFeriado> FormCalendarioFeriado;

// Registers the holiday calendar's form key with the screen registry.
void RegistrarTelasFeriado();
