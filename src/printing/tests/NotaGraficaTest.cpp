// The own-form invoices of the graphic print module over a small fixture of the demo company:
// the pages of codes 39, 41 and 42 against their golden pictures, the positions of the header
// and the item titles, the blocks that come and go with the data, the print state written by
// 41 and 42 through the invoice print dispatcher, and the maps not in this version.
#include "core/tests/FormsTestSupport.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TFormPreview.h"
#include "platform/print/TReportCanvas.h"
#include "platform/rtl/Exceptions.h"
#include "printing/RegistroImpressao.h"
#include "printing/graphic/DMMapa.h"
#include "printing/invoice_layouts/ImprimeNotasFiscais.h"
#include "printing/invoice_layouts/RegistroLayoutsNota.h"
#include "printing/tests/DadosDemoImpressao.h"
#include "printing/tests/PaginasGraficasTeste.h"
#include "shell/Inicializacao.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/DemoTestSupport.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using paginas_graficas::Palavra;

// Layouts 39, 41 and 42 on operations of their own; invoices 8101 … 8121.
const char *const DadosNotaGrafica[] = {
    "insert into lay (laycod, laydes) values (39, 'NOTA PROPRIA'), (41, 'NOTA PROPRIA 41'), "
    "(42, 'NOTA PROPRIA 42')",
    "insert into el (elempparcod, ellaycod, elserie, elimp) values (1, 39, '1', 'IMPRESSORA NF'), "
    "(1, 41, '1', 'IMPRESSORA NF'), (1, 42, '1', 'IMPRESSORA NF')",
    "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp) values "
    "(9839, 'VENDA PROPRIA', 'S', 'VE', 'C', 'A', 'NF'), (9841, 'VENDA GALMERON', 'S', 'VE', "
    "'GC', 'A', 'NF'), (9842, 'VENDA SARVINEL', 'S', 'VE', 'X', 'A', 'NF')",
    "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 9839, 39), (1, 9841, 41), "
    "(1, 9842, 42)",
    "insert into car (carcod, carempparcod) values (9812, 1)",
    // a party that is no client, of a long name
    "insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parrua, parbai, parmuncod, "
    "parcep, parfone) values (9811, 'DISTRIBUIDORA DE ALIMENTOS E BEBIDAS DO VALE DO PARAIBA "
    "LTDA', 'VALE', '11222333000181', '123456789', 'AVENIDA BRASIL', 'CENTRO', 3550308, "
    "'12200000', '1239990000')",
    // a coffee sold in packs whose order line was in boxes
    "insert into pro (procod, prodes, proref, proncm, promarcascod, protipo) select 9181, "
    "'CAFE', 'CF1', '09012100', marcascod, 'PR' from marcas where marcasdes = 'TIO JOAO'",
    "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvecodbar) values "
    "(9181, 9181, 'P', 'CAIXA', 'CX', 10, '7890000091817'), (9182, 9181, 'S', 'PACOTE', 'PC', "
    "1, '7890000091824')",
    "insert into pv (pvempparcod, pvcod, pvrcaparcod, pvobsnf) values (1, 8901, 22, "
    "'ENTREGAR PELA MANHA.\r\nLIGAR ANTES.')",
    "insert into pv (pvempparcod, pvcod, pvrcaparcod, pvavalparcod) values (1, 8902, 22, 31)",
    // number, client, operation, order, total
    "insert into nf (nfcod, nfempparcod, nfnum, nfserie, nfparcod, nfopnfcod, nfsta, nfcarcod, "
    "nfpvcod, nfdtemi, nfpesobruto, nfvlpro, nfvl, nfplpgcod) select 98000 + v.num - 8000, 1, "
    "v.num, '1', v.cli, v.op, 'FT', 9812, v.pv, '2026-12-10', 1234.5, v.vl, v.vl, 1 from (values "
    "(8101, 30, 9839, 8901, 75.5), (8102, 31, 9839, 8902, 2500), (8103, 9811, 9839, 8901, 10), "
    "(8104, 30, 9839, 8901, 12000), (8111, 30, 9841, 8901, 100), (8112, 9811, 9841, 8902, "
    "200), (8113, 30, 9841, 8901, 300), (8121, 30, 9842, 8901, 9999.99)) as v(num, cli, op, pv, "
    "vl)",
    // items: n per invoice, the demo's five products in turn
    "insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, "
    "nfiprocod, nfiuvecod, nfiuveun, nfipuveun, nfiqtde, nfivlunit, nfivl, nficfopcod, nfippcod) "
    "select nfcod, g, 1, nfparcod, nfnum, nfserie, 9101 + (g - 1) % 5, 9101 + (g - 1) % 5, 'FD', "
    "'FD', case when nfnum = 8103 then 0 else g end, 2.5, 2.5 * g, 5102, nfpvcod from nf join "
    "(values (8101, 3), (8102, 2), (8103, 1), (8104, 2), (8111, 2), (8112, 1), (8113, 3), (8121, "
    "84)) as v(num, n) on v.num = nfnum and nfcod > 98000, generate_series(1, v.n) g",
    // 8111: a second line equal to its first; 8121: the 85th line, packs sold of a box line
    "insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, "
    "nfiprocod, nfiuvecod, nfiuveun, nfipuveun, nfiqtde, nfivlunit, nfivl, nficfopcod, nfippcod, "
    "nfi_orig_uvessegcod) values (98111, 10, 1, 30, 8111, '1', 9101, 9101, 'FD', 'FD', 1, 2.5, "
    "2.5, 5102, 8901, null), (98121, 100, 1, 30, 8121, '1', 9181, 9182, 'PC', 'PC', 3, 4, 12, "
    "5102, 8901, 9181)",
    // receivable titles and their instalments: two, eight, none, one of 12.345,67
    "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdocnum, cprdocserie) select "
    "1, nfnum, 'CRC', nfparcod, nfnum, nfserie from nf where nfnum in (8101, 8102, 8104, 8111, "
    "8112, 8113, 8121) and nfcod > 98000",
    "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, "
    "cprpgtccod, cprpgsta) select 1, v.num, g, date '2027-01-10' + 30 * g, v.vl, 2, 'A' from "
    "(values (8101, 2, 37.75), (8102, 8, 312.5), (8104, 1, 12345.67), (8111, 1, 100), (8112, 1, "
    "200), (8113, 1, 300), (8121, 3, 3333.33)) as v(num, k, vl), generate_series(1, v.k) g",
};

class NotaGraficaTest : public FormsTest
{
protected:
    static void SetUpTestSuite()
    {
        PreparaDemoImpressao("select 1 from nf where nfcod = 98101", DadosNotaGrafica);
    }

    void SetUp() override
    {
        FormsTest::SetUp();
        DefineEmpresaSessao(EmpresaDemo);
        Sessao.CodigoUsuario = 2;
        ASSERT_TRUE(pasta_.isValid());
        ExecutaSQL(QStringLiteral("delete from nfs where nfsnfnum between 8101 and 8121"));
        ExecutaSQL(QStringLiteral("update nf set nfsta = 'FT' where nfnum between 8101 and "
                                  "8121"));
        ExecutaSQL(QStringLiteral("update conf set conf_usa_abastecimento = 'N' where "
                                  "confempparcod = 1"));
        ExecutaSQL(QStringLiteral("drop trigger if exists nfs_falha_teste on nfs"));
        mapa_ = ObtemDMMapa();
        for (TRvSystem *sistema :
             {&mapa_->RvSystemNF, &mapa_->RvSystemNFGalmeron, &mapa_->RvSystemSarvinel})
            sistema->AskOutputOptions = [this](TRvOutputOptions &opcoes) {
                destinos_ << opcoes.Destination;
                if (cancelar_)
                    return false;
                opcoes.Destination = TRvDestination::File;
                opcoes.FileName = pdf_;
                return true;
            };
    }

    // The layout SELECT of those invoices for a code, as the dispatcher builds it.
    static TSQLNotasLayout Selecao(int codigo, const QList<int> &numeros)
    {
        QStringList marcas;
        QList<Variant> valores;
        for (int numero : numeros) {
            marcas << QStringLiteral(":%1").arg(valores.size());
            valores << Variant(numero);
        }
        return {MontaSQLNotasLayout(
                    MontaSelecaoNotas(EmpresaDemo, QString(), QString(),
                                      QStringLiteral("nfnum in (") + marcas.join(',') + ')',
                                      QString(), QStringLiteral("S"), QString(), QString()),
                    codigo),
                VarArrayOf(valores)};
    }

    // Draws the invoices of that code into a PDF of its own; its path.
    QString Imprime(int codigo, const QList<int> &numeros, const QString &nome)
    {
        pdf_ = pasta_.filePath(nome + QStringLiteral(".pdf"));
        mapa_->ImprimeNotasGraficas(codigo, Selecao(codigo, numeros));
        return pdf_;
    }

    static QString Golden(const QString &nome, int pagina)
    {
        return paginas_graficas::Golden(QStringLiteral("notagrafica"), nome, pagina);
    }

    // One line of advance of the form's font, in points.
    static double AlturaLinha(double tamanho)
    {
        return paginas_graficas::AlturaLinha(tamanho, TReportUnits::Point);
    }

    static QString Status(int numero)
    {
        return RetornaValorSQL(
                   QStringLiteral("select nfsta from nf where nfnum = :0 and nfcod > 98000"),
                   numero)
            .AsString();
    }

    // The invoice's history rows: status and open or closed.
    static QStringList Historico(int numero)
    {
        QStringList linhas;
        auto q = AbreConsultaSQL(
            QStringLiteral("select nfsnfsta || ' ' || case when nfsdhf is null then 'aberta' else "
                           "'fechada' end as l from nfs where nfsnfnum = :0 order by nfsdhi"),
            numero);
        for (q->First(); !q->Eof(); q->Next())
            linhas << q->FieldByName(QStringLiteral("l")).AsString();
        return linhas;
    }

    QTemporaryDir pasta_;
    QString pdf_;
    TDMMapa *mapa_ = nullptr;
    QList<TRvDestination> destinos_;
    bool cancelar_ = false;
};

// Every page of each print against its golden picture, and the page count.
TEST_F(NotaGraficaTest, PaginasComoAsGolden)
{
    const struct
    {
        const char *Nome;
        int Codigo;
        QList<int> Notas;
        int Paginas;
    } casos[] = {
        // the second copy's header right below the padded first copy
        {"39-curta", 39, {8101}, 1},
        // each invoice from a new page
        {"39-duas-notas", 39, {8101, 8102}, 2},
        // no instalments, a long name of a party that is no client, quantity 0
        {"39-sem-parcelas", 39, {8103}, 1},
        {"41-tres-notas", 41, {8111, 8112, 8113}, 3},
        // 85 items: pages of 40, 40 and 5, each with the whole header
        {"42-85-itens", 42, {8121}, 3},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        const QString nome = QString::fromLatin1(caso.Nome);
        const QString pdf = Imprime(caso.Codigo, caso.Notas, nome);
        ASSERT_EQ(PdfProbe::PageCount(pdf), caso.Paginas);
        for (int pagina = 1; pagina <= caso.Paginas; ++pagina) {
            const QString diferenca =
                PdfProbe::CompareWithGolden(pdf, pagina, Golden(nome, pagina));
            EXPECT_TRUE(diferenca.isEmpty()) << pagina << ": " << diferenca.toStdString();
        }
        PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("notagrafica-") + nome);
    }
    {
        // the last print as the preview of the output-options dialog shows it
        TFormPreview preview(mapa_->RvSystemSarvinel.Document());
        preview.resize(900, 700);
        SalvaImagem(preview, QStringLiteral("notagrafica-preview.png"));
    }
    EXPECT_EQ(destinos_, QList<TRvDestination>(5, TRvDestination::Printer));
}

// Where the header and the item titles stand, within half a millimetre.
TEST_F(NotaGraficaTest, PosicoesDoCabecalhoEDosTitulos)
{
    const double tolerancia = 0.5 * PdfProbe::PointsPerMm;
    const struct
    {
        int Codigo;
        const char *Unitario;
    } casos[] = {{39, "PR.UNIT"}, {41, "PR.UNITA"}, {42, "PR.UNIT"}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.Codigo);
        const QString pdf = Imprime(caso.Codigo,
                                    {caso.Codigo == 39   ? 8101
                                     : caso.Codigo == 41 ? 8111
                                                         : 8121},
                                    QStringLiteral("posicoes%1").arg(caso.Codigo));
        EXPECT_NEAR(Palavra(pdf, 1, QStringLiteral("PEDIDO:")).XMin, 0.3 * 72, tolerancia);
        EXPECT_NEAR(Palavra(pdf, 1, QStringLiteral("C.N.P.J./C.P.F.:")).XMin, 5 * 72, tolerancia);
        EXPECT_NEAR(Palavra(pdf, 1, QString::fromLatin1(caso.Unitario)).XMin, 5.8 * 72, tolerancia);
    }
}

// The instalment block by the number of instalments, in lines of advance from "COND.": the
// rule, the rows of four (a full last row followed by an empty one), the closing rule, the
// titles; none: the line and one rule.
TEST_F(NotaGraficaTest, BlocoDeParcelas)
{
    const double linha = AlturaLinha(7);
    const struct
    {
        int Nota;
        int LinhasAteTitulos;
        const char *Presente;
        const char *Ausente;
    } casos[] = {
        {8101, 4, "8101-2", nullptr}, // two: one row
        {8102, 6, "8102-8", nullptr}, // eight: two full rows and an empty one
        {8103, 2, nullptr, nullptr},  // none
        {8104, 4, "12.345,6", "12.345,67"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.Nota);
        const QString pdf = Imprime(39, {caso.Nota}, QStringLiteral("parcelas%1").arg(caso.Nota));
        const double cond = Palavra(pdf, 1, QStringLiteral("COND.")).YMin;
        const double titulos = Palavra(pdf, 1, QStringLiteral("QTD")).YMin;
        EXPECT_NEAR(titulos - cond, caso.LinhasAteTitulos * linha, 0.5);
        const QString texto = PdfProbe::PageText(pdf, 1);
        if (caso.Presente) {
            EXPECT_TRUE(texto.contains(QString::fromLatin1(caso.Presente))) << texto.toStdString();
        }
        if (caso.Ausente) {
            EXPECT_FALSE(texto.contains(QString::fromLatin1(caso.Ausente)));
        }
    }
}

// The rows that come with the data: guarantor, supply responsibility, a name running under the
// text at x 5, Sarvinel's original packaging, and what the distinct item query folds.
TEST_F(NotaGraficaTest, LinhasConformeOsDados)
{
    QString texto = PdfProbe::PageText(Imprime(39, {8101}, QStringLiteral("a")), 1);
    EXPECT_FALSE(texto.contains(QStringLiteral("Avalista:")));
    EXPECT_FALSE(texto.contains(QStringLiteral("RESP. ABAST.:")));
    EXPECT_TRUE(texto.contains(QStringLiteral("OPERACAO : 2 VENDA PROPRIA")));
    EXPECT_TRUE(texto.contains(QStringLiteral("ENTREGAR PELA MANHA.")));
    EXPECT_TRUE(texto.contains(QStringLiteral("LIGAR ANTES.")));
    EXPECT_EQ(texto.count(QStringLiteral("QTDE DE ITENS: 0003")), 2); // both copies

    ExecutaSQL(QStringLiteral("update conf set conf_usa_abastecimento = 'S' where confempparcod "
                              "= 1"));
    ExecutaSQL(QStringLiteral("update cli set clirespabas = 1 where cliparcod = 31"));
    texto = PdfProbe::PageText(Imprime(39, {8102}, QStringLiteral("b")), 1);
    EXPECT_TRUE(texto.contains(QStringLiteral("Avalista: MARIA APARECIDA SANTOS - 52998224725")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("codigo: 31")));
    EXPECT_TRUE(texto.contains(QStringLiteral("RESP. ABAST.: ENTREGADOR")));

    // a line of quantity 0 prints a unit price of 0,00 instead of failing the print
    texto = PdfProbe::PageText(Imprime(39, {8103}, QStringLiteral("g")), 1);
    EXPECT_TRUE(texto.contains(QStringLiteral("ARROZ TIPO 1 5KG"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("0,00"))) << texto.toStdString();

    // in Verdana 10 the long name is printed whole and runs on under the C.N.P.J. at x 5; the
    // operation digit of another status is "0"
    const QString pdf = Imprime(41, {8112}, QStringLiteral("c"));
    const PdfProbe::Word ltda = Palavra(pdf, 1, QStringLiteral("LTDA"));
    const PdfProbe::Word cnpj = Palavra(pdf, 1, QStringLiteral("C.N.P.J./C.P.F.:"));
    EXPECT_GT(ltda.XMax, 5 * 72);
    EXPECT_NEAR(ltda.YMin, cnpj.YMin, 1);
    EXPECT_TRUE(PdfProbe::PageText(pdf, 1).contains(QStringLiteral("OPERACAO : 1 VENDA GALMERON")));
    EXPECT_TRUE(PdfProbe::PageText(Imprime(42, {8121}, QStringLiteral("f")), 1)
                    .contains(QStringLiteral("OPERACAO : 0 VENDA SARVINEL")));

    // distinct rows in 41: the repeated line once; 42 describes segment, brand and packaging
    texto = PdfProbe::PageText(Imprime(41, {8111}, QStringLiteral("d")), 1);
    EXPECT_EQ(texto.count(QStringLiteral("ARROZ TIPO 1 5KG")), 1) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("QTDE DE ITENS: 0002")));
    texto = PdfProbe::Text(Imprime(42, {8121}, QStringLiteral("e")));
    EXPECT_TRUE(texto.contains(QStringLiteral("CAFE TIO JOAO PACOTE (CAIXA)")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("QTDE DE ITENS: 0085")));
}

// 41 and 42 through the dispatcher: one 'IM' row each and status 'IM'; 39 writes none; a
// cancelled output dialog draws and writes nothing; a failure while marking leaves none.
TEST_F(NotaGraficaTest, EstadoDeImpressao)
{
    RegistrarTelasLayoutsNota();
    const auto imprime = [this](const QString &faixa, const QString &nome) {
        pdf_ = pasta_.filePath(nome + QStringLiteral(".pdf"));
        ImprimeNotasFiscais(EmpresaDemo, QString(), QString(), faixa, QString(),
                            QStringLiteral("S"), QString(), QString(), QString(), QString(), false,
                            false);
    };
    imprime(QStringLiteral("nfnum between 8101 and 8104"), QStringLiteral("n39"));
    EXPECT_EQ(PdfProbe::PageCount(pdf_), 4);
    for (int numero : {8101, 8102, 8103, 8104}) {
        EXPECT_EQ(Status(numero), QStringLiteral("FT"));
        EXPECT_EQ(Historico(numero), QStringList());
    }

    cancelar_ = true;
    imprime(QStringLiteral("nfnum between 8111 and 8113"), QStringLiteral("cancelada"));
    EXPECT_FALSE(QFile::exists(pdf_));
    EXPECT_EQ(Historico(8111), QStringList());
    cancelar_ = false;

    ExecutaSQL(QStringLiteral(
        "create or replace function f_nfs_falha_teste() returns trigger language plpgsql as $$ "
        "begin if new.nfsnfnum = 8113 then raise exception 'falha no historico'; end if; "
        "return new; end $$"));
    ExecutaSQL(QStringLiteral("create trigger nfs_falha_teste before insert on nfs for each row "
                              "execute function f_nfs_falha_teste()"));
    EXPECT_ANY_THROW(
        imprime(QStringLiteral("nfnum between 8111 and 8113"), QStringLiteral("falha")));
    EXPECT_FALSE(dbvux().InTransaction());
    for (int numero : {8111, 8112, 8113}) {
        EXPECT_EQ(Status(numero), QStringLiteral("FT"));
        EXPECT_EQ(Historico(numero), QStringList());
    }
    ExecutaSQL(QStringLiteral("drop trigger nfs_falha_teste on nfs"));

    imprime(QStringLiteral("nfnum between 8111 and 8121"), QStringLiteral("n41e42"));
    for (int numero : {8111, 8112, 8113, 8121}) {
        SCOPED_TRACE(numero);
        EXPECT_EQ(Status(numero), QStringLiteral("IM"));
        EXPECT_EQ(Historico(numero), QStringList{QStringLiteral("IM aberta")});
    }
}

// The module at start-up and its print systems: every map draws (here an empty one of
// orders) into its preview.
TEST_F(NotaGraficaTest, ModuloEMapasDesenham)
{
    RegistrarDataModulesImpressao();
    QObject dono;
    const QList<QObject *> criados = CriaDataModulesIniciais(&dono);
    TDMMapa *criado = nullptr;
    for (QObject *o : criados)
        if (auto *m = qobject_cast<TDMMapa *>(o))
            criado = m;
    ASSERT_NE(criado, nullptr);
    EXPECT_EQ(DMMapa.data(), criado);
    EXPECT_EQ(criado->RvSystemNF.Title, QStringLiteral("ReportPrinter Report"));
    CarregamentosMapa.clear();
    PedidosMapa = QStringLiteral("1");
    SQLProdutosMapa = QStringLiteral("select 1.0 as qtde, '' as proun, '' as prodes, 1 as "
                                     "procod, '' as proref, '' as estend, '' as embalagem, 1 as "
                                     "pvcod where false");
    for (TRvSystem *mapa : {&criado->RvSysMapa, &criado->RvSysMapa2, &criado->RvSysMapa3,
                            &criado->RvSysMapa4, &criado->RvSysMapaQuintaro}) {
        int previas = 0;
        mapa->AllowSetup = false;
        mapa->ShowPreview = [&previas](const TReportDocument &) { ++previas; };
        EXPECT_TRUE(mapa->Execute());
        EXPECT_EQ(previas, 1);
    }
}

} // namespace
