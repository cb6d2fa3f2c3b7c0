/*
 * Sets up the records of main groups and cost centres for the shared record base and adds the
 * rules for saving and deleting them. Each refusal puts its reason in the model's messages. The
 * delete checks also return false, while the check before saving returns nothing, so there the
 * message is the only sign of a refusal.
 */
#include "finance/documents/ModelosPlanoGerencial.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

void ModeloGrupoPrinc::Configurar()
{
    SetNomeTabela(QStringLiteral("grupo_princ"));
    SetNomesChave(QStringLiteral("gp_id"));
    SetNomeSequencia(QStringLiteral("seq_gp"));
    SetCampoChave(QStringLiteral("gp_id"));
    SetCampoDescricao(QStringLiteral("gp_descricao"));
    SetDescricaoRegistro(QStringLiteral("o Grupo Principal"));
    SetSQLListagem(QStringLiteral(
        "select gp_id ,gp_descricao ,gp_codigo  from grupo_princ order by gp_descricao"));
    // The search returns the same columns in the same order as the listing above; keep the two
    // alike when a column is added.
    SetSQLPesquisa(QStringLiteral("select gp_id , gp_descricao ,gp_codigo  from grupo_princ "
                                  "where gp_descricao like :0 order by gp_descricao"));
}

bool ModeloGrupoPrinc::PodeExcluir()
{
    // One row is enough to refuse, hence "limit 1": the search ends at the first group of accounts
    // found.
    if (ExisteRegistroSQL(
            QStringLiteral("select gc_gp_id from grupo_conta where gc_gp_id =:0 limit 1"),
            DataSet()->FieldByName(QStringLiteral("gp_id")).Value())) {
        AdicionaMensagem(QStringLiteral(
            "Exclusão Rejeitada. Grupo Principal está sendo utilizado em Grupo de Contas!"));
        return false;
    }
    return true;
}

void ModeloCentroCusto::Configurar()
{
    SetNomeTabela(QStringLiteral("centro_custo"));
    SetNomesChave(QStringLiteral("cc_id"));
    SetNomeSequencia(QStringLiteral("seq_cc"));
    SetCampoChave(QStringLiteral("cc_id"));
    SetCampoDescricao(QStringLiteral("cc_descricao"));
    SetDescricaoRegistro(QStringLiteral("o Centro de Custo"));
    // The list follows the code first, so centres with the same code, or none, fall back on the
    // description.
    SetSQLListagem(QStringLiteral("select cc_id,cc_codigo,cc_descricao,cc_nivel,cc_pai_id from "
                                  "centro_custo order by cc_codigo,cc_descricao"));
    SetSQLPesquisa(QStringLiteral("select cc_id,cc_codigo,cc_descricao,cc_nivel,cc_pai_id from "
                                  "centro_custo  where cc_descricao like :0 order by "
                                  "cc_codigo,cc_descricao "));
}

void ModeloCentroCusto::NovoRegistro(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("cc_ativo")).SetAsString(QStringLiteral("S"));
}

void ModeloCentroCusto::AntesGravar(TDataSet &dataSet)
{
    const TField &codigo = dataSet.FieldByName(QStringLiteral("cc_codigo"));
    // A centre not yet stored may have no key. Comparing cc_id with null is never true in SQL, so
    // the duplicate search would find nothing; 0 keeps the comparison working.
    const Variant proprio = dataSet.FieldByName(QStringLiteral("cc_id")).IsNull()
                                ? Variant(0)
                                : dataSet.FieldByName(QStringLiteral("cc_id")).Value();
    // An empty code is not checked, so several centres may go without one.
    if (!codigo.IsNull() &&
        ExisteRegistroSQL(QStringLiteral("select cc_id from centro_custo where cc_id <> :0 and "
                                         "cc_codigo = :1"),
                          VarArrayOf({proprio, codigo.Value()}))) {
        AdicionaMensagem(QStringLiteral("Esse código de Centro de Custo já está sendo utilizado"));
        // Leaves before the level is worked out, so a refused record keeps the level it had.
        return;
    }
    const TField &pai = dataSet.FieldByName(QStringLiteral("cc_pai_id"));
    int nivel = 0;
    // The level is read from the superior's stored row: under a root (level 0) the centre gets 1,
    // under a centre of level 1 it gets 2.
    if (!pai.IsNull() && pai.AsInteger() != 0)
        nivel = RetornaValorSQL(QStringLiteral("select cc_nivel from centro_custo where cc_id =:0"),
                                pai.Value())
                    .AsInteger() +
                1;
    dataSet.FieldByName(QStringLiteral("cc_nivel")).SetAsInteger(nivel);
}

bool ModeloCentroCusto::PodeExcluir()
{
    // The key is read once and bound to every check below.
    const Variant centro = DataSet()->FieldByName(QStringLiteral("cc_id")).Value();
    struct Uso
    {
        const char *sql;
        const char *mensagem;
    };
    // Each use pairs its statement with its own message. The order matters, since only the first
    // use found is reported; a new table that refers to centres needs an entry here or a check
    // below.
    static const Uso usos[] = {
        {"select cxmv_cc_id from cxmv where cxmv_cc_id = :0 limit 1",
         "Exclusão Rejeitada. Centro de Custo está sendo utilizado em Movimentação de caixa!"},
        {"select cpr_cc_id from cpr where cpr_cc_id = :0 limit 1",
         "Exclusão Rejeitada. Centro de Custo está sendo utilizado em Contas a Pagar/Receber "
         "(CPR)!"},
        {"select doc_cc_id from doc where doc_cc_id = :0 limit 1",
         "Exclusão Rejeitada. Centro de Custo está sendo utilizado em Contas a Pagar/Receber "
         "(DOC)!"},
    };
    for (const Uso &u : usos) {
        if (ExisteRegistroSQL(QString::fromUtf8(u.sql), centro)) {
            AdicionaMensagem(QString::fromUtf8(u.mensagem));
            return false;
        }
    }
    // Opened as a query instead of a plain existence check because the message names the child.
    // Ordering by key makes it the same child each time: of children 7 and 12, number 7 is named.
    const auto filho = AbreConsultaSQL(QStringLiteral("select cc_id,cc_descricao from "
                                                      "centro_custo where cc_pai_id = :0 order "
                                                      "by cc_id limit 1"),
                                       centro);
    if (!filho->IsEmpty()) {
        AdicionaMensagem(
            QStringLiteral(
                "Exclusão Rejeitada. Centro de Custo já é SUPERIOR do Centro de Custo ") +
            filho->FieldByName(QStringLiteral("cc_descricao")).AsString() + QStringLiteral("!"));
        return false;
    }
    // Kept apart from the list above so that it comes after the search for children and its
    // message shows only when there are none.
    if (ExisteRegistroSQL(QStringLiteral("select opnf_cc_id from opnf where opnf_cc_id =:0 "
                                         "limit 1"),
                          centro)) {
        AdicionaMensagem(QStringLiteral("Exclusão Rejeitada. Centro de Custo está sendo utilizada "
                                        "em Operações da Nota Fiscal!"));
        return false;
    }
    return true;
}
