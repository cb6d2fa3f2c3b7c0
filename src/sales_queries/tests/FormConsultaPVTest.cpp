/*
 * Drives the sales order query screen through selection, seller restrictions, order copying,
 * report calls and help, on a database seeded with two orders. One order has two live invoices and
 * therefore fills two result rows, which lets the tests tell counting by row from counting by
 * order. Moving the result cursor changes the items, the observation and the history shown beside
 * it. Reports and help pages are not really opened: replaced starter functions record what would
 * have been run. The session user must be set before the form is created, because opening it
 * already fills in the seller filter.
 */
#include "ConsultasTestSupport.h"

#include "core/system/Ajuda.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/Paths.h"
#include "platform/system/Processes.h"
#include "platform/system/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "sales_queries/FormConsultaPV.h"
#include "testsupport/VisualizadorTeste.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The seeded pair is built for contrast: 660 is invoiced and fully attended, 661 is blocked,
// belongs to another seller and is attended in part.
class FormConsultaPVTest : public ConsultasTest
{
protected:
    void SetUp() override
    {
        ConsultasTest::SetUp();
        // This user may see the orders of all sellers. It is set again for each test, so a test
        // that logs in as the seller does not affect the next one.
        Sessao.CodigoUsuario = Gerente;
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (11, 'VENDEDOR DOIS') "
                                  "on conflict do nothing"));
        ExecutaSQL(
            QStringLiteral("insert into rca (rcaparcod) values (11) on conflict do nothing"));
        // 660 by seller 10 with two live invoices, an observation and two history rows; 661 by
        // seller 11, blocked, a line attended below its quantity.
        Pedido(660, OpnfVendaGC, 0, Empresa, QStringLiteral("FT"));
        Pedido(661, OpnfVendaGC, 0, Empresa, QStringLiteral("AA"));
        ExecutaSQL(QStringLiteral("update pv set pvvltotal = 50, pvvltotalate = 50, pvobsped = "
                                  "'ENTREGAR CEDO' where pvcod = 660"));
        // The attended value 20 agrees with the line below, where 2 of the 3 units at 10 are
        // attended; the ordered value is 3 × 10 = 30.
        ExecutaSQL(QStringLiteral("update pv set pvrcaparcod = 11, pvvltotal = 30, pvvltotalate "
                                  "= 20, pvbloq = 'S' where pvcod = 661"));
        Item(660, 1, TFixtureVendas::ProdutoST, 1001, 10, 5);
        Item(661, 1, TFixtureVendas::ProdutoIPI, 1021, 3, 10);
        ExecutaSQL(QStringLiteral("update pvi set pviqtdeate = 2 where pvipvcod = 661"));
        // Two invoices for one order make the result list hold it twice, which is what the totals
        // must not do.
        Nota(7201, OpnfVendaGC, 0, 660);
        Nota(7202, OpnfVendaGC, 0, 660);
        // The two entries of order 660 are a day apart, and 661 has a single one, so the row count
        // shows whose history is loaded.
        ExecutaSQL(QStringLiteral("insert into pvs (pvspvempparcod, pvspvcod, pvsparcod, "
                                  "pvspvsta, pvsdhi) values (1, 660, 20, 'AA', now() - interval "
                                  "'1 day'), (1, 660, 20, 'FT', now()), (1, 661, 20, 'AA', "
                                  "now())"));
    }

    std::unique_ptr<TFormConsultaPV> Abre()
    {
        auto tela = std::make_unique<TFormConsultaPV>();
        tela->Show();
        // Lifts the date limits, so the seeded orders are found whatever day the test runs on.
        tela->CheckQData->SetChecked(true);
        return tela;
    }
};

} // namespace

// "&Selecionar": the orders per live invoice, the totals counting each order once, the grouped
// lines, the current order's items, observations and history; the colours.
TEST_F(FormConsultaPVTest, SelecionarMostraPedidosTotaisEDetalhes)
{
    auto tela = Abre();
    EXPECT_EQ(tela->PanelTitulo->Caption(),
              QStringLiteral("CONSULTA PEDIDO DE VENDA [v26.08.18.01]"));
    // Ascending order puts 660 first and 661 last, and the checks below rely on both positions.
    tela->cbCrescente->SetChecked(true);
    tela->Selecionar();
    EXPECT_EQ(tela->PageControl1->ActivePage(), tela->TabSheetResultado);
    // Order 660 fills two rows, one per invoice, and 661 fills one. The status bar must still
    // count two orders: 50 + 30 = 80 and 50 + 20 = 70, where adding up rows would give 130 and
    // 120.
    EXPECT_EQ(tela->QueryPV->RecordCount(), 3);
    EXPECT_EQ(tela->StatusBar1->Panels()[2].Text(),
              QStringLiteral("Numero de Pedidos: 2    Valor Total: 80,00   Valor Total "
                             "Atendido: 70,00"));
    EXPECT_EQ(tela->QueryAgrupPro->RecordCount(), 2);

    // Stops the test when another order is current, since the observation, items, history and
    // colour below all belong to 660.
    ASSERT_EQ(tela->QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), 660);
    EXPECT_EQ(tela->MemoObsPed->Text(), QStringLiteral("ENTREGAR CEDO"));
    EXPECT_EQ(tela->QueryPVI->RecordCount(), 1);
    EXPECT_EQ(tela->QueryPVS->RecordCount(), 2);
    // The colour is worked out from the current row of the query passed in: green for the invoiced
    // order here, red for the blocked one after the move to the last row.
    EXPECT_EQ(TFormConsultaPV::CorPedido(*tela->QueryPV), RGB(0, 128, 0));
    tela->QueryPV->Last();
    EXPECT_EQ(tela->QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), 661);
    // Order 661 has no observation, so the memo must be emptied and not keep the text of 660.
    EXPECT_EQ(tela->MemoObsPed->Text(), QString());
    EXPECT_EQ(tela->QueryPVS->RecordCount(), 1);
    EXPECT_EQ(TFormConsultaPV::CorPedido(*tela->QueryPV), RGB(255, 0, 0));

    // Attended 10 of 9.5 ordered black; 9.5 of 10 red.
    EXPECT_EQ(TFormConsultaPV::CorItem(9.5, 10), clBlack);
    EXPECT_EQ(TFormConsultaPV::CorItem(10, 9.5), RGB(255, 0, 0));
    // Equal quantities stay black; red needs an attended quantity strictly below the ordered one.
    EXPECT_EQ(TFormConsultaPV::CorItem(10, 10), clBlack);

    // Both detail tabs are drawn one after the other and saved beside the test program; the
    // pictures are not compared.
    tela->PageControl3->SetActivePageIndex(0);
    tela->resize(1100, 680);
    tela->grab().save(QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral("FormConsultaPV-resultado.png")));
    tela->PageControl3->SetActivePageIndex(1);
    tela->grab().save(QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral("FormConsultaPV-agrupado.png")));
}

// A client without a locality: his order is listed with a blank locality and its lines count in
// the grouped tab with the other clients' lines of the product.
TEST_F(FormConsultaPVTest, ClienteSemLocalidade)
{
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (6661, 'CLIENTE SEM "
                              "LOCALIDADE') on conflict do nothing"));
    // When the client row already exists, its locality is set back to null, so the case holds on a
    // database that was used before.
    ExecutaSQL(QStringLiteral("insert into cli (cliparcod) values (6661) on conflict (cliparcod) "
                              "do update set cliloccod = null"));
    Pedido(662, OpnfVendaGC, Variant::Null(), Empresa, QStringLiteral("AA"));
    ExecutaSQL(QStringLiteral("update pv set pvcliparcod = 6661 where pvcod = 662"));
    Item(662, 1, TFixtureVendas::ProdutoST, 1001, 4, 5);
    auto tela = Abre();
    tela->Selecionar();
    ASSERT_TRUE(tela->QueryPV->Locate(QStringLiteral("pvcod"), 662));
    // The order has to survive the missing locality: an inner join to the locality table would
    // drop the row, and the search above would fail.
    EXPECT_TRUE(tela->QueryPV->FieldByName(QStringLiteral("loccod")).IsNull());
    EXPECT_EQ(tela->QueryPV->FieldByName(QStringLiteral("locdes")).AsString(), QString());
    ASSERT_TRUE(
        tela->QueryAgrupPro->Locate(QStringLiteral("pviprocod"), TFixtureVendas::ProdutoST));
    // Orders 660 and 662 share the product: two orders and 10 + 4 = 14 units. Counting the lines
    // of 660 once for each of its two invoices would give 24.
    EXPECT_EQ(tela->QueryAgrupPro->FieldByName(QStringLiteral("qtde_pv")).AsInteger(), 2);
    EXPECT_DOUBLE_EQ(tela->QueryAgrupPro->FieldByName(QStringLiteral("qtde")).AsFloat(), 14);
}

// A seller without the right to see other sellers' sales finds only his orders and cannot change
// the filter; a code that is no whole number is refused with its text.
TEST_F(FormConsultaPVTest, VendedorSoVeSeusPedidosECodigoInvalido)
{
    // Has to come before the form is opened, because the seller code is already filled in and
    // locked before anything is selected.
    Sessao.CodigoUsuario = TFixtureVendas::Vendedor;
    auto tela = Abre();
    EXPECT_EQ(tela->EditRcaCod->Text(), QStringLiteral("10"));
    EXPECT_TRUE(tela->EditRcaCod->ReadOnly());
    EXPECT_EQ(tela->EditRcaDes->Text(), QStringLiteral("VENDEDOR UM"));
    tela->Selecionar();
    EXPECT_EQ(tela->QueryPV->RecordCount(), 2); // 660 with its two invoices
    tela->QueryPV->First();
    EXPECT_EQ(tela->QueryPV->FieldByName(QStringLiteral("pvrcaparcod")).AsInteger(), 10);

    // The exception must come from the selection itself and carry the text as typed.
    tela->Editcli->SetText(QStringLiteral("12a"));
    try {
        tela->Selecionar();
        ADD_FAILURE() << "aceito";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Código inválido: 12a"));
    }
}

// "Salvar Como" on a re-usable order: asked, copied, the new order's code shown; a refusal is a
// warning.
TEST_F(FormConsultaPVTest, SalvarComo)
{
    auto tela = Abre();
    // Limits the result to one order, so the current row, which is the one to be copied, is
    // certain.
    tela->Editpvcod->SetText(QStringLiteral("660"));
    tela->Selecionar();
    // The first queued answer serves the question and the second the report of the result, so
    // their order matters. The question must name both the order and its client.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().endsWith(
            QStringLiteral("Deseja reaproveitar o pedido: 660\r\ndo cliente: 20 -  CLIENTE UM?")))
            << mens.DialogText().toStdString();
        return mrYes;
    });
    // The new order's code is not known until the copy has been made, so the text is kept here and
    // compared later.
    QString informado;
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [&informado](TForm &mens) {
        informado = mens.DialogText();
        return mrOk;
    });
    tela->SalvarComo();
    // The copy is found through its reference to the original order. Without one the text converts
    // to 0, which the next check rejects.
    const int novo = Texto(QStringLiteral("select pvcod from pv where pvrefpvcod = 660")).toInt();
    ASSERT_GT(novo, 0);
    EXPECT_TRUE(
        informado.endsWith(QStringLiteral("Pedido 660 reaproveitado - Novo pedido: %1").arg(novo)))
        << informado.toStdString();

    // Under a "C" sale operation a copy cannot be re-used.
    ExecutaSQL(QStringLiteral("update pv set pvopnfcod = :0, pvcliparcod = 20 where pvcod = :1"),
               VarArrayOf({OpnfVendaC, novo}));
    // The copy itself is now the order to be re-used, after its operation has been changed.
    tela->Editpvcod->SetText(QString::number(novo));
    tela->Selecionar();
    // The question is still asked first; the refusal comes only after it has been answered with
    // yes.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), mrYes);
    EsperaMensagem(QStringLiteral("Esse pedido não pode ser reaproveitado"));
    tela->SalvarComo();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The reports' parameters in the order they are sent; several representatives go as their list.
TEST_F(FormConsultaPVTest, ParametrosDosRelatorios)
{
    auto tela = Abre();
    // This word in the code box tells the form to take the sellers from the list in the
    // description box, which is why P_RCA is expected to hold the list and not the word.
    tela->EditRcaCod->SetText(QStringLiteral("VÁRIOS"));
    tela->EditRcaDes->SetText(QStringLiteral("10,11,12"));
    // The same choice is sent in two ways: as the code BL to the reports that are not grouped, and
    // as the item number 2 to the grouped one.
    tela->cbCanalAtendimento->SetItemIndex(2);
    tela->chkPVEX->SetChecked(false);
    // Keeps what stands before the first equals sign of each parameter, so order and names can be
    // compared without the values.
    auto nomes = [](const QStringList &parametros) {
        QStringList n;
        for (const QString &p : parametros)
            n.append(p.section(QLatin1Char('='), 0, 0));
        return n.join(QLatin1Char(','));
    };
    const QStringList sintetico = tela->ParametrosRelatorio(false);
    EXPECT_EQ(nomes(sintetico),
              QStringLiteral("P_DTQD,P_DTDE,P_DTATE,P_EMP,P_PVCOD,P_TC,P_CLI,P_GRUPOCLI,P_RCA,"
                             "P_PRO,P_AV,P_TOPNF,P_PEDCLI,P_PROM,P_OPNFCOD,P_CANAL,P_CARR,P_PVSTA,"
                             "P_LOC,P_ROTA,P_CLASSIF,P_CORTE,P_SUP,P_DEPP,P_CAT,P_TIPOPESSOA,"
                             "P_CNPJCPF"));
    EXPECT_TRUE(sintetico.contains(QStringLiteral("P_RCA=10,11,12")));
    EXPECT_TRUE(sintetico.contains(QStringLiteral("P_CANAL=BL")));
    EXPECT_TRUE(sintetico.contains(QStringLiteral("P_PVSTA='AP','AB','AA','MP','MT','FT'")));
    // An empty client box is sent as 0 and not left out, so the number and order of the parameters
    // do not depend on what was filled in.
    EXPECT_TRUE(sintetico.contains(QStringLiteral("P_CLI=0")));
    EXPECT_TRUE(sintetico.contains(QStringLiteral("P_TOPNF=Todos")));
    // The grouped report has its own list: P_PROM is missing, and P_TIPOPESSOA and P_CNPJCPF
    // follow P_CANAL instead of closing the list.
    const QStringList agrupado = tela->ParametrosRelatorio(true);
    EXPECT_EQ(nomes(agrupado),
              QStringLiteral("P_DTQD,P_DTDE,P_DTATE,P_EMP,P_PVCOD,P_TC,P_CLI,P_GRUPOCLI,P_RCA,"
                             "P_PRO,P_AV,P_TOPNF,P_PEDCLI,P_OPNFCOD,P_CANAL,P_TIPOPESSOA,"
                             "P_CNPJCPF,P_CARR,P_PVSTA,P_LOC,P_ROTA,P_CLASSIF,P_CORTE,P_SUP,"
                             "P_DEPP,P_CAT"));
    EXPECT_TRUE(agrupado.contains(QStringLiteral("P_CANAL=2")));
}

// Each print button starts the report viewer with its report, the chosen format and the
// parameters after P_USU; F1 opens the help kept in the company's installation folder.
TEST_F(FormConsultaPVTest, RelatoriosPeloVisualizadorEAjudaDaEmpresa)
{
    const TRelatoriosInstaladosTeste instalados({QStringLiteral("ov_consulta_pedido_sintetico"),
                                                 QStringLiteral("ov_consulta_pedido_analitico"),
                                                 QStringLiteral("ov_lista_pv_agrup_produto")});
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Registry values go to a file in the temporary folder for this test, so the settings written
    // below do not mix with those of the machine.
    TRegistry::SetStoreFileName(pasta.filePath(QStringLiteral("registro.ini")));
    QList<QStringList> iniciados;
    QList<QUrl> abertos;
    // Takes the place of the function that starts programs: it records the program followed by its
    // arguments and reports success. The previous function is kept so that it can be put back.
    const TProgramStarter starterAnterior =
        SetProgramStarter([&](const QString &p, const QStringList &a, const QString &) {
            iniciados << (QStringList{p} + a);
            return true;
        });
    const TUrlOpener openerAnterior = SetUrlOpener([&](const QUrl &url) {
        abertos << url;
        return true;
    });
    // Undoes the global changes in its destructor, so they are reverted even when a failed ASSERT
    // leaves the test early. It is declared after the temporary folder and thus destroyed first,
    // while the folder still exists.
    struct TRestaura
    {
        TProgramStarter starter;
        TUrlOpener opener;
        ~TRestaura()
        {
            SetProgramStarter(starter);
            SetUrlOpener(opener);
            TRegistry::SetStoreFileName(QString());
            DefineArquivoAjuda(QString());
            ExecutaSQL(
                QStringLiteral("update conf set confdirinst = null where confempparcod = 1"));
        }
    } restaura{starterAnterior, openerAnterior};
    // Empty files are enough, because the recording starter never runs them; they only have to
    // exist at the configured paths.
    for (const char *nome : {"java", "jasperviewer.jar"}) {
        QFile arquivo(pasta.filePath(QString::fromLatin1(nome)));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    {
        // The inner block ends the life of the registry object before the form is opened. The
        // second argument of OpenKey creates the key, which a new store does not have yet.
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\Orvalek\\Relatorios"), true));
        r.WriteString(QStringLiteral("Java"), pasta.filePath(QStringLiteral("java")));
        r.WriteString(QStringLiteral("Visualizador"),
                      pasta.filePath(QStringLiteral("jasperviewer.jar")));
    }
    // The folder has to be stored before the form is opened, since the help path is checked right
    // after that.
    ExecutaSQL(QStringLiteral("update conf set confdirinst = :0 where confempparcod = 1"),
               pasta.path());
    ASSERT_TRUE(QDir(pasta.path()).mkpath(QStringLiteral("orvalek/ajuda")));
    // The help page has to exist on disk as well, and its full path must be the address that F1
    // opens.
    QFile pagina(pasta.filePath(QStringLiteral("orvalek/ajuda/54.html")));
    ASSERT_TRUE(pagina.open(QIODevice::WriteOnly));
    pagina.close();

    auto tela = Abre();
    EXPECT_EQ(ArquivoAjuda(), pasta.filePath(QStringLiteral("orvalek/Orvalek.hlp")));
    QTest::keyClick(tela.get(), Qt::Key_F1);
    // Stops here when nothing was opened, since the next line reads the first entry.
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos[0], QUrl::fromLocalFile(pagina.fileName()));

    tela->EditRcaCod->SetText(QStringLiteral("VÁRIOS"));
    tela->EditRcaDes->SetText(QStringLiteral("10,11"));
    const QString usuario = QStringLiteral("P_USU=") + QString::number(Sessao.CodigoUsuario);
    // Pairs each button with its report and with the parameter list it must send. It holds
    // pointers to the form's buttons, so it can only be filled once the form exists.
    const struct
    {
        TBitBtn *botao;
        const char *relatorio;
        bool agrupado;
    } casos[] = {{tela->bbImprimirSintetico, "ov_consulta_pedido_sintetico", false},
                 {tela->bbImprimirAnalitico, "ov_consulta_pedido_analitico", false},
                 {tela->bbImprimirAgrupPro, "ov_lista_pv_agrup_produto", true}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.relatorio);
        // Cleared for every button, so that exactly one start per click can be required.
        iniciados.clear();
        caso.botao->Click();
        ASSERT_EQ(iniciados.size(), 1);
        EXPECT_EQ(iniciados[0].mid(0, 2),
                  QStringList({pasta.filePath(QStringLiteral("java")), QStringLiteral("-jar")}));
        // Entries 4 to 6 are the report's path without an extension, the output format and a flag.
        // Entries 2 and 3 are not compared.
        EXPECT_EQ(iniciados[0].mid(4, 3),
                  QStringList({QDir(ProgramFolder()).filePath(QStringLiteral("relatorios/")) +
                                   QLatin1String(caso.relatorio),
                               "VIS", "N"}));
        // Everything from entry 7 on must be the user parameter followed by the form's own list,
        // with nothing added and nothing left out.
        EXPECT_EQ(iniciados[0].mid(7),
                  QStringList{usuario} + tela->ParametrosRelatorio(caso.agrupado));
        // The list above is compared with what the form itself returns, so this fixed text checks
        // on its own that the chosen sellers reach the report.
        EXPECT_TRUE(iniciados[0].contains(QStringLiteral("P_RCA=10,11")));
    }
}
