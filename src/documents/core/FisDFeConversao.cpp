/*
 * Converts the enumerations of fiscal documents to and from their text codes by handing each call
 * to a lookup table and a shared helper. Writing goes through Codigo, which takes a member and
 * gives its code. Reading comes in two forms over the same tables: Procura reports a hit or miss
 * as a bool, while Converte returns the member and raises for an unknown code. The functions here
 * keep no state, so what a conversion accepts or produces is decided by the table named in its
 * body. ICMS is the one type that reads and writes through different tables.
 */
#include "documents/core/FisDFeConversao.h"

#include "documents/core/FisDFeTabelas.h"
#include "documents/core/fis/EFisException.h"

using namespace fis_tabelas;

// Central place for the error raised on an unreadable code, so the message has one wording
// whatever the enumeration. It never returns normally: control leaves by the exception, and a
// caller needs no fallback value after it.
void fis_tabelas::ValorInvalido(const char *enumeracao, const QString &s)
{
    // The rejected text is appended unchanged, so a stray space or wrong letter case shows up in
    // the message. For TModal and the text 7x it reads: Valor string inválido para TModal: 7x. The
    // enumeration name is taken as Latin-1, which suits plain ASCII type names.
    throw EFisException(QStringLiteral("Valor string inválido para ") +
                        QLatin1StringView(enumeracao) + QStringLiteral(": ") + s);
}

QString TipoAmbienteToStr(TFisTipoAmbiente v)
{
    return Codigo(kTipoAmbiente, v);
}
QString TipoImpressaoToStr(TFisTipoImpressao v)
{
    return Codigo(kTipoImpressao, v);
}
QString ProcessoEmissaoToStr(TFisProcessoEmissao v)
{
    return Codigo(kProcessoEmissao, v);
}
QString TpNFToStr(TtpNF v)
{
    return Codigo(kTpNF, v);
}
QString IndIEDestToStr(TindIEDest v)
{
    return Codigo(kIndIEDest, v);
}
QString IndicadorToStr(TIndicador v)
{
    return Codigo(kIndicador, v);
}
QString IndicadorExToStr(TIndicadorEx v)
{
    return Codigo(kIndicadorEx, v);
}
QString OrigemMercadoriaToStr(TOrigemMercadoria v)
{
    return Codigo(kOrigemMercadoria, v);
}
QString CSOSNIcmsToStr(TCSOSNIcms v)
{
    return Codigo(kCSOSNIcms, v);
}
QString CSTPisToStr(TCSTPis v)
{
    return Codigo(kCSTPisCofins, v);
}
// Shares its table with CSTPisToStr. This works because TCSTPis and TCSTCofins list the same codes
// in the same order: pis49 and cof49 both have ordinal 9. Adding a member to one enumeration alone
// would shift the other's codes.
QString CSTCofinsToStr(TCSTCofins v)
{
    return Codigo(kCSTPisCofins, v);
}
QString RegTribISSQNToStr(TRegTribISSQN v)
{
    return Codigo(kRegTribISSQN, v);
}
QString IndIncentivoToStr(TindIncentivo v)
{
    return Codigo(kIndIncentivo, v);
}
QString TpIntegraToStr(TtpIntegra v)
{
    return Codigo(kTpIntegra, v);
}
QString ModalToStr(TModal v)
{
    return Codigo(kModal, v);
}
QString TipoRodadoToStr(TTipoRodado v)
{
    return Codigo(kTipoRodado, v);
}
QString TipoCarroceriaToStr(TTipoCarroceria v)
{
    return Codigo(kTipoCarroceria, v);
}
QString UnidTranspToStr(TUnidTransp v)
{
    return Codigo(kUnidTransp, v);
}
QString UnidCargaToStr(TUnidCarga v)
{
    return Codigo(kUnidCarga, v);
}
QString TpPropToStr(TtpProp v)
{
    return Codigo(kTpProp, v);
}
QString UnidMedToStr(TUnidMed v)
{
    return Codigo(kUnidMed, v);
}
QString TipoNavegacaoToStr(TTipoNavegacao v)
{
    return Codigo(kTipoNavegacao, v);
}
QString TpEnteGovToStr(TtpEnteGov v)
{
    return Codigo(kTpEnteGov, v);
}
QString TpOperGovToStr(TtpOperGov v)
{
    return Codigo(kTpOperGov, v);
}
QString CSTIBSCBSToStr(TCSTIBSCBS v)
{
    return Codigo(kCSTIBSCBS, v);
}
QString CCredPresToStr(TcCredPres v)
{
    return Codigo(kCCredPres, v);
}
QString IndAceitacaoToStr(TIndAceitacao v)
{
    return Codigo(kIndAceitacao, v);
}
QString TpALCZFMCBSToStr(TtpALCZFMCBS v)
{
    return Codigo(kTpALCZFMCBS, v);
}
// Uses the write table, while both reading functions for this type use the read table. Text
// produced here therefore need not be the text that reads back as the same member, and a new ICMS
// member has to be considered in both tables.
QString CSTIcmsToStr(TCSTIcms v)
{
    return Codigo(kCSTIcmsEscrita, v);
}
// Writing is unambiguous even though some codes are shared: tevEncerramento and
// tevCancelamentoPorSubstituicao both stand for 110112. The reverse step needs the document kind.
QString TipoEventoToStr(TTipoEventoDFe v)
{
    return Codigo(kTipoEvento, v);
}

// Functions of this group report an unknown code through the result instead of an exception, for
// callers that expect foreign or optional values. Test the result before using v; the member type
// is deduced from that argument, so no type name is spelled out.
bool TryStrToTipoImpressao(const QString &s, TFisTipoImpressao &v)
{
    return Procura(kTipoImpressao, s, v);
}
bool TryStrToTipoEmissao(const QString &s, TFisTipoEmissao &v)
{
    return Procura(kTipoEmissao, s, v);
}
bool TryStrToTipoAmbiente(const QString &s, TFisTipoAmbiente &v)
{
    return Procura(kTipoAmbiente, s, v);
}
bool TryStrToProcessoEmissao(const QString &s, TFisProcessoEmissao &v)
{
    return Procura(kProcessoEmissao, s, v);
}
bool TryStrToModal(const QString &s, TModal &v)
{
    return Procura(kModal, s, v);
}
bool TryStrToIndicador(const QString &s, TIndicador &v)
{
    return Procura(kIndicador, s, v);
}
bool TryStrToIndicadorEx(const QString &s, TIndicadorEx &v)
{
    return Procura(kIndicadorEx, s, v);
}
// Searches the read table, the same one as StrToCSTIcms, so both accept the same codes.
bool TryStrToCSTIcms(const QString &s, TCSTIcms &v)
{
    return Procura(kCSTIcmsLeitura, s, v);
}
bool TryStrToTipoRodado(const QString &s, TTipoRodado &v)
{
    return Procura(kTipoRodado, s, v);
}
bool TryStrToTipoCarroceria(const QString &s, TTipoCarroceria &v)
{
    return Procura(kTipoCarroceria, s, v);
}
bool TryStrToUnidTransp(const QString &s, TUnidTransp &v)
{
    return Procura(kUnidTransp, s, v);
}
bool TryStrToUnidCarga(const QString &s, TUnidCarga &v)
{
    return Procura(kUnidCarga, s, v);
}
bool TryStrToTpProp(const QString &s, TtpProp &v)
{
    return Procura(kTpProp, s, v);
}
bool TryStrToTipoNavegacao(const QString &s, TTipoNavegacao &v)
{
    return Procura(kTipoNavegacao, s, v);
}
bool TryStrToIndIEDest(const QString &s, TindIEDest &v)
{
    return Procura(kIndIEDest, s, v);
}
bool TryStrToTpEnteGov(const QString &s, TtpEnteGov &v)
{
    return Procura(kTpEnteGov, s, v);
}
bool TryStrToTpOperGov(const QString &s, TtpOperGov &v)
{
    return Procura(kTpOperGov, s, v);
}
bool TryStrToCSTIBSCBS(const QString &s, TCSTIBSCBS &v)
{
    return Procura(kCSTIBSCBS, s, v);
}
bool TryStrToCCredPres(const QString &s, TcCredPres &v)
{
    return Procura(kCCredPres, s, v);
}
bool TryStrToIndAceitacao(const QString &s, TIndAceitacao &v)
{
    return Procura(kIndAceitacao, s, v);
}
bool TryStrToTpALCZFMCBS(const QString &s, TtpALCZFMCBS &v)
{
    return Procura(kTpALCZFMCBS, s, v);
}

// Functions of this group suit codes that must be valid, since a miss ends in EFisException. The
// enumeration is named twice on purpose: as template argument, because C++ cannot deduce a type
// from the return value alone, and as text for the error message. Keep the two equal when copying
// a line.
TFisTipoAmbiente StrToTipoAmbiente(const QString &s)
{
    return Converte<TFisTipoAmbiente>(kTipoAmbiente, s, "TFisTipoAmbiente");
}
TFisTipoEmissao StrToTipoEmissao(const QString &s)
{
    return Converte<TFisTipoEmissao>(kTipoEmissao, s, "TFisTipoEmissao");
}
TFisTipoImpressao StrToTipoImpressao(const QString &s)
{
    return Converte<TFisTipoImpressao>(kTipoImpressao, s, "TFisTipoImpressao");
}
TFisProcessoEmissao StrToProcessoEmissao(const QString &s)
{
    return Converte<TFisProcessoEmissao>(kProcessoEmissao, s, "TFisProcessoEmissao");
}
TindIEDest StrToIndIEDest(const QString &s)
{
    return Converte<TindIEDest>(kIndIEDest, s, "TindIEDest");
}
TIndicador StrToIndicador(const QString &s)
{
    return Converte<TIndicador>(kIndicador, s, "TIndicador");
}
TIndicadorEx StrToIndicadorEx(const QString &s)
{
    return Converte<TIndicadorEx>(kIndicadorEx, s, "TIndicadorEx");
}
TModal StrToModal(const QString &s)
{
    return Converte<TModal>(kModal, s, "TModal");
}
TTipoRodado StrToTipoRodado(const QString &s)
{
    return Converte<TTipoRodado>(kTipoRodado, s, "TTipoRodado");
}
TTipoCarroceria StrToTipoCarroceria(const QString &s)
{
    return Converte<TTipoCarroceria>(kTipoCarroceria, s, "TTipoCarroceria");
}
TUnidTransp StrToUnidTransp(const QString &s)
{
    return Converte<TUnidTransp>(kUnidTransp, s, "TUnidTransp");
}
TUnidCarga StrToUnidCarga(const QString &s)
{
    return Converte<TUnidCarga>(kUnidCarga, s, "TUnidCarga");
}
TtpProp StrToTpProp(const QString &s)
{
    return Converte<TtpProp>(kTpProp, s, "TtpProp");
}
TTipoNavegacao StrToTipoNavegacao(const QString &s)
{
    return Converte<TTipoNavegacao>(kTipoNavegacao, s, "TTipoNavegacao");
}
TtpEnteGov StrToTpEnteGov(const QString &s)
{
    return Converte<TtpEnteGov>(kTpEnteGov, s, "TtpEnteGov");
}
TtpOperGov StrToTpOperGov(const QString &s)
{
    return Converte<TtpOperGov>(kTpOperGov, s, "TtpOperGov");
}
TCSTIBSCBS StrToCSTIBSCBS(const QString &s)
{
    return Converte<TCSTIBSCBS>(kCSTIBSCBS, s, "TCSTIBSCBS");
}
TcCredPres StrToCCredPres(const QString &s)
{
    return Converte<TcCredPres>(kCCredPres, s, "TcCredPres");
}
TIndAceitacao StrToIndAceitacao(const QString &s)
{
    return Converte<TIndAceitacao>(kIndAceitacao, s, "TIndAceitacao");
}
TtpALCZFMCBS StrToTpALCZFMCBS(const QString &s)
{
    return Converte<TtpALCZFMCBS>(kTpALCZFMCBS, s, "TtpALCZFMCBS");
}
// Reads through the read table, which has the pseudo codes for the special groups, and not through
// the table behind CSTIcmsToStr.
TCSTIcms StrToCSTIcms(const QString &s)
{
    return Converte<TCSTIcms>(kCSTIcmsLeitura, s, "TCSTIcms");
}
