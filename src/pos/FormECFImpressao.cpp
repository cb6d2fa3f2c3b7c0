// The coupon sale's printout of the order shown and the fiscal printer's readings.
#include "pos/FormECF.h"

#include "core/data/Sessao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ToolBar.h"
#include "sales/ImpressaoPedido.h"
#include "sales/LeiturasECF.h"

void TFormECF::LigaImpressao()
{
    tbImprimir->OnClick = {this, &TFormECF::tbImprimirClick};
    tbRedZ->OnClick = {this, &TFormECF::tbRedZClick};
    tbLeitX->OnClick = {this, &TFormECF::tbLeitXClick};
    ToolButton2->OnClick = {this, &TFormECF::ToolButton2Click};
}

void TFormECF::tbImprimirClick(QObject *)
{
    TImpressaoPedido impressao;
    impressao.Tela = this;
    impressao.Botao = tbImprimir;
    impressao.AbreDados = [this] {
        const bool comPedido = QueryPV->Active() && !QueryPV->IsEmpty();
        QAuxPVI->Close();
        QAuxPV->Close();
        QAuxPV->Params()[0].SetAsInteger(
            comPedido ? QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger() : 0);
        QAuxPV->Params()[1].SetAsInteger(
            comPedido ? QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger()
                      : Sessao.CodigoEmpresa);
        QAuxPV->Open();
    };
    impressao.Pedido = QAuxPV;
    impressao.Itens = QAuxPVI;
    impressao.PedidoTela = QueryPV;
    impressao.FormaPagamento = EditCPDes->Text();
    // The items' columns and page break are the approval screen's.
    impressao.Layout = &LayoutPedidoAprovacao();
    ImprimePedido(impressao, TipoImpressora);
}

void TFormECF::tbRedZClick(QObject *)
{
    UltimoRetornoECF = ReducaoZECF();
}

void TFormECF::tbLeitXClick(QObject *)
{
    UltimoRetornoECF = LeituraXECF();
}

void TFormECF::ToolButton2Click(QObject *)
{
    // The period read is fixed.
    UltimoRetornoECF = LeituraMemoriaFiscalECF(QDate(2011, 1, 1), QDate(2011, 1, 31));
}
