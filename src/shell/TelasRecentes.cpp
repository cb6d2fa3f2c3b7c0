/*
 * Builds and clears the rows of the recent-screens list. MontarTelasRecentes finds the form's
 * controls by name, works out the row limit, asks TelasRecentes for the accesses and adds a panel
 * for each key that has none yet. Existing rows are neither moved nor refreshed, so showing a new
 * order takes a call to LiberarPaineisRecentes first. ListaPaineisRecentes records the created
 * panels for that clearing.
 */
#include "shell/TelasRecentes.h"

#include "core/text/Texto.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollBox.h"
#include "shell/CartaoMensagem.h"
#include "shell/HistoricoAcesso.h"
#include "shell/MenuArvore.h"

#include <QHBoxLayout>

TListaPaineis ListaPaineisRecentes;

void LiberarPaineisRecentes()
{
    while (!ListaPaineisRecentes.empty()) {
        // Copied before pop_front, which destroys the list's own entry.
        const TipoPainel entrada = ListaPaineisRecentes.front();
        ListaPaineisRecentes.pop_front();
        if (TPanel *painel = entrada.painel) {
            // Out of the scroll box at once (its name is free for the rebuild); deleted later,
            // as the click being handled may come from its own label.
            painel->hide();
            painel->setParent(nullptr);
            // With its parent gone, no other widget would delete the panel, so this call is what
            // frees it.
            painel->deleteLater();
        }
    }
}

namespace {

template <class T> T *componente(TForm *form, const QString &nome)
{
    // A null form, an unknown name and a component of another type all give null, so callers need
    // a single check.
    return form ? dynamic_cast<T *>(form->FindComponent(nome)) : nullptr;
}

} // namespace

void MontarTelasRecentes()
{
    MontarTelasRecentes(FormPrincipalMenu(), ExecutaClickPrincipal());
}

void MontarTelasRecentes(TForm *form, const TNotifyEvent &executaClick)
{
    auto *caixa = componente<TScrollBox>(form, QStringLiteral("Panel_hist_acesso"));
    if (!caixa)
        return;
    auto *editLimite = componente<TCustomEdit>(form, QStringLiteral("EditLimRotinas"));
    if (editLimite && editLimite->Text().isEmpty())
        editLimite->SetText(QStringLiteral("5"));
    bool valido = false;
    int limite = editLimite ? editLimite->Text().toInt(&valido) : 5;
    // "abc" and "-2" both fall back to 5, while "0" is kept as a valid limit. Without the box
    // valido is still false, so the limit is 5 there too.
    if (!valido || limite < 0)
        limite = 5;

    const QList<TTelaRecente> telas = TelasRecentes(limite);
    auto *imagemPequena = componente<TImage>(form, QStringLiteral("Image_FeldorPequeno"));
    int linhas = 0;
    for (const TTelaRecente &tela : telas) {
        // Counted before the check for an existing row, because the height set at the end must
        // cover those rows as well.
        ++linhas;
        const QString &chave = tela.Form;
        if (caixa->findChild<QWidget *>(QStringLiteral("panel_") + chave))
            continue;
        const QString dica = tela.Atalho + QLatin1Char('-') + tela.Descricao;

        // Created without a parent, so it stays out of the scroll box until its contents are
        // complete.
        auto *painel = new TPanel;
        painel->SetName(QStringLiteral("panel_") + chave);
        painel->SetHeight(25);
        painel->SetBevelOuter(bvNone);
        painel->SetColor(clWhite);
        painel->SetCaption(QString());
        painel->SetHint(dica);
        auto *linha = new QHBoxLayout(painel);
        linha->setContentsMargins(0, 0, 0, 0);
        linha->setSpacing(0);

        auto *imagem = new TImage(painel);
        imagem->SetName(QStringLiteral("image_") + chave);
        imagem->SetWidth(40);
        if (imagemPequena)
            imagem->SetPicture(imagemPequena->Picture());
        imagem->SetHint(dica);
        linha->addWidget(imagem);

        auto *rotulo = new TLabel(painel);
        rotulo->SetName(QStringLiteral("label_") + chave);
        rotulo->SetCaption(tela.Atalho + QLatin1Char('-') +
                           RemoveAcentos(tela.Titulo, false, false).toUpper());
        rotulo->setCursor(Qt::PointingHandCursor);
        rotulo->SetHint(dica);
        rotulo->OnClick = executaClick;
        // A double click opens it as well (a screen already open comes to the front); Tab
        // reaches it, and Enter on it opens its screen as a click does.
        rotulo->OnDblClick = executaClick;
        rotulo->setFocusPolicy(Qt::StrongFocus);
        // The lambda keeps its own copy of executaClick, since the parameter is gone by the time a
        // key arrives. The key is set to 0 before the handler runs, which marks it as handled.
        rotulo->OnKeyDown = [rotulo, executaClick](QObject *, int &key, TShiftState) {
            if (key != VK_RETURN || !executaClick)
                return;
            key = 0;
            executaClick(rotulo);
        };
        // The stretch of 1 gives the label all the width that the 40-pixel image leaves.
        linha->addWidget(rotulo, 1);

        AcrescentaNoTopo(caixa->ClientWidget(), painel);
        AdicionaPainel(ListaPaineisRecentes, painel);
    }
    // Five rows give 5 × 25 + 40 = 165; an empty list leaves 40.
    if (auto *painelHist = componente<TControl>(form, QStringLiteral("Panel_hist")))
        painelHist->SetHeight(linhas * 25 + 40);
}
