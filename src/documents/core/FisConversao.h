#pragma once

// List-style conversions: the generic operations over a list of codes and a parallel list of
// values, the list-style pairs of the shared enumerations, the state table, the schema names of
// distributed documents, the event codes and the registry of event-code converters.
//
// List style: every pair is visited, the text compared without regard to letter case and
// nothing trimmed; the later pair wins. A text that is not listed gives ok false and the first
// pair's value; a value that is not listed gives an empty code.

#include "documents/core/FisDFeConversao.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>

int ConverteStrParaEnumerado(bool &ok, const QString &s, const QStringList &codigos,
                             const QList<int> &valores);
QString ConverteEnumeradoParaStr(int valor, const QStringList &codigos, const QList<int> &valores);

// The same over the members of an enumeration.
template <typename E>
E ConverteStrParaEnumerado(bool &ok, const QString &s, const QStringList &codigos,
                           std::initializer_list<E> valores)
{
    QList<int> v;
    for (E e : valores)
        v << static_cast<int>(e);
    return static_cast<E>(ConverteStrParaEnumerado(ok, s, codigos, v));
}
template <typename E>
QString ConverteEnumeradoParaStr(E valor, const QStringList &codigos,
                                 std::initializer_list<E> valores)
{
    QList<int> v;
    for (E e : valores)
        v << static_cast<int>(e);
    return ConverteEnumeradoParaStr(static_cast<int>(valor), codigos, v);
}

QString ConverteTipoAmbienteParaStr(TFisTipoAmbiente v);
TFisTipoAmbiente ConverteStrParaTipoAmbiente(bool &ok, const QString &s);
QString ConverteTipoEmissaoParaStr(TFisTipoEmissao v);
TFisTipoEmissao ConverteStrParaTipoEmissao(bool &ok, const QString &s);
TFisTipoImpressao ConverteStrParaTipoImpressao(bool &ok, const QString &s);
TFisProcessoEmissao ConverteStrParaProcessoEmissao(bool &ok, const QString &s);
QString ConverteTipoNFParaStr(TtpNF v);
TtpNF ConverteStrParaTipoNF(bool &ok, const QString &s);
TindIEDest ConverteStrParaIndIEDest(bool &ok, const QString &s);
TIndicadorEx ConverteStrParaIndicadorOpcional(bool &ok, const QString &s);
QString ConverteOrigemMercadoriaParaStr(TOrigemMercadoria v);
TOrigemMercadoria ConverteStrParaOrigemMercadoria(bool &ok, const QString &s);
QString ConverteCSOSNParaStr(TCSOSNIcms v);
TCSOSNIcms ConverteStrParaCSOSN(bool &ok, const QString &s);
QString ConverteCSTPISParaStr(TCSTPis v);
TCSTPis ConverteStrParaCSTPIS(bool &ok, const QString &s);
TCSTCofins ConverteStrParaCSTCOFINS(bool &ok, const QString &s);
TRegTribISSQN ConverteStrParaRegTribISSQN(bool &ok, const QString &s);
TindIncentivo ConverteStrParaIndIncentivo(bool &ok, const QString &s);
TtpIntegra ConverteStrParaTpIntegra(bool &ok, const QString &s);
QString ConverteModalParaStr(TModal v);
TModal ConverteStrParaModal(bool &ok, const QString &s);
TcSitNFe ConverteStrParaSituacaoNFe(bool &ok, const QString &s);
// Over the first 25 members (cstVazio to cst61) and cst20Part: written with the write table's
// codes, read with the read table's.
QString ConverteCSTICMSParaStr(TCSTIcms v);
TCSTIcms ConverteStrParaCSTICMS(bool &ok, const QString &s);

// Suffix of the Simples Nacional ICMS group of an item ("ICMSSN" + suffix).
QString CSOSNIcmsToGrupo(TCSOSNIcms v);

// Two-letter abbreviation of an IBGE state code; empty when the code is not a state's.
QString ConverteCodigoUFParaSigla(int codigo);
// IBGE code of a state's abbreviation (case and blanks ignored); 0 when it names no state.
int ConverteSiglaUFParaCodigo(const QString &sigla);

// Kinds of documents a distribution reply carries; the member names are matched as data.
#define ORV_SCHEMAS_DFE(X)                                                                         \
    X(resNFe)                                                                                      \
    X(resEvento)                                                                                   \
    X(procNFe)                                                                                     \
    X(procEventoNFe)                                                                               \
    X(resCTe)                                                                                      \
    X(procCTe)                                                                                     \
    X(procCTeOS)                                                                                   \
    X(procEventoCTe)                                                                               \
    X(resMDFe)                                                                                     \
    X(procMDFe)                                                                                    \
    X(procEventoMDFe)                                                                              \
    X(resBPe)                                                                                      \
    X(procBPe)                                                                                     \
    X(procEventoBPe)                                                                               \
    X(procGTVe)                                                                                    \
    X(procCTeSimp)

enum class TSchemaDFe : std::uint8_t {
#define ORV_SCHEMA_DFE_MEMBRO(nome) sch##nome,
    ORV_SCHEMAS_DFE(ORV_SCHEMA_DFE_MEMBRO)
#undef ORV_SCHEMA_DFE_MEMBRO
};

// The kind named by a schema attribute or schema file name ("resNFe_v1.01.xsd"); raises
// Exception "\"<sch + texto>\" não é um valor TSchemaDFe válido." for any other text.
TSchemaDFe ConverteStrParaSchemaDFe(const QString &s);

// Event codes (the same table as TipoEventoToStr) and literals (the member name without "tev";
// empty for the eleven members that have none).
QString ConverteTipoEventoParaCodigo(TTipoEventoDFe v);
QString ConverteTipoEventoParaLiteral(TTipoEventoDFe v);
// The NF-e reading of an event code (51 pairs; "110112" reads as the cancellation by
// substitution); unknown codes give ok false and tevNaoMapeado.
TTipoEventoDFe ConverteStrParaTpEventoNFe(bool &ok, const QString &s);

// Registry of event-code converters by document name, filled at start-up and only read after.
using TConversorTpEventoDFe = TTipoEventoDFe (*)(bool &ok, const QString &codigo);
struct TStrToTpEventoDFe
{
    TConversorTpEventoDFe Conversor = nullptr;
    QString NomeDFe; // upper-cased
};
// Adds the converter under the upper-cased name unless that name is registered already.
void RegistrarConversorTpEventoDFe(TConversorTpEventoDFe conversor, const QString &nomeDFe);
// The converter registered under the name (case ignored); tevNaoMapeado, with ok untouched, when
// none is.
TTipoEventoDFe ConverteStrParaTpEventoDFe(bool &ok, const QString &codigo, const QString &nomeDFe);
