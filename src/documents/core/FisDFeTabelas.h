/*
 * Maps enumeration members to the text codes of the documents and back, with a member's numeric
 * value serving as its index into a constexpr table. In table style, Codigo indexes straight in,
 * while Converte searches through Procura and ends in ValorInvalido on an unknown code. In list
 * style, ListaDaTabela or ListaDePares first builds parallel lists, which Ler and Escrever pass to
 * the shared converters, and a flag travels back instead. Both styles rest on table order matching
 * member order, of which the assertions at the end check only the length.
 */
#pragma once

// Internal to the conversion modules: the code tables of the shared enumerations (one code per
// member, in member order) and the helpers that read them in table style or turn them into the
// pair lists of the list style.

#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeConversao.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>

namespace fis_tabelas {

// Constexpr so that Membros and the assertions can use it at compile time. A negative value would
// wrap to a huge index, which the bound check in Codigo also turns away.
template <typename E> constexpr std::size_t Indice(E v)
{
    return static_cast<std::size_t>(v);
}

// Value to code: the table entry at the member's value (empty outside the table).
template <typename E, std::size_t N> QString Codigo(const std::array<const char *, N> &tabela, E v)
{
    const std::size_t i = Indice(v);
    return i < N ? QString::fromLatin1(tabela[i]) : QString();
}

// Code to value: the first entry equal to the text, byte for byte.
template <typename E, std::size_t N>
bool Procura(const std::array<const char *, N> &tabela, const QString &s, E &v)
{
    // The scan runs upwards, so of two equal codes the lower member wins. An empty text matches a
    // "" entry where the table has one: in kTpIntegra it gives member 0, in kTpProp it fails.
    for (std::size_t i = 0; i < N; ++i) {
        // The whole text must match, with no trimming or padding: "1" doesn't find "01".
        if (s == QLatin1StringView(tabela[i])) {
            v = static_cast<E>(i);
            return true;
        }
    }
    // v keeps what the caller had in it, so it means something only after true.
    return false;
}

// Must not come back to its caller: Converte relies on that to avoid returning its
// zero-initialised member for an unknown code.
[[noreturn]] void ValorInvalido(const char *enumeracao, const QString &s);

template <typename E, std::size_t N>
E Converte(const std::array<const char *, N> &tabela, const QString &s, const char *enumeracao)
{
    E v{};
    if (!Procura(tabela, s, v))
        ValorInvalido(enumeracao, s);
    // Reached only after a match, so the initial zero never passes for a converted value.
    return v;
}

// The pairs of a list-style operation.
struct TListaPares
{
    // Entry i here belongs to entry i of valores, so both lists must grow together and stay in the
    // same order.
    QStringList codigos;
    QList<int> valores;
};

// One pair per member, in member order. valorUltimo, when given, is the value of the last
// member (the members of the absent code valued 255).
template <std::size_t N>
TListaPares ListaDaTabela(const std::array<const char *, N> &tabela, int valorUltimo = -1)
{
    TListaPares l;
    for (std::size_t i = 0; i < N; ++i) {
        l.codigos << QString::fromLatin1(tabela[i]);
        // Only the last entry can be overridden, and a negative valorUltimo means none. A
        // three-entry table gives the values 0, 1, 2 by default and 0, 1, 255 with valorUltimo
        // 255.
        l.valores << (i + 1 == N && valorUltimo >= 0 ? valorUltimo : static_cast<int>(i));
    }
    return l;
}

// A code with its member spelled out, for lists that can't take the value from the position.
template <typename E> struct TPar
{
    const char *codigo;
    E valor;
};

// Keeps the pairs in the order given, so the list may leave members out, reorder them or repeat a
// code. E must be named in the call when the pairs are written as plain braces, since it can't be
// deduced from them.
template <typename E> TListaPares ListaDePares(std::initializer_list<TPar<E>> pares)
{
    TListaPares l;
    for (const auto &p : pares) {
        l.codigos << QString::fromLatin1(p.codigo);
        l.valores << static_cast<int>(p.valor);
    }
    return l;
}

// E appears only in the result, so the caller must name it. The cast doesn't look at ok; check ok
// before using the value.
template <typename E> E Ler(bool &ok, const QString &s, const TListaPares &l)
{
    return static_cast<E>(ConverteStrParaEnumerado(ok, s, l.codigos, l.valores));
}
template <typename E> QString Escrever(E v, const TListaPares &l)
{
    return ConverteEnumeradoParaStr(static_cast<int>(v), l.codigos, l.valores);
}

// Shared code tables.
inline constexpr std::array<const char *, 2> kTipoAmbiente{"1", "2"};
inline constexpr std::array<const char *, 9> kTipoEmissao{"1", "2", "3", "4", "5",
                                                          "6", "7", "8", "9"};
inline constexpr std::array<const char *, 7> kTipoImpressao{"0", "1", "2", "3", "4", "5", "6"};
inline constexpr std::array<const char *, 5> kProcessoEmissao{"0", "1", "2", "3", "4"};
inline constexpr std::array<const char *, 2> kTpNF{"0", "1"};
// The position, not the digit, is the member's value: "9" is member 2.
inline constexpr std::array<const char *, 3> kIndIEDest{"1", "2", "9"};
// Reversed against the digits: "1" is member 0 and "0" is member 1, so casting the number read
// would swap the two.
inline constexpr std::array<const char *, 2> kIndicador{"1", "0"};
inline constexpr std::array<const char *, 3> kIndicadorEx{"", "1", "0"};
// The absent code comes last here, so an empty text reads as member 10, while in tables such as
// kCSOSNIcms it is member 0.
inline constexpr std::array<const char *, 11> kOrigemMercadoria{"0", "1", "2", "3", "4", "5",
                                                                "6", "7", "8", "9", ""};
inline constexpr std::array<const char *, 11> kCSOSNIcms{"",    "101", "102", "103", "201", "202",
                                                         "203", "300", "400", "500", "900"};
// Serves both TCSTPis and TCSTCofins, so the two must keep the same member order. The codes have
// gaps: "49" is member 9 and "99" member 32.
inline constexpr std::array<const char *, 33> kCSTPisCofins{
    "01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50",
    "51", "52", "53", "54", "55", "56", "60", "61", "62", "63", "64",
    "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"};
inline constexpr std::array<const char *, 7> kRegTribISSQN{"1", "2", "3", "4", "5", "6", "0"};
inline constexpr std::array<const char *, 2> kIndIncentivo{"1", "2"};
inline constexpr std::array<const char *, 3> kTpIntegra{"", "1", "2"};
inline constexpr std::array<const char *, 6> kModal{"01", "02", "03", "04", "05", "06"};
inline constexpr std::array<const char *, 7> kTipoRodado{"00", "01", "02", "03", "04", "05", "06"};
inline constexpr std::array<const char *, 6> kTipoCarroceria{"00", "01", "02", "03", "04", "05"};
inline constexpr std::array<const char *, 7> kUnidTransp{"1", "2", "3", "4", "5", "6", "7"};
inline constexpr std::array<const char *, 4> kUnidCarga{"1", "2", "3", "4"};
inline constexpr std::array<const char *, 3> kTpProp{"0", "1", "2"};
inline constexpr std::array<const char *, 6> kUnidMed{"00", "01", "02", "03", "04", "05"};
inline constexpr std::array<const char *, 2> kTipoNavegacao{"0", "1"};
inline constexpr std::array<const char *, 7> kTpEnteGov{"", "1", "2", "3", "4", "5", "6"};
inline constexpr std::array<const char *, 5> kTpOperGov{"", "1", "2", "3", "4"};
inline constexpr std::array<const char *, 19> kCSTIBSCBS{
    "",    "000", "010", "011", "200", "220", "221", "222", "400", "410",
    "510", "515", "550", "620", "800", "810", "811", "820", "830"};
inline constexpr std::array<const char *, 14> kCCredPres{"",   "01", "02", "03", "04", "05", "06",
                                                         "07", "08", "09", "10", "11", "12", "13"};
inline constexpr std::array<const char *, 2> kIndAceitacao{"0", "1"};
inline constexpr std::array<const char *, 2> kTpALCZFMCBS{"1", "2"};
inline constexpr std::array<const char *, 4> kSituacaoNFe{"1", "2", "3", "4"};
// For writing only, as several members share a code: 2 and 17 both give "10", and 14, 15 and 18
// all give "90". Searching this table would never reach the later ones.
inline constexpr std::array<const char *, 34> kCSTIcmsEscrita{
    "",   "00", "10", "20", "30", "40", "41", "45", "50", "51", "60", "70",
    "80", "81", "90", "90", "SN", "10", "90", "41", "60", "02", "15", "53",
    "61", "01", "12", "13", "14", "21", "72", "73", "74", "20"};
// Same member order as kCSTIcmsEscrita, but with distinct codes so that each member can be found.
// The round trip isn't symmetric: member 17 is written "10", which reads back as member 2; only
// "10part" reads as 17.
inline constexpr std::array<const char *, 34> kCSTIcmsLeitura{
    "",   "00", "10", "20", "30", "40",     "41",     "45",    "50",    "51",    "60", "70",
    "80", "81", "90", "91", "SN", "10part", "90part", "41rep", "60rep", "02",    "15", "53",
    "61", "01", "12", "13", "14", "21",     "72",     "73",    "74",    "20part"};
// The macro keeps just the code of each entry in the shared event list, so the order follows that
// list. More entries than NumTiposEventoDFe won't compile.
inline constexpr std::array<const char *, NumTiposEventoDFe> kTipoEvento{
#define ORV_TIPO_EVENTO_CODIGO(nome, codigo) codigo,
    ORV_TIPOS_EVENTO_DFE(ORV_TIPO_EVENTO_CODIGO)
#undef ORV_TIPO_EVENTO_CODIGO
};

// Every table has exactly its enumeration's length.
template <typename E> constexpr std::size_t Membros(E ultimo)
{
    return Indice(ultimo) + 1;
}
// These compare the declared size, not the codes written: a list that is too short still compiles
// and leaves null pointers at its end. A member added after the one named here goes unnoticed
// until the assertion names the new last member.
static_assert(kTipoAmbiente.size() == Membros(TFisTipoAmbiente::taHomologacao));
static_assert(kTipoEmissao.size() == Membros(TFisTipoEmissao::teOffLine));
static_assert(kTipoImpressao.size() == Membros(TFisTipoImpressao::tiSimplificadoTipo2));
static_assert(kProcessoEmissao.size() == Membros(TFisProcessoEmissao::procEmi4));
static_assert(kTpNF.size() == Membros(TtpNF::tpNFSaida));
static_assert(kIndIEDest.size() == Membros(TindIEDest::indIEDest9));
static_assert(kIndicador.size() == Membros(TIndicador::indNao));
static_assert(kIndicadorEx.size() == Membros(TIndicadorEx::iexNao));
static_assert(kOrigemMercadoria.size() == Membros(TOrigemMercadoria::origNenhum));
static_assert(kCSOSNIcms.size() == Membros(TCSOSNIcms::csosn900));
static_assert(kCSTPisCofins.size() == Membros(TCSTPis::pis99));
static_assert(kCSTPisCofins.size() == Membros(TCSTCofins::cof99));
static_assert(kRegTribISSQN.size() == Membros(TRegTribISSQN::cRegTrib0));
static_assert(kIndIncentivo.size() == Membros(TindIncentivo::indIncentivo2));
static_assert(kTpIntegra.size() == Membros(TtpIntegra::tpIntegra2));
static_assert(kModal.size() == Membros(TModal::mdMultimodal));
static_assert(kTipoRodado.size() == Membros(TTipoRodado::tpRod06));
static_assert(kTipoCarroceria.size() == Membros(TTipoCarroceria::tpCar05));
static_assert(kUnidTransp.size() == Membros(TUnidTransp::tpUnidTransp7));
static_assert(kUnidCarga.size() == Membros(TUnidCarga::tpUnidCarga4));
static_assert(kTpProp.size() == Membros(TtpProp::tpProp2));
static_assert(kUnidMed.size() == Membros(TUnidMed::umMMBTU));
static_assert(kTipoNavegacao.size() == Membros(TTipoNavegacao::tpNav1));
static_assert(kTpEnteGov.size() == Membros(TtpEnteGov::tpEnteGov6));
static_assert(kTpOperGov.size() == Membros(TtpOperGov::tpOperGov4));
static_assert(kCSTIBSCBS.size() == Membros(TCSTIBSCBS::cstIBSCBS830));
static_assert(kCCredPres.size() == Membros(TcCredPres::cCredPres13));
static_assert(kIndAceitacao.size() == Membros(TIndAceitacao::indAceitacao1));
static_assert(kTpALCZFMCBS.size() == Membros(TtpALCZFMCBS::tpALCZFMCBS2));
static_assert(kSituacaoNFe.size() == Membros(TcSitNFe::cSitNFe4));
static_assert(kCSTIcmsEscrita.size() == Membros(TCSTIcms::cst20Part));
static_assert(kCSTIcmsLeitura.size() == Membros(TCSTIcms::cst20Part));
// Checked against a literal instead of a last member, so adding an event type means changing this
// number too.
static_assert(kTipoEvento.size() == 96);

} // namespace fis_tabelas
