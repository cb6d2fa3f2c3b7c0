// The price-book columns, the channel price update and the price quotation on the sales fixture
// (built once, committed: the column register writes in transactions of its own). Tests that
// only read add their rows in a transaction undone afterwards.
#include "PrecosVendasTestSupport.h"

namespace {

// Drives three screens through their own controls: the price quotation, the register of price-book
// columns and the channel price update. The results are compared with plain SQL on the same
// tables. A dialog's answer is queued before the click or focus change that raises it, and
// PendingAnswers at zero shows that the queued ones were used. The tests share one set of
// committed rows, so the two register tests put back by hand the links and columns they touch,
// while the filter cases each end in a rollback.
class PrecosColunasTest : public PrecosVendasTest
{
};

// --- price quotation ---------------------------------------------------------------------------

// The prices of the book's columns are those "f_preco" gives for a plan of each column, titled by
// the columns' descriptions, in the order of their days; the available stock in packages.
TEST_F(PrecosColunasTest, CotacaoMostraOsPrecosDasColunas)
{
    // The four deductions stand inside the inner brackets with the stock, so the division by
    // uvemult applies to the net quantity: 130 in stock less 10 reserved, with uvemult 12, gives
    // 10 packages. The comparison is exact, the blank at the end included.
    EXPECT_EQ(ExprQtdeDisponivelEmbalagem(),
              QStringLiteral(
                  "((estqtde - estqtderes - estqtdebloq - estqtdepend - estqtdediverg)/uvemult) "));
    TFormLLP &f = Abre(QStringLiteral("formllp"), FormLLP);
    EXPECT_EQ(f.Caption(), QStringLiteral("Cotação de Preço - [") + LoginSuporte.toUpper() +
                               QStringLiteral("]"));
    // No book has been chosen yet, so the selection stops at this message and the query stays
    // closed.
    Responde(QStringLiteral("Selecione o livro de preço"), mrOk);
    f.bbSel->Click();
    EXPECT_FALSE(f.QueryLoc->Active());

    Seleciona(f, F::Livro);
    ASSERT_TRUE(f.QueryLoc->Active());
    QStringList titulos;
    // Eight fixed headings come first, at indexes 0 to 7; the book's own columns follow from index
    // 8, one heading for each.
    for (int i = 0; i < f.DBGridB->Columns().Count(); ++i)
        titulos << f.DBGridB->Columns()[i]->Title().Caption();
    EXPECT_EQ(titulos.join(u';'),
              QStringLiteral("Produto;Referencia;Descrição;UN;Estoque;Est.Res.;Est.Bloq.;Est. "
                             "Disp.;A VISTA;14 DIAS"));
    EXPECT_EQ(f.StatusBar1->Panels()[0].Text(), QStringLiteral("Busca por PRODUTO:"));
    // f_preco's table value for a plan of each column, per packaging.
    const QString esperado = QStringLiteral(
        "select string_agg(to_char(a.fprvltab,'99999999.99')||'|'||to_char(b.fprvltab,"
        "'99999999.99'), ';' order by a.fprembcod) from f_preco(:0, null, null, :1, null, null, "
        "null) a join f_preco(:0, null, null, :2, null, null, null) b on b.fprprocod = "
        "a.fprprocod and b.fprembcod = a.fprembcod where a.fprprocod = :3");
    // Linhas joins the fields with a bar, so a row reads "100|228.00|235.98" and mid(4) drops the
    // four characters "100|". Keeping the bar in the prefix stops a code such as 1000 from
    // matching.
    QStringList precos;
    for (const QString &l : Linhas(
             *f.QueryLoc, {QStringLiteral("procod"), QStringLiteral("v1"), QStringLiteral("v2")}))
        if (l.startsWith(QStringLiteral("100|")))
            precos << l.mid(4);
    // The book goes to both f_preco calls through :0, while :1 and :2 carry a plan of the first
    // and of the second column shown. The join on product and packaging puts the two prices of one
    // package side by side.
    const QString valores =
        Valor(esperado, VarArrayOf({F::Livro, F::PlanoColuna1, F::PlanoColuna3, F::ProdutoST}));
    // to_char pads its result with blanks to the width of the mask, so each half is trimmed before
    // it can equal the text of the grid.
    QStringList limpos;
    for (const QString &v : valores.split(u';'))
        limpos << v.split(u'|').at(0).trimmed() + u'|' + v.split(u'|').at(1).trimmed();
    // This is text order, not numeric: 117.60 comes before 20.00, and 20.00 before 228.00. The
    // query above sorts by packaging code, so without this step the lists could hold the same
    // prices and still differ.
    limpos.sort();
    EXPECT_EQ(precos, limpos);
    ASSERT_EQ(precos.size(), 3); // the unit, the box of 6 and the box of 12
    // The box of 12 at −5 %: 12 × 20 × 0.95 in column 1, × 1.035 in column 3.
    EXPECT_TRUE(precos.contains(QStringLiteral("228.00|235.98")))
        << precos.join(u' ').toStdString();
    Salva(f, QStringLiteral("FormLLP.png"));
}

// The selection's filters as a table of cases, each on rows of its own undone afterwards.
TEST_F(PrecosColunasTest, CotacaoFiltros)
{
    // One case holds the statements that prepare its rows, the filters typed into the screen and
    // the result expected. The statements run inside the case's own transaction, so a case may
    // change shared products without touching the next one.
    struct Caso
    {
        const char *Nome;
        QStringList Preparo;
        int Livro;
        bool Contribuinte;
        QString Fornecedor;
        QString Produto, Embalagem;
        // Total fields of the query: eight fixed ones plus one price for each column of the book.
        // Book 1 with two columns gives 10, and the book without columns gives 8.
        int Campos;
        // An empty list does not mean an empty result: it marks the case of the row limit, where
        // only the count of 100 is checked.
        QStringList Linhas; // procod|v1 (or procod alone without columns)
    } casos[] = {
        {"sem filtros",
         {},
         F::Livro,
         true,
         {},
         {},
         {},
         10,
         {"100|117.60", "100|20.00", "100|228.00", "101|8.50", "102|7.90"}},
        {"livro sem colunas: só o estoque",
         {"insert into lp (lpcod, lpdes, lpuf) values (2, 'SEM COLUNAS', 'SP')",
          "insert into preco (precolpcod, precoprocod, precodisp, precovlvendaatual) values "
          "(2, 102, 'S', 3)"},
         2,
         true,
         {},
         {},
         {},
         8,
         {"102"}},
        {"não contribuinte: a tabela _ncontr",
         {"update preco set precopercncontr = 10 where precoprocod = 102"},
         F::Livro,
         false,
         {},
         {},
         {},
         10,
         {"100|117.60", "100|20.00", "100|228.00", "101|8.50", "102|8.69"}},
        {"fora do livro, não vendida ou indisponível",
         {"update est set estdisplp = 'N' where estprocod = 102",
          "update preco set precodisp = 'N' where precoprocod = 101",
          "update uve_base set uvedispven = 'N' where uvecod = 1002"},
         F::Livro,
         true,
         {},
         {},
         {},
         10,
         {"100|20.00", "100|228.00"}},
        {"fornecedor principal ou alternativo",
         {"insert into par (parcod, pardes) values (500, 'FORNECEDOR')",
          "insert into forn (forparcod) values (500)",
          "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo) values "
          "(1, 500, 101, 'P'), (1, 500, 102, 'A')"},
         F::Livro,
         true,
         QStringLiteral("500"),
         {},
         {},
         10,
         {"101|8.50", "102|7.90"}},
        {"produto e embalagem",
         {},
         F::Livro,
         true,
         {},
         QStringLiteral("100"),
         QStringLiteral("1003"),
         10,
         {"100|228.00"}},
        {"no máximo 100 linhas",
         {"insert into pro (procod, prodes, promarcascod) select g, 'EXTRA ' || g, 1 from "
          "generate_series(1000, 1119) g",
          "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvedivunit, "
          "uvedispven) select g * 10, g, 'P', 'UN', 'UN', 1, 1, 'S' from generate_series(1000, "
          "1119) g",
          "insert into est (estempparcod, estprocod) select 1, g from generate_series(1000, "
          "1119) g",
          "insert into preco (precolpcod, precoprocod, precodisp, precovlvendaatual) select 1, "
          "g, 'S', 1 from generate_series(1000, 1119) g"},
         F::Livro,
         true,
         {},
         {},
         {},
         10,
         {}},
    };
    // Two results come from the prepared rows. With 10 in precopercncontr, product 102 goes from
    // 7.90 to 7.90 × 1.10 = 8.69. In the limit case the 120 products added, 1000 to 1119, join the
    // five rows found without filters, so 125 candidates are cut to 100.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nome);
        // Opened before the prepared statements, so that the Rollback at the end of the loop takes
        // them all back and the next case starts from the fixture's rows again.
        dbvux().StartTransaction();
        for (const QString &sql : c.Preparo)
            ExecutaSQL(sql);
        {
            TFormLLP &f = Abre(QStringLiteral("formllp"), FormLLP);
            f.EditFornCod->SetText(c.Fornecedor);
            f.EditProCod->SetText(c.Produto);
            f.Edit1->SetText(c.Embalagem);
            // Comes after the three filter texts, because this call runs the selection, which
            // reads them.
            Seleciona(f, c.Livro, 0, c.Contribuinte);
            EXPECT_EQ(f.QueryLoc->FieldCount(), c.Campos);
            if (c.Linhas.isEmpty()) {
                EXPECT_EQ(f.QueryLoc->RecordCount(), 100);
            } else {
                QStringList campos{QStringLiteral("procod")};
                // v1 exists only when the book has at least one column; asking for it with eight
                // fields would name a field the query lacks.
                if (c.Campos > 8)
                    campos << QStringLiteral("v1");
                EXPECT_EQ(Linhas(*f.QueryLoc, campos), c.Linhas);
            }
            f.Close();
            // Carries out any deletion that Close left posted, so the screen is gone before the
            // rollback and before the next case opens its own. The reference f must not be used
            // after this.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        dbvux().Rollback();
    }
}

// The channel picks the view; typing narrows by the current column (a comma is a point in a
// numeric one), quotes reach no statement; the product lookup fills the packaging.
TEST_F(PrecosColunasTest, CotacaoCanalBuscaEProduto)
{
    // Runs the six pairs of channel and taxpayer flag; channel 1 with false, for instance, must
    // give tp_bl_ncontr.
    for (int canal = 0; canal < 3; ++canal)
        for (bool contribuinte : {true, false}) {
            const QString tabela = TFormLLP::TabelaCanal(canal, contribuinte);
            EXPECT_EQ(tabela, QString::fromLatin1(canal == 0   ? "tp_tl"
                                                  : canal == 1 ? "tp_bl"
                                                               : "tp_av") +
                                  (contribuinte ? QString() : QStringLiteral("_ncontr")));
            // The blanks around the name make it match whole: " from tp_bl c " is not found in a
            // statement that reads tp_bl_ncontr.
            EXPECT_TRUE(TFormLLP::MontaSQL({1}, canal, contribuinte, false, false)
                            .contains(QStringLiteral(" from ") + tabela + QStringLiteral(" c ")));
        }
    // A channel outside 0 to 2 falls back to the first view instead of giving an empty name.
    EXPECT_EQ(TFormLLP::TabelaCanal(7, true), QStringLiteral("tp_tl"));

    dbvux().StartTransaction();
    // The value is chosen so that the typed digits fall in its middle: 2.5 is found within 12.5,
    // which a search tied to the start of the number would miss.
    ExecutaSQL(QStringLiteral("update est set estqtde = 12.5 where estprocod = 102"));
    TFormLLP &f = Abre(QStringLiteral("formllp"), FormLLP);
    Seleciona(f, F::Livro, 1);
    ASSERT_EQ(f.QueryLoc->RecordCount(), 5);
    // "Estoque": numeric; "2,5" finds 12.5 only.
    f.DBGridBTitleClick(f.DBGridB->Columns()[4]);
    EXPECT_EQ(f.StatusBar1->Panels()[0].Text(), QStringLiteral("Busca por ESTOQUE:"));
    for (QChar c : QStringLiteral("2,5"))
        Tecla(f, c);
    EXPECT_EQ(f.TextoBusca(), QStringLiteral("2.5"));
    EXPECT_EQ(Linhas(*f.QueryLoc, {QStringLiteral("procod")}), QStringList{"102"});
    Tecla(f, u'X'); // a letter is not taken in a numeric column
    EXPECT_EQ(f.TextoBusca(), QStringLiteral("2.5"));
    // "Descrição": text; a quote and a percent sign are searched as themselves.
    f.DBGridBTitleClick(f.DBGridB->Columns()[2]);
    // Kept to show that typing leaves the statement's text as it is; the typed characters travel
    // as the value of the :0 parameter checked further down.
    const QString antes = f.QueryLoc->SQL().Text();
    for (QChar c : QStringLiteral("\"'%"))
        Tecla(f, c);
    // Three keys were sent but only the first remains in the search text, and no row matches it.
    // That is why a single backspace is enough below before the next word is typed.
    EXPECT_EQ(f.TextoBusca(), QStringLiteral("\""));
    EXPECT_EQ(f.QueryLoc->RecordCount(), 0);
    EXPECT_EQ(f.QueryLoc->SQL().Text(), antes);
    Tecla(f, u'\b');
    for (QChar c : QStringLiteral("oleo"))
        Tecla(f, c);
    EXPECT_EQ(f.TextoBusca(), QStringLiteral("OLEO"));
    EXPECT_EQ(Linhas(*f.QueryLoc, {QStringLiteral("procod")}), QStringList{"102"});
    // Only the search and order expressions were rewritten: the rest keeps its case.
    EXPECT_TRUE(
        f.QueryLoc->SQL().Text().contains(QStringLiteral("from tp_bl c where c.tp_cl_lpcod")));
    EXPECT_TRUE(f.QueryLoc->SQL().Text().contains(
        QStringLiteral("UPPER(cast(cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) "
                       "as varchar(254))) like :0")));

    // The product lookup: one sold packaging fills it at once; several open their listing.
    f.EditProCod->SetFocus();
    // Setting the text alone does not run the lookup; moving the focus to EditLP, which leaves the
    // product field, does.
    f.EditProCod->SetText(QString::number(F::ProdutoIPI));
    f.EditLP->SetFocus();
    EXPECT_EQ(f.Edit1->Text(), QStringLiteral("1021"));
    EXPECT_TRUE(f.EditProDes->Text().endsWith(QStringLiteral(" UNIDADE")))
        << f.EditProDes->Text().toStdString();
    // Queued before the focus change below, because the listing opens from within it. The handler
    // picks packaging 1003 by double-click, as a user would, and returns mrNone since the choice
    // has already been made.
    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        auto &lista = dynamic_cast<TFormL &>(form);
        TQuery &q = *lista.QueryLoc;
        QStringList embalagens;
        for (q.First(); !q.Eof(); q.Next())
            embalagens << q.Fields(1).AsString();
        // The order of the listing is not under test, only which packagings it offers, so the
        // codes are sorted before the comparison.
        embalagens.sort();
        EXPECT_EQ(embalagens, (QStringList{"1001", "1002", "1003"}));
        EXPECT_TRUE(q.Locate(q.Fields(1).FieldName(), 1003));
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
    f.EditProCod->SetFocus();
    f.EditProCod->SetText(QString::number(F::ProdutoST));
    f.EditLP->SetFocus();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f.EditProCod->Text(), QStringLiteral("100"));
    EXPECT_EQ(f.Edit1->Text(), QStringLiteral("1003"));
    f.bbSel->Click();
    EXPECT_EQ(Linhas(*f.QueryLoc, {QStringLiteral("procod"), QStringLiteral("v1")}),
              QStringList{"100|228.00"});
}

// The export: the spreadsheet headed by the grid's titles (the columns' descriptions) and the
// text file, named "Cotação de Preço " and the server's time on the desktop.
TEST_F(PrecosColunasTest, CotacaoExporta)
{
    // Stands in for the system's opener and reports success, so an export that opens its file
    // starts no outside program during the test.
    const auto abridor = SetUrlOpener([](const QUrl &) { return true; });
    TFormLLP &f = Abre(QStringLiteral("formllp"), FormLLP);
    Seleciona(f, F::Livro);
    const QDir desktop(DesktopFolder());
    // Exports once in the format at index tipo, 1 for text and 0 for the spreadsheet, and returns
    // the path of the file. Earlier exports are removed first: the name carries the time, so an
    // old file would stay beside the new one and break the count of one. With no file the path is
    // empty.
    auto exporta = [&](int tipo) -> QString {
        for (const QString &a :
             desktop.entryList({QStringLiteral("Cotação de Preço *")}, QDir::Files))
            QFile::remove(desktop.filePath(a));
        dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [tipo](TForm &form) {
            auto &e = dynamic_cast<TFormExportaArq &>(form);
            e.RadioGroup1->SetItemIndex(tipo);
            e.bbSelAb->Click();
            return mrNone;
        });
        dialogs.AnswerForm("TFormMens", [](TForm &) { return mrOk; });
        f.ToolButton1->Click();
        const QStringList arquivos =
            desktop.entryList({QStringLiteral("Cotação de Preço *")}, QDir::Files);
        EXPECT_EQ(arquivos.size(), 1);
        return arquivos.isEmpty() ? QString() : desktop.filePath(arquivos.first());
    };
    const QString txt = exporta(1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Cotação de Preço \\d{2}-\\d{2}-\\d{4} "
                                                  "\\d{6}\\.txt$"))
                    .match(txt)
                    .hasMatch())
        << txt.toStdString();
    QFile arquivo(txt);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QStringList linhas =
        FromWindows1252(arquivo.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    arquivo.remove();
    // The heading and the five rows of the book. SkipEmptyParts drops the empty piece after the
    // last line break, which would otherwise count as a seventh line.
    EXPECT_EQ(linhas.size(), 6);
    EXPECT_TRUE(linhas.value(0).contains(QStringLiteral("v1;v2")) ||
                linhas.value(0).contains(QStringLiteral("A VISTA;14 DIAS")))
        << linhas.value(0).toStdString();

    const QString xlsx = exporta(0);
    ASSERT_TRUE(xlsx.endsWith(QStringLiteral(".xlsx")));
    QProcess python;
    // Reads the spreadsheet with a separate library, so the file is not checked by the code that
    // wrote it. The script prints the number of rows, then the first row joined by semicolons; the
    // fixed path is preferred and the search path is the fallback.
    python.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                     ? QStringLiteral("/usr/bin/python3")
                     : QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import openpyxl,sys\n"
                                 "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "rows = list(ws.iter_rows(values_only=True))\n"
                                 "print(len(rows))\n"
                                 "print(';'.join(rows[0]))\n"),
                  xlsx});
    ASSERT_TRUE(python.waitForFinished(30000));
    QFile::remove(xlsx);
    const QStringList saida =
        QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'));
    // If the script fails before printing, the output is empty and splits into a single empty
    // piece, so this stops the test and shows Python's own error text instead of reading past the
    // list.
    ASSERT_GE(saida.size(), 2) << python.readAllStandardError().toStdString();
    EXPECT_EQ(saida[0], QStringLiteral("6"));
    EXPECT_EQ(saida[1], QStringLiteral("Produto;Referencia;Descrição;UN;Estoque;Est.Res.;"
                                       "Est.Bloq.;Est. Disp.;A VISTA;14 DIAS"));
}

// --- price-book columns ------------------------------------------------------------------------

// Only a days change asks and marks every company; No keeps the edit; a new column marks and
// reaches the quotation at once; a days change reorders the quotation's columns.
TEST_F(PrecosColunasTest, ColunasAlteracaoDiasEColunaNova)
{
    TFormCLP &f = Abre(QStringLiteral("formclp"), FormCLP);
    TDMVen *dm = ObtemDMVen();
    EXPECT_TRUE(
        f.Caption().startsWith(QStringLiteral("Manutenção das Colunas do Livro de Preços - [") +
                               LoginSuporte.toUpper() + u']'))
        << f.Caption().toStdString();
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("Cadastro de Colunas do Livro de Preços"));
    EXPECT_EQ(dm->TelaInscrita(dm->QueryCLP), &f);
    // Loads one column into the register: the parameter is set while the query is closed and takes
    // effect when it opens again.
    auto abre = [&](int codigo) {
        dm->QueryCLP->Close();
        dm->QueryCLP->Params()[0].SetAsInteger(codigo);
        dm->QueryCLP->Open();
    };

    // The description alone: no question, no mark.
    abre(3);
    f.tbAlterar->Click();
    Digita(f.DBEdit1, QStringLiteral("QUATORZE DIAS"));
    f.tbGravar->Click();
    EXPECT_EQ(dm->QueryCLP->State(), dsBrowse);
    EXPECT_EQ(Valor(QStringLiteral("select clpdes from clp where clpcod = 3")),
              QStringLiteral("QUATORZE DIAS"));
    // Marcas gives one letter for each company: NN while none is marked, SS once both are.
    EXPECT_EQ(Marcas(), QStringLiteral("NN"));

    // The days: No keeps the edit with the value typed, nothing written.
    f.tbAlterar->Click();
    Digita(f.DBEdit2, QStringLiteral("70"));
    // Only the end of the question is given here; the full text is checked by the answer of Yes
    // further down.
    Responde(QStringLiteral("Tem certeza que deseja continuar?"), mrNo);
    f.tbGravar->Click();
    EXPECT_EQ(dm->QueryCLP->State(), dsEdit);
    EXPECT_EQ(dm->QueryCLP->FieldByName(QStringLiteral("clpqtdedias")).AsInteger(), 70);
    EXPECT_EQ(Valor(QStringLiteral("select clpqtdedias from clp where clpcod = 3")),
              QStringLiteral("14"));
    EXPECT_EQ(Marcas(), QStringLiteral("NN"));
    // Yes saves and marks every company.
    Responde(QStringLiteral("A alteração na quantidade de dias da coluna resultará num recalculo "
                            "dos preço. O processo pode levar alguns minutos. Tem certeza que "
                            "deseja continuar?"),
             mrYes);
    // Nothing is typed again: the refused save left the record in edit with 70 in it, and this
    // click saves that value.
    f.tbGravar->Click();
    EXPECT_EQ(dm->QueryCLP->State(), dsBrowse);
    EXPECT_EQ(Valor(QStringLiteral("select clpqtdedias from clp where clpcod = 3")),
              QStringLiteral("70"));
    EXPECT_EQ(Marcas(), QStringLiteral("SS"));

    // A new column marks; put in the book, it is the quotation's second column.
    ExecutaSQL(QStringLiteral("update conf set conf_precisa_refazer = 'N'"));
    f.tbNovo->Click();
    EXPECT_TRUE(f.DBCheckBox1->Checked());
    Digita(f.DBEdit1, QStringLiteral("45 DIAS"));
    Digita(f.DBEdit2, QStringLiteral("45"));
    f.tbGravar->Click();
    ASSERT_EQ(dm->QueryCLP->State(), dsBrowse);
    const int nova = dm->QueryCLP->FieldByName(QStringLiteral("clpcod")).AsInteger();
    EXPECT_GE(nova, 11);
    EXPECT_EQ(Marcas(), QStringLiteral("SS"));
    Salva(f, QStringLiteral("FormCLP.png"));
    ExecutaSQL(QStringLiteral("insert into lpclp (lpclplpcod, lpclpclpcod) values (:0, :1)"),
               VarArrayOf({F::Livro, nova}));

    TFormLLP &q = AbreTelaAtiva(QStringLiteral("formllp"), FormLLP);
    Seleciona(q, F::Livro);
    auto titulos = [&q] {
        QStringList t;
        for (int i = 8; i < q.DBGridB->Columns().Count(); ++i)
            t << q.DBGridB->Columns()[i]->Title().Caption();
        return t.join(u';');
    };
    // The order follows the days, not the codes: 45 comes before the 70 just given to column 3.
    // Once that column is back at 14, the two change places.
    EXPECT_EQ(titulos(), QStringLiteral("A VISTA;45 DIAS;QUATORZE DIAS"));
    // The new column's prices: no plan of its column, factor 1 (the book's price).
    EXPECT_TRUE(Linhas(*q.QueryLoc, {QStringLiteral("procod"), QStringLiteral("v2")})
                    .contains(QStringLiteral("101|8.50")));
    // Back to 14 days: the column moves before the new one.
    abre(3);
    f.tbAlterar->Click();
    Digita(f.DBEdit2, QStringLiteral("14"));
    Digita(f.DBEdit1, QStringLiteral("14 DIAS"));
    Responde(QStringLiteral("Tem certeza que deseja continuar?"), mrYes);
    f.tbGravar->Click();
    // The quotation stayed open during the change; selecting again must rebuild its columns from
    // the register.
    Seleciona(q, F::Livro);
    EXPECT_EQ(titulos(), QStringLiteral("A VISTA;14 DIAS;45 DIAS"));
    delete FormLLP.data();
    // These rows were committed, so they are removed by hand, the link to the book before the
    // column it points to. With column 3 already back to its name and 14 days, the other tests
    // find the headings they expect.
    ExecutaSQL(QStringLiteral("delete from lpclp where lpclpclpcod = :0"), nova);
    ExecutaSQL(QStringLiteral("delete from clp where clpcod = :0"), nova);
}

// The delete refusals in order (book, then plan, then a client's plan); a free column goes.
TEST_F(PrecosColunasTest, ColunasExclusaoRecusada)
{
    TFormCLP &f = Abre(QStringLiteral("formclp"), FormCLP);
    TDMVen *dm = ObtemDMVen();
    // Column 5 is tied to a client's plan only, while column 1 is tied to that and to the book and
    // a payment plan too, so column 1 shows which refusal wins.
    ExecutaSQL(QStringLiteral("insert into clipp (clippcliparcod, clippppcod, clippclpcod) "
                              "values (:0, :1, 1), (:0, :2, 5)"),
               VarArrayOf({F::Cliente, F::PlanoColuna1, F::PlanoColuna3}));
    ExecutaSQL(QStringLiteral("insert into clp (clpcod, clpdes, clpqtdedias) values (90, "
                              "'LIVRE', 90)"));
    struct Caso
    {
        int Coluna;
        QString Mensagem; // empty: deleted
    } casos[] = {
        // Column 1: book, plan and client plan; the book's refusal comes first.
        {1, QStringLiteral("Exclusão Rejeitada. Coluna está sendo utilizada em Livro de Preços!")},
        {3, QStringLiteral("Exclusão Rejeitada. Coluna está sendo utilizada em Livro de Preços!")},
        {5, QStringLiteral("Exclusão Rejeitada. Coluna está sendo utilizada em Planos de "
                           "Pagamento do Cliente!")},
        {90, QString()},
    };
    // Takes column 3 out of the book so that the second refusal can be reached: its payment plan
    // is now what holds it, and the message expected for that case is replaced to match.
    ExecutaSQL(QStringLiteral("delete from lpclp where lpclpclpcod = 3"));
    casos[1].Mensagem =
        QStringLiteral("Exclusão Rejeitada. Coluna está sendo utilizada em Planos de Pagamento!");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Coluna);
        dm->QueryCLP->Close();
        dm->QueryCLP->Params()[0].SetAsInteger(c.Coluna);
        dm->QueryCLP->Open();
        // A free column raises a confirmation instead of a refusal, so it is answered with Yes;
        // the refusals are messages that are only acknowledged.
        if (c.Mensagem.isEmpty())
            dialogs.AnswerForm("TFormMens", [](TForm &mens) {
                EXPECT_TRUE(
                    mens.DialogText().contains(QStringLiteral("a Coluna do Livro de Preço")))
                    << mens.DialogText().toStdString();
                return mrYes;
            });
        else
            Responde(c.Mensagem, mrOk);
        f.tbExcluir->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        // The table itself decides: a refused column must still be there, count 1, and the
        // confirmed one must be gone, count 0.
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from clp where clpcod = :0"), c.Coluna),
                  c.Mensagem.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
    }
    // Puts back the link removed above, since the quotation tests count on column 3 being in book
    // 1, and clears the client plans added here.
    ExecutaSQL(QStringLiteral("insert into lpclp (lpclplpcod, lpclpclpcod) values (1, 3)"));
    ExecutaSQL(QStringLiteral("delete from clipp"));
}

// --- channel price update ----------------------------------------------------------------------

// The channel prices are the sale price: the screen opens disabled without a company. Forced
// on, the update (which the price views refuse) is rolled back and shown, and the connection
// goes on working.
TEST_F(PrecosColunasTest, AtualizacaoPrecosCanais)
{
    TFormAtuPre &f = Abre(QStringLiteral("formatupre"), FormAtuPre);
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Atualização de Preços - [")));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("Atualização de preços"));
    EXPECT_EQ(f.EditEmpDes->Text(), QString());
    EXPECT_FALSE(f.tbAtualizar->Enabled());
    Salva(f, QStringLiteral("FormAtuPre.png"));

    // The button follows the company's description, so filling in that text is enough to enable it
    // without choosing a company.
    f.EditEmpDes->SetText(QStringLiteral("EMPRESA UM"));
    ASSERT_TRUE(f.tbAtualizar->Enabled());
    Responde(QStringLiteral("Deseja realmente atualizar os preços dos produtos?"), mrNo);
    f.tbAtualizar->Click();
    Responde(QStringLiteral("Deseja realmente atualizar os preços dos produtos?"), mrYes);
    // Queued after the Yes, so it answers the message that follows the question. It checks only
    // that the success text is absent, leaving the wording of the database error open.
    dialogs.AnswerForm("TFormMens", [](TForm &mens) {
        EXPECT_FALSE(mens.DialogText().contains(QStringLiteral("Preços atualizados!")))
            << mens.DialogText().toStdString();
        return mrOk;
    });
    f.tbAtualizar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_FALSE(dbvux().InTransaction());
    // PostgreSQL refuses further statements in a failed transaction until it is rolled back, so a
    // plain read that still answers shows the connection was left usable.
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from tabelas_preco")), QStringLiteral("3"));
    EXPECT_TRUE(f.tbSair->Enabled());
}

} // namespace
