#pragma once

// Cancelling a service note.
//
// CancelaNotaServico reads the note's operation and status ("Esta nota já está cancelada" for
// "EX"); unless the operation is management-only ("G") a billed note passes
// ValidaCancelamentoServico (its refusals raised as they are); then ExecutaCancelamentoServico
// cancels it, a failure raised as "Erro ao cancelar Nota Fiscal: " + its text, and "Nota Fiscal
// cancelada.\r\n" is shown.
void CancelaNotaServico(int servcod);

// The checks of a note whose status is not "AA", "SA" or "NA", before anything is written:
// effectivated instalments of its title (unless the user holds "PERMITIR_CANCELAR_NF"); then,
// when the electronic note was neither voided nor denied, its authorisation protocol and the
// 24-hour window from the receipt time (DentroPrazo24Horas).
void ValidaCancelamentoServico(int servcod, int empresa);

// In one transaction (the caller's when one is open), in the program's lock order: the note's
// row (its status read again: "EX" refuses), the client, the title's instalments and documents
// (cancelled through ServicosFinanceiros().CancelarConta, which joins the transaction, for a
// billed note), then the referenced invoices, freed. The note becomes "EX" with
// "UPDATE - EXCLUSAO DE SERVICO "; the client's last invoice takes a billed note's number. Any
// failure leaves the note, its links and its title as they were.
void ExecutaCancelamentoServico(int servcod, int empresa);
