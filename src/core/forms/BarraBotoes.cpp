/*
 * Builds the tool bars, panels and read-only fields that screens share, with fixed captions, hints
 * and pictures for the common buttons. A screen first makes the bar with CriaBarraBotoes, then
 * adds the editing group and the exit group in the order they should appear. The functions
 * returning a struct do the work, and those with reference parameters copy its pointers into the
 * caller's variables. No click handler is attached here, so connecting the buttons is left to the
 * caller.
 */
#include "core/forms/BarraBotoes.h"

#include "core/forms/ImagensBotoes.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"

TToolBar *CriaBarraBotoes(QWidget *parent, const QString &nome)
{
    // The Qt parent owns and deletes the bar; with a null parent that falls to the caller.
    auto *barra = new TToolBar(parent);
    barra->SetName(nome);
    barra->SetFlat(true);
    barra->SetImages(ImagensBotoes());
    barra->SetShowCaptions(true);
    barra->SetButtonWidth(48);
    barra->SetButtonHeight(36);
    // A copy is changed and set back, since font() gives no writable access to the widget's own
    // font.
    QFont fonte = barra->font();
    fonte.setPixelSize(10);
    barra->setFont(fonte);
    return barra;
}

TToolButton *AdicionaBotao(TToolBar *barra, const QString &nome, const QString &caption,
                           const QString &hint, int imagem)
{
    TToolButton *botao = barra->AddButton(nome, caption, imagem);
    botao->SetHint(hint);
    return botao;
}

TBotoesEdicao AdicionaBotoesEdicao(TToolBar *barra)
{
    return AdicionaBotoesEdicao(barra, true, true, true, true, true);
}

TBotoesEdicao AdicionaBotoesEdicao(TToolBar *barra, bool novo, bool alterar, bool gravar,
                                   bool excluir, bool buscar)
{
    TBotoesEdicao b;
    auto botao = [barra](bool presente, const QString &nome, const QString &caption,
                         const QString &dica, int imagem) -> TToolButton * {
        // A button left out gives a null pointer and takes no place on the bar, so a caller that
        // leaves some out must test before use.
        return presente ? AdicionaBotao(barra, nome, caption, dica, imagem) : nullptr;
    };
    b.Novo = botao(novo, QStringLiteral("tbNovo"), QStringLiteral("&Novo"),
                   QStringLiteral("Insere novo registro"), 0);
    b.Alterar = botao(alterar, QStringLiteral("tbAlterar"), QStringLiteral("&Alterar"),
                      QStringLiteral("Altera dados do registro"), 5);
    b.Gravar = botao(gravar, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                     QStringLiteral("Grava as alterações"), 1);
    b.Excluir = botao(excluir, QStringLiteral("tbExcluir"), QStringLiteral("&Excluir"),
                      QStringLiteral("Exclui registro"), 6);
    // Both separators belong to the search button: without it the group ends with no separator,
    // and Buscar keeps the value TBotoesEdicao starts with.
    if (buscar) {
        barra->AddSeparator();
        b.Buscar = AdicionaBotao(barra, QStringLiteral("tbBuscar"), QStringLiteral("&Buscar"),
                                 QStringLiteral("Busca registro"), 4);
        barra->AddSeparator();
    }
    return b;
}

void AdicionaBotoesEdicao(TToolBar *barra, TToolButton *&novo, TToolButton *&alterar,
                          TToolButton *&gravar, TToolButton *&excluir, TToolButton *&buscar)
{
    const TBotoesEdicao b = AdicionaBotoesEdicao(barra);
    // All five variables are overwritten, since this form asks for the full set.
    novo = b.Novo;
    alterar = b.Alterar;
    gravar = b.Gravar;
    excluir = b.Excluir;
    buscar = b.Buscar;
}

TBotoesSaida AdicionaBotoesSaida(TToolBar *barra)
{
    TBotoesSaida b;
    // The access letter is j, as &Alterar already uses A on a bar that holds both groups.
    b.Ajuda = AdicionaBotao(barra, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                            QStringLiteral("Conteúdo de Ajudas"), 2);
    barra->AddSeparator();
    b.Sair = AdicionaBotao(barra, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Retorna"), 3);
    return b;
}

TPanel *CriaPainelTitulo(QWidget *parent, const QString &caption, const QString &nome)
{
    auto *painel = new TPanel(parent);
    painel->SetName(nome);
    painel->SetCaption(caption);
    painel->setMinimumHeight(28);
    QFont fonte = painel->font();
    fonte.setBold(true);
    fonte.setPointSize(12);
    painel->setFont(fonte);
    return painel;
}

void AdicionaBotoesSaida(TToolBar *barra, TToolButton *&ajuda, TToolButton *&sair)
{
    const TBotoesSaida b = AdicionaBotoesSaida(barra);
    ajuda = b.Ajuda;
    sair = b.Sair;
}

TPanel *CriaPainelCodigo(QWidget *parent)
{
    auto *painel = new TPanel(parent);
    painel->SetName(QStringLiteral("PanelCodigo"));
    painel->SetCaption(QStringLiteral(" Código => "));
    painel->SetAlignment(taLeftJustify);
    painel->setMinimumHeight(22);
    return painel;
}

TEdit *CriaEditDescricao(QWidget *parent, const QString &nome)
{
    auto *e = new TEdit(parent);
    e->SetName(nome);
    // The user cannot type here and Tab passes the field by; its text is set by code.
    e->SetReadOnly(true);
    e->SetTabStop(false);
    e->SetColor(clBtnFace);
    return e;
}
