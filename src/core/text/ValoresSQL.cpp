/*
 * Converts values to and from display texts and codes, and builds SQL conditions from lists of
 * numbers and ranges. The lookups walk two parallel lists up to the end of the shorter one. For a
 * condition, a column name is checked first, each item is then sorted into plain numbers or range
 * conditions, and the pieces are joined with "or"; one malformed item raises and no text is
 * returned.
 */
#include "core/text/ValoresSQL.h"
#include "core/text/Texto.h"

#include "core/validation/Documentos.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <QRegularExpression>

namespace {

// ValorVazio compares the output of this format with fixed texts, so a change here must be made
// there too.
const QString kFormatoDataCompleta = QStringLiteral("dd/mm/yyyy hh:nn:ss");

void ExigeNomeDeColuna(const QString &campo)
{
    // The name is pasted into the SQL text, so it must look like an identifier, optionally dotted:
    // "p.codigo" passes, "" and "a b" raise.
    static const QRegularExpression nome(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)*$"));
    if (!nome.match(campo).hasMatch())
        throw Exception(QStringLiteral("Nome de coluna inválido na condição: ") + campo);
}

// The SQL pieces of a list of items: the plain numbers and the range conditions. Only digits
// that were checked here reach the text.
struct Faixas
{
    QStringList numeros;
    QStringList condicoes;
};

Faixas SeparaFaixas(const QString &campo, const QStringList &itens)
{
    Faixas f;
    for (const QString &item : itens) {
        const QString t = Trim(item);
        // The first "-" splits the item: "10-20" includes both ends, while "?-20" and "10-?"
        // become <20 and >10, without the limit itself. "-5", "1-2-3" and "?-?" raise.
        const qsizetype traco = t.indexOf(u'-');
        if (traco < 0) {
            if (!SoDigitos(t))
                throw Exception(MensagemFormulaIncorreta);
            f.numeros << t;
            continue;
        }
        const QString a = Trim(t.left(traco));
        const QString b = Trim(t.mid(traco + 1));
        if (a == u"?" && SoDigitos(b))
            f.condicoes << campo + u'<' + b;
        else if (b == u"?" && SoDigitos(a))
            f.condicoes << campo + u'>' + a;
        else if (SoDigitos(a) && SoDigitos(b))
            f.condicoes << campo + QStringLiteral(" between ") + a + QStringLiteral(" and ") + b;
        else
            throw Exception(MensagemFormulaIncorreta);
    }
    return f;
}

// The first condition as it is; from the second on, each in parentheses after " or ".
QString JuntaCondicoes(const QStringList &condicoes)
{
    QString r;
    for (const QString &c : condicoes) {
        if (r.isEmpty()) {
            r = c;
            continue;
        }
        // Only the second condition finds r bare; later ones find the parentheses in place, so a,
        // b, c give "(a) or (b) or (c)".
        if (!r.startsWith(u'('))
            r = u'(' + r + u')';
        r += QStringLiteral(" or (") + c + u')';
    }
    return r;
}

QString EntreParenteses(const QString &texto)
{
    // Only the first character is looked at: "(a) or (b)" gets no outer pair, which changes
    // nothing after the " or " where the callers put it.
    return texto.startsWith(u'(') ? texto : u'(' + texto + u')';
}

} // namespace

QString MapeiaValorParaTexto(const Variant &valor, const QStringList &textos,
                             const QList<Variant> &chaves)
{
    QString r;
    const qsizetype n = qMin(textos.size(), chaves.size());
    // The loop does not stop at a match, so with repeated keys the last one wins.
    for (qsizetype i = 0; i < n; ++i)
        if (chaves.at(i) == valor)
            r = textos.at(i);
    return r;
}

Variant MapeiaTextoParaValor(bool &encontrado, const QString &texto, const QStringList &textos,
                             const QList<Variant> &valores)
{
    Variant r(-1);
    const qsizetype n = qMin(textos.size(), valores.size());
    for (qsizetype i = 0; i < n; ++i)
        if (SameText(textos.at(i), texto))
            r = valores.at(i);
    // -1 marks no match, so a matching entry whose value is -1 also counts as not found. The first
    // value of the list is then returned, and only encontrado tells.
    encontrado = !(r == Variant(-1));
    if (!encontrado)
        return valores.isEmpty() ? Variant() : valores.first();
    return r;
}

int MapeiaValorParaInteiro(const Variant &valor, const QList<int> &inteiros,
                           const QList<Variant> &chaves)
{
    int r = -1;
    const qsizetype n = qMin(inteiros.size(), chaves.size());
    for (qsizetype i = 0; i < n; ++i)
        if (chaves.at(i) == valor)
            r = inteiros.at(i);
    return r;
}

Variant MapeiaInteiroParaValor(bool &encontrado, int inteiro, const QList<int> &inteiros,
                               const QList<Variant> &valores)
{
    Variant r(-1);
    const qsizetype n = qMin(inteiros.size(), valores.size());
    for (qsizetype i = 0; i < n; ++i)
        if (inteiros.at(i) == inteiro)
            r = valores.at(i);
    // Same rule as in MapeiaTextoParaValor: with 1, 2 paired with "A", "B", an unlisted 7 gives
    // "A" and encontrado false.
    encontrado = !(r == Variant(-1));
    if (!encontrado)
        return valores.isEmpty() ? Variant() : valores.first();
    return r;
}

QString BooleanoParaSN(bool valor)
{
    return valor ? QStringLiteral("S") : QStringLiteral("N");
}

QString TipoEmissaoParaTexto(int tipo)
{
    switch (tipo) {
    case 0:
        return QStringLiteral("P");
    case 1:
        return QStringLiteral("T");
    default:
        return QString();
    }
}

int TextoParaTipoEmissao(bool &encontrado, const QString &texto)
{
    encontrado = true;
    if (SameText(texto, QStringLiteral("P")))
        return 0;
    if (SameText(texto, QStringLiteral("T")))
        return 1;
    // The 0 returned here is also the code of "P"; encontrado alone tells them apart.
    encontrado = false;
    return 0;
}

QString VariantParaTexto(const Variant &valor)
{
    switch (valor.Type()) {
    case VarType::Empty:
    case VarType::Null:
        return QString();
    case VarType::String:
        return valor.AsString();
    case VarType::Integer:
        return IntToStr(valor.AsLargeInt());
    case VarType::Double:
        return FormatFloat(QStringLiteral("#,##0.00"), valor.AsFloat());
    case VarType::Date:
    case VarType::Time:
    case VarType::DateTime:
        if (ValorVazio(valor))
            return FormatDateTime(kFormatoDataCompleta, valor.AsDateTime());
        return DateTimeToStr(valor.AsDateTime());
    case VarType::Boolean:
        return valor.AsBoolean() ? QStringLiteral("Verdadeiro") : QStringLiteral("Falso");
    default:
        return QString();
    }
}

void VariantParaTextoArray(const Variant &valor, Variant &saida)
{
    if (!valor.IsArray()) {
        saida = Variant(VariantParaTexto(valor));
        return;
    }
    QList<Variant> textos;
    for (const Variant &elemento : valor.AsList())
        textos << Variant(VariantParaTexto(elemento));
    saida = VarArrayOf(textos);
}

bool ValorVazio(const Variant &valor)
{
    switch (valor.Type()) {
    case VarType::Empty:
    case VarType::Null:
        return true;
    case VarType::Integer:
        return valor.AsLargeInt() == 0;
    case VarType::Double:
        return valor.AsFloat() == 0;
    case VarType::String:
        return valor.AsString().isEmpty();
    case VarType::Date:
    case VarType::Time:
    case VarType::DateTime: {
        const QString t = FormatDateTime(kFormatoDataCompleta, valor.AsDateTime());
        return t == u"01/01/1500 00:00:00" || t == u"30/12/1899 00:00:00";
    }
    // A Boolean ends here, so False counts as a filled value.
    default:
        return false;
    }
}

QString FormataValorSQL(double valor)
{
    // The format has no thousands separator, so the comma replaced is the decimal one: "1234,5000"
    // becomes "1234.5000".
    return FormatFloat(QStringLiteral("#.0000"), valor).replace(u',', u'.');
}

QString MontaCondicaoFaixas(const QString &campo, const QStringList &itens)
{
    ExigeNomeDeColuna(campo);
    const Faixas f = SeparaFaixas(campo, itens);
    // With no items the condition is false for each row, so an empty selection finds nothing
    // instead of everything.
    if (f.numeros.isEmpty() && f.condicoes.isEmpty())
        return QStringLiteral("(1=0) ");
    const QString faixas = JuntaCondicoes(f.condicoes);
    if (f.numeros.isEmpty())
        return u'(' + faixas + QStringLiteral(") ");
    const QString lista =
        QStringLiteral("(") + campo + QStringLiteral(" in (") + f.numeros.join(u',') + "))";
    if (faixas.isEmpty())
        return lista + u' ';
    // "1", "2" and "10-20" on p.id give "((p.id in (1,2)) or (p.id between 10 and 20)) ".
    return u'(' + lista + QStringLiteral(" or ") + EntreParenteses(faixas) + QStringLiteral(") ");
}

QString MontaListaFaixas(const QString &campo, const QStringList &itens)
{
    // The column may be left empty here, since a list of plain numbers does not use it: "1" and
    // "2" give " 1,2 ". No items give "", not a false condition.
    if (!campo.isEmpty())
        ExigeNomeDeColuna(campo);
    const Faixas f = SeparaFaixas(campo, itens);
    const QString faixas = JuntaCondicoes(f.condicoes);
    if (f.numeros.isEmpty())
        return faixas;
    const QString lista = u' ' + f.numeros.join(u',');
    if (faixas.isEmpty())
        return lista + u' ';
    return u'(' + lista + QStringLiteral(" or ") + EntreParenteses(faixas) + QStringLiteral(") ");
}
