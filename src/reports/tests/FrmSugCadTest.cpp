// "Imprimir Sugestão de Cadastro" driven as a user over a small price book: the packagings
// listed, the channel tables, the grid's price rules and marks, the sheet (with and without the
// logo, page breaks at a brand change) and the export of the marked rows.
#include "reports/tests/VendaCPFTestSupport.h"

#include "core/printing/FormExportaArq.h"
#include "core/tests/FormsTestSupport.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "reports/FrmSugCad.h"
#include "testsupport/ImagemTela.h"
#include "testsupport/PastaProgramaTeste.h"
#include "testsupport/PlanilhaLida.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The same numbers serve as keys in several tables: 7781 is the book here, but also the coffee,
// brand A, the subcategory CAFES and the sellable application. Check which table a literal belongs
// to before changing it.
constexpr int Livro = 7781, LivroSemPrazo = 7782;
constexpr int ProCafe = 7781, ProAcucar = 7782, ProOleo = 7783, ProForaDeVenda = 7784;

// The price book is seeded once for the suite, while each test gets a new screen, so filters,
// marks and typed prices don't carry over. The helpers drive the form's own controls and read the
// results from its dataset, QSugCad.
class FrmSugCadTest : public VendaCPFTest
{
protected:
    static void SetUpTestSuite()
    {
        VendaCPFTest::SetUpTestSuite();
        // Book 7781 stands for the whole set: when it exists, none of the statements below run. A
        // row added to the list therefore doesn't reach a database that was already seeded.
        if (ExisteRegistroSQL(QStringLiteral("select 1 from lp where lpcod = 7781")))
            return;
        // Parents come before the rows that carry their codes. The values are picked to separate
        // the cases: the 7-day term has the higher code (78), so the shortest term isn't simply
        // the first one. A precopercncontr of 10 turns coffee's 10,00 into 11,00 for
        // non-taxpayers. The sugar has two fpe rows, one per company, which would list it twice if
        // the supplier filter joined them carelessly.
        for (const char *sql : {
                 "insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (7781, 'LIVRO SUGESTAO', "
                 "'GO', 7100), (7782, 'LIVRO SEM PRAZO', 'GO', 7100)",
                 "insert into clp (clpcod, clpdes, clpqtdedias) values (77, 'TRINTA DIAS', 30), "
                 "(78, 'SETE DIAS', 7)",
                 "insert into lpclp (lpclplpcod, lpclpclpcod) values (7781, 77), (7781, 78)",
                 "insert into app (appcod, appdes, appcom) values (7781, 'REVENDA', 'S'), (7782, "
                 "'USO INTERNO', 'N')",
                 "insert into depp (deppcod, deppdes) values (7781, 'MERCEARIA SUG')",
                 "insert into secp (secpcod, secpdes, secpdeppcod) values (7781, 'GRAOS SUG', "
                 "7781)",
                 "insert into cat (catcod, catdes, catsecpcod) values (7781, 'BASICOS SUG', 7781)",
                 "insert into scat (scatcod, scatdes, scatcatcod) values (7781, 'CAFES', 7781), "
                 "(7782, 'ACUCARES', 7781)",
                 "insert into marcas (marcascod, marcasdes) values (7781, 'MARCA A'), (7782, "
                 "'MARCA B')",
                 "insert into pro (procod, prodes, promarcascod, proscatcod, proref) values (7781, "
                 "'CAFE', 7781, 7781, 'CF1'), (7782, 'ACUCAR', 7781, 7782, 'AC1'), (7783, 'OLEO', "
                 "7782, 7781, 'OL1'), (7784, 'SABAO', 7781, 7781, 'SB1')",
                 // coffee in 1, 6 and 12; sugar in 1 only; oil in 12; soap not sold
                 "insert into uve_base (uveprocod, uvetipo, uvedes, uvemult, uvedivunit, "
                 "uvedispven, uvecodbar, uveun) values (7781, 'P', 'UN', 1, 1, 'S', '7890001', "
                 "'UN'), (7781, 'A', 'CX6', 6, 6, 'S', '7890006', 'CX'), (7781, 'A', 'CX12', 12, "
                 "12, 'S', '7890012', 'CX'), (7782, 'P', 'KG', 1, 1, 'S', '7890101', 'KG'), "
                 "(7783, 'P', 'CX12', 12, 12, 'S', '7890212', 'CX'), (7784, 'P', 'UN', 1, 1, 'S', "
                 "'7890301', 'UN')",
                 "insert into est (estempparcod, estprocod, estdispven, estappcod) values (7100, "
                 "7781, 'S', 7781), (7100, 7782, 'S', 7781), (7100, 7783, 'S', 7781), (7100, 7784, "
                 "'S', 7782)",
                 "insert into preco (precolpcod, precoprocod, precodisp, precovlvendaatual, "
                 "precopercncontr) values (7781, 7781, 'S', 10, 10), (7781, 7782, 'S', 5, 10), "
                 "(7781, 7783, 'S', 2, 10), (7781, 7784, 'S', 3, 10)",
                 "insert into par (parcod, pardes) values (7790, 'FORNECEDOR SUG') on conflict do "
                 "nothing",
                 "insert into forn (forparcod) values (7790) on conflict do nothing",
                 "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo) values (7100, "
                 "7790, 7782, 'P'), (5001, 7790, 7782, 'P')",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void SetUp() override
    {
        VendaCPFTest::SetUp();
        // Created after the base fixture is set up and deleted before it is torn down, so the
        // screen lives entirely inside the base fixture's setup.
        tela = new TFrmSugCad;
    }
    void TearDown() override
    {
        // If the form has already been destroyed, the QPointer holds null and the delete does
        // nothing.
        delete tela.data();
        VendaCPFTest::TearDown();
    }

    // "&Selecionar" on the book, channel and taxpayer condition given.
    void Seleciona(int livro = Livro, int canal = 0, bool contribuinte = true)
    {
        // Only these four controls are written. A supplier or brand typed earlier stays in force,
        // so a test that changes filters has to clear the old one itself. The description is
        // filled in directly, with the same text even for LivroSemPrazo.
        tela->EditLP->SetText(QString::number(livro));
        tela->EditLPDes->SetText(QStringLiteral("LIVRO SUGESTAO"));
        tela->RgCanal->SetItemIndex(canal);
        tela->checkContribuinte->SetChecked(contribuinte);
        tela->ToolButton1->Click();
    }

    // The rows as "product|multiplier|mark|unit|box".
    QStringList Linhas()
    {
        QStringList l;
        TQuery &q = *tela->QSugCad;
        // The walk leaves the cursor past the last row, so a test that then needs a particular row
        // must locate it again.
        for (q.First(); !q.Eof(); q.Next())
            l << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(q.FieldByName(QStringLiteral("uveestprocod")).AsInteger())
                     .arg(q.FieldByName(QStringLiteral("uvemult")).AsFloat())
                     .arg(q.FieldByName(QStringLiteral("x")).AsString().trimmed(),
                          FormatFloat(QStringLiteral("0.00"),
                                      q.FieldByName(QStringLiteral("vun")).AsFloat()),
                          FormatFloat(QStringLiteral("0.00"),
                                      q.FieldByName(QStringLiteral("vcx")).AsFloat()));
        return l;
    }

    const TReportDocument &Imprime()
    {
        // The counter proves that this click produced exactly one document; without it, a click
        // that printed nothing would go unnoticed and the previous sheet would be checked again.
        const int antes = impressos_;
        tela->tbImprimir->Click();
        // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
        // returning a reference can't do.
        EXPECT_EQ(impressos_, antes + 1);
        // This refers to the fixture's single document, not a copy. A reference kept from an
        // earlier call shows the new sheet after the next one, so finish with the first before
        // printing again.
        return documento_;
    }

    QPointer<TFrmSugCad> tela;
    // Being a member, the clock is already fixed when SetUp creates the screen. ExportaOsMarcados
    // relies on this instant for the file name it expects.
    TRelogioServidorFixo relogio_{QDateTime(QDate(2024, 3, 4), QTime(9, 30))};
};

// The packagings of the products for sale with a sellable application: the ones above one unit,
// or the unit when there is none; every row marked; the box price the channel table's for the
// book's shortest term, the unit price over the packaging's divisor; non-taxpayers at "Balcão"
// read tp_bl_ncontr.
TEST_F(FrmSugCadTest, SelecionaPorCanal)
{
    EXPECT_FALSE(tela->tbImprimir->Enabled());
    EXPECT_FALSE(tela->tbExportar->Enabled());
    struct Caso
    {
        int Canal;
        bool Contribuinte;
        // The leading space is part of the value TabelaCanal() returns; it lets the name be
        // appended straight after "from" in the query below.
        const char *Tabela;
        QStringList Linhas;
    };
    // Worked for coffee in CX12: 10,00 x 12 = 120,00 for a taxpayer, and 11,00 x 12 = 132,00 with
    // the 10 percent added. Coffee's single unit is absent because larger packagings exist, while
    // sugar, which has nothing larger, keeps its unit. Soap is absent because its application has
    // appcom 'N'. The order follows brand, then subcategory (ACUCARES before CAFES).
    const Caso casos[] = {
        {0,
         true,
         " tp_tl",
         {"7782|1|X|5,00|5,00", "7781|12|X|10,00|120,00", "7781|6|X|10,00|60,00",
          "7783|12|X|2,00|24,00"}},
        {1,
         false,
         " tp_bl_ncontr",
         {"7782|1|X|5,50|5,50", "7781|12|X|11,00|132,00", "7781|6|X|11,00|66,00",
          "7783|12|X|2,20|26,40"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Tabela);
        Seleciona(Livro, c.Canal, c.Contribuinte);
        EXPECT_EQ(tela->TabelaCanal(), QLatin1String(c.Tabela));
        EXPECT_EQ(Linhas(), c.Linhas) << Linhas().join(u'\n').toStdString();
        EXPECT_TRUE(tela->tbImprimir->Enabled());
        // the box prices are the channel view's for the shortest term (7 days: column 78)
        TQuery &q = *tela->QSugCad;
        // The literal rows above fix the amounts; this loop ties each of them to its source,
        // reading column 78 for the same book, product and segment.
        for (q.First(); !q.Eof(); q.Next())
            EXPECT_DOUBLE_EQ(
                q.FieldByName(QStringLiteral("vcx")).AsFloat(),
                RetornaValorSQL(
                    QStringLiteral("select tp_cl_78 from") + QLatin1String(c.Tabela) +
                        QStringLiteral(" where tp_cl_lpcod = 7781 and "
                                       "tp_cl_procod = :0 and "
                                       "tp_cl_ssegcod = :1"),
                    VarArrayOf({q.FieldByName(QStringLiteral("uveestprocod")).AsInteger(),
                                q.FieldByName(QStringLiteral("uvessegcod")).AsInteger()}))
                    .AsFloat());
    }
    // filters: the supplier's product (once, though supplied in two companies), the brand
    tela->EditFor->SetText(QStringLiteral("7790"));
    // The default arguments return to channel 0 as a taxpayer, so the price expected is 5,00 and
    // not the 5,50 left by the last case.
    Seleciona();
    EXPECT_EQ(Linhas(), QStringList{QStringLiteral("7782|1|X|5,00|5,00")});
    // The supplier's only product here is of brand A, so leaving the code in place would mix that
    // filter into the brand B check.
    tela->EditFor->SetText(QString());
    tela->EditMarca->SetText(QStringLiteral("7782"));
    Seleciona();
    EXPECT_EQ(Linhas(), QStringList{QStringLiteral("7783|12|X|2,00|24,00")});
}

// Without a book, or with a book without payment terms, nothing is selected.
TEST_F(FrmSugCadTest, LivroObrigatorioComPrazos)
{
    // Answers are queued before the click that raises the message. The count of pending answers at
    // the end shows that both messages really appeared.
    RespondeMensagem(dialogs, QStringLiteral("Selecione pelo menos o livro de preço."), mrOk);
    // Clicked directly, because Seleciona would fill in the book.
    tela->ToolButton1->Click();
    RespondeMensagem(dialogs, QStringLiteral("O livro de preço não possui prazos de pagamento."),
                     mrOk);
    // This book exists in lp but has no lpclp row, so it passes the first check and stops at the
    // second.
    Seleciona(LivroSemPrazo);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_FALSE(tela->QSugCad->Active());
    EXPECT_FALSE(tela->tbImprimir->Enabled());
}

// Typing a unit price with the unit column selected sets the box price, and the other way round;
// marks by double click and by the title; nothing is ever inserted.
TEST_F(FrmSugCadTest, PrecosEMarcasNaGrade)
{
    Seleciona();
    TQuery &q = *tela->QSugCad;
    // Coffee has two rows, so the product code alone could land on CX6; the multiplier settles it.
    ASSERT_TRUE(q.Locate(QStringLiteral("uveestprocod;uvemult"), VarArrayOf({ProCafe, 12})));
    // The selected column decides which price is taken as typed and which is recalculated: 5 is
    // the unit price, 6 the box price. It has to be set before the edit.
    tela->DBGrid1->SetSelectedIndex(5);
    q.Edit();
    q.FieldByName(QStringLiteral("vun")).SetAsFloat(10);
    q.Post();
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("vcx")).AsFloat(), 120);
    tela->DBGrid1->SetSelectedIndex(6);
    q.Edit();
    q.FieldByName(QStringLiteral("vcx")).SetAsFloat(150);
    q.Post();
    // 150 / 12 = 12,50: the box price goes back to the unit through the packaging's divisor.
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("vun")).AsFloat(), 12.5);

    // The cursor is still on coffee CX12, which was marked by the selection, so the double click
    // removes its mark.
    tela->DBGrid1->OnDblClick(tela->DBGrid1);
    EXPECT_NE(q.FieldByName(QStringLiteral("x")).AsString(), QStringLiteral("X"));
    TColumn *marca = tela->DBGrid1->Columns().Items(0);
    EXPECT_EQ(marca->Title().Caption(), QStringLiteral("X"));
    // Three rows are marked and one isn't at this point. The first title click clears them all
    // instead of inverting each one; the second marks all four.
    tela->DBGrid1->OnTitleClick(marca);
    EXPECT_EQ(Linhas().filter(QStringLiteral("|X|")).size(), 0);
    tela->DBGrid1->OnTitleClick(marca);
    EXPECT_EQ(Linhas().filter(QStringLiteral("|X|")).size(), 4);

    // the title search of another column
    dialogs.AnswerInput(QStringLiteral("caf"));
    // "caf" finds CAFE, so the search accepts a lower-case beginning of the description. The count
    // above left the cursor at the end, so the search must also be able to move back.
    tela->DBGrid1->OnTitleClick(tela->DBGrid1->Columns().Items(2));
    EXPECT_EQ(q.FieldByName(QStringLiteral("uveestprocod")).AsInteger(), ProCafe);
    dialogs.AnswerInput(QStringLiteral("nada"));
    RespondeMensagem(dialogs, QStringLiteral("Produto não encontrado."), mrOk);
    tela->DBGrid1->OnTitleClick(tela->DBGrid1->Columns().Items(2));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // The first dialog recorded is the input box of the "caf" search.
    EXPECT_EQ(dialogs.Records().first().Caption, QStringLiteral("Busca de Produto"));

    // The refusal is an EAbort thrown by Append itself, and the row count confirms that no blank
    // row stayed behind.
    EXPECT_THROW(q.Append(), EAbort);
    EXPECT_EQ(q.RecordCount(), 4);
}

// The sheet of the marked rows: header (title, book, heads), brand and subcategory headings,
// items, "Totais:" with the count; the logo when the program folder has one, none otherwise.
TEST_F(FrmSugCadTest, FolhaDosMarcados)
{
    // The folder starts without Logo.bmp, which is what the first print needs; the file is added
    // only for the second.
    TPastaProgramaTeste pasta;
    Seleciona();
    tela->ComboBoxTitulo->SetItemIndex(1);
    TQuery &q = *tela->QSugCad;
    ASSERT_TRUE(q.Locate(QStringLiteral("uveestprocod"), ProOleo));
    // Oil is the only product of brand B, so unmarking it must remove the brand's heading as well
    // as the item.
    tela->DBGrid1->OnDblClick(tela->DBGrid1);
    const TReportDocument &d = Imprime();
    ASSERT_EQ(d.PageCount(), 1);
    EXPECT_EQ(d.Orientation(), QPageLayout::Portrait);
    // Textos counts pages from 1, while Page() below counts from 0.
    const QStringList t = Textos(d, 1);
    // Each item prints six texts: bar code, description with brand and packaging, reference,
    // multiplier, unit price and box price. "Cod. Pro." holds proref (AC1), not the product's
    // number. The brand heading appears once and the subcategory at each change. The total counts
    // rows, not products: one sugar and two coffee packagings make 3.
    const QStringList esperado{"Tabela de Preço",
                               "Pagina: 0001",
                               "Livro de preço:",
                               "7781 - LIVRO SUGESTAO",
                               "Cód. Barra",
                               "Descrição",
                               "Cod. Pro.",
                               "Emb.",
                               "Preço Un.",
                               "Preço Cx",
                               "MARCA A",
                               "ACUCARES",
                               "7890101",
                               "ACUCAR MARCA A KG",
                               "AC1",
                               "1",
                               "5,00",
                               "5,00",
                               "CAFES",
                               "7890012",
                               "CAFE MARCA A CX12",
                               "CF1",
                               "12",
                               "10,00",
                               "120,00",
                               "7890006",
                               "CAFE MARCA A CX6",
                               "CF1",
                               "6",
                               "10,00",
                               "60,00",
                               "Totais:",
                               "3 Ítens",
                               ""};
    // The comparison starts at the second text; the page's first one is left out.
    EXPECT_EQ(t.mid(1), esperado) << t.join(u'|').toStdString();
    EXPECT_FALSE(t.join(u'|').contains(QStringLiteral("OLEO")));
    int imagens = 0;
    for (const TReportItem &i : d.Page(0))
        imagens += i.kind == TReportItem::Kind::Image;
    EXPECT_EQ(imagens, 0);
    // Printing only the marked rows must not leave the grid's dataset filtered, or the unmarked
    // ones would vanish from the screen.
    EXPECT_FALSE(q.Filtered());

    QImage logo(40, 10, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    ASSERT_TRUE(logo.save(pasta.Arquivo(QStringLiteral("Logo.bmp"))));
    // From here on d shows this second sheet too, since both names refer to the same document.
    const TReportDocument &c = Imprime();
    for (const TReportItem &i : c.Page(0))
        if (i.kind == TReportItem::Kind::Image) {
            // The counter is still 0 from the first sheet, so the final 1 belongs to this one
            // alone.
            ++imagens;
            EXPECT_NEAR(i.rect.x(), 12, 0.01);
            EXPECT_NEAR(i.rect.width(), 43, 0.01);
        }
    EXPECT_EQ(imagens, 1);
    const QString texto = TextoImpresso(QStringLiteral("frmsugcad-folha"));
    EXPECT_TRUE(texto.contains(QStringLiteral("3 Ítens")));
    tela->show();
    GuardaImagemTela(*tela, QStringLiteral("frmsugcad"));
}

// A brand change on the last lines of a page: its headings where the page ends, then the next
// page's header with the row's headings, and the item.
TEST_F(FrmSugCadTest, MudancaDeMarcaNoFimDaPagina)
{
    bool achou = false;
    // How many lines fit on a page isn't assumed. Each extra sugar product pushes the oil one item
    // further down, and the loop stops at the first amount that puts the brand change at the
    // page's end. The codes run from 7801 to at most 7875, inside the 7800 to 7899 range that the
    // deletes cover; a wider loop must stay within it.
    for (int extras = 55; extras <= 75 && !achou; ++extras) {
        SCOPED_TRACE(extras);
        // Removes the previous round's products, dependent rows first and pro last. It runs in the
        // first round too, so leftovers of an interrupted run don't alter the count.
        ExecutaSQL(QStringLiteral("delete from preco where precoprocod between 7800 and 7899"));
        ExecutaSQL(QStringLiteral("delete from est where estprocod between 7800 and 7899"));
        ExecutaSQL(QStringLiteral("delete from uve_base where uveprocod between 7800 and 7899"));
        ExecutaSQL(QStringLiteral("delete from pro where procod between 7800 and 7899"));
        // All extras share the sugar's brand and subcategory, which keeps them ahead of the coffee
        // and the oil without adding headings. The padding to two digits makes text order equal
        // numeric order: 05 comes before 10.
        ExecutaSQL(QStringLiteral("insert into pro (procod, prodes, promarcascod, proscatcod) "
                                  "select 7800 + g, 'ACUCAR ' || lpad(g::text, 2, '0'), 7781, "
                                  "7782 from generate_series(1, :0) g"),
                   Variant(extras));
        // A single one-unit packaging gives exactly one row per product, through the same rule
        // that lists the sugar.
        ExecutaSQL(QStringLiteral("insert into uve_base (uveprocod, uvetipo, uvedes, uvemult, "
                                  "uvedivunit, uvedispven) select procod, 'P', 'UN', 1, 1, 'S' "
                                  "from pro where procod between 7800 and 7899"));
        ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estdispven, "
                                  "estappcod) select 7100, procod, 'S', 7781 from pro where "
                                  "procod between 7800 and 7899"));
        ExecutaSQL(QStringLiteral("insert into preco (precolpcod, precoprocod, precodisp, "
                                  "precovlvendaatual) select 7781, procod, 'S', 1 from pro where "
                                  "procod between 7800 and 7899"));
        Seleciona();
        // everything of brand A first, the oil of brand B last
        const TReportDocument &d = Imprime();
        if (d.PageCount() < 2)
            continue;
        const QStringList p1 = Textos(d, 1), p2 = Textos(d, 2);
        // CAFES as the last text isn't enough, since brand A's coffee has that heading too. With
        // MARCA B also on the page, it has to be the oil's heading.
        if (p1.isEmpty() || p1.last() != QStringLiteral("CAFES") ||
            !p1.contains(QStringLiteral("MARCA B")))
            continue;
        achou = true;
        // "Preço Cx" is the last column head, so whatever follows it is the page's body.
        const int i = int(p2.indexOf(QStringLiteral("Preço Cx")));
        ASSERT_GE(i, 0);
        EXPECT_EQ(p2.mid(i + 1, 4),
                  (QStringList{"MARCA B", "CAFES", "7890212", "OLEO MARCA B CX12"}))
            << p2.join(u'|').toStdString();
        // Same position as on the first page: the title is at index 1 and the page number at index
        // 2.
        EXPECT_EQ(p2.at(2), QStringLiteral("Pagina: 0002"));
    }
    // Without this, a layout in which no amount hits the page's end would pass with nothing
    // checked.
    EXPECT_TRUE(achou);
    // The price book is shared by the suite and these products belong to book 7781, so leaving
    // them would break the exact row lists that other tests expect.
    ExecutaSQL(QStringLiteral("delete from preco where precoprocod between 7800 and 7899"));
    ExecutaSQL(QStringLiteral("delete from est where estprocod between 7800 and 7899"));
    ExecutaSQL(QStringLiteral("delete from uve_base where uveprocod between 7800 and 7899"));
    ExecutaSQL(QStringLiteral("delete from pro where procod between 7800 and 7899"));
}

// "Exportar" writes the marked rows only, named after the listing and the server's time.
TEST_F(FrmSugCadTest, ExportaOsMarcados)
{
    TAreaDeTrabalhoTeste desktop;
    Seleciona();
    TQuery &q = *tela->QSugCad;
    ASSERT_TRUE(q.Locate(QStringLiteral("uveestprocod"), ProAcucar));
    // Takes the mark off the sugar, leaving it as the row that must be missing from the file.
    tela->DBGrid1->OnDblClick(tela->DBGrid1);
    // The answers are queued in the order the dialogs open: the export form, then the message. The
    // lambda works the form's own controls, and the reference cast throws if a different form
    // arrives.
    dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
        auto &e = dynamic_cast<TFormExportaArq &>(form);
        e.RadioGroup1->SetItemIndex(0);
        e.bbSelAb->Click();
        return mrNone;
    });
    dialogs.AnswerForm(QStringLiteral("TFormMens"), mrOk);
    tela->tbExportar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_FALSE(q.Filtered());
    // The name carries the fixed clock's 4 March 2024, 09:30:00 as "04-03-2024 093000"; the real
    // time would never match.
    const QStringList arquivos =
        QDir(desktop.Pasta())
            .entryList({QStringLiteral("Sugestao De Cadastro 04-03-2024 093000.xlsx")},
                       QDir::Files);
    ASSERT_EQ(arquivos.size(), 1);
    // Flattening the rows to one JSON text lets the checks look for a description without
    // depending on its column.
    const QString linhas = QString::fromUtf8(
        QJsonDocument(LeXLSX(desktop.Arquivo(arquivos[0])).value(QStringLiteral("rows")).toArray())
            .toJson(QJsonDocument::Compact));
    EXPECT_TRUE(linhas.contains(QStringLiteral("CAFE MARCA A CX12"))) << linhas.toStdString();
    EXPECT_FALSE(linhas.contains(QStringLiteral("ACUCAR MARCA A KG"))) << linhas.toStdString();
}

} // namespace

namespace {

// Every lookup of the screen finds its fixture row by code and lists it by description.
TEST_F(FrmSugCadTest, BuscasDosFiltros)
{
    const struct
    {
        // A pointer to member lets the table name a field of the form without holding a form; it
        // is applied to the current test's screen in the loop.
        TEdit *TFrmSugCad::*Edit;
        int Codigo;
        const char *Descricao;
    } casos[] = {
        {&TFrmSugCad::EditLP, Livro, "LIVRO SUGESTAO"},
        {&TFrmSugCad::EditDepCod, 7781, "MERCEARIA SUG"},
        {&TFrmSugCad::EditSecpCod, 7781, "GRAOS SUG"},
        {&TFrmSugCad::EditCatCod, 7781, "BASICOS SUG"},
        {&TFrmSugCad::EditScatCod, 7782, "ACUCARES"},
        {&TFrmSugCad::EditSegCod, ProCafe, "CAFE"},
        {&TFrmSugCad::EditMarca, 7782, "MARCA B"},
        {&TFrmSugCad::EditFor, 7790, "FORNECEDOR SUG"},
    };
    for (const auto &c : casos) {
        // QPointer doesn't offer the ->* operator, so the raw pointer is taken first.
        TEdit *edit = tela.data()->*c.Edit;
        SCOPED_TRACE(edit->objectName().toStdString());
        // Mode 1 yields a query that takes the code and returns the description; mode 2, below,
        // takes a description pattern and lists matches with the code in the first column.
        EXPECT_EQ(RetornaValorSQL(tela->SQLLookup(edit, 1), c.Codigo).AsString(),
                  QLatin1String(c.Descricao));
        auto lista = AbreConsultaSQL(tela->SQLLookup(edit, 2), QLatin1String(c.Descricao) + u'%');
        // Must stop here when the list is empty, because the next line reads the first row.
        ASSERT_FALSE(lista->Eof());
        EXPECT_EQ(lista->Fields(0).AsInteger(), c.Codigo);
    }
}

} // namespace
