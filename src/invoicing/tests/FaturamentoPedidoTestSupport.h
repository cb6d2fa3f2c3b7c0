/*
 * Prepares orders that are ready to bill and runs the database's billing function on them. SetUp
 * builds the fixed records and products, Pedido stores an order and has its reservation recounted,
 * and Fatura bills that order and gives back the result row as text. GravaPedidosBalcao competes
 * for the same rows from a connection of its own, so it can run beside a billing. State passes
 * between these steps through the database, so an order has to be committed before another
 * connection can see it.
 */
#pragma once

// The billing tests' orders: the invoicing fixture with a client, representative, tax group,
// payment plan and charge type, three products, approved orders with their lines reserved,
// and the billing call as the billing screens make it.
#include "FaturamentoTestSupport.h"
#include "platform/rtl/Exceptions.h"

#include <string>

namespace faturamento_teste {

// SetUp's SQL repeats these codes as literals, so changing a constant means changing the
// statements there too.
inline constexpr int Representante = 7004;
inline constexpr int Grupo = 7301; // ICMS 12 %, CFOP 5102
inline constexpr int Plano = 7201; // 30;60 days
// The same number as the plan does not clash: one is a key of plpg, the other of tc.
inline constexpr int Cobranca = 7201;
// A fixed moment keeps due dates independent of the day of the run: 30 days on is Sunday
// 2024-03-31, 60 days on is Tuesday 2024-04-30.
inline constexpr const char *Agora = "2024-03-01 10:00:00"; // a Friday

struct TItem
{
    int procod;
    int uvecod;
    // Stored as given and not looked up from uvecod, so it has to agree with that packaging's
    // multiplier.
    double mult;
    double qtde;
    // Price of one package: the order total is qtde times this, without mult.
    double preco;
};

class FaturamentoPedidoTest : public FaturamentoTest
{
protected:
    void SetUp() override
    {
        // Orders go before the base SetUp deletes products and stock, so no order line is left
        // naming a product that is gone.
        for (const char *sql :
             {"delete from pvplpg", "delete from pvs", "delete from pvi", "delete from pv"})
            ExecutaSQL(QString::fromLatin1(sql));
        FaturamentoTest::SetUp();
        // These run before each test, hence the conflict clauses. "Do nothing" keeps an existing
        // row as it stands, while the plan's terms and the updated columns are put back to known
        // values.
        for (const char *sql : {
                 "delete from feriados where fer_desc = 'FERIADO DO TESTE'",
                 "insert into mun (muncod, mundes, munufsigla) values (5208707, 'GOIANIA', "
                 "'GO') on conflict do nothing",
                 "update par set parmuncod = 5208707 where parcod in (7001, 7002)",
                 "update cli set climuncodent = 5208707, clicontricms = 'S', cliodesp = 0, "
                 "clidespbol = 0, clidpcomp = null where cliparcod = 7002",
                 "insert into par (parcod, pardes) values (7004, 'REPRESENTANTE') on conflict do "
                 "nothing",
                 "insert into rca (rcaparcod) values (7004) on conflict do nothing",
                 "insert into cfop (cfopcod, cfopnat, cfopdes) values (5102, 'S', 'VENDA') on "
                 "conflict do nothing",
                 "insert into gt (gtcod, gtdes, gtaliqicms, gtcfopcod, gtcst) values (7301, "
                 "'NORMAL 12', 12, 5102, '000') on conflict do nothing",
                 "insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgcol) values (7201, "
                 "'30/60', "
                 "'30;60', 1) on conflict (plpgcod) do update set plpgcondicao = '30;60'",
                 "insert into tc (tccod, tcdes) values (7201, 'CARTEIRA') on conflict do nothing",
                 "update opnf set opnfcpr = 'S' where opnfcod = 7101",
                 "update conf set confefetivarauto = 'S', conf_parcdiasemana = 'S', "
                 "conf_parcferiado = 'S', conffatdsaid = 'N' where confempparcod = 7001",
             })
            ExecutaSQL(QString::fromLatin1(sql));
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from pg_class where relname = "
                                              "'seq_cpr7001'")))
            ExecutaSQL(QStringLiteral("select f_criar_series_empresa(7001)"));
        // Has to follow the base SetUp, which empties the product and stock tables. The codes are
        // generated by the database, so tests take them from these vectors: emb10[0] is the single
        // unit, emb10[1] the package of 12.
        emb10 = Produto(10, {1, 12});
        emb11 = Produto(11, {1});
        emb12 = Produto(12, {1});
        ExecutaSQL(QStringLiteral("update est set estgtcode = :0, estgtcodi = :0"), Grupo);
    }

    std::vector<int> emb10, emb11, emb12;

    // An approved order of the client with its lines (attended as ordered), reserved; its code.
    static int Pedido(int pvcod, const std::vector<TItem> &itens, const char *status = "AA")
    {
        // Lines of 2 at 50 and 3 at 10 give 130, written to both total columns through the one
        // parameter :8.
        double total = 0;
        for (const TItem &i : itens)
            total += i.qtde * i.preco;
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvopnfcod, "
                                  "pvcliparcod, pvrcaparcod, pvplpgcod, pvtccod, pvvltotal, "
                                  "pvvltotalate, pvobsnf) values (:0, :1, :2, 'APROVADO', :3, :4, "
                                  ":5, :6, :7, :8, :8, 'ENTREGAR PELA MANHA')"),
                   VarArrayOf({Empresa, pvcod, QString::fromLatin1(status), Venda, Cliente,
                               Representante, Plano, Cobranca, total}));
        int seq = 0;
        for (const TItem &i : itens)
            ExecutaSQL(
                QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, "
                               "pviprocod, pviuvecod, pviuvemult, pviqtde, pviqtdeate, "
                               "pvivlven, pvivltab) values (:0, :1, :2, :3, :4, :5, :6, :6, "
                               ":7, :7)"),
                VarArrayOf({Empresa, pvcod, ++seq, i.procod, i.uvecod, i.mult, i.qtde, i.preco}));
        // Runs once the lines are in, since the recount can only take in lines already stored.
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(:0)"), Empresa);
        return pvcod;
    }

    // The billing call as the billing screens make it; the result row as text "0|1|2|3".
    static QString Fatura(int pvcod, TDatabase &db = dbvux())
    {
        TQuery q(&db);
        q.SQL().SetText(QStringLiteral("select * from f_realizar_faturamento(:0,:1,:2,:3,:4,:5,:6,"
                                       ":7,:8) limit 1"));
        q.Params().SetValues(VarArrayOf({Usuario, Empresa, pvcod, 0, QString::fromLatin1(Agora),
                                         QString::fromLatin1(Agora), 0, 0, 0}));
        q.Open();
        return q.Fields(0).AsString() + QLatin1Char('|') + q.Fields(1).AsString() +
               QLatin1Char('|') + q.Fields(2).AsString() + QLatin1Char('|') +
               q.Fields(3).AsString();
    }

    static int UltimoNumero()
    {
        // Needs no layout filter because SetUp leaves the company a single sequence row, set to
        // 100.
        return Inteiro(QStringLiteral("select elnfnum from el where elempparcod = 7001"));
    }
};

// A workstation saving five desk orders (codes from `primeiro`, one line of product 10) with
// the desk save's locks in the program's order (the new order, its client, the stock rows of
// products 10 and 11) and the reservation recount, each in its own transaction; the error
// text, empty when all went through.
inline std::string GravaPedidosBalcao(int primeiro, int uve)
{
    try {
        // A longer lock wait than the default 5000 lets this saver queue behind other
        // transactions. Opening inside the try also turns a failed connection into returned text.
        auto db = OutraConexao(60000);
        // Uses codes primeiro to primeiro + 4, so savers running together need starting codes at
        // least five apart.
        for (int i = 0; i < 5; ++i) {
            db->StartTransaction();
            db->Execute(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvsit, "
                                       "pvopnfcod, pvcliparcod) values (7001, :0, 'AA', "
                                       "'APROVADO', 7101, 7002)"),
                        primeiro + i);
            db->Execute(QStringLiteral("select 1 from cli where cliparcod = 7002 for update"));
            // The ordering makes each saver lock product 10 before 11, so two of them cannot each
            // hold the row the other waits for.
            db->Execute(QStringLiteral("select 1 from est where estempparcod = 7001 and estprocod "
                                       "in (10, 11) order by estprocod for update"));
            db->Execute(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, "
                                       "pviprocod, pviuvecod, pviqtde, pviqtdeate) values (7001, "
                                       ":0, 1, 10, :1, 1, 1)"),
                        VarArrayOf({primeiro + i, uve}));
            // Still inside the transaction, so the recount sees the line just inserted while the
            // stock rows stay locked until the commit.
            Valor(*db, QStringLiteral("select f_tratar_reserva(7001, array[10, 11])"));
            db->Commit();
        }
    } catch (const Exception &x) {
        // A failure ends the loop: if the third order fails, the first two stay committed and the
        // last two are not tried.
        return x.Message().toStdString();
    }
    return std::string();
}

} // namespace faturamento_teste
