/*
 * Builds the backup window and runs one backup request at a time from its Executar button, copying
 * the service's log into a read-only memo. The constructor links the log callback to MostraLog
 * before any click can start a request. Two flags tie the click and the closing together:
 * executando_ marks a request in progress, and fecharAoTerminar_ tells the running click to close
 * the window once the service returns.
 */
#include "shell/FormBckUp.h"

#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"

#include <QVBoxLayout>

QPointer<TFormBckUp> FormBckUp;

TFormBckUp::TFormBckUp(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormBckUp"));
    SetCaption(QStringLiteral("Aplicativo de Backup"));
    resize(560, 400);

    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("Executar Backup"));
    AdicionaBarraTopo(PanelTitulo);

    ToolBar1 = CriaBarraBotoes(this);
    ToolBar1->SetButtonWidth(56);
    tbExecutar = AdicionaBotao(ToolBar1, QStringLiteral("tbExecutar"), QStringLiteral("&Executar"),
                               QStringLiteral("Executa Backup do Banco de Dados"), 1);
    ToolBar1->AddSeparator();
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    AdicionaBarraTopo(ToolBar1);

    auto *layout = new QVBoxLayout(Cliente());
    layout->setContentsMargins(0, 0, 0, 0);
    MemoLog = new TMemo(Cliente());
    MemoLog->SetName(QStringLiteral("MemoLog"));
    MemoLog->SetReadOnly(true);
    MemoLog->SetScrollBars(ssBoth);
    layout->addWidget(MemoLog);

    servico_.LogAlterado = [this](const QStringList &log) { MostraLog(log); };

    tbExecutar->OnClick = [this](QObject *s) { tbExecutarClick(s); };
    tbAjuda->OnClick = [this](QObject *s) { tbAjudaClick(s); };
    tbSair->OnClick = [this](QObject *s) { tbSairClick(s); };
}

TFormBckUp::~TFormBckUp() = default;

QString TFormBckUp::HostBackup()
{
    return dbvux().Params().Servername;
}

void TFormBckUp::MostraLog(const QStringList &log)
{
    // The service adds one line at a time or empties the log: append when it grew by one.
    TStrings &linhas = MemoLog->Lines();
    // With 3 lines shown and a log of 4, the last one is appended; an emptied log, or any other
    // difference in size, rewrites the whole memo.
    if (log.size() == linhas.Count() + 1 && !log.isEmpty())
        linhas.Add(log.last());
    else
        MemoLog->SetText(log.join(QStringLiteral("\r\n")));
}

void TFormBckUp::tbExecutarClick(QObject *)
{
    // Events are still handled while Executar waits, so a second click can arrive here and must
    // not start another request.
    if (executando_)
        return;
    const QString arquivo = TServicoBackup::ArquivoInicio(
        TServicoBackup::PastaInstalacao(dbvux(), Sessao.CodigoEmpresa));
    executando_ = true;
    tbExecutar->SetEnabled(false);
    TServicoBackup::TResultado resultado;
    try {
        resultado = servico_.Executar(arquivo, HostBackup());
    } catch (...) {
        // The flag and the button are restored before rethrowing, or the form would refuse both
        // another backup and its own closing.
        executando_ = false;
        tbExecutar->SetEnabled(true);
        throw;
    }
    executando_ = false;
    tbExecutar->SetEnabled(true);
    if (!resultado.Aviso.isEmpty())
        MostraMensagem(resultado.Aviso, MENS_ADVERTENCIA);
    // A close asked for during the request was turned down by FormClose; with executando_ now
    // false, this Close gets through to the base class.
    if (fecharAoTerminar_) {
        fecharAoTerminar_ = false;
        Close();
    }
}

void TFormBckUp::tbAjudaClick(QObject *) {}

void TFormBckUp::tbSairClick(QObject *)
{
    Close();
}

void TFormBckUp::FormClose(QObject *sender, TCloseAction &action)
{
    if (executando_) {
        // The request is on the stack of the click that runs it: end it there first.
        fecharAoTerminar_ = true;
        servico_.Cancelar();
        action = caNone;
        return;
    }
    TFormBase::FormClose(sender, action);
}
