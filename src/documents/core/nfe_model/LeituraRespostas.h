#pragma once

// Shared by the readers of the service replies (internal to the library): children by local
// name, values through ObterConteudoNo, and the text of a request element with its value
// escaped.

#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeConversao.h"
#include "documents/core/FisXmlBase.h"
#include "documents/core/FisXmlDocument.h"

#include <QDateTime>
#include <QString>

namespace LeituraRespostas {

inline const QString NamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
inline const QString AtributoNamespaceNFe =
    QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");

inline const TFisXmlNode *Filho(const TFisXmlNode *no, const QString &nome)
{
    return no ? no->Childs().FindByLocalName(nome) : nullptr;
}

inline QString Texto(const TFisXmlNode *no, const QString &nome)
{
    return ObterConteudoNo(Filho(no, nome), TTipoCampoXml::ctTexto).AsString();
}

inline int Inteiro(const TFisXmlNode *no, const QString &nome)
{
    return ObterConteudoNo(Filho(no, nome), TTipoCampoXml::ctInteiro).AsInteger();
}

inline double Decimal(const TFisXmlNode *no, const QString &nome,
                      TTipoCampoXml tipo = TTipoCampoXml::ctDecimal2)
{
    return ObterConteudoNo(Filho(no, nome), tipo).AsFloat();
}

inline QDateTime DataHora(const TFisXmlNode *no, const QString &nome)
{
    return ObterConteudoNo(Filho(no, nome), TTipoCampoXml::ctDataHora).AsDateTime();
}

inline QString Atributo(const TFisXmlNode *no, const QString &nome)
{
    return no ? ObterConteudoAtributo(no->Attributes().FindByName(nome)) : QString();
}

// The environment of the tpAmb child; an unknown code gives the first value, never raises.
inline TFisTipoAmbiente AmbienteDe(const TFisXmlNode *no)
{
    bool ok = false;
    return ConverteStrParaTipoAmbiente(ok, Texto(no, QStringLiteral("tpAmb")));
}

// How an answer takes its tpAmb: an unknown code as the first value (AmbienteDe), or refused
// (StrToTipoAmbiente raises, so the read fails).
enum class TAmbienteResposta { Tolerante, Estrito };

// The header that the authorities' answers carry at their root, read into the answer's members
// of the same names: the versao attribute, tpAmb, verAplic, cStat and xMotivo, and cUF, nRec and
// dhRecbto where the answer has them. Only tpAmb (strict) and dhRecbto can fail; what was read
// before stays.
template <class TResposta>
void LerCabecalhoResposta(const TFisXmlNode *raiz, TResposta &r,
                          TAmbienteResposta ambiente = TAmbienteResposta::Tolerante)
{
    r.versao = Atributo(raiz, QStringLiteral("versao"));
    r.tpAmb = ambiente == TAmbienteResposta::Estrito
                  ? StrToTipoAmbiente(Texto(raiz, QStringLiteral("tpAmb")))
                  : AmbienteDe(raiz);
    r.verAplic = Texto(raiz, QStringLiteral("verAplic"));
    if constexpr (requires { r.cUF; })
        r.cUF = Inteiro(raiz, QStringLiteral("cUF"));
    if constexpr (requires { r.nRec; })
        r.nRec = Texto(raiz, QStringLiteral("nRec"));
    r.cStat = Inteiro(raiz, QStringLiteral("cStat"));
    r.xMotivo = Texto(raiz, QStringLiteral("xMotivo"));
    if constexpr (requires { r.dhRecbto; })
        r.dhRecbto = DataHora(raiz, QStringLiteral("dhRecbto"));
}

// The values of an authorisation protocol's infProt shared by every document: verAplic, the
// key (chave: "chNFe", "chCTe") into chDFe, dhRecbto, nProt, digVal, cStat and xMotivo, in that
// order. tpAmb and the authority's message are the caller's (they differ by document).
template <class TProtocolo>
void LerValoresProtocolo(const TFisXmlNode *inf, const QString &chave, TProtocolo &p)
{
    p.verAplic = Texto(inf, QStringLiteral("verAplic"));
    p.chDFe = Texto(inf, chave);
    p.dhRecbto = DataHora(inf, QStringLiteral("dhRecbto"));
    p.nProt = Texto(inf, QStringLiteral("nProt"));
    p.digVal = Texto(inf, QStringLiteral("digVal"));
    p.cStat = Inteiro(inf, QStringLiteral("cStat"));
    p.xMotivo = Texto(inf, QStringLiteral("xMotivo"));
}

// The first values of an event's answer (an infEvento of a retEvento), in that order: Id, tpAmb
// (as AmbienteDe), verAplic, cOrgao, cStat and xMotivo. The key, the type and what follows them
// are the caller's (they differ by document).
template <class TRetorno> void LerInicioRetornoEvento(const TFisXmlNode *e, TRetorno &r)
{
    r.Id = Atributo(e, QStringLiteral("Id"));
    r.tpAmb = AmbienteDe(e);
    r.verAplic = Texto(e, QStringLiteral("verAplic"));
    r.cOrgao = Inteiro(e, QStringLiteral("cOrgao"));
    r.cStat = Inteiro(e, QStringLiteral("cStat"));
    r.xMotivo = Texto(e, QStringLiteral("xMotivo"));
}

// The cancellation result of the older layouts (an infCanc) into r, its key (chave: "chNFe",
// "chCTe") into the member chaveCanc.
template <class TCancelamento>
void LerCancelamento(const TFisXmlNode *inf, const QString &chave, TCancelamento &r,
                     QString TCancelamento::*chaveCanc)
{
    r.tpAmb = AmbienteDe(inf);
    r.verAplic = Texto(inf, QStringLiteral("verAplic"));
    r.cStat = Inteiro(inf, QStringLiteral("cStat"));
    r.xMotivo = Texto(inf, QStringLiteral("xMotivo"));
    r.cUF = Inteiro(inf, QStringLiteral("cUF"));
    r.*chaveCanc = Texto(inf, chave);
    r.dhRecbto = DataHora(inf, QStringLiteral("dhRecbto"));
    r.nProt = Texto(inf, QStringLiteral("nProt"));
}

// "<tag>" + value with the markup characters escaped + "</tag>".
QString Elemento(const QString &tag, const QString &valor);

// The root of the parsed reply; raises when the text is refused (malformed, DOCTYPE, too large).
const TFisXmlNode *CarregarRaiz(TFisXmlDocument &documento, const QString &xml);

// The frame of the replies' LerXml, which never raise: false for an empty text; otherwise the
// text parsed safely and its root given to ler, whose result is the answer; false when the
// parse or the reading raises (what was read before stays).
template <class TLer> bool LerResposta(const QString &xml, TLer ler)
{
    if (xml.isEmpty())
        return false;
    try {
        TFisXmlDocument documento;
        return ler(CarregarRaiz(documento, xml));
    } catch (...) {
        return false;
    }
}

} // namespace LeituraRespostas
