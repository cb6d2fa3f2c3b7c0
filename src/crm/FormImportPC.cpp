/*
 * Runs one import request at a time against a line-based TCP service and shows the reply in a
 * memo. The execute button reads the host from the company's configuration, connects, sends the
 * two lines that LinhasPedido gives for the chosen radio item and collects lines up to the end
 * marker. Since user input is processed during the exchange, executando_ guards against a second
 * start and tells the key handler when Esc means cancel. Network errors end up as one message,
 * shown after the screen is usable again.
 */
#include "crm/FormImportPC.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "platform/net/NetError.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"

#include <QVBoxLayout>

QPointer<TFormImportPC> FormImportPC;

// Maps the radio index to a command line and a code line. Index 2 gives ImportarPreco2 with 69 and
// index 3 the same command with 73. Index 0, and also -1 or anything above 4, takes the default
// branch and asks for the client import.
QStringList TFormImportPC::LinhasPedido(int opcao)
{
    switch (opcao) {
    case 1:
        return {QStringLiteral("ImportarProduto"), QStringLiteral("69")};
    case 2:
        return {QStringLiteral("ImportarPreco2"), QStringLiteral("69")};
    case 3:
        return {QStringLiteral("ImportarPreco2"), QStringLiteral("73")};
    case 4:
        return {QStringLiteral("ImportarEstoque"), QStringLiteral("69")};
    default:
        return {QStringLiteral("ImportarCliente"), QStringLiteral("69")};
    }
}

TFormImportPC::TFormImportPC(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormImportPC"));
    SetCaption(QStringLiteral("Importadora PC"));
    resize(520, 420);
    ToolBar1 = CriaBarraBotoes(this);
    tbExecutar = AdicionaBotao(ToolBar1, QStringLiteral("tbExecutar"), QStringLiteral("&Executar"),
                               QStringLiteral("Executar"), 4);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    AdicionaBarraTopo(ToolBar1);
    AdicionaBarraTopo(CriaPainelTitulo(this, QStringLiteral("IMPORTADORA PC")));

    auto *coluna = new QVBoxLayout(Cliente());
    RGOpcao = new TRadioGroup(Cliente());
    RGOpcao->setObjectName(QStringLiteral("RGOpcao"));
    // The order of these items is what LinhasPedido switches on; moving or inserting one means
    // changing its cases too.
    RGOpcao->Items().SetText(
        Txt("Cliente 69/73\nProduto 69/73\nPreço 69\nPreço 73\nEstoque 69/73"));
    RGOpcao->SetItemIndex(0);
    coluna->addWidget(RGOpcao);
    Memo1 = new TMemo(Cliente());
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->SetReadOnly(true);
    Memo1->SetScrollBars(ssBoth);
    coluna->addWidget(Memo1, 1);

    ClienteTCP.SetPort(Porta);
    // Esc reaches the screen while the service works.
    ClienteTCP.SetProcessUserInput(true);
    tbExecutar->OnClick = {this, &TFormImportPC::tbExecutarClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
}

TFormImportPC::~TFormImportPC()
{
    // Members are destroyed after this body, so the client still exists when it is cancelled.
    ClienteTCP.Cancel();
}

void TFormImportPC::tbExecutarClick(QObject *)
{
    // A disabled button does not stop a direct call, so the flag is tested as well.
    if (executando_)
        return;
    const QString host =
        VarToStr(RetornaValorSQL(QStringLiteral("select conf_importpc_host from conf where "
                                                "confempparcod=:0"),
                                 Variant(Sessao.CodigoEmpresa)))
            .trimmed();
    if (host.isEmpty()) {
        MostraMensagem(Txt("Informe o endereço do serviço de importação na configuração."),
                       MENS_ADVERTENCIA);
        return;
    }
    // Cleared only after the host check, so a missing address leaves the previous answer on
    // display.
    Memo1->Lines().Clear();
    Memo1->Lines().Add(QStringLiteral("Conectando..."));
    executando_ = true;
    tbExecutar->SetEnabled(false);
    QString falha;
    try {
        try {
            ClienteTCP.Connect(host, ClienteTCP.Port());
        } catch (const ENetError &e) {
            // Only a failed or timed-out connection is reworded; a cancel during connecting goes
            // on unchanged to the outer handler.
            if (e.Kind() != ENetError::TKind::Connection && e.Kind() != ENetError::TKind::Timeout)
                throw;
            // Kind Invalid makes the outer handler show this text as it is. Left as Timeout, it
            // would read as a service that did not respond.
            throw ENetError(Txt("Não foi possível conectar ao serviço de importação em ") + host +
                                u':' + QString::number(ClienteTCP.Port()) + u'.',
                            ENetError::TKind::Invalid);
        }
        Memo1->Lines().Clear();
        for (const QString &linha : LinhasPedido(RGOpcao->ItemIndex()))
            ClienteTCP.SendLine(linha);
        ClienteTCP.ReadLinesUntil(QStringLiteral("fim"), [this](const QString &linha) {
            if (!linha.isEmpty())
                Memo1->Lines().Add(linha);
        });
        ClienteTCP.Disconnect();
    } catch (const ENetError &e) {
        // The exception skipped the Disconnect above, so the connection is closed here too.
        ClienteTCP.Disconnect();
        switch (e.Kind()) {
        case ENetError::TKind::Canceled:
            falha = Txt("Importação cancelada.");
            break;
        case ENetError::TKind::Timeout:
            falha = Txt("O serviço de importação não respondeu.");
            break;
        case ENetError::TKind::Invalid:
            falha = e.Message();
            break;
        default:
            falha = Txt("A importação terminou sem a confirmação do serviço.");
        }
    }
    // Reached after success and after each network failure; the state is reset before the message
    // opens.
    executando_ = false;
    tbExecutar->SetEnabled(true);
    if (!falha.isEmpty())
        MostraMensagem(falha, MENS_ADVERTENCIA);
}

void TFormImportPC::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE && executando_) {
        ClienteTCP.Cancel();
        // Zeroing the key marks it as used, and the return keeps the base form from handling the
        // same Esc.
        key = 0;
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}
