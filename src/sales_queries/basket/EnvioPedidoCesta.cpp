/*
 * Turns a basket order into a list of captioned text lines and sends them over a line-based
 * connection to the server set in an ini file. Le gives the server settings, MontaEnvioPedidoCesta
 * builds the lines from the order and those settings without touching the network, and
 * EnviaPedidoCesta sends the list and passes the answer back through callbacks. Both steps take
 * the same settings object: one needs its client values, the other its address and time-out.
 */
#include "sales_queries/basket/EnvioPedidoCesta.h"

#include "core/text/Texto.h"
#include "platform/net/LineClient.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/IniFile.h"
#include "platform/system/Paths.h"

#include <QtGlobal>

namespace {

const QString Secao = QStringLiteral("ServidorPedidos");

// "########0.00" with a point.
QString Numero(double v)
{
    // The mask has no thousands separator, so the only comma that can appear is the decimal one:
    // 1234.5 becomes "1234.50" under either regional setting.
    return FormatFloat(QStringLiteral("########0.00"), v)
        .replace(QLatin1Char(','), QLatin1Char('.'));
}

} // namespace

QString TServidorPedidos::ArquivoConfiguracao()
{
    return ProgramFile(QStringLiteral("ServidorPedidos.ini"));
}

TServidorPedidos TServidorPedidos::Le()
{
    TMemIniFile ini(ArquivoConfiguracao());
    TServidorPedidos s;
    s.Host = ini.ReadString(Secao, QStringLiteral("Host")).trimmed();
    // A missing port reads as 0 and, like one above 65535, fails the range test below, so the
    // default of the struct stays.
    const int porta = ini.ReadInteger(Secao, QStringLiteral("Porta"), 0);
    if (porta > 0 && porta < 65536)
        s.Porta = porta;
    // Between one second and five minutes: the exchange never waits for ever.
    s.TempoLimiteSegundos = qBound(
        1, ini.ReadInteger(Secao, QStringLiteral("TempoLimite"), s.TempoLimiteSegundos), 300);
    s.NumeroCliente = ini.ReadString(Secao, QStringLiteral("NumeroCliente")).trimmed();
    s.CodigoCliente = ini.ReadString(Secao, QStringLiteral("CodigoCliente")).trimmed();
    s.CNPJ = ini.ReadString(Secao, QStringLiteral("CNPJ")).trimmed();
    return s;
}

QList<TLinhaEnvioCesta> MontaEnvioPedidoCesta(const TPedidoEnvioCesta &p, const TServidorPedidos &s)
{
    QList<TLinhaEnvioCesta> l;
    auto linha = [&l](const QString &legenda, const QString &texto) { l.append({legenda, texto}); };
    linha(QStringLiteral("FLAG: pvcabv2"), QStringLiteral("pvcabv2"));
    linha(QStringLiteral("Versao: 200"), QStringLiteral("200"));
    // Skips the first character and takes up to seven: "20000292" goes out as "0000292".
    linha(QStringLiteral("RCA: 20000292"), p.Vendedor.mid(1, 7));
    linha(QStringLiteral("ID Pedido Palm: 1000"), p.Pedido);
    linha(QStringLiteral("Pedido Palm: 1001"), p.Pedido);
    linha(QStringLiteral("Total Pedido: 200"), Numero(p.Total));
    linha(QStringLiteral("Cliente: ") + s.NumeroCliente, s.CodigoCliente);
    linha(QStringLiteral("CNPJ: ") + s.CNPJ, s.CNPJ);
    linha(QStringLiteral("Filial: 1"), QStringLiteral("1"));
    // The type sent differs from the one in its caption: operation 213 sends "1" under "TIPO
    // VENDA: 213", 223 sends "5", and any other sends "0".
    const QString tipoVenda = p.Operacao == QLatin1String("213")   ? QStringLiteral("1")
                              : p.Operacao == QLatin1String("223") ? QStringLiteral("5")
                                                                   : QStringLiteral("0");
    const QString legendaTipo = tipoVenda == QLatin1String("1")   ? QStringLiteral("213")
                                : tipoVenda == QLatin1String("5") ? QStringLiteral("223")
                                                                  : QStringLiteral("0");
    linha(QStringLiteral("TIPO VENDA: ") + legendaTipo, tipoVenda);
    linha(QStringLiteral("PlPg: 1"), p.Plano);
    linha(QStringLiteral("COD COB: 1"), p.TipoCobranca);
    const QString cobranca = p.TipoCobranca == QLatin1String("1")   ? QStringLiteral("DH")
                             : p.TipoCobranca == QLatin1String("2") ? QStringLiteral("CH")
                             : p.TipoCobranca == QLatin1String("3") ? QStringLiteral("BK")
                                                                    : QString();
    // Other collection types get no line here, so the header has 18 lines for types 1 to 3 and 17
    // otherwise.
    if (!cobranca.isEmpty())
        linha(QStringLiteral("COB: ") + cobranca, cobranca);
    linha(QStringLiteral("Ped Cli: "), p.PedidoCliente);
    linha(QStringLiteral("Obs1: Teste pedido balcao"), QStringLiteral("obs1"));
    linha(QStringLiteral("Obs2: Teste pedido balcao"), p.Cliente);
    linha(QStringLiteral("DtLan: "),
          p.Data.isValid() ? p.Data.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    linha(QStringLiteral("Balcao reserva"), QStringLiteral("F"));
    for (const TPedidoEnvioCesta::Linha &i : p.Linhas) {
        linha(QStringLiteral("FLAG: pvdet"), QStringLiteral("pvdet"));
        linha(QStringLiteral("Produto: 117920"), i.Produto);
        linha(QStringLiteral("Qt: 1"), TextoDecimal(i.QtdeAtendida));
        linha(QStringLiteral("Vl: 15"), Numero(i.ValorVenda));
        linha(QStringLiteral("Promocao: 0"), QStringLiteral("0"));
    }
    linha(QStringLiteral("FLAG: pvfim"), QStringLiteral("pvfim"));
    linha(QStringLiteral("i!"), QStringLiteral("i!"));
    return l;
}

void EnviaPedidoCesta(const TServidorPedidos &s, const QList<TLinhaEnvioCesta> &linhas,
                      const std::function<void(const QString &)> &envio,
                      const std::function<void(const QString &)> &retorno)
{
    TLineClient cliente;
    // Seconds to milliseconds, set before Connect so that the connection attempt is limited too;
    // the cap of 300 gives 300000.
    cliente.SetConnectTimeout(s.TempoLimiteSegundos * 1000);
    cliente.SetTimeout(s.TempoLimiteSegundos * 1000);
    cliente.Connect(s.Host, s.Porta);
    envio(QStringLiteral("Enviando pedido... Aguarde."));
    for (const TLinhaEnvioCesta &l : linhas) {
        // The caption is logged first, so after a failed send the last one in the log names the
        // line that failed.
        envio(l.Legenda);
        cliente.SendLine(l.Texto);
    }
    envio(QStringLiteral("RESPOSTA... "));
    const QString fim = QStringLiteral("fim");
    cliente.ReadLinesUntil(fim, [&retorno](const QString &linha) {
        if (!linha.isEmpty())
            retorno(linha);
    });
    // Reached only when the reading ended without an exception, so this "fim" in the answer log
    // marks a complete exchange.
    retorno(fim);
    cliente.Disconnect();
}
