// The sheet-label layout screen offscreen, as a user, against PostgreSQL: a layout saved and
// shown again by its key, the required fields, the delete guard over every company's
// configuration, and the test sheet drawn in the preview (its PDF against a golden picture).
#include "core/tests/FormsTestSupport.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportDocument.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/ToolBar.h"
#include "printing/RegistroImpressao.h"
#include "printing/labels/FrmConfGEtiq.h"
#include "printing/tests/DadosDemoImpressao.h"
#include "shell/MenuClassico.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int Operador = 45;

class FrmConfGEtiqTest : public FormsTest
{
protected:
    static void SetUpTestSuite()
    {
        // The label tests of this program run on the demo company: loaded first, in any order.
        PreparaDemoImpressao("select 1", {});
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (1, 'EMPRESA UM'), "
                                  "(2, 'EMPRESA DOIS'), (45, 'OPERADOR') on conflict do nothing"));
        ExecutaSQL(
            QStringLiteral("insert into emp (empparcod) values (1), (2) on conflict do nothing"));
        ExecutaSQL(QStringLiteral(
            "insert into conf (confempparcod) values (1), (2) on conflict do nothing"));
    }

    void SetUp() override
    {
        FormsTest::SetUp();
        Sessao.Login = LoginSuporte; // every right
        Sessao.CodigoEmpresa = 1;
        Sessao.CodigoUsuario = Operador;
        LimpaRegistroTelas();
        RegistrarTelasImpressao();
    }

    void TearDown() override
    {
        if (FrmConfGEtiq)
            delete FrmConfGEtiq.data();
        LiberaListaForms(ListaFormsAbertos);
        LimpaRegistroTelas();
        ExecutaSQL(QStringLiteral("update conf set conflaycntuetiq = null"));
        ExecutaSQL(QStringLiteral("delete from confgetiq"));
        FormsTest::TearDown();
    }

    // Opened from the classic menu, active so that focus and typing behave as with a user.
    TFrmConfGEtiq &AbreTela()
    {
        EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("caconfetiq")),
                  TResultadoAbertura::Aberta);
        EXPECT_FALSE(FrmConfGEtiq.isNull());
        QApplication::setActiveWindow(FrmConfGEtiq);
        EXPECT_TRUE(QTest::qWaitForWindowActive(FrmConfGEtiq));
        return *FrmConfGEtiq;
    }

    static void Digita(TDBEdit *edit, const QString &texto)
    {
        edit->SetFocus();
        edit->SelectAll();
        TypeText(edit, texto);
    }

    static void Escolhe(TDBComboBox *combo, const QString &item)
    {
        if (combo->Items().IndexOf(item) < 0)
            combo->Items().Add(item); // a printer installed for the test
        combo->SetFocus();
        combo->SetItemIndex(combo->Items().IndexOf(item));
        combo->Click();
    }

    // A new layout typed in: sheet margins 1, labels 9 x 6 with inner margins 0.5, `linhas`
    // lines of 20 characters, 2 rows of 2 labels.
    static void NovoLayout(TFrmConfGEtiq &f, const QString &descricao, int linhas)
    {
        f.tbNovo->Click();
        Digita(f.DBEdit2, descricao);
        Escolhe(f.DBComboBox1, QStringLiteral("Laser do Faturamento"));
        Escolhe(f.DBComboBox2, QStringLiteral("A4"));
        Escolhe(f.DBComboBox3, QStringLiteral("Courier New"));
        const QStringList valores = {QStringLiteral("1"),     QStringLiteral("1"),
                                     QStringLiteral("9"),     QStringLiteral("6"),
                                     QStringLiteral("0,5"),   QStringLiteral("0,5"),
                                     QString::number(linhas), QStringLiteral("20"),
                                     QStringLiteral("2"),     QStringLiteral("2")};
        for (int i = 0; i < valores.size(); ++i)
            Digita(f.EditsNumericos[i], valores[i]);
    }

    static QString Linha(int id)
    {
        return VarToStr(RetornaValorSQL(
            QStringLiteral("select concat_ws('|', confgetiqdes, confgetiqimpr, confgetiqpag, "
                           "confgetiqfonte, confgetiqms, confgetiqew, confgetiqems, "
                           "confgetiqeql, confgetiqecar, confgetiqle, confgetiqce, "
                           "confgetiqusrid, confgetiqdt is not null) from confgetiq where "
                           "confgetiqid = :0"),
            Variant(id)));
    }
};

} // namespace

// A new layout saved with the user and the server's time, shown again by the key drawn for it
// (another station's row of the same description is not the one shown); the screen as a PNG.
TEST_F(FrmConfGEtiqTest, NovoLayoutGravadoEMostradoPelaChave)
{
    TFrmConfGEtiq &f = AbreTela();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Cadastro Geral de Layouts de Etiquetas")));
    EXPECT_EQ(f.ToolButton3->Caption(), QStringLiteral("&Testar"));
    EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("frmconfgetiq")));
    EXPECT_EQ(FrmConfGEtiq.data(), &f);
    EXPECT_EQ(f.QConfGEtiq->FieldByName(QStringLiteral("confgetiqeql")).DisplayLabel(),
              QStringLiteral("Número de linhas na Etiqueta"));
    EXPECT_EQ(f.QConfGEtiq->FieldByName(QStringLiteral("confgetiqce")).DisplayLabel(),
              QStringLiteral("Qtde. de Colunas de Etiqueta"));
    EXPECT_EQ(f.QConfGEtiq->FieldByName(QStringLiteral("confgetiqms")).DisplayFormat(),
              QStringLiteral("#,##0.00"));

    NovoLayout(f, QStringLiteral("GONDOLA 2X2"), 12);
    // Another station saves a row of the same description, with a higher key, meanwhile.
    ExecutaSQL(QStringLiteral("insert into confgetiq (confgetiqid, confgetiqdes) values "
                              "(nextval('seq_confgetiq') + 50, 'GONDOLA 2X2')"));
    f.tbGravar->Click();
    ASSERT_EQ(f.QConfGEtiq->State(), dsBrowse);
    const int id = f.QConfGEtiq->FieldByName(QStringLiteral("confgetiqid")).AsInteger();
    EXPECT_GT(id, 0);
    EXPECT_EQ(Linha(id), QStringLiteral("GONDOLA 2X2|Laser do Faturamento|A4|Courier "
                                        "New|1.00|9.00|0.50|12|20|2|2|45|t"));
    EXPECT_EQ(f.QConfGEtiq->FieldByName(QStringLiteral("confgetiqusrid")).AsInteger(), Operador);
    EXPECT_FALSE(f.QConfGEtiq->FieldByName(QStringLiteral("confgetiqdt")).IsNull());
    EXPECT_LT(
        id, RetornaValorSQL(QStringLiteral("select max(confgetiqid) from confgetiq")).AsInteger());
    EXPECT_TRUE(f.tbAlterar->Enabled());
    SalvaImagem(f, QStringLiteral("FrmConfGEtiq.png"));
}

// Each required field left empty refuses the save with its caption; the row stays in insert.
TEST_F(FrmConfGEtiqTest, CampoObrigatorioRecusaGravacao)
{
    TFrmConfGEtiq &f = AbreTela();
    NovoLayout(f, QStringLiteral("SEM PAGINA"), 3);
    f.QConfGEtiq->FieldByName(QStringLiteral("confgetiqpag")).SetAsString(QString());
    f.DBComboBox2->SetItemIndex(-1);
    RespondeMensagem(dialogs, QStringLiteral("É obrigatório o preenchimento do campo \"Página\""),
                     mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(f.QConfGEtiq->State(), dsInsert);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from confgetiq")).AsInteger(), 0);
}

// A layout another company's configuration uses is not deleted (the warning, the row kept);
// once no configuration uses it, the delete goes through after the question.
TEST_F(FrmConfGEtiqTest, ExclusaoDeLayoutEmUso)
{
    TFrmConfGEtiq &f = AbreTela();
    NovoLayout(f, QStringLiteral("EM USO"), 3);
    f.tbGravar->Click();
    const int id = f.QConfGEtiq->FieldByName(QStringLiteral("confgetiqid")).AsInteger();
    ExecutaSQL(QStringLiteral("update conf set conflaycntuetiq = :0 where confempparcod = 2"),
               Variant(id));

    RespondeMensagemContendo(dialogs, QStringLiteral("o Layout de Etiqueta"), mrYes);
    RespondeMensagem(
        dialogs, QStringLiteral("Este layout está sendo utilizado para imprimir etiquetas!"), mrOk);
    f.tbExcluir->Click();
    EXPECT_FALSE(Linha(id).isEmpty());
    EXPECT_EQ(f.QConfGEtiq->FieldByName(QStringLiteral("confgetiqid")).AsInteger(), id);
    // What the check could miss (a configuration set meanwhile) the foreign key refuses.
    EXPECT_THROW(
        ExecutaSQL(QStringLiteral("delete from confgetiq where confgetiqid = :0"), Variant(id)),
        EDatabaseError);

    ExecutaSQL(QStringLiteral("update conf set conflaycntuetiq = null"));
    RespondeMensagemContendo(dialogs, QStringLiteral("\"EM USO\""), mrYes);
    f.tbExcluir->Click();
    EXPECT_TRUE(Linha(id).isEmpty());
}

// "&Testar" on a 2 x 2 sheet of 12 lines a label: the preview gets one A4 page whose labels
// hold lines of 1 ... 9 and then 1, 1, 1, against the golden picture.
TEST_F(FrmConfGEtiqTest, FolhaDeTeste)
{
    TFrmConfGEtiq &f = AbreTela();
    NovoLayout(f, QStringLiteral("FOLHA TESTE"), 12);
    f.tbGravar->Click();
    int previas = 0;
    TReportDocument documento;
    f.RvSysEtiq.ShowPreview = [&](const TReportDocument &d) {
        ++previas;
        documento = d;
    };
    f.ToolButton3->Click();
    ASSERT_EQ(previas, 1);
    EXPECT_FALSE(f.RvSysEtiq.AllowSetup);

    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString pdf = pasta.filePath(QStringLiteral("folha-teste.pdf"));
    documento.SaveToPdf(pdf);
    EXPECT_EQ(PdfProbe::PageCount(pdf), 1);
    EXPECT_TRUE(PdfProbe::PageSize(pdf).contains(QStringLiteral("A4")));
    QStringList linhas;
    for (const QString &linha : PdfProbe::PageText(pdf, 1).split(u'\n'))
        if (!linha.simplified().isEmpty())
            linhas << linha.simplified();
    QStringList esperadas;
    for (int r = 0; r < 2; ++r)
        for (int k = 1; k <= 12; ++k) {
            const QString digitos(20, QString::number(k).at(0));
            esperadas << digitos + u' ' + digitos;
        }
    EXPECT_EQ(linhas, esperadas);
    const QString diferenca = PdfProbe::CompareWithGolden(
        pdf, 1,
        CaminhoNoCheckout(QStringLiteral("src/printing/tests/dados/golden/"
                                         "confgetiq-folha-teste.png")));
    EXPECT_TRUE(diferenca.isEmpty()) << diferenca.toStdString();
    PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("confgetiq-folha-teste"));
}
