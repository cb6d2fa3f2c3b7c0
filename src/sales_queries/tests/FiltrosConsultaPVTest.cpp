/*
 * Checks the SQL built for the sales order search: which orders each filter lets through and in
 * what order, the totals, the lines grouped by product and the refusal of malformed codes. SetUp
 * stores four orders and resets a shared filter object; a test changes that object, has the SQL
 * built from it and runs the text against the database with the builder's parameters. Results are
 * compared as short strings or plain sums, so the expected values depend directly on the orders
 * stored in SetUp.
 */
#include "ConsultasTestSupport.h"

#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "products/FrameFormPrecoFiltros.h"
#include "sales_queries/FiltrosConsultaPV.h"

namespace {

class FiltrosConsultaPVTest : public ConsultasTest
{
protected:
    void SetUp() override
    {
        ConsultasTest::SetUp();
        // Orders of company 1: 650 to client 20 by seller 10 on 01/03, value 50, two live
        // invoices and a cancelled one; 651 by seller 11 on 10/03, value 100, nickname
        // "JOÃO 50% D'AVILA"; 652 by seller 12, value 150.5, status AP, "JOÃO 50X D'AVILA"; 653
        // of another company.
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (11, 'VENDEDOR DOIS'), "
                                  "(12, 'VENDEDOR TRES') on conflict do nothing"));
        // The same seller codes go into both tables, and "do nothing" lets SetUp run repeatedly
        // within one test.
        ExecutaSQL(QStringLiteral("insert into rca (rcaparcod) values (11), (12) on conflict do "
                                  "nothing"));
        struct P
        {
            int pvcod;
            int empresa;
            int rca;
            const char *sta;
            const char *data;
            double valor;
            const char *apelido;
        };
        // The rows are picked to catch near misses. 651 at 23:30 would be lost if a period ended
        // at midnight starting 10/03. 652 has an X where 651 has the percent sign, so it would
        // match too if "50%" were taken as a wildcard. 653 shows up only if the company
        // restriction is missing.
        for (const P &p : {P{650, 1, 10, "FT", "2026-03-01 10:00", 50, nullptr},
                           P{651, 1, 11, "AA", "2026-03-10 23:30", 100, "JOÃO 50% D'AVILA"},
                           P{652, 1, 12, "AP", "2026-03-20 08:00", 150.5, "JOÃO 50X D'AVILA"},
                           P{653, 2, 10, "AA", "2026-03-10 09:00", 70, nullptr}}) {
            Pedido(p.pvcod, OpnfVendaGC, 0, p.empresa, QString::fromLatin1(p.sta));
            // Parameter :2 fills both value columns, so the two totals must come out equal. A
            // missing nickname is stored as null, not as an empty text.
            ExecutaSQL(
                QStringLiteral("update pv set pvrcaparcod = :0, pvcadhorario = cast(:1 as "
                               "timestamp), pvvltotal = :2, pvvltotalate = :2, "
                               "pvnomecliente = :3 where pvcod = :4"),
                VarArrayOf({p.rca, QString::fromLatin1(p.data), p.valor,
                            p.apelido ? Variant(QString::fromUtf8(p.apelido)) : Variant::Null(),
                            p.pvcod}));
            // One identical line per order, quantity 2 and total 10, so a line counted twice would
            // show as 4 and 20.
            ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, "
                                      "pviprocod, pviuvecod, pviuvemult, pviqtde, pviqtdeate, "
                                      "pviqtdeatecar, pvivlven, pvivltotal) values (:0, :1, 1, "
                                      "100, 1001, 1, 2, 2, 2, 5, 10)"),
                       VarArrayOf({p.empresa, p.pvcod}));
        }
        Nota(7101, OpnfVendaGC, 0, 650);
        Nota(7102, OpnfVendaGC, 0, 650);
        Nota(7103, OpnfVendaGC, 0, 650);
        // The cancelled invoice must not produce a "650/7103" row.
        ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = 7103"));
        filtros = TFiltrosConsultaPV();
        // Every status used by the fixture has to be listed, because an empty list finds no order
        // at all.
        filtros.StatusPedido = QStringList({"AP", "AB", "AA", "MP", "MT", "FT", "EX"});
        filtros.Ordem = 0;
        filtros.Crescente = true;
    }

    // The text is passed apart from its builder because the totals query is a different text run
    // with the same parameters. The text must be set before the parameters are assigned, and both
    // before opening.
    std::unique_ptr<TQuery> Abre(const TSQLParametrizado &sql, const QString &texto)
    {
        auto q = std::make_unique<TQuery>(&dbvux());
        q->SQL().SetText(texto);
        sql.AtribuiParametros(*q);
        q->Open();
        return q;
    }

    // The found orders' codes in the grid's order ("650/7101" with its invoice).
    QString Encontrados()
    {
        TSQLParametrizado sql;
        MontaSQLConsultaPV(filtros, Empresa, sql);
        auto q = Abre(sql, sql.Texto());
        QStringList codigos;
        for (q->First(); !q->Eof(); q->Next()) {
            QString codigo = q->FieldByName(QStringLiteral("pvcod")).AsString();
            // An order without an invoice still has a row, with a null number, and is written as
            // its code alone.
            if (!q->FieldByName(QStringLiteral("nfnum")).IsNull())
                codigo += QLatin1Char('/') + q->FieldByName(QStringLiteral("nfnum")).AsString();
            codigos.append(codigo);
        }
        return codigos.join(QLatin1Char(' '));
    }

    TFiltrosConsultaPV filtros;
};

} // namespace

// Each filter restricts as its line says; empty ones add nothing.
TEST_F(FiltrosConsultaPVTest, FiltrosDaConsulta)
{
    struct Caso
    {
        const char *nome;
        std::function<void(TFiltrosConsultaPV &)> ajuste;
        const char *esperado;
    };
    const Caso casos[] = {
        {"sem filtro", [](TFiltrosConsultaPV &) {}, "650/7101 650/7102 651 652"},
        {"qualquer data desmarcada com o item vazio",
         [](TFiltrosConsultaPV &f) {
             f.QualquerData = false;
             f.ItemData = 2;
         },
         "650/7101 650/7102 651 652"},
        {"período de lançamento, o último dia inteiro",
         [](TFiltrosConsultaPV &f) {
             // 650 (01/03) falls before the period and 652 (20/03) after it.
             f.QualquerData = false;
             f.DataInicial = QDate(2026, 3, 2);
             f.DataFinal = QDate(2026, 3, 10);
         },
         "651"},
        {"entre com o primeiro valor vazio",
         [](TFiltrosConsultaPV &f) {
             // With no lower value only the upper limit applies, and it is inclusive: 50 and 100
             // pass, 150.5 does not.
             f.ItemValor = 2;
             f.Valor2 = QStringLiteral("100");
         },
         "650/7101 650/7102 651"},
        {"maior ou igual sem valor", [](TFiltrosConsultaPV &f) { f.Valor2 = "100"; },
         "650/7101 650/7102 651 652"},
        {"inferior a",
         [](TFiltrosConsultaPV &f) {
             // The limit is strict, so 651 at exactly 100 stays out; the value is typed with a
             // decimal comma.
             f.ItemValor = 1;
             f.Valor1 = QStringLiteral("100,00");
         },
         "650/7101 650/7102"},
        {"vários vendedores",
         [](TFiltrosConsultaPV &f) {
             // The list counts when the seller field holds this word. Seller 99 has no orders and
             // adds nothing.
             f.Rca = QStringLiteral("VÁRIOS");
             f.RcaLista = QStringLiteral("10,12,99");
         },
         "650/7101 650/7102 652"},
        {"um vendedor", [](TFiltrosConsultaPV &f) { f.Rca = QStringLiteral("11"); }, "651"},
        {"apelido com aspas e por cento",
         [](TFiltrosConsultaPV &f) { f.Apelido = QStringLiteral("joão 50% d'av"); }, "651"},
        {"apelido com sublinhado literal",
         [](TFiltrosConsultaPV &f) { f.Apelido = QStringLiteral("JOÃO_50"); }, ""},
        {"nenhum status", [](TFiltrosConsultaPV &f) { f.StatusPedido.clear(); }, ""},
        {"status AP", [](TFiltrosConsultaPV &f) { f.StatusPedido = {"AP"}; }, "652"},
        {"pedido", [](TFiltrosConsultaPV &f) { f.Pedido = QStringLiteral(" 651 "); }, "651"},
        {"ordem por cliente decrescente",
         [](TFiltrosConsultaPV &f) {
             // Descending order applies to the client only: the invoices of one order still come
             // out ascending.
             f.Ordem = 1;
             f.Crescente = false;
             f.Pedido = QStringLiteral("650");
         },
         "650/7101 650/7102"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Runs again for each case so that one case's adjustments do not reach the next.
        SetUp();
        c.ajuste(filtros);
        EXPECT_EQ(Encontrados(), QString::fromUtf8(c.esperado));
    }
}

// An order with two live invoices is listed twice and counted once; the grouped lines sum the
// orders found.
TEST_F(FiltrosConsultaPVTest, TotaisContamCadaPedidoUmaVez)
{
    TSQLParametrizado sql;
    MontaSQLConsultaPV(filtros, Empresa, sql);
    auto totais = Abre(sql, SQLTotaisConsultaPV(sql));
    // 50 + 100 + 150.5; counting 650 once per invoice would give 350.5 here and 4 orders below.
    EXPECT_EQ(totais->Fields(0).AsFloat(), 300.5);
    EXPECT_EQ(totais->Fields(1).AsFloat(), 300.5);
    EXPECT_EQ(totais->Fields(2).AsInteger(), 3);

    // Order 650 (two live invoices) and 651: each line counted once.
    for (const char *rca : {"11", "10"}) {
        SCOPED_TRACE(rca);
        filtros.Rca = QString::fromLatin1(rca);
        TSQLParametrizado agrupado;
        MontaSQLAgrupProConsultaPV(filtros, Empresa, agrupado);
        auto q = Abre(agrupado, agrupado.Texto());
        // Stops here if the row count is wrong, since the reads below need that single row.
        ASSERT_EQ(q->RecordCount(), 1);
        EXPECT_EQ(q->FieldByName(QStringLiteral("pviprocod")).AsInteger(), 100);
        EXPECT_EQ(q->FieldByName(QStringLiteral("qtde")).AsFloat(), 2);
        EXPECT_EQ(q->FieldByName(QStringLiteral("vl")).AsFloat(), 10);
        EXPECT_EQ(q->FieldByName(QStringLiteral("qtde_pv")).AsInteger(), 1);
    }
}

// A code that is not a whole number is refused before anything is read; the status list as the
// reports receive it.
TEST_F(FiltrosConsultaPVTest, CodigoInvalidoEListaDeStatus)
{
    for (const char *codigo : {"12a", "1;drop table pv", "1.5"}) {
        SCOPED_TRACE(codigo);
        filtros = TFiltrosConsultaPV();
        filtros.Cliente = QString::fromLatin1(codigo);
        TSQLParametrizado sql;
        // Caught by hand because the message, which repeats the refused code, is checked as well.
        try {
            MontaSQLConsultaPV(filtros, Empresa, sql);
            ADD_FAILURE() << "aceito";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Código inválido: ") + QLatin1String(codigo));
        }
    }
    // The result follows a fixed status order, not the order given.
    EXPECT_EQ(ListaStatusPV({"EX", "AP", "FT"}), QStringLiteral("'AP','FT','EX'"));
    // An empty list still yields one quoted value, which none of the fixture's orders has as
    // status.
    EXPECT_EQ(ListaStatusPV({}), QStringLiteral("'0'"));
}
