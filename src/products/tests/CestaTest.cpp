/*
 * Drives the screen that assembles a basic basket, from typing items in the entry line to saving,
 * changing, deleting and listing baskets. The fixture supplies three resale products and one
 * confcb row, from which a saved basket takes its brand, packaging, supplier and sale flags. The
 * tests type through shared helpers, read the code about to be drawn from seq_pro, and use that
 * code to look for the rows in pro, est, uve_base, fpe and cbi. A save has to write all of them or
 * none. Dialog answers are set up before the action that raises them and counted at the end of
 * each test.
 */
#include "CadastrosProdutosTestSupport.h"
#include "core/listings/FormL.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "products/FormCesta.h"

namespace {

class CestaTest : public CadastrosProdutosTest
{
protected:
    void SetUp() override
    {
        CadastrosProdutosTest::SetUp();
        // App 1 is for baskets and app 2 for resale. The stock rows below put products 900 to 902
        // in app 2, which is what lets them be items, while confcb gives app 1 to the baskets
        // themselves.
        ExecutaSQL(QStringLiteral("insert into app (appcod, appdes, appsigla) values (1, 'CESTA', "
                                  "'CB'), (2, 'REVENDA', 'RE')"));
        ExecutaSQL(QStringLiteral("insert into marcas (marcascod, marcasdes) values (1, 'BOA')"));
        ExecutaSQL(QStringLiteral("insert into pro (procod, prodes, promarcascod) values (900, "
                                  "'ARROZ 5KG', 1), (901, 'FEIJAO 1KG', 1), (902, 'OLEO 900ML', "
                                  "1)"));
        ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estappcod, estqtde) "
                                  "values (1, 900, 2, 100), (1, 901, 2, 50), (1, 902, 2, 20)"));
        ExecutaSQL(QStringLiteral("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, "
                                  "uvemult) values (9001, 900, 'P', 'FD 10', 'FD', 10), (9011, "
                                  "901, 'P', 'FD 20', 'FD', 20), (9021, 902, 'P', 'CX 20', 'CX', "
                                  "20)"));
        // The supplier may already be there, so both inserts put up with an existing row 50.
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (50, 'FORNECEDOR') on "
                                  "conflict do nothing"));
        ExecutaSQL(
            QStringLiteral("insert into forn (forparcod) values (50) on conflict do nothing"));
        // The values differ where a mix-up could hide: the stock flags are 'S' and 'N', so
        // swapping them would show. The packaging multiple is 1.7, yet the saved row is expected
        // to have 1, so the fraction is neither kept nor rounded up to 2.
        ExecutaSQL(QStringLiteral(
            "insert into confcb (confcbempparcod, confcbpromarcascod, confcbproemb, confcbproun, "
            "confcbproembmaster, confcbproncm, confcbuvedes, confcbuveun, confcbuvemult, "
            "confcbuvedivunit, confcbestappcod, contcbfpeforparcod, contcbestdispven, "
            "contcbestdispfv) values (1, 1, 'CX', 'CX', 1, '19059090', 'CESTA', 'CX', 1.7, 1, 1, "
            "50, 'S', 'N')"));
    }

    // Typed and left as the user does it; Enter in the quantity adds the item.
    static void DigitaItem(TFormCesta &f, const QString &codigo, const QString &quantidade)
    {
        // Selecting everything first makes the typed code replace whatever an earlier item or a
        // refusal left in the field.
        f.EditProCod->SetFocus();
        f.EditProCod->SelectAll();
        TypeText(f.EditProCod, codigo);
        // Moving to the quantity makes the code field lose focus. That is when the product is
        // looked up, so a dialog about the code can already appear here, before a quantity is
        // typed.
        f.EditQt->SetFocus();
        // A null QString stops at the quantity field without pressing Enter, for the cases where
        // the dialog raised by the code is the point. The test is isNull, so an empty but non-null
        // string would go on and press Enter.
        if (quantidade.isNull())
            return;
        f.EditQt->SelectAll();
        TypeText(f.EditQt, quantidade);
        QTest::keyClick(f.EditQt, Qt::Key_Return);
    }

    // Gives the basket's items as one text, such as "900x2 901x3". The order by inside string_agg
    // makes it independent of the order in which the items were added.
    static QString Itens(int cesta)
    {
        return Valor(QStringLiteral("select string_agg(cbiitemprocod || 'x' || cbiqtde, ' ' order "
                                    "by cbiitemprocod) from cbi where cbicbprocod = :0"),
                     Variant(cesta));
    }

    // Table and column names cannot be bound as parameters, so they are joined into the SQL. Only
    // the code goes through :0.
    static int Linhas(const QString &tabela, const QString &coluna, int codigo)
    {
        return Inteiro(QStringLiteral("select count(*) from ") + tabela +
                           QStringLiteral(" where ") + coluna + QStringLiteral(" = :0"),
                       Variant(codigo));
    }

    // The basket saved by the screen under the next seq_pro code.
    int NovaCesta(TFormCesta &f)
    {
        // Read before the save draws it. The code is returned whether or not the save worked, so
        // callers have to check the state of QueryCesta themselves; the failure test relies on
        // getting it after a refused write.
        const int codigo = ProximoDaSequencia(QStringLiteral("seq_pro"));
        f.tbNovo->Click();
        Digita(f.DBEdit10, QStringLiteral("cesta basica"));
        DigitaItem(f, QStringLiteral("900"), QStringLiteral("2"));
        DigitaItem(f, QStringLiteral("901"), QStringLiteral("3"));
        f.tbGravar->Click();
        return codigo;
    }
};

// Driven as a user: items added, altered and deleted through the entry line, "Núm.Itens"
// following; the new basket, its stock row, packaging, supplier and items all under one seq_pro
// code.
TEST_F(CestaTest, NovaCestaComItens)
{
    TFormCesta &f = Abre(QStringLiteral("formcesta"), FormCesta);
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("MONTAGEM CESTA BÁSICA [v24.11.05.01]"));
    // Items can only be entered once there is a basket to hold them, so the group stays disabled
    // until Novo is clicked.
    EXPECT_FALSE(f.gbItens->Enabled());
    f.tbNovo->Click();
    EXPECT_TRUE(f.gbItens->Enabled());
    Digita(f.DBEdit10, QStringLiteral("cesta familia"));
    DigitaItem(f, QStringLiteral("900"), QStringLiteral("2"));
    EXPECT_EQ(f.EditNumItens->Text(), QStringLiteral("1"));
    DigitaItem(f, QStringLiteral("901"), QStringLiteral("3"));
    EXPECT_EQ(f.EditNumItens->Text(), QStringLiteral("2"));
    EXPECT_EQ(f.QueryItens->FieldByName(QStringLiteral("prodes")).AsString(),
              QStringLiteral("FEIJAO 1KG"));

    // Only whole quantities.
    Responde(QStringLiteral("Informe a Qtde que compoe o produto"), mrOk);
    // The comma is the decimal separator. The item is refused and the count stays at 2, but the
    // text remains in the quantity field, so the next step clears it.
    DigitaItem(f, QStringLiteral("902"), QStringLiteral("1,5"));
    EXPECT_EQ(f.EditNumItens->Text(), QStringLiteral("2"));

    // An item already in the basket: Alterar brings it to the entry line.
    f.EditQt->SetText(QString());
    // In this question mrYes stands for Alterar and mrNo for Excluir.
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    // Without a quantity the helper stops as soon as the focus moves. The question has been
    // answered by then, and the screen has filled in the item's present quantity, 2.
    DigitaItem(f, QStringLiteral("900"), QString());
    EXPECT_EQ(f.EditQt->Text(), QStringLiteral("2"));
    EXPECT_EQ(QApplication::focusWidget(), f.EditQt);
    f.EditQt->SelectAll();
    TypeText(f.EditQt, QStringLiteral("5"));
    // Enter now replaces the quantity of item 900 instead of adding a second row, so the count
    // stays at 2.
    QTest::keyClick(f.EditQt, Qt::Key_Return);
    EXPECT_EQ(f.EditNumItens->Text(), QStringLiteral("2"));

    // Excluir takes it out.
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo);
    // Excluir asks for confirmation, so this case needs two answers in this order.
    Responde(QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    DigitaItem(f, QStringLiteral("901"), QString());
    EXPECT_EQ(f.EditNumItens->Text(), QStringLiteral("1"));
    EXPECT_TRUE(f.EditProCod->Text().isEmpty());
    DigitaItem(f, QStringLiteral("902"), QStringLiteral("4"));
    EXPECT_EQ(f.EditNumItens->Text(), QStringLiteral("2"));
    SalvaTela(f, QStringLiteral("FormCesta.png"));

    // Read after Novo and after the items were entered, yet expected to be the basket's code. The
    // number is therefore drawn by the save and not by Novo.
    const int codigo = ProximoDaSequencia(QStringLiteral("seq_pro"));
    f.tbGravar->Click();
    EXPECT_EQ(f.QueryCesta->State(), dsBrowse);
    // Only the description was typed. The packaging CX, the brand 1 and the NCM all come from the
    // confcb row.
    EXPECT_EQ(Valor(QStringLiteral("select prodes || '|' || proemb || '|' || promarcascod || '|' "
                                   "|| proncm from pro where procod = :0"),
                    Variant(codigo)),
              QStringLiteral("CESTA FAMILIA|CX|1|19059090"));
    // Item 900 has its altered quantity, 901 was taken out and 902 went in after its first
    // quantity was refused.
    EXPECT_EQ(Itens(codigo), QStringLiteral("900x5 902x4"));
    EXPECT_EQ(Valor(QStringLiteral("select estappcod || '|' || estdispven || '|' || estdispfv "
                                   "from est where estempparcod = 1 and estprocod = :0"),
                    Variant(codigo)),
              QStringLiteral("1|S|N"));
    // The last two flags are joined without a separator, hence "SS". The query after this one uses
    // concat_ws, which skips nulls but keeps empty strings: its leading "|" shows that the bar
    // code is stored as empty and not as null.
    EXPECT_EQ(Valor(QStringLiteral("select uvetipo || '|' || uvedes || '|' || uvemult || '|' || "
                                   "uvedispven || uvedispfv from uve_base where uveprocod = :0"),
                    Variant(codigo)),
              QStringLiteral("P|CESTA|1|SS"));
    // Written by the one writer the proposals use: empty bar code, weights 0, not for entry.
    EXPECT_EQ(Valor(QStringLiteral("select concat_ws('|', uvecodbar, uvepesoliq, uvepesobruto, "
                                   "uvevolume, uvepercdifpreco, uvedispentr) from uve_base where "
                                   "uveprocod = :0"),
                    Variant(codigo)),
              QStringLiteral("|0|0|1|0|N"));
    // The supplier's own code for the product is expected to be the basket's code, since a basket
    // has no other.
    EXPECT_EQ(Valor(QStringLiteral("select fpeforparcod || '|' || fpetipo || '|' || fpecodproforn "
                                   "from fpe where fpeprocod = :0"),
                    Variant(codigo)),
              QStringLiteral("50|P|") + QString::number(codigo));
    EXPECT_TRUE(f.PanelCodigo->Caption().endsWith(QString::number(codigo)));

    // Saving it again changes only its description and items.
    f.tbAlterar->Click();
    Digita(f.DBEdit10, QStringLiteral("cesta familia grande"));
    // Item 901 was deleted before the first save, so it counts as new here and raises no question.
    DigitaItem(f, QStringLiteral("901"), QStringLiteral("1"));
    f.tbGravar->Click();
    EXPECT_EQ(Itens(codigo), QStringLiteral("900x5 901x1 902x4"));
    // One row each after two saves: the second save must not insert the packaging or the supplier
    // again.
    EXPECT_EQ(Linhas(QStringLiteral("uve_base"), QStringLiteral("uveprocod"), codigo), 1);
    EXPECT_EQ(Linhas(QStringLiteral("fpe"), QStringLiteral("fpeprocod"), codigo), 1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The save's refusals: no items, no description, an item typed without a resale product.
TEST_F(CestaTest, RecusasAntesDeGravar)
{
    TFormCesta &f = Abre(QStringLiteral("formcesta"), FormCesta);
    f.tbNovo->Click();
    // The basket has neither items nor a description, and only the message about items is
    // expected, so that check comes first. Once an item is in, the same click gets as far as the
    // description.
    Responde(QStringLiteral("Cesta não possui itens!"), mrOk);
    f.tbGravar->Click();
    DigitaItem(f, QStringLiteral("900"), QStringLiteral("1"));
    Responde(QStringLiteral("Informe a descrição da cesta básica!"), mrOk);
    f.tbGravar->Click();
    // Code missing, then quantity missing.
    Responde(QStringLiteral("Informe o produto"), mrOk);
    // Adding item 900 left the code field empty, so a quantity typed on its own is refused for
    // lack of a product.
    f.EditQt->SetFocus();
    TypeText(f.EditQt, QStringLiteral("2"));
    QTest::keyClick(f.EditQt, Qt::Key_Return);
    // The refused Enter left the 2 in the field. It has to go, or the next case would have a
    // quantity and add the item.
    f.EditQt->SetText(QString());
    Responde(QStringLiteral("Informe a Qtde que compoe o produto"), mrOk);
    DigitaItem(f, QStringLiteral("901"), QString());
    // The helper has left the focus in the empty quantity field. This Enter is what raises the
    // message.
    QTest::keyClick(f.EditQt, Qt::Key_Return);
    EXPECT_EQ(f.EditNumItens->Text(), QStringLiteral("1"));
    // These are the three products of the fixture, so none of the refused saves wrote a basket.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from pro")), 3);
    // Leaving the item group clears its entry line.
    EXPECT_FALSE(f.EditProCod->Text().isEmpty());
    f.DBEdit10->SetFocus();
    EXPECT_TRUE(f.EditProCod->Text().isEmpty());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A code that is not a resale product of the company opens the listing instead; closed without a
// choice, the item is refused and nothing is added.
TEST_F(CestaTest, ItemQueNaoEDeRevendaNaoEntra)
{
    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes, promarcascod) values (950, "
                              "'SABAO', 1)"));
    // Product 950 exists and has stock and packaging rows like the others. Only its app differs, 1
    // instead of 2, so that alone must keep it out.
    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estappcod) values (1, "
                              "950, 1)"));
    ExecutaSQL(QStringLiteral("insert into uve (uvecod, uveprocod, uvetipo, uvedes) values "
                              "(9501, 950, 'P', 'UN')"));
    TFormCesta &f = Abre(QStringLiteral("formcesta"), FormCesta);
    f.tbNovo->Click();
    QStringList oferecidos;
    // Runs while DigitaItem below is moving the focus. It notes the code of every row the listing
    // offers and then closes it without choosing, so the assertion on the list has to wait until
    // the item has been typed.
    dialogs.AnswerForm("TFormL", [&oferecidos](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL &>(form);
        for (d.QueryLoc->First(); !d.QueryLoc->Eof(); d.QueryLoc->Next())
            oferecidos << d.QueryLoc->Fields(0).AsString();
        return mrCancel;
    });
    DigitaItem(f, QStringLiteral("950"), QString());
    EXPECT_EQ(oferecidos, QStringList({"900", "901", "902"}));
    EXPECT_TRUE(f.EditProDes->Text().isEmpty());
    Responde(QStringLiteral("Informe o produto"), mrOk);
    f.EditQt->SetText(QStringLiteral("1"));
    // Calls the add directly instead of pressing Enter. The quantity is filled in beforehand, so
    // the missing product is the only reason left for a refusal.
    f.IncluiItem();
    EXPECT_TRUE(f.QueryItens->IsEmpty());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A double click on an item asks what to do with it, once.
TEST_F(CestaTest, DuploCliqueNoItem)
{
    TFormCesta &f = Abre(QStringLiteral("formcesta"), FormCesta);
    f.tbNovo->Click();
    DigitaItem(f, QStringLiteral("900"), QStringLiteral("2"));
    DigitaItem(f, QStringLiteral("901"), QStringLiteral("3"));
    // The last item added, 901, is the current row, and the double click acts on the current row.
    // Without this the wrong item would be loaded.
    ASSERT_TRUE(f.QueryItens->Locate(QStringLiteral("cbiitemprocod"), Variant(900)));
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    f.DBGridCP->DblClick();
    EXPECT_EQ(f.EditProCod->Text(), QStringLiteral("900"));
    EXPECT_EQ(f.EditQt->Text(), QStringLiteral("2"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A write the database refuses leaves nothing behind; the basket stays in edit and the same save
// goes through once the cause is gone.
TEST_F(CestaTest, FalhaDesfazTudo)
{
    // A configuration naming a supplier that does not exist (written before its key, so the key
    // is switched off to write it): the supplier row fails half-way through the save.
    ExecutaSQL(QStringLiteral("set session_replication_role = replica"));
    ExecutaSQL(QStringLiteral("update confcb set contcbfpeforparcod = 99999"));
    // Foreign keys must be back in force before the save, because the failure under test is the
    // supplier row breaking its key.
    ExecutaSQL(QStringLiteral("set session_replication_role = origin"));
    TFormCesta &f = Abre(QStringLiteral("formcesta"), FormCesta);
    // The database error is shown in a message form, which is closed with OK during the save
    // inside NovaCesta.
    dialogs.AnswerForm("TFormMens", mrOk);
    const int codigo = NovaCesta(f);
    EXPECT_EQ(f.QueryCesta->State(), dsEdit);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from pro")), 3);
    // The product column is named after the table, as in estprocod and fpeprocod, except that
    // uve_base uses uveprocod. The table name is added to the failure message because the loop
    // shares one assertion.
    for (const char *tabela : {"est", "uve_base", "fpe"})
        EXPECT_EQ(Linhas(QString::fromLatin1(tabela),
                         QString::fromLatin1(tabela) == QLatin1String("uve_base")
                             ? QStringLiteral("uveprocod")
                             : QString::fromLatin1(tabela) + QStringLiteral("procod"),
                         codigo),
                  0)
            << tabela;
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cbi")), 0);

    // The screen stays open, so the second save has to see the corrected supplier without being
    // reopened.
    ExecutaSQL(QStringLiteral("update confcb set contcbfpeforparcod = 50"));
    f.tbGravar->Click();
    EXPECT_EQ(f.QueryCesta->State(), dsBrowse);
    // A sequence does not go back when a transaction is undone. Finding the items under the first
    // code shows that the basket kept it instead of drawing another.
    EXPECT_EQ(Itens(codigo), QStringLiteral("900x2 901x3"));
    EXPECT_EQ(Linhas(QStringLiteral("uve_base"), QStringLiteral("uveprocod"), codigo), 1);
    EXPECT_EQ(Linhas(QStringLiteral("est"), QStringLiteral("estprocod"), codigo), 1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A basket on an invoice item stays; another goes with its items, stock row, packaging and
// supplier. The listing shows the company's baskets.
TEST_F(CestaTest, ExclusaoEListagem)
{
    TFormCesta &f = Abre(QStringLiteral("formcesta"), FormCesta);
    const int codigo = NovaCesta(f);
    // The rest of the test deletes this basket, so there is no point in going on if it was not
    // saved.
    ASSERT_EQ(f.QueryCesta->State(), dsBrowse);
    // The three resale products are in the same company but must not be listed; the basket is the
    // only row.
    EsperaListagem(QStringLiteral("Listagem de Cestas"),
                   {QString::number(codigo) + QStringLiteral(" CESTA BASICA")});
    f.tbListagem->Click();

    ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod) values (9100, 1, "
                              "50)"));
    ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod) values (9100, 1, "
                              ":0)"),
               Variant(codigo));
    // Here the question comes first and the check on invoices follows the yes.
    Responde(QStringLiteral("tem certeza que deseja excluir a Cesta\r\n\"CESTA BASICA\"?"), mrYes);
    Responde(QStringLiteral("Exclusão Rejeitada. Produto está sendo utilizado em Notas Fiscais!"),
             mrOk);
    f.tbExcluir->Click();
    EXPECT_EQ(Linhas(QStringLiteral("pro"), QStringLiteral("procod"), codigo), 1);

    // Deleting the invoice header is enough to free the basket; the item row is not removed by
    // hand.
    ExecutaSQL(QStringLiteral("delete from nf where nfcod = 9100"));
    Responde(QStringLiteral("tem certeza que deseja excluir a Cesta\r\n\"CESTA BASICA\"?"), mrYes);
    f.tbExcluir->Click();
    // One query for each table the save writes, so a row left behind is reported with the SQL that
    // found it.
    for (const char *sql : {"select count(*) from pro where procod = :0",
                            "select count(*) from cbi where cbicbprocod = :0",
                            "select count(*) from est where estprocod = :0",
                            "select count(*) from uve_base where uveprocod = :0",
                            "select count(*) from fpe where fpeprocod = :0"})
        EXPECT_EQ(Inteiro(QString::fromLatin1(sql), Variant(codigo)), 0) << sql;
    EXPECT_TRUE(f.QueryCesta->IsEmpty());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
