#include "fiscal/ControlesTelaFiscal.h"

#include "core/forms/FormMens.h"
#include "platform/ui/Button.h"

#include <QDir>

TBitBtn *CriaBotaoPasta(QWidget *pai)
{
    auto *b = new TBitBtn(pai);
    b->SetName(QStringLiteral("bbLocal"));
    b->SetCaption(QStringLiteral("..."));
    b->SetHint(QStringLiteral("Procurar Diretório"));
    return b;
}

bool ConfirmaPastaArquivo(const QString &pasta)
{
    // An empty text would name the program's current folder.
    if (!pasta.trimmed().isEmpty() && QDir(pasta).exists())
        return true;
    MostraMensagem(QStringLiteral("Local Inexistente."), MENS_ADVERTENCIA);
    return false;
}
