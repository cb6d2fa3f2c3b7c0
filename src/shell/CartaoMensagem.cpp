/*
 * Builds message cards for a scroll box out of nested panels, images and labels.
 * CriarCartaoMensagem works out the height, stacks the card in the scroll box and fills it through
 * the smaller creation functions, which place their controls through ColocaAlinhado. That function
 * gives a container its layout on first use and afterwards relies on the order of the items in it.
 * All created controls take their names from one shared counter.
 */
#include "shell/CartaoMensagem.h"

#include "platform/ui/Form.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollBox.h"
#include "shell/MenuDispatcher.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QVariant>

namespace {

int contador = 0;

QString proximoNome(const char *prefixo)
{
    ++contador;
    return QLatin1String(prefixo) + QString::number(contador);
}

const char *const PropriedadeEsquerda = "orvColunasEsquerda";

} // namespace

// The first control placed decides the layout direction: alTopo gives a vertical layout, the other
// two a horizontal one. Adding to a layout also makes the container the control's Qt parent, and
// so its owner.
void ColocaAlinhado(QWidget *container, QWidget *controle, TAlinhamentoPainel alinhamento)
{
    if (!container->layout()) {
        QBoxLayout *novo = alinhamento == alTopo
                               ? static_cast<QBoxLayout *>(new QVBoxLayout(container))
                               : static_cast<QBoxLayout *>(new QHBoxLayout(container));
        novo->setContentsMargins(0, 0, 0, 0);
        novo->setSpacing(0);
        // This stretch must stay the last item: it absorbs the spare height, and alTopo inserts at
        // count() - 1, so the first row goes to index 0 and the second to index 1.
        if (alinhamento == alTopo)
            novo->addStretch(1);
    }
    auto *caixa = qobject_cast<QBoxLayout *>(container->layout());
    if (!caixa) {
        controle->setParent(container);
        return;
    }
    switch (alinhamento) {
    case alTopo:
        // Before the closing stretch, below the rows already there.
        caixa->insertWidget(caixa->count() > 0 ? caixa->count() - 1 : 0, controle, 0, Qt::AlignTop);
        break;
    case alEsquerda: {
        // An unset property reads as 0. Inserting at the column count keeps the columns in
        // creation order and ahead of an alCliente control that was added earlier.
        const int colunas = container->property(PropriedadeEsquerda).toInt();
        caixa->insertWidget(colunas, controle);
        container->setProperty(PropriedadeEsquerda, colunas + 1);
        break;
    }
    case alCliente:
        caixa->addWidget(controle, 1);
        break;
    }
}

int ContadorCartoes()
{
    return contador;
}

int AlturaCartaoMensagem(int linhas, int elementosLinks)
{
    // Three lines and one link pair (two elements) give 14 * 2 + 1 + 16 = 45, so 75. One line
    // without links gives 1, and no lines gives -13; both end at the minimum of 40.
    const int h = 14 * (linhas - 1) + 1 + 8 * elementosLinks;
    return h >= 10 ? h + 30 : 40;
}

TPanel *CriarPainelCartao(QWidget *pai, int altura, int largura, TColor cor,
                          TAlinhamentoPainel alinhamento)
{
    auto *painel = new TPanel;
    painel->SetName(proximoNome("panel_nao_repetivel_"));
    painel->SetBevelOuter(bvNone);
    painel->SetColor(cor);
    painel->SetCaption(QString());
    painel->SetHeight(altura);
    // Only a column needs its width kept; elsewhere the size is just a starting value, since the
    // layout resizes the panel.
    if (alinhamento == alEsquerda)
        painel->SetWidth(largura);
    else
        painel->resize(largura, altura);
    ColocaAlinhado(pai, painel, alinhamento);
    return painel;
}

TImage *CriarImagemCartao(TForm *formPrincipal, TPanel *painel, int tipo, int largura)
{
    auto *imagem = new TImage;
    imagem->SetName(proximoNome("image_nao_repetivel_"));
    imagem->SetHint(imagem->Name());
    imagem->SetProportional(true);
    imagem->SetWidth(largura);
    ColocaAlinhado(painel, imagem, alEsquerda);

    int indice = -1;
    // The tests run in order of precedence, so 12 (8 and 4 together) picks index 2. Without any of
    // the three flags the image stays in place but empty.
    if (tipo & 8)
        indice = 2;
    else if (tipo & 4)
        indice = 1;
    else if (tipo & 128)
        indice = 0;
    if (indice < 0)
        return imagem;
    TImageList *lista = nullptr;
    if (formPrincipal)
        lista = dynamic_cast<TImageList *>(
            formPrincipal->FindComponent(QStringLiteral("ImageListMensagens")));
    if (!lista && QCoreApplication::instance())
        lista = QCoreApplication::instance()->findChild<TImageList *>(
            QStringLiteral("ImageListMensagens"));
    if (lista)
        imagem->SetPicture(lista->Pixmap(indice).toImage());
    return imagem;
}

TLabel *CriarLabelCartao(TForm *formPrincipal, TPanel *painel, const QString &texto,
                         const QString &chave)
{
    Q_UNUSED(formPrincipal);
    auto *rotulo = new TLabel;
    rotulo->SetName(proximoNome("label_nao_repetivel_"));
    rotulo->SetCaption(texto);
    rotulo->SetHint(texto);
    ColocaAlinhado(painel, rotulo, alCliente);
    if (!chave.isEmpty()) {
        rotulo->Font().SetColor(clBlue);
        rotulo->Font().SetStyle(rotulo->Font().Style() | fsUnderline);
        rotulo->setCursor(Qt::PointingHandCursor);
        // The key is captured by value because the click comes long after the parameter reference
        // has ended.
        rotulo->OnClick = [chave](QObject *) { AbrirTelaPorMenuForm(chave); };
    }
    return rotulo;
}

TPanel *CriarCartaoMensagem(TScrollBox *caixa, TForm *formPrincipal, int tipo,
                            const QStringList &links, const QStringList &linhas)
{
    const int altura = AlturaCartaoMensagem(int(linhas.size()), int(links.size()));
    TPanel *cartao = CriarPainelCartao(caixa->ClientWidget(), altura, 100, clWhite, alTopo);
    TPanel *icone = CriarPainelCartao(cartao, altura, 30, clWhite, alEsquerda);
    CriarImagemCartao(formPrincipal, icone, tipo, 20);
    TPanel *textos = CriarPainelCartao(cartao, altura, 20, clWhite, alCliente);
    for (const QString &linha : linhas) {
        TPanel *linhaPainel = CriarPainelCartao(textos, 13, 100, clWhite, alTopo);
        CriarLabelCartao(formPrincipal, linhaPainel, linha);
    }
    // Links are read in pairs, and a last element without a partner makes no row: three elements
    // give one link.
    for (qsizetype i = 0; i + 1 < links.size(); i += 2) {
        TPanel *linhaPainel = CriarPainelCartao(textos, 13, 100, clWhite, alTopo);
        CriarLabelCartao(formPrincipal, linhaPainel, links[i], links[i + 1]);
    }
    return cartao;
}
