/*
 * Checks the conversions between the CT-e enumerations and the texts or numbers that stand for
 * them. List-style tables are walked ordinal by ordinal, from value to code and back, through
 * function pointers handed to one template. Codes that are read or written irregularly are stated
 * row by row, because a round trip cannot show them. The fixed tables raise on an unknown code,
 * while the other readers return a fallback member and report through an ok flag. The last event
 * test works on a converter registry shared with other document kinds, so it needs the
 * registration to have been made before it runs.
 */
#include "documents/core/FisConversao.h"
#include "documents/core/fis/EFisException.h"
#include "documents/cte/fiscteConversaoCTe.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace {

// Reduces an enumerator to its ordinal, so readers of different enumerations can share one
// comparison, one case table and one printable form in failure messages.
template <typename E> int V(E e)
{
    return static_cast<int>(e);
}

// value -> code -> value with ok true for every member of a list-style enumeration, except the
// members listed as irregular (written with no code, or with a code read as another member).
template <typename E>
void RoundTripLista(const char *nome, int membros, QString (*paraTexto)(E),
                    E (*deTexto)(bool &, const QString &), std::set<int> irregulares = {})
{
    // Takes the members to be numbered from 0 without gaps, so 7 for TpCTe visits 0 to 6. A member
    // added to an enumeration stays untested until its count in the caller is raised.
    for (int i = 0; i < membros; ++i) {
        // The skip comes before both conversions, so nothing at all is checked here for an
        // irregular member.
        if (irregulares.count(i))
            continue;
        // Starts false, so a reader that never touches the flag fails the check below.
        bool ok = false;
        const QString codigo = paraTexto(static_cast<E>(i));
        // The reader runs inside this expectation and sets ok, so the flag can only be checked
        // after it.
        EXPECT_EQ(V(deTexto(ok, codigo)), i)
            << nome << " " << i << " \"" << qPrintable(codigo) << "\"";
        EXPECT_TRUE(ok) << nome << " " << i;
    }
}

TEST(ConversaoCTeLista, CadaMembroRegularVoltaAoMesmoValor)
{
    RoundTripLista("TpCTe", 7, ConverteTpCTeParaStr, ConverteStrParaTpCTe);
    RoundTripLista("TpServ", 9, ConverteTpServParaStr, ConverteStrParaTpServ);
    RoundTripLista("Retira", 2, ConverteRetiraParaStr, ConverteStrParaRetira);
    RoundTripLista("Toma", 5, ConverteTomaParaStr, ConverteStrParaToma);
    RoundTripLista("Lota", 2, ConverteLotaParaStr, ConverteStrParaLota);
    RoundTripLista("Direc", 4, ConverteDirecParaStr, ConverteStrParaDirec);
    RoundTripLista("TpTraf", 4, ConverteTpTrafParaStr, ConverteStrParaTpTraf);
    // The "-1" of dpNaoInformado takes part in the round trip like any other code, as does that of
    // hrNaoInformado in the next line.
    RoundTripLista("TpPer", 6, ConverteTpPerParaStr, ConverteStrParaTpPer);
    RoundTripLista("TpHor", 6, ConverteTpHorParaStr, ConverteStrParaTpHor);
    RoundTripLista("TpDocOutros", 5, ConverteTpDocOutrosParaStr, ConverteStrParaTpDocOutros);
    RoundTripLista("TpDocAnterior", 15, ConverteTpDocAnteriorParaStr, ConverteStrParaTpDocAnterior);
    RoundTripLista("TpPropVeiculo", 2, ConverteTpPropVeiculoParaStr, ConverteStrParaTpPropVeiculo);
    RoundTripLista("Ferrovia", 2, ConverteFerroviaParaStr, ConverteStrParaFerrovia);
    RoundTripLista("IndNegociavel", 2, ConverteIndNegociavelParaStr, ConverteStrParaIndNegociavel);
    RoundTripLista("TpVeic", 2, ConverteTpVeicParaStr, ConverteStrParaTpVeic);
    RoundTripLista("TpEspecie", 4, ConverteTpEspecieParaStr, ConverteStrParaTpEspecie);
    RoundTripLista("RespSeg", 6, ConverteRespSegParaStr, ConverteStrParaRespSeg);
    RoundTripLista("UniAP", 5, ConverteUniAPParaStr, ConverteStrParaUniAP);
    // ftNenhum is written as an empty code, and the empty code reads back as ftNenhum with ok
    // true, so it needs no entry among the irregular members. The same holds for crtNenhum in
    // TCRTCTe.
    RoundTripLista("TpFretamento", 3, ConverteTpFretamentoParaStr, ConverteStrParaTpFretamento);
    RoundTripLista("TpCompGTVe", 6, ConverteTpCompGTVeParaStr, ConverteStrParaTpCompGTVe);
    RoundTripLista("TpNumerario", 2, ConverteTpNumerarioParaStr, ConverteStrParaTpNumerario);
    RoundTripLista("CRTCTe", 5, ConverteCRTCTeParaStr, ConverteStrParaCRTCTe);
    RoundTripLista("TpPrest", 2, ConverteTpPrestParaStr, ConverteStrParaTpPrest);
    RoundTripLista("VersaoCTe", 3, ConverteVersaoCTeParaStr, ConverteStrParaVersaoCTe);
    // moCTeSimp is written as "57", the same code as moCTe, and "57" reads as moCTe. One of the
    // four members therefore cannot come back to itself and is left out.
    RoundTripLista("ModeloCTe", 4, ConverteModeloCTeParaStr, ConverteStrParaModeloCTe, {3});
    // Services are converted by name instead of by number. Ordinals 13 and 14 are the two that
    // SchemaDeCadaServico expects to have no schema but schErro.
    RoundTripLista("ServicoWebCTe", 16, ConverteServicoCTeParaNome, ConverteNomeParaServicoCTe,
                   {13, 14});
}

// Codes read by the list conversions: case ignored, unknown codes give ok false and the first
// member, an empty code matches only where a table lists one.
TEST(ConversaoCTeLista, LeituraDeCodigos)
{
    struct Caso
    {
        const char *nome;
        QString codigo;
        int (*le)(bool &, const QString &);
        int esperado;
        bool ok;
    };
// Wraps a reader so that it returns an ordinal. F is written into the lambda's body by the macro,
// so nothing is captured and the lambda converts to the plain function pointer held in Caso.
#define LE(F) [](bool &ok, const QString &s) { return V(F(ok, s)); }
    // The fallback member may equal a genuine result, so each row states the flag too. "1" for
    // cInfManu gives im01 only because im01 is the fallback, hence ok false. "5" lies between two
    // listed codes of tpServ and is still unknown, and "4.0" is not taken for "4.00".
    const Caso casos[] = {
        {"tpServ 4", "4", LE(ConverteStrParaTpServ), V(TtpServ::svVincMultimodal), true},
        {"tpServ 5", "5", LE(ConverteStrParaTpServ), V(TtpServ::svNormal), false},
        {"tpServ 6", "6", LE(ConverteStrParaTpServ), V(TtpServ::svTranspPessoas), true},
        {"direc n", "n", LE(ConverteStrParaDirec), V(Tdirec::drNorte), true},
        {"direc o", "o", LE(ConverteStrParaDirec), V(Tdirec::drOeste), true},
        {"tpFretamento vazio", "", LE(ConverteStrParaTpFretamento), V(TtpFretamento::ftNenhum),
         true},
        {"CRT vazio", "", LE(ConverteStrParaCRTCTe), V(TCRTCTe::crtNenhum), true},
        {"tpCTe vazio", "", LE(ConverteStrParaTpCTe), V(TtpCTe::ctNormal), false},
        {"tpCTe 9", "9", LE(ConverteStrParaTpCTe), V(TtpCTe::ctNormal), false},
        {"modelo 57", "57", LE(ConverteStrParaModeloCTe), V(TModeloCTe::moCTe), true},
        {"modelo 67", "67", LE(ConverteStrParaModeloCTe), V(TModeloCTe::moCTeOS), true},
        {"cInfManu 10", "10", LE(ConverteStrParaCInfManu), V(TcInfManu::im10), true},
        {"cInfManu 99", "99", LE(ConverteStrParaCInfManu), V(TcInfManu::im99), true},
        {"cInfManu 1", "1", LE(ConverteStrParaCInfManu), V(TcInfManu::im01), false},
        {"tpPer -1", "-1", LE(ConverteStrParaTpPer), V(TtpPer::dpNaoInformado), true},
        {"tpHor -1", "-1", LE(ConverteStrParaTpHor), V(TtpHor::hrNaoInformado), true},
        {"tpProp t", "t", LE(ConverteStrParaTpPropVeiculo), V(TtpPropVeiculo::ppTerceiro), true},
        {"versão 4.00", "4.00", LE(ConverteStrParaVersaoCTe), V(TVersaoCTe::ve400), true},
        {"versão 4.0", "4.0", LE(ConverteStrParaVersaoCTe), V(TVersaoCTe::ve200), false},
        {"serviço minúsculo", "cterecepcaosimp", LE(ConverteNomeParaServicoCTe),
         V(TServicoWebCTe::swRecepcaoSimp), true},
        {"serviço vazio", "", LE(ConverteNomeParaServicoCTe), V(TServicoWebCTe::swRecepcao), false},
    };
#undef LE
    for (const Caso &c : casos) {
        // Starting from the opposite of the expected flag makes a reader that leaves ok untouched
        // fail on accepted and refused codes alike.
        bool ok = !c.ok;
        EXPECT_EQ(c.le(ok, c.codigo), c.esperado) << c.nome;
        EXPECT_EQ(ok, c.ok) << c.nome;
    }
}

// States the written codes outright. A round trip would still pass if a writer and its reader
// agreed on the same wrong code.
TEST(ConversaoCTeLista, CodigosEscritosIrregulares)
{
    // TcInfManu has no line in the round-trip test because its two directions differ: im01 is
    // written as "1", which the reader refuses, and im10 is written as nothing although "10" reads
    // as im10.
    const std::pair<QString, QString> casos[] = {
        {ConverteModeloCTeParaStr(TModeloCTe::moCTeSimp), "57"},
        {ConverteModeloCTeParaStr(TModeloCTe::moGTVe), "64"},
        {ConverteCInfManuParaStr(TcInfManu::im01), "1"},
        {ConverteCInfManuParaStr(TcInfManu::im09), "9"},
        {ConverteCInfManuParaStr(TcInfManu::im10), ""},
        {ConverteCInfManuParaStr(TcInfManu::im15), ""},
        {ConverteCInfManuParaStr(TcInfManu::im99), "99"},
        {ConverteTpServParaStr(TtpServ::svTranspPessoas), "6"},
        {ConverteTpPerParaStr(TtpPer::dpNaoInformado), "-1"},
        {ConverteTpFretamentoParaStr(TtpFretamento::ftNenhum), ""},
        {ConverteCRTCTeParaStr(TCRTCTe::crtNenhum), ""},
        {ConverteForPagParaStr(TforPag::fpOutros), "2"},
        {ConverteVersaoCTeParaStr(TVersaoCTe::ve400), "4.00"},
        {ConverteServicoCTeParaNome(TServicoWebCTe::swURLQRCode), ""},
        {ConverteServicoCTeParaNome(TServicoWebCTe::swRecepcaoEventoAN), "RecepcaoEventoAN"},
        {ConverteTpDocAnteriorParaStr(TtpDocAnterior::da99), "99"},
        {ConverteTpDocOutrosParaStr(TtpDocOutros::doCFeSAT), "59"},
    };
    for (const auto &[obtido, esperado] : casos)
        EXPECT_EQ(obtido, esperado);
}

// Fixed tables: exact comparison, unknown codes raise with the text received.
TEST(ConversaoCTeTabelaFixa, LeituraExataOuExcecao)
{
    // The empty text is a listed code of TclassDuto, so it gives cdNenhum instead of raising, and
    // cdNenhum is written back as empty text.
    EXPECT_EQ(StrToClassDuto(""), TclassDuto::cdNenhum);
    EXPECT_EQ(StrToClassDuto("3"), TclassDuto::cdOleoduto);
    EXPECT_EQ(StrToTpContratacao("2"), TtpContratacao::tcCodigo2);
    // The leading zero belongs to the code: "04" is read, while "1" raises in the cases below even
    // though "01" is what mnfModelo01 writes.
    EXPECT_EQ(StrToModeloNF("04"), TfiscteModeloNF::mnfModelo04);
    EXPECT_EQ(ClassDutoToStr(TclassDuto::cdNenhum), "");
    EXPECT_EQ(TpContratacaoToStr(TtpContratacao::tcCodigo3), "3");
    EXPECT_EQ(ModeloNFToStr(TfiscteModeloNF::mnfModelo01), "01");

    const struct
    {
        std::function<void()> chamada;
        // The whole message is compared, including the text received. For "1 " the trailing blank
        // must survive, which shows that the reader neither trims its input nor tidies it for the
        // message.
        QString mensagem;
    } erros[] = {
        {[] { StrToClassDuto("1 "); }, "Valor string inválido para TclassDuto: 1 "},
        {[] { StrToModeloNF("1"); }, "Valor string inválido para TfiscteModeloNF: 1"},
        {[] { StrToTpContratacao("x"); }, "Valor string inválido para TtpContratacao: x"},
    };
    for (const auto &e : erros) {
        try {
            e.chamada();
            // Reached only when the call returned normally. ADD_FAILURE records the failure
            // without throwing, so it can stand inside the try and the remaining cases still run.
            ADD_FAILURE() << "nenhuma exceção: " << qPrintable(e.mensagem);
        } catch (const EFisException &x) {
            // Only EFisException is caught, so an exception of an unrelated type would leave the
            // loop and fail the whole test.
            EXPECT_EQ(x.Message(), e.mensagem);
        }
    }
}

TEST(ConversaoCTeVersao, NumeroEVersao)
{
    // ve200 is both the result for 2 and the fallback for a refused number, so only ok separates
    // them. 3.5 is not rounded to a neighbouring version: it gives ve200 with ok false.
    const struct
    {
        double numero;
        TVersaoCTe versao;
        bool ok;
    } casos[] = {{2, TVersaoCTe::ve200, true},  {3, TVersaoCTe::ve300, true},
                 {4, TVersaoCTe::ve400, true},  {3.5, TVersaoCTe::ve200, false},
                 {0, TVersaoCTe::ve200, false}, {5, TVersaoCTe::ve200, false}};
    for (const auto &c : casos) {
        bool ok = !c.ok;
        EXPECT_EQ(ConverteNumeroParaVersaoCTe(ok, c.numero), c.versao) << c.numero;
        EXPECT_EQ(ok, c.ok) << c.numero;
        // The way back is tried only for accepted numbers. A refused 5 yields ve200, which would
        // turn into 2 and not into 5.
        if (c.ok) {
            EXPECT_EQ(ConverteVersaoCTeParaNumero(c.versao), c.numero);
        }
    }
    // Ordinal 3 is one past the three versions. It gives 0, a number that the conversion above
    // refuses in turn.
    EXPECT_EQ(ConverteVersaoCTeParaNumero(static_cast<TVersaoCTe>(3)), 0);
}

TEST(ConversaoCTeServico, SchemaDeCadaServico)
{
    // Indexed by the ordinal of TServicoWebCTe, so the entries must keep the order of that
    // enumeration. Several services share a schema: 0 and 11 expect schCTe, 7 and 8 expect
    // schEventoCTe.
    const TSchemaCTe esperado[] = {
        TSchemaCTe::schCTe,        TSchemaCTe::schconsReciCTe, TSchemaCTe::schcancCTe,
        TSchemaCTe::schInutCTe,    TSchemaCTe::schconsSitCTe,  TSchemaCTe::schconsStatServCTe,
        TSchemaCTe::schconsCad,    TSchemaCTe::schEventoCTe,   TSchemaCTe::schEventoCTe,
        TSchemaCTe::schdistDFeInt, TSchemaCTe::schCTeOS,       TSchemaCTe::schCTe,
        TSchemaCTe::schGTVe,       TSchemaCTe::schErro,        TSchemaCTe::schErro,
        TSchemaCTe::schCTeSimp};
    // Ties the table's length to the bound written in the loop. With a shorter table the loop
    // would read past its end, so a new service means changing the table and both numbers.
    static_assert(std::size(esperado) == 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ConverteServicoCTeParaSchema(static_cast<TServicoWebCTe>(i)), esperado[i]) << i;
}

TEST(ConversaoCTeSchema, NomesEPrefixos)
{
    // The name is the enumerator without its leading "sch", keeping the case of the rest, so
    // schevCancCTe gives "evCancCTe".
    EXPECT_EQ(ConverteSchemaCTeParaStr(TSchemaCTe::schErro), "Erro");
    EXPECT_EQ(ConverteSchemaCTeParaStr(TSchemaCTe::schCTe), "CTe");
    EXPECT_EQ(ConverteSchemaCTeParaStr(TSchemaCTe::schevCancCTe), "evCancCTe");
    EXPECT_EQ(ConverteSchemaCTeParaStr(TSchemaCTe::schcteModalRodoviario), "cteModalRodoviario");
    EXPECT_EQ(ConverteSchemaCTeParaStr(TSchemaCTe::schevCancPrestDesacordo),
              "evCancPrestDesacordo");
    EXPECT_EQ(ConverteSchemaCTeParaStr(TSchemaCTe::schevCancVincPgto), "evCancVincPgto");

    EXPECT_EQ(ConverteModeloCTeParaPrefixo(TModeloCTe::moCTe), "CTe");
    EXPECT_EQ(ConverteModeloCTeParaPrefixo(TModeloCTe::moGTVe), "GTVe");
    EXPECT_EQ(ConverteModeloCTeParaPrefixo(TModeloCTe::moCTeOS), "CTeOS");
    // The prefix tells moCTeSimp from moCTe, which their shared code "57" cannot do.
    EXPECT_EQ(ConverteModeloCTeParaPrefixo(TModeloCTe::moCTeSimp), "CTeSimp");
    // A value outside the enumeration falls back to the prefix of moCTe instead of giving an empty
    // text.
    EXPECT_EQ(ConverteModeloCTeParaPrefixo(static_cast<TModeloCTe>(9)), "CTe");
}

TEST(ConversaoCTeModal, VersaoDoModal)
{
    // The last row is a value outside the enumeration, which must be treated like ve200.
    const struct
    {
        TVersaoCTe versao;
        const char *texto;
    } versoes[] = {{TVersaoCTe::ve200, "2.00"},
                   {TVersaoCTe::ve300, "3.00"},
                   {TVersaoCTe::ve400, "4.00"},
                   {static_cast<TVersaoCTe>(7), "2.00"}};
    for (const auto &v : versoes) {
        for (int modal = 0; modal <= 6; ++modal) {
            // Ordinals 0 to 5 give the text of the version and 6 gives none, whatever the version:
            // for ve400, modal 5 expects "4.00" and modal 6 an empty text. QString compares null
            // and empty as equal, so either would pass.
            const QString esperado = modal <= 5 ? QString::fromLatin1(v.texto) : QString();
            EXPECT_EQ(ObterVersaoModal(v.versao, static_cast<TModal>(modal)), esperado)
                << v.texto << " modal " << modal;
        }
    }
}

// Shared by the two event tests. "-99999" is listed on purpose: it is the code of tevNaoMapeado
// and counts as a known one.
const char *const kCodigosEventoCTe[] = {"-99999", "110110", "110111", "110113", "110160", "110170",
                                         "110180", "110181", "610110", "310610", "310611", "610111",
                                         "110190", "110191", "510630", "110300", "110301"};

TEST(ConversaoCTeEvento, DezesseteCodigos)
{
    for (const char *codigo : kCodigosEventoCTe) {
        bool ok = false;
        const TTipoEventoDFe t = ConverteStrParaTipoEventoCTe(ok, codigo);
        EXPECT_TRUE(ok) << codigo;
        // Getting the same code back also rules out two codes of the list being read as one event,
        // since an event has a single written code.
        EXPECT_EQ(ConverteTipoEventoParaCodigo(t), codigo);
    }
    // tevNaoMapeado comes back in two situations that only ok separates: "110112" is unknown here
    // and clears the flag, while "-99999" is a listed code and sets it. The flag is set to the
    // opposite value before each of the two calls.
    bool ok = true;
    EXPECT_EQ(ConverteStrParaTipoEventoCTe(ok, "110112"), TTipoEventoDFe::tevNaoMapeado);
    EXPECT_FALSE(ok);
    ok = false;
    EXPECT_EQ(ConverteStrParaTipoEventoCTe(ok, "-99999"), TTipoEventoDFe::tevNaoMapeado);
    EXPECT_TRUE(ok);
    // The ordinals the CT-e readers and the event model count on.
    EXPECT_EQ(V(ConverteStrParaTipoEventoCTe(ok, "110170")), 33);
    EXPECT_EQ(V(ConverteStrParaTipoEventoCTe(ok, "310610")), 34);
    EXPECT_EQ(V(ConverteStrParaTipoEventoCTe(ok, "110301")), 95);
}

// The test environment registers as start-up does.
TEST(ConversaoCTeEvento, RegistroNoLeitorCompartilhado)
{
    for (const char *codigo : kCodigosEventoCTe) {
        // Both spellings must reach the same converter, since the registry ignores the case of the
        // document name.
        for (const char *nome : {"CTe", "cte"}) {
            bool okCTe = false, okDFe = false;
            EXPECT_EQ(ConverteStrParaTpEventoDFe(okDFe, codigo, nome),
                      ConverteStrParaTipoEventoCTe(okCTe, codigo))
                << codigo << " " << nome;
            EXPECT_EQ(okDFe, okCTe) << codigo;
        }
    }
    // A second registration keeps the first converter.
    RegistrarConversorTpEventoDFe(
        [](bool &ok, const QString &) {
            // Answers tevCCe for any code, so the checks on "110111" and "999999" below would fail
            // at once if this converter had replaced the first one.
            ok = true;
            return TTipoEventoDFe::tevCCe;
        },
        "CTe");
    // Repeating the whole registration must be harmless as well, leaving the converter already in
    // place.
    RegistrarDocumentosCTe();
    bool ok = true;
    EXPECT_EQ(ConverteStrParaTpEventoDFe(ok, "110111", "CTe"), TTipoEventoDFe::tevCancelamento);
    EXPECT_EQ(ConverteStrParaTpEventoDFe(ok, "999999", "CTe"), TTipoEventoDFe::tevNaoMapeado);
    EXPECT_FALSE(ok);
    // The NF-e keeps its own reading: "110112" is one of its codes.
    bool okNFe = false;
    bool okLido = false;
    EXPECT_EQ(ConverteStrParaTpEventoDFe(okLido, "110112", "NFe"),
              ConverteStrParaTpEventoNFe(okNFe, "110112"));
    EXPECT_TRUE(okLido);
    // The equality above would also hold if both readers gave tevNaoMapeado, so this line makes
    // sure the code really is mapped.
    EXPECT_NE(ConverteStrParaTpEventoDFe(okLido, "110112", "NFe"), TTipoEventoDFe::tevNaoMapeado);
}

} // namespace
