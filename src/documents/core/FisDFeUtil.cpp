/*
 * Builds, takes apart and validates the 44-character access key of fiscal documents, and does
 * related work on register codes, signature templates and municipality names. MontarChaveAcesso
 * lays down fixed-width fields and closes them with DigitoModulo11DFe; the Obter...DaChave readers
 * cut the same positions back out after RemoverPrefixoChave has dropped any leading text.
 * VerificarChaveAcesso ties both sides together, recomputing the digit and then checking state,
 * month and taxpayer number. The functions keep no state of their own, but the two municipality
 * searches share one IBGE lookup, whose cache has to be prepared before a search.
 */
#include "documents/core/FisDFeUtil.h"
#include "core/text/Texto.h"

#include "core/validation/InscricaoEstadual.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeException.h"
#include "documents/core/fis/FisIBGE.h"
#include "documents/core/fis/FisTimeZone.h"
#include "documents/core/fis/FisValidador.h"
#include "platform/system/Paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>

namespace {

// An empty text is not numeric here, so callers need no separate check for it. The size comparison
// fails as soon as SomenteNumeros drops a character.
bool TodosDigitos(const QString &s)
{
    return !s.isEmpty() && SomenteNumeros(s).size() == s.size();
}

// Zero-padded on the left to n; a longer value keeps its leftmost digits.
QString Campo(qint64 valor, int n)
{
    const QString t = QString::number(valor);
    return t.size() >= n ? t.left(n) : QString(n - t.size(), u'0') + t;
}

// Unreadable text gives 0, the same as a real zero; pass ok where that difference matters, as
// VerificarChaveAcesso does.
int Inteiro(const QString &s, bool *ok = nullptr)
{
    bool b = false;
    const int v = s.toInt(&b);
    if (ok)
        *ok = b;
    return b ? v : 0;
}

// Two-digit year, to be compared with the two-digit years that open drawback and RE numbers.
int AnoCorrente2()
{
    return QDate::currentDate().year() % 100;
}

} // namespace

// Walks from the right, raising the weight until fim and then starting again at inicio. Letters
// count by character code, so A is 65 - 48 = 17, and upper-casing makes a and A weigh the same.
// For "12" with the default weights: 2*2 + 1*3 = 7, and 11 - 7 gives digit 4.
int DigitoModulo11DFe(const QString &texto, int inicio, int fim)
{
    int soma = 0;
    int peso = inicio;
    for (qsizetype i = texto.size() - 1; i >= 0; --i) {
        soma += (texto.at(i).toUpper().unicode() - 48) * peso;
        peso = peso >= fim ? inicio : peso + 1;
    }
    const int r = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0.
    return r < 2 ? 0 : 11 - r;
}

// Access key --------------------------------------------------------------------------------------

bool CodigoNumericoPermitido(qint64 codigo, qint64 numero, int digitos)
{
    // The code must not simply repeat the document number.
    if (codigo == numero)
        return false;
    // Rejects codes made of one repeated digit and ascending runs that wrap after 9. With 8
    // digits, d = 0 excludes 00000000 and 12345678, and d = 2 excludes 22222222 and 34567890. The
    // comparison is numeric, so the run 01234567 is met as 1234567.
    for (int d = 0; d <= 9; ++d) {
        if (codigo == QString(digitos, QChar(u'0' + d)).toLongLong())
            return false;
        QString seq;
        for (int i = 0; i < digitos; ++i)
            seq += QChar(u'0' + (d + 1 + i) % 10);
        if (codigo == seq.toLongLong())
            return false;
    }
    return true;
}

int GerarCodigoNumerico(qint64 numero, int digitos)
{
    // The limit is a row of nines and bounded() excludes it, so 8 digits draw from 0 to 99999998.
    // Capping at 9 digits keeps the result within int.
    const qint64 limite = QString(qBound(1, digitos, 9), u'9').toLongLong();
    for (;;) {
        // Draws again until the value passes. Zero never comes out, because the all-zeros pattern
        // is refused; MontarChaveAcesso can therefore use 0 to mean "not given".
        const qint64 codigo = QRandomGenerator::system()->bounded(limite);
        if (CodigoNumericoPermitido(codigo, numero, digitos))
            return int(codigo);
    }
}

QString MontarChaveAcesso(int cUF, const QString &cnpj, int serie, const QDateTime &dataEmissao,
                          qint64 numero, int tipoEmissao, int codigo, int modelo, int digitoExtra)
{
    // Any negative code ends up as 0 and so is drawn at random just below.
    if (codigo == -1 || codigo < -1)
        codigo = 0;
    // The drawn width must match the one written at the end of the key, 8 digits or 7 after an
    // extra digit; a wider code would be cut by Campo.
    if (codigo == 0)
        codigo = GerarCodigoNumerico(numero, digitoExtra == -1 ? 8 : 7);
    // Punctuation is dropped but letters are kept, so an alphanumeric CNPJ survives. An 11-digit
    // CPF gets three zeros on the left to fill the 14 places, which ObterCNPJCPFDaChave relies on
    // when it reads the CPF back.
    QString documento;
    for (QChar c : cnpj) {
        if (c.isLetterOrNumber())
            documento += c.toUpper();
    }
    documento = documento.size() >= 14 ? documento.left(14)
                                       : QString(14 - documento.size(), u'0') + documento;
    // The conversion has to come before formatting, since the month may differ near midnight:
    // 01:00 UTC on 1 February is still January in a state three hours behind, and the key must
    // carry that January.
    const QDateTime local = DataHoraLocalDaUF(dataEmissao, cUF);
    // Widths are 2+4+14+2+3+9+1 = 35, so the fields start at 0, 2, 6, 20, 22, 25 and 34, and the
    // code at 35. The 8 places added next make 43, and the check digit makes 44. The readers below
    // use these offsets as literals; a changed width must be changed there too.
    QString chave = Campo(cUF, 2) + local.toString(QStringLiteral("yyMM")) + documento +
                    Campo(modelo, 2) + Campo(serie, 3) + Campo(numero, 9) + Campo(tipoEmissao, 1);
    chave += digitoExtra == -1 ? Campo(codigo, 8) : Campo(digitoExtra, 1) + Campo(codigo, 7);
    return chave + QString::number(DigitoModulo11DFe(chave));
}

// Compares explicit ranges instead of using isLetterOrNumber, so accented letters and non-ASCII
// digits are dropped.
QString LetrasEDigitosMaiusculos(const QString &texto)
{
    QString r;
    for (const QChar c : texto) {
        if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            r += c.toUpper();
    }
    return r;
}

// The key starts at the first two adjacent digits, which are the state code: "NFe35..." becomes
// "35...". A lone digit inside a prefix does not stop the search. Text already stripped comes back
// unchanged, so the readers can call one another with either form. Without such a pair the result
// is empty.
QString RemoverPrefixoChave(const QString &texto)
{
    for (qsizetype i = 0; i + 1 < texto.size(); ++i) {
        if (texto.at(i).isDigit() && texto.at(i + 1).isDigit())
            return texto.mid(i);
    }
    return QString();
}

// Needs exactly 43 characters once the prefix is gone. On failure digito keeps its previous value,
// so test the result first.
bool CalcularDigitoChave(int &digito, const QString &chave43)
{
    const QString chave = RemoverPrefixoChave(chave43);
    if (chave.size() != 43)
        return false;
    // Letters are allowed for alphanumeric CNPJs, but non-ASCII characters are refused because the
    // sum works on character codes.
    for (QChar c : chave) {
        if (!c.isLetterOrNumber() || c.unicode() > 127)
            return false;
    }
    digito = DigitoModulo11DFe(chave);
    return true;
}

QString ObterModeloDaChave(const QString &chave)
{
    return RemoverPrefixoChave(chave).mid(20, 2);
}
int ObterCodigoUFDaChave(const QString &chave)
{
    return Inteiro(RemoverPrefixoChave(chave).left(2));
}

int ObterSerieDaChave(const QString &chave)
{
    const QString c = RemoverPrefixoChave(chave);
    // Model 59 uses another layout: nine digits of series from 22, then a six-digit code at 37.
    // Other models have the three-digit series written by MontarChaveAcesso.
    return Inteiro(ObterModeloDaChave(c) == QLatin1StringView("59") ? c.mid(22, 9) : c.mid(22, 3));
}

int ObterCodigoNumericoDaChave(const QString &chave)
{
    const QString c = RemoverPrefixoChave(chave);
    const QString modelo = ObterModeloDaChave(c);
    if (modelo == QLatin1StringView("59"))
        return Inteiro(c.mid(37, 6));
    // These models carry an extra digit at 35, as when MontarChaveAcesso receives digitoExtra, so
    // the code is the seven digits from 36.
    if (modelo == QLatin1StringView("62") || modelo == QLatin1StringView("66") ||
        modelo == QLatin1StringView("99"))
        return Inteiro(c.mid(36, 7));
    return Inteiro(c.mid(35, 8));
}

int ObterTipoEmissaoDaChave(const QString &chave)
{
    const QString c = RemoverPrefixoChave(chave);
    // The model 59 layout has no emission type, so 0 stands for "none" instead of a digit read
    // from an unrelated field.
    return ObterModeloDaChave(c) == QLatin1StringView("59") ? 0 : Inteiro(c.mid(34, 1));
}

int ObterDigitoDaChave(const QString &chave)
{
    return Inteiro(RemoverPrefixoChave(chave).right(1));
}

// The key has no flag telling CPF from CNPJ, so it is inferred from model, emission type and
// series. Series bounds are inclusive: for model 55 with type 1, series 910 and 969 mean CPF and
// 909 means CNPJ.
QString ObterCNPJCPFDaChave(const QString &chave)
{
    const QString c = RemoverPrefixoChave(chave);
    const int modelo = Inteiro(ObterModeloDaChave(c));
    const int serie = Inteiro(c.mid(22, 3));
    const int tipo = Inteiro(c.mid(34, 1));
    bool cpf = false;
    // With type 3 the series is not consulted; position 29, the fifth digit of the document
    // number, decides.
    if (modelo == 55 || modelo == 65)
        cpf = tipo == 3 ? c.mid(29, 1) == QLatin1StringView("2") : serie >= 910 && serie <= 969;
    else if (modelo == 57)
        cpf = tipo == 3;
    else if (modelo == 58)
        cpf = serie >= 920 && serie <= 969;
    // The document field starts at 6; a CPF sits behind three padding zeros, hence 9 and 11
    // characters.
    return cpf ? c.mid(9, 11) : c.mid(6, 14);
}

bool VerificarChaveAcesso(const QString &chaveTexto)
{
    const QString chave = RemoverPrefixoChave(chaveTexto);
    if (chave.size() != 44)
        return false;
    int digito = 0;
    bool ok = false;
    // The ok flag matters because Inteiro turns a non-digit into 0, which would otherwise match a
    // computed digit of 0.
    if (!CalcularDigitoChave(digito, chave.left(43)) || Inteiro(chave.right(1), &ok) != digito ||
        !ok)
        return false;
    if (!VerificarCodigoUF(Inteiro(chave.left(2))) || !VerificarAnoMes(chave.mid(2, 4)))
        return false;
    const QString documento = ObterCNPJCPFDaChave(chave);
    // The length tells which kind ObterCNPJCPFDaChave chose; with 44 characters guaranteed above
    // it is either 11 or 14.
    return documento.size() == 11 ? VerificarCPFDFe(documento) : VerificarCNPJDFe(documento);
}

QString AgruparChaveEmBlocos(const QString &chave)
{
    const QString c = RemoverPrefixoChave(chave);
    QStringList blocos;
    for (qsizetype i = 0; i < c.size(); i += 4)
        blocos << c.mid(i, 4);
    return blocos.join(u' ');
}

// Short numbers are padded to nine digits, so "1234" gives 000.001.234. Longer ones keep the
// surplus in the last group: "1234567890" gives 123.456.7890.
QString MascararNumeroDocumento(const QString &numero)
{
    QString n = numero.trimmed();
    if (n.size() < 9)
        n = QString(9 - n.size(), u'0') + n;
    return n.left(3) + u'.' + n.mid(3, 3) + u'.' + n.mid(6);
}

// Checks ------------------------------------------------------------------------------------------

bool VerificarCodigoUF(int codigo)
{
    // The 27 federative units, followed by 90 and 91, which are accepted as well.
    static const int codigos[] = {12, 27, 16, 13, 29, 23, 53, 32, 52, 21, 51, 50, 31, 15, 25,
                                  41, 26, 22, 33, 24, 43, 11, 14, 42, 35, 28, 17, 90, 91};
    return std::find(std::begin(codigos), std::end(codigos), codigo) != std::end(codigos);
}

bool VerificarSiglaUF(const QString &sigla)
{
    static const QString siglas = QStringLiteral(
        "|AC|AL|AP|AM|BA|CE|DF|ES|GO|MA|MT|MS|MG|PA|PB|PR|PE|PI|RJ|RN|RS|RO|RR|SC|SP|SE|TO|EX|");
    // The bars around the text force a whole-entry match, and refusing a bar in the input stops
    // "AC|AL" from matching two neighbours. Case matters: "sp" is not found.
    return !sigla.isEmpty() && !sigla.contains(u'|') && siglas.contains(u'|' + sigla + u'|');
}

bool VerificarAnoMes(const QString &aamm)
{
    if (aamm.size() != 4 || !TodosDigitos(aamm))
        return false;
    // Just the month is restricted; any two-digit year passes.
    const int mes = aamm.right(2).toInt();
    return mes >= 1 && mes <= 12;
}

bool VerificarCodigoMunicipio(int codigo)
{
    // Accepted up front, since its first two digits, 99, would fail the state check.
    if (codigo == 9999999)
        return true;
    const QString c = QString::number(codigo);
    static const QString excecoes =
        QStringLiteral("|2201919|2202251|2201988|2611533|3117836|3152131|4305871|5203939|5203962|");
    // Listed codes do not follow the check-digit rule. Once the first six digits match an entry,
    // its exact seventh digit is the one accepted: 220191 must end in 9, although the calculation
    // would ask for 1.
    if (excecoes.contains(u'|' + c.left(6)))
        return excecoes.contains(u'|' + c + u'|');
    if (c.size() != 7 || !VerificarCodigoUF(c.left(2).toInt()) || c.mid(2, 4) == "0000")
        return false;
    // Weights alternate 1 and 2, the final 0 leaves the check digit out, and two-digit products
    // have their digits added. For 3550308: 3 + (10 → 1) + 5 + 0 + 3 + 0 = 12, remainder 2, digit
    // 10 - 2 = 8, which matches.
    static const QString pesos = QStringLiteral("1212120");
    int soma = 0;
    for (int i = 0; i < 7; ++i) {
        const int produto = c.at(i).digitValue() * pesos.at(i).digitValue();
        soma += produto >= 10 ? produto / 10 + produto % 10 : produto;
    }
    const int resto = soma % 10;
    return c.at(6).digitValue() == (resto == 0 ? 0 : 10 - resto);
}

int VerificarCodigoPais(int codigo)
{
    static const QString tabela = QStringLiteral(
        "|9946|0132|7560|0175|0230|0370|0400|0418|0434|0477|0531|0590|0639|0647|0655|0698|0728|"
        "0736|0779|0809|9950|0817|0833|0850|0876|0884|2291|0906|0973|0990|0981|1015|1058|1082|"
        "1112|0310|1155|1198|1279|1457|1414|1490|1511|1546|1376|1538|7889|1589|1600|1635|5118|"
        "7412|1651|1694|1732|1775|8885|1830|1872|1902|1937|1961|1988|1953|1996|2003|2321|7838|"
        "2356|2402|6874|2445|2399|2437|2470|2461|2453|2496|2518|7544|2534|2550|2593|8702|2674|"
        "2712|1619|2755|2810|2852|2895|2917|2933|2976|3018|3050|3093|3131|3174|1504|3379|3255|"
        "3298|3344|3310|3417|3450|3514|3557|3573|3611|3654|3727|3697|3751|3794|3832|3867|3913|"
        "3999|1508|3964|4030|4111|4200|4235|4260|4278|4316|4340|4383|4405|4421|4456|4472|4499|"
        "4502|4525|4553|4588|4618|4642|4677|3595|4723|4740|4766|4774|4855|4880|4885|4936|0930|"
        "4995|4901|5053|4944|4952|4979|4985|5010|5070|5088|5177|5215|5258|5282|5312|5355|5380|"
        "5428|5487|5568|9970|5665|5738|5754|5780|5800|5452|5762|5860|5894|5932|5991|6033|6114|"
        "6076|9903|6238|6254|6289|6408|6475|6602|6700|6750|6769|6858|6781|6777|6904|6912|6971|"
        "7102|7153|6955|6980|6998|0699|7005|7200|7056|7285|7358|7370|7315|7447|7480|7501|7595|"
        "7600|7641|7676|7706|7722|7765|7803|7919|7820|7951|8001|8109|8052|8150|8206|8230|8249|"
        "8273|8281|8311|8338|8451|8478|5517|8486|8508|8583|8630|8664|8737|8907|6653|8958|");
    if (codigo < 0 || codigo > 9999)
        return -1;
    // Padding restores the leading zeros lost in the integer, so 132 is checked as 0132.
    const QString c = Campo(codigo, 4);
    // The check digit decides first, so a listed code whose digit matches counts as checked.
    const int soma = c.at(0).digitValue() * 4 + c.at(1).digitValue() * 3 + c.at(2).digitValue() * 2;
    const int r = soma % 11;
    const int digito = c.at(3).digitValue();
    // For 1058 the sum is 4 + 0 + 10 = 14, remainder 3, and 11 - 3 = 8 matches, giving 0. For 9950
    // the remainder is 7, which calls for 4, so it falls through to the table and gives 1.
    if (digito == 11 - r || (r < 2 && digito == 0))
        return 0;
    if (tabela.contains(u'|' + c + u'|'))
        return 1;
    return -1;
}

bool VerificarCNPJDFe(const QString &cnpj)
{
    // The validator answers with a message, and an empty one means the number is valid.
    return ValidarCNPJ(cnpj).isEmpty();
}
bool VerificarCPFDFe(const QString &cpf)
{
    return ValidarCPF(cpf).isEmpty();
}

bool VerificarIEDFe(const QString &ie, const QString &uf)
{
    // "ISENTO" is accepted in any case and for any state, before the state-specific rules could
    // reject it; a blank text is refused.
    if (ie.trimmed().compare(QStringLiteral("ISENTO"), Qt::CaseInsensitive) == 0)
        return true;
    return !ie.trimmed().isEmpty() && ConsisteInscricaoEstadual(ie, uf) == InscricaoValida;
}

bool VerificarInscricaoSUFRAMA(const QString &inscricao)
{
    const QString d = SomenteNumeros(inscricao);
    if (d.size() < 9)
        return false;
    int soma = 0;
    // Weights fall from 9 to 2 over the first eight digits. For 10000000 the sum is 9, so the
    // ninth digit must be 11 - 9 = 2; results of 10 or 11 become 0.
    for (int i = 0; i < 8; ++i)
        soma += d.at(i).digitValue() * (9 - i);
    int digito = 11 - soma % 11;
    if (digito > 9)
        digito = 0;
    return digito == d.at(8).digitValue();
}

bool VerificarNumeroDrawback(const QString &numero)
{
    QString d = SomenteNumeros(numero);
    // The 11-digit form has a four-digit year. Dropping its first two digits, 2024... to 24...,
    // leaves the nine-digit form that the rest of the checks expect.
    if (d.size() == 11)
        d = d.mid(2);
    if (d.size() != 9)
        return false;
    const int ano = d.left(2).toInt();
    const int atual = AnoCorrente2();
    // Accepts years from two before to two after the current one.
    if (ano < atual - 2 || ano > atual + 2)
        return false;
    return DigitoModulo11DFe(d.left(8)) == d.at(8).digitValue();
}

bool VerificarNumeroRE(const QString &numero)
{
    // An empty text or twelve zeros passes without further checks; the zeros would otherwise fail
    // on the sequence, which must be at least 1.
    if (numero.isEmpty() || numero == QLatin1StringView("000000000000"))
        return true;
    if (numero.size() != 12 || !TodosDigitos(numero))
        return false;
    const int ano = numero.left(2).toInt();
    const int atual = AnoCorrente2();
    const int sequencia = numero.right(3).toInt();
    return ano >= atual - 1 && ano <= atual + 1 && sequencia >= 1 && sequencia <= 999;
}

bool VerificarNumeroRECOPI(const QString &numero)
{
    const QString d = SomenteNumeros(numero);
    if (d.size() != 20)
        return false;
    // The weights run from 1 up to the length of the text, so they never start over. The second
    // digit also covers the first, so both must be checked in this order of positions.
    return DigitoModulo11DFe(d.left(18), 1, 18) == d.at(18).digitValue() &&
           DigitoModulo11DFe(d.left(19), 1, 19) == d.at(19).digitValue();
}

bool VerificarCodigoNVE(const QString &codigo)
{
    // The size test comes first so that at(0) and at(1) are within the text.
    return codigo.size() == 6 && codigo.at(0).isLetter() && codigo.at(1).isLetter() &&
           TodosDigitos(codigo.mid(2));
}

bool VerificarItemListaServico(const QString &numero)
{
    static const QString tabela = QStringLiteral(
        "|101|102|103|104|105|106|107|108|201|302|303||304|305|401|402|403|404|405|406|407|408|"
        "409||410|411|412|413|414|415|416|417|418|419|420||421|422|423|501|502|503|504|505|506|"
        "507|508||509|601|602|603|604|605|701|702|703|704|705||706|707|708|709|710|711|712|713|"
        "716|717|718||719|720|721|722|801|802|901|902|903||1001|1002|1003|1004|1005|1006|1007|"
        "1008|1009|1010|1101||1102|1103|1104|1201|1202|1203|1204|1205|1206|1207|1208||1209|1210|"
        "1211|1212|1213|1214|1215|1216|1217|1302|1303||1304|1305|1401|1402|1403|1404|1405|1406|"
        "1407|1408|1409||1410|1411|1412|1413|1501|1502|1503|1504|1505|1506|1507||1508|1509|1510|"
        "1511|1512|1513|1514|1515|1516|1517|1518||1601|1701|1702|1703|1704|1705|1706|1708|1709|"
        "1710|1711||1712|1713|1714|1715|1716|1717|1718|1719|1720|1721|1722||1723|1724|1801|1901|"
        "2001|2002|2003|2101|2201|2301|2401||2501|2502|2503|2504|2601|2701|2801|2901|3001|3101|"
        "3201||3301|3401|3501|3601|3701|3801|3901|4001|");
    // Items are matched as whole entries without dot or leading zero: "101" is found, "1.01" and
    // "0101" are not.
    return tabela.contains(u'|' + numero + u'|');
}

bool VerificarModeloNFReferenciada(int modelo, double versaoLayout)
{
    return versaoLayout >= 4.0 ? modelo == 1 || modelo == 2 : modelo == 1;
}

QString FormatarNumeroEndereco(bool preencher, const QString &numero)
{
    const QString n = numero.trimmed();
    // Purely numeric values shorter than three digits are padded, so "5" becomes "005" and "12"
    // becomes "012". "12A" or "S/N" is merely trimmed.
    if (preencher && TodosDigitos(n)) {
        if (n.size() == 1)
            return QStringLiteral("00") + n;
        if (n.size() == 2)
            return u'0' + n;
    }
    return n;
}

bool PossuiAssinaturaXml(const QString &xml)
{
    // Plain text search without parsing, so a tag that merely begins with this name, such as
    // SignatureValue, counts too.
    return xml.toLower().contains("<signature");
}

// Signature support ------------------------------------------------------------------------------

QString MontarModeloAssinatura(const QString &uri, bool incluirCertificado,
                               const QString &idSignature, TSSLDgst digest,
                               const QString &idSignatureValue, TSSLC14NMode c14n)
{
    // This identifier is used twice, for SignedInfo and for the second transform of the reference;
    // the two must stay equal.
    const QString canonicalizacao =
        c14n == TSSLC14NMode::cmC14N_EXCLUSIVE
            ? QStringLiteral("http://www.w3.org/2001/10/xml-exc-c14n#")
            : QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    QString assinatura, resumo;
    switch (digest) {
    case TSSLDgst::dgstSHA256:
        assinatura = QStringLiteral("http://www.w3.org/2001/04/xmldsig-more#rsa-sha256");
        resumo = QStringLiteral("http://www.w3.org/2001/04/xmlenc#sha256");
        break;
    case TSSLDgst::dgstSHA512:
        assinatura = QStringLiteral("http://www.w3.org/2001/04/xmldsig-more#rsa-sha512");
        resumo = QStringLiteral("http://www.w3.org/2001/04/xmlenc#sha512");
        break;
    // Any digest other than SHA-256 and SHA-512, MD5 included, falls back to SHA-1.
    default:
        assinatura = QStringLiteral("http://www.w3.org/2000/09/xmldsig#rsa-sha1");
        resumo = QStringLiteral("http://www.w3.org/2000/09/xmldsig#sha1");
        break;
    }
    auto algoritmo = [](const char *elemento, const QString &id) {
        return u'<' + QLatin1StringView(elemento) + QStringLiteral(" Algorithm=\"") + id +
               QStringLiteral("\" />");
    };
    // idSignature and idSignatureValue are pasted directly after the preceding text, so each must
    // be a complete attribute with its own leading space. An empty uri leaves the reference empty,
    // which in XML-Signature means the whole document; otherwise # is put in front. DigestValue
    // and SignatureValue stay empty in the template.
    QString texto =
        QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"") + idSignature +
        QStringLiteral("><SignedInfo>") + algoritmo("CanonicalizationMethod", canonicalizacao) +
        algoritmo("SignatureMethod", assinatura) + QStringLiteral("<Reference URI=\"") +
        (uri.isEmpty() ? QString() : u'#' + uri) + QStringLiteral("\"><Transforms>") +
        algoritmo("Transform",
                  QStringLiteral("http://www.w3.org/2000/09/xmldsig#enveloped-signature")) +
        algoritmo("Transform", canonicalizacao) + QStringLiteral("</Transforms>") +
        algoritmo("DigestMethod", resumo) +
        QStringLiteral("<DigestValue></DigestValue></Reference></SignedInfo>"
                       "<SignatureValue") +
        idSignatureValue + QStringLiteral("></SignatureValue>");
    if (incluirCertificado)
        texto += QStringLiteral("<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data>"
                                "</KeyInfo>");
    return texto + QStringLiteral("</Signature>");
}

QString ObterIdParaURI(const QString &xml, const QString &tag, const QString &nomeAtributo)
{
    const QString nome = nomeAtributo.isEmpty() ? QStringLiteral("Id") : nomeAtributo;
    qsizetype inicio = 0;
    if (!tag.isEmpty()) {
        inicio = xml.indexOf(u'<' + tag);
        // A tag that is not found does not fail the call; the attribute is then searched from the
        // start of the text.
        if (inicio < 0)
            inicio = 0;
    }
    const qsizetype atributo = xml.indexOf(nome + u'=', inicio);
    // A missing attribute gives an empty text, while missing quotes raise an exception.
    if (atributo < 0)
        return QString();
    const qsizetype abre = xml.indexOf(u'"', atributo + nome.size());
    if (abre < 0)
        throw EFisDFeException(QStringLiteral("Não encontrei inicio do URI: aspas inicial"));
    const qsizetype fecha = xml.indexOf(u'"', abre + 1);
    if (fecha < 0)
        throw EFisDFeException(QStringLiteral("Não encontrei inicio do URI: aspas final"));
    return xml.mid(abre + 1, fecha - abre - 1);
}

QString ExtrairGrupoComNamespace(const QString &xml, const QString &tag,
                                 const QString &namespaceURI)
{
    // The XML declaration is kept aside and put back in front of the result, provided a group is
    // found.
    QString declaracao;
    const qsizetype d = xml.indexOf(QStringLiteral("<?"));
    if (d >= 0) {
        const qsizetype f = xml.indexOf(QStringLiteral("?>"), d);
        if (f >= 0)
            declaracao = xml.mid(d, f + 2 - d);
    }
    const QString fecha = QStringLiteral("</") + tag + u'>';
    QString resultado;
    // A group whose first attribute is already a namespace is copied unchanged, and namespaceURI
    // is not used.
    const qsizetype comNs = xml.indexOf(u'<' + tag + QStringLiteral(" xmlns"));
    if (comNs >= 0) {
        const qsizetype f = xml.indexOf(fecha, comNs);
        if (f >= 0)
            resultado = xml.mid(comNs, f + fecha.size() - comNs);
    } else {
        // Otherwise the opening tag is rebuilt with namespaceURI and its own attributes are
        // dropped. Case is ignored in the search, but the result uses the spelling of tag. Each
        // position depends on the one before, so a missing piece leaves the result empty.
        const qsizetype abre = xml.indexOf(u'<' + tag, 0, Qt::CaseInsensitive);
        const qsizetype fimAbre = abre >= 0 ? xml.indexOf(u'>', abre) : -1;
        const qsizetype f = fimAbre >= 0 ? xml.indexOf(fecha, fimAbre, Qt::CaseInsensitive) : -1;
        if (f >= 0)
            resultado = u'<' + tag + QStringLiteral(" xmlns=\"") + namespaceURI +
                        QStringLiteral("\">") + xml.mid(fimAbre + 1, f - fimAbre - 1) + fecha;
    }
    return resultado.isEmpty() ? QString() : declaracao + resultado;
}

QString ObterHashCSRT(const QString &csrt, const QString &chave)
{
    // Base64 is taken over the 20 raw bytes of the hash, not its hex text, giving 28 characters.
    // The order, csrt before chave, affects the result.
    return QString::fromLatin1(
        QCryptographicHash::hash((csrt + chave).toUtf8(), QCryptographicHash::Sha1).toBase64());
}

// Municipalities ---------------------------------------------------------------------------------

namespace {
QString PastaCache(const QString &pasta)
{
    return QDir(ProgramFolder()).absoluteFilePath(pasta);
}
} // namespace

void ObterMunicipioPorCodigoIBGE(int codigo, QString &municipio, const QString &pasta,
                                 bool levantarErro, QString &uf)
{
    // Cleared first, so an early return or a swallowed failure leaves no values from an earlier
    // call.
    municipio.clear();
    uf.clear();
    // Dividing by 100000 leaves the state code, 3550308 giving 35, so an impossible code returns
    // before the cache is touched. 9999999 also stops here, although VerificarCodigoMunicipio
    // accepts it.
    if (!VerificarCodigoUF(codigo / 100000) || codigo > 9999999)
        return;
    try {
        TFisIBGE &lookup = LookupIBGE();
        lookup.PrepararCache(PastaCache(pasta));
        const auto encontrados = lookup.BuscarPorCodigo(codigo);
        if (!encontrados.isEmpty()) {
            municipio = encontrados.first().Nome;
            uf = encontrados.first().UF;
        }
    } catch (const Exception &e) {
        // Without levantarErro, a failed lookup looks to the caller just like an unknown code:
        // both texts are empty.
        if (levantarErro)
            throw EFisDFeException(e.Message());
    }
}

// Takes the first match and gives 0 when there is none. Unlike ObterMunicipioPorCodigoIBGE, it
// catches nothing, so lookup exceptions reach the caller unconverted.
int ObterCodigoIBGEPorMunicipio(const QString &municipio, const QString &uf, const QString &pasta)
{
    TFisIBGE &lookup = LookupIBGE();
    lookup.PrepararCache(PastaCache(pasta));
    const auto encontrados = lookup.BuscarPorNome(municipio, uf);
    return encontrados.isEmpty() ? 0 : encontrados.first().Codigo;
}
