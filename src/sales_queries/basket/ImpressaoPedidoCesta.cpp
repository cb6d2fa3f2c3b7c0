/*
 * Supplies the two select statements behind a printed basket order and leaves layout and printer
 * control to the shared order text. Both statements take the order code as :0 and the company as
 * :1, and their rows are meant to be passed on as pv and pvi, so their column aliases have to stay
 * in step with the shared layout.
 */
#include "sales_queries/basket/ImpressaoPedidoCesta.h"

#include "sales/ImpressaoPedido.h"

#include <QByteArray>

QString SQLImpressaoPedidoCesta()
{
    // Every join is inner, so an order lacking its seller, locality, city or operation row yields
    // no row. The key conditions sit on the last join, where they filter as a where clause would.
    return QStringLiteral(
        "select pvempparcod,pvcod,pvdlanc, vend.pardes as vendedor ,tcdes,opnfdes,cli.pardes as "
        "cliente, cli.parfan ,cli.parcnpjcpf,\n"
        "cli.parierg,cli.parcod, cli.par_inscr_produtor,pvvt,c.cliloccod as "
        "cliloccod,locdes,mundes,munufsigla,pvvtate,\n"
        "pvretornofv,cast(pvobspv as varchar(254)) as pvobspv\n"
        "from pv join tc on pvtccod = tccod\n"
        "join par cli on cli.parcod = pvcliparcod\n"
        "join cli c on c.cliparcod = cli.parcod\n"
        "join loc on loccod = c.cliloccod\n"
        "join mun on cli.parmuncod = muncod\n"
        "join par vend on vend.parcod = pvparcod\n"
        "join opnf on opnfcod = pvopnfcod\n"
        "and  pvcod =:0 and pvempparcod =:1");
}

QString SQLImpressaoItensPedidoCesta()
{
    // A line value of 24 with a multiplier of 12 gives valorUnit 2, while Total multiplies the
    // undivided 24 by the quantity.
    return QStringLiteral(
        "select procod,cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as "
        "prodes,ssegdes as emb,\n"
        "uveun,pviqtde,case when pviuvemult > 0 then pvivvate / pviuvemult else pvivvate end "
        "as valorUnit,(pvivvate * pviqtde) as Total,\n"
        "proref as referencia,pviqtdeate\n"
        "from pvi\n"
        "join pro on procod = pviprocod\n"
        "join seg on prosegcod=segcod\n"
        "join marcas on promarcascod=marcascod\n"
        "join uve on procod=uveestprocod and pviuvessegcod = uvessegcod and\n"
        "uveestempparcod = pvipvempparcod\n"
        "join sseg on uvessegcod=ssegcod\n"
        "and\n"
        "pvipvcod = :0 and pvipvempparcod = :1");
}

QStringList LinhasPedidoTextoCesta(TDataSet &pv, TDataSet &pvi, const QString &data,
                                   const QString &formaPag, bool porta)
{
    // The print datasets above carry the shared order text's default column names.
    return LinhasPedidoTexto(pv, pvi, data, formaPag, porta);
}

QByteArray ControlePedidoTextoCesta()
{
    return ControlePedidoTexto();
}
