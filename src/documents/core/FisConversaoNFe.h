/*
 * Maps the coded values of NF-e and NFC-e documents to enums and back to text, so that readers,
 * writers and the DANFE work with typed members instead of raw strings. A code read from a
 * document enters through a text-to-enum function and leaves through its counterpart, while
 * separate one-way functions produce the printed descriptions. Services and schemas come from two
 * X-macro lists, from which their enums are generated. An enumerator's underlying value is its
 * position in the declaration or an explicit 255, and it often differs from the number in its
 * name, so a cast cannot replace a conversion. The registration function declared at the end has
 * to run before documents are read.
 */
#pragma once

// NF-e and NFC-e conversions: document model, layout and QR-code versions, web services and
// schemas, the field codes of the NF-e layout and the texts the DANFE prints for some of them.
// List-style and table-style rules as in FisConversao.h and FisDFeConversao.h.

#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeConversao.h"

#include <QString>
#include <cstdint>

// Zero-based positions, not the model numbers written in a document: moNFe is 0 and moNFCe is 1.
// Going through the conversions keeps that difference out of the callers.
enum class TfisModeloDF : std::uint8_t { moNFe, moNFCe };
// Declared in ascending version order, so relational operators compare versions correctly: ve310 <
// ve400 holds. A new version has to be inserted in its place in the sequence to keep such
// comparisons true.
enum class TfisVersaoDF : std::uint8_t { ve200, ve300, ve310, ve400 };
// Also ascending, with veqr000 at 0, so a value-initialised variable holds veqr000. Only a
// conversion to a number is declared for this type, none back from a number or text.
enum class TfisVersaoQrCode : std::uint8_t { veqr000, veqr100, veqr200, veqr300 };

// NF-e web services with their keys in the web-service address file. The last three name
// address entries read by their literal keys; the conversions do not list them.
#define ORV_SERVICOS_NFE(X)                                                                        \
    X(Recepcao, "NfeRecepcao")                                                                     \
    X(RetRecepcao, "NfeRetRecepcao")                                                               \
    X(Cancelamento, "NfeCancelamento")                                                             \
    X(Inutilizacao, "NfeInutilizacao")                                                             \
    X(ConsultaProtocolo, "NfeConsultaProtocolo")                                                   \
    X(StatusServico, "NfeStatusServico")                                                           \
    X(ConsultaCadastro, "NfeConsultaCadastro")                                                     \
    X(RecepcaoEvento1, "RecepcaoEvento")                                                           \
    X(RecepcaoEvento2, "RecepcaoEvento")                                                           \
    X(RecepcaoEventoAN, "RecepcaoEvento")                                                          \
    X(ConsultaDest, "NfeConsultaDest")                                                             \
    X(DownloadNF, "NfeDownloadNF")                                                                 \
    X(Autorizacao, "NfeAutorizacao")                                                               \
    X(RetAutorizacao, "NfeRetAutorizacao")                                                         \
    X(AdministrarCSC, "AdministrarCSCNFCe")                                                        \
    X(DistribuicaoDFe, "NFeDistribuicaoDFe")                                                       \
    X(EventoEPEC, "EventoEPEC")                                                                    \
    X(URLQRCode, "URL-QRCode")                                                                     \
    X(URLConsultaNFe, "URL-ConsultaNFe")                                                           \
    X(URLConsultaNFCe, "URL-ConsultaNFCe")

// Values follow the order of the list, from snRecepcao = 0 to snURLConsultaNFCe = 19. Inserting an
// entry in the middle shifts every later value, which matters wherever the number itself is stored
// or used as an index.
enum class TServicoNFe : std::uint8_t {
// Keeps the first argument and ignores the key, so X(Recepcao, "NfeRecepcao") becomes snRecepcao
// followed by a comma. The helper is undefined right after use, but the list macro stays defined,
// so an includer can expand the same list with another helper and stay in step with the enum.
#define ORV_SERVICO_NFE_MEMBRO(nome, chave) sn##nome,
    ORV_SERVICOS_NFE(ORV_SERVICO_NFE_MEMBRO)
#undef ORV_SERVICO_NFE_MEMBRO
};

// Schemas of NF-e messages and events; the schema's base name is the member name without "sch".
#define ORV_SCHEMAS_NFE(X)                                                                         \
    X(Erro)                                                                                        \
    X(Nfe)                                                                                         \
    X(cancNFe)                                                                                     \
    X(InutNFe)                                                                                     \
    X(EnvCCe)                                                                                      \
    X(EnvEventoCancNFe)                                                                            \
    X(EnvConfRecebto)                                                                              \
    X(EnvEPEC)                                                                                     \
    X(consReciNFe)                                                                                 \
    X(consSitNFe)                                                                                  \
    X(consStatServ)                                                                                \
    X(consCad)                                                                                     \
    X(envEvento)                                                                                   \
    X(consNFeDest)                                                                                 \
    X(downloadNFe)                                                                                 \
    X(retEnviNFe)                                                                                  \
    X(admCscNFCe)                                                                                  \
    X(distDFeInt)                                                                                  \
    X(eventoEPEC)                                                                                  \
    X(CancSubst)                                                                                   \
    X(PedProrrog1)                                                                                 \
    X(PedProrrog2)                                                                                 \
    X(CanPedProrrog1)                                                                              \
    X(CanPedProrrog2)                                                                              \
    X(ManifDestConfirmacao)                                                                        \
    X(ManifDestCiencia)                                                                            \
    X(ManifDestDesconhecimento)                                                                    \
    X(ManifDestOperNaoRealizada)                                                                   \
    X(CompEntrega)                                                                                 \
    X(CancCompEntrega)                                                                             \
    X(AtorInteressadoNFe)                                                                          \
    X(InsucessoEntregaNFe)                                                                         \
    X(CancInsucessoEntregaNFe)                                                                     \
    X(ConcFinanceira)                                                                              \
    X(CancConcFinanceira)                                                                          \
    X(CancGenerico)                                                                                \
    X(PagIntegLibCredPresAdq)                                                                      \
    X(ImporALCZFM)                                                                                 \
    X(PerecPerdaRouboFurtoTranspContratFornec)                                                     \
    X(FornecNaoRealizPagAntec)                                                                     \
    X(SolicApropCredPres)                                                                          \
    X(DestItemConsPessoal)                                                                         \
    X(PerecPerdaRouboFurtoTranspContratAqu)                                                        \
    X(AceiteDebitoApuracaoNotaCredito)                                                             \
    X(ImobilizacaoItem)                                                                            \
    X(SolicApropCredCombustivel)                                                                   \
    X(SolicApropCredBensServicos)                                                                  \
    X(ManifPedTransfCredIBSSucessao)                                                               \
    X(ManifPedTransfCredCBSSucessao)                                                               \
    X(AtualizacaoDataPrevisaoEntrega)

// schErro comes first and is therefore the value of a value-initialised variable. Some entries
// differ only slightly, such as schEnvEPEC and scheventoEPEC, yet they are separate members with
// separate names.
enum class TSchemaNFe : std::uint8_t {
// Pastes the entry unchanged behind the prefix, so X(cancNFe) gives schcancNFe. Upper and lower
// case in the list are part of the schema name: tidying the spelling of an entry would alter the
// name as well as the member.
#define ORV_SCHEMA_NFE_MEMBRO(nome) sch##nome,
    ORV_SCHEMAS_NFE(ORV_SCHEMA_NFE_MEMBRO)
#undef ORV_SCHEMA_NFE_MEMBRO
};

// Options of the DANFE and of the NF-e configuration (no conversions).
enum class TfisPercentualTributos : std::uint8_t { ptValorProdutos, ptValorNF, ptPersonalizado };
// Here the zero value is idaiSempre, whereas the zero values of TForcarGeracaoTag and
// TfisInformacoesDePagamento are their "Nunca" members. An option left value-initialised therefore
// means opposite things in these types, so set it explicitly.
enum class TfisImprimeDescAcrescItem : std::uint8_t { idaiSempre, idaiNunca, idaiComValor };
enum class TImprimirUnidQtdeValor : std::uint8_t {
    iuComercial,
    iuTributavel,
    iuComercialETributavel
};
// The two middle members each select one environment, production or homologation, so a test for
// whether the tag is forced needs the current environment as well as this option.
enum class TForcarGeracaoTag : std::uint8_t {
    fgtNunca,
    fgtSomenteProducao,
    fgtSomenteHomologacao,
    fgtSempre
};
enum class TfisInformacoesDePagamento : std::uint8_t { eipNunca, eipAdicionais, eipQuadro };

QString ConverteModeloDFParaStr(TfisModeloDF v);
// The flag is a non-const reference, so callers must pass a bool variable, not a literal. When one
// variable serves several conversions in a row, test it after each call, because a later call can
// overwrite an earlier result.
TfisModeloDF ConverteStrParaModeloDF(bool &ok, const QString &s);
// One-way conversion: no function here turns a prefix back into a model, so keep the enum value if
// the model is needed later.
QString ConverteModeloDFParaPrefixo(TfisModeloDF v);
QString ConverteVersaoDFParaStr(TfisVersaoDF v);
double ConverteVersaoDFParaNumero(TfisVersaoDF v);
// Takes a binary double, in which 3.10 has no exact representation while 2.00, 3.00 and 4.00 do.
// Pass a value parsed or written directly as the version, not one built up by arithmetic, since a
// tiny rounding difference could stop it from equalling 3.10.
TfisVersaoDF ConverteNumeroParaVersaoDF(bool &ok, double numero);
double ConverteVersaoQrCodeParaNumero(TfisVersaoQrCode v);
QString ConverteServicoNFeParaNome(TServicoNFe v);
// Three list entries, RecepcaoEvento1, RecepcaoEvento2 and RecepcaoEventoAN, carry the same key
// "RecepcaoEvento". That text alone cannot tell them apart, so code that depends on which of the
// three is meant must keep the enumerator instead of rebuilding it from the name.
TServicoNFe ConverteNomeParaServicoNFe(bool &ok, const QString &s);
// Needed because the two lists do not line up by position: snStatusServico is 5, but the schema
// with value 5 is schEnvEventoCancNFe, and schconsStatServ is 10. Casting a service to a schema
// would pick an unrelated message.
TSchemaNFe ConverteServicoNFeParaSchema(TServicoNFe v);
QString ConverteSchemaNFeParaNome(TSchemaNFe v);
QString ConverteSchemaEventoParaNome(TSchemaNFe v);

// Field codes of the NF-e layout.
enum class TfisIndicadorPagamento : std::uint8_t { indPag0, indPag1, indPag2, indPagNenhum };
QString IndicadorPagamentoToStr(TfisIndicadorPagamento v);
// Has no success flag, unlike the conversions that take ok, so a caller has no separate bool to
// test after this call.
TfisIndicadorPagamento StrToIndicadorPagamento(const QString &s);
QString ConverteIndicadorPagamentoParaStr(TfisIndicadorPagamento v);

// Values run one behind the names: finNFe1 is 0 and finNFe6 is 5. The same shift applies to
// TidDest, where idDest1 is 0.
enum class TfinNFe : std::uint8_t { finNFe1, finNFe2, finNFe3, finNFe4, finNFe5, finNFe6 };
QString ConverteFinNFeParaStr(TfinNFe v);
TfinNFe ConverteStrParaFinNFe(bool &ok, const QString &s);

enum class TidDest : std::uint8_t { idDest1, idDest2, idDest3 };
QString ConverteIdDestParaStr(TidDest v);
TidDest ConverteStrParaIdDest(bool &ok, const QString &s);

enum class TindFinal : std::uint8_t { indFinal0, indFinal1 };
QString ConverteIndFinalParaStr(TindFinal v);
TindFinal ConverteStrParaIndFinal(bool &ok, const QString &s);

// Names and values agree from indPres0 to indPres5, then part: indPres9 has the value 6. A cast
// would look right in tests that use only the lower codes and fail on the last one.
enum class TindPres : std::uint8_t {
    indPres0,
    indPres1,
    indPres2,
    indPres3,
    indPres4,
    indPres5,
    indPres9
};
QString ConverteIndPresParaStr(TindPres v);
TindPres ConverteStrParaIndPres(bool &ok, const QString &s);

// The "Nenhum" member is first, so a value-initialised field starts as not informed. That pushes
// the real codes up by one: indIntermed0 is 1 and indIntermed1 is 2, so a test against zero
// detects absence, not code 0.
enum class TindIntermed : std::uint8_t { indIntermedNenhum, indIntermed0, indIntermed1 };
QString ConverteIndIntermedParaStr(TindIntermed v);
TindIntermed ConverteStrParaIndIntermed(bool &ok, const QString &s);

// With the "Nenhum" member at 0, the values happen to match the numbers in the names, tpNFDebito08
// being 8. The two-digit form still matters, since a plain number printed from the value would
// lose its leading zero.
enum class TtpNFDebito : std::uint8_t {
    tpNFDebitoNenhum,
    tpNFDebito01,
    tpNFDebito02,
    tpNFDebito03,
    tpNFDebito04,
    tpNFDebito05,
    tpNFDebito06,
    tpNFDebito07,
    tpNFDebito08
};
QString TpNFDebitoToStr(TtpNFDebito v);
TtpNFDebito StrToTpNFDebito(const QString &s);

// A separate scoped type from TtpNFDebito although both use similar two-digit names, so the
// compiler rejects passing a debit code where a credit code is expected.
enum class TtpNFCredito : std::uint8_t {
    tpNFCreditoNenhum,
    tpNFCredito01,
    tpNFCredito02,
    tpNFCredito03,
    tpNFCredito04,
    tpNFCredito05,
    tpNFCredito06
};
QString TpNFCreditoToStr(TtpNFCredito v);
TtpNFCredito StrToTpNFCredito(const QString &s);

enum class TmodRefECF : std::uint8_t { modRefECFNenhum, modRefECF2B, modRefECF2C, modRefECF2D };
QString ConverteModeloECFParaStr(TmodRefECF v);
TmodRefECF ConverteStrParaModeloECF(bool &ok, const QString &s);

// The sequence jumps from indProc4 to indProc9, whose value is 5. A new code placed between them
// would change that value.
enum class TindProc : std::uint8_t { indProc0, indProc1, indProc2, indProc3, indProc4, indProc9 };
QString ConverteIndProcParaStr(TindProc v);
TindProc ConverteStrParaIndProc(bool &ok, const QString &s);

// The numbers in the names have gaps, so values bear no fixed offset to them: tpAto08 is 1,
// tpAto10 is 2 and tpAto15 is 5.
enum class TtpAto : std::uint8_t { tpAtoNenhum, tpAto08, tpAto10, tpAto12, tpAto14, tpAto15 };
QString ConverteTpAtoParaStr(TtpAto v);
TtpAto ConverteStrParaTpAto(bool &ok, const QString &s);

enum class TCRT : std::uint8_t { crt1, crt2, crt3, crt4 };
QString ConverteCRTParaStr(TCRT v);
TCRT ConverteStrParaCRT(bool &ok, const QString &s);

// Declared in reverse: indTot1 has the value 0 and indTot0 has the value 1. A value-initialised
// item therefore starts as indTot1, and a cast to or from an integer would invert the meaning.
// Reordering the members would silently change that default.
enum class TindTot : std::uint8_t { indTot1, indTot0 };
QString ConverteIndTotParaStr(TindTot v);
TindTot ConverteStrParaIndTot(bool &ok, const QString &s);

// "Nenhum" is last here, so a value-initialised field is indEscalaS, not the absent state. Code
// that creates an item has to assign indEscalaNenhum itself when the field is not informed.
enum class TindEscala : std::uint8_t { indEscalaS, indEscalaN, indEscalaNenhum };
QString ConverteIndEscalaParaStr(TindEscala v);
TindEscala ConverteStrParaIndEscala(bool &ok, const QString &s);

// Code 0 is a real member distinct from absence: tpCredPresIBSZFMNenhum is 0 and tpCredPresIBSZFM0
// is 1, so each numbered member sits one above its name.
enum class TTpCredPresIBSZFM : std::uint8_t {
    tpCredPresIBSZFMNenhum,
    tpCredPresIBSZFM0,
    tpCredPresIBSZFM1,
    tpCredPresIBSZFM2,
    tpCredPresIBSZFM3,
    tpCredPresIBSZFM4
};
QString TpCredPresIBSZFMToStr(TTpCredPresIBSZFM v);
TTpCredPresIBSZFM StrToTpCredPresIBSZFM(const QString &s);

enum class TtpGuia : std::uint8_t {
    tpGuiaNenhum,
    tpGuia1,
    tpGuia2,
    tpGuia3,
    tpGuia4,
    tpGuia5,
    tpGuia6,
    tpGuia7
};
QString TpGuiaToStr(TtpGuia v);
TtpGuia StrToTpGuia(const QString &s);

// Each value is one less than the number in its name, from tpViaTransp1 = 0 to tpViaTransp13 = 12.
// The codes grow from one digit to two, so the text has no fixed width to rely on.
enum class TtpViaTransp : std::uint8_t {
    tpViaTransp1,
    tpViaTransp2,
    tpViaTransp3,
    tpViaTransp4,
    tpViaTransp5,
    tpViaTransp6,
    tpViaTransp7,
    tpViaTransp8,
    tpViaTransp9,
    tpViaTransp10,
    tpViaTransp11,
    tpViaTransp12,
    tpViaTransp13
};
QString ConverteTpViaTranspParaStr(TtpViaTransp v);
TtpViaTransp ConverteStrParaTpViaTransp(bool &ok, const QString &s);

enum class TtpIntermedio : std::uint8_t { tpIntermedio1, tpIntermedio2, tpIntermedio3 };
QString ConverteTpIntermedioParaStr(TtpIntermedio v);
TtpIntermedio ConverteStrParaTpIntermedio(bool &ok, const QString &s);

// tpOp0 stands last with the value 3, while tpOp1 is 0. A value-initialised field is therefore
// tpOp1, and code 0 must be assigned by name.
enum class TtpOp : std::uint8_t { tpOp1, tpOp2, tpOp3, tpOp0 };
QString ConverteTpOpParaStr(TtpOp v);
TtpOp ConverteStrParaTpOp(bool &ok, const QString &s);

enum class TcondVeic : std::uint8_t { condVeic1, condVeic2, condVeic3 };
QString ConverteCondVeicParaStr(TcondVeic v);
TcondVeic ConverteStrParaCondVeic(bool &ok, const QString &s);

enum class TtpArma : std::uint8_t { tpArma0, tpArma1 };
QString ConverteTpArmaParaStr(TtpArma v);
TtpArma ConverteStrParaTpArma(bool &ok, const QString &s);

enum class TindImport : std::uint8_t { indImport0, indImport1 };
QString ConverteIndImportParaStr(TindImport v);
TindImport ConverteStrParaIndImport(bool &ok, const QString &s);

enum class TmodBC : std::uint8_t { modBC0, modBC1, modBC2, modBC3, modBCNenhum };
QString ConverteModBCParaStr(TmodBC v);
TmodBC ConverteStrParaModBC(bool &ok, const QString &s);

// The absent state is fixed at 255, the largest value the byte can hold, and values 7 to 254 have
// no member. New codes can be added after modBCST6 without moving it. Value initialisation gives
// modBCST0, not the absent state, and a loop up to modBCSTNenhum would run through numbers that
// name nothing.
enum class TmodBCST : std::uint8_t {
    modBCST0,
    modBCST1,
    modBCST2,
    modBCST3,
    modBCST4,
    modBCST5,
    modBCST6,
    modBCSTNenhum = 255
};
QString ConverteModBCSTParaStr(TmodBCST v);
TmodBCST ConverteStrParaModBCST(bool &ok, const QString &s);

// Consecutive up to motDesICMS12, which is 11, then motDesICMS16 is 12 and motDesICMS90 is 13. As
// with TmodBCST, absence is 255 and has to be assigned explicitly, because zero is motDesICMS1.
enum class TmotDesICMS : std::uint8_t {
    motDesICMS1,
    motDesICMS2,
    motDesICMS3,
    motDesICMS4,
    motDesICMS5,
    motDesICMS6,
    motDesICMS7,
    motDesICMS8,
    motDesICMS9,
    motDesICMS10,
    motDesICMS11,
    motDesICMS12,
    motDesICMS16,
    motDesICMS90,
    motDesICMSNenhum = 255
};
QString ConverteMotDesICMSParaStr(TmotDesICMS v);
TmotDesICMS ConverteStrParaMotDesICMS(bool &ok, const QString &s);

enum class TmotRedAdRem : std::uint8_t { motRedAdRem1, motRedAdRem9 };
QString ConverteMotRedAdRemParaStr(TmotRedAdRem v);
TmotRedAdRem ConverteStrParaMotRedAdRem(bool &ok, const QString &s);

// Not in numeric order: ipi00, ipi49, ipi50 and ipi99 take 0 to 3, and ipi01 follows with 4.
// Relational comparisons are therefore misleading, since ipi01 < ipi50 is false. Test a group of
// codes by naming its members.
enum class TCSTIpi : std::uint8_t {
    ipi00,
    ipi49,
    ipi50,
    ipi99,
    ipi01,
    ipi02,
    ipi03,
    ipi04,
    ipi05,
    ipi51,
    ipi52,
    ipi53,
    ipi54,
    ipi55
};
QString ConverteCSTIPIParaStr(TCSTIpi v);
TCSTIpi ConverteStrParaCSTIPI(bool &ok, const QString &s);

// Three states, so that an absent indicator stays distinct from an explicit 0: the "Nenhum" member
// is 0, indSomaPISST0 is 1 and indSomaPISST1 is 2. TindSomaCOFINSST repeats the layout as its own
// type, so the two cannot be swapped by mistake.
enum class TindSomaPISST : std::uint8_t { indSomaPISSTNenhum, indSomaPISST0, indSomaPISST1 };
QString ConverteIndSomaPISSTParaStr(TindSomaPISST v);
TindSomaPISST ConverteStrParaIndSomaPISST(bool &ok, const QString &s);

enum class TindSomaCOFINSST : std::uint8_t {
    indSomaCOFINSSTNenhum,
    indSomaCOFINSST0,
    indSomaCOFINSST1
};
QString ConverteIndSomaCOFINSSTParaStr(TindSomaCOFINSST v);
TindSomaCOFINSST ConverteStrParaIndSomaCOFINSST(bool &ok, const QString &s);

enum class TcSitTribISSQN : std::uint8_t {
    cSitTribNenhum,
    cSitTribN,
    cSitTribR,
    cSitTribS,
    cSitTribI
};
QString ConverteSituacaoTributariaISSQNParaStr(TcSitTribISSQN v);
TcSitTribISSQN ConverteStrParaSituacaoTributariaISSQN(bool &ok, const QString &s);

enum class TindISS : std::uint8_t { indISS1, indISS2, indISS3, indISS4, indISS5, indISS6, indISS7 };
QString ConverteIndISSParaStr(TindISS v);
TindISS ConverteStrParaIndISS(bool &ok, const QString &s);

// modFrete9 has the value 5, directly after modFrete4, so only the first five members match their
// numbers.
enum class TmodFrete : std::uint8_t {
    modFrete0,
    modFrete1,
    modFrete2,
    modFrete3,
    modFrete4,
    modFrete9
};
QString ConverteModalidadeFreteParaStr(TmodFrete v);
TmodFrete ConverteStrParaModalidadeFrete(bool &ok, const QString &s);

// Members carry names instead of numbers, and related ones are not adjacent: fpPIXDinamico is 12,
// fpPIXEstatico is 18 and fpPIXAutomatico comes later still. fpOutro is 17 and is not the last
// member, so it cannot serve as an upper bound for a loop or a table size.
enum class TFormaPagamento : std::uint8_t {
    fpDinheiro,
    fpCheque,
    fpCartaoCredito,
    fpCartaoDebito,
    fpCartaoLoja,
    fpValeAlimentacao,
    fpValeRefeicao,
    fpValePresente,
    fpValeCombustivel,
    fpDuplicataMercantil,
    fpBoletoBancario,
    fpDepositoBancario,
    fpPIXDinamico,
    fpTransferenciaBancaria,
    fpProgramaFidelidade,
    fpSemPagamento,
    fpRegimeEspecialNFF,
    fpOutro,
    fpPIXEstatico,
    fpCreditoEmLoja,
    fpFalhaHardware,
    fpPagamentoPosterior,
    fpPIXAutomatico,
    fpTEFBookTransfer
};
QString ConverteFormaPagamentoParaStr(TFormaPagamento v);
TFormaPagamento ConverteStrParaFormaPagamento(bool &ok, const QString &s);

// tBand01 to tBand27 hold 0 to 26 and tBand99 holds 27, while absence is 255. A value-initialised
// field names a real card brand code, tBand01, so payments without a card need tBandNenhum set
// explicitly.
enum class TtBand : std::uint8_t {
    tBand01,
    tBand02,
    tBand03,
    tBand04,
    tBand05,
    tBand06,
    tBand07,
    tBand08,
    tBand09,
    tBand10,
    tBand11,
    tBand12,
    tBand13,
    tBand14,
    tBand15,
    tBand16,
    tBand17,
    tBand18,
    tBand19,
    tBand20,
    tBand21,
    tBand22,
    tBand23,
    tBand24,
    tBand25,
    tBand26,
    tBand27,
    tBand99,
    tBandNenhum = 255
};
QString ConverteBandeiraCartaoParaStr(TtBand v);
TtBand ConverteStrParaBandeiraCartao(bool &ok, const QString &s);

enum class TindOp : std::uint8_t { indOp1, indOp2, indOp3 };
QString ConverteIndOpParaStr(TindOp v);
TindOp ConverteStrParaIndOp(bool &ok, const QString &s);

// tpAutor8 is declared after tpAutor9, giving them the values 6 and 5, and numbers 4 and 7 have no
// member. Any table indexed by this enum must follow the declaration order, not the numeric one.
enum class TtpAutor : std::uint8_t {
    tpAutor1,
    tpAutor2,
    tpAutor3,
    tpAutor5,
    tpAutor6,
    tpAutor9,
    tpAutor8
};
QString ConverteTpAutorParaStr(TtpAutor v);
TtpAutor ConverteStrParaTpAutor(bool &ok, const QString &s);

// Absence is the last member, with the value 2, so a value-initialised field reads as
// tpAutorizacao0, an informed code.
enum class TtpAutorizacao : std::uint8_t { tpAutorizacao0, tpAutorizacao1, tpAutorizacaoNenhum };
QString ConverteTpAutorizacaoParaStr(TtpAutorizacao v);
TtpAutorizacao ConverteStrParaTpAutorizacao(bool &ok, const QString &s);

enum class TtpMotivo : std::uint8_t { tpMotivo1, tpMotivo2, tpMotivo3, tpMotivo4 };
QString ConverteTpMotivoParaStr(TtpMotivo v);
TtpMotivo ConverteStrParaTpMotivo(bool &ok, const QString &s);
// Texts the DANFE prints for some codes.
QString ConverteFormaPagamentoParaDescricao(TFormaPagamento v, const QString &descricao);
QString ConverteIndProcParaDescricao(TindProc v);
// Takes the layout version beside the freight code, so the caller must supply the version of the
// document being printed, not that of the current configuration.
QString ConverteModalidadeFreteParaTextoDANFE(TmodFrete v, TfisVersaoDF versao);
// Takes a plain int because no enum is declared for this code, so the compiler does not restrict
// the argument to known values. The same holds for espVeic and tpVeic below.
QString ConverteTpRestParaTextoDANFE(int tpRest);
// The colour code stays text, so a leading zero reaches the function intact; converting it to a
// number first would lose it. The fuel code in ConverteTpCombParaTextoDANFE is passed as text too.
QString ConverteCorDENATRANParaTextoDANFE(const QString &cCorDENATRAN);
QString ConverteCondVeicParaTextoDANFE(TcondVeic v);
QString ConverteVINParaTextoDANFE(const QString &VIN);
QString ConverteEspVeicParaTextoDANFE(int espVeic);
QString ConverteTpVeicParaTextoDANFE(int tpVeic);
QString ConverteTpCombParaTextoDANFE(const QString &tpComb);
// Gives printed text, whereas ConverteTpOpParaStr gives the field code. Both take the same enum
// and return QString, so the compiler cannot catch one being used for the other.
QString ConverteTpOpParaTextoDANFE(TtpOp v);
QString ConverteTpArmaParaTextoDANFE(TtpArma v);

// Registers the NF-e event-code converter under "NFe". Called once at start-up, before any
// document is read.
void RegistrarConversoresNFe();
