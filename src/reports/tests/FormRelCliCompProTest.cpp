// "Vendas Geral" driven as a user: the statements behind the two printouts on a small sales
// fixture (sales, a cancelled one, a bonus, a work copy, a sale on the last evening of the
// period), both projects drawn to PDF, and the two exports read back from the Desktop.
#include "reports/FormRelCliCompPro.h"
#include "core/printing/FormExportaArq.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/ToolBar.h"
#include "reports/FormRelCliQtdeAnimais.h"
#include "reports/tests/ProjetoPlanoTestSupport.h"
#include "testsupport/ImagemTela.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QFile>

namespace {

constexpr int ClienteGama = 7503; // buys nothing

class FormRelCliCompProTest : public ProjetoPlanoTest
{
protected:
    // Runs once for the suite. Invoice 750001 serves as the mark that the fixture is already
    // there: the invoice inserts have no "on conflict" clause, so they are not meant to be
    // repeated on the same database.
    static void SetUpTestSuite()
    {
        ProjetoPlanoTest::SetUpTestSuite();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from nf where nfcod = 750001")))
            return;
        // Rows that others refer to come first: types before operations, people before clients,
        // products before their units and suppliers. Clients 7101 and 7102 are only updated, so
        // they must exist by now. Client 7503 gets the largest herd, 500, so its absence from the
        // herd report can only come from having no sale.
        for (const char *sql : {
                 "insert into topnf (topnfcod, topnfdes) values ('VE', 'VENDA'), ('BO', "
                 "'BONIFICACAO') on conflict do nothing",
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (7501, "
                 "'VENDA CP', 'S', 'VE'), (7502, 'BONIF CP', 'S', 'BO') on conflict do nothing",
                 "insert into par (parcod, pardes, parcnpjcpf) values (7520, 'FORN ZETA', "
                 "'11444777000161'), (7521, 'FORN ALFA', '04252011000110'), (7503, 'CLIENTE "
                 "GAMA', '15350946056') on conflict do nothing",
                 "insert into cli (cliparcod) values (7503) on conflict do nothing",
                 "update cli set cli_cabecas_gado = 120, clircaparcod = 7110 where cliparcod = "
                 "7101",
                 "update cli set cli_cabecas_gado = 40 where cliparcod = 7102",
                 "update cli set cli_cabecas_gado = 500 where cliparcod = 7503",
                 "insert into pro (procod, prodes) values (7501, 'MILHO'), (7502, 'RACAO') on "
                 "conflict do nothing",
                 "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) "
                 "values (75011, 7501, 'P', 'SC 60KG', 'SC', 1), (75021, 7502, 'P', 'SC 25KG', "
                 "'SC', 1) on conflict do nothing",
                 // Milho: principal supplier Zeta though Alfa comes first by name.
                 "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo) values (7100, "
                 "7521, 7501, 'A'), (7100, 7520, 7501, 'P'), (7100, 7521, 7502, 'A') on conflict "
                 "do nothing",
             })
            ExecutaSQL(QString::fromUtf8(sql));
        struct I
        {
            // An invoice line: product and unit.
            int Pro, Uve;
            // Qt includes the bonus, so 10 with a bonus of 2 counts as 8 sold. Vl is the value of
            // the whole line, not a unit price.
            double Qt, Bon, Vl;
        };
        struct N
        {
            // A negative Cod makes the invoice a work copy. Num is the printed number and may
            // repeat in another series.
            int Cod, Num, Op, Cli;
            const char *Sta;
            QDateTime Emi;
            QList<I> Itens;
        };
        // In March only 750001 and 750002 count. 750003 is cancelled, 750004 uses the bonus
        // operation and -750005 is a work copy; their values 9999, 777 and 5555 are unlike any
        // valid figure, so one that slips in is easy to spot. The April invoices serve the "any
        // date" case and the herd report.
        const N notas[] = {
            {750001,
             1,
             7501,
             ClienteAlfa,
             "FT",
             QDateTime(QDate(2025, 3, 5), QTime(10, 0)),
             {{7501, 75011, 10, 2, 400}, {7502, 75021, 5, 0, 100}}},
            // The last evening of the period.
            {750002,
             2,
             7501,
             ClienteBeta,
             "FT",
             QDateTime(QDate(2025, 3, 31), QTime(18, 0)),
             {{7501, 75011, 3, 0, 120}}},
            {750003,
             3,
             7501,
             ClienteAlfa,
             "EX",
             QDateTime(QDate(2025, 3, 10), QTime(9, 0)),
             {{7501, 75011, 100, 0, 9999}}},
            {750004,
             4,
             7502,
             ClienteBeta,
             "FT",
             QDateTime(QDate(2025, 3, 12), QTime(9, 0)),
             {{7502, 75021, 7, 0, 777}}},
            {-750005,
             0,
             7501,
             ClienteAlfa,
             "FT",
             QDateTime(QDate(2025, 3, 15), QTime(9, 0)),
             {{7501, 75011, 50, 0, 5555}}},
            {750006,
             6,
             7501,
             ClienteAlfa,
             "FT",
             QDateTime(QDate(2025, 4, 2), QTime(9, 0)),
             {{7502, 75021, 1, 0, 20}}},
            // Beta's number 2 again, in series 2; Alfa's highest number, cancelled.
            {750007,
             2,
             7501,
             ClienteBeta,
             "FT",
             QDateTime(QDate(2025, 4, 20), QTime(9, 0)),
             {{7502, 75021, 2, 0, 50}}},
            {750008,
             8,
             7501,
             ClienteAlfa,
             "EX",
             QDateTime(QDate(2025, 4, 25), QTime(9, 0)),
             {{7502, 75021, 1, 0, 10}}},
        };
        for (const N &n : notas) {
            // The invoice value is the sum of its lines, so header and items agree: 750001 gets
            // 400 + 100 = 500.
            double total = 0;
            for (const I &i : n.Itens)
                total += i.Vl;
            // All invoices go to company 7100 and series 1, except 750007, which takes series 2 so
            // that Beta can have number 2 twice.
            ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, "
                                      "nfserie, nfopnfcod, nfsta, nfdtemi, nfvl) values (:0, "
                                      "7100, :1, :2, :3, :4, :5, :6, :7)"),
                       VarArrayOf({n.Cod, n.Cli, n.Num, n.Cod == 750007 ? "2" : "1", n.Op,
                                   QString::fromLatin1(n.Sta), n.Emi, total}));
            // Item numbers start again at 1 for each invoice.
            int seq = 0;
            for (const I &i : n.Itens)
                ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, "
                                          "nfiuvecod, nfiqtde, nfi_qtde_bon, nfiuvemult, nfivl) "
                                          "values (:0, :1, :2, :3, :4, :5, 1, :6)"),
                           VarArrayOf({n.Cod, ++seq, i.Pro, i.Uve, i.Qt, i.Bon, i.Vl}));
        }
    }

    // The print projects are registered before any test clicks print, and the screen is created
    // only after the base fixture is ready.
    void SetUp() override
    {
        ProjetoPlanoTest::SetUp();
        RegistrarProjetosCliCompPro();
        RegistrarProjetoCliQtdeAnimais();
        tela = new TFrmRelCliCompPro;
        Marco();
    }
    void TearDown() override
    {
        // The screen goes before the base fixture is taken down. A test may already have replaced
        // it; the pointer follows the current one.
        delete tela.data();
        ProjetoPlanoTest::TearDown();
    }

    // Sets the period on the current screen only, so it has to be called again after each new
    // screen. The end is given as a plain date, yet Beta's invoice of the 31st at 18:00 is
    // expected inside it.
    void Marco()
    {
        tela->Dti->SetDate(QDate(2025, 3, 1));
        tela->Dtf->SetDate(QDate(2025, 3, 31));
    }

    // The rows of a statement of the screen on its current filters.
    std::string Linhas(const QString &sql, const QStringList &campos, const Variant &mestre = {})
    {
        TQuery q(&dbvux());
        // Reads the controls again on each call, so the rows answer to what the screen shows now.
        // It must come before the statement is opened.
        tela->MontaFiltros();
        // The master value is the code of the client or product whose details are wanted; it stays
        // empty for the main statements.
        tela->AbreConsulta(&q, sql, mestre);
        QStringList linhas;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList l;
            for (const QString &c : campos) {
                TField &f = q.FieldByName(c);
                // Fractional fields are written with two decimals and a point, so the expected
                // texts do not hang on the regional settings or on the column's scale. Nulls keep
                // their own text form.
                const bool fracao =
                    f.DataType() == ftFloat || f.DataType() == ftBCD || f.DataType() == ftCurrency;
                l << (fracao && !f.IsNull() ? QString::number(f.AsFloat(), 'f', 2) : f.AsString());
            }
            linhas << l.join(u'|');
        }
        return linhas.join(u'\n').toStdString();
    }

    // Clears itself when the screen is deleted, so deleting through it twice does no harm.
    QPointer<TFrmRelCliCompPro> tela;
};

// The order here is the order of the columns in the expected "a|b|c" texts.
const QStringList CamposCli{"codigo", "nome", "cabecas_gado", "vendedor", "qtde", "valor"};
const QStringList CamposPro{"cod", "produto", "fornecedor", "qtde", "valor"};

// Sales only ("VE", not "EX", no work copy); the last evening of the period counts; "Qualquer
// Data" adds no date condition; the bonus quantity is left out; each filter narrows.
TEST_F(FormRelCliCompProTest, ClientesEProdutosDasVendas)
{
    struct Caso
    {
        const char *Nome;
        // Changes one filter on a fresh screen already set to March.
        std::function<void(TFrmRelCliCompPro *)> Faz;
        QStringList Clientes, Produtos;
    };
    // Alfa: (10 - 2) + 5 = 13 units and 400 + 100 = 500.
    const QStringList alfaMarco{"7101|CLIENTE ALFA|120|VENDEDOR UM|13.00|500.00"};
    // Beta has no salesperson, hence the empty column between the two bars.
    const QStringList betaMarco{"7102|CLIENTE BETA|40||3.00|120.00"};
    // With any date, 750006 adds 1 unit and 20 to Alfa, and 750007 adds 2 and 50 to Beta, so Racao
    // reaches 5 + 1 + 2 = 8 units and 170; cancelled 750008 stays out. Filtering by supplier 7520
    // keeps only Milho, whose main supplier it is, so Alfa falls to 8 units and 400.
    const Caso casos[] = {
        {"março",
         [](TFrmRelCliCompPro *) {},
         alfaMarco + betaMarco,
         {"7501|MILHO SC 60KG|FORN ZETA|11.00|520.00", "7502|RACAO SC 25KG|FORN ALFA|5.00|100.00"}},
        {"qualquer data",
         [](TFrmRelCliCompPro *t) { t->CheckQualquerData->SetChecked(true); },
         {"7101|CLIENTE ALFA|120|VENDEDOR UM|14.00|520.00", "7102|CLIENTE BETA|40||5.00|170.00"},
         {"7501|MILHO SC 60KG|FORN ZETA|11.00|520.00", "7502|RACAO SC 25KG|FORN ALFA|8.00|170.00"}},
        {"cliente",
         [](TFrmRelCliCompPro *t) { t->EditCli->SetText(QStringLiteral("7102")); },
         betaMarco,
         {"7501|MILHO SC 60KG|FORN ZETA|3.00|120.00"}},
        {"produto",
         [](TFrmRelCliCompPro *t) { t->EditPro->SetText(QStringLiteral("7502")); },
         {"7101|CLIENTE ALFA|120|VENDEDOR UM|5.00|100.00"},
         {"7502|RACAO SC 25KG|FORN ALFA|5.00|100.00"}},
        {"fornecedor",
         [](TFrmRelCliCompPro *t) { t->EditForCod->SetText(QStringLiteral("7520")); },
         QStringList{"7101|CLIENTE ALFA|120|VENDEDOR UM|8.00|400.00"} + betaMarco,
         {"7501|MILHO SC 60KG|FORN ZETA|11.00|520.00"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nome);
        // A new screen for each case, so that no filter is left over from the one before.
        delete tela.data();
        tela = new TFrmRelCliCompPro;
        Marco();
        c.Faz(tela);
        // The statement text is built as an argument, before Linhas gets to its own MontaFiltros,
        // so the filters have to be prepared here first.
        tela->MontaFiltros();
        // The client statement comes without an order of its own; sorting by name makes the
        // comparison stable.
        EXPECT_EQ(Linhas(tela->SQLClientes() + QStringLiteral(" order by nome"), CamposCli),
                  c.Clientes.join(u'\n').toStdString());
        EXPECT_EQ(Linhas(tela->SQLProdutos(false), CamposPro),
                  c.Produtos.join(u'\n').toStdString());
    }
    // The details follow the master row: a client's products, a product's clients.
    delete tela.data();
    tela = new TFrmRelCliCompPro;
    Marco();
    tela->MontaFiltros();
    // The flag asks for the products of one master client. The rows add up to Alfa's line in the
    // March case: 8 + 5 = 13 and 400 + 100 = 500.
    EXPECT_EQ(Linhas(tela->SQLProdutos(true), CamposPro, 7101),
              "7501|MILHO SC 60KG|FORN ZETA|8.00|400.00\n"
              "7502|RACAO SC 25KG|FORN ALFA|5.00|100.00");
    // The other direction: 8 + 3 = 11 units and 400 + 120 = 520 match Milho's line in the March
    // case.
    EXPECT_EQ(Linhas(tela->SQLClientesDoProduto(), CamposCli, 7501),
              "7101|CLIENTE ALFA|120|VENDEDOR UM|8.00|400.00\n"
              "7102|CLIENTE BETA|40||3.00|120.00");
}

// "CliXPro.RAV": each client with its products, the final figures those of the rows listed;
// "ProXCli.RAV" with no type chosen: each product with its clients.
TEST_F(FormRelCliCompProTest, ImprimeClientesXProdutosEProdutosXClientes)
{
    tela->RadioGroup1->SetItemIndex(0);
    Clica(tela->BotaoImprimir);
    GuardaImagemTela(*tela, QStringLiteral("FrmRelCliCompPro"));
    const QString clientes = TextoImpresso(QStringLiteral("CliXPro"));
    // The closing figures add both clients: 13 + 3 = 16 units and 500 + 120 = 620.
    for (const char *t :
         {"CLIENTES X PRODUTOS", "7101 - CLIENTE ALFA", "VENDEDOR UM", "7501 - MILHO SC 60KG",
          "FORN ZETA", "7102 - CLIENTE BETA", "Total Geral", "16", "620"})
        EXPECT_TRUE(clientes.contains(QString::fromUtf8(t))) << t << "\n" << clientes.toStdString();
    EXPECT_TRUE(clientes.contains(DataExtensoEmpresaRave()));
    // The values of the cancelled invoice, the work copy and the bonus, and the client that bought
    // nothing.
    for (const char *t : {"9999", "5555", "777", "GAMA"})
        EXPECT_FALSE(clientes.contains(QString::fromUtf8(t))) << t;
    // In March only Alfa bought Racao, so it has to be printed before Beta's block begins.
    EXPECT_LT(clientes.indexOf(QStringLiteral("RACAO SC 25KG")),
              clientes.indexOf(QStringLiteral("CLIENTE BETA")));

    // No type chosen is a valid state and leads to the products-by-client printout.
    tela->RadioGroup1->SetItemIndex(-1);
    Clica(tela->BotaoImprimir);
    const QString produtos = TextoImpresso(QStringLiteral("ProXCli"));
    EXPECT_TRUE(produtos.contains(QStringLiteral("PRODUTOS X CLIENTES")));
    const int milho = produtos.indexOf(QStringLiteral("7501 - MILHO SC 60KG"));
    const int racao = produtos.indexOf(QStringLiteral("7502 - RACAO SC 25KG"));
    // Both positions must be real and in this order, as the text is cut between them below.
    ASSERT_GE(milho, 0);
    ASSERT_GT(racao, milho);
    // Milho's two clients under it, Racao's one under it.
    const QString blocoMilho = produtos.mid(milho, racao - milho);
    EXPECT_TRUE(blocoMilho.contains(QStringLiteral("CLIENTE ALFA")));
    EXPECT_TRUE(blocoMilho.contains(QStringLiteral("CLIENTE BETA")));
    // Beta bought Racao only in April, outside the period.
    EXPECT_FALSE(produtos.mid(racao).contains(QStringLiteral("CLIENTE BETA")));
    // Printing must not select a type on the user's behalf.
    EXPECT_EQ(tela->RadioGroup1->ItemIndex(), -1);
}

// A code that is not a whole number refuses the command.
TEST_F(FormRelCliCompProTest, CodigoInvalidoRecusado)
{
    tela->RadioGroup1->SetItemIndex(0);
    // Starts with digits on purpose: reading only the leading number would accept it as 71.
    tela->EditCli->SetText(QStringLiteral("71 or 1=1"));
    dialogs.Answer(mrOk, QStringLiteral("Código inválido: 71 or 1=1."));
    Clica(tela->BotaoImprimir);
    // No answer left over means the refusal was actually shown.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The exports: the clients that bought (every product line per client), the products a
// client bought even with a product filled; the message only when a file was written.
TEST_F(FormRelCliCompProTest, ExportaParaODesktop)
{
    TAreaDeTrabalhoTeste desktop;
    // Queues the answers for one export, so it must be called before the click. The inner function
    // runs later, when the format form opens, and therefore keeps its own copy of ok.
    const auto exporta = [this](bool ok) {
        dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [ok](TForm &form) {
            auto &e = dynamic_cast<TFormExportaArq &>(form);
            // Item 1 is the choice that leads to the .txt file read back below.
            e.RadioGroup1->SetItemIndex(1);
            (ok ? e.bbSelAb : e.BitBtn1)->Click();
            return mrNone;
        });
        // The text file's own word.
        if (ok)
            RespondeMensagemContendo(dialogs, QStringLiteral("Arquivo gerado: "));
    };
    const auto le = [](const QString &arquivo) {
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
        return QString::fromUtf8(f.readAll());
    };

    // The name is compared to the letter, double space included. It has no extension; the text
    // export adds ".txt".
    const QString clientes = desktop.Arquivo(
        QStringLiteral("Clientes que compraram  no periodo 01-03-2025 e 31-03-2025"));
    EXPECT_EQ(tela->ArquivoExportaClientes(), clientes);
    // The cancelled export goes first, while no earlier export can have left a file behind.
    exporta(false);
    Clica(tela->BotaoExportar);
    EXPECT_FALSE(QFile::exists(clientes + QStringLiteral(".txt")));
    exporta(true);
    RespondeMensagemContendo(dialogs, QStringLiteral("Exportação concluída.\r\n Arquivo: ") +
                                          clientes + QStringLiteral(" gerado no Desktop"));
    Clica(tela->BotaoExportar);
    // One line precedes the three rows: two products for Alfa and one for Beta. Empty parts are
    // skipped so the final line break does not count as a line.
    const QStringList linhas =
        le(clientes + QStringLiteral(".txt")).split(QStringLiteral("\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 4) << linhas.join(u'\n').toStdString();
    EXPECT_TRUE(linhas[1].contains(QStringLiteral("CLIENTE ALFA")) &&
                linhas[1].contains(QStringLiteral("MILHO")));
    EXPECT_TRUE(linhas[2].contains(QStringLiteral("CLIENTE ALFA")) &&
                linhas[2].contains(QStringLiteral("RACAO")));
    EXPECT_TRUE(linhas[3].contains(QStringLiteral("CLIENTE BETA")) &&
                linhas[3].contains(QStringLiteral("MILHO")));

    // A filled client turns the export into the list of that client's products. The description is
    // set by hand because the file name is made from it.
    tela->EditCli->SetText(QStringLiteral("7101"));
    tela->EditCliDes->SetText(QStringLiteral("CLIENTE ALFA"));
    tela->EditPro->SetText(QStringLiteral("7501"));
    const QString produtos = desktop.Arquivo(
        QStringLiteral("Produtos  que CLIENTE ALFA comprou no periodo 01-03-2025 e 31-03-2025"));
    exporta(true);
    RespondeMensagemContendo(dialogs, produtos + QStringLiteral(" gerado no Desktop"));
    Clica(tela->BotaoExportar);
    const QString texto = le(produtos + QStringLiteral(".txt"));
    EXPECT_TRUE(texto.contains(QStringLiteral("MILHO SC 60KG")));
    // Racao appears although the product box holds Milho's code, so that filter plays no part in
    // this export.
    EXPECT_TRUE(texto.contains(QStringLiteral("RACAO SC 25KG")));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "Relatório Clientes X Produto.": the clients by herd size, each with its last sale invoice
// (cancelled ones and work copies left out; one number in two series gives two rows), its items
// and its total sold; a client without a sale invoice never listed.
TEST_F(FormRelCliCompProTest, ClientesPorRebanho)
{
    std::unique_ptr<TFrmRelCliQtdeAnimais> t(new TFrmRelCliQtdeAnimais);
    struct Caso
    {
        // Item picks the comparison with the herd size: 0 keeps the larger herds, 1 the smaller
        // and 2 the equal ones. An empty Gado sets no limit.
        int Item;
        const char *Gado, *Cli;
        QStringList Linhas;
    };
    // Alfa's last invoice is number 6, since number 8 is cancelled. The total covers its valid
    // sales of all dates: 500 + 20 = 520.
    const QString alfa = QStringLiteral("CLIENTE ALFA|6|1|520,00");
    // Beta's highest number, 2, exists in series 1 and 2, so there are two rows, and each repeats
    // the client's whole total: 120 + 50 = 170.
    const QString beta1 = QStringLiteral("CLIENTE BETA|2|1|170,00");
    const QString beta2 = QStringLiteral("CLIENTE BETA|2|2|170,00");
    // The herds are 120 for Alfa and 40 for Beta, so 50 separates them in either direction. Client
    // 7503 gives an empty list even when asked for by code.
    const Caso casos[] = {
        {0, "", "", {alfa, beta1, beta2}},
        {0, "50", "", {alfa}},
        {1, "50", "", {beta1, beta2}},
        // Not a number under the pt-BR settings: compared with 0.
        {0, "1.200", "", {alfa, beta1, beta2}},
        {2, "", "", {alfa, beta1, beta2}},
        {2, "40", "", {beta1, beta2}},
        {0, "", "7101", {alfa}},
        {0, "", "7503", {}},
    };
    // One screen serves all the cases, which is why the three inputs are set on every pass, blanks
    // included.
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.Gado) + "/" + c.Cli + "/" + std::to_string(c.Item));
        t->ComboFlagV->SetItemIndex(c.Item);
        t->EditQtdeAnimais->SetText(QString::fromUtf8(c.Gado));
        t->EditCli->SetText(QString::fromUtf8(c.Cli));
        t->SelecionaClientes();
        QStringList linhas;
        for (t->QCli->First(); !t->QCli->Eof(); t->QCli->Next())
            linhas << QStringList{t->QCli->FieldByName(QStringLiteral("pardes")).AsString(),
                                  t->QCli->FieldByName(QStringLiteral("nfnum")).AsString(),
                                  t->QCli->FieldByName(QStringLiteral("nfserie")).AsString(),
                                  t->QCli->FieldByName(QStringLiteral("vc")).DisplayText()}
                          .join(u'|');
        EXPECT_EQ(linhas.join(u'\n').toStdString(), c.Linhas.join(u'\n').toStdString());
    }
    // The items shown are those of the row's invoice.
    t->ComboFlagV->SetItemIndex(2);
    t->EditQtdeAnimais->SetText(QStringLiteral("40"));
    // The last case left 7503 here, which would empty the selection.
    t->EditCli->SetText(QString());
    t->SelecionaClientes();
    QStringList itens;
    // Moving through the clients is enough to change the items; the test never reopens the item
    // query. Series 1 is invoice 750002 with 3 of Milho, series 2 is 750007 with 2 of Racao.
    for (t->QCli->First(); !t->QCli->Eof(); t->QCli->Next())
        for (t->QPro->First(); !t->QPro->Eof(); t->QPro->Next())
            itens << t->QCli->FieldByName(QStringLiteral("nfserie")).AsString() + u':' +
                         t->QPro->FieldByName(QStringLiteral("prodes")).AsString() + u':' +
                         t->QPro->FieldByName(QStringLiteral("nfiqtde")).DisplayText();
    EXPECT_EQ(itens, QStringList({"1:MILHO SC 60KG:3,00", "2:RACAO SC 25KG:2,00"}));

    // An empty selection prints nothing; otherwise "CliQtdeAnimais.RAV".
    t->EditQtdeAnimais->SetText(QStringLiteral("41"));
    EsperaMensagem(QStringLiteral("Nestas condições não há o que ser impresso."), MENS_INFORMACAO);
    Clica(t->BotaoImprimir);
    EXPECT_EQ(impressos_, 0);
    // With the herd size blank again, the same button finds all three rows and prints.
    t->EditQtdeAnimais->SetText(QString());
    Clica(t->BotaoImprimir);
    GuardaImagemTela(*t, QStringLiteral("FrmRelCliQtdeAnimais"));
    const QString texto = TextoImpresso(QStringLiteral("CliQtdeAnimais"));
    // "6/1" is number and series of Alfa's last invoice. The closing count of 3 is of rows, Beta
    // being there twice.
    for (const char *s :
         {"CLIENTES X QTDE DE ANIMAIS", "CLIENTE ALFA", "111.444.777-35", "Última nota: 6/1",
          "RACAO SC 25KG", "Total: 520,00", "Cabeças: 120", "Qtde de Clientes: 3"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(s))) << s << "\n" << texto.toStdString();
    EXPECT_TRUE(texto.contains(DataExtensoEmpresaRave()));
    EXPECT_FALSE(texto.contains(QStringLiteral("GAMA")));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
