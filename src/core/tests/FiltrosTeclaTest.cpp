/*
 * Runs typed text through the key filters one character at a time and compares what survives. A
 * filter receives the character by reference and may leave it, replace it or set it to null, which
 * means dropped. One table pairs each filter with its input and expected output.
 */
#include "core/controls/FiltrosTecla.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each typed character run through the filter; the kept ones, in order (a dropped character
// leaves nothing).
QString Filtra(const QString &digitado, const std::function<void(QChar &)> &filtro)
{
    QString mantido;
    // The loop variable is a copy, so a filter can rewrite it without changing the table's input.
    for (QChar c : digitado) {
        filtro(c);
        if (!c.isNull())
            mantido += c;
    }
    return mantido;
}

// Backspace, Enter, Tab, Ctrl+C, Ctrl+V, Ctrl+Z, Esc, Ctrl+X and line feed. Expected results list
// the kept ones in this same order.
const QString kControles = QString() + QChar(8) + QChar(13) + QChar(9) + QChar(3) + QChar(22) +
                           QChar(26) + QChar(27) + QChar(24) + QChar(10);

TEST(FiltrosTeclaTest, TabelaDeDigitadoParaMantido)
{
    struct Caso
    {
        const char *filtro;
        std::function<void(QChar &)> aplica;
        QString digitado;
        QString mantido;
    };
    const QString bs = QString(QChar(8)), enter = QString(QChar(13)), tab = QString(QChar(9));
    const QString ctrlC = QString(QChar(3)), ctrlV = QString(QChar(22)), ctrlZ = QString(QChar(26));
    const QString lf = QString(QChar(10));
    // The decimal rows pass a fixed current text that does not grow while typing. With "12" the
    // point in "3.x-" becomes a comma, giving "3,"; with "12,5" a second separator is dropped
    // unless the last argument is true.
    const std::vector<Caso> casos = {
        {"numerica", FiltraTeclaNumerica, "12,5.a-" + kControles, "12,5" + bs + enter},
        {"letras", FiltraTeclaLetras, "aZ1çÇ -" + kControles, "aZ" + bs + enter},
        {"sim/nao", [](QChar &k) { FiltraTeclaSimNao(k, false); }, "SNsnxY1" + kControles,
         "SNsn" + bs + enter},
        {"sim/nao maiuscula", [](QChar &k) { FiltraTeclaSimNao(k, true); }, "sn", "SN"},
        {"codigo", FiltraTeclaCodigoAlfanumerico, "ab-./9Z_ ç,;" + kControles,
         "AB-./9Z" + bs + enter},
        {"formula", FiltraTeclaFormula, "1; 2-3?a,." + kControles,
         "1; 2-3?" + bs + enter + tab + ctrlC + ctrlV + ctrlZ},
        {"maiuscula", FiltraTeclaMaiuscula,
         "ação-/'^`~}|{@ÀÁÂÃàáâãÇçÈÉÊèéêÌÍÎìíîÒÓÔÕòóôõÙÚÛÜùúûü§ªºÑÄË" + kControles,
         "ACAO-/}|{@AAAAAAAACCEEEEEEIIIIIIOOOOOOOOUUUUUUUU§ªº" + bs + enter + tab + ctrlC + ctrlV +
             ctrlZ + lf},
        {"decimal", [](QChar &k) { FiltraTeclaDecimal(k, "12", false, false); }, "3.x-" + bs,
         "3," + bs},
        {"decimal negativo", [](QChar &k) { FiltraTeclaDecimal(k, "", true, false); }, "-1", "-1"},
        {"decimal com virgula", [](QChar &k) { FiltraTeclaDecimal(k, "12,5", false, false); },
         ",.7", "7"},
        {"decimal varias virgulas", [](QChar &k) { FiltraTeclaDecimal(k, "12,5", false, true); },
         ",.", ",,"},
    };
    for (const Caso &caso : casos)
        EXPECT_EQ(Filtra(caso.digitado, caso.aplica), caso.mantido) << caso.filtro;
}

} // namespace
