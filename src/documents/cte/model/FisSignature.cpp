/*
 * Writes the signature element from four values prepared elsewhere; no digest or signature is
 * computed here. The block goes out strictly in document order through the object's own generator,
 * where a group name starting with a slash closes the group of that name. The algorithms are fixed
 * by the xmldsig constants, so only the reference URI and the three text values differ from one
 * call to the next.
 */
#include "documents/cte/model/FisSignature.h"

#include "documents/core/FisXmlBase.h"

namespace fisSignature {

bool TSignature::GerarXml()
{
    // The result is judged from the alert list alone, so alerts kept from an earlier call would
    // make this one report failure.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    // This option and TagsSemRecuo are imposed on every call, whatever the caller had set;
    // IdentarXML is left as the caller chose.
    Gerador.Opcoes.TagVaziaNoFormatoResumido = false;
    // With indentation on, the reference and its transforms keep the level of their group.
    Gerador.TagsSemRecuo = QStringLiteral("|Reference URI|SignatureMethod|Transform Algorithm=\"") +
                           QStringLiteral("http://www.w3.org/TR/") +
                           QStringLiteral("|/Transforms|/Reference|");

    // The text ends in " /", so the group comes out as an empty element and takes no closing call,
    // unlike Reference or Transforms.
    const auto algoritmo = [](const QString &tag, const QString &uri) {
        return tag + QStringLiteral(" Algorithm=\"") + uri + QStringLiteral("\" /");
    };
    const auto valor = [this](const QString &id, const QString &tag, const QString &texto,
                              const QString &descricao) {
        Gerador.EscreverCampo(TTipoCampoXml::ctTexto, id, tag, 0, 999, 1, Variant(texto), descricao,
                              false);
    };

    Gerador.EscreverGrupo(QStringLiteral("Signature xmlns=\"") + xmldsig::Namespace + u'"',
                          QStringLiteral("XS01"));
    Gerador.EscreverGrupo(QStringLiteral("SignedInfo"), QStringLiteral("XS02"));
    Gerador.EscreverGrupo(algoritmo(QStringLiteral("CanonicalizationMethod"), xmldsig::C14N),
                          QStringLiteral("XS03"));
    Gerador.EscreverGrupo(algoritmo(QStringLiteral("SignatureMethod"), xmldsig::RsaSha1),
                          QStringLiteral("XS05"));
    Gerador.EscreverGrupo(QStringLiteral("Reference URI=\"") + URI + u'"', QStringLiteral("XS07"));
    Gerador.EscreverGrupo(QStringLiteral("Transforms"), QStringLiteral("XS10"));
    Gerador.EscreverGrupo(algoritmo(QStringLiteral("Transform"), xmldsig::Enveloped),
                          QStringLiteral("SX12"));
    // Transforms are applied in the order listed: the signature is removed from the signed element
    // first, then the rest is canonicalized for the digest.
    Gerador.EscreverGrupo(algoritmo(QStringLiteral("Transform"), xmldsig::C14N),
                          QStringLiteral("SX12"));
    Gerador.EscreverGrupo(QStringLiteral("/Transforms"));
    Gerador.EscreverGrupo(algoritmo(QStringLiteral("DigestMethod"), xmldsig::Sha1),
                          QStringLiteral("XS15"));
    valor(QStringLiteral("XS17"), QStringLiteral("DigestValue"), DigestValue,
          QStringLiteral("Digest Value"));
    Gerador.EscreverGrupo(QStringLiteral("/Reference"));
    Gerador.EscreverGrupo(QStringLiteral("/SignedInfo"));
    valor(QStringLiteral("XS18"), QStringLiteral("SignatureValue"), SignatureValue,
          QStringLiteral("Signature Value"));
    Gerador.EscreverGrupo(QStringLiteral("KeyInfo"), QStringLiteral("XS19"));
    Gerador.EscreverGrupo(QStringLiteral("X509Data"), QStringLiteral("XS20"));
    valor(QStringLiteral("XS21"), QStringLiteral("X509Certificate"), X509Certificate,
          QStringLiteral("X509 Certificate"));
    Gerador.EscreverGrupo(QStringLiteral("/X509Data"));
    Gerador.EscreverGrupo(QStringLiteral("/KeyInfo"));
    Gerador.EscreverGrupo(QStringLiteral("/Signature"));
    return Gerador.ListaDeAlertas.isEmpty();
}

// Text already generated here is not refreshed by the copy; GerarXml has to run again to show the
// new values.
void TSignature::Assign(const TSignature &origem)
{
    URI = origem.URI;
    DigestValue = origem.DigestValue;
    SignatureValue = origem.SignatureValue;
    X509Certificate = origem.X509Certificate;
}

} // namespace fisSignature
