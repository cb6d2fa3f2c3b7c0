/*
 * Searches production orders by the basket's description, with the search column fixed. FormShow
 * fills the list at opening by searching for %, and MontarSQLBusca adds the description condition
 * to the search that AbreBuscaOrdens opens.
 */
#include "sales_queries/basket/FormCestaTrocaBusca.h"

#include "core/forms/RotinasCadastro.h"
#include "core/listings/SQLListagem.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Keys.h"

namespace {

// "Cesta": the typed text is always searched in it.
constexpr int ColunaDescricaoTrocaBusca = 3;

} // namespace

TFormCestaTrocaBusca::TFormCestaTrocaBusca(QWidget *parent) : TFormBuscaOrdemCesta(parent)
{
    setObjectName(QStringLiteral("FormCestaTrocaBusca"));
    OnShow = {this, &TFormCestaTrocaBusca::FormShow};
    OnKeyDown = {this, &TFormBuscaCesta::FormKeyDown};
    Selecionado = false;
}

TFormCestaTrocaBusca::~TFormCestaTrocaBusca() = default;

TColumn *TFormCestaTrocaBusca::ColunaDeBusca() const
{
    // Index 3 needs at least four columns; with fewer there is no search column and the result is
    // a null pointer.
    return ColunaDescricaoTrocaBusca < DBGridB->Columns().Count()
               ? DBGridB->Columns()[ColunaDescricaoTrocaBusca]
               : nullptr;
}

void TFormCestaTrocaBusca::MontarSQLBusca(const QString &padrao)
{
    // The statement is never re-targeted: it is always the one built here.
    ColunaBuscaAtual = ColunaDescricaoTrocaBusca;
    AbreBuscaOrdens(QStringLiteral("and cbpropdes like :0"), padrao);
}

void TFormCestaTrocaBusca::FormShow(QObject *)
{
    // A choice from an earlier showing must not count for this one.
    Selecionado = false;
    MontarSQLBusca(QStringLiteral("%"));
    DBGridB->SetSelectedIndex(1);
    TipoColuna() = TTipoColunaBusca::Texto;
    AtualizaStatusColuna(ColunaDeBusca());
    SetActiveControl(DBGridB);
}
