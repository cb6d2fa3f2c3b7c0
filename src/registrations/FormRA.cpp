/*
 * Describes the ra screen in one configuration, hands it to TFormCadastroVenda with the query and
 * data source of ObtemDMVen(), and then gives the New button its own handler.
 */
#include "registrations/FormRA.h"

#include "platform/ui/DBEdit.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMVen.h"

QPointer<TFormRA> FormRA;

namespace {

TFormCadastroVenda::TConfiguracao ConfiguracaoFormRA()
{
    TFormCadastroVenda::TConfiguracao c;
    c.Nome = QStringLiteral("FormRA");
    c.Caption = QStringLiteral("Manutenção de Ramos de Atividades");
    c.DicaListagem = QStringLiteral("Listagem de Ramos de Atividades");
    c.ContextoAjuda = 57;
    c.Campo = QStringLiteral("rades");
    c.Rotulo = QStringLiteral("Descrição");
    c.TituloListagem = QStringLiteral("Ramos de Atividades");
    c.SQLListagem = QStringLiteral("select racod,rades from ra order by rades");
    c.SQLBusca = QStringLiteral("select racod, rades from ra where rades like :0 order by rades");
    c.CampoFocoBusca = QStringLiteral("rades");
    c.CampoDescricao = QStringLiteral("rades");
    c.ObjetoExclusao = QStringLiteral("o Ramo de Atividade");
    // VerificacoesExclusao is left as it was constructed, so this configuration names no query
    // that could refuse a deletion.
    return c;
}

} // namespace

TFormRA::TFormRA(QWidget *parent)
    : TFormCadastroVenda(ConfiguracaoFormRA(), ObtemDMVen()->QueryRA, ObtemDMVen()->DsRA, parent)
{
    // A new branch starts in its description.
    tbNovo->OnClick = {this, [this](QObject *) {
                           // The focus moves first, so it is already in DBEdit1 when Novo() starts
                           // the record.
                           DBEdit1->setFocus();
                           Cadastro()->Novo();
                       }};
}

TFormRA::~TFormRA() = default;
