/*
 * Runs the loading-order query screen against a seeded database and checks what it selects, sorts,
 * prints and exports. The fixture lays out two routes, three localities and four orders whose
 * values and weights the expected texts are worked out from. Data flows from route to locality to
 * order: each query follows the current row of the one above, so moving a cursor changes what the
 * next check sees. Most tests drive the form, while the filter test builds the SQL statements
 * directly and runs them in its own queries. Answers to dialogs must be queued before the action
 * that raises them, and a pending count of zero afterwards proves that they were used.
 */
#include "ConsultasTestSupport.h"
#include "testsupport/PdfProbe.h"

#include "core/listings/FormL.h"
#include "core/printing/FormExportaArq.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/RadioGroup.h"
#include "products/FrameFormPrecoFiltros.h"
#include "sales_queries/FormConsultaPVCar.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The expected codes and totals in the tests are worked out from the rows SetUp adds to the base
// fixture, so a change to a value, weight, date or locality there has to be carried into them.
class FormConsultaPVCarTest : public ConsultasTest
{
protected:
    // Matches the route code written as a literal in SetUp's SQL; the two have to change together.
    static constexpr int RotaNorte = 2;
    static constexpr int LocNorte = 2;
    static constexpr int LocVila = 3; // on the fixture's route 1, beside its locality 1

    // Base setup goes first because the inserts below copy its locality 1 and client 20. The four
    // orders are then written before every test, outside the guard on route 2.
    void SetUp() override
    {
        ConsultasTest::SetUp();
        // The route stands for the whole block: if it exists, the localities, people, clients and
        // weights are taken as present too and are not inserted twice. A row added inside this
        // block therefore does not reach a database that already holds route 2.
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from rota where rotacod = 2"))) {
            ExecutaSQL(QStringLiteral("insert into rota (rotacod, rotades) values (2, 'ROTA "
                                      "NORTE')"));
            // Both localities copy the remaining columns of locality 1, so they differ from it
            // just by code, name and route. Locality 3 shares route 1, which gives that route two
            // localities to move between.
            ExecutaSQL(QStringLiteral(
                "insert into loc (loccod, locdes, loclpcod, locmuncod, locpraccod, locrotacod) "
                "select 2, 'NORTE', loclpcod, locmuncod, locpraccod, 2 from loc where loccod = 1 "
                "union all select 3, 'VILA', loclpcod, locmuncod, locpraccod, 1 from loc where "
                "loccod = 1"));
            ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parfan, parsit) values "
                                      "(21, 'CLIENTE NORTE', 'NORTE LTDA', 'A'), (22, 'CLIENTE "
                                      "VILA', 'VILA ME', 'A')"));
            // Clients 21 and 22 take their commercial settings from client 20 and differ in code
            // and locality, so a difference in the results comes from where they are.
            ExecutaSQL(QStringLiteral(
                "insert into cli (cliparcod, clilpcod, cliloccod, clircaparcod, clicontricms, "
                "cli_plano_pagamento, clitccod, clipz, clibloq, cli_usa_juros_desc, cli_pv_desc) "
                "select 21, clilpcod, 2, clircaparcod, clicontricms, cli_plano_pagamento, "
                "clitccod, clipz, clibloq, cli_usa_juros_desc, cli_pv_desc from cli where "
                "cliparcod = 20 union all select 22, clilpcod, 3, clircaparcod, clicontricms, "
                "cli_plano_pagamento, clitccod, clipz, clibloq, cli_usa_juros_desc, cli_pv_desc "
                "from cli where cliparcod = 20"));
            // Covers the whole table: packagings without a weight of their own here, such as 1002,
            // get 3. Order 700 then weighs 2 × 1.5 + 1 × 2 + 4 × 0.5 = 7.
            ExecutaSQL(QStringLiteral("update uve_base set uvepesobruto = case uvecod when 1001 "
                                      "then 1.5 when 1011 then 2 when 1021 then 0.5 else 3 end"));
        }
        // 700: client 20 (route 1, locality 1), three lines, attended 90, weight 7; 701: client
        // 22 (route 1, locality 3), attended 10, weight 1.5; 702: client 21 (route 2), attended
        // 5; 703: client 20, invoiced (status FT).
        PedidoCar(700, 20, "AA", 90, "2026-03-02 10:00");
        // The last two arguments are quantity and price: 2 × 10 + 1 × 30 + 4 × 10 gives the 90
        // passed as the attended value of order 700. PedidoCar stores that value separately, so
        // lines and header have to be kept in step by hand.
        Item(700, 1, TFixtureVendas::ProdutoST, 1001, 2, 10);
        Item(700, 2, TFixtureVendas::ProdutoSemGrupo, 1011, 1, 30);
        Item(700, 3, TFixtureVendas::ProdutoIPI, 1021, 4, 10);
        PedidoCar(701, 22, "AA", 10, "2026-03-05 10:00");
        Item(701, 1, TFixtureVendas::ProdutoST, 1001, 1, 10);
        PedidoCar(702, 21, "AA", 5, "2026-03-04 10:00");
        Item(702, 1, TFixtureVendas::ProdutoST, 1002, 1, 5);
        PedidoCar(703, 20, "FT", 40, "2026-03-03 10:00");
        Item(703, 1, TFixtureVendas::ProdutoST, 1001, 4, 10);
    }

    // Creates the order through the base fixture and then overwrites client, values and entry
    // time, because the date filter, the sort order and the totals depend on them.
    static void PedidoCar(int pvcod, int cliente, const char *sta, double atendido,
                          const char *lancamento)
    {
        Pedido(pvcod, OpnfVendaGC, 0, Empresa, QString::fromLatin1(sta));
        // Parameter :1 is used twice, so the ordered and the attended totals are equal in every
        // order made here; four values therefore fill five places.
        ExecutaSQL(QStringLiteral("update pv set pvcliparcod = :0, pvvltotal = :1, pvvltotalate "
                                  "= :1, pvcadhorario = cast(:2 as timestamp), pvnomecliente = "
                                  "null where pvcod = :3"),
                   VarArrayOf({cliente, atendido, QString::fromLatin1(lancamento), pvcod}));
    }

    // The form comes back shown but with nothing selected. Tests that need rows call Selecionar
    // themselves, and the tests of printing and exporting use this empty state first.
    std::unique_ptr<TFormConsultaPVCar> Abre()
    {
        auto tela = std::make_unique<TFormConsultaPVCar>();
        tela->Show();
        return tela;
    }

    // The codes of the rows, the dataset left on its first row.
    static QString Codigos(TQuery *q, const char *campo)
    {
        // A closed query gives the same empty text as an open one without rows. Codes are joined
        // in dataset order, so comparing the text checks the sorting as well as the content.
        QStringList codigos;
        if (q->Active()) {
            for (q->First(); !q->Eof(); q->Next())
                codigos << q->FieldByName(QLatin1String(campo)).AsString();
            // Walking the rows also moves the queries that depend on this one. Going back to the
            // first row leaves them on a known parent for the checks that follow.
            q->First();
        }
        return codigos.join(QLatin1Char(' '));
    }

    // The next message box must hold `texto`; answered OK.
    void Mensagem(const QString &texto)
    {
        // Only queues the answer, so it has to be called before the action that shows the message.
        // The text is matched as a part of the dialog's text, not as the whole of it.
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [texto](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().contains(texto)) << mens.DialogText().toStdString();
            return mrOk;
        });
    }

    static QString Totais(std::initializer_list<TEdit *> edits)
    {
        // The texts are joined with a bar because the formatted numbers contain commas themselves.
        QStringList t;
        for (TEdit *e : edits)
            t << e->Text();
        return t.join(QLatin1Char('|'));
    }

    static QString TextoPdf(const QString &arquivo, int pagina)
    {
        return PdfProbe::PageText(arquivo, pagina);
    }
};

} // namespace

// "&Selecionar": routes, the localities of the current route and the orders of the current
// locality, with the totals boxes; an order's value counts once whatever its lines.
TEST_F(FormConsultaPVCarTest, RotasLocalidadesPedidosETotais)
{
    auto tela = Abre();
    EXPECT_TRUE(tela->Caption().startsWith(QStringLiteral("Consulta Pedido de Venda Carregamento")))
        << tela->Caption().toStdString();
    // With this status preselected, invoiced order 703 stays out of the counts below although it
    // belongs to locality 1.
    EXPECT_EQ(tela->ComboStaPed->ItemIndex(), 1);
    EXPECT_TRUE(tela->CheckQData->Checked());
    // The button toggles: the first click opens the extra filters and the second restores the
    // initial height.
    EXPECT_EQ(tela->gbFiltros->Height(), 58);
    tela->bbMaisFiltros->Click();
    EXPECT_EQ(tela->gbFiltros->Height(), 226);
    tela->bbMaisFiltros->Click();
    EXPECT_EQ(tela->gbFiltros->Height(), 58);

    tela->Selecionar();
    // Codigos ends on route 1, which the totals below describe: 90 + 10 = 100 in value and 7 + 1.5
    // = 8.5 in weight. Adding the order value once per line would give 3 × 90 + 10 = 280 instead.
    EXPECT_EQ(Codigos(tela->QueryRota, "rotacod"), QStringLiteral("1 2"));
    // Route 1: orders 700 and 701, two clients, four lines.
    EXPECT_EQ(Totais({tela->EditRotaQtdPed, tela->EditRotaValor, tela->EditRotaPeso,
                      tela->EditRotaQtdCli, tela->EditRotaQtdItens}),
              QStringLiteral("2,00|100,00|8,50|2,00|4,00"));
    // Reading the codes leaves locality 1 current, so the locality totals and the order query that
    // follow belong to it and not to locality 3.
    EXPECT_EQ(Codigos(tela->QueryLoc, "loccod"), QStringLiteral("1 3"));
    // Locality 1: order 700 of three lines counted once.
    EXPECT_EQ(Totais({tela->EditLocQtdPed, tela->EditLocValor, tela->EditLocPeso,
                      tela->EditLocQtdCli, tela->EditLocQtdItens}),
              QStringLiteral("1,00|90,00|7,00|1,00|3,00"));
    EXPECT_EQ(Codigos(tela->QueryPV, "pvcod"), QStringLiteral("700"));
    EXPECT_EQ(tela->QueryPV->FieldByName(QStringLiteral("valor")).AsFloat(), 90);
    EXPECT_EQ(tela->QueryPV->FieldByName(QStringLiteral("qtde_itens")).AsInteger(), 3);
    EXPECT_EQ(tela->QueryPV->FieldByName(QStringLiteral("vendedor")).AsString(),
              QStringLiteral("VENDEDOR UM"));
    // No new selection is made: moving the locality cursor alone has to reload the orders.
    tela->QueryLoc->Next();
    EXPECT_EQ(Codigos(tela->QueryPV, "pvcod"), QStringLiteral("701"));
    // A move at the top has to pass through both lower levels, first to locality 2 and then to its
    // order 702.
    tela->QueryRota->Next();
    EXPECT_EQ(Codigos(tela->QueryLoc, "loccod"), QStringLiteral("2"));
    EXPECT_EQ(Codigos(tela->QueryPV, "pvcod"), QStringLiteral("702"));
    tela->QueryRota->First();

    tela->resize(1100, 680);
    // Handles the events left pending by the resize before the window is drawn into the picture.
    // The picture is saved beside the test program and is not compared with anything.
    QCoreApplication::processEvents();
    tela->grab().save(QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral("FormConsultaPVCar.png")));
}

// Each filter restricts the three statements as its condition says; the route only the routes
// and localities; typed text is bound, a code that is no whole number refused.
TEST_F(FormConsultaPVCarTest, Filtros)
{
    // Order 701 gets another status, a nickname with an apostrophe and a percent sign, and another
    // packaging state. The apostrophe is doubled because this text is an SQL literal.
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'CA', pv_apelido = 'JOÃO 50% D''AVILA', "
                              "pv_sta_emb = 'C' where pvcod = 701"));
    // The nickname differs from that of 701 in one character, X for the percent sign, so a percent
    // treated as a wildcard would wrongly find this order too.
    ExecutaSQL(QStringLiteral("update pv set pv_apelido = 'JOÃO 50X D''AVILA', pv_sta_emb = 'O' "
                              "where pvcod = 700"));
    // Each case changes a fresh filter and gives the expected codes as joined by Codigos. The
    // orders are asked for locality 1 whatever routes were found, so the two results can seem to
    // disagree.
    struct Caso
    {
        const char *nome;
        std::function<void(TFiltrosConsultaPVCar &)> ajusta;
        const char *rotas;
        const char *pedidosLoc1; // orders of locality 1
    };
    // An empty last value means no order in locality 1. Status CA, for example, finds route 1
    // through order 701, but that order is in locality 3. The route filter leaves the order
    // statement alone, so 700 is still expected with route 2.
    const Caso casos[] = {
        {"padrão: AA, qualquer data", [](TFiltrosConsultaPVCar &) {}, "1 2", "700"},
        {"Todos", [](TFiltrosConsultaPVCar &f) { f.StatusPedido = 0; }, "1 2", "700 703"},
        {"CA Crédito/Analisado", [](TFiltrosConsultaPVCar &f) { f.StatusPedido = 3; }, "1", ""},
        {"FT", [](TFiltrosConsultaPVCar &f) { f.StatusPedido = 6; }, "1", "703"},
        {"datas",
         [](TFiltrosConsultaPVCar &f) {
             // All statuses are let in so that the dates alone decide: 703 of 3 March and 702 of 4
             // March remain, 700 and 701 fall outside. Order 702 was entered at 10:00 on the last
             // day, so that day has to count beyond midnight.
             f.StatusPedido = 0;
             f.QualquerData = false;
             f.DataInicial = QDate(2026, 3, 3);
             f.DataFinal = QDate(2026, 3, 4);
         },
         "1 2", "703"},
        {"cliente", [](TFiltrosConsultaPVCar &f) { f.Cliente = QStringLiteral("21"); }, "2", ""},
        {"rota: rotas e localidades",
         [](TFiltrosConsultaPVCar &f) { f.Rota = QStringLiteral("2"); }, "2", "700"},
        {"valor >= 50", [](TFiltrosConsultaPVCar &f) { f.Valor1 = QStringLiteral("50"); }, "1",
         "700"},
        {"entre sem o primeiro",
         [](TFiltrosConsultaPVCar &f) {
             // Only the upper bound is filled in, and the missing lower one must not exclude
             // anything: 702 with 5 passes, 700 with 90 does not. Order 701 with 10 is already out
             // by its status.
             f.ItemValor = 2;
             f.Valor2 = QStringLiteral("20");
         },
         "2", ""},
        {"apelido com aspa e %",
         [](TFiltrosConsultaPVCar &f) {
             // The status is opened because 701 is no longer AA. The typed text starts in the
             // middle of the nickname, so the match is on a part of it; the route is found while
             // locality 1 has no such order.
             f.StatusPedido = 0;
             f.Apelido = QStringLiteral("50% D'AV");
         },
         "1", ""},
        {"embalagem original", [](TFiltrosConsultaPVCar &f) { f.StatusEmbalagem = 1; }, "1", "700"},
        {"produto e embalagem",
         [](TFiltrosConsultaPVCar &f) {
             // Route 2 is expected although its order 702 sells the product in packaging 1002: the
             // packaging narrows the orders, not the routes.
             f.StatusPedido = 0;
             f.Produto = QStringLiteral("100");
             f.Embalagem = QStringLiteral("1001");
         },
         "1 2", "700 703"},
        {"produto em outra embalagem",
         [](TFiltrosConsultaPVCar &f) {
             // Order 700 has the product in packaging 1001, so locality 1 comes out empty while
             // both routes stay listed.
             f.Produto = QStringLiteral("100");
             f.Embalagem = QStringLiteral("1002");
         },
         "1 2", ""},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        TFiltrosConsultaPVCar f;
        // The expected codes are written in ascending order, so the direction is fixed before the
        // case makes its own changes.
        f.Crescente = true;
        caso.ajusta(f);
        TSQLParametrizado rotas, pedidos;
        // The builder delivers the SQL text and its parameter values together; the query receives
        // the text first, then the values, and is opened last.
        MontaSQLRotasPVCar(f, Empresa, rotas);
        TQuery q(&dbvux());
        q.SQL().SetText(rotas.Texto());
        rotas.AtribuiParametros(q);
        q.Open();
        EXPECT_EQ(Codigos(&q, "rotacod"), QLatin1String(caso.rotas));
        MontaSQLPedidosPVCar(f, Empresa, pedidos);
        TQuery p(&dbvux());
        p.SQL().SetText(pedidos.Texto());
        pedidos.AtribuiParametros(p);
        // The current locality is not part of the filter, so it has to be supplied separately
        // before the query is opened.
        p.ParamByName(QStringLiteral("locatual")).SetValue(1);
        p.Open();
        EXPECT_EQ(Codigos(&p, "pvcod"), QLatin1String(caso.pedidosLoc1));
    }
    // The nickname's own "%" is literal: "50X" is not found by "50%".
    TFiltrosConsultaPVCar f;
    // Order 701 now has status CA, and the default status would hide the very order that is
    // searched for.
    f.StatusPedido = 0;
    f.Apelido = QStringLiteral("JOÃO 50%");
    TSQLParametrizado loc;
    MontaSQLLocalidadesPVCar(f, Empresa, loc);
    TQuery q(&dbvux());
    q.SQL().SetText(loc.Texto());
    loc.AtribuiParametros(q);
    // The locality statement needs its parent route in the same way; route 1 contains both
    // nicknames, in localities 1 and 3.
    q.ParamByName(QStringLiteral("rotaatual")).SetValue(1);
    q.Open();
    EXPECT_EQ(Codigos(&q, "loccod"), QStringLiteral("3"));

    // The refusal is expected while the statement is being built, before any query runs, and the
    // message repeats the typed text.
    f.Rca = QStringLiteral("12a");
    try {
        MontaSQLRotasPVCar(f, Empresa, loc);
        // Reached only when no exception came; without it a code that was accepted would let the
        // test pass.
        ADD_FAILURE() << "aceito";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Código inválido: 12a"));
    }
}

// Every sort item runs, ascending and descending; the invoice dates put the orders without a
// live invoice last.
TEST_F(FormConsultaPVCarTest, CadaOrdemExecuta)
{
    // Gives locality 1 a second AA order. Its code is higher than that of 700 but its entry date
    // is one day earlier, so sorting by code and sorting by date give opposite results.
    PedidoCar(704, 20, "AA", 20, "2026-03-01 10:00");
    Item(704, 1, TFixtureVendas::ProdutoST, 1001, 1, 20);
    // Only 704 gets an invoice, which leaves 700 without invoice dates for the sort items that use
    // them.
    Nota(7301, OpnfVendaGC, 0, 704);
    ExecutaSQL(QStringLiteral("update nf set nfdtemi = '2026-03-09', nfdtsai = '2026-03-09' "
                              "where nfcod = 7301"));
    auto tela = Abre();
    // The loop follows the combo's own item count, so a sort item added later is run here without
    // changing the test.
    for (int item = 0; item < tela->ComboBox1->Items().Count(); ++item)
        for (bool crescente : {true, false}) {
            SCOPED_TRACE(item);
            SCOPED_TRACE(crescente);
            tela->ComboBox1->SetItemIndex(item);
            tela->cbCrescente->SetChecked(crescente);
            tela->Selecionar();
            const QString pedidos = Codigos(tela->QueryPV, "pvcod");
            // Splitting an empty text still gives one element, so a selection without rows fails
            // this check as well.
            EXPECT_EQ(pedidos.split(QLatin1Char(' ')).size(), 2) << pedidos.toStdString();
            // This item turns round with the direction: ascending puts 704 of 1 March before 700
            // of 2 March.
            if (item == 0) {
                EXPECT_EQ(pedidos,
                          crescente ? QStringLiteral("704 700") : QStringLiteral("700 704"));
            }
            // The order is the same in both directions. PostgreSQL by default places nulls first
            // when descending, so the missing dates of 700 have to be sent to the end on purpose.
            if (item == 1 || item == 2) {
                EXPECT_EQ(pedidos, QStringLiteral("704 700"));
            }
        }
}

// Leaving the product edit: one sold packaging fills it silently, several open their listing;
// an empty code clears both.
TEST_F(FormConsultaPVCarTest, ProdutoEEmbalagem)
{
    auto tela = Abre();
    tela->EditProCod->SetText(QString::number(TFixtureVendas::ProdutoSemGrupo));
    // The exit handler is called directly, since setting the text does not move the focus.
    tela->EditProCodExit();
    EXPECT_EQ(tela->EditUveCod->Text(), QStringLiteral("1011"));
    EXPECT_TRUE(tela->EditProDes->Text().endsWith(QStringLiteral(" UNIDADE")))
        << tela->EditProDes->Text().toStdString();
    EXPECT_EQ(dialogs.Records().size(), 0);

    // Changing the product code must clear the old packaging at once, before the exit handler
    // runs; otherwise 1011 would remain beside a product it does not belong to.
    tela->EditProCod->SetText(QString::number(TFixtureVendas::ProdutoST));
    EXPECT_TRUE(tela->EditUveCod->Text().isEmpty());
    int linhas = 0;
    // Plays the user inside the listing: it notes the row count, moves to packaging 1002 and
    // double-clicks the grid. The double click makes the choice, so no modal result is returned.
    // The count is checked after the form has closed.
    dialogs.AnswerForm(QStringLiteral("TFormL"), [&](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL &>(form);
        linhas = d.QueryLoc->RecordCount();
        d.QueryLoc->Locate(QStringLiteral("Embalagem"), Variant(1002));
        d.DBGridBDblClick(d.DBGridB);
        return mrNone;
    });
    tela->EditProCodExit();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(linhas, 3);
    EXPECT_EQ(tela->EditUveCod->Text(), QStringLiteral("1002"));
    EXPECT_TRUE(tela->EditProDes->Text().endsWith(QStringLiteral("FARDO 6")))
        << tela->EditProDes->Text().toStdString();
    // With the packaging set, leaving again only reads the description.
    tela->EditProCodExit();
    EXPECT_TRUE(tela->EditProDes->Text().endsWith(QStringLiteral("FARDO 6")));
    tela->Selecionar();
    // Order 702 is the one AA order with a line in packaging 1002, and it lies on route 2, so the
    // cursor has to go there before the orders are read.
    tela->QueryRota->Locate(QStringLiteral("rotacod"), Variant(RotaNorte));
    EXPECT_EQ(Codigos(tela->QueryPV, "pvcod"), QStringLiteral("702"));

    tela->EditProCod->SetText(QString());
    tela->EditProCodExit();
    EXPECT_TRUE(tela->EditUveCod->Text().isEmpty());
    EXPECT_TRUE(tela->EditProDes->Text().isEmpty());

    // Sold in no packaging: the product's description alone, no listing.
    ExecutaSQL(QStringLiteral("update uve_base set uvedispven = 'N' where uvecod = 1021"));
    tela->EditProCod->SetText(QString::number(TFixtureVendas::ProdutoIPI));
    tela->EditProCodExit();
    // Put back straight after the call: the flag is stored in the database, and this fixture's
    // SetUp rewrites the weights but not this column.
    ExecutaSQL(QStringLiteral("update uve_base set uvedispven = 'S' where uvecod = 1021"));
    EXPECT_TRUE(tela->EditUveCod->Text().isEmpty());
    EXPECT_FALSE(tela->EditProDes->Text().isEmpty());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The route listing: nothing to print says so; 45 orders of one locality put 30 on the first
// page; routes, localities, orders, subtotals and totals read back from the PDF.
TEST_F(FormConsultaPVCarTest, ListagemDeRotas)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    auto tela = Abre();
    // Nothing has been selected yet, so printing must end in this message.
    Mensagem(QStringLiteral("Nestas condições não há o que ser impresso."));
    tela->Imprimir();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    // Adds orders 801 to 844 for client 20, one minute apart and worth 10 each. With order 700
    // that makes 45 in locality 1, enough to spill on to a second page.
    ExecutaSQL(
        QStringLiteral(
            "insert into pv (pvempparcod, pvcod, pvsta, pvopnfcod, pvcliparcod, pvrcaparcod, "
            "pvplpgcod, pvtccod, pvcanal, pvvlfrete, pvvltotal, pvvltotalate, pvcadhorario) select "
            "1, "
            "800 + i, 'AA', :0, 20, 10, 2, 1, 'TL', 0, 10, 10, timestamp '2026-03-10 08:00' + i * "
            "interval '1 minute' from generate_series(1, 44) i"),
        OpnfVendaGC);
    // One line for each new order: 2 × 5 = 10 matches its header value, and two units of packaging
    // 1001 weigh 2 × 1.5 = 3.
    ExecutaSQL(QStringLiteral(
        "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvemult, "
        "pviqtde, pviqtdeate, pviqtdeatecar, pvivltab, pvivlven, pvivltotal, pvivv) select 1, "
        "800 + i, 1, 100, 1001, 1, 2, 2, 2, 5, 5, 10, 5 from generate_series(1, 44) i"));
    tela->Selecionar();
    const QString arquivo = pasta.filePath(QStringLiteral("rotas.pdf"));
    // Sends the report straight to the named file, so that its text can be read back page by page.
    tela->RvConsRota.DefaultDestination = TRvDestination::File;
    tela->RvConsRota.OutputFileName = arquivo;
    tela->Imprimir();
    ASSERT_TRUE(QFileInfo::exists(arquivo));
    // Printing walks through the routes; the screen must be back on the first one afterwards.
    EXPECT_EQ(tela->QueryRota->FieldByName(QStringLiteral("rotacod")).AsInteger(), 1);

    const QString pagina1 = TextoPdf(arquivo, 1);
    const QString pagina2 = TextoPdf(arquivo, 2);
    // Counts the printed lines that carry the name of client 20, one for each of his orders. Order
    // 701 belongs to another client and is not counted, so the two pages add up to 45.
    auto pedidos = [](const QString &texto) {
        int n = 0;
        for (const QString &linha : texto.split(QLatin1Char('\n')))
            if (linha.contains(QStringLiteral("CLIENTE UM")))
                ++n;
        return n;
    };
    EXPECT_EQ(pedidos(pagina1), 30) << pagina1.toStdString();
    EXPECT_EQ(pedidos(pagina2), 15) << pagina2.toStdString();
    EXPECT_TRUE(pagina1.contains(QStringLiteral("ROTA: ROTA CENTRO-1")));
    EXPECT_TRUE(pagina1.contains(QStringLiteral("LOCALIDADE: CENTRO-1")));
    EXPECT_TRUE(pagina1.contains(QStringLiteral("Razão Social")));
    EXPECT_TRUE(pagina1.contains(QStringLiteral("700")));
    EXPECT_TRUE(pagina1.contains(QStringLiteral("02/03/2026")));
    // Locality 1: 90 + 44 × 10 = 530; weight 7 + 44 × 3 = 139.
    EXPECT_TRUE(pagina2.contains(
        QRegularExpression(QStringLiteral("Subtotal Localidade:\\s+530,00\\s+139,00"))))
        << pagina2.toStdString();
    EXPECT_TRUE(pagina2.contains(QStringLiteral("LOCALIDADE: VILA-3")));
    // The route total adds the second locality: 530 + 10 = 540.
    EXPECT_TRUE(pagina2.contains(QRegularExpression(QStringLiteral("Total Rota:\\s+540,00"))));
    EXPECT_TRUE(pagina2.contains(QStringLiteral("ROTA: ROTA NORTE-2")));
}

// "Exportar": the orders of the current locality to a file on the desktop named after the
// server's time; nothing to export says so. The title click searches the routes.
TEST_F(FormConsultaPVCarTest, ExportarEBuscaDeRota)
{
    // Stands in for the user's home folder, so the export's desktop file is written and looked for
    // under it. It has to exist before the export runs.
    TCasaTemporaria casa;
    ASSERT_TRUE(casa.Valida());

    auto tela = Abre();
    Mensagem(QStringLiteral("Não há o que ser Exportado!"));
    tela->Exportar();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    tela->Selecionar();
    // Two answers are queued in the order in which the dialogs appear: the choice of format, then
    // the closing message.
    dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
        auto &f = dynamic_cast<TFormExportaArq &>(form);
        f.RadioGroup1->SetItemIndex(1);
        f.bbSelAb->Click();
        return mrNone;
    });
    Mensagem(QStringLiteral("Exportação Concluída!"));
    tela->Exportar();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    const QStringList arquivos =
        QDir(casa.Caminho(QStringLiteral("Desktop")))
            .entryList({QStringLiteral("Consulta de Pedidos *.txt")}, QDir::Files);
    // Must stop the test when it fails, because the checks below use the first entry of the list.
    ASSERT_EQ(arquivos.size(), 1);
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^Consulta de Pedidos \\d\\d-\\d\\d-\\d{4} \\d{6}\\.txt$"))
                    .match(arquivos[0])
                    .hasMatch())
        << arquivos[0].toStdString();
    QFile exportado(QDir(casa.Caminho(QStringLiteral("Desktop"))).filePath(arquivos[0]));
    ASSERT_TRUE(exportado.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(exportado.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("700"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("CLIENTE UM")));

    TColumn *rotades = tela->DBGrid2->Columns()[1];
    // The typed text is lower case and only part of the name, yet it has to find ROTA NORTE. It is
    // queued first because the title click opens the input box.
    dialogs.AnswerInput(QStringLiteral("rota n"));
    tela->DBGrid2->OnTitleClick(rotades);
    EXPECT_EQ(tela->QueryRota->FieldByName(QStringLiteral("rotacod")).AsInteger(), RotaNorte);
    // No route contains this text, so the search has to end in the message queued next.
    dialogs.AnswerInput(QStringLiteral("SUL"));
    Mensagem(QStringLiteral("NF não encontrada."));
    tela->DBGrid2->OnTitleClick(rotades);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
