/*
 * Sets up the base model for the cat table and decides whether a category may be deleted, by
 * looking for scat and fcr rows that hold its code.
 */
#include "products/ModeloCat.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

void ModeloCat::Configurar()
{
    SetNomeTabela(QStringLiteral("cat"));
    SetNomesChave(QStringLiteral("catcod"));
    SetNomeSequencia(QStringLiteral("seq_cat"));
    SetCampoChave(QStringLiteral("catcod"));
    SetCampoDescricao(QStringLiteral("catdes"));
    SetDescricaoRegistro(QStringLiteral("a Categoria"));
    SetSQLListagem(QStringLiteral("select catcod,catdes from cat order by catdes"));
    // The inner joins reach the department through the section, so a category without a matching
    // section is in the listing but not in this search.
    SetSQLPesquisa(QStringLiteral("select catcod,catdes,deppdes as Departamento,secpdes as Secao "
                                  "from cat      join secp on catsecpcod=secpcod      join depp "
                                  "on deppcod=secpdeppcod where catdes like :0 order by catdes"));
}

bool ModeloCat::PodeExcluir()
{
    // Read once and used by both lookups; the first lookup that finds a row adds its message and
    // ends the check.
    const Variant codigo = DataSet()->FieldByName(QStringLiteral("catcod")).Value();
    if (ExisteRegistroSQL(
            QStringLiteral("select scatcatcod from scat where scatcatcod= :0 limit 1"), codigo)) {
        AdicionaMensagem(
            QStringLiteral("Exclusão Rejeitada. Categoria está sendo utilizada em Sub-Categoria!"));
        return false;
    }
    if (ExisteRegistroSQL(QStringLiteral("select fcrcatcod from fcr where fcrcatcod= :0 limit 1"),
                          codigo)) {
        AdicionaMensagem(
            QStringLiteral("Exclusão Rejeitada. Categoria está sendo utilizada em Fornecedor!"));
        return false;
    }
    return true;
}
