/*
 * Builds the query behind a product grid and saves the marks changed in it, one `rcapro` row
 * standing for one pair of representative and product. Code lists travel as array parameters, so a
 * statement reads the same for one representative or many. The save does not compare with what was
 * stored: it deletes the pairs of the changed products, then inserts the marked ones. Lists are
 * sorted and freed of duplicates first, which the insert and the returned count rely on.
 */
#include "salesforce/RCAPro.h"

#include "core/data/ArraySQL.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/FiltrosConsulta.h"
#include "platform/rtl/Variant.h"

#include <QDateTime>

#include <algorithm>

namespace {

QList<int> Distintos(QList<int> codigos)
{
    // `std::unique` only drops equal neighbours, so the sort must come first.
    std::sort(codigos.begin(), codigos.end());
    codigos.erase(std::unique(codigos.begin(), codigos.end()), codigos.end());
    return codigos;
}

Variant ListaCodigos(const QList<int> &codigos)
{
    QList<Variant> valores;
    for (int c : codigos)
        valores << Variant(c);
    return Variant(ArrayValoresSQL(valores));
}

// " and coluna = :nome" inside the stock join, for a code above 0.
void FiltroEstoque(TSQLParametrizado &sql, const char *linha, int codigo, const char *nome)
{
    if (codigo > 0)
        sql.Add(QString::fromLatin1(linha).arg(sql.Parametro(QLatin1String(nome), codigo)));
}

} // namespace

void MontaSQLSelecaoRCAPro(const TFiltroRCAPro &f, TSQLParametrizado &sql)
{
    sql.Limpa();
    // `distinct` folds the repeated rows that several representatives listing one product would
    // give.
    sql.Add(QStringLiteral("select distinct estprocod "));
    sql.Add(QStringLiteral(",cast(case when (not rcaproprocod is null) then 'X' else '' end  as "
                           "varchar(1)) as chk "));
    sql.Add(QStringLiteral(",prodes,proref,uvecod,uvedes,cast('N' as varchar(1)) as modificado "));
    sql.Add(QStringLiteral("from pro"));
    sql.Add(QStringLiteral("join est on estprocod = procod"));
    sql.Add(QStringLiteral("and estempparcod = %1")
                .arg(sql.Parametro(QStringLiteral("emp"), f.Empresa)));
    // The family is typed: a code is compared as a number, any other text as text (and so
    // matches nothing), never placed in the statement.
    const QString familia = f.Familia.trimmed();
    if (!familia.isEmpty()) {
        bool numero = false;
        const int codigo = familia.toInt(&numero);
        if (numero)
            sql.Add(QStringLiteral(" and profamcod    = %1 ")
                        .arg(sql.Parametro(QStringLiteral("fam"), codigo)));
        else
            sql.Add(QStringLiteral(" and cast(profamcod as varchar) = %1 ")
                        .arg(sql.Parametro(QStringLiteral("fam"), familia)));
    }
    // These conditions extend the `est` join that is still open, so they must stay ahead of the
    // next `join`.
    FiltroEstoque(sql, " and proscatcod   = %1", f.SubCategoria, "scat");
    FiltroEstoque(sql, " and procatcod    = %1", f.Categoria, "cat");
    FiltroEstoque(sql, " and prosecpcod   = %1", f.Secao, "secp");
    FiltroEstoque(sql, " and prodeppcod   = %1", f.Departamento, "depp");
    FiltroEstoque(sql, " and promarcascod = %1", f.Marca, "marca");
    sql.Add(QStringLiteral("join uve on uveprocod = procod"));
    sql.Add(QStringLiteral("and uvetipo='P'"));
    sql.Add(QStringLiteral("join fpe on fpeprocod    = procod"));
    sql.Add(QStringLiteral("and fpeempparcod = estempparcod"));
    sql.Add(QStringLiteral("and fpetipo='P'"));
    // Tests a column of `fpe`, so it cannot move up to the other filters, before that table is
    // joined.
    FiltroEstoque(sql, " and fpeforparcod = %1", f.Fornecedor, "forn");
    sql.Add(QStringLiteral("     left join rcapro on rcaproprocod = procod "));
    // This condition must stay in the left join: in the `where` it would drop the products that no
    // chosen representative lists, which have to come back with an empty `chk`.
    sql.Add(
        QStringLiteral(" and rcaprorcaparcod = any(cast(%1 as integer[])) ")
            .arg(sql.Parametro(QStringLiteral("rcas"), ListaCodigos(Distintos(f.Representantes)))));
    // A product without the flag is in line.
    sql.Add(QStringLiteral("where estforalinha is distinct from 'S' "));
    sql.Add(QStringLiteral("order by prodes"));
}

int GravaRestricoesRCAPro(const QList<int> &representantes, const QList<TLinhaRCAPro> &linhas,
                          int usuario, const void *dono)
{
    const QList<int> rcas = Distintos(representantes);
    QList<int> alterados, marcados;
    // For representatives 3 and 5, with product 10 marked and 11 unmarked, both products are
    // deleted for both representatives, then (3, 10) and (5, 10) are inserted and 2 is returned.
    for (const TLinhaRCAPro &l : linhas) {
        alterados << l.Produto;
        if (l.Marcado)
            marcados << l.Produto;
    }
    alterados = Distintos(alterados);
    marcados = Distintos(marcados);
    // Leaves before the server time is read or a transaction is opened.
    if (rcas.isEmpty() || alterados.isEmpty())
        return 0;
    const Variant listaRCAs = ListaCodigos(rcas);
    const QDateTime horario = DataHoraServidor();

    TEscopoTransacao transacao(dono);
    // Sellers are locked in code order (the program's lock order), before any write.
    ExecutaSQL(QStringLiteral("select rcaparcod from rca where rcaparcod = "
                              "any(cast(:0 as integer[])) order by rcaparcod for update"),
               listaRCAs);
    ExecutaSQL(QStringLiteral("delete from rcapro where rcaprorcaparcod = any(cast(:0 as "
                              "integer[])) and rcaproprocod = any(cast(:1 as integer[]))"),
               VarArrayOf({listaRCAs, ListaCodigos(alterados)}));
    // When every changed row was unmarked, the deletion alone is the save. A user of 0 is stored
    // as NULL through `nullif`.
    if (!marcados.isEmpty())
        ExecutaSQL(QStringLiteral("insert into rcapro (rcaprousuparcod, rcaprohorario, "
                                  "rcaprorcaparcod, rcaproprocod) select nullif(:0, 0), :1, r, p "
                                  "from unnest(cast(:2 as integer[])) as r cross join "
                                  "unnest(cast(:3 as integer[])) as p"),
                   VarArrayOf({usuario, Variant(horario), listaRCAs, ListaCodigos(marcados)}));
    transacao.Confirmar();
    // Computed from the lists, since the cross join yields one row per pair; it is not a count
    // read from the database.
    return int(rcas.size() * marcados.size());
}

QList<int> RepresentantesSelecao(const QString &codigo, const QString &lista)
{
    QList<int> codigos;
    const QString c = codigo.trimmed();
    if (c.isEmpty())
        return codigos;
    bool numero = false;
    const int unico = c.toInt(&numero);
    // A number in `codigo` wins, and `lista` is then not read.
    if (numero) {
        codigos << unico;
        return codigos;
    }
    // With "7, 3,x,7" the x is dropped and the result is 3, 7; zero and negative codes are dropped
    // too.
    for (const QString &parte : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int v = parte.trimmed().toInt(&numero);
        if (numero && v > 0)
            codigos << v;
    }
    return Distintos(codigos);
}
