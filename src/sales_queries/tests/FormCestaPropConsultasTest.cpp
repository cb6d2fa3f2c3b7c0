/*
 * Checks the consultation tabs attached to the basket proposal screen against rows seeded in the
 * database. The fixture writes one open order and two invoices before the test, which then opens
 * the screen, checks the default filters, runs the stock, sales and invoice queries in turn and
 * compares the results with the seeded numbers. Expected messages are queued before the click that
 * raises them.
 */
#include "ConsultasTestSupport.h"

#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "sales_queries/basket/AbasConsultaCestaProp.h"
#include "sales_queries/basket/FormCestaProp.h"

#include <QCoreApplication>
#include <QDir>

namespace {

class FormCestaPropConsultasTest : public ConsultasTest
{
protected:
    void SetUp() override
    {
        ConsultasTest::SetUp();
        // Order details go before their order, and product 100 gets fixed balances so that the
        // available quantity checked later is predictable.
        for (const char *sql :
             {"delete from opimp", "delete from opi", "delete from op",
              "update est set estqtde = 40, estqtderes = 8, estqtdebloq = 2, estqtdepend = 1, "
              "estqtdediverg = 0 where estempparcod = 1 and estprocod = 100"})
            ExecutaSQL(QString::fromLatin1(sql));
        const int op = RetornaValorSQL(QStringLiteral("insert into op (opempparcod, opsta, "
                                                      "opcadusuparcod, opcadhorario) values (1, "
                                                      "'AA', 10, now()) returning opcod"))
                           .AsInteger();
        ExecutaSQL(QStringLiteral("insert into opi (opiopcod, opiprocod, opiqtde) values (:0, "
                                  "102, 4)"),
                   op);
        // The order makes 4 units of product 102, each taking 3 of product 100, which gives the 12
        // expected in qtdemp.
        ExecutaSQL(QStringLiteral("insert into opimp (opimpopiopcod, opimpopiprocod, "
                                  "opimpprocod, opimpqtde) values (:0, 102, 100, 3)"),
                   op);
        for (int nfcod : {721, 722}) {
            Nota(nfcod, OpnfVendaGC);
            // Dating both invoices today puts them in the current month's default period. The
            // header values 600 and 400 differ on purpose from the item total of 2, so a sales
            // figure of 1000 can only come from the headers.
            ExecutaSQL(QStringLiteral("update nf set nfvl = :0, nfdtemi = current_date where "
                                      "nfcod = :1"),
                       VarArrayOf({nfcod == 721 ? 600.0 : 400.0, nfcod}));
            ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, "
                                      "nfiqtde, nfivlunit, nfivl) values (:0, 1, 100, 1001, 2, "
                                      "1, 2)"),
                       nfcod);
        }
    }
};

} // namespace

// The three tabs in any state of the proposal: a raw material's stock and its open order; the
// month's sales by the first grouping with the total row; the invoices of the month with their
// items.
TEST_F(FormCestaPropConsultasTest, AbasDeConsulta)
{
    auto tela = std::make_unique<TFormCestaProp>();
    tela->Show();
    TAbasConsultaCestaProp &c = *tela->Consultas;
    EXPECT_EQ(c.tsConsultaReserva->PageControl(), tela->PageControl2);
    EXPECT_EQ(c.EditVenAcumEmp->Text(), QStringLiteral("1"));
    EXPECT_EQ(c.cbApresentacao->Text(), QStringLiteral("Data"));
    EXPECT_EQ(c.cbClass->Text(), QStringLiteral("Alfabética"));
    EXPECT_EQ(c.EditHistEmp->Text(), QString());
    const QDate hoje = DataHoraServidor().date();
    EXPECT_EQ(c.DtiVenAcum->Date(), QDate(hoje.year(), hoje.month(), 1));
    // The day after the end date being a 1st proves it is the last day of a month, whatever the
    // month's length.
    EXPECT_EQ(c.DtfHist->Date().addDays(1).day(), 1);

    Responde(QStringLiteral("Informe o produto!"));
    c.BitBtn2->Click();
    c.EditProCodRes->SetText(QStringLiteral("100"));
    c.BitBtn2->Click();
    // Nothing left in the queue shows that the first click, without a product, did raise the
    // message.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ASSERT_EQ(c.QueryRes->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(c.QueryRes->FieldByName(QStringLiteral("qtdemp")).AsFloat(), 12);
    EXPECT_EQ(c.EditQtde->Text(), QStringLiteral("40"));
    // 40 in stock less 8 reserved, 2 blocked and 1 pending leaves 29.
    EXPECT_EQ(c.EditQtdeDisp->Text(), QStringLiteral("29"));
    c.EditProCodRes->SetText(QStringLiteral("101"));
    // Typing another code clears the previous product's figures before any new search.
    EXPECT_EQ(c.EditQtde->Text(), QString());

    tela->PageControl1->SetActivePage(c.tsVendasAcumuladas);
    c.bbSelecionar->Click();
    // Both invoices share one date, so they form one group row plus the total row.
    ASSERT_EQ(c.QueryVenAcum->RecordCount(), 2);
    c.QueryVenAcum->Last();
    EXPECT_DOUBLE_EQ(c.QueryVenAcum->FieldByName(QStringLiteral("vl_fat")).AsFloat(), 1000);
    EXPECT_DOUBLE_EQ(c.QueryVenAcum->FieldByName(QStringLiteral("part")).AsFloat(), 100);
    tela->resize(1100, 680);
    tela->grab().save(QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral("FormCestaProp-vendas-acumuladas.png")));

    c.bbSelHist->Click();
    ASSERT_EQ(c.QueryNF->RecordCount(), 2);
    // The item query follows the current invoice, so it holds one row, not two.
    EXPECT_EQ(c.QueryNFI->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(c.QueryNFI->FieldByName(QStringLiteral("v_un")).AsFloat(), 1);
    tela->AbrirProposta(0);
    // Opening proposal 0 must also close the invoice query left open by the previous search.
    EXPECT_FALSE(c.QueryNF->Active());
}
