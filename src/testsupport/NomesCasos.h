#pragma once

// Readable names for the cases of a parameterised test, instead of their numbers alone:
//     INSTANTIATE_TEST_SUITE_P(Cases, X, ::testing::Values(...),
//                              NomeCasoPor([](const XCase &c) { return QString(c.sql); }));
// gives "X.Test/3_select_from_t_where_a". The position keeps names unique.

#include <QString>
#include <gtest/gtest.h>
#include <string>

// The case's position, "_" and the letters and digits of `texto` (any other run of characters
// becomes one "_"), cut to 40 characters.
inline std::string NomeCaso(size_t posicao, const QString &texto)
{
    std::string nome = std::to_string(posicao) + '_';
    bool separa = false;
    for (QChar c : texto) {
        if (nome.size() >= 42)
            break;
        const char16_t u = c.unicode();
        const bool letra =
            (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        if (!letra) {
            separa = true;
            continue;
        }
        if (separa && nome.back() != '_')
            nome += '_';
        separa = false;
        nome += char(u);
    }
    return nome;
}

// How a case prints (PrintTo, also in the test lists): its text cut to 40 characters.
inline std::string TextoCaso(const QString &texto)
{
    return (texto.size() > 40 ? texto.left(39) + QChar(0x2026) : texto).toStdString();
}

// A name generator for INSTANTIATE_TEST_SUITE_P from the text that tells a case.
template <class Texto> auto NomeCasoPor(Texto texto)
{
    return [texto](const auto &info) { return NomeCaso(info.index, texto(info.param)); };
}
