/*
 * Runs the electronic invoice commands for one service note and shows their progress in a
 * read-only log. The four command buttons go through Executa, which passes the note's code to the
 * service and turns exceptions into log lines, so the handlers need no error handling of their
 * own. Sending and generating the XML bill the note first, through Fatura. The log on screen is
 * emptied at each command, and only sending also saves it to disk.
 */
#include "invoicing/service_notes/FormPVServSefaz.h"
#include "invoicing/nfe/ServicoPVServNFe.h"
#include "invoicing/service_notes/ServicoPVServ.h"

#include "core/data/ControleTransacao.h"
#include "core/forms/LogSefaz.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keys.h"

#include <QHBoxLayout>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

TBitBtn *BotaoSefaz(QWidget *pai, const char *nome, const QString &texto)
{
    auto *b = new TBitBtn(pai);
    b->SetName(QString::fromLatin1(nome));
    b->SetCaption(texto);
    return b;
}

} // namespace

TFormPVServSefaz::TFormPVServSefaz(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormPVServSefaz"));
    SetCaption(QStringLiteral("NF - e"));
    resize(760, 480);
    SetKeyPreview(true);

    auto *v = new QVBoxLayout(this);
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    v->addWidget(RichEdit1, 1);
    auto *barra = new QHBoxLayout();
    bbEnviar = BotaoSefaz(this, "bbEnviar", QStringLiteral("&Enviar"));
    bbGerarXml = BotaoSefaz(this, "bbGerarXml", QStringLiteral("&Gerar XML"));
    bbImprimir = BotaoSefaz(this, "bbImprimir", QStringLiteral("&Imprimir"));
    bbConsultar = BotaoSefaz(this, "bbConsultar", QStringLiteral("&Consultar"));
    bbFechar = BotaoSefaz(this, "bbFechar", QStringLiteral("&Fechar"));
    for (TBitBtn *b : {bbEnviar, bbGerarXml, bbImprimir, bbConsultar})
        barra->addWidget(b);
    barra->addStretch(1);
    barra->addWidget(bbFechar);
    v->addLayout(barra);

    bbEnviar->OnClick = {this, &TFormPVServSefaz::bbEnviarClick};
    bbGerarXml->OnClick = {this, &TFormPVServSefaz::bbGerarXmlClick};
    bbImprimir->OnClick = {this, &TFormPVServSefaz::bbImprimirClick};
    bbConsultar->OnClick = {this, &TFormPVServSefaz::bbConsultarClick};
    bbFechar->OnClick = [this](QObject *) {
        if (IsModal())
            SetModalResult(mrCancel);
        else
            Close();
    };
    // Esc presses the button instead of closing by itself, so both ways share one path.
    OnKeyDown = [this](QObject *, int &key, TShiftState) {
        if (key != VK_ESCAPE)
            return;
        key = 0;
        bbFechar->Click();
    };

    RichEdit1->clear();
    servico_ = std::make_unique<TServicoPVServNFe>();
    // Connected before ConfigurarComponente, so that messages raised while configuring already
    // reach the log; RichEdit1 must exist by then.
    servico_->OnMensagem = [this](const QString &m, int tipo) { RegistraMensagemSefaz(m, tipo); };
    // A refused configuration does not keep the dialog from opening: the buttons are enabled all
    // the same, and the next command clears the line from the log.
    try {
        servico_->ConfigurarComponente();
    } catch (const std::exception &e) {
        RegistraMensagemSefaz(MensagemExcecao(e), 1);
    }
    HabilitaBotoes(true);
}

TFormPVServSefaz::~TFormPVServSefaz() = default;

QString TFormPVServSefaz::ArquivoLogDoDia()
{
    return ArquivoLogSefazDoDia();
}

void TFormPVServSefaz::RegistraMensagemSefaz(const QString &mensagem, int tipo)
{
    RegistraLinhaLogSefaz(RichEdit1, this, mensagem, tipo);
}

void TFormPVServSefaz::HabilitaBotoes(bool habilitar)
{
    for (TBitBtn *b : {bbEnviar, bbGerarXml, bbImprimir, bbConsultar, bbFechar})
        b->SetEnabled(habilitar);
}

void TFormPVServSefaz::Executa(const std::function<void()> &passos)
{
    HabilitaBotoes(false);
    RichEdit1->clear();
    try {
        if (DuranteComando)
            DuranteComando();
        // Copied at each command because the caller sets CodigoServico only after the constructor
        // has created the service.
        servico_->CodigoServico = CodigoServico;
        passos();
    } catch (const std::exception &e) {
        RegistraMensagemSefaz(MensagemExcecao(e), 1);
    }
    HabilitaBotoes(true);
}

void TFormPVServSefaz::Fatura()
{
    // The billing commits its own work (no transaction encloses the command): a note billed
    // whose send fails stays billed and can be sent again.
    TEscopoTransacao transacao(this);
    // When billing throws, Confirmar is not reached and the exception goes up to Executa, so the
    // step after Fatura is not tried.
    TServicoPVServFaturar(CodigoServico).Executar();
    transacao.Confirmar();
}

void TFormPVServSefaz::bbEnviarClick(QObject *)
{
    Executa([this] {
        Fatura();
        servico_->Enviar();
    });
    // Placed after Executa, which has by then caught and logged a failure, so the red line is in
    // the saved file too.
    GravaLog();
}

// Generating the XML bills the note as sending does, but leaves the day's log file as it was.
void TFormPVServSefaz::bbGerarXmlClick(QObject *)
{
    Executa([this] {
        Fatura();
        servico_->GerarXML();
    });
}

void TFormPVServSefaz::bbImprimirClick(QObject *)
{
    Executa([this] { servico_->Imprimir(); });
}

void TFormPVServSefaz::bbConsultarClick(QObject *)
{
    Executa([this] { servico_->ConsultarSituacao(); });
}

void TFormPVServSefaz::GravaLog()
{
    GravaLogSefazDoDia(RichEdit1);
}
