/*
 * Checks the digits of CPF, CNPJ, access keys and cheque bands, and formats and parses the related
 * texts, with free functions that share no state. DigitoPesos takes an explicit weight list for
 * CPF and CNPJ, while DigitoCodigo and CalculaDigitoModulo11 cycle their weights from the right.
 * Lengths and digit-only content are tested before DigitoPesos or a fixed position is reached,
 * since neither tests them again. Formulas are first normalized, then split into items whose shape
 * is compared with four accepted patterns.
 */
#include "core/validation/Documentos.h"

#include "core/text/Texto.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Check digit over `digitos` with the given weights (same count): 11 - remainder, or 0 when
// the remainder is 0 or 1. The caller guarantees digits only.
int DigitoPesos(const QString &digitos, std::initializer_list<int> pesos)
{
    // The weight list alone decides how many leading digits are read, so a longer text may be
    // passed whole. For 111444777 with weights 10 to 2 the sum is 162, the remainder 8 and the
    // digit 3.
    int soma = 0;
    qsizetype i = 0;
    for (int p : pesos)
        soma += (digitos.at(i++).unicode() - u'0') * p;
    const int resto = soma % 11;
    return resto > 1 ? 11 - resto : 0;
}

bool DigitoConfere(const QString &texto, qsizetype posicao, int digito)
{
    return texto.at(posicao).unicode() - u'0' == digito;
}

bool DigitosCPF(const QString &t)
{
    // Length and content come first because DigitoPesos and DigitoConfere index the text without
    // checking it.
    if (t.size() != 11 || !SoDigitos(t))
        return false;
    const int d1 = DigitoPesos(t, {10, 9, 8, 7, 6, 5, 4, 3, 2});
    if (!DigitoConfere(t, 9, d1))
        return false;
    const int d2 = DigitoPesos(t, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
    return DigitoConfere(t, 10, d2);
}

bool DigitosCNPJ(const QString &t)
{
    if (t.size() != 14 || !SoDigitos(t))
        return false;
    const int d1 = DigitoPesos(t, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    if (!DigitoConfere(t, 12, d1))
        return false;
    const int d2 = DigitoPesos(t, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    return DigitoConfere(t, 13, d2);
}

// Digit of a party code: weights 2..8 from the right, repeating.
int DigitoCodigo(const QString &texto)
{
    int soma = 0;
    // Seven weights here against the eight of CalculaDigitoModulo11: the sums part from the eighth
    // digit on, where this one starts again at 2 and the other uses 9.
    int peso = 2;
    for (qsizetype i = texto.size() - 1; i >= 0; --i) {
        soma += StrToInt(QString(texto.at(i))) * peso;
        peso = peso == 8 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto <= 1 ? 0 : 11 - resto;
}

// Inserts at a 1-based position; beyond the end it appends.
void InsereEm(QString &texto, const QString &trecho, qsizetype posicao)
{
    texto.insert(qBound<qsizetype>(0, posicao - 1, texto.size()), trecho);
}

bool Pontuado(const QString &texto, std::initializer_list<std::pair<qsizetype, QChar>> marcas)
{
    for (const auto &[posicao, c] : marcas)
        if (texto.at(posicao - 1) != c)
            return false;
    return true;
}

} // namespace

QString CalculaDigitoModulo11(const QString &digitos)
{
    const QString t = Trim(digitos);
    int soma = 0;
    int peso = 2;
    for (qsizetype i = t.size() - 1; i >= 0; --i) {
        soma += StrToInt(QString(t.at(i))) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return QString::number(resto <= 1 ? 0 : 11 - resto);
}

bool ValidaChaveAcesso(const QString &chave)
{
    if (chave.size() != 44)
        return false;
    return chave.right(1) == CalculaDigitoModulo11(chave.left(43));
}

qint64 AcrescentaDigitosVerificadores(qint64 codigo)
{
    QString texto = QString::number(codigo);
    texto += QString::number(DigitoCodigo(texto));
    // The second digit is taken over the code with the first already appended: 123 sums 16 and
    // gives 6, then 1236 sums 34 and gives 0, hence 12360.
    texto += QString::number(DigitoCodigo(texto));
    return StrToInt64(texto);
}

bool ValidaCPFCNPJ(const QString &documento, QChar tipo)
{
    const QString t = ExtraiAlfanumericosMaiusculos(documento);
    if (tipo == u'A')
        tipo = t.size() < 12 ? u'F' : u'J';
    // A CNPJ with letters is judged by its length alone; this must come before DigitosCNPJ, which
    // refuses whatever is not a digit.
    if (tipo == u'J' && ContemLetra(t))
        return t.size() == 14;
    if (tipo == u'F')
        return DigitosCPF(t);
    if (tipo == u'J')
        return DigitosCNPJ(t);
    return false;
}

QString FormataCPFCNPJ(const QString &documento)
{
    QString t = Trim(documento);
    if (t.size() == 11) {
        // Each position counts the marks already inserted, so the insertions must run from left to
        // right: 11144477735 becomes 111.444.777-35.
        InsereEm(t, QStringLiteral("."), 4);
        InsereEm(t, QStringLiteral("."), 8);
        InsereEm(t, QStringLiteral("-"), 12);
    } else {
        InsereEm(t, QStringLiteral("."), 3);
        InsereEm(t, QStringLiteral("."), 7);
        InsereEm(t, QStringLiteral("/"), 11);
        InsereEm(t, QStringLiteral("-"), 16);
    }
    return t;
}

std::optional<QString> MascaraCPFCNPJ(const Variant &documento)
{
    if (documento.IsNull())
        return std::nullopt;
    const QString valor = VarToStr(documento);
    if (valor == u"*")
        return QString();
    if (ContemLetra(valor) && valor.size() > 11)
        return MascaraCNPJAlfanumerico;
    return valor.size() < 12 ? MascaraCPF : MascaraCNPJ;
}

bool VerificaTextoCPF(const QString &texto)
{
    QString t;
    if (texto.size() == 14 && Pontuado(texto, {{4, u'.'}, {8, u'.'}, {12, u'-'}}))
        t = SomenteNumeros(texto);
    else if (texto.size() == 11)
        t = texto;
    else
        return false;
    // One digit repeated eleven times satisfies the modulo 11: eleven ones sum 54 and then 65,
    // both with remainder 10 and digit 1. The length test also guards at(0).
    if (t.size() == 11 && t.count(t.at(0)) == 11)
        return false;
    return DigitosCPF(t);
}

bool VerificaTextoCNPJ(const QString &texto)
{
    QString t;
    if (texto.size() == 18 && Pontuado(texto, {{3, u'.'}, {7, u'.'}, {11, u'/'}, {16, u'-'}}))
        t = SomenteNumeros(texto);
    else if (texto.size() == 14)
        t = texto;
    else
        return false;
    // Fourteen zeros sum 0 and yield two zero digits, so DigitosCNPJ would accept them.
    if (t == QStringLiteral("00000000000000"))
        return false;
    return DigitosCNPJ(t);
}

namespace {

// The check digit of a CMC7 field: weights 2, 1, 2 … from its rightmost digit, the digits of each
// product added; 10 less the sum's last digit (0 for a round sum). -1 for a field with anything
// but digits.
int DigitoCMC7(QStringView campo)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = campo.size() - 1; i >= 0; --i) {
        const QChar c = campo.at(i);
        if (c < u'0' || c > u'9')
            return -1;
        const int produto = (c.unicode() - u'0') * peso;
        // A product reaches 18 at most, so tens plus units is its full digit sum. The field
        // 2371234 adds 8, 3, 4, 1, 5, 3 and 4 to 28, giving 2.
        soma += produto / 10 + produto % 10;
        peso = 3 - peso;
    }
    return (10 - soma % 10) % 10;
}

// Whether the three check digits of the band match its fields: character 22 checks bank and
// branch (2-8), character 9 the clearing, cheque number and type field (11-20), character 33 the
// account field (23-32).
bool DigitosCMC7Conferem(const QString &cmc7)
{
    const auto confere = [&cmc7](int inicio, int tamanho, int digito) {
        const int calculado = DigitoCMC7(QStringView(cmc7).mid(inicio - 1, tamanho));
        return calculado >= 0 && cmc7.at(digito - 1) == QChar(u'0' + calculado);
    };
    return confere(2, 7, 22) && confere(11, 10, 9) && confere(23, 10, 33);
}

} // namespace

Variant DecodificaCMC7(const QString &cmc7)
{
    const auto em = [&cmc7](int posicao) { return cmc7.at(posicao - 1); };
    const bool valida = cmc7.size() == 34 && (em(1) == u'.' || em(1) == u'<') &&
                        (em(10) == u'.' || em(10) == u'<') && (em(21) == u'.' || em(21) == u'>') &&
                        QStringLiteral(".:<?C").contains(em(34));
    if (!valida)
        return Variant(QString());

    const QString banco = cmc7.mid(1, 3);
    const QString agencia = cmc7.mid(4, 4);
    const QString cheque = cmc7.mid(13, 6);
    // The account ends at character 32 whatever the bank; only its width changes, so for 237 it is
    // characters 26 to 32. Digits left of it are dropped here but still count in the check of the
    // ten-character field.
    const int tamanhoConta = banco == u"237" ? 7 : banco == u"001" ? 8 : 10;
    const QString digitosConta = cmc7.mid(32 - tamanhoConta, tamanhoConta);
    // Digits only: the integer conversion alone would take blanks, a sign or a hex prefix.
    for (QChar c : digitosConta)
        if (c < u'0' || c > u'9')
            throw EConvertError(
                QStringLiteral("'%1' is not a valid integer value").arg(digitosConta));
    // A band misread by the reader (or mistyped) is not taken for another bank or account.
    if (!DigitosCMC7Conferem(cmc7))
        return Variant(QString());
    // The conversion drops leading zeros: 0012345 becomes 12345 and then 1234-5. At least one
    // digit remains, so the insertion point is never negative.
    QString conta = QString::number(StrToInt64(digitosConta));
    conta.insert(conta.size() - 1, u'-');
    return VarArrayOf({Variant(banco), Variant(agencia), Variant(conta), Variant(cheque)});
}

QString NormalizaFormula(const QString &formula)
{
    // Spaces go first so that runs they split, as in "1; ;2", become adjacent and collapse.
    QString t = RemoveEspacos(formula);
    t = RemoveRepeticaoCaractere(t, u'?');
    t = RemoveRepeticaoCaractere(t, u'-');
    return RemoveRepeticaoCaractere(t, u';');
}

SituacaoFormula AnalisaFormula(const QString &formula, QStringList &itens)
{
    itens.clear();
    QString t = NormalizaFormula(formula);
    if (t.isEmpty())
        return SituacaoFormula::Vazia;
    // Closing the text with ";" makes "1;3" and "1;3;" split alike. A lone ";" leaves one empty
    // item, which the pattern test refuses.
    if (!t.endsWith(u';'))
        t += u';';
    itens = t.split(u';');
    itens.removeLast(); // the text after the closing ";"

    for (const QString &item : std::as_const(itens)) {
        // The item is reduced to one letter per run of equal class: "12" becomes n, "?-10" ctn,
        // "5-9" ntn and "20-?" ntc. "1-2-3" gives ntntn and is refused, as is an item with a
        // foreign character, whose class is a blank.
        QString padrao;
        QChar anterior;
        for (QChar c : item) {
            QChar classe = u' ';
            if (c >= u'0' && c <= u'9')
                classe = u'n';
            else if (c == u'-')
                classe = u't';
            else if (c == u';')
                classe = u'p';
            else if (c == u'?')
                classe = u'c';
            if (padrao.isEmpty() || classe != anterior)
                padrao += classe;
            anterior = classe;
        }
        if (padrao != u"n" && padrao != u"ctn" && padrao != u"ntn" && padrao != u"ntc")
            return SituacaoFormula::SintaxeIncorreta;
    }
    return SituacaoFormula::Correta;
}
