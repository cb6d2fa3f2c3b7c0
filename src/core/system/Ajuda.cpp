#include "core/system/Ajuda.h"

#include "core/forms/FormMens.h"
#include "platform/system/Paths.h"
#include "platform/system/Processes.h"

#include <QFileInfo>

namespace {

TAbridorAjuda &Abridor()
{
    static TAbridorAjuda abridor;
    return abridor;
}

} // namespace

TAbridorAjuda DefineAbridorAjuda(TAbridorAjuda abridor)
{
    TAbridorAjuda anterior = std::move(Abridor());
    Abridor() = std::move(abridor);
    return anterior;
}

void AbreAjuda(int contexto)
{
    if (Abridor()) {
        Abridor()(contexto);
        return;
    }
    const QString pagina = ProgramFile(QStringLiteral("ajuda/%1.html").arg(contexto));
    if (QFileInfo::exists(pagina) && OpenDocument(pagina))
        return;
    MostraMensagem(QStringLiteral("Ajuda não disponível para este tópico (%1).").arg(contexto),
                   MENS_INFORMACAO);
}
