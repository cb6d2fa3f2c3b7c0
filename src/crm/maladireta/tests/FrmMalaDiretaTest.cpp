// The direct-mail selection and its labels against PostgreSQL: the filters against hand-written
// statements, the label sheet's placement and paging on a recording canvas, and the screen as a
// user drives it (selection, refusals, the layout kept per company, the labels' PDF).
#include "core/tests/FormsTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/printing/FormExportaArq.h"
#include "crm/RegistroTelasCRM.h"
#include "crm/maladireta/ConsultaMalaDireta.h"
#include "crm/maladireta/FrmMalaDireta.h"
#include "crm/tests/ConsultaTestSupport.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportCanvas.h"
#include "platform/print/TReportDocument.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "printing/labels/FolhaEtiquetas.h"
#include "shell/MenuClassico.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/ImagemTela.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/SaidaTextoTeste.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// Clients: 20 (the sales fixture, São Paulo; delivery in Rio; born 05/03; seller 10; area 1,
// group 1, line of business 1; orders: a valid one of 100, then a newer valid one of 250, then a
// deleted one and a quote, both newer still; two performed visits and a pending one), 30
// "TRINTA" (Rio; delivery in São Paulo; born 20/03; seller 10, seller 11 as an alternative), 31
// "TRINTA E UM" (São Paulo; no delivery municipality; born 05/07; seller 11), 32 (no municipality
// at all). Last purchases all apart, 32 none.
class MalaDiretaTest : public FormsTest
{
protected:
    // The test framework runs this once for each suite. FrmMalaDiretaTest inherits it, so within
    // one process it runs a second time against a database that already holds these rows.
    static void SetUpTestSuite()
    {
        // The connection has to be open before the transaction control is given the database and
        // before the first query below.
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        // Client 31 is inserted by the list below and stands for the whole load: if it is there,
        // both the sales fixture and the inserts are skipped, which avoids duplicate keys. Rows
        // added to the list later do not reach a database that already has client 31.
        if (ExisteRegistroSQL(QStringLiteral("select 1 from par where parcod = 31")))
            return;
        // The sales fixture comes first because it brings client 20: the updates of par and cli
        // further down would otherwise change no row and raise no error.
        TFixtureVendas(dbvux()).Monta();
        // The values are chosen so that a wrong rule shows. The newest order of client 20 is the
        // quote of 777 and the largest is the deleted one of 999, so 250 comes out only when the
        // status is filtered and the date decides. PostgreSQL puts nulls first in a descending
        // sort, so the pending visit would win if it were not excluded.
        for (const char *sql : {
                 "insert into conf (confempparcod) values (1), (2) on conflict do nothing",
                 "insert into area_venda (av_codigo, av_descricao) values (1, 'NORTE')",
                 "insert into cliente_grupo (cg_codigo, cg_descricao, cg_sigla) values "
                 "(1, 'VAREJO', 'VR')",
                 "insert into ra (racod, rades) values (1, 'PECUARIA')",
                 "insert into par (parcod, pardes, parmuncod, parsit, parfan, parrua, parbai, "
                 "parcep) values (11, 'VENDEDOR DOIS', 3550308, 'A', null, null, null, null), "
                 "(30, 'TRINTA', 3304557, 'A', 'FANT TRINTA', 'RUA TRINTA', 'BAIRRO 30', "
                 "'20000-000'), (31, 'TRINTA E UM', 3550308, 'A', 'FANT 31', 'RUA 31', 'B31', "
                 "'01031-000'), (32, 'SEM MUNICIPIO', null, 'A', null, null, null, null)",
                 "insert into rca (rcaparcod, rcacrcod, rcausadebcred) values (11, 1, 'N')",
                 "update par set parfan = 'FANTASIA DO CLIENTE UM COM NOME LONGO', parrua = "
                 "'RUA A 100', parbai = 'CENTRO', parcep = '01000-000' where parcod = 20",
                 "update cli set clidnasc = date '1980-03-05', cliducomp = date '2026-03-10', "
                 "cli_av_codigo = 1, cli_cg_codigo = 1, cliracod = 1, climuncodent = 3304557 "
                 "where cliparcod = 20",
                 "insert into cli (cliparcod, clilpcod, cliloccod, clircaparcod, clicontricms, "
                 "cli_plano_pagamento, clitccod, clipz, clibloq, cli_usa_juros_desc, "
                 "cli_pv_desc, clidnasc, cliducomp, climuncodent) select c, 1, l, r, 'S', 1, 1, "
                 "60, 'N', 'N', 0, n, d, m from (values "
                 "(30, 1, 10, date '1975-03-20', date '2026-01-15', 3550308), "
                 "(31, null, 11, date '1990-07-05', date '2025-12-01', null::integer), "
                 "(32, null, 10, null, null, null)) as x(c, l, r, n, d, m)",
                 "insert into clirca (clircacliparcod, clircarcaparcod) values (30, 11)",
                 "insert into pv (pvempparcod, pvcod, pvcliparcod, pvsta, pvvt, pvdlanc) values "
                 "(1, 900, 20, 'FT', 100, '2026-03-01 10:00'), "
                 "(1, 901, 20, 'AA', 250, '2026-03-03 10:00'), "
                 "(1, 902, 20, 'EX', 999, '2026-03-05 10:00'), "
                 "(1, 903, 20, 'NC', 777, '2026-03-09 10:00')",
                 "insert into visitas (visitas_cliparcod, visitas_data_realizacao, visitas_obs) "
                 "values (20, '2026-02-01 10:00', 'ANTIGA'), (20, '2026-02-20 10:00', 'ULTIMA'), "
                 "(20, null, 'PENDENTE')",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // The base set-up runs first and the seller's session is opened on top of it; the derived
    // screen fixture calls this method before it registers its screens.
    void SetUp() override
    {
        FormsTest::SetUp();
        SessaoVendedorFixture();
        f = TFiltrosMalaDireta();
    }

    static QString Coluna(TQuery &q, const char *coluna) { return ColunaSelecao(q, coluna); }

    // Builds the statement from f, runs it and returns the client codes as one text in the order
    // of the rows, so a comparison checks the sort as well as the selection.
    QString Selecionados()
    {
        TSQLParametrizado sql;
        TConsultaMalaDireta::MontaSQL(f, sql);
        return Coluna(*AbreSelecao(sql), "cliparcod");
    }

    // Runs the hand-written statement and returns its first column in the same form as
    // Selecionados, so the two texts can be compared directly.
    static QString Esperado(const char *sql) { return PrimeiraColunaSQL(sql); }

    TFiltrosMalaDireta f;
};

// Each filter selects what the hand-written statement beside it does, in its order.
TEST_F(MalaDiretaTest, FiltrosContraSQLEscritoAMao)
{
    // The expected side is SQL run on the same data, not a list of codes, so most cases follow the
    // data when clients are added. The cases with a literal, such as "select 31", have to be
    // adjusted by hand.
    struct Caso
    {
        const char *nome;
        std::function<void(TFiltrosMalaDireta &)> ajuste;
        const char *esperado;
    };
    // Client 32 has no registered municipality and drops out of the join with mun. Some expected
    // statements omit that join because their own condition already excludes client 32, whose
    // birthday, last purchase and delivery municipality are null.
    const Caso casos[] = {
        {"sem filtro: quem tem município de cadastro", [](TFiltrosMalaDireta &) {},
         "select cliparcod from cli join par on parcod = cliparcod join mun on muncod = "
         "parmuncod order by cliparcod"},
        {"Decre. por Data Ult. Compra",
         [](TFiltrosMalaDireta &x) {
             // Descending by last purchase gives 20 (10/03/2026), 30 (15/01/2026), 31
             // (01/12/2025); if Decrescente were ignored the result would be 31 30 20.
             x.Ordem = 2;
             x.Decrescente = true;
         },
         "select cliparcod from cli join par on parcod = cliparcod join mun on muncod = "
         "parmuncod order by cliducomp desc"},
        {"Razão crescente", [](TFiltrosMalaDireta &x) { x.Ordem = 1; },
         "select cliparcod from cli join par on parcod = cliparcod join mun on muncod = "
         "parmuncod order by pardes"},
        {"mês sem dia: todos os nascidos no mês", [](TFiltrosMalaDireta &x) { x.Mes = 3; },
         "select cliparcod from cli join par on parcod = cliparcod join mun on muncod = "
         "parmuncod where extract(month from clidnasc) = 3 order by 1"},
        {"o mês em branco não filtra", [](TFiltrosMalaDireta &x) { x.Mes = 0; },
         "select cliparcod from cli join par on parcod = cliparcod join mun on muncod = "
         "parmuncod order by 1"},
        {"dia sem mês", [](TFiltrosMalaDireta &x) { x.Dia = QStringLiteral(" 5 "); },
         "select cliparcod from cli where extract(day from clidnasc) = 5 order by 1"},
        {"dia e mês",
         [](TFiltrosMalaDireta &x) {
             // Day 5 alone matches clients 20 (05/03) and 31 (05/07); adding month 7 leaves 31,
             // which shows that the two conditions are combined with "and".
             x.Dia = QStringLiteral("5");
             x.Mes = 7;
         },
         "select 31"},
        {"Endereço de Entrega com UF: o município de entrega",
         [](TFiltrosMalaDireta &x) {
             // Client 20 is registered in São Paulo and delivered to in Rio, client 30 the
             // reverse. The delivery address therefore gives 20, where the registered one would
             // give 30.
             x.EnderecoEntrega = true;
             // Typed in lower case on purpose: the expected statement compares with 'RJ', so the
             // filter has to match whatever the case typed.
             x.UF = QStringLiteral("rj");
         },
         "select cliparcod from cli join mun on muncod = climuncodent where munufsigla = 'RJ' "
         "order by 1"},
        {"vendedor alternativo pelo clirca",
         [](TFiltrosMalaDireta &x) { x.VendedorAlternativo = QStringLiteral("11"); },
         "select clircacliparcod from clirca where clircarcaparcod = 11 order by 1"},
        {"vendedor principal", [](TFiltrosMalaDireta &x) { x.Vendedor = QStringLiteral("11"); },
         "select cliparcod from cli where clircaparcod = 11 order by 1"},
        {"área, grupo e ramo",
         [](TFiltrosMalaDireta &x) {
             // The three codes are set together and client 20 carries all of them, so one case
             // covers the three conditions and their combination.
             x.AreaVenda = QStringLiteral("1");
             x.Grupo = QStringLiteral("1");
             x.RamoAtividade = QStringLiteral("1");
         },
         "select 20"},
        {"localidade", [](TFiltrosMalaDireta &x) { x.Localidade = QStringLiteral("1"); },
         "select cliparcod from cli join par on parcod = cliparcod join mun on muncod = "
         "parmuncod where cliloccod = 1 order by 1"},
        {"município e cliente",
         [](TFiltrosMalaDireta &x) {
             // Without EnderecoEntrega the municipality is the registered one, so Rio means client
             // 30, although client 20 has its deliveries there.
             x.Municipio = QStringLiteral("3304557");
             x.Cliente = QStringLiteral("30");
         },
         "select 30"},
        {"período da última compra",
         [](TFiltrosMalaDireta &x) {
             // The two dates count only once QualquerData is off.
             x.QualquerData = false;
             x.CompraInicial = QDate(2026, 1, 1);
             // The end is exactly client 20's last purchase, so the upper limit has to be
             // inclusive. Clients 20 and 30 are selected, and 31, of 01/12/2025, falls before the
             // start.
             x.CompraFinal = QDate(2026, 3, 10);
         },
         "select cliparcod from cli where cliducomp between '2026-01-01' and '2026-03-10' "
         "order by 1"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Starts again from the default filters, otherwise the settings of one case would carry
        // over to the next.
        f = TFiltrosMalaDireta();
        c.ajuste(f);
        EXPECT_EQ(Selecionados(), Esperado(c.esperado));
    }
}

// The columns of a client: the newest valid order's value (not the deleted order nor the quote),
// the last performed visit's note, the seller's and the area's names, the delivery municipality
// with "Endereço de Entrega".
TEST_F(MalaDiretaTest, ColunasDoCliente)
{
    f.Cliente = QStringLiteral("20");
    f.EnderecoEntrega = true;
    TSQLParametrizado sql;
    TConsultaMalaDireta::MontaSQL(f, sql);
    auto q = AbreSelecao(sql);
    // Client 20 has four orders and three visits, so a plain join to either table would repeat the
    // client. One row shows that the statement picks a single order and a single visit, and the
    // reads below depend on that row.
    ASSERT_EQ(q->RecordCount(), 1);
    const auto valor = [&q](const char *campo) {
        return q->FieldByName(QString::fromLatin1(campo)).AsString();
    };
    // Compared first with a hand-written query for the newest valid order, then with the literal
    // 250, so an error made in both statements would still be noticed.
    EXPECT_EQ(q->FieldByName(QStringLiteral("valor")).AsFloat(),
              RetornaValorSQL(QStringLiteral("select pvvt from pv where pvcliparcod = 20 and "
                                             "pvsta not in ('EX','NC','RJ','RE') order by "
                                             "pvdlanc desc limit 1"))
                  .AsFloat());
    EXPECT_EQ(valor("valor"), QStringLiteral("250"));
    EXPECT_EQ(valor("visitas_obs"), QStringLiteral("ULTIMA"));
    EXPECT_EQ(valor("vendedor"), QStringLiteral("VENDEDOR UM"));
    EXPECT_EQ(valor("area_venda_des"), QStringLiteral("NORTE"));
    // The delivery address was asked for, so the name and state must be those of 3304557 and not
    // of São Paulo, where client 20 is registered.
    EXPECT_EQ(valor("mundes") + u'-' + valor("munufsigla"),
              RetornaValorSQL(QStringLiteral("select mundes || '-' || munufsigla from mun where "
                                             "muncod = 3304557"))
                  .AsString());
    // In Qt a null QString equals an empty one, so this accepts either form of a missing phone.
    EXPECT_EQ(valor("parfone"), QString());
}

// A day that is not a number from 1 to 31, a quote included, or a code that is not a number,
// is refused before anything is read.
TEST_F(MalaDiretaTest, DiaECodigoInvalidosRecusados)
{
    // 0 and 32 lie just outside the range 1 to 31; the others are not plain numbers or are
    // negative.
    for (const char *dia : {"5'", "32", "0", "x", "-1"}) {
        SCOPED_TRACE(dia);
        f = TFiltrosMalaDireta();
        f.Dia = QString::fromLatin1(dia);
        TSQLParametrizado sql;
        // The exception is caught by hand because its message is checked too. If MontaSQL returns
        // normally, ADD_FAILURE marks the case as failed and the loop goes on.
        try {
            TConsultaMalaDireta::MontaSQL(f, sql);
            ADD_FAILURE() << "aceito";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Informe um dia válido."));
        }
    }
    f = TFiltrosMalaDireta();
    // Begins with a valid seller code, so a conversion that stopped at the first non-digit would
    // accept it; the whole text has to be a number.
    f.Vendedor = QStringLiteral("10 or 1=1");
    TSQLParametrizado sql;
    EXPECT_THROW(TConsultaMalaDireta::MontaSQL(f, sql), Exception);
}

// The sheet routine on a recording canvas: a 3 x 10 sheet in centimetres.
class FolhaEtiquetasTest : public ::testing::Test
{
protected:
    // The measures are in centimetres and stay the same for all the tests of this fixture; only
    // rows and columns vary. A label's text begins at 0.5 + 0.3 = 0.8 cm across and 1.2 + 0.2 =
    // 1.4 cm down from the corner of its cell.
    static TGeometriaEtiqueta Geometria(int linhas, int colunas)
    {
        TGeometriaEtiqueta g;
        g.Pagina = QStringLiteral("A4");
        g.Fonte = QStringLiteral("Arial");
        g.MargemSuperior = 1.2;
        g.MargemEsquerda = 0.5;
        g.Largura = 7;
        g.Altura = 2.5;
        g.MargemSuperiorEtiqueta = 0.2;
        g.MargemEsquerdaEtiqueta = 0.3;
        g.Caracteres = 12;
        g.Linhas = linhas;
        g.Colunas = colunas;
        return g;
    }
    static TReportCanvas Canvas()
    {
        TReportCanvas canvas;
        // The unit has to match the geometry, which is in centimetres; the recorded rectangles are
        // in millimetres, hence the factor of ten in the expected values.
        canvas.SetUnits(TReportUnits::Centimetre);
        return canvas;
    }
};

TEST_F(FolhaEtiquetasTest, InicioNaLinha2Coluna3)
{
    TReportCanvas canvas = Canvas();
    // Positions in code count from zero, row first: {1, 2} is the second row and third column, the
    // last label of that row.
    TFolhaEtiquetas folha(canvas, Geometria(10, 3), {1, 2});
    folha.Imprime({QStringLiteral("PRIMEIRA"), QStringLiteral("NOME MUITO MAIS LONGO QUE A "
                                                              "ETIQUETA")});
    folha.Imprime({QStringLiteral("SEGUNDA")});
    const TReportPage &pagina = canvas.Document().Page(0);
    // Two lines of the first label and one of the second; the five labels skipped before the start
    // leave nothing on the page.
    ASSERT_EQ(pagina.size(), 3);
    // x = 2·7 + 0.5 + 0.3, y = 1·2.5 + 1.2 + 0.2 (the recording is in millimetres).
    EXPECT_NEAR(pagina[0].rect.x(), 148, 1e-6);
    EXPECT_NEAR(pagina[0].rect.y(), 39, 1e-6);
    // Lines within a label are one line height apart. LineHeight is in the canvas unit and has to
    // be converted before it is added to 39 mm.
    EXPECT_NEAR(pagina[1].rect.y(), 39 + canvas.ToMm(canvas.LineHeight()), 1e-6);
    EXPECT_EQ(pagina[1].text, QStringLiteral("NOME MUITO M")); // cut to 12 characters
    EXPECT_EQ(pagina[0].font.pointSizeF(), 10);
    // The second label starts the next row.
    EXPECT_NEAR(pagina[2].rect.x(), 8, 1e-6);
    // Row index 2 gives 2·2.5 + 1.2 + 0.2 = 6.4 cm, and column 0 gives 0.5 + 0.3 = 0.8 cm across.
    EXPECT_NEAR(pagina[2].rect.y(), 64, 1e-6);
    // The second label took {2, 0}, so the next free one is its neighbour on the right.
    EXPECT_EQ(folha.Proxima(), (TPosicaoEtiqueta{2, 1}));
}

// Pages: 31 labels on 3 x 10 take two pages, 30 one (no empty page after a full sheet), a 1 x 1
// sheet one label a page, always in the same place.
TEST_F(FolhaEtiquetasTest, Paginas)
{
    struct Caso
    {
        int linhas, colunas, etiquetas, paginas;
        TPosicaoEtiqueta proxima;
    };
    // With 31 labels the last one takes {0, 0} of page two and leaves {0, 1} free. With 30 the
    // next position is already {0, 0} while the count is still one page, so the page break has to
    // wait until another label is printed.
    for (const Caso &c :
         {Caso{10, 3, 31, 2, {0, 1}}, Caso{10, 3, 30, 1, {0, 0}}, Caso{1, 1, 3, 3, {0, 0}}}) {
        SCOPED_TRACE(c.etiquetas);
        TReportCanvas canvas = Canvas();
        TFolhaEtiquetas folha(canvas, Geometria(c.linhas, c.colunas));
        for (int i = 0; i < c.etiquetas; ++i)
            folha.Imprime({QString::number(i)});
        EXPECT_EQ(canvas.PageCount(), c.paginas);
        EXPECT_EQ(folha.Proxima(), c.proxima);
        // Catches a blank page anywhere in the document, which the page count alone would not tell
        // apart from a printed one.
        for (int p = 0; p < canvas.PageCount(); ++p)
            EXPECT_FALSE(canvas.Document().Page(p).isEmpty());
        // On the 1 x 1 sheet the last label, on page three, must still start at 8 mm: moving to a
        // new page resets the column.
        const TReportItem &ultimo = canvas.Document().Page(canvas.PageCount() - 1).last();
        if (c.linhas == 1) {
            EXPECT_NEAR(ultimo.rect.x(), 8, 1e-6);
        }
    }
    // No rows or columns: nothing drawn.
    TReportCanvas canvas = Canvas();
    // With no columns there is no cell to place a label in, so Imprime must return without
    // drawing; page 0 exists in the recording even then.
    TFolhaEtiquetas folha(canvas, Geometria(10, 0));
    folha.Imprime({QStringLiteral("X")});
    EXPECT_TRUE(canvas.Document().Page(0).isEmpty());
}

// The screen as the user drives it.
class FrmMalaDiretaTest : public MalaDiretaTest
{
protected:
    // The rows come from the base set-up; the screen registry is emptied and filled again so that
    // the classic menu finds the CRM screens.
    void SetUp() override
    {
        MalaDiretaTest::SetUp();
        LimpaRegistroTelas();
        RegistrarTelasCRM();
        // Cleared for all companies, so that a layout stored by a print is told apart from one
        // that was there before.
        ExecutaSQL(QStringLiteral("update conf set conflay_etiq_maladireta = null"));
        ExecutaSQL(QStringLiteral("delete from confgetiq"));
        // Layout 1 is the usable one, with the measures of the sheet tests but 20 characters a
        // line. Layout 2 has zero columns and serves the refusals. Layout 3 serves as the value of
        // another company.
        ExecutaSQL(QStringLiteral(
            "insert into confgetiq (confgetiqid, confgetiqdes, confgetiqpag, confgetiqfonte, "
            "confgetiqms, confgetiqme, confgetiqew, confgetiqeh, confgetiqems, confgetiqeme, "
            "confgetiqeql, confgetiqecar, confgetiqle, confgetiqce) values "
            "(1, 'PIMACO 3 X 10', 'A4', 'Arial', 1.2, 0.5, 7, 2.5, 0.2, 0.3, 5, 20, 10, 3), "
            "(2, 'SEM COLUNAS', 'A4', 'Arial', 1, 1, 7, 2.5, 0, 0, 5, 20, 10, 0), "
            "(3, 'OUTRA', 'A4', 'Arial', 1, 1, 7, 2.5, 0, 0, 5, 20, 10, 3)"));
    }

    void TearDown() override
    {
        // FrmMalaDireta is a QPointer and becomes null when the form is destroyed, so a test that
        // has already closed its screen causes no second delete.
        if (FrmMalaDireta)
            delete FrmMalaDireta.data();
        // Deletions put off with deleteLater are carried out here, before the list of open forms
        // and the registry are emptied.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LiberaListaForms(ListaFormsAbertos);
        LimpaRegistroTelas();
        MalaDiretaTest::TearDown();
    }

    // Opens the screen through its classic menu item, as a user would, so the registration is
    // exercised along with the form.
    TFrmMalaDireta &AbreTela()
    {
        EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("commaladireta")),
                  TResultadoAbertura::Aberta);
        // The method returns a reference, so a fatal assertion, which needs a void function,
        // cannot be used; the exception ends the test before a null pointer is followed.
        if (!FrmMalaDireta)
            throw std::runtime_error("tela não aberta");
        // Qt gives keyboard focus to widgets of the active window, which the steps that type in an
        // edit and leave it rely on.
        QApplication::setActiveWindow(FrmMalaDireta);
        return *FrmMalaDireta;
    }

    // Every preview the labels open is kept.
    void GuardaPrevia(TFrmMalaDireta &t)
    {
        // Replaces the preview window, so printing does not wait for a user. Every call raises the
        // count and overwrites documento, which therefore holds the latest print. The lambda keeps
        // this fixture's address, so the form must not outlive it.
        t.RvSysEtiq.ShowPreview = [this](const TReportDocument &d) {
            ++previas;
            documento = d;
        };
    }

    // The company's layout; 0 for none.
    static int LayoutDa(int empresa)
    {
        return RetornaValorSQL(QStringLiteral("select coalesce(conflay_etiq_maladireta, 0) from "
                                              "conf where confempparcod=:0"),
                               Variant(empresa))
            .AsInteger();
    }

    int previas = 0;
    TReportDocument documento;
};

// Clients selected and labels previewed from "Linha" 1, "Coluna" 2: the first label blank, the
// texts of each client's label, the edits on the next free label; the layout stored for the
// current company only; the page against its golden picture.
TEST_F(FrmMalaDiretaTest, SelecionaEImprimeEtiquetas)
{
    // Company 2 gets a different layout beforehand, so a store that forgot the company condition
    // would show as 1 instead of 3.
    ExecutaSQL(QStringLiteral("update conf set conflay_etiq_maladireta = 3 where "
                              "confempparcod = 2"));
    const QString MunicipioSP =
        RetornaValorSQL(QStringLiteral("select mundes from mun where muncod = 3550308")).AsString();
    TFrmMalaDireta &t = AbreTela();
    EXPECT_EQ(t.Caption().left(11), QStringLiteral("Mala Direta"));
    EXPECT_TRUE(t.EditLayEtiqCod->Text().isEmpty());
    GuardaPrevia(t);
    t.ComboOrdem->SetItemIndex(1); // "Razão"
    Clica(t.ToolButton1);
    ASSERT_TRUE(t.QMala->Active());
    // Client 32 is missing because it has no municipality, so three labels will be printed.
    EXPECT_EQ(Coluna(*t.QMala, "cliparcod"), QStringLiteral("20 30 31"));

    t.EditLayEtiqCod->SetText(QStringLiteral("1"));
    // "Linha" stays at 1. The edits count from one while the sheet counts from zero, so this start
    // is {0, 1} there.
    t.EditColuna->SetText(QStringLiteral("2"));
    Clica(t.tbNovo);
    ASSERT_EQ(previas, 1);
    EXPECT_EQ(LayoutDa(1), 1);
    EXPECT_EQ(LayoutDa(2), 3);
    // Labels on (1, 2), (1, 3) and (2, 1): the next free one is (2, 2).
    EXPECT_EQ(t.EditLinha->Text(), QStringLiteral("2"));
    EXPECT_EQ(t.EditColuna->Text(), QStringLiteral("2"));

    ASSERT_EQ(documento.PageCount(), 1);
    const TReportPage &pagina = documento.Page(0);
    // Three labels of five lines each; the skipped first label adds no items.
    ASSERT_EQ(pagina.size(), 15);
    EXPECT_NEAR(pagina[0].rect.x(), 78, 1e-6); // 1·7 + 0.5 + 0.3 cm
    EXPECT_NEAR(pagina[0].rect.y(), 14, 1e-6); // 1.2 + 0.2 cm
    // The texts are trimmed because a cut can end in a space: "FANTASIA DO CLIENTE UM..." cut at
    // 20 characters keeps the blank after CLIENTE, and trimming leaves 19.
    QStringList primeira;
    for (int i = 0; i < 5; ++i)
        primeira << pagina[i].text.trimmed();
    EXPECT_EQ(primeira, (QStringList{QStringLiteral("CLIENTE UM"),
                                     QStringLiteral("FANTASIA DO CLIENTE"), // cut at 20
                                     QStringLiteral("RUA A 100"), QStringLiteral("CENTRO"),
                                     (MunicipioSP + QStringLiteral("-SP 01000-000")).left(20)}));
    // Checked on the untrimmed text, to show that the cut is at exactly 20 characters.
    EXPECT_EQ(pagina[1].text.size(), 20);

    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString pdf = pasta.filePath(QStringLiteral("mala-direta.pdf"));
    documento.SaveToPdf(pdf);
    EXPECT_TRUE(PdfProbe::Text(pdf).contains(QStringLiteral("TRINTA E UM")));
    // The comparison returns a description of the difference, empty when the page matches its
    // picture.
    const QString diferenca = PdfProbe::CompareWithGolden(
        pdf, 1,
        CaminhoNoCheckout(
            QStringLiteral("src/crm/maladireta/tests/dados/mala-direta-etiquetas.png")));
    EXPECT_TRUE(diferenca.isEmpty()) << diferenca.toStdString();
    // Reached even when the comparison fails, since EXPECT does not stop the test, so the page can
    // be looked at afterwards.
    PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("mala-direta-etiquetas"));
    GuardaImagemTela(t, QStringLiteral("mala-direta"));

    // A second print goes on from the free label, and the screen reopened shows the layout.
    Clica(t.tbNovo);
    EXPECT_EQ(previas, 2);
    // The same three clients now take (2, 2), (2, 3) and (3, 1), which leaves (3, 2) free.
    EXPECT_EQ(t.EditLinha->Text(), QStringLiteral("3"));
    EXPECT_EQ(t.EditColuna->Text(), QStringLiteral("2"));
    EXPECT_NEAR(documento.Page(0).first().rect.x(), 78, 1e-6);
    // The first label of this print is in row 2: 2.5 + 1.2 + 0.2 = 3.9 cm.
    EXPECT_NEAR(documento.Page(0).first().rect.y(), 39, 1e-6);
    t.Close();
    // Carries out the pending deletion of the closed form, so t must not be used after this. What
    // t2 shows then comes from the stored conf row and not from the old edits.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TFrmMalaDireta &t2 = AbreTela();
    EXPECT_EQ(t2.EditLayEtiqCod->Text(), QStringLiteral("1"));
    EXPECT_EQ(t2.EditLayEtiqDes->Text(), QStringLiteral("PIMACO 3 X 10"));
}

// A layout that is not a number, has no row or no columns, refused with our text: nothing
// drawn, nothing stored. A quote typed as the day: our text, nothing selected.
TEST_F(FrmMalaDiretaTest, RecusasSemEfeito)
{
    TFrmMalaDireta &t = AbreTela();
    GuardaPrevia(t);
    t.Edit1->SetText(QStringLiteral("5'"));
    // The answer is queued before the click because the message is modal and appears while the
    // click is still being handled.
    RespondeMensagemContendo(dialogs, QStringLiteral("Informe um dia válido."));
    Clica(t.ToolButton1);
    EXPECT_FALSE(t.QMala->Active());
    // The list is now selected properly, so the refusals below are due to the layout and not to an
    // empty list.
    t.Edit1->SetText(QString());
    Clica(t.ToolButton1);
    ASSERT_FALSE(t.QMala->IsEmpty());
    // Four ways to be invalid: not a number, a row with zero columns, a code without a row, and
    // nothing typed.
    for (const char *layout : {"abc", "2", "99", ""}) {
        SCOPED_TRACE(layout);
        t.EditLayEtiqCod->SetText(QString::fromLatin1(layout));
        RespondeMensagemContendo(dialogs, QStringLiteral("Informe um layout de etiqueta válido."));
        Clica(t.tbNovo);
        EXPECT_EQ(previas, 0);
        EXPECT_EQ(LayoutDa(1), 0);
        EXPECT_EQ(t.EditLinha->Text(), QStringLiteral("1"));
    }
    // A start beyond the sheet.
    t.EditLayEtiqCod->SetText(QStringLiteral("1"));
    // Layout 1 is valid but has three columns, so column 4 does not exist on the sheet.
    t.EditColuna->SetText(QStringLiteral("4"));
    RespondeMensagemContendo(dialogs, QStringLiteral("Informe uma posição de etiqueta válida."));
    Clica(t.tbNovo);
    EXPECT_EQ(previas, 0);
    // The layout itself was acceptable, yet it is not stored: the start position has to be checked
    // before the conf row is written.
    EXPECT_EQ(LayoutDa(1), 0);
}

// "Exportar": nothing selected is said; a list goes to the Desktop as "MalaDireta " and the
// server's date and time.
TEST_F(FrmMalaDiretaTest, ExportaParaAAreaDeTrabalho)
{
    // Declared before the screen is opened and kept to the end of the test, because the export
    // writes into this folder and the files are listed from it.
    TAreaDeTrabalhoTeste desktop;
    TAbridorGravado abridor;
    TFrmMalaDireta &t = AbreTela();
    RespondeMensagemContendo(dialogs, QStringLiteral("Não há o que ser Exportado!"));
    Clica(t.ToolButton4);
    Clica(t.ToolButton1);
    // Both answers are queued before the second click on "Exportar": first the choice in the
    // export form, then the message naming the file. The cast to a reference throws if another
    // kind of form appears.
    dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
        auto &e = dynamic_cast<TFormExportaArq &>(form);
        e.RadioGroup1->SetItemIndex(0);
        e.bbSelAb->Click();
        return mrNone;
    });
    RespondeMensagemContendo(dialogs, QStringLiteral("Arquivo gerado: "));
    Clica(t.ToolButton4);
    const QStringList arquivos = QDir(desktop.Pasta()).entryList(QDir::Files);
    ASSERT_EQ(arquivos.size(), 1);
    const QString nome = arquivos.first();
    EXPECT_TRUE(nome.startsWith(QStringLiteral("MalaDireta "))) << nome.toStdString();
    // "MalaDireta " is 11 characters long, and chopped(5) removes a dot and a four-letter
    // extension; what remains must read in full as a date and time.
    EXPECT_TRUE(QDateTime::fromString(nome.mid(11).chopped(5), QStringLiteral("dd-MM-yyyy hhmmss"))
                    .isValid())
        << nome.toStdString();
}

// The lookups as the user leaves each code edit: the description of the code typed; the
// municipality's listing narrowed by the state typed. "+" opens the layout registration modally.
TEST_F(FrmMalaDiretaTest, LookupsECadastroDeLayout)
{
    TFrmMalaDireta &t = AbreTela();
    struct Caso
    {
        TEdit *codigo, *descricao;
        const char *texto;
        const char *esperado;
    };
    // The two seller edits get different codes, 11 and 10, so a description written to the wrong
    // one of the pair would be noticed.
    const Caso casos[] = {
        {t.EditFRCACod, t.EditFRCADes, "11", "VENDEDOR DOIS"},
        {t.EditFRCAExtCod, t.EditFRCAExtDes, "10", "VENDEDOR UM"},
        {t.EditFAVCod, t.EditFAVDes, "1", "NORTE"},
        {t.EditFCGCod, t.EditFCGDes, "1", "VAREJO"},
        {t.EditFCliCod, t.EditFCliDes, "30", "TRINTA"},
        {t.EditFLocCod, t.EditFLocDes, "1", "CENTRO"},
        {t.EditFRACod, t.EditFRADes, "1", "PECUARIA"},
        {t.EditLayEtiqCod, t.EditLayEtiqDes, "1", "PIMACO 3 X 10"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.esperado);
        // The lookup runs when the edit loses focus, so setting the text alone would leave the
        // description unfilled.
        TypeAndLeave(c.codigo, QString::fromLatin1(c.texto));
        EXPECT_EQ(c.descricao->Text(), QString::fromLatin1(c.esperado));
    }
    QString sql;
    t.EditFUF->SetText(QStringLiteral("rj"));
    // Called directly, without opening the listing: the sender tells which lookup is meant, and
    // the statement comes back in sql.
    t.RetornaSQL(t.bbFMun, 2, sql);
    EXPECT_TRUE(sql.contains(QStringLiteral(" and munufsigla='RJ' order by mundes")))
        << sql.toStdString();
    t.EditFUF->SetText(QStringLiteral("'"));
    // sql still holds the statement for RJ, so the check below also fails if this call leaves it
    // untouched. A state that is only a quote is left out of the condition instead of being put
    // into the text.
    t.RetornaSQL(t.bbFMun, 2, sql);
    EXPECT_FALSE(sql.contains(QStringLiteral("munufsigla="))) << sql.toStdString();

    int cadastros = 0;
    // Queued before the click, since the registration form is modal; the counter shows that it
    // opened exactly once, and cancelling closes it without saving.
    dialogs.AnswerForm(QStringLiteral("TFrmConfGEtiq"), [&cadastros](TForm &) {
        ++cadastros;
        return mrCancel;
    });
    t.bbNovoLay->Click();
    EXPECT_EQ(cadastros, 1);
}

} // namespace
