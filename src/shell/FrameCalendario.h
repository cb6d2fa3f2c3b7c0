#pragma once

#include "platform/ui/Frame.h"

#include <QDate>

#include <array>
#include <functional>

class TFramePainelMeses;
class TLabel;
class TPanel;

// One day cell of the month calendar: its panel, its date and what the calendar knows of it.
struct TInfoPainel
{
    TPanel *Painel = nullptr;
    QDate Data;
    bool Domingo = false;
    bool Feriado = false;
};

// A month calendar: the title (month name and year), today's date, the month and year picker,
// and six weeks of day cells, Sunday to Saturday, named "PanelDia" + row (0 to 5) + column (1 to
// 7). The first cell is the Sunday before the Monday of the week (ISO) that holds the month's
// first day.
//
// The owner decides which days are holidays (aoPintarDia, run for every cell before it is
// painted), what a click on a day does (aoClicarDia; Sundays and days of other months are not
// clickable) and learns of every month built (aoMudarMes, before the cells are painted).
class TFrameCalendario : public TFrame
{
    Q_OBJECT
public:
    static constexpr int kLinhas = 6;
    static constexpr int kColunas = 7;

    explicit TFrameCalendario(QWidget *parent = nullptr);

    TPanel *Panel1;
    TLabel *LabelHoje;
    TFramePainelMeses *FramePainelMeses1;

    std::function<void(TInfoPainel &info)> aoPintarDia;
    std::function<void(TInfoPainel &info)> aoClicarDia;
    std::function<void(int mes, int ano)> aoMudarMes;

    // The cell of a row (0 to 5) and column (1 Sunday to 7 Saturday).
    TPanel *PanelDia(int linha, int coluna) const;
    TInfoPainel &InfoPainel(int linha, int coluna);
    // The cell showing the date; null when the month built does not show it.
    TInfoPainel *InfoData(const QDate &data);

    // The date the calendar is on (its month is the month shown).
    QDate DataAtual() const { return dataAtual_; }

    // The picker is set to the date and the frame follows its changes; the month is built.
    void Iniciar(const QDate &data);
    // Builds the month of the date, which becomes the current date.
    void MontaMes(const QDate &data);
    // Builds the current month again.
    void Atualizar();
    // Shows a cell as its date and flags say.
    void PintaPainel(TInfoPainel &info);

    void PanelDiaClick(QObject *sender);

private:
    void FramePainelMeses1MudouPeriodo(const QDate &dataInicial);
    int IndicePainel(QObject *painel) const;

    std::array<TPanel *, kLinhas * kColunas> paineis_{};
    std::array<TInfoPainel, kLinhas * kColunas> infos_{};
    QDate dataAtual_;
};
