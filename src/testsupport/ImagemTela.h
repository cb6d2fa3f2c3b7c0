#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

// With ORVALEK_TELAS_PNG naming a folder, the screen as drawn offscreen is saved there as
// "<name>.png" (for reviewing the layouts); otherwise nothing.
inline void GuardaImagemTela(QWidget &tela, const QString &nome)
{
    const QString pasta = qEnvironmentVariable("ORVALEK_TELAS_PNG");
    if (!pasta.isEmpty())
        tela.grab().save(QDir(pasta).filePath(nome + QStringLiteral(".png")));
}
