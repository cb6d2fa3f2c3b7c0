/*
 * Specialises the fiscal listing form with its own captions and supplies the invalid registrations
 * listing through CriaListagem.
 */
#include "fiscal/registers/FormVInscr.h"

#include "fiscal/registers/ListagemInscricoesInvalidas.h"
#include "platform/ui/ToolBar.h"

QPointer<TFormVInscr> FormVInscr;

TFormVInscr::TFormVInscr(QWidget *parent)
    : TFormListagemFiscal(
          QStringLiteral("FormVInscr"), QStringLiteral("Listar Inscrição Estadual Inválida"),
          QStringLiteral("INSCRIÇÕES ESTADUAIS INVÁLIDAS"), QStringLiteral("&Listar"), parent)
{
    tbGerar->SetName(QStringLiteral("tbGerar"));
    // Found by object name among the toolbar's children; the pointer is null if no child matches.
    tbAjuda = ToolBar1->findChild<TToolButton *>(QStringLiteral("tbAjuda"));
    OcultaPaginaInicial();
    OcultaSaida();
}

std::unique_ptr<TListagemTextoFiscal> TFormVInscr::CriaListagem()
{
    return std::make_unique<TListagemInscricoesInvalidas>();
}
