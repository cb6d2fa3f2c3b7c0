#include "core/listings/SQLListagem.h"

#include <QRegularExpression>

bool OrdemDecrescenteBusca = false;
int ColunaBuscaAtual = 0;
QString UltimoSQLListagem;
int ColunaListagemSalva = 0;

namespace {

bool Identificador(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

const QRegularExpression &RegexLike()
{
    static const QRegularExpression re(QStringLiteral(R"(\s+(like\s+:0)(?![0-9A-Za-z_]))"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &RegexOrderBy()
{
    static const QRegularExpression re(QStringLiteral(R"(\border\s+by\b)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The text without its last word: trailing blanks dropped, then the characters back to a
// blank or "(" met with balanced parentheses (the stop character stays).
QString SemUltimaPalavra(const QString &texto)
{
    qsizetype fim = texto.size();
    while (fim > 0 && texto.at(fim - 1).isSpace())
        --fim;
    int abertos = 0;
    int fechados = 0;
    while (fim > 0) {
        const QChar c = texto.at(fim - 1);
        if ((c.isSpace() || c == u'(') && abertos == fechados)
            break;
        if (c == u'(')
            ++abertos;
        else if (c == u')')
            ++fechados;
        --fim;
    }
    return texto.left(fim);
}

// Position just after the first word of the text (leading blanks skipped; a word ends at a
// blank or "," met with balanced parentheses).
qsizetype FimPrimeiraPalavra(const QString &texto, qsizetype inicio = 0)
{
    qsizetype i = inicio;
    while (i < texto.size() && texto.at(i).isSpace())
        ++i;
    int abertos = 0;
    int fechados = 0;
    while (i < texto.size()) {
        const QChar c = texto.at(i);
        if ((c.isSpace() || c == u',') && abertos == fechados)
            break;
        if (c == u'(')
            ++abertos;
        else if (c == u')')
            ++fechados;
        ++i;
    }
    return i;
}

// The expression written before " as <coluna>" (or " as "<coluna>"", a quoted caption) in the
// select list; the column name itself when the statement gives it no alias.
QString ExpressaoColuna(const QString &sql, const QString &coluna)
{
    const QString nome = QRegularExpression::escape(coluna);
    const QRegularExpression re(QStringLiteral(R"(\s+as\s+(?:"%1"|%1(?![0-9A-Za-z_$])))").arg(nome),
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch())
        return coluna;
    qsizetype fim = m.capturedStart();
    while (fim > 0 && sql.at(fim - 1).isSpace())
        --fim;
    qsizetype i = fim;
    int abertos = 0;
    int fechados = 0;
    while (i > 0) {
        const QChar c = sql.at(i - 1);
        if ((c.isSpace() || c == u',') && abertos == fechados)
            break;
        if (c == u'(')
            ++abertos;
        else if (c == u')')
            ++fechados;
        --i;
    }
    const QString expressao = sql.mid(i, fim - i);
    return expressao.isEmpty() ? coluna : expressao;
}

// The word DESC at the start of the text (after blanks): the position after it, or -1.
qsizetype FimDesc(const QString &texto)
{
    qsizetype i = 0;
    while (i < texto.size() && texto.at(i).isSpace())
        ++i;
    if (texto.mid(i, 4).compare(QLatin1String("desc"), Qt::CaseInsensitive) != 0)
        return -1;
    if (i + 4 < texto.size() && Identificador(texto.at(i + 4)))
        return -1;
    return i + 4;
}

} // namespace

bool SQLTemLimite(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral(R"(\slimit\s)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

QString PreparaSQLListagem(const QString &sql, int limite)
{
    QString s = sql;
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    if (s.endsWith(u';'))
        s.chop(1);
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    if (limite > 0 && !SQLTemLimite(s + u' '))
        s += QStringLiteral(" limit %1").arg(limite);
    return s;
}

QString ExpressaoOrdenacao(const QString &sql)
{
    const QRegularExpressionMatch m = RegexOrderBy().match(sql);
    if (!m.hasMatch())
        return QString();
    const qsizetype inicio = m.capturedEnd();
    const qsizetype fim = FimPrimeiraPalavra(sql, inicio);
    return sql.mid(inicio, fim - inicio).trimmed();
}

QString ReescreveSQLColuna(const QString &sql, const QString &coluna, TDirecaoBusca direcao,
                           bool mesmaColuna)
{
    const QRegularExpressionMatch like = RegexLike().match(sql);
    if (!like.hasMatch() || coluna.isEmpty())
        return sql;
    const QRegularExpressionMatch order = RegexOrderBy().match(sql, like.capturedEnd(1));
    if (!order.hasMatch())
        return sql;

    const QString expressao = ExpressaoColuna(sql, coluna);

    // Up to the condition's expression, which goes; an UPPER( left dangling right before it
    // (a condition written "upper(x" + … by hand) goes with it.
    QString prefixo = SemUltimaPalavra(sql.left(like.capturedStart()));
    {
        QString semBrancos = prefixo;
        while (!semBrancos.isEmpty() && semBrancos.back().isSpace())
            semBrancos.chop(1);
        if (semBrancos.endsWith(QLatin1String("upper("), Qt::CaseInsensitive))
            prefixo = semBrancos.left(semBrancos.size() - 6);
    }
    if (!prefixo.isEmpty() && !prefixo.back().isSpace() && prefixo.back() != u'(')
        prefixo += u' ';

    const QString meio =
        sql.mid(like.capturedStart(1), order.capturedEnd() - like.capturedStart(1));

    // After "order by": the old sort expression goes, and with it (except where the old
    // direction is kept) its DESC.
    QString cauda = sql.mid(FimPrimeiraPalavra(sql, order.capturedEnd()));
    const qsizetype fimDesc = FimDesc(cauda);
    const bool eraDecrescente = fimDesc >= 0;
    bool decrescente = false;
    switch (direcao) {
    case TDirecaoBusca::Decrescente:
        decrescente = true;
        break;
    case TDirecaoBusca::MantemAnterior:
        decrescente = !eraDecrescente && OrdemDecrescenteBusca;
        break;
    case TDirecaoBusca::Alterna:
        decrescente = !eraDecrescente && mesmaColuna;
        break;
    }
    if (eraDecrescente && direcao != TDirecaoBusca::MantemAnterior)
        cauda = cauda.mid(fimDesc);

    return prefixo + QStringLiteral("UPPER(cast(") + expressao +
           QStringLiteral(" as varchar(254))) ") + meio + u' ' + expressao +
           (decrescente ? QStringLiteral(" DESC ") : QString()) + cauda;
}

QString EscapaCuringasLike(const QString &texto)
{
    QString r;
    r.reserve(texto.size() + 4);
    for (QChar c : texto) {
        if (c == u'\\' || c == u'%' || c == u'_')
            r += u'\\';
        r += c;
    }
    return r;
}

QString PadraoBusca(const QString &texto, bool colunaTexto, const QString &nomeColuna)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return QStringLiteral("%");
    QString padrao = EscapaCuringasLike(t);
    padrao.replace(u' ', u'%');
    padrao += u'%';
    if (colunaTexto && nomeColuna.compare(QLatin1String("mundes"), Qt::CaseInsensitive) != 0)
        padrao.prepend(u'%');
    return padrao;
}
