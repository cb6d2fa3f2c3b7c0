/*
 * Builds the controls the fiscal screens share and wires their common events. Each builder creates
 * a control under the parent it is given, names it and returns it; the caller places it, except
 * for the page control, which gets its layout here.
 */
#include "fiscal/ControlesTelaFiscal.h"

#include "core/controls/FiltrosTecla.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "platform/ui/Button.h"
#include "platform/ui/Form.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"

#include <QDir>
#include <QVBoxLayout>

TBitBtn *CriaBotaoPasta(QWidget *pai)
{
    auto *b = new TBitBtn(pai);
    b->SetName(QStringLiteral("bbLocal"));
    b->SetCaption(QStringLiteral("..."));
    b->SetHint(QStringLiteral("Procurar Diretório"));
    return b;
}

TPageControl *CriaPaginasTela(QWidget *cliente)
{
    // The layout installs itself on `cliente`, so that widget must not already have one.
    auto *v = new QVBoxLayout(cliente);
    v->setContentsMargins(0, 0, 0, 0);
    auto *paginas = new TPageControl(cliente);
    paginas->SetName(QStringLiteral("PageControl1"));
    v->addWidget(paginas, 1);
    return paginas;
}

// Text made only of blanks is refused before the disk is asked. A path that names a plain file
// fails too, since QDir finds only folders.
bool ConfirmaPastaArquivo(const QString &pasta, bool nomeiaPasta)
{
    // An empty text would name the program's current folder.
    if (!pasta.trimmed().isEmpty() && QDir(pasta).exists())
        return true;
    MostraMensagem(
        QStringLiteral("Local Inexistente.") +
            (nomeiaPasta ? QStringLiteral("\r\n\"") + pasta + QLatin1Char('"') : QString()),
        MENS_ADVERTENCIA);
    return false;
}

void LigaEventosTelaArquivo(TForm *tela)
{
    tela->OnKeyPress = {tela, [tela](QObject *, QChar &key) { EnterComoTab(tela, key); }};
    tela->OnPaint = {tela, [tela](QObject *) { TrazFormsAuxiliaresFrente(tela); }};
    tela->OnClose = {tela, [tela](QObject *, TCloseAction &acao) {
                         // The form leaves the list before caFree asks for its release, so the
                         // list keeps no pointer to a freed form.
                         RegistraFormFechado(ListaFormsAbertos, tela);
                         acao = caFree;
                     }};
}

TRadioGroup *GrupoOpcoesFiscal(QWidget *pai, const char *nome, const QString &titulo,
                               const QStringList &itens)
{
    auto *r = new TRadioGroup(pai);
    r->SetName(QLatin1String(nome));
    r->SetCaption(titulo);
    r->Items().AddStrings(itens);
    r->SetColumns(int(itens.size()));
    r->SetItemIndex(0);
    return r;
}
