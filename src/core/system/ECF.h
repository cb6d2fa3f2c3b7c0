#pragma once

#include "platform/devices/FiscalPrinter.h"

#include <QString>
#include <QStringList>
#include <optional>

// Fiscal-printer helpers shared by the counter screens and the fiscal-printer utilities: the cash
// drawer, the messages of the printer library's return codes, the printer's status bits as text
// and the serial-number check of the fiscal-printer data import. The forms without a printer
// argument talk to the workstation's printer (WorkstationFiscalPrinter), opening its port first
// when it is closed.

// True when the printer reports the drawer open (state 0); false also when it cannot be asked.
bool GavetaEstaAberta();
bool GavetaEstaAberta(FiscalPrinter &ecf);

// Opens the drawer; the printer's return code, passed on as it is.
int AcionaGaveta();
int AcionaGaveta(FiscalPrinter &ecf);

// What the application's message box shows for a failure code of the printer library: text,
// caption and icon (16 error, 64 information). None for success and for the codes it does not
// list (1, -9 to -17 and any other value), which callers take as "go on".
struct MensagemRetornoECF
{
    QString Texto;
    QString Titulo;
    int Icone = 0;
};
std::optional<MensagemRetornoECF> MensagemRetornoBematech(int codigo);

// One line per bit set, ST1 from bit 7 down to bit 0, then ST2 the same way
// ("BIT 7 - Fim de Papel" ... "BIT 0 - Comando não Executado").
QStringList LinhasStatusECF(int st1, int st2);

// Asks the printer for the status of its last command and lists the bits set (LinhasStatusECF);
// an answer other than ACK or NAK gives an empty list. The lines are also added to `memo` when
// one is given. A NAK raises EFiscalPrinter "A Impressora retornou NAK." with the printer's text.
// The first argument of the first form is not used.
QStringList RetornaStatusImpressoraMFD(int retorno = 0, QStringList *memo = nullptr);
QStringList RetornaStatusImpressoraMFD(FiscalPrinter &ecf, QStringList *memo = nullptr);

// True when a line of `series` (serial numbers read from the connected printer, 15 characters as
// the library gives them) equals the first 15 characters of `serie`.
bool ConfereSerieECF(const QStringList &series, const QString &serie);
