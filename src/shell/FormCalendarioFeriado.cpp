/*
 * Shows a month calendar whose holiday marks and side list come from one dataset filtered to the
 * month on display. A change of month refills diasFeriado_ and the memo; painting a day then
 * consults that set without touching the dataset, and a click edits or inserts a row through a
 * modal dialog. The dataset belongs to a data module that can be shared with other screens, so
 * opening rereads it when nothing is pending and closing removes the filter.
 */
#include "shell/FormCalendarioFeriado.h"

#include "core/data/Conexao.h"
#include "core/forms/FormMens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "shell/DMFeriado.h"
#include "shell/FormFeriado.h"
#include "shell/FrameCalendario.h"
#include "shell/RegistroTelas.h"

#include <algorithm>
#include <memory>

QPointer<TFormCalendarioFeriado> FormCalendarioFeriado;

namespace {

const QString kDia = QStringLiteral("fer_dia");
const QString kMes = QStringLiteral("fer_mes");

} // namespace

TFormCalendarioFeriado::TFormCalendarioFeriado(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCalendarioFeriado"));
    SetCaption(QStringLiteral("Manutenção de Feriados"));
    SetKeyPreview(true);
    resize(832, 420);

    FrameCalendario1 = new TFrameCalendario(Cliente());
    FrameCalendario1->SetName(QStringLiteral("FrameCalendario1"));
    FrameCalendario1->move(4, 4);

    auto *labelFeriados = new TLabel(QStringLiteral("Feriados do mês"), Cliente());
    labelFeriados->SetName(QStringLiteral("LabelFeriados"));
    labelFeriados->SetBounds(552, 4, 270, 16);

    MemoFeriados = new TMemo(Cliente());
    MemoFeriados->SetName(QStringLiteral("MemoFeriados"));
    MemoFeriados->SetBounds(552, 24, 270, 344);
    MemoFeriados->SetReadOnly(true);
    MemoFeriados->SetScrollBars(ssVertical);
    MemoFeriados->SetTabStop(false);
}

TDMFeriado *TFormCalendarioFeriado::DM() const
{
    return dm_.data();
}

void TFormCalendarioFeriado::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    dm_ = DMFeriado;
    // Without a shared module the form creates one as its own child, which is then destroyed with
    // the form.
    if (!dm_)
        dm_ = new TDMFeriado(&dbvux(), this);

    try {
        TQuery &q = *dm_->QFeriado;
        // Another screen may have left it open: read it again unless changes are pending.
        if (q.Active() && q.State() == dsBrowse && !q.UpdatesPending())
            q.Close();
        if (!q.Active())
            q.Open();
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
    }

    // The callbacks are set before Iniciar, so a month change or a painting that it triggers
    // already reaches this form.
    FrameCalendario1->aoPintarDia = [this](TInfoPainel &info) { FrameCalendario1PintaDia(info); };
    FrameCalendario1->aoClicarDia = [this](TInfoPainel &info) { FrameCalendario1ClicaDia(info); };
    FrameCalendario1->aoMudarMes = [this](int mes, int ano) { FrameCalendario1MudaMes(mes, ano); };
    FrameCalendario1->Iniciar(Date());
}

void TFormCalendarioFeriado::FormClose(QObject *sender, TCloseAction &action)
{
    // The data module is shared: it is left without a pending row and without this screen's
    // filter.
    if (dm_ && dm_->QFeriado->Active()) {
        try {
            // Cancel comes first, so a row still in edit or insert is dropped before the filter is
            // switched off.
            dm_->QFeriado->Cancel();
            dm_->QFeriado->SetFiltered(false);
        } catch (const Exception &) {
            // Nothing pending can fail here; the screen closes anyway.
        }
    }
    TFormBase::FormClose(sender, action);
}

void TFormCalendarioFeriado::FrameCalendario1MudaMes(int mes, int ano)
{
    // The month is noted and the old days are dropped even when the dataset is closed, so no mark
    // of the previous month survives.
    mesFiltrado_ = mes;
    diasFeriado_.clear();
    MemoFeriados->Clear();
    if (!dm_ || !dm_->QFeriado->Active())
        return;
    TQuery &q = *dm_->QFeriado;
    try {
        // The filter is applied afresh, so rows changed since the last time are judged again.
        q.SetFiltered(false);
        // A fer_ano_inteiro of 0 stands for every year: for May 2024 the filter keeps the rows of
        // month '5' whose year is 0 or 2024.
        q.SetFilter(QStringLiteral(" (fer_mes = '%1') and (fer_ano_inteiro = 0 or "
                                   "fer_ano_inteiro = %2)")
                        .arg(mes)
                        .arg(ano));
        q.SetFiltered(true);

        QList<std::pair<int, QString>> linhas;
        for (q.First(); !q.Eof(); q.Next()) {
            const QString dia = q.FieldByName(kDia).AsString();
            bool ok = false;
            // A day that is not a number stays in the list, sorted first under 0, but marks
            // nothing in the calendar.
            const int numero = dia.trimmed().toInt(&ok);
            if (ok)
                diasFeriado_.insert(numero);
            linhas.append(
                {ok ? numero : 0, dia + QStringLiteral(" - ") +
                                      q.FieldByName(QStringLiteral("fer_desc")).AsString()});
        }
        q.First();
        // Sorting by number puts 2 before 10, which the text order of fer_dia would not; rows of
        // the same day keep the dataset's order.
        std::stable_sort(linhas.begin(), linhas.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        QStringList texto;
        for (const auto &linha : linhas)
            texto << linha.second;
        MemoFeriados->SetText(texto.join(QStringLiteral("\r\n")));
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
    }
}

void TFormCalendarioFeriado::FrameCalendario1PintaDia(TInfoPainel &info)
{
    // The set holds bare day numbers, so without the month test day 5 of a neighbouring month
    // would be marked too.
    if (info.Data.month() == mesFiltrado_ && diasFeriado_.contains(info.Data.day()))
        info.Feriado = true;
}

void TFormCalendarioFeriado::FrameCalendario1ClicaDia(TInfoPainel &info)
{
    if (!dm_ || !dm_->QFeriado->Active())
        return;
    TQuery &q = *dm_->QFeriado;
    const QString dia = QString::number(info.Data.day());
    const QString mes = QString::number(info.Data.month());
    try {
        // Day and month are compared as text without leading zeros, the same form the insert below
        // writes: 5 May is '5' and '5'.
        if (q.Locate(QStringLiteral("fer_dia;fer_mes"), VarArrayOf({Variant(dia), Variant(mes)}))) {
            q.Edit(); // a movable feast refuses
        } else {
            q.Insert();
            q.FieldByName(kDia).SetAsString(dia);
            q.FieldByName(kMes).SetAsString(mes);
            q.FieldByName(QStringLiteral("fer_fixo")).SetAsString(QStringLiteral("S"));
        }

        std::unique_ptr<TFormFeriado> form(CreateForm<TFormFeriado>(dm_.data()));
        form->LabelData->SetCaption(dia + QStringLiteral("/") + mes);
        const int ano = q.FieldByName(QStringLiteral("fer_ano_inteiro")).AsInteger();
        // A year above 0 ties the holiday to that year and is shown in the box; otherwise cbAno is
        // ticked and the box is left blank.
        if (ano > 0) {
            form->cbAno->SetChecked(false);
            form->EditAno->SetText(QString::number(ano));
        } else {
            form->cbAno->SetChecked(true);
            form->EditAno->Clear();
        }
        form->ShowModal();
        switch (form->Resultado) {
        case 0:
            info.Feriado = true;
            break;
        case 1:
            info.Feriado = false;
            break;
        default:
            // Any result other than 0 or 1 abandons the edit or insert opened above, so the next
            // click starts from a browsing dataset.
            q.Cancel();
            break;
        }
    } catch (const Exception &e) {
        if (q.Active())
            q.Cancel();
        MostraTextoExcecao(e);
    }
    FrameCalendario1->Atualizar();
}

void RegistrarTelasFeriado()
{
    RegistraTela(QStringLiteral("formferiados"), FormCalendarioFeriado);
}
