// The graphic separation maps of TDMMapa drawn into PDFs over a small fixture of the demo
// company: what each block shows, where the header stands, the lists read as integers and
// another company's loading of the same code kept apart.
#include "core/tests/FormsTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/printing/DMImpressao.h"
#include "platform/print/TReportCanvas.h"
#include "platform/rtl/Exceptions.h"
#include "printing/graphic/DMMapa.h"
#include "printing/tests/DadosDemoImpressao.h"
#include "testsupport/PdfProbe.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Loading 7501 of the demo company (the demo truck): orders 75011 (with a map note), 75012 and
// a cancelled 75013. The branch (company 3) has a loading of the same code on a vehicle of its
// own, with order 75031.
const char *const DadosMapaGrafico[] = {
    "insert into vei (veicod, veides, veiplaca, veimotcod, vei_capacidade, vei_volume, "
    "veiufplaca, veiativo, veiempparcod, veicategfrotacod, veitipofrota, veimodelo) values "
    "(9752, 'UTILITARIO DA FILIAL', 'FIL7A52', 24, 1000, 8, 'SP', 'A', 3, 1, 'P', 'FURGAO')",
    "insert into car (carcod, carempparcod, carsta, carveicod, carcadhorario) values (7501, 1, "
    "'MT', 1, timestamp '2026-12-14 07:00:00'), (7501, 3, 'MT', 9752, timestamp '2026-12-14 "
    "07:00:00')",
    "insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvopnfcod, pvcliparcod, pvplpgcod, "
    "pvtccod, pvcarcod, pvobsmapa, pvcanal, pvcadhorario, pvvltotalatecar) select v.emp, v.pv, "
    "v.sta, 'APROVADO', 1, 30, 2, 2, 7501, v.obs, 'TA', timestamp '2026-12-13 16:45:00', 100 "
    "from (values (1, 75011, 'MT', 'CARGA FRAGIL'), (1, 75012, 'MT', null), (1, 75013, 'EX', "
    "'CANCELADO'), (3, 75031, 'MT', 'DA FILIAL')) as v(emp, pv, sta, obs)",
    // the gross weight: 4 boxes of 12,5 kg on 75011, 9 on the cancelled 75013
    "update uve_base set uvepesobruto = 12.5 where uveprocod = 1 and uvetipo = 'P'",
    "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuveun, "
    "pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivlven, pvivltab) select 1, v.pv, 1, 1, "
    "uvecod, uveun, uvemult, v.q, v.q, v.q, 50, 50 from (values (75011, 4), (75013, 9)) v(pv, q) "
    "join uve_base on uveprocod = 1 and uvetipo = 'P'",
};

// The product lines as the dispatcher's SELECT gives them, ordered by address.
const char *const LinhasDuasEnderecos =
    "select * from (values (2.4, 'CX', 'ARROZ TIPO 1', 1, 'AR1', 'A-01'), (3.0, 'FD', "
    "'FEIJAO', 2, '', 'A-01'), (1.0, 'UN', 'OLEO', 3, 'OL', 'B-02')) as v(qtde, proun, prodes, "
    "procod, proref, estend) order by estend, prodes";

class MapaGraficoTest : public FormsTest
{
protected:
    static void SetUpTestSuite()
    {
        PreparaDemoImpressao("select 1 from car where carcod = 7501 and carempparcod = 1",
                             DadosMapaGrafico);
    }

    void SetUp() override
    {
        FormsTest::SetUp();
        DefineEmpresaSessao(EmpresaDemo);
        ASSERT_TRUE(pasta_.isValid());
        Fracionado(false);
        mostra_ = TDMImpressao::MostraRelatorio;
        TDMImpressao::MostraRelatorio = [this](const TReportDocument &documento) {
            ++previas_;
            documento.SaveToPdf(pdf_);
        };
    }

    void TearDown() override
    {
        TDMImpressao::MostraRelatorio = mostra_;
        FormsTest::TearDown();
    }

    static void Fracionado(bool sim)
    {
        ExecutaSQL(
            QStringLiteral("update conf set conf_usa_qtde_frac = :0 where confempparcod = 1"),
            sim ? QStringLiteral("S") : QStringLiteral("N"));
    }

    // Draws the print system in the A4 preview as the dispatcher does; the PDF's path.
    QString Imprime(TRvSystem &sistema, const QString &carregamentos, const QString &pedidos,
                    const QString &linhas, const QString &nome)
    {
        CarregamentosMapa = carregamentos;
        PedidosMapa = pedidos;
        SQLProdutosMapa = linhas;
        pdf_ = pasta_.filePath(nome + QStringLiteral(".pdf"));
        TDMImpressao impressao;
        impressao.ExecutarRvSystemA4(QPageLayout::Portrait, sistema.OnPrint);
        return pdf_;
    }

    static PdfProbe::Word Palavra(const QString &pdf, int pagina, const QString &texto)
    {
        for (const PdfProbe::Word &w : PdfProbe::Words(pdf, pagina))
            if (w.Text == texto)
                return w;
        ADD_FAILURE() << "sem a palavra " << texto.toStdString();
        return {};
    }

    QTemporaryDir pasta_;
    QString pdf_;
    int previas_ = 0;
    std::function<void(const TReportDocument &)> mostra_;
};

// The map by address of a loading: header, route and vehicle (not the branch's), both address
// groups with their footers, the totals, every order of the loading (cancelled ones too, as
// the count) with its note; the quantities as the fractional flag says.
TEST_F(MapaGraficoTest, Mapa2DeUmCarregamento)
{
    TDMMapa *mapa = ObtemDMMapa();
    const struct
    {
        bool Fracionado;
        const char *Arroz;
    } casos[] = {{true, "2,40"}, {false, "2"}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.Arroz);
        Fracionado(caso.Fracionado);
        const QString pdf =
            Imprime(mapa->RvSysMapa2, QStringLiteral("7501"), QString(),
                    QString::fromLatin1(LinhasDuasEnderecos), QStringLiteral("mapa2"));
        ASSERT_EQ(PdfProbe::PageCount(pdf), 1);
        const QString texto = PdfProbe::Text(pdf);
        for (const char *esperado :
             {"MAPA DE SEPARAÇÃO - CARREGAMENTO: 7501", "Pagina: 0001", "TRUCK BAU 14T",
              "placa: BRA2E19", "2 iten(s) do endereço - 5,4 volume(s)",
              "1 iten(s) do endereço - 1 volume(s)", "Itens na carga:", "3,00",
              "Pedidos constantes nessa carga:", "75011, 75012, 75013",
              "Obs pedido 75011 :CARGA FRAGIL", "Obs pedido 75013 :CANCELADO", "50,00 Kg.",
              "Ass. Estoquista"})
            EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
        for (const char *ausente : {"UTILITARIO", "75031", "DA FILIAL", "Obs pedido 75012"})
            EXPECT_FALSE(texto.contains(QString::fromLatin1(ausente))) << ausente;
        EXPECT_TRUE(texto.contains(QStringLiteral("AR1")));
        EXPECT_NEAR(Palavra(pdf, 1, QString::fromLatin1(caso.Arroz)).XMin, 5 * 72 / 2.54,
                    0.5 * PdfProbe::PointsPerMm);
        PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("mapagrafico-mapa2"));
    }
}

// The header's positions in centimetres, within half a millimetre.
TEST_F(MapaGraficoTest, Mapa2PosicoesDoCabecalho)
{
    const QString pdf =
        Imprime(ObtemDMMapa()->RvSysMapa2, QStringLiteral("7501"), QString(),
                QString::fromLatin1(LinhasDuasEnderecos), QStringLiteral("posicoes"));
    const double cm = 72 / 2.54;
    const double tolerancia = 0.5 * PdfProbe::PointsPerMm;
    EXPECT_NEAR(Palavra(pdf, 1, QStringLiteral("Pagina:")).XMin, 17.8 * cm, tolerancia);
    EXPECT_NEAR(Palavra(pdf, 1, QStringLiteral("MAPA")).XMin, 0.9 * cm, tolerancia);
    EXPECT_NEAR(Palavra(pdf, 1, QStringLiteral("Rota(s)/Localidade(s):")).XMin, 0.9 * cm,
                tolerancia);
    EXPECT_NEAR(Palavra(pdf, 1, QStringLiteral("Endereçamento:")).XMin, 0.9 * cm, tolerancia);
}

// A map of orders: the title without a loading, the given list in the footer and no notes;
// every statement restricted by the orders.
TEST_F(MapaGraficoTest, Mapa2DePedidos)
{
    const QString pdf =
        Imprime(ObtemDMMapa()->RvSysMapa2, QString(), QStringLiteral("75012"),
                QString::fromLatin1(LinhasDuasEnderecos), QStringLiteral("pedidos"));
    const QString texto = PdfProbe::Text(pdf);
    EXPECT_FALSE(texto.contains(QStringLiteral("CARREGAMENTO:")));
    EXPECT_TRUE(texto.contains(QStringLiteral("MAPA DE SEPARAÇÃO")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Pedidos: 75012")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Obs pedido")));
    EXPECT_FALSE(texto.contains(QStringLiteral("75011")));
}

// An empty product SELECT still draws the header, one empty address group and the footer; a
// list that is not made of codes raises before anything is shown.
TEST_F(MapaGraficoTest, Mapa2VazioELista)
{
    TDMMapa *mapa = ObtemDMMapa();
    const QString pdf =
        Imprime(mapa->RvSysMapa2, QStringLiteral("7501"), QString(),
                QStringLiteral("select 1.0 as qtde, '' as proun, '' as prodes, 1 as procod, '' as "
                               "proref, '' as estend where false"),
                QStringLiteral("vazio"));
    const QString texto = PdfProbe::Text(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("Endereçamento:")));
    EXPECT_TRUE(texto.contains(QStringLiteral("0 iten(s) do endereço - 0 volume(s)")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Qtde. de caixas:")));

    previas_ = 0;
    try {
        Imprime(mapa->RvSysMapa2, QStringLiteral("12;drop"), QString(),
                QString::fromLatin1(LinhasDuasEnderecos), QStringLiteral("invalida"));
        ADD_FAILURE() << "lista aceita";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("12;drop"))) << e.Message().toStdString();
    }
    EXPECT_EQ(previas_, 0);
}

// Lines past the page limit: the rule, the next page with its header and page number, the
// lines going on; the totals over both pages.
TEST_F(MapaGraficoTest, Mapa2QuebraDePagina)
{
    const QString pdf = Imprime(
        ObtemDMMapa()->RvSysMapa2, QStringLiteral("7501"), QString(),
        QStringLiteral("select 1.0 as qtde, 'UN' as proun, 'ITEM ' || g as prodes, g as procod, "
                       "'' as proref, case when g <= 40 then 'A-01' else 'B-02' end as estend "
                       "from generate_series(1, 80) g order by estend, g"),
        QStringLiteral("paginas"));
    ASSERT_EQ(PdfProbe::PageCount(pdf), 2);
    const QString segunda = PdfProbe::PageText(pdf, 2);
    EXPECT_TRUE(segunda.contains(QStringLiteral("Pagina: 0002")));
    EXPECT_TRUE(segunda.contains(QStringLiteral("MAPA DE SEPARAÇÃO - CARREGAMENTO: 7501")));
    EXPECT_TRUE(segunda.contains(QStringLiteral("ITEM 80")));
    EXPECT_TRUE(segunda.contains(QStringLiteral("80,00")));
    EXPECT_FALSE(PdfProbe::PageText(pdf, 1).contains(QStringLiteral("ITEM 80")));
}

} // namespace
