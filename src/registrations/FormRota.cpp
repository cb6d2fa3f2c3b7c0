#include "registrations/FormRota.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "registrations/DMVen.h"

QPointer<TFormRota> FormRota;

namespace {

TFormCadastroVenda::TConfiguracao ConfiguracaoFormRota()
{
    TFormCadastroVenda::TConfiguracao c;
    c.Nome = QStringLiteral("FormRota");
    c.Caption = QStringLiteral("Manutenção de Rotas");
    c.HintListagem = QStringLiteral("Listagem de Rotas");
    c.ContextoAjuda = 62;
    c.Campo = QStringLiteral("rotades");
    c.Rotulo = QStringLiteral("Descrição");
    c.TituloListagem = QStringLiteral("Rotas");
    c.SQLListagem = QStringLiteral("select rotacod,rotades from rota order by rotades");
    c.SQLBusca =
        QStringLiteral("select rotacod,rotades from rota where rotades like :0 order by rotades");
    c.CampoBusca = QStringLiteral("rotades");
    return c;
}

} // namespace

TFormRota::TFormRota(QWidget *parent)
    : TFormCadastroVenda(ConfiguracaoFormRota(), ObtemDMVen()->QueryRota, ObtemDMVen()->DsRota,
                         parent)
{
    DBEdit1->SetCharCase(ecUpperCase);
}

TFormRota::~TFormRota() = default;

void TFormRota::tbGravarClick(QObject *sender)
{
    TFormCadastroVenda::tbGravarClick(sender);
    Fonte()->SetAutoEdit(false);
}

void TFormRota::tbExcluirClick(QObject *)
{
    if (ExclusaoRejeitada(
            QStringLiteral("select locrotacod from loc where locrotacod=:0 limit 1"),
            QStringLiteral("Exclusão Rejeitada. Rota está sendo usada em Localidades!")))
        return;
    ExcluiConfirmando(Query()->FieldByName(QStringLiteral("rotades")).AsString(),
                      QStringLiteral("a Rota"));
}
