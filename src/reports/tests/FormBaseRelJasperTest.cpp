// The web-report base through its one screen, clients without sales, and the price-book print
// screen, as a user drives them.
#include "reports/tests/FiscalTestSupport.h"
#include "reports/tests/TelasRelatorioTestSupport.h"

#include "core/printing/RelatorioJasper.h"
#include "platform/system/Processes.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "reports/FormBaseRelJasper.h"
#include "reports/FormRelSolicitacoes.h"

#include <QScrollArea>

namespace {

// A report the program draws: one page with its "P_DIA", every request kept.
class TRelatorioUmaPagina : public TRelatorioQueAnota
{
public:
    using TRelatorioQueAnota::TRelatorioQueAnota;
    TReportDocument Documento(const TParametrosRelatorio &p) const override
    {
        TRelatorioQueAnota::Documento(p);
        TReportDocument d;
        TReportPage &pagina = d.LastPage();
        TReportItem texto;
        texto.rect = QRectF(20, 20, 150, 10);
        texto.text = QStringLiteral("CLIENTES SEM VENDA HA ") + p.Bruto(QStringLiteral("P_DIA"));
        texto.font.setPointSize(14);
        pagina << texto;
        return d;
    }
};

class FormBaseRelJasperTest : public TelasRelatorioTest<FiscalTest>
{
protected:
    void TearDown() override
    {
        Sessao.CodigoUsuario = usuario_;
        Sessao.Login = login_;
        TelasRelatorioTest<FiscalTest>::TearDown();
    }
    TFormRelCliSemVen *AbreCliSemVen()
    {
        return static_cast<TFormRelCliSemVen *>(Abre(QStringLiteral("formrelclisemven")));
    }

private:
    int usuario_ = Sessao.CodigoUsuario;
    QString login_ = Sessao.Login;
};

// Every filter empty sends the fourteen codes as 0 and "P_DIA" 30; a text that is no code is 0
// as well; the price book's three books travel as their codes, every other filter as a number.
TEST_F(FormBaseRelJasperTest, PedidosDasTelas)
{
    const QString zeros = QStringLiteral(
        "P_EMP=%1 P_SUP=0 P_RCA=0 P_CATRCA=0 P_FORN=0 P_DEPP=%2 P_SECP=0 P_CAT=0 P_SCAT=0 "
        "P_MARCA=0 P_FAM=0 P_GRUPOCLI=0 P_LOC=0 P_AV=0 P_DIA=30");
    const QList<TCasoPedidoRel> casos = {
        {"formrelclisemven", "Cliente Sem Vendas [v15.07.01.01]", [](TFormRelBase *) {},
         zeros.arg(QStringLiteral("0"), QStringLiteral("0"))},
        {"formrelclisemven", "Cliente Sem Vendas [v15.07.01.01]",
         [](TFormRelBase *f) {
             auto *c = static_cast<TFormRelCliSemVen *>(f);
             c->EditEmp->SetText(QStringLiteral("7100"));
             c->Classif.EditDepp->SetText(QStringLiteral("7401x"));
         },
         zeros.arg(QStringLiteral("7100"), QStringLiteral("0"))},
        {"formrellivropreco", "Impressão de Tabela de Preço",
         [](TFormRelBase *f) {
             auto *l = static_cast<TFormRelLivroPreco *>(f);
             l->EditLivro->SetText(QStringLiteral("VÁRIOS"));
             l->EditLivroDes->SetText(QStringLiteral("101,201,301"));
             l->EditMarca->SetText(QStringLiteral("12"));
             l->checkEstDisp->SetChecked(true);
             l->cbAgrup->SetItemIndex(6);
             l->rgCodRefPro->SetItemIndex(1);
             l->CbProProm->SetItemIndex(2);
         },
         QStringLiteral("P_LP=101,201,301 P_FORN=0 P_DEPP=0 P_SECP=0 P_CAT=0 P_SCAT=0 P_FAM=0 "
                        "P_MARCA=12 P_APP=0 P_ESTDISP=S P_GRUPO=6 P_CODREF=1 P_PROPROM=2")},
    };
    ConferePedidos(casos);
}

// The format as the web page takes it; the support login alone sees the address; a report the
// program does not draw opens the web page's address in the system's browser, shown in the
// address box; the progress label truncates.
TEST_F(FormBaseRelJasperTest, EnderecoFormatoEProgresso)
{
    RegistrarRelatorioJasper(QStringLiteral("ov_cliente_sem_venda"), nullptr);
    DefineServidorRelatorios(QStringLiteral("relatorios.teste"));
    QList<QUrl> abertos;
    const TUrlOpener anterior = SetUrlOpener([&abertos](const QUrl &url) {
        abertos << url;
        return true;
    });
    auto *f = AbreCliSemVen();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->rgFormato->ItemIndex(), 1);
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabSheet1);
    EXPECT_FALSE(f->gbEndereco->isVisibleTo(f->TabSheet2));
    const struct
    {
        int Indice;
        TFormatoRelatorio Formato;
        const char *Texto;
    } formatos[] = {
        {0, frHTML, "formato=html"}, {1, frPDF, "formato=pdf"}, {2, frXLS, "formato=xls"}};
    for (const auto &c : formatos) {
        SCOPED_TRACE(c.Texto);
        f->rgFormato->SetItemIndex(c.Indice);
        EXPECT_EQ(f->FormatoSaida(), c.Formato);
        f->tbGerar->Click();
        ASSERT_FALSE(abertos.isEmpty());
        const QString url = abertos.takeLast().toString(QUrl::FullyEncoded);
        EXPECT_TRUE(
            url.startsWith(QStringLiteral("http://relatorios.teste/jasperphp/"
                                          "gerarRelatorio.php?relatorio=ov_cliente_sem_venda&")))
            << url.toStdString();
        EXPECT_TRUE(url.contains(QLatin1String(c.Texto))) << url.toStdString();
        EXPECT_TRUE(url.endsWith(QStringLiteral("&P_AV=0&P_DIA=30"))) << url.toStdString();
        EXPECT_EQ(f->EditEndereco->Text(), url);
        EXPECT_EQ(f->PageControl1->ActivePage(), f->TabSheet2);
    }
    const struct
    {
        int Posicao, Maximo;
        const char *Texto;
    } progressos[] = {{37, 200, "18%"}, {199, 200, "99%"}, {200, 200, "100%"}, {5, 0, "0%"}};
    for (const auto &p : progressos) {
        f->Progresso(p.Posicao, p.Maximo);
        EXPECT_EQ(f->lbPerc->Caption(), QString::fromLatin1(p.Texto));
    }
    f->StatusTexto(QStringLiteral("Concluído"));
    EXPECT_EQ(f->StatusBar1->Panels().Items(0).Text(), QStringLiteral("Concluído"));
    Fecha(f);

    Sessao.Login = LoginSuporte;
    f = AbreCliSemVen();
    EXPECT_TRUE(f->gbEndereco->isVisibleTo(f->TabSheet2));
    Fecha(f);
    SetUrlOpener(anterior);
    DefineServidorRelatorios(QString());
}

// A representative without the right to see others' sales finds himself fixed; the department
// clears the three levels below it.
TEST_F(FormBaseRelJasperTest, VendedorFixoEClassificacao)
{
    Sessao.CodigoUsuario = VendedorRel;
    auto *f = AbreCliSemVen();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->EditRca->Text(), QStringLiteral("7110"));
    EXPECT_EQ(f->EditRcaDes->Text(), QStringLiteral("VENDEDOR UM"));
    EXPECT_TRUE(f->EditRca->ReadOnly());
    EXPECT_FALSE(f->findChild<TSpeedButton *>(QStringLiteral("bbRca"))->isEnabled());
    EXPECT_TRUE(
        TelasRelatorioTest::Juntos(f->Pedido().Pares()).contains(QStringLiteral("P_RCA=7110")));

    f->Classif.EditDepp->SetText(QStringLiteral("7401"));
    f->Classif.EditSecp->SetText(QStringLiteral("7411"));
    f->Classif.EditCat->SetText(QStringLiteral("7421"));
    f->Classif.EditScat->SetText(QStringLiteral("7431"));
    f->Classif.EditDepp->SetText(QStringLiteral("7402"));
    for (TEdit *e : {f->Classif.EditSecp, f->Classif.EditCat, f->Classif.EditScat}) {
        EXPECT_TRUE(e->Text().isEmpty()) << e->objectName().toStdString();
        EXPECT_TRUE(
            f->findChild<TEdit *>(e->objectName() + QStringLiteral("Des"))->Text().isEmpty());
    }
    Fecha(f);
}

// "Gerar" on "Visualizar(HTML)": the report the program draws shows its pages in "Resultado",
// the progress at 100%.
TEST_F(FormBaseRelJasperTest, GerarMostraPaginasNoResultado)
{
    RegistrarRelatorioJasper(QStringLiteral("ov_cliente_sem_venda"),
                             std::make_shared<TRelatorioUmaPagina>(&pedidos));
    auto *f = AbreCliSemVen();
    ASSERT_TRUE(f);
    f->rgFormato->SetItemIndex(0);
    f->tbGerar->Click();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].Bruto(QStringLiteral("P_DIA")), QStringLiteral("30"));
    EXPECT_TRUE(pedidos[0].Presente(QStringLiteral("P_USU")));
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabSheet2);
    EXPECT_EQ(f->PaginasResultado(), 1);
    EXPECT_TRUE(f->sbResultado->isVisible());
    EXPECT_FALSE(f->PanelInfo->isVisible());
    EXPECT_EQ(f->lbPerc->Caption(), QStringLiteral("100%"));
    f->resize(1100, 800);
    SalvaImagem(*f, QStringLiteral("FormRelCliSemVen-Resultado.png"));
    f->PageControl1->SetActivePage(f->TabSheet1);
    SalvaImagem(*f, QStringLiteral("FormRelCliSemVen.png"));
    Fecha(f);
}

// The price-book print: no book says so and prints nothing; three books go to the print manager
// "LIVRO_PRECO" as blank-separated pairs.
TEST_F(FormBaseRelJasperTest, LivroPrecoAoGerenciador)
{
    auto *f = static_cast<TFormRelLivroPreco *>(Abre(QStringLiteral("formrellivropreco")));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->objectName(), QStringLiteral("FormRelLivroPreco"));
    gerenciador.clear();
    EsperaMensagem(QStringLiteral("Selecione um livro"), MENS_INFORMACAO);
    f->bbImprimir->Click();
    EXPECT_TRUE(gerenciador.isEmpty());
    f->EditLivro->SetText(QStringLiteral("VÁRIOS"));
    f->EditLivroDes->SetText(QStringLiteral("101,201,301"));
    f->bbImprimir->Click();
    ASSERT_EQ(gerenciador.size(), 1);
    EXPECT_EQ(gerenciador[0].toStdString(),
              "LIVRO_PRECO|P_LP=101,201,301 P_FORN=0 P_DEPP=0 P_SECP=0 P_CAT=0 P_SCAT=0 "
              "P_FAM=0 P_MARCA=0 P_APP=0 P_ESTDISP=N P_GRUPO=0 P_CODREF=0 P_PROPROM=0");
    SalvaImagem(*f, QStringLiteral("FormRelLivroPreco.png"));
    Fecha(f);
}

// The payables' launching user is looked up among the users: the representative who logs in is
// found, a client who does not is not.
TEST_F(FormBaseRelJasperTest, UsuarioDeLancamento)
{
    auto *f = static_cast<TFormRelCPagAberto *>(Abre(QStringLiteral("formrelcpagaberto")));
    ASSERT_TRUE(f);
    auto *des = f->findChild<TEdit *>(QStringLiteral("EditFunDes"));
    ASSERT_TRUE(des);
    f->EditFun->SetText(QStringLiteral("7110"));
    f->EditFun->OnExit(f->EditFun);
    EXPECT_EQ(des->Text(), QStringLiteral("VENDEDOR UM"));
    Fecha(f);
    QString sql;
    ConsultaLookupRel(TLookupRel::Usuario)(nullptr, 1, sql);
    EXPECT_TRUE(RetornaValorSQL(sql, 7101).AsString().isEmpty());
    ConsultaLookupRel(TLookupRel::Usuario)(nullptr, 2, sql);
    const auto q = AbreConsultaSQL(sql, Variant(QStringLiteral("VENDEDOR%")));
    EXPECT_EQ(q->RecordCount(), 1);
}

} // namespace
