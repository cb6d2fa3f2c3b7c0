// The order and invoice queries' reports against the screen's own figures for the same filters.
#include "sales_queries/tests/ConsultasTestSupport.h"

#include "core/printing/ListagemRelatorio.h"
#include "core/printing/RelatorioPrograma.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "reports/RegistroRelatorios.h"
#include "sales_queries/FormConsultaNF.h"
#include "sales_queries/FormConsultaPV.h"
#include "testsupport/PdfProbe.h"

#include <QFileInfo>

namespace {

// Seeds orders, invoices and suppliers with hand-computable totals, then holds each report to the
// figures a form shows or the fixture implies. SetUpTestSuite registers the reports, SetUp builds
// the two orders, and a test takes parameter strings from a form with ParametrosRelatorio. Linhas
// turns those strings into typed rows without drawing anything, and Detalhes and Ultima pick the
// detail cells and the closing total out of them. The printing tests go further and read the text
// back from the generated PDF. The expected numbers all rest on SetUp's quantities and prices, so
// a change there reaches several tests.
class RelatoriosConsultasTest : public ConsultasTest
{
protected:
    // Registration has to come before any test, because Listagem finds reports by their registered
    // name. Defining this function hides the base one, hence the explicit call.
    static void SetUpTestSuite()
    {
        ConsultasTest::SetUpTestSuite();
        RegistrarRelatoriosPrograma();
    }

    void SetUp() override
    {
        ConsultasTest::SetUp();
        Sessao.CodigoUsuario = Gerente;
        // SetUp runs before each test, so the insert has to tolerate a row that is already there.
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (11, 'VENDEDOR DOIS') "
                                  "on conflict do nothing"));
        ExecutaSQL(
            QStringLiteral("insert into rca (rcaparcod) values (11) on conflict do nothing"));
        // 660 of seller 10, invoiced twice (and a work copy that never counts); 661 of seller
        // 11 with two lines, one attended short; 662 a return, which the query leaves out.
        Pedido(660, OpnfVendaGC, 0, Empresa, QStringLiteral("FT"));
        Pedido(661, OpnfVendaGC, 0, Empresa, QStringLiteral("AA"));
        // The order header carries its own totals, kept equal to its lines by hand: 10 units at 5
        // give 50, all attended.
        ExecutaSQL(QStringLiteral("update pv set pvvltotal = 50, pvvltotalate = 50 where pvcod = "
                                  "660"));
        // Ordered is 3 x 10 + 2 x 6 = 42, attended 2 x 10 + 2 x 6 = 32. Moving the order to seller
        // 11 is what lets the seller filters tell the two orders apart.
        ExecutaSQL(QStringLiteral("update pv set pvrcaparcod = 11, pvvltotal = 42, pvvltotalate "
                                  "= 32 where pvcod = 661"));
        Item(660, 1, TFixtureVendas::ProdutoST, 1001, 10, 5);
        Item(661, 1, TFixtureVendas::ProdutoIPI, 1021, 3, 10);
        Item(661, 2, TFixtureVendas::ProdutoST, 1001, 2, 6);
        // Makes the short line agree with the 32 written in the header above; change one and the
        // other must follow.
        ExecutaSQL(QStringLiteral("update pvi set pviqtdeate = 2 where pvipvcod = 661 and pviseq "
                                  "= 1"));
        // Two invoices on one order would double its value if a query joined them carelessly. The
        // negative number marks the work copy.
        Nota(7201, OpnfVendaGC, 0, 660);
        Nota(7202, OpnfVendaGC, 0, 660);
        Nota(-7203, OpnfVendaGC, 0, 660);
    }

    std::unique_ptr<TFormConsultaPV> Tela()
    {
        auto tela = std::make_unique<TFormConsultaPV>();
        tela->Show();
        tela->CheckQData->SetChecked(true);
        return tela;
    }

    // The reference is used after the local r is gone, so the listing must be kept alive
    // elsewhere. A registered report that is not a TListagemRelatorio makes the cast throw
    // std::bad_cast.
    static const TListagemRelatorio &Listagem(const char *nome)
    {
        const auto r = RelatorioJasperRegistrado(QString::fromLatin1(nome));
        EXPECT_TRUE(r) << nome;
        return dynamic_cast<const TListagemRelatorio &>(*r);
    }

    // Parameters travel as "NAME=value" strings. Exceptions raised while the rows are built pass
    // straight through, which the refusal checks rely on.
    static QList<TLinhaListagem> Linhas(const char *nome, const QStringList &parametros)
    {
        return Listagem(nome).Linhas(TParametrosRelatorio(QString::fromLatin1(nome), parametros));
    }

    // Keeps the report's row order, so comparing the result also checks the sorting. A column
    // beyond the row's cells yields an empty string instead of failing.
    static QStringList Detalhes(const QList<TLinhaListagem> &linhas, int coluna)
    {
        QStringList d;
        for (const TLinhaListagem &l : linhas)
            if (l.Tipo == TLinhaListagem::Detalhe)
                d << l.Celulas.value(coluna);
        return d;
    }

    // The total counts only as the very last row. Otherwise the list is empty, and value() on it
    // gives an empty string that fails the comparison without a crash.
    static QStringList Ultima(const QList<TLinhaListagem> &linhas)
    {
        return linhas.isEmpty() || linhas.last().Tipo != TLinhaListagem::Total
                   ? QStringList()
                   : linhas.last().Celulas;
    }
};

} // namespace

// Each report for the screen's own filters: the orders once each with the status bar's totals,
// each order's lines under it with its total, the grouped lines as the grouped tab sums them.
TEST_F(RelatoriosConsultasTest, RelatoriosComOsNumerosDaTela)
{
    auto tela = Tela();
    tela->Selecionar();
    // Pins the screen's side first: 50 + 42 = 92 ordered and 50 + 32 = 82 attended. If this fails,
    // comparing the reports would mean nothing, so the test stops.
    ASSERT_EQ(tela->StatusBar1->Panels()[2].Text(),
              QStringLiteral("Numero de Pedidos: 2    Valor Total: 92,00   Valor Total "
                             "Atendido: 82,00"));

    const auto sintetico = Linhas("ov_consulta_pedido_sintetico", tela->ParametrosRelatorio(false));
    EXPECT_EQ(Detalhes(sintetico, 0), (QStringList{"660", "661"}));
    // Both invoices of 660 share one cell, so the order stays a single row; -7203 is absent and
    // 661, never invoiced, has an empty cell.
    EXPECT_EQ(Detalhes(sintetico, 6), (QStringList{"7201, 7202", ""}));
    const QStringList total = Ultima(sintetico);
    // Operator[] below is not bounds-checked like value(), so the nine cells must be confirmed
    // before indexes 7 and 8 are read.
    ASSERT_EQ(total.size(), 9);
    EXPECT_EQ(total[7], QStringLiteral("92,00"));
    EXPECT_EQ(total[8], QStringLiteral("82,00"));

    const auto analitico = Linhas("ov_consulta_pedido_analitico", tela->ParametrosRelatorio(false));
    QStringList cabecalhos, subtotais;
    // A group row opens each order and a subtotal row carries its sum. The heading continues after
    // " - ", so only the part before it, such as "Pedido: 660", is kept.
    for (const TLinhaListagem &l : analitico) {
        if (l.Tipo == TLinhaListagem::Grupo)
            cabecalhos << l.Celulas.value(0).section(QStringLiteral(" - "), 0, 0);
        else if (l.Tipo == TLinhaListagem::Subtotal)
            subtotais << l.Celulas.value(7);
    }
    EXPECT_EQ(cabecalhos, (QStringList{"Pedido: 660", "Pedido: 661"}));
    EXPECT_EQ(subtotais, (QStringList{"50,00", "42,00"}));
    // This column holds attended quantities: the first line of 661 shows 2, not the 3 ordered. The
    // subtotals and total around it still use the ordered value.
    EXPECT_EQ(Detalhes(analitico, 5), (QStringList{"10,000", "2,000", "2,000"}));
    EXPECT_EQ(Ultima(analitico).value(7), QStringLiteral("92,00"));

    const auto agrupado = Linhas("ov_lista_pv_agrup_produto", tela->ParametrosRelatorio(true));
    EXPECT_EQ(Detalhes(agrupado, 0).size(), tela->QueryAgrupPro->RecordCount());
    double valor = 0;
    // Adds up the grid's own rows so the report is compared with the screen's data: 50 + 30 + 12 =
    // 92.
    for (tela->QueryAgrupPro->First(); !tela->QueryAgrupPro->Eof(); tela->QueryAgrupPro->Next())
        valor += tela->QueryAgrupPro->FieldByName(QStringLiteral("vl")).AsFloat();
    EXPECT_DOUBLE_EQ(valor, 92);
    EXPECT_EQ(Ultima(agrupado).value(8), QStringLiteral("92,00"));
    // Ordered quantities, 10 + 3 + 2 = 15; attended ones would give 14.
    EXPECT_EQ(Ultima(agrupado).value(4), QStringLiteral("15,000"));
}

// The filters the screen sends narrow the reports as they narrow the screen: a seller, the
// sellers' list, a status, no status at all, the client ordering; a code that is not a number
// refuses the report.
TEST_F(RelatoriosConsultasTest, FiltrosEnviados)
{
    auto tela = Tela();
    const QStringList base = tela->ParametrosRelatorio(false);
    // Replaces whole parameters in a copy of the base list. The name is cut at the first "=", so a
    // value may itself contain one, and keeping the "=" in the prefix stops a name from matching a
    // longer one. A name missing from the base list is skipped silently, not added, and its case
    // would then run unfiltered.
    auto com = [&base](const QStringList &trocas) {
        QStringList p = base;
        for (const QString &t : trocas) {
            const QString nome = t.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
            for (QString &linha : p)
                if (linha.startsWith(nome))
                    linha = t;
        }
        return p;
    };
    // Trocas holds the parameters to replace, Pedidos the order codes expected in column 0, in
    // report order.
    struct Caso
    {
        QStringList Trocas;
        QStringList Pedidos;
    };
    // Each case starts again from the form's parameters. P_PVSTA carries quoted codes, and '0'
    // matches neither 'FT' nor 'AA', hence no rows. The product case finds 661 because only that
    // order has a ProdutoIPI line. The last one swaps three parameters together, since the
    // explicit dates go with P_DTQD=N.
    const Caso casos[] = {
        {{"P_RCA=11"}, {"661"}},
        {{"P_RCA=10,11"}, {"660", "661"}},
        {{"P_PVSTA='FT'"}, {"660"}},
        {{"P_PVSTA='0'"}, {}},
        {{"P_PRO=" + QString::number(TFixtureVendas::ProdutoIPI)}, {"661"}},
        {{"P_CANAL=BL"}, {}},
        {{"P_DTQD=N", "P_DTDE=2001-01-01", "P_DTATE=2001-01-31"}, {}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Detalhes(Linhas("ov_consulta_pedido_sintetico", com(c.Trocas)), 0), c.Pedidos)
            << c.Trocas.join(u' ').toStdString();
    // The value starts with a valid number, so the whole text has to be checked; reading just the
    // leading digits would let it through.
    EXPECT_THROW(Linhas("ov_consulta_pedido_sintetico", com({"P_CLI=1 or 1=1"})), Exception);
}

// "Imprimir Analítico" and the grouped tab's "Imprimir" in PDF leave their reports on the
// desktop, the orders' lines and the filter line in them; nothing goes to the outside viewer.
TEST_F(RelatoriosConsultasTest, ImprimirEmPdfNaAreaDeTrabalho)
{
    // Stands in for the user's home while the test runs, so it must outlive every print and every
    // reading of the PDFs.
    TCasaTemporaria casa;
    ASSERT_TRUE(casa.Valida());
    auto tela = Tela();
    // Typed before Selecionar, so the query and the report parameters both see seller 11 and only
    // order 661 remains.
    tela->EditRcaCod->SetText(QStringLiteral("11"));
    tela->Selecionar();
    tela->rgFormato->SetItemIndex(1);
    // The reply has to be ready before the click, because the report is generated and its message
    // shown within Click.
    Responde(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."));
    tela->bbImprimirAnalitico->Click();
    // Read right after each click, since the next print replaces the last file's path.
    const QString pdf = UltimoArquivoRelatorioPrograma();
    ASSERT_TRUE(pdf.startsWith(casa.Caminho(QString()))) << pdf.toStdString();
    ASSERT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString();
    const QString texto = PdfProbe::Text(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("Consulta de Pedidos - Analítico")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Pedido: 661"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Pedido: 660"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("R.C.A.: 11"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("42,00"))) << texto.toStdString();

    tela->rgFormatoAgrupPro->SetItemIndex(1);
    Responde(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."));
    tela->bbImprimirAgrupPro->Click();
    const QString agrupado = PdfProbe::Text(UltimoArquivoRelatorioPrograma());
    EXPECT_TRUE(agrupado.contains(QStringLiteral("Pedidos Agrupados por Produto")))
        << agrupado.toStdString();
    // With seller 11 still filtered the grouped total is 30 + 12 = 42; losing the filter would
    // give 92.
    EXPECT_TRUE(agrupado.contains(QStringLiteral("42,00"))) << agrupado.toStdString();
}

// The invoice query's reports for the screen's filters: the invoices once each with the totals
// line's figures, each invoice's lines under it; work copies in neither.
TEST_F(RelatoriosConsultasTest, NotasComOsNumerosDaTela)
{
    // Takes the invoice total first, then the products' value. Adding nfcod seconds gives each
    // invoice its own registration time, 302 one second after 301.
    const auto nota = [](int nfcod, double valor, double produtos) {
        Nota(nfcod, OpnfVendaGC);
        ExecutaSQL(QStringLiteral("update nf set nfdtsai = now(), nfdtemi = now(), "
                                  "nfcadhorario = now() + :0 * interval '1 second', nfvl = :1, "
                                  "nfvlpro = :2 where nfcod = :0"),
                   VarArrayOf({nfcod, valor, produtos}));
    };
    // The unit code is derived from the product, so a product 100 would get unit 1001. Quantity is
    // fixed at 1, which lets one value serve as list price, unit price and line total.
    const auto item = [](int nfcod, int seq, int procod, double valor) {
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, "
                                  "nfiqtde, nfivltabunit, nfivlunit, nfivl) values (:0, :1, :2, "
                                  ":2 * 10 + 1, 1, :3, :3, :3)"),
                   VarArrayOf({nfcod, seq, procod, valor}));
    };
    // Total and products' value differ on purpose, so swapped columns would show. The lines add up
    // to the products' value: 15 + 75 = 90.
    nota(301, 100, 90);
    item(301, 1, TFixtureVendas::ProdutoST, 15);
    item(301, 2, TFixtureVendas::ProdutoSemGrupo, 75);
    nota(302, 50, 50);
    item(302, 1, TFixtureVendas::ProdutoSemGrupo, 50);
    // The large value makes a leak obvious: counting this copy would lift the totals from 140 and
    // 150 to 1140 and 1150.
    nota(-303, 1000, 1000);
    item(-303, 1, TFixtureVendas::ProdutoST, 1000);

    TFormConsultaNF tela;
    tela.Show();
    tela.CheckQData->SetChecked(true);
    tela.Selecionar();
    ASSERT_EQ(tela.StatusBar1->Panels()[2].Text(),
              QStringLiteral("Numero de Notas: 2   Valor Venda (Produtos): 140,00   Valor "
                             "Total: 150,00"));
    const QStringList parametros = tela.ParametrosRelatorio();

    const auto notas = Linhas("ov_consulta_nf", parametros);
    EXPECT_EQ(Detalhes(notas, 1), (QStringList{"301", "302"}));
    EXPECT_EQ(Ultima(notas).value(8), QStringLiteral("140,00"));
    EXPECT_EQ(Ultima(notas).value(9), QStringLiteral("150,00"));

    const auto itens = Linhas("ov_consulta_nf_itens", parametros);
    QStringList cabecalhos, subtotais;
    for (const TLinhaListagem &l : itens) {
        if (l.Tipo == TLinhaListagem::Grupo)
            cabecalhos << l.Celulas.value(0).section(QLatin1Char('/'), 0, 0);
        else if (l.Tipo == TLinhaListagem::Subtotal)
            subtotais << l.Celulas.value(6);
    }
    EXPECT_EQ(cabecalhos, (QStringList{"NF: 301", "NF: 302"}));
    EXPECT_EQ(subtotais, (QStringList{"90,00", "50,00"}));
    // Lines carry products only, so their sum matches the 140 of the products' value and not the
    // 150 invoice total.
    EXPECT_EQ(Ultima(itens).value(6), QStringLiteral("140,00"));

    // The same filters narrow both: a product, the client ordering, a number.
    QStringList produto = parametros;
    // ProdutoST is on 301 and on the work copy -303, so the single result also shows that the
    // product filter does not bring the copy back.
    for (QString &p : produto)
        if (p.startsWith(QLatin1String("P_PRO=")))
            p = QStringLiteral("P_PRO=") + QString::number(TFixtureVendas::ProdutoST);
    EXPECT_EQ(Detalhes(Linhas("ov_consulta_nf", produto), 1), QStringList{"301"});
    QStringList numero = parametros;
    for (QString &p : numero)
        if (p.startsWith(QLatin1String("P_NF=")))
            p = QStringLiteral("P_NF=abc");
    EXPECT_THROW(Linhas("ov_consulta_nf", numero), Exception);
}

// The supplier registration's "Imprimir": every supplier by name, the inactive one with its
// status, the type's name; drawn to a PDF on the desktop.
TEST_F(RelatoriosConsultasTest, RelacaoFornecedores)
{
    // The lower code has the later name, so sorting by code instead of name would reverse the pair
    // and fail the position check.
    ExecutaSQL(QStringLiteral(
        "insert into par (parcod, pardes, parfan, parcnpjcpf, parsit, parfone) values (7501, "
        "'ZETA INSUMOS', 'ZETA', '11444777000161', 'I', '6232221100'), (7502, 'ALFA "
        "TRANSPORTES', 'ALFA', '11222333000181', 'A', null) on conflict do nothing"));
    // A type already present keeps its own description. The check below expects "Transportadora",
    // which is not the spelling inserted here.
    ExecutaSQL(QStringLiteral("insert into tforn (tforcod, tfordes) values ('RE', 'REVENDA'), "
                              "('TR', 'TRANSPORTADORA') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into forn (forparcod, fortforcod) values (7501, 'RE'), "
                              "(7502, 'TR') on conflict do nothing"));
    const auto linhas = Linhas("ov_relacao_fornecedor", {});
    const QStringList codigos = Detalhes(linhas, 0);
    // Compared with the whole table, because suppliers from other fixtures may be listed too; a
    // filter on status would make the counts differ.
    EXPECT_EQ(codigos.size(),
              RetornaValorSQL(QStringLiteral("select count(*) from forn")).AsInteger());
    // Formats the code with the report's own cell formatter, so the search does not depend on how
    // integers are displayed. A missing code gives -1.
    const auto posicao = [&codigos](int codigo) {
        return codigos.indexOf(
            TListagemRelatorio::TextoCelula(codigo, TFormatoColunaRelatorio::Inteiro));
    };
    ASSERT_GE(posicao(7502), 0) << codigos.join(u' ').toStdString();
    // With 7502 already known to be at 0 or later, this also proves 7501 was found, so the at()
    // calls below stay in range.
    ASSERT_GT(posicao(7501), posicao(7502));
    EXPECT_EQ(Detalhes(linhas, 5).at(posicao(7502)), QStringLiteral("Transportadora"));
    EXPECT_EQ(Detalhes(linhas, 6).at(posicao(7501)), QStringLiteral("I"));

    TCasaTemporaria casa;
    ASSERT_TRUE(casa.Valida());
    Responde(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."));
    // Calls the generator directly with no parameters, so no form is needed; the true result is
    // required before the file is read.
    ASSERT_TRUE(GeraRelatorioPrograma(QStringLiteral("ov_relacao_fornecedor"),
                                      Listagem("ov_relacao_fornecedor"), {},
                                      QStringLiteral("PDF")));
    const QString texto = PdfProbe::Text(UltimoArquivoRelatorioPrograma());
    EXPECT_TRUE(texto.contains(QStringLiteral("Relação de Fornecedores"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("ZETA INSUMOS"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("6232221100"))) << texto.toStdString();
}
