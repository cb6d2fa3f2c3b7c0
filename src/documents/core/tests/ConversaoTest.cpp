/*
 * Google Test cases for the conversions between enumerations and the codes or texts of fiscal
 * documents. Two styles are checked side by side: the table style, named like StrToX and XToStr,
 * raises EFisException on an unknown code, while the list style, named like ConverteStrParaX,
 * returns a fallback value and reports through an ok flag. They also differ in what they accept,
 * so a case that holds for one can fail for the other. Most tests run a table of cases through a
 * loop; RoundTrip and VerificaLista hold the loops used for whole enumerations and for list-style
 * readers.
 */
#include "documents/core/FisConversao.h"
#include "documents/core/FisConversaoNFe.h"
#include "documents/core/FisDFeConversao.h"
#include "documents/core/fis/EFisException.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace {

// Turns a member into its number, so that results of different enumerations fit the int field of
// CasoLista and Google Test prints a readable value on failure.
template <typename E> int V(E e)
{
    return static_cast<int>(e);
}

// value -> code -> value for every member of a table-style enumeration, except those whose
// code is shared or written differently from how it is read.
template <typename E>
void RoundTrip(const char *nome, int membros, QString (*paraTexto)(E),
               E (*deTexto)(const QString &), std::set<int> excecoes = {})
{
    // Walks the numbers from 0 to membros - 1, so it relies on the members being numbered without
    // gaps from 0. An enumeration with a member such as 255 does not fit this helper.
    for (int i = 0; i < membros; ++i) {
        const E e = static_cast<E>(i);
        // An exception must really fail to come back, so an entry that is no longer needed breaks
        // the test. For example, cst90OutraUF is written as 90, and 90 is read as cst90, a
        // different member.
        if (excecoes.count(i)) {
            EXPECT_NE(V(deTexto(paraTexto(e))), i) << nome << " " << i;
            continue;
        }
        EXPECT_EQ(V(deTexto(paraTexto(e))), i) << nome << " " << i;
    }
}

TEST(ConversaoTabela, CadaMembroVoltaAoMesmoValor)
{
    // The member counts are written by hand: a member added at the end of an enumeration is not
    // covered until its count is raised here.
    RoundTrip("TipoAmbiente", 2, TipoAmbienteToStr, StrToTipoAmbiente);
    RoundTrip("TipoImpressao", 7, TipoImpressaoToStr, StrToTipoImpressao);
    RoundTrip("ProcessoEmissao", 5, ProcessoEmissaoToStr, StrToProcessoEmissao);
    RoundTrip("IndIEDest", 3, IndIEDestToStr, StrToIndIEDest);
    RoundTrip("Indicador", 2, IndicadorToStr, StrToIndicador);
    RoundTrip("IndicadorEx", 3, IndicadorExToStr, StrToIndicadorEx);
    RoundTrip("Modal", 6, ModalToStr, StrToModal);
    RoundTrip("TipoRodado", 7, TipoRodadoToStr, StrToTipoRodado);
    RoundTrip("TipoCarroceria", 6, TipoCarroceriaToStr, StrToTipoCarroceria);
    RoundTrip("UnidTransp", 7, UnidTranspToStr, StrToUnidTransp);
    RoundTrip("UnidCarga", 4, UnidCargaToStr, StrToUnidCarga);
    RoundTrip("TpProp", 3, TpPropToStr, StrToTpProp);
    RoundTrip("TipoNavegacao", 2, TipoNavegacaoToStr, StrToTipoNavegacao);
    RoundTrip("TpEnteGov", 7, TpEnteGovToStr, StrToTpEnteGov);
    RoundTrip("TpOperGov", 5, TpOperGovToStr, StrToTpOperGov);
    RoundTrip("CSTIBSCBS", 19, CSTIBSCBSToStr, StrToCSTIBSCBS);
    RoundTrip("CCredPres", 14, CCredPresToStr, StrToCCredPres);
    RoundTrip("IndAceitacao", 2, IndAceitacaoToStr, StrToIndAceitacao);
    RoundTrip("TpALCZFMCBS", 2, TpALCZFMCBSToStr, StrToTpALCZFMCBS);
    // The listed members share a written code with another member or are read from a different
    // text. cst10Part is written as 10 but read from 10part, and cst90OutraUF is written as 90 but
    // read from 91.
    RoundTrip("CSTIcms", 34, CSTIcmsToStr, StrToCSTIcms,
              {V(TCSTIcms::cst90OutraUF), V(TCSTIcms::cst10Part), V(TCSTIcms::cst90Part),
               V(TCSTIcms::cst41Rep), V(TCSTIcms::cst60Rep), V(TCSTIcms::cst20Part)});
    RoundTrip("IndicadorPagamento", 4, IndicadorPagamentoToStr, StrToIndicadorPagamento);
    RoundTrip("TpNFDebito", 9, TpNFDebitoToStr, StrToTpNFDebito);
    RoundTrip("TpNFCredito", 7, TpNFCreditoToStr, StrToTpNFCredito);
    RoundTrip("TpCredPresIBSZFM", 6, TpCredPresIBSZFMToStr, StrToTpCredPresIBSZFM);
    RoundTrip("TpGuia", 8, TpGuiaToStr, StrToTpGuia);
}

TEST(ConversaoTabela, CodigosEscritos)
{
    // Fixed expectations complement the round trip, which would not notice a wrong code that is
    // written and read the same way. They also cover members the round trip leaves out, such as
    // cst10Part, and the empty members, which give an empty string.
    const struct
    {
        QString obtido, esperado;
    } casos[] = {
        {CSTIcmsToStr(TCSTIcms::cst90OutraUF), "90"},
        {CSTIcmsToStr(TCSTIcms::cst10Part), "10"},
        {CSTIcmsToStr(TCSTIcms::cst20Part), "20"},
        {CSTIcmsToStr(TCSTIcms::cst01), "01"},
        {CSTIcmsToStr(TCSTIcms::cstVazio), ""},
        {TipoEventoToStr(TTipoEventoDFe::tevCTeAutorizado), "000000"},
        {CSTPisToStr(TCSTPis::pis99), "99"},
        {CSTCofinsToStr(TCSTCofins::cof49), "49"},
        {RegTribISSQNToStr(TRegTribISSQN::cRegTrib0), "0"},
        {OrigemMercadoriaToStr(TOrigemMercadoria::origNenhum), ""},
        {UnidMedToStr(TUnidMed::umMMBTU), "05"},
        {IndicadorToStr(TIndicador::indSim), "1"},
        {TpNFToStr(TtpNF::tpNFSaida), "1"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(c.obtido, c.esperado);
    EXPECT_EQ(StrToCSTIcms("91"), TCSTIcms::cst90OutraUF);
    EXPECT_EQ(StrToCSTIcms("90"), TCSTIcms::cst90);
    EXPECT_EQ(StrToCSTIcms("10part"), TCSTIcms::cst10Part);
    // An empty text is a valid input here and gives the member for no indicator, whereas the
    // unknown code 3 raises in the next test.
    EXPECT_EQ(StrToIndicadorPagamento(""), TfisIndicadorPagamento::indPagNenhum);
    EXPECT_EQ(StrToTpNFDebito("01"), TtpNFDebito::tpNFDebito01);
    EXPECT_EQ(StrToTipoEmissao("9"), TFisTipoEmissao::teOffLine);
}

TEST(ConversaoTabela, CodigoDesconhecidoLevantaComOTextoIntacto)
{
    // The table-style readers compare the text exactly. A leading space is not trimmed, so the
    // message for " 1" shows two spaces after the colon. Upper case is not folded, so 10PART is
    // refused although 10part is read. Codes of two digits need both, so 1 is refused where 01 is
    // read.
    const struct
    {
        std::function<void()> converte;
        QString mensagem;
    } casos[] = {
        {[] { StrToTipoAmbiente(" 1"); }, "Valor string inválido para TFisTipoAmbiente:  1"},
        {[] { StrToCSTIcms("10PART"); }, "Valor string inválido para TCSTIcms: 10PART"},
        {[] { StrToTipoEmissao("0"); }, "Valor string inválido para TFisTipoEmissao: 0"},
        {[] { StrToIndicadorPagamento("3"); },
         "Valor string inválido para TfisIndicadorPagamento: 3"},
        {[] { StrToTpNFDebito("1"); }, "Valor string inválido para TtpNFDebito: 1"},
        {[] { StrToTpNFCredito("x"); }, "Valor string inválido para TtpNFCredito: x"},
        {[] { StrToTpGuia("8"); }, "Valor string inválido para TtpGuia: 8"},
        {[] { StrToTpCredPresIBSZFM("5"); }, "Valor string inválido para TTpCredPresIBSZFM: 5"},
        {[] { StrToModal("1"); }, "Valor string inválido para TModal: 1"},
    };
    for (const auto &c : casos) {
        try {
            c.converte();
            // Reached only when the conversion did not raise. ADD_FAILURE lets the loop go on to
            // the remaining cases, where FAIL would end the test at the first one.
            ADD_FAILURE() << "não levantou: " << c.mensagem.toStdString();
        } catch (const EFisException &e) {
            EXPECT_EQ(e.Message(), c.mensagem);
            // The catch would also accept a derived class, so the name is compared to pin the
            // exact type.
            EXPECT_EQ(e.ClassName(), "EFisException");
        }
    }
    // The Try form reports the same bad text by returning false and does not raise.
    TFisTipoAmbiente amb{};
    EXPECT_FALSE(TryStrToTipoAmbiente(" 1", amb));
}

// Code to value in list style: value and ok flag.
struct CasoLista
{
    const char *descricao;
    // Takes the flag by reference, as the list-style readers do, and returns the member as a
    // number.
    std::function<int(bool &)> converte;
    int valor;
    bool ok;
};

void VerificaLista(std::initializer_list<CasoLista> casos)
{
    for (const auto &c : casos) {
        // The flag starts as the opposite of what is expected, so a reader that never writes it
        // fails the case. The conversion has to run before the flag is compared.
        bool ok = !c.ok;
        EXPECT_EQ(c.converte(ok), c.valor) << c.descricao;
        EXPECT_EQ(ok, c.ok) << c.descricao;
    }
}

// Builds the reader of one case as a lambda. A macro is used because each case names another
// function, whose return type differs; V brings them all to int. The text is pasted into the body,
// so the lambda captures nothing.
#define LER(f, texto) [](bool &ok) { return V(f(ok, texto)); }

TEST(ConversaoLista, TextoParaValorCompartilhados)
{
    // An unknown text still gives a usable member, so the flag is the only way to tell it apart.
    // Both 0 and 7 give cRegTrib0, but only 0 sets ok to true. Case does not matter here, unlike
    // in the table style: 10PART and 20part are both read. Spaces do matter, as " 1" shows. The
    // CST 01 is unknown to this list although the table style writes it.
    VerificaLista({
        {"tpAmb ' 1'", LER(ConverteStrParaTipoAmbiente, " 1"), V(TFisTipoAmbiente::taProducao),
         false},
        {"tpAmb 2", LER(ConverteStrParaTipoAmbiente, "2"), V(TFisTipoAmbiente::taHomologacao),
         true},
        {"tpEmis 0", LER(ConverteStrParaTipoEmissao, "0"), V(TFisTipoEmissao::teNormal), false},
        {"tpEmis 5", LER(ConverteStrParaTipoEmissao, "5"), V(TFisTipoEmissao::teFSDA), true},
        {"CST 10PART", LER(ConverteStrParaCSTICMS, "10PART"), V(TCSTIcms::cst10Part), true},
        {"CST 20part", LER(ConverteStrParaCSTICMS, "20part"), V(TCSTIcms::cst20Part), true},
        {"CST 01", LER(ConverteStrParaCSTICMS, "01"), V(TCSTIcms::cstVazio), false},
        {"CST 91", LER(ConverteStrParaCSTICMS, "91"), V(TCSTIcms::cst90OutraUF), true},
        {"cRegTrib 0", LER(ConverteStrParaRegTribISSQN, "0"), V(TRegTribISSQN::cRegTrib0), true},
        {"cRegTrib 7", LER(ConverteStrParaRegTribISSQN, "7"), V(TRegTribISSQN::cRegTrib0), false},
        {"cRegTrib 3", LER(ConverteStrParaRegTribISSQN, "3"), V(TRegTribISSQN::cRegTrib3), true},
        {"CSOSN vazio", LER(ConverteStrParaCSOSN, ""), V(TCSOSNIcms::csosnVazio), true},
        {"CSOSN 900", LER(ConverteStrParaCSOSN, "900"), V(TCSOSNIcms::csosn900), true},
        {"PIS 99", LER(ConverteStrParaCSTPIS, "99"), V(TCSTPis::pis99), true},
        {"COFINS 7", LER(ConverteStrParaCSTCOFINS, "7"), V(TCSTCofins::cof01), false},
        {"orig vazio", LER(ConverteStrParaOrigemMercadoria, ""), V(TOrigemMercadoria::origNenhum),
         true},
        {"indicador opcional 0", LER(ConverteStrParaIndicadorOpcional, "0"),
         V(TIndicadorEx::iexNao), true},
        {"modal 06", LER(ConverteStrParaModal, "06"), V(TModal::mdMultimodal), true},
        {"cSitNFe 5", LER(ConverteStrParaSituacaoNFe, "5"), V(TcSitNFe::cSitNFe1), false},
        {"indIEDest 9", LER(ConverteStrParaIndIEDest, "9"), V(TindIEDest::indIEDest9), true},
        {"tpNF 1", LER(ConverteStrParaTipoNF, "1"), V(TtpNF::tpNFSaida), true},
        {"tpImp 6", LER(ConverteStrParaTipoImpressao, "6"),
         V(TFisTipoImpressao::tiSimplificadoTipo2), true},
        {"procEmi 3", LER(ConverteStrParaProcessoEmissao, "3"), V(TFisProcessoEmissao::procEmi3),
         true},
        {"indIncentivo 2", LER(ConverteStrParaIndIncentivo, "2"), V(TindIncentivo::indIncentivo2),
         true},
        {"tpIntegra 2", LER(ConverteStrParaTpIntegra, "2"), V(TtpIntegra::tpIntegra2), true},
    });
}

TEST(ConversaoLista, TextoParaValorNFe)
{
    // Empty text is accepted by several readers, with a meaning of its own. An empty CRT gives
    // crt3 with ok true, while the unknown 5 gives the same crt3 with ok false. For modBCST,
    // motDesICMS and tBand, empty gives 255, the number of the member for none. An unknown tBand
    // such as 28 gives tBand01 instead, so the two cases stay distinct. Service names are matched
    // without regard to case, and URL-QRCode is not readable as a service.
    VerificaLista({
        {"CRT vazio", LER(ConverteStrParaCRT, ""), V(TCRT::crt3), true},
        {"CRT 5", LER(ConverteStrParaCRT, "5"), V(TCRT::crt3), false},
        {"CRT 1", LER(ConverteStrParaCRT, "1"), V(TCRT::crt1), true},
        {"indTot 1", LER(ConverteStrParaIndTot, "1"), V(TindTot::indTot1), true},
        {"indTot x", LER(ConverteStrParaIndTot, "x"), V(TindTot::indTot0), false},
        {"modBCST vazio", LER(ConverteStrParaModBCST, ""), 255, true},
        {"motDesICMS vazio", LER(ConverteStrParaMotDesICMS, ""), 255, true},
        {"motDesICMS 16", LER(ConverteStrParaMotDesICMS, "16"), V(TmotDesICMS::motDesICMS16), true},
        {"tpAutor 8", LER(ConverteStrParaTpAutor, "8"), V(TtpAutor::tpAutor8), true},
        {"tpAutor 4", LER(ConverteStrParaTpAutor, "4"), V(TtpAutor::tpAutor1), false},
        {"tPag 91", LER(ConverteStrParaFormaPagamento, "91"),
         V(TFormaPagamento::fpPagamentoPosterior), true},
        {"tBand vazio", LER(ConverteStrParaBandeiraCartao, ""), 255, true},
        {"tBand 28", LER(ConverteStrParaBandeiraCartao, "28"), V(TtBand::tBand01), false},
        {"indEscala s", LER(ConverteStrParaIndEscala, "s"), V(TindEscala::indEscalaS), true},
        {"tpOp 0", LER(ConverteStrParaTpOp, "0"), V(TtpOp::tpOp0), true},
        {"cSitTrib i", LER(ConverteStrParaSituacaoTributariaISSQN, "i"),
         V(TcSitTribISSQN::cSitTribI), true},
        {"CST IPI 55", LER(ConverteStrParaCSTIPI, "55"), V(TCSTIpi::ipi55), true},
        {"mod ECF 2d", LER(ConverteStrParaModeloECF, "2d"), V(TmodRefECF::modRefECF2D), true},
        {"tpViaTransp 13", LER(ConverteStrParaTpViaTransp, "13"), V(TtpViaTransp::tpViaTransp13),
         true},
        {"modFrete 9", LER(ConverteStrParaModalidadeFrete, "9"), V(TmodFrete::modFrete9), true},
        {"modelo 65", LER(ConverteStrParaModeloDF, "65"), V(TfisModeloDF::moNFCe), true},
        {"modelo 57", LER(ConverteStrParaModeloDF, "57"), V(TfisModeloDF::moNFe), false},
        {"serviço minúsculo", LER(ConverteNomeParaServicoNFe, "nfestatusservico"),
         V(TServicoNFe::snStatusServico), true},
        {"serviço de evento", LER(ConverteNomeParaServicoNFe, "RecepcaoEvento"),
         V(TServicoNFe::snRecepcaoEventoAN), true},
        {"serviço QR", LER(ConverteNomeParaServicoNFe, "URL-QRCode"), V(TServicoNFe::snRecepcao),
         false},
    });
    // The cases above use the bare number 255 for empty text; this ties it to the member's name.
    EXPECT_EQ(static_cast<int>(TmodBCST::modBCSTNenhum), 255);
    // One byte is just enough for the 255 that an empty tBand gives.
    EXPECT_EQ(sizeof(TtBand), 1u);
}

TEST(ConversaoLista, ValorParaTexto)
{
    // Writing has no flag: a member without a code or name gives an empty string. This is so for
    // cst01, which the table style writes as 01, and for the state code 99. CSOSNIcmsToGrupo maps
    // several members to one group, so 300 gives 102 and 203 gives 202; the result cannot be
    // turned back into the original code. One case chains two conversions, from service to schema
    // and from schema to name, and gets consStatServ.
    const struct
    {
        QString obtido, esperado;
    } casos[] = {
        {ConverteCSTICMSParaStr(TCSTIcms::cst01), ""},
        {ConverteCSTICMSParaStr(TCSTIcms::cst10Part), "10"},
        {ConverteCSTICMSParaStr(TCSTIcms::cst20Part), "20"},
        {ConverteCSTICMSParaStr(TCSTIcms::cst61), "61"},
        {ConverteCRTParaStr(TCRT::crt3), "3"},
        {ConverteIndTotParaStr(TindTot::indTot0), "0"},
        {ConverteModBCSTParaStr(TmodBCST::modBCSTNenhum), ""},
        {ConverteFormaPagamentoParaStr(TFormaPagamento::fpOutro), "99"},
        {ConverteIndicadorPagamentoParaStr(TfisIndicadorPagamento::indPag2), "2"},
        {ConverteTipoEmissaoParaStr(TFisTipoEmissao::teFSDA), "5"},
        {ConverteCSOSNParaStr(TCSOSNIcms::csosn101), "101"},
        {ConverteCSTPISParaStr(TCSTPis::pis49), "49"},
        {ConverteModalParaStr(TModal::mdAereo), "02"},
        {ConverteBandeiraCartaoParaStr(TtBand::tBand99), "99"},
        {ConverteModeloDFParaStr(TfisModeloDF::moNFCe), "65"},
        {ConverteModeloDFParaPrefixo(TfisModeloDF::moNFe), "NFe"},
        {ConverteModeloDFParaPrefixo(TfisModeloDF::moNFCe), "NFCe"},
        {ConverteVersaoDFParaStr(TfisVersaoDF::ve310), "3.10"},
        {ConverteServicoNFeParaNome(TServicoNFe::snURLConsultaNFe), ""},
        {ConverteServicoNFeParaNome(TServicoNFe::snDistribuicaoDFe), "NFeDistribuicaoDFe"},
        {ConverteSchemaNFeParaNome(TSchemaNFe::schenvEvento), "envEvento"},
        {ConverteSchemaNFeParaNome(TSchemaNFe::schErro), "Erro"},
        {ConverteSchemaNFeParaNome(ConverteServicoNFeParaSchema(TServicoNFe::snStatusServico)),
         "consStatServ"},
        {ConverteSchemaEventoParaNome(TSchemaNFe::schEnvEventoCancNFe), ""},
        {ConverteSchemaEventoParaNome(TSchemaNFe::schcancNFe), "e110111"},
        {ConverteSchemaEventoParaNome(TSchemaNFe::schAtualizacaoDataPrevisaoEntrega), "e112150"},
        {CSOSNIcmsToGrupo(TCSOSNIcms::csosn300), "102"},
        {CSOSNIcmsToGrupo(TCSOSNIcms::csosn203), "202"},
        {CSOSNIcmsToGrupo(TCSOSNIcms::csosnVazio), ""},
        {ConverteCodigoUFParaSigla(35), "SP"},
        {ConverteCodigoUFParaSigla(17), "TO"},
        {ConverteCodigoUFParaSigla(99), ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(c.obtido, c.esperado);
    // A service without a schema of its own gives schErro and not an exception, so a caller has to
    // test for that member.
    EXPECT_EQ(ConverteServicoNFeParaSchema(TServicoNFe::snURLQRCode), TSchemaNFe::schErro);
    EXPECT_EQ(ConverteServicoNFeParaSchema(TServicoNFe::snAutorizacao), TSchemaNFe::schNfe);
}

// The generic pair works on two parallel lists supplied by the caller: the position of the code in
// the first selects the value in the second, so their order and length must agree.
TEST(ConversaoLista, GenericaComListasDoChamador)
{
    const QStringList codigos{"NF", "SE", "CT", "nf"};
    const QList<int> valores{0, 1, 2, 7};
    bool ok = false;
    // Case is ignored, so Nf matches both NF at position 0 and nf at position 3, and the result is
    // 7 from the last match. A list with codes that differ only in case therefore hides its
    // earlier entries when reading.
    EXPECT_EQ(ConverteStrParaEnumerado(ok, "Nf", codigos, valores), 7); // the later pair wins
    EXPECT_TRUE(ok);
    // The leading space is not trimmed, so nothing matches: the result is 0 and the flag is set to
    // false, even though it was true from the call before.
    EXPECT_EQ(ConverteStrParaEnumerado(ok, " SE", codigos, valores), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ConverteEnumeradoParaStr(2, codigos, valores), "CT");
    EXPECT_EQ(ConverteEnumeradoParaStr(5, codigos, valores), "");
    // The value list may hold an enumeration as well as int. The text ct matches CT at position 2,
    // which selects mdDutoviario.
    EXPECT_EQ(ConverteStrParaEnumerado(ok, "ct", codigos,
                                       {TModal::mdRodoviario, TModal::mdAereo, TModal::mdDutoviario,
                                        TModal::mdMultimodal}),
              TModal::mdDutoviario);
}

TEST(ConversaoVersao, NumerosEVersoes)
{
    // A number is mapped to a range, not matched exactly, and the samples sit close to the steps:
    // 3.09 is still ve300 and 3.1 is ve310, 3.99 is still ve310 and 4 is ve400. Numbers below 3,
    // even 1, give ve200, and the flag is true for each sample.
    const struct
    {
        double numero;
        TfisVersaoDF versao;
    } casos[] = {{1, TfisVersaoDF::ve200},   {2, TfisVersaoDF::ve200},
                 {3, TfisVersaoDF::ve300},   {3.09, TfisVersaoDF::ve300},
                 {3.1, TfisVersaoDF::ve310}, {3.99, TfisVersaoDF::ve310},
                 {4, TfisVersaoDF::ve400},   {4.5, TfisVersaoDF::ve400}};
    for (const auto &c : casos) {
        bool ok = false;
        EXPECT_EQ(ConverteNumeroParaVersaoDF(ok, c.numero), c.versao) << c.numero;
        EXPECT_TRUE(ok);
    }
    EXPECT_DOUBLE_EQ(ConverteVersaoDFParaNumero(TfisVersaoDF::ve310), 3.1);
    // A number cast into the enumeration without being a member gives 0 instead of raising, and
    // the QR code conversion below does the same.
    EXPECT_DOUBLE_EQ(ConverteVersaoDFParaNumero(static_cast<TfisVersaoDF>(9)), 0);
    EXPECT_DOUBLE_EQ(ConverteVersaoQrCodeParaNumero(TfisVersaoQrCode::veqr200), 2);
    EXPECT_DOUBLE_EQ(ConverteVersaoQrCodeParaNumero(static_cast<TfisVersaoQrCode>(7)), 0);
}

TEST(ConversaoSchemaDFe, NomesDeSchema)
{
    // The name is cut at the underscore, which drops the version and the file extension, and gets
    // the prefix sch if it has none. So procEventoNFe_v1.00.xsd is looked up as schprocEventoNFe.
    // The lookup itself ignores case, as RESNFE shows.
    EXPECT_EQ(ConverteStrParaSchemaDFe("procEventoNFe_v1.00.xsd"), TSchemaDFe::schprocEventoNFe);
    EXPECT_EQ(ConverteStrParaSchemaDFe("RESNFE"), TSchemaDFe::schresNFe);
    EXPECT_EQ(ConverteStrParaSchemaDFe("resMDFe"), TSchemaDFe::schresMDFe);
    EXPECT_EQ(ConverteStrParaSchemaDFe("schprocCTeSimp"), TSchemaDFe::schprocCTeSimp);
    const struct
    {
        // The message quotes the name after the prefix was added, not the text passed in. The
        // prefix is recognised in lower case only, so SCHresNFe gets a second one and is then not
        // found. An accented letter does not match its plain form.
        QString texto, mensagem;
    } erros[] = {{"abc", "\"schabc\" não é um valor TSchemaDFe válido."},
                 {"SCHresNFe", "\"schSCHresNFe\" não é um valor TSchemaDFe válido."},
                 {"resNFé", "\"schresNFé\" não é um valor TSchemaDFe válido."}};
    for (const auto &e : erros) {
        try {
            ConverteStrParaSchemaDFe(e.texto);
            ADD_FAILURE() << e.texto.toStdString();
        } catch (const Exception &ex) {
            EXPECT_EQ(ex.Message(), e.mensagem);
        }
    }
}

TEST(ConversaoEvento, CodigosLiteraisELeituraNFe)
{
    EXPECT_EQ(ConverteTipoEventoParaCodigo(TTipoEventoDFe::tevCTeAutorizado), "000000");
    // tevNaoMapeado is a member with a code and a literal of its own. It is also what the readers
    // return for a code they do not know, so the flag must be checked too.
    EXPECT_EQ(ConverteTipoEventoParaCodigo(TTipoEventoDFe::tevNaoMapeado), "-99999");
    EXPECT_EQ(ConverteTipoEventoParaCodigo(TTipoEventoDFe::tevCancVinculoPgto), "110301");
    EXPECT_EQ(ConverteTipoEventoParaLiteral(TTipoEventoDFe::tevInsucessoEntregaNFe), "");
    EXPECT_EQ(ConverteTipoEventoParaLiteral(TTipoEventoDFe::tevCCe), "CCe");
    EXPECT_EQ(ConverteTipoEventoParaLiteral(TTipoEventoDFe::tevInsucessoEntregaCTe),
              "InsucessoEntregaCTe");
    EXPECT_EQ(ConverteTipoEventoParaLiteral(TTipoEventoDFe::tevNaoMapeado), "NaoMapeado");
    // Counts the events without a literal. An event added without one changes the total and fails
    // the check below, which makes the omission a deliberate choice. The same loop checks that the
    // two functions giving the code agree for each event.
    int vazios = 0;
    for (int i = 0; i < NumTiposEventoDFe; ++i) {
        const auto e = static_cast<TTipoEventoDFe>(i);
        EXPECT_EQ(TipoEventoToStr(e), ConverteTipoEventoParaCodigo(e));
        vazios += ConverteTipoEventoParaLiteral(e).isEmpty();
    }
    EXPECT_EQ(vazios, 11);
    // The NFe reader accepts just the codes of its own list: 110115 gives tevNaoMapeado with the
    // flag false.
    VerificaLista({
        {"110112", LER(ConverteStrParaTpEventoNFe, "110112"),
         V(TTipoEventoDFe::tevCancelamentoPorSubstituicao), true},
        {"110115", LER(ConverteStrParaTpEventoNFe, "110115"), V(TTipoEventoDFe::tevNaoMapeado),
         false},
        {"210210", LER(ConverteStrParaTpEventoNFe, "210210"),
         V(TTipoEventoDFe::tevManifDestCiencia), true},
        {"112150", LER(ConverteStrParaTpEventoNFe, "112150"),
         V(TTipoEventoDFe::tevAtualizacaoDataPrevisaoEntrega), true},
    });
}

TTipoEventoDFe ConversorQualquer(bool &ok, const QString &)
{
    ok = true;
    return TTipoEventoDFe::tevGTV;
}

TEST(ConversaoEvento, RegistroDeConversores)
{
    RegistrarConversorTpEventoDFe(&ConversorQualquer, "nfe"); // "NFe" is there: ignored
    // Goes through the codes of all events, including those the NFe reader refuses, so the lookup
    // by document name has to pass on both the value and a false flag unchanged.
    for (int i = 0; i < NumTiposEventoDFe; ++i) {
        const QString codigo = ConverteTipoEventoParaCodigo(static_cast<TTipoEventoDFe>(i));
        // The flags start out different, so they can be equal at the end only if at least one call
        // wrote its own.
        bool ok1 = false, ok2 = true;
        EXPECT_EQ(ConverteStrParaTpEventoDFe(ok1, codigo, "NFe"),
                  ConverteStrParaTpEventoNFe(ok2, codigo))
            << codigo.toStdString();
        EXPECT_EQ(ok1, ok2);
    }
    bool ok = false;
    // The document name is matched without regard to case, which is also why the registration
    // above counts as a repeat.
    EXPECT_EQ(ConverteStrParaTpEventoDFe(ok, "110110", "nfe"), TTipoEventoDFe::tevCCe);
    EXPECT_TRUE(ok);
    // Without a converter for the document name the flag is not touched: it keeps whatever the
    // caller put in it. Both starting values are tried to show this. A caller must therefore set
    // the flag to false beforehand, or an unknown document name can look like a success.
    for (bool inicial : {false, true}) {
        ok = inicial;
        EXPECT_EQ(ConverteStrParaTpEventoDFe(ok, "110110", "MDFe"), TTipoEventoDFe::tevNaoMapeado);
        EXPECT_EQ(ok, inicial);
    }
}

TEST(ConversaoDescricoes, TextosImpressos)
{
    // A known code is printed with a hyphen before its text, while an unknown one is joined
    // directly to NÃO DEFINIDO or NÃO DEFINIDA, as in 5NÃO DEFINIDO. The VIN text leaves an
    // unknown code out and is case-sensitive, so r is unknown and R is not. Padding applies to
    // known species only: 5 becomes 05-TRAÇÃO, but 8 stays 8NÃO DEFINIDA. The caller's payment
    // text is used for fpOutro alone, and only if not empty. The freight text for modFrete1
    // depends on the layout version, while modFrete9 reads the same in both.
    const struct
    {
        QString obtido, esperado;
    } casos[] = {
        {ConverteFormaPagamentoParaDescricao(TFormaPagamento::fpOutro, "Vale da casa"),
         "Vale da casa"},
        {ConverteFormaPagamentoParaDescricao(TFormaPagamento::fpOutro, ""), "Outro"},
        {ConverteFormaPagamentoParaDescricao(TFormaPagamento::fpDinheiro, "x"), "Dinheiro"},
        {ConverteFormaPagamentoParaDescricao(TFormaPagamento::fpTEFBookTransfer, ""),
         "TEF - Book Transfer"},
        {ConverteFormaPagamentoParaDescricao(TFormaPagamento::fpPIXEstatico, ""), "PIX - Estático"},
        {ConverteIndProcParaDescricao(TindProc::indProc9), "OUTROS"},
        {ConverteIndProcParaDescricao(TindProc::indProc1), "JUSTIÇA FEDERAL"},
        {ConverteTpRestParaTextoDANFE(5), "5NÃO DEFINIDO"},
        {ConverteTpRestParaTextoDANFE(0), "0-NÃO HÁ"},
        {ConverteTpRestParaTextoDANFE(9), "9-OUTRAS"},
        {ConverteCorDENATRANParaTextoDANFE("AZ"), "AZNÃO DEFINIDA"},
        {ConverteCorDENATRANParaTextoDANFE("02"), "02-AZUL"},
        {ConverteCorDENATRANParaTextoDANFE("16"), "16-FANTASIA"},
        {ConverteCorDENATRANParaTextoDANFE("17"), "17NÃO DEFINIDA"},
        {ConverteTpCombParaTextoDANFE("17"), "17-GASOLINA/ÁLCOOL/GNV"},
        {ConverteTpCombParaTextoDANFE("0"), "0NÃO DEFINIDO"},
        {ConverteTpCombParaTextoDANFE("27"), "27-ETANOL/ELÉTRICO"},
        {ConverteVINParaTextoDANFE("r"), "NÃO DEFINIDA"},
        {ConverteVINParaTextoDANFE("R"), "R-REMARCADO"},
        {ConverteVINParaTextoDANFE("N"), "N-NORMAL"},
        {ConverteEspVeicParaTextoDANFE(5), "05-TRAÇÃO"},
        {ConverteEspVeicParaTextoDANFE(8), "8NÃO DEFINIDA"},
        {ConverteTpVeicParaTextoDANFE(26), "26-MOTOR-CASA"},
        {ConverteTpVeicParaTextoDANFE(0), "0NÃO DEFINIDO"},
        {ConverteCondVeicParaTextoDANFE(TcondVeic::condVeic3), "3-SEMI-ACABADO"},
        {ConverteTpOpParaTextoDANFE(TtpOp::tpOp0), "0-OUTROS"},
        {ConverteTpArmaParaTextoDANFE(TtpArma::tpArma1), "1-USO RESTRITO"},
        {ConverteModalidadeFreteParaTextoDANFE(TmodFrete::modFrete1, TfisVersaoDF::ve310),
         "1 - DEST/REM"},
        {ConverteModalidadeFreteParaTextoDANFE(TmodFrete::modFrete1, TfisVersaoDF::ve400),
         "1 - DESTINATARIO"},
        {ConverteModalidadeFreteParaTextoDANFE(TmodFrete::modFrete0, TfisVersaoDF::ve400),
         "0 - REMETENTE"},
        {ConverteModalidadeFreteParaTextoDANFE(TmodFrete::modFrete9, TfisVersaoDF::ve310),
         "9 - SEM FRETE"},
        {ConverteModalidadeFreteParaTextoDANFE(TmodFrete::modFrete9, TfisVersaoDF::ve400),
         "9 - SEM FRETE"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(c.obtido, c.esperado);
}

} // namespace
