#pragma once

#include <QString>

// True when the fiscal operation issues an NF-e: its status is not "G" (management only), its
// species is "NF" and the current company uses NF-e (conf_usa_nfe 'S'). Database errors reach
// the caller.
bool OperacaoEmiteNFe(int operacao);

// The same rule for an operation already read and a given company: "G" or a species other than
// "NF" answer false without reading the company's configuration.
bool OperacaoEmiteNFe(const QString &status, const QString &especie, int empresa);
