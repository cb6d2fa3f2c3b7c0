/*
 * Builds the elements of an XML document from typed values and collects an alert for each rule a
 * value breaks, without stopping. AddNode is the centre: it formats the value, records alerts and
 * returns a detached element, or null when nothing is to be written. The CNPJ and CPF methods
 * normalise the number, delegate to AddNode and then add their own validation alerts, while
 * CreateSignature builds its subtree without alerts. Returned elements belong to the caller, who
 * must attach them or free them before the writer's document goes.
 */
#include "documents/core/FisXmlWriter.h"

#include "documents/core/FormatacaoCampoXml.h"
#include "documents/core/fis/FisValidador.h"

namespace {
// Letters are kept as well as digits, so only punctuation and spaces go: "12.345.678/0001-95"
// becomes "12345678000195".
QString LetrasEDigitos(const QString &s)
{
    QString r;
    for (QChar c : s) {
        if (c.isLetterOrNumber())
            r += c;
    }
    return r;
}
} // namespace

TFisXmlWriter::TFisXmlWriter() : document_(std::make_unique<TFisXmlDocument>())
{
    // Replaces the document's default options, so output is no longer indented, carries no XML
    // declaration, and writes an empty element as a start tag and an end tag.
    document_->SetSaveOptions(xsoNoDecl | xsoNoEmpty);
}

TFisXmlWriter::~TFisXmlWriter() = default;

TFisXmlWriterOptions &TFisXmlWriter::Opcoes()
{
    // Made on first use: the subclass's CreateOptions cannot run inside the base constructor.
    if (!opcoes_)
        opcoes_ = CreateOptions();
    // Later calls return the same object, so a setting changed through this reference holds for
    // the nodes added afterwards.
    return *opcoes_;
}

std::unique_ptr<TFisXmlNode> TFisXmlWriter::CreateElement(const QString &nome,
                                                          const QString &namespaceURI,
                                                          const QString &prefixo)
{
    // The writer's own prefix goes into the name, while the prefixo parameter is passed on with
    // the namespace: with prefixo_ "x", "CPF" is created as "x:CPF".
    const QString nomeCompleto = prefixo_.isEmpty() ? nome : prefixo_ + u':' + nome;
    return document_->CreateElement(nomeCompleto, namespaceURI, prefixo);
}

void TFisXmlWriter::AddAlerta(const QString &id, const QString &tag, const QString &descricao,
                              const QString &mensagem)
{
    // A blank message means there is nothing to report, which lets AddNode pass on the result of
    // its check without testing it.
    if (mensagem.trimmed().isEmpty())
        return;
    QString alerta = Opcoes().FormatoAlerta;
    // The writer keeps no path of open elements: the level placeholder is left empty.
    alerta.replace(QStringLiteral("%TAGNIVEL%"), QString());
    alerta.replace(QStringLiteral("%TAG%"), tag);
    alerta.replace(QStringLiteral("%ID%"), id);
    alerta.replace(QStringLiteral("%MSG%"), mensagem);
    alerta.replace(QStringLiteral("%DESCRICAO%"), descricao.trimmed());
    alertas_ << alerta;
}

std::unique_ptr<TFisXmlNode> TFisXmlWriter::AddNode(TTipoCampoXml tipo, const QString &idBruto,
                                                    const QString &tagBruta, int min, int max,
                                                    int ocorrencia, const Variant &valor,
                                                    const QString &descricao, bool filtrarTexto,
                                                    const QString &atributoBruto)
{
    // A negative ocorrencia drops the field altogether, before any formatting or alert.
    if (ocorrencia < 0)
        return nullptr;
    const QString id = idBruto.trimmed();
    const QString tag = tagBruta.trimmed();
    const QString atributo = atributoBruto.trimmed();
    TFisXmlWriterOptions &opcoes = Opcoes();

    const TCampoXmlFormatado campo = FormataCampoXml(tipo, valor, ocorrencia, min, max,
                                                     opcoes.DecimalChar, opcoes.SuprimirDecimais);
    // This alert is separate from the one below, so a single field can record two.
    if (tipo == TTipoCampoXml::ctDigitos && campo.digitosInvalidos)
        AddAlerta(id, tag, descricao, QStringLiteral("Conteúdo inválido"));
    AddAlerta(id, tag, descricao, MensagemCampoXml(campo, valor, ocorrencia, min, max, false));

    // Must stay after the alerts: validation only still reports each problem but creates no
    // element, so callers have to accept null even for a required field.
    if (opcoes.SomenteValidar)
        return nullptr;
    // A required empty field still gets its element, written as <CPF></CPF> under the writer's
    // save options; otherwise it is left out. The attribute is not applied on this path.
    if (campo.vazio)
        return ocorrencia == 1 ? CreateElement(tag) : nullptr;

    // The value is text: one holding "<![CDATA[" is written as it is, never turned into a
    // CDATA section that would lose the text around it.
    auto no = CreateElement(tag);
    no->SetTexto(filtrarTexto ? TratarTextoXml(opcoes.RetirarEspacos, campo.texto,
                                               opcoes.RetirarAcentos, true, opcoes.QuebraLinha)
                              : campo.texto);
    if (!atributo.isEmpty()) {
        // The cut is at the first '=', so later ones stay in the value. For versao="4.00" igual is
        // 6, giving the name versao and, once the quotes are removed, the value 4.00. Without '='
        // the whole text is the name and the value is empty.
        const qsizetype igual = atributo.indexOf(u'=');
        QString nome = igual >= 0 ? atributo.left(igual) : atributo;
        QString valorAtributo = igual >= 0 ? atributo.mid(igual + 1) : QString();
        nome.remove(u'"');
        valorAtributo.remove(u'"');
        no->PutAttribute(nome.trimmed(), valorAtributo.trimmed());
    }
    return no;
}

std::unique_ptr<TFisXmlNode> TFisXmlWriter::AddNodeCNPJCPF(const QString &idCNPJ,
                                                           const QString &idCPF,
                                                           const QString &documento,
                                                           bool ocorrencia, bool preencherZeros)
{
    QString numero = LetrasEDigitos(documento.trimmed());
    std::unique_ptr<TFisXmlNode> no;
    // Length alone picks the tag: 1 to 11 characters make a CPF, while an empty number or one of
    // 12 or more goes to the CNPJ branch.
    if (numero.size() >= 1 && numero.size() <= 11) {
        // "123" gets eight zeros and becomes "00000000123"; padding also keeps it clear of the
        // length alert at the end.
        if (preencherZeros && numero.size() != 11)
            numero = QString(11 - numero.size(), u'0') + numero;
        no = AddNode(TTipoCampoXml::ctTexto, idCPF, QStringLiteral("CPF"), 0, 11,
                     ocorrencia ? 1 : 0, Variant(numero), QString(), true);
        if (!ValidarCPF(numero).isEmpty())
            AddAlerta(idCPF, QStringLiteral("CPF"), QStringLiteral("CPF"),
                      QStringLiteral("Conteúdo inválido"));
    } else {
        // An optional empty number stays empty instead of turning into fourteen zeros. The qMax
        // covers numbers that are too long: 16 characters would ask for -2 zeros, so none are
        // added and the number is left as it is.
        if (preencherZeros && numero.size() != 14 && (ocorrencia || !numero.isEmpty()))
            numero = QString(qMax<qsizetype>(0, 14 - numero.size()), u'0') + numero;
        no = AddNode(TTipoCampoXml::ctTexto, idCNPJ, QStringLiteral("CNPJ"), 0, 14,
                     ocorrencia ? 1 : 0, Variant(numero), QString(), true);
        // ValidarCNPJ answers with an empty text when it accepts the number. An empty number is
        // not sent to it, which leaves a missing value to AddNode's own checks.
        if (!numero.isEmpty() && !ValidarCNPJ(numero).isEmpty())
            AddAlerta(idCNPJ, QStringLiteral("CNPJ"), QStringLiteral("CNPJ"),
                      QStringLiteral("Conteúdo inválido"));
    }
    // Catches lengths that fit neither document, such as 9 characters without padding or 16 with
    // it. It joins both ids, since the length does not settle which document was meant, and comes
    // in addition to any alert recorded above.
    if (numero.size() != 0 && numero.size() != 11 && numero.size() != 14)
        AddAlerta(idCNPJ + u'-' + idCPF, QStringLiteral("CNPJ-CPF"), QStringLiteral("CNPJ/CPF"),
                  QStringLiteral("Conteúdo inválido"));
    return no;
}

std::unique_ptr<TFisXmlNode> TFisXmlWriter::AddNodeCNPJ(const QString &id, const QString &cnpj,
                                                        int codigoPais, bool ocorrencia)
{
    // For any code but 1058 the given cnpj is ignored and an empty CNPJ is requested as required,
    // so the tag is still written whatever ocorrencia says.
    if (codigoPais != 1058)
        return AddNode(TTipoCampoXml::ctTexto, id, QStringLiteral("CNPJ"), 0, 0, 1,
                       Variant(QString()), QString(), true);
    // Unlike AddNodeCNPJCPF, this raises letters to upper case, so the validated text and the
    // written text are the same capitalised form.
    const QString numero = LetrasEDigitos(cnpj.trimmed()).toUpper();
    auto no = AddNode(TTipoCampoXml::ctTexto, id, QStringLiteral("CNPJ"), 14, 14,
                      ocorrencia ? 1 : 0, Variant(numero), QStringLiteral("CNPJ(MF)"), true);
    if (!ValidarCNPJ(numero).isEmpty())
        AddAlerta(id, QStringLiteral("CNPJ"), QStringLiteral("CNPJ(MF)"),
                  QStringLiteral("Conteúdo inválido"));
    return no;
}

std::unique_ptr<TFisXmlNode> TFisXmlWriter::CreateSignature(const TSignature &signature)
{
    // Goes straight to the document instead of through the writer's CreateElement, so prefixo_ is
    // never put on the signature's name.
    auto assinatura = document_->CreateElement(QStringLiteral("Signature"), xmldsig::Namespace);
    auto algoritmo = [](TFisXmlNode *pai, const char *nome, const QString &uri) {
        pai->CreateChild(QLatin1StringView(nome))->PutAttribute(QStringLiteral("Algorithm"), uri);
    };
    auto valor = [](TFisXmlNode *pai, const char *nome, const QString &texto) {
        TFisXmlNode *no = pai->CreateChild(QLatin1StringView(nome));
        // An empty value leaves the element in place without text, so the signature has its full
        // structure even before the digest, signature value or certificate is known.
        if (!texto.isEmpty())
            no->SetTextContent(texto);
    };
    // The order of creation is the order in the output, and the XML Signature schema fixes it:
    // SignedInfo, SignatureValue, KeyInfo, and within SignedInfo the canonicalization, the
    // signature method, then the reference.
    TFisXmlNode *signedInfo = assinatura->CreateChild(QStringLiteral("SignedInfo"));
    algoritmo(signedInfo, "CanonicalizationMethod", xmldsig::C14N);
    algoritmo(signedInfo, "SignatureMethod", xmldsig::RsaSha1);
    TFisXmlNode *reference = signedInfo->CreateChild(QStringLiteral("Reference"));
    // Written as given, so a reference to an element's id must already carry its '#'.
    reference->PutAttribute(QStringLiteral("URI"), signature.URI);
    TFisXmlNode *transforms = reference->CreateChild(QStringLiteral("Transforms"));
    // Transforms apply in document order: the first takes the Signature element out of the signed
    // content, the second canonicalizes what remains before it is digested.
    algoritmo(transforms, "Transform", xmldsig::Enveloped);
    algoritmo(transforms, "Transform", xmldsig::C14N);
    algoritmo(reference, "DigestMethod", xmldsig::Sha1);
    valor(reference, "DigestValue", signature.DigestValue);
    valor(assinatura.get(), "SignatureValue", signature.SignatureValue);
    // The KeyInfo pointer need not be kept, because each parent owns its children and assinatura
    // owns the whole chain.
    TFisXmlNode *x509 =
        assinatura->CreateChild(QStringLiteral("KeyInfo"))->CreateChild(QStringLiteral("X509Data"));
    valor(x509, "X509Certificate", signature.X509Certificate);
    return assinatura;
}
