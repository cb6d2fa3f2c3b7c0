/*
 * Translates the NF-e and NFC-e enumerations to and from the codes a document carries, and into
 * the descriptions printed for people. Constant tables hold one code per enumeration member,
 * placed by the member's ordinal, and most conversions read them through a pair list that is built
 * on first use and shared by the writing and the reading function. Reading functions with an ok
 * argument report an unlisted text there while still returning a usable value, so ok has to be
 * looked at before the result. The printed texts come from separate arrays that follow the same
 * member order, which means a change to an enumeration has to be carried through its code table
 * and its text array together. RegistrarConversoresNFe has to run at start-up, before an event
 * code is looked up by document name.
 */
#include "documents/core/FisConversaoNFe.h"

#include "documents/core/FisDFeTabelas.h"
#include "platform/rtl/SysUtils.h"

#include <array>

using namespace fis_tabelas;

namespace {

// The pair order carries meaning: the first pair is what an unlisted text falls back to. A text
// such as "57" therefore gives moNFe with ok false, not an error, and swapping the two lines would
// turn that fallback into moNFCe.
const TListaPares &ListaModeloDF()
{
    static const TListaPares l =
        ListaDePares<TfisModeloDF>({{"55", TfisModeloDF::moNFe}, {"65", TfisModeloDF::moNFCe}});
    return l;
}

// Versions are matched as text, not as numbers. "4.00" reads as ve400, but "4.0" or " 4.00" is not
// listed, so ok becomes false and the result is ve200, the first pair. ConverteNumeroParaVersaoDF
// is the way in for a numeric version.
const TListaPares &ListaVersaoDF()
{
    static const TListaPares l = ListaDePares<TfisVersaoDF>({{"2.00", TfisVersaoDF::ve200},
                                                             {"3.00", TfisVersaoDF::ve300},
                                                             {"3.10", TfisVersaoDF::ve310},
                                                             {"4.00", TfisVersaoDF::ve400}});
    return l;
}

// The list macro is expanded keeping just the key of each entry, so position i holds the key of
// the service whose ordinal is i. ListaServicoNFe depends on that correspondence.
constexpr const char *kChavesServico[] = {
#define ORV_SERVICO_NFE_CHAVE(nome, chave) chave,
    ORV_SERVICOS_NFE(ORV_SERVICO_NFE_CHAVE)
#undef ORV_SERVICO_NFE_CHAVE
};
// The array size is deduced from the expansion, so this catches an entry added to the list or to
// the enumeration alone. It compares counts, not order.
static_assert(std::size(kChavesServico) == Membros(TServicoNFe::snURLConsultaNFCe));

// The services up to snEventoEPEC; the address entries read by literal keys are not listed.
const TListaPares &ListaServicoNFe()
{
    // The lambda runs once, when the static is initialised on the first call. Later calls return a
    // reference to the same constant list, which lives until the program ends.
    static const TListaPares l = [] {
        TListaPares lista;
        // The bound is inclusive, so snEventoEPEC itself is listed. The loop index serves as both
        // the position of the key and the member's value, hence the enumeration has to start at
        // zero, have no gaps, and keep the address entries after snEventoEPEC.
        for (int i = 0; i <= static_cast<int>(TServicoNFe::snEventoEPEC); ++i) {
            lista.codigos << QString::fromLatin1(kChavesServico[i]);
            lista.valores << i;
        }
        return lista;
    }();
    return l;
}

// Each name is the macro argument turned into text, so renaming an entry of the list also changes
// the string returned by ConverteSchemaNFeParaNome.
constexpr const char *kNomesSchemaNFe[] = {
#define ORV_SCHEMA_NFE_NOME(nome) #nome,
    ORV_SCHEMAS_NFE(ORV_SCHEMA_NFE_NOME)
#undef ORV_SCHEMA_NFE_NOME
};
// A fixed number rather than a member is compared here, so adding or removing a schema means
// updating it by hand, after checking that the enumeration matches.
static_assert(std::size(kNomesSchemaNFe) == 50);

// Ties an event schema to a name made of "e" and the event code: schEnvCCe goes with "e110110",
// for example. Only schemas of individual events belong here; for other members
// ConverteSchemaEventoParaNome returns an empty name. A new event needs its own pair, and since
// lookups go by value, each schema should stay listed once.
const TListaPares &ListaSchemaEvento()
{
    static const TListaPares l = ListaDePares<TSchemaNFe>({
        {"e110001", TSchemaNFe::schCancGenerico},
        {"e110110", TSchemaNFe::schEnvCCe},
        {"e110111", TSchemaNFe::schcancNFe},
        {"e110112", TSchemaNFe::schCancSubst},
        {"e110140", TSchemaNFe::schEnvEPEC},
        {"e111500", TSchemaNFe::schPedProrrog1},
        {"e111501", TSchemaNFe::schPedProrrog2},
        {"e111502", TSchemaNFe::schCanPedProrrog1},
        {"e111503", TSchemaNFe::schCanPedProrrog2},
        {"e210200", TSchemaNFe::schManifDestConfirmacao},
        {"e210210", TSchemaNFe::schManifDestCiencia},
        {"e210220", TSchemaNFe::schManifDestDesconhecimento},
        {"e210240", TSchemaNFe::schManifDestOperNaoRealizada},
        {"e110130", TSchemaNFe::schCompEntrega},
        {"e110131", TSchemaNFe::schCancCompEntrega},
        {"e110150", TSchemaNFe::schAtorInteressadoNFe},
        {"e110192", TSchemaNFe::schInsucessoEntregaNFe},
        {"e110193", TSchemaNFe::schCancInsucessoEntregaNFe},
        {"e110750", TSchemaNFe::schConcFinanceira},
        {"e110751", TSchemaNFe::schCancConcFinanceira},
        {"e112110", TSchemaNFe::schPagIntegLibCredPresAdq},
        {"e112120", TSchemaNFe::schImporALCZFM},
        {"e112130", TSchemaNFe::schPerecPerdaRouboFurtoTranspContratFornec},
        {"e112140", TSchemaNFe::schFornecNaoRealizPagAntec},
        {"e211110", TSchemaNFe::schSolicApropCredPres},
        {"e211120", TSchemaNFe::schDestItemConsPessoal},
        {"e211124", TSchemaNFe::schPerecPerdaRouboFurtoTranspContratAqu},
        {"e211128", TSchemaNFe::schAceiteDebitoApuracaoNotaCredito},
        {"e211130", TSchemaNFe::schImobilizacaoItem},
        {"e211140", TSchemaNFe::schSolicApropCredCombustivel},
        {"e211150", TSchemaNFe::schSolicApropCredBensServicos},
        {"e212110", TSchemaNFe::schManifPedTransfCredIBSSucessao},
        {"e212120", TSchemaNFe::schManifPedTransfCredCBSSucessao},
        {"e112150", TSchemaNFe::schAtualizacaoDataPrevisaoEntrega},
    });
    return l;
}

// The pattern of the tables below: the position is the member's ordinal, so codes cannot be sorted
// or regrouped without reordering the enumeration too. The array size is written out, and an
// initialiser with fewer strings than that would leave null pointers at the end.
constexpr std::array<const char *, 4> kTfisIndicadorPagamento{"0", "1", "2", ""};
// Compares the declared size with the number of members up to the last one, so a member appended
// to the enumeration stops the build once the assertion names it. A changed order still compiles.
static_assert(kTfisIndicadorPagamento.size() == Membros(TfisIndicadorPagamento::indPagNenhum));
// The list is a function-local static: built on the first call, with initialisation guarded by the
// language against concurrent first calls, then returned by reference without copying. The other
// list functions in this file work the same way.
const TListaPares &ListaTfisIndicadorPagamento()
{
    static const TListaPares l = ListaDaTabela(kTfisIndicadorPagamento);
    return l;
}
constexpr std::array<const char *, 6> kTfinNFe{"1", "2", "3", "4", "5", "6"};
static_assert(kTfinNFe.size() == Membros(TfinNFe::finNFe6));
const TListaPares &ListaTfinNFe()
{
    static const TListaPares l = ListaDaTabela(kTfinNFe);
    return l;
}
constexpr std::array<const char *, 3> kTidDest{"1", "2", "3"};
static_assert(kTidDest.size() == Membros(TidDest::idDest3));
const TListaPares &ListaTidDest()
{
    static const TListaPares l = ListaDaTabela(kTidDest);
    return l;
}
constexpr std::array<const char *, 2> kTindFinal{"0", "1"};
static_assert(kTindFinal.size() == Membros(TindFinal::indFinal1));
const TListaPares &ListaTindFinal()
{
    static const TListaPares l = ListaDaTabela(kTindFinal);
    return l;
}
// Codes and ordinals part at the end: "9" sits at position 6. Casting a code's number to the
// enumeration would be wrong for it, so go through the table.
constexpr std::array<const char *, 7> kTindPres{"0", "1", "2", "3", "4", "5", "9"};
static_assert(kTindPres.size() == Membros(TindPres::indPres9));
const TListaPares &ListaTindPres()
{
    static const TListaPares l = ListaDaTabela(kTindPres);
    return l;
}
// The member without a numeric code comes first here, which shifts the rest by one: code "0" is
// ordinal 1 and "1" is ordinal 2. Being first, that member is also the value given for an unlisted
// text.
constexpr std::array<const char *, 3> kTindIntermed{"", "0", "1"};
static_assert(kTindIntermed.size() == Membros(TindIntermed::indIntermed1));
const TListaPares &ListaTindIntermed()
{
    static const TListaPares l = ListaDaTabela(kTindIntermed);
    return l;
}
// This enumeration has no pair list; TpNFDebitoToStr and StrToTpNFDebito work on the table
// directly. Codes are two digits wide, so the leading zero is part of the text.
constexpr std::array<const char *, 9> kTtpNFDebito{"",   "01", "02", "03", "04",
                                                   "05", "06", "07", "08"};
static_assert(kTtpNFDebito.size() == Membros(TtpNFDebito::tpNFDebito08));
constexpr std::array<const char *, 7> kTtpNFCredito{"", "01", "02", "03", "04", "05", "06"};
static_assert(kTtpNFCredito.size() == Membros(TtpNFCredito::tpNFCredito06));
// Letter case is ignored when reading, so "2b" is taken as "2B", while writing gives the capital
// form kept here.
constexpr std::array<const char *, 4> kTmodRefECF{"", "2B", "2C", "2D"};
static_assert(kTmodRefECF.size() == Membros(TmodRefECF::modRefECF2D));
const TListaPares &ListaTmodRefECF()
{
    static const TListaPares l = ListaDaTabela(kTmodRefECF);
    return l;
}
// Position 5 holds "9", not "5". ConverteIndProcParaDescricao keeps its texts in this same order,
// so the two arrays have to change together.
constexpr std::array<const char *, 6> kTindProc{"0", "1", "2", "3", "4", "9"};
static_assert(kTindProc.size() == Membros(TindProc::indProc9));
const TListaPares &ListaTindProc()
{
    static const TListaPares l = ListaDaTabela(kTindProc);
    return l;
}
// The codes have gaps and a leading zero. Since text is compared and not numbers, "08" is listed
// but "8" is not.
constexpr std::array<const char *, 6> kTtpAto{"", "08", "10", "12", "14", "15"};
static_assert(kTtpAto.size() == Membros(TtpAto::tpAto15));
const TListaPares &ListaTtpAto()
{
    static const TListaPares l = ListaDaTabela(kTtpAto);
    return l;
}
constexpr std::array<const char *, 4> kTCRT{"1", "2", "3", "4"};
static_assert(kTCRT.size() == Membros(TCRT::crt4));
// Written as explicit pairs because the table order could not give crt3 as the fallback. Under the
// list-style rule an unlisted text takes the first pair's value, here crt3 with ok false. crt3
// appears twice, and as the later pair wins, it is written as "3". Moving the first line to the
// end would change both results.
const TListaPares &ListaTCRT()
{
    static const TListaPares l = ListaDePares<TCRT>({{"", TCRT::crt3},
                                                     {"1", TCRT::crt1},
                                                     {"2", TCRT::crt2},
                                                     {"3", TCRT::crt3},
                                                     {"4", TCRT::crt4}});
    return l;
}
// Ordinals run against the codes: position 0 is "1" and position 1 is "0".
constexpr std::array<const char *, 2> kTindTot{"1", "0"};
static_assert(kTindTot.size() == Membros(TindTot::indTot0));
// Lists the pairs in the opposite order to kTindTot, so that an unlisted text falls back to
// indTot0. A list made straight from the table would start with "1" and fall back to the other
// member.
const TListaPares &ListaTindTot()
{
    static const TListaPares l =
        ListaDePares<TindTot>({{"0", TindTot::indTot0}, {"1", TindTot::indTot1}});
    return l;
}
// Reading ignores letter case, so "s" and "n" are accepted as well. An unlisted text gives the "S"
// member with ok false, which makes checking ok important here.
constexpr std::array<const char *, 3> kTindEscala{"S", "N", ""};
static_assert(kTindEscala.size() == Membros(TindEscala::indEscalaNenhum));
const TListaPares &ListaTindEscala()
{
    static const TListaPares l = ListaDaTabela(kTindEscala);
    return l;
}
// Used directly by TpCredPresIBSZFMToStr and StrToTpCredPresIBSZFM. The digits start at position
// 1, so the member for "0" has ordinal 1 and the one for "4" has ordinal 5.
constexpr std::array<const char *, 6> kTTpCredPresIBSZFM{"", "0", "1", "2", "3", "4"};
static_assert(kTTpCredPresIBSZFM.size() == Membros(TTpCredPresIBSZFM::tpCredPresIBSZFM4));
constexpr std::array<const char *, 8> kTtpGuia{"", "1", "2", "3", "4", "5", "6", "7"};
static_assert(kTtpGuia.size() == Membros(TtpGuia::tpGuia7));
// Codes are written without padding, and the comparison is textual: "1" is found, "01" is not.
constexpr std::array<const char *, 13> kTtpViaTransp{"1", "2", "3",  "4",  "5",  "6", "7",
                                                     "8", "9", "10", "11", "12", "13"};
static_assert(kTtpViaTransp.size() == Membros(TtpViaTransp::tpViaTransp13));
const TListaPares &ListaTtpViaTransp()
{
    static const TListaPares l = ListaDaTabela(kTtpViaTransp);
    return l;
}
constexpr std::array<const char *, 3> kTtpIntermedio{"1", "2", "3"};
static_assert(kTtpIntermedio.size() == Membros(TtpIntermedio::tpIntermedio3));
const TListaPares &ListaTtpIntermedio()
{
    static const TListaPares l = ListaDaTabela(kTtpIntermedio);
    return l;
}
// "0" is the last member, at position 3, so an unlisted text falls back to the member for "1" and
// not to the one for "0". ConverteTpOpParaTextoDANFE repeats this order in its texts.
constexpr std::array<const char *, 4> kTtpOp{"1", "2", "3", "0"};
static_assert(kTtpOp.size() == Membros(TtpOp::tpOp0));
const TListaPares &ListaTtpOp()
{
    static const TListaPares l = ListaDaTabela(kTtpOp);
    return l;
}
constexpr std::array<const char *, 3> kTcondVeic{"1", "2", "3"};
static_assert(kTcondVeic.size() == Membros(TcondVeic::condVeic3));
const TListaPares &ListaTcondVeic()
{
    static const TListaPares l = ListaDaTabela(kTcondVeic);
    return l;
}
constexpr std::array<const char *, 2> kTtpArma{"0", "1"};
static_assert(kTtpArma.size() == Membros(TtpArma::tpArma1));
const TListaPares &ListaTtpArma()
{
    static const TListaPares l = ListaDaTabela(kTtpArma);
    return l;
}
constexpr std::array<const char *, 2> kTindImport{"0", "1"};
static_assert(kTindImport.size() == Membros(TindImport::indImport1));
const TListaPares &ListaTindImport()
{
    static const TListaPares l = ListaDaTabela(kTindImport);
    return l;
}
// The last position belongs to modBCNenhum, a real member of the enumeration, so table and
// enumeration have the same length. The similar kTmodBCST below differs in this.
constexpr std::array<const char *, 5> kTmodBC{"0", "1", "2", "3", ""};
static_assert(kTmodBC.size() == Membros(TmodBC::modBCNenhum));
const TListaPares &ListaTmodBC()
{
    static const TListaPares l = ListaDaTabela(kTmodBC);
    return l;
}
constexpr std::array<const char *, 8> kTmodBCST{"0", "1", "2", "3", "4", "5", "6", ""};
// The table has one entry more than the enumeration has members: seven members up to modBCST6 and
// eight strings. The "+ 1" accounts for that extra entry, which no named member here stands for,
// and lists made from such tables pass a second argument.
static_assert(kTmodBCST.size() == Membros(TmodBCST::modBCST6) + 1);
const TListaPares &ListaTmodBCST()
{
    static const TListaPares l = ListaDaTabela(kTmodBCST, 255);
    return l;
}
// Codes follow the ordinals plus one up to "12", then jump: "16" is position 12 and "90" is
// position 13. The string after "90" is an extra entry beyond the last member, as in kTmodBCST.
constexpr std::array<const char *, 15> kTmotDesICMS{"1", "2",  "3",  "4",  "5",  "6",  "7", "8",
                                                    "9", "10", "11", "12", "16", "90", ""};
static_assert(kTmotDesICMS.size() == Membros(TmotDesICMS::motDesICMS90) + 1);
const TListaPares &ListaTmotDesICMS()
{
    static const TListaPares l = ListaDaTabela(kTmotDesICMS, 255);
    return l;
}
constexpr std::array<const char *, 2> kTmotRedAdRem{"1", "9"};
static_assert(kTmotRedAdRem.size() == Membros(TmotRedAdRem::motRedAdRem9));
const TListaPares &ListaTmotRedAdRem()
{
    static const TListaPares l = ListaDaTabela(kTmotRedAdRem);
    return l;
}
// The order is neither numeric nor split by kind: "99" is position 3 and "01" is position 4.
// Sorting the table would silently attach codes to the wrong members, with the size check still
// passing. An unlisted code reads as the member for "00" with ok false.
constexpr std::array<const char *, 14> kTCSTIpi{"00", "49", "50", "99", "01", "02", "03",
                                                "04", "05", "51", "52", "53", "54", "55"};
static_assert(kTCSTIpi.size() == Membros(TCSTIpi::ipi55));
const TListaPares &ListaTCSTIpi()
{
    static const TListaPares l = ListaDaTabela(kTCSTIpi);
    return l;
}
constexpr std::array<const char *, 3> kTindSomaPISST{"", "0", "1"};
static_assert(kTindSomaPISST.size() == Membros(TindSomaPISST::indSomaPISST1));
const TListaPares &ListaTindSomaPISST()
{
    static const TListaPares l = ListaDaTabela(kTindSomaPISST);
    return l;
}
constexpr std::array<const char *, 3> kTindSomaCOFINSST{"", "0", "1"};
static_assert(kTindSomaCOFINSST.size() == Membros(TindSomaCOFINSST::indSomaCOFINSST1));
const TListaPares &ListaTindSomaCOFINSST()
{
    static const TListaPares l = ListaDaTabela(kTindSomaCOFINSST);
    return l;
}
// Position 0 is the member without a letter, so "N" is ordinal 1 and "I" is ordinal 4. Letters are
// matched without regard to case.
constexpr std::array<const char *, 5> kTcSitTribISSQN{"", "N", "R", "S", "I"};
static_assert(kTcSitTribISSQN.size() == Membros(TcSitTribISSQN::cSitTribI));
const TListaPares &ListaTcSitTribISSQN()
{
    static const TListaPares l = ListaDaTabela(kTcSitTribISSQN);
    return l;
}
constexpr std::array<const char *, 7> kTindISS{"1", "2", "3", "4", "5", "6", "7"};
static_assert(kTindISS.size() == Membros(TindISS::indISS7));
const TListaPares &ListaTindISS()
{
    static const TListaPares l = ListaDaTabela(kTindISS);
    return l;
}
constexpr std::array<const char *, 6> kTmodFrete{"0", "1", "2", "3", "4", "9"};
static_assert(kTmodFrete.size() == Membros(TmodFrete::modFrete9));
const TListaPares &ListaTmodFrete()
{
    static const TListaPares l = ListaDaTabela(kTmodFrete);
    return l;
}
// Codes added later to the enumeration sit at the end, out of numeric order: "99" is position 17,
// "20" is position 18 and "91" is position 21. ConverteFormaPagamentoParaDescricao indexes its
// descriptions by the same ordinals, so insert a new payment form at the same position in both
// arrays.
constexpr std::array<const char *, 24> kTFormaPagamento{
    "01", "02", "03", "04", "05", "10", "11", "12", "13", "14", "15", "16",
    "17", "18", "19", "90", "98", "99", "20", "21", "22", "91", "23", "24"};
static_assert(kTFormaPagamento.size() == Membros(TFormaPagamento::fpTEFBookTransfer));
const TListaPares &ListaTFormaPagamento()
{
    static const TListaPares l = ListaDaTabela(kTFormaPagamento);
    return l;
}
// Codes "01" to "27" occupy positions 0 to 26 and "99" follows at position 27. The last string is
// the extra entry beyond tBand99, which is why the check adds one.
constexpr std::array<const char *, 29> kTtBand{
    "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13", "14", "15",
    "16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "99", ""};
static_assert(kTtBand.size() == Membros(TtBand::tBand99) + 1);
const TListaPares &ListaTtBand()
{
    static const TListaPares l = ListaDaTabela(kTtBand, 255);
    return l;
}
constexpr std::array<const char *, 3> kTindOp{"1", "2", "3"};
static_assert(kTindOp.size() == Membros(TindOp::indOp3));
const TListaPares &ListaTindOp()
{
    static const TListaPares l = ListaDaTabela(kTindOp);
    return l;
}
// "4" and "7" have no member, and "9" comes before "8": the ordinals are 5 for "9" and 6 for "8".
// Reading "4" therefore gives ok false and the member for "1".
constexpr std::array<const char *, 7> kTtpAutor{"1", "2", "3", "5", "6", "9", "8"};
static_assert(kTtpAutor.size() == Membros(TtpAutor::tpAutor8));
const TListaPares &ListaTtpAutor()
{
    static const TListaPares l = ListaDaTabela(kTtpAutor);
    return l;
}
constexpr std::array<const char *, 3> kTtpAutorizacao{"0", "1", ""};
static_assert(kTtpAutorizacao.size() == Membros(TtpAutorizacao::tpAutorizacaoNenhum));
const TListaPares &ListaTtpAutorizacao()
{
    static const TListaPares l = ListaDaTabela(kTtpAutorizacao);
    return l;
}
constexpr std::array<const char *, 4> kTtpMotivo{"1", "2", "3", "4"};
static_assert(kTtpMotivo.size() == Membros(TtpMotivo::tpMotivo4));
const TListaPares &ListaTtpMotivo()
{
    static const TListaPares l = ListaDaTabela(kTtpMotivo);
    return l;
}

} // namespace

// Takes the code straight from the table by ordinal. This enumeration also has a list-style
// writer, ConverteIndicadorPagamentoParaStr, which finds the same codes by searching pairs.
QString IndicadorPagamentoToStr(TfisIndicadorPagamento v)
{
    return Codigo(kTfisIndicadorPagamento, v);
}
// This style of reader has no ok argument, so a caller that wants a flag needs a list-style reader
// instead. The enumeration's name is passed as plain text and has to be kept in step by hand if
// the type is renamed.
TfisIndicadorPagamento StrToIndicadorPagamento(const QString &s)
{
    return Converte<TfisIndicadorPagamento>(kTfisIndicadorPagamento, s, "TfisIndicadorPagamento");
}
QString ConverteIndicadorPagamentoParaStr(TfisIndicadorPagamento v)
{
    return Escrever(v, ListaTfisIndicadorPagamento());
}
// The list-style writers search the pairs for the member's value, and a value outside the list
// gives an empty code. That makes an empty result the sign of a bad value for enumerations whose
// codes are filled in throughout.
QString ConverteFinNFeParaStr(TfinNFe v)
{
    return Escrever(v, ListaTfinNFe());
}
// The list-style readers use the very list their writer uses, so a listed code survives reading
// and writing back. An unlisted text, "7" for instance, sets ok to false and returns the first
// pair's member, here the one for "1"; the returned value alone does not reveal the failure.
TfinNFe ConverteStrParaFinNFe(bool &ok, const QString &s)
{
    return Ler<TfinNFe>(ok, s, ListaTfinNFe());
}
QString ConverteIdDestParaStr(TidDest v)
{
    return Escrever(v, ListaTidDest());
}
TidDest ConverteStrParaIdDest(bool &ok, const QString &s)
{
    return Ler<TidDest>(ok, s, ListaTidDest());
}
QString ConverteIndFinalParaStr(TindFinal v)
{
    return Escrever(v, ListaTindFinal());
}
TindFinal ConverteStrParaIndFinal(bool &ok, const QString &s)
{
    return Ler<TindFinal>(ok, s, ListaTindFinal());
}
QString ConverteIndPresParaStr(TindPres v)
{
    return Escrever(v, ListaTindPres());
}
TindPres ConverteStrParaIndPres(bool &ok, const QString &s)
{
    return Ler<TindPres>(ok, s, ListaTindPres());
}
QString ConverteIndIntermedParaStr(TindIntermed v)
{
    return Escrever(v, ListaTindIntermed());
}
TindIntermed ConverteStrParaIndIntermed(bool &ok, const QString &s)
{
    return Ler<TindIntermed>(ok, s, ListaTindIntermed());
}
QString TpNFDebitoToStr(TtpNFDebito v)
{
    return Codigo(kTtpNFDebito, v);
}
TtpNFDebito StrToTpNFDebito(const QString &s)
{
    return Converte<TtpNFDebito>(kTtpNFDebito, s, "TtpNFDebito");
}
QString TpNFCreditoToStr(TtpNFCredito v)
{
    return Codigo(kTtpNFCredito, v);
}
TtpNFCredito StrToTpNFCredito(const QString &s)
{
    return Converte<TtpNFCredito>(kTtpNFCredito, s, "TtpNFCredito");
}
QString ConverteModeloECFParaStr(TmodRefECF v)
{
    return Escrever(v, ListaTmodRefECF());
}
TmodRefECF ConverteStrParaModeloECF(bool &ok, const QString &s)
{
    return Ler<TmodRefECF>(ok, s, ListaTmodRefECF());
}
QString ConverteIndProcParaStr(TindProc v)
{
    return Escrever(v, ListaTindProc());
}
TindProc ConverteStrParaIndProc(bool &ok, const QString &s)
{
    return Ler<TindProc>(ok, s, ListaTindProc());
}
QString ConverteTpAtoParaStr(TtpAto v)
{
    return Escrever(v, ListaTtpAto());
}
TtpAto ConverteStrParaTpAto(bool &ok, const QString &s)
{
    return Ler<TtpAto>(ok, s, ListaTtpAto());
}
QString ConverteCRTParaStr(TCRT v)
{
    return Escrever(v, ListaTCRT());
}
// The failure value is crt3 and not the first member of the enumeration, because of the order of
// pairs in ListaTCRT.
TCRT ConverteStrParaCRT(bool &ok, const QString &s)
{
    return Ler<TCRT>(ok, s, ListaTCRT());
}
QString ConverteIndTotParaStr(TindTot v)
{
    return Escrever(v, ListaTindTot());
}
TindTot ConverteStrParaIndTot(bool &ok, const QString &s)
{
    return Ler<TindTot>(ok, s, ListaTindTot());
}
QString ConverteIndEscalaParaStr(TindEscala v)
{
    return Escrever(v, ListaTindEscala());
}
TindEscala ConverteStrParaIndEscala(bool &ok, const QString &s)
{
    return Ler<TindEscala>(ok, s, ListaTindEscala());
}
QString TpCredPresIBSZFMToStr(TTpCredPresIBSZFM v)
{
    return Codigo(kTTpCredPresIBSZFM, v);
}
TTpCredPresIBSZFM StrToTpCredPresIBSZFM(const QString &s)
{
    return Converte<TTpCredPresIBSZFM>(kTTpCredPresIBSZFM, s, "TTpCredPresIBSZFM");
}
QString TpGuiaToStr(TtpGuia v)
{
    return Codigo(kTtpGuia, v);
}
TtpGuia StrToTpGuia(const QString &s)
{
    return Converte<TtpGuia>(kTtpGuia, s, "TtpGuia");
}
QString ConverteTpViaTranspParaStr(TtpViaTransp v)
{
    return Escrever(v, ListaTtpViaTransp());
}
TtpViaTransp ConverteStrParaTpViaTransp(bool &ok, const QString &s)
{
    return Ler<TtpViaTransp>(ok, s, ListaTtpViaTransp());
}
QString ConverteTpIntermedioParaStr(TtpIntermedio v)
{
    return Escrever(v, ListaTtpIntermedio());
}
TtpIntermedio ConverteStrParaTpIntermedio(bool &ok, const QString &s)
{
    return Ler<TtpIntermedio>(ok, s, ListaTtpIntermedio());
}
QString ConverteTpOpParaStr(TtpOp v)
{
    return Escrever(v, ListaTtpOp());
}
TtpOp ConverteStrParaTpOp(bool &ok, const QString &s)
{
    return Ler<TtpOp>(ok, s, ListaTtpOp());
}
QString ConverteCondVeicParaStr(TcondVeic v)
{
    return Escrever(v, ListaTcondVeic());
}
TcondVeic ConverteStrParaCondVeic(bool &ok, const QString &s)
{
    return Ler<TcondVeic>(ok, s, ListaTcondVeic());
}
QString ConverteTpArmaParaStr(TtpArma v)
{
    return Escrever(v, ListaTtpArma());
}
TtpArma ConverteStrParaTpArma(bool &ok, const QString &s)
{
    return Ler<TtpArma>(ok, s, ListaTtpArma());
}
QString ConverteIndImportParaStr(TindImport v)
{
    return Escrever(v, ListaTindImport());
}
TindImport ConverteStrParaIndImport(bool &ok, const QString &s)
{
    return Ler<TindImport>(ok, s, ListaTindImport());
}
QString ConverteModBCParaStr(TmodBC v)
{
    return Escrever(v, ListaTmodBC());
}
TmodBC ConverteStrParaModBC(bool &ok, const QString &s)
{
    return Ler<TmodBC>(ok, s, ListaTmodBC());
}
QString ConverteModBCSTParaStr(TmodBCST v)
{
    return Escrever(v, ListaTmodBCST());
}
// Goes through the list that has one entry more than the enumeration, so the result may hold a
// value that is not a named member. A switch over it should not assume that its named cases cover
// everything.
TmodBCST ConverteStrParaModBCST(bool &ok, const QString &s)
{
    return Ler<TmodBCST>(ok, s, ListaTmodBCST());
}
QString ConverteMotDesICMSParaStr(TmotDesICMS v)
{
    return Escrever(v, ListaTmotDesICMS());
}
TmotDesICMS ConverteStrParaMotDesICMS(bool &ok, const QString &s)
{
    return Ler<TmotDesICMS>(ok, s, ListaTmotDesICMS());
}
QString ConverteMotRedAdRemParaStr(TmotRedAdRem v)
{
    return Escrever(v, ListaTmotRedAdRem());
}
TmotRedAdRem ConverteStrParaMotRedAdRem(bool &ok, const QString &s)
{
    return Ler<TmotRedAdRem>(ok, s, ListaTmotRedAdRem());
}
QString ConverteCSTIPIParaStr(TCSTIpi v)
{
    return Escrever(v, ListaTCSTIpi());
}
TCSTIpi ConverteStrParaCSTIPI(bool &ok, const QString &s)
{
    return Ler<TCSTIpi>(ok, s, ListaTCSTIpi());
}
QString ConverteIndSomaPISSTParaStr(TindSomaPISST v)
{
    return Escrever(v, ListaTindSomaPISST());
}
TindSomaPISST ConverteStrParaIndSomaPISST(bool &ok, const QString &s)
{
    return Ler<TindSomaPISST>(ok, s, ListaTindSomaPISST());
}
QString ConverteIndSomaCOFINSSTParaStr(TindSomaCOFINSST v)
{
    return Escrever(v, ListaTindSomaCOFINSST());
}
TindSomaCOFINSST ConverteStrParaIndSomaCOFINSST(bool &ok, const QString &s)
{
    return Ler<TindSomaCOFINSST>(ok, s, ListaTindSomaCOFINSST());
}
QString ConverteSituacaoTributariaISSQNParaStr(TcSitTribISSQN v)
{
    return Escrever(v, ListaTcSitTribISSQN());
}
TcSitTribISSQN ConverteStrParaSituacaoTributariaISSQN(bool &ok, const QString &s)
{
    return Ler<TcSitTribISSQN>(ok, s, ListaTcSitTribISSQN());
}
QString ConverteIndISSParaStr(TindISS v)
{
    return Escrever(v, ListaTindISS());
}
TindISS ConverteStrParaIndISS(bool &ok, const QString &s)
{
    return Ler<TindISS>(ok, s, ListaTindISS());
}
QString ConverteModalidadeFreteParaStr(TmodFrete v)
{
    return Escrever(v, ListaTmodFrete());
}
TmodFrete ConverteStrParaModalidadeFrete(bool &ok, const QString &s)
{
    return Ler<TmodFrete>(ok, s, ListaTmodFrete());
}
QString ConverteFormaPagamentoParaStr(TFormaPagamento v)
{
    return Escrever(v, ListaTFormaPagamento());
}
// An unknown code returns the member for "01", the one described as "Dinheiro", with ok false.
// Ignoring ok would turn an unrecognised payment form into cash.
TFormaPagamento ConverteStrParaFormaPagamento(bool &ok, const QString &s)
{
    return Ler<TFormaPagamento>(ok, s, ListaTFormaPagamento());
}
QString ConverteBandeiraCartaoParaStr(TtBand v)
{
    return Escrever(v, ListaTtBand());
}
TtBand ConverteStrParaBandeiraCartao(bool &ok, const QString &s)
{
    return Ler<TtBand>(ok, s, ListaTtBand());
}
QString ConverteIndOpParaStr(TindOp v)
{
    return Escrever(v, ListaTindOp());
}
TindOp ConverteStrParaIndOp(bool &ok, const QString &s)
{
    return Ler<TindOp>(ok, s, ListaTindOp());
}
QString ConverteTpAutorParaStr(TtpAutor v)
{
    return Escrever(v, ListaTtpAutor());
}
TtpAutor ConverteStrParaTpAutor(bool &ok, const QString &s)
{
    return Ler<TtpAutor>(ok, s, ListaTtpAutor());
}
QString ConverteTpAutorizacaoParaStr(TtpAutorizacao v)
{
    return Escrever(v, ListaTtpAutorizacao());
}
TtpAutorizacao ConverteStrParaTpAutorizacao(bool &ok, const QString &s)
{
    return Ler<TtpAutorizacao>(ok, s, ListaTtpAutorizacao());
}
QString ConverteTpMotivoParaStr(TtpMotivo v)
{
    return Escrever(v, ListaTtpMotivo());
}
TtpMotivo ConverteStrParaTpMotivo(bool &ok, const QString &s)
{
    return Ler<TtpMotivo>(ok, s, ListaTtpMotivo());
}

QString ConverteModeloDFParaStr(TfisModeloDF v)
{
    return Escrever(v, ListaModeloDF());
}
TfisModeloDF ConverteStrParaModeloDF(bool &ok, const QString &s)
{
    return Ler<TfisModeloDF>(ok, s, ListaModeloDF());
}
// Tests for moNFCe alone, so any other value, including one outside the enumeration, gets the
// "NFe" prefix.
QString ConverteModeloDFParaPrefixo(TfisModeloDF v)
{
    return v == TfisModeloDF::moNFCe ? QStringLiteral("NFCe") : QStringLiteral("NFe");
}
QString ConverteVersaoDFParaStr(TfisVersaoDF v)
{
    return Escrever(v, ListaVersaoDF());
}

// Inverse of ConverteNumeroParaVersaoDF for the four versions: each number returned here maps back
// to the same member there. The result for ve310 is the double nearest to 3.1, so compare it by
// range and not with a decimal typed elsewhere.
double ConverteVersaoDFParaNumero(TfisVersaoDF v)
{
    switch (v) {
    case TfisVersaoDF::ve200:
        return 2;
    case TfisVersaoDF::ve300:
        return 3;
    case TfisVersaoDF::ve310:
        return 3.1;
    case TfisVersaoDF::ve400:
        return 4;
    }
    // Reached only by a value that is none of the members. There is no default case, which lets a
    // compiler warn when a new version is added and not handled.
    return 0;
}

// Picks the highest version not above the number, clamped at both ends: 3.05 gives ve300, 5 gives
// ve400, and 0 or a negative number gives ve200. It never rejects a number, unlike the text reader
// over ListaVersaoDF.
TfisVersaoDF ConverteNumeroParaVersaoDF(bool &ok, double numero)
{
    // Set to true for every input, so ok carries no information about whether the number is a real
    // version; it only keeps the shape of the other readers.
    ok = true;
    // Compared in extended precision: the double nearest to 3.1 lies above 3.1L.
    const long double n = numero;
    // The tests have to stay in ascending order, since each one relies on the earlier ones having
    // ruled out the smaller numbers.
    if (n < 3.0L)
        return TfisVersaoDF::ve200;
    // A number slightly short of the limit falls to the version before: 3.1 held in a float widens
    // to about 3.0999999 and gives ve300, while the double 3.1 passes and gives ve310.
    if (n < 3.1L)
        return TfisVersaoDF::ve300;
    if (n < 4.0L)
        return TfisVersaoDF::ve310;
    // Also the result for a NaN, since all three comparisons above are false for it.
    return TfisVersaoDF::ve400;
}

// Gives the whole number of the QR code version, with 0 standing for both veqr000 and a value
// outside the enumeration; a caller cannot tell those two apart.
double ConverteVersaoQrCodeParaNumero(TfisVersaoQrCode v)
{
    switch (v) {
    case TfisVersaoQrCode::veqr100:
        return 1;
    case TfisVersaoQrCode::veqr200:
        return 2;
    case TfisVersaoQrCode::veqr300:
        return 3;
    // Leaves the switch and shares the final return. Listing it keeps the switch complete, so a
    // compiler can still warn about a member added later.
    case TfisVersaoQrCode::veqr000:
        break;
    }
    return 0;
}

// Members after snEventoEPEC are not in the list and give an empty name, so an address entry
// cannot be turned into its key this way.
QString ConverteServicoNFeParaNome(TServicoNFe v)
{
    return Escrever(v, ListaServicoNFe());
}
// Keys are matched without regard to case but not trimmed. An unknown key gives ok false and the
// service with ordinal 0, which is a valid service and easy to use by mistake.
TServicoNFe ConverteNomeParaServicoNFe(bool &ok, const QString &s)
{
    return Ler<TServicoNFe>(ok, s, ListaServicoNFe());
}

// Chooses the schema of a service. Several services share one, so the mapping cannot be reversed:
// snRecepcao and snAutorizacao both give schNfe. Services without a message schema give schErro,
// which the caller has to handle before looking for a schema name.
TSchemaNFe ConverteServicoNFeParaSchema(TServicoNFe v)
{
    switch (v) {
    case TServicoNFe::snRecepcao:
    case TServicoNFe::snAutorizacao:
        return TSchemaNFe::schNfe;
    case TServicoNFe::snRetRecepcao:
        return TSchemaNFe::schconsReciNFe;
    case TServicoNFe::snCancelamento:
        return TSchemaNFe::schcancNFe;
    case TServicoNFe::snInutilizacao:
        return TSchemaNFe::schInutNFe;
    case TServicoNFe::snConsultaProtocolo:
        return TSchemaNFe::schconsSitNFe;
    case TServicoNFe::snStatusServico:
        return TSchemaNFe::schconsStatServ;
    case TServicoNFe::snConsultaCadastro:
        return TSchemaNFe::schconsCad;
    // The three ways of sending events share the envelope schema. The schema of the individual
    // event is a separate matter, named through ConverteSchemaEventoParaNome.
    case TServicoNFe::snRecepcaoEvento1:
    case TServicoNFe::snRecepcaoEvento2:
    case TServicoNFe::snRecepcaoEventoAN:
        return TSchemaNFe::schenvEvento;
    case TServicoNFe::snConsultaDest:
        return TSchemaNFe::schconsNFeDest;
    case TServicoNFe::snDownloadNF:
        return TSchemaNFe::schdownloadNFe;
    case TServicoNFe::snRetAutorizacao:
        return TSchemaNFe::schretEnviNFe;
    case TServicoNFe::snAdministrarCSC:
        return TSchemaNFe::schadmCscNFCe;
    case TServicoNFe::snDistribuicaoDFe:
        return TSchemaNFe::schdistDFeInt;
    case TServicoNFe::snEventoEPEC:
        return TSchemaNFe::scheventoEPEC;
    // These entries are addresses rather than message exchanges, so they leave the switch and end
    // in schErro, the same result as a value outside the enumeration.
    case TServicoNFe::snURLQRCode:
    case TServicoNFe::snURLConsultaNFe:
    case TServicoNFe::snURLConsultaNFCe:
        break;
    }
    return TSchemaNFe::schErro;
}

QString ConverteSchemaNFeParaNome(TSchemaNFe v)
{
    // The ordinal is unsigned, so the single upper-bound test below is enough to keep the array
    // access in range; a value past the last name gives an empty string.
    const std::size_t i = Indice(v);
    return i < std::size(kNomesSchemaNFe) ? QString::fromLatin1(kNomesSchemaNFe[i]) : QString();
}

// Different from ConverteSchemaNFeParaNome, which gives the schema's own name: this gives the
// event form, so schCancSubst becomes "e110112". A schema that belongs to no listed event, schNfe
// for example, gives an empty string.
QString ConverteSchemaEventoParaNome(TSchemaNFe v)
{
    return Escrever(v, ListaSchemaEvento());
}

// Printed descriptions.

namespace {
// The text of codes 1..n from a table, or empty when the number is outside it.
template <std::size_t N>
QString TextoNumerado(const std::array<const char *, N> &textos, int numero)
{
    // The range is tested before the subtraction and the cast, so zero and negative numbers never
    // become a huge index. Numbers count from 1, which is why callers holding an enumeration
    // ordinal add one. The texts contain accented letters and are decoded as UTF-8, unlike the
    // plain keys above.
    return numero >= 1 && numero <= int(N) ? QString::fromUtf8(textos[std::size_t(numero - 1)])
                                           : QString();
}
} // namespace

// The description follows the ordinal, not the payment code: code "20" is ordinal 18, passed on as
// 19, which gives "PIX - Estático". A value beyond the last member gives an empty string.
QString ConverteFormaPagamentoParaDescricao(TFormaPagamento v, const QString &descricao)
{
    static constexpr std::array<const char *, 24> descricoes{"Dinheiro",
                                                             "Cheque",
                                                             "Cartão de Crédito",
                                                             "Cartão de Débito",
                                                             "Cartão da Loja (Private Label)",
                                                             "Vale Alimentação",
                                                             "Vale Refeição",
                                                             "Vale Presente",
                                                             "Vale Combustível",
                                                             "Duplicata Mercantil",
                                                             "Boleto Bancário",
                                                             "Deposito Bancário",
                                                             "PIX - Dinâmico",
                                                             "Transferência Bancária",
                                                             "Programa Fidelidade",
                                                             "Sem Pagamento",
                                                             "Regime Especial NFF",
                                                             "Outro",
                                                             "PIX - Estático",
                                                             "Crédito em Loja",
                                                             "Falha de hardware do sistema emissor",
                                                             "Pagamento Posterior",
                                                             "PIX - Automatico",
                                                             "TEF - Book Transfer"};
    // Guards the length against the enumeration, so a new payment form without a description does
    // not compile. The order has to be compared with kTFormaPagamento by eye.
    static_assert(descricoes.size() == Membros(TFormaPagamento::fpTEFBookTransfer));
    // The caller's own text replaces the table only for fpOutro and only when it is not empty. For
    // other forms the argument is ignored, and fpOutro without a text prints "Outro".
    if (v == TFormaPagamento::fpOutro && !descricao.isEmpty())
        return descricao;
    return TextoNumerado(descricoes, int(Indice(v)) + 1);
}

// Follows the order of kTindProc, so the member for code "9", ordinal 5, prints "OUTROS".
QString ConverteIndProcParaDescricao(TindProc v)
{
    static constexpr std::array<const char *, 6> textos{
        "SEFAZ", "JUSTIÇA FEDERAL", "JUSTIÇA ESTADUAL", "SECEX / RFB", "CONFAZ", "OUTROS"};
    return TextoNumerado(textos, int(Indice(v)) + 1);
}

// The wording depends on the document version: modFrete0 prints "0 - REMETENTE" for ve400 and "0 -
// EMITENTE" for the others. The number at the front of each text is part of the string and not
// computed from the value.
QString ConverteModalidadeFreteParaTextoDANFE(TmodFrete v, TfisVersaoDF versao)
{
    // Only the first two members have a different wording in this version; the rest fall through
    // to the common table. The test is for equality, so a version added after ve400 would get the
    // older wording until it is included here.
    if (versao == TfisVersaoDF::ve400) {
        if (v == TmodFrete::modFrete0)
            return QStringLiteral("0 - REMETENTE");
        if (v == TmodFrete::modFrete1)
            return QStringLiteral("1 - DESTINATARIO");
    }
    // Ordered as kTmodFrete: the sixth text carries the number 9, so the member for "9" reaches it
    // by ordinal 5 plus one.
    static constexpr std::array<const char *, 6> textos{"0 - EMITENTE",  "1 - DEST/REM",
                                                        "2 - TERCEIROS", "3 - PROP/REMT",
                                                        "4 - PROP/DEST", "9 - SEM FRETE"};
    return TextoNumerado(textos, int(Indice(v)) + 1);
}

// A switch is used because the codes are not contiguous: 5 to 8 have no text. Such a number keeps
// its place at the front of the fallback, so the printed page still shows what the document held.
QString ConverteTpRestParaTextoDANFE(int tpRest)
{
    switch (tpRest) {
    case 0:
        return QStringLiteral("0-NÃO HÁ");
    case 1:
        return QStringLiteral("1-ALIENAÇÃO FIDUCIÁRIA");
    case 2:
        return QStringLiteral("2-RESERVA DE DOMICÍLIO");
    case 3:
        return QStringLiteral("3-RESERVA DE DOMÍNIO");
    case 4:
        return QStringLiteral("4-PENHOR DE VEÍCULOS");
    case 9:
        return QStringLiteral("9-OUTRAS");
    default:
        return QString::number(tpRest) + QStringLiteral("NÃO DEFINIDO");
    }
}

// Takes the code as text and compares it as a number, so "4" and "04" both print "04-BRANCA".
QString ConverteCorDENATRANParaTextoDANFE(const QString &cCorDENATRAN)
{
    static constexpr std::array<const char *, 16> textos{
        "01-AMARELO", "02-AZUL",    "03-BEGE",     "04-BRANCA",  "05-CINZA", "06-DOURADA",
        "07-GRENÁ",   "08-LARANJA", "09-MARROM",   "10-PRATA",   "11-PRETA", "12-ROSA",
        "13-ROXA",    "14-VERDE",   "15-VERMELHA", "16-FANTASIA"};
    // A text that is not a number becomes 0, which lies outside the 1 to 16 range and so takes the
    // same path as an unknown code.
    const QString texto = TextoNumerado(textos, StrToIntDef(cCorDENATRAN, 0));
    // The fallback starts with the text as it was received, not with the parsed number, so a
    // non-numeric code remains visible in print.
    return texto.isEmpty() ? cCorDENATRAN + QStringLiteral("NÃO DEFINIDA") : texto;
}

// Works from the member and not from a code, and relies on the ordinals following "1", "2", "3" as
// in kTcondVeic. A value out of range gives an empty string, without the "not defined" text used
// for raw codes.
QString ConverteCondVeicParaTextoDANFE(TcondVeic v)
{
    static constexpr std::array<const char *, 3> textos{"1-ACABADO", "2-INACABADO",
                                                        "3-SEMI-ACABADO"};
    return TextoNumerado(textos, int(Indice(v)) + 1);
}

// Only the exact capital letters are recognised. A lower-case "r", surrounding blanks or an empty
// text all give "NÃO DEFINIDA", and the received text is not shown.
QString ConverteVINParaTextoDANFE(const QString &VIN)
{
    if (VIN == QLatin1StringView("R"))
        return QStringLiteral("R-REMARCADO");
    if (VIN == QLatin1StringView("N"))
        return QStringLiteral("N-NORMAL");
    return QStringLiteral("NÃO DEFINIDA");
}

// The raw number is the position counted from 1, so 2 gives "02-CARGA". Zero, often what an
// unfilled field holds, counts as undefined, as does anything above 7.
QString ConverteEspVeicParaTextoDANFE(int espVeic)
{
    static constexpr std::array<const char *, 7> textos{"01-PASSAGEIRO", "02-CARGA",  "03-MISTO",
                                                        "04-CORRIDA",    "05-TRAÇÃO", "06-ESPECIAL",
                                                        "07-COLEÇÃO"};
    const QString texto = TextoNumerado(textos, espVeic);
    return texto.isEmpty() ? QString::number(espVeic) + QStringLiteral("NÃO DEFINIDA") : texto;
}

// The texts have to stay in numeric order without gaps, because the number selects the position:
// 17 takes the seventeenth text, "17-CAMINHÃO TRATOR". The prefix in the string is not checked, so
// a missing entry would shift the ones after it.
QString ConverteTpVeicParaTextoDANFE(int tpVeic)
{
    static constexpr std::array<const char *, 26> textos{"01-BICICLETA",
                                                         "02-CICLOMOTOR",
                                                         "03-MOTONETA",
                                                         "04-MOTOCICLETA",
                                                         "05-TRICICLO",
                                                         "06-AUTOMÓVEL",
                                                         "07-MICROONIBUS",
                                                         "08-ONIBUS",
                                                         "09-BONDE",
                                                         "10-REBOQUE",
                                                         "11-SEMI-REBOQUE",
                                                         "12-CHARRETE",
                                                         "13-CAMIONETA",
                                                         "14-CAMINHÃO",
                                                         "15-CARROÇA",
                                                         "16-CARRO DE MÃO",
                                                         "17-CAMINHÃO TRATOR",
                                                         "18-TRATOR DE RODAS",
                                                         "19-TRATOR DE ESTEIRAS",
                                                         "20-TRATOR MISTO",
                                                         "21-QUADRICICLO",
                                                         "22-CHASSI/PLATAFORMA",
                                                         "23-CAMINHONETE",
                                                         "24-SIDE-CAR",
                                                         "25-UTILITÁRIO",
                                                         "26-MOTOR-CASA"};
    const QString texto = TextoNumerado(textos, tpVeic);
    return texto.isEmpty() ? QString::number(tpVeic) + QStringLiteral("NÃO DEFINIDO") : texto;
}

// Like the colour, the fuel code arrives as text and is looked up by its number, so "2" and "02"
// both give "02-GASOLINA". Codes outside 1 to 27 and non-numeric texts are printed as received,
// followed by the fallback wording.
QString ConverteTpCombParaTextoDANFE(const QString &tpComb)
{
    static constexpr std::array<const char *, 27> textos{"01-ÁLCOOL",
                                                         "02-GASOLINA",
                                                         "03-DIESEL",
                                                         "04-GASOGÊNIO",
                                                         "05-GÁS METANO",
                                                         "06-ELETRICO/F INTERNA",
                                                         "07-ELETRICO/F EXTERNA",
                                                         "08-GASOLINA/GNC",
                                                         "09-ÁLCOOL/GNC",
                                                         "10-DIESEL / GNC",
                                                         "11-VIDE CAMPO OBSERVAÇÃO",
                                                         "12-ÁLCOOL/GNV",
                                                         "13-GASOLINA/GNV",
                                                         "14-DIESEL/GNV",
                                                         "15-GÁS NATURAL VEICULAR",
                                                         "16-ÁLCOOL/GASOLINA",
                                                         "17-GASOLINA/ÁLCOOL/GNV",
                                                         "18-GASOLINA/ELÉTRICO",
                                                         "19-GASOLINA/ÁLCOOL/ELÉTRICO",
                                                         "20-GÁS/NATURAL/LIQUEFEITO",
                                                         "21-DIESEL/ELÉTRICO",
                                                         "22-HÍBRIDO",
                                                         "23-HÍBRIDO PLUG-IN",
                                                         "24-ELÉTRICO",
                                                         "25-CÉLULA COMBUSTÍVEL",
                                                         "26-HÍBRIDO/GÁS NATURAL VEICULAR",
                                                         "27-ETANOL/ELÉTRICO"};
    const QString texto = TextoNumerado(textos, StrToIntDef(tpComb, 0));
    return texto.isEmpty() ? tpComb + QStringLiteral("NÃO DEFINIDO") : texto;
}

// The member for code "0" is the last ordinal, 3, and reaches the fourth text, "0-OUTROS". Sorting
// the texts by their printed number would break the match with kTtpOp.
QString ConverteTpOpParaTextoDANFE(TtpOp v)
{
    static constexpr std::array<const char *, 4> textos{
        "1-VENDA CONCESSIONÁRIA", "2-FAT. DIRETO CONS. FINAL", "3-VENDA DIRETA", "0-OUTROS"};
    return TextoNumerado(textos, int(Indice(v)) + 1);
}

// Here codes and ordinals agree, so ordinal 0 becomes text number 1, "0-USO PERMITIDO".
QString ConverteTpArmaParaTextoDANFE(TtpArma v)
{
    static constexpr std::array<const char *, 2> textos{"0-USO PERMITIDO", "1-USO RESTRITO"};
    return TextoNumerado(textos, int(Indice(v)) + 1);
}

// Makes the NF-e event codes available to ConverteStrParaTpEventoDFe. Until it has run, a lookup
// under this name gives tevNaoMapeado and leaves ok untouched, so it has to be called during
// start-up, while the registry may still be filled. Calling it again adds nothing, as a name
// already registered is kept.
void RegistrarConversoresNFe()
{
    // The registry stores the name in upper case and ignores case on lookup, so the spelling here
    // need not match the caller's.
    RegistrarConversorTpEventoDFe(&ConverteStrParaTpEventoNFe, QStringLiteral("NFe"));
}
