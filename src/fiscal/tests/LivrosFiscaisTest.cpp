// The fiscal books' listings as a user drives them: the PIS/COFINS screen's selection against
// hand-written statements on the fixture month (filters, totals, invoice rows and item rows), its
// two reports printed to PDF and read back, and the period requests of the fiscal books (what the
// viewer and the print manager receive).
#include "fiscal/tests/TelasFiscaisTestSupport.h"

#include "core/printing/DMImpressao.h"
#include "core/printing/RelatorioJasper.h"
#include "fiscal/RegistroTelasFiscal.h"
#include "fiscal/listings/FormLFPISCOFINS.h"
#include "fiscal/listings/FormLFPeriodo.h"
#include "fiscal/listings/FormRelFiscalIcmsRegSaida.h"
#include "fiscal/tests/FixtureFiscal.h"
#include "platform/db/TField.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/VisualizadorTeste.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

namespace {

// These invoice numbers sort between 4321 and 1234567, which is where 7703 stands in the literal
// lists of the tests. NotaSemItens and NotaExcluida must not appear in a default selection, while
// NotaValorNulo must.
constexpr int NotaSemItens = 7701;
constexpr int NotaExcluida = 7702;
constexpr int NotaValorNulo = 7703;
// Code of the partner row inserted at the end of MontaMesPISCOFINS. SetUp makes it the session's
// user, so requests carry either this number or its trade name.
constexpr int UsuarioFantasia = 7390;

// The fixture month with the PIS/COFINS of its entries: 1234567's first item taxed (1,65 + 7,6),
// its second exempt (rates 0); 88 taxed with a base reduction of 100 %; 501 taxed with 50 %;
// 4321 without rates; 1300 at 0. Three more entries of the company: one without items, one
// excluded, one without a stored value (an item of 40 at 9,25 %). A user whose trade name holds
// blanks.
void MontaMesPISCOFINS()
{
    // The base month comes first, because the updates below find their items through the invoices
    // it creates.
    TFixtureFiscal::Monta();
    // Binds each rate to two columns, so nfialiqpis equals nfipis and the COFINS pair agree as
    // well. The condition is pasted into the SQL as it stands and "true" reaches every item of the
    // invoice. The subquery may return only one row, so a number must be unique within the
    // company; an unknown number updates nothing and raises no error.
    const auto taxa = [](int numero, const char *condicao, const Variant &pis,
                         const Variant &cofins, const Variant &reducao) {
        ExecutaSQL(
            QStringLiteral("update nfi set nfialiqpis = :0, nfipis = :0, nfialiqcofins = "
                           ":1, nficofins = :1, nfipis_percred = :2 where nfinfcod = "
                           "(select nfcod from nf where nfnum = :3 and nfempparcod = :4) "
                           "and ") +
                QLatin1String(condicao),
            VarArrayOf({pis, cofins, reducao, Variant(numero), Variant(TFixtureFiscal::Empresa)}));
    };
    taxa(1234567, "nfiseq = 1", 1.65, 7.6, Variant::Null());
    taxa(1234567, "nfiseq = 2", 0.0, 0.0, Variant::Null());
    taxa(88, "true", 1.65, 7.6, 100.0);
    taxa(501, "true", 1.65, 7.6, 50.0);
    taxa(1300, "true", 0.0, 0.0, Variant::Null());
    // Creates a purchase entry dated in March 2024 with at most one item. A value of 0 creates no
    // item at all, which is how NotaSemItens comes about.
    const auto nota = [](int numero, const QString &status, int dia, double valor) {
        TNotaFixtureFiscal n;
        n.Parceiro = TFixtureFiscal::FornecedorIsento;
        n.Operacao = TFixtureFiscal::OperacaoCompra;
        n.Numero = numero;
        n.Status = status;
        n.Cadastro = QDateTime(QDate(2024, 3, dia), QTime(10, 0));
        if (valor > 0) {
            TItemFixtureFiscal i;
            i.Produto = TFixtureFiscal::ProdutoArroz;
            i.Cfop = 1102;
            i.Valor = valor;
            n.Itens = {i};
        }
        return TFixtureFiscal::Nota(n);
    };
    nota(NotaSemItens, QStringLiteral("FT"), 20, 0);
    nota(NotaExcluida, QStringLiteral("EX"), 21, 300);
    nota(NotaValorNulo, QStringLiteral("FT"), 22, 40);
    // Has to follow the creation of the invoice, since the rates are written to items that already
    // exist.
    taxa(NotaValorNulo, "true", 1.65, 7.6, Variant::Null());
    // Removes the stored value after the insert and leaves the item of 40 alone. The invoice
    // therefore counts as 0 in value filters but still adds 40 to the product totals.
    ExecutaSQL(QStringLiteral("update nf set nfvl = null where nfnum = :0 and nfempparcod = :1"),
               VarArrayOf({Variant(NotaValorNulo), Variant(TFixtureFiscal::Empresa)}));
    // The two blanks in a row and the accented letters are deliberate: the request tests compare
    // this name character by character, both plain and percent-encoded.
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parfan) values (:0, 'MARIA DA "
                              "SILVA', 'Comércio  Três Irmãos')"),
               Variant(UsuarioFantasia));
}

// What the hand-written statements take: the company's entries of species "NF" but the
// adjustments, their items by the invoice's code (never the work copies), and a condition.
QString NotasEsperadas(const QString &condicao, const QString &natureza = QStringLiteral("E"))
{
    // The list is ordered by the number itself, not its text, to match Ordenados. The condition is
    // appended after the last "and", so one with an "or" at its top level needs its own
    // parentheses. With no match string_agg gives null, which has to read as empty text to equal
    // an empty selection.
    return RetornaValorSQL(
               QStringLiteral("select string_agg(nfnum::text, ',' order by nfnum) from nf n join "
                              "opnf o on o.opnfcod = n.nfopnfcod where n.nfempparcod = :0 and "
                              "o.opnfnat = :1 and o.opnftopnfcod <> 'AJ' and o.opnfesp = 'NF' and "
                              "n.nfcod > 0 and exists (select 1 from nfi where nfinfcod = "
                              "n.nfcod) and ") +
                   condicao,
               VarArrayOf({Variant(TFixtureFiscal::Empresa), Variant(natureza)}))
        .AsString();
}

// Fixture shared by the tests below: the month's rows are built once for the suite, while session
// values and screens are renewed for each test. A test that changes rows should therefore touch
// only data the others do not count on.
class LivrosFiscaisTest : public TelasFiscaisTest
{
protected:
    static void SetUpTestSuite()
    {
        TelasFiscaisTest::SetUpTestSuite();
        MontaMesPISCOFINS();
    }

    void SetUp() override
    {
        // The session is set again for every test because some of them switch Sessao.CodigoEmpresa
        // to another company and do not put it back.
        TelasFiscaisTest::SetUp();
        RegistrarTelasFiscal();
        DefineEmpresaSessao(TFixtureFiscal::Empresa);
        Sessao.CodigoUsuario = UsuarioFantasia;
    }

    void TearDown() override
    {
        // The screens outlive the list of open screens: each test starts without them.
        QList<QPointer<QWidget>> telas;
        // Pointers are gathered first and deleted afterwards. Deleting one screen may destroy
        // another, in which case its QPointer turns null and the later delete does nothing.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFormBase *>(w))
                telas << w;
        for (const QPointer<QWidget> &w : telas)
            delete w.data();
        // The base class is torn down last, once no screen is left that could still use what it
        // provides.
        TelasFiscaisTest::TearDown();
    }

    // Opens the PIS/COFINS screen with the period set to the fixture month and every other filter
    // at its default. It selects nothing: a test adjusts the filters and then calls SelecionaNotas
    // itself.
    TFormLFPISCOFINS &Tela()
    {
        TFormLFPISCOFINS &f = AbreTelaAtiva(QStringLiteral("formlfpiscofins"), FormLFPISCOFINS);
        f.Dti->SetDate(TFixtureFiscal::InicioMes());
        f.Dtf->SetDate(TFixtureFiscal::FimMes());
        return f;
    }

    // The numbers of the selected invoices, in the list's order.
    static QString Numeros(TFormLFPISCOFINS &f)
    {
        QStringList n;
        for (f.QueryNF->First(); !f.QueryNF->Eof(); f.QueryNF->Next())
            n << f.QueryNF->FieldByName(QStringLiteral("nfnum")).AsString();
        // Puts the cursor back on the first invoice, so that a caller can go on reading fields
        // instead of standing past the end.
        f.QueryNF->First();
        return n.join(u',');
    }

    // Sorts by numeric value so that lists compare regardless of the screen's order: "1300,88"
    // becomes "88,1300", where a text sort would leave 1300 first. Repeated numbers are kept, so
    // an invoice listed twice shows up as a difference. Skipping empty parts makes an empty list
    // stay empty; otherwise it would turn into "0".
    static QString Ordenados(const QString &numeros)
    {
        QList<qint64> n;
        for (const QString &s : numeros.split(u',', Qt::SkipEmptyParts))
            n << s.toLongLong();
        std::sort(n.begin(), n.end());
        QStringList t;
        for (qint64 v : n)
            t << QString::number(v);
        return t.join(u',');
    }
};

// Defaults and each filter, against a hand-written statement of the same month.
TEST_F(LivrosFiscaisTest, SelecaoPorFiltrosConfereComConsultaEscrita)
{
    // The upper end is the first of April, exclusive, so an invoice registered at any hour of 31
    // March still counts.
    const QString marco =
        QStringLiteral("n.nfcadhorario >= '2024-03-01' and n.nfcadhorario < '2024-04-01'");
    // One filter expressed twice: Ajuste sets it on the screen and Condicao states it in SQL for
    // NotasEsperadas. Cases that give no Natureza compare against entries.
    struct TCaso
    {
        const char *Nome;
        std::function<void(TFormLFPISCOFINS &)> Ajuste;
        QString Condicao;
        QString Natureza = QStringLiteral("E");
    };
    // Each condition replaces the default one completely, so it must repeat the month and the
    // status test wherever the screen still applies them. "Qualquer Data", for example, keeps the
    // status test and drops the month.
    const QList<TCaso> casos{
        {"padrão", [](TFormLFPISCOFINS &) {}, marco + QStringLiteral(" and n.nfsta <> 'EX'")},
        {"Excluídas", [](TFormLFPISCOFINS &f) { f.RGEx->SetItemIndex(1); },
         marco + QStringLiteral(" and n.nfsta = 'EX'")},
        {"Qualquer Data", [](TFormLFPISCOFINS &f) { f.CheckQData->SetChecked(true); },
         QStringLiteral("n.nfsta <> 'EX'")},
        {"Dt. Emissão de 5 a 11",
         [](TFormLFPISCOFINS &f) {
             // Item 1 moves the period from the registration date to the issue date. Both ends, 4
             // and 11 March, belong to the range.
             f.ComboData->SetItemIndex(1);
             f.Dti->SetDate(QDate(2024, 3, 4));
             f.Dtf->SetDate(QDate(2024, 3, 11));
         },
         QStringLiteral("n.nfdtemi::date between '2024-03-04' and '2024-03-11' and n.nfsta <> "
                        "'EX'")},
        {"Entre vazio e 100",
         [](TFormLFPISCOFINS &f) {
             // Item 2 is the range comparison. The empty lower end counts as 0, so 7703, whose
             // missing value also counts as 0, falls within 0 to 100.
             f.ComboFlagV->SetItemIndex(2);
             f.Edit3->SetText(QStringLiteral("100"));
         },
         marco + QStringLiteral(" and n.nfsta <> 'EX' and coalesce(n.nfvl, 0) between 0 and 100")},
        {"Entre 10 e vazio",
         [](TFormLFPISCOFINS &f) {
             // With only the lower end filled the selection is expected to be empty, as for a
             // range running from 10 to 0.
             f.ComboFlagV->SetItemIndex(2);
             f.Edit1->SetText(QStringLiteral("10"));
         },
         QStringLiteral("false")},
        {"Maior ou igual a 1.000,50",
         [](TFormLFPISCOFINS &f) { f.Edit1->SetText(QStringLiteral("1000,50")); },
         marco + QStringLiteral(" and n.nfsta <> 'EX' and coalesce(n.nfvl, 0) >= 1000.5")},
        {"Parceiro",
         [](TFormLFPISCOFINS &f) {
             // The expected condition spells this partner out as 7106, so the two must change
             // together.
             f.Editpar->SetText(QString::number(TFixtureFiscal::FornecedorIsento));
         },
         marco + QStringLiteral(" and n.nfsta <> 'EX' and n.nfparcod = 7106")},
        {"Saídas: Número colado com texto",
         [](TFormLFPISCOFINS &f) {
             // Switches to exits, hence the "S" at the end of the case. Only the leading digits
             // may act as the filter, so the result must equal a search for plain 1003.
             f.rgNatureza->SetItemIndex(1);
             f.Editnfnum->SetText(QStringLiteral("1003'; delete from nf; --"));
         },
         marco + QStringLiteral(" and n.nfnum = 1003"), QStringLiteral("S")},
        {"Série com aspa",
         [](TFormLFPISCOFINS &f) { f.EditSerie->SetText(QStringLiteral("1' or '1'='1")); },
         QStringLiteral("false")},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.Nome);
        TFormLFPISCOFINS &f = Tela();
        // Filters are set before SelecionaNotas, which builds the selection from the screen's
        // state at that moment.
        c.Ajuste(f);
        f.SelecionaNotas();
        EXPECT_EQ(Ordenados(Numeros(f)), NotasEsperadas(c.Condicao, c.Natureza));
        // Destroys the screen so the next Tela() opens one with default filters; otherwise a case
        // would inherit the settings of the one before. The reference f must not be used after
        // this.
        delete FormLFPISCOFINS.data();
    }

    // The defaults, spelled out: the adjustment, April, the excluded one, the one without items
    // and the work copy are left out.
    TFormLFPISCOFINS &f = Tela();
    // The literal list guards against the screen and the hand-written statement agreeing on the
    // same wrong set.
    f.SelecionaNotas();
    EXPECT_EQ(Ordenados(Numeros(f)), QStringLiteral("88,501,1300,4321,7703,1234567"));
}

// The five totals and each invoice's row against sums written by hand per item (by the invoice's
// code): exempt rates, a 100 % reduction, missing rates and reductions, a missing invoice value.
TEST_F(LivrosFiscaisTest, TotaisELinhasDasNotas)
{
    TFormLFPISCOFINS &f = Tela();
    f.SelecionaNotas();
    // Common tail of the totals and the per-invoice statement. It ends inside the where clause, so
    // a further "and" can be appended. The inner join on items drops an invoice that has none.
    const QString itens = QStringLiteral(
        "from nf n join opnf o on o.opnfcod = n.nfopnfcod join nfi i on i.nfinfcod = n.nfcod "
        "where n.nfempparcod = :0 and o.opnfnat = 'E' and o.opnftopnfcod <> 'AJ' and n.nfcod > 0 "
        "and n.nfsta <> 'EX' and n.nfcadhorario >= '2024-03-01' and n.nfcadhorario < "
        "'2024-04-01'");
    // A missing rate counts as 0, which places an item without rates among the exempt ones. A
    // taxed item of this month gives 1.65 + 7.6 = 9.25.
    const QString taxa = QStringLiteral("(coalesce(i.nfialiqpis,0) + coalesce(i.nfialiqcofins,0))");
    // The last sum is the amount due after the base reduction. The item of 40 on 7703 has none and
    // gives 40 * 100 / 100 * 9.25 / 100 = 3.70; a 50 % reduction halves the amount and one of 100
    // % brings it to 0. Only the first sum takes in charges and discounts.
    const Variant esperado = RetornaValorSQL(
        QStringLiteral("select sum(i.nfivl + coalesce(i.nfivldesprat,0) + coalesce(i.nfivlipi,0) "
                       "+ coalesce(i.nfivlicmsst,0) + coalesce(i.nfivlfrete,0) + "
                       "coalesce(i.nfivlseguro,0) - coalesce(i.nfivldesc,0)), sum(i.nfivl), "
                       "sum(i.nfivl) filter (where %1 = 0), sum(i.nfivl) filter (where %1 <> 0), "
                       "sum(i.nfivl * (100 - coalesce(i.nfipis_percred,0)) / 100 * %1 / 100) ")
                .arg(taxa) +
            itens,
        Variant(TFixtureFiscal::Empresa));
    // Columns and totals are paired by position, so the sums in the statement must keep the index
    // order of Totais().
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(f.Totais()[k], esperado[k].AsFloat(), 0.0001) << k;
    EXPECT_GT(f.Totais()[TTotaisPISCOFINS::TotalNotas],
              f.Totais()[TTotaisPISCOFINS::TotalProdutos]); // IPI, freight … of the fixture
    // Each item has a combined rate that is either zero or not, so the exempt and taxed parts must
    // add up to the products with nothing left over.
    EXPECT_NEAR(f.Totais()[TTotaisPISCOFINS::Isento] + f.Totais()[TTotaisPISCOFINS::Tributado],
                f.Totais()[TTotaisPISCOFINS::TotalProdutos], 0.0001);
    // Six invoices: 7703 counts despite its missing value, while 7701 has no items and 7702 is
    // excluded.
    EXPECT_TRUE(f.StatusBar1->Panels()[2].Text() == QStringLiteral("Numero de Notas: 6"));
    EXPECT_TRUE(f.StatusBar1->Panels()[3].Text().startsWith(
        QStringLiteral("Qtde de Notas: 6   Valor Total das Notas: ")));

    // Each invoice: taxed, exempt and the unreduced amount due.
    for (f.QueryNF->First(); !f.QueryNF->Eof(); f.QueryNF->Next()) {
        const int numero = f.QueryNF->FieldByName(QStringLiteral("nfnum")).AsInteger();
        SCOPED_TRACE(numero);
        // Sums one invoice as taxed value, exempt value and amount due, in that order. A filtered
        // sum that meets no item is null, hence the coalesce around the first two. The reduction
        // is left out here on purpose, unlike in the totals.
        const Variant nota = RetornaValorSQL(
            QStringLiteral("select coalesce(sum(i.nfivl) filter (where %1 <> 0),0), "
                           "coalesce(sum(i.nfivl) filter (where %1 = 0),0), sum(i.nfivl * %1 / "
                           "100) ")
                    .arg(taxa) +
                itens + QStringLiteral(" and n.nfnum = :1"),
            VarArrayOf({Variant(TFixtureFiscal::Empresa), Variant(numero)}));
        EXPECT_NEAR(f.QueryNF->FieldByName(QStringLiteral("bcpc")).AsFloat(), nota[0].AsFloat(),
                    0.0001);
        EXPECT_NEAR(f.QueryNF->FieldByName(QStringLiteral("isentopiscofins")).AsFloat(),
                    nota[1].AsFloat(), 0.0001);
        EXPECT_NEAR(f.QueryNF->FieldByName(QStringLiteral("apuracao")).AsFloat(), nota[2].AsFloat(),
                    0.0001);
    }
    // 88's reduction of 100 %: taxed, its row shows the unreduced amount, the total adds nothing.
    ASSERT_TRUE(f.QueryNF->Locate(QStringLiteral("nfnum"), 88));
    const double valor88 = f.QueryNF->FieldByName(QStringLiteral("bcpc")).AsFloat();
    EXPECT_GT(valor88, 0);
    // 0.0925 is (1.65 + 7.6) / 100, applied to the full taxed value.
    EXPECT_NEAR(f.QueryNF->FieldByName(QStringLiteral("apuracao")).AsFloat(), valor88 * 0.0925,
                0.0001);
    // The item list has followed the Locate to invoice 88. Here the reduction does apply, and 100
    // % of it leaves no base.
    EXPECT_EQ(f.QueryNFI->FieldByName(QStringLiteral("bcpiscofins")).AsFloat(), 0.0);
    // 4321 without rates is exempt; the invoice without a stored value is listed with 0.
    ASSERT_TRUE(f.QueryNF->Locate(QStringLiteral("nfnum"), 4321));
    EXPECT_EQ(f.QueryNF->FieldByName(QStringLiteral("bcpc")).AsFloat(), 0.0);
    EXPECT_GT(f.QueryNF->FieldByName(QStringLiteral("isentopiscofins")).AsFloat(), 0.0);
    // The items of 1234567: the taxed one without a reduction has its whole value as base, the
    // exempt one 0; the list follows the cursor.
    ASSERT_TRUE(f.QueryNF->Locate(QStringLiteral("nfnum"), 1234567));
    // The comma has two roles in this text: in "9,25" it is the decimal separator, and after the
    // first "0" it separates the two rows. The reduction stored as null is expected to show as 0.
    EXPECT_EQ(LinhasDados(f.QueryNFI, {"nfinfnum", "pc", "reducao"}),
              QStringLiteral("1234567 9,25 0,1234567 0 0"));
    f.QueryNFI->First();
    EXPECT_NEAR(f.QueryNFI->FieldByName(QStringLiteral("bcpiscofins")).AsFloat(),
                f.QueryNFI->FieldByName(QStringLiteral("nfivt")).AsFloat(), 0.0001);
    // Keeps a null base from passing the numeric comparison above unnoticed.
    EXPECT_FALSE(f.QueryNFI->FieldByName(QStringLiteral("bcpiscofins")).IsNull());
    f.QueryNFI->Next();
    EXPECT_EQ(f.QueryNFI->FieldByName(QStringLiteral("bcpiscofins")).AsFloat(), 0.0);
    Imagem(f, QStringLiteral("FormLFPISCOFINS.png"));
}

// Order: partner descending; then the column search.
TEST_F(LivrosFiscaisTest, OrdemDecrescenteEBuscaPorColuna)
{
    TFormLFPISCOFINS &f = Tela();
    // Item 3 orders by partner. The order and its direction are set before the selection because
    // they take effect when it runs.
    f.ComboBox1->SetItemIndex(3);
    f.cbCrescente->SetChecked(false);
    f.SelecionaNotas();
    // Starting at the largest int lets the first row pass whatever its partner. If it still holds
    // that value after the loop, the list was empty and the order was never checked.
    int anterior = INT_MAX;
    for (f.QueryNF->First(); !f.QueryNF->Eof(); f.QueryNF->Next()) {
        const int parceiro = f.QueryNF->FieldByName(QStringLiteral("nfparcod")).AsInteger();
        EXPECT_LE(parceiro, anterior);
        anterior = parceiro;
    }
    EXPECT_NE(anterior, INT_MAX);

    TColumn *numero = f.DBGridNF->Columns()[0];
    // The answer is queued before the click, because the title's handler asks for the number to
    // search while it runs. Column 0 is the invoice number.
    dialogs.AnswerInput(QStringLiteral("4321"));
    f.DBGridNF->OnTitleClick(numero);
    EXPECT_EQ(f.QueryNF->FieldByName(QStringLiteral("nfnum")).AsInteger(), 4321);
    // 999 is not in the list, so the message is expected and the cursor must stay on 4321, found
    // by the previous search.
    dialogs.AnswerInput(QStringLiteral("999"));
    Responde(QStringLiteral("NF não encontrada."), mrOk);
    f.DBGridNF->OnTitleClick(numero);
    EXPECT_EQ(f.QueryNF->FieldByName(QStringLiteral("nfnum")).AsInteger(), 4321);
}

// Both reports read back from PDF: titles, totals, each invoice, and the items in "Analítico".
TEST_F(LivrosFiscaisTest, RelatoriosSinteticoEAnaliticoEmPDF)
{
    TFormLFPISCOFINS &f = Tela();
    // Printing before any selection must end in this message, so the answer is prepared ahead of
    // the call.
    Responde(QStringLiteral("Não há o que ser impresso!"), mrOk);
    f.Imprimir();

    TReportDocument documento;
    const auto anterior = TDMImpressao::MostraRelatorio;
    // Replaces the step that shows a report with one that keeps a copy of the document, so it can
    // be saved and read back. The lambda refers to a local variable, so the hook must not outlive
    // this test.
    TDMImpressao::MostraRelatorio = [&documento](const TReportDocument &d) { documento = d; };
    f.SelecionaNotas();
    QTemporaryDir pasta;
    // Prints with the given option, 0 for the summary and 1 for the detailed report, and returns
    // the PDF's text. The document is cleared first, so a print that delivers nothing cannot pass
    // for the previous report.
    const auto texto = [&](int opcao) {
        f.rgImpressao->SetItemIndex(opcao);
        documento = TReportDocument();
        f.Imprimir();
        const QString pdf = pasta.filePath(QStringLiteral("piscofins%1.pdf").arg(opcao));
        documento.SaveToPdf(pdf);
        return PdfProbe::Text(pdf);
    };
    const QString sintetico = texto(0);
    const QString analitico = texto(1);
    // The hook is static, so it is restored before the checks: a failing ASSERT leaves the
    // function at once and would skip a later restore.
    TDMImpressao::MostraRelatorio = anterior;

    for (const QString &t : {sintetico, analitico}) {
        EXPECT_TRUE(t.contains(QStringLiteral("Entrada"))) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Período: 01/03/2024 a 31/03/2024")));
        EXPECT_TRUE(t.contains(QStringLiteral("Qtde de Notas: 6")));
        // The totals are formatted with a thousands mask and two decimals, as the reports are
        // expected to print them.
        for (int k : {TTotaisPISCOFINS::TotalNotas, TTotaisPISCOFINS::Tributado,
                      TTotaisPISCOFINS::Isento, TTotaisPISCOFINS::Apuracao})
            EXPECT_TRUE(t.contains(FormatFloat(QStringLiteral("#,##0.00"), f.Totais()[k]))) << k;
        // The word boundaries keep a short number such as 88 from being found inside a longer one
        // such as 1880.
        for (const char *n : {"1234567", "88", "501", "4321", "1300", "7703"})
            EXPECT_TRUE(
                t.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(n)))))
                << n;
    }
    EXPECT_TRUE(sintetico.contains(QStringLiteral("SINTÉTICO")));
    EXPECT_TRUE(analitico.contains(QStringLiteral("ANALÍTICO")));
    EXPECT_TRUE(analitico.contains(QStringLiteral("B.Calc PIS COFINS")));
    // The items of 1234567, under their invoice.
    ASSERT_TRUE(f.QueryNF->Locate(QStringLiteral("nfnum"), 1234567));
    const qsizetype nota = analitico.indexOf(QStringLiteral("1234567"));
    ASSERT_GE(nota, 0);
    // Each description is searched from the invoice's first appearance onwards. A missing one
    // gives -1 and fails the same comparison. The trailing blank demands the whole description,
    // not the beginning of a longer one.
    for (f.QueryNFI->First(); !f.QueryNFI->Eof(); f.QueryNFI->Next())
        EXPECT_GT(analitico.indexOf(f.QueryNFI->FieldByName(QStringLiteral("prodes")).AsString() +
                                        QLatin1Char(' '),
                                    nota),
                  nota);
    EXPECT_FALSE(sintetico.contains(QStringLiteral("B.Calc PIS COFINS")));
}

// The period requests: what the viewer and the print manager receive.
TEST_F(LivrosFiscaisTest, PedidosDosLivrosFiscais)
{
    // A company number unlike the fixture's, to show that P_EMP is taken from the session.
    Sessao.CodigoEmpresa = 12;
    // DataUnica marks a book requested for one date, as the inventory is: its screen has no DtFim
    // and its request no P_DTFIM.
    struct TCaso
    {
        const char *Chave;
        const char *Relatorio;
        bool DataUnica;
    };
    const TCaso casos[] = {{"frmlfapvencpf", "ov_fiscal_saidas_cpf", false},
                           {"formlfcredout", "ov_fiscal_icms_credito_outorg", false},
                           {"formlfregent", "ov_fiscal_icms_registro_entrada", false},
                           {"formlfreginv", "ov_fiscal_icms_registro_inventario", true},
                           {"formlfregsaicpf", "ov_fiscal_icms_saida_pfpj", false}};
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.Chave);
        // Created before the click and destroyed with each round, so Iniciados holds just the
        // start caused by this case.
        TVisualizadorTeste visualizador({QLatin1String(c.Relatorio)});
        ASSERT_TRUE(AbrirTelaPorMenuForm(QLatin1String(c.Chave)));
        // The screen is found by its object name among the open windows, ignoring letter case
        // because the menu key is written in lower case.
        TFormLFPeriodo *tela = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<TFormLFPeriodo *>(w);
                t && t->objectName().compare(QLatin1String(c.Chave), Qt::CaseInsensitive) == 0)
                tela = t;
        ASSERT_NE(tela, nullptr);
        // Both sides are booleans: DtFim has to be null exactly when the book takes a single date.
        EXPECT_EQ(tela->DtFim == nullptr, c.DataUnica);
        tela->DtInicio->SetDate(QDate(2009, 3, 1));
        if (tela->DtFim)
            tela->DtFim->SetDate(QDate(2009, 3, 31));
        tela->bbGerar->Click();
        ASSERT_EQ(visualizador.Iniciados.size(), 1);
        const QStringList args = visualizador.Iniciados.first();
        EXPECT_TRUE(
            args.value(4).endsWith(QStringLiteral("relatorios/") + QLatin1String(c.Relatorio)));
        // Arguments 5 and 6 are fixed for these books, and the report's parameters start at 7.
        EXPECT_EQ(args.mid(5, 2), (QStringList{QStringLiteral("VIS"), QStringLiteral("N")}));
        // The comparison covers order and count as well, so an extra or moved parameter fails. The
        // user travels as the trade name, with both blanks intact.
        QStringList esperados{QStringLiteral("P_EMP=12"),
                              QStringLiteral("P_USU=Comércio  Três Irmãos"),
                              QStringLiteral("P_DTINI=2009-03-01")};
        if (!c.DataUnica)
            esperados << QStringLiteral("P_DTFIM=2009-03-31");
        EXPECT_EQ(args.mid(7), esperados);
        tela->Close();
        // Runs the deletions that closing has postponed, since no event loop runs between the
        // cases. Otherwise a closed screen could linger among the top-level windows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The ICMS apportionment book goes to the print manager, one encoded pair a parameter.
    QStringList recebidos;
    // Stands in for the print manager and reports success. It holds a reference to recebidos, so
    // it must be unregistered before that list goes out of scope.
    RegistrarGerenciadorImpressao([&recebidos](const QString &operacao, const QString &texto) {
        recebidos << operacao << texto;
        return true;
    });
    TFormLFApICMS &ap = AbreTelaAtiva(QStringLiteral("formlfapicms"), FormLFApICMS);
    EXPECT_EQ(ap.ComboData->ItemIndex(), 0);
    ap.DtInicio->SetDate(QDate(2009, 3, 1));
    ap.DtFim->SetDate(QDate(2009, 3, 31));
    ap.bbGerar->Click();
    // An empty handler undoes the registration before the check, so nothing can call into this
    // test's locals later.
    RegistrarGerenciadorImpressao({});
    // The exact list also proves that a single request was sent. Values are percent-encoded as
    // UTF-8: "é" becomes %C3%A9 and each of the two blanks its own %20. P_TPDT is the combo's
    // index, 0, sent unchanged.
    EXPECT_EQ(
        recebidos,
        (QStringList{QStringLiteral("APURACAO_ICMS"),
                     QStringLiteral("P_EMP=12&P_USU=Com%C3%A9rcio%20%20Tr%C3%AAs%20Irm%C3%A3os&"
                                    "P_TPDT=0&P_DTINI=2009-03-01&P_DTFIM=2009-03-31")}));
}

// The entry register starts on the period kept in the company's configuration, or 01/01/1500.
TEST_F(LivrosFiscaisTest, RegistroDeEntradasLeOPeriodoDaConfiguracao)
{
    // Inserts or updates, so the test works whether or not the company already has a configuration
    // row.
    ExecutaSQL(QStringLiteral("insert into conf (confempparcod, confdtilfiscais, confdtflfiscais) "
                              "values (:0, '2024-02-01', '2024-02-29') on conflict (confempparcod) "
                              "do update set confdtilfiscais = excluded.confdtilfiscais, "
                              "confdtflfiscais = excluded.confdtflfiscais"),
               Variant(TFixtureFiscal::Empresa));
    TFormLFRegEnt &f = AbreTelaAtiva(QStringLiteral("formlfregent"), FormLFRegEnt);
    EXPECT_EQ(f.DtInicio->Date(), QDate(2024, 2, 1));
    EXPECT_EQ(f.DtFim->Date(), QDate(2024, 2, 29));
    f.Close();
    // The first screen has to be gone before the second opens, so that the new one reads its
    // period afresh for the other company.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Sessao.CodigoEmpresa = TFixtureFiscal::EmpresaDF;
    // Whether this company has a row with null dates or no row at all, the screen below has no
    // stored period to read.
    ExecutaSQL(QStringLiteral("update conf set confdtilfiscais = null, confdtflfiscais = null "
                              "where confempparcod = :0"),
               Variant(TFixtureFiscal::EmpresaDF));
    TFormLFRegEnt &g = AbreTelaAtiva(QStringLiteral("formlfregent"), FormLFRegEnt);
    EXPECT_EQ(g.DtInicio->Date(), QDate(1500, 1, 1));
    EXPECT_EQ(g.DtFim->Date(), QDate(1500, 1, 1));
}

// The relation of ICMS exit records: its request in the order sent, an empty company as 0.
TEST_F(LivrosFiscaisTest, RelacaoDeRegistrosDeSaida)
{
    TFormRelFiscalIcmsRegSaida &f =
        AbreTelaAtiva(QStringLiteral("formrelfiscalicmsregsaida"), FormRelFiscalIcmsRegSaida);
    // The company's code and name are already filled in on opening, without any input from the
    // test.
    EXPECT_EQ(f.EditEmpCod->Text(), QString::number(TFixtureFiscal::Empresa));
    EXPECT_EQ(f.EditEmpDes->Text(), QStringLiteral("DISTRIBUIDORA ORVALEK LTDA"));
    f.DtDe->SetDate(QDate(2009, 3, 1));
    f.DtAte->SetDate(QDate(2009, 3, 31));
    Imagem(f, QStringLiteral("FormRelFiscalIcmsRegSaida.png"));
    // This relation sends the user's code, unlike the period requests above, which send the trade
    // name.
    const QString usuario = QStringLiteral("P_USU=%1").arg(UsuarioFantasia);
    // The parameters are checked first at the screen's defaults. P_EMP is spelled out as 7001, so
    // it must change along with the fixture's company.
    EXPECT_EQ(f.Relatorio().Parametros(),
              (QStringList{usuario, QStringLiteral("P_TPDT=1"), QStringLiteral("P_DTDE=2009-03-01"),
                           QStringLiteral("P_DTATE=2009-03-31"), QStringLiteral("P_EMP=7001"),
                           QStringLiteral("P_ORIGEM=0"), QStringLiteral("P_ORDEM=1")}));
    // Date type and order are sent as index plus one, origin as the bare index: 1 becomes
    // P_TPDT=2, 3 becomes P_ORDEM=4 and 2 stays P_ORIGEM=2.
    f.RGTipoData->SetItemIndex(1);
    f.RGOrdem->SetItemIndex(3);
    f.RGOrigem->SetItemIndex(2);
    f.EditEmpCod->SetText(QString());
    TVisualizadorTeste visualizador({QStringLiteral("ov_fiscal_icms_registro_saida")});
    f.tbImprimir->Click();
    ASSERT_EQ(visualizador.Iniciados.size(), 1);
    const QStringList args = visualizador.Iniciados.first();
    EXPECT_TRUE(args.value(4).endsWith(QStringLiteral("ov_fiscal_icms_registro_saida")));
    // The two fixed arguments precede the same parameters in the same order as Parametros() gave
    // them, now with the changed choices.
    EXPECT_EQ(args.mid(5),
              (QStringList{QStringLiteral("VIS"), QStringLiteral("N"), usuario,
                           QStringLiteral("P_TPDT=2"), QStringLiteral("P_DTDE=2009-03-01"),
                           QStringLiteral("P_DTATE=2009-03-31"), QStringLiteral("P_EMP=0"),
                           QStringLiteral("P_ORIGEM=2"), QStringLiteral("P_ORDEM=4")}));
}

} // namespace
