// The product administration as a new user tries it on the demonstration company: opened from
// the classic menu item, a brand typed into the filter, "Selecionar", rows ticked by double
// click and space, a family applied, the message read; a picture of each page beside the test
// program.

#include "ProdutosDemoTestSupport.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "products/FormAdmProduto.h"

#include <QCoreApplication>
#include <QDir>

namespace {

class AdmProdutoDemoTest : public ProdutosDemoTest
{
protected:
    // The page is made active and the pending events are handled before the grab, so that the
    // picture shows this page already painted and not the one before it.
    static void Foto(TFormAdmProduto &f, TTabSheet *pagina, const char *arquivo)
    {
        f.PageControl1->SetActivePage(pagina);
        QCoreApplication::processEvents();
        const QString nome =
            QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(arquivo));
        EXPECT_TRUE(f.grab().save(nome)) << nome.toStdString();
    }
};

TEST_F(AdmProdutoDemoTest, FiltraMarcaEAplicaFamilia)
{
    // "formadmpro" reaches the classic item "ComProAdminPro".
    TFormAdmProduto &f = AbreTelaAtiva(QStringLiteral("formadmpro"), FormAdmProduto);
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabFiltro);

    // The code is looked up by the brand's description, so the test does not depend on the number
    // the demonstration data gave it.
    const QString camil =
        VarToStr(RetornaValorSQL(QStringLiteral("select marcascod from marcas where marcasdes = "
                                                "'CAMIL'")));
    f.EditMarcaCod->SetFocus();
    TypeText(f.EditMarcaCod, camil);
    // Moving the focus leaves the code field as a user would; the description is read only after
    // that.
    f.EditFBusca->SetFocus();
    EXPECT_EQ(f.EditMarcaDes->Text(), QStringLiteral("CAMIL"));
    Foto(f, f.TabFiltro, "adm_produto_filtro.png");
    QTest::mouseClick(f.tbSelecionar, Qt::LeftButton);
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabProdutos);
    EXPECT_EQ(f.QueryPro->RecordCount(), 2);

    f.PageControl1->SetActivePage(f.TabFiltro);
    // The brand is erased with the keyboard and the field left again, so the second selection runs
    // without it and lists 4 products instead of 2.
    f.EditMarcaCod->SetFocus();
    f.EditMarcaCod->SelectAll();
    QTest::keyClick(f.EditMarcaCod, Qt::Key_Delete);
    f.EditFBusca->SetFocus();
    QTest::mouseClick(f.tbSelecionar, Qt::LeftButton);
    ASSERT_EQ(f.QueryPro->RecordCount(), 4);

    // Rows 1 and 3 by double click, row 2 by space.
    QCoreApplication::processEvents();
    f.DBGrid1->SetFocus();
    // CellRect takes the row, counted from 0, and then the column: (0, 1) is in the first row and
    // (2, 1) in the third. The Down key between the two double clicks goes from the first row to
    // the second.
    QTest::mouseDClick(f.DBGrid1->viewport(), Qt::LeftButton, {},
                       f.DBGrid1->CellRect(0, 1).center());
    QTest::keyClick(f.DBGrid1, Qt::Key_Down);
    QTest::keyClick(f.DBGrid1, Qt::Key_Space);
    QTest::mouseDClick(f.DBGrid1->viewport(), Qt::LeftButton, {},
                       f.DBGrid1->CellRect(2, 1).center());
    QList<int> marcados;
    // The ticked codes are kept because the database check at the end has to name exactly these
    // products.
    for (f.QueryPro->First(); !f.QueryPro->Eof(); f.QueryPro->Next())
        if (f.QueryPro->FieldByName(QStringLiteral("chk")).AsString() == u"X")
            marcados << f.QueryPro->FieldByName(QStringLiteral("procod")).AsInteger();
    ASSERT_EQ(marcados.size(), 3);
    Foto(f, f.TabProdutos, "adm_produto_produtos.png");

    const QString graos =
        VarToStr(RetornaValorSQL(QStringLiteral("select famcod from fam where famdes = 'GRAOS'")));
    f.PageControl1->SetActivePage(f.TabAplicar);
    f.EditAFamCod->SetFocus();
    TypeText(f.EditAFamCod, graos);
    f.EditAMarcaCod->SetFocus();
    EXPECT_EQ(f.EditAFamDes->Text(), QStringLiteral("GRAOS"));
    Foto(f, f.TabAplicar, "adm_produto_aplicar.png");
    // Both answers are queued before the click, in the order the messages appear, because the
    // click runs the whole dialogue. No pending answer afterwards means that both messages were
    // shown.
    RespondeMensagem(dialogs, QStringLiteral("Deseja realmente aplicar as alterações?"), mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Número de Produtos alterados: 3"), mrOk);
    QTest::mouseClick(f.bbAplicar, Qt::LeftButton);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    QStringList lista;
    // The codes travel as one text parameter in PostgreSQL's array form: 5, 7 and 9 would become
    // "{5,7,9}", which the statement casts to integer[].
    for (int p : marcados)
        lista << QString::number(p);
    EXPECT_EQ(RetornaValorSQL(
                  QStringLiteral("select count(*) from pro where profamcod = :0 and "
                                 "procod = any(cast(:1 as integer[]))"),
                  VarArrayOf({Variant(graos.toInt()),
                              Variant(QLatin1Char('{') + lista.join(u',') + QLatin1Char('}'))}))
                  .AsInteger(),
              3);
    // Counted over the whole table this time: 3 again means that the unticked fourth product got
    // no family. This relies on no product having one beforehand.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pro where profamcod is not "
                                             "null"))
                  .AsInteger(),
              3);
}

} // namespace
