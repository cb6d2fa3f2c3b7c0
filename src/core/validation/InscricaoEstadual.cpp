/*
 * Decides whether the digits of a state registration agree with the check-digit rule of its state.
 * InscricaoEstadualInvalida lets the exempt word through and hands the rest to
 * ConsisteInscricaoEstadual, which looks the state up in a table of rules and turns the answer
 * into a result code. A rule tests the length first, and in some states a prefix, because the
 * digit helpers index the string without a bounds check. It then weighs the leading digits with
 * Soma and gets the expected digit from the sum by a modulo helper or its own arithmetic.
 */
#include "core/validation/InscricaoEstadual.h"

#include "core/text/Texto.h"
#include "platform/rtl/SysUtils.h"

#include <QHash>
#include <functional>
#include <initializer_list>

// The check-digit rules below are the ones each state's revenue office publishes for its
// registrations. Each rule receives the digits only and answers whether they are consistent.

namespace {

using Digitos = QString;

// Expects '0' to '9' at the index: '7' gives 7, while another character would give a value outside
// 0 to 9 and distort the sum silently.
int D(const Digitos &d, qsizetype i)
{
    return d.at(i).unicode() - u'0';
}

// Weighted sum of the digits starting at `inicio`, one weight per digit.
int Soma(const Digitos &d, qsizetype inicio, std::initializer_list<int> pesos)
{
    int soma = 0;
    // The number of weights decides how many digits are read, so a weight list must match the
    // positions that precede the check digit.
    for (int p : pesos)
        soma += D(d, inicio++) * p;
    return soma;
}

// 11 - remainder, with remainders 0 and 1 giving 0.
int Modulo11(int soma)
{
    // A sum of 25 leaves 3 and gives 8; a sum of 23 leaves 1, and 11 - 1 would not fit in one
    // digit, hence the 0.
    const int r = soma % 11;
    return r <= 1 ? 0 : 11 - r;
}

// 11 - remainder, with 10 and 11 becoming 0 and 1.
int Modulo11MenosDez(int soma)
{
    // Differs from Modulo11 only for remainder 0, where 11 becomes 1 instead of 0.
    const int d = 11 - soma % 11;
    return d >= 10 ? d - 10 : d;
}

// (sum × 10) mod 11, 10 becoming 0.
int Modulo11Vezes10(int soma)
{
    // Gives the same digit as Modulo11 for a given sum: 25 makes 250, and 250 mod 11 is 8.
    const int d = (soma * 10) % 11;
    return d == 10 ? 0 : d;
}

int Modulo10(int soma)
{
    const int r = soma % 10;
    return r == 0 ? 0 : 10 - r;
}

bool Tamanho(const Digitos &d, qsizetype n, const char *prefixo = nullptr)
{
    // Without a prefix only the length counts.
    if (d.size() != n)
        return false;
    return !prefixo || d.startsWith(QLatin1String(prefixo));
}

// Nine digits whose last one is the modulo-11 digit of the first eight (weights 9..2).
bool NoveDigitosModulo11(const Digitos &d)
{
    return D(d, 8) == Modulo11(Soma(d, 0, {9, 8, 7, 6, 5, 4, 3, 2}));
}

bool AC_DF(const Digitos &d)
{
    // The second sum has twelve weights, so it also covers the first check digit at index 11.
    return D(d, 11) == Modulo11(Soma(d, 0, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) &&
           D(d, 12) == Modulo11(Soma(d, 0, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool AC(const Digitos &d)
{
    return Tamanho(d, 13, "01") && AC_DF(d);
}

bool DF(const Digitos &d)
{
    return Tamanho(d, 13) && (d.startsWith(u"07") || d.startsWith(u"08")) && AC_DF(d);
}

bool AL(const Digitos &d)
{
    return Tamanho(d, 9, "24") && D(d, 8) == Modulo11Vezes10(Soma(d, 0, {9, 8, 7, 6, 5, 4, 3, 2}));
}

// Two number ranges adjust the rule: p is added to the sum and dd is the digit used when the
// result is 11. For 03000001 the sum is 26, plus p = 5 makes 31, the remainder is 9 and the digit
// 2, so 030000012 passes.
bool AP(const Digitos &d)
{
    if (!Tamanho(d, 9, "03"))
        return false;
    const int numero = d.left(8).toInt();
    int p = 0;
    int dd = 0;
    if (numero >= 3000001 && numero <= 3017000) {
        p = 5;
    } else if (numero >= 3017001 && numero <= 3019022) {
        p = 9;
        dd = 1;
    }
    int digito = 11 - (p + Soma(d, 0, {9, 8, 7, 6, 5, 4, 3, 2})) % 11;
    if (digito == 10)
        digito = 0;
    else if (digito == 11)
        digito = dd;
    return D(d, 8) == digito;
}

bool AM(const Digitos &d)
{
    if (!Tamanho(d, 9))
        return false;
    const int soma = Soma(d, 0, {9, 8, 7, 6, 5, 4, 3, 2});
    // The small-sum branch matters for eight leading zeros: the sum 0 then asks for 11, which no
    // digit equals, so the number is refused. Modulo11 would have accepted 0.
    return D(d, 8) == (soma < 11 ? 11 - soma : Modulo11(soma));
}

bool BA(const Digitos &d)
{
    // The later of the two check digits is computed first and enters the earlier one.
    // The first digit (8-digit form) or the second (9-digit form) chooses modulo 10 or 11.
    const auto calcula = [](bool modulo10, int soma) {
        return modulo10 ? Modulo10(soma) : Modulo11(soma);
    };
    if (d.size() == 8) {
        const bool m10 = QStringLiteral("0123458").contains(d.at(0));
        // For 123456 the leading 1 selects modulo 10: the sum 77 gives d2 = 3, then 98 + 3 * 2 =
        // 104 gives d1 = 6, so 12345663 passes.
        const int d2 = calcula(m10, Soma(d, 0, {7, 6, 5, 4, 3, 2}));
        const int d1 = calcula(m10, Soma(d, 0, {8, 7, 6, 5, 4, 3}) + d2 * 2);
        return D(d, 6) == d1 && D(d, 7) == d2;
    }
    if (d.size() == 9) {
        const bool m10 = QStringLiteral("0123458").contains(d.at(1));
        const int d2 = calcula(m10, Soma(d, 0, {8, 7, 6, 5, 4, 3, 2}));
        const int d1 = calcula(m10, Soma(d, 0, {9, 8, 7, 6, 5, 4, 3}) + d2 * 2);
        return D(d, 7) == d1 && D(d, 8) == d2;
    }
    return false;
}

bool Nove(const Digitos &d)
{
    return Tamanho(d, 9) && NoveDigitosModulo11(d);
}

bool GO(const Digitos &d)
{
    if (!Tamanho(d, 9))
        return false;
    const int numero = d.left(8).toInt();
    // This number has the sum 111, remainder 1, and lies outside the range below, so the general
    // rule would accept only 0; here 1 passes too.
    if (numero == 11094402)
        return D(d, 8) == 0 || D(d, 8) == 1;
    const int r = Soma(d, 0, {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    int digito = 11 - r;
    // Remainder 1 would give 10, which is no single digit; the number range decides between 1 and
    // 0.
    if (r == 0)
        digito = 0;
    else if (r == 1)
        digito = numero >= 10103105 && numero <= 10119997 ? 1 : 0;
    return D(d, 8) == digito;
}

bool MA(const Digitos &d)
{
    return Tamanho(d, 9, "12") && NoveDigitosModulo11(d);
}

bool MT(const Digitos &d)
{
    if (d.isEmpty() || d.size() > 11)
        return false;
    // Leading zeros may be left out: "19" becomes 00000000019, whose sum 2 gives the digit 9. The
    // padding also keeps each weight on its proper position.
    const Digitos t = d.rightJustified(11, u'0');
    return D(t, 10) == Modulo11(Soma(t, 0, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool MG(const Digitos &d)
{
    if (!Tamanho(d, 13))
        return false;
    // First digit: a "0" goes after the three digits of the municipality; the twelve digits
    // are weighted 1, 2, 1, 2 … and the digits of the products are added up.
    const Digitos t = d.left(3) + u'0' + d.mid(3, 8);
    int soma = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const int produto = D(t, i) * (i % 2 == 0 ? 1 : 2);
        // Products reach at most 18, so two digits suffice: 7 * 2 = 14 adds 1 + 4 = 5.
        soma += produto / 10 + produto % 10;
    }
    const int d1 = (10 - soma % 10) % 10;
    if (D(d, 11) != d1)
        return false;
    return D(d, 12) == Modulo11(Soma(d, 0, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool PA(const Digitos &d)
{
    return Tamanho(d, 9, "15") && NoveDigitosModulo11(d);
}

bool PR(const Digitos &d)
{
    // The second sum includes the first check digit, at index 8.
    return Tamanho(d, 10) && D(d, 8) == Modulo11(Soma(d, 0, {3, 2, 7, 6, 5, 4, 3, 2})) &&
           D(d, 9) == Modulo11(Soma(d, 0, {4, 3, 2, 7, 6, 5, 4, 3, 2}));
}

// The length selects the form: nine digits carry two check digits, the second computed over the
// first as well, while fourteen carry a single one at the end.
bool PE(const Digitos &d)
{
    if (d.size() == 9)
        return D(d, 7) == Modulo11(Soma(d, 0, {8, 7, 6, 5, 4, 3, 2})) &&
               D(d, 8) == Modulo11(Soma(d, 0, {9, 8, 7, 6, 5, 4, 3, 2}));
    if (d.size() == 14) // the earlier registration form
        return D(d, 13) == Modulo11MenosDez(Soma(d, 0, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}));
    return false;
}

bool RJ(const Digitos &d)
{
    return Tamanho(d, 8) && D(d, 7) == Modulo11(Soma(d, 0, {2, 7, 6, 5, 4, 3, 2}));
}

bool RN(const Digitos &d)
{
    // Both lengths need the prefix 20; the longer form only puts a weight of 10 in front.
    if (Tamanho(d, 9, "20"))
        return D(d, 8) == Modulo11Vezes10(Soma(d, 0, {9, 8, 7, 6, 5, 4, 3, 2}));
    if (Tamanho(d, 10, "20"))
        return D(d, 9) == Modulo11Vezes10(Soma(d, 0, {10, 9, 8, 7, 6, 5, 4, 3, 2}));
    return false;
}

bool RS(const Digitos &d)
{
    return Tamanho(d, 10) && D(d, 9) == Modulo11(Soma(d, 0, {2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool RO(const Digitos &d)
{
    if (d.size() == 14)
        return D(d, 13) == Modulo11MenosDez(Soma(d, 0, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    // Starting at index 3 leaves the first three digits unchecked, so a mistake in them goes
    // unnoticed here.
    if (d.size() == 9) // the earlier form: three digits of the municipality are not weighted
        return D(d, 8) == Modulo11MenosDez(Soma(d, 3, {6, 5, 4, 3, 2}));
    return false;
}

// The remainder itself is the check digit, so it runs from 0 to 8 and a number ending in 9 is
// refused.
bool RR(const Digitos &d)
{
    return Tamanho(d, 9, "24") && D(d, 8) == Soma(d, 0, {1, 2, 3, 4, 5, 6, 7, 8}) % 9;
}

// The check digits sit at indexes 8 and 11. The final % 10 turns a remainder of 10 into 0; the
// digits at 9 and 10 are covered only by the second sum.
bool SP(const Digitos &d)
{
    return Tamanho(d, 12) && D(d, 8) == Soma(d, 0, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10 &&
           D(d, 11) == Soma(d, 0, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10;
}

bool TO(const Digitos &d)
{
    if (d.size() == 9)
        return NoveDigitosModulo11(d);
    if (d.size() == 11) {
        // The earlier form carries a two-digit kind (01, 02, 03 or 99) that is not weighted.
        const QString tipo = d.mid(2, 2);
        if (tipo != u"01" && tipo != u"02" && tipo != u"03" && tipo != u"99")
            return false;
        // Removing the kind leaves the nine-digit form: 29010000017 becomes 290000017, whose sum
        // 92 leaves 4 and gives the digit 7.
        return NoveDigitosModulo11(d.left(2) + d.mid(4));
    }
    return false;
}

using Regra = std::function<bool(const Digitos &)>;

// States that need only nine digits with the plain modulo-11 digit share Nove. Keys must be upper
// case, as the lookup converts the abbreviation first.
const QHash<QString, Regra> &Regras()
{
    // Being static, the table is the same object in each call, which lets the caller compare
    // constFind with constEnd from separate calls.
    static const QHash<QString, Regra> regras = {
        {QStringLiteral("AC"), AC}, {QStringLiteral("AL"), AL},   {QStringLiteral("AP"), AP},
        {QStringLiteral("AM"), AM}, {QStringLiteral("BA"), BA},   {QStringLiteral("CE"), Nove},
        {QStringLiteral("DF"), DF}, {QStringLiteral("ES"), Nove}, {QStringLiteral("GO"), GO},
        {QStringLiteral("MA"), MA}, {QStringLiteral("MT"), MT},   {QStringLiteral("MS"), Nove},
        {QStringLiteral("MG"), MG}, {QStringLiteral("PA"), PA},   {QStringLiteral("PB"), Nove},
        {QStringLiteral("PR"), PR}, {QStringLiteral("PE"), PE},   {QStringLiteral("PI"), Nove},
        {QStringLiteral("RJ"), RJ}, {QStringLiteral("RN"), RN},   {QStringLiteral("RS"), RS},
        {QStringLiteral("RO"), RO}, {QStringLiteral("RR"), RR},   {QStringLiteral("SC"), Nove},
        {QStringLiteral("SP"), SP}, {QStringLiteral("SE"), Nove}, {QStringLiteral("TO"), TO},
    };
    return regras;
}

} // namespace

int ConsisteInscricaoEstadual(const QString &inscricao, const QString &uf)
{
    const auto regra = Regras().constFind(Trim(uf).toUpper());
    // The state is tested before the digits, so an unknown state is reported as such even when the
    // registration is empty.
    if (regra == Regras().constEnd())
        return InscricaoUFDesconhecida;
    const Digitos digitos = SomenteNumeros(inscricao);
    if (digitos.isEmpty())
        return InscricaoInvalida;
    return (*regra)(digitos) ? InscricaoValida : InscricaoInvalida;
}

bool InscricaoIsenta(const QString &inscricao)
{
    return inscricao.trimmed().compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0;
}

bool InscricaoEstadualInvalida(const QString &inscricao, const QString &uf)
{
    // Must come before the reduction to digits, which would leave nothing of the word and have it
    // rejected.
    if (InscricaoIsenta(inscricao))
        return false;
    // An unknown state and a text without digits also count as invalid, since anything but
    // InscricaoValida does.
    return ConsisteInscricaoEstadual(SomenteNumeros(Trim(inscricao)), uf) != InscricaoValida;
}
