/*
 * Drives the sales-restriction screen through its controls and compares what it writes to
 * restrvenda with exact text. The fixture seeds products, packagings and restrictions of two
 * companies; each test opens the screen, unlocks it with tbAlterar, types lines that gather in
 * QRestrVenda, and in most cases saves with tbGravar and reads the table back. Replies to messages
 * are queued before the action that raises them, and a final check that none is pending proves
 * each message was shown.
 */
#include "CadastrosProdutosTestSupport.h"
#include "core/listings/FormL.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "products/FormRestrVenda.h"

namespace {

// The seeded rows are shared by the tests below, whose expected counts and strings depend on them:
// two lines for company 1 and one for company 2.
class RestrVendaTest : public CadastrosProdutosTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, since the inserts below need its database. Client 60 may
        // already be there, hence "on conflict do nothing" for it, while the products are inserted
        // plainly and must not exist yet.
        CadastrosProdutosTest::SetUp();
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (60, 'CLIENTE') on "
                                  "conflict do nothing"));
        ExecutaSQL(
            QStringLiteral("insert into cli (cliparcod) values (60) on conflict do nothing"));
        ExecutaSQL(QStringLiteral("insert into pro (procod, prodes, proref) values (900, 'ARROZ', "
                                  "'R900'), (901, 'FEIJAO', 'R901'), (902, 'OLEO', 'R902')"));
        // Product 900 is the one with two packagings, 9001 of type P and 9002 of type A, so it can
        // show the difference between typing a code and choosing from the list.
        ExecutaSQL(QStringLiteral("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, "
                                  "uvemult) values (9001, 900, 'P', 'FD 10', 'FD', 10), (9002, "
                                  "900, 'A', 'UN', 'UN', 1), (9011, 901, 'P', 'FD 20', 'FD', 20), "
                                  "(9021, 902, 'P', 'CX', 'CX', 20)"));
        // Company 1: one row for every client, one for client 60; company 2: its own.
        ExecutaSQL(QStringLiteral(
            "insert into restrvenda (restrvendaempparcod, restrvendacliparcod, restrvendaprocod, "
            "restrvendauvecod, restrvendaqtde, restrvendadias) values (1, null, 901, 9011, 5, "
            "10), (1, 60, 902, 9021, 2, 30), (2, null, 900, 9001, 1, 1)"));
    }

    // Gives a company's rows as "product/packaging/quantity/days/client", in a fixed order so that
    // the text can be compared. A null client is shown as "-": without the coalesce the whole
    // concatenation would be null and string_agg would skip the row. A company with no rows gives
    // an empty string.
    static QString Tabela(int empresa)
    {
        return Valor(QStringLiteral(
                         "select string_agg(restrvendaprocod || '/' || restrvendauvecod || '/' || "
                         "restrvendaqtde || '/' || restrvendadias || '/' || "
                         "coalesce(restrvendacliparcod::text, '-'), ' ' order by "
                         "restrvendaprocod, restrvendauvecod) from restrvenda where "
                         "restrvendaempparcod = :0"),
                     Variant(empresa));
    }

    // Types quantity and days over the selected old text and sends Return from the days field,
    // which submits the line. The product must already be in place, so DigitaProduto or the list
    // comes first.
    static void DigitaEntrada(TFormRestrVenda &f, const QString &qtde, const QString &dias)
    {
        f.EditQtde->SetFocus();
        f.EditQtde->SelectAll();
        TypeText(f.EditQtde, qtde);
        f.EditDias->SetFocus();
        f.EditDias->SelectAll();
        TypeText(f.EditDias, dias);
        QTest::keyClick(f.EditDias, Qt::Key_Return);
    }

    // Types the code and moves on to the quantity; leaving the code field is what makes the screen
    // look the product up. When the product already has a line this raises a question, so its
    // answer must be queued before the call.
    static void DigitaProduto(TFormRestrVenda &f, const QString &codigo)
    {
        f.EditProcod->SetFocus();
        f.EditProcod->SelectAll();
        TypeText(f.EditProcod, codigo);
        f.EditQtde->SetFocus();
    }
};

// A product typed by code comes with its main packaging, one chosen from the list with the
// packaging of its row; the save replaces the company's list in one go, client-specific rows
// keeping their client, other companies untouched.
TEST_F(RestrVendaTest, IncluiPorCodigoEPorListaEGrava)
{
    TFormRestrVenda &f = Abre(QStringLiteral("formrestrvenda"), FormRestrVenda);
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("RESTRIÇÃO DE VENDA [v20.04.02.01]"));
    // Of the three seeded rows the screen shows the two of company 1, the client-specific one
    // included.
    EXPECT_EQ(f.QRestrVenda->RecordCount(), 2);
    // The screen opens read-only: saving and the entry stay disabled until tbAlterar is clicked,
    // and from then on it is leaving the screen that is blocked.
    EXPECT_FALSE(f.tbGravar->Enabled());
    EXPECT_FALSE(f.EditProcod->Enabled());
    f.tbAlterar->Click();
    EXPECT_TRUE(f.tbGravar->Enabled());
    EXPECT_FALSE(f.tbSair->Enabled());

    DigitaProduto(f, QStringLiteral("900"));
    EXPECT_EQ(f.EditUVECod->Text(), QStringLiteral("9001"));
    EXPECT_EQ(f.EditUVEDes->Text(), QStringLiteral("FD 10"));
    DigitaEntrada(f, QStringLiteral("10"), QStringLiteral("30"));
    EXPECT_EQ(f.QRestrVenda->RecordCount(), 3);
    // An accepted line empties the entry, so the next product starts from a blank code.
    EXPECT_TRUE(f.EditProcod->Text().isEmpty());

    // From the list: the row of the other packaging.
    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL &>(form);
        // The double click takes the current row, so packaging 9002 is located first; otherwise
        // the main one could be chosen again and the test would prove nothing.
        EXPECT_TRUE(d.QueryLoc->Locate(QStringLiteral("EmbCod"), Variant(9002)));
        d.DBGridBDblClick(d.DBGridB);
        return mrNone;
    });
    f.EditProcod->SetFocus();
    f.bbPro->Click();
    EXPECT_EQ(f.EditProcod->Text(), QStringLiteral("900"));
    EXPECT_EQ(f.EditUVECod->Text(), QStringLiteral("9002"));
    // The quantity is typed with a decimal comma; the table read further down shows it as 2.5.
    DigitaEntrada(f, QStringLiteral("2,5"), QStringLiteral("7"));
    EXPECT_EQ(f.QRestrVenda->RecordCount(), 4);

    // The same product and packaging changes its line.
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    DigitaProduto(f, QStringLiteral("901"));
    // Answering yes loads the stored line, 5 for product 901. The new 6 and 15 then replace its
    // values, and the count stays at 4 instead of growing to 5.
    EXPECT_EQ(f.EditQtde->Text(), QStringLiteral("5"));
    DigitaEntrada(f, QStringLiteral("6"), QStringLiteral("15"));
    EXPECT_EQ(f.QRestrVenda->RecordCount(), 4);

    SalvaTela(f, QStringLiteral("FormRestrVenda.png"));
    Responde(QStringLiteral("Tem certeza que deseja aplicar as alterações?"), mrYes);
    f.tbGravar->Click();
    EXPECT_TRUE(f.tbAlterar->Enabled());
    // Two new lines, the changed 901, and 902 still ending in client 60, although the screen
    // rewrote the list.
    EXPECT_EQ(Tabela(1), QStringLiteral("900/9001/10/30/- 900/9002/2.5/7/- 901/9011/6/15/- "
                                        "902/9021/2/30/60"));
    EXPECT_EQ(Tabela(2), QStringLiteral("900/9001/1/1/-"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Missing product, quantity or days: the line is not added.
TEST_F(RestrVendaTest, EntradaIncompletaNaoInclui)
{
    TFormRestrVenda &f = Abre(QStringLiteral("formrestrvenda"), FormRestrVenda);
    f.tbAlterar->Click();
    // Each case leaves out one value and names the message expected for it, so a check made in the
    // wrong place shows up as the wrong message.
    struct Caso
    {
        const char *produto;
        const char *qtde;
        const char *dias;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"", "1", "1", "Informe o código."},
        {"900", "", "1", "Informe a Quantidade."},
        {"900", "1", "", "Informe os Dias."},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.mensagem);
        // Clears what the previous case left behind: the days typed in the second case, for
        // instance, would otherwise stand in for the ones missing in the third.
        f.LimpaEntrada();
        if (*caso.produto)
            DigitaProduto(f, QString::fromLatin1(caso.produto));
        Responde(QString::fromUtf8(caso.mensagem), mrOk);
        DigitaEntrada(f, QString::fromLatin1(caso.qtde), QString::fromLatin1(caso.dias));
        EXPECT_EQ(f.QRestrVenda->RecordCount(), 2);
    }
    // Leaving the entry group clears it.
    f.EditQtde->SetFocus();
    // The value is set directly because no line is being submitted; what matters is that the
    // quantity holds something when the focus goes to the grid, outside the entry group.
    f.EditQtde->SetText(QStringLiteral("3"));
    f.DBGrid1->SetFocus();
    EXPECT_TRUE(f.EditQtde->Text().isEmpty());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Every line taken out and saved: the company has no restriction left; the other company keeps
// its own.
TEST_F(RestrVendaTest, ListaVaziaApagaAsDaEmpresa)
{
    TFormRestrVenda &f = Abre(QStringLiteral("formrestrvenda"), FormRestrVenda);
    f.tbAlterar->Click();
    // Two answers per product, in the order the screen asks: "no" to the first question means
    // delete, and the second confirms it. Leaving the code field is enough to start this, so no
    // quantity or days are typed.
    for (const char *produto : {"901", "902"}) {
        Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo);
        Responde(QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
        DigitaProduto(f, QString::fromLatin1(produto));
    }
    EXPECT_TRUE(f.QRestrVenda->IsEmpty());
    Responde(QStringLiteral("Tem certeza que deseja aplicar as alterações?"), mrYes);
    f.tbGravar->Click();
    EXPECT_EQ(Tabela(1), QString());
    EXPECT_EQ(Tabela(2), QStringLiteral("900/9001/1/1/-"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A double click on a line brings it to the entry for a change.
TEST_F(RestrVendaTest, DuploCliqueCarregaALinha)
{
    TFormRestrVenda &f = Abre(QStringLiteral("formrestrvenda"), FormRestrVenda);
    f.tbAlterar->Click();
    // Product 902 is the second line, so loading the first one by mistake would be noticed in the
    // fields below.
    ASSERT_TRUE(f.QRestrVenda->Locate(QStringLiteral("restrvendaprocod"), Variant(902)));
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    f.DBGrid1->DblClick();
    EXPECT_EQ(f.EditProcod->Text(), QStringLiteral("902"));
    EXPECT_EQ(f.EditUVEDes->Text(), QStringLiteral("CX"));
    EXPECT_EQ(f.EditQtde->Text(), QStringLiteral("2"));
    EXPECT_EQ(f.EditDias->Text(), QStringLiteral("30"));
    DigitaEntrada(f, QStringLiteral("4"), QStringLiteral("30"));
    EXPECT_EQ(f.QRestrVenda->RecordCount(), 2);
    Responde(QStringLiteral("Tem certeza que deseja aplicar as alterações?"), mrYes);
    f.tbGravar->Click();
    // Only the quantity of 902 went from 2 to 4. Its client 60 survives although the entry typed
    // here never mentions it.
    EXPECT_EQ(Tabela(1), QStringLiteral("901/9011/5/10/- 902/9021/4/30/60"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
