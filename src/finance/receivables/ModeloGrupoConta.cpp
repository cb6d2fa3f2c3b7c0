/*
 * Sets up the grupo_conta registration with its key, sequence, listing and search SQL, and refuses
 * to delete a group that conta rows still point to.
 */
#include "finance/receivables/ModeloGrupoConta.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

void ModeloGrupoConta::Configurar()
{
    SetNomeTabela(QStringLiteral("grupo_conta"));
    SetNomesChave(QStringLiteral("gc_id"));
    SetNomeSequencia(QStringLiteral("seq_gc"));
    SetCampoChave(QStringLiteral("gc_id"));
    SetCampoDescricao(QStringLiteral("gc_descricao"));
    SetDescricaoRegistro(QStringLiteral("o Grupo de Conta"));
    SetSQLListagem(QStringLiteral(
        "select gc_id ,gc_descricao ,gc_codigo  from grupo_conta order by gc_descricao"));
    SetSQLPesquisa(QStringLiteral("select gc_id , gc_descricao ,gc_codigo  from grupo_conta "
                                  "where gc_descricao like :0 order by gc_descricao"));
}

// Looks for one conta row joined to the gc_id of the current record; limit 1 is enough because
// existence alone decides. When it finds one, the reason goes to the messages before false is
// returned, so the caller has a text to show.
bool ModeloGrupoConta::PodeExcluir()
{
    if (ExisteRegistroSQL(QStringLiteral("select conta_id from conta join grupo_conta on "
                                         "conta_gc_id = gc_id and gc_id =:0 limit 1"),
                          DataSet()->FieldByName(QStringLiteral("gc_id")).Value())) {
        AdicionaMensagem(
            QStringLiteral("Exclusão rejeitada: este grupo possui contas vinculadas!"));
        return false;
    }
    return true;
}
