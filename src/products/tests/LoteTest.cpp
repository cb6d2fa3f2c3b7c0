/*
 * Drives the batch form TFormLote through its fields and buttons and compares the result with the
 * form's dataset and the database tables. The fixture gives each test product 900, which the
 * batches refer to. Where a dialog is expected, its answer is queued before the action that raises
 * it, and a final check that no answer is pending shows that the dialog did appear. The last tests
 * cover how the form is opened: from the menu, for a given batch, or by bringing an open one back.
 */
#include "CadastrosProdutosTestSupport.h"
#include "core/forms/PrivilegiosTela.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "products/FormLote.h"

namespace {

class LoteTest : public CadastrosProdutosTest
{
protected:
    void SetUp() override
    {
        CadastrosProdutosTest::SetUp();
        ExecutaSQL(QStringLiteral("insert into pro (procod, prodes) values (900, 'DIPIRONA "
                                  "500MG')"));
    }

    // Reads the form's dataset, not the table, so the description can be checked while the record
    // is still being edited.
    QString Descricao(TFormLote &f) const
    {
        return f.QueryLote->FieldByName(QStringLiteral("lotedes")).AsString();
    }
};

// The parts of the description: the batch number and laboratory only when there are, the expiry
// only when set.
TEST_F(LoteTest, DescricaoComposta)
{
    const QDate fab(2026, 3, 1);
    const QDate venc(2027, 12, 31);
    struct Caso
    {
        const char *partida;
        QDate vencimento;
        const char *laboratorio;
        // Read as UTF-8 because of the accent in "Laboratório"; the inputs are plain ASCII, so
        // Latin-1 is enough for them.
        const char *esperado;
    };
    // Blanks count as empty: the batch number "  " drops the whole "LOTE: " part, but the space
    // before "Dt. Fab.:" stays, so that text begins with a space. In the last case the null date
    // and the blank laboratory leave out both closing parts.
    const Caso casos[] = {
        {"L1", venc, "EMS",
         "LOTE: L1 Dt. Fab.: 01/03/2026 Dt. Vencto.: 31/12/2027 Laboratório: EMS"},
        {"  ", venc, "", " Dt. Fab.: 01/03/2026 Dt. Vencto.: 31/12/2027"},
        {"L2", QDate(), "  ", "LOTE: L2 Dt. Fab.: 01/03/2026"},
    };
    for (const Caso &caso : casos)
        EXPECT_EQ(TFormLote::DescricaoLote(QString::fromLatin1(caso.partida), fab, caso.vencimento,
                                           QString::fromLatin1(caso.laboratorio)),
                  QString::fromUtf8(caso.esperado));
}

// Driven as a user: the description grows as each field is left; a new batch takes its code from
// lote_lotecod_seq, the manufacture date of the server and no expiry until one is typed.
TEST_F(LoteTest, NovoLoteCompoeDescricaoAoSairDosCampos)
{
    TFormLote &f = Abre(QStringLiteral("formlote"), FormLote);
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de Lote")));
    // The manufacture date is locked until tbNovo starts a new batch.
    EXPECT_FALSE(f.DateTimePickerFab->Enabled());
    const QDate hoje = DataHoraServidor().date();
    const QString fab = hoje.toString(QStringLiteral("dd/MM/yyyy"));
    // Taken before tbNovo is clicked; the saved row is later looked up by this code, so those
    // queries also prove which code the batch received.
    const int proximo = ProximoDaSequencia(QStringLiteral("lote_lotecod_seq"));
    f.tbNovo->Click();
    EXPECT_TRUE(f.DateTimePickerFab->Enabled());
    EXPECT_EQ(QApplication::focusWidget(), f.DBEditProCod);
    EXPECT_EQ(f.DateTimePickerFab->Date(), hoje);
    // The edit may show its date separators with no date typed, so slashes and blanks are removed
    // before the test for empty.
    EXPECT_TRUE(f.DBDateEditVenc->Text().remove(u'/').trimmed().isEmpty());

    Digita(f.DBEditProCod, QStringLiteral("900"));
    // Moving the focus is what triggers the work: leaving the product field brings its name and
    // composes the first description, still without a batch number.
    f.DBEditPartida->SetFocus();
    EXPECT_EQ(f.EditProDes->Text(), QStringLiteral("DIPIRONA 500MG"));
    EXPECT_EQ(Descricao(f), QStringLiteral(" Dt. Fab.: ") + fab);

    Digita(f.DBEditPartida, QStringLiteral("ab12"));
    f.DBEditLab->SetFocus();
    // The number typed as "ab12" is already in capitals in the description.
    EXPECT_EQ(Descricao(f), QStringLiteral("LOTE: AB12 Dt. Fab.: ") + fab);

    // Saved now, the batch has no expiry.
    f.tbGravar->Click();
    EXPECT_EQ(f.QueryLote->State(), dsBrowse);
    // In SQL, joining a null with || makes the whole text null; coalesce turns the missing expiry
    // into 'nulo' so that the other parts can still be compared.
    EXPECT_EQ(Valor(QStringLiteral("select lotedes || '|' || lotedtfab || '|' || "
                                   "coalesce(lotedtvenc::text, 'nulo') from lote where lotecod "
                                   "= :0"),
                    Variant(proximo)),
              QStringLiteral("LOTE: AB12 Dt. Fab.: ") + fab + QStringLiteral("|") +
                  hoje.toString(Qt::ISODate) + QStringLiteral("|nulo"));

    f.tbAlterar->Click();
    f.DBDateEditVenc->SetFocus();
    // Just the digits are typed: 31122027 becomes 31/12/2027 in the description.
    TypeText(f.DBDateEditVenc, QStringLiteral("31122027"));
    f.DBEditLab->SetFocus();
    EXPECT_EQ(Descricao(f), QStringLiteral("LOTE: AB12 Dt. Fab.: ") + fab +
                                QStringLiteral(" Dt. Vencto.: 31/12/2027"));
    Digita(f.DBEditLab, QStringLiteral("ems"));
    f.DBEditPartida->SetFocus();
    EXPECT_EQ(Descricao(f), QStringLiteral("LOTE: AB12 Dt. Fab.: ") + fab +
                                QStringLiteral(" Dt. Vencto.: 31/12/2027 Laboratório: EMS"));
    SalvaTela(f, QStringLiteral("FormLote.png"));
    f.tbGravar->Click();
    // Looks up the same code again, so the change must have reached the row saved before: its null
    // expiry is now a date, and the laboratory typed as "ems" is stored in capitals.
    EXPECT_EQ(Valor(QStringLiteral("select lotedtvenc || '|' || lotelab from lote where lotecod "
                                   "= :0"),
                    Variant(proximo)),
              QStringLiteral("2027-12-31|EMS"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The batch number is required: nothing is saved without it.
TEST_F(LoteTest, PartidaObrigatoria)
{
    TFormLote &f = Abre(QStringLiteral("formlote"), FormLote);
    f.tbNovo->Click();
    Digita(f.DBEditProCod, QStringLiteral("900"));
    f.DBEditLab->SetFocus();
    Responde(QStringLiteral("É obrigatório o preenchimento do campo \"LOTE\""), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from lote")), 0);
    // The empty table alone would not tell why nothing was saved; the used answer shows that the
    // required-field message came up.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A batch on an invoice item stays; another goes after the question naming its product.
TEST_F(LoteTest, LoteEmNotaNaoSai)
{
    // Both batches belong to product 900 and differ for this test in the nfilote row that only
    // 7001 gets below, so that link decides which deletion is refused.
    ExecutaSQL(QStringLiteral("insert into lote (lotecod, loteprocod, lotedes, lotepartida, "
                              "lotedtfab) values (7001, 900, 'LOTE: A', 'A', '2026-01-01'), "
                              "(7002, 900, 'LOTE: B', 'B', '2026-01-01')"));
    ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod) values (9100, 1, "
                              "50)"));
    ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod) values (9100, 1, "
                              "900)"));
    ExecutaSQL(QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod) "
                              "values (9100, 1, 7001)"));
    TFormLote &f = Abre(QStringLiteral("formlote"), FormLote);
    f.CarregaLote(7001);
    EXPECT_EQ(f.EditProDes->Text(), QStringLiteral("DIPIRONA 500MG"));
    Responde(QStringLiteral("Exclusão Rejeitada. Aplicação está sendo utilizada em Produto!"),
             mrOk);
    f.tbExcluir->Click();
    // The refused deletion leaves the form usable, and the other batch is loaded into the same
    // one.
    f.CarregaLote(7002);
    Responde(QStringLiteral("tem certeza que deseja excluir a Aplicação\r\n\"900\"?"), mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from lote")), 1);
    // The question quotes product 900, which both batches share, so this query is what proves that
    // 7002 went and 7001 stayed.
    EXPECT_EQ(Inteiro(QStringLiteral("select lotecod from lote")), 7001);
    ExecutaSQL(QStringLiteral("delete from nf where nfcod = 9100"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The menu does not open the batch screen while a full stock count of the company is open.
TEST_F(LoteTest, ContagemDeEstoqueAbertaImpedeAbertura)
{
    ExecutaSQL(QStringLiteral("insert into inventario (inv_empparcod, inv_sta, inv_parcial) "
                              "values (1, 'AB', 'N')"));
    Responde(QStringLiteral("Enquanto estiver aberto o processo de contagem de estoque."), mrOk);
    EXPECT_FALSE(AbrirTelaPorMenuForm(QStringLiteral("formlote")));
    // Besides the refusal returned by the menu call, no form may have been created.
    EXPECT_TRUE(FormLote.isNull());
    // An open count left behind would go on blocking the screen.
    ExecutaSQL(QStringLiteral("delete from inventario"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The product screens open a batch on a screen of its own; the other screens' "+" brings the
// open one forward.
TEST_F(LoteTest, AberturasDeOutrasTelas)
{
    ExecutaSQL(QStringLiteral("insert into lote (lotecod, loteprocod, lotedes, lotepartida, "
                              "lotedtfab, lotedtvenc) values (7001, 900, 'LOTE: A', 'A', "
                              "'2026-01-01', '2026-06-30')"));
    TFormLote *primeira = MostraLote(7001);
    EXPECT_EQ(primeira->DateTimePickerFab->Date(), QDate(2026, 1, 1));
    EXPECT_EQ(primeira->DBDateEditVenc->Text(), QStringLiteral("30/06/2026"));
    EXPECT_EQ(MostraFormLote(), primeira);
    // Asking for the same batch again still gives a second form, and FormLote then points to the
    // newer one.
    TFormLote *segunda = MostraLote(7001);
    EXPECT_NE(segunda, primeira);
    EXPECT_EQ(FormLote.data(), segunda);
    // FormLote no longer leads to the first form, so each is deleted through its own pointer.
    delete primeira;
    delete segunda;
}

} // namespace
