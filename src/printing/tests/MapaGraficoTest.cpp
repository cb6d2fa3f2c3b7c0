// The graphic separation maps of TDMMapa drawn into PDFs over a small fixture of the demo
// company: what each block shows, where the header stands, the lists read as integers and
// another company's loading of the same code kept apart.
#include "core/tests/FormsTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/printing/DMImpressao.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportCanvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ToolBar.h"
#include "printing/RegistroImpressao.h"
#include "printing/graphic/DMMapa.h"
#include "printing/tests/DadosDemoImpressao.h"
#include "printing/tests/PaginasGraficasTeste.h"
#include "registrations/DMVen.h"
#include "shell/RegistroTelas.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/SaidaTextoTeste.h"
#include "transport/loadings/FormCarNf.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using paginas_graficas::Palavra;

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
    "update car set carobs = 'CONFERIR LACRE' where carcod = 7501 and carempparcod = 1",
    // loading 7502: forty orders, assembled (its 'MT' history row), not mapped
    "insert into car (carcod, carempparcod, carsta, carveicod, carcadhorario) values (7502, 1, "
    "'MT', 1, timestamp '2026-12-14 07:30:00')",
    "insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi, carsobs) values (7502, "
    "1, 'MT', timestamp '2026-12-14 07:31:05', 'Carregamento montado.')",
    "insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvopnfcod, pvcliparcod, pvplpgcod, "
    "pvtccod, pvcarcod, pvcanal, pvcadhorario, pvvltotalatecar) select 1, g, 'MT', 'APROVADO', "
    "1, 30, 2, 2, 7502, 'TA', timestamp '2026-12-13 16:45:00', 10 from generate_series(750201, "
    "750240) g",
    // loading 7503, invoiced: two standing invoices (product 1 twice, product 2 without a brand)
    // and a cancelled one (product 3)
    "insert into car (carcod, carempparcod, carsta, carveicod, carcadhorario) values (7503, 1, "
    "'FT', 1, timestamp '2026-12-14 08:00:00')",
    "update pro set promarcascod = null where procod = 2",
    "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfvc, "
    "nfpesob, nfvol, nfpvcarcod) values (97531, 1, 30, 7531, '1', 'FT', 1, 100, 10, 1, 7503), "
    "(97532, 1, 30, 7532, '1', 'FT', 1, 100, 10, 1, 7503), (97533, 1, 30, 7533, '1', 'EX', 1, "
    "100, 10, 1, 7503)",
    "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiuveun, nfipuveun, nfiqtde, "
    "nfippcod) select v.nf, v.seq, v.pro, uvecod, uveun, uveun, v.q, 75012 from (values (97531, 1, "
    "1, "
    "3), (97531, 2, 2, 2), (97532, 1, 1, 1), (97533, 1, 3, 9)) v(nf, seq, pro, q) join uve_base "
    "on uveprocod = v.pro and uvetipo = 'P'",
};

// The product lines as the dispatcher's SELECTs give them, ordered by address, with the columns
// every map reads (the packaging of the map without groups, the order of the map by order).
const char *const LinhasDuasEnderecos =
    "select * from (values (2.4, 'CX', 'ARROZ TIPO 1', 1, 'AR1', 'A-01', 'CAIXA 12X1', 75011), "
    "(3.0, 'FD', 'FEIJAO', 2, '', 'A-01', 'FARDO 10X1', 75012), (1.0, 'UN', 'OLEO', 3, 'OL', "
    "'B-02', 'UNIDADE', 75011)) as v(qtde, proun, prodes, procod, proref, estend, embalagem, "
    "pvcod) order by estend, prodes";

// A map by address whose first address fills page 1: n lines of A-01, then one of B-02.
QString LinhasAteOFimDaPagina(int n)
{
    return QStringLiteral("select 1.0 as qtde, 'UN' as proun, 'ITEM ' || g as prodes, g as "
                          "procod, '' as proref, case when g <= %1 then 'A-01' else 'B-02' end "
                          "as estend from generate_series(1, %2) g order by estend, g")
        .arg(n)
        .arg(n + 1);
}

const char *const LinhasVazias =
    "select 1.0 as qtde, '' as proun, '' as prodes, 1 as procod, '' as proref, '' as estend, '' "
    "as embalagem, 0 as pvcod where false";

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

    // One line of advance of the map's font at that size, in centimetres.
    static double AlturaLinha(double tamanho)
    {
        return paginas_graficas::AlturaLinha(tamanho, TReportUnits::Centimetre);
    }

    static QString Golden(const QString &nome, int pagina)
    {
        return paginas_graficas::Golden(QStringLiteral("mapagrafico"), nome, pagina);
    }

    TRelogioServidorFixo relogio_{QDateTime(QDate(2026, 12, 15), QTime(8, 15, 42))};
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
    // the company on the line after the first rule, at 1.0 cm plus one line
    const PdfProbe::Word empresa = Palavra(pdf, 1, QStringLiteral("DISTRIBUIDORA"));
    EXPECT_NEAR(empresa.XMin, 0.9 * cm, tolerancia);
    EXPECT_NEAR(empresa.YMin, (1.0 + AlturaLinha(10)) * cm, tolerancia);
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
    const QString pdf = Imprime(mapa->RvSysMapa2, QStringLiteral("7501"), QString(),
                                QString::fromLatin1(LinhasVazias), QStringLiteral("vazio"));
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

// Each map against its golden pages, over the cases that change its layout.
TEST_F(MapaGraficoTest, PaginasComoAsGolden)
{
    TDMMapa *mapa = ObtemDMMapa();
    const QString linhas = QString::fromLatin1(LinhasDuasEnderecos);
    const struct
    {
        const char *Nome;
        TRvSystem *Sistema;
        const char *Carregamentos;
        const char *Pedidos;
        QString Linhas;
        bool Fracionado;
        int Paginas;
    } casos[] = {
        {"mapa2-carregamento", &mapa->RvSysMapa2, "7501", "", linhas, true, 1},
        // the address footer ends page 1; page 2: header, the next address heading, the line
        {"mapa2-quebra-endereco", &mapa->RvSysMapa2, "7501", "", LinhasAteOFimDaPagina(66), false,
         2},
        // a map of orders whose only order is cancelled: no route, the vehicle on the label's line
        {"mapa2-sem-rota", &mapa->RvSysMapa2, "", "75013", linhas, false, 1},
        {"mapa2-vazio", &mapa->RvSysMapa2, "7501", "", QString::fromLatin1(LinhasVazias), false, 1},
        {"mapa-sem-pedidos", &mapa->RvSysMapa, "7501", "", linhas, true, 1},
        {"mapa-com-pedidos", &mapa->RvSysMapa, "7501", "75011,75012", linhas, false, 1},
        {"mapa3-lista-longa", &mapa->RvSysMapa3, "7502", "", linhas, true, 1},
        {"mapa4-pedidos-alternados", &mapa->RvSysMapa4, "7501", "", linhas, true, 1},
        {"quintaro-observacao", &mapa->RvSysMapaQuintaro, "7501", "", linhas, true, 1},
        {"quintaro-montado", &mapa->RvSysMapaQuintaro, "7502", "", linhas, false, 1},
        {"quintaro-dois-carregamentos", &mapa->RvSysMapaQuintaro, "7501,7502", "", linhas, false,
         1},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        const QString nome = QString::fromLatin1(caso.Nome);
        Fracionado(caso.Fracionado);
        const QString pdf = Imprime(*caso.Sistema, QString::fromLatin1(caso.Carregamentos),
                                    QString::fromLatin1(caso.Pedidos), caso.Linhas, nome);
        ASSERT_EQ(PdfProbe::PageCount(pdf), caso.Paginas);
        for (int pagina = 1; pagina <= caso.Paginas; ++pagina) {
            const QString diferenca =
                PdfProbe::CompareWithGolden(pdf, pagina, Golden(nome, pagina));
            EXPECT_TRUE(diferenca.isEmpty()) << pagina << ": " << diferenca.toStdString();
        }
        PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("mapagrafico-") + nome);
    }
}

// An address change at the bottom of a page: the footer stays on page 1, page 2 starts with
// the header, then the heading of the next address and its line.
TEST_F(MapaGraficoTest, Mapa2EnderecoNoFimDaPagina)
{
    const QString pdf = Imprime(ObtemDMMapa()->RvSysMapa2, QStringLiteral("7501"), QString(),
                                LinhasAteOFimDaPagina(66), QStringLiteral("fim-da-pagina"));
    ASSERT_EQ(PdfProbe::PageCount(pdf), 2);
    EXPECT_TRUE(PdfProbe::PageText(pdf, 1).contains(
        QStringLiteral("66 iten(s) do endereço - 66 volume(s)")));
    const QString segunda = PdfProbe::PageText(pdf, 2);
    const qsizetype pagina = segunda.indexOf(QStringLiteral("Pagina: 0002"));
    const qsizetype endereco = segunda.indexOf(QStringLiteral("B-02"));
    const qsizetype linha = segunda.indexOf(QStringLiteral("ITEM 67"));
    EXPECT_GE(pagina, 0);
    EXPECT_LT(pagina, endereco);
    EXPECT_LT(endereco, linha);
    EXPECT_TRUE(segunda.contains(QStringLiteral("1 iten(s) do endereço - 1 volume(s)")));
}

// What each of the four other maps shows and leaves out.
TEST_F(MapaGraficoTest, VariantesDoMapa)
{
    TDMMapa *mapa = ObtemDMMapa();
    const struct
    {
        const char *Caso;
        TRvSystem *Sistema;
        const char *Carregamentos;
        const char *Pedidos;
        bool Fracionado;
        QStringList Presentes;
        QStringList Ausentes;
    } casos[] = {
        {"sem grupos",
         &mapa->RvSysMapa,
         "7501",
         "",
         true,
         {"Mapa de separacao - Carregamento: 7501", "Referência", "Embalagem", "CAIXA 12X1",
          "Qtde de Itens:", "0003"},
         {"Rota(s)", "Endereçamento", "Pedidos", "Refer?cia", "2,40", "Itens na carga"}},
        {"sem grupos com pedidos",
         &mapa->RvSysMapa,
         "7501",
         "75011,75012",
         false,
         {"Pedidos: 75011,75012", "Qtde de Itens:", "0003"},
         {"Obs pedido"}},
        {"por endereço",
         &mapa->RvSysMapa3,
         "7502",
         "",
         true,
         {"Mapa de separacao - Carregamento: 7502", "Endereçamento:", "Peso Bruto na carga:",
          "Pedidos constantes nessa carga", "750201, 750202", "2 iten(s) do endereço - 5,4"},
         {"Pedidos constantes nessa carga:", "Qtde Pedidos:", "Qtde Entregas:", "2,40", "750240",
          "Qtde. de caixas", "Ass. Estoquista"}},
        {"por pedido",
         &mapa->RvSysMapa4,
         "7501",
         "",
         true,
         {"Cliente:", "R.C.A.:", "Pedido:", "2,40", "1 iten(s) do pedido - 2,4 volume(s)",
          "1 iten(s) do pedido - 3 volume(s)", "Qtde Entregas:", "Obs pedido 75011 :CARGA FRAGIL"},
         {"Endereçamento:", "Qtde. de caixas"}},
        {"letras grandes",
         &mapa->RvSysMapaQuintaro,
         "7501",
         "",
         true,
         {"Emissao: 15/12/2026 08:15:42",
          "Montagem:", "Mapeamento:", "Observação:", "CONFERIR LACRE", "Referencia", "2,40"},
         {"14/12/2026"}},
        {"letras grandes montado",
         &mapa->RvSysMapaQuintaro,
         "7502",
         "",
         false,
         {"14/12/2026 07:31:05"},
         {"Observação:"}},
        {"letras grandes dois carregamentos",
         &mapa->RvSysMapaQuintaro,
         "7501,7502",
         "",
         false,
         {"Mapa de separacao - Carregamento: 7501,7502", "Montagem:"},
         {"14/12/2026", "CONFERIR LACRE"}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.Caso);
        Fracionado(caso.Fracionado);
        const QString texto = PdfProbe::Text(
            Imprime(*caso.Sistema, QString::fromLatin1(caso.Carregamentos),
                    QString::fromLatin1(caso.Pedidos), QString::fromLatin1(LinhasDuasEnderecos),
                    QStringLiteral("variante")));
        for (const QString &esperado : caso.Presentes)
            EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString();
        for (const QString &ausente : caso.Ausentes)
            EXPECT_FALSE(texto.contains(ausente)) << ausente.toStdString();
    }
    // the map by order: a heading at each change of order
    const QString porPedido = PdfProbe::Text(
        Imprime(mapa->RvSysMapa4, QStringLiteral("7501"), QString(),
                QString::fromLatin1(LinhasDuasEnderecos), QStringLiteral("por-pedido")));
    EXPECT_EQ(porPedido.count(QStringLiteral("Cliente:")), 3);
    EXPECT_EQ(porPedido.count(QStringLiteral("iten(s) do pedido")), 3);
}

// The header of the four other maps: at x 0.7 cm, the company's line at 0.3 cm plus one line.
TEST_F(MapaGraficoTest, PosicoesDasVariantes)
{
    TDMMapa *mapa = ObtemDMMapa();
    const double cm = 72 / 2.54;
    const double tolerancia = 0.5 * PdfProbe::PointsPerMm;
    const struct
    {
        const char *Nome;
        TRvSystem *Sistema;
        double Tamanho;
    } casos[] = {{"RvSysMapa", &mapa->RvSysMapa, 10},
                 {"RvSysMapa3", &mapa->RvSysMapa3, 10},
                 {"RvSysMapa4", &mapa->RvSysMapa4, 10},
                 {"RvSysMapaQuintaro", &mapa->RvSysMapaQuintaro, 12}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        const QString pdf = Imprime(*caso.Sistema, QStringLiteral("7501"), QString(),
                                    QString::fromLatin1(LinhasDuasEnderecos), QStringLiteral("v"));
        const PdfProbe::Word empresa = Palavra(pdf, 1, QStringLiteral("DISTRIBUIDORA"));
        EXPECT_NEAR(empresa.XMin, 0.7 * cm, tolerancia);
        EXPECT_NEAR(empresa.YMin, (0.3 + AlturaLinha(caso.Tamanho)) * cm, tolerancia);
        EXPECT_NEAR(Palavra(pdf, 1, QStringLiteral("Mapa")).XMin, 0.7 * cm, tolerancia);
        EXPECT_NEAR(Palavra(pdf, 1, QStringLiteral("Pagina:")).XMin, 17.8 * cm, tolerancia);
    }
}

// Every map: another company's loading of the same code adds nothing (its vehicle, orders,
// notes), and a loading list that is not made of codes raises before anything is shown.
TEST_F(MapaGraficoTest, OutraEmpresaEListaInvalida)
{
    TDMMapa *mapa = ObtemDMMapa();
    for (TRvSystem *sistema : {&mapa->RvSysMapa, &mapa->RvSysMapa2, &mapa->RvSysMapa3,
                               &mapa->RvSysMapa4, &mapa->RvSysMapaQuintaro}) {
        SCOPED_TRACE(sistema->OnPrint ? "mapa" : "");
        const QString texto = PdfProbe::Text(Imprime(*sistema, QStringLiteral("7501"), QString(),
                                                     QString::fromLatin1(LinhasDuasEnderecos),
                                                     QStringLiteral("empresas")));
        for (const char *ausente : {"UTILITARIO", "75031", "DA FILIAL"})
            EXPECT_FALSE(texto.contains(QString::fromLatin1(ausente))) << ausente;
        if (sistema != &mapa->RvSysMapa) {
            EXPECT_TRUE(texto.contains(QStringLiteral("TRUCK BAU 14T")));
        }

        previas_ = 0;
        EXPECT_THROW(Imprime(*sistema, QStringLiteral("12;drop"), QString(),
                             QString::fromLatin1(LinhasDuasEnderecos), QStringLiteral("lista")),
                     Exception);
        EXPECT_EQ(previas_, 0);
    }
}

// The invoice-loading screen with map layout 5: the map without groups over the standing
// invoice items of the loading (a product without a brand too), in the preview; nothing marked.
TEST_F(MapaGraficoTest, MapaDaTelaDeNotas)
{
    RegistrarTelasImpressao();
    Sessao.Login = LoginSuporte;
    ExecutaSQL(QStringLiteral("update conf set confmapcarlay = 5 where confempparcod = 1"));
    TFormCarNf *tela = nullptr;
    {
        TEscopoAberturaTela escopo(QStringLiteral("formcarnf"));
        tela = MostrarForm(FormCarNf);
    }
    ASSERT_NE(tela, nullptr);
    TQuery &car = *ObtemDMVen()->QueryCar;
    car.Close();
    car.Params().SetValues(VarArrayOf({7503, EmpresaDemo}));
    car.Open();
    ASSERT_TRUE(tela->tbImprimir->Enabled());
    pdf_ = pasta_.filePath(QStringLiteral("notas.pdf"));
    tela->tbImprimir->Click();
    delete tela;
    ExecutaSQL(QStringLiteral("update conf set confmapcarlay = 0 where confempparcod = 1"));

    ASSERT_EQ(previas_, 1);
    const QString texto = PdfProbe::Text(pdf_);
    EXPECT_TRUE(texto.contains(QStringLiteral("Mapa de separacao - Carregamento: 7503")));
    // two lines (the footer's count too), the cancelled invoice's product absent
    EXPECT_TRUE(texto.contains(QStringLiteral("0001")));
    EXPECT_TRUE(texto.contains(QStringLiteral("0002")));
    EXPECT_FALSE(texto.contains(QStringLiteral("0003")));
    EXPECT_EQ(CarregamentosMapa, QStringLiteral("7503"));
    EXPECT_TRUE(PedidosMapa.isEmpty());
    auto linhas = AbreConsultaSQL(SQLProdutosMapa);
    QStringList lidas;
    for (linhas->First(); !linhas->Eof(); linhas->Next())
        lidas << linhas->FieldByName(QStringLiteral("procod")).AsString() + QLatin1Char(':') +
                     linhas->FieldByName(QStringLiteral("qtde")).AsString();
    lidas.sort();
    EXPECT_EQ(lidas, (QStringList{QStringLiteral("1:4"), QStringLiteral("2:2")}));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select carsta || (select count(*) from cars where "
                                             "carscarcod = 7503) from car where carcod = 7503 "
                                             "and carempparcod = 1"))
                  .AsString(),
              QStringLiteral("FT0"));
    PdfProbe::SaveArtefact(pdf_, 1, QStringLiteral("mapagrafico-tela-notas"));
}

} // namespace
