/*
 * Splits money into instalments, and completes and checks dates typed by hand. An amount is turned
 * into decimal text, cut there and read back, and both ways of splitting a total build on that
 * cut. Day terms pass through one splitting helper, whose closing rule the term count repeats, so
 * the two must change together. The date check completes the text first and then tests the
 * completed form.
 */
#include "core/text/Valores.h"

#include "core/text/Texto.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// The value's decimal text (TextoDecimal) when it is in plain notation. Magnitudes below 10^-5
// come out in exponent notation; they have no digit within the decimals any cut keeps.
bool TextoDecimalSimples(double valor, QString &texto)
{
    if (!std::isfinite(valor))
        return false;
    texto = TextoDecimal(valor);
    return !texto.contains(u'E');
}

// Below 1 the exponent form is a fraction smaller than any kept decimal: the cut is 0.
// Above it the value is a whole number already.
double SemCasasDecimais(double valor)
{
    return std::isfinite(valor) && std::fabs(valor) < 1 ? 0.0 : valor;
}

QStringList TermosDaLista(const QString &prazos)
{
    QString t = prazos;
    // With a closing ";" in place, split leaves one empty piece at the end to drop: "30;60" and
    // "30;60;" both give two terms, "" gives one empty term.
    if (!t.endsWith(u';'))
        t += u';';
    QStringList termos = t.split(u';');
    termos.removeLast();
    return termos;
}

} // namespace

double TruncaDecimais(int decimais, double valor)
{
    QString texto;
    if (!TextoDecimalSimples(valor, texto))
        return SemCasasDecimais(valor);
    const int casas = qMax(decimais, 0);
    // Padding and cutting count from the comma, so a whole number gets one first: 12 with 2
    // decimals goes "12,", then "12,00". With 0 decimals the bare comma left at the end is
    // chopped.
    if (!texto.contains(u','))
        texto += u',';
    const qsizetype virgula = texto.indexOf(u',');
    const qsizetype depois = texto.size() - virgula - 1;
    if (depois < casas)
        texto += QString(casas - depois, u'0');
    texto.truncate(virgula + 1 + casas);
    if (casas == 0)
        texto.chop(1);
    double r = 0;
    return TryStrToFloat(texto, r) ? r : 0.0;
}

double TruncaDuasCasas(double valor)
{
    QString texto;
    if (!TextoDecimalSimples(valor, texto))
        return SemCasasDecimais(valor);
    const qsizetype virgula = texto.indexOf(u',');
    // Without a comma p is the end of the text, so the length test fails and a whole number stays
    // as it is; "12,5" is too short to cut as well.
    const qsizetype p = virgula < 0 ? texto.size() : virgula + 1;
    if (texto.size() >= p + 2)
        texto.truncate(p + 2);
    return StrToFloat(texto);
}

QString FormataValor(double valor)
{
    return FormatFloat(QStringLiteral("#,##0.00"), valor);
}

double ArredondaDuasCasas(double valor)
{
    return StrToFloat(FormatFloat(QStringLiteral("#0.00"), valor));
}

void DivideValorParcelas(int quantidade, Variant &saida, double total)
{
    if (quantidade <= 0)
        return;
    if (quantidade > MaximoParcelas)
        throw Exception(MensagemQuantidadeParcelas.arg(quantidade).arg(MaximoParcelas));
    // Cutting instead of rounding keeps the shares from adding up to more than a positive total:
    // 200 in 3 gives 66.66 each, and the missing 0.02 makes the first 66.68.
    const double parcela = TruncaDuasCasas(total / quantidade);
    QList<Variant> valores(quantidade, Variant(parcela));
    valores[0] = Variant(parcela + (total - quantidade * parcela));
    saida = VarArrayOf(valores);
}

void CalculaParcelasPorPrazos(const QString &prazos, int tipo, QList<TParcelaPrazo> &saida,
                              double total, const QDate &dataBase)
{
    if (tipo != 1)
        return;
    const int n = ContaPrazos(prazos);
    saida = QList<TParcelaPrazo>(n);
    if (n == 0)
        return;
    const double parcela = TruncaDuasCasas(total / n);
    const QStringList termos = TermosDaLista(prazos);
    for (int k = 0; k < n; ++k) {
        saida[k].Valor = parcela;
        // A term that raises here leaves saida already resized, with the earlier instalments
        // filled in.
        saida[k].Vencimento = Variant(dataBase.addDays(StrToInt(termos.at(k))));
    }
    saida[0].Valor = parcela + (total - n * parcela);
}

int ContaPrazos(const QString &prazos)
{
    QString t = prazos;
    if (!t.endsWith(u';'))
        t += u';';
    // Empty terms count too: "30;;60" gives 3.
    return int(t.count(u';'));
}

QString OrdenaListaInteiros(const QString &prazos)
{
    if (prazos.isEmpty())
        return QString();
    QString t = RemoveEspacos(prazos);
    if (t.startsWith(u';'))
        t.remove(0, 1);
    t = RemoveRepeticaoCaractere(t, u';');
    QList<int> numeros;
    for (const QString &termo : TermosDaLista(t))
        numeros << StrToInt(termo);
    // Sorted as numbers, so 9 comes before 30; repeated terms stay.
    std::sort(numeros.begin(), numeros.end());
    QStringList r;
    for (int n : std::as_const(numeros))
        r << QString::number(n);
    return r.join(u';');
}

QString CompletaData(const QString &texto)
{
    const QStringList partes = RemoveEspacos(texto).split(u'/');
    QString r;
    for (qsizetype i = 0; i + 1 < partes.size(); ++i) {
        QString parte = partes.at(i);
        if (parte.isEmpty()) {
            parte = QStringLiteral("00");
        } else {
            const int valor = StrToInt(parte); // a part that is not a number raises
            if (parte.size() == 1 && valor < 10)
                parte.prepend(u'0');
        }
        r += parte + u'/';
    }
    QString ano = partes.last();
    if (ano.isEmpty()) {
        ano = QStringLiteral("0000");
    } else {
        const int valorAno = StrToInt(ano);
        // Years below 100 go to the 2000s and other three-digit ones are padded: "9" gives "2009",
        // "25" gives "2025", "985" gives "0985".
        if (ano.size() < 4) {
            if (valorAno >= 100)
                ano = ano.rightJustified(4, u'0');
            else
                ano = u'2' + QString(3 - ano.size(), u'0') + ano;
        }
    }
    return r + ano;
}

int DiasNoMes(int mes, int ano)
{
    switch (mes) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    case 2:
        return IsLeapYear(ano) ? 29 : 28;
    default:
        return 30;
    }
}

bool DataDigitadaValida(const QString &texto)
{
    if (texto.isEmpty() || texto == u"__/__/____" || texto == QString(10, u' ') ||
        texto == u"  /  /    ")
        return true;
    // Tested before CompletaData, which removes spaces and would let "1 /2/2024" through as a full
    // date.
    if (texto.contains(u' ') || texto.contains(u'_'))
        return false;
    QString data;
    try {
        data = CompletaData(texto);
    } catch (const EConvertError &) {
        // A part that is not a number refuses the date; the error does not reach the caller.
        return false;
    }
    if (data.size() != 10 || data.at(2) != u'/' || data.at(5) != u'/')
        return false;
    // A sign can take a digit's place without changing the shape, and toInt would read "+1" as 1.
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (data.at(i) < u'0' || data.at(i) > u'9')
            return false;
    const int dia = data.mid(0, 2).toInt();
    const int mes = data.mid(3, 2).toInt();
    const int ano = data.mid(6, 4).toInt();
    // Empty parts were completed with zeros and fail here: "//" becomes "00/00/0000".
    return dia >= 1 && mes >= 1 && mes <= 12 && ano >= 1 && dia <= DiasNoMes(mes, ano);
}
