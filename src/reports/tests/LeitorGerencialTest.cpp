// The companion report reader: the hub's five reports drawn in the preview from the address the
// server builds, other addresses to the browser, and the named requests of the report screens.
#include "reports/tests/GerencialTestSupport.h"

#include "reports/FormGerencial.h"
#include "reports/RelatoriosGerencial.h"
#include "reports/RelatoriosVenda.h"

#include "core/printing/ListagemRelatorio.h"
#include "core/printing/RelatorioJasper.h"
#include "core/printing/RelatorioLeitor.h"
#include "platform/ui/ComboBox.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QDir>

namespace {

class LeitorGerencialTest : public GerencialTest
{
protected:
    void SetUp() override
    {
        GerencialTest::SetUp();
        RegistrarTelasRelatorios();
        RegistrarRelatoriosPrograma();
        anterior_ = TDMImpressao::MostraRelatorio;
        TDMImpressao::MostraRelatorio = [this](const TReportDocument &d) { Mostrados << d; };
    }
    void TearDown() override
    {
        TDMImpressao::MostraRelatorio = anterior_;
        if (FormGerencial)
            delete FormGerencial.data();
        GerencialTest::TearDown();
    }

    // The last report shown, as a PDF beside the test (and page 1 as a PNG): its text.
    QString TextoMostrado(const QString &nome)
    {
        if (Mostrados.isEmpty())
            return QString();
        const QString pdf = QDir::current().filePath(nome + QStringLiteral(".pdf"));
        Mostrados.last().SaveToPdf(pdf);
        PdfProbe::RenderPage(pdf, 1, 60)
            .save(QDir::current().filePath(nome + QStringLiteral(".png")));
        return PdfProbe::Text(pdf);
    }

    QList<TReportDocument> Mostrados;

private:
    std::function<void(const TReportDocument &)> anterior_;
};

// Each "&Imprimir" of the hub: the address reaches the reader, which draws the report in the
// preview; the browser is never asked.
TEST_F(LeitorGerencialTest, CincoRelatoriosDoGerencialNoVisualizador)
{
    TFormGerencial *f = MostrarForm(FormGerencial);
    ASSERT_NE(f, nullptr);
    f->EditEmpComiss->SetText(QStringLiteral("7100"));
    f->EditEmpPosEst->SetText(QStringLiteral("7100"));
    f->EditEmpFichaTec->SetText(QStringLiteral("7100"));
    f->EditProCBFichaTec->SetText(QStringLiteral("7610"));
    const struct
    {
        std::function<void()> Ajusta;
        TBitBtn *Botao;
        const char *Nome;
        QStringList Contem;
    } casos[] = {
        {[] {}, f->bbImprVenAcum, "ov_venda_acumulada", {QStringLiteral("Vendas Acumuladas")}},
        {[f] { f->cbAprVenAcum->SetItemIndex(13); },
         f->bbImprVenAcum,
         "ov_venda_acumulada-secao",
         {QStringLiteral("Apresentação: Seção")}},
        {[] {}, f->bbImprComiss, "ov_comissao_vendedor", {QStringLiteral("Comissão")}},
        {[f] {
             f->CBAprComiss->SetItemIndex(1);
             f->EditRCAComiss->SetText(QStringLiteral("7110"));
         },
         f->bbImprComiss,
         "ov_comissao_vendedor_doc",
         {}},
        {[] {},
         f->bbImprPosEst,
         "ov_posicao_estoque",
         {QStringLiteral("ARROZ G"), QStringLiteral("CESTA G")}},
        {[] {},
         f->bbImprFichaTec,
         "ov_ficha_tecnica_producao",
         {QStringLiteral("Ficha Técnica de Produção"), QStringLiteral("ARROZ G"),
          QStringLiteral("FEIJAO G"), QStringLiteral("OLEO G"), QStringLiteral("21,50")}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nome);
        TAbridorGravado abridor;
        Mostrados.clear();
        c.Ajusta();
        c.Botao->Click();
        EXPECT_TRUE(abridor.Abertos.isEmpty()) << abridor.Abertos.join(' ').toStdString();
        ASSERT_EQ(Mostrados.size(), 1);
        EXPECT_GE(Mostrados.first().PageCount(), 1);
        const QString texto =
            TextoMostrado(QStringLiteral("leitor-") + QString::fromLatin1(c.Nome));
        for (const QString &t : c.Contem)
            EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
    }
}

// The hub's 14 is "Seção", the print manager's 14 "Produto": the same request by the hub's
// numbers and by the listing's own.
TEST_F(LeitorGerencialTest, ApresentacaoDoGerencialNaVendaAcumulada)
{
    const struct
    {
        int Gerencial, Listagem;
    } casos[] = {{1, 1}, {4, 4}, {13, 13}, {14, 15}, {15, 16}, {16, 17}, {17, 18}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Gerencial);
        EXPECT_EQ(
            PecasVendaAcumuladaGerencial({QStringLiteral("P_EMP=7100"),
                                          QStringLiteral("P_APR=") + QString::number(c.Gerencial)}),
            (QStringList{QStringLiteral("P_EMP=7100"),
                         QStringLiteral("P_APR=") + QString::number(c.Listagem)}));
    }
    const auto listagem = ListagemVendaAcumulada();
    const TParametrosRelatorio secao(QStringLiteral("ov_venda_acumulada"),
                                     PecasVendaAcumuladaGerencial({QStringLiteral("P_APR=14")}));
    EXPECT_TRUE(listagem->LinhaFiltros(secao).contains(QStringLiteral("Seção")));
    const TParametrosRelatorio produto(QStringLiteral("ov_venda_acumulada"),
                                       {QStringLiteral("P_APR=14")});
    EXPECT_TRUE(listagem->LinhaFiltros(produto).contains(QStringLiteral("Produto")));
}

// A basket of three items costs the sum of its items; another company reads its own costs.
TEST_F(LeitorGerencialTest, FichaTecnicaSomaOsItens)
{
    const auto ficha = ListagemFichaTecnicaProducao();
    const QList<TLinhaListagem> linhas = ficha->Linhas(
        TParametrosRelatorio(QStringLiteral("ov_ficha_tecnica_producao"),
                             {QStringLiteral("P_EMP=7100"), QStringLiteral("P_PROCB=7610")}));
    QStringList detalhes;
    QString total;
    for (const TLinhaListagem &l : linhas) {
        if (l.Tipo == TLinhaListagem::Detalhe)
            detalhes << l.Celulas.join(QLatin1Char('|'));
        else if (l.Tipo == TLinhaListagem::Total)
            total = l.Celulas.last();
    }
    EXPECT_EQ(detalhes, (QStringList{QStringLiteral("7.601|ARROZ G|2,000|2,50|5,00"),
                                     QStringLiteral("7.602|FEIJAO G|1,000|4,00|4,00"),
                                     QStringLiteral("7.603|OLEO G|2,000|6,25|12,50")}));
    EXPECT_EQ(total, QStringLiteral("21,50"));
    const auto outra = ficha->Linhas(
        TParametrosRelatorio(QStringLiteral("ov_ficha_tecnica_producao"),
                             {QStringLiteral("P_EMP=5001"), QStringLiteral("P_PROCB=7610")}));
    ASSERT_FALSE(outra.isEmpty());
    EXPECT_EQ(outra.last().Celulas.last(), QStringLiteral("0,00"));
}

// An address naming no report of the reader goes to the browser; the named requests of the
// report screens draw a name of the reader or of the program's reports, and keep their false for
// any other name.
TEST_F(LeitorGerencialTest, EnderecosENomesForaDoLeitor)
{
    TAbridorGravado abridor;
    const QString outro =
        QStringLiteral("http://relatorios.local:8080/leitor?relatorio=kq_cb_mapa&P_OPCOD=3");
    EXPECT_TRUE(AbreLeitorRelatorio(outro));
    EXPECT_EQ(abridor.Abertos, QStringList{outro});
    EXPECT_TRUE(Mostrados.isEmpty());

    QString relatorio;
    QStringList pecas;
    EXPECT_TRUE(LeEnderecoLeitor(
        QStringLiteral("http://h/l?relatorio=ov_x&P_DTDE=01%2F12%2F2026&P_A=a%26b"), relatorio,
        pecas));
    EXPECT_EQ(relatorio, QStringLiteral("ov_x"));
    EXPECT_EQ(pecas, (QStringList{QStringLiteral("P_DTDE=01/12/2026"), QStringLiteral("P_A=a&b")}));
    EXPECT_FALSE(LeEnderecoLeitor(QStringLiteral("http://h/l?P_A=1"), relatorio, pecas));

    EXPECT_TRUE(AbreRelatorioNavegador(QStringLiteral("ov_ficha_tecnica_producao"),
                                       QStringLiteral("P_EMP=7100&P_PROCB=7610&")));
    ASSERT_EQ(Mostrados.size(), 1);
    EXPECT_TRUE(TextoMostrado(QStringLiteral("navegador-ficha")).contains(QStringLiteral("21,50")));
    EXPECT_TRUE(AbreRelatorioNavegador(QStringLiteral("ov_lista_rca"), QStringLiteral("P_UF=SP")));
    EXPECT_EQ(Mostrados.size(), 2);
    EXPECT_FALSE(
        AbreRelatorioNavegador(QStringLiteral("kq_vendas"), QStringLiteral("formato=pdf&")));
    EXPECT_EQ(abridor.Abertos.size(), 1);
}

} // namespace
