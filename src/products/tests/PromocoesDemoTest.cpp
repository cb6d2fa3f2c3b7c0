// The quantity-discount policies and the gift campaigns as a new user tries them on the
// demonstration company: a policy of a demo product with three ranges, its duplicate refused
// while the policy stays active, and a campaign made by scanning barcodes.

#include "ProdutosDemoTestSupport.h"
#include "PromocoesTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "core/listings/FormListagem.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "products/DMDescQtde.h"
#include "products/FormBrinde.h"
#include "products/FormDescQtde.h"

#include <QDir>

namespace {

// Adds two shorthands to the demonstration fixture: typing into a field goes through the shared
// EscreveTexto, which empties the field first, so a value is replaced and never appended to.
class PromocoesDemoTest : public ProdutosDemoTest
{
protected:
    static void Escreve(QWidget *edit, const QString &texto) { EscreveTexto(edit, texto); }

    static void Salva(QWidget &tela, const QString &nome)
    {
        // The path is built from the executable's folder, so the image lands beside the test
        // program whatever the working directory. The result of the save is not checked: an image
        // that cannot be written does not fail the test.
        tela.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(nome));
    }
};

TEST_F(PromocoesDemoTest, PoliticaDeTresFaixasEDuplicataRecusada)
{
    const int produto =
        RetornaValorSQL(QStringLiteral("select uveprocod from uve_base where uvecodbar = "
                                       "'7897000000023'"))
            .AsInteger();
    // Every later step needs this product, so the test stops here if the barcode is not in the
    // demonstration data.
    ASSERT_GT(produto, 0);
    TFormDescQtde &f = AbreTelaAtiva(QStringLiteral("formdescqtde"), FormDescQtde);
    QTest::mouseClick(f.tbNovo, Qt::LeftButton);
    Escreve(f.DBEdit1, QStringLiteral("ARROZ POR FARDO"));
    // The product has two packagings: the list, and the bale chosen.
    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        // The cast is to a reference, so a form of another class throws instead of being used as
        // the listing.
        auto &d = dynamic_cast<TFormListagem &>(form);
        QApplication::setActiveWindow(&d);
        d.DBGridB->SetFocus();
        // Return takes the current row of the grid, so the bale has to be located before the key
        // is sent.
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("embdes"),
                                         Variant(QStringLiteral("FARDO 10X1KG"))));
        QTest::keyClick(d.DBGridB, Qt::Key_Return);
        return mrNone;
    });
    Escreve(f.DBEditProcod, QString::number(produto));
    // Moving the focus away ends the entry of the product code; the answer for the list was queued
    // before this, since the list is modal.
    f.DBEdit1->setFocus();
    QApplication::setActiveWindow(&f);
    EXPECT_EQ(f.EditUveDes->Text(), QStringLiteral("FARDO 10X1KG"));
    // Adjoining ranges with no overlap: 1 to 5 at 2, 6 to 10 at 4, 11 to 20 at 6. EditVl stays
    // empty, and Return in it closes each range.
    for (const auto &[de, ate, taxa] :
         {std::tuple{"1", "5", "2"}, std::tuple{"6", "10", "4"}, std::tuple{"11", "20", "6"}}) {
        Escreve(f.EditQtDE, QString::fromLatin1(de));
        Escreve(f.EditQtAte, QString::fromLatin1(ate));
        Escreve(f.EditTaxa, QString::fromLatin1(taxa));
        Escreve(f.EditVl, QString());
        QTest::keyClick(f.EditVl, Qt::Key_Return);
    }
    QTest::mouseClick(f.tbGravar, Qt::LeftButton);
    // With no such policy max is null and coalesce turns it into 0, which the assertion below
    // reads as "not saved".
    const int codigo =
        RetornaValorSQL(QStringLiteral("select coalesce(max(dqcod), 0) from descqtde where "
                                       "dqdescricao = 'ARROZ POR FARDO'"))
            .AsInteger();
    ASSERT_GT(codigo, 0);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from descqtdei where dqidqcod = :0"),
                              Variant(codigo))
                  .AsInteger(),
              3);
    Salva(f, QStringLiteral("FormDescQtdeDemo.png"));

    QTest::mouseClick(f.tbDuplicar, Qt::LeftButton);
    // The message ends with the code of the policy saved above, so the refusal must point at that
    // very record. It is queued before the click that raises it.
    RespondeMensagem(dialogs,
                     QStringLiteral("Já existe um Desconto por QTDE cadastrado para esse "
                                    "produto, cód: ") +
                         QString::number(codigo),
                     mrOk);
    QTest::mouseClick(f.tbGravar, Qt::LeftButton);
    // The count has no filter: it covers the whole table, so the first policy must be its only
    // row.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from descqtde")).AsInteger(), 1);
}

TEST_F(PromocoesDemoTest, CampanhaPorCodigoDeBarras)
{
    TFormBrinde &f = AbreTelaAtiva(QStringLiteral("formbrinde"), FormBrinde);
    QTest::mouseClick(f.tbNovo, Qt::LeftButton);
    Escreve(f.DBEdit1, QStringLiteral("LEVE 10 ARROZ GANHE 1 FEIJAO"));
    Escreve(f.DBEdit2, QStringLiteral("10"));
    Escreve(f.DBEdit3, QStringLiteral("1"));
    // Return after the digits stands for the end of a scan. Each field feeds its own list, hence
    // one row in QPromoi and one in QPromob below.
    for (const auto &[edit, barras] : {std::pair{f.EditProReqCod, "7897000000023"},
                                       std::pair{f.EditProOfeCod, "7897000000030"}}) {
        Escreve(edit, QString::fromLatin1(barras));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    EXPECT_EQ(f.QPromoi->RecordCount(), 1);
    EXPECT_EQ(f.QPromob->RecordCount(), 1);
    Salva(f, QStringLiteral("FormBrindeDemo.png"));
    QTest::mouseClick(f.tbGravar, Qt::LeftButton);
    // Description and both row counts come back as one string, so a single comparison covers the
    // header and its two child tables.
    EXPECT_EQ(VarToStr(RetornaValorSQL(QStringLiteral(
                  "select promo_des || ' ' || (select count(*) from promoi where "
                  "promoi_promo_id = promo_id) || ' ' || (select count(*) from promob where "
                  "promob_promo_id = promo_id) from promo"))),
              QStringLiteral("LEVE 10 ARROZ GANHE 1 FEIJAO 1 1"));
}

} // namespace
