#pragma once

// Pieces cut out of a free text between two markers, consuming the text from left to right (the
// broker's notes of an import declaration are read this way). Markers are compared with the
// letters A to Z in either case; accented letters must match as written.

#include <QString>

// The text between the start and the end marker. The working text is first cut to begin at the
// start marker and, when the end marker follows, cut again to begin at the end marker, so an end
// marker can start the next extraction. A start marker that does not occur gives "" and leaves
// the text as it was; an end marker that does not follow gives "" and leaves the text beginning
// at the start marker. encontrado (optional) says whether both markers were found.
QString ExtraiEntre(QString &texto, const QString &inicio, const QString &fim,
                    bool *encontrado = nullptr);

// ExtraiEntre read with ExtraiValor: 1.234,56 gives 1234.56; nothing readable gives 0.
double ExtraiValorEntre(QString &texto, const QString &inicio, const QString &fim,
                        bool *encontrado = nullptr);
