#include "pos/FormCaixaBalcaoRecebTEF.h"

// The counter receipt's "Progresso" page: the NF-e of the invoice just made issued here, its
// send panel and what the NF-e module reports to the screen; and "3-&Cupom Fiscal", the order
// handed to the counter order terminal over its line exchange.

#include "core/controls/Navegador.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "invoicing/nfe/DMNFe.h"
#include "platform/db/TQuery.h"
#include "platform/net/LineClient.h"
#include "platform/net/NetError.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/system/IniFile.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "pos/SQLRecebimentoBalcao.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTextBlockFormat>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

void TFormCaixaBalcaoRecebTEF::ProcessaNFe(const std::function<bool(TDataSet &)> &operacao)
{
    WebProgresso->clear();
    // A setting the module lacks is told before anything is generated; the invoice stays
    // billed and the panel lets the cashier send once the setting is completed.
    QString falha = dmNFe_->FalhaConfiguracao();
    if (!falha.isEmpty()) {
        // The setting may have been completed since the screen opened.
        dmNFe_->CarregarConfiguracao();
        falha = dmNFe_->FalhaConfiguracao();
    }
    if (!falha.isEmpty()) {
        PanelEnvioNFe->SetVisible(true);
        MostraMensagem(falha, MENS_ADVERTENCIA);
        return;
    }
    TQuery nota(&dbvux());
    // The module writes the key and the protocol it gets back into the row: they live in the
    // cache only, the database rows are the module's own writes.
    nota.SetCachedUpdates(true);
    nota.SQL().SetText(SQLNotaEmissaoRecebimento());
    nota.Params().SetValues(VarArrayOf({NotaFiscal(), Sessao.CodigoEmpresa}));
    nota.Open();
    if (!dmNFe_->GerarNFe(nota, 0, false, QDateTime(), QString()) || !operacao(nota)) {
        PanelEnvioNFe->SetVisible(true);
        return;
    }
    const QString protocolo =
        RetornaValorSQL(SQLProtocoloNotaRecebimento(), VarArrayOf({NotaFiscal()})).AsString();
    if (protocolo.trimmed().isEmpty()) {
        PanelEnvioNFe->SetVisible(true);
        return;
    }
    PanelEnvioNFe->SetVisible(false);
    MudaPagina(TabRecebimento);
}

void TFormCaixaBalcaoRecebTEF::EmitirNFe()
{
    ProcessaNFe([this](TDataSet &nota) {
        return dmNFe_->EnviarNFe(nota, 0, false, QDateTime(), QString());
    });
}

void TFormCaixaBalcaoRecebTEF::ConsultarNFe()
{
    ProcessaNFe([this](TDataSet &nota) { return dmNFe_->ConsultarSituacaoNFe(nota); });
}

bool TFormCaixaBalcaoRecebTEF::PainelEnvioNFeVisivel() const
{
    return PanelEnvioNFe->Visible();
}

void TFormCaixaBalcaoRecebTEF::bbNFEProximoClick(QObject *)
{
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja pular essa etapa?\r\nEssa nota "
                                      "ainda precisa ser enviada ou consultada."),
                       MENS_CONFIRMACAO) == mrYes)
        ExecutaBotao([this] { MudaPagina(TabRecebimento); });
}

void TFormCaixaBalcaoRecebTEF::bbCancelar2Click(QObject *)
{
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja cancelar essa ação?\r\nEssa nota "
                                      "ainda precisa ser enviada, consultada ou cancelada."),
                       MENS_CONFIRMACAO) == mrYes)
        Close();
}

// ---- The progress log ----

void TFormCaixaBalcaoRecebTEF::AdicionaLinhaProgresso(const QString &texto)
{
    // Each line is appended, never the whole log reloaded; the authority's and the module's
    // texts are inserted as plain text, whatever markup or entities they hold, and in the
    // default format (not the colour of a result block before them). One pass of the event
    // loop per line shows it (and the scroll of the line before) in one paint.
    QTextCursor cursor(WebProgresso->document());
    cursor.movePosition(QTextCursor::End);
    if (!WebProgresso->document()->isEmpty())
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QString linhas = texto;
    linhas.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    cursor.insertText(linhas, QTextCharFormat());
    QCoreApplication::processEvents();
    RolaNavegadorFim(WebProgresso);
}

void TFormCaixaBalcaoRecebTEF::AdicionaBlocoResultado(const QString &situacao,
                                                      const QStringList &linhas)
{
    const QString cor = situacao == QStringLiteral("confirmada") ? QStringLiteral("green")
                        : situacao == QStringLiteral("denegada") ? QStringLiteral("#FF9933")
                                                                 : QStringLiteral("red");
    QStringList escapadas;
    for (const QString &l : linhas)
        escapadas << l.toHtmlEscaped().replace(u' ', QStringLiteral("&nbsp;"));
    QCoreApplication::processEvents();
    WebProgresso->append(QStringLiteral("<font color = '") + cor + QStringLiteral("'><p>") +
                         escapadas.join(QStringLiteral("<br>")) + QStringLiteral("</p></font>"));
    RolaNavegadorFim(WebProgresso);
}

// ---- What the NF-e module reports ----

int TFormCaixaBalcaoRecebTEF::Mensagem(const QString &texto, int botoes, int situacao)
{
    // The question whether to generate is this screen's own choice; the count is not shown.
    if (situacao == 6)
        return mrYes;
    if (situacao == 7)
        return 0;
    return MostraMensagem(texto, botoes);
}

void TFormCaixaBalcaoRecebTEF::Informar(const QString &texto)
{
    AdicionaLinhaProgresso(texto);
}

void TFormCaixaBalcaoRecebTEF::SelecionarNota(const QString &) {}

void TFormCaixaBalcaoRecebTEF::Progresso(const QString &texto)
{
    AdicionaLinhaProgresso(texto);
}

void TFormCaixaBalcaoRecebTEF::ResultadoDPEC(const QString &, const QString &, const QString &,
                                             const QString &)
{
}

void TFormCaixaBalcaoRecebTEF::ResultadoEnvio(const QString &numero, const QString &chave,
                                              const QString &status, const QString &motivo, int)
{
    AdicionaBlocoResultado(status, {QStringLiteral("      Numero :") + numero,
                                    QStringLiteral("      Chave  :") + chave,
                                    QStringLiteral("      Status :") + status,
                                    QStringLiteral("      Motivo :") + motivo});
}

void TFormCaixaBalcaoRecebTEF::RegistrarLog(const QString &texto)
{
    AdicionaLinhaProgresso(texto);
}

void TFormCaixaBalcaoRecebTEF::ResultadoConsulta(const QString &numero, const QString &chave,
                                                 const QString &status, const QString &motivo,
                                                 const QString &, const QString &, const QString &)
{
    AdicionaBlocoResultado(status, {QStringLiteral("      Numero   :") + numero,
                                    QStringLiteral("      Chave    :") + chave,
                                    QStringLiteral("      Status   :") + status,
                                    QStringLiteral("      Motivo   :") + motivo});
}

// ---- The counter order terminal ----

void TFormCaixaBalcaoRecebTEF::bbECFClick(QObject *)
{
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja imprimir Cupom Fiscal?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    ExecutaBotao([this] {
        // Host and port are checked before the order is marked: a hand-over that cannot even
        // start leaves the order in the cashier's list.
        bool portaOk = false;
        EditPorta->Text().trimmed().toInt(&portaOk);
        if (EditHost->Text().trimmed().isEmpty() || !portaOk)
            throw Exception(
                QStringLiteral("Informe o endereço e a porta do PDV em Configurações ECF."));
        const Variant params = VarArrayOf({pedido_.Pedido, pedido_.Empresa});
        const Variant anterior = RetornaValorSQL(
            QStringLiteral("select pvopnfcod from pv where pvcod = :0 and pvempparcod = :1"),
            params);
        ExecutaSQL(SQLPedidoParaPDV(),
                   VarArrayOf({OperacaoCupom, pedido_.Pedido, pedido_.Empresa}));
        EditOpnf->SetText(QString::number(OperacaoCupom));
        try {
            TAguardeEscopo aguarde;
            EnviaPedidoPDV();
        } catch (const ENetError &e) {
            if (e.Kind() == ENetError::TKind::Connection && !conectado_) {
                ExecutaSQL(SQLPedidoDeVoltaDoPDV(),
                           VarArrayOf({anterior, pedido_.Pedido, pedido_.Empresa}));
                MostraMensagem(
                    QStringLiteral("Não foi possível conectar ao PDV. O pedido voltou para o "
                                   "caixa."),
                    MENS_ADVERTENCIA);
            } else {
                MostraMensagem(e.Message(), MENS_ADVERTENCIA);
            }
        } catch (const Exception &e) {
            MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        }
        if (pedido_.AtualizarLista)
            pedido_.AtualizarLista();
        Close();
    });
}

bool TFormCaixaBalcaoRecebTEF::EnviaPedidoPDV()
{
    TLineClient cliente;
    cliente.SetHost(EditHost->Text().trimmed());
    cliente.SetPort(EditPorta->Text().trimmed().toInt());
    cliente.SetTimeout(EsperaLeituraPDVMs);
    conectado_ = false;
    cliente.Connect();
    conectado_ = true;
    const bool fim = IdTCPClient1Connected(cliente);
    cliente.Disconnect();
    if (fim)
        MostraMensagem(QStringLiteral("Favor efetivar pedido no PDV."), MENS_INFORMACAO);
    else
        MostraMensagem(QStringLiteral("O PDV não confirmou o recebimento do pedido."),
                       MENS_ADVERTENCIA);
    return fim;
}

int TFormCaixaBalcaoRecebTEF::LimiteTrocaPDV()
{
    // The installation's .ini (the program's, beside the NF-e module's sections): [PDV]
    // LimiteTrocaSegundos; absent, zero or not a number keeps the default.
    TIniFile ini(TDMNFe::ArquivoIni());
    const int segundos =
        ini.ReadInteger(QStringLiteral("PDV"), QStringLiteral("LimiteTrocaSegundos"), 0);
    return segundos > 0 ? segundos * 1000 : LimiteTrocaPDVMs;
}

bool TFormCaixaBalcaoRecebTEF::IdTCPClient1Connected(TLineClient &cliente)
{
    if (!cliente.Connected())
        return false;
    cliente.SendLine(QStringLiteral("i!"));
    const qint64 limite = LimiteTrocaPDV();
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < limite) {
        cliente.SetTimeout(
            int(qBound<qint64>(1, limite - relogio.elapsed(), qint64(EsperaLeituraPDVMs))));
        QString linha;
        try {
            linha = cliente.ReadLine();
        } catch (const ENetError &e) {
            if (e.Kind() != ENetError::TKind::Timeout)
                throw;
            continue;
        }
        if (linha.isEmpty())
            continue;
        MemoPDV->Lines().Add(linha);
        if (linha == QStringLiteral("fim"))
            return true;
    }
    return false;
}
