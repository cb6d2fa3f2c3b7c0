#include "ComissaoTestSupport.h"

#include "core/listings/FormL.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Panel.h"
#include "salesforce/FrmCota_Venda.h"

#include <QTest>

namespace {

// The sales fixture's products 100 to 102 have a stock row in the first company (only 100 in
// the second); 103 has no brand and no packaging. Representatives 10, 11 and 12.
class CotaVendaTest : public ComissaoTest
{
protected:
    void SetUp() override
    {
        ComissaoTest::SetUp();
        for (const char *sql :
             {"delete from cota_venda", "delete from est where estprocod = 103",
              "delete from pro where procod = 103",
              "insert into pro (procod, prodes, proref) values (103, 'SAL REFINADO 1KG', 'SAL1')",
              "insert into est (estempparcod, estprocod) values (1, 103)",
              "insert into cota_venda values (10, 101, 5), (11, 100, 3), (10, 100, 7), "
              "(12, 102, 1), (10, 103, 2)"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        delete FrmCota_Venda.data();
        ComissaoTest::TearDown();
    }

    TFrmCota_Venda &Abre() { return AbreTelaAtiva(QStringLiteral("frmcota_venda"), FrmCota_Venda); }

    // The grid's rows: representative, name, product, description and quota.
    static QStringList Linhas(TFrmCota_Venda &f)
    {
        QStringList linhas;
        TQuery *q = f.QCota_Venda;
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList c;
            for (const char *campo : {"cv_ven_id", "vendedor", "cv_pro_id", "Produto", "cv_qtde"})
                c << q->FieldByName(QString::fromLatin1(campo)).AsString();
            linhas << c.join(u'|');
        }
        return linhas;
    }

    static QString Gravadas()
    {
        return Valor(QStringLiteral("select string_agg(cv_ven_id || '/' || cv_pro_id || '/' || "
                                    "cv_qtde, ',' order by cv_ven_id, cv_pro_id) from "
                                    "cota_venda"));
    }

    // Typed into the grid's cell and Enter, as the user does.
    static void DigitaCelula(TFrmCota_Venda &f, const QString &texto)
    {
        f.DBGrid1->SetFocus();
        TypeText(f.DBGrid1, texto);
        QTest::keyClick(f.DBGrid1, Qt::Key_Return);
    }
};

const QString Arroz = QStringLiteral("ARROZ AGULHINHA 5KG MARCA UM UNIDADE");
const QString Feijao = QStringLiteral("FEIJÃO CARIOCA 1KG MARCA UM UNIDADE");
const QString Oleo = QStringLiteral("OLEO DE SOJA 900ML MARCA UM UNIDADE");

// Without a representative every quota is listed by product and representative; the filter
// narrows the grid to the chosen one (its code bound) and an emptied filter lists all again. A
// product is described by the session's company's stock: without a stock row there, empty;
// without a brand or packaging, by what it has.
TEST_F(CotaVendaTest, FiltroPorVendedorEDescricoesDaEmpresa)
{
    TFrmCota_Venda &f = Abre();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Cotas de Venda")));
    const QStringList todas{QStringLiteral("10|VENDEDOR UM|100|") + Arroz + QStringLiteral("|7"),
                            QStringLiteral("11|ALTERNATIVO|100|") + Arroz + QStringLiteral("|3"),
                            QStringLiteral("10|VENDEDOR UM|101|") + Feijao + QStringLiteral("|5"),
                            QStringLiteral("12|SEM REGRA|102|") + Oleo + QStringLiteral("|1"),
                            QStringLiteral("10|VENDEDOR UM|103|SAL REFINADO 1KG|2")};
    EXPECT_EQ(Linhas(f), todas);
    GuardaImagemTela(f, QStringLiteral("FrmCota_Venda"));

    // Only digits reach the code: a quote typed is never part of it.
    f.EditVen->SetFocus();
    TypeText(f.EditVen, QStringLiteral("1'1"));
    EXPECT_EQ(f.EditVen->Text(), QStringLiteral("11"));
    f.DBGrid1->SetFocus();
    EXPECT_EQ(f.EditVenDes->Text(), QStringLiteral("ALTERNATIVO"));
    EXPECT_EQ(Linhas(f), QStringList{todas[1]});

    f.EditVen->SetFocus();
    f.EditVen->SelectAll();
    QTest::keyClick(f.EditVen, Qt::Key_Delete);
    f.DBGrid1->SetFocus();
    EXPECT_EQ(Linhas(f), todas);

    // In the second company only product 100 has a stock row.
    DefineEmpresaSessao(Fx::Empresa2);
    f.AbreCotas();
    EXPECT_EQ(
        Linhas(f),
        QStringList({QStringLiteral("10|VENDEDOR UM|100|") + Arroz + QStringLiteral("|7"),
                     QStringLiteral("11|ALTERNATIVO|100|") + Arroz + QStringLiteral("|3"),
                     QStringLiteral("10|VENDEDOR UM|101||5"), QStringLiteral("12|SEM REGRA|102||1"),
                     QStringLiteral("10|VENDEDOR UM|103||2")}));
}

// A quota typed in the grid: the code columns look their codes up (the product's listing
// offers only the company's stock), Enter moves on and past the quantity writes the row. A
// second quota of the same pair is refused by the key, stays in edit and is dropped when given
// up. The delete asks first; "Não" keeps the row.
TEST_F(CotaVendaTest, DigitacaoNaGradeRecusaEExclusao)
{
    TFrmCota_Venda &f = Abre();
    f.DBGrid1->SetFocus();
    f.QCota_Venda->Append();
    EXPECT_EQ(f.DBGrid1->SelectedIndex(), 0);
    EXPECT_FALSE(f.PanelFiltro->Enabled());
    DigitaCelula(f, QStringLiteral("11"));
    EXPECT_EQ(f.QCota_Venda->FieldByName(QStringLiteral("vendedor")).AsString(),
              QStringLiteral("ALTERNATIVO"));
    EXPECT_EQ(f.DBGrid1->SelectedIndex(), 2);
    // A space opens the company's products; the one chosen fills the cell and the quantity is
    // next.
    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        auto &lista = dynamic_cast<TFormL &>(form);
        EXPECT_EQ(lista.QueryLoc->RecordCount(), 4);
        EXPECT_TRUE(lista.QueryLoc->Locate(QStringLiteral("estprocod"), 102));
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
    QTest::keyClick(f.DBGrid1, Qt::Key_Space);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f.QCota_Venda->FieldByName(QStringLiteral("cv_pro_id")).AsInteger(), 102);
    EXPECT_EQ(f.QCota_Venda->FieldByName(QStringLiteral("Produto")).AsString(), Oleo);
    EXPECT_EQ(f.DBGrid1->SelectedIndex(), 4);
    DigitaCelula(f, QStringLiteral("9"));
    EXPECT_FALSE(f.QCota_Venda->EmEdicao());
    EXPECT_TRUE(f.PanelFiltro->Enabled());
    EXPECT_EQ(Gravadas(), QStringLiteral("10/100/7,10/101/5,10/103/2,11/100/3,11/102/9,12/102/1"));

    // The same pair again.
    f.QCota_Venda->Append();
    for (const auto &[campo, valor] :
         {std::pair{"cv_ven_id", 10}, std::pair{"cv_pro_id", 101}, std::pair{"cv_qtde", 8}})
        f.QCota_Venda->FieldByName(QString::fromLatin1(campo)).SetAsInteger(valor);
    try {
        f.QCota_Venda->Post();
        ADD_FAILURE() << "quota repeated";
    } catch (const Exception &e) {
        EXPECT_EQ(TextoExcecao(e), QStringLiteral("Registro já cadastrado em Cotas de Venda."));
    }
    EXPECT_TRUE(f.QCota_Venda->EmEdicao());
    EXPECT_EQ(f.QCota_Venda->FieldByName(QStringLiteral("cv_qtde")).AsInteger(), 8);
    f.QCota_Venda->Cancel();
    EXPECT_FALSE(f.QCota_Venda->UpdatesPending());
    EXPECT_EQ(f.QCota_Venda->RecordCount(), 6);
    EXPECT_EQ(Gravadas(), QStringLiteral("10/100/7,10/101/5,10/103/2,11/100/3,11/102/9,12/102/1"));

    ASSERT_TRUE(f.QCota_Venda->Locate(QStringLiteral("cv_ven_id;cv_pro_id"),
                                      VarArrayOf({Variant(12), Variant(102)})));
    Responde(QStringLiteral("Deseja realmente excluir esta cota?"), mrNo);
    EXPECT_THROW(f.QCota_Venda->Delete(), EAbort);
    Responde(QStringLiteral("Deseja realmente excluir esta cota?"), mrYes);
    f.QCota_Venda->Delete();
    EXPECT_EQ(Gravadas(), QStringLiteral("10/100/7,10/101/5,10/103/2,11/100/3,11/102/9"));
}

// A title click looks a stored column up by prefix; a calculated column asks nothing.
TEST_F(CotaVendaTest, BuscaPeloTitulo)
{
    TFrmCota_Venda &f = Abre();
    dialogs.AnswerInput(QStringLiteral("12"));
    f.DBGrid1->OnTitleClick(f.DBGrid1->Columns()[0]);
    EXPECT_EQ(f.QCota_Venda->FieldByName(QStringLiteral("cv_pro_id")).AsInteger(), 102);
    dialogs.AnswerInput(QStringLiteral("99"));
    Responde(QStringLiteral("Cota não encontrada."), mrOk);
    f.DBGrid1->OnTitleClick(f.DBGrid1->Columns()[2]);
    f.DBGrid1->OnTitleClick(f.DBGrid1->Columns()[3]);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
