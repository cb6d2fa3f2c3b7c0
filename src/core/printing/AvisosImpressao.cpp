/*
 * Sends texts to the shared message dialog and keeps one process-wide set of printout names
 * already reported, so a repeated name yields an empty text and no dialog.
 */
#include "core/printing/AvisosImpressao.h"

#include "core/forms/FormMens.h"

#include <QSet>

void MostraAviso(const QString &texto)
{
    MostraMensagem(texto, MENS_ADVERTENCIA);
}

void MostraInformacao(const QString &texto)
{
    MostraMensagem(texto, MENS_INFORMACAO);
}

namespace {

QSet<QString> &AvisosDados()
{
    static QSet<QString> avisos;
    return avisos;
}

} // namespace

QString AvisoImpressaoIndisponivel(const QString &impressao)
{
    if (AvisosDados().contains(impressao))
        return QString();
    // The name counts as told as soon as the text is handed out, even if the caller never shows
    // it.
    AvisosDados().insert(impressao);
    return QStringLiteral("A impressão ") + impressao +
           QStringLiteral(" não está disponível nesta versão.");
}

void AvisaImpressaoIndisponivel(const QString &impressao)
{
    const QString aviso = AvisoImpressaoIndisponivel(impressao);
    if (!aviso.isEmpty())
        MostraInformacao(aviso);
}

void ReiniciaAvisosImpressaoIndisponivel()
{
    AvisosDados().clear();
}
