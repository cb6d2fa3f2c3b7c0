/*
 * Builds the common top of the stock screens and guards their save step: a row still in edit is
 * posted first, and the user is asked only if that succeeds.
 */
#include "stock/BarraEstoque.h"

#include "core/forms/BarraBotoes.h"
#include "core/forms/FormBase.h"
#include "core/forms/FormMens.h"
#include "core/system/Ajuda.h"
#include "platform/db/TDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"

TBarraEstoque MontaBarraEstoque(TFormBase *tela, const QString &banner, const QString &dicaNovo,
                                const QString &dicaGravar, const QString &dicaImprimir,
                                int contextoAjuda)
{
    TBarraEstoque b;
    b.Barra = CriaBarraBotoes(tela);
    b.Novo = AdicionaBotao(b.Barra, QStringLiteral("tbNovo"), QStringLiteral("&Nova"), dicaNovo, 0);
    b.Gravar = AdicionaBotao(b.Barra, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                             dicaGravar, 1);
    b.Imprimir = AdicionaBotao(b.Barra, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               dicaImprimir, 8);
    const TBotoesSaida saida = AdicionaBotoesSaida(b.Barra);
    b.Sair = saida.Sair;
    // The help context is captured by value because the click comes long after this function has
    // returned. The help button is fully wired here, which is why it is not handed back in the
    // struct.
    saida.Ajuda->OnClick = {tela, [contextoAjuda](QObject *) { AbreAjuda(contextoAjuda); }};
    b.Titulo = CriaPainelTitulo(tela, banner);
    return b;
}

bool GravaEdicaoPendente(TDataSet &lista)
{
    if (!lista.EmEdicao())
        return true;
    try {
        // Only EAbort counts as a refusal; another exception passes through to the caller.
        lista.Post();
    } catch (const EAbort &) {
        return false;
    }
    return true;
}

bool ConfirmaGravacaoEstoque(TDataSet &lista)
{
    // The && stops at a refused row, so the question is not asked for a list that cannot be saved.
    return GravaEdicaoPendente(lista) &&
           MostraMensagem(QStringLiteral("Tem certeza que deseja gravar este lançamento?"),
                          MENS_CONFIRMACAO) == mrYes;
}
