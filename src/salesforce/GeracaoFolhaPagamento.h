#pragma once

#include "platform/rtl/Variant.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QWidget;
class TCommandBatch;
class TDataSet;
class TFormProcesso;

// What the generations of both payrolls share, each step inside the run's transaction.

// The payroll being generated: its row locked, its status read again under the lock.
struct TFolhaEmGeracao
{
    int Codigo = 0;
    int Mes = 0, Ano = 0;
    QDate Inicio, Fim; // the calendar month (MesCalendarioFolha)
    Variant Vencimento;
    Variant Cobranca;
    int Conta = 0;
};

// Locks the payroll first: "Folha de Pagamento não encontrada." when it is not of `tipoFolha`,
// "Esta Folha de Pagamento já foi gerada." when another run (another workstation) generated it.
TFolhaEmGeracao TravaFolhaParaGeracao(int folhacod, const QString &tipoFolha);

// The payroll becomes "G", stamped with the user and the server time; `conta` (0: none) is
// written as its account.
void MarcaFolhaGerada(const TFolhaEmGeracao &folha, int conta);

// The employees' advances in the payroll's calendar month: their instalments, then their
// documents, each kind in key order, locked before any of them is tied.
void TravaAdiantamentosFolha(const TFolhaEmGeracao &folha, const QList<int> &funcionarios);

// The employee's advances of the month tied to the payroll (cpr.cprfolhacod), added to `lote`.
void AmarraAdiantamentosFolha(TCommandBatch &lote, const TFolhaEmGeracao &folha, int funcionario);

// `quantidade` new document codes from "seq_doc", in one statement.
QList<int> NovosCodigosDocumento(int quantidade);

// The columns of a payroll title's document "LA" (`cpr` the title, `pg` its instalment).
QList<QPair<QString, Variant>> ColunasDocumentoFolha(TDataSet &cpr, TDataSet &pg);

// Runs `gerar` inside a new processing window owned by `form`, its log lines (text and kind) in
// the window; on success the window stays open with "&Fechar" enabled and is returned; a
// refusal or a failure closes it and goes on to the caller.
using TInformarFolha = std::function<void(const QString &texto, int tipo)>;
TFormProcesso *GeraFolhaEmProcessamento(QWidget *form,
                                        const std::function<void(const TInformarFolha &)> &gerar);
