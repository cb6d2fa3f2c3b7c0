// The coupon sale's printout of the order shown and the fiscal printer's readings.
#include "pos/FormECF.h"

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
    TImpressaoPedido impressao = ImpressaoPedidoTela(tbImprimir, QAuxPV, QAuxPVI);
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
