/*
 * Drives the representative screen and its report pages through their controls, then checks
 * captions, dataset rows and the database. A test opens the screen with AbreTela, loads a
 * representative by reopening QueryRCA or through the search, queues the answers for the dialogs
 * to come, clicks, and compares. The report pages write their rows into the queries of the module
 * returned by ObtemDMRCA, so the tests read the result of a selection there and its totals on the
 * page. An answer has to be queued before the click that opens its dialog, and a filter set in one
 * step stays in force until a later step changes it.
 */
#include "registrations/FormRCA.h"
#include "CadastrosTestSupport.h"
#include "RCATestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "core/printing/DMImpressao.h"
#include "core/tests/FormsTestSupport.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "registrations/DMRCA.h"
#include "registrations/FormRCARelatorios.h"

#include <QDir>

namespace {

// Representative 8500 (company 8100) with clients 8601 (active), 8602 (blocked) and 8603
// (inactive, locality 8001); 8510 is the alternative representative of client 8601. Titles of
// his sales, an exchange and a bonus invoice, and a debit movement on his account.
class FormRCATest : public RCATestBase
{
protected:
    TFormRCA &AbreTela() { return AbreTelaAtiva(QStringLiteral("formrca"), FormRCA); }

    // Reopens the screen's own query with the code as its first parameter. The query is closed
    // first because a new parameter value takes effect only on the next Open. A code without a
    // row, such as the -1 used in the last test, leaves the screen with no representative shown.
    static void Mostra(TFormRCA &f, int codigo)
    {
        f.QueryRCA->Close();
        f.QueryRCA->Params()[0].SetValue(Variant(codigo));
        f.QueryRCA->Open();
    }

    // Meant for count(*) statements, which return one row even when nothing matches, so the answer
    // is a number and 0 means no rows.
    static int Conta(const QString &sql) { return RetornaValorSQL(sql).AsInteger(); }

    // Looks the box up by its object name at run time, for boxes the tests do not reach as members
    // of the screen. The name must match an existing TEdit, since the result is used at once.
    static QString Caixa(TFormRCA &f, const char *nome)
    {
        return f.findChild<TEdit *>(QString::fromLatin1(nome))->Text();
    }

    // The codes of the first column of a dataset, in order.
    static QList<int> Codigos(TQuery &q, const char *campo)
    {
        QList<int> codigos;
        // The column read is the one named by campo. The walk leaves the cursor at the end of the
        // dataset, so a caller that wants a field of the first row afterwards has to call First()
        // again.
        for (q.First(); !q.Eof(); q.Next())
            codigos << q.FieldByName(QString::fromLatin1(campo)).AsInteger();
        return codigos;
    }

    // Holds the answers queued for modal dialogs; without one, a click that opens a dialog would
    // have nobody to answer it.
    TScriptedDialogs dialogs;
};

TEST_F(FormRCATest, BuscaEPainelDeDebitoCredito)
{
    TFormRCA &f = AbreTela();
    // Compares exactly the 31 characters of this text, so whatever follows them in the caption may
    // vary.
    EXPECT_EQ(f.Caption().left(31), QStringLiteral("Manutenção de Vendedores / RCAs"));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("VENDEDOR/RCA [v26.08.06.01]"));

    // Searched as a user: the inactive representative is in the list too.
    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        // A cast to a reference throws if another kind of form turns up, so a wrong dialog cannot
        // pass unnoticed.
        auto &d = dynamic_cast<TFormL2 &>(form);
        // Locate moves the cursor of the list to 8500, and the Enter sent to the grid then picks
        // that row. The choice is made by the key, not by the value returned, which is mrNone.
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("rcaparcod"), Variant(8500)));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    Clica(f.tbBuscar);
    // An ASSERT because every check that follows describes 8500 and would only add noise if the
    // search had loaded nobody.
    ASSERT_EQ(f.CodigoRCA(), 8500);
    EXPECT_EQ(f.NomeRCA(), QStringLiteral("JOAO VENDEDOR"));
    EXPECT_EQ(f.EditSupDes->Text(), QStringLiteral("ANA SUPERVISORA"));
    EXPECT_EQ(f.EditCRDes->Text(), QStringLiteral("COMISSAO PADRAO"));
    EXPECT_EQ(f.DateTimePickerDebCred->Date(), QDate(2020, 1, 1));
    // The debit movement leaves the balance negative: written in red.
    EXPECT_EQ(Caixa(f, "EditDCCCorrente"), QStringLiteral("-150,00"));
    EXPECT_EQ(f.EditSaldo->Text(), QStringLiteral("-150,00"));
    EXPECT_EQ(f.EditSaldo->Font().Color(), clRed);
    f.PageControl1->SetActivePage(f.TabSheetDadosGerenciais);
    SalvaImagem(f, QStringLiteral("FormRCA-DadosGerenciais.png"));

    // The list of representatives belongs to the reports subsystem, not built yet.
    RespondeMensagem(dialogs, QStringLiteral("Tela ainda não disponível nesta versão."), mrOk);
    Clica(f.tbListagem);

    // Without debit/credit the boxes show zeros and the balance is black.
    Mostra(f, 8510);
    EXPECT_EQ(f.EditSaldo->Text(), QStringLiteral("0,00"));
    EXPECT_EQ(Caixa(f, "EditDCCCorrente"), QStringLiteral("0,00"));
    // The previous representative left the balance in red, so this also shows that the colour is
    // set back for each one loaded and does not linger.
    EXPECT_EQ(f.EditSaldo->Font().Color(), clBlack);
}

TEST_F(FormRCATest, NovoRepresentanteEMargem)
{
    TFormRCA &f = AbreTela();
    Clica(f.tbNovo);
    // An asterisk stands in the document box, and the save further down accepts it.
    Digita(f.DBEditParCNPJCPF, QStringLiteral("*"));
    Digita(f.DBEditParDes, QStringLiteral("CARLOS NOVO"));
    Digita(f.DBEditParFan, QStringLiteral("CARLOS"));
    Digita(f.DBEditParRG, QStringLiteral("777"));
    // A new representative is two rows, the party in QueryPar and the representative in QueryRCA.
    // These codes go straight into the fields, without passing through the boxes and their search
    // buttons.
    f.QueryPar->FieldByName(QStringLiteral("parmuncod")).SetAsInteger(9900001);
    f.QueryRCA->FieldByName(QStringLiteral("rcacrcod")).SetAsInteger(85);
    f.QueryRCA->FieldByName(QStringLiteral("rca_fv_empparcod")).SetAsInteger(8100);

    // Without a supervisor: the required field's message on its page, nothing written.
    RespondeMensagem(dialogs, QStringLiteral("\"Supervisor\""), mrOk);
    Clica(f.tbGravar);
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetDadosGerenciais);
    // The refused save leaves the insert open with what was typed, which is why the test can fill
    // in the supervisor and click tbGravar again without starting over with tbNovo.
    EXPECT_EQ(f.QueryPar->State(), dsInsert);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from par where pardes = 'CARLOS NOVO'")), 0);
    f.QueryRCA->FieldByName(QStringLiteral("rcasupparcod")).SetAsInteger(8520);

    // Above 100: refused on its page, nothing written.
    f.PageControl1->SetActivePage(f.TabSheetRCA);
    // A hundredth above the limit is refused here and exactly 100 is accepted below, which pins
    // the upper bound as inclusive.
    f.QueryRCA->FieldByName(QStringLiteral("rcamargempedido")).SetAsFloat(100.01);
    RespondeMensagem(dialogs,
                     QStringLiteral("A porcentam de margem de pedido deve ser maior do que zero e "
                                    "menor do que cem."),
                     mrOk);
    Clica(f.tbGravar);
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetDadosGerenciais);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from par where pardes = 'CARLOS NOVO'")), 0);

    // 100 is accepted; the registration date is the first save's.
    f.QueryRCA->FieldByName(QStringLiteral("rcamargempedido")).SetAsFloat(100);
    Clica(f.tbGravar);
    // The code is known only after the save, and the statements below are built from it, so the
    // test stops if there is none.
    const int codigo = f.CodigoRCA();
    ASSERT_GT(codigo, 0);
    // The join counts 1 only if both rows were written under the same code. The test never sets
    // rca_tipo_comissao, so the 'P' has to be filled in along the way.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from rca join par on parcod = rcaparcod "
                                   "where rcaparcod = ") +
                    QString::number(codigo) +
                    QStringLiteral(" and pardcad = current_date and rcamargempedido = 100 and "
                                   "rca_tipo_comissao = 'P'")),
              1);

    // 0 is accepted too; a later save keeps the registration date.
    ExecutaSQL(QStringLiteral("update par set pardcad = '2020-02-02' where parcod = ") +
               QString::number(codigo));
    // Reloads the screen so that it edits the backdated row and not the values it still holds from
    // the first save.
    Mostra(f, codigo);
    Clica(f.tbAlterar);
    f.QueryRCA->FieldByName(QStringLiteral("rcamargempedido")).SetAsFloat(0);
    Clica(f.tbGravar);
    // The two dates part here: pardcad keeps 2020-02-02 while pardua moves to today.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from par join rca on rcaparcod = parcod "
                                   "where parcod = ") +
                    QString::number(codigo) +
                    QStringLiteral(" and pardcad = '2020-02-02' and pardua = current_date and "
                                   "rcamargempedido = 0")),
              1);
}

TEST_F(FormRCATest, VinculadoComoPrincipalEAlternativoNaoEExcluido)
{
    // 8500 is the main representative of his clients; make him the alternative one of 8602 too.
    ExecutaSQL(QStringLiteral("insert into clirca values (8602, 8500)"));
    TFormRCA &f = AbreTela();
    Mostra(f, 8500);
    // Both links are reported in the same attempt, so two answers are queued for one click.
    RespondeMensagem(dialogs, QStringLiteral("RCA está vinculado a clientes como RCA principal!"),
                     mrOk);
    RespondeMensagem(dialogs, QStringLiteral("RCA está vinculado a clientes como RCA alternativo!"),
                     mrOk);
    Clica(f.tbExcluir);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from rca where rcaparcod = 8500")), 1);

    // Free, he goes after the question; his party stays.
    ExecutaSQL(QStringLiteral("delete from clirca where clircarcaparcod = 8510"));
    Mostra(f, 8510);
    RespondeMensagem(dialogs, QStringLiteral("\"PEDRO VENDEDOR\"?"), mrYes);
    Clica(f.tbExcluir);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from rca where rcaparcod = 8510")), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from par where parcod = 8510")), 1);
}

TEST_F(FormRCATest, PaginasDeRelatorio)
{
    TFormRCA &f = AbreTela();
    Mostra(f, 8500);
    TFormRCARelatorios &r = *f.Relatorios;
    TDMRCA &dm = *ObtemDMRCA();

    // Clients: filters -> rows and count.
    struct CasoCli
    {
        // -1 leaves the group without a choice and filters nothing, 0 keeps the active clients and
        // 1 the inactive ones.
        int situacao;
        bool bloqueados;
        QString localidade;
        QList<int> clientes;
        QString painel;
    };
    // 8602 is blocked and still comes up under situation 0, so blocking is a filter of its own and
    // not a third situation. The panel pads the count to two digits: three clients read "03".
    for (const CasoCli &c : {CasoCli{-1, false, {}, {8601, 8602, 8603}, "Qt.Clientes: 03"},
                             CasoCli{0, false, {}, {8601, 8602}, "Qt.Clientes: 02"},
                             CasoCli{1, false, {}, {8603}, "Qt.Clientes: 01"},
                             CasoCli{-1, true, {}, {8602}, "Qt.Clientes: 01"},
                             CasoCli{-1, false, "8001", {8603}, "Qt.Clientes: 01"}}) {
        // Every filter is written in each round, so no case inherits one from the case before it.
        r.RadioGroupSitCli->SetItemIndex(c.situacao);
        r.CheckBoxBloqueados->SetChecked(c.bloqueados);
        r.EditLocCod->SetText(c.localidade);
        r.bbSelecionarCli->Click();
        EXPECT_EQ(Codigos(*dm.QueryCli, "parcod"), c.clientes) << c.painel.toStdString();
        EXPECT_EQ(r.PanelQtdeCli->Caption(), c.painel);
    }
    r.EditLocCod->SetText(QString());

    // Open titles: portfolio 1 only, never excluded ones; the summary by collection type counts
    // every portfolio.
    struct CasoTit
    {
        int status;
        bool qualquerData;
        QList<double> valores;
        QString total;
    };
    // Builds the expected caption: painel(4, "240,00") gives "Qt.Títulos: 04", fourteen spaces and
    // "Total: 240,00". The zero is fixed text, so it fits counts of one digit only.
    const auto painel = [](int n, const QString &total) {
        return QStringLiteral("Qt.Títulos: 0") + QString::number(n) + QString(14, u' ') +
               QStringLiteral("Total: ") + total;
    };
    r.DateIniTit->SetDate(QDate(2024, 3, 1));
    r.DateFimTit->SetDate(QDate(2024, 3, 31));
    // Status 2 and 3 divide status 0 between them: 100 + 70 = 170 and 20 + 50 = 70, together 240.
    // Accepting any date adds nothing to status 2, so the open titles listed all fall in March
    // 2024.
    for (const CasoTit &c :
         {CasoTit{0, false, {100, 70, 20, 50}, "240,00"}, CasoTit{2, false, {100, 70}, "170,00"},
          CasoTit{3, false, {20, 50}, "70,00"}, CasoTit{2, true, {100, 70}, "170,00"}}) {
        r.ComboBoxStatusTit->SetItemIndex(c.status);
        r.CheckBoxQualquerDataTit->SetChecked(c.qualquerData);
        r.bbSelecionarTit->Click();
        QList<double> valores;
        for (dm.QueryTit->First(); !dm.QueryTit->Eof(); dm.QueryTit->Next())
            valores << dm.QueryTit->FieldByName(QStringLiteral("docv")).AsFloat();
        // Compares the order as well as the values. The amounts are whole numbers, which a double
        // holds exactly, so plain equality works.
        EXPECT_EQ(valores, c.valores) << c.total.toStdString();
        EXPECT_EQ(r.PanelTotalTit->Caption(), painel(int(c.valores.size()), c.total));
    }
    r.ComboBoxStatusTit->SetItemIndex(0);
    r.CheckBoxQualquerDataTit->SetChecked(true);
    r.bbSelecionarTit->Click();
    // The click on bbSelecionarTit fills this summary along with the list of titles.
    EXPECT_EQ(Codigos(*dm.QueryTitCob, "tccod"), (QList<int>{8001, 8002}));
    dm.QueryTitCob->First();
    EXPECT_EQ(dm.QueryTitCob->FieldByName(QStringLiteral("valor")).AsFloat(), 200.0);
    // Leaving a changed client code runs the selection again, for that client.
    f.PageControl1->SetActivePage(r.TabSheetTitulos);
    r.EditCliTitCod->SetFocus();
    TypeText(r.EditCliTitCod, QStringLiteral("8602"));
    // Nothing is clicked: moving the focus to the button makes the client box lose it, and that
    // alone has to run the selection.
    r.bbSelecionarTit->SetFocus();
    EXPECT_EQ(r.EditCliTitDes->Text(), QStringLiteral("MERCADO BLOQUEADO"));
    EXPECT_EQ(Codigos(*dm.QueryTit, "parcod"), (QList<int>{8602}));
    r.EditCliTitCod->SetText(QString());

    // Exchanges: per invoice, the empty date kind ignores the dates; the discount.
    r.Trocas.ComboBoxData->SetItemIndex(0);
    r.Trocas.CheckBoxQualquerData->SetChecked(false);
    r.Trocas.DateIni->SetDate(QDate(2030, 1, 1));
    r.Trocas.DateFim->SetDate(QDate(2030, 1, 1));
    r.Trocas.EditPercDesc->SetText(QStringLiteral("10"));
    r.Trocas.bbSelecionar->Click();
    EXPECT_EQ(Codigos(*dm.QueryTroca, "fat_nf_num"), (QList<int>{11, 12}));
    // 10% of 120,00 is 12,00, which leaves 108,00. The parts are padded on the right, the first to
    // 18 characters and the others to 25, so "Qt.Trocas: 2" is followed by six spaces.
    EXPECT_EQ(r.Trocas.PanelTotal->Caption(),
              QStringLiteral("Qt.Trocas: 2").leftJustified(18) +
                  QStringLiteral("Valor: 120,00").leftJustified(25) +
                  QStringLiteral("Desconto: 12,00").leftJustified(25) +
                  QStringLiteral("Total: 108,00").leftJustified(25));
    // With a date kind chosen the period counts again, and invoice 12 drops out of March 2024.
    r.Trocas.ComboBoxData->SetItemIndex(1); // "Dt.Emissão"
    r.Trocas.DateIni->SetDate(QDate(2024, 3, 1));
    r.Trocas.DateFim->SetDate(QDate(2024, 3, 31));
    r.Trocas.bbSelecionar->Click();
    EXPECT_EQ(Codigos(*dm.QueryTroca, "fat_nf_num"), (QList<int>{11}));

    // Bonuses: an empty discount prints zero and a total equal to the value.
    r.Bonificacoes.CheckBoxQualquerData->SetChecked(true);
    r.Bonificacoes.bbSelecionar->Click();
    EXPECT_EQ(Codigos(*dm.QueryBon, "fat_nf_num"), (QList<int>{13}));
    EXPECT_EQ(r.ResultadoBonificacoes.Desconto, 0.0);
    EXPECT_EQ(r.ResultadoBonificacoes.Total, 60.0);

    // Portfolio collection: the titles whose debtor is the representative; a typed client, that
    // client's titles among his sales.
    r.CheckBoxQualquerDataCart->SetChecked(true);
    r.bbSelecionarCart->Click();
    EXPECT_EQ(dm.QCart->RecordCount(), 1);
    EXPECT_EQ(dm.QCart->FieldByName(QStringLiteral("creceb_docnum")).AsString(),
              QStringLiteral("C1"));
    r.EditCliCartCod->SetText(QStringLiteral("8601"));
    // The box for any date is still checked from the step before, so only the client and the
    // situation narrow this selection.
    r.RadioGroupSitCart->SetItemIndex(2); // "Quitadas"
    r.bbSelecionarCart->Click();
    EXPECT_EQ(dm.QCart->RecordCount(), 1);
    EXPECT_EQ(dm.QCart->FieldByName(QStringLiteral("creceb_docnum")).AsString(),
              QStringLiteral("C2"));
    EXPECT_EQ(r.PanelTotalCart->Caption(), painel(1, QStringLiteral("20,00")));

    // Returns: per invoice, and grouped by their reason.
    r.CheckBoxQualquerDataDev->SetChecked(true);
    r.bbSelecionarDev->Click();
    EXPECT_EQ(Codigos(*dm.QueryNFDev, "nfnum"), (QList<int>{14}));
    dm.QueryNFDev->First();
    EXPECT_EQ(dm.QueryNFDev->FieldByName(QStringLiteral("valor")).AsFloat(), 25.0);
    EXPECT_EQ(r.PanelTotalDev->Caption(), painel(1, QStringLiteral("25,00")));
    // An ASSERT because the lines below read the first row, which must exist and be this reason.
    ASSERT_EQ(Codigos(*dm.QueryDevMot, "nf_tdvnf_id"), (QList<int>{8001}));
    dm.QueryDevMot->First();
    EXPECT_EQ(dm.QueryDevMot->FieldByName(QStringLiteral("tdvnf_descricao")).AsString(),
              QStringLiteral("AVARIA"));
    EXPECT_EQ(dm.QueryDevMot->FieldByName(QStringLiteral("qt_dev")).AsInteger(), 1);
    EXPECT_EQ(dm.QueryDevMot->FieldByName(QStringLiteral("valor")).AsFloat(), 25.0);
    // Another period finds none: nothing to print.
    r.CheckBoxQualquerDataDev->SetChecked(false);
    r.DateIniDev->SetDate(QDate(2030, 1, 1));
    r.DateFimDev->SetDate(QDate(2030, 1, 31));
    r.bbSelecionarDev->Click();
    EXPECT_EQ(dm.QueryNFDev->RecordCount(), 0);
    RespondeMensagem(dialogs, QStringLiteral("Não há o que ser Impresso"), mrOk);
    r.bbImprimirDev->Click();
}

TEST_F(FormRCATest, ImpressaoComORepresentanteDaSelecao)
{
    TParametrosRave recebido;
    QString projeto;
    // Both names get the same body. nome is captured by value because it changes with each round,
    // while recebido and projeto are captured by reference so that the checks see what the latest
    // print received.
    for (const char *nome : {"RCARelTitAb.RAV", "RCARelBon.RAV"})
        TDMImpressao::RegistrarProjetoRave(
            QString::fromLatin1(nome),
            [&recebido, &projeto, nome](TReportCanvas &canvas, const TParametrosRave &p) {
                recebido = p;
                projeto = QString::fromLatin1(nome);
                canvas.PrintLeft(1, 1, p.Parametro(QStringLiteral("RcaDes")));
            });
    // The viewer is a static shared with other tests, so it is kept here, replaced by one that
    // shows nothing, and put back near the end. The checks in between are EXPECTs, which do not
    // leave the test, so the line that restores it is reached.
    const auto mostraAnterior = TDMImpressao::MostraRelatorio;
    TDMImpressao::MostraRelatorio = [](const TReportDocument &) {};

    TFormRCA &f = AbreTela();
    Mostra(f, 8500);
    TFormRCARelatorios &r = *f.Relatorios;
    r.CheckBoxQualquerDataTit->SetChecked(true);
    r.ComboBoxStatusTit->SetItemIndex(2); // "Em Aberto"
    r.bbSelecionarTit->Click();
    // Another representative shown afterwards: the print still names the selection's.
    Mostra(f, 8510);
    r.bbImprimirTit->Click();
    EXPECT_EQ(projeto, QStringLiteral("RCARelTitAb.RAV"));
    EXPECT_EQ(recebido.Parametro(QStringLiteral("RcaDes")), QStringLiteral("JOAO VENDEDOR"));
    EXPECT_EQ(recebido.Parametro(QStringLiteral("RcaCod")), QStringLiteral("8500"));
    EXPECT_EQ(recebido.Parametro(QStringLiteral("RcaFone")), QStringLiteral("99887766"));
    // The report gets the plain count "2", whereas the panel on the page would show "02"; the
    // total is 100,00 + 70,00.
    EXPECT_EQ(recebido.Parametro(QStringLiteral("QtdeTitulos")), QStringLiteral("2"));
    EXPECT_EQ(recebido.Parametro(QStringLiteral("Total")), QStringLiteral("170,00"));
    // The text opens with a city and a comma. A filled city and an empty one both pass, and what
    // follows the comma is not compared.
    EXPECT_TRUE(
        recebido.Parametro(QStringLiteral("Data")).startsWith(QStringLiteral("BRASILIA, ")) ||
        recebido.Parametro(QStringLiteral("Data")).startsWith(QStringLiteral(", ")));

    Mostra(f, 8500);
    r.Bonificacoes.CheckBoxQualquerData->SetChecked(true);
    // The bonus print does not use this selection; it gives bbImprimirCli further down some
    // clients to print.
    r.bbSelecionarCli->Click();
    r.Bonificacoes.bbSelecionar->Click();
    r.Bonificacoes.bbImprimir->Click();
    EXPECT_EQ(projeto, QStringLiteral("RCARelBon.RAV"));
    EXPECT_EQ(recebido.Parametro(QStringLiteral("Valor")), QStringLiteral("60,00"));
    EXPECT_EQ(recebido.Parametro(QStringLiteral("Desconto")), QStringLiteral("0,00"));
    EXPECT_EQ(recebido.Parametro(QStringLiteral("Total")), QStringLiteral("60,00"));

    // A project the reports subsystem has not registered yet says so.
    RespondeMensagem(dialogs, QStringLiteral("não está disponível nesta versão."), mrOk);
    r.bbImprimirCli->Click();
    TDMImpressao::MostraRelatorio = mostraAnterior;

    // Export without a representative shown.
    Mostra(f, -1);
    RespondeMensagem(
        dialogs, QStringLiteral("Selecione o RCA e depois clique em exportar novamente."), mrOk);
    r.bbExportarCli->Click();
}

} // namespace
