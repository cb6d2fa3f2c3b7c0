#pragma once

// The tag tables of the NF-e writer: one row per element a group writes (tag, field ID, field
// type, size, occurrence, description for the alerts, check), in the order the group writes
// them. A group's code takes its rows by key at compile time (a key missing from its table does
// not compile) and hands them to TNFeXmlWriter::Campo with the value.

#include "documents/core/TipoCampoXml.h"

#include <cstddef>
#include <string_view>

namespace TagsNFe {

enum class TOcorrencia : signed char { Opcional = 0, Obrigatoria = 1 };
inline constexpr TOcorrencia opt = TOcorrencia::Opcional;
inline constexpr TOcorrencia req = TOcorrencia::Obrigatoria;

// The check a row makes on its value after the element is written; each adds its message with
// the row's ID, tag and description.
enum class TVerificacao : unsigned char {
    Nenhuma,
    CodigoUF,        // VerificarCodigoUF: "Conteúdo inválido"
    CodigoMunicipio, // VerificarCodigoMunicipio: "Conteúdo inválido"
    SiglaUF,         // VerificarSiglaUF: "Conteúdo inválido"
    SiglaUFOpcional, // as SiglaUF, only for a value that is not empty
    CodigoPais,      // VerificarCodigoPais -1 (wrong check digit): "Conteúdo inválido"
    AnoMes,          // VerificarAnoMes: "Periodo inválido"
    ChaveAcesso,     // VerificarChaveAcesso: "Conteúdo inválido"
    ModeloNFref,     // VerificarModeloNFReferenciada: "Modelo de documento inválido"
    NVE,             // VerificarCodigoNVE: "Conteúdo inválido"
    Drawback,        // not empty and VerificarNumeroDrawback false: "Conteúdo inválido"
    NumeroRE,        // VerificarNumeroRE: "Conteúdo inválido"
    RECOPI,          // not empty and VerificarNumeroRECOPI false: "Conteúdo inválido"
    GTIN             // not empty nor "SEM GTIN": the validator's text
};

struct TTag
{
    const char *tag;
    const char *id;
    TTipoCampoXml tipo;
    short min;
    short max;
    TOcorrencia ocorrencia;
    const char *descricao = "";
    TVerificacao verificacao = TVerificacao::Nenhuma;
    // The row's key in its table when the tag is written by more than one row.
    const char *chave = nullptr;
    // Text cleaning (accents, blanks, line breaks) of the value.
    bool limpar = true;
};

// The position of the key's row (the tag, unless the row has a key of its own), found at
// compile time; for tables of the same layout.
template <std::size_t N>
consteval std::size_t Indice(const TTag (&tabela)[N], std::string_view chave)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (std::string_view(tabela[i].chave ? tabela[i].chave : tabela[i].tag) == chave)
            return i;
    }
    throw "tag ausente da tabela";
}

// The key's row, found at compile time.
template <std::size_t N> consteval const TTag &Tag(const TTag (&tabela)[N], std::string_view chave)
{
    return tabela[Indice(tabela, chave)];
}

// Field types in the names the tables use.
inline constexpr TTipoCampoXml Texto = TTipoCampoXml::ctTexto;
inline constexpr TTipoCampoXml Inteiro = TTipoCampoXml::ctInteiro;
inline constexpr TTipoCampoXml Data = TTipoCampoXml::ctData;
inline constexpr TTipoCampoXml DataHora = TTipoCampoXml::ctDataHora;
inline constexpr TTipoCampoXml Hora = TTipoCampoXml::ctHora;
inline constexpr TTipoCampoXml Numerico = TTipoCampoXml::ctDigitos;
inline constexpr TTipoCampoXml Decimal2 = TTipoCampoXml::ctDecimal2;
inline constexpr TTipoCampoXml Decimal3 = TTipoCampoXml::ctDecimal3;
inline constexpr TTipoCampoXml Decimal4 = TTipoCampoXml::ctDecimal4;
inline constexpr TTipoCampoXml Decimal10 = TTipoCampoXml::ctDecimal10;
inline constexpr TTipoCampoXml TextoZeros = TTipoCampoXml::ctNumeroComZeros;
// A code of a conversion, or a text the group makes before adding it (digits only, a date-time
// with offset): written as text.
inline constexpr TTipoCampoXml Codigo = TTipoCampoXml::ctTexto;
inline constexpr TTipoCampoXml Digitos = TTipoCampoXml::ctTexto;
// A rate: the writer's TipoCampoAliquota, four places with the row's size (1-7) from layout 3.10,
// two places with a maximum of 5 before. A marker the writer resolves; the core never sees it.
inline constexpr TTipoCampoXml Aliquota = static_cast<TTipoCampoXml>(0xF0);

} // namespace TagsNFe
