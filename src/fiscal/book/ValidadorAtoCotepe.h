#pragma once

#include "fiscal/book/ValidadorLivroPipe.h"

#include <QDate>

// Our reading of the LFPD-style file (no public validator applies: the file is adapted for an
// outside system). Its record table, the records outside the layout that complete the line
// before them (REG4 and REG5 after a 0200) counted in that line's block, and the period of its
// header. `blocos`: the blocks the file holds, in order ("0" and "9" for block 0 alone).
class TValidadorAtoCotepe : public TValidadorLivroPipe
{
public:
    TValidadorAtoCotepe(const QDate &inicio, const QDate &fim,
                        const QString &blocos = QStringLiteral("0ABCDEH89"));

protected:
    QString ConfereRegistro(const QStringList &campos) override;

private:
    // Blocks A to D (with REG2 after each C020 and REG3 after each C300), then E, H and 8.
    void DefineBlocosDeDocumentos();
    void DefineBlocosDeApuracao();

    QDate inicio_;
    QDate fim_;
    QString anterior_; // the code of the line before
};
