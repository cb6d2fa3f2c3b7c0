#include "registrations/FormRA.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "registrations/DMVen.h"

QPointer<TFormRA> FormRA;

namespace {

TFormCadastroVenda::TConfiguracao ConfiguracaoFormRA()
{
    TFormCadastroVenda::TConfiguracao c;
    c.Nome = QStringLiteral("FormRA");
    c.Caption = QStringLiteral("Manutenção de Ramos de Atividades");
    c.HintListagem = QStringLiteral("Listagem de Ramos de Atividades");
    c.ContextoAjuda = 57;
    c.Campo = QStringLiteral("rades");
    c.Rotulo = QStringLiteral("Descrição");
    c.TituloListagem = QStringLiteral("Ramos de Atividades");
    c.SQLListagem = QStringLiteral("select racod,rades from ra order by rades");
    c.SQLBusca = QStringLiteral("select racod, rades from ra where rades like :0 order by rades");
    c.CampoBusca = QStringLiteral("rades");
    return c;
}

} // namespace

TFormRA::TFormRA(QWidget *parent)
    : TFormCadastroVenda(ConfiguracaoFormRA(), ObtemDMVen()->QueryRA, ObtemDMVen()->DsRA, parent)
{
    DBEdit1->SetCharCase(ecUpperCase);
}

TFormRA::~TFormRA() = default;

void TFormRA::tbNovoClick(QObject *sender)
{
    DBEdit1->setFocus();
    TFormCadastroVenda::tbNovoClick(sender);
}

void TFormRA::tbExcluirClick(QObject *)
{
    ExcluiConfirmando(Query()->FieldByName(QStringLiteral("rades")).AsString(),
                      QStringLiteral("o Ramo de Atividade"));
}
