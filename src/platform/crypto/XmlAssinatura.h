#pragma once

// Canonical XML (1.0 and exclusive) on libxml2, and the verification of enveloped XML signatures
// (RSA with SHA-1, SHA-256 or SHA-512, certificate in KeyInfo).

#include "platform/crypto/Crypto.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <libxml/tree.h>

#include <vector>

enum class TCanonicalizacaoXml { C14N_1_0, C14NExclusiva };

inline constexpr const char *NamespaceXmlDSig = "http://www.w3.org/2000/09/xmldsig#";

// The canonical form of the subtree of elemento as a document subset (an inclusive form carries
// the namespace declarations in scope from the ancestors), without the subtree of excluir (the
// enveloped signature) when given; elemento nullptr canonicalises the whole document. Comments
// are left out. Raises ECryptoError when libxml2 fails.
//
// Our own walk over the subtree writes the bytes libxml2's canonicaliser writes, rule for rule
// (namespace axis, attribute order, escapes); a tree it does not take (entity references, xml:
// attributes inherited from outside the subset, odd namespace names, nodes outside the root)
// goes to libxml2's.
QByteArray CanonicalizarXml(xmlDoc *doc, xmlNode *elemento, TCanonicalizacaoXml modo,
                            xmlNode *excluir = nullptr);

// Our walk alone: false (saida left unspecified) for a tree it leaves to libxml2.
bool CanonicalizarXmlProprio(xmlDoc *doc, xmlNode *elemento, TCanonicalizacaoXml modo,
                             xmlNode *excluir, QByteArray &saida);

// The same through libxml2's canonicaliser, which walks the whole document: the fallback of
// CanonicalizarXml and its yardstick in tests.
QByteArray CanonicalizarXmlLibXml2(xmlDoc *doc, xmlNode *elemento, TCanonicalizacaoXml modo,
                                   xmlNode *excluir = nullptr);

// The same canonical form of a small subtree (SignedInfo), without walking the whole document.
QByteArray CanonicalizarXmlIsolado(xmlNode *elemento, TCanonicalizacaoXml modo);

// The algorithms named by the URIs of XML-Signature; false for an unknown URI.
bool CanonicalizacaoDaUri(const QByteArray &uri, TCanonicalizacaoXml &modo);
bool DigestDaUri(const QByteArray &uri, TAlgoritmoDigest &algoritmo);
bool AssinaturaDaUri(const QByteArray &uri, TAlgoritmoDigest &algoritmo);

// Verifies every Signature element of the document: each reference (same-document "#id" found
// by atributoId, or "" for the whole document) with its transforms and digest, then the
// SignatureValue over the canonical SignedInfo with the certificate of KeyInfo. False with a
// Portuguese reason in msgErro when a signature is missing or does not hold. The certificate
// is not judged here (see TCertificadoDigital::VerificarCadeia).
bool VerificarAssinaturaXml(xmlDoc *doc, QString &msgErro,
                            const QByteArray &atributoId = QByteArrayLiteral("Id"));

// A signature that holds, with what it signs and the certificate that signed it.
struct TAssinaturaXmlVerificada
{
    bool DoElemento = false;          // a signature of the element the caller asked for
    TCertificadoDigital Certificado;  // the first X509Certificate of KeyInfo
    QList<QByteArray> Intermediarios; // the further X509Certificate elements (DER)
};

// The same, and besides: every element of the document whose local name is elemento (one at
// least) carries an atributoId found once in the document, and is the one reference of a
// Signature placed beside it (a child of its parent) or inside it, so that no element of that
// name escapes the signature (a forged one read first, the signed one moved elsewhere).
// elemento empty asks for no element. verificadas receives every signature (also on failure:
// those verified before it).
bool VerificarAssinaturaXml(xmlDoc *doc, QString &msgErro, const QByteArray &atributoId,
                            const QByteArray &elemento,
                            std::vector<TAssinaturaXmlVerificada> &verificadas);
