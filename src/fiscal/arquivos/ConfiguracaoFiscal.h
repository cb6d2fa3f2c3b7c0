#pragma once

#include <QString>

// Installation settings of the fiscal files, which belong to the installation rather than to a
// company's configuration row: "Fiscal.ini" in the program folder, one section per file
// ("[Sintegra]" …). Nothing is shipped; a missing file or key reads as ''.
inline const QString ArquivoConfiguracaoFiscal = QStringLiteral("Fiscal.ini");

QString ConfiguracaoFiscal(const QString &secao, const QString &chave);
