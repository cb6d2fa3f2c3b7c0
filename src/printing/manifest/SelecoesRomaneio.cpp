/*
 * Builds the page header lines for the loading prints and two SELECT texts over a loading's
 * invoices. Nothing is run here: the caller binds :0 and :1. Passing both SELECTs the same
 * operation filter keeps the payment totals and the weight on the same invoices.
 */
#include "printing/manifest/SelecoesRomaneio.h"

#include "core/data/Sessao.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "platform/rtl/SysUtils.h"

QStringList CabecalhoPaginaRomaneio(bool impressora, const QString &titulo, int pagina,
                                    const QDateTime &agora)
{
    // Each text line adds up to 68 columns (35+14+9+10, 44+14+10, 48+10+10), so a changed width
    // must be made up within its own line.
    const QString so = impressora ? QStringLiteral("\x0e") : QString();
    return {
        so + AlinhaTexto(RetornaNomeEmpresa(), 35, 'e', false) +
            AlinhaTexto(QStringLiteral("Pagina: ") + FormatFloat(QStringLiteral("0000"), pagina),
                        14, 'd', false) +
            QStringLiteral(" Emissao:") +
            AlinhaTexto(FormatDateTime(QStringLiteral("dd/mm/yyyy"), agora), 10, 'd', false),
        so + AlinhaTexto(titulo, 44, 'e', false) +
            AlinhaTexto(QStringLiteral("Hora...:"), 14, 'd', false) +
            AlinhaTexto(FormatDateTime(QStringLiteral("hh:nn:ss"), agora), 10, 'd', false),
        so + AlinhaTexto(QString(), 48, 'e', false) +
            AlinhaTexto(QStringLiteral("Usuario:"), 10, 'd', false) +
            AlinhaTexto(Sessao.Login.toUpper(), 10, 'd', false),
        RepeteCaractere('=', 137)};
}

QString SqlCobrancasCarregamento(const QString &statusOperacao)
{
    // The filter extends the last join's ON condition and is pasted as SQL, not bound. Through
    // `coalesce`, a NULL status counts as standing; a bare `<>` would drop the row.
    return QStringLiteral("select tctdoc, tcdes, sum(cprpgv) as cprpgv, count(*) as cprpg "
                          "from nf join cpr on cprnfcod = nfcod and cprempparcod = nfempparcod "
                          "join cprpg on cprpgcprcod = cprcod and cprpgcprempparcod = "
                          "cprempparcod join tc on tccod = cprpgtccod join opnf on opnfcod = "
                          "nfopnfcod ") +
           statusOperacao +
           QStringLiteral("where nfcarcod = :0 and nfempparcod = :1 and coalesce(nfsta, '') <> "
                          "'EX' and cprtipo = 'CRC' and coalesce(cprpgsta, '') <> 'D' "
                          "group by tctdoc, tcdes order by tcdes, tctdoc");
}

QString SqlPesoBrutoCarregamento(const QString &statusOperacao)
{
    // Ten units of a packaging of 2.5 add 25. Items without a matching packaging row drop out, and
    // with no item left the sum is NULL, not zero.
    return QStringLiteral("select sum(nfiqtde * uvepesobruto) from nfi join nf on nfcod = "
                          "nfinfcod and nfempparcod = nfinfempparcod join opnf on opnfcod = "
                          "nfopnfcod ") +
           statusOperacao +
           QStringLiteral("join uve on uveprocod = nfiprocod and uvecod = nfiuvecod where "
                          "nfcarcod = :0 and nfempparcod = :1 and coalesce(nfsta, '') <> 'EX'");
}
