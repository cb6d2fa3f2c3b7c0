// The gift campaigns on the sales fixture, driven through TFormBrinde as a user does: products
// by barcode, code or list into both lists, the checks of the save, one transaction for the
// campaign and its lists, and the delete.
#include "PromocoesTestSupport.h"
#include "core/listings/FormListagem.h"
#include "platform/db/TField.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "products/FormBrinde.h"

#include <QCoreApplication>
#include <QDir>

namespace {

using F = TFixtureVendas;

class BrindeTest : public PromocoesTest
{
protected:
    void SetUp() override
    {
        Inicia({"delete from promoi", "delete from promob", "delete from promo"});
    }

    TFormBrinde &Abre() { return PromocoesTest::Abre("formbrinde", FormBrinde); }

    // A product typed (or scanned) in a list's code edit, then Enter.
    static void Entra(TEdit *codigo, const QString &texto)
    {
        Escreve(codigo, texto);
        QTest::keyClick(codigo, Qt::Key_Return);
    }

    static QString Lista(const char *tabela, int campanha)
    {
        return Valor(QStringLiteral("select string_agg(") + QString::fromLatin1(tabela) +
                         QStringLiteral("_procod::text, ' ' order by ") +
                         QString::fromLatin1(tabela) + QStringLiteral("_procod) from ") +
                         QString::fromLatin1(tabela) + QStringLiteral(" where ") +
                         QString::fromLatin1(tabela) + QStringLiteral("_promo_id = :0"),
                     Variant(campanha));
    }

    static int Campanha(const QString &nome)
    {
        const int codigo =
            RetornaValorSQL(QStringLiteral("select nextval('seq_promo')")).AsInteger();
        ExecutaSQL(QStringLiteral("insert into promo (promo_id, promo_des) values (:0, :1)"),
                   VarArrayOf({codigo, nome}));
        ExecutaSQL(QStringLiteral("insert into promoi values (:0, 100)"), Variant(codigo));
        ExecutaSQL(QStringLiteral("insert into promob values (:0, 101), (:0, 102)"),
                   Variant(codigo));
        return codigo;
    }

    static void Mostra(TFormBrinde &f, int codigo)
    {
        f.QPromo->Close();
        f.QPromo->Params()[0].SetValue(Variant(codigo));
        f.QPromo->Open();
    }

    static int Contagem(const char *tabela)
    {
        return RetornaValorSQL(QStringLiteral("select count(*) from ") +
                               QString::fromLatin1(tabela))
            .AsInteger();
    }
};

// A campaign made by a user: each empty list refused with its text; products by barcode and from
// the list; one product in both lists; entering a product again updates its row.
TEST_F(BrindeTest, CampanhaComAsDuasListas)
{
    TFormBrinde &f = Abre();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de Campanhas")));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("Brindes"));
    EXPECT_FALSE(f.EditProReqCod->isEnabled());
    f.tbNovo->Click();
    EXPECT_TRUE(f.EditProReqCod->isEnabled());
    Escreve(f.DBEdit1, QStringLiteral("CAMPANHA OLEO"));
    Escreve(f.DBEdit2, QStringLiteral("10"));
    Escreve(f.DBEdit3, QStringLiteral("1"));
    Responde(QStringLiteral("Insira os produtos Requeridos"), mrOk);
    f.tbGravar->Click();
    // Scanned: one packaging with the barcode, its description filled.
    Entra(f.EditProReqCod, QStringLiteral("7891000102011"));
    EXPECT_EQ(f.QPromoi->RecordCount(), 1);
    EXPECT_EQ(f.QPromoi->FieldByName(QStringLiteral("Descri")).AsString(),
              QStringLiteral("OLEO DE SOJA 900ML MARCA UM UNIDADE"));
    EXPECT_EQ(f.EditProReqCod->Text(), QString());
    Responde(QStringLiteral("Insira os produtos Bonificados"), mrOk);
    f.tbGravar->Click();
    Entra(f.EditProOfeCod, QStringLiteral("7891000102011"));
    // A code that is no barcode: the product list.
    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormListagem &>(form);
        QApplication::setActiveWindow(&d);
        d.DBGridB->SetFocus();
        EXPECT_TRUE(d.Consulta()->Locate(d.Consulta()->Fields(0).FieldName(), Variant(101)));
        QTest::keyClick(d.DBGridB, Qt::Key_Return);
        return mrNone;
    });
    Entra(f.EditProOfeCod, QStringLiteral("101"));
    QApplication::setActiveWindow(&f);
    EXPECT_EQ(f.QPromob->RecordCount(), 2);
    // The same product again: its row, not a second one.
    Entra(f.EditProReqCod, QStringLiteral("7891000102011"));
    EXPECT_EQ(f.QPromoi->RecordCount(), 1);
    f.grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("FormBrinde.png")));
    f.tbGravar->Click();
    const int codigo =
        RetornaValorSQL(QStringLiteral("select max(promo_id) from promo")).AsInteger();
    ASSERT_GT(codigo, 0);
    EXPECT_EQ(Lista("promoi", codigo), QStringLiteral("102"));
    EXPECT_EQ(Lista("promob", codigo), QStringLiteral("101 102"));
    EXPECT_EQ(Valor(QStringLiteral("select promo_des || ' ' || promo_qtdev || ' ' || promo_qtdeb "
                                   "|| ' ' || (promo_dcad = current_date) from promo where "
                                   "promo_id = :0"),
                    Variant(codigo)),
              QStringLiteral("CAMPANHA OLEO 10 1 true"));
    EXPECT_FALSE(f.EditProReqCod->isEnabled());
    EXPECT_FALSE(f.tbGravar->Enabled());
}

// The name belongs to one campaign: a new one or a renamed one with another's name is refused.
TEST_F(BrindeTest, NomeDeOutraCampanhaRecusado)
{
    const int a = Campanha(QStringLiteral("CAMPANHA A"));
    const int b = Campanha(QStringLiteral("CAMPANHA B"));
    TFormBrinde &f = Abre();
    const QString recusa =
        QStringLiteral("Ja existe uma Promoção com esse nome por favor insira outo nome");
    f.tbNovo->Click();
    Escreve(f.DBEdit1, QStringLiteral("CAMPANHA A"));
    Entra(f.EditProReqCod, QStringLiteral("7891000102011"));
    Entra(f.EditProOfeCod, QStringLiteral("7891000101014"));
    Responde(recusa, mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(Contagem("promo"), 2);
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(f.DBEdit1, Qt::Key_Escape);

    Mostra(f, b);
    f.tbAlterar->Click();
    Escreve(f.DBEdit1, QStringLiteral("CAMPANHA A"));
    Responde(recusa, mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(Valor(QStringLiteral("select promo_des from promo where promo_id = :0"), Variant(b)),
              QStringLiteral("CAMPANHA B"));
    Escreve(f.DBEdit1, QStringLiteral("CAMPANHA C"));
    f.tbGravar->Click();
    EXPECT_EQ(Valor(QStringLiteral("select promo_des from promo where promo_id = :0"), Variant(b)),
              QStringLiteral("CAMPANHA C"));
    EXPECT_EQ(Lista("promob", b), QStringLiteral("101 102"));
    EXPECT_EQ(Lista("promoi", a), QStringLiteral("100"));
}

// A failure on the bonus list (a product that does not exist) writes nothing: no header, no
// required list; the campaign stays in edit, and once corrected it saves whole.
TEST_F(BrindeTest, FalhaNaListaNaoGravaNada)
{
    TFormBrinde &f = Abre();
    f.tbNovo->Click();
    Escreve(f.DBEdit1, QStringLiteral("CAMPANHA FALHA"));
    Entra(f.EditProReqCod, QStringLiteral("7891000102011"));
    f.QPromob->Append();
    f.QPromob->FieldByName(QStringLiteral("promob_procod")).SetAsInteger(99999);
    f.QPromob->FieldByName(QStringLiteral("promob_promo_id")).SetAsInteger(0);
    f.QPromob->Post();
    QString mensagem;
    dialogs.AnswerForm("TFormMens", [&mensagem](TForm &mens) {
        mensagem = mens.DialogText();
        return mrOk;
    });
    f.tbGravar->Click();
    EXPECT_FALSE(mensagem.isEmpty());
    EXPECT_EQ(Contagem("promo") + Contagem("promoi") + Contagem("promob"), 0);
    EXPECT_EQ(f.QPromo->State(), dsEdit);
    // Corrected, the same campaign saves whole.
    ASSERT_TRUE(f.QPromob->Locate(QStringLiteral("promob_procod"), Variant(99999)));
    f.QPromob->Delete();
    Entra(f.EditProOfeCod, QStringLiteral("7891000101014"));
    f.tbGravar->Click();
    const int codigo =
        RetornaValorSQL(QStringLiteral("select max(promo_id) from promo")).AsInteger();
    EXPECT_EQ(Contagem("promo"), 1);
    EXPECT_EQ(Lista("promoi", codigo), QStringLiteral("102"));
    EXPECT_EQ(Lista("promob", codigo), QStringLiteral("101"));
}

// The delete asks, then removes the campaign with both lists; "Não" only clears the screen.
TEST_F(BrindeTest, ExcluiCampanhaComAsListas)
{
    const int a = Campanha(QStringLiteral("CAMPANHA A"));
    const int b = Campanha(QStringLiteral("CAMPANHA B"));
    TFormBrinde &f = Abre();
    Mostra(f, a);
    Responde(QStringLiteral("Tem certeza que deseja excluir esse Promoção?"), mrNo);
    f.tbExcluir->Click();
    EXPECT_FALSE(f.QPromo->Active());
    EXPECT_EQ(Contagem("promo"), 2);
    Mostra(f, a);
    Responde(QStringLiteral("Tem certeza que deseja excluir esse Promoção?"), mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Contagem("promo"), 1);
    EXPECT_EQ(Lista("promoi", a) + Lista("promob", a), QString());
    EXPECT_EQ(Lista("promob", b), QStringLiteral("101 102"));
}

// A barcode that two packagings of the product carry: the product's packagings listed with the
// stock of each ("f_qtdedisp"); the chosen one describes the row.
TEST_F(BrindeTest, CodigoDeBarrasDeDuasEmbalagensAbreALista)
{
    ExecutaSQL(QStringLiteral("update uve_base set uvecodbar = '7891000100017' where uvecod = "
                              "1003"));
    TFormBrinde &f = Abre();
    f.tbNovo->Click();
    QStringList estoques;
    dialogs.AnswerForm("TFormL", [&estoques](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormListagem &>(form);
        TDataSet &q = *d.Consulta();
        for (q.First(); !q.Eof(); q.Next())
            estoques << q.Fields(1).AsString() + u'=' +
                            QString::number(q.FieldByName(QStringLiteral("estoque")).AsFloat(), 'f',
                                            2);
        QApplication::setActiveWindow(&d);
        d.DBGridB->SetFocus();
        q.Locate(q.Fields(1).FieldName(), Variant(1003));
        QTest::keyClick(d.DBGridB, Qt::Key_Return);
        return mrNone;
    });
    Escreve(f.EditProReqCod, QStringLiteral("7891000100017"));
    f.DBEdit1->setFocus();
    QApplication::setActiveWindow(&f);
    estoques.sort();
    EXPECT_EQ(estoques, (QStringList{"1001=500.00", "1002=83.33", "1003=41.67"}));
    EXPECT_EQ(f.EditProReqCod->Text(), QStringLiteral("100"));
    EXPECT_EQ(f.Edit3->Text(), QStringLiteral("1003"));
    EXPECT_EQ(f.EditProReqDes->Text(), QStringLiteral("ARROZ AGULHINHA 5KG MARCA UM CAIXA 12"));
}

} // namespace
