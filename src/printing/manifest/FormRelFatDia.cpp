/*
 * Asks for an invoicing period and hands it to the daily billing print. The constructor builds the
 * whole screen in code and ties the buttons to their handlers, and each showing puts the current
 * date in both pickers. The print button locks the screen, checks the order of the two dates and
 * calls ImprimeRelatorioFaturamentoDiario, which asks for the printer and does the rest. The
 * global FormRelFatDia is emptied when the form it points at is destroyed.
 */
#include "printing/manifest/FormRelFatDia.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/system/Ajuda.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "printing/manifest/RelatorioFaturamentoDiario.h"

#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFormRelFatDia> FormRelFatDia;

TFormRelFatDia::TFormRelFatDia(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormRelFatDia"));
    SetCaption(QStringLiteral("Imprimir Relatório de Faturamento Diário"));
    SetKeyPreview(true);
    resize(420, 190);
    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = CriaBarraBotoes(Cliente());
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprime os Romaneios de Entrega"), 5);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    v->addWidget(ToolBar1);

    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    TabSheet1 = PageControl1->AddPage(QStringLiteral("Imprimir"));
    TabSheet1->SetName(QStringLiteral("TabSheet1"));
    v->addWidget(PageControl1, 1);
    auto *grade = new QGridLayout(TabSheet1);
    Label1 = new TLabel(QStringLiteral("Período (Data do Faturamento)"), TabSheet1);
    Label1->SetName(QStringLiteral("Label1"));
    grade->addWidget(Label1, 0, 0, 1, 3);
    Dinicio = new TDateTimePicker(TabSheet1);
    Dinicio->SetName(QStringLiteral("Dinicio"));
    Dinicio->SetFormat(QStringLiteral("dd/MM/yyyy"));
    grade->addWidget(Dinicio, 1, 0);
    Label2 = new TLabel(QStringLiteral("a"), TabSheet1);
    Label2->SetName(QStringLiteral("Label2"));
    grade->addWidget(Label2, 1, 1);
    Dfim = new TDateTimePicker(TabSheet1);
    Dfim->SetName(QStringLiteral("Dfim"));
    Dfim->SetFormat(QStringLiteral("dd/MM/yyyy"));
    grade->addWidget(Dfim, 1, 2);
    // The empty third row takes the spare height, which keeps the label and the pickers together
    // at the top.
    grade->setRowStretch(2, 1);

    for (TDateTimePicker *data : {Dinicio, Dfim}) {
        data->OnEnter = [](QObject *s) { DestacaControle(s); };
        data->OnExit = [](QObject *s) { RestauraCorControle(s); };
    }
    tbImprimir->OnClick = {this, &TFormRelFatDia::tbImprimirClick};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(ContextoAjuda); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
}

void TFormRelFatDia::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // Read once for both pickers, so they can't start on different days around midnight. A period
    // typed earlier is replaced at each showing.
    const QDate hoje = DataHoraServidor().date();
    Dinicio->SetDate(hoje);
    Dfim->SetDate(hoje);
}

void TFormRelFatDia::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // The base handler is handed over as a callback instead of being called here; key is captured
    // by reference so that a change it makes reaches the caller.
    TrataTeclasCadastro(nullptr, key, ContextoAjuda, nullptr, this, [this, sender, &key, shift] {
        TFormBase::FormKeyDown(sender, key, shift);
    });
}

void TFormRelFatDia::FormKeyPress(QObject *sender, QChar &key)
{
    // The base handler goes first, so EnterComoTab gets the key as that handler left it.
    TFormBase::FormKeyPress(sender, key);
    EnterComoTab(this, key);
}

void TFormRelFatDia::FormDestroy(QObject *sender)
{
    TFormBase::FormDestroy(sender);
    // Another instance may have taken the global pointer; destroying this one must not clear it.
    if (FormRelFatDia == this)
        FormRelFatDia = nullptr;
}

void TFormRelFatDia::tbImprimirClick(QObject *)
{
    // The controls come back whatever the print did; its errors go on to the handler.
    struct THabilita
    {
        TFormRelFatDia *tela;
        void Define(bool ativo) const
        {
            tela->PageControl1->SetEnabled(ativo);
            tela->tbImprimir->SetEnabled(ativo);
            tela->tbSair->SetEnabled(ativo);
        }
        ~THabilita() { Define(true); }
    } habilita{this};
    // While the print runs the dates can't change and neither a second print nor the exit button
    // can be clicked; the help button stays enabled.
    habilita.Define(false);
    const QDate inicio = Dinicio->Date();
    const QDate fim = Dfim->Date();
    // Equal dates pass and give a one-day period. The early return also goes through the
    // destructor above, so the controls are enabled again.
    if (inicio > fim) {
        MostraMensagem(QStringLiteral("A data inicial deve ser anterior a data final."),
                       MENS_ADVERTENCIA);
        return;
    }
    ImprimeRelatorioFaturamentoDiario(inicio, fim);
}
