#include "core/listings/CriadorSQL.h"

namespace {

// The statement with keywords and names upper-cased, and a copy of the same length in which
// every character inside a quoted literal or a quoted name is a blank, so that searches for
// keywords never stop inside quotes.
struct TTextoSQL
{
    QString texto;
    QString mascara;
};

TTextoSQL AnalisaSQL(const QString &sql)
{
    TTextoSQL resultado;
    resultado.texto.reserve(sql.size());
    resultado.mascara.reserve(sql.size());
    QChar aspa; // the quote that opened the current literal or name; null outside
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (aspa.isNull()) {
            if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
                aspa = c;
            resultado.texto += c.toUpper();
            resultado.mascara += c.toUpper();
            continue;
        }
        resultado.texto += c;
        if (c == aspa) {
            // A doubled quote stays inside.
            if (i + 1 < sql.size() && sql.at(i + 1) == aspa) {
                resultado.texto += c;
                resultado.mascara += QStringLiteral("  ");
                ++i;
                continue;
            }
            aspa = QChar();
            resultado.mascara += c;
            continue;
        }
        resultado.mascara += QLatin1Char(' ');
    }
    return resultado;
}

// Position of the first "," at the outer level of parentheses from `inicio`; -1 when none.
int PrimeiraVirgula(const QString &mascara, int inicio)
{
    int nivel = 0;
    for (int i = inicio; i < mascara.size(); ++i) {
        const QChar c = mascara.at(i);
        if (c == QLatin1Char('('))
            ++nivel;
        else if (c == QLatin1Char(')'))
            --nivel;
        else if (c == QLatin1Char(',') && nivel == 0)
            return i;
    }
    return -1;
}

// Position of the last " AS " outside parentheses (in the masked, upper-cased text); -1 when
// none.
int AliasExterno(const QString &mascara)
{
    int nivel = 0;
    int alias = -1;
    for (int i = 0; i < mascara.size(); ++i) {
        const QChar c = mascara.at(i);
        if (c == QLatin1Char('('))
            ++nivel;
        else if (c == QLatin1Char(')'))
            --nivel;
        else if (nivel == 0 && c == QLatin1Char(' ') &&
                 mascara.mid(i, 4).compare(QStringLiteral(" AS "), Qt::CaseInsensitive) == 0)
            alias = i;
    }
    return alias;
}

// The expression of a select item without its alias.
QString SemAlias(const QString &item, const QString &mascaraItem)
{
    const int as = AliasExterno(mascaraItem);
    return (as >= 0 ? item.left(as) : item).trimmed();
}

// The statement with the condition added to its last WHERE (or a WHERE of its own). The
// statement's own condition is kept in parentheses, so that an OR in it cannot widen the
// search.
QString InsereCondicao(const QString &sql, const QString &condicao)
{
    const TTextoSQL analise = AnalisaSQL(sql);
    const int where = analise.mascara.lastIndexOf(QStringLiteral("WHERE"));
    if (where < 0)
        return analise.texto + QStringLiteral(" WHERE ") + QStringLiteral(" ") + condicao;
    const QString resto = analise.texto.mid(where + 5).trimmed();
    QString resultado = analise.texto.left(where + 5).trimmed() + QStringLiteral(" ") + condicao;
    if (!resto.isEmpty())
        resultado += QStringLiteral(" and (") + resto + QStringLiteral(")");
    return resultado;
}

} // namespace

TCriadorSQL::TCriadorSQL(const QString &tabela, const QString &campoCodigo,
                         const QString &camposDescricao, QObject *parent)
    : QObject(parent), tabela_(tabela), campoCodigo_(campoCodigo), camposDescricao_(camposDescricao)
{
    MontaSQL();
}

TCriadorSQL *TCriadorSQL::Create(const QString &tabela, const QString &campoCodigo,
                                 const QString &camposDescricao, QObject *parent)
{
    return new TCriadorSQL(tabela, campoCodigo, camposDescricao, parent);
}

void TCriadorSQL::MontaSQL()
{
    // The alias is the " as " outside parentheses and quotes: a cast inside the code
    // expression is part of it.
    const TTextoSQL analise = AnalisaSQL(campoCodigo_);
    const int as = AliasExterno(analise.mascara);
    const QString expressao = as >= 0 ? campoCodigo_.left(as).trimmed() : campoCodigo_;

    sqlCodigo_ = QStringLiteral(" select ") + camposDescricao_ + QStringLiteral(" from ") +
                 tabela_ + QStringLiteral(" ") + QStringLiteral(" where ") + expressao +
                 QStringLiteral(" = :0 ");
    sqlListagem_ = QStringLiteral("select ") + campoCodigo_ +
                   (as >= 0 ? QString() : QStringLiteral(" as Codigo")) + QStringLiteral(",") +
                   camposDescricao_ + QStringLiteral(" ") + QStringLiteral(" from ") + tabela_ +
                   QStringLiteral(" ") + QStringLiteral(" where cast(") + expressao +
                   QStringLiteral(" as varchar(20)) like :0 ") + QStringLiteral(" order by ") +
                   expressao;
}

TCriadorSQL *TCriadorSQL::CreatePorSQL(const QString &sql, QObject *parent)
{
    auto *criador = new TCriadorSQL(parent);
    const TTextoSQL analise = AnalisaSQL(sql);
    const QString &s = analise.texto;

    // The code expression: the first select item without its alias.
    QString expressao;
    QString restoSelecao; // the statement after the first item's ","
    const int select = analise.mascara.indexOf(QStringLiteral("SELECT"));
    if (select >= 0) {
        const int inicio = select + 6;
        const int virgula = PrimeiraVirgula(analise.mascara, inicio);
        if (virgula >= 0) {
            expressao = SemAlias(s.mid(inicio, virgula - inicio),
                                 analise.mascara.mid(inicio, virgula - inicio));
            restoSelecao = s.mid(virgula + 1).trimmed();
        }
    }

    criador->sqlListagem_ = InsereCondicao(s, QStringLiteral(" cast(") + expressao +
                                                  QStringLiteral(" as varchar(20)) like :0 ")) +
                            QStringLiteral(" order by ") + expressao;
    criador->sqlCodigo_ = InsereCondicao(QStringLiteral("SELECT ") + restoSelecao,
                                         QStringLiteral(" ") + expressao + QStringLiteral(" = :0"));
    return criador;
}

void TCriadorSQL::RetornaSQL(QObject *, int tipo, QString &sql) const
{
    if (tipo == 1)
        sql = sqlCodigo_;
    else if (tipo == 2)
        sql = sqlListagem_;
}

TSQLLookupEvent TCriadorSQL::Callback() const
{
    QPointer<const TCriadorSQL> self(this);
    return [self](QObject *sender, int tipo, QString &sql) {
        if (self)
            self->RetornaSQL(sender, tipo, sql);
    };
}
