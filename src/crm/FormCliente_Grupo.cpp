/*
 * Sets up the registration screen for the table cliente_grupo on top of the shared CRM
 * registration form. The constructor fills one configuration object with titles, buttons and SQL,
 * hands it to MontaCadastro and then adds the key field and two text fields. The data module comes
 * from the CriaModulo override, and DMGrupoCliente returns that same module under its concrete
 * type.
 */
#include "crm/FormCliente_Grupo.h"

#include "core/controls/CompCtrl.h"
#include "crm/DMGrupoCliente.h"
#include "platform/ui/DBEdit.h"

QPointer<TFormCliente_Grupo> FormCliente_Grupo;

TFormCliente_Grupo::TFormCliente_Grupo(QWidget *parent)
    : TFormCadastroCRM(QStringLiteral("FormCliente_Grupo"),
                       QStringLiteral("Manutenção de Grupos de Cliente"), parent)
{
    SetHelpContext(38);

    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("GRUPOS DE CLIENTE");
    c.Botoes = bcPadrao | bcCopiar; // "Copiar" does nothing here
    c.ContextoAjuda = 38;
    c.PainelCodigo = pcNenhum;
    c.DicaListagem = QStringLiteral("Listagem de Grupos de Cliente");
    c.CampoDescricao = QStringLiteral("cg_descricao");
    c.ObjetoExclusao = QStringLiteral("o Grupo de Cliente ");
    // The parameter is a like pattern, so how much of a description has to match depends on the
    // wildcards in the bound value.
    c.SQLBusca = QStringLiteral("select cg_codigo, cg_descricao from cliente_grupo "
                                "where cg_descricao like :0 order by cg_descricao");
    c.CampoFocoBusca = QStringLiteral("cg_descricao");
    c.TituloListagem = QStringLiteral("Grupos de Cliente");
    c.SQLListagem =
        QStringLiteral("select cg_codigo,cg_descricao from cliente_grupo order by cg_descricao");
    MontaCadastro(*this, c);

    DBEditCodigo = CampoChave(QStringLiteral("DBEditCodigo"), QStringLiteral("cg_codigo"));
    DBEditDescricao = CampoLinha(QStringLiteral("DBEditDescricao"), QStringLiteral("Descrição"),
                                 QStringLiteral("cg_descricao"), 0);
    DBEditSigla = CampoLinha(QStringLiteral("DBEditSigla"), QStringLiteral("Sigla"),
                             QStringLiteral("cg_sigla"), 120);
    DBEditSigla->SetMaxLength(10);
    TCompCtrl::Cria(DBEditDescricao)->AceitarMaiusculas();
    TCompCtrl::Cria(DBEditSigla)->AceitarMaiusculas();
}

TFormCliente_Grupo::~TFormCliente_Grupo() = default;

TDMGrupoCliente *TFormCliente_Grupo::DMGrupoCliente()
{
    // The cast is unchecked and holds only because CriaModulo creates a TDMGrupoCliente; change
    // both together.
    return static_cast<TDMGrupoCliente *>(Modulo());
}

TDMCadastroCRM *TFormCliente_Grupo::CriaModulo()
{
    return new TDMGrupoCliente(this);
}
