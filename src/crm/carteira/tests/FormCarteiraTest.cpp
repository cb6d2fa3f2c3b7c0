#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/grids/GridCustomizado.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/FormExportaArq.h"
#include "core/printing/RelatorioPrograma.h"
#include "core/system/UtilSistema.h"
#include "crm/RegistroTelasCRM.h"
#include "crm/carteira/FormAdmCarteira.h"
#include "crm/carteira/FormRelClienteSemVenda.h"
#include "crm/carteira/FrmExportCart.h"
#include "crm/carteira/tests/FixtureCarteira.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/ImagemTela.h"
#include "testsupport/PlanilhaLida.h"
#include "testsupport/SaidaTextoTeste.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <stdexcept>

namespace {

// The portfolio screens driven as a user would.
class FormCarteiraTest : public CarteiraTest
{
protected:
    void SetUp() override
    {
        CarteiraTest::SetUp();
        Sessao.Login = QStringLiteral("ana");
        Sessao.CodigoUsuario = F::Vendedor;
        // Only the fixture's clients (the apply's own may have been left by its tests).
        ExecutaSQL(QStringLiteral("delete from cli where cliparcod between 40 and 44"));
        ExecutaSQL(QStringLiteral("delete from par where parcod between 40 and 44"));
        LimpaRegistroTelas();
        RegistrarTelasCRM();
    }

    void TearDown() override
    {
        for (TForm *tela : {static_cast<TForm *>(FormAdmCarteira.data()),
                            static_cast<TForm *>(FrmExportCart.data()),
                            static_cast<TForm *>(FormRelClienteSemVenda.data())})
            delete tela;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LiberaListaForms(ListaFormsAbertos);
        LimpaRegistroTelas();
    }

    // The next message is answered (Yes for a question) and its text kept.
    void Mensagens(TScriptedDialogs &dialogs, TModalResult resposta = mrYes)
    {
        dialogs.AnswerForm(
            QStringLiteral("TFormMens"), [this, resposta](TForm &mens) -> TModalResult {
                const QString texto = static_cast<TFormMens &>(mens).DialogText();
                mensagens << texto.mid(texto.indexOf(QLatin1Char('\n')) + 1).simplified();
                return resposta;
            });
    }

    template <class T> T &Abre(const char *chave, QPointer<T> &tela)
    {
        EXPECT_EQ(AbreChaveMenu(QString::fromLatin1(chave)), TResultadoAbertura::Aberta);
        if (!tela)
            throw std::runtime_error("tela não aberta");
        QApplication::setActiveWindow(tela);
        return *tela;
    }

    QStringList mensagens;
};

// A report of the program that records the parameters it was asked with.
class TRelatorioGravado : public TRelatorioPrograma
{
public:
    explicit TRelatorioGravado(QStringList *pedidos) : pedidos_(pedidos) {}
    TReportDocument Documento(const TParametrosRelatorio &p) const override
    {
        *pedidos_ << p.Bruto(QStringLiteral("P_CLI"));
        return TReportDocument();
    }
    void Planilha(const TParametrosRelatorio &, const QString &) const override {}

private:
    QStringList *pedidos_;
};

} // namespace

// "Administração de Clientes" opened by its key: the list selected with its totals and sellers,
// the book refused without a state and listed by it, marks, the apply of two fields to the
// marked clients, the analytic list of the marked ones and the export of the whole list.
TEST_F(FormCarteiraTest, AdministracaoComoUsuario)
{
    TScriptedDialogs dialogs;
    TFormAdmCarteira &f = Abre("formadmcarteira", FormAdmCarteira);
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Administração de Clientes")));
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetFiltro);
    EXPECT_FALSE(f.tbExportar->Enabled());
    EXPECT_FALSE(f.EditRota->isEnabled());
    EXPECT_FALSE(f.EditRotaApl->isEnabled());
    EXPECT_TRUE(f.CheckQualquerData->Checked());
    EXPECT_EQ(f.EditLimite->Text(), QStringLiteral("1000"));
    GuardaImagemTela(f, QStringLiteral("crm-carteira-filtro"));

    // The book of the apply page: refused without a state, then only the state's books.
    Mensagens(dialogs);
    f.bbLPApl->Click();
    EXPECT_EQ(mensagens.takeLast(),
              QStringLiteral("Para aplicar livro de preços informe a UF no Filtro de Clientes"));
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetFiltro);
    f.EditUF->SetText(QStringLiteral("SP"));
    QString sql;
    f.RetornaSQL(f.bbLPApl, 2, sql);
    auto livros = AbreConsultaSQL(sql, QStringLiteral("%"));
    EXPECT_EQ(Coluna(*livros, "lpcod"), QStringLiteral("1 3"));
    f.EditUF->SetText(QString());

    // Every client, by code, with the March period.
    f.CheckQualquerData->SetChecked(true);
    f.DtIni->SetDate(QDate(2026, 3, 1));
    f.DtFim->SetDate(QDate(2026, 3, 31));
    f.tbSelecionar->Click();
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetClientes);
    const QString todos = Esperado("select cliparcod from cli order by 1");
    EXPECT_EQ(Coluna(*f.QueryCli, "cliparcod"), todos);
    EXPECT_EQ(f.StatusBar1->Panels()[0].Text(),
              QStringLiteral("Qtde de Clientes : ") + QString::number(todos.count(' ') + 1));
    EXPECT_EQ(f.StatusBar1->Panels()[2].Text(), QStringLiteral("Acumulado: 150,00"));
    EXPECT_TRUE(f.tbExportar->Enabled());
    ASSERT_TRUE(f.QueryCli->Locate(QStringLiteral("cliparcod"), Variant(21)));
    EXPECT_EQ(Coluna(*f.QueryRCA, "classificacao"), QStringLiteral("PRINCIPAL ALTERNATIVO"));
    f.QueryCli->First();
    GuardaImagemTela(f, QStringLiteral("crm-carteira-clientes"));

    // Nothing marked: no apply, no print.
    f.EditTCApl->SetText(QStringLiteral("2"));
    Mensagens(dialogs);
    f.bbAplicar->Click();
    EXPECT_EQ(mensagens.takeLast(), QStringLiteral("Informe os Clientes para alteração."));
    Mensagens(dialogs);
    f.tbImprimir->Click();
    EXPECT_EQ(mensagens.takeLast(), QStringLiteral("Selecione ao menos um cliente."));

    // Clients 23 and 24 marked by double click.
    for (const int c : {23, 24}) {
        ASSERT_TRUE(f.QueryCli->Locate(QStringLiteral("cliparcod"), Variant(c)));
        f.Marcacao->GridDblClick(f.DBGridCli);
    }
    QStringList pedidos;
    RegistrarRelatorioJasper(QStringLiteral("ov_lista_cliente_analitico"),
                             std::make_shared<TRelatorioGravado>(&pedidos));
    const auto mostra = TDMImpressao::MostraRelatorio;
    TDMImpressao::MostraRelatorio = [](const TReportDocument &) {};
    f.tbImprimir->Click();
    TDMImpressao::MostraRelatorio = mostra;
    RegistrarRelatorioJasper(QStringLiteral("ov_lista_cliente_analitico"), nullptr);
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("0,23,24")});

    // A book typed while the state is empty is refused; the apply of the type and the limit.
    f.EditLPApl->SetText(QStringLiteral("1"));
    Mensagens(dialogs);
    f.bbAplicar->Click();
    EXPECT_EQ(mensagens.takeLast(), QStringLiteral("Para aplicar Livro de Preços é necessário "
                                                   "selecionar clientes de um mesmo Estado."));
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetFiltro);
    f.EditLPApl->SetText(QString());
    f.EditLimCred->SetText(QStringLiteral("700"));
    f.PageControl1->SetActivePage(f.TabSheetAplicar);
    GuardaImagemTela(f, QStringLiteral("crm-carteira-aplicar"));
    Mensagens(dialogs);
    Mensagens(dialogs);
    f.bbAplicar->Click();
    EXPECT_EQ(mensagens.takeLast(), QStringLiteral("Número de Clientes alterados: 2"));
    EXPECT_EQ(mensagens.takeLast(), QStringLiteral("Deseja realmente aplicar as alterações?"));
    EXPECT_EQ(Esperado("select cliparcod || ':' || clilim || ':' || (select string_agg(clitctccod"
                       "::text, ',') from clitc where clitccliparcod = cliparcod) from cli where "
                       "cliparcod in (23, 24) order by 1"),
              QStringLiteral("23:700.00:2 24:700.00:2"));
    ExecutaSQL(QStringLiteral("update cli set clilim = null where cliparcod in (23, 24)"));
    ExecutaSQL(QStringLiteral("delete from clitc where clitccliparcod in (23, 24)"));

    // The whole list exported as text to the Desktop, named with the server's stamp.
    dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
        auto &e = dynamic_cast<TFormExportaArq &>(form);
        e.RadioGroup1->SetItemIndex(1);
        e.bbSelAb->Click();
        return mrNone;
    });
    const QStringList antes =
        QDir(PastaDesktop()).entryList({QStringLiteral("Carteira *.txt")}, QDir::Files);
    Mensagens(dialogs, mrOk);
    f.tbExportar->Click();
    const QStringList depois =
        QDir(PastaDesktop()).entryList({QStringLiteral("Carteira *.txt")}, QDir::Files);
    ASSERT_EQ(depois.size(), antes.size() + 1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A typed quote finds its client through the screen too; "Cliente sem venda" "Sim".
TEST_F(FormCarteiraTest, BuscaESemVendaPelaTela)
{
    TScriptedDialogs dialogs;
    TFormAdmCarteira &f = Abre("formadmcarteira", FormAdmCarteira);
    f.EditBusca->SetText(QStringLiteral("BETA D'OU"));
    f.tbSelecionar->Click();
    EXPECT_EQ(Coluna(*f.QueryCli, "cliparcod"), QStringLiteral("21"));
    f.EditBusca->SetText(QString());
    f.ComboSemVenda->SetItemIndex(1);
    f.tbSelecionar->Click();
    EXPECT_EQ(Coluna(*f.QueryCli, "cliparcod"),
              Esperado("select cliparcod from cli where cliducomp is null order by 1"));
    // Typing in the state closes the list: it cannot be applied any more.
    f.EditLPApl->SetText(QStringLiteral("1"));
    f.EditUF->SetText(QStringLiteral("S"));
    EXPECT_FALSE(f.QueryCli->Active());
    EXPECT_TRUE(f.EditLPApl->Text().isEmpty());
    Mensagens(dialogs);
    f.bbAplicar->Click();
    EXPECT_EQ(mensagens.takeLast(), QStringLiteral("Selecione os Clientes para alteração."));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "Carteira.txt" read back byte for byte: every client of an empty area, the newest invoice
// not cancelled, a client without municipality with an empty city, the header's trailing ";",
// CR LF, "01/01/1500", "0.00", "MM/dd/yyyy"; a cancelled dialog shows no success.
TEST_F(FormCarteiraTest, ExportacaoDaCarteira)
{
    ExecutaSQL(QStringLiteral(
        "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
        "nftipoemissao, nfrcaparcod, nfplpgcod, nftccod, nfdlan, nfdemi, nfvc, nfvl) values "
        "(805, 1, 21, 805, '1', 1, 'EX', 'P', 10, 1, 1, '2026-02-10', '2026-02-10', 77, 77)"));
    ExecutaSQL(QStringLiteral(
        "insert into visitas (visitas_cod, visitas_cliparcod, visitas_dlan, "
        "visitas_data_agendamento, visitas_data_realizacao, visitas_cod_vendedor) values "
        "(1, 20, '2026-04-01', '2026-04-02', '2026-04-03 10:00', 10), "
        "(2, 20, '2026-04-05', '2026-04-06', null, 10)"));
    TScriptedDialogs dialogs;
    TFrmExportCart &f = Abre("frmexportcart", FrmExportCart);
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Exportar a Carteira")));
    GuardaImagemTela(f, QStringLiteral("crm-exportar-carteira"));
    const QString arquivo = PastaDesktop() + QStringLiteral("/Carteira.txt");
    QFile::remove(arquivo);

    // "Sair" in the dialog: no file, no success.
    dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
        dynamic_cast<TFormExportaArq &>(form).BitBtn1->Click();
        return mrNone;
    });
    f.BotaoExportar->Click();
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_TRUE(mensagens.isEmpty()) << qPrintable(mensagens.join(QLatin1Char('|')));

    dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
        auto &e = dynamic_cast<TFormExportaArq &>(form);
        e.RadioGroup1->SetItemIndex(1);
        e.bbSelAb->Click();
        return mrNone;
    });
    Mensagens(dialogs, mrOk);
    Mensagens(dialogs, mrOk);
    f.BotaoExportar->Click();
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_TRUE(mensagens.first().startsWith(QStringLiteral("Exportação Concluída!")));
    EXPECT_EQ(mensagens.last(),
              QStringLiteral("Exportação concluída. Arquivo Carteira.txt gerado no Desktop"));
    QFile texto(arquivo);
    ASSERT_TRUE(texto.open(QIODevice::ReadOnly));
    // Windows-1252: "São Paulo" as the municipality list writes it.
    const QByteArray esperado =
        "codigo;nome;telefone;celular;cidade;uf;cabecas_gado;area_venda;descricao;"
        "dt_ultima_compra;valor_ultima_compra;dtultimavisita;\r\n"
        "21;BETA D'OURO;2199990000;;Rio de Janeiro;RJ;50;2;CARTEIRA;01/10/2026;30,00;"
        "01/01/1500;\r\n"
        "20;CLIENTE UM;;;S\xE3o Paulo;SP;0;0;;03/31/2026;50,00;04/03/2026;\r\n"
        "23;DELTA 10%_X;;;;;0;0;;01/01/1500;0.00;01/01/1500;\r\n"
        "24;EPSILON;;;;;0;0;;01/01/1500;0.00;01/01/1500;\r\n"
        "22;GAMA;;;S\xE3o Paulo;SP;10;0;;01/01/1500;0.00;01/01/1500;\r\n"
        "25;ZETA;;;;;0;0;;01/01/1500;0.00;01/01/1500;\r\n";
    EXPECT_EQ(texto.readAll().toStdString(), esperado.toStdString());

    // The workbook choice: the same rows, read back.
    const QString planilha = PastaDesktop() + QStringLiteral("/Carteira.xlsx");
    QFile::remove(planilha);
    dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
        auto &e = dynamic_cast<TFormExportaArq &>(form);
        e.RadioGroup1->SetItemIndex(0);
        e.bbSelAb->Click();
        return mrNone;
    });
    Mensagens(dialogs, mrOk);
    Mensagens(dialogs, mrOk);
    {
        TAbridorGravado abridor;
        f.BotaoExportar->Click();
        EXPECT_EQ(abridor.Abertos, QStringList{planilha});
    }
    const QJsonArray linhas = LeXLSX(planilha).value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(linhas.size(), 7);
    EXPECT_EQ(linhas[1].toArray()[1].toString(), QStringLiteral("BETA D'OURO"));
    EXPECT_EQ(linhas[3].toArray()[4].toString(), QString()); // no municipality: empty city
    EXPECT_EQ(mensagens.last(),
              QStringLiteral("Exportação concluída. Arquivo Carteira.txt gerado no Desktop"));

    // One area only.
    f.EditAV->SetText(QStringLiteral("2"));
    TSQLParametrizado sql;
    TFrmExportCart::MontaSQLExportacao(f.EditAV->Text(), sql);
    EXPECT_EQ(Coluna(*CarteiraTest::Abre(sql), "codigo"), QStringLiteral("21"));
    ExecutaSQL(QStringLiteral("delete from visitas"));
    ExecutaSQL(QStringLiteral("delete from nf where nfcod = 805"));
}

namespace {

QString Juntos(const QList<QPair<QString, QString>> &pares)
{
    QStringList l;
    for (const auto &p : pares)
        l << p.first + QLatin1Char('=') + p.second;
    return l.join(QLatin1Char(' '));
}

} // namespace

// The request of clients without sales: every field empty sends 0 (the days too), in the
// order the report reads them; several suppliers travel as their codes; the department clears
// the levels below; a representative without the right requests for himself.
TEST_F(FormCarteiraTest, ClienteSemVendaPedido)
{
    ExecutaSQL(QStringLiteral("insert into usu (usulogin, usufunparcod) values ('ana', 10)"));
    struct TRemove
    {
        ~TRemove() { ExecutaSQL(QStringLiteral("delete from usu where usulogin = 'ana'")); }
    } remove;
    TScriptedDialogs dialogs;
    TFormRelClienteSemVenda &f = Abre("formrelclientesemvenda", FormRelClienteSemVenda);
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Relatório Cliente Sem Venda")));
    GuardaImagemTela(f, QStringLiteral("crm-cliente-sem-venda"));
    // Seller 10 is a representative without "VISUALIZAR_VENDA_DE_TERCEIROS".
    EXPECT_EQ(f.EditRCA->Text(), QStringLiteral("10"));
    EXPECT_TRUE(f.EditRCA->isReadOnly());
    EXPECT_EQ(f.EditRCADes->Text(), QStringLiteral("VENDEDOR UM"));

    f.EditDias->SetText(QString());
    EXPECT_EQ(Juntos(f.Pedido().Pares()),
              QStringLiteral("P_EMP=0 P_SUP=0 P_RCA=10 P_CATRCA=0 P_FORN=0 P_DEPP=0 P_SECP=0 "
                             "P_CAT=0 P_SCAT=0 P_MARCA=0 P_FAM=0 P_GRUPOCLI=0 P_LOC=0 P_AV=0 "
                             "P_DIAS=0 P_ATRASO=0 P_CLIBLOQ=0 P_ORDEM=1"));

    f.EditForn->SetText(QStringLiteral("VÁRIOS"));
    f.EditFornDes->SetText(QStringLiteral("3,7,12"));
    f.EditDias->SetText(QStringLiteral("30"));
    f.cbAtraso->SetItemIndex(2);
    f.cbOrdem->SetItemIndex(2);
    f.cbBloqueado->SetItemIndex(1);
    f.Classif.EditDepp->SetText(QStringLiteral("1"));
    f.Classif.EditSecp->SetText(QStringLiteral("2"));
    f.Classif.EditCat->SetText(QStringLiteral("3"));
    f.Classif.EditScat->SetText(QStringLiteral("4"));
    EXPECT_EQ(Juntos(f.Pedido().Pares()),
              QStringLiteral("P_EMP=0 P_SUP=0 P_RCA=10 P_CATRCA=0 P_FORN=3,7,12 P_DEPP=1 "
                             "P_SECP=2 P_CAT=3 P_SCAT=4 P_MARCA=0 P_FAM=0 P_GRUPOCLI=0 P_LOC=0 "
                             "P_AV=0 P_DIAS=30 P_ATRASO=2 P_CLIBLOQ=1 P_ORDEM=3"));
    f.Classif.EditDepp->SetText(QStringLiteral("5"));
    for (TEdit *e : {f.Classif.EditSecp, f.Classif.EditCat, f.Classif.EditScat})
        EXPECT_TRUE(e->Text().isEmpty()) << qPrintable(e->objectName());
}
