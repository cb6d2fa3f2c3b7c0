/*
 * Defines the value sets used in fiscal documents and declares three families of conversions
 * around them: member to code, code to member with a found flag, and code to member with an
 * exception. The member order is part of the contract, because writing a code goes by the member's
 * index; inserting, removing or moving a member means changing its table in step. The digits in a
 * member's name are often not its ordinal, so a cast to int is no substitute for a conversion.
 * Event types are generated from a macro list that keeps each name beside its code.
 */
#pragma once

// Enumerations shared by the NF-e and CT-e chains and their table-style conversions: value to
// code by index, code to value by exact comparison (letter case counts, nothing trimmed),
// raising EFisException for a code that is not in the table.

#include <QString>
#include <cstdint>

// Ordinal 0 is taProducao, so a zero-initialised variable means the production environment. Set
// the value explicitly wherever a test document must not pass for a real one.
enum class TFisTipoAmbiente : std::uint8_t { taProducao, taHomologacao };
// Nine members with ordinals 0 to 8. In this header the type is converted only from code to
// member, through TryStrToTipoEmissao and StrToTipoEmissao.
enum class TFisTipoEmissao : std::uint8_t {
    teNormal,
    teContingencia,
    teSCAN,
    teDPEC,
    teFSDA,
    teSVCAN,
    teSVCRS,
    teSVCSP,
    teOffLine
};
// tiSemGeracao holds ordinal 0, so a zero-initialised value asks for no printout layout instead of
// silently picking portrait.
enum class TFisTipoImpressao : std::uint8_t {
    tiSemGeracao,
    tiRetrato,
    tiPaisagem,
    tiSimplificado,
    tiNFCe,
    tiMsgEletronica,
    tiSimplificadoTipo2
};
// Here the digit in the name equals the ordinal: procEmi3 has ordinal 3.
enum class TFisProcessoEmissao : std::uint8_t { procEmi0, procEmi1, procEmi2, procEmi3, procEmi4 };
enum class TtpNF : std::uint8_t { tpNFEntrada, tpNFSaida };
// The name's digit and the ordinal differ: indIEDest1 is 0, indIEDest2 is 1 and indIEDest9 is 2.
// Casting the ordinal to text would give a wrong code.
enum class TindIEDest : std::uint8_t { indIEDest1, indIEDest2, indIEDest9 };
// The yes member comes first, so indSim has ordinal 0 and indNao 1. A cast to bool would turn yes
// into false; compare with the members instead.
enum class TIndicador : std::uint8_t { indSim, indNao };
// Adds an unset state to the yes/no pair. That moves the others up by one: iexSim is 1 where
// indSim is 0, and iexNao is 2 where indNao is 1, so casting between the two types changes the
// meaning.
enum class TIndicadorEx : std::uint8_t { iexNenhum, iexSim, iexNao };
// The unset member stands last here, which keeps orig0 to orig9 at ordinals 0 to 9. The price is
// that a zero-initialised value is orig0, a real origin, and not origNenhum; assign origNenhum
// explicitly when no origin is known.
enum class TOrigemMercadoria : std::uint8_t {
    orig0,
    orig1,
    orig2,
    orig3,
    orig4,
    orig5,
    orig6,
    orig7,
    orig8,
    orig9,
    origNenhum
};
// The empty member comes first, so a zero-initialised value means no code. The codes have gaps,
// and ordinals simply count the members: csosn101 is 1, csosn500 is 9 and csosn900 is 10.
enum class TCSOSNIcms : std::uint8_t {
    csosnVazio,
    csosn101,
    csosn102,
    csosn103,
    csosn201,
    csosn202,
    csosn203,
    csosn300,
    csosn400,
    csosn500,
    csosn900
};
// Must stay member for member in step with TCSTCofins, because both types are written through one
// table. The ordinals do not follow the numbers once the codes jump: pis09 is 8, pis49 is 9 and
// pis50 is 10.
enum class TCSTPis : std::uint8_t {
    pis01,
    pis02,
    pis03,
    pis04,
    pis05,
    pis06,
    pis07,
    pis08,
    pis09,
    pis49,
    pis50,
    pis51,
    pis52,
    pis53,
    pis54,
    pis55,
    pis56,
    pis60,
    pis61,
    pis62,
    pis63,
    pis64,
    pis65,
    pis66,
    pis67,
    pis70,
    pis71,
    pis72,
    pis73,
    pis74,
    pis75,
    pis98,
    pis99
};
// Same codes in the same order as TCSTPis, from ordinal 0 for 01 to ordinal 32 for 99. They remain
// separate types so that the compiler refuses a PIS value where a COFINS value is wanted.
enum class TCSTCofins : std::uint8_t {
    cof01,
    cof02,
    cof03,
    cof04,
    cof05,
    cof06,
    cof07,
    cof08,
    cof09,
    cof49,
    cof50,
    cof51,
    cof52,
    cof53,
    cof54,
    cof55,
    cof56,
    cof60,
    cof61,
    cof62,
    cof63,
    cof64,
    cof65,
    cof66,
    cof67,
    cof70,
    cof71,
    cof72,
    cof73,
    cof74,
    cof75,
    cof98,
    cof99
};
// The member for 0 stands at the end, so cRegTrib1 has ordinal 0 and cRegTrib0 has ordinal 6. A
// zero-initialised value is therefore cRegTrib1, not cRegTrib0.
enum class TRegTribISSQN : std::uint8_t {
    cRegTrib1,
    cRegTrib2,
    cRegTrib3,
    cRegTrib4,
    cRegTrib5,
    cRegTrib6,
    cRegTrib0
};
enum class TindIncentivo : std::uint8_t { indIncentivo1, indIncentivo2 };
// The leading unset member makes digit and ordinal agree: tpIntegra1 is 1. In TindIncentivo, which
// has no such member, indIncentivo1 is 0.
enum class TtpIntegra : std::uint8_t { tpIntegraNenhum, tpIntegra1, tpIntegra2 };
enum class TModal : std::uint8_t {
    mdRodoviario,
    mdAereo,
    mdAquaviario,
    mdFerroviario,
    mdDutoviario,
    mdMultimodal
};
// The names count from 00, so number and ordinal agree, as they do in TTipoCarroceria. Keep new
// members at the end to preserve this.
enum class TTipoRodado : std::uint8_t {
    tpRod00,
    tpRod01,
    tpRod02,
    tpRod03,
    tpRod04,
    tpRod05,
    tpRod06
};
enum class TTipoCarroceria : std::uint8_t { tpCar00, tpCar01, tpCar02, tpCar03, tpCar04, tpCar05 };
// Numbering in the names starts at 1 but ordinals start at 0: tpUnidTransp7 has ordinal 6.
// TUnidCarga follows the same pattern, with tpUnidCarga4 at ordinal 3.
enum class TUnidTransp : std::uint8_t {
    tpUnidTransp1,
    tpUnidTransp2,
    tpUnidTransp3,
    tpUnidTransp4,
    tpUnidTransp5,
    tpUnidTransp6,
    tpUnidTransp7
};
enum class TUnidCarga : std::uint8_t { tpUnidCarga1, tpUnidCarga2, tpUnidCarga3, tpUnidCarga4 };
enum class TtpProp : std::uint8_t { tpProp0, tpProp1, tpProp2 };
// Converted only from member to code in this header, through UnidMedToStr.
enum class TUnidMed : std::uint8_t { umM3, umKG, umTON, umUND, umLT, umMMBTU };
enum class TTipoNavegacao : std::uint8_t { tpNav0, tpNav1 };
// Ordinal 0 is the unset state, so a zero-initialised value names no government body and
// tpEnteGov3 has ordinal 3. TtpOperGov is laid out in the same way.
enum class TtpEnteGov : std::uint8_t {
    tpEnteGovNenhum,
    tpEnteGov1,
    tpEnteGov2,
    tpEnteGov3,
    tpEnteGov4,
    tpEnteGov5,
    tpEnteGov6
};
enum class TtpOperGov : std::uint8_t {
    tpOperGovNenhum,
    tpOperGov1,
    tpOperGov2,
    tpOperGov3,
    tpOperGov4
};
// Three-digit codes with wide gaps, listed in ascending order after the unset member. Code 000 is
// a real situation with ordinal 1, distinct from cstIBSCBSNenhum at 0; 200 has ordinal 4 and 830
// has ordinal 18. Test for the unset member, never for a numeric zero in the code.
enum class TCSTIBSCBS : std::uint8_t {
    cstIBSCBSNenhum,
    cstIBSCBS000,
    cstIBSCBS010,
    cstIBSCBS011,
    cstIBSCBS200,
    cstIBSCBS220,
    cstIBSCBS221,
    cstIBSCBS222,
    cstIBSCBS400,
    cstIBSCBS410,
    cstIBSCBS510,
    cstIBSCBS515,
    cstIBSCBS550,
    cstIBSCBS620,
    cstIBSCBS800,
    cstIBSCBS810,
    cstIBSCBS811,
    cstIBSCBS820,
    cstIBSCBS830
};
// With the unset member at 0 and no gaps after it, cCredPres13 has ordinal 13.
enum class TcCredPres : std::uint8_t {
    cCredPresNenhum,
    cCredPres01,
    cCredPres02,
    cCredPres03,
    cCredPres04,
    cCredPres05,
    cCredPres06,
    cCredPres07,
    cCredPres08,
    cCredPres09,
    cCredPres10,
    cCredPres11,
    cCredPres12,
    cCredPres13
};
enum class TIndAceitacao : std::uint8_t { indAceitacao0, indAceitacao1 };
// There is no unset member, so a zero-initialised value is already tpALCZFMCBS1. An absent field
// has to be tracked outside this type.
enum class TtpALCZFMCBS : std::uint8_t { tpALCZFMCBS1, tpALCZFMCBS2 };
enum class TcSitNFe : std::uint8_t { cSitNFe1, cSitNFe2, cSitNFe3, cSitNFe4 };

// ICMS situation code of the NF-e and CT-e; the pseudo codes of the read table ("10part",
// "90part", "41rep", "60rep", "91") tell the special groups apart.
enum class TCSTIcms : std::uint8_t {
    // Ordinal 0 marks an empty code, which keeps it apart from cst00 at ordinal 1.
    cstVazio,
    cst00,
    cst10,
    cst20,
    cst30,
    cst40,
    cst41,
    cst45,
    cst50,
    cst51,
    cst60,
    cst70,
    cst80,
    cst81,
    cst90,
    // From here to cst60Rep come variants that share a base number with a plain member, plus
    // cstSN. Code that branches on cst90 alone does not cover cst90OutraUF or cst90Part; each
    // variant needs its own case.
    cst90OutraUF,
    cstSN,
    cst10Part,
    cst90Part,
    cst41Rep,
    cst60Rep,
    // From here on the numeric order is broken: cst02 has ordinal 21 and cst01 has ordinal 25,
    // both after cst90 at 14. Do not use less-than comparisons or ranges of members to select
    // groups of codes, and append new members at the end so that existing indexes stay valid.
    cst02,
    cst15,
    cst53,
    cst61,
    cst01,
    cst12,
    cst13,
    cst14,
    cst21,
    cst72,
    cst73,
    cst74,
    cst20Part
};

// Print options of the print components (no code conversions).
enum class TPosRecibo : std::uint8_t { prCabecalho, prRodape, prEsquerda };
// A layout choice separate from TPosRecibo, so position and style can be combined freely by the
// type system.
enum class TPosReciboLayout : std::uint8_t { prlPadrao, prlBarra };

// Event types of every document kind, with their six-digit codes (tpEvento). Seven codes
// belong to two members each; the reader of each document kind decides which one a code reads
// as.
#define ORV_TIPOS_EVENTO_DFE(X)                                                                    \
    X(NaoMapeado, "-99999")                                                                        \
    X(CCe, "110110")                                                                               \
    X(Cancelamento, "110111")                                                                      \
    X(ManifDestConfirmacao, "210200")                                                              \
    X(ManifDestCiencia, "210210")                                                                  \
    X(ManifDestDesconhecimento, "210220")                                                          \
    X(ManifDestOperNaoRealizada, "210240")                                                         \
    X(Encerramento, "110112")                                                                      \
    X(EPEC, "110113")                                                                              \
    X(InclusaoCondutor, "110114")                                                                  \
    X(MultiModal, "110160")                                                                        \
    X(RegistroPassagem, "310620")                                                                  \
    X(RegistroPassagemBRId, "510620")                                                              \
    X(EPECNFe, "110140")                                                                           \
    X(RegistroCTe, "610600")                                                                       \
    X(RegistroPassagemNFeCancelado, "610501")                                                      \
    X(RegistroPassagemNFeRFID, "610550")                                                           \
    X(CTeCancelado, "610601")                                                                      \
    X(MDFeCancelado, "610611")                                                                     \
    X(VistoriaSuframa, "990900")                                                                   \
    X(PedProrrog1, "111500")                                                                       \
    X(PedProrrog2, "111501")                                                                       \
    X(CanPedProrrog1, "111502")                                                                    \
    X(CanPedProrrog2, "111503")                                                                    \
    X(EventoFiscoPP1, "411500")                                                                    \
    X(EventoFiscoPP2, "411501")                                                                    \
    X(EventoFiscoCPP1, "411502")                                                                   \
    X(EventoFiscoCPP2, "411503")                                                                   \
    X(RegistroPassagemNFe, "610500")                                                               \
    X(ConfInternalizacao, "990910")                                                                \
    X(CTeAutorizado, "000000")                                                                     \
    X(MDFeAutorizado, "610610")                                                                    \
    X(PrestDesacordo, "610110")                                                                    \
    X(GTV, "110170")                                                                               \
    X(MDFeAutorizado2, "310610")                                                                   \
    X(NaoEmbarque, "110115")                                                                       \
    X(MDFeCancelado2, "310611")                                                                    \
    X(MDFeAutorizadoComCTe, "610614")                                                              \
    X(RegPasNfeProMDFe, "610510")                                                                  \
    X(RegPasNfeProMDFeCte, "610514")                                                               \
    X(RegPasAutMDFeComCte, "610554")                                                               \
    X(CancelamentoMDFeAutComCTe, "610615")                                                         \
    X(AverbacaoExportacao, "790700")                                                               \
    X(AutCteComplementar, "240130")                                                                \
    X(CancCteComplementar, "240131")                                                               \
    X(CTeSubstituicao, "240140")                                                                   \
    X(CTeAnulacao, "240150")                                                                       \
    X(LiberacaoEPEC, "240160")                                                                     \
    X(LiberacaoPrazoCanc, "240170")                                                                \
    X(AutorizadoRedespacho, "440130")                                                              \
    X(AutorizadoRedespIntermed, "440140")                                                          \
    X(AutorizadoSubcontratacao, "440150")                                                          \
    X(AutorizadoServMultimodal, "440160")                                                          \
    X(CancelamentoPorSubstituicao, "110112")                                                       \
    X(AlteracaoPoltrona, "110116")                                                                 \
    X(ComprEntrega, "110180")                                                                      \
    X(CancComprEntrega, "110181")                                                                  \
    X(InclusaoDFe, "110115")                                                                       \
    X(AutorizadoSubstituicao, "240140")                                                            \
    X(AutorizadoAjuste, "240150")                                                                  \
    X(LiberacaoPrazoCancelado, "240170")                                                           \
    X(PagamentoOperacao, "110116")                                                                 \
    X(ExcessoBagagem, "110117")                                                                    \
    X(EncerramentoFisco, "310112")                                                                 \
    X(ComprEntregaNFe, "110130")                                                                   \
    X(CancComprEntregaNFe, "110131")                                                               \
    X(AtorInteressadoNFe, "110150")                                                                \
    X(ComprEntregaCTe, "610130")                                                                   \
    X(CancComprEntregaCTe, "610131")                                                               \
    X(ConfirmaServMDFe, "110117")                                                                  \
    X(AlteracaoPagtoServMDFe, "110118")                                                            \
    X(CancPrestDesacordo, "610111")                                                                \
    X(InsucessoEntregaCTe, "110190")                                                               \
    X(CancInsucessoEntregaCTe, "110191")                                                           \
    X(InsucessoEntregaNFe, "110192")                                                               \
    X(CancInsucessoEntregaNFe, "110193")                                                           \
    X(ConcFinanceira, "110750")                                                                    \
    X(CancConcFinanceira, "110751")                                                                \
    X(RegistroPassagemMDFe, "510630")                                                              \
    X(CancGenerico, "110001")                                                                      \
    X(PagIntegLibCredPresAdq, "112110")                                                            \
    X(ImporALCZFM, "112120")                                                                       \
    X(PerecPerdaRouboFurtoTranspContratFornec, "112130")                                           \
    X(FornecNaoRealizPagAntec, "112140")                                                           \
    X(SolicApropCredPres, "211110")                                                                \
    X(DestItemConsPessoal, "211120")                                                               \
    X(PerecPerdaRouboFurtoTranspContratAqu, "211124")                                              \
    X(AceiteDebitoApuracaoNotaCredito, "211128")                                                   \
    X(ImobilizacaoItem, "211130")                                                                  \
    X(SolicApropCredCombustivel, "211140")                                                         \
    X(SolicApropCredBensServicos, "211150")                                                        \
    X(ManifPedTransfCredIBSSucessao, "212110")                                                     \
    X(ManifPedTransfCredCBSSucessao, "212120")                                                     \
    X(AtualizacaoDataPrevisaoEntrega, "112150")                                                    \
    X(VinculoPagamento, "110300")                                                                  \
    X(CancVinculoPgto, "110301")

// Members take their ordinals from the order of the macro list: tevNaoMapeado is 0, tevCCe is 1
// and tevCancelamento is 2. A zero-initialised event is thus an unmapped one. One byte leaves room
// for 256 members. When editing the list, end each line but the last with a backslash and put no
// line comment inside, since the joined lines would become part of that comment.
enum class TTipoEventoDFe : std::uint8_t {
// Turns a list entry into an enumerator by pasting the name after tev and dropping the code: the
// CCe entry becomes tevCCe followed by a comma. The code column remains available to any other
// expansion of the list, which then follows the same order.
#define ORV_TIPO_EVENTO_MEMBRO(nome, codigo) tev##nome,
    // The last entry leaves a trailing comma, which C++ allows in an enumerator list.
    ORV_TIPOS_EVENTO_DFE(ORV_TIPO_EVENTO_MEMBRO)
#undef ORV_TIPO_EVENTO_MEMBRO
};
// Ordinals run without gaps from 0, so the last ordinal plus one is the number of members, with
// events that share a code counted separately. It names the last entry directly: after appending
// an event, change the name here too, or loops and arrays sized by this constant will stop short.
inline constexpr int NumTiposEventoDFe = int(TTipoEventoDFe::tevCancVinculoPgto) + 1;

// Table style: value to code.
QString TipoAmbienteToStr(TFisTipoAmbiente v);
QString TipoImpressaoToStr(TFisTipoImpressao v);
QString ProcessoEmissaoToStr(TFisProcessoEmissao v);
QString TpNFToStr(TtpNF v);
QString IndIEDestToStr(TindIEDest v);
QString IndicadorToStr(TIndicador v);
QString IndicadorExToStr(TIndicadorEx v);
QString OrigemMercadoriaToStr(TOrigemMercadoria v);
QString CSOSNIcmsToStr(TCSOSNIcms v);
QString CSTPisToStr(TCSTPis v);
// Takes its own type but yields its code from the table used for PIS, so cof01 and pis01 give the
// same text.
QString CSTCofinsToStr(TCSTCofins v);
QString RegTribISSQNToStr(TRegTribISSQN v);
QString IndIncentivoToStr(TindIncentivo v);
QString TpIntegraToStr(TtpIntegra v);
QString ModalToStr(TModal v);
QString TipoRodadoToStr(TTipoRodado v);
QString TipoCarroceriaToStr(TTipoCarroceria v);
QString UnidTranspToStr(TUnidTransp v);
QString UnidCargaToStr(TUnidCarga v);
QString TpPropToStr(TtpProp v);
QString UnidMedToStr(TUnidMed v);
QString TipoNavegacaoToStr(TTipoNavegacao v);
QString TpEnteGovToStr(TtpEnteGov v);
QString TpOperGovToStr(TtpOperGov v);
QString CSTIBSCBSToStr(TCSTIBSCBS v);
QString CCredPresToStr(TcCredPres v);
QString IndAceitacaoToStr(TIndAceitacao v);
QString TpALCZFMCBSToStr(TtpALCZFMCBS v);
QString CSTIcmsToStr(TCSTIcms v); // write table
// Several members can give one code, for instance 110115 for both tevNaoEmbarque and
// tevInclusaoDFe. Keep the member itself when the distinction matters, because the text alone no
// longer tells which event it was.
QString TipoEventoToStr(TTipoEventoDFe v);

// Table style: lookups without raising (found flag and member).
bool TryStrToTipoImpressao(const QString &s, TFisTipoImpressao &v);
// The result tells whether the code was found, and v carries the member. Read v only after a true
// result: a zero-initialised variable would look like teNormal, a valid member, and hide the miss.
bool TryStrToTipoEmissao(const QString &s, TFisTipoEmissao &v);
bool TryStrToTipoAmbiente(const QString &s, TFisTipoAmbiente &v);
bool TryStrToProcessoEmissao(const QString &s, TFisProcessoEmissao &v);
bool TryStrToModal(const QString &s, TModal &v);
bool TryStrToIndicador(const QString &s, TIndicador &v);
bool TryStrToIndicadorEx(const QString &s, TIndicadorEx &v);
bool TryStrToCSTIcms(const QString &s, TCSTIcms &v); // read table
bool TryStrToTipoRodado(const QString &s, TTipoRodado &v);
bool TryStrToTipoCarroceria(const QString &s, TTipoCarroceria &v);
bool TryStrToUnidTransp(const QString &s, TUnidTransp &v);
bool TryStrToUnidCarga(const QString &s, TUnidCarga &v);
bool TryStrToTpProp(const QString &s, TtpProp &v);
bool TryStrToTipoNavegacao(const QString &s, TTipoNavegacao &v);
bool TryStrToIndIEDest(const QString &s, TindIEDest &v);
bool TryStrToTpEnteGov(const QString &s, TtpEnteGov &v);
bool TryStrToTpOperGov(const QString &s, TtpOperGov &v);
bool TryStrToCSTIBSCBS(const QString &s, TCSTIBSCBS &v);
bool TryStrToCCredPres(const QString &s, TcCredPres &v);
bool TryStrToIndAceitacao(const QString &s, TIndAceitacao &v);
bool TryStrToTpALCZFMCBS(const QString &s, TtpALCZFMCBS &v);

// Table style: code to value; EFisException "Valor string inválido para <enumeração>: <texto>".
TFisTipoAmbiente StrToTipoAmbiente(const QString &s);
// Prefer this family when an unknown code must stop the processing, and the TryStrTo family when
// the caller has its own answer to a miss. Each pair uses the same table, so they agree on which
// codes are valid.
TFisTipoEmissao StrToTipoEmissao(const QString &s);
TFisTipoImpressao StrToTipoImpressao(const QString &s);
TFisProcessoEmissao StrToProcessoEmissao(const QString &s);
TindIEDest StrToIndIEDest(const QString &s);
TIndicador StrToIndicador(const QString &s);
TIndicadorEx StrToIndicadorEx(const QString &s);
TModal StrToModal(const QString &s);
TTipoRodado StrToTipoRodado(const QString &s);
TTipoCarroceria StrToTipoCarroceria(const QString &s);
TUnidTransp StrToUnidTransp(const QString &s);
TUnidCarga StrToUnidCarga(const QString &s);
TtpProp StrToTpProp(const QString &s);
TTipoNavegacao StrToTipoNavegacao(const QString &s);
TtpEnteGov StrToTpEnteGov(const QString &s);
TtpOperGov StrToTpOperGov(const QString &s);
TCSTIBSCBS StrToCSTIBSCBS(const QString &s);
TcCredPres StrToCCredPres(const QString &s);
TIndAceitacao StrToIndAceitacao(const QString &s);
TtpALCZFMCBS StrToTpALCZFMCBS(const QString &s);
// Reads the pseudo codes as members of their own, so cst10Part does not collapse into cst10. Do
// not assume that passing the result to CSTIcmsToStr restores the text that was read, since
// writing uses another table.
TCSTIcms StrToCSTIcms(const QString &s); // read table
