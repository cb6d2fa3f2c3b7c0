/*
 * These lookups produce a by-code statement and a listing for the sales screens. The
 * classification levels are assembled from a table of names, joins and parent columns, and read
 * the edits of the levels above each time the lookup runs, so the result follows what is typed at
 * that moment. The others are fixed texts given to ConsultasLookup, apart from the stock products,
 * which take the session's company at each call.
 */
#include "reports/LookupsVenda.h"

#include "core/data/Sessao.h"
#include "platform/ui/Edit.h"
#include "products/CamposCadastroProduto.h"

namespace {

struct TNivel
{
    const char *Tabela;
    const char *Codigo;
    const char *Descricao;
    // The column of this level's row that holds the level above (none for the department).
    const char *Pai;
    // Joined up the tree: the tables above, and the column each level's code is compared with.
    const char *Juncao;
};

// Indexed by the value of TNivelProduto, so the rows must keep the order of that enum. Each Juncao
// starts with a space because it is appended straight after the table name.
const TNivel kNiveis[] = {
    {"depp", "deppcod", "deppdes", "", ""},
    {"secp", "secpcod", "secpdes", "secpdeppcod", " join depp on deppcod = secpdeppcod"},
    {"cat", "catcod", "catdes", "catsecpcod",
     " join secp on secpcod = catsecpcod join depp on deppcod = secpdeppcod"},
    {"scat", "scatcod", "scatdes", "scatcatcod",
     " join cat on catcod = scatcatcod join secp on secpcod = catsecpcod join depp on deppcod = "
     "secpdeppcod"},
};

// The columns a level above is compared with in the tree form, from the department down.
const char *const kColunasArvore[] = {"deppcod", "secpcod", "catcod"};

} // namespace

// The event keeps its own copy of the list but only pointers to the edits, so the edits must
// outlive it.
TSQLLookupEvent ConsultaNivelProduto(TNivelProduto nivel, const QList<const TEdit *> &acima,
                                     TFormaCascata forma)
{
    const int n = int(nivel);
    return [n, acima, forma](QObject *, int tipo, QString &sql) {
        // Any other kind leaves sql as it came.
        if (tipo != 1 && tipo != 2)
            return;
        const TNivel &l = kNiveis[n];
        const QString tabela = QString::fromLatin1(l.Tabela);
        const QString codigo = QString::fromLatin1(l.Codigo);
        const QString descricao = QString::fromLatin1(l.Descricao);
        QString condicoes;
        QString juncao;
        // With fewer edits than levels above, the Pai form adds no condition and the level is
        // searched whole.
        if (forma == TFormaCascata::Pai && n > 0 && acima.size() >= n) {
            // Only the level right above: empty, any; otherwise its code, or nothing at all.
            const QString texto = acima.at(n - 1)->Text().trimmed();
            if (!texto.isEmpty()) {
                bool ok = false;
                const qint64 numero = texto.toLongLong(&ok);
                // Text that is no number, or overflows 64 bits, ends in "and false" and finds
                // nothing. For a Categoria under section "007" the condition is " and secpcod = 7"
                // on the parent column catsecpcod, that is " and catsecpcod = 7"; a typed 0 is
                // compared too, unlike in the tree form.
                condicoes = ok ? QStringLiteral(" and ") + QString::fromLatin1(l.Pai) +
                                     QStringLiteral(" = ") + QString::number(numero)
                               : QStringLiteral(" and false");
            }
        } else if (forma == TFormaCascata::Arvore && n > 0) {
            // The joins go in even when no level above is filled, since the conditions below name
            // columns of those tables. Being inner joins, they also leave out a row whose chain of
            // parents is broken.
            juncao = QString::fromLatin1(l.Juncao);
            // The edit at position i is matched with kColunasArvore[i], so the list must start at
            // the department. At most 3 levels lie above, as many as the array has columns.
            for (int i = 0; i < n && i < acima.size(); ++i) {
                bool ok = false;
                const qint64 numero = acima.at(i)->Text().trimmed().toLongLong(&ok);
                // Empty text fails the conversion and is skipped. A SubCategoria with "3", "" and
                // "12" above gets " and deppcod = 3 and catcod = 12".
                if (ok && numero > 0)
                    condicoes += QStringLiteral(" and ") + QString::fromLatin1(kColunasArvore[i]) +
                                 QStringLiteral(" = ") + QString::number(numero);
            }
        }
        const QString de = QStringLiteral(" from ") + tabela + juncao;
        // The conditions come after the ":0" comparison because each one begins with " and ".
        if (tipo == 1)
            sql = QStringLiteral("select ") + descricao + de + QStringLiteral(" where ") + codigo +
                  QStringLiteral(" = :0") + condicoes;
        else
            sql = QStringLiteral("select ") + codigo + QStringLiteral(" as \"Código\", ") +
                  descricao + QStringLiteral(" as \"Descrição\"") + de + QStringLiteral(" where ") +
                  descricao + QStringLiteral(" like :0") + condicoes +
                  QStringLiteral(" order by ") + descricao;
    };
}

// By code any family is found, even one without products; only the listing asks for a product, and
// its distinct folds the repeats that join brings.
TSQLLookupEvent ConsultaFamiliaProduto()
{
    return ConsultasLookup(
        QStringLiteral("select famdes from fam where famcod = :0"),
        QStringLiteral("select distinct famcod as \"CodFam\", famdes as \"Descrição\" from fam "
                       "join pro on profamcod = famcod where famdes like :0 order by famdes"));
}

// The left join keeps products without a 'P' packaging, their "Embalagem" null; the test on
// uvetipo sits in the join because in the where it would drop them.
TSQLLookupEvent ConsultaProdutoEmbalagem()
{
    return ConsultasLookup(
        QStringLiteral("select prodes from pro where procod = :0"),
        QStringLiteral("select procod as \"Código\", prodes as \"Descrição\", uvedes as "
                       "\"Embalagem\" from pro left join uve on uveprocod = procod and uvetipo = "
                       "'P' where prodes like :0 order by prodes"));
}

// Both statements carry the same stock conditions, so a typed code that the listing would not
// offer finds nothing either. A null estforalinha counts as in line, but the product must have a
// stock row in the company.
TSQLLookupEvent ConsultaProdutoEstoqueEmpresa()
{
    return [](QObject *s, int tipo, QString &sql) {
        // The current company: a number of the session, not typed text.
        const QString empresa = QString::number(Sessao.CodigoEmpresa);
        ConsultasLookup(
            QStringLiteral("select prodes from pro join est on estprocod = procod and "
                           "estempparcod = %1 where coalesce(estforalinha, 'N') = 'N' and "
                           "procod = :0")
                .arg(empresa),
            QStringLiteral("select procod as \"Código\", prodes as \"Descrição\" from pro join "
                           "est on estprocod = procod and estempparcod = %1 where "
                           "coalesce(estforalinha, 'N') = 'N' and prodes like :0 order by prodes")
                .arg(empresa))(s, tipo, sql);
    };
}

TSQLLookupEvent ConsultaClienteCNPJ()
{
    return ConsultasLookup(
        QStringLiteral("select pardes from cli join par on parcod = cliparcod where cliparcod = "
                       ":0"),
        QStringLiteral("select cliparcod as \"Código\", pardes as \"Descrição\", parfan as "
                       "\"Fantasia\", parcnpjcpf as \"CNPJ\" from cli join par on parcod = "
                       "cliparcod where pardes like :0 order by pardes"));
}

// A null parsit is read as 'A', so a party without a status still counts; the plain comparison
// would give null and leave it out.
TSQLLookupEvent ConsultaSupervisorAtivo()
{
    return ConsultasLookup(
        QStringLiteral("select pardes from supervisor join par on parcod = sup_parcod where "
                       "coalesce(parsit, 'A') <> 'I' and sup_parcod = :0"),
        QStringLiteral("select sup_parcod as \"Código\", pardes as \"Descrição\" from supervisor "
                       "join par on parcod = sup_parcod where coalesce(parsit, 'A') <> 'I' and "
                       "pardes like :0 order by pardes"));
}
