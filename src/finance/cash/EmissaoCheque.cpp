/*
 * Issues a cheque on the bank account of a cash register and builds the lookup that offers the
 * next number. EmiteChequeCaixa locks the register, finds its bank, refuses a repeated number,
 * then writes the cheque and moves the register's counter, all in the transaction the caller has
 * open. The lookup proposes that counter plus one, so the number written here decides what a
 * screen offers next.
 */
#include "finance/cash/EmissaoCheque.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/rtl/Exceptions.h"

int BancoDoCaixa(int caixa)
{
    return RetornaValorSQL(QStringLiteral("select coalesce(cxbancod, 0) from cx where cxcod=:0"),
                           Variant(caixa))
        .AsInteger();
}

int EmiteChequeCaixa(const TEmissaoCheque &c)
{
    // Must stay first: a second cheque of the same register waits here until the first one's
    // transaction ends, before it checks for duplicates.
    ExecutaSQL(QStringLiteral("select cxcod from cx where cxcod = :0 for no key update"),
               Variant(c.Caixa));
    const int banco = BancoDoCaixa(c.Caixa);
    // A register without a bank gives NULL, which is why the check below uses "is not distinct
    // from": "=" never matches two NULLs.
    const Variant bancoOuNulo = banco > 0 ? Variant(banco) : Variant::Null();
    if (ExisteRegistroSQL(
            QStringLiteral("select 1 from cheque where cheq_ban_id is not distinct "
                           "from :0 and cheq_agencia = :1 and cheq_ccorr = :2 and "
                           "cheq_numero = :3"),
            VarArrayOf({bancoOuNulo, Variant(c.Agencia), Variant(c.Conta), Variant(c.Numero)})))
        throw Exception(QStringLiteral("Cheque número ") + c.Numero +
                        QStringLiteral(" já emitido para esta conta."));
    const int cheque = RetornaValorSQL(QStringLiteral("select nextval('seq_cheque')")).AsInteger();
    // The values go in by position, so their order must follow the table's columns.
    ExecutaSQL(QStringLiteral("insert into cheque values (:0,now(),:1,:2,:3,:4,:5,:6,:7,:8,:9)"),
               VarArrayOf({Variant(cheque), Variant(Sessao.CodigoUsuario), Variant(c.Numero),
                           Variant(c.Valor), bancoOuNulo, Variant(c.Agencia), Variant(c.Conta),
                           Variant(c.Emitente.left(40)), c.Nominal, c.Juros}));
    // The last cheque never moves backwards.
    ExecutaSQL(QStringLiteral("update cx set cxcheque = greatest(coalesce(cxcheque, 0), :0) "
                              "where cxcod = :1"),
               VarArrayOf({Variant(c.Numero.toInt()), Variant(c.Caixa)}));
    return cheque;
}

QString SQLLookupCaixaCheque(bool codigo, bool nominal)
{
    const QString base =
        QStringLiteral("cxdes,cxcheque+1 as cxcheque,cxag,cxcc,pardes as emitente") +
        (nominal ? QStringLiteral(",'' as nominal") : QString()) +
        QStringLiteral(" from cx right join (select pardes from par where parcod=") +
        QString::number(Sessao.CodigoEmpresa) + QStringLiteral(") as emit on 1=1 where ");
    return codigo ? QStringLiteral("select ") + base + QStringLiteral("cxcod=:0")
                  : QStringLiteral("select cxcod,") + base +
                        QStringLiteral("cxdes like :0 order by cxdes");
}
