/*
 * Loads and saves one cash register or bank account through the base module, and answers whether a
 * register accepts postings on a date. The two date checks are static and need no loaded register:
 * one only answers, the other also warns the user.
 */
#include "finance/receivables/DMCx.h"

#include "core/forms/FormMens.h"
#include "core/validation/ValidacaoCaixa.h"
#include "finance/receivables/ColunasTabela.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

TDMCx::TDMCx(QObject *parent) : TDataModuleBase(parent)
{
    Q().setObjectName(QStringLiteral("Q"));
    Q().SQL().SetText(QStringLiteral("select * from cx where cxcod = :0"));
    DeclaraColunasTabela(Q(), US(), QStringLiteral("cx"),
                         {
                             {"cxcod", ftInteger, 0},         {"cxdes", ftString, 40},
                             {"cxempparcod", ftInteger, 0},   {"cxsta", ftString, 1},
                             {"cxtipo", ftString, 20},        {"cxbancod", ftInteger, 0},
                             {"cxag", ftString, 10},          {"cxdvag", ftInteger, 0},
                             {"cxcc", ftString, 10},          {"cxdvcc", ftInteger, 0},
                             {"cxsigla", ftString, 2},        {"cxcheque", ftInteger, 0},
                             {"cxseqret", ftInteger, 0},      {"cxseqretdesc", ftInteger, 0},
                             {"cxusaseq", ftString, 1},       {"cxcontrato", ftInteger, 0},
                             {"cxusaofx", ftString, 1},       {"cx_conta_contabil", ftString, 50},
                             {"cxcodhistcont", ftInteger, 0}, {"cxsaldo", ftFloat, 0},
                             {"cxmvsaldo", ftFloat, 0},
                         },
                         {QStringLiteral("cxcod")});
    DataModuleCreate();
    SetNomeRegistro(QStringLiteral("o Caixa "));
    SetReferenciasOpcionais({QStringLiteral("cxbancod")}); // a register that is not a bank's
}

bool TDMCx::CaixaAbertoNaData(int caixa, const QDateTime &data)
{
    if (caixa == 0)
        return false;
    // Only the day counts, so 08:00 and 23:59 of the same date give the same answer.
    return !CaixaFechadoNaData(caixa, data.date());
}

// Lets a caller stop on false without a message of its own. Register 0 gets the same warning as a
// closed one, because CaixaAbertoNaData answers false for both.
bool TDMCx::ValidaCaixaAbertoNaData(int caixa, const QDateTime &data)
{
    if (CaixaAbertoNaData(caixa, data))
        return true;
    MostraMensagem(
        QStringLiteral("Data de Lançamento não permitida. Caixa fechado para a Data : ") +
            data.date().toString(QStringLiteral("dd/MM/yyyy")),
        MENS_ADVERTENCIA);
    return false;
}
