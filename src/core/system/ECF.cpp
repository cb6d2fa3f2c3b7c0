/*
 * Passes cash-drawer requests to a fiscal printer and turns what the printer library gives back
 * (return codes, status bits, serial numbers) into values and texts a screen can show. The forms
 * without a printer argument fetch the workstation's printer, open its port through
 * PreparaImpressora and then call the form that takes a printer, which does not open the port
 * itself. The code table, the bit texts and the serial comparison talk to no printer and keep no
 * state between calls.
 */
#include "core/system/ECF.h"

#include "platform/devices/FiscalPrinterFactory.h"

namespace {

constexpr int IconeErro = 16;
constexpr int IconeInformacao = 64;

// Opens the printer's port when it is closed; false, with the code, when it cannot be opened.
bool PreparaImpressora(FiscalPrinter &ecf, int &retorno)
{
    // Ok is set first because an open port skips AbrePorta; without it the comparison below would
    // read whatever the caller had left in retorno.
    retorno = RetornoECF::Ok;
    if (!ecf.PortaAberta())
        retorno = ecf.AbrePorta();
    return retorno == RetornoECF::Ok;
}

} // namespace

bool GavetaEstaAberta(FiscalPrinter &ecf)
{
    // Starts at a value other than the open state (0), so a call that answers Ok without filling
    // it is not read as an open drawer.
    int estado = -1;
    if (ecf.VerificaEstadoGaveta(estado) != RetornoECF::Ok)
        return false;
    return estado == EstadoGaveta::Aberta;
}

bool GavetaEstaAberta()
{
    FiscalPrinter &ecf = WorkstationFiscalPrinter();
    int retorno = 0;
    // The order of the && matters: the drawer is asked only once the port is open. A port that
    // cannot be opened gives false, the same answer as a closed drawer.
    return PreparaImpressora(ecf, retorno) && GavetaEstaAberta(ecf);
}

int AcionaGaveta(FiscalPrinter &ecf)
{
    return ecf.AcionaGaveta();
}

int AcionaGaveta()
{
    FiscalPrinter &ecf = WorkstationFiscalPrinter();
    int retorno = 0;
    // When the port does not open, its code is returned and the drawer command is not sent, so the
    // caller gets one code whichever of the two steps failed.
    if (!PreparaImpressora(ecf, retorno))
        return retorno;
    return AcionaGaveta(ecf);
}

// Zero is a failure in this code set and must not be tested as success. Codes 0, -1, -2, -5 and -8
// carry the title "Erro" with the error icon; the other listed ones carry "Atenção" with the
// information icon. A new code needs its own case, or it falls to the default and gives no
// message.
std::optional<MensagemRetornoECF> MensagemRetornoBematech(int codigo)
{
    const QString erro = QStringLiteral("Erro");
    const QString atencao = QStringLiteral("Atenção");
    switch (codigo) {
    case 0:
        return MensagemRetornoECF{QStringLiteral("Erro de Comunicação !"), erro, IconeErro};
    case -1:
        return MensagemRetornoECF{QStringLiteral("Erro de Execução na Função. Verifique!"), erro,
                                  IconeErro};
    case -2:
        return MensagemRetornoECF{QStringLiteral("Parâmetro Inválido !"), erro, IconeErro};
    case -3:
        return MensagemRetornoECF{QStringLiteral("Alíquota não programada !"), atencao,
                                  IconeInformacao};
    case -4:
        return MensagemRetornoECF{QStringLiteral("Arquivo BemaFI32.INI não encontrado. Verifique!"),
                                  atencao, IconeInformacao};
    case -5:
        return MensagemRetornoECF{QStringLiteral("Erro ao Abrir a Porta de Comunicação"), erro,
                                  IconeErro};
    case -6:
        return MensagemRetornoECF{QStringLiteral("Impressora Desligada ou Desconectada"), atencao,
                                  IconeInformacao};
    case -7:
        return MensagemRetornoECF{QStringLiteral("Banco Não Cadastrado no Arquivo BemaFI32.ini"),
                                  atencao, IconeInformacao};
    case -8:
        return MensagemRetornoECF{
            QStringLiteral("Erro ao Criar ou Gravar no Arquivo Retorno.txt ou Status.txt"), erro,
            IconeErro};
    case -18:
        return MensagemRetornoECF{QStringLiteral("Não foi possível abrir arquivo INTPOS.001 !"),
                                  atencao, IconeInformacao};
    case -19:
        return MensagemRetornoECF{QStringLiteral("Parâmetro diferentes !"), atencao,
                                  IconeInformacao};
    case -20:
        return MensagemRetornoECF{QStringLiteral("Transação cancelada pelo Operador !"), atencao,
                                  IconeInformacao};
    case -21:
        return MensagemRetornoECF{QStringLiteral("A Transação não foi aprovada !"), atencao,
                                  IconeInformacao};
    case -22:
        return MensagemRetornoECF{QStringLiteral("Não foi possível terminal a Impressão !"),
                                  atencao, IconeInformacao};
    case -23:
        return MensagemRetornoECF{QStringLiteral("Não foi possível terminal a Operação !"), atencao,
                                  IconeInformacao};
    case -24:
        return MensagemRetornoECF{QStringLiteral("Forma de pagamento não programada."), atencao,
                                  IconeInformacao};
    case -25:
        return MensagemRetornoECF{QStringLiteral("Totalizador não fiscal não programado."), atencao,
                                  IconeInformacao};
    case -26:
        return MensagemRetornoECF{QStringLiteral("Transação já Efetuada !"), atencao,
                                  IconeInformacao};
    case -27:
        return MensagemRetornoECF{
            QStringLiteral("Status da impressora diferente de 6,0,0 (ACK, ST1 e ST2)."), atencao,
            IconeInformacao};
    case -28:
        return MensagemRetornoECF{QStringLiteral("Não há Informações para serem Impressas !"),
                                  atencao, IconeInformacao};
    default:
        return std::nullopt;
    }
}

// Only the low eight bits of each argument are looked at. For example, st1 = 130 (128 + 2) with
// st2 = 1 gives "BIT 7 - Fim de Papel", "BIT 1 - Cupom Aberto" and "BIT 0 - Comando não
// Executado". Two zeros give an empty list.
QStringList LinhasStatusECF(int st1, int st2)
{
    // The index of each text is its bit number, so the entries must stay in ascending order even
    // though the loops below list them from 7 down.
    static const char *const textosST1[8] = {"BIT 0 - Nº de Parâmetros Inválidos",
                                             "BIT 1 - Cupom Aberto",
                                             "BIT 2 - Comando Inexistente",
                                             "BIT 3 - CMD não iniciado com ESC",
                                             "BIT 4 - Impressora em ERRO",
                                             "BIT 5 - Erro no Relógio",
                                             "BIT 6 - Pouco Papel",
                                             "BIT 7 - Fim de Papel"};
    static const char *const textosST2[8] = {
        "BIT 0 - Comando não Executado",    "BIT 1 - CGC/IE não Programados",
        "BIT 2 - Cancelamento ñ Permitido", "BIT 3 - Alíquotas lotadas",
        "BIT 4 - Alíquota Não Programada",  "BIT 5 - CMOS não Volátil",
        "BIT 6 - Memória Fiscal Lotada",    "BIT 7 - Tipo de Parâmetro Inválido"};
    QStringList linhas;
    for (int bit = 7; bit >= 0; --bit) {
        if (st1 & (1 << bit))
            linhas << QString::fromUtf8(textosST1[bit]);
    }
    for (int bit = 7; bit >= 0; --bit) {
        if (st2 & (1 << bit))
            linhas << QString::fromUtf8(textosST2[bit]);
    }
    return linhas;
}

QStringList RetornaStatusImpressoraMFD(FiscalPrinter &ecf, QStringList *memo)
{
    StatusECF status;
    ecf.RetornoImpressora(status);
    // NAK is dealt with before the list is built, so memo is untouched when the exception leaves.
    // The exception carries the status, and the printer's last message goes on a second line only
    // when there is one.
    if (status.Ack == StatusECF::NAK) {
        QString texto = QStringLiteral("A Impressora retornou NAK.");
        if (!ecf.UltimaMensagem().isEmpty())
            texto += QLatin1Char('\n') + ecf.UltimaMensagem();
        throw EFiscalPrinter(texto, RetornoECF::StatusDiferente, status);
    }
    QStringList linhas;
    if (status.Ack == StatusECF::ACK)
        linhas = LinhasStatusECF(status.St1, status.St2);
    if (memo)
        *memo << linhas;
    return linhas;
}

QStringList RetornaStatusImpressoraMFD(int retorno, QStringList *memo)
{
    Q_UNUSED(retorno);
    FiscalPrinter &ecf = WorkstationFiscalPrinter();
    int aberta = 0;
    // A port that does not open gives the same empty list as a status with no bit set. A NAK in
    // the call below still raises.
    if (!PreparaImpressora(ecf, aberta))
        return QStringList();
    return RetornaStatusImpressoraMFD(ecf, memo);
}

bool ConfereSerieECF(const QStringList &series, const QString &serie)
{
    // Only the searched serial is cut; the entries of series are compared whole and with case.
    // "ABCDEFGHIJ1234567890" is looked up as "ABCDEFGHIJ12345", and a serial shorter than 15
    // characters is used as it is.
    const QString procurada = serie.left(15);
    for (const QString &s : series) {
        if (s == procurada)
            return true;
    }
    return false;
}
