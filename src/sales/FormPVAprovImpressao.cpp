// The approval screen's printout: the stored order read again by company and code and handed to
// the order printout shared with the counter/wholesale screen.
#include "sales/FormPVAprov.h"

#include "core/data/Conexao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ToolBar.h"
#include "sales/ImpressaoPedido.h"

// Builds the two queries of the printout without opening either. QAuxPV reads the order and
// QAuxPVI its lines, and the AfterScroll handler set at the end ties them together. In both texts
// :0 is the order number and :1 the company, although QAuxPV selects the company first.
void TFormPVAprov::CriaDadosImpressao()
{
    QAuxPV = new TQuery(&dbvux(), this);
    QAuxPV->setObjectName(QStringLiteral("QAuxPV"));
    // By company and code: each company numbers its orders from its own sequence.
    QAuxPV->SQL().SetText(QStringLiteral(
        "select pvempparcod,pvcod,pvdlanc, vend.pardes as vendedor ,tcdes,opnfdes,cli.pardes as "
        "cliente, cli.parfan ,cli.parcnpjcpf,\n"
        "          cli.parierg,cli.parcod, cli.par_inscr_produtor,pvvt\n"
        "from pv join tc on pvtccod = tccod\n"
        "                          join par cli on cli.parcod = pvcliparcod \n"
        "                          join par vend on vend.parcod = pvparcod\n"
        "                          join opnf on opnfcod = pvopnfcod\n"
        "and  pvcod =:0 and pvempparcod = :1"));
    QAuxPVI = new TQuery(&dbvux(), this);
    QAuxPVI->setObjectName(QStringLiteral("QAuxPVI"));
    // The join on uveestprocod alone brings every packaging of the product; the ssegcod condition
    // keeps the one sold, otherwise a product with three packagings would print three times.
    // valorUnit divides the packaging's price by its multiplier: 24.00 with multiplier 12 gives
    // 2.00, while Total uses the undivided price.
    QAuxPVI->SQL().SetText(QStringLiteral(
        "select procod,cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as prodes,\n"
        "          uveun,pviqtde,(pvivvate / pviuvemult) as valorUnit,(pvivvate * pviqtde) as "
        "Total\n"
        "from pvi \n"
        "       join pro on procod = pviprocod\n"
        "                       join seg on prosegcod=segcod \n"
        "                       join marcas on promarcascod=marcascod \n"
        "                       join uve on procod=uveestprocod \n"
        "                       join sseg on uvessegcod=ssegcod  and ssegcod  = pviuvessegcod\n"
        "and\n"
        " pvipvcod = :0 and pvipvempparcod = :1\n"
        "order by pviseq"));
    QAuxPV->AfterScroll = {this, [this](TDataSet &d) { QAuxPVAfterScroll(d); }};
}

void TFormPVAprov::QAuxPVAfterScroll(TDataSet &dataSet)
{
    // Closed first so that Open runs with the new parameters and does not keep the previous
    // order's lines.
    QAuxPVI->Close();
    QAuxPVI->Params()[0].SetAsInteger(dataSet.FieldByName(QStringLiteral("pvcod")).AsInteger());
    QAuxPVI->Params()[1].SetAsInteger(
        dataSet.FieldByName(QStringLiteral("pvempparcod")).AsInteger());
    QAuxPVI->Open();
}

void TFormPVAprov::tbImprimirClick(QObject *)
{
    // Built at the first print and reused afterwards; testing QAuxPV is enough because both
    // queries are created together.
    if (!QAuxPV)
        CriaDadosImpressao();
    TImpressaoPedido impressao = ImpressaoPedidoTela(tbImprimir, QAuxPV, QAuxPVI);
    impressao.FormaPagamento = EditPPDes->Text();
    impressao.Layout = &LayoutPedidoAprovacao();
    ImprimePedido(impressao, TipoImpressora);
}
