// A supplier's invoice entered on "Notas Fiscais" (4010) of the demonstration company, as a new
// user types it: the purchase operation by its code (the purchases account and cost centre come
// with it), the first demo supplier by its CNPJ, the invoice's number and series, model 55 with
// its access key on "Import.XML", two priced demo products picked from the supplier's list and
// typed, each line added with Enter, the instalment of its total, "&Gravar": the entry is saved,
// its stock moved and its payable made. On the way, every refusal names what to fill and shows
// where.
#include "PercursoDemoTestSupport.h"

#include "core/listings/FormL.h"
#include "documents/core/FisDFeUtil.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "receiving/FormNF.h"
#include "shell/MenuDispatcher.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QCoreApplication>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

// Named apart: the folder's test sources are compiled together.
namespace percurso_entrada {

constexpr int FornecedorDemo = 70; // CEREALISTA PAULISTA LTDA
constexpr int CompraDemo = 40;     // COMPRA DE MERCADORIA
constexpr int ArrozDemo = 9101;    // ARROZ TIPO 1 5KG, fardo de 6
constexpr int FeijaoDemo = 9102;   // FEIJAO CARIOCA 1KG, fardo de 10

using teste::Inteiro;
using teste::Texto;

class PercursoEntradaDemoTest : public percurso_demo::PercursoDemoTest
{
protected:
    void TearDown() override
    {
        if (FormNF && FormNF->QueryNF->State() != dsBrowse)
            FormNF->QueryNF->Cancel();
        delete FormNF.data();
        PercursoDemoTest::TearDown();
    }

    // The next message holds `texto`, answered `resposta`.
    void Espera(const QString &texto, TModalResult resposta = mrOk)
    {
        dialogs.AnswerForm("TFormMens", [texto, resposta](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().contains(texto)) << mens.DialogText().toStdString();
            return resposta;
        });
    }
};

TEST_F(PercursoEntradaDemoTest, NotaDoFornecedorDigitadaEGravada)
{
    const QString menu = Texto(QStringLiteral("select menuform from menu where menuatalho = "
                                              "'4010'"));
    ASSERT_TRUE(AbrirTelaPorMenuForm(menu)) << dialogs.LastShown().toStdString();
    ASSERT_FALSE(FormNF.isNull());
    TFormNF &f = *FormNF;
    f.resize(1366, 768);
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.tbNovo->Click();
    ASSERT_EQ(f.QueryNF->State(), dsInsert);

    // The operation typed by its code: the screen is set up for it.
    TypeAndLeave(f.DBEditOPNFCod, QString::number(CompraDemo));
    EXPECT_EQ(f.QueryNF->FieldByName(QStringLiteral("nfopnfcod")).AsInteger(), CompraDemo);
    EXPECT_EQ(f.EditContaDes->Text(), QStringLiteral("COMPRA DE MERCADORIAS"));
    EXPECT_EQ(f.EditCentroCustoDes->Text(), QStringLiteral("COMPRAS DE MERCADORIAS"));
    EXPECT_EQ(f.cbModelo->Text(), QStringLiteral("55 - NFe"));

    const QString cnpj =
        Texto(QStringLiteral("select parcnpjcpf from par where parcod = :0"), FornecedorDemo);
    TypeAndLeave(f.EditCNPJ, cnpj);
    EXPECT_EQ(f.QueryNF->FieldByName(QStringLiteral("nfparcod")).AsInteger(), FornecedorDemo)
        << dialogs.LastShown().toStdString();
    EXPECT_EQ(f.EditForDes->Text(), QStringLiteral("CEREALISTA PAULISTA LTDA"));
    // The supplier pays the freight.
    f.DBRadioGroupTf->Buttons(0)->click();

    // Number and series take typing.
    TypeAndLeave(f.DBEditNFNum, QStringLiteral("4521"));
    TypeAndLeave(f.DBEditNFSerie, QStringLiteral("2"));
    EXPECT_EQ(f.QueryNF->FieldByName(QStringLiteral("nfnum")).AsInteger(), 4521);
    EXPECT_EQ(f.QueryNF->FieldByName(QStringLiteral("nfserie")).AsString(), QStringLiteral("2"));

    // The items: the supplier's list offers the priced products; the first chosen there, the
    // second typed.
    ClickTab(f.PageControl1, f.TabSheet2);
    ASSERT_EQ(f.PageControl1->ActivePage(), f.TabSheet2);
    QStringList oferecidos;
    dialogs.AnswerForm("TFormL", [&oferecidos](TForm &form) -> TModalResult {
        auto &lista = dynamic_cast<TFormL &>(form);
        TQuery &q = *lista.QueryLoc;
        for (q.First(); !q.Eof(); q.Next())
            oferecidos << q.Fields(0).AsString();
        EXPECT_TRUE(q.Locate(q.Fields(0).FieldName(), ArrozDemo))
            << oferecidos.join(u',').toStdString();
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
    TEdit *produto = f.EditoItem(QStringLiteral("Edit10"));
    produto->SetFocus();
    QTest::keyClick(produto, Qt::Key_Space);
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    for (int p : {ArrozDemo, FeijaoDemo})
        EXPECT_TRUE(oferecidos.contains(QString::number(p))) << oferecidos.join(u',').toStdString();
    ASSERT_EQ(produto->Text(), QString::number(ArrozDemo));
    // Picked from the list: its packaging and the supplier's multiplier come with it.
    EXPECT_EQ(f.EditoItem(QStringLiteral("EditUveDes"))->Text(), QStringLiteral("FARDO 6X5KG"));
    EXPECT_EQ(f.EditoItem(QStringLiteral("EditMult"))->Text(), QStringLiteral("6"));
    const auto item = [&f](const char *editor, const QString &texto) {
        TypeAndLeave(f.EditoItem(QString::fromLatin1(editor)), texto);
    };
    const auto linha = [&](const QString &qtde, const QString &valor) {
        item("EditQtde", qtde);
        item("EditValor", valor);
        item("EditCFOP", QStringLiteral("1102"));
        item("EditCST", QStringLiteral("000"));
        item("EditAliqICMS", QStringLiteral("18"));
        item("EditBCICMS", valor);
        TEdit *despesas = f.EditoItem(QStringLiteral("EditDespNRat"));
        despesas->SetFocus();
        QTest::keyClick(despesas, Qt::Key_Return);
    };
    linha(QStringLiteral("10"), QStringLiteral("1200"));
    ASSERT_EQ(f.QueryNFI->RecordCount(), 1) << dialogs.LastShown().toStdString();
    produto->SetFocus();
    TypeAndLeave(produto, QString::number(FeijaoDemo));
    EXPECT_EQ(f.EditoItem(QStringLiteral("EditUveDes"))->Text(), QStringLiteral("FARDO 10X1KG"));
    linha(QStringLiteral("5"), QStringLiteral("400"));
    ASSERT_EQ(f.QueryNFI->RecordCount(), 2) << dialogs.LastShown().toStdString();
    EXPECT_EQ(f.lbTotalVlProdutos->Caption(), QStringLiteral("1.600,00"));

    // The header's totals as the invoice shows them, and its instalment.
    ClickTab(f.PageControl1, f.TabSheet1);
    for (const auto &[campo, valor] : {std::pair{"nfvlpro", 1600.0},
                                       {"nfbcicms", 1600.0},
                                       {"nfvlicms", 288.0},
                                       {"nfvl", 1600.0}})
        f.QueryNF->FieldByName(QString::fromLatin1(campo)).SetAsFloat(valor);
    const QDateTime emissao = f.QueryNF->FieldByName(QStringLiteral("nfdtemi")).AsDateTime();
    f.EditCprpgCod->SetFocus();
    TypeAndLeave(f.EditCprpgCod, QStringLiteral("1"));
    TypeAndLeave(f.EditTCCod, Texto(QStringLiteral("select fortccod from forn where forparcod "
                                                   "= :0"),
                                    FornecedorDemo));
    TypeAndLeave(f.EditCprpgValor, QStringLiteral("1600"));
    f.MkVenc->SetFocus();
    TypeText(f.MkVenc, emissao.date().addDays(30).toString(QStringLiteral("dd/MM/yyyy")));
    QTest::keyClick(f.MkVenc, Qt::Key_Return);
    ASSERT_EQ(f.QueryCPRPg->RecordCount(), 1) << dialogs.LastShown().toStdString();

    // Model 55 without its key: the refusal shows the page and the field where it goes.
    Espera(QStringLiteral("Informe a chave da nota fiscal."));
    f.tbGravar->Click();
    EXPECT_EQ(f.QueryNF->State(), dsInsert);
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheet6);
    ASSERT_NE(f.DBEdit28, nullptr);
    EXPECT_TRUE(f.DBEdit28->hasFocus());
    const QString chave = MontarChaveAcesso(35, cnpj, 2, emissao, 4521, 1, 7654321, 55);
    TypeAndLeave(f.DBEdit28, chave);

    const QString estoque = QStringLiteral("select string_agg(estqtde::text, ',' order by "
                                           "estprocod) from est where estempparcod = 1 and "
                                           "estprocod in (9101, 9102)");
    const QStringList antes = Texto(estoque).split(u',');
    Espera(QStringLiteral("Nota fiscal gravada com sucesso!"));
    f.tbGravar->Click();
    ASSERT_EQ(f.QueryNF->State(), dsBrowse) << dialogs.LastShown().toStdString();
    const int nfcod = f.QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger();
    ASSERT_GT(nfcod, 0);
    EXPECT_EQ(Texto(QStringLiteral("select nfnum || '/' || nfserie || ' ' || nfmodelo || ' ' || "
                                   "(select nfechave from nfe where nfenfcod = nfcod) from nf "
                                   "where nfcod = :0"),
                    nfcod),
              QStringLiteral("4521/2 55 ") + chave);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfiprocod || ':' || nfiqtde, ',' order by "
                                   "nfiseq) from nfi where nfinfcod = :0"),
                    nfcod),
              QStringLiteral("9101:10,9102:5"));
    EXPECT_EQ(Texto(QStringLiteral("select nftipofrete from nf where nfcod = :0"), nfcod),
              QStringLiteral("C"));
    // The stock rises by the units received: 10 bales of 6, 5 bales of 10.
    const QStringList depois = Texto(estoque).split(u',');
    ASSERT_EQ(depois.size(), 2);
    EXPECT_DOUBLE_EQ(depois[0].toDouble() - antes.value(0).toDouble(), 60.0);
    EXPECT_DOUBLE_EQ(depois[1].toDouble() - antes.value(1).toDouble(), 50.0);
    // The payable of the total.
    EXPECT_EQ(Texto(QStringLiteral("select cprvt || ' ' || cprparcod from cpr where cprnfcod = "
                                   ":0"),
                    nfcod),
              QStringLiteral("1600.00 %1").arg(FornecedorDemo));
}

} // namespace percurso_entrada
