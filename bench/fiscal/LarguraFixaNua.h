#pragma once

// The bare side of the fixed-width fiscal-file benchmarks (Sintegra, ROI): the fields of a line
// composed from the text of libpq results — numbers zero-padded, texts in Windows-1252 cut and
// padded with blanks, values scaled with their decimals, dates — and the line of 126 bytes with
// its CR LF written by plain file writes.

#include "LivroNuaBench.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// `valor` zero-padded to `largura`; a negative or too wide value stops the run.
inline void N(std::string &linha, int largura, long long valor)
{
    char b[32];
    std::snprintf(b, sizeof b, "%0*lld", largura, valor);
    if (int(std::strlen(b)) != largura || valor < 0)
        throw std::runtime_error("valor largo demais no piso");
    linha += b;
}

// The digits of `texto` as a number zero-padded to `largura`.
inline void NDigitos(std::string &linha, int largura, const char *texto)
{
    const std::string d = Digitos(texto);
    const size_t primeiro = d.find_first_not_of('0');
    N(linha, largura, primeiro == std::string::npos ? 0 : std::stoll(d.substr(primeiro)));
}

// UTF-8 as the server sends it to the file's Windows-1252 (the Latin-1 range; '?' for the rest),
// control characters as blanks, cut to the width and padded with blanks.
inline void X(std::string &linha, int largura, const char *texto)
{
    int n = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(texto);
    while (*p && n < largura) {
        unsigned codigo = *p++;
        if (codigo >= 0xC0) {
            const int extras = codigo >= 0xF0 ? 3 : codigo >= 0xE0 ? 2 : 1;
            codigo &= 0x3F >> extras;
            for (int i = 0; i < extras && *p; ++i)
                codigo = (codigo << 6) | (*p++ & 0x3F);
        }
        const char byte = codigo < 0x20 || codigo == 0x7F                       ? ' '
                          : codigo < 0x80 || (codigo >= 0xA0 && codigo <= 0xFF) ? char(codigo)
                                                                                : '?';
        linha += byte;
        ++n;
    }
    linha.append(size_t(largura - n), ' ');
}

inline void X(std::string &linha, int largura, const std::string &texto)
{
    X(linha, largura, texto.c_str());
}

// `valor` × 10^casas as a whole number, halves away from zero (a hair of binary error counted
// as the half it stands for).
inline long long Escala(double valor, int casas)
{
    const double escalado = valor * std::pow(10.0, casas);
    const double inteiro = std::trunc(escalado);
    const double folga = 1e-7 + std::fabs(escalado) * 1e-15;
    return std::fabs(escalado - inteiro) + folga >= 0.5
               ? (long long)inteiro + (escalado < 0 ? -1 : 1)
               : (long long)inteiro;
}

inline void Data(std::string &linha, const char *texto) // "2024-03-05 ..." -> 20240305
{
    linha.append(texto, 4).append(texto + 5, 2).append(texto + 8, 2);
}

// The group of `grupos` that `mesmo` finds equal to `novo`, added at the end when none is.
template <typename Grupo, typename Mesmo>
inline Grupo &GrupoNua(std::vector<Grupo> &grupos, const Grupo &novo, Mesmo mesmo)
{
    for (Grupo &g : grupos)
        if (mesmo(g, novo))
            return g;
    grupos.push_back(novo);
    return grupos.back();
}

// The line, which must have 126 bytes, and its CR LF.
inline void EscreveNua(std::FILE *arquivo, const std::string &linha, int &linhas)
{
    if (linha.size() != 126)
        throw std::runtime_error("linha de " + std::to_string(linha.size()) + " no piso");
    std::fwrite(linha.data(), 1, linha.size(), arquivo);
    std::fwrite("\r\n", 1, 2, arquivo);
    ++linhas;
}
