/*
 * Fills the main form's menu tree with what a login may see and opens the routine chosen there or
 * in the recent-screens list. PesquisarMenu loads the rows into MenuDados and draws them;
 * AbrirRotinaMenu later looks up the chosen item in those same rows, so a tree has to be built
 * before anything can be opened. The main form and its click handler are kept in statics that
 * DefineFormPrincipalMenu sets.
 */
#include "shell/MenuArvore.h"

#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TreeView.h"
#include "shell/HistoricoAcesso.h"
#include "shell/MenuDados.h"
#include "shell/MenuDispatcher.h"
#include "shell/TelasRecentes.h"

#include <QPointer>

namespace {

// A QPointer becomes null when the form is destroyed, so FormPrincipalMenu then returns nullptr
// instead of a dangling pointer.
QPointer<TForm> &formPrincipal()
{
    static QPointer<TForm> form;
    return form;
}

TNotifyEvent &executaClick()
{
    static TNotifyEvent evento;
    return evento;
}

template <class T> T *componente(TForm *form, const QString &nome)
{
    // Null in three cases: no form, no component of that name, or one of another type. Callers
    // therefore test the result before using it.
    return form ? dynamic_cast<T *>(form->FindComponent(nome)) : nullptr;
}

} // namespace

void DefineFormPrincipalMenu(TForm *form, TNotifyEvent evento)
{
    formPrincipal() = form;
    executaClick() = std::move(evento);
}

TForm *FormPrincipalMenu()
{
    return formPrincipal();
}

TNotifyEvent ExecutaClickPrincipal()
{
    return executaClick();
}

void MostrarInfoPesquisa(TForm *form, const QString &texto, bool naoEncontrado)
{
    auto *painel = componente<TPanel>(form, QStringLiteral("PanelInfoPesquisa"));
    if (!painel)
        return;
    const QString entreAspas = QLatin1Char('"') + texto + QLatin1Char('"');
    painel->SetVisible(true);
    if (auto *rotulo = componente<TLabel>(form, QStringLiteral("Label_texto_da_pesquisa")))
        rotulo->SetCaption(entreAspas);
    if (naoEncontrado) {
        if (auto *erro = componente<TLabel>(form, QStringLiteral("Label_texto_erro_pesquisa")))
            erro->SetCaption(entreAspas);
        painel->SetHeight(170);
    } else {
        painel->SetHeight(35);
    }
}

void MostrarInfoPesquisa(const QString &texto, bool naoEncontrado)
{
    MostrarInfoPesquisa(FormPrincipalMenu(), texto, naoEncontrado);
}

void PesquisarMenu(const QString &login, TTreeView *arvore, const QString &textoPesquisa)
{
    arvore->Items().Clear();
    const QString texto = TextoPesquisaMenu(textoPesquisa);
    TMenuDados &dados = MenuDados();
    dados.Pesquisa(login, texto);
    const QList<TLinhaMenu> linhas = dados.Linhas();

    TForm *form = GetParentForm(arvore);
    // The text as typed decides whether this is a search, while the panel shows the form
    // TextoPesquisaMenu gave it.
    if (!textoPesquisa.isEmpty()) {
        MostrarInfoPesquisa(form, texto, linhas.isEmpty());
    } else if (auto *painel = componente<TPanel>(form, QStringLiteral("PanelInfoPesquisa"))) {
        // Only the height changes here; the next search sets it again through MostrarInfoPesquisa.
        painel->SetHeight(0);
    }

    arvore->Items().BeginUpdate();
    TTreeNode *grupo = nullptr;
    for (const TLinhaMenu &linha : linhas) {
        // A row whose code equals its group code is the group itself. Items hang under the last
        // group seen, so each group must come before its items: codes 10, 11, 12 with group 10
        // give one node with two children. An item ahead of the first group is left out.
        if (linha.Codigo == linha.Grupo) {
            grupo = arvore->Items().Add(nullptr,
                                        RemoveAcentos(linha.Descricao, false, false).toUpper());
            grupo->SetImageIndex(1);
            grupo->SetSelectedIndex(1);
        } else if (grupo) {
            TTreeNode *item =
                arvore->Items().AddChild(grupo, linha.Atalho + QLatin1Char('-') + linha.Descricao);
            item->SetImageIndex(3);
            item->SetSelectedIndex(3);
        }
    }
    arvore->Items().EndUpdate();
    if (!textoPesquisa.isEmpty())
        arvore->FullExpand();
}

bool AbrirRotinaMenu(const QString &descricao, const QString &atalho)
{
    TMenuDados &dados = MenuDados();
    // Localiza also makes the found row the current one, which LinhaAtual reads next, so nothing
    // may move the rows between the two calls.
    if (!dados.Localiza(descricao, atalho))
        return false;
    const QString chave = dados.LinhaAtual().Form;
    switch (AbreChaveMenu(chave)) {
    case TResultadoAbertura::Aberta:
        // Recorded only once the screen has opened, so failed attempts never enter the recent
        // list. The old panels are released before the list is built again.
        RegistrarAcesso(chave);
        LiberarPaineisRecentes();
        MontarTelasRecentes();
        return true;
    case TResultadoAbertura::NaoEncontrada:
        MostraMensagem(QStringLiteral("Tela não encontrada: ") + chave, MENS_INFORMACAO);
        return false;
    case TResultadoAbertura::Indisponivel:
        break;
    }
    return false;
}

void SeparaTextoRotina(const QString &texto, QString &atalho, QString &descricao)
{
    // Only the first dash splits: "F12-Contas - pagar" gives "F12" and "Contas - pagar". A text
    // without a dash is all description.
    const qsizetype traco = texto.indexOf(QLatin1Char('-'));
    if (traco < 0) {
        atalho = QString();
        descricao = texto;
        return;
    }
    atalho = texto.left(traco);
    descricao = texto.mid(traco + 1);
}

void AbrirRotinaRecente(QObject *sender, TTreeView *arvore, const QString &textoPesquisa)
{
    TControl *controle = ControlOf(sender);
    if (!controle)
        return;
    // Copied before anything else runs, because opening the routine rebuilds the recent-screens
    // list that the clicked control may belong to.
    const QString dica = controle->Hint();
    // AbrirRotinaMenu searches the rows loaded last, so they are loaded again for the current
    // login first.
    PesquisarMenu(Sessao.Login, arvore, textoPesquisa);
    QString atalho;
    QString descricao;
    SeparaTextoRotina(dica, atalho, descricao);
    AbrirRotinaMenu(descricao, atalho);
}
