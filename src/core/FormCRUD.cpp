/*
 * Builds the button bar of a record screen in its constructor, on top of what the dataset base
 * class sets up. The bar's look is fixed first, then the buttons are added from left to right with
 * separators between groups. Help and exit are wired to the form's own methods here; the other
 * buttons get no click handler in this constructor.
 */
#include "core/FormCRUD.h"

#include "core/ImagensBotoes.h"
#include "platform/ui/ToolBar.h"

TFormCRUD::TFormCRUD(QWidget *parent) : TFormCRUDDataSet(parent)
{
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetFlat(true);
    // The number passed with each button below picks its picture, so the order of this list and
    // those numbers must change together.
    ToolBar1->SetImages(ImagensBotoes());
    ToolBar1->SetShowCaptions(true);
    ToolBar1->SetButtonWidth(48);
    ToolBar1->SetButtonHeight(36);
    // Captions of the 48-pixel buttons in a small face, so "Imprimir" fits whole.
    QFont fonte = ToolBar1->font();
    fonte.setPixelSize(10);
    ToolBar1->setFont(fonte);

    // Call order is the order on the bar. The letter after & is the shortcut and must stay unique:
    // Ajuda uses J because Alterar already has A.
    auto botao = [this](const char *nome, const QString &caption, const QString &hint, int imagem) {
        TToolButton *b = ToolBar1->AddButton(QLatin1String(nome), caption, imagem);
        b->SetHint(hint);
        return b;
    };
    tbNovo = botao("tbNovo", QStringLiteral("&Novo"), QStringLiteral("Insere novo registro"), 0);
    tbAlterar = botao("tbAlterar", QStringLiteral("&Alterar"),
                      QStringLiteral("Altera dados do registro"), 5);
    tbGravar =
        botao("tbGravar", QStringLiteral("&Gravar"), QStringLiteral("Grava as alterações"), 1);
    tbExcluir =
        botao("tbExcluir", QStringLiteral("&Excluir"), QStringLiteral("Exclui registro"), 6);
    ToolBar1->AddSeparator();
    tbBuscar = botao("tbBuscar", QStringLiteral("&Buscar"), QStringLiteral("Busca registro"), 4);
    ToolBar1->AddSeparator();
    tbImprimir = botao("tbImprimir", QStringLiteral("&Imprimir"), QString(), 8);
    ToolBar1->AddSeparator();
    tbListagem = botao("tbListagem", QStringLiteral("&Listar"),
                       QStringLiteral("Listagem de Localidades"), 7);
    ToolBar1->AddSeparator();
    tbCopiar =
        botao("tbCopiar", QStringLiteral("&Copiar"), QStringLiteral("Copia dados do registro"), 12);
    ToolBar1->AddSeparator();
    tbAjuda = botao("tbAjuda", QStringLiteral("A&juda"), QStringLiteral("Conteúdo de Ajudas"), 2);
    ToolBar1->AddSeparator();
    tbSair = botao("tbSair", QStringLiteral("&Sair"), QStringLiteral("Retorna"), 3);

    // The handlers capture the form; the bar is its child, so the buttons do not outlive what they
    // call.
    tbAjuda->OnClick = [this](QObject *sender) { tbAjudaClick(sender); };
    tbSair->OnClick = [this](QObject *sender) { tbSairClick(sender); };

    AdicionaBarraTopo(ToolBar1);
}
