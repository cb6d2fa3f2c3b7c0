/*
 * Sends the order screens' commands to the workstation's fiscal printer in one pattern: open the
 * port if it is closed, send the command only when that worked, show the resulting code and return
 * it. Port failures and command failures travel in the same integer, so one message step serves
 * both. The port is not closed here afterwards.
 */
#include "sales/LeiturasECF.h"

#include "core/forms/FormMens.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/devices/FiscalPrinter.h"
#include "platform/devices/FiscalPrinterFactory.h"

namespace {

// The workstation's printer with its port open; the code of a port that did not open.
int PreparaECF(FiscalPrinter &ecf)
{
    // A port already open counts as Ok, so the callers test a single value before sending.
    return ecf.PortaAberta() ? RetornoECF::Ok : ecf.AbrePorta();
}

} // namespace

int ReducaoZECF()
{
    // Asked before the printer is touched: any answer but Yes leaves with no port opened and no
    // return code shown.
    if (MostraMensagem(QStringLiteral("A Redução Z impossibilitará novas impressões\rde Cupons "
                                      "Fiscais nas próximas 12Horas!\r\rContinuar ?"),
                       MENS_CONFIRMACAO) != mrYes)
        return 0;
    FiscalPrinter &ecf = WorkstationFiscalPrinter();
    int retorno = PreparaECF(ecf);
    // When the port did not open, its own code stays in retorno and is the one reported below.
    if (retorno == RetornoECF::Ok)
        retorno = ecf.ReducaoZ(QString(), QString());
    TrataRetornoBematech(retorno);
    return retorno;
}

int LeituraXECF()
{
    FiscalPrinter &ecf = WorkstationFiscalPrinter();
    int retorno = PreparaECF(ecf);
    if (retorno == RetornoECF::Ok)
        retorno = ecf.LeituraX();
    TrataRetornoBematech(retorno);
    return retorno;
}

int LeituraMemoriaFiscalECF(const QDate &inicio, const QDate &fim)
{
    FiscalPrinter &ecf = WorkstationFiscalPrinter();
    int retorno = PreparaECF(ecf);
    if (retorno == RetornoECF::Ok)
        retorno = ecf.LeituraMemoriaFiscalData(inicio, fim);
    // Success is told here too: 1 shows "OK", while a port that fails with -5 skips the reading
    // and shows the port's error text.
    MostraMensagem(TextoRetornoLeituraMemoriaFiscal(retorno), MENS_INFORMACAO);
    return retorno;
}

QString TextoRetornoLeituraMemoriaFiscal(int codigo)
{
    // 1 is success and 0 a failure, so these codes must not be tested as zero for success; -1 or
    // -3, for example, take the default text.
    switch (codigo) {
    case 1:
        return QStringLiteral("O Retorno foi: OK.");
    case 0:
        return QStringLiteral("O Retorno foi: Erro de comunicação.");
    case -2:
        return QStringLiteral("O Retorno foi: Parâmetro inválido na função.");
    case -4:
        return QStringLiteral("O Retorno foi: O arquivo de inicialização BemaFI32.ini não foi "
                              "encontrado no diretório de sistema do Windows.");
    case -5:
        return QStringLiteral("O Retorno foi: Erro ao abrir a porta de comunicação.");
    case -27:
        return QStringLiteral(
            "O Retorno foi: Status da impressora diferente de 6,0,0 (ACK, ST1 e ST2).");
    default:
        return QStringLiteral("Nao foi possivel obter o retorno");
    }
}
