#include "sales_queries/basket/ImpressaoPedidoCesta.h"

#include "core/text/Texto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/SysUtils.h"
#include "sales/ImpressaoPedido.h"

#include <QByteArray>

namespace {

QString Campo(TDataSet &d, const char *nome)
{
    TField *f = d.FindField(QString::fromLatin1(nome));
    return f ? f->AsString() : QString();
}

double Valor(TDataSet &d, const char *nome)
{
    TField *f = d.FindField(QString::fromLatin1(nome));
    return f ? f->AsFloat() : 0;
}

QString E(const QString &texto, int largura)
{
    return AlinhaTexto(texto, largura, QLatin1Char('e'), false);
}

QString D(const QString &texto, int largura)
{
    return AlinhaTexto(texto, largura, QLatin1Char('d'), false);
}

QString Dinheiro(double v)
{
    return FormatFloat(QStringLiteral("#,##0.00"), v);
}

} // namespace

QString SQLImpressaoPedidoCesta()
{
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
    QStringList l;
    const QString traco = RepeteCaractere(QLatin1Char('-'), 135);
    auto cabecalho = [&] {
        l << LinhasCabecalhoPedidoTexto(pv, data, formaPag)
          << E(QStringLiteral("Localidade: ") + Campo(pv, "cliloccod") + QStringLiteral("- ") +
                   Campo(pv, "locdes"),
               80)
          << E(QStringLiteral("Cidade: ") + Campo(pv, "mundes") + QStringLiteral(" - ") +
                   Campo(pv, "munufsigla"),
               80)
          << E(QStringLiteral("Observação do Pedido: ") + Campo(pv, "pvobspv"), 80) << QString()
          << E(QStringLiteral("Código"), 10) + E(QStringLiteral("Descrição"), 55) +
                 E(QStringLiteral("Unid."), 10) + E(QStringLiteral("Valor Unitário"), 20) +
                 E(QStringLiteral("Qtde"), 15) + E(QStringLiteral("Qtde Ate."), 15) +
                 E(QStringLiteral("Valor Total"), 30)
          << traco;
    };
    int contador = 0;
    cabecalho();
    contador += 8;
    for (pvi.First(); !pvi.Eof(); pvi.Next()) {
        if (contador > 35) {
            if (porta)
                l << QString(QChar(12));
            contador = 0;
            cabecalho();
            contador += 8;
        }
        l << E(Campo(pvi, "procod"), 10) + E(Campo(pvi, "prodes"), 55) +
                 E(Campo(pvi, "uveun"), 10) + E(Dinheiro(Valor(pvi, "valorunit")), 20) +
                 E(TextoDecimal(Valor(pvi, "pviqtde")), 15) +
                 E(TextoDecimal(Valor(pvi, "pviqtdeate")), 15) +
                 E(Dinheiro(Valor(pvi, "total")), 30);
        ++contador;
    }
    l << traco
      << D(QStringLiteral("Valor Total: ") + Dinheiro(Valor(pv, "pvvt")), 100) +
             D(QStringLiteral("Valor Total Atendido: ") + Dinheiro(Valor(pv, "pvvtate")), 30)
      << traco;
    return l;
}

QByteArray ControlePedidoTextoCesta()
{
    return ControlePedidoTexto();
}
