// The counter/wholesale screen's printout, price explanation, fiscal-printer readings and the
// coupon's document edit.
#include "sales/FormPVvarejo.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ToolBar.h"
#include "products/PrecoTabelaCanal.h"
#include "sales/FormCat52.h"
#include "sales/FormDuvida.h"
#include "sales/FormPVLinhas.h"
#include "sales/ImpressaoPedido.h"
#include "sales/LeiturasECF.h"
#include "sales/Protegido.h"

#include <memory>

namespace {

// Gives 0 when the dataset is closed or has no row, so a caller can test for a missing code with a
// plain comparison and never reads a field without a record.
int CampoInteiroVarejo(TDataSet &d, const char *nome)
{
    return d.Active() && !d.IsEmpty() ? d.FieldByName(QString::fromLatin1(nome)).AsInteger() : 0;
}

} // namespace

void TFormPVvarejo::LigaImpressao()
{
    tbImprimir->OnClick = {this, &TFormPVvarejo::tbImprimirClick};
    tbReducaoZ->OnClick = {this, &TFormPVvarejo::ToolButton2Click};
    tbLeituraX->OnClick = {this, &TFormPVvarejo::ToolButton6Click};
    tbCat52->OnClick = {this, &TFormPVvarejo::tbCat52Click};
    bbJustificar->OnClick = {this, &TFormPVvarejo::bbJustificarClick};
    DBEdit9->OnEnter = {this, &TFormPVvarejo::DBEdit9Enter};
    DBEdit9->OnExit = {this, &TFormPVvarejo::DBEdit9Exit};
    // Ties the item query to the order query: each scroll of QAuxPV reloads QAuxPVI, and the
    // printout takes both, so the items have to follow the order being printed.
    QAuxPV->AfterScroll = {this, [this](TDataSet &d) { QAuxPVAfterScroll(d); }};
}

void TFormPVvarejo::QAuxPVAfterScroll(TDataSet &dataSet)
{
    // The query is closed first so that Open runs it again with the new values. Parameters go by
    // position: 0 is the order, 1 is the company.
    QAuxPVI->Close();
    QAuxPVI->Params()[0].SetAsInteger(dataSet.FieldByName(QStringLiteral("pvcod")).AsInteger());
    QAuxPVI->Params()[1].SetAsInteger(Sessao.CodigoEmpresa);
    QAuxPVI->Open();
}

void TFormPVvarejo::tbImprimirClick(QObject *)
{
    TImpressaoPedido impressao = ImpressaoPedidoTela(tbImprimir, QAuxPV, QAuxPVI);
    // The payment text comes from the edit on the screen, not from QAuxPV.
    impressao.FormaPagamento = EditCPDes->Text();
    impressao.Layout = &LayoutPedidoVarejo();
    ImprimePedido(impressao, TipoImpressora);
}

void TFormPVvarejo::bbJustificarClick(QObject *)
{
    Protegido([&] {
        const int rca = CampoInteiroVarejo(*QueryPV, "pvparcod");
        const int cliente = CampoInteiroVarejo(*QueryPV, "pvcliparcod");
        const int plano = CampoInteiroVarejo(*QueryPV, "pvppcod");
        const int produto = LinhasPV::Inteiro(EditCodPro);
        const int embalagem = LinhasPV::Inteiro(EditEmb);
        // Header codes that could not be read arrive here as 0. A non-empty answer is the message
        // to show, and the explanation is not opened.
        const QString falta = FaltaDadoExplicacaoPreco(rca, cliente, plano, produto, embalagem);
        if (!falta.isEmpty()) {
            MostraMensagem(falta, MENS_ADVERTENCIA);
            return;
        }
        ExplicaPrecoProduto(produto, embalagem, rca, Canal, plano, cliente);
    });
}

void TFormPVvarejo::ToolButton2Click(QObject *)
{
    ReducaoZECF();
}

void TFormPVvarejo::ToolButton6Click(QObject *)
{
    LeituraXECF();
}

void TFormPVvarejo::tbCat52Click(QObject *)
{
    // The unique_ptr frees the dialog as soon as ShowModal returns, so repeated clicks do not pile
    // up dialogs under the form.
    auto dialogo = std::make_unique<TFormCat52>(this);
    dialogo->ShowModal();
}

void TFormPVvarejo::DBEdit9Enter(QObject *sender)
{
    DestacaControleCNPJCPF(sender);
}

void TFormPVvarejo::DBEdit9Exit(QObject *sender)
{
    RestauraCorControle(sender);
    // An empty document may be left alone; one that is filled in and fails the check takes the
    // focus back.
    if (!DBEdit9->Text().trimmed().isEmpty() && !ValidaCPFCNPJEdit(DBEdit9, QLatin1Char('A')))
        DBEdit9->setFocus();
}
