#pragma once

#include "platform/ui/Frame.h"

#include <QDate>

#include <functional>

class TLabel;
class TSpeedButton;

// The month and year picker: the year, twelve month buttons (one down at a time) and buttons
// for the previous and next year and month. The period is the selected month, first to last
// day; every change made by the user calls aoMudarDePeriodo with it.
class TFramePainelMeses : public TFrame
{
    Q_OBJECT
public:
    explicit TFramePainelMeses(QWidget *parent = nullptr);

    TLabel *lbAno;
    TSpeedButton *sb1, *sb2, *sb3, *sb4, *sb5, *sb6, *sb7, *sb8, *sb9, *sb10, *sb11, *sb12;
    TSpeedButton *sbAntAno;
    TSpeedButton *sbProxAno;
    TSpeedButton *sbAntMes;
    TSpeedButton *sbProxMes;

    QDate DataInicial() const { return dataInicial_; }
    QDate DataFinal() const { return dataFinal_; }

    // Set by the owning screen or frame.
    std::function<void(const QDate &dataInicial, const QDate &dataFinal)> aoMudarDePeriodo;

    // The period becomes data's month; the event does not fire.
    void DefinirMes(const QDate &data);
    // Enables or disables the year, the month buttons and the four navigation buttons.
    void Habilitar(bool habilitado);

    // The button of a month (1 to 12).
    TSpeedButton *BotaoMes(int mes) const;

    void sbMesClick(QObject *sender);
    void sbAntMesClick(QObject *sender);
    void sbProxMesClick(QObject *sender);
    void sbAntAnoClick(QObject *sender);
    void sbProxAnoClick(QObject *sender);

private:
    // Both dates moved by whole months; the final one to the end of its month.
    void MoveMeses(int meses);
    void MostraMes();
    void MudouPeriodo();

    QDate dataInicial_;
    QDate dataFinal_;
};
