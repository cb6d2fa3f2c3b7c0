/*
 * Supplies the client-group settings to TDMCadastroCRM, which does all the dataset work. The
 * configuration is built by a free function because the base needs it before this object exists.
 */
#include "crm/DMGrupoCliente.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TQuery.h"
#include "registrations/RegrasCliente_Grupo.h"

namespace {

TDMCadastroCRM::TConfiguracao ConfiguracaoGrupoCliente()
{
    TDMCadastroCRM::TConfiguracao c;
    c.Tabela = QStringLiteral("cliente_grupo");
    c.Chave = QStringLiteral("cg_codigo");
    c.CampoFoco = QStringLiteral("cg_descricao");
    c.NomeQuery = QStringLiteral("QCliente_Grupo");
    c.NomeFonte = QStringLiteral("DsCliente_Grupo");
    c.NomeUpdate = QStringLiteral("UsCliente_Grupo");
    c.DeclaraCampos = [](TQuery &q) { DeclaraCamposCliente_Grupo(q); };
    // Runs from the base's before-post step on insertion, replacing the provisional 0. A sequence
    // number is not given back, so a post that fails afterwards leaves a gap in the codes.
    c.ChaveNova = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("cg_codigo"))
            .SetValue(RetornaValorSQL(QStringLiteral("select nextval ('seq_cliente_grupo')")));
    };
    c.AntesExcluir = &VerificaExclusaoCliente_Grupo;
    return c;
}

} // namespace

TDMGrupoCliente::TDMGrupoCliente(QObject *owner) : TDMCadastroCRM(ConfiguracaoGrupoCliente(), owner)
{
}
