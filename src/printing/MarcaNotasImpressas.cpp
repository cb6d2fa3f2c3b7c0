/*
 * Marks a set of invoices as printed with a few statements for the whole set instead of one round
 * per invoice. The dataset is first read into four parallel lists, which travel as array
 * parameters and are turned back into rows by the fragment from NotasMarcadas. History rows are
 * closed, new ones inserted and, on a first print, the invoice status updated, in one batch inside
 * a savepoint.
 */
#include "printing/MarcaNotasImpressas.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/rules/RegrasNegocio.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "sales/ParecerDesconto.h"

#include <vector>

namespace {

// A text array as the server reads it, every element quoted.
QString ListaTextosSQL(const QStringList &textos)
{
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash added
    // for a quote would itself be doubled and the quote would end the element. The quotes keep
    // commas, braces and empty texts intact.
    QStringList lista;
    for (QString t : textos)
        lista << QLatin1Char('"') +
                     t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                         .replace(QLatin1Char('"'), QStringLiteral("\\\"")) +
                     QLatin1Char('"');
    return QLatin1Char('{') + lista.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The invoices of a statement below, in the dataset's order, from the parameter `primeiro` on.
QString NotasMarcadas(int primeiro)
{
    // The arrays are unnested side by side, so position n of all four must describe the same
    // invoice; `ordem` keeps that position for sorting.
    return QStringLiteral(" unnest(cast(:%1 as integer[]), cast(:%2 as integer[]), cast(:%3 as "
                          "integer[]), cast(:%4 as varchar[])) with ordinality as s(empresa, "
                          "parceiro, numero, serie, ordem) ")
        .arg(primeiro)
        .arg(primeiro + 1)
        .arg(primeiro + 2)
        .arg(primeiro + 3);
}

} // namespace

void MarcaNotasImpressas(TDataSet &notas, const QString &motivo)
{
    TEscopoSavepoint bloco;
    // One time for the whole set, so an old row ends at the very moment its successor begins.
    const QDateTime agora = DataHoraServidor();
    std::vector<int> empresas, parceiros, numeros;
    QStringList series;
    for (notas.First(); !notas.Eof(); notas.Next()) {
        empresas.push_back(notas.FieldByName(QStringLiteral("nfempparcod")).AsInteger());
        parceiros.push_back(notas.FieldByName(QStringLiteral("nfparcod")).AsInteger());
        numeros.push_back(notas.FieldByName(QStringLiteral("nfnum")).AsInteger());
        series << notas.FieldByName(QStringLiteral("nfserie")).AsString();
    }
    if (!empresas.empty()) {
        // set-based, as GravaHistoricoStatusNF writes one invoice: the open rows closed, one
        // new 'IM' row each, and on a first print the invoice's status
        const QString e = ListaInteirosSQL(empresas), p = ListaInteirosSQL(parceiros),
                      n = ListaInteirosSQL(numeros), se = ListaTextosSQL(series);
        TCommandBatch historico(dbvux());
        // This must run before the insert, since the new rows are open too and would be closed at
        // once. The time is :0, so the arrays start at :1.
        historico.Add(QStringLiteral("update nfs set nfsdhf = :0 from") + NotasMarcadas(1) +
                          QStringLiteral("where nfsnfempparcod = s.empresa and nfsnfparcod = "
                                         "s.parceiro and nfsnfnum = s.numero and nfsnfserie = "
                                         "s.serie and nfsdhf is null"),
                      VarArrayOf({agora, e, p, n, se}));
        historico.Add(QStringLiteral("insert into nfs (nfsnfempparcod,nfsnfparcod,nfsnfnum,"
                                     "nfsnfserie,nfsnfsta,nfsdhi,nfsobs,nfsparcod) select "
                                     "s.empresa,s.parceiro,s.numero,s.serie,'IM',:0,:1,:2 from") +
                          NotasMarcadas(3) + QStringLiteral("order by s.ordem"),
                      VarArrayOf({agora, motivo, Sessao.CodigoUsuario, e, p, n, se}));
        // Without the time or a reason to bind, the arrays start at :0 here.
        if (motivo.isEmpty())
            historico.Add(QStringLiteral("update nf set nfsta = 'IM' from") + NotasMarcadas(0) +
                              QStringLiteral("where nfempparcod = s.empresa and nfparcod = "
                                             "s.parceiro and nfnum = s.numero and nfserie = "
                                             "s.serie"),
                          VarArrayOf({e, p, n, se}));
        historico.Execute();
    }
    // Reached only when nothing above has thrown; an empty dataset passes through as well, with no
    // statement sent.
    bloco.Confirmar();
    notas.First();
}

void MarcaNotasImpressas(const TSQLNotasLayout &sql, const QString &motivo)
{
    auto notas = AbreConsultaSQL(sql.Texto, sql.Parametros);
    MarcaNotasImpressas(*notas, motivo);
}
