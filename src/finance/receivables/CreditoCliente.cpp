/*
 * Moves a client's credit and records the movement, keeping the balance on the client row and the
 * ledger in step. A movement locks the client through the same function that serves lists of
 * clients, then changes the balance, then writes the ledger row. All this relies on the caller's
 * transaction: the lock lasts until it ends, and a rollback takes back balance and ledger
 * together.
 */
#include "finance/receivables/CreditoCliente.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

int LancaCreditoCliente(int cliente, const QString &tipo, double valor, const QString &observacao,
                        const Variant &documento, const QDateTime &data)
{
    // Without this check the update would match no row and raise no error, and the code would go
    // on to the ledger insert.
    if (TravaCreditoClientes({cliente}).isEmpty())
        throw Exception(QStringLiteral("O parceiro ") + QString::number(cliente) +
                        QStringLiteral(" não é um cliente: o crédito não pode ser movimentado."));
    // Any kind other than "C" is taken as a debit. From a balance of 100, "D" with 30 leaves 70
    // and a ledger row of 30 marked "D"; the amount itself is not negated.
    const bool credito = tipo == QStringLiteral("C");
    ExecutaSQL(credito ? QStringLiteral("update cli set clicred = coalesce(clicred, 0) + :0 where "
                                        "cliparcod = :1")
                       : QStringLiteral("update cli set clicred = coalesce(clicred, 0) - :0 where "
                                        "cliparcod = :1"),
               VarArrayOf({Variant(valor), Variant(cliente)}));
    const int chave = RetornaValorSQL(QStringLiteral("select nextval('seq_clicred')")).AsInteger();
    ExecutaSQL(QStringLiteral("insert into clicred (clicredcod, clicredcliparcod, clicredv, "
                              "clicreddlanc, clicredfunparcod, clicredtipo, clicredobs, "
                              "clicreddoccod) values (:0,:1,:2,:3,:4,:5,:6,:7)"),
               VarArrayOf({Variant(chave), Variant(cliente), Variant(valor), Variant(data),
                           Variant(Sessao.CodigoUsuario), Variant(credito ? "C" : "D"),
                           Variant(observacao), documento}));
    return chave;
}

double CreditoCliente(int cliente)
{
    return RetornaValorSQL(QStringLiteral("select clicred from cli where cliparcod = :0"),
                           Variant(cliente))
        .AsFloat();
}

QHash<int, double> TravaCreditoClientes(const QList<int> &clientes)
{
    QList<int> ordem = clientes;
    std::sort(ordem.begin(), ordem.end());
    // unique drops only neighbouring duplicates, hence the sort: 7, 3, 7 becomes 3, 7.
    ordem.erase(std::unique(ordem.begin(), ordem.end()), ordem.end());
    QStringList lista;
    for (const int c : ordem)
        lista << QString::number(c);
    QHash<int, double> saldos;
    if (lista.isEmpty())
        return saldos;
    // The codes travel as one array literal such as {3,7}. The order by sets the order of locking,
    // so that two transactions with overlapping clients don't each hold a row the other waits for.
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select cliparcod, coalesce(clicred, 0) from cli where cliparcod = "
                       "any(cast(:0 as integer[])) order by cliparcod for update"),
        Variant(u'{' + lista.join(u',') + u'}'));
    for (q->First(); !q->Eof(); q->Next())
        saldos.insert(q->Fields(0).AsInteger(), q->Fields(1).AsFloat());
    return saldos;
}
