#pragma once

#include <QString>

class QObject;
class QWidget;
class TEdit;
class TPanel;
class TToolBar;
class TToolButton;

// The toolbar of the screens: flat, the standard button images (ImagensBotoes), 48 x 36 buttons
// with their captions in a small face so that "Imprimir" fits whole.
TToolBar *CriaBarraBotoes(QWidget *parent, const QString &nome = QStringLiteral("ToolBar1"));

// A button of that toolbar with its caption, hint and image index.
TToolButton *AdicionaBotao(TToolBar *barra, const QString &nome, const QString &caption,
                           const QString &hint, int imagem);

// The editing buttons every registration screen starts with: "&Novo", "&Alterar", "&Gravar",
// "&Excluir", a separator, "&Buscar" and a separator.
struct TBotoesEdicao
{
    TToolButton *Novo = nullptr;
    TToolButton *Alterar = nullptr;
    TToolButton *Gravar = nullptr;
    TToolButton *Excluir = nullptr;
    TToolButton *Buscar = nullptr;
};
TBotoesEdicao AdicionaBotoesEdicao(TToolBar *barra);
// Only the editing buttons a screen has (the others nullptr, never made); without "&Buscar" no
// separators either.
TBotoesEdicao AdicionaBotoesEdicao(TToolBar *barra, bool novo, bool alterar, bool gravar,
                                   bool excluir, bool buscar);
// The same buttons, each also kept in the screen's own member.
void AdicionaBotoesEdicao(TToolBar *barra, TToolButton *&novo, TToolButton *&alterar,
                          TToolButton *&gravar, TToolButton *&excluir, TToolButton *&buscar);

// The editing buttons' clicks: tbNovo, tbAlterar, tbGravar, tbExcluir and tbBuscar of the screen
// call its tbNovoClick, tbAlterarClick, tbGravarClick, tbExcluirClick and tbBuscarClick.
template <class Tela> void LigaBotoesEdicao(Tela *tela)
{
    tela->tbNovo->OnClick = {tela, [tela](QObject *s) { tela->tbNovoClick(s); }};
    tela->tbAlterar->OnClick = {tela, [tela](QObject *s) { tela->tbAlterarClick(s); }};
    tela->tbGravar->OnClick = {tela, [tela](QObject *s) { tela->tbGravarClick(s); }};
    tela->tbExcluir->OnClick = {tela, [tela](QObject *s) { tela->tbExcluirClick(s); }};
    tela->tbBuscar->OnClick = {tela, [tela](QObject *s) { tela->tbBuscarClick(s); }};
}

// The closing buttons: "A&juda", a separator and "&Sair" (hint "Retorna").
struct TBotoesSaida
{
    TToolButton *Ajuda = nullptr;
    TToolButton *Sair = nullptr;
};
TBotoesSaida AdicionaBotoesSaida(TToolBar *barra);
void AdicionaBotoesSaida(TToolBar *barra, TToolButton *&ajuda, TToolButton *&sair);

// The bold title panel at the top of a screen.
TPanel *CriaPainelTitulo(QWidget *parent, const QString &caption,
                         const QString &nome = QStringLiteral("PanelTitulo"));

// The left-aligned " Código => " panel (PanelCodigo) above a screen's fields, 22 high; the
// code of the current row is shown in it (MostraCodigoPainel).
TPanel *CriaPainelCodigo(QWidget *parent);

// The read-only box beside a code that shows what the code stands for (its lookup's
// description): grey, skipped by Tab.
TEdit *CriaEditDescricao(QWidget *parent, const QString &nome);
