/*
 * Sets up the base model for the secp table and refuses to delete a section while some cat row
 * holds its code.
 */
#include "products/ModeloSecp.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

void ModeloSecp::Configurar()
{
    SetNomeTabela(QStringLiteral("secp"));
    SetNomesChave(QStringLiteral("secpcod"));
    SetNomeSequencia(QStringLiteral("seq_secp"));
    SetCampoChave(QStringLiteral("secpcod"));
    SetCampoDescricao(QStringLiteral("secpdes"));
    SetDescricaoRegistro(QStringLiteral("a Seção"));
    SetSQLListagem(QStringLiteral("select secpcod,secpdes from secp order by secpdes"));
    SetSQLPesquisa(QStringLiteral("select secpcod,secpdes,secpdeppcod from secp where secpdes "
                                  "like :0 order by secpdes"));
}

bool ModeloSecp::PodeExcluir()
{
    // One matching row is enough to refuse, hence the limit of 1. The message is added before
    // returning false, so the caller can find the reason there.
    if (ExisteRegistroSQL(QStringLiteral("select catsecpcod from cat where catsecpcod= :0 limit 1"),
                          DataSet()->FieldByName(QStringLiteral("secpcod")).Value())) {
        AdicionaMensagem(QStringLiteral(
            "Exclusão Rejeitada. Seção do Produto está sendo utilizada em Categorias!"));
        return false;
    }
    return true;
}
