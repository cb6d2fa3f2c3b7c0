/*
 * Builds the window that drives one CT-e through TServicoCTe and shows what the service reports.
 * The handlers for generating, printing, consulting, cancelling and sending pass their steps to
 * Executa, which prepares the service's list, runs them and turns a failure into a log line. The
 * service answers through OnMensagem, so its messages and the caught exceptions end in the same
 * RichEdit1. CodigoCTe has to be set before a command runs, since it is read at that moment and
 * not at construction.
 */
#include "transport/cte/FormCTeSefaz.h"

#include "transport/cte/FormCTeConfig.h"
#include "transport/cte/ServicoCTe.h"

#include "core/forms/LogSefaz.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

#include <QHBoxLayout>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

TBitBtn *BotaoCTe(QWidget *pai, const char *nome, const QString &texto)
{
    auto *b = new TBitBtn(pai);
    b->SetName(QString::fromLatin1(nome));
    b->SetCaption(texto);
    return b;
}

} // namespace

TFormCTeSefaz::TFormCTeSefaz(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormCTeSefaz"));
    SetCaption(QStringLiteral("CT- e [v16.08.24.01]"));
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    resize(760, 480);

    auto *v = new QVBoxLayout(this);
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    v->addWidget(RichEdit1, 1);
    auto *barra = new QHBoxLayout();
    bbConfig = BotaoCTe(this, "bbConfig", QStringLiteral("&Config."));
    bbGerarXml = BotaoCTe(this, "bbGerarXml", QStringLiteral("&Gerar XML"));
    bbImprimir = BotaoCTe(this, "bbImprimir", QStringLiteral("&Imprimir"));
    bbCancelar = BotaoCTe(this, "bbCancelar", QStringLiteral("&Cancelar"));
    bbConsultar = BotaoCTe(this, "bbConsultar", QStringLiteral("&Consultar"));
    bbEnviar = BotaoCTe(this, "bbEnviar", QStringLiteral("&Enviar"));
    bbFechar = BotaoCTe(this, "bbFechar", QStringLiteral("&Fechar"));
    barra->addWidget(bbConfig);
    barra->addStretch(1);
    for (TBitBtn *b : {bbGerarXml, bbImprimir, bbCancelar, bbConsultar, bbEnviar, bbFechar})
        barra->addWidget(b);
    v->addLayout(barra);

    bbConfig->OnClick = {this, &TFormCTeSefaz::bbConfigClick};
    bbGerarXml->OnClick = {this, &TFormCTeSefaz::bbGerarXmlClick};
    bbImprimir->OnClick = {this, &TFormCTeSefaz::bbImprimirClick};
    bbCancelar->OnClick = {this, &TFormCTeSefaz::bbCancelarClick};
    bbConsultar->OnClick = {this, &TFormCTeSefaz::bbConsultarClick};
    bbEnviar->OnClick = {this, &TFormCTeSefaz::bbEnviarClick};
    bbFechar->OnClick = [this](QObject *) {
        if (IsModal())
            SetModalResult(mrCancel);
        else
            Close();
    };
    OnKeyDown = [this](QObject *, int &key, TShiftState) {
        if (key != VK_ESCAPE)
            return;
        key = 0;
        bbFechar->Click();
    };

    RichEdit1->clear();
    servico_ = std::make_unique<TServicoCTe>();
    // Connected before the configuration is read: without a listener TServicoCTe::Mensagem throws
    // its errors, and a company with no configuration would make this constructor fail instead of
    // showing a line in the log.
    servico_->OnMensagem = [this](const QString &m, int tipo) { RegistraMensagem(m, tipo); };
    servico_->LerConfiguracao();
    HabilitaBotoes(true);
}

TFormCTeSefaz::~TFormCTeSefaz() = default;

void TFormCTeSefaz::RegistraMensagem(const QString &mensagem, int tipo)
{
    RegistraLinhaLogSefaz(RichEdit1, this, mensagem, tipo);
}

void TFormCTeSefaz::HabilitaBotoes(bool habilitar)
{
    for (TBitBtn *b :
         {bbConfig, bbGerarXml, bbImprimir, bbCancelar, bbConsultar, bbEnviar, bbFechar})
        b->SetEnabled(habilitar);
}

void TFormCTeSefaz::Executa(bool adicionar, const std::function<void()> &passos)
{
    HabilitaBotoes(false);
    RichEdit1->clear();
    try {
        if (DuranteComando)
            DuranteComando();
        // The list outlives a command, so it is emptied first; otherwise a CT-e added by the
        // previous command would be taken again.
        servico_->LimparLista();
        if (adicionar)
            servico_->AdicionarCTe(CodigoCTe);
        passos();
    } catch (const std::exception &e) {
        RegistraMensagem(MensagemExcecao(e), 1);
    }
    HabilitaBotoes(true);
}

void TFormCTeSefaz::bbConfigClick(QObject *)
{
    {
        TFormCTeConfig config(this);
        config.ShowModal();
    }
    // Done whatever the dialog returned, so the log keeps only the messages of the new reading.
    RichEdit1->clear();
    servico_->LerConfiguracao();
}

void TFormCTeSefaz::bbGerarXmlClick(QObject *)
{
    Executa(true, [this] { servico_->Gerar(); });
}

void TFormCTeSefaz::bbImprimirClick(QObject *)
{
    Executa(true, [this] { servico_->Imprimir(); });
}

void TFormCTeSefaz::bbConsultarClick(QObject *)
{
    Executa(true, [this] { servico_->Consultar(); });
}

void TFormCTeSefaz::bbCancelarClick(QObject *)
{
    QString justificativa;
    if (!InputQuery(QStringLiteral("Justificativa"),
                    QStringLiteral("Informe a Justificativa para cancelamento"), justificativa))
        return;
    // The code goes straight to Cancelar, so the list stays empty here. Giving up the question
    // returns before Executa and leaves the log as it was.
    Executa(false, [this, justificativa] { servico_->Cancelar(CodigoCTe, justificativa); });
}

void TFormCTeSefaz::bbEnviarClick(QObject *)
{
    // Both steps share one run: if Enviar throws, Consultar is skipped and the log gets one line
    // for the failure.
    Executa(true, [this] {
        servico_->Enviar();
        servico_->Consultar();
    });
    // Executa has already caught the failure of a sending, so the log is saved after an
    // unsuccessful one too. The saving needs its own try because it runs outside Executa.
    try {
        GravaLogSefazDoDia(RichEdit1);
    } catch (const std::exception &e) {
        RegistraMensagem(MensagemExcecao(e), 1);
    }
}
