#pragma once

#include <QString>

// The delivery manifest ("Romaneio de entrega") of one or more loadings as text for the driver:
// the loadings' invoices grouped by locality and client, a signature block per client and the
// loading's totals by payment type, localities, deliveries and gross weight. First the invoices
// whose operation is 'GC' or 'C', then those of 'G' under a rule of "*". The print manager's
// text routine of "ROMANEIO": `condicoes` are its validated conditions over P_CARCOD.
void ImprimeRomaneioEntrega(const QString &condicoes);

// The manifest to `destino` (a printer, or "<Arquivo>" for the desktop's "Romaneio.txt"), with
// no printer choice. False (after the message "Não existe nada a ser impresso.") when no
// invoice qualifies; then nothing is delivered.
bool ImprimeRomaneioEntregaEm(const QString &destino, const QString &condicoes);
