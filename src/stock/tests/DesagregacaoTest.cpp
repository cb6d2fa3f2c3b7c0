/*
 * Exercises the screen that splits the principal product of entry invoices into its cuts, against
 * the database. The fixture creates the operations, a principal with two percentage cuts and a
 * product without cuts; each test then adds its invoices before opening the screen. One test
 * checks which invoices are listed and the quantities and costs worked out for the cuts. The other
 * marks invoices, releases them and follows the effect on the invoice, the list and the stock.
 */
#include "ProducaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/grids/GridCustomizado.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "stock/FormDesagregacao.h"

using namespace producao_teste;

namespace {

class DesagregacaoTest : public ProducaoTest
{
protected:
    static constexpr int Entrada = 7201;
    static constexpr int Devolucao = 7202;

    void SetUp() override
    {
        ProducaoTest::SetUp();
        // The two operations are created alike and differ only in the type set below, "CO" or
        // "DC", so that type alone decides whether their invoices are listed.
        Operacao(Entrada, "E", "GC");
        Operacao(Devolucao, "E", "GC");
        ExecutaSQL(QStringLiteral("update opnf set opnftopnfcod = 'CO' where opnfcod = :0"),
                   Entrada);
        ExecutaSQL(QStringLiteral("update opnf set opnftopnfcod = 'DC' where opnfcod = :0"),
                   Devolucao);
        ProdutoProducao(9001, "PR", AppRevenda, 10); // principal, sold by the kg
        ProdutoProducao(9002, "PR", AppRevenda, 0);  // cut of 30 %
        ProdutoProducao(9003, "PR", AppRevenda, 0);  // cut of 12,5 %
        ProdutoProducao(9004, "PR", AppRevenda, 5);  // no cuts
        ExecutaSQL(QStringLiteral("insert into procorte values (9001, 9002, 30), (9001, 9003, "
                                  "12.5)"));
    }

    // An entry invoice with 100 kg of the principal (unit costs 4 and 3) or only `produto`.
    static int Nota(int numero, int operacao, const char *status, int produto = 9001)
    {
        // The qualification is required: this function hides the inherited one, and its last
        // parameter has a default, so an unqualified call with three arguments would call itself
        // without end.
        const int nf = FaturamentoTest::Nota(numero, operacao, status);
        const int uve =
            Inteiro(QStringLiteral("select uvecod from uve_base where uveprocod = :0"), produto);
        Item(nf, 1, produto, uve, 1, 100);
        // The update reaches every item of the invoice, which has just the one inserted above.
        ExecutaSQL(QStringLiteral("update nfi set nficustocompra = 4, nficustoreal = 3 where "
                                  "nfinfcod = :0"),
                   nf);
        return nf;
    }

    TFormDesagregacao &Abre()
    {
        return AbreTelaAtiva(QStringLiteral("formdesagregacao"), FormDesagregacao);
    }

    // Joins the invoice numbers in the order of the screen's query. It moves the query's cursor
    // and puts it back on the first record, so field reads after it refer to the first invoice
    // listed.
    static QString Listadas(TFormDesagregacao &f)
    {
        QStringList l;
        TQuery *q = f.QueryFornNF;
        for (q->First(); !q->Eof(); q->Next())
            l << q->FieldByName(QStringLiteral("nfnum")).AsString();
        q->First();
        return l.join(u' ');
    }
};

} // namespace

// Listed: entry invoices with a principal product, not done, not "EX"/"NA", not of type "DC".
// The principal's 100 kg give 30,00 and 12,50 with their costs.
TEST_F(DesagregacaoTest, CandidatasECortes)
{
    // Only invoice 1 meets all the conditions. Number 2 has a product without cuts, 3 is already
    // done, 4 and 5 have excluded statuses, 6 is of type "DC" and 7 is a sale.
    Nota(1, Entrada, "SA");
    Nota(2, Entrada, "SA", 9004);
    const int feita = Nota(3, Entrada, "SA");
    ExecutaSQL(QStringLiteral("update nf set nfdesaghorario = now() where nfcod = :0"), feita);
    Nota(4, Entrada, "EX");
    Nota(5, Entrada, "NA");
    Nota(6, Devolucao, "SA");
    Nota(7, Venda, "FT");
    TFormDesagregacao &f = Abre();
    EXPECT_EQ(Listadas(f), QStringLiteral("1"));
    EXPECT_TRUE(f.tbLiberar->Enabled());
    EXPECT_EQ(f.QueryFornNF->FieldByName(QStringLiteral("qtitem")).AsInteger(), 1);
    EXPECT_EQ(f.QueryFornNF->FieldByName(QStringLiteral("opnf")).AsString(),
              QStringLiteral("CO-7201(GC"));
    // The 2 matches the two cuts registered for the principal, whereas the invoice's own count
    // above is 1, its single item.
    EXPECT_EQ(f.QNFI->FieldByName(QStringLiteral("qtitem")).AsInteger(), 2);
    QStringList cortes;
    for (f.QueryProCorte->First(); !f.QueryProCorte->Eof(); f.QueryProCorte->Next())
        cortes << f.QueryProCorte->FieldByName(QStringLiteral("qtde")).DisplayText() + u'/' +
                      f.QueryProCorte->FieldByName(QStringLiteral("custocompra")).DisplayText() +
                      u'/' +
                      f.QueryProCorte->FieldByName(QStringLiteral("custoreal")).DisplayText();
    // Costs are totals for the cut, not per kg: 30 % of 100 kg is 30, worth 30 × 4 = 120 and 30 ×
    // 3 = 90; 12.5 kg give 50 and 37.5.
    EXPECT_EQ(cortes, QStringList({QStringLiteral("30,00/120,00/90,00"),
                                   QStringLiteral("12,50/50,00/37,50")}));
    SalvaImagemEstoque(f, QStringLiteral("FormDesagregacao.png"));
}

// Nothing marked: refused, nothing called. Two marked: both disaggregated, the count shown and
// the list read again. The function refuses a second run on one invoice.
TEST_F(DesagregacaoTest, LiberaAsMarcadas)
{
    const int a = Nota(1, Entrada, "SA");
    const int b = Nota(2, Entrada, "SA");
    Nota(3, Entrada, "SA");
    TFormDesagregacao &f = Abre();
    ASSERT_EQ(Listadas(f), QStringLiteral("1 2 3"));
    // The only answer queued is for the refusal, so no confirmation is expected when nothing is
    // marked.
    Responde(QStringLiteral("Marque as entradas que serão desagregadas."), mrOk);
    f.tbLiberarClick(f.tbLiberar);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfdesaghorario is not null")),
              0);

    for (int nfnum : {1, 2}) {
        ASSERT_TRUE(f.QueryFornNF->Locate(QStringLiteral("nfnum"), nfnum));
        // The mark is toggled on the grid's current row, hence the Locate first. A second call on
        // the same invoice would unmark it.
        f.GridNF->InverterMarcacao();
    }
    // Two dialogs follow one click, the confirmation and then the count, and the answers are
    // queued in that order.
    Responde(QStringLiteral("Deseja realmente desagregar as notas?"), mrYes);
    Responde(QStringLiteral("Notas desagregadas: 2"), mrOk);
    f.tbLiberarClick(f.tbLiberar);
    EXPECT_EQ(Listadas(f), QStringLiteral("3"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfdesaghorario is not null "
                                     "and nfcod in (:0, :1)"),
                      VarArrayOf({a, b})),
              2);
    // Each invoice adds 30 and 12.5 to the cuts, so two add 60 and 25 to the 100 already in stock.
    // Invoice 3 was not marked and contributes nothing.
    EXPECT_DOUBLE_EQ(Estoque(9002), 100 + 60);
    EXPECT_DOUBLE_EQ(Estoque(9003), 100 + 25);
    // The call goes straight to the database function because the list no longer offers invoice a.
    // The refusal therefore does not depend on the screen's filter.
    EXPECT_THROW(ExecutaSQL(QStringLiteral("select * from f_gerar_desagregacao(:0, :1)"),
                            VarArrayOf({a, Usuario})),
                 EDatabaseError);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
