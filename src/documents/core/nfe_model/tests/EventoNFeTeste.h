#pragma once

// Events of the request-writer tests: valid keys, headers and one complete event of every type
// that has a detail layout (values that the type's schema accepts), and the signing of a batch.

#include "documents/core/nfe_model/EventoNFe.h"

#include <QList>
#include <QString>

class TDFeSSL;

// A valid key of state 35, issuer 12345678000195, series 1 (or serie), number numero.
QString ChaveTeste(int modelo = 55, int numero = 1, int serie = 1,
                   const QString &cnpj = QStringLiteral("12345678000195"));

// Homologation, issuer CNPJ, the test key of modelo, 10/03/2025 14:30, sequence 1.
void PreencherCabecalho(EventoNFe::TInfEvento &inf, TTipoEventoDFe tipo, int modelo = 55);
// The header and every detail field the type writes, with values its schema accepts.
void PreencherEventoCompleto(EventoNFe::TInfEvento &inf, TTipoEventoDFe tipo);

// The types with a detail layout, classic and tax-reform, in the order of the layouts.
QList<TTipoEventoDFe> TiposComDetalhe();

// Every evento of the envEvento text signed by ssl on evento/infEvento, in place.
QString AssinarLote(TDFeSSL &ssl, const QString &envEvento);
