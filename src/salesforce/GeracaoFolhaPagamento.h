#pragma once

#include "platform/rtl/Variant.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QDateTime;
class QWidget;
class TCommandBatch;
class TDMCprCprpg;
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

// The payroll becomes "G", stamped with the user and the server time, which is returned (the
// transaction's now(): every title's too); `conta` (0: none) is written as its account.
QDateTime MarcaFolhaGerada(const TFolhaEmGeracao &folha, int conta);

// The employees' advances in the payroll's calendar month: their instalments, then their
// documents, each kind in key order, locked before any of them is tied.
void TravaAdiantamentosFolha(const TFolhaEmGeracao &folha, const QList<int> &funcionarios);

// The employee's advances of the month tied to the payroll (cpr.cprfolhacod), added to `lote`.
void AmarraAdiantamentosFolha(TCommandBatch &lote, const TFolhaEmGeracao &folha, int funcionario);

// `quantidade` values of the sequence, in order, in one statement.
QList<int> CodigosSequenciaFolha(const QString &sequencia, int quantidade);

// `quantidade` new document codes from "seq_doc", in one statement.
QList<int> NovosCodigosDocumento(int quantidade);

// The employees whose checks and writes go to the server in one round trip; the titles the
// run's title module holds before it is emptied (so that what it does for a title does not
// grow with the titles it holds).
constexpr int FuncionariosPorIdaFolha = 100;
constexpr int TitulosPorAberturaFolha = 100;

// One payroll title with its single instalment.
struct TTituloFolha
{
    int Funcionario = 0;
    double Valor = 0;
    int Conta = 0;
    int CentroCusto = 0;
    int Carteira = 0; // 0: none
    Variant Cobranca;
    QString Situacao; // the title's; empty: the module's default
    QString SituacaoParcela = QStringLiteral("E");
    QString Serie;     // empty: none
    int Documento = 0; // the document "LA"'s code; 0: no document
};

// Appends the title to the run's title module (whose LoteVerificacoes, when set, takes its
// identical-title check) and adds its writes to `lote`: the title, its instalment and, with a
// document code, the document, its history and its link. The title carries the payroll's code
// as its number, so next month's titles of the same amounts are not identical to this month's.
void AcrescentaTituloFolha(TDMCprCprpg &dm, TCommandBatch &lote, const TFolhaEmGeracao &folha,
                           const TTituloFolha &titulo);

// The columns of a payroll title's document "LA" (`cpr` the title, `pg` its instalment).
QList<QPair<QString, Variant>> ColunasDocumentoFolha(TDataSet &cpr, TDataSet &pg);

// Runs `gerar` inside a new processing window owned by `form`, its log lines (text and kind) in
// the window; on success the window stays open with "&Fechar" enabled and is returned; a
// refusal or a failure closes it and goes on to the caller.
using TInformarFolha = std::function<void(const QString &texto, int tipo)>;
TFormProcesso *GeraFolhaEmProcessamento(QWidget *form,
                                        const std::function<void(const TInformarFolha &)> &gerar);
