#pragma once

// The CT-e family's own enumerations (CT-e, CT-e OS, GTV-e and simplified CT-e) and their
// conversions to and from the codes of the published layouts. Enumerations shared with the NF-e
// (environment, emission type, modal, ICMS CST, IBS/CBS codes ...) live in the document core.
//
// Four families:
// - list conversions (ConverteXParaStr / ConverteStrParaX) over the core's list pair: the code is
//   compared without regard to case, the last match wins, an unknown code gives ok false and the
//   first value; they never raise;
// - fixed tables (XToStr / StrToX) that compare exactly and raise EFisException for an unknown
//   code;
// - the single-purpose conversions of versions, models, services and schemas;
// - the CT-e reading of event codes, registered at start-up under "CTe".
//
// The reason of the delivery-failure event (TtpMotivo, codes "1" to "4") is the NF-e's
// enumeration with its conversions: one enumeration serves both documents.

#include "documents/core/FisConversao.h"
#include "documents/core/FisConversaoNFe.h"
#include "documents/core/FisDFeConversao.h"

#include <QString>
#include <cstdint>

enum class TVersaoCTe : std::uint8_t { ve200, ve300, ve400 };
enum class TModeloCTe : std::uint8_t { moCTe, moGTVe, moCTeOS, moCTeSimp };

// XML schemas of the CT-e family; the schema name is the member's name without "sch".
#define ORV_SCHEMAS_CTE(X)                                                                         \
    X(Erro)                                                                                        \
    X(CTe)                                                                                         \
    X(CTeOS)                                                                                       \
    X(GTVe)                                                                                        \
    X(cancCTe)                                                                                     \
    X(InutCTe)                                                                                     \
    X(EventoCTe)                                                                                   \
    X(CTeSimp)                                                                                     \
    X(consReciCTe)                                                                                 \
    X(consSitCTe)                                                                                  \
    X(consStatServCTe)                                                                             \
    X(consCad)                                                                                     \
    X(cteModalAereo)                                                                               \
    X(cteModalAquaviario)                                                                          \
    X(cteModalDutoviario)                                                                          \
    X(cteModalFerroviario)                                                                         \
    X(cteModalRodoviario)                                                                          \
    X(cteMultiModal)                                                                               \
    X(evEPECCTe)                                                                                   \
    X(evCancCTe)                                                                                   \
    X(evRegMultimodal)                                                                             \
    X(evCCeCTe)                                                                                    \
    X(distDFeInt)                                                                                  \
    X(cteModalRodoviarioOS)                                                                        \
    X(evPrestDesacordo)                                                                            \
    X(evGTV)                                                                                       \
    X(evCECTe)                                                                                     \
    X(evCancCECTe)                                                                                 \
    X(evCancPrestDesacordo)                                                                        \
    X(evIECTe)                                                                                     \
    X(evCancIECTe)                                                                                 \
    X(evVincPgto)                                                                                  \
    X(evCancVincPgto)

enum class TSchemaCTe : std::uint8_t {
#define ORV_SCHEMA_CTE_MEMBRO(nome) sch##nome,
    ORV_SCHEMAS_CTE(ORV_SCHEMA_CTE_MEMBRO)
#undef ORV_SCHEMA_CTE_MEMBRO
};

enum class TfisTamanhoPapel : std::uint8_t { tpA4, tpA4_2vias, tpA5 };
enum class TfiscteModeloNF : std::uint8_t { mnfModelo01, mnfModelo04 };
enum class TclassDuto : std::uint8_t { cdNenhum, cdGasoduto, cdMineroduto, cdOleoduto };
enum class TtpContratacao : std::uint8_t { tcNenhum, tcCodigo1, tcCodigo2, tcCodigo3 };

// Field enumerations.
enum class TforPag : std::uint8_t { fpPago, fpAPagar, fpOutros };
enum class TtpCTe : std::uint8_t {
    ctNormal,
    ctComplemento,
    ctAnulacao,
    ctSubstituto,
    ctGTVe,
    ctCTeSimp,
    ctSubstCTeSimp
};
enum class TtpServ : std::uint8_t {
    svNormal,
    svSubcontratacao,
    svRedespacho,
    svRedespIntermediario,
    svVincMultimodal,
    svTranspPessoas,
    svTranspValores,
    svExcessoBagagem,
    svGTV
};
enum class Tretira : std::uint8_t { rtSim, rtNao };
enum class Ttoma : std::uint8_t { tmRemetente, tmExpedidor, tmRecebedor, tmDestinatario, tmOutros };
enum class Tlota : std::uint8_t { ltNao, ltSim };
enum class Tdirec : std::uint8_t { drNorte, drLeste, drSul, drOeste };
enum class TtpTraf : std::uint8_t { trProprio, trMutuo, trRodoferroviario, trRodoviario };
enum class TFerrovia : std::uint8_t { fvOrigem, fvDestino };
enum class TtpPer : std::uint8_t {
    dpSemData,
    dpNaData,
    dpAteData,
    dpAPartirData,
    dpNoPeriodo,
    dpNaoInformado
};
enum class TtpHor : std::uint8_t {
    hrSemHora,
    hrNoHorario,
    hrAteHorario,
    hrAPartirHorario,
    hrNoIntervalo,
    hrNaoInformado
};
enum class TtpDocOutros : std::uint8_t { doDeclaracao, doDutoviario, doCFeSAT, doNFCe, doOutros };
enum class TtpDocAnterior : std::uint8_t {
    da00,
    da01,
    da02,
    da03,
    da04,
    da05,
    da06,
    da07,
    da08,
    da09,
    da10,
    da11,
    da12,
    da13,
    da99
};
enum class TtpPropVeiculo : std::uint8_t { ppProprio, ppTerceiro };
enum class TtpVeic : std::uint8_t { tvTracao, tvReboque };
enum class TindNegociavel : std::uint8_t { ngNaoNegociavel, ngNegociavel };
enum class TrespSeg : std::uint8_t {
    rsRemetente,
    rsExpedidor,
    rsRecebedor,
    rsDestinatario,
    rsEmitente,
    rsTomadorServico
};
enum class TcInfManu : std::uint8_t {
    im01,
    im02,
    im03,
    im04,
    im05,
    im06,
    im07,
    im08,
    im09,
    im10,
    im11,
    im12,
    im13,
    im14,
    im15,
    im99
};
enum class TuniAP : std::uint8_t { uaKG, uaKGBruto, uaLitros, uaTI, uaUnidades };
enum class TtpFretamento : std::uint8_t { ftNenhum, ftEventual, ftContinuo };
enum class TtpEspecie : std::uint8_t { esCedula, esCheque, esMoeda, esOutros };
enum class TtpNumerario : std::uint8_t { nuNacional, nuEstrangeiro };
enum class TtpCompGTVe : std::uint8_t {
    cgCustodia,
    cgEmbarque,
    cgTempoEspera,
    cgMalote,
    cgAdValorem,
    cgOutros
};
enum class TCRTCTe : std::uint8_t {
    crtNenhum,
    crtSimplesNacional,
    crtSimplesExcessoSublimite,
    crtRegimeNormal,
    crtSimplesMEI
};
enum class TtpPrest : std::uint8_t { ptTotal, ptParcial };

// Tax-authority services of the CT-e family; the name is the service's key in the services
// table (the two URL members have none).
enum class TServicoWebCTe : std::uint8_t {
    swRecepcao,
    swRetRecepcao,
    swCancelamento,
    swInutilizacao,
    swConsultaProtocolo,
    swStatusServico,
    swConsultaCadastro,
    swRecepcaoEvento,
    swRecepcaoEventoAN,
    swDistribuicaoDFe,
    swRecepcaoOS,
    swRecepcaoSinc,
    swRecepcaoGTVe,
    swURLQRCode,
    swURLConsulta,
    swRecepcaoSimp
};

// List conversions to a code (a value without a code gives the empty text).
QString ConverteForPagParaStr(TforPag v);
QString ConverteTpCTeParaStr(TtpCTe v);
QString ConverteTpServParaStr(TtpServ v);
QString ConverteRetiraParaStr(Tretira v);
QString ConverteTomaParaStr(Ttoma v);
QString ConverteLotaParaStr(Tlota v);
QString ConverteDirecParaStr(Tdirec v);
QString ConverteTpTrafParaStr(TtpTraf v);
QString ConverteTpPerParaStr(TtpPer v);
QString ConverteTpHorParaStr(TtpHor v);
QString ConverteTpDocOutrosParaStr(TtpDocOutros v);
QString ConverteTpDocAnteriorParaStr(TtpDocAnterior v);
QString ConverteTpPropVeiculoParaStr(TtpPropVeiculo v);
QString ConverteFerroviaParaStr(TFerrovia v);
QString ConverteIndNegociavelParaStr(TindNegociavel v);
QString ConverteTpVeicParaStr(TtpVeic v);
QString ConverteTpEspecieParaStr(TtpEspecie v);
QString ConverteRespSegParaStr(TrespSeg v);
QString ConverteCInfManuParaStr(TcInfManu v); // "1" ... "9", "99"; im10 ... im15 give ""
QString ConverteUniAPParaStr(TuniAP v);
QString ConverteTpFretamentoParaStr(TtpFretamento v);
QString ConverteTpCompGTVeParaStr(TtpCompGTVe v);
QString ConverteTpNumerarioParaStr(TtpNumerario v);
QString ConverteCRTCTeParaStr(TCRTCTe v);
QString ConverteTpPrestParaStr(TtpPrest v);
QString ConverteVersaoCTeParaStr(TVersaoCTe v);
QString ConverteModeloCTeParaStr(TModeloCTe v); // moCTeSimp writes "57" as moCTe
QString ConverteServicoCTeParaNome(TServicoWebCTe v);

// List conversions from a code.
TforPag ConverteStrParaForPag(bool &ok, const QString &s);
TtpCTe ConverteStrParaTpCTe(bool &ok, const QString &s);
TtpServ ConverteStrParaTpServ(bool &ok, const QString &s);
Tretira ConverteStrParaRetira(bool &ok, const QString &s);
Ttoma ConverteStrParaToma(bool &ok, const QString &s);
Tlota ConverteStrParaLota(bool &ok, const QString &s);
Tdirec ConverteStrParaDirec(bool &ok, const QString &s);
TtpTraf ConverteStrParaTpTraf(bool &ok, const QString &s);
TtpPer ConverteStrParaTpPer(bool &ok, const QString &s);
TtpHor ConverteStrParaTpHor(bool &ok, const QString &s);
TtpDocOutros ConverteStrParaTpDocOutros(bool &ok, const QString &s);
TtpDocAnterior ConverteStrParaTpDocAnterior(bool &ok, const QString &s);
TtpPropVeiculo ConverteStrParaTpPropVeiculo(bool &ok, const QString &s);
TFerrovia ConverteStrParaFerrovia(bool &ok, const QString &s);
TindNegociavel ConverteStrParaIndNegociavel(bool &ok, const QString &s);
TtpVeic ConverteStrParaTpVeic(bool &ok, const QString &s);
TtpEspecie ConverteStrParaTpEspecie(bool &ok, const QString &s);
TrespSeg ConverteStrParaRespSeg(bool &ok, const QString &s);
TcInfManu ConverteStrParaCInfManu(bool &ok, const QString &s); // "01" ... "15", "99"
TuniAP ConverteStrParaUniAP(bool &ok, const QString &s);
TtpFretamento ConverteStrParaTpFretamento(bool &ok, const QString &s);
TtpCompGTVe ConverteStrParaTpCompGTVe(bool &ok, const QString &s);
TtpNumerario ConverteStrParaTpNumerario(bool &ok, const QString &s);
TCRTCTe ConverteStrParaCRTCTe(bool &ok, const QString &s);
TtpPrest ConverteStrParaTpPrest(bool &ok, const QString &s);
TVersaoCTe ConverteStrParaVersaoCTe(bool &ok, const QString &s);
TModeloCTe ConverteStrParaModeloCTe(bool &ok, const QString &s); // "57", "64", "67"
TServicoWebCTe ConverteNomeParaServicoCTe(bool &ok, const QString &s);

// Fixed tables: exact comparison; an unknown code raises EFisException
// "Valor string inválido para <enumeração>: <texto>".
QString ModeloNFToStr(TfiscteModeloNF v);
TfiscteModeloNF StrToModeloNF(const QString &s);
QString ClassDutoToStr(TclassDuto v);
TclassDuto StrToClassDuto(const QString &s);
QString TpContratacaoToStr(TtpContratacao v);
TtpContratacao StrToTpContratacao(const QString &s);

// 2, 3 and 4 give their version with ok true; any other number ok false and ve200.
TVersaoCTe ConverteNumeroParaVersaoCTe(bool &ok, double numero);
// 2, 3 or 4; 0 outside the three versions.
double ConverteVersaoCTeParaNumero(TVersaoCTe v);
// The schema that validates the service's message (schErro for the URL members).
TSchemaCTe ConverteServicoCTeParaSchema(TServicoWebCTe v);
QString ConverteSchemaCTeParaStr(TSchemaCTe v);
// The CT-e namespace URI of the published layout (every kind and its wrappers).
QString NamespaceCTe();
// "CTe", "GTVe", "CTeOS" or "CTeSimp": names the document in sections, files and the root.
QString ConverteModeloCTeParaPrefixo(TModeloCTe v);
// versaoModal of infModal: empty beyond the six modals, else the layout version's text.
QString ObterVersaoModal(TVersaoCTe versao, TModal modal);
// The seventeen CT-e event codes; "-99999" reads as tevNaoMapeado with ok true, any other
// unknown code as tevNaoMapeado with ok false.
TTipoEventoDFe ConverteStrParaTipoEventoCTe(bool &ok, const QString &s);

// Start-up registration of the library: the CT-e event-code converter under "CTe" (a converter
// registered first under that name is kept).
void RegistrarDocumentosCTe();
