/*
 * Checks that reversing a cash register movement either writes the new status and its history in
 * full or leaves everything as it was. A case prepares movements and closings, calls the reversal,
 * and compares one text per movement that holds its status, reason and history. Transfers are two
 * movements that point at each other, so both halves are compared. The last test calls the inner
 * function directly, to show how it behaves inside a transaction opened by the caller.
 */
#include "RegrasPedidoTestSupport.h"

#include "platform/rtl/Exceptions.h"
#include "sales/EstornoMovimentoCaixa.h"

#include <QDate>

#include <functional>

namespace {

// Two registers of company 1, a transfer type and a posting type, a reason of kind "L".
class EstornoCaixaTest : public RegrasPedidoTest
{
protected:
    // SetUp spells these numbers out in its SQL, so a change here must be made there too. Movement
    // types use 901 and 902 as well: in Movimento the second argument is the register and the
    // third the type.
    static constexpr int CaixaA = 901;
    static constexpr int CaixaB = 902;

    // The case loop also calls this by hand before each case, so it must be repeatable: it deletes
    // its own rows before inserting them, history first, then movements, then the registers and
    // types they refer to.
    void SetUp() override
    {
        RegrasPedidoTest::SetUp();
        for (const char *sql :
             {"delete from cxmvs where cxmvscxmvcod >= 9100",
              "delete from cxmv where cxmvcod >= 9100", "delete from cx where cxcod in (901, 902)",
              "delete from tcxmv where tcxmvcod in (901, 902)", "delete from tme"})
            ExecutaSQL(QString::fromLatin1(sql));
        ExecutaSQL(
            QStringLiteral("insert into cx (cxcod, cxempparcod, cxdes, cxsta, cxtipo) values "
                           "(901, 1, 'CAIXA A', 'A', 'CAIXA'), (902, 1, 'CAIXA B', 'A', "
                           "'CAIXA')"));
        ExecutaSQL(QStringLiteral("insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (901, "
                                  "'TRANSFERENCIA', 'TR'), (902, 'LANCAMENTO', 'LM')"));
        ExecutaSQL(QStringLiteral("insert into tme (tmecod, tmedes, tmettme) values (7, 'LANÇADO "
                                  "ERRADO', 'L')"));
        // The reversal's history row must carry this user, while the original row keeps user 1;
        // that tells the two authors apart in the expected texts.
        Sessao.CodigoUsuario = 4321;
    }

    // A movement of 10 March 2026 (value date), status "A" with its open status row.
    static void Movimento(int cod, int caixa, int tipo, int par = 0)
    {
        // The launch date, 9 March, and the value date, 10 March, differ on purpose, so the
        // closing cases can show which one decides. The other half of a transfer goes in
        // cxmvdoccod, with 0 for none.
        ExecutaSQL(QStringLiteral("insert into cxmv (cxmvcod, cxmvempparcod, cxmvtcxmvcod, "
                                  "cxmvsta, cxmvtipo, cxmvcxcod, cxmvdlanc, cxmv_d_conc, cxmvv, "
                                  "cxmvdoccod) values (:0, 1, :1, 'A', 'C', :2, '2026-03-09 "
                                  "15:00', '2026-03-10', 50, :3)"),
                   VarArrayOf({Variant(cod), Variant(tipo), Variant(caixa), Variant(par)}));
        // The values are positional and depend on the column order of cxmvs. The null is the end
        // time, which marks the row as open.
        ExecutaSQL(QStringLiteral("insert into cxmvs values (1, :0, 'A', '2026-03-09 15:00', null, "
                                  "'lançado', 1)"),
                   cod);
    }

    // A closing blocks movements valued on or before its day: one of 31 March stops a movement of
    // 10 March, one of 9 March does not.
    static void Fechamento(int caixa, const QDate &dia)
    {
        ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (1, "
                                  ":0, :1)"),
                   VarArrayOf({Variant(caixa), Variant(dia)}));
    }

    // Status and reason, then the history: each row's status, whether it is closed, its
    // observation and user.
    static QString Estado(int cod)
    {
        // concat_ws skips nulls, so a movement without a reason shows "X" and not "X|". Rows that
        // start at the same moment are ordered by status, which keeps the text stable.
        return Texto(QStringLiteral("select concat_ws('|', cxmvsta, cxmvtmecod) || ' ' || "
                                    "coalesce((select string_agg(concat_ws('/', cxmvscxmvsta, "
                                    "cxmvsdhf is not null, cxmvsobs, cxmvsparcod), ';' order by "
                                    "cxmvsdhi, cxmvscxmvsta) from cxmvs where cxmvscxmvcod = "
                                    "cxmvcod), '') from cxmv where cxmvcod = :0"),
                     cod);
    }
};

struct CasoEstorno
{
    const char *nome;
    // Kept as a function because the rows must be created after the SetUp of its own case, not
    // when the table is built.
    std::function<void()> prepara;
    int movimento;
    QString erro;   // empty: reversed
    QString estado; // of the movement
    int outro;      // the transfer's other half (0: none)
    QString estadoOutro;
};

const QString Obs = QStringLiteral("estorno pedido pelo gerente");

} // namespace

// The reversal of a movement and of a transfer's two halves: what it writes, and the refusals
// that write nothing (a second reversal, a register closed on the movement's day, a transfer
// whose other half's register is closed).
TEST_F(EstornoCaixaTest, ReversalWritesStatusAndHistoryOrNothing)
{
    // Both rows end up closed: the original 'A' row gets its end time and the new 'X' row is
    // written with one already.
    const QString revertido =
        QStringLiteral("X|7 A/t/lançado/1;X/t/estorno pedido pelo gerente/4321");
    const QString intacto = QStringLiteral("A A/f/lançado/1");
    const std::vector<CasoEstorno> casos = {
        {"a posting", [] { Movimento(9101, CaixaA, 902); }, 9101, QString(), revertido, 0,
         QString()},
        {"reversed twice",
         [] {
             // The first reversal runs during preparation and must succeed. The expected state is
             // that of a single reversal, so the refused second one adds no history row.
             Movimento(9101, CaixaA, 902);
             TServicoEstornoLancamentoMovCaixa::Estornar(1, 9101, Obs, 7);
         },
         9101, QStringLiteral("Exclusão Rejeitada. Movimento já estornado."), revertido, 0,
         QString()},
        {"register closed on its day",
         [] {
             Movimento(9101, CaixaA, 902);
             Fechamento(CaixaA, QDate(2026, 3, 10));
         },
         9101, QStringLiteral("Exclusão Rejeitada. Caixa fechado."), intacto, 0, QString()},
        {"register closed the day before",
         [] {
             // 9 March is the launch day, and the reversal still passes: the value date is the one
             // compared with the closing.
             Movimento(9101, CaixaA, 902);
             Fechamento(CaixaA, QDate(2026, 3, 9));
         },
         9101, QString(), revertido, 0, QString()},
        {"a transfer and its other half",
         [] {
             // Only 9102 is reversed by the call; 9103 follows through the link, and its
             // observation gains a sentence naming 9102.
             Movimento(9102, CaixaA, 901, 9103);
             Movimento(9103, CaixaB, 901, 9102);
         },
         9102, QString(), revertido, 9103,
         QStringLiteral("X|7 A/t/lançado/1;X/t/estorno pedido pelo gerente Estornado "
                        "automaticamente pelo estorno do movimento: 9102/4321")},
        {"a transfer whose other register is closed",
         [] {
             // The register of the named movement is open and only the other half's is closed.
             // Both halves must stay intact, so a half-reversed transfer would fail here.
             Movimento(9102, CaixaA, 901, 9103);
             Movimento(9103, CaixaB, 901, 9102);
             Fechamento(CaixaB, QDate(2026, 3, 31));
         },
         9102, QStringLiteral("Exclusão Rejeitada. Caixa fechado."), intacto, 9103, intacto},
    };
    for (const CasoEstorno &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        c.prepara();
        // Stays empty when nothing is thrown, which is how a case expects success.
        QString erro;
        try {
            TServicoEstornoLancamentoMovCaixa::Estornar(1, c.movimento, Obs, 7);
        } catch (const Exception &e) {
            erro = e.Message();
        }
        // Holds after success and after refusal alike: the service must end the transaction it
        // opened on both paths.
        EXPECT_FALSE(dbvux().InTransaction());
        EXPECT_EQ(erro, c.erro);
        EXPECT_EQ(Estado(c.movimento), c.estado);
        if (c.outro) {
            EXPECT_EQ(Estado(c.outro), c.estadoOutro);
        }
    }
}

// Inside a caller's transaction the reversal joins it (the finance reversals call it so), and
// a movement without a reason keeps NULL.
TEST_F(EstornoCaixaTest, MovementReversalJoinsTheCallersTransaction)
{
    Movimento(9101, CaixaA, 902);
    dbvux().StartTransaction();
    EstornarMovimento(1, 9101, Obs, Variant::Null());
    // Still being in the transaction shows that the reversal did not commit; the rollback then
    // undoes it, and the movement is back to its single open row.
    EXPECT_TRUE(dbvux().InTransaction());
    dbvux().Rollback();
    EXPECT_EQ(Estado(9101), QStringLiteral("A A/f/lançado/1"));
    // With no transaction open the same call takes effect by itself. The null reason leaves the
    // status as "X" with no "|7" after it.
    EstornarMovimento(1, 9101, Obs, Variant::Null());
    EXPECT_EQ(Estado(9101), QStringLiteral("X A/t/lançado/1;X/t/estorno pedido pelo gerente/4321"));
    // A movement that does not exist raises an exception instead of passing as a reversal of
    // nothing.
    EXPECT_THROW(EstornarMovimento(1, 9999, Obs, Variant::Null()), Exception);
}
