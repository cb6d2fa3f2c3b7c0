/*
 * Builds the standard toolbar of a dataset CRUD screen and keeps a pointer to each button in the
 * form. The shared helpers create the editing and exit groups, and the buttons between them are
 * added one by one. Creation order is the order on the bar, so moving a block moves its button.
 */
#include "core/forms/FormCRUD.h"

#include "core/forms/BarraBotoes.h"

#include "platform/ui/ToolBar.h"

TFormCRUD::TFormCRUD(QWidget *parent) : TFormCRUDDataSet(parent)
{
    ToolBar1 = CriaBarraBotoes(this);
    const TBotoesEdicao edicao = AdicionaBotoesEdicao(ToolBar1);
    tbNovo = edicao.Novo;
    tbAlterar = edicao.Alterar;
    tbGravar = edicao.Gravar;
    tbExcluir = edicao.Excluir;
    tbBuscar = edicao.Buscar;
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QString(), 8);
    ToolBar1->AddSeparator();
    tbListagem = AdicionaBotao(ToolBar1, QStringLiteral("tbListagem"), QStringLiteral("&Listar"),
                               QStringLiteral("Listagem de Localidades"), 7);
    ToolBar1->AddSeparator();
    tbCopiar = AdicionaBotao(ToolBar1, QStringLiteral("tbCopiar"), QStringLiteral("&Copiar"),
                             QStringLiteral("Copia dados do registro"), 12);
    ToolBar1->AddSeparator();
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;

    // These need the pointers copied from saida just above; the buttons left unwired do nothing
    // until a screen sets their OnClick.
    tbAjuda->OnClick = {this, [this](QObject *sender) { tbAjudaClick(sender); }};
    tbSair->OnClick = {this, [this](QObject *sender) { tbSairClick(sender); }};

    AdicionaBarraTopo(ToolBar1);
}
