// The reversal of an issued invoice's cancellation: the invoice, its order, its stock, batches and
// title back to what they were before the cancellation; the checks (order billed again, stock,
// the tax authority's cancellation) as a table; an invoice without order or title.
#include "receiving/imports/tests/NotasGravadasTestSupport.h"

#include "platform/db/TQuery.h"
#include "receiving/imports/ServicoEstornoCancelamento.h"

#include <memory>
#include <set>

namespace notas_teste {
namespace {

// Sells an invoice, cancels it and then runs the cancellation reversal against a real database,
// comparing the state before and after as text. The fixture resets order 7251 and the stock, then
// builds the service under test; Situacao condenses the affected tables into one string, and
// Oferecidas gives the invoices the service's search returns. The order of calls matters: a sale
// must exist before Cancela, and the reversal works on what Cancela left. The table test repeats
// that cycle, altering the data between cancellation and reversal to provoke a refusal or show
// that none is due.
class EstornoCancelamentoTest : public NotasGravadasTest
{
public:
    // Also called by hand from the table test, so it must be repeatable: the order is deleted
    // before it is inserted, and quantities are set to fixed values rather than adjusted.
    void SetUp() override
    {
        NotasGravadasTest::SetUp();
        for (const char *sql :
             {"delete from pv where pvempparcod = 5001 and pvcod between 7251 and 7259",
              "insert into pv (pvempparcod, pvcod, pvsta) values (5001, 7251, 'FT')",
              "update est set estqtde = 100, estqtdecont = 100 where estempparcod = 5001"})
            ExecutaSQL(QString::fromLatin1(sql));
        // The title carries a bracketed suffix on purpose: the first test expects the movements'
        // history to hold the text without it.
        servico_ = std::make_unique<TServicoEstornoCancelamento>(
            QStringLiteral("ESTORNO DE CANCELAMENTO DE NOTA FISCAL [V15.5.18.1]"));
    }

    // Stock, batch stock, batches, title and order as one text.
    static QString Situacao()
    {
        // Five parts joined by " | ". Concatenating a null makes the whole text null in SQL, hence
        // the coalesce around parts that may have no rows, such as titles of a sale without one.
        // The stock and batch parts have no such guard and need at least one row. Both are
        // ordered, so rewriting a row cannot change the text by itself.
        return RetornaValorSQL(
                   QStringLiteral(
                       "select (select string_agg(estprocod || ':' || estqtde, ' ' order by "
                       "estprocod) from est where estempparcod = 5001) || ' | ' || (select "
                       "coalesce(string_agg(estlotelotecod || ':' || estloteqtde, ' ' order by "
                       "estlotelotecod), '') from estlote where estloteempparcod = 5001) || ' | ' "
                       "|| (select string_agg(lotecod || ':' || coalesce(ltestoque, 0), ' ' order "
                       "by lotecod) from lote where lotecod between 7221 and 7223) || ' | ' || "
                       "coalesce((select string_agg(cprpgsta || coalesce(cprpgcancconta, '-') || "
                       "docsta || coalesce(doccancconta, '-'), ' ') from cprpg join cde on "
                       "cdecprpgcprcod = cprpgcprcod and cdecprpgcod = cprpgcod join doc on "
                       "doccod = cdedoccod where cprpgcprempparcod = 5001), '') || ' | ' || "
                       "coalesce((select pvsta from pv where pvempparcod = 5001 and pvcod = "
                       "7251), '')"))
            .AsString();
    }

    std::set<int> Oferecidas()
    {
        // Runs the service's own search statement, so the tests see the list it would offer;
        // collecting into a set makes row order irrelevant.
        const std::unique_ptr<TQuery> q =
            AbreConsultaSQL(TServicoEstornoCancelamento::SQLPesquisa(), QStringLiteral("%"));
        std::set<int> r;
        for (q->First(); !q->Eof(); q->Next())
            r.insert(q->Fields(0).AsInteger());
        return r;
    }

    // Rebuilt by every SetUp, so each row of the table test gets a new service.
    std::unique_ptr<TServicoEstornoCancelamento> servico_;
};

TEST_F(EstornoCancelamentoTest, NotaVoltaComoAntesDoCancelamento)
{
    const int nfcod = Venda(501, true, true);
    // Taken after the sale but before the cancellation, since this is the state the reversal must
    // restore.
    const QString antes = Situacao();
    Cancela(nfcod);
    // Without this, a cancellation that changed nothing would let the final comparison succeed
    // trivially.
    ASSERT_NE(Situacao(), antes);
    EXPECT_EQ(Oferecidas(), std::set<int>{nfcod});
    servico_->ValidaEstorno(nfcod);
    servico_->EstornaCancelamento(nfcod, this);
    // stock, batches and the lots' stock, the title, and the order billed ("FT": no reservation,
    // not billable again)
    EXPECT_EQ(Situacao().toStdString(), antes.toStdString());
    // The invoice's status is not part of Situacao, so it needs its own check.
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select nfsta from nf where nfcod = :0"), nfcod).AsString(),
        QStringLiteral("SA"));
    EXPECT_TRUE(Oferecidas().empty());
    // the movements reference the invoice by number, with the screen's texts
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select string_agg(distinct estmvdoccod || ' ' || "
                                             "estmvhistorico, ',') from estmv where estmvrotina "
                                             "like 'ESTORNO DE CANCELAMENTO%'"))
                  .AsString(),
              QStringLiteral("501 ESTORNO DE CANCELAMENTO DE NOTA FISCAL"));
}

TEST_F(EstornoCancelamentoTest, ConferenciasAntesDeEstornar)
{
    struct Caso
    {
        const char *nome;
        std::function<void(int nfcod)> prepara;
        // Start of the expected refusal; empty means the reversal must go through.
        QString mensagem;
    };
    const std::vector<Caso> casos = {
        {"pedido faturado de novo em nota viva",
         [](int) {
             const int outra =
                 Nota(OpVenda, 599, QStringLiteral("FT"), QStringLiteral("P"), Cliente);
             ExecutaSQL(QStringLiteral("update nf set nfpvcod = 7251 where nfcod = :0"), outra);
         },
         QStringLiteral("O pedido: 7251 já está faturado na nota: ")},
        {"pedido de novo só em nota excluída",
         [](int) {
             // Same link to order 7251 as above, but the other invoice has status "EX", which must
             // not count as billing the order.
             const int outra =
                 Nota(OpVenda, 599, QStringLiteral("EX"), QStringLiteral("P"), Cliente);
             ExecutaSQL(QStringLiteral("update nf set nfpvcod = 7251 where nfcod = :0"), outra);
         },
         QString()},
        {"2 x 6 contra 11 disponíveis",
         [](int) {
             // 13 in stock less 2 reserved leaves 11, one short of the 12 the item needs.
             ExecutaSQL(QStringLiteral("update est set estqtde = 13, estqtderes = 2 where "
                                       "estprocod = 7211 and estempparcod = 5001"));
         },
         QStringLiteral("O produto: PARAFUSO CAIXA não possui quantidade em estoque para estornar "
                        "esse cancelamento.\r\nQtde Disp: 11,00\r\nQtde Item: 12,00\r\n")},
        {"2 x 6 contra 12 disponíveis",
         [](int) {
             // The boundary: exactly the 12 needed is enough.
             ExecutaSQL(QStringLiteral("update est set estqtde = 12 where estprocod = 7211 and "
                                       "estempparcod = 5001"));
         },
         QString()},
        {"NF-e cancelada na receita",
         [](int nfcod) {
             ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfenfempparcod, "
                                       "nfe_infcanc_nprot) values (:0, 5001, '135260000000001')"),
                        nfcod);
         },
         QStringLiteral("Essa nota foi cancelada na receita e não pode ter o cancelamento "
                        "estornado.")},
        {"numeração inutilizada na receita",
         [](int nfcod) {
             ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfenfempparcod, "
                                       "nfe_infinut_nprot) values (:0, 5001, '135260000000002')"),
                        nfcod);
         },
         QStringLiteral("Essa nota foi cancelada na receita e não pode ter o cancelamento "
                        "estornado.")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each row starts from fresh data, which also lets invoice number 510 be reused.
        Limpa();
        SetUp();
        const int nfcod = Venda(510, true, false);
        Cancela(nfcod);
        // Runs after the cancellation, so quantities set here, such as 13 or 12, are what the
        // check meets, unaffected by what the cancellation itself changes.
        c.prepara(nfcod);
        const QString antes = Situacao();
        const QString validacao = Desfecho([&] { servico_->ValidaEstorno(nfcod); });
        // Compared as a prefix because the billed-order message continues after "nota: ". An empty
        // expectation is a prefix of any text, so for accepted cases the emptiness check on the
        // reversal below decides.
        EXPECT_TRUE(validacao.startsWith(c.mensagem)) << validacao.toStdString();
        // the same check inside the transaction: nothing written
        const QString estorno = Desfecho([&] { servico_->EstornaCancelamento(nfcod, this); });
        EXPECT_EQ(estorno.isEmpty(), c.mensagem.isEmpty()) << estorno.toStdString();
        if (!c.mensagem.isEmpty()) {
            EXPECT_EQ(Situacao().toStdString(), antes.toStdString());
        }
        // Removes the row the two tax authority cases insert; for the others it deletes nothing.
        ExecutaSQL(QStringLiteral("delete from nfe where nfenfcod = :0"), nfcod);
    }
}

TEST_F(EstornoCancelamentoTest, SemPedidoNemTitulo)
{
    const int nfcod = Venda(520, false, false);
    Cancela(nfcod);
    servico_->EstornaCancelamento(nfcod, this);
    // Order 7251 exists from SetUp but is not tied to this sale, so it must still be "FT".
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select pvsta from pv where pvcod = 7251 and "
                                             "pvempparcod = 5001"))
                  .AsString(),
              QStringLiteral("FT"));
    // The reversal must not create a title where the sale had none.
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from cpr where cprempparcod = 5001")), 0);
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select nfsta from nf where nfcod = :0"), nfcod).AsString(),
        QStringLiteral("SA"));
}

} // namespace
} // namespace notas_teste
