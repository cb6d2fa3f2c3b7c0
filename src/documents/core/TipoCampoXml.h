#pragma once

#include <cstdint>

// How a value is written to and read from XML text (ordinals 0 to 25).
enum class TTipoCampoXml : std::uint8_t {
    ctTexto,
    ctInteiro,
    ctInteiro64,
    ctData,
    ctDataHora,
    ctDigitos,
    ctDecimal1,
    ctDecimal2,
    ctDecimal3,
    ctDecimal4,
    ctDecimal5,
    ctDecimal6,
    ctDecimal7,
    ctDecimal8,
    ctDecimal10,
    ctHora,
    ctDataCompacta,
    ctHoraCompacta,
    ctDataBarras,
    ctDataHoraCompacta,
    ctLogico,
    ctTextoLiteral,
    ctNumeroComZeros,
    ctDataMesDiaAno,
    ctLogicoTexto,
    ctDataDiaMesAno
};

// Decimal places of a decimal type; 0 for the other types.
int CasasDecimais(TTipoCampoXml tipo);

// Default pattern of one alert of the XML writers.
inline constexpr const char *FormatoAlertaPadrao =
    "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
