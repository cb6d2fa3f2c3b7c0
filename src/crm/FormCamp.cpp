/*
 * Configures the campaign screen on the shared sales data module and adds edits for the
 * abbreviation and the two dates to the single field TFormCategoria is given. Deletion is closed
 * off twice, by removing the button's handler and by withholding the right in FormCreate.
 */
#include "crm/FormCamp.h"

#include "platform/ui/ToolBar.h"
#include "registrations/DMVen.h"

QPointer<TFormCamp> FormCamp;

namespace {

TFormCadastroVenda::TConfiguracao ConfiguracaoFormCamp()
{
    TFormCadastroVenda::TConfiguracao c;
    c.Nome = QStringLiteral("FormCamp");
    c.Caption = QStringLiteral("Manutenção de Campanhas");
    c.Titulo = QStringLiteral("Campanhas");
    c.DicaListagem = QStringLiteral("Listagem de Campanhas");
    c.ContextoAjuda = 63;
    c.Campo = QStringLiteral("campdes");
    c.Rotulo = QStringLiteral("Descrição");
    c.TituloListagem = QStringLiteral("Campanhas");
    c.SQLListagem = QStringLiteral("select campcod,campdes,campsigla from camp order by campdes");
    c.SQLBusca = QStringLiteral(
        "select campcod,campdes,campsigla from camp where campdes like :0 order by campdes");
    c.CampoFocoBusca = QStringLiteral("campdes");
    return c;
}

} // namespace

TFormCamp::TFormCamp(QWidget *parent)
    : TFormCategoria(ConfiguracaoFormCamp(), ObtemDMVen()->QueryCamp, ObtemDMVen()->DsCamp, parent)
{
    // Added in the constructor body because AdicionaCampo belongs to the base, which must be built
    // first.
    DBEditSigla = AdicionaCampo(QStringLiteral("DBEditSigla"), QStringLiteral("Sigla"),
                                QStringLiteral("campsigla"), true);
    DBEditSigla->SetMaxLength(1);
    DBEditDataInicio =
        AdicionaCampo(QStringLiteral("DBEditDataInicio"), QStringLiteral("Data Início"),
                      QStringLiteral("campdini"), false);
    DBEditDataFim = AdicionaCampo(QStringLiteral("DBEditDataFim"), QStringLiteral("Data Fim"),
                                  QStringLiteral("campdfim"), false);
    // Without a handler a click does nothing, even if the button were enabled.
    tbExcluir->OnClick = nullptr;
}

TFormCamp::~TFormCamp() = default;

void TFormCamp::FormCreate(QObject *sender)
{
    // Never the right to delete, whatever the menu grants.
    Cadastro()->DefinePrivilegios(DireitoIncluirTela(), DireitoAlterarTela(), false);
    // Called after the rights are set, so the base's own creation step begins with deletion
    // already denied.
    TFormCategoria::FormCreate(sender);
}
