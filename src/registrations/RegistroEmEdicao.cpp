/*
 * Marks client and order rows as being edited by storing the user's party code in the row itself,
 * and reads, clears and reports those marks. Taking or clearing a mark is one conditional update
 * with a returning clause, so whether a row comes back tells if it succeeded. An order's mark is
 * paired with a PostgreSQL advisory lock, which ties it to one database session; a client's mark
 * has only the column. The last two functions are separate from the marks: they choose a party's
 * state registration.
 */
#include "registrations/RegistroEmEdicao.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "platform/rtl/Variant.h"

namespace {

bool EhCliente(const QString &tipo)
{
    return tipo == QLatin1String("cliente");
}

// The advisory lock of an order's mark: (5005, pvcod), held by the workstation's session.
const QString TravaEstacaoPedido = QStringLiteral(
    "select 1 from pg_locks where locktype = 'advisory' and classid = 5005 and objid = "
    "cast(:0 as integer) and objsubid = 2");

} // namespace

bool PedidoEmEdicaoEmOutraEstacao(int pvcod)
{
    // pg_locks lists the locks of the whole server, so the database is compared too: an order with
    // the same number in another database must not count as this one.
    return ExisteRegistroSQL(TravaEstacaoPedido +
                                 QStringLiteral(" and pid <> pg_backend_pid() and database = "
                                                "(select oid from pg_database where datname = "
                                                "current_database())"),
                             pvcod);
}

QString SqlLiberaEstacaoPedido()
{
    // pg_advisory_unlock warns and returns false for a lock the session does not hold; the exists
    // condition makes the statement give no row instead.
    return QStringLiteral("select pg_advisory_unlock(5005, cast(:0 as integer)) where exists (") +
           TravaEstacaoPedido + QStringLiteral(" and pid = pg_backend_pid())");
}

bool MarcaRegistroEmEdicao(bool marca, const QString &tipo, int codigo, int usuario)
{
    if (!marca) {
        // Only the holder's own mark is cleared: closing a row another user edits leaves his.
        const Variant limpo =
            EhCliente(tipo)
                ? RetornaValorSQL(QStringLiteral("update cli set cliusuparcodalterando =0 where "
                                                 "cliparcod =:0 and cliusuparcodalterando = :1 "
                                                 "returning cliparcod"),
                                  VarArrayOf({codigo, usuario}))
                : RetornaValorSQL(QStringLiteral("update pv set pvusuparcodalterando =0 where "
                                                 "pvcod =:0 and pvempparcod =:1 and "
                                                 "pvusuparcodalterando = :2 returning pvcod"),
                                  VarArrayOf({codigo, Sessao.CodigoEmpresa, usuario}));
        // Runs whether or not the update cleared a row. The lock belongs to the session, so the
        // end of a transaction would not release it.
        if (!EhCliente(tipo))
            RetornaValorSQL(SqlLiberaEstacaoPedido(), codigo);
        return limpo.AsInteger() != 0;
    }
    // Session advisory locks stack and need one unlock for each time they were taken, so the case
    // expression skips pg_try_advisory_lock when this session already holds the order; marking it
    // twice still needs a single release. The order's statement returns two columns and its code
    // is read as the first element, while the client's returns one plain value.
    const Variant marcado =
        EhCliente(tipo)
            ? RetornaValorSQL(QStringLiteral("update cli set cliusuparcodalterando =:0 where "
                                             "cliparcod =:1 and cliusuparcodalterando = 0 "
                                             "returning cliparcod"),
                              VarArrayOf({usuario, codigo}))
            : RetornaValorSQL(QStringLiteral("update pv set pvusuparcodalterando =:0 where "
                                             "pvcod =:1 and pvempparcod =:2 and "
                                             "pvusuparcodalterando in (0, :0) returning pvcod, "
                                             "case when exists (select 1 from pg_locks where "
                                             "locktype = 'advisory' and classid = 5005 and "
                                             "objid = pvcod and objsubid = 2 and pid = "
                                             "pg_backend_pid()) then true else "
                                             "pg_try_advisory_lock(5005, pvcod) end"),
                              VarArrayOf({usuario, codigo, Sessao.CodigoEmpresa}));
    // No row gives 0: party and order codes are never 0.
    return (marcado.IsArray() ? marcado[0] : marcado).AsInteger() != 0;
}

int UsuarioEditandoRegistro(const QString &tipo, int codigo)
{
    // The ">0" condition makes an unmarked row look like a missing one: neither gives a row, and
    // both end as 0.
    const Variant usuario =
        EhCliente(tipo)
            ? RetornaValorSQL(QStringLiteral("select cliusuparcodalterando from cli where "
                                             "cliparcod = :0 and cliusuparcodalterando>0 "),
                              codigo)
            : RetornaValorSQL(QStringLiteral("select pvusuparcodalterando from pv where pvcod = "
                                             ":0 and pvempparcod = :1 and "
                                             "pvusuparcodalterando>0 "),
                              VarArrayOf({codigo, Sessao.CodigoEmpresa}));
    return usuario.AsInteger();
}

bool ClienteEmEdicao(int cliparcod)
{
    // This only reads the mark. Another user can take it right after the check, so a caller that
    // goes on to edit still depends on the result of MarcaRegistroEmEdicao.
    const int usuario = UsuarioEditandoRegistro(QStringLiteral("cliente"), cliparcod);
    if (usuario == 0)
        return false;
    const QString nome =
        RetornaValorSQL(QStringLiteral("select pardes from par where parcod = :0"), usuario)
            .AsString();
    MostraMensagem(QStringLiteral("Este cliente não pode ser alterado pois já está sendo pelo "
                                  "usuário :") +
                       nome + QStringLiteral("!"),
                   8);
    return true;
}

QString EscolheInscricaoEstadualParceiro(const QString &uf, bool cliente,
                                         const QString &inscricaoEntrega,
                                         const QString &inscricaoCadastro)
{
    // "AC" ignores the company setting: with it on, a client in "SP" gets inscricaoCadastro, but
    // one in "AC" still gets inscricaoEntrega.
    if (uf != QLatin1String("AC") && Sessao.FaturarEnderecoCadastro)
        return inscricaoCadastro;
    return cliente ? inscricaoEntrega : inscricaoCadastro;
}

QString InscricaoEstadualParceiro(const QString &uf, int codigo)
{
    const bool cliente =
        ExisteRegistroSQL(QStringLiteral("select cliparcod from cli where cliparcod =:0"), codigo);
    const QString entrega =
        cliente ? RetornaValorSQL(QStringLiteral("select cli_ie_ent from cli where cliparcod =:0"),
                                  codigo)
                      .AsString()
                : QString();
    // Repeats the choice made in EscolheInscricaoEstadualParceiro, so that parierg is read only
    // when it will be returned. Change both together, or the choice could return the empty text
    // left here.
    const QString cadastro =
        !cliente || (uf != QLatin1String("AC") && Sessao.FaturarEnderecoCadastro)
            ? RetornaValorSQL(QStringLiteral("select parierg from par where parcod =:0"), codigo)
                  .AsString()
            : QString();
    return EscolheInscricaoEstadualParceiro(uf, cliente, entrega, cadastro);
}
