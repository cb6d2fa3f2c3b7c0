/*
 * Builds the route screen almost wholly from data: one function fills the configuration with
 * titles, SQL and the delete check, and the constructor hands it to the base form with the route
 * dataset and source of the sales module. The save button alone gets its own handler.
 */
#include "registrations/FormRota.h"

#include "platform/db/TDataSource.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMVen.h"

QPointer<TFormRota> FormRota;

namespace {

TFormCadastroVenda::TConfiguracao ConfiguracaoFormRota()
{
    TFormCadastroVenda::TConfiguracao c;
    c.Nome = QStringLiteral("FormRota");
    c.Caption = QStringLiteral("Manutenção de Rotas");
    c.DicaListagem = QStringLiteral("Listagem de Rotas");
    c.ContextoAjuda = 62;
    c.Campo = QStringLiteral("rotades");
    c.Rotulo = QStringLiteral("Descrição");
    c.TituloListagem = QStringLiteral("Rotas");
    c.SQLListagem = QStringLiteral("select rotacod,rotades from rota order by rotades");
    c.SQLBusca =
        QStringLiteral("select rotacod,rotades from rota where rotades like :0 order by rotades");
    c.CampoFocoBusca = QStringLiteral("rotades");
    c.CampoDescricao = QStringLiteral("rotades");
    c.ObjetoExclusao = QStringLiteral("a Rota");
    c.VerificacoesExclusao = {
        {QStringLiteral("select locrotacod from loc where locrotacod=:0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Rota está sendo usada em Localidades!")}};
    return c;
}

} // namespace

TFormRota::TFormRota(QWidget *parent)
    : TFormCadastroVenda(ConfiguracaoFormRota(), ObtemDMVen()->QueryRota, ObtemDMVen()->DsRota,
                         parent)
{
    // The edit switch comes after Grava, so a save that throws leaves it as it was. With it off,
    // typing in a bound field no longer starts an edit by itself.
    tbGravar->OnClick = {this, [this](QObject *) {
                             Cadastro()->Grava();
                             Fonte()->SetAutoEdit(false);
                         }};
}

TFormRota::~TFormRota() = default;
