#pragma once

#include "platform/rtl/Variant.h"

#include <QString>

// A cheque of the company issued on a register's bank account (a transfer between registers, a
// payment of payables). Inside the caller's transaction: the register's `cx` row is locked (`for
// no key update`: postings, which take a key-share lock, do not wait on it; a closing and another
// cheque of the register do), a number already issued on the same bank, branch and account is
// refused with "Cheque número N já emitido para esta conta.", the `cheque` row is written with
// the register's bank (NULL when it has none) and `cxcheque` moves forward only (`greatest`).
// The caller gives the texts as they are to be stored (the number, branch and account already
// reduced to what its screen keeps). Returns the cheque's key (`cheq_id`).
struct TEmissaoCheque
{
    int Caixa = 0;
    QString Numero;
    double Valor = 0;
    QString Agencia;
    QString Conta;
    QString Emitente;
    Variant Nominal = Variant::Null();
    Variant Juros = Variant::Null();
};

int EmiteChequeCaixa(const TEmissaoCheque &cheque);

// The register's bank (`cxbancod`), 0 when it has none.
int BancoDoCaixa(int caixa);

// The register lookup of a cheque's screens: by code (:0) or listing (description like :0), the
// register's description, the next cheque number (cxcheque + 1), branch, account and the
// company's name as issuer, then, with `nominal`, an empty payee. The company's code is the
// session's own number.
QString SQLLookupCaixaCheque(bool codigo, bool nominal);
