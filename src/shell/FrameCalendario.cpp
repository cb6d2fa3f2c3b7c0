/*
 * Draws a month as a fixed grid of 42 day panels that are created once and refilled for each
 * month. Two parallel arrays hold the panels and their day data under the same index, so a clicked
 * panel leads straight to its date. MontaMes is the centre: the picker, Iniciar and Atualizar all
 * end there, and it calls the owner's hooks and paints the cells. The hooks should be set before
 * Iniciar, since that call already builds a month.
 */
#include "shell/FrameCalendario.h"

#include "core/controls/FramePainelMeses.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "shell/Feriados.h"

namespace {

// Silver text of Sundays and of the days of other months.
constexpr TColor kCorDiaInativo = TColor(12632256);

// Sizes in pixels. The seven columns and six rows make the frame 7 * 76 + 4 = 536 wide and 124 + 6
// * 40 + 4 = 368 high.
constexpr int kLarguraDia = 76;
constexpr int kAlturaDia = 40;
constexpr int kTopoSemana = 104;
constexpr int kTopoDias = kTopoSemana + 20;

const char *const kDiasSemana[TFrameCalendario::kColunas] = {"Dom", "Seg", "Ter", "Qua",
                                                             "Qui", "Sex", "Sáb"};

} // namespace

TFrameCalendario::TFrameCalendario(QWidget *parent) : TFrame(parent)
{
    SetName(QStringLiteral("FrameCalendario"));
    resize(kColunas * kLarguraDia + 4, kTopoDias + kLinhas * kAlturaDia + 4);

    Panel1 = new TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetBounds(0, 0, kColunas * kLarguraDia + 4, 28);
    Panel1->Font().SetSize(12);
    Panel1->Font().SetStyle(fsBold);

    LabelHoje = new TLabel(this);
    LabelHoje->SetName(QStringLiteral("LabelHoje"));
    LabelHoje->SetBounds(4, 32, 200, 16);

    FramePainelMeses1 = new TFramePainelMeses(this);
    FramePainelMeses1->SetName(QStringLiteral("FramePainelMeses1"));
    FramePainelMeses1->move(4, 52);

    for (int coluna = 1; coluna <= kColunas; ++coluna) {
        auto *semana = new TLabel(QString::fromUtf8(kDiasSemana[coluna - 1]), this);
        semana->SetName(QStringLiteral("LabelSemana%1").arg(coluna));
        semana->SetAlignment(taCenter);
        semana->SetBounds(2 + (coluna - 1) * kLarguraDia, kTopoSemana, kLarguraDia, 18);
    }

    for (int linha = 0; linha < kLinhas; ++linha) {
        for (int coluna = 1; coluna <= kColunas; ++coluna) {
            auto *painel = new TPanel(this);
            painel->SetName(QStringLiteral("PanelDia%1%2").arg(linha).arg(coluna));
            painel->SetBevelOuter(bvNone);
            // Each panel is 2 pixels smaller than its slot, which leaves a gap between neighbours.
            // Column 7 starts at 2 + 6 * 76 = 458 and ends at 532.
            painel->SetBounds(2 + (coluna - 1) * kLarguraDia, kTopoDias + linha * kAlturaDia,
                              kLarguraDia - 2, kAlturaDia - 2);
            painel->Font().SetSize(11);
            painel->Font().SetStyle(fsBold);
            painel->OnClick = [this](QObject *sender) { PanelDiaClick(sender); };
            // Rows count from 0 and columns from 1, hence the - 1: row 2, column 3 is index 2 * 7
            // + 3 - 1 = 16. PanelDia and InfoPainel use the same formula.
            paineis_[std::size_t(linha * kColunas + coluna - 1)] = painel;
        }
    }
}

TPanel *TFrameCalendario::PanelDia(int linha, int coluna) const
{
    // Both arguments must be within their own ranges: at() checks only the combined index, so
    // column 8 of row 0 would give the first cell of row 1.
    return paineis_.at(std::size_t(linha * kColunas + coluna - 1));
}

TInfoPainel &TFrameCalendario::InfoPainel(int linha, int coluna)
{
    return infos_.at(std::size_t(linha * kColunas + coluna - 1));
}

// The pointer leads into the frame's own array. It stays usable while the frame lives, but the
// next MontaMes puts another day in the same cell.
TInfoPainel *TFrameCalendario::InfoData(const QDate &data)
{
    for (TInfoPainel &info : infos_) {
        if (info.Data == data)
            return &info;
    }
    return nullptr;
}

int TFrameCalendario::IndicePainel(QObject *painel) const
{
    for (std::size_t i = 0; i < paineis_.size(); ++i) {
        if (paineis_[i] == painel)
            return int(i);
    }
    return -1;
}

void TFrameCalendario::Iniciar(const QDate &data)
{
    // On the first call the picker gets its date before the handler is attached, so setting it
    // cannot trigger a build; the month is built explicitly at the end.
    FramePainelMeses1->DefinirMes(data);
    FramePainelMeses1->aoMudarDePeriodo = [this](const QDate &dataInicial, const QDate &) {
        FramePainelMeses1MudouPeriodo(dataInicial);
    };
    MontaMes(data);
}

void TFrameCalendario::MontaMes(const QDate &data)
{
    // An invalid date leaves the shown month as it is. This also makes Atualizar do nothing before
    // a first month has been built.
    if (!data.isValid())
        return;
    // Set before the hooks and the painting, because PintaPainel compares each cell's month with
    // it.
    dataAtual_ = data;
    FramePainelMeses1->DefinirMes(data);
    if (aoMudarMes)
        aoMudarMes(data.month(), data.year());

    Panel1->SetCaption(TMesUtil::NomeMes(data.month()) + QStringLiteral(" de ") +
                       QString::number(data.year()));
    LabelHoje->SetCaption(QStringLiteral("Hoje: ") +
                          FormatDateTime(QStringLiteral("dd/mm/yyyy"), Date()));

    // dayOfWeek runs from 1 (Monday) to 7 (Sunday). 1 May 2024 is a Wednesday, so the grid starts
    // on Sunday 28 April. 1 September 2024 is itself a Sunday, so the grid starts a full week
    // earlier, on 25 August. At most 7 days precede the month, and 7 + 31 = 38 fits in the 42
    // cells.
    const QDate primeiro(data.year(), data.month(), 1);
    const QDate segunda = primeiro.addDays(1 - primeiro.dayOfWeek());
    QDate dia = segunda.addDays(-1);
    for (std::size_t i = 0; i < infos_.size(); ++i, dia = dia.addDays(1)) {
        TInfoPainel &info = infos_[i];
        // Clears what the cell held for the previous month; otherwise an old Feriado flag would
        // stay on a new date.
        info = TInfoPainel();
        info.Painel = paineis_[i];
        info.Data = dia;
        info.Domingo = dia.dayOfWeek() == 7;
        // Runs once the date and Sunday flag are filled in, so the owner can rely on them when it
        // sets Feriado, which the painting then reads.
        if (aoPintarDia)
            aoPintarDia(info);
        PintaPainel(info);
    }
}

void TFrameCalendario::Atualizar()
{
    MontaMes(dataAtual_);
}

void TFrameCalendario::PintaPainel(TInfoPainel &info)
{
    TPanel *painel = info.Painel;
    if (!painel)
        return;
    painel->SetCaption(QString::number(info.Data.day()));
    // Comparing the month number alone is enough, since 42 consecutive days cannot reach the same
    // month of another year.
    const bool outroMes = info.Data.month() != dataAtual_.month();
    // This case comes first, so a holiday that falls on a Sunday or in another month is drawn as
    // an inactive day.
    if (outroMes || info.Domingo) {
        painel->Font().SetColor(kCorDiaInativo);
        painel->SetColor(clWindow);
        painel->setCursor(Qt::ArrowCursor);
    } else {
        painel->setCursor(Qt::PointingHandCursor);
        painel->Font().SetColor(info.Feriado ? clYellow : clBlack);
        painel->SetColor(info.Feriado ? clNavy : clWindow);
    }
    // Both cases set the frame because panels are reused: without the second, the box around today
    // would stay on that panel in other months.
    if (info.Data == Date())
        painel->setFrameStyle(QFrame::Box | QFrame::Plain);
    else
        painel->setFrameStyle(QFrame::NoFrame);
}

void TFrameCalendario::PanelDiaClick(QObject *sender)
{
    const int indice = IndicePainel(sender);
    if (indice < 0)
        return;
    TInfoPainel &info = infos_[std::size_t(indice)];
    // Sundays are never working days; a day of another month belongs to another month's
    // holidays, which the owner has not loaded.
    if (info.Domingo || info.Data.month() != dataAtual_.month())
        return;
    if (aoClicarDia)
        aoClicarDia(info);
    // Repainted because the owner may have changed the flags in the hook, for example by switching
    // Feriado.
    PintaPainel(infos_[std::size_t(indice)]);
}

void TFrameCalendario::FramePainelMeses1MudouPeriodo(const QDate &dataInicial)
{
    // Keeps the current day of the month where the new month has it: from 31 January to February
    // 2023 gives min(31, 28) = 28. Going on to March then stays at 28. Without a current date, day
    // 1 is used.
    const int dia = qMin(dataAtual_.isValid() ? dataAtual_.day() : 1, dataInicial.daysInMonth());
    MontaMes(QDate(dataInicial.year(), dataInicial.month(), dia));
}
