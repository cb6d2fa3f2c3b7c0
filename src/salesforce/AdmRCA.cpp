/*
 * Builds the select that lists sales representatives for a set of filters, and writes a set of
 * chosen settings to a list of representatives. The select is assembled piece by piece in the
 * caller's TSQLParametrizado: small helpers append a condition only when a filter is in use, with
 * typed values going in as parameters and column names coming from constants. The write side first
 * reduces the codes to a sorted set, locks their rows, then runs one update per chosen setting.
 * Its transaction scope is confirmed only at the end.
 */
#include "salesforce/AdmRCA.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/FiltrosConsulta.h"
#include "platform/rtl/Variant.h"

#include <QStringList>

#include <algorithm>

namespace {

// "and coluna='S' " or "and coluna='N' " for a filter's "Sim" or "Não".
void FiltroSimNao(TSQLParametrizado &sql, const char *coluna, int opcao)
{
    // ofrTodos adds no condition, so rows with a null column stay in. Either explicit choice drops
    // them, since null equals neither 'S' nor 'N'.
    if (opcao == ofrSim || opcao == ofrNao)
        sql.Add(QStringLiteral("and %1='%2' ")
                    .arg(QLatin1String(coluna),
                         opcao == ofrSim ? QStringLiteral("S") : QStringLiteral("N")));
}

// Adds an equality on a code column, with the text Parametro returns standing in for the value.
// Codes of 0 or less register no parameter, so text and parameter list stay in step.
void FiltroCodigo(TSQLParametrizado &sql, const char *coluna, int codigo, const char *nome)
{
    if (codigo > 0)
        sql.Add(QStringLiteral("and %1=%2 ")
                    .arg(QLatin1String(coluna), sql.Parametro(QLatin1String(nome), codigo)));
}

// The "S"/"N" of an apply group, or nothing for "N/A" and no choice.
QString SimNao(int opcao)
{
    // The indexes differ from the filter's: here "Sim" is 0 and "Não" is 1, while TOpcaoFiltroRCA
    // has 1 and 2. A value of one enum must not be passed for the other.
    if (opcao == oarSim)
        return QStringLiteral("S");
    if (opcao == oarNao)
        return QStringLiteral("N");
    return {};
}

} // namespace

void MontaSQLSelecaoAdmRCA(const TFiltroAdmRCA &f, TSQLParametrizado &sql)
{
    // The pieces below are appended, so text left by an earlier use of the object has to go first.
    sql.Limpa();
    sql.Add(QStringLiteral("select "));
    sql.Add(QStringLiteral(
        "\tdistinct cast(' ' as char(1)) as chk,parcod, parcnpjcpf, pardes, parfan, parsit, "
        "rcacrcod, rcaav, rcadclimite, rcausadebcred, rca_d_debcred, rcasupparcod, "
        "rca_fv_empparcod, rca_usa_roterizacao, rca_usa_bonif_troca_dc "));
    sql.Add(QStringLiteral("from par "));
    // Inner joins: a person without an rca row, or whose municipality is not in mun, is never
    // listed.
    sql.Add(QStringLiteral("join rca on rcaparcod = parcod "));
    sql.Add(QStringLiteral("join mun on parmuncod=muncod   "));
    // Gives the optional conditions something to follow, so each can start with "and" whichever is
    // the first one present.
    sql.Add(QStringLiteral("where 1=1 "));
    FiltroCodigo(sql, "rcasupparcod", f.Supervisor, "sup");
    FiltroCodigo(sql, "parcod", f.RCA, "rca");
    if (!f.UF.trimmed().isEmpty())
        sql.Add(QStringLiteral("and munufsigla=%1 ")
                    .arg(sql.Parametro(QStringLiteral("uf"), f.UF.trimmed().toUpper())));
    FiltroCodigo(sql, "parmuncod", f.Municipio, "mun");
    FiltroCodigo(sql, "rca_fv_empparcod", f.Empresa, "emp");
    FiltroSimNao(sql, "rcausadebcred", f.UsaDebCred);
    FiltroSimNao(sql, "rcaav", f.UsaForcaVendas);
    FiltroSimNao(sql, "rca_usa_roterizacao", f.UsaRoterizacao);
    FiltroSimNao(sql, "rca_usa_bonif_troca_dc", f.UsaBonifTroca);
    // The start is a date and time: the period's days are whole.
    if (!f.QualquerData)
        sql.Add(QStringLiteral("and rca_d_debcred >= %1 and rca_d_debcred < %2 ")
                    .arg(sql.Parametro(QStringLiteral("dti"), Variant(f.Inicio)),
                         sql.Parametro(QStringLiteral("dtf"), Variant(f.Fim.addDays(1)))));
    // PostgreSQL accepts an order by under select distinct only on selected expressions, so pardes
    // must stay in the column list. As the limit acts after the sort, it keeps the first names.
    sql.Add(QStringLiteral("order by pardes "));
    if (f.Limite > 0)
        sql.Add(QStringLiteral("limit %1").arg(sql.Parametro(QStringLiteral("lim"), f.Limite)));
}

int AplicaAlteracoesRCA(const QList<int> &representantes, const TAlteracaoAdmRCA &a)
{
    // Works on a sorted copy without repeats: {7, 3, 7} becomes {3, 7}, and the result is 2.
    QList<int> codigos = representantes;
    std::sort(codigos.begin(), codigos.end());
    codigos.erase(std::unique(codigos.begin(), codigos.end()), codigos.end());
    if (codigos.isEmpty())
        return 0;
    QStringList textos;
    for (int c : codigos)
        textos << QString::number(c);
    // The codes travel as one array literal, such as "{3,7}", so the statement text is the same
    // for any number of them.
    const Variant lista(QLatin1Char('{') + textos.join(QLatin1Char(',')) + QLatin1Char('}'));
    // The list is :1 because altera binds the new value as :0; the two must keep that order.
    const QString onde = QStringLiteral(" where rcaparcod = any(cast(:1 as integer[]))");

    // Opened before the select, because row locks last only until their transaction ends.
    TEscopoTransacao transacao;
    // Sellers are locked in code order (the program's lock order), all before any write.
    ExecutaSQL(QStringLiteral("select rcaparcod from rca where rcaparcod = "
                              "any(cast(:0 as integer[])) order by rcaparcod for update"),
               VarArrayOf({lista}));
    const auto altera = [&](const char *coluna, const Variant &valor) {
        ExecutaSQL(QStringLiteral("update rca set %1 = :0").arg(QLatin1String(coluna)) + onde,
                   VarArrayOf({valor, lista}));
    };
    if (a.Supervisor > 0)
        altera("rcasupparcod", a.Supervisor);
    if (a.Empresa > 0)
        altera("rca_fv_empparcod", a.Empresa);
    if (const QString v = SimNao(a.UsaForcaVendas); !v.isEmpty())
        altera("rcaav", v);
    if (const QString v = SimNao(a.UsaRoterizacao); !v.isEmpty())
        altera("rca_usa_roterizacao", v);
    if (const QString v = SimNao(a.UsaBonifTroca); !v.isEmpty())
        altera("rca_usa_bonif_troca_dc", v);
    if (const QString v = SimNao(a.UsaDebCred); !v.isEmpty())
        altera("rcausadebcred", v);
    // The start of the debit/credit goes with turning it on, never with another setting.
    if (a.UsaDebCred == oarSim && a.DataDebCred.isValid())
        altera("rca_d_debcred", Variant(a.DataDebCred));
    if (a.Limite > 0)
        altera("rcadclimite", a.Limite);
    transacao.Confirmar();
    // Counts the distinct codes received, not the rows the updates found.
    return int(codigos.size());
}
