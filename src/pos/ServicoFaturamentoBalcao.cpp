/*
 * Bills a counter order and gives the checks that go before it. Statements that belong together
 * are collected in a batch and their results read by the index Add returned. Faturar goes through
 * a locking read, the status tests, a batch of writes that ends with the server's billing
 * function, and the confirmation. Each refusal returns before that confirmation, which leaves the
 * transaction scope to undo the work.
 */
#include "pos/ServicoFaturamentoBalcao.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Variant.h"
#include "sales/TravasPedido.h"

#include <QDateTime>

namespace {

// Days overdue are counted between dates: the due date is kept with a time of day.
const QString SqlParcelaEmAtrasoBalcao = QStringLiteral(
    "select 'ATRASOU' from doc join tc on tccod = doctccod join par on docdevparcod = parcod "
    "where docsta not in ('BA','EX','RN') and docdevparcod = :0 and doctipo in ('CRC','CRO') "
    "and (not coalesce(tctipo,'') in ('CARTAO_CREDITO','CARTAO_DEBITO','DINHEIRO','OUTRO')) "
    "and pardes <> 'CONSUMIDOR FINAL' group by docdvenc having (cast(now() as date) - "
    "cast(docdvenc as date)) >= :1 limit 1");

// Fits the statements that take the new value as :0, the order as :1 and the company as :2; a
// statement with another parameter order must not use it.
Variant ChavePedido(const Variant &valor, const TAlteracoesPedidoBalcao &a)
{
    return VarArrayOf({valor, Variant(a.Pedido), Variant(a.Empresa)});
}

} // namespace

// The comparison is exact, so the caller trims the text first. The same four kinds are written in
// SqlParcelaEmAtrasoBalcao, where they exempt the overdue title instead of the new order; a change
// to the list concerns both places.
bool TServicoFaturamentoBalcao::TipoIsentoDeAtraso(const QString &tctipo)
{
    for (const char *isento : {"CARTAO_CREDITO", "CARTAO_DEBITO", "DINHEIRO", "OUTRO"})
        if (tctipo == QLatin1String(isento))
            return true;
    return false;
}

// With a tolerance of 5, a title due on the 10th does not count on the 14th (4 days) and does on
// the 15th (5 days). A null tolerance is taken as 0, and then a title due today already meets the
// test.
bool TServicoFaturamentoBalcao::ClienteComParcelaEmAtraso(int tipoCobranca, int cliente,
                                                          int empresa)
{
    TCommandBatch leitura(dbvux());
    leitura.Add(QStringLiteral("select tctipo from tc where tccod = :0"), tipoCobranca);
    leitura.Add(QStringLiteral("select confdiasatraso from conf where confempparcod = :0"),
                empresa);
    leitura.Read();
    if (TipoIsentoDeAtraso(VarToStr(leitura.Value(0)).trimmed()))
        return false;
    return ExisteRegistroSQL(
        SqlParcelaEmAtrasoBalcao,
        VarArrayOf({Variant(cliente),
                    Variant(leitura.Value(1).IsNull() ? 0 : leitura.Value(1).AsInteger())}));
}

// A null flag reads as 'N', and no value but exactly "S" makes the number required.
bool TServicoFaturamentoBalcao::ExigeNumeroAutorizacao(int tipoCobranca)
{
    return RetornaValorSQL(QStringLiteral("select coalesce(tc_usa_cod_operacao,'N') from tc "
                                          "where tccod = :0"),
                           tipoCobranca)
               .AsString() == QLatin1String("S");
}

// An unset optional adds no statement, so the number of statements varies with the changes; a
// caller that adds its own must keep the index Add returns.
void TServicoFaturamentoBalcao::GravarAlteracoesPedido(TCommandBatch &lote,
                                                       const TAlteracoesPedidoBalcao &a)
{
    const std::pair<const std::optional<int> *, const char *> termos[] = {
        {&a.Cliente, "update pv set pvcliparcod = :0 where pvcod = :1 and pvempparcod = :2"},
        {&a.TipoCobranca, "update pv set pvtccod = :0 where pvcod = :1 and pvempparcod = :2"},
        {&a.Plano, "update pv set pvplpgcod = :0 where pvcod = :1 and pvempparcod = :2"},
        {&a.Operacao, "update pv set pvopnfcod = :0 where pvcod = :1 and pvempparcod = :2"}};
    for (const auto &[valor, sql] : termos)
        if (*valor)
            lote.Add(QString::fromLatin1(sql), ChavePedido(Variant(**valor), a));
    // A product may be on two lines of one order: each line by its own key.
    for (const TItemRecalculadoBalcao &i : a.Itens)
        lote.Add(QStringLiteral("update pvi set pvivltab = :0, pvivlven = :1, pvivltotal = :2, "
                                "pvivlst = :3, pvivlipi = :4 where pvipvcod = :5 and "
                                "pvipvempparcod = :6 and pviseq = :7 and pviprocod = :8 and "
                                "pviuvecod = :9"),
                 VarArrayOf({Variant(i.Precos.VlTab), Variant(i.Precos.VlVen),
                             Variant(i.Precos.VlTotal), Variant(i.Precos.VlST),
                             Variant(i.Precos.VlIPI), Variant(a.Pedido), Variant(a.Empresa),
                             Variant(i.Sequencia), Variant(i.Produto), Variant(i.Embalagem)}));
    // The totals default to 0 and carry values only after a repricing; writing them without items
    // would clear the order's totals.
    if (!a.Itens.empty())
        lote.Add(QStringLiteral("update pv set pvvldesc = :0, pvvltotal = :1, pvvltotalate = :2, "
                                "pvvltotalatecar = :3 where pvcod = :4 and pvempparcod = :5"),
                 VarArrayOf({Variant(a.VlDesc), Variant(a.VlTotal), Variant(a.VlTotalAte),
                             Variant(a.VlTotalAteCar), Variant(a.Pedido), Variant(a.Empresa)}));
    // The test is on presence, not content: a number that was set but is empty is written too.
    if (a.NumeroAutorizacao)
        lote.Add(QStringLiteral("update pv set pvnumautorizacao = :0 where pvcod = :1 and "
                                "pvempparcod = :2"),
                 ChavePedido(Variant(*a.NumeroAutorizacao), a));
}

TResultadoFaturamentoBalcao TServicoFaturamentoBalcao::Faturar(const TAlteracoesPedidoBalcao &a)
{
    // One reading of the server's clock serves both date arguments of the billing function, so
    // they are equal.
    const QDateTime agora = DataHoraServidor();
    TDatabase &banco = dbvux();
    // Opened before the locking read, because row locks last only until their transaction ends;
    // the status tested below must still hold when the writes run.
    TEscopoTransacao transacao(&a);

    // The order, its lines and its clients (the one it has, the one it takes), in the program's
    // lock order; then the order as it is now.
    TTravasPedido travas;
    travas.Empresa = a.Empresa;
    travas.Pedidos = {a.Pedido};
    travas.Linhas = true;
    travas.ClientesDosPedidos = true;
    if (a.Cliente)
        travas.Clientes = {*a.Cliente};
    // The locks go into the batch before the status query, so the status is read after any wait
    // for another workstation. The index is kept because the lock statements take the first
    // positions.
    TCommandBatch leitura(banco);
    travas.Adiciona(leitura);
    const int situacao =
        leitura.Add(QStringLiteral("select pvsta, coalesce(pvbloq, 'N') from pv where pvcod = :0 "
                                   "and pvempparcod = :1"),
                    VarArrayOf({Variant(a.Pedido), Variant(a.Empresa)}));
    leitura.Read();

    TResultadoFaturamentoBalcao r;
    const Variant status = leitura.Value(situacao, 0);
    const QString prefixo = QStringLiteral("Pedido ") + QString::number(a.Pedido);
    if (status.IsNull()) {
        r.Mensagem = prefixo + QStringLiteral(" não encontrado na empresa ") +
                     QString::number(a.Empresa) + QLatin1Char('.');
        return r;
    }
    // Tested before the general case to give a billed order its own message; any other status,
    // such as "EP", is named in the refusal below.
    if (VarToStr(status) == QLatin1String("FT")) {
        r.Mensagem = QStringLiteral("Pedido já faturado.");
        return r;
    }
    if (VarToStr(status) != QLatin1String("MP")) {
        r.Mensagem = prefixo + QStringLiteral(": a situação ") + VarToStr(status) +
                     QStringLiteral(" não pode ser faturada.");
        return r;
    }
    if (VarToStr(leitura.Value(situacao, 1)) == QLatin1String("S")) {
        r.Mensagem = QStringLiteral("Pedido pendente de autorização de desconto!");
        return r;
    }

    // The changes precede the billing call in the batch, so the server's function sees the new
    // terms and prices. A new client, a new plan and two repriced items make 2 + 2 + 1 = 5
    // statements, which puts the billing at index 5; without changes it is 0.
    TCommandBatch escrita(banco);
    GravarAlteracoesPedido(escrita, a);
    const int faturamento = escrita.Add(
        QStringLiteral("select * from f_realizar_faturamento(:0,:1,:2,:3,:4,:5,:6,:7,:8) limit 1"),
        VarArrayOf({Variant(Sessao.CodigoUsuario), Variant(a.Empresa), Variant(a.Pedido),
                    Variant(0), Variant(agora), Variant(agora), Variant(0), Variant(0),
                    Variant(0)}));
    escrita.Execute();
    // A null column becomes 0, so a refusal that returns no invoice key falls under the test on
    // Nota below.
    const auto inteiro = [&escrita, faturamento](int coluna) {
        const Variant v = escrita.Value(faturamento, coluna);
        return v.IsNull() ? 0 : v.AsInteger();
    };
    r.Nota = inteiro(0);
    r.Numero = inteiro(1);
    r.Mensagem = VarToStr(escrita.Value(faturamento, 3));
    if (r.Nota <= 0)
        return r; // the scope rolls every write back
    // Runs only for an accepted billing and before the confirmation, so a failure here undoes the
    // invoice as well.
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(:0)"), a.Empresa);
    transacao.Confirmar();
    return r;
}

QString TServicoFaturamentoBalcao::EspecieNota(int nota)
{
    return RetornaValorSQL(QStringLiteral("select opnfesp from nf join opnf on opnfcod = "
                                          "nfopnfcod where nfcod = :0"),
                           nota)
        .AsString()
        .trimmed();
}

bool TServicoFaturamentoBalcao::DevolverAoVendedor(int empresa, int pedido, const QString &situacao,
                                                   int usuario)
{
    // Test and write are a single update, so no lock is taken beforehand. If two workstations both
    // send "MP", the second finds "AA" and affects 0 rows.
    TCommandBatch lote(dbvux());
    lote.Add(QStringLiteral("update pv set pvaltusuparcod = :0, pvalthorario = now(), pvacao = "
                            "'DEVOLUCAO DE PEDIDO PARA O VENDEDOR', pvsta = 'AA' where pvcod = :1 "
                            "and pvempparcod = :2 and pvsta = :3"),
             VarArrayOf({Variant(usuario), Variant(pedido), Variant(empresa), Variant(situacao)}));
    lote.Execute();
    return lote.RowsAffected(0) > 0;
}
