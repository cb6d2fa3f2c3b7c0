/*
 * Gives each CT-e enumeration its text codes by position: the ordinal of a member is the index of
 * its code, and finding a code's index gives the member back. Ordinals and codes often differ, so
 * a conversion has to go through the table and not cast the number. The static_asserts compare
 * each table's length with its enumeration, and CodigosDistintos then checks, for a chosen group,
 * that no code occurs twice. Everything is constexpr, so a mismatch stops the build and nothing is
 * left to check at run time.
 */
#pragma once

// Internal to the CT-e conversions and their tests: the code tables of the CT-e enumerations,
// one code per member in member order, each checked against its enumeration's length.

#include "documents/core/FisDFeTabelas.h"
#include "documents/cte/fiscteConversaoCTe.h"

#include <array>
#include <string_view>

namespace fiscte_tabelas {

using fis_tabelas::Membros;

inline constexpr std::array<const char *, 3> kVersaoCTe{"2.00", "3.00", "4.00"};
// moCTe and moCTeSimp, ordinals 0 and 3, share "57", so the number alone cannot lead back to one
// member. kPrefixoModeloCTe, in the same order, tells the two apart.
inline constexpr std::array<const char *, 4> kModeloCTe{"57", "64", "67", "57"};
inline constexpr std::array<const char *, 4> kPrefixoModeloCTe{"CTe", "GTVe", "CTeOS", "CTeSimp"};
inline constexpr std::array<const char *, 2> kModeloNF{"01", "04"};
// Ordinal 0 has an empty code and the others equal their ordinal. The blank must stay first:
// without it "1" would move to ordinal 0. kTpContratacao, kTpFretamento and kCRTCTe follow the
// same pattern.
inline constexpr std::array<const char *, 4> kClassDuto{"", "1", "2", "3"};
inline constexpr std::array<const char *, 4> kTpContratacao{"", "1", "2", "3"};
inline constexpr std::array<const char *, 3> kForPag{"0", "1", "2"};
inline constexpr std::array<const char *, 7> kTpCTe{"0", "1", "2", "3", "4", "5", "6"};
// There is no "5": ordinals 0 to 4 equal their codes, and from ordinal 5 on the code is one ahead,
// so ordinal 5 is "6" and ordinal 8 is "9".
inline constexpr std::array<const char *, 9> kTpServ{"0", "1", "2", "3", "4", "6", "7", "8", "9"};
inline constexpr std::array<const char *, 2> kRetira{"0", "1"};
inline constexpr std::array<const char *, 5> kToma{"0", "1", "2", "3", "4"};
inline constexpr std::array<const char *, 2> kLota{"0", "1"};
inline constexpr std::array<const char *, 4> kDirec{"N", "L", "S", "O"};
inline constexpr std::array<const char *, 4> kTpTraf{"0", "1", "2", "3"};
// Codes start at 1 here, so each is its ordinal plus one: ordinal 0 is "1" and fvDestino, ordinal
// 1, is "2".
inline constexpr std::array<const char *, 2> kFerrovia{"1", "2"};
// The last member, dpNaoInformado, sits at ordinal 5 but has the code "-1". A new period therefore
// goes before it, to keep it the member the length check names. kTpHor has the same shape with
// hrNaoInformado.
inline constexpr std::array<const char *, 6> kTpPer{"0", "1", "2", "3", "4", "-1"};
inline constexpr std::array<const char *, 6> kTpHor{"0", "1", "2", "3", "4", "-1"};
// The codes are sparse, so only the position ties them to members: ordinal 1 is "10", ordinal 2 is
// "59" and ordinal 4 is "99".
inline constexpr std::array<const char *, 5> kTpDocOutros{"00", "10", "59", "65", "99"};
inline constexpr std::array<const char *, 15> kTpDocAnterior{
    "00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13", "99"};
inline constexpr std::array<const char *, 2> kTpPropVeiculo{"P", "T"};
inline constexpr std::array<const char *, 2> kTpVeic{"0", "1"};
inline constexpr std::array<const char *, 2> kIndNegociavel{"0", "1"};
inline constexpr std::array<const char *, 6> kRespSeg{"0", "1", "2", "3", "4", "5"};
// Written and read codes of cInfManu differ.
inline constexpr std::array<const char *, 16> kCInfManuEscrita{
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "", "", "", "", "", "", "99"};
// Shares its member order with kCInfManuEscrita: ordinal 0 is written "1" and read "01", and
// ordinal 15 is "99" in both. An entry added to one table needs its partner at the same index in
// the other.
inline constexpr std::array<const char *, 16> kCInfManuLeitura{
    "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13", "14", "15", "99"};
inline constexpr std::array<const char *, 5> kUniAP{"1", "2", "3", "4", "5"};
inline constexpr std::array<const char *, 3> kTpFretamento{"", "1", "2"};
inline constexpr std::array<const char *, 4> kTpEspecie{"1", "2", "3", "4"};
inline constexpr std::array<const char *, 2> kTpNumerario{"1", "2"};
inline constexpr std::array<const char *, 6> kTpCompGTVe{"1", "2", "3", "4", "5", "6"};
inline constexpr std::array<const char *, 5> kCRTCTe{"", "1", "2", "3", "4"};
inline constexpr std::array<const char *, 2> kTpPrest{"1", "2"};
// The two empty names at ordinals 13 and 14 hold the places of members without a service name.
// Taking them out would move "CTeRecepcaoSimp" away from ordinal 15, the position of
// swRecepcaoSimp.
inline constexpr std::array<const char *, 16> kServicoWebCTe{"CTeRecepcao",
                                                             "CTeRetRecepcao",
                                                             "CTeCancelamento",
                                                             "CTeInutilizacao",
                                                             "CTeConsultaProtocolo",
                                                             "CTeStatusServico",
                                                             "CTeConsultaCadastro",
                                                             "RecepcaoEvento",
                                                             "RecepcaoEventoAN",
                                                             "CTeDistribuicaoDFe",
                                                             "CTeRecepcaoOS",
                                                             "CTeRecepcaoSinc",
                                                             "CTeRecepcaoGTVe",
                                                             "",
                                                             "",
                                                             "CTeRecepcaoSimp"};
// The names come from the ORV_SCHEMAS_CTE list: the macro turns each entry into a quoted string
// and a comma, so the text is the identifier itself and the order is the list's. Renaming an entry
// there also changes the text produced here.
inline constexpr std::array<const char *, 33> kSchemaCTe{
#define ORV_SCHEMA_CTE_NOME(nome) #nome,
    ORV_SCHEMAS_CTE(ORV_SCHEMA_CTE_NOME)
#undef ORV_SCHEMA_CTE_NOME
};

// Each check names the last member of its enumeration. When a member is appended, name the new
// last one here as well, or the check goes on measuring up to the old one. Only the length is
// compared: two codes in swapped places still pass.
static_assert(kVersaoCTe.size() == Membros(TVersaoCTe::ve400));
static_assert(kModeloCTe.size() == Membros(TModeloCTe::moCTeSimp));
static_assert(kPrefixoModeloCTe.size() == Membros(TModeloCTe::moCTeSimp));
static_assert(kModeloNF.size() == Membros(TfiscteModeloNF::mnfModelo04));
static_assert(kClassDuto.size() == Membros(TclassDuto::cdOleoduto));
static_assert(kTpContratacao.size() == Membros(TtpContratacao::tcCodigo3));
static_assert(kForPag.size() == Membros(TforPag::fpOutros));
static_assert(kTpCTe.size() == Membros(TtpCTe::ctSubstCTeSimp));
static_assert(kTpServ.size() == Membros(TtpServ::svGTV));
static_assert(kRetira.size() == Membros(Tretira::rtNao));
static_assert(kToma.size() == Membros(Ttoma::tmOutros));
static_assert(kLota.size() == Membros(Tlota::ltSim));
static_assert(kDirec.size() == Membros(Tdirec::drOeste));
static_assert(kTpTraf.size() == Membros(TtpTraf::trRodoviario));
static_assert(kFerrovia.size() == Membros(TFerrovia::fvDestino));
static_assert(kTpPer.size() == Membros(TtpPer::dpNaoInformado));
static_assert(kTpHor.size() == Membros(TtpHor::hrNaoInformado));
static_assert(kTpDocOutros.size() == Membros(TtpDocOutros::doOutros));
static_assert(kTpDocAnterior.size() == Membros(TtpDocAnterior::da99));
static_assert(kTpPropVeiculo.size() == Membros(TtpPropVeiculo::ppTerceiro));
static_assert(kTpVeic.size() == Membros(TtpVeic::tvReboque));
static_assert(kIndNegociavel.size() == Membros(TindNegociavel::ngNegociavel));
static_assert(kRespSeg.size() == Membros(TrespSeg::rsTomadorServico));
// Both cInfManu tables are measured against the same last member, so neither can change length
// without the other.
static_assert(kCInfManuEscrita.size() == Membros(TcInfManu::im99));
static_assert(kCInfManuLeitura.size() == Membros(TcInfManu::im99));
static_assert(kUniAP.size() == Membros(TuniAP::uaUnidades));
static_assert(kTpFretamento.size() == Membros(TtpFretamento::ftContinuo));
static_assert(kTpEspecie.size() == Membros(TtpEspecie::esOutros));
static_assert(kTpNumerario.size() == Membros(TtpNumerario::nuEstrangeiro));
static_assert(kTpCompGTVe.size() == Membros(TtpCompGTVe::cgOutros));
static_assert(kCRTCTe.size() == Membros(TCRTCTe::crtSimplesMEI));
static_assert(kTpPrest.size() == Membros(TtpPrest::ptParcial));
static_assert(kServicoWebCTe.size() == Membros(TServicoWebCTe::swRecepcaoSimp));
static_assert(kSchemaCTe.size() == Membros(TSchemaCTe::schevCancVincPgto));

// A code table's codes are distinct: every member reads back as itself.
template <std::size_t N> constexpr bool CodigosDistintos(const std::array<const char *, N> &t)
{
    // Each pair is compared once, since j starts after i: 15 codes make 105 comparisons. The
    // string_view compares the characters, because comparing the const char pointers would say
    // nothing reliable about equal literals. Tables of no or one code count as distinct.
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (std::string_view(t[i]) == std::string_view(t[j]))
                return false;
    return true;
}
// One empty code is accepted, as in kClassDuto, since it occurs once. kModeloCTe, kCInfManuEscrita
// and kServicoWebCTe repeat a code or a blank and would fail here, so they cannot join this list.
static_assert(CodigosDistintos(kTpServ) && CodigosDistintos(kTpPer) &&
              CodigosDistintos(kTpDocAnterior) && CodigosDistintos(kCInfManuLeitura) &&
              CodigosDistintos(kCRTCTe) && CodigosDistintos(kRespSeg) && CodigosDistintos(kDirec) &&
              CodigosDistintos(kClassDuto));

} // namespace fiscte_tabelas
