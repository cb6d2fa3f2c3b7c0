// The counter/wholesale order on the demonstration company as a cashier meets it: an order saved
// is billed at once, its instalment shown on "Efetivação", marked and settled by collection type
// on the company's cash register, and the fiscal printer's drawer opens; a document whose total
// differs from the instalments' writes nothing; a title without a cost centre is renegotiated
// into a document once its centre is typed on the page.
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "finance/receivables/RegistroFinanceiro.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/devices/FiscalPrinterFactory.h"
#include "platform/devices/SimulatedFiscalPrinter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "sales/FaturamentoPVVarejo.h"
#include "sales/FormPVvarejo.h"
#include "sales/RegistroTelasVendas.h"
#include "shell/MenuClassico.h"
#include "shell/RegistroTelas.h"
#include "testsupport/DemoTestSupport.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/ValoresLidos.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

void Responde(TScriptedDialogs &dialogs, const QString &texto, TModalResult resultado = mrOk)
{
    dialogs.AnswerForm("TFormMens", [texto, resultado](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(texto)) << mens.DialogText().toStdString();
        return resultado;
    });
}

using teste::Inteiro;

// The cashier's session on the demonstration company, the counter screen open with its fiscal
// printer (the simulator) and the invoice prints recorded.
class EfetivacaoPVvarejoDemoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        TestDatabase::CarregaDemo();
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
        ReiniciaSessao();
        DefineEmpresaSessao(1);
        Sessao.CodigoUsuario = 2;
        Sessao.Login = LoginSuporte;
        LimpaRegistroTelas();
        RegistrarTelasVendas();
        RegistrarServicosContasReceber();
        // The invoice's print, recorded (its layouts are not built yet).
        TImpressoesVendas impressoes;
        impressoes.ImprimeNFBalcao = [this](const std::vector<TChaveNotaPV> &notas, int) {
            for (const TChaveNotaPV &n : notas)
                impressas << n.Numero;
        };
        RegistrarImpressoesVendas(impressoes);
        auto simulador = std::make_unique<SimulatedFiscalPrinter>(pasta.path());
        ASSERT_EQ(simulador->AbrePorta(), RetornoECF::Ok);
        ecf = simulador.get();
        SetWorkstationFiscalPrinter(std::move(simulador));
        ExecutaSQL(QStringLiteral("update conf set conf_efetiva_pvvarejo = 'S', "
                                  "conf_ecf_usa_gaveta = 'S' where confempparcod = 1"));
        ASSERT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpedvarejo")),
                  TResultadoAbertura::Aberta);
        QApplication::setActiveWindow(FormPVvarejo);
    }

    void TearDown() override
    {
        if (FormPVvarejo) {
            FormPVvarejo->QueryPV->Close();
            delete FormPVvarejo.data();
        }
        SetWorkstationFiscalPrinter(nullptr);
        LimpaImpressoesVendas();
        LiberaListaForms(ListaFormsAbertos);
        LimpaRegistroTelas();
        ReiniciaSessao();
    }

    // A new order of one unit of a product the company sells, saved and so billed at once; the
    // screen on its "Efetivação" page with the invoice's open instalments.
    TFormPVvarejo &VendaFaturada()
    {
        TFormPVvarejo &tela = *FormPVvarejo;
        tela.tbNovo->Click();
        EXPECT_EQ(tela.QueryPV->State(), dsInsert) << dialogs.LastShown().toStdString();
        tela.PageControl1->SetActivePage(tela.tsItens);
        tela.bbPro->SetCaption(QStringLiteral("Pro."));
        tela.EditCodProEnter(tela.EditCodPro);
        // A product the company sells with its tax groups and free stock.
        const int produto = Inteiro(
            "select min(estprocod) from est where estempparcod = 1 and estgtcode > 0 and "
            "estgtcodi > 0 and estqtde - coalesce(estqtderes, 0) - coalesce(estqtdepend, 0) >= 1 "
            "and estprocod between 9101 and 9105");
        EXPECT_GT(produto, 0);
        tela.EditCodPro->SetText(QString::number(produto));
        tela.EditCodProExit(tela.EditCodPro);
        tela.EditQtde->SetText(QStringLiteral("1"));
        QChar enter(13);
        tela.EditQtde->OnKeyPress(tela.EditQtde, enter);
        EXPECT_EQ(tela.QueryPVI->RecordCount(), 1) << dialogs.LastShown().toStdString();
        dialogs.AnswerForm("TFormMens", [](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().contains(QStringLiteral(" faturado.\r\nNota fiscal: ")))
                << mens.DialogText().toStdString();
            return mrOk;
        });
        SafeCall(&tela, [&tela] { tela.tbGravar->Click(); });
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        return tela;
    }

    static void MarcaTodas(TFormPVvarejo &tela)
    {
        tela.DBGridCPRPGTitleClick(tela.DBGridCPRPG->Columns()[0]);
        EXPECT_EQ(tela.ParcelasMarcadas, tela.QueryCPRPG->RecordCount());
    }

    // The marked instalments' title given an account (the demo's titles have none) and one
    // document made from them: the renegotiation's starting point.
    static void DocumentoDasParcelas(TFormPVvarejo &tela)
    {
        tela.QueryCPRPG->Edit();
        tela.QueryCPRPG->FieldByName(QStringLiteral("cpr_conta_id"))
            .SetAsInteger(Inteiro("select min(conta_id) from conta"));
        tela.QueryCPRPG->Post();
        tela.InsereDocumentoDaParcela();
    }

    TScriptedDialogs dialogs;
    QList<int> impressas;
    QTemporaryDir pasta;
    SimulatedFiscalPrinter *ecf = nullptr;
};

TEST_F(EfetivacaoPVvarejoDemoTest, VendaFaturadaEEfetivadaNoCaixa)
{
    TFormPVvarejo &tela = VendaFaturada();
    const int pvcod = Inteiro("select max(pvcod) from pv where pvca = 'BL'");
    ASSERT_GT(tela.UltimoPedidoFaturado, 0) << dialogs.LastShown().toStdString();
    EXPECT_EQ(tela.UltimoPedidoFaturado, pvcod);
    EXPECT_EQ(impressas.size(), 1);

    // The invoice's open instalment on the page, on the company's cash register.
    ASSERT_TRUE(tela.QueryCPRPG->Active());
    ASSERT_GE(tela.QueryCPRPG->RecordCount(), 1);
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.tsEfetivacao);
    const int caixa = Inteiro("select min(cxcod) from cx where cxempparcod = 1");
    EXPECT_EQ(tela.EditCxCod->Text(), QString::number(caixa));
    EXPECT_EQ(tela.EditCxDes->Text(), QStringLiteral("CAIXA GERAL"));
    MarcaTodas(tela);
    tela.Edit_uti_valorPago->SetText(QStringLiteral("10000"));
    tela.grab().save(QDir(QCoreApplication::applicationDirPath())
                         .filePath(QStringLiteral("FormPVvarejo_efetivacao_demo.png")));

    // A document typed one real above the instalments: the renegotiation checks the totals and
    // writes nothing.
    const int documentos = Inteiro("select count(*) from doc");
    DocumentoDasParcelas(tela);
    ASSERT_EQ(tela.QueryDoc->RecordCount(), 1) << dialogs.LastShown().toStdString();
    EXPECT_GT(tela.QueryDoc->FieldByName(QStringLiteral("doc_cc_id")).AsInteger(), 0);
    tela.QueryDoc->Edit();
    tela.QueryDoc->FieldByName(QStringLiteral("docv"))
        .SetAsFloat(tela.QueryDoc->FieldByName(QStringLiteral("docv")).AsFloat() + 1);
    tela.QueryDoc->Post();
    Responde(dialogs, QStringLiteral("Soma total das parcelas não confere com a soma total dos "
                                     "documentos."));
    tela.tbGravarEf->Click();
    EXPECT_EQ(Inteiro("select count(*) from doc"), documentos);
    tela.QueryDoc->Delete();

    // Settled by collection type: the instalments leave the open ones, the drawer opens.
    const int movimentos =
        Inteiro("select (select count(*) from cxmv) + (select count(*) from doc)");
    Responde(dialogs, QStringLiteral("Deseja efetivar estas parcelas?"), mrYes);
    tela.tbGravarEf->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(tela.QueryCPRPG->IsEmpty());
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from cprpg join cpr on cprcod = "
                                             "cprpgcprcod and cprempparcod = cprpgcprempparcod "
                                             "where cprdocnum = (select max(nfinfnum) from nfi "
                                             "where nfippcod = :0) and cprpgsta = 'A'"),
                              pvcod)
                  .AsInteger(),
              0);
    // What the collection type makes of it: its documents, its cash movements.
    EXPECT_GT(Inteiro("select (select count(*) from cxmv) + (select count(*) from doc)"),
              movimentos);
    int gaveta = 0;
    ecf->VerificaEstadoGaveta(gaveta);
    EXPECT_EQ(gaveta, EstadoGaveta::Aberta);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A title billed without a cost centre: the renegotiation refuses its document until the
// cashier types the centre in the document's own cell; then the instalments are settled into
// the document, written with that centre.
TEST_F(EfetivacaoPVvarejoDemoTest, RenegociadaComCentroDeCustoDigitado)
{
    TFormPVvarejo &tela = VendaFaturada();
    ASSERT_GT(tela.UltimoPedidoFaturado, 0) << dialogs.LastShown().toStdString();
    ExecutaSQL(QStringLiteral("update cpr set cpr_cc_id = null where (cprempparcod, cprcod) in "
                              "(select cprpgcprempparcod, cprpgcprcod from cprpg where cprpgsta "
                              "= 'A')"));
    tela.AbreEfetivacaoPedido();
    ASSERT_GE(tela.QueryCPRPG->RecordCount(), 1);
    MarcaTodas(tela);
    DocumentoDasParcelas(tela);
    TQuery &doc = *tela.QueryDoc;
    ASSERT_EQ(doc.RecordCount(), 1) << dialogs.LastShown().toStdString();
    EXPECT_TRUE(doc.FieldByName(QStringLiteral("doc_cc_id")).IsNull());
    const int documentos = Inteiro("select count(*) from doc");
    Responde(dialogs, QStringLiteral("Informe o Centro de Custos"));
    tela.tbGravarEf->Click();
    EXPECT_EQ(Inteiro("select count(*) from doc"), documentos);

    const int centro =
        Inteiro(QStringLiteral("select min(cc_id) from centro_custo where cc_nivel = :0"),
                Sessao.NivelMaximoCentroCusto);
    ASSERT_GT(centro, 0);
    TDBGrid &grade = *tela.DBGridDoc;
    int coluna = 0;
    while (coluna < grade.Columns().Count() &&
           grade.Columns()[coluna]->FieldName() != QLatin1String("doc_cc_id"))
        ++coluna;
    ASSERT_LT(coluna + 1, grade.Columns().Count());
    doc.Edit();
    grade.SetSelectedIndex(coluna);
    doc.FieldByName(QStringLiteral("doc_cc_id")).SetAsInteger(centro);
    grade.SetSelectedIndex(coluna + 1);
    EXPECT_FALSE(grade.Columns()[coluna + 1]->Field()->AsString().isEmpty());
    doc.Post();
    tela.tbGravarEf->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(tela.QueryCPRPG->IsEmpty());
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from doc where doc_cc_id = :0 and "
                                     "doccod = (select max(doccod) from doc)"),
                      centro),
              1);
}

} // namespace
