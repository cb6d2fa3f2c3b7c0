/*
 * Lets the user pick a month and holds the period as two dates, the first and last day of that
 * month. DefinirMes sets both dates from a given day, while the click handlers shift them through
 * MoveMeses, refresh the display with MostraMes and report through MudouPeriodo. Month buttons are
 * looked up by the names the constructor gives them, sb1 to sb12, so a renamed button would no
 * longer be found.
 */
#include "core/controls/FramePainelMeses.h"

#include "platform/rtl/DateUtils.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"

namespace {

const char *const Abreviaturas[12] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                      "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
const char *const Nomes[12] = {"Janeiro",  "Fevereiro", "Março",    "Abril",
                               "Maio",     "Junho",     "Julho",    "Agosto",
                               "Setembro", "Outubro",   "Novembro", "Dezembro"};

QDate UltimoDia(const QDate &data)
{
    // The day count depends on the year: a day in February 2024 gives 29/02/2024, one in February
    // 2023 gives 28/02/2023.
    return QDate(data.year(), data.month(), data.daysInMonth());
}

TSpeedButton *Navegacao(QWidget *parent, const char *nome, const char *legenda, const char *dica,
                        int left)
{
    auto *botao = new TSpeedButton(parent);
    botao->SetName(QString::fromLatin1(nome));
    botao->SetCaption(QString::fromLatin1(legenda));
    botao->SetHint(QString::fromUtf8(dica));
    botao->SetFlat(true);
    botao->SetBounds(left, 0, 24, 22);
    return botao;
}

} // namespace

TFramePainelMeses::TFramePainelMeses(QWidget *parent) : TFrame(parent)
{
    SetName(QStringLiteral("FramePainelMeses"));
    resize(560, 48);

    sbAntAno = Navegacao(this, "sbAntAno", "<<", "Ano Anterior", 0);
    lbAno = new TLabel(this);
    lbAno->SetName(QStringLiteral("lbAno"));
    lbAno->SetAlignment(taCenter);
    lbAno->SetBounds(26, 3, 48, 16);
    sbProxAno = Navegacao(this, "sbProxAno", ">>", "Próximo Ano", 76);
    sbAntMes = Navegacao(this, "sbAntMes", "<<", "Mês Anterior", 0);
    sbAntMes->SetBounds(0, 24, 24, 22);
    sbProxMes = Navegacao(this, "sbProxMes", ">>", "Próximo Mês", 0);

    // Addresses of the member pointers, so that the loop can fill sb1 to sb12 by index.
    TSpeedButton **botoes[12] = {&sb1, &sb2, &sb3, &sb4,  &sb5,  &sb6,
                                 &sb7, &sb8, &sb9, &sb10, &sb11, &sb12};
    for (int i = 0; i < 12; ++i) {
        auto *botao = new TSpeedButton(this);
        botao->SetName(QStringLiteral("sb%1").arg(i + 1));
        botao->SetCaption(QString::fromLatin1(Abreviaturas[i]));
        botao->SetHint(QString::fromUtf8(Nomes[i]));
        // The tag is the month number, which sbMesClick reads back to know which button was
        // pressed.
        botao->SetTag(i + 1);
        // Buttons sharing a non-zero group release one another, which keeps a single month down.
        botao->SetGroupIndex(1);
        botao->SetFlat(true);
        // A step of 40 pixels with a width of 38 leaves a gap of 2: March (i = 2) starts at 106.
        botao->SetBounds(26 + i * 40, 24, 38, 22);
        botao->OnClick = [this](QObject *sender) { sbMesClick(sender); };
        *botoes[i] = botao;
    }
    // Placed only now, right after the twelfth button, at 26 + 480 = 506.
    sbProxMes->SetBounds(26 + 12 * 40, 24, 24, 22);

    sbAntMes->OnClick = [this](QObject *sender) { sbAntMesClick(sender); };
    sbProxMes->OnClick = [this](QObject *sender) { sbProxMesClick(sender); };
    sbAntAno->OnClick = [this](QObject *sender) { sbAntAnoClick(sender); };
    sbProxAno->OnClick = [this](QObject *sender) { sbProxAnoClick(sender); };

    // Must come last, because MostraMes uses the label and the month buttons created above.
    DefinirMes(Date());
}

TSpeedButton *TFramePainelMeses::BotaoMes(int mes) const
{
    // The result is null when no component has that name; Habilitar relies on months 1 to 12 being
    // found and does not check.
    return qobject_cast<TSpeedButton *>(FindComponent(QStringLiteral("sb%1").arg(mes)));
}

void TFramePainelMeses::DefinirMes(const QDate &data)
{
    // An invalid date leaves the current period as it was.
    if (!data.isValid())
        return;
    dataInicial_ = QDate(data.year(), data.month(), 1);
    dataFinal_ = UltimoDia(data);
    MostraMes();
}

void TFramePainelMeses::Habilitar(bool habilitado)
{
    lbAno->SetEnabled(habilitado);
    for (int mes = 1; mes <= 12; ++mes)
        BotaoMes(mes)->SetEnabled(habilitado);
    for (TSpeedButton *botao : {sbAntAno, sbProxAno, sbAntMes, sbProxMes})
        botao->SetEnabled(habilitado);
}

void TFramePainelMeses::MoveMeses(int meses)
{
    dataInicial_ = IncMonth(dataInicial_, meses);
    // The end of the month is worked out again after the move: 28/02 plus one month is 28/03,
    // which becomes 31/03. The initial date needs no such step, as day 1 exists in every month.
    dataFinal_ = UltimoDia(IncMonth(dataFinal_, meses));
}

void TFramePainelMeses::MostraMes()
{
    if (TSpeedButton *botao = BotaoMes(dataInicial_.month()))
        botao->SetDown(true);
    lbAno->SetCaption(QString::number(dataInicial_.year()));
}

void TFramePainelMeses::MudouPeriodo()
{
    if (aoMudarDePeriodo)
        aoMudarDePeriodo(dataInicial_, dataFinal_);
}

void TFramePainelMeses::sbMesClick(QObject *sender)
{
    const TComponent *botao = ComponentOf(sender);
    if (!botao)
        return;
    // Moving by the difference keeps the year: with May shown, the March button moves 3 - 5 = -2
    // months. A difference of 0 changes nothing but still reports the period.
    MoveMeses(int(botao->Tag()) - dataInicial_.month());
    MostraMes();
    // Called after the dates and the display are updated, so the callback can already read the new
    // period from the frame.
    MudouPeriodo();
}

void TFramePainelMeses::sbAntMesClick(QObject *)
{
    MoveMeses(-1);
    MostraMes();
    MudouPeriodo();
}

void TFramePainelMeses::sbProxMesClick(QObject *)
{
    MoveMeses(1);
    MostraMes();
    MudouPeriodo();
}

void TFramePainelMeses::sbAntAnoClick(QObject *)
{
    // A year is moved as 12 months, so the month stays and its last day is recalculated: February
    // 2024 ends on the 29th, February 2023 on the 28th.
    MoveMeses(-12);
    MostraMes();
    MudouPeriodo();
}

void TFramePainelMeses::sbProxAnoClick(QObject *)
{
    MoveMeses(12);
    MostraMes();
    MudouPeriodo();
}
