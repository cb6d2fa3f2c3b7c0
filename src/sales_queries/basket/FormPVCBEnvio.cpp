// "Reservar" of the basket sales order (the order on screen sent to the order server),
// "Impr.Mapa" (the separation map of its loading) and "&Impr.&Pedido" (the order printout).
#include "sales_queries/basket/EnvioPedidoCesta.h"
#include "sales_queries/basket/FormPVCB.h"
#include "sales_queries/basket/ImpressaoPedidoCesta.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/Listagens.h"
#include "core/printing/RelatorioJasper.h"
#include "core/rules/OperacaoFiscal.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/net/NetError.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/ToolBar.h"
#include "sales/ImpressaoPedido.h"
#include "shell/MenuDispatcher.h"

// Gathers the order from the screen's datasets into a TPedidoEnvioCesta, has MontaEnvioPedidoCesta
// turn it into what is sent, and lets EnviaPedidoCesta run the exchange, whose two callbacks write
// lines to Memo1 and Memo2 as they arrive. Nothing is posted to the database here. The member
// enviando_ is tested on entry and held during the exchange, so a second click that gets in
// meanwhile returns at once.
void TFormPVCB::tbReservarClick(QObject *)
{
    if (enviando_)
        return;
    const TServidorPedidos servidor = TServidorPedidos::Le();
    if (servidor.Host.isEmpty()) {
        MostraMensagem(QStringLiteral("Servidor de pedidos não configurado."), MENS_ADVERTENCIA);
        return;
    }
    // The order as the screen holds it, saved or not.
    TPedidoEnvioCesta p;
    // Without an open, non-empty order the text fields go out empty and the total as 0; the lambda
    // below tests the same flag, so FieldByName is not reached on a closed query.
    const bool temPedido = QueryPV->Active() && !QueryPV->IsEmpty();
    auto texto = [this, temPedido](const char *campo) {
        return temPedido ? QueryPV->FieldByName(QString::fromLatin1(campo)).AsString() : QString();
    };
    // Values still being typed in data-aware controls are pushed into the record first, because
    // everything below is read from the fields and not from the controls.
    if (QueryPV->Active() && QueryPV->Modified())
        QueryPV->UpdateRecord();
    p.Vendedor = texto("pvrcaparcod");
    p.Pedido = texto("pvcod");
    p.Total = temPedido ? QueryPV->FieldByName(QStringLiteral("pvvltotal")).AsFloat() : 0;
    p.Plano = texto("pvplpgcod");
    p.TipoCobranca = texto("pvtccod");
    p.PedidoCliente = texto("pvpedcli");
    p.Cliente = texto("pvcliparcod");
    p.Operacao = texto("pvopnfcod");
    if (temPedido && !QueryPV->FieldByName(QStringLiteral("pvcadhorario")).IsNull())
        p.Data = QueryPV->FieldByName(QStringLiteral("pvcadhorario")).AsDateTime().date();
    if (QueryPVICB->Active()) {
        // The scan moves the cursor of the same dataset the basket grid shows, so the current line
        // is marked before it and restored after it.
        const TBookmark marca = QueryPVICB->GetBookmark();
        for (QueryPVICB->First(); !QueryPVICB->Eof(); QueryPVICB->Next())
            p.Linhas.append({QueryPVICB->FieldByName(QStringLiteral("pviprocod")).AsString(),
                             QueryPVICB->FieldByName(QStringLiteral("pviqtdeate")).AsFloat(),
                             QueryPVICB->FieldByName(QStringLiteral("pvivlven")).AsFloat()});
        if (QueryPVICB->BookmarkValid(marca))
            QueryPVICB->GotoBookmark(marca);
    }
    Memo1->Clear();
    Memo2->Clear();
    // The button stays off while the exchange waits; the window keeps repainting meanwhile.
    enviando_ = true;
    tbReservar->SetEnabled(false);
    try {
        EnviaPedidoCesta(
            servidor, MontaEnvioPedidoCesta(p, servidor),
            [this](const QString &linha) { Memo1->Lines().Add(linha); },
            [this](const QString &linha) { Memo2->Lines().Add(linha); });
    } catch (const ENetError &e) {
        // The flag and the button are restored before the message appears, so the user can send
        // again after a failed exchange. Lines already written to the memos stay there.
        enviando_ = false;
        tbReservar->SetEnabled(true);
        MostraMensagem(QStringLiteral("Servidor de pedidos não respondeu: ") + e.Message(),
                       MENS_ADVERTENCIA);
        return;
    }
    enviando_ = false;
    tbReservar->SetEnabled(true);
}

// Opens the separation map in the browser and then sets the order to 'MP'. It works on the stored
// order, so it does nothing while the screen is being edited or shows no order.
void TFormPVCB::tbMapearClick(QObject *)
{
    const int pvcod = CodigoPedido();
    if (pvcod <= 0 || Editando())
        return;
    const QString recusa = QStringLiteral("Pedido não pode ser mapeado!");
    // The status as stored: the screen's may be stale.
    const QString sta =
        RetornaValorSQL(QStringLiteral("select pvsta from pv where pvcod=:0 and pvempparcod=:1"),
                        VarArrayOf({pvcod, Sessao.CodigoEmpresa}))
            .AsString()
            .trimmed();
    // An empty status covers an order not found for this company as well as a blank one. 'MP' is
    // not in the list, so an order already mapped can be mapped again. The update below repeats
    // the same four codes and must change together with this test.
    if (sta.isEmpty() || sta == QLatin1String("AP") || sta == QLatin1String("MT") ||
        sta == QLatin1String("FT") || sta == QLatin1String("EX")) {
        MostraMensagem(recusa, MENS_INFORMACAO);
        return;
    }
    // The map is selected by load, not by order. A negative load is passed as 0 further down, for
    // example -3 becomes "0".
    const int carga =
        RetornaValorSQL(QStringLiteral("select pvcarcod from pv where pvcod=:0 and pvempparcod=:1"),
                        VarArrayOf({pvcod, Sessao.CodigoEmpresa}))
            .AsInteger();
    const QString relatorio = QStringLiteral("kq_mapa_sep_pv_balcao");
    // The order moves only once its map opened: a map that did not open leaves it as it was.
    if (!AbreRelatorioNavegador(
            relatorio,
            MontaParametroURL(QStringLiteral("formato"), QStringLiteral("pdf")) +
                MontaParametroURL(QStringLiteral("P_CAR"), QString::number(qMax(carga, 0))))) {
        MostraMensagem(QStringLiteral("Relatório ainda não disponível nesta versão: ") + relatorio,
                       MENS_INFORMACAO);
        return;
    }
    // One statement: an order moved or deleted meanwhile is left as it is.
    const bool movido =
        !AbreConsultaSQL(QStringLiteral("update pv set pvusuparcod=:0, pvhorarioacao=now(), "
                                        "pvsta='MP' where pvempparcod=:1 and pvcod=:2 and pvsta "
                                        "not in ('AP','MT','FT','EX') returning pvcod"),
                         VarArrayOf({Sessao.CodigoUsuario, Sessao.CodigoEmpresa, pvcod}))
             ->Eof();
    // No returned key means the row no longer met the conditions when the update ran, for instance
    // because its status became 'FT' after the check above.
    if (!movido)
        MostraMensagem(recusa, MENS_INFORMACAO);
    // The order is reopened in both cases, so the screen shows the status now stored.
    AbrirPedido(pvcod);
}

// Keeps the printed items in step with the printed order: QAuxPVI is reopened with the order and
// company keys of the current QAuxPV row.
void TFormPVCB::QAuxPVAfterScroll()
{
    // The fiscal operation comes from the order on screen, not from the QAuxPV row, and is loaded
    // into OperacaoAtual, which ValidarItemCesta also reads.
    if (CodigoPedido() > 0)
        CarregaOpnf(Inteiro("pvopnfcod"), OperacaoAtual);
    // The parameters change while the query is closed and take effect on the next opening. An
    // empty QAuxPV gives 0 for both keys.
    QAuxPVI->Close();
    QAuxPVI->Params()[0].SetAsInteger(
        QAuxPV->IsEmpty() ? 0 : QAuxPV->FieldByName(QStringLiteral("pvcod")).AsInteger());
    QAuxPVI->Params()[1].SetAsInteger(
        QAuxPV->IsEmpty() ? 0 : QAuxPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger());
    QAuxPVI->Open();
}

// Fills a TImpressaoPedido and hands it to ImprimePedido, which receives two callbacks: one
// reopens the order's data, the other writes the text form of the order.
void TFormPVCB::tbImprimirClick(QObject *)
{
    TImpressaoPedido impressao;
    impressao.Tela = this;
    impressao.Botao = tbImprimir;
    // The order is closed and read again by key, so the printout comes from the stored data and
    // not from the rows being edited on screen.
    impressao.AbreDados = [this] {
        QAuxPV->Close();
        QAuxPV->Params()[0].SetAsInteger(CodigoPedido());
        QAuxPV->Params()[1].SetAsInteger(Sessao.CodigoEmpresa);
        QAuxPV->Open();
    };
    impressao.Pedido = QAuxPV;
    impressao.Itens = QAuxPVI;
    impressao.FormaPagamento = EditCPDes->Text();
    // "Cidade": the client's city.
    impressao.NomesParametros = {QStringLiteral("Cidade")};
    impressao.ValoresParametros = {
        QueryPV->Active() && !QueryPV->IsEmpty()
            ? RetornaValorSQL(
                  QStringLiteral(
                      "select mundes from par join mun on parcod=:0 and parmuncod=muncod"),
                  QueryPV->FieldByName(QStringLiteral("pvcliparcod")).AsInteger())
                  .AsString()
                  .trimmed()
            : QString()};
    // The text callback captures its own copy of the payment description and so does not depend on
    // the impressao object.
    const QString formaPagamento = impressao.FormaPagamento;
    impressao.EscreveTexto = [this, formaPagamento](TRawPrinter &saida, bool porta,
                                                    const QString &dataLocal) {
        // The control text from ControlePedidoTextoCesta goes ahead of the lines only when porta
        // is set; the same flag is passed on to the function that lays out the lines.
        if (porta)
            saida.Write(ControlePedidoTextoCesta());
        for (const QString &linha :
             LinhasPedidoTextoCesta(*QAuxPV, *QAuxPVI, dataLocal, formaPagamento, porta))
            saida.WriteLine(linha);
    };
    ImprimePedido(impressao, TipoImpressora);
}
