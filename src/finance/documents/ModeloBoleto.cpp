/*
 * Tells the shared record base which table, key, sequence and statements serve the bank-slip
 * settings; the list and the search return the same two columns, both ordered by description.
 */
#include "finance/documents/ModeloBoleto.h"

void ModeloBoleto::Configurar()
{
    SetNomeTabela(QStringLiteral("boleto"));
    SetNomesChave(QStringLiteral("bolcod"));
    SetNomeSequencia(QStringLiteral("seq_boleto"));
    SetCampoChave(QStringLiteral("bolcod"));
    SetCampoDescricao(QStringLiteral("boldes"));
    SetDescricaoRegistro(QStringLiteral("o Boleto"));
    SetSQLListagem(QStringLiteral("select bolcod,boldes from boleto order by boldes"));
    SetSQLPesquisa(
        QStringLiteral("select bolcod, boldes from boleto where boldes like :0 order by boldes"));
}
