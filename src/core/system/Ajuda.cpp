/*
 * Opens a help page by trying places in order: the replacement opener, the page beside the help
 * file, the page in the program folder and, last, a message. The opener and the help file live in
 * function statics shared by the routines below.
 */
#include "core/system/Ajuda.h"

#include "core/forms/FormMens.h"
#include "platform/system/Paths.h"
#include "platform/system/Processes.h"

#include <QDir>
#include <QFileInfo>

namespace {

TAbridorAjuda &Abridor()
{
    static TAbridorAjuda abridor;
    return abridor;
}

QString &ArquivoAjudaAtual()
{
    static QString arquivo;
    return arquivo;
}

} // namespace

void DefineArquivoAjuda(const QString &arquivo)
{
    ArquivoAjudaAtual() = arquivo;
}

QString ArquivoAjuda()
{
    return ArquivoAjudaAtual();
}

TAbridorAjuda DefineAbridorAjuda(TAbridorAjuda abridor)
{
    // The assignment must follow at once, since a moved-from std::function has no specified
    // content.
    TAbridorAjuda anterior = std::move(Abridor());
    Abridor() = std::move(abridor);
    return anterior;
}

void AbreAjuda(int contexto)
{
    // A replacement opener takes over completely: no page is looked for and no message appears
    // afterwards.
    if (Abridor()) {
        Abridor()(contexto);
        return;
    }
    const QString nome = QStringLiteral("ajuda/%1.html").arg(contexto);
    if (!ArquivoAjuda().isEmpty()) {
        // With the help file "/opt/app/manual.chm", context 54 gives "/opt/app/ajuda/54.html".
        const QString pagina = QFileInfo(ArquivoAjuda()).dir().filePath(nome);
        if (QFileInfo::exists(pagina) && OpenDocument(pagina))
            return;
    }
    const QString pagina = ProgramFile(nome);
    if (QFileInfo::exists(pagina) && OpenDocument(pagina))
        return;
    MostraMensagem(QStringLiteral("Ajuda não disponível para este tópico (%1).").arg(contexto),
                   MENS_INFORMACAO);
}
