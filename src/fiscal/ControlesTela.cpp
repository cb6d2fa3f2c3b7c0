/*
 * Ties a fiscal screen's key, paint and close events to lambdas that capture the form's pointer,
 * so each handler acts on that form and ignores the sender.
 */
#include "fiscal/ControlesTela.h"

#include "core/controls/FiltrosTecla.h"
#include "core/forms/RegistroForms.h"
#include "platform/ui/Form.h"

void LigaEventosTelaArquivo(TForm *tela)
{
    tela->OnKeyPress = {tela, [tela](QObject *, QChar &key) { EnterComoTab(tela, key); }};
    tela->OnPaint = {tela, [tela](QObject *) { TrazFormsAuxiliaresFrente(tela); }};
    tela->OnClose = {tela, [tela](QObject *, TCloseAction &acao) {
                         RegistraFormFechado(ListaFormsAbertos, tela);
                         acao = caFree;
                     }};
}
