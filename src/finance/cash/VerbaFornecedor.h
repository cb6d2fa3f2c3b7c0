#pragma once

#include "core/forms/TratadorExcecaoTela.h"

#include <QList>
#include <QObject>
#include <QString>

class Exception;

// Supplier funding: what the contract register (TFormContratoVerba) and the use screen
// (TFormUtilizacaoVerba) share apart from their controls.

// The application's error handler of the supplier-funding screens: the error's text as a
// warning (flag 4), as MostraTextoExcecao tells it; a silent abort stays silent.
void MostraExcecaoComoAviso(QObject *sender, const Exception &e);

// While one of these lives (each supplier-funding screen holds one), MostraExcecaoComoAviso
// handles the application's errors (a screen handler of its own, stacked with the others).
class TAvisoExcecaoInstalado : public TTratadorExcecaoTela
{
public:
    TAvisoExcecaoInstalado();
};

// A contract's balance: its value less the amounts of its "LA" uses.
double SaldoContratoVerba(int contrato);

// One marked document of a money use: the discount typed ("Desc") and the one the document had
// when it was listed; the use takes the difference.
struct TDescontoVerba
{
    int Documento = 0;
    QString Numero; // for the messages
    double Digitado = 0;
    double Anterior = 0;
};

// The kinds of use: the radio item's stored text ("Desconto", "Bonificacao", "Premiacao"; empty
// when none is chosen).
QString TextoTipoUsoVerba(int itemIndex);

// Records a use of the contract in one transaction and returns its code. The contract row is
// locked and its balance read again; in the money kind ("Desconto") each document's share (typed
// less previous discount) must be above 0 and their sum within the balance, else nothing is
// written; the documents are locked (their titles' instalments first) and one whose discount
// changed since it was listed, or that is no longer open, refuses. Then the use row, its
// document links, the documents' discounts and observations, and the use's total.
int GravaUtilizacaoVerba(int contrato, const QString &tipoUso,
                         const QList<TDescontoVerba> &documentos);
