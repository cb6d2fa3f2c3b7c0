/*
 * Converts the text of XML nodes into typed values, and writes and reads the signature element as
 * plain text fields. ObterConteudoNo is the centre: it trims a node's content and picks a
 * conversion by field type, sending most dates through TextoParaDataHoraXml and fixed-position
 * times through Hora. ObterCNPJCPF and LerSignature build on it and rely on a null node reading as
 * empty, so they look up children without checking each one. MontarTextoXml goes the other way,
 * joining a TSignature into one string. No state is kept between calls.
 */
#include "documents/core/FisXmlBase.h"
#include "core/text/Texto.h"

#include "documents/core/FormatacaoCampoXml.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

namespace {

// pos counts from 1, hence the subtraction before mid. There is no fallback value here, unlike the
// seconds in Hora.
int Numero(const QString &s, int pos, int tamanho)
{
    return StrToInt(s.mid(pos - 1, tamanho));
}

// The positions select the layout: 1, 4, 7 read "10:11:12" and 1, 3, 5 read "101112". tam is the
// width of the seconds only; hours and minutes are always two characters.
QTime Hora(const QString &t, int posH, int posM, int posS, int tam)
{
    const int h = Numero(t, posH, 2);
    const int m = Numero(t, posM, 2);
    // Seconds may be absent: for "10:11" mid starts past the end and gives an empty text, which
    // becomes 0.
    const int s = StrToIntDef(t.mid(posS - 1, tam), 0);
    return QTime(h, m, s);
}

} // namespace

QDateTime TextoParaDataHoraXml(const QString &texto, const QString &ordem)
{
    // Upper case first, so that a lowercase "z" or "t" is also matched by the steps below.
    QString t = texto.trimmed().toUpper();
    t.remove(u'Z');
    if (t.isEmpty())
        return FloatToDateTime(0);
    qsizetype corte = -1;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t.at(i) == u'T' || t.at(i) == u' ') {
            corte = i;
            break;
        }
    }
    // Ten characters hold a full date with separators, so a zone suffix on a bare date is dropped:
    // "2024-05-06-03:00" leaves "2024-05-06". Dashes then become slashes so that one split serves
    // both forms.
    QString data = (corte >= 0 ? t.left(corte) : t).left(10);
    data.replace(u'-', u'/');
    QString hora = corte >= 0 ? t.mid(corte + 1) : QString();
    // The offset after the time and any fraction of a second are left out.
    for (qsizetype i = 0; i < hora.size(); ++i) {
        // "10:11:12.500-03:00" stops at the dot and leaves "10:11:12". The clock time is kept as
        // written, never shifted to another zone.
        if (hora.at(i) == u'-' || hora.at(i) == u'+' || hora.at(i) == u' ' || hora.at(i) == u'.') {
            hora.truncate(i);
            break;
        }
    }
    int ano = 0, mes = 0, dia = 1;
    if (!data.contains(u'/')) {
        // Year and month only: "202405" keeps the initial dia of 1 and gives 1 May 2024.
        if (data.size() == 6) {
            ano = StrToInt(data.left(4));
            mes = StrToInt(data.mid(4, 2));
        } else {
            ano = StrToInt(data.left(4));
            mes = StrToInt(data.mid(4, 2));
            dia = StrToInt(data.mid(6, 2));
        }
    } else {
        const QStringList partes = data.split(u'/');
        if (partes.size() < 3)
            throw EConvertError(QStringLiteral("'%1' não é uma data válida").arg(texto));
        // The three numbers are read by position and named by ordem: "06/05/2024" gives a=6, b=5,
        // c=2024, which is 6 May under "DMA" and 5 June under "MDA". Any other ordem means year,
        // month, day.
        const int a = StrToInt(partes[0]), b = StrToInt(partes[1]), c = StrToInt(partes[2]);
        if (ordem == QLatin1StringView("DMA")) {
            dia = a, mes = b, ano = c;
        } else if (ordem == QLatin1StringView("MDA")) {
            mes = a, dia = b, ano = c;
        } else {
            ano = a, mes = b, dia = c;
        }
    }
    // Must come before EncodeDate: a text such as "0000-00-00" also carries month 0 and day 0,
    // which form no date.
    if (ano == 0)
        return FloatToDateTime(0);
    QTime h(0, 0);
    if (!hora.isEmpty()) {
        const QStringList partes = hora.split(u':');
        // Missing parts default to "0", so "10" reads as 10:00:00. Seconds that are not a number
        // also become 0, while hours and minutes have no such fallback.
        h = QTime(StrToInt(partes.value(0)), StrToInt(partes.value(1, "0")),
                  StrToIntDef(partes.value(2, "0"), 0));
    }
    return MakeDateTime(EncodeDate(ano, mes, dia), h);
}

Variant ObterConteudoNo(const TFisXmlNode *no, TTipoCampoXml tipo)
{
    // A null node becomes an empty text here, so each branch below must give a result for empty
    // content.
    const QString conteudo = no ? no->GetContent().trimmed() : QString();
    switch (tipo) {
    case TTipoCampoXml::ctTexto:
    case TTipoCampoXml::ctDigitos:
    case TTipoCampoXml::ctTextoLiteral:
    case TTipoCampoXml::ctNumeroComZeros:
        return Variant(conteudo);
    case TTipoCampoXml::ctInteiro:
        return Variant(int(StrToInt64Def(SomenteNumeros(conteudo), 0)));
    case TTipoCampoXml::ctInteiro64:
        // Unlike ctInteiro, the value is not narrowed to int, so long digit sequences need this
        // type.
        return Variant(StrToInt64Def(SomenteNumeros(conteudo), 0));
    case TTipoCampoXml::ctDecimal1:
    case TTipoCampoXml::ctDecimal2:
    case TTipoCampoXml::ctDecimal3:
    case TTipoCampoXml::ctDecimal4:
    case TTipoCampoXml::ctDecimal5:
    case TTipoCampoXml::ctDecimal6:
    case TTipoCampoXml::ctDecimal7:
    case TTipoCampoXml::ctDecimal8:
    case TTipoCampoXml::ctDecimal10:
        // The decimal types are all read alike; the number of places in the type plays no part in
        // reading.
        return Variant(conteudo.isEmpty() ? 0.0 : TextoParaDecimalXml(conteudo));
    case TTipoCampoXml::ctData:
    case TTipoCampoXml::ctDataHora:
    case TTipoCampoXml::ctDataCompacta:
    case TTipoCampoXml::ctDataHoraCompacta:
        return Variant(TextoParaDataHoraXml(conteudo));
    case TTipoCampoXml::ctDataBarras:
        return Variant(TextoParaDataHoraXml(conteudo, QStringLiteral("DMA")));
    case TTipoCampoXml::ctDataMesDiaAno:
        return Variant(TextoParaDataHoraXml(conteudo, QStringLiteral("MDA")));
    case TTipoCampoXml::ctHora:
        // Empty content is answered first because Hora has no fallback for hours and minutes. A
        // time alone is placed on the day of the zero date.
        return conteudo.isEmpty()
                   ? Variant(FloatToDateTime(0))
                   : Variant(MakeDateTime(FloatToDateTime(0).date(), Hora(conteudo, 1, 4, 7, 2)));
    case TTipoCampoXml::ctHoraCompacta:
        return conteudo.isEmpty()
                   ? Variant(FloatToDateTime(0))
                   : Variant(MakeDateTime(FloatToDateTime(0).date(), Hora(conteudo, 1, 3, 5, 2)));
    case TTipoCampoXml::ctLogico:
    case TTipoCampoXml::ctLogicoTexto:
        // Only "true", in any letter case, is true; "1" gives false, as does empty content.
        return Variant(conteudo.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0);
    case TTipoCampoXml::ctDataDiaMesAno:
        if (conteudo.isEmpty())
            return Variant(FloatToDateTime(0));
        // Digits without separators, day first: "06052024" gives year 2024 from position 5, month
        // 05 from 3 and day 06 from 1.
        return Variant(MakeDateTime(
            EncodeDate(Numero(conteudo, 5, 4), Numero(conteudo, 3, 2), Numero(conteudo, 1, 2))));
    }
    throw Exception(QStringLiteral("Node <%1> com conteúdo inválido. %2")
                        .arg(no ? no->GetQualifiedName() : QString(), conteudo));
}

QString ObterConteudoAtributo(const TFisXmlAttribute *atributo)
{
    return atributo ? atributo->GetValue().trimmed() : QString();
}

QString ObterCNPJCPF(const TFisXmlNode *no)
{
    if (!no)
        return QString();
    // The search is by qualified name, so a child written with a namespace prefix is not matched.
    // When neither child exists the result is empty.
    QString resultado =
        ObterConteudoNo(no->Childs().FindByName(QStringLiteral("CNPJ")), TTipoCampoXml::ctTexto)
            .AsString();
    if (resultado.trimmed().isEmpty())
        resultado =
            ObterConteudoNo(no->Childs().FindByName(QStringLiteral("CPF")), TTipoCampoXml::ctTexto)
                .AsString();
    return resultado;
}

QString ConverterTextoBooleano(const QString &texto)
{
    // The text is not trimmed, so surrounding spaces make the result "False".
    return texto.toLower() == QLatin1StringView("true") ? QStringLiteral("True")
                                                        : QStringLiteral("False");
}

QString TratarTextoXml(bool retirarEspacos, const QString &texto, bool retirarAcentos,
                       bool tratarQuebra, const QString &quebraLinha)
{
    return FiltraTextoXml(texto, retirarEspacos, retirarAcentos, false, tratarQuebra, quebraLinha);
}

namespace {
QString ElementoAssinatura(const QString &nome, const QString &valor,
                           const QString &atributos = QString())
{
    // An empty value still produces the element, as in <DigestValue/>, so a signature not yet
    // computed keeps its full structure.
    if (valor.isEmpty())
        return u'<' + nome + atributos + QStringLiteral("/>");
    return u'<' + nome + atributos + u'>' + valor + QStringLiteral("</") + nome + u'>';
}

QString Algoritmo(const QString &nome, const QString &uri)
{
    return u'<' + nome + QStringLiteral(" Algorithm=\"") + uri + QStringLiteral("\"/>");
}

// Supplies the space that separates attributes from the element name. The argument is whole
// attribute text, such as Id="x", not just the identifier; empty text adds nothing.
QString Atributos(const QString &texto)
{
    return texto.isEmpty() || texto.startsWith(u' ') ? texto : u' ' + texto;
}
} // namespace

QString TSignature::MontarTextoXml() const
{
    // The text has no line breaks or indentation between elements. Transforms are applied in the
    // order listed, so the enveloped one, which leaves the signature itself out of the digest,
    // must precede canonicalization.
    return QStringLiteral("<Signature xmlns=\"") + xmldsig::Namespace + u'"' +
           Atributos(IdSignature) + QStringLiteral("><SignedInfo>") +
           Algoritmo(QStringLiteral("CanonicalizationMethod"), xmldsig::C14N) +
           Algoritmo(QStringLiteral("SignatureMethod"), xmldsig::RsaSha1) +
           QStringLiteral("<Reference URI=\"") + URI + QStringLiteral("\"><Transforms>") +
           Algoritmo(QStringLiteral("Transform"), xmldsig::Enveloped) +
           Algoritmo(QStringLiteral("Transform"), xmldsig::C14N) + QStringLiteral("</Transforms>") +
           Algoritmo(QStringLiteral("DigestMethod"), xmldsig::Sha1) +
           ElementoAssinatura(QStringLiteral("DigestValue"), DigestValue) +
           QStringLiteral("</Reference></SignedInfo>") +
           ElementoAssinatura(QStringLiteral("SignatureValue"), SignatureValue,
                              Atributos(IdSignatureValue)) +
           QStringLiteral("<KeyInfo><X509Data>") +
           ElementoAssinatura(QStringLiteral("X509Certificate"), X509Certificate) +
           QStringLiteral("</X509Data></KeyInfo></Signature>");
}

void LerSignature(const TFisXmlNode *no, TSignature &signature)
{
    if (!no)
        return;
    // Matches by local name, so prefixed signature elements are found too. It accepts a null
    // parent, which lets lookups be nested: one missing level makes the whole chain null.
    auto filho = [](const TFisXmlNode *pai, const char *nome) -> const TFisXmlNode * {
        return pai ? pai->Childs().FindByLocalName(QLatin1StringView(nome)) : nullptr;
    };
    const TFisXmlNode *reference = filho(filho(no, "SignedInfo"), "Reference");
    // Without a Reference the previous URI stays, whereas the three fields below are overwritten
    // with empty text when their element is missing. IdSignature and IdSignatureValue are not
    // filled from the node.
    if (reference)
        signature.URI =
            ObterConteudoAtributo(reference->Attributes().FindByName(QStringLiteral("URI")));
    signature.DigestValue =
        ObterConteudoNo(filho(reference, "DigestValue"), TTipoCampoXml::ctTexto).AsString();
    signature.SignatureValue =
        ObterConteudoNo(filho(no, "SignatureValue"), TTipoCampoXml::ctTexto).AsString();
    signature.X509Certificate =
        ObterConteudoNo(filho(filho(filho(no, "KeyInfo"), "X509Data"), "X509Certificate"),
                        TTipoCampoXml::ctTexto)
            .AsString();
}
